// The window in which a user changes his own password: his code, his current password, the new one
// twice. The current password is judged only when Enter is pressed in its field, within the
// failures' delay of its code (fenetres/Connexion.h); three refusals in one showing close the window.
// Validation sends the controller a copy of the user row with a holder of its own: the users table
// changes only when the controller's order comes back, and a send that fails is told and keeps the
// window open. Password fields are emptied when the window hides. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/Fiche.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TEcranMotDePasse : public TFiche {
 public:
  TEcranMotDePasse();

  QLabel* LUserName;
  QLineEdit* PUserName;
  QLabel* LOldPassword;
  QLineEdit* POldPassword;
  QLabel* LNewPassword;
  QLineEdit* PNewPassword;
  QLabel* LConfirmation;
  QLineEdit* PConfirmation;
  QPushButton* BAnnuler;
  QPushButton* BValider;

  // 0 nobody, 1 a user named, 2 his current password checked (and modifiable), 3 the new password
  // confirmed.
  int32_t Niveau() const { return FNiveau; }
  int32_t EssaisRestants() const { return FEssais; }

  // Computes the level and applies it: a field disabled is emptied.
  void ControlerEtatEdition();
  // Whether Texte is the current password of the user on which the users table stands.
  bool AncienMotDePasseCorrect(std::string_view Texte) const;
  void BValiderClick();
  // Each answers whether the key was handled (and goes no further).
  bool PUserNameKeyPress(const QKeyEvent& Touche);
  bool POldPasswordKeyPress(const QKeyEvent& Touche);
  bool PNewPasswordKeyPress(const QKeyEvent& Touche);
  bool PConfirmationKeyPress(const QKeyEvent& Touche);

 protected:
  void FormCreate() override;
  void FormShow() override;
  void FormKeyDown(QKeyEvent& Evenement) override;
  bool eventFilter(QObject* Objet, QEvent* Evenement) override;
  void hideEvent(QHideEvent* Evenement) override;

 private:
  void ViderMotsDePasse();

  int32_t FNiveau = 0;
  int32_t FEssais = 3;
  // The current password was accepted on Enter, for the code FCodeVerifie.
  bool FAncienVerifie = false;
  std::string FCodeVerifie;
  bool FApplication = false;
};
