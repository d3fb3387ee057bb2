// The tables beside the resources: labels, quotas, room grants, subjects taught, the partitions of
// older bases and the family assignments; and the walks from a resource to its groups and parents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/Familles.h"
#include "model/tables/Libelles.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsPartitions.h"
#include "model/tables/RelationsRessourceMatiere.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/SousFamilles.h"
#include "runtime/Xi.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_tables_ressources {

using namespace essai_tables;

namespace {

constexpr uint32_t SR = TailleLigneRessource;

struct TypeVueLibelle {
  int32_t Ident;
  uint32_t Ressource;
  std::string Libelle;
  bool operator==(const TypeVueLibelle&) const = default;
};
struct TypeVueQuotites {
  int32_t Ident;
  uint32_t Ressource;
  std::vector<int32_t> Semaines;
  bool operator==(const TypeVueQuotites&) const = default;
};
struct TypeVueAcces {
  int32_t Ident;
  uint8_t Genre, Mode;
  uint32_t Ressource;
  std::string Code;
  bool operator==(const TypeVueAcces&) const = default;
};
struct TypeVueRRM {
  int32_t Ident;
  uint8_t Genre;
  uint32_t Ressource, Matiere;
  bool operator==(const TypeVueRRM&) const = default;
};
struct TypeVueRFM {
  int32_t Ident;
  uint32_t Element, Famille, SousFamille;
  bool operator==(const TypeVueRFM&) const = default;
};

// Records met by a walk, in order.
bool NoterRessource(void* A) {
  static_cast<std::vector<uint32_t>*>(A)->push_back(TableRessources.NumeroCourant());
  return false;
}
bool NoterPartition(void* A) {
  static_cast<std::vector<uint32_t>*>(A)->push_back(TablePartitions.NumeroCourant());
  return false;
}
bool NoterRelationFamille(void* A) {
  static_cast<std::vector<uint32_t>*>(A)->push_back(TableRelationsFamilles.Ligne().Element);
  return false;
}

class TEssaiTablesRessources : public TEssaiTablesReference {
 protected:
  void TearDown() override {
    VersionBaseCourante = TypeVersion{};
    BaseAConvertir = false;
    ApportProfesseurAnnuel = true;
    TEssaiTablesReference::TearDown();
  }

  static uint32_t Creer(uint8_t Genre, std::string_view Nom, uint32_t Partition = 0) {
    return CreerRessource(Genre, "", Nom, true, Partition, "") ? TableRessources.NumeroCourant() : 0;
  }
  static uint32_t PartitionDe(uint32_t Classe, std::string_view Nom) {
    return TrouverPartitionDeClasse(Classe, Nom) ? TablePartitions.NumeroCourant() : 0;
  }
  static std::vector<TypeVueLibelle> Libelles(TTableUnite<TypeLibelleRessource>& Table) {
    return Vues(Table, [](const TypeLibelleRessource& L) {
      return TypeVueLibelle{L.Ident, L.Ressource, Texte(L.Libelle)};
    });
  }
  static std::vector<TypeVueQuotites> Quotites() {
    return Vues(TableQuotitesProfesseurs, [](const TypeQuotitesProfesseur& Q) {
      return TypeVueQuotites{Q.Ident, Q.Ressource,
                             std::vector<int32_t>(std::begin(Q.Semaines), std::end(Q.Semaines))};
    });
  }
  static std::vector<TypeVueAcces> Acces() {
    return Vues(TableAccesRestreints, [](const TypeAccesLimiteRessource& A) {
      return TypeVueAcces{A.Ident, A.Genre, A.Mode, A.Ressource, Texte(A.Code)};
    });
  }
  static std::vector<TypeVueRRM> RelationsMatieres() {
    return Vues(TableRelationsRessourceMatiere, [](const TypeRelationRessourceMatiere& R) {
      return TypeVueRRM{R.Ident, R.GenreRessource, R.Ressource, R.Matiere};
    });
  }
  static std::vector<TypeVueRFM> Affectations() {
    return Vues(TableRelationsFamilles, [](const TypeRelationFamille& R) {
      return TypeVueRFM{R.Ident, R.Element, R.Famille, R.SousFamille};
    });
  }
  static uint32_t CreerMatiereNommee(std::string_view Code) {
    return CreerMatiere(Code, Code) ? TableMatieres.NumeroCourant() : 0;
  }
};

}  // namespace

