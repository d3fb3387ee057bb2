// kycontroleur: the stand-in controller (see tools/README.md for its command line and its lines).
#include <QCoreApplication>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "base/VersionProgramme.h"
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

const char Usage[] =
    "usage: kycontroleur --utilisateurs FILE [--port-tcp PORT] [--port-udp PORT] [--adresse-ecoute ADDRESS]\n"
    "                    [--serveurs RANGE]\n"
    "       kycontroleur --utilisateurs FILE --ajouter-utilisateur CODE LOGIN [--nom NAME] [--administrateur]\n"
    "         [--groupe PROFILE GROUP]  (the user's group, by number, on that server profile)\n"
    "         (the password is the first line of standard input)\n";

int Servir(const TOptionsControleur& Options) {
  TControleur Controleur(*plateforme::BoucleCourante());
  std::string Erreur;
  if (!ChargerFichierUtilisateurs(Options.Utilisateurs, Erreur)) {
    std::cerr << "kycontroleur: " << Erreur << "\n";
    return SortieErreur;
  }
  Controleur.FichierUtilisateurs = Options.Utilisateurs;
  for (const std::string& Plage : Options.Serveurs)
    if (!Controleur.AjouterPlageServeurs(Plage)) {
      std::cerr << "kycontroleur: not an address range: " << Plage << "\n";
      return SortieUsage;
    }
  Controleur.TcpServeur()->CrochetVersionProgramme = [] { return VersionProgramme(); };
  Controleur.PortTcpInitial = Options.PortTcp;
  Controleur.PortUdpInitial = Options.PortUdp;
  Controleur.ReinitialiserPorts();
  Controleur.UtiliserUdp = Options.PortUdp != "-";
  if (!Options.AdresseEcoute.empty())
    Controleur.TcpServeur()->AdresseLiaison = Controleur.UdpServeur()->AdresseLiaison = Options.AdresseEcoute;
  if (!Controleur.Activer()) {
    std::cerr << "kycontroleur: cannot listen on TCP port " << Options.PortTcp << " or UDP port " << Options.PortUdp
              << "\n";
    return SortieErreur;
  }
  std::cout << "ecoute tcp " << Controleur.TcpServeur()->PortLie() << "\n";
  if (Controleur.UtiliserUdp) std::cout << "ecoute udp " << Controleur.UdpServeur()->PortLie() << "\n";
  std::cout.flush();
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  while (!Boucle.ArretDemande()) Boucle.TraiterTour(true);
  Controleur.Desactiver(MDA_Silencieux);
  if (!Controleur.ErreurFichier.empty()) {
    std::cerr << "kycontroleur: " << Controleur.ErreurFichier << "\n";
    return SortieErreur;
  }
  return SortieOk;
}

int AjouterUtilisateur(const TOptionsControleur& Options) {
  std::string Erreur;
  if (::access(Options.Utilisateurs.c_str(), F_OK) == 0 && !ChargerFichierUtilisateurs(Options.Utilisateurs, Erreur)) {
    std::cerr << "kycontroleur: " << Erreur << "\n";
    return SortieErreur;
  }
  std::string MotDePasse;
  if (!std::getline(std::cin, MotDePasse)) MotDePasse.clear();
  if (!MotDePasse.empty() && MotDePasse.back() == '\r') MotDePasse.pop_back();
  const bool Ok = AjouterUtilisateurFichier(Options.Nouveau, MotDePasse, Erreur) &&
                  EnregistrerFichierUtilisateurs(Options.Utilisateurs, Erreur);
  std::fill(MotDePasse.begin(), MotDePasse.end(), '\0');
  if (!Ok) {
    std::cerr << "kycontroleur: " << Erreur << "\n";
    return SortieErreur;
  }
  return SortieOk;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> Arguments(argv + 1, argv + argc);
  TOptionsControleur Options;
  std::string Erreur;
  if (!AnalyserOptionsControleur(Arguments, Options, Erreur)) {
    std::cerr << "kycontroleur: " << Erreur << "\n" << Usage;
    return SortieUsage;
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
