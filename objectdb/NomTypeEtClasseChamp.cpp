/*
 * Supplies the array templates with the ordering, trace and saved form of the records that tie a
 * type name to a champ class.
 */
#include "objectdb/NomTypeEtClasseChamp.h"

#include "objectdb/CustomChamp.h"

// The header declares these two instantiations extern, so their code is made here.
template class _CUSTOM_ARRAY_CLASS_<TMethodesNomTypeEtClasseChamp>;
template class _ARRAY_CLASS_<TMethodesNomTypeEtClasseChamp>;

int8_t TMethodesNomTypeEtClasseChamp::Comparer(const TypeNomTypeEtClasseChamp& A, const TypeNomTypeEtClasseChamp& B,
                                               TypeParametreComparaison, int32_t) {
  // Two records of the same name are equal even when their classes differ, which is what makes the
  // second one a duplicate.
  return ComparerTexteAscii(A.Nom, B.Nom);
}

std::string TMethodesNomTypeEtClasseChamp::Tracer(const TypeNomTypeEtClasseChamp& Valeur, bool,
                                                  TCustomTraceur* Traceur) {
  return TracerBlocElement(NomType, Traceur, [&](TCustomTraceur& T) {
    return T.TracerValeur("Nom", Valeur.Nom) +
           T.TracerValeur("Classe", Valeur.Classe ? Valeur.Classe->Nom() : std::string_view("NIL"));
  });
}

void TMethodesNomTypeEtClasseChamp::Ecrire(const TypeNomTypeEtClasseChamp& Valeur, IFormatter& Formatter,
                                           const TClasse*) {
  Formatter.EcrireChaine(Valeur.Nom);
  // A record without class still writes a second string, because Lire reads two in every case.
  Formatter.EcrireChaine(Valeur.Classe ? Valeur.Classe->Nom() : std::string_view());
}

TypeNomTypeEtClasseChamp TMethodesNomTypeEtClasseChamp::Lire(IFormatter& Formatter, const TClasse*) {
  TypeNomTypeEtClasseChamp Valeur;
  Valeur.Nom = TMethodesLectureFlux::LireChaine(Formatter);
  const TClasse* Classe = TGestionnaireNomsDeClasse::Chercher(TMethodesLectureFlux::LireChaine(Formatter));
  // A champ class's reference is what its zero-state object answers.
  if (Classe != nullptr && Classe->HeriteDe(ClasseDe<TCustomChamp>())) {
    // The registry of names gives a TClasse, not the TClasseChamp wanted, so an object is created
    // just to be asked and is freed at the end of this block.
    std::unique_ptr<TObjetInterfacable> Objet = Classe->Creer();
    if (const auto* Champ = dynamic_cast<const TCustomChamp*>(Objet.get())) Valeur.Classe = &Champ->ClasseChamp();
  }
  return Valeur;
}
