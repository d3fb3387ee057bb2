/*
 * Searches a folder tree for files whose name matches a pattern, and lists them to be sorted,
 * opened or deleted. RechercherClick turns the typed text into a mask and starts Parcourir, which
 * visits the folders level by level; TraiterDossier adds each match to FResultats and to the list.
 * List items carry their row in FResultats, so paths come from there and not from displayed text.
 * The walk runs on the main thread and turns the event loop between folders, so handlers can run
 * in the middle of it: FEnCours bars a second walk and FArret asks the current one to stop.
 * Opening a base is left to callbacks set before the window is shown.
 */
#include "server/console/FicheRechercherBase.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "model/tables/FichiersBase.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "platform/Collation.h"
#include "platform/Dossiers.h"
#include "platform/FluxFichier.h"
#include "runtime/DateHeure.h"
#include "runtime/Dialogues.h"
#include "server/FormServeurPrincipal.h"
#include "server/console/FicheGlobalesConsole.h"
#include "ui/BoutonRapide.h"
#include "ui/FichesGerees.h"
#include "ui/Panneaux.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

namespace {

// The light grey of the starting folder's field.
constexpr TCouleur GrisChemin = 14803425;
// Where a list item keeps the row of the results it shows.
constexpr int RoleResultat = Qt::UserRole + 1;

// Paths are held in two forms: the program's text for display and fields, and the file system's
// bytes for system calls. This gives the second from the first; DepuisNatif does the reverse.
std::string VersNatif(const std::string& Texte) { return QFile::encodeName(VersQString(Texte)).toStdString(); }
std::string DepuisNatif(const std::string& Natif) {
  return DepuisQString(QFile::decodeName(QByteArray::fromStdString(Natif)));
}
// "/a" gives "/a/", while "/" stays as it is; an empty folder becomes "/".
std::string AvecBarre(std::string Dossier) {
  if (Dossier.empty() || Dossier.back() != '/') Dossier += '/';
  return Dossier;
}

// Works byte by byte and keeps the length, so a position found in the result is valid in the
// original. The cast to unsigned matters: toupper is undefined for a negative char.
std::string Majuscules(std::string Texte) {
  for (char& C : Texte) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return Texte;
}

// Turns seconds since the epoch into local date and time text, or an empty string when either
// conversion fails.
std::string TexteDate(int64_t Secondes) {
  const time_t Temps = static_cast<time_t>(Secondes);
  struct tm Local {};
  if (!localtime_r(&Temps, &Local)) return {};
  TypeDateHeure Date = 0;
  // struct tm counts years from 1900 and months from 0, hence the two offsets.
  if (!EssayerEncoderDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday, Date)) return {};
  // tm_sec can be 60 on a leap second; it is brought down to 59 before encoding.
  Date += EncoderHeure(Local.tm_hour, Local.tm_min, std::min(Local.tm_sec, 59), 0);
  return FormaterDateHeure("c", Date);
}

// Compares by the platform's collation for these bytes instead of by raw byte value. Callers use
// only the sign.
int Comparer(const std::string& A, const std::string& B) {
  return plateforme::ComparerChaines1252(reinterpret_cast<const uint8_t*>(A.data()), A.size(),
                             reinterpret_cast<const uint8_t*>(B.data()), B.size());
}

void Avertir(const std::string& Texte) {
  TypeDemandeMessage Demande;
  Demande.Texte = Texte;
  Demande.Genre = TypeGenreMessage::GM_Avertissement;
  Demande.Boutons = BoutonOk;
  AfficherMessage(Demande);
}

}  // namespace

