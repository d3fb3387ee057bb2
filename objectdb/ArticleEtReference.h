// A reference and the working copy of the article it designates: the base of the treatments and
// filters that walk article lists.
//
// The working copy comes from the transient table of the designated class (objectdb/
// TableDeTransitoires.h) on first request and is kept for the next ones: re-attached, with its
// values copied again, when the reference has moved to another article. The object never relies on
// the copy or the transient table still being alive: both are checked with the transient tables'
// manager before use (a collection may have freed them), so a copy freed meanwhile is made again and
// the destruction gives back only a copy that is still handed out.
// Main thread only.
#pragma once

#include <cstdint>

#include "objectdb/TypeDBNoyau.h"
#include "runtime/RamasseMiettes.h"

class TArticle;
class TTableDeTransitoires;

class TArticleEtReference : public TObjetTemporaire {
  KY_CLASSE_FABRIQUE(TArticleEtReference, TObjetTemporaire, nullptr)
 public:
  // The null reference; held by the collector when AvecRamasseMiettes.
  explicit TArticleEtReference(bool AvecRamasseMiettes = false);
  // Gives the working copy back to its transient table, unless it was released already.
  ~TArticleEtReference() override;

  // A reference to another table forgets the cached transient table; Reference := R when the table
  // or the index differ.
  void SetReference(const TypeReferenceArticle& R);
  const TypeReferenceArticle& Reference() const { return FReference; }
  // The working copy of the designated article; null without table (or when the transient table is
  // full). Valid until the next call, the destruction, or the next turn of the message loop.
  TArticle* Article();
  // IndiceArticle + 1; MaxInt for no article.
  int32_t Numero() const { return FReference.IndiceArticle == MaxInt ? MaxInt : FReference.IndiceArticle + 1; }

 private:
  // The cached working copy when its transient table is still the manager's for the class and still
  // hands it out; null otherwise.
  TArticle* CopieVivante() const;

  TypeReferenceArticle FReference = ReferenceArticleNulle;
  const TClasse* FClasse = nullptr;
  TTableDeTransitoires* FTableTransitoires = nullptr;
  TArticle* FCopie = nullptr;
  int32_t FHandleCopie = 0;
};
