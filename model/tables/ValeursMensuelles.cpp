/*
 * Spreads a weekly amount over 13 month cells and adds such tables together under a month mask.
 * Each week counts whole in the month of its chosen day, and months are numbered relative to week
 * 1 rather than by the calendar.
 */
#include "model/tables/ValeursMensuelles.h"

namespace {

constexpr int32_t NombreMois = TFixedArrayOfValeurMensuelle::NombreMois;

bool MoisValide(int32_t Mois) { return Mois >= 1 && Mois <= NombreMois; }

}  // namespace

int32_t TFixedArrayOfValeurMensuelle::Valeur(int32_t Mois) const {
  return MoisValide(Mois) && Mois - 1 < GetNombreTotalElements() ? GetCellule(Mois - 1) : 0;
}

void TFixedArrayOfValeurMensuelle::SetValeur(int32_t Mois, int32_t Valeur) {
  if (MoisValide(Mois)) SetCellule(Valeur, Mois - 1);
}

void TFixedArrayOfValeurMensuelle::RepartirSurMois(int32_t Valeur, const TypeDomaineHebdomadaire& Semaines,
                                                   TypeDateHeure DateDebut, int32_t Decalage) {
  // Cleared before the test on Decalage, so a negative offset leaves a table of zeros and not the
  // previous spread.
  for (int32_t m = 1; m <= NombreMois; ++m) SetCellule(0, m - 1);
  if (Decalage < 0) return;
  const TypeDateHeure Debut = DateDebut + Decalage;
  int Annee0, Mois0, Jour;
  DecoderDate(Debut, Annee0, Mois0, Jour);
  for (int w = TypeDomaineHebdomadaire::SemaineMin; w <= TypeDomaineHebdomadaire::SemaineMax; ++w) {
    if (!Semaines.Contient(w)) continue;
    int Annee, Mois;
    DecoderDate(Debut + 7.0 * (w - 1), Annee, Mois, Jour);
    // With week 1 in September, a week in January of the next year gives 12 + 1 − 9 + 1 = month 5.
    const int32_t m = (Annee - Annee0) * 12 + Mois - Mois0 + 1;
    if (MoisValide(m))
      SetCellule(static_cast<int32_t>(static_cast<uint32_t>(GetCellule(m - 1)) + static_cast<uint32_t>(Valeur)), m - 1);
  }
}

void TFixedArrayOfValeurMensuelle::AjouterValeursMensuellesSurMois(TFixedArrayOfValeurMensuelle& A,
                                                                   const TFixedArrayOfValeurMensuelle& B,
                                                                   uint16_t Mois) {
  for (int32_t m = 1; m <= NombreMois; ++m)
    if (Mois >> m & 1)
      A.SetValeur(m, static_cast<int32_t>(static_cast<uint32_t>(A.Valeur(m)) + static_cast<uint32_t>(B.Valeur(m))));
}

void TFixedArrayOfValeurMensuelleKY::RepartirSurMoisDuJour(int32_t Valeur, const TypeDomaineHebdomadaire& Semaines,
                                                           TypeDateHeure DateDebut, int32_t Jour, bool AucunJour) {
  // Wednesday, Jour 3, becomes an offset of 2 days; −1 makes RepartirSurMois stop after clearing.
  RepartirSurMois(Valeur, Semaines, DateDebut, AucunJour ? -1 : Jour - 1);
}
