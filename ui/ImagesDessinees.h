// The pictures and cursors of the program, drawn by routines of ours.
//
// No picture is an image file: each is a drawing routine (a QPainter on a transparent QImage of the
// picture's exact size), run the first time the picture is asked for and kept for the rest of the
// run. Names are those the windows ask for; the cursors are named and numbered as in the screen's
// cursor table (ui/Ressources.h), their hot spots in one table here.
#pragma once

#include <QImage>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The picture called Nom (exact name), drawn on first use and kept; null when none is called so.
// Main thread only.
const QImage* ImageDessinee(std::string_view Nom);

// Every name of the catalogue, pictures first, then the cursors in the order of their numbers.
std::vector<std::string_view> NomsImagesDessinees();

// One cursor of the program: its number in the cursor table, its name, its hot spot.
struct TypeCurseurProgramme {
  int32_t Numero;
  const char* Nom;
  int PointX;
  int PointY;
};
inline constexpr int TailleCurseur = 32;
// The 25 cursors (number 25 has none), in the order of their numbers.
std::span<const TypeCurseurProgramme> TableCurseurs();
