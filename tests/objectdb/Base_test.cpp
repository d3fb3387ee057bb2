#include "objectdb/Base.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "ClassesEssai.h"
#include "runtime/Serialisation.h"

namespace essai {
namespace {

using Base = ObjectDB;

TEST_F(Base, SansTable) {
  TBase B("Vide", true);
  EXPECT_EQ(B.Decrire(), "TBase contenant 0 tables(s)");
  EXPECT_EQ(B.Tracer(false, nullptr), "TBase contenant 0 tables(s)");
  EXPECT_EQ(B.TableDeClasse(ClasseDe<TArticleEssai>()), nullptr);
  EXPECT_EQ(B.NombreTables(), 0);
  EXPECT_EQ(B.Etat(), EI_Valide);
  EXPECT_EQ(B.ClasseTable(ClasseDe<TArticleEssai>()), nullptr);
  B.SetTracable(false);
  EXPECT_EQ(B.Decrire(), "");
  EXPECT_EQ(B.Tracer(false, nullptr), "");
}

TEST_F(Base, TablesDeClasseEtTableDeClasse) {
  TBase B("B", false);
  auto* Derive = B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleDerive>(), &B));
  auto* Derive2 = B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleDerive2>(), &B));
  EXPECT_EQ(B.TableDeClasse(ClasseDe<TArticleEssai>()), nullptr);
  const auto Tables = B.TablesDeClasse(ClasseDe<TArticleEssai>());
  ASSERT_EQ(Tables->Nombre(), 2);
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
  Cible.Assigner(Source, true);
  EXPECT_EQ(Cible.Nom(), "Source");
  EXPECT_TRUE(Cible.Indicateur());
  EXPECT_EQ(Cible.NombreTables(), 0);
  // Copying the tables is not there yet: refused, nothing changed.
  TBase Autre("Autre", false);
  EXPECT_THROW(Autre.Assigner(Source, false), std::logic_error);
  EXPECT_EQ(Autre.Nom(), "Autre");
}

TEST_F(Base, EcritureEtRelecture) {
  TBase Source("Emplois du temps", true);
  Source.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleAutre>(), &Source));
  TBinaryFormatter F;
  F.EcrireObjet(&Source);
  F.SetPosition(0);
  std::unique_ptr<TObjetInterfacable> Relu = F.LireObjet();
  auto* Base = dynamic_cast<TBase*>(Relu.get());
  ASSERT_NE(Base, nullptr);
  EXPECT_EQ(Base->Nom(), "Emplois du temps");
  EXPECT_TRUE(Base->Indicateur());
  EXPECT_EQ(Base->NombreTables(), 0);

  // A stream cut short is refused.
  TBinaryFormatter Court;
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
  EXPECT_EQ(TMethodesBaseEtTable::Tracer({}, false, &Traceur),
            "TypeBaseEtTable\r\n"
            "  Base = NIL\r\n"
            "  Table = NIL\r\n");
}

}  // namespace
}  // namespace essai
