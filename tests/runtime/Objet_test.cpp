/*
 * Checks the runtime's class descriptors, its interface queries and its owning object list. Small
 * test classes form a chain of parents, one of them without a declaration of its own and one
 * abstract, to show what a descriptor reports and can create. Interfaces are then requested by C++
 * type and by identity. Finally, objects that log their own destruction show when a list frees
 * what it holds.
 */
#include "runtime/Objet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Abonnement.h"

namespace {

class TBaseEssai : public TObjetInterfacable {
  KY_CLASSE(TBaseEssai, TObjetInterfacable)
 public:
  virtual int Valeur() const { return 1; }
};

class TDeriveEssai : public TBaseEssai {
  KY_CLASSE(TDeriveEssai, TBaseEssai)
 public:
  int Valeur() const override { return 2; }
};

// A descendant that did not declare its class: it reports its parent's.
class TSansClasseEssai : public TDeriveEssai {};

class TAbstraitEssai : public TObjetInterfacable {
  KY_CLASSE(TAbstraitEssai, TObjetInterfacable)
 public:
  virtual void Rien() = 0;
};

TEST(Objet, ClassesNomParentEtHeritage) {
  const TClasse& Base = ClasseDe<TBaseEssai>();
  const TClasse& Derive = ClasseDe<TDeriveEssai>();
  EXPECT_EQ(Derive.Nom(), "TDeriveEssai");
  EXPECT_EQ(Derive.Parent(), &Base);
  EXPECT_EQ(Base.Parent(), &ClasseDe<TObjetInterfacable>());
  EXPECT_EQ(ClasseDe<TObjetInterfacable>().Parent(), nullptr);
  EXPECT_TRUE(Derive.HeriteDe(Base));
  EXPECT_TRUE(Derive.HeriteDe(Derive));
  EXPECT_TRUE(Derive.HeriteDe(ClasseDe<TObjetInterfacable>()));
  EXPECT_FALSE(Base.HeriteDe(Derive));

  TDeriveEssai Objet;
  const TBaseEssai& ParLaBase = Objet;
  // Compares addresses, which relies on one descriptor per class; the call through a base
  // reference still reaches the derived one.
  EXPECT_EQ(&ParLaBase.Classe(), &Derive);
  EXPECT_EQ(ParLaBase.NomClasse(), "TDeriveEssai");
  EXPECT_TRUE(ParLaBase.ClasseExacte());

  TSansClasseEssai Oublie;
  EXPECT_EQ(Oublie.NomClasse(), "TDeriveEssai");
  // The inherited descriptor names the parent, so ClasseExacte is how a caller detects that the
  // object's real class did not declare itself.
  EXPECT_FALSE(Oublie.ClasseExacte());
}

TEST(Objet, LeConstructeurVirtuelCreeUnObjetDeLaClasse) {
  std::unique_ptr<TObjetInterfacable> Objet = ClasseDe<TDeriveEssai>().Creer();
  ASSERT_NE(Objet, nullptr);
  EXPECT_EQ(&Objet->Classe(), &ClasseDe<TDeriveEssai>());
  auto* Base = Interroger<TBaseEssai>(Objet.get());
  ASSERT_NE(Base, nullptr);
  EXPECT_EQ(Base->Valeur(), 2);

  EXPECT_FALSE(ClasseDe<TAbstraitEssai>().Instanciable());
  // An abstract class still has a descriptor, but creation yields null, so callers must test
  // Instanciable or the result.
  EXPECT_EQ(ClasseDe<TAbstraitEssai>().Creer(), nullptr);
}

TEST(Objet, IdentitesEcritesEnTexte) {
  // Being constexpr, the text is parsed at compile time. The last sixteen hex digits become eight
  // bytes in written order, and letter case does not matter.
  constexpr TypeGUID G = TypeGUID::Depuis("{2976B4CE-F0DA-4151-81AC-A00A6696ECA1}");
  EXPECT_EQ(G.D1, 0x2976B4CEu);
  EXPECT_EQ(G.D2, 0xF0DA);
  EXPECT_EQ(G.D3, 0x4151);
  const uint8_t D4[8] = {0x81, 0xAC, 0xA0, 0x0A, 0x66, 0x96, 0xEC, 0xA1};
  EXPECT_TRUE(std::equal(std::begin(D4), std::end(D4), G.D4));
  EXPECT_EQ(TypeGUID::Depuis("{2976b4ce-f0da-4151-81ac-a00a6696eca1}"), G);
  EXPECT_FALSE(IAbonnant::IID == IAbonne::IID);
}

TEST(Objet, UnObjetEstInterrogeParTypeOuParIdentite) {
  TObjetAbonnant Emetteur;
  TObjetAbonne Abonne;
  TBaseEssai Autre;
  EXPECT_NE(Interroger<IAbonnant>(&Emetteur), nullptr);
  EXPECT_EQ(Interroger<IAbonne>(&Emetteur), nullptr);
  EXPECT_EQ(Interroger<IAbonnant>(static_cast<TObjetInterfacable*>(nullptr)), nullptr);

  IInterface* ParIdentite = Emetteur.QueryInterface(IAbonnant::IID);
  ASSERT_NE(ParIdentite, nullptr);
  // The query returns the common base interface, so it is cast back before being compared with the
  // object's own IAbonnant part.
  EXPECT_EQ(dynamic_cast<IAbonnant*>(ParIdentite), static_cast<IAbonnant*>(&Emetteur));
  EXPECT_EQ(Emetteur.QueryInterface(IAbonne::IID), nullptr);
  EXPECT_NE(Abonne.QueryInterface(IAbonne::IID), nullptr);
  EXPECT_EQ(Autre.QueryInterface(IAbonnant::IID), nullptr);

  // From one interface to another of the same object.
  IAbonne* Interface = &Abonne;
  EXPECT_EQ(Interface->QueryInterface(IAbonne::IID), static_cast<IInterface*>(Interface));
  constexpr TypeGUID Inconnue = TypeGUID::Depuis("{00000000-0000-0000-0000-000000000001}");
  EXPECT_EQ(Abonne.QueryInterface(Inconnue), nullptr);
}

// Counts its destructions, and may look at the list that frees it.
class TTemoinEssai : public TObjetInterfacable {
 public:
  TTemoinEssai(std::vector<std::string>& Journal, std::string Nom)
      : FJournal(Journal), FNom(std::move(Nom)) {}
  ~TTemoinEssai() override { FJournal.push_back(FNom); }

