// The console's main window: the display of the server's main object. A title area tells the
// served planning, its base and the controller link; five header buttons choose the panel shown in
// the main area, one at a time, the button of the panel on show down. Above them, the two menus
// (server/console/MenusServeurPrincipal.h), one shown as a base is loaded or not.
//
// The main object asks for a refresh after nearly every change of state, up to once per request:
// the window only marks itself stale and repaints once at the next loop turn, so that a burst of
// requests costs one repaint. The window never outlives the main object it shows.
// Main thread only.
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/AffichageServeur.h"
#include "server/console/CommandesServiceConsole.h"
#include "ui/Fiche.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFicheLoginControleur;
class TFichePatienceConnexion;
class TFormServeurPrincipalNouveau;
class TMenusServeurPrincipal;
struct TypeSituationMenus;
class TTyxPanel;
class TTyxSpeedButton;
class TVxServeurDonnees;
namespace plateforme {
class IMinuterie;
}

// The panels of the main area.
enum class TypePanneauPrincipal : uint8_t {
  PP_Aucun,
  PP_Plannings,
  PP_Base,
  PP_Connexion,
  PP_Utilisateurs,
  PP_Securite,
};

// Whether a controller address may be used: an IPv4 address in dotted form, or a host name of
// letters, digits, '-' and '.' (no blank, no control character, at most 253 characters).
bool AdresseControleurValide(std::string_view Adresse);

// The left edge of the moving strip of the search animation at that position (0 to 199).
int BordGaucheBandeAnimation(int32_t Position, int LargeurCadre, int LargeurBande);

class TFenetreServeurPrincipal : public TFiche, public IAffichageServeur {
 public:
  // Shows Serveur (the display it tells from now on, until this window goes); the administrator's
  // confirmation asked through the login window unless Serveur has a routine of its own.
  explicit TFenetreServeurPrincipal(TFormServeurPrincipalNouveau& Serveur);
  // For the gallery: over a main object of its own on the current loop, headless until shown,
  // which goes with the window (the data server's global put back as it was), its controller link
  // taken as up in the states that follow the controller's acceptance, as a real link is (the main
  // object opens no connection: a picture must not log in anywhere); ProfilServi, when
  // not 0, is taken as the planning served while the window lives (the served profile's global put
  // back as it was).
  TFenetreServeurPrincipal(std::unique_ptr<TFormServeurPrincipalNouveau> Serveur,
                           TVxServeurDonnees* ServeurAvant, int32_t ProfilServi = 0);
  ~TFenetreServeurPrincipal() override;

  TFormServeurPrincipalNouveau& Serveur() { return FServeur; }

  // ---- the strip holding both menus
  QWidget* BarreMenus;
  TMenusServeurPrincipal& Menus() { return *FMenus; }
  // ---- title area
  TTyxPanel* PanelTitre;
  QLabel* LabelServeur;  // rotated
  QLabel* LabelCorvala;  // rotated
  TTyxPanel* PanelPlanning;
  QLabel* LabelPlanning;
  TTyxPanel* PanelBase;
  QLabel* LabelBase;
  TTyxSpeedButton* BtnChargerPlanning;
  TTyxSpeedButton* BtnMettreEnServiceBase;
  QLabel* ImageControleur;
  QLabel* ImageEtat;
  QWidget* CadreAnimation;
  QWidget* BandeAnimation;
  // ---- header
  TTyxPanel* PanelEntete;
  TTyxSpeedButton* BtnParametrerConnexion;
  TTyxSpeedButton* BtnParametrerSecurite;
  TTyxSpeedButton* BtnParametrerBase;
  TTyxSpeedButton* BtnGererUtilisateurs;
  TTyxSpeedButton* BtnGererPlannings;
  // ---- main area and its own panel of the controller connection settings
  TTyxPanel* PanelPrincipal;
  TTyxPanel* PanelConnexion;
  QCheckBox* CheckRechercheUdp;
  QLabel* LabelPortUdp;
  QLabel* LabelAdresse;
  QLineEdit* EditAdresse;
  QLabel* LabelPortTcp;
  QPushButton* BtnPortUdp;
  QPushButton* BtnPortTcp;
  QPushButton* BtnLienControleur;

  // The controller login window and the connection-wait window the start-up sequence shows (not
  // owned; either may be null or go first).
  void DefinirFenetresConnexion(TFicheLoginControleur* Login, TFichePatienceConnexion* Patience);

  // ---- IAffichageServeur
  // Per step: while the controller answers (ControleurTrouve) the window disabled and the wait
  // window shown; at ConnexionPrete disabled, the login window shown unless the login is known;
  // while the login goes (LoginSaisi, EnCoursDeLogin) disabled, both hidden; while connecting or
  // typing, as it was; in every other state enabled, both hidden. The link lost or given up with no
  // planning served ends the running entry and shows the connection settings.
  void EtatChange(TypeEtatServeurPrincipal Ancien, TypeEtatServeurPrincipal Nouveau) override;
  // Marks the window stale: one repaint at the next loop turn, however many calls come before it.
  void Rafraichir() override;
  void BasculerSurLOngletPlannings() override;
  void AfficherPanneauBase() override;
  // `MenuCharge` while the base's file is loaded, else `MenuDebut`.
  void FichierBaseChange(bool Charge) override;
  // Both recent-bases sub-menus made again from the remembered bases.
  void RafraichirMenusBasesRecentes() override;
  // The menus' state from the server's (only visibility, enabling and the link's caption change).
  void MettreAJourMenus() override;
  // "READY=1" goes once the window shows the served base (the repaint after the server's activation).
  bool AnnoncePret() const override { return true; }
  // What the menus' state depends on, now.
  TypeSituationMenus SituationMenus();

