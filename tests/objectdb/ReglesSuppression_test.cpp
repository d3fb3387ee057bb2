// Article lists walked by treatments, the filters of the deletion rules, and the referential
// integrity of deletions (cascade, refusal, reset), cycles of designations included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClassesEssai.h"
#include "objectdb/ChampReference.h"
#include "objectdb/FiltreArticle.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/Table.h"
#include "objectdb/TraiterArticle.h"
#include "runtime/Arbres.h"

namespace essai {
namespace {

// Three classes, each designating the previous one through its champ 0, whose rules a test chooses.
const TClasse& ClasseCible();
// Declared ahead so that the property tables, which are constexpr, can hold the address of a
// function; the class object is fetched when that function is called.
const TClasse& ClasseMaillon();

// Valeur (Integer).
class TCible : public TArticle {
  KY_CLASSE(TCible, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {{"Valeur", "Integer", tkInteger, nullptr, 0}};
};
// Cible (a TCible), Valeur (Integer).
class TMaillon : public TArticle {
  KY_CLASSE(TMaillon, TArticle)
 public:
  // The reference must stay the first property: TOperationsRegle and Designer both reach it as
  // champ 0.
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Cible", "TCible", tkClass, &ClasseCible, 0},
      {"Valeur", "Integer", tkInteger, nullptr, 1},
  };
};
// Maillon (a TMaillon), Valeur (Integer).
class TBout : public TArticle {
  KY_CLASSE(TBout, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Maillon", "TMaillon", tkClass, &ClasseMaillon, 0},
      {"Valeur", "Integer", tkInteger, nullptr, 1},
  };
};
const TClasse& ClasseCible() { return ClasseDe<TCible>(); }
const TClasse& ClasseMaillon() { return ClasseDe<TMaillon>(); }

// Declares the rules of a class's champ 0 (indexed).
class TOperationsRegle : public TOperationsClasseArticle {
 public:
  TOperationsRegle(TypeRegleSuppressionReference Regle, bool Nulle) : FRegle(Regle), FNulle(Nulle) {}
  // Lets the base class build the list, then sets the rules on its element 0. The class must
  // therefore publish at least one champ, and the first must be the reference.
  std::unique_ptr<TListeChampsPublies> ListeChampsPublies(const TClasse& Classe) const override {
    auto Liste = TOperationsClasseArticle::ListeChampsPublies(Classe);
    Liste->ChampPublie(0)->SetReglesReference(true, FNulle, FRegle);
    return Liste;
  }

