/*
 * Supplies the element operations that the array templates call for objects, class references and
 * interfaces, and holds the instantiations of those templates. Freeing an object that was read
 * runs as a recursion: LibererLu calls LibererNonPossedes to clear what nested arrays hold without
 * owning, then deletes the object itself. Class references are ordered and written through one
 * name lookup, so null counts as an empty name in both. The two unit functions at the end register
 * the serialisable arrays and trace the module's start and end.
 */
#include "containers/ArrayOfReferences.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "runtime/Unites.h"

// The header declares these same instantiations extern, so code using an array relies on the
// matching line here for its member definitions at link time.
template class _CUSTOM_ARRAY_CLASS_<TMethodesTObject>;
template class _ARRAY_CLASS_<TMethodesTObject>;
template class _CUSTOM_ARRAY_CLASS_<TMethodesClasses>;
template class _ARRAY_CLASS_<TMethodesClasses>;
template class _CUSTOM_ARRAY_CLASS_<TMethodesIInterface>;
template class _ARRAY_CLASS_<TMethodesIInterface>;
template class _PAGED_ARRAY_CLASS_<TMethodesTObject>;
template class _FIXED_ARRAY_CLASS_<TMethodesTObject>;

namespace {

char MajusculeAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view NomDe(const TClasse* Classe) {
  return Classe ? Classe->Nom() : std::string_view();
}

}  // namespace

// --- TObject --------------------------------------------------------------------------------------

void TMethodesTObject::LibererElement(TObjetInterfacable*& Objet) {
  delete Objet;
  Objet = nullptr;
}

namespace {

// Frees what an object read holds without owning it: the objects of an array of objects that does
// not own its elements (taken out of it first), and below the elements of one that does.
void LibererNonPossedes(TObjetInterfacable* Objet) {
  // A null pointer also fails this cast, so empty cells end the recursion here.
  auto* Tableau = dynamic_cast<_CUSTOM_ARRAY_CLASS_<TMethodesTObject>*>(Objet);
  if (!Tableau) return;
  std::vector<TObjetInterfacable*> Elements;
  for (int32_t Position = 0; Position < Tableau->GetNombreElements(); ++Position)
    Elements.push_back(Tableau->GetElement(Position));
  // Deleting a repeated object twice must be avoided: cells p, q, p sort to p, p, q and reduce to
  // p, q. std::less gives a total order even for unrelated pointers, which plain < does not
  // promise.
  std::sort(Elements.begin(), Elements.end(), std::less<const TObjetInterfacable*>());
  Elements.erase(std::unique(Elements.begin(), Elements.end()), Elements.end());
  // The owning array frees its elements when it is deleted, so only what lies below them is
  // handled here.
  if (Tableau->PossedeElements()) {
    for (TObjetInterfacable* Element : Elements) LibererNonPossedes(Element);
    return;
  }
  Tableau->SetNombreTotalElements(0);
  for (TObjetInterfacable*& Element : Elements) TMethodesTObject::LibererLu(Element);
}

}  // namespace

void TMethodesTObject::LibererLu(TObjetInterfacable*& Objet) {
  // The walk must come first, since deleting the array would lose the only pointers to its unowned
  // elements.
  LibererNonPossedes(Objet);
  LibererElement(Objet);
}

std::string TMethodesTObject::Tracer(const TObjetInterfacable* Objet, bool Complet, TCustomTraceur* Traceur) {
  return TracerBlocElement(
      NomType, Traceur, [&](TCustomTraceur& T) { return TCustomTracable::TracerObjet(Objet, Complet, &T); });
}

std::unique_ptr<TArrayOfTObject> TMethodesTObject::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                                bool LibererElements) {
  return std::make_unique<TArrayOfTObject>(ElementsParPage, Dynamique, LibererElements);
}

// --- classes --------------------------------------------------------------------------------------

int8_t TMethodesClasses::Comparer(const TClasse* A, const TClasse* B, TypeParametreComparaison, int32_t) {
  const std::string_view NomA = NomDe(A);
  const std::string_view NomB = NomDe(B);
  // When the shared prefix matches, the lengths decide: "TObjet" and "tobjets" agree over 6
  // characters, leaving 6 against 7.
  const size_t Commun = std::min(NomA.size(), NomB.size());
  for (size_t i = 0; i < Commun; ++i) {
    // Plain char may be signed; without the cast, bytes above 127 could sort before the letters.
    const auto a = static_cast<unsigned char>(MajusculeAscii(NomA[i]));
    const auto b = static_cast<unsigned char>(MajusculeAscii(NomB[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return ComparerNombres(NomA.size(), NomB.size());
}

std::string TMethodesClasses::Tracer(const TClasse* Classe, bool, TCustomTraceur* Traceur) {
  return TracerBlocElement(NomType, Traceur, [&](TCustomTraceur& T) {
    return T.TracerValeur("Classe", Classe ? Classe->Nom() : std::string_view("NIL"));
  });
}

void TMethodesClasses::Ecrire(const TClasse* Classe, IFormatter& Formatter, const TClasse*) {
  // Null still writes a string, because Lire consumes one for every element and would otherwise
  // lose its place in the stream.
  Formatter.EcrireChaine(NomDe(Classe));
}

const TClasse* TMethodesClasses::Lire(IFormatter& Formatter, const TClasse*) {
  return TGestionnaireNomsDeClasse::Chercher(TMethodesLectureFlux::LireChaine(Formatter));
}

// --- IInterface -----------------------------------------------------------------------------------

std::string TMethodesIInterface::Tracer(const IInterface*, bool, TCustomTraceur* Traceur) {
  return TracerBlocElement(NomType, Traceur, [](TCustomTraceur&) { return std::string(); });
}

std::unique_ptr<TArrayOfIInterface> TMethodesIInterface::CreerTableau(int32_t ElementsParPage, bool Dynamique,
                                                                      bool LibererElements) {
  return std::make_unique<TArrayOfIInterface>(ElementsParPage, Dynamique, LibererElements);
}

void InitialiserUniteArrayOfReferences() {
  TracerModule("Initialisation du module ArrayOfReferences.");
  EnregistrerClasseSerialisable<TArrayOfTObject>();
  EnregistrerClasseSerialisable<TPagedArrayOfTObject>();
  EnregistrerClasseSerialisable<TFixedArrayOfTObject>();
  EnregistrerClasseSerialisable<TArrayOfClasses>();
}

void FinaliserUniteArrayOfReferences() {
  TracerModule("Finalisation du module ArrayOfReferences.");
}
