/*
 * Traces a reference to an article held as a typed value and registers the class of that value by
 * name.
 */
#include "objectdb/ParametreReferenceArticle.h"

#include "objectdb/CustomTable.h"
#include "runtime/Unites.h"

template class _PARAMETRE_CLASS_<TMethodesParametreReferenceArticle>;

std::string TMethodesParametreReferenceArticle::Tracer(const TypeReferenceArticle& Valeur, TCustomTraceur* Traceur) {
  // Both tests are needed before the block is built: the trace goes through Table, and MaxInt as
  // index means that no article is designated.
  if (!Valeur.Table || Valeur.IndiceArticle == MaxInt) return {};
  return TracerBloc(BaliseParametre, NomType, Traceur, [&](TCustomTraceur& T) {
    return T.TracerValeur("Table", Valeur.Table->Tracer(true, &T)) +
           T.TracerValeur("IndiceArticle", std::to_string(Valeur.IndiceArticle));
  });
}

void InitialiserUniteParametreReferenceArticle() {
  TracerModule("Initialisation du module ParametreReferenceArticle.");
  TGestionnaireNomsDeClasse::Enregistrer(ClasseDe<TParametreReferenceArticle>());
}
