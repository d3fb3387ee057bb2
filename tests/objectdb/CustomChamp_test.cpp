/*
 * Checks thirteen champ classes against one shared contract, then looks at single behaviours on a
 * few of them, TChampInteger above all. The typed tests hold no expected values: they take them
 * from the specialisation of Cas for the class under test. Champs are made without a table, so
 * cells are addressed directly by index from 0. Two ideas run through the tests: an empty cell is
 * distinct from one that holds the default value, and a position, which counts filled cells, is
 * distinct from an index.
 */
#include "objectdb/CustomChamp.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "objectdb/ChampBooleen.h"
#include "objectdb/ChampCardinal.h"
#include "objectdb/ChampDouble.h"
#include "objectdb/ChampDuree.h"
#include "objectdb/ChampInt64.h"
#include "objectdb/ChampInteger.h"
#include "objectdb/ChampInterface.h"
#include "objectdb/ChampObject.h"
#include "objectdb/ChampReal.h"
#include "objectdb/ChampSingle.h"
#include "objectdb/ChampString.h"
#include "objectdb/ChampTDateTime.h"
#include "objectdb/ChampWideString.h"

namespace {

// A champ outside any table, as the tests of the champs make them.
template <class T>
T Champ(std::string Nom = "Champ", bool LibererElements = false) {
  int32_t Capacite = 0;
  // Returned as a temporary, the champ is built directly in the caller's variable, so the champ
  // classes need no copy or move constructor.
  return T(std::move(Nom), nullptr, Capacite, 0, LibererElements);
}

// The comparison is exact, even for floating-point values, whereas the champs' own comparison may
// allow a tolerance.
template <class V>
bool Identiques(const V& A, const V& B) {
  return A == B;
}
// Not being a template, this overload is preferred for TypeDureeStockee; both fields have to
// match.
bool Identiques(const TypeDureeStockee& A, const TypeDureeStockee& B) {
  return A.Jours == B.Jours && A.Reserve == B.Reserve;
}

// What differs from one member to the next: its type names, its default value, two values and the
// sign of the first against the second, one value and its text.
template <class T>
struct Cas;

template <>
struct Cas<TChampBooleen> {
  static inline const std::vector<std::string> Types{"BOOLEAN"};
  // False sorts before true, hence the -1 below.
  static inline const TypeBooleen Defaut = false, A = false, B = true, ValeurTexte = true;
  static constexpr int Ordre = -1;
  static constexpr const char* Texte = "True";
};
template <>
struct Cas<TChampCardinal> {
  // The order of the names counts: the first is the one NomType must return, the others are only
  // accepted.
  static inline const std::vector<std::string> Types{"CARDINAL", "LONGCARD", "UINT32"};
  // B does not fit in a signed 32-bit integer. Read as signed it would be -294967296, and 1
  // against it would give 1 instead of -1.
  static inline const uint32_t Defaut = 0, A = 1, B = 4000000000u, ValeurTexte = 4000000000u;
  static constexpr int Ordre = -1;  // unsigned
  static constexpr const char* Texte = "4000000000";
};
template <>
struct Cas<TChampDouble> {
  static inline const std::vector<std::string> Types{"Double"};
  // A and B are different doubles, 1e-10 apart, so an exact comparison would give -1.
  static inline const double Defaut = 0, A = 1.0, B = 1.0 + 1e-10, ValeurTexte = 2.5;
  static constexpr int Ordre = 0;  // within 1e-9
  static constexpr const char* Texte = "2,5";
};
template <>
struct Cas<TChampDuree> {
  static inline const std::vector<std::string> Types{"TypeDureeStockee"};
  // The value counts days: 0.25 * 24 gives the 6 hours of the text. The number is written with a
  // point here, while TChampDouble writes a comma.
  static inline const TypeDureeStockee Defaut{}, A{1.0}, B{2.0}, ValeurTexte{0.25};
  static constexpr int Ordre = -1;
  static constexpr const char* Texte = "0.25 soit 6 heures";
};
template <>
struct Cas<TChampInt64> {
  static inline const std::vector<std::string> Types{"Int64"};
  // The low 32 bits of -(1 << 40) are all zero. A value cut to 32 bits would become 0, which still
  // sorts before 1, so it is the text that would reveal the loss.
  static inline const int64_t Defaut = 0, A = -(int64_t{1} << 40), B = 1, ValeurTexte = -(int64_t{1} << 40);
  static constexpr int Ordre = -1;
  static constexpr const char* Texte = "-1099511627776";
};
template <>
struct Cas<TChampInteger> {
  static inline const std::vector<std::string> Types{"INTEGER", "Int32", "TypeNumeroArticle"};
  // The one case whose first value is the greater. Compared as unsigned, -5 would become
  // 4294967291 and the sign would turn to -1.
  static inline const int32_t Defaut = 0, A = 3, B = -5, ValeurTexte = -5;
  static constexpr int Ordre = 1;
  static constexpr const char* Texte = "-5";
};
template <>
struct Cas<TChampReal> {
  static inline const std::vector<std::string> Types{"Real"};
  // The gap of 1e-7 is wider than the 1e-9 that TChampDouble allows, but relative to 1e6 it is
  // only about 1e-13, so the two count as equal.
  static inline const double Defaut = 0, A = 1e6, B = 1e6 + 1e-7, ValeurTexte = 1e20;
  static constexpr int Ordre = 0;  // within the relative tolerance
  static constexpr const char* Texte = "1E20";
};
template <>
struct Cas<TChampSingle> {
  static inline const std::vector<std::string> Types{"Single"};
  // 0.1 has no exact binary form. Widened from float to double, it shows the float's rounding
  // error in the text.
  static inline const float Defaut = 0, A = 0.5f, B = 0.75f, ValeurTexte = 0.1f;
  static constexpr int Ordre = -1;
  static constexpr const char* Texte = "0,100000001490116";  // widened
};
template <>
struct Cas<TChampString> {
  static inline const std::vector<std::string> Types{"STRING"};
  // Bytewise, 'a' (97) comes after 'A' (65) and the result would be 1; with case ignored, the
  // third letter decides, c before d.
  static inline const std::string Defaut, A = "abc", B = "ABD", ValeurTexte = "Caf\xE9";
  static constexpr int Ordre = -1;  // case ignored
  static constexpr const char* Texte = "Caf\xE9";
};
template <>
struct Cas<TChampTDateTime> {
  static inline const std::vector<std::string> Types{"TDateTime"};
  // Near 45000 neighbouring doubles are about 7.3e-12 apart, so B is the very next double after A
  // and even a tiny tolerance would give 0. In ValeurTexte the whole part is the day and the half
  // is noon.
  static inline const double Defaut = 0, A = 45000.0, B = 45000.0 + 1e-11, ValeurTexte = 45000.5;
  static constexpr int Ordre = -1;  // exact
  static constexpr const char* Texte = "15/03/2023 12:00:00";
};
template <>
struct Cas<TChampWideString> {
  // The text is narrower than the value: each accented letter is one 16-bit unit in the value and
  // one byte in the text.
  static inline const std::u16string Defaut, A = u"abc", B = u"ABD", ValeurTexte = u"\u00e9t\u00e9";
  static inline const std::vector<std::string> Types{"WideString"};
  static constexpr int Ordre = -1;
  static constexpr const char* Texte = "\xE9t\xE9";  // in Windows-1252
};
// Static objects whose addresses the next two cases store. The typed tests leave LibererElements
// false; a champ owning its elements would try to free them.
TObjetInterfacable UnObjet, UnAutreObjet;
template <>
struct Cas<TChampInterface> {
  static inline const std::vector<std::string> Types{"IInterface"};
  static inline IInterface* const Defaut = nullptr;
  static inline IInterface* const A = &UnObjet;
  static inline IInterface* const B = &UnAutreObjet;
  static inline IInterface* const ValeurTexte = &UnObjet;
  // A and B point to different objects, yet compare equal; the text is likewise the type name and
  // not something about the object.
  static constexpr int Ordre = 0;  // every two equal
  static constexpr const char* Texte = "IInterface";
};
template <>
struct Cas<TChampObject> {
  static inline const std::vector<std::string> Types{"TOBJECT"};
  // The default is a null pointer, but a cell that stores it still counts as filled: EstNul tells
  // whether the cell holds a value, not whether that value is null.
  static inline TObjetInterfacable* const Defaut = nullptr;
  static inline TObjetInterfacable* const A = nullptr;  // null first
  static inline TObjetInterfacable* const B = &UnObjet;
  static inline TObjetInterfacable* const ValeurTexte = &UnObjet;
  static constexpr int Ordre = -1;
  static constexpr const char* Texte = "objet";
};

template <class T>
class Membres : public testing::Test {};
using LesMembres = testing::Types<TChampBooleen, TChampCardinal, TChampDouble, TChampDuree, TChampInt64, TChampInteger,
                                  TChampReal, TChampSingle, TChampString, TChampTDateTime, TChampWideString,
                                  TChampInterface, TChampObject>;
// Cas has no general definition, so a class added to the list without its own specialisation does
// not compile.
TYPED_TEST_SUITE(Membres, LesMembres);

TYPED_TEST(Membres, NomsDeTypeOrdreEtTexte) {
  using C = Cas<TypeParam>;
  EXPECT_EQ(TypeParam::TypesAcceptes(), C::Types);
  auto Ch = Champ<TypeParam>();
  EXPECT_EQ(Ch.NomType(), C::Types.front());
  // Addresses are compared: the champ must return the one class object that ClasseChampDe gives
  // for its type.
  EXPECT_EQ(&Ch.ClasseChamp(), &ClasseChampDe<TypeParam>());
  EXPECT_TRUE(Identiques(TypeParam::Defaut(), C::Defaut));

  Ch.Put(0, C::B);
  // The sign is that of the value passed in against the cell, not the reverse: here A against the
  // B just stored in cell 0.
  EXPECT_EQ(Ch.ComparerValeur(C::A, 0, 0, 0), C::Ordre);
  Ch.Put(1, C::ValeurTexte);
  EXPECT_EQ(Ch.Texte(1), C::Texte);
}

// A new row holds the default value; after SupprimerValeur it is empty, and no longer the default.
TYPED_TEST(Membres, NouvelleLigneEtSuppression) {
  auto Ch = Champ<TypeParam>();
  // Starting at 2 leaves cells 0 and 1 empty. That is why NombreValeurs is 1 and not 3, and why
  // the first free index is 0.
  Ch.InitialiserPourNouvelArticle(2);
  EXPECT_TRUE(Identiques(Ch.Valeur(2), Cas<TypeParam>::Defaut));
  EXPECT_FALSE(Ch.EstNul(2));
  EXPECT_TRUE(Ch.EstValeurParDefaut(2));
  EXPECT_EQ(Ch.NombreValeurs(), 1);
  EXPECT_TRUE(Ch.EstNul(1));        // never written
  EXPECT_TRUE(Ch.EstNul(1 << 20));  // beyond the cells
  EXPECT_TRUE(Ch.EstNul(-1));
  EXPECT_EQ(Ch.PremierIndiceLibre(), 0);

  EXPECT_TRUE(Ch.SupprimerValeur(2));
  EXPECT_TRUE(Ch.EstNul(2));
  EXPECT_FALSE(Ch.EstValeurParDefaut(2));
  // -2 lies outside the usual -1, 0 and 1 and means that the cell is empty. Even the default value
  // does not compare equal to an empty cell.
  EXPECT_EQ(Ch.ComparerValeur(TypeParam::Defaut(), 2, 0, 0), -2);
  // The result tells whether there was a value to remove, so a second call on the same cell gives
  // false.
  EXPECT_FALSE(Ch.SupprimerValeur(2));
  EXPECT_EQ(Ch.NombreValeurs(), 0);
}

// Records the events a champ publishes.
class TEcoute : public TObjetAbonne {
 public:
  // Kept in order of arrival, repeats included, so that its size is the number of events received.
  std::vector<TypeEventId> Recus;
  bool Recevoir(TObjetInterfacable*, TypeEventId Id, TObjetInterfacable* Parametre) override {
    EXPECT_EQ(Parametre, nullptr);
    Recus.push_back(Id);
    return true;
  }
};

TEST(Champ, SeulesCopierValeurEtSupprimerValeurPublient) {
  auto Source = Champ<TChampInteger>("Source");
  Source.Put(0, 42);
  // One row for each operation, with the number of events expected from a single call. The lambdas
  // capture nothing, which lets them convert to plain function pointers.
  const struct {
    const char* Operation;
    void (*Faire)(TChampInteger& Ch, const TChampInteger& Source);
    size_t Evenements;
  } Cas[] = {
      {"Put", [](TChampInteger& Ch, const TChampInteger&) { Ch.Put(1, 7); }, 0},
      {"Reinitialiser", [](TChampInteger& Ch, const TChampInteger&) { Ch.Reinitialiser(1); }, 0},
      {"InitialiserPourNouvelArticle",
       [](TChampInteger& Ch, const TChampInteger&) { Ch.InitialiserPourNouvelArticle(1); }, 0},
      {"Ajouter", [](TChampInteger& Ch, const TChampInteger&) { Ch.Ajouter(7); }, 0},
      {"Retirer", [](TChampInteger& Ch, const TChampInteger&) { Ch.Retirer(0); }, 0},
      {"Vider", [](TChampInteger& Ch, const TChampInteger&) { Ch.Vider(); }, 0},
      {"LireValeur", [](TChampInteger& Ch, const TChampInteger&) { Ch.LireValeur(1, TParametreInteger()); }, 0},
      {"CopierValeur", [](TChampInteger& Ch, const TChampInteger& S) { Ch.CopierValeur(S, 0, 1); }, 1},
      {"SupprimerValeur", [](TChampInteger& Ch, const TChampInteger&) { Ch.SupprimerValeur(0); }, 1},
      // Even when the cell was already empty.
      {"SupprimerValeur vide", [](TChampInteger& Ch, const TChampInteger&) { Ch.SupprimerValeur(5); }, 1},
  };
  for (const auto& C : Cas) {
    auto Ch = Champ<TChampInteger>();
    // Written before the subscription, so it cannot be counted; it gives the operations on cell 0
    // a value to work on.
    Ch.Put(0, 1);
    // Champ and listener are new for each row, so counts do not add up across rows. Being declared
    // after the champ, the listener is destroyed before it.
    TEcoute Ecoute;
    Ecoute.SAbonnerA(&Ch, {Ch.EvenementModification()});
    C.Faire(Ch, Source);
    EXPECT_EQ(Ecoute.Recus.size(), C.Evenements) << C.Operation;
    for (TypeEventId Id : Ecoute.Recus) EXPECT_EQ(Id, Ch.EvenementModification()) << C.Operation;
  }
}

TEST(Champ, SansTableNumeroZeroEtEvenementPropre) {
  auto A = Champ<TChampInteger>("A");
  auto B = Champ<TChampString>("B");
  EXPECT_EQ(A.Nom(), "A");
  EXPECT_EQ(A.Table(), nullptr);
  EXPECT_EQ(A.Numero(), 0);
  EXPECT_GT(A.EvenementModification(), 0);
  // Event numbers grow with each champ made, so two champs never share one here and a listener can
  // tell them apart.
  EXPECT_GT(B.EvenementModification(), A.EvenementModification());
  EXPECT_FALSE(A.EstCalcule());
  EXPECT_FALSE(A.CalculInvalide());
  EXPECT_EQ(A.InfosAccesPourChamp(), nullptr);
  // Cell 0 was never written. The answer is true although EstCalcule is false, so the two
  // questions are independent.
  EXPECT_TRUE(A.DoitCalculer(0));
  EXPECT_FALSE(A.EstReference());
  EXPECT_TRUE(EstReferenceNulle(A.Reference(0)));
  EXPECT_TRUE(A.ApresModificationValeur(0));

  // A value stored as computed is no longer to compute.
  A.StockerValeurCalculee(9, 4);
  EXPECT_FALSE(A.DoitCalculer(4));
  EXPECT_EQ(A.Valeur(4), 9);

  TCustomChamp::DefinirNom(A, "Renomme");
  EXPECT_EQ(A.Nom(), "Renomme");
}

TEST(Champ, RechercheDepuisMaxInt) {
  auto Ch = Champ<TChampInteger>();
  // No cell is empty, so position and index are the same number throughout this test.
  for (int32_t i = 0; i < 5; ++i) Ch.Put(i, i % 2 == 0 ? 8 : 3);  // 8 3 8 3 8
  int32_t Indice = -1;
  const struct {
    bool Arriere;
    int32_t Valeur, Depuis;
    bool Trouve;
    int32_t Indice;
  } Cas[] = {
      {false, 8, MaxInt, true, 0},  // from the start
      {false, 8, 0, true, 2},       // after position 0
      {false, 3, 3, false, MaxInt},
      {false, 5, MaxInt, false, MaxInt},  // absent
      {true, 8, MaxInt, true, 4},         // from the end
      {true, 8, 4, true, 2},              // before position 4
      {true, 5, MaxInt, false, MaxInt},
  };
  for (const auto& C : Cas) {
    // The starting position itself is excluded. Value 3 sits at positions 1 and 3; searching
    // forward after 3 leaves only position 4, which holds 8, so nothing is found. MaxInt as start
    // means the whole champ, in either direction.
    const bool Trouve = C.Arriere ? Ch.RechercherArriere(C.Valeur, Indice, C.Depuis)
                                  : Ch.Rechercher(C.Valeur, Indice, C.Depuis);
    EXPECT_EQ(Trouve, C.Trouve) << C.Valeur << " depuis " << C.Depuis;
    // Indice keeps its value from one row to the next, so this also shows that a failed search
    // overwrites it with MaxInt.
    EXPECT_EQ(Indice, C.Indice) << C.Valeur << " depuis " << C.Depuis;
  }
}

TEST(Champ, ComparerCopierEtValeursTypees) {
  auto A = Champ<TChampString>("A");
  auto B = Champ<TChampString>("B");
  A.Put(0, "b");
  B.Put(3, "A");
  // The other champ's index comes first, this champ's own index second, and the sign is that of
  // the other champ's value against this one's.
  EXPECT_EQ(A.Comparer(B, 3, 0, 0, 0), -1);  // B's "A" against A's "b"
  EXPECT_EQ(B.Comparer(A, 0, 3, 0, 0), 1);
  EXPECT_EQ(A.Comparer(B, 3, 1, 0, 0), -2);  // empty cell

  // Source index, then destination index: cell 3 of B goes to cell 5 of A.
  A.CopierValeur(B, 3, 5);
  EXPECT_EQ(A.Valeur(5), "A");
  A.CopierValeur(A, 0, 6);  // from itself
  EXPECT_EQ(A.Valeur(6), "b");

  TParametreString Parametre;
  // The names are seen from the cell: EcrireValeur writes the cell into the parameter, LireValeur
  // fills the cell from the parameter.
  A.EcrireValeur(0, Parametre);
  EXPECT_EQ(Parametre.GetValeur(), "b");
  Parametre.SetValeur("lu");
  A.LireValeur(7, Parametre);
  EXPECT_EQ(A.Valeur(7), "lu");
  EXPECT_EQ(A.Texte(8), "");  // an index beyond the cells reads the zero value
}

TEST(Champ, UnAutreTypeEstRefuse) {
  auto Entiers = Champ<TChampInteger>();
  auto Cardinaux = Champ<TChampCardinal>();
  Entiers.Put(0, 1);
  Cardinaux.Put(0, 1);
  TArrayOfString Chaines;
  TParametreCardinal Parametre;
  // Integer and Cardinal are both 32 bits wide and the value 1 fits either, but no conversion is
  // tried: the type itself must match.
  EXPECT_THROW(Entiers.Comparer(Cardinaux, 0, 0, 0, 0), std::bad_cast);
  EXPECT_THROW(Entiers.CopierValeur(Cardinaux, 0, 1), std::bad_cast);
  EXPECT_THROW(Entiers.CopierDansTableau(0, Chaines, 0), std::bad_cast);
  EXPECT_THROW(Entiers.EcrireValeur(0, Parametre), std::bad_cast);
  EXPECT_THROW(Entiers.LireValeur(0, Parametre), std::bad_cast);
  EXPECT_THROW(Entiers.Assigner(Cardinaux, nullptr, nullptr, nullptr, nullptr), std::bad_cast);
  // The refusal comes before any change. Had CopierValeur touched cell 1 first, the count would be
  // 2.
  EXPECT_EQ(Entiers.NombreValeurs(), 1);
  EXPECT_EQ(Chaines.GetNombreElements(), 0);
}

TEST(Champ, TableauxDeValeurs) {
  auto Ch = Champ<TChampDouble>();
  Ch.Put(0, 1.5);
  Ch.Put(1, 2.5);
  std::unique_ptr<TCustomArray> Tableau = Ch.CreerTableauValeurs(3);
  auto& Doubles = dynamic_cast<TArrayOfDouble&>(*Tableau);
  EXPECT_EQ(Doubles.GetNombreElements(), 3);
  EXPECT_EQ(Doubles.GetElementsParPage(), 32);
  EXPECT_TRUE(Doubles.GetDynamique());
  Ch.CopierDansTableau(0, Doubles, 1);  // replaces position 1
  // Position 9 is past the three elements, so the value lands at position 3 with no gap filled in
  // between, and the array ends with four elements.
  Ch.CopierDansTableau(1, Doubles, 9);  // appended
  const std::vector<double> Attendu{0.0, 1.5, 0.0, 2.5};
  ASSERT_EQ(Doubles.GetNombreElements(), 4);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Doubles.GetElement(i), Attendu[static_cast<size_t>(i)]) << i;
  // A negative size gives an empty array rather than an error.
  EXPECT_EQ(Ch.CreerTableauValeurs(-1)->GetNombreElements(), 0);
}