TFicheRechercherBase::TFicheRechercherBase(QWidget* Parent) : TFiche(Parent) {
  constexpr int LargeurFiche = 626;
  constexpr int HauteurFiche = 439;
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(LargeurFiche, HauteurFiche);
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setGeometry(8, 4, 480, 76);
  Label1 = new QLabel(GroupBox1);
  Label1->setTextFormat(Qt::PlainText);
  Label1->setGeometry(10, 20, 60, 18);
  ComboRech = new QComboBox(GroupBox1);
  ComboRech->setGeometry(74, 18, 396, 22);
  // The pattern is typed in an edit laid over the combo's text.
  EditNom = new QLineEdit(GroupBox1);
  // Frameless and inset in the combo: it runs from 77 to 447 while the combo ends at 470, which
  // leaves 23 pixels uncovered for the arrow.
  EditNom->setFrame(false);
  EditNom->setGeometry(77, 21, 370, 16);
  Label3 = new QLabel(GroupBox1);
  Label3->setTextFormat(Qt::PlainText);
  Label3->setGeometry(10, 48, 60, 18);
  EditPath = new QLineEdit(GroupBox1);
  EditPath->setReadOnly(true);
  EditPath->setGeometry(74, 46, 364, 22);
  QPalette Palette = EditPath->palette();
  Palette.setColor(QPalette::Base, CouleurQt(GrisChemin));
  EditPath->setPalette(Palette);
  BtnModifier = new QPushButton(QStringLiteral("..."), GroupBox1);
  BtnModifier->setGeometry(442, 46, 28, 22);
  Rechercher = new TTyxSpeedButton(this);
  Rechercher->setGeometry(498, 12, 120, 28);
  OuvrirFichier = new TTyxSpeedButton(this);
  OuvrirFichier->setGeometry(498, 48, 120, 28);
  OuvrirFichier->setEnabled(false);
  Arreter = new QPushButton(this);
  Arreter->setGeometry(498, 84, 120, 25);
  Arreter->setEnabled(false);
  Label4 = new QLabel(this);
  Label4->setTextFormat(Qt::PlainText);
  Label4->setGeometry(8, 90, 80, 18);
  PanelTrouve = new TTyxPanel(this);
  PanelTrouve->setGeometry(92, 86, 396, 24);
  PanelTrouve->DefinirColor(CouleurRvb(255, 255, 0));
  ListeRecherche = new QTreeWidget(this);
  ListeRecherche->setGeometry(8, 116, LargeurFiche - 16, 280);
  ListeRecherche->setColumnCount(4);
  ListeRecherche->setRootIsDecorated(false);
  ListeRecherche->setUniformRowHeights(true);
  ListeRecherche->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListeRecherche->setSelectionMode(QAbstractItemView::SingleSelection);
  ListeRecherche->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListeRecherche->header()->setSectionsClickable(true);
  ListeRecherche->header()->setSortIndicatorShown(false);
  // The list is 626 - 16 = 610 wide, so Reste is 415. The columns take 138 + 276 + 70 + 105 = 589
  // pixels and leave 21, room for a vertical scroll bar.
  const int Reste = ListeRecherche->width() - 195;
  ListeRecherche->setColumnWidth(0, Reste / 3);
  ListeRecherche->setColumnWidth(1, Reste * 2 / 3);
  ListeRecherche->setColumnWidth(2, 70);
  ListeRecherche->setColumnWidth(3, 105);
  ListeRecherche->installEventFilter(this);
  Annuler = new QPushButton(this);
  DefinirBoutonAnnuler(Annuler);
  Annuler->setGeometry(LargeurFiche - 8 - 95, HauteurFiche - 8 - 25, 95, 25);

  QObject::connect(EditNom, &QLineEdit::textChanged, this, [this] { ExecuterProtege([this] { MotifModifie(); }); });
  // Fires on a user's choice, even of the item already current. In that case setText changes
  // nothing and MotifModifie does not run, so the title is restored here as well.
  QObject::connect(ComboRech, &QComboBox::activated, this, [this] {
    ExecuterProtege([this] {
      EditNom->setText(ComboRech->currentText());
      RestaurerTitre();
    });
  });
  QObject::connect(BtnModifier, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] { BtnModifierClick(); });
  });
  Rechercher->OnClick = [this](TTyxSpeedButton&) {
    const TAppel Appel(this);
    RechercherClick();
  };
  OuvrirFichier->OnClick = [this](TTyxSpeedButton&) {
    const TAppel Appel(this);
    OuvrirFichierClick();
  };
  QObject::connect(Arreter, &QPushButton::clicked, this, [this] { ArreterClick(); });
  QObject::connect(Annuler, &QPushButton::clicked, this, [this] {
    // Annuler is disabled while a walk runs; during one, the window is left by its close box,
    // which goes through closeEvent.
    FArret = true;
    DefinirModalResult(mrCancel);
    close();
  });
  QObject::connect(ListeRecherche->header(), &QHeaderView::sectionClicked, this,
                   [this](int Colonne) { ExecuterProtege([this, Colonne] { ColonneClick(Colonne); }); });
  QObject::connect(ListeRecherche, &QTreeWidget::itemSelectionChanged, this,
                   [this] { ExecuterProtege([this] { SelectionChangee(); }); });
  QObject::connect(ListeRecherche, &QTreeWidget::itemDoubleClicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] { OuvrirFichierClick(); });
  });
}

