/*
 * Pads short texts with trailing spaces to a fixed byte width.
 */
#include "runtime/Chaine.h"

std::string TMethodesChaine::Completer(std::string_view Texte, int Longueur) {
  std::string Resultat(Texte);
  // The sign is tested first: a negative Longueur cast to size_t would be huge.
  if (Longueur > 0 && Resultat.size() < static_cast<size_t>(Longueur))
    Resultat.resize(static_cast<size_t>(Longueur), ' ');
  return Resultat;
}
