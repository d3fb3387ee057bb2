/*
 * Checks references between articles, from the bare value (article index plus table) up to the
 * champ that stores it and the parameter and array that carry it. The fixture builds a table whose
 * champ 0 refers to the table's own class, and tests write cells through AffecterReference, then
 * read them back, list the rows that designate an article, or clear them. Indexed and unindexed
 * champs are given the same data to show that they answer alike. Saving and copying are covered
 * too: a saved reference comes back null, and a copy may change table.
 */
#include "objectdb/ChampReference.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClassesEssai.h"
#include "containers/Parametres.h"
#include "objectdb/ArrayOfReferenceArticle.h"
#include "objectdb/FiltreArticle.h"
#include "objectdb/Index.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/ParametreReferenceArticle.h"
#include "objectdb/Table.h"
#include "runtime/Serialisation.h"

namespace essai {
namespace {

// Tables of TArticleSoi (Suivant: a reference to TArticleSoi, Valeur: Integer) made with the real
// reference champs; T holds five articles whose Valeur is 10 * (index + 1).
class ChampReference : public ObjectDB {
 protected:
  void SetUp() override {
    ObjectDB::SetUp();
    // Must come before the table is built, because the table makes its champs in its constructor
    // and champ 0 has to be a real TChampReference.
    TCustomTable::DefinirCreationChampReference(&CreerChampReference);
    T = std::make_unique<TTableEssai>(ClasseDe<TArticleSoi>());
    for (int32_t i = 0; i < 5; ++i) NouvelArticle(*T)->SetInteger(1, 10 * (i + 1));
  }
  void TearDown() override {
    // The table is released before the base fixture is torn down.
    T.reset();
    ObjectDB::TearDown();
  }
  // The cast to a reference throws std::bad_cast if the table made another kind of champ, so a
  // wrong setup shows up at the first use.
  TChampReference& Suivant() const { return dynamic_cast<TChampReference&>(*T->Champ(0)); }
  static TypeReferenceArticle Ref(int32_t Indice, TCustomTable* Table) { return {nullptr, Indice, Table}; }
  static std::vector<int32_t> Lignes(const TListeArticles& Liste) {
    std::vector<int32_t> R;
    for (int32_t p = 0; p < Liste.GetNombreElements(); ++p) R.push_back(Liste.GetElement(p).IndiceArticle);
    return R;
  }

