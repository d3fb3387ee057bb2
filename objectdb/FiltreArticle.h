// Filters: what decides, row by row, whether an article that designates another through a reference
// champ belongs to a list of designating articles.
//
// The current reference (TArticleEtReference) is the designating row's article when Accepter is
// asked; IgnorerTransitoires asks the referential to leave out the champs of the transient tables
// (working copies never stand in the way of a deletion). The base filter accepts every row. The
// filters of the deletion rules decide by the designating champ's RegleSuppressionReference. Filters
// are owned by their creator, like the lists they fill.
// Main thread only.
#pragma once

#include "objectdb/ArticleEtReference.h"

class TChampReference;
class TCustomChamp;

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

  // What a forward step of an access path asks (objectdb/InfosAcces.h), the current reference being
  // the article the step reaches through Champ: Accepter for a reference champ, True for a value
  // champ (the step keeps the article itself).
  virtual bool AccepterChamp(TCustomChamp& Champ);

  bool IgnorerTransitoires() const { return FIgnorerTransitoires; }
  void SetIgnorerTransitoires(bool Valeur) { FIgnorerTransitoires = Valeur; }

 private:
  bool FIgnorerTransitoires;
};

// The deletion test's filter: lists the rows under RSR_Suppression and RSR_SuppressionInterdite (the
// latter also sets Interdit), keeps out those under RSR_ValeurParDefaut. Ignores transient tables.
class TFiltreSuppressionReferencant : public TCustomFiltreArticle {
  KY_CLASSE_FABRIQUE(TFiltreSuppressionReferencant, TCustomFiltreArticle, nullptr)
 public:
  TFiltreSuppressionReferencant() : TCustomFiltreArticle(true) {}
  bool Accepter(TChampReference& Champ) override;
  // A champ under RSR_SuppressionInterdite designates the article.
  bool Interdit() const { return FInterdit; }

 private:
  bool FInterdit = false;
};

// The deletion cascade's filter: lists the rows under RSR_Suppression (to be deleted); resets at once
// each row under RSR_ValeurParDefaut to the designated class's default article in the designated
// table, or to the null reference (AffecterArticle), and keeps it out; keeps out the rows under
// RSR_SuppressionInterdite. Ignores transient tables.
class TFiltreDestructionReferencant : public TCustomFiltreArticle {
  KY_CLASSE_FABRIQUE(TFiltreDestructionReferencant, TCustomFiltreArticle, nullptr)
 public:
  TFiltreDestructionReferencant() : TCustomFiltreArticle(true) {}
  bool Accepter(TChampReference& Champ) override;
};
