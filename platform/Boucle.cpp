#include "platform/Boucle.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <utility>

namespace plateforme {

namespace {

std::atomic<IBoucle*> Courante{nullptr};

// Days from 1899-12-30 to 1970-01-01.
constexpr double JoursAvantEpoque = 25569.0;

}  // namespace

IBoucle* BoucleCourante() {
  return Courante.load(std::memory_order_acquire);
}

IBoucle* DefinirBoucle(IBoucle* Boucle) {
  return Courante.exchange(Boucle, std::memory_order_acq_rel);
}

double DateHeureLocale() {
  timespec Instant{};
  clock_gettime(CLOCK_REALTIME, &Instant);
  // The local wall-clock reading counted as if it were UTC: days and time of day as shown here. The
  // zone's offset is worked out once a second (a change of offset falls on a whole second): the
  // network stamps every frame, and the conversion costs more than the frame's other bookkeeping.
  thread_local time_t DerniereSeconde = -1;
  thread_local int64_t DernieresLocales = 0;
  if (Instant.tv_sec != DerniereSeconde) {
    tm Local{};
    localtime_r(&Instant.tv_sec, &Local);
    DernieresLocales = static_cast<int64_t>(timegm(&Local));
    DerniereSeconde = Instant.tv_sec;
  }
  const int64_t SecondesLocales = DernieresLocales;
  const int64_t Millis = SecondesLocales * 1000 + Instant.tv_nsec / 1000000;
  return static_cast<double>(Millis) / 86400000.0 + JoursAvantEpoque;
}

uint64_t MillisecondesMonotones() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TBoucleCommune::TBoucleCommune() = default;
TBoucleCommune::~TBoucleCommune() = default;

void TBoucleCommune::Differer(TypeRappel Rappel) {
  if (Rappel) FDifferes.push_back(std::move(Rappel));
}

void TBoucleCommune::DefinirInactivite(TypeRappelInactivite Rappel) {
  FInactivite = std::move(Rappel);
}

bool TBoucleCommune::DeclencherInactivite() {
  if (!FInactivite) return true;
  // Held by a copy: the callback may replace itself.
  const TypeRappelInactivite Rappel = FInactivite;
  bool Fini = true;
  Executer([&] { Fini = Rappel(); });
  return Fini;
}

TBoucleCommune::TypeTour TBoucleCommune::Tour(bool Attendre, uint64_t Echeance) {
  // A wait inside callbacks: the source must neither run them again nor wake for them.
  for (TEtatRappel* Etat : FEnRappel)
    if (!Etat->Suspendu) {
      Etat->Suspendu = true;
      Etat->Appliquer();
    }
  // A deferred call pending is work: nothing waits for an event before it runs.
  TypeTour Resultat = TraiterEvenements(Attendre && FDifferes.empty() && !ArretDemande(), Echeance);
  if (!FDifferes.empty()) {
    // Calls deferred by these ones run at the next turn.
    std::vector<TypeRappel> Lot;
    Lot.swap(FDifferes);
    for (const TypeRappel& Rappel : Lot) Executer(Rappel);
    Resultat = TypeTour::Traite;
  }
  return Resultat;
}

bool TBoucleCommune::TraiterTour(bool Attendre) {
  const TypeTour Resultat = Tour(Attendre, 0);
  if (Attendre && Resultat == TypeTour::Bloque) DemanderArret();
  return Resultat == TypeTour::Traite;
}

bool TBoucleCommune::PomperEtAttendre(const std::function<bool()>& Predicat, uint32_t DelaiMs) {
  if (FProfondeur >= ProfondeurMaximale) return false;
  struct TGarde {
    int& Profondeur;
    ~TGarde() { --Profondeur; }
  } Garde{++FProfondeur};
  const uint64_t Echeance = DelaiMs ? Millisecondes() + DelaiMs : 0;
  for (;;) {
    if (Predicat()) return true;
    if (ArretDemande()) return false;
    if (Echeance && Millisecondes() >= Echeance) return false;
    if (Tour(true, Echeance) == TypeTour::Bloque) return false;
  }
}

void TBoucleCommune::DemanderArret() {
  FArret.store(true, std::memory_order_release);
  Reveiller();
}

TypeRapportErreur TBoucleCommune::DefinirRapportErreurs(TypeRapportErreur Rapport) {
  return std::exchange(FRapport, std::move(Rapport));
}

void TBoucleCommune::Rapporter(const std::string& Texte) noexcept {
  try {
    if (FRapport) {
      FRapport(Texte);
      return;
    }
  } catch (...) {
    // A report that fails falls back to the standard error.
  }
  std::fprintf(stderr, "%s\n", Texte.c_str());
}

bool TBoucleCommune::Executer(const TypeRappel& Rappel) noexcept {
  try {
    Rappel();
    return true;
  } catch (const std::exception& Erreur) {
    Rapporter(std::string("Exception dans la boucle d'\xE9"
                          "v\xE9"
                          "nements : ") +
              Erreur.what());
  } catch (...) {
    Rapporter(
        "Exception inconnue dans la boucle d'\xE9"
        "v\xE9"
        "nements");
  }
  return false;
}

bool TBoucleCommune::Declencher(const std::shared_ptr<TEtatRappel>& Etat, bool Desarmer) {
  if (!Etat->Effectif() || Etat->EnRappel) return false;
  // The handle may be dropped by the callback: the state lives until the callback has returned.
  const std::shared_ptr<TEtatRappel> Garde = Etat;
  if (Desarmer) Etat->Demande = false;
  // The source is left as it is: only a wait inside the callback holds it back (see Tour).
  Etat->EnRappel = true;
  FEnRappel.push_back(Etat.get());
  Executer(Etat->Rappel);
  FEnRappel.pop_back();
  Etat->EnRappel = false;
  Etat->Suspendu = false;
  if (Etat->Abandonne) {
    if (Etat->Boucle) Etat->Liberer();
    Etat->Rappel = nullptr;
  } else if (Etat->Boucle) {
    Etat->Appliquer();
  }
  return true;
}

void TBoucleCommune::Abandonner(TEtatRappel& Etat) {
  Etat.Abandonne = true;
  // While the callback runs, it still uses its closure: both go once it has returned.
  if (Etat.EnRappel) return;
  if (Etat.Boucle) Etat.Liberer();
  Etat.Rappel = nullptr;
}

class TBoucleCommune::TPoigneeVeille : public IVeille {
 public:
  explicit TPoigneeVeille(std::shared_ptr<TEtatVeille> Etat) : FEtat(std::move(Etat)) {}
  ~TPoigneeVeille() override { Abandonner(*FEtat); }
  void Activer() override {
    FEtat->Demande = true;
    FEtat->Appliquer();
  }
  void Desactiver() override {
    FEtat->Demande = false;
    FEtat->Appliquer();
  }
  bool Active() const override { return FEtat->Demande; }
  int Descripteur() const override { return FEtat->Descripteur; }
  TypeSensVeille Sens() const override { return FEtat->Sens; }

