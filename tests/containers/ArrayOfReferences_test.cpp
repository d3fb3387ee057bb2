#include "containers/ArrayOfReferences.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "containers/ArrayOfNombres.h"
#include "runtime/Serialisation.h"
#include "tests/runtime/FormeOctets.h"

namespace {

// Objects that count their destructions and fail the test when destroyed twice; comparable by value.
class TCompte : public TCustomSerializable, public IComparable {
  KY_CLASSE(TCompte, TCustomSerializable)
 public:
  TCompte() = default;
  explicit TCompte(int32_t Valeur, std::set<int>* Detruits = nullptr, int Numero = 0)
      : Valeur(Valeur), Detruits(Detruits), Numero(Numero) {}
  ~TCompte() override {
    if (Detruits) {
      EXPECT_TRUE(Detruits->insert(Numero).second) << "detruit deux fois";
    }
  }
  int8_t CompareTo(const TObjetInterfacable* Autre, TypeParametreComparaison) const override {
    return ComparerNombres(Valeur, static_cast<const TCompte*>(Autre)->Valeur);
  }
  void Ecrire(IFormatter& F, const TClasse*) override { F.EcrireEntier(Valeur); }
  void Lire(IFormatter& F, const TClasse*) override { Valeur = TMethodesLectureFlux::LireEntier(F); }

  int32_t Valeur = 0;
  std::set<int>* Detruits = nullptr;
  int Numero = 0;
};

// A class that no unit registers by name.
class TNonInscrite : public TObjetInterfacable {
  KY_CLASSE(TNonInscrite, TObjetInterfacable)
};

// An array that owns its objects, and the record of the objects destroyed.
class Possession : public testing::Test {
 protected:
  TCompte* Nouveau(int32_t Valeur) {
    auto* Objet = new TCompte(Valeur, &Detruits, ++Dernier);
    Numeros[Objet] = Dernier;
    return Objet;
  }
  // By the number given at creation: a freed object's address may serve again.
  bool Detruit(const TCompte* Objet) const { return Detruits.count(Numeros.at(Objet)) != 0; }

