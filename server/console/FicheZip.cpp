/*
 * Compacts a base into a ZIP archive or restores one from it, behind a small progress window.
 * CompacterOuRecupererBase saves the settings of the console's two file dialogs, lets
 * ChoisirFichiersZip store the chosen paths in shared variables, then hands these to
 * ExecuterZipAvecFenetre. For the time of ExecuterZip, TFenetreZip points SurProgressionZip at the
 * window's Avancer, and puts the former call back afterwards. A cancelled choice ends the command
 * before any operation starts.
 */
#include "server/console/FicheZip.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <functional>
#include <string_view>
#include <utility>

#include "base/ZipBase.h"
#include "model/tables/FichiersBase.h"
#include "objectdb/localisation/Traduction.h"
#include "server/console/DialoguesConsole.h"
#include "server/console/FicheGlobalesConsole.h"
#include "ui/ImagesDessinees.h"
#include "ui/Panneaux.h"
#include "ui/Police.h"
#include "ui/TexteQt.h"

namespace {

// What the command changes of a file dialog, put back when it ends.
class TReglagesDialogue {
 public:
  // Reads the settings in the initializers, so it must be built before the first Demander changes
  // the dialog. It keeps a reference: the dialog has to outlive it.
  explicit TReglagesDialogue(QFileDialog& Dialogue)
      : FDialogue(Dialogue),
        FDossier(Dialogue.directory().absolutePath()),
        FFiltres(Dialogue.nameFilters()),
        FTitre(Dialogue.windowTitle()),
        FSuffixe(Dialogue.defaultSuffix()) {
    // fileNameEdit is the name field inside Qt's own dialog. Where that child does not exist,
    // findChild gives null and FNom stays empty.
    if (auto* Champ = Dialogue.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) FNom = Champ->text();
  }
  ~TReglagesDialogue() {
    FDialogue.setNameFilters(FFiltres);
    FDialogue.setWindowTitle(FTitre);
    FDialogue.setDefaultSuffix(FSuffixe);
    // The folder goes back before the name, because selectFile looks up a bare name in the current
    // folder. The field is written last, so that an empty name really empties it.
    FDialogue.setDirectory(FDossier);
    FDialogue.selectFile(FNom);
    if (auto* Champ = FDialogue.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) Champ->setText(FNom);
  }
  // A copy would put the settings back a second time, at the end of its own life.
  TReglagesDialogue(const TReglagesDialogue&) = delete;
  TReglagesDialogue& operator=(const TReglagesDialogue&) = delete;

