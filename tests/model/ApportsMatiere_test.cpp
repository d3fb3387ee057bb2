#include "model/tables/ApportsMatiere.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "model/resources/Calendriers.h"
#include "model/resources/Matieres.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/resources/Ressources.h"
#include "model/tables/Cursus.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsCursusModule.h"
#include "model/tables/TypologiesCours.h"
#include "runtime/Arbres.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_apports_matiere {

using namespace essai_tables;

namespace {

constexpr uint32_t SA = TailleLigneApportMatiere, SC = TailleLigneRelationCursusModule,
                   SP = TailleLigneRelationApportPeriode;

struct TypeVueApport {
  int32_t Ident, Valeur;
  uint32_t Matiere;
  uint8_t Genre;
  uint32_t Element, Typologie;
  bool operator==(const TypeVueApport&) const = default;
};
struct TypeVuePeriode {
  int32_t Ident;
  uint32_t Ressource, Apport, Calendrier;
  int32_t Valeur;
  uint8_t Coche;
  bool operator==(const TypeVuePeriode&) const = default;
};

class TEssaiApports : public TEssaiTablesReference {
 protected:
  void SetUp() override {
    TEssaiTablesReference::SetUp();
    Droits.CreerCursus = true;
    Droits.CreerMatieres = true;
  }
  static std::vector<TypeVueApport> Apports() {
    return Vues(TableApportsMatiere, [](const TypeApportMatiere& A) {
      return TypeVueApport{A.Ident, A.Valeur, A.Matiere, A.Genre, A.Element, A.Typologie};
    });
  }
  static std::vector<TypeVuePeriode> Periodes() {
    return Vues(TableRelationsApportPeriode, [](const TypeRelationApportPeriode& R) {
      return TypeVuePeriode{R.Ident, R.Ressource, R.Apport, R.Calendrier, R.Valeur, R.Coche};
    });
  }
  static std::vector<std::pair<uint32_t, uint32_t>> Relations() {
    return Vues(TableRelationsCursusModule,
                [](const TypeRelationCursusModule& R) { return std::make_pair(R.Cursus, R.Module); });
  }
  static uint32_t Typologie(std::string_view Nom) {
    for (uint32_t N = 1; N <= static_cast<uint32_t>(TableTypologiesCours.NombreLignes()); ++N)
      if (XiAllerA(TableTypologiesCours.Magasin(), N) && Texte(TableTypologiesCours.Ligne().Nom) == Nom) return N;
    return 0;
  }
  static uint32_t Cursus(std::string_view Nom) { return CreerCursus(Nom, "") ? TableCursus.NumeroCourant() : 0; }
  static uint32_t Module(std::string_view Nom) { return CreerModule(Nom, "") ? TableModules.NumeroCourant() : 0; }
  static uint32_t Matiere(std::string_view Code) { return CreerMatiere(Code, Code) ? TableMatieres.NumeroCourant() : 0; }
  // The record of the contribution added to or made (the position is put back), 0 when refused.
  uint32_t Apport(uint32_t Element, uint8_t Genre, uint32_t Matiere, uint32_t Typologie, int32_t Valeur = 10) {
    if (!AjouterApportMatiere(Valeur, Matiere, Element, Typologie, Genre) || Serveur.Reponses.empty()) return 0;
    const uint32_t Ident = LireLE<uint32_t>(Serveur.Reponses.back().Donnees.data());
    return TableApportsMatiere.ChercherIdent(IndexIdentApport, offsetof(TypeApportMatiere, Ident), Ident);
  }
  static std::string ErreurDe(TVerificateurNetXi& V) {
    TErreur* Erreur = nullptr;
    const bool Suite = V.VerifierArticle(Erreur);
    const std::string Texte = Erreur ? Erreur->Message() : (Suite ? "" : "?");
    delete Erreur;
    return Texte;
  }
};

}  // namespace

