// The placement the server runs until the engine is built, on the unit base: unplacing is exact (the
// split, the pieces of a parent, compaction after), placing is refused with nothing written, a resource
// joins a course only where it is free, leaves it over some weeks with the parent following, and weeks
// taken out of courses are applied while anything that would need placement is left unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/placement/MoteurPlacement.h"
#include "model/placement/PlacementProvisoire.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/ValeursPlaces.h"
#include "model/resources/DomaineCourant.h"
#include "tests/generateur/CoursFractionnesEssai.h"

namespace {

using essai_generateur::Mod;

// The server runs the engine, which keeps the interim placement for what it does not do yet.
TEST(PlacementProvisoire, LeServeurEnregistreLeMoteurEtUnAutreMoteurLeRemplace) {
  IPlacementCours* const Courant = PlacementCoursEnregistre();
  EXPECT_NE(dynamic_cast<TMoteurPlacement*>(Courant), nullptr);
  TPlacementProvisoire Autre;
  EXPECT_EQ(EnregistrerPlacementCours(&Autre), Courant);
  EXPECT_EQ(PlacementCoursEnregistre(), &Autre);
  EXPECT_EQ(EnregistrerPlacementCours(Courant), &Autre);
  EXPECT_EQ(PlacementCoursEnregistre(), Courant);
}

class TEssaiPlacementProvisoire : public essai_generateur::TEssaiCoursFractionnes {
 protected:
  void SetUp() override {
    TEssaiCoursFractionnes::SetUp();
    FAvant = EnregistrerPlacementCours(&Provisoire);
    DomaineCourant = DomaineToutesSemaines;
  }
  void TearDown() override {
    EnregistrerPlacementCours(FAvant);
    TEssaiCoursFractionnes::TearDown();
  }

  // Unplaces course record C over Semaines with state Etat, the broadcasts kept; the answer.
  int32_t Retirer(uint32_t C, const TypeDomaineHebdomadaire& S, uint8_t Etat = EC_APoser,
                  TResultPoserCoursCourant* R = nullptr) {
    Serveur.Ordres.clear();
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), C));
    return PoserCoursCourant(0, Etat, 0, PlaceNonPlacee, S, false, R, false);
  }
  // Resource record R joins (Ajout) and leaves (Retrait) course record C; the record after.
  TypeChangementPeriodeRessource Changer(uint32_t C, uint32_t R, const TypeDomaineHebdomadaire& Ajout,
                                         const TypeDomaineHebdomadaire& Retrait, bool Forcer = false) {
    Serveur.Ordres.clear();
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), C));
    EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), R));
    TypeChangementPeriodeRessource Ch;
    Ch.SemainesAjout = Ajout;
    Ch.SemainesRetrait = Retrait;
    Ch.CreerRelation = 1;
    Ch.ForcerAjout = Forcer ? 1 : 0;
    Ch.NombreCoursModifies = -1;
    const bool Fait = ChangerPeriodeCoursCourant(Ch);
    EXPECT_EQ(Fait, Ch.NombreCoursModifies == 1);
    return Ch;
  }
  // A second course placed at place 0 over the weeks S (also its weeks), with resource R.
  uint32_t CoursOccupant(uint32_t R, const TypeDomaineHebdomadaire& S) {
    const uint32_t B = NouveauCours();
    ModifierCours(B, [&](TypeCours& L) {
      L.Semaines = L.SemainesPlacees = S;
      L.NombreSemaines = TMethodesDomaine::NombreSemaines(S);
    });
    EXPECT_NE(Joindre(B, R, S), 0u);
    return B;
  }
  static void Deplacer(uint32_t C, int32_t Place, uint8_t Etat) {
    ModifierCours(C, [&](TypeCours& L) {
      L.Place = Place;
      L.Etat = Etat;
    });
  }

  TPlacementProvisoire Provisoire;

 private:
  IPlacementCours* FAvant = nullptr;
};

