// The tests' SMTP server (tests/base/ServeurSmtpEssai.py, aiosmtpd) run as a process on 127.0.0.1,
// in a folder of its own where it saves each message decoded and notes every command; and what the
// mail's tests share: the fake loop pumped until an outcome, the e-mail settings written as a user
// would, the French texts, and the trace of the table layer gathered.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ParametresInternet.h"
#include "model/tables/Voisinage.h"
#include "platform/BoucleFactice.h"
#include "runtime/Registre.h"
#include "tests/objectdb/ModuleLangueEssai.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace essai_courrier {

class TServeurSmtpEssai {
 public:
  // Tls: STARTTLS offered (AUTH only after it). Compte "login:secret": AUTH offered with that account.
  explicit TServeurSmtpEssai(bool Tls = false, const std::string& Compte = "") {
    std::vector<std::string> Arguments{"--dossier", Dossier.Chemin()};
    if (Tls) Arguments.push_back("--tls");
    if (!Compte.empty()) Arguments.insert(Arguments.end(), {"--compte", Compte});
    FProcessus = std::make_unique<TProcessusEssai>(KY_SCRIPT_SMTP, Arguments);
    const auto Port = FProcessus->AttendreLigne("port ", 60);
    if (!Port)
      ADD_FAILURE() << "the SMTP server did not start (python3-aiosmtpd: scripts/install-deps): "
                    << FProcessus->Erreur();
    FPort = Port.value_or("1");
  }

  const std::string& Port() const { return FPort; }
  std::string Certificat() const { return Dossier / "cert.pem"; }

  // The lines of the journal from line Depuis on.
  std::vector<std::string> Journal(size_t Depuis = 0) const {
    std::vector<std::string> Lignes;
    std::istringstream Flux(LireFichierEssai(Dossier / "journal"));
    for (std::string L; std::getline(Flux, L);) Lignes.push_back(L);
    if (Depuis > Lignes.size()) Depuis = Lignes.size();
    return {Lignes.begin() + static_cast<std::ptrdiff_t>(Depuis), Lignes.end()};
  }
  size_t LignesJournal() const { return Journal().size(); }
  size_t NombreMessages() const {
    size_t n = 0;
    for (const std::string& L : Journal()) n += L.rfind("message ", 0) == 0;
    return n;
  }
  // A file of message n: "eml", "env", "entetes", "html", "piece-1"...
  std::string Message(size_t n, const std::string& Suffixe) const {
    return LireFichierEssai(Dossier / ("message-" + std::to_string(n) + "." + Suffixe));
  }
  // The decoded headers of message n, by name.
  std::map<std::string, std::string> Entetes(size_t n) const {
    std::map<std::string, std::string> E;
    std::istringstream Flux(Message(n, "entetes"));
    for (std::string L; std::getline(Flux, L);)
      if (const size_t i = L.find(": "); i != std::string::npos) E[L.substr(0, i)] = L.substr(i + 2);
    return E;
  }
  // The greeting of the next connections waits that long.
  void RetarderAccueil(int Secondes) {
    EcrireFichierEssai(Dossier / "delai-accueil", std::to_string(Secondes));
  }

  TDossierTemporaire Dossier;

 private:
  std::unique_ptr<TProcessusEssai> FProcessus;
  std::string FPort;
};

// A loopback port bound by nobody listening, for the object's life: a connection to it is refused.
class TPortFerme {
 public:
  TPortFerme() {
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Taille = sizeof A;
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 ||
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&A), &Taille) != 0)
      ADD_FAILURE() << "no loopback port";
    FPort = std::to_string(ntohs(A.sin_port));
  }
  ~TPortFerme() { ::close(FSocket); }
  TPortFerme(const TPortFerme&) = delete;
  TPortFerme& operator=(const TPortFerme&) = delete;
  const std::string& Port() const { return FPort; }

 private:
  int FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::string FPort;
};

