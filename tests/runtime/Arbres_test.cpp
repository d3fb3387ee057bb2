#include "runtime/Arbres.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "runtime/RamasseMiettes.h"
#include "runtime/Visiteurs.h"
#include "tests/runtime/FormeOctets.h"

namespace {

// The saved form of an error without children.
Octets FeuilleErreur(std::string_view Message) {
  return Ch("TErreur") + Ch("NIL") + Ch(Message) + Int32(0);
}

// The messages of a subtree, depth first, children between parentheses: "A(B,C)".
std::string Forme(const TArbre* Noeud) {
  const auto* Erreur = dynamic_cast<const TErreur*>(Noeud);
  std::string Texte = Erreur ? Erreur->Message() : "?";
  if (Noeud->NombreEnfants() == 0) return Texte;
  Texte += '(';
  for (int32_t i = 0; i < Noeud->NombreEnfants(); ++i) {
    if (i > 0) Texte += ',';
    Texte += Forme(Noeud->Enfant(i));
    EXPECT_EQ(Noeud->Enfant(i)->Parent(), Noeud);
  }
  return Texte + ')';
}

// Trees of errors built here are roots left to the collector; each test ends with a collection, so
// that nothing outlives it (the sanitizer checks that nothing leaks either).
class Arbres : public testing::Test {
 protected:
  void TearDown() override { TRamasseMiettes::Finaliser(); }
};

TEST_F(Arbres, AttacherNeCreeJamaisDeCycle) {
  auto* G = new TErreur("G");
  auto* P = new TErreur("P");
  auto* N = new TErreur("N");
  auto* F = new TErreur("F");
  EXPECT_EQ(P->AttacherA(G), 0);
  EXPECT_EQ(G->AjouterEnfant(F), 1);
  EXPECT_EQ(N->AttacherA(P), 0);
  EXPECT_EQ(Forme(G), "G(P(N),F)");

  // Nothing changes for null, the node itself, or a node already there.
  EXPECT_EQ(G->AjouterEnfant(nullptr), -1);
  EXPECT_EQ(N->AjouterEnfant(N), -1);
  EXPECT_EQ(G->AjouterEnfant(P), -1);
  EXPECT_EQ(N->AttacherA(nullptr), -1);
  EXPECT_EQ(Forme(G), "G(P(N),F)");
  EXPECT_TRUE(G->ContientNoeud(N));
  EXPECT_TRUE(N->ContientNoeud(N));
  EXPECT_FALSE(N->ContientNoeud(G));
  EXPECT_FALSE(F->ContientNoeud(N));

  // Moving a node leaves it under its new parent only.
  EXPECT_EQ(N->AttacherA(F), 0);
  EXPECT_EQ(Forme(G), "G(P,F(N))");

  // Its own parent as a child: the node takes the parent's place under the grandparent.
  EXPECT_EQ(N->AjouterEnfant(F), 0);
  EXPECT_EQ(Forme(G), "G(P,N(F))");

  // Its grandparent (a root) as a child: the node becomes the root.
  EXPECT_EQ(F->AjouterEnfant(G), 0);
  EXPECT_EQ(F->Parent(), nullptr);
  EXPECT_EQ(Forme(F), "F(G(P,N))");

  // Taking a node out of a tree; a node outside the subtree is refused.
  EXPECT_FALSE(P->RetirerEnfant(N));
  EXPECT_TRUE(F->RetirerEnfant(P));
  EXPECT_EQ(P->Parent(), nullptr);
  EXPECT_EQ(Forme(F), "F(G(N))");
  EXPECT_TRUE(P->EstTemporaire());
  EXPECT_FALSE(N->EstTemporaire());
}

TEST_F(Arbres, UnNoeudLibereQuitteSonParent) {
  auto* A = new TErreur("A");
  auto* B = new TErreur("B");
  (new TErreur("C"))->AttacherA(A);
  B->AttacherA(A);
  (new TErreur("D"))->AttacherA(B);
  delete B;
  EXPECT_EQ(Forme(A), "A(C)");
}

TEST_F(Arbres, PourChaqueEnfantSArreteALaPremiereReponseNonNulle) {
  class TArreterSur : public TCustomTraiterInstance {
   public:
    explicit TArreterSur(const TArbre* Cible) : FCible(Cible) {}
    int32_t Traiter(TObjetInterfacable* Instance) override {
      ++Vus;
      return Instance == FCible ? 7 : 0;
    }
    int Vus = 0;

   private:
    const TArbre* FCible;
  };
  auto* A = new TErreur("A");
  for (const char* Message : {"B", "C", "D"}) (new TErreur(Message))->AttacherA(A);
  TArreterSur Arret(A->Enfant(1));
  EXPECT_EQ(A->PourChaqueEnfant(Arret), 7);
  EXPECT_EQ(Arret.Vus, 2);
  TCompterInstances Compteur;
  EXPECT_EQ(A->PourChaqueEnfant(Compteur), 0);
  EXPECT_EQ(Compteur.Nombre(), 3);
}

TEST_F(Arbres, MessageParDefaut) {
  EXPECT_EQ(TErreur("").Message(), "Erreur globale");
  EXPECT_EQ(TErreur().Message(), "Erreur globale");
  EXPECT_EQ(TErreur("Base absente").Message(), "Base absente");
  // Read from a stream, an error keeps the message it was written with, even an empty one.
  const std::unique_ptr<TObjetInterfacable> Lue = ObjetLu(FeuilleErreur(""));
  EXPECT_EQ(dynamic_cast<TErreur&>(*Lue).Message(), "");
}

TEST_F(Arbres, FormeSauvegardee) {
  TArbre Vide;
  EXPECT_EQ(ObjetEcrit(&Vide), Ch("TArbre") + Ch("NIL") + Int32(0));
  EXPECT_EQ(ObjetEcrit(&Vide),
            (Octets{6, 0, 0, 0, 'T', 'A', 'r', 'b', 'r', 'e', 3, 0, 0, 0, 'N', 'I', 'L', 0, 0, 0, 0}));

  auto* A = new TErreur("A");
  (new TErreur("B"))->AttacherA(A);
  (new TErreur("C"))->AttacherA(A);
  EXPECT_EQ(ObjetEcrit(A),
            Ch("TErreur") + Ch("NIL") + Ch("A") + Int32(2) + FeuilleErreur("B") + FeuilleErreur("C"));

  // Nodes of different classes in one tree, each written under its own class name.
  TArbre Racine;
  (new TArbreTemporaire)->AttacherA(&Racine);
  (new TErreur("E"))->AttacherA(&Racine);
  EXPECT_EQ(ObjetEcrit(&Racine), Ch("TArbre") + Ch("NIL") + Int32(2) + Ch("TArbreTemporaire") + Ch("NIL") +
                                 Int32(0) + FeuilleErreur("E"));
}

TEST_F(Arbres, RelectureEtTrace) {
  const Octets Forme3 = Ch("TErreur") + Ch("NIL") + Ch("A") + Int32(2) + FeuilleErreur("B") +
                        (Ch("TErreur") + Ch("NIL") + Ch("C") + Int32(1) + FeuilleErreur("D"));
  std::unique_ptr<TObjetInterfacable> Objet = ObjetLu(Forme3);
  auto* A = dynamic_cast<TErreur*>(Objet.get());
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(Forme(A), "A(B,C(D))");
  EXPECT_EQ(ObjetEcrit(A), Forme3);

  // Read nodes are not handed to the collector: a turn leaves them to their reader.
  EXPECT_FALSE(A->EstTemporaire());
  EXPECT_FALSE(A->Enfant(0)->ContientNoeud(A));
  TServiceRamasseMiettes* Service = TRamasseMiettes::Service();
  Service->Executer();
  EXPECT_EQ(Forme(A), "A(B,C(D))");

  TCustomTraceur Traceur;
  EXPECT_EQ(A->Tracer(true, &Traceur),
            "TErreur\r\n"
            "  Message = A\r\n"
            "  TErreur\r\n"
            "    Message = B\r\n"
            "  TErreur\r\n"
            "    Message = C\r\n"
            "    TErreur\r\n"
            "      Message = D\r\n");
  EXPECT_EQ(A->Enfant(0)->Decrire(), "TErreur\r\n  Message = B\r\n");
  A->SetTracable(false);
  EXPECT_EQ(A->Decrire(), "");

  // A node read over one that had children frees them first.
  const size_t Message = (Ch("TErreur") + Ch("NIL")).size();
  TFluxMemoire Flux(Forme3.data() + Message, Forme3.size() - Message);
  TBinaryFormatter Formatter(&Flux);
  A->Enfant(1)->Lire(Formatter, nullptr);
  EXPECT_EQ(Forme(A), "A(B,A(B,C(D)))");
}

TEST_F(Arbres, LectureDeDonneesHostiles) {
  struct Cas {
    const char* Nom;
    Octets Donnees;
  };
  Octets Profond;
  for (int i = 0; i < 300; ++i) Profond = Profond + Ch("TArbre") + Ch("NIL") + Int32(1);
  const Cas Table[] = {
      {"nombre d'enfants immense", Ch("TArbre") + Ch("NIL") + Int32(0x7FFFFFFF) + Ch("NIL")},
      {"nombre d'enfants negatif", Ch("TErreur") + Ch("NIL") + Ch("A") + Int32(-1)},
      {"nombre d'enfants coupe", Ch("TArbre") + Ch("NIL") + Octets{1, 0}},
      {"enfant manquant", Ch("TErreur") + Ch("NIL") + Ch("A") + Int32(2) + FeuilleErreur("B")},
      {"imbrication trop profonde", Profond},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    EXPECT_THROW(ObjetLu(C.Donnees), EErreurLectureFlux);
  }
  // A count beyond what the stream holds is refused before any child is read.
  try {
    ObjetLu(Ch("TArbre") + Ch("NIL") + Int32(4) + FeuilleErreur("A"));
    ADD_FAILURE();
  } catch (const EErreurLectureFlux& Erreur) {
    EXPECT_EQ(std::string(Erreur.what()), "Erreur de lecture du flux : nombre d'enfants invalide (4)");
  }
  // A child that is not a tree node is freed with what was read so far.
  EXPECT_THROW(ObjetLu(Ch("TErreur") + Ch("NIL") + Ch("A") + Int32(2) + FeuilleErreur("B") +
                    Ch("TListeObjetsInterfacable")),
               EErreurLectureFlux);
  EnregistrerClasseSerialisable<TCustomSerializable>();
  EXPECT_THROW(ObjetLu(Ch("TErreur") + Ch("NIL") + Ch("A") + Int32(2) + FeuilleErreur("B") +
                    Ch("TCustomSerializable") + Ch("NIL")),
               std::bad_cast);
  // A null child is skipped.
  const std::unique_ptr<TObjetInterfacable> AvecNul =
      ObjetLu(Ch("TErreur") + Ch("NIL") + Ch("A") + Int32(2) + Ch("NIL") + FeuilleErreur("B"));
  EXPECT_EQ(Forme(dynamic_cast<TArbre*>(AvecNul.get())), "A(B)");
}

}  // namespace
