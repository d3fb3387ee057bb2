#include "model/tables/ParametresGeneraux.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/tables/CodesCommandes.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/LibellesHeures.h"
#include "runtime/Octets.h"
#include "tests/model/BaseOuverteEssai.h"
#include "tests/model/ParametresGlobauxEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_parametres_generaux {

using namespace essai_tables;

namespace {

std::vector<uint8_t> Entier(int32_t Valeur) {
  std::vector<uint8_t> Octets(4);
  EcrireLE<int32_t>(Octets.data(), Valeur);
  return Octets;
}
std::vector<uint8_t> Chaine255(const std::string& Texte) {
  std::vector<uint8_t> Octets(256, 0);
  Octets[0] = static_cast<uint8_t>(Texte.size());
  std::copy(Texte.begin(), Texte.end(), Octets.begin() + 1);
  return Octets;
}

// What the later layers were asked, in order.
class TCascadesEssai final : public ICascadesParametresGeneraux, public IJournalModifications {
 public:
  void RecalculerEffectifsGroupes() override { Appels.push_back("groupes"); }
  void SupprimerLiensPartiesEntreClasses() override { Appels.push_back("liens"); }
  void ArreterJournal() override { Appels.push_back("arreter"); }
  void SupprimerJournauxInutiles() override { Appels.push_back("journaux"); }
  void ReinitialiserVerificationBase() override { Appels.push_back("verification"); }
  void JournaliserModification(uint8_t, CodeCommandeModification, std::span<const uint32_t>) override {
    Appels.push_back("modification");
  }
  void JournaliserCommande(CodeCommandeModification) override { Appels.push_back("commande"); }
  std::vector<std::string> Appels;
};

class TEssaiParametresGeneraux : public TEssaiParametresGlobaux {
 protected:
  void SetUp() override {
    TEssaiParametresGlobaux::SetUp();
    FCascadesAvant = EnregistrerCascadesParametresGeneraux(&Cascades);
    FJournalAvant = EnregistrerJournalModifications(&Cascades);
  }
  void TearDown() override {
    EnregistrerCascadesParametresGeneraux(FCascadesAvant);
    EnregistrerJournalModifications(FJournalAvant);
    TEssaiParametresGlobaux::TearDown();
  }

  TParametresEssai Parametres{EncoderDate(2026, 8, 31)};
  TCascadesEssai Cascades;

 private:
  ICascadesParametresGeneraux* FCascadesAvant = nullptr;
  IJournalModifications* FJournalAvant = nullptr;
};

}  // namespace

