// The upgrades after a load: which run on a base of each stored version, what each gated one does to
// a base just older than its gate and not to one at it, the courses a load repairs, the verification
// of older bases, and a base that a second load leaves byte for byte as it was.
#include "base/MiseAJourBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ConsoleBase.h"
#include "base/OuvertureBase.h"
#include "model/placement/ServicePlacement.h"
#include "model/resources/CommandesCours.h"
#include "model/resources/CommandesCoursChamps.h"
#include "model/resources/Cours.h"
#include "model/resources/FractionnementCours.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/Cursus.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/Libelles.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/Ponderations.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Xi.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/base/BasesAnciennesEssai.h"

namespace essai_MiseAJourBase {

using namespace essai_base;
namespace ea = entetes_anciennes;

using TypeQuatre = std::array<uint32_t, 4>;

// The gated steps and the version (four parts) a base must be older than for each to run.
struct TypePorteEssai {
  int32_t Etape;
  TypeQuatre Avant;
};
constexpr TypePorteEssai Portes[] = {{3, {2, 0, 9, 0}},   {4, {2, 0, 96, 0}},  {9, {3, 1, 0, 0}},
                                     {10, {4, 0, 99, 0}}, {11, {5, 0, 1, 0}},  {12, {5, 0, 6, 0}},
                                     {13, {5, 0, 6, 0}},  {15, {3, 0, 99, 0}}, {16, {2, 0, 14, 0}},
                                     {17, {4, 0, 3, 0}},  {20, {3, 0, 10, 1}}};

std::vector<int32_t> EtapesAttendues(const TypeQuatre& Version) {
  std::vector<int32_t> Etapes;
  for (int32_t n = 1; n <= 25; ++n) {
    const auto P = std::find_if(std::begin(Portes), std::end(Portes),
                                [n](const TypePorteEssai& P) { return P.Etape == n; });
    if (P == std::end(Portes) || Version < P->Avant) Etapes.push_back(n);
  }
  return Etapes;
}

TypeVersion Version(const TypeQuatre& V) {
  return TypeVersion{"", V[0], V[1], V[2], V[3]};
}

// A verification of the base standing in for family 0x26: it lists Defauts and answers whether there
// are any; it records the codes it was sent.
class TVerificationEssai final : public ICommandesVerificationBase {
 public:
  bool ExecuterCommandeVerificationBase(uint32_t Requete, uint32_t, uint32_t, const void*) override {
    Codes.push_back(Requete);
    if (Requete != 0x80260000) return true;
    ListeDefautsCours = Defauts;
    return !Defauts.empty();
  }
  std::vector<uint32_t> Defauts, Codes;
};

// A placement whose values per place take the weeks asked at the places of Prises and leave every
// other place free; it records the weeks of each computation. Placing does nothing.
class TPlacementEssai final : public IPlacementCours {
 public:
  int32_t PoserCoursCourant(uint8_t, uint8_t, uint8_t, int32_t, const TypeDomaineHebdomadaire&, bool,
                            TResultPoserCoursCourant*, bool) override {
    return 0;
  }
  void CalculerValeursPlacesCoursCourant(bool, bool Evaluer, bool, bool,
                                         const TypeDomaineHebdomadaire& Semaines) override {
    Demandes.push_back(Semaines);
    Evaluations += Evaluer;
    ValPlaces->Vider(0);
    for (const int32_t P : Prises) ValPlaces->Occuper(P, Semaines);
  }
  bool SemainesRessourceDansCours(bool, TypeDomaineHebdomadaire& Semaines) override {
    Semaines = {};
    return false;
  }
  void CalculerSemainesRessourceCours(bool, const TypeDomaineHebdomadaire&, uint8_t,
                                      TypeDomaineHebdomadaire& R, uint32_t) override {
    R = {};
  }
  bool ModifierPeriodeCours(TContexteModificationPeriode&) override { return false; }
  bool ChangerPeriodeCoursCourant(TypeChangementPeriodeRessource&) override { return false; }

