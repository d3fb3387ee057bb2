/*
 * Checks the steps of an access path, each a class, a field number and an optional filter, from
 * the array that holds them up to the evaluator built on a path. The first tests walk the array
 * with its iterator and compare pairs of steps. The next writes a path out, reads it into a plain
 * step array and compares what survives. The last one sends an event to an evaluator and looks at
 * its invalid flag.
 */
#include "objectdb/ItemInfoAcces.h"

#include <gtest/gtest.h>

#include "objectdb/FiltreArticle.h"
#include "objectdb/InfosAcces.h"
#include "tests/containers/OutilsTableaux.h"

namespace {

// The order test depends on how this name sorts against TAutreArticle, so renaming either class
// can flip the expected signs.
class TArticleAcces : public TObjetInterfacable {
  KY_CLASSE(TArticleAcces, TObjetInterfacable)
};
class TAutreArticle : public TObjetInterfacable {
  KY_CLASSE(TAutreArticle, TObjetInterfacable)
};

TypeItemInfoAcces Etape(const TClasse* Classe, int32_t Numero) { return {Classe, Numero, nullptr}; }

TEST(IterateurTableau, CasLimites) {
  TArrayOfItemInfoAcces Etapes;
  auto Iterateur = Etapes.CreerIterateur();
  // Before the first step: a step of zeros.
  TypeItemInfoAcces Courant = Iterateur->Courant();
  EXPECT_EQ(Courant.ClasseArticle, nullptr);
  EXPECT_EQ(Courant.NumeroChamp, 0);
  EXPECT_EQ(Courant.Filtre, nullptr);
  // An empty array: the first Suivant answers False.
  EXPECT_FALSE(Iterateur->Suivant());

  // Elements added after the iterator was made are seen.
  auto Parcours = Etapes.CreerIterateur();
  Etapes.Ajouter(Etape(&ClasseDe<TArticleAcces>(), 1));
  Etapes.Ajouter(Etape(&ClasseDe<TAutreArticle>(), 2));
  std::vector<int32_t> Numeros;
  while (Parcours->Suivant()) Numeros.push_back(Parcours->Courant().NumeroChamp);
  EXPECT_EQ(Numeros, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Parcours->Courant().ClasseArticle, nullptr);  // past the last one

  // With no array at all, the iterator must behave as on an empty one: no step to move to, and a
  // current step of zeros.
  _ARRAY_ITERATOR_<TypeItemInfoAcces> SansTableau(nullptr);
  EXPECT_FALSE(SansTableau.Suivant());
  EXPECT_EQ(SansTableau.Courant().NumeroChamp, 0);
}

TEST(ItemInfoAcces, OrdreParClasseDuNomPuisNumeroNonSigne) {
  const TClasse* A = &ClasseDe<TArticleAcces>();
  const TClasse* B = &ClasseDe<TAutreArticle>();
  // Read as unsigned 32 bits, -1 is 4294967295 and so sorts after 2. In the last row both numbers
  // are 3, so the -1 comes from the null class alone, which sorts before a real one.
  const struct {
    TypeItemInfoAcces Gauche, Droite;
    int8_t Reponse;
  } Cas[] = {
      {Etape(A, 5), Etape(B, 1), -1},  // the class names first: "TAR..." before "TAU..."
      {Etape(B, 1), Etape(A, 5), 1},
      {Etape(A, 1), Etape(A, 2), -1},
      {Etape(A, -1), Etape(A, 2), 1},  // unsigned: -1 is the largest
      {Etape(A, 3), Etape(A, 3), 0},
      {Etape(nullptr, 3), Etape(A, 3), -1},
  };
  for (const auto& C : Cas)
    EXPECT_EQ(TMethodesItemInfoAcces::Comparer(C.Gauche, C.Droite, 0, 0), C.Reponse)
        << C.Gauche.NumeroChamp << " " << C.Droite.NumeroChamp;
}

TEST(ItemInfoAcces, FormeEnregistreeEtTrace) {
  // Only this class is registered here: its step must find its class again on reading, while the
  // TAutreArticle step comes back with a null class but keeps its number.
  EnregistrerClasseSerialisable<TArticleAcces>();
  TInfosAcces Chemin;
  // The path owns the filter and frees it (ASan).
  Chemin.AjouterEtape(ClasseDe<TArticleAcces>(), 4, std::make_unique<TCustomFiltreArticle>());
  Chemin.Ajouter({&ClasseDe<TAutreArticle>(), -1, nullptr});  // a class nobody registered

  TArrayOfItemInfoAcces Relu;
  Lire(Relu, Ecrire(Chemin));
  ASSERT_EQ(Relu.GetNombreElements(), 2);
  EXPECT_EQ(Relu.GetElement(0).ClasseArticle, &ClasseDe<TArticleAcces>());
  EXPECT_EQ(Relu.GetElement(0).NumeroChamp, 4);
  EXPECT_EQ(Relu.GetElement(0).Filtre, nullptr);  // filters are not saved
  EXPECT_EQ(Relu.GetElement(1).ClasseArticle, nullptr);
  EXPECT_EQ(Relu.GetElement(1).NumeroChamp, -1);

  // Step 0 holds a filter, yet the expected trace has lines for the class and the number only.
  TCustomTraceur Traceur;
  EXPECT_EQ(TMethodesItemInfoAcces::Tracer(Chemin.GetElement(0), false, &Traceur),
            "TypeItemInfoAcces\r\n  ClasseArticle = TArticleAcces\r\n  NumeroChamp = 4\r\n");
  EXPECT_EQ(Chemin.Decrire(), "");  // the short description of a path
}

TEST(InfosAccesPourChamp, UnEvenementRecuInvalideLeCalcul) {
  TInfosAcces Chemin;
  TInfosAccesPourChamp Evaluateur(&Chemin);
  EXPECT_FALSE(Evaluateur.Invalide());
  TObjetAbonnant Champ;
  const TypeEventId Evenement = TObjetAbonnant::NouvelEvenement();
  // The flag was false just before, so the later true comes from the notification. Champ is
  // declared after Evaluateur and is therefore destroyed first, while the evaluator still exists.
  Evaluateur.SAbonnerA(&Champ, {Evenement});
  Champ.Notifier(Evenement, nullptr);
  EXPECT_TRUE(Evaluateur.Invalide());
}

}  // namespace
