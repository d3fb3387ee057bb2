/*
 * Exercises the two tables kept in .CUR and .MDL files through one list of descriptors, so a case
 * written once runs on both. Rows reach a table either from a file image that is then loaded, or
 * through its create function, and are compared as plain copies of their fields. The cases cover
 * uniqueness, reloading, walks in name order and the right to create. Found and walked rows go
 * through the table's current row, so the tests also check where that row is left.
 */
#include "model/tables/Cursus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_cursus {

using namespace essai_tables;

namespace {

constexpr uint32_t SC = TailleLigneCursus;

// Owns its strings, so a list taken before a reload can still be compared after it.
struct TypeVueCursus {
  int32_t Ident;
  std::string Nom, Code;
  uint8_t Indicateur;
  bool operator==(const TypeVueCursus&) const = default;
};

// LongueurNom replaces the length stored for the name: 99 on "Master" reads back as 30 characters,
// the 6 letters then 24 NULs.
Octets LigneCursus(std::string_view Nom, std::string_view Code, int LongueurNom = -1) {
  return Chaine(Nom, LongueurNomCursus, LongueurNom) + Chaine(Code, LongueurCodeCursus);
}

// The two tables share their design: each case runs on both.
struct TypeTable {
  const char* Extension;
  TTableUnite<TypeCursus>& Table;
  bool (*Creer)(std::string_view, std::string_view);
  // Takes the code first and the name second, the reverse of Creer; both are string views, so a
  // swap compiles.
  bool (*TrouverParNom)(std::string_view, std::string_view);
  bool (*Parcourir)(TypeRoutineXi, void*);
  void (*Empiler)();
  void (*Depiler)();
};
const TypeTable Tables[] = {
    {".CUR", TableCursus, CreerCursus, TrouverCursusParNom, ParcourirCursus, EmpilerCursusCourant,
     DepilerCursusCourant},
    {".MDL", TableModules, CreerModule, TrouverModuleParNom, ParcourirModules, EmpilerModuleCourant,
     DepilerModuleCourant},
};

// Notes each name walked; stops on Arret.
struct TypeCollecte {
  TTableUnite<TypeCursus>* Table;
  std::vector<std::string> Noms;
  std::string Arret;
};
bool Collecter(void* A) {
  TypeCollecte& C = *static_cast<TypeCollecte*>(A);
  C.Noms.push_back(Texte(C.Table->Ligne().Nom));
  // True stops the walk. An empty Arret stops it nowhere here, since no walked row has an empty
  // name.
  return C.Noms.back() == C.Arret;
}

class TEssaiCursus : public TEssaiTablesReference {
 protected:
  static std::vector<TypeVueCursus> Lignes(TTableUnite<TypeCursus>& Table) {
    return Vues(Table, [](const TypeCursus& C) {
      return TypeVueCursus{C.Ident, Texte(C.Nom), Texte(C.Code), C.Indicateur};
    });
  }
};

}  // namespace

// Two rows may share a name or a code, not both, without regard to case; rows read are clamped and
// refused by the same rule, and what was written reads back the same. No default rows.
TEST_F(TEssaiCursus, NomEtCodeEnsembleSontUniquesEtLesLignesSeRelisent) {
  for (const TypeTable& T : Tables) {
    EcrireTable(
        T.Extension, SC,
        {LigneCursus("Licence", "L1"), LigneCursus("LICENCE", "l1"), LigneCursus("Master", "M1", 99)});
    Recharger();
    // Identifiers follow the slot in the file, not the rank in memory: with slot 2 refused,
    // "Master" keeps 3 * SC.
    EXPECT_EQ(Lignes(T.Table),
              (std::vector<TypeVueCursus>{{SC, "Licence", "L1", 1},
                                          {3 * SC, "Master" + std::string(24, '\0'), "M1", 1}}))
        << T.Extension;
    EXPECT_EQ(SlotsRefuses(T.Table.CodeTable()), (std::vector<uint32_t>{2}));

    const struct {
      const char* Nom;
      const char* Code;
      bool Cree;
    } Cas[] = {{"Licence", "L2", true},
               {"Licence pro", "L1", true},
               {"licence", "l2", false},
               {"", "", true},
               {"", "", false}};
    // The order of the cases counts, as each row created stays for the next ones: "licence"/"l2"
    // is refused because of the first case, and the empty pair passes once only.
    for (const auto& C : Cas)
      EXPECT_EQ(T.Creer(C.Nom, C.Code), C.Cree) << T.Extension << " " << C.Nom << "/" << C.Code;
    EXPECT_TRUE(T.TrouverParNom("l2", "LICENCE"));
    EXPECT_EQ(Texte(T.Table.Ligne().Code), "L2");
    EXPECT_FALSE(T.TrouverParNom("L3", "Licence"));
    EXPECT_EQ(Texte(T.Table.Ligne().Code), "L2");  // the row found before stays current

    const auto Avant = Lignes(T.Table);
    Recharger();
    EXPECT_EQ(Lignes(T.Table), Avant);
    EXPECT_EQ(SlotsRefuses(T.Table.CodeTable()), (std::vector<uint32_t>{2}));  // still on disk, still refused
    EcrireTable(T.Extension, SC, {});
  }
}

TEST_F(TEssaiCursus, LesParcoursSuiventLesNomsEtRendentLaPosition) {
  Charger();
  for (const TypeTable& T : Tables) {
    for (const char* Nom : {"Droit", "Arts", "Chimie"}) ASSERT_TRUE(T.Creer(Nom, ""));
    for (const char* Arret : {"", "Chimie"}) {
      // Row 1 is "Droit", the first created but the last by name, so a walk that failed to restore
      // the position would show.
      ASSERT_TRUE(XiAllerA(T.Table.Magasin(), 1));
      TypeCollecte C{&T.Table, {}, Arret};
      EXPECT_EQ(T.Parcourir(Collecter, &C), *Arret != 0);
      const std::vector<std::string> Attendus = *Arret ? std::vector<std::string>{"Arts", "Chimie"}
                                                       : std::vector<std::string>{"Arts", "Chimie", "Droit"};
      EXPECT_EQ(C.Noms, Attendus);
      EXPECT_EQ(T.Table.NumeroCourant(), 1u) << T.Extension;
    }
  }
  // Positions follow creation, not names: by name the third would be "Droit". A position past the
  // last row gives an empty name.
  EXPECT_EQ(NomCursus(3), "Chimie");
  EXPECT_EQ(NomCursus(4), "");
  EXPECT_EQ(TableCursus.NumeroCourant(), 1u);
}

TEST_F(TEssaiCursus, SansLeDroitRienNeSeCree) {
  Charger();
  Droits.Code = "ABC";
  EXPECT_FALSE(CreerCursus("Licence", "L1"));
  EXPECT_FALSE(CreerModule("Anglais", ""));
  EXPECT_EQ(GCommandesFinies, 0);
  // This single right opens creation in both tables.
  Droits.CreerCursus = true;
  EXPECT_TRUE(CreerCursus("Licence", "L1"));
  EXPECT_TRUE(CreerModule("Anglais", ""));
}

}  // namespace essai_cursus
