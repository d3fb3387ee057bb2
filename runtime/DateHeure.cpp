/*
 * Converts between a day count held in a double and calendar or clock fields, and renders such a
 * value through a letter pattern. Decoding passes through JourDeDate, which clamps the day before
 * any calendar arithmetic, while encoding validates its fields first and then counts days from the
 * same origin. FormaterDateHeure decodes the value once and lets Formater walk the pattern,
 * calling itself for the formats held in the settings. The configured settings are one shared
 * object, built on first use and modified in place, without a lock, when the locale changes.
 */
#include "runtime/DateHeure.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

#include "platform/NomsCalendrier.h"
#include "runtime/ErreurConversion.h"

namespace {

using namespace std::chrono;

// Day 0 of the count: 1900-01-01 is therefore day 2, and earlier dates are negative.
constexpr sys_days Origine = sys_days{year{1899} / December / 30};
constexpr int64_t MillisecondesParJour = 86'400'000;

// The clamping in JourDeDate keeps the result within years 1 to 9999, so the calendar conversions
// of the callers need no check of their own.
sys_days JourSysteme(TypeDateHeure Date) {
  return Origine + days{JourDeDate(Date)};
}

// The names are read into a local record first, so an unknown locale leaves Reglages as it was.
// Separators and format strings are not touched on success either.
bool PrendreNoms(std::string_view Locale, TypeReglagesDates& Reglages) {
  plateforme::NomsCalendrier Noms;
  if (!plateforme::NomsCalendrierLocale(Locale, Noms)) return false;
  Reglages.MoisLongs = std::move(Noms.MoisLongs);
  Reglages.MoisCourts = std::move(Noms.MoisCourts);
  Reglages.JoursLongs = std::move(Noms.JoursLongs);
  Reglages.JoursCourts = std::move(Noms.JoursCourts);
  return true;
}

// The initialiser runs once, on the first call from anywhere. The reference is mutable because
// DefinirLocaleDates writes into this same object.
TypeReglagesDates& ReglagesConfigures() {
  static TypeReglagesDates Reglages = [] {
    TypeReglagesDates R;
    PrendreNoms("fr_FR", R);
    return R;
  }();
  return Reglages;
}

// Handles ASCII letters only, independently of the C locale; the bytes of accented characters come
// back unchanged.
char Majuscule(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Chiffres is a minimum width, never a limit: 7 on two digits gives "07", 123 on two digits stays
// "123".
void AjouterNombre(std::string& Sortie, int Valeur, int Chiffres) {
  std::string Texte = std::to_string(Valeur);
  if (static_cast<int>(Texte.size()) < Chiffres) Texte.insert(0, Chiffres - Texte.size(), '0');
  Sortie += Texte;
}

// One date and time decoded once for a whole pattern.
struct TypeDecoupage {
  // JourSemaine runs from 1 to 7 and Mois from 1 to 12, so both are reduced by one to index the
  // name tables.
  int Annee, Mois, Jour, JourSemaine;
  int Heure, Minute, Seconde, Milliseconde;
};

// Nested formats (ddddd, c, t) are expanded two levels deep at most, so that settings whose formats
// name each other cannot recurse forever.
constexpr int NiveauMax = 2;

void Formater(std::string& Sortie, std::string_view Modele, const TypeDecoupage& D,
              const TypeReglagesDates& R, int Niveau) {
  // Remembers the last pattern letter across separators and quoted text: in "hh:mm" the colon does
  // not hide the H, so "mm" gives minutes. A nested format starts with no memory of the outer one.
  char DerniereLettre = 0;
  size_t i = 0;
  while (i < Modele.size()) {
    const char Car = Modele[i];
    const char Lettre = Majuscule(Car);
    size_t n = 1;
    // Only letters form runs, whatever their case: "Mm" counts as two. Any other character is
    // handled singly.
    if (Lettre >= 'A' && Lettre <= 'Z')
      while (i + n < Modele.size() && Majuscule(Modele[i + n]) == Lettre) ++n;
    const auto Imbriquer = [&](const std::string& Format) {
      // The outer pattern is level 0; at level 2 a nested format writes nothing, which ends any
      // cycle between settings.
      if (Niveau < NiveauMax) Formater(Sortie, Format, D, R, Niveau + 1);
    };
    switch (Lettre) {
      case 'Y':
        // For 2024, "yy" gives "24" and "yyy" or longer gives "2024"; year 33 is padded to "0033".
        if (n <= 2)
          AjouterNombre(Sortie, D.Annee % 100, 2);
        else
          AjouterNombre(Sortie, D.Annee, 4);
        break;
      case 'M':
        if (DerniereLettre == 'H' && n <= 2)
          AjouterNombre(Sortie, D.Minute, static_cast<int>(n));
        else if (n <= 2)
          AjouterNombre(Sortie, D.Mois, static_cast<int>(n));
        else
          Sortie += (n == 3 ? R.MoisCourts : R.MoisLongs)[D.Mois - 1];
        break;
      case 'D':
        if (n <= 2)
          AjouterNombre(Sortie, D.Jour, static_cast<int>(n));
        else if (n <= 4)
          Sortie += (n == 3 ? R.JoursCourts : R.JoursLongs)[D.JourSemaine - 1];
        else
          Imbriquer(n == 5 ? R.FormatDateCourt : R.FormatDateLong);
        break;
      case 'H':
        AjouterNombre(Sortie, D.Heure, n >= 2 ? 2 : 1);
        break;
      case 'N':
        AjouterNombre(Sortie, D.Minute, n >= 2 ? 2 : 1);
        break;
      case 'S':
        AjouterNombre(Sortie, D.Seconde, n >= 2 ? 2 : 1);
        break;
      case 'Z':
        AjouterNombre(Sortie, D.Milliseconde, n >= 2 ? 3 : 1);
        break;
      case 'T':
        Imbriquer(n == 1 ? R.FormatHeureCourt : R.FormatHeureLong);
        break;
      case 'C':
        // Consumes one letter only, so each C of a longer run is expanded separately.
        n = 1;
        Imbriquer(R.FormatDateCourt);
        if (D.Heure != 0 || D.Minute != 0 || D.Seconde != 0 || D.Milliseconde != 0) {
          Sortie += ' ';
          Imbriquer(R.FormatHeureLong);
        }
        break;
      case '/':
        Sortie += R.SeparateurDate;
        break;
      case ':':
        Sortie += R.SeparateurHeure;
        break;
      case '\'':
      case '"': {
        // Only the same kind of quote closes the text, so the other kind can appear inside it.
        // Without a closing quote the text runs to the end of the pattern.
        const size_t Fin = Modele.find(Car, i + 1);
        const size_t Stop = Fin == std::string_view::npos ? Modele.size() : Fin;
        Sortie.append(Modele.substr(i + 1, Stop - i - 1));
        // Skips the closing quote only when there is one: 'ab' followed by more text advances by
        // 4, an unclosed 'ab by 3.
        n = Stop == Modele.size() ? Stop - i : Stop - i + 1;
        break;
      }
      default:
        Sortie.append(n, Car);
        break;
    }
    if (Lettre >= 'A' && Lettre <= 'Z') DerniereLettre = Lettre;
    i += n;
  }
}

}  // namespace

int32_t JourDeDate(TypeDateHeure Date) {
  // NaN must be caught first: it fails both range comparisons and would reach the integer cast,
  // whose result would be undefined. Infinities are clamped like other large values.
  if (std::isnan(Date)) return 0;
  const double Jour = std::trunc(Date);
  if (Jour < JourDateMin) return JourDateMin;
  if (Jour > JourDateMax) return JourDateMax;
  return static_cast<int32_t>(Jour);
}

TypeDateHeure Maintenant() {
  const auto Instant = system_clock::now();
  const std::time_t Secondes = system_clock::to_time_t(Instant);
  std::tm Local{};
  localtime_r(&Secondes, &Local);
  // The offset of a local time zone does not alter the milliseconds, so they come straight from
  // the instant. Before 1970 the remainder is negative and is brought back into 0 to 999 below.
  const auto Millis = duration_cast<milliseconds>(Instant.time_since_epoch()).count() % 1000;
  return EncoderDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday) +
         EncoderHeure(Local.tm_hour, Local.tm_min, Local.tm_sec > 59 ? 59 : Local.tm_sec,
                      static_cast<int>(Millis < 0 ? Millis + 1000 : Millis));
}

