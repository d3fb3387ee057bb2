// Xi record engine: in-memory tables of fixed-size records with sorted indexes.
//
// Every table of a base lives here. A table is an array of records numbered from 1, kept in pages
// so that it grows without moving a record; index 0 orders the records by number and each further
// index orders them by a compound key, then by number. Callers never receive records: a table is
// known by the address of its one working record, the caller writes a key or a whole record there
// and then searches, inserts or modifies, and after a positioning the working record holds a copy of
// the record found (XiChercherSansCharger excepted: its caller reads the record where it is stored).
//
// Every operation leaves its outcome in `XiResultat`, a per-thread status that callers test right
// after the call against the names below; no operation throws on its own (only the platform's
// std::bad_alloc can escape, from the small growable stacks, when memory is exhausted). A table has
// no lock: one thread uses it at a time. The layout of a table is private to the engine
// (`runtime/XiInterne.h`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// Compares the same field in two records: -1 when the first is smaller, 0 when equal, 1 when
// greater. Fields may lie at any address inside a record: routines read them byte-wise.
using TypeComparaisonXi = int (*)(const void* A, const void* B, int32_t Taille);

// ---- Creation and definition ----------------------------------------------------------------------

// Creates an empty table of records of TailleEnregistrement bytes (rounded up to even) with index 0
// and NombreIndex further indexes to define; Maximum 0 or -1 means unlimited. XiResultat XiReussi,
// or XiDefinitionRefusee / XiMemoireEpuisee with Table null.
void XiCreer(void*& Table, int32_t Maximum, int32_t TailleEnregistrement, int32_t NombreIndex);
// Defines index I (1 .. NombreIndex) with NombreParties key parts, 0 .. XiPartiesMaximales
// whatever the record's size, each to define with XiDefinirPartieCle (an undefined part compares
// equal). Defining an index of a table that already holds records fills it with them. XiResultat
// XiReussi, XiDefinitionRefusee (nothing changed: an index never defined compares every record
// equal and is not unique, so the caller must check) or XiMemoireEpuisee.
void XiDefinirIndex(void* Table, int32_t I, int32_t NombreParties, bool Unique);
// Defines part P (1-based) of index I's key: the field at address Champ inside the working record,
// Taille bytes, compared by Comparer. The field must lie inside the record (for the fixed-width
// routines, at least their width). The index is re-sorted when the table already holds records.
// XiResultat XiReussi, XiDefinitionRefusee or XiMemoireEpuisee.
void XiDefinirPartieCle(void* Table, int32_t I, int32_t P, const void* Champ, int32_t Taille,
                        TypeComparaisonXi Comparer);
// Frees the table and everything it holds, and sets Table to null; null: nothing.
void XiLiberer(void*& Table);
// Copie := an independent copy of Source (records, indexes, free numbers, saved numbers), its working
// record re-read from its current record. XiResultat XiReussi, or XiMemoireEpuisee with Copie null.
// Null Source: nothing.
void XiDupliquer(const void* Source, void*& Copie);

// ---- Reading one field ----------------------------------------------------------------------------

// Copies the Taille bytes that record N holds where Champ lies in the working record into Destination,
// without loading the record: the current record, the working record and XiResultat stay as they
// are. False, nothing copied, when N is not a record or the field is not inside the record.
bool XiLireChamp(const void* Table, uint32_t N, const void* Champ, int32_t Taille, void* Destination);
// The bytes record N holds, read where they are stored, for a walk that reads many records and
// changes none: nothing is copied and the current record, the working record and XiResultat stay as
// they are. Null when N is not a record. Valid until the table next changes.
const void* XiEnregistrementStocke(const void* Table, uint32_t N);

// ---- Positioning ----------------------------------------------------------------------------------
// An index number outside 0 .. NombreIndex names no index, whatever the last operation left: a
// positioning on it gives no record, a position asked of it is 0 and a walk of it visits nothing.