TFicheRechercherBase::~TFicheRechercherBase() { FArret = true; }

void TFicheRechercherBase::FormCreate() {
  DefinirDossierDepart(DepuisQString(QDir::homePath()));
  GroupBox1->setTitle(VersQString(" " + TraduireCle("EcrRechercherBaseRechFichiers") + " "));
  Label1->setText(VersQString(TraduireCle("SupConstNom") + " :"));
  Label3->setText(VersQString(TraduireCle("SupConstDans")));
  Rechercher->DefinirCaption(TraduireCle("EcrRechercherBase"));
  Arreter->setText(VersQString(TraduireCle("EcrRechercherBaseArreter")));
  Label4->setText(VersQString(TraduireCle("EcrRechercherBaseResultats")));
  OuvrirFichier->DefinirCaption(TraduireCle("EcrRechercherBaseOuvrirFichier"));
  Annuler->setText(VersQString(TraduireCle("SupConstAnnuler")));
  ListeRecherche->setHeaderLabels({VersQString(TraduireCle("SupConstNom")),
                                   VersQString(TraduireCle("EcrRechercherBaseDansDossier")),
                                   VersQString(TraduireCle("EcrRechercherBaseTaille")),
                                   VersQString(TraduireCle("EcrRechercherBaseModifie"))});
  ListeRecherche->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  const QString Motif = VersQString(TraduireCle("EcrRechercherBaseComboRech1"));
  ComboRech->addItem(Motif);
  ComboRech->setCurrentIndex(0);
  EditNom->setText(Motif);
  // A starting value only: RechercherClick works the mask out again before each walk.
  FMasque = "*.Smp";
  RestaurerTitre();
}

// The one place that changes the starting folder, so the read-only field and FDossierDepart stay
// equal.
void TFicheRechercherBase::DefinirDossierDepart(const std::string& Dossier) {
  FDossierDepart = Dossier;
  EditPath->setText(VersQString(Dossier));
}

void TFicheRechercherBase::RestaurerTitre() { DefinirTitre(TraduireCle("EcrRechercheBaseRechercheDeBase")); }

// A changed pattern disables opening until a row is selected again. Searching needs some text and
// no walk in progress, since typing remains possible during one.
void TFicheRechercherBase::MotifModifie() {
  OuvrirFichier->setEnabled(false);
  Rechercher->setEnabled(!EditNom->text().isEmpty() && !FEnCours);
  RestaurerTitre();
}

void TFicheRechercherBase::BtnModifierClick() {
  // The dialog works on a copy, so a cancelled choice leaves the starting folder alone.
  std::string Dossier = FDossierDepart;
  if (ChoisirRepertoire(Dossier, TraduireCle("SupConstValider"), TraduireCle("EcrRechercherBaseDans"), this))
    DefinirDossierDepart(Dossier);
}

