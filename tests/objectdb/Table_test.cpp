/*
 * Exercises a stored table through its public calls: creating, modifying and deleting articles,
 * keeping several indexes in order, refusing duplicates, publishing events, copying itself, and
 * handing out article objects that a service later collects. Values are first written to a row of
 * a scratch table and then stored from there, so a refused store can be compared with an untouched
 * target. Three numberings meet here: article numbers and index positions start at 1, rows start
 * at 0, and MaxInt stands for none. Reading an index sorts what it still holds back, so checks on
 * waiting articles have to come before the first read.
 */
#include "objectdb/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ClassesEssai.h"
#include "objectdb/ServiceCollectables.h"
#include "runtime/Arbres.h"
#include "runtime/Services.h"

namespace essai {
namespace {

// Champ numbers of TArticleEssai, used both by the typed accessors and as the first member of a
// key part, so they must follow the order of the class's champs.
constexpr int32_t Numero = 0;
constexpr int32_t Nom = 1;
constexpr int32_t Code = 2;

// Stored tables of TArticleEssai (Numero Integer, Nom string, Code Cardinal). Values reach them the
// way working copies do: from the row of another table (a scratch table) through an article object.
class Table : public ObjectDB {
 protected:
  void SetUp() override {
    ObjectDB::SetUp();
    Brouillon = std::make_unique<TTableEssai>(ClasseDe<TArticleEssai>());
    T = std::make_unique<TTable>(ClasseDe<TArticleEssai>(), nullptr);
  }
  void TearDown() override {
    // The article objects designate rows of the scratch table, so they are released while it still
    // exists; the base class's teardown comes last, mirroring SetUp.
    T.reset();
    Objets.clear();
    Brouillon.reset();
    ObjectDB::TearDown();
  }

  // An article object designating a new scratch row holding the values.
  TArticle& Valeurs(int32_t N, const std::string& Texte, uint32_t C) {
    // The vector holds pointers, so a reference returned earlier stays valid when a later call
    // makes the vector grow; two results can be used in the same test.
    Objets.push_back(NouvelArticle(*Brouillon));
    TArticle& A = *Objets.back();
    A.SetInteger(Numero, N);
    A.SetString(Nom, Texte);
    A.SetCardinal(Code, C);
    return A;
  }
  // Stores the values as a new article of T; its number (MaxInt when refused).
  int32_t Creer(int32_t N, const std::string& Texte = "", uint32_t C = 0) {
    return T->CreerArticleDepuis(Valeurs(N, Texte, C));
  }
  // The rows of index I in its order (a read: the index sorts first).
  std::vector<int32_t> Ordre(int32_t I) {
    std::vector<int32_t> Lignes;
    // Walks positions from 1 until the table answers MaxInt, then turns each article number into a
    // row. An index number that does not exist also gives an empty list, and rows the index could
    // not sort are absent from the result.
    for (int32_t p = 1;; ++p) {
      const int32_t Numero = T->ArticleALaPosition(p, I);
      if (Numero == MaxInt) break;
      Lignes.push_back(Numero - 1);
    }
    return Lignes;
  }

