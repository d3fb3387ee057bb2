// The base panel: the operator's view of the served base, lent to the main window's area. Five
// buttons in a column create, open or find a base, show the connected users and set the backups; the
// last two open their sub-panel in the panel's own display area, one at a time, their button down.
//
// The buttons follow the data server and the base: no base is created, opened or searched while the
// server is active, the connected users are shown only while it is, the backups only with a base
// loaded. A button does nothing while an in-place entry runs that cannot be ended.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "ui/Fiche.h"

class QLabel;
class TDispositionAlignee;
class TFormServeurPrincipalNouveau;
class TTyxCustomPanel;
class TTyxPanel;
class TTyxSpeedButton;

// What the panel's buttons ask of the rest of the console. An action left empty does nothing.
struct TypeActionsPanneauBase {
  // A chosen base file opened for the served planning.
  std::function<bool(const std::string& Fichier)> OuvrirBase;
  // The base search window.
  std::function<void()> RechercherBase;
  // The main window's panels shown again after a base command.
  std::function<void()> RafraichirPanneaux;
  // Whether the person may change the backups (empty: an administrator of the served planning,
  // asked for his password).
  std::function<bool()> ConfirmerSauvegarde;
};

class TFormParametresBase : public TFiche {
 public:
  TFormParametresBase();
  ~TFormParametresBase() override;

  TTyxPanel* PanelPrincipal;
  QLabel* ImageFond;
  TTyxSpeedButton* BtnCreerNouvelleBase;
  TTyxSpeedButton* BtnOuvrirBase;
  TTyxSpeedButton* BtnRechercherBase;
  TTyxSpeedButton* BtnAfficherUtilisateursConnectes;
  TTyxSpeedButton* BtnParametrerSauvegardeArchivage;
  TTyxPanel* EdTPanelAffichage;

  // The buttons' enabling from the data server and the base, the sub-panels that lost their button
  // hidden, then the shown sub-panel refreshed.
  void Rafraichir();
  // Down with a yellow bold caption for the shown sub-panel's button, up with white regular otherwise.
  void MettreAJourBoutons();
  // Hides both sub-panels and the display area.
  void MasquerSousPanneau();

  // ---- handlers
  void PanelPrincipalPostResize();
  void BtnCreerNouvelleBaseClick();
  void BtnOuvrirBaseClick();
  void BtnRechercherBaseClick();
  void BtnAfficherUtilisateursConnectesClick();
  void BtnParametrerSauvegardeArchivageClick();

  void RendrePanneau();

 protected:
  void FormCreate() override;
  void resizeEvent(QResizeEvent* Evenement) override;

 private:
  TDispositionAlignee* FDisposition;
};

// The unit's flags.
struct TypeEtatPanneauBase {
  bool Affiche = false;      // the panel is lent to a host
  bool SousPanneau = false;  // a sub-panel is shown in the display area
  bool UtilisateursConnectes = false;
  bool ParametresSauvegarde = false;
};
const TypeEtatPanneauBase& EtatPanneauBase();

// The panel's form while shown, else null.
TFormParametresBase* FormParametresBase();
// Makes the form, refreshes it and lends its panel to Hote; nothing when shown already.
void AfficherPanneauBase(TTyxCustomPanel& Hote, TypeActionsPanneauBase Actions);
// The same over the server's main object: its OuvrirBase, the search window opening through it.
void AfficherPanneauBase(TTyxCustomPanel& Hote, TFormServeurPrincipalNouveau& Serveur,
                         std::function<void()> RafraichirPanneaux);
// Takes the panel back, hides both sub-panels, clears the flags and queues the form for release.
void MasquerPanneauBase();
// The panel's buttons and sub-panels from the server and the base, while shown.
void RafraichirPanneauBase();
// For the main window once a planning is loaded and the panel shown: when no base is loaded and the
// served planning names none, presses Open as the operator would (if it is visible and enabled).
// True when it was pressed.
bool OuvrirBaseSiPlanningSansBase();
