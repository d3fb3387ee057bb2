/*
 * Keeps a table of console windows in chosen states and pictures them one by one into PNG files.
 * Each row carries a name, a function that opens the window, its width and height, and whether it
 * borrows the server's globals. TPhotographeGalerie goes through the rows on a timer: Commencer
 * arms it, Etape does one step per turn and Terminer hands over the tally. Borrowing rows are
 * drawn off screen within one turn, while the others are shown, awaited and grabbed from the
 * screen over several turns.
 */
#include "server/console/GalerieConsole.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QWindow>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "base/Sauvegardes.h"
#include "model/tables/FichiersBase.h"
#include "fenetres/AdminUtilisateurs.h"
#include "fenetres/Connexion.h"
#include "fenetres/EcranMotDePasse.h"
#include "fenetres/FicheProtocole.h"
#include "fenetres/PanneauControleSecurite.h"
#include "fenetres/ProfilsUtilisateurs.h"
#include "fenetres/ParametresSecurite.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/localisation/Traduction.h"
#include "server/FormServeurPrincipal.h"
#include "server/NotificationServeur.h"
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
#include "ui/FichesGerees.h"
#include "ui/ListeNommee.h"
#include "ui/ListeTriee.h"
#include "ui/Panneaux.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"

namespace {

// The settings panel in one of its states: over the open base's own settings when it shows a base and
// one is open, else over the defaults of a base; the settings it reads are put back before it is
// returned.
TFiche* OuvrirArchivageEtSauvegarde(bool AvecBase, bool Exclusif) {
  // Copies by value, taken before the call below can overwrite the two global settings.
  const TypeParametresSauvegarde Sauvegarde = ParametresSauvegarde;
  const TypeParametresArchivage Archivage = ParametresArchivage;
  // AvecBase false takes the defaults even when a base is open, and AvecBase true takes them when
  // none is. The open base's settings are kept only when both hold.
  if (!AvecBase || !BaseChargee)
    DossiersSauvegardeParDefaut("/home/planning/bases/Lycee.SMP", ParametresSauvegarde, ParametresArchivage,
                                MaintenantBoucle());
  auto* Fiche = TFiche::Creer<TFicheArchivageEtSauvegarde>();
  Fiche->MontrerEtat(AvecBase, Exclusif);
  // Put back only after MontrerEtat, so that the form is filled while the chosen settings are
  // still in place.
  ParametresSauvegarde = Sauvegarde;
  ParametresArchivage = Archivage;
  return Fiche;
}

// The connected users of the program's data server, as the base panel shows them; none without one.
TFiche* OuvrirUtilisateursConnectes() {
  auto* Fiche = TFiche::Creer<TFormListeUtilisateursConnectes>();
  Fiche->Rafraichir();
  return Fiche;
}

// One of the main window's menus with its file menu open, a planning served over a base at rest
// and the controller connected: a menu drops outside its window, so it is drawn here inside one.
class TMenuOuvertGalerie : public TFiche {
 public:
  // Charge picks which of the two bars is active and which file menu is opened: FileMenu when
  // true, FichierDebut when false.
  explicit TMenuOuvertGalerie(bool Charge) {
    setObjectName(Charge ? "MenuChargeOuvert" : "MenuDebutOuvert");
    setFixedSize(LargeurMenuGalerie, HauteurMenuGalerie);
    auto* Barre = new QWidget(this);
    FMenus = std::make_unique<TMenusServeurPrincipal>(*Barre);
    // The height of MenuCharge serves for both bars, so the menu below starts at the same place in
    // either picture.
    const int Hauteur = FMenus->MenuCharge->sizeHint().height();
    Barre->setGeometry(0, 0, width(), Hauteur);
    for (QMenuBar* Menu : {FMenus->MenuDebut, FMenus->MenuCharge}) Menu->setGeometry(0, 0, width(), Hauteur);
    FMenus->DefinirCharge(Charge);
    FMenus->Appliquer({true, false, false, false, TypeEtatLienMenu::LM_Connecte, {}});
    QMenu* Fichier = FMenus->Item(Charge ? "FileMenu" : "FichierDebut")->menu();
    // A QMenu is normally a popup window of its own; the Qt::Widget flag turns it into an ordinary
    // child, drawn inside this window. Changing the parent hides it, hence the show() below.
    Fichier->setParent(this, Qt::Widget);
    Fichier->move(0, Hauteur);
    // Limits the menu to the space under the bar. With a bar 24 high, it gets at most 380 by 396.
    Fichier->resize(Fichier->sizeHint().boundedTo(QSize(width(), height() - Hauteur)));
    Fichier->show();
  }

