#include "runtime/Protocole.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Reglages.h"
#include "runtime/Chiffrement.h"
#include "runtime/Classes.h"
#include "runtime/Comparable.h"
#include "runtime/Serialisation.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/runtime/FormeOctets.h"
#include "tests/runtime/RegistresSauves.h"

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

// --- stream form and comparison ------------------------------------------------------------------

template <class TFormatter>
std::unique_ptr<TObjetInterfacable> Lu(const Octets& Flux) {
  TFluxMemoire Memoire(Flux.data(), Flux.size());
  TFormatter Formatter(&Memoire);
  auto Objet = Formatter.LireObjet();
  EXPECT_EQ(Formatter.Restant(), 0);
  return Objet;
}

// The code of "admin" pinned above, made at a fixed time.
const std::string CodeAdmin = CoderTexte("admin", "0386", 32, 45678.25);

// Pinned: the class name, "NIL", the code's length as a Cardinal, then the code as a block (which
// the sized formatter prefixes with its size).
TEST_F(Codage, FormeDansUnFlux) {
  TLogin Login;
  Login.SetCode(CodeAdmin);
  EXPECT_EQ(ObjetEcrit<TBinaryFormatter>(&Login), Ch("TLogin") + Ch("NIL") + Int32(36) + Brut(CodeAdmin));
  const Octets AvecTaille = Ch("TLogin") + Ch("NIL") + Int32(36) + Int32(36) + Brut(CodeAdmin);
  EXPECT_EQ(ObjetEcrit<TBinaryFormatterWithSize>(&Login), AvecTaille);
  TMotDePasse Vide;
  EXPECT_EQ(ObjetEcrit<TBinaryFormatterWithSize>(&Vide), Ch("TMotDePasse") + Ch("NIL") + Int32(0));

  auto Relu = Lu<TBinaryFormatterWithSize>(AvecTaille);
  auto* LoginRelu = dynamic_cast<TLogin*>(Relu.get());
  ASSERT_NE(LoginRelu, nullptr);
  EXPECT_EQ(LoginRelu->Code(), CodeAdmin);
  EXPECT_EQ(LoginRelu->GetTexte(), "admin");
}

// Each holder class is found by name from the unit's start, before any of its objects was written,
// and comes back as its own class with its code.
TEST_F(Codage, ClassesEnregistreesAuDemarrage) {
  const TRegistresSauves Registres;
  TGestionnaireNomsDeClasse::Finaliser();
  EXPECT_EQ(TGestionnaireNomsDeClasse::Chercher("TLogin"), nullptr);
  InitialiserUniteProtocole();
  const TMotDePasse MotDePasse(
      "s\xE9"
      "cret");
  const TCustomCodage Codage("abc");
  struct Cas {
    const char* Classe;
    std::string Code;
    const char* Texte;
  };
  const Cas Table[] = {
      {"TLogin", CodeAdmin, "admin"},
      {"TMotDePasse", MotDePasse.Code(),
       "s\xE9"
       "cret"},
      {"TCustomCodage", Codage.Code(), "abc"},
      {"TLogin", "", ""},
  };
  for (const Cas& C : Table) {
    const Octets Flux = Ch(C.Classe) + Ch("NIL") + Int32(static_cast<uint32_t>(C.Code.size())) + Brut(C.Code);
    auto Objet = Lu<TBinaryFormatter>(Flux);
    ASSERT_NE(Objet, nullptr) << C.Classe;
    EXPECT_EQ(Objet->NomClasse(), C.Classe);
    auto* Relu = dynamic_cast<TCustomCodage*>(Objet.get());
    ASSERT_NE(Relu, nullptr);
    EXPECT_EQ(Relu->Code(), C.Code);
    EXPECT_EQ(Relu->GetTexte(), C.Texte);
  }
}

// A length that the stream cannot hold is refused before anything is allocated, and the holder
// keeps its code.
TEST_F(Codage, FluxTronqueRefuse) {
  const Octets Entete = Ch("TLogin") + Ch("NIL");
  const Octets Refuses[] = {
      Entete + Int32(36) + Brut(CodeAdmin.substr(0, 10)),
      Entete + Int32(0xFFFFFFFF) + Brut(CodeAdmin),
      Entete + Int32(0x80000000) + Brut(CodeAdmin),
      Entete + Brut("\x24\x00"),
  };
  for (const Octets& Flux : Refuses) {
    EXPECT_THROW(Lu<TBinaryFormatter>(Flux), EErreurLectureFlux);
    EXPECT_THROW(Lu<TBinaryFormatterWithSize>(Flux), EErreurLectureFlux);
  }
  // The sized block must hold exactly the length given before it.
  EXPECT_THROW(Lu<TBinaryFormatterWithSize>(Entete + Int32(36) + Int32(35) + Brut(CodeAdmin)),
               EErreurLectureFlux);

  TLogin Login;
  Login.SetCode(CodeAdmin);
  const Octets Tronque = Int32(36) + Brut(CodeAdmin.substr(0, 35));
  TFluxMemoire Memoire(Tronque.data(), Tronque.size());
  TBinaryFormatter Formatter(&Memoire);
  EXPECT_THROW(Login.Lire(Formatter, nullptr), EErreurLectureFlux);
  EXPECT_EQ(Login.Code(), CodeAdmin);
}

// Holders compare by their clear texts, case significant, in the collation locale; the codes and
// the classes play no part.
TEST_F(Codage, Comparaison) {
  struct Cas {
    const char* A;
    const char* B;
    int Attendu;
  };
  const Cas Table[] = {
      {"dupont", "dupont", 0}, {"dupont", "Dupont", -1}, {"Dupont", "durand", -1},
      {"", "a", -1},           {"\xE9t\xE9", "ete", 1},  {"zoe", "Zo\xE9", -1},
  };
  for (const Cas& C : Table) {
    const TLogin A(C.A);
    const TMotDePasse B(C.B);
    EXPECT_EQ(TCustomComparable::Comparer(&A, &B, 0), C.Attendu) << C.A << " / " << C.B;
    EXPECT_EQ(TCustomComparable::Comparer(&B, &A, 0), -C.Attendu) << C.B << " / " << C.A;
  }
  TLogin Un, Deux;
  Un.SetCode(CoderTexte("x", "0386", 32, 45678.25));
  Deux.SetCode(CoderTexte("x", "0386", 32, 45679.5));
  EXPECT_NE(Un.Code(), Deux.Code());
  EXPECT_EQ(Un.CompareTo(&Deux, 0), 0);
  ASSERT_NE(Interroger<const IComparable>(static_cast<const TObjetInterfacable*>(&Un)), nullptr);

  // Another kind of object: the order of the references, the same both ways; null first.
  const TCustomSerializable Autre;
  const int8_t Ordre = Un.CompareTo(&Autre, 0);
  EXPECT_NE(Ordre, 0);
  EXPECT_EQ(TCustomComparable::Comparer(&Autre, &Un, 0), -Ordre);
  EXPECT_EQ(Un.CompareTo(nullptr, 0), 1);
}

}  // namespace