// Within one cursus a (subject, typology) pair is contributed once, counting its modules: the same
// row again adds up; the pair is refused on a module of the cursus or on the cursus, and on a module
// being linked to the cursus; a module of no cursus takes it. Both files give the rows back.
TEST_F(TEssaiApports, UnePaireParCursusEnComptantSesModules) {
  Charger();
  const uint32_t C = Cursus("Sciences"), D = Cursus("Lettres");
  const uint32_t M = Module("Algebre"), N = Module("Analyse"), Libre = Module("Libre");
  const uint32_t Maths = Matiere("MATH");
  const uint32_t Cours = Typologie("Cours"), TD = Typologie("TD");
  ASSERT_NE(Maths, 0u);
  ASSERT_NE(TD, 0u);
  EXPECT_TRUE(LierModuleACursus(C, M));
  EXPECT_FALSE(LierModuleACursus(C, M));  // a pair once
  ASSERT_NE(Apport(M, GA_Module, Maths, Cours), 0u);
  EXPECT_EQ(Apport(C, GA_Cursus, Maths, Cours), 0u);  // M brings it to C
  ASSERT_NE(Apport(N, GA_Module, Maths, Cours), 0u);  // N is in no cursus yet
  EXPECT_FALSE(LierModuleACursus(C, N));
  EXPECT_TRUE(LierModuleACursus(D, N));
  const uint32_t CursusTD = Apport(C, GA_Cursus, Maths, TD);
  ASSERT_NE(CursusTD, 0u);
  EXPECT_EQ(Apport(C, GA_Cursus, Maths, TD, 5), CursusTD);
  ASSERT_TRUE(XiAllerA(TableApportsMatiere.Magasin(), CursusTD));
  EXPECT_EQ(TableApportsMatiere.Ligne().Valeur, 15);
  EXPECT_EQ(Apport(C, GA_Cursus, Maths, TD, 0), 0u);  // nothing to add
  ASSERT_NE(Apport(Libre, GA_Module, Maths, TD), 0u);
  EXPECT_FALSE(LierModuleACursus(C, Libre));  // C has (MATH, TD) itself
  EXPECT_EQ(Apport(C, GA_Cursus, 999, TD), 0u);

  const std::vector<TypeVueApport> Avant = Apports();
  const auto RelationsAvant = Relations();
  Recharger();
  EXPECT_EQ(Apports(), Avant);
  EXPECT_EQ(Relations(), RelationsAvant);

  // Rows of another kind, without typology, or naming nothing are dropped; so is a module relation to
  // a module gone.
  const int32_t IdentMaths = TableMatieres.IdentDe(Maths, 0), IdentC = TableCursus.IdentDe(C, 0),
                IdentTD = TableTypologiesCours.IdentDe(TD, 0);
  const auto Ligne = [](int64_t Valeur, int64_t Matiere, uint8_t Genre, int64_t Element, int64_t Typologie) {
    return LE32(Valeur) + LE32(Matiere) + Octets{Genre, 0, 0, 0} + LE32(Element) + LE32(Typologie);
  };
  std::vector<Octets> Lignes = LignesFichier(".PAM", SA);
  const size_t Nombre = Lignes.size();
  Lignes.push_back(Ligne(1, IdentMaths, GA_Ressource, IdentRessource(1), IdentTD));
  Lignes.push_back(Ligne(1, IdentMaths, GA_Cursus, IdentC, 0));
  Lignes.push_back(Ligne(1, 999, GA_Cursus, IdentC, IdentTD));
  Lignes.push_back(Ligne(1, IdentMaths, GA_Module, 999, IdentTD));
  EcrireTable(".PAM", SA, Lignes);
  std::vector<Octets> LignesRelations = LignesFichier(".RCM", SC);
  LignesRelations.push_back(LE32(IdentC) + LE32(999));
  EcrireTable(".RCM", SC, LignesRelations);
  Recharger();
  EXPECT_EQ(Apports(), Avant);
  EXPECT_EQ(SlotsRefuses(CT_PAM).size(), 4u);
  EXPECT_EQ(SlotsRefuses(CT_PAM).front(), Nombre + 1);
  EXPECT_EQ(Relations(), RelationsAvant);
  EXPECT_EQ(SlotsRefuses(CT_RCM).size(), 1u);
}

