// The shape the maintenance keeps the unavailability rows in, checked over a whole table: for each
// element, two rows that share a place share no week (whatever their kinds), two rows of one kind and
// the same weeks neither meet nor touch, and every row names an element that exists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/tables/Indisponibilites.h"
#include "runtime/Xi.h"

namespace essai_tables {

// The first fault of Table's rows, whose elements are rows of Elements; empty when none. The
// positions of both tables are kept.
inline std::string DefautIndisponibilites(TTableUnite<TypeIndisponibilite>& Table, TTableUniteBase& Elements) {
  if (!Table.Existe()) return {};
  std::vector<TypeIndisponibilite> Lignes;
  {
    TRetourPosition Retour(Table);
    for (bool Ok = XiAllerAuPremier(Table.Magasin(), 0); Ok; Ok = XiAllerAuSuivant(Table.Magasin(), 0))
      Lignes.push_back(Table.Ligne());
  }
  const auto Nom = [](const TypeIndisponibilite& L) {
    return "ligne " + std::to_string(L.Ident) + " (element " + std::to_string(L.Element) + ", genre " +
           std::to_string(L.Genre) + ", " + std::to_string(L.PlaceDebut) + "-" + std::to_string(L.PlaceFin) + ")";
  };
  {
    TRetourPosition Retour(Elements);
    for (const TypeIndisponibilite& L : Lignes)
      if (L.Element == 0 || !XiAllerA(Elements.Magasin(), L.Element)) return Nom(L) + " : element absent";
  }
  for (size_t i = 0; i < Lignes.size(); ++i) {
    const TypeIndisponibilite& A = Lignes[i];
    if (A.PlaceDebut > A.PlaceFin || A.Domaine.EstVide()) return Nom(A) + " : vide";
    for (size_t j = i + 1; j < Lignes.size(); ++j) {
      const TypeIndisponibilite& B = Lignes[j];
      if (A.Element != B.Element) continue;
      const bool Chevauchent = A.PlaceDebut <= B.PlaceFin && B.PlaceDebut <= A.PlaceFin;
      if (Chevauchent && !(A.Domaine & B.Domaine).EstVide()) return Nom(A) + " et " + Nom(B) + " : se recouvrent";
      const bool Touchent = uint64_t{A.PlaceFin} + 1 == B.PlaceDebut || uint64_t{B.PlaceFin} + 1 == A.PlaceDebut;
      if (A.Genre == B.Genre && A.Domaine == B.Domaine && (Chevauchent || Touchent))
        return Nom(A) + " et " + Nom(B) + " : non fusionnees";
    }
  }
  return {};
}

}  // namespace essai_tables