TEST_F(TEssaiPlacementProvisoire, UnCoursPlaceEstRetireEnEntierOuSurQuelquesSemaines) {
  struct TypeCas {
    const char* Quoi;
    int Premiere, Derniere;  // the weeks unplaced
    bool Fractionne;
  };
  const TypeCas Cas[] = {{"toutes ses semaines", 1, 52, false}, {"les semaines 1 à 10", 1, 10, true},
                         {"les semaines 40 à 52", 40, 52, true}};
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t C = NouveauCours();
    ASSERT_NE(Joindre(C, Prof), 0u);
    TResultPoserCoursCourant R{9, 9};
    EXPECT_EQ(Retirer(C, Semaines(K.Premiere, K.Derniere), EC_APoser, &R), 1);
    EXPECT_FALSE(Serveur.Ordres.empty());
    if (!K.Fractionne) {
      const TypeCours L = Ligne(C);
      EXPECT_EQ(L.GenreCours, GC_Simple);
      EXPECT_EQ(L.Place, PlaceNonPlacee);
      EXPECT_EQ(L.Etat, EC_APoser);
      EXPECT_TRUE(L.SemainesPlacees.EstVide());
      EXPECT_EQ(R.Cours1, 0u);
      continue;
    }
    // The weeks asked went to a piece that is unplaced; the other piece stays placed.
    EXPECT_EQ(Ligne(C).GenreCours, GC_Parent);
    ASSERT_EQ(PiecesDe(C).size(), 2u);
    ASSERT_NE(R.Cours1, 0u);
    ASSERT_NE(R.Cours2, 0u);
    const TypeCours Retire = Ligne(R.Cours1), Reste = Ligne(R.Cours2);
    EXPECT_EQ(Retire.Semaines, Semaines(K.Premiere, K.Derniere));
    EXPECT_EQ(Retire.Place, PlaceNonPlacee);
    EXPECT_EQ(Retire.Etat, EC_APoser);
    EXPECT_TRUE(Retire.SemainesPlacees.EstVide());
    EXPECT_EQ(Reste.Place, 0);
    EXPECT_EQ(Reste.Etat, EC_Pose);
    EXPECT_EQ(Reste.SemainesPlacees, DomaineToutesSemaines - Semaines(K.Premiere, K.Derniere));
    EXPECT_EQ(TableCours.NumeroCourant(), R.Cours1);
  }
  // A course not placed is not split: it only takes the new state.
  const uint32_t C = NouveauCours();
  Deplacer(C, PlaceNonPlacee, EC_APoser);
  EXPECT_EQ(Retirer(C, Semaines(1, 10), EC_NonPlacable), 1);
  EXPECT_EQ(Ligne(C).GenreCours, GC_Simple);
  EXPECT_EQ(Ligne(C).Etat, EC_NonPlacable);
  EXPECT_EQ(Ligne(C).Place, PlaceNonPlacee);
}

TEST_F(TEssaiPlacementProvisoire, LesPiecesDUnParentSuiventEtLaCompactionSuit) {
  const TypeResultatFractionnement P = Scinder(Cours, 20);
  ASSERT_EQ(PiecesDe(Cours).size(), 2u);
  // Weeks 1 to 10 of the parent: the first piece is split, its placed half merges with the second.
  EXPECT_EQ(Retirer(Cours, Semaines(1, 10)), 1);
  std::vector<uint32_t> Pieces = PiecesDe(Cours);
  ASSERT_EQ(Pieces.size(), 2u);
  std::vector<TypeDomaineHebdomadaire> Places, Toutes;
  for (const uint32_t Pc : Pieces) {
    Places.push_back(Ligne(Pc).SemainesPlacees);
    Toutes.push_back(Ligne(Pc).Semaines);
  }
  EXPECT_EQ(Places[0] | Places[1], Semaines(11, 52));
  EXPECT_EQ(Toutes[0] | Toutes[1], DomaineToutesSemaines);
  EXPECT_EQ(Ligne(P[1]).SemainesPlacees, Semaines(11, 52));

  // Every week of the parent: both pieces unplaced alike, merged, the split dissolved.
  EXPECT_EQ(Retirer(Cours, DomaineToutesSemaines), 1);
  const TypeCours L = Ligne(Cours);
  EXPECT_EQ(L.GenreCours, GC_Simple);
  EXPECT_EQ(L.Place, PlaceNonPlacee);
  EXPECT_EQ(L.Etat, EC_APoser);
  EXPECT_TRUE(PiecesDe(Cours).empty());
}

