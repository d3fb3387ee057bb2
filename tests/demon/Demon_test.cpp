// The server daemon as a service manager runs it, the test playing the manager: it binds the
// notification socket, hands the server's credentials over in a credentials directory, starts the
// controller and the daemon, waits for "READY=1", has a client change rows, stops the daemon by a
// signal and reads the base it left through the base lifecycle.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/ConversionInterrompue.h"
#include "base/EnteteBase.h"
#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/ToutesTables.h"
#include "runtime/Octets.h"
#include "runtime/ServiceNT.h"
#include "runtime/TraceSimple.h"
#include "server/OptionsServeur.h"
#include "tests/base/BaseAncienneEssai.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/platform/Environnement.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"
#include "tools/generateur/EndommagerBase.h"

namespace {

namespace fs = std::filesystem;
using essai_base::TEssaiOuverture;

const std::string Controleur = KY_PROGRAMME_CONTROLEUR;
const std::string Client = KY_PROGRAMME_CLIENT;
const std::string Serveur = KY_PROGRAMME_SERVEUR;
const std::string BaseDemo = KY_PROGRAMME_BASEDEMO;

#ifdef KY_SOUS_SANITIZERS
constexpr int DelaiPret = 120, DelaiArret = 20;
#else
constexpr int DelaiPret = 30, DelaiArret = 5;
#endif
constexpr int Patience = 120;

// The states a daemon passes on its way to serving, in their order, in the words the service manager
// shows.
const std::vector<std::string> EtatsDuDemarrage = {
    "STATUS=Identification auprès du contrôleur…", "STATUS=Identifié auprès du contrôleur.",
    "STATUS=Planning choisi.", "STATUS=Base chargée.", "STATUS=Le serveur de données sert le planning.",
    "READY=1"};

// A weighting of 40000 + n, created by its command code.
std::vector<std::string> CreerPonderation(int n) {
  const int Valeur = 40000 + n;
  char Octets[9];
  std::snprintf(Octets, sizeof Octets, "%02X%02X0000", Valeur & 0xFF, (Valeur >> 8) & 0xFF);
  return {"requete", "0x80070100", "0", Octets};
}

class Demon : public TEssaiOuverture {
 protected:
  void SetUp() override {
    TEssaiOuverture::SetUp();
    for (const char* Nom : {"KY_REGLAGES", "KY_TRACES", "KY_ETAT"}) {
      fs::create_directory(Dossier / Nom);
      Environnement.Definir(Nom, (Dossier / Nom).c_str());
    }
    for (const char* Nom : {"JOURNAL_STREAM", "WATCHDOG_USEC", "WATCHDOG_PID"}) Environnement.Definir(Nom, nullptr);
    Environnement.Definir("NOTIFY_SOCKET", (Dossier / "notify").c_str());

    // The credentials as a service manager hands them over: a file of mode 0400 in its directory.
    const fs::path Identifiants = Dossier / "identifiants";
    fs::create_directory(Identifiants);
    Environnement.Definir("CREDENTIALS_DIRECTORY", Identifiants.c_str());
    const fs::path Fichier = Identifiants / NomIdentifiantsService;
    TProcessusEssai Ecriture(Serveur, {"--ecrire-identifiants", Fichier}, "serveur\nSrv-5k8w\n");
    ASSERT_EQ(Ecriture.Attendre(Patience), 0) << Ecriture.Erreur();
    fs::permissions(Fichier, fs::perms::owner_read);
  }
  void TearDown() override {
    // A program still running is killed by its PID.
    ProcessusServeur.reset();
    ProcessusControleur.reset();
    TEssaiOuverture::TearDown();
  }

  // A users file of its own whose profile names the base Nom, not made here.
  void CreerPlanning(const std::string& Nom) {
    Utilisateurs = Dossier / ("utilisateurs-" + Nom);
    // The users: the supervisor, the daemon's own account (code INV) and a modification user.
    PortPlanning = PortLibre();
    Planning = Base(Nom);
    ASSERT_EQ(EcrireUtilisateursPlanning(Controleur, Utilisateurs, PortPlanning, Patience, Planning), "");
  }
  // A new demonstration base Nom, made by its program, and its planning.
  void Creer(const std::string& Nom) {
    ASSERT_NO_FATAL_FAILURE(CreerPlanning(Nom));
    TProcessusEssai Creation(BaseDemo, {"--sortie", Planning, "--taille", "unite"});
    ASSERT_EQ(Creation.Attendre(Patience), 0) << Creation.Erreur() << Traces();
  }

  // Every trace file the programs of this test wrote, each after its name: what a failure says of its
  // cause is there, and the folder goes with the test.
  std::string Traces() const {
    std::string Texte;
    std::error_code Code;
    for (const auto& Entree : fs::directory_iterator(Dossier / "KY_TRACES", Code))
      Texte += "--- " + Entree.path().filename().string() + "\n" + LireFichierEssai(Entree.path().string());
    return Texte;
  }

  // The controller on a port of its own.
  void DemarrerControleur() {
    Notifications.reset();
    fs::remove(Dossier / "notify");
    Notifications = std::make_unique<TNotifications>(Dossier / "notify");
    ProcessusControleur = std::make_unique<TProcessusEssai>(
        Controleur, std::vector<std::string>{"--utilisateurs", Utilisateurs, "--port-tcp", "0", "--port-udp", "-"});
    const auto Port = ProcessusControleur->AttendreLigne("ecoute tcp ", Patience);
    ASSERT_TRUE(Port) << ProcessusControleur->Erreur();
    PortControleur = *Port;
  }

  // The daemon of the planning Profil with the arguments Plus, told to reach the controller.
  void LancerServeur(const std::string& Profil, const std::vector<std::string>& Plus) {
    std::vector<std::string> Arguments{"--daemon", "--profil", Profil, "--controleur", "127.0.0.1:" + PortControleur,
                                       "--recherche-udp", "0", "--port-udp", PortLibre(SOCK_DGRAM)};
    Arguments.insert(Arguments.end(), Plus.begin(), Plus.end());
    ProcessusServeur = std::make_unique<TProcessusEssai>(Serveur, Arguments);
  }

  // The controller and the daemon serving the base (given with --base, unless the planning's own is
  // asked), up to "READY=1".
  void Demarrer(bool AvecBase = true) {
    ASSERT_NO_FATAL_FAILURE(DemarrerControleur());
    LancerServeur("PLANNING", AvecBase ? std::vector<std::string>{"--base", Planning} : std::vector<std::string>{});
    ASSERT_TRUE(Notifications->Attendre("READY=1", DelaiPret))
        << Notifications->Vus << ProcessusServeur->Erreur() << ProcessusControleur->Erreur();
    // Each state of the start-up came, in its order, before the readiness.
    size_t Position = 0;
    for (const std::string& Etat : EtatsDuDemarrage) {
      const size_t Trouve = Notifications->Vus.find(Etat + "\n", Position);
      ASSERT_NE(Trouve, std::string::npos) << Etat << " after " << Position << " in\n" << Notifications->Vus;
      Position = Trouve;
    }
  }

  // kyclient as the modification user, run to its end; its output.
  std::string Lancer(const std::vector<std::string>& Commande) {
    std::vector<std::string> Arguments{"--serveur", "127.0.0.1:" + PortPlanning, "--identifiants", "-"};
    Arguments.insert(Arguments.end(), Commande.begin(), Commande.end());
    TProcessusEssai P(Client, Arguments, "MOD\nmodifieur\nMod-3j6p\n");
    EXPECT_EQ(P.Attendre(Patience), 0) << P.Erreur();
    return P.Sortie();
  }

  // Stops the daemon by Signal: "STOPPING=1", exit 0 in time; then the controller.
  void Arreter(int Signal) {
    ProcessusServeur->Signaler(Signal);
    EXPECT_TRUE(Notifications->Attendre("STOPPING=1", DelaiArret)) << Notifications->Vus;
    EXPECT_EQ(ProcessusServeur->Attendre(DelaiArret), 0) << ProcessusServeur->Erreur();
    ProcessusControleur->Signaler(SIGTERM);
    EXPECT_EQ(ProcessusControleur->Attendre(Patience), 0) << ProcessusControleur->Erreur();
  }