// A new class or part gets an empty class label, a new room an empty room label, a blank resource
// none. Setting a label twice changes the one row; the label is cut to 73; the rights follow the
// resource's kind; the files give the rows and identifiers back.
TEST_F(TEssaiTablesRessources, LesLibellesDesClassesEtDesSalles) {
  Charger();
  EXPECT_TRUE(Libelles(TableLibellesClasses).empty());
  const uint32_t Classe = Creer(GR_Classe, "6A");
  const uint32_t Partie = Creer(GR_Partie, "G1", PartitionDe(Classe, ""));
  const uint32_t Salle = Creer(GR_Salle, "S1");
  const uint32_t Professeur = Creer(GR_Professeur, "DURAND");
  ASSERT_NE(Partie, 0u);
  EXPECT_EQ(Libelles(TableLibellesClasses),
            (std::vector<TypeVueLibelle>{{80, Classe, ""}, {160, Partie, ""}}));
  EXPECT_EQ(Libelles(TableLibellesSalles), (std::vector<TypeVueLibelle>{{80, Salle, ""}}));

  Oublier();
  const std::string Long(80, 'x');
  EXPECT_TRUE(AffecterLibelleClasse(Classe, "Sixieme A"));
  EXPECT_TRUE(AffecterLibelleClasse(Classe, Long));
  EXPECT_EQ(Ordres(CT_LCL), (std::vector<std::pair<uint8_t, uint32_t>>{{1, 80}, {1, 80}}));
  EXPECT_EQ(Libelles(TableLibellesClasses)[0].Libelle, Long.substr(0, LongueurLibelleRessource));
  EXPECT_FALSE(SupprimerLibelleSalle(Professeur));  // it has none
  EXPECT_FALSE(AffecterLibelleClasse(999, "x"));

  Droits.Code = "ABC";  // no right at all
  EXPECT_FALSE(AffecterLibelleSalle(Salle, "Labo"));
  EXPECT_FALSE(AffecterLibelleClasse(Partie, "Labo"));
  EXPECT_TRUE(AffecterLibelleSalle(Professeur, "Bureau"));  // no right asked for a teacher
  Droits.Code = "SPR";
  const std::vector<TypeVueLibelle> Classes = Libelles(TableLibellesClasses),
                                    Salles = Libelles(TableLibellesSalles);
  ASSERT_EQ(Salles.size(), 2u);

  Recharger();
  EXPECT_EQ(Libelles(TableLibellesClasses), Classes);
  EXPECT_EQ(Libelles(TableLibellesSalles), Salles);
  EXPECT_TRUE(SupprimerLibelleSalle(Professeur));
  EXPECT_EQ(Libelles(TableLibellesSalles).size(), 1u);
}