  std::vector<int32_t> Prises;
  std::vector<TypeDomaineHebdomadaire> Demandes;
  int32_t Evaluations = 0;
};

class TEssaiMiseAJour : public TEssaiEcritureAncienne {
 protected:
  // The upgrades are tested with a verification of the test's own, or none.
  void SetUp() override {
    TEssaiEcritureAncienne::SetUp();
    FVerificationAvant = EnregistrerCommandesVerificationBase(nullptr);
  }
  void TearDown() override {
    EnregistrerCommandesVerificationBase(FVerificationAvant);
    RemiseAZeroEffectifsCours = FRemiseAvant;
    TEssaiEcritureAncienne::TearDown();
  }
  // Registers V as the verification until the end of the test.
  void Verifier(TVerificationEssai& V) { EnregistrerCommandesVerificationBase(&V); }
  static uint32_t Creer(uint8_t Genre, const std::string& Nom, uint32_t Partition = 0) {
    EXPECT_TRUE(CreerRessource(Genre, "", Nom, false, Partition, "")) << Nom;
    return TableRessources.NumeroCourant();
  }
  static uint32_t NouveauCours() {
    EXPECT_FALSE(TableMatieres.Tous().empty());
    EXPECT_TRUE(
        CreerCours(TableMatieres.Tous().front(), 2, 10, false, DomaineToutesSemaines, DomaineToutesSemaines));
    return TableCours.NumeroCourant();
  }
  // Changes course record N in memory and writes it.
  static void ChangerCours(uint32_t N, const std::function<void(TypeCours&)>& Changer) {
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), N));
    Changer(TableCours.Ligne());
    ASSERT_TRUE(TableCours.Modifier(static_cast<uint32_t>(TableCours.Ligne().Ident)));
  }
  static bool ALibelle(TTableUnite<TypeLibelleRessource>& Table, uint32_t Ressource) {
    return !Table.LignesSi([Ressource](const TypeLibelleRessource& L) { return L.Ressource == Ressource; })
                .empty();
  }
  static TypeCours LigneCours(uint32_t N) {
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), N));
    return TableCours.Ligne();
  }
  // The upgrades run on the open base as if it had been read at version V, write-through off as
  // during a conversion; the version put back.
  static void MettreAJourEnVersion(const TypeQuatre& V) {
    struct TRetour {
      TypeVersion Avant = VersionBaseCourante;
      ~TRetour() {
        EcritureImmediate = true;
        VersionBaseCourante = Avant;
      }
    } Retour;
    VersionBaseCourante = Version(V);
    EcritureImmediate = false;
    MettreAJourBaseChargee();
  }

 private:
  ICommandesVerificationBase* FVerificationAvant = nullptr;
  TypeBooleen FRemiseAvant = RemiseAZeroEffectifsCours;
};

}  // namespace essai_MiseAJourBase

using namespace essai_MiseAJourBase;

// A base of every stored version opens and runs exactly the steps whose gate its version passes:
// the bounds of the layouts, the bases on each side of step 20's four-part gate (the build is stored
// from 3.1.1 on, 7 in these headers), and current tables under the headers of 4.0.99 to 5.0.6.
TEST_F(TEssaiMiseAJour, ChaqueVersionPasseLesPortesDeSesEtapes) {
  std::vector<ea::TypeVersionAncienne> Versions(std::begin(VersionsBornes), std::end(VersionsBornes));
  for (const ea::TypeVersionAncienne V :
       {ea::TypeVersionAncienne{3, 0, 10}, ea::TypeVersionAncienne{3, 0, 11},
        ea::TypeVersionAncienne{4, 0, 99}, ea::TypeVersionAncienne{5, 0, 0}, ea::TypeVersionAncienne{5, 0, 5},
        ea::TypeVersionAncienne{5, 0, 6}})
    Versions.push_back(V);
  const ea::TypeValeursAnciennes Valeurs;
  for (const ea::TypeVersionAncienne& V : Versions) {
    SCOPED_TRACE(V.Texte());
    const std::string Nom =
        "Base" + std::to_string(V.Majeur) + "_" + std::to_string(V.Mineur) + "_" + std::to_string(V.Release);
    EcrireBaseAncienne(Nom, V, {});
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    const uint32_t Build = V.AuMoins(3, 1, 1) ? static_cast<uint32_t>(Valeurs.Build) : 0;
    EXPECT_EQ(EtapesExecutees(), EtapesAttendues({V.Majeur, V.Mineur, V.Release, Build}));
    FermerBase();
  }
}

