/*
 * Checks the keyed associations: which values they own, when they release them, how pairs are
 * ordered and how slots are reused. Test objects write their name into one shared list as they
 * die, and each test compares that list with the releases it expects, in order where order
 * matters. Keys are read back through the container's own walk, started by PremiereCle and
 * continued by CleSuivante. Later tests turn to class names and event lists as contents, and end
 * with a local descendant that may hold several pairs under one key.
 */
#include "containers/Associations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Names in order of destruction. The list outlives each test, so whatever a test's last locals add
// on leaving scope is still there when the next one starts.
std::vector<std::string> Liberes;

// An object that notes its destruction.
class TTemoin : public TObjetInterfacable {
 public:
  explicit TTemoin(std::string Nom) : FNom(std::move(Nom)) {}
  ~TTemoin() override { Liberes.push_back(FNom); }

 private:
  std::string FNom;
};

using J = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so this constructor empties the list before each
// body runs.
class Associations : public testing::Test {
 protected:
  Associations() { Liberes.clear(); }
};

// Takes a non-const reference because the walk's position is kept in the association: calling this
// restarts any walk under way on A.
std::vector<uint32_t> Cles(TAssociationCardinalObjet& A) {
  std::vector<uint32_t> Resultat;
  uint32_t Cle = 0;
  for (bool Encore = A.PremiereCle(Cle); Encore; Encore = A.CleSuivante(Cle)) Resultat.push_back(Cle);
  return Resultat;
}

TEST_F(Associations, AssocierRemplaceLaValeurSansLibererLAncienne) {
  TTemoin* A = new TTemoin("A");
  TTemoin* B = new TTemoin("B");
  // The first argument makes the association release its values. The default constructor does not,
  // which is why other tests can store the address of a local object.
  TAssociationCardinalObjet Association(true, false);
  Association.Associer(5, A);
  Association.Associer(5, B);
  EXPECT_EQ(Association.NombrePaires(), 1);
  EXPECT_EQ(Association.GetValeur(5), B);
  EXPECT_TRUE(Liberes.empty());
  Association.Associer(5, B);  // the same value changes nothing
  EXPECT_TRUE(Liberes.empty());
  delete A;  // the caller still owns the value it replaced
  // A null value removes the pair. B is released by the association here, while A was deleted by
  // the test just before, hence the order A, B.
  Association.Associer(5, nullptr);
  EXPECT_EQ(Liberes, (J{"A", "B"}));
  EXPECT_EQ(Association.NombrePaires(), 0);
  EXPECT_EQ(Association.GetValeur(5), nullptr);
  Association.Associer(6, nullptr);  // absent: nothing
  EXPECT_EQ(Association.NombrePaires(), 0);
}

TEST_F(Associations, UneValeurPartageeEstLibereeAvecSaDernierePaire) {
  {
    // X sits under keys 1 and 2. Removing key 1 must leave it alive for key 2, and only the second
    // removal destroys it. The inner block makes the destructor run before the check that follows
    // it.
    TAssociationCardinalObjet Association(true, true);
    TTemoin* X = new TTemoin("X");
    Association.Associer(1, X);
    Association.Associer(2, X);
    Association.Associer(3, new TTemoin("Y"));
    EXPECT_EQ(Association.SupprimerCle(1), 1);
    EXPECT_TRUE(Liberes.empty());
    EXPECT_EQ(Association.SupprimerCle(2), 1);
    EXPECT_EQ(Liberes, (J{"X"}));
    // The result is the number of pairs removed, so a key already gone gives 0.
    EXPECT_EQ(Association.SupprimerCle(2), 0);
  }
  EXPECT_EQ(Liberes, (J{"X", "Y"}));  // the destructor releases what is left

  Liberes.clear();
  TAssociationCardinalObjet Association(true, true);
  TTemoin* Z = new TTemoin("Z");
  // In key order the pairs are 4:Z, 7:Z, 8:W, 9:Z. W splits Z's pairs, so comparing each value
  // with its neighbour's would not be enough to avoid deleting Z twice.
  for (uint32_t Cle : {4u, 9u, 7u}) Association.Associer(Cle, Z);
  Association.Associer(8, new TTemoin("W"));
  Association.Vider();
  EXPECT_EQ(Liberes.size(), 2u);  // Z once, W once
  EXPECT_EQ(std::count(Liberes.begin(), Liberes.end(), "Z"), 1);
  EXPECT_EQ(Association.NombrePaires(), 0);
  // Vider drops the slots too, whereas removing a key keeps its slot for reuse.
  EXPECT_EQ(Association.NombreEmplacements(), 0);
}

