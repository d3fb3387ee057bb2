// The tables that name courses: the resources of a course and the grants on a protected course. Their
// files, the rows the load refuses, the finds by rank, and the access rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "tests/model/CoursEssai.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_tables_cours {

using namespace essai_tables;

namespace {

using Semaines = TypeDomaineHebdomadaire;

struct TypeVueRelation {
  uint32_t Ident, Ressource, Cours;
  uint8_t Genre;
  Semaines Domaine;
  bool operator==(const TypeVueRelation&) const = default;
};
struct TypeVueAccesCours {
  int32_t Ident;
  uint8_t Mode;
  uint32_t Cours;
  std::string Code;
  bool operator==(const TypeVueAccesCours&) const = default;
};

class TEssaiTablesCours : public TEssaiTablesReference {
 protected:
  static uint32_t Creer(uint8_t Genre, std::string_view Nom) {
    return CreerRessource(Genre, "", Nom, true, 0, "") ? TableRessources.NumeroCourant() : 0;
  }
  // A room group of two rooms.
  static uint32_t CreerGroupeDeSalles(std::string_view Nom) {
    const uint32_t G = Creer(GR_Salle, Nom);
    if (G == 0 || !XiAllerA(TableRessources.Magasin(), G)) return 0;
    TableRessources.Ligne().NombreSalles = 2;
    return TableRessources.Modifier(static_cast<uint32_t>(TableRessources.Ligne().Ident)) ? G : 0;
  }
  static std::vector<TypeVueRelation> Relations() {
    return Vues(TableRelationsCours, [](const TypeRelationCours& R) {
      return TypeVueRelation{R.Ident, R.Ressource, R.Cours, R.GenreRessource, R.Semaines};
    });
  }
  static std::vector<TypeVueAccesCours> Acces() {
    return Vues(TablePRC, [](const TypeAccesLimiteCours& A) {
      return TypeVueAccesCours{A.Ident, A.Mode, A.Cours, Texte(A.Code)};
    });
  }
};

}  // namespace

