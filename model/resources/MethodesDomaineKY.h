// Week domains as date ranges, with the weekdays numbered as the timetable numbers them.
//
// `TMethodesDomaine` (runtime/Domaine.h) counts the days of a week as offsets 0 (Monday) to 6; the
// timetable numbers weekdays 1 (Monday) to 7 (model/tables/JoursOuvres.h). This class takes the
// timetable's numbers, so that a course's working days or the day of its place are passed as
// they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Domaine.h"

class TMethodesDomaineKY : public TMethodesDomaine {
 public:
  // `TexteDomaine` of Domaine: each run of consecutive weeks from weekday PremierJour of its first
  // week to weekday DernierJour of its last (1 to 7; a day outside is taken as the nearest of
  // them), weeks counted from DateReference, in the form Format (e.g. "au dd mmm"), the runs
  // separated by a space.
  static std::string TexteDomaineAvecJours(const TypeDomaineHebdomadaire& Domaine, int32_t PremierJour,
                                           std::string_view Format, int32_t DernierJour,
                                           TypeDateHeure DateReference);
};
