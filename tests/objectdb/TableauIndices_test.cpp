/*
 * Exercises TTableauIndices, an array of uint32_t values numbered from 1 that serves both as a
 * sorted set without duplicates (Ajouter, Retirer, Contient) and as a plain list addressed by
 * position (InsererA, SupprimerA). The capacity is checked along with the contents, since it
 * follows the count in whole steps of the size given to the constructor. The later tests take the
 * contents through a copy, a trace and a TBinaryFormatter, which is returned to position 0 before
 * anything is read back. The last one requires a refused read to leave values and capacity as they
 * were.
 */
#include "objectdb/TableauIndices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/Serialisation.h"

namespace {

// Copies the values out so that arrays compare as vectors, in order and by count; the capacity
// plays no part and is checked apart.
std::vector<uint32_t> Valeurs(const TTableauIndices& T) {
  return std::vector<uint32_t>(T.Elements(), T.Elements() + T.NombreElements());
}

TEST(TableauIndices, EnsembleGranditEtRetrecitParPas) {
  TTableauIndices T(16);
  // Going down from 17 to 1 hands over the values in reverse, so the order read below comes from
  // Ajouter and not from the calls. The seventeenth value no longer fits in one step of 16, hence
  // the capacity of 32.
  for (uint32_t v = 17; v >= 1; --v) EXPECT_TRUE(T.Ajouter(v * 10));
  EXPECT_EQ(T.NombreElements(), 17);
  EXPECT_EQ(T.NombreMaxElements(), 32);
  EXPECT_EQ(T.Element(1), 10u);
  EXPECT_EQ(T.Element(17), 170u);
  // A value already there: refused, nothing changed.
  EXPECT_FALSE(T.Ajouter(50));
  EXPECT_EQ(T.NombreElements(), 17);
  // From 17 to 16 values a whole step is unused: the capacity goes back to 16.
  EXPECT_TRUE(T.Retirer(50));
  EXPECT_EQ(T.NombreElements(), 16);
  EXPECT_EQ(T.NombreMaxElements(), 16);
  EXPECT_FALSE(T.Retirer(50));
  EXPECT_FALSE(T.Contient(50));
  EXPECT_TRUE(T.Contient(60));
  // Unsigned order: the largest values go last.
  EXPECT_TRUE(T.Ajouter(0xFFFFFFFFu));
  EXPECT_EQ(T.Element(T.NombreElements()), 0xFFFFFFFFu);
}

TEST(TableauIndices, ListeAuxPositions) {
  struct Cas {
    const char* Nom;
    int32_t Position;
    bool Reponse;
    std::vector<uint32_t> Apres;
  };
  const Cas Insertions[] = {
      {"au debut", 1, true, {9, 1, 2, 3}},
      {"au milieu", 2, true, {1, 9, 2, 3}},
      {"a la fin", 4, true, {1, 2, 3, 9}},
      {"au-dela: trou de zeros", 6, true, {1, 2, 3, 0, 0, 9}},
      {"position 0", 0, false, {1, 2, 3}},
      {"position negative", -3, false, {1, 2, 3}},
  };
  for (const Cas& C : Insertions) {
    TTableauIndices T(4);
    // NombreElements() + 1 is the position just after the last value, so each insertion appends.
    for (uint32_t v : {1u, 2u, 3u}) T.InsererA(v, T.NombreElements() + 1);
    EXPECT_EQ(T.InsererA(9, C.Position), C.Reponse) << C.Nom;
    EXPECT_EQ(Valeurs(T), C.Apres) << C.Nom;
  }
  const Cas Suppressions[] = {
      {"premiere", 1, true, {2, 3}},
      {"derniere", 3, true, {1, 2}},
      {"position 0", 0, false, {1, 2, 3}},
      {"au-dela", 4, false, {1, 2, 3}},
  };
  for (const Cas& C : Suppressions) {
    TTableauIndices T(4);
    for (uint32_t v : {1u, 2u, 3u}) T.InsererA(v, T.NombreElements() + 1);
    EXPECT_EQ(T.SupprimerA(C.Position), C.Reponse) << C.Nom;
    EXPECT_EQ(Valeurs(T), C.Apres) << C.Nom;
    // One past the end reads as 0, not as a leftover: once the first of {1, 2, 3} is removed,
    // position 3 must no longer show 3.
    EXPECT_EQ(T.Element(T.NombreElements() + 1), 0u) << C.Nom;
  }
}

TEST(TableauIndices, PasInferieurAUnPrisPourSeize) {
  TTableauIndices T(0);
  EXPECT_EQ(T.TaillePage(), 16);
  T.Ajouter(1);
  EXPECT_EQ(T.NombreMaxElements(), 16);
}

TEST(TableauIndices, AssignerEtVider) {
  TTableauIndices Source(4);
  for (uint32_t v : {4u, 8u, 15u, 16u, 23u}) Source.Ajouter(v);
  TTableauIndices Copie(512);
  Copie.Ajouter(99);
  Copie.Assigner(Source);
  EXPECT_EQ(Valeurs(Copie), Valeurs(Source));
  // The capacity comes from the source, two steps of 4 for five values, while the step of 512
  // stays the copy's own; after Assigner the capacity need not be a multiple of the step.
  EXPECT_EQ(Copie.NombreMaxElements(), 8);
  EXPECT_EQ(Copie.TaillePage(), 512);
  Copie.Vider();
  EXPECT_EQ(Copie.NombreElements(), 0);
  EXPECT_EQ(Copie.NombreMaxElements(), 0);
}

TEST(TableauIndices, Traces) {
  TTableauIndices T(16);
  for (uint32_t v : {3u, 7u, 12u}) T.Ajouter(v);
  TCustomTraceur Traceur;
  EXPECT_EQ(T.TracerContenu(false, &Traceur), "Elements = [3, 7, 12]");
  // The short form is also a line of the tracer.
  EXPECT_EQ(Traceur.Compteur(), 1);
  EXPECT_EQ(T.TracerContenu(true, &Traceur),
            "CARDINAL\r\n  Valeur = 3\r\nCARDINAL\r\n  Valeur = 7\r\nCARDINAL\r\n  Valeur = 12\r\n");
  EXPECT_EQ(T.TracerProprietes(&Traceur), "TaillePage = 16\r\nNombreMaxElements = 16\r\nNombreElements = 3\r\n");
  TTableauIndices Vide;
  EXPECT_EQ(Vide.TracerContenu(false, &Traceur), "Elements = []");
}

TEST(TableauIndices, AllerRetourParLeNomDeClasse) {
  TTableauIndices T(4);
  // The values are deliberately unsorted: reading must restore each position, which a reader going
  // through Ajouter would not do.
  for (uint32_t v : {1u, 0x01020304u, 5u, 0xFFFFFFFFu, 9u}) T.InsererA(v, T.NombreElements() + 1);
  TBinaryFormatter F;
  F.EcrireObjet(&T);
  F.SetPosition(0);
  std::unique_ptr<TObjetInterfacable> Relu = F.LireObjet();
  auto* Lu = dynamic_cast<TTableauIndices*>(Relu.get());
  ASSERT_NE(Lu, nullptr);
  EXPECT_EQ(Valeurs(*Lu), Valeurs(T));
  // Made by name (step 16), then read: the step stays, the capacity is the count in whole steps.
  EXPECT_EQ(Lu->NombreMaxElements(), 16);

  // Read into an array of step 4: 5 values give capacity 8.
  TTableauIndices Cible(4);
  F.SetPosition(0);
  TBinaryFormatter Brut;
  // Ecrire puts down only the count and the values, without the class name that EcrireObjet needs
  // for LireObjet, so Cible.Lire needs this second formatter.
  T.Ecrire(Brut, nullptr);
  Brut.SetPosition(0);
  Cible.Lire(Brut, nullptr);
  EXPECT_EQ(Cible.NombreMaxElements(), 8);
  EXPECT_EQ(Valeurs(Cible), Valeurs(T));
}

TEST(TableauIndices, FormeEnOctets) {
  TTableauIndices T(4);
  T.InsererA(0x01020304u, 1);
  T.InsererA(7, 2);
  TBinaryFormatter F;
  T.Ecrire(F, nullptr);
  F.SetPosition(0);
  std::vector<uint8_t> Octets(static_cast<size_t>(F.Taille()));
  F.LireBloc(Octets.data(), static_cast<int32_t>(Octets.size()));
  // A 32-bit count, then four bytes for each value, low byte first: 0x01020304 becomes 4, 3, 2, 1.
  // Neither the step nor the capacity is written.
  EXPECT_EQ(Octets, (std::vector<uint8_t>{2, 0, 0, 0, 4, 3, 2, 1, 7, 0, 0, 0}));
}

TEST(TableauIndices, NombreHostileRefuseSansRienChanger) {
  struct Cas {
    const char* Nom;
    std::vector<uint8_t> Octets;
  };
  // Read as a signed count, FF FF FF FF is -1 and FF FF FF 7F is 2147483647 with a single value
  // behind it. The other cases end before the bytes they announce.
  const Cas Hostiles[] = {
      {"nombre negatif", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"nombre immense", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}},
      {"une valeur de trop", {2, 0, 0, 0, 1, 0, 0, 0}},
      {"valeur tronquee", {1, 0, 0, 0, 1, 0}},
      {"nombre tronque", {1, 0}},
  };
  for (const Cas& C : Hostiles) {
    TTableauIndices T(4);
    T.Ajouter(42);
    TBinaryFormatter F;
    F.EcrireBloc(C.Octets.data(), static_cast<int32_t>(C.Octets.size()));
    F.SetPosition(0);
    F.SetStrict(true);
    EXPECT_THROW(T.Lire(F, nullptr), EErreurLectureFlux) << C.Nom;
    EXPECT_EQ(Valeurs(T), std::vector<uint32_t>{42}) << C.Nom;
    EXPECT_EQ(T.NombreMaxElements(), 4) << C.Nom;
  }
}

}  // namespace
