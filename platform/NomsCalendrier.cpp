#include "platform/NomsCalendrier.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include "platform/PagesDeCode.h"

namespace plateforme {

namespace {

// A name in Windows-1252, "?" for what the page lacks.
std::string VersWindows1252(const icu::UnicodeString& Texte) {
  std::string Resultat;
  DepuisUtf16(std::u16string_view(Texte.getBuffer(), static_cast<size_t>(Texte.length())),
              PageDeCodeWindows1252, Resultat);
  return Resultat;
}

// Copies N names from an ICU array; JoursIcu: a weekday array, which ICU indexes from 1 (Sunday).
template <size_t N>
bool Copier(const icu::UnicodeString* Source, int32_t Nombre, bool JoursIcu,
            std::array<std::string, N>& Destination) {
  if (Source == nullptr) return false;
  for (size_t i = 0; i < N; ++i) {
    // ICU: [1] Sunday .. [7] Saturday; ours: [0] Monday .. [6] Sunday.
    const int32_t Indice = JoursIcu ? static_cast<int32_t>((i + 1) % 7 + 1) : static_cast<int32_t>(i);
    if (Indice >= Nombre) return false;
    Destination[i] = VersWindows1252(Source[Indice]);
  }
  return true;
}

}  // namespace

bool NomsCalendrierLocale(std::string_view Locale, NomsCalendrier& Noms) {
  const icu::Locale Demandee(std::string(Locale).c_str());
  if (Demandee.isBogus() || *Demandee.getLanguage() == '\0') return false;

  UErrorCode Statut = U_ZERO_ERROR;
  const icu::DateFormatSymbols Symboles(Demandee, Statut);
  if (U_FAILURE(Statut)) return false;
  // ICU answers an unknown language with the process's default locale: refuse rather than let the
  // machine's settings leak into stored texts.
  const icu::Locale Trouvee = Symboles.getLocale(ULOC_ACTUAL_LOCALE, Statut);
  if (U_FAILURE(Statut) || std::string_view(Trouvee.getLanguage()) != Demandee.getLanguage()) return false;

  using S = icu::DateFormatSymbols;
  NomsCalendrier Lus;
  int32_t Nombre = 0;
  const icu::UnicodeString* Liste = Symboles.getMonths(Nombre, S::FORMAT, S::WIDE);
  if (!Copier(Liste, Nombre, false, Lus.MoisLongs)) return false;
  Liste = Symboles.getMonths(Nombre, S::FORMAT, S::ABBREVIATED);
  if (!Copier(Liste, Nombre, false, Lus.MoisCourts)) return false;
  Liste = Symboles.getWeekdays(Nombre, S::FORMAT, S::WIDE);
  if (!Copier(Liste, Nombre, true, Lus.JoursLongs)) return false;
  Liste = Symboles.getWeekdays(Nombre, S::FORMAT, S::ABBREVIATED);
  if (!Copier(Liste, Nombre, true, Lus.JoursCourts)) return false;
  Noms = std::move(Lus);
  return true;
}

}  // namespace plateforme
