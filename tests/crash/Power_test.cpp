// Power-loss trials: the crash workload (flux clients changing weightings, sites with their
// journeys, copies of courses with their resource rows and deletions of them, and a setting of the
// header, whole saves and copies asked by signal) runs under the recorder of the calls that
// change files (Appels.cpp), in phases each ended by SIGKILL and followed by a new daemon on the
// same base. Then cut points are drawn, at every kind of flush, between two writes not flushed yet and
// at random, and for each the
// replayer (Rejeu.h) builds a state a power loss there may leave; the base of that state is opened
// through the base lifecycle in this process (the daemon's own load code), and
//   - it opens, its header whole;
//   - every table no trial changes is byte for byte as at the start, before the opening (which may
//     write a table anew from what it loaded: the loader accepts a truncated or emptied file) and
//     after it; files of the base that are no table (a log beside it) are not compared;
//   - the trials' two tables and the journeys, read after the opening (which replays into them what
//     a log beside the base holds) both through the loader and from the files, agree; the files are
//     whole rows (but a last row appended in flight and torn, which the loader leaves out), each slot
//     free or a row; no value nobody sent, no key or site number twice; every
//     other row and the journeys between them as at the start; each trial's row with every field its
//     change set (slot, number, reserved byte, colour), each journey of a trial's site of code 0;
//   - each request is wholly there or wholly absent: every course of the trials a whole copy of a
//     course of the start, with every resource row of it, no resource row or journey naming a
//     course or a site that is not there, every site with its journeys each way with every other
//     site (the files read after the opening), in every policy;
//   - every change answered before the cut is there (sync policies 1 and 2; policy 0 counts its
//     losses), unless a later phase had started changing the same row before the cut; a site answered
//     inserted has its journeys with every site of the demonstration;
//   - the header's setting is at least the last value answered before the cut;
//   - a copy the trace said made before the cut (and no newer copy asked since) opens, whole, with
//     every change answered before it was asked; a phase that copies asks its copy once it has
//     answers, and each copy checked holds some (a run that checks no copy fails).
//   - then the daemon serves it (its own opening, the lock taken over) and stops cleanly.
//
// "Answered before the cut": the harness reads the clients' output as it comes and stamps each
// answer line with CLOCK_MONOTONIC when it reads it; the recorder stamps each call with the same
// clock before making it, under its lock. A reply is sent after the calls its change needed, and
// read after it is sent: every call it needed bears an earlier time than its stamp. So a change
// whose stamp is earlier than the time of the first call left out by the cut had all its calls kept
// by the log's prefix. The stamp being late only leaves some answered changes unchecked, never
// checks one too many. The trace's lines ("...: faite.") are calls in the log too: a copy said made
// before the cut is one whose line lies before it.
//
// A second trial does the same for the safe conversion of an older base at its opening, and for the
// automatic backup and archive the daemon makes at once when they are due: at every state the base
// opens with the same subjects (as it was or as converted: its opening converts it, never half), and
// a backup or an archive the trace said made before the cut opens with them too.
//
// Settings (environment): KY_SYNCHRONISATION_POWER, the sync policy (1); POWER_CUTS, the states
// tried (200); KY_PHASES_POWER, the phases recorded (6); KY_GRAINE_POWER, the seed (printed);
// KY_GARDER_POWER, a folder where the first failing state is kept with its log.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/EnteteBase.h"
#include "model/placement/Sites.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/Ponderations.h"
#include "platform/Reglages.h"
#include "runtime/Octets.h"
#include "runtime/ServiceNT.h"
#include "runtime/TraceSimple.h"
#include "model/resources/Matieres.h"
#include "model/tables/ChampsDisque.h"
#include "tests/base/BaseAncienneEssai.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/crash/Harnais.h"
#include "tests/crash/Rejeu.h"
#include "tests/model/AnciennesDispositions.h"
#include "tests/objectdb/ModuleLangueEssai.h"
#include "tests/platform/Environnement.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace {

namespace fs = std::filesystem;
using namespace plateforme;
using namespace harnais;
using appels::TRejeu;
using appels::TypeAppel;
using appels::TypeSorte;

const std::string Enregistreur = KY_BIBLIOTHEQUE_APPELS;

constexpr int ChangementsParFlux = 150;
// The answered changes a phase that copies waits for before asking its copy.
constexpr size_t RepondusAvantCopie = 20;
constexpr uint32_t PremiereValeur = 2000000;  // the weightings of the trials, from this value up
constexpr int MaximumCours = 40;  // courses of the trials past which those left are deleted, not more copied
const std::string PrefixeSite = "PW";         // the sites of the trials, names with this prefix

uint64_t Maintenant() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The two tables the trials change and the journeys, as one reader found them: the trials' rows by
// key, every other row described (sorted), every journey, every site's name by its number. The
// loader and a reader of the files each give one, so that they compare whole.
struct TypeVue {
  std::map<std::string, TypeLigne> Ponderations, Sites;
  std::vector<std::string> Autres;
  std::vector<TypeTrajet> Trajets;
  std::map<int32_t, std::string> NomsSites;
  int Doublons = 0;                     // rows of a key, or sites of a number, found twice
  std::vector<std::string> Dechirures;  // rows no writer makes
  int FinsCoupees = 0;                  // files ending in part of a row
};

// A base as found: the view of its tables after the opening, the header's setting, the values found
// that nobody sent, and what the files show that no state may (a table no trial changes that
// differs from the start, a torn row, rows the loader read otherwise than the files hold).
struct TypeLignes {
  TypeVue Vue;
  int32_t Reglage = 0;
  std::vector<std::string> Inconnues;
  std::vector<std::string> Ecarts;
  std::vector<std::string> TablesChangees;  // the tables no trial changes that differ from the start
  int FinsCoupees = 0;                      // table files ending in part of a row
  TypeRangees Rangees;  // the courses with their resource rows, and the rows naming a row not there
};

// A change sent by a flux client.
struct TypeChangement {
  bool Site = false, Reglage = false;
  // A course copied with its resource rows (operation 0: Cle unique, Nouvelle "course <identifier>"
  // once answered), or deleted with them (2: Cle and Nouvelle "course <identifier>"); CoursAvant the
  // course copied, or the one deleted as it stood.
  bool Cours = false;
  uint32_t CoursVise = 0;
  std::optional<TypeCoursLu> CoursAvant;
  int Operation = 0;  // 0 insert, 1 change, 2 delete
  std::string Cle, Nouvelle;
  int32_t Valeur = 0;
  std::string Ligne;
  std::optional<TypeLigne> Avant, Apres;  // the row before (as the phase found it) and after: fields not known 0
  int Phase = 0;
  uint64_t Reponse = 0;  // when the harness read its answer; 0 unanswered
};

struct TypeFlux {
  std::vector<size_t> Changements;  // indexes into the trials' list
  std::unique_ptr<TProcessusEssai> Processus;
  size_t Lu = 0;  // output already scanned
};

// One daemon's life under the recorder.
struct TypePhase {
  uint32_t Pid = 0;
  uint64_t Debut = 0;           // its clients' launch: no change of this phase ran before
  uint64_t SignalCopie = 0;     // when the copy was asked (0: none)
};

struct TypeBilan {
  int Etats = 0, AuxSynchronisations = 0, Verifies = 0, Perdus = 0, NonOuvertes = 0, Dechirees = 0;
  int Recouverts = 0, CopiesVerifiees = 0, CopiesNonOuvertes = 0, EnregistrementsAvant = 0, ReglagesPerdus = 0;
  int ChangementsCopies = 0, PerdusCopies = 0;  // answered changes checked in the copies, missing there
  int EcrituresEnPartie = 0;  // writes kept in part (torn or pages out of order), over all states
  int FinsCoupees = 0;          // table files ending in part of a row (a row appended in flight, torn)
  int TablesChangees = 0;       // tables no trial changes found otherwise than at the start
  int DechireesPolitique0 = 0;  // faults of states with a write kept in part, in policy 0
  int VerifiesMultiples = 0;    // answered requests checked that change rows of several tables
  int EnPartie = 0;             // requests found in part: some of their rows there, some not
  int AuxEcritures = 0;         // cuts between two writes of a file not flushed yet
};

