// Filters: what decides, row by row, whether an article that designates another through a reference
// champ belongs to a list of designating articles.
//
// The current reference (TArticleEtReference) is the designating row's article when Accepter is
// asked; IgnorerTransitoires asks the referential to leave out the origin champ of the class's
// transient table. The base filter accepts every row.
// Main thread only.
#pragma once

#include "objectdb/ArticleEtReference.h"

class TChampReference;

class TCustomFiltreArticle : public TArticleEtReference {
  KY_CLASSE_FABRIQUE(TCustomFiltreArticle, TArticleEtReference, nullptr)
 public:
  explicit TCustomFiltreArticle(bool IgnorerTransitoires = false, bool AvecRamasseMiettes = false)
      : TArticleEtReference(AvecRamasseMiettes), FIgnorerTransitoires(IgnorerTransitoires) {}

  // Whether the current row, designating through Champ, is listed: True here.
  virtual bool Accepter(TChampReference& Champ) {
    (void)Champ;
    return true;
  }

  bool IgnorerTransitoires() const { return FIgnorerTransitoires; }
  void SetIgnorerTransitoires(bool Valeur) { FIgnorerTransitoires = Valeur; }

 private:
  bool FIgnorerTransitoires;
};