TEST_F(TEssaiPlacementProvisoire, PlacerEstRefuseSansRienEcrire) {
  for (const int32_t Place : {0, 3}) {
    SCOPED_TRACE(Place);
    const TypeCours Avant = Ligne(Cours);
    TResultPoserCoursCourant R{7, 7};
    Serveur.Ordres.clear();
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    EXPECT_EQ(PoserCoursCourant(0, EC_Pose, 0, Place, Semaines(1, 10), false, &R, false), 0);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(R.Cours1, 0u);
    const TypeCours Apres = Ligne(Cours);
    EXPECT_EQ(Apres.Place, Avant.Place);
    EXPECT_EQ(Apres.SemainesPlacees, Avant.SemainesPlacees);
    EXPECT_EQ(Apres.GenreCours, GC_Simple);
  }
}

TEST_F(TEssaiPlacementProvisoire, LesValeursParPlaceNeLaissentAucunePlaceLibre) {
  ASSERT_NE(ValPlaces, nullptr);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  CalculerValeursPlacesCoursCourant(false, true, false, false, Semaines(3, 12));
  for (int32_t Place = 0; Place < ValPlaces->NombrePlaces(); ++Place)
    EXPECT_EQ(ValPlaces->DomaineOccupe(Place), Semaines(3, 12)) << Place;
}

TEST_F(TEssaiPlacementProvisoire, UnProfesseurNeRejointUnCoursQueLaOuIlEstLibre) {
  const uint32_t Prof2 = Ressource("PR002");
  ASSERT_NE(Prof2, 0u);
  const uint32_t Occupant = CoursOccupant(Prof2, Semaines(5, 5));
  struct TypeCas {
    const char* Quoi;
    int32_t Place;  // of the course joined; PlaceNonPlacee: not placed
    bool Forcer;
    std::vector<TypeDomaineHebdomadaire> Attendu;  // PR002's rows in the course after
  };
  const TypeCas Cas[] = {
      {"un cours non placé", PlaceNonPlacee, false, {DomaineToutesSemaines}},
      {"un cours placé où il est libre", 1, false, {DomaineToutesSemaines}},
      {"un cours placé où il est pris une semaine", 0, false, {}},
      {"la même chose forcée", 0, true, {DomaineToutesSemaines - Semaines(5, 5)}},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t C = NouveauCours();
    if (K.Place == PlaceNonPlacee)
      Deplacer(C, PlaceNonPlacee, EC_APoser);
    else
      Deplacer(C, K.Place, EC_Pose);
    const TypeChangementPeriodeRessource Ch = Changer(C, Prof2, DomaineToutesSemaines, {}, K.Forcer);
    EXPECT_EQ(Ch.NombreCoursModifies, K.Attendu.empty() ? 0 : 1);
    EXPECT_EQ(RangeesDe(C, Prof2), K.Attendu);
    if (K.Attendu.empty()) {
      EXPECT_TRUE(Serveur.Ordres.empty());
    }
  }
  EXPECT_EQ(RangeesDe(Occupant, Prof2), std::vector<TypeDomaineHebdomadaire>{Semaines(5, 5)});
}

TEST_F(TEssaiPlacementProvisoire, UneIndisponibiliteStricteRefuseLaJonction) {
  const uint32_t Prof3 = Ressource("PR003");
  ASSERT_TRUE(SaisirIndisponibilite(Prof3, CT_IRS, 0, GenreIndispoStricte, Semaines(30, 31), 0));
  EXPECT_EQ(Changer(Cours, Prof3, DomaineToutesSemaines, {}).NombreCoursModifies, 0);
  EXPECT_TRUE(RangeesDe(Cours, Prof3).empty());
  EXPECT_EQ(Changer(Cours, Prof3, Semaines(1, 29), {}).NombreCoursModifies, 1);
  EXPECT_EQ(RangeesDe(Cours, Prof3), std::vector<TypeDomaineHebdomadaire>{Semaines(1, 29)});
  // The join checked leaves the course's own rows out: PR003 in it already is no conflict.
  EXPECT_EQ(Changer(Cours, Prof3, Semaines(32, 52), {}).NombreCoursModifies, 1);
  EXPECT_EQ(RangeesDe(Cours, Prof3), std::vector<TypeDomaineHebdomadaire>{Semaines(1, 29) | Semaines(32, 52)});
}

