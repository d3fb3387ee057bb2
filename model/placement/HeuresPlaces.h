// A number of places of the weekly grid written as a duration for people, as the modification
// journal shows a course's length.
//
// A place lasts 60 / `NombrePasParHeure` minutes (model/tables/DimensionsGrille.h), a whole number
// for every step the grid allows (1, 2, 4 or 6 places an hour), so the text is exact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Nombre places as hours, Separateur, then the minutes on two digits ("1h30" for 3 places of 30
// minutes). Empty for a negative number or a grid of no step. The first form's separator is the
// current language's text of "SupConstH".
std::string TexteHeurePlace(int32_t Nombre);
std::string TexteHeurePlace(int32_t Nombre, std::string_view Separateur);
