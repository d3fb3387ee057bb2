#include "model/tables/Civilites.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/ChampsDisque.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_civilites {

using namespace essai_tables;

namespace {

struct TypeVue {
  int32_t Ident;
  std::string Libelle;
  bool operator==(const TypeVue&) const = default;
};

class TEssaiCivilites : public TEssaiTablesReference {
 protected:
  static std::vector<TypeVue> Civilites() {
    return Vues(TableCivilites, [](const TypeCivilite& C) {
      return TypeVue{C.Ident, std::string(VueChaineCourte(C.Libelle, LongueurLibelleCivilite))};
    });
  }
};

constexpr int32_t S = TailleLigneCivilite;

}  // namespace

// A new base holds the empty civility, then the three texts of the language, each cut to 5, every
// one written through; a second load adds nothing and gives the same rows and identifiers.
TEST_F(TEssaiCivilites, UneNouvelleBaseALesQuatreCivilitesEtUneRelectureNAjouteRien) {
  CreerToutesTables();
  LireTablesInscrites();
  const std::vector<TypeVue> Attendu = {{S, ""}, {2 * S, "M."}, {3 * S, "Mlle"}, {4 * S, "Madam"}};
  EXPECT_EQ(Civilites(), Attendu);
  EXPECT_EQ(Ordres(CT_CIV), (std::vector<std::pair<uint8_t, uint32_t>>{{0, S}, {0, 2 * S}, {0, 3 * S}, {0, 4 * S}}));
  EXPECT_TRUE(Serveur.Reponses.empty());  // nested in the default command: nobody is answered

  Oublier();
  Charger();
  EXPECT_EQ(Civilites(), Attendu);
  EXPECT_TRUE(Ordres(CT_CIV).empty());
  EXPECT_NE(TableDisciplines, nullptr);
  EXPECT_EQ(XiNombreEnregistrements(TableDisciplines), 0);
}

// A row of the file is untrusted: a length past the field is cut to it, and a label equal to
// another but for case is refused (its slot kept, never reused).
TEST_F(TEssaiCivilites, LaLectureCoupeLesLongueursEtRefuseLesDoublonsDeCasse) {
  EcrireTable(".CIV", S, {Chaine("Dr", 5), Chaine("dR", 5), Chaine("Profs", 5, 200)});
  Charger();
  const std::vector<TypeVue> Attendu = {{S, "Dr"},          {3 * S, "Profs"}, {4 * S, ""},
                                        {5 * S, "M."},      {6 * S, "Mlle"},  {7 * S, "Madam"}};
  EXPECT_EQ(Civilites(), Attendu);
  EXPECT_EQ(DescripteurTable(CT_CIV + 1)->EmplacementsRefuses.Nombre, 1);
  EXPECT_FALSE(CreerCivilite("dr"));
  EXPECT_TRUE(CreerCivilite("Docteur"));  // cut to "Docte"
  ASSERT_EQ(Serveur.Reponses.size(), 2u);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 0);
  EXPECT_EQ(Serveur.Reponses[1].Statut, 1);
  EXPECT_EQ(Serveur.Reponses[1].Donnees, LE32(8 * S));
  EXPECT_EQ(LibelleCivilite(7), "Docte");
}

// `TrouverCivilite`: 0 or less never; 1 to 5 are record numbers; larger values are identifiers. A
// miss leaves the current row current. `LibelleCivilite` leaves it too.
TEST_F(TEssaiCivilites, TrouverCivilitePrendLesPetitsNombresPourDesEnregistrements) {
  Charger();
  struct Cas {
    int32_t Ident;
    bool Trouve;
    uint32_t Enregistrement;  // current afterwards
  };
  const Cas Table[] = {
      {0, false, 3}, {-6, false, 3}, {1, true, 1}, {4, true, 4}, {5, false, 3},
      {2 * S, true, 2}, {7, false, 3}, {9 * S, false, 3},
  };
  for (const Cas& C : Table) {
    ASSERT_TRUE(XiAllerA(TableCivilites.Magasin(), 3));
    EXPECT_EQ(TrouverCivilite(C.Ident), C.Trouve) << C.Ident;
    EXPECT_EQ(TableCivilites.NumeroCourant(), C.Enregistrement) << C.Ident;
  }
  ASSERT_TRUE(XiAllerA(TableCivilites.Magasin(), 3));
  EXPECT_EQ(LibelleCivilite(2), "M.");
  EXPECT_EQ(LibelleCivilite(9), "");
  EXPECT_EQ(TableCivilites.NumeroCourant(), 3u);
}

// The empty civility and the language's texts are protected; once the language changes, a
// stored text that is no longer a translation is not.
TEST_F(TEssaiCivilites, LaProtectionSuitLaLangueDuMoment) {
  Charger();
  ASSERT_FALSE(CreerCivilite("m."));  // beside "M.", refused by the index
  ASSERT_TRUE(CreerCivilite("Dr"));
  auto Protegee = [](int32_t Enregistrement) {
    XiAllerA(TableCivilites.Magasin(), static_cast<uint32_t>(Enregistrement));
    return CiviliteCouranteProtegee();
  };
  // "Madam" was made from "Madame": the texts are compared as the default rows were made, cut to 5.
  EXPECT_EQ((std::vector<bool>{Protegee(1), Protegee(2), Protegee(3), Protegee(4), Protegee(5)}),
            (std::vector<bool>{true, true, true, true, false}));
  ASSERT_TRUE(Langue.Installer("autre.lng",
                               "<?xml version=\"1.0\"?>\n<chaines>\n"
                               "<chaine cle=\"SupCivilite/DefautM\">Mr</chaine>\n"
                               "<chaine cle=\"SupCivilite/DefautMme\">Madam</chaine>\n"
                               "</chaines>\n"));
  EXPECT_EQ((std::vector<bool>{Protegee(1), Protegee(2), Protegee(4), Protegee(5)}),
            (std::vector<bool>{true, false, true, false}));
}

}  // namespace essai_civilites