  std::unique_ptr<TTableEssai> T;
};

TEST_F(ChampReference, OrdreDesReferencesSansParametre) {
  TTableEssai U(ClasseDe<TArticleSoi>());
  // The order between two tables follows their addresses, which vary from run to run. Sorting the
  // two tables here keeps the expected signs right wherever they were allocated. The addresses go
  // through uintptr_t because C++ leaves the order of unrelated pointers unspecified.
  TCustomTable* Premiere = reinterpret_cast<uintptr_t>(T.get()) < reinterpret_cast<uintptr_t>(&U) ? T.get() : &U;
  TCustomTable* Seconde = Premiere == T.get() ? static_cast<TCustomTable*>(&U) : T.get();
  struct Cas {
    TypeReferenceArticle A, B;
    int8_t Attendu;
  };
  // In the unsigned case, -1 reads as 4294967295 and so comes after MaxInt. In the two-table cases
  // index 900 still comes before index 1, because its table is the lower one.
  const Cas Table[] = {
      {Ref(3, T.get()), Ref(5, T.get()), -1},
      {Ref(5, T.get()), Ref(3, T.get()), 1},
      {Ref(4, T.get()), Ref(4, T.get()), 0},
      // Indexes compare unsigned: MaxInt before a negative one.
      {Ref(MaxInt, T.get()), Ref(-1, T.get()), -1},
      // Tables decide before indexes, the same way every time.
      {Ref(900, Premiere), Ref(1, Seconde), -1},
      {Ref(1, Seconde), Ref(900, Premiere), 1},
      // The null reference comes first.
      {ReferenceArticleNulle, Ref(0, T.get()), -1},
      {Ref(0, T.get()), ReferenceArticleNulle, 1},
      {ReferenceArticleNulle, ReferenceArticleNulle, 0},
  };
  // A last argument of 0 means that no champ takes part, so the table and then the index decide.
  for (const Cas& C : Table)
    EXPECT_EQ(TMethodesReferenceArticle::Comparer(C.A, C.B, 0, 0), C.Attendu)
        << C.A.IndiceArticle << " / " << C.B.IndiceArticle;
}

TEST_F(ChampReference, OrdreParChamp) {
  NouvelArticle(*T)->SetInteger(1, 20);  // index 5 holds Valeur 20, like index 1
  TParametreInteger ParValeur;
  // The parameter holds the number of the champ to compare by, here 1 for Valeur. Article 0 holds
  // 10 and article 1 holds 20, hence -1; article 4 holds 50, hence 1 against article 1.
  ParValeur.SetValeur(1);
  struct Cas {
    TypeReferenceArticle A, B;
    int8_t Attendu;
  };
  const Cas Table[] = {
      {Ref(0, T.get()), Ref(1, T.get()), -1},
      {Ref(4, T.get()), Ref(1, T.get()), 1},
      // Equal values answer 0 whatever the indexes.
      {Ref(1, T.get()), Ref(5, T.get()), 0},
      // An empty cell in B: -2.
      {Ref(0, T.get()), Ref(40, T.get()), -2},
      // Without table first (left open): references without table come first.
      {ReferenceArticleNulle, Ref(0, T.get()), -1},
      {Ref(0, T.get()), ReferenceArticleNulle, 1},
      {ReferenceArticleNulle, ReferenceArticleNulle, 0},
  };
  for (const Cas& C : Table) {
    EXPECT_EQ(TMethodesReferenceArticle::ComparerParChamp(C.A, C.B, ParValeur), C.Attendu);
    // The same order travels in the second compare parameter as the champ number + 1.
    EXPECT_EQ(TMethodesReferenceArticle::Comparer(C.A, C.B, 0, 2), C.Attendu);
  }
  TParametreString PasUnEntier;
  // The champ number has to come in an integer parameter; a string parameter fails the cast.
  EXPECT_THROW(TMethodesReferenceArticle::ComparerParChamp(Ref(0, T.get()), Ref(1, T.get()), PasUnEntier), std::bad_cast);
  // 9 asks for champ 8, which the table does not have, and the error is thrown rather than turned
  // into a result.
  EXPECT_THROW(TMethodesReferenceArticle::Comparer(Ref(0, T.get()), Ref(1, T.get()), 0, 9), std::out_of_range);
}

TEST_F(ChampReference, TraceEtTexte) {
  // A reference without a usable index or without a table traces as nothing, so a caller need not
  // test for null first.
  EXPECT_EQ(TMethodesReferenceArticle::Tracer(ReferenceArticleNulle, false, nullptr), "");
  EXPECT_EQ(TMethodesReferenceArticle::Tracer(Ref(MaxInt, T.get()), true, nullptr), "");
  EXPECT_EQ(TMethodesReferenceArticle::Tracer(Ref(2, nullptr), false, nullptr), "");
  EXPECT_EQ(TMethodesReferenceArticle::EnChaine(ReferenceArticleNulle), "");
  const std::string Trace = TMethodesReferenceArticle::Tracer(Ref(2, T.get()), false, nullptr);
  EXPECT_NE(Trace.find("_DATA_CLASS_METHODS_"), std::string::npos);
  EXPECT_NE(Trace.find("IndiceArticle"), std::string::npos);
  // With the short form asked for, the trace is exactly the one the table gives for that article.
  EXPECT_EQ(TMethodesReferenceArticle::Tracer(Ref(2, T.get()), true, nullptr), T->TracerArticle(2, true, nullptr));

  Suivant().AffecterReference(1, T.get(), 2);
  // The text of article 2 starts with that of the article it designates. Article 1 has a null
  // reference, so its own text is an empty part, the separator and 20, giving " | 20"; the
  // separator and 30 then follow.
  EXPECT_EQ(TMethodesReferenceArticle::EnChaine(Ref(2, T.get())), " | 20 | 30");
  // The champ's text covers only the designated article, without the row's own Valeur.
  EXPECT_EQ(Suivant().Texte(2), " | 20");
  // A deleted article gives the empty text.
  ASSERT_TRUE(T->DetruireArticle(2));
  EXPECT_EQ(Suivant().Texte(2), "");
  // An article that designates itself: its text stops at the first return to it.
  Suivant().AffecterReference(0, T.get(), 0);
  // The inner visit to article 0 finds its reference leading back to an article already being
  // written and leaves it empty, which gives " | 10". The outer visit then adds " | 10" once more.
  // Without that stop the recursion would not end.
  EXPECT_EQ(T->TexteArticle(0), " | 10 | 10");
  // A table whose tracing is off gives no text.
  T->SetTracable(false);
  EXPECT_EQ(TMethodesReferenceArticle::EnChaine(Ref(3, T.get())), "");
}

TEST_F(ChampReference, TableauSauveRelitDesReferencesNulles) {
  TArrayOfReferenceArticle Tableau(32, true, false);
  Tableau.Ajouter(Ref(1, T.get()));
  Tableau.Ajouter(Ref(2, T.get()));
  Tableau.Ajouter(Ref(3, T.get()));
  TBinaryFormatterWithSize F;
  Tableau.Ecrire(F, nullptr);
  // Writing leaves the position at the end, so it has to go back to the start before reading.
  F.SetPosition(0);
  TArrayOfReferenceArticle Relu(32, true, false);
  Relu.Lire(F, nullptr);
  // The number of elements survives the round trip even though each reference comes back null.
  ASSERT_EQ(Relu.GetNombreElements(), 3);
  for (int32_t p = 0; p < 3; ++p) EXPECT_TRUE(MemeReference(Relu.GetElement(p), ReferenceArticleNulle));
  // Not recreated by class name.
  EXPECT_EQ(TGestionnaireNomsDeClasse::Chercher("TArrayOfReferenceArticle"), nullptr);
}

TEST_F(ChampReference, CopieAvecBaseSource) {
  // The base owns the tables it adopts. Both hold classes derived from TArticleEssai, so a
  // reference to that class has two candidate tables here.
  TBase Base("B", false);
  Base.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleDerive>(), &Base));
  Base.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleDerive2>(), &Base));
  TBase Seule("S", false);
  // The raw pointer is kept because ownership passes to the base on the next line, and the test
  // needs the table's address to compare with the copied reference. It stays valid as long as the
  // base lives.
  auto* Unique = new TTableEssai(ClasseDe<TArticleAutre>(), &Seule);
  Seule.AdopterTable(std::unique_ptr<TTableEssai>(Unique));
  TTableEssai Essai(ClasseDe<TArticleEssai>());
  TTableEssai Autre(ClasseDe<TArticleAutre>());

  TArrayOfReferenceArticle Source(32, true, false);
  Source.Ajouter(Ref(4, &Essai));
  Source.Ajouter(ReferenceArticleNulle);
  // The base given in this parameter is where the copy looks for the table of each copied
  // reference.
  TParametreAssignationChamp DeuxTables(&Base, nullptr, nullptr, nullptr);
  TArrayOfReferenceArticle Copie(32, true, false);
  Copie.Assigner(Source, &DeuxTables);
  // Two tables of the class's descendants: no table; the null reference stays null.
  EXPECT_TRUE(MemeReference(Copie.GetElement(0), Ref(4, nullptr)));
  EXPECT_TRUE(MemeReference(Copie.GetElement(1), ReferenceArticleNulle));
  // One table of the class: that table.
  TArrayOfReferenceArticle SourceAutre(32, true, false);
  SourceAutre.Ajouter(Ref(7, &Autre));
  TParametreAssignationChamp UneTable(&Seule, nullptr, nullptr, nullptr);
  TArrayOfReferenceArticle CopieAutre(32, true, false);
  CopieAutre.Assigner(SourceAutre, &UneTable);
  // The source pointed to a table outside the base; the copy keeps index 7 but now points to the
  // base's only table for that class.
  EXPECT_TRUE(MemeReference(CopieAutre.GetElement(0), Ref(7, Unique)));
  // Without parameter: unchanged.
  TArrayOfReferenceArticle Simple(32, true, false);
  Simple.Assigner(Source, nullptr);
  EXPECT_TRUE(MemeReference(Simple.GetElement(0), Ref(4, &Essai)));
}

