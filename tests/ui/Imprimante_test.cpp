/*
 * Tests the printer object against a substitute list of queues and real PDF files. TFilesEssai and
 * TVariablePrinter replace the queue source and $PRINTER for a scope, and MessageLeve turns a
 * raised ETyxPrinter into text to compare. The first two tests look up queues the system does not
 * have and expect errors; the others print through driver "PDF" into a directory of this process,
 * which the fixture removes. pdfinfo and pdftoppm then read back finished files to check page
 * counts and a drawn colour.
 */
#include "ui/Imprimante.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/ui/EssaiUi.h"
#include "ui/DestinationCanevas.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_imprimante {

namespace {

// A fixed list of queues, put in place for the length of the object; the program's printer forgets
// its list before and after.
class TFilesEssai final : public IFilesImpression {
 public:
  // Members are initialised in the order they are declared: FAvant comes last, so the names are
  // ready when this object is registered as the source.
  explicit TFilesEssai(std::vector<std::string> Noms, std::string Defaut = {})
      : FNoms(std::move(Noms)), FDefaut(std::move(Defaut)), FAvant(DefinirFilesImpression(this)) {}
  ~TFilesEssai() override { DefinirFilesImpression(FAvant); }
  std::vector<std::string> Noms() override { return FNoms; }
  std::string NomParDefaut() override { return FDefaut; }

 private:
  std::vector<std::string> FNoms;
  std::string FDefaut;
  IFilesImpression* FAvant;
};

// $PRINTER as given (null: unset) for the length of the object.
class TVariablePrinter {
 public:
  explicit TVariablePrinter(const char* Valeur) {
    // Copied into a string at once, because the pointer from getenv may no longer hold after
    // setenv or unsetenv.
    if (const char* Avant = std::getenv("PRINTER")) FAvant = Avant;
    if (Valeur)
      setenv("PRINTER", Valeur, 1);
    else
      unsetenv("PRINTER");
  }
  ~TVariablePrinter() {
    if (FAvant)
      setenv("PRINTER", FAvant->c_str(), 1);
    else
      unsetenv("PRINTER");
  }

 private:
  // Without a value when the variable was unset, so the destructor unsets it again instead of
  // leaving it empty.
  std::optional<std::string> FAvant;
};

// Runs a shell command and returns its output with the error stream merged in, so a missing tool
// shows its message in the failed assertion. The result is empty if popen fails, and callers judge
// by the text, not by an exit status.
std::string Lancer(const std::string& Commande) {
  std::string Sortie;
  if (FILE* Flux = popen((Commande + " 2>&1").c_str(), "r")) {
    char Tampon[512];
    while (size_t Lus = fread(Tampon, 1, sizeof Tampon, Flux)) Sortie.append(Tampon, Lus);
    pclose(Flux);
  }
  return Sortie;
}

std::filesystem::path DossierEssai() {
  // The process id keeps test programs running at the same time out of each other's files.
  const std::filesystem::path Dossier = std::filesystem::temp_directory_path() / ("ky-impression-" + std::to_string(getpid()));
  std::filesystem::create_directories(Dossier);
  return Dossier;
}

// Other exception types pass through and fail the test; the marker text makes a missing exception
// fail the comparison readably.
template <class F>
std::string MessageLeve(F&& Action) {
  try {
    Action();
  } catch (const ETyxPrinter& E) {
    return E.what();
  }
  return "(nothing raised)";
}

// Removes the files the test printed.
class ImprimanteEssai : public testing::Test {
 protected:
  // DossierEssai creates the directory if need be, so this also works for a test that wrote
  // nothing.
  void TearDown() override { std::filesystem::remove_all(DossierEssai()); }
};

}  // namespace

TEST(Imprimante, ListeDesFilesEtImprimanteParDefaut) {
  TFilesEssai Files({"Bureau", "Atelier"}, "Atelier");
  TTyxPrinter& I = Imprimante();
  // The source's order is kept: Atelier is the default yet stays second.
  EXPECT_EQ(I.Imprimantes(), (std::vector<std::string>{"Bureau", "Atelier"}));
  EXPECT_EQ(I.Peripherique(0).Device, "Bureau");
  // Asking for the queue opens it through the system, which has no such queue here.
  EXPECT_EQ(MessageLeve([&] { I.IndexImprimante(); }), "Imprimante s\xE9lectionn\xE9" "e incorrecte");
}

