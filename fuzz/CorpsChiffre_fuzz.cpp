// Arbitrary cipher bodies, as a hostile peer sends them, deciphered under a fixed key text; and
// arbitrary plaintexts enciphered then deciphered.
//
// The first byte chooses the settings: bit 0 the deciphering side ignores the digest, bit 1 the
// enciphering side does, bit 2 a plain copy instead of AES, bits 4-7 how many smaller calls in a row
// shrink the work area. The rest is deciphered as a body, then enciphered and deciphered back, by one
// object, so that its work area is reused between sizes. Any crash, leak, undefined behaviour or
// large allocation is a finding, and so is a broken rule of the cipher:
// - a body whose sizes are not those received gives no output and False;
// - a body read gives at most its own size, and True whenever the digest is ignored;
// - a plaintext enciphered then deciphered comes back equal, with True.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "network/CryptageClientServeur.h"

namespace {

constexpr char ClefFuzz[] = "clef-de-session-fuzz";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  if (Taille < 1) return 0;
  const uint8_t Choix = Donnees[0];
  const uint8_t* Octets = Donnees + 1;
  const size_t n = Taille - 1;

  TClassCryptageClientServeur Cryptage;
  Cryptage.GenreCryptage = (Choix & 4) ? Genre_Cryptage_Aucun : Genre_Cryptage_AES;
  Cryptage.Clef = ClefFuzz;
  Cryptage.LimitePourReallocationMemoire = Choix >> 4;

  // The input as a body received whole.
  Cryptage.Action = Action_Decryptage;
  Cryptage.IgnorerLeMD5DuFlux = (Choix & 1) != 0;
  Cryptage.DefinirSource(Octets, n);
  const bool Valide = TClassCryptageClientServeur::CorpsValide(Octets, n);
  std::vector<uint8_t> Clair(Cryptage.TailleResultat());
  if (!Valide && !Clair.empty()) __builtin_trap();
  if (Valide && Clair.size() > n - TClassCryptageClientServeur::TailleEntete) __builtin_trap();
  const bool Lu = Cryptage.Executer(Clair.data());
  if (!Valide && Lu) __builtin_trap();
  if (Valide && Cryptage.IgnorerLeMD5DuFlux && !Lu) __builtin_trap();

  // The login's helper agrees with the object on AES bodies.
  if (!(Choix & 4) && !(Choix & 1)) {
    std::vector<uint8_t> ClairAES;
    if (DechiffrerCorpsAES(ClefFuzz, Octets, n, ClairAES) != Lu) __builtin_trap();
    if (Lu && ClairAES != Clair) __builtin_trap();
  }

  // The input as a plaintext, there and back.
  Cryptage.Action = Action_Cryptage;
  Cryptage.IgnorerLeMD5DuFlux = (Choix & 2) != 0;
  Cryptage.DefinirSource(Octets, n);
  std::vector<uint8_t> Corps(Cryptage.TailleResultat());
  if (Corps.size() != TClassCryptageClientServeur::TailleCorps(n)) __builtin_trap();
  if (!Cryptage.Executer(Corps.data())) __builtin_trap();
  if (!TClassCryptageClientServeur::CorpsValide(Corps.data(), Corps.size())) __builtin_trap();

  Cryptage.Action = Action_Decryptage;
  Cryptage.IgnorerLeMD5DuFlux = (Choix & 2) != 0;
  Cryptage.DefinirSource(Corps.data(), Corps.size());
  std::vector<uint8_t> Retour(Cryptage.TailleResultat());
  if (Retour.size() != n) __builtin_trap();
  if (!Cryptage.Executer(Retour.data())) __builtin_trap();
  if (n && std::memcmp(Retour.data(), Octets, n) != 0) __builtin_trap();
  return 0;
}