// A new teacher gets its quota row: its yearly quota spread over the weeks of its status (the
// default status: 143500 over weeks 1 to 41), the teachers' contribution made yearly first. A second
// row for one teacher, or a row for another kind, is refused; the file gives the values back.
TEST_F(TEssaiTablesRessources, LesQuotitesDUnProfesseur) {
  Charger();
  ApportProfesseurAnnuel = false;
  const uint32_t Professeur = Creer(GR_Professeur, "DURAND");
  ASSERT_NE(Professeur, 0u);
  EXPECT_TRUE(ApportProfesseurAnnuel);
  std::vector<int32_t> Attendues(SemainesQuotites, 0);
  std::fill_n(Attendues.begin(), 41, 3500);
  EXPECT_EQ(Quotites(), (std::vector<TypeVueQuotites>{{212, Professeur, Attendues}}));
  EXPECT_FALSE(CreerQuotitesProfesseur(Professeur));
  EXPECT_FALSE(CreerQuotitesProfesseur(Creer(GR_Classe, "6A")));
  EXPECT_EQ(Quotites().size(), 1u);

  ASSERT_TRUE(TrouverQuotitesRessource(Professeur));
  TableQuotitesProfesseurs.Ligne().Semaines[51] = -7;  // week 52
  ASSERT_TRUE(TableQuotitesProfesseurs.Modifier(212));
  const std::vector<TypeVueQuotites> Avant = Quotites();

  Recharger();
  EXPECT_EQ(Quotites(), Avant);
  ASSERT_TRUE(TrouverQuotitesProfesseur(212));
  TFixedArrayOfValeurHebdomadaire Valeurs;
  CopierQuotitesCourantes(Valeurs);
  EXPECT_EQ(Valeurs.GetValeurSemaine(1), 3500);
  EXPECT_EQ(Valeurs.GetValeurSemaine(52), -7);
  EXPECT_TRUE(SupprimerQuotitesRessource(Professeur));
  EXPECT_FALSE(SupprimerQuotitesRessource(Professeur));
  EXPECT_TRUE(Quotites().empty());
}

// A protected room is open to its owner, to the administrators of the served profile, to a user
// granted by code and to the members of a group granted by name; an unprotected room to everybody.
TEST_F(TEssaiTablesRessources, LAccesAUneSalleProtegee) {
  Charger();
  Droits.Groupes = {{"MEM", "Profs"}, {"AUT", "Autres"}};
  const uint32_t Salle = Creer(GR_Salle, "Labo");
  ASSERT_NE(Salle, 0u);
  Oublier();
  ASSERT_TRUE(DefinirAccesLimite(Salle, ModeAccesUtilisateur, "USR"));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(TailleLigneAccesLimite));
  EXPECT_FALSE(DefinirAccesLimite(Salle, ModeAccesUtilisateur, "usr"));  // the same grant
  ASSERT_TRUE(DefinirAccesLimite(Salle, ModeAccesGroupe, "Profs"));
  EXPECT_FALSE(DefinirAccesLimite(999, ModeAccesGroupe, "Profs"));

  for (const TypeCasAcces& C : CasAccesRestreint) {
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Salle));
    TableRessources.Ligne().Protection = C.Protege ? 1 : 0;
    EcrireChaineCourte(TableRessources.Ligne().Proprietaire, "PRO");
    Droits.Code = "SPR";
    ASSERT_TRUE(TableRessources.Modifier(static_cast<uint32_t>(TableRessources.Ligne().Ident)));
    EXPECT_EQ(RessourceCouranteAccessibleA(C.Mode, C.Code), C.Accessible) << C.Code << " " << C.Protege;
    Droits.Code = C.Mode == ModeAccesUtilisateur ? C.Code : "XYZ";
    if (C.Mode == ModeAccesUtilisateur) {
      EXPECT_EQ(RessourceInaccessible(Salle), !C.Accessible) << C.Code;
    }
  }
  Droits.Code = "SPR";
  // Another kind is never protected.
  const uint32_t Professeur = Creer(GR_Professeur, "DURAND");
  Droits.Code = "XYZ";
  EXPECT_FALSE(RessourceInaccessible(Professeur));
  Droits.Code = "SPR";

  const std::vector<TypeVueAcces> Avant = Acces();
  ASSERT_EQ(Avant.size(), 2u);
  EXPECT_EQ(Avant[1], (TypeVueAcces{88, GR_Salle, ModeAccesGroupe, Salle, "Profs"}));
  Recharger();
  EXPECT_EQ(Acces(), Avant);
}