TEST(Champ, InterfaceDesValeurs) {
  auto Ch = Champ<TChampInteger>();
  // The interface depends on the value type: the same champ answers for int32_t and returns null
  // for uint32_t below.
  auto* Interface = Interroger<_CHAMP_INTERFACE_<int32_t>>(&Ch);
  ASSERT_NE(Interface, nullptr);
  EXPECT_EQ(Interface->Ajouter(4), 0);
  Interface->Put(3, 6);
  EXPECT_EQ(Interface->NombreValeurs(), 2);
  EXPECT_EQ(Interface->Valeur(3), 6);
  int32_t Indice = 0;
  EXPECT_TRUE(Interface->Rechercher(6, Indice, MaxInt));
  EXPECT_EQ(Indice, 1);  // a position: cells 1 and 2 are empty
  EXPECT_EQ(Interroger<_CHAMP_INTERFACE_<uint32_t>>(&Ch), nullptr);
}

TEST(Champ, Trace) {
  auto Ch = Champ<TChampInteger>("Numero");
  Ch.Put(0, 5);
  TCustomTraceur Traceur;
  const std::string Trace = Ch.Tracer(false, &Traceur);
  // With a start of 0, rfind can only match at the very beginning, so this tests a prefix; the
  // next check accepts a match anywhere.
  EXPECT_EQ(Trace.rfind("TChampInteger\r\n  TArrayOfInteger\r\n", 0), 0u) << Trace;
  EXPECT_NE(Trace.find("    INTEGER\r\n      Valeur = 5\r\n"), std::string::npos) << Trace;
  EXPECT_EQ(Ch.Decrire(), Ch.Tracer(false, nullptr));
  // Turning tracing off empties both texts, but the champ still answers when asked for ITracable.
  Ch.SetTracable(false);
  EXPECT_EQ(Ch.Tracer(false, &Traceur), "");
  EXPECT_EQ(Ch.Decrire(), "");
  EXPECT_NE(Interroger<ITracable>(&Ch), nullptr);
}

