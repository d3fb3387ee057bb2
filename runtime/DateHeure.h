// Dates and times as the system has always held them: a double counting days from 1899-12-30, whose
// fraction is the time of day. Base files, streams and clients carry this value, so its origin and
// its rounding (the day of a date is its integral part, truncated toward zero) are fixed.
//
// Formatting reads month and day names, separators and the long and short formats from an explicit
// settings record. The configured record is built from ICU for a named locale (French unless set
// otherwise), so no machine locale is consulted and nothing process-wide changes to format a value.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/ErreurConversion.h"

using TypeDateHeure = double;

// Days of 0001-01-01 and 9999-12-31, the range every routine below clamps a day to.
inline constexpr int32_t JourDateMin = -693593;
inline constexpr int32_t JourDateMax = 2958465;

// The day of a date: its integral part truncated toward zero, clamped to JourDateMin..JourDateMax
// (NaN gives 0), so that no value read from a file can overflow the arithmetic on days.
int32_t JourDeDate(TypeDateHeure Date);
// Whether Date is a date of years 1 to 9999 (NaN and infinities are not): a date a peer sends is
// checked with it before it is used, clamping would otherwise change it silently.
constexpr bool EstDateCalendrier(TypeDateHeure Date) { return Date > JourDateMin - 1 && Date < JourDateMax + 1.0; }

// The local date and time now; the local date at midnight.
TypeDateHeure Maintenant();
TypeDateHeure Aujourdhui();

// The date of a day of the proleptic Gregorian calendar, years 1 to 9999; False and Date untouched
// when the day does not exist.
bool EssayerEncoderDate(int Annee, int Mois, int Jour, TypeDateHeure& Date);
// As EssayerEncoderDate for a day known to exist; throws EErreurConversion otherwise.
TypeDateHeure EncoderDate(int Annee, int Mois, int Jour);
// The fraction of a day of a time of day; throws EErreurConversion outside 00:00:00.000-23:59:59.999.
TypeDateHeure EncoderHeure(int Heure, int Minute, int Seconde, int Milliseconde);

// Year, month (1-12) and day of month of a date.
void DecoderDate(TypeDateHeure Date, int& Annee, int& Mois, int& Jour);
// Time of day of a date, to the nearest millisecond (the fraction of a negative date counts forward
// from its day's midnight, as for positive ones).
void DecoderHeure(TypeDateHeure Date, int& Heure, int& Minute, int& Seconde, int& Milliseconde);

// Day of the week, 1 (Monday) to 7 (Sunday), as the system numbers days everywhere.
int JourSemaine(TypeDateHeure Date);
// ISO 8601 week of the year (1 to 53); AnneeIso, when given, receives the year that week belongs to.
int SemaineIso(TypeDateHeure Date, int* AnneeIso = nullptr);

// What date formatting depends on besides the pattern. Days run Monday first.
struct TypeReglagesDates {
  std::array<std::string, 12> MoisLongs;
  std::array<std::string, 12> MoisCourts;
  std::array<std::string, 7> JoursLongs;
  std::array<std::string, 7> JoursCourts;
  char SeparateurDate = '/';
  char SeparateurHeure = ':';
  std::string FormatDateCourt = "dd/mm/yyyy";
  std::string FormatDateLong = "dddd d mmmm yyyy";
  std::string FormatHeureCourt = "hh:nn";
  std::string FormatHeureLong = "hh:nn:ss";
};

// The configured settings, built on first use for French ("fr_FR") unless DefinirLocaleDates chose
// another locale. The reference stays valid for the life of the program.
const TypeReglagesDates& ReglagesDates();
// Takes the month and day names of an ICU locale for the configured settings; False, and nothing
// changed, for a locale ICU does not know. For start-up, before any formatting on another thread.
bool DefinirLocaleDates(std::string_view Locale);

// The date formatted with a pattern of the system's date-format letters, case-insensitive:
//   d, dd: day of month; ddd, dddd: short, long day name; ddddd, dddddd: short, long date format;
//   m, mm: month (minutes right after an hour); mmm, mmmm: short, long month name;
//   y, yy: two-digit year; yyy and more: four-digit year;
//   h, hh: hour (0-23); n, nn: minute; s, ss: second; z, zzz: millisecond;
//   t, tt: short, long time format; c: short date format, then the long time format unless midnight;
//   "/" and ":": the date and time separators; text between quotes ('...' or "...") copied as is;
//   any other character copied as is.
std::string FormaterDateHeure(std::string_view Modele, TypeDateHeure Date,
                              const TypeReglagesDates& Reglages = ReglagesDates());