// Teachers, classes and parts teach subjects, each pair once per kind; the two finds position on the
// row and leave the table where it was when there is none; the file gives the rows back.
TEST_F(TEssaiTablesRessources, LesMatieresDesRessources) {
  Charger();
  const uint32_t Professeur = Creer(GR_Professeur, "DURAND"), Classe = Creer(GR_Classe, "6A");
  const uint32_t Groupe = Creer(GR_Groupe, "Tous");
  const uint32_t Maths = CreerMatiereNommee("MATHS"), Anglais = CreerMatiereNommee("ANG");
  ASSERT_NE(Anglais, 0u);
  EXPECT_TRUE(CreerRelationRessourceMatiere(Professeur, Maths, GR_Professeur));
  EXPECT_FALSE(CreerRelationRessourceMatiere(Professeur, Maths, GR_Professeur));
  EXPECT_TRUE(CreerRelationRessourceMatiere(Classe, Maths, GR_Classe));
  EXPECT_FALSE(CreerRelationRessourceMatiere(Groupe, Maths, GR_Groupe));
  EXPECT_FALSE(CreerRelationRessourceMatiere(999, Maths, GR_Professeur));
  EXPECT_FALSE(CreerRelationRessourceMatiere(Professeur, 999, GR_Professeur));

  ASSERT_TRUE(RelationRessourceMatiereExiste(GR_Classe, Classe, Maths));
  const uint32_t Courante = TableRelationsRessourceMatiere.NumeroCourant();
  EXPECT_FALSE(RelationRessourceMatiereExiste(GR_Professeur, Professeur, Anglais));
  EXPECT_EQ(TableRelationsRessourceMatiere.NumeroCourant(), Courante);
  EXPECT_TRUE(RelationMatiereRessourceExiste(Maths, GR_Professeur, Professeur));
  EXPECT_NE(TableRelationsRessourceMatiere.NumeroCourant(), Courante);

  const std::vector<TypeVueRRM> Avant = RelationsMatieres();
  Recharger();
  EXPECT_EQ(RelationsMatieres(), Avant);
  ASSERT_TRUE(TrouverRelationRessourceMatiere(12));
  EXPECT_TRUE(SupprimerRelationRessourceMatiereCourante());
  EXPECT_EQ(RelationsMatieres().size(), 1u);
}

// The partitions of a class, of a part, of nobody else. The older table joining parts to partitions
// is read as it is in a current base and moved into the parts in a base older than 3.0.0; its rows
// never reach a file.
TEST_F(TEssaiTablesRessources, LesPartitionsDUneRessourceEtLAncienneTable) {
  Charger();
  const uint32_t Classe = Creer(GR_Classe, "6A"), Professeur = Creer(GR_Professeur, "DURAND");
  ASSERT_TRUE(CreerPartition("Groupes", Classe));
  const uint32_t Groupes = PartitionDe(Classe, "Groupes"), SansNom = PartitionDe(Classe, "");
  const uint32_t Partie = Creer(GR_Partie, "G1", Groupes);
  ASSERT_NE(Partie, 0u);
  std::vector<uint32_t> Vus;
  EXPECT_FALSE(ParcourirPartitionsDeRessource(Classe, NoterPartition, &Vus));
  EXPECT_EQ(Vus, (std::vector<uint32_t>{SansNom, Groupes}));
  Vus.clear();
  EXPECT_FALSE(ParcourirPartitionsDeRessource(Partie, NoterPartition, &Vus));
  EXPECT_EQ(Vus, (std::vector<uint32_t>{Groupes}));
  Vus.clear();
  EXPECT_FALSE(ParcourirPartitionsDeRessource(Professeur, NoterPartition, &Vus));
  EXPECT_TRUE(Vus.empty());

  Oublier();
  EXPECT_TRUE(CreerRelationPartition(SansNom, Partie));
  EXPECT_FALSE(CreerRelationPartition(SansNom, Partie));
  EXPECT_FALSE(CreerRelationPartition(999, Partie));
  EXPECT_TRUE(Ordres(CT_RLP).empty());
  EXPECT_TRUE(LignesFichier(".RLP", TailleLigneRelationPartition).empty());

  // The part named in the file belongs to Groupes; the old table says the unnamed partition.
  const int32_t IdentSansNom = TablePartitions.IdentDe(SansNom, offsetof(TypePartition, Ident));
  ASSERT_TRUE(XiAllerA(TablePartitions.Magasin(), SansNom));
  const int32_t NumeroSansNom = TablePartitions.Ligne().Numero;
  EcrireTable(".RLP", TailleLigneRelationPartition,
              {LE32(IdentSansNom) + LE32(IdentRessource(Partie)), LE32(999) + LE32(IdentRessource(Partie))});
  Recharger();
  EXPECT_EQ(TableRelationsPartitions.NombreLignes(), 1);
  EXPECT_EQ(SlotsRefuses(CT_RLP), (std::vector<uint32_t>{2}));

  // As the load of a base of version 2.5 completes the table.
  BaseAConvertir = true;
  VersionBaseCourante = TypeVersion{"2.5.0", 2, 5, 0, 0};
  EXPECT_FALSE(DescripteurTable(CT_RLP + 1)->CompleterApresLecture());
  EXPECT_EQ(TableRelationsPartitions.NombreLignes(), 0);
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Partie));
  EXPECT_EQ(TableRessources.Ligne().IdentPartition, NumeroSansNom);
}