// Loads record N. True and XiResultat XiCleEgale when N is a record; otherwise False, XiResultat
// XiAucunEnregistrement, no current record and the working record zero-filled.
bool XiAllerA(void* Table, uint32_t N);
// Loads the record at position P (1 .. record count) of index I. XiResultat XiCleEgale when its key
// in I equals the one the working record held, XiCleDifferente when it differs,
// XiAucunEnregistrement (and False) when there is no record there, I being outside 0 .. NombreIndex
// included.
bool XiPositionner(void* Table, int32_t I, uint32_t P);
bool XiAllerAuPremier(void* Table, int32_t I);
bool XiAllerAuDernier(void* Table, int32_t I);
// The record after the current one in I; the first when there is none.
bool XiAllerAuSuivant(void* Table, int32_t I);
// The record before the current one in I; the last when there is none, nothing from the first.
bool XiAllerAuPrecedent(void* Table, int32_t I);
// Positions on the first record of I whose key is not below the working record's and answers its
// position (record count + 1 past the end, 0 on index 0). XiResultat XiCleEgale is an exact match.
uint32_t XiChercher(void* Table, int32_t I);
// XiChercher without the copy: the same position, XiResultat and current record, but the working
// record is left as it is (the key sought), found or not. For a caller that tests whether the key is
// there or reads a few fields of the record found (XiEnregistrementCourant): copying the whole record,
// often from lines not in cache, is a large part of a search's cost. XiModifier writes the working record: load it first (XiChargerCourant).
uint32_t XiChercherSansCharger(void* Table, int32_t I);
// The bytes of the current record, read where they are stored; null when there is none. Nothing is
// copied and XiResultat stays as it is. Valid until the table next changes.
const void* XiEnregistrementCourant(const void* Table);
// Copies the current record into the working record, as the positioning would have: False, nothing
// changed, when there is none. The position and XiResultat stay as they are.
bool XiChargerCourant(void* Table);
// Position of the current record in I; I becomes the current index. With no current record: 0,
// except right after a deletion in the index the deleted record was positioned in, where it answers
// the deleted record's former position (so that XiAllerAuSuivant goes on from there). 0 when I is
// not an index.
uint32_t XiPositionDansIndex(void* Table, int32_t I);
// Position of record N in I, 0 when I is not an index or N not a record. Reloads the former current
// record afterwards: edits in the working record are lost.
uint32_t XiPositionEnregistrement(void* Table, uint32_t N, int32_t I);

// ---- Insertion, modification, deletion ------------------------------------------------------------

// Inserts the working record under the smallest free number (or record count + 1); it becomes the
// current record. XiResultat XiInsere; XiTablePleine; XiDoublonInsertion (key already in unique
// index XiIndexEnDoublon); XiMemoireEpuisee (no memory for its page or its index entries). A
// refusal changes neither the table nor the current record.
bool XiInserer(void* Table);
// Inserts the working record under number N, which must not be in use, as XiInserer does otherwise:
// what puts back a record deleted (its number may be named elsewhere). XiResultat as XiInserer's, or
// XiNumeroRefuse (N is 0, in use, or beyond the table's maximum or 2^31 − 1).
bool XiInsererSous(void* Table, uint32_t N);
// Replaces the current record by the working record, moving it in the indexes whose key changed.
// XiResultat XiReussi; XiModificationSansCourant; XiDoublonModification (key already in unique index
// XiIndexEnDoublon); XiMemoireEpuisee (nothing changed).
bool XiModifier(void* Table);
// Deletes the current record, frees its number and zero-fills the working record. XiResultat
// XiReussi, XiSuppressionSansCourant or XiMemoireEpuisee (a deferred index could not be built). The
// current index and position stay: XiAllerAuSuivant then goes to the deleted record's former
// position + 1.
bool XiSupprimer(void* Table);
// Filling an empty table in bulk (a table read from its file): with Differer, the indexes whose first
// key part has an inline form and whose other parts have one or compare doubles (ComparerReels) are
// left out of the insertions that follow, and each is built by one
// sort at its first use, or for all of them at XiDifererIndex(Table, False); a unique one meanwhile
// answers each insertion whether its key is there already from a hash table of its keys. Answers
// (duplicates included), positions and walk order are those of the insertions one at a time. No
// effect on a table that holds records. XiResultat XiReussi; XiMemoireEpuisee when a build found no
// memory (the indexes not built stay deferred, and are tried again at their next use).
void XiDifererIndex(void* Table, bool Differer);
// XiDifererIndex(Table, True) for a loader that learns of duplicates once the table is read: when
// every index can wait (else XiDifererIndex alone), the insertions that follow answer XiInsere
// whatever their keys, each taking the next number, and the first use of any index builds them all
// (XiDifererIndex(Table, False) at the end of the read): each unique one by one sort, its duplicates
// told by comparing neighbours. Records whose key in a unique index equals a record's inserted before
// them and kept, those the insertions one at a time would have refused, are then deleted and the
// records after them take the numbers those insertions would have given (numbers saved by XiEmpiler
// meanwhile are not changed). XiDoublonsEcartes lists them. Reading a record by its number before
// that build may meet one of them. No effect on a table that holds records.
void XiDifererDoublons(void* Table);
// The records the build of a table filled after XiDifererDoublons deleted, by the numbers their
// insertions gave them (the insertions' order), increasing; the list is emptied.
std::vector<uint32_t> XiDoublonsEcartes(void* Table);

// ---- Current record, size and saved numbers -------------------------------------------------------

// Number of the current record, 0 when none. Table must be valid.
uint32_t XiNumeroCourant(const void* Table);
// Records in use; 0 for a null table.
int32_t XiNombreEnregistrements(const void* Table);
// Bytes of a record, and of the working record (the size given at creation rounded up to even).
// Table must be valid.
int32_t XiTailleEnregistrement(const void* Table);
// Saves the current number (0 when none) on the table's stack; null: nothing.
void XiEmpiler(void* Table);
// Pops a saved number and loads that record as XiAllerA does; False with nothing changed when
// nothing is saved, or for a null table.
bool XiDepiler(void* Table);

