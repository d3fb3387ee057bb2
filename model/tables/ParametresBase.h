// The parameters of the open base that are not rows of a table.
//
// One instance (`ParametresBase`) lives from the unit's start to its stop; opening, creating or
// converting a base only changes its values. They are saved in the base header (written by the
// base's lifecycle), not in a table file, and each change is broadcast to the clients as a command
// of family 0x01 (or 0x02 for the working days).
//
// Every setter follows one shape: nothing when the value is unchanged; otherwise it pushes its
// command code, stores the value, sets `Modifie` (which the base's save reads through `EstModifie`),
// broadcasts the change (`DiffuserModification`, model/tables/Voisinage.h) and pops its code. The
// header reader calls the same setters, so a load broadcasts too.
//
// Values from requests are checked before anything changes: a date must be a date of the calendar
// (model/tables/LecteurRequete.h reads it), otherwise the request answers False.
//
// Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "model/tables/JoursOuvres.h"
#include "model/tables/NomFichierComplet.h"
#include "runtime/Booleen.h"
#include "runtime/DateHeure.h"
#include "runtime/Domaine.h"

// The automatic export of the base for the Quivel accounting, run by the console's export timer.
struct TParametresExportAutoQuivel {
  std::string Dossier;   // the export folder; set on the server only
  TypeBooleen Actif;
  // 0 at each closing of the base, 1 at each save, 2 every day at `Heure`, 3 every `NombreHeures`
  // hours. Only 2 and 3 (with `Actif` and an existing `Dossier`) start an export.
  uint8_t Mode = 0;
  TypeDateHeure Heure = 0.75;  // a time of day, 18:00
  int32_t NombreHeures = 12;
  bool operator==(const TParametresExportAutoQuivel&) const = default;
};

// The record's 24-byte image in broadcasts and requests. Its first four bytes were the reference to
// the folder's text in memory: never read, 0 when sent.
inline constexpr size_t TailleImageExportAutoQuivel = 24;
inline constexpr size_t DecalageExportActif = 4;
inline constexpr size_t DecalageExportMode = 5;
inline constexpr size_t DecalageExportHeure = 8;
inline constexpr size_t DecalageExportNombreHeures = 16;
static_assert(DecalageExportMode == DecalageExportActif + 1 && DecalageExportHeure == DecalageExportMode + 3 &&
              DecalageExportNombreHeures == DecalageExportHeure + 8 &&
              TailleImageExportAutoQuivel == DecalageExportNombreHeures + 4 + 4);
std::array<uint8_t, TailleImageExportAutoQuivel> ImageExportAutoQuivel(const TParametresExportAutoQuivel& Parametres);

// Values the base header keeps without using them: it writes them and reads them back.
struct TypeReserveEntete {
  uint8_t Octet = 0;
  std::string Texte;
  int32_t Entier = 0;
  int64_t HuitOctets = 0;
};

class TParametresBase {
 public:
  // The defaults; `PremiereDate` the Monday (at midnight) of the week of Aujourdhui.
  explicit TParametresBase(TypeDateHeure Aujourdhui = ::Aujourdhui());
  TParametresBase(const TParametresBase&) = delete;
  TParametresBase& operator=(const TParametresBase&) = delete;
  ~TParametresBase();

  // The Monday of week 1 of the year's grid; week n begins at PremiereDate + 7 × (n − 1).
  TypeDateHeure PremiereDate() const { return FPremiereDate; }
  // PremiereDate + 364: the last day of week 52.
  TypeDateHeure DerniereDate() const { return FPremiereDate + 364; }
  // The locked weeks (bit n: week n).
  const TypeDomaineHebdomadaire& DomaineVerrouillage() const { return FDomaineVerrouillage; }
  // Past weeks are locked by the console's timer (`VerrouillerSemainesPassees`).
  TypeBooleen ClotureAutomatique() const { return FClotureAutomatique; }
  // Links between parts of partitions of different classes are allowed.
  TypeBooleen LienSelonAutresClasses() const { return FLienSelonAutresClasses; }
  const TParametresExportAutoQuivel& ParametresExportAutoQuivel() const { return FExport; }
  TypeBooleen ActivationModulesEtCursus() const { return FActivationModulesEtCursus; }
  TJoursOuvres& JoursOuvresBase() { return *FJoursOuvresBase; }
  const TJoursOuvres& JoursOuvresBase() const { return *FJoursOuvresBase; }
  // The HTML publication's root file (set by the general parameters' command).
  TNomFichierCompletHTML& FichierRacineHTML() { return *FFichierRacineHTML; }
  // True while `ExecuterCommande` runs (and before the first one).
  bool EnCommande() const { return FEnCommande; }
  // Kept for the base header only.
  TypeReserveEntete Reserve;