TypeDateHeure Aujourdhui() {
  return std::trunc(Maintenant());
}

bool EssayerEncoderDate(int Annee, int Mois, int Jour, TypeDateHeure& Date) {
  // The bounds are checked before the casts to unsigned; ok() then rejects days such as 30
  // February that pass them.
  if (Annee < 1 || Annee > 9999 || Mois < 1 || Mois > 12 || Jour < 1 || Jour > 31) return false;
  const year_month_day Ymd{year{Annee}, month{static_cast<unsigned>(Mois)}, day{static_cast<unsigned>(Jour)}};
  if (!Ymd.ok()) return false;
  Date = static_cast<TypeDateHeure>((sys_days{Ymd} - Origine).count());
  return true;
}

TypeDateHeure EncoderDate(int Annee, int Mois, int Jour) {
  TypeDateHeure Date = 0;
  if (!EssayerEncoderDate(Annee, Mois, Jour, Date)) throw EErreurConversion("EncoderDate : jour inexistant");
  return Date;
}

TypeDateHeure EncoderHeure(int Heure, int Minute, int Seconde, int Milliseconde) {
  if (Heure < 0 || Heure > 23 || Minute < 0 || Minute > 59 || Seconde < 0 || Seconde > 59 ||
      Milliseconde < 0 || Milliseconde > 999)
    throw EErreurConversion("EncoderHeure : heure inexistante");
  // The whole time is summed in integers and divided once, so rounding happens once: 12:00 is
  // 43,200,000 ms, exactly 0.5.
  const int64_t Millis = ((Heure * 60 + Minute) * 60 + Seconde) * 1000 + Milliseconde;
  return static_cast<TypeDateHeure>(Millis) / MillisecondesParJour;
}

