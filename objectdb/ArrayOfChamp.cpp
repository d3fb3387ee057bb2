/*
 * Gives arrays of champs the rules for their elements: how two champs are ordered, how one is
 * duplicated and how one is traced. The array templates are instantiated here with these rules,
 * and the parameter of an array copy reaches Copier, which draws the bases and tables from it.
 */
#include "objectdb/ArrayOfChamp.h"

#include <memory>
#include <typeinfo>

template class _CUSTOM_ARRAY_CLASS_<TMethodesChamp>;
template class _ARRAY_CLASS_<TMethodesChamp>;

namespace {
enum : TypeParametreComparaison { OrdreParNom = 0, OrdreParAdresse = 1 };
}

int8_t TMethodesChamp::Comparer(const TCustomChamp* A, const TCustomChamp* B,
                                TypeParametreComparaison ParametreComparaison, int32_t) {
  switch (ParametreComparaison) {
    case OrdreParNom:
      // A null champ counts as 0 and a present one as 1, so nulls come first and two nulls are
      // equal.
      if (A == nullptr || B == nullptr) return ComparerNombres(A != nullptr, B != nullptr);
      return ComparerTexteAscii(A->Nom(), B->Nom());
    case OrdreParAdresse:
      return ComparerNombres(reinterpret_cast<uintptr_t>(A), reinterpret_cast<uintptr_t>(B));
    default:
      return 0;
  }
}

void TMethodesChamp::Copier(TCustomChamp* const& Valeur, TCustomChamp*& Copie,
                            TObjetInterfacable* ParametreAssignation) {
  Copie = nullptr;
  if (Valeur == nullptr) return;
  // Objet owns the new champ until Assigner has returned, so an exception on the way frees it and
  // leaves Copie null.
  std::unique_ptr<TObjetInterfacable> Objet = Valeur->Classe().Creer();
  auto* Champ = dynamic_cast<TCustomChamp*>(Objet.get());
  if (Champ == nullptr) throw std::bad_cast();
  const auto* Parametre = dynamic_cast<const TParametreAssignationChamp*>(ParametreAssignation);
  if (Parametre)
    Champ->Assigner(*Valeur, Parametre->BaseSource(), Parametre->BaseDestination(), Parametre->TableSource(),
                    Parametre->TableDestination());
  else
    Champ->Assigner(*Valeur, nullptr, nullptr, nullptr, nullptr);
  Objet.release();
  Copie = Champ;
}

std::string TMethodesChamp::Tracer(const TCustomChamp* Champ, bool Complet, TCustomTraceur* Traceur) {
  return TCustomTracable::TracerObjet(Champ, Complet, Traceur);
}
