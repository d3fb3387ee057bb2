/*
 * Sorts out the rows that designate an article about to be deleted, by the deletion rule of the
 * designating champ. The first filter only tests, and remembers that a prohibition was met. The
 * second also rewrites rows while it is being asked, so its current reference must be set before
 * each call to Accepter.
 */
#include "objectdb/FiltreArticle.h"

#include "objectdb/Article.h"
#include "objectdb/ChampReference.h"
#include "objectdb/CustomTable.h"

bool TCustomFiltreArticle::AccepterChamp(TCustomChamp& Champ) {
  auto* Reference = dynamic_cast<TChampReference*>(&Champ);
  return Reference ? Accepter(*Reference) : true;
}

bool TFiltreSuppressionReferencant::Accepter(TChampReference& Champ) {
  switch (Champ.RegleSuppressionReference()) {
    case RSR_Suppression:
      return true;
    case RSR_SuppressionInterdite:
      // Nothing lowers this flag again, so one filter object answers for one deletion test.
      FInterdit = true;
      return true;
    default:
      return false;
  }
}

bool TFiltreDestructionReferencant::Accepter(TChampReference& Champ) {
  switch (Champ.RegleSuppressionReference()) {
    case RSR_Suppression:
      return true;
    case RSR_ValeurParDefaut: {
      const int32_t Ligne = Reference().IndiceArticle;
      const TypeReferenceArticle Designe = Champ.Reference(Ligne);
      const TArticle* ParDefaut =
          Designe.Table ? TOperationsClasseArticle::De(Champ.ClasseReferencee()).ArticleParDefaut(*Designe.Table)
                        : nullptr;
      // The default article being the one deleted would leave the row designating a gone article.
      if (ParDefaut && MemeReference(ParDefaut->GetReference(), Designe)) ParDefaut = nullptr;
      Champ.AffecterArticle(ParDefaut, Ligne);
      return false;
    }
    default:
      return false;
  }
}
