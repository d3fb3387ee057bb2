/*
 * Exercises the event id lists and the link between publishers (TObjetAbonnant) and subscribers
 * (TObjetAbonne), which both sides record: ListeAbonne and NombreAbonnes on one, Emetteurs on the
 * other. The fixture's subscribers write "name:id" into one shared journal, and a test subscribes
 * them, calls Notifier and compares what Recus takes out of it. Names follow ascending addresses
 * because delivery does too, so the expected journals do not depend on the allocator. The later
 * tests change the subscriptions, free objects, notify again or throw from inside Recevoir, while
 * a delivery is walking the subscribers.
 */
#include "runtime/Abonnement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using L = TypeListeEventId;

TEST(ListesEvenements, Operations) {
  EXPECT_EQ(ListeDe(7), (L{7}));
  const TypeEventId Ids[] = {3, 1, 3};
  EXPECT_EQ(ListeDepuisTableau(Ids), (L{3, 1, 3}));
  EXPECT_TRUE(Contient({5, 7}, 7));
  // An empty list does not stand for "every event": even -1 is not found in it.
  EXPECT_FALSE(Contient({}, -1));
  EXPECT_EQ(Longueur({1, 2, 3}), 3);

  struct Cas {
    L A, B;
    bool Inclus, Strict, Egales;
    L Union;
  };
  // Union keeps the order of A, then adds what B has and A lacks: {5, 9} with {5, 7} gives {5, 9,
  // 7}. Order and duplicates do not count for inclusion: {7, 5} and {5, 7} are equal, so neither
  // is strictly included, and {5} is strictly inside {7, 5, 7}. These functions treat -1 as an
  // ordinary identifier, hence {-1} not included in {5}.
  const Cas Table[] = {
      {{}, {}, true, false, true, {}},
      {{}, {5}, true, true, false, {5}},
      {{5}, {5, 7}, true, true, false, {5, 7}},
      {{7, 5}, {5, 7}, true, false, true, {7, 5}},
      {{5, 9}, {5, 7}, false, false, false, {5, 9, 7}},
      {{-1}, {5}, false, false, false, {-1, 5}},
      {{5}, {7, 5, 7}, true, true, false, {5, 7}},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(testing::PrintToString(C.A) + " " + testing::PrintToString(C.B));
    EXPECT_EQ(Inclus(C.A, C.B), C.Inclus);
    EXPECT_EQ(StrictementInclus(C.A, C.B), C.Strict);
    EXPECT_EQ(Egales(C.A, C.B), C.Egales);
    EXPECT_EQ(Union(C.A, C.B), C.Union);
  }
}

TEST(ListesEvenements, IdentifiantsDUnSeulCompteur) {
  // The counter is shared by the whole process, so the first value drawn here depends on what ran
  // before; only the steps of 1 after it are fixed.
  const TypeEventId Premier = TObjetAbonnant::NouvelEvenement();
  EXPECT_GE(Premier, 1);
  EXPECT_EQ(TObjetAbonnant::NouvelEvenement(), Premier + 1);
  EXPECT_EQ(TObjetAbonnant::NouvelEvenement(), Premier + 2);
}

// A subscriber that writes what it receives into a shared journal and runs an optional action.
class TAbonneEssai : public TObjetAbonne {
 public:
  using TypeAction = std::function<bool(TObjetInterfacable* Emetteur, TypeEventId Id)>;

  // The journal is held by reference and must outlive the subscriber.
  explicit TAbonneEssai(std::vector<std::string>& Journal) : FJournal(Journal) {}

  // The entry is written before the action runs, so it is there even when the action throws or
  // frees this subscriber. No member is read once Action has returned, which matters when the
  // action has just deleted the object.
  bool Recevoir(TObjetInterfacable* Emetteur, TypeEventId Id, TObjetInterfacable* Parametre) override {
    FJournal.push_back(Nom + ":" + std::to_string(Id));
    DernierEmetteur = Emetteur;
    DernierParametre = Parametre;
    return Action ? Action(Emetteur, Id) : Reponse;
  }

  std::string Nom;
  // Answer given when no Action is set; false stops the delivery under way.
  bool Reponse = true;
  TypeAction Action;
  TObjetInterfacable* DernierEmetteur = nullptr;
  TObjetInterfacable* DernierParametre = nullptr;

 private:
  std::vector<std::string>& FJournal;
};

