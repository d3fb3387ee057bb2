/*
 * Checks how service credentials are packed into text and read back, how requests to the service
 * manager answer with and without a manager, and how a service becomes a systemd unit. The manager
 * is shared state swapped through DefinirGestionnaireServices: the listing test installs its own
 * and restores the former one, which the test expecting no manager relies on. Composing a unit
 * returns an optional text and explains a refusal through an error string.
 */
#include "runtime/ServiceNT.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text is the login's length, one blank, then login and password run together: in "5
// adminsecret" the five characters after the blank are the login and the remaining six the
// password. Nothing separates the two, which is why either may hold blanks.
TEST(ServiceNT, IdentifiantsAllerRetour) {
  const struct {
    const char* Texte;
    const char* Login;
    const char* MotDePasse;
  } Cas[] = {
      {"5 adminsecret", "admin", "secret"},
      {"3 abc", "abc", ""},
      {"0 motdepasse", "", "motdepasse"},
      {"x abcdef", "", "abcdef"},          // not a number: a login of length 0
      {"9 abc", "abc", ""},                // longer than the text: what there is
      {"sansblanc", "", ""},
      {"2 a b c", "a ", "b c"},            // blanks belong to the login and the password
  };
  for (const auto& C : Cas) {
    const TypeIdentifiantsService Lus = LireIdentifiantsService(C.Texte);
    EXPECT_EQ(Lus.Login, C.Login) << C.Texte;
    EXPECT_EQ(Lus.MotDePasse, C.MotDePasse) << C.Texte;
  }
  EXPECT_EQ(ComposerIdentifiantsService("admin", "secret"), "5 adminsecret");
  // A long password comes back cut: 300 characters go in, the first 255 come out of the round
  // trip.
  const std::string Long(300, 'p');
  EXPECT_EQ(LireIdentifiantsService(ComposerIdentifiantsService("a b", Long)).MotDePasse, Long.substr(0, 255));
  EXPECT_EQ(LireIdentifiantsService(ComposerIdentifiantsService("a b", "c")).Login, "a b");
}

// With no manager defined, requests answer false or 0 and the lists stay empty. Element gives null
// on an empty list, so its result has to be tested before use.
TEST(ServiceNT, SansGestionnaireToutRepondNon) {
  TServiceNTVelto Service;
  Service.Nom = "SERVEURKY50Service";
  EXPECT_FALSE(TServiceControlManager::AdvapiDisponible());
  EXPECT_FALSE(TServiceControlManager::Installer(Service));
  EXPECT_FALSE(TServiceControlManager::Desinstaller(Service));
  EXPECT_EQ(TServiceControlManager::EtatService(Service), 0);
  EXPECT_FALSE(TServiceControlManager::EstInstalle(Service));
  EXPECT_FALSE(TServiceControlManager::ServiceExiste("KY", ""));
  EXPECT_FALSE(TServiceControlManager::SupprimerServices("KY"));
  std::vector<std::string> Noms, Libelles;
  EXPECT_FALSE(TServiceControlManager::ListerServices(Noms, Libelles, "", ""));
  EXPECT_TRUE(Noms.empty());
  TListeServices Liste;
  Liste.Enumerer();
  EXPECT_EQ(Liste.Nombre(), 0);
  EXPECT_EQ(Liste.Element(1), nullptr);
}

