// Fonts as the system names them. The families the forms were designed with ("Arial", "System",
// "MS Sans Serif") map to Liberation Sans, which has Arial's metrics, by our own substitution: the
// machine's font configuration never picks a look-alike, so a form lays out the same everywhere.
#pragma once

#include <QFont>
#include <QString>
#include <string>
#include <string_view>

#include "ui/Couleurs.h"

struct PoliceKy {
  std::string Famille = "Arial";
  int Pixels = 12;  // the character height in pixels
  bool Gras = false;
  TCouleur Couleur = clWindowText;

  // Sizes given in points are at 96 dots per inch.
  static constexpr int PixelsDePoints(int Points) { return (Points * 96 + 36) / 72; }

  QFont VersQFont() const;
};

// The family Qt is asked for: Liberation Sans for the substituted names, else the name itself.
QString FamilleQt(std::string_view Famille);
