// One canvas for drawing code to draw a page on: the printer's while a document is printed, or an
// on-screen preview image sized like the printed page (shown in a label inside a scroll box). Each
// change of a property that changes its value recomputes the canvas and, for a preview, the image's
// size and the scale (percent) from the printer's page and the screen's resolution.
#pragma once

#include <QImage>
#include <QPointer>
#include <QSize>
#include <memory>

#include "ui/Canevas.h"

class QLabel;
class QScrollArea;

// What the recomputation measures; the real one asks the program's printer and the primary screen.
class IMesuresDestination {
 public:
  virtual ~IMesuresDestination() = default;
  virtual int ResolutionImprimante() = 0;  // dots per inch
  virtual QSize PageImprimante() = 0;      // printable area, device pixels
  virtual bool PagePortrait() = 0;
  virtual int ResolutionEcran() = 0;       // dots per inch
  virtual bool ImpressionEnCours() = 0;
};

class TTyxCanvasDestination {
 public:
  TTyxCanvasDestination();
  ~TTyxCanvasDestination();
  TTyxCanvasDestination(const TTyxCanvasDestination&) = delete;
  TTyxCanvasDestination& operator=(const TTyxCanvasDestination&) = delete;

  bool SurImprimante() const { return FSurImprimante; }
  void DefinirSurImprimante(bool Valeur);
  bool SurEmail() const { return FSurEmail; }
  void DefinirSurEmail(bool Valeur);
  bool AvecZoom() const { return FAvecZoom; }
  void DefinirAvecZoom(bool Valeur);
  bool PleinePage() const { return FPleinePage; }
  void DefinirPleinePage(bool Valeur);
  int Zoom() const { return FZoom; }
  void DefinirZoom(int Valeur);

  // The preview: the label that shows the image (null: no preview) and the scroll box whose client
  // size it fits (null: none). Both outlive their use here or are cleared first. Recomputes.
  void DefinirApercu(QLabel* Image, QScrollArea* Boite);
  // null: the program's printer and primary screen. Not owned.
  void DefinirMesures(IMesuresDestination* Mesures) { FMesures = Mesures; }

  // The canvas to draw on: the printer's (while it prints) or the preview image's; null when there
  // is neither.
  TCanevas* Canevas();
  const QImage& Image() const { return FImage; }
  // Shows the image drawn so far in the label; ends the drawing on the image.
  void MontrerApercu();
  int Echelle() const { return FEchelle; }
  // How many recomputations ran (a setter given the current value runs none).
  int Recalculs() const { return FRecalculs; }

  // Raises "Impression en cours" while the printer prints: the printing code is the caller.
  void Recalculer();

 private:
  IMesuresDestination& Mesures();

  bool FSurImprimante = false, FSurEmail = false, FAvecZoom = false, FPleinePage = false;
  int FZoom = 90;
  int FEchelle = 100;
  int FRecalculs = 0;
  QPointer<QLabel> FLibelle;
  QPointer<QScrollArea> FBoite;
  QImage FImage;
  std::unique_ptr<TCanevas> FCanevasImage;
  IMesuresDestination* FMesures = nullptr;
};

// The console's one destination, between the unit's start and stop.
TTyxCanvasDestination& TyxCanvasDestination();

void InitialiserUniteDestinationCanevas();
void FinaliserUniteDestinationCanevas();
