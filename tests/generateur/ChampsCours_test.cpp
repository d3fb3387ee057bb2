// The field, placement, state and resource commands of the courses on the generator's unit base with
// the placement fake: the weeks a change lands on (split and merged back), the rows it refuses, the
// answers, the state rules, the duration's shift and bounds, the replacement of resources, and the
// courses' part of the deletion of a weighting, a typology or a grouping.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/placement/Diagnostics.h"
#include "model/resources/CommandesCoursChamps.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/Matieres.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "tests/generateur/CoursFractionnesEssai.h"

namespace {

using essai_generateur::TEssaiCoursFractionnes;
using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;

// The rights of a user of code Code, who may modify courses or not.
class TDroitsChamps final : public TDroitsServeur {
 public:
  // Tests change Modifier and Code on the fixture's object while it is registered, and the next
  // command reads the new values through these two methods.
  bool PeutModifierCours() override { return Modifier; }
  std::string CodeUtilisateurCourant() override { return Code; }
  bool Modifier = true;
  // This code is set against the owner of a course whose ModeAcces is 1: with "ABC", a course
  // owned by "XYZ" is refused.
  std::string Code = "SPR";
};

// A placement whose values per place show Occupee taken on every week.
class TPlacementOccupant final : public essai_generateur::TPlacementEssai {
 public:
  // The filters and the domain passed in are ignored: one place is marked taken over all the
  // weeks, so the caller's result depends on Occupee alone.
  void CalculerValeursPlacesCoursCourant(bool, bool, bool, bool, const TypeDomaineHebdomadaire&) override {
    if (!ValPlaces) return;
    ValPlaces->Masque = DomaineToutesSemaines;
    ValPlaces->Occuper(Occupee, DomaineToutesSemaines);
  }
  int32_t Occupee = 0;
};

// The lines traced for the boxes nobody is asked.
std::vector<std::string> GTraces;

// A placement that refuses every placing, as the interim one does.
class TPlacementRefusant final : public essai_generateur::TPlacementEssai {
 public:
  int32_t PoserCoursCourant(uint8_t, uint8_t, uint8_t, int32_t, const TypeDomaineHebdomadaire&, bool,
                            TResultPoserCoursCourant* Resultat, bool) override {
    // The result is emptied as well as 0 returned, so a caller that reads it after the refusal
    // finds no leftover values.
    if (Resultat) *Resultat = {};
    return 0;
  }
};

// Tests write rows directly with Changer, run one command through Sur, then compare the rows, the
// orders sent (Serveur.Ordres) and the answer (Serveur.Reponses). The rights, the current domain
// and the place values are shared with the code under test, so SetUp saves what TearDown puts
// back.
class TEssaiChampsCours : public TEssaiCoursFractionnes {
 protected:
  void SetUp() override {
    TEssaiCoursFractionnes::SetUp();
    FDroitsAvant = EnregistrerDroitsRequete(&Droits);
    FDomaineAvant = DomaineCourant;
    DomaineCourant = DomaineToutesSemaines;
    // A fatal failure here ends SetUp, but TearDown still runs, which is why it tests ValPlaces
    // again before using it.
    ASSERT_TRUE(ValPlaces);
    FMasqueAvant = ValPlaces->Masque;
    FPlacementInteractifAvant = PlacementInteractif;
    ValPlaces->Vider(0);
    // The test's course: placed at place 10 over weeks 1 to 30, two places long.
    Changer(Cours, [](TypeCours& C) {
      C.Semaines = C.SemainesPlacees = TypeDomaineHebdomadaire::Semaines(1, 30);
      C.NombreSemaines = 30;
      // With a length of 2 the course covers places 10 and 11; several expected places below are
      // worked out from this.
      C.Place = 10;
      C.Duree = 2;
    });
    ASSERT_TRUE(CreerPonderation(54321));
    // The creation leaves its row current, so the record number has to be taken before the table
    // moves.
    Ponderation = TablePonderations.NumeroCourant();
  }
  void TearDown() override {
    if (ValPlaces) {
      ValPlaces->Vider(0);
      ValPlaces->Masque = FMasqueAvant;
    }
    PlacementInteractif = FPlacementInteractifAvant;
    DomaineCourant = FDomaineAvant;
    // The registered rights object is a member of this fixture, so its registration must end
    // before the fixture is destroyed.
    EnregistrerDroitsRequete(FDroitsAvant);
    TEssaiCoursFractionnes::TearDown();
  }