// A new value is one command at depth 1 that marks the base, broadcasts its bytes and writes the header;
// the value already held answers the request as handled but sends and marks nothing, the header still
// written.
TEST_F(TEssaiParametresGeneraux, UnSetteurNeDiffuseQuUnChangement) {
  struct Cas {
    uint32_t Code;
    uint32_t Valeur;
    std::vector<uint8_t> Donnees;
    std::function<bool()> Pris;
    int32_t V;  // the broadcast's value
    std::vector<uint8_t> Diffuse;
  };
  const std::string Long(300, 'x');
  const Cas Tous[] = {
      {CM_MODIFIER_NOMETABLISSEMENTSPR, 0,
       Chaine255("Lyc\xE9"
                 "e Nord"),
       [] {
         return NomEtablissementSPR ==
                "Lyc\xE9"
                "e Nord";
       },
       0,
       Chaine255("Lyc\xE9"
                 "e Nord")},
      {CM_MODIFIER_APPORTPROFESSEURPARDEFAUT, 0, Entier(-4), [] { return ApportProfesseurParDefaut == -4; },
       0, Entier(-4)},
      {CM_MODIFIER_NBMOISPROFESSEURPARDEFAUT, 0, Entier(10), [] { return NbMoisProfesseurParDefaut == 10; },
       0, Entier(10)},
      {CM_MODIFIER_T3MINHSPROFESSEUR, 0, Entier(1), [] { return T3MinHSProfesseur == 1; }, 0, Entier(1)},
      {CM_MODIFIER_CYCLET1PROFESSEUR, 0, Entier(2), [] { return CycleT1Professeur == 2; }, 0, Entier(2)},
      {CM_MODIFIER_SEUILHSSPROFESSEUR, 0, Entier(3), [] { return SeuilHSSProfesseur == 3; }, 0, Entier(3)},
      {CM_MODIFIER_MAXHSSPROFESSEUR, 0, Entier(4), [] { return MaxHSSProfesseur == 4; }, 0, Entier(4)},
      {CM_MODIFIER_SEUILHSAPROFESSEUR, 0, Entier(5), [] { return SeuilHSAProfesseur == 5; }, 0, Entier(5)},
      {CM_MODIFIER_MAXHSAPROFESSEUR, 0, Entier(6), [] { return MaxHSAProfesseur == 6; }, 0, Entier(6)},
      {CM_MODIFIER_PLACEDEMIJOURNEE, 7, {}, [] { return PlaceDemiJournee == 7; }, 7, {}},
      {CM_MODIFIER_ESPACEMENTMINIMUM_CLASSE, 2, {}, [] { return EspacementMinimumClasse == 2; }, 2, {}},
      {CM_MODIFIER_ESPACEMENTMINIMUM_PROFESSEUR,
       3,
       {},
       [] { return EspacementMinimumProfesseur == 3; },
       3,
       {}},
      {CM_MODIFIER_FICHIERRACINEHTML, 0, Chaine255("/srv/index.html"),
       [this] { return Parametres.Parametres.FichierRacineHTML().NomFichier == "/srv/index.html"; }, 0,
       Chaine255("/srv/index.html")},
      {0x80010401, 0, {0}, [] { return !MarquageSemainesModifiees; }, 0, {0}},
      {CM_MODIFIER_GESTIONPARELEVES, 0, {1}, [] { return bool(GestionParEleves); }, 0, {1}},
      {CM_MODIFIER_GESTIONEFFECTIF, 0, {0}, [] { return !GestionEffectif; }, 0, {0}},
      {CM_MODIFIER_CONSERVERTRACE, 0, {1}, [] { return bool(ConserverTrace); }, 0, {1}},
      {CM_MODIFIER_JOURSCONSERVATIONJOURNAL, 0, Entier(9), [] { return JoursConservationJournal == 9; }, 0,
       Entier(9)},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(testing::Message() << std::hex << C.Code);
    Oublier();
    ASSERT_TRUE(Executer(C.Code, C.Valeur, C.Donnees));
    EXPECT_TRUE(C.Pris());
    ASSERT_EQ(Serveur.DiffusionsRecues.size(), 1u);
    EXPECT_EQ(Serveur.DiffusionsRecues[0], (TypeDiffusion{C.Code, C.V, C.Diffuse, 1}));
    EXPECT_EQ(Fiche.Marques, 1);
    EXPECT_GE(GEntetesEcrits, 1);

    Oublier();
    EXPECT_TRUE(Executer(C.Code, C.Valeur, C.Donnees));
    EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
    EXPECT_EQ(Fiche.Marques, 0);
    EXPECT_EQ(GEntetesEcrits, 1);
  }
  EXPECT_EQ(ProfondeurCommandes(), 0u);
}

// A name longer than its field is cut to 255 characters, in the global and in the broadcast.
TEST_F(TEssaiParametresGeneraux, UnNomEstCoupeASonChamp) {
  const std::string Long(300, 'n');
  EXPECT_TRUE(SetNomEtablissementSPR(Long));
  EXPECT_EQ(NomEtablissementSPR, std::string(255, 'n'));
  ASSERT_EQ(Serveur.DiffusionsRecues.size(), 1u);
  EXPECT_EQ(Serveur.DiffusionsRecues[0].Donnees, Chaine255(std::string(255, 'n')));
  EXPECT_FALSE(SetNomEtablissementSPR(Long));
}

