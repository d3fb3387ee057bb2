/*
 * Runs an application object from its creation to its exit code. ApplicationCourante makes the
 * single instance from the registered class and calls its Create; Executer then initialises it,
 * runs the message loop and finalises. Exceptions from initialisation, a loop turn or the idle
 * handler are reported through SignalerException, and only a failed initialisation sets the exit
 * code here. The program arguments, the stop-holding predicate and the application class are
 * shared by the whole process; the arguments must be set before Create, which derives the service
 * mode from them. TApplicationDBVelto adds a subscription whose events Recevoir sorts to two
 * hooks.
 */
#include "runtime/ApplicationVelto.h"

#include <chrono>
#include <exception>
#include <thread>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "platform/Boucle.h"
#include "platform/Processus.h"
#include "runtime/Arbres.h"
#include "runtime/BoucleApplication.h"
#include "runtime/JournalOperateur.h"
#include "runtime/Services.h"
#include "runtime/Verification.h"

namespace {

// The first element is the program's own path or name; Create skips it when looking for service
// arguments.
std::vector<std::string> Arguments;
// Null means that nothing holds back a stop.
TypeRetenueArret RetenueArret = nullptr;
const TClasse* ClasseApplication = nullptr;

// The program's file name without folder and extension.
std::string NomSansDossierNiExtension(std::string_view Chemin) {
  const size_t Barre = Chemin.find_last_of('/');
  std::string_view Nom = Barre == std::string_view::npos ? Chemin : Chemin.substr(Barre + 1);
  // Only the last extension goes: "/opt/outil.tar.gz" gives "outil.tar". A name whose only point
  // comes first, such as ".outil", is kept whole.
  const size_t Point = Nom.find_last_of('.');
  if (Point != std::string_view::npos && Point > 0) Nom = Nom.substr(0, Point);
  return std::string(Nom);
}

// An exception_ptr cannot be inspected directly, so it is rethrown to recover its type. It must
// not be null, which holds for callers passing current_exception() inside a handler.
std::string TexteException(const std::exception_ptr& Exception) {
  try {
    std::rethrow_exception(Exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "exception";
  }
}

// The application's turn of the event loop: a stop waits while the holder says so, and an exception
// that escapes a turn is reported without ending the loop.
bool Retenu() {
  return RetenueArret && RetenueArret();
}

class TBoucleVelto final : public TBoucleApplication {
 public:
  TBoucleVelto(plateforme::IBoucle& Boucle, std::function<void(std::string)> Signaler)
      : TBoucleApplication(Boucle), FSignaler(std::move(Signaler)) {}

 protected:
  // The holder is asked only once the base class says the loop is over, and asked again at each
  // later check, so the loop ends when it lets go.
  bool Terminee() override { return TBoucleApplication::Terminee() && !Retenu(); }
  void TraiterMessage() override {
    try {
      // Once a stop is asked the event loop no longer sleeps: while the stop is held, the events
      // still ready are handled, with a short pause when there were none.
      if (Boucle().ArretDemande()) {
        // Without the pause a held stop would keep a processor busy; the cost is that an event
        // arriving meanwhile may wait about 10 ms.
        if (!Boucle().TraiterTour(false)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
      }
      TBoucleApplication::TraiterMessage();
    } catch (...) {
      FSignaler(TexteException(std::current_exception()));
    }
  }

 private:
  std::function<void(std::string)> FSignaler;
};

}  // namespace

void DefinirArgumentsProgramme(std::vector<std::string> Valeur) {
  Arguments = std::move(Valeur);
}

const std::vector<std::string>& ArgumentsProgramme() {
  return Arguments;
}

// Hands back the previous predicate so that a caller can restore it afterwards.
TypeRetenueArret DefinirRetenueArret(TypeRetenueArret Retenue) {
  return std::exchange(RetenueArret, Retenue);
}

// ---- TApplicationVelto ----------------------------------------------------------------------------

TApplicationVelto::TApplicationVelto() = default;
TApplicationVelto::~TApplicationVelto() = default;

void TApplicationVelto::Create() {
  const std::string Chemin = plateforme::CheminExecutable();
  // The first argument serves only when the executable's path is unknown; if both are missing the
  // name is empty.
  FNomProgramme = NomSansDossierNiExtension(Chemin.empty() && !Arguments.empty() ? Arguments[0] : Chemin);
  // The record must exist before DefinirIdentiteService, because the name, label, description and
  // parameter setters do nothing while FService is null.
  FService = std::make_unique<TServiceNTVelto>();
  DefinirIdentiteService();
  // Without an identity there is no service to be; otherwise the command line says (no account is
  // configured for a service here).
  if (FService->Nom.empty() && FService->Libelle.empty()) {
    FService->ModeService = 0;
  } else {
    const std::span<const std::string> Tout(Arguments);
    // Taking subspan(1) of an empty span is undefined, hence the test.
    FService->ModeService = ArgumentsModeService(Tout.empty() ? Tout : Tout.subspan(1)) ? 1 : 0;
  }
}

void TApplicationVelto::AfficherMessageApplication(std::string_view Titre, std::string_view Texte) {
  EcrireJournalOperateur(TypePrioriteJournal::PJ_Notice,
                         Titre.empty() ? std::string(Texte) : std::string(Titre) + " : " + std::string(Texte));
}

void TApplicationVelto::AfficherRapport(std::string_view Titre, std::string_view Texte) {
  EcrireJournalOperateur(TypePrioriteJournal::PJ_Notice, FNomProgramme + " - " + std::string(Titre));
  EcrireJournalOperateur(TypePrioriteJournal::PJ_Notice, Texte);
}

TObjetInterfacable* TApplicationVelto::CreerFiche(const TClasse&) {
  return nullptr;
}

void TApplicationVelto::SignalerException(std::string_view Ou, std::string_view Texte) {
  EcrireJournalOperateur(TypePrioriteJournal::PJ_Erreur, std::string(Ou) + " : " + std::string(Texte));
}

// The pointer is null when the thrown object was not a std::exception.
int TApplicationVelto::CodeSortieEchecInitialisation(const std::exception*) const {
  return 1;
}

void TApplicationVelto::Executer() {
  bool Initialise = false;
  try {
    Initialiser();
    Initialise = true;
  } catch (const std::exception& e) {
    SignalerException(FNomProgramme, e.what());
    FCodeSortie = CodeSortieEchecInitialisation(&e);
  } catch (...) {
    SignalerException(FNomProgramme, "exception");
    FCodeSortie = CodeSortieEchecInitialisation(nullptr);
  }
  if (Initialise) {
    try {
      // A failure here is reported but leaves FCodeSortie as it was.
      BoucleDeMessages();
    } catch (...) {
      SignalerException(FNomProgramme, TexteException(std::current_exception()));
    }
  }
  // Runs even after a failed initialisation: Initialiser raises the level before DemarrerService
  // can throw, so this call balances it.
  Finaliser();
}

void TApplicationVelto::Initialiser() {
  if (FNiveauInitialisation++ == 0 && plateforme::BoucleCourante()) DemarrerService();
}

void TApplicationVelto::Finaliser() {
  // The level is tested before it is lowered, so only the outermost call stops the service. After
  // two Initialiser calls, the first Finaliser goes from 2 to 1 and the second, finding 1, does
  // the stopping.
  if (FNiveauInitialisation == 1 && plateforme::BoucleCourante()) {
    ArreterService();
    if (FService) FService->Description.clear();
  }
  --FNiveauInitialisation;
}

void TApplicationVelto::BoucleDeMessages() {
  plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  if (!Boucle) throw std::logic_error("no event loop to run the application on");
  Boucle->DefinirInactivite([this] { return DeclencherInactivite(); });
  // The idle callback captures this object, so it is withdrawn on every way out, exceptions
  // included.
  struct TRetrait {
    plateforme::IBoucle* Boucle;
    ~TRetrait() { Boucle->DefinirInactivite({}); }
  } Retrait{Boucle};
  TBoucleVelto Messages(*Boucle, [this](const std::string& Texte) { SignalerException(FNomProgramme, Texte); });
  Messages.BoucleDeMessages();
}

bool TApplicationVelto::DeclencherInactivite() {
  if (!FSurInactivite) return true;
  // Starting from True, a handler that leaves Termine alone answers the same as no handler. One
  // that throws also answers True, whatever it had set.
  bool Termine = true;
  try {
    FSurInactivite(*this, Termine);
  } catch (...) {
    SignalerException(FNomProgramme, TexteException(std::current_exception()));
    return true;
  }
  return Termine;
}

void TApplicationVelto::DemarrerService() {
  // The service manager starts the process itself: nothing to dispatch.
}

void TApplicationVelto::ArreterService() {
  if (EstService()) FService->Arrete = 1;
}

bool TApplicationVelto::InstallerService() {
  // Installing is refused while running as the service; removal has no such condition.
  return FService && !EstService() && TServiceControlManager::Installer(*FService);
}

bool TApplicationVelto::DesinstallerService() {
  return FService && TServiceControlManager::Desinstaller(*FService);
}

bool TApplicationVelto::ServiceInstalle() {
  return FService && TServiceControlManager::EstInstalle(*FService);
}

int32_t TApplicationVelto::EtatService() {
  return FService ? TServiceControlManager::EtatService(*FService) : 0;
}

void TApplicationVelto::SetNomService(std::string_view Valeur) {
  if (FService) FService->Nom = Valeur;
}

void TApplicationVelto::SetLibelleService(std::string_view Valeur) {
  if (FService) FService->Libelle = Valeur;
}

void TApplicationVelto::SetDescriptionService(std::string_view Valeur) {
  if (FService) FService->Description = Valeur;
}

void TApplicationVelto::SetParametresService(std::string_view Valeur) {
  if (FService) FService->Parametres = Valeur;
}

// ---- TApplicationDBVelto --------------------------------------------------------------------------

void TApplicationDBVelto::Create() {
  TApplicationVelto::Create();
  // The list [-1] asks for every event of that service, so Recevoir must tolerate identifiers it
  // does not know.
  SAbonnerA(TServiceVerifiablesApplication::Service(), {-1});
}

bool TApplicationDBVelto::Recevoir(TObjetInterfacable* Emetteur, TypeEventId IdEvenement,
                                   TObjetInterfacable* Parametre) {
  if (IdEvenement == IdEvtErreursVerification) {
    TErreur* Erreur = dynamic_cast<TErreur*>(Parametre);
    // A null parameter fails the cast as well, so this event must carry a TErreur.
    if (!Erreur) throw std::bad_cast();
    SurErreursVerification(Interroger<IVerifiable>(Emetteur), Erreur);
  } else if (IdEvenement == IdEvtChangementActivationService) {
    SurChangementActivationService(Interroger<IService>(Emetteur));
  }
  // Always lets the delivery continue, so later subscribers also get the event.
  return true;
}

void TApplicationDBVelto::SurErreursVerification(IVerifiable*, TErreur*) {}

void TApplicationDBVelto::SurChangementActivationService(IService*) {}

// ---- The instance ---------------------------------------------------------------------------------

TApplicationVelto* InstanceApplication = nullptr;

void DefinirClasseApplication(const TClasse* Classe) {
  ClasseApplication = Classe;
}

TApplicationVelto* ApplicationCourante() {
  if (InstanceApplication) return InstanceApplication;
  if (!ClasseApplication || !ClasseApplication->HeriteDe(TApplicationVelto::ClasseStatique()))
    throw std::logic_error("no application class");
  std::unique_ptr<TObjetInterfacable> Objet = ClasseApplication->Creer();
  // The cast comes before the release, so an object of the wrong type is still freed by Objet when
  // the exception leaves.
  auto* Application = dynamic_cast<TApplicationVelto*>(Objet.get());
  if (!Application) throw std::logic_error("the application class cannot be made");
  Objet.release();
  // Set before Create runs, so that a call to ApplicationCourante from within Create returns this
  // object instead of making a second one. The global now owns it, until
  // TInstanceApplicationVelto::Finaliser deletes it.
  InstanceApplication = Application;
  TClasseFinalisable::EnregistrerClasse(TInstanceApplicationVelto::ClasseStatique());
  Application->Create();
  return Application;
}

void TInstanceApplicationVelto::Finaliser() {
  // The global is cleared before the destructor runs, and a second call merely deletes null.
  delete std::exchange(InstanceApplication, nullptr);
}