  // The base left: its lock free and its lock file gone, no temporary header beside it, a whole
  // header; read back, the weightings it holds.
  int32_t VerifierBaseLaissee() {
    EXPECT_FALSE(VerrouBaseTenuAilleurs(Planning));
    EXPECT_FALSE(fs::exists(CheminVerrouBase(Planning)));
    const std::string Nom = fs::path(Planning).filename();
    for (const auto& Entree : fs::directory_iterator(Dossier.Chemin()))
      EXPECT_NE(Entree.path().filename().string().rfind(Nom + ".", 0), 0u) << Entree.path();
    const std::string Entete = LireFichierEssai(Planning);
    EXPECT_TRUE(Entete.size() >= MarqueFinEntete.size() &&
                Entete.compare(Entete.size() - MarqueFinEntete.size(), MarqueFinEntete.size(),
                               reinterpret_cast<const char*>(MarqueFinEntete.data()), MarqueFinEntete.size()) == 0);
    EXPECT_TRUE(LireLaBase(Planning)) << Boite.Dernier();
    const int32_t Ponderations = Lignes(CT_PON);
    FermerBase();
    return Ponderations;
  }

  // Whether the planning's profile, as the controller keeps it (its record in hexadecimal), names
  // the base Chemin: a length byte, then the path.
  bool PlanningNomme(const std::string& Chemin) {
    std::string Hexa;
    char Octet[3];
    for (const char C : static_cast<char>(Chemin.size()) + Chemin) {
      std::snprintf(Octet, sizeof Octet, "%02X", static_cast<unsigned char>(C));
      Hexa += Octet;
    }
    const std::string Texte = LireFichierEssai(Utilisateurs);
    return Texte.find(Hexa) != std::string::npos || Texte.find("\t" + Chemin) != std::string::npos;
  }