TEST_F(ChampReference, LaTableFaitLeChampReference) {
  EXPECT_EQ(Suivant().NomType(), "TArticleSoi");
  EXPECT_TRUE(Suivant().EstReference());
  EXPECT_EQ(&Suivant().ClasseReferencee(), &ClasseDe<TArticleSoi>());
  EXPECT_TRUE(Suivant().ReferenceNulle());
  EXPECT_EQ(Suivant().RegleSuppressionReference(), RSR_ValeurParDefaut);
  // With the default settings the champ is indexed, so it has an index of references from the
  // start.
  EXPECT_NE(Suivant().IndexReferences(), nullptr);
  // A new article holds the null reference, its default value.
  EXPECT_TRUE(MemeReference(Suivant().Reference(0), ReferenceArticleNulle));
  EXPECT_TRUE(Suivant().EstValeurParDefaut(0));
  EXPECT_EQ(T->VerifierReferences(0), nullptr);
  // The descriptor's settings are carried.
  const TChampPublie Publie(&ClasseDe<TArticleSoi>(), "Suivant", "TArticleSoi", tkClass, &ClasseSoi(), true, false, false,
                            RSR_SuppressionInterdite, nullptr);
  int32_t Capacite = 16;
  const std::unique_ptr<TCustomChamp> Champ = CreerChampReference("Autre", T.get(), Capacite, Publie);
  const auto& Reference = dynamic_cast<const TChampReference&>(*Champ);
  EXPECT_FALSE(Reference.ReferenceNulle());
  EXPECT_EQ(Reference.RegleSuppressionReference(), RSR_SuppressionInterdite);
  EXPECT_EQ(Reference.IndexReferences(), nullptr);
  // No type name leads to the class.
  EXPECT_TRUE(ClasseChampDe<TChampReference>().TypesAcceptes().empty());
  EXPECT_EQ(TCustomChamp::ChercherClasseChamp("TArticleSoi"), nullptr);
}