class Power : public THarnais {
 protected:
  void SetUp() override {
    TEssaiOuverture::SetUp();
    // The texts the daemon loads: an opening in this process names the default site as it does,
    // and so finds it rather than making another.
    Langue = std::make_unique<TModuleLangueEssai>(LireFichierEssai(std::string(KY_DOSSIER_LANGUES) + "fr.chaines"));
    Preparer(Reglage("KY_SYNCHRONISATION_POWER", 1));
    if (HasFatalFailure()) return;
    Racine = fs::path(Dossier.Chemin()) / "base";
    fs::create_directory(Racine);
    Planning = (Racine / "planning.SMP").string();
    TProcessusEssai Creation(BaseDemo, {"--sortie", Planning, "--taille", "unite"});
    ASSERT_EQ(Creation.Attendre(Patience), 0) << Creation.Erreur();
    const char* Graine = std::getenv("KY_GRAINE_POWER");
    GraineTirage = Graine && *Graine ? static_cast<uint32_t>(std::strtoul(Graine, nullptr, 10)) : std::random_device{}();
    Hasard.seed(GraineTirage);
    std::cout << "seed " << GraineTirage << " (KY_GRAINE_POWER replays the draws), sync policy " << Mode << std::endl;
  }
  // The daemon on the base under the recorder, up to "READY=1". Only the daemon is recorded: the
  // recorder's settings are in the environment for its start alone.
  bool Demarrer() {
    LancerDemon(Planning, {{"KY_APPELS_DOSSIERS", Racine.string() + ":" + (Dossier / "KY_TRACES")},
                           {"KY_APPELS_JOURNAL", Journal()},
                           {"LD_PRELOAD", Enregistreur}});
    return Notifications->Attendre("READY=1", Patience);
  }
  std::string Journal() const { return Dossier / "appels.journal"; }

  // Whether the daemon serves the base a cut left (its own opening, with the lock taken over and the
  // upgrades after loading) and stops cleanly. Run after the checks: it may change the base.
  bool ServieParLeDemon(const std::string& Base) {
    LancerDemon(Base);
    const bool Pret = Notifications->Attendre("READY=1", Patience);
    ProcessusServeur->Signaler(SIGTERM);
    const int Statut = ProcessusServeur->Attendre(Patience);
    if (Pret && Statut == 0) return true;
    ADD_FAILURE() << "the daemon does not serve the base left (exit " << Statut << ")\n" << ProcessusServeur->Erreur();
    return false;
  }

  // A change of a row of Libres (taken out of it) or a new row.
  TypeChangement Nouveau(TypeVue& Libres) {
    TypeChangement C;
    C.Site = Hasard() % 2 == 1;
    auto& Lignes = C.Site ? Libres.Sites : Libres.Ponderations;
    C.Operation = Lignes.empty() ? 0 : static_cast<int>(Hasard() % 3);
    const uint32_t n = ++Compteur;
    const std::string Nom = C.Site ? PrefixeSite + std::to_string(n) : std::to_string(PremiereValeur + n);
    std::vector<uint8_t> D;
    uint32_t Ident = 0;
    if (C.Operation == 0) {
      C.Cle = C.Nouvelle = Nom;
      C.Apres = TypeLigne{C.Site, Nom};
      if (C.Site) C.Apres->Couleur = n & 0xFFFFFF;
    } else {
      auto Choisie = std::next(Lignes.begin(), static_cast<long>(Hasard() % Lignes.size()));
      C.Cle = Choisie->first;
      C.Avant = Choisie->second;
      Ident = Choisie->second.Slot;
      Lignes.erase(Choisie);
      if (C.Operation == 1) {
        C.Nouvelle = Nom;
        C.Apres = C.Avant;
        C.Apres->Cle = Nom;
      }
    }
    if (C.Operation != 2) {
      if (C.Site) {
        AjouterCourte(D, Nom, LongueurNomSite);
        if (C.Operation == 0) {
          D.push_back(0);
          AjouterLE(D, n & 0xFFFFFF);
        }
      } else {
        AjouterLE(D, PremiereValeur + n);
      }
    }
    static const char* const Codes[2][3] = {{"0x80070100", "0x80070201", "0x80070300"},
                                            {"0x80300100", "0x80300201", "0x80300300"}};
    C.Ligne = std::string(Codes[C.Site][C.Operation]) + " " + std::to_string(Ident) + " " + (D.empty() ? "-" : Hexa(D));
    return C;
  }

  // A copy of a course of the demonstration (one request: its course row and its resource rows), or
  // one time in two, and always past a few courses of the trials, the deletion of one of them no
  // change of the phase touched yet (its rows go together). None when there are enough courses of
  // the trials and none left to delete. Etat: the courses as the phase starts; Demo: the start's.
  std::optional<TypeChangement> NouveauCours(const TypeRangees& Etat, const std::map<uint32_t, TypeCoursLu>& Demo) {
    TypeChangement C;
    C.Cours = true;
    std::vector<uint32_t> Libres;
    for (const auto& Cours : Etat.Cours)
      if (!Demo.count(Cours.first) && !CoursTouches.count(Cours.first)) Libres.push_back(Cours.first);
    const bool Assez = CoursDuHarnais >= MaximumCours;
    if (Assez && Libres.empty()) return std::nullopt;
    if (!Libres.empty() && (Assez || Hasard() % 2 == 0)) {
      C.Operation = 2;
      C.CoursVise = Libres[Hasard() % Libres.size()];
      C.CoursAvant = Etat.Cours.at(C.CoursVise);
      CoursTouches.insert(C.CoursVise);
      --CoursDuHarnais;
      C.Ligne = LigneSuppressionCours(C.CoursVise);
      C.Cle = C.Nouvelle = "course " + std::to_string(C.CoursVise);
    } else {
      C.CoursVise = Sources[Hasard() % Sources.size()];
      C.CoursAvant = Demo.at(C.CoursVise);
      ++CoursDuHarnais;
      C.Ligne = LigneCopieCours(C.CoursVise);
      C.Cle = "copy " + std::to_string(++Compteur);
    }
    return C;
  }

  // The answers a flux client printed since the last look, stamped now.
  void Releve(TypeFlux& F) {
    F.Processus->Recueillir();
    const std::string& Sortie = F.Processus->Sortie();
    const uint64_t Instant = Maintenant();
    for (size_t Fin; (Fin = Sortie.find('\n', F.Lu)) != std::string::npos; F.Lu = Fin + 1) {
      size_t N = 0;
      int Statut = -1;
      char Reponse[16] = {};
      const int Lus = std::sscanf(Sortie.c_str() + F.Lu, "repondue %zu %d %15s", &N, &Statut, Reponse);
      if (Lus < 2 || N == 0 || N > F.Changements.size()) continue;
      TypeChangement& C = Changements[F.Changements[N - 1]];
      C.Reponse = Instant;
      EXPECT_EQ(Statut, 1) << "refused: " << C.Ligne;
      // An insert answers its row's identifier, little-endian.
      if ((C.Apres || C.Cours) && C.Operation == 0 && Lus == 3 && std::strlen(Reponse) == 8) {
        uint32_t Slot = 0;
        for (int i = 3; i >= 0; --i) Slot = Slot << 8 | static_cast<uint32_t>(std::stoul(std::string(Reponse + 2 * i, 2), nullptr, 16));
        if (C.Apres) C.Apres->Slot = Slot;
        if (C.Cours) C.Nouvelle = "course " + std::to_string(Slot);
      }
    }
  }

