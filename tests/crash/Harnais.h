// What the crash trials and the power-loss trials share: the processes around the daemon (its
// credentials, the planning's users, the stand-in controller), the daemon started on a base with
// settings of its own in its environment, and the bytes of the requests their flux clients send.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <memory>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "model/placement/Sites.h"
#include "model/resources/Cours.h"
#include "model/tables/RelationsCours.h"
#include "platform/Reglages.h"
#include "runtime/Octets.h"
#include "runtime/ServiceNT.h"
#include "runtime/TraceSimple.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/platform/Environnement.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace harnais {

inline const std::string Controleur = KY_PROGRAMME_CONTROLEUR;
inline const std::string Client = KY_PROGRAMME_CLIENT;
inline const std::string Serveur = KY_PROGRAMME_SERVEUR;
inline const std::string BaseDemo = KY_PROGRAMME_BASEDEMO;

constexpr int Patience = 120;

inline int Reglage(const char* Nom, int Defaut) {
  const char* Texte = std::getenv(Nom);
  return Texte && *Texte ? std::atoi(Texte) : Defaut;
}

inline std::string Hexa(const std::vector<uint8_t>& Octets) {
  static const char Chiffres[] = "0123456789ABCDEF";
  std::string Texte;
  for (const uint8_t o : Octets) Texte += {Chiffres[o >> 4], Chiffres[o & 15]};
  return Texte;
}
inline void AjouterLE(std::vector<uint8_t>& Octets, uint32_t Valeur) {
  for (int i = 0; i < 4; ++i) Octets.push_back(static_cast<uint8_t>(Valeur >> (8 * i)));
}
// A short string field: its length byte, then Largeur bytes of which the first are the text.
inline void AjouterCourte(std::vector<uint8_t>& Octets, const std::string& Texte, size_t Largeur) {
  Octets.push_back(static_cast<uint8_t>(Texte.size()));
  for (size_t i = 0; i < Largeur; ++i) Octets.push_back(i < Texte.size() ? static_cast<uint8_t>(Texte[i]) : 0);
}
// The text of a short string field of Largeur characters (a length past it read as Largeur).
inline std::string LireCourte(const uint8_t* Champ, size_t Largeur) {
  return std::string(reinterpret_cast<const char*>(Champ + 1), std::min<size_t>(Champ[0], Largeur));
}

// One row of the trials as found, every field of it: its key (a weighting's value, a site's name:
// each sent once), its slot identifier, and for a site its own number, reserved byte and colour.
struct TypeLigne {
  bool Site = false;
  std::string Cle;
  uint32_t Slot = 0;     // 0 in a row expected: not known
  int32_t Numero = 0;    // a site's number; 0 in a row expected: not known
  uint8_t Reserve = 0;
  uint32_t Couleur = 0;
  bool operator==(const TypeLigne&) const = default;
};
inline std::string Decrire(const TypeLigne& L) {
  return std::string(L.Site ? "site " : "weighting ") + L.Cle + " (slot " + std::to_string(L.Slot) +
         (L.Site ? ", number " + std::to_string(L.Numero) + ", reserved " + std::to_string(L.Reserve) + ", colour " +
                       std::to_string(L.Couleur)
                 : std::string()) +
         ")";
}

// A journey between two sites by their own numbers (which neither a rename nor a save changes), and
// its code.
using TypeTrajet = std::tuple<int32_t, int32_t, int32_t>;

// ---- Rows of several tables that one request makes or deletes, read straight from the files ----

// The code the courses of the harness's user carry as their owner, a short string field.
inline const std::string ProprietaireHarnais = std::string("\x03", 1) + "MOD";

// A course as its files hold it: its row and its resource rows, each without the course's field
// (the resource and the weeks), sorted: a copy of a course holds the same.
struct TypeCoursLu {
  std::string Ligne;
  std::vector<std::string> Ressources;
  bool operator==(const TypeCoursLu&) const = default;
};

// What the files of a base hold of the rows that requests make or delete together: every course by
// identifier with its resource rows, the resource rows naming no course there (their course's
// identifier) and the journeys naming a site number no site row holds. The loader leaves such
// rows out, so only the files show a request that reached the disk in part.
struct TypeRangees {
  std::map<uint32_t, TypeCoursLu> Cours;
  std::vector<uint32_t> RelationsOrphelines;
  std::vector<std::pair<int32_t, int32_t>> TrajetsOrphelins;
};

inline std::string LireFichierBase(const std::filesystem::path& Chemin) {
  std::ifstream Flux(Chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(Flux), {});
}

