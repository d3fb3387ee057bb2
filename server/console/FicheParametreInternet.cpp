/*
 * Builds the mail settings form in code and moves one settings record between the store and the
 * fields. FormCreate reads the store and hands the record to Afficher, which fills the widgets;
 * FormDestroy goes the other way through LireFormulaire and then writes the store. The record in
 * RegistreParamInternet stays alive between the two, because it is the source of a password nobody
 * edited. Both the button and the window's own close pass through FormCloseQuery. The main panel
 * may sit in another window meanwhile, so it is brought home before the fields are read for the
 * last time.
 */
#include "server/console/FicheParametreInternet.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "ui/Panneaux.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

TFicheParametreInternet* FicheParametreInternet = nullptr;

namespace {

// The strip under the panel is 459 - 411 = 48 pixels high. The button, 25 high and 12 above the
// bottom edge, starts at 422, so it clears the panel by 11; change these heights together.
constexpr int LargeurFiche = 552;
constexpr int HauteurFiche = 459;
// The main panel leaves the bottom strip to the button.
constexpr int HauteurPanneau = 411;
constexpr int MargePanneau = 8;
// The three groups and two spacers stack to 104 + 16 + 144 + 16 + 88 = 368 pixels, which leaves 43
// of the panel's 411 for its border. A taller group must fit in that remainder.
constexpr int HauteurEspace = 16;
constexpr int LongueurMotDePasse = 12;
// Where the fields start in their group, and in a panel inside a group.
constexpr int XChamp = 200;
// Fields inside a nested panel are placed at XChamp - XPanneau = 176 in the panel's coordinates,
// so they land at 24 + 176 = 200, in line with the fields placed directly in the group.
constexpr int XPanneau = 24;

// "*" for every character of the password, whatever the style draws by default.
class TStyleEtoile : public QProxyStyle {
 public:
  int styleHint(StyleHint Indice, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* Retour) const override {
    // Only this hint is answered here; all the others go on to the proxied style, so the field
    // otherwise looks like its neighbours.
    if (Indice == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(Indice, Option, Widget, Retour);
  }
};

// A field's label from X up to 8 pixels before the field, which starts at XDuChamp in the same parent.
QLabel* LibelleDeChamp(QWidget* Parent, int X, int Y, int XDuChamp = XChamp) {
  // Plain text keeps a translation containing "<" or "&" from being read as markup. The width
  // follows from the field: with X = 12 and a field at 200 it is 200 - 12 - 8 = 180.
  auto* Libelle = new QLabel(Parent);
  Libelle->setTextFormat(Qt::PlainText);
  Libelle->setGeometry(X, Y + 2, XDuChamp - X - 8, 18);
  return Libelle;
}

QLineEdit* NouveauChamp(QWidget* Parent, int X, int Y, int Largeur) {
  auto* Champ = new QLineEdit(Parent);
  Champ->setGeometry(X, Y, Largeur, 21);
  return Champ;
}

// A panel without a bevel is invisible. It serves to group children, so that one setEnabled on it
// greys the labels and fields it holds.
TTyxPanel* NouveauPanneauSimple(QWidget* Parent) {
  auto* Panneau = new TTyxPanel(Parent);
  Panneau->DefinirBevelOuter(TypeBiseau::bvNone);
  return Panneau;
}

void Legender(QLabel* Libelle, const char* Cle) { Libelle->setText(VersQString(TraduireCle(Cle))); }

}  // namespace

// Creates the widgets and their connections only; texts and values wait for FormCreate. Qt parents
// own every widget, so nothing is deleted by hand.
TFicheParametreInternet::TFicheParametreInternet() {
  setObjectName(QStringLiteral("FicheParametreInternet"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(LargeurFiche, HauteurFiche);

  PanelPrincipal = NouveauPanneauSimple(this);
  PanelPrincipal->DefinirBorderWidth(MargePanneau);
  PanelPrincipal->setGeometry(0, 0, LargeurFiche, HauteurPanneau);
  TDispositionAlignee& Disposition = PanelPrincipal->Disposition();

  GroupBoxUtilisateur = new QGroupBox(PanelPrincipal);
  GroupBoxUtilisateur->resize(LargeurFiche, 104);
  LabelNom = LibelleDeChamp(GroupBoxUtilisateur, 12, 22);
  EditName = NouveauChamp(GroupBoxUtilisateur, XChamp, 22, 300);
  LabelEmail = LibelleDeChamp(GroupBoxUtilisateur, 12, 48);
  EditEmail = NouveauChamp(GroupBoxUtilisateur, XChamp, 48, 300);
  LabelReponse = LibelleDeChamp(GroupBoxUtilisateur, 12, 74);
  EditReplyTo = NouveauChamp(GroupBoxUtilisateur, XChamp, 74, 300);
  Disposition.Ajouter(GroupBoxUtilisateur, TypeAlignement::alTop);

  PanelEspaceHaut = NouveauPanneauSimple(PanelPrincipal);
  PanelEspaceHaut->resize(LargeurFiche, HauteurEspace);
  Disposition.Ajouter(PanelEspaceHaut, TypeAlignement::alTop);

  GroupBoxServeur = new QGroupBox(PanelPrincipal);
  GroupBoxServeur->resize(LargeurFiche, 144);
  LabelSmtp = LibelleDeChamp(GroupBoxServeur, 12, 22);
  EditSmtp = NouveauChamp(GroupBoxServeur, XChamp, 22, 300);
  LabelPortSmtp = LibelleDeChamp(GroupBoxServeur, 12, 48);
  EditPortSmtp = NouveauChamp(GroupBoxServeur, XChamp, 48, 60);
  CheckBoxRequiertAuthentification = new QCheckBox(GroupBoxServeur);
  CheckBoxRequiertAuthentification->setGeometry(12, 74, 480, 20);
  PanelAuthentificationSMTP = NouveauPanneauSimple(GroupBoxServeur);
  PanelAuthentificationSMTP->setGeometry(XPanneau, 96, 480, 44);
  LabelNomCompte = LibelleDeChamp(PanelAuthentificationSMTP, 0, 0, XChamp - XPanneau);
  EditNomCompteSMTP = NouveauChamp(PanelAuthentificationSMTP, XChamp - XPanneau, 0, 200);
  LabelMotDePasse = LibelleDeChamp(PanelAuthentificationSMTP, 0, 23, XChamp - XPanneau);
  EditMotDePasseSMTP = NouveauChamp(PanelAuthentificationSMTP, XChamp - XPanneau, 23, 120);
  // setStyle does not take ownership of a style, so the field is made its parent and frees it.
  auto* Etoile = new TStyleEtoile;
  Etoile->setParent(EditMotDePasseSMTP);
  EditMotDePasseSMTP->setStyle(Etoile);
  // Password mode also keeps the text from being copied or dragged out.
  EditMotDePasseSMTP->setEchoMode(QLineEdit::Password);
  // Removes the field's own right-click menu.
  EditMotDePasseSMTP->setContextMenuPolicy(Qt::NoContextMenu);
  EditMotDePasseSMTP->setMaxLength(LongueurMotDePasse);
  Disposition.Ajouter(GroupBoxServeur, TypeAlignement::alTop);

  PanelEspaceBas = NouveauPanneauSimple(PanelPrincipal);
  PanelEspaceBas->resize(LargeurFiche, HauteurEspace);
  Disposition.Ajouter(PanelEspaceBas, TypeAlignement::alTop);

  GroupBoxProxy = new QGroupBox(PanelPrincipal);
  GroupBoxProxy->resize(LargeurFiche, 88);
  CBProxy = new QCheckBox(GroupBoxProxy);
  CBProxy->setGeometry(12, 20, 480, 20);
  PanelProxy = NouveauPanneauSimple(GroupBoxProxy);
  PanelProxy->setGeometry(XPanneau, 42, 480, 44);
  LabelAdresseProxy = LibelleDeChamp(PanelProxy, 0, 0, XChamp - XPanneau);
  EditAdresseProxy = NouveauChamp(PanelProxy, XChamp - XPanneau, 0, 276);
  LabelPortProxy = LibelleDeChamp(PanelProxy, 0, 23, XChamp - XPanneau);
  EditPortProxy = NouveauChamp(PanelProxy, XChamp - XPanneau, 23, 60);
  Disposition.Ajouter(GroupBoxProxy, TypeAlignement::alTop);

  // Child of the window and not of the main panel, so it stays here when a host borrows the panel.
  ButtonValider = new QPushButton(this);
  ButtonValider->setGeometry(LargeurFiche - 8 - 95, HauteurFiche - 12 - 25, 95, 25);
  ButtonValider->setDefault(true);

  // Any change of a box, by the mouse or the keyboard, enables or disables its panel.
  QObject::connect(CheckBoxRequiertAuthentification, &QCheckBox::toggled, this, [this](bool Coche) {
    // The toggled signal also fires when setChecked changes the state in code, but not when the
    // state is already the one asked for. Afficher therefore sets the panels itself.
    ExecuterProtege([this, Coche] { PanelAuthentificationSMTP->setEnabled(Coche); });
  });
  QObject::connect(CBProxy, &QCheckBox::toggled, this,
                   [this](bool Coche) { ExecuterProtege([this, Coche] { PanelProxy->setEnabled(Coche); }); });
  QObject::connect(ButtonValider, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] { ValiderClick(); });
  });
}