TEST(ChampObject, UnObjetTemporaireQuitteLeRamasseMiettesQuandLeChampLePossede) {
  auto Possede = Champ<TChampObject>("Objets", true);
  auto* Valeur = new TParametreInteger("temporaire", true);
  ASSERT_TRUE(Valeur->EstTemporaire());
  // Storing the object in an owning champ clears its temporary mark. If the mark stayed, the
  // object would have two owners and could be freed twice.
  Possede.Put(0, Valeur);
  EXPECT_FALSE(Valeur->EstTemporaire());  // freed by the champ only

  auto Reference = Champ<TChampObject>("References", false);
  // A local object, which a champ must not free. This champ was made without ownership, so it
  // leaves the mark as it was.
  TParametreInteger Temporaire("reste", true);
  Reference.Put(0, &Temporaire);
  EXPECT_TRUE(Temporaire.EstTemporaire());
}

// The factory's zero state: usable, stored, no event of its own.
TEST(Champ, EtatZeroDeLaFabrique) {
  std::unique_ptr<TObjetInterfacable> Objet = ClasseDe<TChampString>().Creer();
  auto* Ch = dynamic_cast<TChampString*>(Objet.get());
  ASSERT_NE(Ch, nullptr);
  EXPECT_EQ(Ch->Nom(), "");
  // Champs made with a name get a number above 0; 0 here stands for no event.
  EXPECT_EQ(Ch->EvenementModification(), 0);
  EXPECT_EQ(Ch->NombreValeurs(), 0);
  Ch->Put(2, "x");
  EXPECT_EQ(Ch->Valeur(2), "x");
}

}  // namespace
