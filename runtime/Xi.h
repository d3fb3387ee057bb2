// Xi record engine: in-memory tables of fixed-size records with sorted indexes.
//
// Every table of a base lives here. A table is an array of records numbered from 1, kept in pages
// so that it grows without moving a record; index 0 orders the records by number and each further
// index is a sorted array of record numbers ordered by a compound key, then by number. Callers never
// receive records: a table is known by the address of its one working record, the caller writes a
// key or a whole record there and then searches, inserts or modifies, and after a positioning the
// working record holds a copy of the record found. The control record sits just before the working
// record in the same block, so every routine reaches it from that address.
//
// Every operation leaves its outcome in `XiResultat`, a per-thread status that callers test right
// after the call; no operation throws on its own (only the platform's std::bad_alloc can escape,
// from the small growable sets and stacks, when memory is exhausted). A table has no lock: one
// thread uses it at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "runtime/Memoire.h"
#include "runtime/Stockage.h"

// Compares the same field in two records: -1 when the first is smaller, 0 when equal, 1 when
// greater. Fields may lie at any address inside a record: routines read them byte-wise.
using TypeComparaisonXi = int (*)(const void* A, const void* B, int32_t Taille);

// One part of an index key: the compare routine and the field's offset and size in the record.
struct TypePartieCleXi {
  TypeComparaisonXi Comparer;
  int32_t Place;
  int32_t Taille;
};

// A block of an index's record numbers; private to the engine.
struct TypeBlocXi;

// One index: its key, its record numbers in index order, and the position last found or positioned
// on (0 when none). The numbers are held in blocks of at most 512 entries, Debuts[b] entries coming
// before block b, so that an insertion or a deletion moves a few hundred entries and not the whole
// index; a spare block lets an insertion split a full block without allocating.
struct TypeIndexXi {
  int32_t NombreParties;
  TypePartieCleXi* Parties;
  uint32_t PositionRetenue;
  TypeBlocXi** Blocs;
  uint32_t* Debuts;
  uint32_t* Derniers;  // last number of each block: the search between blocks opens none of them
  int32_t NombreBlocs;
  int32_t BlocsAlloues;  // room in Blocs, Debuts and Derniers
  TypeBlocXi* BlocDeReserve;
  int32_t BlocCurseur;  // block of the last position looked up: walks step without searching
  bool Unique;
};

// One page of records: the records in use in it, its zero-filled bytes, and one bit per slot telling
// whether that record is in use (stored after the bytes, in the same block).
struct TypePageXi {
  int32_t EnUsage;
  uint8_t* Octets;
  uint64_t* Occupes;
};

// The control record of a table. Record N lives in page (N − 1) div EnregistrementsParPage, slot
// (N − 1) mod EnregistrementsParPage. Read-only for callers (tests, diagnostics).
struct alignas(16) TypeEnteteTableXi {
  int32_t TaillePage;              // min(maximum × record size, 262144); maximum 1024 when unlimited
  int32_t Maximum;                 // -1 when unlimited
  int32_t NombreEnregistrements;   // records in use
  uint32_t NumeroCourant;          // 0 when there is no current record
  int32_t TailleEnregistrement;    // always even
  int32_t EnregistrementsParPage;  // TaillePage div TailleEnregistrement, at least 1
  int32_t NombreDescripteurs;      // NombreIndex + 1, index 0 included
  uint32_t PositionCourante;       // position of the current record in IndexCourant
  int32_t IndexCourant;            // -1 when PositionCourante means nothing
  uint8_t* EnregistrementTravail;  // the handle itself
  uint8_t* EnregistrementStocke;   // the current record inside its page; null when none
  TypeIndexXi* Index;              // 0 .. NombreIndex
  TypeEnsembleTrie NumerosLibres;  // numbers below the highest in use that are not in use
  int32_t NombrePages;
  int32_t Capacite;  // NombrePages × EnregistrementsParPage
  TypePageXi* Pages;
  int32_t PagesAllouees;  // page descriptors allocated
  TPile* NumerosSauves;   // current numbers saved by XiEmpiler
};

// Outcome of the last operation of this thread (see each routine).
extern thread_local constinit int32_t XiResultat;
// The unique index on which the last insertion or modification of this thread met another record
// with the same key; 0 when none.
extern thread_local constinit int32_t XiIndexEnDoublon;
// Control record of the table the running operation of this thread works on.
extern thread_local constinit TypeEnteteTableXi* XiTableCourante;

