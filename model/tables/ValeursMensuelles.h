// Values per month of the school year: one signed value for each of 13 months, numbered 1 to 13
// from the month of the year's first date (52 weeks from a date late in a month reach a thirteenth
// month). The workloads and the family sums spread a weekly amount over the months of its weeks.
//
// As with the weekly values, no index reaches outside the cells: a month outside 1 to 13 reads 0
// and is not written.
#pragma once

#include <cstdint>

#include "containers/ArrayOfNombres.h"
#include "runtime/DateHeure.h"
#include "runtime/Domaine.h"

// One signed 32-bit value per month, cell m − 1 holding month m. Copied with the template's Assigner.
class TFixedArrayOfValeurMensuelle : public TFixedArrayOfInteger {
  KY_CLASSE(TFixedArrayOfValeurMensuelle, TFixedArrayOfInteger)
 public:
  static constexpr int32_t NombreMois = 13;

  // 13 cells, all 0.
  TFixedArrayOfValeurMensuelle() : TFixedArrayOfInteger(NombreMois) {}

  // The value of month Mois; 0 outside 1 to 13.
  int32_t Valeur(int32_t Mois) const;
  // Month Mois := Valeur; nothing outside 1 to 13.
  void SetValeur(int32_t Mois, int32_t Valeur);

  // Every month := 0; then, unless Decalage < 0, Valeur is added to the month of each week of
  // Semaines, week w starting on DateDebut + Decalage + 7 × (w − 1), month 1 being the month of
  // week 1.
  void RepartirSurMois(int32_t Valeur, const TypeDomaineHebdomadaire& Semaines, TypeDateHeure DateDebut,
                       int32_t Decalage);

  // For each month m of the set Mois (bit m), A's value += B's (modulo 2^32).
  static void AjouterValeursMensuellesSurMois(TFixedArrayOfValeurMensuelle& A, const TFixedArrayOfValeurMensuelle& B,
                                              uint16_t Mois);
};

// The monthly values spread from a weekday.
class TFixedArrayOfValeurMensuelleKY : public TFixedArrayOfValeurMensuelle {
  KY_CLASSE(TFixedArrayOfValeurMensuelleKY, TFixedArrayOfValeurMensuelle)
 public:
  // RepartirSurMois from day Jour (1 Monday to 7 Sunday) of each week, or with no day at all (every
  // month 0) when AucunJour.
  void RepartirSurMoisDuJour(int32_t Valeur, const TypeDomaineHebdomadaire& Semaines, TypeDateHeure DateDebut,
                             int32_t Jour, bool AucunJour);
};
