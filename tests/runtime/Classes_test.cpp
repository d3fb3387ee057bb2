/*
 * Checks how classes are registered, finalised and found by name, and how visitors walk a list of
 * instances. The finalisers here append a letter to Finalises, so a test reads both which ones ran
 * and in what order. Two of them also add a class to the list while the pass is running, reaching
 * it through ListeCourante, which the fixture points at its own list. The shutdown test goes
 * through the class-level registration instead, inside a sequence of units that is started and
 * then stopped. The last tests cover exact name lookup, creation by name, and the return value
 * that stops a walk.
 */
#include "runtime/Classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/Unites.h"
#include "runtime/Visiteurs.h"
#include "tests/runtime/RegistresSauves.h"

namespace {

// Shared by the finalisers because they are static functions with no object to write into. Whoever
// reads it must clear it first, or letters from an earlier test would still be there.
std::vector<std::string> Finalises;
// The list the finalisers below register into.
TListeClassesFinalisables* ListeCourante = nullptr;

class TFinalisableA : public TClasseFinalisable {
  KY_CLASSE(TFinalisableA, TClasseFinalisable)
 public:
  static void Finaliser() { Finalises.push_back("A"); }
};

class TFinalisableC : public TClasseFinalisable {
  KY_CLASSE(TFinalisableC, TClasseFinalisable)
 public:
  static void Finaliser() { Finalises.push_back("C"); }
};

// Registers C while it is finalised, as a singleton created during shutdown would.
class TFinalisableB : public TClasseFinalisable {
  KY_CLASSE(TFinalisableB, TClasseFinalisable)
 public:
  static void Finaliser() {
    Finalises.push_back("B");
    // Needs ListeCourante to be set, so B may only be finalised from a test that uses the fixture.
    // In the shutdown test the pointer is null, which is why that test registers only A and C.
    ListeCourante->Ajouter(ClasseDe<TFinalisableC>());
  }
};

// Registers itself again every time it is finalised.
class TFinalisableSansFin : public TClasseFinalisable {
  KY_CLASSE(TFinalisableSansFin, TClasseFinalisable)
 public:
  static void Finaliser() {
    Finalises.push_back("S");
    // Puts the class back while its own finaliser is running, so the list never empties by itself
    // and only the bound on the pass ends it.
    ListeCourante->Ajouter(ClasseStatique());
  }
};

// Inherits B's finaliser, as a class-level virtual operation would be inherited.
class TFinalisableHeritier : public TFinalisableB {
  // Declares no Finaliser of its own: name lookup on the class finds the one of TFinalisableB, so
  // both classes carry the same function address.
  KY_CLASSE(TFinalisableHeritier, TFinalisableB)
};

class ClassesFinalisables : public testing::Test {
 protected:
  ClassesFinalisables() {
    Finalises.clear();
    // The finalisers must add to the very list being finalised, so the pointer is set before the
    // test body runs and reset to null when the fixture goes away.
    ListeCourante = &Liste;
  }
  ~ClassesFinalisables() override { ListeCourante = nullptr; }
  TListeClassesFinalisables Liste;
};

TEST_F(ClassesFinalisables, FinaliseesDansLOrdreDEnregistrementUneFoisChacune) {
  EXPECT_TRUE(Liste.Ajouter(ClasseDe<TFinalisableB>()));
  EXPECT_TRUE(Liste.Ajouter(ClasseDe<TFinalisableA>()));
  // B is already waiting: the second request returns false and adds nothing, so B appears once in
  // the result.
  EXPECT_FALSE(Liste.Ajouter(ClasseDe<TFinalisableB>()));
  EXPECT_TRUE(Liste.Ajouter(ClasseDe<TClasseFinalisable>()));  // no finaliser: skipped
  // Four classes leave the list: B, A, TClasseFinalisable and C, which B adds on the way. The one
  // without a finaliser counts here but writes no letter, hence three letters for a count of 4.
  EXPECT_EQ(Liste.Finaliser(), 4);
  // C, registered by B's finaliser, is finalised in the same pass, after the classes waiting.
  EXPECT_EQ(Finalises, (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(Liste.Nombre(), 0);
}

TEST_F(ClassesFinalisables, UnePasseBorneeParLeNombreDeClassesPlusCentUn) {
  Liste.Ajouter(ClasseDe<TFinalisableSansFin>());
  Liste.Ajouter(ClasseDe<TFinalisableA>());
  // Two classes were waiting when the pass began, so it may handle 2 plus the margin. A takes one
  // of these turns and S the other 102, which makes 103 in all and a margin of 101.
  EXPECT_EQ(Liste.Finaliser(), 2 + TListeClassesFinalisables::MargeFinalisations);
  EXPECT_EQ(std::count(Finalises.begin(), Finalises.end(), "A"), 1);
  EXPECT_EQ(std::count(Finalises.begin(), Finalises.end(), "S"), 102);
  EXPECT_EQ(Liste.Nombre(), 0);  // the class still registered is dropped
}

TEST_F(ClassesFinalisables, UnFinaliseurSHerite) {
  // Compares function addresses: the heir gives B's finaliser itself, while the base class, which
  // has none, gives null.
  EXPECT_EQ(ClasseDe<TFinalisableHeritier>().Finaliseur(), &TFinalisableB::Finaliser);
  EXPECT_EQ(ClasseDe<TClasseFinalisable>().Finaliseur(), nullptr);
}

TEST(Classes, LArretDeLUniteFinaliseLeRegistreDAbordPuisLesClassesDansLOrdre) {
  static const TypeUnite UniteClasses[] = {{"Classes", InitialiserUniteClasses, FinaliserUniteClasses}};
  // Declared before the sequence and outside its block, so it is still alive when the sequence is
  // destroyed.
  const TRegistresSauves Registres;
  Finalises.clear();
  {
    TSequenceUnites Sequence;
    Sequence.Ajouter(UniteClasses);
    Sequence.Demarrer();
    // Registering a name also registers the name registry as a class to finalise, as the check on
    // TGestionnaireNomsDeClasse below shows. Done first, it puts the registry ahead of C and A.
    TGestionnaireNomsDeClasse::Enregistrer(ClasseDe<TFinalisableA>());
    TClasseFinalisable::EnregistrerClasse(ClasseDe<TFinalisableC>());
    TClasseFinalisable::EnregistrerClasse(ClasseDe<TFinalisableA>());
    // A repeat that must change nothing: C keeps its first place and is finalised once, giving C
    // then A.
    TClasseFinalisable::EnregistrerClasse(ClasseDe<TFinalisableC>());
    EXPECT_TRUE(TClasseFinalisable::EstEnregistree(ClasseDe<TGestionnaireNomsDeClasse>()));
    EXPECT_TRUE(TClasseFinalisable::EstEnregistree(ClasseDe<TFinalisableC>()));
    // Stopping runs the unit's finaliser, and with it the finalisers of the registered classes.
    // The checks after the block read what is left.
    Sequence.Arreter();
  }
  EXPECT_EQ(Finalises, (std::vector<std::string>{"C", "A"}));
  EXPECT_FALSE(TClasseFinalisable::EstEnregistree(ClasseDe<TFinalisableC>()));
  EXPECT_EQ(TGestionnaireNomsDeClasse::Chercher("TFinalisableA"), nullptr);  // registry freed

  // A registry created again afterwards is again freed by the next pass.
  TGestionnaireNomsDeClasse::Enregistrer(ClasseDe<TFinalisableA>());
  // The earlier pass dropped the registry from the list, so a new registration has to put it back,
  // or the new registry would not be freed.
  EXPECT_TRUE(TClasseFinalisable::EstEnregistree(ClasseDe<TGestionnaireNomsDeClasse>()));
  EXPECT_NE(TGestionnaireNomsDeClasse::Chercher("TFinalisableA"), nullptr);
}

class TErreurEssai : public TObjetInterfacable {
  KY_CLASSE(TErreurEssai, TObjetInterfacable)
};

class TAutreEssai : public TObjetInterfacable {
  KY_CLASSE(TAutreEssai, TObjetInterfacable)
};

TEST(NomsDeClasse, UneClasseSeRetrouveParSonNomExact) {
  EXPECT_EQ(TGestionnaireNomsDeClasse::Chercher("TNomJamaisEnregistre"), nullptr);
  TGestionnaireNomsDeClasse::Enregistrer(ClasseDe<TErreurEssai>());
  // Registering the same class twice is harmless: the lookup below still gives that class.
  TGestionnaireNomsDeClasse::Enregistrer(ClasseDe<TErreurEssai>());
  // The addresses are compared, so the lookup must return the class descriptor itself and not an
  // equal copy.
  EXPECT_EQ(TGestionnaireNomsDeClasse::Chercher("TErreurEssai"), &ClasseDe<TErreurEssai>());
  // Near misses: other case, a trailing space, a missing last letter and the empty name. None may
  // match, so the lookup neither folds case nor trims nor accepts a prefix.
  for (const char* Nom : {"terreuressai", "TERREURESSAI", "TErreurEssai ", "TErreurEss", ""})
    EXPECT_EQ(TGestionnaireNomsDeClasse::Chercher(Nom), nullptr) << Nom;

  std::unique_ptr<TObjetInterfacable> Objet = TGestionnaireNomsDeClasse::Creer("TErreurEssai");
  ASSERT_NE(Objet, nullptr);
  EXPECT_EQ(Objet->NomClasse(), "TErreurEssai");
  // The name alone could be right on an object of the wrong type; the cast proves that the factory
  // built a TErreurEssai.
  EXPECT_NE(dynamic_cast<TErreurEssai*>(Objet.get()), nullptr);
  EXPECT_EQ(TGestionnaireNomsDeClasse::Creer("terreuressai"), nullptr);
  // A class that cannot be instantiated is found but gives no object.
  TGestionnaireNomsDeClasse::Enregistrer(ClasseDe<TClasseFinalisable>());
  EXPECT_NE(TGestionnaireNomsDeClasse::Chercher("TClasseFinalisable"), nullptr);
  EXPECT_EQ(TGestionnaireNomsDeClasse::Creer("TClasseFinalisable"), nullptr);
}

// The descriptors are told apart by address since their names are equal. Registering TAutreEssai,
// then Homonyme, then TAutreEssai again shows that the latest call wins, even for a class that had
// been displaced before.
TEST(NomsDeClasse, LaDerniereClasseEnregistreeSousUnNomLEmporte) {
  // Another class that reports the same name.
  static constexpr TClasse Homonyme("TAutreEssai", &TObjetInterfacable::ClasseStatique,
                                    TClasse::FabriqueDe<TErreurEssai>(), nullptr, typeid(TErreurEssai));
  TGestionnaireNomsDeClasse::Enregistrer(ClasseDe<TAutreEssai>());
  TGestionnaireNomsDeClasse::Enregistrer(Homonyme);
  EXPECT_EQ(TGestionnaireNomsDeClasse::Chercher("TAutreEssai"), &Homonyme);
  TGestionnaireNomsDeClasse::Enregistrer(ClasseDe<TAutreEssai>());
  EXPECT_EQ(TGestionnaireNomsDeClasse::Chercher("TAutreEssai"), &ClasseDe<TAutreEssai>());
}

// A walk over a list of instances, as trees and the object database walk theirs.
int32_t Parcourir(const std::vector<TObjetInterfacable*>& Instances, TCustomTraiterInstance& Visiteur) {
  // Hands null entries to the visitor as well, so a visitor must accept them. The first non-zero
  // result ends the walk and becomes its result; 0 means that the whole list was seen.
  for (TObjetInterfacable* Instance : Instances)
    if (const int32_t Resultat = Visiteur.Traiter(Instance)) return Resultat;
  return 0;
}

class TArreterAuDeuxiemeEssai : public TCustomTraiterInstance {
 public:
  // Returns 42 on the second call only, so a walk that went on past it would end with 0 instead.
  int32_t Traiter(TObjetInterfacable*) override { return ++FVus == 2 ? 42 : 0; }

 private:
  int FVus = 0;
};

TEST(Visiteurs, CompterSupprimerEtArreter) {
  TObjetInterfacable A, B, C;
  TCompterInstances Compteur;
  // The null entry is counted too: three objects and one null make 4.
  EXPECT_EQ(Parcourir({&A, &B, nullptr, &C}, Compteur), 0);
  EXPECT_EQ(Compteur.Nombre(), 4);

  TArreterAuDeuxiemeEssai Arret;
  EXPECT_EQ(Parcourir({&A, &B, &C}, Arret), 42);
  TCustomTraiterInstance Neutre;
  EXPECT_EQ(Parcourir({&A, &B}, Neutre), 0);

  // Frees what it is given (the sanitizer checks that nothing leaks), null included.
  TSupprimerInstances Suppression;
  // The visitor takes ownership, so these objects must come from new; the local A, B and C above
  // could not be passed here.
  EXPECT_EQ(Parcourir({new TObjetInterfacable, nullptr, new TErreurEssai}, Suppression), 0);
}

}  // namespace