// A class given a contribution of practical work spreads it over its named parts of the first family
// that follow its cursus; giving it again replaces calendar and amount and keeps the check mark; the
// file gives a row without calendar back with amount 0 and refuses rows naming nothing. Unlinking a
// module takes the contributions per period of its contributions.
TEST_F(TEssaiApports, LesApportsParPeriode) {
  Charger();
  const uint32_t C = Cursus("Sciences"), M = Module("Algebre");
  const uint32_t Maths = Matiere("MATH");
  ASSERT_TRUE(CreerRessource(GR_Classe, "", "6A", true, 0, ""));
  const uint32_t Classe = TableRessources.NumeroCourant();
  TableRessources.Ligne().Cursus = C;
  ASSERT_TRUE(TableRessources.Modifier(static_cast<uint32_t>(TableRessources.Ligne().Ident)));
  ASSERT_TRUE(CreerPartition("Groupes", Classe));
  const uint32_t Groupes = TablePartitions.NumeroCourant();
  const auto Partie = [&](std::string_view Nom, uint32_t Cursus) {
    EXPECT_TRUE(CreerRessource(GR_Partie, "", Nom, true, Groupes, ""));
    TableRessources.Ligne().Cursus = Cursus;
    EXPECT_TRUE(TableRessources.Modifier(static_cast<uint32_t>(TableRessources.Ligne().Ident)));
    return TableRessources.NumeroCourant();
  };
  const uint32_t G1 = Partie("G1", C), G2 = Partie("G2", C);
  Partie("G3", 0);  // another cursus: none
  ASSERT_TRUE(CreerCalendrier("S1", 0));
  const uint32_t S1 = TableCalendriers.NumeroCourant();
  ASSERT_TRUE(LierModuleACursus(C, M));
  const uint32_t TD = Apport(M, GA_Module, Maths, Typologie("TD"));
  const uint32_t Cours = Apport(C, GA_Cursus, Maths, Typologie("Cours"));
  ASSERT_NE(TD, 0u);
  ASSERT_NE(Cours, 0u);

  EXPECT_FALSE(DefinirApportPeriode(Classe, TD, S1, 30));  // spread: status False
  EXPECT_TRUE(CocherApportPeriode(G1, TD, 1));
  EXPECT_TRUE(DefinirApportPeriode(G1, TD, 1, 40));
  EXPECT_TRUE(DefinirApportPeriode(Classe, Cours, 0, 50));
  EXPECT_EQ(Periodes(), (std::vector<TypeVuePeriode>{{static_cast<int32_t>(SP), G1, TD, 1, 40, 1},
                                                     {static_cast<int32_t>(2 * SP), G2, TD, S1, 30, 0},
                                                     {static_cast<int32_t>(3 * SP), Classe, Cours, 0, 50, 0}}));
  Recharger();
  const std::vector<TypeVuePeriode> Relues = Periodes();
  ASSERT_EQ(Relues.size(), 3u);
  EXPECT_EQ(Relues[2].Valeur, 0);  // no calendar, no amount
  EXPECT_EQ(Relues[1], (TypeVuePeriode{static_cast<int32_t>(2 * SP), G2, TD, S1, 30, 0}));

  std::vector<Octets> Lignes = LignesFichier(".RAP", SP);
  const auto Ligne = [](int64_t R, int64_t A, int64_t C) { return LE32(R) + LE32(A) + LE32(C) + LE32(7) + Octets{0, 0, 0, 0}; };
  Lignes.push_back(Ligne(999 * 560, TableApportsMatiere.IdentDe(TD, 0), 0));
  Lignes.push_back(Ligne(IdentRessource(G2), 999, 0));
  Lignes.push_back(Ligne(IdentRessource(G2), TableApportsMatiere.IdentDe(Cours, 0), 999));
  EcrireTable(".RAP", SP, Lignes);
  Recharger();
  EXPECT_EQ(SlotsRefuses(CT_RAP), (std::vector<uint32_t>{4, 5, 6}));
  EXPECT_EQ(Periodes(), Relues);

  ASSERT_TRUE(XiAllerAuPremier(TableRelationsCursusModule.Magasin(), 0));
  EXPECT_TRUE(SupprimerRelationCursusModuleCourante());
  EXPECT_TRUE(Relations().empty());
  ASSERT_EQ(Periodes().size(), 1u);
  EXPECT_EQ(Periodes()[0].Apport, Cours);
}