  TEnvironnement Environnement;
  std::unique_ptr<TNotifications> Notifications;
  std::string Utilisateurs, PortPlanning, Planning, PortControleur;
  std::unique_ptr<TProcessusEssai> ProcessusControleur, ProcessusServeur;
};

// Each case stops the daemon by a signal after three row changes, sent one request a client or by one
// client that holds the exclusive mode (its changes not yet saved) until the daemon stops.
TEST_F(Demon, UnSignalArreteLeDemonProprementEtLaBaseGardeSesChangements) {
  struct TypeCas {
    const char* Nom;
    int Signal;
    bool Exclusif;
  };
  for (const TypeCas& Cas : {TypeCas{"terme", SIGTERM, false}, TypeCas{"interruption", SIGINT, false},
                             TypeCas{"exclusif", SIGTERM, true}}) {
    SCOPED_TRACE(Cas.Nom);
    Creer(Cas.Nom);
    const int32_t Avant = VerifierBaseLaissee();
    Demarrer();
    std::unique_ptr<TProcessusEssai> Exclusif;
    if (Cas.Exclusif) {
      std::vector<std::string> Arguments{"--serveur", "127.0.0.1:" + PortPlanning, "--identifiants", "-", "exclusif"};
      for (int n = 1; n <= 3; ++n) {
        const std::vector<std::string> R = CreerPonderation(n);
        Arguments.insert(Arguments.end(), R.begin() + 1, R.end());
      }
      Arguments.insert(Arguments.end(), {"--pendant", "300"});
      Exclusif = std::make_unique<TProcessusEssai>(Client, Arguments, "MOD\nmodifieur\nMod-3j6p\n");
      ASSERT_TRUE(Exclusif->AttendreLigne("garde", Patience)) << Exclusif->Sortie() << Exclusif->Erreur();
      EXPECT_NE(Exclusif->Sortie().find("\nexclusif 1\n"), std::string::npos) << Exclusif->Sortie();
      size_t Statuts = 0;
      for (size_t P = Exclusif->Sortie().find("\nstatut 1\n"); P != std::string::npos;
           P = Exclusif->Sortie().find("\nstatut 1\n", P + 1))
        ++Statuts;
      EXPECT_EQ(Statuts, 3u) << Exclusif->Sortie();
    } else {
      for (int n = 1; n <= 3; ++n) {
        const std::string Sortie = Lancer(CreerPonderation(n));
        EXPECT_NE(Sortie.find("\nstatut 1\n"), std::string::npos) << Sortie;
      }
    }
    Arreter(Cas.Signal);
    if (Exclusif) {
      EXPECT_EQ(Exclusif->Attendre(Patience), 0) << Exclusif->Erreur();
      EXPECT_NE(Exclusif->Sortie().find("\ndeconnecte\n"), std::string::npos) << Exclusif->Sortie();
    }
    EXPECT_EQ(VerifierBaseLaissee(), Avant + 3);
  }
}

// The operator's asks by signal: SIGUSR1 saves the whole base (every file gets its former copy),
// SIGUSR2 copies it beside it, each told by a line of the trace; the base served stays the same. A
// daemon killed then leaves its lock file marked: the next one takes it over and says so.
TEST_F(Demon, LesSignauxDeLOperateurEnregistrentEtCopientLaBaseServie) {
  Creer("signaux");
  const int32_t Avant = VerifierBaseLaissee();
  Demarrer();
  EXPECT_NE(Lancer(CreerPonderation(1)).find("\nstatut 1\n"), std::string::npos);
  const std::string Trace = (fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur).string();
  const auto AttendreTrace = [&](const std::string& Texte) {
    for (int i = 0; i < Patience * 20; ++i) {
      if (LireFichierEssai(Trace).find(Texte) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  ProcessusServeur->Signaler(SIGUSR1);
  EXPECT_TRUE(AttendreTrace(" demand\xE9 par signal : fait.")) << LireFichierEssai(Trace);
  for (const char* Extension : {".SMP", ".PON", ".SIT"})
    EXPECT_TRUE(fs::exists(Dossier / ("signaux_ancien" + std::string(Extension)))) << Extension;
  ProcessusServeur->Signaler(SIGUSR2);
  EXPECT_TRUE(AttendreTrace("signaux-copie.SMP demand\xE9" "e par signal : faite.")) << LireFichierEssai(Trace);
  EXPECT_NE(Lancer(CreerPonderation(2)).find("\nstatut 1\n"), std::string::npos);  // still served
  ProcessusServeur->Signaler(SIGKILL);
  ProcessusServeur->Attendre(Patience);
  Demarrer();
  EXPECT_TRUE(AttendreTrace(" laiss\xE9 par une ex\xE9" "cution pr\xE9" "c\xE9" "dente (processus ")) << LireFichierEssai(Trace);
  Arreter(SIGTERM);
  EXPECT_EQ(VerifierBaseLaissee(), Avant + 2);
  // The copy is a base of its own, with no former copies of its files.
  EXPECT_FALSE(fs::exists(Dossier / "signaux-copie_ancien.SMP"));
  ASSERT_TRUE(LireLaBase(Base("signaux-copie"))) << Boite.Dernier();
  EXPECT_EQ(Lignes(CT_PON), Avant + 1);
  FermerBase();
}

// A link planted beside the served base under the name of the copy's lock file is never followed: the
// copy asked by signal fails, the link's target stays whole, and the base is still served.
TEST_F(Demon, UnLienPlanteCommeVerrouDeLaCopieNEstPasSuivi) {
  Creer("lien");
  Demarrer();
  const std::string Trace = (fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur).string();
  const fs::path Cible = Dossier / "cible";
  std::ofstream(Cible) << "cible";
  fs::create_symlink(Cible, Dossier / ("lien-copie" + std::string(ExtensionVerrou)));
  ProcessusServeur->Signaler(SIGUSR2);
  bool Dit = false;
  for (int i = 0; i < Patience * 20 && !Dit; ++i) {
    Dit = LireFichierEssai(Trace).find("lien-copie.SMP demand\xE9" "e par signal : \xE9" "chou\xE9" "e.") !=
          std::string::npos;
    if (!Dit) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(Dit) << LireFichierEssai(Trace);
  EXPECT_NE(LireFichierEssai(Trace).find("lien-copie.verrou: a symbolic link"), std::string::npos)
      << LireFichierEssai(Trace);
  EXPECT_EQ(LireFichierEssai(Cible.string()), "cible");
  EXPECT_NE(Lancer(CreerPonderation(1)).find("\nstatut 1\n"), std::string::npos);  // still served
  Arreter(SIGTERM);
}

// A daemon started with another base than its planning's (--base) serves that one and says so in
// the operator log, for this run only: the planning keeps naming its own, start after start. The
// second start serves the first one's base as a client fetched it (kyclient base).
TEST_F(Demon, LaBaseDonneeAuDemarragePasseAvantCelleQueNommeLePlanningPourCeLancementSeulement) {
  Creer("nommee");
  const std::string Nommee = Planning;
  const int32_t Avant = VerifierBaseLaissee();
  Planning = Base("donnee");
  TProcessusEssai Creation(BaseDemo, {"--sortie", Planning, "--taille", "unite"});
  ASSERT_EQ(Creation.Attendre(Patience), 0) << Creation.Erreur();
  const std::string Donnee = Planning, Recue = Base("recue");
  const int32_t AvantDonnee = VerifierBaseLaissee();
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NO_FATAL_FAILURE(Demarrer());
    EXPECT_NE(Lancer(CreerPonderation(n)).find("\nstatut 1\n"), std::string::npos);
    if (n == 1) {
      EXPECT_NE(Lancer({"base", Recue}).find("\nbase "), std::string::npos);
    }
    Arreter(SIGTERM);
    EXPECT_NE(ProcessusServeur->Erreur().find("the planning names the base " + Nommee + "; serving " + Planning),
              std::string::npos)
        << ProcessusServeur->Erreur();
    Planning = Recue;
  }
  EXPECT_EQ(VerifierBaseLaissee(), AvantDonnee + 2);
  for (const std::string& Chemin : {Donnee, Recue}) EXPECT_FALSE(PlanningNomme(Chemin)) << Chemin;
  EXPECT_TRUE(PlanningNomme(Nommee)) << LireFichierEssai(Utilisateurs);
  Planning = Donnee;
  EXPECT_EQ(VerifierBaseLaissee(), AvantDonnee + 1);
  Planning = Nommee;
  EXPECT_EQ(VerifierBaseLaissee(), Avant);
}

// A daemon that cannot start serving ends at once with its status and one line on its standard
// error saying what failed and what to do; a failed opening leaves the planning naming its base, so
// that the next start, once the base is mended, serves it.
TEST_F(Demon, UnDemarrageImpossibleFinitParUnStatutEtUneLigne) {
  Creer("echec");
  ASSERT_NO_FATAL_FAILURE(DemarrerControleur());
  const std::string Entete = LireFichierEssai(Planning);
  const std::string Faux = Dossier / "identifiants-faux";
  {
    TProcessusEssai Ecriture(Serveur, {"--ecrire-identifiants", Faux}, "serveur\nPas-le-bon\n");
    ASSERT_EQ(Ecriture.Attendre(Patience), 0) << Ecriture.Erreur();
  }
  const std::string Verrou = CheminVerrouBase(Planning);
  const struct {
    const char* Cas;
    std::string Profil;
    std::vector<std::string> Plus;
    std::function<void()> Avant, Apres;
    int Statut;
    std::string Ligne;
  } Cas[] = {
      {"damaged base", "PLANNING", {}, [&] { std::filesystem::resize_file(Planning, Entete.size() / 2); },
       [&] { std::ofstream(Planning, std::ios::binary | std::ios::trunc) << Entete; }, 78,
       "la base " + Planning + " du planning \xC2\xAB PLANNING \xC2\xBB est ab\xC3\xAE" "m\xC3\xA9" "e ou incompl\xC3\xA8" "te"},
      {"base held by another server", "PLANNING", {}, [&] { ASSERT_TRUE(PrendreVerrouBase(Planning, 1)); },
       [&] { LibererVerrouBase(Planning); }, 78,
       "est utilis\xC3\xA9" "e par un autre serveur (fichier de verrou " + Verrou + ", processus " +
           std::to_string(getpid()) + ")"},
      // A folder where another account could plant links or settings of its own.
      {"state folder others may write", "PLANNING", {}, [&] { fs::permissions(Dossier / "KY_ETAT", fs::perms::all); },
       [&] { fs::permissions(Dossier / "KY_ETAT", fs::perms::others_write | fs::perms::group_write, fs::perm_options::remove); },
       78, "d\xC3\xA9marrage refus\xC3\xA9 : " + (Dossier / "KY_ETAT") + ": its group or others may write it"},
      {"settings folder its group may write", "PLANNING", {},
       [&] { fs::permissions(Dossier / "KY_REGLAGES", fs::perms::group_write, fs::perm_options::add); },
       [&] { fs::permissions(Dossier / "KY_REGLAGES", fs::perms::group_write, fs::perm_options::remove); }, 78,
       (Dossier / "KY_REGLAGES") + ": its group or others may write it"},
      {"missing base", "PLANNING", {"--base", Dossier / "absente.SMP"}, {}, {}, 78,
       "absente.SMP du planning \xC2\xAB PLANNING \xC2\xBB n'existe pas"},
      {"unknown profile", "INCONNU", {}, {}, {}, 78, "aucun planning \xC2\xAB INCONNU \xC2\xBB"},
      {"no controller", "PLANNING", {"--controleur", "127.0.0.1:" + PortLibre(), "--attente-controleur", "1"}, {}, {},
       69, "n'a r\xC3\xA9" "pondu \xC3\xA0 127.0.0.1:"},
      // Last: the controller scores a wrong password against the address.
      {"wrong password", "PLANNING", {"--identifiants", Faux}, {}, {}, 77,
       "a refus\xC3\xA9 l'identifiant \xC2\xAB serveur \xC2\xBB"},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Cas);
    if (C.Avant) C.Avant();
    LancerServeur(C.Profil, C.Plus);
    EXPECT_EQ(ProcessusServeur->Attendre(DelaiPret), C.Statut) << ProcessusServeur->Erreur();
    if (C.Apres) C.Apres();
    EXPECT_NE(ProcessusServeur->Erreur().find(C.Ligne), std::string::npos) << ProcessusServeur->Erreur();
    // People read phrases, never the program's own names of its states.
    EXPECT_EQ(ProcessusServeur->Erreur().find("EnCoursDe"), std::string::npos) << ProcessusServeur->Erreur();
    EXPECT_EQ(Notifications->Vus.find("READY=1"), std::string::npos);
  }
  // The planning still names its base: mended, it is served with no --base.
  EXPECT_TRUE(PlanningNomme(Planning)) << LireFichierEssai(Utilisateurs);
  ProcessusControleur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusControleur->Attendre(Patience), 0) << ProcessusControleur->Erreur();
  ASSERT_NO_FATAL_FAILURE(Demarrer(false));
  Arreter(SIGTERM);
}

// A base of 4.0.98 given with --base is converted as the daemon opens it, then served: a client
// fetches it whole and finds the subjects written into the old base, and changes it. Once the daemon
// stops, the base's own files are current and every former file is kept byte for byte under the old
// version's name; nothing of the conversion is left beside them, and a second start changes no file.
TEST_F(Demon, UneBaseAncienneDonneeAuDemarrageEstConvertieEtServie) {
  namespace ad = anciennes_dispositions;
  ASSERT_NO_FATAL_FAILURE(CreerPlanning("ancienne"));
  ad::TypeMatiereAncienne Maths, Francais;
  Maths.Code = "MA";
  Maths.Libelle = "Maths";
  Maths.Numero = 1;
  Francais.Code = "FR";
  Francais.Libelle = "Francais";
  Francais.Numero = 2;
  constexpr int DispositionMatieres = 12;  // the subjects as 4.0.98 stores them
  // Nothing scheduled: no backup, archive, export or closing runs while the daemon serves.
  entetes_anciennes::TypeValeursAnciennes Valeurs;
  Valeurs.SauvegardeActive = Valeurs.ArchivageActif = Valeurs.ExportActif = 0;
  Valeurs.Cloture = Valeurs.Trace = 0;
  essai_base_ancienne::EcrireBaseAncienne(Planning, {4, 0, 98},
                                          {{".MAT",
                                            {ad::OffsetsMatieres[DispositionMatieres - 1].Taille,
                                             {ad::LigneMatiereAncienne(DispositionMatieres, Maths),
                                              ad::LigneMatiereAncienne(DispositionMatieres, Francais)}}}},
                                          Valeurs);

  // The files of the base and of its copies, and their bytes; the lock file is not the base's.
  const std::string Radical = fs::path(Planning).stem();
  const std::string Verrou = fs::path(CheminVerrouBase(Planning)).filename();
  const auto FichiersBase = [&] {
    std::map<std::string, std::string> Tous;
    for (const auto& Entree : fs::directory_iterator(Dossier.Chemin())) {
      const std::string Nom = Entree.path().filename();
      if (Entree.is_regular_file() && Nom.rfind(Radical, 0) == 0 && Nom != Verrou)
        Tous[Nom] = LireFichierEssai(Entree.path().string());
    }
    return Tous;
  };
  const auto Originaux = FichiersBase();
  const auto Matieres = [] {
    std::vector<std::string> Codes;
    for (const uint32_t E : TableMatieres.Tous()) {
      EXPECT_TRUE(XiAllerA(TableMatieres.Magasin(), E));
      if (TableMatieres.Ligne().Code[0] != 0) Codes.emplace_back(VueChaineCourte(TableMatieres.Ligne().Code));
    }
    std::sort(Codes.begin(), Codes.end());
    return Codes;
  };
  const std::vector<std::string> Attendues = {"FR", "MA"};

  ASSERT_NO_FATAL_FAILURE(Demarrer()) << Traces();
  const std::string Recue = Base("recue");
  EXPECT_NE(Lancer({"base", Recue}).find("\nbase "), std::string::npos);
  EXPECT_NE(Lancer(CreerPonderation(1)).find("\nstatut 1\n"), std::string::npos);
  Arreter(SIGTERM);

  ASSERT_TRUE(LireLaBase(Recue)) << Boite.Dernier();
  EXPECT_EQ(Matieres(), Attendues);
  const int32_t Avant = Lignes(CT_PON);
  FermerBase();

  // The former files, each under the old version's name; the base's own, current.
  const auto Convertis = FichiersBase();
  std::string CopiesFausses, Absents, Inattendus;
  for (const auto& [Nom, Octets] : Originaux) {
    const std::string Copie = fs::path(NomFichierVersion(TypeVersion{"", 4, 0, 98, 0}, Nom)).filename();
    const auto Trouvee = Convertis.find(Copie);
    if (Trouvee == Convertis.end() || Trouvee->second != Octets) CopiesFausses += " " + Copie;
    if (!Convertis.count(Nom)) Absents += " " + Nom;
  }
  for (const auto& Fichier : Convertis) {
    const std::string& Nom = Fichier.first;
    if (!Originaux.count(Nom) && Nom.rfind(Radical + "_V_4_0_98.", 0) != 0 &&
        Nom.rfind(Radical + "_ancien.", 0) != 0)
      Inattendus += " " + Nom;
  }
  EXPECT_EQ(CopiesFausses, "");
  EXPECT_EQ(Absents, "");
  EXPECT_EQ(Inattendus, "");
  EXPECT_FALSE(fs::exists(Dossier / (Radical + ".conversion.d")));
  EXPECT_FALSE(ConversionInterrompue(Planning));
  EXPECT_EQ(VerifierBaseLaissee(), Avant + 1);
  ASSERT_TRUE(LireLaBase(Planning)) << Boite.Dernier();
  EXPECT_FALSE(BaseAConvertir);
  EXPECT_EQ(VersionBaseCourante.Majeur, MajeurEntete);
  EXPECT_EQ(VersionBaseCourante.Mineur, MineurEntete);
  EXPECT_EQ(VersionBaseCourante.Release, ReleaseEntete);
  EXPECT_EQ(Matieres(), Attendues);
  FermerBase();

  // A second start finds a current base: it serves it as it is.
  const auto Laisses = FichiersBase();
  ASSERT_NO_FATAL_FAILURE(Demarrer()) << Traces();
  const auto Servis = FichiersBase();
  EXPECT_EQ(Servis.size(), Laisses.size());
  for (const auto& [Nom, Octets] : Laisses) EXPECT_TRUE(Servis.count(Nom) && Servis.at(Nom) == Octets) << Nom;
  Arreter(SIGTERM);
}

// ---- The operator's verification and repair of a base (--verifier, --reparer) ----------------------

// Every file of the folder Chemin, and its bytes: a run that changes no file of a base, and leaves
// nothing beside it (not even its lock file), leaves this the same.
std::map<std::string, std::string> FichiersDuDossier(const fs::path& Chemin) {
  std::map<std::string, std::string> Tous;
  for (const auto& Entree : fs::directory_iterator(Chemin))
    if (Entree.is_regular_file())
      Tous[Entree.path().filename()] = LireFichierEssai(Entree.path().string());
  return Tous;
}

// The lines of a run's output that start with Debut.
std::vector<std::string> LignesQui(const std::string& Sortie, const std::string& Debut) {
  std::vector<std::string> Lignes;
  std::istringstream Flux(Sortie);
  for (std::string Ligne; std::getline(Flux, Ligne);)
    if (Ligne.rfind(Debut, 0) == 0) Lignes.push_back(Ligne);
  return Lignes;
}

// The bases verified and repaired here sit in a folder of their own; the copies a verification makes
// go to a temporary folder of the test, which must be empty again after each run.
class DemonVerification : public Demon {
 protected:
  void SetUp() override {
    Demon::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directory(Dossier / "bases");
    fs::create_directory(Dossier / "tmp");
    Environnement.Definir("TMPDIR", (Dossier / "tmp").c_str());
  }
  fs::path Bases() const { return fs::path(Dossier / "bases"); }
  // kyserveur with Arguments run to its end: its status, output and error.
  int Statut(const std::vector<std::string>& Arguments, std::string& Sortie, std::string& Erreur) {
    TProcessusEssai P(Serveur, Arguments);
    const int Code = P.Attendre(Patience);
    Sortie = P.Sortie();
    Erreur = P.Erreur();
    EXPECT_TRUE(fs::is_empty(fs::path(Dossier / "tmp"))) << "a verification's copy left behind";
    return Code;
  }
  // The unit base Nom in the folder of the bases, with one damage of each kind of Defauts ("" none).
  std::string BaseUnite(const std::string& Nom, const std::string& Defauts) {
    const std::string Chemin = (Bases() / (Nom + ".SMP")).string();
    std::vector<std::string> Arguments{"--sortie", Chemin, "--taille", "unite"};
    if (!Defauts.empty()) Arguments.insert(Arguments.end(), {"--defauts", Defauts});
    TProcessusEssai Creation(BaseDemo, Arguments);
    EXPECT_EQ(Creation.Attendre(Patience), 0) << Creation.Erreur() << Traces();
    return Chemin;
  }
};

// --verifier finds a damaged base's defects on a copy, prints one line each and the report, and ends
// with 65: not one byte of the base's folder changes. --reparer mends it (its former files copied
// beside it, each change listed) and ends with 0, as does --verifier after it and on a sound base. A
// base missing, a base whose conversion was cut short, or a wrong command line, is told by its own
// status.
TEST_F(DemonVerification, LaVerificationNeChangeRienEtLaReparationLaisseUneBaseSaine) {
  const std::string Abimee = BaseUnite("abimee", "3,1");
  const std::string Saine = BaseUnite("saine", "");
  ASSERT_FALSE(HasFailure());
  const auto Avant = FichiersDuDossier(Bases());
  std::string Sortie, Erreur;

  ASSERT_EQ(Statut({"--verifier", Abimee}, Sortie, Erreur), SortieDefauts) << Sortie << Erreur << Traces();
  const std::vector<std::string> Defauts = LignesQui(Sortie, "defaut ");
  const auto Trouve = [&](const std::string& Debut) {
    return std::any_of(Defauts.begin(), Defauts.end(), [&](const std::string& L) { return L.rfind(Debut, 0) == 0; });
  };
  EXPECT_TRUE(Trouve("defaut 3 DureeInvalide cours ")) << Sortie;
  EXPECT_TRUE(Trouve("defaut 1 PlaceInvalide cours ")) << Sortie;
  for (const std::string& L : Defauts) {
    // defaut KIND NAME WHERE IDENT: five words, the identifier a number.
    std::istringstream Mots(L);
    std::string Mot, Genre, Nom, Ou;
    int64_t Ident = -1;
    Mots >> Mot >> Genre >> Nom >> Ou >> Ident;
    EXPECT_TRUE(Ou == "cours" || Ou == "ressource" || Ou == "base") << L;
    EXPECT_TRUE(Mots.eof() && Ident >= 0) << L;
  }
  // A verification says so, and tells each kind found with its count, then the total.
  EXPECT_NE(Sortie.find("V\xC3\xA9rification de la base \"abimee\" (v."), std::string::npos) << Sortie;
  EXPECT_EQ(Sortie.find("R\xC3\xA9paration"), std::string::npos) << Sortie;
  for (const char* Genre : {"\n  1 PlaceInvalide ", "\n  3 DureeInvalide ", "\n  4 EtatInvalide ", "\nTotal "})
    EXPECT_NE(Sortie.find(Genre), std::string::npos) << Genre << "\n" << Sortie;
  EXPECT_TRUE(LignesQui(Sortie, "correction ").empty()) << Sortie;
  EXPECT_TRUE(FichiersDuDossier(Bases()) == Avant) << "--verifier changed a file";
  EXPECT_FALSE(VerrouBaseTenuAilleurs(Abimee));

  ASSERT_EQ(Statut({"--verifier", Saine}, Sortie, Erreur), SortieNormale) << Sortie << Erreur << Traces();
  EXPECT_TRUE(LignesQui(Sortie, "defaut ").empty()) << Sortie;
  EXPECT_TRUE(FichiersDuDossier(Bases()) == Avant) << "--verifier changed a file";

  ASSERT_EQ(Statut({"--reparer", Abimee}, Sortie, Erreur), SortieNormale) << Sortie << Erreur << Traces();
  const std::vector<std::string> Copies = LignesQui(Sortie, "copie ");
  ASSERT_EQ(Copies.size(), 1u) << Sortie;
  EXPECT_EQ(Copies[0], "copie " + (Bases() / "abimee_reparation.SMP").string());
  EXPECT_EQ(LireFichierEssai((Bases() / "abimee_reparation.CRS").string()), Avant.at("abimee.CRS"));
  const std::vector<std::string> Corrections = LignesQui(Sortie, "correction ");
  EXPECT_TRUE(std::any_of(Corrections.begin(), Corrections.end(),
                          [](const std::string& L) { return L.rfind("correction 3 CRS ", 0) == 0; }))
      << Sortie;
  EXPECT_TRUE(LignesQui(Sortie, "defaut ").empty()) << Sortie;  // nothing left
  EXPECT_NE(FichiersDuDossier(Bases()).at("abimee.CRS"), Avant.at("abimee.CRS"));

  ASSERT_EQ(Statut({"--verifier", Abimee}, Sortie, Erreur), SortieNormale) << Sortie << Erreur << Traces();
  EXPECT_TRUE(LignesQui(Sortie, "defaut ").empty()) << Sortie;

  // What is refused, and how it is told.
  const struct {
    std::vector<std::string> Arguments;
    int Statut;
    const char* Dit;
  } Refus[] = {
      {{"--verifier", (Bases() / "absente.SMP").string()}, SortieConfiguration, "absente.SMP n'existe pas"},
      {{"--reparer", (Bases() / "absente").string()}, SortieConfiguration, "absente.SMP n'existe pas"},
      {{"--verifier"}, SortieUsage, "--verifier"},
      {{"--verifier", Saine, "--reparer", Saine}, SortieUsage, "--reparer"},
  };
  for (const auto& R : Refus) {
    SCOPED_TRACE(testing::PrintToString(R.Arguments));
    EXPECT_EQ(Statut(R.Arguments, Sortie, Erreur), R.Statut) << Erreur;
    EXPECT_NE(Erreur.find(R.Dit), std::string::npos) << Erreur;
    EXPECT_TRUE(LignesQui(Sortie, "defaut ").empty()) << Sortie;
  }
  EXPECT_FALSE(fs::exists(Bases() / "absente.SMP"));

  // A conversion cut short is put back only by an opening that may write: refused, nothing touched.
  {
    std::ofstream(Bases() / "saine.conversion") << "marque";
    const auto AvecMarque = FichiersDuDossier(Bases());
    EXPECT_EQ(Statut({"--verifier", Saine}, Sortie, Erreur), SortieConfiguration) << Sortie;
    EXPECT_NE(Erreur.find("a \xC3\xA9t\xC3\xA9 interrompue"), std::string::npos) << Erreur;
    EXPECT_TRUE(FichiersDuDossier(Bases()) == AvecMarque) << "--verifier changed a file";
    fs::remove(Bases() / "saine.conversion");
  }
}

// The base a daemon serves is its own: --verifier and --reparer refuse it (78), naming the process
// that holds it, and leave it as served.
TEST_F(DemonVerification, LaBaseQuUnDemonSertEstRefusee) {
  ASSERT_NO_FATAL_FAILURE(CreerPlanning("servie"));
  TProcessusEssai Creation(BaseDemo, {"--sortie", Planning, "--taille", "unite", "--defauts", "3"});
  ASSERT_EQ(Creation.Attendre(Patience), 0) << Creation.Erreur();
  ASSERT_NO_FATAL_FAILURE(Demarrer()) << Traces();
  const std::string Pid = ProcessusVerrouBase(Planning);
  EXPECT_FALSE(Pid.empty());
  for (const char* Option : {"--verifier", "--reparer"}) {
    SCOPED_TRACE(Option);
    std::string Sortie, Erreur;
    EXPECT_EQ(Statut({Option, Planning}, Sortie, Erreur), SortieConfiguration) << Sortie;
    EXPECT_NE(Erreur.find("tenue par le processus " + Pid), std::string::npos) << Erreur;
    EXPECT_EQ(Sortie, "");
    EXPECT_FALSE(fs::exists(Dossier / "servie_reparation.SMP"));
  }
  EXPECT_NE(Lancer(CreerPonderation(1)).find("\nstatut 1\n"), std::string::npos);  // still served
  Arreter(SIGTERM);
}

// --reparer on a base whose lock file is a link someone planted refuses the base (78) and leaves the
// link's target as it was: the lock is never taken, nor marked, through a link.
TEST_F(DemonVerification, LaReparationNeSuitPasUnLienPlanteCommeVerrou) {
  const std::string Abimee = BaseUnite("lien", "3");
  ASSERT_FALSE(HasFailure());
  const fs::path Cible = Dossier / "cible";
  std::ofstream(Cible) << "cible";
  fs::create_symlink(Cible, Bases() / ("lien" + std::string(ExtensionVerrou)));
  // Refused at every try: the opening's wait for a lock held elsewhere is cut short.
  std::ofstream(Dossier / "KY_REGLAGES/Machine.reglages")
      << "[" << CheminReglagesFichiers << "]\n" << NomReglageDelaiOuvertureBase << "=entier:100\n";
  const auto Avant = FichiersDuDossier(Bases());
  std::string Sortie, Erreur;
  EXPECT_EQ(Statut({"--reparer", Abimee}, Sortie, Erreur), SortieConfiguration) << Sortie << Erreur;
  EXPECT_NE(Erreur.find("lien.SMP"), std::string::npos) << Erreur;
  EXPECT_NE(Traces().find("lien.verrou: a symbolic link"), std::string::npos) << Traces();
  EXPECT_EQ(LireFichierEssai(Cible.string()), "cible");
  EXPECT_TRUE(FichiersDuDossier(Bases()) == Avant) << "--reparer changed a file";
}

// A base of 4.0.98 is verified as the server would open it, converted and upgraded (the upgrades of
// so old a base repair it), but in the copy: the report names the version it was converted to, and
// the base's own files stay in the old layout, byte for byte, with no version copy beside them.
TEST_F(DemonVerification, UneBaseAncienneEstVerifieeSansEtreConvertie) {
  namespace ad = anciennes_dispositions;
  ad::TypeMatiereAncienne Maths;
  Maths.Code = "MA";
  Maths.Libelle = "Maths";
  Maths.Numero = 1;
  constexpr int DispositionMatieres = 12;  // the subjects as 4.0.98 stores them
  const std::string Ancienne = (Bases() / "ancienne.SMP").string();
  essai_base_ancienne::EcrireBaseAncienne(
      Ancienne, {4, 0, 98},
      {{".MAT", {ad::OffsetsMatieres[DispositionMatieres - 1].Taille, {ad::LigneMatiereAncienne(DispositionMatieres, Maths)}}}});
  const auto Avant = FichiersDuDossier(Bases());
  std::string Sortie, Erreur;
  EXPECT_EQ(Statut({"--verifier", Ancienne}, Sortie, Erreur), SortieNormale) << Sortie << Erreur << Traces();
  EXPECT_TRUE(LignesQui(Sortie, "defaut ").empty()) << Sortie;
  EXPECT_NE(Sortie.find("V\xC3\xA9rification de la base \"ancienne\" (v. "), std::string::npos) << Sortie << Erreur;
  EXPECT_TRUE(FichiersDuDossier(Bases()) == Avant) << "--verifier changed a file";
}


// ---- Damaged table files, as the opening meets them ---------------------------------------------

// The number after Mot in Ligne ("lues 12" → 12), -1 when none.
int64_t NombreApres(const std::string& Ligne, const std::string& Mot) {
  const size_t P = Ligne.find(" " + Mot + " ");
  return P == std::string::npos ? -1 : std::stoll(Ligne.substr(P + Mot.size() + 2));
}

// The damaged base's daemon, on its own notification socket, up to its readiness.
class DemonEndommage : public DemonVerification {
 protected:
  // The disk row size of table Code, as the current layouts register it.
  static uint32_t TailleLigne(int32_t Code) {
    CreerToutesTables();
    const uint32_t Taille = DescripteurTable(NumerosFichiersTables[static_cast<size_t>(Code)])->TailleLigne;
    LibererToutesTables();
    return Taille;
  }
  // Serves Chemin (the controller running) until "READY=1"; its status then, "" when never ready.
  std::string Servir(const std::string& Chemin) {
    Notifications.reset();
    fs::remove(Dossier / "notify");
    Notifications = std::make_unique<TNotifications>(Dossier / "notify");
    LancerServeur("PLANNING", {"--base", Chemin});
    if (!Notifications->Attendre("READY=1", DelaiPret)) return "";
    const std::string& Vus = Notifications->Vus;
    const size_t Statut = Vus.rfind("STATUS=Le serveur de donn");
    return Statut == std::string::npos ? "?" : Vus.substr(Statut, Vus.find('\n', Statut) - Statut);
  }
  void ArreterServeur() {
    ProcessusServeur->Signaler(SIGTERM);
    EXPECT_EQ(ProcessusServeur->Attendre(DelaiArret), 0) << ProcessusServeur->Erreur();
  }
};

// Each damage of the courses or the relations file is counted where the opening meets it: --verifier
// lists each damaged file and each row left out before its own tests and ends with 65; the daemon
// serves the base, says one line per damaged file in the operator log and the error log, and its
// readiness says how many rows it serves without; --reparer keeps the files as they were under the
// repair's name, lists every row left out, and the base it leaves opens whole and verifies clean of
// them. Every count agrees.
TEST_F(DemonEndommage, ChaqueDommageEstCompteDitEtRepare) {
  using D = generateur::TypeDommageFichier;
  const uint32_t TailleCours = TailleLigne(CT_CRS);
  const struct {
    const char* Nom;
    const char* Extension;
    D Dommage;
    // The damaged file's own line: rows cut short, bytes left over, refused for a field, an unknown
    // row, a duplicate (-1: no line of that file), and whether it is empty.
    std::array<int64_t, 4> Motifs;
    int64_t Octets;
    bool Vide;
    bool AbandonsAilleurs;  // rows of other files left out (those naming courses lost)
  } Cas[] = {
      {"courses cut inside a row", ".CRS", D::DF_CoupeDansLigne, {1, 0, 0, 0}, TailleCours / 2, false, true},
      {"courses cut between rows", ".CRS", D::DF_CoupeEntreLignes, {-1, -1, -1, -1}, -1, false, true},
      {"a course freed", ".CRS", D::DF_LigneSupprimee, {-1, -1, -1, -1}, -1, false, true},
      {"courses emptied", ".CRS", D::DF_FichierVide, {0, 0, 0, 0}, 0, true, true},
      {"relations cut inside a row", ".RLC", D::DF_CoupeDansLigne, {1, 0, 0, 0}, TailleLigneRelationCours / 2,
       false, false},
      {"a relation's bytes inverted", ".RLC", D::DF_OctetsInverses, {0, 0, 1, 0}, 0, false, false},
      {"a relation naming no course", ".RLC", D::DF_ReferenceInconnue, {0, 0, 1, 0}, 0, false, false},
      // A course may hold a resource twice (a room of several): the verification finds it, not the load.
      {"a relation twice", ".RLC", D::DF_LigneEnDouble, {-1, -1, -1, -1}, -1, false, false},
      {"a resource twice", ".RES", D::DF_LigneEnDouble, {0, 0, 0, 1}, 0, false, true},
      {"relations emptied", ".RLC", D::DF_FichierVide, {0, 0, 0, 0}, 0, true, false},
  };
  ASSERT_NO_FATAL_FAILURE(CreerPlanning("endommagee"));
  ASSERT_NO_FATAL_FAILURE(DemarrerControleur());
  int Rang = 0;
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    const std::string Nom = "cas" + std::to_string(++Rang);
    const std::string Chemin = BaseUnite(Nom, "");
    const std::string Fichier = ChangerExtension(Chemin, C.Extension);
    std::string Erreur;
    const std::string_view Extension = C.Extension;
    const uint32_t Taille = Extension == ".CRS"   ? TailleCours
                            : Extension == ".RLC" ? TailleLigneRelationCours
                                                  : TailleLigne(CT_RES);
    ASSERT_TRUE(generateur::EndommagerFichierTable(Fichier, Taille, C.Dommage, Erreur, nullptr,
                                                   DecalageRelationCoursCours))
        << Erreur;
    const auto Endommagee = FichiersDuDossier(Bases());

    // --verifier: one line per damaged file, one per row left out, then the defects; 65.
    // A verification reads: not even the settings are written.
    const fs::path Reglages = Dossier / "reglages-verification";
    fs::create_directory(Reglages);
    Environnement.Definir("KY_REGLAGES", Reglages.c_str());
    std::string Sortie;
    const int Verifiee = Statut({"--verifier", Chemin}, Sortie, Erreur);
    Environnement.Definir("KY_REGLAGES", (Dossier / "KY_REGLAGES").c_str());
    ASSERT_EQ(Verifiee, SortieDefauts) << Sortie << Erreur << Traces();
    EXPECT_TRUE(fs::is_empty(Reglages)) << "--verifier wrote settings";
    EXPECT_TRUE(FichiersDuDossier(Bases()) == Endommagee) << "--verifier changed a file";
    EXPECT_NE(Sortie.find("V\xC3\xA9rification de la base \"" + Nom + "\""), std::string::npos) << Sortie;
    EXPECT_EQ(Sortie.find("R\xC3\xA9paration"), std::string::npos) << Sortie;
    const std::vector<std::string> Fichiers = LignesQui(Sortie, "fichier ");
    const std::vector<std::string> Abandons = LignesQui(Sortie, "abandon ");
    int64_t Total = 0;
    for (const std::string& L : Fichiers) Total += NombreApres(L, "abandonnees");
    EXPECT_EQ(static_cast<int64_t>(Abandons.size()), Total) << Sortie;
    const auto Ligne = std::find_if(Fichiers.begin(), Fichiers.end(),
                                    [&](const std::string& L) { return L.rfind("fichier " + std::string(C.Extension) + " ", 0) == 0; });
    if (C.Motifs[0] < 0) {
      EXPECT_EQ(Ligne, Fichiers.end()) << Sortie;
    } else {
      ASSERT_NE(Ligne, Fichiers.end()) << Sortie;
      EXPECT_EQ(NombreApres(*Ligne, "abandonnees"), C.Motifs[0] + C.Motifs[1] + C.Motifs[2] + C.Motifs[3]) << *Ligne;
      EXPECT_EQ(NombreApres(*Ligne, "octets-en-trop"), C.Octets) << *Ligne;
      EXPECT_EQ(Ligne->ends_with(" vide"), C.Vide) << *Ligne;
      const char* Mots[] = {"LigneTronquee", "ChampInvalide", "ReferenceInconnue", "IdentifiantEnDouble"};
      for (size_t M = 0; M < 4; ++M) {
        int64_t N = 0;
        for (const std::string& A : Abandons)
          if (A.rfind("abandon " + std::string(C.Extension) + " ", 0) == 0 && A.ends_with(std::string(" ") + Mots[M])) ++N;
        EXPECT_EQ(N, C.Motifs[M]) << Mots[M] << "\n" << Sortie;
      }
    }
    EXPECT_EQ(Fichiers.size() > (Ligne == Fichiers.end() ? 0u : 1u), C.AbandonsAilleurs) << Sortie;
    EXPECT_NE(Sortie.find("\nTotal"), std::string::npos) << Sortie;

    // The daemon serves a copy of it and says it: one line per damaged file, in its log and in the
    // error log.
    const std::string Servie = (Bases() / (Nom + "s.SMP")).string();
    for (const auto& [NomFichier, Octets] : Endommagee)
      if (NomFichier.rfind(Nom + ".", 0) == 0)
        std::ofstream(ChangerExtension(Servie, fs::path(NomFichier).extension().string()), std::ios::binary) << Octets;
    const std::string Pret = Servir(Servie);
    ASSERT_NE(Pret, "") << Notifications->Vus << ProcessusServeur->Erreur() << Traces();
    if (Total > 0)
      EXPECT_TRUE(Pret.ends_with("(served with " + std::to_string(Total) + " rows dropped at opening)")) << Pret;
    else
      EXPECT_EQ(Pret.find("dropped"), std::string::npos) << Pret;
    ArreterServeur();
    // Serving read the damaged files and wrote none of them: what the load left out is still on disk,
    // for the repair to list, and no former copy was made.
    for (const auto& [NomFichier, Octets] : Endommagee) {
      const std::string Extension = fs::path(NomFichier).extension().string();
      if (NomFichier.rfind(Nom + ".", 0) != 0 || Extension == ExtensionBase) continue;
      EXPECT_TRUE(LireFichierEssai(ChangerExtension(Servie, Extension)) == Octets) << Extension << " rewritten by serving";
    }
    EXPECT_FALSE(fs::exists(ChangerExtension(NomFichierAncien(Servie), ExtensionBase)));
    size_t Dites = 0;
    for (size_t P = ProcessusServeur->Erreur().find(" endommag\xC3\xA9 : "); P != std::string::npos;
         P = ProcessusServeur->Erreur().find(" endommag\xC3\xA9 : ", P + 1))
      ++Dites;
    EXPECT_EQ(Dites, Fichiers.size()) << ProcessusServeur->Erreur();
    const std::string Journal = LireFichierEssai(ChangerExtension(Servie, ".LOG"));
    if (C.Motifs[0] >= 0) {
      EXPECT_NE(Journal.find("Fichier \"" + ChangerExtension(Servie, C.Extension) + "\" endommag\xE9 : "),
                std::string::npos)
          << Journal;
    }
    size_t Notees = 0;
    for (size_t P = Journal.find(" endommag\xE9 : "); P != std::string::npos; P = Journal.find(" endommag\xE9 : ", P + 1))
      ++Notees;
    EXPECT_EQ(Notees, Fichiers.size()) << Journal;

    // --reparer keeps the files as they were, lists what it could not keep, and leaves a base whole;
    // what it cannot mend it says so, each kind with what to do.
    const int Reparation = Statut({"--reparer", Chemin}, Sortie, Erreur);
    ASSERT_NE(Reparation, SortieConfiguration) << Sortie << Erreur << Traces();
    const size_t Restes = LignesQui(Sortie, "non-reparable ").size();
    EXPECT_EQ(Restes, LignesQui(Sortie, "defaut ").size()) << Sortie;
    EXPECT_EQ(Reparation, Restes ? SortieDefauts : SortieNormale) << Sortie;
    EXPECT_EQ(LignesQui(Sortie, "abandon ").size(), Abandons.size()) << Sortie;
    EXPECT_EQ(LignesQui(Sortie, "copie "), std::vector<std::string>{"copie " + (Bases() / (Nom + "_reparation.SMP")).string()})
        << Sortie;
    EXPECT_EQ(LireFichierEssai(ChangerExtension((Bases() / (Nom + "_reparation.SMP")).string(), C.Extension)),
              Endommagee.at(Nom + C.Extension));
    if (Total > 0) {
      EXPECT_EQ(LignesQui(Sortie, "perdues " + std::to_string(Total) + " : ").size(), 1u) << Sortie;
    }
    ASSERT_EQ(Statut({"--verifier", Chemin}, Sortie, Erreur), Reparation) << Sortie << Erreur;
    EXPECT_TRUE(LignesQui(Sortie, "fichier ").empty()) << Sortie;
    // The repair converges: a second one finds what the first left, and writes nothing.
    const auto Reparee = FichiersDuDossier(Bases());
    ASSERT_EQ(Statut({"--reparer", Chemin}, Sortie, Erreur), Reparation) << Sortie << Erreur;
    EXPECT_EQ(LignesQui(Sortie, "non-reparable ").size(), Restes) << Sortie;
    EXPECT_TRUE(LignesQui(Sortie, "copie ").empty()) << Sortie;
    EXPECT_TRUE(FichiersDuDossier(Bases()) == Reparee) << "a repair with nothing to do changed a file";
  }
  ProcessusControleur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusControleur->Attendre(Patience), 0) << ProcessusControleur->Erreur();
}