// Annual mode multiplies the default contribution by 52 through its own nested command, which broadcasts
// first; weekly mode divides it back. A contribution of 0 stays 0: only the mode changes, the base still
// marked. A contribution too large for annual mode stays the largest Int32 instead of wrapping.
TEST_F(TEssaiParametresGeneraux, LeModeAnnuelConvertitLApportParDefaut) {
  ApportProfesseurAnnuel = false;
  ApportProfesseurParDefaut = 7;
  ASSERT_TRUE(Executer(CM_MODIFIER_APPORTPROFESSEURANNUEL, 0, {1}));
  EXPECT_EQ(ApportProfesseurParDefaut, 364);
  EXPECT_EQ(Serveur.DiffusionsRecues,
            (std::vector<TypeDiffusion>{{CM_MODIFIER_APPORTPROFESSEURPARDEFAUT, 0, Entier(364), 2},
                                        {CM_MODIFIER_APPORTPROFESSEURANNUEL, 0, {1}, 1}}));
  Oublier();
  ASSERT_TRUE(Executer(CM_MODIFIER_APPORTPROFESSEURANNUEL, 0, {0}));
  EXPECT_EQ(ApportProfesseurParDefaut, 7);
  EXPECT_EQ(Serveur.DiffusionsRecues.size(), 2u);

  ApportProfesseurParDefaut = 0;
  Oublier();
  ASSERT_TRUE(SetApportProfesseurAnnuel(true));
  EXPECT_EQ(ApportProfesseurParDefaut, 0);
  EXPECT_EQ(Serveur.DiffusionsRecues,
            (std::vector<TypeDiffusion>{{CM_MODIFIER_APPORTPROFESSEURANNUEL, 0, {1}, 1}}));
  EXPECT_GE(Fiche.Marques, 1);

  ApportProfesseurAnnuel = false;
  ApportProfesseurParDefaut = 100000000;
  ASSERT_TRUE(SetApportProfesseurAnnuel(true));
  EXPECT_EQ(ApportProfesseurParDefaut, INT32_MAX);
}

// The higher layers' work, in its order: the groups recomputed for either headcount switch, the part links
// across classes deleted only when the students' switch goes off; the journal re-armed when it is switched
// on. The journals' clean-up is an action: always True, no broadcast, even with nothing registered.
TEST_F(TEssaiParametresGeneraux, LesCascadesSontAppeleesDansLOrdre) {
  struct Cas {
    const char* Nom;
    uint32_t Code;
    uint8_t Octet;
    std::vector<std::string> Appels;
  };
  GestionParEleves = false;
  GestionEffectif = true;
  ConserverTrace = false;
  const Cas Tous[] = {
      {"students on", CM_MODIFIER_GESTIONPARELEVES, 1, {"groupes"}},
      {"students off", CM_MODIFIER_GESTIONPARELEVES, 0, {"groupes", "liens"}},
      {"computed off", CM_MODIFIER_GESTIONEFFECTIF, 0, {"groupes"}},
      {"journal on", CM_MODIFIER_CONSERVERTRACE, 1, {"arreter"}},
      {"journal off", CM_MODIFIER_CONSERVERTRACE, 0, {}},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    Cascades.Appels.clear();
    EXPECT_TRUE(Executer(C.Code, 0, {C.Octet}));
    EXPECT_EQ(Cascades.Appels, C.Appels);
  }

  Oublier();
  Cascades.Appels.clear();
  EXPECT_TRUE(Executer(CM_MODIFIER_SUPPRIMERJOURNAUXINUTILES, 0));
  EXPECT_EQ(Cascades.Appels, std::vector<std::string>{"journaux"});
  EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
  EXPECT_EQ(GEntetesEcrits, 1);
  EnregistrerJournalModifications(nullptr);
  EnregistrerCascadesParametresGeneraux(nullptr);
  EXPECT_TRUE(Executer(CM_MODIFIER_SUPPRIMERJOURNAUXINUTILES, 0));
  EXPECT_TRUE(Executer(CM_MODIFIER_GESTIONPARELEVES, 0, {1}));
}

