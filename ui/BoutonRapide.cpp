/*
 * Draws a push or toggle button with a glyph and a caption, and turns mouse, shortcut and
 * dialog-key input into clicks. Mouse and enable events set FEtat, which picks the face colour,
 * the glyph image and the sunk or raised frame at the next paint. Glyph images are built on first
 * use in ImageGlyphe and kept in a process-wide cache keyed by image size, where a button
 * remembers only its slot numbers. Those slots must be released before the picture or its image
 * count changes. Buttons with the same parent and group index keep each other up or down through
 * DiffuserGroupe.
 */
#include "ui/BoutonRapide.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ui/Canevas.h"
#include "ui/Fiche.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

// ---- the shared glyph cache

namespace {

// Images and Utilises run in parallel: one index means the same slot in both. Slots are never
// moved or removed singly, because buttons hold their indices; a freed slot is only marked and
// reused.
struct TListeImages {
  std::vector<QImage> Images;
  std::vector<bool> Utilises;  // the used slots
  int Nombre = 0;              // images in use
};

// QSize has no ordering of its own, so the map needs this one: width first, then height. 16x16
// comes before 16x20, and both before 24x8.
struct CompareTailles {
  bool operator()(const QSize& A, const QSize& B) const {
    return A.width() != B.width() ? A.width() < B.width() : A.height() < B.height();
  }
};

using TCacheGlyphes = std::map<QSize, TListeImages, CompareTailles>;
// Null while no image is held, so the functions that read it test it first.
std::unique_ptr<TCacheGlyphes> GCache;

// Takes the first free slot of the list of the image's size (one more slot when none is free).
int AjouterImage(const QImage& Image) {
  if (!GCache) GCache = std::make_unique<TCacheGlyphes>();
  TListeImages& Liste = (*GCache)[Image.size()];
  const auto Libre = std::find(Liste.Utilises.begin(), Liste.Utilises.end(), false);
  // Computed before push_back, which may invalidate the iterator. With no free slot it equals the
  // old size, which is the index the new slot gets; with used bits 1, 0, 1 it is 1.
  const int Index = static_cast<int>(Libre - Liste.Utilises.begin());
  if (Libre == Liste.Utilises.end()) {
    Liste.Utilises.push_back(true);
    Liste.Images.push_back(Image);
  } else {
    *Libre = true;
    Liste.Images[Index] = Image;
  }
  ++Liste.Nombre;
  return Index;
}

// The pointer leads into the list's vector and holds only until that list next changes, so the
// caller copies the image at once. An index of -1, meaning not built yet, gives null.
const QImage* ImageDuCache(QSize Taille, int Index) {
  if (!GCache || Index < 0) return nullptr;
  const auto Liste = GCache->find(Taille);
  if (Liste == GCache->end() || Index >= static_cast<int>(Liste->second.Images.size())) return nullptr;
  return &Liste->second.Images[Index];
}

// Frees the slot; the list goes with its last image, the cache with its last list.
void RetirerImage(QSize Taille, int Index) {
  if (!GCache) return;
  const auto Liste = GCache->find(Taille);
  if (Liste == GCache->end() || Index < 0 || Index >= static_cast<int>(Liste->second.Utilises.size()) ||
      !Liste->second.Utilises[Index])
    return;
  Liste->second.Utilises[Index] = false;
  // Drops the pixels now, as the slot itself may stay in the list for a long time.
  Liste->second.Images[Index] = QImage();
  // The erase invalidates the iterator, so nothing may use Liste after this line.
  if (--Liste->second.Nombre == 0) GCache->erase(Liste);
  if (GCache->empty()) GCache.reset();
}

// The image: pixels of the transparent colour become transparent.
QImage Masquer(QImage Image, TCouleur Transparente) {
  // Gives 32-bit pixels, which the QRgb access to the scan lines below relies on. Only fully
  // opaque pixels are compared with the mask colour, so partly transparent ones keep their value.
  Image = Image.convertToFormat(QImage::Format_ARGB32);
  const QRgb Masque = CouleurQt(Transparente).rgb();
  for (int Y = 0; Y < Image.height(); ++Y) {
    auto* Ligne = reinterpret_cast<QRgb*>(Image.scanLine(Y));
    for (int X = 0; X < Image.width(); ++X)
      if (qAlpha(Ligne[X]) == 255 && (Ligne[X] & 0xFFFFFF) == (Masque & 0xFFFFFF)) Ligne[X] = 0;
  }
  return Image;
}

// The image as a monochrome shape embossed: the button highlight one pixel right and down, then the
// button shadow. The shape is every visible pixel that is neither white nor the button face.
QImage Embosser(const QImage& Image) {
  const QRgb Face = CouleurQt(clBtnFace).rgb();
  QImage Forme(Image.size(), QImage::Format_ARGB32);
  Forme.fill(Qt::transparent);
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      // An alpha of 128 or more counts as visible. White and face-coloured pixels are left out, so
      // light areas of the picture do not become part of the shape.
      const QRgb P = Image.pixel(X, Y);
      if (qAlpha(P) >= 128 && (P & 0xFFFFFF) != 0xFFFFFF && (P & 0xFFFFFF) != (Face & 0xFFFFFF))
        Forme.setPixel(X, Y, 0xFF000000);
    }
  QImage Resultat(Image.size(), QImage::Format_ARGB32);
  Resultat.fill(Qt::transparent);
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X) {
      // The shape is tested first, so shadow wins where shadow and highlight overlap. A lone shape
      // pixel at (3,3) gives shadow at (3,3) and highlight at (4,4); a highlight that would fall
      // past the last row or column is lost.
      if (qAlpha(Forme.pixel(X, Y)))
        Resultat.setPixel(X, Y, CouleurQt(clBtnShadow).rgb());
      else if (X > 0 && Y > 0 && qAlpha(Forme.pixel(X - 1, Y - 1)))
        Resultat.setPixel(X, Y, CouleurQt(clBtnHighlight).rgb());
    }
  return Resultat;
}

