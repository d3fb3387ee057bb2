// The backup and archive settings panel of the served base. The form is never shown itself: it
// lends its main panel to a host (the main window's area, a page of the base parameters) and takes
// it back when the host closes it. Every change takes effect at once: the timers are re-armed, the
// header is written and the archives beyond the number kept are removed (AppliquerParametresSauvegarde).
// Nothing can be changed while a client holds the exclusive mode, nor without a base loaded.
// Main thread only.
#pragma once

#include <string>

#include "ui/Fiche.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TDispositionAlignee;
class TTyxCustomPanel;
class TTyxPanel;

class TFicheArchivageEtSauvegarde : public TFiche {
 public:
  TFicheArchivageEtSauvegarde();
  ~TFicheArchivageEtSauvegarde() override;

  TTyxPanel* PanelSauvegardeEtArchivage;
  TTyxPanel* PanelTitreListe;
  TTyxPanel* PanelSauvegarde;
  QCheckBox* CheckBoxActiverSauvegarde;  // tag 1
  QLabel* LabelFrequenceSauvegarde;
  QComboBox* ComboBoxFrequenceSauvegardes;
  QLabel* LabelRepertoireDestinationSauv;
  QPushButton* BtnParcourir;  // tag 1
  QLabel* LabelCheminRepertoireSauv;
  TTyxPanel* PanelArchivage;
  QCheckBox* CheckBoxActiverArchivage;  // tag 2
  QLabel* LabelHeureArchivage;
  TTyxPanel* PanelHoraireArchivage;
  QLabel* LabelNbArchivesConservees;
  TTyxPanel* PanelNbArchivesConservees;
  QLabel* LabelRepertoireDestinationArch;
  QPushButton* BtnParcourirBis;  // tag 2
  QLabel* LabelCheminRepertoireArch;
  QLabel* LabelModificationImpossible;
  QPushButton* BtnDefaut;
  TTyxPanel* PanelMessage;
  QLabel* LabelMessage;
  // Literal captions kept hidden.
  QLabel* LabelProchaineSauvegarde;
  QLabel* LabelProchainArchivage;

  // The controls from the settings, the exclusive mode and whether a base is loaded.
  void Actualiser();
  // The same for a given state (the gallery shows each).
  void MontrerEtat(bool AvecBase, bool Exclusif);

  // ---- handlers (Tag: 1 backup, 2 archive)
  void CheckBoxActiverClick(int Tag);
  void ComboBoxFrequenceSauvegardesChange();
  void PanelHoraireArchivageClick();
  void PanelNbArchivesConserveesClick();
  void BtnParcourirClick(int Tag);
  void BtnDefautClick();

  // Gives the main panel back to the form.
  void RendrePanneau();

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* Objet, QEvent* Evenement) override;

 private:
  void Disposer();
  TDispositionAlignee* FDisposition;
};

// The form while its panel is lent, else null.
TFicheArchivageEtSauvegarde* FicheArchivageEtSauvegarde();
// Whether its panel is lent to a host.
bool ParametresSauvegardeAffiches();
// Makes the form and lends its panel to Hote, refreshed; nothing when lent already.
void AfficherParametresSauvegarde(TTyxCustomPanel& Hote);
// Takes the panel back, applies the settings and queues the form for release; nothing when not lent.
void MasquerParametresSauvegarde();
// Refreshes the panel while it is lent: the main window calls it when the exclusive mode changes.
void ActualiserParametresSauvegarde();
// With a base loaded: the backup and archive timers re-armed, the header written with write-through
// on (put back on every exit) and the archives beyond the number kept removed.
void AppliquerParametresSauvegarde();
