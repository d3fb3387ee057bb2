/*
 * Lets the user fill in what accompanies a base sent to support, keeping a private record,
 * `FInfos`, as the single source of what the controls show. Changes go into that record first and
 * `Actualiser` then redraws the controls from it, except for the direct-line buttons, the memo and
 * the telephone, which feed the record from their own widgets. `FormCreate` supplies the texts and
 * handlers, and `Charger` supplies the data. The five read-only text fields are edited through
 * `SaisirChamp`, reached from the event filter on a mouse press. Closing with OK depends on the
 * check made in `BtnValiderClick`.
 */
#include "server/console/FicheEnvoieBaseAsssitance.h"

#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <sstream>

#include "objectdb/localisation/Traduction.h"
#include "platform/Dossiers.h"
#include "runtime/Dialogues.h"
#include "runtime/Registre.h"
#include "server/console/DialoguesConsole.h"
#include "ui/Police.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"

namespace {

constexpr int LongueurChamp = 200;

// Plain text keeps markup characters in a translated text from being read as rich text. The label
// belongs to `Parent`, which deletes it.
QLabel* Libelle(QWidget* Parent, const char* Nom, const QRect& Rectangle, QColor Couleur = Qt::black) {
  auto* L = new QLabel(Parent);
  L->setObjectName(Nom);
  L->setTextFormat(Qt::PlainText);
  L->setGeometry(Rectangle);
  QPalette Palette = L->palette();
  Palette.setColor(QPalette::WindowText, Couleur);
  L->setPalette(Palette);
  return L;
}

// A red asterisk after a required field's label, which is made as wide as its text so that the two
// do not lie over each other.
void Asterisque(QWidget* Parent, const char* Nom, QLabel* Apres) {
  auto* A = Libelle(Parent, Nom, {}, Qt::red);
  A->setText(QStringLiteral("*"));
  // The label's text must already be set, since its width is measured here. A label 300 wide at x
  // 16 whose text measures 90 shrinks to 92, which puts the asterisk at 16 + 92 + 2 = 110.
  // `std::min` means a long text never widens the label beyond its place in the layout.
  Apres->resize(std::min(Apres->width(), Apres->fontMetrics().horizontalAdvance(Apres->text()) + 2), Apres->height());
  const int X = Apres->x() + Apres->width() + 2;
  A->setGeometry(X, Apres->y(), 12, Apres->height());
}

// A field typed in place: shown, never edited directly.
QLineEdit* Champ(QWidget* Parent, const char* Nom, const QRect& Rectangle) {
  auto* E = new QLineEdit(Parent);
  E->setObjectName(Nom);
  E->setReadOnly(true);
  // Click focus leaves the field out of the Tab chain, while `setFocus` from code still works, as
  // the error paths need.
  E->setFocusPolicy(Qt::ClickFocus);
  E->setGeometry(Rectangle);
  return E;
}

// The folder is worked out from the text of the path, so the file need not exist: "/a/b/x.smp"
// gives "/a/b". A relative path is resolved against the process's current folder.
std::string DossierDuFichier(const std::string& Chemin) {
  return DepuisQString(QFileInfo(VersQString(Chemin)).absolutePath());
}

}  // namespace