// The verifiers report the first faulty row with its record number: a contribution of a legacy kind,
// a relation whose module is gone, a check mark on a part of the first family whose contribution is
// not of practical work; repairing deletes the faulty contribution.
TEST_F(TEssaiApports, LesVerificateurs) {
  Charger();
  const uint32_t C = Cursus("Sciences"), M = Module("Algebre");
  const uint32_t Maths = Matiere("MATH");
  ASSERT_TRUE(CreerRessource(GR_Classe, "", "6A", true, 0, ""));
  const uint32_t Classe = TableRessources.NumeroCourant();
  ASSERT_TRUE(CreerPartition("Groupes", Classe));
  ASSERT_TRUE(CreerRessource(GR_Partie, "", "G1", true, TablePartitions.NumeroCourant(), ""));
  const uint32_t G1 = TableRessources.NumeroCourant();
  const uint32_t Cours = Apport(C, GA_Cursus, Maths, Typologie("Cours"));
  const uint32_t Legacy = Apport(Classe, GA_Ressource, Maths, Typologie("Cours"));
  ASSERT_NE(Legacy, 0u);
  ASSERT_TRUE(LierModuleACursus(C, M));

  TVerificateurApportMatiere VA(TableApportsMatiere.Numero());
  ASSERT_TRUE(XiAllerA(TableApportsMatiere.Magasin(), Cours));
  EXPECT_EQ(ErreurDe(VA), "");
  ASSERT_TRUE(XiAllerA(TableApportsMatiere.Magasin(), Legacy));
  EXPECT_EQ(ErreurDe(VA), "Erreur sur l apport mati\xE8re numero = " + std::to_string(Legacy));
  EXPECT_TRUE(VerifierApportMatiereCourant(true));
  EXPECT_EQ(Apports().size(), 1u);

  TVerificateurRelationCursusModule VR(TableRelationsCursusModule.Numero());
  ASSERT_TRUE(XiAllerAuPremier(TableRelationsCursusModule.Magasin(), 0));
  EXPECT_EQ(ErreurDe(VR), "");
  TableRelationsCursusModule.Ligne().Module = 999;  // in memory only: a module gone
  EXPECT_EQ(ErreurDe(VR), "Erreur sur la RelationCursusModule numero = 1");

  TVerificateurRelationApportPeriode VP(TableRelationsApportPeriode.Numero());
  ASSERT_TRUE(CocherApportPeriode(G1, Cours, 1));
  ASSERT_TRUE(XiAllerA(TableRelationsApportPeriode.Magasin(), 1));
  EXPECT_EQ(ErreurDe(VP), "Erreur sur la RelationApportPeriode numero = 1");
  EXPECT_FALSE(TVerificateurRelationApportPeriode::VerifierCourante(true));
  ASSERT_TRUE(XiAllerA(TableRelationsApportPeriode.Magasin(), 1));
  EXPECT_EQ(TableRelationsApportPeriode.Ligne().Coche, 0);
  EXPECT_EQ(ErreurDe(VP), "");
}

}  // namespace essai_apports_matiere