  // Runs Operation on course record C as the handler does (the courses' position kept), with
  // DomaineCourant = D; what it sent is kept.
  template <class F>
  bool Sur(uint32_t C, const TypeDomaineHebdomadaire& D, F&& Operation) {
    // Emptied before each run, so that what a test reads afterwards comes from this operation
    // alone and not from its preparation or an earlier row.
    Serveur.Ordres.clear();
    Serveur.Reponses.clear();
    // The commands take the weeks they act on from this global. It is left at D after the run;
    // TearDown restores it.
    DomaineCourant = D;
    TRetourPosition Retour(TableCours);
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), C));
    const bool R = Operation();
    // A refused operation must close the levels it opened just as a successful one does, so both
    // counters are checked after every run.
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    EXPECT_EQ(NiveauTraitementCours(), 0u);
    return R;
  }
  template <class F>
  bool Sur(uint32_t C, F&& Operation) {
    return Sur(C, DomaineToutesSemaines, std::forward<F>(Operation));
  }
  // A set of course records, freed with the test.
  TypeEnsembleTrie& Liste(std::initializer_list<uint32_t> Cours) {
    // Each set lives behind its own pointer, so a reference returned earlier stays valid when the
    // vector grows for the next list.
    FListes.push_back(std::make_unique<TEnsemble>());
    for (const uint32_t C : Cours) EnsembleAjouter(C, FListes.back()->E);
    return FListes.back()->E;
  }
  // The one answer: its status then its data.
  Octets Reponse() const {
    EXPECT_EQ(Serveur.Reponses.size(), 1u);
    // The failure is already recorded; returning early avoids indexing an answer that is not
    // there.
    if (Serveur.Reponses.size() != 1) return {};
    return Octets{Serveur.Reponses[0].Statut} + Serveur.Reponses[0].Donnees;
  }
  // Answers name a course by its Ident, not by the record number the tests work with.
  static Octets UnCours(uint8_t Statut, uint32_t C) { return Octets{Statut} + LE32(IdentCours(C)); }
  static Octets EnsembleDe(std::vector<uint32_t> Cours) {
    // The count comes first, then one Ident per course in the order given, after a status of 1.
    // Two courses make 1 + 4 + 8 = 13 bytes, and no course makes the status and a zero count.
    Octets R = LE32(static_cast<int64_t>(Cours.size()));
    for (const uint32_t C : Cours) R = R + LE32(IdentCours(C));
    return Octets{1} + R;
  }
  // A new course like the test's own; its record.
  uint32_t AutreCours() {
    const uint32_t C = NouveauCours();
    // Just the weeks are aligned with the test's course; the place and the length stay those
    // NouveauCours gave.
    Changer(C, [](TypeCours& L) {
      L.Semaines = L.SemainesPlacees = TypeDomaineHebdomadaire::Semaines(1, 30);
      L.NombreSemaines = 30;
    });
    return C;
  }
  static uint32_t Regroupement(std::string_view Nom) {
    // The search moves through the groupings, and this puts the table back where the caller had
    // it, on either return.
    TRetourPosition Retour(TableRegroupementsCours);
    for (const uint32_t G : TableRegroupementsCours.Tous())
      if (XiAllerA(TableRegroupementsCours.Magasin(), G) && VueChaineCourte(TableRegroupementsCours.Ligne().Nom) == Nom)
        return G;
    return 0;
  }
  static uint32_t NouveauRegroupement(std::string_view Nom) {
    // The new row stays current, which a caller may use to read its Ident straight away.
    return CreerRegroupementCours(Nom) ? TableRegroupementsCours.NumeroCourant() : 0;
  }

  TDroitsChamps Droits;
  uint32_t Ponderation = 0;

 private:
  // Ties the set's initialisation and release to one object's life. A copy would release the same
  // set twice, so the objects are held by unique_ptr and not copied.
  struct TEnsemble {
    TypeEnsembleTrie E;
    TEnsemble() { EnsembleInitialiser(E); }
    ~TEnsemble() { EnsembleLiberer(E); }
  };
  std::vector<std::unique_ptr<TEnsemble>> FListes;
  IDroitsRequete* FDroitsAvant = nullptr;
  TypeDomaineHebdomadaire FDomaineAvant, FMasqueAvant;
  bool FPlacementInteractifAvant = false;
};

// ---- Fields on weeks ---------------------------------------------------------------------------------

TEST_F(TEssaiChampsCours, UnePonderationSurDesSemainesScindeLeCoursPuisLaCompactionLeRecoud) {
  // Weeks 1 to 10 of a course that runs over 1 to 30: the course becomes a parent with two pieces,
  // 1 to 10 carrying the new weighting and 11 to 30 keeping the old one.
  ASSERT_TRUE(Sur(Cours, Semaines(1, 10), [&] { return ModifierPonderationCours(Ponderation); }));
  const std::vector<uint32_t> Pieces = PiecesDe(Cours);
  ASSERT_EQ(Pieces.size(), 2u);
  uint32_t Portee = 0;
  // The piece is recognised by its weeks, so the test does not rely on the order in which PiecesDe
  // returns them.
  for (const uint32_t P : Pieces)
    if (Ligne(P).Semaines == Semaines(1, 10)) Portee = P;
  ASSERT_NE(Portee, 0u);
  EXPECT_EQ(Ligne(Portee).Ponderation, Ponderation);
  EXPECT_EQ(Ligne(Cours).GenreCours, GC_Parent);
  EXPECT_EQ(Reponse(), UnCours(1, Portee));  // answered before the compaction, on the piece
  // The parent took the weighting too (the compaction then rebuilt it from its pieces).
  bool ParentEcrit = false;
  // The parent's own write can no longer be seen in its row, so it is looked for among the orders
  // sent. The row in an order holds the weighting's Ident, hence the conversion from the record
  // number before comparing.
  for (const essai_tables::TypeOrdre& O : Serveur.Ordres)
    ParentEcrit = ParentEcrit || (O.Table == TableCours.Numero() && O.Operation == OperationModification &&
                                  O.Ident == static_cast<uint32_t>(IdentCours(Cours)) &&
                                  LireLE<uint32_t>(O.Ligne.data() + disque_cours::Ponderation) ==
                                      static_cast<uint32_t>(TablePonderations.IdentDe(Ponderation, 0)));
  EXPECT_TRUE(ParentEcrit);

  // The other weeks get the same weighting: the two pieces are alike again and merge.
  uint32_t Autre = Pieces[0] == Portee ? Pieces[1] : Pieces[0];
  ASSERT_TRUE(Sur(Autre, Semaines(11, 30), [&] { return ModifierPonderationCours(Ponderation); }));
  // The record that was the parent is the one that survives as the simple course, with its 30
  // weeks whole again.
  EXPECT_EQ(Ligne(Cours).GenreCours, GC_Simple);
  EXPECT_EQ(Ligne(Cours).Ponderation, Ponderation);
  EXPECT_EQ(Ligne(Cours).Semaines, Semaines(1, 30));
  EXPECT_TRUE(PiecesDe(Cours).empty());
}

