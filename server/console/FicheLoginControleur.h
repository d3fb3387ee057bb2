// The window in which the person at the console gives the server's login to the controller, shown
// by the start-up sequence when the link is ready and no login is known.
//
// The controller identifies a user by the user's code and login together, so the window asks both,
// with the password. The password is never traced, and the field is emptied on every exit of the
// window (Valider, Annuler, hidden), so that no typed password stays in a widget between two logins.
// The window draws its own title bar and frame (ui/CadreFenetre.h): it is the first window of a
// console started on a display without a window manager.
// Main thread only.
#pragma once

#include <string>

#include "ui/Fiche.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TFormServeurPrincipalNouveau;

class TFicheLoginControleur : public TFiche {
 public:
  // Over Serveur (not owned, outlives the window; null for the gallery: the buttons only hide it).
  explicit TFicheLoginControleur(TFormServeurPrincipalNouveau* Serveur);

  QLabel* LabelCode;
  QLineEdit* EditCode;  // at most 3 characters, upper-cased
  QLabel* LabelLogin;
  QLineEdit* EditLogin;  // at most 30 characters
  QLabel* LabelMotDePasse;
  QLineEdit* EditMotDePasse;  // masked
  QPushButton* BtnValider;
  QPushButton* BtnAnnuler;

  // The code, login and password given to the main object, the login known, state LoginSaisi; the
  // window hidden. Nothing without a code or a login: the field lacking it takes the focus.
  void BtnValiderClick();
  // The search suspended by the operator (SuspendreParOperateur), until he restarts the link from the
  // connection settings; the window hidden.
  void BtnAnnulerClick();

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormKeyDown(QKeyEvent& Evenement) override;
  void hideEvent(QHideEvent* Evenement) override;
  void closeEvent(QCloseEvent* Evenement) override;

 private:
  TFormServeurPrincipalNouveau* FServeur;
};
