/*
 * Drives the shared loop on a virtual clock while still polling real descriptors. Each turn probes
 * the enabled watches, then runs the timers due at the current virtual instant; a turn allowed to
 * wait gives the sockets a bounded real delay, then jumps the clock to the next due time instead
 * of sleeping. `Avancer` moves the same clock by hand and runs the timers on the way. The loop's
 * lists and the handles share the states, so a state dropped during a turn leaves the lists at
 * once, yet stays valid for the code still using it.
 */
#include "platform/BoucleFactice.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>

namespace plateforme {

struct TBoucleFactice::TEtatVeilleFactice : TEtatVeille {
  void Liberer() override { static_cast<TBoucleFactice*>(Boucle)->Oublier(this); }
};

struct TBoucleFactice::TEtatMinuterieFactice : TEtatMinuterie {
  uint64_t Echeance = 0;
  uint64_t Sequence = 0;  // arming order, for timers due at the same time
  void Armer() override {
    auto* Proprietaire = static_cast<TBoucleFactice*>(Boucle);
    // Due times are virtual instants: armed at 1000 with an interval of 250, the timer is due at
    // 1250 however long that really takes.
    Echeance = Proprietaire->FMaintenant + Intervalle;
    Sequence = ++Proprietaire->FSequence;
  }
  void Liberer() override { static_cast<TBoucleFactice*>(Boucle)->Oublier(this); }
};

TBoucleFactice::TBoucleFactice() = default;

TBoucleFactice::~TBoucleFactice() {
  // A handle may outlive the loop: the null pointer makes `Effectif` false and keeps a later drop
  // from calling `Liberer` on a destroyed loop.
  for (auto& Etat : FVeilles) Etat->Boucle = nullptr;
  for (auto& Etat : FMinuteries) Etat->Boucle = nullptr;
}

std::unique_ptr<IVeille> TBoucleFactice::Veiller(int Descripteur, TypeSensVeille Sens, TypeRappel Rappel,
                                                 bool Active) {
  auto Etat = std::make_shared<TEtatVeilleFactice>();
  Etat->Boucle = this;
  Etat->Rappel = std::move(Rappel);
  Etat->Demande = Active;
  Etat->Descripteur = Descripteur;
  Etat->Sens = Sens;
  FVeilles.push_back(Etat);
  return PoigneeVeille(std::move(Etat));
}

std::unique_ptr<IMinuterie> TBoucleFactice::CreerMinuterie(TypeRappel Rappel) {
  auto Etat = std::make_shared<TEtatMinuterieFactice>();
  Etat->Boucle = this;
  Etat->Rappel = std::move(Rappel);
  FMinuteries.push_back(Etat);
  return PoigneeMinuterie(std::move(Etat));
}

double TBoucleFactice::DateHeure() const {
  // 43200000 virtual milliseconds after the origin, the date has advanced by 0.5 day.
  return FDateOrigine + static_cast<double>(FMaintenant - FInstantOrigine) / 86400000.0;
}

void TBoucleFactice::DefinirDateHeure(double Date) {
  FDateOrigine = Date;
  FInstantOrigine = FMaintenant;
}

void TBoucleFactice::Oublier(const TEtatRappel* Etat) {
  std::erase_if(FVeilles, [Etat](const auto& E) { return E.get() == Etat; });
  std::erase_if(FMinuteries, [Etat](const auto& E) { return E.get() == Etat; });
}

bool TBoucleFactice::VeilleActive() const {
  return std::any_of(FVeilles.begin(), FVeilles.end(), [](const auto& E) { return E->Effectif(); });
}

std::vector<std::shared_ptr<TBoucleFactice::TEtatVeilleFactice>> TBoucleFactice::Sonder(int DelaiMs) {
  std::vector<std::shared_ptr<TEtatVeilleFactice>> Sondees;
  std::vector<pollfd> Descripteurs;
  for (const auto& Etat : FVeilles) {
    if (!Etat->Effectif()) continue;
    Sondees.push_back(Etat);
    const short Evenements = Etat->Sens == TypeSensVeille::Lecture ? POLLIN : POLLOUT;
    Descripteurs.push_back({Etat->Descripteur, Evenements, 0});
  }
  std::vector<std::shared_ptr<TEtatVeilleFactice>> Pretes;
  // With no descriptor, poll would just sleep for the whole delay.
  if (Descripteurs.empty()) return Pretes;
  int Nombre;
  do {
    Nombre = poll(Descripteurs.data(), Descripteurs.size(), DelaiMs);
  } while (Nombre < 0 && errno == EINTR);
  if (Nombre <= 0) return Pretes;
  for (size_t I = 0; I < Descripteurs.size(); ++I) {
    const short Recus = Descripteurs[I].revents;
    if (Recus & POLLNVAL) {
      // A watch left on a closed descriptor would fire at every turn: it is a fault of its owner.
      Sondees[I]->Demande = false;
      Rapporter("Veille d'un descripteur ferm\xE9 (" + std::to_string(Descripteurs[I].fd) +
                ") : veille d\xE9"
                "sactiv\xE9"
                "e");
    } else if (Recus) {
      // An error or a hang-up wakes the watch too: its callback's next call reports it.
      Pretes.push_back(Sondees[I]);
    }
  }
  return Pretes;
}

bool TBoucleFactice::DeclencherVeilles(const std::vector<std::shared_ptr<TEtatVeilleFactice>>& Pretes) {
  bool Traite = false;
  // A watch disabled or dropped by an earlier callback of the same turn is skipped.
  for (const auto& Etat : Pretes) Traite |= Declencher(Etat);
  return Traite;
}

bool TBoucleFactice::DeclencherMinuteriesEchues() {
  // Collected first, because a callback may create or drop timers and so change `FMinuteries`
  // during the walk.
  std::vector<std::shared_ptr<TEtatMinuterieFactice>> Echues;
  for (const auto& Etat : FMinuteries)
    if (Etat->Effectif() && Etat->Echeance <= FMaintenant) Echues.push_back(Etat);
  std::sort(Echues.begin(), Echues.end(), [](const auto& A, const auto& B) {
    return A->Echeance != B->Echeance ? A->Echeance < B->Echeance : A->Sequence < B->Sequence;
  });
  bool Traite = false;
  for (const auto& Etat : Echues) {
    // An earlier callback may have stopped or re-armed it.
    if (!Etat->Effectif() || Etat->Echeance > FMaintenant) continue;
    if (Etat->Periodique) {
      // The next tick from this one; ticks already missed are not made up.
      const uint64_t Pas = std::max<uint64_t>(Etat->Intervalle, 1);
      // Set before the callback, which may still stop or re-arm the timer. Due at 100 with a step
      // of 30: at 110 the next tick is 130, at 200 it is 230.
      Etat->Echeance = Etat->Echeance + Pas > FMaintenant ? Etat->Echeance + Pas : FMaintenant + Pas;
      Etat->Sequence = ++FSequence;
    }
    Traite |= Declencher(Etat, !Etat->Periodique);
  }
  return Traite;
}

// A timer held back by a wait inside its own callback is not counted, so it cannot draw the clock
// forward.
std::optional<uint64_t> TBoucleFactice::ProchaineEcheance() const {
  std::optional<uint64_t> Prochaine;
  for (const auto& Etat : FMinuteries)
    if (Etat->Effectif() && (!Prochaine || Etat->Echeance < *Prochaine)) Prochaine = Etat->Echeance;
  return Prochaine;
}

void TBoucleFactice::Avancer(uint64_t Ms) {
  const uint64_t Cible = FMaintenant + Ms;
  for (;;) {
    const std::optional<uint64_t> Prochaine = ProchaineEcheance();
    if (!Prochaine || *Prochaine > Cible) break;
    // Stops at each due time, so callbacks see their own instant: from 0, `Avancer(100)` runs a 40
    // ms periodic timer at 40 and 80, then ends at 100. The maximum keeps the clock from going
    // back for an overdue timer, or after a callback whose nested wait moved it further.
    FMaintenant = std::max(FMaintenant, *Prochaine);
    DeclencherMinuteriesEchues();
  }
  FMaintenant = std::max(FMaintenant, Cible);
}

TBoucleCommune::TypeTour TBoucleFactice::TraiterEvenements(bool Attendre, uint64_t Echeance) {
  bool Traite = DeclencherVeilles(Sonder(0));
  Traite |= DeclencherMinuteriesEchues();
  if (Traite) return TypeTour::Traite;
  if (!Attendre) return TypeTour::Rien;
  if (VeilleActive()) {
    const auto Pretes = Sonder(AttenteReelleMs);
    if (!Pretes.empty()) return DeclencherVeilles(Pretes) ? TypeTour::Traite : TypeTour::Rien;
  }
  std::optional<uint64_t> Cible = ProchaineEcheance();
  // The nearer of timer and deadline wins: at 500, with a timer due at 800 and a deadline of 600,
  // the clock goes to 600, no timer runs, and the waiting caller finds its delay elapsed.
  if (Echeance && (!Cible || Echeance < *Cible)) Cible = Echeance;
  // No timer or deadline can move the clock, and any enabled watch stayed quiet through the real
  // wait: the caller gives up instead of turning forever.
  if (!Cible) return TypeTour::Bloque;
  FMaintenant = std::max(FMaintenant, *Cible);
  return DeclencherMinuteriesEchues() ? TypeTour::Traite : TypeTour::Rien;
}

}  // namespace plateforme
