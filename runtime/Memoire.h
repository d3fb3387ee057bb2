// Sorted sets of unsigned 32-bit values, and the zero-filled memory routines of the growable arrays.
//
// `TypeEnsembleTrie` is a plain record, not a class: Xi tables embed it as their free-number set and
// the timetable model copies it into records and buffers. Whoever holds one initialises it
// (`EnsembleInitialiser`) and frees it (`EnsembleLiberer`). The array grows and shrinks 5 entries at
// a time, and positions are 1-based, as every caller counts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TypeEnsembleTrie {
  int32_t Capacite = 0;          // entries allocated, a multiple of 5
  int32_t Nombre = 0;            // values held, at the front of Elements
  uint32_t* Elements = nullptr;  // null: never initialised, or capacity fell to 0
};

// Empty set with room for 5 values. Any array the set held is not freed: initialise only a set that
// holds none.
void EnsembleInitialiser(TypeEnsembleTrie& Ensemble);
// Frees the array; the set becomes empty and uninitialised.
void EnsembleLiberer(TypeEnsembleTrie& Ensemble);
// Frees and re-initialises.
void EnsembleVider(TypeEnsembleTrie& Ensemble);

// 1-based position of Valeur when present, else where it would be inserted (1 for an empty set).
int32_t EnsemblePositionValeur(uint32_t Valeur, const TypeEnsembleTrie& Ensemble);
// True when present; Position as EnsemblePositionValeur.
bool EnsembleChercher(uint32_t Valeur, const TypeEnsembleTrie& Ensemble, int32_t& Position);
// Linear search in stored order (for sets used as lists); Position of the first match, unchanged
// when absent.
bool EnsembleChercherLineaire(uint32_t Valeur, const TypeEnsembleTrie& Ensemble, int32_t& Position);

// Inserts at the sorted place; False and no change when already present.
bool EnsembleAjouter(uint32_t Valeur, TypeEnsembleTrie& Ensemble);
// Inserts at the sorted place even when present; True.
bool EnsembleInsererDoublon(uint32_t Valeur, TypeEnsembleTrie& Ensemble);
// Appends at the end with no order or duplicate check (list use); True.
bool EnsembleEmpiler(uint32_t Valeur, TypeEnsembleTrie& Ensemble);
// Removes the entry at a 1-based position; a position outside 1..Nombre changes nothing.
void EnsembleSupprimerPosition(int32_t Position, TypeEnsembleTrie& Ensemble);
// True when the value was present and is removed.
bool EnsembleRetirer(uint32_t Valeur, TypeEnsembleTrie& Ensemble);

// Destination becomes a copy of Source (same capacity, count and entries). An array Destination held
// is freed first, unless it is Source's own.
void EnsembleCopier(const TypeEnsembleTrie& Source, TypeEnsembleTrie& Destination);
// Destination := Destination ∪ Source, one reallocation and one pass; an uninitialised Destination
// receives a copy.
void EnsembleUnir(const TypeEnsembleTrie& Source, TypeEnsembleTrie& Destination);
// Removes every value of Source from Destination; an uninitialised Destination is only initialised.
void EnsembleSoustraire(const TypeEnsembleTrie& Source, TypeEnsembleTrie& Destination);
// Keeps in A only the values also in B; True when A is not empty afterwards.
bool EnsembleIntersecter(TypeEnsembleTrie& A, const TypeEnsembleTrie& B);
// -1 / 1 when A holds fewer / more values than B; else the first unequal pair decides (unsigned).
int EnsembleComparer(const TypeEnsembleTrie& A, const TypeEnsembleTrie& B);

using TypeRoutineEnsemble = bool (*)(uint32_t Valeur, void* Argument);
// Calls Routine on each value in order until one answers True, and answers that last answer;
// Position is the 1-based position of the last value visited, 0 for an empty set.
bool EnsemblePourChaque(const TypeEnsembleTrie& Ensemble, TypeRoutineEnsemble Routine,
                        void* Argument, int32_t& Position);

// Buffer form: Int32 count n, then the n values, little-endian; 4 × (n + 1) bytes.
std::vector<uint8_t> EnsembleVersTampon(const TypeEnsembleTrie& Ensemble);
// Initialises Ensemble and appends the buffer's values in their stored order (no sorting); answers
// the address just after them. A count that is negative or that the Longueur bytes cannot hold is
// refused: Ensemble is left empty and the answer is null.
const uint8_t* EnsembleDepuisTampon(const uint8_t* Tampon, size_t Longueur,
                                    TypeEnsembleTrie& Ensemble);

// A new zero-filled block; null for size 0. Throws std::bad_alloc when memory is exhausted.
void* AllouerMemoireZero(size_t Taille);
// Equal sizes: nothing. Otherwise a new zero-filled block of NouvelleTaille receives the first
// min(old, new) bytes, the old block is freed and Bloc points to the new one (null for 0).
void* ReallouerMemoire(void*& Bloc, size_t AncienneTaille, size_t NouvelleTaille);
// Frees the block and sets Bloc to null.
void LibererMemoire(void*& Bloc, size_t Taille = 0);

void InitialiserUniteMemoire();
void FinaliserUniteMemoire();
