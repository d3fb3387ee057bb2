/*
 * Exercises the tree in which the referential keeps article classes, a class's node hanging under
 * that of its parent class and recording the bases in which it or a descendant has a table.
 * Registering a class or creating a table makes nodes and entries; freeing a table or removing a
 * base takes the entries back. The tests read the outcome through addresses, entries, walks and
 * the verification. The tree is reached through static functions and so is shared, and the
 * expected numbers, such as 0 for the first class, hold only if a test starts from an empty tree.
 */
#include "objectdb/Referentiel.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "ClassesEssai.h"

namespace essai {
namespace {

using Referentiel = ObjectDB;

TNoeudReferentiel* Noeud(const TClasse& Classe) { return TNoeudReferentiel::NoeudDeClasse(Classe); }

// Tells apart two cases that both involve a null table: an entry whose Table is null is a mark,
// left because a descendant has a table in the base, and gives True for a null Table; no entry at
// all gives False.
bool AEntree(const TNoeudReferentiel* N, TBase* Base, TCustomTable* Table) {
  const TypeBaseEtTable* Entree = N->EntreeDeBase(Base);
  return Entree && Entree->Table == Table;
}

// Makes comparisons independent of the order in which the tables are listed; an element listed
// twice counts once.
std::set<TObjetInterfacable*> EnEnsemble(const TListeObjetsInterfacable& Liste) {
  std::set<TObjetInterfacable*> Ensemble;
  for (int32_t i = 0; i < Liste.Nombre(); ++i) Ensemble.insert(Liste.Element(i));
  return Ensemble;
}

TEST_F(Referentiel, PremiereTableDUneClasse) {
  TBase B("B", false);
  auto* T = B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleAutre>(), &B));
  TNoeudReferentiel* C = Noeud(ClasseDe<TArticleAutre>());
  ASSERT_NE(C, nullptr);
  // The first child of the root has number 0 and lies one level below it. Its address is the
  // root's "0" followed by that number, hence "0.0".
  EXPECT_EQ(C->Numero(), 0);
  EXPECT_EQ(C->Niveau(), 1);
  EXPECT_EQ(C->Adresse(), "0.0");
  EXPECT_TRUE(AEntree(C, &B, T));
  EXPECT_TRUE(AEntree(TReferentielManager::Racine(), &B, nullptr));
  EXPECT_EQ(C->ListeChampsPropres().GetNombreElements(), 1);
  EXPECT_EQ(C->Decrire(), "Classe = TArticleAutre; Adresse = 0.0; Nombre champs = 1; Nombre tables = 1");
  // A second table of the class in the base is not recorded, and its freeing removes nothing.
  {
    TTableEssai Seconde(ClasseDe<TArticleAutre>(), &B);
    EXPECT_TRUE(AEntree(C, &B, T));
  }
  EXPECT_TRUE(AEntree(C, &B, T));
  EXPECT_EQ(B.NombreTables(), 1);
}

TEST_F(Referentiel, ChampsHeritesPuisPropres) {
  // Registering the derived class is enough to make the node of its parent TArticleEssai too,
  // which the next line reads.
  TReferentiel::EnregistrerClasse(ClasseDe<TArticleDerive>());
  EXPECT_EQ(Noeud(ClasseDe<TArticleEssai>())->ListeChampsPropres().GetNombreElements(), 3);
  EXPECT_EQ(Noeud(ClasseDe<TArticleDerive>())->ListeChampsPropres().GetNombreElements(), 1);
  const auto Tous = TReferentiel::ChampsPublies(ClasseDe<TArticleDerive>());
  // Inherited champs come first: the 3 of TArticleEssai take indices 0 to 2 and the derived
  // class's own champ takes 3, hence 4 in all.
  ASSERT_EQ(Tous->GetNombreElements(), 4);
  EXPECT_EQ(Tous->ChampPublie(0)->Libelle(), "Numero");
  EXPECT_EQ(Tous->ChampPublie(3)->Libelle(), "Objet");
  EXPECT_EQ(Noeud(ClasseDe<TArticleDerive>())->Niveau(), 2);
  EXPECT_EQ(TReferentiel::InfosAccesDeChamp(ClasseDe<TArticleDerive>(), 3), nullptr);

  // Classes outside the article hierarchy, or unknown to the tree.
  EXPECT_FALSE(TReferentiel::EnregistrerClasse(ClasseDe<TBase>()));
  // A class without node gives an empty list, not null, so the result can be used without a test.
  EXPECT_EQ(TReferentiel::ChampsPublies(ClasseDe<TBase>())->GetNombreElements(), 0);
  EXPECT_EQ(TReferentiel::ChampsPublies(ClasseDe<TArticleAutre>())->GetNombreElements(), 0);
  EXPECT_EQ(TReferentiel::TablesDeClasse(ClasseDe<TBase>(), nullptr)->Nombre(), 0);
}

