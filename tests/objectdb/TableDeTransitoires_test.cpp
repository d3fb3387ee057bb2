#include "objectdb/TableDeTransitoires.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClassesEssai.h"
#include "objectdb/ArticleEtReference.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/ServiceCollectables.h"
#include "objectdb/Table.h"
#include "runtime/Arbres.h"
#include "runtime/RamasseMiettes.h"
#include "runtime/Services.h"

namespace essai {
namespace {

// A stored table of TArticleEssai (Numero, Nom, Code) with three articles numbered 1 to 3 whose
// Numero is 10, 20, 30; working copies come from the class's transient table.
class TableDeTransitoires : public ObjectDB {
 protected:
  // TArticleEssai's champs.
  static constexpr int32_t Numero = 0;
  static constexpr int32_t Nom = 1;

  void SetUp() override {
    ObjectDB::SetUp();
    TCustomTable::DefinirCreationChampReference(&CreerChampReference);
    T = std::make_unique<TTable>(ClasseDe<TArticleEssai>(), nullptr);
    for (int32_t i = 1; i <= 3; ++i) {
      TArticle* Copie = TArticle::CreerTransitoire(ClasseDe<TArticleEssai>(), nullptr, MaxInt);
      Copie->SetInteger(Numero, 10 * i);
      Copie->SetString(Nom, "n" + std::to_string(i));
      EXPECT_EQ(T->CreerArticleDepuis(*Copie), i);
      Copie->LibererTransitoire();
    }
  }
  void TearDown() override {
    T.reset();
    ObjectDB::TearDown();
  }
  static TTableDeTransitoires& Transitoires() {
    return *TGestionnaireTablesTransitoires::ObtenirTableTransitoires(ClasseDe<TArticleEssai>());
  }
  int32_t NumeroStocke(int32_t NumeroArticle) { return T->Article(NumeroArticle)->GetInteger(Numero); }