// An entity belongs at most once to a family; a new part inherits the class-kind families of its
// class; the walks by family, by sub-family and by entity find their rows, and a walk may delete the
// rows it visits.
TEST_F(TEssaiTablesRessources, LesAffectationsAuxFamilles) {
  Charger();
  ASSERT_TRUE(CreerFamille(GR_Classe, "Niveaux"));
  const uint32_t Niveaux = TableFamilles.NumeroCourant();
  ASSERT_TRUE(CreerSousFamille("6e", Niveaux));
  const uint32_t Sixieme = TableSousFamilles.NumeroCourant();
  ASSERT_TRUE(CreerSousFamille("5e", Niveaux));
  const uint32_t Cinquieme = TableSousFamilles.NumeroCourant();
  const uint32_t Classe = Creer(GR_Classe, "6A");
  const uint32_t Maths = CreerMatiereNommee("MATHS");
  ASSERT_TRUE(TrouverFamilleParNom(NomFamilleProtegee, GenreFamilleMatieres));
  const uint32_t CFA = TableFamilles.NumeroCourant();
  ASSERT_TRUE(TrouverNiemeSousFamille(1, CFA));
  const uint32_t PremiereCFA = TableSousFamilles.NumeroCourant();

  Oublier();
  EXPECT_TRUE(CreerRelationFamille(Sixieme, Classe));
  EXPECT_FALSE(CreerRelationFamille(Cinquieme, Classe));  // already in that family
  EXPECT_FALSE(CreerRelationFamille(999, Classe));
  EXPECT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_TRUE(CreerRelationFamille(PremiereCFA, Maths));
  const uint32_t Partie = Creer(GR_Partie, "G1", PartitionDe(Classe, ""));
  ASSERT_NE(Partie, 0u);

  std::vector<uint32_t> Elements;
  ASSERT_TRUE(XiAllerA(TableFamilles.Magasin(), Niveaux));
  ParcourirRelationsDeFamilleCourante(NoterRelationFamille, &Elements);
  EXPECT_EQ(Elements, (std::vector<uint32_t>{Classe, Partie}));
  Elements.clear();
  ASSERT_TRUE(XiAllerA(TableSousFamilles.Magasin(), Cinquieme));
  ParcourirRelationsDeSousFamilleCourante(NoterRelationFamille, &Elements);
  EXPECT_TRUE(Elements.empty());
  ASSERT_TRUE(XiAllerA(TableMatieres.Magasin(), Maths));
  ParcourirRelationsDeElement(GenreFamilleMatieres, NoterRelationFamille, &Elements);
  EXPECT_EQ(Elements, (std::vector<uint32_t>{Maths}));
  Elements.clear();
  Elements.clear();
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Classe));
  ParcourirRelationsDeElement(GR_Classe, NoterRelationFamille, &Elements);
  EXPECT_EQ(Elements, (std::vector<uint32_t>{Classe}));
  ParcourirRelationsDeElement(GR_Groupe, NoterRelationFamille, &Elements);  // no family of that kind
  EXPECT_EQ(Elements.size(), 1u);

  const std::vector<TypeVueRFM> Avant = Affectations();
  ASSERT_EQ(Avant.size(), 3u);
  Recharger();
  EXPECT_EQ(Affectations(), Avant);

  ASSERT_TRUE(XiAllerA(TableSousFamilles.Magasin(), Sixieme));
  ParcourirRelationsDeSousFamilleCourante([](void*) { return !SupprimerRelationFamilleCourante(); }, nullptr);
  EXPECT_EQ(Affectations().size(), 1u);
}

