/*
 * Checks how a class's static table of published properties becomes a list of descriptors, and how
 * descriptors and lists are saved, read back, traced and freed. The fixture registers the tables
 * of a parent and a derived test class once; the tests then build lists from those classes and
 * compare the slots with expected rows. The saving tests compare the bytes from ObjetEcrit with
 * strings put together by Ch and Int32, then hand bytes to ObjetLu and inspect the object it
 * returns.
 */
#include "containers/ProprietesPubliees.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "containers/Parametres.h"
#include "runtime/Classes.h"
#include "runtime/RamasseMiettes.h"
#include "tests/runtime/FormeOctets.h"

namespace {

class TCoursEssai : public TCustomSerializable {
  KY_CLASSE(TCoursEssai, TCustomSerializable)
 public:
  // The number after the class pointer is the slot: 0, 1 and 3 are taken, which gives the hole
  // that the tests look for at slot 2. Suivant is also marked as not stored.
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Numero", "Integer", tkInteger, nullptr, 0},
      {"Nom", "string", tkLString, nullptr, 1},
      {"Suivant", "TCoursEssai", tkClass, &TCoursEssai::ClasseStatique, 3, false},
  };
};

// Properties without index specifiers, after those of its parent.
class TCoursDetaille : public TCoursEssai {
  KY_CLASSE(TCoursDetaille, TCoursEssai)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Duree", "Double", tkFloat},
      {"Actif", "Boolean", tkEnumeration},
  };
};

// A descriptor class of its own, to check that lists make their elements of it.
class TProprieteMarquee : public TProprietePubliee {
  KY_CLASSE(TProprieteMarquee, TProprietePubliee)
 public:
  // Stays false unless InitialiserDepuisInfo runs, which tells a descriptor filled from a table
  // entry from one that merely fills a hole.
  bool Marquee = false;

 protected:
  void InitialiserDepuisInfo(const TClasse* Proprietaire, const TypeInfoPropriete& Info) override {
    TProprietePubliee::InitialiserDepuisInfo(Proprietaire, Info);
    Marquee = true;
  }
};

class ProprietesPubliees : public testing::Test {
 protected:
  // Runs once, before the suite's first test, so each test finds the tables registered even when
  // it is run alone.
  static void SetUpTestSuite() {
    EnregistrerProprietesPubliees<TCoursEssai>();
    EnregistrerProprietesPubliees<TCoursDetaille>();
    EnregistrerClasseSerialisable<TCoursEssai>();
  }
};

const TClasse* Racine() { return &ClasseDe<TObjetInterfacable>(); }

TEST_F(ProprietesPubliees, LesIndicesPlacentLesDescripteursEtLesTrousSontRemplis) {
  TListeProprietesPubliees Liste(&ClasseDe<TCoursEssai>(), nullptr);
  // Four slots for three entries: the count follows the highest index, 3, plus one.
  ASSERT_EQ(Liste.GetNombreElements(), 4);
  struct Attendu {
    const char* Libelle;
    const char* NomDuType;
    TTypeKind Type;
    const TClasse* Classe;
    bool Stockee;
  };
  // Type names are expected in upper case while labels keep their own. Row 2 is the hole: a real
  // descriptor with its owner set, but with empty names, tkUnknown and not stored.
  const Attendu Table[] = {
      {"Numero", "INTEGER", tkInteger, Racine(), true},
      {"Nom", "STRING", tkLString, Racine(), true},
      {"", "", tkUnknown, Racine(), false},
      {"Suivant", "TCOURSESSAI", tkClass, &ClasseDe<TCoursEssai>(), false},
  };
  for (int32_t i = 0; i < 4; ++i) {
    const TProprietePubliee* P = Liste.Propriete(i);
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->ClasseProprietaire(), &ClasseDe<TCoursEssai>()) << i;
    EXPECT_EQ(P->Libelle(), Table[i].Libelle) << i;
    EXPECT_EQ(P->NomDuType(), Table[i].NomDuType) << i;
    EXPECT_EQ(P->Type(), Table[i].Type) << i;
    EXPECT_EQ(P->GetClasse(), Table[i].Classe) << i;
    EXPECT_EQ(P->Stockee(), Table[i].Stockee) << i;
  }
}

TEST_F(ProprietesPubliees, SansIndicesLOrdreDeDeclarationApresLeParent) {
  TListeProprietesPubliees Liste(&ClasseDe<TCoursDetaille>(), &ClasseDe<TProprieteMarquee>());
  // The parent's 4 slots, hole included, come first, then the 2 entries without an index take
  // slots 4 and 5.
  ASSERT_EQ(Liste.GetNombreElements(), 6);
  const char* Libelles[] = {"Numero", "Nom", "", "Suivant", "Duree", "Actif"};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Liste.Propriete(i)->Libelle(), Libelles[i]);
    EXPECT_EQ(Liste.Propriete(i)->GetClasse(), i == 3 ? &ClasseDe<TCoursEssai>() : Racine());
  }
  // Slot 4 comes from a table entry, so the overridden hook ran. Slot 2 has the same descriptor
  // class but was not filled from an entry, so its mark is still false.
  EXPECT_TRUE(dynamic_cast<TProprieteMarquee*>(Liste.Propriete(4))->Marquee);
  EXPECT_FALSE(dynamic_cast<TProprieteMarquee*>(Liste.Propriete(2))->Marquee);
}

