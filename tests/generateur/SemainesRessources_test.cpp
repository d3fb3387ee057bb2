// The weeks a resource takes part in a course and the weeks it is free to join it, on the unit base:
// its own rows, its placed courses met by the span, its unavailabilities when asked, the rooms of a
// room group with a reserve; the sorting of courses for a resource; whether a course can do without
// a resource; the exclusions and the reserve put back on every exit; the engine behind the seam.
#include "model/placement/SemainesRessources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/placement/MoteurPlacement.h"
#include "model/resources/GroupesSalles.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Indisponibilites.h"
#include "tests/generateur/CommandesEssai.h"

namespace essai_SemainesRessources {

using TypeDomaine = TypeDomaineHebdomadaire;

class TDroitsSemaines final : public TDroitsServeur {
 public:
  std::string CodeUtilisateurCourant() override { return Code; }
  std::string Code = "SPR";
};

class TEssaiSemainesRessources : public essai_generateur::TEssaiCommandes {
 protected:
  void SetUp() override {
    TEssaiCommandes::SetUp();
    FDroitsAvant = EnregistrerDroitsRequete(&Droits);
    Prof = NouvelleRessource(GR_Professeur, "PRX");
    ASSERT_NE(Prof, 0u);
  }
  void TearDown() override {
    EXPECT_EQ(RelationsExclues.Nombre, 0);
    EXPECT_EQ(ReserveSalles, 0);
    EnregistrerDroitsRequete(FDroitsAvant);
    TEssaiCommandes::TearDown();
  }

  // A new simple course at Place for Duree places, placed over Placees (its weeks: every week).
  static uint32_t CoursPlace(int32_t Place, int32_t Duree = 1,
                             const TypeDomaine& Placees = DomaineToutesSemaines) {
    const uint32_t C = NouveauCours();
    ModifierCours(C, [&](TypeCours& L) {
      L.Place = Place;
      L.Duree = Duree;
      L.SemainesPlacees = Placees;
    });
    return C;
  }
  static void Deplacer(uint32_t C, int32_t Place, uint8_t Etat) {
    ModifierCours(C, [&](TypeCours& L) {
      L.Place = Place;
      L.Etat = Etat;
    });
  }
  // The free weeks of resource record R in course record C.
  static TypeDomaine Libres(uint32_t C, uint32_t R, const TypeDomaine& S, bool Indisponibilites = true,
                            int32_t Reserve = 0, uint32_t Exclue = 0) {
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), C));
    EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), R));
    TypeDomaine Resultat = DomaineToutesSemaines;
    SemainesLibresRessource(Indisponibilites, S, Reserve, Exclue, Resultat);
    EXPECT_EQ(TableCours.NumeroCourant(), C);
    EXPECT_EQ(TableRessources.NumeroCourant(), R);
    return Resultat;
  }
  static uint32_t LigneDe(uint32_t C, uint32_t R) {
    TRetourPosition Retour(TableRelationsCours);
    return TrouverNiemeRelationCours(C, R, 1) ? TableRelationsCours.NumeroCourant() : 0;
  }

  TDroitsSemaines Droits;
  uint32_t Prof = 0;

 private:
  IDroitsRequete* FDroitsAvant = nullptr;
};

TEST_F(TEssaiSemainesRessources, UneRessourceDejaDansLeCoursNYEstPasLibre) {
  for (const bool Place : {true, false}) {
    SCOPED_TRACE(Place ? "placé" : "non placé");
    const uint32_t C = CoursPlace(0);
    ASSERT_NE(Joindre(C, Prof, Semaines(1, 10)), 0u);
    if (!Place) Deplacer(C, PlaceNonPlacee, EC_APoser);
    // Its other courses far from the span change nothing here.
    EXPECT_EQ(Libres(C, Prof, Semaines(1, 20)), Semaines(11, 20));
    // Its own row left out, it is free again.
    EXPECT_EQ(Libres(C, Prof, Semaines(1, 20), true, 0, LigneDe(C, Prof)), Semaines(1, 20));
    TypeDomaine S;
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Prof));
    CumulerSemainesRessourceDuCours(S);
    EXPECT_EQ(S, Semaines(1, 10));
    SemainesRessourceDuCours(S);
    EXPECT_EQ(S, Semaines(1, 10));
  }
}

