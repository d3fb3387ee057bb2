/*
 * Holds the calendar table and carries its rows between disk, memory and client requests. A
 * request enters through the dispatcher, which decodes its parameter, positions the table by
 * identifier where a row is targeted, and calls the matching operation. The operations share the
 * table's single working record and current position, so the ones that modify or delete need the
 * right row current beforehand. Deletion also relies on the blank calendar made after a load and
 * on a callback that moves the resources to it.
 */
#include "model/resources/Calendriers.h"

#include <cstring>
#include <string>
#include <utility>

#include "model/resources/ParcoursRessources.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeCalendrier> TableCalendriers(CT_CAL);

namespace {

uint8_t GTamponCalendriers[TailleLigneCalendrier];

TypeCalendrier& CalendrierCourant() { return TableCalendriers.Ligne(); }

TypeReporterReferences GReporterRessources = nullptr;

// The disk row at Tampon into C, `Ident` aside.
void LireCalendrier(TypeCalendrier& C, const uint8_t* Tampon) {
  // Fields are copied one by one because the two layouts differ: memory starts with the 4-byte
  // `Ident`, so `Semaines` is at 15 there and at 11 on disk.
  CopierChaineCourte(C.Libelle, Tampon + DecalageCalendrierLibelle, LongueurLibelleCalendrier);
  C.Semaines = LireDomaineSemaines(Tampon + DecalageCalendrierSemaines);
  std::memcpy(C.Periodes, Tampon + DecalageCalendrierPeriodes, TaillePeriodesCalendrier);
  C.Reserve = Tampon[DecalageCalendrierReserve];
}

bool ConvertirLectureCalendriers(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeCalendrier& C = CalendrierCourant();
  // Clears `Remplissage` too, which the disk row does not hold and which would otherwise keep the
  // byte of the row handled before.
  C = TypeCalendrier{};
  C.Ident = static_cast<int32_t>(Ident);
  LireCalendrier(C, Tampon);
  return true;
}

bool ConvertirEcritureCalendriers(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeCalendrier& C = CalendrierCourant();
  CopierChaineCourte(Tampon + DecalageCalendrierLibelle, C.Libelle, LongueurLibelleCalendrier);
  std::memcpy(Tampon + DecalageCalendrierSemaines, C.Semaines.Octets, sizeof C.Semaines.Octets);
  std::memcpy(Tampon + DecalageCalendrierPeriodes, C.Periodes, TaillePeriodesCalendrier);
  Tampon[DecalageCalendrierReserve] = C.Reserve;
  // The identifier is no part of the disk row, and `CreerCalendrier` leaves it 0: the working
  // record takes it here.
  C.Ident = static_cast<int32_t>(Ident);
  return true;
}

// The blank calendar's record, 0 when none; the current row stays current.
uint32_t ChercherCalendrierVide() {
  TRetourPosition Retour(TableCalendriers);
  // The cleared record is the search key: its length byte 0 is the empty name.
  CalendrierCourant() = TypeCalendrier{};
  XiChercher(TableCalendriers.Magasin(), IndexLibelleCalendrier);
  // Evaluated before `Retour` is destroyed, so the number is that of the row found. A result other
  // than an equal key counts as no blank calendar.
  return XiResultat == XiCleEgale ? TableCalendriers.NumeroCourant() : 0;
}

}  // namespace

void LibererTableCalendriers() { TableCalendriers.Liberer(); }

void CreerTableCalendriers() {
  if (!TableCalendriers.Creer(2)) return;
  // The key spans 11 bytes, the length byte and the 10 characters.
  TableCalendriers.DefinirIndex(IndexLibelleCalendrier, true, offsetof(TypeCalendrier, Libelle),
                                LongueurLibelleCalendrier + 1, ComparerChainesCourtes);
  TableCalendriers.DefinirIndex(IndexIdentCalendrier, false, offsetof(TypeCalendrier, Ident), 4, ComparerEntier);
}

void EmpilerCalendrierCourant() { TableCalendriers.Empiler(); }
void DepilerCalendrierCourant() { TableCalendriers.Depiler(); }

bool TrouverCalendrier(uint32_t Ident) {
  return TableCalendriers.TrouverIdent(IndexIdentCalendrier, offsetof(TypeCalendrier, Ident), Ident);
}

bool CalendrierCourantEstVide() {
  // The record number is tested first: with no current row, a cleared working record also has
  // length 0 and would pass for the blank calendar.
  return TableCalendriers.NumeroCourant() != 0 && CalendrierCourant().Libelle[0] == 0;
}

bool ParcourirCalendriers(TypeRoutineXi Action, void* Argument) { return TableCalendriers.Parcourir(Action, Argument); }

void InitialiserCalendrierCourant() {
  if (!TableCalendriers.Existe()) return;
  TypeCalendrier& C = CalendrierCourant();
  C = TypeCalendrier{};
  C.Semaines = TypeDomaineHebdomadaire::Semaines(1, 52);
  for (int Periode = 0; Periode < 4; ++Periode) {
    const TypeDomaineHebdomadaire Domaine = TypeDomaineHebdomadaire::Semaines(13 * Periode + 1, 13 * Periode + 13);
    // Domains lie end to end, 7 bytes each: period 2 (weeks 27 to 39) goes to bytes 14 to 20. The
    // four fill 28 of the 92 bytes, the rest staying zero from the clearing above.
    std::memcpy(C.Periodes + sizeof Domaine.Octets * Periode, Domaine.Octets, sizeof Domaine.Octets);
  }
}