inline std::vector<std::string> GTraceCourrier;
inline void TracerCourrier(std::string_view Ligne) {
  GTraceCourrier.emplace_back(Ligne);
}

// The French module of the project, with the working folder of the support mail set to Dossier when
// given.
inline std::string ModuleFrancais(const std::string& DossierAssistance = "") {
  std::string Module = LireFichierEssai(std::string(KY_DOSSIER_LANGUES) + "fr.chaines");
  if (!DossierAssistance.empty()) {
    const std::string Cle = "<chaine cle=\"EcrAffEnvoiBaseAssitanceRepertoire\">";
    const size_t Debut = Module.find(Cle) + Cle.size();
    Module.replace(Debut, Module.find('<', Debut) - Debut, DossierAssistance);
  }
  return Module;
}

// What every test of the mail sets up for its life: the settings store in a temporary folder, a
// language module (the French one by default), the fake loop as the current one, and the table
// layer's trace and the boxes nobody was asked gathered (a fixture that sets its own trace after it
// keeps its own).
class TMontageCourrier {
 public:
  explicit TMontageCourrier(const std::string& Module = ModuleFrancais())
      : Langue(Module),
        FBoucleAvant(plateforme::DefinirBoucle(&Boucle)),
        FTraceAvant(DefinirTraceTables(TracerCourrier)),
        FTraceDialoguesAvant(DefinirTraceDialogues(TracerCourrier)) {
    GTraceCourrier.clear();
  }
  ~TMontageCourrier() {
    DefinirTraceDialogues(FTraceDialoguesAvant);
    DefinirTraceTables(FTraceAvant);
    plateforme::DefinirBoucle(FBoucleAvant);
  }
  TMontageCourrier(const TMontageCourrier&) = delete;
  TMontageCourrier& operator=(const TMontageCourrier&) = delete;

  // Runs the loop until Fini holds (at most a minute of real time, far beyond every bound of the
  // exchange); a periodic timer keeps the fake clock moving, and counts its ticks.
  bool Pomper(const std::function<bool()>& Fini) {
    auto Minuterie = Boucle.CreerMinuterie([this] { ++Tics; });
    Minuterie->Demarrer(100, true);
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    Boucle.PomperEtAttendre([&] { return Fini() || std::chrono::steady_clock::now() > Limite; }, 0);
    return Fini();
  }

  // Settings complete for the server at Port; with an account when Compte is given.
  static TypeInfosInternet Reglages(const std::string& Port, const std::string& Compte = "",
                                    const std::string& MotDePasse = "") {
    TypeInfosInternet I;
    I.ServeurSMTP = "127.0.0.1";
    I.PortSMTP = Port;
    I.Email = "ecole@lycee.example";
    I.Nom =
        "Coll\xE8ge Jean Moulin";
    I.Reponse = "secretariat@lycee.example";
    I.AuthentificationSMTP = !Compte.empty();
    I.CompteSMTP = Compte;
    I.MotDePasseSMTP = MotDePasse;
    return I;
  }
  // The settings, and whether mail may go in clear to this machine's relay (the tests' server offers
  // TLS only when asked).
  static void Ecrire(const TypeInfosInternet& Infos, bool EnClairLocal = true) {
    TParametresInternet P;
    P.Infos = Infos;
    P.EcrireRegistreVelto();
    TRegistre(CheminReglagesInternet).EcrireEntierMachine(NomReglageCourrierEnClairLocal, EnClairLocal ? 1 : 0);
  }
  static bool TraceContient(std::string_view Texte) {
    for (const std::string& L : GTraceCourrier)
      if (L.find(Texte) != std::string::npos) return true;
    return false;
  }

  TReglagesTemporaires ReglagesTemporaires;
  TModuleLangueEssai Langue;
  plateforme::TBoucleFactice Boucle;
  int Tics = 0;

 private:
  plateforme::IBoucle* FBoucleAvant;
  TypeTraceTables FTraceAvant;
  TypeTraceDialogues FTraceDialoguesAvant;
};

}  // namespace essai_courrier
