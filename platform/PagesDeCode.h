// Conversion between Windows code pages and UTF-16, on ICU's converters.
//
// Texts are Windows code-page bytes everywhere in the system and UTF-16 or UTF-8 at its edges (the
// language modules, the wide strings of arrays). A code page is named by its Windows number:
// 0 is the system's code page, Windows-1252 here whatever the machine's locale, so that stored
// texts never depend on how the machine is set; 65001 is UTF-8 (an invalid sequence becomes
// U+FFFD, one per maximal bad subsequence); 20127 is US-ASCII with a best-fit table of our own
// (below); any other page N is ICU's "windows-N", else its "cpN" or "ibm-N" alias, opened with
// fallbacks on and "?" for a character the page lacks.
//
// Failures are named outcomes, not exceptions: this layer cannot see the system's conversion
// error, so the run time turns an outcome into it with the system's message.
//
// ICU converters hold state and are not shared between threads; each thread opens and keeps its
// own, one per page, on first use. Any thread may convert.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plateforme {

inline constexpr int32_t PageDeCodeSysteme = 0;       // Windows-1252 here
inline constexpr int32_t PageDeCodeWindows1252 = 1252;
// The OEM page of Western Europe (ICU's ibm-850): what dBase files hold, e.acute as 0x82, the box
// characters, no euro sign and no oe ligature.
inline constexpr int32_t PageDeCodeOem850 = 850;
inline constexpr int32_t PageDeCodeUsAscii = 20127;
inline constexpr int32_t PageDeCodeUtf8 = 65001;

enum class TypeResultatPageDeCode {
  Reussi,
  PageAbsente,  // ICU has no converter for the page (under any of its names)
  EchecIcu,     // ICU refused the conversion itself; its error name says why
};

// The outcome of a conversion; NomErreurIcu is ICU's name of its error for EchecIcu
// ("U_INVALID_CHAR_FOUND"), empty otherwise.
struct TypeEchecPageDeCode {
  TypeResultatPageDeCode Resultat = TypeResultatPageDeCode::Reussi;
  std::string NomErreurIcu;
};

// Bytes in code page Page to UTF-16 in Resultat. An empty text gives an empty result without
// opening anything; US-ASCII turns every byte above 0x7F into "?". On failure Resultat is empty.
TypeEchecPageDeCode VersUtf16(std::string_view Octets, int32_t Page, std::u16string& Resultat);

// UTF-16 to bytes of code page Page in Resultat. A character the page lacks becomes its best fit
// when ICU has one, else "?"; a lone surrogate becomes U+FFFD in UTF-8 and "?" elsewhere. An empty
// text gives an empty result without opening anything. On failure Resultat is empty.
TypeEchecPageDeCode DepuisUtf16(std::u16string_view Texte, int32_t Page, std::string& Resultat);

// The US-ASCII byte of one UTF-16 code unit: the unit itself below 0x80; else the one ASCII
// character its compatibility decomposition leaves once combining marks are dropped (e with an
// acute accent to "e", fullwidth A to "A"), or for a few signs their usual ASCII form (guillemets to
// "<" and ">", Unicode spaces to a blank, typographic quotes to "'" and '"', dashes to "-"); "?" for
// everything else. The table behind it is built once, from ICU, on first use.
char UsAsciiDepuisUtf16(char16_t Unite);

}  // namespace plateforme
