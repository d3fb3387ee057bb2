// The unavailabilities of resources and of courses: their files, in the current and the older layout,
// the rows the load refuses, and the walks over the rows of one element.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/RelationsParenteCours.h"
#include "tests/model/AnciennesDispositions.h"
#include "tests/model/CoursEssai.h"
#include "tests/model/IndisponibilitesEssai.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_indisponibilites {

using namespace essai_tables;

namespace {

using Semaines = TypeDomaineHebdomadaire;

struct TypeVueIndispo {
  int32_t Ident;
  uint8_t Genre;
  uint32_t Element, Debut, Fin;
  Semaines Domaine;
  bool operator==(const TypeVueIndispo&) const = default;
};

class TEssaiIndisponibilites : public TEssaiTablesReference {
 protected:
  void TearDown() override {
    VersionBaseCourante = TypeVersion{};
    BaseAConvertir = false;
    TEssaiTablesReference::TearDown();
  }

  static uint32_t Creer(uint8_t Genre, std::string_view Nom) {
    return CreerRessource(Genre, "", Nom, true, 0, "") ? TableRessources.NumeroCourant() : 0;
  }
  // A row inserted as the maintenance routines insert one; its record, 0 when refused.
  static uint32_t Inserer(TTableUnite<TypeIndisponibilite>& Table, uint32_t Element, uint8_t Genre,
                          uint32_t Debut, uint32_t Fin, const Semaines& Domaine) {
    TypeIndisponibilite& I = Table.Ligne();
    I = TypeIndisponibilite{};
    I.Element = Element;
    I.Genre = Genre;
    I.PlaceDebut = Debut;
    I.PlaceFin = Fin;
    I.Domaine = Domaine;
    return Table.Inserer() ? Table.NumeroCourant() : 0;
  }
  static std::vector<TypeVueIndispo> Lignes(TTableUnite<TypeIndisponibilite>& Table) {
    return Vues(Table, [](const TypeIndisponibilite& I) {
      return TypeVueIndispo{I.Ident, I.Genre, I.Element, I.PlaceDebut, I.PlaceFin, I.Domaine};
    });
  }
};

// An action of the walks: notes the row's places and the element's record, then moves the element's
// table away, which the walk must undo.
struct TypeNotes {
  std::vector<uint32_t> Debuts;
  uint32_t Element = 0;
  TTableUniteBase* Elements = nullptr;
  TTableUnite<TypeIndisponibilite>* Table = nullptr;
  bool Arreter = false;
  uint32_t ASupprimer = 0;  // a row to delete at the first call
};
bool Noter(void* A) {
  auto& N = *static_cast<TypeNotes*>(A);
  N.Debuts.push_back(N.Table->Ligne().PlaceDebut);
  N.Element = N.Table->Ligne().Element;
  XiAllerAuDernier(N.Elements->Magasin(), 0);
  if (N.ASupprimer != 0) {
    N.Table->Empiler();
    if (XiAllerA(N.Table->Magasin(), N.ASupprimer)) N.Table->Supprimer(static_cast<uint32_t>(N.Table->Ligne().Ident));
    N.Table->Depiler();
    N.ASupprimer = 0;
  }
  return N.Arreter;
}

}  // namespace

