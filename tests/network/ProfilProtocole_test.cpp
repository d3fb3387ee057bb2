#include "runtime/ProfilProtocole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "network/CryptageClientServeur.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_profil_protocole {

namespace {

// A key text as both ends build it: the start, then each piece followed by the separator.
std::string CleTexte(const char* Debut, std::initializer_list<std::string> Pieces) {
  std::string Texte = Debut;
  for (const auto& Piece : Pieces) Texte += Piece + SeparateurCleTexte;
  return Texte;
}

std::string Majuscules(std::string Texte) {
  std::transform(Texte.begin(), Texte.end(), Texte.begin(), [](unsigned char c) { return std::toupper(c); });
  return Texte;
}

std::vector<uint8_t> Executer(const std::string& Clef, TypeActionCryptage Action, const std::vector<uint8_t>& Source,
                              bool& Ok) {
  TClassCryptageClientServeur Cryptage;
  Cryptage.GenreCryptage = Genre_Cryptage_AES;
  Cryptage.Clef = Clef;
  Cryptage.Action = Action;
  Cryptage.DefinirSource(Source.data(), Source.size());
  std::vector<uint8_t> Sortie(Cryptage.TailleResultat());
  Ok = Cryptage.Executer(Sortie.data());
  return Sortie;
}

// Only self-consistency can be checked: each key text deciphers what it enciphered, to the sizes
// that the answers are built for, and no other key text does.
TEST(ProfilProtocole, ChaqueCleTexteFaitUnAllerRetour) {
  const std::string Code = "ABC", Login = "dupont", MotDePasse = Majuscules("secret"),
                    MotDePasse2 = MarqueurSansMotDePasse;
  const std::string Cles[] = {
      CleTexte(DebutCleIdentification, {Code, Login}),
      CleTexte(DebutCleReponse, {Code, MotDePasse, Login, MotDePasse2}),
      CleTexte(DebutCleAuthentification, {Code, MotDePasse, Login, MotDePasse2}),
      std::string(TailleTexteCleSession, 'A'),
  };
  const size_t Tailles[] = {16, TailleDefiIdentification, 48, TailleCleSession};
  const size_t Corps[] = {TailleCorpsDemandeIdentification, TailleCorpsDefiIdentification,
                          TailleCorpsDemandeAuthentification, TailleCorpsCleSession};
  for (size_t i = 0; i < std::size(Cles); ++i) {
    std::vector<uint8_t> Clair(Tailles[i]);
    for (size_t j = 0; j < Clair.size(); ++j) Clair[j] = static_cast<uint8_t>(j * 13 + i);
    bool Ok = false;
    const auto Chiffre = Executer(Cles[i], Action_Cryptage, Clair, Ok);
    EXPECT_EQ(Chiffre.size(), Corps[i]) << i;
    EXPECT_EQ(Executer(Cles[i], Action_Decryptage, Chiffre, Ok), Clair) << i;
    EXPECT_TRUE(Ok) << i;
    for (size_t k = 0; k < std::size(Cles); ++k)
      if (k != i) {
        Executer(Cles[k], Action_Decryptage, Chiffre, Ok);
        EXPECT_FALSE(Ok) << i << " under " << k;
      }
  }
  EXPECT_EQ(TailleReponseIdentification, 95);
  EXPECT_EQ(TailleReponseAuthentification, 112);
  EXPECT_LE(TailleReponseIdentification, 539);
  EXPECT_LE(TailleReponseAuthentification, 559);
}

}  // namespace

}  // namespace essai_profil_protocole