  // `CM_MODIFIER_PREMIEREDATE`, compared exactly. Nested: the lock domain emptied
  // (`SetDomaineVerrouillage`), then the public holidays outside PremiereDate .. DerniereDate
  // deleted (`LimiterJoursFeries`), before the date's own broadcast.
  void SetPremiereDate(TypeDateHeure Date);
  // `CM_MODIFIER_DOMAINEVERROUILLAGE`.
  void SetDomaineVerrouillage(const TypeDomaineHebdomadaire& Domaine);
  // `CM_MODIFIER_CLOTUREAUTOMATIQUE`, `CM_MODIFIER_LIENSELONAUTRESCLASSES`,
  // `CM_MODIFIER_ACTIVATIONMODULESETCURSUS`: one byte broadcast, as held.
  void SetClotureAutomatique(TypeBooleen Valeur);
  void SetLienSelonAutresClasses(TypeBooleen Valeur);
  void SetActivationModulesEtCursus(TypeBooleen Valeur);
  // `CM_MODIFIER_PARAMETRESEXPORTAUTOQUIVEL`: then the console re-arms its export timer
  // (`ProgrammerExportAutomatique`); the broadcast carries the 24-byte image.
  void SetParametresExportAutoQuivel(const TParametresExportAutoQuivel& Parametres);

  // The family 0x01 request Requete for the six codes above (the data read as the command says:
  // an 8-byte date, a 7-byte week set, one byte, the 24-byte image of which `Actif`, `Mode`, `Heure`
  // and `NombreHeures` are taken, the folder staying the server's). True for a known code whose
  // value is acceptable; False for any other code, a date or time of day that is not a date of the
  // calendar. The base header is written in every case once the data are read; data too short
  // throw `EErreurRequete` before anything changes.
  bool ExecuterCommande(uint32_t Requete, uint32_t Taille, const void* Parametre);
  // Family 0x02: the working days' own (`TJoursOuvres::ExecuterCommande`).
  bool ExecuterCommandeJoursOuvres(uint32_t Requete, uint32_t Taille, const void* Parametre);

  // `Modifie` or the working days' own flag.
  bool EstModifie() const;
  // False also clears the working days' flag.
  void SetModifie(bool Valeur);
  // Locks every week before the week of Aujourdhui (counted from PremiereDate, at most 53): bits 0 to
  // N − 1 added to the lock domain for week N. Nothing before PremiereDate.
  void VerrouillerSemainesPassees(TypeDateHeure Aujourdhui = ::Aujourdhui());