// The rows these tables refuse at the load: a missing resource, a resource of the wrong kind, a
// missing subject, partition, family or sub-family.
TEST_F(TEssaiTablesRessources, LesLignesSansReferenceSontRefusees) {
  Charger();
  const uint32_t Professeur = Creer(GR_Professeur, "DURAND"), Classe = Creer(GR_Classe, "6A");
  const uint32_t Groupe = Creer(GR_Groupe, "Tous");
  const uint32_t Maths = CreerMatiereNommee("MATHS");
  ASSERT_TRUE(TrouverFamilleParNom(NomFamilleProtegee, GenreFamilleMatieres));
  const int32_t CFA = TableFamilles.Ligne().Ident;
  ASSERT_TRUE(TrouverNiemeSousFamille(1, TableFamilles.NumeroCourant()));
  const int32_t T1 = TableSousFamilles.Ligne().Ident;
  const int32_t P = IdentRessource(Professeur), C = IdentRessource(Classe), G = IdentRessource(Groupe);
  const int32_t M = static_cast<int32_t>(LigneMatiere(Maths)), Perdue = 999 * SR;
  const Octets Libelle = Chaine("Long", LongueurLibelleRessource) + Octets(2, 0);
  const Octets Semaines(4 * SemainesQuotites, 0);
  const Octets Code = Chaine("USR", LongueurCodeAcces) + Octets(2, 0);

  struct TypeCas {
    const char* Extension;
    int32_t CodeTable;
    uint32_t Taille;
    std::vector<Octets> Lignes;
    std::vector<uint32_t> Refuses;
  };
  const TypeCas Cas[] = {
      {".LCL", CT_LCL, TailleLigneLibelle, {LE32(C) + Libelle, LE32(Perdue) + Libelle}, {2}},
      {".LSL", CT_LSL, TailleLigneLibelle, {LE32(Perdue) + Libelle, LE32(P) + Libelle}, {1}},
      {".APP",
       CT_APP,
       TailleLigneQuotitesProfesseur,
       {LE32(P) + Semaines, LE32(Perdue) + Semaines, LE32(C) + Semaines},
       {2, 3}},
      {".RRU",
       CT_RRU,
       TailleLigneAccesLimite,
       {Octets{GR_Salle, 0, 0, 0} + LE32(Perdue) + Octets{1} + Code,
        Octets{0, 0, 0, 0} + LE32(P) + Octets{1} + Code},
       {1}},
      {".RRM",
       CT_RRM,
       TailleLigneRelationRessourceMatiere,
       {LE32(0) + LE32(P) + LE32(M), LE32(1) + LE32(G) + LE32(M), LE32(0) + LE32(C) + LE32(M),
        LE32(2) + LE32(C) + LE32(999), LE32(2) + LE32(C) + LE32(M)},
       {2, 3, 4}},
      {".RFM",
       CT_RFM,
       TailleLigneRelationFamille,
       {LE32(M) + LE32(CFA) + LE32(T1), LE32(999) + LE32(CFA) + LE32(T1), LE32(M) + LE32(CFA) + LE32(999),
        LE32(M) + LE32(999) + LE32(T1)},
       {2, 3, 4}},
  };
  for (const TypeCas& K : Cas) EcrireTable(K.Extension, K.Taille, K.Lignes);
  Recharger();
  for (const TypeCas& K : Cas) EXPECT_EQ(SlotsRefuses(K.CodeTable), K.Refuses) << K.Extension;
  EXPECT_EQ(TableQuotitesProfesseurs.NombreLignes(), 1);
  EXPECT_EQ(TableRelationsRessourceMatiere.NombreLignes(), 2);
}

