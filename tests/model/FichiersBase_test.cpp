#include "model/tables/FichiersBase.h"

#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "model/tables/FichiersTables.h"
#include "platform/ArchiveZip.h"
#include "platform/FluxFichier.h"
#include "runtime/Registre.h"
#include "tests/model/AidesEssai.h"
#include "tests/model/TablesEssai.h"
#include "tests/platform/LimiteFichiers.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_fichiers_base {

using namespace essai_tables;

namespace {

// The names of a folder's entries.
std::set<std::string> Contenu(const std::string& Dossier) {
  std::set<std::string> Noms;
  for (const auto& Entree : std::filesystem::directory_iterator(Dossier)) Noms.insert(Entree.path().filename());
  return Noms;
}

// True when another holder could take the file's lock exclusively now.
bool LibrePourUnAutre(const std::string& Chemin) {
  plateforme::TFluxFichier Flux;
  return Flux.Ouvrir(Chemin, plateforme::ModeLectureEcriture | plateforme::PartageExclusif);
}

std::string LireFlux(TFlux& Flux) {
  std::string Octets(static_cast<size_t>(Flux.Taille()), '\0');
  Flux.SetPosition(0);
  Octets.resize(Flux.Lire(Octets.data(), Octets.size()));
  return Octets;
}

// What the header hooks saw and do.
struct TypeEntetes {
  int32_t Lectures = 0;
  int32_t Ecritures = 0;
  std::string Lu;
  std::string AEcrire = "ENTETE";
  bool EcritureExplose = false;  // writes half, then throws
};
TypeEntetes GEntetes;

class TEssaiBase : public TEssaiTables {
 protected:
  void SetUp() override {
    TEssaiTables::SetUp();
    FEcritureAvant = CrochetEcritureEntete;
    FLectureAvant = CrochetLectureEntete;
    GEntetes = TypeEntetes{};
    CrochetLectureEntete = [](TFlux& Flux) {
      ++GEntetes.Lectures;
      GEntetes.Lu = LireFlux(Flux);
    };
    CrochetEcritureEntete = [](TFlux& Flux) {
      ++GEntetes.Ecritures;
      const std::string& Octets = GEntetes.AEcrire;
      Flux.Ecrire(Octets.data(), GEntetes.EcritureExplose ? Octets.size() / 2 : Octets.size());
      if (GEntetes.EcritureExplose) throw std::runtime_error("disque arrach\xE9");
    };
  }
  void TearDown() override {
    while (ProfondeurOuverture > 0) FermerFichiersBase(true);
    LibererVerrouBase(NomBaseCourante);
    CrochetEcritureEntete = FEcritureAvant;
    CrochetLectureEntete = FLectureAvant;
    MotifEchecLecture = 0;
    ChargementBaseEnCours = false;
    ModeOuvertureBase = 0;
    TEssaiTables::TearDown();
  }

  std::string Entete() const { return Fichier(".SMP"); }
  std::string Verrou() const { return Fichier(".verrou"); }

  TReglagesTemporaires Reglages;

 private:
  TypeCrochetEntete FEcritureAvant;
  TypeCrochetEntete FLectureAvant;
};

const std::string Remplissage(TailleDisque, '\xFF');

}  // namespace

// ---- Names ---------------------------------------------------------------------------------------

TEST(FichiersBase, NomsDesCopies) {
  const std::string Ici = std::filesystem::current_path().string();
  const TypeVersion V{"", 4, 1, 7, 99};
  struct Cas {
    const char* Nom;
    std::string Ancien;
    std::string Version;
  } const Cas[] = {
      {"/Bases/Lycee.SMP", "/Bases/Lycee_ancien.SMP", "/Bases/Lycee_V_4_1_7.SMP"},
      {"Lycee.SMP", Ici + "/Lycee_ancien.SMP", Ici + "/Lycee_V_4_1_7.SMP"},  // bare: the current folder
      {"C:\\Bases\\Lycee.SMP", "C:\\Bases\\Lycee_ancien.SMP", "C:\\Bases\\Lycee_V_4_1_7.SMP"},
      {"/Bases.v2/Lycee", "/Bases.v2/Lycee_ancien", "/Bases.v2/Lycee_V_4_1_7"},  // the folder's dot is no extension
      {"C:\\B.v2\\Lycee", "C:\\B.v2\\Lycee_ancien", "C:\\B.v2\\Lycee_V_4_1_7"},
  };
  for (const auto& C : Cas) {
    EXPECT_EQ(NomFichierAncien(C.Nom), C.Ancien) << C.Nom;
    EXPECT_EQ(NomFichierVersion(V, C.Nom), C.Version) << C.Nom;
  }
  EXPECT_EQ(ChangerExtension("C:\\B.v2\\Lycee", ".PON"), "C:\\B.v2\\Lycee.PON");
}

// ---- Copies --------------------------------------------------------------------------------------

