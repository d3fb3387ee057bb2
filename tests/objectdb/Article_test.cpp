/*
 * Exercises article objects, which give access to one row of a table through numbered champs. An
 * article is created by class, table, mode and row number; the mode decides whether assignment
 * copies values or re-points the object, and whether a transient row is taken. Several objects can
 * share a row, and all of them depend on it: once the row is destroyed they are invalid.
 * Comparison, tracing and class-level operations are built on the same class descriptions, with
 * operations looked up through the ancestors of a class.
 */
#include "objectdb/Article.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <typeinfo>

#include "ClassesEssai.h"
#include "objectdb/localisation/Traduction.h"

namespace essai {
namespace {

using Article = ObjectDB;

// Run only by CompteurDansUnProcessusNeuf, in a process of its own. The first article of the
// process is the search article of the translation table, made when the units start.
TEST(ArticleProcessus, DISABLED_PremiersArticlesDuProcessus) {
  ASSERT_NE(Dictionnaire, nullptr);
  EXPECT_EQ(Dictionnaire->Traductions->ArticleRecherche().Handle(), 1);
  auto A = TArticle::Creer(ClasseDe<TArticleEssai>(), nullptr, MA_Reference, MaxInt);
  auto B = TArticle::Creer(ClasseDe<TArticleAutre>(), nullptr, MA_Reference, MaxInt);
  EXPECT_EQ(A->Handle(), 2);
  EXPECT_EQ(B->Handle(), 3);
}

// Handles come from a counter shared by the whole process, so their first values can only be
// checked before other tests have created articles. The test therefore starts its own executable
// again, found through /proc/self/exe, with a filter that selects the disabled test alone. The
// quotes keep a path with spaces in one piece, and a failure in the child shows as a non-zero
// status.
TEST(ArticleProcessus, CompteurDansUnProcessusNeuf) {
  const std::string Programme = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string Commande = "'" + Programme +
                               "' --gtest_also_run_disabled_tests "
                               "--gtest_filter=ArticleProcessus.DISABLED_PremiersArticlesDuProcessus > /dev/null 2>&1";
  EXPECT_EQ(std::system(Commande.c_str()), 0);
}

TEST_F(Article, CreationEtValidite) {
  TTableEssai Table(ClasseDe<TArticleEssai>());
  auto Stocke = NouvelArticle(Table);
  auto Suivant = TArticle::Creer(ClasseDe<TArticleEssai>(), &Table, MA_Reference, 1);
  // Only the difference is checked, because the handle's value depends on what ran earlier in the
  // process.
  EXPECT_EQ(Suivant->Handle(), Stocke->Handle() + 1);
  // Rows are numbered from 1 but IndiceArticle counts from 0: the first row, destroyed below as
  // number 1, has index 0.
  EXPECT_EQ(Stocke->IndiceArticle(), 0);
  EXPECT_EQ(&Stocke->Classe(), &ClasseDe<TArticleEssai>());
  EXPECT_TRUE(Stocke->EstValide());
  const TypeReferenceArticle Reference = Stocke->GetReference();
  EXPECT_EQ(Reference.IndiceArticle, 0);
  EXPECT_EQ(Reference.Table, &Table);

  // A row that goes makes its articles invalid; an invalid article's reference is all zeros.
  ASSERT_TRUE(Table.DetruireArticle(1));
  EXPECT_FALSE(Stocke->EstValide());
  EXPECT_EQ(Stocke->GetReference().Table, nullptr);
  EXPECT_EQ(Stocke->GetReference().IndiceArticle, 0);

  auto SansLigne = TArticle::Creer(ClasseDe<TArticleEssai>(), &Table, MA_Stocke, 0);
  // Row number 0 means no row, and the index is then MaxInt, as it is for an article that has been
  // invalidated.
  EXPECT_EQ(SansLigne->IndiceArticle(), MaxInt);
  Suivant->Invalider();
  EXPECT_EQ(Suivant->Etat(), EI_Detruite);
  EXPECT_EQ(Suivant->IndiceArticle(), MaxInt);

  // TBase is not an article class, so the request is refused with bad_cast.
  EXPECT_THROW(TArticle::Creer(ClasseDe<TBase>(), nullptr, MA_Reference, 1), std::bad_cast);
  // A working copy takes a row of its class's transient table.
  auto Copie = TArticle::Creer(ClasseDe<TArticleEssai>(), nullptr, MA_Transitoire, 1);
  // No table was passed: the transitory mode alone makes the article use the one kept for its
  // class.
  EXPECT_EQ(Copie->Table(), TGestionnaireTablesTransitoires::TableExistante(ClasseDe<TArticleEssai>()));
  EXPECT_EQ(Copie->IndiceArticle(), 0);
}

TEST_F(Article, Assigner) {
  TTableEssai Table(ClasseDe<TArticleEssai>());
  auto A = NouvelArticle(Table);
  auto B = NouvelArticle(Table);
  A->SetInteger(0, 5);
  A->SetString(1, "cinq");
  B->SetInteger(0, 6);

  // Two objects on one row: True, nothing copied.
  auto MemeLigne = TArticle::Creer(ClasseDe<TArticleEssai>(), &Table, MA_Stocke, 1);
  EXPECT_TRUE(A->Assigner(MemeLigne.get()));
  EXPECT_TRUE(A->Assigner(A.get()));
  EXPECT_EQ(A->GetInteger(0), 5);

  // A stored article receives the values.
  EXPECT_TRUE(B->Assigner(A.get()));
  EXPECT_EQ(B->GetInteger(0), 5);
  EXPECT_EQ(B->GetString(1), "cinq");
  // The values changed but B still stands on its own row, index 1.
  EXPECT_EQ(B->IndiceArticle(), 1);

  // A reference article re-points.
  auto Reference = TArticle::Creer(ClasseDe<TArticleEssai>(), &Table, MA_Reference, 2);
  EXPECT_TRUE(Reference->Assigner(A.get()));
  // Assigning to a reference copies no value: it moves from row 2 to the row of A, index 0.
  // AttacherA then takes it back to row 2, index 1.
  EXPECT_EQ(Reference->IndiceArticle(), 0);
  Reference->AttacherA(&Table, 2, false);
  EXPECT_EQ(Reference->IndiceArticle(), 1);

  EXPECT_FALSE(A->Assigner(nullptr));
  ASSERT_TRUE(Table.DetruireArticle(2));
  // With its row gone, B can be neither source nor destination; both directions return false, as a
  // null source does.
  EXPECT_FALSE(A->Assigner(B.get()));
  EXPECT_FALSE(B->Assigner(A.get()));
}

// The champs of TArticleDerive used here are 0 integer, 1 string, 2 cardinal and 3 object, so 4 is
// the first number that does not exist. A wrong class gives bad_cast, and a missing champ or table
// gives out_of_range.
TEST_F(Article, AccesseursTypes) {
  TTableEssai Table(ClasseDe<TArticleDerive>());
  auto A = NouvelArticle(Table);
  A->SetCardinal(2, 9);
  EXPECT_EQ(A->GetCardinal(2), 9u);
  TArticleAutre Objet;
  A->SetObject(3, &Objet);
  EXPECT_EQ(A->GetObject(3), &Objet);
  // Objet is a local destroyed before A and Table, so the champ is emptied rather than left
  // pointing at it.
  A->SetObject(3, nullptr);
  // A champ of another class at that number.
  EXPECT_THROW(A->GetInteger(1), std::bad_cast);
  EXPECT_THROW(A->SetString(0, "x"), std::bad_cast);
  EXPECT_THROW(A->GetObject(2), std::bad_cast);
  EXPECT_THROW(A->GetCardinal(0), std::bad_cast);
  // No such champ, no table.
  EXPECT_THROW(A->GetInteger(4), std::out_of_range);
  TArticleEssai SansTable;
  EXPECT_THROW(SansTable.GetInteger(0), std::out_of_range);
}

TEST_F(Article, OrdreEtTableauDArticles) {
  TTableEssai Table(ClasseDe<TArticleEssai>());
  TTableEssai Autres(ClasseDe<TArticleAutre>());
  auto Deux = NouvelArticle(Table);
  auto Un = NouvelArticle(Table);
  auto Autre = NouvelArticle(Autres);
  Deux->SetInteger(0, 2);
  Un->SetInteger(0, 1);
  EXPECT_EQ(Deux->ComparerA(Deux.get()), 0);
  // The sign runs against the order of parameter 0 below: Deux holds 2 and Un holds 1, yet
  // Deux->ComparerA(Un) gives -1, and the sorted array puts Un first. Do not read it as a usual
  // three-way comparison.
  EXPECT_EQ(Deux->ComparerA(Un.get()), -1);
  EXPECT_EQ(Un->ComparerA(Deux.get()), 1);
  // Other classes: by class name.
  EXPECT_EQ(Deux->ComparerA(Autre.get()), -1);
  EXPECT_EQ(Autre->ComparerA(Deux.get()), 1);

  const struct {
    TypeParametreComparaison Parametre;
    std::vector<TArticle*> Attendu;
  } Cas[] = {
      {0, {Autre.get(), Un.get(), Deux.get()}},
      {1, {Deux.get(), Un.get(), Autre.get()}},
  };
  for (const auto& C : Cas) {
    TArrayOfArticle Tableau(32, true, false);
    // The parameter and the sorting are set while the array is empty, so each addition is placed
    // by the chosen order. The insertion order Deux, Autre, Un matches neither expected result, so
    // an array that did not sort would fail both cases.
    Tableau.SetParametreComparaison(C.Parametre);
    Tableau.SetToujoursTrie(true);
    for (TArticle* A : {Deux.get(), Autre.get(), Un.get()}) Tableau.Ajouter(A);
    ASSERT_EQ(Tableau.GetNombreElements(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Tableau.GetElement(i), C.Attendu[static_cast<size_t>(i)]) << C.Parametre;
  }
  // Any other parameter: every two articles are equal.
  TArrayOfArticle Egaux(32, true, false);
  Egaux.SetParametreComparaison(7);
  Egaux.SetAvecDoublons(false);
  Egaux.Ajouter(Un.get());
  // Only Un was added. Deux is reported as present because parameter 7 makes the two equal.
  EXPECT_TRUE(Egaux.Contient(Deux.get()));
}

TEST_F(Article, TraceEtDescription) {
  TTableEssai Table(ClasseDe<TArticleEssai>());
  auto A = NouvelArticle(Table);
  A->SetInteger(0, 3);
  A->SetString(1, "trois");
  TCustomTraceur Traceur;
  // The values are joined in champ order, and Code, which was not set, shows as 0.
  EXPECT_EQ(A->Decrire(), "3 | trois | 0");
  EXPECT_EQ(A->Tracer(false, &Traceur), "TArticleEssai\r\n");
  EXPECT_EQ(A->Tracer(true, &Traceur),
            "TArticleEssai\r\n"
            "  Numero = 3\r\n"
            "  Nom = trois\r\n"
            "  Code = 0\r\n");
  auto* Tracable = dynamic_cast<ITracable*>(A->QueryInterface(ITracable::IID));
  ASSERT_NE(Tracable, nullptr);
  // The switch is reached through the interface but acts on the article itself: both the
  // description and the trace become empty.
  Tracable->SetTracable(false);
  EXPECT_FALSE(A->GetTracable());
  EXPECT_EQ(A->Decrire(), "");
  EXPECT_EQ(A->Tracer(true, &Traceur), "");
  EXPECT_NE(A->QueryInterface(IVerifiable::IID), nullptr);
}

// Class-level operations of a class are found from it and from its descendants.
class TOperationsEssai : public TOperationsClasseArticle {
 public:
  // Reponse is static, so this const method can still return a non-const pointer to it.
  TObjetInterfacable* Requete() const override { return &Reponse; }
  static inline TArticleAutre Reponse;
};

TEST_F(Article, OperationsDeClasse) {
  const TOperationsEssai Operations;
  EXPECT_EQ(TOperationsClasseArticle::De(ClasseDe<TArticleDerive>()).Requete(), nullptr);
  // The registry hands back this very object, a local of the test, so it has to be unregistered
  // before the test ends.
  EnregistrerClasseArticle<TArticleEssai>(&Operations);
  EXPECT_EQ(&TOperationsClasseArticle::De(ClasseDe<TArticleEssai>()), &Operations);
  // Nothing was registered for TArticleDerive: the lookup finds the operations of its ancestor
  // TArticleEssai. The unrelated TArticleAutre does not get them.
  EXPECT_EQ(&TOperationsClasseArticle::De(ClasseDe<TArticleDerive>()), &Operations);
  EXPECT_NE(&TOperationsClasseArticle::De(ClasseDe<TArticleAutre>()), &Operations);
  DesenregistrerOperationsClasseArticle(ClasseDe<TArticleEssai>());
  EXPECT_EQ(TOperationsClasseArticle::De(ClasseDe<TArticleDerive>()).Requete(), nullptr);
  // With the registration gone, the default operations answer again, and they publish the three
  // champs of TArticleEssai: Numero, Nom and Code.
  EXPECT_EQ(TOperationsClasseArticle::De(ClasseDe<TArticleEssai>()).ListeChampsPublies(ClasseDe<TArticleEssai>())
                ->GetNombreElements(),
            3);
}

}  // namespace
}  // namespace essai
