/*
 * Enciphers a byte block into a self-describing body and turns it back. A caller sets kind, key,
 * direction and source, sizes its buffer with TailleResultat, then calls Executer, which goes to
 * Chiffrer or Dechiffrer; the two functions at the end wrap that order for a single AES body. Both
 * directions share the work area and the table of prepared ciphers, so one instance cannot serve
 * two calls at once.
 */
#include "network/CryptageClientServeur.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/Cryptographie.h"
#include "runtime/Octets.h"

TClassCryptageClientServeur::TClassCryptageClientServeur() {
  DefinirSourceAleatoire(nullptr);
}

namespace {

// The system's generator drawn a page at a time: a frame needs only a few bytes, and each call of
// the generator costs far more than the bytes.
class TReserveAleatoire {
 public:
  // When too little is left, the remainder is dropped and the whole page drawn anew: at position
  // 4090, a request for 16 bytes finds 6, refills all 4096 and serves bytes 0 to 15.
  void Tirer(uint8_t* Destination, size_t Taille) {
    if (Taille > FOctets.size()) {
      plateforme::OctetsAleatoires(Destination, Taille);
      return;
    }
    if (FOctets.size() - FPosition < Taille) {
      plateforme::OctetsAleatoires(FOctets.data(), FOctets.size());
      FPosition = 0;
    }
    std::memcpy(Destination, FOctets.data() + FPosition, Taille);
    // Bytes handed out are not kept.
    std::memset(FOctets.data() + FPosition, 0, Taille);
    FPosition += Taille;
  }

 private:
  std::array<uint8_t, 4096> FOctets{};
  size_t FPosition = 4096;
};

constexpr size_t MaxClesAES = 512;

}  // namespace

// The reserve is held by a shared pointer because std::function needs a copyable callable; copies
// then draw from one reserve and do not hand out the same bytes twice.
void TClassCryptageClientServeur::DefinirSourceAleatoire(TypeSourceAleatoire Source) {
  if (Source)
    FSourceAleatoire = std::move(Source);
  else
    FSourceAleatoire = [Reserve = std::make_shared<TReserveAleatoire>()](uint8_t* Destination, size_t Taille) {
      Reserve->Tirer(Destination, Taille);
    };
}

// Each round draws what is still missing, at most 32 bytes: with 16 wanted and one 255 among them,
// 15 are kept and a second round draws 1. A source giving nothing but 255 would never end the
// loop.
void TClassCryptageClientServeur::Aleatoires(uint8_t* Destination, size_t Taille) {
  // Values 0..254 without bias: a 255 is drawn again.
  size_t Remplis = 0;
  uint8_t Tirage[32];
  while (Remplis < Taille) {
    const size_t n = std::min(sizeof Tirage, Taille - Remplis);
    FSourceAleatoire(Tirage, n);
    for (size_t i = 0; i < n && Remplis < Taille; ++i)
      if (Tirage[i] != 255) Destination[Remplis++] = Tirage[i];
  }
}

bool TClassCryptageClientServeur::CorpsValide(const uint8_t* Corps, size_t Taille) {
  // The minimum of 40 comes first: it makes the header readable below and keeps the subtraction
  // from wrapping.
  if (Taille < TailleEntete + TailleBloc || (Taille - TailleEntete) % TailleBloc != 0) return false;
  const uint32_t T = LireLE<uint32_t>(Corps + 16);
  const uint32_t P = LireLE<uint32_t>(Corps + 20);
  return T == Taille && P <= T - TailleEntete;
}

void TClassCryptageClientServeur::DefinirSource(const void* Donnees, size_t Taille) {
  FSource = static_cast<const uint8_t*>(Donnees);
  FTailleSource = Taille;
  FDigestConnu = false;
}

void TClassCryptageClientServeur::DefinirSource(const void* Donnees, size_t Taille,
                                                const std::array<uint8_t, 16>& Digest) {
  DefinirSource(Donnees, Taille);
  FDigestSource = Digest;
  FDigestConnu = true;
}

size_t TClassCryptageClientServeur::TailleResultat() const {
  if (Action == Action_Cryptage) return TailleCorps(FTailleSource);
  if (!CorpsValide(FSource, FTailleSource)) return 0;
  return LireLE<uint32_t>(FSource + 20);
}

// With the limit at 50, the 51st smaller call in a row still uses the large area but zeroes the
// recorded size, and the 52nd, whatever its size, allocates an area of its own. A call that needs
// the recorded size or more restarts the count.
void TClassCryptageClientServeur::PreparerZone(size_t c) {
  if (c >= FTailleEnregistree) {
    FAppelsPlusPetits = 0;
    if (c != FTailleEnregistree) {
      // A new area rather than a resize: the old bytes are not carried over.
      std::vector<uint8_t>(c).swap(FZoneTravail);
      FTailleEnregistree = c;
    }
    return;
  }
  // Frames of similar sizes reuse one area; a long run of smaller ones gives the memory back at
  // the next call.
  if (++FAppelsPlusPetits > LimitePourReallocationMemoire) FTailleEnregistree = 0;
}

