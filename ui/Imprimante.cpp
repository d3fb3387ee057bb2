/*
 * Keeps a list of printers, the one chosen from it and its mode, and turns these into an open
 * QPrinter on which a document is painted. The list is built on first request; choosing a printer,
 * or asking for the current one when none is chosen, ends in Ouvrir, which applies the mode.
 * DebuterDocument then puts a painter and a canvas on the open printer, and TerminerDocument or
 * Abandonner takes them away. In between, FImpression makes the calls that would change printer,
 * list or orientation raise.
 */
#include "ui/Imprimante.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdlib>

#include "runtime/ChainesRessources.h"
#include "runtime/Formatage.h"
#include "runtime/Unites.h"
#include "ui/TexteQt.h"

namespace {

// The literals are cut after \xE9 where an "e" follows: that letter is a hexadecimal digit, and
// without the cut the compiler would read it as part of the escape.
TypeChaineRessource RS_ImprimanteIncorrecte{"Imprimante_RS_ImprimanteIncorrecte",
                                            "Imprimante s\xE9lectionn\xE9" "e incorrecte"};
TypeChaineRessource RS_NonSupportee{"Imprimante_RS_NonSupportee",
                                    "Op\xE9ration non support\xE9" "e par l'imprimante s\xE9lectionn\xE9" "e"};
TypeChaineRessource RS_PasEnImpression{"Imprimante_RS_PasEnImpression", "L'imprimante n'imprime pas pour l'instant"};
TypeChaineRessource RS_EnImpression{"Imprimante_RS_EnImpression", "Impression en cours"};
TypeChaineRessource RS_PasDeDefaut{"Imprimante_RS_PasDeDefaut",
                                   "Aucune imprimante par d\xE9" "faut s\xE9lectionn\xE9" "e"};
TypeChaineRessource RS_NonEcrit{"Imprimante_RS_NonEcrit",
                                "Le document ne peut pas \xEAtre imprim\xE9 sur \xAB %s \xBB : %s"};
TypeChaineRessource RS_RefusMoteur{"Imprimante_RS_RefusMoteur", "le moteur d'impression a refus\xE9 le document"};
TypeChaineRessource RS_Sur{"Imprimante_RS_Sur", "%s sur %s"};

[[noreturn]] void Lever(const TypeChaineRessource& Chaine) { throw ETyxPrinter(ChargerChaineRessource(Chaine)); }

class TFilesSysteme final : public IFilesImpression {
 public:
  std::vector<std::string> Noms() override {
    std::vector<std::string> Noms;
    for (const QString& Nom : QPrinterInfo::availablePrinterNames()) Noms.push_back(DepuisQString(Nom));
    return Noms;
  }
  std::string NomParDefaut() override { return DepuisQString(QPrinterInfo::defaultPrinterName()); }
};

TFilesSysteme GFilesSysteme;
// Not owned. Null stands for the system's queues, so Files() always has a source to answer with.
IFilesImpression* GFiles = nullptr;
std::unique_ptr<TTyxPrinter> GImprimante;

IFilesImpression& Files() { return GFiles ? *GFiles : GFilesSysteme; }

constexpr std::string_view PilotePdf = "PDF";

}  // namespace

IFilesImpression* DefinirFilesImpression(IFilesImpression* Files) {
  // Checked before the swap, so that a refusal while printing leaves the former source in place.
  if (GImprimante) GImprimante->VerifierPasEnImpression();
  IFilesImpression* Avant = GFiles;
  GFiles = Files;
  if (GImprimante) GImprimante->OublierListe();
  return Avant;
}

TTyxPrinter::TTyxPrinter() = default;

TTyxPrinter::~TTyxPrinter() {
  if (!FImpression) return;
  // TerminerDocument raises when the document could not be written, and an exception leaving a
  // destructor would end the program.
  try {
    TerminerDocument();
  } catch (const ETyxPrinter&) {
    // Nobody to tell: the document is lost either way.
  }
}

void TTyxPrinter::VerifierPasEnImpression() const {
  if (FImpression) Lever(RS_EnImpression);
}

void TTyxPrinter::OublierListe() {
  VerifierPasEnImpression();
  // These go together: FIndex is a place in FListe, and the open printer and its mode belong to
  // that entry.
  FImprimante.reset();
  FListe.reset();
  FNoms.clear();
  FIndex = -1;
  FMode.reset();
}

void TTyxPrinter::ConstruireListe() {
  if (FListe) return;
  FListe.emplace();
  // A queue has an empty driver and port. The empty driver is what sends Ouvrir to the queue
  // rather than to the PDF engine.
  for (const std::string& Nom : Files().Noms()) FListe->push_back({Nom, {"", Nom, ""}});
  FNoms.clear();
  // FNoms runs parallel to FListe, the same index meaning the same printer in both.
  for (const TEntree& Entree : *FListe) FNoms.push_back(Entree.Nom);
}

const std::vector<std::string>& TTyxPrinter::Imprimantes() {
  ConstruireListe();
  return FNoms;
}

