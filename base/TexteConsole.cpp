/*
 * Turns language-module texts into what a terminal shows, and answers the options and errors
 * common to the programs. Lookups depend on the global dictionary: TLangueConsole starts the units
 * that build it when it is absent, and must live until the text has been written. Keys stand in
 * for texts that cannot be found, so a message is still printed.
 */
#include "base/TexteConsole.h"

#include <errno.h>

#include <algorithm>
#include <iostream>

#include "base/VersionProgramme.h"
#include "containers/UnitesContainers.h"
#include "objectdb/UnitesObjectDB.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/FluxFichier.h"
#include "platform/PagesDeCode.h"
#include "runtime/ChainesRessources.h"
#include "runtime/UnitesRuntime.h"

// Converts through UTF-16: the byte E9 becomes C3 A9, and CR LF becomes LF. If either conversion
// fails the original bytes are kept, still without their CRs.
std::string VersConsole(std::string_view Texte) {
  std::u16string Unicode;
  std::string Resultat;
  if (plateforme::VersUtf16(Texte, plateforme::PageDeCodeWindows1252, Unicode).Resultat !=
          plateforme::TypeResultatPageDeCode::Reussi ||
      plateforme::DepuisUtf16(Unicode, plateforme::PageDeCodeUtf8, Resultat).Resultat !=
          plateforme::TypeResultatPageDeCode::Reussi)
    Resultat.assign(Texte);
  std::erase(Resultat, '\r');
  return Resultat;
}

std::string TexteConsole(std::string_view Cle, std::initializer_list<TypeArgumentFormat> Arguments) {
  // Before the units have built the dictionary, asking for it would build one out of order.
  if (!Dictionnaire) return std::string(Cle);
  const std::string Modele = TraduireCle(Cle);
  if (Modele.empty()) return std::string(Cle);
  // Converted before formatting because the arguments are UTF-8 already; converting afterwards
  // would encode them twice.
  const std::string Texte = VersConsole(Modele);
  // Without arguments the text skips the formatter, so format characters in a usage text stay as
  // written.
  return Arguments.size() == 0 ? Texte : FormaterTexte(Texte, Arguments);
}

TLangueConsole::TLangueConsole() {
  // With a dictionary already standing FUnites stays empty, so the destructor has no units of its
  // own to stop.
  if (Dictionnaire) return;
  FUnites.Ajouter(UnitesRuntime());
  FUnites.Ajouter(UnitesContainers());
  FUnites.Ajouter(UnitesObjectDB());
  FUnites.Demarrer();
}

TLangueConsole::~TLangueConsole() { FUnites.Arreter(); }

std::optional<int> RepondreOptionsCommunes(std::string_view Programme, std::span<const std::string> Arguments,
                                           std::string_view CleUsage, TypeGenreProcess Genre) {
  // Compares whole arguments, so "--help=x" is not recognised. The position does not matter, and
  // help wins when both options are given.
  const auto Donne = [&](std::initializer_list<std::string_view> Noms) {
    return std::any_of(Arguments.begin(), Arguments.end(), [&](const std::string& A) {
      return std::find(Noms.begin(), Noms.end(), A) != Noms.end();
    });
  };
  if (Donne({"--help", "-h", "--aide"})) {
    TLangueConsole Langue;
    std::cout << TexteConsole(CleUsage);
    return 0;
  }
  if (Donne({"--version"})) {
    TLangueConsole Langue;
    std::cout << Programme << " " << VersConsole(FormaterVersion(VersionProgramme(), 4, true, Genre, true)) << "\n";
    return 0;
  }
  return std::nullopt;
}

void SignalerLigneReglagesIllisible(const std::string& Fichier, int Ligne) {
  std::cerr << program_invocation_short_name << ": " << TexteConsole(CLE("ReglagesLigneIllisible"), {Fichier, Ligne}) << "\n";
}

int RefuserLigneDeCommande(std::string_view Programme, std::string_view Erreur, std::string_view CleUsage) {
  // Stays alive to the end of the function, so that the usage text can still be looked up below.
  TLangueConsole Langue;
  std::cerr << Programme << ": " << Erreur << "\n" << TexteConsole(CleUsage);
  return SortieLigneDeCommande;
}

// Uses TraduireCle rather than TexteConsole, so the result stays in the system's code page; a
// caller writing to a terminal passes it through VersConsole.
std::string TexteErreurFichierPrive(const plateforme::TypeErreurFichierPrive& Erreur, std::string_view CleQuoi,
                                    const std::string& Chemin) {
  using enum plateforme::TypeEchecFichierPrive;
  const std::string Quoi = TraduireCle(CleQuoi);
  const std::string Systeme = plateforme::TexteErreurSysteme(Erreur.Code);
  const auto Texte = [&](const char* Cle, std::initializer_list<TypeArgumentFormat> Arguments) {
    const std::string Modele = TraduireCle(Cle);
    // Without the language module a refusal still names the file and its reason.
    if (Modele.empty()) return std::string(Cle) + " " + Chemin + (Erreur.Code != 0 ? ": " + Systeme : std::string());
    return FormaterTexte(Modele, Arguments);
  };
  switch (Erreur.Echec) {
    case EFP_NonOuvert:
      return Texte(CLE("FichierPriveNonOuvert"), {Quoi, Chemin, Systeme});
    case EFP_PasUnFichier:
      return Texte(CLE("FichierPrivePasUnFichier"), {Quoi, Chemin});
    case EFP_AutreCompte:
      return Texte(CLE("FichierPriveAutreCompte"), {Quoi, Chemin});
    case EFP_OuvertAuxAutres:
      return Texte(CLE("FichierPriveOuvertAuxAutres"), {Quoi, Chemin});
    case EFP_TropGrand:
      return Texte(CLE("FichierPriveTropGrand"), {Quoi, Chemin});
    case EFP_NonCree:
      // The creation and writing texts take the path and the system's reason, without Quoi.
      return Texte(CLE("FichierPriveNonCree"), {Chemin, Systeme});
    case EFP_NonEcrit:
      return Texte(CLE("FichierPriveNonEcrit"), {Chemin, Systeme});
  }
  // Reached only for a value that no case above handles: the path alone is then the message.
  return Chemin;
}