  // The trials' tables as the loader holds them (a base open).
  static TypeVue VueChargee() {
    TypeVue V;
    const auto Parcourir = [](int32_t Code, auto Lire) {
      void* Table = *DescripteurTable(NumerosFichiersTables[static_cast<size_t>(Code)])->Table;
      for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0)) Lire(Table);
    };
    Parcourir(CT_PON, [&](void* T) {
      const auto* P = static_cast<const TypePonderation*>(T);
      Noter(V, {false, std::to_string(P->Valeur), static_cast<uint32_t>(P->Ident)});
    });
    std::map<uint32_t, int32_t> NumerosParSlot;
    Parcourir(CT_SIT, [&](void* T) {
      const auto* S = static_cast<const TypeSite*>(T);
      NumerosParSlot[S->NumeroEnregistrement] = S->Ident;
      Noter(V, {true, LireCourte(S->Nom, LongueurNomSite), S->NumeroEnregistrement, S->Ident, S->Reserve, S->Couleur});
    });
    Parcourir(CT_TSI, [&](void* T) {
      const auto* J = static_cast<const TypeTrajetSite*>(T);
      const auto Numero = [&NumerosParSlot](uint32_t Slot) {
        const auto Trouve = NumerosParSlot.find(Slot);
        return Trouve == NumerosParSlot.end() ? 0 : Trouve->second;
      };
      V.Trajets.emplace_back(Numero(J->Site1), Numero(J->Site2), J->Duree);
    });
    std::sort(V.Autres.begin(), V.Autres.end());
    std::sort(V.Trajets.begin(), V.Trajets.end());
    return V;
  }

  // The trials' tables read from their files, not through the loader: a file must be whole rows, and
  // every slot either free (all 0xFF) or a row some writer could make.
  static TypeVue VueFichiers(const std::string& Base) {
    TypeVue V;
    const auto Lignes = [&V, &Base](int32_t Code, uint32_t Taille, auto Lire) {
      const std::string Octets = LireFichierEssai(fs::path(Base).replace_extension(ExtensionsTables[Code]).string());
      // A row appended by a write the cut tore: the loader leaves the bytes over out (and tells them).
      V.FinsCoupees += Octets.size() % Taille != 0;
      // Slot 0 is the file's filler.
      for (size_t p = Taille; p + Taille <= Octets.size(); p += Taille) {
        const auto* Ligne = reinterpret_cast<const uint8_t*>(Octets.data() + p);
        if (std::all_of(Ligne, Ligne + Taille, [](uint8_t o) { return o == 0xFF; })) continue;
        Lire(Ligne, static_cast<uint32_t>(p));
      }
    };
    Lignes(CT_PON, TailleLignePonderation, [&](const uint8_t* L, uint32_t Slot) {
      Noter(V, {false, std::to_string(LireLE<uint32_t>(L)), Slot});
    });
    Lignes(CT_SIT, TailleLigneSite, [&](const uint8_t* L, uint32_t Slot) {
      if (L[DecalageSiteNom] > LongueurNomSite)
        V.Dechirures.push_back("site in slot " + std::to_string(Slot) + " with a name of " +
                               std::to_string(L[DecalageSiteNom]) + " characters");
      Noter(V, {true, LireCourte(L + DecalageSiteNom, LongueurNomSite), Slot, LireLE<int32_t>(L + DecalageSiteIdent),
                L[DecalageSiteReserve], LireLE<uint32_t>(L + DecalageSiteCouleur)});
    });
    std::vector<TypeTrajet> Trajets;
    Lignes(CT_TSI, TailleLigneTrajetSite, [&](const uint8_t* L, uint32_t) {
      Trajets.emplace_back(LireLE<int32_t>(L + DecalageTrajetSite1), LireLE<int32_t>(L + DecalageTrajetSite2),
                           LireLE<int32_t>(L + DecalageTrajetDuree));
    });
    // The loader keeps no journey whose site is missing, which a request cut short may leave: such a
    // journey is no row of a state either reader finds.
    for (const TypeTrajet& T : Trajets)
      if (V.NomsSites.count(std::get<0>(T)) && V.NomsSites.count(std::get<1>(T))) V.Trajets.push_back(T);
    std::sort(V.Autres.begin(), V.Autres.end());
    std::sort(V.Trajets.begin(), V.Trajets.end());
    return V;
  }

  // A row read into a view: the trials' rows by key, the others described.
  static void Noter(TypeVue& V, const TypeLigne& L) {
    if (L.Site && !V.NomsSites.emplace(L.Numero, L.Cle).second) ++V.Doublons;
    const bool DuHarnais = L.Site ? L.Cle.rfind(PrefixeSite, 0) == 0
                                  : std::strtoull(L.Cle.c_str(), nullptr, 10) >= PremiereValeur;
    if (DuHarnais)
      V.Doublons += !(L.Site ? V.Sites : V.Ponderations).emplace(L.Cle, L).second;
    else
      V.Autres.push_back(Decrire(L));
  }

  // The files of the tables no trial changes, against the start's: each one that differs is told.
  void ComparerTablesIntactes(const std::string& Base, const std::string& Quand, std::vector<std::string>& Ecarts) const {
    for (const auto& [Extension, Octets] : TablesIntactes) {
      const fs::path Chemin = fs::path(Base).replace_extension(Extension);
      const bool Existe = fs::exists(Chemin);
      const std::string Trouve = Existe ? LireFichierEssai(Chemin.string()) : std::string();
      if (!Existe || Trouve != Octets)
        Ecarts.push_back("table " + Extension + " " + Quand + ": " + std::to_string(Octets.size()) + " bytes at the start, " +
                         (Existe ? std::to_string(Trouve.size()) + " bytes" + (Trouve.size() == Octets.size() ? " that differ" : "")
                                 : std::string("no file")));
    }
  }

  // The base of a folder read back: false when its header is not whole or it does not open. The tables
  // no trial changes are compared byte for byte with the start's before the opening (which could
  // write a table anew from what it loaded, a truncated file included) and after it; the trials'
  // tables are read after it (the opening replays what a log beside the base holds into them),
  // through the loader and from their files, and the two must agree.
  bool Relire(const std::string& Base, TypeLignes& Lignes) {
    Lignes = {};
    const std::string Entete = LireFichierEssai(Base);
    if (Entete.size() < MarqueFinEntete.size() ||
        Entete.compare(Entete.size() - MarqueFinEntete.size(), MarqueFinEntete.size(),
                       reinterpret_cast<const char*>(MarqueFinEntete.data()), MarqueFinEntete.size()) != 0)
      return false;
    ComparerTablesIntactes(Base, "before the opening", Lignes.TablesChangees);
    if (!LireLaBase(Base)) return false;
    Lignes.Vue = VueChargee();
    Lignes.Reglage = InstanceSites().ParametresSites().MaxChangementsProfesseurs;
    FermerBase();
    const TypeVue Fichiers = VueFichiers(Base);
    Lignes.Rangees = LireRangees(Base);
    ComparerTablesIntactes(Base, "after the opening", Lignes.TablesChangees);
    for (const std::string& D : Fichiers.Dechirures) Lignes.Ecarts.push_back(D);
    Lignes.FinsCoupees = Fichiers.FinsCoupees;
    const auto Differe = [&Lignes](const std::string& Quoi, const auto& Charges, const auto& Lus) {
      if (Charges != Lus)
        Lignes.Ecarts.push_back("the loader's " + Quoi + " differ from the files' (" + std::to_string(Charges.size()) +
                                " loaded, " + std::to_string(Lus.size()) + " in the files)");
    };
    Differe("weightings of the trials", Lignes.Vue.Ponderations, Fichiers.Ponderations);
    Differe("sites of the trials", Lignes.Vue.Sites, Fichiers.Sites);
    Differe("other rows", Lignes.Vue.Autres, Fichiers.Autres);
    Differe("journeys", Lignes.Vue.Trajets, Fichiers.Trajets);
    for (const auto* Table : {&Fichiers.Ponderations, &Fichiers.Sites})
      for (const auto& [Cle, L] : *Table)
        if (!Envoyees.count(Cle)) Lignes.Inconnues.push_back(Decrire(L));
    Lignes.Vue.Doublons = std::max(Lignes.Vue.Doublons, Fichiers.Doublons);
    return true;
  }

  // A folder's base read from a copy of it, so that nothing this process writes lands in it.
  bool RelireCopie(const fs::path& Dossier, const std::string& Nom, TypeLignes& Lignes) {
    const fs::path Copie = fs::path(this->Dossier.Chemin()) / "lecture";
    fs::remove_all(Copie);
    fs::copy(Dossier, Copie, fs::copy_options::recursive);
    return Relire((Copie / Nom).string(), Lignes);
  }

  // The trials' workload recorded: Phases daemons, each killed after a while.
  void Enregistrer(int Phases) {
    TypeLignes Etat;
    ASSERT_TRUE(RelireCopie(Racine, "planning.SMP", Etat));
    ValeurReglage = Etat.Reglage;
    std::uniform_real_distribution<double> Exposant(std::log(300.0), std::log(3000.0));
    for (int Phase = 1; Phase <= Phases; ++Phase) {
      ASSERT_TRUE(Demarrer()) << Notifications->Vus << ProcessusServeur->Erreur();
      TypePhase P;
      P.Pid = static_cast<uint32_t>(ProcessusServeur->Pid());
      const bool Copier = Phase % 2 == 1, Sauver = Phase % 3 != 0;
      TypeVue Libres = Etat.Vue;
      CoursTouches.clear();
      CoursDuHarnais = static_cast<int>(std::count_if(Etat.Rangees.Cours.begin(), Etat.Rangees.Cours.end(),
                                                      [this](const auto& C) { return !CoursDepart.count(C.first); }));
      std::vector<TypeFlux> Flux(Phase > Phases / 2 ? 4 : 2);
      P.Debut = Maintenant();
      for (size_t i = 0; i < Flux.size(); ++i) {
        std::ofstream Requetes(Dossier / ("flux-" + std::to_string(Phase) + "-" + std::to_string(i)));
        for (int k = 0; k < ChangementsParFlux; ++k) {
          TypeChangement C;
          if (i == 0 && k % 8 == 7) {
            C.Reglage = true;
            C.Valeur = ++ValeurReglage;
            C.Ligne = "0x80320208 " + std::to_string(C.Valeur);
          } else {
            std::optional<TypeChangement> Cours;
            if (!Sources.empty() && Hasard() % 5 == 0) Cours = NouveauCours(Etat.Rangees, CoursDepart);
            C = Cours ? std::move(*Cours) : Nouveau(Libres);
          }
          C.Phase = Phase;
          Envoyees.insert(C.Cle);
          Envoyees.insert(C.Nouvelle);
          Requetes << C.Ligne << "\n";
          Flux[i].Changements.push_back(Changements.size());
          Changements.push_back(std::move(C));
        }
        Requetes.close();
        Flux[i].Processus = std::make_unique<TProcessusEssai>(
            Client,
            std::vector<std::string>{"--serveur", "127.0.0.1:" + PortPlanning, "--identifiants", "-", "flux",
                                     Dossier / ("flux-" + std::to_string(Phase) + "-" + std::to_string(i))},
            "MOD\nmodifieur\nMod-3j6p\n");
      }
      // The kill falls a while after the first answer: from a third of a second to three; in a phase
      // that copies, not before the trace says the copy was made (the cuts fall inside it too), and
      // that while after it. The copy is asked once the phase has answers enough, so that every copy
      // holds answered changes to check.
      const auto Delai = std::chrono::milliseconds(static_cast<int>(std::exp(Exposant(Hasard))));
      const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(Patience);
      auto Fin = Limite;
      bool Repondu = false, CopieDite = false;
      const std::string Trace = (fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur).string();
      const size_t TraceAuDebut = fs::exists(Trace) ? fs::file_size(Trace) : 0;
      auto ProchainSignal = std::chrono::steady_clock::now() + std::chrono::milliseconds(Hasard() % 200);
      for (;;) {
        const auto Instant = std::chrono::steady_clock::now();
        if (Instant >= Limite || (Instant >= Fin && !(Copier && !CopieDite))) break;
        if (Copier && P.SignalCopie != 0 && !CopieDite &&
            LireFichierEssai(Trace).find(std::string(PrefixeTraceSignal) + "copie ", TraceAuDebut) != std::string::npos) {
          CopieDite = true;
          Fin = std::max(Fin, std::chrono::steady_clock::now() + Delai);
        }
        for (auto& F : Flux) Releve(F);
        if (!Repondu && std::any_of(Flux.begin(), Flux.end(), [](const TypeFlux& F) { return F.Lu > 0; })) {
          Repondu = true;
          Fin = std::chrono::steady_clock::now() + Delai;
        }
        if (std::chrono::steady_clock::now() >= ProchainSignal && Repondu) {
          size_t Repondus = 0;
          for (const auto& F : Flux)
            for (const size_t k : F.Changements) Repondus += Changements[k].Reponse != 0;
          // One copy a phase, so that the copy said made is the one the phase's trace names.
          if (Copier && P.SignalCopie == 0 && Repondus >= RepondusAvantCopie && Hasard() % 2 == 0) {
            P.SignalCopie = Maintenant();
            ProcessusServeur->Signaler(SIGUSR2);
          } else if (Sauver) {
            ProcessusServeur->Signaler(SIGUSR1);
          }
          ProchainSignal = std::chrono::steady_clock::now() + std::chrono::milliseconds(50 + Hasard() % 400);
        }
        // Clients done, a phase that copies still asks its copy and awaits it.
        if (std::all_of(Flux.begin(), Flux.end(), [](TypeFlux& F) { return F.Processus->Fini(); }) &&
            (!Copier || CopieDite))
          break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_TRUE(!Copier || CopieDite) << "phase " << Phase << " asked no copy, or its copy was never said done";
      ProcessusServeur->Signaler(SIGKILL);
      ProcessusServeur->Attendre(Patience);
      for (auto& F : Flux) {
        F.Processus->Attendre(Patience);
        Releve(F);
      }
      Demons.push_back(P);
      // The next phase changes the rows this one left (as the page cache holds them).
      ASSERT_TRUE(RelireCopie(Racine, "planning.SMP", Etat)) << Boite.Dernier();
      ValeurReglage = std::max(ValeurReglage, Etat.Reglage);
    }
  }

  // With KY_GARDER_POWER=<folder>, the first failing state is kept there with what replays it: the
  // base's folder before the run ("depart"), the log ("journal"), the cut ("coupure") and the state
  // ("etat").
  void Garder(const fs::path& Depart, const TRejeu& Rejeu, const appels::TypeChoix& Choix, size_t Coupure) {
    const char* Garde = std::getenv("KY_GARDER_POWER");
    if (!Garde || !*Garde || EtatGarde) return;
    EtatGarde = true;
    const fs::path G = Garde;
    fs::remove_all(G);
    fs::create_directories(G);
    fs::copy(Depart, G / "depart", fs::copy_options::recursive);
    fs::copy(Journal(), G / "journal");
    TRejeu::Ecrire(Rejeu.Etat(Choix), G / "etat");
    std::ofstream(G / "coupure") << Coupure << " " << Racine.string() << "\n";
    std::cout << "first failing state kept in " << G.string() << std::endl;
  }

  std::unique_ptr<TModuleLangueEssai> Langue;
  std::string Planning;
  fs::path Racine;
  std::map<std::string, std::string> TablesIntactes;  // the files of the tables no trial changes, by extension
  uint32_t Compteur = 0, GraineTirage = 0;
  int32_t ValeurReglage = 0;
  std::mt19937 Hasard;
  std::set<std::string> Envoyees;
  std::vector<TypeChangement> Changements;
  std::vector<TypePhase> Demons;
  bool EtatGarde = false;
  std::map<uint32_t, TypeCoursLu> CoursDepart;  // the courses of the start, which no request deletes
  std::vector<uint32_t> Sources;              // those the trials copy
  std::set<uint32_t> CoursTouches;            // the courses of the trials a change of the phase deletes
  int CoursDuHarnais = 0;                     // courses of the trials the changes sent so far leave
};