TEST_F(Associations, ViderSansIndexDesValeursLibereChaquePaire) {
  TAssociationCardinalObjet Association(true, false);
  Association.Associer(1, new TTemoin("A"));
  Association.Associer(2, new TTemoin("B"));
  Association.Associer(3, new TTemoin("C"));
  Association.SupprimerCle(2);  // its slot now holds null
  EXPECT_EQ(Liberes, (J{"B"}));
  Association.Vider();
  // B went with its key earlier. Vider must pass over its null slot and add just A and C.
  EXPECT_EQ(Liberes, (J{"B", "A", "C"}));
}

TEST_F(Associations, LesEmplacementsLibresServentDuDernierAuPremier) {
  TAssociationCardinalObjet Association;
  // One local object serves as every value; an owning association would try to delete it.
  TObjetInterfacable V;
  for (uint32_t Cle : {1u, 2u, 3u}) Association.Associer(Cle, &V);
  Association.SupprimerCle(1);  // slot 0
  Association.SupprimerCle(2);  // slot 1
  EXPECT_EQ(Association.NombreEmplacements(), 3);
  // Position is a rank in key order, and EmplacementA turns it into the slot holding the value. At
  // the end keys 3, 10, 11, 12 have ranks 0 to 3 but slots 2, 1, 0, 3.
  int32_t Position;
  Association.Associer(10, &V);
  ASSERT_TRUE(Association.RechercherCle(10, Position));
  EXPECT_EQ(Association.EmplacementA(Position), 1);  // key 2's slot, freed last
  Association.Associer(11, &V);
  ASSERT_TRUE(Association.RechercherCle(11, Position));
  EXPECT_EQ(Association.EmplacementA(Position), 0);
  Association.Associer(12, &V);
  ASSERT_TRUE(Association.RechercherCle(12, Position));
  EXPECT_EQ(Association.EmplacementA(Position), 3);  // a new slot
  EXPECT_EQ(Cles(Association), (std::vector<uint32_t>{3, 10, 11, 12}));
}

TEST_F(Associations, RechercheEtOrdreNonSigneDesCles) {
  TAssociationCardinalObjet Association;
  TObjetInterfacable V;
  // Compared as signed numbers, 0x80000000 and 0xFFFFFFFF would be negative and come before 1.
  for (uint32_t Cle : {0xFFFFFFFFu, 1u, 0x80000000u, 40u}) Association.Associer(Cle, &V);
  EXPECT_EQ(Cles(Association), (std::vector<uint32_t>{1, 40, 0x80000000u, 0xFFFFFFFFu}));
  struct Cas {
    uint32_t Cle = 0;
    bool Trouve;
    int32_t Position;
  };
  // For an absent key the position is the rank it would take on insertion: 2 falls between 1 and
  // 40, so 1; 0x90000000 falls before the last key, so 3.
  const Cas Table[] = {{0, false, 0},           {1, true, 0},          {2, false, 1}, {0x80000000u, true, 2},
                       {0x90000000u, false, 3}, {0xFFFFFFFFu, true, 3}};
  for (const Cas& C : Table) {
    // Starts outside the valid ranks, so a search that fails to write the position is noticed.
    int32_t Position = -7;
    EXPECT_EQ(Association.RechercherCle(C.Cle, Position), C.Trouve) << C.Cle;
    EXPECT_EQ(Position, C.Position) << C.Cle;
  }
  EXPECT_EQ(Association.NombreCles(), 4);
  EXPECT_EQ(Association.CleA(3), 0xFFFFFFFFu);
  EXPECT_EQ(Association.ValeurA(3), &V);
}

