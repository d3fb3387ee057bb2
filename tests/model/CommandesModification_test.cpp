#include "model/tables/CommandesModification.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/LecteurRequete.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_commandes_modification {

namespace {

// One call a recording dispatcher received.
struct TypeAppel {
  uint32_t Famille, Requete, Valeur, Taille;
  const void* Parametre;
};

std::vector<TypeAppel>& Appels() {
  static std::vector<TypeAppel> A;
  return A;
}
std::vector<std::string>& Traces() {
  static std::vector<std::string> T;
  return T;
}

bool Enregistrer(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  Appels().push_back({0, Requete, Valeur, Taille, Parametre});
  return Valeur == 1;
}
bool EnregistrerSites(uint32_t Famille, uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  Appels().push_back({Famille, Requete, Valeur, Taille, Parametre});
  return true;
}

// An operation that pushes its code, reads its parameters and fails before its pop.
bool LeverApresEmpilage(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  EmpilerCommande(Requete);
  EmpilerCommande(Requete + 1);  // a cascade
  TLecteurRequete Lecteur(Parametre, Taille);
  Lecteur.Entier();
  if (Valeur == 7) throw std::runtime_error("panne");
  Lecteur.DateHeure();  // more than a short request holds
  DepilerCommande();
  DepilerCommande();
  return true;
}

class CommandesModification : public testing::Test {
 protected:
  void SetUp() override {
    Appels().clear();
    Traces().clear();
    FTraceAvant = DefinirTraceTables([](std::string_view Ligne) { Traces().emplace_back(Ligne); });
  }
  void TearDown() override {
    RemplacerExecuteurFamille(0x00070000, nullptr);
    RemplacerExecuteurFamille(0x000A0000, nullptr);
    RemplacerExecuteurFamille(0x00190000, nullptr);
    RemplacerExecuteurSites(nullptr);
    DefinirTraceTables(FTraceAvant);
    ReinitialiserProfondeurCommandes();
  }

