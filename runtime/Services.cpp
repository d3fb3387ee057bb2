/*
 * Steps the registered services by priority and provides the two kinds of holders that services
 * are built on. Registering a service puts it in one of three lists and activates it; a pass then
 * calls Executer, which guards the derived class's ExecuterService and publishes its error.
 * Destructors and Terminer take a service out of the lists, which hold plain pointers and own
 * nothing. InitialiserUniteServices must run before anyone subscribes, since it assigns the event
 * identifiers.
 */
#include "runtime/Services.h"

#include <algorithm>
#include <array>
#include <exception>
#include <memory>

#include "runtime/Arbres.h"
#include "runtime/Unites.h"

// Both identifiers are 0 until InitialiserUniteServices assigns them.
TypeEventId IdEvtChangementActivationService = 0;
TypeEventId IdEvtErreurService = 0;

namespace {

using TypeListesServices = std::array<std::vector<IService*>, TServicesApplication::NombrePriorites>;

// Created at the first registration, freed by TServicesApplication::Finaliser.
std::unique_ptr<TypeListesServices> ListesServices;

// Compares addresses without dereferencing Service, so PourChaqueService can ask about one that
// has been freed since its copy was made.
bool EstEnregistre(const IService* Service) {
  if (!ListesServices) return false;
  for (const std::vector<IService*>& Liste : *ListesServices)
    if (std::find(Liste.begin(), Liste.end(), Service) != Liste.end()) return true;
  return false;
}

// Runs Action on every registered service in order. Works on a copy of the lists, so that services
// may register, leave or be freed meanwhile: one no longer registered is skipped.
template <class TypeAction>
void PourChaqueService(TypeAction Action) {
  if (!ListesServices) return;
  // If an action calls Finaliser, the lists vanish, EstEnregistre answers false and the rest of
  // the copy is skipped.
  const TypeListesServices Copie = *ListesServices;
  for (const std::vector<IService*>& Liste : Copie)
    for (IService* Service : Liste)
      if (EstEnregistre(Service)) Action(*Service);
}

}  // namespace

// --- TServiceVelto -------------------------------------------------------------------------------

TServiceVelto::TServiceVelto(std::string Nom, uint8_t Priorite) : FNom(std::move(Nom)), FPriorite(Priorite) {}

TServiceVelto::~TServiceVelto() {
  // Finds nothing to remove when Terminer has already run.
  TServicesApplication::RetirerService(this);
  FActif = false;
}

void TServiceVelto::SetActif(bool Valeur) {
  // Subscribers hear of real changes only; setting the same value again is silent.
  if (Valeur == FActif) return;
  FActif = Valeur;
  Notifier(IdEvtChangementActivationService, nullptr);
}

TErreur* TServiceVelto::Executer() {
  // The running mark stops re-entry: a step that leads back to ExecuterTousServices gets null for
  // its own service.
  if (!FActif || FEnCours) return nullptr;
  // Cleared however the step ends, or the service would never run again.
  struct TypeMarque {
    bool& EnCours;
    explicit TypeMarque(bool& Drapeau) : EnCours(Drapeau) { EnCours = true; }
    ~TypeMarque() { EnCours = false; }
  } Marque(FEnCours);
  TErreur* Erreur = nullptr;
  // Other exception types pass on to the caller, with the mark still cleared by the destructor of
  // Marque.
  try {
    Erreur = ExecuterService();
  } catch (const std::exception& Exception) {
    Erreur = new TErreur(Exception.what());
  }
  // Marque is still alive here, so a subscriber that calls Executer on this service gets null
  // instead of starting a nested step.
  if (Erreur) Notifier(IdEvtErreurService, Erreur);
  return Erreur;
}

void TServiceVelto::Terminer() {
  // Must precede the clearing of FActif, since an inactive service skips its step. An error is
  // still published, but its tree is not returned.
  Executer();
  FActif = false;
  TServicesApplication::RetirerService(this);
}

// --- TServiceObjets ------------------------------------------------------------------------------

TServiceObjets::TServiceObjets(std::string Nom, uint8_t Priorite, bool PossedeObjets,
                               const TypeAccesseurService* Accesseur)
    : TServiceVelto(std::move(Nom), Priorite), FAccesseur(Accesseur), FPossedeObjets(PossedeObjets) {}

TServiceObjets::~TServiceObjets() {
  // Loops until empty rather than over a fixed count, because a freed object's destructor may add
  // others.
  if (FPossedeObjets)
    while (LibererPremier()) {
    }
  FObjets.clear();
  FNumeros.clear();
  // Comes last so that, while objects are being freed, their destructors still reach this service
  // through the accessor; forgotten earlier, a registration would create a second service.
  if (FAccesseur) FAccesseur->Oublier(this);
}

bool TServiceObjets::Ajouter(TObjetInterfacable* Objet) {
  if (!Objet) return false;
  // The number is fixed for as long as the object is held: with FBase 64 and 10 slots, it is 74
  // and the slot is 10. A duplicate fails here, before the vector is touched.
  if (!FNumeros.emplace(Objet, FBase + FObjets.size()).second) return false;
  FObjets.push_back(Objet);
  return true;
}

bool TServiceObjets::Retirer(TObjetInterfacable* Objet) {
  const auto Trouve = FNumeros.find(Objet);
  if (Trouve == FNumeros.end()) return false;
  // The slot is emptied, not erased, so the numbers of later objects still lead to their slots and
  // nothing is shifted.
  FObjets[static_cast<size_t>(Trouve->second - FBase)] = nullptr;
  FNumeros.erase(Trouve);
  Compacter();
  return true;
}