// Builds the controls at fixed coordinates and leaves their texts empty; `FormCreate` fills them
// in. The children are owned by the form through Qt's parent link, whereas `OpenDialog` is a
// member.
TFicheEnvoieBaseAsssitance::TFicheEnvoieBaseAsssitance() {
  setObjectName("FicheEnvoieBaseAsssitance");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The controls are placed by absolute coordinates with no layout, so the size is fixed; a change
  // here means moving the controls too.
  setFixedSize(549, 487);
  setFont(PoliceKy{"Arial", 13, true}.VersQFont());
  Commentaire1 = Libelle(this, "Commentaire1", {16, 4, 517, 34});
  Commentaire1->setWordWrap(true);
  Commentaire2 = Libelle(this, "Commentaire2", {16, 38, 517, 20});
  LabelFichier = Libelle(this, "LabelFichier", {16, 62, 300, 18});
  EditNomFichier = Champ(this, "EditNomFichier", {16, 82, 420, 24});
  BtnParcourir = new QPushButton(this);
  BtnParcourir->setObjectName("BtnParcourir");
  BtnParcourir->setGeometry(444, 81, 89, 26);
  LabelDescription = Libelle(this, "LabelDescription", {16, 114, 300, 18});
  MemoDescription = new QPlainTextEdit(this);
  MemoDescription->setObjectName("MemoDescription");
  // A tab is typed into the description, never a move to the next control.
  MemoDescription->setTabChangesFocus(false);
  MemoDescription->setGeometry(16, 134, 517, 110);
  LabelNomEtablissement = Libelle(this, "LabelNomEtablissement", {16, 254, 250, 18});
  EditNomEtablissement = Champ(this, "EditNomEtablissement", {16, 274, 255, 24});
  LabelNomExpediteur = Libelle(this, "LabelNomExpediteur", {278, 254, 250, 18});
  EditNomExpediteur = Champ(this, "EditNomExpediteur", {278, 274, 255, 24});
  LabelTelephone = Libelle(this, "LabelTelephone", {16, 306, 250, 18});
  EditTelephone = new QLineEdit(this);
  EditTelephone->setObjectName("EditTelephone");
  // Six pairs of digits; the separating spaces are not part of the value.
  EditTelephone->setInputMask(QStringLiteral("00 00 00 00 00 00;-"));
  EditTelephone->setGeometry(16, 326, 160, 24);
  RBDirect = new QRadioButton(this);
  RBDirect->setObjectName("RBDirect");
  RBDirect->setGeometry(190, 327, 150, 22);
  RBStandard = new QRadioButton(this);
  RBStandard->setObjectName("RBStandard");
  RBStandard->setGeometry(350, 327, 150, 22);
  // Radio buttons under the same parent exclude each other, so one of the two is chosen from the
  // start and checking either clears the other.
  RBStandard->setChecked(true);
  LabelContact = Libelle(this, "LabelContact", {16, 358, 255, 18});
  EditContact = Champ(this, "EditContact", {16, 378, 255, 24});
  LabelEmailDest = Libelle(this, "LabelEmailDest", {278, 358, 255, 18});
  EditEmailDest = Champ(this, "EditEmailDest", {278, 378, 255, 24});
  LabelObligatoire = Libelle(this, "LabelObligatoire", {16, 414, 517, 18}, Qt::red);
  BtnAnnuler = new QPushButton(this);
  DefinirBoutonAnnuler(BtnAnnuler);
  BtnAnnuler->setObjectName("BtnAnnuler");
  BtnAnnuler->setGeometry(318, 446, 105, 30);
  BtnValider = new QPushButton(this);
  BtnValider->setObjectName("BtnValider");
  BtnValider->setGeometry(428, 446, 105, 30);
  OpenDialog.setOption(QFileDialog::DontUseNativeDialog, true);
  OpenDialog.setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog.setFileMode(QFileDialog::ExistingFile);
  // Clearing `CaseSensitive` lets the pattern *.SMP match "base.smp" as well. `AllDirs` keeps
  // folders listed whatever the name pattern, so that the user can still move through them.
  OpenDialog.setFilter((OpenDialog.filter() | QDir::AllDirs | QDir::Files) & ~QDir::CaseSensitive);
}

