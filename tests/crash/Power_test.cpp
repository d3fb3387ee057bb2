// Power-loss trials: the crash workload (flux clients changing weightings, sites and a setting of
// the header, whole saves and copies asked by signal) runs under the recorder of the calls that
// change files (Appels.cpp), in phases each ended by SIGKILL and followed by a new daemon on the
// same base. Then cut points are drawn, at every kind of flush and at random, and for each the
// replayer (Rejeu.h) builds a state a power loss there may leave; the base of that state is opened
// through the base lifecycle in this process (the daemon's own load code, run on a copy), and
//   - it opens, its header whole, its rows whole (no value nobody sent, no duplicate);
//   - every change answered before the cut is there (sync policies 1 and 2; policy 0 counts its
//     losses), unless a later phase had started changing the same row before the cut;
//   - the header's setting is at least the last value answered before the cut;
//   - a copy the trace said made before the cut (and no newer copy asked since) opens, whole, with
//     every change answered before it was asked.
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
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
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
#include "model/resources/Matieres.h"
#include "model/tables/ChampsDisque.h"
#include "tests/base/BaseAncienneEssai.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/crash/Harnais.h"
#include "tests/crash/Rejeu.h"
#include "tests/model/AnciennesDispositions.h"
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
constexpr uint32_t PremiereValeur = 2000000;  // the weightings of the trials, from this value up
const std::string PrefixeSite = "PW";         // the sites of the trials, names with this prefix

uint64_t Maintenant() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The trials' rows found in a base: weighting values and site names, with their identifiers.
struct TypeLignes {
  std::map<std::string, uint32_t> Ponderations, Sites;
  int32_t Reglage = 0;
  int Doublons = 0;
  std::vector<std::string> Inconnues;  // values nobody sent: a torn or invented row
};

// A change sent by a flux client.
struct TypeChangement {
  bool Site = false, Reglage = false;
  int Operation = 0;  // 0 insert, 1 change, 2 delete
  std::string Cle, Nouvelle;
  int32_t Valeur = 0;
  std::string Ligne;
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
};

