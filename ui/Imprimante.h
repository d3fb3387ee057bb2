// The system's printer: the model of the toolkit's printer object over Qt PrintSupport. A list of
// printers (one per print queue, through a seam tests replace), a current printer with its device
// mode, its metrics without a painter (the information context) and a painter from DebuterDocument
// to TerminerDocument (the drawing context), on which its canvas draws.
//
// Driver "PDF" prints to the PDF file that the port names, with Qt's PDF engine: that is how tests
// and previews print. A document that cannot be written raises ETyxPrinter with the reason; it is
// never reported as printed. One instance, made and freed by the unit (Imprimante()).
#pragma once

#include <QPageSize>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Canevas.h"

class QPrinter;

class ETyxPrinter : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One printer of the list.
struct TTyxPrinterDevice {
  std::string Driver, Device, Port;
  int32_t Reserve = 0;
};

// The device mode of the current printer.
struct TypeModeImprimante {
  bool Portrait = true;
  QPageSize::PageSizeId Papier = QPageSize::A4;
  int Resolution = 600;  // dots per inch
};

// The machine's print queues: the list's seam. The real one asks Qt (QPrinterInfo).
class IFilesImpression {
 public:
  virtual ~IFilesImpression() = default;
  virtual std::vector<std::string> Noms() = 0;
  // The system's default queue, empty when none.
  virtual std::string NomParDefaut() = 0;
};
// Replaces the queues' source (null: the system's) and forgets the list built from the one before.
// Answers the one replaced. Not while printing.
IFilesImpression* DefinirFilesImpression(IFilesImpression* Files);

// The canvas of a document being printed.
class TTyxPrinterCanvas : public TCanevas {
 public:
  using TCanevas::TCanevas;
};

class TTyxPrinter {
 public:
  TTyxPrinter();
  // Ends the page and the document first when printing.
  ~TTyxPrinter();
  TTyxPrinter(const TTyxPrinter&) = delete;
  TTyxPrinter& operator=(const TTyxPrinter&) = delete;

  // The names of the printers, built once: one per queue, then those added by DefinirImprimante.
  const std::vector<std::string>& Imprimantes();
  TTyxPrinterDevice Peripherique(int Index);
  // The current printer; the first time, the default one: the system's default queue, else
  // $PRINTER. Raises "Aucune imprimante par défaut sélectionnée" when it is not in the list.
  int IndexImprimante();
  void DefinirIndexImprimante(int Index);
  // Chooses the printer whose device (and port, when given) matches, or adds one named
  // "<device> sur <port>"; without a mode, the printer's own. Not while printing.
  void DefinirImprimante(std::string_view Device, std::string_view Driver, std::string_view Port,
                         const std::optional<TypeModeImprimante>& Mode = std::nullopt);
  void LireImprimante(std::string& Device, std::string& Driver, std::string& Port, TypeModeImprimante& Mode);

  void DebuterDocument(std::string_view Titre = {});
  // Requires printing.
  void NouvellePage();
  void TerminerDocument();
  void Abandonner();
  bool Impression() const { return FImpression; }
  bool Abandonne() const { return FAbandonne; }

  // The printable area in device pixels, and the resolution (dots per inch).
  int LargeurPage();
  int HauteurPage();
  int ResolutionX();
  // True for portrait.
  bool Orientation();
  void DefinirOrientation(bool Portrait);

  // The canvas of the document; requires printing.
  TTyxPrinterCanvas& Canevas();

  // Forgets the list and the current printer, so that the next request builds them again from the
  // queues' source. Not while printing.
  void OublierListe();

  // Raises "Impression en cours" while printing: before any change of printer or canvas.
  void VerifierPasEnImpression() const;

 private:
  struct TEntree {
    std::string Nom;
    TTyxPrinterDevice Peripherique;
  };
  void ConstruireListe();
  QPrinter& Ouverte();
  void Ouvrir();

  std::optional<std::vector<TEntree>> FListe;
  std::vector<std::string> FNoms;
  int FIndex = -1;
  std::optional<TypeModeImprimante> FMode;
  std::unique_ptr<QPrinter> FImprimante;
  std::unique_ptr<QPainter> FPeintre;
  std::unique_ptr<TTyxPrinterCanvas> FCanevas;
  bool FImpression = false, FAbandonne = false;
  std::string FFichier;  // the PDF being written
};

// Raises ETyxPrinter "Impression en cours".
[[noreturn]] void LeverImpressionEnCours();

// The program's printer, between the unit's start and stop.
TTyxPrinter& Imprimante();

void InitialiserUniteImprimante();
void FinaliserUniteImprimante();
