/*
 * Asks for a code and a password in a modal dialog, checks them against the users base and answers
 * with the user's number. DemanderLogin builds the dialog through CreerDialogueLogin and passes
 * each attempt to ControlerMotDePasseLimite, which applies the shared delay between failures.
 * ConfirmerMotDePasseUtilisateur logs a person in that way, then tests their rights for the
 * requested mode. Several steps read the users table's current row, so the lookup that places it
 * must come just before them. A small separate window shows a waiting message.
 */
#include "fenetres/Connexion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

#include "base/VersionProgramme.h"
#include "network/VxServeur.h"
#include "objectdb/localisation/Traduction.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "ui/CadreFenetre.h"
#include "ui/Panneaux.h"
#include "ui/Police.h"
#include "ui/Protection.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"
#include "users/EntreesBaseUtilisateurs.h"

std::string DernierCodeLogin;

namespace {

QFont PoliceChamps() { return PoliceKy{"Arial", 12, true}.VersQFont(); }

}  // namespace

// ---- TPasswordDlg ---------------------------------------------------------------------------------

TPasswordDlg::TPasswordDlg() {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(208, 135);
  Label2 = new QLabel(this);
  Label2->setGeometry(8, 10, 190, 16);
  EditLogin = new QLineEdit(this);
  EditLogin->setGeometry(8, 28, 60, 22);
  EditLogin->setMaxLength(3);
  EditLogin->setFont(PoliceChamps());
  Label1 = new QLabel(this);
  Label1->setGeometry(8, 56, 190, 16);
  EditMotDePasse = new QLineEdit(this);
  EditMotDePasse->setGeometry(8, 74, 192, 22);
  EditMotDePasse->setEchoMode(QLineEdit::Password);
  EditMotDePasse->setFont(PoliceChamps());
  OKBtn = new QPushButton(this);
  OKBtn->setGeometry(24, 104, 75, 25);
  CancelBtn = new QPushButton(this);
  CancelBtn->setGeometry(109, 104, 75, 25);
  for (QLabel* L : {Label2, Label1}) L->setTextFormat(Qt::PlainText);
  // The fields and buttons are watched so that eventFilter sees their keys, focus losses and
  // presses before the widgets do.
  for (QObject* O : std::initializer_list<QObject*>{EditLogin, EditMotDePasse, OKBtn, CancelBtn})
    O->installEventFilter(this);
  QObject::connect(OKBtn, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] {
      // Both fields are upper-cased before the dialog ends; an exception there would skip the mrOk
      // and leave the dialog unanswered.
      OKBtnClick();
      DefinirModalResult(mrOk);
    });
  });
  QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    DefinirModalResult(mrCancel);
  });
  EncadrerFenetre(*this);
}

void TPasswordDlg::FormShow() {
  // CreerDialogueLogin sets a title beforehand, so this default serves a dialog made without one.
  if (Titre().empty()) DefinirTitre(TraduireCle("NetUserTitreFenetre"));
  Label2->setText(VersQString(TraduireCle("NetUserCode") + " :"));
  Label1->setText(VersQString(TraduireCle("NetUserMotDePasse") + " :"));
  OKBtn->setText(VersQString(TraduireCle("NetUserValider")));
  CancelBtn->setText(VersQString(TraduireCle("NetUserAnnuler")));
  // Each showing starts with an empty password. The focus goes to the code only if it is editable
  // and empty; with a locked or prefilled code it goes straight to the password.
  EditMotDePasse->clear();
  (EditLogin->isEnabled() && EditLogin->text().isEmpty() ? EditLogin : EditMotDePasse)->setFocus();
}

void TPasswordDlg::EditExit(QLineEdit& Edit) {
  // A disabled field holds a locked login, which stays as the caller gave it.
  if (Edit.isEnabled()) Edit.setText(VersQString(Majuscules1252(DepuisQString(Edit.text()))));
}

void TPasswordDlg::OKBtnClick() {
  EditExit(*EditLogin);
  EditExit(*EditMotDePasse);
}

void TPasswordDlg::FormKeyDown(QKeyEvent& Evenement) {
  if (Evenement.key() == Qt::Key_Escape) {
    DefinirModalResult(mrCancel);
    return;
  }
  TFiche::FormKeyDown(Evenement);
}