// ---- Walks ----------------------------------------------------------------------------------------

// A plain routine of a walk: an action (True stops the walk) or a filter (True keeps the record).
using TypeRoutineXi = bool (*)(void* Argument);

// A method value: an object and a routine that receives it. Empty (no routine) means "none".
struct TypeMethodeXi {
  void* Objet = nullptr;
  bool (*Routine)(void* Objet, void* Argument) = nullptr;
};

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

// Makes a method value of a member function `bool T::Methode(void*)` of Objet.
template <auto Methode, typename T>
TypeMethodeXi MethodeXi(T& Objet) {
  return {&Objet, [](void* O, void* Argument) -> bool { return (static_cast<T*>(O)->*Methode)(Argument); }};
}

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

// ---- Outcomes -------------------------------------------------------------------------------------

// Outcome of the last operation of this thread (see each routine). The numbers are kept as they
// have always been: callers and stored traces may rely on them.
extern thread_local constinit int32_t XiResultat;
// The unique index on which the last insertion or modification of this thread met another record
// with the same key; 0 when none.
extern thread_local constinit int32_t XiIndexEnDoublon;

// Creation, definition, modification and deletion done.
inline constexpr int32_t XiReussi = 0;
// A positioning found no record there (no current record now).
inline constexpr int32_t XiAucunEnregistrement = 0;
// A positioning loaded a record whose key equals the one the working record held (a search: an
// exact match).
inline constexpr int32_t XiCleEgale = 1;
// The record is inserted.
inline constexpr int32_t XiInsere = 1;
// A positioning loaded a record whose key differs from the one the working record held.
inline constexpr int32_t XiCleDifferente = 2;
// Insertion refused: the table holds its maximum.
inline constexpr int32_t XiTablePleine = -1;
// Insertion refused: the key is already in unique index XiIndexEnDoublon.
inline constexpr int32_t XiDoublonInsertion = -2;
// Deletion refused: there is no valid current record.
inline constexpr int32_t XiSuppressionSansCourant = -3;
// Modification refused: there is no valid current record.
inline constexpr int32_t XiModificationSansCourant = -4;
// Modification refused: the key is already in unique index XiIndexEnDoublon.
inline constexpr int32_t XiDoublonModification = -5;
// No memory for what the operation needed; nothing changed.
inline constexpr int32_t XiMemoireEpuisee = -6;
// XiInsererSous refused: the number is 0, in use, or beyond what the table may hold.
inline constexpr int32_t XiNumeroRefuse = -8;
// A creation or definition refused because its sizes cannot be held: a record size outside
// 1 .. XiTaillePageMaximale, a maximum below -1, a capacity beyond 2^31 − 1 records, an index
// number, part count (beyond XiPartiesMaximales) or part number outside the table or index, a field
// outside the record, a missing compare routine.
inline constexpr int32_t XiDefinitionRefusee = -7;

// Greatest page, in bytes.
inline constexpr int32_t XiTaillePageMaximale = 262144;
// Most key parts of one index.
inline constexpr int32_t XiPartiesMaximales = 255;

// ---- Key compare routines -------------------------------------------------------------------------

// Doubles compare equal when they are equal (two infinities of the same sign included) or differ
// by no more than max(1e-12 × the smaller magnitude, 1e-12).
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

// ---- Typed handles --------------------------------------------------------------------------------

// A table known by a pointer to the caller's own record layout.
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

// ---- Changes told -----------------------------------------------------------------------------------

// What a record's change is, as told to the routine below.
enum class TypeChangementXi : uint8_t {
  CX_Insertion,     // Numero now holds a record; Avant is null
  CX_Modification,  // Avant: the record's bytes before
  CX_Suppression,   // Avant: the record's bytes before
  CX_Liberation,    // the table itself is freed; Numero 0, Avant null
};
// Told of every insertion, modification and deletion of this thread once it is sure to happen, just
// before the record changes (Avant valid for the call only), and of a table freed: what lets a
// caller take before-images to undo a change made of many records. It may throw std::bad_alloc
// only, before anything changed. Null (the default): nobody is told.
using TypeSurChangementXi = void (*)(void* Table, TypeChangementXi Genre, uint32_t Numero, const void* Avant);
// Installs the routine for this thread and answers the previous one, for the caller to put back.
TypeSurChangementXi XiDefinirSurChangement(TypeSurChangementXi SurChangement);

// ---- Tests and unit -------------------------------------------------------------------------------

// The allocation every growth of a table goes through (pages, index arrays, descriptors); it
// answers null when memory is exhausted. Replaceable for this thread so that a test can exhaust
// memory at a chosen point; null restores the default.
using TypeAllocationXi = void* (*)(size_t Taille);
void XiDefinirAllocation(TypeAllocationXi Allocation);

void InitialiserUniteXi();
void FinaliserUniteXi();
