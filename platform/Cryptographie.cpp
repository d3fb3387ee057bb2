#include "platform/Cryptographie.h"

#include <openssl/crypto.h>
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
  // One digest context kept per thread: EVP_Digest makes and frees one at each call, which weighs as
  // much as digesting a small frame.
  struct TContexteMD5 {
    EVP_MD_CTX* Contexte = EVP_MD_CTX_new();
    ~TContexteMD5() { EVP_MD_CTX_free(Contexte); }
  };
  thread_local TContexteMD5 Conserve;
  TypeBloc16 Digest{};
  unsigned int Longueur = 0;
  if (!Conserve.Contexte || EVP_DigestInit_ex(Conserve.Contexte, Md5(), nullptr) != 1 ||
      EVP_DigestUpdate(Conserve.Contexte, Octets.data(), Octets.size()) != 1 ||
      EVP_DigestFinal_ex(Conserve.Contexte, Digest.data(), &Longueur) != 1 || Longueur != Digest.size())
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
  // The same key in ECB mode: a small block's keystream is its counter blocks enciphered here, with
  // no set-up at all, where setting the counter-mode context back to its start costs more than the
  // block (libcrypto looks the parameters up by name at each reset).
  TypeContexte Blocs{EVP_CIPHER_CTX_new()};
};

TChiffreAES128CTR::TChiffreAES128CTR(const TypeBloc16& Cle, const TypeBloc16& Compteur)
    : FContexte(std::make_unique<Contexte>()), FCompteur(Compteur) {
  if (!FContexte->Chiffrement || !FContexte->Blocs ||
      EVP_EncryptInit_ex(FContexte->Chiffrement.get(), Aes128Ctr(), nullptr, Cle.data(), Compteur.data()) != 1 ||
      EVP_EncryptInit_ex(FContexte->Blocs.get(), Aes128Ecb(), nullptr, Cle.data(), nullptr) != 1)
    throw std::runtime_error("AES-128-CTR key set-up failed");
  EVP_CIPHER_CTX_set_padding(FContexte->Blocs.get(), 0);
}

TChiffreAES128CTR::~TChiffreAES128CTR() = default;

void TChiffreAES128CTR::Appliquer(const uint8_t* Entree, uint8_t* Sortie, size_t Taille) {
  if (Taille <= TaillePetitBloc) {
    // The counter blocks from FCompteur, the 128 bits incremented big-endian as counter mode does.
    alignas(16) uint8_t Flot[TaillePetitBloc];
    const size_t Blocs = (Taille + 15) / 16;
    uint64_t Haut = 0, Bas = 0;
    for (size_t i = 0; i < 8; ++i) {
      Haut = Haut << 8 | FCompteur[i];
      Bas = Bas << 8 | FCompteur[i + 8];
    }
    for (size_t b = 0; b < Blocs; ++b) {
      for (size_t i = 0; i < 8; ++i) {
        Flot[16 * b + i] = static_cast<uint8_t>(Haut >> (56 - 8 * i));
        Flot[16 * b + 8 + i] = static_cast<uint8_t>(Bas >> (56 - 8 * i));
      }
      if (++Bas == 0) ++Haut;
    }
    int Longueur = 0;
    const int Octets = static_cast<int>(16 * Blocs);
    if (Blocs > 0 && (EVP_EncryptUpdate(FContexte->Blocs.get(), Flot, &Longueur, Flot, Octets) != 1 ||
                      Longueur != Octets))
      throw std::runtime_error("AES-128-CTR encryption failed");
    // Entree and Sortie may be the same bytes: each byte is read before it is written.
    for (size_t i = 0; i < Taille; ++i) Sortie[i] = Entree[i] ^ Flot[i];
    OPENSSL_cleanse(Flot, sizeof Flot);
    return;
  }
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
