/*
 * Edits the settings of the Quivel export in a modal window and stores them back in the base
 * parameters. `ParametrerExportAutoQuivel` drives it: `ChargerParametres` copies the record into
 * the controls, the handlers change the controls alone, and `BtnValiderClick` gathers them into a
 * new record. Until that button succeeds, `FParametres` keeps the loaded values, which is why the
 * caller can store it back after Cancel too. `ActualiserActivation` must follow any change of the
 * check box or the mode so that the right controls are enabled.
 */
#include "server/console/FicheExportationAutoQuivel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <filesystem>

#include "model/tables/FichiersBase.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/DateHeure.h"
#include "runtime/Dialogues.h"
#include "runtime/Formatage.h"
#include "server/console/FicheGlobalesConsole.h"
#include "ui/Panneaux.h"
#include "ui/Protection.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"

namespace {

// The period list runs from 2 to 12 hours, and an item's index is its hours minus this first
// value. `ChargerParametres` and `BtnValiderClick` convert in opposite directions with the same
// constant.
constexpr int PremierIntervalle = 2;
constexpr int DernierIntervalle = 12;

// Recognises an hour left blank: under the "99:99" mask the text may hold just the colon and
// blanks, so testing for an empty string would not do.
bool SansChiffre(const std::string& Texte) {
  return Texte.find_first_of("0123456789") == std::string::npos;
}

// The emptiness test must come before `front()`, which is undefined on an empty string. Passing an
// error code makes `is_directory` answer false on a failed access instead of throwing.
bool DossierUtilisable(const std::string& Dossier) {
  std::error_code Erreur;
  return !Dossier.empty() && Dossier.front() == '/' && std::filesystem::is_directory(Dossier, Erreur);
}

}  // namespace

TFicheExportationAutoQuivel::TFicheExportationAutoQuivel() {
  constexpr int Largeur = 503;
  constexpr int Hauteur = 234;
  setObjectName("FicheExportationAutoQuivel");
  setFixedSize(Largeur, Hauteur);
  CheckBoxActiver = new QCheckBox(this);
  CheckBoxActiver->setObjectName("CheckBoxActiver");
  CheckBoxActiver->setGeometry(12, 10, 480, 20);
  LabelCheminPrincipal = new QLabel(this);
  LabelCheminPrincipal->setObjectName("LabelCheminPrincipal");
  LabelCheminPrincipal->setTextFormat(Qt::PlainText);
  LabelCheminPrincipal->setGeometry(12, 38, 150, 20);
  EditChemin1Etab = new QLineEdit(this);
  EditChemin1Etab->setObjectName("EditChemin1Etab");
  EditChemin1Etab->setReadOnly(true);
  EditChemin1Etab->setGeometry(166, 36, 290, 22);
  ParcourirOne = new QPushButton("...", this);
  ParcourirOne->setObjectName("ParcourirOne");
  ParcourirOne->setGeometry(462, 36, 28, 22);
  LabelModification = new QLabel(this);
  LabelModification->setObjectName("LabelModification");
  LabelModification->setTextFormat(Qt::PlainText);
  LabelModification->setGeometry(12, 68, 150, 20);
  FModes = new QButtonGroup(this);
  RadioFermeture = new QRadioButton(this);
  RadioFermeture->setObjectName("RadioFermeture");
  RadioSave = new QRadioButton(this);
  RadioSave->setObjectName("RadioSave");
  RadioHeureFixe = new QRadioButton(this);
  RadioHeureFixe->setObjectName("RadioHeureFixe");
  RadioHeureFixe->setGeometry(28, 92, 260, 22);
  PanelHeureExport = new TTyxPanel(this);
  PanelHeureExport->setObjectName("PanelHeureExport");
  PanelHeureExport->setGeometry(296, 92, 60, 22);
  // Both states have the same white background; what shows a disabled panel is the grey text set
  // in `ActualiserActivation`.
  PanelHeureExport->DefinirColor(clWhite);
  PanelHeureExport->DefinirDisabledColor(clWhite);
  PanelHeureExport->DefinirBevelOuter(TypeBiseau::bvLowered);
  PanelHeureExport->setCursor(Qt::PointingHandCursor);
  // The panel's clicks are caught by the form's event filter, which opens the hour entry.
  PanelHeureExport->installEventFilter(this);
  RadioIntervalleHeures = new QRadioButton(this);
  RadioIntervalleHeures->setObjectName("RadioIntervalleHeures");
  RadioIntervalleHeures->setGeometry(28, 120, 260, 22);
  CBFrequence = new QComboBox(this);
  CBFrequence->setObjectName("CBFrequence");
  CBFrequence->setGeometry(296, 120, 110, 22);
  // The two hidden buttons lie exactly where `RadioHeureFixe` and `RadioIntervalleHeures` are, so
  // showing them would require a new layout.
  RadioFermeture->setGeometry(28, 92, 260, 22);
  RadioSave->setGeometry(28, 120, 260, 22);
  // The button ids are the stored values of `Mode`: 0 for `RadioFermeture`, 1 for `RadioSave`, 2
  // for `RadioHeureFixe`, 3 for `RadioIntervalleHeures`. Changing the order of this list would
  // change the meaning of settings already saved.
  int Mode = 0;
  for (QRadioButton* Bouton : {RadioFermeture, RadioSave, RadioHeureFixe, RadioIntervalleHeures})
    FModes->addButton(Bouton, Mode++);
  LabelCommentaire = new QLabel(this);
  LabelCommentaire->setObjectName("LabelCommentaire");
  LabelCommentaire->setTextFormat(Qt::PlainText);
  LabelCommentaire->setWordWrap(true);
  LabelCommentaire->setGeometry(12, 150, 480, 36);
  QFont Gras = LabelCommentaire->font();
  Gras.setBold(true);
  LabelCommentaire->setFont(Gras);
  BtnValider = new QPushButton(this);
  BtnValider->setObjectName("BtnValider");
  // Placed from the bottom right corner with a margin of 12: x is 503 - 12 - 100 = 391 and y is
  // 234 - 12 - 28 = 194. The other button then sits 8 to its left, at x 283.
  BtnValider->setGeometry(Largeur - 12 - 100, Hauteur - 12 - 28, 100, 28);
  BtnValider->setDefault(true);
  BtnFermer = new QPushButton(this);
  BtnFermer->setObjectName("BtnFermer");
  BtnFermer->setGeometry(BtnValider->x() - 8 - 100, BtnValider->y(), 100, 28);
}

