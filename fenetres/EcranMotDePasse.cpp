/*
 * Lets a user change a password through four fields that unlock in turn. ControlerEtatEdition
 * derives a level from the entries: 0 for an unknown code, 1 for a known one, 2 once the current
 * password is verified and may be changed, 3 when the new password and its confirmation agree. The
 * key handlers move from field to field, and the current password is checked through the delay
 * shared with the login dialog. BValiderClick sends a modified copy of the user's row and closes
 * the window only if the sending succeeds.
 */
#include "fenetres/EcranMotDePasse.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "fenetres/Connexion.h"
#include "objectdb/localisation/Traduction.h"
#include "fenetres/OutilsFenetresUtilisateurs.h"
#include "runtime/Dialogues.h"
#include "runtime/ProfilProtocole.h"
#include "runtime/Protocole.h"
#include "ui/Police.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"
#include "users/BaseUtilisateurs.h"
#include "users/EntreesBaseUtilisateurs.h"

namespace {

std::string TexteChamp(const QLineEdit& Champ) { return Majuscules1252(DepuisQString(Champ.text())); }

}  // namespace

TEcranMotDePasse::TEcranMotDePasse() {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(223, 259);
  const QFont Police = PoliceKy{"Arial", 13, true}.VersQFont();
  // Each pair takes 50 pixels: the labels stand at 8, 58, 108 and 158, and the last field ends at
  // 158 + 20 + 22 = 200, above the buttons at 222.
  int Y = 8;
  const auto Paire = [&](QLabel*& Libelle, QLineEdit*& Champ, bool MotDePasse) {
    Libelle = new QLabel(this);
    Libelle->setTextFormat(Qt::PlainText);
    Libelle->setFont(Police);
    Libelle->setGeometry(12, Y, 200, 18);
    Champ = new QLineEdit(this);
    Champ->setGeometry(12, Y + 20, 200, 22);
    if (MotDePasse) {
      Champ->setEchoMode(QLineEdit::Password);
      Champ->setMaxLength(TMotDePasse().LongueurMaximale());
    } else {
      Champ->setMaxLength(3);
    }
    Champ->installEventFilter(this);
    QObject::connect(Champ, &QLineEdit::textChanged, this, [this, Champ] {
      ExecuterProtege([this, Champ] {
        // Shown as the users base compares them.
        const QString Majuscule = VersQString(TexteChamp(*Champ));
        // setText emits textChanged again, and that nested call, finding the text already
        // upper-cased, does the rest of the work; hence the return. The cursor is put back because
        // setText moves it to the end, which would disturb typing in the middle.
        if (Majuscule != Champ->text()) {
          const int Curseur = Champ->cursorPosition();
          Champ->setText(Majuscule);
          Champ->setCursorPosition(Curseur);
          return;
        }
        // Editing the code or the current password again asks for the current password again.
        if (Champ == PUserName || Champ == POldPassword) FAncienVerifie = false;
        ControlerEtatEdition();
      });
    });
    Y += 50;
  };
  Paire(LUserName, PUserName, false);
  Paire(LOldPassword, POldPassword, true);
  Paire(LNewPassword, PNewPassword, true);
  Paire(LConfirmation, PConfirmation, true);
  BAnnuler = new QPushButton(this);
  BAnnuler->setGeometry(12, 222, 95, 27);
  BValider = new QPushButton(this);
  BValider->setGeometry(117, 222, 95, 27);
  BValider->setEnabled(false);
  QObject::connect(BAnnuler, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    DefinirModalResult(mrCancel);
  });
  QObject::connect(BValider, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] { BValiderClick(); });
  });
}

void TEcranMotDePasse::FormCreate() {
  LUserName->setText(VersQString(TraduireCle("EcrMotDePasseTCodeUtilisateur") + " :"));
  LOldPassword->setText(VersQString(TraduireCle("EcrMotDePasseOldMotDePasse") + " :"));
  LNewPassword->setText(VersQString(TraduireCle("EcrMotDePasseNewMotDePasse") + " :"));
  LConfirmation->setText(VersQString(TraduireCle("EcrMotDePasseConfirmation") + " :"));
  BAnnuler->setText(VersQString(TraduireCle("SupConstAnnuler")));
  BValider->setText(VersQString(TraduireCle("SupConstValider")));
  DefinirTitre(TraduireCle("EcrMotDePasseTitreFenetre"));
}