// A manager listing services: only the product's ("Velto -") are listed, by a part of their display
// name and by the start of their command line, alone or quoted, without regard to case; an
// installation is refused in service mode.
TEST(ServiceNT, ListerFiltreLesServicesDuProduit) {
  class TGestionnaire final : public IGestionnaireServices {
   public:
    bool Creer(const TServiceNTVelto&) override { return ++Creations, true; }
    bool Supprimer(std::string_view) override { return false; }
    int32_t Etat(std::string_view Nom) override { return Nom == "bizarre" ? 12 : 4; }
    std::vector<TypeServiceInstalle> Enumerer() override {
      // A's path is quoted and in mixed case, B's is bare, C is another program, and D has B's
      // path but lacks the "Velto -" prefix, so no filter lists it.
      return {{"A", "Velto - Serveur KY50 A", "\"/Opt/KY/kyserveur\" \"A\" -svc"},
              {"B", "Velto - Serveur KY50 B", "/opt/ky/kyserveur \"B\" -svc"},
              {"C", "Velto - Agenda", "/opt/ky/agenda -svc"},
              {"D", "Serveur KY50 D", "/opt/ky/kyserveur -svc"}};
    }
    int Creations = 0;
  } Gestionnaire;
  // The manager is a local of this test, so the former one is kept and put back before the end;
  // otherwise later calls would reach a destroyed object.
  IGestionnaireServices* const Avant = DefinirGestionnaireServices(&Gestionnaire);
  EXPECT_TRUE(TServiceControlManager::AdvapiDisponible());
  const struct {
    const char* Filtre;
    const char* Partie;
    std::vector<std::string> Noms;
  } Cas[] = {
      {"", "", {"A", "B", "C"}},
      {"", "KY", {"A", "B"}},
      {"/opt/ky/kyserveur", "", {"A", "B"}},
      {"/OPT/KY/AGENDA", "", {"C"}},
      {"/opt/ky/kyserveur", "Agenda", {}},
  };
  for (const auto& C : Cas) {
    std::vector<std::string> Noms, Libelles;
    // The result says whether something was listed. In the last row the path matches A and B but
    // the name part matches C alone, so nothing passes both filters and the answer is false.
    EXPECT_EQ(TServiceControlManager::ListerServices(Noms, Libelles, C.Filtre, C.Partie), !C.Noms.empty())
        << C.Filtre << "/" << C.Partie;
    EXPECT_EQ(Noms, C.Noms) << C.Filtre << "/" << C.Partie;
    EXPECT_EQ(Libelles.size(), Noms.size());
  }
  // A state out of the manager's range reads as unreadable.
  EXPECT_EQ(TServiceControlManager::EtatService("bizarre"), 0);
  EXPECT_EQ(TServiceControlManager::EtatService("A"), 4);
  TServiceNTVelto Service;
  // In service mode the refusal comes before the manager is asked to create: two calls to
  // Installer leave Creations at 1.
  Service.ModeService = 1;
  EXPECT_FALSE(TServiceControlManager::Installer(Service));
  Service.ModeService = 0;
  EXPECT_TRUE(TServiceControlManager::Installer(Service));
  EXPECT_EQ(Gestionnaire.Creations, 1);
  DefinirGestionnaireServices(Avant);
  EXPECT_FALSE(TServiceControlManager::AdvapiDisponible());
}

TEST(ServiceNT, ArgumentsEtNomsDUnite) {
  EXPECT_EQ(ArgumentUnite("PLANNING"), "\"PLANNING\"");
  // Inside the quotes, a quote and a backslash take a backslash before them, while $ and % are
  // doubled, since systemd would otherwise expand them.
  EXPECT_EQ(ArgumentUnite("a\"b$c%d\\e"), "\"a\\\"b$$c%%d\\\\e\"");
  TServiceNTVelto Service;
  Service.Nom = "SERVEURKY50Service";
  EXPECT_EQ(NomFichierUnite(Service), "serveurky50service.service");
  // Letters go to lower case and the hyphen stays; the blank, the slash and the byte E9 become
  // \x20, \x2f and \xe9, so the slash cannot turn the file name into a path.
  Service.Nom = "SERVEURKY50Service-a b/\xE9";
  EXPECT_EQ(NomFichierUnite(Service), "serveurky50service-a\\x20b\\x2f\\xe9.service");
}

