/*
 * Feeds byte sequences to a reader of binary requests and checks the values, the bytes left and
 * the refusals. Fields carry no tags, so each read starts where the previous one stopped and the
 * calls must follow the order of the layout. A read that lacks bytes, or meets a date outside the
 * calendar, throws EErreurRequete. Short strings are the subtle part: their length byte may exceed
 * the field, and the field may be cut after its text.
 */
#include "model/tables/LecteurRequete.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/Octets.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_lecteur_requete {

namespace {

using Octets = std::vector<uint8_t>;

// A short string field of 31 characters: the length byte then 31 bytes.
Octets Champ31(uint8_t Longueur, const std::string& Texte) {
  // The filler makes characters beyond the text visible when the length byte claims more than was
  // written. Longueur is independent of Texte so that the two can disagree.
  Octets Champ(32, 'z');
  Champ[0] = Longueur;
  for (size_t i = 0; i < Texte.size() && i < 31; ++i) Champ[1 + i] = static_cast<uint8_t>(Texte[i]);
  return Champ;
}

Octets Joindre(std::initializer_list<Octets> Parties) {
  Octets Tout;
  for (const Octets& P : Parties) Tout.insert(Tout.end(), P.begin(), P.end());
  return Tout;
}

// Each case: the request's bytes, what its command reads, and whether the reads throw; when they do
// not, the bytes left after them.
TEST(LecteurRequete, LesCasDesRequetesDUnPair) {
  const Octets Entier7 = {7, 0, 0, 0};
  const Octets DeuxValeurs = {2, 0, 0, 0, 0x10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  // The refused set counts fail in different ways: 3 values need 12 bytes where 8 follow,
  // 0x7FFFFFFF values would need about 8 GB, and 0xFFFFFFFF reads as -1.
  const struct {
    const char* Cas;
    Octets Donnees;
    std::function<void(TLecteurRequete&)> Lire;
    bool Leve;
    uint32_t Restant;
  } Cas[] = {
      {"exact size", Joindre({Entier7, Octets(8, 0), {1}}),
       [](TLecteurRequete& L) {
         // The reads take 4 + 8 + 1 = 13 bytes, which leaves nothing.
         EXPECT_EQ(L.Entier(), 7);
         EXPECT_EQ(L.DateHeure(), 0.0);
         EXPECT_TRUE(static_cast<bool>(L.Booleen()));
       },
       false, 0},
      {"one byte short", Joindre({Entier7, Octets(7, 0)}),
       [](TLecteurRequete& L) {
         // This read succeeds; the date then needs 8 bytes and finds 7, so the exception comes
         // from the second call.
         L.Entier();
         L.DateHeure();
       },
       true, 0},
      {"a length byte of 200 in a 31-byte field", Joindre({Champ31(200, "Dupont"), Entier7}),
       [](TLecteurRequete& L) {
         // The length 200 is cut to 31: the 6 letters and 25 filler bytes. The read passes all 32
         // bytes of the field, not 1 + 200.
         EXPECT_EQ(L.ChaineCourte(31), "Dupont" + std::string(25, 'z'));
         EXPECT_EQ(L.Entier(), 7);  // the next field is where the layout puts it
       },
       false, 0},
      {"a short string field cut after its text", {3, 'a', 'b', 'c'},
       [](TLecteurRequete& L) { EXPECT_EQ(L.ChaineCourte(31), "abc"); }, false, 0},
      {"a length byte beyond the bytes present", {9, 'a', 'b'},
       [](TLecteurRequete& L) { L.ChaineCourte(31); }, true, 0},
      {"a short string without its length byte", {},
       [](TLecteurRequete& L) { L.ChaineCourte(31); }, true, 0},
      {"a whole short string: its length cut to the field, the field passed", Joindre({Champ31(200, "Dupont"), Entier7}),
       [](TLecteurRequete& L) {
         // With true the whole field must be present; with false the data may end right after the
         // text. The same bytes {3, a, b, c} are therefore accepted with false and refused with
         // true in the rows below.
         EXPECT_EQ(L.ChaineCourteEntiere(31, true), "Dupont" + std::string(25, 'z'));
         EXPECT_EQ(L.Entier(), 7);
       },
       false, 0},
      {"a whole short string ending the data after its text", {3, 'a', 'b', 'c'},
       [](TLecteurRequete& L) { EXPECT_EQ(L.ChaineCourteEntiere(31, false), "abc"); }, false, 0},
      {"a whole short string whose text runs past the data", {9, 'a', 'b'},
       [](TLecteurRequete& L) { L.ChaineCourteEntiere(31, false); }, true, 0},
      {"a whole field cut after its text", {3, 'a', 'b', 'c'},
       [](TLecteurRequete& L) { L.ChaineCourteEntiere(31, true); }, true, 0},
      {"a set and its values", Joindre({DeuxValeurs, {5}}),
       [](TLecteurRequete& L) { EXPECT_EQ(L.Ensemble(), (std::vector<int32_t>{16, -1})); }, false, 1},
      {"an empty set", {0, 0, 0, 0},
       [](TLecteurRequete& L) { EXPECT_TRUE(L.Ensemble().empty()); }, false, 0},
      {"a count larger than the bytes", {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0},
       [](TLecteurRequete& L) { L.Ensemble(); }, true, 0},
      {"a count that would allocate gigabytes", {0xFF, 0xFF, 0xFF, 0x7F},
       [](TLecteurRequete& L) { L.Ensemble(); }, true, 0},
      {"a negative count", {0xFF, 0xFF, 0xFF, 0xFF},
       [](TLecteurRequete& L) { L.Ensemble(); }, true, 0},
      {"masked week bits", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       [](TLecteurRequete& L) {
         // Seven bytes hold bits 0 to 55. Domaine keeps weeks 1 to 52 and clears the others, even
         // when the request sets them.
         const TypeDomaineHebdomadaire D = L.Domaine();
         EXPECT_FALSE(D.Contient(0));
         for (int w = 1; w <= 52; ++w) EXPECT_TRUE(D.Contient(w)) << w;
         for (int w = 53; w <= 55; ++w) EXPECT_FALSE(D.Contient(w)) << w;
       },
       false, 0},
      {"the raw domain keeps every bit", {0x01, 0, 0, 0, 0, 0, 0xE0},
       [](TLecteurRequete& L) {
         // Bit 0 is the lowest bit of the first byte. 0xE0 in the seventh byte sets its bits 5 to
         // 7, which are 48 + 5 to 48 + 7, or 53 to 55.
         const TypeDomaineHebdomadaire D = L.DomaineBrut();
         EXPECT_TRUE(D.Contient(0));
         EXPECT_TRUE(D.Contient(53) && D.Contient(55));
       },
       false, 0},
      {"a block and the rest", {1, 2, 3, 4, 5},
       [](TLecteurRequete& L) {
         EXPECT_EQ(L.Bloc(2).size(), 2u);
         // Reste starts after the two bytes taken by Bloc and consumes what it returns, so a
         // second call finds nothing.
         const auto Reste = L.Reste();
         // Stops before the indexing below if the size is wrong. It leaves this lambda, not the
         // whole test.
         ASSERT_EQ(Reste.size(), 3u);
         EXPECT_EQ(Reste[0], 3);
         EXPECT_TRUE(L.Reste().empty());
       },
       false, 0},
      {"a block larger than the data", {1, 2}, [](TLecteurRequete& L) { L.Bloc(3); }, true, 0},
      {"a Boolean keeps its byte", {2},
       [](TLecteurRequete& L) { EXPECT_EQ(L.Booleen().Octet(), 2); }, false, 0},
      {"little-endian whatever the host", {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF},
       [](TLecteurRequete& L) {
         EXPECT_EQ(L.Cardinal(), 0x12345678u);
         EXPECT_EQ(L.Entier(), -2);
       },
       false, 0},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Cas);
    TLecteurRequete Lecteur(C.Donnees.data(), static_cast<uint32_t>(C.Donnees.size()));
    if (C.Leve) {
      // The exception type matters: a std::bad_alloc from reserving room for an unchecked count
      // would fail here.
      EXPECT_THROW(C.Lire(Lecteur), EErreurRequete);
    } else {
      EXPECT_NO_THROW(C.Lire(Lecteur));
      EXPECT_EQ(Lecteur.Restant(), C.Restant);
    }
  }
}

// A date is a date of years 1 to 9999 whatever the field; anything else refuses the request as a
// short one does.
TEST(LecteurRequete, UneDateHorsDuCalendrierEstRefusee) {
  // The limits are whole days, so any time on the last day must pass: 2958465.999 is accepted and
  // 2958466.0 is not. NaN has its own rows because every ordered comparison with it is false, so a
  // check for "too small or too large" alone would let it through.
  const struct {
    double Valeur;
    bool Acceptee;
  } Cas[] = {
      {0.0, true},                                      // 1899-12-30
      {46000.75, true},                                 // a day of 2025 at 18:00
      {-693593.0, true},                                // 0001-01-01
      {2958465.999, true},                              // 9999-12-31, late
      {-693594.0, false},                               // the day before year 1
      {2958466.0, false},                               // the day after 9999
      {std::numeric_limits<double>::quiet_NaN(), false},
      {-std::numeric_limits<double>::quiet_NaN(), false},
      {std::numeric_limits<double>::infinity(), false},
      {-std::numeric_limits<double>::infinity(), false},
      {1e300, false},
      {-1e300, false},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Valeur);
    // This array hides the alias of the same name, so sizeof below gives its 8 bytes.
    uint8_t Octets[8];
    EcrireDoubleLE(Octets, C.Valeur);
    TLecteurRequete Lecteur(Octets, sizeof Octets);
    if (C.Acceptee)
      EXPECT_EQ(Lecteur.DateHeure(), C.Valeur);
    else
      EXPECT_THROW(Lecteur.DateHeure(), EErreurRequete);
  }
}

