/*
 * Shows the backup and archive settings in a panel that is lent to a host widget, and writes the
 * user's changes straight into the shared ParametresSauvegarde and ParametresArchivage.
 * AfficherParametresSauvegarde makes the form, fills it and hands its panel over;
 * MasquerParametresSauvegarde takes the panel back, applies the settings and queues the form for
 * release. Between the two, a handler edits the shared settings, then refreshes the controls
 * through Actualiser, calls AppliquerParametresSauvegarde, or does both. The controls keep no
 * settings of their own: MontrerEtat rebuilds them from the shared ones. FicheArchivage and Prete
 * together say whether a form is on loan, and free functions and the resize callback test them
 * before refreshing.
 */
#include "server/console/FicheArchivageEtSauvegarde.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <cstdio>
#include <filesystem>

#include "base/ConsoleBase.h"
#include "base/OuvertureBase.h"
#include "base/ReglesSauvegarde.h"
#include "base/Sauvegardes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/DateHeure.h"
#include "runtime/Dialogues.h"
#include "runtime/VxPath.h"
#include "server/console/FicheGlobalesConsole.h"
#include "ui/Alignement.h"
#include "ui/FichesGerees.h"
#include "ui/Panneaux.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"

namespace {

// Set by AfficherParametresSauvegarde and cleared by MasquerParametresSauvegarde, or by the
// destructor if the form dies while still registered. A form waiting for its deferred release is
// no longer reachable through it.
TFicheArchivageEtSauvegarde* FicheArchivage = nullptr;
bool Prete = false;  // the panel is lent to a host

// Width in pixels of the right-hand column that holds the exclusive-mode notice and the reset
// button; Disposer takes it off the width left to the two frames.
constexpr int LargeurColonne = 170;

// Also true for an empty text. The hour entry uses it to recognise a mask left unfilled, where at
// most the separator remains, and to treat that as no entry rather than as a wrong hour.
bool AucunChiffre(const std::string& Texte) {
  return Texte.find_first_of("0123456789") == std::string::npos;
}

// Strips spaces only; tabs and other blanks stay. For "  ab " the first kept index is 2 and the
// last is 3, so substr takes 3 - 2 + 1 = 2 characters. A text made only of spaces gives an empty
// string, and the early return keeps npos out of substr.
std::string RognerEspaces(const std::string& T) {
  const size_t D = T.find_first_not_of(' ');
  if (D == std::string::npos) return {};
  return T.substr(D, T.find_last_not_of(' ') - D + 1);
}

// The folder in its label, shortened with the full path as hint when too wide.
void MontrerDossier(QLabel& Label, const std::string& Dossier) {
  const QString Complet = VersQString(Dossier);
  // Measured against the label's present width and font, so Disposer must have placed the label
  // first. The result goes stale when the width changes, which is why the resize callback
  // refreshes the panel.
  if (Label.fontMetrics().horizontalAdvance(Complet) <= Label.width()) {
    Label.setText(Complet);
    // Removes the hint left from a time when the label was narrower or the path longer.
    Label.setToolTip({});
    return;
  }
  Label.setText(VersQString(CheminAbrege(Dossier)));
  // Tool tips detect rich text by themselves. Converting the path escapes characters such as & and
  // <, and the normal white-space mode lets a long path wrap.
  Label.setToolTip(Qt::convertFromPlainText(Complet, Qt::WhiteSpaceNormal));
}

QLabel* NouveauLabel(QWidget* Parent, const char* Nom) {
  auto* Label = new QLabel(Parent);
  Label->setObjectName(Nom);
  // Plain text stops Qt from reading a folder name or a translation that looks like markup as rich
  // text.
  Label->setTextFormat(Qt::PlainText);
  return Label;
}

// The panel stands in for an edit field: it shows a value and has no click handler itself. Filtre
// receives its events first, and the form's eventFilter turns a mouse release into the matching
// handler call.
TTyxPanel* NouveauPanneauCliquable(QWidget* Parent, const char* Nom, QObject* Filtre) {
  auto* Panneau = new TTyxPanel(Parent);
  Panneau->setObjectName(Nom);
  Panneau->DefinirColor(clWhite);
  // Same fill enabled or disabled, so the background does not show the state; MontrerEtat does
  // that with the text colour.
  Panneau->DefinirDisabledColor(clWhite);
  Panneau->DefinirBevelOuter(TypeBiseau::bvLowered);
  Panneau->setCursor(Qt::PointingHandCursor);
  Panneau->installEventFilter(Filtre);
  return Panneau;
}

void DefinirCouleurTexte(QLabel& Label, TCouleur Couleur) {
  QPalette Palette = Label.palette();
  Palette.setColor(QPalette::WindowText, CouleurQt(Couleur));
  Label.setPalette(Palette);
}

// Write-through on for one header write, put back however it ends.
class TEcritureImmediateForcee {
 public:
  // Keeps the earlier value instead of assuming false, so a caller that had already turned
  // write-through on finds it still on afterwards.
  TEcritureImmediateForcee() : FAvant(EcritureImmediate) { EcritureImmediate = true; }
  ~TEcritureImmediateForcee() { EcritureImmediate = FAvant; }
  // A copy would restore the flag a second time, at the end of its own life, so copying is ruled
  // out.
  TEcritureImmediateForcee(const TEcritureImmediateForcee&) = delete;
  TEcritureImmediateForcee& operator=(const TEcritureImmediateForcee&) = delete;

