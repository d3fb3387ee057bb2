#include "containers/TableauCardinaux.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The message a call raises, or "" when it raises nothing.
template <class F>
std::string Message(F&& Appel) {
  try {
    Appel();
  } catch (const ETableauCardinauxError& E) {
    return E.what();
  }
  return "";
}

// Indexes run from 1 to Nombre; anything else raises with the index in the message.
TEST(TableauCardinaux, IndicesDeUnANombre) {
  TTableauCardinaux T;
  T.SetNombre(3);
  EXPECT_EQ(T.Capacite(), 3);
  for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(T.Get(i), 0u) << i;
  T.Put(3, 0xFFFFFFFFu);
  EXPECT_EQ(T.Get(3), 0xFFFFFFFFu);
  EXPECT_EQ(T.Liste()[2], 0xFFFFFFFFu);
  EXPECT_EQ(Message([&] { T.Get(0); }), "Indice de liste hors limites (0)");
  EXPECT_EQ(Message([&] { T.Get(4); }), "Indice de liste hors limites (4)");
  EXPECT_EQ(Message([&] { T.Put(-1, 1); }), "Indice de liste hors limites (-1)");
}

// Shrinking the count and growing it again gives zero entries, not the old values.
TEST(TableauCardinaux, NombreEtCapacite) {
  TTableauCardinaux T;
  T.SetNombre(2);
  T.Put(2, 7);
  T.SetNombre(1);
  T.SetNombre(2);
  EXPECT_EQ(T.Get(2), 0u);
  EXPECT_EQ(Message([&] { T.SetNombre(-1); }), "Compte de liste hors limites (-1)");
  EXPECT_EQ(Message([&] { T.SetNombre(TTableauCardinaux::CapaciteMaximum + 1); }),
            "Compte de liste hors limites (134217728)");
  EXPECT_EQ(Message([&] { T.SetCapacite(1); }), "Capacit\xE9 de liste hors limites (1)");
  EXPECT_EQ(T.Nombre(), 2);
  T.Vider();
  EXPECT_EQ(T.Nombre(), 0);
  EXPECT_EQ(T.Capacite(), 0);
  EXPECT_EQ(T.Liste(), nullptr);
}

TEST(TableauCardinaux, Grandir) {
  struct Cas {
    int32_t Avant, Apres;
  };
  for (const Cas& C : {Cas{0, 4}, Cas{8, 12}, Cas{9, 25}, Cas{64, 80}, Cas{65, 81}}) {
    TTableauCardinaux T;
    T.SetCapacite(C.Avant);
    T.Grandir();
    EXPECT_EQ(T.Capacite(), C.Apres) << C.Avant;
  }
}

}  // namespace
