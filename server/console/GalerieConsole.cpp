#include "server/console/GalerieConsole.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <memory>

#include "base/Sauvegardes.h"
#include "fenetres/Connexion.h"
#include "objectdb/localisation/Traduction.h"
#include "server/FormServeurPrincipal.h"
#include "server/console/AboutBox.h"
#include "server/console/ChoixRepertoireDialog.h"
#include "server/console/FenetreServeurPrincipal.h"
#include "server/console/FicheArchivageEtSauvegarde.h"
#include "server/console/FicheEnvoieBaseAsssitance.h"
#include "server/console/FicheExportationAutoQuivel.h"
#include "server/console/FicheListeProfilsServeur.h"
#include "server/console/FicheLoginControleur.h"
#include "server/console/FicheMessagerieElectronique.h"
#include "server/console/FicheNombreBases.h"
#include "server/console/FicheParametreInternet.h"
#include "server/console/FicheParametresAutorisations.h"
#include "server/console/FicheRechercherBase.h"
#include "server/console/FicheUniteSystemd.h"
#include "server/console/FicheZip.h"
#include "server/console/FormListeUtilisateursConnectes.h"
#include "server/console/FormParametresBase.h"
#include "server/console/MenusServeurPrincipal.h"
#include "ui/Panneaux.h"
#include "ui/TexteQt.h"

namespace {

// The settings panel in one of its states, over the defaults of a base; the settings it reads are
// put back before it is returned.
TFiche* OuvrirArchivageEtSauvegarde(bool AvecBase, bool Exclusif) {
  const TypeParametresSauvegarde Sauvegarde = ParametresSauvegarde;
  const TypeParametresArchivage Archivage = ParametresArchivage;
  DossiersSauvegardeParDefaut("/home/planning/bases/Lycee.SMP", ParametresSauvegarde, ParametresArchivage,
                              MaintenantBoucle());
  auto* Fiche = TFiche::Creer<TFicheArchivageEtSauvegarde>();
  Fiche->MontrerEtat(AvecBase, Exclusif);
  ParametresSauvegarde = Sauvegarde;
  ParametresArchivage = Archivage;
  return Fiche;
}

// The connected users from a fixed table: one client choosing its base, two users and the web server.
TFiche* OuvrirUtilisateursConnectes() {
  constexpr TypeDateHeure Maintenant = 46000.5;
  const auto Connexion = [](int32_t Numero, const char* Hote, const char* Adresse, uint16_t Port,
                            uint8_t Statut, const char* Code, const char* Nom, TypeDateHeure Depuis) {
    TypeConnexionAffichee C;
    C.Numero = Numero;
    C.NomHote = Hote;
    C.AdresseEtPort = Adresse;
    C.Port = Port;
    C.Statut = Statut;
    C.Identifiee = Statut < DemandeModif;
    C.Code = Code;
    C.Utilisateur = *Nom != 0;
    C.NomUtilisateur = Nom;
    C.HeureConnexion = Maintenant - Depuis;
    return C;
  };
  auto* Fiche = TFiche::Creer<TFormListeUtilisateursConnectes>();
  Fiche->MontrerConnexions(
      {Connexion(3, "poste-secretariat", "192.168.1.20:51012", 51012, AutoriseModif, "AAA", "Alice Martin",
                 1.125),
       Connexion(7, "", "192.168.1.31:51040", 51040, AutoriseConsult, "BBB", "Bruno Petit", 0.25),
       Connexion(9, "serveur-web", "192.168.1.2:50999", 50999, AutoriseModif, "INV", "Invit\xE9", 3.5),
       Connexion(12, "", "192.168.1.44:51102", 51102, NonAutorise, "", "", 0)},
      Maintenant);
  return Fiche;
}

// One of the main window's menus with its file menu open, a planning served over a base at rest
// and the controller connected: a menu drops outside its window, so it is drawn here inside one.
class TMenuOuvertGalerie : public TFiche {
 public:
  explicit TMenuOuvertGalerie(bool Charge) {
    setObjectName(Charge ? "MenuChargeOuvert" : "MenuDebutOuvert");
    setFixedSize(LargeurMenuGalerie, HauteurMenuGalerie);
    auto* Barre = new QWidget(this);
    FMenus = std::make_unique<TMenusServeurPrincipal>(*Barre);
    const int Hauteur = FMenus->MenuCharge->sizeHint().height();
    Barre->setGeometry(0, 0, width(), Hauteur);
    for (QMenuBar* Menu : {FMenus->MenuDebut, FMenus->MenuCharge}) Menu->setGeometry(0, 0, width(), Hauteur);
    FMenus->DefinirCharge(Charge);
    FMenus->Appliquer({true, false, false, false, TypeEtatLienMenu::LM_Connecte, {}});
    QMenu* Fichier = FMenus->Item(Charge ? "FileMenu" : "FichierDebut")->menu();
    Fichier->setParent(this, Qt::Widget);
    Fichier->move(0, Hauteur);
    Fichier->resize(Fichier->sizeHint().boundedTo(QSize(width(), height() - Hauteur)));
    Fichier->show();
  }

 private:
  static constexpr int LargeurMenuGalerie = 380;
  static constexpr int HauteurMenuGalerie = 420;
  std::unique_ptr<TMenusServeurPrincipal> FMenus;
};

}  // namespace

