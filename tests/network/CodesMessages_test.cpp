/*
 * Checks the table of message codes as a whole, then by sample. One test walks each row for order,
 * unique names and size bounds, and looks its code up again; the other compares six rows with
 * literal values.
 */
#include "network/CodesMessages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Its own namespace: the units of this program are compiled in batches.
namespace essai_codes_messages {

namespace {

TEST(CodesMessages, UnCodeParLigneDansLOrdre) {
  std::set<std::string> Noms;
  uint32_t Precedent = 0;
  for (const auto& Ligne : CodesMessages) {
    // Starting from 0, the strict comparison refuses a repeated code and also a row for code 0,
    // which must find nothing below.
    EXPECT_GT(Ligne.Code, Precedent) << Ligne.Nom;
    Precedent = Ligne.Code;
    EXPECT_TRUE(Noms.insert(Ligne.Nom).second) << Ligne.Nom;
    EXPECT_EQ(std::string(Ligne.Nom).rfind("CM_", 0), 0u) << Ligne.Nom;
    EXPECT_LE(Ligne.TailleMin, Ligne.TailleMax) << Ligne.Nom;
    EXPECT_LE(Ligne.TailleMax, TailleMaxMessage) << Ligne.Nom;
    // Comparing addresses shows that the lookup returns the table's own row, not a copy of it.
    EXPECT_EQ(TrouverCodeMessage(Ligne.Code), &Ligne);
  }
  EXPECT_EQ(std::size(CodesMessages), 67u);
  EXPECT_EQ(TrouverCodeMessage(0), nullptr);
}

// The names that do not follow the pattern are stored as they have always been.
TEST(CodesMessages, NomsExacts) {
  const struct {
    uint32_t Code;
    const char* Nom;
    uint32_t Min, Max;
  } Cas[] = {
      {0x100001, "CM_DEMANDER_INFOS_VERSION,", 0, 0},
      {0x70003, "CM_ENVOYER_OrdreReseau", 52, TailleMaxMessage},
      {0x70004, "CM_REPONDRE_OrdreReseau", 45, TailleMaxMessage},
      {0xA0001, "CM_DECONNEXION", 16, 16},
      {0x6, "CM_ENVOYER_HOST", 33, 361},
      {0x40104, "CM_REPONDRE_AUTHENTIFICATION", 59, 559},
  };
  for (const auto& C : Cas) {
    const TypeCodeMessage* Ligne = TrouverCodeMessage(C.Code);
    // A code not found ends the test here, before the null row would be read.
    ASSERT_NE(Ligne, nullptr) << C.Nom;
    EXPECT_STREQ(Ligne->Nom, C.Nom);
    EXPECT_EQ(Ligne->TailleMin, C.Min) << C.Nom;
    EXPECT_EQ(Ligne->TailleMax, C.Max) << C.Nom;
  }
  EXPECT_EQ(CM_DEMANDER_INFOS_VERSION, 0x100001u);
}

}  // namespace

}  // namespace essai_codes_messages
