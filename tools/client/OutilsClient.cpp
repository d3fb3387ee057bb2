#include "tools/client/OutilsClient.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/Octets.h"

bool AnalyserOptionsClient(const std::vector<std::string>& Arguments, TOptionsClient& Options, std::string& Erreur) {
  for (size_t i = 0; i < Arguments.size(); ++i) {
    const std::string& A = Arguments[i];
    const auto Valeur = [&](std::string& Cible) {
      if (i + 1 >= Arguments.size()) {
        Erreur = A + " needs a value";
        return false;
      }
      Cible = Arguments[++i];
      return true;
    };
    std::string Texte;
    if (!Options.Commande.empty() && A.rfind("--", 0) != 0) {
      Options.Arguments.push_back(A);
    } else if (A == "--serveur") {
      if (!Valeur(Texte)) return false;
      const size_t DeuxPoints = Texte.rfind(':');
      if (DeuxPoints == std::string::npos || DeuxPoints == 0 || DeuxPoints + 1 == Texte.size()) {
        Erreur = "--serveur takes ADDRESS:PORT";
        return false;
      }
      Options.Adresse = Texte.substr(0, DeuxPoints);
      Options.Port = Texte.substr(DeuxPoints + 1);
    } else if (A == "--chercher") {
      if (!Valeur(Options.Chercher)) return false;
      if (Options.Chercher.empty()) {
        Erreur = "--chercher takes a planning name";
        return false;
      }
    } else if (A == "--port-udp") {
      if (!Valeur(Options.PortUdp)) return false;
      const long Port = std::strtol(Options.PortUdp.c_str(), nullptr, 10);
      if (Options.PortUdp.empty() || Options.PortUdp.find_first_not_of("0123456789") != std::string::npos ||
          Port < 1 || Port > 65535) {
        Erreur = "--port-udp takes a port from 1 to 65535";
        return false;
      }
    } else if (A == "--identifiants") {
      if (!Valeur(Options.Identifiants)) return false;
    } else if (A == "--etat") {
      if (!Valeur(Texte)) return false;
      const int Etat = std::atoi(Texte.c_str());
      if (Texte.empty() || Etat < 0 || Etat > 9 || Texte.find_first_not_of("0123456789") != std::string::npos) {
        Erreur = "--etat takes a session state from 0 to 9";
        return false;
      }
      Options.Etat = static_cast<uint8_t>(Etat);
    } else if (A == "--pendant") {
      if (!Valeur(Texte)) return false;
      Options.Pendant = std::atof(Texte.c_str());
    } else if (A == "--periode") {
      if (!Valeur(Texte)) return false;
      Options.PeriodeMs = std::atoi(Texte.c_str());
      if (Options.PeriodeMs <= 0) {
        Erreur = "--periode takes milliseconds above 0";
        return false;
      }
    } else if (A == "--nombre") {
      if (!Valeur(Texte)) return false;
      Options.Nombre = std::atoi(Texte.c_str());
    } else if (Options.Commande.empty() && A.rfind("--", 0) != 0) {
      Options.Commande = A;
    } else {
      Erreur = "unknown option " + A;
      return false;
    }
  }
  if (Options.Adresse.empty() == Options.Chercher.empty()) {
    Erreur = "either --serveur or --chercher is required";
    return false;
  }
  if (Options.Identifiants.empty() || Options.Commande.empty()) {
    Erreur = "--identifiants and a command are required";
    return false;
  }
  return true;
}

bool PlanningCherche(std::string_view Annonce, std::string_view Cherche) {
  if (Cherche.empty()) return false;
  if (Annonce == Cherche) return true;
  constexpr std::string_view Extension = ".SMP";
  return Annonce.size() == Cherche.size() + Extension.size() && Annonce.substr(0, Cherche.size()) == Cherche &&
         Annonce.substr(Cherche.size()) == Extension;
}

TIdentifiantsClient::~TIdentifiantsClient() {
  for (std::string* Secret : {&MotDePasse, &MotDePasse2}) std::fill(Secret->begin(), Secret->end(), '\0');
}

std::optional<TIdentifiantsClient> LireIdentifiantsClient(std::string_view Texte) {
  std::vector<std::string> Lignes;
  size_t Debut = 0;
  while (Debut <= Texte.size() && Lignes.size() < 4) {
    size_t Fin = Texte.find('\n', Debut);
    if (Fin == std::string_view::npos) Fin = Texte.size();
    std::string Ligne(Texte.substr(Debut, Fin - Debut));
    if (!Ligne.empty() && Ligne.back() == '\r') Ligne.pop_back();
    Lignes.push_back(std::move(Ligne));
    Debut = Fin + 1;
  }
  Lignes.resize(4);
  if (Lignes[0].empty() || Lignes[1].empty()) return std::nullopt;
  TIdentifiantsClient Identifiants;
  Identifiants.Code = Lignes[0];
  Identifiants.Login = Lignes[1];
  Identifiants.MotDePasse = Lignes[2];
  Identifiants.MotDePasse2 = Lignes[3];
  for (std::string& L : Lignes) std::fill(L.begin(), L.end(), '\0');
  return Identifiants;
}

std::string Hexadecimal(std::span<const uint8_t> Octets) {
  static const char Chiffres[] = "0123456789ABCDEF";
  std::string Texte;
  for (uint8_t O : Octets) {
    Texte += Chiffres[O >> 4];
    Texte += Chiffres[O & 0x0F];
  }
  return Texte;
}

namespace {

std::string LigneEntete(const char* Nom, std::span<const uint8_t> Ordre) {
  if (Ordre.size() < 9) return std::string(Nom) + " invalide " + std::to_string(Ordre.size());
  return std::string(Nom) + " " + std::to_string(Ordre[0]) + " " + std::to_string(LireLE<int32_t>(Ordre.data() + 1)) +
         " " + std::to_string(LireLE<int32_t>(Ordre.data() + 5)) + " " + std::to_string(Ordre.size() - 9);
}

}  // namespace

std::string LigneOrdreModif(std::span<const uint8_t> Ordre) { return LigneEntete("modif", Ordre); }
std::string LigneOrdreModifUtil(std::span<const uint8_t> Ordre) { return LigneEntete("modif-utilisateurs", Ordre); }

std::string LigneParametreRelaye(uint32_t Code, int32_t Valeur, std::span<const uint8_t> Donnees) {
  char Texte[16];
  std::snprintf(Texte, sizeof Texte, "0x%08X", Code);
  return "parametre " + std::string(Texte) + " " + std::to_string(Valeur) + " " + Hexadecimal(Donnees);
}
