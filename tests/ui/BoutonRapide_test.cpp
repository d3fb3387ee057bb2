/*
 * Checks the speed button TTyxSpeedButton from outside: its default values, the images it takes
 * from a glyph, groups, mouse and keyboard, and its drawing against reference pictures. Bande
 * makes glyphs whose pixels are known by position, while the drawing tests use ImageDessinee.
 * Input comes from QTest, or from events sent directly where the test must control their exact
 * content. Buttons share one cache of glyph images, so the cache test needs it empty at its start
 * and counts what each button adds and releases.
 */
#include "ui/BoutonRapide.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "tests/ui/EssaiUi.h"
#include "ui/Fiche.h"
#include "ui/ImagesDessinees.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_bouton_rapide {

namespace {

// Pictures side by side, each filled with Couleurs[i] and framed in black.
QImage Bande(std::initializer_list<QColor> Couleurs, int Cote = 16) {
  // With the default side of 16, each square covers pixels 3 to 12 both ways: (8, 8) is inside it,
  // (0, 0) and (1, 1) are background. The tests pick their pixels from this.
  QImage Image(Cote * static_cast<int>(Couleurs.size()), Cote, QImage::Format_ARGB32);
  Image.fill(CouleurQt(clOlive));  // the transparent colour
  QPainter Peintre(&Image);
  int X = 0;
  for (const QColor& Couleur : Couleurs) {
    Peintre.fillRect(X + 3, 3, Cote - 6, Cote - 6, Couleur);
    Peintre.fillRect(X + 3, 3, Cote - 6, 1, Qt::black);
    X += Cote;
  }
  return Image;
}

// sendEvent delivers before it returns, so the state can be checked on the next line, and the real
// mouse pointer plays no part.
void Entrer(QWidget& Widget) {
  QEnterEvent Evenement(QPointF(2, 2), QPointF(2, 2), Widget.mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(&Widget, &Evenement);
}

void Sortir(QWidget& Widget) {
  QEvent Evenement(QEvent::Leave);
  QApplication::sendEvent(&Widget, &Evenement);
}

// A form destroyed at the end of the test.
struct TFicheGardee {
  // The destructor runs even when an ASSERT leaves the test early. Buttons created with the form
  // as parent are not deleted by the tests themselves.
  TFiche* Fiche = TFiche::Creer<TFiche>();
  ~TFicheGardee() { Fiche->Detruire(); }
};

}  // namespace

TEST(BoutonRapide, ValeursALaCreation) {
  TTyxSpeedButton B;
  EXPECT_EQ(B.size(), QSize(22, 23));
  EXPECT_EQ(B.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(B.Spacing(), 4);
  for (int Marge : {B.CaptionHorizMargin(), B.CaptionVertMargin(), B.GlyphHorizMargin(), B.GlyphVertMargin()})
    EXPECT_EQ(Marge, -1);
  EXPECT_EQ(B.Layout(), TTyxButtonLayout::blGlyphLeft);
  EXPECT_EQ(B.GlyphAlign(), TTyxButtonAlign::baCenter);
  EXPECT_EQ(B.CaptionAlign(), TTyxButtonAlign::baCenter);
  EXPECT_EQ(B.CaptionAlignment(), TypeAlignementTexte::taLeftJustify);
  EXPECT_FALSE(B.WordWrap());
  EXPECT_TRUE(B.Transparent());
  EXPECT_TRUE(B.WithFontDisabled());
  EXPECT_EQ(B.BorderStyle(), TypeStyleBordure::bsSingle);
  EXPECT_EQ(B.BevelOuterLightColor(), clBtnHighlight);
  EXPECT_EQ(B.BevelInnerShadowColor(), clBtnShadow);
  EXPECT_EQ(B.BevelOuterWidth(), 1);
  EXPECT_EQ(B.BevelInnerWidth(), 0);
  for (TCouleur C : {B.ColorBtnUp(), B.ColorBtnDisabled(), B.ColorBtnDown(), B.ColorBtnExclusive()})
    EXPECT_EQ(C, clBtnFace);
  EXPECT_EQ(B.GlyphTransparentColor(), 0x008080);
  EXPECT_EQ(B.NumGlyphs(), 1);
  EXPECT_EQ(B.GroupIndex(), 0);
  EXPECT_FALSE(B.Down() || B.AllowAllUp() || B.Flat() || B.Default() || B.Cancel());
  EXPECT_EQ(B.ModalResult(), 0);
  // The setter that takes a state and the getter named after that state must reach the same
  // colour.
  B.SetColorBtn(TTyxButtonState::bsDown, clRed);
  EXPECT_EQ(B.ColorBtnDown(), clRed);
}

// -1 is the lowest margin accepted. A refused value throws and leaves the margin as it was: the
// glyph's keeps the -1 just set, the caption's its initial -1.
TEST(BoutonRapide, UneMargeSousMoinsUnEstRefusee) {
  TTyxSpeedButton B;
  B.DefinirGlyphHorizMargin(-1);
  B.DefinirCaptionVertMargin(0);
  EXPECT_THROW(B.DefinirGlyphHorizMargin(-2), std::invalid_argument);
  EXPECT_THROW(B.DefinirCaptionHorizMargin(-5), std::invalid_argument);
  EXPECT_EQ(B.GlyphHorizMargin(), -1);
  EXPECT_EQ(B.CaptionHorizMargin(), -1);
}

TEST(BoutonRapide, NombreDImagesDuGlyphe) {
  // The count comes from width over height when that is whole: 64/16 gives 4 and 32/16 gives 2.
  // 80/16 gives 5, more than the four states, and falls back to 1. 20/16 is not whole, so the
  // count set before stays.
  const struct {
    QSize Taille;
    int Attendu;
  } Cas[] = {{{64, 16}, 4}, {{80, 16}, 1}, {{32, 16}, 2}, {{16, 16}, 1}, {{20, 16}, 3}};  // 20: not a multiple, kept
  for (const auto& C : Cas) {
    TTyxSpeedButton B;
    // No other case expects 3, so finding it afterwards can only mean that the earlier count was
    // kept.
    B.DefinirNumGlyphs(3);
    QImage Image(C.Taille, QImage::Format_ARGB32);
    Image.fill(Qt::red);
    B.DefinirGlyph(Image);
    EXPECT_EQ(B.NumGlyphs(), C.Attendu) << C.Taille.width();
  }
  TTyxSpeedButton B;
  // Too high a count is brought down to 4, where a bad margin throws.
  B.DefinirNumGlyphs(9);
  EXPECT_EQ(B.NumGlyphs(), 4);
}

// The images of the states from a picture of 1 to 4 images; the transparent colour is masked.
TEST(BoutonRapide, ImagesDesEtats) {
  TTyxSpeedButton B;
  B.DefinirGlyph(Bande({Qt::red, Qt::green, Qt::blue, Qt::yellow}));
  // Reads the middle of the image that the button would show in state E.
  auto Centre = [&](TTyxButtonState E) { return QColor(B.ImageGlyphe(E).pixel(8, 8)); };
  EXPECT_EQ(Centre(TTyxButtonState::bsUp), QColor(Qt::red));
  EXPECT_EQ(Centre(TTyxButtonState::bsDisabled), QColor(Qt::green));
  EXPECT_EQ(Centre(TTyxButtonState::bsDown), QColor(Qt::blue));
  EXPECT_EQ(Centre(TTyxButtonState::bsExclusive), QColor(Qt::yellow));
  EXPECT_EQ(qAlpha(B.ImageGlyphe(TTyxButtonState::bsUp).pixel(0, 0)), 0);

  // The new glyph is as wide as it is high, so its count becomes 1 and the down state has to use
  // the first image.
  B.DefinirGlyph(Bande({Qt::red}));
  EXPECT_EQ(Centre(TTyxButtonState::bsDown), QColor(Qt::red));
  // Embossed: the shape in the button shadow, its highlight one pixel right and down.
  const QImage Grisee = B.ImageGlyphe(TTyxButtonState::bsDisabled);
  // The shape covers 3 to 12 and its highlight, shifted by one, 4 to 13. At (8, 8) both overlap
  // and the shadow wins; (13, 13) belongs to the highlight alone; (1, 1) is outside both.
  EXPECT_EQ(QColor(Grisee.pixel(8, 8)), CouleurQt(clBtnShadow));
  EXPECT_EQ(QColor(Grisee.pixel(13, 13)), CouleurQt(clBtnHighlight));
  EXPECT_EQ(qAlpha(Grisee.pixel(1, 1)), 0);
}

TEST(BoutonRapide, LeCacheDesGlyphesPartEnAvecLeDernierBouton) {
  // Any button left by an earlier test with its images still cached would falsify every count
  // below.
  ASSERT_EQ(NombreListesGlyphes(), 0);
  auto A = std::make_unique<TTyxSpeedButton>();
  auto B = std::make_unique<TTyxSpeedButton>();
  auto C = std::make_unique<TTyxSpeedButton>();
  A->DefinirGlyph(Bande({Qt::red}));
  B->DefinirGlyph(Bande({Qt::blue}));
  C->DefinirGlyph(Bande({Qt::blue}, 24));
  // Images are made on request, per state, so only the states asked for are counted.
  for (auto* Bouton : {A.get(), B.get(), C.get()}) Bouton->ImageGlyphe(TTyxButtonState::bsUp);
  A->ImageGlyphe(TTyxButtonState::bsDisabled);
  // There is one list per image size: 16 pixels for A and B, 24 for C.
  EXPECT_EQ(NombreListesGlyphes(), 2);
  // These are A up, A disabled and B up; C's image is in the other list.
  EXPECT_EQ(ImagesGlyphesUtilisees(QSize(16, 16)), 3);
  C.reset();
  EXPECT_EQ(NombreListesGlyphes(), 1) << "the 24-pixel list went with its last image";
  A->DefinirGlyph(QImage());  // releases its images
  // Both of A's images are gone and only B's remains.
  EXPECT_EQ(ImagesGlyphesUtilisees(QSize(16, 16)), 1);
  // A new image takes the first free slot.
  A->DefinirGlyph(Bande({Qt::green}));
  EXPECT_EQ(QColor(A->ImageGlyphe(TTyxButtonState::bsUp).pixel(8, 8)), QColor(Qt::green));
  // B's picture must be untouched by the image that took the slot A had freed.
  EXPECT_EQ(QColor(B->ImageGlyphe(TTyxButtonState::bsUp).pixel(8, 8)), QColor(Qt::blue));
  A.reset();
  B.reset();
  EXPECT_EQ(NombreListesGlyphes(), 0);
}

// Buttons with the same parent and the same non-zero group index exclude one another; Autre shares
// the panel but not the index, and so is the control.
TEST(BoutonRapide, GroupeDansUnPanneau) {
  TTyxPanel Panneau;
  auto* A = new TTyxSpeedButton(&Panneau);
  auto* B = new TTyxSpeedButton(&Panneau);
  auto* Autre = new TTyxSpeedButton(&Panneau);
  A->DefinirGroupIndex(1);
  B->DefinirGroupIndex(1);
  Autre->DefinirGroupIndex(2);
  Autre->SetDown(true);
  QTest::mouseClick(A, Qt::LeftButton);
  EXPECT_TRUE(A->Down());
  // Down in a group is a state of its own, bsExclusive, distinct from bsDown, which lasts only
  // while the mouse presses.
  EXPECT_EQ(A->Etat(), TTyxButtonState::bsExclusive);
  QTest::mouseClick(B, Qt::LeftButton);
  EXPECT_TRUE(B->Down());
  EXPECT_FALSE(A->Down());
  EXPECT_EQ(A->Etat(), TTyxButtonState::bsUp);
  EXPECT_TRUE(Autre->Down()) << "another group";
  // Without AllowAllUp the down button stays down.
  QTest::mouseClick(B, Qt::LeftButton);
  EXPECT_TRUE(B->Down());
  // The rule holds for code as for the mouse: SetDown cannot leave the group without a down button
  // either.
  B->SetDown(false);
  EXPECT_TRUE(B->Down());
  // AllowAllUp set on one is taken by the group.
  A->DefinirAllowAllUp(true);
  // Set on A and read on B, which shows that the setting spreads; B can then be released by a
  // click, leaving no button of the group down.
  EXPECT_TRUE(B->AllowAllUp());
  QTest::mouseClick(B, Qt::LeftButton);
  EXPECT_FALSE(B->Down());
}

TEST(BoutonRapide, SansGroupeSetDownNeChangeRien) {
  TTyxSpeedButton B;
  // The group index is 0 by default, and being down for good only has a meaning within a group.
  B.SetDown(true);
  EXPECT_FALSE(B.Down());
  EXPECT_EQ(B.Etat(), TTyxButtonState::bsUp);
}

TEST(BoutonRapide, ClicDoubleClicEtSuiviDeLaSouris) {
  TFicheGardee F;
  // Starting from mrNone makes any change of the form's result visible.
  F.Fiche->DefinirModalResult(mrNone);
  auto* B = new TTyxSpeedButton(F.Fiche);
  B->setGeometry(10, 10, 40, 20);
  B->DefinirModalResult(mrYes);
  int Clics = 0, Doubles = 0;
  B->OnClick = [&](TTyxSpeedButton&) { ++Clics; };
  B->OnDblClick = [&](TTyxSpeedButton&) { ++Doubles; };
  QTest::mousePress(B, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(B->Etat(), TTyxButtonState::bsDown);
  QTest::mouseMove(B, QPoint(60, 5));
  // A move has no button of its own but must list the left one as held, or it would not count as a
  // drag. At x = 60 it is outside the 40-pixel button, which rises although the press is not over.
  QMouseEvent Dehors(QEvent::MouseMove, QPointF(60, 5), B->mapToGlobal(QPointF(60, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(B, &Dehors);
  EXPECT_EQ(B->Etat(), TTyxButtonState::bsUp);
  QTest::mouseRelease(B, Qt::LeftButton, {}, QPoint(60, 5));
  EXPECT_EQ(Clics, 0) << "released outside";
  EXPECT_EQ(F.Fiche->ModalResult(), mrNone);
  QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Clics, 1);
  // One click does both: it calls OnClick and gives the button's modal result to the form that
  // holds it.
  EXPECT_EQ(F.Fiche->ModalResult(), mrYes);
  // A double click counts only on a down button.
  QTest::mouseDClick(B, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Doubles, 0);
  B->DefinirGroupIndex(3);
  // SetDown has an effect only once the group index is set, so this order matters. The clicks
  // within the double click do not raise the button, since AllowAllUp is false; the last check
  // relies on that.
  B->SetDown(true);
  QTest::mouseDClick(B, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Doubles, 1);
  // Disabled, it takes no press; enabled again, down in a group, it is exclusive again.
  B->setEnabled(false);
  EXPECT_EQ(B->Etat(), TTyxButtonState::bsDisabled);
  B->setEnabled(true);
  // Being disabled hides the down state without clearing it.
  EXPECT_EQ(B->Etat(), TTyxButtonState::bsExclusive);
}

TEST(BoutonRapide, PlatSousLaSouris) {
  TTyxSpeedButton B;
  B.DefinirFlat(true);
  Entrer(B);
  EXPECT_TRUE(B.SousLaSouris());
  Sortir(B);
  EXPECT_FALSE(B.SousLaSouris());
  Entrer(B);
  QTest::mousePress(&B, Qt::LeftButton, {}, QPoint(2, 2));
  // The leave event arrives during a press, so the raised look must last until the release. That
  // release, at (50, 50), is outside the 22 by 23 button and ends it.
  Sortir(B);
  EXPECT_TRUE(B.SousLaSouris()) << "kept while pressed";
  QTest::mouseRelease(&B, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_FALSE(B.SousLaSouris());
  B.setEnabled(false);
  Entrer(B);
  EXPECT_FALSE(B.SousLaSouris()) << "a disabled button does not rise";
}

TEST(BoutonRapide, EntreeEtEchapSurUneFiche) {
  TFicheGardee F;
  F.Fiche->resize(200, 80);
  auto* Ok = new TTyxSpeedButton(F.Fiche);
  Ok->DefinirCaption("&Valider");
  Ok->DefinirDefault(true);
  Ok->DefinirModalResult(mrOk);
  auto* Annuler = new TTyxSpeedButton(F.Fiche);
  Annuler->DefinirCaption("Annuler");
  Annuler->DefinirCancel(true);
  Annuler->DefinirModalResult(mrCancel);
  auto* Oui = new TTyxSpeedButton(F.Fiche);
  Oui->DefinirCaption("&Oui");
  Oui->DefinirModalResult(mrYes);
  auto* Saisie = new QLineEdit(F.Fiche);
  // The form must be visible and active before keys are sent, since focus moves between it and the
  // field.
  F.Fiche->show();
  F.Fiche->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(F.Fiche));
  // Enter and Escape work only without a modifier. An accelerator works with Alt anywhere, and as
  // a plain letter only while the field does not have the focus.
  const struct {
    Qt::Key Touche;
    Qt::KeyboardModifiers Modificateurs;
    bool DansLaSaisie;
    int32_t Attendu;
  } Cas[] = {
      {Qt::Key_Return, Qt::NoModifier, false, mrOk},
      {Qt::Key_Enter, Qt::NoModifier, false, mrOk},
      {Qt::Key_Escape, Qt::NoModifier, false, mrCancel},
      {Qt::Key_Return, Qt::ShiftModifier, false, mrNone},
      {Qt::Key_Escape, Qt::ControlModifier, false, mrNone},
      {Qt::Key_O, Qt::NoModifier, false, mrYes},
      {Qt::Key_O, Qt::AltModifier, false, mrYes},
      {Qt::Key_O, Qt::NoModifier, true, mrNone},  // typed into the field
      {Qt::Key_O, Qt::AltModifier, true, mrYes},
      {Qt::Key_V, Qt::AltModifier, false, mrOk},
      {Qt::Key_A, Qt::AltModifier, false, mrNone},  // "Annuler" has no accelerator
  };
  for (const auto& C : Cas) {
    // The result stays on the form after a key, so without this reset a case expecting mrNone
    // would see the one before.
    F.Fiche->DefinirModalResult(mrNone);
    QWidget* Cible = F.Fiche;
    if (C.DansLaSaisie) {
      Saisie->setFocus();
      Cible = Saisie;
    } else {
      Saisie->clearFocus();
    }
    // What the field does not take goes up to the form.
    QTest::keyClick(Cible, C.Touche, C.Modificateurs);
    EXPECT_EQ(F.Fiche->ModalResult(), C.Attendu) << C.Touche << " " << C.Modificateurs.toInt();
  }
  Ok->setEnabled(false);
  F.Fiche->DefinirModalResult(mrNone);
  Saisie->clearFocus();
  QTest::keyClick(F.Fiche, Qt::Key_Return);
  EXPECT_EQ(F.Fiche->ModalResult(), mrNone) << "a disabled default button takes no Enter";
}

// Up, down, exclusive, disabled with and without a second image, flat under the mouse, and the
// four layouts, on the button face.
TEST(BoutonRapide, CommeLeurReference) {
  QWidget Fond;
  // Twelve buttons of 80 by 48 fill four columns and three rows, with 4 pixels between them and
  // around: 340 by 160 in all.
  Fond.resize(4 * 84 + 4, 3 * 52 + 4);
  Fond.setAutoFillBackground(true);
  const QImage Simple = *ImageDessinee("COCHEVERTE");
  QImage Double(Simple.width() * 2, Simple.height(), QImage::Format_ARGB32);
  // A new QImage has undefined pixels, and drawing with transparency over them would let them
  // show.
  Double.fill(Qt::transparent);
  {
    // The block ends the painter before Double is given to a button.
    QPainter P(&Double);
    P.drawImage(0, 0, Simple);
    P.drawImage(Simple.width(), 0, *ImageDessinee("CADENASROUGE"));
  }
  int Rang = 0;
  auto Placer = [&](std::string_view Texte) {
    auto* B = new TTyxSpeedButton(&Fond);
    // Rang runs along the rows: 5 is column 1 of row 1, at x = 88 and y = 56.
    B->setGeometry(4 + (Rang % 4) * 84, 4 + (Rang / 4) * 52, 80, 48);
    B->DefinirCaption(Texte);
    B->DefinirGlyph(Simple);
    ++Rang;
    return B;
  };
  Placer("Haut");
  auto* Bas = Placer("Bas");
  // Bas stays pressed until after the comparison, so that the picture shows it down; its release
  // comes last.
  QTest::mousePress(Bas, Qt::LeftButton, {}, QPoint(5, 5));
  auto* Exclusif = Placer("Exclusif");
  Exclusif->DefinirGroupIndex(1);
  Exclusif->SetDown(true);
  Exclusif->SetColorBtn(TTyxButtonState::bsExclusive, clSilver);
  Exclusif->DefinirTransparent(false);
  // The caption is given in Windows-1252, where the accented letter is the single byte E9.
  auto* Grise = Placer("Gris\xE9");
  Grise->setEnabled(false);
  auto* GriseDouble = Placer("Deux");
  // Replaces the single image set by Placer, so the disabled state has a picture of its own
  // instead of the embossed one.
  GriseDouble->DefinirGlyph(Double);
  GriseDouble->setEnabled(false);
  auto* Plat = Placer("Plat");
  Plat->DefinirFlat(true);
  // Only this flat button gets the enter event; PlatSeul next to it shows the same button at rest.
  Entrer(*Plat);
  auto* PlatSeul = Placer("Plat");
  PlatSeul->DefinirFlat(true);
  auto* Large = Placer("Large");
  Large->DefinirBevelOuterWidth(2);
  Large->DefinirBevelInnerWidth(1);
  Large->DefinirBevelInnerLightColor(clAqua);
  Large->DefinirBevelInnerShadowColor(clNavy);
  const TTyxButtonLayout Dispositions[] = {TTyxButtonLayout::blGlyphLeft, TTyxButtonLayout::blGlyphRight,
                                           TTyxButtonLayout::blGlyphTop, TTyxButtonLayout::blGlyphBottom};
  for (TTyxButtonLayout D : Dispositions) Placer("&Motif")->DefinirLayout(D);
  EXPECT_TRUE(ComparerAvecReference(Fond, "boutons"));
  QTest::mouseRelease(Bas, Qt::LeftButton, {}, QPoint(5, 5));
}

// The placement rules of the block: a margin of -1 centres it, Spacing -1 shares the free room in
// three equal parts, a given margin puts it against that side, and it stays inside the button.
TEST(BoutonRapide, PlacementDuBloc) {
  QWidget Fond;
  Fond.resize(3 * 84 + 4, 56);
  Fond.setAutoFillBackground(true);
  const struct {
    // In the last case a margin of 30 leaves 50 of the 80 pixels for glyph, gap and caption.
    int Marge, Espace;
  } Cas[] = {{-1, -1}, {4, 4}, {30, 4}};
  int X = 4;
  for (const auto& C : Cas) {
    auto* B = new TTyxSpeedButton(&Fond);
    B->setGeometry(X, 4, 80, 48);
    B->DefinirCaption("Oui");
    B->DefinirGlyph(*ImageDessinee("COCHEVERTE"));
    B->DefinirGlyphHorizMargin(C.Marge);
    B->DefinirSpacing(C.Espace);
    X += 84;
  }
  EXPECT_TRUE(ComparerAvecReference(Fond, "boutons-placement"));
}

}  // namespace essai_bouton_rapide