// The rows of a table file (slot 0 the filler, free slots and a row cut at the end left out), each
// with its identifier.
inline std::vector<std::pair<uint32_t, std::string>> LignesFichier(const std::filesystem::path& Chemin, uint32_t Taille) {
  const std::string Octets = LireFichierBase(Chemin);
  std::vector<std::pair<uint32_t, std::string>> Lignes;
  for (size_t p = Taille; p + Taille <= Octets.size(); p += Taille)
    if (Octets.find_first_not_of('\xFF', p) < p + Taille)
      Lignes.emplace_back(static_cast<uint32_t>(p), Octets.substr(p, Taille));
  return Lignes;
}

inline TypeRangees LireRangees(const std::string& Base) {
  TypeRangees R;
  const auto Chemin = [&Base](int32_t Code) {
    return std::filesystem::path(Base).replace_extension(ExtensionsTables[static_cast<size_t>(Code)]);
  };
  for (auto& [Ident, Ligne] : LignesFichier(Chemin(CT_CRS), TailleLigneCours)) R.Cours[Ident].Ligne = std::move(Ligne);
  for (const auto& [Ident, Ligne] : LignesFichier(Chemin(CT_RLC), TailleLigneRelationCours)) {
    const uint32_t Cours = LireLE<uint32_t>(reinterpret_cast<const uint8_t*>(Ligne.data()) + DecalageRelationCoursCours);
    const auto Trouve = R.Cours.find(Cours);
    if (Trouve == R.Cours.end())
      R.RelationsOrphelines.push_back(Cours);
    else
      Trouve->second.Ressources.push_back(Ligne.substr(0, DecalageRelationCoursCours) +
                                          Ligne.substr(DecalageRelationCoursSemaines));
  }
  for (auto& [Ident, C] : R.Cours) std::sort(C.Ressources.begin(), C.Ressources.end());
  std::set<int32_t> Sites;
  for (const auto& [Ident, Ligne] : LignesFichier(Chemin(CT_SIT), TailleLigneSite))
    Sites.insert(LireLE<int32_t>(reinterpret_cast<const uint8_t*>(Ligne.data()) + DecalageSiteIdent));
  for (const auto& [Ident, Ligne] : LignesFichier(Chemin(CT_TSI), TailleLigneTrajetSite)) {
    const auto* L = reinterpret_cast<const uint8_t*>(Ligne.data());
    const int32_t De = LireLE<int32_t>(L + DecalageTrajetSite1), Vers = LireLE<int32_t>(L + DecalageTrajetSite2);
    if (!Sites.count(De) || !Sites.count(Vers)) R.TrajetsOrphelins.emplace_back(De, Vers);
  }
  return R;
}

// Whether a course found is a whole copy of Source by the harness's user: its subject, its owner
// and every resource row of the source's, over the same weeks.
inline bool CopieEntiere(const TypeCoursLu& Copie, const TypeCoursLu& Source) {
  using namespace disque_cours;
  return Copie.Ressources == Source.Ressources && Copie.Ligne.size() == TailleLigneCours &&
         Copie.Ligne.compare(Matiere, 4, Source.Ligne, Matiere, 4) == 0 &&
         Copie.Ligne.compare(Proprietaire, ProprietaireHarnais.size(), ProprietaireHarnais) == 0;
}

// The courses a trial copies: simple courses of the demonstration with two resources or more and no
// memo (a copy then writes its course row and its resource rows, nothing else).
inline std::vector<uint32_t> SourcesCours(const TypeRangees& R) {
  std::vector<uint32_t> Sources;
  for (const auto& [Ident, C] : R.Cours) {
    const auto* L = reinterpret_cast<const uint8_t*>(C.Ligne.data());
    if (L[disque_cours::GenreCours] == GC_Simple && C.Ressources.size() >= 2 && LireLE<uint32_t>(L + disque_cours::Memo) == 0)
      Sources.push_back(Ident);
  }
  return Sources;
}

// The request lines of a copy of a course over every week, and of a course's deletion whole.
inline const std::string ToutesSemainesRequete = "FEFFFFFFFFFF1F";
inline std::string LigneCopieCours(uint32_t Source) { return "0x80190101 " + std::to_string(Source) + " " + ToutesSemainesRequete; }
inline std::string LigneSuppressionCours(uint32_t Cours) {
  return "0x80190300 " + std::to_string(Cours) + " 0122" + ToutesSemainesRequete;
}

