/*
 * Compares, traces, writes and reads the steps of an access path, and registers their array class
 * for serialisation. Writing and reading handle the class first and the number second, and must
 * keep the same order.
 */
#include "objectdb/ItemInfoAcces.h"

#include "containers/ArrayOfReferences.h"
#include "runtime/Unites.h"

// The header declares these instantiations extern, so their code has to be generated here.
template class _CUSTOM_ARRAY_CLASS_<TMethodesItemInfoAcces>;
template class _ARRAY_CLASS_<TMethodesItemInfoAcces>;

int8_t TMethodesItemInfoAcces::Comparer(const TypeItemInfoAcces& A, const TypeItemInfoAcces& B,
                                        TypeParametreComparaison, int32_t) {
  const int8_t Reponse = TMethodesClasses::Comparer(A.ClasseArticle, B.ClasseArticle, 0, 0);
  if (Reponse != 0) return Reponse;
  // The casts put negative numbers last: -1 compares as 4294967295, after 5.
  return ComparerNombres(static_cast<uint32_t>(A.NumeroChamp), static_cast<uint32_t>(B.NumeroChamp));
}

std::string TMethodesItemInfoAcces::Tracer(const TypeItemInfoAcces& Valeur, bool, TCustomTraceur* Traceur) {
  return TracerBlocElement(NomType, Traceur, [&](TCustomTraceur& T) {
    std::string Texte = T.TracerValeur(
        "ClasseArticle", Valeur.ClasseArticle ? Valeur.ClasseArticle->Nom() : std::string_view("NIL"));
    return Texte + T.TracerValeur("NumeroChamp", std::to_string(Valeur.NumeroChamp));
  });
}

void TMethodesItemInfoAcces::Ecrire(const TypeItemInfoAcces& Valeur, IFormatter& Formatter, const TClasse*) {
  TMethodesClasses::Ecrire(Valeur.ClasseArticle, Formatter, nullptr);
  Formatter.EcrireEntier(Valeur.NumeroChamp);
}

TypeItemInfoAcces TMethodesItemInfoAcces::Lire(IFormatter& Formatter, const TClasse*) {
  TypeItemInfoAcces Valeur;
  Valeur.ClasseArticle = TMethodesClasses::Lire(Formatter, nullptr);
  // Filtre keeps its null default, since the stream holds nothing for it; whoever needs a filter
  // has to set it again.
  Valeur.NumeroChamp = TMethodesLectureFlux::LireEntier(Formatter);
  return Valeur;
}

void InitialiserUniteItemInfoAcces() {
  TracerModule("Initialisation du module ItemInfoAcces.");
  EnregistrerClasseSerialisable<TArrayOfItemInfoAcces>();
}

void FinaliserUniteItemInfoAcces() { TracerModule("Finalisation du module ItemInfoAcces."); }