 private:
  static constexpr int LargeurMenuGalerie = 380;
  static constexpr int HauteurMenuGalerie = 420;
  // As a member, it is destroyed before the QWidget base deletes its children, so the bar it was
  // built on still exists at that moment.
  std::unique_ptr<TMenusServeurPrincipal> FMenus;
};

// The main window logged in, its users panel on its page Page (0 the users, 1 the profiles, 2 the
// assignments). On the profiles page the first modification profile is chosen, as an operator
// does to set its rights: the categories and their box show.
TFiche* OuvrirPageUtilisateurs(int Page) {
  // The window comes first, since the users forms looked up below belong to the panel it shows.
  // Each lookup may give null, and the window is then returned without that choice made.
  TFenetreServeurPrincipal* Fenetre = CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::Logue,
                                                                          TypePanneauPrincipal::PP_Utilisateurs);
  if (TFicheAdminUtilisateurs* Pages = FicheAdminUtilisateurs()) Pages->OngletAdminUtilisateurs->setCurrentIndex(Page);
  if (TFicheProfilsUtilisateurs* Profils = FicheProfilsUtilisateurs(); Profils && Page == 1) {
    int32_t Groupe = 0;
    // The callback reads the row the walk stands on and returns true once a modification group is
    // found, which ends the walk and so keeps the first one.
    ParcourirGroupesUtilisateurs([&Groupe] {
      if (TableGroupesUtilisateurs->Genre() == GGU_Modification) Groupe = TableGroupesUtilisateurs->Numero();
      return Groupe != 0;
    });
    // Done after the walk, so the selection does not run inside it. A Groupe of 0 means none was
    // found, and the page stays without a chosen profile.
    if (Groupe != 0) Profils->SelectionnerGroupe(Groupe);
  }
  return Fenetre;
}

// The protocol trace window over the trace as it is, without its vertical bar: the window is as wide
// as its list, whose bar comes with more rows than it shows, and the picture keeps one size.
TFiche* OuvrirTraceProtocole() {
  auto* Fiche = TFiche::Creer<TFicheProtocole>();
  Fiche->ListeTraces->Liste().SetScrollBars(TScrollStyle::ssHorizontal);
  return Fiche;
}

}  // namespace