// The head of a short string field of 20 characters: its length byte against the bytes that follow.
TEST(LecteurRequete, LaTeteDUneChaineCourte) {
  // The text needs the smaller of its length byte and 20. A length of 200 therefore needs 20
  // characters: it passes with 20 present and throws with 19 or 2. Padding after a shorter text
  // may be absent, as in the first row.
  const struct {
    const char* Cas;
    Octets Donnees;
    bool Leve;
    std::string Texte;
  } Cas[] = {
      {"the text alone", {2, 'A', 'B'}, false, "AB"},
      {"an empty text alone", {0}, false, ""},
      {"the whole field", Joindre({{2, 'A', 'B'}, Octets(18, 0)}), false, "AB"},
      {"a length of 200 before \"AB\"", {200, 'A', 'B'}, true, ""},
      {"one character missing", {3, 'A', 'B'}, true, ""},
      {"a length past the field, the field whole", Joindre({{200}, Octets(20, 'x')}), false, std::string(20, 'x')},
      {"a length past the field, the field cut", Joindre({{200}, Octets(19, 'x')}), true, ""},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Cas);
    TLecteurRequete Lecteur(C.Donnees.data(), static_cast<uint32_t>(C.Donnees.size()));
    if (C.Leve)
      EXPECT_THROW(Lecteur.ChaineCourte(20), EErreurRequete);
    else
      EXPECT_EQ(Lecteur.ChaineCourte(20), C.Texte);
  }
}

// A null pointer reads as no data whatever size comes with it; reads past the size never reach the
// bytes beyond it.
TEST(LecteurRequete, UnPointeurNulEstVide) {
  TLecteurRequete Nul(nullptr, 100);
  EXPECT_EQ(Nul.Taille(), 0u);
  // Taking the rest of nothing is valid and gives an empty result, whereas asking for one byte
  // throws.
  EXPECT_TRUE(Nul.Reste().empty());
  EXPECT_THROW(Nul.Octet(), EErreurRequete);

  // The last four bytes form a readable 2, so a read past the stated size would return a value
  // instead of throwing.
  const uint8_t Tampon[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  TLecteurRequete Borne(Tampon, 4);  // the request is the first 4 bytes only
  EXPECT_EQ(Borne.Entier(), 1);
  EXPECT_THROW(Borne.Entier(), EErreurRequete);
}

}  // namespace

}  // namespace essai_lecteur_requete