  std::set<int> Detruits;
  std::map<const TCompte*, int> Numeros;
  int Dernier = 0;
};

TEST_F(Possession, UnObjetQuittantSaDerniereCelluleEstLibereUneFois) {
  TArrayOfTObject T(4, false, true);
  TCompte* A = Nouveau(1);
  TCompte* B = Nouveau(2);
  T.Ajouter(A);
  T.Ajouter(A);  // the same object twice
  T.Ajouter(B);
  T.Retirer(0, true);
  EXPECT_FALSE(Detruit(A)) << "still in cell 1";
  T.Retirer(0, true);  // an empty cell whose stale reference is A: nothing happens
  EXPECT_FALSE(Detruit(A));
  T.Retirer(1, true);
  EXPECT_TRUE(Detruit(A));
  T.Retirer(1, true);
  T.SetCellule(B, 2);  // the same object again: kept
  EXPECT_FALSE(Detruit(B));
  TCompte* C = Nouveau(2);  // equal to B by value, another object
  T.SetCellule(C, 2);
  EXPECT_TRUE(Detruit(B));
  EXPECT_EQ(Detruits.size(), 2u);
}

TEST_F(Possession, DeplacerTrierEtSupprimerNeLiberentRien) {
  TCompte* Objets[] = {Nouveau(3), Nouveau(1), Nouveau(2)};
  {
    TArrayOfTObject T(4, false, true);
    for (TCompte* Objet : Objets) T.Ajouter(Objet);
    T.Deplacer(2, 0, true);  // the last element: its cell is emptied, not released
    T.Deplacer(0, 3, true);
    T.SetToujoursTrie(true);
    EXPECT_TRUE(Detruits.empty());
    ASSERT_EQ(T.GetNombreElements(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(static_cast<TCompte*>(T.GetElement(i))->Valeur, i + 1);
    EXPECT_TRUE(T.Supprimer(0, false));
    EXPECT_TRUE(Detruits.empty());
    delete Objets[1];  // the deleted element was the caller's again
  }
  EXPECT_EQ(Detruits.size(), 3u);
}

TEST_F(Possession, RetraitDUnTableauTrieDynamique) {
  TArrayOfTObject T(4, true, true);
  T.SetToujoursTrie(true);
  TCompte* A = Nouveau(1);
  T.Ajouter(A);
  T.Ajouter(Nouveau(2));
  T.Retirer(0, false);  // the cell is deleted and the element released
  EXPECT_TRUE(Detruit(A));
  EXPECT_EQ(T.GetNombreElements(), 1);
  EXPECT_TRUE(T.RetirerValeur(T.GetElement(0)));
  EXPECT_EQ(Detruits.size(), 2u);
}

TEST_F(Possession, ViderCopierEtDetruire) {
  TCompte* A = Nouveau(1);
  TCompte* B = Nouveau(2);
  {
    auto T = TArrayOfTObject::CreerTableau(2, false, true);
    T->Ajouter(A);
    T->Ajouter(B);
    T->Ajouter(A);
    {
      // The copy shares the objects: it does not own them.
      TArrayOfTObject Copie;
      Copie.Assigner(*T, nullptr);
      EXPECT_FALSE(Copie.GetLibererElements());
      EXPECT_EQ(Copie.GetNombreElements(), 3);
    }
    EXPECT_TRUE(Detruits.empty());
    T->Vider();
    EXPECT_EQ(Detruits.size(), 2u);
    EXPECT_EQ(T->GetNombreTotalElements(), 0);
    T->Ajouter(Nouveau(3));
  }
  EXPECT_EQ(Detruits.size(), 3u);

  // A capacity cut drops the elements without releasing them.
  TCompte* C = Nouveau(4);
  TArrayOfTObject T(2, false, true);
  T.Ajouter(C);
  T.SetNombreTotalElements(0);
  EXPECT_FALSE(Detruit(C));
  delete C;
}

TEST_F(Possession, ObjetsSauvesEtRelus) {
  TArrayOfTObject T(4, false, true);
  T.Ajouter(Nouveau(5));
  T.Ajouter(nullptr);
  T.Ajouter(Nouveau(6));
  std::unique_ptr<TObjetInterfacable> Lu = ObjetRelu(&T);
  auto* Relu = dynamic_cast<TArrayOfTObject*>(Lu.get());
  ASSERT_NE(Relu, nullptr);
  EXPECT_TRUE(Relu->GetLibererElements());
  ASSERT_EQ(Relu->GetNombreElements(), 3);
  EXPECT_EQ(static_cast<TCompte*>(Relu->GetElement(0))->Valeur, 5);
  EXPECT_EQ(Relu->GetElement(1), nullptr);
  EXPECT_EQ(static_cast<TCompte*>(Relu->GetElement(2))->Valeur, 6);

  // An unknown class after one object read: the read is refused and the object read freed.
  TBinaryFormatter G;
  Relu->Ecrire(G, nullptr);
  const int64_t Taille = G.Taille();
  G.SetPosition(Taille - 4 - static_cast<int64_t>(std::string("TCompte").size()) - 4 - 3 - 4);
  G.EcrireChaine("TInconnu");
  G.SetPosition(0);
  TArrayOfTObject Cible(4, false, true);
  EXPECT_THROW(Cible.Lire(G, nullptr), EErreurLectureFlux);
  EXPECT_EQ(Cible.GetNombreElements(), 0);
}

TEST(ArrayOfReferences, Classes) {
  TArrayOfClasses T;
  T.SetToujoursTrie(true);
  T.Ajouter(&ClasseDe<TArrayOfReal>());
  T.Ajouter(&ClasseDe<TArrayOfCardinal>());
  T.Ajouter(nullptr);
  EXPECT_EQ(T.GetElement(0), nullptr);
  EXPECT_EQ(T.GetElement(1), &ClasseDe<TArrayOfCardinal>());
  TBinaryFormatter F;
  T.Ecrire(F, nullptr);
  F.SetPosition(0);
  TArrayOfClasses Relu;
  Relu.Lire(F, nullptr);
  EXPECT_EQ(Relu.GetElement(2), &ClasseDe<TArrayOfReal>());

  // An unregistered name reads back as null.
  TBinaryFormatter G;
  TArrayOfClasses Seul;
  Seul.Ajouter(&ClasseDe<TNonInscrite>());
  Seul.Ecrire(G, nullptr);
  G.SetPosition(0);
  Relu.Lire(G, nullptr);
  ASSERT_EQ(Relu.GetNombreElements(), 1);
  EXPECT_EQ(Relu.GetElement(0), nullptr);
}

// Every two interfaces compare equal; nothing of them is saved.
TEST(ArrayOfReferences, Interfaces) {
  TCompte A(1), B(2);
  TArrayOfIInterface T(4);
  T.SetAvecDoublons(false);
  EXPECT_EQ(T.Ajouter(&A), 0);
  EXPECT_EQ(T.Ajouter(&B), -1);
  T.SetAvecDoublons(true);
  T.Ajouter(&B);
  EXPECT_TRUE(T.ContientDoublons());
  int32_t Position;
  EXPECT_TRUE(T.Rechercher(&B, Position));
  EXPECT_EQ(Position, 0);
  TBinaryFormatter F;
  T.Ecrire(F, nullptr);
  EXPECT_EQ(F.Taille(), 20 + 4 + 4 + 2 * 4);
  F.SetPosition(0);
  TArrayOfIInterface Relu;
  Relu.Lire(F, nullptr);
  EXPECT_EQ(Relu.GetNombreElements(), 2);
  EXPECT_EQ(Relu.GetElement(1), nullptr);
  EXPECT_EQ(TGestionnaireNomsDeClasse::Chercher("TArrayOfIInterface"), nullptr);
}

}  // namespace
