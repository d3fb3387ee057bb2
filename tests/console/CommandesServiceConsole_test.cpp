// The console's service commands over a service manager of the test's: hidden where none answers
// (the program's case), the checks before a service is made, the messages by the state a service is
// left in, the removal of the product's "KY" services, and the items' state read again after each
// command.
#include "server/console/CommandesServiceConsole.h"

#include <QAction>
#include <QApplication>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/Sauvegardes.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/ApplicationVelto.h"
#include "runtime/ServiceNT.h"
#include "server/FormServeurPrincipal.h"
#include "server/console/ApplicationServeurConsole.h"
#include "server/console/FenetreServeurPrincipal.h"
#include "server/console/MenusServeurPrincipal.h"
#include "tests/console/EssaiConsole.h"
#include "ui/FichesGerees.h"
#include "users/DroitsUtilisateur.h"

namespace essai_CommandesServiceConsole {

// A service manager holding its services in a table; a removal leaves a service in EtatApresSuppression
// (0: gone).
class TGestionnaireEssai final : public IGestionnaireServices {
 public:
  bool Creer(const TServiceNTVelto& Service) override {
    ++Creations;
    if (!Accepter) return false;
    Services[Service.Nom] = {{Service.Nom, Service.Libelle, "/usr/bin/kyserveur" + Service.Parametres + " -svc"}, 1};
    return true;
  }
  bool Supprimer(std::string_view Nom) override {
    Supprimes.emplace_back(Nom);
    const auto Trouve = Services.find(std::string(Nom));
    if (Trouve == Services.end()) return false;
    if (EtatApresSuppression == 0)
      Services.erase(Trouve);
    else
      Trouve->second.Etat = EtatApresSuppression;
    return true;
  }
  int32_t Etat(std::string_view Nom) override {
    const auto Trouve = Services.find(std::string(Nom));
    return Trouve == Services.end() ? 0 : Trouve->second.Etat;
  }
  std::vector<TypeServiceInstalle> Enumerer() override {
    std::vector<TypeServiceInstalle> Liste;
    for (const auto& [Nom, S] : Services) Liste.push_back(S.Service);
    return Liste;
  }
  void Ajouter(const std::string& Nom, const std::string& Libelle, int32_t Etat) {
    Services[Nom] = {{Nom, Libelle, "/usr/bin/kyserveur -svc"}, Etat};
  }

  struct TypeEntree {
    TypeServiceInstalle Service;
    int32_t Etat = 0;
  };
  std::map<std::string, TypeEntree> Services;
  bool Accepter = true;
  int32_t EtatApresSuppression = 0;
  int Creations = 0;
  std::vector<std::string> Supprimes;
};

// The folders of the test that the file-system probe says are on another machine.
std::vector<std::string> DossiersReseau;
bool SondeEssai(const std::string& Fichier) {
  for (const std::string& Dossier : DossiersReseau)
    if (Fichier.rfind(Dossier, 0) == 0) return true;
  return false;
}

class CommandesService : public testing::Test {
 protected:
  void SetUp() override {
    FApplicationAvant = InstanceApplication;
    Application = std::make_unique<TApplicationServeurConsole>();
    Application->Create();
    InstanceApplication = Application.get();
    FSondeAvant = DefinirSondeSystemeReseau(SondeEssai);
    FSauvegardeAvant = ParametresSauvegarde;
    FArchivageAvant = ParametresArchivage;
    ParametresSauvegarde = {};
    ParametresArchivage = {};
    DossiersReseau.clear();
  }
  void TearDown() override {
    if (Fenetre) Fenetre->Detruire();
    LibererFichesDifferees();
    DefinirGestionnaireServices(FGestionnaireAvant);
    DefinirSondeSystemeReseau(FSondeAvant);
    ParametresSauvegarde = FSauvegardeAvant;
    ParametresArchivage = FArchivageAvant;
    DossiersReseau.clear();
    InstanceApplication = FApplicationAvant;
  }
  // The window made with Gestionnaire as the manager (none when null), its loaded menu shown.
  void Ouvrir(IGestionnaireServices* Gestionnaire) {
    FGestionnaireAvant = DefinirGestionnaireServices(Gestionnaire);
    Fenetre = CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::DeconnecteDuControleur,
                                                  TypePanneauPrincipal::PP_Connexion);
    Fenetre->Menus().DefinirCharge(true);
    Fenetre->MettreAJourMenus();
  }
  QAction* Item(const char* Nom) { return Fenetre->Menus().Item(Nom); }
  TypeEtatItemMenu Etat(const char* Nom) { return {Item(Nom)->isVisible(), Item(Nom)->isEnabled()}; }
  std::string Base() { return Arbre.Chemin() + "/local/planning.SMP"; }