TEST_F(Associations, ParcoursDesCles) {
  TAssociationCardinalObjet Association;
  uint32_t Cle = 77;
  EXPECT_FALSE(Association.PremiereCle(Cle));
  EXPECT_FALSE(Association.CleSuivante(Cle));  // no walk under way
  TObjetInterfacable V;
  Association.Associer(2, &V);
  Association.Associer(1, &V);
  ASSERT_TRUE(Association.PremiereCle(Cle));
  EXPECT_EQ(Cle, 1u);
  // Resetting ends the walk instead of rewinding it: CleSuivante fails until PremiereCle starts
  // another.
  Association.ReinitialiserIteration();
  EXPECT_FALSE(Association.CleSuivante(Cle));
  ASSERT_TRUE(Association.PremiereCle(Cle));
  ASSERT_TRUE(Association.CleSuivante(Cle));
  EXPECT_EQ(Cle, 2u);
  EXPECT_FALSE(Association.CleSuivante(Cle));
  EXPECT_FALSE(Association.CleSuivante(Cle));  // the walk has ended

  std::vector<uint32_t> Vues;
  // A callback that returns true stops the walk, and ParcourirPaires then returns true. This pass
  // sees key 1 alone and the next sees 1 and 2, which gives 1, 1, 2.
  EXPECT_TRUE(Association.ParcourirPaires([&](uint32_t C, TObjetInterfacable*) {
    Vues.push_back(C);
    return C == 1;
  }));
  EXPECT_FALSE(Association.ParcourirPaires([&](uint32_t C, TObjetInterfacable*) {
    Vues.push_back(C);
    return false;
  }));
  EXPECT_EQ(Vues, (std::vector<uint32_t>{1, 1, 2}));
}

TEST_F(Associations, SuppressionsDiffereesPendantUnParcours) {
  TAssociationCardinalObjet Association(true, false);
  TTemoin* X = new TTemoin("X");
  for (uint32_t Cle = 1; Cle <= 5; ++Cle)
    Association.Associer(Cle, Cle == 4 ? X : new TTemoin(std::to_string(Cle)));
  TTemoin Etranger("etranger");
  uint32_t Cle = 0;
  // Marking leaves the pairs in place, so the walk can go on to key 5. They go when
  // AppliquerSuppressions is called.
  for (bool Encore = Association.PremiereCle(Cle); Encore; Encore = Association.CleSuivante(Cle)) {
    if (Cle == 3) Association.MarquerASupprimer(3, nullptr);
    if (Cle == 4) Association.MarquerASupprimer(4, X);
    if (Cle == 5) Association.MarquerASupprimer(5, &Etranger);  // not its value: nothing removed
  }
  Association.MarquerASupprimer(9, nullptr);  // absent key
  EXPECT_EQ(Association.NombrePaires(), 5);
  EXPECT_EQ(Association.NombreSuppressions(), 4);
  // Of the four marks, two remove a pair: key 3, since a null value matches whatever the key
  // holds, and key 4, whose value is X. The marks on 5 and 9 match nothing, yet all four are used
  // up.
  EXPECT_EQ(Association.AppliquerSuppressions(), 2);
  EXPECT_EQ(Association.NombreSuppressions(), 0);
  EXPECT_EQ(Cles(Association), (std::vector<uint32_t>{1, 2, 5}));
  EXPECT_EQ(Liberes, (J{"3", "X"}));

  Association.MarquerASupprimer(1, nullptr);
  // Forgets the pending marks without applying them, so key 1 survives.
  Association.ViderSuppressions();
  EXPECT_EQ(Association.AppliquerSuppressions(), 0);
  EXPECT_EQ(Association.NombrePaires(), 3);
}

TEST_F(Associations, NomsDeClasseComparesOctetParOctet) {
  // The descriptors serve here only as two distinct addresses to store and find again.
  static constexpr TClasse A("A", nullptr, nullptr, nullptr, typeid(int));
  static constexpr TClasse B("B", nullptr, nullptr, nullptr, typeid(int));
  TAssociationStringClass Noms;
  Noms.Associer("TErreur", &A);
  Noms.Associer("terreur", &B);
  Noms.Associer("TErreurs", &A);
  Noms.Associer("\xC9tat", &B);  // a Windows-1252 byte above 0x7F sorts after ASCII
  EXPECT_EQ(Noms.GetValeur("TErreur"), &A);
  EXPECT_EQ(Noms.GetValeur("terreur"), &B);
  EXPECT_EQ(Noms.GetValeur("TERREUR"), nullptr);
  std::vector<std::string> Ordre;
  Noms.ParcourirPaires([&](const std::string& Cle, const TClasse*) {
    Ordre.push_back(Cle);
    return false;
  });
  // A prefix precedes the longer name, and 'T' (0x54) precedes 't' (0x74). Byte 0xC9 comes last
  // only if bytes are compared as unsigned.
  EXPECT_EQ(Ordre, (std::vector<std::string>{"TErreur", "TErreurs", "terreur", "\xC9tat"}));
  Noms.Associer("TErreur", nullptr);
  EXPECT_EQ(Noms.NombrePaires(), 3);
}