 private:
  std::shared_ptr<TEtatVeille> FEtat;
};

class TBoucleCommune::TPoigneeMinuterie : public IMinuterie {
 public:
  explicit TPoigneeMinuterie(std::shared_ptr<TEtatMinuterie> Etat) : FEtat(std::move(Etat)) {}
  ~TPoigneeMinuterie() override { Abandonner(*FEtat); }
  void Demarrer(uint32_t IntervalleMs, bool Periodique) override {
    FEtat->Intervalle = IntervalleMs;
    FEtat->Periodique = Periodique;
    Relancer();
  }
  void Arreter() override {
    FEtat->Demande = false;
    if (FEtat->Boucle) FEtat->Desarmer();
  }
  void Relancer() override {
    if (!FEtat->Boucle) return;
    FEtat->Demande = true;
    FEtat->Armer();
  }
  bool Active() const override { return FEtat->Demande; }
  uint32_t Intervalle() const override { return FEtat->Intervalle; }
  bool Periodique() const override { return FEtat->Periodique; }

 private:
  std::shared_ptr<TEtatMinuterie> FEtat;
};

std::unique_ptr<IVeille> TBoucleCommune::PoigneeVeille(std::shared_ptr<TEtatVeille> Etat) {
  return std::make_unique<TPoigneeVeille>(std::move(Etat));
}

std::unique_ptr<IMinuterie> TBoucleCommune::PoigneeMinuterie(std::shared_ptr<TEtatMinuterie> Etat) {
  return std::make_unique<TPoigneeMinuterie>(std::move(Etat));
}

}  // namespace plateforme
