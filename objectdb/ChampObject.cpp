#include "objectdb/ChampObject.h"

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
  if (Valeurs().GetLibererElements())
    if (ITemporaire* Temporaire = Interroger<ITemporaire>(Valeur)) Temporaire->DesenregistrerTemporaire();
  _CHAMP_CLASS_::Put(Indice, Valeur);
}

std::string TChampObject::Texte(int32_t) const { return "objet"; }

void InitialiserUniteChampObject() {
  TracerModule("Initialisation du module ChampObject.");
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampObject>());
}
