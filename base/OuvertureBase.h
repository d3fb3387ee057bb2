// Opening, closing, saving, copying, creating and merging a base: the operations behind the base
// commands of the console.
//
// One base, one server. The lock of a base's file set (model/tables/FichiersBase.h) is taken by the
// first opening of a base and held until `FermerBase`, across every close of its files in between
// (a save, a save under another name, a copy): no other server takes the base meanwhile. A save
// under another name takes the target's lock before writing and gives up the former base's once
// done; the target of a copy is locked while it is written. A target another server holds is
// refused.
//
// How it fails. Every refusal leaves the open base open, tells one message (`IDialogues`, which
// never blocks a server nobody sits at) and answers False. A save keeps the former files (each file
// is rewritten through a temporary one) and leaves the base marked modified; a copy or a save under
// a new name that fails midway deletes what it wrote. A merge is all or nothing.
//
// The commands that open a dialog in the console take the path chosen there; an empty path is the
// dialog cancelled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Closes the open base: its files, its lock, its tables; write-through on again. The modification
// journal's file is closed in every case.
void FermerBase();
// Closes the open base, asking first whether its changes are to be saved ("Yes" by default when
// nobody can be asked). False, closing nothing, on Cancel or when the save asked for failed.
bool FermerBaseAvecConfirmation();
// Opens the base Chemin (its extension made ".SMP"), closing the open one first. True when loaded.
// A base of an older version is read in its old layouts, upgraded in memory, and converted as one
// unit into the current layouts, its former files kept as version copies (`ConvertirBaseLue`); a
// conversion that fails refuses the opening with one message, the base's files as they were. A
// conversion cut short is first completed, or its folder deleted (base/ConversionInterrompue.h); a
// mark or folder that cannot be trusted refuses the opening, the open base staying open.
bool LireLaBase(const std::string& Chemin);
// Saves the open base whole. False, the base still marked modified and its former files kept, when
// the save failed. Silencieux: the save has no message on its way to success anyway.
bool SauverBase(bool Silencieux);
// Saves the open base as Cible, which becomes the open base.
bool EnregistrerBaseSous(const std::string& Cible);
// Copies the open base to Cible (".SMP"), asking before replacing a base.
bool CreerCopieBase(const std::string& Cible);
// Copies the open base to Cible; with Confirmer an existing base is replaced only after "Yes".
// TextePlace, titled Titre, tells a disk without room for the copy beside the base it replaces. The
// whole copy is written and flushed beside Cible (in its conversion folder), then a mark naming its
// files is written and they are switched in (`BasculerFichiersBase`): a copy that fails before the
// mark leaves the former base whole; after it, the next copy to Cible or an opening of Cible
// completes the new one. A switch a stop left is completed (or replaced) before a new copy begins.
// DelaiMessagesMs above 0: the messages close by themselves after that long.
bool CopierBase(const std::string& Cible, bool Confirmer, const std::string& Titre,
                const std::string& TextePlace, int32_t DelaiMessagesMs = 0);
// Creates the base Cible, empty but for its default rows, and opens it.
bool CreerNouvelleBase(const std::string& Cible);
// Reads the base Chemin anew, creating its missing files: a new base (or, while `ConversionEnCours`,
// a base being converted, put back first when its conversion was cut short, as `LireLaBase` does).
// True when loaded.
bool RelireBase(const std::string& Chemin);
// Adds the rows of the base Chemin to the open base, then saves it. Refused while the data server is
// active or the open base has unsaved changes; refused whole, the tables as before, when a merged row
// carries a stable number already used in its table or the other base cannot be read (a base whose
// conversion was cut short included: only its opening may restore it).
bool FusionnerBase(const std::string& Chemin);

// The sizes of every file named after the base Chemin with any extension; 0 when none.
uint64_t TailleBase(const std::string& Chemin);
// Free bytes for an unprivileged user on the file system of Chemin's folder; 0 when unknown.
uint64_t EspaceLibreDisque(const std::string& Chemin);
// What `EspaceLibreDisque` answers instead of the file system (null: the file system's), for tests.
// Answers the previous one.
using TypeSondeEspaceLibre = uint64_t (*)(const std::string& Chemin);
TypeSondeEspaceLibre DefinirSondeEspaceLibre(TypeSondeEspaceLibre Sonde);

// The tables whose rows carry a stable number drawn from a counter of `CompteursTables`: the merge
// refuses a merged row whose number is already used and moves the counter past the merged numbers.
struct TypeTableNumerotee {
  int32_t CodeTable;
  uint32_t DecalageNumero;  // of the 32-bit number in the in-memory row
  int32_t Compteur;         // its slot in `CompteursTables`
};
std::vector<TypeTableNumerotee>& TablesNumerotees();
