// The frame cipher: a byte block turned into a cipher body and back.
//
// A cipher body is a 24-byte header (MD5 digest of the plaintext, total size T, plaintext size P, all
// little-endian) followed by the plaintext padded to whole 16-byte blocks and enciphered with
// AES-128 in counter mode: T = P - (P mod 16) + 40, the padding 1 to 16 random bytes. The key is the
// MD5 digest of the key text's bytes; the counter starts at the encryption of 16 zero bytes, at every
// call, so a body deciphers on its own whatever came before. Every peer of the product builds the
// same bytes from the same key text.
//
// A body read from a peer is checked before any use: its T must be the length received, at least
// 40, with T - 24 a multiple of 16, and P must fit in T - 24 (`CorpsValide`). `TailleResultat` and
// `Executer` refuse a body that fails the check, so a caller that skips it still reads nothing out
// of bounds.
//
// Random bytes (padding, an ignored digest) are 0..254, from the system's generator unless a test
// installs its own source. One instance serves a whole communication component; fresh ones serve
// the small login payloads. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Cryptographie.h"

enum TypeGenreCryptage : uint8_t { Genre_Cryptage_Aucun = 0, Genre_Cryptage_AES = 1 };
enum TypeActionCryptage : uint8_t { Action_Cryptage = 0, Action_Decryptage = 1 };

class TClassCryptageClientServeur {
 public:
  static constexpr size_t TailleEntete = 24;
  static constexpr size_t TailleBloc = 16;

  // Fills the bytes with random values; the frame cipher keeps only values 0..254 of them.
  using TypeSourceAleatoire = std::function<void(uint8_t* Destination, size_t Taille)>;

  TClassCryptageClientServeur();
  TClassCryptageClientServeur(const TClassCryptageClientServeur&) = delete;
  TClassCryptageClientServeur& operator=(const TClassCryptageClientServeur&) = delete;

  TypeGenreCryptage GenreCryptage = Genre_Cryptage_Aucun;  // AES, or a plain copy in the same layout
  std::string Clef;                                        // key text; its bytes make the AES key
  TypeActionCryptage Action = Action_Cryptage;             // direction of the next Executer
  bool IgnorerLeMD5DuFlux = false;  // no digest: random bytes written in its place, none checked
  uint32_t LimitePourReallocationMemoire = 50;  // smaller calls in a row before the work area shrinks

  // T for a plaintext of P bytes.
  static size_t TailleCorps(size_t TaillePlaintext) {
    return TaillePlaintext - TaillePlaintext % TailleBloc + TailleEntete + TailleBloc;
  }
  // Whether a body received whole, of Taille bytes, may be deciphered: its stated T is Taille, at
  // least 40, T - 24 a multiple of 16, and its stated P at most T - 24.
  static bool CorpsValide(const uint8_t* Corps, size_t Taille);

  // The block of the next Executer: the plaintext when enciphering, the body when deciphering. Not
  // copied: it must stay until Executer.
  void DefinirSource(const void* Donnees, size_t Taille);
  // The same, enciphering, with the plaintext's MD5 digest already known (one plaintext enciphered
  // under several keys is digested once).
  void DefinirSource(const void* Donnees, size_t Taille, const std::array<uint8_t, 16>& Digest);
  // Bytes the next Executer writes: T when enciphering, the body's P when deciphering (0 for a
  // body that fails `CorpsValide`).
  size_t TailleResultat() const;
  // Writes TailleResultat bytes at Sortie. Enciphering: True. Deciphering: the digest check (True
  // when IgnorerLeMD5DuFlux), False for a body that fails `CorpsValide`, nothing written then.
  bool Executer(uint8_t* Sortie);

  // Forgets the prepared cipher of a key text (a connection that goes, a key that changes).
  void OublierClef(const std::string& Clef) { FClesAES.erase(Clef); }
  // Key texts whose cipher is prepared, for the tests.
  size_t NombreClesPreparees() const { return FClesAES.size(); }

  // Installs the random source (null: the system's generator again).
  void DefinirSourceAleatoire(TypeSourceAleatoire Source);
  // The work area's size, for the tests of its reuse.
  size_t TailleZoneTravail() const { return FZoneTravail.size(); }

 private:
  // Random bytes 0..254.
  void Aleatoires(uint8_t* Destination, size_t Taille);
  // Sizes the work area for c bytes, reusing it for smaller needs until the limit.
  void PreparerZone(size_t c);
  void AppliquerAES(const uint8_t* Entree, uint8_t* Sortie, size_t Taille);
  bool Chiffrer(uint8_t* Sortie);
  bool Dechiffrer(uint8_t* Sortie);

  const uint8_t* FSource = nullptr;
  size_t FTailleSource = 0;
  bool FDigestConnu = false;
  std::array<uint8_t, 16> FDigestSource{};
  std::vector<uint8_t> FZoneTravail;
  size_t FTailleEnregistree = 0;  // the size the area was last sized to; 0 forces a new sizing
  uint32_t FAppelsPlusPetits = 0;
  TypeSourceAleatoire FSourceAleatoire;
  // The cipher of each key text met, keyed and with its first counter block, ready for the next
  // frame: the same for every frame of a connection, so set up once per key rather than at each
  // frame. A key is forgotten when its connection goes; all are when they grow past a few hundred.
  std::unordered_map<std::string, std::unique_ptr<plateforme::TChiffreAES128CTR>> FClesAES;
};

// The login's bodies: Clair enciphered (AES) under the key text Clef, `TailleResultat` bytes; and a
// body received whole deciphered under Clef, False with Clair empty when it is no such body (its
// form or its digest).
std::vector<uint8_t> ChiffrerCorpsAES(const std::string& Clef, const uint8_t* Clair, size_t Taille);
bool DechiffrerCorpsAES(const std::string& Clef, const uint8_t* Corps, size_t Taille, std::vector<uint8_t>& Clair);
