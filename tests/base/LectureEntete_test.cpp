// The header applied to the open base's values and written from them, and its rewrite after requests.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/EnteteBase.h"
#include "base/VerificationBase.h"
#include "model/placement/Sites.h"
#include "model/tables/DimensionsGrille.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/BoucleFactice.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "runtime/Octets.h"
#include "tests/base/EnteteEssai.h"
#include "tests/base/EntetesAnciennes.h"
#include "tests/model/BaseOuverteEssai.h"
#include "tests/model/ParametresGlobauxEssai.h"
#include "tests/objectdb/ModuleLangueEssai.h"
#include "tests/tools/CheminsEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_lecture_entete {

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
    FVerification = BlocVerification;
    FStatuts = ValeursStatutsEnteteAncien;
    FStocke = {NombrePlacesParJourStocke, NombrePasParHeureStocke};
    // Every table file of the base is there unless a test removes some.
    for (const char* Extension : ExtensionsTables) EcrireFichierEssai(Fichier(Extension), "");
  }
  void TearDown() override {
    BlocVerification = FVerification;
    ValeursStatutsEnteteAncien = FStatuts;
    NombrePlacesParJourStocke = FStocke[0];
    NombrePasParHeureStocke = FStocke[1];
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
  TypeBlocVerification FVerification;
  std::array<int32_t, 2> FStatuts{};
  std::array<int32_t, 2> FStocke{};
};

// A person at the console who answers every question with Reponse.
class TDialoguesEssai : public IDialogues {
 public:
  explicit TDialoguesEssai(int32_t Reponse) : FReponse(Reponse), FAvant(EnregistrerDialogues(this)) {}
  ~TDialoguesEssai() override { EnregistrerDialogues(FAvant); }
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    Demandes.push_back(Demande);
    return FReponse;
  }
  void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override { Routine(); }
  std::vector<TypeDemandeMessage> Demandes;

 private:
  int32_t FReponse;
  IDialogues* FAvant;
};

