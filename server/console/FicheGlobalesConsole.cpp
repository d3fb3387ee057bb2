/*
 * Holds the file and colour dialogs shared by the console and the questions that ask for a base's
 * path. Each dialog is created at its first use and then kept, so its state carries over from one
 * question to the next. The `Demander...` methods choose a dialog, a title, a folder and a
 * proposed name, then leave the exchange to `DemanderBase`, which answers with a path or an empty
 * string. The object is reached through a registered global pointer, and `ChoisirRepertoire` is a
 * separate helper for picking folders.
 */
#include "server/console/FicheGlobalesConsole.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "model/tables/FichiersBase.h"
#include "objectdb/localisation/Traduction.h"
#include "server/FicheGlobales.h"
#include "server/console/ChoixRepertoireDialog.h"
#include "server/console/DialoguesConsole.h"
#include "ui/FichesGerees.h"
#include "ui/Ressources.h"
#include "ui/TexteQt.h"
#include "runtime/VxPath.h"

namespace {

// A plain pointer that owns nothing: `DefinirFicheGlobalesConsole` sets it and the object's
// destructor clears it, so it can be null.
TFicheGlobalesConsole* GFicheGlobales = nullptr;

// Qt's own dialog, whose name filters ignore case; made once, at its first use.
QFileDialog& PreparerDialogue(std::unique_ptr<QFileDialog>& Place, QFileDialog::AcceptMode Mode,
                              QFileDialog::FileMode Fichiers, const std::string& Filtre, const QString& Extension) {
  // Once the dialog exists the other arguments are ignored, so its filter and mode stay those of
  // the first call.
  if (Place) return *Place;
  Place = std::make_unique<QFileDialog>();
  QFileDialog& Dialogue = *Place;
  Dialogue.setOption(QFileDialog::DontUseNativeDialog, true);
  Dialogue.setAcceptMode(Mode);
  Dialogue.setFileMode(Fichiers);
  Dialogue.setNameFilters(FiltresQt(Filtre));
  Dialogue.setDefaultSuffix(Extension);
  // `AllDirs` lists folders whatever the name filter, and removing `CaseSensitive` lets *.Smp also
  // show "BASE.SMP".
  Dialogue.setFilter((Dialogue.filter() | QDir::AllDirs | QDir::Files) & ~QDir::CaseSensitive);
  return Dialogue;
}

// The folder of a path; the path itself when it is a folder.
std::string DossierDe(const std::string& Chemin) {
  // A path that does not exist is treated as a file, so its parent is returned: "/a/b/x.Smp" gives
  // "/a/b".
  const QFileInfo Info(VersQString(Chemin));
  if (Info.isDir()) return Chemin;
  return DepuisQString(Info.absolutePath());
}

}  // namespace

TFicheGlobalesConsole::TFicheGlobalesConsole(TFicheGlobales& Globales) : FGlobales(Globales) {
  TyxCanvasDestination.DefinirZoom(90);
  for (size_t I = 0; I < Horloges.size(); ++I) {
    // Resource names count from 1 while the array counts from 0, so `Horloges[0]` comes from
    // CLOCK1.
    const auto Image = ChargerImageRessource<TVxPngObject>("CLOCK" + std::to_string(I + 1));
    Horloges[I] = Image->Image;
  }
}

TFicheGlobalesConsole::~TFicheGlobalesConsole() {
  // The pointer is cleared only if it still designates this object, so destroying an old one does
  // not unregister its replacement.
  if (GFicheGlobales == this) GFicheGlobales = nullptr;
}

QFileDialog& TFicheGlobalesConsole::OpenDialogTyx() {
  return PreparerDialogue(FOpenDialogTyx, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, FiltreBases(), "Smp");
}

QFileDialog& TFicheGlobalesConsole::SaveDialogTyx() {
  // Must be read before `PreparerDialogue`, which fills the pointer; afterwards the dialog would
  // never look new and the option would not be set.
  const bool Nouveau = !FSaveDialogTyx;
  QFileDialog& Dialogue =
      PreparerDialogue(FSaveDialogTyx, QFileDialog::AcceptSave, QFileDialog::AnyFile, FiltreBases(), "Smp");
  // Saving a base asks before creating; overwriting one goes through the base commands' own question.
  if (Nouveau) Dialogue.setOption(QFileDialog::DontConfirmOverwrite, true);
  return Dialogue;
}

QFileDialog& TFicheGlobalesConsole::OpenDialogCFG() {
  return PreparerDialogue(FOpenDialogCFG, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, FiltreCFG(), "CFG");
}

// Unlike `SaveDialogTyx`, this one keeps Qt's own question before overwriting a file.
QFileDialog& TFicheGlobalesConsole::SaveDialogCFG() {
  return PreparerDialogue(FSaveDialogCFG, QFileDialog::AcceptSave, QFileDialog::AnyFile, FiltreCFG(), "CFG");
}