class Power : public THarnais {
 protected:
  void SetUp() override {
    TEssaiOuverture::SetUp();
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
  TypeChangement Nouveau(TypeLignes& Libres) {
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
    } else {
      auto Choisie = std::next(Lignes.begin(), static_cast<long>(Hasard() % Lignes.size()));
      C.Cle = Choisie->first;
      Ident = Choisie->second;
      Lignes.erase(Choisie);
      if (C.Operation == 1) C.Nouvelle = Nom;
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

  // The answers a flux client printed since the last look, stamped now.
  void Releve(TypeFlux& F) {
    F.Processus->Recueillir();
    const std::string& Sortie = F.Processus->Sortie();
    const uint64_t Instant = Maintenant();
    for (size_t Fin; (Fin = Sortie.find('\n', F.Lu)) != std::string::npos; F.Lu = Fin + 1) {
      size_t N = 0;
      int Statut = -1;
      if (std::sscanf(Sortie.c_str() + F.Lu, "repondue %zu %d", &N, &Statut) != 2 || N == 0 ||
          N > F.Changements.size())
        continue;
      TypeChangement& C = Changements[F.Changements[N - 1]];
      C.Reponse = Instant;
      EXPECT_EQ(Statut, 1) << "refused: " << C.Ligne;
    }
  }

  // The base of a folder read through the lifecycle: the trials' rows and the header's setting;
  // false when it does not open or its header is not whole.
  bool Relire(const std::string& Base, TypeLignes& Lignes) {
    Lignes = {};
    const std::string Entete = LireFichierEssai(Base);
    if (Entete.size() < MarqueFinEntete.size() ||
        Entete.compare(Entete.size() - MarqueFinEntete.size(), MarqueFinEntete.size(),
                       reinterpret_cast<const char*>(MarqueFinEntete.data()), MarqueFinEntete.size()) != 0)
      return false;
    if (!LireLaBase(Base)) return false;
    const auto Parcourir = [](int32_t Code, auto Lire) {
      void* Table = *DescripteurTable(NumerosFichiersTables[static_cast<size_t>(Code)])->Table;
      for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0)) Lire(Table);
    };
    const auto Noter = [&](std::map<std::string, uint32_t>& Table, const std::string& Cle, uint32_t Ident) {
      if (!Envoyees.count(Cle)) Lignes.Inconnues.push_back(Cle);
      Lignes.Doublons += !Table.emplace(Cle, Ident).second;
    };
    Parcourir(CT_PON, [&](void* T) {
      const auto* P = static_cast<const TypePonderation*>(T);
      if (P->Valeur >= PremiereValeur) Noter(Lignes.Ponderations, std::to_string(P->Valeur), static_cast<uint32_t>(P->Ident));
    });
    Parcourir(CT_SIT, [&](void* T) {
      const auto* S = static_cast<const TypeSite*>(T);
      const std::string Nom = LireCourte(S->Nom, LongueurNomSite);
      if (Nom.rfind(PrefixeSite, 0) == 0) Noter(Lignes.Sites, Nom, S->NumeroEnregistrement);
    });
    Lignes.Reglage = InstanceSites().ParametresSites().MaxChangementsProfesseurs;
    FermerBase();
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
      TypeLignes Libres = Etat;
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
            C = Nouveau(Libres);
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
      // The kill falls a while after the first answer: from a third of a second to three.
      const auto Delai = std::chrono::milliseconds(static_cast<int>(std::exp(Exposant(Hasard))));
      auto Fin = std::chrono::steady_clock::now() + std::chrono::seconds(Patience);
      bool Repondu = false;
      auto ProchainSignal = std::chrono::steady_clock::now() + std::chrono::milliseconds(Hasard() % 200);
      while (std::chrono::steady_clock::now() < Fin) {
        for (auto& F : Flux) Releve(F);
        if (!Repondu && std::any_of(Flux.begin(), Flux.end(), [](const TypeFlux& F) { return F.Lu > 0; })) {
          Repondu = true;
          Fin = std::chrono::steady_clock::now() + Delai;
        }
        if (std::chrono::steady_clock::now() >= ProchainSignal && Repondu) {
          // One copy a phase, so that the copy said made is the one the phase's trace names.
          if (Copier && P.SignalCopie == 0 && Hasard() % 2 == 0) {
            P.SignalCopie = Maintenant();
            ProcessusServeur->Signaler(SIGUSR2);
          } else if (Sauver) {
            ProcessusServeur->Signaler(SIGUSR1);
          }
          ProchainSignal = std::chrono::steady_clock::now() + std::chrono::milliseconds(50 + Hasard() % 400);
        }
        if (std::all_of(Flux.begin(), Flux.end(), [](TypeFlux& F) { return F.Processus->Fini(); })) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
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

  std::string Planning;
  fs::path Racine;
  uint32_t Compteur = 0, GraineTirage = 0;
  int32_t ValeurReglage = 0;
  std::mt19937 Hasard;
  std::set<std::string> Envoyees;
  std::vector<TypeChangement> Changements;
  std::vector<TypePhase> Demons;
  bool EtatGarde = false;
};

// The cut points of a log: half of them just before or just after a flush, its kind (a file's data,
// a folder's names, everything) drawn evenly among the kinds the log holds, so that the rare folder
// flushes get cuts as often as the many row flushes; the other half anywhere. Counts the flushes.
std::vector<size_t> PointsDeCoupure(const std::vector<TypeAppel>& Appels, int Nombre, std::mt19937& Hasard,
                                    size_t& Synchronisations) {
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
    if (k % 2 == 0 && !ParGenre.empty()) {
      const auto& Indices = std::next(ParGenre.begin(), static_cast<long>(Hasard() % ParGenre.size()))->second;
      Points.push_back(Indices[Hasard() % Indices.size()] + Hasard() % 2);
    } else {
      Points.push_back(1 + Hasard() % Appels.size());
    }
  }
  return Points;
}

// The state kept at the n-th cut point: in turn nothing pending, everything pending (as after a
// kill), the name changes without the data, and prefixes drawn at random.
const char* const NomsChoix[4] = {"nothing pending kept", "all pending kept", "names kept, no pending data",
                                  "random prefixes"};
appels::TypeChoix ChoixNumero(const TRejeu& Rejeu, size_t n, std::mt19937& Hasard) {
  switch (n % 4) {
    case 0: return Rejeu.Rien();
    case 1: return Rejeu.Tout();
    case 2: return Rejeu.NomsSansDonnees();
    default: return Rejeu.AuHasard(Hasard);
  }
}

// Whether the state found holds an answered change.
bool Present(const TypeChangement& C, const TypeLignes& L) {
  const auto& Lignes = C.Site ? L.Sites : L.Ponderations;
  if (C.Operation == 0) return Lignes.count(C.Cle) == 1;
  if (C.Operation == 2) return Lignes.count(C.Cle) == 0;
  return Lignes.count(C.Cle) == 0 && Lignes.count(C.Nouvelle) == 1;
}

TEST_F(Power, ChaqueEtatQuUneCoupureDeCourantPeutLaisserGardeLesChangementsRepondus) {
  const int Coupures = Reglage("POWER_CUTS", 200);
  const fs::path Depart = fs::path(Dossier.Chemin()) / "depart";
  fs::copy(Racine, Depart, fs::copy_options::recursive);
  Enregistrer(Reglage("KY_PHASES_POWER", 6));
  if (HasFatalFailure()) return;

  std::vector<TypeAppel> Appels;
  const std::string Octets = LireFichierEssai(Journal());
  // The last record may be cut by the last kill; every one before it is whole.
  appels::Decoder(Octets, Appels);
  ASSERT_FALSE(Appels.empty());

  // The trace's lines of copies made, by the daemon that wrote them.
  const std::string Trace = (fs::path(Dossier.Chemin()) / "KY_TRACES" / NomFichierTraceServeur).string();
  std::map<uint32_t, size_t> CopieFaite;
  std::vector<size_t> Enregistrements;
  for (size_t i = 0; i < Appels.size(); ++i) {
    const TypeAppel& A = Appels[i];
    if (A.Sorte == TypeSorte::Ecriture && A.Chemin == Trace) {
      if (A.Octets.find("Copie de la base") != std::string::npos && A.Octets.find(": faite.") != std::string::npos &&
          !CopieFaite.count(A.Pid))
        CopieFaite[A.Pid] = i;
      if (A.Octets.find("Enregistrement de la base") != std::string::npos && A.Octets.find(": fait.") != std::string::npos)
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
  const std::vector<size_t> Points = PointsDeCoupure(Appels, Coupures, Hasard, Synchronisations);
  TRejeu Rejeu(Racine.string(), TRejeu::Lire(Depart));
  TypeBilan Bilan;
  const fs::path Etats = fs::path(Dossier.Chemin()) / "etat";
  for (size_t n = 0; n < Points.size(); ++n) {
    const size_t Coupure = Points[n];
    const uint64_t Instant = Coupure < Appels.size() ? Appels[Coupure].Temps : UINT64_MAX;
    Rejeu.Rejouer(Appels, Coupure);
    const appels::TypeChoix Choix = ChoixNumero(Rejeu, n, Hasard);
    fs::remove_all(Etats);
    TRejeu::Ecrire(Rejeu.Etat(Choix), Etats);
    ++Bilan.Etats;
    Bilan.AuxSynchronisations += n % 2 == 0;
    const std::string Quand = "cut " + std::to_string(Coupure) + "/" + std::to_string(Appels.size()) + " (" + NomsChoix[n % 4] + ")";
    SCOPED_TRACE(Quand);
    TypeLignes L;
    if (!Relire((Etats / "planning.SMP").string(), L)) {
      ++Bilan.NonOuvertes;
      ADD_FAILURE() << "the base left does not open: " << Boite.Dernier();
      Garder(Depart, Rejeu, Choix, Coupure);
      continue;
    }
    Bilan.Dechirees += static_cast<int>(L.Inconnues.size()) + L.Doublons;
    EXPECT_TRUE(L.Inconnues.empty()) << "rows nobody sent, first " << L.Inconnues.front();
    EXPECT_EQ(L.Doublons, 0) << "duplicate rows";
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
        Bilan.Dechirees += static_cast<int>(Copie.Inconnues.size()) + Copie.Doublons;
        EXPECT_TRUE(Copie.Inconnues.empty() && Copie.Doublons == 0) << "torn or duplicate rows in the copy";
        // The copy is the base as it stood when asked: every change answered before the signal is
        // in it, unless a change of its rows that may have run before the copy came after it.
        const int PhaseCopie = static_cast<int>(Demandeuse - Demons.data()) + 1;
        int32_t ReglageCopie = 0;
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
            << Bilan.Verifies << ", lost " << Bilan.Perdus << ", bases that would not open " << Bilan.NonOuvertes
            << " (seed " << GraineTirage << ", calls recorded " << Appels.size() << " in " << Demons.size() << " daemons, flushes "
            << Synchronisations << ", cuts at a flush " << Bilan.AuxSynchronisations << "; changes answered "
            << Repondus << ", left unchecked as changed again by a later phase " << Bilan.Recouverts
            << "; header settings lost " << Bilan.ReglagesPerdus << "; torn or duplicate rows " << Bilan.Dechirees
            << "; saves said made before the cuts " << Bilan.EnregistrementsAvant << "; copies said made checked "
            << Bilan.CopiesVerifiees << ", not opening " << Bilan.CopiesNonOuvertes << ", answered changes checked in them "
            << Bilan.ChangementsCopies << ", missing " << Bilan.PerdusCopies << ")" << std::endl;
  EXPECT_GT(Bilan.Verifies, 0);
  EXPECT_EQ(Bilan.PerdusCopies, 0);
  EXPECT_EQ(Bilan.NonOuvertes, 0);
  EXPECT_EQ(Bilan.Dechirees, 0);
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
  const std::vector<size_t> Points = PointsDeCoupure(Appels, Coupures, Hasard, Synchronisations);
  for (size_t n = 0; n < Points.size(); ++n) {
    const size_t Coupure = Points[n];
    Rejeu.Rejouer(Appels, Coupure);
    const appels::TypeChoix Choix = ChoixNumero(Rejeu, n, Hasard);
    fs::remove_all(Etats);
    TRejeu::Ecrire(Rejeu.Etat(Choix), Etats);
    ++Bilan.Etats;
    SCOPED_TRACE("cut " + std::to_string(Coupure) + "/" + std::to_string(Appels.size()) + " (" + NomsChoix[n % 4] + ")");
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
