#include "platform/Cryptographie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Hexa(const plateforme::TypeBloc16& Bloc) {
  std::string Texte;
  char Paire[3];
  for (uint8_t Octet : Bloc) {
    std::snprintf(Paire, sizeof Paire, "%02X", Octet);
    Texte += Paire;
  }
  return Texte;
}

plateforme::TypeBloc16 Bloc(const std::string& Texte) {
  plateforme::TypeBloc16 Resultat{};
  for (size_t i = 0; i < 16; ++i) Resultat[i] = static_cast<uint8_t>(Texte[i]);
  return Resultat;
}

TEST(Cryptographie, DigestMD5) {
  EXPECT_EQ(Hexa(plateforme::DigestMD5("")), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Hexa(plateforme::DigestMD5("abc")), "900150983CD24FB0D6963F7D28E17F72");
}

// Golden blocks from `openssl enc -aes-128-ecb -nopad -K <MD5 of the key text>`.
TEST(Cryptographie, AES128SurLaCleMD5CommeOpenSSL) {
  struct Cas {
    const char* CleTexte;  // Windows-1252 bytes
    const char* Clair;
    const char* Chiffre;
  };
  const Cas Cas[] = {
      {"0697", "0123456789ABCDEF", "6440007E5D9E5137A9675468D0D758E9"},
      {"0697", "Bonjour Corvala!", "2D84F4B9A3CB38BB0951DEABBF1CFF7E"},
      {"Cl\xE9 secr\xE8te", "0123456789ABCDEF", "A03A2339DD04BA19703D7AB6482A8E8A"},
      {"Cl\xE9 secr\xE8te", "Bonjour Corvala!", "B84AC1C75B750F3C07C499D710EEF65D"},
  };
  for (const auto& C : Cas) {
    plateforme::TChiffreAES128 Chiffre(plateforme::DigestMD5(C.CleTexte));
    const plateforme::TypeBloc16 Resultat = Chiffre.Chiffrer(Bloc(C.Clair));
    EXPECT_EQ(Hexa(Resultat), C.Chiffre) << C.CleTexte << " / " << C.Clair;
    EXPECT_EQ(Chiffre.Dechiffrer(Resultat), Bloc(C.Clair));
  }
}

}  // namespace

// Two draws of 32 bytes agree with a chance of 2^-256; a request larger than one piece of the
// generator is filled to its end.
TEST(Cryptographie, OctetsAleatoires) {
  std::array<uint8_t, 32> A{}, B{};
  plateforme::OctetsAleatoires(A.data(), A.size());
  plateforme::OctetsAleatoires(B.data(), B.size());
  EXPECT_NE(A, B);
  std::vector<uint8_t> Grand((1 << 20) + 17, 0);
  plateforme::OctetsAleatoires(Grand.data(), Grand.size());
  EXPECT_FALSE(std::all_of(Grand.end() - 16, Grand.end(), [](uint8_t o) { return o == 0; }));
  plateforme::OctetsAleatoires(nullptr, 0);
}
