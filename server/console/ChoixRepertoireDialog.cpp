/*
 * Lets a person browse the disk and confirm a folder. Execute opens the first folder through
 * ChangerDossier, which refills the list and drops the selection; SelectionChangee then keeps
 * FSousDossier and the action button in step with the list. FDossier is the folder shown, as an
 * absolute path, and FFullPath is rebuilt from it with a final bar when the folder changes or the
 * action button is used. That button checks the folder again, as the disk may have changed since
 * it was enabled.
 */
#include "server/console/ChoixRepertoireDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolTip>

#include "objectdb/localisation/Traduction.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

namespace {

// The role that marks an entry as a folder.
constexpr int RoleDossier = Qt::UserRole + 1;

bool EstDossier(const std::string& Chemin) { return !Chemin.empty() && QFileInfo(VersQString(Chemin)).isDir(); }

std::string AvecBarreFinale(std::string Dossier) {
  // "/srv" becomes "/srv/", while "/" stays as it is. An empty text becomes "/".
  if (Dossier.empty() || Dossier.back() != '/') Dossier += '/';
  return Dossier;
}

}  // namespace

TChoixRepertoireDialog::TChoixRepertoireDialog(QWidget* Proprietaire) : TFiche(Proprietaire) {
  constexpr int Largeur = 420;
  constexpr int Hauteur = 320;
  constexpr int LargeurBouton = 90;
  constexpr int HauteurBouton = 25;
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(Largeur, Hauteur);
  LabelDossier = new QLabel(this);
  LabelDossier->setTextFormat(Qt::PlainText);
  LabelDossier->setGeometry(8, 8, Largeur - 16, 18);
  ListeDossier = new QListWidget(this);
  // 320 - 30 - 25 - 16 gives a height of 249: the list ends at 279, 8 pixels above the buttons at
  // 287.
  ListeDossier->setGeometry(8, 30, Largeur - 16, Hauteur - 30 - HauteurBouton - 16);
  ListeDossier->setSelectionMode(QAbstractItemView::SingleSelection);
  const int YBoutons = Hauteur - HauteurBouton - 8;
  ButtonNouveau = new QPushButton(this);
  ButtonNouveau->setGeometry(8, YBoutons, LargeurBouton + 20, HauteurBouton);
  // The action button stands where Cancel would, Cancel 4 pixels left of it.
  ButtonAction = new QPushButton(this);
  ButtonAction->setGeometry(Largeur - 8 - LargeurBouton, YBoutons, LargeurBouton, HauteurBouton);
  ButtonAction->setDefault(true);
  ButtonCancel = new QPushButton(this);
  DefinirBoutonAnnuler(ButtonCancel);
  ButtonCancel->setGeometry(ButtonAction->x() - 4 - LargeurBouton, YBoutons, LargeurBouton, HauteurBouton);
  QObject::connect(ButtonAction, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] { SurBoutonAction(); });
  });
  QObject::connect(ButtonCancel, &QPushButton::clicked, this, [this] { DefinirModalResult(mrCancel); });
  QObject::connect(ButtonNouveau, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] { NouveauDossier(); });
  });
  QObject::connect(ListeDossier, &QListWidget::itemSelectionChanged, this,
                   [this] { ExecuterProtege([this] { SelectionChangee(); }); });
  // A double click on a folder opens it.
  QObject::connect(ListeDossier, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* Element) {
    ExecuterProtege([this, Element] {
      if (!Element->data(RoleDossier).toBool()) return;
      // A copy of the name is needed, since ChangerDossier clears the list and deletes Element
      // with it.
      const QString Nom = Element->text();
      // dir() gives the folder that holds the path: "/srv/base" leads to "/srv". This relies on
      // FDossier having no final bar, as "/srv/base/" would lead back to "/srv/base".
      ChangerDossier(Nom == QStringLiteral("..") ? DepuisQString(QFileInfo(VersQString(FDossier)).dir().absolutePath())
                                                  : AvecBarreFinale(FDossier) + DepuisQString(Nom));
    });
  });
}

void TChoixRepertoireDialog::FormCreate() {
  // The caller names what is chosen; a box never shows without a title.
  DefinirTitre(TraduireCle("ChoixRepertoireTitre"));
  ButtonCancel->setText(VersQString(TraduireCle("SupConstAnnuler")));
  ButtonNouveau->setText(VersQString(TraduireCle("ChoixRepertoireNouveauDossier")));
  SetLabelToButtonAction({});
}

