#include "platform/Emplacements.h"

#include "platform/Processus.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace plateforme {

namespace {

std::mutex Verrou;
std::string MachineDefini;
std::string UtilisateurDefini;
std::string TracesDefini;
std::string EtatDefini;
std::string DonneesDefini;

std::string Variable(const char* Nom) {
  const char* Valeur = std::getenv(Nom);
  return Valeur ? std::string(Valeur) : std::string();
}

std::string AvecSeparateurFinal(std::string Dossier) {
  if (!Dossier.empty() && Dossier.back() != '/') Dossier += '/';
  return Dossier;
}

// The account's home folder: $HOME, else the password database. Empty when neither knows it, and
// when it is not a folder the account can write: service accounts ("nobody", `adduser --system`)
// have "/nonexistent", and their files then go where an account without a home entry's go.
std::string RepertoireMaison() {
  std::string Maison = Variable("HOME");
  if (Maison.empty()) {
    std::vector<char> Tampon(16384);
    passwd Entree{};
    passwd* Resultat = nullptr;
    if (getpwuid_r(getuid(), &Entree, Tampon.data(), Tampon.size(), &Resultat) == 0 && Resultat &&
        Resultat->pw_dir)
      Maison = Resultat->pw_dir;
  }
  struct stat Etat {};
  if (Maison.empty() || ::stat(Maison.c_str(), &Etat) != 0 || !S_ISDIR(Etat.st_mode) ||
      ::access(Maison.c_str(), W_OK | X_OK) != 0)
    return {};
  return Maison;
}

// The first folder of a colon-separated list that systemd hands a service, with its separator;
// empty when the variable is not set.
std::string RepertoireSystemd(const char* NomVariable) {
  const std::string Dossiers = Variable(NomVariable);
  return Dossiers.empty() ? std::string() : AvecSeparateurFinal(Dossiers.substr(0, Dossiers.find(':')));
}

// A folder named by an XDG variable, else by a path under the home folder; empty when neither.
std::string RepertoireXdg(const char* NomVariable, const char* SousMaison) {
  const std::string Xdg = Variable(NomVariable);
  if (!Xdg.empty() && Xdg.front() == '/') return AvecSeparateurFinal(Xdg) + "kyserveur/";
  const std::string Maison = RepertoireMaison();
  if (Maison.empty()) return {};
  return AvecSeparateurFinal(Maison) + SousMaison + "kyserveur/";
}

std::string FichierDansReglages(const char* Nom) {
  const std::string Dossier = Variable("KY_REGLAGES");
  return Dossier.empty() ? std::string() : AvecSeparateurFinal(Dossier) + Nom;
}

}  // namespace

std::string FichierReglagesMachine() {
  std::string Chemin = Variable("KY_REGLAGES_MACHINE");
  if (Chemin.empty()) Chemin = FichierDansReglages("Machine.reglages");
  if (!Chemin.empty()) return Chemin;
  std::lock_guard Garde(Verrou);
  return MachineDefini.empty() ? std::string("/var/lib/kyserveur/Machine.reglages") : MachineDefini;
}

std::string FichierReglagesUtilisateur() {
  std::string Chemin = Variable("KY_REGLAGES_UTILISATEUR");
  if (Chemin.empty()) Chemin = FichierDansReglages("Utilisateur.reglages");
  if (!Chemin.empty()) return Chemin;
  {
    std::lock_guard Garde(Verrou);
    if (!UtilisateurDefini.empty()) return UtilisateurDefini;
  }
  const std::string Dossier = RepertoireXdg("XDG_CONFIG_HOME", ".config/");
  if (!Dossier.empty()) return Dossier + "Utilisateur.reglages";
  // An account without a home folder (a bare service account) keeps its level beside the machine's.
  return "/var/lib/kyserveur/Utilisateur-" + std::to_string(getuid()) + ".reglages";
}

void DefinirFichiersReglages(const std::string& Machine, const std::string& Utilisateur) {
  std::lock_guard Garde(Verrou);
  MachineDefini = Machine;
  UtilisateurDefini = Utilisateur;
}

std::string RepertoireTraces() {
  std::string Dossier = Variable("KY_TRACES");
  if (!Dossier.empty()) return AvecSeparateurFinal(Dossier);
  {
    std::lock_guard Garde(Verrou);
    if (!TracesDefini.empty()) return AvecSeparateurFinal(TracesDefini);
  }
  // systemd hands a service its logs folder(s), separated by colons.
  Dossier = Variable("LOGS_DIRECTORY");
  if (!Dossier.empty()) return AvecSeparateurFinal(Dossier.substr(0, Dossier.find(':')));
  Dossier = RepertoireXdg("XDG_STATE_HOME", ".local/state/");
  return Dossier.empty() ? std::string("/var/log/kyserveur/") : Dossier;
}

void DefinirRepertoireTraces(const std::string& Repertoire) {
  std::lock_guard Garde(Verrou);
  TracesDefini = Repertoire;
}

std::string RepertoireEtat() {
  std::string Dossier = Variable("KY_ETAT");
  if (!Dossier.empty()) return AvecSeparateurFinal(Dossier);
  {
    std::lock_guard Garde(Verrou);
    if (!EtatDefini.empty()) return AvecSeparateurFinal(EtatDefini);
  }
  Dossier = RepertoireSystemd("STATE_DIRECTORY");
  if (!Dossier.empty()) return Dossier;
  Dossier = RepertoireXdg("XDG_STATE_HOME", ".local/state/");
  return Dossier.empty() ? std::string("/var/lib/kyserveur/") : Dossier;
}

void DefinirRepertoireEtat(const std::string& Repertoire) {
  std::lock_guard Garde(Verrou);
  EtatDefini = Repertoire;
}

std::string RepertoireDonnees() {
  std::string Dossier = Variable("KY_DONNEES");
  if (!Dossier.empty()) return AvecSeparateurFinal(Dossier);
  {
    std::lock_guard Garde(Verrou);
    if (!DonneesDefini.empty()) return AvecSeparateurFinal(DonneesDefini);
  }
  Dossier = RepertoireXdg("XDG_DATA_HOME", ".local/share/");
  return Dossier.empty() ? std::string("/var/lib/kyserveur/") : Dossier;
}

void DefinirRepertoireDonnees(const std::string& Repertoire) {
  std::lock_guard Garde(Verrou);
  DonneesDefini = Repertoire;
}

std::string RepertoireLangues() {
  const std::string Dossier = Variable("KY_LANGUES");
  if (!Dossier.empty()) return AvecSeparateurFinal(Dossier);
  const std::string& Executable = RepertoireExecutable();
  const auto Tient = [](const std::string& D) { return ::access((D + "Config.lng").c_str(), R_OK) == 0; };
  if (Tient(Executable)) return Executable;
  const std::string Installe = Executable + "../share/kyserveur/";
  return Tient(Installe) ? Installe : Executable;
}

}  // namespace plateforme