 private:
  // Held by reference, so the vector must outlive every object that logs into it; the test
  // declares it before them.
  std::vector<std::string>& FJournal;
  std::string FNom;
};

TEST(Objet, UneListeQuiPossedeSesObjetsLesLibere) {
  std::vector<std::string> Liberes;
  auto* A = new TTemoinEssai(Liberes, "A");
  auto* B = new TTemoinEssai(Liberes, "B");
  auto* C = new TTemoinEssai(Liberes, "C");
  {
    TListeObjetsInterfacable Liste;
    EXPECT_EQ(Liste.Ajouter(A), 0);
    EXPECT_EQ(Liste.Ajouter(C), 1);
    // Inserting at 1 pushes C along, giving A, B, C.
    Liste.Inserer(1, B);
    EXPECT_EQ(Liste.IndexDe(B), 1);
    EXPECT_TRUE(Liste.Extraire(A));  // out, not freed
    EXPECT_FALSE(Liste.Extraire(A));
    EXPECT_EQ(Liste.Nombre(), 2);
    EXPECT_TRUE(Liberes.empty());
    // Returns the index the object had: B moved to 0 once A was extracted. A missing object gives
    // -1.
    EXPECT_EQ(Liste.Retirer(B), 0);
    EXPECT_EQ(Liberes, (std::vector<std::string>{"B"}));
    EXPECT_EQ(Liste.Retirer(B), -1);
    // After its extraction A belonged to the test; adding it back hands it to the list again. The
    // list now holds C, A.
    Liste.Ajouter(A);
  }
  EXPECT_EQ(Liberes, (std::vector<std::string>{"B", "A", "C"}));  // emptied last first

  // With false the list does not own its objects, which is required here because D lives on the
  // stack and would otherwise be freed twice.
  TListeObjetsInterfacable NonPossedante(false);
  TTemoinEssai D(Liberes, "D");
  NonPossedante.Ajouter(&D);
  NonPossedante.Supprimer(0);
  NonPossedante.Ajouter(&D);
  NonPossedante.Vider();
  // Still three entries: neither removing D nor emptying the list destroyed it.
  EXPECT_EQ(Liberes.size(), 3u);
}

}  // namespace