// A resource joins a course over the weeks asked within the course's placed weeks (all of them for a
// floating course), once, but for a room group, which a course may hold several times; nothing is
// stored when no week is left. Every creation answers its status and the row's identifier. The file
// gives the rows back, refusing a row whose resource or course is gone, and a row read puts its
// resource among those to update.
TEST_F(TEssaiTablesCours, LesRessourcesDUnCoursALAllerEtAuRetour) {
  Charger();
  const uint32_t Professeur = Creer(GR_Professeur, "DURAND"), Autre = Creer(GR_Professeur, "DUPONT");
  const uint32_t Labos = CreerGroupeDeSalles("Labos");
  const uint32_t Cours = CreerCoursEssai(S(1, 10)), Flottant = CreerCoursEssai(S(1, 10), true);
  ASSERT_NE(Labos, 0u);
  ASSERT_NE(Flottant, 0u);
  Oublier();

  struct TypeCas {
    uint32_t Cours, Ressource;
    Semaines Demandees;
    bool Succes;
    Semaines Retenues;
  };
  const TypeCas Cas[] = {
      {Cours, Professeur, S(8, 20), true, S(8, 10)},  {Cours, Professeur, S(1, 2), false, {}},
      {Cours, Autre, S(20, 30), false, {}},           {Cours, Labos, S(1, 10), true, S(1, 10)},
      {Cours, Labos, S(3, 4), true, S(3, 4)},         {Flottant, Professeur, S(20, 30), true, S(20, 30)},
      {999, Professeur, S(1, 10), false, {}},         {Cours, 999, S(1, 10), false, {}},
  };
  for (const TypeCas& C : Cas) {
    Serveur.Reponses.clear();
    EXPECT_EQ(AjouterRessourceAuCours(C.Cours, C.Ressource, C.Demandees), C.Succes) << C.Cours << " " << C.Ressource;
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
    EXPECT_EQ(Serveur.Reponses[0].Statut, C.Succes ? 1 : 0);
    EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(C.Succes ? TableRelationsCours.Ligne().Ident : 0));
    if (C.Succes) {
      EXPECT_EQ(TableRelationsCours.Ligne().Semaines, C.Retenues);
    }
  }
  EXPECT_EQ(ProfondeurCommandes(), 0u);
  EXPECT_EQ(Ordres(CT_RLC), (std::vector<std::pair<uint8_t, uint32_t>>{{0, 16}, {0, 32}, {0, 48}, {0, 64}}));
  const Octets Premiere =
      LE32(IdentRessource(Professeur)) + LE32(IdentCours(Cours)) + Octets{0, 0x07, 0, 0, 0, 0, 0} + Octets{0};
  ASSERT_EQ(LignesFichier(".RLC", TailleLigneRelationCours).size(), 4u);
  EXPECT_EQ(LignesFichier(".RLC", TailleLigneRelationCours)[0], Premiere);
  const std::vector<TypeVueRelation> Avant = Relations();
  EXPECT_EQ(Avant[1], (TypeVueRelation{32, Labos, Cours, GR_Salle, S(1, 10)}));

  Recharger();
  EXPECT_EQ(Relations(), Avant);
  ASSERT_TRUE(TrouverRelationCours(64));
  ReinitialiserRessourcesAMettreAJour();
  DescripteurTable(CT_RLC + 1)->TraiterLigneLue(nullptr, TableRelationsCours.Magasin(), 64, OperationInsertion);
  EXPECT_EQ(RessourcesAMettreAJour(), std::vector<uint32_t>{Professeur});

  const Octets Semaines7(8, 0);
  EcrireTable(".RLC", TailleLigneRelationCours,
              {Premiere, LE32(999 * TailleLigneRessource) + LE32(IdentCours(Cours)) + Semaines7,
               LE32(IdentRessource(Autre)) + LE32(999 * TailleLigneCours) + Semaines7});
  Recharger();
  EXPECT_EQ(SlotsRefuses(CT_RLC), (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(TableRelationsCours.NombreLignes(), 1);
}

// The rows joining one resource to one course are ranked in creation order; a row of another course
// corresponds by resource and rank, so that the second row of a room group in a parent meets the
// second row of that group in a piece. A find that fails leaves the current row.
TEST_F(TEssaiTablesCours, LesRangsEtLesLignesCorrespondantes) {
  Charger();
  const uint32_t Labos = CreerGroupeDeSalles("Labos"), Professeur = Creer(GR_Professeur, "DURAND");
  const uint32_t Parent = CreerCoursEssai(S(1, 10), false, GC_Parent), Piece = CreerCoursEssai(S(1, 10), false, GC_Piece);
  ASSERT_TRUE(AjouterRessourceAuCours(Parent, Labos, S(1, 5)));
  ASSERT_TRUE(AjouterRessourceAuCours(Parent, Professeur, S(1, 10)));
  ASSERT_TRUE(AjouterRessourceAuCours(Parent, Labos, S(6, 10)));
  const uint32_t P2 = TableRelationsCours.NumeroCourant();
  ASSERT_TRUE(AjouterRessourceAuCours(Piece, Labos, S(1, 5)));
  const uint32_t Q1 = TableRelationsCours.NumeroCourant();
  ASSERT_TRUE(AjouterRessourceAuCours(Piece, Labos, S(6, 10)));
  const uint32_t Q2 = TableRelationsCours.NumeroCourant();

  ASSERT_TRUE(TrouverNiemeRelationCours(Parent, Labos, 2));
  EXPECT_EQ(TableRelationsCours.NumeroCourant(), P2);
  EXPECT_EQ(RangRelationCoursCourante(), 2);
  for (const uint32_t N : {0u, 3u}) {
    EXPECT_FALSE(TrouverNiemeRelationCours(Parent, Labos, N));
    EXPECT_EQ(TableRelationsCours.NumeroCourant(), P2);
  }
  ASSERT_TRUE(TrouverRelationCorrespondante(Piece));
  EXPECT_EQ(TableRelationsCours.NumeroCourant(), Q2);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Parent));
  ASSERT_TRUE(TrouverNiemeRelationCours(Piece, Labos, 1));
  ASSERT_TRUE(TrouverRelationCoursCourante());
  EXPECT_EQ(TableRelationsCours.Ligne().Cours, Parent);
  EXPECT_EQ(RangRelationCoursCourante(), 1);
  ASSERT_TRUE(TrouverNiemeRelationCours(Parent, Professeur, 1));
  const uint32_t DuProfesseur = TableRelationsCours.NumeroCourant();
  EXPECT_FALSE(TrouverRelationCorrespondante(Piece));  // the piece has no teacher
  EXPECT_EQ(TableRelationsCours.NumeroCourant(), DuProfesseur);

  Oublier();
  ASSERT_TRUE(XiAllerA(TableRelationsCours.Magasin(), Q1));
  const uint32_t IdentQ1 = TableRelationsCours.Ligne().Ident;
  EXPECT_TRUE(SupprimerRelationCoursCourante());
  EXPECT_EQ(Ordres(CT_RLC), (std::vector<std::pair<uint8_t, uint32_t>>{{2, IdentQ1}}));
  EXPECT_FALSE(SupprimerRelationCoursCourante());  // no current row left
  ASSERT_TRUE(TrouverNiemeRelationCours(Piece, Labos, 1));
  EXPECT_EQ(TableRelationsCours.NumeroCourant(), Q2);
}