// The realistic base with its courses file cut inside a row: the repair leaves a base that opens
// whole, verifies clean and is served without a row left out.
TEST_F(DemonEndommage, LaBaseRealisteCoupeeEtRepareeEstServieSaine) {
  ASSERT_NO_FATAL_FAILURE(CreerPlanning("realiste"));
  const std::string Chemin = (Bases() / "realiste.SMP").string();
  TProcessusEssai Creation(BaseDemo, {"--sortie", Chemin, "--taille", "realiste"});
  ASSERT_EQ(Creation.Attendre(Patience), 0) << Creation.Erreur() << Traces();
  std::string Erreur, Sortie;
  ASSERT_TRUE(generateur::EndommagerFichierTable(ChangerExtension(Chemin, ".CRS"), TailleLigne(CT_CRS),
                                                 generateur::TypeDommageFichier::DF_CoupeDansLigne, Erreur))
      << Erreur;
  ASSERT_NE(Statut({"--reparer", Chemin}, Sortie, Erreur), SortieConfiguration) << Sortie << Erreur << Traces();
  EXPECT_FALSE(LignesQui(Sortie, "abandon .CRS ").empty()) << Sortie;
  ASSERT_EQ(Statut({"--verifier", Chemin}, Sortie, Erreur), SortieNormale) << Sortie << Erreur << Traces();
  EXPECT_TRUE(LignesQui(Sortie, "fichier ").empty()) << Sortie;
  ASSERT_NO_FATAL_FAILURE(DemarrerControleur());
  const std::string Pret = Servir(Chemin);
  EXPECT_EQ(Pret, "STATUS=Le serveur de donn\xC3\xA9" "es sert le planning.") << Notifications->Vus
                                                                              << ProcessusServeur->Erreur();
  ArreterServeur();
  EXPECT_EQ(ProcessusServeur->Erreur().find(" endommag"), std::string::npos) << ProcessusServeur->Erreur();
  ProcessusControleur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusControleur->Attendre(Patience), 0) << ProcessusControleur->Erreur();
}