// Each gated step on a base just older than its gate, and on one at it: the effect is there, then not.
TEST_F(TEssaiMiseAJour, ChaqueEtapeAgitSousSaPorteEtPasAuDela) {
  struct TypeCas {
    const char* Nom;
    TypeQuatre Sous, A;
    // Prepares the base and answers the check of the step's effect.
    std::function<std::function<bool()>()> Preparer;
  };
  const auto Parties = [] {
    const uint32_t Classe = Creer(GR_Classe, "6A");
    EXPECT_TRUE(CreerPartition("Groupes", Classe));
    const uint32_t Partition = TablePartitions.NumeroCourant();
    const uint32_t G1 = Creer(GR_Partie, "G1", Partition), G2 = Creer(GR_Partie, "G2", Partition);
    return std::make_pair(G1, G2);
  };
  // A relation row as older bases held one, between resources A and B.
  const auto Relation = [](uint32_t A, uint8_t GenreA, uint32_t B, uint8_t GenreB) {
    TypeRelationRessources& L = TableRelationsRessources.Ligne();
    L = TypeRelationRessources{};
    L.Ressource1 = A, L.Genre1 = GenreA, L.Ressource2 = B, L.Genre2 = GenreB, L.Principale = 1;
    EXPECT_TRUE(TableRelationsRessources.Inserer());
  };
  const TypeCas Cas[] = {
      {"3: relation entre deux familles de parties",
       {2, 0, 8, 0},
       {2, 0, 9, 0},
       [&] {
         const uint32_t Classe = Creer(GR_Classe, "6B");
         EXPECT_TRUE(CreerPartition("Langues", Classe));
         const uint32_t A = Creer(GR_Partie, "LV1", TablePartitions.NumeroCourant());
         const uint32_t B = Creer(GR_Partie2, "LV2", TablePartitions.NumeroCourant());
         Relation(A, GR_Partie, B, GR_Partie2);
         return std::function<bool()>([A, B] { return !TrouverRelationRessources(A, B); });
       }},
      {"4: quotites des professeurs",
       {2, 0, 95, 0},
       {2, 0, 96, 0},
       [] {
         const uint32_t P = Creer(GR_Professeur, "DUPONT");
         EXPECT_TRUE(TrouverQuotitesRessource(P) && SupprimerQuotitesProfesseurCourant());
         return std::function<bool()>([P] { return TrouverQuotitesRessource(P); });
       }},
      {"9: fractionnements compactes",
       {3, 0, 99, 0},
       {3, 1, 0, 0},
       [] {
         const uint32_t C = NouveauCours();
         TypeResultatFractionnement R{};
         EXPECT_TRUE(FractionnerCours(static_cast<uint32_t>(LigneCours(C).Ident),
                                      TypeDomaineHebdomadaire::Semaines(1, 10), 0, R));
         return std::function<bool()>([C] { return LigneCours(C).GenreCours == GC_Simple; });
       }},
      {"10: relation entre parties en liens",
       {4, 0, 98, 0},
       {4, 0, 99, 0},
       [&] {
         const auto [G1, G2] = Parties();
         Relation(G1, GR_Partie, G2, GR_Partie);
         return std::function<bool()>([G1 = G1, G2 = G2] {
           uint8_t Obligatoire = 0;
           return !TrouverRelationRessources(G1, G2) && LienPartieExiste(G1, G2, Obligatoire) &&
                  LienPartieExiste(G2, G1, Obligatoire);
         });
       }},
      {"12: modules et cursus actives",
       {5, 0, 5, 0},
       {5, 0, 6, 0},
       [] {
         EXPECT_TRUE(CreerCursus("Sixieme", ""));
         ParametresBase->SetActivationModulesEtCursus(false);
         return std::function<bool()>(
             [] { return static_cast<bool>(ParametresBase->ActivationModulesEtCursus()); });
       }},
      {"15: libelles vides des salles",
       {3, 0, 98, 0},
       {3, 0, 99, 0},
       [] {
         const uint32_t S = Creer(GR_Salle, "S101");
         EXPECT_TRUE(SupprimerLibelleSalle(S));
         return std::function<bool()>([S] { return ALibelle(TableLibellesSalles, S); });
       }},
      {"15: libelles vides des classes",
       {2, 0, 8, 0},
       {2, 0, 9, 0},
       [] {
         const uint32_t C = Creer(GR_Classe, "6C");
         EXPECT_TRUE(SupprimerLibelleClasse(C));
         return std::function<bool()>([C] { return ALibelle(TableLibellesClasses, C); });
       }},
      {"16: jours feries contigus",
       {2, 0, 13, 0},
       {2, 0, 14, 0},
       [] {
         SupprimerTousJoursFeries();
         for (const double Jour : {45600.0, 45601.0}) {
           TypeJourFerie& J = TableJoursFeries.Ligne();
           J = TypeJourFerie{};
           J.Debut = J.Fin = Jour;
           EXPECT_TRUE(TableJoursFeries.Inserer());
         }
         return std::function<bool()>([] { return TableJoursFeries.NombreLignes() == 1; });
       }},
      {"17: effectifs des cours",
       {4, 0, 2, 0},
       {4, 0, 3, 0},
       [] {
         RemiseAZeroEffectifsCours = true;
         const uint32_t C = NouveauCours();
         ChangerCours(C, [](TypeCours& L) { L.Effectif = 25; });
         return std::function<bool()>([C] { return LigneCours(C).Effectif == 0; });
       }},
      {"20: apport annuel des professeurs",
       {3, 0, 10, 0},
       {3, 0, 10, 1},
       [] {
         SetApportProfesseurAnnuel(false);
         return std::function<bool()>([] { return static_cast<bool>(ApportProfesseurAnnuel); });
       }},
  };
  int n = 0;
  for (const TypeCas& C : Cas) {
    for (const bool Sous : {true, false}) {
      SCOPED_TRACE(std::string(C.Nom) + (Sous ? " (sous la porte)" : " (a la porte)"));
      ASSERT_TRUE(CreerNouvelleBase(Dossier / ("Base" + std::to_string(++n))));
      const std::function<bool()> Effet = C.Preparer();
      ASSERT_FALSE(Effet());
      MettreAJourEnVersion(Sous ? C.Sous : C.A);
      EXPECT_EQ(Effet(), Sous);
      FermerBase();
    }
  }
}

