/*
 * Compiles the duration arrays and supplies the element methods that turn a stored duration into
 * text or rebuild it from the stream.
 */
#include "containers/ArrayOfDuree.h"

#include "runtime/Unites.h"

template class _CUSTOM_ARRAY_CLASS_<TMethodesDuree>;
template class _ARRAY_CLASS_<TMethodesDuree>;
template class _PAGED_ARRAY_CLASS_<TMethodesDuree>;
template class _FIXED_ARRAY_CLASS_<TMethodesDuree>;

std::string TMethodesDuree::EnChaine(const TypeDureeStockee& Valeur) {
  return TFormateurDureePourDebogage().EnChaine(Valeur);
}

// Ecrire sends only Jours, so the rest of the element has to be rebuilt here. The number read
// first becomes a duration of its own, Lue, which must be filled before CopierDuree makes the
// returned element from it.
TypeDureeStockee TMethodesDuree::Lire(IFormatter& Formatter, const TClasse*) {
  TypeDureeStockee Lue;
  DureeDepuisReel(TMethodesLectureFlux::LireDouble(Formatter), Lue);
  TypeDureeStockee Duree;
  CopierDuree(Lue, Duree);
  return Duree;
}

std::unique_ptr<TArrayOfDuree> TMethodesDuree::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                            bool LibererElements) {
  return std::make_unique<TArrayOfDuree>(ElementsParPage, Dynamique, LibererElements);
}

void InitialiserUniteArrayOfDuree() {
  TracerModule("Initialisation du module ArrayOfDuree.");
  EnregistrerClasseSerialisable<TArrayOfDuree>();
  EnregistrerClasseSerialisable<TPagedArrayOfDuree>();
  EnregistrerClasseSerialisable<TFixedArrayOfDuree>();
}

// Only traces; the classes registered at initialisation are not withdrawn here.
void FinaliserUniteArrayOfDuree() {
  TracerModule("Finalisation du module ArrayOfDuree.");
}