// A header with a field out of range (a count, the version, a date) is refused whole by every way of
// opening it, each saying which field and why, never "no defect": --verifier and --reparer end with
// 78, the daemon with 78 before it serves, and none of them changes a file of the base or leaves one
// beside it.
TEST_F(DemonEndommage, UnEnTeteHorsLimitesEstRefuseParToutesLesVoies) {
  const auto Double = [](double V) {
    std::string Octets(8, '\0');
    std::memcpy(Octets.data(), &V, 8);
    return Octets;
  };
  const struct {
    const char* Nom;
    size_t Decalage;
    std::string Octets;
    const char* Raison;  // as the operator reads it (UTF-8)
  } Cas[] = {
      {"days of the grid", 8, std::string("\x09\x00", 2), "jours 9"},
      {"a later version", 0, std::string("\x63\x00", 2), "version plus r\xC3\xA9" "cente que celle du serveur"},
      {"a first date that is no number", 92, Double(std::nan("")), "date qui n'est pas un nombre fini"},
      {"a first date past 9999", 92, Double(1e12), "date hors des ann\xC3\xA9" "es 1 \xC3\xA0 9999"},
  };
  ASSERT_NO_FATAL_FAILURE(CreerPlanning("entetes"));
  ASSERT_NO_FATAL_FAILURE(DemarrerControleur());
  int Rang = 0;
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    const std::string Chemin = BaseUnite("entete" + std::to_string(++Rang), "");
    {
      std::fstream Entete(Chemin, std::ios::binary | std::ios::in | std::ios::out);
      Entete.seekp(static_cast<std::streamoff>(C.Decalage));
      Entete.write(C.Octets.data(), static_cast<std::streamsize>(C.Octets.size()));
    }
    const auto Avant = FichiersDuDossier(Bases());
    const std::string Refus = std::string("son en-t\xC3\xAAte est refus\xC3\xA9 (") ;
    for (const char* Option : {"--verifier", "--reparer"}) {
      SCOPED_TRACE(Option);
      std::string Sortie, Erreur;
      EXPECT_EQ(Statut({Option, Chemin}, Sortie, Erreur), SortieConfiguration) << Sortie << Erreur;
      EXPECT_NE(Erreur.find(Refus), std::string::npos) << Erreur;
      EXPECT_NE(Erreur.find(C.Raison), std::string::npos) << Erreur;
      EXPECT_EQ(Sortie.find("aucun d"), std::string::npos) << Sortie;
      EXPECT_TRUE(LignesQui(Sortie, "defaut ").empty()) << Sortie;
      EXPECT_TRUE(FichiersDuDossier(Bases()) == Avant) << Option << " changed a file";
    }
    Notifications.reset();
    fs::remove(Dossier / "notify");
    Notifications = std::make_unique<TNotifications>(Dossier / "notify");
    LancerServeur("PLANNING", {"--base", Chemin});
    EXPECT_EQ(ProcessusServeur->Attendre(DelaiPret), SortieConfiguration) << ProcessusServeur->Erreur();
    const std::string Dit = ProcessusServeur->Erreur();
    EXPECT_NE(Dit.find("est ab\xC3\xAEm\xC3\xA9" "e ou incompl\xC3\xA8te : " + Refus), std::string::npos) << Dit;
    EXPECT_NE(Dit.find(C.Raison), std::string::npos) << Dit;
    EXPECT_EQ(Notifications->Vus.find("READY=1"), std::string::npos);
    EXPECT_TRUE(FichiersDuDossier(Bases()) == Avant) << "the daemon changed a file";
  }
  ProcessusControleur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusControleur->Attendre(Patience), 0) << ProcessusControleur->Erreur();
}