 private:
  TypeRegleSuppressionReference FRegle;
  bool FNulle;
};

// Gives the row DefautCible of a table as its default article (none while it is MaxInt).
int32_t DefautCible = MaxInt;
class TOperationsCibleParDefaut : public TOperationsClasseArticle {
 public:
  // Rows count from 0 but Article counts from 1, hence the + 1. MaxInt is tested first, which also
  // keeps the addition from overflowing. A table that is not a TTable has no default here.
  TArticle* ArticleParDefaut(TCustomTable& Table) const override {
    auto* Stockee = dynamic_cast<TTable*>(&Table);
    return DefautCible == MaxInt || !Stockee ? nullptr : Stockee->Article(DefautCible + 1);
  }
};
// At namespace scope, so it outlives the registration that Declarer makes from its address.
const TOperationsCibleParDefaut OperationsCibleParDefaut;

// Logs the deletion events of a table.
class TJournalSuppressions : public TObjetAbonne {
 public:
  // Both events go into one count, so a deletion that completes adds 2 and one refused before its
  // first event adds 0.
  bool Recevoir(TObjetInterfacable*, TypeEventId Id, TObjetInterfacable*) override {
    if (Id == IdEvtAvantSupprimerArticle || Id == IdEvtApresSupprimerArticle) ++Nombre;
    return true;
  }
  int32_t Nombre = 0;
};

// Records what a walk hands over.
class TRelever : public TCustomTraiterArticle {
 public:
  // Reads the row and the position from the treatment itself, where the walk has put them before
  // the call. Returning 0 lets the walk go on to the end.
  uint8_t Traiter(TListeArticles&) override {
    Lignes.push_back(Reference().IndiceArticle);
    Positions.push_back(IndiceDansListe());
    return 0;
  }
  std::vector<int32_t> Lignes;
  std::vector<int32_t> Positions;
};

// Keeps the list's order but drops the tables, which is enough where the elements come from one
// table.
std::vector<int32_t> Lignes(const TListeArticles& Liste) {
  std::vector<int32_t> R;
  for (int32_t p = 0; p < Liste.GetNombreElements(); ++p) R.push_back(Liste.GetElement(p).IndiceArticle);
  return R;
}

TypeReferenceArticle Ref(int32_t Indice, TCustomTable& Table) { return {nullptr, Indice, &Table}; }

// Stored tables Cibles, Maillons (designating Cibles) and Bouts (designating Maillons), outside any
// base, with real reference champs.
class ReglesSuppression : public ObjectDB {
 protected:
  static void SetUpTestSuite() {
    ObjectDB::SetUpTestSuite();
    // Registered here once for the suite without operations; Declarer registers a class again with
    // the rules a test wants.
    EnregistrerClasseArticle<TCible>();
    EnregistrerClasseArticle<TMaillon>();
    EnregistrerClasseArticle<TBout>();
  }
  void SetUp() override {
    ObjectDB::SetUp();
    // Has to be in place before a test creates its tables: Designer casts champ 0 to
    // TChampReference, and the cast throws on another type.
    TCustomTable::DefinirCreationChampReference(&CreerChampReference);
  }
  void TearDown() override {
    // The default row is a global, so a value left here would reach the next test.
    DefautCible = MaxInt;
    // Tables go before those they designate: Bouts, then Maillons, then Cibles.
    Bouts.reset();
    Maillons.reset();
    Cibles.reset();
    // Done once the fixture's tables are gone and while Operations still holds the rule objects.
    for (const TClasse* Classe : Regles) DesenregistrerOperationsClasseArticle(*Classe);
    ObjectDB::TearDown();
  }

  // Back to no table and no referential, for a test that builds twice.
  void Defaire() {
    Bouts.reset();
    Maillons.reset();
    Cibles.reset();
    // The referential is finished last, after the tables that have their entries in it.
    TGestionnaireTablesTransitoires::Finaliser();
    TReferentielManager::Finaliser();
  }
  // The three tables, Maillon.Cible and Bout.Maillon under the rules given.
  void Construire(TypeRegleSuppressionReference RegleMaillon, TypeRegleSuppressionReference RegleBout = RSR_Suppression,
                  bool NulleMaillon = true) {
    // The rules are declared before the tables are created, so that the champs are made under
    // them.
    Operations.push_back(std::make_unique<TOperationsRegle>(RegleMaillon, NulleMaillon));
    Declarer<TMaillon>(*Operations.back());
    Operations.push_back(std::make_unique<TOperationsRegle>(RegleBout, true));
    Declarer<TBout>(*Operations.back());
    Cibles = std::make_unique<TTable>(ClasseDe<TCible>(), nullptr);
    Maillons = std::make_unique<TTable>(ClasseDe<TMaillon>(), nullptr);
    Bouts = std::make_unique<TTable>(ClasseDe<TBout>(), nullptr);
  }
  template <class T>
  void Declarer(const TOperationsClasseArticle& Ops) {
    EnregistrerClasseArticle<T>(&Ops);
    Regles.push_back(&ClasseDe<T>());
  }
  // Row Ligne of Table designates row LigneCible of Cible through champ 0.
  static void Designer(TTable& Table, int32_t Ligne, TCustomTable& Cible, int32_t LigneCible) {
    // The designated row comes first in the call and the designating row last, the reverse of
    // Designer's own order.
    dynamic_cast<TChampReference&>(*Table.Champ(0)).AffecterReference(LigneCible, &Cible, Ligne);
  }
  static TypeReferenceArticle Valeur(TTable& Table, int32_t Ligne) { return Table.Champ(0)->Reference(Ligne); }