// XiResultat of a creation or definition refused because its sizes cannot be held: a record size
// outside 1 .. 262144, a maximum below -1, a capacity beyond 2^31 − 1 records, an index number, part
// number or field outside the table or record, a missing compare routine.
constexpr int32_t XiDefinitionRefusee = -7;

// Greatest page, in bytes.
constexpr int32_t XiTaillePageMaximale = 262144;

// Creates an empty table of records of TailleEnregistrement bytes (rounded up to even) with index 0
// and NombreIndex further indexes to define; Maximum 0 or -1 means unlimited. XiResultat 0, or
// XiDefinitionRefusee / -6 (no memory) with Table null.
void XiCreer(void*& Table, int32_t Maximum, int32_t TailleEnregistrement, int32_t NombreIndex);
// Defines index I (1 .. NombreIndex) with NombreParties key parts, each to define with
// XiDefinirPartieCle (an undefined part compares equal). Defining an index of a table that already
// holds records fills it with them. XiResultat 0, XiDefinitionRefusee, or -6 (no memory).
void XiDefinirIndex(void* Table, int32_t I, int32_t NombreParties, bool Unique);
// Defines part P (1-based) of index I's key: the field at address Champ inside the working record,
// Taille bytes, compared by Comparer. The field must lie inside the record (for the fixed-width
// routines, at least their width). The index is re-sorted when the table already holds records.
// XiResultat 0 or XiDefinitionRefusee.
void XiDefinirPartieCle(void* Table, int32_t I, int32_t P, const void* Champ, int32_t Taille,
                        TypeComparaisonXi Comparer);
// Frees the table and everything it holds, and sets Table to null; null: nothing.
void XiLiberer(void*& Table);
// Copie := an independent copy of Source (records, indexes, free numbers, saved numbers), its working
// record re-read from its current record. XiResultat 0, or -6 with Copie null. Null Source: nothing.
void XiDupliquer(const void* Source, void*& Copie);

// Loads record N. True and XiResultat 1 when N is a record; otherwise False, XiResultat 0, no
// current record and the working record zero-filled.
bool XiAllerA(void* Table, uint32_t N);
// Loads the record at position P (1 .. record count) of index I. XiResultat 1 when its key in I
// equals the one the working record held, 2 when it differs, 0 (and False) when there is no record
// there, I being outside 0 .. NombreIndex included.
bool XiPositionner(void* Table, int32_t I, uint32_t P);
bool XiAllerAuPremier(void* Table, int32_t I);
bool XiAllerAuDernier(void* Table, int32_t I);
// The record after the current one in I; the first when there is none.
bool XiAllerAuSuivant(void* Table, int32_t I);
// The record before the current one in I; the last when there is none, nothing from the first.
bool XiAllerAuPrecedent(void* Table, int32_t I);
// Positions on the first record of I whose key is not below the working record's and answers its
// position (record count + 1 past the end, 0 on index 0). XiResultat 1 is an exact match.
uint32_t XiChercher(void* Table, int32_t I);
// Position of the current record in I, 0 when none; I becomes the current index.
uint32_t XiPositionDansIndex(void* Table, int32_t I);
// Position of record N in I, 0 when I is not an index or N not a record. Reloads the former current
// record afterwards: edits in the working record are lost.
uint32_t XiPositionEnregistrement(void* Table, uint32_t N, int32_t I);

// Inserts the working record under the smallest free number (or record count + 1); it becomes the
// current record. XiResultat 1; -1 table full; -2 key already in unique index XiIndexEnDoublon;
// -6 no memory for its page or its index entries. A refusal changes neither the table nor the
// current record.
bool XiInserer(void* Table);
// Replaces the current record by the working record, moving it in the indexes whose key changed.
// XiResultat 0; -4 no valid current record; -5 key already in unique index XiIndexEnDoublon; -6 no
// memory for the index entries (nothing changed).
bool XiModifier(void* Table);
// Deletes the current record, frees its number and zero-fills the working record. XiResultat 0;
// -3 no valid current record. The current index and position stay: XiAllerAuSuivant then goes to the
// deleted record's former position + 1.
bool XiSupprimer(void* Table);

// Number of the current record, 0 when none. Table must be valid.
uint32_t XiNumeroCourant(const void* Table);
// Records in use; 0 for a null table.
int32_t XiNombreEnregistrements(const void* Table);
// Saves the current number (0 when none) on the table's stack; null: nothing.
void XiEmpiler(void* Table);
// Pops a saved number and loads that record as XiAllerA does; False with nothing changed when
// nothing is saved, or for a null table.
bool XiDepiler(void* Table);

// A plain routine of a walk: an action (True stops the walk) or a filter (True keeps the record).
using TypeRoutineXi = bool (*)(void* Argument);

