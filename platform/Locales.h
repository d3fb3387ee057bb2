// Locales named by Windows locale identifiers, answered by ICU.
//
// The language modules are chosen by the ISO names of a locale; the system names a locale by its
// Windows identifier (0x040C for French of France) or by 0 for the user's own. ICU converts the
// identifier and knows the user's locale from the environment (LC_ALL, LC_MESSAGES, LANG).
#pragma once

#include <cstdint>
#include <string>

namespace plateforme {

// The ISO 639 language ("fr") and ISO 3166 country ("FR") of the locale Identifiant, 0 for the
// user's locale. False, both empty, when ICU does not know the identifier. The country is empty for
// a locale that names none.
bool LangueEtPaysLocale(uint32_t Identifiant, std::string& Langue, std::string& Pays);

}  // namespace plateforme