  std::unique_ptr<TApplicationServeurConsole> Application;
  TFenetreServeurPrincipal* Fenetre = nullptr;
  TDossierTemporaire Arbre;

 private:
  TApplicationVelto* FApplicationAvant = nullptr;
  IGestionnaireServices* FGestionnaireAvant = nullptr;
  TypeSondeSystemeReseau FSondeAvant = nullptr;
  TypeParametresSauvegarde FSauvegardeAvant;
  TypeParametresArchivage FArchivageAvant;
};

// The program's case: no manager answers, so the three items stay hidden whatever happens, and the
// planning's systemd unit is offered in their place.
TEST_F(CommandesService, SansGestionnaireLesItemsSontCachesEtLUniteLesRemplace) {
  Ouvrir(nullptr);
  for (const char* Nom : {"CmdEnregistrerLeService", "CmdDesEnregistrerLeService", "CmdDesEnregistrerLesServices"})
    EXPECT_EQ(Etat(Nom), (TypeEtatItemMenu{false, false})) << Nom;
  EXPECT_EQ(Etat("CmdUniteSystemd"), (TypeEtatItemMenu{true, true}));
  EXPECT_EQ(DepuisQString(Item("CmdUniteSystemd")->text()), TraduireCle("KyServeurPrincipalNouveauUniteSystemd"));
  EXPECT_EQ(DepuisQString(Item("CmdEnregistrerLeService")->text()), "Cr\xE9" "er le service NT associ\xE9");
  EXPECT_EQ(DepuisQString(Item("CmdDesEnregistrerLesServices")->text()), "Supprimer tous les services NT CORVALA");
}

// Each check refuses with its message and title, and nothing is made; a folder on another machine
// counts only while its automatic copy is on, and a folder not made yet lies where its parent does.
TEST_F(CommandesService, LesVerificationsRefusentAvantToutService) {
  TGestionnaireEssai Gestionnaire;
  Ouvrir(&Gestionnaire);
  const std::string Reseau = Arbre.Chemin() + "/reseau";
  std::filesystem::create_directories(Arbre.Chemin() + "/local");
  std::filesystem::create_directories(Reseau);
  DossiersReseau = {Reseau};
  const std::string Impossible = TraduireCle("ApplicationKYCreationServiceNTImpossible");
  const struct {
    const char* Nom;
    std::string Base;
    bool Sauvegarde;
    std::string DossierSauvegarde;
    bool Archivage;
    std::string DossierArchivage;
    const char* Cle;  // the message; the creation is tried when it is the one of success
    std::string Titre;
  } Cas[] = {
      {"no base name", "", false, "", false, "", "KyServeurPrincipalNouveauNTMessage1",
       TraduireCle("ApplicationKYCreationServiceNTTerminee")},
      {"the base on the network", Reseau + "/planning.SMP", false, "", false, "",
       "KyServeurPrincipalNouveauNTMessage2", Impossible},
      {"backups on the network", Base(), true, Reseau + "/sauvegardes", false, "",
       "KyServeurPrincipalNouveauNTMessage4", Impossible},
      {"archives into a folder to make on the network", Base(), false, "", true, Reseau + "/a/b",
       "KyServeurPrincipalNouveauNTMessage4", Impossible},
      {"off, the folders do not count", Base(), false, Reseau, false, Reseau,
       "KyServeurPrincipalNouveauNTMessage5", TraduireCle("ApplicationKYCreationServiceNTTerminee")},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    Gestionnaire.Services.clear();
    Gestionnaire.Creations = 0;
    Fenetre->Serveur().ServeurDonnees().SetNomBase(C.Base);
    ParametresSauvegarde.Active = C.Sauvegarde;
    ParametresSauvegarde.Repertoire = C.DossierSauvegarde;
    ParametresArchivage.Active = C.Archivage;
    ParametresArchivage.Repertoire = C.DossierArchivage;
    TBoitesEssaiConsole Boites(ReponseOk);
    Item("CmdEnregistrerLeService")->trigger();
    EXPECT_EQ(Boites.Textes, std::vector<std::string>{TraduireCle(C.Cle)});
    EXPECT_EQ(Boites.Titres, std::vector<std::string>{C.Titre});
    const bool Succes = std::string_view(C.Cle) == "KyServeurPrincipalNouveauNTMessage5";
    EXPECT_EQ(Gestionnaire.Creations, Succes ? 1 : 0);
  }
  // The systemd unit passes the same checks first.
  Fenetre->Serveur().ServeurDonnees().SetNomBase(Reseau + "/planning.SMP");
  TBoitesEssaiConsole Boites(ReponseOk);
  Item("CmdUniteSystemd")->setVisible(true);
  Item("CmdUniteSystemd")->setEnabled(true);
  Item("CmdUniteSystemd")->trigger();
  EXPECT_EQ(Boites.Textes, std::vector<std::string>{TraduireCle("KyServeurPrincipalNouveauNTMessage2")});
}