  std::unique_ptr<TTable> Cibles;
  std::unique_ptr<TTable> Maillons;
  std::unique_ptr<TTable> Bouts;
  // Held through pointers so that the addresses given to EnregistrerClasseArticle stay the same
  // when the vector grows.
  std::vector<std::unique_ptr<TOperationsRegle>> Operations;
  // A test that builds twice puts its classes here twice, and TearDown goes through both.
  std::vector<const TClasse*> Regles;
};

TEST_F(ReglesSuppression, TraiterRetireLesArticlesDisparus) {
  Construire(RSR_ValeurParDefaut);
  for (int32_t i = 0; i < 4; ++i) NouvelleLigne(*Cibles);
  std::unique_ptr<TListeArticles> Liste = Cibles->ListeArticles(0);
  // The list counts rows from 0 while SupprimerIndice counts from 1, so the deletion of 2 below
  // takes away row 1.
  ASSERT_EQ(Lignes(*Liste), (std::vector<int32_t>{0, 1, 2, 3}));
  // A gone article, a null reference and a transient table's row are dropped.
  ASSERT_TRUE(Cibles->SupprimerIndice(2));
  Liste->Ajouter(ReferenceArticleNulle);
  TArticle* Copie = TArticle::CreerTransitoire(ClasseDe<TCible>(), Cibles.get(), 1);
  Liste->Ajouter({nullptr, Copie->IndiceArticle(), Copie->Table()});
  TRelever Releve;
  EXPECT_EQ(Liste->Traiter(Releve), 0);
  // Of 0, 1, 2, 3, the null reference and the copy, the walk drops the second and the last two.
  EXPECT_EQ(Releve.Lignes, (std::vector<int32_t>{0, 2, 3}));
  // Positions take the removals into account: row 2 is handed over at position 1, the place row 1
  // has left.
  EXPECT_EQ(Releve.Positions, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Lignes(*Liste), (std::vector<int32_t>{0, 2, 3}));
  // From a position on; no such index.
  TRelever Suite;
  // Position 2 is counted in the shortened list {0, 2, 3}, so the walk starts at row 3.
  EXPECT_EQ(Liste->Traiter(Suite, 2), 0);
  EXPECT_EQ(Suite.Lignes, std::vector<int32_t>{3});
  EXPECT_EQ(Cibles->ListeArticles(5), nullptr);
  EXPECT_EQ(Cibles->CodeErreur(), CET_IndexInexistant);
  // A missing index gives 0 like a walk that went to its end, so 0 alone does not prove that the
  // index exists.
  EXPECT_EQ(Cibles->Traiter(5, Suite), 0);
}

TEST_F(ReglesSuppression, DestructionArreteeAuPremierRefus) {
  Construire(RSR_SuppressionInterdite);
  for (int32_t i = 0; i < 3; ++i) NouvelleLigne(*Cibles);
  Designer(*Maillons, NouvelleLigne(*Maillons), *Cibles, 1);
  std::unique_ptr<TListeArticles> Liste = Cibles->ListeArticles(0);
  TTraiterDestruction Destruction;
  // Row 0 is deleted, row 1 is designated and refused, which ends the walk with 1, and row 2 is
  // not tried.
  EXPECT_EQ(Liste->Traiter(Destruction), 1);
  EXPECT_FALSE(Cibles->ArticleExiste(0));
  EXPECT_TRUE(Cibles->ArticleExiste(1));
  EXPECT_TRUE(Cibles->ArticleExiste(2));
  // The deleted row has left the list; the refused one and those after it stay in it.
  EXPECT_EQ(Lignes(*Liste), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Cibles->CodeErreur(), CET_SuppressionImpossible);
}

TEST_F(ReglesSuppression, FiltresParRegle) {
  Construire(RSR_ValeurParDefaut);
  const int32_t X = NouvelleLigne(*Cibles);
  NouvelleLigne(*Maillons);
  struct Cas {
    TypeRegleSuppressionReference Regle;
    bool AccepteSuppression;
    bool Interdit;
    bool AccepteDestruction;
    bool Remis;  // the row is reset to the null reference
  };
  // The suppression filter accepts designators that cascade or forbid, and raises Interdit for
  // those that forbid. The destruction filter accepts those that cascade, which are to go too.
  // Under RSR_ValeurParDefaut neither accepts, and the reference is reset on the way.
  const Cas Table[] = {
      {RSR_Suppression, true, false, true, false},
      {RSR_SuppressionInterdite, true, true, false, false},
      {RSR_ValeurParDefaut, false, false, false, true},
  };
  for (const Cas& C : Table) {
    int32_t Capacite = 16;
    // A champ outside the table's own list, so each turn can have its rule whatever Construire
    // declared.
    TChampReference Champ("C", Maillons.get(), ClasseDe<TCible>(), Capacite, true, C.Regle, true);
    // NouvelleLigne does not know this champ, so its row 0 has to be prepared by hand.
    Champ.InitialiserPourNouvelArticle(0);
    Champ.AffecterReference(X, Cibles.get(), 0);
    TFiltreSuppressionReferencant Suppression;
    TFiltreDestructionReferencant Destruction;
    EXPECT_TRUE(Suppression.IgnorerTransitoires());
    EXPECT_TRUE(Destruction.IgnorerTransitoires());
    // A filter judges the designating row it has been given, so the reference is set before
    // Accepter.
    Suppression.SetReference(Ref(0, *Maillons));
    Destruction.SetReference(Ref(0, *Maillons));
    EXPECT_EQ(Suppression.Accepter(Champ), C.AccepteSuppression) << C.Regle;
    EXPECT_EQ(Suppression.Interdit(), C.Interdit) << C.Regle;
    EXPECT_EQ(Destruction.Accepter(Champ), C.AccepteDestruction) << C.Regle;
    // Read after both filters have run. No default article is declared for TCible here, so the
    // reset gives the null reference.
    EXPECT_EQ(EstReferenceNulle(Champ.Reference(0)), C.Remis) << C.Regle;
  }
}

TEST_F(ReglesSuppression, TracerEnDescription) {
  Construire(RSR_ValeurParDefaut);
  for (const int32_t V : {7, 9}) Cibles->Article(NouvelleLigne(*Cibles) + 1)->SetInteger(0, V);
  TTracerArticle Description(nullptr, false, true);
  EXPECT_EQ(Cibles->Traiter(0, Description), 0);
  // The line break stands between two descriptions, with none after the last.
  EXPECT_EQ(Description.Texte(), "7\r\n9");
}

TEST_F(ReglesSuppression, ValeurParDefautRemetLaReferenceNulle) {
  // With nulls refused, a row set to null leaves the back-reference index instead of moving in it.
  for (const bool Nulle : {true, false}) {
    // On the first turn the table pointers are still null and resetting them does nothing.
    Defaire();
    Construire(RSR_ValeurParDefaut, RSR_Suppression, Nulle);
    const int32_t X = NouvelleLigne(*Cibles);
    const int32_t Y = NouvelleLigne(*Cibles);
    // Rows 0, 2 and 3 designate X and row 1 designates Y, so Y's designator sits between rows that
    // will change.
    for (int32_t i = 0; i < 4; ++i) Designer(*Maillons, NouvelleLigne(*Maillons), *Cibles, i == 1 ? Y : X);
    // Supprimer gives null when the article is gone and an error otherwise.
    EXPECT_EQ(Cibles->Article(X + 1)->Supprimer(), nullptr);
    EXPECT_FALSE(Cibles->ArticleExiste(X));
    EXPECT_EQ(Maillons->NombreArticles(), 4);
    for (const int32_t Ligne : {0, 2, 3}) EXPECT_TRUE(MemeReference(Valeur(*Maillons, Ligne), ReferenceArticleNulle)) << Nulle;
    EXPECT_TRUE(MemeReference(Valeur(*Maillons, 1), Ref(Y, *Cibles)));
    // The back-reference index must still find row 1 under Y after the three other rows have been
    // reset.
    EXPECT_EQ(Lignes(*Maillons->ListeReferencants(Ref(Y, *Cibles), 0, nullptr)), std::vector<int32_t>{1});
  }
}

// A deleted article's designators take the table's default article; when the default article is
// itself the one deleted, they take none, never the gone article.
TEST_F(ReglesSuppression, LArticleParDefautSupprimeLaisseLesDesignantsSansReference) {
  Declarer<TCible>(OperationsCibleParDefaut);
  Construire(RSR_ValeurParDefaut);
  const int32_t Defaut = NouvelleLigne(*Cibles);
  const int32_t X = NouvelleLigne(*Cibles);
  // From here on, ArticleParDefaut gives this row.
  DefautCible = Defaut;
  for (const int32_t Cible : {X, Defaut}) Designer(*Maillons, NouvelleLigne(*Maillons), *Cibles, Cible);
  ASSERT_TRUE(Cibles->SupprimerIndice(X + 1));
  // Both rows of Maillons now designate Defaut, so the next deletion has two designators to reset.
  EXPECT_TRUE(MemeReference(Valeur(*Maillons, 0), Ref(Defaut, *Cibles)));
  ASSERT_TRUE(Cibles->SupprimerIndice(Defaut + 1));
  EXPECT_FALSE(Cibles->ArticleExiste(Defaut));
  for (const int32_t Ligne : {0, 1}) EXPECT_TRUE(MemeReference(Valeur(*Maillons, Ligne), ReferenceArticleNulle)) << Ligne;
  // The index must not keep a row under the article that is gone.
  EXPECT_EQ(Lignes(*Maillons->ListeReferencants(Ref(Defaut, *Cibles), 0, nullptr)), std::vector<int32_t>{});
}

TEST_F(ReglesSuppression, SuppressionEnCascade) {
  Construire(RSR_Suppression, RSR_Suppression);
  const int32_t X = NouvelleLigne(*Cibles);
  const int32_t Y = NouvelleLigne(*Cibles);
  // X <- m0 <- b0, X <- m1; Y <- m2 <- b1.
  for (const int32_t Cible : {X, X, Y}) Designer(*Maillons, NouvelleLigne(*Maillons), *Cibles, Cible);
  // b0 designates m0 and b1 designates m2; m1 has no designator of its own.
  for (const int32_t Maillon : {0, 2}) Designer(*Bouts, NouvelleLigne(*Bouts), *Maillons, Maillon);
  TJournalSuppressions Journal;
  Journal.SAbonnerA(Maillons.get(), {IdEvtAvantSupprimerArticle, IdEvtApresSupprimerArticle});
  ASSERT_TRUE(Cibles->SupprimerIndice(X + 1));
  EXPECT_FALSE(Cibles->ArticleExiste(X));
  EXPECT_FALSE(Maillons->ArticleExiste(0));
  EXPECT_FALSE(Maillons->ArticleExiste(1));
  EXPECT_FALSE(Bouts->ArticleExiste(0));
  EXPECT_TRUE(Cibles->ArticleExiste(Y));
  EXPECT_TRUE(Maillons->ArticleExiste(2));
  EXPECT_TRUE(Bouts->ArticleExiste(1));
  // m0 and m1 each send a before and an after event: 2 x 2 = 4. m2 designates Y and sends none.
  EXPECT_EQ(Journal.Nombre, 4);
  // The journal ends with this test body, while Maillons lives until TearDown, so the subscription
  // is ended first.
  Journal.SeDesabonnerDe(Maillons.get());
}

TEST_F(ReglesSuppression, SuppressionInterditeNeChangeRien) {
  Construire(RSR_SuppressionInterdite);
  const int32_t X = NouvelleLigne(*Cibles);
  const int32_t Y = NouvelleLigne(*Cibles);
  Designer(*Maillons, NouvelleLigne(*Maillons), *Cibles, X);
  TJournalSuppressions Journal;
  Journal.SAbonnerA(Cibles.get(), {IdEvtAvantSupprimerArticle, IdEvtApresSupprimerArticle});
  EXPECT_FALSE(Cibles->SupprimerIndice(X + 1));
  EXPECT_EQ(Cibles->CodeErreur(), CET_SuppressionImpossible);
  // The refusal comes before any event is sent, so subscribers hear nothing of an attempt that
  // fails.
  EXPECT_EQ(Journal.Nombre, 0);
  EXPECT_TRUE(Cibles->ArticleExiste(X));
  EXPECT_TRUE(MemeReference(Valeur(*Maillons, 0), Ref(X, *Cibles)));
  Journal.SeDesabonnerDe(Cibles.get());

  // The test names the class; a forbidding champ gives no child.
  TErreur* Erreur = Cibles->Article(X + 1)->TesterSuppression();
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur->Message(), "Suppression article Impossible : TCible");
  EXPECT_EQ(Erreur->NombreEnfants(), 0);
  delete Erreur;
  // Y has no designator, and null means that it may be deleted.
  EXPECT_EQ(Cibles->Article(Y + 1)->TesterSuppression(), nullptr);

