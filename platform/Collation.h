// Locale-aware comparison of Windows-1252 strings, on ICU.
//
// String indexes of the record engine order their keys as the user's language does: case ignored,
// accents significant, punctuation and spaces significant (no "word sort" that skips hyphens and
// apostrophes). That is an ICU collator at secondary strength with non-ignorable punctuation.
// Comparison is on the hot path of every string index, so it allocates nothing for short strings:
// bytes go through a fixed 256-entry table into stack buffers of UTF-16, and most comparisons are
// settled before ICU is called by a per-byte table of primary weights built from the collator itself
// (only for bytes that stand for one primary weight whatever their neighbours; anything else, and
// every tie on the primary level, goes to ICU).
//
// Each thread opens its own collator on first use, and again after the locale changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plateforme {

// Sets the locale of every later comparison, in every thread, as an ICU locale name ("fr", "de_CH").
// The default is "fr" until the settings store provides the user's choice. False, and no change,
// when ICU cannot open a collator for it.
bool DefinirLocaleCollation(const std::string& Locale);

// The locale set by DefinirLocaleCollation, "fr" by default.
std::string LocaleCollation();
// A number that changes whenever the locale changes: what is built for one locale (sort-key
// tables) is built again when it differs.
uint32_t GenerationLocaleCollation();

// Compares two Windows-1252 strings in the collation locale, case ignored and accents and
// punctuation significant: -1 when A sorts first, 0 when equal, 1 when B sorts first. Strings of
// up to 255 characters allocate nothing; longer ones are compared whole, through the heap.
int ComparerChaines1252(const uint8_t* A, size_t LongueurA, const uint8_t* B, size_t LongueurB);

// As ComparerChaines1252 with case significant as well (tertiary strength: where nothing else
// differs, lower case sorts before upper case). For comparisons off the hot path, such as the clear
// texts of coded logins; long strings go through the heap.
int ComparerChaines1252AvecCasse(const uint8_t* A, size_t LongueurA, const uint8_t* B, size_t LongueurB);

// The UTF-16 code unit of a Windows-1252 byte; the five bytes the code page leaves undefined map to
// the C1 control of the same value, as the Windows conversion does.
char16_t Windows1252VersUtf16(uint8_t Octet);

// Compares two UTF-16 strings as ComparerChaines1252 compares its own (same locale, case ignored):
// -1, 0 or 1. Off the hot path: every comparison goes to ICU, long strings through the heap.
int ComparerChainesUtf16(const char16_t* A, size_t LongueurA, const char16_t* B, size_t LongueurB);

// The Windows-1252 bytes of a UTF-16 text; a character the code page lacks (or a lone surrogate)
// becomes "?", one per character.
std::string Utf16VersWindows1252(std::u16string_view Texte);

}  // namespace plateforme