// A resource takes part in the current course when its first row there meets the course's placed
// weeks, whatever the weeks for a floating course; never a group.
TEST_F(TEssaiTablesCours, UneRessourceDansLeCoursCourant) {
  Charger();
  const uint32_t Professeur = Creer(GR_Professeur, "DURAND"), Autre = Creer(GR_Professeur, "DUPONT");
  const uint32_t Tous = Creer(GR_Groupe, "Tous");
  const uint32_t Cours = CreerCoursEssai(S(1, 10)), Flottant = CreerCoursEssai(S(1, 10), true);
  for (const uint32_t C : {Cours, Flottant}) {
    ASSERT_TRUE(AjouterRessourceAuCours(C, Professeur, S(1, 2)));
    ASSERT_TRUE(AjouterRessourceAuCours(C, Tous, S(1, 10)));
  }
  const uint32_t Relation = TableRelationsCours.NumeroCourant();
  for (const uint32_t C : {Cours, Flottant}) ChangerCoursEssai(C, [](TypeCours& L) { L.SemainesPlacees = S(5, 10); });
  const uint32_t Decale = CreerCoursEssai(S(1, 10));
  ASSERT_TRUE(AjouterRessourceAuCours(Decale, Professeur, S(4, 5)));

  struct TypeCas {
    uint32_t Cours, Ressource;
    bool Present;
  };
  const TypeCas Cas[] = {
      {Cours, Professeur, false}, {Flottant, Professeur, true}, {Decale, Professeur, true},
      {Cours, Tous, false},       {Cours, Autre, false},
  };
  ASSERT_TRUE(XiAllerA(TableRelationsCours.Magasin(), Relation));
  for (const TypeCas& C : Cas) {
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C.Cours));
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), C.Ressource));
    EXPECT_EQ(RessourceCouranteDansCoursCourant(), C.Present) << C.Cours << " " << C.Ressource;
    EXPECT_EQ(TableRelationsCours.NumeroCourant(), Relation);
  }
}

// The private stores of the walks: with the flag, one course holds one row per kind and resource.
TEST_F(TEssaiTablesCours, LIndexDesCoursUniqueDesMagasinsPrives) {
  for (const bool Unique : {false, true}) {
    void* Magasin = nullptr;
    CreerTableRelationsCours(Magasin, Unique);
    ASSERT_NE(Magasin, nullptr);
    auto& L = *static_cast<TypeRelationCours*>(Magasin);
    for (int i = 0; i < 2; ++i) {
      L = TypeRelationCours{};
      L.Cours = 3;
      L.Ressource = 5;
      L.GenreRessource = GR_Salle;
      L.Semaines = S(i + 1, i + 1);
      XiInserer(Magasin);
    }
    EXPECT_EQ(XiNombreEnregistrements(Magasin), Unique ? 1 : 2);
    XiLiberer(Magasin);
  }
}

