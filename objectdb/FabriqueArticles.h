// The article factory of a stored table: one cached article object per row.
//
// A table hands out article objects (TTable::Article) that its factory makes on first request and
// keeps, so that two requests for the same row give the same object. The factory is collectable:
// the collectables service (objectdb/ServiceCollectables.h) asks it to collect at every turn of the
// message loop, and it then frees every object it made. An object a caller got from a table is
// therefore valid until the next turn, or until its article is deleted (it is then invalidated and
// kept aside until the collection).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/RamasseMiettes.h"

class TArticle;
class TCustomTable;

class TFabriqueArticles : public TCustomCollectable {
  KY_CLASSE_FABRIQUE(TFabriqueArticles, TCustomCollectable, nullptr)
 public:
  // A factory of Table (not owned), registered with the collectables service.
  explicit TFabriqueArticles(TCustomTable* Table);
  // Leaves the service; every object is detached from its table and freed.
  ~TFabriqueArticles() override;

  // A new article object of the table's class in stored mode designating row Indice, or null with
  // the table's CodeErreur -1 when the row does not exist. The caller owns it.
  virtual std::unique_ptr<TArticle> CreerArticle(int32_t Indice);
  // The cached object of row Indice while it is valid; otherwise a new one, cached. Null when the row
  // does not exist.
  TArticle* ArticleDeIndice(int32_t Indice);
  // After a deletion: the object of row Indice, when there is one, leaves the cache invalidated.
  void OublierArticle(int32_t Indice);
  // Frees every object made (a working copy still handed out first writes "Attention : Collecter
  // d'une instance valide : Class = %s; Handle = %d" to the default tracer). The options are not
  // used.
  void Collecter(TypeOptionsCollecte Options, TErreur*& Erreur) override;

  TCustomTable* Table() const { return FTable; }
  // The objects cached (rows with an object) and those put aside.
  int32_t NombreArticles() const;
  int32_t NombreLibres() const { return static_cast<int32_t>(FLibres.size()); }

 protected:
  // Frees an object the factory gives up; Signaler: a valid working copy is reported first.
  void Liberer(std::unique_ptr<TArticle> Article, bool Signaler);

 private:

  TCustomTable* FTable;
  // Cell i: the object of row i, or null.
  std::vector<std::unique_ptr<TArticle>> FArticles;
  std::vector<std::unique_ptr<TArticle>> FLibres;
};
