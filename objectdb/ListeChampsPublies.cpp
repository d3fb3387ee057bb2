/*
 * Gives typed access to the champ descriptors held by the inherited property list, and turns a
 * stored champ into a computed one by swapping its descriptor.
 */
#include "objectdb/ListeChampsPublies.h"

#include "runtime/Unites.h"

TListeChampsPublies::TListeChampsPublies(const TClasse* ClasseArticle, const TClasse* ClasseElement)
    : TListeProprietesPubliees(ClasseArticle, ClasseElement ? ClasseElement : &ClasseDe<TChampPublie>()) {}

TChampPublie* TListeChampsPublies::ChampPublie(int32_t Position) const {
  return dynamic_cast<TChampPublie*>(Propriete(Position));
}

bool TListeChampsPublies::DeclarerCalcule(int32_t Position, std::unique_ptr<TInfosAcces> Chemin) {
  const TChampPublie* Ancien = ChampPublie(Position);
  if (!Ancien || !Chemin) return false;
  // Nothing is changed in Ancien itself: a new descriptor is built from its values, and since
  // arguments are evaluated before the call, they are all read while Ancien is still in place. The
  // false is the "stored" setting.
  return RemplacerPropriete(
      Position, std::make_unique<TChampPublie>(Ancien->ClasseProprietaire(), Ancien->Libelle(), Ancien->NomDuType(),
                                               Ancien->Type(), Ancien->GetClasse(), false, Ancien->ReferenceIndexee(),
                                               Ancien->ReferenceNulle(), Ancien->RegleSuppressionReference(),
                                               std::move(Chemin)));
}

void InitialiserUniteListeChampsPublies() {
  TracerModule("Initialisation du module ListeChampsPublies.");
  EnregistrerClasseSerialisable<TListeChampsPublies>();
}