// Gives the controls their translated texts, connects the handlers and shows the initial record.
// The order matters for the asterisks, which are placed by measuring label texts.
void TFicheEnvoieBaseAsssitance::FormCreate() {
  DefinirTitre(TraduireCle("EcrAffEnvoiBaseAssistanceTitre"));
  const auto Texte = [](QLabel* L, const char* Cle) { L->setText(VersQString(TraduireCle(Cle))); };
  Texte(Commentaire1, "EcrAffEnvoiBaseAssistanceTYXVaEnvoyer");
  Texte(Commentaire2, "EcrAffEnvoiBaseAssistanceDecrivez");
  Texte(LabelFichier, "EcrAffEnvoiBaseAssistanceBaseAEnvoyer");
  Texte(LabelDescription, "EcrAffEnvoiBaseAssistanceDescription");
  Texte(LabelNomEtablissement, "EcrAffEnvoiBaseAssistanceNomEtablissement");
  Texte(LabelNomExpediteur, "EcrAffEnvoiBaseAssistanceNomExpediteur");
  Texte(LabelTelephone, "EcrAffEnvoiBaseAssistanceTelephone");
  Texte(LabelContact, "EcrAffEnvoiBaseAssistanceContact");
  Texte(LabelEmailDest, "EcrAffEnvoiBaseAssistanceEMailDestinataire");
  Texte(LabelObligatoire, "EcrAffEnvoiBaseAssistanceLesChampsMarques");
  BtnParcourir->setText(VersQString(TraduireCle("EcrAffEnvoiBaseAssistanceParcourir")));
  RBDirect->setText(VersQString(TraduireCle("EcrAffEnvoiBaseAssistanceDirect")));
  RBStandard->setText(VersQString(TraduireCle("EcrAffEnvoiBaseAssistanceStandard")));
  BtnAnnuler->setText(VersQString(TraduireCle("EcrAffEnvoiBaseAssistanceAnnuler")));
  BtnValider->setText(VersQString(TraduireCle("EcrAffEnvoiBaseAssistanceEnvoyer")));
  // These calls must follow the label texts above: on an empty label the asterisk would land at
  // the label's left edge, under the text set later.
  Asterisque(this, "AsterisqueFichier", LabelFichier);
  Asterisque(this, "AsterisqueDescription", LabelDescription);
  Asterisque(this, "AsterisqueEtablissement", LabelNomEtablissement);
  Asterisque(this, "AsterisqueExpediteur", LabelNomExpediteur);
  Asterisque(this, "AsterisqueTelephone", LabelTelephone);
  Asterisque(this, "AsterisqueEmail", LabelEmailDest);
  // The filter turns a press on one of these fields into an in-place entry; on the memo and the
  // telephone, installed next, it serves to save their content when focus leaves.
  for (QLineEdit* E : {EditNomFichier, EditNomEtablissement, EditNomExpediteur, EditContact, EditEmailDest})
    E->installEventFilter(this);
  MemoDescription->installEventFilter(this);
  EditTelephone->installEventFilter(this);
  connect(EditTelephone, &QLineEdit::returnPressed, this, [this] { LireTelephone(); });
  // Listening to one button is enough: the two exclude each other, so choosing `RBStandard`
  // unchecks `RBDirect` and stores false.
  connect(RBDirect, &QRadioButton::toggled, this, [this](bool Coche) { FInfos.LigneDirecte = Coche; });
  connect(BtnParcourir, &QPushButton::clicked, this, [this] { BtnParcourirClick(); });
  connect(BtnValider, &QPushButton::clicked, this, [this] { BtnValiderClick(); });
  connect(BtnAnnuler, &QPushButton::clicked, this, [this] { DefinirModalResult(mrCancel); });
  Actualiser();
}

// The dialog edits its own copy, so the caller's record stays as it was and the result has to be
// fetched through `Infos()`.
void TFicheEnvoieBaseAsssitance::Charger(const TypeInfosEnvoiBase& Infos, const std::string& RepertoireTravail) {
  FInfos = Infos;
  FRepertoireTravail = RepertoireTravail;
  Actualiser();
}

// Overwrites the controls with the record, so text typed in the memo or the telephone must have
// been read into `FInfos` beforehand or it is lost.
void TFicheEnvoieBaseAsssitance::Actualiser() {
  EditNomFichier->setText(VersQString(FInfos.FichierBase));
  std::string Description;
  for (size_t i = 0; i < FInfos.Description.size(); ++i)
    Description += (i ? "\n" : "") + FInfos.Description[i];
  // The memo is rewritten only when its text differs, because `setPlainText` moves the cursor to
  // the start and clears the undo history.
  if (DepuisQString(MemoDescription->toPlainText()) != Description)
    MemoDescription->setPlainText(VersQString(Description));
  EditNomEtablissement->setText(VersQString(FInfos.NomEtablissement));
  EditNomExpediteur->setText(VersQString(FInfos.NomExpediteur));
  EditTelephone->setText(VersQString(TelephoneSansEspaces(FInfos.Telephone)));
  // The flag then means "typed since the last refresh", which is what the event filter and
  // `BtnValiderClick` test before reading the number again.
  EditTelephone->setModified(false);
  (FInfos.LigneDirecte ? RBDirect : RBStandard)->setChecked(true);
  EditContact->setText(VersQString(FInfos.Contact));
  EditEmailDest->setText(VersQString(FInfos.EmailDestinataire));
}

