/*
 * Checks the register that links type names to the champ class that handles them. Lookups by name
 * go through TCustomChamp::ChercherClasseChamp, while the second test reads the register's
 * elements one by one, so it counts on the champ classes being registered before its body runs and
 * on no other test adding names. The last test fills an array of its own and leaves the register
 * alone.
 */
#include "objectdb/NomTypeEtClasseChamp.h"

#include <gtest/gtest.h>

#include "objectdb/ChampCardinal.h"
#include "objectdb/ChampInteger.h"
#include "objectdb/ChampInterface.h"
#include "objectdb/ChampObject.h"
#include "objectdb/ChampString.h"
#include "tests/containers/OutilsTableaux.h"

namespace {

TEST(RegistreClassesChamp, RechercheSansEgardALaCasse) {
  const struct {
    const char* Nom;
    const TClasseChamp* Classe;
  } Cas[] = {
      {"INTEGER", &ClasseChampDe<TChampInteger>()},
      {"integer", &ClasseChampDe<TChampInteger>()},
      {"InTeGeR", &ClasseChampDe<TChampInteger>()},
      {"Int32", &ClasseChampDe<TChampInteger>()},
      {"typenumeroarticle", &ClasseChampDe<TChampInteger>()},
      {"longcard", &ClasseChampDe<TChampCardinal>()},
      {"UInt32", &ClasseChampDe<TChampCardinal>()},
      {"TObject", &ClasseChampDe<TChampObject>()},
      {"IInterface", &ClasseChampDe<TChampInterface>()},
      // Nobody registered these: no class, and nothing read past the elements.
      {"Inconnu", nullptr},
      {"", nullptr},
      {"INTEGERS", nullptr},
      {"ZZZZ", nullptr},
      {"A", nullptr},
  };
  // Several names share a class, so the address of the class object is compared. "INTEGERS" shows
  // that a known name followed by one more letter does not match.
  for (const auto& C : Cas) EXPECT_EQ(TCustomChamp::ChercherClasseChamp(C.Nom), C.Classe) << C.Nom;
}

TEST(RegistreClassesChamp, UneSecondeInscriptionNeChangeRien) {
  ASSERT_NE(RegistreClassesChamp, nullptr);
  // Every name each champ class accepts, once.
  EXPECT_EQ(RegistreClassesChamp->GetNombreElements(), 17);
  TCustomChamp::EnregistrerClasseChamp(ClasseChampDe<TChampString>());
  EXPECT_EQ(RegistreClassesChamp->GetNombreElements(), 17);
  // The total alone would not show a duplicate that had replaced another name, so "STRING" itself
  // is counted.
  int32_t Nombre = 0;
  for (int32_t i = 0; i < RegistreClassesChamp->GetNombreElements(); ++i)
    if (RegistreClassesChamp->GetElement(i).Nom == "STRING") ++Nombre;
  EXPECT_EQ(Nombre, 1);
  // Kept in name order.
  for (int32_t i = 1; i < RegistreClassesChamp->GetNombreElements(); ++i)
    EXPECT_LT(RegistreClassesChamp->GetElement(i - 1).Nom, RegistreClassesChamp->GetElement(i).Nom);
}

TEST(RegistreClassesChamp, FormeEnregistreeEtTrace) {
  TArrayOfTypeNomTypeEtClasseChamp Tableau;
  Tableau.Ajouter({"INTEGER", &ClasseChampDe<TChampInteger>()});
  // An entry without class must come back as null from the round trip.
  Tableau.Ajouter({"PERDU", nullptr});
  TArrayOfTypeNomTypeEtClasseChamp Relu;
  Lire(Relu, Ecrire(Tableau));
  ASSERT_EQ(Relu.GetNombreElements(), 2);
  EXPECT_EQ(Relu.GetElement(0).Nom, "INTEGER");
  // Reading must find the registered class object itself, since lookups compare addresses.
  EXPECT_EQ(Relu.GetElement(0).Classe, &ClasseChampDe<TChampInteger>());
  EXPECT_EQ(Relu.GetElement(1).Classe, nullptr);

  TCustomTraceur Traceur;
  // The class is traced by its name, not its address.
  EXPECT_EQ(TMethodesNomTypeEtClasseChamp::Tracer(Tableau.GetElement(0), false, &Traceur),
            "TypeNomTypeEtClasseChamp\r\n  Nom = INTEGER\r\n  Classe = TChampInteger\r\n");
}

}  // namespace
