// What a user of the console feels, each against a yardstick of the same run, under a virtual display
// of its own (Xvfb, as the console's end-to-end test starts it):
// - start: from exec to "READY=1" of `kyserveur --console` on the realistic demonstration base,
//   against `kyserveur --daemon` on the same base (5 each, one after the other; their medians);
//   goal: at most 1.5 times;
// - connected users: one refresh of the connected-users panel with its repaint, 200 connected clients
//   logged in on an in-process data server, against the same with 20; goal: at most 2 times;
// - requests: the request road (one requester, 20 listeners, each request awaited) against the
//   console as it stands after its start (its main window on the base panel: nothing outside the
//   program opens the connected-users panel), against the daemon on the same base; goal: at least 0.9
//   of its rate.
// A goal, not a test: the program prints each pair and its ratio.
//
// Usage: Console_bench [requests]   (2000 by default; in a Release build: make bench-console).
//        Console_bench --demarrage [starts]   (the start alone, 5 of each by default).
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/MesureBanc.h"
#include "bench/ProcessusBanc.h"
#include "fenetres/UnitesFenetres.h"
#include "network/CommunicationTcpServeur.h"
#include "network/UnitesNetwork.h"
#include "network/VxServeurDonnees.h"
#include "platform/qt/BoucleQt.h"
#include "runtime/Unites.h"
#include "server/console/FormListeUtilisateursConnectes.h"
#include "server/console/UnitesConsole.h"
#include "tests/tools/CheminsEssai.h"
#include "tools/client/ClientConnecte.h"
#include "ui/FichesGerees.h"
#include "ui/Panneaux.h"
#include "ui/UnitesUi.h"

