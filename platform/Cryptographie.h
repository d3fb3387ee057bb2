// MD5 digests and the AES-128 block cipher, from OpenSSL's libcrypto.
//
// The system's string ciphers key AES-128 with the MD5 digest of a key text and encipher single
// 16-byte blocks (ECB, no padding). Only those primitives live here; the text forms built on them
// (hexadecimal, sealed form, scrambler) belong to runtime/Chiffrement.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace plateforme {

using TypeBloc16 = std::array<uint8_t, 16>;

// MD5 digest of the bytes of a text.
TypeBloc16 DigestMD5(std::string_view Octets);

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

}  // namespace plateforme