// A publisher and subscribers named A, B, C... in ascending order of their addresses, whatever the
// order of their allocation.
class Abonnement : public testing::Test {
 protected:
  // Naming waits until the sort is done, so that A is the lowest address. The letters go to the
  // first Nombre entries of the whole list, which suits a single call per test on an empty list.
  void CreerAbonnes(int Nombre) {
    for (int i = 0; i < Nombre; ++i) Abonnes.push_back(new TAbonneEssai(Journal));
    std::sort(Abonnes.begin(), Abonnes.end(), [](TAbonneEssai* X, TAbonneEssai* Y) {
      // Comparing unrelated pointers with < has no specified result in C++, so the addresses are
      // compared as integers.
      return reinterpret_cast<uintptr_t>(X) < reinterpret_cast<uintptr_t>(Y);
    });
    for (int i = 0; i < Nombre; ++i) Abonnes[i]->Nom = std::string(1, static_cast<char>('A' + i));
  }
  // This body runs before the members are destroyed, so the journal, and the publisher if a test
  // has not reset it, still exist while the subscribers are deleted.
  ~Abonnement() override {
    for (TAbonneEssai* A : Abonnes) delete A;
  }
  // Frees a subscriber before the end of the test.
  void Liberer(TAbonneEssai* A) {
    // Taken out of the list first, otherwise the fixture's destructor would delete it a second
    // time. The following subscribers move down one index.
    std::erase(Abonnes, A);
    delete A;
  }

  // Hands over the journal and leaves it empty, so a check sees just what arrived since the
  // previous one.
  std::vector<std::string> Recus() { return std::exchange(Journal, {}); }

  std::vector<std::string> Journal;
  std::vector<TAbonneEssai*> Abonnes;
  // Held by pointer so that a test can free the publisher before its subscribers, even during a
  // delivery.
  std::unique_ptr<TObjetAbonnant> Emetteur = std::make_unique<TObjetAbonnant>();
};

using J = std::vector<std::string>;

TEST_F(Abonnement, LivraisonParAdresseCroissanteQuelQueSoitLOrdreDAbonnement) {
  CreerAbonnes(3);
  TAbonneEssai &A = *Abonnes[0], &B = *Abonnes[1], &C = *Abonnes[2];
  Emetteur->Abonner(&C, {5});
  Emetteur->Abonner(&A, {5});
  // Subscribing from the subscriber's side has the same effect as Abonner on the publisher.
  B.SAbonnerA(Emetteur.get(), {5, 6});
  TObjetAbonne Parametre;
  Emetteur->Notifier(5, &Parametre);
  EXPECT_EQ(Recus(), (J{"A:5", "B:5", "C:5"}));
  EXPECT_EQ(B.DernierEmetteur, Emetteur.get());
  EXPECT_EQ(B.DernierParametre, &Parametre);
  Emetteur->Notifier(6, nullptr);
  EXPECT_EQ(Recus(), (J{"B:6"}));
  Emetteur->Notifier(7, nullptr);
  EXPECT_EQ(Recus(), J{});
}

// With B answering false, C gets nothing from that delivery. The refusal is not remembered: the
// next Notifier starts at A again, and C is reached as soon as B answers true.
TEST_F(Abonnement, UnAbonneQuiRepondFauxArreteCetteLivraisonSeulement) {
  CreerAbonnes(3);
  for (TAbonneEssai* A : Abonnes) Emetteur->Abonner(A, {5});
  Abonnes[1]->Reponse = false;
  Emetteur->Notifier(5, nullptr);
  EXPECT_EQ(Recus(), (J{"A:5", "B:5"}));
  Emetteur->Notifier(5, nullptr);  // starts again from the first
  EXPECT_EQ(Recus(), (J{"A:5", "B:5"}));
  Abonnes[1]->Reponse = true;
  Emetteur->Notifier(5, nullptr);
  EXPECT_EQ(Recus(), (J{"A:5", "B:5", "C:5"}));
}

TEST_F(Abonnement, ListesDAbonnement) {
  CreerAbonnes(1);
  TAbonneEssai* A = Abonnes[0];
  struct Cas {
    std::vector<L> Abonnements;
    L Liste;
  };
  // Each row gives successive subscriptions of one subscriber and the list that results. They
  // accumulate without duplicates: {5}, {7}, {5} gives {5, 7}. Adding an empty list to {5} changes
  // nothing, but a list that is exactly {-1} is replaced by whatever comes next, even by nothing.
  const Cas Table[] = {
      {{{5}, {7}}, {5, 7}},   {{{5}, {7}, {5}}, {5, 7}},
      {{{-1}, {5}}, {5}},      // a later subscription narrows "every event"
      {{{5}, {-1}}, {5, -1}},  // ... but [-1] after particular events is one more identifier
      {{{5, 5, 7}}, {5, 7}},  {{{}}, {}},
      {{{5}, {}}, {5}},       {{{-1}, {}}, {}},  // "every event" replaced by nothing
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(testing::PrintToString(C.Abonnements));
    for (const L& Ids : C.Abonnements) Emetteur->Abonner(A, Ids);
    EXPECT_EQ(Emetteur->ListeAbonne(A), C.Liste);
    // An empty resulting list means no subscription at all, on the publisher's side as on the
    // subscriber's.
    EXPECT_EQ(Emetteur->NombreAbonnes(), C.Liste.empty() ? 0 : 1);
    EXPECT_EQ(A->Emetteurs().size(), C.Liste.empty() ? 0u : 1u);
    // Without this the next row would be merged into the list left by this one.
    Emetteur->Desabonner(A);
  }
}