// A sound base served for the first time and stopped cleanly leaves its folder as it found it: the
// same files, no former copy among them, every table file byte for byte (the header may be written
// again with what the serve scheduled).
TEST_F(DemonEndommage, UnPremierServiceNEcritRienABoteDeLaBase) {
  ASSERT_NO_FATAL_FAILURE(CreerPlanning("premier"));
  const std::string Chemin = BaseUnite("premier", "");
  ASSERT_FALSE(HasFailure());
  const auto Avant = FichiersDuDossier(Bases());
  ASSERT_NO_FATAL_FAILURE(DemarrerControleur());
  ASSERT_NE(Servir(Chemin), "") << Notifications->Vus << ProcessusServeur->Erreur() << Traces();
  ArreterServeur();
  ProcessusControleur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusControleur->Attendre(Patience), 0) << ProcessusControleur->Erreur();
  const auto Apres = FichiersDuDossier(Bases());
  std::string Ajoutes, Otes, Changes;
  for (const auto& [Nom, Octets] : Apres) {
    const auto Trouve = Avant.find(Nom);
    if (Trouve == Avant.end())
      Ajoutes += " " + Nom;
    else if (fs::path(Nom).extension() != ExtensionBase && Trouve->second != Octets)
      Changes += " " + Nom;
  }
  for (const auto& Fichier : Avant)
    if (!Apres.count(Fichier.first)) Otes += " " + Fichier.first;
  EXPECT_EQ(Ajoutes, "");
  EXPECT_EQ(Otes, "");
  EXPECT_EQ(Changes, "");
}

