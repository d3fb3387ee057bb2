// kycontroleur: the stand-in controller (see tools/README.md for its command line and its lines).
#include <QCoreApplication>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "base/TexteConsole.h"
#include "base/VersionProgramme.h"
#include "runtime/ChainesRessources.h"
#include "network/UnitesNetwork.h"
#include "platform/Boucle.h"
#include "platform/qt/BoucleQt.h"
#include "runtime/ProfilProtocole.h"
#include "tools/controleur/Controleur.h"
#include "tools/controleur/FichierUtilisateurs.h"
#include "tools/controleur/OutilsControleur.h"

namespace {

constexpr int SortieOk = 0;
constexpr int SortieErreur = 1;
constexpr int SortieUsage = 64;

// Exit status when the users file is held by a running controller (sysexits.h's EX_TEMPFAIL).
constexpr int SortieFichierTenu = 75;
constexpr std::string_view CleUsage = CLE("UsageKycontroleur");

void Dire(std::string_view Texte) { std::cerr << "kycontroleur: " << Texte << "\n"; }

// The lock of the users file, or nothing after saying why not.
bool Verrouiller(const std::string& Chemin, plateforme::TFichierVerrou& Verrou, int& Code) {
  std::string Erreur;
  if (VerrouillerFichierUtilisateurs(Chemin, Verrou, Erreur)) return true;
  Code = Verrou.VerrouRefuse() ? SortieFichierTenu : SortieErreur;
  Dire(Verrou.VerrouRefuse() ? TexteConsole(CLE("KycontroleurFichierTenu"), {Chemin}) : Erreur);
  return false;
}

// The terminal's settings while its echo is off, put back however the prompt ends (Ctrl-C too).
termios TerminalAvant{};

extern "C" void RetablirTerminalEtSortir(int Signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &TerminalAvant);
  ::signal(Signal, SIG_DFL);
  ::raise(Signal);
}

// One line of the standard input, echo off when it is a terminal (the prompt on standard error).
bool LireLigneSecrete(std::string_view Invite, bool Terminal, std::string& Ligne) {
  if (Terminal) {
    // Echo off before the prompt shows, and nothing typed discarded: what follows it is the password.
    tcgetattr(STDIN_FILENO, &TerminalAvant);
    termios Sans = TerminalAvant;
    Sans.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(Signal, RetablirTerminalEtSortir);
    tcsetattr(STDIN_FILENO, TCSANOW, &Sans);
    std::cerr << Invite << std::flush;
  }
  const bool Lue = static_cast<bool>(std::getline(std::cin, Ligne));
  if (Terminal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &TerminalAvant);
    for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(Signal, SIG_DFL);
    std::cerr << "\n";
  }
  if (Lue && !Ligne.empty() && Ligne.back() == '\r') Ligne.pop_back();
  return Lue;
}

// The new user's password: asked twice at a terminal (never empty there), else the first line of
// the standard input (an empty line: no password). Nothing, said, when none was given.
std::optional<std::string> LireMotDePasse() {
  const bool Terminal = ::isatty(STDIN_FILENO) == 1;
  std::string Premier, Second;
  if (!LireLigneSecrete(TexteConsole(CLE("KycontroleurInviteMotDePasse")), Terminal, Premier)) {
    Dire(TexteConsole(CLE("KycontroleurSansMotDePasse")));
    return std::nullopt;
  }
  if (!Terminal) return Premier;
  const bool Confirme = LireLigneSecrete(TexteConsole(CLE("KycontroleurInviteConfirmation")), true, Second) &&
                        Second == Premier;
  std::fill(Second.begin(), Second.end(), '\0');
  if (!Confirme || Premier.empty()) {
    Dire(TexteConsole(Premier.empty() ? CLE("KycontroleurMotDePasseVide") : CLE("KycontroleurMotsDePasseDifferents")));
    std::fill(Premier.begin(), Premier.end(), '\0');
    return std::nullopt;
  }
  return Premier;
}

