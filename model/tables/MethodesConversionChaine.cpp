/*
 * Turns integers and Booleans into text, reads integers back and cuts the head off a separated
 * list. The operations share no state; repeating the cut walks a list, since each call leaves only
 * the remainder in its text.
 */
#include "model/tables/MethodesConversionChaine.h"

#include <charconv>

void TMethodesConversionChaine::EntierEnChaineZeros(int32_t Valeur, int32_t Largeur, std::string& Texte) {
  std::string Chiffres = std::to_string(Valeur);
  if (Largeur > static_cast<int32_t>(Chiffres.size()))
    Chiffres.insert(0, static_cast<size_t>(Largeur) - Chiffres.size(), '0');
  Texte = std::move(Chiffres);
}

void TMethodesConversionChaine::BooleenEnChaine(bool Valeur, std::string& Texte) { Texte = Valeur ? "vrai" : "faux"; }

int32_t TMethodesConversionChaine::ChaineEnEntier(std::string_view Texte) {
  size_t Debut = 0;
  while (Debut < Texte.size() && Texte[Debut] == ' ') ++Debut;
  if (Debut < Texte.size() && Texte[Debut] == '+') ++Debut;
  const char* Fin = Texte.data() + Texte.size();
  int32_t Valeur = 0;
  // from_chars takes a minus sign but no plus sign; "+-5" must stay refused.
  if (Debut > 0 && Texte[Debut - 1] == '+' && Debut < Texte.size() && Texte[Debut] == '-') return 0;
  const auto [Arret, Erreur] = std::from_chars(Texte.data() + Debut, Fin, Valeur);
  // Stopping short of the end refuses trailing characters, so "12a" gives 0; an empty text or an
  // overflow comes back as an error.
  if (Erreur != std::errc() || Arret != Fin) return 0;
  return Valeur;
}

void TMethodesConversionChaine::ExtraireJusquASeparateur(std::string& Texte, std::string_view Separateur,
                                                         std::string& Element) {
  // `find` places an empty separator at 0, so the cut below would yield an empty element and never
  // shorten the text.
  if (Separateur.empty()) {
    Element = Texte;
    return;
  }
  const size_t Position = Texte.find(Separateur);
  if (Position == std::string::npos) {
    // A moved-from string has no specified content, hence the clear after it.
    Element = std::move(Texte);
    Texte.clear();
    return;
  }
  Element = Texte.substr(0, Position);
  Texte.erase(0, Position + Separateur.size());
}
