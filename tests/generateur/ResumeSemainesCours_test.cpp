// The summary of a course's weeks on the generator's unit base: a simple course, a floating one and a
// split one, with weeks 1 to 3 locked; and the freeing of course details.
#include "model/resources/ResumeSemainesCours.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "model/resources/Cours.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/ParametresBase.h"
#include "runtime/Objet.h"
#include "tests/generateur/CoursFractionnesEssai.h"

namespace essai_ResumeSemainesCours {

using essai_generateur::TEssaiCoursFractionnes;
using D = TypeDomaineHebdomadaire;

// Both ends are included: S(1, 20) holds 20 weeks and S(4, 4) just week 4.
D S(int A, int B) {
  return D::Semaines(A, B);
}

class TEssaiResume : public TEssaiCoursFractionnes {
 protected:
  void SetUp() override {
    TEssaiCoursFractionnes::SetUp();
    // A fatal failure in the parent's SetUp returns only from that function, so it is tested here
    // before the parameters are touched.
    if (HasFatalFailure()) return;
    FVerrouAvant = ParametresBase->DomaineVerrouillage();
    ParametresBase->SetDomaineVerrouillage(S(1, 3));
  }
  void TearDown() override {
    // Put back before the parent's teardown runs, the reverse of the order in SetUp.
    ParametresBase->SetDomaineVerrouillage(FVerrouAvant);
    TEssaiCoursFractionnes::TearDown();
  }
  // The summary of course record N, which stays current.
  static ResumeSemainesCours Resume(uint32_t N) {
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning a summary cannot do.
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), N));
    ResumeSemainesCours R;
    CalculerResumeSemainesCours(R);
    // The calculation starts from the current course and must leave it current, even when it has a
    // parent or pieces to visit.
    EXPECT_EQ(TableCours.NumeroCourant(), N);
    return R;
  }
  // Locked weeks in none of the sets that must leave them out.
  static void SansVerrou(const ResumeSemainesCours& R) {
    for (const D& E : {R.SemainesDisponibles, R.SemainesModifiables, R.SemainesHorsVerrou})
      EXPECT_TRUE((E & S(1, 3)).EstVide());
  }

 private:
  D FVerrouAvant;
};

TEST_F(TEssaiResume, UnCoursSimpleQuiNeFlottePas) {
  Changer(Cours, [](TypeCours& C) {
    C.Semaines = C.SemainesPlacees = S(1, 20);
    C.NombreSemaines = 20;
  });
  const ResumeSemainesCours R = Resume(Cours);
  EXPECT_EQ(R.NombreFlottants, 0);
  EXPECT_EQ(R.NombreAvecSemainesPlacees, 1);
  EXPECT_EQ(R.NombreFlottantsBis, 0);
  EXPECT_EQ(R.MinimumSemaines, 0);
  EXPECT_EQ(R.MaximumSemaines, 0);
  EXPECT_EQ(R.NombreSemainesAttendu, 20);
  // Without any floating course this number is -1, not 0, while the minimum and maximum stay at 0.
  EXPECT_EQ(R.NombreSemainesFlottant, -1);
  EXPECT_EQ(R.SemainesFlottant, D{});
  EXPECT_EQ(R.SemainesDisponibles, S(21, 52));
  EXPECT_EQ(R.SemainesNonCommunes, D{});
  EXPECT_EQ(R.SemainesOccupees, S(1, 20));
  // The placed weeks 1 to 20 and the available weeks 21 to 52, less the locked 1 to 3.
  EXPECT_EQ(R.SemainesModifiables, S(4, 52));
  EXPECT_EQ(R.SemainesPlaceesNonCommunes, D{});
  EXPECT_EQ(R.SemainesHorsVerrou, S(4, 20));
  SansVerrou(R);
}