TEST_F(ChampReference, AffecterNormaliseLaReferenceNulle) {
  // A missing table or an index of MaxInt is enough to make a reference null, and both are stored
  // in the one canonical form. Comparisons with ReferenceArticleNulle rely on this.
  Suivant().AffecterReference(5, nullptr, 0);
  EXPECT_TRUE(MemeReference(Suivant().Reference(0), ReferenceArticleNulle));
  Suivant().AffecterReference(MaxInt, T.get(), 1);
  EXPECT_TRUE(MemeReference(Suivant().Reference(1), ReferenceArticleNulle));
  Suivant().AffecterReference(3, T.get(), 2);
  EXPECT_TRUE(MemeReference(Suivant().Reference(2), Ref(3, T.get())));
  // The article is created with number 5 and is designated by index 4: the number is one more than
  // the index.
  auto Article = TArticle::Creer(ClasseDe<TArticleSoi>(), T.get(), MA_Stocke, 5);
  Suivant().AffecterArticle(Article.get(), 3);
  EXPECT_TRUE(MemeReference(Suivant().Reference(3), Ref(4, T.get())));
  Suivant().AffecterArticle(nullptr, 3);
  EXPECT_TRUE(MemeReference(Suivant().Reference(3), ReferenceArticleNulle));
}

