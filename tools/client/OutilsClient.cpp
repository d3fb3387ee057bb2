/*
 * Holds the client tool's text handling: it turns command line words, credentials and request
 * lines into typed values, and server data into lines of output. AnalyserOptionsClient refuses a
 * bad command before any connection, using the same LireRequete that LireRequetesFlux applies to
 * each line of a request text. Parsers return false or an empty optional on bad input; the Ligne
 * functions each build one line, without its line end.
 */
#include "tools/client/OutilsClient.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "base/TexteConsole.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Octets.h"

// Returns true only when every word was understood and the command can be run with its arguments.
// On false, Erreur has the reason and Options may be partly filled.
bool AnalyserOptionsClient(const std::vector<std::string>& Arguments, TOptionsClient& Options, std::string& Erreur) {
  for (size_t i = 0; i < Arguments.size(); ++i) {
    const std::string& A = Arguments[i];
    // Takes the word after the option and moves i onto it, so the loop does not read it again as
    // an option. The word is taken even if it begins with "--".
    const auto Valeur = [&](std::string& Cible) {
      if (i + 1 >= Arguments.size()) {
        Erreur = TexteConsole(CLE("LigneCommandeValeurManquante"), {A});
        return false;
      }
      Cible = Arguments[++i];
      return true;
    };
    std::string Texte;
    // Once the command is known, words without "--" are its arguments, while options are still
    // recognised among them. A single dash does not count as an option, so "requete 5 -1" keeps -1
    // as an argument.
    if (!Options.Commande.empty() && A.rfind("--", 0) != 0) {
      Options.Arguments.push_back(A);
    } else if (A == "--serveur") {
      if (!Valeur(Texte)) return false;
      // The last colon separates the port, so an address may contain colons itself: "::1:4000"
      // gives "::1" and "4000".
      const size_t DeuxPoints = Texte.rfind(':');
      if (DeuxPoints == std::string::npos || DeuxPoints == 0 || DeuxPoints + 1 == Texte.size()) {
        Erreur = TexteConsole(CLE("KyclientServeurInvalide"));
        return false;
      }
      Options.Adresse = Texte.substr(0, DeuxPoints);
      Options.Port = Texte.substr(DeuxPoints + 1);
    } else if (A == "--chercher") {
      if (!Valeur(Options.Chercher)) return false;
      if (Options.Chercher.empty()) {
        Erreur = TexteConsole(CLE("KyclientChercherSansNom"));
        return false;
      }
    } else if (A == "--port-udp") {
      if (!Valeur(Options.PortUdp)) return false;
      const long Port = std::strtol(Options.PortUdp.c_str(), nullptr, 10);
      // The digit test refuses "80x" and "+80", which strtol would read as 80. A number too large
      // for long is clamped by strtol and so fails the upper bound.
      if (Options.PortUdp.empty() || Options.PortUdp.find_first_not_of("0123456789") != std::string::npos ||
          Port < 1 || Port > 65535) {
        Erreur = TexteConsole(CLE("LigneCommandePortInvalide"), {std::string("--port-udp")});
        return false;
      }
    } else if (A == "--identifiants") {
      if (!Valeur(Options.Identifiants)) return false;
    } else if (A == "--etat") {
      if (!Valeur(Texte)) return false;
      const int Etat = std::atoi(Texte.c_str());
      if (Texte.empty() || Etat < 0 || Etat > 9 || Texte.find_first_not_of("0123456789") != std::string::npos) {
        Erreur = TexteConsole(CLE("KyclientEtatInvalide"));
        return false;
      }
      Options.Etat = static_cast<uint8_t>(Etat);
    } else if (A == "--pendant") {
      if (!Valeur(Texte)) return false;
      Options.Pendant = std::atof(Texte.c_str());
      // Written as a negation so that NaN, which atof can return for "nan", is refused along with
      // negative numbers.
      if (!(Options.Pendant >= 0)) {
        Erreur = TexteConsole(CLE("KyclientPendantInvalide"));
        return false;
      }
    } else if (A == "--periode") {
      if (!Valeur(Texte)) return false;
      Options.PeriodeMs = std::atoi(Texte.c_str());
      if (Options.PeriodeMs <= 0) {
        Erreur = TexteConsole(CLE("KyclientPeriodeInvalide"));
        return false;
      }
    } else if (A == "--nombre") {
      if (!Valeur(Texte)) return false;
      Options.Nombre = std::atoi(Texte.c_str());
    } else if (Options.Commande.empty() && A.rfind("--", 0) != 0) {
      Options.Commande = A;
    } else {
      Erreur = TexteConsole(CLE("LigneCommandeOptionInconnue"), {A});
      return false;
    }
  }
  // The two are equal when both are given or neither is: exactly one way of finding the server is
  // required.
  if (Options.Adresse.empty() == Options.Chercher.empty()) {
    Erreur = TexteConsole(CLE("KyclientServeurOuChercher"));
    return false;
  }
  if (Options.Identifiants.empty() || Options.Commande.empty()) {
    Erreur = TexteConsole(CLE("KyclientIdentifiantsEtCommande"));
    return false;
  }
  // A command and arguments that cannot be run are refused before any connection.
  const std::vector<std::string>& A = Options.Arguments;
  const std::string& C = Options.Commande;
  // Stays false for a command that no branch below names, so an unknown command and wrong
  // arguments are refused by the same message.
  bool Valide = false;
  if (C == "utilisateurs" || C == "profils" || C == "version" || C == "ecouter")
    Valide = A.empty();
  else if (C == "base" || C == "flux")
    Valide = A.size() == 1;
  else if (C == "creer-utilisateur")
    Valide = A.size() == 1 && !A[0].empty() && A[0].size() <= 3;
  else if (C == "requete" || C == "sonder")
    Valide = LireRequete(A).has_value();
  else if (C == "exclusif")
    Valide = A.size() % 3 == 0;
  if (!Valide) {
    Erreur = TexteConsole(CLE("KyclientCommandeInvalide"), {C});
    return false;
  }
  return true;
}