 private:
  bool FAvant;
};

}  // namespace

// Only creates the controls and their parent links; captions, signals and the first placement come
// in FormCreate. The Qt parents own the controls, so the destructor deletes none of them.
TFicheArchivageEtSauvegarde::TFicheArchivageEtSauvegarde() {
  setObjectName("FicheArchivageEtSauvegarde");
  resize(620, 360);
  FDisposition = new TDispositionAlignee(this);
  PanelSauvegardeEtArchivage = new TTyxPanel(this);
  PanelSauvegardeEtArchivage->setObjectName("PanelSauvegardeEtArchivage");
  PanelSauvegardeEtArchivage->DefinirBevelOuter(TypeBiseau::bvNone);
  FDisposition->Ajouter(PanelSauvegardeEtArchivage, TypeAlignement::alClient);
  QWidget* P = PanelSauvegardeEtArchivage;

  PanelTitreListe = new TTyxPanel(P);
  PanelTitreListe->setObjectName("PanelTitreListe");

  PanelSauvegarde = new TTyxPanel(P);
  PanelSauvegarde->setObjectName("PanelSauvegarde");
  CheckBoxActiverSauvegarde = new QCheckBox(PanelSauvegarde);
  CheckBoxActiverSauvegarde->setObjectName("CheckBoxActiverSauvegarde");
  // The same numbers, 1 for backup and 2 for archive, are passed as literals by the lambdas in
  // FormCreate; keep both in step.
  CheckBoxActiverSauvegarde->setProperty("tag", 1);
  LabelFrequenceSauvegarde = NouveauLabel(PanelSauvegarde, "LabelFrequenceSauvegarde");
  ComboBoxFrequenceSauvegardes = new QComboBox(PanelSauvegarde);
  ComboBoxFrequenceSauvegardes->setObjectName("ComboBoxFrequenceSauvegardes");
  LabelRepertoireDestinationSauv = NouveauLabel(PanelSauvegarde, "LabelRepertoireDestinationSauv");
  BtnParcourir = new QPushButton(PanelSauvegarde);
  BtnParcourir->setObjectName("BtnParcourir");
  BtnParcourir->setProperty("tag", 1);
  LabelCheminRepertoireSauv = NouveauLabel(PanelSauvegarde, "LabelCheminRepertoireSauv");

  PanelArchivage = new TTyxPanel(P);
  PanelArchivage->setObjectName("PanelArchivage");
  CheckBoxActiverArchivage = new QCheckBox(PanelArchivage);
  CheckBoxActiverArchivage->setObjectName("CheckBoxActiverArchivage");
  CheckBoxActiverArchivage->setProperty("tag", 2);
  LabelHeureArchivage = NouveauLabel(PanelArchivage, "LabelHeureArchivage");
  PanelHoraireArchivage = NouveauPanneauCliquable(PanelArchivage, "PanelHoraireArchivage", this);
  LabelNbArchivesConservees = NouveauLabel(PanelArchivage, "LabelNbArchivesConservees");
  PanelNbArchivesConservees = NouveauPanneauCliquable(PanelArchivage, "PanelNbArchivesConservees", this);
  LabelRepertoireDestinationArch = NouveauLabel(PanelArchivage, "LabelRepertoireDestinationArch");
  BtnParcourirBis = new QPushButton(PanelArchivage);
  BtnParcourirBis->setObjectName("BtnParcourirBis");
  BtnParcourirBis->setProperty("tag", 2);
  LabelCheminRepertoireArch = NouveauLabel(PanelArchivage, "LabelCheminRepertoireArch");

  LabelModificationImpossible = NouveauLabel(P, "LabelModificationImpossible");
  BtnDefaut = new QPushButton(P);
  BtnDefaut->setObjectName("BtnDefaut");
  PanelMessage = new TTyxPanel(P);
  PanelMessage->setObjectName("PanelMessage");
  LabelMessage = NouveauLabel(PanelMessage, "LabelMessage");
  LabelProchaineSauvegarde = NouveauLabel(P, "LabelProchaineSauvegarde");
  LabelProchainArchivage = NouveauLabel(P, "LabelProchainArchivage");
}

