/*
 * Decodes Windows-1252 bytes to UTF-16, lets ICU apply the locale's case rules and encodes the
 * result back, so a text may come out longer than it went in.
 */
#include "platform/Casse.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/PagesDeCode.h"

namespace plateforme {

namespace {

icu::UnicodeString DepuisWindows1252(std::string_view Texte) {
  std::u16string Utf16;
  VersUtf16(Texte, PageDeCodeWindows1252, Utf16);
  return icu::UnicodeString(Utf16.data(), static_cast<int32_t>(Utf16.size()));
}

std::string VersWindows1252(const icu::UnicodeString& Texte) {
  std::string Resultat;
  DepuisUtf16(std::u16string_view(Texte.getBuffer(), static_cast<size_t>(Texte.length())), PageDeCodeWindows1252,
              Resultat);
  return Resultat;
}

}  // namespace

std::string Majuscules1252Locale(std::string_view Texte, std::string_view Locale) {
  icu::UnicodeString U = DepuisWindows1252(Texte);
  // The view may lack the terminating zero that icu::Locale needs, hence the temporary string.
  U.toUpper(icu::Locale(std::string(Locale).c_str()));
  return VersWindows1252(U);
}

std::string PremiereMajuscule1252Locale(std::string_view Texte, std::string_view Locale) {
  const icu::UnicodeString U = DepuisWindows1252(Texte);
  if (U.isEmpty()) return std::string(Texte);
  const int32_t Fin = U.moveIndex32(0, 1);
  // Upper-cased apart from the rest, since one character may become several: for "ßa" in "fr", Fin
  // is 1, Premier becomes "SS" and the result is "SSa".
  icu::UnicodeString Premier(U, 0, Fin);
  Premier.toUpper(icu::Locale(std::string(Locale).c_str()));
  return VersWindows1252(Premier.append(U, Fin, U.length() - Fin));
}

}  // namespace plateforme
