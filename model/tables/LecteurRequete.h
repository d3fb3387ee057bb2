// The one way a command handler reads the data of a request.
//
// A request's data come from a peer: any size, any bytes. Every family dispatcher and handler reads
// them through a `TLecteurRequete`, in order, each read checked against the size the request
// announced; none casts the data to a structure or reads at an offset of its own. A read that would
// pass the end throws `EErreurRequete`, which the central dispatcher answers with False (status 0), so
// a short request changes nothing provided the handler reads all its parameters before it changes
// anything, as every handler does. Values are little-endian, at the layout's offsets, whatever the
// host.
//
// The reader is also where a value is checked for what its type allows, once for every family: a
// floating value that is no number, infinite or outside its field's range, and a short string whose
// text is not all there, throw as a short request does.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/Booleen.h"
#include "runtime/Domaine.h"

// A request whose data are shorter than what its command reads, or that holds an impossible count.
class EErreurRequete : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads Taille bytes at Parametre, from the first. A null Parametre reads as no byte at all, whatever
// Taille says. The bytes must outlive the reader and the spans it gives.
class TLecteurRequete {
 public:
  TLecteurRequete(const void* Parametre, uint32_t Taille);

  // The size of the data, the bytes read so far and those left.
  uint32_t Taille() const { return FTaille; }
  uint32_t Position() const { return FPosition; }
  uint32_t Restant() const { return FTaille - FPosition; }

  uint8_t Octet();
  // One byte, kept as read (02 stays 02), true when not 0.
  TypeBooleen Booleen();
  int32_t Entier();
  uint32_t Cardinal();
  // A date and time, the only floating values requests carry: days from 1899-12-30 as a double, a
  // date of years 1 to 9999 (`EstDateCalendrier`); NaN, the infinities and any other value throw. A
  // time of day is read the same way, its date part ignored by whoever uses it.
  double DateHeure();
  // The next N bytes.
  std::span<const uint8_t> Bloc(uint32_t N);
  // Every byte left (none at the end).
  std::span<const uint8_t> Reste();

  // A short string field of Largeur characters: a length byte, then Largeur bytes of which the length
  // first are the text. A length above Largeur is cut to it; the text must then be all there (a
  // length byte announcing more than the bytes that follow throws), and the field may end with the
  // data after its text (a peer may send the last field cut so): the reader passes the field's bytes
  // that are present.
  std::string ChaineCourte(uint32_t Largeur);
  // A short string field whose text must be whole: the length byte, cut to Largeur, then that many
  // characters, which must all be present (throws otherwise). With ChampComplet the field's Largeur
  // character bytes are passed whatever the length, for the field that follows it at a fixed offset.
  std::string ChaineCourteEntiere(uint32_t Largeur, bool ChampComplet);

  // A week domain, 7 bytes, with the bits that stand for no week (0 and 53 to 55) cleared.
  TypeDomaineHebdomadaire Domaine();
  // A week domain, 7 bytes, every bit kept (the lock domain sets bit 0 itself).
  TypeDomaineHebdomadaire DomaineBrut();

  // A set: an Int32 count, then that many Int32 values. The count is checked against the bytes left
  // before anything is allocated; a negative count is refused.
  std::vector<int32_t> Ensemble();

 private:
  // The next N bytes, the position past them; throws when fewer are left.
  const uint8_t* Prendre(uint32_t N, const char* Quoi);

  const uint8_t* FDonnees;
  uint32_t FTaille;
  uint32_t FPosition = 0;
};
