#include "platform/Cryptographie.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

namespace plateforme {

namespace {

// The algorithms are fetched from the provider once: a fetch at each call (what EVP_md5() and
// EVP_aes_128_*() lead to) looks the name up under locks and weighs more than a small frame's work.
// Never freed: they live as long as the library.
const EVP_MD* Md5() {
  static const EVP_MD* const Algorithme = [] {
    const EVP_MD* A = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return A ? A : EVP_md5();
  }();
  return Algorithme;
}

const EVP_CIPHER* Aes128(const char* Nom, const EVP_CIPHER* (*Defaut)()) {
  const EVP_CIPHER* A = EVP_CIPHER_fetch(nullptr, Nom, nullptr);
  return A ? A : Defaut();
}

const EVP_CIPHER* Aes128Ctr() {
  static const EVP_CIPHER* const Algorithme = Aes128("AES-128-CTR", EVP_aes_128_ctr);
  return Algorithme;
}

const EVP_CIPHER* Aes128Ecb() {
  static const EVP_CIPHER* const Algorithme = Aes128("AES-128-ECB", EVP_aes_128_ecb);
  return Algorithme;
}

}  // namespace

TypeBloc16 DigestMD5(std::string_view Octets) {
  TypeBloc16 Digest{};
  unsigned int Longueur = 0;
  if (EVP_Digest(Octets.data(), Octets.size(), Digest.data(), &Longueur, Md5(), nullptr) != 1 ||
      Longueur != Digest.size())
    throw std::runtime_error("MD5 digest failed");
  return Digest;
}

namespace {

// Frees a cipher context of libcrypto.
struct TLiberateurContexte {
  void operator()(EVP_CIPHER_CTX* Contexte) const { EVP_CIPHER_CTX_free(Contexte); }
};
using TypeContexte = std::unique_ptr<EVP_CIPHER_CTX, TLiberateurContexte>;

}  // namespace

void OctetsAleatoires(void* Destination, size_t Taille) {
  auto* Octets = static_cast<unsigned char*>(Destination);
  // RAND_bytes takes an int count: large requests go in pieces.
  while (Taille > 0) {
    const int Morceau = static_cast<int>(std::min<size_t>(Taille, 1 << 20));
    if (RAND_bytes(Octets, Morceau) != 1) throw std::runtime_error("random bytes unavailable");
    Octets += Morceau;
    Taille -= static_cast<size_t>(Morceau);
  }
}

namespace {

void AppliquerCTR(EVP_CIPHER_CTX* Contexte, const uint8_t* Entree, uint8_t* Sortie, size_t Taille) {
  while (Taille > 0) {
    const int Morceau = static_cast<int>(std::min<size_t>(Taille, INT_MAX / 2));
    int Longueur = 0;
    if (EVP_EncryptUpdate(Contexte, Sortie, &Longueur, Entree, Morceau) != 1 || Longueur != Morceau)
      throw std::runtime_error("AES-128-CTR encryption failed");
    Entree += Morceau;
    Sortie += Morceau;
    Taille -= static_cast<size_t>(Morceau);
  }
}

}  // namespace

void ChiffrerAES128CTR(const TypeBloc16& Cle, const TypeBloc16& Compteur, const uint8_t* Entree,
                       uint8_t* Sortie, size_t Taille) {
  // libcrypto's counter mode increments the whole 16-byte block big-endian, as the frames need;
  // freeing the context cleanses its key schedule.
  const TypeContexte Contexte(EVP_CIPHER_CTX_new());
  if (!Contexte ||
      EVP_EncryptInit_ex(Contexte.get(), Aes128Ctr(), nullptr, Cle.data(), Compteur.data()) != 1)
    throw std::runtime_error("AES-128-CTR key set-up failed");
  AppliquerCTR(Contexte.get(), Entree, Sortie, Taille);
}

struct TChiffreAES128CTR::Contexte {
  TypeContexte Chiffrement{EVP_CIPHER_CTX_new()};
};

TChiffreAES128CTR::TChiffreAES128CTR(const TypeBloc16& Cle, const TypeBloc16& Compteur)
    : FContexte(std::make_unique<Contexte>()), FCompteur(Compteur) {
  if (!FContexte->Chiffrement ||
      EVP_EncryptInit_ex(FContexte->Chiffrement.get(), Aes128Ctr(), nullptr, Cle.data(), Compteur.data()) != 1)
    throw std::runtime_error("AES-128-CTR key set-up failed");
}

TChiffreAES128CTR::~TChiffreAES128CTR() = default;

void TChiffreAES128CTR::Appliquer(const uint8_t* Entree, uint8_t* Sortie, size_t Taille) {
  // Only the counter goes back to its start: the key schedule set up at construction stays.
  EVP_CIPHER_CTX* Contexte = FContexte->Chiffrement.get();
  if (EVP_EncryptInit_ex(Contexte, nullptr, nullptr, nullptr, FCompteur.data()) != 1)
    throw std::runtime_error("AES-128-CTR counter set-up failed");
  AppliquerCTR(Contexte, Entree, Sortie, Taille);
}

struct TChiffreAES128::Contextes {
  TypeContexte Chiffrement{EVP_CIPHER_CTX_new()};
  TypeContexte Dechiffrement{EVP_CIPHER_CTX_new()};
};

TChiffreAES128::TChiffreAES128(const TypeBloc16& Cle) : FContextes(std::make_unique<Contextes>()) {
  EVP_CIPHER_CTX* Chiffrement = FContextes->Chiffrement.get();
  EVP_CIPHER_CTX* Dechiffrement = FContextes->Dechiffrement.get();
  if (!Chiffrement || !Dechiffrement ||
      EVP_EncryptInit_ex(Chiffrement, Aes128Ecb(), nullptr, Cle.data(), nullptr) != 1 ||
      EVP_DecryptInit_ex(Dechiffrement, Aes128Ecb(), nullptr, Cle.data(), nullptr) != 1)
    throw std::runtime_error("AES-128 key set-up failed");
  EVP_CIPHER_CTX_set_padding(Chiffrement, 0);
  EVP_CIPHER_CTX_set_padding(Dechiffrement, 0);
}

TChiffreAES128::~TChiffreAES128() = default;

TypeBloc16 TChiffreAES128::Chiffrer(const TypeBloc16& Clair) {
  TypeBloc16 Sortie{};
  int Longueur = 0;
  // Without padding, ECB hands back each whole block at once: no final call is needed.
  if (EVP_EncryptUpdate(FContextes->Chiffrement.get(), Sortie.data(), &Longueur, Clair.data(), 16) != 1 ||
      Longueur != 16)
    throw std::runtime_error("AES-128 encryption failed");
  return Sortie;
}

TypeBloc16 TChiffreAES128::Dechiffrer(const TypeBloc16& Chiffre) {
  TypeBloc16 Sortie{};
  int Longueur = 0;
  if (EVP_DecryptUpdate(FContextes->Dechiffrement.get(), Sortie.data(), &Longueur, Chiffre.data(), 16) != 1 ||
      Longueur != 16)
    throw std::runtime_error("AES-128 decryption failed");
  return Sortie;
}

}  // namespace plateforme