TEST_F(Associations, AbonnementsParListesDEvenements) {
  TAssociationObjetTypeListeEventId Abonnements;
  TObjetInterfacable X, Y;
  Abonnements.Associer(&X, {5, 7});
  Abonnements.Associer(&Y, {-1});
  EXPECT_EQ(Abonnements.GetValeur(&X), (TypeListeEventId{5, 7}));
  Abonnements.Associer(&X, {7, 5});  // equal lists: unchanged
  EXPECT_EQ(Abonnements.GetValeur(&X), (TypeListeEventId{5, 7}));
  Abonnements.Associer(&X, {});  // the empty list removes the subscriber
  EXPECT_EQ(Abonnements.NombrePaires(), 1);
  // An absent subscriber reads as an empty list. Since associating an empty list removes the pair,
  // the two cases cannot be confused.
  EXPECT_EQ(Abonnements.GetValeur(&X), TypeListeEventId{});
  // The shorter {5} comes before {5, 7}; between lists of equal length, 9 against 7 decides.
  EXPECT_EQ(ComparaisonsObjetTypeListeEventId::ComparerValeurs({5}, {5, 7}), -1);
  EXPECT_EQ(ComparaisonsObjetTypeListeEventId::ComparerValeurs({5, 7}, {5}), 1);
  EXPECT_EQ(ComparaisonsObjetTypeListeEventId::ComparerValeurs({5, 9}, {5, 7}), 1);
}

struct ComparaisonsEntiers {
  static int ComparerCles(uint32_t A, uint32_t B) { return ComparerOrdonnes(A, B); }
  static int ComparerValeurs(uint32_t A, uint32_t B) { return ComparerOrdonnes(A, B); }
};

// Repeated keys, filled through the inner insertion as a descendant would (Associer never adds a
// second pair to a key); owned values are noted when released.
class TAssociationMultiple : public _TEMPLATE_ASSOC<uint32_t, uint32_t, ComparaisonsEntiers> {
 public:
  TAssociationMultiple() : _TEMPLATE_ASSOC(0, false, true, true) {}
  // Vider has to be called here: once a base destructor runs, the virtual call no longer reaches
  // this class's LibererValeur, and Liberees is already destroyed.
  ~TAssociationMultiple() override { Vider(); }
  void Ajouter(uint32_t Cle, uint32_t Valeur) {
    int32_t Position;
    // The search is used only for the position it sets. Its result is ignored, so a pair that is
    // already present is inserted again.
    RechercherPaire(Cle, Valeur, Position);
    AjouterPaire(Cle, Valeur, Position);
  }
  std::vector<uint32_t> Liberees;

 protected:
  void LibererValeur(uint32_t& Valeur) override {
    Liberees.push_back(Valeur);
    Valeur = 0;
  }
};

TEST_F(Associations, ClesRepetees) {
  TAssociationMultiple Association;
  // Sorted by key then value: (1,10), (1,10), (1,20), (2,5), (3,10). Three pairs share the value
  // 10.
  for (auto [Cle, Valeur] : {std::pair{1u, 10u}, {1u, 20u}, {2u, 5u}, {1u, 10u}, {3u, 10u}})
    Association.Ajouter(Cle, Valeur);
  EXPECT_EQ(Association.NombrePaires(), 5);
  EXPECT_EQ(Association.NombreCles(), 3);
  int32_t Position;
  ASSERT_TRUE(Association.RechercherCle(1, Position));
  EXPECT_EQ(Position, 0);  // the first pair of the key
  EXPECT_EQ(Association.GetValeur(1), 10u);
  std::vector<uint32_t> Cles;
  uint32_t Cle = 0;
  for (bool Encore = Association.PremiereCle(Cle); Encore; Encore = Association.CleSuivante(Cle))
    Cles.push_back(Cle);
  EXPECT_EQ(Cles, (std::vector<uint32_t>{1, 2, 3}));

  // One of the two identical pairs (1, 10): 10 is still held, nothing is released.
  Association.MarquerASupprimer(1, 10);
  EXPECT_EQ(Association.AppliquerSuppressions(), 1);
  EXPECT_TRUE(Association.Liberees.empty());
  // Takes away the remaining (1,10) and (1,20). 20 has no other holder and is released, while 10
  // is still held by key 3.
  EXPECT_EQ(Association.SupprimerCle(1), 2);
  EXPECT_EQ(Association.Liberees, (std::vector<uint32_t>{20}));
  Association.Vider();  // each distinct value once, in value order
  EXPECT_EQ(Association.Liberees, (std::vector<uint32_t>{20, 5, 10}));
}

}  // namespace