bool CreerCalendrier(std::string_view Nom, uint32_t Modele) {
  // The model's row, read before anything is pushed.
  TypeCalendrier Ligne{};
  if (Modele != 0) {
    if (!TableCalendriers.Existe()) return false;
    // The search for the model moves the table, so the caller's position is put back whether or
    // not the model is found.
    EmpilerCalendrierCourant();
    const bool Trouve = TrouverCalendrier(Modele);
    if (Trouve) Ligne = CalendrierCourant();
    DepilerCalendrierCourant();
    if (!Trouve) return false;
  }
  return TableCalendriers.CreerLigne(CM_CREER_CALENDRIER, [&](TypeCalendrier& C) {
    // `InitialiserCalendrierCourant` fills the table's working record, not its argument: this
    // branch relies on C being that record.
    if (Modele == 0)
      InitialiserCalendrierCourant();
    else
      C = Ligne;
    // A copied row still carries the model's identifier, which must not pass to the new calendar.
    C.Ident = 0;
    EcrireChaineCourte(C.Libelle, LongueurLibelleCalendrier, Nom);
  });
}

void CreerCalendriersParDefaut() {
  EmpilerCommande(CM_CREER_CALENDRIERS_PAR_DEFAUT);
  CreerCalendrier("", 0);
  DepilerCommande();
}

bool ModifierCalendrier(const uint8_t* Ligne) {
  return TableCalendriers.ModifierLigne(CM_MODIFIER_CALENDRIER,
                                        [Ligne](TypeCalendrier& C) { LireCalendrier(C, Ligne); });
}

bool ModifierLibelleCalendrier(std::string_view Libelle) {
  return TableCalendriers.ModifierLigne(CM_MODIFIER_LIBELLE_CALENDRIER, [Libelle](TypeCalendrier& C) {
    EcrireChaineCourte(C.Libelle, LongueurLibelleCalendrier, Libelle);
  });
}

// Takes a record number, as `SupprimerCalendrierCourant` gives it, not the identifier clients use.
bool CalendrierNomme(uint32_t Enregistrement) { return RessourceNommant(&TypeRessource::Calendrier, Enregistrement); }

bool SupprimerCalendrierCourant() {
  // Kept now so that the steps below act on this record whichever row they leave current.
  const uint32_t Supprime = TableCalendriers.NumeroCourant();
  if (Supprime == 0) return false;
  if (CalendrierCourantEstVide()) return true;
  EmpilerCommande(CM_SUPPRIMER_CALENDRIER);
  bool Succes = false;
  // The order matters: without a blank calendar no resource is moved, and unless the move succeeds
  // the contributions and the row are left alone.
  if (const uint32_t Vide = ChercherCalendrierVide(); Vide != 0 &&
      ReporterReferences(GReporterRessources, CalendrierNomme, Supprime, Vide)) {
    // The record number is given to the next calendar made: no contribution may keep it.
    RetirerCalendrierDesRelationsApportPeriode(Supprime);
    Succes = TableCalendriers.SupprimerEnregistrement(Supprime);
  }
  DepilerCommande();
  return Succes;
}

void SupprimerTousCalendriers() {
  EmpilerCommande(CM_SUPPRIMER_TOUS_CALENDRIERS);
  // A deletion answers True on success, which would end the walk at the first calendar; the
  // wrapper lets it go on to the next.
  ParcourirCalendriers(SansArreter<SupprimerCalendrierCourant>, nullptr);
  DepilerCommande();
}

TypeReporterReferences DefinirReportCalendrierRessources(TypeReporterReferences Reporter) {
  return std::exchange(GReporterRessources, Reporter);
}

bool ExecuterCommandeCalendriers(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_CALENDRIERS_PAR_DEFAUT:
      CreerCalendriersParDefaut();
      return true;
    case CM_CREER_CALENDRIER:
      // Here `Valeur` is the identifier of the model, 0 for none; in the cases that modify or
      // delete one calendar it is the identifier of that calendar.
      return CreerCalendrier(Lecteur.ChaineCourte(LongueurLibelleCalendrier), Valeur);
    case CM_MODIFIER_CALENDRIER: {
      const uint8_t* Ligne = Lecteur.Bloc(TailleLigneCalendrier).data();
      return TableCalendriers.AppliquerDIdent(TrouverCalendrier, Valeur, [Ligne] { return ModifierCalendrier(Ligne); });
    }
    case CM_MODIFIER_LIBELLE_CALENDRIER: {
      // A local string, because the lambda holds it by reference until the call returns.
      const std::string Libelle = Lecteur.ChaineCourte(LongueurLibelleCalendrier);
      return TableCalendriers.AppliquerDIdent(TrouverCalendrier, Valeur,
                                              [&Libelle] { return ModifierLibelleCalendrier(Libelle); });
    }
    case CM_SUPPRIMER_CALENDRIER:
      return TableCalendriers.AppliquerDIdent(TrouverCalendrier, Valeur, SupprimerCalendrierCourant);
    case CM_SUPPRIMER_TOUS_CALENDRIERS:
      SupprimerTousCalendriers();
      return true;
    default:
      return false;
  }
}

bool CompleterCalendriersApresLecture() { return CompleterTableApresLecture(CreerCalendriersParDefaut); }

void InscrireCalendriers() {
  TableCalendriers.Inscrire(".CAL", GTamponCalendriers, TailleLigneCalendrier, ConvertirLectureCalendriers,
                            ConvertirEcritureCalendriers, CompleterCalendriersApresLecture,
                            TrouverCalendrier);
}

void InitialiserUniteCalendriers() {
  TracerModule("Initialisation du module Calendriers.");
  TableCalendriers.Demarrer();
}

void FinaliserUniteCalendriers() {
  TracerModule("Finalisation du module Calendriers.");
  TableCalendriers.Arreter();
}
