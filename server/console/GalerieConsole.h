// Every window of the console, with how to open it and its client size: the console's tests open
// each row offscreen and keep its picture, so that a window that comes up blank or at another size
// is seen. A new console window adds its row here.
#pragma once

#include <QSize>
#include <span>

class TFiche;

struct TypeFenetreGalerie {
  const char* Nom;
  // Makes the window ready to show (not shown); the caller frees it with Detruire.
  TFiche* (*Ouvrir)();
  QSize Taille;
};

std::span<const TypeFenetreGalerie> GalerieConsole();
