/*
 * Exercises a sorted set of unsigned 32-bit values kept in a raw growable block, then the
 * zero-filling memory functions. A small owner initialises a set on construction and releases it
 * on destruction, so most tests only fill it, run one operation, and compare its values, count and
 * capacity. Two rules recur: positions count from 1, and capacity moves in steps of five. Some
 * tests use a bare set instead, to check operations on one that was not initialised by call or was
 * already released.
 */
#include "runtime/Memoire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// A set owned for the length of a test.
struct Ensemble {
  TypeEnsembleTrie E;
  Ensemble() { EnsembleInitialiser(E); }
  // Delegates first, so the set is initialised before values are added one by one. They may be
  // listed in any order and still end up sorted.
  Ensemble(std::initializer_list<uint32_t> Valeurs) : Ensemble() {
    for (uint32_t v : Valeurs) EnsembleAjouter(v, E);
  }
  ~Ensemble() { EnsembleLiberer(E); }
  // Copies the values out. An empty set may have null Elements; null plus a count of 0 is a valid
  // range and gives an empty vector.
  std::vector<uint32_t> Valeurs() const { return {E.Elements, E.Elements + E.Nombre}; }
};

using V = std::vector<uint32_t>;

TEST(EnsembleTrie, AjouterGardeLOrdreSansDoublonEtGranditParCinq) {
  Ensemble S;
  EXPECT_TRUE(EnsembleAjouter(7, S.E));
  EXPECT_TRUE(EnsembleAjouter(3, S.E));
  EXPECT_TRUE(EnsembleAjouter(5, S.E));
  EXPECT_FALSE(EnsembleAjouter(3, S.E));
  EXPECT_EQ(S.Valeurs(), (V{3, 5, 7}));
  EXPECT_EQ(S.E.Capacite, 5);
  for (uint32_t v : {1u, 2u}) EnsembleAjouter(v, S.E);
  // Five values fill the first block exactly; the sixth takes the capacity from 5 to 10.
  EXPECT_EQ(S.E.Capacite, 5);
  EnsembleAjouter(9, S.E);
  EXPECT_EQ(S.E.Capacite, 10);
  EXPECT_EQ(S.Valeurs(), (V{1, 2, 3, 5, 7, 9}));
}

TEST(EnsembleTrie, OrdreNonSigne) {
  Ensemble S{4294967295u, 1, 2147483648u};
  // Compared as signed numbers, 4294967295 would be -1 and come first.
  EXPECT_EQ(S.Valeurs(), (V{1, 2147483648u, 4294967295u}));
  int32_t Position;
  EXPECT_TRUE(EnsembleChercher(4294967295u, S.E, Position));
  EXPECT_EQ(Position, 3);
}

TEST(EnsembleTrie, RetirerRendLaCapaciteParCinqJusquaZero) {
  Ensemble S{1, 2, 3, 4, 5, 6};
  ASSERT_EQ(S.E.Capacite, 10);
  EXPECT_TRUE(EnsembleRetirer(4, S.E));
  // Six values needed 10 slots; with five left the block shrinks at once to 5. Removing the last
  // value gives up the block altogether, and a later addition starts again at 5.
  EXPECT_EQ(S.E.Capacite, 5);
  EXPECT_FALSE(EnsembleRetirer(4, S.E));
  for (uint32_t v : {1u, 2u, 3u, 5u}) EnsembleRetirer(v, S.E);
  ASSERT_EQ(S.Valeurs(), (V{6}));
  EnsembleRetirer(6, S.E);
  EXPECT_EQ(S.E.Capacite, 0);
  EXPECT_EQ(S.E.Elements, nullptr);
  EXPECT_TRUE(EnsembleAjouter(8, S.E));
  EXPECT_EQ(S.Valeurs(), (V{8}));
  EXPECT_EQ(S.E.Capacite, 5);
}

TEST(EnsembleTrie, PositionsDeRecherche) {
  struct Cas {
    V Contenu;
    uint32_t Valeur;
    bool Present;
    int32_t Position;
  };
  // An absent value gets the position where it would be inserted: 25 among 10, 20, 30 gives 3, and
  // 31 gives 4, one past the last. An empty set gives 1.
  const Cas Table[] = {
      {{}, 4, false, 1},        {{10, 20, 30}, 5, false, 1}, {{10, 20, 30}, 10, true, 1},
      {{10, 20, 30}, 25, false, 3}, {{10, 20, 30}, 30, true, 3}, {{10, 20, 30}, 31, false, 4},
  };
  for (const Cas& C : Table) {
    Ensemble S;
    for (uint32_t v : C.Contenu) EnsembleAjouter(v, S.E);
    int32_t Position = -1;
    EXPECT_EQ(EnsembleChercher(C.Valeur, S.E, Position), C.Present) << C.Valeur;
    EXPECT_EQ(Position, C.Position) << C.Valeur;
    EXPECT_EQ(EnsemblePositionValeur(C.Valeur, S.E), C.Position) << C.Valeur;
  }
}