void TFicheParametreInternet::FormCreate() {
  DefinirTitre(TraduireCle("ParametresInternetTitre"));
  GroupBoxUtilisateur->setTitle(VersQString(TraduireCle("ParametresInternetInformationsUtilisateur")));
  Legender(LabelNom, "ParametresInternetNom");
  Legender(LabelEmail, "ParametresInternetEmail");
  Legender(LabelReponse, "ParametresInternetReply");
  GroupBoxServeur->setTitle(VersQString(TraduireCle("ParametresInternetServeurSortant")));
  // Said where the server is chosen: a server without TLS is refused unless the setting allows it.
  GroupBoxServeur->setToolTip(VersQString(TraduireCle("ParametresInternetChiffrementRequis")).toHtmlEscaped());
  Legender(LabelSmtp, "ParametresInternetServeurSMTP");
  Legender(LabelPortSmtp, "ParametresInternetPortSMTP");
  CheckBoxRequiertAuthentification->setText(VersQString(TraduireCle("ParametresInternetRequiertAuthentification")));
  Legender(LabelNomCompte, "ParametresInternetNomCompte");
  Legender(LabelMotDePasse, "ParametresInternetMotDePasse");
  GroupBoxProxy->setTitle(VersQString(TraduireCle("ParametresInternetConfigurationProxy")));
  CBProxy->setText(VersQString(TraduireCle("ParametresInternetUtiliserProxy")));
  Legender(LabelAdresseProxy, "ParametresInternetServeurProxy");
  Legender(LabelPortProxy, "ParametresInternetPortProxy");
  ButtonValider->setText(VersQString(TraduireCle("ParametresInternetValider")));

  // The store must be read before Afficher, which shows whatever the record then holds.
  RegistreParamInternet.Initialiser();
  Afficher(RegistreParamInternet.Infos);
}

