/*
 * Holds objects as champ values and settles who frees them. The constructor gives a computed champ
 * an owning array, Put takes temporary objects from the collector when the array owns them, and
 * ValeurFinChemin builds the object that such a champ caches.
 */
#include "objectdb/ChampObject.h"

#include "objectdb/CustomTable.h"
#include "objectdb/ListeArticles.h"
#include "runtime/Arbres.h"
#include "runtime/Unites.h"

template class _CHAMP_CLASS_<TMethodesTObject, TParametreObject>;

TChampObject::TChampObject(std::string Nom, TCustomTable* Table, int32_t& Capacite, int32_t Reserve,
                           bool LibererElements)
    : _CHAMP_CLASS_(std::move(Nom), Table, Capacite, Reserve, LibererElements) {
  if (EstCalcule() && !Valeurs().GetLibererElements())
    RemplacerValeurs(TMethodesTObject::CreerTableau(ValeursParPage, true, true));
}

void TChampObject::Put(int32_t Indice, TObjetInterfacable* const& Valeur) {
  // The collector gives up an object only when this array will free it; a champ that merely refers
  // to its objects leaves them registered.
  if (Valeurs().GetLibererElements())
    if (ITemporaire* Temporaire = Interroger<ITemporaire>(Valeur)) Temporaire->DesenregistrerTemporaire();
  _CHAMP_CLASS_::Put(Indice, Valeur);
}

std::string TChampObject::Texte(int32_t) const { return "objet"; }

TObjetInterfacable* TChampObject::ValeurFinChemin(std::unique_ptr<TListeArticles>& Articles, int32_t NumeroChamp) const {
  int32_t Indice = MaxInt;
  const TCustomChamp* Fin = ChampFinChemin(Articles.get(), NumeroChamp, Indice);
  if (!Fin) return nullptr;
  if (Fin->EstReference()) {
    // The list leaves the collector before the release, so it has a single owner; the caller's
    // pointer is null afterwards.
    Articles->DesenregistrerTemporaire();
    return Articles.release();
  }
  const int32_t Nombre = Articles->GetNombreElements();
  std::unique_ptr<TCustomArray> Valeurs = Fin->CreerTableauValeurs(Nombre);
  for (int32_t Position = 0; Position < Nombre; ++Position) {
    const TypeReferenceArticle Atteint = Articles->GetElement(Position);
    // An article without a table or without this champ leaves its cell untouched, so positions
    // stay aligned: if article 2 is skipped, article 3 still fills cell 3.
    if (const TCustomChamp* Champ = Atteint.Table ? Atteint.Table->Champ(NumeroChamp) : nullptr)
      Champ->CopierDansTableau(Atteint.IndiceArticle, *Valeurs, Position);
  }
  return Valeurs.release();
}

void InitialiserUniteChampObject() {
  TracerModule("Initialisation du module ChampObject.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampObject>());
}