TEST_F(Referentiel, ClassesQuiSeDesignentSansRecursionSansFin) {
  ASSERT_TRUE(TReferentiel::EnregistrerClasse(ClasseDe<TArticleSoi>()));
  // TArticleA and TArticleB designate each other. Registering A makes B's node as well, and the
  // return from B to A must not start A a second time.
  ASSERT_TRUE(TReferentiel::EnregistrerClasse(ClasseDe<TArticleA>()));
  TNoeudReferentiel* A = Noeud(ClasseDe<TArticleA>());
  TNoeudReferentiel* B = Noeud(ClasseDe<TArticleB>());
  ASSERT_NE(B, nullptr);
  // The designated class's node is made, and numbered, first.
  EXPECT_EQ(Noeud(ClasseDe<TArticleSoi>())->Numero(), 0);
  // TArticleSoi took 0. From A, the designated B is finished first and takes 1, then A takes 2.
  EXPECT_EQ(B->Numero(), 1);
  EXPECT_EQ(A->Numero(), 2);
  EXPECT_EQ(TReferentielManager::Racine()->NombreEnfants(), 3);
}

TEST_F(Referentiel, AdressesEtOrdre) {
  TReferentiel::EnregistrerClasse(ClasseDe<TArticleAutre>());
  TReferentiel::EnregistrerClasse(ClasseDe<TArticleDerive>());
  TReferentiel::EnregistrerClasse(ClasseDe<TArticleDerive2>());
  TNoeudReferentiel* Racine = TReferentielManager::Racine();
  TNoeudReferentiel* Autre = Noeud(ClasseDe<TArticleAutre>());
  TNoeudReferentiel* Essai = Noeud(ClasseDe<TArticleEssai>());
  TNoeudReferentiel* Derive = Noeud(ClasseDe<TArticleDerive>());
  TNoeudReferentiel* Derive2 = Noeud(ClasseDe<TArticleDerive2>());
  // An address is the chain of child numbers from the root: TArticleDerive2 is child 1 of
  // TArticleEssai, itself child 1 of the root, hence "0.1.1".
  EXPECT_EQ(Racine->Adresse(), "0");
  EXPECT_EQ(Autre->Adresse(), "0.0");
  EXPECT_EQ(Essai->Adresse(), "0.1");
  EXPECT_EQ(Derive->Adresse(), "0.1.0");
  EXPECT_EQ(Derive2->Adresse(), "0.1.1");

  // Comparer gives 0 when the nodes are the same or one is an ancestor of the other. Otherwise the
  // first number that differs decides, with 1 when A comes first: 0.0 against 0.1.1 gives 1, and
  // 0.1.1 against 0.1.0 gives -1.
  const struct {
    TNoeudReferentiel* A;
    TNoeudReferentiel* B;
    int8_t Attendu;
  } Cas[] = {
      {Derive, Derive, 0}, {Essai, Derive2, 0}, {Derive2, Racine, 0}, {Autre, Essai, 1},
      {Essai, Autre, -1},  {Autre, Derive2, 1}, {Derive2, Derive, -1}, {Derive, Autre, -1},
  };
  for (const auto& C : Cas) EXPECT_EQ(TNoeudReferentiel::Comparer(C.A, C.B), C.Attendu) << C.A->Adresse() << " " << C.B->Adresse();

  // Removing a child renumbers its former siblings.
  ASSERT_TRUE(Racine->RetirerEnfant(Autre));
  // TArticleEssai passes from number 1 to 0, and the addresses below it follow: Derive2 goes from
  // 0.1.1 to 0.0.1.
  EXPECT_EQ(Essai->Adresse(), "0.0");
  EXPECT_EQ(Derive2->Adresse(), "0.0.1");
  // RetirerEnfant detaches the node without freeing it, so the test has to.
  delete Autre;
}