TFicheExportationAutoQuivel::~TFicheExportationAutoQuivel() = default;

// Prepares an empty record, the texts and the handlers. The real settings come afterwards through
// `ChargerParametres`.
void TFicheExportationAutoQuivel::FormCreate() {
  FParametres = TParametresExportAutoQuivel{};
  FParametres.Heure = 0;
  FParametres.NombreHeures = 0;
  DefinirTitre(TraduireCle("EcrExportationAutoQuivelTitre"));
  BtnFermer->setText(VersQString(TraduireCle("SupConstAnnuler")));
  BtnValider->setText(VersQString(TraduireCle("SupConstValider")));
  LabelCommentaire->setText(VersQString(TraduireCle("EcrExportataionAutoQuivelComment")));
  CheckBoxActiver->setText(VersQString(TraduireCle("EcrExportationAutoQuivelActiver")));
  LabelCheminPrincipal->setText(VersQString(TraduireCle("EcrExportationAutoQuivelLabelCheminGeneral")));
  LabelModification->setText(VersQString(TraduireCle("EcrExportationAutoQuivelLabelModif")));
  RadioFermeture->setText(VersQString(TraduireCle("EcrExportationAutoQuivelFermeture")));
  RadioSave->setText(VersQString(TraduireCle("EcrExportationAutoQuivelSave")));
  RadioHeureFixe->setText(VersQString(TraduireCle("EcrExportationAutoQuivelHeureFixe")));
  RadioIntervalleHeures->setText(VersQString(TraduireCle("EcrExportationAutoQuivelIntervalle")));
  // Hidden, the buttons still belong to the group and can be checked, which lets a loaded mode 0
  // or 1 be represented.
  RadioFermeture->hide();
  RadioSave->hide();
  for (int N = PremierIntervalle; N <= DernierIntervalle; ++N)
    CBFrequence->addItem(VersQString(std::to_string(N) + " " + TraduireCle("SupConstHeures")));
  // A combo box selects its first item as soon as it is filled; -1 restores "no period chosen",
  // which `BtnValiderClick` tells apart from 2 hours.
  CBFrequence->setCurrentIndex(-1);

  QObject::connect(CheckBoxActiver, &QCheckBox::toggled, this, [this] { ActualiserActivation(); });
  // The two visible buttons are enough here: selecting a hidden mode unchecks whichever of them
  // was checked, and that also fires its signal.
  QObject::connect(RadioHeureFixe, &QRadioButton::toggled, this, [this] { ActualiserActivation(); });
  QObject::connect(RadioIntervalleHeures, &QRadioButton::toggled, this, [this] { ActualiserActivation(); });
  QObject::connect(ParcourirOne, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] { ParcourirOneClick(); });
  });
  QObject::connect(BtnValider, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] { BtnValiderClick(); });
  });
  // Cancel closes without touching `FParametres`, so `Parametres()` still returns what was loaded.
  QObject::connect(BtnFermer, &QPushButton::clicked, this, [this] { DefinirModalResult(mrCancel); });
  ActualiserActivation();
}

