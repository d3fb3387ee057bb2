// The entry of the server program: the command line, then the units in order, then the application
// object's run, whose status is the program's.
//
// One program, two kinds of run. The headless and daemon runs make a QCoreApplication and start no
// unit of the windows: they need no display. `--console` makes a QApplication and starts the
// windows' units after the server's, and its application class is the console's. Without a display
// Qt would abort the program with a line of its own; it is refused before, saying what to do.
#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "base/TexteConsole.h"
#include "base/VersionProgramme.h"
#include "runtime/ChainesRessources.h"
#include "platform/Emplacements.h"
#include "platform/FichierPropre.h"
#include "platform/PagesDeCode.h"
#include "platform/Reglages.h"
#include "platform/Processus.h"
#include "platform/Sockets.h"
#include "platform/qt/BoucleQt.h"
#include "runtime/ApplicationVelto.h"
#include "runtime/Dialogues.h"
#include "server/ApplicationServeur.h"
#include "server/IdentifiantsServeur.h"
#include "server/Installation.h"
#include "server/OptionsServeur.h"
#include "server/UnitesServer.h"
#include "server/VerificationHorsService.h"
#include "server/console/ApplicationServeurConsole.h"
#include "server/console/UnitesConsole.h"
#include "fenetres/UnitesFenetres.h"
#include "ui/UnitesUi.h"

