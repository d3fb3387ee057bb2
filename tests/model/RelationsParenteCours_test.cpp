#include "model/tables/RelationsParenteCours.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/placement/Sites.h"
#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/TypologiesCours.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_relations_parente_cours {

using namespace essai_tables;

namespace {

constexpr uint32_t SC = TailleLigneCours, SR = TailleLigneRelationParenteCours;

struct TypeVueRelation {
  int32_t Ident;
  uint32_t Parent, Fils;
  bool operator==(const TypeVueRelation&) const = default;
};

bool NoterCours(void* A) {
  static_cast<std::vector<uint32_t>*>(A)->push_back(TableCours.NumeroCourant());
  return false;
}

std::vector<uint32_t> Elements(const TypeEnsembleTrie& E) { return std::vector<uint32_t>(E.Elements, E.Elements + E.Nombre); }

// A set for the test's life.
struct TEnsemble {
  TEnsemble() { EnsembleInitialiser(E); }
  ~TEnsemble() { EnsembleLiberer(E); }
  TypeEnsembleTrie E;
};

class TEssaiRelationsParente : public TEssaiTablesReference {
 protected:
  void TearDown() override {
    VerrouPiecesDuParent = true;
    TEssaiTablesReference::TearDown();
  }
  static std::vector<TypeVueRelation> Relations() {
    return Vues(TableRelationsParenteCours,
                [](const TypeRelationParenteCours& R) { return TypeVueRelation{R.Ident, R.Parent, R.Fils}; });
  }
  // A course of that kind, state and weeks; its record.
  static uint32_t Cours(uint8_t Genre, uint8_t Etat = EC_APoser, int Premiere = 1, int Derniere = 52,
                        uint32_t Matiere = 1) {
    InitialiserCours();
    TypeCours& C = TableCours.Ligne();
    C.GenreCours = Genre;
    C.Etat = Etat;
    C.Semaines = C.SemainesPlacees = TypeDomaineHebdomadaire::Semaines(Premiere, Derniere);
    C.NombreSemaines = Derniere - Premiere + 1;
    C.Matiere = Matiere;
    return InsererCoursCourant() ? TableCours.NumeroCourant() : 0;
  }
  static void Aller(uint32_t Cours) { ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours)); }
};

}  // namespace

// A link goes from a parent to a piece that has none yet; every other pair is refused and answered
// as a failed creation. The rows come back from the file; a row naming a course that is gone is
// refused at the load.
TEST_F(TEssaiRelationsParente, UnLienVaDUnParentAUnePieceSansParent) {
  Charger();
  const uint32_t P = Cours(GC_Parent), Q = Cours(GC_Parent), A = Cours(GC_Piece), B = Cours(GC_Piece),
                 S = Cours(GC_Simple);
  Aller(S);
  struct TypeCas {
    const char* Nom;
    uint32_t Parent, Fils;
    bool Cree;
  };
  const TypeCas Cas[] = {
      {"parent et piece", P, A, true},    {"la piece a deja un parent", Q, A, false},
      {"parent simple", S, B, false},     {"piece simple", P, S, false},
      {"deux parents", P, Q, false},      {"parent inconnu", 99, B, false},
      {"autre piece", P, B, true},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    Serveur.Reponses.clear();
    EXPECT_EQ(CreerRelationParenteCours(C.Parent, C.Fils), C.Cree);
    EXPECT_EQ(TableCours.NumeroCourant(), S);  // the current course is kept
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
  }
  const std::vector<TypeVueRelation> Attendu = {{SR, P, A}, {2 * SR, P, B}};
  EXPECT_EQ(Relations(), Attendu);
  EXPECT_EQ(Ordres(CT_RPC), (std::vector<std::pair<uint8_t, uint32_t>>{{0, SR}, {0, 2 * SR}}));

  Recharger();
  EXPECT_EQ(Relations(), Attendu);
  // The pieces were read before their relations: they take their parent's lock once these are read.
  Aller(A);
  EXPECT_EQ(TableCours.Ligne().Verrou, 1);

  // The file names a course that no longer exists: its row is refused, its slot kept.
  Aller(B);
  ASSERT_TRUE(TableCours.Supprimer(static_cast<uint32_t>(IdentCours(B))));
  Recharger();
  EXPECT_EQ(Relations(), (std::vector<TypeVueRelation>{{SR, P, A}}));
  EXPECT_EQ(SlotsRefuses(CT_RPC), std::vector<uint32_t>{2});
}