TEST_F(TEssaiChampsCours, DesSemainesHorsDuCoursNeChangentRien) {
  // The course runs over weeks 1 to 30, so weeks 40 to 45 touch none of it. The command still
  // answers, with status 0 and the course.
  const uint32_t Avant = Ligne(Cours).Ponderation;
  EXPECT_FALSE(Sur(Cours, Semaines(40, 45), [&] { return ModifierPonderationCours(Ponderation); }));
  EXPECT_EQ(Ligne(Cours).Ponderation, Avant);
  EXPECT_EQ(Ligne(Cours).GenreCours, GC_Simple);
  EXPECT_EQ(Reponse(), UnCours(0, Cours));
  EXPECT_TRUE(Serveur.Ordres.empty());
}

TEST_F(TEssaiChampsCours, LesLignesNommeesDoiventExisterSaufAucuneOuPermise) {
  ASSERT_TRUE(CreerTypologieCours("Cm", 1));
  const uint32_t Typologie = TableTypologiesCours.NumeroCourant();
  // A record number that is expected to exist in neither table.
  const uint32_t Absente = 9999;
  struct TypeCas {
    const char* Quoi;
    std::function<bool()> Operation;
    bool Resultat;
    std::function<uint32_t()> Champ;
    uint32_t Attendu;
  };
  const auto Typo = [this] { return Ligne(Cours).Typologie; };
  const auto Pond = [this] { return Ligne(Cours).Ponderation2; };
  // Read before any row runs, since the refused rows must find these values unchanged.
  const uint32_t TypologieAvant = Typo(), Ponderation2Avant = Pond();
  const std::vector<TypeCas> Cas = {
      {"une typologie qui n'existe pas", [&] { return ModifierTypologieDuCours(Absente); }, false, Typo,
       TypologieAvant},
      {"une seconde ponderation qui n'existe pas", [&] { return ModifierPonderation2Cours(Absente); }, false, Pond,
       Ponderation2Avant},
      {"une typologie", [&] { return ModifierTypologieDuCours(Typologie); }, true, Typo, Typologie},
      {"aucune typologie", [&] { return ModifierTypologieDuCours(0); }, true, Typo, 0},
      {"une seconde ponderation", [&] { return ModifierPonderation2Cours(Ponderation); }, true, Pond, Ponderation},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    // The rows run in order on one course: the refusals come first, while the fields still hold
    // their first values, and the row that removes the typology follows the one that sets it.
    EXPECT_EQ(Sur(Cours, C.Operation), C.Resultat);
    EXPECT_EQ(C.Champ(), C.Attendu);
    EXPECT_EQ(Ligne(Cours).GenreCours, GC_Simple);  // every week asked: nothing to split
  }
}

// The weighting is asked for every week on the parent, but its pieces have different subjects: the
// command returns true, yet neither the parent nor a piece changes.
TEST_F(TEssaiChampsCours, UnParentDontLesPiecesDifferentEnMatiereResteTel) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  uint32_t AutreMatiere = 0;
  // Any subject other than the course's own will do; the loop keeps the last one it meets.
  for (const uint32_t M : TableMatieres.Tous())
    if (M != Ligne(Cours).Matiere) AutreMatiere = M;
  ASSERT_NE(AutreMatiere, 0u);
  Changer(R[0], [&](TypeCours& C) { C.Matiere = AutreMatiere; });
  Changer(Cours, [](TypeCours& C) { C.Differences = DifferenceRessources; });
  const uint32_t Avant = Ligne(Cours).Ponderation;
  EXPECT_TRUE(Sur(Cours, [&] { return ModifierPonderationCours(Ponderation); }));
  for (const uint32_t C : {Cours, R[0], R[1]}) EXPECT_EQ(Ligne(C).Ponderation, Avant);
}

// The list form differs from the single one: when no course has the asked weeks it returns true
// with a count of zero, where the single form returns false with status 0.
TEST_F(TEssaiChampsCours, LaListeRepondLesCoursChangesEtUnCompteNulQuandAucunNeConvient) {
  const uint32_t Autre = AutreCours();
  EXPECT_TRUE(Sur(Cours, Semaines(40, 45), [&] { return ModifierPonderationListe(Liste({Cours, Autre}), Ponderation); }));
  EXPECT_EQ(Reponse(), EnsembleDe({}));
  EXPECT_TRUE(Serveur.Ordres.empty());

  EXPECT_TRUE(Sur(Cours, [&] { return ModifierPonderationListe(Liste({Cours, Autre}), Ponderation); }));
  EXPECT_EQ(Reponse(), EnsembleDe({Cours, Autre}));
  EXPECT_EQ(Ligne(Autre).Ponderation, Ponderation);
}

TEST_F(TEssaiChampsCours, UnMemoEgalNeChangeRienEtUnAutreEstPose) {
  // The course already has the memo "Latin": the command succeeds and answers for the course, but
  // no row is written.
  EXPECT_TRUE(Sur(Cours, [] { return ModifierMemoCours("Latin"); }));
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(Reponse(), UnCours(1, Cours));
  EXPECT_TRUE(Sur(Cours, [] { return ModifierMemoCours("Grec"); }));
  EXPECT_EQ(MemoDe(Cours), "Grec");
}

// ---- Fields on the whole course ---------------------------------------------------------------------

TEST_F(TEssaiChampsCours, LeModeUnSansProprietaireDonneSPREtUnCodeLeRemplace) {
  struct TypeCas {
    const char* Code;
    const char* ProprietaireAvant;
    const char* Attendu;
  } Cas[] = {{"", "", "SPR"}, {"ABC", "", "ABC"}, {"", "XYZ", "XYZ"}};
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Code);
    // The previous row left the mode at 1 and an owner, so both are set again for each case.
    Changer(Cours, [&](TypeCours& L) {
      L.ModeAcces = 0;
      EcrireChaineCourte(L.Proprietaire, C.ProprietaireAvant);
    });
    // The user takes the code of the existing owner, so that the change is allowed and the owner
    // rule alone is tested.
    Droits.Code = C.ProprietaireAvant[0] ? C.ProprietaireAvant : "SPR";
    EXPECT_TRUE(Sur(Cours, [&] { return ModifierDroitsAccesCours(1, C.Code); }));
    EXPECT_EQ(Ligne(Cours).ModeAcces, 1);
    EXPECT_EQ(VueChaineCourte(Ligne(Cours).Proprietaire), C.Attendu);
    EXPECT_TRUE(Serveur.Reponses.empty());  // the bare status
  }
}

