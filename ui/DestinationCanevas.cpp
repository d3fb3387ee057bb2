/*
 * Hands drawing code either the printer's canvas or one on a preview image, and works out that
 * image's size. The property setters ignore an unchanged value and otherwise run Recalculer, which
 * may replace the image with a blank one and show it in the label. Drawing code then asks for
 * Canevas(), draws, and calls MontrerApercu() to display the result. The shared instance exists
 * only between the unit's initialisation and finalisation.
 */
#include "ui/DestinationCanevas.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "runtime/MulDiv.h"
#include "runtime/Unites.h"
#include "ui/Imprimante.h"

namespace {

class TMesuresProgramme final : public IMesuresDestination {
 public:
  int ResolutionImprimante() override { return Imprimante().ResolutionX(); }
  QSize PageImprimante() override { return QSize(Imprimante().LargeurPage(), Imprimante().HauteurPage()); }
  bool PagePortrait() override { return Imprimante().Orientation(); }
  int ResolutionEcran() override {
    const QScreen* Ecran = QGuiApplication::primaryScreen();
    // 0 stands for no screen; Recalculer gives up on it instead of dividing by it.
    return Ecran ? static_cast<int>(Ecran->logicalDotsPerInchX()) : 0;
  }
  bool ImpressionEnCours() override { return Imprimante().Impression(); }
};

TMesuresProgramme GMesuresProgramme;
std::unique_ptr<TTyxCanvasDestination> GDestination;

}  // namespace

TTyxCanvasDestination::TTyxCanvasDestination() = default;
TTyxCanvasDestination::~TTyxCanvasDestination() = default;

IMesuresDestination& TTyxCanvasDestination::Mesures() { return FMesures ? *FMesures : GMesuresProgramme; }

void TTyxCanvasDestination::DefinirSurImprimante(bool Valeur) {
  if (Valeur == FSurImprimante) return;
  FSurImprimante = Valeur;
  Recalculer();
}

void TTyxCanvasDestination::DefinirSurEmail(bool Valeur) {
  if (Valeur == FSurEmail) return;
  FSurEmail = Valeur;
  Recalculer();
}

void TTyxCanvasDestination::DefinirAvecZoom(bool Valeur) {
  if (Valeur == FAvecZoom) return;
  FAvecZoom = Valeur;
  Recalculer();
}

void TTyxCanvasDestination::DefinirPleinePage(bool Valeur) {
  if (Valeur == FPleinePage) return;
  FPleinePage = Valeur;
  Recalculer();
}

void TTyxCanvasDestination::DefinirZoom(int Valeur) {
  if (Valeur == FZoom) return;
  FZoom = Valeur;
  Recalculer();
}

void TTyxCanvasDestination::DefinirApercu(QLabel* Image, QScrollArea* Boite) {
  FLibelle = Image;
  FBoite = Boite;
  Recalculer();
}

TCanevas* TTyxCanvasDestination::Canevas() {
  if (FSurImprimante) return &Imprimante().Canevas();
  if (!FLibelle || FImage.isNull()) return nullptr;
  // Made on first demand and kept, so successive calls draw with the same brush, font and position
  // until MontrerApercu or Recalculer drops it.
  if (!FCanevasImage) FCanevasImage = std::make_unique<TCanevas>(&FImage);
  return FCanevasImage.get();
}

void TTyxCanvasDestination::MontrerApercu() {
  FCanevasImage.reset();
  if (!FLibelle) return;
  FLibelle->setPixmap(QPixmap::fromImage(FImage));
  FLibelle->resize(FImage.size());
}

