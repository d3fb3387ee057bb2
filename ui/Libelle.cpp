/*
 * Holds a QLabel to plain text without interaction, and converts its text to and from QString.
 */
#include "ui/Libelle.h"

#include "ui/TexteQt.h"

TLibelle::TLibelle(QWidget* Parent) : QLabel(Parent) {
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::NoTextInteraction);
}

void TLibelle::DefinirTexte(std::string_view Texte) { setText(VersQString(Texte)); }

std::string TLibelle::Texte() const { return DepuisQString(text()); }