TEST_F(ProprietesPubliees, CasLimitesDeConstruction) {
  TListeProprietesPubliees Vide(nullptr, nullptr);
  EXPECT_EQ(Vide.GetNombreElements(), 0);
  EXPECT_EQ(Vide.ClasseElement(), &ClasseDe<TProprietePubliee>());
  TListeProprietesPubliees SansProprietes(&ClasseDe<TObjetInterfacable>(), nullptr);
  EXPECT_EQ(SansProprietes.GetNombreElements(), 0);
  // An element class that makes no descriptor is a type error.
  EXPECT_THROW(TListeProprietesPubliees(&ClasseDe<TCoursEssai>(), &ClasseDe<TCoursEssai>()), std::bad_cast);
}

TEST_F(ProprietesPubliees, FormeEnregistreeDUnDescripteur) {
  TProprietePubliee Entier(&ClasseDe<TCoursEssai>(), "Numero", "Integer", tkInteger, Racine(), true);
  // The owner and the label are written as given and the type name in upper case, then the kind.
  // No class name follows, because the kind is not tkClass.
  EXPECT_EQ(ObjetEcrit(&Entier), Ch("TProprietePubliee") + Ch("NIL") + Ch("TCoursEssai") + Ch("Numero") +
                                     Ch("INTEGER") + Int32(tkInteger));
  TProprietePubliee DeClasse(&ClasseDe<TCoursEssai>(), "Suivant", "TCoursEssai", tkClass,
                             &ClasseDe<TCoursEssai>(), false);
  const Octets Forme = ObjetEcrit(&DeClasse);
  // A class-typed property ends with its class name after the kind, 7 being tkClass. Stockee has
  // no field of its own in either form.
  EXPECT_EQ(Forme, Ch("TProprietePubliee") + Ch("NIL") + Ch("TCoursEssai") + Ch("Suivant") + Ch("TCOURSESSAI") +
                       Int32(7) + Ch("TCoursEssai"));

  auto Relu = ObjetLu(Forme);
  auto* P = dynamic_cast<TProprietePubliee*>(Relu.get());
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->ClasseProprietaire(), &ClasseDe<TCoursEssai>());
  EXPECT_EQ(P->Libelle(), "Suivant");
  EXPECT_EQ(P->Type(), tkClass);
  EXPECT_EQ(P->GetClasse(), &ClasseDe<TCoursEssai>());
  EXPECT_FALSE(P->Stockee());
}

TEST_F(ProprietesPubliees, LectureDesNomsDeClasse) {
  const Octets Entete = Ch("TProprietePubliee") + Ch("NIL");
  struct Cas {
    Octets Suite;
    const TClasse* Proprietaire;
    const TClasse* Classe;
  };
  // Names of unknown classes read as null instead of failing the read, for the owner and for the
  // property's class alike. "TObject" gives the root class, and the integer kind carries no class
  // name and gets the root too.
  const Cas Table[] = {
      {Ch("Inconnue") + Ch("P") + Ch("T") + Int32(tkClass) + Ch("Absente"), nullptr, nullptr},
      {Ch("TCoursEssai") + Ch("P") + Ch("T") + Int32(tkClass) + Ch("TObject"), &ClasseDe<TCoursEssai>(), Racine()},
      {Ch("") + Ch("P") + Ch("T") + Int32(tkInteger), nullptr, Racine()},
  };
  for (const Cas& C : Table) {
    auto Relu = ObjetLu(Entete + C.Suite);
    auto* P = dynamic_cast<TProprietePubliee*>(Relu.get());
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->ClasseProprietaire(), C.Proprietaire);
    EXPECT_EQ(P->GetClasse(), C.Classe);
  }
  // A kind outside the enumeration must fail the read; -1 is written as the unsigned value
  // 4294967295.
  for (int32_t Genre : {-1, 18, 255})
    EXPECT_THROW(ObjetLu(Entete + Ch("") + Ch("P") + Ch("T") + Int32(static_cast<uint32_t>(Genre))),
                 EErreurLectureFlux);
}