void TChoixRepertoireDialog::SetLabelToButtonAction(std::string_view Libelle) {
  FLabelAction = Libelle;
  ButtonAction->setText(VersQString(FLabelAction.empty() ? TraduireCle("ChoixRepertoireOK") : FLabelAction));
}

void TChoixRepertoireDialog::ChangerDossier(const std::string& Dossier) {
  // Makes a relative path absolute and drops a final bar, which the ".." entry depends on.
  QString Absolu = QDir(VersQString(Dossier)).absolutePath();
  FDossier = DepuisQString(Absolu);
  FFullPath = AvecBarreFinale(FDossier);
  FSousDossier.clear();
  LabelDossier->setText(VersQString(FFullPath));
  Lister();
  // Called by hand because Lister silences the list's signals; without it the action button would
  // keep the state of the previous folder.
  SelectionChangee();
}

void TChoixRepertoireDialog::Lister() {
  // Clearing the list could otherwise report selection changes while it is half filled.
  const QSignalBlocker Blocage(ListeDossier);
  ListeDossier->clear();
  const QDir Dossier(VersQString(FDossier));
  if (!Dossier.isRoot()) {
    auto* Parent = new QListWidgetItem(QStringLiteral(".."), ListeDossier);
    Parent->setData(RoleDossier, true);
  }
  // Links are listed as what they lead to, as any path use follows them.
  for (const QFileInfo& Entree :
       Dossier.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase)) {
    auto* Element = new QListWidgetItem(Entree.fileName(), ListeDossier);
    Element->setData(RoleDossier, Entree.isDir());
  }
}

void TChoixRepertoireDialog::SelectionChangee() {
  const QList<QListWidgetItem*> Choisis = ListeDossier->selectedItems();
  // ".." counts as no selection: the action button then confirms the folder shown, not its parent.
  if (Choisis.isEmpty() || Choisis.front()->text() == QStringLiteral("..")) {
    FSousDossier.clear();
    ButtonAction->setEnabled(EstDossier(FFullPath));
    return;
  }
  // The shortened name is the one tested on the next line and the one SurBoutonAction uses, so the
  // button's state matches what would be confirmed.
  FSousDossier = DepuisQString(Choisis.front()->text()).substr(0, 254);
  ButtonAction->setEnabled(EstDossier(FFullPath + FSousDossier));
}

void TChoixRepertoireDialog::SurBoutonAction() {
  // Starts again from FDossier, because a failed check below leaves the dialog open with FFullPath
  // already extended. With "/srv" shown and "base" selected, each attempt gives "/srv/base/" and
  // never adds "base" twice.
  FFullPath = AvecBarreFinale(FDossier);
  if (!FSousDossier.empty()) FFullPath = AvecBarreFinale(FFullPath + FSousDossier);
  if (!EstDossier(FFullPath)) return;
  DefinirModalResult(mrOk);
}

void TChoixRepertoireDialog::NouveauDossier() {
  const QDir Dossier(VersQString(FDossier));
  const QString Base = VersQString(TraduireCle("ChoixRepertoireNomNouveauDossier"));
  QString Nom = Base;
  // Tries the plain name, then " (2)", " (3)" and so on up to " (999)". If that last one exists
  // too, mkdir fails and the list stays as it was.
  for (int N = 2; Dossier.exists(Nom) && N < 1000; ++N) Nom = Base + QStringLiteral(" (%1)").arg(N);
  if (!Dossier.mkdir(Nom)) return;
  Lister();
  const QList<QListWidgetItem*> Trouves = ListeDossier->findItems(Nom, Qt::MatchExactly);
  if (!Trouves.isEmpty()) ListeDossier->setCurrentItem(Trouves.front());
  // Covers a new entry that is not found in the list: Lister dropped the old selection silently,
  // and FSousDossier would still name it.
  SelectionChangee();
}

bool TChoixRepertoireDialog::Execute() {
  // This already sets FFullPath, so FullPath is filled even after a cancel: only a True answer
  // tells that a folder was chosen.
  ChangerDossier(EstDossier(FInitialDir) ? FInitialDir : DepuisQString(QDir::homePath()));
  return MontrerModal() == mrOk;
}

void TChoixRepertoireDialog::hideEvent(QHideEvent* Evenement) {
  QToolTip::hideText();
  TFiche::hideEvent(Evenement);
}
