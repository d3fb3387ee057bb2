// The system's ways of hiding short texts: hexadecimal forms, a string cipher over AES-128 keyed by
// the MD5 digest of a key text (plain and sealed forms), the scrambler of the service command
// line, a 16-bit generator seeded by a text and the XOR stream cipher built on it.
//
// Every byte these produce is read back by another program of the product or by this one later,
// so the forms are fixed: AES-128 in ECB mode on single 16-byte blocks, key = MD5 of the key
// text's bytes, hexadecimal in upper case. The values the system leaves to each implementation
// (the scrambler's constant, rounds and round characters; the generator's starting words and
// table size) are chosen once, in runtime/ProfilProtocole.h, and every peer built here uses them.
//
// The built-in key texts are settings: machine level, then user level, under
// `CheminReglagesChiffrement`; their defaults are the built-in texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/ErreurConversion.h"

// Where the key texts are kept in the settings store.
inline constexpr char CheminReglagesChiffrement[] = "Software\\Veltoria\\Corvala\\Chiffrement";
// The key text named NomValeur: the machine setting, else the user setting, else Defaut. An empty
// setting, or a number, counts as absent.
std::string LireCleChiffrement(std::string_view NomValeur, std::string_view Defaut);

// Two hexadecimal characters, high nibble first, "0"-"9" and "A"-"F".
std::string OctetEnHexa(uint8_t Octet);
// Two hexadecimal characters per byte; empty for empty.
std::string ChaineEnHexa(std::string_view Texte);
// Each pair of characters (either case) read as one byte; an odd last character is ignored.
// Throws EErreurConversion on a pair that is not hexadecimal: test `EstHexa` first.
std::string HexaEnChaine(std::string_view Hexa);
// The value of a hexadecimal text of 1 to 8 digits as an Int32 ("FFFFFFFF" is -1); throws
// EErreurConversion otherwise.
int32_t HexaEnEntier(std::string_view Hexa);
// True when the length is even and every character is "0"-"9" or "A"-"F" (True for empty).
bool EstHexa(std::string_view Texte);
// The MD5 digest of the text's bytes in hexadecimal (32 characters).
std::string EmpreinteMD5(std::string_view Texte);

// One block of 16 characters enciphered under the key text, as 32 hexadecimal characters. A
// shorter block is completed with characters 0, a longer one cut to 16.
std::string CrypterBloc(std::string_view Cle, std::string_view Bloc);
// 32 hexadecimal characters (either case) deciphered, as 32 hexadecimal characters; empty when the
// argument is not 32 hexadecimal characters.
std::string DecrypterBloc(std::string_view Cle, std::string_view Hexa);
// 32 hexadecimal characters per block of 16 characters; a last partial block is padded with "0"
// characters. Empty for empty.
std::string CrypterChaine(std::string_view Texte, std::string_view Cle);
// The clear text with its padding; empty when the length is not a multiple of 32 or a character is
// not hexadecimal (either case).
std::string DecrypterChaine(std::string_view Hexa, std::string_view Cle);
// The sealed form: MD5 of (text + key) in hexadecimal, the text's length in 10 decimal digits,
// then `CrypterChaine` (text, key).
std::string CrypterChaineControlee(std::string_view Texte, std::string_view Cle);
// The clear text of a sealed form, or empty when its form, length or digest does not match (never
// an error, whatever the input).
std::string DecrypterChaineControlee(std::string_view Scelle, std::string_view Cle);

// Coder True: the text scrambled (hexadecimal). Coder False: the clear text of a scrambled text,
// empty when it is not one. The key is the setting "Cle Brouillage".
std::string BrouillerChaine(std::string_view Texte, bool Coder);

// The generator behind `TNombreAleatoire`: four 16-bit words, two counters and a table, in state of
// the calling thread. Class methods only.
class TGraineFibonacci {
 public:
  TGraineFibonacci() = delete;
  // Seeds from a text (its bytes), whatever came before.
  static void Initialiser(std::string_view Graine);
  // The next 16-bit number; a thread that never seeded is first seeded with the empty text.
  static uint16_t Suivant();
};

// The system's pseudo-random 16-bit numbers. Class methods only.
class TNombreAleatoire {
 public:
  TNombreAleatoire() = delete;
  static void Initialiser(std::string_view Graine) { TGraineFibonacci::Initialiser(Graine); }
  static uint16_t Suivant() { return TGraineFibonacci::Suivant(); }
};

// The XOR stream keyed by a text: byte 2m is XORed with the low byte and byte 2m + 1 with the high
// byte of the m-th number of the generator seeded with the key. Applying it twice restores the
// data. It reseeds the calling thread's generator.
class TZoneEncryption {
 public:
  explicit TZoneEncryption(std::string Cle) : FCle(std::move(Cle)) {}
  const std::string& Cle() const { return FCle; }
  // Enciphers (or deciphers) the bytes in place.
  void Crypter(std::span<uint8_t> Octets) const;
  void Crypter(std::string& Flux) const;

 private:
  std::string FCle;
};

// Class methods only.
class TEncryption {
 public:
  TEncryption() = delete;
  // The first LongueurCle characters unchanged; the rest passed through `TZoneEncryption` keyed
  // with them. The same call deciphers.
  static std::string Crypter(std::string_view Texte, uint16_t LongueurCle);
};

void InitialiserUniteChiffrement();
void FinaliserUniteChiffrement();