TEST(FichiersBase, CopierFichierBrut) {
  TDossierTemporaire T;
  EcrireFichierEssai(T / "vide", "");
  std::string Grand(200001, '\0');
  for (size_t i = 0; i < Grand.size(); ++i) Grand[i] = static_cast<char>(i * 7);
  EcrireFichierEssai(T / "grand", Grand);
  std::filesystem::create_directory(T / "dossier");
  ASSERT_EQ(::mkfifo((T / "tube").c_str(), 0600), 0);
  struct Cas {
    const char* Nom;
    std::string Source;
    std::string Destination;
    bool CreerDossier;
    bool Reussi;
    std::optional<std::string> Apres;  // the destination's content afterwards; nullopt: absent
  } const Cas[] = {
      {"empty file", T / "vide", T / "c1", false, true, ""},
      {"blocks and a tail", T / "grand", T / "c2", false, true, Grand},
      {"over an existing file", T / "vide", T / "ancien", false, true, ""},
      {"missing source", T / "absent", T / "garde", false, false, "garde"},
      {"folder as source", T / "dossier", T / "garde", false, false, "garde"},
      {"FIFO as source, not waited on", T / "tube", T / "garde", false, false, "garde"},
      {"missing folder", T / "grand", T / "a/b/c3", false, false, std::nullopt},
      {"folder made", T / "grand", T / "a/b/c3", true, true, Grand},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    EcrireFichierEssai(T / "ancien", "ancien contenu");
    EcrireFichierEssai(T / "garde", "garde");
    EXPECT_EQ(CopierFichierBrut(C.Source, C.Destination, C.CreerDossier), C.Reussi);
    EXPECT_EQ(std::filesystem::exists(C.Destination), C.Apres.has_value());
    if (C.Apres) {
      EXPECT_EQ(LireFichierEssai(C.Destination), *C.Apres);
    }
  }
  // No temporary file is left behind.
  EXPECT_EQ(Contenu(T.Chemin()), (std::set<std::string>{"vide", "grand", "dossier", "tube", "c1", "c2", "ancien",
                                                         "garde", "a"}));
}

// The file system runs out of room half-way (the file-size limit of a child process): the copy
// answers False and the destination keeps its former content.
TEST(FichiersBase, UneCopieSansPlaceEchoueSansToucherLaDestination) {
  TDossierTemporaire T;
  EcrireFichierEssai(T / "source", std::string(300000, 's'));
  EcrireFichierEssai(T / "destination", "ancienne copie");
  EXPECT_EQ(ExecuterAvecLimiteFichiers(
                100000, [&T] { return CopierFichierBrut(T / "source", T / "destination", false) ? 1 : 0; }),
            0);
  EXPECT_EQ(LireFichierEssai(T / "destination"), "ancienne copie");
  EXPECT_EQ(Contenu(T.Chemin()), (std::set<std::string>{"source", "destination"}));
}

TEST(FichiersBase, CopierFichierRefuseUneDestinationExistanteSaufEcraser) {
  TDossierTemporaire T;
  EcrireFichierEssai(T / "a", "nouveau");
  for (const int32_t Ecraser : {0, 2, 1}) {
    EcrireFichierEssai(T / "b", "ancien");
    EXPECT_EQ(CopierFichier(T / "a", T / "b", Ecraser), Ecraser == 1);
    EXPECT_EQ(LireFichierEssai(T / "b"), Ecraser == 1 ? "nouveau" : "ancien");
  }
  EXPECT_TRUE(CopierFichier(T / "a", T / "c", 0));
}

TEST_F(TEssaiBase, CopierFichiersBaseCopieEnTeteEtTablesSaufVersUneBaseTenue) {
  Inscrire<0>(".CIV");
  Inscrire<1>(".PON");
  EcrireFichierEssai(Entete(), "ENTETE");
  EcrireFichierEssai(Dossier / "lycee.civ", "civ");  // found without case, copied under the exact name
  EcrireFichierEssai(Fichier(".SP"), "compagnon");
  const std::string Copie = Dossier / "copie/Autre.SMP";
  std::filesystem::create_directory(Dossier / "copie");
  EcrireFichierEssai(Dossier / "copie/Autre.verrou", "");
  {
    TVerrou Autre(Dossier / "copie/Autre.verrou");
    EXPECT_FALSE(CopierFichiersBase(NomBaseCourante, Copie));
    EXPECT_EQ(Contenu(Dossier / "copie"), (std::set<std::string>{"Autre.verrou"}));
  }
  EXPECT_TRUE(CopierFichiersBase(NomBaseCourante, Copie));
  EXPECT_EQ(Contenu(Dossier / "copie"), (std::set<std::string>{"Autre.verrou", "Autre.SMP", "Autre.CIV"}));
  EXPECT_EQ(LireFichierEssai(Dossier / "copie/Autre.CIV"), "civ");
  EXPECT_EQ(NomBaseCourante, Dossier / "Lycee.SMP");
}