  // Of X and Y, only Y may go.
  std::unique_ptr<TListeArticles> Tous = Cibles->ListeArticles(0);
  // The articles judged are those of the list handed in, not just the one the method is called on.
  EXPECT_EQ(Lignes(*Cibles->Article(X + 1)->ListerSupprimables(*Tous)), std::vector<int32_t>{Y});
}

TEST_F(ReglesSuppression, UnDesignantIndirectBloque) {
  // X <- m0 (cascade) <- b0 (forbidding): X may not go, and nothing changes.
  Construire(RSR_Suppression, RSR_SuppressionInterdite);
  const int32_t X = NouvelleLigne(*Cibles);
  Designer(*Maillons, NouvelleLigne(*Maillons), *Cibles, X);
  Designer(*Bouts, NouvelleLigne(*Bouts), *Maillons, 0);
  TErreur* Erreur = Cibles->Article(X + 1)->TesterSuppression();
  ASSERT_NE(Erreur, nullptr);
  // m0 would have to go with X but is held by b0, so it appears as a child error that names its
  // class.
  ASSERT_EQ(Erreur->NombreEnfants(), 1);
  EXPECT_EQ(static_cast<TErreur*>(Erreur->Enfant(0))->Message(), "Suppression article Impossible : TMaillon");
  delete Erreur;
  Erreur = Cibles->Article(X + 1)->Supprimer();
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur->Message(), "TCible.Supprimer : Impossible de supprimer l'article");
  delete Erreur;
  // The whole chain is judged before anything is deleted; otherwise m0 could be gone while X
  // stays.
  EXPECT_TRUE(Cibles->ArticleExiste(X));
  EXPECT_TRUE(Maillons->ArticleExiste(0));
  EXPECT_TRUE(Bouts->ArticleExiste(0));
}