// The rows of both kinds go to the file as 24-byte rows (the element's identifier, the kind, the
// places, the weeks) and come back with their identifiers; a row whose resource is gone is refused.
TEST_F(TEssaiIndisponibilites, LesIndisponibilitesDesRessourcesALAllerEtAuRetour) {
  Charger();
  const uint32_t Professeur = Creer(GR_Professeur, "DURAND"), Salle = Creer(GR_Salle, "S1");
  ASSERT_NE(Salle, 0u);
  Oublier();
  ASSERT_NE(Inserer(TableIndisponibilitesRessources, Professeur, GenreIndispoStricte, 10, 12, S(1, 10)),
            0u);
  ASSERT_NE(Inserer(TableIndisponibilitesRessources, Salle, GenreIndispoPreference, 0, 119, S(52, 52)),
            0u);
  EXPECT_EQ(Ordres(CT_IRS), (std::vector<std::pair<uint8_t, uint32_t>>{{0, 24}, {0, 48}}));
  const Octets Premiere = LE32(IdentRessource(Professeur)) + Octets{1, 0, 0, 0} + LE32(10) + LE32(12) +
                          Octets{0xFE, 0x07, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(LignesFichier(".IRS", TailleLigneIndisponibilite).size(), 2u);
  EXPECT_EQ(LignesFichier(".IRS", TailleLigneIndisponibilite)[0], Premiere);
  const std::vector<TypeVueIndispo> Avant = Lignes(TableIndisponibilitesRessources);
  EXPECT_EQ(Avant[1], (TypeVueIndispo{48, 0, Salle, 0, 119, S(52, 52)}));

  Recharger();
  EXPECT_EQ(Lignes(TableIndisponibilitesRessources), Avant);
  ASSERT_TRUE(TrouverIndisponibiliteRessources(48));
  EXPECT_EQ(TableIndisponibilitesRessources.Ligne().Element, Salle);
  EXPECT_FALSE(TrouverIndisponibiliteRessources(72));
  EXPECT_EQ(TableIndisponibilitesRessources.Ligne().Ident, 48);

  // A lost resource; week bits outside 1 to 52 mean nothing and are dropped.
  EcrireTable(".IRS", TailleLigneIndisponibilite,
              {Premiere, LE32(999 * TailleLigneRessource) + Octets(20, 0),
               LE32(IdentRessource(Salle)) + Octets{0, 0, 0, 0} + LE32(3) + LE32(4) +
                   Octets{0xFF, 0, 0, 0, 0, 0, 0xE0, 0}});
  Recharger();
  EXPECT_EQ(SlotsRefuses(CT_IRS), (std::vector<uint32_t>{2}));
  const std::vector<TypeVueIndispo> Lues = Lignes(TableIndisponibilitesRessources);
  ASSERT_EQ(Lues.size(), 2u);
  EXPECT_EQ(Lues[1], (TypeVueIndispo{72, 0, Salle, 3, 4, S(1, 7)}));
}

// A base older than 3.0.0 stores 20-byte rows without the kind: every row read is of kind 1.
TEST_F(TEssaiIndisponibilites, LesLignesDUneBaseAncienneSontStrictes) {
  Charger();
  // The resources of such a base are in their layout of that time too: the teacher in slot 1.
  namespace A = anciennes_dispositions;
  A::TypeRessourceAncienne Durand;
  Durand.Nom = "DURAND";
  const uint32_t TailleRessource = A::OffsetsRessources[10].Taille;
  EcrireTable(".RES", TailleRessource, {A::LigneRessourceAncienne(11, Durand)});
  EcrireTable(".IRS", TailleLigneIndisponibiliteAncienne,
              {LE32(TailleRessource) + LE32(5) + LE32(9) + Octets{0x06, 0, 0, 0, 0, 0, 0, 0},
               LE32(999 * TailleRessource) + Octets(16, 0)});
  BaseAConvertir = true;
  VersionBaseCourante = TypeVersion{"2.9.0", 2, 9, 0, 0};
  Recharger();
  ASSERT_TRUE(TrouverRessource(TailleRessource));
  const uint32_t Professeur = TableRessources.NumeroCourant();
  EXPECT_EQ(Lignes(TableIndisponibilitesRessources),
            (std::vector<TypeVueIndispo>{{20, GenreIndispoStricte, Professeur, 5, 9, S(1, 2)}}));
  EXPECT_EQ(SlotsRefuses(CT_IRS), (std::vector<uint32_t>{2}));
}

// The walk visits the rows of one kind of the current resource whose weeks meet the weeks asked (all
// of them when told), in index order, with the table on each row; it stops at the first True, skips
// a row the action deleted, and puts both tables back.
TEST_F(TEssaiIndisponibilites, LeParcoursDesIndisponibilitesDUneRessource) {
  Charger();
  const uint32_t Professeur = Creer(GR_Professeur, "DURAND"), Autre = Creer(GR_Professeur, "DUPONT");
  TTableUnite<TypeIndisponibilite>& T = TableIndisponibilitesRessources;
  Inserer(T, Professeur, GenreIndispoStricte, 10, 12, S(1, 2));
  Inserer(T, Autre, GenreIndispoStricte, 20, 22, S(1, 52));
  Inserer(T, Professeur, GenreIndispoPreference, 30, 31, S(1, 52));
  const uint32_t Troisieme = Inserer(T, Professeur, GenreIndispoStricte, 40, 41, S(5, 6));
  Inserer(T, Professeur, GenreIndispoStricte, 50, 51, S(2, 5));
  const uint32_t Courante = T.NumeroCourant();

  struct TypeCas {
    uint8_t Genre;
    Semaines Domaine;
    bool Toutes, Arreter;
    uint32_t ASupprimer;
    std::vector<uint32_t> Debuts;
  };
  const TypeCas Cas[] = {
      {GenreIndispoStricte, S(2, 2), false, false, 0, {10, 50}},
      {GenreIndispoStricte, Semaines{}, true, false, 0, {10, 40, 50}},
      {GenreIndispoStricte, S(1, 52), false, true, 0, {10}},
      {GenreIndispoPreference, S(7, 7), false, false, 0, {30}},
      {GenreIndispoStricte, Semaines{}, true, false, Troisieme, {10, 50}},
  };
  for (const TypeCas& C : Cas) {
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Professeur));
    ASSERT_TRUE(XiAllerA(T.Magasin(), Courante));
    TypeNotes N{{}, 0, &TableRessources, &T, C.Arreter, C.ASupprimer};
    EXPECT_EQ(ParcourirIndisponibilitesRessourceCourante(Noter, &N, C.Genre, C.Domaine, C.Toutes), C.Arreter);
    EXPECT_EQ(N.Debuts, C.Debuts);
    EXPECT_EQ(N.Element, Professeur);
    EXPECT_EQ(TableRessources.NumeroCourant(), Professeur);
    EXPECT_EQ(T.NumeroCourant(), Courante);
  }
  EXPECT_EQ(T.NombreLignes(), 4);
}