// Replaces the record and redraws the controls from it. It serves both for the first loading and,
// from `BtnValiderClick`, for adopting the new values.
void TFicheExportationAutoQuivel::ChargerParametres(const TParametresExportAutoQuivel& Parametres) {
  FParametres = Parametres;
  CheckBoxActiver->setChecked(static_cast<bool>(Parametres.Actif));
  EditChemin1Etab->setText(VersQString(Parametres.Dossier));
  // `button` returns null for an id that is not in the group, so an unknown stored mode takes the
  // other branch and shows no selection.
  if (QAbstractButton* Bouton = FModes->button(Parametres.Mode)) {
    Bouton->setChecked(true);
  } else {
    // An exclusive group refuses to leave all its buttons unchecked, so exclusivity is lifted
    // while they are cleared and restored straight after.
    FModes->setExclusive(false);
    for (QAbstractButton* B : FModes->buttons()) B->setChecked(false);
    FModes->setExclusive(true);
  }
  PanelHeureExport->DefinirCaption(TexteHeureSaisie(Parametres.Heure));
  // A period of 6 hours gives index 4. A value outside the list, such as 0 (index -2) or 15 (index
  // 13, with 11 items), shows no selection instead of a wrong one.
  const int Index = Parametres.NombreHeures - PremierIntervalle;
  CBFrequence->setCurrentIndex(Index >= 0 && Index < CBFrequence->count() ? Index : -1);
  FCharges = true;
  // This proposes a mode in the control alone; `FParametres` keeps the loaded one unless the user
  // validates with a usable folder.
  if (!Parametres.Actif && !RadioHeureFixe->isChecked() && !RadioIntervalleHeures->isChecked())
    RadioHeureFixe->setChecked(true);
  ActualiserActivation();
}

// Recomputes the enabled state from the check box and the mode, so it can be called at any time
// and in any number. The folder field and its button are left out and stay usable with the export
// off.
void TFicheExportationAutoQuivel::ActualiserActivation() {
  const bool Actif = CheckBoxActiver->isChecked();
  LabelModification->setEnabled(Actif);
  for (QAbstractButton* B : FModes->buttons()) B->setEnabled(Actif);
  // The hour needs both the export ticked and its own mode selected; the period list below follows
  // the same rule with the other mode.
  const bool Heure = Actif && RadioHeureFixe->isChecked();
  PanelHeureExport->setEnabled(Heure);
  PanelHeureExport->DefinirPolice(PoliceKy{"Arial", 12, false, Heure ? clBlack : clGray});
  CBFrequence->setEnabled(Actif && RadioIntervalleHeures->isChecked());
}

bool TFicheExportationAutoQuivel::eventFilter(QObject* Objet, QEvent* Evenement) {
  // A filter runs before the widget handles the event itself, so without the `isEnabled` test a
  // click on a disabled panel would still open the entry.
  if (Objet == PanelHeureExport && Evenement->type() == QEvent::MouseButtonRelease &&
      PanelHeureExport->isEnabled()) {
    const TAppel Appel(this);
    PanelHeureExportClick();
    return true;
  }
  return TFiche::eventFilter(Objet, Evenement);
}