// A pattern without a dot gets the extension: "client" becomes "client.Smp". One that already
// holds the extension, in any case, keeps at most one character after it: in "a.smpxyz" it is
// found at 1, and the first 1 + 5 characters give "a.smpx".
std::string TFicheRechercherBase::MasqueDuMotif(std::string Motif) {
  if (Motif.find('.') == std::string::npos) Motif += ".Smp";
  const size_t Position = Majuscules(Motif).find(".SMP");
  if (Position != std::string::npos) Motif = Motif.substr(0, std::min(Motif.size(), Position + 5));
  return Motif;
}

// Under 1024 the number of bytes is shown without a unit. From there it is the whole kilobytes
// plus one: 1500 gives 1 + 1 = 2.
std::string TFicheRechercherBase::TexteTaille(int64_t Taille, bool AvecEspace) {
  if (Taille < 1024) return std::to_string(Taille);
  return std::to_string(Taille / 1024 + 1) + (AvecEspace ? " " : "") + TraduireCle("SupConstKo1");
}

// Goes through the stored row, so it holds in any sort order. A row outside the results gives an
// empty path.
std::string TFicheRechercherBase::CheminElement(const QTreeWidgetItem& Element) const {
  const int Ligne = Element.data(0, RoleResultat).toInt();
  if (Ligne < 0 || static_cast<size_t>(Ligne) >= FResultats.size()) return {};
  return AvecBarre(FResultats[static_cast<size_t>(Ligne)].Dossier) + FResultats[static_cast<size_t>(Ligne)].Nom;
}

void TFicheRechercherBase::RechercherClick() {
  // A click can arrive while the walk is turning the event loop; a second walk would clear the
  // results the first is filling.
  if (FEnCours) return;
  FMasque = MasqueDuMotif(DepuisQString(EditNom->text()));
  Arreter->setEnabled(true);
  Annuler->setEnabled(false);
  // Must be cleared before Parcourir: an earlier selection, close or hide may have left it set,
  // and the walk would end after the starting folder.
  FArret = false;
  OuvrirFichier->setEnabled(false);
  Parcourir();
}

void TFicheRechercherBase::AfficherComptes(bool Interrompu) {
  PanelTrouve->DefinirCaption(std::to_string(FTrouves) + " " + TraduireCle("EcrRechercherBaseFichiersTrouves") + " " +
                              std::to_string(FParcourus) + " " +
                              TraduireCle(Interrompu ? "EcrRechercherBaseDossiersParcourusStop"
                                                     : "EcrRechercherBaseDossiersParcourus"));
}

// Appends the item at the end of the list, which owns it. The caller then has to store the
// result's row on that last item, or CheminElement could not find its own result.
void TFicheRechercherBase::AjouterElement(const TypeResultatRecherche& Resultat, bool AvecEspace) {
  auto* Element = new QTreeWidgetItem(ListeRecherche);
  Element->setText(0, VersQString(Resultat.Nom));
  Element->setText(1, VersQString(Resultat.Dossier));
  Element->setText(2, VersQString(TexteTaille(Resultat.Taille, AvecEspace)));
  Element->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  Element->setText(3, VersQString(TexteDate(Resultat.Date)));
  // Static, so one provider serves all the items and is made on first use.
  static QFileIconProvider Icones;
  Element->setIcon(0, Icones.icon(QFileInfo(VersQString(AvecBarre(Resultat.Dossier) + Resultat.Nom))));
}