TEST_F(ReglesSuppression, ReferencantsDUneClasseQueRienNeDesigne) {
  Construire(RSR_Suppression);
  const int32_t B = NouvelleLigne(*Bouts);
  // TBout is designated by no class, and the answer is an empty list, not null.
  EXPECT_EQ(TReferentiel::ListeReferencants(Ref(B, *Bouts), nullptr, nullptr, false)->GetNombreElements(), 0);
  EXPECT_EQ(TReferentiel::ListeReferencantsArticle(*Bouts->Article(B + 1), nullptr, nullptr, false)->GetNombreElements(),
            0);
  TTable Autre(ClasseDe<TArticleAutre>(), nullptr);
  // This table has no row at all; the reference to its row 0 gives an empty list too.
  EXPECT_EQ(TReferentiel::ListeReferencants(Ref(0, Autre), nullptr, nullptr, false)->GetNombreElements(), 0);
  EXPECT_EQ(TReferentiel::ListeReferencants(ReferenceArticleNulle, nullptr, nullptr, false)->GetNombreElements(), 0);
}

TEST_F(ReglesSuppression, UneCopieDeTravailNeBloquePas) {
  // A working copy of the designating article designates X too: it is no designator.
  Construire(RSR_SuppressionInterdite);
  const int32_t X = NouvelleLigne(*Cibles);
  const int32_t Y = NouvelleLigne(*Cibles);
  Designer(*Maillons, NouvelleLigne(*Maillons), *Cibles, Y);
  // The copy has its own table, so the assignment below leaves row 0 of Maillons on Y.
  TArticle* Copie = Maillons->Article(1, MA_Transitoire);
  ASSERT_NE(Copie, nullptr);
  dynamic_cast<TChampReference&>(*Copie->Table()->Champ(0)).AffecterReference(X, Cibles.get(), Copie->IndiceArticle());
  // The copy alone designates X, so X goes. The stored row still designates Y, so Y is refused
  // even though the copy has moved away from it.
  EXPECT_TRUE(Cibles->SupprimerIndice(X + 1));
  EXPECT_FALSE(Cibles->SupprimerIndice(Y + 1));
}