  std::unique_ptr<TTableEssai> Brouillon;
  std::unique_ptr<TTable> T;
  // Keeps each object made by Valeurs alive until TearDown, since callers receive only a
  // reference.
  std::vector<std::unique_ptr<TArticle>> Objets;
};

// Logs the table's four events in order.
class TJournal : public TObjetAbonne {
 public:
  bool Recevoir(TObjetInterfacable*, TypeEventId Id, TObjetInterfacable* Parametre) override {
    if (Id == IdEvtAvantStockerArticle) Evenements.push_back("avant stocker");
    if (Id == IdEvtApresStockerArticle) Evenements.push_back("apres stocker");
    if (Id == IdEvtAvantSupprimerArticle) Evenements.push_back("avant supprimer");
    // The question mark makes a non-null parameter visible in the log, so comparing the log with
    // the plain text also checks that this event carries no parameter.
    if (Id == IdEvtApresSupprimerArticle) Evenements.push_back(Parametre ? "apres supprimer ?" : "apres supprimer");
    return true;
  }
  std::vector<std::string> Evenements;
};

TEST_F(Table, ConstructionEtIndexPrincipal) {
  EXPECT_EQ(T->NombreIndex(), 1);
  EXPECT_EQ(T->NumeroIndexPrincipal(), 0);
  EXPECT_EQ(T->NombreIndexStructure(), 1);
  EXPECT_EQ(T->IndexEnDoublon(), MaxInt);
  EXPECT_EQ(T->Index(0)->Nom(), "Index0");
  EXPECT_EQ(T->Etat(), EI_Valide);
  EXPECT_FALSE(T->EstTransitoire());
  for (int32_t n : {30, 10, 20}) Creer(n);
  // SupprimerIndice takes an article number: 2 removes row 1, the one holding 10. The main index
  // then lists rows 0, 1, 2 although row 1 was filled last and the values read 30, 40, 20: it
  // follows rows, not insertion or values.
  T->SupprimerIndice(2);
  Creer(40);  // takes the freed row 1
  EXPECT_EQ(Ordre(0), (std::vector<int32_t>{0, 1, 2}));
  // An index over a champ the table does not have, or a name already used, is not made.
  const TypeDescriptionPartieCle Absent[] = {{7, false, 0}};
  EXPECT_EQ(T->AjouterIndex("Absent", Absent, ruiSansRegle), MaxInt);
  // Names are compared without regard to case: the constructor already made "Index0".
  EXPECT_EQ(T->AjouterIndex("INDEX0", std::span<const int32_t>{}, ruiSansRegle), MaxInt);
  const int32_t Plat[] = {Numero, 0};
  // The overload taking plain integers gets two numbers here, while a key part has three members;
  // it is refused and the count below stays at 1.
  EXPECT_EQ(T->AjouterIndex("Plat", Plat, ruiSansRegle), MaxInt);
  EXPECT_EQ(T->NombreIndex(), 1);
}

TEST_F(Table, IndexParesseuxOuUniqueTrieAussitot) {
  for (int32_t n : {30, 10, 20}) Creer(n);
  // A key part names a champ first; its second member, when true, reverses the order of that
  // champ.
  const TypeDescriptionPartieCle ParNumero[] = {{Numero, false, 0}};
  const int32_t Paresseux = T->AjouterIndex("Paresseux", ParNumero, ruiSansRegle);
  const int32_t Unique = T->AjouterIndex("Unique", ParNumero, ruiCleUnique);
  ASSERT_EQ(Paresseux, 1);
  ASSERT_EQ(Unique, 2);
  // These counts must be read before Ordre is called on the lazy index. Without a uniqueness rule
  // the three existing rows just wait; the unique index has to compare keys to detect duplicates,
  // so it has already placed them.
  EXPECT_EQ(T->Index(Paresseux)->ArticlesATrier().NombreElements(), 3);
  EXPECT_EQ(T->Index(Paresseux)->ArticlesTries().NombreElements(), 0);
  EXPECT_EQ(T->Index(Unique)->ArticlesATrier().NombreElements(), 0);
  EXPECT_EQ(T->Index(Unique)->ArticlesTries().NombreElements(), 3);
  // The first read sorts.
  EXPECT_EQ(Ordre(Paresseux), (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(T->Index(Paresseux)->ArticlesATrier().NombreElements(), 0);
  // A new article waits in the lazy index only.
  Creer(5);
  // Again checked before reading. Key 5 goes to row 3, which the next read puts ahead of rows 1, 2
  // and 0 with keys 10, 20 and 30.
  EXPECT_EQ(T->Index(Paresseux)->ArticlesATrier().NombreElements(), 1);
  EXPECT_EQ(T->Index(Unique)->ArticlesTries().NombreElements(), 4);
  EXPECT_EQ(Ordre(Paresseux), (std::vector<int32_t>{3, 1, 2, 0}));
  EXPECT_EQ(Ordre(Unique), (std::vector<int32_t>{3, 1, 2, 0}));
}

TEST_F(Table, OrdreDesCles) {
  // Rows:         0        1        2        3        4
  for (auto [n, s] : std::vector<std::pair<int32_t, std::string>>{{2, "b"}, {1, "b"}, {2, "a"}, {1, "a"}, {2, "a"}})
    Creer(n, s);
  // Each case's name also becomes the index's name, so it must be distinct or AjouterIndex would
  // refuse it.
  struct Cas {
    const char* Nom;
    std::vector<TypeDescriptionPartieCle> Cle;
    std::vector<int32_t> Ordre;
  };
  const Cas Cles[] = {
      // Equal keys are in ascending row order.
      {"numero", {{Numero, false, 0}}, {1, 3, 0, 2, 4}},
      {"numero puis nom", {{Numero, false, 0}, {Nom, false, 0}}, {3, 1, 2, 4, 0}},
      // A descending part reverses that part only.
      {"numero decroissant puis nom", {{Numero, true, 0}, {Nom, false, 0}}, {2, 4, 0, 3, 1}},
      {"numero puis nom decroissant", {{Numero, false, 0}, {Nom, true, 0}}, {1, 3, 0, 2, 4}},
  };
  // For the descending Numero case, the rows with 2 come first: "a" in rows 2 and 4, then "b" in
  // row 0; the rows with 1 follow, "a" in row 3 and "b" in row 1. Rows 2 and 4 tie on the whole
  // key and stay in ascending order even though one part is reversed.
  for (const Cas& C : Cles) {
    const int32_t I = T->AjouterIndex(C.Nom, C.Cle, ruiSansRegle);
    ASSERT_NE(I, MaxInt) << C.Nom;
    EXPECT_EQ(Ordre(I), C.Ordre) << C.Nom;
  }
}

TEST_F(Table, OperationsAleatoiresContreUnModele) {
  // A lazy index over a key with many ties, read after bursts of stores of every size: its order is
  // always (key, row) over the rows that exist.
  const TypeDescriptionPartieCle ParNumero[] = {{Numero, false, 0}};
  const int32_t I = T->AjouterIndex("ParNumero", ParNumero, ruiSansRegle);
  std::map<int32_t, int32_t> Modele;  // row -> key
  // The fixed seed replays the same operations on each run, so a failing round number can be
  // reproduced.
  std::mt19937 Alea(7);
  for (int32_t Tour = 0; Tour < 60; ++Tour) {
    // One round in three makes 1 to 40 changes before the read, the others 1 to 4, so the sort
    // meets both large and small waiting sets next to an already sorted part.
    const int32_t Rafale = static_cast<int32_t>(Alea() % (Tour % 3 == 0 ? 40 : 4)) + 1;
    for (int32_t k = 0; k < Rafale; ++k) {
      const int32_t Cle = static_cast<int32_t>(Alea() % 10);
      const uint32_t Choix = Alea() % 4;
      // Draws 0 and 1 create, 2 modifies and 3 deletes. An empty model forces a creation, which
      // also keeps the modulo by its size below from dividing by zero.
      if (Modele.empty() || Choix < 2) {
        const int32_t N = Creer(Cle);
        ASSERT_NE(N, MaxInt);
        Modele[N - 1] = Cle;
      } else {
        auto Ligne = Modele.begin();
        std::advance(Ligne, static_cast<int32_t>(Alea() % Modele.size()));
        if (Choix == 2) {
          // ModifierArticle takes the row itself, whereas SupprimerIndice below takes the article
          // number, hence its + 1.
          ASSERT_TRUE(T->ModifierArticle(Valeurs(Cle, "", 0), Ligne->first));
          Ligne->second = Cle;
        } else {
          ASSERT_TRUE(T->SupprimerIndice(Ligne->first + 1));
          // Erased after the deletion, because the iterator supplies the row number and is invalid
          // afterwards.
          Modele.erase(Ligne);
        }
      }
    }
    // Putting the key first lets the default pair comparison give the expected order: by key, then
    // by row among equal keys.
    std::vector<std::pair<int32_t, int32_t>> Attendu;
    for (const auto& [Ligne, Cle] : Modele) Attendu.emplace_back(Cle, Ligne);
    std::sort(Attendu.begin(), Attendu.end());
    std::vector<int32_t> Lignes;
    for (const auto& Paire : Attendu) Lignes.push_back(Paire.second);
    ASSERT_EQ(Ordre(I), Lignes) << "tour " << Tour;
    ASSERT_EQ(T->Index(I)->ArticlesATrier().NombreElements(), 0);
  }
}

// The key covers two champs. The pair (0, 0) may repeat, (3, 4) may not, and (3, 5) is accepted
// because one differing part is enough. The refused article leaves no gap: the next one takes row
// 3.
TEST_F(Table, UniqueSaufValeursParDefaut) {
  const TypeDescriptionPartieCle Cle[] = {{Numero, false, 0}, {Code, false, 0}};
  const int32_t I = T->AjouterIndex("Paire", Cle, ruiCleUniqueSiNonNulle);
  EXPECT_NE(Creer(0, "x", 0), MaxInt);
  EXPECT_NE(Creer(0, "y", 0), MaxInt);  // both default: placed
  EXPECT_NE(Creer(3, "z", 4), MaxInt);
  EXPECT_EQ(Creer(3, "w", 4), MaxInt);  // the same non-default key: refused
  EXPECT_EQ(T->CodeErreur(), CET_Doublon);
  EXPECT_EQ(T->IndexEnDoublon(), I);
  EXPECT_NE(Creer(3, "w", 5), MaxInt);
  EXPECT_EQ(T->NombreArticles(), 4);
  EXPECT_EQ(Ordre(I), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(Table, DoublonRefuseAvantToutChangement) {
  const TypeDescriptionPartieCle ParNom[] = {{Nom, false, 0}};
  const int32_t I = T->AjouterIndex("ParNom", ParNom, ruiCleUnique);
  Creer(1, "a");
  Creer(2, "b");
  TJournal Journal;
  // Subscribed after the two valid creations, so the log can only receive events from the attempts
  // below.
  Journal.SAbonnerA(T.get(), {IdEvtAvantStockerArticle, IdEvtApresStockerArticle});

  // A new article with an existing key.
  EXPECT_EQ(Creer(3, "a"), MaxInt);
  EXPECT_EQ(T->CodeErreur(), CET_Doublon);
  // The literal is cut after the escape because a hexadecimal escape takes in every hex digit that
  // follows, and the "a" of the next piece is one.
  EXPECT_EQ(T->TexteErreur(), "Table : Cr\xE9" "ation d'un doublon");
  EXPECT_EQ(T->IndexEnDoublon(), I);
  // An existing article given another's key.
  EXPECT_FALSE(T->ModifierArticle(Valeurs(2, "a", 0), 1));
  EXPECT_EQ(T->IndexEnDoublon(), I);
  EXPECT_EQ(T->NombreArticles(), 2);
  EXPECT_EQ(T->Article(2)->GetString(Nom), "b");
  EXPECT_EQ(Ordre(I), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(Journal.Evenements.empty());

  // Its own key again is no duplicate.
  EXPECT_TRUE(T->ModifierArticle(Valeurs(5, "b", 0), 1));
  // A successful store clears the index number left by the earlier refusal.
  EXPECT_EQ(T->IndexEnDoublon(), MaxInt);
  EXPECT_EQ(T->Article(2)->GetInteger(Numero), 5);
}

TEST_F(Table, ChampHorsCleUniqueSansRechercheDeDoublon) {
  const TypeDescriptionPartieCle ParNom[] = {{Nom, false, 0}};
  T->AjouterIndex("ParNom", ParNom, ruiCleUnique);
  Creer(1, "a");
  Creer(2, "b");
  // A search would leave its position in the article object.
  TArticle& HorsCle = Valeurs(9, "b", 0);
  // Row 1 already has the name "b" and only Numero changes, so the unique key is the same. The
  // position still being 0, which is no valid position, shows that no search ran; the new name "c"
  // below does require one.
  EXPECT_TRUE(T->ModifierArticle(HorsCle, 1));
  EXPECT_EQ(HorsCle.PositionDansIndex(), 0);
  TArticle& SurCle = Valeurs(9, "c", 0);
  EXPECT_TRUE(T->ModifierArticle(SurCle, 1));
  EXPECT_NE(SurCle.PositionDansIndex(), 0);
}

TEST_F(Table, EvenementsAutourDuStockageEtDeLaSuppression) {
  Creer(1, "a");
  TJournal Journal;
  Journal.SAbonnerA(T.get(), {IdEvtAvantStockerArticle, IdEvtApresStockerArticle, IdEvtAvantSupprimerArticle,
                              IdEvtApresSupprimerArticle});
  // Unchanged values: nothing stored, nothing published.
  EXPECT_TRUE(T->ModifierArticle(Valeurs(1, "a", 0), 0));
  EXPECT_TRUE(Journal.Evenements.empty());
  EXPECT_TRUE(T->ModifierArticle(Valeurs(2, "a", 0), 0));
  TArticle* A = T->Article(1);
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(A->Supprimer(), nullptr);
  EXPECT_EQ(Journal.Evenements,
            (std::vector<std::string>{"avant stocker", "apres stocker", "avant supprimer", "apres supprimer"}));
  // The object designates nothing any more; a second deletion fails.
  EXPECT_EQ(A->Table(), nullptr);
  EXPECT_EQ(T->NombreArticles(), 0);
  // The number is no longer in use, so deletion by number fails with an error code instead of
  // passing silently.
  EXPECT_FALSE(T->SupprimerIndice(1));
  EXPECT_EQ(T->CodeErreur(), CET_ArticleInexistant);
  EXPECT_EQ(Ordre(0), std::vector<int32_t>{});
}

TEST_F(Table, RecherchesEtPositions) {
  const TypeDescriptionPartieCle ParNumero[] = {{Numero, false, 0}};
  const int32_t I = T->AjouterIndex("ParNumero", ParNumero, ruiSansRegle);
  uint8_t Resultat = 0;
  // Empty table.
  EXPECT_EQ(T->Rechercher(Valeurs(1, "", 0), I, Resultat), MaxInt);
  EXPECT_EQ(Resultat, 2);
  EXPECT_EQ(T->ArticleALaPosition(MaxInt, 0), MaxInt);
  EXPECT_EQ(T->CodeErreur(), CET_ArticleInexistant);

  for (int32_t n : {30, 10, 20}) Creer(n);
  struct Cas {
    int32_t Cle;
    uint8_t Resultat;
    int32_t Position;
  };
  const Cas Recherches[] = {{10, 0, 1}, {20, 0, 2}, {30, 0, 3}, {5, 1, 1}, {25, 1, 3}, {35, 2, MaxInt}};
  for (const Cas& C : Recherches) {
    EXPECT_EQ(T->Rechercher(Valeurs(C.Cle, "", 0), I, Resultat), C.Position) << C.Cle;
    EXPECT_EQ(Resultat, C.Resultat) << C.Cle;
  }
  // No such index.
  EXPECT_EQ(T->Rechercher(Valeurs(10, "", 0), 9, Resultat), MaxInt);
  EXPECT_EQ(Resultat, 2);
  // A missing index gives the same Resultat and the same MaxInt as a key beyond the end; only the
  // error code tells the two apart.
  EXPECT_EQ(T->CodeErreur(), CET_IndexInexistant);
  EXPECT_EQ(T->ArticleALaPosition(1, 9), MaxInt);
  EXPECT_EQ(T->ArticleDansIndex(9, 1), nullptr);
  EXPECT_EQ(T->TexteErreur(), "Table : Index non existant");
  EXPECT_EQ(T->ArticleALaPosition(4, I), MaxInt);
  EXPECT_EQ(T->ArticleDansIndex(I, 4), nullptr);
  EXPECT_EQ(T->CodeErreur(), CET_ArticleInexistant);

  TArticle* Deuxieme = T->ArticleDansIndex(I, 2);
  ASSERT_NE(Deuxieme, nullptr);
  EXPECT_EQ(Deuxieme->GetInteger(Numero), 20);
  EXPECT_EQ(Deuxieme->PositionDansIndex(), 2);
  // Mode 1: a working copy designating the stored article.
  TArticle* Copie = T->Article(Deuxieme->IndiceArticle() + 1, MA_Transitoire);
  ASSERT_NE(Copie, nullptr);
  EXPECT_EQ(Copie->ModeArticle(), MA_Transitoire);
  EXPECT_EQ(Copie->GetInteger(Numero), 20);
  EXPECT_EQ(Copie->GetReference().IndiceArticle, Deuxieme->IndiceArticle());
  EXPECT_EQ(Copie->GetReference().Table, T.get());
  EXPECT_EQ(T->Article(999, MA_Transitoire), nullptr);
}

TEST_F(Table, CheminRapideDeLaRecherche) {
  const TypeDescriptionPartieCle ParNumero[] = {{Numero, false, 0}};
  const int32_t I = T->AjouterIndex("ParNumero", ParNumero, ruiSansRegle);
  Creer(7);
  Creer(7);
  TIndex& Index = *T->Index(I);
  int32_t Position = 0;
  bool Doublon = false;
  // Fetched at position 2, the second article is found there again without a search.
  TArticle* Second = T->ArticleDansIndex(I, 2);
  ASSERT_NE(Second, nullptr);
  // Both articles have key 7. The position remembered in the object is tried first and still holds
  // this very article, so it is returned as is and no duplicate is reported.
  EXPECT_EQ(Index.ChercherArticle(*Second, Position, Doublon), 0);
  EXPECT_EQ(Position, 2);
  EXPECT_FALSE(Doublon);
  // Without its position, the search meets the first article with that key.
  Second->SetPositionDansIndex(0);
  EXPECT_EQ(Index.ChercherArticle(*Second, Position, Doublon), 0);
  EXPECT_EQ(Position, 1);
  EXPECT_TRUE(Doublon);
  EXPECT_EQ(Second->PositionDansIndex(), 1);
}

TEST_F(Table, ArticleRefuseALIndexationRetire) {
  // A loading table skips its duplicate test: the unique index itself refuses.
  const TypeDescriptionPartieCle ParNumero[] = {{Numero, false, 0}};
  const int32_t I = T->AjouterIndex("Unique", ParNumero, ruiCleUnique);
  // Only the table is put in the loading state; the index stays valid and so places each article
  // at once. The second key 1 therefore fails inside the index, with the indexing error instead of
  // the duplicate one.
  T->SetEtat(EI_EnChargement);
  EXPECT_NE(Creer(1), MaxInt);
  EXPECT_EQ(Creer(1), MaxInt);
  EXPECT_EQ(T->CodeErreur(), CET_Indexation);
  EXPECT_EQ(T->TexteErreur(), "Table : Erreur sur indexation");
  // The row had been created before the index refused it, so it has to be withdrawn from the table
  // and from the main index as well.
  EXPECT_EQ(T->NombreArticles(), 1);
  EXPECT_EQ(Ordre(0), std::vector<int32_t>{0});
  EXPECT_EQ(Ordre(I), std::vector<int32_t>{0});
}

TEST_F(Table, TriRefuseLaisseDesArticlesEnAttente) {
  const TypeDescriptionPartieCle ParNumero[] = {{Numero, false, 0}};
  const int32_t I = T->AjouterIndex("Unique", ParNumero, ruiCleUnique);
  T->SetEtat(EI_EnChargement);
  // With the index loading too, the three articles simply wait in it, including the two with key
  // 4. It becomes valid again only afterwards, so that the sort is what meets the duplicate.
  T->Index(I)->SetEtat(EI_EnChargement);
  for (int32_t n : {4, 4, 2}) Creer(n);
  T->Index(I)->SetEtat(EI_Valide);
  // The sort stops at the duplicate: rows 0 is placed, 1 and 2 wait.
  EXPECT_FALSE(T->Index(I)->Trier());
  EXPECT_EQ(T->Index(I)->ArticlesTries().NombreElements(), 1);
  EXPECT_EQ(T->Index(I)->ArticlesATrier().NombreElements(), 2);
  // Reads serve the sorted part alone: position 1 gives article 1, and the two waiting rows cannot
  // be reached by position, not even row 2, whose key 2 is unique.
  EXPECT_EQ(T->ArticleALaPosition(1, I), 1);
  EXPECT_EQ(T->ArticleALaPosition(2, I), MaxInt);
  EXPECT_EQ(T->Index(I)->IndiceALaPosition(3), MaxInt);
  EXPECT_EQ(T->ArticleDansIndex(I, 2), nullptr);
}

TEST_F(Table, SuppressionApresEcritureSansEntretien) {
  // The typed accessors write a stored row without index upkeep: the row's key in an index is then
  // no longer where the index placed it, and deleting the article must still take it out.
  const TypeDescriptionPartieCle ParNumero[] = {{Numero, false, 0}};
  const int32_t I = T->AjouterIndex("ParNumero", ParNumero, ruiSansRegle);
  for (int32_t n : {10, 20, 30, 40}) Creer(n);
  // This read is needed for the case to arise: it makes the lazy index place its rows before the
  // key changes behind its back.
  EXPECT_EQ(Ordre(I), (std::vector<int32_t>{0, 1, 2, 3}));
  // Row 0 stays at position 1 while its key becomes 35. A search by key would look between 30 and
  // 40, so the deletion cannot rely on the key alone to find the entry.
  T->Article(1)->SetInteger(Numero, 35);
  EXPECT_TRUE(T->SupprimerIndice(1));
  EXPECT_EQ(Ordre(I), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Ordre(0), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(Table, TracesEtDescription) {
  Creer(1, "a", 2);
  Creer(3, "b", 4);
  // Champs are joined by " | " and articles by a carriage return and line feed, with none after
  // the last.
  EXPECT_EQ(T->Decrire(), "1 | a | 2\r\n3 | b | 4");
  TCustomTraceur Traceur;
  const std::string Trace = T->Tracer(true, &Traceur);
  EXPECT_NE(Trace.find("Nombre Articles = 2"), std::string::npos) << Trace;
  EXPECT_NE(Trace.find("TTable (TArticleEssai)"), std::string::npos) << Trace;
  EXPECT_EQ(T->Tracer(false, &Traceur), "Table de 'TArticleEssai' (2 \xE9l\xE9" "ment(s))");
  const std::string TraceIndex = T->Index(0)->Tracer(false, &Traceur);
  EXPECT_NE(TraceIndex.find("Nom = Index0"), std::string::npos) << TraceIndex;
  // The index trace lists rows, so two articles appear as 0 and 1, not as their numbers.
  EXPECT_NE(TraceIndex.find("Elements = [0, 1]"), std::string::npos) << TraceIndex;
}

TEST_F(Table, CopieDeTable) {
  const TypeDescriptionPartieCle ParNom[] = {{Nom, true, 0}};
  const int32_t I = T->AjouterIndex("ParNom", ParNom, ruiCleUnique);
  Creer(1, "a");
  Creer(2, "c");
  Creer(3, "b");
  TTable Copie;
  Copie.Assigner(*T, nullptr, nullptr);
  EXPECT_EQ(Copie.NombreArticles(), 3);
  EXPECT_EQ(Copie.NombreIndex(), 2);
  // The copy has both indexes, but the one added by AjouterIndex is not counted among the
  // structure's.
  EXPECT_EQ(Copie.NombreIndexStructure(), 1);
  EXPECT_EQ(Copie.NumeroIndexPrincipal(), 0);
  ASSERT_NE(Copie.Index(I), nullptr);
  EXPECT_EQ(Copie.Index(I)->Table(), &Copie);
  // Key parts point to champs, so the copy's must point to its own; otherwise its index would read
  // keys from the source table. The descending order c, b, a puts article 2 first.
  EXPECT_EQ(Copie.Index(I)->PartiesCle()[0].Champ, Copie.Champ(Nom));
  EXPECT_EQ(Copie.ArticleALaPosition(1, I), 2);
  // The copy's unique index works on the copy's own champs.
  EXPECT_EQ(Copie.CreerArticleDepuis(Valeurs(9, "b", 0)), MaxInt);
  EXPECT_EQ(Copie.CodeErreur(), CET_Doublon);
  EXPECT_NE(Copie.CreerArticleDepuis(Valeurs(9, "d", 0)), MaxInt);
  EXPECT_EQ(T->NombreArticles(), 3);
}

// --- the factory and the collectables service ----------------------------------------------------

TEST_F(Table, FabriqueUnObjetParLigneJusquALaCollecte) {
  Creer(1);
  Creer(2);
  TArticle* A = T->Article(1);
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(T->Article(1), A);
  EXPECT_EQ(A->ModeArticle(), MA_Stocke);
  EXPECT_EQ(T->Article(3), nullptr);
  EXPECT_EQ(T->CodeErreur(), CET_ArticleInexistant);
  // The handle is saved because the object may be gone after the collection, and a new object
  // could be given the same address; comparing pointers would prove nothing.
  const int32_t Handle = A->Handle();
  // Article objects are made on request: two articles are stored, but only number 1 was asked for
  // successfully.
  EXPECT_EQ(T->FabriqueArticles().NombreArticles(), 1);

  TCustomTraceur* Defaut = TraceurParDefaut();
  const int32_t Lignes = Defaut->Compteur();
  TErreur* Erreur = nullptr;
  T->FabriqueArticles().Collecter({OC_Globale}, Erreur);
  EXPECT_EQ(Erreur, nullptr);
  EXPECT_EQ(Defaut->Compteur(), Lignes);  // no message for stored articles
  EXPECT_EQ(T->FabriqueArticles().NombreArticles(), 0);
  TArticle* Nouveau = T->Article(1);
  ASSERT_NE(Nouveau, nullptr);
  EXPECT_NE(Nouveau->Handle(), Handle);

  // After a deletion the old object is invalid and a new number gets a new object.
  TArticle* B = T->Article(2);
  EXPECT_TRUE(T->SupprimerIndice(2));
  // Deleting the article does not destroy its object at once: the factory counts it as free, so B
  // can still be read and reports itself invalid.
  EXPECT_FALSE(B->EstValide());
  EXPECT_EQ(B->IndiceArticle(), MaxInt);
  EXPECT_EQ(T->FabriqueArticles().NombreLibres(), 1);
}

TEST_F(Table, LeServiceCollecteChaqueFabrique) {
  Creer(1);
  const int32_t Handle = T->Article(1)->Handle();
  TServiceCollectables* Service = TServiceCollectablesApplication::LireService();
  ASSERT_NE(Service, nullptr);
  EXPECT_EQ(Service->GetNom(), "TServiceCollectablesApplication");
  EXPECT_EQ(Service->GetPriorite(), 2);
  // The test never added the factory to this service; it is already registered, and running the
  // services once is enough for the article to get a new object.
  EXPECT_TRUE(Service->Contient(static_cast<ICollectable*>(&T->FabriqueArticles())));
  TServicesApplication::ExecuterTousServices();
  EXPECT_NE(T->Article(1)->Handle(), Handle);
}

TEST_F(Table, ServiceSansOptionGlobaleNeCollecteRien) {
  Creer(1);
  TServiceCollectables Service("Essai", 2, nullptr);
  Service.SetActif(true);
  ICollectable* Fabrique = &T->FabriqueArticles();
  ASSERT_TRUE(Service.Ajouter(Fabrique));
  EXPECT_FALSE(Service.Ajouter(Fabrique));
  // Neither an object that is not collectable nor the service itself.
  TTableauIndices PasCollectable;
  // Refused candidates and the second addition leave the list unchanged, with the single entry
  // checked below.
  EXPECT_FALSE(Service.Ajouter(&PasCollectable));
  EXPECT_FALSE(Service.Ajouter(static_cast<ICollectable*>(&Service)));
  EXPECT_EQ(Service.Interfaces().size(), 1u);

  const int32_t Handle = T->Article(1)->Handle();
  // Without this option a run still succeeds, since null means no error, but it collects nothing
  // and the same object is returned. Putting the option back makes the next run collect it.
  Service.RetirerOptions({OC_Globale});
  EXPECT_EQ(Service.Executer(), nullptr);
  EXPECT_EQ(T->Article(1)->Handle(), Handle);
  Service.AjouterOptions({OC_Globale});
  EXPECT_EQ(Service.Executer(), nullptr);
  EXPECT_NE(T->Article(1)->Handle(), Handle);
  EXPECT_TRUE(Service.Retirer(Fabrique));
}

// --- articles ------------------------------------------------------------------------------------

TEST_F(Table, CreerModifierSupprimerDesArticles) {
  const TypeDescriptionPartieCle ParNom[] = {{Nom, false, 0}};
  T->AjouterIndex("ParNom", ParNom, ruiCleUnique);
  TArticle& Nouveau = Valeurs(1, "a", 0);
  // Null means success. The object then leaves its scratch row and designates row 0 of the stored
  // table.
  EXPECT_EQ(Nouveau.Creer(T.get()), nullptr);
  EXPECT_EQ(Nouveau.Table(), T.get());
  EXPECT_EQ(Nouveau.IndiceArticle(), 0);

  // On failure the caller receives an error it must delete. Its own message names the operation
  // and its child carries the table's reason.
  TErreur* Erreur = Valeurs(2, "a", 0).Creer(T.get());
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur->Message(), "TArticleEssai.Creer : Impossible de cr\xE9" "er l'article");
  ASSERT_EQ(Erreur->NombreEnfants(), 1);
  EXPECT_EQ(static_cast<TErreur*>(Erreur->Enfant(0))->Message(), "Table : Cr\xE9" "ation d'un doublon");
  delete Erreur;

  // A stored article takes another's values and stores them with the upkeep.
  TArticle* Stocke = T->Article(1);
  EXPECT_EQ(Stocke->Modifier(&Valeurs(5, "b", 0)), nullptr);
  EXPECT_EQ(Stocke->GetString(Nom), "b");
  EXPECT_TRUE(Stocke->AssignerEtStocker(&Valeurs(6, "c", 0)));
  EXPECT_EQ(Stocke->GetInteger(Numero), 6);
  Creer(7, "d");
  // "d" now belongs to the second article, so the first cannot take it. AssignerEtStocker answers
  // false; Modifier reports the same refusal as an error, this time without a child.
  EXPECT_FALSE(Stocke->AssignerEtStocker(&Valeurs(6, "d", 0)));
  Erreur = Stocke->Modifier(&Valeurs(6, "d", 0));
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur->Message(), "TArticle.Modifier : Impossible d'assigner l'article");
  EXPECT_EQ(Erreur->NombreEnfants(), 0);
  delete Erreur;
  // With no source, the article stores its own current values, which succeeds even right after the
  // refusals above.
  EXPECT_EQ(Stocke->Modifier(nullptr), nullptr);

  EXPECT_EQ(Stocke->Supprimer(), nullptr);
  EXPECT_EQ(Stocke->IndiceArticle(), MaxInt);
  EXPECT_FALSE(Stocke->EstValide());
  // The object no longer designates a row, so a second deletion returns an error. Only the article
  // named "d" is left in the table.
  Erreur = Stocke->Supprimer();
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur->Message(), "TArticleEssai.Supprimer : Impossible de supprimer l'article");
  delete Erreur;
  EXPECT_EQ(T->NombreArticles(), 1);
}

}  // namespace
}  // namespace essai
