// The lists of published-champ descriptors: one per article class, kept by the referential.
#pragma once

#include "objectdb/ChampPublie.h"

// The descriptors of the published champs of one article class, placed as the properties are.
class TListeChampsPublies : public TListeProprietesPubliees {
  KY_CLASSE(TListeChampsPublies, TListeProprietesPubliees)
 public:
  // An empty list, ready to be read.
  TListeChampsPublies() = default;
  // The descriptors of ClasseArticle's published champs, of class ClasseElement (null: TChampPublie).
  // Throws std::bad_cast when ClasseElement is not a descriptor class.
  TListeChampsPublies(const TClasse* ClasseArticle, const TClasse* ClasseElement);

  // The descriptor at a position, or null (none there, or not a TChampPublie).
  TChampPublie* ChampPublie(int32_t Position) const;
  // Declares the champ at Position computed along Chemin: a descriptor of the same description and
  // reference settings, not stored, owning Chemin, takes the former one's place. False, Chemin
  // freed, when there is no descriptor there.
  bool DeclarerCalcule(int32_t Position, std::unique_ptr<TInfosAcces> Chemin);
};

// Registers TListeChampsPublies by class name.
void InitialiserUniteListeChampsPublies();
