// The application object and its run loop.
//
// One application object exists per process, made on first use from the class that the program
// names (`DefinirClasseApplication`) and freed with the finalisable classes. Its run operation is
// initialise, loop, finalise: an exception in the initialisation skips the loop, one inside the loop
// never ends it, and the finalisation always runs. Initialisations nest; only the outermost pair
// does work. The loop is the event loop of the process (`plateforme::BoucleCourante`) turned by
// `TBoucleApplication`: services step once per turn, the idle event runs when nothing is pending,
// and a stop of the event loop (SIGTERM, SIGINT) ends it, unless a holder says the stop must wait
// (a base being read, its header file open), in which case it ends as soon as the holder lets go.
//
// The creation runs in two steps because C++ does not dispatch virtual calls from a constructor:
// the class's factory builds the object, then `Create` (virtual) gives it its identity, so that a
// subclass's `DefinirIdentiteService` is the one called.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Abonnement.h"
#include "runtime/Classes.h"
#include "runtime/ServiceNT.h"

class IService;
class IVerifiable;
class TErreur;

// The program's command line: its path first, then its arguments. Set by the program's entry.
void DefinirArgumentsProgramme(std::vector<std::string> Arguments);
const std::vector<std::string>& ArgumentsProgramme();

// Whatever must finish before a stop asked of the event loop ends the application loop; null:
// nothing. Answers the previous one.
using TypeRetenueArret = bool (*)();
TypeRetenueArret DefinirRetenueArret(TypeRetenueArret Retenue);

// The root application class.
class TApplicationVelto : public TObjetAbonne {
  KY_CLASSE(TApplicationVelto, TObjetAbonne)
 public:
  // The idle event: Termine is True on entry; the handler sets it False when it has more idle work.
  using TypeEvenementInactivite = std::function<void(TApplicationVelto& Emetteur, bool& Termine)>;

  TApplicationVelto();
  ~TApplicationVelto() override;

  // Slot 1: the program's name, the service object, the service identity (slot 2), the service
  // mode (from the command line).
  virtual void Create();
  // Slot 2: fills the service identity; empty here.
  virtual void DefinirIdentiteService() {}
  // Slot 3: tells the operator a text (the operator log here).
  virtual void AfficherMessageApplication(std::string_view Titre, std::string_view Texte);
  // Slot 4: shows a report (the operator log here).
  virtual void AfficherRapport(std::string_view Titre, std::string_view Texte);
  // Slot 5: unused.
  virtual void Reserve() {}
  // Slot 6: would create a window; the server has none, so nothing is made (null).
  virtual TObjetInterfacable* CreerFiche(const TClasse& Classe);
  // Slot 7: Initialiser, BoucleDeMessages (what it throws is reported), Finaliser; an exception of
  // Initialiser skips the loop and is reported. The program's exit status is then `CodeSortie`.
  virtual void Executer();
  // Slot 8: counts a nesting; the outermost one starts the service (nothing to start here).
  virtual void Initialiser();
  // Slot 9: the outermost one stops the service and clears its description; then uncounts.
  virtual void Finaliser();
  // Slot 10: the message loop, as above; every service is made inactive when it ends.
  virtual void BoucleDeMessages();

  // Runs the idle event, when set, with this object; an exception is reported. True when the idle
  // work is done (also when there is no event or it threw).
  bool DeclencherInactivite();

  // The service forwards.
  void DemarrerService();
  void ArreterService();
  bool InstallerService();
  bool DesinstallerService();
  bool ServiceInstalle();
  int32_t EtatService();
  bool EstService() const { return FService && FService->ModeService != 0; }
  void SetNomService(std::string_view Valeur);
  void SetLibelleService(std::string_view Valeur);
  void SetDescriptionService(std::string_view Valeur);
  void SetParametresService(std::string_view Valeur);

  const std::string& NomProgramme() const { return FNomProgramme; }
  const TypeEvenementInactivite& SurInactivite() const { return FSurInactivite; }
  void SetSurInactivite(TypeEvenementInactivite Evenement) { FSurInactivite = std::move(Evenement); }
  int32_t NiveauInitialisation() const { return FNiveauInitialisation; }
  TServiceNTVelto* Service() const { return FService.get(); }

  // The program's exit status: 0 unless something set another.
  int CodeSortie() const { return FCodeSortie; }
  void SetCodeSortie(int Code) { FCodeSortie = Code; }

 protected:
  // Reports an exception caught by the run operation or the loop (the operator log).
  virtual void SignalerException(std::string_view Ou, std::string_view Texte);
  // The status set when Initialiser throws: 1 unless a subclass knows better.
  virtual int CodeSortieEchecInitialisation(const std::exception* Exception) const;

 private:
  std::string FNomProgramme;
  TypeEvenementInactivite FSurInactivite;
  int32_t FNiveauInitialisation = 0;
  std::unique_ptr<TServiceNTVelto> FService;
  int FCodeSortie = 0;
};

// The application class tied to the object model's services: it listens to every event of the
// application's verification service.
class TApplicationDBVelto : public TApplicationVelto {
  KY_CLASSE(TApplicationDBVelto, TApplicationVelto)
 public:
  // Inherited, then subscribed with [-1] to the verification service (created when missing).
  void Create() override;
  // IdEvtErreursVerification: SurErreursVerification with the sender's verifiable and the error
  // (a parameter that is not an error throws std::bad_cast); IdEvtChangementActivationService:
  // SurChangementActivationService; anything else (IdEvtErreurService too) is accepted. True.
  bool Recevoir(TObjetInterfacable* Emetteur, TypeEventId IdEvenement, TObjetInterfacable* Parametre) override;

  // Empty hooks.
  void SurErreursVerification(IVerifiable* Verifiable, TErreur* Erreur);
  void SurChangementActivationService(IService* Service);
};

// The class of the application object (not owned; a class derived from TApplicationVelto whose
// factory makes it). Set by the program before `ApplicationCourante`.
void DefinirClasseApplication(const TClasse* Classe);

// The application object, null until the first `ApplicationCourante`.
extern TApplicationVelto* InstanceApplication;
// The application object, made on the first call from the application class (then `Create`), its
// finaliser registered once. Throws std::logic_error when no class was set.
TApplicationVelto* ApplicationCourante();

// Frees the application object at the end of the program (a finalisable class).
class TInstanceApplicationVelto : public TClasseFinalisable {
  KY_CLASSE(TInstanceApplicationVelto, TClasseFinalisable)
 public:
  // Frees the application object and clears InstanceApplication.
  static void Finaliser();
};
