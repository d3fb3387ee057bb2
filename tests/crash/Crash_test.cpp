// Crash trials: the server daemon serving a demonstration base is killed with SIGKILL at a random
// moment while clients stream changes to two tables (the weightings, and the sites whose key is
// their name) and to a setting kept in the base's header, while the daemon is asked (by signal) to
// save the whole base and to copy it; then it is started again on the same folder. After each kill
// the base left is read back and checked against every change whose answer a client received; a copy
// the daemon said was made must open too. Two clients stream at once in the first half of the trials,
// four in the second: their requests then share the server's turns, whose answers leave together
// once their rows are written and synced.
//
// Settings (environment): KY_ESSAIS_CRASH, the number of trials (5); KY_SYNCHRONISATION_CRASH, the
// write-through's sync policy the server runs with (1). A summary line gives the figures.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "base/EnteteBase.h"
#include "model/placement/Sites.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/Ponderations.h"
#include "platform/Reglages.h"
#include "runtime/ServiceNT.h"
#include "runtime/TraceSimple.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/platform/Environnement.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace {

namespace fs = std::filesystem;
using essai_base::TEssaiOuverture;
using namespace plateforme;

const std::string Controleur = KY_PROGRAMME_CONTROLEUR;
const std::string Client = KY_PROGRAMME_CLIENT;
const std::string Serveur = KY_PROGRAMME_SERVEUR;
const std::string BaseDemo = KY_PROGRAMME_BASEDEMO;

#ifdef KY_SOUS_SANITIZERS
constexpr int DelaiPret = 120;
#else
constexpr int DelaiPret = 30;
#endif
constexpr int Patience = 120;
// Clients streaming changes at once: two in the first half of the trials, four in the second, so
// that the requests of several clients share the server's turns (and their syncs).
constexpr int ClientsPremierePhase = 2;
constexpr int ClientsSecondePhase = 4;
// Requests a flux client sends on its session (it ends sooner when the server is killed).
constexpr int ChangementsParFlux = 200;

int Reglage(const char* Nom, int Defaut) {
  const char* Texte = std::getenv(Nom);
  return Texte && *Texte ? std::atoi(Texte) : Defaut;
}

std::string Hexa(const std::vector<uint8_t>& Octets) {
  static const char Chiffres[] = "0123456789ABCDEF";
  std::string Texte;
  for (const uint8_t o : Octets) Texte += {Chiffres[o >> 4], Chiffres[o & 15]};
  return Texte;
}
void AjouterLE(std::vector<uint8_t>& Octets, uint32_t Valeur) {
  for (int i = 0; i < 4; ++i) Octets.push_back(static_cast<uint8_t>(Valeur >> (8 * i)));
}
// A short string field: its length byte, then Largeur bytes of which the first are the text.
void AjouterCourte(std::vector<uint8_t>& Octets, const std::string& Texte, size_t Largeur) {
  Octets.push_back(static_cast<uint8_t>(Texte.size()));
  for (size_t i = 0; i < Largeur; ++i) Octets.push_back(i < Texte.size() ? static_cast<uint8_t>(Texte[i]) : 0);
}
std::string LireCourte(const uint8_t* Champ, size_t Largeur) {
  return std::string(reinterpret_cast<const char*>(Champ + 1), std::min<size_t>(Champ[0], Largeur));
}
uint32_t LireLE32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The harness's own rows: weightings from this value up, sites of names with this prefix.
constexpr uint32_t PremiereValeur = 1000000;
const std::string PrefixeSite = "CR";

// One row of the harness as the last check found it: its identifier and its value (the weighting's
// value, or the site's name).
struct TypeLigne {
  uint32_t Ident;
  std::string Valeur;
};
// Both tables as found: weightings by value (as text), sites by name.
struct TypeEtat {
  std::map<std::string, TypeLigne> Ponderations, Sites;
  int32_t Reglage = 0;  // the header's setting
};

