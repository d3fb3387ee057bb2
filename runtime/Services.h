// Services and the application's service registry.
//
// A service is a named object that does one step of work at each turn of the application's message
// loop while it is active: the collector of temporary objects frees what was left over, the
// verification checks what registered with it. Each kind of service exists once per application:
// a class-level accessor creates it on first use, registers it with the registry
// (`TServicesApplication`), and frees it when the finalisable classes are finalised. The registry
// holds three lists, priorities 0, 1 and 2, stepped in that order, each in order of registration.
//
// A step that throws is turned into an error tree like any error the step returns: the running mark
// is cleared whatever happens, so a failing service runs again at the next turn, and the error is
// published to the service's subscribers. A service leaves the registry when it is freed, so the
// registry never steps a freed service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/Abonnement.h"
#include "runtime/Classes.h"
#include "runtime/Objet.h"

class TErreur;
class TServiceVelto;

// Published by a service when its active flag changes, with a null parameter.
extern TypeEventId IdEvtChangementActivationService;
// Published by a service whose step gave an error, with the error tree as parameter.
extern TypeEventId IdEvtErreurService;

// The service interface.
class IService : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{1C4FC6CA-13B2-43DA-896D-A8534D13CB79}");

  virtual const std::string& GetNom() const = 0;
  // The registry list the service belongs to: 0, 1 or 2.
  virtual uint8_t GetPriorite() const = 0;
  virtual bool GetActif() const = 0;
  virtual void SetActif(bool Valeur) = 0;
  // One step: the error tree it produced (a root left to the collector), or null.
  virtual TErreur* Executer() = 0;

 protected:
  ~IService() = default;
};

// A service, as its class-level accessor describes itself to it: the accessor's class, and how to
// clear the accessor's class variable when it still designates a service being freed.
struct TypeAccesseurService {
  const TClasse& (*Classe)();
  void (*Oublier)(const TServiceVelto* Service);
};

// The base of services. Created inactive and idle; the registry makes it active. Main thread only.
class TServiceVelto : public TObjetAbonnant, public IService {
  KY_CLASSE(TServiceVelto, TObjetAbonnant)
 public:
  TServiceVelto(std::string Nom, uint8_t Priorite);
  // Leaves the registry and clears Actif without publishing; then the subscriptions go.
  ~TServiceVelto() override;

  const std::string& GetNom() const override { return FNom; }
  uint8_t GetPriorite() const override { return FPriorite; }
  bool GetActif() const override { return FActif; }
  // When Valeur differs from Actif: sets it and publishes IdEvtChangementActivationService.
  void SetActif(bool Valeur) override;
  // Nothing (null) while inactive or while a step of this service runs. Otherwise runs
  // ExecuterService; an exception it throws (std::exception) becomes a TErreur of its text. An error
  // is published with IdEvtErreurService before the running mark is cleared, then answered.
  TErreur* Executer() override;
  bool EnCours() const { return FEnCours; }

  // What an owner calls before freeing the service: one last step (the collector frees what is
  // left), then inactive without publishing, out of the registry.
  void Terminer();

 protected:
  // The step itself.
  virtual TErreur* ExecuterService() = 0;

 private:
  std::string FNom;
  uint8_t FPriorite;
  bool FEnCours = false;
  bool FActif = false;
};

// A service holding objects, owning them or not, in order of addition. The collector holds every
// temporary object of an operation, and operations free many of them themselves: adding, taking out
// and freeing the oldest cost the same whatever the number held.
class TServiceObjets : public TServiceVelto {
  KY_CLASSE(TServiceObjets, TServiceVelto)
 public:
  // Accesseur: the accessor holding the service, or null.
  TServiceObjets(std::string Nom, uint8_t Priorite, bool PossedeObjets,
                 const TypeAccesseurService* Accesseur);
  // Frees the objects (oldest first) when it owns them, then clears the accessor's class variable
  // when it still designates this service. Objects registered meanwhile are freed too.
  ~TServiceObjets() override;

  // Adds the object (not null) when it is not held yet; True when added.
  virtual bool Ajouter(TObjetInterfacable* Objet);
  // Takes the object out without freeing it; True when it was held.
  virtual bool Retirer(TObjetInterfacable* Objet);

  bool PossedeObjets() const { return FPossedeObjets; }
  int32_t Nombre() const { return static_cast<int32_t>(FNumeros.size()); }
  bool Contient(const TObjetInterfacable* Objet) const { return FNumeros.contains(Objet); }
  // The object's position in order of addition, or -1 (costs a walk of the objects before it).
  int32_t PositionDe(const TObjetInterfacable* Objet) const;
  const TypeAccesseurService* Accesseur() const { return FAccesseur; }

 protected:
  // Takes the oldest object out and frees it when the service owns its objects; False when empty.
  bool LibererPremier();

 private:
  // Drops the slots before the first object held once they are many.
  void Compacter();

  const TypeAccesseurService* FAccesseur;
  // The objects in order of addition; the slot of an object taken out stays null until the slots
  // before the first object held are dropped. Slot i holds the object numbered FBase + i.
  std::vector<TObjetInterfacable*> FObjets;
  size_t FDebut = 0;
  uint64_t FBase = 0;
  // Each object held and its number.
  std::unordered_map<const TObjetInterfacable*, uint64_t> FNumeros;
  bool FPossedeObjets;
};

// A service holding interfaces of objects that it does not own; they must leave it before they are
// freed.
class TServiceInterfaces : public TServiceVelto {
  KY_CLASSE(TServiceInterfaces, TServiceVelto)
 public:
  TServiceInterfaces(std::string Nom, uint8_t Priorite, const TypeAccesseurService* Accesseur);
  // Clears the accessor's class variable when it still designates this service.
  ~TServiceInterfaces() override;