// The kinds of cut points, in turn: at a flush, between two writes, anywhere.
constexpr size_t GenresCoupure = 3;

// The cut points of a log, in turn: just before or just after a flush, its kind (a file's data, a
// folder's names, everything) drawn evenly among the kinds the log holds, so that the rare folder
// flushes get cuts as often as the many row flushes; just before a write into the base's folder that
// follows another since the last flush (between two writes of one turn's rows, say); anywhere.
// Counts the flushes.
std::vector<size_t> PointsDeCoupure(const std::vector<TypeAppel>& Appels, int Nombre, std::mt19937& Hasard,
                                    size_t& Synchronisations, const std::string& Racine) {
  std::vector<size_t> EntreEcritures;
  bool Ecrit = false;
  for (size_t i = 0; i < Appels.size(); ++i) {
    const TypeAppel& A = Appels[i];
    if (A.Sorte == TypeSorte::SynchronisationTout || A.Sorte == TypeSorte::Synchronisation ||
        A.Sorte == TypeSorte::SynchronisationDonnees) {
      Ecrit = false;
    } else if (A.Sorte == TypeSorte::Ecriture && A.Chemin.rfind(Racine + "/", 0) == 0) {
      if (Ecrit) EntreEcritures.push_back(i);
      Ecrit = true;
    }
  }
  std::map<int, std::vector<size_t>> ParGenre;
  for (size_t i = 0; i < Appels.size(); ++i) {
    const TypeAppel& A = Appels[i];
    if (A.Sorte == TypeSorte::SynchronisationTout)
      ParGenre[2].push_back(i);
    else if (A.Sorte == TypeSorte::Synchronisation || A.Sorte == TypeSorte::SynchronisationDonnees)
      ParGenre[(A.Drapeaux & appels::DrapeauDossier) ? 1 : 0].push_back(i);
  }
  Synchronisations = 0;
  for (const auto& [Genre, Indices] : ParGenre) Synchronisations += Indices.size();
  std::vector<size_t> Points;
  for (int k = 0; k < Nombre; ++k) {
    if (k % GenresCoupure == 0 && !ParGenre.empty()) {
      const auto& Indices = std::next(ParGenre.begin(), static_cast<long>(Hasard() % ParGenre.size()))->second;
      Points.push_back(Indices[Hasard() % Indices.size()] + Hasard() % 2);
    } else if (k % GenresCoupure == 1 && !EntreEcritures.empty()) {
      Points.push_back(EntreEcritures[Hasard() % EntreEcritures.size()]);
    } else {
      Points.push_back(1 + Hasard() % Appels.size());
    }
  }
  return Points;
}

