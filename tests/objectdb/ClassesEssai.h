// Small article classes, a table class and a fixture shared by the tests of tables, articles, the
// referential and bases.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "objectdb/Article.h"
#include "objectdb/Base.h"
#include "objectdb/ChampInteger.h"
#include "objectdb/CustomTable.h"
#include "objectdb/Referentiel.h"
#include "objectdb/Table.h"
#include "objectdb/TableDeTransitoires.h"

namespace essai {

// Numero (Integer), Nom (string), Code (Cardinal).
class TArticleEssai : public TArticle {
  KY_CLASSE(TArticleEssai, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Numero", "Integer", tkInteger, nullptr, 0},
      {"Nom", "string", tkLString, nullptr, 1},
      {"Code", "Cardinal", tkInteger, nullptr, 2},
  };
};

// TArticleEssai's three champs, then Objet (an object).
class TArticleDerive : public TArticleEssai {
  KY_CLASSE(TArticleDerive, TArticleEssai)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Objet", "TObject", tkClass, &TObjetInterfacable::ClasseStatique, 3},
  };
};

// A second child of TArticleEssai, without champ of its own.
class TArticleDerive2 : public TArticleEssai {
  KY_CLASSE(TArticleDerive2, TArticleEssai)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {{"Nom2", "string", tkLString, nullptr, 3}};
};

// Valeur (Integer).
class TArticleAutre : public TArticle {
  KY_CLASSE(TArticleAutre, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {{"Valeur", "Integer", tkInteger, nullptr, 0}};
};

// A champ of a type that no champ class accepts.
class TArticleInconnu : public TArticle {
  KY_CLASSE(TArticleInconnu, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Valeur", "Integer", tkInteger, nullptr, 0},
      {"Pointe", "Pointeur", tkUnknown, nullptr, 1},
  };
};

// 257 Integer champs.
class TArticleGeant : public TArticle {
  KY_CLASSE(TArticleGeant, TArticle)
 public:
  static constexpr auto ProprietesPubliees = [] {
    std::array<TypeInfoPropriete, 257> P{};
    for (int32_t i = 0; i < 257; ++i) P[static_cast<size_t>(i)] = {"Champ", "Integer", tkInteger, nullptr, i};
    return P;
  }();
};

// Classes that designate each other (A <-> B) and one that designates itself.
const TClasse& ClasseA();
const TClasse& ClasseB();
const TClasse& ClasseSoi();

class TArticleA : public TArticle {
  KY_CLASSE(TArticleA, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {{"VersB", "TArticleB", tkClass, &ClasseB, 0}};
};
class TArticleB : public TArticle {
  KY_CLASSE(TArticleB, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {{"VersA", "TArticleA", tkClass, &ClasseA, 0}};
};
class TArticleSoi : public TArticle {
  KY_CLASSE(TArticleSoi, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Suivant", "TArticleSoi", tkClass, &ClasseSoi, 0},
      {"Valeur", "Integer", tkInteger, nullptr, 1},
  };
};
inline const TClasse& ClasseA() { return ClasseDe<TArticleA>(); }
inline const TClasse& ClasseB() { return ClasseDe<TArticleB>(); }
inline const TClasse& ClasseSoi() { return ClasseDe<TArticleSoi>(); }

// A table of any class, in a base or not; its protected fields opened for the tests.
class TTableEssai : public TCustomTable {
  KY_CLASSE_FABRIQUE(TTableEssai, TCustomTable, nullptr)
 public:
  explicit TTableEssai(const TClasse& Classe, TBase* Base = nullptr) : TCustomTable(Classe, Base, 1024) {}
  // The zero state of a copy.
  TTableEssai() = default;
  bool EstTransitoire() const override { return false; }
  using TCustomTable::IndicesLibresModifiables;
  using TCustomTable::SetCodeErreur;
  using TCustomTable::SetNombreArticles;
};

inline void EnregistrerClassesEssai() {
  EnregistrerClasseArticle<TArticleEssai>();
  EnregistrerClasseArticle<TArticleDerive>();
  EnregistrerClasseArticle<TArticleDerive2>();
  EnregistrerClasseArticle<TArticleAutre>();
  EnregistrerClasseArticle<TArticleInconnu>();
  EnregistrerClasseArticle<TArticleGeant>();
  EnregistrerClasseArticle<TArticleA>();
  EnregistrerClasseArticle<TArticleB>();
  EnregistrerClasseArticle<TArticleSoi>();
}

// Reference champs come with their own unit; these tests stand one in with Integer champs.
inline std::unique_ptr<TCustomChamp> ChampReferenceEssai(std::string Nom, TCustomTable* Table, int32_t& Capacite,
                                                         const TChampPublie&) {
  return ClasseChampDe<TChampInteger>().Creer(std::move(Nom), Table, Capacite, 0, false);
}

// A new stored article of Table, made from a working copy of default values; its row.
inline int32_t NouvelleLigne(TTable& Table) {
  TArticle* Copie = TArticle::CreerTransitoire(Table.ClasseArticle(), nullptr, MaxInt);
  const int32_t Numero = Table.CreerArticleDepuis(*Copie);
  EXPECT_NE(Numero, MaxInt);
  Copie->LibererTransitoire();
  return Numero - 1;
}

// Each test starts with no referential, no transient table and no reference-champ maker; the maker
// of the reference-champ unit is handed back at the end.
class ObjectDB : public testing::Test {
 protected:
  static void SetUpTestSuite() { EnregistrerClassesEssai(); }
  void SetUp() override {
    FCreationChampReference = TCustomTable::CreationChampReferenceDefinie();
    TCustomTable::DefinirCreationChampReference(nullptr);
    TGestionnaireTablesTransitoires::Finaliser();
    TReferentielManager::Finaliser();
  }
  void TearDown() override {
    TGestionnaireTablesTransitoires::Finaliser();
    TCustomTable::DefinirCreationChampReference(FCreationChampReference);
    TReferentielManager::Finaliser();
  }

  // A new article of Table's class (stored mode) at a new row.
  static std::unique_ptr<TArticle> NouvelArticle(TCustomTable& Table) {
    int32_t Indice = MaxInt;
    EXPECT_TRUE(Table.CreerArticle(Indice));
    return TArticle::Creer(Table.ClasseArticle(), &Table, MA_Stocke, Indice + 1);
  }

 private:
  TCustomTable::TypeCreerChampReference FCreationChampReference = nullptr;
};

}  // namespace essai
