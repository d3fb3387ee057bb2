/*
 * Checks how the server application names its service, starts, stops and refuses to start,
 * according to its command line. Each test gets an application from Creer, which publishes the
 * parsed options and the arguments as process-wide state before creating it, then drives it
 * through Initialiser and Finaliser or through Executer. That state is shared by the whole test
 * process, so SetUp keeps the previous values and TearDown puts them back.
 */
#include "server/ApplicationServeur.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "model/tables/FichiersBase.h"
#include "objectdb/localisation/Traduction.h"
#include "network/CommunicationTcpServeur.h"
#include "platform/BoucleFactice.h"
#include "runtime/JournalOperateur.h"
#include "runtime/Registre.h"
#include "runtime/Services.h"
#include "runtime/TraceSimple.h"
#include "runtime/Verification.h"
#include "server/IdentifiantsServeur.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"
#include "users/DroitsUtilisateur.h"

using plateforme::TBoucleFactice;

namespace {

// Lives outside the fixture because CapterJournal is a free function with no object to write into;
// SetUp empties it so that a test sees its own lines.
std::vector<std::string> Journal;
void CapterJournal(std::string_view Ligne) {
  Journal.emplace_back(Ligne);
}

// The server's application on a fake loop, its settings and traces in a folder of its own, the
// globals it sets put back after.
class ApplicationServeur : public testing::Test {
 protected:
  void SetUp() override {
    Environnement.Definir("KY_REGLAGES", Dossier.Chemin().c_str());
    Environnement.Definir("KY_TRACES", Dossier.Chemin().c_str());
    Environnement.Definir("KY_ETAT", Dossier.Chemin().c_str());
    // systemd gives these two variables to the services it starts. Values inherited from the
    // environment running the tests must not influence the application.
    Environnement.Definir("NOTIFY_SOCKET", nullptr);
    Environnement.Definir("CREDENTIALS_DIRECTORY", nullptr);
    BoucleAvant = plateforme::DefinirBoucle(&Boucle);
    ArgumentsAvant = ArgumentsProgramme();
    OptionsAvant = OptionsServeur();
    SortieAvant = DefinirSortieJournalOperateur(CapterJournal);
    Journal.clear();
  }
  // Runs after the test's local applications are destroyed, so they still have the fake loop while
  // they go. The loop must be put back here, before the fixture's own Boucle is destroyed.
  void TearDown() override {
    DefinirSortieJournalOperateur(SortieAvant);
    DefinirOptionsServeur(OptionsAvant);
    DefinirArgumentsProgramme(ArgumentsAvant);
    DefinirRoutineProfilServi(nullptr);
    plateforme::DefinirBoucle(BoucleAvant);
    ::CodeUtilisateurCourant.Definir("");
  }
  // The options are parsed before the program's path is inserted at index 0, so the parser sees
  // arguments only. Both globals are set before Create, which lets a test choose the service's
  // identity by its arguments alone.
  std::unique_ptr<TApplicationServeur> Creer(std::vector<std::string> Arguments) {
    std::string Erreur;
    auto Options = AnalyserOptionsServeur(Arguments, Erreur);
    EXPECT_TRUE(Options.has_value()) << Erreur;
    DefinirOptionsServeur(*Options);
    Arguments.insert(Arguments.begin(), "/usr/bin/kyserveur");
    DefinirArgumentsProgramme(Arguments);
    auto Application = std::make_unique<TApplicationServeur>();
    Application->Create();
    return Application;
  }