TEST_F(Referentiel, TablesDUneBaseEtLiberation) {
  TBase B("B", false);
  TBase Autre("Autre", false);
  auto* TDerive = B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleDerive>(), &B));
  auto* TDerive2 = B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleDerive2>(), &B));
  auto* TAutre = B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleAutre>(), &B));
  auto* Ailleurs = Autre.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleEssai>(), &Autre));
  // Lives on the stack to the end of the test without belonging to a base, so it still counts in
  // the totals taken without base, down to the last one.
  TTableEssai SansBase(ClasseDe<TArticleDerive2>());

  EXPECT_EQ(EnEnsemble(*TReferentiel::TablesDeClasse(ClasseDe<TArticle>(), &B)),
            (std::set<TObjetInterfacable*>{TDerive, TDerive2, TAutre}));
  // Without base, every table, the one without base included.
  EXPECT_EQ(TReferentiel::TablesDeClasse(ClasseDe<TArticle>(), nullptr)->Nombre(), 5);
  // TDerive2 and SansBase.
  EXPECT_EQ(TReferentiel::TablesDeClasse(ClasseDe<TArticleDerive2>(), nullptr)->Nombre(), 2);
  EXPECT_EQ(TReferentiel::TablesDeClasse(ClasseDe<TArticleEssai>(), &Autre)->Nombre(), 1);

  // Freeing a table removes its entry and the marks of the ancestors with no table of the base left.
  TNoeudReferentiel* Essai = Noeud(ClasseDe<TArticleEssai>());
  TNoeudReferentiel* Racine = TReferentielManager::Racine();
  EXPECT_TRUE(AEntree(Essai, &B, nullptr));
  EXPECT_TRUE(AEntree(Racine, &Autre, nullptr));
  // The base owns this table, so deleting it from outside requires that the table withdraw from
  // its base as it goes; otherwise B would free it again.
  delete TDerive;
  EXPECT_EQ(Noeud(ClasseDe<TArticleDerive>())->EntreeDeBase(&B), nullptr);
  EXPECT_TRUE(AEntree(Essai, &B, nullptr));  // Derive2 still has a table in B
  delete TDerive2;
  EXPECT_EQ(Essai->EntreeDeBase(&B), nullptr);
  EXPECT_TRUE(AEntree(Racine, &B, nullptr));  // TArticleAutre's table
  delete Ailleurs;
  EXPECT_EQ(Essai->EntreeDeBase(&Autre), nullptr);
  EXPECT_EQ(Racine->EntreeDeBase(&Autre), nullptr);

  // A base's tables go with it.
  EXPECT_TRUE(TReferentiel::SupprimerBase(&B));
  EXPECT_EQ(B.NombreTables(), 0);
  EXPECT_EQ(Racine->EntreeDeBase(&B), nullptr);
  // SansBase is left: removing a base does not touch tables outside it.
  EXPECT_EQ(TReferentiel::TablesDeClasse(ClasseDe<TArticle>(), nullptr)->Nombre(), 1);
}

TEST_F(Referentiel, PresenceDUneBase) {
  TBase B("B", false);
  B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleDerive>(), &B));
  TReferentiel::EnregistrerClasse(ClasseDe<TArticleAutre>());
  TNoeudReferentiel* Racine = TReferentielManager::Racine();
  // Absent (the default): the first node without an entry for B stops the walk.
  TVerifierPresenceBase Absente(&B);
  // A walk stops at the first node whose treatment gives a value other than 0, and returns that
  // value. TArticleAutre is registered but has no table in B, hence 1.
  EXPECT_EQ(Racine->TraiterNoeuds(Absente, nullptr), 1);
  EXPECT_EQ(Absente.Traiter(Noeud(ClasseDe<TArticleAutre>())), 1);
  EXPECT_EQ(Absente.Traiter(Noeud(ClasseDe<TArticleEssai>())), 0);
  // With False the test is reversed: a node that has an entry for the base gives 1.
  TVerifierPresenceBase Presente(&B, false);
  EXPECT_EQ(Presente.Traiter(Noeud(ClasseDe<TArticleDerive>())), 1);
  // With the base, the walk keeps to the nodes that hold it: root, TArticleEssai, TArticleDerive.
  TCompterInstances Compteur;
  EXPECT_EQ(Racine->TraiterNoeuds(Compteur, &B), 0);
  EXPECT_EQ(Compteur.Nombre(), 3);
  // Three nodes have an entry for B, but two of those are marks without table, so one table is
  // counted.
  EXPECT_EQ(Racine->NombreTables(&B), 1);
}

TEST_F(Referentiel, TraceDUnNoeud) {
  TReferentiel::EnregistrerClasse(ClasseDe<TArticleAutre>());
  TCustomTraceur Traceur;
  const std::string Trace = Noeud(ClasseDe<TArticleAutre>())->Tracer(false, &Traceur);
  // Searching backwards from position 0 can match only at the very start, so this fixes how the
  // trace begins and leaves the rest free.
  EXPECT_EQ(Trace.rfind("TNoeudReferentiel\r\n  Classe = TArticleAutre\r\n  Adresse = 0.0\r\n", 0), 0u) << Trace;
  EXPECT_NE(Trace.find("Libelle = Valeur"), std::string::npos);
}