TTyxPrinterDevice TTyxPrinter::Peripherique(int Index) {
  ConstruireListe();
  if (Index < 0 || Index >= static_cast<int>(FListe->size())) Lever(RS_ImprimanteIncorrecte);
  return (*FListe)[Index].Peripherique;
}

int TTyxPrinter::IndexImprimante() {
  if (FIndex >= 0) return FIndex;
  ConstruireListe();
  std::string Defaut = Files().NomParDefaut();
  if (Defaut.empty())
    if (const char* Variable = std::getenv("PRINTER")) Defaut = Variable;
  int Trouve = -1;
  // Without a default name the loop does not run, so an entry with an empty device cannot be taken
  // for the default.
  for (size_t I = 0; I < FListe->size() && !Defaut.empty(); ++I)
    if ((*FListe)[I].Peripherique.Device == Defaut) {
      Trouve = static_cast<int>(I);
      break;
    }
  if (Trouve < 0) Lever(RS_PasDeDefaut);
  // Set before Ouvrir, which reads the entry at FIndex. Asking for the index thus also opens the
  // printer.
  FIndex = Trouve;
  FMode.reset();
  Ouvrir();
  return FIndex;
}

void TTyxPrinter::DefinirIndexImprimante(int Index) {
  VerifierPasEnImpression();
  ConstruireListe();
  if (Index < 0 || Index >= static_cast<int>(FListe->size())) Lever(RS_ImprimanteIncorrecte);
  FIndex = Index;
  // Dropping the mode makes Ouvrir take the new printer's own instead of carrying over the former
  // one's.
  FMode.reset();
  Ouvrir();
}

void TTyxPrinter::DefinirImprimante(std::string_view Device, std::string_view Driver, std::string_view Port,
                                    const std::optional<TypeModeImprimante>& Mode) {
  VerifierPasEnImpression();
  ConstruireListe();
  int Trouve = -1;
  for (size_t I = 0; I < FListe->size(); ++I) {
    const TTyxPrinterDevice& P = (*FListe)[I].Peripherique;
    // The driver is not compared, and a matching entry keeps its own. Queues are listed with an
    // empty port, so naming a queue's device together with a port finds no queue and adds a new
    // entry.
    if (P.Device == Device && (Port.empty() || P.Port == Port)) {
      Trouve = static_cast<int>(I);
      break;
    }
  }
  if (Trouve < 0) {
    const std::string Nom = FormaterTexte(ChargerChaineRessource(RS_Sur), {Device, Port});
    FListe->push_back({Nom, {std::string(Driver), std::string(Device), std::string(Port)}});
    FNoms.push_back(Nom);
    Trouve = static_cast<int>(FListe->size()) - 1;
  }
  FIndex = Trouve;
  FMode = Mode;
  Ouvrir();
}

void TTyxPrinter::LireImprimante(std::string& Device, std::string& Driver, std::string& Port,
                                 TypeModeImprimante& Mode) {
  const TTyxPrinterDevice P = Peripherique(IndexImprimante());
  Device = P.Device;
  Driver = P.Driver;
  Port = P.Port;
  // Opening is what fills FMode when no mode was given, so it comes before the mode is read.
  Ouverte();
  if (!FMode) Lever(RS_NonSupportee);
  Mode = *FMode;
}

// Opens the current printer: Qt's PDF engine for driver "PDF", the queue otherwise; the mode given,
// else the printer's own.
void TTyxPrinter::Ouvrir() {
  // The new printer stays local until it is fully set up. If a step raises, FImprimante remains
  // null and the next call to Ouverte tries again.
  FImprimante.reset();
  const TTyxPrinterDevice& P = (*FListe)[FIndex].Peripherique;
  std::unique_ptr<QPrinter> Nouvelle;
  if (P.Driver == PilotePdf) {
    Nouvelle = std::make_unique<QPrinter>(QPrinter::HighResolution);
    Nouvelle->setOutputFormat(QPrinter::PdfFormat);
    Nouvelle->setOutputFileName(VersQString(P.Port));
    // A file has no unprintable edge: the printable area is the page.
    Nouvelle->setFullPage(true);
    Nouvelle->setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!FMode) FMode = TypeModeImprimante{};
  } else {
    const QPrinterInfo Info = QPrinterInfo::printerInfo(VersQString(P.Device));
    if (Info.isNull()) Lever(RS_ImprimanteIncorrecte);
    Nouvelle = std::make_unique<QPrinter>(Info, QPrinter::HighResolution);
    if (!Nouvelle->isValid()) Lever(RS_ImprimanteIncorrecte);
    // The printer's own settings are read before the calls below write the mode back to it.
    if (!FMode)
      FMode = TypeModeImprimante{Nouvelle->pageLayout().orientation() == QPageLayout::Portrait,
                                 Nouvelle->pageLayout().pageSize().id(), Nouvelle->resolution()};
  }
  Nouvelle->setPageSize(QPageSize(FMode->Papier));
  Nouvelle->setPageOrientation(FMode->Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
  // A resolution of 0 or less leaves the one the engine chose.
  if (FMode->Resolution > 0) Nouvelle->setResolution(FMode->Resolution);
  FImprimante = std::move(Nouvelle);
}