TEST_F(ReglesSuppression, CyclesDeDesignation) {
  // An article that designates itself, then two that designate each other, under RSR_Suppression.
  const TOperationsRegle Cascade(RSR_Suppression, true);
  Declarer<TArticleSoi>(Cascade);
  Declarer<TArticleA>(Cascade);
  Declarer<TArticleB>(Cascade);
  TTable Soi(ClasseDe<TArticleSoi>(), nullptr);
  TTable A(ClasseDe<TArticleA>(), nullptr);
  TTable B(ClasseDe<TArticleB>(), nullptr);

  const int32_t S = NouvelleLigne(Soi);
  Designer(Soi, S, Soi, S);
  // The search for designators of S finds S itself. An article already being examined is no
  // obstacle and is not examined again, or the search would not end.
  EXPECT_EQ(Soi.Article(S + 1)->TesterSuppression(), nullptr);
  EXPECT_TRUE(Soi.SupprimerIndice(S + 1));
  EXPECT_EQ(Soi.NombreArticles(), 0);

  const int32_t Ia = NouvelleLigne(A);
  const int32_t Ib = NouvelleLigne(B);
  Designer(A, Ia, B, Ib);
  Designer(B, Ib, A, Ia);
  EXPECT_EQ(B.Article(Ib + 1)->TesterSuppression(), nullptr);
  // Deleting Ia leads to Ib, whose designator is Ia again. The cascade stops there, and both
  // tables end up empty.
  EXPECT_TRUE(A.SupprimerIndice(Ia + 1));
  EXPECT_EQ(A.NombreArticles(), 0);
  EXPECT_EQ(B.NombreArticles(), 0);
}