// The accelerator of a caption ("&Oui" gives 'O'), upper case; 0 when it has none.
QChar Accelerateur(const std::string& Caption) {
  const QString Texte = VersQString(Caption);
  // Stopping one short of the end means a lone '&' in last place is ignored.
  for (int I = 0; I + 1 < Texte.size(); ++I)
    if (Texte[I] == '&') {
      // A doubled '&' is a literal ampersand and is skipped as a pair: "A && &b" gives 'B'.
      if (Texte[I + 1] != '&') return Texte[I + 1].toUpper();
      ++I;
    }
  return QChar();
}

}  // namespace

int NombreListesGlyphes() { return GCache ? static_cast<int>(GCache->size()) : 0; }

int ImagesGlyphesUtilisees(QSize Taille) {
  if (!GCache) return 0;
  const auto Liste = GCache->find(Taille);
  return Liste == GCache->end() ? 0 : Liste->second.Nombre;
}

// ---- the button

TTyxSpeedButton::TTyxSpeedButton(QWidget* Parent) : QWidget(Parent) {
  resize(22, 23);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(false);
}

// Without this the list's count would never return to zero and the list would outlive its buttons.
TTyxSpeedButton::~TTyxSpeedButton() { LibererImages(); }

void TTyxSpeedButton::DefinirCaption(std::string_view Texte) {
  FCaption = Texte;
  // With Alt the accelerator is a shortcut of the window: Qt hands it over before a text field
  // could take the letter.
  delete FRaccourci;
  // Cleared because the new caption may have no accelerator, and the next change deletes this
  // pointer again.
  FRaccourci = nullptr;
  if (const QChar Caractere = Accelerateur(FCaption); !Caractere.isNull()) {
    FRaccourci = new QShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(Caractere.unicode()))), this);
    FRaccourci->setContext(Qt::WindowShortcut);
    // The state is tested when the key arrives, so hiding or disabling the button needs no change
    // to the shortcut.
    QObject::connect(FRaccourci, &QShortcut::activated, this, [this] {
      if (isEnabled() && isVisible()) ExecuterProtege([this] { Click(); });
    });
  }
  update();
}

void TTyxSpeedButton::DefinirPolice(const PoliceKy& Police) {
  FPolice = Police;
  update();
}

void TTyxSpeedButton::SetColorBtn(TTyxButtonState Etat, TCouleur Couleur) {
  FCouleurs[static_cast<int>(Etat)] = Couleur;
  update();
}

void TTyxSpeedButton::DefinirMarge(int Index, int Valeur) {
  // Thrown before the array is touched, so a refused value leaves the old margin in place. Index
  // follows the header's accessors: 0 and 1 for the caption, 2 and 3 for the glyph, horizontal
  // first.
  if (Valeur < -1) throw std::invalid_argument("a button margin is -1 (centred) or more");
  FMarges[Index] = Valeur;
  update();
}