void TClassCryptageClientServeur::AppliquerAES(const uint8_t* Entree, uint8_t* Sortie, size_t Taille) {
  auto Trouvee = FClesAES.find(Clef);
  if (Trouvee == FClesAES.end()) {
    if (FClesAES.size() >= MaxClesAES) FClesAES.clear();
    const plateforme::TypeBloc16 Cle = plateforme::DigestMD5(Clef);
    const plateforme::TypeBloc16 Compteur = plateforme::TChiffreAES128(Cle).Chiffrer(plateforme::TypeBloc16{});
    Trouvee = FClesAES.emplace(Clef, std::make_unique<plateforme::TChiffreAES128CTR>(Cle, Compteur)).first;
  }
  Trouvee->second->Appliquer(Entree, Sortie, Taille);
}

bool TClassCryptageClientServeur::Executer(uint8_t* Sortie) {
  return Action == Action_Cryptage ? Chiffrer(Sortie) : Dechiffrer(Sortie);
}

bool TClassCryptageClientServeur::Chiffrer(uint8_t* Sortie) {
  const size_t P = FTailleSource;
  const size_t T = TailleCorps(P);
  const size_t c = T - TailleEntete;
  uint8_t Remplissage[TailleBloc];
  Aleatoires(Remplissage, sizeof Remplissage);
  if (IgnorerLeMD5DuFlux) {
    Aleatoires(Sortie, TailleBloc);
  } else if (FDigestConnu) {
    std::memcpy(Sortie, FDigestSource.data(), FDigestSource.size());
  } else {
    const auto Digest = plateforme::DigestMD5(
        std::string_view(reinterpret_cast<const char*>(FSource), P));
    std::memcpy(Sortie, Digest.data(), Digest.size());
  }
  EcrireLE<uint32_t>(Sortie + 16, static_cast<uint32_t>(T));
  EcrireLE<uint32_t>(Sortie + 20, static_cast<uint32_t>(P));
  if (GenreCryptage == Genre_Cryptage_AES) {
    PreparerZone(c);
    // The padding is the tail of the random block under the plaintext.
    std::memcpy(FZoneTravail.data() + c - TailleBloc, Remplissage, TailleBloc);
    // For P = 20, T is 56 and c is 32: the random block fills bytes 16 to 31, the plaintext then
    // covers 0 to 19, and 12 random bytes remain as padding. The reverse copy order would
    // overwrite the end of the plaintext.
    if (P) std::memcpy(FZoneTravail.data(), FSource, P);
    AppliquerAES(FZoneTravail.data(), Sortie + TailleEntete, c);
  } else {
    // A clear body carries nothing but the plaintext: its padding is zeros.
    std::memset(Sortie + TailleEntete, 0, c);
    if (P) std::memcpy(Sortie + TailleEntete, FSource, P);
  }
  return true;
}

bool TClassCryptageClientServeur::Dechiffrer(uint8_t* Sortie) {
  if (!CorpsValide(FSource, FTailleSource)) return false;
  const size_t c = FTailleSource - TailleEntete;
  const size_t P = LireLE<uint32_t>(FSource + 20);
  if (GenreCryptage == Genre_Cryptage_AES) {
    PreparerZone(c);
    // The cipher yields c bytes, padding included, while Sortie need only have room for P: hence
    // the work area.
    AppliquerAES(FSource + TailleEntete, FZoneTravail.data(), c);
    if (P) std::memcpy(Sortie, FZoneTravail.data(), P);
  } else if (P) {
    std::memcpy(Sortie, FSource + TailleEntete, P);
  }
  if (IgnorerLeMD5DuFlux) return true;
  // The digest covers the P plaintext bytes, which are already in Sortie: on False the caller must
  // discard them.
  const auto Digest = plateforme::DigestMD5(std::string_view(reinterpret_cast<const char*>(Sortie), P));
  return std::memcmp(Digest.data(), FSource, Digest.size()) == 0;
}

std::vector<uint8_t> ChiffrerCorpsAES(const std::string& Clef, const uint8_t* Clair, size_t Taille) {
  TClassCryptageClientServeur Cryptage;
  Cryptage.GenreCryptage = Genre_Cryptage_AES;
  Cryptage.Clef = Clef;
  Cryptage.Action = Action_Cryptage;
  Cryptage.DefinirSource(Clair, Taille);
  std::vector<uint8_t> Corps(Cryptage.TailleResultat());
  Cryptage.Executer(Corps.data());
  return Corps;
}

bool DechiffrerCorpsAES(const std::string& Clef, const uint8_t* Corps, size_t Taille, std::vector<uint8_t>& Clair) {
  Clair.clear();
  // Tested here because a result size of 0 is ambiguous: it stands for a refused body or for an
  // empty plaintext. Corps must not point into Clair, which is cleared and resized.
  if (!TClassCryptageClientServeur::CorpsValide(Corps, Taille)) return false;
  TClassCryptageClientServeur Cryptage;
  Cryptage.GenreCryptage = Genre_Cryptage_AES;
  Cryptage.Clef = Clef;
  Cryptage.Action = Action_Decryptage;
  Cryptage.DefinirSource(Corps, Taille);
  Clair.resize(Cryptage.TailleResultat());
  if (!Cryptage.Executer(Clair.data())) {
    Clair.clear();
    return false;
  }
  return true;
}
