// Week domains: the weeks of the year on which a course, a lock or a status applies, and the texts
// that describe them.
//
// A domain is 7 bytes in table records and requests, bit w (bit w mod 8 of byte w div 8) standing for
// week w; the weeks used are 1 to 52, and bit 0 and bits 53 to 55 stay clear. The routines read weeks
// 1 to 52 only unless they say otherwise, so stray bits of a record read from a file neither show in a
// text nor stall a loop over runs. A domain turns into dates from W1, the first day of week 1: week w
// starts on W1 + 7 × (w − 1), and days within a week are offsets 0 to 6 from its first day. The texts
// of periods ("du 18 septembre au 06 octobre") are written into the modification journal, so their
// words and month names are exact French, Windows-1252.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/DateHeure.h"
#include "runtime/ChainesRessources.h"

// A set of weeks in its stored form. The set operators act on all 56 bits, as the stored form does.
struct TypeDomaineHebdomadaire {
  static constexpr int SemaineMin = 1;
  static constexpr int SemaineMax = 52;
  static constexpr int BitMax = 55;

  uint8_t Octets[7] = {};

  // Bit Semaine, any of 0 to 55; False outside.
  constexpr bool Contient(int Semaine) const {
    return Semaine >= 0 && Semaine <= BitMax && (Octets[Semaine / 8] >> (Semaine % 8) & 1) != 0;
  }
  // Sets or clears bit Semaine, any of 0 to 55; nothing outside.
  constexpr void Inclure(int Semaine) {
    if (Semaine >= 0 && Semaine <= BitMax) Octets[Semaine / 8] |= static_cast<uint8_t>(1u << (Semaine % 8));
  }
  constexpr void Exclure(int Semaine) {
    if (Semaine >= 0 && Semaine <= BitMax)
      Octets[Semaine / 8] &= static_cast<uint8_t>(~(1u << (Semaine % 8)));
  }
  // True when no week 1 to 52 is present.
  constexpr bool EstVide() const {
    for (int w = SemaineMin; w <= SemaineMax; ++w)
      if (Contient(w)) return false;
    return true;
  }
  // The domain of weeks Premiere to Derniere, limited to 1 to 52; empty when Derniere < Premiere.
  static constexpr TypeDomaineHebdomadaire Semaines(int Premiere, int Derniere) {
    TypeDomaineHebdomadaire D;
    for (int w = Premiere < SemaineMin ? SemaineMin : Premiere; w <= Derniere && w <= SemaineMax; ++w)
      D.Inclure(w);
    return D;
  }

  // Weeks 1 to 52 as the bits of one word, bit w for week w (the other bits clear), and back: the
  // loops over every place and week of the grid test and count weeks on it.
  static constexpr uint64_t MasqueSemaines = ((uint64_t{1} << (SemaineMax + 1)) - 1) & ~uint64_t{1};
  constexpr uint64_t Bits() const {
    uint64_t B = 0;
    for (int i = 0; i < 7; ++i) B |= uint64_t{Octets[i]} << (8 * i);
    return B & MasqueSemaines;
  }
  static constexpr TypeDomaineHebdomadaire DepuisBits(uint64_t B) {
    TypeDomaineHebdomadaire D;
    B &= MasqueSemaines;
    for (int i = 0; i < 7; ++i) D.Octets[i] = static_cast<uint8_t>(B >> (8 * i));
    return D;
  }

  friend constexpr bool operator==(const TypeDomaineHebdomadaire&, const TypeDomaineHebdomadaire&) = default;
  // Union, intersection and difference.
  friend constexpr TypeDomaineHebdomadaire operator|(TypeDomaineHebdomadaire A,
                                                     const TypeDomaineHebdomadaire& B) {
    for (int i = 0; i < 7; ++i) A.Octets[i] |= B.Octets[i];
    return A;
  }
  friend constexpr TypeDomaineHebdomadaire operator&(TypeDomaineHebdomadaire A,
                                                     const TypeDomaineHebdomadaire& B) {
    for (int i = 0; i < 7; ++i) A.Octets[i] &= B.Octets[i];
    return A;
  }
  friend constexpr TypeDomaineHebdomadaire operator-(TypeDomaineHebdomadaire A,
                                                     const TypeDomaineHebdomadaire& B) {
    for (int i = 0; i < 7; ++i) A.Octets[i] &= static_cast<uint8_t>(~B.Octets[i]);
    return A;
  }
  // True when this domain and Autre share a week 1 to 52.
  constexpr bool Rencontre(const TypeDomaineHebdomadaire& Autre) const { return !(*this & Autre).EstVide(); }
};
static_assert(sizeof(TypeDomaineHebdomadaire) == 7, "a week domain is stored in 7 bytes");