int32_t TServiceObjets::PositionDe(const TObjetInterfacable* Objet) const {
  const auto Trouve = FNumeros.find(Objet);
  if (Trouve == FNumeros.end()) return -1;
  // The slot index also counts emptied slots, so the objects are counted instead. With A, null, C
  // in the slots, C is in slot 2 but at position 1.
  const auto Fin = FObjets.begin() + static_cast<ptrdiff_t>(Trouve->second - FBase);
  return static_cast<int32_t>(std::count_if(FObjets.begin() + static_cast<ptrdiff_t>(FDebut), Fin,
                                            [](const TObjetInterfacable* O) { return O != nullptr; }));
}

bool TServiceObjets::LibererPremier() {
  // Brings FDebut onto the oldest object held, so the slot read below is not null.
  Compacter();
  if (FNumeros.empty()) return false;
  TObjetInterfacable* Objet = FObjets[FDebut];
  // Out of the list before it is freed: its destructor unregisters it, and may register others.
  FObjets[FDebut++] = nullptr;
  FNumeros.erase(Objet);
  // The object is already out of both containers, so a Retirer from its destructor just answers
  // false.
  if (FPossedeObjets) delete Objet;
  return true;
}

void TServiceObjets::Compacter() {
  // Also protects the loop below, which has no bound of its own and relies on at least one object
  // being held. FBase moves past the dropped slots, so numbering continues.
  if (FNumeros.empty()) {
    FBase += FObjets.size();
    FObjets.clear();
    FDebut = 0;
    return;
  }
  while (!FObjets[FDebut]) ++FDebut;
  // Waiting for half the slots means an erase moves no more slots than it drops, which keeps the
  // average cost constant. With FDebut 64 of 100, 36 slots move, FBase grows by 64 and the object
  // in slot 70 goes to slot 6.
  if (FDebut >= 64 && FDebut >= FObjets.size() / 2) {
    FObjets.erase(FObjets.begin(), FObjets.begin() + static_cast<ptrdiff_t>(FDebut));
    FBase += FDebut;
    FDebut = 0;
  }
}

// --- TServiceInterfaces --------------------------------------------------------------------------

TServiceInterfaces::TServiceInterfaces(std::string Nom, uint8_t Priorite,
                                       const TypeAccesseurService* Accesseur)
    : TServiceVelto(std::move(Nom), Priorite), FAccesseur(Accesseur) {}

TServiceInterfaces::~TServiceInterfaces() {
  FInterfaces.clear();
  if (FAccesseur) FAccesseur->Oublier(this);
}

bool TServiceInterfaces::Ajouter(IInterface* Interface) {
  if (!Interface || Contient(Interface)) return false;
  FInterfaces.push_back(Interface);
  return true;
}

bool TServiceInterfaces::Retirer(IInterface* Interface) {
  const auto Trouve = std::find(FInterfaces.begin(), FInterfaces.end(), Interface);
  if (Trouve == FInterfaces.end()) return false;
  // Closes the gap by shifting, which keeps the order of registration.
  FInterfaces.erase(Trouve);
  return true;
}

bool TServiceInterfaces::Contient(const IInterface* Interface) const {
  return std::find(FInterfaces.begin(), FInterfaces.end(), Interface) != FInterfaces.end();
}

// --- TServicesApplication ------------------------------------------------------------------------

bool TServicesApplication::EnregistrerService(IService* Service) {
  if (!Service) return false;
  if (!ListesServices) {
    // Done again after a Finaliser, since the lists are then created anew.
    TClasseFinalisable::EnregistrerClasse(ClasseStatique());
    ListesServices = std::make_unique<TypeListesServices>();
  }
  const uint8_t Priorite = Service->GetPriorite();
  // A service whose priority has changed since it was registered leaves its old list here. This
  // comes before the range test, so a priority of 3 or more ends up in no list.
  for (uint8_t i = 0; i < NombrePriorites; ++i)
    if (i != Priorite) std::erase((*ListesServices)[i], Service);
  if (Priorite >= NombrePriorites) return false;
  std::vector<IService*>& Liste = (*ListesServices)[Priorite];
  if (std::find(Liste.begin(), Liste.end(), Service) != Liste.end()) return false;
  Liste.push_back(Service);
  // Activated after the insertion, so subscribers told of the change find it registered. A service
  // already in its list returned above and keeps its current active flag.
  Service->SetActif(true);
  return true;
}

void TServicesApplication::RetirerService(const IService* Service) {
  if (!ListesServices) return;
  for (std::vector<IService*>& Liste : *ListesServices) std::erase(Liste, Service);
}

void TServicesApplication::ExecuterTousServices() {
  // The returned error is not used here; Executer has already published it.
  PourChaqueService([](IService& Service) { Service.Executer(); });
}

void TServicesApplication::DesactiverTousServices() {
  PourChaqueService([](IService& Service) { Service.SetActif(false); });
}

std::vector<IService*> TServicesApplication::Services(uint8_t Priorite) {
  if (!ListesServices || Priorite >= NombrePriorites) return {};
  // Returns a copy, which later registrations and removals do not alter.
  return (*ListesServices)[Priorite];
}

void TServicesApplication::Finaliser() {
  // Services may outlive the lists: RetirerService then returns at once, and a later registration
  // starts new ones.
  ListesServices.reset();
}

void InitialiserUniteServices() {
  TracerModule("Initialisation du module Services.");
  EnregistrerInterface<IService>();
  IdEvtChangementActivationService = TObjetAbonnant::NouvelEvenement();
  IdEvtErreurService = TObjetAbonnant::NouvelEvenement();
}

void FinaliserUniteServices() {
  TracerModule("Finalisation du module Services.");
}
