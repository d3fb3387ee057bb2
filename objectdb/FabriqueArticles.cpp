/*
 * Keeps the article objects of one table, each made on the first request for its row and stored in
 * the cell of that index. An object that no longer fits its cell moves to a second list and stays
 * alive until the next collection or the factory's end. The factory is registered with the
 * collection service throughout its life.
 */
#include "objectdb/FabriqueArticles.h"

#include <cstdio>

#include "objectdb/Article.h"
#include "objectdb/CustomTable.h"
#include "objectdb/ServiceCollectables.h"

TFabriqueArticles::TFabriqueArticles(TCustomTable* Table) : TCustomCollectable(false), FTable(Table) {
  TServiceCollectablesApplication::Enregistrer(static_cast<ICollectable*>(this));
}

TFabriqueArticles::~TFabriqueArticles() {
  TServiceCollectablesApplication::Desenregistrer(static_cast<ICollectable*>(this));
  // With no table, CreerArticle answers null, so an article being freed cannot make the factory
  // add objects during the loops.
  FTable = nullptr;
  for (auto& Article : FArticles) Liberer(std::move(Article), false);
  for (auto& Article : FLibres) Liberer(std::move(Article), false);
}

std::unique_ptr<TArticle> TFabriqueArticles::CreerArticle(int32_t Indice) {
  if (!FTable) return nullptr;
  if (!FTable->ArticleExiste(Indice)) {
    FTable->SetCodeErreur(CET_ArticleInexistant);
    return nullptr;
  }
  return TArticle::Creer(FTable->ClasseArticle(), FTable, MA_Stocke, Indice + 1, this);
}

TArticle* TFabriqueArticles::ArticleDeIndice(int32_t Indice) {
  // A negative index would become a huge cell number, and MaxInt would overflow in CreerArticle's
  // Indice + 1.
  if (Indice < 0 || Indice == MaxInt) {
    if (FTable) FTable->SetCodeErreur(CET_ArticleInexistant);
    return nullptr;
  }
  const auto Cellule = static_cast<size_t>(Indice);
  if (Cellule < FArticles.size() && FArticles[Cellule]) {
    if (FArticles[Cellule]->EstValide() && FArticles[Cellule]->IndiceArticle() == Indice) return FArticles[Cellule].get();
    // Retired, not freed: a caller may still hold the raw pointer.
    FLibres.push_back(std::move(FArticles[Cellule]));
  }
  // Created before the list grows, so a missing row costs no cells. Index 9 on an empty list gives
  // ten cells, nine of them null.
  std::unique_ptr<TArticle> Article = CreerArticle(Indice);
  if (!Article) return nullptr;
  if (Cellule >= FArticles.size()) FArticles.resize(Cellule + 1);
  FArticles[Cellule] = std::move(Article);
  return FArticles[Cellule].get();
}

void TFabriqueArticles::OublierArticle(int32_t Indice) {
  if (Indice < 0 || static_cast<size_t>(Indice) >= FArticles.size()) return;
  std::unique_ptr<TArticle>& Cellule = FArticles[static_cast<size_t>(Indice)];
  if (!Cellule) return;
  // Invalidated first, so holders of the pointer can tell that the row is gone.
  Cellule->Invalider();
  FLibres.push_back(std::move(Cellule));
}

int32_t TFabriqueArticles::NombreArticles() const {
  int32_t Nombre = 0;
  for (const auto& Article : FArticles) Nombre += Article ? 1 : 0;
  return Nombre;
}

void TFabriqueArticles::Liberer(std::unique_ptr<TArticle> Article, bool Signaler) {
  if (!Article) return;
  if (Signaler && Article->ModeArticle() == MA_Transitoire && Article->EstValide()) {
    char Message[160];
    std::snprintf(Message, sizeof Message, "Attention : Collecter d'une instance valide : Class = %s; Handle = %d",
                  std::string(Article->NomClasse()).c_str(), Article->Handle());
    TraceurParDefaut()->TracerLigne(Message);
  }
  TArticle::LibererInstance(std::move(Article), this);
}

void TFabriqueArticles::Collecter(TypeOptionsCollecte, TErreur*&) {
  // Objects are taken out before they are freed: a destructor may ask the factory again.
  std::vector<std::unique_ptr<TArticle>> Articles = std::move(FArticles);
  std::vector<std::unique_ptr<TArticle>> Libres = std::move(FLibres);
  FArticles.clear();
  FLibres.clear();
  // Only articles still in their cells can raise the warning; retired ones go silently.
  for (auto& Article : Articles) Liberer(std::move(Article), true);
  for (auto& Article : Libres) Liberer(std::move(Article), false);
}
