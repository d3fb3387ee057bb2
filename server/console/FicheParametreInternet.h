// The e-mail settings window: the sender, the outgoing SMTP server with its optional account, and
// the proxy. It opens on the program's values, each empty one of server, address, name, reply-to
// and proxy taking its fallback, and an empty port "25"; it writes every value shown whenever it is
// freed, confirmed or not, so that what a person sees is what is kept.
//
// The password field takes 12 characters and shows "*" only. A stored password it cannot hold whole
// is never cut: a field the person did not touch writes the stored password back unchanged. No
// password is traced, hinted or drawn in clear. Main thread only.
#pragma once

#include "base/ParametresInternet.h"
#include "ui/Fiche.h"

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TTyxPanel;

class TFicheParametreInternet : public TFiche {
 public:
  TFicheParametreInternet();

  // The settings shown and their store: read at creation, written at destruction.
  TParametresInternet RegistreParamInternet;

  // What a host window borrows: the three groups and the spacers between them.
  TTyxPanel* PanelPrincipal;
  QGroupBox* GroupBoxUtilisateur;
  QLabel* LabelNom;
  QLineEdit* EditName;
  QLabel* LabelEmail;
  QLineEdit* EditEmail;
  QLabel* LabelReponse;
  QLineEdit* EditReplyTo;
  TTyxPanel* PanelEspaceHaut;
  QGroupBox* GroupBoxServeur;
  QLabel* LabelSmtp;
  QLineEdit* EditSmtp;
  QLabel* LabelPortSmtp;
  QLineEdit* EditPortSmtp;
  QCheckBox* CheckBoxRequiertAuthentification;
  TTyxPanel* PanelAuthentificationSMTP;
  QLabel* LabelNomCompte;
  QLineEdit* EditNomCompteSMTP;
  QLabel* LabelMotDePasse;
  QLineEdit* EditMotDePasseSMTP;
  TTyxPanel* PanelEspaceBas;
  QGroupBox* GroupBoxProxy;
  QCheckBox* CBProxy;
  TTyxPanel* PanelProxy;
  QLabel* LabelAdresseProxy;
  QLineEdit* EditAdresseProxy;
  QLabel* LabelPortProxy;
  QLineEdit* EditPortProxy;
  QPushButton* ButtonValider;

  // Shows Infos in the fields and boxes (the password as the field can hold it) and keeps Infos as
  // the record the window writes back.
  void Afficher(const TypeInfosInternet& Infos);
  // The values shown into Infos; the password only when the person changed its field, the record's
  // otherwise.
  void LireFormulaire(TypeInfosInternet& Infos) const;
  // Whether the window may close: not while authentication is ticked with an empty account, which
  // the person is then told.
  bool FormCloseQuery();
  // Gives the main panel back to the window when a host still holds it.
  void ReprendrePanneau();

 protected:
  void FormCreate() override;
  void FormDestroy() override;
  void closeEvent(QCloseEvent* Evenement) override;

 private:
  void ValiderClick();
};

// The settings window of the console, while one is made (null otherwise). Managed (ui/FichesGerees.h).
extern TFicheParametreInternet* FicheParametreInternet;