// The flushes of the data of a file under Racine whose writes since the file's last flush include one
// across a sector boundary: a cut just before one leaves that write pending, for a torn state to keep
// in part.
std::vector<size_t> AvantEcrituresDechirables(const std::vector<TypeAppel>& Appels, const std::string& Racine) {
  std::set<std::pair<uint32_t, int32_t>> EnAttente;  // (process, descriptor) with such a write unflushed
  std::vector<size_t> Points;
  for (size_t i = 0; i < Appels.size(); ++i) {
    const TypeAppel& A = Appels[i];
    const std::pair<uint32_t, int32_t> Cle{A.Pid, A.Fd};
    if (A.Chemin.rfind(Racine + "/", 0) != 0) continue;
    if (A.Sorte == TypeSorte::Ecriture && !A.Octets.empty()) {
      const int64_t Debut = std::max<int64_t>(A.Decalage, 0), Fin = Debut + static_cast<int64_t>(A.Octets.size()) - 1;
      if (Debut / appels::SecteurPetit != Fin / appels::SecteurPetit) EnAttente.insert(Cle);
    } else if ((A.Sorte == TypeSorte::Synchronisation || A.Sorte == TypeSorte::SynchronisationDonnees) &&
               !(A.Drapeaux & appels::DrapeauDossier) && EnAttente.erase(Cle)) {
      Points.push_back(i);
    } else if (A.Sorte == TypeSorte::Fermeture) {
      EnAttente.erase(Cle);
    }
  }
  return Points;
}

// The state kept at the n-th cut point: in turn nothing pending, everything pending (as after a
// kill), the name changes without the data, prefixes drawn at random, and prefixes drawn at random
// with the next write of each file kept in part (torn at a sector boundary, or pages out of order):
// one state in five. Five kinds against the three kinds of cut points, so that each kind of state
// falls on each.
constexpr size_t GenresChoix = 5;
const char* const NomsChoix[GenresChoix] = {"nothing pending kept", "all pending kept", "names kept, no pending data",
                                            "random prefixes", "random prefixes, next writes torn or out of order"};
appels::TypeChoix ChoixNumero(const TRejeu& Rejeu, size_t n, std::mt19937& Hasard) {
  switch (n % GenresChoix) {
    case 0: return Rejeu.Rien();
    case 1: return Rejeu.Tout();
    case 2: return Rejeu.NomsSansDonnees();
    case 3: return Rejeu.AuHasard(Hasard);
    default: return Rejeu.Dechirer(Rejeu.AuHasard(Hasard), Hasard);
  }
}

// Whether the site of a number is one of the trials'.
bool DuHarnais(const TypeVue& V, int32_t Numero) {
  const auto Site = V.NomsSites.find(Numero);
  return Site != V.NomsSites.end() && Site->second.rfind(PrefixeSite, 0) == 0;
}

// A base found (Ou: which) against what every state must hold, whatever was flushed: what its files
// show (Ecarts), no value nobody sent, no key or site number twice, the rows no trial touches and the
// journeys between them as at the start (Reference), each trial's row with every field the change
// that made its key set (Attendues: the fields known), each journey of a trial's site of code 0 and
// once. Each fault is told: a table no trial changes found changed always fails, the others (of
// the trials' tables, torn rows) when Echec; their number is returned, the tables changed apart.
int Examiner(const TypeLignes& L, const TypeLignes& Reference, const std::map<std::string, TypeLigne>& Attendues,
             const std::string& Ou, bool Echec) {
  int Fautes = 0;
  for (const std::string& T : L.TablesChangees) ADD_FAILURE() << Ou << ": " << T;
  const auto Faute = [&](const std::string& Texte) {
    ++Fautes;
    if (Echec)
      ADD_FAILURE() << Ou << ": " << Texte;
    else
      std::cout << Ou << " (counted): " << Texte << std::endl;
  };
  for (const std::string& E : L.Ecarts) Faute(E);
  for (const std::string& I : L.Inconnues) Faute("a row nobody sent: " + I);
  if (L.Vue.Doublons) Faute(std::to_string(L.Vue.Doublons) + " keys or site numbers found twice");
  if (L.Vue.Autres != Reference.Vue.Autres) {
    std::vector<std::string> Manquent, EnTrop;
    std::set_difference(Reference.Vue.Autres.begin(), Reference.Vue.Autres.end(), L.Vue.Autres.begin(),
                        L.Vue.Autres.end(), std::back_inserter(Manquent));
    std::set_difference(L.Vue.Autres.begin(), L.Vue.Autres.end(), Reference.Vue.Autres.begin(),
                        Reference.Vue.Autres.end(), std::back_inserter(EnTrop));
    Faute("the rows no trial touches changed: " + std::to_string(Manquent.size()) + " missing" +
          (Manquent.empty() ? "" : " (" + Manquent[0] + ")") + ", " + std::to_string(EnTrop.size()) + " more" +
          (EnTrop.empty() ? "" : " (" + EnTrop[0] + ")"));
  }
  std::vector<TypeTrajet> Demonstration, DemonstrationAvant;
  std::set<std::pair<int32_t, int32_t>> Paires;
  for (const auto& T : Reference.Vue.Trajets)
    if (!DuHarnais(Reference.Vue, std::get<0>(T)) && !DuHarnais(Reference.Vue, std::get<1>(T))) DemonstrationAvant.push_back(T);
  for (const auto& [De, Vers, Code] : L.Vue.Trajets) {
    if (!DuHarnais(L.Vue, De) && !DuHarnais(L.Vue, Vers)) {
      Demonstration.emplace_back(De, Vers, Code);
      continue;
    }
    if (!Paires.insert({De, Vers}).second || Code != 0)
      Faute("journey " + L.Vue.NomsSites.at(De) + " -> " + L.Vue.NomsSites.at(Vers) + " of code " + std::to_string(Code) +
            (Code == 0 ? ", twice" : ""));
  }
  if (Demonstration != DemonstrationAvant) Faute("the journeys between the demonstration's sites changed");
  for (const auto* Table : {&L.Vue.Ponderations, &L.Vue.Sites})
    for (const auto& [Cle, Trouvee] : *Table) {
      const auto It = Attendues.find(Cle);
      if (It == Attendues.end()) continue;  // told as a row nobody sent
      const TypeLigne& A = It->second;
      if (Trouvee.Site != A.Site || Trouvee.Reserve != A.Reserve || Trouvee.Couleur != A.Couleur ||
          (A.Slot != 0 && Trouvee.Slot != A.Slot) || (A.Numero != 0 && Trouvee.Numero != A.Numero))
        Faute("found " + Decrire(Trouvee) + ", its change made " + Decrire(A) + " (0: not known)");
    }
  return Fautes;
}

// The journeys a site inserted has, each way with every site of the demonstration, in a base where
// it is: the names of the sites it lacks one with.
std::vector<std::string> TrajetsManquants(const std::string& Nom, const TypeLignes& L) {
  std::vector<std::string> Manquants;
  const auto Site = L.Vue.Sites.find(Nom);
  if (Site == L.Vue.Sites.end()) return Manquants;
  std::set<std::pair<int32_t, int32_t>> Paires;
  for (const auto& [De, Vers, Code] : L.Vue.Trajets) Paires.insert({De, Vers});
  const int32_t N = Site->second.Numero;
  for (const auto& [Numero, Autre] : L.Vue.NomsSites)
    if (!DuHarnais(L.Vue, Numero) && (!Paires.count({N, Numero}) || !Paires.count({Numero, N}))) Manquants.push_back(Autre);
  return Manquants;
}