TEST_F(TEssaiChampsCours, LEffectifEgalNePousseRien) {
  // The course starts with an Effectif of 0, so asking for 0 sends no order, while 25 sends
  // exactly one.
  EXPECT_TRUE(Sur(Cours, [] { return ModifierEffectifCours(0); }));
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_TRUE(Sur(Cours, [] { return ModifierEffectifCours(25); }));
  EXPECT_EQ(Ligne(Cours).Effectif, 25);
  EXPECT_EQ(Serveur.Ordres.size(), 1u);
}

TEST_F(TEssaiChampsCours, LeDernierCoursDUnRegroupementLeSupprime) {
  const uint32_t G = NouveauRegroupement("A"), Autre = AutreCours();
  ASSERT_NE(G, 0u);
  ASSERT_TRUE(Sur(Cours, [&] { return ModifierRegroupementCours(G); }));
  ASSERT_TRUE(Sur(Autre, [&] { return ModifierRegroupementCours(G); }));
  // A grouping that does not exist is refused and the course stays in the one it had.
  EXPECT_FALSE(Sur(Cours, [] { return ModifierRegroupementCours(9999); }));
  EXPECT_EQ(Ligne(Cours).Regroupement, G);
  ASSERT_TRUE(Sur(Cours, [] { return ModifierRegroupementCours(0); }));
  EXPECT_EQ(Regroupement("A"), G);  // still held by the other course
  // The last course leaves, so no course names the grouping any more and its row is deleted with
  // the change.
  ASSERT_TRUE(Sur(Autre, [] { return ModifierRegroupementCours(0); }));
  EXPECT_EQ(Regroupement("A"), 0u);
}

TEST_F(TEssaiChampsCours, LaGenerationNommeLeRegroupementApresLePlusGrandNumero) {
  ASSERT_NE(NouveauRegroupement("0001"), 0u);
  ASSERT_NE(NouveauRegroupement("0007"), 0u);
  const uint32_t ClasseA = Ressource("6e A"), ClasseB = Ressource("6e B");
  ASSERT_NE(ClasseA, 0u);
  ASSERT_NE(ClasseB, 0u);
  const uint32_t C2 = AutreCours(), C3 = AutreCours(), Seul = AutreCours();
  // Three courses share a class and, after the loop below, a subject. The fourth gets the same
  // subject but another class, so it has no partner.
  for (const uint32_t C : {Cours, C2, C3}) ASSERT_NE(Joindre(C, ClasseA), 0u);
  ASSERT_NE(Joindre(Seul, ClasseB), 0u);
  const uint32_t Matiere = Ligne(Cours).Matiere;
  for (const uint32_t C : {C2, C3, Seul}) Changer(C, [&](TypeCours& L) { L.Matiere = Matiere; });
  EXPECT_TRUE(Sur(Cours, [&] { return GenererRegroupements(Liste({Cours, C2, C3, Seul})); }));
  // The highest number in use is 7, not the count of groupings, which is 2: the next name is 8
  // written on four digits.
  const uint32_t G = Regroupement("0008");
  ASSERT_NE(G, 0u);
  for (const uint32_t C : {Cours, C2, C3}) EXPECT_EQ(Ligne(C).Regroupement, G);
  // A course alone with its class and subject gets no grouping.
  EXPECT_EQ(Ligne(Seul).Regroupement, 0u);
  EXPECT_TRUE(Serveur.Reponses.empty());
}

// ---- Placement and states ---------------------------------------------------------------------------

TEST_F(TEssaiChampsCours, PlacerGardeLesEtatsVerrouilles) {
  struct TypeCas {
    uint8_t Etat, Demande, Attendu;
  } Cas[] = {{EC_Impose, EC_Pose, EC_Impose}, {EC_TjsPose, EC_Pose, EC_TjsPose}, {EC_Pose, EC_Impose, EC_Impose}};
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(static_cast<int>(C.Etat));
    // From the second row on the course already stands at place 4; the state is the part each row
    // prepares anew.
    Changer(Cours, [&](TypeCours& L) { L.Etat = C.Etat; });
    EXPECT_TRUE(Sur(Cours, Semaines(1, 30), [&] { return PlacerCours(4, C.Demande, Semaines(1, 30), 0, false, false); }));
    EXPECT_EQ(Ligne(Cours).Etat, C.Attendu);
    EXPECT_EQ(Ligne(Cours).Place, 4);
    EXPECT_EQ(Reponse(), UnCours(1, Cours));
  }
  // Placing leaves this global set, which is why SetUp saves its value and TearDown restores it.
  EXPECT_TRUE(PlacementInteractif);
}

TEST_F(TEssaiChampsCours, UnePlaceOccupeeEstRefuseeSansReponse) {
  ValPlaces->Masque = DomaineToutesSemaines;
  // One taken week out of the thirty asked is enough to refuse the place.
  ValPlaces->Occuper(4, Semaines(5, 5));
  EXPECT_FALSE(Sur(Cours, Semaines(1, 30), [&] { return PlacerCours(4, EC_Pose, Semaines(1, 30), 0, false, false); }));
  EXPECT_EQ(Ligne(Cours).Place, 10);
  EXPECT_TRUE(Serveur.Reponses.empty());
  EXPECT_TRUE(Serveur.Ordres.empty());
  // Without control the place is not checked.
  EXPECT_TRUE(Sur(Cours, Semaines(1, 30), [&] { return PlacerCours(4, EC_Pose, Semaines(1, 30), 0, true, false); }));
  EXPECT_EQ(Ligne(Cours).Place, 4);
}