TEST(Imprimante, SansDefautLeSystemePuisPrinterPuisErreur) {
  // The message tells how far the search went: "Inconnue" is not in the list, so no default is
  // found, while "Bureau" is listed and the failure comes later, at opening.
  const struct {
    const char* Defaut;
    const char* Printer;
    std::string Attendu;
  } Cas[] = {
      {"", nullptr, "Aucune imprimante par d\xE9" "faut s\xE9lectionn\xE9" "e"},
      {"", "Inconnue", "Aucune imprimante par d\xE9" "faut s\xE9lectionn\xE9" "e"},
      {"", "Bureau", "Imprimante s\xE9lectionn\xE9" "e incorrecte"},  // found, then opened: no such queue here
  };
  for (const auto& C : Cas) {
    // Both objects end with the pass, so one row's $PRINTER and queues do not reach the next.
    TVariablePrinter Variable(C.Printer);
    TFilesEssai Files({"Bureau"}, C.Defaut);
    EXPECT_EQ(MessageLeve([] { Imprimante().IndexImprimante(); }), C.Attendu) << (C.Printer ? C.Printer : "-");
  }
}

TEST_F(ImprimanteEssai, UnPeripheriqueHorsListeEstAjouteSurSonPort) {
  TFilesEssai Files({"Bureau"});
  const std::string Fichier = (DossierEssai() / "ajout.pdf").string();
  TTyxPrinter& I = Imprimante();
  I.DefinirImprimante("Aper\xE7u", "PDF", Fichier);
  ASSERT_EQ(I.Imprimantes().size(), 2u);
  EXPECT_EQ(I.Imprimantes()[1], "Aper\xE7u sur " + Fichier);
  // Bureau keeps index 0; the added device is appended at 1 and becomes the selected one.
  EXPECT_EQ(I.IndexImprimante(), 1);
  std::string Device, Driver, Port;
  TypeModeImprimante Mode;
  I.LireImprimante(Device, Driver, Port, Mode);
  EXPECT_EQ(Device, "Aper\xE7u");
  EXPECT_EQ(Driver, "PDF");
  EXPECT_EQ(Port, Fichier);
  EXPECT_TRUE(Mode.Portrait);
  EXPECT_TRUE(I.Orientation());
  // The same device again takes its entry.
  I.DefinirImprimante("Aper\xE7u", "PDF", Fichier);
  EXPECT_EQ(I.Imprimantes().size(), 2u);
  // An A4 page at 600 dots per inch, all of it printable (Qt's A4 is 595 x 842 points: 4958 x 7016).
  EXPECT_NEAR(I.LargeurPage(), 4960, 3);
  // 297 / 25.4 * 600 gives 7015.7 and 842 / 72 * 600 gives 7016.7; for the width the two ways give
  // 4960.6 and 4958.3, hence the tolerance of 3.
  EXPECT_NEAR(I.HauteurPage(), 7016, 3);
  EXPECT_EQ(I.ResolutionX(), 600);
  I.DefinirOrientation(false);
  EXPECT_FALSE(I.Orientation());
  // False is landscape, so the page's two dimensions change places.
  EXPECT_GT(I.LargeurPage(), I.HauteurPage());
}

TEST_F(ImprimanteEssai, HorsDocumentEtPendantUneImpression) {
  TFilesEssai Files({});
  const std::filesystem::path Fichier = DossierEssai() / "etats.pdf";
  TTyxPrinter& I = Imprimante();
  I.DefinirImprimante("Fichier", "PDF", Fichier.string());
  const std::string PasEnImpression = "L'imprimante n'imprime pas pour l'instant";
  // These three calls need an open document, and choosing a device does not open one.
  EXPECT_EQ(MessageLeve([&] { I.NouvellePage(); }), PasEnImpression);
  EXPECT_EQ(MessageLeve([&] { I.TerminerDocument(); }), PasEnImpression);
  EXPECT_EQ(MessageLeve([&] { I.Canevas(); }), PasEnImpression);
  I.DebuterDocument("essai");
  EXPECT_TRUE(I.Impression());
  const std::string EnCours = "Impression en cours";
  EXPECT_EQ(MessageLeve([&] { I.DefinirImprimante("Autre", "PDF", Fichier.string() + "2"); }), EnCours);
  EXPECT_EQ(MessageLeve([&] { I.DebuterDocument(); }), EnCours);
  EXPECT_EQ(MessageLeve([&] { I.DefinirOrientation(false); }), EnCours);
  EXPECT_EQ(MessageLeve([&] { TyxCanvasDestination().Recalculer(); }), EnCours) << "waiting would never end";
  I.Abandonner();
  EXPECT_FALSE(I.Impression());
  EXPECT_FALSE(I.Abandonne());
}

TEST_F(ImprimanteEssai, UnDocumentQuiNePeutEtreEcritLeveSaRaison) {
  TFilesEssai Files({});
  // DossierEssai creates its own level and not "absent", so the output file cannot be opened.
  const std::filesystem::path Fichier = DossierEssai() / "absent" / "page.pdf";
  TTyxPrinter& I = Imprimante();
  I.DefinirImprimante("Fichier", "PDF", Fichier.string());
  // Choosing the device raised nothing; the path is tried when the document starts.
  const std::string Message = MessageLeve([&] { I.DebuterDocument(); });
  EXPECT_NE(Message.find("Le document ne peut pas \xEAtre imprim\xE9 sur"), std::string::npos) << Message;
  EXPECT_NE(Message.find("page.pdf"), std::string::npos) << Message;
  // A failed start must not leave the printer marked as printing, since that state refuses a new
  // document.
  EXPECT_FALSE(I.Impression());
  EXPECT_FALSE(std::filesystem::exists(Fichier));
}

