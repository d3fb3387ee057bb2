/*
 * Checks the program's cursors, the sixteen custom colours, the loading of pictures by name and
 * the catalogue of pictures drawn in code. Pictures are requested by name and class; the Images
 * fixture points the loader at a temporary folder, where a test writes just the files it needs.
 * The picture folder, the colour-blind settings and the trace sink are global, so the fixture and
 * the trace guard reset them after use. The catalogue is checked twice, by the size of each
 * picture and by a sheet that shows them together and is compared with a reference.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QPainter>
#include <string>
#include <vector>

#include "runtime/Dialogues.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/ui/EssaiUi.h"
#include "ui/ImagesDessinees.h"
#include "ui/Ressources.h"
#include "ui/TexteQt.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_ressources {

namespace {

std::vector<std::string> GLignes;
// The line is copied into a string, because a view may not outlive the call that passes it.
void CapterLigne(std::string_view Ligne) { GLignes.emplace_back(Ligne); }

// Trace lines of the ui captured for one test, the sink put back after.
class TTraceCaptee {
 public:
  // The captured lines are global, so two of these objects alive at once would share them, and the
  // second would clear those of the first.
  TTraceCaptee() : FAvant(DefinirTraceDialogues(CapterLigne)) { GLignes.clear(); }
  ~TTraceCaptee() { DefinirTraceDialogues(FAvant); }
  const std::vector<std::string>& Lignes() const { return GLignes; }

 private:
  TypeTraceDialogues FAvant;
};

// Pictures from files, and the colour-blind settings, put back as found.
class Images : public testing::Test {
 protected:
  void SetUp() override { FDossierAvant = DefinirDossierImages(Dossier.Chemin()); }
  // The folder is put back before Dossier is destroyed with the fixture. The option and the list
  // go back to off and empty, the state that the colour-blind test expects when it starts.
  void TearDown() override {
    DefinirDossierImages(FDossierAvant);
    DefinirOptionDaltonien(false);
    DefinirVariantesDaltonien({});
  }
  void EcrireImage(const std::string& NomFichier, QColor Couleur, int Cote = 4) {
    // The picture is a plain square, so a test can sample a point inside it without caring which.
    // QImage::save picks the file format from the suffix of the name.
    QImage Image(Cote, Cote, QImage::Format_RGB32);
    Image.fill(Couleur);
    ASSERT_TRUE(Image.save(QString::fromStdString(Dossier / NomFichier)));
  }
  TDossierTemporaire Dossier;

 private:
  std::filesystem::path FDossierAvant;
};

}  // namespace

TEST(Curseurs, UnSecondUtilisateurNeRechargePasEtLeDernierLesLaisse) {
  // Other code may already hold the cursors, so the count is checked against its starting value
  // and not against zero.
  const int32_t Avant = UtilisateursCurseurs();
  ChargerCurseurs();
  // Qt's cache key changes with the pixmap's contents, so an equal key after the second load shows
  // that the cursor was not made again.
  const qint64 Cle = CurseurProgramme(1).pixmap().cacheKey();
  ChargerCurseurs();
  EXPECT_EQ(UtilisateursCurseurs(), Avant + 2);
  EXPECT_EQ(CurseurProgramme(1).pixmap().cacheKey(), Cle);
  LibererCurseurs();
  LibererCurseurs();
  EXPECT_EQ(UtilisateursCurseurs(), Avant);
  EXPECT_EQ(CurseurProgramme(1).pixmap().cacheKey(), Cle) << "the cursors stay loaded";
}

TEST(Curseurs, NumerosDuProgrammeEtFormesStandard) {
  ChargerCurseurs();
  const struct {
    int32_t Numero;
    Qt::CursorShape Forme;
    QPoint PointChaud;  // for the program's own
  } Cas[] = {
      {1, Qt::BitmapCursor, {1, 1}},
      {15, Qt::BitmapCursor, {15, 15}},     // no entry: the hot spot in the middle
      {16, Qt::BitmapCursor, {2, 29}},      // a brush: the tip of its bristles
      {26, Qt::BitmapCursor, {1, 1}},
      {25, Qt::ArrowCursor, {}},            // the table's gap
      {27, Qt::ArrowCursor, {}},
      {0, Qt::ArrowCursor, {}},
      {crGlisser, Qt::DragMoveCursor, {}},
      {crSeparationH, Qt::SplitHCursor, {}},
      {crSeparationV, Qt::SplitVCursor, {}},
      {crSablier, Qt::WaitCursor, {}},
      {-5, Qt::ArrowCursor, {}},            // no shape has that number
      {-1000, Qt::ArrowCursor, {}},
  };
  // Numbers without a cursor or a shape fall back to the arrow, including 25 inside the range and
  // -1000 far outside it.
  for (const auto& C : Cas) {
    const QCursor Curseur = CurseurProgramme(C.Numero);
    EXPECT_EQ(Curseur.shape(), C.Forme) << C.Numero;
    // Only a bitmap cursor has a hot spot and a pixmap of its own to check; the standard shapes
    // belong to the platform.
    if (C.Forme == Qt::BitmapCursor) {
      EXPECT_EQ(Curseur.hotSpot(), C.PointChaud) << C.Numero;
      EXPECT_EQ(Curseur.pixmap().size(), QSize(TailleCurseur, TailleCurseur)) << C.Numero;
    }
  }
  LibererCurseurs();
}

TEST(CouleursPersonnalisees, LectureDesValeursNommees) {
  // The last letter of the name gives the index, from A for 0 to P for 15: "ColorC=FF00" puts
  // 0xFF00 at index 2.
  const struct {
    std::vector<std::string> Chaines;
    std::vector<std::pair<int, TCouleur>> Attendues;  // the other entries are -1
  } Cas[] = {
      {{"ColorC=FF00"}, {{2, 0xFF00}}},
      {{"ColorA=ffffff", "ColorP=12"}, {{0, 0xFFFFFF}, {15, 0x12}}},
      {{"ColorA=zz", "ColorB=", "ColorD=123456789"}, {}},  // not hexadecimal, empty, too long
      {{"ColorQ=FF", "colora=FF", "ColorAA=FF", "Rien"}, {}},  // not one of the sixteen names
      {{"ColorB=1", "ColorB=2"}, {{1, 1}}},                 // the first one counts
  };
  for (const auto& C : Cas) {
    TypeCouleursPersonnalisees Couleurs;
    // The entries start at 7, which no case expects, so an entry that the reader leaves untouched
    // fails the comparison. It has to write -1 wherever no valid value was given.
    Couleurs.fill(7);
    LireCouleursPersonnalisees(C.Chaines, Couleurs);
    TypeCouleursPersonnalisees Attendues;
    Attendues.fill(-1);
    for (const auto& [Index, Couleur] : C.Attendues) Attendues[static_cast<size_t>(Index)] = Couleur;
    EXPECT_EQ(Couleurs, Attendues) << testing::PrintToString(C.Chaines);
  }
}

TEST(CouleursPersonnalisees, AllerEtRetourParLeDialogueDesCouleurs) {
  TypeCouleursPersonnalisees Couleurs;
  for (size_t I = 0; I < Couleurs.size(); ++I) Couleurs[I] = CouleurRvb(static_cast<uint8_t>(I * 16), 0x80, 0x10);
  CouleursPersonnaliseesVersDialogue(Couleurs);
  // Entry 3 has a red of 3 * 16 = 48. Checking it in the dialogue itself catches an error that the
  // two conversions would cancel out on the way back.
  EXPECT_EQ(QColorDialog::customColor(3), QColor(48, 0x80, 0x10));
  EXPECT_EQ(CouleursPersonnaliseesDepuisDialogue(), Couleurs);
}

TEST_F(Images, UneImageDeChaqueGenre) {
  // Only the JPEG is written to the folder; the other three names belong to the drawn catalogue
  // and come back in its sizes, such as 38 by 32 for PATIENCE2.
  EcrireImage("PHOTO.jpg", QColor(200, 30, 30), 8);
  const auto Bitmap = ChargerImageRessource<TBitmap>("CREATIONPLUS");
  const auto Icone = ChargerImageRessource<TIcon>("MESSAGEINFORMATION");
  const auto Png = ChargerImageRessource<TVxPngObject>("PATIENCE2");
  const auto Jpeg = ChargerImageRessource<TJPEGImage>("PHOTO");
  EXPECT_EQ(Bitmap->Image.size(), QSize(16, 16));
  EXPECT_EQ(Icone->Image.size(), QSize(48, 48));
  EXPECT_EQ(Png->Image.size(), QSize(38, 32));
  EXPECT_EQ(Jpeg->Image.size(), QSize(8, 8));
  // The four classes differ, so each pointer is cast to the common base to make one list.
  for (const TGraphique* Graphique : {static_cast<const TGraphique*>(Bitmap.get()), static_cast<const TGraphique*>(Icone.get()),
                                      static_cast<const TGraphique*>(Png.get()), static_cast<const TGraphique*>(Jpeg.get())})
    EXPECT_FALSE(Graphique->Vide()) << Graphique->NomClasse();
  EXPECT_STREQ(Png->NomClasse(), "TVxPngObject");
  // JPEG compression loses precision, hence the margin of 12 around the red of 200.
  EXPECT_NEAR(qRed(Jpeg->Image.pixel(4, 4)), 200, 12);
}

// A missing picture does not fail the load: the caller gets a 2 by 2 image that counts as empty,
// and one trace line holds the requested name.
TEST_F(Images, UneImageManquanteEstBlancheEtTracee) {
  // The capture must be in place before the load, which is what writes the line.
  const TTraceCaptee Trace;
  const auto Manquante = ChargerImageRessource<TBitmap>("FONDINEXISTANT");
  EXPECT_EQ(Manquante->Image.size(), QSize(2, 2));
  EXPECT_TRUE(Manquante->Vide());
  ASSERT_EQ(Trace.Lignes().size(), 1u);
  EXPECT_NE(Trace.Lignes()[0].find("FONDINEXISTANT"), std::string::npos);
  // A file of another kind's extension is not this kind's picture.
  EcrireImage("SEULEMENTPNG.png", Qt::blue);
  EXPECT_TRUE(ChargerImageRessource<TJPEGImage>("SEULEMENTPNG")->Vide());
}

// The blue variant replaces the red picture only when the option is on and the list holds the key
// made of the class name, "-#" and the picture's name. The same name under TBitmap does not count
// for TVxPngObject.
TEST_F(Images, LaVarianteDaltonienneSeulementAvecLOptionEtLaCle) {
  EcrireImage("CARTE.png", QColor(255, 0, 0));
  EcrireImage("DaltonienCARTE.png", QColor(0, 0, 255));
  const struct {
    bool Option;
    std::set<std::string, std::less<>> Cles;
    bool Variante;
  } Cas[] = {
      {false, {}, false},                       // as the program starts
      {false, {"TVxPngObject-#CARTE"}, false},  // listed, option off
      {true, {}, false},                        // option on, not listed
      {true, {"TBitmap-#CARTE"}, false},        // listed for another class
      {true, {"TVxPngObject-#CARTE"}, true},
  };
  EXPECT_FALSE(OptionDaltonien());
  for (const auto& C : Cas) {
    DefinirOptionDaltonien(C.Option);
    DefinirVariantesDaltonien(C.Cles);
    // Loaded again for each case, after both settings are made, so each case is judged on a fresh
    // load.
    const auto Image = ChargerImageRessource<TVxPngObject>("CARTE");
    EXPECT_EQ(QColor(Image->Image.pixel(1, 1)), C.Variante ? QColor(0, 0, 255) : QColor(255, 0, 0))
        << C.Option << " " << testing::PrintToString(C.Cles);
  }
}

TEST(ImagesDessinees, TaillesDuCatalogueEtImagesGardees) {
  const struct {
    const char* Nom;
    QSize Taille;
  } Cas[] = {
      {"PATIENCE2", {38, 32}},
      {"FENETREPATIENCE", {168, 168}},
      {"PATIENCEELARGI", {164, 103}},
      {"MESSAGEINFORMATION", {48, 48}},
      {"MESSAGECONFIRMATION", {48, 48}},
      {"MESSAGEAIDE", {48, 48}},
      {"CREATIONGAUCHE", {16, 16}},
      {"CREATIONDROITE", {16, 16}},
      {"CREATIONPLUS", {16, 16}},
      {"CURSEURTRI1", {16, 16}},
      {"CURSEURTRI2", {16, 16}},
      {"COCHEVERTE", {16, 16}},
      {"CADENASROUGE", {16, 16}},
      {"IMAGERESSOURCE", {16, 16}},
      {"CLOCK1", {32, 32}},
      {"CLOCK2", {32, 32}},
      {"CLOCK3", {32, 32}},
      {"CLOCK4", {32, 32}},
      {"CLOCK5", {32, 32}},
      {"CLOCK6", {32, 32}},
      {"CLOCK7", {32, 32}},
      {"CLOCK8", {32, 32}},
      {"FONDECRANSERVEUR", {329, 120}},
      {"RECH_CONTR_SUSPENDUE", {50, 48}},
      {"RECHERCHE_CONTROLEUR", {50, 48}},
      {"CONNEXION_CONTROLEUR", {50, 48}},
      {"BOUTONROUGE", {16, 16}},
      {"BOUTONGRIS", {16, 16}},
      {"BTN_SECURITE_SERVEUR", {24, 24}},
      {"KYSERVEUR", {32, 32}},
  };
  for (const auto& C : Cas) {
    const QImage* Image = ImageDessinee(C.Nom);
    ASSERT_NE(Image, nullptr) << C.Nom;
    EXPECT_EQ(Image->size(), C.Taille) << C.Nom;
    EXPECT_TRUE(Image->hasAlphaChannel()) << C.Nom;
    EXPECT_EQ(qAlpha(Image->pixel(0, 0)), 0) << C.Nom << ": a transparent corner";
    // The same pointer means that the second request returns the kept picture and does not draw
    // another.
    EXPECT_EQ(ImageDessinee(C.Nom), Image) << C.Nom << ": drawn once, then kept";
  }
  // Names are matched with their case: the lower-case form of a known name finds nothing.
  EXPECT_EQ(ImageDessinee("creationplus"), nullptr);
  EXPECT_EQ(TableCurseurs().size(), 25u);
  // The catalogue holds the pictures listed above plus 25 more, so a picture added to it needs a
  // row in this table.
  EXPECT_EQ(NomsImagesDessinees().size(), std::size(Cas) + 25);
}

namespace {

// Every picture of the catalogue side by side on a white ground, rows of Largeur pixels, each
// picture in a cell of its width plus 4 (plus Legende pixels under it for its name, when given).
QImage Planche(int Largeur, int Legende) {
  std::vector<std::pair<std::string_view, const QImage*>> Images;
  for (std::string_view Nom : NomsImagesDessinees()) Images.emplace_back(Nom, ImageDessinee(Nom));
  // With names, a cell is at least 240 wide to leave room for the text; without them it is as wide
  // as its picture plus 4.
  const int Cellule = Legende ? 240 : 0;
  int X = 0, Y = 0, HauteurLigne = 0, Hauteur = 0;
  std::vector<QPoint> Places;
  for (const auto& [Nom, Image] : Images) {
    const int L = std::max(Image->width() + 4, Cellule), H = Image->height() + 4 + Legende;
    // A cell that would pass the right edge opens a new row, below the tallest cell of the row
    // just ended. At a width of 420, a cell of 333 leaves room for one of 54 (387), but a second
    // one would reach 441 and wraps.
    if (X + L > Largeur) {
      X = 0;
      Y += HauteurLigne;
      HauteurLigne = 0;
    }
    Places.emplace_back(X, Y);
    X += L;
    HauteurLigne = std::max(HauteurLigne, H);
    // Updated at each picture, so the last row counts although no wrap follows it.
    Hauteur = Y + HauteurLigne;
  }
  QImage Resultat(Largeur, Hauteur, QImage::Format_ARGB32);
  Resultat.fill(Qt::white);
  QPainter Peintre(&Resultat);
  for (size_t I = 0; I < Images.size(); ++I) {
    // The offset of 2 shares the 4 spare pixels equally between the two sides.
    Peintre.drawImage(Places[I] + QPoint(2, 2), *Images[I].second);
    if (Legende)
      Peintre.drawText(QRect(Places[I].x(), Places[I].y() + Images[I].second->height() + 4, Cellule, Legende),
                       Qt::AlignLeft | Qt::AlignTop, VersQString(Images[I].first));
  }
  return Resultat;
}

}  // namespace

TEST(ImagesDessinees, ToutesCommeLeursReferences) {
  // The pictures follow one another on the sheet, so adding one or resizing one can move those
  // after it and change the reference.
  EXPECT_TRUE(ComparerAvecReference(Planche(420, 0), "images"));
}

// The named contact sheet for people (docs/images/ressources.png, written by make captures).
TEST(ImagesDessinees, PlancheDeContactNommee) {
  // At 960 pixels a row has room for four cells of 240, each with 16 pixels for the name. Only the
  // width is checked here, since the sheet is meant to be read and not compared.
  const QImage Feuille = Planche(960, 16);
  EXPECT_EQ(Feuille.width(), 960);
  Capturer(Feuille, "ressources");
}

}  // namespace essai_ressources
