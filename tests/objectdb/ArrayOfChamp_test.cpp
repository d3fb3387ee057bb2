/*
 * Checks how champs behave as elements of an array: how two of them compare, how an array is
 * copied, and who frees them. Comparison goes through TMethodesChamp with a parameter that selects
 * the criterion. Assigning one array to another creates new champs attached to the destination
 * table given in the assignment parameter. The array does not free its champs, so each test holds
 * both the originals and the copies in unique_ptr.
 */
#include "objectdb/ArrayOfChamp.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objectdb/ChampInteger.h"
#include "objectdb/ChampString.h"

namespace {

template <class T>
std::unique_ptr<T> NouveauChamp(std::string Nom) {
  // The capacity handed over is 0, so the Put calls of the copy test write beyond it.
  int32_t Capacite = 0;
  return std::make_unique<T>(std::move(Nom), nullptr, Capacite, 0, false);
}

// Stand-ins for two tables: only their addresses travel.
TCustomTable* Table(uintptr_t n) { return reinterpret_cast<TCustomTable*>(n * alignof(std::max_align_t)); }

TEST(ArrayOfChamp, OrdreSelonLeParametre) {
  auto Alpha = NouveauChamp<TChampInteger>("alpha");
  auto Beta = NouveauChamp<TChampString>("BETA");
  // The allocator decides which object lies lower, so the expected sign is worked out at run time.
  // Both pointers are first converted to TCustomChamp, the base class, and then compared as
  // unsigned integers.
  const bool AlphaAvant = reinterpret_cast<uintptr_t>(static_cast<const TCustomChamp*>(Alpha.get())) <
                          reinterpret_cast<uintptr_t>(static_cast<const TCustomChamp*>(Beta.get()));
  const int8_t ParAdresse = AlphaAvant ? -1 : 1;
  const struct {
    TypeParametreComparaison Parametre;
    int8_t AlphaBeta, BetaAlpha;
  } Cas[] = {
      {0, -1, 1},  // names, case ignored
      {1, ParAdresse, static_cast<int8_t>(-ParAdresse)},  // addresses, unsigned
      {2, 0, 0},  // any other value: equal
  };
  for (const auto& C : Cas) {
    EXPECT_EQ(TMethodesChamp::Comparer(Alpha.get(), Beta.get(), C.Parametre, 0), C.AlphaBeta) << C.Parametre;
    EXPECT_EQ(TMethodesChamp::Comparer(Beta.get(), Alpha.get(), C.Parametre, 0), C.BetaAlpha) << C.Parametre;
  }
  // An integer champ and a string champ compare equal here: under parameter 0 only the name
  // counts, not the class.
  auto AlphaMajuscules = NouveauChamp<TChampString>("ALPHA");
  EXPECT_EQ(TMethodesChamp::Comparer(Alpha.get(), AlphaMajuscules.get(), 0, 0), 0);
}

TEST(ArrayOfChamp, LaCopieFaitDesChampsDesMemesClassesEtValeurs) {
  auto Numero = NouveauChamp<TChampInteger>("Numero");
  auto Nom = NouveauChamp<TChampString>("Nom");
  Numero->Put(0, 12);
  Numero->Put(2, -4);
  Nom->Put(1, "Dupont");
  TArrayOfChamp Source(32, true, false);
  Source.Ajouter(Numero.get());
  Source.Ajouter(Nom.get());

  TArrayOfChamp Copie(32, true, false);
  {
    TParametreAssignationChamp Parametre(nullptr, nullptr, Table(1), Table(2));
    Copie.Assigner(Source, &Parametre);
  }
  ASSERT_EQ(Copie.GetNombreElements(), 2);
  std::vector<std::unique_ptr<TCustomChamp>> Copies;
  // The copies are taken over by unique_ptr because the array, as GetLibererElements confirms
  // below, will not free them.
  for (int32_t i = 0; i < 2; ++i) Copies.emplace_back(Copie.GetElement(i));
  EXPECT_FALSE(Copie.GetLibererElements());
  for (int32_t i = 0; i < 2; ++i) {
    const TCustomChamp& Original = *Source.GetElement(i);
    const TCustomChamp& Nouveau = *Copies[static_cast<size_t>(i)];
    EXPECT_NE(&Nouveau, &Original);
    EXPECT_EQ(&Nouveau.Classe(), &Original.Classe());
    EXPECT_EQ(Nouveau.Nom(), Original.Nom());
    EXPECT_EQ(Nouveau.Numero(), Original.Numero());
    EXPECT_EQ(Nouveau.Table(), Table(2));
    EXPECT_EQ(Nouveau.EvenementModification(), 0);  // a copy is a stored champ with no event of its own
    EXPECT_EQ(Nouveau.NombreValeurs(), Original.NombreValeurs());
    // Indices 0 to 2 cover both written and unwritten places: Numero has values at 0 and 2 with a
    // gap at 1, and Nom has one only at 1. The gaps must be copied as gaps.
    for (int32_t Indice = 0; Indice < 3; ++Indice) {
      EXPECT_EQ(Nouveau.EstNul(Indice), Original.EstNul(Indice)) << i << " " << Indice;
      EXPECT_EQ(Nouveau.Texte(Indice), Original.Texte(Indice)) << i << " " << Indice;
    }
  }
  // The values were copied, not shared.
  Numero->Put(0, 99);
  EXPECT_EQ(Copies[0]->Texte(0), "12");
}

TEST(ArrayOfChamp, RienNEstEnregistreNiLibere) {
  auto Numero = NouveauChamp<TChampInteger>("Numero");
  {
    // Releasing elements is ignored: the table frees its champs itself.
    TArrayOfChamp Possedant(32, true, true);
    Possedant.Ajouter(Numero.get());
    // The true asks for the element to be freed, and the array itself was built with true as well.
    // Numero is still owned by its unique_ptr, so obeying either would free it twice; reading its
    // name at the end shows that it is still there.
    Possedant.Retirer(0, true);
    Possedant.Ajouter(Numero.get());
  }
  TCustomTraceur Traceur;
  EXPECT_EQ(TMethodesChamp::Tracer(Numero.get(), false, &Traceur), Numero->Tracer(false, &Traceur));
  // A null champ is accepted and gives an empty trace.
  EXPECT_EQ(TMethodesChamp::Tracer(nullptr, false, &Traceur), "");
  EXPECT_EQ(Numero->Nom(), "Numero");
}

}  // namespace
