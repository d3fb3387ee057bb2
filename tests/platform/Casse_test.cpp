#include "platform/Casse.h"

#include <gtest/gtest.h>

namespace {

TEST(Casse, MajusculesSelonLaLocaleEnOctetsWindows1252) {
  struct Cas {
    const char* Texte;
    const char* Toutes;    // whole text upper-cased
    const char* Premiere;  // first character only
  };
  const Cas Tous[] = {
      {"mercredi", "MERCREDI", "Mercredi"},
      {"lun.", "LUN.", "Lun."},
      {"\xE9t\xE9", "\xC9T\xC9", "\xC9t\xE9"},  // été: accented letters follow
      {"\xFF", "\x9F", "\x9F"},                 // ÿ to Ÿ, which Windows-1252 holds at 0x9F
      {"stra\xDF" "e", "STRASSE", "Stra\xDF" "e"},  // ß has no single upper case
      {"", "", ""},
      {"12 h", "12 H", "12 h"},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Texte);
    EXPECT_EQ(plateforme::Majuscules1252Locale(C.Texte, "fr"), C.Toutes);
    EXPECT_EQ(plateforme::PremiereMajuscule1252Locale(C.Texte, "fr"), C.Premiere);
  }
}

}  // namespace