// Two pages through driver "PDF": pdfinfo counts them; the first page, rendered by pdftoppm, is
// docs/images/impression.png (make captures).
TEST_F(ImprimanteEssai, DeuxPagesEnPdf) {
  TFilesEssai Files({});
  const std::filesystem::path Dossier = DossierEssai();
  const std::filesystem::path Fichier = Dossier / "deux pages.pdf";
  TTyxPrinter& I = Imprimante();
  I.DefinirImprimante("Fichier", "PDF", Fichier.string());
  I.DebuterDocument("Emploi du temps");
  for (int Page = 1; Page <= 2; ++Page) {
    // DebuterDocument has already opened page 1, so a call in the first pass too would give three
    // pages.
    if (Page == 2) I.NouvellePage();
    TTyxPrinterCanvas& C = I.Canevas();
    const int L = I.LargeurPage(), H = I.HauteurPage();
    C.Pinceau.Couleur = clNavy;
    C.Remplir(QRect(L / 10, H / 10, L * 8 / 10, H / 20));
    C.Crayon.Couleur = clBlack;
    C.Crayon.Epaisseur = 6;
    C.Pinceau.Couleur = clYellow;
    C.Rectangle(QRect(L / 10, H / 5, L * 8 / 10, H / 4));
    C.Police.Pixels = 120;
    C.Pinceau.Vide = true;
    // The literal is cut after \xE7 because the hex escape would otherwise take in the "a" that
    // follows.
    C.Texte(L / 10 + 60, H / 5 + 60, "Page " + std::to_string(Page) + " : lundi, cours de fran\xE7" "ais");
  }
  I.TerminerDocument();
  EXPECT_FALSE(I.Impression());
  // The quotes keep the space of "deux pages.pdf" within one shell argument.
  const std::string Info = Lancer("pdfinfo '" + Fichier.string() + "'");
  // This has to stop the test: with "Pages:" not found, npos + 6 wraps round to 5 and stoi would
  // read unrelated text.
  ASSERT_NE(Info.find("Pages:"), std::string::npos)
      << "pdfinfo is missing: install the package poppler-utils (scripts/install-deps)\n" << Info;
  EXPECT_EQ(std::stoi(Info.substr(Info.find("Pages:") + 6)), 2) << Info;
  const std::filesystem::path Rendu = Dossier / "page";
  // With -singlefile pdftoppm adds no page number to the name, so the result is the "page.png"
  // loaded next.
  Lancer("pdftoppm -png -r 40 -f 1 -l 1 -singlefile '" + Fichier.string() + "' '" + Rendu.string() + "'");
  const QImage Premiere(QString::fromStdString(Rendu.string() + ".png"));
  ASSERT_FALSE(Premiere.isNull());
  // The navy band is where it was drawn.
  const QColor Bande(Premiere.pixel(Premiere.width() / 2, Premiere.height() / 10 + Premiere.height() / 40));
  // The sample lies at 1/10 + 1/40 = 1/8 of the height, the middle of a band running from 1/10 to
  // 3/20. Navy has no red and a blue of 128, and the limits leave room for rendering.
  EXPECT_LT(Bande.red(), 40);
  EXPECT_GT(Bande.blue(), 90);
  Capturer(Premiere, "impression");
}

// A printer freed while printing ends its page and its document first: the file is whole.
TEST_F(ImprimanteEssai, LibereePendantUneImpressionTermineLeDocument) {
  TFilesEssai Files({});
  const std::filesystem::path Fichier = DossierEssai() / "libere.pdf";
  {
    // A local printer instead of the shared one, so that its destructor runs at the closing brace,
    // before pdfinfo reads the file.
    TTyxPrinter Locale;
    Locale.DefinirImprimante("Fichier", "PDF", Fichier.string());
    Locale.DebuterDocument();
    Locale.Canevas().Pinceau.Couleur = clRed;
    Locale.Canevas().Remplir(QRect(100, 100, 500, 500));
  }
  const std::string Info = Lancer("pdfinfo '" + Fichier.string() + "'");
  ASSERT_NE(Info.find("Pages:"), std::string::npos) << Info;
  // The one page is the page DebuterDocument opened.
  EXPECT_EQ(std::stoi(Info.substr(Info.find("Pages:") + 6)), 1) << Info;
}

}  // namespace essai_imprimante