std::span<const TypeFenetreGalerie> GalerieConsole() {
  static const TypeFenetreGalerie Fenetres[] = {
      {"TFicheRechercherBase",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheRechercherBase>()); },
       {626, 439}},
      {"TChoixRepertoireDialog",
       [] {
         auto* Dialogue = TFiche::Creer<TChoixRepertoireDialog>();
         Dialogue->ChangerDossier(DepuisQString(QDir::tempPath()));
         return static_cast<TFiche*>(Dialogue);
       },
       {420, 320}},
      {"TFicheParametreInternet",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheParametreInternet>()); },
       {552, 459}},
      {"TFicheMessagerieElectronique",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheMessagerieElectronique>()); },
       {558, 436}},
      {"TFicheParametresAutorisations",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheParametresAutorisations>()); },
       {380, 325}},
      {"TAboutBox", [] { return static_cast<TFiche*>(TFiche::Creer<TAboutBox>()); }, {345, 410}},
      {"TFicheListeProfilsServeur",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheListeProfilsServeur>()); },
       {760, 360}},
      {"TFicheArchivageEtSauvegarde", [] { return OuvrirArchivageEtSauvegarde(true, false); }, {620, 360}},
      {"TFicheArchivageEtSauvegarde-exclusif",
       [] { return OuvrirArchivageEtSauvegarde(true, true); },
       {620, 360}},
      {"TFicheArchivageEtSauvegarde-sans-base",
       [] { return OuvrirArchivageEtSauvegarde(false, false); },
       {620, 360}},
      {"TFormParametresBase",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFormParametresBase>()); },
       {760, 420}},
      {"TFormListeUtilisateursConnectes", OuvrirUtilisateursConnectes, {660, 300}},
      {"TFicheExportationAutoQuivel",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheExportationAutoQuivel>()); },
       {503, 234}},
      {"TFenetreServeurPrincipal",
       [] {
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(
             TypeEtatServeurPrincipal::DeconnecteDuControleur, TypePanneauPrincipal::PP_Connexion));
       },
       {900, 600}},
      {"TFenetreServeurPrincipal-recherche",
       [] {
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(
             TypeEtatServeurPrincipal::EnRechercheDuControleur, TypePanneauPrincipal::PP_Connexion));
       },
       {900, 600}},
      {"TFenetreServeurPrincipal-connecte",
       [] {
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(
             TypeEtatServeurPrincipal::ConnexionPrete, TypePanneauPrincipal::PP_Connexion));
       },
       {900, 600}},
      {"TFenetreServeurPrincipal-base",
       [] {
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::Logue,
                                                                         TypePanneauPrincipal::PP_Base));
       },
       {900, 600}},
      {"TFenetreServeurPrincipal-utilisateurs",
       [] {
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::ConnexionPrete,
                                                                         TypePanneauPrincipal::PP_Utilisateurs));
       },
       {900, 600}},
      {"TFenetreServeurPrincipal-securite",
       [] {
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::ConnexionPrete,
                                                                         TypePanneauPrincipal::PP_Securite));
       },
       {900, 600}},
      {"MenuDebut-ouvert",
       [] { return static_cast<TFiche*>(TFiche::Creer<TMenuOuvertGalerie>(false)); },
       {380, 420}},
      {"MenuCharge-ouvert",
       [] { return static_cast<TFiche*>(TFiche::Creer<TMenuOuvertGalerie>(true)); },
       {380, 420}},
      {"TFicheNombreBases",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheNombreBases>()); },
       {330, 150}},
      {"TFicheLoginControleur",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheLoginControleur>(nullptr)); },
       {260, 190}},
      {"TFichePatienceConnexion",
       [] {
         auto* Fiche = TFiche::Creer<TFichePatienceConnexion>();
         Fiche->PanelMessage->DefinirCaption(TraduireCle("EcrParamConnexionAuControleurEnCours"));
         return static_cast<TFiche*>(Fiche);
       },
       {353, 38}},
      {"TFicheUniteSystemd",
       [] {
         auto* Fiche = TFiche::Creer<TFicheUniteSystemd>();
         Fiche->Charger("PLANNING", "/usr/bin/kyserveur", {"admin", "secret"});
         return static_cast<TFiche*>(Fiche);
       },
       {680, 520}},
      {"TFicheZip",
       [] {
         auto* Fiche = TFiche::Creer<TFicheZip>();
         for (int Pas = 0; Pas < 30; ++Pas) Fiche->Avancer();
         return static_cast<TFiche*>(Fiche);
       },
       {280, 232}},
      {"TFicheEnvoieBaseAsssitance",
       [] {
         TypeInfosEnvoiBase Infos;
         Infos.FichierBase = "/home/planning/bases/Lycee.SMP";
         Infos.Description = {"La base ne s'ouvre plus depuis la mise \xE0 jour.", "Message : table CRS illisible."};
         Infos.NomEtablissement = "Coll\xE8ge Jean Moulin";
         Infos.NomExpediteur = "Alice Martin";
         Infos.Telephone = "0123456789";
         Infos.LigneDirecte = false;
         Infos.Contact = "Bruno";
         Infos.EmailDestinataire = "assistance@example.org";
         auto* Fiche = TFiche::Creer<TFicheEnvoieBaseAsssitance>();
         Fiche->Charger(Infos, "/var/lib/kyserveur/assistance/");
         return static_cast<TFiche*>(Fiche);
       },
       {549, 487}},
  };
  return Fenetres;
}