// Six weeks to place among weeks 1 to 30, placed on weeks 5 to 10, any number of weeks (mode 2).
TEST_F(TEssaiResume, UnCoursSimpleFlottant) {
  Changer(Cours, [](TypeCours& C) {
    C.Flottant = 1;
    C.ModeSemaines = 2;
    C.Semaines = S(1, 30);
    C.SemainesPlacees = S(5, 10);
    C.NombreSemaines = 6;
  });
  const ResumeSemainesCours R = Resume(Cours);
  EXPECT_EQ(R.NombreFlottants, 1);
  EXPECT_EQ(R.NombreAvecSemainesPlacees, 1);
  EXPECT_EQ(R.NombreFlottantsBis, 1);
  EXPECT_EQ(R.MinimumSemaines, 6);
  EXPECT_EQ(R.MaximumSemaines, 999);
  EXPECT_EQ(R.NombreSemainesAttendu, 6);
  EXPECT_EQ(R.NombreSemainesFlottant, 6);
  EXPECT_EQ(R.SemainesFlottant, S(1, 30));
  // Weeks 1 to 52 less the placed 5 to 10 and the locked 1 to 3. Weeks 31 to 52 count as available
  // although the course may not use them.
  EXPECT_EQ(R.SemainesDisponibles, S(4, 4) | S(11, 52));
  EXPECT_EQ(R.SemainesNonCommunes, D{});
  EXPECT_EQ(R.SemainesOccupees, S(5, 10));
  // Here the course's own weeks 1 to 30 are the bound, so weeks 31 to 52 are available but not
  // modifiable.
  EXPECT_EQ(R.SemainesModifiables, S(4, 30));
  EXPECT_EQ(R.SemainesHorsVerrou, S(4, 30));
  SansVerrou(R);
  // Not placed any more: at least one week; its weeks bound the number.
  Changer(Cours, [](TypeCours& C) {
    C.ModeSemaines = 0;
    C.Etat = EC_APoser;
    C.SemainesPlacees = {};
  });
  const ResumeSemainesCours R2 = Resume(Cours);
  EXPECT_EQ(R2.MinimumSemaines, 1);
  EXPECT_EQ(R2.MaximumSemaines, 30);
  EXPECT_EQ(R2.NombreAvecSemainesPlacees, 0);
  // With no placement nothing is modifiable, even though weeks 4 to 30 are unlocked.
  EXPECT_EQ(R2.SemainesModifiables, D{});
}

// Placed over weeks 1 to 52, split into weeks 1 to 5 and 6 to 52: no placed week is common to both
// pieces.
TEST_F(TEssaiResume, UnCoursFractionneEtSesPieces) {
  const TypeResultatFractionnement F = Scinder(Cours, 5);
  ASSERT_NE(F[0], 0u);
  ASSERT_NE(F[1], 0u);
  // The search for the parent starts from the current record and moves to what it finds, so the
  // piece has to be made current first.
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), F[0]));
  ASSERT_TRUE(TrouverCoursParent());
  const uint32_t Parent = TableCours.NumeroCourant();
  ASSERT_NE(Parent, F[0]);

  const ResumeSemainesCours P = Resume(Parent);
  EXPECT_EQ(P.NombreFlottants, 0);
  // The two placed pieces are counted, and the parent adds nothing for itself.
  EXPECT_EQ(P.NombreAvecSemainesPlacees, 2);
  EXPECT_EQ(P.NombreSemainesAttendu, 52);
  EXPECT_EQ(P.SemainesDisponibles, D{});
  EXPECT_EQ(P.SemainesOccupees, S(1, 52));
  // Empty for the parent although weeks 4 to 52 are unlocked; the first piece below does have
  // modifiable weeks.
  EXPECT_EQ(P.SemainesModifiables, D{});
  EXPECT_EQ(P.SemainesPlaceesNonCommunes, S(1, 52));
  EXPECT_EQ(P.SemainesHorsVerrou, S(4, 52));
  SansVerrou(P);

  const ResumeSemainesCours A = Resume(F[0]);
  EXPECT_EQ(A.NombreAvecSemainesPlacees, 1);
  EXPECT_EQ(A.NombreSemainesAttendu, 52) << "the parent's number of weeks";
  EXPECT_EQ(A.SemainesDisponibles, D{}) << "the parent is placed on every week";
  EXPECT_EQ(A.SemainesOccupees, S(1, 5));
  EXPECT_EQ(A.SemainesModifiables, S(4, 5));
  EXPECT_EQ(A.SemainesPlaceesNonCommunes, D{});
  EXPECT_EQ(A.SemainesHorsVerrou, S(4, 5));
  SansVerrou(A);

  // The set is narrowed in place: it starts with every week, and the pieces' 1 to 5 and 6 to 52
  // leave nothing in common. The parent must be current at the call.
  D Communes = S(1, 52);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Parent));
  SemainesCommunesPieces(1, Communes);
  EXPECT_EQ(Communes, D{});
  EXPECT_EQ(TableCours.NumeroCourant(), Parent);
  // The assignment is evaluated first and yields the variable itself, so the call receives week 7
  // by reference. Mode 1 would have emptied it.
  SemainesCommunesPieces(3, Communes = S(7, 7));
  EXPECT_EQ(Communes, S(7, 7)) << "another mode does nothing";
}

