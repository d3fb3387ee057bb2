#include "runtime/Xi.h"

#include "runtime/XiInterne.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using TNumeros = std::vector<uint32_t>;

// The record of most tests: index 1 by name (not unique, case ignored), index 2 by identifier
// (unique).
struct TPersonne {
  uint32_t Id;
  uint8_t Nom[16];  // length byte, then up to 15 characters
  int32_t Valeur;
};

void EcrireNom(TPersonne& P, const std::string& Nom) {
  std::memset(P.Nom, 0, sizeof P.Nom);
  P.Nom[0] = static_cast<uint8_t>(Nom.size());
  std::memcpy(P.Nom + 1, Nom.data(), Nom.size());
}

std::string LireNom(const TPersonne& P) {
  return std::string(reinterpret_cast<const char*>(P.Nom + 1), P.Nom[0]);
}

constexpr int32_t ParNom = 1;
constexpr int32_t ParId = 2;

class Xi : public testing::Test {
 protected:
  void SetUp() override { T = Creer(0); }
  void TearDown() override {
    XiLiberer(T);
    XiDefinirAllocation(nullptr);
  }

  static TPersonne* Creer(int32_t Maximum) {
    TPersonne* Table = nullptr;
    XiCreer(Table, Maximum, 2);
    EXPECT_EQ(XiResultat, XiReussi);
    XiDefinirIndex(Table, ParNom, 1, false);
    XiDefinirPartieCle(Table, ParNom, 1, Table->Nom, sizeof Table->Nom, ComparerChainesCourtes);
    XiDefinirIndex(Table, ParId, 1, true);
    XiDefinirPartieCle(Table, ParId, 1, &Table->Id, sizeof Table->Id, ComparerCardinal);
    EXPECT_EQ(XiResultat, XiReussi);
    return Table;
  }

  // Inserts a record and answers XiResultat.
  int32_t Inserer(uint32_t Id, const std::string& Nom, int32_t Valeur = 0) {
    T->Id = Id;
    EcrireNom(*T, Nom);
    T->Valeur = Valeur;
    XiInserer(T);
    return XiResultat;
  }

  // Deletes record Numero. Index 0 is positioned elsewhere first, so that the deletion has to search
  // for the record rather than find it at the position last remembered.
  bool Supprimer(uint32_t Numero) {
    XiAllerAuPremier(T, 0);
    return XiAllerA(T, Numero) && XiSupprimer(T);
  }

  // The record numbers of index I, by the walk callers write.
  TNumeros Numeros(int32_t I) {
    TNumeros Resultat;
    for (XiAllerAuPremier(T, I); XiResultat > 0; XiAllerAuSuivant(T, I))
      Resultat.push_back(XiNumeroCourant(T));
    return Resultat;
  }

  TNumeros Libres() const { return XiNumerosLibres(T); }

  TPersonne* T = nullptr;
};

// ---- Creation ---------------------------------------------------------------------------------------

TEST(XiCreation, TaillesDePageEtRefus) {
  struct Cas {
    int32_t Maximum, Taille;
    int32_t Resultat, MaximumStocke = 0, TailleStockee = 0, TaillePage = 0, ParPage = 0;
  };
  const Cas Cases[] = {
      {50, 10, 0, 50, 10, 500, 50},
      {0, 300, 0, -1, 300, 262144, 873},
      {-1, 7, 0, -1, 8, 8192, 1024},
      {1, 1, XiReussi, 1, 2, 2, 1},
      {3, 262144, XiReussi, 3, 262144, 262144, 1},
      // 10^10 bytes do not fit 32 bits: the page is still the greatest one.
      {100000000, 100, 0, 100000000, 100, 262144, 2621},
      {0, 0, XiDefinitionRefusee},
      {0, -4, XiDefinitionRefusee},
      {0, 262145, XiDefinitionRefusee},
      {-2, 10, XiDefinitionRefusee},
      // Whole pages to hold 2^31 − 1 records of 2 bytes would count 2^31 records.
      {std::numeric_limits<int32_t>::max(), 2, XiDefinitionRefusee},
  };
  for (const Cas& C : Cases) {
    void* Table = reinterpret_cast<void*>(1);
    XiCreer(Table, C.Maximum, C.Taille, 1);
    EXPECT_EQ(XiResultat, C.Resultat) << C.Maximum << " " << C.Taille;
    if (C.Resultat != 0) {
      EXPECT_EQ(Table, nullptr);
      continue;
    }
    ASSERT_NE(Table, nullptr);
    const TypeEnteteTableXi* E = XiEntete(Table);
    EXPECT_EQ(XiTableCourante, E);
    EXPECT_EQ(E->Maximum, C.MaximumStocke);
    EXPECT_EQ(E->TailleEnregistrement, C.TailleStockee);
    EXPECT_EQ(E->TaillePage, C.TaillePage);
    EXPECT_EQ(E->EnregistrementsParPage, C.ParPage);
    EXPECT_EQ(E->Capacite, 0);
    EXPECT_EQ(E->IndexCourant, -1);
    EXPECT_EQ(XiNumeroCourant(Table), 0u);
    XiLiberer(Table);
    EXPECT_EQ(Table, nullptr);
  }
  void* Table = nullptr;
  XiCreer(Table, 0, 10, -1);
  EXPECT_EQ(XiResultat, XiDefinitionRefusee);
}

TEST(XiCreation, DefinitionsRefusees) {
  TPersonne* T = nullptr;
  XiCreer(T, 0, 2);
  const uint8_t* Debut = reinterpret_cast<const uint8_t*>(T);
  struct Cas {
    int32_t I, P, Place, Taille;
    TypeComparaisonXi Comparer;
    int32_t Resultat;
  };
  XiDefinirIndex(T, 1, 2, false);
  const Cas Table[] = {
      {1, 1, 0, 4, ComparerCardinal, XiReussi},
      {1, 2, 4, 16, ComparerChainesCourtes, XiReussi},
      {1, 3, 0, 4, ComparerCardinal, XiDefinitionRefusee},   // no part 3
      {1, 0, 0, 4, ComparerCardinal, XiDefinitionRefusee},   // parts count from 1
      {2, 1, 0, 4, ComparerCardinal, XiDefinitionRefusee},   // index 2 not defined: no parts
      {3, 1, 0, 4, ComparerCardinal, XiDefinitionRefusee},   // no index 3
      {1, 1, 20, 8, ComparerOctets, XiDefinitionRefusee},    // past the 24-byte record
      {1, 1, 22, 2, ComparerCardinal, XiDefinitionRefusee},  // reads 4 bytes
      {1, 1, -2, 2, ComparerOctets, XiDefinitionRefusee},    // before the record
      {1, 1, 0, 4, nullptr, XiDefinitionRefusee},
  };
  for (const Cas& C : Table) {
    XiDefinirPartieCle(T, C.I, C.P, Debut + C.Place, C.Taille, C.Comparer);
    EXPECT_EQ(XiResultat, C.Resultat) << C.I << " " << C.P << " " << C.Place;
  }
  for (int32_t I : {0, 3, -1}) {
    XiDefinirIndex(T, I, 1, false);
    EXPECT_EQ(XiResultat, XiDefinitionRefusee) << I;
  }
  XiLiberer(T);
}

// ---- Numbers, maximum and free numbers -------------------------------------------------------------

TEST_F(Xi, LeMaximumEstRefuseSansRienChanger) {
  XiLiberer(T);
  T = Creer(50);
  EXPECT_EQ(XiEntete(T)->EnregistrementsParPage, 50);
  for (uint32_t i = 1; i <= 50; ++i) ASSERT_EQ(Inserer(i, "n"), XiInsere);
  EXPECT_EQ(XiEntete(T)->NombrePages, 1);
  EXPECT_EQ(Inserer(51, "n", 7), XiTablePleine);
  EXPECT_FALSE(XiInserer(T));
  EXPECT_EQ(XiNombreEnregistrements(T), 50);
  EXPECT_EQ(XiNumeroCourant(T), 50u);
  EXPECT_EQ(T->Id, 51u);  // the working record is untouched
  EXPECT_EQ(T->Valeur, 7);
}

TEST_F(Xi, ReutilisationDesNumerosLibres) {
  struct Cas {
    TNumeros Suppressions;  // from records 1 .. 5
    TNumeros LibresAttendus;
    uint32_t Suivant;
  };
  const Cas Table[] = {
      {{}, {}, 6},
      {{2}, {2}, 2},
      {{5}, {}, 5},
      {{2, 4}, {2, 4}, 2},
      {{4, 5}, {}, 4},
      {{2, 3, 4}, {2, 3, 4}, 2},
      // The highest goes: the free numbers above the new highest go with it.
      {{2, 4, 5}, {2}, 2},
      {{2, 3, 4, 5}, {}, 2},
      {{5, 1}, {1}, 1},
      {{1, 2, 3, 4, 5}, {}, 1},
  };
  for (const Cas& C : Table) {
    XiLiberer(T);
    T = Creer(0);
    for (uint32_t i = 1; i <= 5; ++i) ASSERT_EQ(Inserer(10 * i, "n" + std::to_string(6 - i)), XiInsere);
    for (uint32_t n : C.Suppressions) ASSERT_TRUE(Supprimer(n)) << n;
    EXPECT_EQ(Libres(), C.LibresAttendus) << testing::PrintToString(C.Suppressions);
    TNumeros Restants;
    for (uint32_t i = 1; i <= 5; ++i)
      if (std::find(C.Suppressions.begin(), C.Suppressions.end(), i) == C.Suppressions.end())
        Restants.push_back(i);
    EXPECT_EQ(Numeros(0), Restants);
    TNumeros ParIdDecroissant(Restants.begin(), Restants.end());
    EXPECT_EQ(Numeros(ParId), ParIdDecroissant);
    TNumeros ParNomAttendu(Restants.rbegin(), Restants.rend());
    EXPECT_EQ(Numeros(ParNom), ParNomAttendu);
    ASSERT_EQ(Inserer(99, "z"), XiInsere);
    EXPECT_EQ(XiNumeroCourant(T), C.Suivant) << testing::PrintToString(C.Suppressions);
  }
}

// A record put back under its own number: the number is taken from the free ones, every index finds
// it in its place, and a number in use, 0, or beyond the maximum is refused with nothing changed.
TEST_F(Xi, InsererSousUnNumeroChoisi) {
  struct Cas {
    int32_t Maximum;
    uint32_t Numero;
    int32_t Resultat;
    TNumeros LibresApres;  // records 1 .. 5 made, 2 and 5 deleted
  };
  const Cas Table[] = {
      {0, 2, XiInsere, {}},
      {0, 5, XiInsere, {2}},
      // Past the highest in use, pages added as needed: the numbers between are free.
      {0, 2000, XiInsere, {}},
      {0, 1, XiNumeroRefuse, {2}},
      {0, 0, XiNumeroRefuse, {2}},
      {6, 6, XiInsere, {2, 5}},
      {6, 7, XiNumeroRefuse, {2}},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Numero);
    XiLiberer(T);
    T = Creer(C.Maximum);
    for (uint32_t i = 1; i <= 5; ++i) ASSERT_EQ(Inserer(10 * i, "n" + std::to_string(6 - i)), XiInsere);
    ASSERT_TRUE(Supprimer(2));
    ASSERT_TRUE(Supprimer(5));
    T->Id = 25;
    EcrireNom(*T, "n0");
    EXPECT_EQ(XiInsererSous(T, C.Numero), C.Resultat == XiInsere);
    EXPECT_EQ(XiResultat, C.Resultat);
    if (C.Numero == 2000) {
      EXPECT_EQ(Libres().size(), 2000u - 4u);
      continue;
    }
    EXPECT_EQ(Libres(), C.LibresApres);
    TNumeros Attendus = {1, 3, 4};
    if (C.Resultat == XiInsere) Attendus.push_back(C.Numero);
    std::sort(Attendus.begin(), Attendus.end());
    EXPECT_EQ(Numeros(0), Attendus);
    if (C.Resultat != XiInsere) continue;
    // Id 25 sorts between 20 and 30; "n0" first by name.
    EXPECT_EQ(Numeros(ParId), (TNumeros{1, C.Numero, 3, 4}));
    EXPECT_EQ(Numeros(ParNom), (TNumeros{C.Numero, 4, 3, 1}));
  }
  // A key already in a unique index is refused as at any insertion.
  XiLiberer(T);
  T = Creer(0);
  ASSERT_EQ(Inserer(10, "a"), XiInsere);
  T->Id = 10;
  EXPECT_FALSE(XiInsererSous(T, 3));
  EXPECT_EQ(XiResultat, XiDoublonInsertion);
  EXPECT_EQ(Numeros(0), TNumeros{1});
}

// Every change is told once it is sure, with the record's bytes before; a refused one is not.
TEST_F(Xi, ChaqueChangementEstDitAvantDeSeFaire) {
  struct TypeDit {
    void* Table;
    TypeChangementXi Genre;
    uint32_t Numero;
    uint32_t IdAvant;  // 0 without bytes before
    bool operator==(const TypeDit&) const = default;
  };
  static std::vector<TypeDit> Dits;
  Dits.clear();
  const TypeSurChangementXi Avant = XiDefinirSurChangement([](void* Table, TypeChangementXi Genre, uint32_t Numero,
                                                              const void* Octets) {
    Dits.push_back({Table, Genre, Numero, Octets ? static_cast<const TPersonne*>(Octets)->Id : 0u});
  });
  ASSERT_EQ(Inserer(10, "a"), XiInsere);
  ASSERT_EQ(Inserer(20, "b"), XiInsere);
  EXPECT_EQ(Inserer(10, "c"), XiDoublonInsertion);
  ASSERT_TRUE(XiAllerA(T, 1));
  T->Id = 15;
  ASSERT_TRUE(XiModifier(T));
  T->Id = 20;
  EXPECT_FALSE(XiModifier(T));
  ASSERT_TRUE(Supprimer(2));
  void* Table = T;
  XiLiberer(T);
  XiDefinirSurChangement(Avant);
  const std::vector<TypeDit> Attendus = {
      {Table, TypeChangementXi::CX_Insertion, 1, 0},     {Table, TypeChangementXi::CX_Insertion, 2, 0},
      {Table, TypeChangementXi::CX_Modification, 1, 10}, {Table, TypeChangementXi::CX_Suppression, 2, 20},
      {Table, TypeChangementXi::CX_Liberation, 0, 0},
  };
  EXPECT_EQ(Dits, Attendus);
}

TEST_F(Xi, LesPagesGrandissentEtSeLiberentALaFin) {
  XiLiberer(T);
  void* Table = nullptr;
  XiCreer(Table, 0, 300, 0);
  const TypeEnteteTableXi* E = XiEntete(Table);
  for (int32_t i = 0; i < 874; ++i) ASSERT_TRUE(XiInserer(Table));
  EXPECT_EQ(E->NombrePages, 2);
  EXPECT_EQ(E->Capacite, 2 * 873);
  // Emptying a page that is not the last keeps it.
  for (uint32_t n = 1; n <= 873; ++n) ASSERT_TRUE(XiAllerA(Table, n) && XiSupprimer(Table));
  EXPECT_EQ(E->NombrePages, 2);
  ASSERT_TRUE(XiAllerA(Table, 874) && XiSupprimer(Table));
  EXPECT_EQ(E->NombrePages, 0);
  EXPECT_EQ(E->Capacite, 0);
  EXPECT_EQ(XiNumerosLibres(Table), TNumeros{});
  EXPECT_TRUE(XiInserer(Table));
  EXPECT_EQ(XiNumeroCourant(Table), 1u);
  XiLiberer(Table);
}