namespace {

namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;

constexpr int Auditeurs = 20;
constexpr int Demarrages = 5;
int Requetes = 2000;
constexpr uint32_t CreerPonderation = 0x80070100;  // a row-changing request: a weighting created
int32_t PremiereValeur = 0x24680000;

using banc::Echec;
using banc::LancerJusquaPret;
using banc::PortLibre;
using banc::TProcessus;


// Xvfb on a free display, its number read from the descriptor it writes it on; DISPLAY set.
std::unique_ptr<TProcessus> DemarrerAffichage(const fs::path& Dossier) {
  int Tube[2];
  if (pipe2(Tube, O_CLOEXEC) != 0) Echec("pipe");
  auto Xvfb =
      std::make_unique<TProcessus>("Xvfb",
                                   std::vector<std::string>{"-displayfd", std::to_string(Tube[1]), "-screen",
                                                            "0", "1280x1024x24", "-nolisten", "tcp"},
                                   Dossier / "journal", "", Tube[1]);
  close(Tube[1]);
  std::string Lu;
  for (const auto Limite = Horloge::now() + std::chrono::seconds(30);
       Lu.find('\n') == std::string::npos && Horloge::now() < Limite;) {
    pollfd P{Tube[0], POLLIN, 0};
    if (poll(&P, 1, 200) <= 0) continue;
    char Tampon[32];
    const ssize_t N = read(Tube[0], Tampon, sizeof Tampon);
    if (N <= 0) break;
    Lu.append(Tampon, static_cast<size_t>(N));
  }
  close(Tube[0]);
  if (Lu.find('\n') == std::string::npos) Echec("Xvfb did not start (scripts/install-deps installs it)");
  setenv("DISPLAY", (":" + Lu.substr(0, Lu.find('\n'))).c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  return Xvfb;
}

// The realistic demonstration base, its planning at the stand-in controller, the server's account.
class TPlanning {
 public:
  explicit TPlanning(const fs::path& Dossier) : FDossier(Dossier) {
    for (const char* Nom : {"KY_REGLAGES", "KY_TRACES", "KY_ETAT"}) {
      fs::create_directory(Dossier / Nom);
      setenv(Nom, (Dossier / Nom).c_str(), 1);
    }
    for (const char* Nom :
         {"CREDENTIALS_DIRECTORY", "JOURNAL_STREAM", "WATCHDOG_USEC", "WATCHDOG_PID", "NOTIFY_SOCKET"})
      unsetenv(Nom);
    const std::string Utilisateurs = Dossier / "utilisateurs";
    Lancer(KY_PROGRAMME_CONTROLEUR,
           {"--utilisateurs", Utilisateurs, "--ajouter-utilisateur", "INV", "serveur", "--administrateur"},
           "Srv-5k8w\n");
    Lancer(KY_PROGRAMME_CONTROLEUR,
           {"--utilisateurs", Utilisateurs, "--ajouter-utilisateur", "MOD", "modifieur"}, "Mod-3j6p\n");
    Port = PortLibre();
    Base = Dossier / "demo.SMP";
    std::ofstream(Utilisateurs, std::ios::app) << "profil\t1\tPLANNING\t" << Port << "\t" << Base << "\n"
                                               << "groupe\t1\t0\tAdministration\n"
                                               << "groupe\t2\t1\tModification\n"
                                               << "affectation\t1\t1\t1\t1\n"
                                               << "affectation\t2\t1\t2\t2\n";
    FIdentifiants = Dossier / "identifiants-serveur";
    Lancer(KY_PROGRAMME_SERVEUR, {"--ecrire-identifiants", FIdentifiants}, "serveur\nSrv-5k8w\n");
    Lancer(KY_PROGRAMME_BASEDEMO, {"--sortie", Base, "--taille", "realiste"});
    FControleur = std::make_unique<TProcessus>(
        KY_PROGRAMME_CONTROLEUR,
        std::vector<std::string>{"--utilisateurs", Utilisateurs, "--port-tcp", "0", "--port-udp", "-"},
        Journal());
    const auto PortControleur = FControleur->AttendreLigne("ecoute tcp ");
    if (!PortControleur) Echec("the controller did not start");
    FPortControleur = *PortControleur;
  }
  std::string Port, Base;

  // The console (or the daemon) serving the base until the object goes, once it said "READY=1"; the
  // seconds from its exec to that word.
  std::pair<std::unique_ptr<TProcessus>, double> Servir(bool Console) {
    const std::string Notification = FDossier / "notify";
    if (Console)
      setenv("QT_QPA_PLATFORM", "xcb", 1);
    else
      unsetenv("QT_QPA_PLATFORM");
    const auto Debut = Horloge::now();
    auto Serveur = LancerJusquaPret(
        Notification, KY_PROGRAMME_SERVEUR,
        {Console ? "--console" : "--daemon", "--profil", "PLANNING", "--controleur", "127.0.0.1:" + FPortControleur,
         "--recherche-udp", "0", "--port-udp", PortLibre(SOCK_DGRAM), "--adresse-ecoute", "127.0.0.1",
         "--identifiants", FIdentifiants},
        Journal());
    const double Duree = std::chrono::duration<double>(Horloge::now() - Debut).count();
    unsetenv("QT_QPA_PLATFORM");
    return {std::move(Serveur), Duree};
  }

 private:
  void Lancer(const std::string& Programme, const std::vector<std::string>& Arguments,
              const std::string& Entree = "") {
    TProcessus P(Programme, Arguments, Journal(), Entree);
    if (P.Attendre() != 0) Echec(Programme + " failed on " + Arguments.front() + " (see " + Journal() + ")");
  }
  std::string Journal() const { return FDossier / "journal"; }
  fs::path FDossier;
  std::string FIdentifiants, FPortControleur;
  std::unique_ptr<TProcessus> FControleur;
};

double Mediane(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}

// ---- start -----------------------------------------------------------------------------------------

void MesurerDemarrage(TPlanning& Planning, int Fois) {
  std::vector<double> Console, Demon;
  for (int i = 0; i < Fois; ++i) {
    for (const bool AvecConsole : {false, true}) {
      auto [Serveur, Duree] = Planning.Servir(AvecConsole);
      (AvecConsole ? Console : Demon).push_back(Duree);
      if (const int Statut = Serveur->Arreter(); Statut != 0)
        Echec("the server ended with status " + std::to_string(Statut) + " on SIGTERM");
    }
  }
  const double C = Mediane(Console), D = Mediane(Demon);
  const auto [CMin, CMax] = std::minmax_element(Console.begin(), Console.end());
  const auto [DMin, DMax] = std::minmax_element(Demon.begin(), Demon.end());
  std::printf(
      "start to READY=1, realistic base, %d of each (min/median/max):  console %.3f/%.3f/%.3f s   "
      "daemon %.3f/%.3f/%.3f s   ratio of medians %.2f, of minima %.2f (goal <= 1.5)\n",
      Fois, *CMin, C, *CMax, *DMin, D, *DMax, C / D, *CMin / *DMin);
}

// ---- connected users ----------------------------------------------------------------------------

// One refresh of the panel with its repaint, Clients connected and logged in on an in-process data
// server: the median of 51, in seconds.
double MesurerUtilisateurs(int Clients) {
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  TVxServeurDonnees Serveur(Boucle);
  Serveur.UtiliserUdp = false;
  Serveur.TcpServeur()->Limites = TypeLimitesConnexions{};
  Serveur.TcpServeur()->AdresseLiaison = "127.0.0.1";
  // Hundreds of connections from one address in a moment would bar it: the bench's server admits all.
  Serveur.BlackListage().Desactive = true;
  if (!Serveur.Activer()) Echec("the in-process data server did not listen");
  TVxServeurDonnees* Avant = ServeurDonnees;
  ServeurDonnees = &Serveur;
  const std::string Port = std::to_string(Serveur.TcpServeur()->PortLie());
  std::vector<std::unique_ptr<TClientConnecte>> C;
  for (int i = 0; i < Clients; ++i) {
    auto& Client =
        *C.emplace_back(std::make_unique<TClientConnecte>(Boucle, "127.0.0.1", Port, DemandeModif));
    if (!Client.Activer(MasqueTcp) ||
        !Boucle.PomperEtAttendre(
            [&] { return Client.ConnexionPropre() != 0 && Serveur.ClientExiste(Client.ConnexionPropre()); },
            10000))
      Echec("a client could not connect");
    // Logged in as the login leaves a record.
    TypeClient& Enregistrement = *Serveur.TcpServeur()->EnregistrementCourant();
    char Code[4];
    std::snprintf(Code, sizeof Code, "%03d", i);
    Enregistrement.CodeUtilisateur = Code;
    Enregistrement.StatutConnexion = AutoriseModif;
  }
  TTyxPanel Hote;
  Hote.resize(700, 400);
  Hote.show();
  AfficherUtilisateursConnectes(Hote);
  Boucle.PomperEtAttendre([] { return false; }, 300);
  std::vector<double> Durees;
  for (int i = 0; i < 51; ++i) {
    const auto Debut = Horloge::now();
    RafraichirUtilisateursConnectes();
    Hote.repaint();
    QGuiApplication::sync();
    Durees.push_back(std::chrono::duration<double>(Horloge::now() - Debut).count());
  }
  MasquerUtilisateursConnectes();
  LibererFichesDifferees();
  for (auto& Client : C) Client->Desactiver(MDA_Silencieux, MasqueTcp);
  C.clear();
  ServeurDonnees = Avant;
  return Mediane(Durees);
}

// ---- requests ------------------------------------------------------------------------------------

// Requests a second: one requester, each request awaited, Auditeurs listeners told of each change.
double MesurerRequetes(const TPlanning& Planning) {
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  TIdentifiantsClient Identifiants;
  Identifiants.Code = "MOD";
  Identifiants.Login = "modifieur";
  Identifiants.MotDePasse = "Mod-3j6p";
  const auto Connecter = [&](TClientConnecte& C) {
    const TypeLogin L = ConnecterEtIdentifier(C, Identifiants);
    if (L.Issue != TypeIssueLogin::Accepte)
      Echec("a client could not log in (state " + std::to_string(L.Etat) + ")");
  };
  std::vector<std::unique_ptr<TClientConnecte>> A;
  int Vus = 0;
  for (int L = 0; L < Auditeurs; ++L) {
    A.push_back(std::make_unique<TClientConnecte>(Boucle, "127.0.0.1", Planning.Port, 3));
    Connecter(*A.back());
    A.back()->TraiterOrdreModif = [&](TVxClient&, std::span<const uint8_t>) { ++Vus; };
  }
  TClientConnecte Demandeur(Boucle, "127.0.0.1", Planning.Port, 3);
  Connecter(Demandeur);
  const auto Debut = Horloge::now();
  for (int K = 0; K < Requetes; ++K) {
    const int32_t Valeur = PremiereValeur + K;
    const std::vector<uint8_t> Donnees{uint8_t(Valeur), uint8_t(Valeur >> 8), uint8_t(Valeur >> 16),
                                       uint8_t(Valeur >> 24)};
    Demandeur.ReponseRecue = false;
    if (!Demandeur.TcpClient()->EnvoyerRequete(Demandeur.TcpClient()->AdresseParDefaut(), CreerPonderation,
                                               Donnees, 0))
      Echec("a request could not be sent");
    if (!Boucle.PomperEtAttendre([&] { return Demandeur.ReponseRecue; }, 60000))
      Echec("a request was not answered");
    if (Demandeur.Reponse.empty() || Demandeur.Reponse[0] != 1) Echec("a request was refused");
  }
  const double Duree = std::chrono::duration<double>(Horloge::now() - Debut).count();
  Boucle.PomperEtAttendre([&] { return Vus >= Requetes * Auditeurs; }, 10000);
  if (Vus < Requetes * Auditeurs)
    std::printf("  %d of %d changes reached the listeners\n", Vus, Requetes * Auditeurs);
  PremiereValeur += Requetes;
  Demandeur.Desactiver(MDA_Silencieux, MasqueTcp);
  for (auto& C : A) C->Desactiver(MDA_Silencieux, MasqueTcp);
  return Requetes / Duree;
}

// The connected-users panel and the request road, in this process's own display connection.
void MesurerPanneauEtRequetes(int argc, char** argv, TPlanning& Planning) {
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication Qt(argc, argv);
  unsetenv("QT_QPA_PLATFORM");
  plateforme::TBoucleQt Boucle;
  plateforme::DefinirBoucle(&Boucle);
  TSequenceUnites Unites;
  AjouterUnitesReseauSansBase(Unites);
  Unites.Ajouter(UnitesUi());
  Unites.Ajouter(UnitesFenetres());
  Unites.Ajouter(UnitesConsole());
  Unites.Demarrer();
  {
    // A first pass warms the drawing (fonts, pictures) for both.
    MesurerUtilisateurs(20);
    const double Vingt = MesurerUtilisateurs(20), DeuxCents = MesurerUtilisateurs(200);
    std::printf(
        "connected-users panel, one refresh with its repaint, median of 51:  200 clients %8.3f ms   "
        "20 clients %8.3f ms   ratio %.2f (goal <= 2)\n",
        DeuxCents * 1e3, Vingt * 1e3, DeuxCents / Vingt);
  }
  {
    auto Demon = Planning.Servir(false).first;
    const double DebitDemon = MesurerRequetes(Planning);
    Demon->Arreter();
    auto Console = Planning.Servir(true).first;
    const double DebitConsole = MesurerRequetes(Planning);
    Console->Arreter();
    std::printf(
        "requests, 1 requester, %d listeners, %d each awaited:  console %8.0f /s   daemon %8.0f /s   "
        "ratio %.2f (goal >= 0.9)\n",
        Auditeurs, Requetes, DebitConsole, DebitDemon, DebitConsole / DebitDemon);
  }
  Unites.Arreter();
  plateforme::DefinirBoucle(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const bool DemarrageSeul = argc > 1 && std::strcmp(argv[1], "--demarrage") == 0;
  int Fois = Demarrages;
  if (DemarrageSeul && argc > 2) Fois = std::max(1, std::atoi(argv[2]));
  if (!DemarrageSeul && argc > 1) Requetes = std::max(50, std::atoi(argv[1]));
  char Modele[] = "/tmp/console-bench-XXXXXX";
  if (!mkdtemp(Modele)) return 1;
  const fs::path Dossier = Modele;
  int Code = 0;
  try {
    auto Affichage = DemarrerAffichage(Dossier);
    TPlanning Planning(Dossier);
    MesurerDemarrage(Planning, Fois);
    if (!DemarrageSeul) MesurerPanneauEtRequetes(argc, argv, Planning);
  } catch (const std::exception& Erreur) {
    std::fprintf(stderr, "Console_bench: %s\n", Erreur.what());
    Code = 1;
  }
  std::error_code E;
  fs::remove_all(Dossier, E);
  return Code;
}
