/*
 * Tests a base as the owner of its tables: finding them by class, creating or adopting them,
 * copying them to another base, and freeing them with it. Tables enter either through
 * AdopterTable, which takes over a ready-made one, or through CreerTable, which builds one from an
 * article class. Only the second kind can be copied by Assigner, since a copy is made by class.
 * Refused operations throw and leave the target base as it was.
 */
#include "objectdb/Base.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "ClassesEssai.h"
#include "objectdb/Table.h"
#include "runtime/Serialisation.h"

namespace essai {
namespace {

using Base = ObjectDB;

TEST_F(Base, SansTable) {
  TBase B("Vide", true);
  EXPECT_EQ(B.Decrire(), "TBase contenant 0 tables(s)");
  // The short trace gives the description and works without a tracer.
  EXPECT_EQ(B.Tracer(false, nullptr), "TBase contenant 0 tables(s)");
  EXPECT_EQ(B.TableDeClasse(ClasseDe<TArticleEssai>()), nullptr);
  EXPECT_EQ(B.NombreTables(), 0);
  EXPECT_EQ(B.Etat(), EI_Valide);
  EXPECT_EQ(B.ClasseTable(ClasseDe<TArticleEssai>()), &ClasseDe<TTable>());
  B.SetTracable(false);
  EXPECT_EQ(B.Decrire(), "");
  EXPECT_EQ(B.Tracer(false, nullptr), "");
}

TEST_F(Base, TablesDeClasseEtTableDeClasse) {
  TBase B("B", false);
  auto* Derive = B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleDerive>(), &B));
  auto* Derive2 = B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleDerive2>(), &B));
  // TableDeClasse wants the exact class, so two tables of derived classes do not count.
  // TablesDeClasse below accepts descendants and returns both, in the order of adoption.
  EXPECT_EQ(B.TableDeClasse(ClasseDe<TArticleEssai>()), nullptr);
  const auto Tables = B.TablesDeClasse(ClasseDe<TArticleEssai>());
  ASSERT_EQ(Tables->Nombre(), 2);
  // The list must not own its elements: the tables belong to the base, and freeing the list would
  // otherwise destroy them.
  EXPECT_FALSE(Tables->PossedeObjets());
  EXPECT_EQ(Tables->Element(0), Derive);
  EXPECT_EQ(Tables->Element(1), Derive2);
  EXPECT_EQ(B.TableDeClasse(ClasseDe<TArticleDerive2>()), Derive2);
  EXPECT_EQ(B.Decrire(), "TBase contenant 2 tables(s)");

  // A full trace goes to the tracer, table by table; the answer stays empty.
  TCustomTraceur Traceur;
  EXPECT_EQ(B.Tracer(true, &Traceur), "");
  EXPECT_EQ(Traceur.Compteur(), 2);

  // A table of another base is refused and freed.
  TBase Autre("Autre", false);
  EXPECT_THROW(B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleAutre>(), &Autre)), std::logic_error);
  EXPECT_EQ(Autre.NombreTables(), 0);
}

TEST_F(Base, AssignerSansTables) {
  TBase Source("Source", true);
  Source.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleAutre>(), &Source));
  TBase Cible("Cible", false);
  // The true limits the assignment to the name and the indicator; with false the tables are copied
  // as well.
  Cible.Assigner(Source, true);
  EXPECT_EQ(Cible.Nom(), "Source");
  EXPECT_TRUE(Cible.Indicateur());
  EXPECT_EQ(Cible.NombreTables(), 0);
  // A table class that cannot be made by class cannot be copied: refused, nothing changed.
  TBase Autre("Autre", false);
  EXPECT_THROW(Autre.Assigner(Source, false), std::logic_error);
  // The refusal comes before the name is changed, so a failed Assigner leaves the destination
  // untouched.
  EXPECT_EQ(Autre.Nom(), "Autre");
}

// Counts the tables asked for their default articles.
class TOperationsComptees : public TOperationsClasseArticle {
 public:
  // The method is const, so the list it fills has to be mutable.
  void CreerArticlesParDefaut(TCustomTable& Table) const override { Tables.push_back(&Table); }
  mutable std::vector<TCustomTable*> Tables;
};

TEST_F(Base, CreerTableEtArticlesParDefaut) {
  TOperationsComptees Operations;
  EnregistrerClasseArticle<TArticleAutre>(&Operations);
  TBase B("B", false);
  TTable* Table = B.CreerTable(ClasseDe<TArticleAutre>());
  ASSERT_NE(Table, nullptr);
  EXPECT_EQ(Table->Base(), &B);
  // A table made by CreerTable already has one index before any is added.
  EXPECT_EQ(Table->NombreIndex(), 1);
  EXPECT_EQ(B.TableDeClasse(ClasseDe<TArticleAutre>()), Table);
  B.CreerTable(ClasseDe<TArticleEssai>());
  B.CreerArticlesParDefaut();
  // Operations are registered for TArticleAutre only, so the table of TArticleEssai does not
  // appear in the list although the base holds both.
  EXPECT_EQ(Operations.Tables, std::vector<TCustomTable*>{Table});
  DesenregistrerOperationsClasseArticle(ClasseDe<TArticleAutre>());
}