TEST_F(TEssaiSemainesRessources, UnCoursPlaceQuiChevaucheLaPlageNeRetireQueSesSemaines) {
  // The course asked covers places 4 and 5; the other course of the teacher is placed on week 3.
  struct TypeCas {
    const char* Quoi;
    int32_t Place, Duree;  // of the other course
    TypeDomaine Attendu;
  };
  const TypeCas Cas[] = {
      {"à la même place", 4, 1, Semaines(1, 2) | Semaines(4, 10)},
      {"sur la seconde place", 5, 3, Semaines(1, 2) | Semaines(4, 10)},
      {"finissant sur la première", 2, 3, Semaines(1, 2) | Semaines(4, 10)},
      {"juste avant", 2, 2, Semaines(1, 10)},
      {"juste après", 6, 1, Semaines(1, 10)},
  };
  const uint32_t C = CoursPlace(4, 2);
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t Autre = CoursPlace(K.Place, K.Duree, Semaines(3, 3));
    ASSERT_NE(Joindre(Autre, Prof, Semaines(3, 3)), 0u);
    EXPECT_EQ(Libres(C, Prof, Semaines(1, 10)), K.Attendu);
    // The other course's row excluded, or the course not placed: every week.
    EXPECT_EQ(Libres(C, Prof, Semaines(1, 10), true, 0, LigneDe(Autre, Prof)), Semaines(1, 10));
    ModifierCours(Autre, [](TypeCours& L) { L.Etat = EC_APoser; });
    EXPECT_EQ(Libres(C, Prof, Semaines(1, 10)), Semaines(1, 10));
    ModifierCours(Autre, [](TypeCours& L) { L.Etat = EC_Pose; });
    ASSERT_TRUE(XiAllerA(TableRelationsCours.Magasin(), LigneDe(Autre, Prof)));
    ASSERT_TRUE(SupprimerRelationCoursCourante());
  }
}

TEST_F(TEssaiSemainesRessources, LesIndisponibilitesNeComptentQueSiOnLeDemande) {
  const uint32_t C = CoursPlace(4, 2, Semaines(1, 20));
  ASSERT_TRUE(SaisirIndisponibilite(Prof, CT_IRS, 5, GenreIndispoStricte, Semaines(5, 6), 5));
  ASSERT_TRUE(SaisirIndisponibilite(Prof, CT_IRS, 0, GenreIndispoPreference, Semaines(8, 8), 4));
  // Away from the span: nothing.
  ASSERT_TRUE(SaisirIndisponibilite(Prof, CT_IRS, 7, GenreIndispoStricte, Semaines(12, 12), 9));
  // On weeks the course is not placed: nothing either.
  ASSERT_TRUE(SaisirIndisponibilite(Prof, CT_IRS, 4, GenreIndispoStricte, Semaines(25, 25), 4));
  EXPECT_EQ(Libres(C, Prof, Semaines(1, 30), true), Semaines(1, 4) | Semaines(7, 7) | Semaines(9, 30));
  EXPECT_EQ(Libres(C, Prof, Semaines(1, 30), false), Semaines(1, 30));
}