// The parent of a simple course and of a parent is the course itself; of a piece its parent, or none
// when its relation is missing. Deleting a course's relations takes both its pieces' links and its
// own link to its parent; the commands reach rows and courses by identifier.
TEST_F(TEssaiRelationsParente, LeParentEtLaSuppressionDesLiens) {
  Charger();
  const uint32_t P = Cours(GC_Parent), A = Cours(GC_Piece), B = Cours(GC_Piece), S = Cours(GC_Simple),
                 Orpheline = Cours(GC_Piece);
  ASSERT_TRUE(CreerRelationParenteCours(P, A));
  ASSERT_TRUE(CreerRelationParenteCours(P, B));
  struct TypeCas {
    uint32_t Cours, Parent;
    bool Trouve;
    uint32_t CourantApres;
  };
  const TypeCas Cas[] = {{S, S, false, S}, {P, P, true, P}, {A, P, true, P}, {Orpheline, 0, false, Orpheline}};
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Cours);
    Aller(C.Cours);
    EXPECT_EQ(CoursParent(), C.Parent);
    EXPECT_EQ(TableCours.NumeroCourant(), C.Cours);
    EXPECT_EQ(TrouverCoursParent(), C.Trouve);
    EXPECT_EQ(TableCours.NumeroCourant(), C.CourantApres);
  }

  // Through the dispatcher: a parent's relations by its identifier, an unknown course refused.
  const auto Executer = [](uint32_t Code, uint32_t Valeur, const Octets& Donnees = {}) {
    return ExecuterCommandeModification(Code, Valeur, static_cast<uint32_t>(Donnees.size()),
                                        Donnees.empty() ? nullptr : Donnees.data());
  };
  EXPECT_FALSE(Executer(CM_SUPPRIMER_RELATIONS_PARENTE_DU_COURS, 99 * SC));
  EXPECT_TRUE(Executer(CM_SUPPRIMER_RELATIONS_PARENTE_DU_COURS, static_cast<uint32_t>(IdentCours(P))));
  EXPECT_TRUE(Relations().empty());
  EXPECT_TRUE(Executer(CM_CREER_RELATION_PARENTE_COURS, 0,
                       LE32(IdentCours(P)) + LE32(IdentCours(A))));
  EXPECT_FALSE(Executer(CM_CREER_RELATION_PARENTE_COURS, 0, LE32(IdentCours(P)) + LE32(99 * SC)));
  EXPECT_TRUE(Executer(CM_CREER_RELATION_PARENTE_COURS, 0, LE32(IdentCours(P)) + LE32(IdentCours(B))));
  // A piece's own link goes with its relations.
  EXPECT_TRUE(SupprimerRelationsParenteDuCours(A));
  ASSERT_EQ(Relations().size(), 1u);
  EXPECT_EQ(Relations()[0].Fils, B);
  const uint32_t Ligne = static_cast<uint32_t>(Relations()[0].Ident);
  EXPECT_TRUE(Executer(CM_SUPPRIMER_RELATION_PARENTE_COURS, Ligne));
  EXPECT_FALSE(Executer(CM_SUPPRIMER_RELATION_PARENTE_COURS, Ligne));
  EXPECT_TRUE(Relations().empty());
}

// A client's request that takes a piece's link alone (by the row or by the piece) or gives an orphan
// piece a parent leaves the parent with the unions of its pieces' weeks and the sum of their counts,
// written through; taking a parent's links leaves it as it was.
TEST_F(TEssaiRelationsParente, UnLienDonneOuRetireParUnClientRefaitLeParent) {
  Charger();
  const uint32_t P = Cours(GC_Parent, EC_Pose, 1, 30), A = Cours(GC_Piece, EC_Pose, 1, 10),
                 B = Cours(GC_Piece, EC_Pose, 11, 30);
  for (const uint32_t F : {A, B}) ASSERT_TRUE(CreerRelationParenteCours(P, F));
  const auto LigneDe = [&](uint32_t Fils) {
    for (const TypeVueRelation& R : Relations())
      if (R.Fils == Fils) return static_cast<uint32_t>(R.Ident);
    return 0u;
  };
  using D = TypeDomaineHebdomadaire;
  struct TypeCas {
    const char* Nom;
    uint32_t Code;
    std::function<uint32_t()> Valeur;
    Octets Donnees;
    D Semaines;
    int32_t NombreSemaines;
  };
  const TypeCas Cas[] = {
      {"the piece's links by the piece", CM_SUPPRIMER_RELATIONS_PARENTE_DU_COURS,
       [&] { return static_cast<uint32_t>(IdentCours(A)); }, {}, D::Semaines(11, 30), 20},
      {"the orphan linked again", CM_CREER_RELATION_PARENTE_COURS, [] { return 0u; },
       LE32(IdentCours(P)) + LE32(IdentCours(A)), D::Semaines(1, 30), 30},
      {"a piece's row", CM_SUPPRIMER_RELATION_PARENTE_COURS, [&] { return LigneDe(B); }, {}, D::Semaines(1, 10), 10},
      {"the parent's links", CM_SUPPRIMER_RELATIONS_PARENTE_DU_COURS,
       [&] { return static_cast<uint32_t>(IdentCours(P)); }, {}, D::Semaines(1, 10), 10},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    Serveur.Ordres.clear();
    ASSERT_TRUE(ExecuterCommandeModification(C.Code, C.Valeur(), static_cast<uint32_t>(C.Donnees.size()),
                                             C.Donnees.empty() ? nullptr : C.Donnees.data()));
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    Aller(P);
    EXPECT_EQ(TableCours.Ligne().GenreCours, GC_Parent);
    EXPECT_EQ(TableCours.Ligne().Semaines, C.Semaines);
    EXPECT_EQ(TableCours.Ligne().SemainesPlacees, C.Semaines);
    EXPECT_EQ(TableCours.Ligne().NombreSemaines, C.NombreSemaines);
  }
  // Each change of the parent reached its file: read back, it is the same.
  Recharger();
  Aller(P);
  EXPECT_EQ(TableCours.Ligne().Semaines, D::Semaines(1, 10));
  EXPECT_EQ(TableCours.Ligne().NombreSemaines, 10);
}