// Whether the state found holds an answered change.
bool Present(const TypeChangement& C, const TypeLignes& L) {
  if (C.Cours) {
    const auto& Cours = L.Rangees.Cours;
    const uint32_t Ident = static_cast<uint32_t>(std::strtoul(C.Nouvelle.c_str() + 7, nullptr, 10));
    const auto Trouve = Cours.find(Ident);
    if (C.Operation == 2) return Trouve == Cours.end() || Trouve->second != *C.CoursAvant;
    return Trouve != Cours.end() && CopieEntiere(Trouve->second, *C.CoursAvant);
  }
  const auto& Lignes = C.Site ? L.Vue.Sites : L.Vue.Ponderations;
  if (C.Operation == 0) return Lignes.count(C.Cle) == 1;
  if (C.Operation == 2) return Lignes.count(C.Cle) == 0;
  return Lignes.count(C.Cle) == 0 && Lignes.count(C.Nouvelle) == 1;
}

// What a base found shows of requests that reached the disk in part, whatever was flushed: a course
// of the start that changed (Depart), a course of the trials that is no whole copy of one of the
// start, resource rows naming a course that is not there, journeys naming a site that is not there,
// a site of the trials without its journeys each way with every other site. Each one told.
std::vector<std::string> RequetesEnPartie(const TypeLignes& L, const std::map<uint32_t, TypeCoursLu>& Depart) {
  std::vector<std::string> Textes;
  for (const auto& [Ident, Cours] : Depart)
    if (!L.Rangees.Cours.count(Ident) || L.Rangees.Cours.at(Ident) != Cours)
      Textes.push_back("the start's course " + std::to_string(Ident) + " changed");
  for (const auto& [Ident, Cours] : L.Rangees.Cours)
    if (!Depart.count(Ident) && std::none_of(Depart.begin(), Depart.end(), [&Cours](const auto& Source) {
          return CopieEntiere(Cours, Source.second);
        }))
      Textes.push_back("course " + std::to_string(Ident) + " with " + std::to_string(Cours.Ressources.size()) +
                       " resource rows, a copy of none of the start's");
  for (const uint32_t Ident : std::set<uint32_t>(L.Rangees.RelationsOrphelines.begin(), L.Rangees.RelationsOrphelines.end()))
    Textes.push_back("resource rows of course " + std::to_string(Ident) + ", which is not there");
  for (const auto& [De, Vers] : L.Rangees.TrajetsOrphelins)
    Textes.push_back("a journey " + std::to_string(De) + " -> " + std::to_string(Vers) + " naming a site that is not there");
  std::set<std::pair<int32_t, int32_t>> Paires;
  for (const auto& [De, Vers, Code] : L.Vue.Trajets) Paires.insert({De, Vers});
  for (const auto& [Nom, Site] : L.Vue.Sites)
    for (const auto& [Numero, Autre] : L.Vue.NomsSites)
      if (Numero != Site.Numero && (!Paires.count({Numero, Site.Numero}) || !Paires.count({Site.Numero, Numero}))) {
        Textes.push_back("site " + Nom + " without its journeys with " + Autre);
        break;
      }
  return Textes;
}

