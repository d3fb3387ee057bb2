// The layout of an Xi table, private to the engine (runtime/Xi.cpp) and its tests.
//
// A table is one block: the control record, then the working record, whose address is the handle
// callers hold; every routine reaches the control record from that address. Records live in pages
// that never move; each index is a directory of blocks of record numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Stockage.h"
#include "runtime/Xi.h"

// One part of an index key: the compare routine and the field's offset and size in the record, and
// the bytes the routine reads there (at least its fixed width).
struct TypePartieCleXi {
  TypeComparaisonXi Comparer;
  int32_t Place;
  int32_t Taille;
  int32_t Largeur;
};

// A block of an index's entries, each its inline key then its record number.
struct TypeBlocXi;

// One index: its key, its entries in index order, and the position last found or positioned on (0
// when none). The entries are held in blocks of at most CapaciteBloc, so that an insertion or a
// deletion moves a few kilobytes and not the whole index; a spare block lets an insertion split a
// full block without allocating. The blocks are counted in groups of a few dozen: the entries before
// block b are DebutsGroupes[b / group size] + Debuts[b], so that an insertion or a deletion shifts
// the starts of the blocks after its own in its group and those of the groups after it, not those
// of every block after it.
//
// Each entry of an index whose key has an inline form carries, beside its record number, its key as
// LargeurCle bytes (runtime/XiCles.cpp): bytes that order as the key's compare routines do, cut to
// fit, and a last byte telling whether they hold the whole key. A search compares those and reads a
// record only when two of them tie and one is cut; the directory keeps each block's last key, that
// key's first eight bytes side by side with the other blocks', and its start, so that the search
// between blocks opens no block and no record. Each block of inline keys also keeps the first eight
// bytes of every sixteenth key: inside a block the search reads those, then fetches the one or two
// segments of sixteen entries they name at once. A search halves its range a step at a time,
// compares the first eight bytes of a key (they nearly always decide) and fetches the entries the
// next two steps may need while it compares, so that each step costs a few instructions and every
// other step the wait for one line. Without inline keys every probe reads a record: rounds of a
// dozen probes fetch their records together.
struct TypeIndexXi {
  int32_t NombreParties;
  TypePartieCleXi* Parties;
  uint32_t PositionRetenue;
  TypeBlocXi** Blocs;
  uint32_t* Debuts;         // entries before each block, counted from the first block of its group
  uint32_t* DebutsGroupes;  // entries before each group of blocks
  uint32_t* Derniers;       // last number of each block
  uint8_t* ClesDernieres;   // last inline key of each block, LargeurCle bytes each
  uint64_t* MotsDerniers;   // the first word of each of those keys, side by side for the search
  int32_t LargeurCle;      // 0 when the key has no inline form: every comparison reads records
  int32_t CapaciteBloc;    // entries a block has room for
  // Fixed with the two above: bytes from a block's start to its slot 0 (its header and samples),
  // which every access to an entry adds.
  int32_t OctetsAvantEntrees;
  // True when a part is compared by a routine slower than reading the inline keys (strings, the
  // callers' own routines): a walk then tells a change of key from the inline keys.
  bool ComparaisonLente;
  int32_t NombreBlocs;
  uint32_t NombreEntrees;  // in all the blocks
  int32_t BlocsAlloues;  // room in the directory's arrays, in blocks
  TypeBlocXi* BlocDeReserve;
  int32_t BlocCurseur;  // block of the last position looked up: walks step without searching
  bool Unique;
  // The entry of position PositionPas, entry KPas of block BlocPas, which holds NombrePas entries: a
  // walk steps to the next entry of that block from these alone. Any change of the entries sets
  // NombrePas to 0, which no step passes.
  const uint8_t* EntreePas;
  uint32_t PositionPas;
  int32_t BlocPas;
  int32_t KPas;
  int32_t NombrePas;
  // Deferred (XiDifererIndex): the index holds no entry, and is built from the pages by one sort
  // before any use.
  bool Differe;
  // A unique index deferred answers each insertion whether its key is there already from a hash
  // table of its records (open addressing, a power of two of cases, each the hash's high half over
  // the record number, 0 when empty, placed by that half so that a growth encodes no key), the keys
  // compared by their routines only where two hashes tie.
  uint64_t* CasesDifferees;
  uint32_t CapaciteDifferees;
  uint32_t NombreDifferees;
  // The inline key that each insertion encoded for that answer, record N's at (N − 1) × LargeurCle,
  // kept so that the build sorts them without encoding them again; null when none are kept (no
  // memory for them: the build then encodes every key).
  uint8_t* ClesInserees;
  uint32_t CapaciteClesInserees;  // in records
};

// One page of records: the records in use in it, its zero-filled bytes, and one bit per slot telling
// whether that record is in use (stored after the bytes, in the same block).
struct TypePageXi {
  int32_t EnUsage;
  uint8_t* Octets;
  uint64_t* Occupes;
};