// A base older than 5.0.6 is verified when a verification is registered: none registered, the step is
// passed by and traced; no defect, no report and no repair needed; defects, their list, the report
// and the repair flag. A 5.0.6 base is not verified at all.
TEST_F(TEssaiMiseAJour, UneBaseAvant506EstVerifiee) {
  struct TypeCas {
    const char* Nom;
    ea::TypeVersionAncienne V;
    bool Enregistree;
    std::vector<uint32_t> Defauts, Codes;
  };
  const TypeCas Cas[] = {
      {"sans verification", {5, 0, 5}, false, {}, {}},
      {"sans defaut", {5, 0, 5}, true, {}, {0x80260000}},
      {"avec defauts", {5, 0, 5}, true, {7, 9}, {0x80260000, 0x80260400}},
      {"base actuelle", {5, 0, 6}, true, {7}, {}},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    TVerificationEssai Verification;
    Verification.Defauts = C.Defauts;
    if (C.Enregistree) Verifier(Verification);
    ASSERT_EQ(CommandesVerificationBaseDisponibles(), C.Enregistree);
    EcrireBaseAncienne(C.Nom, C.V, {});
    GTrace.clear();
    Boite.Textes.clear();
    ASSERT_TRUE(LireLaBase(Base(C.Nom))) << Boite.Dernier();
    const std::vector<int32_t>& Etapes = EtapesExecutees();
    EXPECT_EQ(std::count(Etapes.begin(), Etapes.end(), 13), C.V.AuMoins(5, 0, 6) ? 0 : 1);
    EXPECT_EQ(Verification.Codes, C.Codes);
    EXPECT_EQ(ReparationNecessaire, !C.Codes.empty() && !C.Defauts.empty());
    EXPECT_EQ(ListeDefautsCours, C.Codes.empty() ? std::vector<uint32_t>{} : C.Defauts);
    // The server says the base needs repair, and only then.
    EXPECT_EQ(Boite.Textes.empty(), !ReparationNecessaire) << Boite.Dernier();
    EXPECT_EQ(TraceContient("n'est pas v\xE9rifi\xE9"), !C.Enregistree);
    FermerBase();
    EnregistrerCommandesVerificationBase(nullptr);
  }
}