 private:
  QFileDialog& FDialogue;
  QString FDossier;
  QStringList FFiltres;
  QString FTitre;
  QString FSuffixe;
  QString FNom;
};

// Dialogue titled by CleTitre, with Filtre, in Dossier (unchanged when empty), proposing Nom; the
// path chosen, empty when cancelled.
std::string Demander(QFileDialog& Dialogue, std::string_view CleTitre, const std::string& Filtre,
                     const std::string& Dossier, const std::string& Nom, const char* Suffixe) {
  Dialogue.setWindowTitle(VersQString(TraduireCle(CleTitre)));
  Dialogue.setNameFilters(FiltresQt(Filtre));
  Dialogue.setDefaultSuffix(QString::fromLatin1(Suffixe));
  // Set before selectFile, which places a bare name in the dialog's current folder.
  if (!Dossier.empty()) Dialogue.setDirectory(VersQString(Dossier));
  Dialogue.selectFile(VersQString(Nom));
  // Qt keeps the name typed last: a proposal without a name empties it.
  if (auto* Champ = Dialogue.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) Champ->setText(VersQString(Nom));
  if (AttendreDialogue(Dialogue) != QDialog::Accepted) return {};
  const QStringList Choisis = Dialogue.selectedFiles();
  return Choisis.isEmpty() ? std::string() : DepuisQString(Choisis.front());
}

// "/srv/a.smp" gives "a.smp"; a name without a slash comes back whole, and a path ending in one
// gives an empty name.
std::string NomSeul(const std::string& Chemin) {
  const size_t Separateur = Chemin.find_last_of('/');
  return Separateur == std::string::npos ? Chemin : Chemin.substr(Separateur + 1);
}

// The folder the dialogs open in: the open base's.
std::string DossierBaseOuverte() {
  // With no base open, the empty result makes Demander leave the dialog in its present folder.
  if (NomBaseCourante.empty()) return {};
  return DepuisQString(QFileInfo(VersQString(NomBaseCourante)).absolutePath());
}

// The text before the bar is the label, the text after it the pattern; FiltresQt turns the pair
// into Qt's form.
std::string FiltreArchives() {
  return TraduireCle("EcrZipFichiersArchives") + " (*.ZIP)|*.ZIP";
}

std::string FiltreBases() {
  return TraduireCle("EcrZipFichiersCorvala") + " (*.SMP)|*.SMP";
}

// Asks for the archive, then for the base to restore into. The two shared names count only when
// this returns true: ArchiveZipARecuperer is already set if the second question is cancelled. Both
// cancelled paths clear BaseAOuvrir.
bool ChoisirRestauration(TFicheGlobalesConsole& Globales) {
  const std::string Dossier = DossierBaseOuverte();
  const std::string Archive =
      Demander(Globales.OpenDialogTyx(), "EcrZipChoixUneArchiveRecuperer", FiltreArchives(), Dossier, {}, "");
  if (Archive.empty()) {
    BaseAOuvrir.clear();
    return false;
  }
  ArchiveZipARecuperer = Archive;
  // Only the name of the proposal is kept, so the dialog offers it in the open base's folder
  // rather than beside the archive.
  const std::string Base = Demander(Globales.SaveDialogTyx(), "EcrZipChoixRepDecompacterArchive", FiltreBases(), Dossier,
                                    NomSeul(BaseRestaureeProposee(Archive)), "smp");
  // The restored files replace those of a base of that name: only after Yes.
  if (Base.empty() || !ChoisirArchiveACreer(Base)) {
    BaseAOuvrir.clear();
    return false;
  }
  NomBaseRecuperee = Base;
  return true;
}

// BaseCourante goes in as a wish and comes out as a fact: true with a base open takes that base
// without asking, while true with none open becomes false and the user is asked for a file.
bool ChoisirCompactage(TFicheGlobalesConsole& Globales, bool& BaseCourante) {
  const std::string Dossier = DossierBaseOuverte();
  std::string Source = BaseCourante ? NomBaseCourante : std::string();
  if (Source.empty()) {
    BaseCourante = false;
    Source = Demander(Globales.OpenDialogTyx(), "EcrZipChoixBaseArchiver", FiltreBases(), Dossier, {}, "");
    if (Source.empty()) return false;
    ChoisirBaseACompacter(Source, BaseCourante);
  }
  const std::string Archive = Demander(Globales.SaveDialogTyx(), "EcrZipChoixRepertoire", FiltreArchives(), Dossier,
                                       NomSeul(ArchiveProposee(Source)), "zip");
  if (Archive.empty()) return false;
  // Replaced only once the new archive is whole (base/ZipBase.h): the former one stays until then.
  if (!ChoisirArchiveACreer(Archive)) return false;
  // Both names are stored after the last question, so the operation gets a source and an archive
  // chosen together.
  FichierACompacter = Source;
  ArchiveZipACreer = Archive;
  return true;
}

// The wait window of one operation: hidden (the other windows enabled again) and freed on every
// way out, the progress call put back.
class TFenetreZip {
 public:
  // The former progress call is saved before it is replaced. repaint draws the window at once,
  // since the operation starts before control returns to the event loop.
  explicit TFenetreZip(uint8_t Operation) : FFiche(TFiche::Creer<TFicheZip>()), FAvant(SurProgressionZip) {
    FFiche->DefinirOperation(Operation);
    FFiche->show();
    FFiche->repaint();
    // The lambda holds its own QPointer, which turns null if the window is destroyed meanwhile,
    // and still passes each step on to the former call.
    SurProgressionZip = [Fiche = FFiche, Avant = FAvant] {
      if (Fiche) Fiche->Avancer();
      if (Avant) Avant();
    };
  }
  ~TFenetreZip() {
    // Put back first, before the test on the window, so the former call returns even if the window
    // is already gone and no step reaches one being taken down.
    SurProgressionZip = std::move(FAvant);
    if (!FFiche) return;
    FFiche->hide();
    FFiche->Image1->clear();
    FFiche->Detruire();
  }
  TFenetreZip(const TFenetreZip&) = delete;
  TFenetreZip& operator=(const TFenetreZip&) = delete;

 private:
  QPointer<TFicheZip> FFiche;
  std::function<void()> FAvant;
};

// The panel belongs to Parent, which deletes it; the rectangle is in Parent's coordinates.
TTyxPanel* Biseau(QWidget* Parent, const char* Nom, const QRect& Rectangle) {
  auto* Panneau = new TTyxPanel(Parent);
  Panneau->setObjectName(Nom);
  Panneau->DefinirBevelOuter(TypeBiseau::bvRaised);
  Panneau->setGeometry(Rectangle);
  return Panneau;
}

}  // namespace

