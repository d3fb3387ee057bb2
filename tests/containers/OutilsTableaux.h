// What the tests of every array storage share: the saved form's common values, the round trip
// through a formatter, the elements and cells of an array, and increasing values of each element
// type (Valeurs<TMethodes...>::V(i) for i from 0 to 4).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "containers/ArrayOfChaines.h"
#include "containers/ArrayOfDuree.h"
#include "containers/ArrayOfNombres.h"
#include "containers/ArrayOfReferences.h"
#include "runtime/Serialisation.h"
#include "tests/runtime/FormeOctets.h"

// The eight common values of the saved form.
inline Octets EnTete(bool Liberer, int32_t Capacite, bool Doublons, bool Trie, int32_t ParPage, bool Dynamique,
              int32_t Parametre, int32_t TailleMax) {
  // The order and width of these fields are the format, with one byte for each flag. A paged array
  // and each of its pages both begin with this block, so a change here moves the expected bytes of
  // both.
  return Octets{Liberer} + Int32(Capacite) + Octets{Doublons, Trie} + Int32(ParPage) + Octets{Dynamique} +
         Int32(Parametre) + Int32(TailleMax);
}

inline Octets Ecrire(TCustomArray& Tableau) {
  TBinaryFormatter F;
  Tableau.Ecrire(F, nullptr);
  // Points into the formatter's memory, so the bytes are copied out before F goes out of scope.
  const auto* Debut = F.Memoire();
  return Octets(Debut, Debut + F.Taille());
}

inline void Lire(TCustomArray& Tableau, const Octets& Donnees) {
  TFluxMemoire Flux(Donnees.data(), Donnees.size());
  TBinaryFormatter F(&Flux);
  Tableau.Lire(F, nullptr);
}

template <class Tableau>
std::vector<typename Tableau::TypeElement> Elements(const Tableau& T) {
  std::vector<typename Tableau::TypeElement> Resultat;
  // Counts by logical position, so empty cells leave no trace in the result; Cellules below goes
  // by cell index and shows them.
  for (int32_t i = 0; i < T.GetNombreElements(); ++i) Resultat.push_back(T.GetElement(i));
  return Resultat;
}

// Occupied cells as "." and "x".
template <class Tableau>
std::string Cellules(const Tableau& T) {
  std::string Texte;
  for (int32_t i = 0; i < T.GetNombreTotalElements(); ++i) Texte += T.CelluleLibre(i) ? '.' : 'x';
  return Texte;
}

// Declared without a body, so an element type with no specialisation below stops the compilation.
template <class Methodes>
struct Valeurs;
template <>
struct Valeurs<TMethodesCardinal> {
  // 4000000000 to 4000000040, past the range of int32_t.
  static uint32_t V(int i) { return 10u * static_cast<uint32_t>(i) + 4000000000u; }
};
template <>
struct Valeurs<TMethodesInteger> {
  static int32_t V(int i) { return 10 * i - 25; }
};
template <>
struct Valeurs<TMethodesInt64> {
  // Multiples of 2^40 from -2^41 to 2^41: cut to 32 bits, each would become 0.
  static int64_t V(int i) { return (int64_t{1} << 40) * (i - 2); }
};
template <>
struct Valeurs<TMethodesDouble> {
  static double V(int i) { return 0.5 * i - 1.0; }
};
template <>
struct Valeurs<TMethodesReal> {
  static double V(int i) { return 1e6 + i; }
};
template <>
struct Valeurs<TMethodesSingle> {
  static float V(int i) { return 0.25f * static_cast<float>(i) - 0.5f; }
};
template <>
struct Valeurs<TMethodesTDateTime> {
  static double V(int i) { return 45000.0 + 0.5 * i; }
};
template <>
struct Valeurs<TMethodesDuree> {
  // The values cross zero, from -0.15 to 0.25. The reference stays null because the saved form
  // carries the days alone.
  static TypeDureeStockee V(int i) { return {0.1 * i - 0.15, nullptr}; }
};
template <>
struct Valeurs<TMethodesString> {
  static std::string V(int i) {
    // Increasing only when case is ignored: plain byte order would put "Banane" before "abricot".
    return std::vector<std::string>{"abricot", "Banane", "cerise", "Datte", "\xE9pi"}[size_t(i)];
  }
};
template <>
struct Valeurs<TMethodesWideString> {
  static std::u16string V(int i) {
    return std::vector<std::u16string>{u"abricot", u"Banane", u"cerise", u"Datte", u"\u00e9pi"}[size_t(i)];
  }
};
template <>
struct Valeurs<TMethodesClasses> {
  static const TClasse* V(int i) {
    const TClasse* Classes[] = {&ClasseDe<TArrayOfBooleen>(), &ClasseDe<TArrayOfCardinal>(),
                                &ClasseDe<TArrayOfDouble>(), &ClasseDe<TArrayOfInteger>(),
                                &ClasseDe<TArrayOfString>()};
    return Classes[i];
  }
};

// 3,000 random writes, removals, deletions, insertions, exchanges and compactions of cells, applied
// to the array T and to its model M alike, with Comparer(T, M, Pas) checking them after each step.
template <class TTableau, class TModeleCellules, class TComparer>
void SuivreModele(TTableau& T, TModeleCellules& M, std::mt19937& Alea, TComparer Comparer) {
  for (int Pas = 0; Pas < 3000; ++Pas) {
    const int32_t Taille = std::max(M.Taille(), 1);
    // Runs from -2 to Taille + 3, so both sides get indices before the first cell and past the
    // last. An empty array, counted as size 1, still gives -2 to 4.
    const auto Indice = static_cast<int32_t>(Alea() % static_cast<uint32_t>(Taille + 6)) - 2;
    const auto Valeur = static_cast<int32_t>(Alea() % 1000);
    // Writes take two of the seven draws, so the array does not stay nearly empty under the
    // removals.
    switch (Alea() % 7) {
      case 0:
      case 1:
        T.SetCellule(Valeur, Indice);
        M.Poser(Valeur, Indice);
        break;
      case 2:
        T.Retirer(Indice, true);
        M.Retirer(Indice);
        break;
      case 3:
        ASSERT_EQ(T.Supprimer(Indice, true), M.Supprimer(Indice)) << Pas;
        break;
      case 4:
        T.Inserer(Valeur, Indice, true);
        M.Inserer(Valeur, Indice);
        break;
      case 5:
        // The partner is the mirror cell: with 9 cells, 2 goes with 6, and -2 with 10, where both
        // are outside.
        T.Echanger(Indice, Taille - 1 - Indice, true);
        M.Echanger(Indice, Taille - 1 - Indice);
        break;
      case 6:
        // About one step in 56 compacts; more often, few holes would be left for the other
        // operations to meet.
        if (Alea() % 8 == 0) {
          T.Compacter();
          M.Compacter();
        }
        break;
    }
    Comparer(T, M, Pas);
    // A failed ASSERT in Comparer leaves that function alone, so the loop has to stop itself.
    if (testing::Test::HasFatalFailure()) return;
  }
}