// The courses after a load, each with its state, place and duration before, then after: a conversion
// into the grid puts a placed course back on its converted place when the values per place leave its
// placed weeks free there, and otherwise fails it (a split parent keeps its state, off the grid); on
// every base a course of duration 0 gets a whole day, unplaced.
TEST_F(TEssaiMiseAJour, LesCoursSontRemisEnEtatApresLaLecture) {
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Lycee"));
  TPlacementEssai Placement;
  Placement.Prises = {7};
  IPlacementCours* const Avant = EnregistrerPlacementCours(&Placement);
  struct TRetour {
    IPlacementCours* Avant;
    ~TRetour() { EnregistrerPlacementCours(Avant); }
  } Retour{Avant};
  struct TypeCas {
    const char* Nom;
    bool Conversion;
    uint8_t Genre, Etat;
    int32_t PlaceLue, ProposeeLue, Duree;  // as the reader left them
    uint8_t EtatApres;
    int32_t PlaceApres, DureeApres, ProposeeApres;
  };
  const int32_t Jour = NombrePlacesParJour, NP = PlaceNonPlacee;
  const TypeCas Cas[] = {
      // The reader moved the place into the grid and proposes it.
      {"place libre, converti", true, GC_Simple, EC_Pose, NP, 5, 2, EC_Pose, 5, 2, 5},
      {"place prise, converti", true, GC_Simple, EC_Pose, NP, 7, 2, EC_Echec, NP, 2, 7},
      {"impose, place libre, converti", true, GC_Piece, EC_Impose, NP, 3, 2, EC_Impose, 3, 2, 3},
      {"toujours pose, place prise, converti", true, GC_Piece, EC_TjsPose, NP, 7, 1, EC_Echec, NP, 1, 7},
      {"parent place, converti", true, GC_Parent, EC_TjsPose, NP, 4, 2, EC_TjsPose, NP, 2, 4},
      {"sans place convertie", true, GC_Simple, EC_Pose, NP, NP, 2, EC_Echec, NP, 2, NP},
      {"finit apres son jour, converti", true, GC_Simple, EC_Pose, NP, Jour - 1, 2, EC_Echec, NP, 2,
       Jour - 1},
      // The reader left the course on its place: that place is the proposal.
      {"laisse sur une place libre, converti", true, GC_Simple, EC_Pose, 5, -1, 2, EC_Pose, 5, 2, 5},
      {"laisse sur une place prise, converti", true, GC_Simple, EC_Pose, 7, -1, 2, EC_Echec, NP, 2, 7},
      {"parent laisse en place, converti", true, GC_Parent, EC_Pose, 4, -1, 2, EC_Pose, NP, 2, 4},
      {"non place, converti", true, GC_Simple, EC_APoser, NP, -1, 2, EC_APoser, NP, 2, -1},
      {"place, sans conversion", false, GC_Simple, EC_Pose, 7, -1, 2, EC_Pose, 7, 2, -1},
      {"duree nulle", false, GC_Simple, EC_Pose, 5, -1, 0, EC_Echec, NP, Jour, -1},
      {"duree nulle, converti", true, GC_Simple, EC_APoser, NP, -1, 0, EC_Echec, NP, Jour, -1},
  };
  const TypeDomaineHebdomadaire Placees = TypeDomaineHebdomadaire::Semaines(3, 9);
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    const uint32_t N = NouveauCours();
    ChangerCours(N, [&](TypeCours& L) {
      L.GenreCours = C.Genre;
      L.Etat = C.Etat;
      L.SemainesPlacees = Placees;
      L.Place = C.PlaceLue;
      L.PlaceProposee = C.ProposeeLue;
      L.Duree = C.Duree;
    });
    Placement.Demandes.clear();
    ConversionEnCours = C.Conversion;
    MettreAJourCoursCharges();
    ConversionEnCours = false;
    const TypeCours L = LigneCours(N);
    EXPECT_EQ(L.Etat, C.EtatApres);
    EXPECT_EQ(L.Place, C.PlaceApres);
    EXPECT_EQ(L.Duree, C.DureeApres);
    EXPECT_EQ(L.PlaceProposee, C.ProposeeApres);
    EXPECT_EQ(L.SemainesPlacees, Placees);
    // Only a simple course or piece on a place of the grid asks the placement, over its placed weeks
    // and without evaluation; the courses put back before it are not asked again.
    const int32_t Proposee = C.PlaceLue != NP ? C.PlaceLue : C.ProposeeLue;
    const bool Demande = C.Conversion && C.Genre != GC_Parent && EstEtatPlace(C.Etat) && C.Duree != 0 &&
                         Proposee >= 0 && Proposee < NP && Proposee + C.Duree <= Jour;
    EXPECT_EQ(Placement.Demandes, Demande ? std::vector<TypeDomaineHebdomadaire>{Placees}
                                          : std::vector<TypeDomaineHebdomadaire>{});
    // The course now lies where the next cases do not look: off the grid, failed.
    ChangerCours(N, [](TypeCours& L) {
      L.Etat = EC_Echec;
      L.Place = PlaceNonPlacee;
    });
  }
  EXPECT_EQ(Placement.Evaluations, 0);
}