std::span<const TypeFenetreGalerie> GalerieConsole() {
  // Static, so the returned span and the names in it remain valid after the call. The order of the
  // rows is the order of the pictures, and a name becomes a file name: two equal names would write
  // to the same file.
  static const TypeFenetreGalerie Fenetres[] = {
      {"TFicheRechercherBase",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheRechercherBase>()); },
       {626, 439}, false},
      {"TChoixRepertoireDialog",
       [] {
         auto* Dialogue = TFiche::Creer<TChoixRepertoireDialog>();
         // The system's temporary directory gives the dialog a starting folder that depends on
         // neither a planning nor a base.
         Dialogue->ChangerDossier(DepuisQString(QDir::tempPath()));
         return static_cast<TFiche*>(Dialogue);
       },
       {420, 320}, false},
      {"TFicheParametreInternet",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheParametreInternet>()); },
       {552, 459}, false},
      {"TFicheMessagerieElectronique",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheMessagerieElectronique>()); },
       {558, 436}, false},
      {"TFicheParametresAutorisations",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheParametresAutorisations>()); },
       {380, 325}, false},
      {"TAboutBox", [] { return static_cast<TFiche*>(TFiche::Creer<TAboutBox>()); }, {345, 410}, false},
      {"TFicheListeProfilsServeur",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheListeProfilsServeur>()); },
       {760, 360}, false},
      {"TFicheArchivageEtSauvegarde", [] { return OuvrirArchivageEtSauvegarde(true, false); }, {620, 360}, false},
      {"TFicheArchivageEtSauvegarde-exclusif",
       [] { return OuvrirArchivageEtSauvegarde(true, true); },
       {620, 360}, false},
      {"TFicheArchivageEtSauvegarde-sans-base",
       [] { return OuvrirArchivageEtSauvegarde(false, false); },
       {620, 360}, false},
      {"TFormParametresBase",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFormParametresBase>()); },
       {760, 420}, false},
      {"TFormListeUtilisateursConnectes", OuvrirUtilisateursConnectes, {660, 300}, false},
      {"TFicheExportationAutoQuivel",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheExportationAutoQuivel>()); },
       {503, 234}, false},
      {"TFenetreServeurPrincipal",
       [] {
         // Rows made through CreerFenetreServeurPrincipalGalerie end with true, which sends them
         // down the branch of Etape that first hides the running main window's panels.
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(
             TypeEtatServeurPrincipal::DeconnecteDuControleur, TypePanneauPrincipal::PP_Connexion));
       },
       {960, 600},
       true},
      {"TFenetreServeurPrincipal-recherche",
       [] {
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(
             TypeEtatServeurPrincipal::EnRechercheDuControleur, TypePanneauPrincipal::PP_Connexion));
       },
       {960, 600},
       true},
      {"TFenetreServeurPrincipal-connecte",
       [] {
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(
             TypeEtatServeurPrincipal::ConnexionPrete, TypePanneauPrincipal::PP_Connexion));
       },
       {960, 600},
       true},
      {"TFenetreServeurPrincipal-base",
       [] {
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::Logue,
                                                                         TypePanneauPrincipal::PP_Base));
       },
       {960, 600},
       true},
      {"TFenetreServeurPrincipal-plannings",
       [] {
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::Logue,
                                                                         TypePanneauPrincipal::PP_Plannings));
       },
       {960, 600},
       true},
      {"TFenetreServeurPrincipal-utilisateurs",
       [] {
         // Leaves the users panel on the page it opens with. The two rows made through
         // OuvrirPageUtilisateurs set page 1 or 2 themselves.
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::Logue,
                                                                         TypePanneauPrincipal::PP_Utilisateurs));
       },
       {960, 600},
       true},
      {"TFenetreServeurPrincipal-securite",
       [] {
         return static_cast<TFiche*>(CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::Logue,
                                                                         TypePanneauPrincipal::PP_Securite));
       },
       {960, 600},
       true},
      {"TFenetreServeurPrincipal-utilisateurs-profils", [] { return OuvrirPageUtilisateurs(1); }, {960, 600}, true},
      {"TFenetreServeurPrincipal-utilisateurs-affectations",
       [] { return OuvrirPageUtilisateurs(2); },
       {960, 600},
       true},
      {"MenuDebut-ouvert",
       [] { return static_cast<TFiche*>(TFiche::Creer<TMenuOuvertGalerie>(false)); },
       {380, 420}, false},
      {"MenuCharge-ouvert",
       [] { return static_cast<TFiche*>(TFiche::Creer<TMenuOuvertGalerie>(true)); },
       {380, 420}, false},
      {"TFicheNombreBases",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheNombreBases>()); },
       {330, 150}, false},
      {"TFicheLoginControleur",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheLoginControleur>(nullptr)); },
       {264, 216}, false},
      {"TFichePatienceConnexion",
       [] {
         auto* Fiche = TFiche::Creer<TFichePatienceConnexion>();
         Fiche->PanelMessage->DefinirCaption(TraduireCle("EcrParamConnexionAuControleurEnCours"));
         return static_cast<TFiche*>(Fiche);
       },
       {353, 38}, false},
      {"TFicheUniteSystemd",
       [] {
         auto* Fiche = TFiche::Creer<TFicheUniteSystemd>();
         // Fixed sample arguments, so the form is filled without a served planning.
         Fiche->Charger("PLANNING", "/usr/bin/kyserveur", {"admin", "secret"});
         return static_cast<TFiche*>(Fiche);
       },
       {680, 520}, false},
      {"TPasswordDlg", [] { return static_cast<TFiche*>(TFiche::Creer<TPasswordDlg>()); }, {212, 161}, false},
      // The supervisor's password asked again, as before a sensitive command.
      {"TPasswordDlg-confirmation",
       [] {
         return static_cast<TFiche*>(
             CreerDialogueLogin(TraduireCle("NetUserConfirmationMotDePasse"), CodeSuperviseur, true));
       },
       {212, 161}, false},
      {"TEcranMotDePasse", [] { return static_cast<TFiche*>(TFiche::Creer<TEcranMotDePasse>()); }, {223, 259}, false},
      {"TFicheProtocole", OuvrirTraceProtocole, {604, 400}, false},
      {"TFicheParametreSecuriteClientServeur",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFicheParametreSecuriteClientServeur>()); },
       {720, 450}, false},
      {"TFichePanneauControleSecuriteClientServeur",
       [] { return static_cast<TFiche*>(TFiche::Creer<TFichePanneauControleSecuriteClientServeur>()); },
       {540, 420}, false},
      {"TFicheZip",
       [] {
         auto* Fiche = TFiche::Creer<TFicheZip>();
         // Thirty steps made by hand take the form past its starting state; no archive is being
         // written here.
         for (int Pas = 0; Pas < 30; ++Pas) Fiche->Avancer();
         return static_cast<TFiche*>(Fiche);
       },
       {280, 232}, false},
      {"TFicheEnvoieBaseAsssitance",
       [] {
         TypeInfosEnvoiBase Infos;
         Infos.FichierBase = "/home/planning/bases/Lycee.SMP";
         // Text in Latin-1, where \xE0 is a single byte ended by the space after it. A letter from
         // a to f right after such an escape would be read as part of it.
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
       {549, 487}, false},
  };
  return Fenetres;
}