// ---- glyph

void TTyxSpeedButton::LibererImages() {
  // The cache key is worked out again from the current picture and count. Callers must therefore
  // release before changing FGlyph or FNumGlyphs; afterwards the key would name another list and
  // the old slots would stay in use.
  const QSize Taille(FGlyph.width() / std::max(FNumGlyphs, 1), FGlyph.height());
  for (int& Index : FIndices) {
    if (Index >= 0) RetirerImage(Taille, Index);
    Index = -1;
  }
}

void TTyxSpeedButton::DefinirGlyph(const QImage& Image) {
  LibererImages();
  FGlyph = Image;
  // A 64x16 picture gives 4 images, 80x16 gives a ratio of 5 and so 1, and 40x16 is no multiple
  // and keeps the present count. The height test also avoids a division by zero for an empty
  // picture.
  if (Image.height() > 0 && Image.width() % Image.height() == 0) {
    const int Nombre = Image.width() / Image.height();
    FNumGlyphs = Nombre >= 1 && Nombre < 5 ? Nombre : 1;
  }
  update();
}

void TTyxSpeedButton::DefinirNumGlyphs(int Valeur) {
  Valeur = std::clamp(Valeur, 1, 4);
  if (Valeur == FNumGlyphs) return;
  LibererImages();
  FNumGlyphs = Valeur;
  update();
}

void TTyxSpeedButton::DefinirGlyphTransparentColor(TCouleur Valeur) {
  // The cached images had the old colour masked out, so they are dropped and rebuilt from FGlyph
  // when next asked for.
  LibererImages();
  FGlyphTransparentColor = Valeur;
  update();
}

QImage TTyxSpeedButton::ImageGlyphe(TTyxButtonState Etat) {
  if (FGlyph.isNull() || FGlyph.height() <= 0) return QImage();
  // Whole division: a 50-pixel picture with 3 images gives 16 each, and the last 2 columns are
  // unused. A picture narrower than its count gives 0 and no image.
  const int Largeur = FGlyph.width() / FNumGlyphs;
  const QSize Taille(Largeur, FGlyph.height());
  if (Largeur <= 0) return QImage();
  // A reference, so that the slot number stored at the end lands in FIndices and the next call
  // finds the image.
  int& Index = FIndices[static_cast<int>(Etat)];
  if (const QImage* Gardee = ImageDuCache(Taille, Index)) return *Gardee;
  auto Partie = [&](int N) { return Masquer(FGlyph.copy(N * Largeur, 0, Largeur, FGlyph.height()), FGlyphTransparentColor); };
  QImage Image;
  switch (Etat) {
    case TTyxButtonState::bsUp:
      Image = Partie(0);
      break;
    case TTyxButtonState::bsDisabled:
      // Without a second image the disabled look is made from the first one.
      Image = FNumGlyphs >= 2 ? Partie(1) : Embosser(Partie(0));
      break;
    case TTyxButtonState::bsDown:
      Image = Partie(FNumGlyphs >= 3 ? 2 : 0);
      break;
    case TTyxButtonState::bsExclusive:
      // Falls back from the exclusive image to the down image, then to the up image.
      Image = Partie(FNumGlyphs >= 4 ? 3 : FNumGlyphs >= 3 ? 2 : 0);
      break;
  }
  Index = AjouterImage(Image);
  return Image;
}

// ---- groups

void TTyxSpeedButton::SetDown(bool Valeur) {
  if (FGroupIndex == 0 || Valeur == FDown) return;
  // Reached only when a down button is asked to go up, which the group forbids unless AllowAllUp
  // is set.
  if (FDown && !FAllowAllUp) return;
  FDown = Valeur;
  // A disabled button keeps its disabled look; changeEvent derives the right state from FDown once
  // it is enabled again.
  if (isEnabled()) FEtat = Valeur ? TTyxButtonState::bsExclusive : TTyxButtonState::bsUp;
  update();
  if (Valeur) DiffuserGroupe();
}

void TTyxSpeedButton::DefinirGroupIndex(int Valeur) {
  FGroupIndex = Valeur;
  // On joining a group, a down button sends the others up, and the group takes this button's
  // AllowAllUp, not the reverse.
  DiffuserGroupe();
}

void TTyxSpeedButton::DefinirAllowAllUp(bool Valeur) {
  FAllowAllUp = Valeur;
  DiffuserGroupe();
}