QColorDialog& TFicheGlobalesConsole::ColorDialog() {
  if (FColorDialog) return *FColorDialog;
  FColorDialog = std::make_unique<QColorDialog>();
  FColorDialog->setOption(QColorDialog::DontUseNativeDialog, true);
  // Its custom colours go back to the program's table when it closes, to be offered next time.
  QObject::connect(FColorDialog.get(), &QDialog::finished,
                   [] { CouleursPersonnalisees() = CouleursPersonnaliseesDepuisDialogue(); });
  return *FColorDialog;
}

std::string TFicheGlobalesConsole::FiltreBases() const { return TraduireCle("EcranSupBases") + " Smp (*.Smp)|*.Smp"; }

std::string TFicheGlobalesConsole::FiltreCFG() const { return TraduireCle("EcranSupFichiers") + " CFG (*.CFG)|*.CFG|"; }

bool TFicheGlobalesConsole::ChoisirCouleur() {
  // The custom colours are handed over before the dialog opens; the `finished` handler takes them
  // back whether the choice was accepted or cancelled.
  CouleursPersonnaliseesVersDialogue(CouleursPersonnalisees());
  return AttendreDialogue(ColorDialog()) == QDialog::Accepted;
}

// Shared exchange behind the four questions below. An empty result means that the user cancelled
// or that nothing was selected, so callers need to test for it.
std::string TFicheGlobalesConsole::DemanderBase(QFileDialog& Dialogue, std::string_view CleTitre,
                                                const std::string& Dossier, const std::string& Nom) {
  Dialogue.setWindowTitle(VersQString(TraduireCle(CleTitre)));
  // The folder is set before the name is selected, since a bare name is looked up in the dialog's
  // current folder. An empty `Dossier` leaves the dialog in the folder it last showed.
  if (!Dossier.empty()) Dialogue.setDirectory(VersQString(Dossier));
  Dialogue.selectFile(VersQString(Nom));
  // Qt keeps the name typed last: a proposal without a name empties it.
  if (Nom.empty())
    if (auto* Champ = Dialogue.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) Champ->clear();
  if (AttendreDialogue(Dialogue) != QDialog::Accepted) return {};
  const QStringList Choisis = Dialogue.selectedFiles();
  return Choisis.isEmpty() ? std::string() : DepuisQString(Choisis.front());
}

// Proposes the current base's own folder and name, with the extension replaced by `ExtensionBase`.
std::string TFicheGlobalesConsole::DemanderEnregistrerSous() {
  return DemanderBase(SaveDialogTyx(), "SupFichiEnregistrerSous", FGlobales.FichierTyx.Repertoire(),
                      ChangerExtension(FGlobales.FichierTyx.NomFichier(), ExtensionBase));
}

std::string TFicheGlobalesConsole::DemanderCopie() {
  // The literal is cut after \xE9 because the next letter, e, is itself a hexadecimal digit and
  // would be absorbed into the escape.
  return DemanderBase(SaveDialogTyx(), "SupConstCr\xE9" "er_une_copie_de_la_base7", FGlobales.FichierTyx.Repertoire(),
                      ChangerExtension(FGlobales.FichierTyx.NomFichier(), ExtensionBase));
}

// Starts in the default base's folder with an empty name, which makes `DemanderBase` clear what an
// earlier question left in the shared dialog.
std::string TFicheGlobalesConsole::DemanderNouvelleBase() {
  return DemanderBase(SaveDialogTyx(), "SupFichiEnregistrerNouveauSous",
                      DossierDe(TPath::ExtraireRepertoire(CheminBaseParDefaut("Smp", "Exemples\\"))), {});
}

std::string TFicheGlobalesConsole::DemanderOuvrirBase() {
  const std::string Defaut = CheminBaseParDefaut("Smp", "Exemples\\");
  const QFileInfo Info(VersQString(Defaut));
  // A proposal made of a pattern ("*.Smp") names no file.
  const std::string Nom = Info.fileName().contains(u'*') ? std::string() : DepuisQString(Info.fileName());
  return DemanderBase(OpenDialogTyx(), "KyServeurPrincipalNouveauOuvrirBaseExistante",
                      DossierDe(TPath::ExtraireRepertoire(Defaut)), Nom);
}

TFicheGlobalesConsole* FicheGlobalesConsole() { return GFicheGlobales; }

// Registers the object without taking ownership; the previous one is neither deleted nor told.
void DefinirFicheGlobalesConsole(TFicheGlobalesConsole* Fiche) { GFicheGlobales = Fiche; }

// `Repertoire` gives the starting folder and receives the choice; it is left unchanged when the
// user cancels, and the result says which happened.
bool ChoisirRepertoire(std::string& Repertoire, std::string_view LibelleAction, std::string_view Titre,
                       QWidget* Proprietaire) {
  TChoixRepertoireDialog* Dialogue = TFiche::Creer<TChoixRepertoireDialog>(Proprietaire);
  Dialogue->SetInitialDir(Repertoire);
  if (!LibelleAction.empty()) Dialogue->SetLabelToButtonAction(LibelleAction);
  if (!Titre.empty()) Dialogue->DefinirTitre(Titre);
  const bool Choisi = Dialogue->Execute();
  // The chosen path has to be copied out before `Detruire` disposes of the dialog.
  if (Choisi) Repertoire = Dialogue->FullPath();
  Dialogue->Detruire();
  return Choisi;
}