// Handles one folder, given in native bytes. Its subfolders are added to Niveau for the next
// level; with a null Niveau they are not collected.
void TFicheRechercherBase::TraiterDossier(const std::string& Natif, std::vector<std::string>* Niveau) {
  plateforme::TDossierOuvert Dossier;
  std::vector<plateforme::TypeEntreeDossier> Entrees;
  // A folder that cannot be read, or whose "files" the kernel makes up, yields nothing.
  if (!Dossier.Ouvrir(Natif) || Dossier.SurSystemeVirtuel() || !Dossier.Lister(Entrees)) Entrees.clear();
  // Directory order is arbitrary; sorting by name makes the walk and the order of the results
  // repeatable.
  std::sort(Entrees.begin(), Entrees.end(), [](const auto& A, const auto& B) { return A.Nom < B.Nom; });
  const std::string Prefixe = Natif == "/" ? Natif : AvecBarre(Natif);
  if (Niveau)
    for (const auto& Entree : Entrees)
      if (Entree.Dossier) Niveau->push_back(Prefixe + Entree.Nom);
  std::string Texte;
  for (const auto& Entree : Entrees) {
    // Matched on native bytes without regard to case, so "*.Smp" also finds "BASE.SMP". FNM_PERIOD
    // is not given, so a wildcard can match a leading dot.
    if (::fnmatch(FMasqueNatif.c_str(), Entree.Nom.c_str(), FNM_CASEFOLD) != 0) continue;
    // The folder's text is converted once, at its first match, and reused for the others.
    if (Texte.empty()) Texte = DepuisNatif(Natif);
    TypeResultatRecherche Resultat{DepuisNatif(Entree.Nom), Texte, Entree.Taille, Entree.Modification};
    FResultats.push_back(Resultat);
    AjouterElement(Resultat, false);
    ListeRecherche->topLevelItem(ListeRecherche->topLevelItemCount() - 1)
        ->setData(0, RoleResultat, static_cast<int>(FResultats.size() - 1));
    ++FTrouves;
  }
  // Counts a folder that could not be read too: it simply had no entries.
  ++FParcourus;
  AfficherComptes(false);
}

// Breadth-first walk: matches near the starting folder are listed before deeper ones. If the start
// holds a and b, both are handled before a/x or b/y.
void TFicheRechercherBase::Parcourir() {
  FEnCours = true;
  FResultats.clear();
  // From here ColonneClick may sort, even while the walk is still adding results.
  FResultatsCrees = true;
  {
    // Clearing drops the selection, and its handler must not run halfway through the reset. The
    // braces end the blocking at once, because during the walk a selection has to be heard: it
    // stops the search.
    const QSignalBlocker Blocage(ListeRecherche);
    ListeRecherche->clear();
  }
  FTrouves = 0;
  FParcourus = 0;
  // Converted once for the whole walk, as each name is compared with it in bytes.
  FMasqueNatif = VersNatif(FMasque);
  Rechercher->setEnabled(false);
  // The two levels of the walk, the current one and the next, used in turn.
  std::vector<std::string> Courant, Suivant;
  // Turning the loop may destroy this window. The guard then becomes null, and the walk returns
  // without touching a member, not even to reset the buttons.
  const QPointer<TFicheRechercherBase> Garde(this);
  plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  TraiterDossier(VersNatif(FDossierDepart), &Courant);
  while (!Courant.empty() && !FArret) {
    Suivant.clear();
    for (const std::string& Dossier : Courant) {
      // A turn of the loop per folder: "Arrêter", a selection or closing the window reach FArret.
      if (Boucle) Boucle->TraiterTour(false);
      if (!Garde) return;
      // Checked after the loop has turned and before the folder is read, so a stop takes effect
      // without one more folder.
      if (FArret) break;
      TraiterDossier(Dossier, &Suivant);
    }
    if (FArret || Suivant.empty()) break;
    // Done only after the inner loop: Courant is being iterated while Suivant grows, and the two
    // must stay distinct until then. Suivant is emptied at the top of the next round.
    std::swap(Courant, Suivant);
  }
  FEnCours = false;
  Annuler->setEnabled(true);
  Arreter->setEnabled(false);
  Rechercher->setEnabled(!EditNom->text().isEmpty());
  // A walk that ends by itself already shows its last count, set by TraiterDossier; only an
  // interrupted one needs the other wording.
  if (FArret) AfficherComptes(true);
}

