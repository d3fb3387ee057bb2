// The button of every window and of the message box: a picture (glyph) and a caption, two bevels,
// a face colour per state, grouping as radio or toggle buttons, a flat look that rises under the
// mouse, and the dialog roles of default button (Enter) and cancel button (Escape), which the form
// hands it (TFiche). It takes no focus of its own.
//
// Its glyph images are held in image lists shared by every button whose glyph has the same size:
// one list per size, each with the bits of its used slots and a count of images in use; a list is
// freed with its last image, and the whole cache with the last glyph.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/Couleurs.h"
#include "ui/Panneaux.h"
#include "ui/Police.h"

class QShortcut;
class TCanevas;
class TFiche;

enum class TTyxButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom, blGlyphCenter };
enum class TTyxButtonAlign { baLeft, baRight, baTop, baBottom, baCenter };
// The states, each with its face colour.
enum class TTyxButtonState { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3 };

// The shared cache, for tests: how many image lists it holds (0 when it is freed) and how many
// images of the given size are in use.
int NombreListesGlyphes();
int ImagesGlyphesUtilisees(QSize Taille);

class TTyxSpeedButton : public QWidget {
  Q_OBJECT  // found among a parent's children by its class (findChildren)

 public:
  explicit TTyxSpeedButton(QWidget* Parent = nullptr);
  ~TTyxSpeedButton() override;

  const std::string& Caption() const { return FCaption; }
  void DefinirCaption(std::string_view Texte);
  const PoliceKy& Police() const { return FPolice; }
  void DefinirPolice(const PoliceKy& Police);

  TTyxButtonState Etat() const { return FEtat; }
  TCouleur ColorBtn(TTyxButtonState Etat) const { return FCouleurs[static_cast<int>(Etat)]; }
  void SetColorBtn(TTyxButtonState Etat, TCouleur Couleur);
  TCouleur ColorBtnUp() const { return ColorBtn(TTyxButtonState::bsUp); }
  TCouleur ColorBtnDisabled() const { return ColorBtn(TTyxButtonState::bsDisabled); }
  TCouleur ColorBtnDown() const { return ColorBtn(TTyxButtonState::bsDown); }
  TCouleur ColorBtnExclusive() const { return ColorBtn(TTyxButtonState::bsExclusive); }

  // Spacing between glyph and caption; -1 shares the free room with the margin.
  int Spacing() const { return FSpacing; }
  void DefinirSpacing(int Valeur) { Definir(FSpacing, Valeur); }
  // Margins: -1 centres; a value below -1 is refused (std::invalid_argument).
  int CaptionHorizMargin() const { return FMarges[0]; }
  int CaptionVertMargin() const { return FMarges[1]; }
  int GlyphHorizMargin() const { return FMarges[2]; }
  int GlyphVertMargin() const { return FMarges[3]; }
  void DefinirCaptionHorizMargin(int Valeur) { DefinirMarge(0, Valeur); }
  void DefinirCaptionVertMargin(int Valeur) { DefinirMarge(1, Valeur); }
  void DefinirGlyphHorizMargin(int Valeur) { DefinirMarge(2, Valeur); }
  void DefinirGlyphVertMargin(int Valeur) { DefinirMarge(3, Valeur); }
  TTyxButtonLayout Layout() const { return FLayout; }
  void DefinirLayout(TTyxButtonLayout Valeur) { Definir(FLayout, Valeur); }
  TTyxButtonAlign GlyphAlign() const { return FGlyphAlign; }
  void DefinirGlyphAlign(TTyxButtonAlign Valeur) { Definir(FGlyphAlign, Valeur); }
  TTyxButtonAlign CaptionAlign() const { return FCaptionAlign; }
  void DefinirCaptionAlign(TTyxButtonAlign Valeur) { Definir(FCaptionAlign, Valeur); }
  TypeAlignementTexte CaptionAlignment() const { return FCaptionAlignment; }
  void DefinirCaptionAlignment(TypeAlignementTexte Valeur) { Definir(FCaptionAlignment, Valeur); }
  bool WordWrap() const { return FWordWrap; }
  void DefinirWordWrap(bool Valeur) { Definir(FWordWrap, Valeur); }
  // Transparent: the parent shows through instead of the state's face colour.
  bool Transparent() const { return FTransparent; }
  void DefinirTransparent(bool Valeur) { Definir(FTransparent, Valeur); }
  // A disabled button's caption embossed.
  bool WithFontDisabled() const { return FWithFontDisabled; }
  void DefinirWithFontDisabled(bool Valeur) { Definir(FWithFontDisabled, Valeur); }
  TypeStyleBordure BorderStyle() const { return FBorderStyle; }
  void DefinirBorderStyle(TypeStyleBordure Valeur) { Definir(FBorderStyle, Valeur); }
  TCouleur BevelOuterLightColor() const { return FBevelOuterLightColor; }
  void DefinirBevelOuterLightColor(TCouleur Valeur) { Definir(FBevelOuterLightColor, Valeur); }
  TCouleur BevelInnerLightColor() const { return FBevelInnerLightColor; }
  void DefinirBevelInnerLightColor(TCouleur Valeur) { Definir(FBevelInnerLightColor, Valeur); }
  TCouleur BevelOuterShadowColor() const { return FBevelOuterShadowColor; }
  void DefinirBevelOuterShadowColor(TCouleur Valeur) { Definir(FBevelOuterShadowColor, Valeur); }
  TCouleur BevelInnerShadowColor() const { return FBevelInnerShadowColor; }
  void DefinirBevelInnerShadowColor(TCouleur Valeur) { Definir(FBevelInnerShadowColor, Valeur); }
  int BevelOuterWidth() const { return FBevelOuterWidth; }
  void DefinirBevelOuterWidth(int Valeur) { Definir(FBevelOuterWidth, Valeur); }
  int BevelInnerWidth() const { return FBevelInnerWidth; }
  void DefinirBevelInnerWidth(int Valeur) { Definir(FBevelInnerWidth, Valeur); }