// A method value: an object and a routine that receives it. Empty (no routine) means "none".
struct TypeMethodeXi {
  void* Objet = nullptr;
  bool (*Routine)(void* Objet, void* Argument) = nullptr;
};

// Makes a method value of a member function `bool T::Methode(void*)` of Objet.
template <auto Methode, typename T>
TypeMethodeXi MethodeXi(T& Objet) {
  return {&Objet, [](void* O, void* Argument) -> bool { return (static_cast<T*>(O)->*Methode)(Argument); }};
}

// Walks index I over a snapshot taken before the first action: the records of I in order, each
// loaded into the working record, kept when Filtre (if any) answers True, then loaded again and
// checked again by Filtre at its visit, where Action is called; a record deleted by an earlier
// action is skipped. Stops at the first action answering True, and answers whether one did. With
// Sauver, the current record is saved before and reloaded after. Null table or bad index: False.
bool XiParcourir(void* Table, int32_t I, TypeRoutineXi Action, void* ArgumentAction, TypeRoutineXi Filtre,
                 void* ArgumentFiltre, bool Sauver);
// XiParcourir with methods; a filter without routine is no filter.
bool XiParcourirMethode(void* Table, int32_t I, TypeMethodeXi Action, void* ArgumentAction,
                        TypeMethodeXi Filtre, void* ArgumentFiltre, bool Sauver);

// True: a filter that keeps every record.
bool ToujoursVrai(void* Argument);
// Adds 1 to the int32_t at Compteur and answers False: an action that counts the records visited.
bool CompterAppel(void* Compteur);

// Wraps a plain routine so that it serves where a method value is expected.
class TAppelRoutine {
 public:
  explicit TAppelRoutine(TypeRoutineXi Routine) : FRoutine(Routine) {}
  // Calls the routine and answers its result.
  bool Appeler(void* Argument) { return FRoutine(Argument); }
  // Fills Methode with this wrapper and Appeler; valid while the wrapper lives.
  void CommeMethode(TypeMethodeXi& Methode);

 private:
  TypeRoutineXi FRoutine;
};

// Key compare routines. Doubles compare equal when they differ by no more than
// max(1e-12 × the smaller magnitude, 1e-12).
int ComparerOctets(const void* A, const void* B, int32_t Taille);  // unsigned bytes; size 0: equal
// A short string: a length byte then up to Taille − 1 Windows-1252 characters; a length byte above
// that is cut to it. Collated in the user's locale, case ignored (plateforme::ComparerChaines1252).
int ComparerChainesCourtes(const void* A, const void* B, int32_t Taille);
int ComparerOctet(const void* A, const void* B, int32_t Taille);
int ComparerOctetDecroissant(const void* A, const void* B, int32_t Taille);
int ComparerCardinal(const void* A, const void* B, int32_t Taille);
int ComparerCardinalDecroissant(const void* A, const void* B, int32_t Taille);
int ComparerEntier(const void* A, const void* B, int32_t Taille);
int ComparerReels(const void* A, const void* B, int32_t Taille);  // Taille div 8 Doubles
int ComparerReelsDecroissant(const void* A, const void* B, int32_t Taille);
int ComparerTableauCardinaux(const void* A, const void* B, int32_t Taille);  // Taille div 4 values

// The control record of a valid table.
const TypeEnteteTableXi* XiEntete(const void* Table);

// The allocation every growth of a table goes through (pages, index arrays, descriptors); it
// answers null when memory is exhausted. Replaceable for this thread so that a test can exhaust
// memory at a chosen point; null restores the default.
using TypeAllocationXi = void* (*)(size_t Taille);
void XiDefinirAllocation(TypeAllocationXi Allocation);

// Typed handles: a table known by a pointer to the caller's own record layout.
template <typename T>
requires std::is_trivially_copyable_v<T>
void XiCreer(T*& Table, int32_t Maximum, int32_t NombreIndex) {
  void* Handle = nullptr;
  XiCreer(Handle, Maximum, static_cast<int32_t>(sizeof(T)), NombreIndex);
  Table = static_cast<T*>(Handle);
}
template <typename T>
void XiLiberer(T*& Table) {
  void* Handle = Table;
  XiLiberer(Handle);
  Table = nullptr;
}
template <typename T>
void XiDupliquer(const T* Source, T*& Copie) {
  void* Handle = nullptr;
  XiDupliquer(static_cast<const void*>(Source), Handle);
  Copie = static_cast<T*>(Handle);
}

void InitialiserUniteXi();
void FinaliserUniteXi();
