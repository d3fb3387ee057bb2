// The factory of working copies of a transient table: a pool of article objects in transient mode.
//
// A working copy handed out (ObtenirCopie) stays in the factory's set of copies until it is given
// back (RendreCopie), when it joins the pool with its row, to be reused by the next request (the
// newest first). Both sets are ordered by the objects' Handle, which is never reused, so a caller
// that kept a copy's address and Handle can ask whether it is still handed out (Detient) without
// touching an object that may be gone. At a collection every copy, handed out or pooled, is freed and
// its row deleted: a copy is valid until the next turn of the message loop.
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "objectdb/FabriqueArticles.h"

class TArticle;
class TTableDeTransitoires;

class TFabriqueTransitoires : public TFabriqueArticles {
  KY_CLASSE_FABRIQUE(TFabriqueTransitoires, TFabriqueArticles, nullptr)
 public:
  // The factory of Table (not owned), registered with the collectables service.
  explicit TFabriqueTransitoires(TTableDeTransitoires* Table);
  // Frees every copy, handed out or pooled.
  ~TFabriqueTransitoires() override;

  // A working copy: the pool's newest object, else a new transient object of the table's class (with
  // a new row). A Numero of an article (1 to MaxInt - 1) with a table: the copy designates it and
  // holds its values. Otherwise the copy designates nothing and holds default values. Null when the
  // transient table can take no row. The factory keeps the object.
  TArticle* ObtenirCopie(TCustomTable* Table, int32_t Numero);
  // A copy handed out joins the pool; anything else: nothing. True when it was handed out.
  bool RendreCopie(const TArticle* Article);
  // Article (at that address, with that Handle) is a copy handed out and not given back.
  bool Detient(const TArticle* Article, int32_t Handle) const;
  // Frees every copy and every pooled object (a copy still handed out first writes "Attention :
  // Collecter d'une instance valide : Class = %s; Handle = %d" to the default tracer).
  void Collecter(TypeOptionsCollecte Options, TErreur*& Erreur) override;

  int32_t NombreCopies() const { return static_cast<int32_t>(FCopies.size()); }
  int32_t NombreLibresCopies() const { return static_cast<int32_t>(FPool.size()); }

 private:
  TTableDeTransitoires* FTransitoires;
  std::map<int32_t, std::unique_ptr<TArticle>> FCopies;
  std::map<int32_t, std::unique_ptr<TArticle>> FPool;
};
