/*
 * Lends article objects in transient mode and takes them back, so that one object and its row can
 * serve several requests between two collections. An object is held either among the copies handed
 * out or in the pool, both keyed by Handle, and ObtenirCopie and RendreCopie move it from one to
 * the other. Collection and destruction empty both sets, and the rows go with the objects.
 */
#include "objectdb/FabriqueTransitoires.h"

#include <utility>

#include "objectdb/Article.h"
#include "objectdb/TableDeTransitoires.h"

TFabriqueTransitoires::TFabriqueTransitoires(TTableDeTransitoires* Table)
    : TFabriqueArticles(Table), FTransitoires(Table) {}

TFabriqueTransitoires::~TFabriqueTransitoires() {
  // The members are emptied first, so a call back into the factory while an article is destroyed
  // meets empty sets, not a map being cleared.
  std::map<int32_t, std::unique_ptr<TArticle>> Copies = std::move(FCopies);
  std::map<int32_t, std::unique_ptr<TArticle>> Pool = std::move(FPool);
  Copies.clear();
  Pool.clear();
}

TArticle* TFabriqueTransitoires::ObtenirCopie(TCustomTable* Table, int32_t Numero) {
  std::unique_ptr<TArticle> Copie;
  if (!FPool.empty()) {
    auto Derniere = std::prev(FPool.end());
    Copie = std::move(Derniere->second);
    FPool.erase(Derniere);
  } else {
    Copie = TArticle::Creer(FTransitoires->ClasseArticle(), nullptr, MA_Transitoire, MaxInt, this);
    // A full transient table gives no row.
    if (Copie->Table() != FTransitoires || Copie->IndiceArticle() == MaxInt) return nullptr;
  }
  const int32_t Ligne = Copie->IndiceArticle();
  // Numero counts from 1 and rows from 0: Numero 1 attaches row 0. A pooled object comes with its
  // former row, so either branch attaches that row anew.
  if (Table && Numero >= 1 && Numero < MaxInt) {
    FTransitoires->AttacherOriginal(Numero - 1, Table, Ligne, true);
  } else {
    // No stored article behind it: default values, designating nothing.
    FTransitoires->AttacherOriginal(MaxInt, nullptr, Ligne, false);
    Copie->Vider();
  }
  TArticle* Reponse = Copie.get();
  FCopies.emplace(Reponse->Handle(), std::move(Copie));
  return Reponse;
}

// The Handle is read from the object, so Article must still be alive here; Detient takes the
// Handle as an argument instead.
bool TFabriqueTransitoires::RendreCopie(const TArticle* Article) {
  if (!Article) return false;
  const auto Trouve = FCopies.find(Article->Handle());
  if (Trouve == FCopies.end() || Trouve->second.get() != Article) return false;
  FPool.emplace(Trouve->first, std::move(Trouve->second));
  FCopies.erase(Trouve);
  return true;
}

bool TFabriqueTransitoires::Detient(const TArticle* Article, int32_t Handle) const {
  const auto Trouve = FCopies.find(Handle);
  return Article && Trouve != FCopies.end() && Trouve->second.get() == Article;
}

void TFabriqueTransitoires::Collecter(TypeOptionsCollecte Options, TErreur*& Erreur) {
  TFabriqueArticles::Collecter(Options, Erreur);
  // Objects are taken out before they are freed: each destructor deletes its row in the table.
  std::map<int32_t, std::unique_ptr<TArticle>> Copies = std::move(FCopies);
  std::map<int32_t, std::unique_ptr<TArticle>> Pool = std::move(FPool);
  FCopies.clear();
  FPool.clear();
  for (auto& [Handle, Article] : Copies) Liberer(std::move(Article), true);
  for (auto& [Handle, Article] : Pool) Liberer(std::move(Article), false);
}