void TFicheParametreInternet::Afficher(const TypeInfosInternet& Infos) {
  // The record is replaced first, since LireFormulaire later takes an untouched password from it.
  // FormCreate passes the record itself, which makes this an assignment to itself.
  RegistreParamInternet.Infos = Infos;
  EditName->setText(VersQString(Infos.Nom));
  EditEmail->setText(VersQString(Infos.Email));
  EditReplyTo->setText(VersQString(Infos.Reponse));
  EditSmtp->setText(VersQString(Infos.ServeurSMTP));
  EditPortSmtp->setText(VersQString(Infos.PortSMTP));
  EditAdresseProxy->setText(VersQString(Infos.ServeurProxy));
  EditPortProxy->setText(VersQString(Infos.PortProxy));
  CBProxy->setChecked(Infos.UtiliserProxy);
  // Needed when the box was already in the wanted state: a new, unticked box given false emits no
  // toggled, and its panel would stay enabled.
  PanelProxy->setEnabled(Infos.UtiliserProxy);
  CheckBoxRequiertAuthentification->setChecked(Infos.AuthentificationSMTP);
  PanelAuthentificationSMTP->setEnabled(Infos.AuthentificationSMTP);
  EditNomCompteSMTP->setText(VersQString(Infos.CompteSMTP));
  // Cut to the field here; setText leaves the field unmodified, so the whole password is kept.
  EditMotDePasseSMTP->setText(VersQString(Infos.MotDePasseSMTP));
}