TEST_F(Abonnement, TousEvenementsEtSonRetrecissement) {
  CreerAbonnes(2);
  TAbonneEssai &A = *Abonnes[0], &B = *Abonnes[1];
  Emetteur->Abonner(&A, {-1});
  Emetteur->Notifier(3, nullptr);
  Emetteur->Notifier(4, nullptr);
  EXPECT_EQ(Recus(), (J{"A:3", "A:4"}));
  Emetteur->Abonner(&A, {5});
  Emetteur->Notifier(3, nullptr);
  Emetteur->Notifier(5, nullptr);
  EXPECT_EQ(Recus(), (J{"A:5"}));

  // B's list becomes {5, -1}, where -1 no longer means every event: 3 is not delivered, while 5
  // and a notification of -1 itself are.
  Emetteur->Abonner(&B, {5});
  Emetteur->Abonner(&B, {-1});
  Emetteur->Desabonner(&A);
  for (TypeEventId Id : {3, 5, -1}) Emetteur->Notifier(Id, nullptr);
  EXPECT_EQ(Recus(), (J{"B:5", "B:-1"}));
}

TEST_F(Abonnement, CasSansEffet) {
  CreerAbonnes(1);
  Emetteur->Notifier(1, nullptr);    // no subscriber at all
  Emetteur->Desabonner(Abonnes[0]);  // never subscribed
  Emetteur->Abonner(nullptr, {1});
  Emetteur->Desabonner(nullptr);
  Abonnes[0]->SAbonnerA(nullptr, {1});
  Abonnes[0]->SeDesabonnerDe(nullptr);
  EXPECT_EQ(Emetteur->NombreAbonnes(), 0);
  EXPECT_TRUE(Abonnes[0]->Emetteurs().empty());
  EXPECT_EQ(Recus(), J{});
}

TEST_F(Abonnement, UnAbonneLibereEstDesabonneDeTousSesEmetteurs) {
  CreerAbonnes(2);
  TObjetAbonnant Second;
  Abonnes[0]->SAbonnerA(Emetteur.get(), {1});
  Abonnes[0]->SAbonnerA(&Second, {1});
  Abonnes[1]->SAbonnerA(&Second, {1});
  EXPECT_EQ(Abonnes[0]->Emetteurs().size(), 2u);
  // Destroying a subscriber removes it from both publishers. From here on Abonnes[0] is the one
  // named B.
  Liberer(Abonnes[0]);
  EXPECT_EQ(Emetteur->NombreAbonnes(), 0);
  EXPECT_EQ(Second.NombreAbonnes(), 1);
  Emetteur->Notifier(1, nullptr);
  Second.Notifier(1, nullptr);
  EXPECT_EQ(Recus(), (J{"B:1"}));
  Abonnes[0]->SeDesabonnerDe(&Second);
  EXPECT_TRUE(Abonnes[0]->Emetteurs().empty());
}

TEST_F(Abonnement, UnEmetteurLibereEstOublieDeSesAbonnes) {
  CreerAbonnes(1);
  TAbonneEssai* A = Abonnes[0];
  TObjetAbonnant Second;
  A->SAbonnerA(Emetteur.get(), {1});
  A->SAbonnerA(&Second, {1});
  // The publisher's destruction removes it from A's list of publishers, leaving Second alone
  // there.
  Emetteur.reset();
  ASSERT_EQ(A->Emetteurs().size(), 1u);
  EXPECT_EQ(A->Emetteurs()[0], &Second);
  // The subscriber freed afterwards touches no freed publisher (the sanitizer would tell).
  Liberer(A);
  EXPECT_EQ(Second.NombreAbonnes(), 0);
}