// The items follow the manager after each command: made, the service can only be removed; removed
// but left running, the message says so and removal stays offered; removed, it can be made again.
TEST_F(CommandesService, ChaqueCommandeDitLEtatEtRafraichitLesItems) {
  TGestionnaireEssai Gestionnaire;
  Ouvrir(&Gestionnaire);
  std::filesystem::create_directories(Arbre.Chemin() + "/local");
  Fenetre->Serveur().ServeurDonnees().SetNomBase(Base());
  const auto Items = [&] {
    return std::vector<TypeEtatItemMenu>{Etat("CmdEnregistrerLeService"), Etat("CmdDesEnregistrerLeService"),
                                         Etat("CmdDesEnregistrerLesServices"), Etat("CmdUniteSystemd")};
  };
  using I = TypeEtatItemMenu;
  EXPECT_EQ(Items(), (std::vector<I>{{true, true}, {true, false}, {true, false}, {false, false}}));

  TBoitesEssaiConsole Boites(ReponseOk);
  Item("CmdEnregistrerLeService")->trigger();
  EXPECT_EQ(Boites.Textes.back(), TraduireCle("KyServeurPrincipalNouveauNTMessage5"));
  ASSERT_EQ(Gestionnaire.Services.size(), 1u);
  EXPECT_EQ(Gestionnaire.Services.begin()->second.Service.Libelle.rfind("Velto - Serveur KY", 0), 0u);
  EXPECT_EQ(Items(), (std::vector<I>{{true, false}, {true, true}, {true, true}, {false, false}}));

  // A manager that will not make it.
  Gestionnaire.Services.clear();
  Gestionnaire.Accepter = false;
  Fenetre->RafraichirMenusServices();
  Item("CmdEnregistrerLeService")->trigger();
  EXPECT_EQ(Boites.Textes.back(), TraduireCle("ApplicationKySystemeExploitationSansServicesNT"));
  Gestionnaire.Accepter = true;
  Item("CmdEnregistrerLeService")->trigger();

  Gestionnaire.EtatApresSuppression = 4;
  Item("CmdDesEnregistrerLeService")->trigger();
  EXPECT_EQ(Boites.Textes.back(), TraduireCle("SupConstLe_service_est_lanc\xE9_...9"));
  EXPECT_EQ(Items(), (std::vector<I>{{true, false}, {true, true}, {true, true}, {false, false}}));
  Gestionnaire.EtatApresSuppression = 0;
  Item("CmdDesEnregistrerLeService")->trigger();
  EXPECT_EQ(Boites.Textes.back(), TraduireCle("KyServeurPrincipalNouveauNTMessage9"));
  EXPECT_EQ(Items(), (std::vector<I>{{true, true}, {true, false}, {true, false}, {false, false}}));
}

