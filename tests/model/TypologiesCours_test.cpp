#include "model/tables/TypologiesCours.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/ChampsDisque.h"
#include "model/tables/DimensionsGrille.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_typologies_cours {

using namespace essai_tables;

namespace {

struct TypeVue {
  int32_t Ident;
  std::string Nom;
  uint32_t Couleur;
  int32_t Duree;
  uint8_t Structure;
  bool operator==(const TypeVue&) const = default;
};

class TEssaiTypologies : public TEssaiTablesReference {
 protected:
  static std::vector<TypeVue> Typologies() {
    return Vues(TableTypologiesCours, [](const TypeTypologieCours& T) {
      return TypeVue{T.Ident, std::string(VueChaineCourte(T.Nom, LongueurNomTypologie)), T.Couleur, T.Duree, T.Structure};
    });
  }
};

constexpr int32_t S = TailleLigneTypologieCours;
constexpr uint32_t Bouton = CouleurTypologieParDefaut;

Octets Ligne(std::string_view Nom, uint32_t Couleur, int32_t Duree, uint8_t Structure, int Longueur = -1) {
  return Chaine(Nom, LongueurNomTypologie, Longueur) + Octets{0xAA, 0xAA} + LE32(static_cast<int32_t>(Couleur)) +
         LE32(Duree) + Octets{Structure, 0xAA, 0xAA, 0xAA};
}

}  // namespace

// A new base: the five defaults of one hour each, in order; the row named "Aucun" is the default
// typology; a second load adds nothing.
TEST_F(TEssaiTypologies, UneNouvelleBaseALesCinqTypologiesDUneHeure) {
  Charger();
  const int32_t Heure = NombrePasParHeure;
  const std::vector<TypeVue> Attendu = {{S, "Aucun", Bouton, Heure, 0},
                                        {2 * S, "Cours", Bouton, Heure, 1},
                                        {3 * S, "TD", Bouton, Heure, 2},
                                        {4 * S, "TP", Bouton, Heure, 2},
                                        {5 * S, "Option", Bouton, Heure, 3}};
  EXPECT_EQ(Typologies(), Attendu);
  EXPECT_EQ(TypologieCoursParDefaut(), 1u);
  EXPECT_EQ(StructureTypologieCours(3), 2);
  EXPECT_EQ(StructureTypologieCours(99), 1);  // no such record

  Charger();
  EXPECT_EQ(Typologies(), Attendu);
  EXPECT_TRUE(Ordres(CT_TYP).empty());
}

// The rules of a creation, on a table whose "Aucun" lasts 4 steps. Refusals before any push leave
// no answer; a duplicate answers False; a new name takes the duration of "Aucun", a default name an
// hour.
TEST_F(TEssaiTypologies, CreerTypologieSuitSesRegles) {
  EcrireTable(".TYP", S, {Ligne("Aucun", 7, 4, 0)});
  Charger();
  struct Cas {
    std::string Nom;
    bool Cree;
    bool Repondu;
    int32_t Duree;  // of the new row
  };
  const Cas Table[] = {
      {"Labo", true, true, 4},
      {"TP", false, true, 0},          // a default row of the load
      {"tp", false, true, 0},          // the index ignores case
      {"", false, false, 0},           // refused at once
      {"sans TYPE", false, false, 0},  // the language's default name, with two rows or more
      {"Atelier de recherche", true, true, 4},  // cut to 13
  };
  for (const Cas& C : Table) {
    Oublier();
    EXPECT_EQ(CreerTypologieCours(C.Nom, 1), C.Cree) << C.Nom;
    EXPECT_EQ(Serveur.Reponses.size(), C.Repondu ? 1u : 0u) << C.Nom;
    if (C.Cree) {
      EXPECT_EQ(TableTypologiesCours.Ligne().Duree, C.Duree) << C.Nom;
    }
  }
  EXPECT_EQ(Typologies().back().Nom, "Atelier de re");
}

// While the table holds fewer than two rows the default name may be created; a default name takes
// an hour whatever "Aucun" lasts.
TEST_F(TEssaiTypologies, LeNomParDefautDeLaLangueEstLibreAvantDeuxLignes) {
  EcrireTable(".TYP", S, {Ligne("Aucun", 7, 4, 0)});
  CreationBaseEnCours = true;  // no default rows
  Charger();
  CreationBaseEnCours = false;
  EXPECT_TRUE(CreerTypologieCours("Sans type", 1));
  EXPECT_TRUE(CreerTypologieCours("Cours", 1));
  EXPECT_EQ(TableTypologiesCours.Ligne().Duree, NombrePasParHeure);
}

// Rows written through read back the same; a file's length bytes are cut to the field, its padding
// is not kept, and a name equal to another but for case is refused.
TEST_F(TEssaiTypologies, UneLigneEcriteSeRelitEtLesLignesDuFichierSontBornees) {
  EcrireTable(".TYP", S, {Ligne("Cours", 5, 3, 1), Ligne("COURS", 6, 3, 1), Ligne("Projet tutorX", 8, 9, 3, 255)});
  Charger();
  ASSERT_TRUE(CreerTypologieCours("Labo", 2));
  const std::vector<TypeVue> Avant = Typologies();
  ASSERT_EQ(Avant.size(), 7u);  // "Cours", "Projet tutorX", then "Aucun", "TD", "TP", "Option", "Labo"
  EXPECT_EQ(Avant[1], (TypeVue{3 * S, "Projet tutorX", 8, 9, 3}));
  EXPECT_EQ(DescripteurTable(CT_TYP + 1)->EmplacementsRefuses.Nombre, 1);
  Charger();
  EXPECT_EQ(Typologies(), Avant);
  ASSERT_TRUE(RecreerFichierTable(CT_TYP + 1, false));
  EXPECT_EQ(LireFichierEssai(Fichier(".TYP")).substr(3 * S + 14, 2), std::string(2, '\0'));
}

}  // namespace essai_typologies_cours