// ---- Creating and opening ------------------------------------------------------------------------

TEST_F(TEssaiBase, CreerFichiersBaseCreeCeQuiManqueSansToucherLEnTete) {
  Inscrire<0>(".CIV");
  Inscrire<1>(".PON");
  Inscrire<2>(".CAL");
  NomBaseCourante = Dossier / "Autre.SMP";
  // A folder holding only the header: the tables are made, the header is left as it is.
  EcrireFichierEssai(Dossier / "Lycee.SMP", "ENTETE EXISTANT");
  EXPECT_TRUE(CreerFichiersBase(Dossier / "Lycee.SMP", 1, true));
  EXPECT_EQ(NomBaseCourante, Dossier / "Lycee.SMP");
  EXPECT_EQ(GEntetes.Ecritures, 0);
  EXPECT_EQ(LireFichierEssai(Entete()), "ENTETE EXISTANT");
  for (const char* Extension : {".CIV", ".PON", ".CAL"}) EXPECT_EQ(LireFichierEssai(Fichier(Extension)), Remplissage);

  // A missing header is written whole by the hook; one whose writer fails is not left cut.
  GEntetes.AEcrire = "ENTETE NEUF";
  EXPECT_TRUE(CreerFichiersBase(Dossier / "Neuf.SMP", 1, false));
  EXPECT_EQ(LireFichierEssai(Dossier / "Neuf.SMP"), "ENTETE NEUF");
  EXPECT_FALSE(std::filesystem::exists(Dossier / "Neuf.CIV"));
  GEntetes.EcritureExplose = true;
  EXPECT_FALSE(CreerFichiersBase(Dossier / "Rate.SMP", 1, true));
  EXPECT_EQ(NomBaseCourante, Dossier / "Neuf.SMP");
  EXPECT_FALSE(std::filesystem::exists(Dossier / "Rate.SMP"));
  EXPECT_TRUE(TraceContient("disque arrach\xE9"));
  for (const std::string& Nom : Contenu(Dossier.Chemin())) EXPECT_NE(Nom.rfind("Rate", 0), 0u) << Nom;
}

TEST_F(TEssaiBase, CreerFichiersBaseRefuseUnEnTeteNonInscriptible) {
  TDialoguesEssai Ok(ReponseOk);
  TBoiteInstallee Boite(&Ok);
  EcrireFichierEssai(Entete(), "ENTETE");
  TNonInscriptible Verrou(Entete());
  if (!Verrou.Reussi) GTEST_SKIP() << "this file system cannot make a file unwritable for this process";
  NomBaseCourante = Dossier / "Autre.SMP";
  EXPECT_FALSE(CreerFichiersBase(Dossier / "Lycee.SMP", 1, true));
  EXPECT_EQ(NomBaseCourante, Dossier / "Autre.SMP");
  ASSERT_EQ(Ok.Demandes.size(), 1u);
  EXPECT_EQ(Ok.Demandes[0].Texte, TraduireCle("netbasesA") + ".SMP" + TraduireCle("netbases)"));
  EXPECT_EQ(Ok.Demandes[0].Titre, TraduireCle("netbasesI"));
  EXPECT_EQ(Ok.Demandes[0].Boutons, BoutonOk);
}

// Two nested accesses: the header is read once (first open), written once (the close at depth 2)
// and closed at the second close; the base's lock outlives both, until it is released.
TEST_F(TEssaiBase, DeuxAccesImbriquesLisentUneFoisEcriventUneFoisEtGardentLeVerrou) {
  EcrireFichierEssai(Entete(), "V0");
  NomBaseCourante = Fichier(".XXX");  // the open names the header by its extension
  ASSERT_TRUE(OuvrirFichiersBase(false, 1));
  EXPECT_EQ(NomBaseCourante, Entete());
  ASSERT_TRUE(OuvrirFichiersBase(false, 1));
  EXPECT_EQ(ProfondeurOuverture, 2u);
  EXPECT_EQ(GEntetes.Lectures, 1);
  EXPECT_EQ(GEntetes.Lu, "V0");
  EXPECT_FALSE(LibrePourUnAutre(Verrou()));

  GEntetes.AEcrire = "V1";
  FermerFichiersBase(false);
  EXPECT_EQ(GEntetes.Ecritures, 1);
  EXPECT_EQ(LireFichierEssai(Entete()), "V1");
  EXPECT_EQ(ProfondeurOuverture, 1u);
  ASSERT_TRUE(FichierEntete.Flux);
  {
    TFluxSurFichier Flux(*FichierEntete.Flux);  // the open header is the new one
    EXPECT_EQ(LireFlux(Flux), "V1");
  }
  FermerFichiersBase(false);
  EXPECT_EQ(GEntetes.Ecritures, 1);
  EXPECT_EQ(ProfondeurOuverture, 0u);
  EXPECT_FALSE(FichierEntete.Flux);
  FermerFichiersBase(false);  // nothing open: nothing happens
  EXPECT_EQ(ProfondeurOuverture, 0u);

  EXPECT_TRUE(VerrouBaseDetenu(NomBaseCourante));
  EXPECT_FALSE(LibrePourUnAutre(Verrou()));
  LibererVerrouBase(NomBaseCourante);
  EXPECT_FALSE(VerrouBaseDetenu(NomBaseCourante));
  EXPECT_FALSE(std::filesystem::exists(Verrou()));  // the lock file goes with the lock
  EXPECT_FALSE(VerrouBaseTenuAilleurs(NomBaseCourante));
}

