// The one shape of the setters of the base's parameters kept in globals (general parameters,
// half-board, hour labels, placement options): nothing when the value is held; otherwise push the
// command's code, store, write the base header at once when the family is saved there, mark the base
// modified, do the setter's particular work, broadcast and pop.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/tables/FichiersBase.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"

enum class TypeEcritureEntete { Differee, Immediate };

// True when Champ took Valeur; the broadcast carries V and Donnees (which must outlive the call).
template <class T, class Travail>
bool ChangerParametre(T& Champ, const T& Valeur, uint32_t Code, int32_t V, std::span<const uint8_t> Donnees,
                      TypeEcritureEntete Entete, Travail&& Particulier) {
  if (Champ == Valeur) return false;
  EmpilerCommande(Code);
  Champ = Valeur;
  if (Entete == TypeEcritureEntete::Immediate) EcrirePreferences();
  MarquerBaseModifiee();
  Particulier();
  DiffuserModification(Code, V, Donnees, false);
  DepilerCommande();
  return true;
}

template <class T>
bool ChangerParametre(T& Champ, const T& Valeur, uint32_t Code, int32_t V, std::span<const uint8_t> Donnees,
                      TypeEcritureEntete Entete) {
  return ChangerParametre(Champ, Valeur, Code, V, Donnees, Entete, [] {});
}

// A short string field as broadcasts carry it: the length byte (the text cut to Largeur), then Largeur
// bytes, the text's first and zeros after it.
inline std::vector<uint8_t> ImageChaineCourte(std::string_view Texte, uint32_t Largeur) {
  if (Texte.size() > Largeur) Texte = Texte.substr(0, Largeur);
  std::vector<uint8_t> Image(1 + Largeur, 0);
  Image[0] = static_cast<uint8_t>(Texte.size());
  for (size_t i = 0; i < Texte.size(); ++i) Image[1 + i] = static_cast<uint8_t>(Texte[i]);
  return Image;
}