TEST_F(Abonnement, AbonnesLiberesOuDesabonnesPendantUneLivraison) {
  CreerAbonnes(4);
  TAbonneEssai *A = Abonnes[0], *B = Abonnes[1], *C = Abonnes[2], *D = Abonnes[3];
  for (TAbonneEssai* X : Abonnes) Emetteur->Abonner(X, {1});
  // B frees C and unsubscribes itself: C must not receive the event, D still does.
  B->Action = [&](TObjetInterfacable*, TypeEventId) {
    Liberer(C);
    Emetteur->Desabonner(B);
    return true;
  };
  Emetteur->Notifier(1, nullptr);
  EXPECT_EQ(Recus(), (J{"A:1", "B:1", "D:1"}));
  Emetteur->Notifier(1, nullptr);
  EXPECT_EQ(Recus(), (J{"A:1", "D:1"}));

  // A subscriber freeing itself while it receives.
  B->Action = nullptr;
  D->Action = [&](TObjetInterfacable*, TypeEventId) {
    // The running closure is stored in D's Action and dies with D, so nothing captured may be read
    // after this call.
    Liberer(D);
    return true;
  };
  A->Action = [&](TObjetInterfacable*, TypeEventId) {
    Emetteur->Abonner(B, {1});  // B, after A: receives the event under way
    return true;
  };
  Emetteur->Notifier(1, nullptr);
  EXPECT_EQ(Recus(), (J{"A:1", "B:1", "D:1"}));
  // A and B remain, B having been subscribed again by A's action; D is gone.
  EXPECT_EQ(Emetteur->NombreAbonnes(), 2);
}

TEST_F(Abonnement, UnAbonneAjouteAvantLaPlaceCouranteNeRecoitPasLEvenementEnCours) {
  CreerAbonnes(2);
  TAbonneEssai *A = Abonnes[0], *B = Abonnes[1];
  Emetteur->Abonner(B, {1});
  B->Action = [&](TObjetInterfacable*, TypeEventId) {
    // A has a lower address than B, so its place is already behind the walk when it is added; it
    // receives from the next notification on.
    Emetteur->Abonner(A, {1});
    return true;
  };
  Emetteur->Notifier(1, nullptr);
  EXPECT_EQ(Recus(), (J{"B:1"}));
  B->Action = nullptr;
  Emetteur->Notifier(1, nullptr);
  EXPECT_EQ(Recus(), (J{"A:1", "B:1"}));
}

TEST_F(Abonnement, NotificationsImbriquees) {
  CreerAbonnes(3);
  for (TAbonneEssai* X : Abonnes) Emetteur->Abonner(X, {1, 2});
  // While receiving 1, A notifies 2: the inner delivery walks from the start and ends, then the
  // outer one goes on after A.
  Abonnes[0]->Action = [&](TObjetInterfacable*, TypeEventId Id) {
    // The test on Id is what ends the recursion: A also receives 2, and would otherwise notify 2
    // again without end.
    if (Id == 1) Emetteur->Notifier(2, nullptr);
    return true;
  };
  // C refuses 2, which must end the inner delivery alone: C:1 still arrives from the outer one.
  Abonnes[2]->Action = [&](TObjetInterfacable*, TypeEventId Id) { return Id != 2; };
  Emetteur->Notifier(1, nullptr);
  EXPECT_EQ(Recus(), (J{"A:1", "A:2", "B:2", "C:2", "B:1", "C:1"}));
}

TEST_F(Abonnement, UnEmetteurLiberePendantSaLivraisonLArrete) {
  CreerAbonnes(3);
  for (TAbonneEssai* X : Abonnes) Emetteur->Abonner(X, {1});
  Abonnes[1]->Action = [&](TObjetInterfacable*, TypeEventId) {
    Emetteur.reset();
    return true;
  };
  // Notifier frees the object it was called on, so Brut dangles once the call returns and must not
  // be used again.
  TObjetAbonnant* Brut = Emetteur.get();
  Brut->Notifier(1, nullptr);
  EXPECT_EQ(Recus(), (J{"A:1", "B:1"}));
  // C, which the delivery never reached, has forgotten the publisher as well.
  for (TAbonneEssai* X : Abonnes) EXPECT_TRUE(X->Emetteurs().empty());
}

TEST_F(Abonnement, UneExceptionDUnAbonneLaisseLEmetteurUtilisable) {
  CreerAbonnes(2);
  for (TAbonneEssai* X : Abonnes) Emetteur->Abonner(X, {1});
  Abonnes[0]->Action = [](TObjetInterfacable*, TypeEventId) -> bool { throw std::runtime_error("x"); };
  // Notifier lets the subscriber's exception through to its caller, yet must still unregister the
  // delivery on its way out.
  EXPECT_THROW(Emetteur->Notifier(1, nullptr), std::runtime_error);
  Abonnes[0]->Action = nullptr;
  Recus();
  Emetteur.reset();  // no delivery left registered on the freed stack
  EXPECT_TRUE(Abonnes[0]->Emetteurs().empty());
}

}  // namespace
