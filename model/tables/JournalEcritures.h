// The write-ahead log of the write-through: a request that changes several rows (a site and its
// journeys, a course and its resource rows, a deletion and its cascade) reaches the disk whole or
// not at all.
//
// Every row a turn of the server changed goes first into a log beside the base ("<base>.journal",
// owner-only), as one batch sealed by a checksum and a commit mark; the log is flushed once, then
// the rows are written in place in their table files, which are flushed only at a checkpoint (every
// so many turns or bytes of log, at idle, before a save or a copy, at the close), after which the
// log is emptied. An opening finds in the log what a kill or a power cut may have left half in
// place, and writes it again (`RejouerJournal`): whole records at fixed slots, so a replay done
// twice is done once. A batch without its seal or with a bad checksum was never answered: it and
// everything after it are dropped. A base closed cleanly has no log.
//
// Format (little-endian). The header, 16 bytes: "KYJRNL01", the generation (u32), a CRC-32 of the
// first 12 bytes. Then batches: row records, each a kind byte ('L' a row, 'V' a slot freed), the
// table's extension without its dot (3 bytes), the slot (u32), the row's size (u32), then the row's
// bytes ('L' only); then the seal, 16 bytes: 'C', 3 zero bytes, the generation, the number of row
// records, a CRC-32 of the batch's records and of the seal's first 12 bytes. Emptying the log writes
// a header of the next generation: what stays behind it of older batches is never replayed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FluxFichier.h"

inline constexpr char ExtensionJournal[] = ".journal";
inline constexpr size_t TailleEnteteJournal = 16;
inline constexpr size_t TailleSceauJournal = 16;
// The largest row a log record may hold: a record announcing more is damage.
inline constexpr uint32_t TailleMaximaleLigneJournal = 1u << 20;

// The CRC-32 (IEEE) of Octets continuing Crc (0 to start).
uint32_t Crc32Journal(std::span<const uint8_t> Octets, uint32_t Crc = 0);

// The 16 bytes of a log's header of that generation.
std::vector<uint8_t> EnteteJournal(uint32_t Generation);
// Appends to Lot the record of one row of the table of Extension (".PON" or "PON") at Slot: a slot
// freed when every byte of Ligne is 0xFF.
void AjouterLigneJournal(std::vector<uint8_t>& Lot, std::string_view Extension, uint32_t Slot,
                         std::span<const uint8_t> Ligne);
// Appends the seal of the batch whose records begin at Debut in Lot and number Lignes.
void ScellerLotJournal(std::vector<uint8_t>& Lot, size_t Debut, uint32_t Generation, uint32_t Lignes);

// One row of a batch read back: its table's extension (with its dot), slot, and bytes (Taille bytes
// of 0xFF for a slot freed).
struct TypeLigneJournal {
  std::string Extension;
  uint32_t Slot = 0;
  std::vector<uint8_t> Octets;
};
// A log read back: its batches sealed and whole, in order, up to the first that is not; Abandonnes
// counts the batches begun after them (1 when bytes follow that are no whole batch, else 0).
struct TypeLectureJournal {
  bool EnteteValide = false;
  uint32_t Generation = 0;
  std::vector<std::vector<TypeLigneJournal>> Lots;
  int32_t Abandonnes = 0;
};
// Reads a log's bytes (untrusted: every size is checked against what is left, every extension
// against the tables' list). A damaged header gives no batch: only a checkpoint, after the table
// files were flushed, writes it.
TypeLectureJournal LireJournal(std::span<const uint8_t> Octets);

// The log of the base whose header is Base.
std::string CheminJournal(const std::string& Base);
// True when the log of Base holds a batch to replay (a reader that cannot write must refuse then).
bool JournalAValider(const std::string& Base);

struct TypeRejeuJournal {
  bool Reussi = true;  // False: a table file could not be written or flushed; the log is kept
  int32_t Rejoues = 0, Abandonnes = 0;
  std::string Raison;
};
// Replays the log of Base into its table files, flushes them, then removes the log; traces how many
// batches were replayed and dropped. The log is flushed before any table file is written or flushed;
// each slot takes its last image, written only where the file's bytes differ, one write per stretch
// of contiguous slots. Nothing to do without a log. Never throws.
TypeRejeuJournal RejouerJournal(const std::string& Base);

// The writer of one base's log, owned by the write-through. Every operation throws
// plateforme::EErreurFlux when the file fails; the caller then falls back to flushing the tables.
class TJournalEcritures {
 public:
  // Creates (owner-only) or takes the log of Base, which must hold nothing to replay, with a header
  // of a new generation, flushed.
  void Ouvrir(const std::string& Base);
  bool Ouvert() const { return FFlux.Ouvert(); }
  const std::string& Base() const { return FBase; }

  // A row of the turn into the batch in memory.
  void Ajouter(std::string_view Extension, uint32_t Slot, std::span<const uint8_t> Ligne);
  bool LotEnCours() const { return FLignes > 0; }
  // Where the batch in memory stands, and the batch cut back there (a request undone): its rows after
  // the mark are never sealed; bytes of them already in the file are written over by the next ones.
  struct TypeMarque {
    size_t Octets = 0;
    uint32_t Lignes = 0;
  };
  TypeMarque Marque() const { return {FLot.size(), FLignes}; }
  void RevenirA(TypeMarque Marque);
  // Writes what the batch holds and not yet written, sealed when Sceller, and flushes the log when
  // Synchroniser.
  void Ecrire(bool Sceller, bool Synchroniser);
  // The batches written since the log was last emptied, and its size.
  uint32_t Lots() const { return FLots; }
  uint64_t Taille() const { return FFin; }
  // Once the table files hold every batch, flushed: the log emptied (a header of the next
  // generation, flushed).
  void Vider();
  // The log closed and removed (the table files hold everything, flushed).
  void Supprimer();
  // The log closed, kept as it is (a later opening replays it).
  void Fermer();

 private:
  plateforme::TFluxFichier FFlux;
  std::string FBase;
  uint32_t FGeneration = 0;
  uint64_t FFin = 0;              // where the next bytes go
  std::vector<uint8_t> FLot;      // the batch being made
  size_t FEcrits = 0;             // its bytes already in the file
  uint32_t FLignes = 0, FLots = 0;
};