// A change sent, and what must hold after a crash once it was answered.
struct TypeChangement {
  bool Site = false;     // else a weighting
  bool Reglage = false;  // the header's setting (teachers' site changes a day), set to Valeur
  int Operation = 0;     // 0 insert, 1 change, 2 delete
  std::string Cle;       // the weighting's value or the site's name, before (or created)
  std::string Nouvelle;  // the value or name set (insert, change)
  int32_t Valeur = 0;    // the setting's value
  std::string Ligne;     // the request, as `kyclient flux` reads it
  bool Repondu = false;
};

// One `kyclient flux` client: its changes, in the order it sends them.
struct TypeFlux {
  std::vector<TypeChangement> Changements;
  std::unique_ptr<TProcessusEssai> Processus;
};

struct TypeBilan {
  int Essais = 0, Repondus = 0, Retrouves = 0, Pertes = 0, LignesDechirees = 0, OuverturesRefusees = 0;
  int ParOperation[2][3] = {};  // answered changes by table (weightings, sites) and operation
  int Refuses = 0;              // answered with a refusal: a change of a row the harness knows is never one
  int Reglages = 0;             // answered changes of the header's setting
  int Enregistrements = 0, Copies = 0, CopiesOuvertes = 0;  // saves and copies made, copies reopened
  int EssaisEnregistrement = 0, EssaisCopie = 0;            // trials that asked a save, a copy
  int Temporaires = 0;  // temporary files of replacements found once the base was opened again
  int EssaisQuatreClients = 0, RepondusQuatreClients = 0;  // the second phase's trials and answered changes
};

