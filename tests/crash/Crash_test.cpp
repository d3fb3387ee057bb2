// Crash trials: the server daemon serving a demonstration base is killed with SIGKILL while clients
// stream changes to two tables (the weightings, and the sites whose key is their name, a site's
// insert or deletion writing its journeys with every other site too), copies of courses of the
// demonstration with their resource rows and deletions of those copies with them, and changes of a
// setting kept in the base's header, while the daemon is asked (by signal) to save the whole base and
// to copy it; then it is started again on the same folder. After each kill the whole base left is read
// back and compared with a model of it: every row of the harness with all its fields, the journeys
// between sites, the courses with their resource rows (read from the files, where a request cut in
// part would show as rows naming a course or a site that is not there), the header's setting, and
// every other table byte for byte. Each request is wholly there or wholly absent: one answered must
// be there, one in flight (sent, not answered) may or may not be, one never sent must not be, and
// every other row must be as the check before found it; a copy the daemon said was made must hold
// the base as it was while the copy was made. Two clients stream at once in the first half of the
// trials, four in the second: their requests then share the server's turns, whose answers leave
// together once their rows are written and synced.
//
// Most trials draw their kill as a number of answers (so a slow sync policy gets as many answered
// changes as a fast one), one in three as a time from the start (so that it also falls while the base
// loads and clients log in).
//
// Settings (environment): KY_ESSAIS_CRASH, the number of trials (5); KY_SYNCHRONISATION_CRASH, the
// write-through's sync policy the server runs with (1: a killed process loses nothing in any policy); KY_GRAINE_CRASH, the seed of the draws (printed
// at the start, so that a failed run draws again the same); KY_DEBUG_CRASH, to print the requests in
// flight at each kill. A summary line gives the figures.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <tuple>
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

#include "base/ConversionInterrompue.h"
#include "base/EnteteBase.h"
#include "base/Sauvegardes.h"
#include "model/placement/Sites.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/JournalEcritures.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/Ponderations.h"
#include "platform/Reglages.h"
#include "runtime/Octets.h"
#include "runtime/ServiceNT.h"
#include "runtime/TraceSimple.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/crash/Harnais.h"
#include "tests/objectdb/ModuleLangueEssai.h"
#include "tests/platform/Environnement.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace {

namespace fs = std::filesystem;
using namespace harnais;
using namespace plateforme;

#ifdef KY_SOUS_SANITIZERS
constexpr int DelaiPret = 120;
#else
constexpr int DelaiPret = 30;
#endif
// Clients streaming changes at once: two in the first half of the trials, four in the second, so
// that the requests of several clients share the server's turns (and their syncs).
constexpr int ClientsPremierePhase = 2;
constexpr int ClientsSecondePhase = 4;
// Requests a flux client sends on its session (it ends sooner when the server is killed).
constexpr int ChangementsParFlux = 200;
// Sites of the harness beyond which no more are inserted; courses of the harness beyond which those
// left are deleted rather than more copied.
constexpr int MaximumSitesHarnais = 16;
constexpr int MaximumCoursHarnais = 40;
// A trial killed by answers: the fewest answers it waits for (however slow the machine: only a hang
// reaches Patience), and the seconds after its first answer past which it no longer waits for the
// number drawn once it has that many.
constexpr size_t MinimumRepondusParEssai = 5;
constexpr int DelaiApresReponse = 3;


// The harness's own rows: weightings from this value up, sites of names with this prefix.
constexpr uint32_t PremiereValeur = 1000000;
const std::string PrefixeSite = "CR";

// A base as found: the harness's rows of both tables in the order read (duplicates kept), the numbers
// of every site, the journeys, the header's setting and the other tables' files.
struct TypeEtat {
  std::vector<TypeLigne> Lignes;
  std::vector<int32_t> NumerosSites;
  std::vector<TypeTrajet> Trajets;
  std::map<int32_t, std::string> Sites;  // every site's name by its number
  int32_t Reglage = 0;
  std::map<std::string, std::string> Fichiers;  // by extension
  TypeRangees Rangees;  // the courses with their resource rows, and the rows that name a row not there
};

// A change sent, and what must hold after a crash once it was answered.
struct TypeChangement {
  bool Site = false;     // else a weighting
  bool Cours = false;    // a course copied with its resource rows (0), or deleted with them (2)
  uint32_t CoursVise = 0;  // the course copied, or deleted
  bool Reglage = false;  // the header's setting (teachers' site changes a day), set to Valeur
  int Operation = 0;     // 0 insert, 1 change, 2 delete
  std::string Cle;       // the weighting's value or the site's name, before (or created)
  std::string Nouvelle;  // the value or name set (insert, change)
  int32_t Valeur = 0;    // the setting's value
  std::string Ligne;     // the request, as `kyclient flux` reads it
  std::optional<TypeLigne> Avant, Apres;  // the row before and after (none: absent)
  bool Repondu = false;
  uint32_t SlotRepondu = 0;  // the identifier an insert answered
};

// Where a change stands at a moment: surely made, perhaps made, surely not made.
enum class TypeSort { Fait, Incertain, NonFait };

// One `kyclient flux` client: its changes, in the order it sends them, each answer awaited before the
// next, so that only the first change unanswered may have been made.
struct TypeFlux {
  std::vector<TypeChangement> Changements;
  std::unique_ptr<TProcessusEssai> Processus;
  // Answers received when the copy was asked and when it was seen made (none: the flux began after).
  std::optional<size_t> AuSignalCopie, ALaCopie;
  bool ApresSignalCopie = false, ApresCopie = false;
};

// The answers of a flux client once it ended: each change answered marked, with the identifier an
// insert or a copy answered. Counts (and fails) the refusals.
int NoterReponses(TypeFlux& F) {
  int Refuses = 0;
  F.Processus->Attendre(Patience);
  std::istringstream Lignes(F.Processus->Sortie());
  for (std::string Ligne; std::getline(Lignes, Ligne);) {
    size_t N = 0;
    int Statut = -1;
    char Reponse[16] = {};
    const int Lus = std::sscanf(Ligne.c_str(), "repondue %zu %d %15s", &N, &Statut, Reponse);
    if (Lus < 2 || N == 0 || N > F.Changements.size()) continue;
    TypeChangement& C = F.Changements[N - 1];
    C.Repondu = true;
    // An insert answers its row's identifier, little-endian.
    if (Lus == 3 && std::strlen(Reponse) == 8) {
      std::vector<uint8_t> Octets;
      for (size_t i = 0; i < 8; i += 2)
        Octets.push_back(static_cast<uint8_t>(std::strtoul(std::string(Reponse + i, 2).c_str(), nullptr, 16)));
      C.SlotRepondu = LireLE<uint32_t>(Octets.data());
    }
    if (Statut != 1) {
      ++Refuses;
      ADD_FAILURE() << "refused: " << C.Ligne;
    }
  }
  return Refuses;
}

// Changes made for sure: the answers printed so far (in order, from the first).
size_t Repondues(TypeFlux& F) {
  F.Processus->Recueillir();
  const std::string& Sortie = F.Processus->Sortie();
  const size_t Derniere = Sortie.rfind("\nrepondue ");
  if (Derniere == std::string::npos) return 0;
  return static_cast<size_t>(std::strtoul(Sortie.c_str() + Derniere + 10, nullptr, 10));
}

// A change expected: the rows it may have left (none: absent), what it is, whether it was answered.
struct TypeAttente {
  std::vector<std::optional<TypeLigne>> Possibles;
  std::string Quoi;
  bool Repondu = false;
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
  int Ecarts = 0;        // rows, journeys, files or settings found otherwise than the model allows
  int CopiesEcarts = 0;  // the same in the copies made
  int EssaisTropCourts = 0;  // trials killed by answers that got fewer than the minimum (a hang)
  int LignesVerifiees = 0;   // rows compared with the model, over all trials
  int Requetes = 0, RequetesMultiples = 0;  // requests answered or in flight checked, those of several rows
  int EnPartie = 0;          // requests found in part: some of their rows there, some not
  int CoursCopies = 0, CoursSupprimes = 0;  // answered copies and deletions of courses
};

class Crash : public THarnais {
 protected:
  void SetUp() override {
    TEssaiOuverture::SetUp();
    // The texts the daemon loads: the base read back in this process names the default site as the
    // daemon does, and so finds it rather than adding another to the base under check.
    Langue = std::make_unique<TModuleLangueEssai>(LireFichierEssai(std::string(KY_DOSSIER_LANGUES) + "fr.chaines"));
    Preparer(Reglage("KY_SYNCHRONISATION_CRASH", 1));
    if (HasFatalFailure()) return;
    // The demonstration base is made once, then copied to the folder the trials use.
    const std::string Modele = (fs::path(Dossier.Chemin()) / "modele" / "planning.SMP").string();
    fs::create_directory(Dossier / "modele");
    TProcessusEssai Creation(BaseDemo, {"--sortie", Modele, "--taille", "unite"});
    ASSERT_EQ(Creation.Attendre(Patience), 0) << Creation.Erreur();
    fs::create_directory(Dossier / "essais");
    for (const auto& Entree : fs::directory_iterator(Dossier / "modele"))
      fs::copy_file(Entree.path(), Dossier / "essais" / Entree.path().filename());
    Planning = (fs::path(Dossier.Chemin()) / "essais" / "planning.SMP").string();
  }

