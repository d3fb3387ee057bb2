// The login dialog and the checks of the person at the console, and the small window shown while
// the server connects to the controller.
//
// Before a sensitive command the console asks for a user code and a password (`DemanderLogin`) and
// checks that this user may act (`ConfirmerMotDePasseUtilisateur`): the supervisor always, else by
// the mode, an administrator of the planning or a user with the administrator flag. Codes and
// passwords are upper-cased as the users base compares them.
//
// Guessing passwords is slowed for the whole run: the failures in a row of each code are counted
// (`EchecsMotDePasse`, shared with the password change window), and after the n-th the next check of
// that code waits 2^(n-1) seconds, at most 300; a check asked earlier is refused unchecked. A
// success clears the count. No password reaches a trace or a message. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/Fiche.h"
#include "users/EchecsMotDePasse.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TTyxPanel;

// The login dialog: its client area of 208 x 135 under a title bar and frame of its own
// (ui/CadreFenetre.h); Enter in the code moves on to the password, Enter in the password validates,
// Escape cancels.
class TPasswordDlg : public TFiche {
 public:
  TPasswordDlg();

  QLabel* Label2;
  QLineEdit* EditLogin;
  QLabel* Label1;
  QLineEdit* EditMotDePasse;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // The field's text upper-cased, as on leaving it.
  void EditExit(QLineEdit& Edit);
  void OKBtnClick();

 protected:
  void FormShow() override;
  void FormKeyDown(QKeyEvent& Evenement) override;
  bool eventFilter(QObject* Objet, QEvent* Evenement) override;
};

// The code of the last user who logged in through DemanderLogin, offered when no login is given.
extern std::string DernierCodeLogin;

// The dialog as DemanderLogin shows it, not shown yet (the caller frees it with Detruire): its title
// (Titre, or the connection text with the program's version when empty), the login offered (Login,
// or the last code when none is given and it is not locked), locked when Verrouille.
TPasswordDlg* CreerDialogueLogin(std::string_view Titre, std::string_view Login, bool Verrouille);

// Asks for a code and a password, at most 3 refused attempts (an empty code counts none, nor does a
// check refused for being too early): the user's number, or 0 on Cancel, after 3 refusals or when
// the program stops. Titre empty: the connection text with the program's version. Verrouille: Login
// is shown and cannot be changed.
int32_t DemanderLogin(std::string_view Titre, std::string_view Login, bool Verrouille);

// Modes of ConfirmerMotDePasseUtilisateur.
inline constexpr int32_t ConfirmationSuperviseur = 0;
inline constexpr int32_t ConfirmationAdministrateurPlanning = 1;
inline constexpr int32_t ConfirmationAdministrateur = 2;
// Whether the person who logs in now may act: mode 0 the supervisor only ("SPR" offered, locked);
// mode 1 the supervisor or a user of an administration group on the profile; mode 2 the supervisor
// or a user with the administrator flag. Each refusal is told.
bool ConfirmerMotDePasseUtilisateur(int32_t NumeroProfil, int32_t Mode);

// The failures in a row of each code for the run (users/EchecsMotDePasse.h).
TEchecsMotDePasse& EchecsMotDePasse();

// Checks Code's password unless the code must still wait: then, with nothing checked, the message
// of the delay is shown and the answer is False with Attente set. Counts the outcome.
enum class TypeControleMotDePasse { Accepte, Refuse, Attente };
TypeControleMotDePasse ControlerMotDePasseLimite(std::string_view Code,
                                                 const std::function<bool()>& Verifier);

// The window shown while the server connects to the controller: modeless, centred on the main form.
class TFichePatienceConnexion : public TFiche {
 public:
  TFichePatienceConnexion();

  TTyxPanel* PanelMessage;

  // Puts the text in the panel and shows the window; the caller hides it.
  void Afficher(std::string_view Texte);
};