TEST_F(TEssaiBase, UneFermetureForceeFermeTousLesNiveauxSansEcrire) {
  EcrireFichierEssai(Entete(), "V0");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(OuvrirFichiersBase(false, 1));
  FermerFichiersBase(true);
  EXPECT_EQ(ProfondeurOuverture, 0u);
  EXPECT_FALSE(FichierEntete.Flux);
  EXPECT_EQ(GEntetes.Ecritures, 0);
  // A read hook that throws interrupts the load; the access is open all the same, and its inner
  // close then writes nothing.
  CrochetLectureEntete = [](TFlux&) { throw std::runtime_error("en-t\xEAte tronqu\xE9"); };
  ASSERT_TRUE(OuvrirFichiersBase(false, 1));
  ASSERT_TRUE(OuvrirFichiersBase(false, 1));
  EXPECT_TRUE(ChargementInterrompu);
  EXPECT_TRUE(TraceContient("en-t\xEAte tronqu\xE9"));
  FermerFichiersBase(false);
  EXPECT_EQ(GEntetes.Ecritures, 0);
  EXPECT_EQ(LireFichierEssai(Entete()), "V0");
}

// A base held by another server: without warning the open fails at once; with it, under the wait
// screen, it is tried again after each pause until the holder lets go or the bound has passed.
TEST_F(TEssaiBase, UneBaseTenueAilleursSAttendJusquALaBorne) {
  EcrireFichierEssai(Entete(), "V0");
  TDialoguesEssai Ok(ReponseOk);
  TBoiteInstallee Boite(&Ok);
  struct Cas {
    const char* Nom;
    const char* Tenu;  // the extension of the file held elsewhere
    bool Avertir;
    std::optional<int32_t> Delai;
    int32_t LibererApres;  // 0: never
    bool Ouvert;
    int32_t Pauses;
  } const Cas[] = {
      {"no warning: fails at once", ".verrou", false, std::nullopt, 0, false, 0},
      {"lock released after 4 pauses", ".verrou", true, std::nullopt, 4, true, 4},
      {"header held by another program", ".SMP", true, std::nullopt, 2, true, 2},
      {"held for good, default bound", ".verrou", true, std::nullopt, 0, false, 600},
      {"held for good, bound of the settings", ".verrou", true, 250, 0, false, 5},
  };
  static TVerrou* Detenteur;
  static int32_t Apres;
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    TRegistre Registre;
    Registre.SetRacine(CheminReglagesFichiers);
    if (C.Delai) Registre.EcrireEntierMachine(NomReglageDelaiOuvertureBase, *C.Delai);
    EcrireFichierEssai(Verrou(), "");
    TVerrou Autre(Fichier(C.Tenu));
    Detenteur = &Autre;
    Apres = C.LibererApres;
    GSurPause = [](int32_t Pauses) {
      if (Pauses == Apres) Detenteur->Liberer();
    };
    GPauses = 0;
    Ok.Patiences.clear();
    EXPECT_EQ(OuvrirFichiersBase(C.Avertir, 1), C.Ouvert);
    EXPECT_EQ(GPauses, C.Pauses);
    EXPECT_EQ(ProfondeurOuverture, C.Ouvert ? 1u : 0u);
    EXPECT_EQ(Ok.Patiences, C.Avertir ? std::vector<std::string>{TraduireCle("netbasesVeu")} : std::vector<std::string>{});
    EXPECT_TRUE(Ok.Demandes.empty());  // the header is writable: no read-only warning
    EXPECT_EQ(VerrouBaseDetenu(NomBaseCourante), C.Ouvert);  // a failed open keeps no lock
    GSurPause = nullptr;
    FermerFichiersBase(true);
    LibererVerrouBase(NomBaseCourante);
    Registre.EcrireEntierMachine(NomReglageDelaiOuvertureBase, -1);
  }
}