  // Adds the interface (not null) when it is not held yet; True when added.
  virtual bool Ajouter(IInterface* Interface);
  // Takes the interface out; True when it was held.
  virtual bool Retirer(IInterface* Interface);

  const std::vector<IInterface*>& Interfaces() const { return FInterfaces; }
  bool Contient(const IInterface* Interface) const;
  const TypeAccesseurService* Accesseur() const { return FAccesseur; }

 private:
  const TypeAccesseurService* FAccesseur;
  std::vector<IInterface*> FInterfaces;
};

// The registry of the application's services; never instantiated. Holds interfaces, not the
// services: each is owned by its accessor (or whoever made it) and leaves the registry when freed.
class TServicesApplication : public TClasseFinalisable {
  KY_CLASSE(TServicesApplication, TClasseFinalisable)
 public:
  static constexpr uint8_t NombrePriorites = 3;

  // Takes the service out of every list but the one of its priority, then appends it there and makes
  // it active when it was not there; True when appended. A priority beyond 2 is in no list: False.
  // The first registration registers this class with the finalisable classes.
  static bool EnregistrerService(IService* Service);
  // Takes the service out of the lists (a service being freed); nothing when it is not there.
  static void RetirerService(const IService* Service);
  // One step of every registered service: priority 0, 1 then 2, each list in order of registration.
  // A service registered during the pass waits for the next one; one freed or removed is skipped.
  static void ExecuterTousServices();
  // Makes every registered service inactive, in the same order.
  static void DesactiverTousServices();
  // The services of a priority, in order of registration (empty before the first registration).
  static std::vector<IService*> Services(uint8_t Priorite);
  // Frees the lists; the services stay as they are.
  static void Finaliser();
};

// Bases of the class-level accessors of services; never instantiated. Concrete accessors derive
// from TAccesseurServiceObjets or TAccesseurServiceInterfaces below, which keep the service in a
// class variable of the accessor's own.
class TServiceObjetsApp : public TClasseFinalisable {
  KY_CLASSE(TServiceObjetsApp, TClasseFinalisable)
};

class TServiceInterfacesApp : public TClasseFinalisable {
  KY_CLASSE(TServiceInterfacesApp, TClasseFinalisable)
};

// The accessor's operations for an accessor class A (which declares KY_CLASSE and
// `static S* CreerService()`) of a service of class S. Used as `class A : public
// TAccesseurService<A, S, TServiceObjetsApp>`.
template <class A, class S, class Base>
class TAccesseurService : public Base {
 public:
  // The service, or null before it is created.
  static S* LireService() { return FService; }
  // The service, created on first use: CreerService, kept in the class variable, registered with
  // the registry, and A registered with the finalisable classes so that its Finaliser frees it.
  static S* Service() {
    if (!FService) {
      FService = A::CreerService();
      TServicesApplication::EnregistrerService(FService);
      TClasseFinalisable::EnregistrerClasse(ClasseDe<A>());
    }
    return FService;
  }
  // The service's last step, then the service is freed; the next use creates another.
  static void Finaliser() {
    if (S* Service = FService) {
      Service->Terminer();
      delete Service;
    }
    FService = nullptr;
  }
  // What a service created by CreerService is told of its accessor.
  static const TypeAccesseurService* Descripteur() {
    static constexpr TypeAccesseurService Accesseur{&A::ClasseStatique, &Oublier};
    return &Accesseur;
  }

 private:
  static void Oublier(const TServiceVelto* Service) {
    if (FService == Service) FService = nullptr;
  }
  // Owned, and freed by Finaliser. A plain pointer rather than a static owner: a service still alive
  // at exit (a program that never stops its units) must not be freed by a static destructor after
  // the registries that its objects leave as they go.
  static inline S* FService = nullptr;
};

// The accessor of a service holding objects.
template <class A, class S = TServiceObjets>
class TAccesseurServiceObjets : public TAccesseurService<A, S, TServiceObjetsApp> {
  using Acces = TAccesseurService<A, S, TServiceObjetsApp>;

 public:
  // Gets or creates the service, then adds the object to it.
  static bool Enregistrer(TObjetInterfacable* Objet) { return Acces::Service()->Ajouter(Objet); }
  // Takes the object out of the service; False, and nothing created, when the service does not exist.
  static bool Desenregistrer(TObjetInterfacable* Objet) {
    S* Service = Acces::LireService();
    return Service && Service->Retirer(Objet);
  }
  // The object's position in the service; -1 when it is not there, -3 when the service does not
  // exist.
  static int32_t PositionDe(const TObjetInterfacable* Objet) {
    const S* Service = Acces::LireService();
    return Service ? Service->PositionDe(Objet) : -3;
  }
  // PositionDe(Objet) >= 0, without the walk.
  static bool EstEnregistre(const TObjetInterfacable* Objet) {
    const S* Service = Acces::LireService();
    return Service && Service->Contient(Objet);
  }
};

// The accessor of a service holding interfaces.
template <class A, class S = TServiceInterfaces>
class TAccesseurServiceInterfaces : public TAccesseurService<A, S, TServiceInterfacesApp> {
  using Acces = TAccesseurService<A, S, TServiceInterfacesApp>;

 public:
  static bool Enregistrer(IInterface* Interface) { return Acces::Service()->Ajouter(Interface); }
  static bool Desenregistrer(IInterface* Interface) {
    S* Service = Acces::LireService();
    return Service && Service->Retirer(Interface);
  }
};

void InitialiserUniteServices();
void FinaliserUniteServices();
