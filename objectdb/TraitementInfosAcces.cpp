/*
 * Carries out one step of a path over a list of articles, following a reference forward or
 * searching for referencing articles backward. The step is set first, the walk then calls Traiter
 * for each article, and the caller finally takes the gathered list. Traiter answers 0 in every
 * case, so an article that leads nowhere never stops the walk.
 */
#include "objectdb/TraitementInfosAcces.h"

#include "objectdb/CustomChamp.h"
#include "objectdb/FiltreArticle.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/Table.h"

TTraitementInfosAcces::TTraitementInfosAcces() = default;

TTraitementInfosAcces::~TTraitementInfosAcces() = default;

// Leaves the gathered list alone: unless ExtraireResultat is called between two steps, the
// articles of the second join those of the first. The filter and tables are kept as bare pointers
// and must outlive the walk.
void TTraitementInfosAcces::DefinirEtape(const TClasse* ClasseArticle, int32_t NumeroChamp,
                                         TCustomFiltreArticle* Filtre, const TListeObjetsInterfacable* Tables) {
  FClasseArticle = ClasseArticle;
  FNumeroChamp = NumeroChamp;
  FFiltre = Filtre;
  FTables = Tables;
}

TListeArticles& TTraitementInfosAcces::ResultatCree() {
  if (!FResultat) FResultat = std::make_unique<TListeArticles>(false, TCustomArray::ElementsParPageParDefaut, true);
  return *FResultat;
}

std::unique_ptr<TListeArticles> TTraitementInfosAcces::ExtraireResultat() {
  if (!FResultat) return std::make_unique<TListeArticles>(false, TCustomArray::ElementsParPageParDefaut, true);
  // Moving out of the unique_ptr leaves it null, so the next article reached starts a new list.
  return std::move(FResultat);
}

uint8_t TTraitementInfosAcces::Traiter(TListeArticles&) {
  const TypeReferenceArticle Courant = Reference();
  auto* Table = dynamic_cast<TTable*>(Courant.Table);
  if (!Table || !FClasseArticle) return 0;
  if (!Table->ClasseArticle().HeriteDe(*FClasseArticle)) {
    if (!FTables) return 0;
    for (int32_t i = 0; i < FTables->Nombre(); ++i) {
      auto* Autre = dynamic_cast<TTable*>(FTables->Element(i));
      if (!Autre) continue;
      // The filter goes along with the search, so the articles returned need no second test here.
      const std::unique_ptr<TListeArticles> Referencants = Autre->ListeReferencants(Courant, FNumeroChamp, FFiltre);
      if (!Referencants) continue;
      for (int32_t p = 0; p < Referencants->GetNombreElements(); ++p) ResultatCree().Ajouter(Referencants->GetElement(p));
    }
    return 0;
  }
  TCustomChamp* Champ = Table->Champ(FNumeroChamp);
  if (!Champ) return 0;
  const TypeReferenceArticle Atteint = Champ->EstReference() ? Champ->Reference(Courant.IndiceArticle) : Courant;
  if (FFiltre) {
    FFiltre->SetReference(Atteint);
    if (!FFiltre->AccepterChamp(*Champ)) return 0;
  }
  ResultatCree().Ajouter(Atteint);
  return 0;
}
