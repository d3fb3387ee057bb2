// MD5 digests, the AES-128 block cipher and random bytes, from OpenSSL's libcrypto.
//
// The system's string ciphers key AES-128 with the MD5 digest of a key text and encipher single
// 16-byte blocks (ECB, no padding). Only those primitives live here; the text forms built on them
// (hexadecimal, sealed form, scrambler) belong to runtime/Chiffrement.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace plateforme {

using TypeBloc16 = std::array<uint8_t, 16>;

// MD5 digest of the bytes of a text.
TypeBloc16 DigestMD5(std::string_view Octets);

// Fills Taille bytes at Destination from the system's cryptographic generator (identifiers, keys).
// Throws std::runtime_error when the generator cannot give them.
void OctetsAleatoires(void* Destination, size_t Taille);

// AES-128 keyed once, enciphering or deciphering one 16-byte block at a time in ECB mode without
// padding. Throws std::runtime_error only when libcrypto itself fails (out of memory).
class TChiffreAES128 {
 public:
  explicit TChiffreAES128(const TypeBloc16& Cle);
  TChiffreAES128(const TChiffreAES128&) = delete;
  TChiffreAES128& operator=(const TChiffreAES128&) = delete;
  ~TChiffreAES128();

  TypeBloc16 Chiffrer(const TypeBloc16& Clair);
  TypeBloc16 Dechiffrer(const TypeBloc16& Chiffre);

 private:
  struct Contextes;
  std::unique_ptr<Contextes> FContextes;
};

// AES-128 in counter mode: keystream block i is the encryption of the counter block, which is then
// incremented as one 128-bit big-endian integer; data is XORed with the keystream, a final partial
// block using the first bytes of a keystream block. Each call starts from Compteur, so the same call
// deciphers. Entree and Sortie may be the same bytes. The key schedule is wiped before returning.
// Throws std::runtime_error only when libcrypto itself fails.
void ChiffrerAES128CTR(const TypeBloc16& Cle, const TypeBloc16& Compteur, const uint8_t* Entree,
                       uint8_t* Sortie, size_t Taille);

// The same counter mode keyed once: the key schedule is set up at construction and kept (wiped at
// destruction). A large call only sets the counter back to Compteur; a small one enciphers its counter
// blocks under the kept key, with no set-up at all. Many small blocks under one key (the frames of a
// connection) pay the set-up once. Throws std::runtime_error only when libcrypto itself fails.
class TChiffreAES128CTR {
 public:
  TChiffreAES128CTR(const TypeBloc16& Cle, const TypeBloc16& Compteur);
  TChiffreAES128CTR(const TChiffreAES128CTR&) = delete;
  TChiffreAES128CTR& operator=(const TChiffreAES128CTR&) = delete;
  ~TChiffreAES128CTR();

  // As ChiffrerAES128CTR (Cle, Compteur, Entree, Sortie, Taille).
  void Appliquer(const uint8_t* Entree, uint8_t* Sortie, size_t Taille);
  // Up to this size a call enciphers its counter blocks with the kept key and pays no set-up.
  static constexpr size_t TaillePetitBloc = 512;

 private:
  struct Contexte;
  std::unique_ptr<Contexte> FContexte;
  TypeBloc16 FCompteur;
};

}  // namespace plateforme