// After MasquerParametresSauvegarde the pointer is already null, or names a newer form. The
// comparison keeps the late release of an old form from unregistering that newer one.
TFicheArchivageEtSauvegarde::~TFicheArchivageEtSauvegarde() {
  if (FicheArchivage == this) {
    FicheArchivage = nullptr;
    Prete = false;
  }
}

TFicheArchivageEtSauvegarde* FicheArchivageEtSauvegarde() {
  return FicheArchivage;
}
bool ParametresSauvegardeAffiches() {
  return FicheArchivage && Prete;
}

// The title is built once, here, from the base loaded at that moment; Actualiser does not rewrite
// it. Since each loan makes a new form, the next showing picks up the current name.
void TFicheArchivageEtSauvegarde::FormCreate() {
  const std::string NomBase = ConsoleBase().NomBaseServeur();
  const std::string Titre =
      BaseChargee ? TraduireCle("EcrArchivageEtSauvegardeParametresSauvegardeBase") +
                        (NomBase.empty() ? std::string() : " " + ChangerExtension(NomBase, ".SMP"))
                  : TraduireCle("SupConstParam\xE8tres_de_sauvegarde4");
  PanelTitreListe->DefinirCaption(" " + Titre);
  PanelTitreListe->DefinirColor(clGreen);
  PanelTitreListe->DefinirPolice(PoliceKy{"Arial", 14, true, clWhite});
  PanelTitreListe->DefinirAlignment(TypeAlignementTexte::taLeftJustify);

  CheckBoxActiverSauvegarde->setText(VersQString(TraduireCle("EcrParametreServeurActiverSauvegarde")));
  LabelFrequenceSauvegarde->setText(VersQString(TraduireCle("EcrParametreServeurFrequence")));
  LabelRepertoireDestinationSauv->setText(VersQString(TraduireCle("EcrParametreServeurRepertoire")));
  LabelRepertoireDestinationArch->setText(VersQString(TraduireCle("EcrParametreServeurRepertoire")));
  BtnParcourir->setText(VersQString(TraduireCle("SupConstParcourir1")));
  BtnParcourirBis->setText(VersQString(TraduireCle("SupConstParcourir1")));
  CheckBoxActiverArchivage->setText(VersQString(TraduireCle("EcrParametreServeurActiverArchivage")));
  LabelHeureArchivage->setText(VersQString(TraduireCle("EcrParametreServeurHeureArchivage")));
  LabelNbArchivesConservees->setText(VersQString(TraduireCle("EcrParametreServeurNbArchivesConservees")));
  // A \x escape takes in every hex digit that follows it. Here the letters i and t end the
  // escapes; a letter from a to f in that place would change the character.
  BtnDefaut->setText(VersQString(TraduireCle("SupConstR\xE9initialiser_les_param\xE8tres5")));
  LabelModificationImpossible->setText(
      VersQString(TraduireCle("EcrArchivageEtSauvegardeModificationImpossible") + "\n" +
                  TraduireCle("EcrArchivageEtSauvegardeSPRUsageExclusif")));
  LabelModificationImpossible->setWordWrap(true);
  DefinirCouleurTexte(*LabelModificationImpossible, clRed);
  LabelModificationImpossible->hide();
  LabelProchaineSauvegarde->setText(VersQString("Prochaine sauvegarde pr\xE9vue :"));
  LabelProchainArchivage->setText(VersQString("Prochain archivage pr\xE9vu :"));
  LabelProchaineSauvegarde->hide();
  LabelProchainArchivage->hide();
  LabelMessage->setWordWrap(true);
  LabelMessage->setAlignment(Qt::AlignCenter);
  for (QLabel* L : {LabelCheminRepertoireSauv, LabelCheminRepertoireArch}) {
    DefinirCouleurTexte(*L, clBlue);
    QFont Police = L->font();
    Police.setBold(true);
    L->setFont(Police);
  }
  // Entries follow the order of the table. MontrerEtat and the change handler both go through the
  // combo's index, so sorting or inserting entries here alone would attach the wrong frequency to
  // a choice.
  for (const TypeChoixFrequenceSauvegarde& C : ChoixFrequenceSauvegarde)
    ComboBoxFrequenceSauvegardes->addItem(VersQString(TraduireCle(C.Cle)));

  // The clicked and activated signals fire on user action only, not on setChecked or
  // setCurrentIndex. MontrerEtat can therefore fill the controls without setting off the handlers
  // and applying the settings again.
  QObject::connect(CheckBoxActiverSauvegarde, &QCheckBox::clicked, this, [this] { CheckBoxActiverClick(1); });
  QObject::connect(CheckBoxActiverArchivage, &QCheckBox::clicked, this, [this] { CheckBoxActiverClick(2); });
  QObject::connect(ComboBoxFrequenceSauvegardes, &QComboBox::activated, this,
                   [this] { ComboBoxFrequenceSauvegardesChange(); });
  QObject::connect(BtnParcourir, &QPushButton::clicked, this, [this] { BtnParcourirClick(1); });
  QObject::connect(BtnParcourirBis, &QPushButton::clicked, this, [this] { BtnParcourirClick(2); });
  QObject::connect(BtnDefaut, &QPushButton::clicked, this, [this] { BtnDefautClick(); });
  PanelSauvegardeEtArchivage->OnPostResize = [this](TTyxCustomPanel&) {
    // Placement comes first because the refresh measures the folder labels, which must already
    // have their new width.
    Disposer();
    // The folders' shortened forms follow the width; a panel not lent shows nothing live.
    if (FicheArchivage == this && Prete) Actualiser();
  };
  Disposer();
}

