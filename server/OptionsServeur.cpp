/*
 * Turns the program's arguments into one options structure, or into an error text and no options.
 * A single pass splits each argument into a name and an optional value, then stores what it finds
 * and checks values on the spot. Conflicts between options wait until the pass is over, because
 * options may come in any order. A few local flags and counters remember what was seen, since the
 * structure keeps only the last command and base.
 */
#include "server/OptionsServeur.h"

#include <charconv>

#include "base/TexteConsole.h"
#include "platform/Sockets.h"
#include "runtime/ChainesRessources.h"
#include "runtime/ServiceNT.h"

namespace {

// Accepts a whole text that is a number from 1 to 65535 and leaves Port untouched otherwise. In
// "80x" the parse stops before the end, and 70000 parses but is out of range, so both are refused.
bool LirePort(std::string_view Texte, uint16_t& Port) {
  unsigned Valeur = 0;
  const auto [Fin, Erreur] = std::from_chars(Texte.data(), Texte.data() + Texte.size(), Valeur);
  if (Texte.empty() || Erreur != std::errc() || Fin != Texte.data() + Texte.size() || Valeur == 0 || Valeur > 65535)
    return false;
  Port = static_cast<uint16_t>(Valeur);
  return true;
}

}  // namespace

std::optional<TypeOptionsServeur> AnalyserOptionsServeur(std::span<const std::string> Arguments, std::string& Erreur) {
  TypeOptionsServeur Options;
  int Positionnels = 0;
  bool ProfilDonne = false;
  // --verifier and --reparer name their base themselves, once, and serve nothing.
  int Verifications = 0;
  // Kept apart from Options because a later option may overwrite Base or Commande, and the final
  // check must still know that --base or another command was given.
  bool BaseDonnee = false, AutreCommande = false;
  for (size_t i = 0; i < Arguments.size(); ++i) {
    std::string Nom = Arguments[i];
    std::optional<std::string> Valeur;
    if (Nom.rfind("--", 0) == 0) {
      // The first "=" splits, so "--base=a=b" has the value "a=b". With "--base=" the value is
      // present but empty, which is not the same as having none.
      if (const size_t Egal = Nom.find('='); Egal != std::string::npos) {
        Valeur = Nom.substr(Egal + 1);
        Nom.resize(Egal);
      }
    }
    // The value of an option: after "=", else the next argument.
    auto Prendre = [&]() -> std::optional<std::string> {
      if (Valeur) return Valeur;
      if (i + 1 >= Arguments.size()) return std::nullopt;
      // Moving i here keeps the loop from reading the value again as an argument. The next
      // argument is taken whatever it looks like: "--base --console" names a base called
      // "--console".
      return Arguments[++i];
    };
    auto Sans = [&](std::string_view Option) {
      Erreur = TexteConsole(CLE("LigneCommandeSansValeur"), {std::string(Option)});
      return std::nullopt;
    };
    // The four-character forms must be tested here, before the branches below take "-svc" for an
    // unknown option and "/svc" for a profile name. ArgumentsModeService is given this one
    // argument alone.
    if (Nom == "--daemon" || (Nom.size() == 4 && (Nom[0] == '-' || Nom[0] == '/') && ArgumentsModeService(std::span(&Arguments[i], 1)))) {
      if (Valeur) return Sans(Nom);
      Options.ModeService = true;
    } else if (Nom == "--console") {
      if (Valeur) return Sans(Nom);
      Options.Console = true;
    } else if (Nom == "--version" || Nom == "--aide" || Nom == "--help" || Nom == "--unite-systemd") {
      if (Valeur) return Sans(Nom);
      AutreCommande = true;
      // When several of these are given the last one wins: "--version --aide" prints the usage.
      Options.Commande = Nom == "--version" ? TypeCommandeServeur::CS_Version
                         : Nom != "--unite-systemd" ? TypeCommandeServeur::CS_Aide
                                            : TypeCommandeServeur::CS_UniteSystemd;
    } else if (Nom == "--profil" || Nom == "--base" || Nom == "--controleur" || Nom == "--recherche-udp" ||
               Nom == "--reglages" || Nom == "--traces" || Nom == "--identifiants" || Nom == "--ecrire-identifiants" ||
               Nom == "--creer-base" || Nom == "--trace" || Nom == "--port-udp" || Nom == "--adresse-ecoute" ||
               Nom == "--attente-controleur" || Nom == "--verifier" || Nom == "--reparer" || Nom == "--galerie") {
      const std::optional<std::string> Texte = Prendre();
      // An empty value counts as a missing one, so the branches below can rely on a text of at
      // least one character.
      if (!Texte || Texte->empty()) {
        Erreur = TexteConsole(CLE("LigneCommandeValeurManquante"), {Nom});
        return std::nullopt;
      }
      if (Nom == "--profil") {
        // The flag is shared with the positional argument, so the profile is refused a second time
        // whichever form came first.
        if (ProfilDonne) {
          Erreur = TexteConsole(CLE("KyserveurProfilDeuxFois"));
          return std::nullopt;
        }
        ProfilDonne = true;
        Options.Profil = *Texte;
      } else if (Nom == "--base") {
        BaseDonnee = true;
        Options.Base = *Texte;
      } else if (Nom == "--controleur") {
        // ADRESSE or ADRESSE:PORT; an IPv6 address is written between brackets.
        std::string Adresse = *Texte;
        // The last colon starts the port unless it lies inside the brackets. In "[::1]:5000" it
        // follows the bracket, giving port 5000 and then the address "::1"; in "[::1]" it comes
        // before the closing bracket, so there is no port. Without brackets, the last group of an
        // IPv6 address would be read as a port.
        const size_t DeuxPoints = Adresse.find_last_of(':');
        const bool Crochets = !Adresse.empty() && Adresse.front() == '[';
        const size_t FinCrochet = Adresse.find(']');
        if (DeuxPoints != std::string::npos && (!Crochets || (FinCrochet != std::string::npos && DeuxPoints > FinCrochet))) {
          uint16_t Port = 0;
          if (!LirePort(std::string_view(Adresse).substr(DeuxPoints + 1), Port)) {
            Erreur = TexteConsole(CLE("LigneCommandePortInvalide"), {std::string("--controleur")});
            return std::nullopt;
          }
          Options.PortControleur = Port;
          Adresse.resize(DeuxPoints);
        }
        if (Crochets && FinCrochet != std::string::npos) Adresse = Adresse.substr(1, FinCrochet - 1);
        // Reached by ":5000" or "[]", where nothing is left once the port and brackets are
        // removed.
        if (Adresse.empty()) {
          Erreur = TexteConsole(CLE("KyserveurAdresseControleurVide"));
          return std::nullopt;
        }
        Options.AdresseControleur = Adresse;
      } else if (Nom == "--recherche-udp") {
        if (*Texte != "0" && *Texte != "1") {
          Erreur = TexteConsole(CLE("KyserveurRechercheUdp01"));
          return std::nullopt;
        }
        Options.RechercheUdp = *Texte == "1";
      } else if (Nom == "--port-udp") {
        uint16_t Port = 0;
        if (!LirePort(*Texte, Port)) {
          Erreur = TexteConsole(CLE("LigneCommandePortInvalide"), {std::string("--port-udp")});
          return std::nullopt;
        }
        Options.PortUdp = Port;
      } else if (Nom == "--adresse-ecoute") {
        if (!plateforme::LireAdresseIp(*Texte)) {
          Erreur = TexteConsole(CLE("LigneCommandeAdresseInvalide"), {std::string("--adresse-ecoute")});
          return std::nullopt;
        }
        Options.AdresseEcoute = *Texte;
      } else if (Nom == "--attente-controleur") {
        uint32_t Secondes = 0;
        const auto [Fin, Code] = std::from_chars(Texte->data(), Texte->data() + Texte->size(), Secondes);
        // The whole text must be a number of at most 86400 seconds, one day. Zero passes, as it
        // stands for no bound.
        if (Code != std::errc() || Fin != Texte->data() + Texte->size() || Secondes > 86400) {
          Erreur = TexteConsole(CLE("KyserveurAttenteInvalide"));
          return std::nullopt;
        }
        Options.AttenteControleurS = Secondes;
      } else if (Nom == "--reglages") {
        Options.Reglages = *Texte;
      } else if (Nom == "--traces") {
        Options.Traces = *Texte;
      } else if (Nom == "--identifiants") {
        Options.Identifiants = *Texte;
      } else if (Nom == "--galerie") {
        Options.Galerie = *Texte;
      } else if (Nom == "--trace") {
        AutreCommande = true;
        Options.Commande = TypeCommandeServeur::CS_AfficherTrace;
        Options.Trace = *Texte;
      } else if (Nom == "--creer-base") {
        AutreCommande = true;
        Options.Commande = TypeCommandeServeur::CS_CreerBase;
        Options.Base = *Texte;
      } else if (Nom == "--verifier" || Nom == "--reparer") {
        // Counted rather than noted in AutreCommande, so that the final check can tell one
        // verification, which is allowed, from two or from a mix with another command.
        ++Verifications;
        Options.Commande = Nom == "--verifier" ? TypeCommandeServeur::CS_VerifierBase : TypeCommandeServeur::CS_ReparerBase;
        Options.Base = *Texte;
      } else {
        // Only --ecrire-identifiants is left here. A name added to the list above without its own
        // branch would fall into this one and be taken for it.
        AutreCommande = true;
        Options.Commande = TypeCommandeServeur::CS_EcrireIdentifiants;
        Options.Identifiants = *Texte;
      }
    } else if (!Nom.empty() && Nom[0] == '-') {
      Erreur = TexteConsole(CLE("LigneCommandeOptionInconnue"), {Nom});
      return std::nullopt;
    } else {
      // Tested before the profile so that "A B" reports a second argument, while "--profil A B"
      // reports a profile given twice. The message leaves out the argument itself, which may hold
      // credentials.
      if (++Positionnels > 1) {
        Erreur = TexteConsole(CLE("KyserveurSecondArgument"));
        return std::nullopt;
      }
      if (ProfilDonne) {
        Erreur = TexteConsole(CLE("KyserveurProfilDeuxFois"));
        return std::nullopt;
      }
      ProfilDonne = true;
      Options.Profil = Nom;
    }
  }
  // A service has nobody at its windows.
  if (Options.Console && Options.ModeService) {
    Erreur = TexteConsole(CLE("KyserveurConsoleEtService"));
    return std::nullopt;
  }
  // The pictures are the console's windows, taken while it serves.
  if (!Options.Galerie.empty() && (!Options.Console || Options.Commande != TypeCommandeServeur::CS_Servir)) {
    Erreur = TexteConsole(CLE("KyserveurGalerieSansConsole"));
    return std::nullopt;
  }
  // The printed unit and the service mode exclude each other; the other commands of that group are
  // not checked against the service mode here.
  if (Options.Commande == TypeCommandeServeur::CS_UniteSystemd && Options.ModeService) {
    Erreur = TexteConsole(CLE("KyserveurServiceEtUnite"));
    return std::nullopt;
  }
  // Two verifications fail even when they name the same base, and "--base A --verifier B" fails in
  // either order. Options outside this test, such as --profil, are still accepted beside a single
  // verification.
  if (Verifications > 0 && (Verifications > 1 || BaseDonnee || AutreCommande || Options.ModeService || Options.Console)) {
    Erreur = TexteConsole(CLE("KyserveurVerificationSeule"));
    return std::nullopt;
  }
  return Options;
}