TEST(EnsembleTrie, UsageEnListe) {
  Ensemble S;
  // Appends without sorting or looking for duplicates, so the sorted search no longer applies and
  // the linear one is used below.
  for (uint32_t v : {9u, 4u, 9u}) EXPECT_TRUE(EnsembleEmpiler(v, S.E));
  EXPECT_EQ(S.Valeurs(), (V{9, 4, 9}));
  int32_t Position = 77;
  EXPECT_FALSE(EnsembleChercherLineaire(5, S.E, Position));
  // Unlike the sorted search, a failed linear search leaves Position untouched.
  EXPECT_EQ(Position, 77);
  EXPECT_TRUE(EnsembleChercherLineaire(9, S.E, Position));
  EXPECT_EQ(Position, 1);

  Ensemble D{3, 5};
  EXPECT_TRUE(EnsembleInsererDoublon(5, D.E));
  EXPECT_EQ(D.Valeurs(), (V{3, 5, 5}));
  // With three values the valid positions are 1 to 3, so 0 and 4 change nothing.
  EnsembleSupprimerPosition(0, D.E);
  EnsembleSupprimerPosition(4, D.E);
  EXPECT_EQ(D.Valeurs(), (V{3, 5, 5}));
}

TEST(EnsembleTrie, UnirSoustraireIntersecter) {
  struct Cas {
    V A, B, Union, Difference, Intersection;
  };
  const Cas Table[] = {
      {{2, 3, 9}, {1, 4}, {1, 2, 3, 4, 9}, {2, 3, 9}, {}},
      {{2, 3, 9}, {9, 12}, {2, 3, 9, 12}, {2, 3}, {9}},
      {{1, 2, 3}, {2, 5}, {1, 2, 3, 5}, {1, 3}, {2}},
      {{1, 2, 3}, {}, {1, 2, 3}, {1, 2, 3}, {}},
      {{}, {7, 8}, {7, 8}, {}, {}},
      {{5, 6}, {5, 6}, {5, 6}, {}, {5, 6}},
  };
  for (const Cas& C : Table) {
    Ensemble A, B, U, D, I;
    // The operations change their target in place, so union, difference and intersection each
    // start from their own copy of the first operand.
    for (uint32_t v : C.A) for (auto* e : {&A.E, &U.E, &D.E, &I.E}) EnsembleAjouter(v, *e);
    for (uint32_t v : C.B) EnsembleAjouter(v, B.E);
    EnsembleUnir(B.E, U.E);
    EnsembleSoustraire(B.E, D.E);
    // The target comes first here, but second in the union and the difference. The result tells
    // whether any value remains.
    EXPECT_EQ(EnsembleIntersecter(I.E, B.E), !C.Intersection.empty());
    EXPECT_EQ(U.Valeurs(), C.Union);
    EXPECT_EQ(D.Valeurs(), C.Difference);
    EXPECT_EQ(I.Valeurs(), C.Intersection);
    EXPECT_EQ(I.E.Capacite % 5, 0);
  }
}

TEST(EnsembleTrie, OperationsSurUnEnsembleNonInitialise) {
  Ensemble Source{4, 2};
  TypeEnsembleTrie Vide;
  EnsembleUnir(Source.E, Vide);
  EXPECT_EQ(Vide.Nombre, 2);
  EXPECT_EQ(Vide.Elements[0], 2u);
  EnsembleLiberer(Vide);

  EnsembleSoustraire(Source.E, Vide);
  // Even with nothing to subtract from, the target ends with a block of five slots and no values,
  // so it still has to be released.
  EXPECT_EQ(Vide.Capacite, 5);
  EXPECT_EQ(Vide.Nombre, 0);
  EnsembleLiberer(Vide);
}

