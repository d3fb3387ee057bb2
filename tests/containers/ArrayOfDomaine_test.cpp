#include "containers/ArrayOfDomaine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "runtime/Flux.h"
#include "runtime/Serialisation.h"
#include "tests/runtime/FormeOctets.h"

namespace {

TypeDomaineHebdomadaire De(std::initializer_list<int> Semaines) {
  TypeDomaineHebdomadaire D;
  for (int w : Semaines) D.Inclure(w);
  return D;
}

Octets EcritSeul(const TypeDomaineHebdomadaire& D) {
  TBinaryFormatter F;
  TMethodesTypeDomaine::Ecrire(D, F, nullptr);
  return Octets(F.Memoire(), F.Memoire() + F.Taille());
}

TypeDomaineHebdomadaire LuSeul(const Octets& Donnees) {
  TFluxMemoire Flux(Donnees.data(), Donnees.size());
  TBinaryFormatter F(&Flux);
  return TMethodesTypeDomaine::Lire(F, nullptr);
}

// A domain travels as its count and its positions; the empty one as a lone count of 0. Positions
// read outside 0 to 55 are ignored; a count running past the stream is refused before any read.
TEST(ArrayOfDomaine, FormeEnregistree) {
  struct Cas {
    const char* Nom;
    TypeDomaineHebdomadaire Domaine;
    Octets Attendu;
  };
  const Cas Table[] = {
      {"vide", {}, Int32(0)},
      {"deux semaines", De({3, 52}), Int32(2) + Int32(3) + Int32(52)},
      {"bits au-dela de 52", De({1, 53, 55}), Int32(3) + Int32(1) + Int32(53) + Int32(55)},
  };
  for (const Cas& C : Table) {
    EXPECT_EQ(EcritSeul(C.Domaine), C.Attendu) << C.Nom;
    EXPECT_EQ(LuSeul(C.Attendu), C.Domaine) << C.Nom;
  }
  EXPECT_EQ(LuSeul(Int32(4) + Int32(0) + Int32(56) + Int32(0xFFFFFFFF) + Int32(7)), De({0, 7}));
  EXPECT_THROW(LuSeul(Int32(3) + Int32(1) + Int32(2)), EErreurLectureFlux);
  EXPECT_THROW(LuSeul(Int32(0x7FFFFFFF)), EErreurLectureFlux);
  EXPECT_THROW(LuSeul(Int32(0xFFFFFFFF)), EErreurLectureFlux);
}

// Each of the three arrays is recreated by its class name with its domains; the text of an
// element lists its weeks as runs.
TEST(ArrayOfDomaine, ReluParNomDeClasse) {
  TArrayOfDomaine Plain(4);
  TPagedArrayOfTypeDomaine Pages(4);
  TFixedArrayOfTypeDomaine Fixe(2);
  for (TCustomArray* T : std::initializer_list<TCustomArray*>{&Plain, &Pages, &Fixe}) {
    auto& A = dynamic_cast<_CUSTOM_ARRAY_CLASS_<TMethodesTypeDomaine>&>(*T);
    A.SetCellule(De({3, 4, 5, 6, 7, 9}), 0);
    A.SetCellule({}, 1);
    TBinaryFormatter F;
    F.EcrireObjet(T);
    F.SetPosition(0);
    std::unique_ptr<TObjetInterfacable> Lu = F.LireObjet();
    ASSERT_NE(Lu, nullptr);
    EXPECT_EQ(&Lu->Classe(), &T->Classe());
    auto& Relu = dynamic_cast<_CUSTOM_ARRAY_CLASS_<TMethodesTypeDomaine>&>(*Lu);
    EXPECT_EQ(Relu.GetCellule(0), De({3, 4, 5, 6, 7, 9}));
    EXPECT_EQ(Relu.GetCellule(1), TypeDomaineHebdomadaire{});
  }
  EXPECT_EQ(TMethodesTypeDomaine::EnChaine(De({3, 4, 5, 6, 7, 9})), "[3..7,9]");
}

// A copy given a set keeps only the weeks of that set in every element; without one it copies.
TEST(ArrayOfDomaine, CopieIntersecteeAvecUnEnsemble) {
  TArrayOfDomaine Source(4);
  Source.SetCellule(De({1, 5, 10, 11, 40}), 0);
  Source.SetCellule(De({12, 52}), 2);
  TParametreEnsemble Dix;
  Dix.SetValeur(TypeDomaineHebdomadaire::Semaines(1, 10));
  TArrayOfDomaine Copie;
  Copie.Assigner(Source, &Dix);
  EXPECT_EQ(Copie.GetCellule(0), De({1, 5, 10}));
  EXPECT_EQ(Copie.GetCellule(2), TypeDomaineHebdomadaire{});
  TFixedArrayOfTypeDomaine Entiere;
  Entiere.Assigner(Source);
  EXPECT_EQ(Entiere.GetCellule(0), De({1, 5, 10, 11, 40}));
  EXPECT_EQ(Entiere.GetCellule(2), De({12, 52}));
}

// Sorting follows ComparerDomaines: at the highest week present in one domain and not in the other,
// the domain holding it comes first.
TEST(ArrayOfDomaine, TriParSemaineLaPlusHaute) {
  TArrayOfDomaine T;
  T.SetToujoursTrie(true);
  for (const auto& D : {De({40}), De({1, 2, 3}), De({52}), De({}), De({3, 40})}) T.Ajouter(D);
  ASSERT_EQ(T.GetNombreElements(), 5);
  const TypeDomaineHebdomadaire Attendu[] = {De({52}), De({3, 40}), De({40}), De({1, 2, 3}), De({})};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(T.GetElement(i), Attendu[i]) << i;
}

}  // namespace