// Flattens an error into its own message followed by those of its direct children; deeper levels
// are left out. A null error gives an empty list.
std::vector<std::string> Messages(TErreur* Erreur) {
  std::vector<std::string> Textes;
  if (!Erreur) return Textes;
  Textes.push_back(Erreur->Message());
  for (int32_t i = 0; i < Erreur->NombreEnfants(); ++i)
    Textes.push_back(static_cast<TErreur*>(Erreur->Enfant(i))->Message());
  return Textes;
}

// Starts with a null error, which stays null when nothing is found. Otherwise the error belongs to
// the caller, so it is freed here once its texts are copied.
std::vector<std::string> Verifier() {
  TErreur* Erreur = nullptr;
  TReferentielManager::Racine()->Verificateur()->Verifier({OV_Globale}, Erreur);
  std::vector<std::string> Textes = Messages(Erreur);
  delete Erreur;
  return Textes;
}

TEST_F(Referentiel, VerificationDUnArbreSain) {
  TBase B("B", false);
  B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleDerive>(), &B));
  // Building the tree leaves it marked as to be verified; the verification clears the mark.
  EXPECT_TRUE(TReferentiel::AVerifier());
  EXPECT_TRUE(Verifier().empty());
  EXPECT_FALSE(TReferentiel::AVerifier());
  EXPECT_NE(TReferentielManager::Racine()->QueryInterface(IVerifiable::IID), nullptr);
}

TEST_F(Referentiel, VerificationDUnArbreFaux) {
  TCustomTable::DefinirCreationChampReference(&ChampReferenceEssai);
  TBase B("B", false);
  // A table of a class and one of its descendant in the same base.
  B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleEssai>(), &B));
  B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleDerive2>(), &B));
  // This text is still valid for the second verification below: TArticleEssai stays the first
  // child of the root, so its address does not change.
  const std::string NoeudEssai = Noeud(ClasseDe<TArticleEssai>())->Decrire();
  // A designated class moved after the class that designates it.
  B.AdopterTable(std::make_unique<TTableEssai>(ClasseDe<TArticleA>(), &B));
  TNoeudReferentiel* Racine = TReferentielManager::Racine();
  TNoeudReferentiel* NoeudB = Noeud(ClasseDe<TArticleB>());
  // B's node was made before A's because A designates it. Taking it off and adding it again puts
  // it last, after A, which breaks the order.
  Racine->RetirerEnfant(NoeudB);
  Racine->AjouterEnfant(NoeudB);
  // A node under a parent that is not its class's parent, and lacks its base.
  TNoeudReferentiel* Derive2 = Noeud(ClasseDe<TArticleDerive2>());
  NoeudB->AjouterEnfant(Derive2);
  // Read after the move, because the description contains the address, which depends on the
  // parent.
  const std::string NoeudDerive2 = Derive2->Decrire();
  // What the verification finds is traced with the default tracer.
  const int32_t LignesAvant = TraceurParDefaut()->Compteur();

  EXPECT_EQ(Verifier(), (std::vector<std::string>{
                            "Erreur d'ordonnancement des tables dans le r\xE9" "f\xE9rentiel : TArticleA --> TArticleB",
                            "La classe du noeud parent (TArticleB) n'est pas un anc\xEAtre de la classe du noeud "
                            "(TArticleEssai)",
                            "Le p\xE8re du noeud devrait avoir la m\xEAme base : " + NoeudDerive2,
                        }));
  EXPECT_GT(TraceurParDefaut()->Compteur(), LignesAvant);
  // Put back under its class's parent: the descendant with the same base is reported.
  Noeud(ClasseDe<TArticleEssai>())->AjouterEnfant(Derive2);
  // B is put last again, so it still follows A and the order error is expected a second time.
  Racine->RetirerEnfant(NoeudB);
  Racine->AjouterEnfant(NoeudB);
  EXPECT_EQ(Verifier(), (std::vector<std::string>{
                            "Un fils du noeud ne doit pas avoir la m\xEAme base : " + NoeudEssai,
                            "Erreur d'ordonnancement des tables dans le r\xE9" "f\xE9rentiel : TArticleA --> TArticleB",
                        }));
}

}  // namespace
}  // namespace essai
