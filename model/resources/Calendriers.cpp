#include "model/resources/Calendriers.h"

#include <cstring>

#include "model/tables/ChampsDisque.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeCalendrier> TableCalendriers(CT_CAL);

namespace {

uint8_t GTampon[TailleLigneCalendrier];

TypeCalendrier& Courant() { return TableCalendriers.Ligne(); }

bool ConvertirLecture(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeCalendrier& C = Courant();
  C = TypeCalendrier{};
  C.Ident = static_cast<int32_t>(Ident);
  CopierChaineCourte(C.Libelle, Tampon + DecalageCalendrierLibelle, LongueurLibelleCalendrier);
  C.Semaines = LireDomaineSemaines(Tampon + DecalageCalendrierSemaines);
  std::memcpy(C.Periodes, Tampon + DecalageCalendrierPeriodes, TaillePeriodesCalendrier);
  C.Reserve = Tampon[DecalageCalendrierReserve];
  return true;
}

bool ConvertirEcriture(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeCalendrier& C = Courant();
  CopierChaineCourte(Tampon + DecalageCalendrierLibelle, C.Libelle, LongueurLibelleCalendrier);
  std::memcpy(Tampon + DecalageCalendrierSemaines, C.Semaines.Octets, sizeof C.Semaines.Octets);
  std::memcpy(Tampon + DecalageCalendrierPeriodes, C.Periodes, TaillePeriodesCalendrier);
  Tampon[DecalageCalendrierReserve] = C.Reserve;
  C.Ident = static_cast<int32_t>(Ident);
  return true;
}

}  // namespace

void LibererTableCalendriers() { TableCalendriers.Liberer(); }

void CreerTableCalendriers() {
  if (!TableCalendriers.Creer(2)) return;
  TableCalendriers.DefinirIndex(IndexLibelleCalendrier, true, offsetof(TypeCalendrier, Libelle),
                                LongueurLibelleCalendrier + 1, ComparerChainesCourtes);
  TableCalendriers.DefinirIndex(IndexIdentCalendrier, false, offsetof(TypeCalendrier, Ident), 4, ComparerEntier);
}

void EmpilerCalendrierCourant() { TableCalendriers.Empiler(); }
void DepilerCalendrierCourant() { TableCalendriers.Depiler(); }

bool TrouverCalendrier(uint32_t Ident) {
  return TableCalendriers.TrouverIdent(IndexIdentCalendrier, offsetof(TypeCalendrier, Ident), Ident);
}

bool CalendrierCourantEstVide() { return TableCalendriers.NumeroCourant() != 0 && Courant().Libelle[0] == 0; }

bool ParcourirCalendriers(TypeRoutineXi Action, void* Argument) { return TableCalendriers.Parcourir(Action, Argument); }

void InitialiserCalendrierCourant() {
  if (!TableCalendriers.Existe()) return;
  TypeCalendrier& C = Courant();
  C = TypeCalendrier{};
  C.Semaines = TypeDomaineHebdomadaire::Semaines(1, 52);
  for (int Periode = 0; Periode < 4; ++Periode) {
    const TypeDomaineHebdomadaire Domaine = TypeDomaineHebdomadaire::Semaines(13 * Periode + 1, 13 * Periode + 13);
    std::memcpy(C.Periodes + sizeof Domaine.Octets * Periode, Domaine.Octets, sizeof Domaine.Octets);
  }
}

bool CreerCalendrier(std::string_view Nom, uint32_t Modele) {
  // The model's row, read before anything is pushed.
  TypeCalendrier Ligne{};
  if (Modele != 0) {
    if (!TableCalendriers.Existe()) return false;
    EmpilerCalendrierCourant();
    const bool Trouve = TrouverCalendrier(Modele);
    if (Trouve) Ligne = Courant();
    DepilerCalendrierCourant();
    if (!Trouve) return false;
  }
  return TableCalendriers.CreerLigne(CM_CREER_CALENDRIER, [&](TypeCalendrier& C) {
    if (Modele == 0)
      InitialiserCalendrierCourant();
    else
      C = Ligne;
    C.Ident = 0;
    EcrireChaineCourte(C.Libelle, LongueurLibelleCalendrier, Nom);
  });
}

void CreerCalendriersParDefaut() {
  EmpilerCommande(CM_CREER_CALENDRIERS_PAR_DEFAUT);
  CreerCalendrier("", 0);
  DepilerCommande();
}

bool CompleterCalendriersApresLecture() { return CompleterTableApresLecture(CreerCalendriersParDefaut); }

void InscrireCalendriers() {
  TableCalendriers.Inscrire(".CAL", GTampon, TailleLigneCalendrier, ConvertirLecture, ConvertirEcriture,
                           CompleterCalendriersApresLecture, TrouverCalendrier);
}

void InitialiserUniteCalendriers() {
  TracerModule("Initialisation du module Calendriers.");
  TableCalendriers.Demarrer();
}

void FinaliserUniteCalendriers() {
  TracerModule("Finalisation du module Calendriers.");
  TableCalendriers.Arreter();
}