  // The picture: NumGlyphs images side by side (up, disabled, down, exclusive). A picture whose
  // width is 1 to 4 times its height sets NumGlyphs to that, a larger multiple to 1; any other
  // picture leaves NumGlyphs as it was.
  const QImage& Glyph() const { return FGlyph; }
  void DefinirGlyph(const QImage& Image);
  int NumGlyphs() const { return FNumGlyphs; }
  // 1 to 4 (cut to that range).
  void DefinirNumGlyphs(int Valeur);
  TCouleur GlyphTransparentColor() const { return FGlyphTransparentColor; }
  void DefinirGlyphTransparentColor(TCouleur Valeur);
  // The image drawn in a state (built on first use, kept in the shared cache); null without a glyph.
  QImage ImageGlyphe(TTyxButtonState Etat);

  int GroupIndex() const { return FGroupIndex; }
  void DefinirGroupIndex(int Valeur);
  bool Down() const { return FDown; }
  // Ignored without a group; a down button goes up only with AllowAllUp; going down sends the other
  // buttons of the group (same parent, same GroupIndex) up.
  void SetDown(bool Valeur);
  bool AllowAllUp() const { return FAllowAllUp; }
  void DefinirAllowAllUp(bool Valeur);
  bool Flat() const { return FFlat; }
  void DefinirFlat(bool Valeur) { Definir(FFlat, Valeur); }
  // Enter clicks the form's enabled default button, Escape its cancel button.
  bool Default() const { return FDefault; }
  void DefinirDefault(bool Valeur) { FDefault = Valeur; }
  bool Cancel() const { return FCancel; }
  void DefinirCancel(bool Valeur) { FCancel = Valeur; }
  int32_t ModalResult() const { return FModalResult; }
  void DefinirModalResult(int32_t Valeur) { FModalResult = Valeur; }
  // A flat button under the mouse.
  bool SousLaSouris() const { return FSousSouris; }

  // The parent form's ModalResult becomes the button's, then OnClick fires.
  void Click();
  std::function<void(TTyxSpeedButton&)> OnClick, OnDblClick;

  // The form's dialog keys: Enter and Escape (no Shift, Ctrl or Alt) for its default and cancel
  // buttons, the caption's accelerator with Alt, or alone when no text field has the focus. True
  // when a button of Fiche took the key.
  static bool TraiterToucheDialogue(TFiche& Fiche, const QKeyEvent& Touche);

 protected:
  void paintEvent(QPaintEvent* Evenement) override;
  void mousePressEvent(QMouseEvent* Evenement) override;
  void mouseMoveEvent(QMouseEvent* Evenement) override;
  void mouseReleaseEvent(QMouseEvent* Evenement) override;
  void mouseDoubleClickEvent(QMouseEvent* Evenement) override;
  void enterEvent(QEnterEvent* Evenement) override;
  void leaveEvent(QEvent* Evenement) override;
  void changeEvent(QEvent* Evenement) override;

 private:
  template <class T>
  void Definir(T& Champ, T Valeur) {
    Champ = Valeur;
    update();
  }
  void DefinirMarge(int Index, int Valeur);
  void DiffuserGroupe();
  void LibererImages();
  void Peindre(TCanevas& Canevas);
  void PeindreCadre(TCanevas& Canevas, QRect Rectangle);

  std::string FCaption;
  PoliceKy FPolice;
  TTyxButtonState FEtat = TTyxButtonState::bsUp;
  std::array<TCouleur, 4> FCouleurs{clBtnFace, clBtnFace, clBtnFace, clBtnFace};
  int FSpacing = 4;
  std::array<int, 4> FMarges{-1, -1, -1, -1};
  TTyxButtonLayout FLayout = TTyxButtonLayout::blGlyphLeft;
  TTyxButtonAlign FGlyphAlign = TTyxButtonAlign::baCenter, FCaptionAlign = TTyxButtonAlign::baCenter;
  TypeAlignementTexte FCaptionAlignment = TypeAlignementTexte::taLeftJustify;
  bool FWordWrap = false, FTransparent = true, FWithFontDisabled = true;
  TypeStyleBordure FBorderStyle = TypeStyleBordure::bsSingle;
  TCouleur FBevelOuterLightColor = clBtnHighlight, FBevelInnerLightColor = clBtnHighlight;
  TCouleur FBevelOuterShadowColor = clBtnShadow, FBevelInnerShadowColor = clBtnShadow;
  int FBevelOuterWidth = 1, FBevelInnerWidth = 0;
  QImage FGlyph;
  int FNumGlyphs = 1;
  TCouleur FGlyphTransparentColor = clOlive;
  // Per state, the image's place in the shared list of its size (-1 until built).
  std::array<int, 4> FIndices{-1, -1, -1, -1};
  int FGroupIndex = 0;
  bool FDown = false, FAllowAllUp = false, FFlat = false, FDefault = false, FCancel = false;
  int32_t FModalResult = 0;
  bool FSuivi = false, FSousSouris = false;
  QShortcut* FRaccourci = nullptr;  // Alt and the caption's accelerator
};