TEST_F(TEssaiBase, UnEnTeteNonInscriptibleAvertitPuisAttend) {
  TDialoguesEssai Ok(ReponseOk);
  TBoiteInstallee Boite(&Ok);
  EcrireFichierEssai(Entete(), "V0");
  TNonInscriptible Verrou(Entete());
  if (!Verrou.Reussi) GTEST_SKIP() << "this file system cannot make a file unwritable for this process";
  TRegistre Registre;
  Registre.SetRacine(CheminReglagesFichiers);
  Registre.EcrireEntierMachine(NomReglageDelaiOuvertureBase, 100);
  EXPECT_FALSE(OuvrirFichiersBase(true, 1));
  ASSERT_EQ(Ok.Demandes.size(), 1u);
  EXPECT_EQ(Ok.Demandes[0].Texte,
            TraduireCle("netbasesV") + "\r\n" + TraduireCle("netbasesVe") + "\r\n" + TraduireCle("netbasesp"));
  EXPECT_EQ(Ok.Patiences, std::vector<std::string>{TraduireCle("netbasesVeu")});
  EXPECT_EQ(GPauses, 2);
  // Read, it opens.
  EXPECT_TRUE(OuvrirFichiersBase(true, 0));
  EXPECT_EQ(GEntetes.Lu, "V0");
}

// A reader shares the base with other readers; a writer shares it with nobody.
TEST_F(TEssaiBase, LeVerrouEstPartageEnLectureEtExclusifEnEcriture) {
  EXPECT_FALSE(VerrouBaseTenuAilleurs(NomBaseCourante));
  ASSERT_TRUE(PrendreVerrouBase(NomBaseCourante, 0));
  {
    plateforme::TFluxFichier Lecteur;
    EXPECT_TRUE(Lecteur.Ouvrir(Verrou(), plateforme::ModeLecture | plateforme::PartageRefusEcriture));
    EXPECT_FALSE(PrendreVerrouBase(NomBaseCourante, 1));  // another reader: no writer
    EXPECT_TRUE(VerrouBaseDetenu(NomBaseCourante));       // and the reader's lock is still held
    EXPECT_FALSE(LibrePourUnAutre(Verrou()));
  }
  EXPECT_TRUE(PrendreVerrouBase(NomBaseCourante, 1));  // alone: made exclusive
  EXPECT_FALSE(LibrePourUnAutre(Verrou()));
  LibererVerrouBase(NomBaseCourante);
  EXPECT_FALSE(std::filesystem::exists(Verrou()));
  {
    EcrireFichierEssai(Verrou(), "");
    TVerrou Autre(Verrou());
    EXPECT_TRUE(VerrouBaseTenuAilleurs(NomBaseCourante));
    EXPECT_FALSE(PrendreVerrouBase(NomBaseCourante, 0));
  }
  EXPECT_FALSE(VerrouBaseTenuAilleurs(NomBaseCourante));
}

// A writer's lock file left with a process number (its writer was killed: the lock went with it, the
// number stayed) is taken over with a line in the trace; one released in order, or never marked, is
// taken silently. Whatever the file held, only digits reach the trace. A writer released in order
// leaves no file; a reader leaves a mark it found, for the next writer to take over.
TEST_F(TEssaiBase, UnVerrouLaisseParUnServeurTueEstRepriSAvecUneTrace) {
  const struct {
    const char* Laisse;  // the lock file's content before the open; nullptr: no file
    const char* Trace;   // the process named in the trace, nullptr: no trace
  } Cas[] = {{nullptr, nullptr}, {"", nullptr}, {"4242\n", "(processus 4242)"}, {"12\x1B[2J\n", "(processus 122)"},
             {"pas un nombre", "(processus inconnu)"}};
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Laisse ? C.Laisse : "(none)");
    std::filesystem::remove(Verrou());
    if (C.Laisse) EcrireFichierEssai(Verrou(), C.Laisse);
    GTrace.clear();
    ASSERT_TRUE(PrendreVerrouBase(NomBaseCourante, 1));
    EXPECT_EQ(TraceContient("repris"), C.Trace != nullptr);
    if (C.Trace) {
      EXPECT_TRUE(TraceContient(C.Trace));
    }
    EXPECT_EQ(LireFichierEssai(Verrou()), std::to_string(getpid()) + "\n");
    LibererVerrouBase(NomBaseCourante);
    EXPECT_FALSE(std::filesystem::exists(Verrou()));
  }
  // A reader marks nothing, and leaves a writer's mark as it found it.
  EcrireFichierEssai(Verrou(), "4242\n");
  GTrace.clear();
  ASSERT_TRUE(PrendreVerrouBase(NomBaseCourante, 0));
  EXPECT_FALSE(TraceContient("repris"));
  LibererVerrouBase(NomBaseCourante);
  EXPECT_EQ(LireFichierEssai(Verrou()), "4242\n");
  // A reader made a writer takes the file over then.
  ASSERT_TRUE(PrendreVerrouBase(NomBaseCourante, 0));
  ASSERT_TRUE(PrendreVerrouBase(NomBaseCourante, 1));
  EXPECT_TRUE(TraceContient("(processus 4242) : repris."));
}