TEST_F(TEssaiSemainesRessources, UnGroupeDeSallesGardeSaReserve) {
  const uint32_t Groupe = NouvelleRessource(GR_Salle, "GRP3", 3);
  ASSERT_NE(Groupe, 0u);
  // The course uses one of the group's rooms in week 2; other courses use more at its place.
  const uint32_t C = CoursPlace(4, 2);
  ASSERT_NE(Joindre(C, Groupe, Semaines(2, 2)), 0u);
  struct TypeCas {
    const char* Quoi;
    int Autres;       // rooms of other courses in week 2 at place 5, added as the table goes
    int32_t Reserve;  // rooms kept free
    TypeDomaine Attendu;
  };
  // Weeks 1 and 3: the course uses none of the group, nobody else does.
  const TypeDomaine Semaines13 = Semaines(1, 1) | Semaines(3, 3);
  const TypeCas Cas[] = {
      {"aucune autre", 0, 1, Semaines(1, 3)},
      {"une de plus", 1, 1, Semaines(1, 3)},
      {"deux de plus", 2, 1, Semaines13},
      {"deux de plus sans réserve", 2, 0, Semaines(1, 3)},
      {"une réserve de deux", 2, 2, Semaines13},
      {"une réserve égale au groupe", 2, 3, Semaines13},
      {"une réserve plus grande que le groupe", 2, 4, {}},
      {"une réserve bien plus grande", 2, 200, {}},
  };
  std::vector<uint32_t> Autres;
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    while (static_cast<int>(Autres.size()) < K.Autres) {
      Autres.push_back(CoursPlace(5, 1, Semaines(2, 2)));
      ASSERT_NE(Joindre(Autres.back(), Groupe, Semaines(2, 2)), 0u);
    }
    EXPECT_EQ(Libres(C, Groupe, Semaines(1, 3), true, K.Reserve), K.Attendu);
    EXPECT_EQ(ReserveSalles, 0);
  }
  // An unavailability of the group at the span counts only when asked.
  ASSERT_TRUE(SaisirIndisponibilite(Groupe, CT_IRS, 4, GenreIndispoStricte, Semaines(3, 3), 4));
  EXPECT_EQ(Libres(C, Groupe, Semaines(1, 3), true, 0), Semaines(1, 2));
  EXPECT_EQ(Libres(C, Groupe, Semaines(1, 3), false, 0), Semaines(1, 3));
  // A room of the group answers first through it: week 2 is full for one more room.
  const uint32_t Salle = NouvelleRessource(GR_Salle, "SX");
  ASSERT_NE(Salle, 0u);
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Salle));
  ASSERT_TRUE(AffecterGroupeDeSallesASalle(Groupe));
  EXPECT_EQ(Libres(C, Salle, Semaines(1, 2), false, 1), Semaines(1, 1));
  EXPECT_EQ(Libres(C, Salle, Semaines(1, 2), false, 0), Semaines(1, 2));
}

TEST_F(TEssaiSemainesRessources, UneExceptionRemetLesExclusionsEtLaReserve) {
  const uint32_t C = CoursPlace(4, 2);
  const uint32_t Autre = CoursPlace(4, 1, Semaines(3, 3));
  ASSERT_NE(Joindre(Autre, Prof, Semaines(3, 3)), 0u);
  const uint32_t Exclue = LigneDe(Autre, Prof);
  const TypeSurComposanteTestee Avant = DefinirSurComposanteTestee([] { throw std::runtime_error("arrêt"); });
  EXPECT_THROW(Libres(C, Prof, Semaines(1, 10), true, 2, Exclue), std::runtime_error);
  DefinirSurComposanteTestee(Avant);
  EXPECT_EQ(RelationsExclues.Nombre, 0);
  EXPECT_EQ(ReserveSalles, 0);
  // The row is no longer excluded: the later answers see it.
  EXPECT_EQ(Libres(C, Prof, Semaines(1, 10)), Semaines(1, 2) | Semaines(4, 10));
  // A row a caller excluded stays excluded after a call that names it again.
  ASSERT_TRUE(EnsembleAjouter(Exclue, RelationsExclues));
  EXPECT_EQ(Libres(C, Prof, Semaines(1, 10), true, 0, Exclue), Semaines(1, 10));
  EXPECT_EQ(RelationsExclues.Nombre, 1);
  EnsembleRetirer(Exclue, RelationsExclues);
}

// ---- Sorting courses for a resource -----------------------------------------------------------------

