// The dialog of a sending of a base to the support service: the base, a description of the problem
// and the sender's particulars, over a `TypeInfosEnvoiBase` (base/EnvoiBaseAssistance.h).
//
// The text fields are typed in place (ui/Saisies.h, at most 200 characters): a click opens the entry
// over the field, and an entry ended by Tab passes on to the next field. A base path must name an
// existing file. The telephone is a masked field of six pairs of digits, stored without spaces. OK
// is refused, with the focus on the field at fault, until `VerifierInfosEnvoiBase` answers 0; Cancel
// always closes. Main thread only.
#pragma once

#include <QFileDialog>
#include <string>

#include "base/EnvoiBaseAssistance.h"
#include "ui/Fiche.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TFicheEnvoieBaseAsssitance : public TFiche {
 public:
  TFicheEnvoieBaseAsssitance();

  QLabel* Commentaire1;
  QLabel* Commentaire2;
  QLabel* LabelFichier;
  QLineEdit* EditNomFichier;
  QPushButton* BtnParcourir;
  QFileDialog OpenDialog;
  QLabel* LabelDescription;
  QPlainTextEdit* MemoDescription;
  QLabel* LabelNomEtablissement;
  QLineEdit* EditNomEtablissement;
  QLabel* LabelNomExpediteur;
  QLineEdit* EditNomExpediteur;
  QLabel* LabelTelephone;
  QLineEdit* EditTelephone;
  QRadioButton* RBDirect;
  QRadioButton* RBStandard;
  QLabel* LabelContact;
  QLineEdit* EditContact;
  QLabel* LabelEmailDest;
  QLineEdit* EditEmailDest;
  QLabel* LabelObligatoire;
  QPushButton* BtnAnnuler;
  QPushButton* BtnValider;

  // The particulars shown and edited; RepertoireTravail is where the archive will be made.
  void Charger(const TypeInfosEnvoiBase& Infos, const std::string& RepertoireTravail);
  const TypeInfosEnvoiBase& Infos() const { return FInfos; }
  const std::string& RepertoireTravail() const { return FRepertoireTravail; }

  // Every control from the particulars.
  void Actualiser();
  // The in-place entry over Champ (one of the five text fields), then the next field when it ended
  // on Tab.
  void SaisirChamp(QLineEdit* Champ);
  // The memo's lines into the description; the telephone's digits into the particulars.
  void LireDescription();
  void LireTelephone();
  void BtnParcourirClick();
  void BtnValiderClick();

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* Objet, QEvent* Evenement) override;

 private:
  std::string* Valeur(QLineEdit* Champ);
  bool FixerBase(const std::string& Chemin);
  TypeInfosEnvoiBase FInfos;
  std::string FRepertoireTravail;
  bool FSaisieEnCours = false;
};