TEST_F(TEssaiPlacementProvisoire, UnGroupeDeSallesRejointParUneLigneDePlus) {
  const uint32_t Groupe = NouvelleRessource(GR_Salle, "GRP", 2);
  ASSERT_NE(Groupe, 0u);
  for (size_t Lignes = 1; Lignes <= 2; ++Lignes) {
    SCOPED_TRACE(Lignes);
    EXPECT_EQ(Changer(Cours, Groupe, Semaines(1, 10), {}).NombreCoursModifies, 1);
    EXPECT_EQ(RangeesDe(Cours, Groupe), std::vector<TypeDomaineHebdomadaire>(Lignes, Semaines(1, 10)));
  }
  // Both its rooms taken there: a third is refused.
  EXPECT_EQ(Changer(Cours, Groupe, Semaines(1, 10), {}).NombreCoursModifies, 0);
  EXPECT_EQ(RangeesDe(Cours, Groupe).size(), 2u);
}

TEST_F(TEssaiPlacementProvisoire, UneRessourceQuittantUnePieceEnPartieEstSuivieParLeParent) {
  const TypeResultatFractionnement P = Scinder(Cours, 20);
  Deplacer(P[1], 1, EC_Pose);  // pieces that differ, which compaction keeps apart
  ASSERT_EQ(RangeesDe(P[0], Prof), std::vector<TypeDomaineHebdomadaire>{Semaines(1, 20)});
  const TypeChangementPeriodeRessource Ch = Changer(P[0], Prof, {}, Semaines(1, 5));
  EXPECT_EQ(Ch.NombreCoursModifies, 1);
  EXPECT_EQ(RangeesDe(P[0], Prof), std::vector<TypeDomaineHebdomadaire>{Semaines(6, 20)});
  EXPECT_EQ(RangeesDe(P[1], Prof), std::vector<TypeDomaineHebdomadaire>{Semaines(21, 52)});
  EXPECT_EQ(RangeesDe(Cours, Prof), std::vector<TypeDomaineHebdomadaire>{Semaines(6, 52)});
  // Leaving every week of the parent: every row goes.
  ASSERT_EQ(Ligne(Cours).GenreCours, GC_Parent);
  EXPECT_EQ(Changer(Cours, Prof, {}, DomaineToutesSemaines).NombreCoursModifies, 1);
  EXPECT_TRUE(RangeesDe(Cours, Prof).empty());
  EXPECT_TRUE(RangeesDe(P[0], Prof).empty());
  EXPECT_TRUE(RangeesDe(P[1], Prof).empty());
}

TEST_F(TEssaiPlacementProvisoire, LesSemainesDUneRessourceDansLeCours) {
  const uint32_t Prof2 = Ressource("PR002");
  ASSERT_NE(Joindre(Cours, Prof2, Semaines(3, 9)), 0u);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Prof2));
  TypeDomaineHebdomadaire S = DomaineToutesSemaines;
  EXPECT_TRUE(SemainesRessourceDansCours(false, S));
  EXPECT_EQ(S, Semaines(3, 9));
  // The weeks it is free to join the course: all but where another course holds it.
  const uint32_t Prof3 = Ressource("PR003");
  const uint32_t Occupant = CoursOccupant(Prof3, Semaines(7, 8));
  uint32_t LigneOccupant = 0;
  {
    TRetourPosition Retour(TableRelationsCours);
    ASSERT_TRUE(TrouverNiemeRelationCours(Occupant, Prof3, 1));
    LigneOccupant = TableRelationsCours.NumeroCourant();
  }
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Prof3));
  EXPECT_FALSE(SemainesRessourceDansCours(true, S));
  TypeDomaineHebdomadaire Libres;
  CalculerSemainesRessourceCours(false, Semaines(1, 10), 0, Libres, 0);
  EXPECT_EQ(Libres, Semaines(1, 6) | Semaines(9, 10));
  // The row left out does not hold the resource.
  CalculerSemainesRessourceCours(false, Semaines(1, 10), 0, Libres, LigneOccupant);
  EXPECT_EQ(Libres, Semaines(1, 10));
}

