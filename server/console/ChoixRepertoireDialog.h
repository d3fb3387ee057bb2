// The folder chooser: the folder shown, its entries (folders first, then files, listed at once so
// that what is shown is what the disk held), an action button that confirms the folder shown or the
// sub-folder selected, Cancel 4 pixels left of it, and a button that makes a new folder.
//
// The action button is enabled only for an existing folder: the one shown with nothing selected,
// the selected entry when it is a folder (a file selected disables it). `FullPath` ends with "/"
// once a folder was seen. The file name and the filter read "NE PAS TOUCHER" whatever is written:
// nothing but a folder can be chosen. Any hint on screen is hidden on closing.
#pragma once

#include <string>
#include <string_view>

#include "ui/Fiche.h"

class QLabel;
class QListWidget;
class QPushButton;

class TChoixRepertoireDialog : public TFiche {
 public:
  explicit TChoixRepertoireDialog(QWidget* Proprietaire = nullptr);

  QLabel* LabelDossier;
  QListWidget* ListeDossier;
  QPushButton* ButtonNouveau;
  QPushButton* ButtonCancel;
  QPushButton* ButtonAction;

  // The action button's caption; empty: the OK caption.
  const std::string& LabelToButtonAction() const { return FLabelAction; }
  void SetLabelToButtonAction(std::string_view Libelle);
  // The folder chosen (or shown), ending with "/" once a folder was seen.
  const std::string& FullPath() const { return FFullPath; }
  // The folder shown first.
  void SetInitialDir(std::string_view Dossier) { FInitialDir = Dossier; }
  const std::string& InitialDir() const { return FInitialDir; }
  // Read "NE PAS TOUCHER"; writing them has no effect.
  std::string FileName() const { return NePasToucher; }
  void SetFileName(std::string_view) {}
  std::string Filter() const { return NePasToucher; }
  void SetFilter(std::string_view) {}

  // Shows the dialog modal at InitialDir (the home folder when it is not a folder); True when a
  // folder was confirmed (FullPath).
  bool Execute();
  // Shows Dossier (a folder) and forgets the selection.
  void ChangerDossier(const std::string& Dossier);
  // The sub-folder or file selected (at most 254 characters); empty when none.
  const std::string& SousDossier() const { return FSousDossier; }
  // The action button: the folder shown, or the sub-folder selected in it, confirms the dialog.
  virtual void SurBoutonAction();
  // Makes a new folder in the folder shown and selects it.
  void NouveauDossier();

  static constexpr const char* NePasToucher = "NE PAS TOUCHER";

 protected:
  void FormCreate() override;
  void hideEvent(QHideEvent* Evenement) override;

 private:
  void Lister();
  void SelectionChangee();

  std::string FLabelAction;
  std::string FFullPath;
  std::string FInitialDir;
  std::string FDossier;
  std::string FSousDossier;
};
