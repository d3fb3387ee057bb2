/*
 * Pins down a set of school weeks stored as bits in seven bytes, and the texts built from it. Dom
 * fills a domain through Inclure, a method of D or M is applied to it, and Semaines or Octets
 * turns the result back into week numbers or raw bytes to compare. Weeks run from 1 to 52, but the
 * bytes also have room for bits 0 and 53 to 55, so many cases plant such stray bits to show what
 * ignores them. The DomaineTexte tests go on to dates: a week number, a weekday and the date of
 * week 1 give a day, which a format string turns into French text.
 */
#include "runtime/Domaine.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "platform/NomsCalendrier.h"

namespace {

using D = TypeDomaineHebdomadaire;
using M = TMethodesDomaine;

// Goes through Inclure, so a number outside the 56 stored bits is silently dropped, while 0 and 53
// to 55 are kept. The cases rely on this to plant bits that are not weeks.
D Dom(std::initializer_list<int> Semaines) {
  D Domaine;
  for (int w : Semaines) Domaine.Inclure(w);
  return Domaine;
}

std::vector<int> Semaines(const D& Domaine) {
  std::vector<int> Liste;
  // Scans from bit 0 up to D::BitMax rather than from week 1 to 52, so a stray bit left in a
  // result shows up in the list and fails the comparison.
  for (int w = 0; w <= D::BitMax; ++w)
    if (Domaine.Contient(w)) Liste.push_back(w);
  return Liste;
}

std::array<uint8_t, 7> Octets(const D& Domaine) {
  std::array<uint8_t, 7> Bytes;
  // The destination has a fixed size of seven and std::copy does not check it: the two sizes must
  // change together.
  std::copy(std::begin(Domaine.Octets), std::end(Domaine.Octets), Bytes.begin());
  return Bytes;
}

TEST(Domaine, SeptOctetsBitWPourLaSemaineW) {
  // Week w is bit w % 8 of byte w / 8. Bit 0 is no week, hence 0xFE in the first byte; week 52 is
  // bit 4 of byte 6, so the last byte holds bits 48 to 52, 0x1F.
  EXPECT_EQ(Octets(D::Semaines(1, 52)), (std::array<uint8_t, 7>{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}));
  // 9 is bit 1 of byte 1, 0x02, and 55 is bit 7 of byte 6, 0x80: the top bit of the stored form.
  EXPECT_EQ(Octets(Dom({9, 55})), (std::array<uint8_t, 7>{0, 0x02, 0, 0, 0, 0, 0x80}));
  // One character per week, 52 in total: bits 0 and 53 to 55 have no place in this text.
  EXPECT_EQ(M::DomaineEnChaineBinaire(Dom({1, 52})), "1" + std::string(50, '0') + "1");
  // Outside the 56 bits of the stored form nothing is read or written.
  D Domaine;
  Domaine.Inclure(56);
  Domaine.Inclure(-1);
  EXPECT_EQ(Domaine, D{});
  EXPECT_FALSE(D::Semaines(1, 52).Contient(56));
  // Bounds are brought back into 1 to 52, so bits 0 and 53 to 55 stay clear even when the range
  // asked for covers them.
  EXPECT_EQ(D::Semaines(-3, 70), D::Semaines(1, 52));
  // Reversed bounds give the empty domain; they are not swapped.
  EXPECT_EQ(D::Semaines(5, 4), D{});
}

TEST(Domaine, UnionIntersectionDifference) {
  struct Cas {
    D A, B;
    std::vector<int> Union, Intersection, Difference;
  };
  // Each case is worked out with plain week lists. In the last one 8, 16 and 24 are the lowest
  // bits of bytes 1, 2 and 3, which checks that the operators go beyond the first byte.
  for (const Cas& c :
       {Cas{Dom({1, 2, 3}), Dom({3, 4}), {1, 2, 3, 4}, {3}, {1, 2}},
        Cas{Dom({5, 52}), Dom({6}), {5, 6, 52}, {}, {5, 52}}, Cas{Dom({}), Dom({7}), {7}, {}, {}},
        Cas{D::Semaines(1, 52),
            Dom({8, 16, 24}),
            Semaines(D::Semaines(1, 52)),
            {8, 16, 24},
            Semaines(D::Semaines(1, 52) - Dom({8, 16, 24}))}}) {
    EXPECT_EQ(Semaines(c.A | c.B), c.Union);
    EXPECT_EQ(Semaines(c.A & c.B), c.Intersection);
    EXPECT_EQ(Semaines(c.A - c.B), c.Difference);
  }
  // The last case above takes its expected difference from operator- itself, so one removed week
  // is stated here outright.
  EXPECT_EQ((D::Semaines(1, 52) - Dom({8, 16, 24})).Contient(16), false);
  EXPECT_TRUE((Dom({3}) & Dom({4})).EstVide());
}

TEST(Domaine, PremiereDerniereNombreNeLisentQueLesSemaines1A52) {
  struct Cas {
    D Domaine;
    int Premiere, Derniere, Nombre;
  };
  // 0 stands for "no week" in the first and last results. In {0, 4, 9, 53} only 4 and 9 are weeks,
  // which gives 4, 9 and a count of 2.
  for (const Cas& c : {Cas{Dom({}), 0, 0, 0}, Cas{Dom({7}), 7, 7, 1}, Cas{Dom({1, 52}), 1, 52, 2},
                       Cas{D::Semaines(1, 52), 1, 52, 52}, Cas{Dom({0, 53, 55}), 0, 0, 0},
                       Cas{Dom({0, 4, 9, 53}), 4, 9, 2}}) {
    EXPECT_EQ(M::PremiereSemaine(c.Domaine), c.Premiere);
    EXPECT_EQ(M::DerniereSemaine(c.Domaine), c.Derniere);
    EXPECT_EQ(M::NombreSemaines(c.Domaine), c.Nombre);
    // EstVide must agree with the count: {0, 53, 55} is empty although its bytes are not all zero.
    EXPECT_EQ(c.Domaine.EstVide(), c.Nombre == 0);
  }
}

TEST(Domaine, ComparerDomainesParLaPlusHauteSemaineDifferente) {
  struct Cas {
    D A, B;
    int Resultat;
  };
  // The highest week present in one domain and absent from the other decides, and the domain that
  // has it comes first (-1). For {1, 52} and {2, 52}, week 52 is shared, so week 2 decides; it
  // belongs to B, hence 1.
  for (const Cas& c :
       {Cas{Dom({5}), Dom({3, 4}), -1}, Cas{Dom({3, 4}), Dom({5}), 1}, Cas{Dom({3, 4}), Dom({3, 4}), 0},
        Cas{Dom({}), Dom({1}), 1}, Cas{Dom({1, 52}), Dom({2, 52}), 1}, Cas{Dom({}), Dom({}), 0},
        // Bit 0 is compared too; bits 53 to 55 are not.
        Cas{Dom({0, 3}), Dom({3}), -1}, Cas{Dom({53}), Dom({}), 0}}) {
    EXPECT_EQ(M::ComparerDomaines(c.A, c.B), c.Resultat)
        << M::DomaineEnTexte(c.A.Octets, 52) << " " << M::DomaineEnTexte(c.B.Octets, 52);
  }
}

TEST(Domaine, PremieresSemaines) {
  struct Cas {
    D Domaine;
    int N;
    std::vector<int> Resultat;
  };
  // Keeps the N lowest weeks. An N above the count returns them all, and zero or a negative N
  // returns none. Bit 0 does not use up a place: {0, 3, 4} with N = 1 gives 3.
  for (const Cas& c : {Cas{Dom({2, 5, 9, 30}), 2, {2, 5}}, Cas{Dom({2, 5}), 10, {2, 5}}, Cas{Dom({}), 3, {}},
                       Cas{Dom({2, 5}), 0, {}}, Cas{Dom({2, 5}), -1, {}}, Cas{Dom({0, 3, 4}), 1, {3}}}) {
    EXPECT_EQ(Semaines(M::PremieresSemaines(c.Domaine, c.N)), c.Resultat) << c.N;
  }
}

TEST(Domaine, PremiereSuite) {
  struct Cas {
    D Domaine;
    int Premiere, Derniere;
    bool Seule;
  };
  // A run is a stretch of consecutive weeks, and Seule tells that no week follows the first one.
  // In {7, 8, 53} bit 53 does not count as a further run. An empty domain gives 0, 0 and true.
  for (const Cas& c :
       {Cas{Dom({3, 4, 5, 9}), 3, 5, false}, Cas{Dom({52}), 52, 52, true},
        Cas{D::Semaines(1, 52), 1, 52, true}, Cas{Dom({7, 8, 53}), 7, 8, true}, Cas{Dom({}), 0, 0, true}}) {
    // The outputs start from values that no case expects, so the test fails if the method leaves
    // one of them unwritten, even for an empty domain.
    int Premiere = -1, Derniere = -1;
    bool Seule = !c.Seule;
    M::PremiereSuite(c.Domaine, Premiere, Seule, Derniere);
    EXPECT_EQ((std::array{Premiere, Derniere}), (std::array{c.Premiere, c.Derniere}));
    EXPECT_EQ(Seule, c.Seule);
  }
}

TEST(Domaine, RetirerSemaines) {
  struct Cas {
    int A, B;
    std::vector<int> Reste;
  };
  // Both bounds are included. 6..4 removes nothing, and bounds beyond the weeks are accepted:
  // 7..1000 takes out 7 and 52.
  for (const Cas& c :
       {Cas{4, 6, {1, 2, 3, 7, 52}}, Cas{6, 4, {1, 2, 3, 4, 5, 6, 7, 52}}, Cas{5, 5, {1, 2, 3, 4, 6, 7, 52}},
        Cas{-100, 2, {3, 4, 5, 6, 7, 52}}, Cas{7, 1000, {1, 2, 3, 4, 5, 6}}}) {
    // Rebuilt for each case because RetirerSemaines changes the domain in place.
    D Domaine = Dom({1, 2, 3, 4, 5, 6, 7, 52});
    M::RetirerSemaines(c.A, c.B, Domaine);
    EXPECT_EQ(Semaines(Domaine), c.Reste) << c.A << ".." << c.B;
  }
}

TEST(Domaine, ElargirChaqueSuite) {
  struct Cas {
    D Source;
    int Avant, Apres;
    D Resultat;
    bool Egal;
  };
  const D Vide;
  // Each run gains Avant weeks before it and Apres after it: with 1 and 2, 3..4 becomes 2..6 and
  // 10 becomes 9..12. Negative widths leave the run as it is. In {3, 5} with 0 and 4, week 3 grows
  // to 3..7 and swallows 5, which is not widened to 9 in its turn.
  for (const Cas& c : {Cas{Dom({3, 4, 10}), 1, 2, D::Semaines(2, 6) | D::Semaines(9, 12), false},
                       Cas{Dom({3, 4, 10}), 0, 0, Dom({3, 4, 10}), true},
                       // Bounded by weeks 1 and 52.
                       Cas{Dom({2, 51}), 5, 5, D::Semaines(1, 7) | D::Semaines(46, 52), false},
                       // A run reached by the widening of the one before it is widened from what is left.
                       Cas{Dom({3, 6, 7, 8}), 0, 2, D::Semaines(3, 10), false},
                       Cas{Dom({3, 5}), 0, 4, D::Semaines(3, 7), false}, Cas{Vide, 3, 3, Vide, true},
                       Cas{Dom({10}), -2, -3, Dom({10}), true},
                       // A stray bit is not a week: it is dropped, so the result differs.
                       Cas{Dom({0, 5}), 0, 0, Dom({5}), false}}) {
    // Week 40 is in none of the expected results: it proves that the output is replaced, not added
    // to.
    D Resultat = Dom({40});
    // The returned value tells whether the result equals the source, so a caller can see that
    // nothing changed.
    EXPECT_EQ(M::ElargirDomaine(c.Avant, c.Apres, Resultat, c.Source), c.Egal);
    EXPECT_EQ(Semaines(Resultat), Semaines(c.Resultat))
        << M::DomaineEnTexte(c.Source.Octets, 52) << " " << c.Avant << " " << c.Apres;
  }
}

TEST(Domaine, MoisDuDomaine) {
  const double Septembre = EncoderDate(2023, 9, 4);
  const double Janvier = EncoderDate(2023, 1, 30);
  struct Cas {
    D Domaine;
    double W1;
    uint16_t Mois;
  };
  // Bit 1 is the month of W1 and the following months count on from there, past the new year: from
  // September, January is bit 5. The start date of the week decides alone, so week 4, from 25
  // September to 1 October, sets no October bit. Week 52 can fall in the same month a year later,
  // hence bit 13. The last case starts at noon, and the fraction does not shift the month.
  for (const Cas& c : {Cas{Dom({}), Septembre, 0}, Cas{Dom({1, 4}), Septembre, 1 << 1},  // 4 and 25 September
                       Cas{Dom({5}), Septembre, 1 << 2},                                 // 2 October
                       Cas{Dom({17, 18}), Septembre, 1 << 4 | 1 << 5},  // 25 December, 1 January
                       Cas{Dom({52}), Septembre, 1 << 12},              // 26 August
                       Cas{Dom({1, 52}), Janvier, 1 << 1 | 1 << 13},    // 30 January 2023, 22 January 2024
                       Cas{Dom({2}), EncoderDate(2023, 9, 25) + 0.5, 1 << 2}}) {
    EXPECT_EQ(M::MoisDuDomaine(c.Domaine, c.W1), c.Mois) << M::DomaineEnTexte(c.Domaine.Octets, 52);
  }
}

TEST(Domaine, DomaineEnTexte) {
  std::array<uint8_t, 32> Octets{};
  // Byte 31 begins at 248, so its bits 6 and 7 are 254 and 255.
  Octets[31] = 0xC0;  // 254, 255
  Octets[0] = 0x01;   // 0 is never written
  struct Cas {
    std::vector<uint8_t> Ensemble;
    int Maximum;
    const char* Texte;
  };
  const D Exemple = Dom({1, 2, 3, 7});
  const D Fin = Dom({50, 51, 52});
  // The set may have any number of bytes. Reading stops at Maximum, which can cut a run (50..52
  // becomes 50..51), or at the end of the bytes, as with a Maximum of 1000 on 32 bytes. Two
  // neighbours are already written as a range: 0x06 gives 1..2.
  for (const Cas& c :
       {Cas{{std::begin(Exemple.Octets), std::end(Exemple.Octets)}, 52, "[1..3,7]"},
        Cas{{0, 0, 0, 0, 0, 0, 0}, 52, "[]"}, Cas{{0x0A}, 52, "[1,3]"}, Cas{{0x06}, 52, "[1..2]"},
        Cas{{std::begin(Fin.Octets), std::end(Fin.Octets)}, 52, "[50..52]"},
        Cas{{std::begin(Fin.Octets), std::end(Fin.Octets)}, 51, "[50..51]"},
        Cas{{std::begin(Exemple.Octets), std::end(Exemple.Octets)}, 0, "[]"},
        Cas{{Octets.begin(), Octets.end()}, 1000, "[254..255]"}, Cas{{}, 52, "[]"}}) {
    EXPECT_EQ(M::DomaineEnTexte(c.Ensemble, c.Maximum), c.Texte);
  }
}

// The periods below count from Monday 4 September 2023: week 3 starts on 18 September, week 5 on
// 2 October, week 16 on 18 December and week 18 on 1 January 2024.
struct CasPeriode {
  D Domaine;
  // Day offsets from the start of a week, 0 being Monday here: week 3 with days 0 and 4 runs from
  // 18 to 22 September.
  int PremierJour, DernierJour;
  // A first word picks the linking style (duau, au or tiret); the rest lists the date parts to
  // write.
  const char* Format;
  const char* Texte;
};

void VerifierPeriodes(std::initializer_list<CasPeriode> Liste) {
  const double W1 = EncoderDate(2023, 9, 4);
  for (const CasPeriode& c : Liste)
    EXPECT_EQ(M::TextePeriode(c.Domaine, c.PremierJour, W1, c.DernierJour, c.Format), c.Texte)
        << M::DomaineEnTexte(c.Domaine.Octets, 52) << " " << c.PremierJour << "-" << c.DernierJour << " \""
        << c.Format << '"';
}

// When both ends are the same day a single date is written, with "le" for duau alone. Letter case
// and extra spaces in the format do not matter, and fyy writes no year here.
TEST(DomaineTexte, UnSeulJour) {
  VerifierPeriodes({
      {Dom({3}), 0, 0, "duau dd mmmm", "le 18 septembre"},
      {Dom({3}), 2, 2, "au dd mmm", "20 sept."},
      {Dom({3}), 0, 0, "tiret dd mm", "18/09"},
      {Dom({3}), 0, 0, "duau jjjj dd mmmm yyyy", "le lundi 18 septembre 2023"},
      {Dom({3}), 4, 4, "  DuAu  DD   MMMM ", "le 22 septembre"},
      {Dom({16}), 1, 1, "tiret dd mm fyy", "19/12"},
  });
}

// With the month in letters, duau and au write the month and year once, at the end. A numeric
// month or the tiret style repeats the whole date on both sides.
TEST(DomaineTexte, SuiteDansUnMois) {
  VerifierPeriodes({
      {Dom({3}), 0, 4, "duau dd mmmm", "du 18 au 22 septembre"},
      {Dom({3}), 0, 4, "au dd mmm", "18 au 22 sept."},
      {Dom({3}), 0, 4, "tiret dd mm", "18/09 - 22/09"},
      {Dom({3}), 0, 4, "tiret dd mmmm", "18 septembre - 22 septembre"},
      {Dom({3}), 0, 4, "duau dd mmmm yyyy", "du 18 au 22 septembre 2023"},
      {Dom({3}), 0, 4, "duau dd mm yy", "du 18/09/23 au 22/09/23"},
      {Dom({3}), 0, 4, "duau jjj dd mmmm", "du lun. 18 au ven. 22 septembre"},
      // Two weeks on the same weekday are two days: never "le".
      {Dom({3, 4}), 0, 0, "duau dd mmmm", "du 18 au 25 septembre"},
  });
}

// The month now appears on both sides, while yyyy after a month in letters is still written once
// because the year is shared. Week 5 starts on 2 October, so its day 4 is the 6th, written 06.
TEST(DomaineTexte, SuiteSurPlusieursMois) {
  VerifierPeriodes({
      {D::Semaines(3, 5), 0, 4, "duau dd mmmm", "du 18 septembre au 06 octobre"},
      {D::Semaines(3, 5), 0, 4, "au dd mmm", "18 sept. au 06 oct."},
      {D::Semaines(3, 5), 0, 4, "tiret dd mm yy", "18/09/23 - 06/10/23"},
      {D::Semaines(3, 5), 0, 4, "duau dd mmmm yyyy", "du 18 septembre au 06 octobre 2023"},
      {D::Semaines(3, 5), 0, 4, "duau dd mmmm fyy", "du 18 septembre au 06 octobre"},
  });
}

// fyy adds a two-digit year to both dates when they fall in different years. The literals are
// split after \xE9, a single-byte accented e, because the following "c" and "e" are hexadecimal
// digits and would be read as part of the escape.
TEST(DomaineTexte, SuiteSurDeuxAnnees) {
  VerifierPeriodes({
      {D::Semaines(16, 18), 0, 4, "duau dd mmmm",
       "du 18 d\xE9"
       "cembre au 05 janvier"},
      {D::Semaines(16, 18), 0, 4, "duau dd mmmm yyyy",
       "du 18 d\xE9"
       "cembre 2023 au 05 janvier 2024"},
      {D::Semaines(16, 18), 0, 4, "duau dd mmmm fyy",
       "du 18 d\xE9"
       "cembre 23 au 05 janvier 24"},
      {D::Semaines(16, 18), 0, 4, "au dd mm fyy", "18/12/23 au 05/01/24"},
      {D::Semaines(16, 18), 0, 4, "au dd mmm",
       "18 d\xE9"
       "c. au 05 janv."},
      {D::Semaines(16, 18), 0, 4, "tiret dd mm", "18/12 - 05/01"},
      {D::Semaines(16, 18), 0, 4, "tiret dd mm fyy", "18/12/23 - 05/01/24"},
      {D::Semaines(16, 18), 0, 4, "tiret dd mmmm yyyy",
       "18 d\xE9"
       "cembre 2023 - 05 janvier 2024"},
  });
}

TEST(DomaineTexte, DomaineVide) {
  // A domain holding only stray bits counts as empty. TextePeriode then answers "?", whereas
  // TexteDomaine, which writes one text per run, has nothing to write.
  VerifierPeriodes({{Dom({}), 0, 4, "duau dd mmmm", "?"}, {Dom({0, 53}), 0, 4, "duau dd mmmm", "?"}});
  EXPECT_EQ(M::TexteDomaine(Dom({}), 0, EncoderDate(2023, 9, 4), 4, "duau dd mmmm"), "");
}

TEST(DomaineTexte, UnTexteParSuite) {
  const double W1 = EncoderDate(2023, 9, 4);
  // Runs are written in week order, separated by a space. Week 10 starts 63 days after 4
  // September, on 6 November.
  EXPECT_EQ(M::TexteDomaine(D::Semaines(3, 5) | Dom({10}) | Dom({16, 17, 18}), 0, W1, 4, "duau dd mmmm"),
            "du 18 septembre au 06 octobre du 06 au 10 novembre du 18 d\xE9"
            "cembre au 05 janvier");
  // The single-day rule applies to each run: weeks 3 and 5 are not consecutive, so each gives its
  // own "le".
  EXPECT_EQ(M::TexteDomaine(Dom({3, 5}), 0, W1, 0, "duau dd mmmm"), "le 18 septembre le 02 octobre");
  EXPECT_EQ(M::TexteDomaine(Dom({3, 5}), 0, W1, 4, "tiret dd mm"), "18/09 - 22/09 02/10 - 06/10");
}

TEST(DomaineTexte, NomsDesReglagesDonnes) {
  TypeReglagesDates Reglages = ReglagesDates();
  plateforme::NomsCalendrier Noms;
  ASSERT_TRUE(plateforme::NomsCalendrierLocale("de", Noms));
  Reglages.MoisLongs = Noms.MoisLongs;
  // Only the long month names were replaced, so the linking words "du" and "au" stay French.
  EXPECT_EQ(M::TextePeriode(D::Semaines(3, 5), 0, EncoderDate(2023, 9, 4), 4, "duau dd mmmm", Reglages),
            "du 18 September au 06 Oktober");
}

}  // namespace