TEST_F(TEssaiChampsCours, SansDiagnosticsActifsLesFormesDiagnostiquesLisentLesValeursParPlace) {
  // Nothing reports to the diagnostics: they would find every place free.
  ASSERT_EQ(DiagnosticsPlacesActifs(), nullptr);
  TPlacementOccupant Occupant;
  // The registration returns the former placement. It is put back before the checks because
  // Occupant is a local object that must not stay registered.
  IPlacementCours* Avant = EnregistrerPlacementCours(&Occupant);
  Occupant.Occupee = 4;
  const bool Place = Sur(Cours, Semaines(1, 30), [&] { return PlacerCours(4, EC_Pose, Semaines(1, 30), 0, false, true); });
  // The course at place 10 may grow at its end up to place 12, which is taken.
  Occupant.Occupee = 12;
  int32_t Maximum = 0;
  // Sur expects an operation returning a bool, so the length comes out through the captured
  // variable.
  Sur(Cours, Semaines(1, 30), [&] {
    Maximum = DureeMaximale(false, false);
    return true;
  });
  EnregistrerPlacementCours(Avant);
  EXPECT_FALSE(Place);
  EXPECT_EQ(Ligne(Cours).Place, 10);
  EXPECT_EQ(Maximum, 3);
}

TEST_F(TEssaiChampsCours, UneMatiereQueCertainesPiecesNePrennentPasLeTraceEtRepondVrai) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  uint32_t AutreMatiere = 0;
  for (const uint32_t M : TableMatieres.Tous())
    if (M != Ligne(Cours).Matiere) AutreMatiere = M;
  ASSERT_NE(AutreMatiere, 0u);
  GTraces.clear();
  // The lambda captures nothing and writes to the global list; the former trace is put back before
  // the checks.
  const TypeTraceDialogues Avant = DefinirTraceDialogues([](std::string_view L) { GTraces.emplace_back(L); });
  const bool Resultat = Sur(Cours, Semaines(1, 10), [&] { return ModifierMatiereCoursSurSemaines(AutreMatiere); });
  DefinirTraceDialogues(Avant);
  EXPECT_TRUE(Resultat);
  // Weeks 1 to 10 are the first piece, which takes the subject. The second piece keeps its own,
  // which costs one traced line but not the success of the command.
  EXPECT_EQ(Ligne(R[0]).Matiere, AutreMatiere);
  EXPECT_NE(Ligne(R[1]).Matiere, AutreMatiere);
  EXPECT_EQ(GTraces.size(), 1u);
  EXPECT_EQ(Reponse(), UnCours(1, Cours));
}

// A place from a request: one the grid does not hold, or from which the course (2 places) would run
// past its day, is never given to the engine.
TEST_F(TEssaiChampsCours, UnePlaceHorsDeLaGrilleOuDuJourEstRefusee) {
  // Below the grid, just past its last place, and the last place of the first day, from which a
  // course of length 2 would need the first place of the next day.
  const int32_t Places[] = {-1, NombrePlaces, NombrePlacesParJour - 1};
  for (const int32_t Place : Places) {
    SCOPED_TRACE(Place);
    Placement.Appels.clear();
    // The control is switched off here and the place is refused all the same: these bounds are
    // checked whatever the flags.
    EXPECT_FALSE(Sur(Cours, Semaines(1, 30), [&] { return PlacerCours(Place, EC_Pose, Semaines(1, 30), 0, true, true); }));
    EXPECT_TRUE(Placement.Appels.empty());
    EXPECT_EQ(Ligne(Cours).Place, 10);
  }
}

TEST_F(TEssaiChampsCours, UnPlacementQueLeMoteurRefuseRepondFaux) {
  TPlacementRefusant Refus;
  IPlacementCours* Avant = EnregistrerPlacementCours(&Refus);
  const bool R = Sur(Cours, Semaines(1, 30), [&] { return PlacerCours(4, EC_Pose, Semaines(1, 30), 0, false, false); });
  EnregistrerPlacementCours(Avant);
  EXPECT_FALSE(R);
  // A refusal by the engine is answered with status 0 and the course, unlike a taken place, which
  // is refused without an answer.
  EXPECT_EQ(Reponse(), UnCours(0, Cours));
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(Ligne(Cours).Place, 10);
}

TEST_F(TEssaiChampsCours, DeplacerHorsGrilleRespecteLesEtatsProteges) {
  struct TypeCas {
    uint8_t Etat;
    bool Resultat;
    bool Repond;
    uint8_t EtatApres;
  } Cas[] = {{EC_Impose, false, false, EC_Impose},
             {EC_TjsPose, true, true, EC_APoser},
             {EC_APoser, false, false, EC_APoser}};
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(static_cast<int>(C.Etat));
    Changer(Cours, [&](TypeCours& L) {
      L.Etat = C.Etat;
      // A course still to be placed has neither a place nor placed weeks, so the row is kept
      // consistent with its state.
      L.Place = C.Etat == EC_APoser ? PlaceNonPlacee : 10;
      L.SemainesPlacees = C.Etat == EC_APoser ? TypeDomaineHebdomadaire{} : Semaines(1, 30);
    });
    // The argument is a set of states, one bit each: here EC_Impose is protected. EC_TjsPose is
    // not in the set, so that course leaves the grid and becomes EC_APoser; a course already off
    // the grid gives false without an answer.
    EXPECT_EQ(Sur(Cours, [] { return DeplacerHorsGrille(1u << EC_Impose); }), C.Resultat);
    EXPECT_EQ(Serveur.Reponses.size(), C.Repond ? 1u : 0u);
    EXPECT_EQ(Ligne(Cours).Etat, C.EtatApres);
  }
}