TEST_F(Base, CopierBaseDeDeuxTables) {
  TBase Source("Source", true);
  TTable* Essais = Source.CreerTable(ClasseDe<TArticleEssai>());
  TTable* Autres = Source.CreerTable(ClasseDe<TArticleAutre>());
  // The key is champ 1, the name set below with SetString(1, ...).
  const TypeDescriptionPartieCle ParNom[] = {{1, false, 0}};
  const int32_t ParNomNumero = Essais->AjouterIndex("ParNom", ParNom, ruiCleUnique);
  // The values come from the rows of scratch tables, through article objects.
  TTableEssai BrouillonEssais(ClasseDe<TArticleEssai>());
  TTableEssai BrouillonAutres(ClasseDe<TArticleAutre>());
  for (const char* Nom : {"b", "a"}) {
    std::unique_ptr<TArticle> Valeurs = NouvelArticle(BrouillonEssais);
    Valeurs->SetString(1, Nom);
    // MaxInt is the failure value of CreerArticleDepuis; any other result means that the row was
    // created.
    ASSERT_NE(Essais->CreerArticleDepuis(*Valeurs), MaxInt);
  }
  std::unique_ptr<TArticle> Valeurs = NouvelArticle(BrouillonAutres);
  Valeurs->SetInteger(0, 42);
  ASSERT_NE(Autres->CreerArticleDepuis(*Valeurs), MaxInt);

  TBase Destination("Destination", false);
  // The destination starts with a table of its own for TArticleAutre. It ends with 2 tables and
  // not 3, so assignment does not simply add the source's tables to those already there.
  Destination.CreerTable(ClasseDe<TArticleAutre>());
  Destination.Assigner(Source, false);
  EXPECT_EQ(Destination.Nom(), "Source");
  EXPECT_TRUE(Destination.Indicateur());
  ASSERT_EQ(Destination.NombreTables(), 2);
  auto* CopieEssais = dynamic_cast<TTable*>(Destination.TableDeClasse(ClasseDe<TArticleEssai>()));
  auto* CopieAutres = dynamic_cast<TTable*>(Destination.TableDeClasse(ClasseDe<TArticleAutre>()));
  ASSERT_NE(CopieEssais, nullptr);
  ASSERT_NE(CopieAutres, nullptr);
  EXPECT_NE(CopieEssais, Essais);
  EXPECT_EQ(CopieEssais->Base(), &Destination);
  EXPECT_EQ(CopieEssais->NombreArticles(), 2);
  // One index comes with the table and the other is ParNom, which keeps its number in the copy and
  // refers to the copied table, not to the source's.
  EXPECT_EQ(CopieEssais->NombreIndex(), 2);
  EXPECT_EQ(CopieEssais->Index(ParNomNumero)->Table(), CopieEssais);
  // "b" was stored first as row 1 and "a" second as row 2, so position 1 in the order of names is
  // row 2.
  EXPECT_EQ(CopieEssais->ArticleALaPosition(1, ParNomNumero), 2);
  EXPECT_EQ(CopieEssais->ArticleDansIndex(ParNomNumero, 1)->GetString(1), "a");
  EXPECT_EQ(CopieAutres->Article(1)->GetInteger(0), 42);
  // The copies are the destination's own: changing one leaves the source as it was.
  CopieAutres->Article(1)->SetInteger(0, 7);
  EXPECT_EQ(Autres->Article(1)->GetInteger(0), 42);
  EXPECT_EQ(Source.NombreTables(), 2);
}

TEST_F(Base, EcritureEtRelecture) {
  TBase Source("Emplois du temps", true);
  Source.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleAutre>(), &Source));
  TBinaryFormatter F;
  F.EcrireObjet(&Source);
  // Writing leaves the position at the end, so it is set back before the object is read.
  F.SetPosition(0);
  std::unique_ptr<TObjetInterfacable> Relu = F.LireObjet();
  auto* Base = dynamic_cast<TBase*>(Relu.get());
  ASSERT_NE(Base, nullptr);
  EXPECT_EQ(Base->Nom(), "Emplois du temps");
  EXPECT_TRUE(Base->Indicateur());
  // The source had an adopted table, yet the base read back has none: here the name and the
  // indicator are what come back.
  EXPECT_EQ(Base->NombreTables(), 0);

  // A stream cut short is refused.
  TBinaryFormatter Court;
  // A single integer is all the stream holds, so Lire runs out of data and throws before it has
  // changed the name of Cible.
  Court.EcrireEntier(10);
  Court.SetPosition(0);
  TBase Cible("Cible", false);
  EXPECT_THROW(Cible.Lire(Court, nullptr), EErreurLectureFlux);
  EXPECT_EQ(Cible.Nom(), "Cible");
}

TEST_F(Base, LesTablesPartentAvecLaBase) {
  auto B = std::make_unique<TBase>("B", false);
  B->AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleEssai>(), B.get()));
  B->AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleAutre>(), B.get()));
  TTableEssai SansBase(ClasseDe<TArticleAutre>());
  B.reset();
  // A null base places no limit on the search, and TArticle covers both article classes. The one
  // table left is SansBase, so the two adopted ones were freed and left the register with their
  // base.
  EXPECT_EQ(TReferentiel::TablesDeClasse(ClasseDe<TArticle>(), nullptr)->Nombre(), 1);
}

TEST_F(Base, TraceDesPaires) {
  TBase B("B", false);
  auto* T = B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleAutre>(), &B));
  TCustomTraceur Traceur;
  EXPECT_EQ(TMethodesBaseEtTable::Tracer({&B, T}, false, &Traceur),
            "TypeBaseEtTable\r\n"
            "  Base = TBase contenant 1 tables(s)\r\n"
            "  Table = TTableEssai de TArticleAutre\r\n");
  // A default pair holds null pointers, and each is written as NIL instead of being followed.
  EXPECT_EQ(TMethodesBaseEtTable::Tracer({}, false, &Traceur),
            "TypeBaseEtTable\r\n"
            "  Base = NIL\r\n"
            "  Table = NIL\r\n");
}

}  // namespace
}  // namespace essai