// Maps a field to the string it edits inside `FInfos`. A null result marks a control that has no
// in-place entry, such as the telephone, and callers rely on it to refuse such a control.
std::string* TFicheEnvoieBaseAsssitance::Valeur(QLineEdit* Champ) {
  if (Champ == EditNomFichier) return &FInfos.FichierBase;
  if (Champ == EditNomEtablissement) return &FInfos.NomEtablissement;
  if (Champ == EditNomExpediteur) return &FInfos.NomExpediteur;
  if (Champ == EditContact) return &FInfos.Contact;
  if (Champ == EditEmailDest) return &FInfos.EmailDestinataire;
  return nullptr;
}

// The single way a path chosen here enters the record, shared by typing and browsing. An empty or
// missing file leaves the former path in place, redraws it, tells the user and returns false.
bool TFicheEnvoieBaseAsssitance::FixerBase(const std::string& Chemin) {
  if (!Chemin.empty() && plateforme::FichierExiste(Chemin)) {
    FInfos.FichierBase = Chemin;
    Actualiser();
    return true;
  }
  Actualiser();
  AfficherMessageOk(TraduireCle("EcrAffEnvoiBaseAssistanceVerifiezNom"), TypeGenreMessage::GM_Information,
                    TraduireCle("EcrAffEnvoiBaseAssistanceBaseInexistante"));
  // Focus alone opens no entry, since the filter reacts to a mouse press; the user has to click
  // the field to type again.
  EditNomFichier->setFocus();
  return false;
}

void TFicheEnvoieBaseAsssitance::SaisirChamp(QLineEdit* Champ) {
  std::string* Cible = Valeur(Champ);
  // The flag stops a second entry from opening while one is still running, for instance through
  // another press handled by the event filter.
  if (!Cible || FSaisieEnCours) return;
  const TAppel Appel(this);
  // The entry works on a copy, so an abandoned entry leaves the record untouched.
  std::string Texte = *Cible;
  TypeToucheDeValidation Validation = TypeToucheDeValidation::tvAucune;
  bool Saisi = false;
  {
    FSaisieEnCours = true;
    Saisi = SaisirDansRectangle(*this, TypeDonneeSaisie::tdsTexte, Champ->geometry(), LongueurChamp, 0, false, true,
                                ToucheValidationTabulationRetour, Validation, Texte);
    // Cleared before the chaining below, which calls `SaisirChamp` again; with the flag still set,
    // the next field would be refused.
    FSaisieEnCours = false;
  }
  if (!Saisi) return;
  // The path goes through the existence check instead of being stored directly, and Tab does not
  // lead on from this field.
  if (Champ == EditNomFichier) {
    FixerBase(Texte);
    return;
  }
  *Cible = Texte;
  Actualiser();
  // Moving on is reserved for a forward Tab; an entry ended in another way leaves the user where
  // they were.
  if (Validation != TypeToucheDeValidation::tvTabulationAvant) return;
  // The order of the form: establishment, sender, telephone; contact, recipient, send.
  if (Champ == EditNomEtablissement) {
    SaisirChamp(EditNomExpediteur);
  } else if (Champ == EditNomExpediteur) {
    // The telephone is edited in its own widget and has no entry in `Valeur`, so the chain ends
    // here with focus rather than another `SaisirChamp`.
    EditTelephone->setFocus();
    EditTelephone->selectAll();
  } else if (Champ == EditContact) {
    SaisirChamp(EditEmailDest);
  } else if (Champ == EditEmailDest) {
    BtnValider->setFocus();
  }
}

// Rebuilds the description from nothing at each call. "a", a blank line and "b" give three items,
// the middle one empty; an empty memo gives no item, and a final line break adds none.
void TFicheEnvoieBaseAsssitance::LireDescription() {
  FInfos.Description.clear();
  std::istringstream Lignes(DepuisQString(MemoDescription->toPlainText()));
  for (std::string L; std::getline(Lignes, L);) FInfos.Description.push_back(L);
}