// A base written without its default subject (as bases were made before it came first) gets it at its
// first serve, in its files before any request can name it: a course made with it and a kill -9 leave
// a base whose files hold both, the course naming it, nothing left out at the next opening; a serve
// after that writes nothing.
TEST_F(DemonEndommage, LesLignesAjouteesALaLectureSontEcritesAvantQuUneRequeteLesNomme) {
  ASSERT_NO_FATAL_FAILURE(CreerPlanning("defauts"));
  const std::string Chemin = (Bases() / "defauts.SMP").string();
  std::string Sortie, Erreur;
  ASSERT_EQ(Statut({"--creer-base", Chemin}, Sortie, Erreur), SortieNormale) << Erreur;
  const uint32_t TailleMatiere = TailleLigne(CT_MAT), TailleRelation = TailleLigne(CT_RLM);
  // A new base holds its default subject first.
  ASSERT_EQ(LireFichierEssai(ChangerExtension(Chemin, ".MAT")).size(), 2 * TailleMatiere);
  // The subjects and their relations down to their filler rows.
  for (const auto& [Extension, Taille] : {std::pair{".MAT", TailleMatiere}, std::pair{".RLM", TailleRelation}})
    fs::resize_file(ChangerExtension(Chemin, Extension), Taille);

  ASSERT_NO_FATAL_FAILURE(DemarrerControleur());
  ASSERT_NE(Servir(Chemin), "") << Notifications->Vus << ProcessusServeur->Erreur() << Traces();
  // The default subject took the first slot: a course of it, which only a subject on disk can name.
  const auto Entier = [](uint32_t V) {
    char Hexa[9];
    std::snprintf(Hexa, sizeof Hexa, "%02X%02X%02X%02X", V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF, V >> 24);
    return std::string(Hexa);
  };
  const std::string Semaines = "FE070000000000";
  EXPECT_NE(Lancer({"requete", "0x80190100", "0",
                    Entier(TailleMatiere) + Entier(2) + Entier(5) + Semaines + Semaines + "00"})
                .find("\nstatut 1\n"),
            std::string::npos);
  ProcessusServeur->Signaler(SIGKILL);
  ProcessusServeur->Attendre(Patience);
  const std::string Matieres = LireFichierEssai(ChangerExtension(Chemin, ".MAT"));
  ASSERT_EQ(Matieres.size(), 2 * TailleMatiere);
  EXPECT_NE(Matieres.substr(TailleMatiere), std::string(TailleMatiere, '\xFF'));
  EXPECT_EQ(LireFichierEssai(ChangerExtension(Chemin, ".RLM")).size(), 2 * TailleRelation);

  // Served again (the write-ahead log replayed), then once more: the second writes nothing.
  const auto Tables = [&] {
    auto Fichiers = FichiersDuDossier(Bases());
    Fichiers.erase("defauts" + std::string(ExtensionBase));
    return Fichiers;
  };
  ASSERT_NE(Servir(Chemin), "") << Notifications->Vus << ProcessusServeur->Erreur() << Traces();
  ArreterServeur();
  const auto Relues = Tables();
  ASSERT_NE(Servir(Chemin), "") << Notifications->Vus << ProcessusServeur->Erreur() << Traces();
  ArreterServeur();
  EXPECT_TRUE(Tables() == Relues) << "a serve of a complete base wrote a table";
  ProcessusControleur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusControleur->Attendre(Patience), 0) << ProcessusControleur->Erreur();

  // The course names the default subject, and nothing was left out.
  ASSERT_TRUE(LireLaBase(Chemin)) << Boite.Dernier();
  EXPECT_TRUE(BilanChargement().empty());
  EXPECT_EQ(Lignes(CT_MAT), 1);
  ASSERT_EQ(Lignes(CT_CRS), 1);
  ASSERT_TRUE(XiAllerAuPremier(TableCours.Magasin(), 0));
  EXPECT_EQ(TableCours.Ligne().Matiere, 1u);
  FermerBase();
}

