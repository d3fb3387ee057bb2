// The seam between the courses and the placement engine: the two period records are their payload's
// bytes, a context frees its lists, nothing happens while no engine is registered, and the engine the
// tests of the course operations plug in changes exactly the fields the placement is known to change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "model/placement/ServicePlacement.h"
#include "model/resources/Cours.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/model/OctetsEssai.h"

namespace {

using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;

// Copies the object's raw memory, bytes between and after the fields included, so a comparison
// with it checks the whole record and not just its named fields.
Octets OctetsDe(const void* Adresse, size_t Taille) {
  const auto* P = static_cast<const uint8_t*>(Adresse);
  return Octets(P, P + Taille);
}
Octets SemainesEnOctets(const TypeDomaineHebdomadaire& S) { return OctetsDe(S.Octets, sizeof S.Octets); }

// Pins the byte layout: the expected bytes are joined in field order, so adding, moving or
// resizing a field breaks the test. The week sets differ from one another, so two of them swapped
// would show.
TEST(ServicePlacement, LesEnregistrementsDePeriodeSontLeursOctets) {
  TypeModificationPeriodeCours M;
  M.SemainesAjoutees = TypeDomaineHebdomadaire::Semaines(1, 2);
  M.SemainesRetirees = TypeDomaineHebdomadaire::Semaines(3, 3);
  M.SemainesPlaceesAjoutees = TypeDomaineHebdomadaire::Semaines(8, 9);
  M.SemainesPlaceesRetirees = TypeDomaineHebdomadaire::Semaines(52, 52);
  M.SansSemainesPlacees = 1;
  M.NombreSemaines = -2;
  M.RetirerDesRessources = 1;
  M.EtatsModifiables = 0x22;
  M.IgnorerJoursFeries = 1;
  M.PlaceCible = 0x01020304;
  // With the four week sets at 7 bytes each, the first flag is at offset 28, the count at 32, the
  // byte 0x22 at 37 and the target place at 40, 44 bytes in all.
  EXPECT_EQ(OctetsDe(&M, sizeof M),
            (SemainesEnOctets(M.SemainesAjoutees) + SemainesEnOctets(M.SemainesRetirees) +
                SemainesEnOctets(M.SemainesPlaceesAjoutees) + SemainesEnOctets(M.SemainesPlaceesRetirees) +
                Octets{1, 0, 0, 0} + LE32(-2) + Octets{1, 0x22, 1, 0} + LE32(0x01020304)));

  TypeChangementPeriodeRessource C;
  C.SemainesAjout = TypeDomaineHebdomadaire::Semaines(1, 52);
  C.SemainesRetrait = TypeDomaineHebdomadaire::Semaines(10, 12);
  C.CreerRelation = 1;
  C.ForcerRetrait = 1;
  C.NombreCoursModifies = 7;
  // After two week sets of 7 bytes, the two flags set above are the 1s at offsets 14 and 16; the
  // bytes left unset must be zero, and the count starts at 20, which makes 24 bytes.
  EXPECT_EQ(OctetsDe(&C, sizeof C), (SemainesEnOctets(C.SemainesAjout) + SemainesEnOctets(C.SemainesRetrait) +
                                     Octets{1, 0, 1, 0, 0, 0} + LE32(7)));
}

TEST(ServicePlacement, UnContexteNaitVideEtSeLibere) {
  std::unique_ptr<TContexteModificationPeriode> M = CreerContexteModificationPeriode();
  ASSERT_NE(M, nullptr);
  // Compares all 44 bytes with zero, so a byte that belongs to no named field must be cleared too.
  EXPECT_EQ(OctetsDe(&M->Enregistrement, sizeof M->Enregistrement), Octets(44, 0));
  EXPECT_EQ(M->CoursDemandes.Nombre, 0);
  EXPECT_EQ(M->CoursNonModifies.Nombre, 0);
  EnsembleAjouter(5, M->CoursDemandes);  // the lists go with the context (the sanitizer checks)
  // Takes the owning pointer itself and leaves it null, which the next check relies on.
  LibererContexteModificationPeriode(M);
  EXPECT_EQ(M, nullptr);

  std::unique_ptr<TContexteChangementPeriode> C = CreerContexteChangementPeriode();
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(OctetsDe(&C->Enregistrement, sizeof C->Enregistrement), Octets(24, 0));
  EnsembleAjouter(9, C->CoursNonModifies);
  LibererContexteChangementPeriode(C);
  EXPECT_EQ(C, nullptr);
}

// Each output starts with a non-zero value, so finding it empty or zero afterwards proves the call
// cleared it rather than left it alone.
TEST(ServicePlacement, SansMoteurRienNeSeFait) {
  // Registering returns the engine that was there before; it is kept so that the last line can put
  // it back for the tests that follow.
  IPlacementCours* const Avant = EnregistrerPlacementCours(nullptr);
  TResultPoserCoursCourant R{3, 4};
  EXPECT_EQ(PoserCoursCourant(0, EC_Pose, 1, 0, DomaineToutesSemaines, false, &R, false), 0);
  EXPECT_EQ(R.Cours1, 0u);
  EXPECT_EQ(R.Cours2, 0u);
  TypeDomaineHebdomadaire S = DomaineToutesSemaines;
  EXPECT_FALSE(SemainesRessourceDansCours(true, S));
  EXPECT_TRUE(S.EstVide());
  S = DomaineToutesSemaines;
  CalculerSemainesRessourceCours(false, DomaineToutesSemaines, 0, S, 0);
  EXPECT_TRUE(S.EstVide());
  TContexteModificationPeriode M;
  EXPECT_FALSE(ModifierPeriodeCours(M));
  TypeChangementPeriodeRessource C;
  C.NombreCoursModifies = 3;
  EXPECT_FALSE(ChangerPeriodeCoursCourant(C));
  EXPECT_EQ(C.NombreCoursModifies, 0);
  // The null returned here shows that no call above registered an engine.
  EXPECT_EQ(EnregistrerPlacementCours(Avant), nullptr);
}

// Reads the globals without setting them first, so a test that changes them must restore them or
// this one depends on the order of the run.
TEST(ServicePlacement, LesOptionsCommencentAuxValeursParDefaut) {
  EXPECT_FALSE(OptionPlacementCours);
  EXPECT_EQ(BlocOptionsPlacement.CompterCoursNonPlaces, 1);
  EXPECT_EQ(BlocOptionsPlacement.GarderJoursFeries, 0);
}

// Adds nothing to its base; it gives these tests a suite of their own, since one suite cannot mix
// TEST and TEST_F.
class TEssaiServicePlacement : public essai_generateur::TEssaiCommandes {};

// The fake placement the course operations are tested with: each case from a course placed at place 0
// over weeks 1 to 52; the row is broadcast once as changed.
TEST_F(TEssaiServicePlacement, LeFauxMoteurChangeLesChampsDeLaPose) {
  struct TypeCas {
    const char* Quoi;
    uint8_t Etat;
    int32_t Place;  // -1: not placed
    TypeDomaineHebdomadaire Semaines;
    uint8_t EtatAttendu;
    int32_t PlaceAttendue;  // -1: not placed
    TypeDomaineHebdomadaire PlaceesAttendues;
  };
  // In the second case, weeks 1 to 52 less 1 to 10 leave 11 to 52, so the course keeps its state
  // and place 0. In the third no week is left, so state and place change as well.
  const std::vector<TypeCas> Cas = {
      {"moved", EC_Impose, 5, Semaines(1, 52), EC_Impose, 5, Semaines(1, 52)},
      {"unplaced on some weeks", EC_APoser, -1, Semaines(1, 10), EC_Pose, 0, Semaines(11, 52)},
      {"unplaced on every week", EC_APoser, -1, Semaines(1, 52), EC_APoser, -1, {}},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    // A new course for each case, so that none starts from what the previous one changed.
    const uint32_t N = NouveauCours();
    ASSERT_NE(N, 0u);
    // Drops whatever was logged while the course was made, so the counts below cover the placement
    // call alone.
    Serveur.Ordres.clear();
    Placement.Appels.clear();
    const int32_t Place = C.Place < 0 ? PlaceNonPlacee : C.Place;
    // No course number is passed: the call works on the current course, the one just created, and
    // the recorded call is checked against it below.
    EXPECT_EQ(PoserCoursCourant(0, C.Etat, 1, Place, C.Semaines, false, nullptr, false), 1);
    ASSERT_EQ(Placement.Appels.size(), 1u);
    EXPECT_EQ(Placement.Appels[0].Cours, N);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), N));
    const TypeCours& L = TableCours.Ligne();
    EXPECT_EQ(L.Etat, C.EtatAttendu);
    EXPECT_EQ(L.Place, C.PlaceAttendue < 0 ? PlaceNonPlacee : C.PlaceAttendue);
    EXPECT_EQ(L.SemainesPlacees, C.PlaceesAttendues);
    // Unplacing takes weeks from the placed ones only; the course's own weeks stay whole in each
    // case.
    EXPECT_EQ(L.Semaines, DomaineToutesSemaines);
    EXPECT_EQ(Ordres(), (std::vector<essai_generateur::TypeOrdreAttendu>{{27, essai_generateur::Mod}}));
  }
}

}  // namespace
