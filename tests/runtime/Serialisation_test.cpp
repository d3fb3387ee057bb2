/*
 * Fixes the exact bytes that the binary formatters write, then checks that reading restores the
 * values and refuses damaged input. An object is stored as its class name, the name of its format
 * or NIL, and its data; reading looks both names up, so the fixture registers the test classes
 * first. TBinaryFormatterWithSize differs from TBinaryFormatter in blocks and streams, which it
 * precedes with an Int32 size. A formatter built without a stream keeps its bytes in memory and
 * must be moved back to position 0 before they are read. Strict mode turns short transfers into
 * exceptions.
 */
#include "runtime/Serialisation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "runtime/Tracable.h"
#include "tests/runtime/FormeOctets.h"
#include "tests/runtime/RegistresSauves.h"

namespace {

// The bytes a formatter of the given kind writes.
template <class TFormatter = TBinaryFormatter>
Octets Ecrit(const std::function<void(IFormatter&)>& Ecriture) {
  TFormatter Formatter;
  Ecriture(Formatter);
  // The cast holds because a formatter built without a stream writes into a memory stream. The
  // bytes are returned by value, as that stream does not outlive the function's formatter.
  return static_cast<const TFluxMemoire&>(Formatter.Flux()).Octets();
}

// A tree node with a name, written as the name, the child count and each child.
class TNoeudEssai : public TCustomSerializable, public _TDELEGUE_TRACABLE_<TNoeudEssai> {
  KY_CLASSE(TNoeudEssai, TCustomSerializable)
 public:
  explicit TNoeudEssai(std::string Nom = "") : Nom(std::move(Nom)) {}
  // Returns the new child, still owned by this node, so that calls can be chained into a deeper
  // tree. The pointer stays valid when more children are added, since the vector moves only the
  // unique_ptr and not the node.
  TNoeudEssai* Ajouter(std::string NomEnfant) {
    Enfants.push_back(std::make_unique<TNoeudEssai>(std::move(NomEnfant)));
    return Enfants.back().get();
  }

  // Parametre is passed on to each child; without that, a format given for the root would not
  // reach the rest of the tree.
  void Ecrire(IFormatter& Formatter, const TClasse* Parametre) override {
    Formatter.EcrireChaine(Nom);
    // The count goes before the children because Lire has no other way to know where they end.
    Formatter.EcrireEntier(static_cast<int32_t>(Enfants.size()));
    for (auto& Enfant : Enfants) Formatter.EcrireObjet(Enfant.get(), Parametre);
  }
  void Lire(IFormatter& Formatter, const TClasse*) override {
    Formatter.LireChaine(Nom);
    int32_t Nombre = 0;
    Formatter.LireEntier(Nombre);
    // Drops the children the node already had, so reading into a used node does not mix two trees.
    Enfants.clear();
    // The count comes from the stream and nothing is reserved from it. A count of INT32_MAX with
    // no data behind it ends at the first LireObjet, which throws.
    for (int32_t i = 0; i < Nombre; ++i) {
      // Each level of the tree goes through LireObjet again, which is where the limit on depth
      // applies.
      std::unique_ptr<TObjetInterfacable> Objet = Formatter.LireObjet();
      auto* Enfant = dynamic_cast<TNoeudEssai*>(Objet.get());
      // Covers a null object as well as one of another class. Objet still owns what was read at
      // this point, so the exception frees it.
      if (!Enfant) throw std::bad_cast();
      // Ownership is given up only once the type is known; the node's own list takes it on the
      // next line.
      Objet.release();
      Enfants.emplace_back(Enfant);
    }
  }
  std::string TracerProprietes(TCustomTraceur* Traceur) const override {
    return Traceur->TracerValeur("Nom", Nom);
  }
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override {
    std::string Texte;
    for (const auto& Enfant : Enfants) Texte += Enfant->Tracer(Complet, Traceur);
    return Texte;
  }

