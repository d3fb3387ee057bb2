/*
 * Gives week-domain arrays their filtered copy, their text and their stream form, and compiles the
 * storages over them. Ecrire and Lire must stay mirror images: a count, then that many positions.
 */
#include "containers/ArrayOfDomaine.h"

#include "runtime/Unites.h"

template class _CUSTOM_ARRAY_CLASS_<TMethodesTypeDomaine>;
template class _ARRAY_CLASS_<TMethodesTypeDomaine>;
template class _PAGED_ARRAY_CLASS_<TMethodesTypeDomaine>;
template class _FIXED_ARRAY_CLASS_<TMethodesTypeDomaine>;
template class _PARAMETRE_CLASS_<TMethodesParametreEnsemble>;

// The cast yields null both for a null parameter and for one of another class, and the copy is
// then complete. With a set {4,9,10}, the domain {3,4,9} is copied as {4,9}.
void TMethodesTypeDomaine::Copier(const TypeDomaineHebdomadaire& Valeur, TypeDomaineHebdomadaire& Copie,
                                  TObjetInterfacable* ParametreAssignation) {
  const auto* Ensemble = dynamic_cast<const TParametreEnsemble*>(ParametreAssignation);
  Copie = Ensemble ? Valeur & Ensemble->GetValeur() : Valeur;
}

std::string TMethodesTypeDomaine::EnChaine(const TypeDomaineHebdomadaire& Valeur) {
  return TMethodesDomaine::DomaineEnTexte(Valeur.Octets, TypeDomaineHebdomadaire::SemaineMax);
}

void TMethodesTypeDomaine::Ecrire(const TypeDomaineHebdomadaire& Valeur, IFormatter& Formatter, const TClasse*) {
  // The count goes first, so the domain is scanned twice; both loops must cover the same range or
  // the reader would lose its place. {3,4,9} is written as 3, 3, 4, 9. Position 0 is outside both
  // loops and does not travel.
  int32_t Nombre = 0;
  for (int Position = 1; Position <= TypeDomaineHebdomadaire::BitMax; ++Position) Nombre += Valeur.Contient(Position);
  Formatter.EcrireEntier(Nombre);
  for (int Position = 1; Position <= TypeDomaineHebdomadaire::BitMax; ++Position)
    if (Valeur.Contient(Position)) Formatter.EcrireEntier(Position);
}

TypeDomaineHebdomadaire TMethodesTypeDomaine::Lire(IFormatter& Formatter, const TClasse*) {
  const int32_t Nombre = TMethodesLectureFlux::LireEntier(Formatter);
  // Each position takes four bytes: a count of 3 needs 12, and is refused when 8 remain. The
  // product is taken in 64 bits because a count of 1073741824 would overflow 32.
  if (Nombre < 0 || Formatter.Restant() < 4 * static_cast<int64_t>(Nombre))
    TMethodesLectureFlux::Refuser("nombre de semaines d'un domaine hors du flux");
  TypeDomaineHebdomadaire Domaine;
  for (int32_t i = 0; i < Nombre; ++i) Domaine.Inclure(TMethodesLectureFlux::LireEntier(Formatter));
  return Domaine;
}

std::unique_ptr<TArrayOfDomaine> TMethodesTypeDomaine::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                                    bool LibererElements) {
  return std::make_unique<TArrayOfDomaine>(ElementsParPage, Dynamique, LibererElements);
}

void InitialiserUniteArrayOfDomaine() {
  TracerModule("Initialisation du module ArrayOfDomaine.");
  EnregistrerClasseSerialisable<TArrayOfDomaine>();
  EnregistrerClasseSerialisable<TPagedArrayOfTypeDomaine>();
  EnregistrerClasseSerialisable<TFixedArrayOfTypeDomaine>();
  // Not an array, but the set that Copier looks for in its parameter.
  EnregistrerClasseSerialisable<TParametreEnsemble>();
}

void FinaliserUniteArrayOfDomaine() { TracerModule("Finalisation du module ArrayOfDomaine."); }