// ---- the pictures from the screen ------------------------------------------------------------------

namespace {

// A turn of the runner; a window not exposed after this many is pictured as it is.
constexpr uint32_t IntervalleGalerieMs = 20;
// Counted in turns: 250 turns of 20 ms are about 5 seconds of waiting for one window.
constexpr int ToursExpositionMax = 250;

}  // namespace

TPhotographeGalerie::TPhotographeGalerie(plateforme::IBoucle& Boucle, std::string Dossier)
    : FBoucle(Boucle), FDossier(std::move(Dossier)) {}

TPhotographeGalerie::~TPhotographeGalerie() {
  // The timer goes first, so that no Etape can run while the window still open is being destroyed.
  FMinuterie.reset();
  if (FFiche) FFiche->Detruire();
}

bool TPhotographeGalerie::Commencer(std::function<void(const TypeBilan&)> Fin) {
  // A pass already running is left alone: its tally and callback are kept, and the new Fin is not
  // called.
  if (FEnCours) return false;
  FEnCours = true;
  FFin = std::move(Fin);
  FBilan = {};
  FBilan.Lignes = static_cast<int>(GalerieConsole().size());
  FLigne = 0;
  std::error_code Erreur;
  // With an error code the call does not throw. If the folder cannot be made, the pass still runs,
  // and the failed saves show as Ecrites staying below Lignes.
  std::filesystem::create_directories(FDossier, Erreur);
  // The timer is made once and kept for later passes. Etape does not arm it again, so it has to
  // repeat until Terminer stops it. The first window opens on a turn of the loop, not in this
  // call.
  if (!FMinuterie) FMinuterie = FBoucle.CreerMinuterie([this] { Etape(); });
  FMinuterie->Demarrer(IntervalleGalerieMs, true);
  return true;
}

void TPhotographeGalerie::Ecrire(const QImage& Image, const char* Nom) {
  const std::string Chemin = FDossier + "/" + Nom + ".png";
  // A null image or a failed save is not counted and does not stop the pass.
  if (!Image.isNull() && Image.save(QString::fromStdString(Chemin), "PNG")) ++FBilan.Ecrites;
}

void TPhotographeGalerie::Terminer() {
  FMinuterie->Arreter();
  FEnCours = false;
  // Told last: the callback may start the next pass.
  if (auto Fin = std::exchange(FFin, nullptr)) Fin(FBilan);
}