TEST(CommandesServiceCles, ChaqueEtatApresSuppressionASonMessage) {
  const char* const Cles[] = {"KyServeurPrincipalNouveauNTMessage9",
                              "SupConstLe_service_\xE0_\xE9t\xE9_stopp\xE9,_vous_devez_soit14",
                              "SupConstLe_service_est_en_cours_de_d\xE9marrage_...12",
                              "SupConstLe_service_est_en_cours_darret_...10",
                              "SupConstLe_service_est_lanc\xE9_...9",
                              "SupConstLe_service_est_en_cours_de_red\xE9marrage_.10",
                              "SupConstLe_service_est_en_cours_de_pause_...11",
                              "KyServeurPrincipalNouveauNTMessage16"};
  for (int32_t Etat = 0; Etat <= 7; ++Etat) {
    EXPECT_STREQ(CleEtatApresSuppression(Etat), Cles[Etat]) << Etat;
    // Each key has its text in the module.
    EXPECT_NE(TraduireCle(Cles[Etat]), Cles[Etat]) << Etat;
  }
}

// Removing every service removes the product's "KY" ones only and tells each by its state; in
// service mode both removals are refused and nothing is removed.
TEST_F(CommandesService, ToutSupprimerNeTouchePasAuxAutresEtLeModeServiceRefuse) {
  TGestionnaireEssai Gestionnaire;
  Gestionnaire.Ajouter("SERVEURKY50Service3", "Velto - Serveur KY50 Lyc\xE9" "e", 4);
  Gestionnaire.Ajouter("SERVEURKY50Service4", "Velto - Serveur KY50 Coll\xE8ge", 1);
  Gestionnaire.Ajouter("AutreService", "Velto - Agenda", 4);
  Gestionnaire.Ajouter("Etranger", "Serveur KY d'un autre", 4);
  Ouvrir(&Gestionnaire);
  EXPECT_EQ(Etat("CmdDesEnregistrerLesServices"), (TypeEtatItemMenu{true, true}));

  Application->Service()->ModeService = 1;
  TBoitesEssaiConsole Boites(ReponseOk);
  for (const char* Nom : {"CmdDesEnregistrerLeService", "CmdDesEnregistrerLesServices"}) {
    Item(Nom)->setEnabled(true);
    Item(Nom)->trigger();
  }
  EXPECT_EQ(Boites.Textes, std::vector<std::string>(2, TraduireCle("KyServeurPrincipalNouveauNTMessage8")));
  EXPECT_EQ(Boites.Titres,
            std::vector<std::string>(2, TraduireCle("ApplicationKYSuppressionServiceNTImpossible")));
  EXPECT_TRUE(Gestionnaire.Supprimes.empty());

  Application->Service()->ModeService = 0;
  Boites.Textes.clear();
  Gestionnaire.EtatApresSuppression = 0;
  Gestionnaire.Services["SERVEURKY50Service4"].Etat = 1;
  Item("CmdDesEnregistrerLesServices")->trigger();
  EXPECT_EQ(Gestionnaire.Supprimes, (std::vector<std::string>{"SERVEURKY50Service3", "SERVEURKY50Service4"}));
  ASSERT_EQ(Boites.Textes.size(), 1u);
  EXPECT_EQ(Boites.Textes[0],
            TServiceControlManager::TexteEtatSuppression(0, "Velto - Serveur KY50 Lyc\xE9" "e") + "\n" +
                TServiceControlManager::TexteEtatSuppression(0, "Velto - Serveur KY50 Coll\xE8ge"));
  EXPECT_EQ(Boites.Textes[0].rfind("Le service Velto - Serveur KY50 Lyc\xE9" "e a \xE9t\xE9 supprim\xE9", 0), 0u);
  EXPECT_EQ(Gestionnaire.Services.size(), 2u);
  EXPECT_EQ(Etat("CmdDesEnregistrerLesServices"), (TypeEtatItemMenu{true, false}));
}

}  // namespace essai_CommandesServiceConsole