// Changes the panel's caption and nothing else; the hour reaches the record in `BtnValiderClick`.
// An abandoned or refused entry leaves the former caption.
void TFicheExportationAutoQuivel::PanelHeureExportClick() {
  std::string Texte = PanelHeureExport->Caption();
  TypeToucheDeValidation Validation = TypeToucheDeValidation::tvAucune;
  // A plain text under the time mask: the check below, not the field, refuses a wrong hour.
  if (!SaisirImageDansRectangle(*this, TypeDonneeSaisie::tdsTexte, PanelHeureExport->geometry(), "99:99", 0,
                                false, {}, Validation, Texte))
    return;
  // A blank entry is accepted on purpose: it clears the caption, and validation then keeps the
  // loaded hour.
  if (SansChiffre(Texte) || HeureSaisieValide(Texte)) {
    PanelHeureExport->DefinirCaption(Texte);
    return;
  }
  AfficherMessageOk(TraduireCle("EcrEtatHoraireNonValide"), TypeGenreMessage::GM_Standard);
}

void TFicheExportationAutoQuivel::ParcourirOneClick() {
  std::string Dossier = DepuisQString(EditChemin1Etab->text());
  // `Dossier` is both the starting folder and the answer; the field changes only when a folder was
  // chosen.
  if (ChoisirRepertoire(Dossier, TraduireCle("WinConstValider"),
                        TraduireCle("FicExportationAutoQuivelChoisirRep"), this)) {
    // The stored folder ends with a slash, so "/srv/export" becomes "/srv/export/" and a path
    // already ending with one is left alone.
    if (Dossier.empty() || Dossier.back() != '/') Dossier += '/';
    EditChemin1Etab->setText(VersQString(Dossier));
  }
}

void TFicheExportationAutoQuivel::BtnValiderClick() {
  const std::string Dossier = DepuisQString(EditChemin1Etab->text());
  // With a usable folder everything is taken from the controls, even when the export is unticked,
  // so the other choices are kept for the next time.
  if (DossierUtilisable(Dossier)) {
    // Starting from the loaded record preserves each value that the controls leave undecided.
    TParametresExportAutoQuivel Nouveaux = FParametres;
    Nouveaux.Dossier = Dossier;
    Nouveaux.Actif = CheckBoxActiver->isChecked();
    // Hidden modes 0 and 1 stay checked when loaded, so that such a mode is stored again.
    if (FModes->checkedId() >= 0) Nouveaux.Mode = static_cast<uint8_t>(FModes->checkedId());
    // A blank time and no period chosen keep the loaded values.
    const std::string Heure = PanelHeureExport->Caption();
    if (!SansChiffre(Heure) && HeureSaisieValide(Heure)) Nouveaux.Heure = LireHeureSaisie(Heure);
    if (CBFrequence->currentIndex() >= 0)
      Nouveaux.NombreHeures = CBFrequence->currentIndex() + PremierIntervalle;
    // Makes the new values the record that `Parametres()` returns, which the caller reads after
    // the window closes.
    ChargerParametres(Nouveaux);
    DefinirModalResult(mrOk);
    return;
  }
  if (CheckBoxActiver->isChecked()) {
    AfficherMessageOk(
        FormaterTexte(TraduireCle("EcrExportationAutoQuivelRepInexistant"), {TypeArgumentFormat(Dossier)}),
        TypeGenreMessage::GM_Information, TraduireCle("EcrExportationAutoQuivelTitreRepInexistant"));
    return;
  }
  // Switched off: that is stored even without a folder, the rest as loaded.
  FParametres.Actif = false;
  DefinirModalResult(mrOk);
}

// The modal result is not looked at: the record is either the validated one or the loaded one, and
// storing either is correct.
void ParametrerExportAutoQuivel() {
  if (!ParametresBase) return;
  TFicheExportationAutoQuivel* Fiche = TFiche::Creer<TFicheExportationAutoQuivel>();
  Fiche->ChargerParametres(ParametresBase->ParametresExportAutoQuivel());
  Fiche->MontrerModal();
  // The settings must be read from the window before `Detruire`, as `Parametres()` returns a
  // reference into it.
  ParametresBase->SetParametresExportAutoQuivel(Fiche->Parametres());
  EcrirePreferences();
  Fiche->Detruire();
}