  // The daemon on the trials' base, up to "READY=1"; false when it did not get there.
  bool Demarrer() {
    LancerDemon(Planning);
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

  // A new change on a row of the last state (Libres: the rows no change of this trial touched yet,
  // by their place in Etat.Lignes), or an insert.
  TypeChangement Nouveau(const TypeEtat& Etat, std::vector<size_t>& Libres) {
    if (!Sources.empty() && Hasard() % 5 == 0)
      if (auto Cours = NouveauCours(Etat)) return *Cours;
    TypeChangement C;
    C.Site = Hasard() % 2 == 1;
    std::vector<size_t> DeLaTable;
    const auto Choisir = [&] {
      DeLaTable.clear();
      for (size_t i = 0; i < Libres.size(); ++i)
        if (Etat.Lignes[Libres[i]].Site == C.Site) DeLaTable.push_back(i);
    };
    Choisir();
    // A new site makes a journey each way with every other site, each one a row synced on its own
    // under the per-row policy: past a few sites of the harness, sites are changed or deleted instead,
    // or a weighting when no site is left to change in this trial.
    const bool AssezDeSites = SitesDuHarnais >= MaximumSitesHarnais;
    if (C.Site && AssezDeSites && DeLaTable.empty()) {
      C.Site = false;
      Choisir();
    }
    C.Operation = DeLaTable.empty() ? 0 : static_cast<int>(Hasard() % 3);
    if (C.Site && C.Operation == 0 && AssezDeSites) C.Operation = 1 + static_cast<int>(Hasard() % 2);
    if (C.Site && C.Operation == 0) ++SitesDuHarnais;
    if (C.Site && C.Operation == 2) --SitesDuHarnais;
    const uint32_t n = ++Compteur;
    const std::string Nom = C.Site ? PrefixeSite + std::to_string(n) : std::to_string(PremiereValeur + n);
    std::vector<uint8_t> D;
    const auto Ligne = [&C, &D](const char* Code, uint32_t Valeur) {
      C.Ligne = std::string(Code) + " " + std::to_string(Valeur) + " " + (D.empty() ? "-" : Hexa(D));
    };
    if (C.Operation == 0) {
      C.Cle = C.Nouvelle = Nom;
      C.Apres = TypeLigne{C.Site, Nom};
      if (C.Site) {
        // The name (length byte and 30 characters), a filler byte, the colour.
        AjouterCourte(D, Nom, LongueurNomSite);
        D.push_back(0);
        AjouterLE(D, n & 0xFFFFFF);
        C.Apres->Couleur = n & 0xFFFFFF;
        Ligne("0x80300100", 0);
      } else {
        AjouterLE(D, PremiereValeur + n);
        Ligne("0x80070100", 0);
      }
      return C;
    }
    const size_t Choisie = DeLaTable[Hasard() % DeLaTable.size()];
    const TypeLigne& Trouvee = Etat.Lignes[Libres[Choisie]];
    Libres.erase(Libres.begin() + static_cast<long>(Choisie));
    C.Cle = Trouvee.Cle;
    C.Avant = Trouvee;
    if (C.Operation == 1) {
      C.Nouvelle = Nom;
      C.Apres = Trouvee;
      C.Apres->Cle = Nom;
      if (C.Site)
        AjouterCourte(D, Nom, LongueurNomSite);
      else
        AjouterLE(D, PremiereValeur + n);
    }
    static const char* const Codes[2][3] = {{"", "0x80070201", "0x80070300"}, {"", "0x80300201", "0x80300300"}};
    Ligne(Codes[C.Site][C.Operation], Trouvee.Slot);
    return C;
  }

  // A copy of a course of the demonstration (its course row and its resource rows, one request), or
  // one time in two, and always past a few courses of the harness, the deletion of one of them no
  // change of this trial touched yet (its rows go together). None when there are enough courses of
  // the harness and none left to delete.
  std::optional<TypeChangement> NouveauCours(const TypeEtat& Etat) {
    TypeChangement C;
    C.Cours = true;
    std::vector<uint32_t> Libres;
    for (const auto& Cours : Etat.Rangees.Cours)
      if (!CoursDemo.count(Cours.first) && !CoursTouches.count(Cours.first)) Libres.push_back(Cours.first);
    const bool Assez = CoursDuHarnais >= MaximumCoursHarnais;
    if (Assez && Libres.empty()) return std::nullopt;
    if (!Libres.empty() && (Assez || Hasard() % 2 == 0)) {
      C.Operation = 2;
      C.CoursVise = Libres[Hasard() % Libres.size()];
      CoursTouches.insert(C.CoursVise);
      --CoursDuHarnais;
      C.Ligne = LigneSuppressionCours(C.CoursVise);
    } else {
      C.CoursVise = Sources[Hasard() % Sources.size()];
      ++CoursDuHarnais;
      C.Ligne = LigneCopieCours(C.CoursVise);
    }
    C.Cle = C.Nouvelle = "course " + std::to_string(C.CoursVise);
    return C;
  }

  // The courses of the harness in a state, and none touched yet: called as a trial starts.
  void CompterCours(const TypeEtat& Etat) {
    CoursTouches.clear();
    CoursDuHarnais = static_cast<int>(std::count_if(Etat.Rangees.Cours.begin(), Etat.Rangees.Cours.end(),
                                                    [this](const auto& C) { return !CoursDemo.count(C.first); }));
  }

  // The header's setting set to the next value: a rewrite of the header, answered.
  TypeChangement NouveauReglage() {
    TypeChangement C;
    C.Reglage = true;
    C.Valeur = ++ValeurReglage;
    C.Ligne = "0x80320208 " + std::to_string(C.Valeur);
    return C;
  }

  // The saves and the copies the server's trace says were made (its lines for programs), in what it
  // wrote after Depuis bytes (moved past them).
  void Faits(size_t& Depuis, int& Enregistrements, int& Copies) const {
    const std::string Trace =
        LireFichierEssai((fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur).string());
    Enregistrements = Copies = 0;
    const std::string Enregistrement = std::string(PrefixeTraceSignal) + "enregistrement 1";
    const std::string Copie = std::string(PrefixeTraceSignal) + "copie 1";
    std::istringstream Lignes(Trace.size() > Depuis ? Trace.substr(Depuis) : std::string());
    for (std::string Ligne; std::getline(Lignes, Ligne);) {
      if (!Ligne.empty() && Ligne.back() == '\r') Ligne.pop_back();
      const auto Finit = [&Ligne](const std::string& Fin) {
        return Ligne.size() >= Fin.size() && Ligne.compare(Ligne.size() - Fin.size(), Fin.size(), Fin) == 0;
      };
      Enregistrements += Finit(Enregistrement);
      Copies += Finit(Copie);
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
      const uint32_t V = LireLE<uint32_t>(Ligne);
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

  // The temporary files of replacements of the base's files (a name with a 6-character suffix after
  // its extension) in the trials' folder.
  int TemporairesDeLaBase() const {
    int Temporaires = 0;
    for (const auto& Entree : fs::directory_iterator(fs::path(Planning).parent_path())) {
      const std::string Nom = Entree.path().filename().string();
      const size_t Point = Nom.rfind('.');
      const bool DeLaBase = Nom.rfind("planning.", 0) == 0 || Nom.rfind("planning_ancien.", 0) == 0;
      Temporaires += DeLaBase && Point != std::string::npos && Nom.size() - Point == 7 && Nom.find('.') < Point;
    }
    return Temporaires;
  }

  // The base left, read back through the base lifecycle: the harness's rows of both tables with
  // every field, every site's number, the journeys, the setting; and the other tables' files as they
  // are. False when the base does not open or its header is not whole.
  bool Relire(TypeEtat& Etat, const std::string& Base) {
    Etat = {};
    const std::string Entete = LireFichierEssai(Base);
    const bool EnteteEntier =
        Entete.size() >= MarqueFinEntete.size() &&
        Entete.compare(Entete.size() - MarqueFinEntete.size(), MarqueFinEntete.size(),
                       reinterpret_cast<const char*>(MarqueFinEntete.data()), MarqueFinEntete.size()) == 0;
    EXPECT_TRUE(EnteteEntier);
    for (size_t Code = 0; Code < ExtensionsTables.size(); ++Code)
      if (Code != CT_PON && Code != CT_SIT && Code != CT_TSI && Code != CT_CRS && Code != CT_RLC)
        Etat.Fichiers[ExtensionsTables[Code]] = LireFichierEssai(fs::path(Base).replace_extension(ExtensionsTables[Code]));
    if (!EnteteEntier || !LireLaBase(Base)) return false;
    const auto Parcourir = [](int32_t Code, auto Lire) {
      const DescripteurFichierTable* D = DescripteurTable(NumerosFichiersTables[static_cast<size_t>(Code)]);
      void* Table = *D->Table;
      for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0)) Lire(Table);
    };
    Parcourir(CT_PON, [&](void* T) {
      const auto* P = static_cast<const TypePonderation*>(T);
      if (P->Valeur >= PremiereValeur)
        Etat.Lignes.push_back({false, std::to_string(P->Valeur), static_cast<uint32_t>(P->Ident)});
    });
    Etat.Reglage = InstanceSites().ParametresSites().MaxChangementsProfesseurs;
    std::map<uint32_t, int32_t> NumerosParSlot;
    Parcourir(CT_SIT, [&](void* T) {
      const auto* S = static_cast<const TypeSite*>(T);
      const std::string Nom = LireCourte(S->Nom, LongueurNomSite);
      NumerosParSlot[S->NumeroEnregistrement] = S->Ident;
      Etat.Sites[S->Ident] = Nom;
      Etat.NumerosSites.push_back(S->Ident);
      if (Nom.rfind(PrefixeSite, 0) == 0)
        Etat.Lignes.push_back({true, Nom, S->NumeroEnregistrement, S->Ident, S->Reserve, S->Couleur});
    });
    Parcourir(CT_TSI, [&](void* T) {
      const auto* J = static_cast<const TypeTrajetSite*>(T);
      // The loader keeps no journey whose site is missing; one would show as a journey of site 0.
      const auto Numero = [&NumerosParSlot](uint32_t Slot) {
        const auto Trouve = NumerosParSlot.find(Slot);
        return Trouve == NumerosParSlot.end() ? 0 : Trouve->second;
      };
      Etat.Trajets.emplace_back(Numero(J->Site1), Numero(J->Site2), J->Duree);
    });
    FermerBase();
    // After the opening, which replays into the files what the write-ahead log beside them holds.
    Etat.Rangees = LireRangees(Base);
    return true;
  }

  // The base found (Trouve) against the model: every change expected (Attentes: a row the trial did
  // not touch is one with a single possibility; slots too, which neither a save nor a copy changes),
  // the settings allowed, the journeys, the other tables' files as before. Each difference is told
  // (Ou: where) and counted; Pertes counts the answered changes missing.
  int Comparer(const TypeEtat& Trouve, const TypeEtat& Avant, const std::vector<TypeAttente>& Attentes,
               const std::set<int32_t>& Reglages, const std::string& Ou, int& Pertes) {
    int Ecarts = 0;
    const auto Ecart = [&](const std::string& Texte) {
      ++Ecarts;
      ADD_FAILURE() << Ou << ": " << Texte;
    };
    std::map<std::pair<bool, std::string>, std::vector<const TypeLigne*>> ParCle;
    for (const TypeLigne& L : Trouve.Lignes) ParCle[{L.Site, L.Cle}].push_back(&L);
    std::set<std::pair<bool, std::string>> Expliquees;
    const auto Egale = [](const TypeLigne& L, const TypeLigne& Attendue) {
      return L.Site == Attendue.Site && L.Cle == Attendue.Cle && (Attendue.Slot == 0 || L.Slot == Attendue.Slot) &&
             (Attendue.Numero == 0 || L.Numero == Attendue.Numero) && L.Reserve == Attendue.Reserve &&
             L.Couleur == Attendue.Couleur;
    };
    for (const TypeAttente& A : Attentes) {
      std::vector<const TypeLigne*> Vues;
      for (const auto& P : A.Possibles)
        if (P && Expliquees.insert({P->Site, P->Cle}).second)
          for (const TypeLigne* L : ParCle[{P->Site, P->Cle}]) Vues.push_back(L);
      bool Accord = false;
      for (const auto& P : A.Possibles)
        Accord = Accord || (P ? Vues.size() == 1 && Egale(*Vues[0], *P) : Vues.empty());
      if (Accord) continue;
      std::string Texte = A.Quoi + (A.Repondu ? " (answered)" : "") + ": found";
      for (const TypeLigne* L : Vues) Texte += " " + Decrire(*L);
      if (Vues.empty()) Texte += " nothing";
      Texte += "; expected one of";
      for (const auto& P : A.Possibles) Texte += P ? " " + Decrire(*P) : " nothing";
      for (const auto& P : A.Possibles)
        if (P) SlotsEnEcart.insert({P->Site, P->Slot});
      for (const TypeLigne* L : Vues) SlotsEnEcart.insert({L->Site, L->Slot});
      if (A.Repondu) ++Pertes;
      Ecart(Texte);
    }
    for (const auto& [Cle, Lignes] : ParCle)
      if (!Expliquees.count(Cle))
        for (const TypeLigne* L : Lignes) Ecart("a row nobody made: " + Decrire(*L));
    std::set<int32_t> Numeros;
    for (const int32_t N : Trouve.NumerosSites)
      if (!Numeros.insert(N).second) Ecart("two sites numbered " + std::to_string(N));
    if (!Reglages.count(Trouve.Reglage)) {
      std::string Texte = "setting " + std::to_string(Trouve.Reglage) + ", expected one of";
      for (const int32_t R : Reglages) Texte += " " + std::to_string(R);
      Ecart(Texte);
    }
    // The journeys: those between the demonstration's sites as before; between a site of the harness
    // and any other, one each way, of code 0 (a site's request is whole or absent after the kill,
    // journeys included), but where one was missing already.
    const auto DuHarnaisDans = [](const TypeEtat& E, int32_t Numero) {
      const auto Site = E.Sites.find(Numero);
      return Site != E.Sites.end() && Site->second.rfind(PrefixeSite, 0) == 0;
    };
    const auto DuHarnais = [&](int32_t Numero) { return DuHarnaisDans(Trouve, Numero); };
    std::multiset<TypeTrajet> DemoAvant, Demo;
    std::map<std::pair<int32_t, int32_t>, int> Paires;
    std::set<std::pair<int32_t, int32_t>> PairesAvant;
    for (const auto& [De, Vers, Code] : Avant.Trajets) {
      PairesAvant.insert({De, Vers});
      if (!DuHarnaisDans(Avant, De) && !DuHarnaisDans(Avant, Vers)) DemoAvant.insert({De, Vers, Code});
    }
    std::vector<std::string> Trajets;
    for (const auto& [De, Vers, Code] : Trouve.Trajets) {
      if (!DuHarnais(De) && !DuHarnais(Vers)) {
        Demo.insert({De, Vers, Code});
        continue;
      }
      if (++Paires[{De, Vers}] > 1 || Code != 0)
        Trajets.push_back("journey " + std::to_string(De) + " -> " + std::to_string(Vers) + " of code " +
                          std::to_string(Code) + (Paires[{De, Vers}] > 1 ? ", twice" : ""));
    }
    if (Demo != DemoAvant) Trajets.push_back("the journeys between the demonstration's sites changed");
    int Manquants = 0;
    std::string Exemple;
    for (const auto& De : Trouve.Sites)
      for (const auto& Vers : Trouve.Sites) {
        const int32_t A = De.first, B = Vers.first;
        if (A == B || (!DuHarnais(A) && !DuHarnais(B)) || Paires.count({A, B}) ||
            (Avant.Sites.count(A) && Avant.Sites.count(B) && !PairesAvant.count({A, B})))
          continue;
        if (Manquants++ == 0) Exemple = De.second + " -> " + Vers.second;
      }
    if (Manquants > 0)
      Trajets.push_back(std::to_string(Manquants) + " journeys missing, such as " + Exemple);
    for (const std::string& Texte : Trajets) Ecart(Texte);
    for (const auto& [Extension, Octets] : Avant.Fichiers) {
      const auto Trouvee = Trouve.Fichiers.find(Extension);
      if (Trouvee == Trouve.Fichiers.end() || Trouvee->second != Octets)
        Ecart("table " + Extension + " changed (" + std::to_string(Octets.size()) + " bytes before, " +
              (Trouvee == Trouve.Fichiers.end() ? std::string("none") : std::to_string(Trouvee->second.size())) +
              " after)");
    }
    return Ecarts;
  }

  // What the model expects from the state Avant once the changes of the fluxes stand as Sort says:
  // the rows (every row of Avant no change touched as it was), the settings allowed and the names of
  // the sites a change perhaps made concerns.
  template <class FSort>
  static std::vector<TypeAttente> Modele(const TypeEtat& Avant, const std::vector<TypeFlux>& Flux, FSort Sort,
                                         std::set<int32_t>& Reglages, std::set<std::string>& SitesIncertains) {
    std::vector<TypeAttente> Attentes;
    std::set<std::pair<bool, std::string>> Touchees;
    int32_t Reglage = Avant.Reglage;
    std::set<int32_t> Incertains;
    for (const TypeFlux& F : Flux)
      for (size_t k = 0; k < F.Changements.size(); ++k) {
        const TypeChangement& C = F.Changements[k];
        const TypeSort S = Sort(F, k);
        if (C.Reglage) {
          if (S == TypeSort::Fait) Reglage = std::max(Reglage, C.Valeur);
          if (S == TypeSort::Incertain) Incertains.insert(C.Valeur);
          continue;
        }
        if (C.Cours) continue;  // checked by ComparerRequetes
        if (C.Avant) Touchees.insert({C.Avant->Site, C.Avant->Cle});
        if (C.Site && S == TypeSort::Incertain)
          for (const std::string& Nom : {C.Cle, C.Nouvelle})
            if (!Nom.empty()) SitesIncertains.insert(Nom);
        TypeAttente A;
        A.Quoi = std::string(C.Site ? "SIT" : "PON") + " operation " + std::to_string(C.Operation) + " " + C.Cle +
                 " -> " + C.Nouvelle;
        A.Repondu = S == TypeSort::Fait;
        std::optional<TypeLigne> Apres = C.Apres;
        if (Apres && C.Operation == 0) Apres->Slot = C.SlotRepondu;
        if (S != TypeSort::NonFait) A.Possibles.push_back(Apres);
        if (S != TypeSort::Fait) A.Possibles.push_back(C.Avant);
        Attentes.push_back(std::move(A));
      }
    for (const TypeLigne& L : Avant.Lignes)
      if (!Touchees.count({L.Site, L.Cle})) Attentes.push_back({{L}, "untouched row " + L.Cle});
    Reglages = Incertains;
    for (auto it = Reglages.begin(); it != Reglages.end();) it = *it < Reglage ? Reglages.erase(it) : std::next(it);
    Reglages.insert(Reglage);
    return Attentes;
  }

  // The requests of several rows against what was found: each is wholly there or wholly absent
  // (answered ones there), as Sort says they stand from the state Avant. A course the harness
  // copied holds every resource row of its source, one it deleted left none; every course of the
  // demonstration, and each one of the harness no change touched, is as before; no resource row or
  // journey names a course or a site that is not there; a site inserted has its journeys with
  // every other site. Each fault is told (Ou: where) and counted; Pertes counts the answered
  // requests missing, EnPartie the requests found in part. Answers the faults.
  template <class FSort>
  int ComparerRequetes(const TypeEtat& Trouve, const TypeEtat& Avant, const std::vector<TypeFlux>& Flux, FSort Sort,
                       const std::string& Ou, int& Pertes, int& EnPartie) const {
    int Ecarts = 0;
    std::set<const TypeChangement*> Partiels;
    const auto Ecart = [&](const std::string& Texte, const TypeChangement* Partiel) {
      ++Ecarts;
      if (Partiel) Partiels.insert(Partiel);
      ADD_FAILURE() << Ou << ": " << Texte << (Partiel ? " (in part: " + Partiel->Ligne + ")" : std::string());
    };
    const auto& Trouves = Trouve.Rangees.Cours;
    const auto& Avants = Avant.Rangees.Cours;
    const auto Decrire = [](uint32_t I, const TypeCoursLu* C) {
      return "course " + std::to_string(I) + (C ? " with " + std::to_string(C->Ressources.size()) + " resource rows" : " absent");
    };
    std::map<uint32_t, const TypeChangement*> CopiesFaites, Suppressions;
    std::vector<const TypeChangement*> CopiesIncertaines;
    std::set<uint32_t> SuppressionsFaites;
    const TypeChangement* SiteIncertain = nullptr;
    for (const TypeFlux& F : Flux)
      for (size_t k = 0; k < F.Changements.size(); ++k) {
        const TypeChangement& C = F.Changements[k];
        const TypeSort S = Sort(F, k);
        if (C.Site && C.Operation == 0 && S == TypeSort::Incertain) SiteIncertain = &C;
        if (!C.Cours || S == TypeSort::NonFait) continue;
        if (C.Operation == 2) {
          Suppressions[C.CoursVise] = &C;
          if (S == TypeSort::Fait) SuppressionsFaites.insert(C.CoursVise);
        } else if (S == TypeSort::Fait) {
          CopiesFaites[C.SlotRepondu] = &C;
        } else {
          CopiesIncertaines.push_back(&C);
        }
      }
    const auto Source = [&Avants](const TypeChangement* C) {
      const auto S = Avants.find(C->CoursVise);
      return S == Avants.end() ? nullptr : &S->second;
    };
    // The courses found.
    std::set<uint32_t> Expliques;
    for (const auto& [I, X] : Trouves) {
      const auto Avant1 = Avants.find(I);
      if (CoursDemo.count(I)) {
        if (Avant1 == Avants.end() || Avant1->second != X) Ecart("the demonstration's " + Decrire(I, &X) + " changed", nullptr);
        continue;
      }
      if (const auto Copie = CopiesFaites.find(I); Copie != CopiesFaites.end()) {
        const TypeCoursLu* S = Source(Copie->second);
        if (!S || !CopieEntiere(X, *S))
          Ecart(Decrire(I, &X) + ", an answered copy of " + Decrire(Copie->second->CoursVise, S), Copie->second);
        continue;
      }
      const auto Suppression = Suppressions.find(I);
      const TypeChangement* Supprime = Suppression == Suppressions.end() ? nullptr : Suppression->second;
      if (Avant1 != Avants.end() && Avant1->second == X) {
        if (SuppressionsFaites.count(I)) {
          ++Pertes;
          Ecart("the answered deletion of " + Decrire(I, &X) + ": still there", nullptr);
        }
        continue;
      }
      // A copy in flight, whole (in the slot of a course deleted before it, perhaps).
      const TypeCoursLu& Lu = X;  // clang 14 cannot capture a structured binding
      const auto Libre = std::find_if(CopiesIncertaines.begin(), CopiesIncertaines.end(), [&](const TypeChangement* C) {
        return C && Source(C) && CopieEntiere(Lu, *Source(C));
      });
      if (Libre != CopiesIncertaines.end() && (Avant1 == Avants.end() || Supprime)) {
        *Libre = nullptr;
        continue;
      }
      const TypeChangement* Partiel = Avant1 != Avants.end() ? Supprime : nullptr;
      for (const TypeChangement* C : CopiesIncertaines)
        if (C && !Partiel) Partiel = C;
      Ecart("a " + Decrire(I, &X) + " that no request made whole" +
                (Avant1 != Avants.end() ? ", before " + Decrire(I, &Avant1->second) : std::string()),
            Partiel);
    }
    // The courses not found.
    for (const auto& [I, C] : CopiesFaites)
      if (!Trouves.count(I)) {
        ++Pertes;
        Ecart("the answered copy " + Decrire(I, nullptr), nullptr);
      }
    for (const auto& [I, X] : Avants)
      if (!Trouves.count(I) && !Suppressions.count(I)) Ecart("the " + Decrire(I, &X) + " is gone", nullptr);
    // Rows naming what is not there: a request cut in part.
    for (const uint32_t I : Trouve.Rangees.RelationsOrphelines) {
      const TypeChangement* Partiel = nullptr;
      if (const auto S = Suppressions.find(I); S != Suppressions.end()) Partiel = S->second;
      if (const auto C = CopiesFaites.find(I); C != CopiesFaites.end()) Partiel = C->second;
      if (!Partiel)
        for (const TypeChangement* C : CopiesIncertaines)
          if (C) Partiel = C;
      Ecart("a resource row of course " + std::to_string(I) + ", which is not there", Partiel);
    }
    std::map<int32_t, const TypeChangement*> SitesSupprimes;
    for (const TypeFlux& F : Flux)
      for (size_t k = 0; k < F.Changements.size(); ++k) {
        const TypeChangement& C = F.Changements[k];
        if (C.Site && C.Operation == 2 && C.Avant && Sort(F, k) != TypeSort::NonFait) SitesSupprimes[C.Avant->Numero] = &C;
      }
    for (const auto& [De, Vers] : Trouve.Rangees.TrajetsOrphelins) {
      const TypeChangement* Partiel = SiteIncertain;
      for (const int32_t N : {De, Vers})
        if (SitesSupprimes.count(N)) Partiel = SitesSupprimes.at(N);
      Ecart("a journey " + std::to_string(De) + " -> " + std::to_string(Vers) + " naming a site that is not there", Partiel);
    }
    // A site of the harness inserted or kept has its journeys each way with every other site found
    // (Comparer tells the journeys missing; here each is charged to the insert it belongs to).
    std::set<std::pair<int32_t, int32_t>> Paires, PairesAvant;
    for (const auto& [De, Vers, Code] : Trouve.Trajets) Paires.insert({De, Vers});
    for (const auto& [De, Vers, Code] : Avant.Trajets) PairesAvant.insert({De, Vers});
    for (const TypeFlux& F : Flux)
      for (size_t k = 0; k < F.Changements.size(); ++k) {
        const TypeChangement& C = F.Changements[k];
        if (!C.Site || C.Operation != 0 || Sort(F, k) == TypeSort::NonFait) continue;
        const auto Ligne = std::find_if(Trouve.Lignes.begin(), Trouve.Lignes.end(),
                                        [&C](const TypeLigne& L) { return L.Site && L.Cle == C.Cle; });
        if (Ligne == Trouve.Lignes.end()) continue;
        for (const auto& [N, Nom] : Trouve.Sites)
          if (N != Ligne->Numero && (!Paires.count({N, Ligne->Numero}) || !Paires.count({Ligne->Numero, N}))) {
            Partiels.insert(&C);
            break;
          }
      }
    EnPartie += static_cast<int>(Partiels.size());
    return Ecarts;
  }

  std::unique_ptr<TModuleLangueEssai> Langue;
  std::string Planning;
  uint32_t Compteur = 0;
  int SitesDuHarnais = 0;  // sites of the harness the changes sent so far leave
  std::set<uint32_t> CoursDemo;     // the courses of the start, which no request deletes
  std::vector<uint32_t> Sources;    // those the harness copies
  std::set<uint32_t> CoursTouches;  // the courses of the harness a change of this trial deletes
  int CoursDuHarnais = 0;           // courses of the harness the changes sent so far leave
  std::set<std::pair<bool, uint32_t>> SlotsEnEcart;  // the slots of the rows a comparison found wrong
  int32_t ValeurReglage = 0;
  int NumeroFlux = 0;
  std::mt19937 Hasard;
};

TEST_F(Crash, UnServeurTueAuHasardGardeChaqueChangementRepondu) {
  const int Essais = Reglage("KY_ESSAIS_CRASH", 5);
  const char* TexteGraine = std::getenv("KY_GRAINE_CRASH");
  const uint32_t Graine = TexteGraine && *TexteGraine ? static_cast<uint32_t>(std::strtoul(TexteGraine, nullptr, 10))
                                                      : std::random_device{}();
  std::cout << "crash: seed " << Graine << " (KY_GRAINE_CRASH=" << Graine << " draws the same again)" << std::endl;
  Hasard.seed(Graine);
  TypeBilan Bilan;
  TypeEtat Etat;
  std::set<std::string> ValeursEnvoyees;
  // The server's first opening of the new demonstration base completes it in memory (default rows of some
  // tables), saved; what the save leaves is the model's start.
  ASSERT_TRUE(Demarrer()) << Notifications->Vus << ProcessusServeur->Erreur();
  ASSERT_TRUE(EnregistrerEtArreter(fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur))
      << ProcessusServeur->Erreur();
  ASSERT_TRUE(Relire(Etat, Planning));
  ValeurReglage = Etat.Reglage;
  for (const auto& Cours : Etat.Rangees.Cours) CoursDemo.insert(Cours.first);
  Sources = SourcesCours(Etat.Rangees);
  ASSERT_FALSE(Sources.empty()) << "no course of the demonstration with resources to copy";
  const std::string Copie = (fs::path(Dossier.Chemin()) / "essais" / "planning-copie.SMP").string();
  size_t LuTrace = 0;
  // From a few milliseconds to a few seconds, evenly on a log scale; or from a few answers to 150 (a
  // trial of the per-row policy pays a sync for each row).
  std::uniform_real_distribution<double> Exposant(std::log(5.0), std::log(3000.0));
  std::uniform_real_distribution<double> ExposantReponses(std::log(static_cast<double>(MinimumRepondusParEssai)),
                                                          std::log(150.0));
  for (int Essai = 1; Essai <= Essais; ++Essai) {
    SCOPED_TRACE("trial " + std::to_string(Essai));
    ++Bilan.Essais;
    // The lock file of the server killed before is still there: the new one takes its lock.
    if (!Demarrer()) {
      ++Bilan.OuverturesRefusees;
      const std::string Texte =
          LireFichierEssai((fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur).string());
      ADD_FAILURE() << "the server did not start again (" << (ProcessusServeur->Fini() ? "ended" : "still running")
                    << ")\n" << Notifications->Vus << ProcessusServeur->Erreur() << "\nthe end of its trace:\n"
                    << Texte.substr(Texte.size() - std::min<size_t>(Texte.size(), 3000));
      break;
    }
    // One trial in two asks whole saves, one in two (of the others) a copy: the kill then falls in
    // one as often as between changes.
    const bool Enregistrer = Essai % 2 == 0, Copier = Essai % 4 == 1 || Essai % 4 == 2;
    Bilan.EssaisEnregistrement += Enregistrer;
    Bilan.EssaisCopie += Copier;
    // Two trials in three are killed once their clients got a number of answers drawn (and a moment
    // more, drawn too), or, on a slow machine, once a few seconds passed after the first answer and
    // the minimum came; the third counts a time from the start, so that it also falls while the base
    // loads and clients log in. As long as the run has seen no save (no copy) made, a trial killed by
    // answers that asks one also waits for it: every run checks at least one of each.
    const bool ParReponses = Essai % 3 != 0;
    const bool AttendreEnregistrement = ParReponses && Enregistrer && Bilan.Enregistrements == 0;
    const bool AttendreCopie = ParReponses && Copier && Bilan.Copies == 0;
    bool EnregistrementVu = false;
    auto Patient = std::chrono::steady_clock::time_point::max();
    const size_t ReponsesVoulues = static_cast<size_t>(std::exp(ExposantReponses(Hasard)));
    const auto Delai = std::chrono::milliseconds(static_cast<int>(std::exp(Exposant(Hasard))));
    const auto Debut = std::chrono::steady_clock::now();
    auto Fin = Debut + (ParReponses ? std::chrono::milliseconds(Patience * 1000) : Delai);
    const auto Reste = std::chrono::microseconds(Hasard() % 3000);
    bool Atteint = false, Repondu = false;
    size_t Total = 0;
    std::vector<size_t> Libres(Etat.Lignes.size());
    for (size_t i = 0; i < Libres.size(); ++i) Libres[i] = i;
    SitesDuHarnais = static_cast<int>(std::count_if(Etat.Lignes.begin(), Etat.Lignes.end(),
                                                    [](const TypeLigne& L) { return L.Site; }));
    CompterCours(Etat);
    std::vector<TypeFlux> Envoyes;
    const bool QuatreClients = Essai > (Essais + 1) / 2;
    Bilan.EssaisQuatreClients += QuatreClients;
    std::vector<std::optional<TypeFlux>> EnCours(QuatreClients ? ClientsSecondePhase : ClientsPremierePhase);
    auto ProchainSignal = std::chrono::steady_clock::now();
    auto ProchaineLecture = ProchainSignal;
    bool CopieDemandee = false, CopieVue = false;
    const size_t TraceAuDebut = LuTrace;
    // Every flux of the trial, those done and those running.
    const auto PourChaque = [&Envoyes, &EnCours](auto Faire) {
      for (auto& F : Envoyes) Faire(F);
      for (auto& F : EnCours)
        if (F) Faire(*F);
    };
    while (std::chrono::steady_clock::now() < Fin) {
      for (size_t i = 0; i < EnCours.size(); ++i) {
        auto& F = EnCours[i];
        if (F && F->Processus->Fini()) {
          Repondues(*F);
          Envoyes.push_back(std::move(*F));
          F.reset();
        }
        if (!F) {
          // Each client's changes touch rows no other change of this trial touches; the first
          // client also rewrites the header now and then, its values rising one by one.
          F.emplace();
          F->ApresSignalCopie = CopieDemandee;
          F->ApresCopie = CopieVue;
          for (int k = 0; k < ChangementsParFlux; ++k) {
            F->Changements.push_back(i == 0 && k % 8 == 7 ? NouveauReglage() : Nouveau(Etat, Libres));
            ValeursEnvoyees.insert(F->Changements.back().Nouvelle);
            ValeursEnvoyees.insert(F->Changements.back().Cle);
          }
          Lancer(*F);
        }
      }
      if (ParReponses && !Atteint) {
        Total = 0;
        PourChaque([&Total](TypeFlux& F) { Total += Repondues(F); });
        if (Total > 0 && !Repondu) {
          Repondu = true;
          Patient = std::chrono::steady_clock::now() + std::chrono::seconds(DelaiApresReponse);
        }
        const bool Vus = (!AttendreEnregistrement || EnregistrementVu) && (!AttendreCopie || CopieVue);
        if (Vus && (Total >= ReponsesVoulues ||
                    (Total >= MinimumRepondusParEssai && std::chrono::steady_clock::now() >= Patient))) {
          Atteint = true;
          Fin = std::chrono::steady_clock::now() + Reste;
        }
      }
      const auto Maintenant = std::chrono::steady_clock::now();
      if (Maintenant >= ProchainSignal && (Enregistrer || (Copier && !CopieDemandee))) {
        // One copy a trial: a copy that the trace says was made is then the one on disk. What was
        // answered when it is asked is in it.
        if (Copier && !CopieDemandee && (!Enregistrer || Hasard() % 2 == 0)) {
          PourChaque([](TypeFlux& F) { F.AuSignalCopie = Repondues(F); });
          ProcessusServeur->Signaler(SIGUSR2);
          CopieDemandee = true;
        } else if (Enregistrer) {
          ProcessusServeur->Signaler(SIGUSR1);
        }
        ProchainSignal = Maintenant + std::chrono::milliseconds(5 + Hasard() % 60);
      }
      // Once the trace says the copy was made, what was not sent yet is not in it: the answers are
      // counted after the trace is read (a request in the copy was sent once the one before it was
      // answered, before the copy was made).
      if (((CopieDemandee && !CopieVue) || (AttendreEnregistrement && !EnregistrementVu)) &&
          Maintenant >= ProchaineLecture) {
        size_t Depuis = TraceAuDebut;
        int Sauvegardes = 0, CopiesFaites = 0;
        Faits(Depuis, Sauvegardes, CopiesFaites);
        EnregistrementVu = Sauvegardes > 0;
        if (CopieDemandee && !CopieVue && CopiesFaites > 0) {
          CopieVue = true;
          PourChaque([](TypeFlux& F) { F.ALaCopie = Repondues(F); });
        }
        ProchaineLecture = Maintenant + std::chrono::milliseconds(10);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ProcessusServeur->Signaler(SIGKILL);
    ProcessusServeur->Attendre(Patience);
    if (ParReponses && !Atteint) {
      ++Bilan.EssaisTropCourts;
      ADD_FAILURE() << "after " << Patience << " s, " << Total << " answers (" << ReponsesVoulues << " drawn)"
                    << (AttendreEnregistrement && !EnregistrementVu ? ", no save made" : "")
                    << (AttendreCopie && !CopieVue ? ", no copy made" : "");
    }
    for (auto& F : EnCours)
      if (F) Envoyes.push_back(std::move(*F));
    for (auto& F : Envoyes) Bilan.Refuses += NoterReponses(F);
    int Enregistrements = 0, Copies = 0;
    {
      // What the write-through says of rows it could not place: every request of the harness names
      // a row that is there.
      const std::string Trace =
          LireFichierEssai((fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur).string());
      std::istringstream Lignes(Trace.size() > LuTrace ? Trace.substr(LuTrace) : std::string());
      for (std::string Ligne; std::getline(Lignes, Ligne);)
        if (Ligne.find("aucun emplacement") != std::string::npos || Ligne.find("en attente") != std::string::npos)
          std::cout << "crash: trial " << Essai << ", server: " << Ligne << std::endl;
    }
    Faits(LuTrace, Enregistrements, Copies);
    Bilan.Enregistrements += Enregistrements;
    Bilan.Copies += Copies;

    // The killed server's lock file stays behind, but its lock went with the process: nothing keeps
    // the next one out.
    EXPECT_TRUE(fs::exists(fs::path(Planning).replace_extension(ExtensionVerrou)));
    EXPECT_FALSE(VerrouBaseTenuAilleurs(Planning));
    Bilan.LignesDechirees += LignesDechirees(ValeursEnvoyees);
    TypeEtat Trouve;
    if (!Relire(Trouve, Planning)) {
      ++Bilan.OuverturesRefusees;
      ADD_FAILURE() << "the base left does not open: " << Boite.Dernier();
      break;
    }
    // What a replacement of the base's files cut by the kill left (its temporary file) went when the
    // lock was taken over; the copy's are the copy's, gone when its own lock is next taken over.
    Bilan.Temporaires += TemporairesDeLaBase();
    // A change answered is made, the first one unanswered of each client may be, the others are not.
    // Every row keeps its slot, through saves too (other rows and the clients know it by it).
    const auto AuKill = [](const TypeFlux& F, size_t k) {
      if (F.Changements[k].Repondu) return TypeSort::Fait;
      return k == 0 || F.Changements[k - 1].Repondu ? TypeSort::Incertain : TypeSort::NonFait;
    };
    std::set<int32_t> Reglages;
    std::set<std::string> SitesIncertains;
    const std::vector<TypeAttente> Attentes = Modele(Etat, Envoyes, AuKill, Reglages, SitesIncertains);
    if (std::getenv("KY_DEBUG_CRASH"))
      for (const auto& F : Envoyes)
        for (size_t k = 0; k < F.Changements.size(); ++k)
          if (AuKill(F, k) == TypeSort::Incertain) std::cout << "in flight: " << F.Changements[k].Ligne << std::endl;
    Bilan.LignesVerifiees += static_cast<int>(Trouve.Lignes.size());
    int Pertes = 0;
    Bilan.Ecarts += Comparer(Trouve, Etat, Attentes, Reglages, "base after the kill", Pertes);
    Bilan.Ecarts += ComparerRequetes(Trouve, Etat, Envoyes, AuKill, "base after the kill", Pertes, Bilan.EnPartie);
    Bilan.Pertes += Pertes;
    for (const auto& F : Envoyes)
      for (size_t k = 0; k < F.Changements.size(); ++k) {
        const TypeChangement& C = F.Changements[k];
        if (AuKill(F, k) == TypeSort::NonFait) continue;
        ++Bilan.Requetes;
        // A site's insert or deletion writes its journeys with every other site too.
        Bilan.RequetesMultiples += C.Cours || (C.Site && C.Operation != 1);
      }
    // The requests of the trial on the rows found wrong, to tell what happened to them.
    for (const auto& F : Envoyes)
      for (size_t k = 0; k < F.Changements.size(); ++k) {
        const TypeChangement& C = F.Changements[k];
        const uint32_t Slot = C.Avant ? C.Avant->Slot : C.SlotRepondu;
        if (C.Reglage || C.Cours || !SlotsEnEcart.count({C.Site, Slot})) continue;
        static const char* const Sorts[] = {"answered", "in flight", "not sent"};
        std::cout << "crash: trial " << Essai << ", request " << C.Ligne << " on slot " << Slot << ": "
                  << Sorts[static_cast<int>(AuKill(F, k))] << std::endl;
      }
    SlotsEnEcart.clear();
    // A copy made whole opens as a base of its own, holding what was answered before it was asked
    // and nothing sent after it was seen made (a copy cut short by the kill may not open).
    if (Copies > 0) {
      TypeEtat EtatCopie;
      if (Relire(EtatCopie, Copie)) {
        ++Bilan.CopiesOuvertes;
        const auto ALaCopie = [](const TypeFlux& F, size_t k) {
          const size_t Bas = F.ApresSignalCopie ? 0 : F.AuSignalCopie.value_or(0);
          const size_t Haut = F.ApresCopie ? 0 : F.ALaCopie ? *F.ALaCopie + 1 : F.Changements.size();
          return k < Bas ? TypeSort::Fait : k < Haut ? TypeSort::Incertain : TypeSort::NonFait;
        };
        std::set<int32_t> ReglagesCopie;
        std::set<std::string> SitesCopie;
        const std::vector<TypeAttente> AttentesCopie = Modele(Etat, Envoyes, ALaCopie, ReglagesCopie, SitesCopie);
        int PertesCopie = 0;
        Bilan.CopiesEcarts +=
            Comparer(EtatCopie, Etat, AttentesCopie, ReglagesCopie, "copy", PertesCopie);
        Bilan.CopiesEcarts += ComparerRequetes(EtatCopie, Etat, Envoyes, ALaCopie, "copy", PertesCopie, Bilan.EnPartie);
      } else {
        ADD_FAILURE() << "the copy made does not open: " << Boite.Dernier();
      }
    }
    EXPECT_LE(Trouve.Reglage, ValeurReglage) << "a setting nobody sent";
    ValeurReglage = std::max(ValeurReglage, Trouve.Reglage);
    for (const auto& F : Envoyes)
      for (const auto& C : F.Changements) {
        if (!C.Repondu) continue;
        ++Bilan.Repondus;
        Bilan.RepondusQuatreClients += QuatreClients;
        if (C.Reglage)
          ++Bilan.Reglages;
        else if (C.Cours)
          ++(C.Operation == 0 ? Bilan.CoursCopies : Bilan.CoursSupprimes);
        else
          ++Bilan.ParOperation[C.Site][C.Operation];
      }
    Bilan.Retrouves = Bilan.Repondus - Bilan.Pertes;
    // What was found settles what was uncertain: the next trial starts from it.
    Etat = std::move(Trouve);
  }
  std::cout << "crash: mode " << Mode << ", trials " << Bilan.Essais << ", changes answered " << Bilan.Repondus
            << ", found after restart " << Bilan.Retrouves << ", losses " << Bilan.Pertes << ", torn rows "
            << Bilan.LignesDechirees << ", refused opens " << Bilan.OuverturesRefusees << ", rows compared "
            << Bilan.LignesVerifiees << ", differences from the model " << Bilan.Ecarts << " (in copies "
            << Bilan.CopiesEcarts << "), requests checked " << Bilan.Requetes << ", of several rows "
            << Bilan.RequetesMultiples << ", found in part " << Bilan.EnPartie
            << " (inserts, changes, deletions answered: weightings " << Bilan.ParOperation[0][0] << "/"
            << Bilan.ParOperation[0][1] << "/" << Bilan.ParOperation[0][2] << ", sites " << Bilan.ParOperation[1][0] << "/"
            << Bilan.ParOperation[1][1] << "/" << Bilan.ParOperation[1][2] << ", courses copied/deleted with their resource rows "
            << Bilan.CoursCopies << "/" << Bilan.CoursSupprimes << "; header settings " << Bilan.Reglages
            << "; refused requests " << Bilan.Refuses << "; whole saves made " << Bilan.Enregistrements << " in "
            << Bilan.EssaisEnregistrement << " trials, copies made " << Bilan.Copies << " in " << Bilan.EssaisCopie
            << " trials, reopened " << Bilan.CopiesOuvertes << "; temporary files left " << Bilan.Temporaires
            << "; with " << ClientsSecondePhase << " clients: trials " << Bilan.EssaisQuatreClients
            << ", changes answered " << Bilan.RepondusQuatreClients << ")" << std::endl;
  EXPECT_GT(Bilan.Repondus, 0);
  EXPECT_GT(Bilan.RequetesMultiples, 0);
  EXPECT_EQ(Bilan.EnPartie, 0);
  EXPECT_EQ(Bilan.EssaisTropCourts, 0);
  // A run whose trials asked saves or copies checks at least one of each made.
  if (Bilan.EssaisEnregistrement > 0) {
    EXPECT_GT(Bilan.Enregistrements, 0) << "no save made in the run";
  }
  if (Bilan.EssaisCopie > 0) {
    EXPECT_GT(Bilan.Copies, 0) << "no copy made in the run";
  }
  EXPECT_EQ(Bilan.LignesDechirees, 0);
  EXPECT_EQ(Bilan.OuverturesRefusees, 0);
  EXPECT_EQ(Bilan.CopiesOuvertes, Bilan.Copies);
  EXPECT_EQ(Bilan.Temporaires, 0);
  EXPECT_EQ(Bilan.CopiesEcarts, 0);
  EXPECT_EQ(Bilan.Ecarts, 0);
  // A process killed loses nothing in any policy (the system keeps what it wrote); only a power loss
  // may take what policy 0 left unsynced.
  EXPECT_EQ(Bilan.Pertes, 0);
}

#ifdef KY_BIBLIOTHEQUE_APPELS
// The moments a sweep kills the server in: a whole save, a copy, a rewrite of the header (a setting),
// a request that inserts a site with its journeys to every other site, one that copies a course with
// its resource rows and one that deletes a course with them (each one turn of many rows, its batch
// written to the write-ahead log, then its rows in place), a copy of a course followed by the
// checkpoint the idle server makes (the table files flushed, the log emptied), the opening of a
// base whose log holds batches a killed server left (their replay into the table files), and the
// opening of a base whose backup and archive are due: the daemon makes both at once, over a former
// backup and the day's former archive.
enum class TypeScenario { Enregistrement, Copie, EnTete, Site, CopieCours, SuppressionCours, PointControle, Rejeu,
                          Sauvegardes };

class CrashBalaye : public Crash {
 protected:
  // The counts of the watched calls by kind, as the recorder last wrote them.
  static std::map<std::string, unsigned long> Comptes(const fs::path& Fichier) {
    std::map<std::string, unsigned long> Resultat;
    std::istringstream Lignes(LireFichierEssai(Fichier.string()));
    std::string Nom;
    unsigned long N = 0;
    while (Lignes >> Nom >> N) Resultat[Nom] = N;
    return Resultat;
  }

  // The trials' folder made again as Depart holds it.
  void Restaurer(const fs::path& Depart) const {
    const fs::path Essais = fs::path(Dossier.Chemin()) / "essais";
    fs::remove_all(Essais);
    fs::copy(Depart, Essais, fs::copy_options::recursive);
  }

  // The daemon started with the recorder: counting into Compte, killing before the call Tuer
  // ("pwrite:12") when given. The recorder is not handed to the other programs.
  bool DemarrerAvecAppels(const fs::path& Compte, const std::string& Tuer) {
    LancerDemon(Planning, {{"LD_PRELOAD", KY_BIBLIOTHEQUE_APPELS},
                           {"KY_APPELS_DOSSIERS", fs::path(Dossier.Chemin()) / "essais"},
                           {"KY_APPELS_COMPTE", Compte},
                           {"KY_APPELS_TUER", Tuer}});
    // A daemon killed while it starts never says it is ready.
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(DelaiPret);
    while (std::chrono::steady_clock::now() < Limite) {
      if (Notifications->Attendre("READY=1", std::chrono::milliseconds(50))) return true;
      if (ProcessusServeur->Fini()) return false;
    }
    return false;
  }

  // The scenario asked of the running daemon; Client receives the client of a header rewrite.
  void Declencher(TypeScenario Scenario, int32_t Valeur, std::optional<TypeFlux>& Client) {
    if (Scenario == TypeScenario::Enregistrement) ProcessusServeur->Signaler(SIGUSR1);
    if (Scenario == TypeScenario::Copie) ProcessusServeur->Signaler(SIGUSR2);
    if (Scenario == TypeScenario::EnTete) {
      Client.emplace();
      TypeChangement C;
      C.Reglage = true;
      C.Valeur = Valeur;
      C.Ligne = "0x80320208 " + std::to_string(Valeur);
      Client->Changements.push_back(C);
      Lancer(*Client);
    }
    if (Scenario == TypeScenario::Site || Scenario == TypeScenario::CopieCours ||
        Scenario == TypeScenario::SuppressionCours || Scenario == TypeScenario::PointControle) {
      Client.emplace();
      Client->Changements.push_back(Requete(Scenario));
      Lancer(*Client);
    }
  }

  // The request of a scenario of one request: the site's insert, or the copy of the first course
  // copied, or the deletion of CoursSupprime, a course of the harness.
  TypeChangement Requete(TypeScenario Scenario) const {
    if (Scenario == TypeScenario::Site) return NouveauSite();
    TypeChangement C;
    C.Cours = true;
    C.Operation = Scenario == TypeScenario::SuppressionCours ? 2 : 0;
    C.CoursVise = C.Operation == 0 ? Sources.front() : CoursSupprime;
    C.Ligne = C.Operation == 0 ? LigneCopieCours(C.CoursVise) : LigneSuppressionCours(C.CoursVise);
    return C;
  }

  // The insert of the sweep's site: its name, a filler byte, its colour.
  static TypeChangement NouveauSite() {
    TypeChangement C;
    C.Site = true;
    C.Cle = C.Nouvelle = PrefixeSite + "BALAYE";
    std::vector<uint8_t> D;
    AjouterCourte(D, C.Cle, LongueurNomSite);
    D.push_back(0);
    AjouterLE(D, 0x123456);
    C.Apres = TypeLigne{true, C.Cle};
    C.Apres->Couleur = 0x123456;
    C.Ligne = "0x80300100 0 " + Hexa(D);
    return C;
  }

  // Whether the scenario is done: the trace says so (after Depuis bytes), or the client was answered
  // (and for a checkpoint, the log emptied: its header alone).
  bool Fait(TypeScenario Scenario, size_t Depuis, std::optional<TypeFlux>& Client) const {
    if (Scenario == TypeScenario::PointControle) {
      std::error_code Erreur;
      const auto Taille = fs::file_size(fs::path(Planning).replace_extension(ExtensionJournal), Erreur);
      return Repondues(*Client) > 0 && !Erreur && Taille == TailleEnteteJournal;
    }
    if (Client) return Repondues(*Client) > 0;
    int Enregistrements = 0, Copies = 0;
    Faits(Depuis, Enregistrements, Copies);
    return (Scenario == TypeScenario::Enregistrement ? Enregistrements : Copies) > 0;
  }

  // Changes sent on the running server by one client, all answered; the base then read back.
  void Appliquer(TypeEtat& Etat, int Nombre) {
    ASSERT_TRUE(Demarrer()) << Notifications->Vus << ProcessusServeur->Erreur();
    TypeFlux Flux;
    std::vector<size_t> Libres(Etat.Lignes.size());
    for (size_t i = 0; i < Libres.size(); ++i) Libres[i] = i;
    CompterCours(Etat);
    for (int k = 0; k < Nombre; ++k) Flux.Changements.push_back(Nouveau(Etat, Libres));
    Lancer(Flux);
    Flux.Processus->Attendre(Patience);
    EXPECT_EQ(Repondues(Flux), Flux.Changements.size()) << Flux.Processus->Erreur();
    ProcessusServeur->Signaler(SIGTERM);
    ASSERT_EQ(ProcessusServeur->Attendre(Patience), 0) << ProcessusServeur->Erreur();
    ASSERT_TRUE(Relire(Etat, Planning));
  }

  // Whether the trace, after its first Depuis bytes, says a backup and an archive made (waited for
  // within the patience: the daemon makes them as it opens the base).
  static bool CopiesFaites(const fs::path& Trace, size_t Depuis) {
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(Patience);
    do {
      const std::string Texte = LireFichierEssai(Trace.string());
      std::istringstream Lignes(Texte.size() > Depuis ? Texte.substr(Depuis) : std::string());
      bool Sauvegarde = false, Archive = false;
      for (std::string Ligne; std::getline(Lignes, Ligne);) {
        if (!Ligne.empty() && Ligne.back() == '\r') Ligne.pop_back();
        if (Ligne.size() < 9 || Ligne.compare(Ligne.size() - 9, 9, " : faite.") != 0) continue;
        Sauvegarde |= Ligne.find("Sauvegarde de la base vers ") != std::string::npos;
        Archive |= Ligne.find("Archivage de la base vers ") != std::string::npos;
      }
      if (Sauvegarde && Archive) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < Limite);
    return false;
  }

  // The backup and the archive folders of the trials' base.
  fs::path DossierSauvegardes() const { return fs::path(Dossier.Chemin()) / "essais" / "sauvegardes"; }
  fs::path DossierArchives() const { return fs::path(Dossier.Chemin()) / "essais" / "archives"; }

  // The trials' base (not served) made to back itself up and archive itself as soon as it opens.
  bool RendreCopiesDues() {
    if (!LireLaBase(Planning)) return false;
    ParametresSauvegarde.Active = ParametresArchivage.Active = true;
    ParametresSauvegarde.FrequenceHeures = 4;
    ParametresSauvegarde.Repertoire = DossierSauvegardes().string();
    ParametresArchivage.Repertoire = DossierArchives().string();
    ParametresArchivage.NombreArchives = 15;
    ParametresSauvegarde.ProchaineSauvegarde = ParametresArchivage.ProchainArchivage = 1.0;
    const bool Ecrit = EcrirePreferences();
    FermerBase();
    return Ecrit;
  }

  // The table files of a copy in Chemin, by name, its header (which holds the dates of the next
  // copies, so differs from run to run), any lock and the switch's mark left out.
  static std::map<std::string, std::string> TablesCopie(const fs::path& Chemin, const std::string& Nom) {
    std::map<std::string, std::string> Tables;
    if (!fs::is_directory(Chemin)) return Tables;
    for (const auto& Entree : fs::directory_iterator(Chemin)) {
      const std::string F = Entree.path().filename().string();
      const std::string Extension = Entree.path().extension().string();
      // A mark (or its temporary file) is the switch's, no file of the copy.
      if (Entree.is_regular_file() && F.rfind(Nom, 0) == 0 && Extension != ExtensionBase && Extension != ".verrou" &&
          F.find(".conversion") == std::string::npos)
        Tables[F] = LireFichierEssai(Entree.path().string());
    }
    return Tables;
  }

  // The backup's and the day's archive's tables.
  struct TypeCopies {
    std::map<std::string, std::string> Sauvegarde, Archive;
  };
  TypeCopies LireCopies(const std::string& Jour) const {
    return {TablesCopie(DossierSauvegardes(), "planning_SAUV."), TablesCopie(DossierArchives() / Jour, "planning_ARCH.")};
  }

  uint32_t CoursSupprime = 0;
};

// The server killed just before each of the calls that change files of a whole save, of a copy and of
// a header rewrite, every one once (or, with a number as KY_BALAYAGE_CRASH, that many of each kind
// spread evenly from the first to the last: 3, the first, the middle and the last; 1, the middle):
// the base left opens (after the server started on it again) with every row, every
// other table and the header's setting as before (the setting either value while its rewrite was cut).
TEST_F(CrashBalaye, UnServeurTueAChaqueAppelDUnEnregistrementGardeLaBase) {
  const char* Reglage = std::getenv("KY_BALAYAGE_CRASH");
  const std::string Balayage = Reglage && *Reglage ? Reglage : "tout";
  if (Balayage == "0") GTEST_SKIP() << "no sweep asked";
  const size_t ParSorte = Balayage == "tout" ? SIZE_MAX : static_cast<size_t>(std::strtoul(Balayage.c_str(), nullptr, 10));
  Hasard.seed(1);
  // The server's first opening completes the new base, saved; then rows inserted, changed and deleted leave
  // holes in both tables, so that a save moves rows.
  ASSERT_TRUE(Demarrer()) << Notifications->Vus << ProcessusServeur->Erreur();
  ASSERT_TRUE(EnregistrerEtArreter(fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur))
      << ProcessusServeur->Erreur();
  TypeEtat Depart;
  ASSERT_TRUE(Relire(Depart, Planning));
  for (const auto& Cours : Depart.Rangees.Cours) CoursDemo.insert(Cours.first);
  Sources = SourcesCours(Depart.Rangees);
  Appliquer(Depart, 40);
  Appliquer(Depart, 40);
  for (const auto& Cours : Depart.Rangees.Cours)
    if (!CoursDemo.count(Cours.first)) CoursSupprime = Cours.first;
  ASSERT_NE(CoursSupprime, 0u) << "no course of the harness to delete";
  const fs::path Essais = fs::path(Dossier.Chemin()) / "essais";
  const fs::path Origine = fs::path(Dossier.Chemin()) / "depart";
  fs::copy(Essais, Origine, fs::copy_options::recursive);
  // The start of the replay: the server killed as soon as a copy of a course, a site's insert and a
  // weighting's change were answered, before its idle checkpoint, leaves them in its log; all three
  // must be found after any kill during their replay (EtatJournal: the base once replayed).
  const fs::path OrigineJournal = fs::path(Dossier.Chemin()) / "depart-journal";
  TypeEtat EtatJournal;
  {
    TypeFlux Flux;
    Flux.Changements = {Requete(TypeScenario::CopieCours), Requete(TypeScenario::Site)};
    std::vector<size_t> Libres{0};
    while (Flux.Changements.size() < 3) {
      const TypeChangement C = Nouveau(Depart, Libres);
      if (!C.Cours && !C.Site) Flux.Changements.push_back(C);
    }
    // A machine so slow that the idle checkpoint came first (a second after the answers) tries again.
    const fs::path Log = fs::path(Planning).replace_extension(ExtensionJournal);
    for (int Essai = 0; Essai < 10 && !(fs::exists(Log) && fs::file_size(Log) > TailleEnteteJournal); ++Essai) {
      Restaurer(Origine);
      ASSERT_TRUE(Demarrer()) << Notifications->Vus << ProcessusServeur->Erreur();
      Lancer(Flux);
      while (!Flux.Processus->Fini()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ProcessusServeur->Signaler(SIGKILL);
      ProcessusServeur->Attendre(Patience);
      EXPECT_EQ(NoterReponses(Flux), 0);
    }
    ASSERT_TRUE(fs::exists(Log) && fs::file_size(Log) > TailleEnteteJournal) << "the log holds no batch";
    fs::copy(Essais, OrigineJournal, fs::copy_options::recursive);
    ASSERT_TRUE(Relire(EtatJournal, Planning));
    int Pertes = 0, EnPartieJournal = 0;
    std::set<int32_t> Reglages{Depart.Reglage};
    std::set<std::string> Aucun;
    const auto Repondu = [](const TypeFlux&, size_t) { return TypeSort::Fait; };
    std::vector<TypeFlux> Replay;
    Replay.push_back(std::move(Flux));
    EXPECT_EQ(Comparer(EtatJournal, Depart, Modele(Depart, Replay, Repondu, Reglages, Aucun), Reglages, "replayed", Pertes) +
                  ComparerRequetes(EtatJournal, Depart, Replay, Repondu, "replayed", Pertes, EnPartieJournal),
              0);
  }
  const fs::path Compte = fs::path(Dossier.Chemin()) / "comptes";
  const fs::path Trace = fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur;
  // The backups' start: the base backed up and archived once by the daemon, then changed, its next
  // backup and archive due again. Ancien: the former copies; Nouveau: those of the base as it is
  // now (the sweep's count run makes them). A copy's files are flushed alike in every sync policy of
  // the write-through: swept in policy 1 only.
  const bool AvecCopies = Mode == 1;
  const fs::path OrigineSauvegardes = fs::path(Dossier.Chemin()) / "depart-sauvegardes";
  // The same base, its copies not due: its opening's calls are those the kills skip.
  const fs::path OrigineSansCopies = fs::path(Dossier.Chemin()) / "depart-sans-copies";
  TypeEtat EtatSauvegardes;
  TypeCopies Ancien, Nouveau;
  std::string Jour;
  if (AvecCopies) {
    Restaurer(Origine);
    ASSERT_TRUE(RendreCopiesDues()) << Boite.Dernier();
    const size_t Depuis = fs::exists(Trace) ? fs::file_size(Trace) : 0;
    ASSERT_TRUE(Demarrer()) << Notifications->Vus << ProcessusServeur->Erreur();
    ASSERT_TRUE(CopiesFaites(Trace, Depuis)) << "no backup and archive at the opening:\n"
                                             << LireFichierEssai(Trace.string()).substr(Depuis);
    ProcessusServeur->Signaler(SIGTERM);
    ASSERT_EQ(ProcessusServeur->Attendre(Patience), 0) << ProcessusServeur->Erreur();
    for (const auto& Entree : fs::directory_iterator(DossierArchives())) Jour = Entree.path().filename().string();
    Ancien = LireCopies(Jour);
    ASSERT_GT(Ancien.Sauvegarde.size(), 40u);
    ASSERT_EQ(Ancien.Sauvegarde.size(), Ancien.Archive.size());
    EtatSauvegardes = Depart;
    Appliquer(EtatSauvegardes, 10);
    fs::copy(Essais, OrigineSansCopies, fs::copy_options::recursive);
    ASSERT_TRUE(RendreCopiesDues()) << Boite.Dernier();
    ASSERT_TRUE(Relire(EtatSauvegardes, Planning));
    fs::copy(Essais, OrigineSauvegardes, fs::copy_options::recursive);
  }
  int Tues = 0, TuesDedans = 0, Ecarts = 0, Refus = 0, Temporaires = 0, EnPartie = 0;
  int CopiesMelees = 0, CopiesNouvelles = 0;  // backups and archives left mixed; backups found new
  for (const TypeScenario Scenario :
       {TypeScenario::Enregistrement, TypeScenario::Copie, TypeScenario::EnTete, TypeScenario::Site,
        TypeScenario::CopieCours, TypeScenario::SuppressionCours, TypeScenario::PointControle, TypeScenario::Rejeu,
        TypeScenario::Sauvegardes}) {
    if (Scenario == TypeScenario::Sauvegardes && !AvecCopies) continue;
    const char* Nom = Scenario == TypeScenario::Enregistrement ? "save"
                      : Scenario == TypeScenario::Copie        ? "copy"
                      : Scenario == TypeScenario::EnTete       ? "header"
                      : Scenario == TypeScenario::Site         ? "site"
                      : Scenario == TypeScenario::CopieCours   ? "course copied"
                      : Scenario == TypeScenario::SuppressionCours ? "course deleted"
                      : Scenario == TypeScenario::PointControle    ? "checkpoint"
                      : Scenario == TypeScenario::Rejeu            ? "replay at opening"
                                                                   : "backup and archive at opening";
    SCOPED_TRACE(Nom);
    // The replay's calls are the opening's, up to "ready", from the base its log goes with.
    // So are the backup's and the archive's, made as the base opens.
    const bool Copies = Scenario == TypeScenario::Sauvegardes;
    const bool Ouverture = Scenario == TypeScenario::Rejeu || Copies;
    const fs::path& Source = Copies ? OrigineSauvegardes : Ouverture ? OrigineJournal : Origine;
    const TypeEtat& Reference = Copies ? EtatSauvegardes : Ouverture ? EtatJournal : Depart;
    const int32_t Valeur = Depart.Reglage + 1;
    // The count: the calls made up to "ready", then up to the scenario's end.
    Restaurer(Source);
    const size_t AuDemarrage = fs::exists(Trace) ? fs::file_size(Trace) : 0;
    ASSERT_TRUE(DemarrerAvecAppels(Compte, "")) << ProcessusServeur->Erreur();
    const auto Avant = Comptes(Compte);
    // The new copies as the count's run made them; their calls come after those of the opening (of
    // the same base, its copies not due).
    std::map<std::string, unsigned long> AvantCopies;
    if (Copies) {
      ProcessusServeur->Signaler(SIGKILL);
      ProcessusServeur->Attendre(Patience);
      ASSERT_TRUE(CopiesFaites(Trace, AuDemarrage)) << "no backup and archive at the opening";
      Nouveau = LireCopies(Jour);
      ASSERT_NE(Nouveau.Sauvegarde, Ancien.Sauvegarde);
      ASSERT_NE(Nouveau.Archive, Ancien.Archive);
      Restaurer(OrigineSansCopies);
      ASSERT_TRUE(DemarrerAvecAppels(Compte, "")) << ProcessusServeur->Erreur();
      AvantCopies = Comptes(Compte);
    }
    std::optional<TypeFlux> Client;
    size_t Depuis = fs::exists(Trace) ? fs::file_size(Trace) : 0;
    if (!Ouverture) {
      Declencher(Scenario, Valeur, Client);
      const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(Patience);
      while (!Fait(Scenario, Depuis, Client) && std::chrono::steady_clock::now() < Limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ASSERT_TRUE(Fait(Scenario, Depuis, Client)) << Nom << " not done";
    }
    const auto Apres = Comptes(Compte);
    ProcessusServeur->Signaler(SIGKILL);
    ProcessusServeur->Attendre(Patience);
    if (Client) Client->Processus->Attendre(Patience);
    for (const char* Sorte : {"pwrite", "write", "fsync", "fdatasync", "rename", "unlink"}) {
      // A sample of the copies' calls keeps to their writes, flushes, renames and deletions (each
      // file's fdatasync comes with its fsync).
      if (Copies && ParSorte != SIZE_MAX && (std::strcmp(Sorte, "pwrite") == 0 || std::strcmp(Sorte, "fdatasync") == 0))
        continue;
      const auto& Debut = Copies ? AvantCopies : Avant;
      const unsigned long Premier = Debut.count(Sorte) && (!Ouverture || Copies) ? Debut.at(Sorte) + 1 : 1;
      const auto& Fin = Ouverture ? Avant : Apres;
      const unsigned long Dernier = Fin.count(Sorte) ? Fin.at(Sorte) : 0;
      if (Dernier < Premier) continue;
      const unsigned long Nombre = Dernier - Premier + 1;
      std::cout << "crash sweep: " << Nom << ", " << Nombre << " " << Sorte << " calls" << std::endl;
      std::set<unsigned long> Rangs;
      const size_t Voulus = std::min<size_t>(ParSorte, Nombre);
      for (size_t i = 0; i < Voulus; ++i)
        Rangs.insert(Premier + (Voulus == 1 ? (Nombre - 1) / 2 : i * (Nombre - 1) / (Voulus - 1)));
      for (const unsigned long Rang : Rangs) {
        const std::string Tuer = std::string(Sorte) + ":" + std::to_string(Rang);
        SCOPED_TRACE("killed before " + Tuer);
        Restaurer(Source);
        ++Tues;
        std::optional<TypeFlux> ClientTue;
        const bool Pret = DemarrerAvecAppels(Compte, Tuer);
        TuesDedans += Ouverture && !Pret;
        if (Pret && !Ouverture) {
          Depuis = fs::exists(Trace) ? fs::file_size(Trace) : 0;
          Declencher(Scenario, Valeur, ClientTue);
          const auto Fin = std::chrono::steady_clock::now() + std::chrono::seconds(Patience);
          bool Mort = false;
          while (!(Mort = ProcessusServeur->Fini()) && !Fait(Scenario, Depuis, ClientTue) &&
                 std::chrono::steady_clock::now() < Fin)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          TuesDedans += Mort;
        }
        ProcessusServeur->Signaler(SIGKILL);
        ProcessusServeur->Attendre(Patience);
        if (ClientTue) ClientTue->Processus->Attendre(Patience);
        // The backup and the day's archive are each the former copy or the new one, whole: a backup
        // whose switch was begun (its mark there) once completed, as its opening would.
        if (Copies) {
          const fs::path Sauvegarde = DossierSauvegardes() / "planning_SAUV.SMP";
          const bool Marque = ConversionInterrompue(Sauvegarde.string());
          if (Marque) {
            EXPECT_TRUE(ReprendreConversionInterrompue(Sauvegarde.string())) << Boite.Dernier();
          }
          const TypeCopies Laisse = LireCopies(Jour);
          const bool SauvegardeEntiere =
              Laisse.Sauvegarde == Nouveau.Sauvegarde || (!Marque && Laisse.Sauvegarde == Ancien.Sauvegarde);
          const bool ArchiveEntiere = Laisse.Archive == Nouveau.Archive || Laisse.Archive == Ancien.Archive;
          CopiesMelees += !SauvegardeEntiere + !ArchiveEntiere;
          CopiesNouvelles += Laisse.Sauvegarde == Nouveau.Sauvegarde;
          EXPECT_TRUE(SauvegardeEntiere) << "the backup left holds files of two copies";
          EXPECT_TRUE(ArchiveEntiere) << "the day's archive left holds files of two copies";
        }
        // The server starts again on what the kill left, then the base is read back.
        if (!Demarrer()) {
          ++Refus;
          const std::string Texte = LireFichierEssai(Trace.string());
          ADD_FAILURE() << "the server did not start again\n" << Notifications->Vus << ProcessusServeur->Erreur()
                        << "\nthe end of its trace:\n" << Texte.substr(Texte.size() - std::min<size_t>(Texte.size(), 3000));
          continue;
        }
        ProcessusServeur->Signaler(SIGTERM);
        ProcessusServeur->Attendre(Patience);
        // What the cut replacement left went when the lock was taken over.
        Temporaires += TemporairesDeLaBase();
        TypeEtat Trouve;
        if (!Relire(Trouve, Planning)) {
          ++Refus;
          ADD_FAILURE() << "the base left does not open: " << Boite.Dernier();
          continue;
        }
        std::set<int32_t> Reglages{Reference.Reglage};
        if (Scenario == TypeScenario::EnTete) Reglages.insert(Valeur);
        std::set<int32_t> Rien;
        std::set<std::string> Aucun;
        int Pertes = 0;
        // The site inserted is there with every journey, or absent with none; the course copied or
        // deleted is there with every resource row, or absent with none; answered, there. After a
        // replay cut short, the base as once replayed: nothing lost, nothing twice.
        std::vector<TypeFlux> Envoye(ClientTue ? 1 : 0);
        if (ClientTue && Scenario != TypeScenario::EnTete) {
          Envoye[0].Changements.push_back(Requete(Scenario));
          Envoye[0].Processus = std::move(ClientTue->Processus);
          NoterReponses(Envoye[0]);
        }
        const auto Sort = [](const TypeFlux& F, size_t k) {
          return F.Changements[k].Repondu ? TypeSort::Fait : TypeSort::Incertain;
        };
        const auto Attentes = Modele(Reference, Envoye, Sort, Rien, Aucun);
        Ecarts += Comparer(Trouve, Reference, Attentes, Reglages, "base", Pertes);
        Ecarts += ComparerRequetes(Trouve, Reference, Envoye, Sort, "base", Pertes, EnPartie);
      }
    }
  }
  std::cout << "crash sweep: mode " << Mode << ", kills " << Tues << ", inside the scenario "
            << TuesDedans << ", differences from the model " << Ecarts << ", refused opens " << Refus
            << ", temporary files left " << Temporaires << ", requests found in part " << EnPartie
            << ", backups and archives left mixed " << CopiesMelees << " (backups found new " << CopiesNouvelles
            << ")" << std::endl;
  EXPECT_GT(TuesDedans, 0);
  EXPECT_EQ(EnPartie, 0);
  EXPECT_EQ(Ecarts, 0);
  EXPECT_EQ(Refus, 0);
  EXPECT_EQ(Temporaires, 0);
  EXPECT_EQ(CopiesMelees, 0);
}
#endif

}  // namespace