QPrinter& TTyxPrinter::Ouverte() {
  if (!FImprimante) {
    // With no printer chosen yet, IndexImprimante finds the default and opens it; otherwise the
    // chosen one is opened again.
    if (FIndex < 0)
      IndexImprimante();
    else
      Ouvrir();
  }
  return *FImprimante;
}

int TTyxPrinter::LargeurPage() { return Ouverte().width(); }
int TTyxPrinter::HauteurPage() { return Ouverte().height(); }
int TTyxPrinter::ResolutionX() { return Ouverte().logicalDpiX(); }

bool TTyxPrinter::Orientation() {
  Ouverte();
  if (!FMode) Lever(RS_NonSupportee);
  return FMode->Portrait;
}

void TTyxPrinter::DefinirOrientation(bool Portrait) {
  VerifierPasEnImpression();
  QPrinter& P = Ouverte();
  if (!FMode) Lever(RS_NonSupportee);
  // Kept in the mode as well as on the open printer, so that opening it again gives the same
  // orientation.
  FMode->Portrait = Portrait;
  P.setPageOrientation(Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

void TTyxPrinter::DebuterDocument(std::string_view Titre) {
  VerifierPasEnImpression();
  QPrinter& P = Ouverte();
  P.setDocName(VersQString(Titre));
  const std::string Destination = (*FListe)[FIndex].Nom;
  if (P.outputFormat() == QPrinter::PdfFormat) {
    // Qt's engine says only that it failed: the file is tried first, for the reason.
    QFile Fichier(P.outputFileName());
    // Opening for writing creates the file or empties an existing one. It is closed again at the
    // end of this block, before the painter begins.
    if (!Fichier.open(QIODevice::WriteOnly))
      throw ETyxPrinter(FormaterTexte(ChargerChaineRessource(RS_NonEcrit),
                                      {Destination, DepuisQString(Fichier.errorString())}));
  }
  auto Peintre = std::make_unique<QPainter>();
  if (!Peintre->begin(&P))
    throw ETyxPrinter(FormaterTexte(ChargerChaineRessource(RS_NonEcrit), {Destination, ChargerChaineRessource(RS_RefusMoteur)}));
  // Members change only once the painter has begun, so a failure above leaves the printer idle and
  // a new document can be started.
  FPeintre = std::move(Peintre);
  FCanevas = std::make_unique<TTyxPrinterCanvas>(*FPeintre);
  FImpression = true;
  FAbandonne = false;
}

void TTyxPrinter::NouvellePage() {
  if (!FImpression) Lever(RS_PasEnImpression);
  if (!FImprimante->newPage()) Lever(RS_ImprimanteIncorrecte);
}

void TTyxPrinter::TerminerDocument() {
  if (!FImpression) Lever(RS_PasEnImpression);
  // The canvas draws through the painter, so it is freed first.
  FCanevas.reset();
  const bool Abandonne = FAbandonne;
  const bool Termine = FPeintre->end();
  FPeintre.reset();
  // The state is cleared before the error is raised: even after a failure the printer is no longer
  // printing, and another document may begin.
  FImpression = false;
  FAbandonne = false;
  if (!Abandonne && (!Termine || FImprimante->printerState() == QPrinter::Error))
    throw ETyxPrinter(FormaterTexte(ChargerChaineRessource(RS_NonEcrit),
                                    {(*FListe)[FIndex].Nom, ChargerChaineRessource(RS_RefusMoteur)}));
}

void TTyxPrinter::Abandonner() {
  if (!FImpression) Lever(RS_PasEnImpression);
  // This keeps TerminerDocument from raising an error for a document that was given up on purpose.
  // It clears the flag again.
  FAbandonne = true;
  FImprimante->abort();
  TerminerDocument();
}

TTyxPrinterCanvas& TTyxPrinter::Canevas() {
  if (!FImpression) Lever(RS_PasEnImpression);
  // The reference is good until TerminerDocument or Abandonner, which free the canvas.
  return *FCanevas;
}

void LeverImpressionEnCours() { Lever(RS_EnImpression); }

TTyxPrinter& Imprimante() {
  if (!GImprimante) throw std::logic_error("the printer's unit has not started");
  return *GImprimante;
}

void InitialiserUniteImprimante() {
  TracerModule("Initialisation du module Imprimante.");
  static TypeChaineRessource* const Chaines[] = {&RS_ImprimanteIncorrecte, &RS_NonSupportee, &RS_PasEnImpression,
                                                 &RS_EnImpression,         &RS_PasDeDefaut,  &RS_NonEcrit,
                                                 &RS_RefusMoteur,          &RS_Sur};
  EnregistrerChainesRessources(Chaines);
  GImprimante = std::make_unique<TTyxPrinter>();
}

void FinaliserUniteImprimante() {
  TracerModule("Finalisation du module Imprimante.");
  // A document still being printed is ended here, by the printer's destructor.
  GImprimante.reset();
}
