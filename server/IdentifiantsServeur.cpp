/*
 * Keeps a service's login and password in a private file as one scrambled text. The path is
 * settled first, from the command line or the environment; reading then descrambles the content
 * and parses it, while writing composes, scrambles and stores it. Both report a file the platform
 * refuses through Erreur.
 */
#include "server/IdentifiantsServeur.h"

#include <cstdlib>

#include "base/TexteConsole.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/FichierPrive.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Chiffrement.h"
#include "runtime/Formatage.h"

namespace {
constexpr size_t TailleMaximum = 4096;
}  // namespace

std::string FichierIdentifiantsService(std::string_view Explicite) {
  if (!Explicite.empty()) return std::string(Explicite);
  const char* Dossier = std::getenv("CREDENTIALS_DIRECTORY");
  if (!Dossier || !*Dossier) return {};
  std::string Chemin(Dossier);
  // A folder given as /run/c or as /run/c/ must lead to the same path, with one slash before the
  // file name.
  if (Chemin.back() != '/') Chemin += '/';
  return Chemin + NomIdentifiantsService;
}

std::optional<TypeIdentifiantsService> LireFichierIdentifiants(const std::string& Chemin, std::string& Erreur) {
  std::string Contenu;
  plateforme::TypeErreurFichierPrive Refus;
  if (!plateforme::LireFichierPrive(Chemin, TailleMaximum, Contenu, Refus)) {
    Erreur = TexteErreurFichierPrive(Refus, CLE("FichierIdentifiants"), Chemin);
    return std::nullopt;
  }
  // The writer ends the text with a newline that is no part of the scrambled text, so line ends
  // and spaces go before descrambling.
  while (!Contenu.empty() && (Contenu.back() == '\n' || Contenu.back() == '\r' || Contenu.back() == ' '))
    Contenu.pop_back();
  const std::string Clair = Contenu.empty() ? std::string() : BrouillerChaine(Contenu, false);
  // An empty file and a text that descrambles to nothing share this message.
  if (Clair.empty()) {
    Erreur = FormaterTexte(TraduireCle(CLE("KyServeurIdentifiantsIllisibles")), {Chemin});
    return std::nullopt;
  }
  return LireIdentifiantsService(Clair);
}

bool EcrireFichierIdentifiants(const std::string& Chemin, const TypeIdentifiantsService& Identifiants,
                               std::string& Erreur) {
  const std::string Texte =
      BrouillerChaine(ComposerIdentifiantsService(Identifiants.Login, Identifiants.MotDePasse), true) + "\n";
  plateforme::TypeErreurFichierPrive Refus;
  if (plateforme::EcrireFichierPrive(Chemin, Texte, Refus)) return true;
  Erreur = TexteErreurFichierPrive(Refus, CLE("FichierIdentifiants"), Chemin);
  return false;
}

std::string IdentifiantsMasques(const TypeIdentifiantsService& Identifiants) {
  return ComposerIdentifiantsService(Identifiants.Login, MotDePasseMasque);
}