TEST_F(Power, ChaqueEtatQuUneCoupureDeCourantPeutLaisserGardeLesChangementsRepondus) {
  const int Coupures = Reglage("POWER_CUTS", 200);
  // The daemon's first opening of the new demonstration base completes it in memory (default rows of
  // some tables), which the opening does not write: a save does. What that save leaves is the start,
  // so that the tables no trial changes stay as they are.
  LancerDemon(Planning);
  ASSERT_TRUE(Notifications->Attendre("READY=1", Patience)) << Notifications->Vus << ProcessusServeur->Erreur();
  ASSERT_TRUE(EnregistrerEtArreter(fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur))
      << ProcessusServeur->Erreur();
  const fs::path Depart = fs::path(Dossier.Chemin()) / "depart";
  fs::copy(Racine, Depart, fs::copy_options::recursive);
  for (int32_t Code = 0; Code < NombreCodesTables; ++Code)
    if (Code != CT_PON && Code != CT_SIT && Code != CT_TSI && Code != CT_CRS && Code != CT_RLC)
      TablesIntactes[ExtensionsTables[static_cast<size_t>(Code)]] =
          LireFichierEssai((Depart / "planning").replace_extension(ExtensionsTables[static_cast<size_t>(Code)]).string());
  TypeLignes Reference;
  ASSERT_TRUE(RelireCopie(Depart, "planning.SMP", Reference)) << Boite.Dernier();
  for (const auto* Ecarts : {&Reference.Ecarts, &Reference.TablesChangees})
    for (const std::string& E : *Ecarts) ADD_FAILURE() << "at the start: " << E;
  CoursDepart = Reference.Rangees.Cours;
  Sources = SourcesCours(Reference.Rangees);
  ASSERT_FALSE(Sources.empty()) << "no course of the start with resources to copy";
  Enregistrer(Reglage("KY_PHASES_POWER", 6));
  if (HasFatalFailure()) return;
  // Each key's row as the change that made it leaves it (each key is made once).
  std::map<std::string, TypeLigne> Attendues;
  for (const TypeChangement& C : Changements)
    if (C.Apres) Attendues[C.Apres->Cle] = *C.Apres;

  std::vector<TypeAppel> Appels;
  const std::string Octets = LireFichierEssai(Journal());
  // The last record may be cut by the last kill; every one before it is whole.
  appels::Decoder(Octets, Appels);
  ASSERT_FALSE(Appels.empty());

  // The trace's lines for programs of copies and saves made, the copies by the daemon that wrote them.
  const std::string Trace = (fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur).string();
  std::map<uint32_t, size_t> CopieFaite;
  std::vector<size_t> Enregistrements;
  for (size_t i = 0; i < Appels.size(); ++i) {
    const TypeAppel& A = Appels[i];
    if (A.Sorte == TypeSorte::Ecriture && A.Chemin == Trace) {
      if (A.Octets.find(std::string(PrefixeTraceSignal) + "copie 1") != std::string::npos && !CopieFaite.count(A.Pid))
        CopieFaite[A.Pid] = i;
      if (A.Octets.find(std::string(PrefixeTraceSignal) + "enregistrement 1") != std::string::npos)
        Enregistrements.push_back(i);
    }
  }
  // The changes of each row (by key), so that a later phase's change of the row leaves the earlier one
  // unchecked once it may have run.
  std::map<std::string, std::vector<size_t>> ParCle;
  for (size_t k = 0; k < Changements.size(); ++k)
    if (!Changements[k].Reglage) {
      ParCle[Changements[k].Cle].push_back(k);
      if (Changements[k].Nouvelle != Changements[k].Cle) ParCle[Changements[k].Nouvelle].push_back(k);
    }

  size_t Synchronisations = 0;
  const std::vector<size_t> Points = PointsDeCoupure(Appels, Coupures, Hasard, Synchronisations, Racine.string());
  const std::vector<size_t> Dechirables = AvantEcrituresDechirables(Appels, Racine.string());
  TRejeu Rejeu(Racine.string(), TRejeu::Lire(Depart));
  TypeBilan Bilan;
  const fs::path Etats = fs::path(Dossier.Chemin()) / "etat";
  for (size_t n = 0; n < Points.size(); ++n) {
    // Half the torn states fall just before a flush that leaves a write across a sector pending.
    const size_t Coupure = n % GenresChoix == GenresChoix - 1 && n % 2 == 0 && !Dechirables.empty()
                               ? Dechirables[Hasard() % Dechirables.size()]
                               : Points[n];
    const uint64_t Instant = Coupure < Appels.size() ? Appels[Coupure].Temps : UINT64_MAX;
    Rejeu.Rejouer(Appels, Coupure);
    const appels::TypeChoix Choix = ChoixNumero(Rejeu, n, Hasard);
    fs::remove_all(Etats);
    TRejeu::Ecrire(Rejeu.Etat(Choix), Etats);
    ++Bilan.Etats;
    Bilan.AuxSynchronisations += Coupure == Points[n] && n % GenresCoupure == 0;
    Bilan.AuxEcritures += Coupure == Points[n] && n % GenresCoupure == 1;
    for (const auto& M : Choix.Morceaux) Bilan.EcrituresEnPartie += !M.empty();
    const std::string Quand = "cut " + std::to_string(Coupure) + "/" + std::to_string(Appels.size()) + " (" + NomsChoix[n % GenresChoix] + ")";
    SCOPED_TRACE(Quand);
    TypeLignes L;
    if (!Relire((Etats / "planning.SMP").string(), L)) {
      ++Bilan.NonOuvertes;
      ADD_FAILURE() << "the base left does not open: " << Boite.Dernier();
      Garder(Depart, Rejeu, Choix, Coupure);
      continue;
    }
    // A write kept in part in policy 0, where nothing orders a row's write before any other, may
    // leave a torn row of the trials' tables: counted, as its losses are; every other fault fails.
    const bool Dechire = std::any_of(Choix.Morceaux.begin(), Choix.Morceaux.end(), [](const auto& M) { return !M.empty(); });
    const bool Echec = Mode != 0 || !Dechire;
    Bilan.FinsCoupees += L.FinsCoupees;
    Bilan.TablesChangees += static_cast<int>(L.TablesChangees.size());
    if (const int Fautes = Examiner(L, Reference, Attendues, "base left", Echec)) {
      (Echec ? Bilan.Dechirees : Bilan.DechireesPolitique0) += Fautes;
      Garder(Depart, Rejeu, Choix, Coupure);
    }
    // Every request wholly there or wholly absent, in every policy (policy 0 may lose whole requests).
    for (const std::string& Texte : RequetesEnPartie(L, CoursDepart)) {
      ++Bilan.EnPartie;
      ADD_FAILURE() << "base left: a request in part: " << Texte;
      Garder(Depart, Rejeu, Choix, Coupure);
    }
    Bilan.EnregistrementsAvant +=
        static_cast<int>(std::count_if(Enregistrements.begin(), Enregistrements.end(), [&](size_t i) { return i < Coupure; }));
    int32_t ReglageAttendu = 0;
    for (const TypeChangement& C : Changements) {
      if (C.Reponse == 0 || C.Reponse >= Instant) continue;
      if (C.Reglage) {
        ReglageAttendu = std::max(ReglageAttendu, C.Valeur);
        continue;
      }
      // A later phase that had begun before the cut may have changed the row since.
      bool Recouvert = false;
      for (const std::string* Cle : {&C.Cle, &C.Nouvelle})
        for (const size_t k : ParCle[*Cle])
          Recouvert |= Changements[k].Phase > C.Phase && Demons[static_cast<size_t>(Changements[k].Phase - 1)].Debut < Instant;
      if (Recouvert) {
        ++Bilan.Recouverts;
        continue;
      }
      ++Bilan.Verifies;
      Bilan.VerifiesMultiples += C.Cours || (C.Site && C.Operation != 1);
      // A site answered inserted has its journeys: they were in its request, flushed with it.
      if (C.Site && C.Operation == 0 && Mode != 0)
        if (const auto Manquants = TrajetsManquants(C.Cle, L); !Manquants.empty()) {
          ++Bilan.Perdus;
          ADD_FAILURE() << "site " << C.Cle << " answered inserted lacks its journeys with " << Manquants.size()
                        << " sites, such as " << Manquants[0];
          Garder(Depart, Rejeu, Choix, Coupure);
        }
      if (!Present(C, L)) {
        ++Bilan.Perdus;
        if (Mode != 0) Garder(Depart, Rejeu, Choix, Coupure);
        if (Mode != 0)
          ADD_FAILURE() << "lost: " << C.Ligne << " (phase " << C.Phase << ", " << (C.Site ? "site " : "weighting ")
                        << C.Cle << " -> " << C.Nouvelle << ")";
      }
    }
    if (L.Reglage < ReglageAttendu) {
      ++Bilan.ReglagesPerdus;
      if (Mode != 0) ADD_FAILURE() << "header setting " << L.Reglage << ", answered " << ReglageAttendu;
    }
    EXPECT_LE(L.Reglage, ValeurReglage) << "a setting nobody sent";
    // The copy of the last phase that asked one before the cut, when its trace line lies before it.
    const TypePhase* Demandeuse = nullptr;
    for (const TypePhase& P : Demons)
      if (P.SignalCopie != 0 && P.SignalCopie < Instant) Demandeuse = &P;
    if (Demandeuse && CopieFaite.count(Demandeuse->Pid) && CopieFaite[Demandeuse->Pid] < Coupure) {
      ++Bilan.CopiesVerifiees;
      TypeLignes Copie;
      if (!Relire((Etats / "planning-copie.SMP").string(), Copie)) {
        ++Bilan.CopiesNonOuvertes;
        ADD_FAILURE() << "the copy said made does not open: " << Boite.Dernier();
        Garder(Depart, Rejeu, Choix, Coupure);
      } else {
        Bilan.TablesChangees += static_cast<int>(Copie.TablesChangees.size());
        if (const int Fautes = Examiner(Copie, Reference, Attendues, "copy", true)) {
          Bilan.Dechirees += Fautes;
          Garder(Depart, Rejeu, Choix, Coupure);
        }
        for (const std::string& Texte : RequetesEnPartie(Copie, CoursDepart)) {
          ++Bilan.EnPartie;
          ADD_FAILURE() << "copy: a request in part: " << Texte;
          Garder(Depart, Rejeu, Choix, Coupure);
        }
        // The copy is the base as it stood when asked: every change answered before the signal is
        // in it, unless a change of its rows that may have run before the copy came after it.
        const int PhaseCopie = static_cast<int>(Demandeuse - Demons.data()) + 1;
        int32_t ReglageCopie = 0;
        const int AvantCopie = Bilan.ChangementsCopies;
        for (size_t k = 0; k < Changements.size(); ++k) {
          const TypeChangement& C = Changements[k];
          if (C.Phase > PhaseCopie || C.Reponse == 0 || C.Reponse >= Demandeuse->SignalCopie) continue;
          if (C.Reglage) {
            ReglageCopie = std::max(ReglageCopie, C.Valeur);
            continue;
          }
          bool Dernier = true;
          for (const std::string* Cle : {&C.Cle, &C.Nouvelle})
            for (const size_t j : ParCle[*Cle]) Dernier &= j <= k || Changements[j].Phase > PhaseCopie;
          if (!Dernier) continue;
          ++Bilan.ChangementsCopies;
          if (!Present(C, Copie)) {
            ++Bilan.PerdusCopies;
            ADD_FAILURE() << "missing from the copy: " << C.Ligne << " (phase " << C.Phase << ")";
            Garder(Depart, Rejeu, Choix, Coupure);
          }
        }
        EXPECT_GE(Copie.Reglage, ReglageCopie) << "the copy's header setting";
        // Its phase asked it once answers had come: a copy checked against nothing checks nothing.
        EXPECT_GT(Bilan.ChangementsCopies, AvantCopie) << "a copy said made holds no answered change to check";
      }
    }
    if (!ServieParLeDemon((Etats / "planning.SMP").string())) {
      ++Bilan.NonOuvertes;
      Garder(Depart, Rejeu, Choix, Coupure);
    }
  }
  fs::remove_all(Etats);
  int Repondus = 0;
  for (const auto& C : Changements) Repondus += C.Reponse != 0;
  std::cout << "power: policy " << Mode << ", states tried " << Bilan.Etats << ", answered changes checked "
            << Bilan.Verifies << " (of several rows " << Bilan.VerifiesMultiples << "), lost " << Bilan.Perdus
            << ", requests found in part " << Bilan.EnPartie << ", bases that would not open " << Bilan.NonOuvertes
            << " (seed " << GraineTirage << ", calls recorded " << Appels.size() << " in " << Demons.size() << " daemons, flushes "
            << Synchronisations << ", cuts at a flush " << Bilan.AuxSynchronisations << ", between two writes " << Bilan.AuxEcritures
            << ", writes kept in part "
            << Bilan.EcrituresEnPartie << "; changes answered "
            << Repondus << ", left unchecked as changed again by a later phase " << Bilan.Recouverts
            << "; header settings lost " << Bilan.ReglagesPerdus << "; torn or duplicate rows " << Bilan.Dechirees
            << " (policy 0, in states with a write kept in part: " << Bilan.DechireesPolitique0
            << "); tables no trial changes found changed " << Bilan.TablesChangees
            << "; table files ending in part of a row " << Bilan.FinsCoupees
            << "; saves said made before the cuts " << Bilan.EnregistrementsAvant << "; copies said made checked "
            << Bilan.CopiesVerifiees << ", not opening " << Bilan.CopiesNonOuvertes << ", answered changes checked in them "
            << Bilan.ChangementsCopies << ", missing " << Bilan.PerdusCopies << ")" << std::endl;
  EXPECT_GT(Bilan.Verifies, 0);
  EXPECT_FALSE(CopieFaite.empty()) << "no copy made";
  EXPECT_FALSE(Enregistrements.empty()) << "no save made";
  EXPECT_GT(Bilan.CopiesVerifiees, 0) << "no copy said made was checked";
  EXPECT_EQ(Bilan.PerdusCopies, 0);
  EXPECT_EQ(Bilan.NonOuvertes, 0);
  EXPECT_EQ(Bilan.EnPartie, 0);
  EXPECT_GT(Bilan.VerifiesMultiples, 0);
  EXPECT_EQ(Bilan.Dechirees, 0);
  EXPECT_EQ(Bilan.TablesChangees, 0);
  EXPECT_EQ(Bilan.CopiesNonOuvertes, 0);
  if (Mode != 0) {
    EXPECT_EQ(Bilan.Perdus, 0);
    EXPECT_EQ(Bilan.ReglagesPerdus, 0);
  }
}

