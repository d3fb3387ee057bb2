/*
 * Strikes from the values per place come in through one registered adapter, pass the bounds checks
 * of the diagnostics object, and are merged as unions of weeks into two arrays: the one for their
 * cause and the one for all reports. Queries by place then read the course and resource arrays
 * through a week filter, or the common array as a mask of reasons. The adapter looks up the
 * current object at each call, so replacing or lending that object takes effect at once. The unit
 * must be started before strikes can arrive this way.
 */
#include "model/placement/Diagnostics.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "model/tables/ValeursPlaces.h"
#include "runtime/Unites.h"

bool DiagnosticsActifs = false;
std::unique_ptr<TDiagnostics> Diagnostics;

namespace {

// What the values per place see: `Diagnostics` as it stands, so that the lending of another object
// needs no new registration.
class TDiagnosticsInscrits final : public IDiagnosticsPlaces {
 public:
  // Both the switch and an object are needed: turning the switch on before the grid's structures
  // exist still answers no.
  bool Actifs() override { return DiagnosticsActifs && Diagnostics; }
  void Signaler(int32_t Place, const TypeDomaineHebdomadaire& Semaines, const TypeSignalementPlaces& Origine) override {
    if (Diagnostics)
      Diagnostics->Signaler(Place, Semaines, Origine.Relation, Origine.Ressource, Origine.Avec, Origine.Raison);
  }
};

TDiagnosticsInscrits GInscrits;
IDiagnosticsPlaces* GDiagnosticsAvant = nullptr;
bool GInscritsActifs = false;

}  // namespace

// The count is declared before the block, so it is already clamped when it sizes the allocation; a
// negative N gives an empty block.
TDiagnostic::TDiagnostic(int32_t N)
    : FNombre(std::max(N, 0)), FEntrees(std::make_unique<TypeEntreeDiagnostic[]>(static_cast<size_t>(FNombre))) {}

void TDiagnostic::Vider() {
  std::memset(static_cast<void*>(FEntrees.get()), 0, static_cast<size_t>(FNombre) * sizeof(TypeEntreeDiagnostic));
}

void TDiagnostic::Enregistrer(int32_t Place, const TypeDomaineHebdomadaire& Semaines, uint8_t Raison) {
  if (Raison == 0) return;  // the bonus of parallel parts, not a defect
  TypeEntreeDiagnostic& E = FEntrees[static_cast<size_t>(Place)];
  // The per-reason set is filled for each reason but 0, the two summaries only for some: reason 20
  // also goes to the other hard reasons, reason 7 to neither.
  E.SemainesParRaison[Raison] = E.SemainesParRaison[Raison] | Semaines;
  if (Raison == RaisonJourFerie) E.SemainesJoursFeries = E.SemainesJoursFeries | Semaines;
  if (RaisonCompteDansAutres(Raison)) E.SemainesAutres = E.SemainesAutres | Semaines;
}

TDiagnostics::TDiagnostics(int32_t N)
    : DefautsCours(N), DefautsRessources(N), DefautsTous(N), FNombre(DefautsTous.NombreEntrees()) {}

// The two sets of weeks used by the filters are left as they are; only the reports are cleared.
void TDiagnostics::Reinitialiser(bool) {
  DefautsCours.Vider();
  DefautsRessources.Vider();
  DefautsTous.Vider();
}

void TDiagnostics::Signaler(int32_t Place, const TypeDomaineHebdomadaire& Semaines, uint32_t, uint32_t,
                            bool DuFaitDUneRessource, uint8_t Raison) {
  const TypeDomaineHebdomadaire W = TypeDomaineHebdomadaire::DepuisBits(Semaines.Bits());
  // This is the only bounds check before the entries are indexed. Reason 23 passes and 24 is
  // dropped.
  if (W.Bits() == 0 || !PlaceValide(Place) || Raison >= NombreRaisonsDiagnostic) return;
  (DuFaitDUneRessource ? DefautsRessources : DefautsCours).Enregistrer(Place, W, Raison);
  DefautsTous.Enregistrer(Place, W, Raison);
}

// With weeks 3, 4 and 5 spoiled and the course placed on week 4, filter 1 gives 3 and 5, and
// filter 2 gives 4.
TypeDomaineHebdomadaire TDiagnostics::Filtrer(TypeDomaineHebdomadaire Semaines, int32_t Filtre) const {
  switch (Filtre) {
    case 1:
      return Semaines - SemainesCours;
    case 2:
      return Semaines & SemainesCours;
    case 3:
      return Semaines & SemainesPotentielles;
    default:
      return Semaines;
  }
}

void TDiagnostics::SemainesEnDefaut(int32_t Place, int32_t Filtre, TypeDomaineHebdomadaire& Semaines) const {
  Semaines = {};
  if (!PlaceValide(Place)) return;
  Semaines = Filtrer(DefautsCours.Entree(Place).SemainesJoursFeries | DefautsRessources.Entree(Place).SemainesJoursFeries,
                     Filtre);
}

void TDiagnostics::SemainesEnDefautBis(int32_t Place, int32_t Filtre, TypeDomaineHebdomadaire& Semaines) const {
  Semaines = {};
  if (!PlaceValide(Place)) return;
  Semaines = Filtrer(DefautsCours.Entree(Place).SemainesAutres | DefautsRessources.Entree(Place).SemainesAutres,
                     Filtre);
}

uint32_t TDiagnostics::RaisonsEnDefaut(int32_t Place, const TypeDomaineHebdomadaire& Semaines) const {
  if (!PlaceValide(Place)) return 0;
  const uint64_t W = Semaines.Bits();
  const TypeEntreeDiagnostic& E = DefautsTous.Entree(Place);
  uint32_t Masque = 0;
  // Reasons 15 and 20 met in the weeks asked give 0x108000; bit 0 stays clear, since reason 0 is
  // never recorded.
  for (int32_t r = 0; r < NombreRaisonsDiagnostic; ++r)
    if ((E.SemainesParRaison[static_cast<size_t>(r)].Bits() & W) != 0) Masque |= 1u << r;
  return Masque;
}

// The new object is built before the exchange, so a failed allocation leaves the current one in
// place.
TDiagnosticsPretes::TDiagnosticsPretes(int32_t N) : FPrecedentes(std::exchange(Diagnostics, std::make_unique<TDiagnostics>(N))) {}

TDiagnosticsPretes::~TDiagnosticsPretes() {
  Diagnostics = std::move(FPrecedentes);
}

void CreerDiagnostics(int32_t NombrePlaces) {
  Diagnostics = std::make_unique<TDiagnostics>(NombrePlaces);
}

void LibererDiagnostics() {
  Diagnostics.reset();
}

void InitialiserUniteDiagnostics() {
  TracerModule("Initialisation du module Diagnostics.");
  Diagnostics.reset();
  DiagnosticsActifs = false;
  GDiagnosticsAvant = EnregistrerDiagnosticsPlaces(&GInscrits);
  GInscritsActifs = true;
}

void FinaliserUniteDiagnostics() {
  TracerModule("Finalisation du module Diagnostics.");
  // The guard keeps a stop without a start, or a second stop, from overwriting the registration
  // with null.
  if (GInscritsActifs) EnregistrerDiagnosticsPlaces(GDiagnosticsAvant);
  GInscritsActifs = false;
  GDiagnosticsAvant = nullptr;
  LibererDiagnostics();
}
