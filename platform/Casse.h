// Upper case by the rules of a named locale, on ICU, for Windows-1252 texts.
//
// Names shown to people (weekdays, months) are upper-cased as their language writes them, not byte
// by byte: the locale is always named by the caller, so the machine's settings never change a text.
// A character whose upper case Windows-1252 lacks becomes its best fit, else "?".
#pragma once

#include <string>
#include <string_view>

namespace plateforme {

// The whole text in upper case for the ICU locale Locale ("fr", "fr_FR").
std::string Majuscules1252Locale(std::string_view Texte, std::string_view Locale);
// The text with its first character (one code point) in upper case for Locale, the rest as given.
std::string PremiereMajuscule1252Locale(std::string_view Texte, std::string_view Locale);

}  // namespace plateforme