// The subjects of a base opened through the lifecycle (code and label), in order; nothing when it
// does not open.
std::optional<std::vector<std::string>> Matieres(const std::string& Base) {
  if (!LireLaBase(Base)) return std::nullopt;
  std::vector<std::string> Vues;
  for (const uint32_t E : TableMatieres.Tous()) {
    if (!XiAllerA(TableMatieres.Magasin(), E)) continue;
    const TypeMatiere& M = TableMatieres.Ligne();
    if (M.Code[0] != 0) Vues.push_back(std::string(VueChaineCourte(M.Code)) + " " + std::string(VueChaineCourte(M.Libelle)));
  }
  std::sort(Vues.begin(), Vues.end());
  FermerBase();
  return Vues;
}

TEST_F(Power, UneBaseAncienneConvertieSauvegardeeEtArchiveeSOuvreEnChaqueEtat) {
  const int Coupures = std::max(Reglage("POWER_CUTS", 200) / 2, 1);
  // A 4.0.98 base with two subjects, its backup and archive due (dates of the past) into folders
  // beside it: the daemon converts it as it opens it, then backs it up and archives it at once.
  for (const auto& Entree : fs::directory_iterator(Racine)) fs::remove_all(Entree.path());
  entetes_anciennes::TypeValeursAnciennes Valeurs;
  Valeurs.DossierSauvegarde = (Racine / "sauvegardes").string();
  Valeurs.DossierArchives = (Racine / "archives").string();
  essai_base_ancienne::EcrireBaseAncienne(
      Planning, {4, 0, 98}, essai_base_ancienne::DeuxMatieres(12), Valeurs);
  const fs::path Depart = fs::path(Dossier.Chemin()) / "depart";
  fs::copy(Racine, Depart, fs::copy_options::recursive);
  const fs::path Reference = fs::path(Dossier.Chemin()) / "reference";
  fs::copy(Racine, Reference, fs::copy_options::recursive);
  const auto Attendues = Matieres((Reference / "planning.SMP").string());
  ASSERT_TRUE(Attendues) << Boite.Dernier();
  ASSERT_EQ(Attendues->size(), 2u);

  // Two daemons: the first converts, backs up and archives, killed once both are said made (or after
  // a bound); the second opens the converted base again.
  const std::string Trace = (fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur).string();
  for (int Phase = 1; Phase <= 2; ++Phase) {
    ASSERT_TRUE(Demarrer()) << Notifications->Vus << ProcessusServeur->Erreur();
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(Phase == 1 ? Patience : 1);
    while (std::chrono::steady_clock::now() < Limite) {
      const std::string Texte = LireFichierEssai(Trace);
      size_t Faites = 0;
      for (size_t p = 0; (p = Texte.find(" : faite.", p)) != std::string::npos; ++p) ++Faites;
      if (Phase == 1 && Faites >= 2) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ProcessusServeur->Signaler(SIGKILL);
    ProcessusServeur->Attendre(Patience);
  }
  std::vector<TypeAppel> Appels;
  appels::Decoder(LireFichierEssai(Journal()), Appels);
  ASSERT_FALSE(Appels.empty());
  // The backups and archives said made: where (relative to the base's folder), from which call on.
  std::vector<std::pair<size_t, std::string>> Copies;
  for (size_t i = 0; i < Appels.size(); ++i) {
    const TypeAppel& C = Appels[i];
    if (C.Sorte == TypeSorte::Ecriture && C.Chemin == Trace)
      for (const char* Genre : {"Sauvegarde de la base vers ", "Archivage de la base vers "})
        if (const size_t Debut = C.Octets.find(Genre); Debut != std::string::npos) {
          const size_t Fin = C.Octets.find(" : faite.", Debut);
          const std::string Cible = Fin == std::string::npos ? "" : C.Octets.substr(Debut + std::strlen(Genre), Fin - Debut - std::strlen(Genre));
          if (!Cible.empty()) Copies.emplace_back(i, fs::relative(Cible, Racine).string());
        }
  }
  EXPECT_EQ(Copies.size(), 2u) << "a backup and an archive said made";

  TRejeu Rejeu(Racine.string(), TRejeu::Lire(Depart));
  const fs::path Etats = fs::path(Dossier.Chemin()) / "etat";
  TypeBilan Bilan;
  int CopiesVerifiees = 0;
  size_t Synchronisations = 0;
  const std::vector<size_t> Points = PointsDeCoupure(Appels, Coupures, Hasard, Synchronisations, Racine.string());
  const std::vector<size_t> Dechirables = AvantEcrituresDechirables(Appels, Racine.string());
  for (size_t n = 0; n < Points.size(); ++n) {
    // Half the torn states fall just before a flush that leaves a write across a sector pending.
    const size_t Coupure = n % GenresChoix == GenresChoix - 1 && n % 2 == 0 && !Dechirables.empty()
                               ? Dechirables[Hasard() % Dechirables.size()]
                               : Points[n];
    Rejeu.Rejouer(Appels, Coupure);
    const appels::TypeChoix Choix = ChoixNumero(Rejeu, n, Hasard);
    fs::remove_all(Etats);
    TRejeu::Ecrire(Rejeu.Etat(Choix), Etats);
    ++Bilan.Etats;
    SCOPED_TRACE("cut " + std::to_string(Coupure) + "/" + std::to_string(Appels.size()) + " (" + NomsChoix[n % GenresChoix] + ")");
    // Opened from a copy: the opening of a base left half converted completes its conversion there.
    const auto Lues = Matieres((Etats / "planning.SMP").string());
    if (!Lues) {
      ++Bilan.NonOuvertes;
      ADD_FAILURE() << "the base left does not open: " << Boite.Dernier();
      Garder(Depart, Rejeu, Choix, Coupure);
    } else {
      EXPECT_EQ(*Lues, *Attendues);
      if (*Lues != *Attendues) Garder(Depart, Rejeu, Choix, Coupure);
    }
    for (const auto& [Appel, Cible] : Copies) {
      if (Appel >= Coupure) continue;
      ++CopiesVerifiees;
      const auto Copiees = Matieres((Etats / Cible).string());
      if (!Copiees) {
        ++Bilan.CopiesNonOuvertes;
        ADD_FAILURE() << Cible << " said made does not open: " << Boite.Dernier();
        Garder(Depart, Rejeu, Choix, Coupure);
      } else {
        EXPECT_EQ(*Copiees, *Attendues) << Cible;
      }
    }
  }
  fs::remove_all(Etats);
  std::cout << "conversion: an older base converted, backed up and archived, policy " << Mode << ", states tried "
            << Bilan.Etats << ", bases that would not open " << Bilan.NonOuvertes << " (calls recorded "
            << Appels.size() << ", flushes " << Synchronisations << "; backups and archives said made "
            << Copies.size() << ", checked " << CopiesVerifiees << ", not opening " << Bilan.CopiesNonOuvertes << ")"
            << std::endl;
  EXPECT_EQ(Bilan.NonOuvertes, 0);
  EXPECT_EQ(Bilan.CopiesNonOuvertes, 0);
}

}  // namespace
