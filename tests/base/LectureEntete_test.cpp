// The header applied to the open base's values and written from them, and its rewrite after requests.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/EnteteBase.h"
#include "model/placement/Sites.h"
#include "model/tables/DimensionsGrille.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "tests/base/EnteteEssai.h"
#include "tests/model/BaseOuverteEssai.h"
#include "tests/model/ParametresGlobauxEssai.h"

using namespace essai_tables;
using essai_entete::EnteteEssai;

namespace {

std::vector<std::string> GDialogues;
void TracerDialogue(std::string_view Ligne) { GDialogues.emplace_back(Ligne); }

// The program's values that a header changes, kept and put back around each test; the base
// parameters are the test's own.
class TEssaiEntete : public TEssaiBaseOuverte {
 protected:
  void SetUp() override {
    TEssaiBaseOuverte::SetUp();
    FPlaces = NombrePlacesParJour;
    FJours = NombreJours;
    FHeures = NombreHeuresParJour;
    InstanceSites().EcrireParametres(FSites);
    FSauvegarde = ParametresSauvegarde;
    FArchivage = ParametresArchivage;
    FTraceAvant = DefinirTraceDialogues(TracerDialogue);
    GDialogues.clear();
    ChargementInterrompu = false;
    MotifEchecLecture = 0;
    BaseChargee = false;
  }
  void TearDown() override {
    DefinirDimensionsGrille(FJours, FHeures, FPlaces / FHeures);
    FSites.SetPosition(0);
    InstanceSites().LireParametres(FSites);
    ParametresSauvegarde = FSauvegarde;
    ParametresArchivage = FArchivage;
    DefinirTraceDialogues(FTraceAvant);
    ChargementInterrompu = false;
    MotifEchecLecture = 0;
    BaseChargee = false;
    TEssaiBaseOuverte::TearDown();
  }

  // A header whose sites block is one the sites unit writes back as it is.
  static TypeEnteteBase EnteteApplicable() {
    TypeEnteteBase E = EnteteEssai();
    E.Sites.fill(0);
    E.Sites[0] = 2;
    EcrireLE<int32_t>(E.Sites.data() + DecalageMaxChangementsEleves, 4);
    return E;
  }
  static void Lire(const std::vector<uint8_t>& Octets) {
    TFluxMemoire Flux(Octets.data(), Octets.size());
    LireEnteteBase(Flux);
  }

  TParametresEssai Parametres{45537};

