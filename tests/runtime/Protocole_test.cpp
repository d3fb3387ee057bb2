#include "runtime/Protocole.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <string>

#include "platform/Reglages.h"
#include "runtime/Chiffrement.h"
#include "tests/platform/DossierTemporaire.h"

namespace {

class Codage : public TEssaiAvecReglages {};

TEST(Protocole, GenresDeProcessus) {
  EXPECT_EQ(GP_Inconnu, 0);
  EXPECT_EQ(GP_Serveur, 2);
  EXPECT_EQ(GP_ServiceWeb, 6);
}

// Pinned: codes made by one peer are read by every other.
TEST(Protocole, CodeFixeParLHeureEtLaCle) {
  EXPECT_EQ(ChaineEnHexa(CoderTexte("admin", "0386", 32, 45678.25)),
            "F34CB10F88226905A431C2526C9DE47EB5C0C3B81494D763843CD86CCF45E47F4CC98C39");
  EXPECT_EQ(ChaineEnHexa(CoderTexte("s\xE9"
                                    "cret",
                                    "0697", 12, 45678.25)),
            "F349B00EF6EB58DA37B1D11F20AE2D45");
  // Under the prefix: the text, a character 0, then the days of the stamp as filler.
  const std::string Code = CoderTexte("admin", "0386", 32, 45678.25);
  EXPECT_EQ(TEncryption::Crypter(Code, 4).substr(4),
            std::string("admin\0", 6) + "45678456784567845678456784");
}

TEST(Protocole, DeuxCodagesDifferentsSeDecodentPareil) {
  const std::string A = CoderTexte("dupont", "0386", 32, 45678.25);
  const std::string B = CoderTexte("dupont", "0386", 32, 45678.2500001);
  const std::string C = CoderTexte("dupont", "9999", 32, 45678.25);
  EXPECT_NE(A, B);
  EXPECT_NE(A, C);
  for (const std::string& Code : {A, B, C}) EXPECT_EQ(DecoderTexte(Code), "dupont");
  EXPECT_EQ(DecoderTexte(""), "");
}

TEST_F(Codage, LongueursEtAllerRetour) {
  struct Cas {
    std::string Texte;
    std::string LoginRelu;
    std::string MotDePasseRelu;
  };
  const std::string Long(40, 'L');
  const Cas Cas[] = {
      {"", "", ""},
      {"a", "a", "a"},
      {"Fran\xE7ois", "Fran\xE7ois", "Fran\xE7ois"},
      {std::string(12, 'm'), std::string(12, 'm'), std::string(12, 'm')},
      {std::string(13, 'm'), std::string(13, 'm'), std::string(12, 'm')},
      {Long, Long.substr(0, 32), Long.substr(0, 12)},
  };
  for (const auto& C : Cas) {
    const TLogin Login(C.Texte);
    const TMotDePasse MotDePasse(C.Texte);
    EXPECT_EQ(Login.Code().size(), 36u) << C.Texte;
    EXPECT_EQ(MotDePasse.Code().size(), 16u) << C.Texte;
    EXPECT_EQ(Login.GetTexte(), C.LoginRelu);
    EXPECT_EQ(MotDePasse.GetTexte(), C.MotDePasseRelu);
  }
  EXPECT_EQ(TCustomCodage().Code(), "");
  EXPECT_EQ(TCustomCodage().GetTexte(), "");
}

TEST_F(Codage, CodeRepris) {
  TLogin Login("dupont");
  TLogin Copie;
  Copie.SetCode(Login.Code());
  EXPECT_EQ(Copie.GetTexte(), "dupont");
  Copie.SetTexte("durand");
  EXPECT_NE(Copie.Code(), Login.Code());
  EXPECT_EQ(Copie.GetTexte(), "durand");
}

TEST_F(Codage, ClesParDefautDepuisLesReglages) {
  EXPECT_EQ(TLogin().CleParDefaut(), "0386");
  EXPECT_EQ(TMotDePasse().CleParDefaut(), "0697");
  using plateforme::TypeValeurReglage;
  plateforme::EcrireValeurReglage(plateforme::TypeNiveauReglages::Machine, CheminReglagesChiffrement,
                                  "Cle Login", TypeValeurReglage::Chaine("4242"));
  plateforme::EcrireValeurReglage(plateforme::TypeNiveauReglages::Machine, CheminReglagesChiffrement,
                                  "Cle Codage", TypeValeurReglage::Chaine("abc"));
  EXPECT_EQ(TLogin().CleParDefaut(), "4242");
  EXPECT_EQ(TMotDePasse().CleParDefaut(), "0697");  // too short to make a prefix
  EXPECT_EQ(TLogin("x").GetTexte(), "x");
}

TEST(Protocole, ChaineDepuisTampon) {
  const std::array<uint8_t, 6> Champ = {3, 'a', 'b', 'c', 0, 'z'};
  EXPECT_EQ(TCustomCodage::ChaineDepuisTampon(Champ, 4), std::string("\x03"
                                                                     "abc\0\0",
                                                                     6));
  EXPECT_EQ(TCustomCodage::ChaineDepuisTampon(Champ, 5).size(), 7u);
  EXPECT_THROW(TCustomCodage::ChaineDepuisTampon(Champ, 6), std::invalid_argument);
}

}  // namespace