// A base written without its blank default subject (its first slot free): the subject of the next
// slot would be read as record 1, which a course's line of the modification journal reads as no
// subject. Served, the default takes record 1, and the free slot on disk: a course of the first real
// subject is journalled with that subject's name.
TEST_F(DemonEndommage, UneBaseSansMatiereParDefautNommeSaPremiereMatiereAuJournal) {
  ASSERT_NO_FATAL_FAILURE(CreerPlanning("sansdefaut"));
  const std::string Chemin = BaseUnite("sansdefaut", "");
  ASSERT_FALSE(HasFailure());
  const uint32_t TailleMatiere = TailleLigne(CT_MAT), TailleRelation = TailleLigne(CT_RLM);
  // The default subject's row freed, and the relations naming it.
  const auto Liberer = [](const std::string& Fichier, uint32_t Taille, const auto& Libre) {
    std::string Octets = LireFichierEssai(Fichier);
    for (size_t Slot = 1; (Slot + 1) * Taille <= Octets.size(); ++Slot)
      if (Libre(Slot, std::string_view(Octets).substr(Slot * Taille, Taille)))
        Octets.replace(Slot * Taille, Taille, std::string(Taille, '\xFF'));
    std::ofstream(Fichier, std::ios::binary | std::ios::trunc) << Octets;
  };
  ASSERT_EQ(LireFichierEssai(ChangerExtension(Chemin, ".MAT")).substr(TailleMatiere, 1), std::string(1, '\0'));
  Liberer(ChangerExtension(Chemin, ".MAT"), TailleMatiere, [](size_t Slot, std::string_view) { return Slot == 1; });
  Liberer(ChangerExtension(Chemin, ".RLM"), TailleRelation, [&](size_t, std::string_view Ligne) {
    return LireLE<uint32_t>(reinterpret_cast<const uint8_t*>(Ligne.data())) == TailleMatiere ||
           LireLE<uint32_t>(reinterpret_cast<const uint8_t*>(Ligne.data()) + 4) == TailleMatiere;
  });

  ASSERT_NO_FATAL_FAILURE(DemarrerControleur());
  ASSERT_NE(Servir(Chemin), "") << Notifications->Vus << ProcessusServeur->Erreur() << Traces();
  EXPECT_NE(Lancer({"requete", "0x80010800", "0", "01"}).find("\nstatut 1\n"), std::string::npos);
  const std::string Semaines = "FE070000000000";
  const auto Entier = [](uint32_t V) {
    char Hexa[9];
    std::snprintf(Hexa, sizeof Hexa, "%02X%02X%02X%02X", V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF, V >> 24);
    return std::string(Hexa);
  };
  EXPECT_NE(Lancer({"requete", "0x80190100", "0",
                    Entier(2 * TailleMatiere) + Entier(2) + Entier(5) + Semaines + Semaines + "00"})
                .find("\nstatut 1\n"),
            std::string::npos);
  ArreterServeur();
  ProcessusControleur->Signaler(SIGTERM);
  EXPECT_EQ(ProcessusControleur->Attendre(Patience), 0) << ProcessusControleur->Erreur();

  std::string Journal;
  for (const auto& Entree : fs::directory_iterator(Bases() / "Journal_sansdefaut"))
    Journal = std::max(Journal, Entree.path().string());
  const std::string Lignes = LireFichierEssai(Journal);
  EXPECT_NE(Lignes.find("\tCr\xE9" "ation de cours\tMOD\tFran\xE7" "ais\t"), std::string::npos) << Lignes;
  EXPECT_NE(LireFichierEssai(ChangerExtension(Chemin, ".MAT")).substr(TailleMatiere, TailleMatiere),
            std::string(TailleMatiere, '\xFF'));
}

}  // namespace