TFicheZip::TFicheZip() {
  setObjectName("FicheZip");
  // Without a frame there is no title bar to close the window from while the operation runs.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFixedSize(280, 232);
  PanelCadre = new TTyxPanel(this);
  PanelCadre->setObjectName("PanelCadre");
  PanelCadre->DefinirBevelWidth(2);
  PanelCadre->setGeometry(0, 0, 280, 232);
  // The three bevels span 6 to 148, 154 to 186 and 192 to 224 in a height of 232, with 6 pixels
  // between them.
  Bevel1 = Biseau(PanelCadre, "Bevel1", {8, 6, 264, 142});
  Bevel2 = Biseau(PanelCadre, "Bevel2", {8, 154, 264, 32});
  Bevel3 = Biseau(PanelCadre, "Bevel3", {8, 192, 264, 32});
  Image1 = new QLabel(Bevel1);
  Image1->setObjectName("Image1");
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setScaledContents(true);
  Image1->setGeometry(50, 6, 164, 103);
  if (const QImage* Dessin = ImageDessinee("PATIENCEELARGI")) Image1->setPixmap(QPixmap::fromImage(*Dessin));
  Panel2 = new TTyxPanel(Bevel1);
  Panel2->setObjectName("Panel2");
  Panel2->DefinirBevelOuter(TypeBiseau::bvNone);
  Panel2->setGeometry(4, 112, 256, 26);
  LabelMarque = new QLabel(Panel2);
  LabelMarque->setObjectName("LabelMarque");
  LabelMarque->setTextFormat(Qt::PlainText);
  LabelMarque->setAlignment(Qt::AlignCenter);
  QFont Marque = PoliceKy{"Arial", 15, true}.VersQFont();
  Marque.setUnderline(true);
  LabelMarque->setFont(Marque);
  LabelMarque->setText(QStringLiteral("VELTORIA"));
  LabelMarque->setGeometry(0, 0, 256, 26);
  Panel1 = new TTyxPanel(Bevel2);
  Panel1->setObjectName("Panel1");
  Panel1->DefinirBevelOuter(TypeBiseau::bvNone);
  Panel1->DefinirPolice(PoliceKy{"Arial", 15});
  Panel1->setGeometry(4, 3, 256, 26);
  ProgressBar1 = new QProgressBar(Bevel3);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setGeometry(6, 7, 252, 18);
  // Gives the caption a text from the start; TFenetreZip sets the real operation before showing
  // the window.
  DefinirOperation(OperationCompactage);
}

// Any value but OperationRestauration reads as compacting, the same split as in
// ChoisirFichiersZip.
void TFicheZip::DefinirOperation(uint8_t Operation) {
  Panel1->DefinirCaption(TraduireCle(Operation == OperationRestauration ? "EcrZipDecompactageBaseCours"
                                                                        : "EcrZipCompactageEnCours"));
}

void TFicheZip::Avancer() {
  // A base of more files than the bar has steps starts the bar again.
  ProgressBar1->setValue(ProgressBar1->value() >= ProgressBar1->maximum() ? 1 : ProgressBar1->value() + 1);
  // Drawn at once, without waiting for the event loop.
  ProgressBar1->repaint();
}

bool ChoisirFichiersZip(uint8_t Operation, bool& BaseCourante) {
  TFicheGlobalesConsole* Globales = FicheGlobalesConsole();
  if (!Globales) return false;
  if (Operation == OperationRestauration) return ChoisirRestauration(*Globales);
  return ChoisirCompactage(*Globales, BaseCourante);
}

bool ExecuterZipAvecFenetre(const std::string& Source, const std::string& Destination, uint8_t Operation,
                            bool BaseCourante) {
  // Named so that it lives until the function returns; an unnamed temporary would close the window
  // before ExecuterZip starts.
  const TFenetreZip Fenetre(Operation);
  return ExecuterZip(Source, Destination, Operation, BaseCourante);
}

bool CompacterOuRecupererBase(uint8_t Operation, bool BaseCourante) {
  TFicheGlobalesConsole* Globales = FicheGlobalesConsole();
  if (!Globales) return false;
  // Both guards are taken before any dialog is shown, and restore on every return below, including
  // a cancelled choice.
  const TReglagesDialogue Ouvrir(Globales->OpenDialogTyx());
  const TReglagesDialogue Enregistrer(Globales->SaveDialogTyx());
  // Cleared at the start, so a name left by an earlier command is not taken for the result of this
  // one.
  BaseAOuvrir.clear();
  if (!ChoisirFichiersZip(Operation, BaseCourante)) return false;
  if (Operation == OperationRestauration)
    ExecuterZipAvecFenetre(ArchiveZipARecuperer, NomBaseRecuperee, Operation, BaseCourante);
  else
    ExecuterZipAvecFenetre(FichierACompacter, ArchiveZipACreer, Operation, BaseCourante);
  // True says that the files were chosen and the operation was run; the outcome of ExecuterZip is
  // not part of it.
  return true;
}