// "DEMO" matches the announcements "DEMO" and "DEMO.SMP", but neither "DEMO2.SMP" nor "DEMO.smp".
// The sizes are compared first, which keeps both substr calls within the announcement.
bool PlanningCherche(std::string_view Annonce, std::string_view Cherche) {
  if (Cherche.empty()) return false;
  if (Annonce == Cherche) return true;
  constexpr std::string_view Extension = ".SMP";
  return Annonce.size() == Cherche.size() + Extension.size() && Annonce.substr(0, Cherche.size()) == Cherche &&
         Annonce.substr(Cherche.size()) == Extension;
}

TIdentifiantsClient::~TIdentifiantsClient() {
  // The body of a destructor runs before the members are destroyed, so both strings still own
  // their characters here.
  for (std::string* Secret : {&MotDePasse, &MotDePasse2}) std::fill(Secret->begin(), Secret->end(), '\0');
}

// Reads up to four lines in a fixed order: code, login, password, second password. The first two
// must not be empty; missing passwords become empty strings, and further lines are ignored.
std::optional<TIdentifiantsClient> LireIdentifiantsClient(std::string_view Texte) {
  std::vector<std::string> Lignes;
  size_t Debut = 0;
  while (Debut <= Texte.size() && Lignes.size() < 4) {
    size_t Fin = Texte.find('\n', Debut);
    if (Fin == std::string_view::npos) Fin = Texte.size();
    std::string Ligne(Texte.substr(Debut, Fin - Debut));
    if (!Ligne.empty() && Ligne.back() == '\r') Ligne.pop_back();
    Lignes.push_back(std::move(Ligne));
    // After a last line without a line end this goes past the size and stops the loop: for
    // "AB\nbob", of 6 characters, Debut is 0, 3, then 7.
    Debut = Fin + 1;
  }
  Lignes.resize(4);
  if (Lignes[0].empty() || Lignes[1].empty()) return std::nullopt;
  TIdentifiantsClient Identifiants;
  Identifiants.Code = Lignes[0];
  Identifiants.Login = Lignes[1];
  Identifiants.MotDePasse = Lignes[2];
  Identifiants.MotDePasse2 = Lignes[3];
  // The fields above received copies, so the passwords in these working strings are overwritten
  // separately.
  for (std::string& L : Lignes) std::fill(L.begin(), L.end(), '\0');
  return Identifiants;
}

namespace {

// Base 0 accepts decimal, "0x1F" for 31 and a leading 0 for octal, "010" being 8. With Signe the
// range runs from INT32_MIN to 0xFFFFFFFF, so a 32-bit value can be written as signed or as its
// bit pattern. Without it a leading minus is refused, since strtoull would accept it and wrap.
bool LireNombre(const std::string& Texte, bool Signe, int64_t& Valeur) {
  if (Texte.empty()) return false;
  char* Fin = nullptr;
  errno = 0;
  Valeur = Signe ? std::strtoll(Texte.c_str(), &Fin, 0) : static_cast<int64_t>(std::strtoull(Texte.c_str(), &Fin, 0));
  return *Fin == '\0' && errno == 0 && (Signe ? Valeur >= INT32_MIN && Valeur <= INT64_C(0xFFFFFFFF)
                                              : Texte[0] != '-' && Valeur >= 0 && Valeur <= INT64_C(0xFFFFFFFF));
}

// Appends one byte for each pair of digits; an empty text is valid and adds none. On failure the
// pairs already read stay in Octets.
bool LireHexa(const std::string& Texte, std::vector<uint8_t>& Octets) {
  if (Texte.size() % 2) return false;
  for (size_t i = 0; i < Texte.size(); i += 2) {
    // Both characters are checked first because stoi would accept a sign or a space, as in "+5",
    // and would throw when it finds no digit.
    if (!std::isxdigit(static_cast<unsigned char>(Texte[i])) || !std::isxdigit(static_cast<unsigned char>(Texte[i + 1])))
      return false;
    Octets.push_back(static_cast<uint8_t>(std::stoi(Texte.substr(i, 2), nullptr, 16)));
  }
  return true;
}

}  // namespace