// A floating split: the pieces float too, each counted.
TEST_F(TEssaiResume, UnParentFlottantCompteSesPieces) {
  const TypeResultatFractionnement F = Scinder(Cours, 5);
  ASSERT_NE(F[0], 0u);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), F[0]));
  ASSERT_TRUE(TrouverCoursParent());
  const uint32_t Parent = TableCours.NumeroCourant();
  for (const uint32_t N : {Parent, F[0], F[1]}) Changer(N, [](TypeCours& C) { C.Flottant = 1; });
  // Only the allowed weeks shrink; the placed ones are untouched, so the piece still counts as
  // placed.
  Changer(F[1], [](TypeCours& C) { C.Semaines = S(6, 40); });
  const ResumeSemainesCours P = Resume(Parent);
  EXPECT_EQ(P.NombreFlottants, 2);
  EXPECT_EQ(P.NombreAvecSemainesPlacees, 2);
  EXPECT_EQ(P.MinimumSemaines, 52);
  EXPECT_EQ(P.MaximumSemaines, 52);
  // Weeks 41 to 52 are included although neither piece allows them any more.
  EXPECT_EQ(P.SemainesNonCommunes, S(1, 52)) << "the pieces have no week in common";
  const ResumeSemainesCours B = Resume(F[1]);
  EXPECT_EQ(B.NombreFlottants, 1);
  // The two 52s cancel out, leaving the piece's own floating number of weeks as its maximum.
  EXPECT_EQ(B.MaximumSemaines, 52 - 52 + B.NombreSemainesFlottant);
  EXPECT_EQ(B.SemainesFlottant, S(6, 40));
  EXPECT_EQ(B.SemainesHorsVerrou, S(4, 52)) << "a floating piece takes its parent's weeks";
  SansVerrou(B);
}

// An object that counts its destructions.
int GDetruits = 0;
class TObjetCompte : public TObjetInterfacable {
 public:
  ~TObjetCompte() override { ++GDetruits; }
};

TEST(LibererDetailsCours, LibereChaqueMaillonEtLesObjetsPossedesSeulement) {
  GDetruits = 0;
  // A local object, which the list must not delete. Its own destruction comes at the end of the
  // test, after the count has been checked.
  TObjetCompte Garde;
  TypeDetailCours* Liste = nullptr;
  for (int i = 0; i < 3; ++i) {
    auto* Detail = new TypeDetailCours;
    Detail->Suivant = Liste;
    Detail->Tableaux[0] = AllouerMotsPlaces();
    Detail->Tableaux[5] = AllouerMotsPlaces();
    // The middle link is the one that does not own its object, so freeing has to carry on past it
    // to reach the last link.
    Detail->ObjetPossede = i != 1;
    Detail->Objet = i == 1 ? static_cast<TObjetInterfacable*>(&Garde) : new TObjetCompte;
    Liste = Detail;
  }
  LibererListeDetailsCours(Liste);
  EXPECT_EQ(Liste, nullptr);
  EXPECT_EQ(GDetruits, 2) << "the object not owned stays";
  TypeDetailCours* Rien = nullptr;
  // A null detail is accepted and stays null.
  LibererDetailCours(Rien);
  EXPECT_EQ(Rien, nullptr);
}

}  // namespace essai_ResumeSemainesCours