TEST_F(ChampReference, NulleRefuseeResteHorsDeLIndex) {
  int32_t Capacite = 16;
  TChampReference Stricte("Stricte", T.get(), ClasseDe<TArticleSoi>(), Capacite, false, RSR_Suppression, true);
  // This champ is built by hand and is not one of the table's own, so creating articles did not
  // prepare its cells. Each of the five rows has to be initialised here before it is used.
  for (int32_t i = 0; i < 5; ++i) Stricte.InitialiserPourNouvelArticle(i);
  Stricte.AffecterReference(0, T.get(), 1);
  Stricte.AffecterReference(0, T.get(), 2);
  // Rows 1 and 2 are counted but the other three are not: they hold the null reference, which this
  // champ keeps out of its index.
  EXPECT_EQ(Stricte.IndexReferences()->ArticlesTries().NombreElements(), 2);
  // The null reference is kept in the cell, the row leaves the index.
  Stricte.AffecterReference(MaxInt, nullptr, 1);
  // Although the cell holds the null reference, it does not count as an empty cell, so EstNul
  // answers false.
  EXPECT_FALSE(Stricte.EstNul(1));
  EXPECT_TRUE(MemeReference(Stricte.Reference(1), ReferenceArticleNulle));
  // Announcing the change again answers false and does not put the row back: the index still
  // counts one row.
  EXPECT_FALSE(Stricte.ApresModificationValeur(1));
  EXPECT_EQ(Stricte.IndexReferences()->ArticlesTries().NombreElements(), 1);
  // Only row 2 still designates article 0, so the departure of row 1 did not disturb the entry
  // beside it.
  EXPECT_EQ(Lignes(*Stricte.ListeReferencants(Ref(0, T.get()), nullptr)), std::vector<int32_t>{2});
}

TEST_F(ChampReference, RegleDeNullite) {
  int32_t Capacite = 16;
  struct Cas {
    bool ReferenceNulle;
    TypeRegleSuppressionReference Regle;
    TypeReferenceArticle Valeur;
    bool Acceptee;
  };
  // TArticleSoi has no default article.
  const Cas Table[] = {
      {true, RSR_ValeurParDefaut, ReferenceArticleNulle, true},
      {false, RSR_ValeurParDefaut, Ref(1, T.get()), false},
      {false, RSR_Suppression, Ref(1, T.get()), true},
      {false, RSR_Suppression, ReferenceArticleNulle, false},
      {false, RSR_SuppressionInterdite, Ref(1, T.get()), true},
      {true, RSR_SuppressionInterdite, ReferenceArticleNulle, true},
  };
  for (const Cas& C : Table) {
    TChampReference Champ("C", T.get(), ClasseDe<TArticleSoi>(), Capacite, C.ReferenceNulle, C.Regle, false);
    // When null is refused and the deletion rule is to fall back on the default value, even a real
    // reference is refused, because the class has no default article to fall back on. The same
    // reference passes under the two other rules, which need no replacement.
    EXPECT_EQ(Champ.ReferenceAcceptee(C.Valeur), C.Acceptee) << C.Regle;
  }
}