TEST_F(TEssaiChampsCours, RaccourcirAuDebutDecaleLaPlace) {
  struct TypeCas {
    bool AuDebut;
    int32_t Place;
  } Cas[] = {{true, 12}, {false, 10}};
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.AuDebut);
    // Length 4 from place 10 covers 10 to 13. Cut to 2 at the start, the course keeps 12 and 13
    // and so begins at 12; cut at the end, it keeps 10 and 11.
    Changer(Cours, [](TypeCours& L) {
      L.Place = 10;
      L.Duree = 4;
    });
    EXPECT_TRUE(Sur(Cours, Semaines(1, 30), [&] { return ModifierDureeCours(2, C.AuDebut, false); }));
    EXPECT_EQ(Ligne(Cours).Duree, 2);
    EXPECT_EQ(Ligne(Cours).Place, C.Place);
    EXPECT_EQ(Reponse(), UnCours(1, Cours));
  }
}

TEST_F(TEssaiChampsCours, LeControleDeDureeDonneSesCodes) {
  const uint32_t Refuse = AutreCours();
  // Owned by "XYZ" while the cases ask as "ABC", so this course is refused for its access and not
  // for its length.
  Changer(Refuse, [](TypeCours& L) {
    L.ModeAcces = 1;
    EcrireChaineCourte(L.Proprietaire, "XYZ");
  });
  Changer(Cours, [](TypeCours& L) { L.Place = 0; });  // so that the course may grow to the whole day
  struct TypeCas {
    const char* Quoi;
    uint32_t Cours;
    int32_t Duree;
    TypeDomaineHebdomadaire D;
    const char* Code;
    bool Modifier;
    uint8_t Attendu;
  };
  const std::vector<TypeCas> Cas = {
      {"cours absent", 9999, 2, Semaines(1, 30), "ABC", true, ControleDureeCoursAbsent},
      {"sans droit", Cours, 2, Semaines(1, 30), "ABC", false, ControleDureeSansDroit},
      {"duree nulle", Cours, 0, Semaines(1, 30), "ABC", true, ControleDureeHorsJour},
      {"plus longue que le jour", Cours, NombrePlacesParJour + 1, Semaines(1, 30), "ABC", true, ControleDureeHorsJour},
      {"cours refuse", Refuse, 2, Semaines(1, 30), "ABC", true, ControleDureeCoursRefuse},
      {"toutes les semaines", Cours, 3, Semaines(1, 30), "ABC", true, ControleDureeComplete},
      {"une partie des semaines", Cours, 3, Semaines(1, 10), "ABC", true, ControleDureePartielle},
      {"le jour entier", Cours, NombrePlacesParJour, Semaines(1, 30), "ABC", true, ControleDureeComplete},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    Droits.Code = C.Code;
    Droits.Modifier = C.Modifier;
    // The control takes the course record as a parameter and returns a code, so it is called
    // without Sur and the weeks are set here. Weeks 1 to 30 cover the whole course and give the
    // complete code; 1 to 10 cover a part and give the partial one.
    DomaineCourant = C.D;
    EXPECT_EQ(ControleModificationDuree(C.Cours, C.Duree, false, false), C.Attendu);
  }
}

// Each command accepts certain starting states and returns false from the others, leaving the
// state as it was: a course still to be placed cannot be locked, and a placed one cannot be made
// not placeable.
TEST_F(TEssaiChampsCours, LesEtatsNeChangentQueDepuisLeursEtatsDeDepart) {
  struct TypeCas {
    const char* Quoi;
    bool (*Operation)();
    uint8_t Etat;
    bool Resultat;
    uint8_t Attendu;
  } Cas[] = {
      {"verrouiller un cours a placer", VerrouillerCours, EC_APoser, false, EC_APoser},
      {"verrouiller", VerrouillerCours, EC_Pose, true, EC_Impose},
      {"deverrouiller", DeverrouillerCours, EC_TjsPose, true, EC_Pose},
      {"verrouiller souplement", VerrouillerSouplementCours, EC_Impose, true, EC_TjsPose},
      {"rendre non placable", RendreNonPlacableCours, EC_Echec, true, EC_NonPlacable},
      {"rendre non placable un cours place", RendreNonPlacableCours, EC_Pose, false, EC_Pose},
      {"rendre placable", RendrePlacableCours, EC_NonPlacable, true, EC_APoser},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    // The state alone is written; the place stays as it was, even for the states of a course that
    // is not placed.
    Changer(Cours, [&](TypeCours& L) { L.Etat = C.Etat; });
    EXPECT_EQ(Sur(Cours, C.Operation), C.Resultat);
    EXPECT_EQ(Ligne(Cours).Etat, C.Attendu);
    EXPECT_TRUE(Serveur.Reponses.empty());  // the single forms send no answer
  }
}

