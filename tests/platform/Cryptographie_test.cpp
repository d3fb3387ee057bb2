#include "platform/Cryptographie.h"

#include <gtest/gtest.h>

#include <algorithm>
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

plateforme::TypeBloc16 BlocHexa(const char* Hexa) {
  plateforme::TypeBloc16 Resultat{};
  for (size_t i = 0; i < 16; ++i) Resultat[i] = static_cast<uint8_t>(std::stoi(std::string(Hexa + 2 * i, 2), nullptr, 16));
  return Resultat;
}

// The counter-mode example of NIST SP 800-38A (F.5.1), two blocks and a partial third.
TEST(Cryptographie, AES128CTRCommeLeNIST) {
  const auto Cle = BlocHexa("2B7E151628AED2A6ABF7158809CF4F3C");
  const auto Compteur = BlocHexa("F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF");
  const auto Clair1 = BlocHexa("6BC1BEE22E409F96E93D7E117393172A");
  const auto Clair2 = BlocHexa("AE2D8A571E03AC9C9EB76FAC45AF8E51");
  uint8_t Donnees[37];
  std::copy(Clair1.begin(), Clair1.end(), Donnees);
  std::copy(Clair2.begin(), Clair2.end(), Donnees + 16);
  for (int i = 32; i < 37; ++i) Donnees[i] = static_cast<uint8_t>(i);
  uint8_t Chiffre[37];
  plateforme::ChiffrerAES128CTR(Cle, Compteur, Donnees, Chiffre, sizeof Donnees);
  plateforme::TypeBloc16 Bloc1{}, Bloc2{};
  std::copy(Chiffre, Chiffre + 16, Bloc1.begin());
  std::copy(Chiffre + 16, Chiffre + 32, Bloc2.begin());
  EXPECT_EQ(Hexa(Bloc1), "874D6191B620E3261BEF6864990DB6CE");
  EXPECT_EQ(Hexa(Bloc2), "9806F66B7970FDFF8617187BB9FFFDFF");
  // The same call deciphers, in place.
  plateforme::ChiffrerAES128CTR(Cle, Compteur, Chiffre, Chiffre, sizeof Chiffre);
  EXPECT_TRUE(std::equal(Chiffre, Chiffre + 37, Donnees));
  // Keyed once, the cipher starts each call from the same counter: every call gives the same stream,
  // whatever the length of the call before (a partial block must not carry over).
  plateforme::TChiffreAES128CTR Garde(Cle, Compteur);
  for (const size_t Taille : {size_t{37}, size_t{5}, size_t{37}}) {
    uint8_t Sortie[37];
    Garde.Appliquer(Donnees, Sortie, Taille);
    plateforme::TypeBloc16 Debut{};
    std::copy(Sortie, Sortie + std::min<size_t>(Taille, 16), Debut.begin());
    EXPECT_EQ(Hexa(Debut).substr(0, 2 * std::min<size_t>(Taille, 16)),
              std::string("874D6191B620E3261BEF6864990DB6CE").substr(0, 2 * std::min<size_t>(Taille, 16)))
        << Taille;
  }
}

// The whole 128-bit counter carries: after FF..FF comes 00..00, and 00FF..FF becomes 0100..00.
TEST(Cryptographie, AES128CTRRetenueSurSeizeOctets) {
  const auto Cle = plateforme::DigestMD5("cl\xE9");
  plateforme::TChiffreAES128 Bloc(Cle);
  for (const char* Depart : {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "00FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"}) {
    const auto Compteur = BlocHexa(Depart);
    uint8_t Zeros[32] = {};
    uint8_t Flot[32];
    plateforme::ChiffrerAES128CTR(Cle, Compteur, Zeros, Flot, sizeof Zeros);
    auto Suivant = Compteur;
    for (int i = 15; i >= 0 && ++Suivant[static_cast<size_t>(i)] == 0; --i) {
    }
    const auto Attendu1 = Bloc.Chiffrer(Compteur);
    const auto Attendu2 = Bloc.Chiffrer(Suivant);
    EXPECT_TRUE(std::equal(Attendu1.begin(), Attendu1.end(), Flot)) << Depart;
    EXPECT_TRUE(std::equal(Attendu2.begin(), Attendu2.end(), Flot + 16)) << Depart;
  }
}

// The kept cipher gives the bytes of the one-shot one at every size, below and above the size where
// it changes its way (counter blocks under the kept key, or the counter-mode context set back), from
// counters whose low or whole half carries within the call, in place too.
TEST(Cryptographie, AES128CTRGardeCommeUnAppel) {
  const auto Cle = plateforme::DigestMD5("cl\xE9");
  constexpr size_t Petit = plateforme::TChiffreAES128CTR::TaillePetitBloc;
  std::vector<uint8_t> Clair(Petit + 40);
  for (size_t i = 0; i < Clair.size(); ++i) Clair[i] = static_cast<uint8_t>(i * 37 + 11);
  for (const char* Depart : {"000102030405060708090A0B0C0D0E0F", "0000000000000000FFFFFFFFFFFFFFFE",
                             "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"}) {
    const auto Compteur = BlocHexa(Depart);
    plateforme::TChiffreAES128CTR Garde(Cle, Compteur);
    for (const size_t Taille : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{48}, Petit - 1,
                                Petit, Petit + 1, Petit + 40}) {
      std::vector<uint8_t> Attendu(Taille), Obtenu(Taille);
      plateforme::ChiffrerAES128CTR(Cle, Compteur, Clair.data(), Attendu.data(), Taille);
      Garde.Appliquer(Clair.data(), Obtenu.data(), Taille);
      EXPECT_EQ(Obtenu, Attendu) << Depart << " / " << Taille;
      std::vector<uint8_t> EnPlace(Clair.begin(), Clair.begin() + static_cast<std::ptrdiff_t>(Taille));
      Garde.Appliquer(EnPlace.data(), EnPlace.data(), Taille);
      EXPECT_EQ(EnPlace, Attendu) << Depart << " / " << Taille << " in place";
    }
  }
}

TEST(Cryptographie, OctetsAleatoiresRemplissent) {
  std::string A(64, '\0'), B(64, '\0');
  plateforme::OctetsAleatoires(A.data(), A.size());
  plateforme::OctetsAleatoires(B.data(), B.size());
  EXPECT_NE(A, B);
  plateforme::OctetsAleatoires(nullptr, 0);
}

}  // namespace