namespace {

using plateforme::TypeResultatPageDeCode;

// Text between the terminal (UTF-8) and the system (Windows-1252).
std::string Convertir(std::string_view Texte, int32_t De, int32_t Vers) {
  std::u16string Unicode;
  std::string Resultat;
  if (plateforme::VersUtf16(Texte, De, Unicode).Resultat != TypeResultatPageDeCode::Reussi ||
      plateforme::DepuisUtf16(Unicode, Vers, Resultat).Resultat != TypeResultatPageDeCode::Reussi)
    return std::string(Texte);
  return Resultat;
}

std::string VersTerminal(std::string_view Texte) { return VersConsole(Texte); }

constexpr std::string_view CleUsageServeur = CLE("UsageKyserveur");

// A trace file as a person reads it: its lines in UTF-8, the file left as it is stored.
int AfficherTrace(const std::string& Chemin) {
  std::ifstream Fichier(Chemin, std::ios::binary);
  if (!Fichier) {
    TLangueConsole Langue;
    std::cerr << "kyserveur: " << TexteConsole(CLE("KyserveurTraceIllisible"), {Chemin}) << "\n";
    return SortieConfiguration;
  }
  for (std::string Ligne; std::getline(Fichier, Ligne);) std::cout << VersConsole(Ligne) << "\n";
  return SortieNormale;
}

// One line of the standard input without its line break; False at the end of the input.
bool LireLigne(std::string& Ligne) {
  if (!std::getline(std::cin, Ligne)) return false;
  if (!Ligne.empty() && Ligne.back() == '\r') Ligne.pop_back();
  return true;
}

int EcrireIdentifiants(const TypeOptionsServeur& Options) {
  std::string Login, MotDePasse;
  if (!LireLigne(Login) || !LireLigne(MotDePasse) || Login.empty()) {
    return RefuserLigneDeCommande("kyserveur", TexteConsole(CLE("KyserveurIdentifiantsSurLEntree")), CleUsageServeur);
  }
  const TypeIdentifiantsService Identifiants{
      Convertir(Login, plateforme::PageDeCodeUtf8, plateforme::PageDeCodeWindows1252),
      Convertir(MotDePasse, plateforme::PageDeCodeUtf8, plateforme::PageDeCodeWindows1252)};
  std::string Erreur;
  if (!EcrireFichierIdentifiants(Options.Identifiants, Identifiants, Erreur)) {
    std::cerr << "kyserveur: " << VersTerminal(Erreur) << "\n";
    return SortieConfiguration;
  }
  return SortieNormale;
}

int ImprimerUnite(const TypeOptionsServeur& Options) {
  // The controller as the command line names it; an IPv6 address goes between brackets before a port.
  std::string Controleur = Options.AdresseControleur;
  if (!Controleur.empty() && Options.PortControleur) {
    if (Controleur.find(':') != std::string::npos) Controleur = "[" + Controleur + "]";
    Controleur += ":" + std::to_string(*Options.PortControleur);
  }
  std::string Erreur;
  const auto Unite = UniteSystemdPlanning(Options.Profil, Controleur, Options.Identifiants, Erreur);
  if (!Unite) {
    std::cerr << "kyserveur: " << Erreur << "\n";
    return SortieUsage;
  }
  std::cout << VersTerminal(*Unite);
  // A unit run from a build would be hidden from the service: it names the installed program.
  const std::string Installe = CheminProgrammeInstalle(NomProgrammeServeur);
  if (::access(Installe.c_str(), X_OK) != 0) {
    TLangueConsole Langue;
    std::cerr << "kyserveur: " << TexteConsole(CLE("KyserveurUniteProgrammeAbsent"), {Installe}) << "\n";
  }
  return SortieNormale;
}

// Whether Qt can find a display: a windowing session, or a platform named (offscreen for tests).
bool AffichagePresent() {
  for (const char* Nom : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* Valeur = std::getenv(Nom);
    if (Valeur && *Valeur) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> Arguments(argv, argv + argc);
  const std::span<const std::string> Donnees = std::span<const std::string>(Arguments).subspan(1);
  // Without a word the program would search a controller by UDP for ever, in silence.
  if (Arguments.size() <= 1) {
    TLangueConsole Langue;
    return RefuserLigneDeCommande("kyserveur", TexteConsole(CLE("KyserveurSansArgument")), CleUsageServeur);
  }
  std::string Erreur;
  const std::optional<TypeOptionsServeur> Options = AnalyserOptionsServeur(Donnees, Erreur);
  if (!Options) {
    // Read again with the language module at hand, for the reason in words.
    TLangueConsole Langue;
    AnalyserOptionsServeur(Donnees, Erreur);
    return RefuserLigneDeCommande("kyserveur", Erreur, CleUsageServeur);
  }
  if (Options->Commande == TypeCommandeServeur::CS_Aide)
    return *RepondreOptionsCommunes("kyserveur", std::array{std::string("--help")}, CleUsageServeur, GP_Serveur);
  if (Options->Commande == TypeCommandeServeur::CS_AfficherTrace) return AfficherTrace(Options->Trace);
  // What any run writes (bases and their copies, settings, security settings, traces) is its
  // account's only, whatever umask it inherits: the console's included, its bases hold pupils' and
  // teachers' timetables.
  ::umask(077);
  if (!Options->Reglages.empty())
    plateforme::DefinirFichiersReglages(Options->Reglages + "/Machine.reglages",
                                        Options->Reglages + "/Utilisateur.reglages");
  if (!Options->Traces.empty()) plateforme::DefinirRepertoireTraces(Options->Traces);
  DefinirArgumentsProgramme(Arguments);
  DefinirOptionsServeur(*Options);
  plateforme::DefinirSignalementLigneReglages(SignalerLigneReglagesIllisible);

  // The folders where a server or a repair makes, locks and replaces files: another account able to
  // write there could plant links or settings of its own. Refused before anything is read or made.
  if (Options->Commande == TypeCommandeServeur::CS_Servir || Options->Commande == TypeCommandeServeur::CS_VerifierBase ||
      Options->Commande == TypeCommandeServeur::CS_ReparerBase) {
    const auto Dossier = [](const std::string& Fichier) { return std::filesystem::path(Fichier).parent_path().string(); };
    for (std::string D :
         {plateforme::RepertoireEtat(), plateforme::RepertoireTraces(), Dossier(plateforme::FichierReglagesMachine()),
          Dossier(plateforme::FichierReglagesUtilisateur()),
          Options->Base.empty() ? std::string() : Dossier(std::filesystem::absolute(Options->Base).string())}) {
      while (D.size() > 1 && D.back() == '/') D.pop_back();
      if (const std::string Refus = plateforme::RefusDossierPropre(D); !Refus.empty()) {
        TLangueConsole Langue;
        std::cerr << "kyserveur: " << TexteConsole(CLE("KyserveurDossierNonProtege"), {Refus}) << "\n";
        return SortieConfiguration;
      }
    }
  }
  const bool Console = Options->Console && Options->Commande == TypeCommandeServeur::CS_Servir;
  if (Console && !AffichagePresent()) {
    TLangueConsole Langue;
    std::cerr << "kyserveur: " << TexteConsole(CLE("KyserveurConsoleSansAffichage")) << "\n";
    return SortieConfiguration;
  }

  std::unique_ptr<QCoreApplication> Qt;
  if (Console)
    Qt = std::make_unique<QApplication>(argc, argv);
  else
    Qt = std::make_unique<QCoreApplication>(argc, argv);
  plateforme::TBoucleQt Boucle;
  // Keys and clicks wait while a request runs: nobody is asked anything during one.
  Boucle.DefinirSaisieRetenue(RequeteEnExecution);
  plateforme::DefinirBoucle(&Boucle);
  TSequenceUnites Unites;
  AjouterUnitesProgrammeServeur(Unites);
  if (Console) {
    Unites.Ajouter(UnitesUi());
    Unites.Ajouter(UnitesFenetres());
    Unites.Ajouter(UnitesConsole());
  }
  Unites.Demarrer();
  if (Console) DefinirClasseApplication(&TApplicationServeurConsole::ClasseStatique());

  int Code = SortieNormale;
  switch (Options->Commande) {
    case TypeCommandeServeur::CS_Version:
      Code = *RepondreOptionsCommunes("kyserveur", std::array{std::string("--version")}, CleUsageServeur, GP_Serveur);
      break;
    case TypeCommandeServeur::CS_UniteSystemd:
      Code = ImprimerUnite(*Options);
      break;
    case TypeCommandeServeur::CS_EcrireIdentifiants:
      Code = EcrireIdentifiants(*Options);
      break;
    case TypeCommandeServeur::CS_CreerBase: {
      std::string Erreur;
      Code = CreerBaseVide(Options->Base, Erreur);
      if (Code != SortieNormale) std::cerr << "kyserveur: " << VersTerminal(Erreur) << "\n";
      break;
    }
    case TypeCommandeServeur::CS_VerifierBase:
    case TypeCommandeServeur::CS_ReparerBase: {
      std::string Sortie, Erreur;
      Code = VerifierBaseHorsService(Options->Base, Options->Commande == TypeCommandeServeur::CS_ReparerBase, Sortie,
                                     Erreur);
      std::cout << VersTerminal(Sortie) << std::flush;
      if (Code == SortieConfiguration) std::cerr << "kyserveur: " << VersTerminal(Erreur) << "\n";
      break;
    }
    default: {
      // A server holds a descriptor per connection: it takes all the system lets it have.
      plateforme::AugmenterLimiteDescripteurs();
      TApplicationVelto* Application = ApplicationCourante();
      Application->Executer();
      Code = Application->CodeSortie();
    }
  }
  Unites.Arreter();
  plateforme::DefinirBoucle(nullptr);
  return Code;
}