  // The header buttons, the labels, the panels, the controller picture and the two title buttons
  // from the state of the server, then drawn; the first time it shows an active server, "READY=1"
  // to the service manager. Nothing while the window goes.
  void RafraichirFenetre();
  // The shown panels' contents.
  void RafraichirPanneaux();
  // The shown panel's button down, yellow bold; the others up, white regular.
  void MettreAJourBoutons();
  // Hides every panel of the main area.
  void MasquerPanneaux();
  void AfficherParametresConnexion();
  TypePanneauPrincipal PanneauAffiche() const { return FPanneau; }
  // Whether the controller link is up: the main object's TCP link (for the gallery's window, from
  // its main object's state). The header buttons, the menus and the link's button follow it.
  bool LienActif();
  // Shows again a panel that MasquerPanneaux hid a moment before (the gallery pictures main windows
  // of their own, whose panels are the same forms), without asking for the administrator's login:
  // it was given when the panel was first shown.
  void RendrePanneau(TypePanneauPrincipal Panneau);
  // Whether a repaint is pending, and how many were made (for the display's users).
  bool Perime() const { return FPerime; }
  int64_t NombreRafraichissements() const { return FRafraichissements; }

  // ---- the search animation
  int32_t PositionAnimation = 0;
  plateforme::IMinuterie& TimerK2000() { return *FTimerK2000; }
  bool AnimationEnCours() const { return FAnimation; }
  void TimerK2000Timer();

  // ---- handlers
  // The menus' commands that work on a base or a window, each followed by a refresh.
  void CommandeMenu(const std::function<void()>& Routine);
  void CmdRechercherBaseClick();
  void CmdModifierMotDePasseClick();
  void CmdAfficherSuiviConnectionsClick();
  // The maintenance commands (server/console/CommandesMaintenanceBase.h); archive and restore by
  // the item's tag, the sending from the start menu or the loaded one.
  void CmdVerifierBaseClick();
  void CmdArchiverCompacterClick(int32_t Tag);
  void CmdEnvoiBaseAssistanceClick(bool MenuDebut);
  // The service commands, each followed by a new reading of the service items' state.
  void CmdEnregistrerLeServiceClick();
  void CmdDesEnregistrerLeServiceClick();
  void CmdDesEnregistrerLesServicesClick();
  // The service's state read again, and the menus set from it.
  void RafraichirMenusServices();
  void BtnParametrerConnexionClick();
  void BtnParametrerBaseClick();
  // The three panels behind an administrator's confirmation. Each ends a running entry first; when
  // it will not end, or the panel is already shown, only the buttons are set again. The
  // confirmation is asked each time (the flag set before, or after for the security settings).
  void BtnGererPlanningsClick();
  void BtnGererUtilisateursClick();
  void BtnParametrerSecuriteClick();
  // The control panel inside the security settings filled from the parameters' reports: from the
  // settings' connections page the panel takes the parameters' level first; from the panel's own
  // refresh button it is redrawn after.
  void RemplirPanneauControle(bool DepuisParametres);
  // Whether the console may close: never while a running entry will not end; with the data
  // server's TCP side active and nobody logged in to it, the quit question first (No keeps the
  // window); then, active or not, the administrator's confirmation for the served planning, asked
  // every time.
  bool FormCloseQuery();
  void BtnChargerPlanningClick();
  void BtnMettreEnServiceBaseClick();
  // Stops the controller link, or starts it again (after the administrator's confirmation).
  void BtnLienControleurClick();
  // The settings' entries; each change checked, applied to the link and written at once.
  void CheckRechercheUdpClick();
  void EditAdresseValide();
  void SaisirPort(bool Tcp);

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormDestroy() override;
  void resizeEvent(QResizeEvent* Evenement) override;

 private:
  void BrancherMenus();
  void Placer();
  void DefinirAnimation(bool Active);
  void RafraichirParametresConnexion();
  // The security settings' entries locked while the data server is active, when shown.
  void VerrouillerParametresSecurite();
  void EcrireParametres();
  void Montrer(TypePanneauPrincipal Panneau);

  std::unique_ptr<TFormServeurPrincipalNouveau> FServeurPossede;
  TVxServeurDonnees* FServeurDonneesAvant = nullptr;
  // The main window a gallery's window stands for while it lives (the program's, in a live console).
  QPointer<TFenetreServeurPrincipal> FFenetreAvant;
  bool FLienSelonEtat = false;
  bool FPretAnnonce = false;
  bool FProfilPrete = false;
  int32_t FProfilAvant = 0;
  TFormServeurPrincipalNouveau& FServeur;
  TypePanneauPrincipal FPanneau = TypePanneauPrincipal::PP_Aucun;
  std::unique_ptr<plateforme::IMinuterie> FTimerK2000;
  std::unique_ptr<TMenusServeurPrincipal> FMenus;
  bool FAnimation = false;
  bool FPerime = false;
  bool FConfirmationOuverte = false;
  TypeEtatServicesMenus FEtatServices;
  // SurConfirmerMotDePasse is the login window's, bound by this window.
  bool FConfirmationLiee = false;
  int64_t FRafraichissements = 0;
  std::shared_ptr<bool> FVivant;
  QPointer<TFicheLoginControleur> FFicheLogin;
  QPointer<TFichePatienceConnexion> FFichePatience;
};

// The main window while it lives, else null.
TFenetreServeurPrincipal* FormServeurPrincipalNouveau();
// For the gallery: a window over a main object of its own in state Etat, showing that panel (the
// connection settings, or the base with a planning taken as served while the window lives, the
// window then already shown).
TFenetreServeurPrincipal* CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal Etat,
                                                              TypePanneauPrincipal Panneau);