// A freed table's pages and index blocks serve the next table that asks for blocks of their size:
// its pages come back zero-filled but for the records it writes, whatever the freed one held (the
// records still there and those deleted before), and a test's allocation routine still sees every
// page asked for.
TEST_F(Xi, LesBlocsDUneTableLibereeServentALaSuivante) {
  XiLiberer(T);
  const auto Creer300 = [] {
    void* Table = nullptr;
    XiCreer(Table, 0, 300, 1);
    XiDefinirIndex(Table, 1, 1, true);
    XiDefinirPartieCle(Table, 1, 1, Table, 4, ComparerCardinal);
    return Table;
  };
  void* Ancienne = Creer300();
  for (uint32_t i = 1; i <= 1000; ++i) {
    std::memset(Ancienne, 0xA5, 300);
    std::memcpy(Ancienne, &i, 4);
    ASSERT_TRUE(XiInserer(Ancienne));
  }
  for (uint32_t n = 10; n <= 900; n += 7) ASSERT_TRUE(XiAllerA(Ancienne, n) && XiSupprimer(Ancienne));
  std::set<const void*> Blocs;
  const TypeEnteteTableXi* A = XiEntete(Ancienne);
  ASSERT_EQ(A->NombrePages, 2);
  for (int32_t p = 0; p < A->NombrePages; ++p) Blocs.insert(A->Pages[p].Octets);
  for (int32_t b = 0; b < A->Index[1].NombreBlocs; ++b) Blocs.insert(A->Index[1].Blocs[b]);
  Blocs.insert(A->Index[1].BlocDeReserve);
  XiLiberer(Ancienne);

  void* Table = Creer300();
  const uint32_t Cle = 7;
  std::memset(Table, 0x3C, 300);
  std::memcpy(Table, &Cle, 4);
  ASSERT_TRUE(XiInserer(Table));
  const TypeEnteteTableXi* E = XiEntete(Table);
  ASSERT_EQ(E->NombrePages, 1);
  EXPECT_TRUE(Blocs.count(E->Pages[0].Octets));
  EXPECT_TRUE(Blocs.count(E->Index[1].Blocs[0]));
  const uint8_t* Page = E->Pages[0].Octets;
  EXPECT_EQ(Page[4], 0x3C);
  EXPECT_EQ(Page[299], 0x3C);
  const size_t Octets = static_cast<size_t>(E->EnregistrementsParPage) * 300;
  EXPECT_EQ(std::count(Page + 300, Page + Octets, 0), static_cast<ptrdiff_t>(Octets - 300));
  const size_t Mots = (static_cast<size_t>(E->EnregistrementsParPage) + 63) / 64;
  EXPECT_EQ(E->Pages[0].Occupes[0], 1u);
  EXPECT_EQ(std::count(E->Pages[0].Occupes + 1, E->Pages[0].Occupes + Mots, 0u), static_cast<ptrdiff_t>(Mots - 1));
  XiLiberer(Table);

  // A test's routine is asked for the page even though a freed one of its size waits.
  static int32_t Appels;
  Appels = 0;
  Table = Creer300();
  XiDefinirAllocation([](size_t Taille) {
    ++Appels;
    return std::malloc(Taille);
  });
  EXPECT_TRUE(XiInserer(Table));
  XiDefinirAllocation(nullptr);
  EXPECT_GE(Appels, 2);  // the page and the index's blocks
  XiLiberer(Table);
}

// ---- Duplicates and modification ------------------------------------------------------------------

TEST_F(Xi, DoublonALInsertion) {
  ASSERT_EQ(Inserer(7, "Dupont", 1), XiInsere);
  ASSERT_EQ(Inserer(8, "Martin", 2), XiInsere);
  EXPECT_EQ(Inserer(7, "Durand", 3), XiDoublonInsertion);
  EXPECT_EQ(XiIndexEnDoublon, ParId);
  EXPECT_EQ(XiNombreEnregistrements(T), 2);
  EXPECT_EQ(XiNumeroCourant(T), 2u);
  EXPECT_EQ(LireNom(*T), "Durand");
  EXPECT_EQ(XiChercher(T, XiIndexEnDoublon), 1u);
  EXPECT_EQ(XiResultat, XiCleEgale);
  EXPECT_EQ(XiNumeroCourant(T), 1u);
  EXPECT_EQ(LireNom(*T), "Dupont");
  // A name that differs only by case is the same key, but that index is not unique.
  EXPECT_EQ(Inserer(9, "DUPONT"), XiInsere);
  EXPECT_EQ(XiIndexEnDoublon, 0);
}