// Places everything by hand in pixels from the main panel's width; heights are fixed. With L =
// 620, Cadre is 620 - 170 - 24 = 426 and the right column starts at 620 - 170 - 8 = 442, one
// margin after the frames end at 8 + 426 = 434.
void TFicheArchivageEtSauvegarde::Disposer() {
  constexpr int Marge = 8;
  constexpr int HauteurTitre = 24;
  // Below 2 * 170 + 3 * 8 = 364 pixels the layout stops shrinking and the host cuts it off on the
  // right; at that floor the frames are as wide as the column, 170.
  const int L = std::max(PanelSauvegardeEtArchivage->width(), 2 * LargeurColonne + 3 * Marge);
  const int Cadre = L - LargeurColonne - 3 * Marge;
  PanelTitreListe->setGeometry(0, 0, L, HauteurTitre);
  PanelSauvegarde->setGeometry(Marge, HauteurTitre + Marge, Cadre, 120);
  CheckBoxActiverSauvegarde->setGeometry(8, 8, Cadre - 16, 20);
  LabelFrequenceSauvegarde->setGeometry(8, 36, 150, 20);
  ComboBoxFrequenceSauvegardes->setGeometry(166, 34, std::min(200, Cadre - 174), 22);
  LabelRepertoireDestinationSauv->setGeometry(8, 66, 150, 20);
  BtnParcourir->setGeometry(Cadre - 98, 64, 90, 24);
  LabelCheminRepertoireSauv->setGeometry(8, 92, Cadre - 16, 20);

  PanelArchivage->setGeometry(Marge, HauteurTitre + 2 * Marge + 120, Cadre, 148);
  CheckBoxActiverArchivage->setGeometry(8, 8, Cadre - 16, 20);
  LabelHeureArchivage->setGeometry(8, 36, 190, 20);
  PanelHoraireArchivage->setGeometry(206, 34, 60, 22);
  LabelNbArchivesConservees->setGeometry(8, 64, 190, 20);
  PanelNbArchivesConservees->setGeometry(206, 62, 60, 22);
  LabelRepertoireDestinationArch->setGeometry(8, 94, 150, 20);
  BtnParcourirBis->setGeometry(Cadre - 98, 92, 90, 24);
  LabelCheminRepertoireArch->setGeometry(8, 120, Cadre - 16, 20);

  const int Colonne = L - LargeurColonne - Marge;
  LabelModificationImpossible->setGeometry(Colonne, HauteurTitre + Marge, LargeurColonne, 80);
  BtnDefaut->setGeometry(Colonne, HauteurTitre + Marge + 88, LargeurColonne, 26);
  // Occupies the same place as the top of the backup frame, so the two must not be shown together;
  // MontrerEtat switches between them.
  PanelMessage->setGeometry(Marge, HauteurTitre + Marge, L - 2 * Marge, 80);
  LabelMessage->setGeometry(4, 4, L - 2 * Marge - 8, 72);
  LabelProchaineSauvegarde->setGeometry(Marge, 0, 200, 20);
  LabelProchainArchivage->setGeometry(Marge, 0, 200, 20);
}

