/*
 * Fills a version record from the program's constants and turns such a record into display text.
 * The formatter reads only the record it is given, so it serves other versions too. Its text grows
 * left to right, with edition words looked up through the translation keys.
 */
#include "base/VersionProgramme.h"

#include "objectdb/localisation/Traduction.h"

void RemplirVersion(TypeVersion& Version) {
  Version.Texte = "CORVALA";
  Version.Majeur = VersionMajeureProgramme;
  Version.Mineur = VersionMineureProgramme;
  Version.Release = 6;
  Version.Build = 1;
}

TypeVersion VersionProgramme() {
  TypeVersion Version;
  RemplirVersion(Version);
  return Version;
}

std::string FormaterVersion(const TypeVersion& Version, int32_t Parties, bool AvecEdition, TypeGenreProcess Genre,
                            bool AvecNom) {
  std::string Texte = AvecNom ? Version.Texte : std::string();
  if (AvecEdition) {
    // Chosen by the kind's name: the words follow the kinds, not their numbers.
    switch (Genre) {
      case GP_Controleur: Texte += " " + TraduireCle("SupVersionControleur") + " "; break;
      case GP_Inconnu:
      case GP_Serveur: Texte += " " + TraduireCle("SupVersionServeur") + " "; break;
      case GP_Client: Texte += " " + TraduireCle("SupVersionClient") + " "; break;
      case GP_Relais: Texte += TraduireCle("SupVersionNet") + " "; break;
      case GP_ServiceWeb: Texte += " " + TraduireCle("SupVersionServiceWeb") + " "; break;
      // Not even a blank is added here, so the first number touches the name, as in "CORVALA2007".
      default: break;
    }
  } else {
    Texte += " ";
  }
  if (Parties >= 1) {
    if (Version.Majeur == 4) {
      Texte += "2006";
    } else if (Version.Majeur == 5) {
      Texte += "2007";
    } else {
      Texte += std::to_string(Version.Majeur);
      // Raising this by-value copy makes the next test add the minor: 3 and 2 give "3.2", while
      // major 5 stops at "2007".
      if (Parties == 1) Parties = 2;
    }
  }
  if (Parties >= 2) Texte += (Version.Majeur < 4 ? "." : " - ") + std::to_string(Version.Mineur);
  if (Parties >= 3) {
    Texte += "." + std::to_string(Version.Release);
    if (Parties >= 4) Texte += "." + std::to_string(Version.Build);
  }
  return Texte;
}