// The other buttons of the group, under the same parent, go up when this one is down, and take its
// AllowAllUp.
void TTyxSpeedButton::DiffuserGroupe() {
  if (FGroupIndex == 0 || !parentWidget()) return;
  for (TTyxSpeedButton* Autre : parentWidget()->findChildren<TTyxSpeedButton*>(Qt::FindDirectChildrenOnly)) {
    if (Autre == this || Autre->FGroupIndex != FGroupIndex) continue;
    if (FDown && Autre->FDown) {
      Autre->FDown = false;
      if (Autre->isEnabled()) Autre->FEtat = TTyxButtonState::bsUp;
      Autre->update();
    }
    // Written to the field directly: the setter would broadcast back to this button and the two
    // would call each other without end.
    Autre->FAllowAllUp = FAllowAllUp;
  }
}

// ---- click and keys

void TTyxSpeedButton::Click() {
  auto* Fiche = dynamic_cast<TFiche*>(window());
  const TFiche::TAppel Appel(Fiche);
  // Set before OnClick, so the handler runs with the result in place and can still replace it. A
  // window that is not a TFiche is simply skipped.
  if (Fiche) Fiche->DefinirModalResult(FModalResult);
  if (OnClick) OnClick(*this);
}

bool TTyxSpeedButton::TraiterToucheDialogue(TFiche& Fiche, const QKeyEvent& Touche) {
  // Other modifier bits are masked off. Qt marks keypad keys with one, and keypad Enter would
  // otherwise fail the test for no modifiers.
  const Qt::KeyboardModifiers Modificateurs =
      Touche.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const int Cle = Touche.key();
  const bool Entree = Cle == Qt::Key_Return || Cle == Qt::Key_Enter;
  const bool Echap = Cle == Qt::Key_Escape;
  QChar Caractere;
  if (!Entree && !Echap) {
    const QWidget* Focus = QApplication::focusWidget();
    const bool ChampTexte = qobject_cast<const QLineEdit*>(Focus) || qobject_cast<const QTextEdit*>(Focus) ||
                            qobject_cast<const QPlainTextEdit*>(Focus);
    // A bare letter is left to a text field that has the focus. Shift or Ctrl with a letter never
    // matches.
    if (Modificateurs == Qt::AltModifier || (Modificateurs == Qt::NoModifier && !ChampTexte)) {
      // Alt reaches here when the shortcut did not fire (the form not active).
      if (Cle >= Qt::Key_A && Cle <= Qt::Key_Z) Caractere = QChar('A' + (Cle - Qt::Key_A));
      else if (Cle >= Qt::Key_0 && Cle <= Qt::Key_9) Caractere = QChar('0' + (Cle - Qt::Key_0));
    }
    if (Caractere.isNull()) return false;
  } else if (Modificateurs != Qt::NoModifier) {
    return false;
  }
  for (TTyxSpeedButton* Bouton : Fiche.findChildren<TTyxSpeedButton*>()) {
    if (!Bouton->isEnabled() || !Bouton->isVisible()) continue;
    // Caractere stays null for Enter and Escape. The null test keeps it from matching a button
    // without an accelerator, for which Accelerateur also returns null.
    const bool Pris = (Entree && Bouton->FDefault) || (Echap && Bouton->FCancel) ||
                      (!Caractere.isNull() && Accelerateur(Bouton->FCaption) == Caractere);
    if (!Pris) continue;
    ExecuterProtege([Bouton] { Bouton->Click(); });
    // The first matching button that is enabled and visible takes the key, and the search stops
    // there.
    return true;
  }
  return false;
}

// ---- mouse

void TTyxSpeedButton::mousePressEvent(QMouseEvent* Evenement) {
  if (Evenement->button() != Qt::LeftButton || !isEnabled()) return;
  // A button held down by its group keeps its exclusive look while pressed.
  if (!FDown) {
    FEtat = TTyxButtonState::bsDown;
    update();
  }
  FSuivi = true;
}

void TTyxSpeedButton::mouseMoveEvent(QMouseEvent* Evenement) {
  if (!FSuivi) return;
  const bool Dedans = rect().contains(Evenement->position().toPoint());
  // Dragging out of the button raises it and dragging back in sinks it again, while the press
  // stays tracked.
  const TTyxButtonState Nouvel =
      FDown ? TTyxButtonState::bsExclusive : Dedans ? TTyxButtonState::bsDown : TTyxButtonState::bsUp;
  if (Nouvel != FEtat) {
    FEtat = Nouvel;
    update();
  }
}

