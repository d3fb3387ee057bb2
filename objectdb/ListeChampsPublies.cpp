#include "objectdb/ListeChampsPublies.h"

#include "runtime/Unites.h"

TListeChampsPublies::TListeChampsPublies(const TClasse* ClasseArticle, const TClasse* ClasseElement)
    : TListeProprietesPubliees(ClasseArticle, ClasseElement ? ClasseElement : &ClasseDe<TChampPublie>()) {}

TChampPublie* TListeChampsPublies::ChampPublie(int32_t Position) const {
  return dynamic_cast<TChampPublie*>(Propriete(Position));
}

void InitialiserUniteListeChampsPublies() {
  TracerModule("Initialisation du module ListeChampsPublies.");
  EnregistrerClasseSerialisable<TListeChampsPublies>();
}