  std::string Nom;
  std::vector<std::unique_ptr<TNoeudEssai>> Enfants;
};

// One Int32 field, which its constructor sets to 42 and Lire does not restore: read back with "NIL"
// as the format, the object is built in its zero state by its factory.
class TEtatZeroEssai : public TCustomSerializable {
  KY_CLASSE_FABRIQUE(TEtatZeroEssai, TCustomSerializable, &TEtatZeroEssai::CreerVide)
 public:
  TEtatZeroEssai() : Valeur(42) {}
  // Undoes the 42 set by the constructor, so an object built here can be told from one that was
  // merely constructed. The caller owns the result.
  static TObjetInterfacable* CreerVide() {
    auto* Objet = new TEtatZeroEssai();
    Objet->Valeur = 0;
    return Objet;
  }
  int32_t Valeur;
  // The only field that goes through the stream; Valeur stays as the construction left it.
  int32_t Lu = 0;
  void Ecrire(IFormatter& Formatter, const TClasse*) override { Formatter.EcrireEntier(Lu); }
  void Lire(IFormatter& Formatter, const TClasse*) override { Formatter.LireEntier(Lu); }
};

// A counter whose own form is an Int32, and a format that writes it as a 16-bit word.
class TCompteurEssai : public TCustomSerializable {
  KY_CLASSE(TCompteurEssai, TCustomSerializable)
 public:
  int32_t Valeur = 0;
  void Ecrire(IFormatter& Formatter, const TClasse*) override { Formatter.EcrireEntier(Valeur); }
  void Lire(IFormatter& Formatter, const TClasse*) override { Formatter.LireEntier(Valeur); }
};

class TFormatMotEssai : public TCustomFormatSerialisation {
  KY_CLASSE(TFormatMotEssai, TCustomFormatSerialisation)
 public:
  // The reference cast throws for an object of another class. Only the low 16 bits are kept:
  // 0x0102 is written as 02 01, and 65537 would come back as 1.
  void Ecrire(TObjetInterfacable* Objet, IFormatter& Formatter) override {
    Formatter.EcrireMot(static_cast<uint16_t>(dynamic_cast<TCompteurEssai&>(*Objet).Valeur));
  }
  void Lire(TObjetInterfacable* Objet, IFormatter& Formatter) override {
    uint16_t Mot = 0;
    Formatter.LireMot(Mot);
    dynamic_cast<TCompteurEssai&>(*Objet).Valeur = Mot;
  }
  // Builds the object through the factory of its class and then fills it with Lire, so both ways
  // of reading share one layout. The unique_ptr frees the object if Lire throws.
  std::unique_ptr<TObjetInterfacable> LireNouvelObjet(const TClasse& Classe, IFormatter& Formatter) override {
    std::unique_ptr<TObjetInterfacable> Objet = Classe.Creer();
    Lire(Objet.get(), Formatter);
    return Objet;
  }
};

// A serialisable class that forgot to declare its own run-time class.
class TOublieEssai : public TCompteurEssai {};

// Serialisable, but with no factory: it can be written, not read back by itself.
class TSansFabriqueEssai : public TCustomSerializable {
  KY_CLASSE_FABRIQUE(TSansFabriqueEssai, TCustomSerializable, nullptr)
};

// Registered like the others, so that its name is found on reading and the refusal comes from the
// class not being serialisable.
class TPasSerialisableEssai : public TObjetInterfacable {
  KY_CLASSE(TPasSerialisableEssai, TObjetInterfacable)
};

// A stream that takes at most Capacite bytes, as a full disk would.
class TFluxBorneEssai : public TFluxMemoire {
 public:
  explicit TFluxBorneEssai(size_t Capacite) : FCapacite(Capacite) {}
  size_t Ecrire(const void* Tampon, size_t Taille) override {
    // The inner min keeps the unsigned subtraction from wrapping when the position is past the
    // capacity. With a capacity of 6 and a position of 4 there are 2 bytes left, so an Int32 is
    // cut to 2.
    const size_t Place = FCapacite - std::min<size_t>(FCapacite, static_cast<size_t>(Position()));
    return TFluxMemoire::Ecrire(Tampon, std::min(Taille, Place));
  }