void TEcranMotDePasse::FormShow() {
  // -1 equals none of the levels 0 to 3, so the next ControlerEtatEdition sets the fields and the
  // button even when the level comes to 0.
  FNiveau = -1;
  FAncienVerifie = false;
  PUserName->clear();
  PUserName->setEnabled(true);
  ControlerEtatEdition();
  PUserName->setFocus();
  FEssais = 3;
}

bool TEcranMotDePasse::AncienMotDePasseCorrect(std::string_view Texte) const {
  // Reads the users table's current row, so the caller must have placed it on the right user
  // first.
  if (!TableUtilisateurs || !TableUtilisateurs->MotDePasse) return false;
  // A user without a password is verified by leaving the field empty; any text is refused.
  if (EstMotDePasseVide(*TableUtilisateurs->MotDePasse)) return Texte.empty();
  std::string Stocke = Majuscules1252(TableUtilisateurs->MotDePasse->GetTexte());
  // Both sides are upper-cased, so case does not count, and an empty entry never matches a
  // password that is set.
  const bool Egal = !Texte.empty() && Stocke == Majuscules1252(Texte);
  std::fill(Stocke.begin(), Stocke.end(), '\0');
  return Egal;
}

void TEcranMotDePasse::ControlerEtatEdition() {
  // Clearing a field below emits textChanged, which leads back here; the flag stops that nested
  // call from computing a level while the fields are half updated.
  if (FApplication) return;
  FApplication = true;
  const std::string Code = TexteChamp(*PUserName);
  int32_t Niveau = 0;
  if (!Code.empty() && TrouverUtilisateurParCode(Code)) {
    Niveau = 1;
    // The verification holds only for the code it was made with, and the row must also allow the
    // change.
    if (FAncienVerifie && FCodeVerifie == Code && TableUtilisateurs->MotDePasseModifiable != 0) {
      Niveau = 2;
      // Two empty fields agree too, so level 3 is reached at once and an empty new password can be
      // validated. Typing "A" in the new password falls back to 2, and "A" in the confirmation
      // returns to 3.
      if (PNewPassword->text() == PConfirmation->text()) Niveau = 3;
    }
  }
  if (Niveau != FNiveau) {
    FNiveau = Niveau;
    const auto Appliquer = [](QLineEdit& Champ, bool Actif) {
      // A field that locks also loses its text: changing to an unknown code empties the three
      // password fields.
      if (!Actif) Champ.clear();
      Champ.setEnabled(Actif);
    };
    Appliquer(*POldPassword, Niveau >= 1);
    Appliquer(*PNewPassword, Niveau >= 2);
    Appliquer(*PConfirmation, Niveau >= 2);
    BValider->setEnabled(Niveau == 3);
  }
  FApplication = false;
}

bool TEcranMotDePasse::PUserNameKeyPress(const QKeyEvent& Touche) {
  // The filter runs before the key enters the field, so this is the text without the current key.
  // A code whose password may not be changed is therefore refused at the key after its last
  // letter, Enter for instance.
  const std::string Code = TexteChamp(*PUserName);
  if (!Code.empty() && TrouverUtilisateurParCode(Code) && TableUtilisateurs->MotDePasseModifiable == 0) {
    InformerUtilisateur(TraduireCle("EcrMotDePasseNonModifiable"));
    DefinirModalResult(mrCancel);
    return true;
  }
  if (!EstEntree(Touche)) return false;
  if (POldPassword->isEnabled()) POldPassword->setFocus();
  // Enter is consumed even when the code is unknown; the focus then stays here because the next
  // field is disabled.
  return true;
}