TEST(ServiceNT, UniteRefuseCeQuElleNePeutEcrire) {
  TServiceNTVelto Service;
  Service.Nom = "SERVEURKY50Service";
  Service.Libelle = "Velto - Serveur KY50 100%";
  std::string Erreur;
  const auto Unite = ComposerUniteSystemd(Service, {"/usr/bin/kyserveur", "P", "10.0.0.1:49300", "/etc/kyserveur/id"}, Erreur);
  ASSERT_TRUE(Unite.has_value()) << Erreur;
  EXPECT_NE(Unite->find("Description=Velto - Serveur KY50 100%%\n"), std::string::npos);
  EXPECT_NE(Unite->find("ExecStart=\"/usr/bin/kyserveur\" --daemon --profil \"P\" --controleur \"10.0.0.1:49300\" "
                        "--recherche-udp 0\n"),
            std::string::npos)
      << *Unite;
  EXPECT_NE(Unite->find("LoadCredential=kyserveur-identifiants:/etc/kyserveur/id\n"), std::string::npos);
  EXPECT_NE(Unite->find("RestartPreventExitStatus=64 77 78\n"), std::string::npos);
  EXPECT_EQ(Unite->find("EnvironmentFile="), std::string::npos) << "a planning's unit names its controller itself";

  // A line feed in a value would end its line in the unit and begin another directive; the tab and
  // 7F are refused as well. The program and the credentials file must be absolute paths, and an
  // empty program is refused even without a profile.
  const struct {
    const char* Profil;
    const char* Programme;
    const char* Identifiants;
    const char* Controleur;
  } Refus[] = {
      {"a\nb", "/usr/bin/kyserveur", "/etc/id", ""},
      {"a\x7f", "/usr/bin/kyserveur", "/etc/id", ""},
      {"P", "kyserveur", "/etc/id", ""},
      {"P", "/usr/bin/kyserveur", "id", ""},
      {"P", "/usr/bin/kyserveur", "/etc/i\td", ""},
      {"P", "/usr/bin/kyserveur", "/etc/id", "ctl\n:1"},
      {"", "", "/etc/id", ""},
  };
  for (const auto& R : Refus) {
    Erreur.clear();
    EXPECT_FALSE(ComposerUniteSystemd(Service, {R.Programme, R.Profil, R.Controleur, R.Identifiants}, Erreur).has_value())
        << R.Profil;
    EXPECT_FALSE(Erreur.empty());
  }
}

// Without a profile, the template unit: its instance is the planning, its controller the variable
// that the environment file may set, the rest as a planning's unit.
TEST(ServiceNT, LeModeleAPourInstanceLePlanning) {
  TServiceNTVelto Service;
  Service.Nom = "SERVEURKY50Service";
  Service.Libelle = "Velto - Serveur KY50";
  std::string Erreur;
  const auto Modele = ComposerUniteSystemd(Service, {"/usr/local/bin/kyserveur", "", "", "/etc/kyserveur/id"}, Erreur);
  ASSERT_TRUE(Modele.has_value()) << Erreur;
  EXPECT_EQ(Modele->rfind("# kyserveur@.service\n", 0), 0u) << *Modele;
  // systemd puts the instance name in place of %I. The dash before the environment file's path
  // lets the file be missing; when present, its KY_CONTROLEUR replaces the default given by
  // Environment=.
  for (const char* Ligne : {"Description=Velto - Serveur KY50 %I\n",
                            "ExecStart=\"/usr/local/bin/kyserveur\" --daemon --profil \"%I\" --controleur "
                            "\"${KY_CONTROLEUR}\" --recherche-udp 0\n",
                            "Environment=KY_CONTROLEUR=127.0.0.1:49300\n", "EnvironmentFile=-/etc/kyserveur/kyserveur.conf\n"})
    EXPECT_NE(Modele->find(Ligne), std::string::npos) << Ligne << *Modele;
  // Past the lines that name the planning and the controller, the same unit as a planning's.
  const auto Planning = ComposerUniteSystemd(Service, {"/usr/local/bin/kyserveur", "P", "", "/etc/kyserveur/id"}, Erreur);
  ASSERT_TRUE(Planning.has_value()) << Erreur;
  // Keeps the text from the KY_REGLAGES line on. Both units must have that line: without it find
  // gives npos and substr throws.
  const auto Suite = [](const std::string& Texte) { return Texte.substr(Texte.find("Environment=KY_REGLAGES")); };
  EXPECT_EQ(Suite(*Modele), Suite(*Planning));
  const auto Controle = ComposerUniteSystemd(Service, {"/usr/local/bin/kyserveur", "", "10.0.0.1:9", "/etc/kyserveur/id"}, Erreur);
  ASSERT_TRUE(Controle.has_value()) << Erreur;
  EXPECT_NE(Controle->find("Environment=KY_CONTROLEUR=10.0.0.1:9\n"), std::string::npos) << *Controle;
}

}  // namespace
