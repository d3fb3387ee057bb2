// The wait windows: long routines of the main thread (opening, reading, saving, verifying a base)
// run behind them while every other window of the program is disabled.
//
// TPatienter (a picture over a one-line text) is the console's ExecuterAvecPatience, TPatience2 (a
// blue banner with the shared "PATIENCE2" picture) its wait hook, TFichePatience (a text, a gauge,
// a trace and a button to interrupt or close) a progress window its caller drives, and the window
// of the application's reports. The routine runs synchronously: the window is repainted at once
// before it, and only pumps when the routine pumps (TraiterMessagesApplication). A window disables
// the others when shown and enables them again when hidden, also when the routine throws.
#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <string_view>

#include "ui/Fiche.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class TGraphicPanel;
class TLibelle;
class TTyxPanel;
class TTyxSpeedButton;

// What the three windows share: the other windows disabled while shown.
class TFenetreAttente : public TFiche {
 public:
  using TFiche::TFiche;
  ~TFenetreAttente() override;

 protected:
  void showEvent(QShowEvent* Evenement) override;
  void hideEvent(QHideEvent* Evenement) override;

 private:
  TypeFenetresDesactivees FDesactivees;
  bool FDesactive = false;
};

// A picture with a one-line text under it.
class TPatienter : public TFenetreAttente {
 public:
  explicit TPatienter(std::string_view Texte);

  TTyxPanel* Panel1;
  QLabel* Image1;
  TGraphicPanel* Texte;
};

// A blue banner: the shared picture and a wrapped text.
class TPatience2 : public TFenetreAttente {
 public:
  explicit TPatience2(std::string_view Texte);

  TTyxPanel* Panel1;
  TLibelle* Texte;
  QLabel* Image1;
};

// The progress window: see CreerFichePatience.
class TFichePatience : public TFenetreAttente {
 public:
  TFichePatience();

  TTyxPanel* PanelPere;
  TTyxPanel* PanelTexte;
  TTyxPanel* PanelTrace;
  QPlainTextEdit* Memo1;
  TTyxPanel* PanelGauge;
  QProgressBar* ProgressBar;
  TTyxPanel* PanelPourcent;
  TTyxPanel* PanelBouton;
  TTyxSpeedButton* BtnInterrompre;

  // The button was pressed.
  bool Interrompu = false;
  // The work has ended: the button closes.
  bool Termine = false;
  // New trace text goes before the old.
  bool TraceAuDebut = false;

  // Adds Texte to the trace, before or after the old text, and repaints it at once.
  void AjouterTrace(std::string_view Texte);
  // Ends the work ("Fin de traitement" traced, the button "Fermer") and handles events until the
  // button is pressed, the window goes or a stop of the program is asked.
  void TerminerTraitement();
  void InterrompreClick();

 protected:
  // Sizes the window to what it shows.
  void FormShow() override;
};

// A progress window owned by the application, not shown: caption Titre, text Texte; the gauge when
// AvecJauge, the button enabled when Interruptible, the button's panel when AvecTrace or
// Interruptible, the trace when AvecTrace. Not interruptible, it is ended from the start ("Fermer").
// The caller frees it (TFiche::Detruire).
TFichePatience* CreerFichePatience(std::string_view Titre, std::string_view Texte, bool AvecJauge,
                                   bool Interruptible, bool AvecTrace, bool TraceAuDebut);

// Runs Routine while a TPatienter shows Texte: the console's ExecuterAvecPatience. The window is
// hidden and freed in every case; an exception of the routine passes on after.
void ExecuterAvecFenetrePatienter(std::string_view Texte, const std::function<void()>& Routine);
// The console's wait hook (DefinirCrochetPatience): the same with a TPatience2, when a person can
// see it (PeutDemander); otherwise the routine just runs.
void CrochetPatienceConsole(std::string_view Texte, const std::function<void()>& Routine);

// The application's report in a progress window: the program's name as caption, Titre as its
// text, Texte as its trace, held until the person presses "Fermer". False, showing nothing, when
// nobody can be asked (PeutDemander): the caller writes the report elsewhere.
bool AfficherRapportFenetre(std::string_view Titre, std::string_view Texte);

// The shared picture of TPatience2, made when the unit starts (null when it could not be made, or
// outside the unit's life).
const QImage& ImagePatience2();
void InitialiserUnitePatienc3();
void FinaliserUnitePatienc3();