void DecoderDate(TypeDateHeure Date, int& Annee, int& Mois, int& Jour) {
  const year_month_day Ymd{JourSysteme(Date)};
  Annee = static_cast<int>(Ymd.year());
  Mois = static_cast<int>(static_cast<unsigned>(Ymd.month()));
  Jour = static_cast<int>(static_cast<unsigned>(Ymd.day()));
}

void DecoderHeure(TypeDateHeure Date, int& Heure, int& Minute, int& Seconde, int& Milliseconde) {
  // The absolute value makes -1.25 read as 06:00 on day -1. NaN and infinities read as midnight.
  const double Fraction = std::isfinite(Date) ? std::fabs(Date - std::trunc(Date)) : 0.0;
  // Rounds instead of truncating, since most times have no exact binary fraction and could
  // otherwise lose a millisecond.
  int64_t Millis = std::llround(Fraction * MillisecondesParJour);
  // A fraction a hair below 1 rounds up to a whole day: keep it on its own day.
  if (Millis >= MillisecondesParJour) Millis = MillisecondesParJour - 1;
  Milliseconde = static_cast<int>(Millis % 1000);
  Seconde = static_cast<int>(Millis / 1000 % 60);
  Minute = static_cast<int>(Millis / 60000 % 60);
  Heure = static_cast<int>(Millis / 3600000);
}

// Day 0, 1899-12-30, is a Saturday and gives 6.
int JourSemaine(TypeDateHeure Date) {
  return static_cast<int>(weekday{JourSysteme(Date)}.iso_encoding());
}

int SemaineIso(TypeDateHeure Date, int* AnneeIso) {
  const sys_days Jour = JourSysteme(Date);
  // The ISO week belongs to the year of its Thursday, and week 1 holds that year's first Thursday.
  const sys_days Jeudi = Jour + days{4 - static_cast<int>(weekday{Jour}.iso_encoding())};
  const year Annee = year_month_day{Jeudi}.year();
  if (AnneeIso) *AnneeIso = static_cast<int>(Annee);
  // For Friday 2021-01-01 the Thursday is 2020-12-31, 365 days after 1 January 2020: 365 / 7 + 1
  // gives week 53 of 2020.
  return static_cast<int>((Jeudi - sys_days{Annee / January / 1}).count() / 7 + 1);
}

const TypeReglagesDates& ReglagesDates() {
  return ReglagesConfigures();
}

// Changes the shared object in place, so references already obtained from ReglagesDates see the
// new names.
bool DefinirLocaleDates(std::string_view Locale) {
  return PrendreNoms(Locale, ReglagesConfigures());
}

std::string FormaterDateHeure(std::string_view Modele, TypeDateHeure Date,
                              const TypeReglagesDates& Reglages) {
  TypeDecoupage D{};
  DecoderDate(Date, D.Annee, D.Mois, D.Jour);
  // The weekday is computed from the original value along with the other fields, so nested formats
  // all describe the same instant.
  D.JourSemaine = JourSemaine(Date);
  DecoderHeure(Date, D.Heure, D.Minute, D.Seconde, D.Milliseconde);
  std::string Sortie;
  Formater(Sortie, Modele, D, Reglages, 0);
  return Sortie;
}