// Sorts in ascending order and rebuilds the list; a second click on the same column does not
// reverse it. FResultats itself is never reordered, only a list of its rows, so the rows stored in
// items keep their meaning and a running walk can go on appending.
void TFicheRechercherBase::ColonneClick(int Colonne) {
  if (!FResultatsCrees || Colonne < 0 || Colonne > 3) return;
  OuvrirFichier->setEnabled(false);
  std::vector<int> Ordre(FResultats.size());
  for (size_t I = 0; I < Ordre.size(); ++I) Ordre[I] = static_cast<int>(I);
  // Each sort starts again from the order of discovery, and a stable sort keeps that order among
  // equals: files of the same size appear as found, not as a previous sort left them.
  std::stable_sort(Ordre.begin(), Ordre.end(), [&](int A, int B) {
    const TypeResultatRecherche& RA = FResultats[static_cast<size_t>(A)];
    const TypeResultatRecherche& RB = FResultats[static_cast<size_t>(B)];
    switch (Colonne) {
      case 0: return Comparer(RA.Nom, RB.Nom) < 0;
      case 1: return Comparer(RA.Dossier, RB.Dossier) < 0;
      case 2: return RA.Taille < RB.Taille;
      default: return RA.Date < RB.Date;
    }
  });
  const QSignalBlocker Blocage(ListeRecherche);
  ListeRecherche->clear();
  for (const int Ligne : Ordre) {
    AjouterElement(FResultats[static_cast<size_t>(Ligne)], true);
    ListeRecherche->topLevelItem(ListeRecherche->topLevelItemCount() - 1)->setData(0, RoleResultat, Ligne);
  }
}

// Builds the window title from the path and, when it can be read, the version held in the file's
// first six bytes. A file that cannot be opened, is not regular or is shorter than six bytes gives
// the title without a version.
std::string TFicheRechercherBase::TitreSelection(const std::string& Chemin) {
  std::string Titre = " " + TraduireCle("SupConstS\xE9lection_:4") + " " + Chemin;
  // Without waiting on a FIFO that took a base's name; only a regular file is read.
  const int Descripteur = ::open(VersNatif(Chemin).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Descripteur < 0) return Titre;
  std::string Entete(68, '\0');
  struct stat Etat {};
  // Stays at -1 when the file is not a regular one, so the length test below covers that case and
  // a failed read alike.
  ssize_t Lus = -1;
  if (::fstat(Descripteur, &Etat) == 0 && S_ISREG(Etat.st_mode)) Lus = ::read(Descripteur, Entete.data(), Entete.size());
  ::close(Descripteur);
  if (Lus < 6) return Titre;
  const auto Mot = [&Entete](size_t Position) {
    // Low byte first. The casts to uint8_t keep a byte above 127 from being sign-extended. Bytes
    // 3, 0, 1, 0, 12, 0 give 3, 1 and 12, shown as "3.1.12".
    return static_cast<uint16_t>(static_cast<uint8_t>(Entete[Position]) |
                                 (static_cast<uint8_t>(Entete[Position + 1]) << 8));
  };
  return Titre + " " + TraduireCle("SupConstVersion1") + std::to_string(Mot(0)) + "." + std::to_string(Mot(2)) + "." +
         std::to_string(Mot(4));
}

void TFicheRechercherBase::SelectionChangee() {
  const QList<QTreeWidgetItem*> Choisis = ListeRecherche->selectedItems();
  if (Choisis.isEmpty()) return;
  // Choosing a row ends the walk in progress. Outside a walk this has no effect, since
  // RechercherClick clears the flag before the next one.
  FArret = true;
  const std::string Chemin = CheminElement(*Choisis.front());
  const bool Base = Majuscules(Chemin).find(".SMP") != std::string::npos;
  OuvrirFichier->setEnabled(Base);
  if (Base) DefinirTitre(TitreSelection(Chemin));
}

