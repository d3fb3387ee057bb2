/*
 * Checks the table of course groupings from both ends: what a load accepts from a file and what a
 * creation request answers, then how the greatest numeric name is found. The first test goes
 * through the fixture, which writes the file, loads it and records the server's answers. The
 * second fills the table directly, one row at a time, with no file.
 */
#include "model/tables/RegroupementsCours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_regroupements_cours {

using namespace essai_tables;

namespace {

constexpr uint32_t SG = TailleLigneRegroupementCours;

struct TypeVueRegroupement {
  int32_t Ident;
  std::string Nom;
  bool operator==(const TypeVueRegroupement&) const = default;
};

class TEssaiRegroupements : public TEssaiTablesReference {
 protected:
  static std::vector<TypeVueRegroupement> Regroupements() {
    return Vues(TableRegroupementsCours, [](const TypeRegroupementCours& R) {
      return TypeVueRegroupement{R.Ident, Texte(R.Nom)};
    });
  }
};

}  // namespace

TEST_F(TEssaiRegroupements, LesNomsSontUniquesSansCasseEtSeRelisent) {
  EcrireTable(".RGC", SG, {Chaine("3", 8), Chaine("a", 8), Chaine("A", 8), Chaine("123456789", 8, 60)});
  Charger();
  // An identifier follows the row's slot, so refusing "A" in slot 3 as a duplicate of "a" leaves a
  // gap: the fourth row keeps 4 * SG. Its nine-character name comes back cut to eight.
  EXPECT_EQ(Regroupements(),
            (std::vector<TypeVueRegroupement>{{SG, "3"}, {2 * SG, "a"}, {4 * SG, "12345678"}}));
  EXPECT_EQ(Valeurs(DescripteurTable(CT_RGC + 1)->EmplacementsRefuses), (std::vector<uint32_t>{3}));
  // No default rows; the store without file lives beside it.
  EXPECT_NE(TableSansFichierRegroupements, nullptr);

  // The order matters: "b" is refused because "B" was created just before. "GROUPEMENTS" differs
  // from "Groupement" by its last letter, but their first eight characters match without case.
  const struct {
    const char* Nom;
    uint8_t Statut;
  } Cas[] = {{"B", 1}, {"12", 1}, {"b", 0}, {"Groupement", 1}, {"GROUPEMENTS", 0}};
  for (const auto& C : Cas) {
    EXPECT_EQ(CreerRegroupementCours(C.Nom), C.Statut == 1) << C.Nom;
    EXPECT_EQ(Serveur.Reponses.back().Statut, C.Statut) << C.Nom;
  }
  EXPECT_EQ(PlusGrandNumeroRegroupement(), 12345678);
  const auto Avant = Regroupements();
  Recharger();
  EXPECT_EQ(Regroupements(), Avant);

  LibererToutesTables();
  EXPECT_EQ(TableSansFichierRegroupements, nullptr);
}

TEST(PlusGrandNumeroRegroupement, LesNomsQuiNeSontPasDesNombresComptentZero) {
  const struct {
    std::vector<const char*> Noms;
    int32_t Plus;
  } Cas[] = {{{"3", "12", "B"}, 12}, {{}, 0}, {{"B", "-4"}, 0}, {{"+7", "7a"}, 7}, {{"99999999"}, 99999999}};
  for (const auto& C : Cas) {
    CreerTableRegroupementsCours();
    for (const char* Nom : C.Noms) {
      TypeRegroupementCours& R = TableRegroupementsCours.Ligne();
      R = TypeRegroupementCours{};
      // The first byte holds the length and the text follows from index 1, so the length must be
      // set before the copy that uses it.
      R.Nom[0] = static_cast<uint8_t>(std::string_view(Nom).size());
      std::memcpy(R.Nom + 1, Nom, R.Nom[0]);
      ASSERT_TRUE(XiInserer(TableRegroupementsCours.Magasin()));
    }
    // A negative number does not go below the floor of zero: "B" and "-4" give 0, as does an empty
    // table.
    EXPECT_EQ(PlusGrandNumeroRegroupement(), C.Plus);
    LibererTableRegroupementsCours();
  }
}

}  // namespace essai_regroupements_cours
