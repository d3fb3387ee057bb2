/*
 * Brings the default locale or a numeric identifier to one ICU locale name, then cuts language and
 * country out of it: 0x040C gives "fr_FR", then "fr" and "FR".
 */
#include "platform/Locales.h"

#include <unicode/uloc.h>

namespace plateforme {

bool LangueEtPaysLocale(uint32_t Identifiant, std::string& Langue, std::string& Pays) {
  Langue.clear();
  Pays.clear();
  char Nom[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode Erreur = U_ZERO_ERROR;
  if (Identifiant == 0) {
    const char* Defaut = uloc_getDefault();
    if (!Defaut) return false;
    uloc_canonicalize(Defaut, Nom, sizeof(Nom), &Erreur);
  } else {
    uloc_getLocaleForLCID(Identifiant, Nom, sizeof(Nom), &Erreur);
  }
  // A name that exactly fills the buffer raises only a warning, which U_FAILURE lets through, yet
  // it lacks the ending zero the calls below need.
  if (U_FAILURE(Erreur) || Erreur == U_STRING_NOT_TERMINATED_WARNING || Nom[0] == 0) return false;
  char Partie[ULOC_FULLNAME_CAPACITY] = {};
  Erreur = U_ZERO_ERROR;
  const int32_t LongueurLangue = uloc_getLanguage(Nom, Partie, sizeof(Partie), &Erreur);
  if (U_FAILURE(Erreur) || LongueurLangue <= 0 || LongueurLangue >= static_cast<int32_t>(sizeof(Partie)))
    return false;
  Langue.assign(Partie, static_cast<size_t>(LongueurLangue));
  Erreur = U_ZERO_ERROR;
  const int32_t LongueurPays = uloc_getCountry(Nom, Partie, sizeof(Partie), &Erreur);
  // Unlike the language, the country may fail or be missing: Pays then stays empty and the answer
  // is still true.
  if (U_SUCCESS(Erreur) && LongueurPays > 0 && LongueurPays < static_cast<int32_t>(sizeof(Partie)))
    Pays.assign(Partie, static_cast<size_t>(LongueurPays));
  return true;
}

}  // namespace plateforme
