/*
 * Collects a code, a login and a password and hands them to the main server object, which carries
 * on from there through a state change. The constructor builds the widgets, FormCreate gives them
 * their texts and signals, and FormShow prepares the fields at each showing. The buttons, Enter,
 * Escape and the closing of the window lead to the two click handlers. These hide the window
 * instead of destroying it, so the code and login typed stay in their fields for the next showing.
 */
#include "server/console/FicheLoginControleur.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "objectdb/localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "server/FormServeurPrincipal.h"
#include "ui/CadreFenetre.h"
#include "ui/Police.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"

TFicheLoginControleur::TFicheLoginControleur(TFormServeurPrincipalNouveau* Serveur) : FServeur(Serveur) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(260, 190);
  const QFont Police = PoliceKy{"Arial", 12, true}.VersQFont();
  LabelCode = new QLabel(this);
  LabelCode->setGeometry(10, 10, 240, 16);
  EditCode = new QLineEdit(this);
  EditCode->setGeometry(10, 28, 60, 22);
  EditCode->setMaxLength(3);
  EditCode->setFont(Police);
  LabelLogin = new QLabel(this);
  LabelLogin->setGeometry(10, 56, 240, 16);
  EditLogin = new QLineEdit(this);
  EditLogin->setGeometry(10, 74, 240, 22);
  EditLogin->setMaxLength(30);
  EditLogin->setFont(Police);
  LabelMotDePasse = new QLabel(this);
  LabelMotDePasse->setGeometry(10, 102, 240, 16);
  EditMotDePasse = new QLineEdit(this);
  EditMotDePasse->setGeometry(10, 120, 240, 22);
  EditMotDePasse->setEchoMode(QLineEdit::Password);
  EditMotDePasse->setFont(Police);
  BtnValider = new QPushButton(this);
  BtnValider->setGeometry(40, 154, 85, 26);
  BtnAnnuler = new QPushButton(this);
  BtnAnnuler->setGeometry(135, 154, 85, 26);
  for (QLabel* L : {LabelCode, LabelLogin, LabelMotDePasse}) L->setTextFormat(Qt::PlainText);
  EncadrerFenetre(*this);
}

void TFicheLoginControleur::FormCreate() {
  DefinirTitre(TraduireCle(CLE("KyServeurLoginControleurTitre")));
  LabelCode->setText(VersQString(TraduireCle("NetUserCode") + " :"));
  LabelLogin->setText(VersQString(TraduireCle(CLE("KyServeurLoginControleurIdentifiant")) + " :"));
  LabelMotDePasse->setText(VersQString(TraduireCle("NetUserMotDePasse") + " :"));
  BtnValider->setText(VersQString(TraduireCle("NetUserValider")));
  BtnAnnuler->setText(VersQString(TraduireCle("NetUserAnnuler")));
  // The code as the users base compares it.
  QObject::connect(EditCode, &QLineEdit::textEdited, this, [this](const QString& Texte) {
    const QString Majuscules = VersQString(Majuscules1252(DepuisQString(Texte)));
    // setText puts the cursor at the end, hence the saved position: "b" typed inside "AC" gives
    // "AbC" with the cursor at 2, and it stays at 2 in "ABC". setText does not emit textEdited, so
    // this handler does not call itself.
    if (Majuscules != Texte) {
      const int Curseur = EditCode->cursorPosition();
      EditCode->setText(Majuscules);
      EditCode->setCursorPosition(Curseur);
    }
  });
  QObject::connect(BtnValider, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] { BtnValiderClick(); });
  });
  QObject::connect(BtnAnnuler, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] { BtnAnnulerClick(); });
  });
  // Enter in a field validates, as the Valider button.
  for (QLineEdit* Edit : {EditCode, EditLogin, EditMotDePasse})
    QObject::connect(Edit, &QLineEdit::returnPressed, this, [this] {
      const TAppel Appel(this);
      ExecuterProtege([this] { BtnValiderClick(); });
    });
}

// The main object's code and login fill a field only when it is empty, so what was typed before a
// cancel is kept. The focus goes to the first empty field in the order code, login, and otherwise
// to the password.
void TFicheLoginControleur::FormShow() {
  EditMotDePasse->clear();
  if (FServeur) {
    if (EditCode->text().isEmpty()) EditCode->setText(VersQString(FServeur->CodeApplication));
    if (EditLogin->text().isEmpty()) EditLogin->setText(VersQString(FServeur->Login));
  }
  (EditCode->text().isEmpty() ? EditCode : EditLogin->text().isEmpty() ? EditLogin : EditMotDePasse)->setFocus();
}

void TFicheLoginControleur::BtnValiderClick() {
  // Upper-cased again because FormShow fills the field with setText, which does not go through the
  // textEdited handler.
  const std::string Code = Majuscules1252(DepuisQString(EditCode->text()));
  const std::string Login = DepuisQString(EditLogin->text());
  if (Code.empty() || Login.empty()) {
    (Code.empty() ? EditCode : EditLogin)->setFocus();
    return;
  }
  // The password is copied before the field is cleared; hide() also clears it, through hideEvent.
  const std::string MotDePasse = DepuisQString(EditMotDePasse->text());
  EditMotDePasse->clear();
  hide();
  if (!FServeur) return;
  FServeur->CodeApplication = Code;
  FServeur->Login = Login;
  FServeur->MotDePasse = MotDePasse;
  FServeur->LoginConnu = true;
  // The state changes last, so that whatever reacts to LoginSaisi finds the code, login and
  // password already in place.
  FServeur->ChangerEtat(TypeEtatServeurPrincipal::LoginSaisi);
}

void TFicheLoginControleur::BtnAnnulerClick() {
  EditMotDePasse->clear();
  hide();
  if (FServeur) FServeur->SuspendreParOperateur();
}

void TFicheLoginControleur::FormKeyDown(QKeyEvent& Evenement) {
  if (Evenement.key() == Qt::Key_Escape) {
    BtnAnnulerClick();
    return;
  }
  TFiche::FormKeyDown(Evenement);
}

// Also covers a hide that comes from neither button.
void TFicheLoginControleur::hideEvent(QHideEvent* Evenement) {
  EditMotDePasse->clear();
  TFiche::hideEvent(Evenement);
}

void TFicheLoginControleur::closeEvent(QCloseEvent* Evenement) {
  // Closing the window is cancelling the login.
  Evenement->ignore();
  // The refused event leaves the window alone, so it is BtnAnnulerClick that hides it.
  ExecuterProtege([this] { BtnAnnulerClick(); });
}