// A base converted from half hours into whole hours: a teacher's courses at 8h00, 8h30 and 11h00 all
// move to their hour; the one at 8h00 takes its place back, the one at 8h30 finds that place taken
// and fails (its converted place kept as the proposal), the one at 11h00 is free and takes its place.
TEST_F(TEssaiMiseAJour, UneBaseConvertieGardeUnePlaceLibreEtPerdUnePlacePrise) {
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Lycee"));
  ASSERT_EQ(NombrePasParHeure, 2);
  const int32_t Jours = NombreJours, Heures = NombreHeuresParJour;
  struct TGrille {
    int32_t Jours, Heures;
    ~TGrille() {
      FermerBase();
      DefinirDimensionsGrille(Jours, Heures, 2);
    }
  } Grille{Jours, Heures};
  const uint32_t Professeur = Creer(GR_Professeur, "MARTIN");
  struct TypeCas {
    int32_t Place, PlaceConvertie;
    uint8_t EtatApres;
    bool SurSaPlace;
  };
  const TypeCas Cas[] = {{0, 0, EC_Pose, true}, {1, 0, EC_Echec, false}, {6, 3, EC_Pose, true}};
  std::vector<int32_t> Idents;
  for (const TypeCas& C : Cas) {
    const uint32_t N = NouveauCours();
    ASSERT_TRUE(AjoutRessourceCours(Professeur, DomaineToutesSemaines, 0));
    ChangerCours(N, [&](TypeCours& L) {
      L.Etat = EC_Pose;
      L.Place = C.Place;
      L.Duree = 1;
    });
    Idents.push_back(LigneCours(N).Ident);
  }
  FermerBase();
  ASSERT_TRUE(DefinirDimensionsGrille(Jours, Heures, 1));
  ConversionEnCours = true;
  ASSERT_TRUE(LireLaBase(Base("Lycee"))) << Boite.Dernier();
  for (size_t i = 0; i < std::size(Cas); ++i) {
    SCOPED_TRACE(Cas[i].Place);
    const int32_t Ident = Idents[i];
    const auto Trouve = TableCours.LignesSi([Ident](const TypeCours& L) { return L.Ident == Ident; });
    ASSERT_EQ(Trouve.size(), 1u);
    const TypeCours L = LigneCours(Trouve.front());
    EXPECT_EQ(L.Etat, Cas[i].EtatApres);
    EXPECT_EQ(L.Place, Cas[i].SurSaPlace ? Cas[i].PlaceConvertie : PlaceNonPlacee);
    EXPECT_EQ(L.PlaceProposee, Cas[i].PlaceConvertie);
    EXPECT_EQ(L.SemainesPlacees, DomaineToutesSemaines);
  }
}

