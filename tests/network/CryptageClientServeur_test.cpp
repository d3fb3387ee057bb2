#include "network/CryptageClientServeur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Cryptographie.h"
#include "runtime/Octets.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_cryptage_client_serveur {

namespace {

using Octets = std::vector<uint8_t>;

Octets Texte(std::string_view T) {
  return Octets(T.begin(), T.end());
}

Octets Executer(TClassCryptageClientServeur& Cryptage, const Octets& Source, bool* Resultat = nullptr) {
  Cryptage.DefinirSource(Source.data(), Source.size());
  Octets Sortie(Cryptage.TailleResultat());
  const bool Ok = Cryptage.Executer(Sortie.data());
  if (Resultat) *Resultat = Ok;
  return Sortie;
}

Octets Chiffrer(const std::string& Clef, const Octets& Clair, bool IgnorerMD5 = false) {
  TClassCryptageClientServeur Cryptage;
  Cryptage.GenreCryptage = Genre_Cryptage_AES;
  Cryptage.Clef = Clef;
  Cryptage.IgnorerLeMD5DuFlux = IgnorerMD5;
  return Executer(Cryptage, Clair);
}

Octets Dechiffrer(const std::string& Clef, const Octets& Corps, bool& Ok, bool IgnorerMD5 = false) {
  TClassCryptageClientServeur Cryptage;
  Cryptage.GenreCryptage = Genre_Cryptage_AES;
  Cryptage.Clef = Clef;
  Cryptage.Action = Action_Decryptage;
  Cryptage.IgnorerLeMD5DuFlux = IgnorerMD5;
  return Executer(Cryptage, Corps, &Ok);
}

TEST(CryptageClientServeur, TaillesDuCorps) {
  const struct {
    size_t P, T;
  } Cas[] = {{0, 40}, {1, 40}, {15, 40}, {16, 56}, {17, 56}, {31, 56}, {32, 72}};
  for (const auto& C : Cas) {
    const Octets Corps = Chiffrer("cl\xE9", Octets(C.P, 'x'));
    ASSERT_EQ(Corps.size(), C.T) << C.P;
    EXPECT_EQ(LireLE<uint32_t>(Corps.data() + 16), C.T) << C.P;
    EXPECT_EQ(LireLE<uint32_t>(Corps.data() + 20), C.P) << C.P;
  }
}

TEST(CryptageClientServeur, AllerRetourEtMauvaiseClef) {
  for (const size_t P : {0, 5, 16, 17, 31, 32, 1000}) {
    Octets Clair(P);
    for (size_t i = 0; i < P; ++i) Clair[i] = static_cast<uint8_t>(i * 7);
    const Octets Corps = Chiffrer("Cl\xE9 de session", Clair);
    bool Ok = false;
    EXPECT_EQ(Dechiffrer("Cl\xE9 de session", Corps, Ok), Clair) << P;
    EXPECT_TRUE(Ok) << P;
    // An empty plaintext has one digest whatever the key: nothing to tell a wrong key by.
    Dechiffrer("Autre cl\xE9", Corps, Ok);
    EXPECT_EQ(Ok, P == 0) << P;
  }
}

TEST(CryptageClientServeur, EmpreinteIgnoree) {
  const Octets Clair = Texte("seize octets...!");
  const Octets Corps = Chiffrer("k", Clair, /*IgnorerMD5=*/true);
  EXPECT_NE(std::vector<uint8_t>(Corps.begin(), Corps.begin() + 16),
            [&] {
              const auto D = plateforme::DigestMD5("seize octets...!");
              return Octets(D.begin(), D.end());
            }());
  bool Ok = false;
  EXPECT_EQ(Dechiffrer("k", Corps, Ok, /*IgnorerMD5=*/true), Clair);
  EXPECT_TRUE(Ok);
  Dechiffrer("k", Corps, Ok);
  EXPECT_FALSE(Ok);
}

// A random source that counts up from Depart, for bodies known in advance.
TClassCryptageClientServeur::TypeSourceAleatoire Compteur(uint8_t Depart) {
  return [Valeur = Depart](uint8_t* Destination, size_t Taille) mutable {
    for (size_t i = 0; i < Taille; ++i) Destination[i] = Valeur++;
  };
}

// The body built again from the block cipher alone: key = MD5 of the key text, counter = E(0),
// padding = the tail of the 16 random bytes, counter incremented big-endian over 16 bytes.
Octets CorpsAttendu(const std::string& Clef, const Octets& Clair, const Octets& Aleatoires16) {
  const size_t P = Clair.size();
  const size_t T = P - P % 16 + 40;
  Octets Zone(T - 24);
  std::copy(Aleatoires16.begin(), Aleatoires16.end(), Zone.end() - 16);
  std::copy(Clair.begin(), Clair.end(), Zone.begin());
  plateforme::TChiffreAES128 Bloc(plateforme::DigestMD5(Clef));
  plateforme::TypeBloc16 Compteur = Bloc.Chiffrer(plateforme::TypeBloc16{});
  for (size_t i = 0; i < Zone.size(); i += 16) {
    const auto Flot = Bloc.Chiffrer(Compteur);
    for (size_t j = 0; j < 16; ++j) Zone[i + j] ^= Flot[j];
    for (int k = 15; k >= 0 && ++Compteur[static_cast<size_t>(k)] == 0; --k) {
    }
  }
  Octets Corps(24);
  const auto Digest = plateforme::DigestMD5(std::string_view(reinterpret_cast<const char*>(Clair.data()), P));
  std::copy(Digest.begin(), Digest.end(), Corps.begin());
  EcrireLE<uint32_t>(Corps.data() + 16, static_cast<uint32_t>(T));
  EcrireLE<uint32_t>(Corps.data() + 20, static_cast<uint32_t>(P));
  Corps.insert(Corps.end(), Zone.begin(), Zone.end());
  return Corps;
}

TEST(CryptageClientServeur, CorpsConnuAvecUneSourceInjectee) {
  Octets Aleatoires16(16);
  for (size_t i = 0; i < 16; ++i) Aleatoires16[i] = static_cast<uint8_t>(0x40 + i);
  for (const size_t P : {0, 20, 48}) {
    Octets Clair(P);
    for (size_t i = 0; i < P; ++i) Clair[i] = static_cast<uint8_t>(0xA0 ^ i);
    TClassCryptageClientServeur Cryptage;
    Cryptage.GenreCryptage = Genre_Cryptage_AES;
    Cryptage.Clef = "0123456789ABCDEF0123456789ABCDEF";
    Cryptage.DefinirSourceAleatoire(Compteur(0x40));
    EXPECT_EQ(Executer(Cryptage, Clair), CorpsAttendu(Cryptage.Clef, Clair, Aleatoires16)) << P;
  }
}

// Golden bodies made by another implementation (Python's MD5 and the openssl command's AES-128 in
// ECB and CTR modes) from the key text "Cl\xE9" with the random bytes 0..15.
TEST(CryptageClientServeur, CorpsDOrConnus) {
  const struct {
    const char* Clair;
    const char* Corps;
  } Cas[] = {
      {"Bonjour", "EBC58AB2CB4848D04EC23D83F7DDF98528000000070000005A0131E1EC857F67BF713B968A6ACAD4"},
      {"Trente-trois octets de texte clair",
       "2AE4C9B811BFA2C6C18834676A74F23448000000220000004C1C3AE5F7952014C51758EEA608A7AF061BEBC86BAAF53C"
       "04089995EFBE798C2FED6DE88BF83CFCAF9051EE9B8DFB2A"},
  };
  for (const auto& C : Cas) {
    TClassCryptageClientServeur Cryptage;
    Cryptage.GenreCryptage = Genre_Cryptage_AES;
    Cryptage.Clef = "Cl\xE9";
    Cryptage.DefinirSourceAleatoire(Compteur(0));
    const Octets Corps = Executer(Cryptage, Texte(C.Clair));
    std::string Hexa;
    for (const uint8_t Octet : Corps) {
      static const char Chiffres[] = "0123456789ABCDEF";
      Hexa += Chiffres[Octet >> 4];
      Hexa += Chiffres[Octet & 15];
    }
    EXPECT_EQ(Hexa, C.Corps) << C.Clair;
  }
}

TEST(CryptageClientServeur, AleatoiresJamais255) {
  TClassCryptageClientServeur Cryptage;
  Cryptage.GenreCryptage = Genre_Cryptage_AES;
  Cryptage.IgnorerLeMD5DuFlux = true;
  Cryptage.Clef = "k";
  // Every other byte drawn is 255: the padding and the digest take only the others.
  Cryptage.DefinirSourceAleatoire([n = 0](uint8_t* Destination, size_t Taille) mutable {
    for (size_t i = 0; i < Taille; ++i, ++n) Destination[i] = (n % 2) ? 255 : static_cast<uint8_t>(n / 2);
  });
  const Octets Corps = Executer(Cryptage, Octets{});
  // The 16 padding bytes are 0..15, the 16 digest bytes 16..31.
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(Corps[i], 16 + i);
  Octets Remplissage(16);
  for (size_t i = 0; i < 16; ++i) Remplissage[i] = static_cast<uint8_t>(i);
  const Octets Attendu = CorpsAttendu("k", Octets{}, Remplissage);
  EXPECT_TRUE(std::equal(Attendu.begin() + 24, Attendu.end(), Corps.begin() + 24));
}

TEST(CryptageClientServeur, SansCryptageMemeDispositionEnClair) {
  TClassCryptageClientServeur Cryptage;  // Genre_Cryptage_Aucun
  const Octets Clair = Texte("en clair");
  const Octets Corps = Executer(Cryptage, Clair);
  ASSERT_EQ(Corps.size(), 40u);
  EXPECT_TRUE(std::equal(Clair.begin(), Clair.end(), Corps.begin() + 24));
  EXPECT_TRUE(std::all_of(Corps.begin() + 24 + 8, Corps.end(), [](uint8_t o) { return o == 0; }));
  Cryptage.Action = Action_Decryptage;
  bool Ok = false;
  EXPECT_EQ(Executer(Cryptage, Corps, &Ok), Clair);
  EXPECT_TRUE(Ok);
}

// The sizes of a body come from the peer: a body whose sizes are not those received deciphers to
// nothing and answers False.
TEST(CryptageClientServeur, CorpsMalFormesRefuses) {
  const Octets Bon = Chiffrer("k", Octets(20, 1));  // T = 56
  const struct {
    const char* Cas;
    size_t Taille;    // bytes handed over
    int64_t T, P;     // written into the header (-1: left as built)
  } Cas[] = {
      {"T above what was received", 56, 72, -1},
      {"T below what was received", 56, 40, -1},
      {"P past the body", 56, -1, 33},
      {"P huge", 56, -1, 0xFFFFFFFF},
      {"shorter than 40", 39, -1, -1},
      {"not whole blocks", 50, 50, 0},
  };
  for (const auto& C : Cas) {
    Octets Corps(Bon.begin(), Bon.begin() + static_cast<std::ptrdiff_t>(std::min(C.Taille, Bon.size())));
    if (Corps.size() >= 24) {
      if (C.T >= 0) EcrireLE<uint32_t>(Corps.data() + 16, static_cast<uint32_t>(C.T));
      if (C.P >= 0) EcrireLE<uint32_t>(Corps.data() + 20, static_cast<uint32_t>(C.P));
    }
    EXPECT_FALSE(TClassCryptageClientServeur::CorpsValide(Corps.data(), Corps.size())) << C.Cas;
    TClassCryptageClientServeur Cryptage;
    Cryptage.GenreCryptage = Genre_Cryptage_AES;
    Cryptage.Clef = "k";
    Cryptage.Action = Action_Decryptage;
    Cryptage.DefinirSource(Corps.data(), Corps.size());
    EXPECT_EQ(Cryptage.TailleResultat(), 0u) << C.Cas;
    EXPECT_FALSE(Cryptage.Executer(nullptr)) << C.Cas;
  }
  EXPECT_TRUE(TClassCryptageClientServeur::CorpsValide(Bon.data(), Bon.size()));
}

TEST(CryptageClientServeur, ZoneDeTravailRendueApres51PetitsAppels) {
  TClassCryptageClientServeur Cryptage;
  Cryptage.GenreCryptage = Genre_Cryptage_AES;
  Cryptage.Clef = "k";
  const Octets Grand(1000), Petit(10);
  Executer(Cryptage, Grand);
  EXPECT_EQ(Cryptage.TailleZoneTravail(), 1008u);
  for (int i = 0; i < 51; ++i) Executer(Cryptage, Petit);
  EXPECT_EQ(Cryptage.TailleZoneTravail(), 1008u);  // reused while the run of small calls lasts
  Executer(Cryptage, Petit);
  EXPECT_EQ(Cryptage.TailleZoneTravail(), 16u);
  // 50 small calls and a large one keep the large area.
  Executer(Cryptage, Grand);
  for (int i = 0; i < 50; ++i) Executer(Cryptage, Petit);
  Executer(Cryptage, Petit);
  EXPECT_EQ(Cryptage.TailleZoneTravail(), 1008u);
}

// One cipher serves every connection of a component, its key text changed before each frame: each
// body must be the one its own key makes, whichever keys came before.
TEST(CryptageClientServeur, UneInstanceAlterneEntreLesClefs) {
  const auto Corps = [](TClassCryptageClientServeur& Cryptage, const std::string& Clef) {
    Cryptage.GenreCryptage = Genre_Cryptage_AES;
    Cryptage.Action = Action_Cryptage;
    Cryptage.Clef = Clef;
    Cryptage.DefinirSourceAleatoire(Compteur(0));
    return Executer(Cryptage, Texte("Bonjour"));
  };
  TClassCryptageClientServeur Partage;
  for (int Tour = 0; Tour < 3; ++Tour)
    for (const std::string Clef : {"Cl\xE9", "autre clef", "", "Cl\xE9 "}) {
      TClassCryptageClientServeur Neuve;
      EXPECT_EQ(Corps(Partage, Clef), Corps(Neuve, Clef)) << Clef << " " << Tour;
    }
  // A body deciphers under its key only, the other keys met in between.
  Partage.Clef = "autre clef";
  const Octets Chiffre = Executer(Partage, Texte("Bonjour"));
  for (const std::string Clef : {"Cl\xE9", "autre clef"}) {
    Partage.Action = Action_Decryptage;
    Partage.Clef = Clef;
    Partage.DefinirSource(Chiffre.data(), Chiffre.size());
    Octets Clair(Partage.TailleResultat());
    EXPECT_EQ(Partage.Executer(Clair.data()), Clef == "autre clef") << Clef;
  }
}

}  // namespace

}  // namespace essai_cryptage_client_serveur