TEST_F(TEssaiChampsCours, NonPlacableSeDitDUnCoursFractionneToutEntier) {
  // A course split over weeks 1 to 10 and 11 to 30, its pieces in Etat1 and Etat2, made not placeable
  // through its first piece or its parent: all its pieces or none.
  struct TypeCas {
    const char* Quoi;
    bool ParLeParent;
    uint8_t Etat1, Etat2;
    bool Resultat;
  } Cas[] = {
      {"une piece, sa soeur placee", false, EC_APoser, EC_Pose, false},
      {"une piece, sa soeur a placer", false, EC_APoser, EC_APoser, false},
      {"la derniere piece qui ne l'est pas", false, EC_Echec, EC_NonPlacable, true},
      {"le parent, ses pieces a placer", true, EC_APoser, EC_Echec, true},
      {"le parent, une piece placee", true, EC_APoser, EC_Pose, false},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    // A new course for each row, since a success may merge the pieces and leave nothing split for
    // the next one.
    const uint32_t C = AutreCours();
    const TypeResultatFractionnement R = Scinder(C, 10);
    ASSERT_EQ(Ligne(C).GenreCours, GC_Parent);
    for (const auto& [Piece, EtatPiece] : {std::pair{R[0], K.Etat1}, std::pair{R[1], K.Etat2}})
      Changer(Piece, [Etat = EtatPiece](TypeCours& L) {
        L.Etat = Etat;
        // The place follows the state, so that a piece set to an unplaced state does not keep a
        // place.
        L.Place = EstEtatPlace(Etat) ? 3 : PlaceNonPlacee;
      });
    // Through one piece the command passes when the other is already not placeable, since the
    // family then agrees. Through the parent it changes both pieces, unless one of them is placed.
    EXPECT_EQ(Sur(K.ParLeParent ? C : R[0], RendreNonPlacableCours), K.Resultat);
    // The family as it stands (a compaction may have made it simple again).
    std::vector<uint8_t> Etats;
    for (const uint32_t N : Ligne(C).GenreCours == GC_Parent ? PiecesDe(C) : std::vector<uint32_t>{C})
      Etats.push_back(Ligne(N).Etat);
    if (K.Resultat) {
      for (const uint8_t E : Etats) EXPECT_EQ(E, EC_NonPlacable);
      EXPECT_EQ(Ligne(C).Etat, EC_NonPlacable);
    } else {
      // Both sides are put in ascending order, so the comparison does not depend on the order of
      // the pieces.
      std::sort(Etats.begin(), Etats.end());
      EXPECT_EQ(Etats, (std::vector<uint8_t>{std::min(K.Etat1, K.Etat2), std::max(K.Etat1, K.Etat2)}));
      // A refusal must come before the first write: no piece may have been changed and then put
      // back.
      EXPECT_TRUE(Serveur.Ordres.empty());
    }
  }
}

TEST_F(TEssaiChampsCours, VerrouillerUneListePasseLesCoursDejaVerrouilles) {
  const uint32_t Verrouille = AutreCours();
  Changer(Verrouille, [](TypeCours& L) { L.Etat = EC_Impose; });
  EXPECT_TRUE(Sur(Cours, [&] { return VerrouillerListe(Liste({Cours, Verrouille})); }));
  // The course that was already locked is left out of the answer, which names the courses changed,
  // and it does not make the list fail.
  EXPECT_EQ(Reponse(), EnsembleDe({Cours}));
  EXPECT_EQ(Ligne(Cours).Etat, EC_Impose);
}

TEST_F(TEssaiChampsCours, LEtatDuParentSuitLaPiecePrioritaire) {
  const TypeResultatFractionnement R = Scinder(Cours, 10);
  Changer(R[0], [](TypeCours& L) { L.Etat = EC_Pose; });
  Changer(R[1], [](TypeCours& L) { L.Etat = EC_Echec; });
  Changer(Cours, [](TypeCours& L) { L.Etat = EC_Pose; });
  // The recalculation starts from a piece and writes its parent. With one piece EC_Pose and the
  // other EC_Echec, the failure wins over the EC_Pose the parent was given.
  Sur(R[0], [] {
    RecalculerEtatParent();
    return true;
  });
  EXPECT_EQ(Ligne(Cours).Etat, EC_Echec);
}

TEST_F(TEssaiChampsCours, RattraperRepondVraiSansRienChanger) {
  // The command answers success for the course and sends no order, so a true result does not mean
  // that a session was moved.
  EXPECT_TRUE(Sur(Cours, [] { return RattraperSeancesCours(3, DomaineToutesSemaines, 1); }));
  EXPECT_EQ(Reponse(), UnCours(1, Cours));
  EXPECT_TRUE(Serveur.Ordres.empty());
}

// ---- Resources -----------------------------------------------------------------------------------------

TEST_F(TEssaiChampsCours, LeRemplacementTourneRepetitionsFoisParNouvelleRessource) {
  const uint32_t Autre = AutreCours();
  // The second course must hold the replaced teacher too, or it would have nothing to replace.
  ASSERT_NE(Joindre(Autre, Prof), 0u);
  const uint32_t P2 = Ressource("PR002"), P3 = Ressource("PR003");
  TypeEnsembleTrie& Nouvelles = Liste({P2, P3});
  struct TypeCas {
    int32_t Repetitions;
    size_t Tours;  // runs over the set: Repetitions per new resource
    std::vector<uint32_t> Repondus;
  };
  // With 2 repetitions and 2 new teachers there are 4 runs, each with a removal and an addition on
  // 2 courses: 4 x 2 x 2 = 16 period changes. With 0 repetitions there is none and the answer is
  // an empty set.
  const std::vector<TypeCas> Cas = {{0, 0, {}}, {2, 4, {Cours, Autre}}};
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Repetitions);
    Placement.Appels.clear();
    // The command returns false even when it replaced something; the outcome is read from the
    // answer, whose status is 1.
    EXPECT_FALSE(Sur(Cours, [&] {
      return RemplacerRessources(Prof, Nouvelles, Liste({Cours, Autre}), 0, C.Repetitions, 1, 0);
    }));
    EXPECT_EQ(Reponse(), EnsembleDe(C.Repondus));
    size_t Changements = 0;
    for (const auto& A : Placement.Appels) Changements += A.Nom == "ChangerPeriodeCoursCourant";
    // Each run over the two courses: a removal and an addition on each.
    EXPECT_EQ(Changements, C.Tours * 2 * 2);
  }
}

// The number of runs comes from the client: it is bounded.
TEST_F(TEssaiChampsCours, LesRepetitionsDUnRemplacementSontBornees) {
  TypeEnsembleTrie& Nouvelles = Liste({Ressource("PR002")});
  Placement.Appels.clear();
  Sur(Cours, [&] { return RemplacerRessources(Prof, Nouvelles, Liste({Cours}), 0, INT32_MAX, 1, 0); });
  size_t Changements = 0;
  for (const auto& A : Placement.Appels) Changements += A.Nom == "ChangerPeriodeCoursCourant";
  // One new teacher and one course: each run makes two changes, so the total is twice the maximum,
  // however large the number asked.
  EXPECT_EQ(Changements, static_cast<size_t>(RepetitionsRemplacementMaximum) * 2);
  EXPECT_EQ(Reponse(), EnsembleDe({Cours}));
}