bool TPasswordDlg::eventFilter(QObject* Objet, QEvent* Evenement) {
  bool Avale = false;
  ExecuterProtege([&] {
    if (Evenement->type() == QEvent::FocusOut && (Objet == EditLogin || Objet == EditMotDePasse)) {
      EditExit(*static_cast<QLineEdit*>(Objet));
    } else if (Evenement->type() == QEvent::KeyPress && (Objet == EditLogin || Objet == EditMotDePasse)) {
      auto& Touche = static_cast<QKeyEvent&>(*Evenement);
      // Enter in the code moves on to the password; in the password it validates, as OK.
      if (EstEntree(Touche)) {
        if (Objet == EditLogin)
          EditMotDePasse->setFocus();
        else
          OKBtn->click();
        // Marked as handled so that the field does not also receive an Enter that has already
        // moved the focus or validated.
        Avale = true;
      } else if (Touche.key() == Qt::Key_Escape) {
        DefinirModalResult(mrCancel);
        Avale = true;
      }
    } else if (Evenement->type() == QEvent::MouseButtonPress && (Objet == OKBtn || Objet == CancelBtn)) {
      // Avale stays false here, so the press still goes on to the button and can become a click.
      TerminerSaisie(false);
    }
  });
  return Avale || TFiche::eventFilter(Objet, Evenement);
}

// ---- Failures ---------------------------------------------------------------------------------------

TEchecsMotDePasse& EchecsMotDePasse() {
  static TEchecsMotDePasse Echecs;
  return Echecs;
}

TypeControleMotDePasse ControlerMotDePasseLimite(std::string_view Code, const std::function<bool()>& Verifier) {
  // While a delay runs, Verifier is not called and neither Succes nor Echec is reached, so asking
  // too early does not add a failure.
  if (const int64_t Reste = EchecsMotDePasse().SecondesRestantes(Code); Reste > 0) {
    InformerUtilisateur(FormaterTexte(TraduireCle("EcrMotDePasseEssaiTropTot"), {Reste}));
    return TypeControleMotDePasse::Attente;
  }
  // Whatever makes Verifier answer false counts as a failure of this code, not only a wrong
  // password.
  if (Verifier()) {
    EchecsMotDePasse().Succes(Code);
    return TypeControleMotDePasse::Accepte;
  }
  EchecsMotDePasse().Echec(Code);
  return TypeControleMotDePasse::Refuse;
}

// ---- DemanderLogin ----------------------------------------------------------------------------------

TPasswordDlg* CreerDialogueLogin(std::string_view Titre, std::string_view Login, bool Verrouille) {
  TPasswordDlg* Dialogue = TFiche::Creer<TPasswordDlg>();
  if (!Titre.empty()) {
    Dialogue->DefinirTitre(Titre);
  } else {
    const TypeVersion Version = VersionProgramme();
    // The translated format receives the version's text first, then its four numbers, so a
    // translation must keep to that order of arguments.
    Dialogue->DefinirTitre(FormaterTexte(TraduireCle("NetUserFormatConnexion"),
                                         {Version.Texte, static_cast<int64_t>(Version.Majeur),
                                          static_cast<int64_t>(Version.Mineur), static_cast<int64_t>(Version.Release),
                                          static_cast<int64_t>(Version.Build)}));
  }
  Dialogue->EditLogin->setText(VersQString(Login));
  if (Verrouille) {
    // A locked login loses its frame and takes the button colour as background. Disabling it also
    // makes FormShow choose the password field and EditExit leave the text alone.
    Dialogue->EditLogin->setFrame(false);
    QPalette Palette = Dialogue->EditLogin->palette();
    Palette.setColor(QPalette::Base, Palette.color(QPalette::Button));
    Palette.setColor(QPalette::Disabled, QPalette::Base, Palette.color(QPalette::Button));
    Dialogue->EditLogin->setPalette(Palette);
    Dialogue->EditLogin->setEnabled(false);
  } else if (Login.empty()) {
    Dialogue->EditLogin->setText(VersQString(DernierCodeLogin));
  }
  return Dialogue;
}