// In a unique string index, case decides nothing: "DUPONT" is a duplicate of "Dupont".
TEST(XiDoublons, LaCasseNeDistinguePasLesClesUniques) {
  TPersonne* T = nullptr;
  XiCreer(T, 0, 1);
  XiDefinirIndex(T, 1, 1, true);
  XiDefinirPartieCle(T, 1, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
  struct Cas {
    const char* Nom;
    int32_t Resultat;
  };
  const Cas Table[] = {{"Dupont", XiInsere},   {"DUPONT", XiDoublonInsertion}, {"dupont", XiDoublonInsertion},
                       {"Dupond", XiInsere},   {"\xC9lise", XiInsere},         {"\xE9LISE", XiDoublonInsertion},
                       {"Elise", XiInsere},    {"Du-pont", XiInsere}};
  for (const Cas& C : Table) {
    EcrireNom(*T, C.Nom);
    XiInserer(T);
    EXPECT_EQ(XiResultat, C.Resultat) << C.Nom;
  }
  XiLiberer(T);
}

TEST_F(Xi, ModificationEtDeplacementDansLesIndex) {
  for (const char* Nom : {"b", "d", "f", "h"}) ASSERT_EQ(Inserer(XiNombreEnregistrements(T) + 1, Nom), XiInsere);
  EXPECT_EQ(Numeros(ParNom), (TNumeros{1, 2, 3, 4}));
  struct Cas {
    uint32_t Numero;
    const char* NouveauNom;
    TNumeros Ordre;
  };
  const Cas Table[] = {
      {1, "g", {2, 3, 1, 4}},  // towards the end
      {4, "a", {4, 2, 3, 1}},  // towards the start
      {3, "F", {4, 2, 3, 1}},  // same key, by case only: stays
      {2, "z", {4, 3, 1, 2}},  // to the very end
      {2, "e", {4, 2, 3, 1}},
  };
  for (const Cas& C : Table) {
    ASSERT_TRUE(XiAllerA(T, C.Numero));
    EcrireNom(*T, C.NouveauNom);
    EXPECT_TRUE(XiModifier(T));
    EXPECT_EQ(XiResultat, XiReussi);
    EXPECT_EQ(XiNumeroCourant(T), C.Numero);
    EXPECT_EQ(XiEntete(T)->IndexCourant, -1);
    EXPECT_EQ(Numeros(ParNom), C.Ordre) << C.NouveauNom;
    ASSERT_TRUE(XiAllerA(T, C.Numero));
    EXPECT_EQ(LireNom(*T), C.NouveauNom);
  }
  // Its own key in a unique index is no duplicate; another record's is.
  ASSERT_TRUE(XiAllerA(T, 3));
  T->Valeur = 42;
  EXPECT_TRUE(XiModifier(T));
  T->Id = 1;
  EXPECT_FALSE(XiModifier(T));
  EXPECT_EQ(XiResultat, XiDoublonModification);
  EXPECT_EQ(XiIndexEnDoublon, ParId);
  ASSERT_TRUE(XiAllerA(T, 3));
  EXPECT_EQ(T->Id, 3u);
  EXPECT_EQ(T->Valeur, 42);
}

TEST_F(Xi, SansEnregistrementCourantRienNeChange) {
  ASSERT_EQ(Inserer(1, "a"), XiInsere);
  ASSERT_EQ(Inserer(2, "b"), XiInsere);
  ASSERT_EQ(Inserer(3, "c"), XiInsere);
  ASSERT_TRUE(Supprimer(2));
  struct Cas {
    const char* Quoi;
    bool (*Operation)(void*);
    int32_t Resultat;
  };
  const Cas Operations[] = {{"supprimer", XiSupprimer, XiSuppressionSansCourant},
                            {"modifier", XiModifier, XiModificationSansCourant}};
  for (const Cas& C : Operations) {
    for (uint32_t n : {0u, 2u, 4u, 1000u}) {  // none, free, past the highest, past the capacity
      XiAllerA(T, n);
      EXPECT_FALSE(C.Operation(T));
      EXPECT_EQ(XiResultat, C.Resultat) << C.Quoi << " " << n;
    }
  }
  EXPECT_EQ(Numeros(0), (TNumeros{1, 3}));
  EXPECT_EQ(Libres(), (TNumeros{2}));
}

// ---- Positioning -----------------------------------------------------------------------------------

TEST_F(Xi, ChercherEtResultatsDePositionnement) {
  for (const char* Nom : {"Bernard", "Dupont", "dupont", "Martin"})
    ASSERT_EQ(Inserer(XiNombreEnregistrements(T) + 1, Nom), XiInsere);
  struct Cas {
    const char* Cle;
    uint32_t Position, Numero;
    int32_t Resultat;
  };
  const Cas Table[] = {
      {"DUPONT", 2, 2, XiCleEgale},  // exact, case ignored: the first of the equal keys
      {"Durand", 4, 4, XiCleDifferente},  // not there: the next key
      {"A", 1, 1, XiCleDifferente},
      {"Zola", 5, 0, XiAucunEnregistrement},  // past the last
  };
  for (const Cas& C : Table) {
    EcrireNom(*T, C.Cle);
    EXPECT_EQ(XiChercher(T, ParNom), C.Position) << C.Cle;
    EXPECT_EQ(XiResultat, C.Resultat) << C.Cle;
    EXPECT_EQ(XiNumeroCourant(T), C.Numero) << C.Cle;
  }
  EXPECT_EQ(LireNom(*T), "");  // no record: the working record is zero-filled
  T->Id = 3;
  EXPECT_EQ(XiChercher(T, 0), 0u);
  EXPECT_EQ(XiResultat, XiAucunEnregistrement);
  EXPECT_EQ(XiChercher(T, 3), 0u);  // no such index

  // A walk answers 1 while the key stays equal, 2 when it changes.
  std::vector<int32_t> Resultats;
  XiAllerA(T, 1);
  for (XiAllerAuPremier(T, ParNom); XiResultat > 0; XiAllerAuSuivant(T, ParNom))
    Resultats.push_back(XiResultat);
  EXPECT_EQ(Resultats, (std::vector<int32_t>{XiCleEgale, XiCleDifferente, XiCleEgale, XiCleDifferente}));
  EXPECT_EQ(XiResultat, XiAucunEnregistrement);
  EXPECT_EQ(XiNumeroCourant(T), 0u);
  EXPECT_TRUE(XiAllerAuSuivant(T, ParNom));  // once past the end there is no current record: the first
  EXPECT_EQ(XiNumeroCourant(T), 1u);
}

// A search without loading answers as XiChercher does but leaves the working record alone: the
// record found is read in place, or loaded afterwards with the position kept for a walk.
TEST_F(Xi, ChercherSansChargerLaisseLEnregistrementDeTravail) {
  for (const char* Nom : {"Bernard", "Dupont", "dupont", "Martin"})
    ASSERT_EQ(Inserer(XiNombreEnregistrements(T) + 1, Nom, 10 * (XiNombreEnregistrements(T) + 1)), XiInsere);
  struct Cas {
    int32_t I;
    uint32_t Id;
    const char* Cle;
    uint32_t Position, Numero;
    int32_t Resultat;
  };
  const Cas Table[] = {
      {ParNom, 0, "DUPONT", 2, 2, XiCleEgale},  // exact, case ignored: the first of the equal keys
      {ParNom, 0, "Durand", 4, 4, XiCleDifferente},  // not there: the next key
      {ParNom, 0, "Zola", 5, 0, XiAucunEnregistrement},  // past the last
      {ParId, 3, "", 3, 3, XiCleEgale},
      {ParId, 9, "", 5, 0, XiAucunEnregistrement},
      {0, 3, "", 0, 0, XiAucunEnregistrement},  // index 0 has no key to search
      {3, 3, "", 0, 0, XiAucunEnregistrement},  // no such index
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(std::string(C.Cle) + " index " + std::to_string(C.I));
    // The same answers as the search that loads.
    T->Id = C.Id;
    EcrireNom(*T, C.Cle);
    ASSERT_EQ(XiChercher(T, C.I), C.Position);
    EXPECT_EQ(XiResultat, C.Resultat);
    EXPECT_EQ(XiNumeroCourant(T), C.Numero);

    T->Id = C.Id;
    EcrireNom(*T, C.Cle);
    T->Valeur = -1;  // not a key: a search that loaded would overwrite it
    const TPersonne Avant = *T;
    EXPECT_EQ(XiChercherSansCharger(T, C.I), C.Position);
    EXPECT_EQ(XiResultat, C.Resultat);
    EXPECT_EQ(XiNumeroCourant(T), C.Numero);
    EXPECT_EQ(std::memcmp(T, &Avant, sizeof Avant), 0);
    const auto* Trouve = static_cast<const TPersonne*>(XiEnregistrementCourant(T));
    ASSERT_EQ(Trouve != nullptr, C.Numero != 0);
    EXPECT_EQ(XiChargerCourant(T), C.Numero != 0);
    EXPECT_EQ(XiResultat, C.Resultat);  // neither the reading nor the loading changes the outcome
    if (Trouve == nullptr) {
      EXPECT_EQ(std::memcmp(T, &Avant, sizeof Avant), 0);
      continue;
    }
    EXPECT_EQ(Trouve->Valeur, static_cast<int32_t>(10 * C.Numero));
    EXPECT_EQ(std::memcmp(T, Trouve, sizeof *T), 0);
    // The position stands: a walk goes on from the record found.
    const uint32_t Suivant = C.Position < 4 ? C.Position + 1 : 0;
    EXPECT_EQ(XiAllerAuSuivant(T, C.I), Suivant != 0);
    EXPECT_EQ(XiPositionDansIndex(T, C.I), Suivant);
  }
  // A walk straight after it compares each record with the key sought, which the working record
  // still holds.
  EcrireNom(*T, "DUPONT");
  ASSERT_EQ(XiChercherSansCharger(T, ParNom), 2u);
  std::vector<int32_t> Resultats;
  for (XiAllerAuSuivant(T, ParNom); XiResultat > 0; XiAllerAuSuivant(T, ParNom)) Resultats.push_back(XiResultat);
  EXPECT_EQ(Resultats, (std::vector<int32_t>{XiCleEgale, XiCleDifferente}));
  // A modification after loading writes the record found, not the key sought.
  EcrireNom(*T, "martin");
  XiChercherSansCharger(T, ParNom);
  ASSERT_EQ(XiResultat, XiCleEgale);
  ASSERT_TRUE(XiChargerCourant(T));
  T->Valeur = 41;
  ASSERT_TRUE(XiModifier(T));
  ASSERT_TRUE(XiAllerA(T, 4));
  EXPECT_EQ(LireNom(*T), "Martin");
  EXPECT_EQ(T->Valeur, 41);
  // A deletion leaves no record to read or load.
  ASSERT_TRUE(XiSupprimer(T));
  EXPECT_EQ(XiEnregistrementCourant(T), nullptr);
  EXPECT_FALSE(XiChargerCourant(T));
}

// A walk tells a change of key from the inline keys of neighbouring entries, read in words whose
// number depends on the keys' width: every width answers as the records' compare does, names cut
// to fit included.
TEST(XiLargeurs, UnParcoursVoitChaqueChangementDeCle) {
  struct TDeuxNoms {
    uint8_t Nom[40];
    uint8_t Autre[40];
  };
  struct Cas {
    int32_t Taille;  // of the name part
    bool DeuxParties;
  };
  const Cas Table[] = {{1, false}, {2, false}, {5, false}, {9, false}, {13, false}, {17, false}, {40, false}, {40, true}};
  // Pairs that differ only by a last accent, at each width's last key bytes.
  const char* Noms[] = {"", "a", "A", "\xE9", "e", "abce", "abc\xE9", "abcdefge", "abcdefg\xE9", "abcdefghijke",
                        "abcdefghijk\xE9", "abcdefghijklmnoe", "abcdefghijklmno\xE9", "Dupont", "DUPONT",
                        "Dupont-Martin de la Tour d'Auvergne", "Dupont-Martin de la Tour d'Auvergnf"};
  std::mt19937 Alea(5);
  for (const Cas& C : Table) {
    TDeuxNoms* T = nullptr;
    XiCreer(T, 0, 1);
    XiDefinirIndex(T, 1, C.DeuxParties ? 2 : 1, false);
    XiDefinirPartieCle(T, 1, 1, T->Nom, C.Taille, ComparerChainesCourtes);
    if (C.DeuxParties) XiDefinirPartieCle(T, 1, 2, T->Autre, sizeof T->Autre, ComparerChainesCourtes);
    auto Ecrire = [](uint8_t* Champ, int32_t Taille, const std::string& Nom) {
      std::memset(Champ, 0, 40);
      const size_t n = std::min<size_t>(Nom.size(), static_cast<size_t>(std::max(Taille - 1, 0)));
      Champ[0] = static_cast<uint8_t>(n);
      std::memcpy(Champ + 1, Nom.data(), n);
    };
    for (int k = 0; k < 300; ++k) {
      std::memset(T, 0, sizeof *T);
      Ecrire(T->Nom, C.Taille, Noms[Alea() % std::size(Noms)]);
      Ecrire(T->Autre, 40, Noms[Alea() % std::size(Noms)]);
      ASSERT_TRUE(XiInserer(T));
    }
    std::vector<TDeuxNoms> Lus;
    for (XiAllerAuPremier(T, 1); XiResultat > 0; XiAllerAuSuivant(T, 1)) {
      if (!Lus.empty()) {
        const TDeuxNoms& Avant = Lus.back();
        const bool Meme = ComparerChainesCourtes(Avant.Nom, T->Nom, C.Taille) == 0 &&
                          (!C.DeuxParties || ComparerChainesCourtes(Avant.Autre, T->Autre, 40) == 0);
        ASSERT_EQ(XiResultat, Meme ? XiCleEgale : XiCleDifferente)
            << "taille " << C.Taille << (C.DeuxParties ? " deux parties" : "") << " position " << Lus.size() + 1;
      }
      Lus.push_back(*T);
    }
    EXPECT_EQ(Lus.size(), 300u);
    XiLiberer(T);
  }
}

TEST_F(Xi, PrecedentSuivantEtPositions) {
  for (const char* Nom : {"c", "a", "b"}) ASSERT_EQ(Inserer(XiNombreEnregistrements(T) + 1, Nom), XiInsere);
  XiAllerA(T, 0);
  EXPECT_TRUE(XiAllerAuPrecedent(T, ParNom));  // no current record: the last
  EXPECT_EQ(XiNumeroCourant(T), 1u);
  EXPECT_TRUE(XiAllerAuPrecedent(T, ParNom));
  EXPECT_EQ(XiNumeroCourant(T), 3u);
  EXPECT_TRUE(XiAllerAuPrecedent(T, ParNom));
  EXPECT_EQ(XiNumeroCourant(T), 2u);
  EXPECT_FALSE(XiAllerAuPrecedent(T, ParNom));  // from the first: nothing
  EXPECT_EQ(XiNumeroCourant(T), 0u);
  XiAllerA(T, 0);
  EXPECT_TRUE(XiAllerAuSuivant(T, ParNom));  // no current record: the first
  EXPECT_EQ(XiNumeroCourant(T), 2u);
  EXPECT_TRUE(XiAllerAuDernier(T, 0));
  EXPECT_EQ(XiNumeroCourant(T), 3u);

  ASSERT_TRUE(XiAllerA(T, 1));
  EXPECT_EQ(XiPositionDansIndex(T, ParNom), 3u);
  EXPECT_EQ(XiEntete(T)->IndexCourant, ParNom);
  EXPECT_EQ(XiPositionDansIndex(T, ParId), 1u);
  XiAllerA(T, 0);
  EXPECT_EQ(XiPositionDansIndex(T, 0), 0u);

  struct Cas {
    uint32_t Numero;
    int32_t I;
    uint32_t Position;
  };
  const Cas Table[] = {{1, ParNom, 3}, {2, ParNom, 1}, {3, ParId, 3}, {3, 0, 3}, {4, ParNom, 0}, {0, 0, 0}};
  ASSERT_TRUE(XiAllerA(T, 2));
  for (const Cas& C : Table) {
    EcrireNom(*T, "changed");  // edits in the working record are lost
    EXPECT_EQ(XiPositionEnregistrement(T, C.Numero, C.I), C.Position) << C.Numero << " " << C.I;
    EXPECT_EQ(XiNumeroCourant(T), 2u);
    EXPECT_EQ(LireNom(*T), "a");
  }
  EcrireNom(*T, "changed");
  EXPECT_EQ(XiPositionEnregistrement(T, 1, 3), 0u);  // no index 3: nothing is done
  EXPECT_EQ(LireNom(*T), "changed");
}

TEST_F(Xi, LireUnChampOuUnEnregistrementNeChargeRien) {
  ASSERT_EQ(Inserer(7, "a", 70), XiInsere);
  ASSERT_EQ(Inserer(8, "b", 80), XiInsere);
  ASSERT_EQ(Inserer(9, "c", 90), XiInsere);
  ASSERT_TRUE(XiSupprimer(T));  // record 3 freed
  ASSERT_TRUE(XiAllerA(T, 2));
  T->Valeur = -1;  // an edit in progress
  XiResultat = XiCleDifferente;
  struct TCas {
    uint32_t Numero;
    const void* Champ;
    int32_t Taille;
    bool Lu;
    int32_t Attendu;
  };
  const auto* Fin = reinterpret_cast<const uint8_t*>(T) + XiTailleEnregistrement(T);
  const TCas Cas[] = {
      {1, &T->Valeur, 4, true, 70},
      {2, &T->Valeur, 4, true, 80},                               // the stored record, not the edit
      {3, &T->Valeur, 4, false, 0},                               // a freed number
      {0, &T->Valeur, 4, false, 0},                               // no record
      {50, &T->Valeur, 4, false, 0},                              // beyond the pages
      {1, Fin - 2, 4, false, 0},                                  // a field past the record's end
      {1, reinterpret_cast<const uint8_t*>(T) - 1, 1, false, 0},  // before its start
  };
  for (const TCas& C : Cas) {
    int32_t Lu = 0;
    EXPECT_EQ(XiLireChamp(T, C.Numero, C.Champ, C.Taille, &Lu), C.Lu) << C.Numero;
    EXPECT_EQ(Lu, C.Attendu) << C.Numero;
    // The whole stored record, read in place.
    const auto* Stocke = static_cast<const uint8_t*>(XiEnregistrementStocke(T, C.Numero));
    ASSERT_EQ(Stocke != nullptr, C.Numero == 1 || C.Numero == 2) << C.Numero;
    if (Stocke != nullptr) {
      std::memcpy(&Lu, Stocke + (reinterpret_cast<const uint8_t*>(&T->Valeur) - reinterpret_cast<const uint8_t*>(T)), 4);
      EXPECT_EQ(Lu, C.Numero == 1 ? 70 : 80);
    }
  }
  EXPECT_EQ(XiNumeroCourant(T), 2u);
  EXPECT_EQ(T->Valeur, -1);
  EXPECT_EQ(XiResultat, XiCleDifferente);
}

TEST_F(Xi, EmpilerEtDepiler) {
  ASSERT_EQ(Inserer(1, "a"), XiInsere);
  ASSERT_EQ(Inserer(2, "b"), XiInsere);
  EXPECT_FALSE(XiDepiler(T));  // nothing saved: the current record stays
  EXPECT_EQ(XiNumeroCourant(T), 2u);
  XiEmpiler(T);
  XiAllerA(T, 0);
  XiEmpiler(T);  // no current record: 0 is saved
  XiAllerA(T, 1);
  EXPECT_FALSE(XiDepiler(T));
  EXPECT_EQ(XiResultat, XiAucunEnregistrement);
  EXPECT_EQ(XiNumeroCourant(T), 0u);
  EXPECT_TRUE(XiDepiler(T));
  EXPECT_EQ(XiResultat, XiCleEgale);
  EXPECT_EQ(XiNumeroCourant(T), 2u);
  EXPECT_EQ(LireNom(*T), "b");

  void* Nulle = nullptr;
  XiEmpiler(Nulle);
  EXPECT_FALSE(XiDepiler(Nulle));
  EXPECT_EQ(XiNombreEnregistrements(Nulle), 0);
  XiLiberer(Nulle);
  XiDupliquer(Nulle, Nulle);
  EXPECT_EQ(Nulle, nullptr);
}

// After a deletion the current index and position stay: the next step goes to the deleted record's
// former position + 1.
TEST_F(Xi, SuivantApresSuppression) {
  for (const char* Nom : {"a", "b", "c", "d"}) ASSERT_EQ(Inserer(XiNombreEnregistrements(T) + 1, Nom), XiInsere);
  ASSERT_TRUE(XiPositionner(T, ParNom, 2));
  ASSERT_TRUE(XiSupprimer(T));
  EXPECT_EQ(XiNumeroCourant(T), 0u);
  EXPECT_EQ(LireNom(*T), "");
  EXPECT_TRUE(XiAllerAuSuivant(T, ParNom));
  EXPECT_EQ(LireNom(*T), "d");
}

// A number that is no index (-1, the index count + 1, the extremes) gives no record and changes no
// index, whatever position the last operation left: above all -1, which is also the current index
// of a position that means nothing (after an insertion, a change, a load by number, a copy).
TEST_F(Xi, UnNumeroQuiNEstPasUnIndexNeDonneRien) {
  for (const char* Nom : {"c", "a", "b", "d"}) ASSERT_EQ(Inserer(XiNombreEnregistrements(T) + 1, Nom), XiInsere);
  uint32_t Id = 100;
  TPersonne* Copie = nullptr;
  struct Operation {
    const char* Nom;
    std::function<TPersonne*()> Faire;  // the table it leaves to try
  };
  const Operation Operations[] = {
      {"insertion", [&] { return Inserer(++Id, "e") == XiInsere ? T : nullptr; }},
      {"modification",
       [&] {
         XiAllerA(T, 1);
         T->Valeur++;
         return XiModifier(T) ? T : nullptr;
       }},
      {"suppression",
       [&] {
         Inserer(++Id, "f");
         XiPositionDansIndex(T, ParNom);  // the deletion keeps this position
         return XiSupprimer(T) ? T : nullptr;
       }},
      {"chargement", [&] { return XiAllerA(T, 2) ? T : nullptr; }},
      {"depilement",
       [&] {
         XiAllerA(T, 3);
         XiEmpiler(T);
         XiAllerAuPremier(T, ParId);
         return XiDepiler(T) ? T : nullptr;
       }},
      {"marche", [&] { return XiAllerAuPremier(T, ParNom) && XiAllerAuSuivant(T, ParNom) ? T : nullptr; }},
      {"copie",
       [&] {
         XiLiberer(Copie);
         XiAllerA(T, 2);
         XiDupliquer(T, Copie);
         return Copie;
       }},
      {"redefinition",
       [&] {
         XiPositionner(T, ParNom, 2);
         XiDefinirIndex(T, ParNom, 1, false);
         XiDefinirPartieCle(T, ParNom, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
         return XiResultat == XiReussi ? T : nullptr;
       }},
  };
  struct Entree {
    const char* Nom;
    std::function<uint32_t(TPersonne*, int32_t)> Appeler;
    bool Positionne;  // a positioning: no current record after it; otherwise nothing changes
  };
  int32_t Visites = 0;
  const Entree Entrees[] = {
      {"XiPositionner", [](TPersonne* X, int32_t I) { return XiPositionner(X, I, 1); }, true},
      {"XiAllerAuPremier", [](TPersonne* X, int32_t I) { return XiAllerAuPremier(X, I); }, true},
      {"XiAllerAuDernier", [](TPersonne* X, int32_t I) { return XiAllerAuDernier(X, I); }, true},
      {"XiAllerAuSuivant", [](TPersonne* X, int32_t I) { return XiAllerAuSuivant(X, I); }, true},
      {"XiAllerAuPrecedent", [](TPersonne* X, int32_t I) { return XiAllerAuPrecedent(X, I); }, true},
      {"XiChercher", [](TPersonne* X, int32_t I) { return XiChercher(X, I); }, true},
      {"XiPositionDansIndex", [](TPersonne* X, int32_t I) { return XiPositionDansIndex(X, I); }, false},
      {"XiPositionEnregistrement", [](TPersonne* X, int32_t I) { return XiPositionEnregistrement(X, 2, I); }, false},
      {"XiParcourir",
       [&](TPersonne* X, int32_t I) {
         return static_cast<uint32_t>(XiParcourir(X, I, CompterAppel, &Visites, nullptr, nullptr, true));
       },
       false},
      {"XiParcourirMethode",
       [&](TPersonne* X, int32_t I) {
         TAppelRoutine Compter(CompterAppel);
         TypeMethodeXi Methode;
         Compter.CommeMethode(Methode);
         return static_cast<uint32_t>(XiParcourirMethode(X, I, Methode, &Visites, Methode, &Visites, false));
       },
       false},
      {"XiOctetsIndex", [](TPersonne* X, int32_t I) { return static_cast<uint32_t>(XiOctetsIndex(X, I)); }, false},
  };
  for (const Operation& O : Operations) {
    for (const Entree& Point : Entrees) {
      for (const int32_t I : {-1, ParId + 1, 1 << 20, std::numeric_limits<int32_t>::max(),
                              std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(std::string(O.Nom) + ", " + Point.Nom + "(" + std::to_string(I) + ")");
        TPersonne* X = O.Faire();
        ASSERT_NE(X, nullptr);
        const uint32_t Courant = XiNumeroCourant(X);
        XiResultat = 99;
        EXPECT_EQ(Point.Appeler(X, I), 0u);
        EXPECT_EQ(Visites, 0);
        if (Point.Positionne) {
          EXPECT_EQ(XiResultat, XiAucunEnregistrement);
          EXPECT_EQ(XiNumeroCourant(X), 0u);
          EXPECT_EQ(LireNom(*X), "");
        } else {
          EXPECT_EQ(XiNumeroCourant(X), Courant);
        }
        // Every index still reads whole, in order.
        const int32_t Nombre = XiNombreEnregistrements(X);
        for (int32_t Index = 0; Index <= ParId; ++Index) {
          int32_t Lus = 0;
          for (bool Ok = XiAllerAuPremier(X, Index); Ok; Ok = XiAllerAuSuivant(X, Index)) ++Lus;
          ASSERT_EQ(Lus, Nombre) << "index " << Index;
        }
      }
    }
  }
  XiLiberer(Copie);
}

// ---- Walks -----------------------------------------------------------------------------------------

struct TJournal {
  void* Table = nullptr;
  std::vector<uint32_t> Visites;
  uint32_t Supprimer = 0;  // record the first visit deletes
  size_t ArretApres = 0;   // answers True at this visit
  uint32_t Refuser = 0;    // record the filter refuses
  int Inserer = 0;         // records the first visit inserts

  bool Action(void*) {
    Visites.push_back(XiNumeroCourant(Table));
    if (Visites.size() == 1) {
      if (Supprimer != 0) XiAllerA(Table, Supprimer), XiSupprimer(Table);
      for (int k = 0; k < Inserer; ++k) {
        auto* P = static_cast<TPersonne*>(Table);
        P->Id = 1000 + static_cast<uint32_t>(k);
        EcrireNom(*P, "A");
        XiInserer(Table);
      }
    }
    return Visites.size() == ArretApres;
  }
  bool Filtre(void*) { return XiNumeroCourant(Table) != Refuser; }
};

TEST_F(Xi, ParcoursSurUnInstantane) {
  struct Cas {
    const char* Quoi;
    uint32_t Supprimer;
    size_t ArretApres;
    uint32_t Refuser;
    int Inserer;
    TNumeros Visites;
    bool Reponse;
  };
  // Records 1..5 named e, d, c, b, a: by name the walk goes 5, 4, 3, 2, 1.
  const Cas Table[] = {
      {"tout", 0, 0, 0, 0, {5, 4, 3, 2, 1}, false},
      {"le suivant supprime est sauté", 4, 0, 0, 0, {5, 3, 2, 1}, false},
      {"arrêt au troisième", 0, 3, 0, 0, {5, 4, 3}, true},
      {"filtre", 0, 0, 3, 0, {5, 4, 2, 1}, false},
      // Deleting 4 frees its number; the insertion takes it back and is visited in 4's place.
      {"numéro repris", 4, 0, 0, 1, {5, 4, 3, 2, 1}, false},
      {"insertion non visitée", 0, 0, 0, 1, {5, 4, 3, 2, 1}, false},
  };
  for (const Cas& C : Table) {
    XiLiberer(T);
    T = Creer(0);
    for (const char* Nom : {"e", "d", "c", "b", "a"})
      ASSERT_EQ(Inserer(XiNombreEnregistrements(T) + 1, Nom), XiInsere);
    TJournal J;
    J.Table = T;
    J.Supprimer = C.Supprimer;
    J.ArretApres = C.ArretApres;
    J.Refuser = C.Refuser;
    J.Inserer = C.Inserer;
    TypeMethodeXi Filtre{};
    if (C.Refuser != 0) Filtre = MethodeXi<&TJournal::Filtre>(J);
    EXPECT_EQ(XiParcourirMethode(T, ParNom, MethodeXi<&TJournal::Action>(J), nullptr, Filtre, nullptr, false),
              C.Reponse)
        << C.Quoi;
    EXPECT_EQ(J.Visites, C.Visites) << C.Quoi;
  }
}

TEST_F(Xi, ParcoursAvecRoutinesEtSauvegarde) {
  for (const char* Nom : {"b", "a", "c"}) ASSERT_EQ(Inserer(XiNombreEnregistrements(T) + 1, Nom), XiInsere);
  ASSERT_TRUE(XiAllerA(T, 3));
  int32_t Compte = 0;
  EXPECT_FALSE(XiParcourir(T, ParNom, CompterAppel, &Compte, ToujoursVrai, nullptr, true));
  EXPECT_EQ(Compte, 3);
  EXPECT_EQ(XiNumeroCourant(T), 3u);  // saved and reloaded
  EXPECT_EQ(LireNom(*T), "c");

  // A filter sees the candidate in the working record, once when collecting and once at the visit.
  auto SaufA = [](void* Table) { return LireNom(*static_cast<TPersonne*>(Table)) != "a"; };
  Compte = 0;
  EXPECT_FALSE(XiParcourir(T, 0, CompterAppel, &Compte, SaufA, T, false));
  EXPECT_EQ(Compte, 2);
  EXPECT_EQ(XiNumeroCourant(T), 3u);  // not saved: the last visited

  Compte = 0;
  TAppelRoutine Compter(CompterAppel);
  TypeMethodeXi Action;
  Compter.CommeMethode(Action);
  EXPECT_EQ(Action.Objet, &Compter);
  EXPECT_FALSE(XiParcourirMethode(T, ParId, Action, &Compte, TypeMethodeXi{}, nullptr, false));
  EXPECT_EQ(Compte, 3);
  EXPECT_TRUE(ToujoursVrai(nullptr));

  EXPECT_FALSE(XiParcourir(nullptr, 0, CompterAppel, &Compte, nullptr, nullptr, true));
  EXPECT_FALSE(XiParcourir(T, 7, CompterAppel, &Compte, nullptr, nullptr, true));
  EXPECT_EQ(Compte, 3);

  // An empty table: nothing visited, no current record.
  XiLiberer(T);
  T = Creer(0);
  EXPECT_FALSE(XiParcourir(T, ParNom, CompterAppel, &Compte, nullptr, nullptr, false));
  EXPECT_EQ(Compte, 3);
  EXPECT_EQ(XiResultat, XiAucunEnregistrement);
}

// Two records with equal keys in a non-unique index are visited in order of their numbers.
TEST_F(Xi, ClesEgalesParOrdreDeNumero) {
  for (const char* Nom : {"x", "b", "X", "a", "x"})
    ASSERT_EQ(Inserer(XiNombreEnregistrements(T) + 1, Nom), XiInsere);
  EXPECT_EQ(Numeros(ParNom), (TNumeros{4, 2, 1, 3, 5}));
  ASSERT_TRUE(Supprimer(1));
  ASSERT_EQ(Inserer(9, "X"), XiInsere);  // takes number 1 back, and sorts first among the x
  EXPECT_EQ(Numeros(ParNom), (TNumeros{4, 2, 1, 3, 5}));
}

// ---- Duplication, late indexes, memory ------------------------------------------------------------

TEST_F(Xi, DupliquerDonneUneCopieIndependante) {
  for (const char* Nom : {"c", "a", "b"}) ASSERT_EQ(Inserer(XiNombreEnregistrements(T) + 1, Nom), XiInsere);
  ASSERT_TRUE(Supprimer(2));
  ASSERT_TRUE(XiAllerA(T, 3));
  XiEmpiler(T);
  EcrireNom(*T, "edited");
  TPersonne* Copie = nullptr;
  XiDupliquer(T, Copie);
  ASSERT_NE(Copie, nullptr);
  EXPECT_EQ(XiResultat, XiReussi);
  EXPECT_EQ(XiNumeroCourant(Copie), 3u);
  EXPECT_EQ(LireNom(*Copie), "b");  // re-read from its current record
  EXPECT_EQ(XiEntete(Copie)->IndexCourant, -1);
  EcrireNom(*Copie, "z");
  ASSERT_TRUE(XiModifier(Copie));
  Copie->Id = 50;
  EcrireNom(*Copie, "d");
  ASSERT_TRUE(XiInserer(Copie));
  EXPECT_EQ(XiNumeroCourant(Copie), 2u);  // the copy has its own free numbers
  EXPECT_TRUE(XiDepiler(Copie));          // and its own saved numbers
  EXPECT_EQ(XiNumeroCourant(Copie), 3u);

  std::swap(T, Copie);
  EXPECT_EQ(Numeros(ParNom), (TNumeros{1, 2, 3}));
  std::swap(T, Copie);
  EXPECT_EQ(Numeros(ParNom), (TNumeros{3, 1}));
  EXPECT_EQ(Libres(), (TNumeros{2}));
  XiLiberer(Copie);
}

TEST_F(Xi, UnIndexDefiniApresCoupEstRempli) {
  for (const char* Nom : {"c", "a", "b"}) ASSERT_EQ(Inserer(10 - XiNombreEnregistrements(T), Nom), XiInsere);
  XiDefinirIndex(T, ParNom, 1, false);
  EXPECT_EQ(Numeros(ParNom), (TNumeros{1, 2, 3}));  // no key yet: by number
  XiDefinirPartieCle(T, ParNom, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
  EXPECT_EQ(Numeros(ParNom), (TNumeros{2, 3, 1}));
  ASSERT_EQ(Inserer(1, "aa"), XiInsere);
  EXPECT_EQ(Numeros(ParNom), (TNumeros{2, 4, 3, 1}));
}

// An allocator that fails from its Nth call on, for this thread.
thread_local int AppelsAvantEchec = 0;
void* AllouerJusquA(size_t Taille) {
  return AppelsAvantEchec-- > 0 ? std::malloc(Taille) : nullptr;
}

TEST_F(Xi, SansMemoirePourLaPageLInsertionRendMoinsSixEtNeChangeRien) {
  // Unlimited with 1024-byte records: pages of 256.
  void* Table = nullptr;
  XiCreer(Table, 0, 1024, 1);
  XiDefinirIndex(Table, 1, 1, true);
  XiDefinirPartieCle(Table, 1, 1, Table, 4, ComparerCardinal);
  for (uint32_t i = 1; i <= 256; ++i) {
    std::memcpy(Table, &i, 4);
    ASSERT_TRUE(XiInserer(Table));
  }
  ASSERT_TRUE(XiAllerA(Table, 100));
  // Every allocation a new page makes fails in turn; each failure leaves the table as it was.
  for (int Echec = 0;; ++Echec) {
    uint32_t Cle = 999;
    std::memcpy(Table, &Cle, 4);
    AppelsAvantEchec = Echec;
    XiDefinirAllocation(AllouerJusquA);
    const bool Insere = XiInserer(Table);
    XiDefinirAllocation(nullptr);
    if (Insere) {
      EXPECT_EQ(XiNumeroCourant(Table), 257u);
      EXPECT_EQ(XiEntete(Table)->NombrePages, 2);
      break;
    }
    ASSERT_LT(Echec, 10);
    EXPECT_EQ(XiResultat, XiMemoireEpuisee);
    EXPECT_EQ(XiNombreEnregistrements(Table), 256);
    EXPECT_EQ(XiEntete(Table)->NombrePages, 1);
    EXPECT_EQ(XiEntete(Table)->Capacite, 256);
    EXPECT_EQ(XiNumeroCourant(Table), 100u);
    uint32_t Lu;
    std::memcpy(&Lu, Table, 4);
    EXPECT_EQ(Lu, 999u);
  }
  int32_t Compte = 0;
  XiParcourir(Table, 1, CompterAppel, &Compte, nullptr, nullptr, false);
  EXPECT_EQ(Compte, 257);
  XiLiberer(Table);
}

// A deferred index built without memory answers XiMemoireEpuisee and no record, stays deferred, and
// is built at its next use once memory is back.
TEST_F(Xi, SansMemoireLIndexDiffereResteDiffere) {
  XiDifererIndex(T, true);
  ASSERT_TRUE(XiEntete(T)->Index[ParNom].Differe);
  for (uint32_t i = 1; i <= 600; ++i) {
    char Nom[8];
    std::snprintf(Nom, sizeof Nom, "n%04u", 601 - i);
    ASSERT_EQ(Inserer(i, Nom), XiInsere);
  }
  EcrireNom(*T, "n0100");
  AppelsAvantEchec = 1;  // the first block, not the second
  XiDefinirAllocation(AllouerJusquA);
  EXPECT_EQ(XiChercher(T, ParNom), 0u);
  EXPECT_EQ(XiResultat, XiMemoireEpuisee);
  EXPECT_EQ(XiNumeroCourant(T), 0u);
  XiDefinirAllocation(nullptr);
  EXPECT_TRUE(XiEntete(T)->Index[ParNom].Differe);
  EcrireNom(*T, "n0100");
  EXPECT_EQ(XiChercher(T, ParNom), 100u);
  EXPECT_EQ(XiResultat, XiCleEgale);
  EXPECT_EQ(XiNumeroCourant(T), 501u);
}

// A deferred unique index keeps the keys its insertions encoded for its build. Without memory to keep
// one more, the insertion goes on, duplicates are still refused, and the build encodes every key: the
// index has the order of one filled a record at a time.
TEST_F(Xi, SansMemoirePourLesClesGardeesLIndexUniqueDiffereSeConstruitQuandMeme) {
  XiDifererIndex(T, true);
  const TypeIndexXi& Index = XiEntete(T)->Index[ParId];
  ASSERT_TRUE(Index.Differe);
  ASSERT_NE(Index.ClesInserees, nullptr);
  TPersonne* Temoin = Creer(0);
  const auto InsererTemoin = [&](uint32_t Id) {
    Temoin->Id = Id;
    EcrireNom(*Temoin, "n" + std::to_string(Id % 13));
    XiInserer(Temoin);
    return XiResultat;
  };
  const auto InsererDansLesDeux = [&](uint32_t Id) {
    const int32_t Attendu = InsererTemoin(Id);
    EXPECT_EQ(Inserer(Id, "n" + std::to_string(Id % 13)), Attendu) << Id;
  };
  const uint32_t Place = Index.CapaciteClesInserees;
  for (uint32_t i = 1; i <= Place; ++i) InsererDansLesDeux(7919 * i % 1000);
  // The keys' room is full: the next record's asks for twice as much, 8 bytes a key (a hash table of
  // that size was asked for long before).
  static thread_local size_t TailleRefusee = 0;
  TailleRefusee = size_t{Place} * 2 * 8;
  ASSERT_EQ(InsererTemoin(5000), XiInsere);
  XiDefinirAllocation([](size_t Taille) { return Taille == TailleRefusee ? nullptr : std::malloc(Taille); });
  const int32_t Nombre = XiNombreEnregistrements(T);
  EXPECT_EQ(Inserer(5000, "n" + std::to_string(5000 % 13)), XiInsere);
  XiDefinirAllocation(nullptr);
  EXPECT_EQ(XiNombreEnregistrements(T), Nombre + 1);
  EXPECT_EQ(Index.ClesInserees, nullptr);
  for (uint32_t i = 1; i <= Place; ++i) InsererDansLesDeux(7919 * i % 2000);  // some already there
  XiDifererIndex(T, false);
  EXPECT_EQ(XiResultat, XiReussi);
  EXPECT_FALSE(Index.Differe);
  for (const int32_t I : {ParNom, ParId}) {
    TNumeros Attendus;
    for (XiAllerAuPremier(Temoin, I); XiResultat > 0; XiAllerAuSuivant(Temoin, I))
      Attendus.push_back(XiNumeroCourant(Temoin));
    EXPECT_EQ(Numeros(I), Attendus) << "index " << I;
  }
  XiLiberer(Temoin);
}

// A modification that moves a record between index blocks may need a block; without memory it
// answers XiMemoireEpuisee and changes nothing.
TEST_F(Xi, SansMemoireLaModificationRendMoinsSixEtNeChangeRien) {
  // 513 records in key order: the 513th opened a new block in every index with the spare one.
  for (uint32_t i = 1; i <= 513; ++i) {
    char Nom[8];
    std::snprintf(Nom, sizeof Nom, "n%04u", i);
    ASSERT_EQ(Inserer(i, Nom), XiInsere);
  }
  ASSERT_TRUE(XiAllerA(T, 1));
  EcrireNom(*T, "zz");
  AppelsAvantEchec = 0;
  XiDefinirAllocation(AllouerJusquA);
  EXPECT_FALSE(XiModifier(T));
  XiDefinirAllocation(nullptr);
  EXPECT_EQ(XiResultat, XiMemoireEpuisee);
  EXPECT_EQ(LireNom(*T), "zz");  // the working record keeps the edit, the table does not have it
  EXPECT_EQ(XiPositionEnregistrement(T, 1, ParNom), 1u);
  ASSERT_TRUE(XiAllerA(T, 1));
  EXPECT_EQ(LireNom(*T), "n0001");
  EcrireNom(*T, "zz");
  EXPECT_TRUE(XiModifier(T));
  EXPECT_EQ(XiPositionEnregistrement(T, 1, ParNom), 513u);
}

// A copy that runs out of memory at any point answers XiMemoireEpuisee, leaves no copy and leaks
// nothing.
TEST_F(Xi, SansMemoireLaCopieRendMoinsSix) {
  for (uint32_t i = 1; i <= 600; ++i) ASSERT_EQ(Inserer(i, "n" + std::to_string(i % 7)), XiInsere);
  ASSERT_TRUE(XiAllerA(T, 5));
  for (int Echec = 0;; ++Echec) {
    TPersonne* Copie = reinterpret_cast<TPersonne*>(1);
    AppelsAvantEchec = Echec;
    XiDefinirAllocation(AllouerJusquA);
    XiDupliquer(T, Copie);
    XiDefinirAllocation(nullptr);
    if (XiResultat == XiReussi) {
      ASSERT_NE(Copie, nullptr);
      EXPECT_EQ(XiNumeroCourant(Copie), 5u);
      EXPECT_EQ(XiNombreEnregistrements(Copie), 600);
      XiLiberer(Copie);
      break;
    }
    ASSERT_LT(Echec, 100);
    EXPECT_EQ(XiResultat, XiMemoireEpuisee);
    EXPECT_EQ(Copie, nullptr);
  }
}

// The status is per thread: another thread reads its own.
TEST_F(Xi, StatutParThread) {
  ASSERT_EQ(Inserer(1, "a"), XiInsere);
  ASSERT_EQ(Inserer(1, "a"), XiDoublonInsertion);
  int32_t Ailleurs = 99, DoublonAilleurs = 99;
  const TypeEnteteTableXi* TableAilleurs = XiEntete(T);
  std::thread([&] {
    Ailleurs = XiResultat;
    DoublonAilleurs = XiIndexEnDoublon;
    TableAilleurs = XiTableCourante;
  }).join();
  EXPECT_EQ(Ailleurs, XiReussi);
  EXPECT_EQ(DoublonAilleurs, 0);
  EXPECT_EQ(TableAilleurs, nullptr);
  EXPECT_EQ(XiResultat, XiDoublonInsertion);
  EXPECT_EQ(XiTableCourante, XiEntete(T));
}

// ---- Compare routines -----------------------------------------------------------------------------

template <typename T>
std::vector<uint8_t> Octets(std::initializer_list<T> Valeurs) {
  std::vector<uint8_t> Resultat(Valeurs.size() * sizeof(T));
  size_t i = 0;
  for (T v : Valeurs) std::memcpy(Resultat.data() + sizeof(T) * i++, &v, sizeof(T));
  return Resultat;
}

std::vector<uint8_t> Courte(const std::string& Texte, uint8_t Longueur, size_t Taille) {
  std::vector<uint8_t> Resultat(Taille, 0);
  Resultat[0] = Longueur;
  std::memcpy(Resultat.data() + 1, Texte.data(), std::min(Texte.size(), Taille - 1));
  return Resultat;
}

TEST(XiComparaisons, TableDesRoutines) {
  constexpr double Infini = std::numeric_limits<double>::infinity();
  struct Cas {
    const char* Quoi;
    TypeComparaisonXi Routine;
    std::vector<uint8_t> A, B;
    int32_t Taille;
    int Attendu;
  };
  const Cas Table[] = {
      {"octets", ComparerOctets, {1, 2, 3}, {1, 2, 4}, 3, -1},
      {"octets non signés", ComparerOctets, {0x80}, {0x7F}, 1, 1},
      {"octets taille 0", ComparerOctets, {1}, {2}, 0, 0},
      {"octet", ComparerOctet, {200}, {100}, 1, 1},
      {"octet décroissant", ComparerOctetDecroissant, {200}, {100}, 1, -1},
      {"cardinal", ComparerCardinal, Octets<uint32_t>({0xFFFFFFFFu}), Octets<uint32_t>({1}), 4, 1},
      {"cardinal décroissant", ComparerCardinalDecroissant, Octets<uint32_t>({0xFFFFFFFFu}),
       Octets<uint32_t>({1}), 4, -1},
      {"entier", ComparerEntier, Octets<int32_t>({-1}), Octets<int32_t>({1}), 4, -1},
      {"entier égal", ComparerEntier, Octets<int32_t>({-7}), Octets<int32_t>({-7}), 4, 0},
      {"tableau", ComparerTableauCardinaux, Octets<uint32_t>({1, 5, 0}), Octets<uint32_t>({1, 4, 9}), 12, 1},
      {"tableau égal", ComparerTableauCardinaux, Octets<uint32_t>({1, 5}), Octets<uint32_t>({1, 5}), 8, 0},
      {"réels", ComparerReels, Octets<double>({1.0, 2.0}), Octets<double>({1.0, 3.0}), 16, -1},
      {"réels proches", ComparerReels, Octets<double>({1.0}), Octets<double>({1.0 + 1e-13}), 8, 0},
      {"réels grands proches", ComparerReels, Octets<double>({1e6}), Octets<double>({1e6 + 1e-7}), 8, 0},
      {"réels grands distincts", ComparerReels, Octets<double>({1e6}), Octets<double>({1e6 + 1e-5}), 8, -1},
      {"zéro et 1e-12", ComparerReels, Octets<double>({0.0}), Octets<double>({1e-12}), 8, 0},
      {"zéro et 2e-12", ComparerReels, Octets<double>({0.0}), Octets<double>({2e-12}), 8, -1},
      {"réels décroissants", ComparerReelsDecroissant, Octets<double>({1.0}), Octets<double>({2.0}), 8, 1},
      // Equal infinities are equal: their difference is NaN, which no tolerance holds.
      {"infinis égaux", ComparerReels, Octets<double>({Infini}), Octets<double>({Infini}), 8, 0},
      {"moins l'infini égaux", ComparerReels, Octets<double>({-Infini}), Octets<double>({-Infini}), 8, 0},
      {"infinis opposés", ComparerReels, Octets<double>({-Infini}), Octets<double>({Infini}), 8, -1},
      {"infini et le plus grand", ComparerReels, Octets<double>({1.7e308}), Octets<double>({Infini}), 8, -1},
      {"chaînes, casse", ComparerChainesCourtes, Courte("Abc", 3, 8), Courte("aBC", 3, 8), 8, 0},
      {"chaînes, accent", ComparerChainesCourtes, Courte("abc", 3, 8), Courte("ab\xE7", 3, 8), 8, -1},
      {"chaînes, longueur", ComparerChainesCourtes, Courte("abcd", 3, 8), Courte("abcz", 4, 8), 8, -1},
      // A length byte beyond the field is cut to it: only 3 characters of a 4-byte field count.
      {"chaînes, longueur corrompue", ComparerChainesCourtes, Courte("abcX", 200, 4), Courte("abcY", 3, 4), 4,
       0},
      {"chaînes, champ vide", ComparerChainesCourtes, Courte("", 9, 1), Courte("", 0, 1), 1, 0},
  };
  for (const Cas& C : Table) {
    EXPECT_EQ(C.Routine(C.A.data(), C.B.data(), C.Taille), C.Attendu) << C.Quoi;
    EXPECT_EQ(C.Routine(C.B.data(), C.A.data(), C.Taille), -C.Attendu) << C.Quoi;
  }
}

// A unique index of doubles holds +inf once, and a search for it is an exact match.
TEST(XiComparaisons, InfiniDansUnIndexUnique) {
  struct TMesure {
    double Valeur;
  };
  TMesure* T = nullptr;
  XiCreer(T, 0, 1);
  XiDefinirIndex(T, 1, 1, true);
  XiDefinirPartieCle(T, 1, 1, &T->Valeur, sizeof T->Valeur, ComparerReels);
  const double Infini = std::numeric_limits<double>::infinity();
  struct Cas {
    double Valeur;
    int32_t Resultat;
  };
  const Cas Insertions[] = {{Infini, XiInsere}, {1.0, XiInsere},       {-Infini, XiInsere},
                            {Infini, XiDoublonInsertion}, {-Infini, XiDoublonInsertion}};
  for (const Cas& C : Insertions) {
    T->Valeur = C.Valeur;
    XiInserer(T);
    EXPECT_EQ(XiResultat, C.Resultat) << C.Valeur;
  }
  T->Valeur = Infini;
  EXPECT_EQ(XiChercher(T, 1), 3u);
  EXPECT_EQ(XiResultat, XiCleEgale);
  EXPECT_EQ(XiNumeroCourant(T), 1u);
  XiLiberer(T);
}

// A table with more indexes than the engine keeps room for on the stack: insertions, changes and
// deletions keep every index in order, and the last index, unique, refuses a duplicate.
TEST(XiCreation, TableAVingtIndex) {
  struct TVingt {
    uint32_t Cles[20];
  };
  constexpr int32_t Nombre = 20;
  TVingt* T = nullptr;
  XiCreer(T, 0, Nombre);
  for (int32_t I = 1; I <= Nombre; ++I) {
    XiDefinirIndex(T, I, 1, I == Nombre);
    XiDefinirPartieCle(T, I, 1, &T->Cles[I - 1], 4, I % 2 ? ComparerCardinal : ComparerCardinalDecroissant);
  }
  ASSERT_EQ(XiResultat, XiReussi);
  auto Ecrire = [&](uint32_t Valeur) {
    for (int32_t I = 1; I <= Nombre; ++I) T->Cles[I - 1] = Valeur * static_cast<uint32_t>(I);
  };
  for (uint32_t Valeur : {5u, 1u, 4u, 2u, 3u}) {
    Ecrire(Valeur);
    ASSERT_TRUE(XiInserer(T)) << Valeur;
  }
  Ecrire(4);
  EXPECT_FALSE(XiInserer(T));
  EXPECT_EQ(XiResultat, XiDoublonInsertion);
  EXPECT_EQ(XiIndexEnDoublon, Nombre);
  // Record 1 (5) becomes 6, record 3 (4) leaves: numbers 2, 4, 5 (1, 2, 3) then 1 (6).
  ASSERT_TRUE(XiAllerA(T, 1));
  Ecrire(6);
  ASSERT_TRUE(XiModifier(T));
  ASSERT_TRUE(XiAllerA(T, 3) && XiSupprimer(T));
  for (int32_t I = 1; I <= Nombre; ++I) {
    TNumeros Lus;
    for (XiAllerAuPremier(T, I); XiResultat > 0; XiAllerAuSuivant(T, I)) Lus.push_back(XiNumeroCourant(T));
    EXPECT_EQ(Lus, I % 2 ? (TNumeros{2, 4, 5, 1}) : (TNumeros{1, 5, 4, 2})) << I;
  }
  XiLiberer(T);
}

// An index may have more key parts than the record has bytes; beyond XiPartiesMaximales the
// definition is refused and the index keeps the definition it had.
TEST(XiCreation, NombreDePartiesDUnIndex) {
  struct TCourt {
    uint8_t A, B;
  };
  TCourt* T = nullptr;
  XiCreer(T, 0, 1);
  XiDefinirIndex(T, 1, 3, true);
  ASSERT_EQ(XiResultat, XiReussi);
  XiDefinirPartieCle(T, 1, 1, &T->A, 1, ComparerOctet);
  XiDefinirPartieCle(T, 1, 2, &T->B, 1, ComparerOctet);
  XiDefinirPartieCle(T, 1, 3, &T->A, 1, ComparerOctetDecroissant);
  ASSERT_EQ(XiResultat, XiReussi);
  XiDefinirIndex(T, 1, XiPartiesMaximales + 1, false);
  EXPECT_EQ(XiResultat, XiDefinitionRefusee);
  struct Cas {
    uint8_t A, B;
    int32_t Resultat;
  };
  const Cas Insertions[] = {{1, 2, XiInsere}, {1, 3, XiInsere}, {1, 2, XiDoublonInsertion}};
  for (const Cas& C : Insertions) {
    T->A = C.A;
    T->B = C.B;
    XiInserer(T);
    EXPECT_EQ(XiResultat, C.Resultat) << int(C.A) << " " << int(C.B);
  }
  XiDefinirIndex(T, 1, XiPartiesMaximales, false);
  EXPECT_EQ(XiResultat, XiReussi);
  XiLiberer(T);
}

// ---- The engine against a model -----------------------------------------------------------------

// Random insertions, modifications and deletions, checked against a plain model: numbers, free
// numbers, pages and the order of every index. The table grows to a few thousand records over many
// pages and index blocks, then shrinks again, so that pages and blocks are added, split, merged and
// removed. Names of LongueurMin to LongueurMax letters from Lettres: short ones from few letters
// tie on their first bytes, which the searches settle on whole keys; longer ones from many letters
// seldom do, and the two searches of an insertion, a change or a deletion then go through the
// directory and the samples together.
void OperationsAleatoires(const std::string& Lettres, size_t LongueurMin, size_t LongueurMax) {
  struct TGrand {
    uint32_t Id;
    uint8_t Nom[6];
    uint8_t Remplissage[1024 - 10];
  };
  TGrand* T = nullptr;
  XiCreer(T, 0, 2);
  constexpr uint32_t ParPage = 256;
  ASSERT_EQ(XiEntete(T)->EnregistrementsParPage, static_cast<int32_t>(ParPage));
  XiDefinirIndex(T, 1, 1, true);
  XiDefinirPartieCle(T, 1, 1, &T->Id, 4, ComparerCardinal);
  XiDefinirIndex(T, 2, 2, false);
  XiDefinirPartieCle(T, 2, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
  XiDefinirPartieCle(T, 2, 2, &T->Id, 4, ComparerCardinalDecroissant);

  std::map<uint32_t, std::pair<uint32_t, std::string>> Modele;  // number -> (id, name)
  size_t MaximumAtteint = 0;
  std::mt19937 Alea(7);
  auto NomAuHasard = [&] {
    std::string Nom;
    for (size_t k = 0, n = LongueurMin + Alea() % (LongueurMax - LongueurMin + 1); k < n; ++k)
      Nom += Lettres[Alea() % Lettres.size()];
    return Nom;
  };
  auto Ecrire = [&](uint32_t Id, const std::string& Nom) {
    T->Id = Id;
    std::memset(T->Nom, 0, sizeof T->Nom);
    T->Nom[0] = static_cast<uint8_t>(Nom.size());
    std::memcpy(T->Nom + 1, Nom.data(), Nom.size());
  };
  std::multiset<uint32_t> IdsDuModele;  // the ids of Modele, for a lookup that is not a scan
  auto IdPris = [&](uint32_t Id, uint32_t Sauf) {
    return IdsDuModele.count(Id) > (Sauf != 0 && Modele[Sauf].first == Id ? 1u : 0u);
  };
  auto Cle = [&](uint32_t n) {
    std::vector<uint8_t> Champ(6, 0);
    const std::string& Nom = Modele[n].second;
    Champ[0] = static_cast<uint8_t>(Nom.size());
    std::memcpy(Champ.data() + 1, Nom.data(), Nom.size());
    return Champ;
  };

  // Before every change a walk stands on each index, at Pas[I]: stepping on from that position after
  // the change must read the index as it now stands.
  std::mt19937 AleaPas(11);
  uint32_t Pas[3] = {};

  constexpr int Etapes = 8000;
  constexpr uint32_t Ids = 6000;
  for (int Etape = 0; Etape < Etapes; ++Etape) {
    for (int32_t I = 1; I < 3 && Modele.size() >= 2; ++I) {
      XiPositionner(T, I, 1 + AleaPas() % static_cast<uint32_t>(Modele.size() - 1));
      ASSERT_TRUE(XiAllerAuSuivant(T, I));
      Pas[I] = XiPositionDansIndex(T, I);
    }
    const uint32_t Choix = Alea() % 20;
    const bool Croissance = Etape < Etapes / 2;
    if (Choix < (Croissance ? 14u : 3u) || Modele.empty()) {
      const uint32_t Id = Alea() % Ids;
      const std::string Nom = NomAuHasard();
      Ecrire(Id, Nom);
      uint32_t Attendu = 1;
      while (Modele.count(Attendu)) ++Attendu;
      const bool Pris = IdPris(Id, 0);
      ASSERT_EQ(XiInserer(T), !Pris);
      if (!Pris) {
        ASSERT_EQ(XiNumeroCourant(T), Attendu);
        Modele[Attendu] = {Id, Nom};
        IdsDuModele.insert(Id);
      } else {
        ASSERT_EQ(XiResultat, XiDoublonInsertion);
      }
    } else {
      auto It = Modele.begin();
      std::advance(It, Alea() % Modele.size());
      const uint32_t n = It->first;
      for (int32_t I = 0; I < 3; ++I) {
        Pas[I] = 1 + Alea() % static_cast<uint32_t>(Modele.size());
        XiPositionner(T, I, Pas[I]);
      }
      ASSERT_TRUE(XiAllerA(T, n));
      if (Choix < (Croissance ? 17u : 9u)) {
        const uint32_t Id = Alea() % 2 ? It->second.first : Alea() % Ids;
        const std::string Nom = NomAuHasard();
        Ecrire(Id, Nom);
        const bool Pris = IdPris(Id, n);
        ASSERT_EQ(XiModifier(T), !Pris);
        if (!Pris) {
          IdsDuModele.erase(IdsDuModele.find(It->second.first));
          IdsDuModele.insert(Id);
          It->second = {Id, Nom};
        }
      } else {
        ASSERT_TRUE(XiSupprimer(T));
        IdsDuModele.erase(IdsDuModele.find(It->second.first));
        Modele.erase(It);
      }
    }
    // A number that is no index, right after the change: no record, and no index changes (the
    // checks below read them all).
    {
      constexpr int32_t Mauvais[] = {-1, 3, 1 << 24, std::numeric_limits<int32_t>::min()};
      const int32_t I = Mauvais[Etape % 4];
      const bool Charge = Etape % 3 == 0   ? XiAllerAuSuivant(T, I)
                          : Etape % 3 == 1 ? XiAllerAuPrecedent(T, I)
                                           : XiPositionner(T, I, 1);
      ASSERT_FALSE(Charge) << I;
      ASSERT_EQ(XiNumeroCourant(T), 0u) << I;
    }

    // Numbers and free numbers.
    TNumeros Attendus;
    for (auto& [n, v] : Modele) Attendus.push_back(n);
    ASSERT_EQ(XiNombreEnregistrements(T), static_cast<int32_t>(Modele.size()));
    const TypeEnteteTableXi* E = XiEntete(T);
    const TNumeros Libres = XiNumerosLibres(T);
    TNumeros LibresAttendus;
    if (!Attendus.empty())
      for (uint32_t n = 1; n < Attendus.back(); ++n)
        if (!Modele.count(n)) LibresAttendus.push_back(n);
    ASSERT_EQ(Libres, LibresAttendus) << Etape;
    ASSERT_EQ(E->NombrePages,
              Attendus.empty() ? 0 : static_cast<int32_t>((Attendus.back() + ParPage - 1) / ParPage))
        << Etape;
    if (Etape % 50 != 0 && Etape != Etapes - 1) continue;

    // Every index, in its order.
    TNumeros ParId = Attendus, ParNom = Attendus;
    std::sort(ParId.begin(), ParId.end(),
              [&](uint32_t a, uint32_t b) { return Modele[a].first < Modele[b].first; });
    std::map<uint32_t, std::vector<uint8_t>> Cles;  // built once: the sort compares each many times
    for (uint32_t n : Attendus) Cles[n] = Cle(n);
    std::sort(ParNom.begin(), ParNom.end(), [&](uint32_t a, uint32_t b) {
      const int c = ComparerChainesCourtes(Cles[a].data(), Cles[b].data(), 6);
      if (c != 0) return c < 0;
      if (Modele[a].first != Modele[b].first) return Modele[a].first > Modele[b].first;
      return a < b;
    });
    const TNumeros* Ordres[] = {&Attendus, &ParId, &ParNom};
    for (int32_t I = 1; I < 3; ++I) {
      const uint32_t P = Pas[I];
      if (P == 0 || P >= Modele.size()) continue;
      ASSERT_TRUE(XiAllerA(T, (*Ordres[I])[P - 1]));
      ASSERT_EQ(XiPositionDansIndex(T, I), P);
      ASSERT_TRUE(XiAllerAuSuivant(T, I));
      ASSERT_EQ(XiNumeroCourant(T), (*Ordres[I])[P]) << "index " << I << " étape " << Etape;
    }
    for (int32_t I = 0; I < 3; ++I) {
      TNumeros Lus;
      for (uint32_t P = 1; P <= Modele.size(); ++P) {
        XiPositionner(T, I, P);
        Lus.push_back(XiNumeroCourant(T));
      }
      ASSERT_EQ(Lus, *Ordres[I]) << "index " << I << " étape " << Etape;
      // Every record is found where the index holds it.
      for (uint32_t P = 1; P <= Modele.size(); P += 7)
        ASSERT_EQ(XiPositionEnregistrement(T, Lus[P - 1], I), P);
    }
    MaximumAtteint = std::max(MaximumAtteint, Modele.size());
  }
  EXPECT_GT(MaximumAtteint, 1500u);  // several index blocks and pages
  EXPECT_LT(Modele.size(), 1000u);
  XiLiberer(T);
}

TEST(XiModele, OperationsAleatoires) {
  struct TNoms {
    std::string Lettres;
    size_t Min, Max;
  };
  for (const TNoms& Noms : {TNoms{"aAbBe\xE9", 1, 3}, TNoms{"abcdefghijklmnopqrstuvwxyz", 4, 5}}) {
    SCOPED_TRACE(Noms.Lettres);
    OperationsAleatoires(Noms.Lettres, Noms.Min, Noms.Max);
  }
}

// Keys whose inline form is cut: long names sharing long prefixes, case and accents differing only
// at their end, then a decreasing integer, in one index; a double, which has no inline form, after a
// name in another. Searches, duplicates, the order of both indexes and what each step of a walk
// tells of its key are checked against a model.
TEST(XiModele, ClesLonguesEtPartiesSansFormeEnLigne) {
  struct TLong {
    uint32_t Id;
    uint8_t Nom[64];
    double Mesure;
  };
  TLong* T = nullptr;
  XiCreer(T, 0, 2);
  XiDefinirIndex(T, 1, 2, true);
  XiDefinirPartieCle(T, 1, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
  XiDefinirPartieCle(T, 1, 2, &T->Id, 4, ComparerCardinalDecroissant);
  XiDefinirIndex(T, 2, 2, false);
  XiDefinirPartieCle(T, 2, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
  XiDefinirPartieCle(T, 2, 2, &T->Mesure, 8, ComparerReels);
  ASSERT_EQ(XiResultat, XiReussi);

  struct TFiche {
    uint32_t Id;
    std::string Nom;
    double Mesure;
  };
  std::map<uint32_t, TFiche> Modele;  // number -> record
  std::mt19937 Alea(17);
  const std::string Prefixe = "Dupont-Martin de la Tour d'Auvergne ";  // beyond any inline key
  auto NomAuHasard = [&] {
    const char* Fins[] = {"a", "A", "\xE0", "b", "ab", "", "a-b", "\xC9", "e"};
    return Prefixe.substr(0, Alea() % 2 ? Prefixe.size() : 8) + Fins[Alea() % 9] + Fins[Alea() % 9];
  };
  auto Ecrire = [&](const TFiche& F) {
    std::memset(T, 0, sizeof *T);
    T->Id = F.Id;
    T->Nom[0] = static_cast<uint8_t>(F.Nom.size());
    std::memcpy(T->Nom + 1, F.Nom.data(), F.Nom.size());
    T->Mesure = F.Mesure;
  };
  auto Champ = [](const std::string& Nom) {
    std::vector<uint8_t> Octets(64, 0);
    Octets[0] = static_cast<uint8_t>(Nom.size());
    std::memcpy(Octets.data() + 1, Nom.data(), Nom.size());
    return Octets;
  };
  auto OrdreNoms = [&](const std::string& A, const std::string& B) {
    return ComparerChainesCourtes(Champ(A).data(), Champ(B).data(), 64);
  };
  auto Doublon = [&](const TFiche& F, uint32_t Sauf) {
    for (auto& [n, G] : Modele)
      if (n != Sauf && G.Id == F.Id && OrdreNoms(G.Nom, F.Nom) == 0) return true;
    return false;
  };

  for (int Etape = 0; Etape < 1500; ++Etape) {
    const TFiche F{static_cast<uint32_t>(Alea() % 40), NomAuHasard(), static_cast<double>(Alea() % 5)};
    Ecrire(F);
    if (Alea() % 4 != 0 || Modele.empty()) {
      const bool Pris = Doublon(F, 0);
      ASSERT_EQ(XiInserer(T), !Pris) << Etape;
      if (!Pris) Modele[XiNumeroCourant(T)] = F;
    } else {
      auto It = Modele.begin();
      std::advance(It, Alea() % Modele.size());
      ASSERT_TRUE(XiAllerA(T, It->first));
      if (Alea() % 2) {
        Ecrire(F);
        const bool Pris = Doublon(F, It->first);
        ASSERT_EQ(XiModifier(T), !Pris) << Etape;
        if (!Pris) It->second = F;
      } else {
        ASSERT_TRUE(XiSupprimer(T));
        Modele.erase(It);
      }
    }
    if (Etape % 100 != 99) continue;

    TNumeros ParNomId, ParNomMesure;
    for (auto& [n, G] : Modele) ParNomId.push_back(n);
    ParNomMesure = ParNomId;
    std::sort(ParNomId.begin(), ParNomId.end(), [&](uint32_t a, uint32_t b) {
      const int c = OrdreNoms(Modele[a].Nom, Modele[b].Nom);
      if (c != 0) return c < 0;
      return Modele[a].Id != Modele[b].Id ? Modele[a].Id > Modele[b].Id : a < b;
    });
    std::sort(ParNomMesure.begin(), ParNomMesure.end(), [&](uint32_t a, uint32_t b) {
      const int c = OrdreNoms(Modele[a].Nom, Modele[b].Nom);
      if (c != 0) return c < 0;
      return Modele[a].Mesure != Modele[b].Mesure ? Modele[a].Mesure < Modele[b].Mesure : a < b;
    });
    const TNumeros* Ordres[] = {nullptr, &ParNomId, &ParNomMesure};
    for (int32_t I = 1; I <= 2; ++I) {
      // Each step also tells whether the record reached has the key the working record held: the
      // record before it, or now and then a name written over that record's in the working record.
      auto MemeCle = [&](const TFiche& A, const TFiche& B) {
        return OrdreNoms(A.Nom, B.Nom) == 0 && (I == 1 ? A.Id == B.Id : A.Mesure == B.Mesure);
      };
      TNumeros Lus;
      TFiche Tenue;  // the key the working record holds before a step
      for (XiAllerAuPremier(T, I); XiResultat > 0; XiAllerAuSuivant(T, I)) {
        const TFiche& Atteint = Modele[XiNumeroCourant(T)];
        if (!Lus.empty()) {
          ASSERT_EQ(XiResultat, MemeCle(Tenue, Atteint) ? XiCleEgale : XiCleDifferente)
              << "index " << I << " position " << Lus.size() + 1 << " \xE9tape " << Etape;
        }
        Lus.push_back(XiNumeroCourant(T));
        Tenue = Atteint;
        if (Lus.size() % 5 == 0) {
          Tenue.Nom = Alea() % 2 ? NomAuHasard() : Atteint.Nom + "a";
          Ecrire(Tenue);
        }
      }
      ASSERT_EQ(Lus, *Ordres[I]) << "index " << I << " \xE9tape " << Etape;
    }
    // A search answers the first record not below the key, and whether its key is the one sought.
    for (int k = 0; k < 20; ++k) {
      const TFiche Cherche{static_cast<uint32_t>(Alea() % 40), NomAuHasard(), static_cast<double>(Alea() % 5)};
      uint32_t Attendue = 1;
      for (uint32_t n : ParNomId) {
        const TFiche& G = Modele[n];
        const int c = OrdreNoms(G.Nom, Cherche.Nom);
        if (c > 0 || (c == 0 && G.Id <= Cherche.Id)) break;
        ++Attendue;
      }
      Ecrire(Cherche);
      // Every other search leaves the working record as it is and reads the record found in place.
      const bool SansCharger = k % 2 == 1;
      ASSERT_EQ(SansCharger ? XiChercherSansCharger(T, 1) : XiChercher(T, 1), Attendue) << Cherche.Nom;
      if (SansCharger) {
        ASSERT_EQ(T->Id, Cherche.Id);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(T->Nom + 1), T->Nom[0]), Cherche.Nom);
        const auto* Trouve = static_cast<const TLong*>(XiEnregistrementCourant(T));
        ASSERT_EQ(Trouve != nullptr, Attendue <= ParNomId.size());
        if (Trouve != nullptr) {
          ASSERT_EQ(Trouve->Id, Modele[ParNomId[Attendue - 1]].Id);
        }
      }
      const bool Egal = Attendue <= ParNomId.size() && OrdreNoms(Modele[ParNomId[Attendue - 1]].Nom, Cherche.Nom) == 0 &&
                        Modele[ParNomId[Attendue - 1]].Id == Cherche.Id;
      if (Attendue <= ParNomId.size()) {
        ASSERT_EQ(XiResultat, Egal ? XiCleEgale : XiCleDifferente) << Cherche.Nom;
      }
    }
  }
  EXPECT_GT(Modele.size(), 200u);
  XiLiberer(T);
}

// An index of a few hundred blocks, counted in several groups: a wide key keeps its blocks small.
// Insertions in random order, then changes of key, deletions and insertions, the count falling to a
// fraction: the order, each position's record and each record's position are checked against a
// model after every phase, so that starts kept per group are checked as blocks split, merge and
// leave the directory in every group.
// Index 0 over pages of 873 records with holes, a page emptied in the middle and the last page
// nearly empty: every way of moving along it and of asking a position, against the numbers in use.
TEST(XiModele, IndexDesNumerosSurDesPagesTrouees) {
  void* Table = nullptr;
  XiCreer(Table, 0, 300, 1);
  constexpr uint32_t ParPage = 873;
  ASSERT_EQ(XiEntete(Table)->EnregistrementsParPage, static_cast<int32_t>(ParPage));
  for (uint32_t n = 1; n <= 4 * ParPage; ++n) ASSERT_TRUE(XiInserer(Table));
  std::mt19937 Alea(5);
  std::vector<uint32_t> EnUsage;  // in increasing order
  for (uint32_t n = 1; n <= 4 * ParPage; ++n) {
    const bool Garde = n > 2 * ParPage - 1 && n <= 2 * ParPage  ? true   // one record left in page 2
                       : n > ParPage && n <= 2 * ParPage        ? false  // page 2 emptied but for it
                       : n > 3 * ParPage                        ? n % 300 == 0
                                                                : Alea() % 3 != 0;
    if (Garde)
      EnUsage.push_back(n);
    else
      ASSERT_TRUE(XiAllerA(Table, n) && XiSupprimer(Table));
  }
  const auto Nombre = static_cast<uint32_t>(EnUsage.size());
  ASSERT_EQ(XiNombreEnregistrements(Table), static_cast<int32_t>(Nombre));

  TNumeros Lus;
  for (XiAllerAuPremier(Table, 0); XiResultat > 0; XiAllerAuSuivant(Table, 0))
    Lus.push_back(XiNumeroCourant(Table));
  EXPECT_EQ(Lus, EnUsage);
  Lus.clear();
  for (XiAllerAuDernier(Table, 0); XiResultat > 0; XiAllerAuPrecedent(Table, 0))
    Lus.push_back(XiNumeroCourant(Table));
  std::reverse(Lus.begin(), Lus.end());
  EXPECT_EQ(Lus, EnUsage);
  struct TLecture {
    void* Table;
    TNumeros Lus;
  } Lecture{Table, {}};
  XiParcourir(
      Table, 0,
      [](void* A) {
        auto* L = static_cast<TLecture*>(A);
        L->Lus.push_back(XiNumeroCourant(L->Table));
        return false;
      },
      &Lecture, nullptr, nullptr, false);
  EXPECT_EQ(Lecture.Lus, EnUsage);

  // Positions asked in any order, from both halves of the table.
  TNumeros Ordre(Nombre);
  for (uint32_t P = 1; P <= Nombre; ++P) Ordre[P - 1] = P;
  std::shuffle(Ordre.begin(), Ordre.end(), Alea);
  for (uint32_t P : Ordre) {
    ASSERT_TRUE(XiPositionner(Table, 0, P));
    ASSERT_EQ(XiNumeroCourant(Table), EnUsage[P - 1]) << P;
    ASSERT_EQ(XiPositionEnregistrement(Table, EnUsage[P - 1], 0), P);
  }
  EXPECT_FALSE(XiPositionner(Table, 0, Nombre + 1));
  EXPECT_EQ(XiPositionEnregistrement(Table, ParPage + 5, 0), 0u);  // not in use

  // The free numbers are those below the highest in use; an insertion takes the smallest.
  TNumeros Libres;
  for (uint32_t n = 1, k = 0; n < EnUsage.back(); ++n)
    if (k < Nombre && EnUsage[k] == n)
      ++k;
    else
      Libres.push_back(n);
  EXPECT_EQ(XiNumerosLibres(Table), Libres);
  ASSERT_TRUE(XiInserer(Table));
  EXPECT_EQ(XiNumeroCourant(Table), Libres.front());
  XiLiberer(Table);
}

TEST(XiModele, IndexDeCentainesDeBlocs) {
  struct TLarge {
    uint8_t Cle[40];
    uint32_t Id;
  };
  TLarge* T = nullptr;
  XiCreer(T, 0, 2);
  XiDefinirIndex(T, 1, 1, false);
  XiDefinirPartieCle(T, 1, 1, T->Cle, sizeof T->Cle, ComparerOctets);
  XiDefinirIndex(T, 2, 1, true);
  XiDefinirPartieCle(T, 2, 1, &T->Id, 4, ComparerCardinal);
  ASSERT_EQ(XiResultat, XiReussi);

  std::mt19937 Alea(11);
  std::map<uint32_t, uint32_t> Modele;  // number -> key value (ties: number order)
  uint32_t IdSuivant = 1;
  auto Ecrire = [&](uint32_t Valeur) {
    std::memset(T->Cle, 0x5A, sizeof T->Cle);
    for (int k = 0; k < 4; ++k) T->Cle[k] = static_cast<uint8_t>(Valeur >> (24 - 8 * k));
  };
  auto Inserer = [&] {
    const uint32_t Valeur = Alea() % 4000;
    Ecrire(Valeur);
    T->Id = IdSuivant++;
    ASSERT_TRUE(XiInserer(T));
    Modele[XiNumeroCourant(T)] = Valeur;
  };
  auto AuHasard = [&] { return Modele.lower_bound(1 + Alea() % Modele.rbegin()->first); };
  auto Verifier = [&](const char* Phase) {
    TNumeros Ordre;
    for (auto& [n, v] : Modele) Ordre.push_back(n);
    std::stable_sort(Ordre.begin(), Ordre.end(), [&](uint32_t a, uint32_t b) { return Modele[a] < Modele[b]; });
    TNumeros Lus;
    for (XiAllerAuPremier(T, 1); XiResultat > 0; XiAllerAuSuivant(T, 1)) Lus.push_back(XiNumeroCourant(T));
    ASSERT_EQ(Lus, Ordre) << Phase;
    for (uint32_t P = 1; P <= Ordre.size(); P += 1 + Alea() % 50) {
      ASSERT_TRUE(XiPositionner(T, 1, P)) << Phase;
      ASSERT_EQ(XiNumeroCourant(T), Ordre[P - 1]) << Phase << " " << P;
      ASSERT_EQ(XiPositionEnregistrement(T, Ordre[P - 1], 1), P) << Phase;
    }
  };

  for (int k = 0; k < 24000; ++k) Inserer();
  Verifier("insertions");
  EXPECT_GT(XiOctetsIndex(T, 1), 24000u * 44);
  for (int k = 0; k < 8000; ++k) {
    const auto It = AuHasard();
    ASSERT_TRUE(XiAllerA(T, It->first));
    It->second = Alea() % 4000;
    Ecrire(It->second);
    ASSERT_TRUE(XiModifier(T));
  }
  Verifier("changes");
  for (int k = 0; k < 30000; ++k) {
    if (k % 5 == 0) {
      Inserer();
      continue;
    }
    const auto It = AuHasard();
    ASSERT_TRUE(XiAllerA(T, It->first));
    ASSERT_TRUE(XiSupprimer(T));
    Modele.erase(It);
  }
  Verifier("deletions");
  while (Modele.size() > 10) {
    const auto It = AuHasard();
    ASSERT_TRUE(XiAllerA(T, It->first));
    ASSERT_TRUE(XiSupprimer(T));
    Modele.erase(It);
  }
  Verifier("nearly empty");
  XiLiberer(T);
}

}  // namespace

// A table filled with its indexes deferred reads as one filled a record at a time: the same records
// refused, the same order, positions and searches in every index, whether an index is built at its
// first use in the middle of the filling or at the end, and the same after changes and deletions.
// The keys: a unique number (deferred, its duplicates told by a hash of its keys), long names sharing
// long prefixes and differing in case and accents (cut inline keys, ties settled by the records), a
// decreasing byte before a name, and a name before a double (no inline form: ties settled by the
// records, increasing and decreasing), then a unique one on a name and a double.
// The keys of many records encoded together are those encoded one at a time, for every form of part,
// whole or cut (a key wider than the inline width), a part without inline form ending it.
TEST(XiModele, ClesEncodeesEnLotCommeUneAUne) {
  struct TFiche {
    uint8_t Octet;
    uint8_t Nom[30];
    uint8_t Trois[3];
    uint32_t Valeurs[2];
    int32_t Entier;
    double Reel;
  };
  const auto Partie = [](size_t Place, int32_t Taille, TypeComparaisonXi Comparer) {
    return TypePartieCleXi{Comparer, static_cast<int32_t>(Place), Taille, Taille};
  };
  const size_t Octet = offsetof(TFiche, Octet), Nom = offsetof(TFiche, Nom), Trois = offsetof(TFiche, Trois),
               Valeurs = offsetof(TFiche, Valeurs), Entier = offsetof(TFiche, Entier), Reel = offsetof(TFiche, Reel);
  const std::vector<std::vector<TypePartieCleXi>> Cles = {
      {Partie(Valeurs, 4, ComparerCardinal)},
      {Partie(Octet, 1, ComparerOctetDecroissant), Partie(Entier, 4, ComparerEntier),
       Partie(Valeurs + 4, 4, ComparerCardinalDecroissant)},
      {Partie(Nom, 30, ComparerChainesCourtes), Partie(Octet, 1, ComparerOctet)},
      {Partie(Trois, 3, ComparerOctets), Partie(Valeurs, 8, ComparerTableauCardinaux),
       Partie(Nom, 30, ComparerChainesCourtes), Partie(Entier, 4, ComparerEntier)},
      {Partie(Octet, 1, ComparerOctet), Partie(Reel, 8, ComparerReels), Partie(Entier, 4, ComparerEntier)},
  };
  std::vector<TFiche> Fiches(40);
  std::mt19937 Alea(11);
  for (TFiche& Fiche : Fiches) {
    std::memset(&Fiche, 0, sizeof Fiche);
    Fiche.Octet = static_cast<uint8_t>(Alea());
    const std::string Nom = std::string(Alea() % 29, 'a') + "\xE9t\xE9";
    Fiche.Nom[0] = static_cast<uint8_t>(std::min<size_t>(Nom.size(), 29));
    std::memcpy(Fiche.Nom + 1, Nom.data(), Fiche.Nom[0]);
    for (uint8_t& Octet : Fiche.Trois) Octet = static_cast<uint8_t>(Alea());
    Fiche.Valeurs[0] = static_cast<uint32_t>(Alea());
    Fiche.Valeurs[1] = static_cast<uint32_t>(Alea());
    Fiche.Entier = static_cast<int32_t>(Alea());
    Fiche.Reel = static_cast<double>(Alea() % 100) / 7;
  }
  std::vector<const uint8_t*> Adresses;
  for (const TFiche& Fiche : Fiches) Adresses.push_back(reinterpret_cast<const uint8_t*>(&Fiche));
  for (size_t c = 0; c < Cles.size(); ++c) {
    std::vector<TypePartieCleXi> Parties = Cles[c];
    TypeIndexXi Index{};
    Index.NombreParties = static_cast<int32_t>(Parties.size());
    Index.Parties = Parties.data();
    Index.LargeurCle = XiLargeurCle(Index);
    ASSERT_GT(Index.LargeurCle, 0) << c;
    const auto W = static_cast<size_t>(Index.LargeurCle);
    std::vector<uint8_t> EnLot(Fiches.size() * W, 0xAA), UneAUne(Fiches.size() * W, 0x55);
    XiEncoderCles(Index, Adresses.data(), Adresses.size(), EnLot.data());
    for (size_t k = 0; k < Fiches.size(); ++k) XiEncoderCle(Index, Adresses[k], UneAUne.data() + k * W);
    EXPECT_EQ(EnLot, UneAUne) << "key " << c;
  }
}

TEST(XiModele, IndexDifferesCommeInseresUnAUn) {
  struct TFiche {
    uint32_t Id;
    uint8_t Nom[40];
    uint8_t Tri;
    uint8_t Vide[3];
    double Mesure;
  };
  auto Creer = [](TFiche*& T) {
    XiCreer(T, 0, 7);
    XiDefinirIndex(T, 1, 1, true);
    XiDefinirPartieCle(T, 1, 1, &T->Id, 4, ComparerCardinal);
    XiDefinirIndex(T, 2, 1, false);
    XiDefinirPartieCle(T, 2, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
    XiDefinirIndex(T, 3, 2, false);
    XiDefinirPartieCle(T, 3, 1, &T->Tri, 1, ComparerOctetDecroissant);
    XiDefinirPartieCle(T, 3, 2, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
    XiDefinirIndex(T, 4, 2, false);
    XiDefinirPartieCle(T, 4, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
    XiDefinirPartieCle(T, 4, 2, &T->Mesure, 8, ComparerReels);
    XiDefinirIndex(T, 5, 3, true);
    XiDefinirPartieCle(T, 5, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
    XiDefinirPartieCle(T, 5, 2, &T->Mesure, 8, ComparerReels);
    XiDefinirPartieCle(T, 5, 3, &T->Tri, 1, ComparerOctet);
    XiDefinirIndex(T, 6, 2, false);
    XiDefinirPartieCle(T, 6, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
    XiDefinirPartieCle(T, 6, 2, &T->Mesure, 8, ComparerReelsDecroissant);
    // Whole inline keys of more than thirty-two bytes, told apart by their last part.
    XiDefinirIndex(T, 7, 3, false);
    XiDefinirPartieCle(T, 7, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
    XiDefinirPartieCle(T, 7, 2, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
    XiDefinirPartieCle(T, 7, 3, &T->Tri, 1, ComparerOctet);
  };
  std::mt19937 Alea(17);
  // Names cut in the inline keys, names whose whole keys differ only past their first sixteen bytes,
  // short names.
  const std::string Prefixes[] = {"Dupont-Martin de la Tour ", "dupont-martin de la tour ", "Lefebvre Roux ", "Dupont ",
                                  ""};
  const std::string Lettres = "aAe\xE9\xC9 -";
  auto Ecrire = [&](TFiche* T) {
    std::memset(T, 0, sizeof *T);
    T->Id = Alea() % 4000;
    std::string Nom = Prefixes[Alea() % std::size(Prefixes)];
    for (int k = 0; k < 3; ++k) Nom += Lettres[Alea() % Lettres.size()];
    T->Nom[0] = static_cast<uint8_t>(Nom.size());
    std::memcpy(T->Nom + 1, Nom.data(), Nom.size());
    T->Tri = static_cast<uint8_t>(Alea() % 3);
    // Negative ones, a zero of each sign, and neighbours within the tolerance of the doubles' compare.
    static constexpr double Mesures[] = {0, 0.25, 0.5, 0.75, 1, -1.5, -0.0, 1 + 1e-13, 1 - 1e-13, 44000.5};
    T->Mesure = Mesures[Alea() % std::size(Mesures)];
  };
  auto Ordre = [](TFiche* T, int32_t I) {
    TNumeros Numeros;
    for (uint32_t P = 1; P <= static_cast<uint32_t>(XiNombreEnregistrements(T)); ++P) {
      XiPositionner(T, I, P);
      Numeros.push_back(XiNumeroCourant(T));
    }
    return Numeros;
  };
  auto Comparer = [&](TFiche* A, TFiche* B, const char* Quand) {
    ASSERT_EQ(XiNombreEnregistrements(A), XiNombreEnregistrements(B)) << Quand;
    for (int32_t I = 0; I <= 7; ++I) {
      const TNumeros Attendu = Ordre(A, I);
      ASSERT_EQ(Ordre(B, I), Attendu) << Quand << ", index " << I;
      for (size_t P = 1; P <= Attendu.size(); P += 97)
        ASSERT_EQ(XiPositionEnregistrement(B, Attendu[P - 1], I), P) << Quand << ", index " << I;
    }
  };

  TFiche *A = nullptr, *B = nullptr, *C = nullptr;
  Creer(A);
  Creer(B);
  Creer(C);
  XiDifererIndex(B, true);
  XiDifererIndex(C, true);
  EXPECT_EQ(XiResultat, XiReussi);
  const TypeEnteteTableXi* EB = XiEntete(B);
  EXPECT_TRUE(EB->Index[1].Differe);  // unique: answers duplicates at each insertion from its hash table
  EXPECT_TRUE(EB->Index[2].Differe && EB->Index[3].Differe);
  EXPECT_TRUE(EB->Index[4].Differe && EB->Index[5].Differe);  // doubles too, ties settled by the records
  for (int n = 0; n < 3000; ++n) {
    Ecrire(A);
    std::memcpy(B, A, sizeof *A);
    std::memcpy(C, A, sizeof *A);
    const bool Insere = XiInserer(A);
    const int32_t Doublon = XiIndexEnDoublon;
    ASSERT_EQ(XiInserer(B), Insere) << n;
    ASSERT_EQ(XiIndexEnDoublon, Doublon) << n;
    ASSERT_EQ(XiNumeroCourant(B), XiNumeroCourant(A)) << n;
    ASSERT_EQ(XiInserer(C), Insere) << n;
    if (n == 1500) {
      // A search in the middle builds that index alone, which the insertions then keep.
      std::memcpy(B, A, sizeof *A);
      const uint32_t Position = XiChercher(A, 2);
      const uint32_t Numero = XiNumeroCourant(A);
      EXPECT_EQ(XiChercher(B, 2), Position);
      EXPECT_EQ(XiNumeroCourant(B), Numero);
      EXPECT_FALSE(EB->Index[2].Differe);
      EXPECT_TRUE(EB->Index[3].Differe);
    }
  }
  EXPECT_TRUE(EB->Index[3].Differe);
  XiDifererIndex(B, false);
  EXPECT_FALSE(EB->Index[3].Differe);
  Comparer(A, B, "filled");
  // A copy of a table whose indexes are still deferred holds them all.
  TFiche* Copie = nullptr;
  XiDupliquer(C, Copie);
  ASSERT_NE(Copie, nullptr);
  Comparer(A, Copie, "copied");
  XiLiberer(Copie);

  // Changes and deletions: C's deferred indexes are built by the first of them.
  for (int n = 0; n < 600; ++n) {
    const uint32_t Numero = 1 + Alea() % 3000;
    const bool Present = XiAllerA(A, Numero);
    ASSERT_EQ(XiAllerA(C, Numero), Present);
    if (!Present) continue;
    if (n % 3 == 0) {
      ASSERT_TRUE(XiSupprimer(A));
      ASSERT_TRUE(XiSupprimer(C));
    } else {
      Ecrire(A);
      std::memcpy(C, A, sizeof *A);
      const bool Modifie = XiModifier(A);
      ASSERT_EQ(XiModifier(C), Modifie) << n;
    }
  }
  Comparer(A, C, "changed");

  // A table that holds records keeps its indexes built.
  XiDifererIndex(A, true);
  EXPECT_FALSE(XiEntete(A)->Index[2].Differe);
  for (TFiche* T : {A, B, C}) XiLiberer(T);
}

// A unique index on a name then a double, deferred: its hash table places each key by the double's
// class as well, so that a double equal within the tolerance to one already there is found across
// the edge of its class (the edges of the magnitude 4, a class's edge among the large values, the
// infinities, NaN last: it orders with nothing): every insertion answers as in the index filled one
// row at a time, and the built index has its order.
TEST(XiModele, IndexUniqueDiffereAvecReelRefuseLesMemesDoublons) {
  struct TFiche {
    uint32_t Id;
    uint8_t Nom[12];
    double Date;
  };
  auto Creer = [](TFiche*& T) {
    XiCreer(T, 0, 1);
    XiDefinirIndex(T, 1, 2, true);
    XiDefinirPartieCle(T, 1, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
    XiDefinirPartieCle(T, 1, 2, &T->Date, 8, ComparerReels);
  };
  TFiche *A = nullptr, *B = nullptr;
  Creer(A);
  Creer(B);
  XiDifererIndex(B, true);
  ASSERT_TRUE(XiEntete(B)->Index[1].Differe);
  const auto Bits = [](double x) { return std::bit_cast<uint64_t>(x); };
  const auto Depuis = [](uint64_t b) { return std::bit_cast<double>(b); };
  const double Bord = Depuis(Bits(39448.0) & ~((uint64_t{1} << 20) - 1));  // a class's first double
  const double Bases[] = {0.0, 1e-13, 4.0, -4.0, 39448.0, Bord, -Bord, 1e300,
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  uint32_t Id = 0;
  for (const double Base : Bases)
    for (const int64_t Pas : {0, -1, 1, -3000, 3000, -9000, 9000, -100000, 100000}) {
      // Below zero's bits lie NaNs, which order with nothing: a search among them may miss a key.
      if (Base == 0 && Pas < 0) continue;
      for (const double Ecart : {0.0, 4e-13, -4e-13, 3e-12}) {
        const double Date = std::isfinite(Base) ? Depuis(Bits(Base) + static_cast<uint64_t>(Pas)) * (1 + Ecart) +
                                                      (Base == 0 ? Ecart : 0)
                                                : Base;
        for (TFiche* T : {A, B}) {
          std::memset(T, 0, sizeof *T);
          T->Id = ++Id;
          T->Nom[0] = 6;
          std::memcpy(T->Nom + 1, "Martin", 6);
          T->Date = Date;
          --Id;
        }
        ++Id;
        const bool Insere = XiInserer(A);
        const int32_t Doublon = XiIndexEnDoublon;
        ASSERT_EQ(XiInserer(B), Insere) << Base << " " << Pas << " " << Ecart;
        ASSERT_EQ(XiIndexEnDoublon, Doublon);
        ASSERT_EQ(XiNumeroCourant(B), XiNumeroCourant(A));
      }
    }
  EXPECT_GT(XiNombreEnregistrements(A), 20);
  EXPECT_LT(XiNombreEnregistrements(A), static_cast<int32_t>(Id));
  XiDifererIndex(B, false);
  ASSERT_EQ(XiNombreEnregistrements(B), XiNombreEnregistrements(A));
  bool Encore = XiAllerAuPremier(A, 1);
  ASSERT_TRUE(XiAllerAuPremier(B, 1));
  for (; Encore; Encore = XiAllerAuSuivant(A, 1)) {
    ASSERT_EQ(XiNumeroCourant(B), XiNumeroCourant(A));
    XiAllerAuSuivant(B, 1);
  }
  for (TFiche* T : {A, B}) XiLiberer(T);
}

// A unique index on names whose inline keys are cut, deferred: a name equal to one already there
// but for case (its inline key the same, cut) is refused as one inserted at once would be, and one
// that differs only beyond the cut is not; the hash table grows through many records; without memory
// for it an insertion answers XiMemoireEpuisee and changes nothing.
TEST(XiModele, IndexUniqueDiffereRefuseLesMemesDoublons) {
  struct TFiche {
    uint32_t Id;
    uint8_t Nom[48];
  };
  auto Creer = [](TFiche*& T) {
    XiCreer(T, 0, 2);
    XiDefinirIndex(T, 1, 1, true);
    XiDefinirPartieCle(T, 1, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
    XiDefinirIndex(T, 2, 1, true);
    XiDefinirPartieCle(T, 2, 1, &T->Id, 4, ComparerCardinal);
  };
  TFiche *A = nullptr, *B = nullptr;
  Creer(A);
  Creer(B);
  XiDifererIndex(B, true);
  ASSERT_TRUE(XiEntete(B)->Index[1].Differe && XiEntete(B)->Index[2].Differe);
  std::mt19937 Alea(5);
  const std::string Prefixe = "Etablissement scolaire de la commune de ";
  const auto Remplir = [&](TFiche* T, uint32_t Id, const std::string& Nom) {
    std::memset(T, 0, sizeof *T);
    T->Id = Id;
    T->Nom[0] = static_cast<uint8_t>(Nom.size());
    std::memcpy(T->Nom + 1, Nom.data(), Nom.size());
  };
  for (int n = 0; n < 5000; ++n) {
    std::string Nom = Prefixe + std::to_string(Alea() % 3000);
    if (Alea() % 2) Nom[0] = 'e';  // the same name but for case
    const uint32_t Id = Alea() % 20000;
    Remplir(A, Id, Nom);
    Remplir(B, Id, Nom);
    const bool Insere = XiInserer(A);
    const int32_t Doublon = XiIndexEnDoublon;
    ASSERT_EQ(XiInserer(B), Insere) << n;
    ASSERT_EQ(XiIndexEnDoublon, Doublon) << n;
    ASSERT_EQ(XiNumeroCourant(B), XiNumeroCourant(A)) << n;
  }
  // Without memory for a larger hash table: nothing inserted, nothing changed.
  const int32_t Avant = XiNombreEnregistrements(B);
  bool Refuse = false;
  for (uint32_t k = 0; k < 4096 && !Refuse; ++k) {
    Remplir(B, 100000 + k, "nouveau " + std::to_string(k));
    XiDefinirAllocation([](size_t) -> void* { return nullptr; });
    const bool Insere = XiInserer(B);
    XiDefinirAllocation(nullptr);
    if (!Insere) {
      Refuse = true;
      EXPECT_EQ(XiResultat, XiMemoireEpuisee);
      EXPECT_EQ(XiNombreEnregistrements(B), Avant + static_cast<int32_t>(k));
    }
  }
  EXPECT_TRUE(Refuse) << "the table never grew";
  XiDifererIndex(B, false);
  EXPECT_EQ(XiResultat, XiReussi);
  EXPECT_FALSE(XiEntete(B)->Index[1].Differe);
  for (int32_t I = 1; I <= 2; ++I) {
    ASSERT_TRUE(XiAllerAuPremier(A, I));
    ASSERT_TRUE(XiAllerAuPremier(B, I));
    // B holds A's records and the ones added last, each where A's order puts it.
    uint32_t Vus = 0;
    for (bool Encore = true; Encore; Encore = XiAllerAuSuivant(A, I)) {
      while (XiNumeroCourant(B) != XiNumeroCourant(A)) ASSERT_TRUE(XiAllerAuSuivant(B, I));
      ++Vus;
      ASSERT_TRUE(XiAllerAuSuivant(B, I) || Vus == static_cast<uint32_t>(XiNombreEnregistrements(A)));
    }
    EXPECT_EQ(Vus, static_cast<uint32_t>(XiNombreEnregistrements(A)));
  }
  // A name equal to one held but for case is refused by the built index too.
  ASSERT_TRUE(XiAllerAuPremier(A, 1));
  TFiche Premier;
  std::memcpy(&Premier, A, sizeof Premier);
  Remplir(B, 999999, std::string(reinterpret_cast<const char*>(Premier.Nom + 1), Premier.Nom[0]));
  B->Nom[1] = static_cast<uint8_t>(B->Nom[1] ^ 0x20);
  EXPECT_FALSE(XiInserer(B));
  EXPECT_EQ(XiIndexEnDoublon, 1);
  XiLiberer(A);
  XiLiberer(B);
}

// A table filled after XiDifererDoublons (two unique indexes, one of a name cut in its inline key,
// case ignored, then a double compared with a tolerance, one of a number; two not unique, one of
// them on the name again) ends as
// the same table filled one record at a time: its build deletes the records those insertions refused,
// lists them by the numbers their insertions took, and gives the others those insertions' numbers,
// bytes and order in every index. Its first rows are a chain: the second refused for the first's
// name, the third keeps the second's number (the second is not there to refuse it). The build comes
// at the end, or at a search half-way, after which each insertion answers its duplicate at once.
TEST(XiModele, DoublonsDifferesEcartesCommeRefusesUnAUn) {
  struct TFiche {
    uint32_t Id;
    uint8_t Nom[48];
    double Date;
    uint32_t Groupe;
  };
  const auto Creer = [](TFiche*& T) {
    XiCreer(T, 0, 4);
    XiDefinirIndex(T, 1, 2, true);
    XiDefinirPartieCle(T, 1, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
    XiDefinirPartieCle(T, 1, 2, &T->Date, 8, ComparerReels);
    XiDefinirIndex(T, 2, 1, true);
    XiDefinirPartieCle(T, 2, 1, &T->Id, 4, ComparerCardinal);
    XiDefinirIndex(T, 3, 1, false);
    XiDefinirPartieCle(T, 3, 1, &T->Groupe, 4, ComparerCardinal);
    XiDefinirIndex(T, 4, 2, false);  // the name again: its sort keys encoded once for both
    XiDefinirPartieCle(T, 4, 1, &T->Groupe, 4, ComparerCardinal);
    XiDefinirPartieCle(T, 4, 2, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
  };
  const auto Remplir = [](TFiche* T, uint32_t Id, const std::string& Nom, double Date) {
    std::memset(T, 0, sizeof *T);
    T->Id = Id;
    T->Nom[0] = static_cast<uint8_t>(Nom.size());
    std::memcpy(T->Nom + 1, Nom.data(), Nom.size());
    T->Date = Date;
    T->Groupe = Id % 7;
  };
  const std::string Long = "Etablissement scolaire de la commune de ";
  struct TCas {
    const char* Nom;
    int Recherche;  // insertions before a search that builds the indexes; -1: none
  };
  for (const TCas Cas : {TCas{"built at the end", -1}, TCas{"built by a search half-way", 1500}}) {
    SCOPED_TRACE(Cas.Nom);
    TFiche *A = nullptr, *B = nullptr;
    Creer(A);
    Creer(B);
    XiDifererDoublons(B);
    ASSERT_TRUE(XiEntete(B)->DoublonsEnFin);
    std::mt19937 Alea(11);
    TNumeros Refuses;  // by B's insertions' order
    uint32_t Insertions = 0;
    bool Construit = false;
    TFiche Ligne;
    for (int n = 0; n < 3000; ++n) {
      if (n < 3) {
        const char* Noms[] = {"Martin", "martin", "Petit"};
        Remplir(&Ligne, n == 2 ? 2 : n + 1, Noms[n], 39448.0);
      } else {
        std::string Nom = Long + std::to_string(Alea() % 400);
        if (Alea() % 2) Nom[0] = 'e';
        const double Date = 39448.0 + static_cast<double>(Alea() % 3) * (Alea() % 2 ? 1.0 : 1e-9);
        Remplir(&Ligne, Alea() % 4000, Nom, Date);
      }
      if (n == Cas.Recherche) {
        std::memcpy(A, &Ligne, sizeof Ligne);
        std::memcpy(B, &Ligne, sizeof Ligne);
        const uint32_t Position = XiChercher(A, 1);
        EXPECT_EQ(XiChercher(B, 1), Position);
        EXPECT_EQ(XiNumeroCourant(B), XiNumeroCourant(A));
        Construit = true;
      }
      std::memcpy(A, &Ligne, sizeof Ligne);
      std::memcpy(B, &Ligne, sizeof Ligne);
      const bool Insere = XiInserer(A);
      const bool InsereB = XiInserer(B);
      if (Construit) {
        ASSERT_EQ(InsereB, Insere) << n;
        ASSERT_EQ(XiNumeroCourant(B), XiNumeroCourant(A)) << n;
      } else {
        ASSERT_TRUE(InsereB) << n;
        ++Insertions;
        if (!Insere) Refuses.push_back(Insertions);
      }
    }
    ASSERT_GT(Refuses.size(), 100u);
    EXPECT_EQ(Refuses[0], 2u);
    XiDifererIndex(B, false);
    EXPECT_EQ(XiResultat, XiReussi);
    EXPECT_FALSE(XiEntete(B)->DoublonsEnFin);
    EXPECT_EQ(XiDoublonsEcartes(B), Refuses);
    EXPECT_TRUE(XiDoublonsEcartes(B).empty());
    ASSERT_EQ(XiNombreEnregistrements(B), XiNombreEnregistrements(A));
    for (int32_t I = 0; I <= 4; ++I) {
      bool Encore = XiAllerAuPremier(A, I);
      ASSERT_TRUE(XiAllerAuPremier(B, I));
      for (; Encore; Encore = XiAllerAuSuivant(A, I)) {
        ASSERT_EQ(XiNumeroCourant(B), XiNumeroCourant(A)) << "index " << I;
        ASSERT_EQ(std::memcmp(A, B, sizeof *A), 0) << "index " << I;
        XiAllerAuSuivant(B, I);
      }
    }
    // Built, the table refuses a duplicate at its insertion.
    XiAllerAuPremier(A, 1);
    std::memcpy(B, A, sizeof *A);
    B->Id = 99999;
    EXPECT_FALSE(XiInserer(B));
    EXPECT_EQ(XiIndexEnDoublon, 1);
    for (TFiche* T : {A, B}) XiLiberer(T);
  }
}

// A table with an index whose key no sort can build waits as XiDifererIndex has it, and answers each
// duplicate at its insertion.
TEST(XiModele, DoublonsDifferesSansIndexTriableRepondentAChaqueInsertion) {
  struct TFiche {
    uint32_t Id;
    double Date;
  };
  TFiche* T = nullptr;
  XiCreer(T, 0, 2);
  XiDefinirIndex(T, 1, 1, true);
  XiDefinirPartieCle(T, 1, 1, &T->Id, 4, ComparerCardinal);
  XiDefinirIndex(T, 2, 1, false);
  XiDefinirPartieCle(T, 2, 1, &T->Date, 8, ComparerReels);  // no inline form first
  XiDifererDoublons(T);
  EXPECT_FALSE(XiEntete(T)->DoublonsEnFin);
  EXPECT_TRUE(XiEntete(T)->Index[1].Differe);
  for (const uint32_t Id : {1u, 2u, 1u}) {
    T->Id = Id;
    T->Date = Id;
    XiInserer(T);
  }
  EXPECT_EQ(XiResultat, XiDoublonInsertion);
  XiDifererIndex(T, false);
  EXPECT_EQ(XiNombreEnregistrements(T), 2);
  EXPECT_TRUE(XiDoublonsEcartes(T).empty());
  XiLiberer(T);
}