 private:
  TypeTraceTables FTraceAvant = nullptr;
};

// The table holds the families 0x01 to 0x36 in order, each with its table's name.
TEST_F(CommandesModification, LaTableDesFamilles) {
  const auto Familles = FamillesCommandes();
  ASSERT_EQ(Familles.size(), 0x36u);
  for (uint32_t i = 0; i < Familles.size(); ++i) EXPECT_EQ(Familles[i].Famille, (i + 1) << 16);
  EXPECT_STREQ(Familles[0x07 - 1].Table, "Ponderations");
  EXPECT_STREQ(Familles[0x1F - 1].Table, "Indisponibilites");
  EXPECT_STREQ(Familles[0x36 - 1].Table, "RelationsApportPeriode");
}

// Families with no case answer False and reach nobody, even with a dispatcher installed for every
// family that has one; a family reached gets its four arguments unchanged.
TEST_F(CommandesModification, ChaqueRequeteVaASaFamilleSeule) {
  RemplacerExecuteurFamille(0x00070000, Enregistrer);
  RemplacerExecuteurFamille(0x00190000, Enregistrer);
  EXPECT_EQ(RemplacerExecuteurFamille(0x00000000, Enregistrer), nullptr);  // refused: no family 0x00
  EXPECT_EQ(RemplacerExecuteurFamille(0x00370000, Enregistrer), nullptr);  // nor above 0x36
  RemplacerExecuteurSites(EnregistrerSites);
  const uint8_t Donnees[] = {1, 2, 3};
  for (uint32_t Requete : {0x80000000u, 0x800A0100u, 0x80370000u, 0x8FFF0000u, 0x80080100u, 0x80260000u})
    EXPECT_FALSE(ExecuterCommandeModification(Requete, 1, sizeof Donnees, Donnees)) << std::hex << Requete;
  EXPECT_TRUE(Appels().empty());
  EXPECT_EQ(ProfondeurCommandes(), 0u);

  EXPECT_TRUE(ExecuterCommandeModification(0x80070100, 1, sizeof Donnees, Donnees));
  EXPECT_FALSE(ExecuterCommandeModification(0x80190300, 0xFFFFFFFF, 0, nullptr));  // the dispatcher's False
  ASSERT_EQ(Appels().size(), 2u);
  EXPECT_EQ(Appels()[0].Requete, 0x80070100u);
  EXPECT_EQ(Appels()[0].Valeur, 1u);
  EXPECT_EQ(Appels()[0].Taille, 3u);
  EXPECT_EQ(Appels()[0].Parametre, Donnees);
  EXPECT_EQ(Appels()[1].Requete, 0x80190300u);
  EXPECT_EQ(Appels()[1].Valeur, 0xFFFFFFFFu);
  EXPECT_EQ(Appels()[1].Parametre, nullptr);
}

// The three families of the sites reach one dispatcher, given the family first.
TEST_F(CommandesModification, LesSitesRecoiventLaFamilleDAbord) {
  RemplacerExecuteurSites(EnregistrerSites);
  const uint8_t Donnees[] = {9};
  for (uint32_t Requete : {0x80300100u, 0x80310201u, 0x80320209u})
    EXPECT_TRUE(ExecuterCommandeModification(Requete, 42, sizeof Donnees, Donnees));
  ASSERT_EQ(Appels().size(), 3u);
  EXPECT_EQ(Appels()[0].Famille, 0x00300000u);
  EXPECT_EQ(Appels()[1].Famille, 0x00310000u);
  EXPECT_EQ(Appels()[1].Requete, 0x80310201u);
  EXPECT_EQ(Appels()[1].Valeur, 42u);
  EXPECT_EQ(Appels()[1].Taille, 1u);
  EXPECT_EQ(Appels()[1].Parametre, Donnees);
  EXPECT_EQ(Appels()[2].Famille, 0x00320000u);
}

// An operation that throws between its push and its pop leaves the stack as the request found it:
// a short request answers False with a line in the trace, any other exception goes on.
TEST_F(CommandesModification, UneExceptionRendLaPileCommeAvant) {
  RemplacerExecuteurFamille(0x00070000, LeverApresEmpilage);
  const uint8_t Court[6] = {1, 0, 0, 0, 0, 0};  // an Int32, then 2 bytes of a date
  EXPECT_FALSE(ExecuterCommandeModification(0x80070100, 0, sizeof Court, Court));
  EXPECT_EQ(ProfondeurCommandes(), 0u);
  ASSERT_EQ(Traces().size(), 1u);
  EXPECT_NE(Traces()[0].find("80070100"), std::string::npos) << Traces()[0];
  EXPECT_NE(Traces()[0].find("6 octet"), std::string::npos) << Traces()[0];

  EXPECT_THROW(ExecuterCommandeModification(0x80070100, 7, sizeof Court, Court), std::runtime_error);
  EXPECT_EQ(ProfondeurCommandes(), 0u);

  // Nested in a command already running (the base's lifecycle running a command), the depth comes
  // back to that command's.
  EmpilerCommande(0x80000000);
  EXPECT_FALSE(ExecuterCommandeModification(0x80070100, 0, 0, nullptr));
  EXPECT_EQ(ProfondeurCommandes(), 1u);
  EXPECT_EQ(CommandeInitiale(), 0x80000000u);
  DepilerCommande();

  // The next request runs and is the outermost again.
  const uint8_t Complet[12] = {};
  EXPECT_TRUE(ExecuterCommandeModification(0x80070100, 0, sizeof Complet, Complet));
  EXPECT_EQ(ProfondeurCommandes(), 0u);
}

// Family 0x26 goes to what the base's lifecycle registers, and answers False without it.
class TVerificationEssai final : public ICommandesVerificationBase {
 public:
  bool ExecuterCommandeVerificationBase(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                        const void* Parametre) override {
    Appels().push_back({0, Requete, Valeur, Taille, Parametre});
    return true;
  }
};

TEST_F(CommandesModification, LaVerificationDeLaBasePasseParSonInterface) {
  TVerificationEssai Verification;
  ICommandesVerificationBase* const Avant = EnregistrerCommandesVerificationBase(&Verification);
  const uint8_t Donnees[] = {1};
  EXPECT_TRUE(ExecuterCommandeModification(0x80260400, 5, sizeof Donnees, Donnees));
  ASSERT_EQ(Appels().size(), 1u);
  EXPECT_EQ(Appels()[0].Requete, 0x80260400u);
  EXPECT_EQ(Appels()[0].Valeur, 5u);
  EXPECT_EQ(Appels()[0].Parametre, Donnees);
  EnregistrerCommandesVerificationBase(nullptr);
  EXPECT_FALSE(ExecuterCommandeModification(0x80260400, 5, sizeof Donnees, Donnees));
  EXPECT_EQ(Appels().size(), 1u);
  EnregistrerCommandesVerificationBase(Avant);
}

}  // namespace

}  // namespace essai_commandes_modification
