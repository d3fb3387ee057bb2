/*
 * Converts a count of grid places to total minutes, then splits these into hours and two-digit
 * minutes; the one-argument form only supplies a translated separator.
 */
#include "model/placement/HeuresPlaces.h"

#include "model/tables/DimensionsGrille.h"
#include "objectdb/localisation/Traduction.h"

std::string TexteHeurePlace(int32_t Nombre) {
  return TexteHeurePlace(Nombre, TraduireCle("SupConstH"));
}

std::string TexteHeurePlace(int32_t Nombre, std::string_view Separateur) {
  if (Nombre < 0 || NombrePasParHeure <= 0) return {};
  // Widening to 64 bits before multiplying keeps large counts from overflowing; at 4 places an
  // hour, 7 places give 105 minutes, so 1 and 45.
  const int64_t Minutes = int64_t{Nombre} * 60 / NombrePasParHeure;
  const int64_t Reste = Minutes % 60;
  std::string Texte = std::to_string(Minutes / 60);
  Texte.append(Separateur);
  Texte += static_cast<char>('0' + Reste / 10);
  Texte += static_cast<char>('0' + Reste % 10);
  return Texte;
}