// Taking a killed writer's lock over removes the temporary files its replacements cut short left
// beside the base's files (and their former copies); nothing else, and nothing when no run was killed.
TEST_F(TEssaiBase, LaRepriseDUnVerrouSupprimeLesTemporairesDuServeurTue) {
  const std::set<std::string> Laisses = {"Lycee.PON.a1B2c3", "lycee.smp.Zz9999", "Lycee_ancien.SIT.000000",
                                         "Lycee.conversion.q7R8s9"};
  const std::set<std::string> Gardes = {"Lycee.PON",          "Lycee.PON.a1B2c",      "Autre.PON.a1B2c3",
                                        "Lycee-copie.PON.a1B2c3", "Lycee.PONS.a1B2c3", "Lycee.PON.a1-2c3",
                                        "Lycee.a1B2c3",       "Lycee_ancien.PON",     "Lycee.conversion",
                                        "Autre.conversion.q7R8s9"};
  for (const auto& Nom : Laisses) EcrireFichierEssai(Dossier / Nom, "temporaire");
  for (const auto& Nom : Gardes) EcrireFichierEssai(Dossier / Nom, "garde");
  std::set<std::string> Tous = Laisses;
  Tous.insert(Gardes.begin(), Gardes.end());
  Tous.insert("Lycee.verrou");
  // Released in order before: nothing is removed but the lock file.
  ASSERT_TRUE(PrendreVerrouBase(NomBaseCourante, 1));
  LibererVerrouBase(NomBaseCourante);
  Tous.erase("Lycee.verrou");
  EXPECT_EQ(Contenu(Dossier.Chemin()), Tous);
  Tous.insert("Lycee.verrou");
  EcrireFichierEssai(Verrou(), "4242\n");
  ASSERT_TRUE(PrendreVerrouBase(NomBaseCourante, 1));
  for (const auto& Nom : Laisses) Tous.erase(Nom);
  EXPECT_EQ(Contenu(Dossier.Chemin()), Tous);
  EXPECT_TRUE(TraceContient("Lycee.PON.a1B2c3 laiss\xE9 par l'ex\xE9" "cution pr\xE9" "c\xE9" "dente : supprim\xE9."));
}

// ---- The header ----------------------------------------------------------------------------------

TEST_F(TEssaiBase, UnEcrivainQuiEchoueLaisseLAncienEnTete) {
  EcrireFichierEssai(Entete(), "ANCIEN EN-TETE");
  ASSERT_TRUE(OuvrirFichiersBase(false, 1));
  GEntetes.AEcrire = "NOUVEL EN-TETE";
  GEntetes.EcritureExplose = true;
  EXPECT_FALSE(EcrirePreferences());
  EXPECT_EQ(LireFichierEssai(Entete()), "ANCIEN EN-TETE");
  EXPECT_TRUE(TraceContient("disque arrach\xE9"));
  EXPECT_TRUE(FichierEntete.Flux);
  EXPECT_EQ(Contenu(Dossier.Chemin()), (std::set<std::string>{"Lycee.SMP", "Lycee.verrou"}));

  GEntetes.EcritureExplose = false;
  EXPECT_TRUE(EcrirePreferences());
  EXPECT_EQ(LireFichierEssai(Entete()), "NOUVEL EN-TETE");
  EXPECT_FALSE(LibrePourUnAutre(Entete()));  // reopened, read-write and exclusive
  EXPECT_FALSE(LibrePourUnAutre(Verrou()));  // the lock survives the rewrite

  // Nothing is written without an open access, with write-through off, or without a writer.
  GEntetes.AEcrire = "AUTRE";
  EcritureImmediate = false;
  EXPECT_TRUE(EcrirePreferences());
  EcritureImmediate = true;
  FermerFichiersBase(false);
  EXPECT_TRUE(EcrirePreferences());
  EXPECT_EQ(LireFichierEssai(Entete()), "NOUVEL EN-TETE");
}

TEST_F(TEssaiBase, ConserverCopieAncienneCopieLEnTeteOuvert) {
  EcrireFichierEssai(Entete(), "ENTETE");
  EcrireFichierEssai(Fichier("_ancien.SMP"), "VIEILLE COPIE");
  ASSERT_TRUE(OuvrirFichiersBase(false, 1));
  EXPECT_TRUE(ConserverCopieAncienne());
  EXPECT_EQ(LireFichierEssai(Dossier / "Lycee_ancien.SMP"), "ENTETE");
}

// ---- Loading -------------------------------------------------------------------------------------