 private:
  TParametresGlobauxSauves FGlobaux;  // the general parameters, half-board and labels a header sets
  int32_t FPlaces = 0, FJours = 0, FHeures = 0;
  TFluxMemoire FSites;
  TypeParametresSauvegarde FSauvegarde;
  TypeParametresArchivage FArchivage;
  TypeTraceDialogues FTraceAvant = nullptr;
};

TEST_F(TEssaiEntete, UnEnteteLuPuisReecritDonneLesMemesValeurs) {
  const TypeEnteteBase E = EnteteApplicable();
  Lire(EncoderEnteteBase(E));
  ASSERT_FALSE(ChargementInterrompu);
  EXPECT_EQ(NombrePlacesParJour, 20);
  EXPECT_EQ(NombreJours, 5);
  EXPECT_EQ(NombrePasParHeure, 2);
  EXPECT_EQ(NombrePlaces, 100);
  EXPECT_EQ(DernierePlace, 99);
  EXPECT_EQ(NombreMotsPlaces, 4);
  EXPECT_EQ(VersionBaseCourante.Release, 6u);
  EXPECT_EQ(VersionBaseCourante.Build, 1u);
  EXPECT_FALSE(BaseAConvertir);
  EXPECT_EQ(CompteursTables, E.Compteurs);
  EXPECT_EQ(ParametresSauvegarde, E.Sauvegarde);
  EXPECT_EQ(ParametresArchivage, E.Archivage);
  EXPECT_EQ(InstanceSites().Activation(), 2);
  EXPECT_EQ(Parametres.Parametres.JoursOuvres(), 0x3E);
  EXPECT_EQ(Parametres.Parametres.PremiereDate(), E.PremiereDate);
  EXPECT_EQ(Parametres.Parametres.ParametresExportAutoQuivel(), E.Export);
  EXPECT_EQ(Parametres.Parametres.FichierRacineHTML().NomFichier, "index.htm");
  // Nothing of the reading reached the clients.
  EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
  EXPECT_FALSE(Parametres.Parametres.EstModifie());
  EXPECT_TRUE(EnteteDepuisGlobales() == E);

  TFluxMemoire Ecrit;
  VersionBaseCourante.Release = 1;
  EcrireEnteteBase(Ecrit);
  EXPECT_EQ(Ecrit.Octets(), EncoderEnteteBase(E));
  EXPECT_EQ(VersionBaseCourante.Release, 6u);
}

TEST_F(TEssaiEntete, UnEnteteRefuseNeChangeAucuneValeur) {
  // Bytes, reason.
  std::vector<std::pair<std::vector<uint8_t>, uint8_t>> Tous;
  const std::vector<uint8_t> Bon = EncoderEnteteBase(EnteteApplicable());
  auto Abime = [&](size_t Decalage, int16_t Mot) {
    std::vector<uint8_t> O = Bon;
    EcrireLE<int16_t>(O.data() + Decalage, Mot);
    return O;
  };
  Tous.push_back({Abime(DecalageHeuresParJour, 0), MotifEnteteInvalide});
  Tous.push_back({Abime(DecalageJours, 9), MotifEnteteInvalide});
  Tous.push_back({Abime(DecalagePlacesParJour, 23), MotifEnteteInvalide});
  Tous.push_back({Abime(DecalageRelease, 7), MotifVersionRecente});
  Tous.push_back({Abime(DecalageMajeur, 1), MotifPremiereGeneration});
  Tous.push_back({std::vector<uint8_t>(Bon.begin(), Bon.end() - 30), MotifEnteteInvalide});
  Tous.push_back({{}, MotifEnteteVide});
  const TypeEnteteBase Avant = EnteteDepuisGlobales();
  const TypeVersion VersionAvant = VersionBaseCourante;
  const int32_t PlacesAvant = NombrePlaces;
  for (const auto& [Octets, Motif] : Tous) {
    SCOPED_TRACE(static_cast<int>(Motif));
    ChargementInterrompu = false;
    MotifEchecLecture = 0;
    GDialogues.clear();
    Lire(Octets);
    EXPECT_TRUE(ChargementInterrompu);
    EXPECT_EQ(MotifEchecLecture, Motif);
    EXPECT_TRUE(EnteteDepuisGlobales() == Avant);
    EXPECT_EQ(VersionBaseCourante.Majeur, VersionAvant.Majeur);
    EXPECT_EQ(VersionBaseCourante.Release, VersionAvant.Release);
    EXPECT_EQ(NombrePlaces, PlacesAvant);
    EXPECT_TRUE(TraceContient("motif " + std::to_string(Motif)));
    // Only the empty file is told, and nobody is waited for.
    EXPECT_EQ(GDialogues.size(), Motif == MotifEnteteVide ? 1u : 0u);
  }
  EXPECT_TRUE(Serveur.DiffusionsRecues.empty());
}

TEST_F(TEssaiEntete, UneBaseChargeeNeRelitPasSonEnTete) {
  const TypeEnteteBase Avant = EnteteDepuisGlobales();
  BaseChargee = true;
  Lire(EncoderEnteteBase(EnteteApplicable()));
  Lire({});
  EXPECT_FALSE(ChargementInterrompu);
  EXPECT_TRUE(EnteteDepuisGlobales() == Avant);
}

// After each answered request the header is rewritten only when its image changed.
int32_t GEcritures = 0;
void EcrireEnComptant(TFlux& Flux) {
  ++GEcritures;
  EcrireEnteteBase(Flux);
}

TEST_F(TEssaiEntete, ApresUneRequeteLEnTeteNEstReecritQueSIlAChange) {
  Ouvrir();
  DossiersSauvegardeParDefaut();
  CrochetEcritureEntete = EcrireEnComptant;
  GEcritures = 0;
  EcrireEnteteApresRequete();
  EcrireEnteteApresRequete();
  EXPECT_EQ(GEcritures, 1);
  EXPECT_EQ(LireFichierEssai(Fichier(".SMP")).size(), EncoderEnteteBase(EnteteDepuisGlobales()).size());
  ++CompteursTables[CompteurEleves];
  EcrireEnteteApresRequete();
  EXPECT_EQ(GEcritures, 2);
  EcrireEnteteApresRequete();
  EXPECT_EQ(GEcritures, 2);
  ++CompteursTables[CompteurEleves];
  EcritureImmediate = false;
  EcrireEnteteApresRequete();
  EXPECT_EQ(GEcritures, 2);
  EcritureImmediate = true;
  // A header read counts as the last image: reading back what was written leaves nothing to write.
  const std::string Contenu = LireFichierEssai(Fichier(".SMP"));
  --CompteursTables[CompteurEleves];
  Lire(std::vector<uint8_t>(Contenu.begin(), Contenu.end()));
  EcrireEnteteApresRequete();
  EXPECT_EQ(GEcritures, 2);
}

}  // namespace