void TFicheArchivageEtSauvegarde::Actualiser() {
  MontrerEtat(BaseChargee, ConsoleBase().ModeExclusif());
}

// One-way copy from the shared settings to the controls; nothing is written back. Without a base
// it hides the frames and returns early, leaving the controls with their former values until a
// call with a base fills them again.
void TFicheArchivageEtSauvegarde::MontrerEtat(bool AvecBase, bool Exclusif) {
  LabelModificationImpossible->setVisible(Exclusif);
  if (!AvecBase) {
    PanelSauvegarde->hide();
    PanelArchivage->hide();
    BtnDefaut->hide();
    LabelMessage->setText(VersQString(TraduireCle("EcrParametreServeurPasModifParametresSauvegardePossible") +
                                      "\n" +
                                      TraduireCle("EcrParametreServeurParametresEnregistresDansBase")));
    PanelMessage->show();
    PanelMessage->raise();
    return;
  }
  PanelSauvegarde->show();
  PanelArchivage->show();
  BtnDefaut->show();
  PanelMessage->hide();
  LabelMessage->clear();

  // The two check boxes depend on the exclusive mode alone, so a function that is off can be
  // turned on again. The other controls also need their function active: with Active false and no
  // exclusive mode, the box is enabled and its frequency list or entry panels are not.
  CheckBoxActiverSauvegarde->setEnabled(!Exclusif);
  CheckBoxActiverArchivage->setEnabled(!Exclusif);
  CheckBoxActiverSauvegarde->setChecked(ParametresSauvegarde.Active);
  CheckBoxActiverArchivage->setChecked(ParametresArchivage.Active);
  ComboBoxFrequenceSauvegardes->setCurrentIndex(
      IndexFrequenceSauvegarde(ParametresSauvegarde.FrequenceHeures));
  PanelHoraireArchivage->DefinirCaption(TexteHeureSaisie(ParametresArchivage.Heure));
  PanelNbArchivesConservees->DefinirCaption(std::to_string(ParametresArchivage.NombreArchives));
  MontrerDossier(*LabelCheminRepertoireSauv, ParametresSauvegarde.Repertoire);
  MontrerDossier(*LabelCheminRepertoireArch, ParametresArchivage.Repertoire);

  const bool Sauvegarde = ParametresSauvegarde.Active && !Exclusif;
  const bool Archivage = ParametresArchivage.Active && !Exclusif;
  ComboBoxFrequenceSauvegardes->setEnabled(Sauvegarde);
  BtnParcourir->setEnabled(Sauvegarde);
  PanelHoraireArchivage->setEnabled(Archivage);
  PanelNbArchivesConservees->setEnabled(Archivage);
  BtnParcourirBis->setEnabled(Archivage);
  for (TTyxPanel* Panneau : {PanelHoraireArchivage, PanelNbArchivesConservees})
    Panneau->DefinirPolice(PoliceKy{"Arial", 12, false, Archivage ? clBlack : clGray});
  BtnDefaut->setEnabled(!Exclusif);
}

