// Splitting courses over their weeks on the generator's unit base: a simple course becomes a parent of
// two pieces, a piece gives its other weeks to a new sister, the refusals change nothing, and a piece
// the store refuses leaves the course as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/resources/FractionnementCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Octets.h"
#include "runtime/Xi.h"
#include "tests/generateur/CoursFractionnesEssai.h"

namespace {

using essai_generateur::TEssaiCoursFractionnes;

// The answer of a split: its status, then the two identifiers.
essai_tables::Octets ReponseFractionnement(uint8_t Statut, uint32_t A, uint32_t B) {
  using essai_tables::operator+;
  return essai_tables::Octets{Statut} + essai_tables::LE32(IdentCours(A)) + essai_tables::LE32(IdentCours(B));
}

using TEssaiFractionnement = TEssaiCoursFractionnes;

TEST_F(TEssaiFractionnement, UnCoursSimpleDevientLeParentDeDeuxPieces) {
  const int32_t Avant = TableCours.NombreLignes();
  TypeResultatFractionnement R{};
  // A fixed course: the piece's number of weeks is the weeks asked that it holds, whatever N.
  ASSERT_TRUE(Fractionner(Cours, Semaines(1, 10), 99, R));
  EXPECT_EQ(TableCours.NombreLignes(), Avant + 2);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Code, CM_FRACTIONNER_COURS);
  {
    using essai_tables::operator+;
    EXPECT_EQ(essai_tables::Octets{Serveur.Reponses[0].Statut} + Serveur.Reponses[0].Donnees,
              ReponseFractionnement(1, R[0], R[1]));
  }
  EXPECT_EQ(Ligne(Cours).GenreCours, GC_Parent);
  EXPECT_EQ(PiecesDe(Cours), (std::vector<uint32_t>{R[1], R[0]}));
  const TypeCours Demandee = Ligne(R[0]), Autre = Ligne(R[1]);
  EXPECT_EQ(Demandee.GenreCours, GC_Piece);
  EXPECT_EQ(Demandee.Semaines, Semaines(1, 10));
  EXPECT_EQ(Demandee.SemainesPlacees, Semaines(1, 10));
  EXPECT_EQ(Demandee.NombreSemaines, 10);
  EXPECT_EQ(Demandee.Etat, EC_Pose);
  EXPECT_EQ(Autre.Semaines, Semaines(11, 52));
  EXPECT_EQ(Autre.NombreSemaines, 42);
  // Each piece carries the resources over its weeks, the unavailabilities and a memo of its own.
  EXPECT_EQ(RangeesDe(R[0], Prof), std::vector{Semaines(1, 10)});
  EXPECT_EQ(RangeesDe(R[1], Prof), std::vector{Semaines(11, 52)});
  EXPECT_EQ(RangeesDe(Cours, Prof), std::vector{Semaines(1, 52)});
  for (const uint32_t P : R) {
    EXPECT_EQ(IndisponibilitesDe(P), IndisponibilitesDe(Cours));
    EXPECT_EQ(MemoDe(P), "Latin");
    EXPECT_NE(Ligne(P).Memo, Ligne(Cours).Memo);
  }
  EXPECT_EQ(NiveauTraitementCours(), 0u);
  EXPECT_EQ(ProfondeurCommandes(), 0u);
}

TEST_F(TEssaiFractionnement, UnePieceGardeLesSemainesDemandeesEtDonneLesAutresAUneSoeur) {
  const TypeResultatFractionnement Premier = Scinder(Cours, 10);
  TypeResultatFractionnement R{};
  ASSERT_TRUE(Fractionner(Premier[1], Semaines(11, 20), 0, R));
  EXPECT_EQ(R[0], Premier[1]);
  EXPECT_EQ(Ligne(R[0]).Semaines, Semaines(11, 20));
  EXPECT_EQ(Ligne(R[0]).NombreSemaines, 10);
  EXPECT_EQ(RangeesDe(R[0], Prof), std::vector{Semaines(11, 20)});
  EXPECT_EQ(Ligne(R[1]).Semaines, Semaines(21, 52));
  EXPECT_EQ(Ligne(R[1]).NombreSemaines, 32);
  EXPECT_EQ(PiecesDe(Cours).size(), 3u);
  EXPECT_EQ(Ligne(Cours).GenreCours, GC_Parent);
}