// From a class or part to the groups that hold it, from a resource to its parents of a kind, from a
// group to its members; a walk stops at the first True.
TEST_F(TEssaiTablesRessources, LesGroupesEtLesParentsDUneRessource) {
  Charger();
  const uint32_t Classe = Creer(GR_Classe, "6A");
  const uint32_t Partie = Creer(GR_Partie, "G1", PartitionDe(Classe, ""));
  const uint32_t Tous = Creer(GR_Groupe, "Tous"), Latin = Creer(GR_Groupe, "Latin");
  const uint32_t Autre = Creer(GR_Groupe, "Autre");
  ASSERT_TRUE(CreerRelationRessources(Tous, Classe));
  ASSERT_TRUE(CreerRelationRessources(Latin, Classe));
  ASSERT_TRUE(CreerRelationRessources(Latin, Partie));
  // A group in a group, as an old base's file may hold it: the creation refuses it.
  EXPECT_FALSE(CreerRelationRessources(Tous, Autre));
  {
    TRetourPosition Retour(TableRelationsRessources);
    TypeRelationRessources& L = TableRelationsRessources.Ligne();
    L = TypeRelationRessources{};
    L.Principale = 1;
    L.Genre1 = L.Genre2 = GR_Groupe;
    L.Ressource1 = Tous;
    L.Ressource2 = Autre;
    ASSERT_TRUE(XiInserer(TableRelationsRessources.Magasin()));
  }

  std::vector<uint32_t> Vus;
  ParcourirGroupesDe(GR_Classe, Classe, NoterRessource, &Vus);
  EXPECT_EQ(Vus, (std::vector<uint32_t>{Tous, Latin}));
  Vus.clear();
  ParcourirGroupesDeParPiles(GR_Partie, Partie, NoterRessource, &Vus);
  EXPECT_EQ(Vus, (std::vector<uint32_t>{Latin}));
  Vus.clear();
  EXPECT_FALSE(ParcourirGroupesDe(GR_Groupe, Autre, NoterRessource, &Vus));
  EXPECT_TRUE(Vus.empty());
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Classe));
  EXPECT_TRUE(ParcourirRelationsRessourceCourante([](void*) { return true; }, nullptr));
  EXPECT_EQ(TableRessources.NumeroCourant(), Classe);

  ParcourirComposantesDeGroupe(Tous, NoterRessource, &Vus);
  EXPECT_EQ(Vus, (std::vector<uint32_t>{Classe}));  // not the group "Autre", not itself
  Vus.clear();
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Partie));
  ParcourirRessourcesParentes(GR_Classe, NoterRessource, &Vus);
  ParcourirRessourcesParentes(GR_Groupe, NoterRessource, &Vus);
  EXPECT_EQ(Vus, (std::vector<uint32_t>{Classe, Latin}));
  EXPECT_EQ(TableRessources.NumeroCourant(), Partie);
  ASSERT_TRUE(TrouverRessourceDeRattachement());
  EXPECT_EQ(TableRessources.NumeroCourant(), Classe);
}

}  // namespace essai_tables_ressources