// Takes one to three words: the code, then an optional value and optional data in hexadecimal.
std::optional<TypeRequeteLigne> LireRequete(const std::vector<std::string>& Arguments) {
  if (Arguments.empty() || Arguments.size() > 3) return std::nullopt;
  TypeRequeteLigne R;
  int64_t Nombre = 0;
  if (!LireNombre(Arguments[0], false, Nombre)) return std::nullopt;
  R.Code = static_cast<uint32_t>(Nombre);
  if (Arguments.size() > 1) {
    if (!LireNombre(Arguments[1], true, Nombre)) return std::nullopt;
    // Going through uint32_t gives "-1" and "0xFFFFFFFF" the same value, -1.
    R.Valeur = static_cast<int32_t>(static_cast<uint32_t>(Nombre));
  }
  if (Arguments.size() > 2 && !LireHexa(Arguments[2], R.Donnees)) return std::nullopt;
  return R;
}

// One request per line, all or nothing: the first bad line ends the reading and no request is
// returned.
std::optional<std::vector<TypeRequeteLigne>> LireRequetesFlux(std::string_view Texte, std::string& Erreur) {
  std::vector<TypeRequeteLigne> Requetes;
  std::istringstream Lignes{std::string(Texte)};
  int Numero = 0;
  for (std::string Ligne; std::getline(Lignes, Ligne);) {
    // Counted before blank and comment lines are skipped, so the number in the message is the
    // line's place in the text.
    ++Numero;
    std::istringstream Mots(Ligne);
    std::vector<std::string> Champs;
    for (std::string Mot; Mots >> Mot;) Champs.push_back(Mot);
    if (Champs.empty() || Champs[0][0] == '#') continue;
    // A lone "-" in third place means no data. It has to go before LireRequete, which would refuse
    // it as an odd number of digits.
    if (Champs.size() == 3 && Champs[2] == "-") Champs.pop_back();
    std::optional<TypeRequeteLigne> R = LireRequete(Champs);
    if (!R) {
      Erreur = TexteConsole(CLE("KyclientLigneFluxInvalide"), {Numero, Ligne.substr(0, 80)});
      return std::nullopt;
    }
    Requetes.push_back(std::move(*R));
  }
  return Requetes;
}

std::string Hexadecimal(std::span<const uint8_t> Octets) {
  static const char Chiffres[] = "0123456789ABCDEF";
  std::string Texte;
  for (uint8_t O : Octets) {
    // High half first: 0x3C gives "3C".
    Texte += Chiffres[O >> 4];
    Texte += Chiffres[O & 0x0F];
  }
  return Texte;
}

// Bytes of 0x80 and above are kept: without the cast to unsigned char below, a signed char would
// make them negative and turn them into "?".
std::string LigneVersion(std::string_view Mot, const TypeVersion& Version) {
  std::string Ligne = std::string(Mot) + " " + std::to_string(Version.Majeur) + "." + std::to_string(Version.Mineur) +
                      "." + std::to_string(Version.Release) + "." + std::to_string(Version.Build) + " ";
  // The text comes from the server: a control character in it must not make a line of its own.
  for (const char c : Version.Texte) Ligne += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  return Ligne;
}

namespace {

std::string LigneEntete(const char* Nom, std::span<const uint8_t> Ordre) {
  // The header takes 9 bytes, one byte and two 32-bit numbers. The size is tested before they are
  // read, and a shorter order is shown as invalid with its size.
  if (Ordre.size() < 9) return std::string(Nom) + " invalide " + std::to_string(Ordre.size());
  // The last number is what remains after the header: an order of 12 bytes shows 3.
  return std::string(Nom) + " " + std::to_string(Ordre[0]) + " " + std::to_string(LireLE<int32_t>(Ordre.data() + 1)) +
         " " + std::to_string(LireLE<int32_t>(Ordre.data() + 5)) + " " + std::to_string(Ordre.size() - 9);
}

}  // namespace

std::string LigneOrdreModif(std::span<const uint8_t> Ordre) { return LigneEntete("modif", Ordre); }
std::string LigneOrdreModifUtil(std::span<const uint8_t> Ordre) { return LigneEntete("modif-utilisateurs", Ordre); }

std::string LigneParametreRelaye(uint32_t Code, int32_t Valeur, std::span<const uint8_t> Donnees) {
  // Large enough for "0x", eight digits and the terminating zero, 11 characters in all. The code
  // is padded, so 0x1F shows as 0x0000001F.
  char Texte[16];
  std::snprintf(Texte, sizeof Texte, "0x%08X", Code);
  return "parametre " + std::string(Texte) + " " + std::to_string(Valeur) + " " + Hexadecimal(Donnees);
}
