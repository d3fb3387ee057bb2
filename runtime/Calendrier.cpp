#include "runtime/Calendrier.h"

int32_t TMethodesCalendrier::NumeroSemaine(bool Iso, TypeDateHeure Date, TypeDateHeure DateDebut) {
  if (Iso) return SemaineIso(Date);
  const int32_t Ecart = JourDeDate(Date) - JourDeDate(DateDebut);
  // Floor division: the days before the start count down through week 0, then -1.
  const int32_t Semaines = Ecart >= 0 ? Ecart / 7 : -((-Ecart + 6) / 7);
  return Semaines + 1;
}