  // The working days (model/tables/JoursOuvres.h).
  uint8_t JoursOuvres() const { return FJoursOuvresBase->Jours(); }
  // Stores the set, then gives the grid (model/tables/DimensionsGrille.h) one day per working day,
  // the grid's hours kept; a grid the set cannot give (no working day) is left as it was.
  void SetJoursOuvres(uint8_t Jours);
  int32_t NombreJoursOuvres() const { return FJoursOuvresBase->NombreJoursOuvres(); }
  int32_t JourDePlace(int32_t Place) const { return FJoursOuvresBase->JourDePlace(Place); }
  int32_t PremierJourOuvre() const { return FJoursOuvresBase->PremierJourOuvre(); }
  int32_t DernierJourOuvre() const { return FJoursOuvresBase->DernierJourOuvre(); }
  int32_t NiemeJourOuvre(int32_t N) const { return FJoursOuvresBase->NiemeJourOuvre(N); }
  // Counted from Monday: the 0-based grid column of working day Jour.
  int32_t RangJourOuvre(int32_t Jour) const { return FJoursOuvresBase->RangJourOuvre(Jour, 1); }
  bool EstJourOuvreDate(TypeDateHeure Date) const { return FJoursOuvresBase->EstJourOuvreDate(Date); }
  // Working day Jour moved by Decalage working days (Apres: later, else earlier), across the weeks:
  // JourResultat the working day reached, Semaines the weeks crossed (negative backwards). Counted on
  // the working days' ranks, so that a week of J working days is J steps. A day that is not a working
  // day counts from the working day of its rank; a negative shift goes the other way.
  void DecalerJoursOuvres(int32_t Jour, int32_t Decalage, bool Apres, int32_t& JourResultat, int32_t& Semaines) const;
  bool BornesJoursOuvres(int32_t Debut, int32_t Fin, int32_t& RangDebut, int32_t& RangFin, int32_t Depuis) const {
    return FJoursOuvresBase->BornesJoursOuvres(Debut, Fin, RangDebut, RangFin, Depuis);
  }
  bool BornesJoursOuvresFenetre(int32_t Nombre, bool Sens, int32_t& RangDebut, int32_t& RangFin, int32_t Jour) const {
    return FJoursOuvresBase->BornesJoursOuvresFenetre(Nombre, Sens, RangDebut, RangFin, Jour);
  }

 private:
  // The setters' shape for a value of one or more bytes.
  template <class T>
  void Changer(T& Champ, const T& Valeur, uint32_t Code, std::span<const uint8_t> Donnees);

  bool FModifie = false;
  bool FEnCommande = true;
  TypeDateHeure FPremiereDate;
  TypeDomaineHebdomadaire FDomaineVerrouillage;
  TypeBooleen FClotureAutomatique;
  TypeBooleen FLienSelonAutresClasses;
  std::unique_ptr<TJoursOuvres> FJoursOuvresBase;
  std::unique_ptr<TNomFichierCompletHTML> FFichierRacineHTML;
  TParametresExportAutoQuivel FExport;
  TypeBooleen FActivationModulesEtCursus;
};

// The instance, made by the unit's start and freed by its stop.
extern TParametresBase* ParametresBase;
// The instance's locked weeks (`DomaineVerrouillage`), none without an instance.
inline TypeDomaineHebdomadaire SemainesVerrouillees() {
  return ParametresBase ? ParametresBase->DomaineVerrouillage() : TypeDomaineHebdomadaire{};
}
// The working days of a base whose grid is being converted: the header reader fills it instead of
// the instance's own while converting, and old place numbers are mapped through it. Made and freed
// with `ParametresBase`.
extern TJoursOuvres* JoursOuvres;

// Moving the places of a base being converted (`ConversionEnCours`) into the running grid. The stored
// grid is NombrePlacesParJourStocke places a day of NombrePasParHeureStocke steps an hour, one column
// per working day of `JoursOuvres`; the running one is the base parameters' working days.
//
// Whether the stored grid differs from the running one (places a day, steps an hour or working
// days): the courses' places are then moved. False unless a base is being converted.
bool GrilleStockeeDifferente();
// The weekday of day column Colonne (from 0) of the stored grid; 0 when that week has no such column.
int32_t JourDeColonneStockee(int64_t Colonne);
// The running column (from 0) of weekday Jour, -1 when it is not a working day of the base.
int32_t ColonneCourante(int32_t Jour);
// Place Place of a stored day in steps of the running grid: Place × running steps / stored steps.
int64_t PlaceDansJourCourant(int64_t Place);

// The dispatchers of families 0x01 (the base parameters' codes) and 0x02 (the working days), on the
// instance; False while it does not exist.
bool ExecuterCommandeParametresBase(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
bool ExecuterCommandeJoursOuvresBase(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

void InitialiserUniteParametresBase();
void FinaliserUniteParametresBase();