TEST_F(TEssaiSemainesRessources, LesCoursSontClassesSelonLesSemainesLibres) {
  // Libre: the teacher is in it, free on every week. Partiel: in it, but held elsewhere in week 3.
  // Absent: without the teacher. Refuse: the user may not work on it. Disparu: no course.
  const uint32_t Libre = CoursPlace(2), Partiel = CoursPlace(4), Absent = CoursPlace(6),
                 Refuse = CoursPlace(8);
  for (const uint32_t C : {Libre, Partiel, Refuse}) ASSERT_NE(Joindre(C, Prof, Semaines(1, 10)), 0u);
  const uint32_t Autre = CoursPlace(4, 1, Semaines(3, 3));
  ASSERT_NE(Joindre(Autre, Prof, Semaines(3, 3)), 0u);
  ModifierCours(Refuse, [](TypeCours& L) {
    L.ModeAcces = 1;
    EcrireChaineCourte(L.Proprietaire, "XYZ");
  });
  Droits.Code = "ABC";
  const uint32_t Disparu = 100000;

  struct TypeCas {
    const char* Quoi;
    std::vector<uint32_t> Liste;
    bool Accessibles, Intersection;
    std::vector<uint32_t> Toutes, Certaines, Gardes;
    TypeDomaine Trouvees;
  };
  const TypeCas Cas[] = {
      {"libre partout", {Libre}, true, true, {Libre}, {}, {Libre}, Semaines(1, 10)},
      {"libre sur certaines",
       {Partiel},
       true,
       true,
       {},
       {Partiel},
       {Partiel},
       Semaines(1, 2) | Semaines(4, 10)},
      {"sans la ressource", {Absent}, true, true, {}, {}, {}, Semaines(1, 10)},
      {"disparu", {Disparu}, true, true, {}, {}, {}, Semaines(1, 10)},
      {"inaccessible filtré", {Refuse}, true, true, {}, {}, {}, Semaines(1, 10)},
      {"inaccessible non filtré", {Refuse}, false, true, {Refuse}, {}, {Refuse}, Semaines(1, 10)},
      {"intersection",
       {Libre, Partiel},
       true,
       true,
       {Libre},
       {Partiel},
       {Libre, Partiel},
       Semaines(1, 2) | Semaines(4, 10)},
      {"union", {Libre, Partiel}, true, false, {Libre}, {Partiel}, {Libre, Partiel}, Semaines(1, 10)},
  };
  const auto Elements = [](const TypeEnsembleTrie& E) {
    return std::vector<uint32_t>(E.Elements, E.Elements + E.Nombre);
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    TypeEnsembleTrie Liste, Toutes, Certaines, Gardes;
    for (TypeEnsembleTrie* E : {&Liste, &Toutes, &Certaines, &Gardes}) EnsembleInitialiser(*E);
    for (const uint32_t C : K.Liste) {
      EnsembleAjouter(C, Liste);
      EnsembleAjouter(C, Gardes);
    }
    TypeDomaine Trouvees;
    ClasserCoursPourRessource(Liste, Prof, Semaines(1, 10), Trouvees, Toutes, Certaines, Gardes,
                              K.Accessibles, true, K.Intersection);
    EXPECT_EQ(Elements(Toutes), K.Toutes);
    EXPECT_EQ(Elements(Certaines), K.Certaines);
    EXPECT_EQ(Elements(Gardes), K.Gardes);
    EXPECT_EQ(Trouvees, K.Trouvees);
    EXPECT_EQ(RelationsExclues.Nombre, 0);
    for (TypeEnsembleTrie* E : {&Liste, &Toutes, &Certaines, &Gardes}) EnsembleLiberer(*E);
  }
}

// ---- Whether a course can do without a resource -----------------------------------------------------