// A course stored with duration 0 comes out of a load with a whole day and unplaced, in its file too.
TEST_F(TEssaiMiseAJour, UnCoursDeDureeNulleSortDeLaLectureAvecUnJourEntier) {
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Lycee"));
  const uint32_t N = NouveauCours();
  const int32_t Ident = LigneCours(N).Ident;
  ChangerCours(N, [](TypeCours& L) {
    L.Etat = EC_Pose;
    L.Place = 2;
    L.Duree = 0;
  });
  FermerBase();
  for (int Lecture = 0; Lecture < 2; ++Lecture) {
    ASSERT_TRUE(LireLaBase(Base("Lycee"))) << Boite.Dernier();
    const auto Trouve = TableCours.LignesSi([Ident](const TypeCours& L) { return L.Ident == Ident; });
    ASSERT_EQ(Trouve.size(), 1u);
    const TypeCours L = LigneCours(Trouve.front());
    EXPECT_EQ(L.Duree, NombrePlacesParJour);
    EXPECT_EQ(L.Etat, EC_Echec);
    EXPECT_EQ(L.Place, PlaceNonPlacee);
    EXPECT_FALSE(MarquageCoursSuspendu());
    FermerBase();
  }
}

// Whatever a step throws, the courses' stamping that the upgrades suspended is given back.
TEST_F(TEssaiMiseAJour, UneEtapeQuiEchoueNeLaissePasLeMarquageSuspendu) {
  class TVerificationEnPanne final : public ICommandesVerificationBase {
    bool ExecuterCommandeVerificationBase(uint32_t, uint32_t, uint32_t, const void*) override {
      throw std::runtime_error("panne");
    }
  } EnPanne;
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Lycee"));
  ICommandesVerificationBase* Avant = EnregistrerCommandesVerificationBase(&EnPanne);
  EXPECT_THROW(MettreAJourEnVersion({5, 0, 5, 0}), std::runtime_error);
  EnregistrerCommandesVerificationBase(Avant);
  EXPECT_FALSE(MarquageCoursSuspendu());
  EXPECT_EQ(EtapesExecutees().back(), 13);
}

// A base read a second time is left byte for byte as the first reading left it: a current base with
// rows that every step looks at, and an older base converted at its first opening.
TEST_F(TEssaiMiseAJour, UneSecondeLectureNeChangeAucunFichier) {
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Lycee"));
  Creer(GR_Professeur, "DUPONT");
  Creer(GR_Groupe, "Options");
  const uint32_t Classe = Creer(GR_Classe, "6A");
  ASSERT_TRUE(CreerPartition("Groupes", Classe));
  const uint32_t Partition = TablePartitions.NumeroCourant();
  Creer(GR_Partie, "G1", Partition);
  Creer(GR_Partie, "G2", Partition);
  Creer(GR_Salle, "S101");
  ChangerCours(NouveauCours(), [](TypeCours& L) { L.Effectif = 25; });
  AjouterJoursFeries(45600.0, 45602.0);
  FermerBase();
  EcrireBaseAncienne("Ancienne", {3, 0, 10}, {});
  for (const std::string Nom : {"Lycee", "Ancienne"}) {
    SCOPED_TRACE(Nom);
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    FermerBase();
    const auto Avant = Fichiers();
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    FermerBase();
    const auto Apres = Fichiers();
    ASSERT_EQ(Apres.size(), Avant.size());
    for (const auto& [Fichier, Octets] : Avant) {
      ASSERT_NE(Apres.find(Fichier), Apres.end()) << Fichier;
      EXPECT_TRUE(Apres.at(Fichier) == Octets) << Fichier;
    }
  }
}

