#include "platform/qt/BoucleQt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace plateforme {

namespace {

// The write end of the pipe of the loop that captures the stop signals, or -1.
std::atomic<int> DescripteurSignaux{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

constexpr int SignauxArret[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void SurSignalArret(int Signal) {
  const int ErreurSauvee = errno;
  const int Descripteur = DescripteurSignaux.load();
  if (Descripteur >= 0) {
    const unsigned char Octet = static_cast<unsigned char>(Signal);
    // A full pipe already holds a stop: losing this byte loses nothing.
    [[maybe_unused]] const ssize_t Ecrits = write(Descripteur, &Octet, 1);
  }
  errno = ErreurSauvee;
}

}  // namespace

struct TBoucleQt::TInterne {
  QThread* Fil = nullptr;
  uint64_t Rappels = 0;  // callbacks run, to tell a turn that did something
  // Every live watch and timer, cut off when the loop goes.
  std::vector<TEtatRappel*> Etats;
  // Qt objects of dropped watches and timers: freed between two passes of the dispatcher, never
  // from inside their own signal.
  std::vector<std::unique_ptr<QObject>> AEffacer;
  // Wakes a waiting pass at a wait's deadline.
  QTimer Reveil;
  std::function<bool()> SaisieRetenue;
  bool SaisieEnAttente = false;  // the last pass held input back

  bool Capte = false;
  int Tube[2] = {-1, -1};
  int DescripteurPrecedent = -1;
  struct sigaction Precedents[std::size(SignauxArret)] = {};
  std::unique_ptr<IVeille> VeilleSignaux;

  void Retirer(const TEtatRappel* Etat) { std::erase(Etats, Etat); }
  void Effacer(std::unique_ptr<QObject> Objet) {
    if (Objet) AEffacer.push_back(std::move(Objet));
  }
};

struct TBoucleQt::TEtatVeilleQt : TEtatVeille {
  TInterne* Interne = nullptr;
  std::unique_ptr<QSocketNotifier> Notificateur;

  void Appliquer() override {
    if (Notificateur) Notificateur->setEnabled(Effectif());
  }
  void Liberer() override {
    Interne->Retirer(this);
    if (Notificateur) Notificateur->setEnabled(false);
    Interne->Effacer(std::move(Notificateur));
  }
};

struct TBoucleQt::TEtatMinuterieQt : TEtatMinuterie {
  bool Retenu = false;  // a tick came while the callback ran
  TInterne* Interne = nullptr;
  std::unique_ptr<QTimer> Minuterie;
  std::function<void()> Tirer;  // one tick, as the QTimer gives it

  void Armer() override {
    Retenu = false;
    Minuterie->setSingleShot(!Periodique);
    // QTimer takes an int: longer intervals (beyond 24 days) are clamped.
    Minuterie->start(static_cast<int>(std::min<uint32_t>(Intervalle, INT32_MAX)));
  }
  void Desarmer() override {
    Retenu = false;
    Minuterie->stop();
  }
  // After the callback: a tick held back while it ran fires at the next pass.
  void Appliquer() override {
    if (EnRappel || !Retenu) return;
    Retenu = false;
    if (Demande && Minuterie) QMetaObject::invokeMethod(Minuterie.get(), Tirer, Qt::QueuedConnection);
  }
  void Liberer() override {
    Interne->Retirer(this);
    if (Minuterie) Minuterie->stop();
    Interne->Effacer(std::move(Minuterie));
  }
};

TBoucleQt::TBoucleQt(bool CapterSignaux) : F(std::make_unique<TInterne>()) {
  if (!QCoreApplication::instance())
    throw std::logic_error("TBoucleQt: the program has made no QCoreApplication");
  F->Fil = QThread::currentThread();
  F->Reveil.setSingleShot(true);
  F->Reveil.setTimerType(Qt::PreciseTimer);
  signal(SIGPIPE, SIG_IGN);
  if (!CapterSignaux) return;
  if (pipe2(F->Tube, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("TBoucleQt: pipe2 failed");
  F->VeilleSignaux = Veiller(F->Tube[0], TypeSensVeille::Lecture, [this] {
    unsigned char Octets[64];
    while (read(F->Tube[0], Octets, sizeof Octets) > 0) {
    }
    DemanderArret();
  });
  F->DescripteurPrecedent = DescripteurSignaux.exchange(F->Tube[1]);
  struct sigaction Action = {};
  Action.sa_handler = SurSignalArret;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  for (size_t I = 0; I < std::size(SignauxArret); ++I) sigaction(SignauxArret[I], &Action, &F->Precedents[I]);
  F->Capte = true;
}

TBoucleQt::~TBoucleQt() {
  if (F->Capte) {
    for (size_t I = 0; I < std::size(SignauxArret); ++I)
      sigaction(SignauxArret[I], &F->Precedents[I], nullptr);
    DescripteurSignaux.store(F->DescripteurPrecedent);
  }
  F->VeilleSignaux.reset();
  for (TEtatRappel* Etat : F->Etats) {
    Etat->Boucle = nullptr;
    if (auto* Veille = dynamic_cast<TEtatVeilleQt*>(Etat)) Veille->Notificateur.reset();
    if (auto* Minuterie = dynamic_cast<TEtatMinuterieQt*>(Etat)) Minuterie->Minuterie.reset();
  }
  F->Etats.clear();
  F->AEffacer.clear();
  for (int Descripteur : F->Tube)
    if (Descripteur >= 0) close(Descripteur);
}

std::unique_ptr<IVeille> TBoucleQt::Veiller(int Descripteur, TypeSensVeille Sens, TypeRappel Rappel,
                                            bool Active) {
  auto Etat = std::make_shared<TEtatVeilleQt>();
  Etat->Boucle = this;
  Etat->Interne = F.get();
  Etat->Rappel = std::move(Rappel);
  Etat->Demande = Active;
  Etat->Descripteur = Descripteur;
  Etat->Sens = Sens;
  Etat->Notificateur = std::make_unique<QSocketNotifier>(
      Descripteur, Sens == TypeSensVeille::Lecture ? QSocketNotifier::Read : QSocketNotifier::Write);
  std::weak_ptr<TEtatVeilleQt> Faible = Etat;
  QObject::connect(Etat->Notificateur.get(), &QSocketNotifier::activated, Etat->Notificateur.get(),
                   [this, Faible] {
                     if (auto Etat = Faible.lock(); Etat && Declencher(Etat)) ++F->Rappels;
                   });
  Etat->Appliquer();
  F->Etats.push_back(Etat.get());
  return PoigneeVeille(std::move(Etat));
}

std::unique_ptr<IMinuterie> TBoucleQt::CreerMinuterie(TypeRappel Rappel) {
  auto Etat = std::make_shared<TEtatMinuterieQt>();
  Etat->Boucle = this;
  Etat->Interne = F.get();
  Etat->Rappel = std::move(Rappel);
  Etat->Minuterie = std::make_unique<QTimer>();
  Etat->Minuterie->setTimerType(Qt::PreciseTimer);
  std::weak_ptr<TEtatMinuterieQt> Faible = Etat;
  Etat->Tirer = [this, Faible] {
    auto Etat = Faible.lock();
    if (!Etat) return;
    if (Etat->EnRappel) {
      Etat->Retenu = true;
      return;
    }
    if (Declencher(Etat, !Etat->Periodique)) ++F->Rappels;
  };
  QObject::connect(Etat->Minuterie.get(), &QTimer::timeout, Etat->Minuterie.get(), Etat->Tirer);
  F->Etats.push_back(Etat.get());
  return PoigneeMinuterie(std::move(Etat));
}

uint64_t TBoucleQt::Millisecondes() const {
  return MillisecondesMonotones();
}

double TBoucleQt::DateHeure() const {
  return DateHeureLocale();
}

TBoucleCommune::TypeTour TBoucleQt::TraiterEvenements(bool Attendre, uint64_t Echeance) {
  F->AEffacer.clear();
  const uint64_t Avant = F->Rappels;
  QEventLoop::ProcessEventsFlags Drapeaux = QEventLoop::AllEvents;
  if (Attendre && Echeance) {
    const uint64_t Maintenant = Millisecondes();
    if (Echeance <= Maintenant)
      Attendre = false;
    else
      F->Reveil.start(static_cast<int>(std::min<uint64_t>(Echeance - Maintenant, INT32_MAX)));
  }
  if (Attendre) Drapeaux |= QEventLoop::WaitForMoreEvents;
  const bool Retenir = F->SaisieRetenue && F->SaisieRetenue();
  if (Retenir) Drapeaux |= QEventLoop::ExcludeUserInputEvents;
  if (QAbstractEventDispatcher* Repartiteur = QAbstractEventDispatcher::instance(F->Fil)) {
    // The GUI dispatchers deliver the window system's queue only after a wake-up, which the input
    // held back has already spent: wake it again once input may pass.
    if (F->SaisieEnAttente && !Retenir) Repartiteur->wakeUp();
    F->SaisieEnAttente = Retenir;
    Repartiteur->processEvents(Drapeaux);
  }
  F->Reveil.stop();
  F->AEffacer.clear();
  return F->Rappels != Avant ? TypeTour::Traite : TypeTour::Rien;
}

void TBoucleQt::DefinirSaisieRetenue(std::function<bool()> Retenue) {
  F->SaisieRetenue = std::move(Retenue);
}

void TBoucleQt::Reveiller() {
  if (QAbstractEventDispatcher* Repartiteur = QAbstractEventDispatcher::instance(F->Fil))
    Repartiteur->wakeUp();
}

}  // namespace plateforme