// Only the two value panels get this filter. Returning true ends the event here, so the panel
// itself does not see the release; other events go on to the base class.
bool TFicheArchivageEtSauvegarde::eventFilter(QObject* Objet, QEvent* Evenement) {
  // A filter sees the event before the widget gets to ignore it, so the enabled state has to be
  // tested here, or a greyed value could still be edited.
  if (Evenement->type() == QEvent::MouseButtonRelease) {
    // A handler may pump the loop (an entry, a box): the form stays alive until it returns.
    if (Objet == PanelHoraireArchivage && PanelHoraireArchivage->isEnabled()) {
      TAppel Appel(this);
      PanelHoraireArchivageClick();
      return true;
    }
    if (Objet == PanelNbArchivesConservees && PanelNbArchivesConservees->isEnabled()) {
      TAppel Appel(this);
      PanelNbArchivesConserveesClick();
      return true;
    }
  }
  return TFiche::eventFilter(Objet, Evenement);
}

// Changes the setting in memory and refreshes, because the other controls of the frame follow
// Active. Timers and header are not touched here; they follow at the next
// AppliquerParametresSauvegarde, at the latest when the panel is taken back.
void TFicheArchivageEtSauvegarde::CheckBoxActiverClick(int Tag) {
  if (Tag == 1) ParametresSauvegarde.Active = CheckBoxActiverSauvegarde->isChecked();
  if (Tag == 2) ParametresArchivage.Active = CheckBoxActiverArchivage->isChecked();
  Actualiser();
}

// The combo's index is turned into hours through the shared table, and the current time goes along
// with the new frequency. The settings must be changed before the call that re-arms the timers,
// since that call takes no arguments.
void TFicheArchivageEtSauvegarde::ComboBoxFrequenceSauvegardesChange() {
  ChangerFrequenceSauvegarde(ParametresSauvegarde,
                             HeuresFrequenceSauvegarde(ComboBoxFrequenceSauvegardes->currentIndex()),
                             MaintenantBoucle());
  AppliquerParametresSauvegarde();
}

void TFicheArchivageEtSauvegarde::PanelHoraireArchivageClick() {
  std::string Texte = TexteHeureSaisie(ParametresArchivage.Heure);
  TypeToucheDeValidation Validation = TypeToucheDeValidation::tvAucune;
  // A plain text under the time mask: the check below, not the field, refuses a wrong hour.
  if (SaisirImageDansRectangle(*PanelArchivage, TypeDonneeSaisie::tdsTexte, PanelHoraireArchivage->geometry(),
                               "99:99", 0, false, {}, Validation, Texte) &&
      !AucunChiffre(Texte)) {
    // The text is read as an hour only after passing this check, so a refused entry leaves both
    // the setting and the caption as they were.
    if (HeureSaisieValide(Texte)) {
      ChangerHeureArchivage(ParametresArchivage, LireHeureSaisie(Texte));
      PanelHoraireArchivage->DefinirCaption(TexteHeureSaisie(ParametresArchivage.Heure));
    } else {
      AfficherMessageOk(TraduireCle("EcrEtatHoraireNonValide"), TypeGenreMessage::GM_Standard);
    }
  }
  // Reached after a valid hour, a refused one or a cancelled entry alike; in the last two cases it
  // applies the unchanged settings again.
  AppliquerParametresSauvegarde();
}

