// What the table layer asks of its neighbours.
//
// The data server (`IServeurDonnees`) and the main window (`IFicheGlobales`) are above this layer:
// they register themselves here, and the tables reach them through the routines at the end of this
// file.
//
// The message box and the wait screen are the one seam of runtime/Dialogues.h (`AfficherMessage`,
// `ExecuterAvecPatience`): the console registers them; with nobody to ask (no box registered,
// daemon mode, a request executing) a question answers the call site's default, which here is always
// the one that leaves the base's files untouched. Message texts come from `TraduireCle`
// (objectdb/localisation/Traduction.h) by their literal keys. What the layer notes for the operator
// (rows refused, partial rows, a load interrupted and why) goes to a trace sink, the server's trace
// file unless a test or the console installs another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"

// Where the table layer's notes are written, one line each. Null: the server's trace file. Answers
// the previous sink, for the caller to put back.
using TypeTraceTables = void (*)(std::string_view Ligne);
TypeTraceTables DefinirTraceTables(TypeTraceTables Trace);
// Writes one line to the sink; never throws.
void TracerTables(std::string_view Ligne);

// ---- The data server and the main window, as the tables see them --------------------------------
//
// The network layer (above) implements `IServeurDonnees` and the console `IFicheGlobales`; each
// registers its object when it starts and takes it back when it stops; tests plug fakes. The table
// units never call the interfaces: they call the routines of the same names below, which apply the
// answer rule of the command stack and the write-through's sync points before forwarding, and send
// nothing while no object is registered.

// The data server: what the tables send to the connected clients.
class IServeurDonnees {
 public:
  virtual ~IServeurDonnees() = default;
  // Sends to every client the change of one row: Operation (0 insert, 1 change, 2 delete), the
  // table's number, the row's identifier after the write and its disk bytes as written (all 0xFF
  // for a deletion); the order's bytes are `ComposerOrdreModification`'s. False when the server is
  // not active.
  virtual bool OrdreModificationDiffuse(uint8_t Operation, int32_t NumeroTable, uint32_t Ident,
                                        std::span<const uint8_t> Ligne) = 0;
  // Sends a parameter change (the command's code, a value, a data block) to the clients when the
  // server is active and Code is the current request's code or Force is set.
  virtual void DiffuserModification(uint32_t Code, int32_t Valeur, std::span<const uint8_t> Donnees, bool Force) = 0;
  // Answers the current request: the status byte then Donnees, when the server is active and, unless
  // Force is set, Code is the current request's code. Marks the request answered. Called only for the
  // outermost command of a nest, or forced; the model empties the command stack after a forced answer.
  virtual void RepondreRequete(uint32_t Code, uint8_t Statut, std::span<const uint8_t> Donnees, bool Force) = 0;
  // True while the server holds back what the requests tell the clients, and makes their rows
  // durable itself (`SynchroniserEcritures`) before any of it leaves: the sync points of requests
  // then wait for it (model/tables/EcritureLignes.h). False here.
  virtual bool SynchronisationsDifferees() const { return false; }
};

// The main window's globals that the tables touch.
class IFicheGlobales {
 public:
  virtual ~IFicheGlobales() = default;
  // Marks the open base modified, unless marking is suspended (around loads and automatic saves).
  virtual void MarquerBaseModifiee() = 0;
  // Re-arms the automatic export timer from the base parameters' export settings
  // (model/tables/ParametresBase.h): daily at the set hour in mode 2, every set number of hours in
  // mode 3, off otherwise.
  virtual void ProgrammerExportAutomatique() = 0;
};

// Register an object (null: none); each answers the previous one, for the caller to put back.
IServeurDonnees* EnregistrerServeurDonnees(IServeurDonnees* Serveur);
IFicheGlobales* EnregistrerFicheGlobales(IFicheGlobales* Fiche);
IServeurDonnees* ServeurDonneesEnregistre();
IFicheGlobales* FicheGlobales();

// The broadcast of one row change; False, sending nothing, while no server is registered.
bool OrdreModificationDiffuse(uint8_t Operation, int32_t NumeroTable, uint32_t Ident, std::span<const uint8_t> Ligne);
// A parameter change for the clients; nothing while no server is registered.
void DiffuserModification(uint32_t Code, int32_t Valeur, std::span<const uint8_t> Donnees, bool Force);
// Answers the current request. Only the outermost command of a nest answers: nothing is sent unless
// the command stack is exactly 1 deep or Force is set. Before anything leaves, every row written so
// far reaches the disk as the sync policy says (model/tables/EcritureLignes.h), so that an answered
// change is kept: here, unless the server holds the answer back and makes the rows durable itself
// before it leaves (`SynchronisationsDifferees`). A forced answer empties the command stack.
void RepondreRequete(uint32_t Code, uint8_t Statut, std::span<const uint8_t> Donnees, bool Force);
// Whether the registered server makes the rows of requests durable itself (see IServeurDonnees).
bool SynchronisationsDifferees();

// While a request can still be undone (model/tables/AnnulationRequete.h), its row orders wait here,
// in order: no row of a request undone may reach a client. `EnvoyerDiffusionsRetenues` sends them,
// `OublierDiffusionsRetenues` drops them; the answer of the request sends them first. Parameter
// changes live in the header, which an undo does not put back: they are sent as they come, or,
// after a row order waiting, wait behind it to keep the request's order and are sent even when the
// rows are dropped.
void RetenirDiffusions(bool Retenir);
void EnvoyerDiffusionsRetenues();
void OublierDiffusionsRetenues();
// How many wait, and those after the first Nombre dropped (a request gone back to a point of it).
size_t DiffusionsRetenues();
void OublierDiffusionsRetenuesDepuis(size_t Nombre);
// Marks the open base modified; nothing while no main window is registered.
void MarquerBaseModifiee();
// Re-arms the console's automatic export timer; nothing while no main window is registered.
void ProgrammerExportAutomatique();

// The bytes of a row-change order as clients receive it: the operation byte, the table number and
// the identifier as little-endian Int32, then the row's bytes.
inline constexpr size_t DecalageOrdreOperation = 0;
inline constexpr size_t DecalageOrdreNumeroTable = 1;
inline constexpr size_t DecalageOrdreIdent = 5;
inline constexpr size_t DecalageOrdreLigne = 9;
static_assert(DecalageOrdreNumeroTable == DecalageOrdreOperation + 1 && DecalageOrdreIdent == DecalageOrdreNumeroTable + 4 &&
              DecalageOrdreLigne == DecalageOrdreIdent + 4);
std::vector<uint8_t> ComposerOrdreModification(uint8_t Operation, int32_t NumeroTable, uint32_t Ident,
                                               std::span<const uint8_t> Ligne);
