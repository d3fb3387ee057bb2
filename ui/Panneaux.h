// The system's panels. TTyxPanel has two bevels with a flat border between them, four bevel colours
// and a face colour of its own while disabled; TTyxPanelOmbre casts a soft shadow to its right and
// bottom. Both lay their aligned children out inside their frame (Disposition()), and a disabled
// panel gives every child its state: enabling it enables them all again, also those that were
// disabled before. TGraphicPanel is a plain panel whose owner paints over it.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "ui/Alignement.h"
#include "ui/Couleurs.h"
#include "ui/Police.h"

class TCanevas;

// A space bevel takes its width and draws nothing.
enum class TypeBiseau { bvNone, bvLowered, bvRaised, bvSpace };
enum class TypeStyleBordure { bsNone, bsSingle };
enum class TypeAlignementTexte { taLeftJustify, taRightJustify, taCenter };
// Qt's horizontal alignment flag of A.
int AlignementQt(TypeAlignementTexte A);

class TTyxCustomPanel : public QWidget {
 public:
  explicit TTyxCustomPanel(QWidget* Parent = nullptr);
  ~TTyxCustomPanel() override;

  using TypeEvenement = std::function<void(TTyxCustomPanel&)>;

  // Where the aligned children go; its insets follow the frame.
  TDispositionAlignee& Disposition() { return *FDisposition; }

  const std::string& Caption() const { return FCaption; }
  void DefinirCaption(std::string_view Texte);
  const PoliceKy& Police() const { return FPolice; }
  void DefinirPolice(const PoliceKy& Police);

  TypeAlignementTexte Alignment() const { return FAlignment; }
  void DefinirAlignment(TypeAlignementTexte Valeur);
  TypeBiseau BevelOuter() const { return FBevelOuter; }
  void DefinirBevelOuter(TypeBiseau Valeur);
  TypeBiseau BevelInner() const { return FBevelInner; }
  void DefinirBevelInner(TypeBiseau Valeur);
  int BevelWidth() const { return FBevelWidth; }
  void DefinirBevelWidth(int Valeur);
  int BorderWidth() const { return FBorderWidth; }
  void DefinirBorderWidth(int Valeur);
  // bsSingle adds a one-pixel window border (black) around everything.
  TypeStyleBordure BorderStyle() const { return FBorderStyle; }
  void DefinirBorderStyle(TypeStyleBordure Valeur);
  TCouleur BevelOuterLightColor() const { return FBevelOuterLightColor; }
  void DefinirBevelOuterLightColor(TCouleur Valeur) { DefinirCouleur(FBevelOuterLightColor, Valeur); }
  TCouleur BevelInnerLightColor() const { return FBevelInnerLightColor; }
  void DefinirBevelInnerLightColor(TCouleur Valeur) { DefinirCouleur(FBevelInnerLightColor, Valeur); }
  TCouleur BevelOuterShadowColor() const { return FBevelOuterShadowColor; }
  void DefinirBevelOuterShadowColor(TCouleur Valeur) { DefinirCouleur(FBevelOuterShadowColor, Valeur); }
  TCouleur BevelInnerShadowColor() const { return FBevelInnerShadowColor; }
  void DefinirBevelInnerShadowColor(TCouleur Valeur) { DefinirCouleur(FBevelInnerShadowColor, Valeur); }
  TCouleur Color() const { return FColor; }
  void DefinirColor(TCouleur Valeur) { DefinirCouleur(FColor, Valeur); }
  // clNone keeps Color while disabled.
  TCouleur DisabledColor() const { return FDisabledColor; }
  void DefinirDisabledColor(TCouleur Valeur) { DefinirCouleur(FDisabledColor, Valeur); }

  // Before and after each size change: the children are realigned between the two.
  TypeEvenement OnPreResize, OnPostResize;

  // The face colour of the current state.
  TCouleur CouleurFace() const;

 protected:
  void paintEvent(QPaintEvent* Evenement) override;
  void changeEvent(QEvent* Evenement) override;
  void resizeEvent(QResizeEvent* Evenement) override;

  // Paints inside Rectangle (the client area less the window border).
  virtual void Peindre(TCanevas& Canevas, QRect Rectangle) = 0;
  // How far the children stay from each edge, the window border aside. A derived constructor
  // realigns: the base's cannot ask it.
  virtual int Retrait() const { return 0; }
  // The caption, in the panel's font on a clear brush, on one line around the middle of Rectangle;
  // not drawn when the line is taller than Rectangle.
  void PeindreCaption(TCanevas& Canevas, const QRect& Rectangle);
  void Realigner();

 private:
  void DefinirCouleur(TCouleur& Champ, TCouleur Valeur);

  TDispositionAlignee* FDisposition;
  std::string FCaption;
  PoliceKy FPolice;
  TypeAlignementTexte FAlignment = TypeAlignementTexte::taCenter;
  TypeBiseau FBevelOuter = TypeBiseau::bvRaised;
  TypeBiseau FBevelInner = TypeBiseau::bvNone;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TypeStyleBordure FBorderStyle = TypeStyleBordure::bsNone;
  TCouleur FBevelOuterLightColor = clBtnHighlight, FBevelInnerLightColor = clBtnHighlight;
  TCouleur FBevelOuterShadowColor = clBtnShadow, FBevelInnerShadowColor = clBtnShadow;
  TCouleur FColor = clBtnFace;
  TCouleur FDisabledColor = clBtnFace;
};

class TTyxPanel : public TTyxCustomPanel {
 public:
  explicit TTyxPanel(QWidget* Parent = nullptr);

 protected:
  void Peindre(TCanevas& Canevas, QRect Rectangle) override;
  int Retrait() const override;
};

// The same storage under the shadow's names: BorderColor is the inner light colour, the two shadow
// colours the outer bevel's, ShadowWidth the bevel width.
class TTyxPanelOmbre : public TTyxCustomPanel {
 public:
  explicit TTyxPanelOmbre(QWidget* Parent = nullptr);

  TCouleur BorderColor() const { return BevelInnerLightColor(); }
  void DefinirBorderColor(TCouleur Valeur) { DefinirBevelInnerLightColor(Valeur); }
  TCouleur LightShadowColor() const { return BevelOuterLightColor(); }
  void DefinirLightShadowColor(TCouleur Valeur) { DefinirBevelOuterLightColor(Valeur); }
  TCouleur DarkShadowColor() const { return BevelOuterShadowColor(); }
  void DefinirDarkShadowColor(TCouleur Valeur) { DefinirBevelOuterShadowColor(Valeur); }
  int ShadowWidth() const { return BevelWidth(); }
  void DefinirShadowWidth(int Valeur) { DefinirBevelWidth(Valeur); }

  // The colour of shadow line I (0 the outer one) of ShadowWidth lines.
  TCouleur CouleurLigneOmbre(int I) const;

 protected:
  void Peindre(TCanevas& Canevas, QRect Rectangle) override;
  int Retrait() const override;
};

// A plain panel (raised, button face); OnPaint draws over it after the panel's own painting.
class TGraphicPanel : public TTyxPanel {
 public:
  using TTyxPanel::TTyxPanel;
  std::function<void(TGraphicPanel&, TCanevas&)> OnPaint;

 protected:
  void Peindre(TCanevas& Canevas, QRect Rectangle) override;
};