bool TEcranMotDePasse::POldPasswordKeyPress(const QKeyEvent& Touche) {
  if (!EstEntree(Touche)) return false;
  const std::string Code = TexteChamp(*PUserName);
  // Already verified and unchanged since, so Enter only moves on, without a second check.
  if (FNiveau >= 2) {
    PNewPassword->setFocus();
    return true;
  }
  TypeControleMotDePasse Controle = TypeControleMotDePasse::Refuse;
  if (FNiveau >= 1) {
    std::string Texte = TexteChamp(*POldPassword);
    Controle = ControlerMotDePasseLimite(Code, [&] {
      // The lookup places the table on the row that AncienMotDePasseCorrect compares with.
      return TrouverUtilisateurParCode(Code) && AncienMotDePasseCorrect(Texte);
    });
    std::fill(Texte.begin(), Texte.end(), '\0');
  }
  // The delay message has already been shown, and this try does not reduce FEssais.
  if (Controle == TypeControleMotDePasse::Attente) return true;
  if (Controle == TypeControleMotDePasse::Accepte) {
    // Both must be set before ControlerEtatEdition, which needs them to reach level 2 and enable
    // the new password.
    FAncienVerifie = true;
    FCodeVerifie = Code;
    ControlerEtatEdition();
    if (FNiveau >= 2) {
      PNewPassword->setFocus();
    } else {
      // Right, but locked by an administrator.
      InformerUtilisateur(TraduireCle("EcrMotDePasseNonModifiable"));
      DefinirModalResult(mrCancel);
    }
    return true;
  }
  InformerUtilisateur(TraduireCle("EcrMotDePasseActuelIncorrect"));
  // FormShow sets 3 tries, so the third refusal of one showing cancels the window.
  if (--FEssais <= 0) DefinirModalResult(mrCancel);
  return true;
}

bool TEcranMotDePasse::PNewPasswordKeyPress(const QKeyEvent& Touche) {
  if (!EstEntree(Touche)) return false;
  PConfirmation->setFocus();
  return true;
}

bool TEcranMotDePasse::PConfirmationKeyPress(const QKeyEvent& Touche) {
  if (!EstEntree(Touche)) return false;
  if (FNiveau == 3)
    BValiderClick();
  else
    InformerUtilisateur(TraduireCle("EcrMotDePasseConfirmationIncorrecte"));
  return true;
}

void TEcranMotDePasse::BValiderClick() {
  // The row is looked up again by the verified code, because the copy below is taken from the
  // table's current row.
  if (FNiveau != 3 || !TrouverUtilisateurParCode(FCodeVerifie)) return;
  std::string Nouveau = TexteChamp(*PNewPassword);
  // The row keeps its own holder: the controller's order, when it comes back, changes it.
  TMotDePasse Detenteur(Nouveau.empty() ? std::string_view(MarqueurSansMotDePasse) : std::string_view(Nouveau));
  std::fill(Nouveau.begin(), Nouveau.end(), '\0');
  // The other fields are sent as they stand in the row. Copie only points to Detenteur, which must
  // stay alive until the sending call returns.
  TypeUtilisateur Copie = *TableUtilisateurs;
  Copie.MotDePasse = &Detenteur;
  // On failure the window stays open with its entries, so the user can validate again.
  if (!EnregistrerUtilisateurDistant(Copie)) {
    InformerUtilisateur(TraduireCle("NetUserEnvoiControleurImpossible"));
    return;
  }
  DefinirModalResult(mrOk);
}

void TEcranMotDePasse::FormKeyDown(QKeyEvent& Evenement) {
  if (Evenement.key() == Qt::Key_Escape) {
    DefinirModalResult(mrCancel);
    return;
  }
  TFiche::FormKeyDown(Evenement);
}

bool TEcranMotDePasse::eventFilter(QObject* Objet, QEvent* Evenement) {
  if (Evenement->type() != QEvent::KeyPress) return TFiche::eventFilter(Objet, Evenement);
  const auto& Touche = static_cast<const QKeyEvent&>(*Evenement);
  bool Traite = false;
  ExecuterProtege([&] {
    if (Touche.key() == Qt::Key_Escape) {
      DefinirModalResult(mrCancel);
      Traite = true;
    } else if (Objet == PUserName) {
      Traite = PUserNameKeyPress(Touche);
    } else if (Objet == POldPassword) {
      Traite = POldPasswordKeyPress(Touche);
    } else if (Objet == PNewPassword) {
      Traite = PNewPasswordKeyPress(Touche);
    } else if (Objet == PConfirmation) {
      Traite = PConfirmationKeyPress(Touche);
    }
  });
  // Returning true keeps a handled key from the field; the others go on to the base filter and are
  // typed normally.
  return Traite || TFiche::eventFilter(Objet, Evenement);
}

void TEcranMotDePasse::ViderMotsDePasse() {
  for (QLineEdit* Champ : {POldPassword, PNewPassword, PConfirmation}) Champ->clear();
}

void TEcranMotDePasse::hideEvent(QHideEvent* Evenement) {
  // With the flag raised, the clearing does not recompute the level; FormShow does that at the
  // next showing.
  FApplication = true;
  ViderMotsDePasse();
  FApplication = false;
  // The next showing must ask for the current password again.
  FAncienVerifie = false;
  TFiche::hideEvent(Evenement);
}
