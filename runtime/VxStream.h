// Sets of record references written as record identifiers, and sized blocks in streams.
//
// Records point to one another by Xi record number, but numbers are not stable: they change when a
// base is reloaded. The first 32-bit field of every record of a base's table is its identifier,
// given when the record is created and kept for good. A set of references is therefore written as
// the identifiers of its records, in the buffer form of runtime/Memoire.h (Int32 count, then the
// values), and read back as the current numbers of the records that have them; an identifier that
// names no record any more is dropped, whichever way it goes.
//
// Finding a record by its identifier is the table registry's business, in the base-file layer
// above this one: that layer registers itself here (`EnregistrerTablesFichiers`) when its unit
// starts, and tests plug in their own.
//
// What is read comes from a file or a peer: a count is checked against the bytes that hold it
// before anything is read, and a set read back is sorted like every other `TypeEnsembleTrie`, so
// that its searches answer right; a caller that needs the written order asks for a list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/Flux.h"
#include "runtime/Memoire.h"
#include "runtime/Objet.h"

// What the reference helpers need of the base-file layer's table registry (`NumerosFichiersTables`
// leading to the descriptors of `DescripteursFichiersTables`): each registered table's
// find-by-identifier routine.
class ITablesFichiers {
 public:
  // True when a record of the table registered for CodeTable has Identifiant, the table then
  // positioned on it (`XiNumeroCourant` gives its number); otherwise False, the table's former
  // current record reloaded. False as well when no table is registered for CodeTable.
  virtual bool ChercherParIdentifiant(int32_t CodeTable, uint32_t Identifiant) = 0;

 protected:
  ~ITablesFichiers() = default;
};

// Makes Tables the registry that reading references goes through (null: none). It must outlive its
// registration; registering replaces the one before.
void EnregistrerTablesFichiers(ITablesFichiers* Tables);
// The registered registry, or null.
ITablesFichiers* TablesFichiers();

// The buffer form of the identifiers of the records of Ensemble that still exist in the Xi table
// Table, in the set's order: 4 × (count + 1) bytes. A null table gives the 4 bytes of a count of 0.
// The table's current record and working record are left as they were.
std::vector<uint8_t> EcrireEnsembleReferences(const TypeEnsembleTrie& Ensemble, void* Table);

// Reads a buffer form of identifiers held in the Longueur bytes at Tampon into Ensemble, which it
// initialises (as EnsembleDepuisTampon: initialise only a set that holds none): the current numbers
// of the records of Table that have them, found through the registered table of code CodeTable,
// sorted and each once. Answers the address just after the values; null, with Ensemble empty, when
// the count is negative or more than the Longueur bytes hold. A null Table gives an empty set and
// still passes over the values. The table's current record and working record are left as they
// were. Throws std::logic_error when Table is not null and no registry is registered.
const uint8_t* LireEnsembleReferences(const uint8_t* Tampon, size_t Longueur, void* Table, int32_t CodeTable,
                                      TypeEnsembleTrie& Ensemble);

// As LireEnsembleReferences, for callers whose order matters: Numeros receives the record numbers in
// the order of their identifiers in the buffer.
const uint8_t* LireListeReferences(const uint8_t* Tampon, size_t Longueur, void* Table, int32_t CodeTable,
                                   std::vector<uint32_t>& Numeros);

// Class methods over streams; never instantiated.
class TVxStream : public TClasseNonInstanciable {
 public:
  TVxStream() = delete;

  // Writes the block through a sized binary formatter on Flux: Int32 Taille, then the bytes. True
  // when all of them were written.
  static bool EcrireBloc(TFlux& Flux, const void* Tampon, int32_t Taille);
  // Reads a block written by EcrireBloc into the Taille bytes at Tampon. True when its stored size
  // is Taille and that many bytes were read; a block of another size is passed over and answers
  // False (a size running past the end of the stream leaves the stream at its end).
  static bool LireBloc(TFlux& Flux, void* Tampon, int32_t Taille);

  // Writes the buffer form of the identifiers of Ensemble's records (EcrireEnsembleReferences) at
  // Flux's position. True when all of it was written.
  static bool EcrireReferences(TFlux& Flux, const TypeEnsembleTrie& Ensemble, void* Table);
  // Reads what EcrireReferences wrote into Ensemble, as LireEnsembleReferences does. A count that is
  // negative or runs past the end of the stream is a read error: False, Ensemble empty and the
  // stream back at the position it had.
  static bool LireReferences(TFlux& Flux, void* Table, int32_t CodeTable, TypeEnsembleTrie& Ensemble);
};

void InitialiserUniteVxStream();
void FinaliserUniteVxStream();