// Stores the digits, then redraws the field from the record, which also clears its modified flag.
void TFicheEnvoieBaseAsssitance::LireTelephone() {
  FInfos.Telephone = TelephoneSansEspaces(DepuisQString(EditTelephone->text()));
  Actualiser();
}

void TFicheEnvoieBaseAsssitance::BtnParcourirClick() {
  const TAppel Appel(this);
  // Browsing starts beside the base already chosen, or in the default base's folder when there is
  // none.
  const std::string Dossier = FInfos.FichierBase.empty() ? DossierDuFichier(CheminBaseParDefaut("Smp", "Exemples\\"))
                                                         : DossierDuFichier(FInfos.FichierBase);
  const std::string Bases = TraduireCle("EcrAffEnvoiBaseAssistanceBases");
  OpenDialog.setNameFilters(FiltresQt(Bases + " CORVALA (*.SMP)|*.SMP|" + Bases + " CORVALA (*.Tmp)|*.Tmp"));
  OpenDialog.setWindowTitle(BtnParcourir->text());
  OpenDialog.setDirectory(VersQString(Dossier));
  if (AttendreDialogue(OpenDialog) != QDialog::Accepted) return;
  const QStringList Choisis = OpenDialog.selectedFiles();
  // A file picked in the dialog passes the same check as a typed path.
  if (!Choisis.isEmpty()) FixerBase(DepuisQString(Choisis.front()));
}

void TFicheEnvoieBaseAsssitance::BtnValiderClick() {
  const TAppel Appel(this);
  // A button clicked may take no focus: what the memo and the telephone hold is read here too.
  LireDescription();
  // An untouched telephone is not read back, so the loaded value stays exactly as it was given.
  if (EditTelephone->isModified()) LireTelephone();
  const uint8_t Code = VerifierInfosEnvoiBase(FInfos);
  if (Code == VEB_Complet) {
    DefinirModalResult(mrOk);
    return;
  }
  const std::string Titre = TraduireCle("EcrAffEnvoiBaseAssistanceEnvoiImpossible");
  // A missing base has its own message; the remaining codes share one message and differ in the
  // control that receives the focus.
  if (Code == VEB_BaseAbsente) {
    AfficherMessageOk(TraduireCle("EcrAffEnvoiBaseAssistanceLaBaseDeDonnees"), TypeGenreMessage::GM_Information, Titre);
    EditNomFichier->setFocus();
    return;
  }
  AfficherMessageOk(TraduireCle("EcrAffEnvoiBaseAssistanceUnDesChamps"), TypeGenreMessage::GM_Information, Titre);
  QWidget* Fautif = nullptr;
  switch (Code) {
    case VEB_DescriptionVide: Fautif = MemoDescription; break;
    case VEB_EtablissementVide: Fautif = EditNomEtablissement; break;
    case VEB_ExpediteurVide: Fautif = EditNomExpediteur; break;
    case VEB_TelephoneVide: Fautif = EditTelephone; break;
    // Codes without a case of their own end up on the recipient's address, so a new code in
    // `VerifierInfosEnvoiBase` needs a case here.
    default: Fautif = EditEmailDest; break;
  }
  Fautif->setFocus();
}

bool TFicheEnvoieBaseAsssitance::eventFilter(QObject* Objet, QEvent* Evenement) {
  // The memo and the telephone keep their normal mouse handling, so the cursor can be placed in
  // them.
  if (Evenement->type() == QEvent::MouseButtonPress && Objet != MemoDescription && Objet != EditTelephone) {
    if (auto* E = qobject_cast<QLineEdit*>(Objet); E && Valeur(E)) {
      SaisirChamp(E);
      // The press is consumed, since the entry has already run to its end inside `SaisirChamp`.
      return true;
    }
  }
  // The content is saved but the event is still passed on, because the widget needs it for its own
  // focus handling.
  if (Evenement->type() == QEvent::FocusOut) {
    if (Objet == MemoDescription) LireDescription();
    if (Objet == EditTelephone && EditTelephone->isModified()) LireTelephone();
  }
  return TFiche::eventFilter(Objet, Evenement);
}
