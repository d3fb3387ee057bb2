// The generator's unit base made in the test's folder and left open for the test (3 teachers PR001
// to PR003, the group LATIN of the classes "6e A" and "6e B", each with the partition "Demi-groupes"
// of the parts "<class> G1" and "G2", the rooms S101 to S103 held by the room group ETAGE1, 10
// courses), with the small helpers tests use to name its rows and to add to it. The grid is given
// back when the test ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/RelationsCours.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tools/generateur/GenerateurBase.h"

namespace essai_generateur {

class TEssaiBaseUnite : public essai_base::TEssaiOuverture {
 protected:
  // The generator's base the fixture fills; a fixture of a larger base overrides it.
  virtual generateur::TypeTailleBase TailleBase() const { return generateur::TypeTailleBase::TB_Unite; }
  void SetUp() override {
    TEssaiOuverture::SetUp();
    FGrille = {NombreJours, NombreHeuresParJour, NombrePasParHeure};
    // What these tests check never needs the disk: no sync of the table files, none of the rows.
    FSynchroniserAvant = DefinirSynchronisationFichier([](plateforme::TFluxFichier&) {});
    FPolitiqueAvant = DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);
    const generateur::TypeOptionsGenerateur Options{TailleBase(), 1, 1};
    ASSERT_TRUE(generateur::PreparerGrille(Options));
    ASSERT_TRUE(
        CreerNouvelleBase(Base(TailleBase() == generateur::TypeTailleBase::TB_Unite ? "Unite" : "Realiste")))
        << Boite.Dernier();
    std::string Erreur;
    ASSERT_TRUE(generateur::RemplirBase(Options, Erreur)) << Erreur;
  }
  void TearDown() override {
    TEssaiOuverture::TearDown();
    DefinirDimensionsGrille(FGrille[0], FGrille[1], FGrille[2]);
    DefinirSynchronisationEcritures(FPolitiqueAvant);
    DefinirSynchronisationFichier(FSynchroniserAvant);
  }

  // The record of the resource of code Code (the first in record order), 0 when none; the current
  // resource kept.
  static uint32_t Ressource(std::string_view Code) {
    TRetourPosition Retour(TableRessources);
    void* T = TableRessources.Magasin();
    for (bool Trouve = XiAllerAuPremier(T, 0); Trouve; Trouve = XiAllerAuSuivant(T, 0))
      if (VueChaineCourte(TableRessources.Ligne().Code) == Code) return TableRessources.NumeroCourant();
    return 0;
  }
  // A new resource of kind Genre (a room standing for NombreSalles rooms); its record.
  static uint32_t NouvelleRessource(uint8_t Genre, std::string_view Code, int32_t NombreSalles = 1) {
    if (!CreerRessource(Genre, Code, Code, true, 0, "")) return 0;
    const uint32_t R = TableRessources.NumeroCourant();
    ModifierRessource(R, [NombreSalles](TypeRessource& L) { L.NombreSalles = NombreSalles; });
    return R;
  }
  // Changes the row of resource / course / relation record N in the store alone; positions kept.
  template <class F>
  static void ModifierRessource(uint32_t N, F&& Changer) {
    Modifier(TableRessources, N, std::forward<F>(Changer));
  }
  template <class F>
  static void ModifierCours(uint32_t N, F&& Changer) {
    Modifier(TableCours, N, std::forward<F>(Changer));
  }
  template <class F>
  static void ModifierRelation(uint32_t N, F&& Changer) {
    Modifier(TableRelationsCours, N, std::forward<F>(Changer));
  }
  // A new simple course, placed at place 0 over weeks 1 to 52; its record. The current course is it.
  static uint32_t NouveauCours() {
    InitialiserCours();
    TypeCours& C = TableCours.Ligne();
    C.Semaines = C.SemainesPlacees = DomaineToutesSemaines;
    C.NombreSemaines = 52;
    C.Duree = 1;
    C.Etat = EC_Pose;
    C.Place = 0;
    return InsererCoursCourant() ? TableCours.NumeroCourant() : 0;
  }
  // Resource record R joins course record C over Semaines; the new relation's record (0 refused).
  static uint32_t Joindre(uint32_t C, uint32_t R, const TypeDomaineHebdomadaire& Semaines = DomaineToutesSemaines) {
    TRetourPosition Retour(TableRelationsCours);
    return AjouterRessourceAuCours(C, R, Semaines) ? TableRelationsCours.NumeroCourant() : 0;
  }
  static TypeDomaineHebdomadaire Semaines(int Premiere, int Derniere) {
    return TypeDomaineHebdomadaire::Semaines(Premiere, Derniere);
  }

 private:
  template <class R, class F>
  static void Modifier(TTableUnite<R>& Table, uint32_t N, F&& Changer) {
    TRetourPosition Retour(Table);
    ASSERT_TRUE(XiAllerA(Table.Magasin(), N));
    Changer(Table.Ligne());
    ASSERT_TRUE(XiModifier(Table.Magasin()));
  }

  std::array<int32_t, 3> FGrille{};
  TypeSynchroniserFichier FSynchroniserAvant = nullptr;
  TypeSynchronisationEcritures FPolitiqueAvant = TypeSynchronisationEcritures::SE_ParRequete;
};

}  // namespace essai_generateur
