// Month and day names of a locale, taken from ICU rather than from the machine's locale settings.
//
// The names end up in texts that the system stores (the modification journal), so they are handed
// over as Windows-1252 bytes like every other text, and the locale is always named by the caller:
// an unknown locale is refused instead of falling back to whatever the machine is set to.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace plateforme {

// The names of one locale as written inside a date ("septembre", not a stand-alone title form).
// Days run Monday first. Characters outside Windows-1252 become "?".
struct NomsCalendrier {
  std::array<std::string, 12> MoisLongs;
  std::array<std::string, 12> MoisCourts;
  std::array<std::string, 7> JoursLongs;
  std::array<std::string, 7> JoursCourts;
};

// Fills Noms for an ICU locale identifier ("fr_FR", "fr-FR", "de"). False, Noms untouched, when ICU
// has no data for the locale's language.
bool NomsCalendrierLocale(std::string_view Locale, NomsCalendrier& Noms);

}  // namespace plateforme