void TTyxCanvasDestination::Recalculer() {
  // Waiting here for the printing to end would never end: the printing code is the caller.
  if (Mesures().ImpressionEnCours()) LeverImpressionEnCours();
  ++FRecalculs;
  // The canvas holds a painter open on FImage, so it must go before the image is replaced below.
  FCanevasImage.reset();
  if (FSurImprimante) {
    FEchelle = 100;
    return;
  }
  if (!FLibelle) return;
  // With no scroll box there is nothing to fit: the zoom is reset to 100 and the image is left
  // alone.
  if (!FBoite) {
    FEchelle = 100;
    FZoom = 100;
    return;
  }
  // A divisor of 0 (unknown screen, empty page) leaves the scale at 100 and the image as it was.
  auto Abandonner = [this] { FEchelle = 100; };
  const int Ecran = Mesures().ResolutionEcran();
  if (Ecran <= 0) return Abandonner();
  // Printer pixels per preview pixel, in percent. At 600 dpi on a 100 dpi screen it is 660, so a
  // page of 6600 x 9900 becomes 1000 x 1500; the 110 makes it a little smaller than life.
  const int Echelle = MulDiv(Mesures().ResolutionImprimante(), 110, Ecran);
  const QSize Page = Mesures().PageImprimante();
  if (Echelle <= 0 || Page.width() <= 0 || Page.height() <= 0) return Abandonner();
  const int W = MulDiv(Page.width(), 100, Echelle), H = MulDiv(Page.height(), 100, Echelle);
  if (W <= 0 || H <= 0) return Abandonner();
  int Largeur = W, Hauteur = H;
  bool ChangeEchelle = false;
  if (FAvecZoom) {
    Largeur = MulDiv(W, FZoom, 100);
    Hauteur = MulDiv(H, FZoom, 100);
  } else {
    ChangeEchelle = true;
    // The viewport's size as if no scroll bars were shown, so the fit does not depend on the bars
    // of the previous image.
    const QSize Boite = FBoite->maximumViewportSize();
    const int Barre = FBoite->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FBoite->horizontalScrollBar());
    // Both sides to Pourcent percent of (L, Ht).
    auto Reduire = [&](int Pourcent, int L, int Ht) {
      Largeur = MulDiv(L, Pourcent, 100);
      Hauteur = MulDiv(Ht, Pourcent, 100);
    };
    if (Mesures().PagePortrait()) {
      // Height first, one percent under the exact fit: 1500 into 900 gives 60, less 1, so 1000 x
      // 1500 becomes 590 x 885.
      if (H > Boite.height()) Reduire(MulDiv(Boite.height(), 100, H) - 1, W, H);
      if (FPleinePage) {
        if (Largeur > Boite.width()) Reduire(MulDiv(Boite.width(), 100, Largeur) - 1, Largeur, Hauteur);
      } else if (Largeur > Boite.width()) {
        // Still too wide without PleinePage: the height is fitted again, from the full size, less
        // the room of the horizontal scroll bar that will appear.
        Reduire(MulDiv(Boite.height() - Barre, 100, H) - 1, W, H);
      }
    } else {
      // Landscape mirrors the portrait case: width first, then the height or the vertical bar.
      if (W > Boite.width()) Reduire(MulDiv(Boite.width(), 100, W) - 1, W, H);
      if (FPleinePage) {
        if (Hauteur > Boite.height()) Reduire(MulDiv(Boite.height(), 100, Hauteur) - 1, Largeur, Hauteur);
      } else if (Hauteur > Boite.height()) {
        Reduire(MulDiv(Boite.width() - Barre, 100, W) - 1, W, H);
      }
    }
  }
  // A tiny box can bring the percentage to 0 or below: a height of 0 gives -1. The previous image
  // then stays.
  if (Largeur <= 0 || Hauteur <= 0) return Abandonner();
  // A fitted page takes its scale from the final width: 6600 shown in 600 gives 1100. With
  // AvecZoom the scale leaves the zoom out.
  FEchelle = ChangeEchelle ? MulDiv(Page.width(), 100, Largeur) : Echelle;
  FImage = QImage(Largeur, Hauteur, QImage::Format_RGB32);
  FImage.fill(Qt::white);
  MontrerApercu();
}

TTyxCanvasDestination& TyxCanvasDestination() {
  if (!GDestination) throw std::logic_error("the canvas destination's unit has not started");
  return *GDestination;
}

void InitialiserUniteDestinationCanevas() {
  TracerModule("Initialisation du module DestinationCanevas.");
  GDestination = std::make_unique<TTyxCanvasDestination>();
}

void FinaliserUniteDestinationCanevas() {
  TracerModule("Finalisation du module DestinationCanevas.");
  GDestination.reset();
}
