// The messaging window of the main window's "Messagerie" commands: a frame that borrows the e-mail
// settings window's main panel (server/console/FicheParametreInternet.h) while it is open.
//
// It makes a settings window of its own, freeing one still waiting for release first, and lends its
// panel the settings' fields. Closing is asked of the settings window (never with authentication
// ticked and no account); once closed, the settings window is freed at once, which writes the
// settings, and the frame is queued for release (ui/FichesGerees.h). A frame freed while it still
// holds the panel frees the settings window with it. Main thread only.
#pragma once

#include "ui/Fiche.h"

class QCloseEvent;
class QKeyEvent;
class QPushButton;
class TTyxPanel;

class TFicheMessagerieElectronique : public TFiche {
 public:
  TFicheMessagerieElectronique();

  TTyxPanel* PanelInternetMessagerie;
  TTyxPanel* PanelBoutons;
  QPushButton* Button1;

  // Whether the settings window's panel is shown here.
  bool PanneauPrete() const;
  // Gives the panel back, frees the settings window (so that its values are written), empties the
  // release queue and queues this window when FicheMessagerieElectronique holds it. Closing without
  // asking: a refused close never reaches it.
  void TerminerFermeture();

 protected:
  void FormCreate() override;
  void FormDestroy() override;
  void FormKeyDown(QKeyEvent& Evenement) override;
  void closeEvent(QCloseEvent* Evenement) override;
};

// The messaging window while one is open (null otherwise). Managed (ui/FichesGerees.h).
extern TFicheMessagerieElectronique* FicheMessagerieElectronique;

// Makes the messaging window and shows it modal; when it ends without closing (all windows
// cancelled), its settings are written and it is queued for release all the same.
void OuvrirMessagerieElectronique();