// A test folder set up for a daemon: its settings, traces and state folders, the write-through's sync
// policy, its credentials, the planning's users and the controller that logs them in.
class THarnais : public essai_base::TEssaiOuverture {
 protected:
  // Called by SetUp once the test folder exists; a fatal failure leaves the harness unusable.
  void Preparer(int ModeSynchronisation) {
    for (const char* Nom : {"KY_REGLAGES", "KY_TRACES", "KY_ETAT"}) {
      std::filesystem::create_directory(Dossier / Nom);
      Environnement.Definir(Nom, (Dossier / Nom).c_str());
    }
    // Nothing of the caller's service manager or recorder reaches the programs started.
    for (const char* Nom : {"JOURNAL_STREAM", "WATCHDOG_USEC", "WATCHDOG_PID", "KY_REGLAGES_MACHINE",
                            "KY_REGLAGES_UTILISATEUR", "LD_PRELOAD", "KY_APPELS_DOSSIERS", "KY_APPELS_JOURNAL",
                            "KY_APPELS_TUER", "KY_APPELS_COMPTE"})
      Environnement.Definir(Nom, nullptr);
    Environnement.Definir("NOTIFY_SOCKET", (Dossier / "notify").c_str());
    // The trials start and kill hundreds of daemons, each a connection to the controller and each
    // client one to a daemon: the black list of both, shared state folder, would refuse them sooner
    // or later, by how fast the machine is. Not what the trials check.
    std::ofstream(Dossier / "KY_ETAT/serveur.txt") << "version 1.0;NiveauSecurite:1;\n";
    Mode = ModeSynchronisation;
    using namespace plateforme;
    ASSERT_EQ(EcrireValeurReglage(TypeNiveauReglages::Machine, CheminReglagesServeur,
                                  NomReglageSynchronisationEcritures, TypeValeurReglage::Entier(Mode)),
              TypeResultatReglage::Reussi);

    const std::filesystem::path Identifiants = Dossier / "identifiants";
    std::filesystem::create_directory(Identifiants);
    Environnement.Definir("CREDENTIALS_DIRECTORY", Identifiants.c_str());
    const std::filesystem::path Fichier = Identifiants / NomIdentifiantsService;
    TProcessusEssai Ecriture(Serveur, {"--ecrire-identifiants", Fichier}, "serveur\nSrv-5k8w\n");
    ASSERT_EQ(Ecriture.Attendre(Patience), 0) << Ecriture.Erreur();
    std::filesystem::permissions(Fichier, std::filesystem::perms::owner_read);

    const std::string Utilisateurs = Dossier / "utilisateurs";
    PortPlanning = PortLibre();
    ASSERT_EQ(EcrireUtilisateursPlanning(Controleur, Utilisateurs, PortPlanning, Patience), "");
    ProcessusControleur = std::make_unique<TProcessusEssai>(
        Controleur, std::vector<std::string>{"--utilisateurs", Utilisateurs, "--port-tcp", "0", "--port-udp", "-"});
    const auto Port = ProcessusControleur->AttendreLigne("ecoute tcp ", Patience);
    ASSERT_TRUE(Port) << ProcessusControleur->Erreur();
    PortControleur = *Port;
  }
  void TearDown() override {
    ProcessusServeur.reset();
    if (ProcessusControleur) {
      ProcessusControleur->Signaler(SIGTERM);
      ProcessusControleur->Attendre(Patience);
    }
    TEssaiOuverture::TearDown();
  }

  // The daemon on Base, with the variables of Propres in its environment alone (an empty value unsets
  // one); its notifications are listened to afresh.
  void LancerDemon(const std::string& Base,
                   std::initializer_list<std::pair<const char*, std::string>> Propres = {}) {
    Notifications.reset();
    std::filesystem::remove(Dossier / "notify");
    Notifications = std::make_unique<TNotifications>(Dossier / "notify");
    for (const auto& [Nom, Valeur] : Propres) Environnement.Definir(Nom, Valeur.empty() ? nullptr : Valeur.c_str());
    ProcessusServeur = std::make_unique<TProcessusEssai>(
        Serveur, std::vector<std::string>{"--daemon", "--profil", "PLANNING", "--base", Base, "--controleur",
                                          "127.0.0.1:" + PortControleur, "--recherche-udp", "0", "--port-udp",
                                          PortLibre(SOCK_DGRAM)});
    for (const auto& Propre : Propres) Environnement.Definir(Propre.first, nullptr);
  }

  // The daemon asked to save the base (SIGUSR1) and awaited until its trace (the file Trace) says the
  // save made, then stopped. A daemon's first opening completes a new base in memory only: what this
  // save leaves is where the trials start. False when the save or a clean stop did not come.
  bool EnregistrerEtArreter(const std::filesystem::path& Trace) {
    const auto Lire = [&] {
      std::ifstream Flux(Trace, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(Flux), {});
    };
    const size_t Debut = Lire().size();
    ProcessusServeur->Signaler(SIGUSR1);
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(Patience);
    while (Lire().find(std::string(PrefixeTraceSignal) + "enregistrement 1", Debut) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= Limite) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ProcessusServeur->Signaler(SIGTERM);
    return ProcessusServeur->Attendre(Patience) == 0;
  }

  TEnvironnement Environnement;
  std::unique_ptr<TNotifications> Notifications;
  std::string PortPlanning, PortControleur;
  std::unique_ptr<TProcessusEssai> ProcessusControleur, ProcessusServeur;
  int Mode = 1;
};

}  // namespace harnais