TEST_F(TEssaiSemainesRessources, UneRessourceEstIndispensableQuandElleCouvreSeuleLeCours) {
  const uint32_t Latin = Ressource("LATIN"), ClasseA = Ressource("6e A"), ClasseB = Ressource("6e B");
  const uint32_t Salle = Ressource("S101");
  ASSERT_NE(Latin, 0u);
  ASSERT_NE(ClasseA, 0u);
  ASSERT_NE(ClasseB, 0u);
  const auto NonIndispensable = [](uint32_t C, uint32_t R) {
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), C));
    EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), R));
    return RessourceNonIndispensable();
  };
  const uint32_t Seul = CoursPlace(2);
  ASSERT_NE(Joindre(Seul, Prof), 0u);
  EXPECT_FALSE(NonIndispensable(Seul, Prof));
  const uint32_t Accompagne = CoursPlace(3);
  ASSERT_NE(Joindre(Accompagne, Prof), 0u);
  ASSERT_NE(Joindre(Accompagne, Salle), 0u);
  EXPECT_TRUE(NonIndispensable(Accompagne, Prof));
  // A teacher out of the course's placed weeks takes no part in it.
  const uint32_t Ailleurs = CoursPlace(4, 1, Semaines(1, 10));
  ASSERT_NE(Joindre(Ailleurs, Prof, Semaines(1, 10)), 0u);
  ModifierRelation(LigneDe(Ailleurs, Prof), [](TypeRelationCours& L) { L.Semaines = Semaines(20, 30); });
  EXPECT_TRUE(NonIndispensable(Ailleurs, Prof));

  // The group: its members within its weeks do not cover the course; one beyond them does.
  const uint32_t DuGroupe = CoursPlace(5);
  EXPECT_FALSE(NonIndispensable(DuGroupe, Latin));  // no row of the group
  ASSERT_NE(Joindre(DuGroupe, Latin, Semaines(1, 20)), 0u);
  ASSERT_NE(Joindre(DuGroupe, ClasseA, Semaines(1, 20)), 0u);
  ASSERT_NE(Joindre(DuGroupe, ClasseB, Semaines(5, 10)), 0u);
  EXPECT_FALSE(NonIndispensable(DuGroupe, Latin));
  ModifierRelation(LigneDe(DuGroupe, ClasseB), [](TypeRelationCours& L) { L.Semaines = Semaines(5, 30); });
  EXPECT_TRUE(NonIndispensable(DuGroupe, Latin));
  // Or another resource that is no member.
  ModifierRelation(LigneDe(DuGroupe, ClasseB), [](TypeRelationCours& L) { L.Semaines = Semaines(5, 10); });
  ASSERT_NE(Joindre(DuGroupe, Prof, Semaines(1, 20)), 0u);
  EXPECT_TRUE(NonIndispensable(DuGroupe, Latin));
}

// ---- The engine behind the seam -----------------------------------------------------------------------

TEST_F(TEssaiSemainesRessources, LeMoteurRepondParCesSemaines) {
  TMoteurPlacement Moteur;
  IPlacementCours* const Avant = EnregistrerPlacementCours(&Moteur);
  const uint32_t C = CoursPlace(4, 2);
  ASSERT_NE(Joindre(C, Prof, Semaines(1, 10)), 0u);
  const uint32_t Autre = CoursPlace(4, 1, Semaines(12, 12));
  ASSERT_NE(Joindre(Autre, Prof, Semaines(12, 12)), 0u);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Prof));
  TypeDomaine S;
  EXPECT_TRUE(SemainesRessourceDansCours(false, S));
  EXPECT_EQ(S, Semaines(1, 10));
  EXPECT_TRUE(SemainesRessourceDansCours(true, S));
  EXPECT_EQ(S, Semaines(1, 10));
  CalculerSemainesRessourceCours(false, Semaines(1, 15), 0, S, 0);
  EXPECT_EQ(S, Semaines(11, 11) | Semaines(13, 15));
  CalculerSemainesRessourceCours(false, Semaines(1, 15), 0, S, LigneDe(C, Prof));
  EXPECT_EQ(S, Semaines(1, 11) | Semaines(13, 15));
  EXPECT_EQ(EnregistrerPlacementCours(Avant), &Moteur);
}

}  // namespace essai_SemainesRessources