int32_t DemanderLogin(std::string_view Titre, std::string_view Login, bool Verrouille) {
  TPasswordDlg* Dialogue = CreerDialogueLogin(Titre, Login, Verrouille);
  // Frees the dialog on each way out of the function, the returns inside the loop and exceptions
  // included.
  struct TLiberation {
    TPasswordDlg* D;
    ~TLiberation() { D->Detruire(); }
  } Liberation{Dialogue};

  if (!Verrouille) {
    // A press still in progress elsewhere (the button that asked) ends before the dialog shows.
    if (QWidget* Capture = QWidget::mouseGrabber()) {
      // sendEvent delivers at once, so the grabbing widget has handled the release before
      // MontrerModal runs.
      QMouseEvent Relache(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      QApplication::sendEvent(Capture, &Relache);
    }
  }

  // The loop header does not advance Essais: only a refusal reaches the increment at the bottom.
  // Two wrong passwords with an empty code between them give Essais = 2, and one more attempt
  // remains.
  for (int Essais = 0; Essais < 3;) {
    if (Dialogue->MontrerModal() != mrOk) return 0;
    const std::string Code = Majuscules1252(DepuisQString(Dialogue->EditLogin->text()));
    std::string MotDePasse = Majuscules1252(DepuisQString(Dialogue->EditMotDePasse->text()));
    Dialogue->EditMotDePasse->clear();
    if (Code.empty()) continue;
    // Becomes false only when the password was right but the user is not assigned to the current
    // profile; this selects the message shown after a refusal.
    bool Affecte = true;
    const TypeControleMotDePasse Controle = ControlerMotDePasseLimite(Code, [&] {
      TypeResultatReponseLogin Resultat{};
      // The order matters: once the password is accepted, the lookup by code places the users
      // table on that user's row, from which the code and number are read after acceptance.
      if (!VerifierMotDePasseUtilisateur(Code, MotDePasse, Resultat) || !TrouverUtilisateurParCode(Code)) return false;
      // Profile 0 skips the assignment test. An unassigned user is answered as a refusal, so it
      // uses up an attempt and counts in the delay of that code.
      Affecte = NumeroProfilCourant == 0 || EstAffecteAuProfilServeur(NumeroProfilCourant);
      return Affecte;
    });
    std::fill(MotDePasse.begin(), MotDePasse.end(), '\0');
    if (Controle == TypeControleMotDePasse::Attente) continue;
    if (Controle == TypeControleMotDePasse::Accepte) {
      // Taken from the row found rather than from the typed text, then offered by the next
      // unlocked dialog that is given no login.
      DernierCodeLogin = TableUtilisateurs->Code.Texte();
      CodeUtilisateurCourant.Definir(DernierCodeLogin);
      return TableUtilisateurs->Numero;
    }
    ++Essais;
    InformerUtilisateur(TraduireCle(Affecte ? "NetUserLoginIncorrect" : "NetUserUtilisateurAffecteAAucunProfilsUtilisdation"));
  }
  return 0;
}

bool ConfirmerMotDePasseUtilisateur(int32_t NumeroProfil, int32_t Mode) {
  const int32_t Numero = DemanderLogin(TraduireCle("NetUserConfirmationMotDePasse"),
                                       Mode == ConfirmationSuperviseur ? CodeSuperviseur : "",
                                       Mode == ConfirmationSuperviseur);
  // DemanderLogin returns only a number, so the row is looked up again before its code and
  // administrator flag are read.
  if (Numero == 0 || !TrouverUtilisateur(Numero)) return false;
  const std::string Code = TableUtilisateurs->Code.Texte();
  // The supervisor passes before the mode is considered, whatever the profile. Anyone else reaches
  // the switch, where mode 0 and unknown modes fall to the default and are refused.
  if (Code == CodeSuperviseur) return true;
  // Builds the sentence around the user's code and returns false, so that a case can refuse in a
  // single return.
  const auto Refus = [&](const char* Cle) {
    InformerUtilisateur(TraduireCle("NetUserUtilisateurLUtilisateur") + " " + Code + " " + TraduireCle(Cle));
    return false;
  };
  switch (Mode) {
    case ConfirmationAdministrateurPlanning:
      if (!TrouverGroupeUtilisateurSurProfil(Numero, NumeroProfil))
        return Refus("NetUserUtilisateurSansDoitsPourceServeur");
      // Being in a group on the profile is not enough: the group just found must also be of the
      // administration kind.
      if (TableGroupesUtilisateurs->Genre() == GGU_Administration) return true;
      InformerUtilisateur(TraduireCle("NetUserUtilisateurNonAutorise"));
      return false;
    case ConfirmationAdministrateur:
      if (TableUtilisateurs->Administrateur != 0) return true;
      return Refus("NetUserUtilisateurNEstPasAdministrateur");
    default:
      return false;
  }
}

// ---- TFichePatienceConnexion ------------------------------------------------------------------------

TFichePatienceConnexion::TFichePatienceConnexion() {
  // Unlike the login dialog, this window asks for no close button, since the program decides when
  // it goes.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(353, 38);
  PanelMessage = new TTyxPanel(this);
  PanelMessage->setGeometry(0, 0, 353, 38);
  PanelMessage->DefinirBorderWidth(8);
  PanelMessage->DefinirPolice(PoliceKy{"Arial", 13, false});
  // Shown until Afficher replaces it with the caller's text.
  PanelMessage->DefinirCaption("Connexion au Contr\xF4leur CORVALA en cours ...");
  DefinirTitre(TraduireCle("EcrConnexionEnCoursPatientez"));
}

void TFichePatienceConnexion::Afficher(std::string_view Texte) {
  PanelMessage->DefinirCaption(Texte);
  show();
  // show() does not bring forward a window that is already visible, so it is raised as well.
  raise();
}