TEST_F(TEssaiBase, UnChargementInterrompuParLEnTeteDitPourquoi) {
  TDialoguesEssai Ok(ReponseOk);
  TBoiteInstallee Boite(&Ok);
  struct Cas {
    uint8_t Motif;
    const char* Cle;  // null: nothing shown
  } const Cas[] = {{1, "netconneCe"}, {2, "netconneCet"}, {3, "netconneCett"}, {4, "netconneVo"}, {0, "netconneVo"},
                   {6, nullptr}};
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Motif);
    Ok.Demandes.clear();
    ChargementInterrompu = true;
    MotifEchecLecture = C.Motif;
    bool Avant = false;
    EXPECT_FALSE(ChargerBase([&Avant] { Avant = true; }, ""));
    EXPECT_TRUE(ChargementInterrompu);
    EXPECT_FALSE(ChargementBaseEnCours);
    EXPECT_FALSE(Avant);
    if (C.Cle) {
      ASSERT_EQ(Ok.Demandes.size(), 1u);
      EXPECT_EQ(Ok.Demandes[0].Texte, TraduireCle(C.Cle));
      EXPECT_EQ(Ok.Demandes[0].Boutons, BoutonOk);
    } else {
      EXPECT_TRUE(Ok.Demandes.empty());
    }
  }
}

TEST_F(TEssaiBase, ChargerBaseLitLesTablesSousLEcranDAttente) {
  TDialoguesEssai Ok(ReponseOk);
  TBoiteInstallee Boite(&Ok);
  EcrireFichierEssai(Fichier(".PON"), ImageFichier({{false, {1, 10}}, {false, {2, 20}}}));
  struct Cas {
    const char* Nom;
    bool Conversion;
    std::string Texte;
    bool Interrompre;
    std::string Patience;
  } const Cas[] = {
      {"read", false, "", false, TraduireCle("netconneLec") + " Lycee"},
      {"converted", true, "", false, TraduireCle("netconneConv") + " Lycee"},
      {"text given", false, "Ouverture", false, "Ouverture"},
      {"interrupted", false, "", true, TraduireCle("netconneLec") + " Lycee"},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    Ok.Patiences.clear();
    BaseAConvertir = C.Conversion;
    EXPECT_EQ(ChargerBase(
                  [&C, this] {
                    Inscrire<0>(".PON");
                    GTables[0].Interrompre = C.Interrompre;
                  },
                  C.Texte),
              !C.Interrompre);
    EXPECT_TRUE(ChargementBaseEnCours);
    EXPECT_EQ(EcritureImmediate, C.Interrompre);  // off for the lifecycle; on again after a failure
    EXPECT_EQ(Ok.Patiences, std::vector<std::string>{C.Patience});
    EXPECT_EQ(Lignes(0), (std::vector<TypeLigne>{{1, 10}, {2, 20}}));
    bool Apres = false;
    TerminerChargementBase([&Apres] { Apres = true; });
    EXPECT_TRUE(Apres);
    EXPECT_FALSE(ChargementBaseEnCours);
    EcritureImmediate = true;
    ChargementInterrompu = false;
    Oublier();
  }
  // Without a routine or with write-through off, nothing is read.
  Ok.Patiences.clear();
  EXPECT_TRUE(ChargerBase(nullptr, ""));
  EcritureImmediate = false;
  EXPECT_TRUE(ChargerBase([] { FAIL(); }, ""));
  EXPECT_TRUE(Ok.Patiences.empty());
}

// ---- Zip archive and deletion --------------------------------------------------------------------

namespace {

// Registers the 42 tables of a base with bare routines: enough to name their files.
void InscrireToutesLesTables() {
  static void* Magasins[NombreCodesTables] = {};
  for (int32_t i = 0; i < NombreCodesTables; ++i) {
    TypeInscriptionTable I;
    I.Table = &Magasins[i];
    I.TailleLigne = TailleDisque;
    I.Extension = ExtensionsTables[static_cast<size_t>(i)];
    InscrireTable(I);
  }
}

// A base folder: the header, some table files (one under another case), companions, and files that
// are none of the base's.
std::set<std::string> PreparerBase(const TDossierTemporaire& Dossier) {
  EcrireFichierEssai(Dossier / "Lycee.SMP", "ENTETE");
  for (const char* Nom : {"Lycee.CIV", "Lycee.RES", "lycee.pon", "Lycee.RAP", "Lycee.SP", "Lycee.a", "LYCEE.spr",
                          "Lycee.Ab"})
    EcrireFichierEssai(Dossier / Nom, Nom);
  for (const char* Nom : {"Lycee.txt", "Lycee_ancien.SMP", "Lycee_ancien.CIV", "Autre.SP", "Lycee.SP.bak", "Lycee"})
    EcrireFichierEssai(Dossier / Nom, Nom);
  std::filesystem::create_directory(Dossier / "Lycee.DR");
  EcrireFichierEssai(Dossier / "dehors", "dehors");
  std::filesystem::create_symlink(Dossier / "dehors", Dossier / "Lycee.LN");  // a link is no companion
  return {"Lycee.SMP", "Lycee.CIV", "Lycee.RES", "lycee.pon", "Lycee.RAP", "Lycee.SP", "Lycee.a", "LYCEE.spr", "Lycee.Ab"};
}

std::set<std::string> EntreesZip(const std::string& Chemin) {
  plateforme::TArchiveZip Zip;
  std::vector<std::string> Noms;
  EXPECT_TRUE(Zip.OuvrirLecture(Chemin)) << Zip.Raison();
  EXPECT_TRUE(Zip.Entrees(Noms));
  EXPECT_EQ(std::set<std::string>(Noms.begin(), Noms.end()).size(), Noms.size());
  return {Noms.begin(), Noms.end()};
}

std::string EntreeZip(const std::string& Chemin, const std::string& Nom) {
  plateforme::TArchiveZip Zip;
  std::string Octets;
  EXPECT_TRUE(Zip.OuvrirLecture(Chemin)) << Zip.Raison();
  EXPECT_TRUE(Zip.LireEntree(Nom, Octets, 1000)) << Zip.Raison();
  return Octets;
}

}  // namespace

