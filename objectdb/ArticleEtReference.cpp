/*
 * Keeps one working copy in step with a changeable reference. SetReference only records the
 * designation; Article then makes or re-attaches the copy, once CopieVivante has confirmed the
 * cached one is still usable.
 */
#include "objectdb/ArticleEtReference.h"

#include "objectdb/Article.h"
#include "objectdb/CustomTable.h"
#include "objectdb/TableDeTransitoires.h"

TArticleEtReference::TArticleEtReference(bool AvecRamasseMiettes) : TObjetTemporaire(AvecRamasseMiettes) {}

TArticleEtReference::~TArticleEtReference() {
  if (TArticle* Copie = CopieVivante()) FTableTransitoires->LibererArticle(Copie);
}

void TArticleEtReference::SetReference(const TypeReferenceArticle& R) {
  if (R.Table != FReference.Table) {
    FTableTransitoires = nullptr;
    // Without a class CopieVivante answers null, so Article starts afresh from the new table's
    // class.
    FClasse = nullptr;
  }
  if (R.Table != FReference.Table || R.IndiceArticle != FReference.IndiceArticle) FReference = R;
}

TArticle* TArticleEtReference::CopieVivante() const {
  if (!FCopie || !FClasse || !FTableTransitoires) return nullptr;
  // Checked through the manager and the factory: neither the table nor the copy is touched before.
  if (TGestionnaireTablesTransitoires::TableExistante(*FClasse) != FTableTransitoires) return nullptr;
  // Handles are never reused, so the handle tells this copy from a later article at the same
  // address.
  return FTableTransitoires->FabriqueTransitoires().Detient(FCopie, FHandleCopie) ? FCopie : nullptr;
}

TArticle* TArticleEtReference::Article() {
  if (!FReference.Table) return nullptr;
  TArticle* Copie = CopieVivante();
  if (!FClasse) FClasse = &FReference.Table->ClasseArticle();
  TTableDeTransitoires* Table = TGestionnaireTablesTransitoires::ObtenirTableTransitoires(*FClasse);
  if (Table != FTableTransitoires) {
    FTableTransitoires = Table;
    Copie = nullptr;
  }
  if (Copie) {
    const TypeReferenceArticle Origine = Table->ChampOrigine()->Reference(Copie->IndiceArticle());
    // An unchanged origin skips the re-attachment, so the copy keeps its current values.
    if (!MemeReference(Origine, FReference))
      Table->AttacherOriginal(FReference.IndiceArticle, FReference.Table, Copie->IndiceArticle(), true);
  } else {
    // Takes a number, not an index: index 4 is passed as 5.
    Copie = Table->CreerArticle(FReference.Table, Numero());
  }
  FCopie = Copie;
  // After a null result, the next call asks the table again.
  FHandleCopie = Copie ? Copie->Handle() : 0;
  return Copie;
}