TEST(EnsembleTrie, RetraitsEnBlocLaissentLaCapaciteDesRetraitsUnParUn) {
  Ensemble EnBloc{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, UnParUn{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Ensemble Retires{2, 3, 5, 7, 11, 12};
  // Six of twelve values go, leaving 1, 4, 6, 8, 9, 10. Both ways of removing must end at the same
  // capacity.
  EnsembleSoustraire(Retires.E, EnBloc.E);
  for (uint32_t v : Retires.Valeurs()) EnsembleRetirer(v, UnParUn.E);
  EXPECT_EQ(EnBloc.Valeurs(), UnParUn.Valeurs());
  EXPECT_EQ(EnBloc.E.Capacite, UnParUn.E.Capacite);
}

TEST(EnsembleTrie, Comparer) {
  struct Cas {
    V A, B;
    int Attendu;
  };
  // The count decides before the values: {5} sorts before {1, 2}. Equal counts compare value by
  // value, unsigned.
  const Cas Table[] = {
      {{5}, {1, 2}, -1}, {{1, 3}, {1, 2}, 1}, {{1, 2}, {1, 2}, 0}, {{}, {}, 0}, {{1}, {4294967295u}, -1},
  };
  for (const Cas& C : Table) {
    Ensemble A, B;
    for (uint32_t v : C.A) EnsembleAjouter(v, A.E);
    for (uint32_t v : C.B) EnsembleAjouter(v, B.E);
    EXPECT_EQ(EnsembleComparer(A.E, B.E), C.Attendu);
  }
}

TEST(EnsembleTrie, CopierRemplaceLaDestination) {
  Ensemble Source{1, 2, 3, 4, 5, 6}, Destination{9};
  EnsembleCopier(Source.E, Destination.E);
  EXPECT_EQ(Destination.Valeurs(), Source.Valeurs());
  EXPECT_EQ(Destination.E.Capacite, 10);
  // The copy needs a block of its own, as each set releases its block on destruction.
  EXPECT_NE(Destination.E.Elements, Source.E.Elements);
}

TEST(EnsembleTrie, PourChaqueSArreteAuPremierVrai) {
  Ensemble S{3, 8, 12, 20};
  int32_t Position = -1;
  uint32_t Seuil = 10;
  // Captures nothing, so it can convert to a plain function pointer; the threshold travels through
  // the untyped argument.
  auto PlusGrand = [](uint32_t Valeur, void* Argument) { return Valeur > *static_cast<uint32_t*>(Argument); };
  EXPECT_TRUE(EnsemblePourChaque(S.E, PlusGrand, &Seuil, Position));
  EXPECT_EQ(Position, 3);
  Seuil = 100;
  EXPECT_FALSE(EnsemblePourChaque(S.E, PlusGrand, &Seuil, Position));
  // With no match, Position ends at the number of values visited: 4 here, 0 for an empty set.
  EXPECT_EQ(Position, 4);
  Ensemble Vide;
  EXPECT_FALSE(EnsemblePourChaque(Vide.E, PlusGrand, &Seuil, Position));
  EXPECT_EQ(Position, 0);
}

TEST(EnsembleTrie, FormeTampon) {
  Ensemble S{10, 20};
  const std::vector<uint8_t> Tampon = EnsembleVersTampon(S.E);
  const std::vector<uint8_t> Attendu{2, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0};
  EXPECT_EQ(Tampon, Attendu);

  Ensemble Relu;
  EnsembleLiberer(Relu.E);
  // The reader returns the address just past what it consumed: 4 bytes of count plus 2 values of 4
  // bytes make 12.
  EXPECT_EQ(EnsembleDepuisTampon(Tampon.data(), Tampon.size(), Relu.E), Tampon.data() + 12);
  EXPECT_EQ(Relu.Valeurs(), (V{10, 20}));
}

TEST(EnsembleTrie, TamponTropCourtRefuse) {
  struct Cas {
    std::vector<uint8_t> Octets;
  };
  // The count has to be checked against the bytes present without wrapping: 2147483647 values of 4
  // bytes would come to -4 in signed 32-bit arithmetic.
  const Cas Table[] = {
      {{}},
      {{1, 0}},
      {{2, 0, 0, 0, 10, 0, 0, 0}},                 // annonce 2 valeurs, n'en tient qu'une
      {{0xFF, 0xFF, 0xFF, 0xFF}},                  // nombre négatif
      {{0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}},      // nombre énorme
  };
  for (const Cas& C : Table) {
    TypeEnsembleTrie S;
    EXPECT_EQ(EnsembleDepuisTampon(C.Octets.data(), C.Octets.size(), S), nullptr);
    EXPECT_EQ(S.Nombre, 0);
    EnsembleLiberer(S);
  }
}

TEST(MemoireZero, AllouerReallouerLiberer) {
  EXPECT_EQ(AllouerMemoireZero(0), nullptr);
  void* Bloc = AllouerMemoireZero(8);
  ASSERT_NE(Bloc, nullptr);
  const uint8_t Zeros[8] = {};
  EXPECT_EQ(std::memcmp(Bloc, Zeros, 8), 0);
  std::memcpy(Bloc, "abcdefgh", 8);
  ReallouerMemoire(Bloc, 8, 4);
  EXPECT_EQ(std::memcmp(Bloc, "abcd", 4), 0);
  // The caller passes the old size, which tells where the zero fill starts: bytes 4 to 11 must be
  // zero, with no trace of the earlier "efgh".
  ReallouerMemoire(Bloc, 4, 12);
  EXPECT_EQ(std::memcmp(Bloc, "abcd\0\0\0\0\0\0\0\0", 12), 0);
  LibererMemoire(Bloc, 12);
  EXPECT_EQ(Bloc, nullptr);
}

}  // namespace