int Servir(const TOptionsControleur& Options) {
  // The file's only writer while it serves: an addition by the tool meanwhile is refused, not lost.
  plateforme::TFichierVerrou Verrou;
  int Code = SortieErreur;
  if (!Verrouiller(Options.Utilisateurs, Verrou, Code)) return Code;
  TControleur Controleur(*plateforme::BoucleCourante());
  std::string Erreur;
  if (!ChargerFichierUtilisateurs(Options.Utilisateurs, Erreur)) {
    Dire(Erreur);
    return SortieErreur;
  }
  Controleur.FichierUtilisateurs = Options.Utilisateurs;
  for (const std::string& Plage : Options.Serveurs)
    if (!Controleur.AjouterPlageServeurs(Plage))
      return RefuserLigneDeCommande("kycontroleur", TexteConsole(CLE("KycontroleurPlageInvalide"), {Plage}), CleUsage);
  Controleur.TcpServeur()->CrochetVersionProgramme = [] { return VersionProgramme(); };
  Controleur.PortTcpInitial = Options.PortTcp;
  Controleur.PortUdpInitial = Options.PortUdp;
  Controleur.ReinitialiserPorts();
  Controleur.UtiliserUdp = Options.PortUdp != "-";
  if (!Options.AdresseEcoute.empty())
    Controleur.TcpServeur()->AdresseLiaison = Controleur.UdpServeur()->AdresseLiaison = Options.AdresseEcoute;
  if (!Controleur.Activer()) {
    Dire(TexteConsole(CLE("KycontroleurEcouteImpossible"), {Options.PortTcp, Options.PortUdp}));
    return SortieErreur;
  }
  std::cout << "ecoute tcp " << Controleur.TcpServeur()->PortLie() << "\n";
  if (Controleur.UtiliserUdp) std::cout << "ecoute udp " << Controleur.UdpServeur()->PortLie() << "\n";
  std::cout.flush();
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  while (!Boucle.ArretDemande()) Boucle.TraiterTour(true);
  Controleur.Desactiver(MDA_Silencieux);
  if (!Controleur.ErreurFichier.empty()) {
    Dire(Controleur.ErreurFichier);
    return SortieErreur;
  }
  return SortieOk;
}

int AjouterUtilisateur(const TOptionsControleur& Options) {
  plateforme::TFichierVerrou Verrou;
  int Code = SortieErreur;
  if (!Verrouiller(Options.Utilisateurs, Verrou, Code)) return Code;
  std::optional<std::string> MotDePasse = LireMotDePasse();
  if (!MotDePasse) return SortieUsage;
  std::string Erreur;
  if (::access(Options.Utilisateurs.c_str(), F_OK) == 0 && !ChargerFichierUtilisateurs(Options.Utilisateurs, Erreur)) {
    Dire(Erreur);
    return SortieErreur;
  }
  const bool Ok = AjouterUtilisateurFichier(Options.Nouveau, *MotDePasse, Erreur) &&
                  EnregistrerFichierUtilisateurs(Options.Utilisateurs, Erreur);
  std::fill(MotDePasse->begin(), MotDePasse->end(), '\0');
  if (!Ok) {
    Dire(Erreur);
    return SortieErreur;
  }
  return SortieOk;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> Arguments(argv + 1, argv + argc);
  if (const auto Code = RepondreOptionsCommunes("kycontroleur", Arguments, CleUsage, GP_Controleur)) return *Code;
  TOptionsControleur Options;
  std::string Erreur;
  if (!AnalyserOptionsControleur(Arguments, Options, Erreur)) {
    // Read again with the language module at hand, for the reason in words.
    TLangueConsole Langue;
    TOptionsControleur Relues;
    AnalyserOptionsControleur(Arguments, Relues, Erreur);
    return RefuserLigneDeCommande("kycontroleur", Erreur, CleUsage);
  }
  QCoreApplication Qt(argc, argv);
  plateforme::TBoucleQt Boucle;
  plateforme::DefinirBoucle(&Boucle);
  TSequenceUnites Unites;
  AjouterUnitesReseauSansBase(Unites);
  Unites.Demarrer();
  const int Code = Options.Nouveau.Code.empty() ? Servir(Options) : AjouterUtilisateur(Options);
  Unites.Arreter();
  plateforme::DefinirBoucle(nullptr);
  return Code;
}