TEST_F(TEssaiEntete, UnEnteteLuPuisReecritDonneLesMemesValeurs) {
  const TypeEnteteBase E = EnteteEssai();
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

// A header of every stored version, read then written: the sites block is written as stored, its
// reserved bytes included (a version without it gets the defaults, reserved bytes 0); the word +42,
// stored non-zero, is written 0; from the sites block on, a current header is written as read.
TEST_F(TEssaiEntete, LesOctetsReservesSontGardesEtLeMot42EstEcritNul) {
  using namespace entetes_anciennes;
  plateforme::TBoucleFactice Boucle;
  plateforme::IBoucle* const BoucleAvant = plateforme::DefinirBoucle(&Boucle);
  TypeValeursAnciennes S;
  for (size_t i = 1; i < std::size(S.Sites); ++i) S.Sites[i] = static_cast<uint8_t>(0xA0 + i);
  ASSERT_NE(S.RemiseInverse, 0);
  // The tail of a current header from the sites block: the block, field 21, field 22, the export,
  // field 24, the marker.
  const size_t Queue = 36 + 17 + 1 + 4 + S.DossierExport.size() + 14 + 1 + 8;
  for (const TypeVersionAncienne& V : VersionsAnciennes()) {
    SCOPED_TRACE(V.Texte());
    const std::vector<uint8_t> Stocke = EcrireEnteteAncien(V, S);
    InstanceSites().Reinitialiser();
    BaseChargee = false;
    Lire(Stocke);
    ASSERT_FALSE(ChargementInterrompu);
    TFluxMemoire Ecrit;
    EcrireEnteteBase(Ecrit);
    const std::vector<uint8_t> O = Ecrit.Octets();
    EXPECT_EQ(LireLE<uint16_t>(O.data() + DecalageRemiseAZero), 0);
    const TypeDecodageEntete Relu = DecoderEnteteBase(O);
    ASSERT_EQ(Relu.Motif, 0) << Relu.Raison;
    if (V.AuMoins(4, 0, 99)) {
      EXPECT_TRUE(std::equal(Relu.Entete.Sites.begin(), Relu.Entete.Sites.end(), std::begin(S.Sites)));
    } else {
      for (const size_t i : {1, 2, 3, 5, 6, 7, 13, 14, 15, 21, 22, 23}) EXPECT_EQ(Relu.Entete.Sites[i], 0) << i;
    }
    if (V.AuMoins(5, 0, 6)) {
      ASSERT_GT(O.size(), Queue);
      EXPECT_EQ(std::vector<uint8_t>(O.end() - static_cast<std::ptrdiff_t>(Queue), O.end()),
                std::vector<uint8_t>(Stocke.end() - static_cast<std::ptrdiff_t>(Queue), Stocke.end()));
    }
  }
  plateforme::DefinirBoucle(BoucleAvant);
}

TEST_F(TEssaiEntete, UnEnteteRefuseNeChangeAucuneValeur) {
  // Bytes, reason.
  std::vector<std::pair<std::vector<uint8_t>, uint8_t>> Tous;
  const std::vector<uint8_t> Bon = EncoderEnteteBase(EnteteEssai());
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
  Lire(EncoderEnteteBase(EnteteEssai()));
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
  // The files of the tables this server does not hold are the base's too.
  for (const char* Extension : ExtensionsTables)
    if (!std::filesystem::exists(Fichier(Extension))) EcrireFichierEssai(Fichier(Extension), "");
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

// An older header: the version kept for the tables' layouts, and what it lacks from the open base.
TEST_F(TEssaiEntete, UnEnteteAncienPrendLesDefautsDeLaBaseOuverte) {
  using namespace entetes_anciennes;
  plateforme::TBoucleFactice Boucle;
  plateforme::IBoucle* const BoucleAvant = plateforme::DefinirBoucle(&Boucle);
  BlocVerification = {1, 2, 3, 4};
  Lire(EcrireEnteteAncien({2, 0, 50}));
  plateforme::DefinirBoucle(BoucleAvant);
  ASSERT_FALSE(ChargementInterrompu);
  EXPECT_TRUE(BaseAConvertir);
  EXPECT_EQ(VersionBaseCourante.Majeur, 2u);
  EXPECT_EQ(VersionBaseCourante.Release, 50u);
  EXPECT_EQ(Parametres.Parametres.JoursOuvres(), 126);
  EXPECT_EQ(ValeursStatutsEnteteAncien, (std::array<int32_t, 2>{0, 222}));
  EXPECT_EQ(BlocVerification, TypeBlocVerification{});
  EXPECT_EQ(NombrePlacesParJourStocke, 20);
  TypeParametresSauvegarde Sauvegarde;
  TypeParametresArchivage Archivage;
  DossiersSauvegardeParDefaut(NomBaseCourante, Sauvegarde, Archivage, Boucle.DateHeure());
  EXPECT_EQ(ParametresSauvegarde, Sauvegarde);
  EXPECT_EQ(ParametresArchivage, Archivage);
  // The sites' defaults of a 20-place day.
  EXPECT_EQ(InstanceSites().Activation(), 0);
  EXPECT_EQ(InstanceSites().PositionPause(2), 10);
  // A current header sets the verification block as stored, and 5.0.6 is not converted.
  Lire(EncoderEnteteBase(EnteteEssai()));
  EXPECT_FALSE(BaseAConvertir);
  EXPECT_EQ(BlocVerification.DateDerniereReparation, EnteteEssai().DateDerniereReparation);
  EXPECT_EQ(ValeursStatutsEnteteAncien, (std::array<int32_t, 2>{0, 0}));
}

// A base whose counters cover more tables than it has files asks before it is read.
TEST_F(TEssaiEntete, UneBaseIncompleteEstRefuseeSaufSiLOperateurAccepte) {
  using namespace entetes_anciennes;
  // The texts people read, as the programs load them.
  TModuleLangueEssai Langue(LireFichierEssai(std::string(KY_DOSSIER_LANGUES) + "fr.chaines"));
  // 4.0.98 counts 35 tables; 32 of the 42 files are kept, so 3 are missing. The files removed are
  // of tables this server holds: one it does not hold yet is never missing.
  const char* Retires[] = {".CIV", ".TYP", ".STP", ".PAY", ".LIE", ".MAD", ".CAL", ".FMR", ".PSI", ".SFM"};
  for (const char* Extension : Retires) std::filesystem::remove(Fichier(Extension));
  enum Qui { Personne, Oui, Non, Creation };
  struct Cas {
    Qui Reponse;
    bool Lue;
  };
  for (const Cas C : {Cas{Oui, true}, Cas{Non, false}, Cas{Personne, false}, Cas{Creation, true}}) {
    SCOPED_TRACE(static_cast<int>(C.Reponse));
    ChargementInterrompu = false;
    MotifEchecLecture = 0;
    GDialogues.clear();
    GTrace.clear();
    VersionBaseCourante = TypeVersion{};
    CreationBaseEnCours = C.Reponse == Creation;
    std::optional<TDialoguesEssai> Console;
    if (C.Reponse == Oui || C.Reponse == Non) Console.emplace(C.Reponse == Oui ? ReponseOui : ReponseNon);
    Lire(EcrireEnteteAncien({4, 0, 98}));
    CreationBaseEnCours = false;
    EXPECT_EQ(ChargementInterrompu, !C.Lue);
    EXPECT_EQ(VersionBaseCourante.Release, C.Lue ? 98u : 0u);
    EXPECT_EQ(DescripteurTable(1), nullptr);  // the registrations freed again
    if (Console) {
      ASSERT_EQ(Console->Demandes.size(), 1u);  // and nothing more after a No
      const TypeDemandeMessage& D = Console->Demandes[0];
      EXPECT_EQ(D.Texte, FormaterTexte(TraduireCle("SupPrefeLectureImpossibleFichiersManquants"), {int32_t(3)}));
      EXPECT_EQ(D.Titre, TraduireCle("SupPrefeBaseIncomplete"));
      EXPECT_EQ(D.Boutons, BoutonOui | BoutonNon);
    }
    if (!C.Lue) {
      EXPECT_EQ(MotifEchecLecture, MotifBaseIncomplete);
      EXPECT_TRUE(TraceContient("motif 6"));
      EXPECT_TRUE(TraceContient(".CIV"));
      EXPECT_TRUE(TraceContient(".SFM"));
    }
    // Nobody to ask: the operator's log says the base was not opened and why, asking nothing.
    if (C.Reponse == Personne) {
      ASSERT_EQ(GDialogues.size(), 1u);
      EXPECT_NE(GDialogues[0].find(FormaterTexte(TraduireCle("SupPrefeFichiersManquantsSansPersonne"), {int32_t(3)})),
                std::string::npos);
      EXPECT_EQ(GDialogues[0].find('?'), std::string::npos) << GDialogues[0];
    }
  }
}

// A header read into the running grid: the grid stays, places and labels move into it.
TEST_F(TEssaiEntete, UnEnteteLuDansLaGrilleCourante) {
  using namespace entetes_anciennes;
  struct Cas {
    int32_t Heures, Pas;
    int32_t Demi, Debut, Fin;            // rescaled half-day and half-board places
    std::vector<std::pair<int, std::string>> Debuts, Fins;  // some labels after the reading
  };
  const Cas Tous[] = {
      // 2 steps into 4: each stored place p starts at 2p, the end of 2p - 1 takes its start, the day
      // goes on from the last stored end (18h00) by quarter hours.
      {12, 4, 18, 14, 22,
       {{0, "08h00"}, {1, ""}, {2, "08h30"}, {38, "17h30"}, {40, "18h00"}, {47, "19h45"}},
       {{1, "08h30"}, {37, "17h30"}, {39, "18h00"}, {40, "18h15"}, {47, "20h00"}}},
      // Same steps, a longer day: entry by entry, then carried on from 18h00.
      {12, 2, 9, 7, 11, {{1, "08h30"}, {19, "17h30"}, {20, "18h00"}, {23, "19h30"}}, {{19, "18h00"}, {23, "20h00"}}},
  };
  const TypeValeursAnciennes S;
  TModuleLangueEssai Langue(ModuleHeures);  // the hour mark of the labels made
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Pas);
    ASSERT_TRUE(DefinirDimensionsGrille(5, C.Heures, C.Pas));
    const uint8_t JoursBase = Parametres.Parametres.JoursOuvres();
    ConversionEnCours = true;
    Lire(EcrireEnteteAncien({5, 0, 5}, S));
    ConversionEnCours = false;
    ASSERT_FALSE(ChargementInterrompu);
    EXPECT_EQ(NombrePlacesParJour, C.Heures * C.Pas);
    EXPECT_EQ(NombrePlacesParJourStocke, 20);
    EXPECT_EQ(NombrePasParHeureStocke, 2);
    EXPECT_EQ(PlaceDemiJournee, C.Demi);
    EXPECT_EQ(DebutDemiPension, C.Debut);
    EXPECT_EQ(FinDemiPension, C.Fin);
    // The stored working days kept aside, the base's own untouched.
    EXPECT_EQ(JoursOuvres->Jours(), 0x3E);
    EXPECT_EQ(Parametres.Parametres.JoursOuvres(), JoursBase);
    for (const auto& [Place, Texte] : C.Debuts) EXPECT_EQ((*LibellesHeures)[0][Place].Horaire, Texte) << Place;
    for (const auto& [Place, Texte] : C.Fins) EXPECT_EQ((*LibellesHeures)[1][Place].Horaire, Texte) << Place;
  }
}

// A stored grid no reader may take is refused before anything is rescaled.
TEST_F(TEssaiEntete, UneGrilleStockeeInvalideEstRefuseeAvantLaConversion) {
  using namespace entetes_anciennes;
  TypeValeursAnciennes S;
  S.Heures = 0;
  const int32_t Places = NombrePlacesParJour;
  ConversionEnCours = true;
  Lire(EcrireEnteteAncien({5, 0, 5}, S));
  ConversionEnCours = false;
  EXPECT_TRUE(ChargementInterrompu);
  EXPECT_EQ(MotifEchecLecture, MotifEnteteInvalide);
  EXPECT_EQ(NombrePlacesParJour, Places);
}

}  // namespace

}  // namespace essai_lecture_entete