TEST_F(TEssaiChampsCours, UneRessourceQuiBloqueLeCoursNEstPasRetiree) {
  const uint32_t Salle = Ressource("S101");
  ASSERT_NE(Joindre(Cours, Salle), 0u);
  Changer(Cours, [](TypeCours& L) {
    L.ModeAcces = 1;
    EcrireChaineCourte(L.Proprietaire, "XYZ");
  });
  Droits.Code = "ABC";
  // The calls recorded so far are dropped, so that an empty list afterwards shows the engine was
  // not touched by the refused removal.
  Placement.Appels.clear();
  EXPECT_FALSE(Sur(Cours, [&] { return RetraitRessourceCours(Salle, DomaineToutesSemaines, 0); }));
  EXPECT_TRUE(Placement.Appels.empty());
  // The room's relation to the course is still there, once.
  EXPECT_EQ(RangeesDe(Cours, Salle).size(), 1u);
}

// ---- The commands refuse a user who may not change the course -----------------------------------------

TEST_F(TEssaiChampsCours, LesChampsRefusentUnCoursInaccessibleOuUnUtilisateurSansDroit) {
  const uint32_t Accessible = AutreCours();
  Changer(Cours, [](TypeCours& L) {
    L.ModeAcces = 1;
    EcrireChaineCourte(L.Proprietaire, "XYZ");
  });
  Droits.Code = "ABC";
  struct TypeCas {
    const char* Quoi;
    std::function<bool()> Operation;
  };
  // Each row would be accepted on a course the user may change. Giving the course to "ABC" is
  // refused as well, so a user cannot open a course to himself, and switching off the placement
  // control does not lift the access check.
  const std::vector<TypeCas> Cas = {
      {"ponderation", [&] { return ModifierPonderationCours(Ponderation); }},
      {"typologie", [] { return ModifierTypologieDuCours(0); }},
      {"memo", [] { return ModifierMemoCours("Grec"); }},
      {"matiere", [&] { return ModifierMatiereCours(Ligne(Accessible).Matiere); }},
      {"effectif", [] { return ModifierEffectifCours(30); }},
      {"droits", [] { return ModifierDroitsAccesCours(0, "ABC"); }},
      {"placer", [] { return PlacerCours(4, EC_Pose, DomaineToutesSemaines, 0, true, true); }},
      {"verrouiller", [] { return VerrouillerCours(); }},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Quoi);
    EXPECT_FALSE(Sur(Cours, C.Operation));
    EXPECT_TRUE(Serveur.Ordres.empty());
    // These refusals send no answer at all, unlike a change whose weeks miss the course, which
    // answers status 0.
    EXPECT_TRUE(Serveur.Reponses.empty());
  }
  // A list form passes by the refused course and changes the other.
  EXPECT_TRUE(Sur(Cours, [&] { return ModifierPonderationListe(Liste({Cours, Accessible}), Ponderation); }));
  EXPECT_EQ(Reponse(), EnsembleDe({Accessible}));

  // The right to modify courses is checked too.
  Droits.Code = "SPR";
  Droits.Modifier = false;
  // This course is accessible, so the missing right is the sole cause of the refusal.
  EXPECT_FALSE(Sur(Accessible, [] { return ModifierEffectifCours(30); }));
  EXPECT_TRUE(Serveur.Ordres.empty());
}

// ---- Deletions of the rows the courses name -----------------------------------------------------------

TEST_F(TEssaiChampsCours, LesSuppressionsDeplacentLesCoursVersLeRemplacant) {
  Changer(Cours, [&](TypeCours& L) { L.Ponderation = L.Ponderation2 = Ponderation; });
  // The deletion commands take the Ident, while the courses' rows hold record numbers, so both are
  // needed: one to delete, the other to prepare the course.
  const int32_t IdentPonderation = TablePonderations.IdentDe(Ponderation, offsetof(TypePonderation, Ident));
  EXPECT_TRUE(Executer(0x80070300, static_cast<uint32_t>(IdentPonderation)));
  EXPECT_FALSE(TrouverPonderation(static_cast<uint32_t>(IdentPonderation)));
  // Both weighting fields named the deleted row, and both must move to the default one, or the
  // course would point to a row that is gone.
  EXPECT_EQ(Ligne(Cours).Ponderation, ChercherPonderationParDefaut());
  EXPECT_EQ(Ligne(Cours).Ponderation2, ChercherPonderationParDefaut());

  ASSERT_TRUE(CreerTypologieCours("Cm", 1));
  const uint32_t Typologie = TableTypologiesCours.NumeroCourant();
  // Read now, while the created typology is still the current row.
  const uint32_t IdentTypologie = static_cast<uint32_t>(TableTypologiesCours.Ligne().Ident);
  Changer(Cours, [&](TypeCours& L) { L.Typologie = Typologie; });
  Executer(0x800D0300, IdentTypologie);
  EXPECT_EQ(Ligne(Cours).Typologie, TypologieCoursParDefaut());
  EXPECT_FALSE(TrouverTypologieCours(IdentTypologie));

  const uint32_t G = NouveauRegroupement("B");
  // NouveauRegroupement has left its row current, so the Ident is that of the new grouping.
  const uint32_t IdentG = static_cast<uint32_t>(TableRegroupementsCours.Ligne().Ident);
  Changer(Cours, [&](TypeCours& L) { L.Regroupement = G; });
  EXPECT_TRUE(Executer(0x80180300, IdentG));
  // A grouping has no default to fall back on: the course is left with none, where the weighting
  // and the typology were replaced.
  EXPECT_EQ(Ligne(Cours).Regroupement, 0u);
  EXPECT_EQ(Regroupement("B"), 0u);
}

}  // namespace
