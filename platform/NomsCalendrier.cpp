#include "platform/NomsCalendrier.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/ucnv.h>

#include <memory>

namespace plateforme {

namespace {

struct FermerConvertisseur {
  void operator()(UConverter* C) const { ucnv_close(C); }
};
using Convertisseur = std::unique_ptr<UConverter, FermerConvertisseur>;

std::string VersWindows1252(const icu::UnicodeString& Texte, UConverter* C) {
  std::string Resultat(static_cast<size_t>(Texte.length()) * 2 + 1, '\0');
  UErrorCode Statut = U_ZERO_ERROR;
  const int32_t Longueur = ucnv_fromUChars(C, Resultat.data(), static_cast<int32_t>(Resultat.size()),
                                           Texte.getBuffer(), Texte.length(), &Statut);
  if (U_FAILURE(Statut)) return std::string();
  Resultat.resize(static_cast<size_t>(Longueur));
  return Resultat;
}

// Copies N names from an ICU array; JoursIcu: a weekday array, which ICU indexes from 1 (Sunday).
template <size_t N>
bool Copier(const icu::UnicodeString* Source, int32_t Nombre, bool JoursIcu, UConverter* C,
            std::array<std::string, N>& Destination) {
  if (Source == nullptr) return false;
  for (size_t i = 0; i < N; ++i) {
    // ICU: [1] Sunday .. [7] Saturday; ours: [0] Monday .. [6] Sunday.
    const int32_t Indice = JoursIcu ? static_cast<int32_t>((i + 1) % 7 + 1) : static_cast<int32_t>(i);
    if (Indice >= Nombre) return false;
    Destination[i] = VersWindows1252(Source[Indice], C);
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

  Statut = U_ZERO_ERROR;
  Convertisseur C(ucnv_open("windows-1252", &Statut));
  if (U_FAILURE(Statut)) return false;
  ucnv_setSubstChars(C.get(), "?", 1, &Statut);
  if (U_FAILURE(Statut)) return false;

  using S = icu::DateFormatSymbols;
  NomsCalendrier Lus;
  int32_t Nombre = 0;
  const icu::UnicodeString* Liste = Symboles.getMonths(Nombre, S::FORMAT, S::WIDE);
  if (!Copier(Liste, Nombre, false, C.get(), Lus.MoisLongs)) return false;
  Liste = Symboles.getMonths(Nombre, S::FORMAT, S::ABBREVIATED);
  if (!Copier(Liste, Nombre, false, C.get(), Lus.MoisCourts)) return false;
  Liste = Symboles.getWeekdays(Nombre, S::FORMAT, S::WIDE);
  if (!Copier(Liste, Nombre, true, C.get(), Lus.JoursLongs)) return false;
  Liste = Symboles.getWeekdays(Nombre, S::FORMAT, S::ABBREVIATED);
  if (!Copier(Liste, Nombre, true, C.get(), Lus.JoursCourts)) return false;
  Noms = std::move(Lus);
  return true;
}

}  // namespace plateforme