// Cancelling the entry changes nothing but still shows the disk space report, so a click also
// serves to consult it. An out-of-range number ends with its own message and no report.
void TFicheArchivageEtSauvegarde::PanelNbArchivesConserveesClick() {
  std::string Texte = std::to_string(ParametresArchivage.NombreArchives);
  TypeToucheDeValidation Validation = TypeToucheDeValidation::tvAucune;
  if (SaisirDansRectangle(*PanelArchivage, TypeDonneeSaisie::tdsTexte, PanelNbArchivesConservees->geometry(),
                          3, 0, false, true, {}, Validation, Texte)) {
    const int32_t Nombre = LireNombreArchives(Texte, ParametresArchivage.NombreArchives);
    // Both bounds are accepted values. The test comes before the assignment, so a refused number
    // never reaches the settings or the purge of old archives.
    if (Nombre < NombreArchivesMin || Nombre > NombreArchivesMax) {
      AfficherMessageOk(TexteNombreArchivesInvalide(), TypeGenreMessage::GM_Standard);
      return;
    }
    ParametresArchivage.NombreArchives = Nombre;
    PanelNbArchivesConservees->DefinirCaption(std::to_string(Nombre));
    AppliquerParametresSauvegarde();
  }
  const std::string& Dossier = ParametresArchivage.Repertoire;
  // Worked out after the new number has been applied, so the free space is read once the removal
  // of surplus archives has been asked for.
  const TypeBilanEspaceArchives Bilan = BilanEspaceArchives(
      TailleBase(NomBaseCourante), ParametresArchivage.NombreArchives, EspaceLibreDisque(Dossier));
  AfficherMessageOk(TexteBilanEspaceArchives(Bilan, ParametresArchivage.NombreArchives, Dossier),
                    TypeGenreMessage::GM_Information,
                    TraduireCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickTitre"));
}

void TFicheArchivageEtSauvegarde::BtnParcourirClick(int Tag) {
  if (EntreeEnCours() && !TerminerSaisie(false)) return;
  // Ending the entry may succeed and still leave one open, so the state is read again before a
  // folder dialog is put on top.
  if (EntreeEnCours()) return;
  // A reference into the shared settings: the assignment further down changes them directly. Any
  // tag other than 1 means the archive folder.
  std::string& Repertoire = Tag == 1 ? ParametresSauvegarde.Repertoire : ParametresArchivage.Repertoire;
  const std::string DossierBase = TPath::ExtraireRepertoire(NomBaseCourante);
  std::string Depart = Repertoire.empty() ? DossierBase : Repertoire;
  std::error_code Erreur;
  // The configured folder is kept if it exists or can be created. The order matters:
  // create_directories returns false for a folder already there, so is_directory has to answer
  // first. With the error code argument, a missing drive or denied access gives false instead of
  // throwing.
  if (Depart.empty() || (!std::filesystem::is_directory(Depart, Erreur) &&
                         !std::filesystem::create_directories(Depart, Erreur))) {
    const std::string Nom = TPath::ExtraireNomFichier(ChangerExtension(NomBaseCourante, ""));
    // Fallback start when the configured folder is unusable: the base's folder, a translated part,
    // then the base's name without extension. The pieces are joined as they are, no separator
    // being added here.
    Depart = DossierBase +
             TraduireCle(Tag == 1 ? "EcrArchivageEtSauvegardeRepSauvegarde"
                                  : "EcrArchivageEtSauvegardeRepArchive") +
             Nom;
    // The outcome is not checked: the path only serves as the starting point of the dialog.
    std::filesystem::create_directories(Depart, Erreur);
  }
  // The dialog works on a copy, so cancelling leaves the setting alone, even though the starting
  // folder may just have been created.
  std::string Choisi = Depart;
  if (ChoisirRepertoire(Choisi, TraduireCle("SupConstValider"),
                        TraduireCle(Tag == 1 ? "SupArchivageEtSauvegardeTitreSelectionRepertoireSauv"
                                             : "SupArchivageEtSauvegardeTitreSelectionRepertoire"),
                        PanelSauvegardeEtArchivage->window())) {
    Repertoire = RognerEspaces(Choisi);
    Actualiser();
  }
  AppliquerParametresSauvegarde();
}

void TFicheArchivageEtSauvegarde::BtnDefautClick() {
  // Nothing is reset if an entry in progress refuses to close.
  if (EntreeEnCours() && !TerminerSaisie(false)) return;
  DossiersSauvegardeParDefaut();
  Actualiser();
}

void TFicheArchivageEtSauvegarde::RendrePanneau() {
  // Does nothing when the panel is already at home, so a repeated call is harmless.
  if (PanelSauvegardeEtArchivage->parentWidget() == this) return;
  if (QWidget* Hote = PanelSauvegardeEtArchivage->parentWidget())
    if (QLayout* Disposition = Hote->layout()) Disposition->removeWidget(PanelSauvegardeEtArchivage);
  // Qt deletes children with their parent: left in the host, the panel would go with the host
  // instead of the form. It is taken out of the host's layout first, then placed again in the
  // form's own.
  PanelSauvegardeEtArchivage->setParent(this);
  FDisposition->Ajouter(PanelSauvegardeEtArchivage, TypeAlignement::alClient);
}

void AfficherParametresSauvegarde(TTyxCustomPanel& Hote) {
  // A second call does not move the panel to another host; it must be taken back first.
  if (Prete && FicheArchivage) return;
  LibererFichesDifferees();
  FicheArchivage = TFiche::Creer<TFicheArchivageEtSauvegarde>();
  // Set before the panel enters the host, because the resize that follows refreshes the folder
  // labels only while the form counts as lent.
  Prete = true;
  FicheArchivage->Actualiser();
  Hote.Disposition().Ajouter(FicheArchivage->PanelSauvegardeEtArchivage, TypeAlignement::alClient);
  // Qt hides a widget when it changes parent, so it has to be shown explicitly.
  FicheArchivage->PanelSauvegardeEtArchivage->show();
}

// The panel goes home before the form is queued, so that they are released together. The settings
// are applied here because a check box click alone does not do it.
void MasquerParametresSauvegarde() {
  if (!FicheArchivage || !Prete) return;
  FicheArchivage->RendrePanneau();
  AppliquerParametresSauvegarde();
  Prete = false;
  // Released later rather than deleted here, since one of the form's handlers may still be running
  // above a nested event loop. Clearing the pointer next lets a new form be made meanwhile.
  DifferLiberationFiche(FicheArchivage);
  FicheArchivage = nullptr;
}

void ActualiserParametresSauvegarde() {
  if (FicheArchivage && Prete) FicheArchivage->Actualiser();
}

// Works on the shared settings alone and takes no account of what changed: both timers are
// re-armed each time. Without a base it returns at once, there being no header to write.
void AppliquerParametresSauvegarde() {
  if (!BaseChargee) return;
  ConsoleBase().ProgrammerSauvegarde();
  ConsoleBase().ProgrammerArchivage();
  {
    // The inner block limits forced write-through to the header; the earlier mode is back before
    // the purge starts, and also if the write throws.
    TEcritureImmediateForcee Ecriture;
    EcrirePreferences();
  }
  // A folder not made yet holds no archive: nothing to purge, nothing to tell.
  std::error_code Erreur;
  // An empty path, or one that cannot be read, also gives false here, through the error code
  // rather than an exception.
  if (std::filesystem::is_directory(ParametresArchivage.Repertoire, Erreur)) SupprimerAnciennesArchives();
}
