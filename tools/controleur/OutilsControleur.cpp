/*
 * Reads the command line into a TOptionsControleur, and adds one user, with an optional group
 * assignment, to the tables in memory. The two steps share no state: the caller parses first, then
 * passes the parsed user on with a password obtained apart. The adding step neither reads nor
 * writes the users file, so the caller loads an existing file before it, for duplicates and
 * numbers to be judged on real rows, and saves afterwards only when it succeeds.
 */
#include "tools/controleur/OutilsControleur.h"

#include <algorithm>
#include <charconv>

#include "base/TexteConsole.h"
#include "platform/Sockets.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Protocole.h"
#include "runtime/Xi.h"
#include "users/BaseUtilisateurs.h"

// Options is filled as the arguments are read, so a refusal leaves it partly filled and a second
// parse needs a fresh one. A repeated option replaces its earlier value, except --serveurs, which
// adds to the list.
bool AnalyserOptionsControleur(const std::vector<std::string>& Arguments, TOptionsControleur& Options,
                               std::string& Erreur) {
  for (size_t i = 0; i < Arguments.size(); ++i) {
    const std::string& A = Arguments[i];
    // Moves i onto the value so that the loop does not read it again as an option; a value
    // starting with dashes is therefore taken as it stands.
    const auto Valeur = [&](std::string& Cible) {
      if (i + 1 >= Arguments.size()) {
        Erreur = TexteConsole(CLE("LigneCommandeValeurManquante"), {A});
        return false;
      }
      Cible = Arguments[++i];
      return true;
    };
    std::string Plage;
    if (A == "--utilisateurs") {
      if (!Valeur(Options.Utilisateurs)) return false;
    } else if (A == "--port-tcp") {
      if (!Valeur(Options.PortTcp)) return false;
    } else if (A == "--port-udp") {
      if (!Valeur(Options.PortUdp)) return false;
    } else if (A == "--adresse-ecoute") {
      if (!Valeur(Options.AdresseEcoute)) return false;
      if (!plateforme::LireAdresseIp(Options.AdresseEcoute)) {
        Erreur = TexteConsole(CLE("LigneCommandeAdresseInvalide"), {std::string("--adresse-ecoute")});
        return false;
      }
    } else if (A == "--serveurs") {
      if (!Valeur(Plage)) return false;
      Options.Serveurs.push_back(Plage);
    } else if (A == "--ajouter-utilisateur") {
      if (!Valeur(Options.Nouveau.Code) || !Valeur(Options.Nouveau.Login)) return false;
    } else if (A == "--nom") {
      if (!Valeur(Options.Nouveau.Nom)) return false;
    } else if (A == "--administrateur") {
      Options.Nouveau.Administrateur = true;
    } else if (A == "--groupe") {
      std::string Profil, Groupe;
      if (!Valeur(Profil) || !Valeur(Groupe)) return false;
      const auto Nombre = [](const std::string& Texte, int32_t& N) {
        // The whole text must be a number above 0: "12a" stops before its end and is refused, and
        // 0 is refused because it means no group.
        const auto [Fin, Code] = std::from_chars(Texte.data(), Texte.data() + Texte.size(), N);
        return Code == std::errc() && Fin == Texte.data() + Texte.size() && N > 0;
      };
      if (!Nombre(Profil, Options.Nouveau.Profil) || !Nombre(Groupe, Options.Nouveau.Groupe)) {
        Erreur = TexteConsole(CLE("KycontroleurGroupeInvalide"));
        return false;
      }
    } else {
      Erreur = TexteConsole(CLE("LigneCommandeOptionInconnue"), {A});
      return false;
    }
  }
  if (Options.Utilisateurs.empty()) {
    Erreur = TexteConsole(CLE("KycontroleurSansUtilisateurs"));
    return false;
  }
  // Set only after the loop: a default put in beforehand would stay in the list beside the ranges
  // given.
  if (Options.Serveurs.empty()) Options.Serveurs.push_back(AdresseIpControleurParDefaut);
  return true;
}

bool AjouterUtilisateurFichier(const TypeNouvelUtilisateur& Nouveau, std::string_view MotDePasse,
                               std::string& Erreur) {
  TMotDePasse Detenteur;
  // The sizes are counted in bytes, not in letters.
  if (Nouveau.Code.empty() || Nouveau.Code.size() > 3 || Nouveau.Login.empty() || Nouveau.Login.size() > 30) {
    Erreur = TexteConsole(CLE("KycontroleurCodeOuLoginInvalide"));
    return false;
  }
  if (static_cast<int32_t>(MotDePasse.size()) > Detenteur.LongueurMaximale()) {
    Erreur = TexteConsole(CLE("KycontroleurMotDePasseTropLong"), {Detenteur.LongueurMaximale()});
    return false;
  }
  if (TrouverUtilisateurParCode(Nouveau.Code) || TrouverUtilisateurParLogin(Nouveau.Login)) {
    Erreur = TexteConsole(CLE("KycontroleurUtilisateurExiste"));
    return false;
  }
  int32_t Numero = 0;
  // Takes the highest number in use, so users 1, 2 and 7 give the new one 8 and gaps stay
  // unfilled; an empty table gives 1.
  ParcourirUtilisateurs([&] {
    Numero = std::max(Numero, TableUtilisateurs->Numero);
    return false;
  });
  Detenteur.SetTexte(MotDePasse.empty() ? std::string_view(MarqueurSansMotDePasse) : MotDePasse);
  TypeUtilisateur Ligne{};
  Ligne.Numero = Numero + 1;
  Ligne.Code.Definir(Nouveau.Code);
  Ligne.Login.Definir(Nouveau.Login);
  Ligne.Nom.Definir(Nouveau.Nom.empty() ? Nouveau.Login : Nouveau.Nom);
  Ligne.Administrateur = Nouveau.Administrateur ? 1 : 0;
  Ligne.MotDePasseModifiable = 1;
  Ligne.MotDePasse = &Detenteur;
  Ligne.Recu = 1;
  // Checked before the user is added, so that an unknown profile or group leaves the tables as
  // they were.
  if (Nouveau.Groupe != 0 && (!TrouverProfilServeurParNumero(Nouveau.Profil) || !TrouverGroupeUtilisateurs(Nouveau.Groupe))) {
    Erreur = TexteConsole(CLE("KycontroleurProfilOuGroupeInconnu"), {Nouveau.Profil, Nouveau.Groupe});
    return false;
  }
  if (!AjouterUtilisateur(Ligne)) {
    Erreur = TexteConsole(CLE("KycontroleurUtilisateurRefuse"));
    return false;
  }
  if (Nouveau.Groupe == 0) return true;
  int32_t Affectations = 0;
  ParcourirAffectations([&] {
    Affectations = std::max(Affectations, TableAffectationsUtilisateurs->Numero());
    return false;
  });
  TypeAffectationUtilisateur Affectation{};
  Affectation.SetNumero(Affectations + 1);
  Affectation.SetProfil(Nouveau.Profil);
  Affectation.SetGroupe(Nouveau.Groupe);
  Affectation.SetUtilisateur(Ligne.Numero);
  Affectation.SetRecu(1);
  // The user is already in the tables here; the caller must not save them after this refusal.
  if (!AjouterAffectationUtilisateur(Affectation)) {
    Erreur = TexteConsole(CLE("KycontroleurAffectationRefusee"));
    return false;
  }
  return true;
}
