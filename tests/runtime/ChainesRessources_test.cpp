#include "runtime/ChainesRessources.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "runtime/ChaineUnicode.h"

namespace {

// The text of Symbole in DRC data as the dictionary reads it: after "<tab>symbol,<tab>\"", a
// backslash escapes the next character ("r" and "n" being the line breaks) up to the closing quote.
std::string LireTexteDRC(const std::string& DRC, std::string_view Symbole) {
  const std::string Debut = "\t" + std::string(Symbole) + ",\t\"";
  size_t P = DRC.find(Debut);
  if (P == std::string::npos) return "<absent>";
  P += Debut.size();
  std::string Texte;
  for (;;) {
    const size_t B = DRC.find('\\', P), Q = DRC.find('"', P);
    if (B == std::string::npos || Q < B) {
      Texte.append(DRC, P, Q - P);
      return Texte;
    }
    Texte.append(DRC, P, B - P);
    const char c = DRC[B + 1];
    Texte += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    P = B + 2;
  }
}

TEST(ChainesRessources, IdentifiantsDansLOrdreEtDRC) {
  TypeChaineRessource A{"Essai_RS_Simple", "Texte simple"};
  TypeChaineRessource B{"Essai_RS_Special_S", "Le \"fichier\" C:\\dossier\\%s\r\nligne 2\nfin\\"};
  TypeChaineRessource C{"Essai_RS_Vide", ""};
  {
    TRegistreChainesRessources Registre;
    TypeChaineRessource* const Premieres[] = {&A, &B};
    Registre.Enregistrer(Premieres);
    TypeChaineRessource* const Suivantes[] = {&C, &A};  // A is kept as it was
    Registre.Enregistrer(Suivantes);
    EXPECT_EQ(A.Identifiant, 64784);
    EXPECT_EQ(B.Identifiant, 64785);
    EXPECT_EQ(C.Identifiant, 64786);

    const std::string DRC = Registre.TexteDRC();
    EXPECT_EQ(DRC,
              "#define Essai_RS_Simple 64784\r\n"
              "#define Essai_RS_Special_S 64785\r\n"
              "#define Essai_RS_Vide 64786\r\n"
              "STRINGTABLE\r\n"
              "BEGIN\r\n"
              "\tEssai_RS_Simple,\t\"Texte simple\"\r\n"
              "\tEssai_RS_Special_S,\t\"Le \\\"fichier\\\" C:\\\\dossier\\\\%s\\r\\nligne 2\\nfin\\\\\"\r\n"
              "\tEssai_RS_Vide,\t\"\"\r\n"
              "END\r\n");
    for (const TypeChaineRessource* Chaine : {&A, &B, &C})
      EXPECT_EQ(LireTexteDRC(DRC, Chaine->Symbole), Chaine->Texte) << Chaine->Symbole;

    // A string belongs to one registry.
    TRegistreChainesRessources Autre;
    EXPECT_THROW(Autre.Enregistrer(Premieres), std::logic_error);
  }
  // A registry that ends gives its strings their identifier 0 back.
  EXPECT_EQ(A.Identifiant, 0);
  EXPECT_EQ(C.Identifiant, 0);
}

TEST(ChainesRessources, AuDelaDe65535LEnregistrementEchoue) {
  constexpr size_t Capacite = DernierIdentifiantChaineRessource - PremierIdentifiantChaineRessource + 1;
  std::vector<std::string> Symboles(Capacite + 1);
  std::vector<TypeChaineRessource> Chaines(Capacite + 1);
  std::vector<TypeChaineRessource*> Adresses;
  for (size_t i = 0; i < Chaines.size(); ++i) {
    Symboles[i] = "Essai_RS_" + std::to_string(i);
    Chaines[i] = {Symboles[i], "texte"};
    Adresses.push_back(&Chaines[i]);
  }
  TRegistreChainesRessources Registre;
  Registre.Enregistrer(std::span(Adresses).first(Capacite - 1));
  // Two more than room is left for: refused whole.
  EXPECT_THROW(Registre.Enregistrer(std::span(Adresses).last(2)), std::length_error);
  EXPECT_EQ(Chaines[Capacite - 1].Identifiant, 0);
  EXPECT_EQ(Registre.Chaines().size(), Capacite - 1);
  Registre.Enregistrer(std::span(Adresses).subspan(Capacite - 1, 1));
  EXPECT_EQ(Chaines[Capacite - 1].Identifiant, 65535);
}

// A loader standing for the dictionary: it answers the symbol in brackets.
class TChargeurEssai : public IChargeurChainesRessources {
 public:
  std::string ChargerChaineRessource(const TypeChaineRessource& Chaine) override {
    return "[" + std::string(Chaine.Symbole) + "]";
  }
};

TEST(ChainesRessources, ChargementParLeChargeurEnregistre) {
  const TypeChaineRessource A{"Essai_RS_Charge", "d\xE9" "clar\xE9"};
  IChargeurChainesRessources* const Ancien = ChargeurChainesRessources();
  EnregistrerChargeurChainesRessources(nullptr);
  EXPECT_EQ(ChargerChaineRessource(A), "d\xE9" "clar\xE9");
  TChargeurEssai Chargeur;
  EnregistrerChargeurChainesRessources(&Chargeur);
  EXPECT_EQ(ChargerChaineRessource(A), "[Essai_RS_Charge]");
  EnregistrerChargeurChainesRessources(Ancien);
}

TEST(ChainesRessources, RegistreDuProgramme) {
  // The run-time units registered theirs at start: the program's DRC data names them.
  EXPECT_GE(ChaineUnicode_RS_PageDeCodeNonInstallee_D.Identifiant, PremierIdentifiantChaineRessource);
  EXPECT_EQ(LireTexteDRC(TexteDRC(), "ChaineUnicode_RS_PageDeCodeNonInstallee_D"),
            ChaineUnicode_RS_PageDeCodeNonInstallee_D.Texte);
}

TEST(ChainesRessources, MarqueurDeCle) {
  static constexpr const char* Jours[] = {CLE("TableJoursLundi"), CLE("TableJoursMardi")};
  EXPECT_STREQ(Jours[1], "TableJoursMardi");
}

}  // namespace