TEST_F(ChampReference, ReferencantsAvecEtSansIndexDansLOrdreDesLignes) {
  int32_t Capacite = 16;
  TChampReference SansIndex("SansIndex", T.get(), ClasseDe<TArticleSoi>(), Capacite, true, RSR_ValeurParDefaut, false);
  // As a champ outside the table, it needs its cells prepared by hand for the five existing rows.
  for (int32_t i = 0; i < 5; ++i) SansIndex.InitialiserPourNouvelArticle(i);
  // Rows 4, 0 and 2 designate article 1, in that order of setting; row 3 designates article 0.
  for (TChampReference* Champ : {&Suivant(), &SansIndex}) {
    Champ->AffecterReference(1, T.get(), 4);
    Champ->AffecterReference(0, T.get(), 3);
    Champ->AffecterReference(1, T.get(), 0);
    Champ->AffecterReference(1, T.get(), 2);
  }
  // Rows were set in the order 4, 0, 2, yet both ways of searching must list them by ascending
  // row.
  const std::vector<int32_t> Attendu{0, 2, 4};
  EXPECT_EQ(Lignes(*Suivant().ListeReferencants(Ref(1, T.get()), nullptr)), Attendu);
  EXPECT_EQ(Lignes(*SansIndex.ListeReferencants(Ref(1, T.get()), nullptr)), Attendu);
  // The elements of the list are references to the designating rows, so they carry the table that
  // holds those rows.
  EXPECT_EQ(Suivant().ListeReferencants(Ref(1, T.get()), nullptr)->GetElement(0).Table, T.get());
  // Nothing designates article 2; the null reference designates nothing.
  EXPECT_EQ(Suivant().ListeReferencants(Ref(2, T.get()), nullptr)->GetNombreElements(), 0);
  EXPECT_EQ(SansIndex.ListeReferencants(ReferenceArticleNulle, nullptr)->GetNombreElements(), 0);
  EXPECT_EQ(Suivant().ListeReferencants(ReferenceArticleNulle, nullptr)->GetNombreElements(), 0);

  // A filter sees each row as its current reference.
  class TPairs : public TCustomFiltreArticle {
   public:
    // Of the designating rows 0, 2 and 4, this keeps 0 and 4, because 2 % 4 is 2.
    bool Accepter(TChampReference&) override { return Reference().IndiceArticle % 4 == 0; }
  } Filtre;
  // The parentheses around the vector are needed: the macro would otherwise split its arguments at
  // the comma inside the braces.
  EXPECT_EQ(Lignes(*Suivant().ListeReferencants(Ref(1, T.get()), &Filtre)), (std::vector<int32_t>{0, 4}));
  EXPECT_EQ(Lignes(*SansIndex.ListeReferencants(Ref(1, T.get()), &Filtre)), (std::vector<int32_t>{0, 4}));

  // Clearing: every designating row becomes null, in both; the null reference clears nothing.
  EXPECT_FALSE(Suivant().EffacerReferencesA(ReferenceArticleNulle));
  EXPECT_FALSE(SansIndex.EffacerReferencesA(ReferenceArticleNulle));
  for (TChampReference* Champ : {&Suivant(), &SansIndex}) {
    EXPECT_TRUE(Champ->EffacerReferencesA(Ref(1, T.get())));
    // A second call finds nothing left to clear and answers false, so the result tells whether a
    // row was changed.
    EXPECT_FALSE(Champ->EffacerReferencesA(Ref(1, T.get())));
    EXPECT_TRUE(MemeReference(Champ->Reference(4), ReferenceArticleNulle));
    // Row 3 designates another article and must keep its reference.
    EXPECT_TRUE(MemeReference(Champ->Reference(3), Ref(0, T.get())));
  }
}

TEST_F(ChampReference, ParametreReferenceArticle) {
  TParametreReferenceArticle Parametre("P");
  EXPECT_TRUE(MemeReference(Parametre.GetValeur(), ReferenceArticleNulle));
  // A parameter holding the null reference has nothing to trace.
  EXPECT_EQ(Parametre.TracerProprietes(nullptr), "");
  Suivant().AffecterReference(2, T.get(), 1);
  // Copies the content of row 1 into the parameter, which goes from null to article 2.
  Suivant().EcrireValeur(1, Parametre);
  EXPECT_TRUE(MemeReference(Parametre.GetValeur(), Ref(2, T.get())));
  EXPECT_NE(Parametre.TracerProprietes(nullptr).find("IndiceArticle"), std::string::npos);
  // Saved without its reference: read back null.
  TBinaryFormatterWithSize F;
  Parametre.Ecrire(F, nullptr);
  F.SetPosition(0);
  TParametreReferenceArticle Relu;
  // Starting from a real reference proves that reading replaces it with null, rather than leaving
  // the value untouched.
  Relu.SetValeur(Ref(1, T.get()));
  Relu.Lire(F, nullptr);
  EXPECT_EQ(Relu.GetNom(), "P");
  EXPECT_TRUE(MemeReference(Relu.GetValeur(), ReferenceArticleNulle));
  // Unlike the array of references, this class is registered and can be found by its name.
  EXPECT_NE(TGestionnaireNomsDeClasse::Chercher("TParametreReferenceArticle"), nullptr);
}

}  // namespace
}  // namespace essai