// A protected course is open to its owner, to the administrators of the served profile, to a user
// granted by code and to the members of a group granted by name; a course whose access mode is 0 to
// everybody. A grant exists once; the file gives the grants back and refuses one whose course is gone.
TEST_F(TEssaiTablesCours, LAccesAUnCoursProtege) {
  Charger();
  Droits.Groupes = {{"MEM", "Profs"}, {"AUT", "Autres"}};
  const uint32_t Cours = CreerCoursEssai(S(1, 10));
  ASSERT_NE(Cours, 0u);
  Oublier();
  ASSERT_TRUE(DefinirAccesLimiteCours(Cours, ModeAccesUtilisateur, "USR"));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(TailleLigneAccesLimiteCours));
  EXPECT_FALSE(DefinirAccesLimiteCours(Cours, ModeAccesUtilisateur, "usr"));  // the same grant
  ASSERT_TRUE(DefinirAccesLimiteCours(Cours, ModeAccesGroupe, "Profs"));
  EXPECT_FALSE(DefinirAccesLimiteCours(999, ModeAccesGroupe, "Profs"));

  for (const TypeCasAcces& C : CasAccesRestreint) {
    Droits.Code = "SPR";
    ChangerCoursEssai(Cours, [&](TypeCours& L) {
      L.ModeAcces = C.Protege ? 1 : 0;
      EcrireChaineCourte(L.Proprietaire, "PRO");
    });
    EXPECT_EQ(CoursCourantAccessibleA(C.Mode, C.Code), C.Accessible) << C.Code << " " << C.Protege;
    EXPECT_EQ(TableCours.NumeroCourant(), Cours);
    if (C.Mode == ModeAccesUtilisateur) {
      Droits.Code = C.Code;
      EXPECT_EQ(CoursCourantInaccessible(), !C.Accessible) << C.Code;
    }
  }
  Droits.Code = "SPR";

  const std::vector<TypeVueAccesCours> Avant = Acces();
  ASSERT_EQ(Avant.size(), 2u);
  EXPECT_EQ(Avant[1], (TypeVueAccesCours{80, ModeAccesGroupe, Cours, "Profs"}));
  const Octets Premiere = LE32(IdentCours(Cours)) + Octets{1} + Chaine("USR", LongueurCodeAcces) + Octets(2, 0);
  ASSERT_EQ(LignesFichier(".PRC", TailleLigneAccesLimiteCours).size(), 2u);
  EXPECT_EQ(LignesFichier(".PRC", TailleLigneAccesLimiteCours)[0], Premiere);
  Recharger();
  EXPECT_EQ(Acces(), Avant);

  EcrireTable(".PRC", TailleLigneAccesLimiteCours,
              {LE32(999 * TailleLigneCours) + Octets{1} + Chaine("USR", LongueurCodeAcces) + Octets(2, 0), Premiere});
  Recharger();
  EXPECT_EQ(SlotsRefuses(CT_PRC), (std::vector<uint32_t>{1}));
  EXPECT_EQ(TablePRC.NombreLignes(), 1);
}

// A piece of a split course is judged by the grants of its parent.
TEST_F(TEssaiTablesCours, UnePieceSuitLesGrantsDeSonParent) {
  Charger();
  const uint32_t Parent = CreerCoursEssai(S(1, 10), false, GC_Parent);
  const uint32_t Piece = CreerCoursEssai(S(1, 5), false, GC_Piece);
  ASSERT_TRUE(CreerRelationParenteCours(Parent, Piece));
  ASSERT_TRUE(DefinirAccesLimiteCours(Parent, ModeAccesUtilisateur, "USR"));
  ChangerCoursEssai(Piece, [](TypeCours& L) {
    L.ModeAcces = 1;
    EcrireChaineCourte(L.Proprietaire, "PRO");
  });
  EXPECT_TRUE(CoursCourantAccessibleA(ModeAccesUtilisateur, "USR"));
  EXPECT_FALSE(CoursCourantAccessibleA(ModeAccesUtilisateur, "AUT"));
  EXPECT_EQ(TableCours.NumeroCourant(), Piece);
}

}  // namespace essai_tables_cours