// Codes of the family without a handler answer False and change nothing, the header still written; data
// too short are refused before anything changes.
TEST_F(TEssaiParametresGeneraux, LesCodesSansTraitementEtLesDonneesCourtesSontRefuses) {
  for (const uint32_t Code : {CM_MODIFIER_APPORTMATIEREPARDEFAUT, CM_MODIFIER_NBSEMAINESPROFESSEURPARDEFAUT,
                              CM_MODIFIER_T1PROFESSEURPARDEFAUT, CM_MODIFIER_EFFECTIFCLASSEPARDEFAUT,
                              CM_MODIFIER_EFFECTIFSALLEPARDEFAUT, 0x80010303u, 0x800100FFu}) {
    SCOPED_TRACE(testing::Message() << std::hex << Code);
    Oublier();
    EXPECT_FALSE(Executer(Code, 5, Entier(5)));
    EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
    EXPECT_EQ(GEntetesEcrits, 1);
  }
  Oublier();
  const int32_t Avant = JoursConservationJournal;
  EXPECT_FALSE(Executer(CM_MODIFIER_JOURSCONSERVATIONJOURNAL, 0, {1, 2}));
  EXPECT_FALSE(Executer(CM_MODIFIER_GESTIONEFFECTIF, 0));
  EXPECT_EQ(JoursConservationJournal, Avant);
  EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
  EXPECT_EQ(ProfondeurCommandes(), 0u);
}

// The base parameters' own codes still reach the instance through this family.
TEST_F(TEssaiParametresGeneraux, LesCodesDesParametresDeBaseSontTransmis) {
  EXPECT_TRUE(Executer(CM_MODIFIER_CLOTUREAUTOMATIQUE, 0, {1}));
  EXPECT_TRUE(Parametres.Parametres.ClotureAutomatique());
  EXPECT_EQ(Serveur.DiffusionsRecues.size(), 1u);
  EXPECT_EQ(GEntetesEcrits, 1);
}

// The defaults, from whatever the parameters held; modules and cursus switched off through the instance.
TEST_F(TEssaiParametresGeneraux, LInitialisationRemetLesDefauts) {
  Parametres.Parametres.SetActivationModulesEtCursus(true);
  ApportProfesseurAnnuel = false;
  ApportProfesseurParDefaut = NbMoisProfesseurParDefaut = T3MinHSProfesseur = CycleT1Professeur = 1;
  SeuilHSSProfesseur = MaxHSSProfesseur = SeuilHSAProfesseur = MaxHSAProfesseur = 1;
  EffectifClasseParDefaut = EffectifSalleParDefaut = EspacementMinimumClasse = EspacementMinimumProfesseur =
      1;
  DepartagerParDemiJournee = RemiseAZeroEffectifsCours = ConserverTrace = false;
  ConserverTrace = true;
  NomEtablissementSPR = "x";
  JoursConservationJournal = 1;
  Cascades.Appels.clear();

  InitialiserParametresGeneraux();
  EXPECT_TRUE(ApportProfesseurAnnuel);
  EXPECT_EQ(
      (std::vector<int32_t>{ApportProfesseurParDefaut, NbMoisProfesseurParDefaut, T3MinHSProfesseur,
                            CycleT1Professeur, SeuilHSSProfesseur, MaxHSSProfesseur, SeuilHSAProfesseur,
                            MaxHSAProfesseur, EffectifClasseParDefaut, EffectifSalleParDefaut,
                            EspacementMinimumClasse, EspacementMinimumProfesseur, JoursConservationJournal}),
      (std::vector<int32_t>{0, 12, 18450, 3, 3500, 300, 143500, 13000, 0, 0, 0, 0, 5}));
  EXPECT_TRUE(DepartagerParDemiJournee && RemiseAZeroEffectifsCours);
  EXPECT_FALSE(ConserverTrace);
  EXPECT_TRUE(NomEtablissementSPR.empty());
  EXPECT_FALSE(Parametres.Parametres.ActivationModulesEtCursus());
  EXPECT_EQ(Cascades.Appels, std::vector<std::string>{"verification"});
}

// Midday is the first place whose start label begins with 12; without one, half the day.
TEST_F(TEssaiParametresGeneraux, LaPlaceDeMidiSuitLesLibelles) {
  TModuleLangueEssai Langue(ModuleHeures);
  ASSERT_TRUE(DefinirDimensionsGrille(1, 10, 1));
  CreerLibellesHeuresParDefaut();
  ASSERT_EQ((*LibellesHeures)[0][4].Horaire, "12h00");
  EXPECT_EQ(PlaceDeMidi(), 4);
  DefinirLibellesHeures(0, 0, false, false, "13h00");
  EXPECT_EQ(PlaceDeMidi(), 5);
}

}  // namespace essai_parametres_generaux