// The walks over the pieces of a split course, their counts and unions.
TEST_F(TEssaiRelationsParente, LesParcoursDesPieces) {
  Charger();
  const uint32_t P = Cours(GC_Parent, EC_APoser, 1, 30);
  const uint32_t A = Cours(GC_Piece, EC_Pose, 1, 10), B = Cours(GC_Piece, EC_APoser, 11, 20),
                 C = Cours(GC_Piece, EC_TjsPose, 21, 30);
  for (const uint32_t F : {A, B, C}) ASSERT_TRUE(CreerRelationParenteCours(P, F));
  using D = TypeDomaineHebdomadaire;

  Aller(P);
  std::vector<uint32_t> Vus;
  EXPECT_FALSE(ParcourirCoursEtFils(NoterCours, &Vus, true));
  EXPECT_EQ(Vus, (std::vector<uint32_t>{P, A, B, C}));
  EXPECT_EQ(TableCours.NumeroCourant(), P);
  EXPECT_EQ(NombreCoursFils(), 3);
  EXPECT_EQ(NombrePiecesPlacees(), 2);
  EXPECT_EQ(NombrePiecesNonPlacees(), 1);
  EXPECT_EQ(UnionSemainesPiecesPlacees(), D::Semaines(1, 10) | D::Semaines(21, 30));
  {
    TEnsemble E;
    EXPECT_TRUE(CollecterPieces(E.E, 1u << EC_Pose | 1u << EC_APoser, D::Semaines(5, 15)));
    EXPECT_EQ(Elements(E.E), (std::vector<uint32_t>{A, B}));
  }
  ASSERT_TRUE(TrouverPremierePiece());
  EXPECT_EQ(TableCours.NumeroCourant(), A);

  Aller(B);
  Vus.clear();
  EXPECT_FALSE(ParcourirPiecesSoeurs(NoterCours, &Vus, false));
  EXPECT_EQ(Vus, (std::vector<uint32_t>{A, C}));
  EXPECT_EQ(UnionSemainesSoeursPlacees(), D::Semaines(1, 10) | D::Semaines(21, 30));
  EXPECT_EQ(TotalNombreSemainesSoeurs(), 20);
  EXPECT_EQ(DomaineCoursParent(), D::Semaines(1, 30));
  EXPECT_EQ(ValeurCoursParent(), 30);
  EXPECT_EQ(TableCours.NumeroCourant(), B);

  // A simple course has no pieces, no sisters, no parent's weeks.
  const uint32_t S = Cours(GC_Simple);
  Vus.clear();
  EXPECT_FALSE(ParcourirPiecesSoeurs(NoterCours, &Vus, true));
  EXPECT_TRUE(Vus.empty());
  EXPECT_EQ(NombreCoursFils(), 0);
  EXPECT_TRUE(DomaineCoursParent().EstVide());
  EXPECT_EQ(TableCours.NumeroCourant(), S);

  // Placement's set takes courses that are not pieces.
  AjouterCoursNonPiece();
  Aller(A);
  AjouterCoursNonPiece();
  Aller(P);
  AjouterCoursNonPiece();
  EXPECT_EQ(Elements(CoursPlacementEnsemble), (std::vector<uint32_t>{P, S}));
}

// A piece takes its parent's lock; with the switch off, or its parent missing, it is locked from
// its own weeks, or keeps its lock.
TEST_F(TEssaiRelationsParente, LeVerrouDUnePieceEstCeluiDeSonParent) {
  Charger();
  const uint32_t P = Cours(GC_Parent, EC_APoser, 1, 30), A = Cours(GC_Piece, EC_Pose, 1, 10);
  ASSERT_TRUE(CreerRelationParenteCours(P, A));

  Aller(A);
  TableCours.Ligne().Verrou = 0;
  TableCours.Ligne().Duree = 3;  // not written: the working record survives the computation
  CalculerVerrouCoursCourant();
  EXPECT_EQ(TableCours.NumeroCourant(), A);
  EXPECT_EQ(TableCours.Ligne().Verrou, 1);
  EXPECT_EQ(TableCours.Ligne().Duree, 3);

  VerrouPiecesDuParent = false;
  TableCours.Ligne().Verrou = 0;
  CalculerVerrouCoursCourant();
  EXPECT_EQ(TableCours.Ligne().Verrou, 1);

  VerrouPiecesDuParent = true;
  ASSERT_TRUE(SupprimerRelationsParenteDuCours(P));
  Aller(A);
  TableCours.Ligne().Verrou = 5;
  CalculerVerrouCoursCourant();
  EXPECT_EQ(TableCours.Ligne().Verrou, 5);
}

}  // namespace essai_relations_parente_cours