 private:
  size_t FCapacite;
};

class Serialisation : public testing::Test {
 protected:
  // Runs before each test, so the same classes are registered again and again in one process.
  Serialisation() {
    EnregistrerClasseSerialisable<TNoeudEssai>();
    EnregistrerClasseSerialisable<TEtatZeroEssai>();
    EnregistrerClasseSerialisable<TCompteurEssai>();
    EnregistrerClasseSerialisable<TFormatMotEssai>();
    EnregistrerClasseSerialisable<TSansFabriqueEssai>();
    EnregistrerClasseSerialisable<TPasSerialisableEssai>();
  }
};

// --- byte form -----------------------------------------------------------------------------------

TEST_F(Serialisation, FormeOctetParOctetDesValeurs) {
  struct Cas {
    const char* Nom;
    std::function<void(IFormatter&)> Ecriture;
    Octets Attendu;
  };
  const uint8_t Dix[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Numbers are little-endian. A text starts with an Int32 length, in bytes for EcrireChaine but
  // in 16-bit units for EcrireChaineUnicode: "ab" gives 2 and then four bytes. For the extended
  // -1.0 the leading mantissa bit is stored, hence 0x80, and the exponent 0x3FFF with the sign bit
  // makes 0xBFFF, written FF BF.
  const Cas Table[] = {
      {"objet nul", [](IFormatter& F) { F.EcrireObjet(nullptr); }, {3, 0, 0, 0, 'N', 'I', 'L'}},
      {"chaine vide", [](IFormatter& F) { F.EcrireChaine(""); }, {0, 0, 0, 0}},
      {"chaine", [](IFormatter& F) { F.EcrireChaine("abc"); }, {3, 0, 0, 0, 0x61, 0x62, 0x63}},
      {"chaine unicode", [](IFormatter& F) { F.EcrireChaineUnicode(u"ab"); }, {2, 0, 0, 0, 0x61, 0, 0x62, 0}},
      {"chaine unicode hors latin",
       [](IFormatter& F) { F.EcrireChaineUnicode(u"\u20AC"); },
       {1, 0, 0, 0, 0xAC, 0x20}},
      {"booleens", [](IFormatter& F) { F.EcrireBooleen(true), F.EcrireBooleen(false); }, {1, 0}},
      {"caractere et octets",
       [](IFormatter& F) { F.EcrireCaractere('A'), F.EcrireOctet(0xFE), F.EcrireShortInt(-2); },
       {0x41, 0xFE, 0xFE}},
      {"16 bits", [](IFormatter& F) { F.EcrireSmallInt(-2), F.EcrireMot(0x1234); }, {0xFE, 0xFF, 0x34, 0x12}},
      {"32 bits",
       [](IFormatter& F) { F.EcrireEntier(-2), F.EcrireCardinal(0x12345678); },
       {0xFE, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
      {"64 bits", [](IFormatter& F) { F.EcrireInt64(0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"double", [](IFormatter& F) { F.EcrireDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"etendu", [](IFormatter& F) { F.EcrireEtendu(-1.0L); }, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xBF}},
      {"bloc", [&](IFormatter& F) { F.EcrireBloc(Dix, 3); }, {1, 2, 3}},
  };
  for (const Cas& C : Table) EXPECT_EQ(Ecrit(C.Ecriture), C.Attendu) << C.Nom;

  // The sized formatter writes the same bytes, but for blocks and streams.
  for (const Cas& C : Table) {
    // The block is the one row where the two formatters differ; its sized form is checked below.
    if (std::string_view(C.Nom) != "bloc") {
      EXPECT_EQ(Ecrit<TBinaryFormatterWithSize>(C.Ecriture), C.Attendu) << C.Nom;
    }
  }
  EXPECT_EQ(Ecrit<TBinaryFormatterWithSize>([&](IFormatter& F) { F.EcrireBloc(Dix, 10); }),
            (Octets{10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  TFluxMemoire Source(Dix, 3);
  Source.SetPosition(2);  // streams are written whole, whatever their position
  EXPECT_EQ(Ecrit<TBinaryFormatterWithSize>([&](IFormatter& F) { F.EcrireFlux(Source); }),
            (Octets{3, 0, 0, 0, 1, 2, 3}));
  // The plain form has no size in front, so nothing in the bytes tells where the stream ends.
  EXPECT_EQ(Ecrit([&](IFormatter& F) { F.EcrireFlux(Source); }), (Octets{1, 2, 3}));
}

TEST_F(Serialisation, FormeDesObjetsSansEtAvecFormat) {
  TNoeudEssai Feuille("f");
  // NIL in the second place means that no format was used and the object wrote itself.
  EXPECT_EQ(Ecrit([&](IFormatter& F) { F.EcrireObjet(&Feuille); }),
            Ch("TNoeudEssai") + Ch("NIL") + Ch("f") + Int32(0));

  // The format given to the root is handed down to its children by the root's own Ecrire.
  TNoeudEssai Racine("r");
  Racine.Ajouter("e");
  // A child carries its own class and format names, just like the root; here no format was given,
  // so both have NIL.
  EXPECT_EQ(Ecrit([&](IFormatter& F) { F.EcrireObjet(&Racine); }), Ch("TNoeudEssai") + Ch("NIL") + Ch("r") +
                                                                       Int32(1) + Ch("TNoeudEssai") +
                                                                       Ch("NIL") + Ch("e") + Int32(0));

  TCompteurEssai Compteur;
  Compteur.Valeur = 0x0102;
  EXPECT_EQ(Ecrit([&](IFormatter& F) { F.EcrireObjet(&Compteur); }),
            Ch("TCompteurEssai") + Ch("NIL") + Int32(0x0102));
  // The same value takes two bytes instead of four, and the name of the format replaces NIL so
  // that a reader knows which layout to expect.
  EXPECT_EQ(Ecrit([&](IFormatter& F) { F.EcrireObjet(&Compteur, &ClasseDe<TFormatMotEssai>()); }),
            (Ch("TCompteurEssai") + Ch("TFormatMotEssai") + Octets{0x02, 0x01}));

  // An object that is not serialisable writes nothing.
  TPasSerialisableEssai Autre;
  EXPECT_EQ(Ecrit([&](IFormatter& F) { F.EcrireObjet(&Autre); }), Octets{});
}

// Both refusals are logic errors, thrown while writing, because the caller's code is at fault and
// not the data.
TEST_F(Serialisation, UnObjetDontLaClasseSeLiraitCommeSonParentEstRefuse) {
  TOublieEssai Oublie;
  // The object's run-time class is the inherited one, so its bytes would carry the name
  // TCompteurEssai and be read back as that class.
  EXPECT_THROW(Ecrit([&](IFormatter& F) { F.EcrireObjet(&Oublie); }), std::logic_error);
  TCompteurEssai Compteur;
  // The class passed as the format is serialisable but is not a format.
  EXPECT_THROW(Ecrit([&](IFormatter& F) { F.EcrireObjet(&Compteur, &ClasseDe<TCompteurEssai>()); }),
               std::logic_error);
}

// --- round trips ---------------------------------------------------------------------------------

template <class TFormatter>
void AllerRetourDeChaqueValeur() {
  const uint8_t Bloc[5] = {9, 8, 7, 6, 5};
  const uint8_t Contenu[3] = {'x', 'y', 'z'};
  // The length is given because the text holds a zero byte: built from the literal alone it would
  // stop after "a".
  const std::string Binaire("a\0b\xFF", 4);
  // NaN is left out of this list and checked apart, since it does not compare equal to itself.
  const long double Etendus[] = {0.0L,
                                 -0.0L,
                                 1.5L,
                                 -3.25e-300L,
                                 std::numeric_limits<long double>::max(),
                                 std::numeric_limits<long double>::denorm_min(),
                                 std::numeric_limits<long double>::infinity()};
  TFormatter Ecrivain;
  Ecrivain.EcrireBooleen(true);
  Ecrivain.EcrireBooleen(false);
  Ecrivain.EcrireCaractere('\xE9');
  Ecrivain.EcrireShortInt(INT8_MIN);
  Ecrivain.EcrireSmallInt(INT16_MIN);
  Ecrivain.EcrireEntier(INT32_MIN);
  Ecrivain.EcrireInt64(INT64_MIN);
  Ecrivain.EcrireOctet(UINT8_MAX);
  Ecrivain.EcrireMot(UINT16_MAX);
  Ecrivain.EcrireCardinal(UINT32_MAX);
  Ecrivain.EcrireDouble(-1.0 / 3);
  Ecrivain.EcrireDouble(std::numeric_limits<double>::quiet_NaN());
  for (long double E : Etendus) Ecrivain.EcrireEtendu(E);
  Ecrivain.EcrireEtendu(std::numeric_limits<long double>::quiet_NaN());
  Ecrivain.EcrireChaine(Binaire);
  Ecrivain.EcrireChaine("");
  Ecrivain.EcrireChaineUnicode(u"\u00E9t\u00E9 \U0001F600");
  Ecrivain.EcrireChaineUnicode(u"");
  Ecrivain.EcrireBloc(Bloc, 5);
  TFluxMemoire Source(Contenu, 3);
  // Left out for the plain formatter, whose LireFlux takes the whole stream from its start and so
  // cannot pick out one part among other values.
  if constexpr (std::is_same_v<TFormatter, TBinaryFormatterWithSize>) Ecrivain.EcrireFlux(Source);
  Ecrivain.EcrireEntier(77);  // after everything: nothing was over- or under-read

  TFluxMemoire Flux(Ecrivain.Memoire(), static_cast<size_t>(Ecrivain.Taille()));
  TFormatter Lecteur(&Flux);
  // A short read now throws instead of leaving a partly filled value.
  Lecteur.SetStrict(true);
  // The starting values are the opposite of what is expected, so a read that does nothing is
  // noticed.
  TypeBooleen b1 = false, b2 = true;
  char c = 0;
  int8_t i8 = 0;
  int16_t i16 = 0;
  int32_t i32 = 0;
  int64_t i64 = 0;
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  double d = 0, dNan = 0;
  EXPECT_EQ(Lecteur.LireBooleen(b1), 1);
  Lecteur.LireBooleen(b2);
  Lecteur.LireCaractere(c);
  Lecteur.LireShortInt(i8);
  Lecteur.LireSmallInt(i16);
  EXPECT_EQ(Lecteur.LireEntier(i32), 4);
  EXPECT_EQ(Lecteur.LireInt64(i64), 8);
  Lecteur.LireOctet(u8);
  Lecteur.LireMot(u16);
  Lecteur.LireCardinal(u32);
  Lecteur.LireDouble(d);
  Lecteur.LireDouble(dNan);
  EXPECT_TRUE(b1);
  EXPECT_FALSE(b2);
  EXPECT_EQ(c, '\xE9');
  EXPECT_EQ(i8, INT8_MIN);
  EXPECT_EQ(i16, INT16_MIN);
  EXPECT_EQ(i32, INT32_MIN);
  EXPECT_EQ(i64, INT64_MIN);
  EXPECT_EQ(u8, UINT8_MAX);
  EXPECT_EQ(u16, UINT16_MAX);
  EXPECT_EQ(u32, UINT32_MAX);
  EXPECT_EQ(d, -1.0 / 3);
  EXPECT_TRUE(std::isnan(dNan));
  for (long double E : Etendus) {
    // 7 is not among the values tested, so a result left unset cannot pass.
    long double Lu = 7;
    EXPECT_EQ(Lecteur.LireEtendu(Lu), 10);
    EXPECT_EQ(Lu, E);
    // Needed because 0.0 and -0.0 compare equal.
    EXPECT_EQ(std::signbit(Lu), std::signbit(E));
  }
  long double EtenduNan = 0;
  Lecteur.LireEtendu(EtenduNan);
  EXPECT_TRUE(std::isnan(EtenduNan));
  // The second text starts non-empty to show that reading an empty one clears it.
  std::string s1, s2 = "pas vide";
  // The count answered is that of the characters' bytes alone, without the four bytes of the
  // length.
  EXPECT_EQ(Lecteur.LireChaine(s1), 4);
  EXPECT_EQ(Lecteur.LireChaine(s2), 0);
  EXPECT_EQ(s1, Binaire);
  EXPECT_EQ(s2, "");
  std::u16string w1, w2 = u"x";
  EXPECT_EQ(Lecteur.LireChaineUnicode(w1), 12);  // six units, two of them a surrogate pair
  Lecteur.LireChaineUnicode(w2);
  EXPECT_EQ(w1, u"\u00E9t\u00E9 \U0001F600");
  EXPECT_EQ(w2, u"");
  uint8_t BlocLu[5] = {};
  EXPECT_EQ(Lecteur.LireBloc(BlocLu, 5), 5);
  EXPECT_EQ(std::memcmp(BlocLu, Bloc, 5), 0);
  if constexpr (std::is_same_v<TFormatter, TBinaryFormatterWithSize>) {
    TFluxMemoire Destination;
    // The destination receives the three stored bytes and no more, even though the closing 77
    // follows them in the stream.
    EXPECT_EQ(Lecteur.LireFlux(Destination), 3);
    EXPECT_EQ(Destination.Octets(), Octets(Contenu, Contenu + 3));
  }
  Lecteur.LireEntier(i32);
  EXPECT_EQ(i32, 77);
  // Together with the 77 above, shows that each read took exactly what its write had put down.
  EXPECT_EQ(Lecteur.Restant(), 0);
}

TEST_F(Serialisation, AllerRetourDeChaqueValeur) {
  AllerRetourDeChaqueValeur<TBinaryFormatter>();
  AllerRetourDeChaqueValeur<TBinaryFormatterWithSize>();
}

TEST_F(Serialisation, AllerRetourDObjetsImbriques) {
  TNoeudEssai Racine("racine");
  Racine.Ajouter("a")->Ajouter("a1");
  Racine.Ajouter("b");
  TCompteurEssai Compteur;
  Compteur.Valeur = 513;

  TBinaryFormatterWithSize Ecrivain;
  Ecrivain.EcrireObjet(&Racine);
  Ecrivain.EcrireObjet(nullptr);
  // Written after a null object, so the reads below also show that each object ends where the next
  // one begins.
  Ecrivain.EcrireObjet(&Compteur, &ClasseDe<TFormatMotEssai>());

  Ecrivain.SetPosition(0);
  std::unique_ptr<TObjetInterfacable> Lu = Ecrivain.LireObjet();
  auto* Noeud = dynamic_cast<TNoeudEssai*>(Lu.get());
  ASSERT_NE(Noeud, nullptr);
  EXPECT_EQ(Noeud->Nom, "racine");
  ASSERT_EQ(Noeud->Enfants.size(), 2u);
  EXPECT_EQ(Noeud->Enfants[0]->Nom, "a");
  ASSERT_EQ(Noeud->Enfants[0]->Enfants.size(), 1u);
  EXPECT_EQ(Noeud->Enfants[0]->Enfants[0]->Nom, "a1");
  EXPECT_EQ(Noeud->Enfants[1]->Nom, "b");
  // NIL in place of a class name gives a null pointer, and no format name follows it.
  EXPECT_EQ(Ecrivain.LireObjet(), nullptr);
  // The reader is not told about the format; it finds the name in the stream. 513 is 0x0201, which
  // fits in the 16-bit word.
  std::unique_ptr<TObjetInterfacable> LuParFormat = Ecrivain.LireObjet();
  ASSERT_NE(dynamic_cast<TCompteurEssai*>(LuParFormat.get()), nullptr);
  EXPECT_EQ(dynamic_cast<TCompteurEssai&>(*LuParFormat).Valeur, 513);
}

TEST_F(Serialisation, UnObjetLuSansFormatEstConstruitDansSonEtatZero) {
  TEtatZeroEssai Objet;
  Objet.Lu = 5;
  // Shows that the ordinary constructor ran here, so the 0 found after reading comes from the
  // factory.
  ASSERT_EQ(Objet.Valeur, 42);
  TBinaryFormatter Formatter;
  Formatter.EcrireObjet(&Objet);
  Formatter.SetPosition(0);
  std::unique_ptr<TObjetInterfacable> Lu = Formatter.LireObjet();
  auto& Relu = dynamic_cast<TEtatZeroEssai&>(*Lu);
  EXPECT_EQ(Relu.Lu, 5);
  EXPECT_EQ(Relu.Valeur, 0);  // not read by Lire, not set by a constructor
}

TEST_F(Serialisation, UneClasseEcriteEstEnregistreePourEtreRelue) {
  class TJamaisEnregistreeEssai : public TCustomSerializable {
    KY_CLASSE(TJamaisEnregistreeEssai, TCustomSerializable)
  };
  // Declared before the other objects so that it is destroyed last and puts the registries back
  // once they are gone.
  const TRegistresSauves Registres;  // the class is registered by this test alone, once per run
  EXPECT_EQ(TGestionnaireNomsDeClasse::Chercher("TJamaisEnregistreeEssai"), nullptr);
  TJamaisEnregistreeEssai Objet;
  TBinaryFormatter Formatter;
  // Writing registers the class by itself; without that, LireObjet could not find the name that
  // was just written.
  Formatter.EcrireObjet(&Objet);
  Formatter.SetPosition(0);
  EXPECT_NE(dynamic_cast<TJamaisEnregistreeEssai*>(Formatter.LireObjet().get()), nullptr);
}

// --- the sized formatter -------------------------------------------------------------------------

TEST_F(Serialisation, LeLecteurAvecTailleSauteCeQuIlNePrendPas) {
  const uint8_t Dix[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Octets Forme = Ecrit<TBinaryFormatterWithSize>([&](IFormatter& F) {
    F.EcrireBloc(Dix, 10);
    F.EcrireEntier(-7);
  });
  // The buffer asked for is smaller than, equal to and larger than the stored block of 10 bytes.
  for (int Taille : {4, 10, 12}) {
    for (bool Strict : {false, true}) {
      TFluxMemoire Flux(Forme.data(), Forme.size());
      TBinaryFormatterWithSize Lecteur(&Flux);
      Lecteur.SetStrict(Strict);
      uint8_t Tampon[12] = {};
      // Strict mode wants the stored size to be exactly the size asked for, so being larger fails
      // as well as being smaller.
      if (Strict && Taille != 10) {
        EXPECT_THROW(Lecteur.LireBloc(Tampon, Taille), EErreurLectureFlux) << Taille;
      } else {
        // The answer is the stored size, 10, even when only 4 bytes were copied and 6 skipped.
        EXPECT_EQ(Lecteur.LireBloc(Tampon, Taille), 10) << Taille;
      }
      EXPECT_EQ(std::memcmp(Tampon, Dix, std::min(Taille, 10)), 0) << Taille;
      EXPECT_EQ(Tampon[10], 0) << Taille;  // nothing beyond the stored block
      int32_t Suivant = 0;
      Lecteur.LireEntier(Suivant);
      // Holds after an exception too: the block is consumed in full before the mismatch is
      // reported, so the stream remains usable.
      EXPECT_EQ(Suivant, -7) << Taille << " " << Strict;
    }
  }
}

// A block cut short by the end of the stream answers the bytes that came, whatever size is stored.
TEST_F(Serialisation, UnBlocCourtRendCeQuIlALu) {
  struct Cas {
    const char* Nom;
    Octets Forme;
  };
  const Cas Table[] = {
      {"taille stockee plus grande", Int32(10) + Octets{0x00, 0x11}},
      {"taille stockee egale", Int32(4) + Octets{0x00, 0x11}},
  };
  for (const Cas& C : Table) {
    for (bool Strict : {false, true}) {
      TFluxMemoire Flux(C.Forme.data(), C.Forme.size());
      TBinaryFormatterWithSize Lecteur(&Flux);
      Lecteur.SetStrict(Strict);
      // The filling differs from both stored bytes, so a byte that was not read cannot pass for
      // one that was.
      uint8_t Tampon[4] = {0xEE, 0xEE, 0xEE, 0xEE};
      if (Strict) {
        EXPECT_THROW(Lecteur.LireBloc(Tampon, 4), EErreurLectureFlux) << C.Nom;
        continue;
      }
      // Two bytes came, and that is the answer, neither the stored size nor the 4 asked for.
      EXPECT_EQ(Lecteur.LireBloc(Tampon, 4), 2) << C.Nom;
      EXPECT_EQ(Tampon[0], 0x00) << C.Nom;
      EXPECT_EQ(Tampon[1], 0x11) << C.Nom;
      EXPECT_EQ(Lecteur.Restant(), 0) << C.Nom;
    }
  }
}

// A Boolean keeps the byte it was read with; every byte but 00 is True.
TEST_F(Serialisation, UnBooleenGardeSonOctet) {
  const Octets Forme{0x00, 0x01, 0x02, 0xFF};
  TFluxMemoire Flux(Forme.data(), Forme.size());
  TBinaryFormatter Lecteur(&Flux);
  TBinaryFormatter Ecrivain;
  for (const uint8_t Attendu : Forme) {
    TypeBooleen Valeur;
    ASSERT_EQ(Lecteur.LireBooleen(Valeur), 1);
    EXPECT_EQ(static_cast<bool>(Valeur), Attendu != 0) << int(Attendu);
    // Equality goes by truth and not by byte: one read as 02 or FF equals an ordinary True.
    EXPECT_EQ(Valeur, TypeBooleen(Attendu != 0)) << int(Attendu);
    Ecrivain.EcrireBooleen(Valeur);
  }
  // The original bytes come out again, so 02 is not turned into 01 on the way.
  EXPECT_EQ(static_cast<const TFluxMemoire&>(Ecrivain.Flux()).Octets(), Forme);
}

// --- strict mode and short transfers -------------------------------------------------------------

TEST_F(Serialisation, ModeStrictLEcritureEtLaLectureCourtesLevent) {
  const uint8_t Trois[3] = {1, 2, 3};
  {
    TFluxMemoire Flux(Trois, 3);
    TBinaryFormatter Lax(&Flux);
    int32_t Valeur = -1;
    EXPECT_EQ(Lax.LireEntier(Valeur), 3);  // lax: the shorter count
    // The value started at -1, all bits set; the missing high byte is zeroed, otherwise the result
    // would be 0xFF030201.
    EXPECT_EQ(Valeur, 0x030201);
  }
  {
    TFluxMemoire Flux(Trois, 3);
    TBinaryFormatter Strict(&Flux);
    Strict.SetStrict(true);
    int32_t Valeur = 0;
    // Caught by hand rather than with EXPECT_THROW because the text is checked as well.
    try {
      Strict.LireEntier(Valeur);
      ADD_FAILURE() << "no exception";
    } catch (const EErreurLectureFlux& Erreur) {
      EXPECT_STREQ(Erreur.what(), "Erreur de lecture du flux");
    }
  }
  {
    TFluxBorneEssai Flux(6);
    TBinaryFormatter Lax(&Flux);
    EXPECT_EQ(Lax.EcrireEntier(1), 4);
    // Four of the six bytes are taken by the first number, which leaves two for the second.
    EXPECT_EQ(Lax.EcrireEntier(2), 2);
    TFluxBorneEssai FluxStrict(6);
    TBinaryFormatter Strict(&FluxStrict);
    Strict.SetStrict(true);
    Strict.EcrireEntier(1);
    try {
      Strict.EcrireEntier(2);
      ADD_FAILURE() << "no exception";
    } catch (const EErreurEcritureFlux& Erreur) {
      // The literal is cut after the escape because the "c" that follows is a hexadecimal digit
      // and would be read as part of it.
      EXPECT_STREQ(Erreur.what(),
                   "Erreur d'\xE9"
                   "criture dans le flux");
    }
    TFluxBorneEssai Plein(2);
    TBinaryFormatterWithSize Taille(&Plein);
    // Two bytes cannot hold the four of the size in front, so the answer is -1 and not a count of
    // data bytes.
    EXPECT_EQ(Taille.EcrireBloc(Trois, 3), -1);
    EXPECT_EQ(Taille.EcrireChaine("abc"), -1);
  }
}

TEST_F(Serialisation, LeFluxSimpleSeRelitToutEntierDepuisSonDebut) {
  const uint8_t Contenu[4] = {'d', 'a', 't', 'a'};
  TFluxMemoire Source(Contenu, 4);
  TBinaryFormatter Formatter;
  Formatter.EcrireFlux(Source);
  int32_t Lu = 0;
  Formatter.SetPosition(0);
  Formatter.LireEntier(Lu);  // values read before do not matter
  TFluxMemoire Destination;
  // The number read just before had brought the position to the end, yet all four bytes are
  // copied.
  EXPECT_EQ(Formatter.LireFlux(Destination), 4);
  EXPECT_EQ(Destination.Octets(), Octets(Contenu, Contenu + 4));
}

// --- what a hostile stream cannot do -------------------------------------------------------------

TEST_F(Serialisation, UneLongueurAuDelaDeLaFinNAlloueRien) {
  struct Cas {
    const char* Nom;
    Octets Forme;
  };
  // Each form announces a size that the three bytes behind it cannot satisfy, or a negative one.
  const Cas Table[] = {
      {"chaine de 2 Gio", Int32(INT32_MAX) + Octets{'a', 'b', 'c'}},
      {"chaine unicode de 4 Gio", Int32(INT32_MAX) + Octets{'a', 0, 'b'}},
      {"bloc de 2 Gio", Int32(INT32_MAX) + Octets{'a', 'b', 'c'}},
      {"bloc de taille negative", Int32(-5) + Octets{'a', 'b', 'c'}},
      {"flux de 2 Gio", Int32(INT32_MAX) + Octets{'a', 'b', 'c'}},
      {"flux de taille negative", Int32(-1) + Octets{'a', 'b', 'c'}},
  };
  for (const Cas& C : Table) {
    for (bool Strict : {false, true}) {
      TFluxMemoire Flux(C.Forme.data(), C.Forme.size());
      TBinaryFormatterWithSize Lecteur(&Flux);
      Lecteur.SetStrict(Strict);
      const std::string_view Nom(C.Nom);
      std::function<int32_t()> Lecture;
      std::string Chaine;
      std::u16string Unicode;
      uint8_t Tampon[8] = {};
      TFluxMemoire Destination;
      // Tested before "chaine", which is a prefix of this name too and would otherwise catch it.
      if (Nom.starts_with("chaine unicode"))
        Lecture = [&] { return Lecteur.LireChaineUnicode(Unicode); };
      else if (Nom.starts_with("chaine"))
        Lecture = [&] { return Lecteur.LireChaine(Chaine); };
      else if (Nom.starts_with("bloc"))
        Lecture = [&] { return Lecteur.LireBloc(Tampon, 8); };
      else
        Lecture = [&] { return Lecteur.LireFlux(Destination); };

      // A stream with a false size throws even in lax mode, and nothing reaches the destination.
      if (Strict || Nom.starts_with("flux")) {
        EXPECT_THROW(Lecture(), EErreurLectureFlux) << C.Nom;
        EXPECT_EQ(Destination.Taille(), 0) << C.Nom;
      } else if (Nom == "bloc de taille negative") {
        EXPECT_EQ(Lecture(), -1) << C.Nom;
        // With no usable size there is no way to find the next value, so the rest of the stream is
        // given up.
        EXPECT_EQ(Lecteur.Restant(), 0) << C.Nom;
      } else {
        EXPECT_EQ(Lecture(), 3) << C.Nom;  // what remained, as a short read
      }
    }
  }
}

TEST_F(Serialisation, LesObjetsIllisiblesArretentLaLecture) {
  struct Cas {
    const char* Nom;
    Octets Forme;
  };
  // Only the exact "NIL" stands for a null object; "nil" is looked up as a class name. The last
  // row announces INT32_MAX children and must stop at the first one missing.
  const Cas Table[] = {
      {"flux vide", {}},
      {"nom tronque", {3, 0, 0, 0, 'N', 'I'}},
      {"classe inconnue", Ch("TInconnueEssai") + Ch("NIL")},
      {"nil en minuscules", Ch("nil")},
      {"format inconnu", Ch("TCompteurEssai") + Ch("TInconnuEssai") + Int32(1)},
      {"format qui n'en est pas un", Ch("TCompteurEssai") + Ch("TNoeudEssai") + Int32(1)},
      {"classe non serialisable", Ch("TPasSerialisableEssai") + Ch("NIL")},
      {"classe sans fabrique", Ch("TSansFabriqueEssai") + Ch("NIL")},
      {"nom du format absent", Ch("TCompteurEssai")},
      {"enfants annonces absents", Ch("TNoeudEssai") + Ch("NIL") + Ch("r") + Int32(INT32_MAX)},
  };
  for (const Cas& C : Table) {
    TFluxMemoire Flux(C.Forme.data(), C.Forme.size());
    // Strict mode is not turned on: an object that cannot be read throws even where a short number
    // would be accepted.
    TBinaryFormatter Lecteur(&Flux);
    EXPECT_THROW(Lecteur.LireObjet(), EErreurLectureFlux) << C.Nom;
  }
}

// Reading an object calls itself for each nested one, so without a limit the stream would decide
// how much stack is used.
TEST_F(Serialisation, LaProfondeurDesObjetsLusEstBornee) {
  auto Chaine = [](int Profondeur) {
    TNoeudEssai Racine("0");
    TNoeudEssai* Dernier = &Racine;
    // The root counts as the first level, so starting at 1 gives exactly Profondeur nodes in the
    // chain.
    for (int i = 1; i < Profondeur; ++i) Dernier = Dernier->Ajouter(std::to_string(i));
    return Ecrit([&](IFormatter& F) { F.EcrireObjet(&Racine); });
  };
  const Octets Permise = Chaine(TCustomFormatter::ProfondeurObjetsMax);
  TFluxMemoire Flux(Permise.data(), Permise.size());
  TBinaryFormatter Lecteur(&Flux);
  EXPECT_NE(Lecteur.LireObjet(), nullptr);

  // Too deep, then a chain that is not: the same formatter reads the second after refusing the first.
  const Octets Excessive = Chaine(TCustomFormatter::ProfondeurObjetsMax + 1);
  const Octets Deux = Excessive + Permise;
  TFluxMemoire FluxDeux(Deux.data(), Deux.size());
  TBinaryFormatter LecteurDeux(&FluxDeux);
  EXPECT_THROW(LecteurDeux.LireObjet(), EErreurLectureFlux);
  // The refusal leaves the position somewhere inside the first chain, so the start of the second
  // is set by hand.
  LecteurDeux.SetPosition(static_cast<int64_t>(Excessive.size()));
  // Passes only if the depth counted during the refused read was taken back when the exception
  // went through.
  EXPECT_NE(LecteurDeux.LireObjet(), nullptr);
}

TEST(Etendu, FormeDeDixOctets) {
  uint8_t Octets[10];
  // The sign and exponent come last: 0x3FFF for 1.0, and 0xFFFF for minus infinity below, where
  // all the exponent bits and the sign are set.
  EtenduVersOctets(1.0L, Octets);
  EXPECT_THAT(Octets, testing::ElementsAre(0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F));
  EtenduVersOctets(-std::numeric_limits<long double>::infinity(), Octets);
  EXPECT_THAT(Octets, testing::ElementsAre(0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF));
  // The largest double, as a Windows program would have written it.
  const uint8_t Max[10] = {0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x43};
  // The exponent 0x43FE is 16383 + 1023, and the mantissa has its top 53 bits set, as many as a
  // double holds, so the comparison can be exact.
  EXPECT_EQ(OctetsVersEtendu(Max), std::numeric_limits<double>::max());
}

}  // namespace
