/*
 * Compares, copies, traces and renders as text the references to articles that arrays hold.
 * Comparison goes by table and index, or through ComparerChamp by the values of one champ, which
 * both public comparisons share. Text is asked of the designated table, which may come back here
 * for further references; a shared list of the articles under way ends such loops.
 */
#include "objectdb/ArrayOfReferenceArticle.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

#include "objectdb/Base.h"
#include "objectdb/CustomChamp.h"
#include "objectdb/CustomTable.h"
#include "objectdb/ParametreAssignationChamp.h"

template class _CUSTOM_ARRAY_CLASS_<TMethodesReferenceArticle>;
template class _ARRAY_CLASS_<TMethodesReferenceArticle>;

namespace {

// The articles whose text is being made, innermost last: a reference leading back to one of them
// gives the empty text instead of recursing for ever.
std::vector<std::pair<const TCustomTable*, int32_t>>& TextesEnCours() {
  static std::vector<std::pair<const TCustomTable*, int32_t>> EnCours;
  return EnCours;
}

// Looks the champ up by number in each table, since the two references may lie in different ones.
// B's champ does the comparing, with A's champ as its argument and A's index given first.
int8_t ComparerChamp(const TypeReferenceArticle& A, const TypeReferenceArticle& B, int32_t NumeroChamp) {
  if (!A.Table || !B.Table) return ComparerNombres(A.Table != nullptr, B.Table != nullptr);
  const TCustomChamp* ChampA = A.Table->Champ(NumeroChamp);
  const TCustomChamp* ChampB = B.Table->Champ(NumeroChamp);
  if (!ChampA || !ChampB) throw std::out_of_range("TypeReferenceArticle : champ " + std::to_string(NumeroChamp) + " absent");
  return ChampB->Comparer(*ChampA, A.IndiceArticle, B.IndiceArticle, 0, 0);
}

}  // namespace

std::unique_ptr<TArrayOfReferenceArticle> TMethodesReferenceArticle::CreerTableau(int32_t ElementsParPage,
                                                                                  bool Dynamique,
                                                                                  bool LibererElements) {
  return std::make_unique<TArrayOfReferenceArticle>(ElementsParPage, Dynamique, LibererElements);
}

void TMethodesReferenceArticle::Copier(const TypeReferenceArticle& Valeur, TypeReferenceArticle& Copie,
                                       TObjetInterfacable* ParametreAssignation) {
  // The index is copied whatever becomes of the table: when TableDeClasse gives null, Copie keeps
  // the index beside a null table.
  Copie.IndiceArticle = Valeur.IndiceArticle;
  const auto* Parametre = dynamic_cast<const TParametreAssignationChamp*>(ParametreAssignation);
  // A reference without table has no class to look up: it is copied unchanged.
  if (Parametre && Parametre->BaseSource() && Valeur.Table)
    Copie.Table = Parametre->BaseSource()->TableDeClasse(Valeur.Table->ClasseArticle());
  else
    Copie.Table = Valeur.Table;
}

int8_t TMethodesReferenceArticle::Comparer(const TypeReferenceArticle& A, const TypeReferenceArticle& B,
                                           TypeParametreComparaison, int32_t ParametreComparaison2) {
  // The number arrives shifted by one so that 0 can mean the plain order: 1 selects champ 0, 4
  // selects champ 3.
  if (ParametreComparaison2 != 0) return ComparerChamp(A, B, ParametreComparaison2 - 1);
  // The casts make a negative index sort last: -1 becomes 4294967295, after MaxInt (2147483647).
  if (A.Table == B.Table)
    return ComparerNombres(static_cast<uint32_t>(A.IndiceArticle), static_cast<uint32_t>(B.IndiceArticle));
  // The tables are known to differ here, so there is no equal case.
  return reinterpret_cast<uintptr_t>(A.Table) < reinterpret_cast<uintptr_t>(B.Table) ? -1 : 1;
}

int8_t TMethodesReferenceArticle::ComparerParChamp(const TypeReferenceArticle& A, const TypeReferenceArticle& B,
                                                   const TCustomParametre& Parametre) {
  return ComparerChamp(A, B, dynamic_cast<const TParametreInteger&>(Parametre).GetValeur());
}

std::string TMethodesReferenceArticle::Tracer(const TypeReferenceArticle& Valeur, bool Complet,
                                              TCustomTraceur* Traceur) {
  // An index of MaxInt means that no article is designated.
  if (!Valeur.Table || Valeur.IndiceArticle == MaxInt) return {};
  if (Complet) return Valeur.Table->TracerArticle(Valeur.IndiceArticle, true, Traceur);
  return TracerBloc("classe", NomClasseMethodes, Traceur, [&](TCustomTraceur& T) {
    return T.TracerValeur("Table", Valeur.Table->Tracer(false, &T)) +
           T.TracerValeur("IndiceArticle", std::to_string(Valeur.IndiceArticle));
  });
}

std::string TMethodesReferenceArticle::EnChaine(const TypeReferenceArticle& Valeur) {
  if (!Valeur.Table || !Valeur.Table->GetTracable()) return {};
  auto& EnCours = TextesEnCours();
  const std::pair<const TCustomTable*, int32_t> Article{Valeur.Table, Valeur.IndiceArticle};
  // If article 1 refers to article 2 and article 2 back to 1, the third call finds article 1 in
  // the list and gives the empty text, which lets the two outer calls finish.
  if (std::find(EnCours.begin(), EnCours.end(), Article) != EnCours.end()) return {};
  EnCours.push_back(Article);
  std::string Texte;
  try {
    Texte = Valeur.Table->TexteArticle(Valeur.IndiceArticle);
  } catch (...) {
    // The entry must go on failure too: left behind, it would make this article's text empty in
    // every later call.
    EnCours.pop_back();
    throw;
  }
  // Nested calls have removed their own entries by now, so the last one is this article's.
  EnCours.pop_back();
  return Texte;
}