void TFicheRechercherBase::OuvrirFichierClick() {
  const QList<QTreeWidgetItem*> Choisis = ListeRecherche->selectedItems();
  if (Choisis.isEmpty() || !SurOuvrirBase) return;
  // The callback runs code outside this window that may free it, so the guard is tested before any
  // member is used again.
  const QPointer<TFicheRechercherBase> Garde(this);
  SurOuvrirBase(CheminElement(*Choisis.front()));
  // Whether a base is loaded decides, not what the callback returned. Without one the window stays
  // open for another choice.
  if (Garde && SurBaseChargee && SurBaseChargee()) {
    DefinirModalResult(mrOk);
    close();
  }
}

void TFicheRechercherBase::SupprimerSelection() {
  const QList<QTreeWidgetItem*> Choisis = ListeRecherche->selectedItems();
  if (Choisis.isEmpty()) return;
  QTreeWidgetItem* Element = Choisis.front();
  const std::string Chemin = CheminElement(*Element);
  // SurBaseOuverte, when set, replaces the built-in test. That test compares canonical paths, so a
  // symbolic link or ".." in one of them does not hide that both name the same file.
  const bool Ouverte = SurBaseOuverte ? SurBaseOuverte(Chemin)
                                      : BaseChargee && QFileInfo(VersQString(Chemin)).canonicalFilePath() ==
                                                           QFileInfo(VersQString(ChangerExtension(NomBaseCourante, ExtensionBase))).canonicalFilePath();
  // The open base, or one another server holds, must not lose its header under its users.
  if (Ouverte || VerrouBaseDetenu(Chemin) || VerrouBaseTenuAilleurs(Chemin)) {
    Avertir(TraduireCle("EcrRechercherBaseSuppressionRefusee") + "\r" + Chemin);
    return;
  }
  TypeDemandeMessage Demande;
  Demande.Texte = TraduireCle("EcrRechercherBaseEcraser") + "\r" + Chemin;
  Demande.Genre = TypeGenreMessage::GM_Confirmation;
  Demande.Boutons = BoutonOui | BoutonNon;
  // No is the default answer, so a hasty Enter does not delete the file.
  Demande.ReponseParDefaut = ReponseNon;
  if (AfficherMessage(Demande) != ReponseOui) return;
  if (::unlink(VersNatif(Chemin).c_str()) != 0) {
    Avertir(TraduireCle("EcrRechercherBaseSuppressionImpossible") + "\r" + Chemin + "\r" +
            plateforme::TexteErreurSysteme(errno));
    return;
  }
  delete Element;
}

void TFicheRechercherBase::FormKeyDown(QKeyEvent& Evenement) {
  // Handled here and not passed on; every other key goes to TFiche.
  if (Evenement.key() == Qt::Key_Delete) {
    SupprimerSelection();
    return;
  }
  TFiche::FormKeyDown(Evenement);
}

void TFicheRechercherBase::closeEvent(QCloseEvent* Evenement) {
  // A walk running stops at its next folder before the window goes.
  FArret = true;
  TFiche::closeEvent(Evenement);
}

void TFicheRechercherBase::hideEvent(QHideEvent* Evenement) {
  // Covers a window that is hidden without a close event: the walk must not continue behind it.
  FArret = true;
  TFiche::hideEvent(Evenement);
}

namespace {
// The managed window's variable: it outlives its entry in the managed forms.
TFicheRechercherBase* GRecherche = nullptr;
}  // namespace

void OuvrirRechercheBase(TFormServeurPrincipalNouveau& Form) {
  TFicheRechercherBase*& Fiche = GRecherche;
  // One search window at a time. Unlike a visibility test, this also refuses while a previous
  // window still waits for its release.
  if (Fiche) return;
  CreerFicheGeree(Fiche);
  // Form is captured by reference and so must outlive the window. The callbacks are set before
  // MontrerModal because OuvrirFichierClick does nothing without SurOuvrirBase. SurBaseOuverte is
  // left unset here, so deletion uses the built-in test for the open base.
  Fiche->SurOuvrirBase = [&Form](const std::string& Fichier) { return Form.OuvrirBase(Fichier); };
  Fiche->SurBaseChargee = [] { return BaseChargee; };
  Fiche->MontrerModal();
  DifferLiberationFiche(Fiche);
}
