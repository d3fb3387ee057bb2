// Week numbers of the timetable: counted from the first day of a base's calendar, or ISO 8601 ones.
#pragma once

#include <cstdint>

#include "runtime/DateHeure.h"
#include "runtime/Tracable.h"

// Calendar arithmetic, as class routines; never instantiated for its own use. Traceable, it traces
// as its class block alone.
class TMethodesCalendrier : public TCustomTracable {
  KY_CLASSE(TMethodesCalendrier, TCustomTracable)
 public:
  // Iso: the ISO 8601 week of the year of Date (1 to 53), DateDebut unused. Otherwise the week of
  // Date counted from DateDebut, by whole days: 1 for DateDebut and the six days after it, 2 for the
  // next seven, 0 for the seven days before it, and so on downwards.
  static int32_t NumeroSemaine(bool Iso, TypeDateHeure Date, TypeDateHeure DateDebut);
};