// FFiche tells the step: null means the next row has to be opened, otherwise a shown window is
// being awaited or grabbed. A window exposed by the next turn takes three turns: shown, then
// repainted, then grabbed.
void TPhotographeGalerie::Etape() {
  const std::span<const TypeFenetreGalerie> Lignes = GalerieConsole();
  if (!FFiche) {
    // Tested when the next row is due, so the pass ends on the turn after the last picture.
    if (FLigne >= Lignes.size()) {
      Terminer();
      return;
    }
    const TypeFenetreGalerie& Ligne = Lignes[FLigne];
    if (Ligne.EmprunteServeur) {
      // Made, drawn and freed before the loop turns again: no request meets its globals. The
      // program's main window lends its panel's forms meanwhile, and shows them again after.
      const TEtatsServeurTus Tus;
      TFenetreServeurPrincipal* Programme = FormServeurPrincipalNouveau();
      // Noted before MasquerPanneaux, because it is the panel to show again at the end. Without a
      // main window there is nothing to hide or give back.
      const TypePanneauPrincipal Panneau = Programme ? Programme->PanneauAffiche() : TypePanneauPrincipal::PP_Aucun;
      if (Programme) Programme->MasquerPanneaux();
      // Frees the forms queued for release before the row makes its own.
      LibererFichesDifferees();
      TFiche* Fiche = Ligne.Ouvrir();
      if (Fiche) {
        // With this attribute Qt lays the window out as if it were shown, but does not put it on
        // the screen. The picture therefore comes from grab(), which draws the widget itself.
        Fiche->setAttribute(Qt::WA_DontShowOnScreen);
        Fiche->show();
        const QImage Image = Fiche->grab().toImage();
        // Image holds its own pixels, so the window can go before the slower writing to disk.
        Fiche->Detruire();
        Ecrire(Image, Ligne.Nom);
      }
      LibererFichesDifferees();
      // The pointer is compared with the current main window before it is used, in case the window
      // changed or went away meanwhile.
      if (Programme && FormServeurPrincipalNouveau() == Programme) Programme->RendrePanneau(Panneau);
      ++FLigne;
      return;
    }
    FFiche = Ligne.Ouvrir();
    // A row that opens nothing is passed over. It still counts in Lignes, so the tally shows the
    // difference.
    if (!FFiche) {
      ++FLigne;
      return;
    }
    // The connected users' list also reports the codes it holds, so the receiver of the tally can
    // know who was listed. Empty codes are left out.
    if (auto* Utilisateurs = dynamic_cast<TFormListeUtilisateursConnectes*>(FFiche.data())) {
      for (const TypeConnexionAffichee& Connexion : Utilisateurs->Connexions())
        if (!Connexion.Code.empty()) FBilan.CodesConnectes.push_back(Connexion.Code);
    }
    FTours = 0;
    FExposee = false;
    // Mapped last, it lies above every other window: no window manager is needed.
    FFiche->show();
    return;
  }
  // Shown: grabbed one turn after it is exposed, so that its first drawing has reached the screen.
  QWindow* Fenetre = FFiche->windowHandle();
  // The native window may not exist yet, which counts as not exposed.
  const bool Exposee = Fenetre && Fenetre->isExposed();
  // FTours grows only on turns where the window is not exposed. On the 250th such turn the wait is
  // given up and the window treated as exposed, so one that never appears cannot block the rows
  // after it.
  if (!FExposee && (Exposee || ++FTours >= ToursExpositionMax)) {
    FExposee = true;
    FFiche->repaint();
    return;
  }
  // Still waiting: neither exposed nor out of turns.
  if (!FExposee) return;
  // Waits for the window system to catch up with the repaint of the previous turn, since the grab
  // below reads the screen and not the widget.
  QGuiApplication::sync();
  // Uses the window's own screen, or the primary one when it has none. With no screen at all the
  // image is null and Ecrire writes nothing.
  QScreen* Ecran = Fenetre && Fenetre->screen() ? Fenetre->screen() : QGuiApplication::primaryScreen();
  const QImage Image = Ecran ? Ecran->grabWindow(FFiche->winId()).toImage() : QImage();
  const char* Nom = Lignes[FLigne].Nom;
  FFiche->Detruire();
  // Cleared at once, as a null FFiche is what makes the next turn open the following row.
  FFiche = nullptr;
  Ecrire(Image, Nom);
  LibererFichesDifferees();
  ++FLigne;
}