TEST_F(TEssaiFractionnement, UneDemandeHorsDesSemainesOuLesCouvrantToutesEstRefuseeSansRien) {
  Changer(Cours, [](TypeCours& C) {
    C.Semaines = C.SemainesPlacees = TypeDomaineHebdomadaire::Semaines(1, 20);
    C.NombreSemaines = 20;
  });
  const struct {
    const char* Quoi;
    TypeDomaineHebdomadaire D;
  } Cas[] = {
      {"all its weeks", Semaines(1, 20)},
      {"more than all its weeks", Semaines(1, 52)},
      {"none of its weeks", Semaines(30, 40)},
      {"no week", TypeDomaineHebdomadaire{}},
  };
  const int32_t Avant = TableCours.NombreLignes();
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    TypeResultatFractionnement R{1, 1};
    EXPECT_FALSE(Fractionner(Cours, C.D, 5, R));
    EXPECT_EQ(R, (TypeResultatFractionnement{0, 0}));
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_TRUE(Serveur.Reponses.empty());
    EXPECT_EQ(TableCours.NombreLignes(), Avant);
    EXPECT_EQ(Ligne(Cours).GenreCours, GC_Simple);
  }
  // A floating course not placed gives at most the weeks asked, and must keep one.
  Changer(Cours, [](TypeCours& C) {
    C.Flottant = 1;
    C.Etat = EC_APoser;
    C.Place = PlaceNonPlacee;
    C.SemainesPlacees = {};
    C.Semaines = TypeDomaineHebdomadaire::Semaines(1, 52);
    C.NombreSemaines = 20;
  });
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  EXPECT_FALSE(PeutFractionner(Semaines(1, 10), 20));
  EXPECT_TRUE(PeutFractionner(Semaines(1, 10), 5));
  TypeResultatFractionnement R{};
  ASSERT_TRUE(Fractionner(Cours, Semaines(1, 10), 5, R));
  EXPECT_EQ(Ligne(R[0]).NombreSemaines, 5);
  EXPECT_EQ(Ligne(R[1]).NombreSemaines, 15);
}

// A split's parent holds the union of its pieces' weeks: a request to split it is refused and
// answers nothing, the parent and its pieces left as they were.
TEST_F(TEssaiFractionnement, UnParentNeSeFractionnePas) {
  const TypeResultatFractionnement Pieces = Scinder(Cours, 10);
  const int32_t Avant = TableCours.NombreLignes();
  TypeResultatFractionnement R{1, 1};
  EXPECT_FALSE(Fractionner(Cours, Semaines(1, 5), 0, R));
  EXPECT_EQ(R, (TypeResultatFractionnement{0, 0}));
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_TRUE(Serveur.Reponses.empty());
  EXPECT_EQ(TableCours.NombreLignes(), Avant);
  EXPECT_EQ(Ligne(Cours).Semaines, Semaines(1, 52));
  EXPECT_EQ(PiecesDe(Cours), (std::vector<uint32_t>{Pieces[1], Pieces[0]}));
  // Its piece splits.
  EXPECT_TRUE(Fractionner(Pieces[0], Semaines(1, 5), 0, R));
  EXPECT_EQ(Ligne(Cours).Semaines, Semaines(1, 52));
}

// A new page of courses (1024 rows of 160 bytes) finds no memory; the smaller blocks of the indexes
// and of the other stores do.
void* SansNouvellePageDeCours(size_t Taille) { return Taille >= 1024 * sizeof(TypeCours) ? nullptr : std::malloc(Taille); }

// A piece the store refuses: the split stops there and the course is written back as it was, with
// nothing made for the piece left behind; the answer is False.
TEST_F(TEssaiFractionnement, UnePieceRefuseeLaisseLeCoursCommeIlEtait) {
  // Fill the courses' store to its last free slot, so that the next course needs a new page.
  XiDefinirAllocation(SansNouvellePageDeCours);
  for (int i = 0; i < 100000; ++i) {
    InitialiserCours();
    if (!XiInserer(TableCours.Magasin())) break;
  }
  XiDefinirAllocation(nullptr);
  const TypeCours Avant = Ligne(Cours);
  const int32_t Cours0 = TableCours.NombreLignes(), Relations0 = TableRelationsCours.NombreLignes(),
                Parentes0 = TableRelationsParenteCours.NombreLignes(),
                Indispos0 = TableIndisponibilitesICR.NombreLignes();

  XiDefinirAllocation(SansNouvellePageDeCours);
  TypeResultatFractionnement R{};
  const bool Fait = Fractionner(Cours, Semaines(1, 10), 0, R);
  XiDefinirAllocation(nullptr);

  EXPECT_FALSE(Fait);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 0);
  EXPECT_EQ(TableCours.NombreLignes(), Cours0);
  EXPECT_EQ(TableRelationsCours.NombreLignes(), Relations0);
  EXPECT_EQ(TableRelationsParenteCours.NombreLignes(), Parentes0);
  EXPECT_EQ(TableIndisponibilitesICR.NombreLignes(), Indispos0);
  const TypeCours Apres = Ligne(Cours);
  EXPECT_EQ(Apres.GenreCours, GC_Simple);
  EXPECT_EQ(Apres.Semaines, Avant.Semaines);
  EXPECT_EQ(Apres.SemainesPlacees, Avant.SemainesPlacees);
  EXPECT_EQ(Apres.NombreSemaines, Avant.NombreSemaines);
  EXPECT_EQ(Apres.Memo, Avant.Memo);
  EXPECT_EQ(RangeesDe(Cours, Prof), std::vector{Semaines(1, 52)});
  EXPECT_EQ(NiveauTraitementCours(), 0u);
  // The last order written is the course back as it was.
  ASSERT_FALSE(Serveur.Ordres.empty());
  EXPECT_EQ(Serveur.Ordres.back().Operation, OperationModification);
}

}  // namespace