void TTyxSpeedButton::mouseReleaseEvent(QMouseEvent* Evenement) {
  if (!FSuivi || Evenement->button() != Qt::LeftButton) return;
  FSuivi = false;
  const bool Dedans = rect().contains(Evenement->position().toPoint());
  if (FGroupIndex == 0) {
    FEtat = TTyxButtonState::bsUp;
  } else if (Dedans) {
    SetDown(!FDown);
    // Read back from FDown because SetDown may refuse: a down button without AllowAllUp stays
    // exclusive.
    FEtat = FDown ? TTyxButtonState::bsExclusive : TTyxButtonState::bsUp;
  } else {
    FEtat = FDown ? TTyxButtonState::bsExclusive : TTyxButtonState::bsUp;
  }
  // leaveEvent does nothing during a press, so the hover mark is cleared here when the release
  // falls outside.
  if (!Dedans) FSousSouris = false;
  update();
  // Comes last, so the handler sees the button with its final state.
  if (Dedans) ExecuterProtege([this] { Click(); });
}

void TTyxSpeedButton::mouseDoubleClickEvent(QMouseEvent* Evenement) {
  // Qt sends the second press of a double click as this event. On a down button FSuivi is not set,
  // so the release that follows neither toggles nor clicks; otherwise it counts as an ordinary
  // press.
  if (FDown) {
    if (OnDblClick) ExecuterProtege([this] { OnDblClick(*this); });
    return;
  }
  mousePressEvent(Evenement);
}

void TTyxSpeedButton::enterEvent(QEnterEvent*) {
  const QWidget* Capture = QWidget::mouseGrabber();
  // A flat button does not rise while another widget has grabbed the mouse.
  if (FFlat && isEnabled() && (!Capture || Capture == this) && !FSousSouris) {
    FSousSouris = true;
    update();
  }
}

void TTyxSpeedButton::leaveEvent(QEvent*) {
  if (!FSousSouris || FSuivi) return;
  FSousSouris = false;
  update();
}

void TTyxSpeedButton::changeEvent(QEvent* Evenement) {
  QWidget::changeEvent(Evenement);
  if (Evenement->type() != QEvent::EnabledChange) return;
  if (!isEnabled())
    FEtat = TTyxButtonState::bsDisabled;
  else
    FEtat = FDown && FGroupIndex != 0 ? TTyxButtonState::bsExclusive : TTyxButtonState::bsUp;
  // Builds the new state's image now, so that painting finds it in the cache.
  ImageGlyphe(FEtat);
  update();
}

// ---- painting

void TTyxSpeedButton::paintEvent(QPaintEvent*) {
  ExecuterProtege([this] {
    TCanevas Canevas(this);
    Peindre(Canevas);
  });
}

namespace {

// Where a block of size Taille goes along one axis of Longueur with Marge (-1 centres).
int PlacerSurAxe(int Longueur, int Taille, int Marge, bool Debut, bool Centre) {
  // The added 1 puts the odd pixel before the block: 16 in 31 starts at 8. With length 30, size 16
  // and margin 3, the start is 3 at the near side and 11 at the far side. A margin of -1 centres
  // even when a side was asked for.
  if (Centre || Marge < 0) return (Longueur - Taille + 1) / 2;
  return Debut ? Marge : Longueur - Marge - Taille;
}

// Pushes a block starting at Position, of Taille, back inside [Marge, Longueur - Marge].
int Contenir(int Position, int Taille, int Longueur, int Marge) {
  const int Bord = std::max(Marge, 0);
  if (Position + Taille > Longueur - Bord) Position = Longueur - Bord - Taille;
  // Applied last, so a block too long for the room starts at the margin and overflows at the far
  // end. A block of 60 placed at 50 in 100 with margin 0 moves back to 40.
  return std::max(Position, Bord);
}

}  // namespace

