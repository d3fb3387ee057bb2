// The treatment that performs one step of an access path (objectdb/InfosAcces.h) on each article of
// a list walked by TListeArticles::Traiter, gathering the articles the step reaches in Resultat.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objectdb/TraiterArticle.h"

class TCustomFiltreArticle;
class TListeArticles;
class TListeObjetsInterfacable;

class TTraitementInfosAcces : public TCustomTraiterArticle {
  KY_CLASSE_FABRIQUE(TTraitementInfosAcces, TCustomTraiterArticle, nullptr)
 public:
  TTraitementInfosAcces();
  ~TTraitementInfosAcces() override;

  // The step to perform: its class, its champ, its filter (not owned; null keeps every article) and
  // the tables of its class in the base (not owned; walked by a backward step).
  void DefinirEtape(const TClasse* ClasseArticle, int32_t NumeroChamp, TCustomFiltreArticle* Filtre,
                    const TListeObjetsInterfacable* Tables);

  // The step on the current article R (of a stored table T). Backward, when T's class does not
  // descend from the step's class: the articles of each table of Tables, in order, whose champ
  // NumeroChamp designates R and that the filter keeps. Forward, otherwise: the reference that T's
  // champ NumeroChamp holds at R when it is a reference champ, else R itself, kept when the filter
  // positioned on it accepts the champ. 0: the walk goes on.
  uint8_t Traiter(TListeArticles& Liste) override;

  // The articles reached so far, made at the first one; null before.
  TListeArticles* Resultat() const { return FResultat.get(); }
  // Takes the articles reached (an empty list when none); Resultat is null again.
  std::unique_ptr<TListeArticles> ExtraireResultat();

 private:
  TListeArticles& ResultatCree();

  const TClasse* FClasseArticle = nullptr;
  int32_t FNumeroChamp = 0;
  TCustomFiltreArticle* FFiltre = nullptr;
  const TListeObjetsInterfacable* FTables = nullptr;
  std::unique_ptr<TListeArticles> FResultat;
};
