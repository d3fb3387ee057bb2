/*
 * Tests a table of articles: its champs, the reuse of its rows, its refusals, and the copying of
 * articles and whole tables. The constructor makes one champ for each published champ of the
 * article class; CreerArticle then hands out a row, and the articles read and write the table's
 * cells through it. Rows count from 0 but article numbers from 1: DetruireArticle takes a number,
 * while ArticleExiste, ModifierArticle and TexteArticle take a row. Operations on rows report
 * failure by false and an error code, whereas the constructor throws.
 */
#include "objectdb/CustomTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <vector>

#include "ClassesEssai.h"
#include "objectdb/ChampCardinal.h"
#include "objectdb/ChampObject.h"
#include "objectdb/ChampString.h"

namespace essai {
namespace {

using CustomTable = ObjectDB;

// Keeps the list's own order, because that order decides which row is handed out next.
std::vector<uint32_t> Libres(const TCustomTable& Table) {
  std::vector<uint32_t> Valeurs;
  for (int32_t i = 0; i < Table.IndicesLibres().GetNombreElements(); ++i)
    Valeurs.push_back(Table.IndicesLibres().GetElement(i));
  return Valeurs;
}

TEST_F(CustomTable, ChampsSelonLesChampsPublies) {
  TTableEssai Table(ClasseDe<TArticleDerive>());
  // Three champs come from the parent class and one from TArticleDerive itself; the inherited ones
  // come first.
  ASSERT_EQ(Table.NombreChamps(), 4);
  EXPECT_NE(dynamic_cast<TChampInteger*>(Table.Champ(0)), nullptr);
  EXPECT_NE(dynamic_cast<TChampString*>(Table.Champ(1)), nullptr);
  EXPECT_NE(dynamic_cast<TChampCardinal*>(Table.Champ(2)), nullptr);
  EXPECT_NE(dynamic_cast<TChampObject*>(Table.Champ(3)), nullptr);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Table.Champ(i)->Numero(), i);
  EXPECT_EQ(Table.Champ(1)->Nom(), "Nom");
  EXPECT_EQ(Table.ChampExistence(), Table.Champ(0));
  // An index outside 0 to 3 gives null and sets no error code.
  EXPECT_EQ(Table.Champ(4), nullptr);
  EXPECT_EQ(Table.Champ(-1), nullptr);
  EXPECT_EQ(Table.CodeErreur(), 0);
}

TEST_F(CustomTable, IndicesLibresReutilisesDernierLibereDAbord) {
  TTableEssai Table(ClasseDe<TArticleEssai>());
  int32_t Indice = MaxInt;
  for (int32_t Attendu : {0, 1, 2}) {
    ASSERT_TRUE(Table.CreerArticle(Indice));
    EXPECT_EQ(Indice, Attendu);
  }
  // Numbers 1 and 3 are rows 0 and 2, so the free list becomes 0, 2. The next creations take it
  // from the end, 2 then 0, and only once it is empty does the table grow to row 3.
  ASSERT_TRUE(Table.DetruireArticle(1));
  ASSERT_TRUE(Table.DetruireArticle(3));
  EXPECT_EQ(Table.NombreArticles(), 1);
  EXPECT_FALSE(Table.ArticleExiste(0));
  EXPECT_TRUE(Table.ArticleExiste(1));
  for (int32_t Attendu : {2, 0, 3}) {
    ASSERT_TRUE(Table.CreerArticle(Indice));
    EXPECT_EQ(Indice, Attendu);
  }
  EXPECT_EQ(Table.NombreArticles(), 4);
  EXPECT_TRUE(Libres(Table).empty());
}

TEST_F(CustomTable, NumerosInexistantsRefuses) {
  TTableEssai Table(ClasseDe<TArticleEssai>());
  int32_t Indice = MaxInt;
  ASSERT_TRUE(Table.CreerArticle(Indice));
  ASSERT_TRUE(Table.CreerArticle(Indice));
  ASSERT_TRUE(Table.DetruireArticle(2));
  const std::vector<uint32_t> Avant = Libres(Table);
  // Deleted already, zero, negatives, beyond the cells, MaxInt.
  for (int32_t Numero : {2, 0, -1, INT_MIN, 3, 1000000, MaxInt}) {
    // Cleared on each turn, so that a code left by the previous number cannot satisfy the check.
    // For INT_MIN, subtracting one to get a row would overflow.
    Table.SetCodeErreur(0);
    EXPECT_FALSE(Table.DetruireArticle(Numero)) << Numero;
    EXPECT_EQ(Table.CodeErreur(), CET_ArticleInexistant) << Numero;
    EXPECT_EQ(Table.TexteErreur(), "CustomTable : Article inexistant");
    // A refused number must not enter the free list. If row 1 were listed twice, two later
    // articles would be given the same row.
    EXPECT_EQ(Libres(Table), Avant);
  }
  EXPECT_EQ(Table.NombreArticles(), 1);
  auto Article = TArticle::Creer(ClasseDe<TArticleEssai>(), &Table, MA_Reference, 1);
  // These are rows, not numbers: row 1 is the one just freed, the other two are outside the table.
  for (int32_t Indice2 : {-1, 1, MaxInt}) {
    Table.SetCodeErreur(0);
    EXPECT_FALSE(Table.ModifierArticle(*Article, Indice2));
    EXPECT_EQ(Table.CodeErreur(), CET_ArticleInexistant);
  }
  EXPECT_EQ(Table.TexteArticle(-1), "");
  EXPECT_EQ(Table.TracerArticle(MaxInt, true, nullptr), "");
}

TEST_F(CustomTable, TablePleine) {
  TTableEssai ParLesLibres(ClasseDe<TArticleEssai>());
  // A free row of MaxInt cannot be used: its article number would be MaxInt + 1, which overflows.
  // The second table reaches the limit by its count instead.
  ParLesLibres.IndicesLibresModifiables().Ajouter(static_cast<uint32_t>(MaxInt));
  TTableEssai ParLeNombre(ClasseDe<TArticleEssai>());
  ParLeNombre.SetNombreArticles(MaxInt);
  for (TTableEssai* Table : {&ParLesLibres, &ParLeNombre}) {
    int32_t Indice = 0;
    EXPECT_FALSE(Table->CreerArticle(Indice));
    EXPECT_EQ(Table->CodeErreur(), CET_TablePleine);
    EXPECT_EQ(Table->TexteErreur(), "CustomTable : Table pleine");
  }
  // The refusal leaves the free list as it was; the entry is not lost.
  EXPECT_EQ(ParLesLibres.IndicesLibres().GetNombreElements(), 1);
}

// A subclass adds its codes and hands the others to its parent.
class TTableDoublons : public TTableEssai {
 public:
  using TTableEssai::TTableEssai;
  std::string TexteErreur() const override {
    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // without the break, the 'a' would be read as part of it.
    return CodeErreur() == CET_Doublon ? "Table : Cr\xE9" "ation d'un doublon" : TTableEssai::TexteErreur();
  }
};

TEST_F(CustomTable, TextesDErreur) {
  TTableDoublons Table(ClasseDe<TArticleEssai>());
  // Codes without a text of their own, positive ones included, give an empty string from both the
  // subclass and its parent.
  const struct {
    int32_t Code;
    const char* Texte;
  } Cas[] = {
      {0, ""},
      {-1, "CustomTable : Article inexistant"},
      {-2, "Table : Cr\xE9" "ation d'un doublon"},
      {-3, ""},
      {-4, ""},
      {-5, "CustomTable : Suppression article impossible"},
      {-6, "CustomTable : Assignation impossible"},
      {-7, "CustomTable : Table pleine"},
      {-8, ""},
      {-9, ""},
      {1, ""},
  };
  for (const auto& C : Cas) {
    Table.SetCodeErreur(C.Code);
    EXPECT_EQ(Table.TexteErreur(), C.Texte) << C.Code;
  }
}

TEST_F(CustomTable, ChampsRefusesParLeConstructeur) {
  // A type no champ class accepts, more than 256 champs, an article class without reference champs.
  try {
    TTableEssai Table(ClasseDe<TArticleInconnu>());
    // Reached only when the constructor fails to throw; the try block is there to read the
    // message, which names the class, the champ and the type in capitals.
    FAIL();
  } catch (const std::logic_error& E) {
    const std::string Message = E.what();
    EXPECT_NE(Message.find("TArticleInconnu"), std::string::npos);
    EXPECT_NE(Message.find("Pointe"), std::string::npos);
    EXPECT_NE(Message.find("POINTEUR"), std::string::npos);
  }
  EXPECT_THROW(TTableEssai(ClasseDe<TArticleGeant>()), std::logic_error);
  // This class has a champ that refers to an article class, and the fixture's SetUp removed the
  // maker of such champs.
  EXPECT_THROW(TTableEssai(ClasseDe<TArticleSoi>()), std::logic_error);
  // When a constructor throws, the object's destructor does not run, so an entry made in the
  // referential beforehand would outlive the table. The count of 0 shows that none was left.
  EXPECT_EQ(TReferentiel::TablesDeClasse(ClasseDe<TArticle>(), nullptr)->Nombre(), 0);
}

TEST_F(CustomTable, TexteTraceEtDescription) {
  TTableEssai Table(ClasseDe<TArticleEssai>());
  auto Article = NouvelArticle(Table);
  Article->SetInteger(0, 7);
  Article->SetString(1, "sept");
  Article->SetCardinal(2, 4000000000u);
  EXPECT_EQ(Table.TexteArticle(0), "7 | sept | 4000000000");
  TCustomTraceur Traceur;
  EXPECT_EQ(Table.TracerArticle(0, false, &Traceur),
            "TArticleEssai\r\n"
            "  Numero = 7\r\n"
            "  Nom = sept\r\n"
            "  Code = 4000000000\r\n");
  EXPECT_EQ(Table.Decrire(), "Table de 'TArticleEssai' (1 \xE9l\xE9" "ment(s))");
  // The table's own trace, asked for with true, is its class name alone, without the article it
  // holds.
  EXPECT_EQ(Table.Tracer(true, &Traceur), "TTableEssai\r\n");
  Table.SetTracable(false);
  EXPECT_EQ(Table.Decrire(), "");
  EXPECT_EQ(Table.TracerArticle(0, true, &Traceur), "");
  EXPECT_EQ(Table.Tracer(true, &Traceur), "");
  // The setting reaches the delegate too, so the table and its delegate do not disagree.
  EXPECT_FALSE(Table.DelegueVerifiable().GetTracable());
}

TEST_F(CustomTable, CopieEtComparaison) {
  TTableEssai Table(ClasseDe<TArticleEssai>());
  auto A = NouvelArticle(Table);
  auto B = NouvelArticle(Table);
  A->SetInteger(0, 1);
  B->SetInteger(0, 2);
  // The sign is that of the article passed in against the row: B holds 2, row 0 holds 1, so the
  // result is 1.
  EXPECT_EQ(Table.ComparerArticle(0, *B), 1);
  EXPECT_EQ(Table.ComparerArticle(1, *A), -1);
  EXPECT_TRUE(Table.ModifierArticle(*A, 1));
  // B was not touched itself. It reads row 1 of the table, so it sees what ModifierArticle wrote
  // there, and later the reset.
  EXPECT_EQ(Table.ComparerArticle(0, *B), 0);
  EXPECT_EQ(Table.TexteArticle(1), "1 |  | 0");
  Table.ReinitialiserArticle(1);
  EXPECT_EQ(B->GetInteger(0), 0);

  TTableEssai Autre(ClasseDe<TArticleAutre>());
  auto C = NouvelArticle(Autre);
  // The other class has one champ where this table has three; such an article is refused by an
  // exception, not by an error code.
  EXPECT_THROW(Table.ComparerArticle(0, *C), std::out_of_range);
}

TEST_F(CustomTable, CopieDUneTable) {
  TTableEssai Source(ClasseDe<TArticleEssai>());
  auto A = NouvelArticle(Source);
  auto B = NouvelArticle(Source);
  A->SetString(1, "a");
  B->SetString(1, "b");
  // Deleting before the copy leaves a hole at row 0, so the copy has to reproduce the free list
  // and the row positions, not just the remaining values.
  ASSERT_TRUE(Source.DetruireArticle(1));
  TTableEssai Copie;
  Copie.Assigner(Source, nullptr, nullptr);
  EXPECT_EQ(&Copie.ClasseArticle(), &ClasseDe<TArticleEssai>());
  ASSERT_EQ(Copie.NombreChamps(), 3);
  // The champs are the copy's own and point back to it, not to the source.
  EXPECT_EQ(Copie.Champ(1)->Table(), &Copie);
  EXPECT_EQ(Copie.ChampExistence(), Copie.Champ(0));
  EXPECT_EQ(Copie.NombreArticles(), 1);
  EXPECT_EQ(Libres(Copie), Libres(Source));
  EXPECT_FALSE(Copie.ArticleExiste(0));
  EXPECT_EQ(Copie.TexteArticle(1), "0 | b | 0");
  // The copy belongs to no base and is not in the referential.
  EXPECT_EQ(TReferentiel::TablesDeClasse(ClasseDe<TArticleEssai>(), nullptr)->Nombre(), 1);
}

// TArticleEssai with Nom computed through a path.
class TOperationsNomCalcule : public TOperationsClasseArticle {
 public:
  std::unique_ptr<TListeChampsPublies> ListeChampsPublies(const TClasse& Classe) const override {
    auto Liste = TOperationsClasseArticle::ListeChampsPublies(Classe);
    // Access information on a champ is what makes the table treat it as computed; the rest of the
    // parent's list stays as it is.
    Liste->ChampPublie(1)->SetInfosAcces(std::make_unique<TInfosAcces>());
    return Liste;
  }
};

TEST_F(CustomTable, UnChampCalculeNEstPasCopie) {
  const TOperationsNomCalcule Operations;
  EnregistrerClasseArticle<TArticleEssai>(&Operations);
  TTableEssai Table(ClasseDe<TArticleEssai>());
  // The table read the list while it was being built, so the registration can end here. It must
  // not last longer than Operations, a local object, nor affect tables made by other tests.
  DesenregistrerOperationsClasseArticle(ClasseDe<TArticleEssai>());
  ASSERT_TRUE(Table.Champ(1)->EstCalcule());
  EXPECT_FALSE(Table.Champ(0)->EstCalcule());
  auto A = NouvelArticle(Table);
  auto B = NouvelArticle(Table);
  A->SetInteger(0, 1);
  // A direct write to a computed champ is stored in A's row, so the empty Nom of B below comes
  // from ModifierArticle skipping that champ.
  A->SetString(1, "a");
  ASSERT_TRUE(Table.ModifierArticle(*A, 1));
  EXPECT_EQ(B->GetInteger(0), 1);
  EXPECT_EQ(B->GetString(1), "");
}

TEST_F(CustomTable, LeVerifiableEstLeDelegue) {
  TTableEssai Table(ClasseDe<TArticleEssai>());
  IVerifiable* Verifiable = dynamic_cast<IVerifiable*>(Table.QueryInterface(IVerifiable::IID));
  ASSERT_NE(Verifiable, nullptr);
  // Both sides have the same pointer type, so equality means that the query returned the delegate
  // itself and not the table.
  EXPECT_EQ(Verifiable, static_cast<IVerifiable*>(&Table.DelegueVerifiable()));
  TErreur* Erreur = nullptr;
  // The error comes back through the second argument; null means that none was found.
  Verifiable->Verifier({OV_Globale}, Erreur);
  EXPECT_EQ(Erreur, nullptr);
  EXPECT_EQ(Table.VerifierReferences(0), nullptr);
}

TEST_F(CustomTable, EvenementsTiresDansLOrdre) {
  EXPECT_NE(IdEvtAvantStockerArticle, 0);
  // The four numbers are consecutive, before and after storing, then before and after deleting, so
  // their order of allocation must not change.
  EXPECT_EQ(IdEvtApresStockerArticle, IdEvtAvantStockerArticle + 1);
  EXPECT_EQ(IdEvtAvantSupprimerArticle, IdEvtAvantStockerArticle + 2);
  EXPECT_EQ(IdEvtApresSupprimerArticle, IdEvtAvantStockerArticle + 3);
}

}  // namespace
}  // namespace essai