  // Members are destroyed in reverse order: the folder, declared first, outlives the environment
  // whose variables point to it.
  TDossierTemporaire Dossier;
  TEnvironnement Environnement;
  TBoucleFactice Boucle;
  plateforme::IBoucle* BoucleAvant = nullptr;
  std::vector<std::string> ArgumentsAvant;
  TypeOptionsServeur OptionsAvant;
  TypeSortieJournalOperateur SortieAvant = nullptr;
};

TEST_F(ApplicationServeur, IdentiteDuService) {
  auto Generique = Creer({});
  EXPECT_EQ(Generique->Service()->Nom, "SERVEURKY50Service");
  EXPECT_EQ(Generique->Service()->Libelle, "Velto - Serveur KY50");
  EXPECT_EQ(Generique->Service()->Parametres, "");
  EXPECT_EQ(Generique->Service()->Description, TraduireCle("ApplicationServeurServiceDescription"));
  EXPECT_FALSE(Generique->EstService());

  // The literal is cut after \xE9 because a hexadecimal escape takes every hex digit that follows,
  // and the final "e" is one. "Coll\xE8ge" needs no cut, as "g" is not a hex digit.
  auto Nomme = Creer({"/SVC", "--profil", "Lyc\xE9" "e"});
  EXPECT_TRUE(Nomme->EstService());
  EXPECT_EQ(Nomme->Service()->Nom, "SERVEURKY50Service-Lyc\xE9" "e");
  EXPECT_EQ(Nomme->Service()->Libelle, "Velto - Serveur KY50 Lyc\xE9" "e");
  EXPECT_EQ(Nomme->Service()->Parametres, " \"Lyc\xE9" "e\"") << "the profile, never the credentials";

  // A served profile wins over the command line: with number 7, the service name ends in 7 instead
  // of "-autre", and the label takes the served name.
  DefinirRoutineProfilServi([] { return TypeProfilServi{7, "Coll\xE8ge"}; });
  auto Servi = Creer({"--profil", "autre"});
  EXPECT_EQ(Servi->Service()->Nom, "SERVEURKY50Service7");
  EXPECT_EQ(Servi->Service()->Libelle, "Velto - Serveur KY50 Coll\xE8ge");
}

TEST_F(ApplicationServeur, InitialisationEtFinalisation) {
  IFicheGlobales* const FicheAvant = ::FicheGlobales();
  auto Application = Creer({"PLANNING"});
  // Set to true first, so that the false read below can only come from Initialiser.
  TServiceVerifiablesApplication::Service()->SetActif(true);
  Application->Initialiser();
  EXPECT_FALSE(TServiceVerifiablesApplication::Service()->GetActif());
  EXPECT_EQ(::CodeUtilisateurCourant.Texte(), "SPR");
  EXPECT_FALSE(RacineRegistre.empty());
  ASSERT_NE(Application->FormServeurPrincipal(), nullptr);
  EXPECT_EQ(Application->FormServeurPrincipal()->ProfilALancer, "PLANNING");
  EXPECT_EQ(Application->FormServeurPrincipal()->CodeApplication, "SPR");
  EXPECT_EQ(::FicheGlobales(), Application->FicheGlobales());
  EXPECT_TRUE(static_cast<bool>(Application->SurInactivite()));
  EXPECT_TRUE(static_cast<bool>(CrochetEcritureEntete));

  Application->Initialiser();  // nested: nothing made twice
  // Initialisations are counted: after two calls to Initialiser, the first Finaliser leaves the
  // form alive and the second destroys it and restores the previous global record.
  Application->Finaliser();
  EXPECT_NE(Application->FormServeurPrincipal(), nullptr);
  Application->Finaliser();
  EXPECT_EQ(Application->FormServeurPrincipal(), nullptr);
  EXPECT_EQ(::FicheGlobales(), FicheAvant);
  EXPECT_FALSE(static_cast<bool>(Application->SurInactivite()));
}

TEST_F(ApplicationServeur, IdentifiantsDuServiceSansMotDePasseAuxTraces) {
  TRegistre(CleRegistreServeur).EcrireEntierUtilisateur("Traces", 1);
  const std::string Fichier = Dossier / "identifiants";
  std::string Erreur;
  ASSERT_TRUE(EcrireFichierIdentifiants(Fichier, {"admin", "MotSecret42"}, Erreur)) << Erreur;

  auto Application = Creer({"--daemon", "--profil", "P", "--identifiants", Fichier});
  Application->Initialiser();
  TFormServeurPrincipalNouveau* Form = Application->FormServeurPrincipal();
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Form->Login, "admin");
  EXPECT_EQ(Form->MotDePasse, "MotSecret42");
  EXPECT_TRUE(Form->LoginConnu);
  EXPECT_EQ(Form->CodeApplication, "INV");
  EXPECT_EQ(Form->EtatDemandeLogin, DemandeInvite);
  Application->Finaliser();

  std::ifstream Trace(CheminTraceServeur(), std::ios::binary);
  const std::string Texte((std::istreambuf_iterator<char>(Trace)), {});
  // A missing or empty trace would also lack the password, so these two searches must succeed for
  // the last one to prove anything.
  EXPECT_NE(Texte.find("admin"), std::string::npos) << "the trace is on";
  EXPECT_NE(Texte.find("Login&Mdp"), std::string::npos);
  EXPECT_EQ(Texte.find("MotSecret42"), std::string::npos);
}

TEST_F(ApplicationServeur, IdentifiantsRefusesStatut78) {
  const std::string Fichier = Dossier / "identifiants";
  std::string Erreur;
  ASSERT_TRUE(EcrireFichierIdentifiants(Fichier, {"admin", "x"}, Erreur));
  // The mode is the only thing changed since the file was written: 0644 lets the group and others
  // read it, and that is enough for a refusal.
  chmod(Fichier.c_str(), 0644);
  auto Application = Creer({"--daemon", "--profil", "P", "--identifiants", Fichier});
  Application->Executer();
  EXPECT_EQ(Application->CodeSortie(), SortieConfiguration);
  EXPECT_EQ(Application->NiveauInitialisation(), 0);
  ASSERT_FALSE(Journal.empty());
  EXPECT_NE(Journal.back().find(Fichier), std::string::npos) << Journal.back();  // names the file it refused

  // Service mode without any credentials: refused the same way.
  auto Sans = Creer({"--daemon", "--profil", "P"});
  Sans->Executer();
  EXPECT_EQ(Sans->CodeSortie(), SortieConfiguration);

  // A daemon without its planning would wait for ever: it does not start.
  auto SansProfil = Creer({"--daemon", "--identifiants", Fichier});
  // The file still has mode 0644 here, yet the status is SortieUsage: the missing profile is
  // reported ahead of the refused credentials.
  SansProfil->Executer();
  EXPECT_EQ(SansProfil->CodeSortie(), SortieUsage);
}

}  // namespace