TEST_F(ReglesSuppression, VerifierRegroupeLesErreursDIntegrite) {
  // Maillon.Cible refuses the null reference: m1 holds it.
  Construire(RSR_Suppression, RSR_Suppression, false);
  Designer(*Maillons, NouvelleLigne(*Maillons), *Cibles, NouvelleLigne(*Cibles));
  // Nothing is assigned to this row's champ 0, so it stays on the null reference, which the rule
  // refuses.
  NouvelleLigne(*Maillons);
  TErreur* Erreur = nullptr;
  Maillons->Verifier({OV_Globale}, Erreur);
  ASSERT_NE(Erreur, nullptr);
  // The error has three levels: the table's articles, the kind of rule broken, then the champ at
  // fault.
  EXPECT_EQ(Erreur->Message(), "Erreur Verification Articles");
  ASSERT_EQ(Erreur->NombreEnfants(), 1);
  const auto* Integrite = static_cast<TErreur*>(Erreur->Enfant(0));
  EXPECT_EQ(Integrite->Message(), "Erreur de r\xE8gle d'int\xE9grit\xE9 du champ r\xE9" "f\xE9rence");
  ASSERT_EQ(Integrite->NombreEnfants(), 1);
  EXPECT_EQ(static_cast<TErreur*>(Integrite->Enfant(0))->Message(),
            "R\xE9" "f\xE9rence nulle non autoris\xE9" "e pour le champ TMaillon.Cible");
  delete Erreur;
  // An error handed in gathers them; a sound table adds nothing.
  TErreur* Donnee = new TErreur("Donnee");
  Maillons->Verifier({OV_Globale}, Donnee);
  EXPECT_EQ(Donnee->Message(), "Donnee");
  // The error handed in keeps its message and receives the integrity error as its child; it still
  // belongs to the caller, which frees it.
  EXPECT_EQ(Donnee->NombreEnfants(), 1);
  delete Donnee;
  TErreur* Aucune = nullptr;
  Cibles->Verifier({OV_Globale}, Aucune);
  EXPECT_EQ(Aucune, nullptr);
}

}  // namespace
}  // namespace essai