class Crash : public TEssaiOuverture {
 protected:
  void SetUp() override {
    TEssaiOuverture::SetUp();
    for (const char* Nom : {"KY_REGLAGES", "KY_TRACES", "KY_ETAT"}) {
      fs::create_directory(Dossier / Nom);
      Environnement.Definir(Nom, (Dossier / Nom).c_str());
    }
    for (const char* Nom : {"JOURNAL_STREAM", "WATCHDOG_USEC", "WATCHDOG_PID", "KY_REGLAGES_MACHINE",
                            "KY_REGLAGES_UTILISATEUR"})
      Environnement.Definir(Nom, nullptr);
    Environnement.Definir("NOTIFY_SOCKET", (Dossier / "notify").c_str());
    Mode = Reglage("KY_SYNCHRONISATION_CRASH", 1);
    ASSERT_EQ(EcrireValeurReglage(TypeNiveauReglages::Machine, CheminReglagesServeur,
                                  NomReglageSynchronisationEcritures, TypeValeurReglage::Entier(Mode)),
              TypeResultatReglage::Reussi);

    const fs::path Identifiants = Dossier / "identifiants";
    fs::create_directory(Identifiants);
    Environnement.Definir("CREDENTIALS_DIRECTORY", Identifiants.c_str());
    const fs::path Fichier = Identifiants / NomIdentifiantsService;
    TProcessusEssai Ecriture(Serveur, {"--ecrire-identifiants", Fichier}, "serveur\nSrv-5k8w\n");
    ASSERT_EQ(Ecriture.Attendre(Patience), 0) << Ecriture.Erreur();
    fs::permissions(Fichier, fs::perms::owner_read);

    Utilisateurs = Dossier / "utilisateurs";
    PortPlanning = PortLibre();
    ASSERT_EQ(EcrireUtilisateursPlanning(Controleur, Utilisateurs, PortPlanning, Patience), "");
    // The demonstration base is made once, then copied to the folder the trials use.
    const std::string Modele = (fs::path(Dossier.Chemin()) / "modele" / "planning.SMP").string();
    fs::create_directory(Dossier / "modele");
    TProcessusEssai Creation(BaseDemo, {"--sortie", Modele, "--taille", "unite"});
    ASSERT_EQ(Creation.Attendre(Patience), 0) << Creation.Erreur();
    fs::create_directory(Dossier / "essais");
    for (const auto& Entree : fs::directory_iterator(Dossier / "modele"))
      fs::copy_file(Entree.path(), Dossier / "essais" / Entree.path().filename());
    Planning = (fs::path(Dossier.Chemin()) / "essais" / "planning.SMP").string();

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

  // The daemon on the trials' base, up to "READY=1"; false when it did not get there.
  bool Demarrer() {
    Notifications.reset();
    fs::remove(Dossier / "notify");
    Notifications = std::make_unique<TNotifications>(Dossier / "notify");
    ProcessusServeur = std::make_unique<TProcessusEssai>(
        Serveur, std::vector<std::string>{"--daemon", "--profil", "PLANNING", "--base", Planning, "--controleur",
                                          "127.0.0.1:" + PortControleur, "--recherche-udp", "0",
                                          "--port-udp", PortLibre(SOCK_DGRAM)});
    return Notifications->Attendre("READY=1", DelaiPret);
  }

  // A flux client sending the changes' requests on one session, from a file of its own.
  void Lancer(TypeFlux& Flux) {
    const std::string Fichier = (fs::path(Dossier.Chemin()) / ("flux-" + std::to_string(++NumeroFlux))).string();
    {
      std::ofstream Requetes(Fichier);
      for (const TypeChangement& C : Flux.Changements) Requetes << C.Ligne << "\n";
    }
    Flux.Processus = std::make_unique<TProcessusEssai>(
        Client, std::vector<std::string>{"--serveur", "127.0.0.1:" + PortPlanning, "--identifiants", "-", "flux", Fichier},
        "MOD\nmodifieur\nMod-3j6p\n");
  }

  // A new change on a row of the last state no change of this trial touched yet, or an insert.
  TypeChangement Nouveau(TypeEtat& Libres) {
    TypeChangement C;
    C.Site = Hasard() % 2 == 1;
    auto& Lignes = C.Site ? Libres.Sites : Libres.Ponderations;
    C.Operation = Lignes.empty() ? 0 : static_cast<int>(Hasard() % 3);
    const uint32_t n = ++Compteur;
    const std::string Nom = C.Site ? PrefixeSite + std::to_string(n) : std::to_string(PremiereValeur + n);
    std::vector<uint8_t> D;
    const auto Ligne = [&C, &D](const char* Code, uint32_t Valeur) {
      C.Ligne = std::string(Code) + " " + std::to_string(Valeur) + " " + (D.empty() ? "-" : Hexa(D));
    };
    if (C.Operation == 0) {
      C.Cle = C.Nouvelle = Nom;
      if (C.Site) {
        // The name (length byte and 30 characters), a filler byte, the colour.
        AjouterCourte(D, Nom, LongueurNomSite);
        D.push_back(0);
        AjouterLE(D, n & 0xFFFFFF);
        Ligne("0x80300100", 0);
      } else {
        AjouterLE(D, PremiereValeur + n);
        Ligne("0x80070100", 0);
      }
      return C;
    }
    auto Trouvee = std::next(Lignes.begin(), static_cast<long>(Hasard() % Lignes.size()));
    C.Cle = Trouvee->first;
    const uint32_t Ident = Trouvee->second.Ident;
    Lignes.erase(Trouvee);
    if (C.Operation == 1) {
      C.Nouvelle = Nom;
      if (C.Site)
        AjouterCourte(D, Nom, LongueurNomSite);
      else
        AjouterLE(D, PremiereValeur + n);
    }
    static const char* const Codes[2][3] = {{"", "0x80070201", "0x80070300"}, {"", "0x80300201", "0x80300300"}};
    Ligne(Codes[C.Site][C.Operation], Ident);
    return C;
  }

  // The header's setting set to the next value: a rewrite of the header, answered.
  TypeChangement NouveauReglage() {
    TypeChangement C;
    C.Reglage = true;
    C.Valeur = ++ValeurReglage;
    C.Ligne = "0x80320208 " + std::to_string(C.Valeur);
    return C;
  }

  // The saves and the copies the server's trace says were made, in what it wrote after Depuis bytes
  // (moved past them).
  void Faits(size_t& Depuis, int& Enregistrements, int& Copies) const {
    const std::string Trace =
        LireFichierEssai((fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur).string());
    Enregistrements = Copies = 0;
    std::istringstream Lignes(Trace.size() > Depuis ? Trace.substr(Depuis) : std::string());
    for (std::string Ligne; std::getline(Lignes, Ligne);) {
      Enregistrements += Ligne.find("Enregistrement de la base") != std::string::npos && Ligne.find(": fait.") != std::string::npos;
      Copies += Ligne.find("Copie de la base") != std::string::npos && Ligne.find(": faite.") != std::string::npos;
    }
    Depuis = std::max(Depuis, Trace.size());
  }

  // Reads the rows of both tables straight from their files: a slot is either whole 0xFF or a row
  // whose fields are ones some request set (a torn row is neither). Counts the torn rows.
  int LignesDechirees(std::set<std::string> Valeurs) const {
    int Dechirees = 0;
    const std::string Racine = (fs::path(Dossier.Chemin()) / "essais" / "planning").string();
    const auto Lire = [](const std::string& Chemin) {
      std::ifstream F(Chemin, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(F), {});
    };
    const auto Entiere = [](const uint8_t* Ligne, size_t Taille) {
      return std::all_of(Ligne, Ligne + Taille, [](uint8_t o) { return o == 0xFF; });
    };
    const std::string Pon = Lire(Racine + ".PON");
    if (Pon.size() % TailleLignePonderation != 0) ++Dechirees;
    for (size_t p = TailleLignePonderation; p + TailleLignePonderation <= Pon.size(); p += TailleLignePonderation) {
      const auto* Ligne = reinterpret_cast<const uint8_t*>(Pon.data() + p);
      const uint32_t V = LireLE32(Ligne);
      if (!Entiere(Ligne, TailleLignePonderation) && V >= PremiereValeur && !Valeurs.count(std::to_string(V))) {
        ADD_FAILURE() << "torn weighting at " << p << ": " << V;
        ++Dechirees;
      }
    }
    const std::string Sit = Lire(Racine + ".SIT");
    if (Sit.size() % TailleLigneSite != 0) ++Dechirees;
    for (size_t p = TailleLigneSite; p + TailleLigneSite <= Sit.size(); p += TailleLigneSite) {
      const auto* Ligne = reinterpret_cast<const uint8_t*>(Sit.data() + p);
      if (Entiere(Ligne, TailleLigneSite)) continue;
      const std::string Nom = LireCourte(Ligne + DecalageSiteNom, LongueurNomSite);
      if (Ligne[DecalageSiteNom] > LongueurNomSite || (Nom.rfind(PrefixeSite, 0) == 0 && !Valeurs.count(Nom))) {
        ADD_FAILURE() << "torn site at " << p << ": " << Nom;
        ++Dechirees;
      }
    }
    return Dechirees;
  }

  // The base left, read back through the base lifecycle: the harness's rows of both tables. False
  // when the base does not open or its header is not whole.
  bool Relire(TypeEtat& Etat, const std::string& Base) {
    Etat = {};
    const std::string Entete = LireFichierEssai(Base);
    const bool EnteteEntier =
        Entete.size() >= MarqueFinEntete.size() &&
        Entete.compare(Entete.size() - MarqueFinEntete.size(), MarqueFinEntete.size(),
                       reinterpret_cast<const char*>(MarqueFinEntete.data()), MarqueFinEntete.size()) == 0;
    EXPECT_TRUE(EnteteEntier);
    if (!EnteteEntier || !LireLaBase(Base)) return false;
    const auto Parcourir = [](int32_t Code, auto Lire) {
      const DescripteurFichierTable* D = DescripteurTable(NumerosFichiersTables[static_cast<size_t>(Code)]);
      void* Table = *D->Table;
      for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0)) Lire(Table);
    };
    Parcourir(CT_PON, [&](void* T) {
      const auto* P = static_cast<const TypePonderation*>(T);
      if (P->Valeur >= PremiereValeur)
        Etat.Ponderations[std::to_string(P->Valeur)] = {static_cast<uint32_t>(P->Ident), std::to_string(P->Valeur)};
    });
    Etat.Reglage = InstanceSites().ParametresSites().MaxChangementsProfesseurs;
    Parcourir(CT_SIT, [&](void* T) {
      const auto* S = static_cast<const TypeSite*>(T);
      const std::string Nom = LireCourte(S->Nom, LongueurNomSite);
      if (Nom.rfind(PrefixeSite, 0) == 0) Etat.Sites[Nom] = {S->NumeroEnregistrement, Nom};
    });
    FermerBase();
    return true;
  }

  // Whether an answered change holds in the state found.
  static bool Present(const TypeChangement& C, const TypeEtat& Etat) {
    // Each value set rises above the one before: an answered one is kept or set higher since.
    if (C.Reglage) return Etat.Reglage >= C.Valeur;
    const auto& Lignes = C.Site ? Etat.Sites : Etat.Ponderations;
    if (C.Operation == 0) return Lignes.count(C.Cle) == 1;
    if (C.Operation == 2) return Lignes.count(C.Cle) == 0;
    return Lignes.count(C.Cle) == 0 && Lignes.count(C.Nouvelle) == 1;
  }

  TEnvironnement Environnement;
  std::unique_ptr<TNotifications> Notifications;
  std::string Utilisateurs, PortPlanning, PortControleur, Planning;
  std::unique_ptr<TProcessusEssai> ProcessusControleur, ProcessusServeur;
  int Mode = 1;
  uint32_t Compteur = 0;
  int32_t ValeurReglage = 0;
  int NumeroFlux = 0;
  std::mt19937 Hasard{std::random_device{}()};
};

