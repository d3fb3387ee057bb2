// The working days of a base's week, and weekdays as dates and names.
//
// The weekly grid has one column of places per working day, so the set of working days also maps
// place numbers to weekdays and back (`JourDePlace`, `RangJourOuvre`). Weekdays are numbered 1
// (Monday) to 7 (Sunday) everywhere; a set is a byte whose bit n stands for weekday n (bit 0 unused).
// The set has no table file: the base parameters keep it in the base header
// (model/tables/ParametresBase.h), and requests change it through command family 0x02.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/ChainesRessources.h"
#include "runtime/DateHeure.h"

// The day names' keys, full then short, Monday first.
inline constexpr std::array<const char*, 7> ClesJoursComplets = {
    CLE("SupConstLundi"),    CLE("SupConstMardi"), CLE("SupConstMercredi"), CLE("SupConstJeudi"),
    CLE("SupConstVendredi"), CLE("SupConstSamedi"), CLE("SupConstDimanche")};
inline constexpr std::array<const char*, 7> ClesJoursCourts = {
    CLE("SupConstLun.4"), CLE("SupConstMar.4"), CLE("SupConstMer.4"), CLE("SupConstJeu.4"),
    CLE("SupConstVen.4"), CLE("SupConstSam.4"), CLE("SupConstDim.4")};

// The set of working days of a week.
class TJoursOuvres {
 public:
  // Monday to Saturday.
  static constexpr uint8_t JoursParDefaut = 126;

  TJoursOuvres() = default;
  TJoursOuvres(const TJoursOuvres&) = delete;
  TJoursOuvres& operator=(const TJoursOuvres&) = delete;

  // The family 0x02 request Requete with its data: `CM_MODIFIER_JOURSOUVRES` takes the set from the
  // first byte (bit 0 cleared) and answers True; a set without any of the days 1 to 7 is refused
  // (False, nothing changes): it would give a grid of no place. Any other code answers False. The
  // base header is written in every case once the data are read; data too short throw
  // `EErreurRequete` (model/tables/LecteurRequete.h) before anything changes.
  bool ExecuterCommande(uint32_t Requete, uint32_t Taille, const void* Parametre);

  uint8_t Jours() const { return FJours; }
  // Nothing when Jours is the stored set; otherwise, as the command `CM_MODIFIER_JOURSOUVRES`: stores
  // it, sets `Modifie` and broadcasts the byte to the clients. Any byte is stored as given.
  void SetJours(uint8_t Jours);
  bool Modifie() const { return FModifie; }
  void SetModifie(bool Valeur) { FModifie = Valeur; }
  // True while `ExecuterCommande` runs (and before the first one).
  bool EnCommande() const { return FEnCommande; }

  // The number of days 1 to 7 in the set.
  int32_t NombreJoursOuvres() const;
  // Whether Jour (1 to 7) is in the set; False for any other number.
  bool EstJourOuvre(int32_t Jour) const;
  bool EstJourOuvreDate(TypeDateHeure Date) const;
  // The smallest / largest working day; 1 for an empty set.
  int32_t PremierJourOuvre() const;
  int32_t DernierJourOuvre() const;
  // The working day of rank N (from 0, Monday to Sunday); 1 when there are N or fewer working days,
  // or N is negative.
  int32_t NiemeJourOuvre(int32_t N) const;
  // The number of working days d with Depuis <= d < Jour; Jour − Depuis (0 or below) when Jour <=
  // Depuis. With Depuis = 1: the 0-based grid column of working day Jour.
  int32_t RangJourOuvre(int32_t Jour, int32_t Depuis) const;
  // The weekday of place Place of the grid: the inverse of `RangJourOuvre`(J, 1) × places per day.
  int32_t JourDePlace(int32_t Place) const;
  // The ranks (from Depuis) of the first and last working days of days Debut .. Fin, the forward
  // walk from Debut going from 7 to 1, the backward walk from Fin from 1 to 7. True when the last
  // rank is not below the first. False when the days hold no working day (an empty set included):
  // each walk is bounded, the ranks are then unspecified.
  bool BornesJoursOuvres(int32_t Debut, int32_t Fin, int32_t& RangDebut, int32_t& RangFin, int32_t Depuis) const;
  // `BornesJoursOuvres` over a window of min(Nombre, 7) days from Jour: Jour .. Jour + n when Sens,
  // else the last n + 1 of Jour .. Jour + 6 (n = min(Nombre − 1, 6)), ranks counted from Jour. Days
  // above 7 are never working days. False when Nombre <= 0.
  bool BornesJoursOuvresFenetre(int32_t Nombre, bool Sens, int32_t& RangDebut, int32_t& RangFin, int32_t Jour) const;

 private:
  bool FModifie = false;
  bool FEnCommande = true;
  uint8_t FJours = JoursParDefaut;
};

// Weekdays of dates, dates of weekdays, and their names; never instantiated.
class TJourKY {
 public:
  TJourKY() = delete;

  // The weekday 1 to 7 of a date (its day as `JourDeDate` of runtime/DateHeure.h takes it).
  static int32_t JourDeDate(TypeDateHeure Date);
  // Jour − 1.
  static int32_t IndiceJour(int32_t Jour) { return Jour - 1; }
  // The date of weekday Jour in the week (Monday to Sunday) of Date, its time of day kept.
  static TypeDateHeure DateDuJour(int32_t Jour, TypeDateHeure Date);
  // The date of weekday Jour in week Semaine (from 1), week 1 being the week of DateReference.
  static TypeDateHeure DateJourSemaine(int32_t Jour, int32_t Semaine, TypeDateHeure DateReference);
  // The name of weekday Jour in the current language, full or short, empty for any other Jour; then
  // in upper case when ToutMajuscules, else with its first character in upper case when
  // PremiereMajuscule (French rules for both).
  static std::string NomJour(int32_t Jour, bool Complet, bool ToutMajuscules, bool PremiereMajuscule);
  // Jour moved by Decalage days without leaving the seven days from Premier: the shift is cut to
  // Premier + 6 − Jour forward and to Premier − Jour backward. Applique receives the shift applied;
  // the result is Jour + Applique.
  static int32_t DecalerJour(int32_t Jour, int32_t Decalage, int32_t& Applique, int32_t Premier);
};