// The control record of a table. Record N lives in page (N − 1) div EnregistrementsParPage, slot
// (N − 1) mod EnregistrementsParPage.
struct alignas(16) TypeEnteteTableXi {
  int32_t TaillePage;              // min(maximum × record size, 262144); maximum 1024 when unlimited
  int32_t Maximum;                 // -1 when unlimited
  int32_t NombreEnregistrements;   // records in use
  uint32_t NumeroCourant;          // 0 when there is no current record
  int32_t TailleEnregistrement;    // always even
  int32_t EnregistrementsParPage;  // TaillePage div TailleEnregistrement, at least 1
  uint64_t InverseParPage;         // 2^64 div EnregistrementsParPage + 1 (0 for one record a page):
                                   // N div EnregistrementsParPage is (N × this) div 2^64
  int32_t NombreDescripteurs;      // NombreIndex + 1, index 0 included
  uint32_t PositionCourante;       // position of the current record in IndexCourant
  int32_t IndexCourant;            // -1 when PositionCourante means nothing
  uint8_t* EnregistrementTravail;  // the handle itself
  uint8_t* EnregistrementStocke;   // the current record inside its page; null when none
  TypeIndexXi* Index;              // 0 .. NombreIndex; index 0 keeps no blocks (the pages' bits)
  int32_t NombrePages;
  int32_t Capacite;  // NombrePages × EnregistrementsParPage
  TypePageXi* Pages;
  int32_t PagesAllouees;  // page descriptors allocated
  int32_t PremierePageLibre;  // every page before it is full: the search for a free number starts there
  TPile* NumerosSauves;   // current numbers saved by XiEmpiler
  // Filled by XiDifererDoublons: the unique indexes answer no insertion; the first build of any index
  // builds them all and leaves out the records a unique index finds twice (see Xi.h).
  bool DoublonsEnFin;
  // The records that build left out, by the numbers they had, waiting for XiDoublonsEcartes.
  std::vector<uint32_t> Ecartes;
};

// The compare routine of a part not yet defined: every record equal.
int XiComparerPartieVide(const void* A, const void* B, int32_t Taille);

// Greatest inline key, its last byte included.
inline constexpr int32_t XiLargeurCleMaximale = 48;

// The width of the inline keys of an index with these parts: 0 when the first part that compares
// anything has no inline form (doubles, which compare with a tolerance, and routines of callers).
int32_t XiLargeurCle(const TypeIndexXi& Index);
// True when every part of the index's key has an inline form: its order is then that of the inline
// keys, and of the compare routines of strings where a key is cut, a total order that one sort can
// give (a routine of a caller's, or doubles compared with a tolerance, need not be one).
bool XiClesEnLigneSeules(const TypeIndexXi& Index);
// True when the index can be built by one sort of its records: its first part has an inline form,
// and each part without one compares doubles (with a tolerance far below any value a base keeps
// apart), the record engine's own routine, not a caller's whose order one sort could not rely on.
bool XiTriableEnBloc(const TypeIndexXi& Index);
// Writes the inline key of the record at Enregistrement for Index (Index.LargeurCle bytes, > 0):
// fixed-width fields as unsigned big-endian bytes, short strings as sort keys of the collation
// (platform/CleTri.h) ended by a zero byte when another part follows; the last byte is 1 when
// the bytes before it hold the whole key, 0 when it was cut or a part has no inline form.
void XiEncoderCle(const TypeIndexXi& Index, const uint8_t* Enregistrement, uint8_t* Cle);
// The inline keys of Nombre records for Index, record k's into Cles + k × LargeurCle: as many calls of
// XiEncoderCle, the forms of the key's parts told once.
void XiEncoderCles(const TypeIndexXi& Index, const uint8_t* const* Enregistrements, size_t Nombre, uint8_t* Cles);

// The sort keys of one string field (a short string at Place, Taille bytes) of a run of records,
// encoded once for the indexes of a table that share the field: record k's at Octets + k ×
// XiPasCleChaine, the length of its whole key (cut to 255) then its first XiPasCleChaine − 1 bytes,
// more than any inline key has room for.
struct TypeClesChaineXi {
  int32_t Place;
  int32_t Taille;
  const uint8_t* Octets;
};
inline constexpr size_t XiPasCleChaine = XiLargeurCleMaximale;
// Writes the sort keys of that field for Nombre records into Octets (Nombre × XiPasCleChaine bytes).
void XiEncoderClesChaine(int32_t Place, int32_t Taille, const uint8_t* const* Enregistrements, size_t Nombre,
                         uint8_t* Octets);
// XiEncoderCles, each string part whose field is among Chaines (keys of the same records, in the same
// order) copied from there.
void XiEncoderClesAvec(const TypeIndexXi& Index, const uint8_t* const* Enregistrements, size_t Nombre, uint8_t* Cles,
                       const std::vector<TypeClesChaineXi>& Chaines);

// The first part of the index's key that has no inline form (doubles, callers' routines); -1 when
// none.
int32_t XiPremierePartieHorsCle(const TypeIndexXi& Index);

// The number of leading parts of the index's key that the inline key Cle (written by XiEncoderCle)
// holds whole: two records whose inline keys have the same bytes compare equal on those parts, their
// fields being told by those bytes alone (fixed widths, and string keys, which hold no zero byte,
// ended by a zero). A cut or last string part and a part without inline form end the count.
int32_t XiPartiesEntieres(const TypeIndexXi& Index, const uint8_t* Cle);

// Control record of the table the running operation of this thread works on.
extern thread_local constinit TypeEnteteTableXi* XiTableCourante;

// The control record of a valid table.
const TypeEnteteTableXi* XiEntete(const void* Table);

// The numbers below the highest in use that are not in use, in increasing order: the numbers the
// next insertions take, smallest first.
std::vector<uint32_t> XiNumerosLibres(const void* Table);

// Bytes held by index I of a table (its blocks, spare block and directory; for index 0, which keeps
// no blocks, the pages' in-use bits): the benchmark's memory per record.
size_t XiOctetsIndex(const void* Table, int32_t I);