TEST_F(Crash, UnServeurTueAuHasardGardeChaqueChangementRepondu) {
  const int Essais = Reglage("KY_ESSAIS_CRASH", 5);
  TypeBilan Bilan;
  TypeEtat Etat;
  std::set<std::string> ValeursEnvoyees;
  ASSERT_TRUE(Relire(Etat, Planning));
  ValeurReglage = Etat.Reglage;
  const std::string Copie = (fs::path(Dossier.Chemin()) / "essais" / "planning-copie.SMP").string();
  size_t LuTrace = 0;
  // From a few milliseconds to a few seconds, evenly on a log scale.
  std::uniform_real_distribution<double> Exposant(std::log(5.0), std::log(3000.0));
  for (int Essai = 1; Essai <= Essais; ++Essai) {
    SCOPED_TRACE("trial " + std::to_string(Essai));
    ++Bilan.Essais;
    // The lock file of the server killed before is still there: the new one takes its lock.
    if (!Demarrer()) {
      ++Bilan.OuverturesRefusees;
      ADD_FAILURE() << "the server did not start again\n" << Notifications->Vus << ProcessusServeur->Erreur();
      break;
    }
    // One trial in two asks whole saves, one in two (of the others) a copy: the kill then falls in
    // one as often as between changes.
    const bool Enregistrer = Essai % 2 == 0, Copier = Essai % 4 == 1 || Essai % 4 == 2;
    Bilan.EssaisEnregistrement += Enregistrer;
    Bilan.EssaisCopie += Copier;
    const auto Delai = std::chrono::milliseconds(static_cast<int>(std::exp(Exposant(Hasard))));
    auto Fin = std::chrono::steady_clock::now() + Delai;
    // Two trials in three count their delay from their first answer, however slow the machine, so
    // that the kill falls while changes stream (and every run checks answered changes); the third
    // counts it from the start, so that it also falls while the base loads and clients log in.
    bool AttendreReponse = Essai % 3 != 0;
    if (AttendreReponse) Fin = std::chrono::steady_clock::now() + std::chrono::seconds(Patience);
    TypeEtat Libres = Etat;
    std::vector<TypeFlux> Envoyes;
    const bool QuatreClients = Essai > (Essais + 1) / 2;
    Bilan.EssaisQuatreClients += QuatreClients;
    std::vector<std::optional<TypeFlux>> EnCours(QuatreClients ? ClientsSecondePhase : ClientsPremierePhase);
    auto ProchainSignal = std::chrono::steady_clock::now();
    bool CopieDemandee = false;
    while (std::chrono::steady_clock::now() < Fin) {
      for (size_t i = 0; i < EnCours.size(); ++i) {
        auto& F = EnCours[i];
        if (F && F->Processus->Fini()) {
          Envoyes.push_back(std::move(*F));
          F.reset();
        }
        if (F && AttendreReponse) {
          F->Processus->Recueillir();
          if (F->Processus->Sortie().find("\nrepondue ") != std::string::npos) {
            AttendreReponse = false;
            Fin = std::chrono::steady_clock::now() + Delai;
          }
        }
        if (!F) {
          // Each client's changes touch rows no other change of this trial touches; the first
          // client also rewrites the header now and then, its values rising one by one.
          F.emplace();
          for (int k = 0; k < ChangementsParFlux; ++k) {
            F->Changements.push_back(i == 0 && k % 8 == 7 ? NouveauReglage() : Nouveau(Libres));
            ValeursEnvoyees.insert(F->Changements.back().Nouvelle);
            ValeursEnvoyees.insert(F->Changements.back().Cle);
          }
          Lancer(*F);
        }
      }
      const auto Maintenant = std::chrono::steady_clock::now();
      if (Maintenant >= ProchainSignal && (Enregistrer || (Copier && !CopieDemandee))) {
        // One copy a trial: a copy that the trace says was made is then the one on disk.
        if (Copier && !CopieDemandee && (!Enregistrer || Hasard() % 2 == 0)) {
          ProcessusServeur->Signaler(SIGUSR2);
          CopieDemandee = true;
        } else if (Enregistrer) {
          ProcessusServeur->Signaler(SIGUSR1);
        }
        ProchainSignal = Maintenant + std::chrono::milliseconds(5 + Hasard() % 60);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ProcessusServeur->Signaler(SIGKILL);
    ProcessusServeur->Attendre(Patience);
    for (auto& F : EnCours)
      if (F) Envoyes.push_back(std::move(*F));
    for (auto& F : Envoyes) {
      F.Processus->Attendre(Patience);
      std::istringstream Lignes(F.Processus->Sortie());
      for (std::string Ligne; std::getline(Lignes, Ligne);) {
        size_t N = 0;
        int Statut = -1;
        if (std::sscanf(Ligne.c_str(), "repondue %zu %d", &N, &Statut) != 2 || N == 0 || N > F.Changements.size())
          continue;
        F.Changements[N - 1].Repondu = true;
        if (Statut != 1) {
          ++Bilan.Refuses;
          ADD_FAILURE() << "refused: " << F.Changements[N - 1].Ligne;
        }
      }
    }
    int Enregistrements = 0, Copies = 0;
    Faits(LuTrace, Enregistrements, Copies);
    Bilan.Enregistrements += Enregistrements;
    Bilan.Copies += Copies;

    // The killed server's lock file stays behind, but its lock went with the process: nothing keeps
    // the next one out.
    EXPECT_TRUE(fs::exists(fs::path(Planning).replace_extension(ExtensionVerrou)));
    EXPECT_FALSE(VerrouBaseTenuAilleurs(Planning));
    Bilan.LignesDechirees += LignesDechirees(ValeursEnvoyees);
    if (!Relire(Etat, Planning)) {
      ++Bilan.OuverturesRefusees;
      ADD_FAILURE() << "the base left does not open: " << Boite.Dernier();
      break;
    }
    // What a replacement of the base's files cut by the kill left (its temporary file) went when the
    // lock was taken over; the copy's are the copy's, gone when its own lock is next taken over.
    for (const auto& Entree : fs::directory_iterator(fs::path(Planning).parent_path())) {
      const std::string Nom = Entree.path().filename().string();
      const size_t Point = Nom.rfind('.');
      const bool DeLaBase = Nom.rfind("planning.", 0) == 0 || Nom.rfind("planning_ancien.", 0) == 0;
      if (DeLaBase && Point != std::string::npos && Nom.size() - Point == 7 && Nom.find('.') < Point)
        ++Bilan.Temporaires;
    }
    EXPECT_LE(Etat.Reglage, ValeurReglage) << "a setting nobody sent";
    ValeurReglage = std::max(ValeurReglage, Etat.Reglage);
    // A copy made whole opens as a base of its own (a copy cut short by the kill may not).
    if (Copies > 0) {
      TypeEtat EtatCopie;
      if (Relire(EtatCopie, Copie))
        ++Bilan.CopiesOuvertes;
      else
        ADD_FAILURE() << "the copy made does not open: " << Boite.Dernier();
    }
    for (const auto& F : Envoyes)
      for (const auto& C : F.Changements) {
        if (!C.Repondu) continue;
        ++Bilan.Repondus;
        Bilan.RepondusQuatreClients += QuatreClients;
        if (C.Reglage)
          ++Bilan.Reglages;
        else
          ++Bilan.ParOperation[C.Site][C.Operation];
        if (Present(C, Etat)) {
          ++Bilan.Retrouves;
        } else {
          ++Bilan.Pertes;
          if (Mode != 0 || std::getenv("KY_DEBUG_CRASH"))
            ADD_FAILURE() << "lost (trial " << Essai << (Enregistrer ? ", saves" : "") << (Copier ? ", copy" : "") << "): " << (C.Reglage ? "setting " + std::to_string(C.Valeur) + ", found " +
                                                          std::to_string(Etat.Reglage)
                                                    : std::string("table ") + (C.Site ? "SIT" : "PON") + " operation " +
                                                          std::to_string(C.Operation) + " " + C.Cle + " -> " + C.Nouvelle);
        }
      }
  }
  std::cout << "crash: mode " << Mode << ", trials " << Bilan.Essais << ", changes answered " << Bilan.Repondus
            << ", found after restart " << Bilan.Retrouves << ", losses " << Bilan.Pertes << ", torn rows "
            << Bilan.LignesDechirees << ", refused opens " << Bilan.OuverturesRefusees
            << " (inserts, changes, deletions answered: weightings " << Bilan.ParOperation[0][0] << "/"
            << Bilan.ParOperation[0][1] << "/" << Bilan.ParOperation[0][2] << ", sites " << Bilan.ParOperation[1][0] << "/"
            << Bilan.ParOperation[1][1] << "/" << Bilan.ParOperation[1][2] << "; header settings " << Bilan.Reglages
            << "; refused requests " << Bilan.Refuses << "; whole saves made " << Bilan.Enregistrements << " in "
            << Bilan.EssaisEnregistrement << " trials, copies made " << Bilan.Copies << " in " << Bilan.EssaisCopie
            << " trials, reopened " << Bilan.CopiesOuvertes << "; temporary files left " << Bilan.Temporaires
            << "; with " << ClientsSecondePhase << " clients: trials " << Bilan.EssaisQuatreClients
            << ", changes answered " << Bilan.RepondusQuatreClients << ")" << std::endl;
  EXPECT_GT(Bilan.Repondus, 0);
  EXPECT_EQ(Bilan.LignesDechirees, 0);
  EXPECT_EQ(Bilan.OuverturesRefusees, 0);
  EXPECT_EQ(Bilan.CopiesOuvertes, Bilan.Copies);
  EXPECT_EQ(Bilan.Temporaires, 0);
  if (Mode != 0) {
    EXPECT_EQ(Bilan.Pertes, 0);
  }
}

}  // namespace