// Infos may be the window's own record, as in FormDestroy. Ports are carried as text, without
// conversion.
void TFicheParametreInternet::LireFormulaire(TypeInfosInternet& Infos) const {
  Infos.Nom = DepuisQString(EditName->text());
  Infos.Email = DepuisQString(EditEmail->text());
  Infos.Reponse = DepuisQString(EditReplyTo->text());
  Infos.ServeurSMTP = DepuisQString(EditSmtp->text());
  Infos.PortSMTP = DepuisQString(EditPortSmtp->text());
  Infos.ServeurProxy = DepuisQString(EditAdresseProxy->text());
  Infos.PortProxy = DepuisQString(EditPortProxy->text());
  Infos.UtiliserProxy = CBProxy->isChecked();
  Infos.AuthentificationSMTP = CheckBoxRequiertAuthentification->isChecked();
  Infos.CompteSMTP = DepuisQString(EditNomCompteSMTP->text());
  // setText clears the modified flag and typing sets it. A stored password of 20 characters shows
  // its first 12; left alone, all 20 are returned from the record, while an edited field returns
  // its own text, 12 characters at most.
  Infos.MotDePasseSMTP = EditMotDePasseSMTP->isModified() ? DepuisQString(EditMotDePasseSMTP->text())
                                                           : RegistreParamInternet.Infos.MotDePasseSMTP;
}

bool TFicheParametreInternet::FormCloseQuery() {
  // Only the account name matters here: an unticked box passes with an empty name, and a ticked
  // one passes as soon as the name has text, whatever the password.
  if (!CheckBoxRequiertAuthentification->isChecked() || !EditNomCompteSMTP->text().isEmpty()) return true;
  TypeDemandeMessage Demande;
  Demande.Texte = TraduireCle("FicheParametreInternetCompteSMTPVide");
  Demande.Genre = TypeGenreMessage::GM_Standard;
  Demande.Boutons = BoutonOk;
  AfficherMessage(Demande);
  return false;
}

void TFicheParametreInternet::ReprendrePanneau() {
  // Nothing to do, and no flicker, when the panel was never lent or is already back.
  if (PanelPrincipal->parentWidget() == this) return;
  PanelPrincipal->hide();
  // setParent hides the widget and moves it to the new parent's origin, and the host may have
  // resized it; hence the geometry set again and the explicit show.
  PanelPrincipal->setParent(this);
  PanelPrincipal->setGeometry(0, 0, LargeurFiche, HauteurPanneau);
  PanelPrincipal->show();
}

void TFicheParametreInternet::ValiderClick() {
  // Checked before the result is set, so a refusal leaves no mrOk behind. The close below runs the
  // same check again in closeEvent; it passes without a second message because the fields have not
  // changed.
  if (!FormCloseQuery()) return;
  DefinirModalResult(mrOk);
  close();
}

void TFicheParametreInternet::closeEvent(QCloseEvent* Evenement) {
  bool Accepte = true;
  ExecuterProtege([this, &Accepte] { Accepte = FormCloseQuery(); });
  if (Accepte) {
    Evenement->accept();
  } else {
    // A refused close also withdraws the modal result, so that an earlier value cannot count as
    // the answer while the window stays open.
    DefinirModalResult(mrNone);
    Evenement->ignore();
  }
}

void TFicheParametreInternet::FormDestroy() {
  // A panel still lent goes with its window, not with the host.
  ReprendrePanneau();
  // The fields are read while the widgets still exist, and the record must be filled before it is
  // written.
  LireFormulaire(RegistreParamInternet.Infos);
  RegistreParamInternet.EcrireRegistreVelto();
}