// Bit Semaine of the word of `TypeDomaineHebdomadaire::Bits`: week Semaine.
constexpr uint64_t BitSemaine(int Semaine) { return uint64_t{1} << Semaine; }
// Calls Routine(w) for each week w of Semaines (bits of `TypeDomaineHebdomadaire::Bits`), upwards.
template <class F>
void PourChaqueSemaine(uint64_t Semaines, F&& Routine) {
  for (; Semaines != 0; Semaines &= Semaines - 1) Routine(std::countr_zero(Semaines));
}

// The words of period texts.
extern TypeChaineRessource RS_DomaineDu;
extern TypeChaineRessource RS_DomaineLe;
extern TypeChaineRessource RS_DomaineAu;

// Operations on week domains, as class routines; the timetable model derives its own set from it.
class TMethodesDomaine {
 public:
  // First / last week present, 0 when none.
  static int PremiereSemaine(const TypeDomaineHebdomadaire& Domaine);
  static int DerniereSemaine(const TypeDomaineHebdomadaire& Domaine);
  // Number of weeks present.
  static int NombreSemaines(const TypeDomaineHebdomadaire& Domaine);
  // At the highest bit, from week 52 down to bit 0, where A and B differ: 1 when only B holds it, -1
  // when only A does; 0 when they agree on all of them.
  static int ComparerDomaines(const TypeDomaineHebdomadaire& A, const TypeDomaineHebdomadaire& B);
  // The first N weeks present (all of them when fewer; none when N <= 0).
  static TypeDomaineHebdomadaire PremieresSemaines(const TypeDomaineHebdomadaire& Domaine, int N);
  // The first run of consecutive weeks, Premiere to Derniere (0 and 0 for an empty domain); Seule
  // tells whether the domain holds nothing else (True for an empty domain).
  static void PremiereSuite(const TypeDomaineHebdomadaire& Domaine, int& Premiere, bool& Seule,
                            int& Derniere);
  // Removes weeks A to B (bits 0 to 55 reachable); nothing when B < A.
  static void RetirerSemaines(int A, int B, TypeDomaineHebdomadaire& Domaine);
  // Resultat := Source with each run widened by Avant weeks before and Apres weeks after, within
  // weeks 1 to 52 (a run swallowed by the widening of the one before it is widened no further).
  // Negative widths count as 0. True when Resultat equals Source.
  static bool ElargirDomaine(int Avant, int Apres, TypeDomaineHebdomadaire& Resultat,
                             const TypeDomaineHebdomadaire& Source);
  // "[" and the runs of numbers present among 1 to Maximum (at most 255), a run of several written
  // "a..b", separated by ","; then "]". Ensemble holds bit n in bit n mod 8 of byte n div 8; numbers
  // past its end are absent. A week domain passes its Octets.
  static std::string DomaineEnTexte(std::span<const uint8_t> Ensemble, int Maximum);
  // The text of one run of weeks, from day PremierJour of its first week to day DernierJour of its
  // last, in the form asked by Format: a format word ("duau", "au" or "tiret") then date letters
  // (j: day name, d: day, m: month, y: year, or "fyy" for years only when the run crosses one), e.g.
  // "duau dd mmmm" gives "du 18 septembre au 06 octobre". "?" for an empty domain.
  static std::string TextePeriode(const TypeDomaineHebdomadaire& Domaine, int PremierJour, TypeDateHeure W1,
                                  int DernierJour, std::string_view Format,
                                  const TypeReglagesDates& Reglages = ReglagesDates());
  // The texts of every run of the domain, in week order, joined by one space; empty for an empty domain.
  static std::string TexteDomaine(const TypeDomaineHebdomadaire& Domaine, int PremierJour, TypeDateHeure W1,
                                  int DernierJour, std::string_view Format,
                                  const TypeReglagesDates& Reglages = ReglagesDates());
  // The months touched by the weeks present, bit k for month k counted from W1's month (1) to the
  // twelfth after it (13).
  static uint16_t MoisDuDomaine(const TypeDomaineHebdomadaire& Domaine, TypeDateHeure W1);
  // 52 characters, the w-th "1" when week w is present, else "0".
  static std::string DomaineEnChaineBinaire(const TypeDomaineHebdomadaire& Domaine);
};

void InitialiserUniteDomaine();
void FinaliserUniteDomaine();