  std::unique_ptr<TTable> T;
};

TEST_F(TableDeTransitoires, DeuxCopiesDUnArticle) {
  TArticle* A = T->Article(2, MA_Transitoire);
  TArticle* B = TArticle::CreerTransitoire(ClasseDe<TArticleEssai>(), T.get(), 2);
  ASSERT_NE(A, nullptr);
  ASSERT_NE(B, nullptr);
  EXPECT_NE(A, B);
  EXPECT_NE(A->IndiceArticle(), B->IndiceArticle());
  for (TArticle* Copie : {A, B}) {
    EXPECT_EQ(Copie->GetInteger(Numero), 20);
    EXPECT_EQ(Copie->GetReference().IndiceArticle, 1);
    EXPECT_EQ(Copie->GetReference().Table, T.get());
    EXPECT_EQ(Transitoires().NumeroOrigine(Copie->IndiceArticle()), 2);
    EXPECT_EQ(Transitoires().TableOrigine(Copie->IndiceArticle()), T.get());
  }
  // Storing either writes the stored article.
  A->SetInteger(Numero, 21);
  EXPECT_TRUE(Transitoires().StockerArticleSansControle(A->IndiceArticle() + 1, *A));
  EXPECT_EQ(NumeroStocke(2), 21);
  B->SetInteger(Numero, 22);
  EXPECT_EQ(B->Modifier(nullptr), nullptr);
  EXPECT_EQ(NumeroStocke(2), 22);
  // The copy's own row is not the stored article.
  EXPECT_EQ(A->GetInteger(Numero), 21);
}

TEST_F(TableDeTransitoires, CopieRendueReutilisee) {
  TArticle* A = T->Article(1, MA_Transitoire);
  const int32_t Ligne = A->IndiceArticle();
  const int32_t Handle = A->Handle();
  A->LibererTransitoire();
  EXPECT_EQ(Transitoires().NumeroOrigine(Ligne), MaxInt);
  // Given back twice: nothing more.
  A->LibererTransitoire();
  EXPECT_EQ(Transitoires().FabriqueTransitoires().NombreLibresCopies(), 1);
  TArticle* B = T->Article(3, MA_Transitoire);
  EXPECT_EQ(B, A);
  EXPECT_EQ(B->Handle(), Handle);
  EXPECT_EQ(B->IndiceArticle(), Ligne);
  EXPECT_EQ(B->GetInteger(Numero), 30);
  EXPECT_EQ(B->GetString(Nom), "n3");
  EXPECT_EQ(Transitoires().NumeroOrigine(Ligne), 3);
}

TEST_F(TableDeTransitoires, CopieSansArticle) {
  // Numero MaxInt, with or without a table: default values, designating nothing.
  TArticle* Avec = TArticle::CreerTransitoire(ClasseDe<TArticleEssai>(), T.get(), MaxInt);
  TArticle* Sans = TArticle::CreerTransitoire(ClasseDe<TArticleEssai>(), nullptr, MaxInt);
  for (TArticle* Copie : {Avec, Sans}) {
    EXPECT_EQ(Copie->GetInteger(Numero), 0);
    EXPECT_EQ(Transitoires().NumeroOrigine(Copie->IndiceArticle()), MaxInt);
    // Deleting it deletes nothing.
    EXPECT_EQ(Copie->Supprimer(), nullptr);
  }
  EXPECT_EQ(T->NombreArticles(), 3);
  // Storing it back has no article to store into.
  TErreur* Erreur = Avec->Modifier(nullptr);
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur->Message(), "TArticleEssai.Creer : Impossible de modifier l'article");
  ASSERT_EQ(Erreur->NombreEnfants(), 1);
  EXPECT_EQ(static_cast<TErreur*>(Erreur->Enfant(0))->Message(), "TableDeTransitoires : Pas d'article original");
  delete Erreur;
}

TEST_F(TableDeTransitoires, SupprimerLaCopieSupprimeLOriginal) {
  TArticle* A = T->Article(2, MA_Transitoire);
  EXPECT_EQ(A->Supprimer(), nullptr);
  EXPECT_EQ(T->NombreArticles(), 2);
  EXPECT_FALSE(T->ArticleExiste(1));
  // A transient article keeps its row, which designates nothing any more.
  EXPECT_TRUE(A->EstValide());
  EXPECT_EQ(Transitoires().NumeroOrigine(A->IndiceArticle()), MaxInt);
}

TEST_F(TableDeTransitoires, SupprimerLeStockeOublieSesCopies) {
  TArticle* A = T->Article(2, MA_Transitoire);
  TArticle* B = T->Article(2, MA_Transitoire);
  TArticle* C = T->Article(3, MA_Transitoire);
  EXPECT_EQ(T->Article(2)->Supprimer(), nullptr);
  for (TArticle* Copie : {A, B}) {
    EXPECT_EQ(Transitoires().NumeroOrigine(Copie->IndiceArticle()), MaxInt);
    EXPECT_EQ(Copie->GetReference().Table, nullptr);
  }
  EXPECT_EQ(Transitoires().NumeroOrigine(C->IndiceArticle()), 3);
  // The origin champ's index no longer lists them.
  EXPECT_EQ(Transitoires().ChampOrigine()->ListeReferencants({nullptr, 1, T.get()}, nullptr)->GetNombreElements(), 0);
  // A new article reusing the freed row is not designated by the old copies.
  TArticle* Nouveau = TArticle::CreerTransitoire(ClasseDe<TArticleEssai>(), nullptr, MaxInt);
  Nouveau->SetInteger(Numero, 99);
  ASSERT_EQ(T->CreerArticleDepuis(*Nouveau), 2);
  EXPECT_EQ(Transitoires().NumeroOrigine(A->IndiceArticle()), MaxInt);
  // Storing a forgotten copy refuses: it has no article.
  EXPECT_NE(A->Modifier(nullptr), nullptr);
  EXPECT_EQ(NumeroStocke(2), 99);
}

TEST_F(TableDeTransitoires, ReferenceEtModificationDUneCopie) {
  TArticle* A = T->Article(1, MA_Transitoire);
  TypeReferenceArticle Reference = A->GetReference();
  EXPECT_EQ(Reference.IndiceArticle, 0);
  EXPECT_EQ(Reference.Table, T.get());
  // A copy assigned from another copy takes its origin too.
  TArticle* B = T->Article(3, MA_Transitoire);
  ASSERT_TRUE(B->AssignerEtStocker(A));
  EXPECT_EQ(B->GetInteger(Numero), 10);
  EXPECT_EQ(Transitoires().NumeroOrigine(B->IndiceArticle()), 1);
  // From a stored article: that article becomes the origin.
  ASSERT_TRUE(B->AssignerEtStocker(T->Article(2)));
  EXPECT_EQ(Transitoires().NumeroOrigine(B->IndiceArticle()), 2);
  EXPECT_EQ(B->GetInteger(Numero), 20);
  // Attached and detached by hand.
  A->AttacherA(T.get(), 3, true);
  EXPECT_EQ(A->GetInteger(Numero), 30);
  EXPECT_EQ(A->GetReference().IndiceArticle, 2);
  A->Detacher();
  EXPECT_EQ(A->GetReference().Table, nullptr);
  EXPECT_EQ(A->GetInteger(Numero), 30);
}

TEST_F(TableDeTransitoires, CodesEtTextes) {
  TTableDeTransitoires& Table = Transitoires();
  EXPECT_TRUE(Table.EstTransitoire());
  EXPECT_EQ(Table.Base(), nullptr);
  EXPECT_EQ(Table.ChampOrigine()->Nom(), "ArticleOrigine");
  EXPECT_EQ(Table.ChampOrigine()->EvenementModification(), -2);
  EXPECT_EQ(Table.Champ(0)->EvenementModification(), -2);
  EXPECT_EQ(Table.ChampExistence(), Table.Champ(0));
  EXPECT_FALSE(Table.AttacherOriginal(0, T.get(), 55, true));
  EXPECT_EQ(Table.TexteErreur(), "CustomTable : Article inexistant");
  TArticle* Copie = T->Article(1, MA_Transitoire);
  EXPECT_FALSE(Table.StockerArticleSansControle(77, *Copie));
  EXPECT_EQ(Table.TexteErreur(), "TableDeTransitoires : Pas d'article original");
}

TEST_F(TableDeTransitoires, ClasseSansChamp) {
  TTableDeTransitoires Vide(ClasseDe<TArticle>());
  EXPECT_EQ(Vide.NombreChamps(), 0);
  EXPECT_EQ(Vide.ChampExistence(), Vide.ChampOrigine());
  int32_t Indice = MaxInt;
  ASSERT_TRUE(Vide.CreerArticle(Indice));
  EXPECT_TRUE(Vide.ArticleExiste(Indice));
  EXPECT_TRUE(Vide.DetruireArticle(Indice + 1));
  EXPECT_FALSE(Vide.ArticleExiste(Indice));
  EXPECT_EQ(Vide.NombreArticles(), 0);
}

TEST_F(TableDeTransitoires, CollecteDesCopiesPuisDeLaTableVide) {
  T->Article(1, MA_Transitoire);
  ASSERT_NE(TGestionnaireTablesTransitoires::TableExistante(ClasseDe<TArticleEssai>()), nullptr);
  // One step: the copies go (their rows with them); the empty table is handed to the collector.
  TServicesApplication::ExecuterTousServices();
  // The next turn: the collector frees it.
  TServicesApplication::ExecuterTousServices();
  EXPECT_EQ(TGestionnaireTablesTransitoires::TableExistante(ClasseDe<TArticleEssai>()), nullptr);
  // A new request makes a new table.
  EXPECT_NE(T->Article(1, MA_Transitoire), nullptr);
}

TEST_F(TableDeTransitoires, ArticleEtReference) {
  {
    TArticleEtReference Courant;
    EXPECT_EQ(Courant.Article(), nullptr);
    EXPECT_EQ(Courant.Numero(), MaxInt);
    Courant.SetReference({nullptr, 1, T.get()});
    EXPECT_EQ(Courant.Numero(), 2);
    TArticle* Copie = Courant.Article();
    ASSERT_NE(Copie, nullptr);
    EXPECT_EQ(Copie->GetInteger(Numero), 20);
    // Moved to another article: the same copy, attached again with the values.
    Courant.SetReference({nullptr, 2, T.get()});
    EXPECT_EQ(Courant.Article(), Copie);
    EXPECT_EQ(Copie->GetInteger(Numero), 30);
    // Given back by someone else: a new copy is made.
    Copie->LibererTransitoire();
    TArticle* Autre = Courant.Article();
    ASSERT_NE(Autre, nullptr);
    EXPECT_EQ(Autre->GetInteger(Numero), 30);
    EXPECT_EQ(Transitoires().FabriqueTransitoires().NombreCopies(), 1);
  }
  // Its destruction gave the copy back.
  EXPECT_EQ(Transitoires().FabriqueTransitoires().NombreCopies(), 0);
  // A copy whose transient table went is neither used nor given back.
  TArticleEtReference Courant;
  Courant.SetReference({nullptr, 0, T.get()});
  ASSERT_NE(Courant.Article(), nullptr);
  TGestionnaireTablesTransitoires::Finaliser();
  TArticle* Nouvelle = Courant.Article();
  ASSERT_NE(Nouvelle, nullptr);
  EXPECT_EQ(Nouvelle->GetInteger(Numero), 10);
}

TEST_F(TableDeTransitoires, LaTableStockeeDisparaitAvantSesCopies) {
  TArticle* A = T->Article(1, MA_Transitoire);
  T.reset();
  EXPECT_EQ(A->GetReference().Table, nullptr);
  EXPECT_NE(A->Modifier(nullptr), nullptr);
  EXPECT_EQ(A->Supprimer(), nullptr);
}

TEST_F(TableDeTransitoires, UneCopieDetruiteApresSaTableNeToucheAucuneLigne) {
  // A transient article its caller owns outlives the transient table.
  auto Copie = TArticle::Creer(ClasseDe<TArticleEssai>(), nullptr, MA_Transitoire, MaxInt);
  ASSERT_NE(Copie->Table(), nullptr);
  TGestionnaireTablesTransitoires::Finaliser();
  EXPECT_EQ(Copie->Table(), nullptr);
  EXPECT_FALSE(Copie->EstValide());
  Copie.reset();
  // A working copy handed out by a table that is gone: the next request makes a new table.
  EXPECT_NE(T->Article(1, MA_Transitoire), nullptr);
}

TEST_F(TableDeTransitoires, TableauDesTablesParNomDeClasse) {
  TArrayOfTableDeTransitoires Tableau;
  EXPECT_TRUE(Tableau.Ajouter(ClasseDe<TArticleSoi>(), nullptr));
  EXPECT_TRUE(Tableau.Ajouter(ClasseDe<TArticleAutre>(), nullptr));
  EXPECT_TRUE(Tableau.Ajouter(ClasseDe<TArticleEssai>(), nullptr));
  EXPECT_FALSE(Tableau.Ajouter(ClasseDe<TArticleEssai>(), nullptr));
  ASSERT_EQ(Tableau.Nombre(), 3);
  EXPECT_EQ(Tableau.Element(0).Classe, &ClasseDe<TArticleAutre>());
  EXPECT_EQ(Tableau.Element(2).Classe, &ClasseDe<TArticleSoi>());
  EXPECT_TRUE(Tableau.Retirer(ClasseDe<TArticleAutre>()));
  EXPECT_FALSE(Tableau.Retirer(ClasseDe<TArticleAutre>()));
  EXPECT_EQ(Tableau.TableDeClasse(ClasseDe<TArticleAutre>()), nullptr);
  const TypeTableDeTransitoires A{&ClasseDe<TArticleSoi>(), nullptr};
  const TypeTableDeTransitoires B{&ClasseDe<TArticleEssai>(), nullptr};
  EXPECT_EQ(TArrayOfTableDeTransitoires::Comparer(A, A), 0);
  EXPECT_EQ(TArrayOfTableDeTransitoires::Comparer(A, B), 1);
  EXPECT_EQ(TArrayOfTableDeTransitoires::Comparer(B, A), -1);
}

TEST_F(TableDeTransitoires, FinaliserFinitMemeSiLaTableGardeSonEntree) {
  Transitoires();
  TGestionnaireTablesTransitoires::ObtenirTableTransitoires(ClasseDe<TArticleAutre>());
  TGestionnaireTablesTransitoires::Finaliser();
  EXPECT_EQ(TGestionnaireTablesTransitoires::TableExistante(ClasseDe<TArticleEssai>()), nullptr);
  EXPECT_EQ(TGestionnaireTablesTransitoires::TableExistante(ClasseDe<TArticleAutre>()), nullptr);
}

TEST_F(TableDeTransitoires, ListeArticlesCopierDepuis) {
  TListeArticles Source;
  for (int32_t i = 0; i < 5; ++i) Source.Ajouter({nullptr, i, T.get()});
  TListeArticles Liste;
  Liste.CopierDepuis(Source, 2);
  ASSERT_EQ(Liste.GetNombreElements(), 3);
  for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(Liste.GetElement(p).IndiceArticle, p + 2);
  Liste.CopierDepuis(Source, 5);
  EXPECT_EQ(Liste.GetNombreElements(), 0);
  // From itself.
  Source.CopierDepuis(Source, 3);
  ASSERT_EQ(Source.GetNombreElements(), 2);
  EXPECT_EQ(Source.GetElement(0).IndiceArticle, 3);
  auto Copie = TListeArticles::CreerCopie(Source, false);
  EXPECT_EQ(Copie->GetNombreElements(), 2);
  EXPECT_FALSE(Copie->EstTemporaire());
  // Only valid articles are appended.
  TListeArticles Articles;
  Articles.AjouterArticle(T->Article(2));
  Articles.AjouterArticle(nullptr);
  auto Invalide = TArticle::Creer(ClasseDe<TArticleEssai>(), T.get(), MA_Stocke, 99);
  Articles.AjouterArticle(Invalide.get());
  ASSERT_EQ(Articles.GetNombreElements(), 1);
  EXPECT_EQ(Articles.GetElement(0).IndiceArticle, 1);
  EXPECT_EQ(Articles.Etat(), EI_Valide);
  // A temporary list leaves the collector when freed.
  auto Temporaire = std::make_unique<TListeArticles>(true);
  EXPECT_TRUE(Temporaire->EstTemporaire());
  Temporaire.reset();
}

}  // namespace
}  // namespace essai
