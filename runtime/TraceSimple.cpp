#include "runtime/TraceSimple.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Emplacements.h"
#include "platform/FluxFichier.h"
#include "platform/RotationFichier.h"
#include "runtime/Unites.h"

namespace {

std::mutex VerrouTraces;
std::vector<TTraceSimple*> Traces;  // every live trace

// The rotation of each trace file the process writes, which keeps where its first line went.
std::mutex VerrouRotations;
std::atomic<int64_t> TailleMaximale{TailleMaximaleTracesParDefaut};
std::map<std::string, plateforme::TRotationFichier> Rotations;

void PreparerFichier(const std::string& Chemin, size_t Ajout) {
  std::lock_guard Garde(VerrouRotations);
  auto It = Rotations.try_emplace(Chemin, TailleMaximale.load(), TracesConservees).first;
  It->second.DefinirTailleMaximale(TailleMaximale.load());
  It->second.Preparer(Chemin, Ajout);
}

// Whether the last line of any trace of the process was lost. A lost line is said once on standard
// error, not once per line; when lines are written again, the next loss is said again.
std::atomic<bool> LignesPerdues{false};

void SignalerEcriture(bool Ecrite, const std::string& Raison) {
  if (Ecrite) {
    if (LignesPerdues.exchange(false)) std::fprintf(stderr, "KyServeur: trace lines are written again.\n");
    return;
  }
  if (!LignesPerdues.exchange(true))
    std::fprintf(stderr, "KyServeur: trace lines are lost until they can be written again (%s).\n",
                 Raison.c_str());
}

}  // namespace

void DefinirTailleMaximaleTraces(int64_t Octets) { TailleMaximale.store(Octets < 0 ? 0 : Octets); }

int64_t TailleMaximaleTraces() { return TailleMaximale.load(); }

std::string CheminTraceServeur() {
  return plateforme::RepertoireTraces() + NomFichierTraceServeur;
}

TTraceSimple::TTraceSimple(std::string Nom, std::string CheminFichier, bool Horodatee, int32_t Valeur,
                           bool Annoncer)
    : FNom(std::move(Nom)), FCheminFichier(std::move(CheminFichier)), FValeur(Valeur), FHorodatee(Horodatee) {
  if (Annoncer)
    Ecrire(
        "Cr\xE9"
        "ation de la trace ...");
  std::lock_guard Garde(VerrouTraces);
  Traces.push_back(this);
}

TTraceSimple::~TTraceSimple() {
  Desactiver();
  std::lock_guard Garde(VerrouTraces);
  Traces.erase(std::remove(Traces.begin(), Traces.end(), this), Traces.end());
}

void TTraceSimple::Activer(int32_t Niveau) {
  if (Niveau == FNiveau) return;
  FNiveau = Niveau;
  Ecrire(
      "Trace activ\xE9"
      "e (" +
      std::to_string(Niveau) + ").");
}

void TTraceSimple::Desactiver() {
  if (FNiveau == 0) return;
  FNiveau = 0;
  Ecrire(
      "Trace d\xE9"
      "sactiv\xE9"
      "e.");
}

void TTraceSimple::Tracer(std::string_view Message, int32_t Niveau) {
  // Level 0 is off: nothing is written, not even a message of level 0.
  if (FNiveau != 0 && Niveau <= FNiveau) Ecrire(Message);
}

void TTraceSimple::Ecrire(std::string_view Message) {
  std::string Ligne;
  if (FHorodatee) {
    const std::time_t Maintenant = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Maintenant, &Local);
    char Horodatage[80];
    std::snprintf(Horodatage, sizeof Horodatage, "%02d/%02d/%04d %02d:%02d:%02d : ", Local.tm_mday,
                  Local.tm_mon + 1, Local.tm_year + 1900, Local.tm_hour, Local.tm_min, Local.tm_sec);
    Ligne = Horodatage;
  }
  Ligne.append(static_cast<size_t>(std::max(FIndentation, 0)), ' ');
  Ligne += Message;
  Ligne += "\r\n";
  std::string Raison;
  PreparerFichier(FCheminFichier, Ligne.size());
  SignalerEcriture(plateforme::AjouterAuFichier(FCheminFichier, Ligne, Raison), Raison);
}

void InitialiserUniteTraceSimple() {
  TracerModule("Initialisation du module TraceSimple.");
}

void FinaliserUniteTraceSimple() {
  for (;;) {
    TTraceSimple* Trace;
    {
      std::lock_guard Garde(VerrouTraces);
      if (Traces.empty()) break;
      Trace = Traces.back();
    }
    delete Trace;  // leaves the list itself
  }
  TracerModule("Finalisation du module TraceSimple.");
}