// The courses' rows go to their own file the same way, naming the course by its identifier, and come
// back; a row whose course is gone is refused. The walk of the current course visits its rows and
// puts the current course back.
TEST_F(TEssaiIndisponibilites, LesIndisponibilitesDesCoursALAllerEtAuRetour) {
  Charger();
  const uint32_t Cours = CreerCoursEssai(S(1, 10)), Autre = CreerCoursEssai(S(1, 10));
  ASSERT_NE(Autre, 0u);
  Oublier();
  TTableUnite<TypeIndisponibilite>& T = TableIndisponibilitesICR;
  Inserer(T, Cours, GenreIndispoStricte, 10, 12, S(1, 2));
  Inserer(T, Autre, GenreIndispoStricte, 0, 1, S(1, 52));
  Inserer(T, Cours, GenreIndispoPreference, 3, 4, S(5, 5));
  EXPECT_EQ(Ordres(CT_ICR), (std::vector<std::pair<uint8_t, uint32_t>>{{0, 24}, {0, 48}, {0, 72}}));
  const Octets Premiere = LE32(IdentCours(Cours)) + Octets{1, 0, 0, 0} + LE32(10) + LE32(12) +
                          Octets{0x06, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(LignesFichier(".ICR", TailleLigneIndisponibilite)[0], Premiere);
  const std::vector<TypeVueIndispo> Avant = Lignes(T);

  Recharger();
  EXPECT_EQ(Lignes(T), Avant);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  TypeNotes N{{}, 0, &TableCours, &T, false, 0};
  EXPECT_FALSE(ParcourirIndisponibilitesCoursCourant(Noter, &N, GenreIndispoStricte, S(1, 1), false));
  EXPECT_EQ(N.Debuts, std::vector<uint32_t>{10});
  EXPECT_EQ(TableCours.NumeroCourant(), Cours);

  EcrireTable(".ICR", TailleLigneIndisponibilite, {LE32(999 * TailleLigneCours) + Octets(20, 0), Premiere});
  Recharger();
  EXPECT_EQ(SlotsRefuses(CT_ICR), (std::vector<uint32_t>{1}));
  EXPECT_EQ(Lignes(T).size(), 1u);
}

namespace {

// One call of the maintenance: entry or removal of places Debut to Fin over weeks Domaine as kind
// Genre.
struct TypeAppel {
  bool Saisie;
  uint8_t Genre;
  uint32_t Debut, Fin;
  Semaines Domaine;
};
struct TypeLigneAttendue {
  uint8_t Genre;
  uint32_t Debut, Fin;
  Semaines Domaine;
  bool operator==(const TypeLigneAttendue&) const = default;
  bool operator<(const TypeLigneAttendue& B) const { return std::tie(Genre, Debut) < std::tie(B.Genre, B.Debut); }
};

// The rows of element Element in TableIndisponibilitesRessources, by kind and first place.
std::vector<TypeLigneAttendue> LignesDeRessource(uint32_t Element) {
  std::vector<TypeLigneAttendue> R;
  TTableUnite<TypeIndisponibilite>& T = TableIndisponibilitesRessources;
  for (bool Ok = XiAllerAuPremier(T.Magasin(), 0); Ok; Ok = XiAllerAuSuivant(T.Magasin(), 0))
    if (T.Ligne().Element == Element)
      R.push_back({T.Ligne().Genre, T.Ligne().PlaceDebut, T.Ligne().PlaceFin, T.Ligne().Domaine});
  std::sort(R.begin(), R.end());
  return R;
}

class TEssaiMaintenanceIndisponibilites : public TEssaiIndisponibilites {
 protected:
  void SetUp() override {
    TEssaiIndisponibilites::SetUp();
    ASSERT_TRUE(DefinirDimensionsGrille(5, 10, 2));  // 100 places
  }
  void TearDown() override {
    TEssaiIndisponibilites::TearDown();
    ReinitialiserDimensionsGrille();
  }
};

}  // namespace

// Entering and removing keep the rows of one element apart and merged: the same entry twice is one
// row, touching ranges of the same weeks join, an entry over a row of other weeks is cut where the
// weeks differ, a kind 0 entry keeps out of the kind 1 rows and a kind 1 entry takes its weeks out
// of the kind 0 rows; a removal keeps what is left of a row around and within the removed places, and
// joins what it leaves of two rows when they come to hold the same weeks.
TEST_F(TEssaiMaintenanceIndisponibilites, LesLignesDUnElementRestentDisjointesEtFusionnees) {
  Charger();
  constexpr uint8_t P = GenreIndispoPreference, T = GenreIndispoStricte;
  struct TypeCas {
    const char* Nom;
    std::vector<TypeAppel> Appels;
    std::vector<TypeLigneAttendue> Lignes;
  };
  const TypeCas Cas[] = {
      {"deux fois", {{true, T, 10, 12, S(1, 2)}, {true, T, 10, 12, S(1, 2)}}, {{T, 10, 12, S(1, 2)}}},
      {"contigues", {{true, T, 10, 12, S(1, 2)}, {true, T, 13, 15, S(1, 2)}}, {{T, 10, 15, S(1, 2)}}},
      {"contigues d'autres semaines",
       {{true, T, 10, 12, S(1, 2)}, {true, T, 13, 15, S(1, 1)}},
       {{T, 10, 12, S(1, 2)}, {T, 13, 15, S(1, 1)}}},
      {"a cheval",
       {{true, T, 15, 25, S(2, 3)}, {true, T, 10, 20, S(1, 2)}},
       {{T, 10, 14, S(1, 2)}, {T, 15, 20, S(1, 3)}, {T, 21, 25, S(2, 3)}}},
      {"dedans", {{true, P, 10, 25, S(1, 2)}, {true, P, 12, 14, S(1, 2)}}, {{P, 10, 25, S(1, 2)}}},
      {"preference autour d'une stricte",
       {{true, T, 10, 20, S(1, 2)}, {true, P, 5, 25, S(1, 3)}},
       {{P, 5, 9, S(1, 3)}, {P, 10, 20, S(3, 3)}, {P, 21, 25, S(1, 3)}, {T, 10, 20, S(1, 2)}}},
      {"stricte sur une preference",
       {{true, P, 10, 20, S(1, 3)}, {true, T, 15, 25, S(2, 2)}},
       {{P, 10, 14, S(1, 3)}, {P, 15, 20, S(1, 1) | S(3, 3)}, {T, 15, 25, S(2, 2)}}},
      {"retrait de semaines au milieu",
       {{true, T, 10, 25, S(1, 2)}, {false, T, 15, 20, S(2, 2)}},
       {{T, 10, 14, S(1, 2)}, {T, 15, 20, S(1, 1)}, {T, 21, 25, S(1, 2)}}},
      {"retrait de tout le milieu",
       {{true, T, 10, 25, S(1, 2)}, {false, T, 15, 20, S(1, 2)}},
       {{T, 10, 14, S(1, 2)}, {T, 21, 25, S(1, 2)}}},
      {"retrait sur deux lignes",
       {{true, T, 10, 12, S(1, 2)}, {true, T, 14, 16, S(1, 2)}, {false, T, 11, 15, S(1, 5)}},
       {{T, 10, 10, S(1, 2)}, {T, 16, 16, S(1, 2)}}},
      {"retrait sur deux lignes de semaines differentes",
       {{true, T, 10, 14, S(1, 2)}, {true, T, 15, 20, S(1, 1) | S(3, 3)}, {false, T, 10, 20, S(2, 3)}},
       {{T, 10, 20, S(1, 1)}}},
      {"stricte sur deux preferences de semaines differentes",
       {{true, P, 10, 14, S(1, 2)}, {true, P, 15, 20, S(1, 1) | S(3, 3)}, {true, T, 10, 20, S(2, 3)}},
       {{P, 10, 20, S(1, 1)}, {T, 10, 20, S(2, 3)}}},
      {"retrait d'un autre genre", {{true, T, 10, 12, S(1, 2)}, {false, P, 10, 12, S(1, 2)}}, {{T, 10, 12, S(1, 2)}}},
      {"semaines vides", {{true, T, 10, 12, Semaines{}}}, {}},
  };
  std::vector<std::vector<TypeLigneAttendue>> Obtenues;
  std::vector<uint32_t> Elements;
  for (const TypeCas& C : Cas) {
    const uint32_t R = Creer(GR_Professeur, C.Nom);
    ASSERT_NE(R, 0u) << C.Nom;
    for (const TypeAppel& A : C.Appels)
      EXPECT_TRUE(A.Saisie ? SaisirIndisponibilite(R, CT_IRS, A.Debut, A.Genre, A.Domaine, A.Fin)
                           : SupprimerIndisponibilite(R, CT_IRS, A.Debut, A.Genre, A.Domaine, A.Fin))
          << C.Nom;
    Obtenues.push_back(LignesDeRessource(R));
    Elements.push_back(R);
    EXPECT_EQ(Obtenues.back(), C.Lignes) << C.Nom;
    EXPECT_EQ(DefautIndisponibilites(TableIndisponibilitesRessources, TableRessources), "") << C.Nom;
  }
  EXPECT_EQ(ProfondeurCommandes(), 0u);
  // Every change reached the file.
  Recharger();
  for (size_t i = 0; i < Elements.size(); ++i) EXPECT_EQ(LignesDeRessource(Elements[i]), Obtenues[i]) << Cas[i].Nom;
}

// The element must exist and the range lie in the grid; a copy goes to another element only; the
// deletions of an element take both kinds or one.
TEST_F(TEssaiMaintenanceIndisponibilites, LesCopiesLesSuppressionsEtLesRefus) {
  Charger();
  const uint32_t R = Creer(GR_Professeur, "DURAND"), Autre = Creer(GR_Professeur, "DUPONT");
  ASSERT_TRUE(SaisirIndisponibilite(R, CT_IRS, 10, GenreIndispoStricte, S(1, 2), 12));
  ASSERT_TRUE(SaisirIndisponibilite(R, CT_IRS, 30, GenreIndispoPreference, S(1, 52), 39));
  const std::vector<TypeLigneAttendue> DeR = LignesDeRessource(R);
  ASSERT_EQ(DeR.size(), 2u);

  EXPECT_FALSE(SaisirIndisponibilite(999, CT_IRS, 10, GenreIndispoStricte, S(1, 2), 12));
  EXPECT_FALSE(SaisirIndisponibilite(R, CT_IRS, 12, GenreIndispoStricte, S(1, 2), 10));
  EXPECT_FALSE(SaisirIndisponibilite(R, CT_IRS, 90, GenreIndispoStricte, S(1, 2), 100));  // past place 99
  EXPECT_FALSE(SaisirIndisponibilite(R, CT_RRU, 10, GenreIndispoStricte, S(1, 2), 12));   // no such table
  EXPECT_FALSE(SupprimerIndisponibilite(999, CT_IRS, 10, GenreIndispoStricte, S(1, 2), 12));
  EXPECT_FALSE(CopierIndisponibilites(CT_IRS, R, R));
  EXPECT_FALSE(CopierIndisponibilites(CT_IRS, 999, Autre));
  EXPECT_EQ(LignesDeRessource(R), DeR);

  EXPECT_TRUE(CopierIndisponibilites(CT_IRS, R, Autre));
  EXPECT_EQ(LignesDeRessource(Autre), DeR);
  // Copied again onto the same rows: they stay as they are, with no second copy over them.
  EXPECT_TRUE(CopierIndisponibilites(CT_IRS, R, Autre));
  EXPECT_EQ(LignesDeRessource(Autre), DeR);
  EXPECT_EQ(DefautIndisponibilites(TableIndisponibilitesRessources, TableRessources), "");
  EXPECT_TRUE(SupprimerIndisponibilitesDeGenre(Autre, CT_IRS, GenreIndispoStricte));
  EXPECT_EQ(LignesDeRessource(Autre), (std::vector<TypeLigneAttendue>{DeR[0]}));
  EXPECT_TRUE(SupprimerIndisponibilitesElement(R, CT_IRS));
  EXPECT_TRUE(LignesDeRessource(R).empty());
  EXPECT_FALSE(SupprimerIndisponibilitesElement(999, CT_IRS));
  EXPECT_EQ(LignesDeRessource(Autre).size(), 1u);
}

// The rows of a split course are kept on its parent and seen from each piece.
TEST_F(TEssaiIndisponibilites, UnePieceVoitLesIndisponibilitesDeSonParent) {
  Charger();
  const uint32_t Parent = CreerCoursEssai(S(1, 10), false, GC_Parent);
  const uint32_t Piece = CreerCoursEssai(S(1, 5), false, GC_Piece);
  ASSERT_TRUE(CreerRelationParenteCours(Parent, Piece));
  ASSERT_TRUE(SaisirIndisponibilite(Parent, CT_ICR, 4, GenreIndispoStricte, S(1, 3), 6));
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Piece));
  TypeNotes N{{}, 0, &TableCours, &TableIndisponibilitesICR, false, 0};
  EXPECT_FALSE(ParcourirIndisponibilitesCoursCourant(Noter, &N, GenreIndispoStricte, S(2, 2), false));
  EXPECT_EQ(N.Debuts, std::vector<uint32_t>{4});
  EXPECT_EQ(N.Element, Parent);
  EXPECT_EQ(TableCours.NumeroCourant(), Piece);
}

}  // namespace essai_indisponibilites