TEST_F(TEssaiPlacementProvisoire, DesSemainesRetireesDesCoursSansJamaisEnAjouter) {
  const TypeResultatFractionnement P = Scinder(Cours, 20);
  Deplacer(P[1], 1, EC_Pose);
  const uint32_t Simple = NouveauCours();
  ASSERT_NE(Joindre(Simple, Prof), 0u);
  const uint32_t Court = NouveauCours();
  ModifierCours(Court, [](TypeCours& L) {
    L.Semaines = L.SemainesPlacees = TypeDomaineHebdomadaire::Semaines(1, 40);
    L.NombreSemaines = 40;
  });

  // Adding a week, raising the number of weeks: placement's, the course left as it is.
  struct TypeRefus {
    const char* Quoi;
    TypeDomaineHebdomadaire Ajoutees;
    int32_t NombreSemaines;
  };
  for (const TypeRefus& K : {TypeRefus{"une semaine ajoutée", Semaines(45, 45), 0},
                             TypeRefus{"plus de semaines", {}, 41}}) {
    SCOPED_TRACE(K.Quoi);
    std::unique_ptr<TContexteModificationPeriode> R = CreerContexteModificationPeriode();
    R->Enregistrement.SemainesRetirees = Semaines(1, 5);
    R->Enregistrement.SemainesAjoutees = K.Ajoutees;
    R->Enregistrement.NombreSemaines = K.NombreSemaines;
    EnsembleAjouter(Court, R->CoursDemandes);
    Serveur.Ordres.clear();
    EXPECT_FALSE(ModifierPeriodeCours(*R));
    ASSERT_EQ(R->CoursNonModifies.Nombre, 1);
    EXPECT_EQ(R->CoursNonModifies.Elements[0], Court);
    EXPECT_EQ(Ligne(Court).Semaines, Semaines(1, 40));
    EXPECT_TRUE(Serveur.Ordres.empty());
  }

  std::unique_ptr<TContexteModificationPeriode> M = CreerContexteModificationPeriode();
  M->Enregistrement.SemainesRetirees = Semaines(1, 5) | Semaines(50, 52);
  for (const uint32_t C : {Simple, P[0]}) EnsembleAjouter(C, M->CoursDemandes);
  EXPECT_TRUE(ModifierPeriodeCours(*M));
  EXPECT_EQ(M->CoursNonModifies.Nombre, 0);

  const TypeCours S = Ligne(Simple);
  EXPECT_EQ(S.Semaines, Semaines(6, 49));
  EXPECT_EQ(S.SemainesPlacees, Semaines(6, 49));
  EXPECT_EQ(S.NombreSemaines, 44);
  EXPECT_EQ(S.Place, 0);
  EXPECT_EQ(RangeesDe(Simple, Prof), std::vector<TypeDomaineHebdomadaire>{Semaines(6, 49)});
  EXPECT_EQ(Ligne(P[0]).Semaines, Semaines(6, 20));
  EXPECT_EQ(Ligne(Cours).Semaines, Semaines(6, 52));
  EXPECT_EQ(RangeesDe(Cours, Prof), std::vector<TypeDomaineHebdomadaire>{Semaines(6, 52)});

  // A placed course left without placed weeks is unplaced, to be placed.
  std::unique_ptr<TContexteModificationPeriode> M2 = CreerContexteModificationPeriode();
  M2->Enregistrement.SemainesPlaceesRetirees = DomaineToutesSemaines;
  EnsembleAjouter(Simple, M2->CoursDemandes);
  EXPECT_TRUE(ModifierPeriodeCours(*M2));
  EXPECT_EQ(Ligne(Simple).Place, PlaceNonPlacee);
  EXPECT_EQ(Ligne(Simple).Etat, EC_APoser);
  EXPECT_EQ(Ligne(Simple).Semaines, Semaines(6, 49));
}

}  // namespace