// A class-typed property of the root class is saved under the root's name "TObject" and read back
// with that class.
TEST_F(ProprietesPubliees, LaClasseRacineEstEcriteTObject) {
  TProprietePubliee P(&ClasseDe<TCoursEssai>(), "Objet", "TObject", tkClass, Racine(), false);
  const Octets Forme = Ch("TProprietePubliee") + Ch("NIL") + Ch("TCoursEssai") + Ch("Objet") + Ch("TOBJECT") +
                       Int32(tkClass) + Ch("TObject");
  EXPECT_EQ(ObjetEcrit(&P), Forme);
  auto Relu = ObjetLu(Forme);
  auto* Lu = dynamic_cast<TProprietePubliee*>(Relu.get());
  ASSERT_NE(Lu, nullptr);
  EXPECT_EQ(Lu->GetClasse(), Racine());
  EXPECT_EQ(ObjetEcrit(Lu), Forme);
  EXPECT_NE(P.Decrire().find("Classe = TObject"), std::string::npos) << P.Decrire();
}

TEST_F(ProprietesPubliees, UneListeAvecUnTrouEnregistreeEtRelue) {
  TListeProprietesPubliees Liste(&ClasseDe<TCoursEssai>(), nullptr);
  const Octets Forme = ObjetEcrit(&Liste);
  auto Relu = ObjetLu(Forme);
  auto* L = dynamic_cast<TListeProprietesPubliees*>(Relu.get());
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->GetClasse(), &ClasseDe<TCoursEssai>());
  EXPECT_EQ(L->ClasseElement(), &ClasseDe<TProprietePubliee>());
  ASSERT_EQ(L->GetNombreElements(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(L->Propriete(i)->Libelle(), Liste.Propriete(i)->Libelle());
    EXPECT_EQ(L->Propriete(i)->Type(), Liste.Propriete(i)->Type());
  }
  EXPECT_EQ(L->Propriete(2)->Type(), tkUnknown);
  // Writing the copy again must give the same bytes, which also covers saved fields not compared
  // above.
  EXPECT_EQ(ObjetEcrit(L), Forme);

  TListeProprietesPubliees SansClasse;
  EXPECT_THROW(ObjetEcrit(&SansClasse), std::logic_error);
}

TEST_F(ProprietesPubliees, Trace) {
  TProprietePubliee DeClasse(&ClasseDe<TCoursEssai>(), "Suivant", "TCoursEssai", tkClass,
                             &ClasseDe<TCoursEssai>(), false);
  // The Classe line appears for the class-typed descriptor alone: the integer one below has a
  // class too, the root, and does not show it.
  EXPECT_EQ(DeClasse.Decrire(),
            "TProprietePubliee\r\n  Libelle = Suivant\r\n  NomDuType = TCOURSESSAI\r\n  Type = tkClass\r\n"
            "  Classe = TCoursEssai\r\n");
  TProprietePubliee Entier(&ClasseDe<TCoursEssai>(), "Numero", "Integer", tkInteger, Racine(), true);
  EXPECT_EQ(Entier.Decrire(),
            "TProprietePubliee\r\n  Libelle = Numero\r\n  NomDuType = INTEGER\r\n  Type = tkInteger\r\n");
  EXPECT_EQ(TProprietePubliee::Decrire(nullptr), "NULL");
  DeClasse.SetTracable(false);
  EXPECT_EQ(DeClasse.Decrire(), "");
}

// A list read back holds its descriptors once, whoever frees it: the collector after a typed value
// read it, or the reader that refuses it with what it holds.
TEST_F(ProprietesPubliees, UneListeLueLibereSesDescripteursUneFois) {
  // Empties the collector first, so that the count of 1 below comes from this test's read and not
  // from earlier ones.
  TRamasseMiettes::Finaliser();
  TListeProprietesPubliees Liste(&ClasseDe<TCoursEssai>(), nullptr);
  TParametreObject Valeur;
  Valeur.SetValeur(&Liste);
  std::unique_ptr<TObjetInterfacable> ValeurLue = ObjetLu(ObjetEcrit(&Valeur));
  auto* Relue =
      dynamic_cast<TListeProprietesPubliees*>(static_cast<TParametreObject&>(*ValeurLue).GetValeur());
  ASSERT_NE(Relue, nullptr);
  EXPECT_FALSE(Relue->GetLibererElements()) << "saved as it was";
  // Ownership does not depend on the saved flag: the list read back owns its descriptors although
  // GetLibererElements is false.
  EXPECT_TRUE(Relue->PossedeElements());
  EXPECT_EQ(TRamasseMiettes::LireService()->Nombre(), 1) << "the list alone: it owns its descriptors";
  TRamasseMiettes::Finaliser();

  // release() gives up the unique_ptr's hold, since LibererLu frees the object itself and sets the
  // pointer it is given to null; keeping both would free it twice.
  TObjetInterfacable* Lue = ObjetLu(ObjetEcrit(&Liste)).release();
  TMethodesTObject::LibererLu(Lue);
  EXPECT_EQ(Lue, nullptr);
}

}  // namespace