TEST_F(TEssaiBase, LArchiveTientLEnTeteLesTablesPresentesEtLesCompagnons) {
  InscrireToutesLesTables();
  const std::set<std::string> Attendus = PreparerBase(Dossier);
  TDossierTemporaire Ailleurs;
  const std::string Zip = Ailleurs / "Lycee.zip";
  ASSERT_TRUE(OuvrirFichiersBase(false, 1));  // the open base's own files, locks and all
  EXPECT_TRUE(AjouterBaseZip(NomBaseCourante, Zip));
  EXPECT_EQ(EntreesZip(Zip), Attendus);
  EXPECT_EQ(EntreeZip(Zip, "lycee.pon"), "lycee.pon");

  // Added again: each entry is replaced by the file's new content.
  EcrireFichierEssai(Fichier(".CIV"), "nouvelle table");
  EXPECT_TRUE(AjouterBaseZip(NomBaseCourante, Zip));
  EXPECT_EQ(EntreesZip(Zip), Attendus);
  EXPECT_EQ(EntreeZip(Zip, "Lycee.CIV"), "nouvelle table");

  // A table file that cannot be added is reported; the others are in the archive.
  ASSERT_EQ(::mkfifo(Fichier(".CAL").c_str(), 0600), 0);
  const std::string Zip2 = Ailleurs / "Deux.zip";
  EXPECT_FALSE(AjouterBaseZip(NomBaseCourante, Zip2));
  EXPECT_TRUE(TraceContient("Lycee.CAL"));
  EXPECT_EQ(EntreesZip(Zip2), Attendus);
  // An archive that cannot be written is reported.
  EXPECT_FALSE(AjouterBaseZip(NomBaseCourante, Ailleurs / "absent/Lycee.zip"));
}

TEST_F(TEssaiBase, SupprimerFichiersBaseRefuseUneBaseTenueEtSupprimeLeVerrouEnDernier) {
  InscrireToutesLesTables();
  PreparerBase(Dossier);
  EcrireFichierEssai(Dossier / "Lycee.verrou", "");
  const std::set<std::string> Avant = Contenu(Dossier.Chemin());
  NomBaseCourante = Dossier / "Autre.SMP";
  {
    TVerrou Autre(Dossier / "Lycee.verrou");
    EXPECT_FALSE(SupprimerFichiersBase(Dossier / "Lycee.SMP"));
    EXPECT_EQ(Contenu(Dossier.Chemin()), Avant);
  }
  EXPECT_TRUE(SupprimerFichiersBase(Dossier / "Lycee.SMP"));
  EXPECT_EQ(NomBaseCourante, Dossier / "Autre.SMP");
  EXPECT_EQ(Contenu(Dossier.Chemin()), (std::set<std::string>{"Lycee.txt", "Lycee_ancien.SMP", "Lycee_ancien.CIV",
                                                               "Autre.SP", "Lycee.SP.bak", "Lycee", "Lycee.DR",
                                                               "dehors", "Lycee.LN"}));
  EXPECT_EQ(LireFichierEssai(Dossier / "dehors"), "dehors");
  EXPECT_FALSE(VerrouBaseDetenu(Dossier / "Lycee.SMP"));
  // Its holder deletes a base to write it anew: the lock and its file stay, so no other server takes
  // the name meanwhile.
  ASSERT_TRUE(PrendreVerrouBase(Dossier / "Lycee.SMP", 1));
  EcrireFichierEssai(Dossier / "Lycee.SMP", "E");
  EXPECT_TRUE(SupprimerFichiersBase(Dossier / "Lycee.SMP"));
  EXPECT_FALSE(std::filesystem::exists(Dossier / "Lycee.SMP"));
  EXPECT_TRUE(std::filesystem::exists(Dossier / "Lycee.verrou"));
  EXPECT_TRUE(VerrouBaseDetenu(Dossier / "Lycee.SMP"));
  LibererVerrouBase(Dossier / "Lycee.SMP");
}

}  // namespace essai_fichiers_base