void TTyxSpeedButton::Peindre(TCanevas& Canevas) {
  const int Etat = static_cast<int>(FEtat);
  QRect Rectangle = rect();
  if (FFlat) Rectangle.adjust(1, 1, -1, -1);
  if (!FTransparent) {
    Canevas.Pinceau.Couleur = FCouleurs[Etat];
    Canevas.Remplir(Rectangle);
  }
  const bool Enfonce = FEtat == TTyxButtonState::bsDown || FEtat == TTyxButtonState::bsExclusive;
  // A pressed button's contents move right and down by the bevel widths, 1 pixel with the
  // defaults.
  const int Decalage = Enfonce ? FBevelInnerWidth + FBevelOuterWidth : 0;

  // The room inside the frame.
  const int Cadre = (FBorderStyle == TypeStyleBordure::bsSingle ? 1 : 0) + std::max(FBevelOuterWidth, 0) +
                    std::max(FBevelInnerWidth, 0);
  // With the default border of 1 and outer bevel of 1, a 22x23 button leaves 18x19 inside.
  const QRect Client = Rectangle.adjusted(Cadre, Cadre, -Cadre, -Cadre);
  const QImage Image = ImageGlyphe(FEtat);
  const QSize TailleGlyphe = Image.isNull() ? QSize(0, 0) : Image.size();

  Canevas.Police = FPolice;
  int Drapeaux = AlignementQt(FCaptionAlignment) | Qt::TextShowMnemonic | Qt::TextExpandTabs;
  Drapeaux |= FWordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
  const int MargeH = std::max(CaptionHorizMargin(), 0), MargeV = std::max(CaptionVertMargin(), 0);
  const QRect Place(0, 0, std::max(Client.width() - 2 * MargeH, 0), std::max(Client.height() - 2 * MargeV, 0));
  QSize TailleTexte(0, 0);
  if (!FCaption.empty()) {
    TailleTexte = Canevas.MesurerTexte(Place, FCaption, Drapeaux).size();
    TailleTexte = TailleTexte.boundedTo(Place.size());
  }

  QPoint PosGlyphe, PosTexte;
  const int W = Client.width(), H = Client.height();
  if (FGlyphAlign == FCaptionAlign) {
    // One block laid out by Layout.
    const bool Horizontal = FLayout == TTyxButtonLayout::blGlyphLeft || FLayout == TTyxButtonLayout::blGlyphRight;
    int Espace = FSpacing;
    // With only a glyph or only a caption there is nothing to separate, and the single item is
    // placed without a gap.
    if (TailleTexte.width() == 0 || TailleGlyphe.width() == 0) Espace = 0;
    int Marge = Horizontal ? GlyphHorizMargin() : GlyphVertMargin();
    if (Horizontal) {
      PosGlyphe.setY((H - TailleGlyphe.height() + 1) / 2);
      PosTexte.setY((H - TailleTexte.height() + 1) / 2);
    } else {
      PosGlyphe.setX((W - TailleGlyphe.width() + 1) / 2);
      PosTexte.setX((W - TailleTexte.width() + 1) / 2);
    }
    const int Axe = Horizontal ? W : H;
    const int Glyphe = Horizontal ? TailleGlyphe.width() : TailleGlyphe.height();
    const int Texte = Horizontal ? TailleTexte.width() : TailleTexte.height();
    if (Marge == -1) {
      if (Espace == -1) {
        // Margin and spacing both free: the room is split in three. With 100 across, a glyph of 16
        // and a text of 40, both become 14, so the glyph starts at 14 and the text at 44.
        Marge = (Axe - Glyphe - Texte) / 3;
        Espace = Marge;
      } else {
        // Only the margin is free, so the whole block is centred. With spacing 4 in the same room
        // the block is 60, the glyph starts at 20 and the text at 40.
        Marge = (Axe - (Glyphe + Espace + Texte) + 1) / 2;
      }
    } else if (Espace == -1) {
      // A fixed margin of 10 leaves 34 here, half of it before the text and half after, so the
      // text starts at 43.
      Espace = (Axe - Marge - Glyphe - Texte) / 2;
    }
    const int Bloc = Glyphe + Espace + Texte;
    switch (FLayout) {
      case TTyxButtonLayout::blGlyphLeft:
        PosGlyphe.setX(Contenir(Marge, Bloc, W, GlyphHorizMargin()));
        PosTexte.setX(PosGlyphe.x() + Glyphe + Espace);
        break;
      case TTyxButtonLayout::blGlyphRight:
        // The block is measured from the far side: with width 100, margin 10 and a block of 60 the
        // text starts at 30, and the glyph follows it.
        PosTexte.setX(Contenir(W - Marge - Bloc, Bloc, W, GlyphHorizMargin()));
        PosGlyphe.setX(PosTexte.x() + Texte + Espace);
        break;
      case TTyxButtonLayout::blGlyphTop:
        PosGlyphe.setY(Contenir(Marge, Bloc, H, GlyphVertMargin()));
        PosTexte.setY(PosGlyphe.y() + Glyphe + Espace);
        break;
      case TTyxButtonLayout::blGlyphBottom:
        PosTexte.setY(Contenir(H - Marge - Bloc, Bloc, H, GlyphVertMargin()));
        PosGlyphe.setY(PosTexte.y() + Texte + Espace);
        break;
      case TTyxButtonLayout::blGlyphCenter:
        PosGlyphe = QPoint((W - TailleGlyphe.width() + 1) / 2, (H - TailleGlyphe.height() + 1) / 2);
        PosTexte = QPoint((W - TailleTexte.width() + 1) / 2, (H - TailleTexte.height() + 1) / 2);
        break;
    }
  } else {
    // Each against its own side; the caption spans the width between its margins.
    auto Placer = [&](TTyxButtonAlign Alignement, QSize Taille, int MargeX, int MargeY) {
      const bool Centre = Alignement == TTyxButtonAlign::baCenter;
      const bool EnX = Alignement == TTyxButtonAlign::baLeft || Alignement == TTyxButtonAlign::baRight;
      const bool EnY = Alignement == TTyxButtonAlign::baTop || Alignement == TTyxButtonAlign::baBottom;
      return QPoint(PlacerSurAxe(W, Taille.width(), MargeX, Alignement == TTyxButtonAlign::baLeft, Centre || !EnX),
                    PlacerSurAxe(H, Taille.height(), MargeY, Alignement == TTyxButtonAlign::baTop, Centre || !EnY));
    };
    PosGlyphe = Placer(FGlyphAlign, TailleGlyphe, GlyphHorizMargin(), GlyphVertMargin());
    // Widened to the full place so that the caption's own text alignment has room to act; the
    // horizontal position is then fixed at the margin, whatever Placer gave.
    TailleTexte.setWidth(Place.width());
    PosTexte = Placer(FCaptionAlign, TailleTexte, CaptionHorizMargin(), CaptionVertMargin());
    PosTexte.setX(MargeH);
  }
  const QPoint Origine = Client.topLeft() + QPoint(Decalage, Decalage);
  if (!Image.isNull()) Canevas.Dessiner(Origine.x() + PosGlyphe.x(), Origine.y() + PosGlyphe.y(), Image);
  if (!FCaption.empty()) {
    const QRect Texte(Origine + PosTexte, TailleTexte);
    // Clipped to the inside of the frame, shifted like the contents, so a long caption cannot run
    // over it.
    const QRect Borne = Texte.intersected(Client.translated(Decalage, Decalage));
    if (FEtat == TTyxButtonState::bsDisabled && FWithFontDisabled) {
      // The highlight copy, one pixel right and down, goes first so that the shadow text drawn
      // next lies on top of it.
      Canevas.Police.Couleur = clBtnHighlight;
      Canevas.TexteFormate(Borne.translated(1, 1), FCaption, Drapeaux);
      Canevas.Police.Couleur = clBtnShadow;
    }
    Canevas.TexteFormate(Borne, FCaption, Drapeaux);
  }
  // A flat button shows its frame only when pressed, held down or under the mouse.
  if (!FFlat || Enfonce || FSousSouris) PeindreCadre(Canevas, Rectangle);
}

void TTyxSpeedButton::PeindreCadre(TCanevas& Canevas, QRect Rectangle) {
  const bool Enfonce = FEtat == TTyxButtonState::bsDown || FEtat == TTyxButtonState::bsExclusive;
  auto Biseau = [&](TCouleur Clair, TCouleur Sombre, int Largeur) {
    if (Largeur <= 0) return;
    // Swapping the light and dark colours makes the same frame look sunk instead of raised.
    if (Enfonce)
      Canevas.Cadre3D(Rectangle, Sombre, Clair, Largeur);
    else
      Canevas.Cadre3D(Rectangle, Clair, Sombre, Largeur);
  };
  if (FBorderStyle == TypeStyleBordure::bsSingle) Biseau(clWhite, clBlack, 1);
  Biseau(FBevelOuterLightColor, FBevelOuterShadowColor, FBevelOuterWidth);
  Biseau(FBevelInnerLightColor, FBevelInnerShadowColor, FBevelInnerWidth);
}