// Every load takes their unavailabilities from the parts, of both families, and leaves the rooms',
// the first room's included; the files follow.
TEST_F(TEssaiMiseAJour, LesPartiesPerdentLeursIndisponibilitesALaLecture) {
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Lycee"));
  const uint32_t Classe = Creer(GR_Classe, "6A");
  ASSERT_TRUE(CreerPartition("Groupes", Classe));
  const uint32_t Partition = TablePartitions.NumeroCourant();
  const uint32_t Parties[] = {Creer(GR_Partie, "G1", Partition), Creer(GR_Partie2, "LV2", Partition)};
  const uint32_t Salles[] = {Creer(GR_Salle, "A001"), Creer(GR_Salle, "Z999")};
  const auto Lignes = [](uint32_t Element) {
    return TableIndisponibilitesRessources
        .LignesSi([Element](const TypeIndisponibilite& I) { return I.Element == Element; })
        .size();
  };
  const auto Codes = [](const auto& Ressources) {
    std::vector<int32_t> C;
    for (const uint32_t R : Ressources) {
      EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), R));
      C.push_back(TableRessources.Ligne().Ident);
    }
    return C;
  };
  const std::vector<int32_t> IdentsParties = Codes(Parties), IdentsSalles = Codes(Salles);
  for (const uint32_t R : {Parties[0], Parties[1], Salles[0], Salles[1]})
    ASSERT_TRUE(SaisirIndisponibilite(R, CT_IRS, 0, GenreIndispoStricte, DomaineToutesSemaines, 1));
  FermerBase();
  ASSERT_TRUE(LireLaBase(Base("Lycee"))) << Boite.Dernier();
  FermerBase();
  ASSERT_TRUE(LireLaBase(Base("Lycee"))) << Boite.Dernier();
  const auto Record = [](int32_t Ident) {
    const auto N = TableRessources.LignesSi([Ident](const TypeRessource& R) { return R.Ident == Ident; });
    return N.empty() ? 0u : N.front();
  };
  for (const int32_t Ident : IdentsParties) EXPECT_EQ(Lignes(Record(Ident)), 0u) << Ident;
  for (const int32_t Ident : IdentsSalles) EXPECT_GT(Lignes(Record(Ident)), 0u) << Ident;
}

// Every load re-arms the automatic closure when the base asks for it, and takes the one-hour
// weighting as the courses' default and the last step of an hour from the grid.
TEST_F(TEssaiMiseAJour, LaLectureReArmeLaClotureEtPrendLaPonderationDUneHeure) {
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Lycee"));
  for (const bool Cloture : {false, true}) {
    SCOPED_TRACE(Cloture);
    ParametresBase->SetClotureAutomatique(Cloture);
    Console.Clotures = 0;
    PonderationCoursParDefaut = 0;
    DernierPasHeure = -1;
    MettreAJourBaseChargee();
    EXPECT_EQ(Console.Clotures, Cloture ? 1 : 0);
    ASSERT_NE(PonderationCoursParDefaut, 0u);
    ASSERT_TRUE(XiAllerA(TablePonderations.Magasin(), PonderationCoursParDefaut));
    EXPECT_EQ(TablePonderations.Ligne().Valeur, 36000u);
    EXPECT_EQ(DernierPasHeure, NombrePasParHeure - 1);
  }
}
// A converted base holds its default rows on the disk, those that name another default row too (the
// protected family's sub-families): the next load has nothing to make, nor to save.
TEST_F(TEssaiMiseAJour, UneBaseConvertieGardeSesLignesParDefautSurLeDisque) {
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Neuve"));
  FermerBase();
  const std::string Neuve = LireFichierEssai(ChangerExtension(Base("Neuve"), ".SFM"));
  for (const ea::TypeVersionAncienne V :
       {ea::TypeVersionAncienne{3, 0, 10}, ea::TypeVersionAncienne{4, 0, 98}}) {
    SCOPED_TRACE(V.Texte());
    const std::string Nom = "Ancienne" + V.Texte();
    EcrireBaseAncienne(Nom, V, {});
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    FermerBase();
    EXPECT_EQ(LireFichierEssai(ChangerExtension(Base(Nom), ".SFM")).size(), Neuve.size());
  }
}
