// The walks between courses and resources, over a resource's components and over the resources, on
// the generator's unit base: what each visits and in which order, the rows it stands on during a
// call, what an action may delete, and that every current row is put back whatever ends the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/resources/Calendriers.h"
#include "model/resources/Cours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/Civilites.h"
#include "model/tables/ComposantesGroupe.h"
#include "model/tables/Cursus.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/ParcoursRelationsCours.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/StatutsProfesseurs.h"
#include "tests/generateur/BaseUniteEssai.h"

namespace {

using essai_generateur::TEssaiBaseUnite;

// What an action saw at one call.
struct TypeVisite {
  // Zero in a record field stands for no row: the fixture treats a lookup or a creation that
  // yields 0 as failed.
  uint32_t Relation = 0, Ressource = 0, Cours = 0;
  bool SalleMultiple = false;
  // All four members are compared, so comparing two vectors of visits checks the rows, the flag
  // and the order of the calls together.
  bool operator==(const TypeVisite&) const = default;
};
void PrintTo(const TypeVisite& V, std::ostream* Flux) {
  *Flux << "{relation " << V.Relation << ", resource " << V.Ressource << ", course " << V.Cours
        << (V.SalleMultiple ? ", multiple" : "") << "}";
}

// Aggregate initialisation follows the member order of TypeVisite. The first three values are all
// uint32_t, so swapping two of them would still compile and would falsify the expectations.
TypeVisite VisiteCourante() {
  return {TableRelationsCours.NumeroCourant(), TableRessources.NumeroCourant(), TableCours.NumeroCourant(),
          SalleMultipleCourante};
}

// An action that notes each call in the std::vector<TypeVisite> at Visites and goes on.
bool Noter(void* Visites) {
  // The cast is unchecked: the argument must point to a live vector of exactly this type. The
  // visit is copied into it because the current rows have moved on by the next call.
  static_cast<std::vector<TypeVisite>*>(Visites)->push_back(VisiteCourante());
  // False asks the walk to go on and true stops it, and the walk's own result then tells which of
  // the two happened.
  return false;
}

// The current rows of the tables the walks move.
struct TypePositions {
  // The multiple-room flag is not part of this snapshot, so the test on current rows checks it
  // separately.
  uint32_t Relation = 0, Ressource = 0, Cours = 0, Partition = 0, RelationRessources = 0;
  bool operator==(const TypePositions&) const = default;
};
void PrintTo(const TypePositions& P, std::ostream* Flux) {
  *Flux << "{relation " << P.Relation << ", resource " << P.Ressource << ", course " << P.Cours << ", partition "
        << P.Partition << ", resource relation " << P.RelationRessources << "}";
}
// The values follow the member order of TypePositions, all of one type, so a new table must be
// added at the same place in both.
TypePositions Positions() {
  return {TableRelationsCours.NumeroCourant(), TableRessources.NumeroCourant(), TableCours.NumeroCourant(),
          TablePartitions.NumeroCourant(), TableRelationsRessources.NumeroCourant()};
}

// The unit base and, beside it, a course C of the teacher PR002, the class 6e A and the room S200
// that stands for two rooms, held three times (weeks 1-10, 20-30, 40-52), and a teacher PR900 in
// two new courses A (weeks 1-10) and B (weeks 20-30).
class TEssaiParcours : public TEssaiBaseUnite {
 protected:
  void SetUp() override {
    TEssaiBaseUnite::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function. Without this test the
    // lookups below would run on a base that was not built.
    if (HasFatalFailure()) return;
    Professeur = Ressource("PR002");
    Classe = Ressource("6e A");
    PartieG1 = Ressource("6e A G1");
    PartieG2 = Ressource("6e A G2");
    Etage = Ressource("ETAGE1");
    S101 = Ressource("S101");
    // These six must already exist in the unit base. A missing one ends the set-up here rather
    // than giving confusing failures in each test.
    ASSERT_TRUE(Professeur && Classe && PartieG1 && PartieG2 && Etage && S101);
    // The assignment sits inside the assertion, which evaluates it once, so the member is filled
    // and checked in one step. The 2 makes S200 a multiple room, while PR900 below takes the
    // default count.
    ASSERT_NE(S200 = NouvelleRessource(GR_Salle, "S200", 2), 0u);
    ASSERT_NE(PR900 = NouvelleRessource(GR_Professeur, "PR900"), 0u);
    std::vector<uint32_t> Lignes;
    // A refused row empties Lignes and gives 0, so this check must come before the indexing below.
    ASSERT_NE(C = CoursAvecSalleMultiple(Lignes), 0u);
    LigneProfesseur = Lignes[0];
    LigneClasse = Lignes[1];
    // Entries 2, 3 and 4 are the three S200 rows. The copy fills the three-element array exactly,
    // and a sixth row in Lignes would write past its end.
    std::copy(Lignes.begin() + 2, Lignes.end(), LignesS200.begin());
    // A is created before B, and the tests expect A's row to be visited first in the walks over
    // PR900's courses.
    ASSERT_NE(A = NouveauCours(), 0u);
    ASSERT_NE(B = NouveauCours(), 0u);
    // Weeks 1-10 and 20-30 leave the gap 11-19, which the tests use as a filter that meets neither
    // row.
    ASSERT_NE(LigneA = Joindre(A, PR900, Semaines(1, 10)), 0u);
    ASSERT_NE(LigneB = Joindre(B, PR900, Semaines(20, 30)), 0u);
  }

  // A new course of PR002, 6e A and S200 three times (weeks 1-10, 20-30, 40-52); its record, and its
  // rows in the order of the relations' index 2 into Lignes (five, or none when one was refused).
  uint32_t CoursAvecSalleMultiple(std::vector<uint32_t>& Lignes) {
    // The course is created even if a row is refused afterwards; nothing here removes it, and the
    // caller only learns of the failure by the 0 returned.
    const uint32_t Cours = NouveauCours();
    // A braced list is evaluated from left to right, so the rows are created in this order, and
    // the callers rely on the positions: 0 the teacher, 1 the class, 2 to 4 the room.
    Lignes = {Joindre(Cours, Professeur), Joindre(Cours, Classe), Joindre(Cours, S200, Semaines(1, 10)),
              Joindre(Cours, S200, Semaines(20, 30)), Joindre(Cours, S200, Semaines(40, 52))};
    // One refused row discards the whole list, so a caller gets either five usable numbers or
    // none.
    if (std::count(Lignes.begin(), Lignes.end(), 0u) != 0) Lignes.clear();
    return Lignes.empty() ? 0 : Cours;
  }

  // Visits of the walk Lancer, started with the course and resource given as current.
  template <class F>
  std::vector<TypeVisite> Visites(uint32_t Cours, uint32_t Ressource, F&& Lancer) {
    // The course and the resource are both set on each call because walks and helpers move the
    // current rows, and a test must not depend on what the previous check left.
    XiAllerA(TableCours.Magasin(), Cours);
    XiAllerA(TableRessources.Magasin(), Ressource);
    std::vector<TypeVisite> V;
    // The actions passed here go on at each call, so a result of true would mean that the walk
    // stopped by itself.
    EXPECT_FALSE(Lancer(&V));
    return V;
  }

  // Zero until SetUp fills them. Etage is a room that groups others, S101 among them, and S200
  // stands for several rooms without grouping any.
  uint32_t Professeur = 0, Classe = 0, PartieG1 = 0, PartieG2 = 0, Etage = 0, S101 = 0, S200 = 0, PR900 = 0;
  // These stay writable: a test that deletes LigneA joins the row again and stores its new number
  // here.
  uint32_t C = 0, A = 0, B = 0, LigneProfesseur = 0, LigneClasse = 0, LigneA = 0, LigneB = 0;
  // Held in the order of the weeks: index 0 is 1-10, index 1 is 20-30 and index 2 is 40-52.
  std::array<uint32_t, 3> LignesS200{};
};

TEST_F(TEssaiParcours, LesRessourcesDuCoursVisitentUneSalleMultipleUneFoisOuParLigne) {
  // The expected visits name Professeur and Classe although the walks start from PR900, which is
  // not in C, so the resource seen must have been set by the walk.
  const TypeVisite Prof{LigneProfesseur, Professeur, C, false}, Cl{LigneClasse, Classe, C, false};
  // The index picks one of the three S200 rows. The flag is expected true on each of them, and
  // false on the teacher and the class.
  const auto Salle = [&](size_t i) { return TypeVisite{LignesS200[i], S200, C, true}; };
  struct TypeCas {
    const char* Nom;
    bool ParRelation, ToutesSemaines;
    TypeDomaineHebdomadaire Filtre;
    std::vector<TypeVisite> Attendues;
  };
  // With weeks 20-25, row 0 (1-10) misses and row 1 (20-30) opens the run. By row the visits are
  // rows 1 and 2, though row 2 (40-52) does not meet the filter; otherwise there is one visit, on
  // row 2. With weeks 5-5 row 0 opens the run, and the single visit still falls on row 2.
  const TypeCas Cas[] = {
      {"all weeks: the run once, on its last row", false, true, {}, {Prof, Cl, Salle(2)}},
      {"all weeks, by row", true, true, {}, {Prof, Cl, Salle(0), Salle(1), Salle(2)}},
      {"no week: nothing", false, false, {}, {}},
      {"no week, by row: nothing", true, false, {}, {}},
      {"the run starts at its first row that meets the weeks", false, false, Semaines(20, 25), {Prof, Cl, Salle(2)}},
      {"by row: the rows after it untested", true, false, Semaines(20, 25), {Prof, Cl, Salle(1), Salle(2)}},
      {"its last row alone", true, false, Semaines(41, 41), {Prof, Cl, Salle(2)}},
      {"its first row starts it", false, false, Semaines(5, 5), {Prof, Cl, Salle(2)}},
  };
  // Each case starts with the flag down and must end with it down, although the visits to S200 saw
  // it up.
  for (const TypeCas& K : Cas) {
    SalleMultipleCourante = false;
    EXPECT_EQ(Visites(C, PR900,
                      [&](void* V) { return ParcourirRessourcesDuCours(Noter, V, K.ParRelation, K.ToutesSemaines, K.Filtre); }),
              K.Attendues)
        << K.Nom;
    EXPECT_FALSE(SalleMultipleCourante) << K.Nom;
  }
  // The same by kind: a run once, on its last row.
  const auto DeGenre = [&](uint8_t Genre, bool Toutes, TypeDomaineHebdomadaire Filtre) {
    // The walk by kind has no by-row choice, so S200 can appear at most once in these
    // expectations.
    return Visites(C, PR900, [&](void* V) { return ParcourirRessourcesDuCoursDeGenre(Genre, Noter, V, Toutes, Filtre); });
  };
  EXPECT_EQ(DeGenre(GR_Salle, true, {}), std::vector<TypeVisite>{Salle(2)});
  // Row 1 (20-30) is the one that meets the filter, yet the visit stands on row 2, the last of the
  // run, as in the walk over all kinds.
  EXPECT_EQ(DeGenre(GR_Salle, false, Semaines(20, 25)), std::vector<TypeVisite>{Salle(2)});
  EXPECT_EQ(DeGenre(GR_Professeur, false, Semaines(1, 1)), std::vector<TypeVisite>{Prof});
  // The class 6e A is in the course, but GR_Classe and GR_Groupe are separate kinds, so asking for
  // groups finds nothing.
  EXPECT_EQ(DeGenre(GR_Groupe, true, {}), std::vector<TypeVisite>{});
  EXPECT_EQ(DeGenre(GR_Salle, false, {}), std::vector<TypeVisite>{});
  XiAllerA(TableCours.Magasin(), C);
  // This counts rows and not distinct resources: one for the teacher, one for the class and three
  // for S200.
  EXPECT_EQ(NombreRessourcesDuCours(), 5);
}

TEST_F(TEssaiParcours, LesCoursDUneRessourceSuiventLesSemainesDesLignesEtDesCours) {
  // PR900 does not stand for several rooms, so the flag is expected down on both visits.
  const TypeVisite VA{LigneA, PR900, A, false}, VB{LigneB, PR900, B, false};
  // The lambda puts the by-row choice last, with a default, whereas the walk takes it first. The
  // three booleans in a row are easy to swap when adding a case.
  const auto Cours = [&](bool Toutes, bool Vides, TypeDomaineHebdomadaire Filtre, bool ParRelation = false) {
    return Visites(C, PR900, [&](void* V) {
      return ParcourirCoursDeRessource(Noter, V, ParRelation, Toutes, Vides, Filtre);
    });
  };
  // Weeks 5-25 meet A's row (1-10) in 5-10 and B's row (20-30) in 20-25, while 5-8 meets only A
  // and 11-19 falls between the two.
  EXPECT_EQ(Cours(false, false, Semaines(5, 25)), (std::vector<TypeVisite>{VA, VB}));
  EXPECT_EQ(Cours(false, false, Semaines(5, 8)), (std::vector<TypeVisite>{VA}));
  EXPECT_EQ(Cours(false, false, Semaines(11, 19)), std::vector<TypeVisite>{});
  // An empty filter is not a wildcard: it meets no row. Only the all-weeks argument lifts the
  // test, as the next check shows.
  EXPECT_EQ(Cours(false, false, {}), std::vector<TypeVisite>{});
  EXPECT_EQ(Cours(true, false, {}), (std::vector<TypeVisite>{VA, VB}));
  // The course's own weeks must meet the row's and the filter's too.
  ModifierCours(A, [&](TypeCours& L) { L.Semaines = Semaines(30, 52); });
  // A's row still covers 1-10 and meets 5-25, but the course now has weeks 30-52. The three
  // domains share no week, so A drops out.
  EXPECT_EQ(Cours(false, false, Semaines(5, 25)), std::vector<TypeVisite>{VB});
  EXPECT_EQ(Cours(true, false, {}), (std::vector<TypeVisite>{VA, VB})) << "all weeks: every course";
  // A row of empty weeks is visited, and its action called, only when asked for.
  ModifierRelation(LigneB, [](TypeRelationCours& L) { L.Semaines = {}; });
  // B's row, now empty, meets no filter, and A is still held out by its weeks 30-52, so nothing is
  // left to visit.
  EXPECT_EQ(Cours(false, false, Semaines(20, 30)), std::vector<TypeVisite>{});
  // Asking for empty rows admits LigneB whatever the filter, even an empty one. It does not admit
  // A, whose row has weeks that fail the test.
  EXPECT_EQ(Cours(false, true, {}), std::vector<TypeVisite>{VB});
  EXPECT_EQ(Cours(false, true, Semaines(5, 8)), std::vector<TypeVisite>{VB});

  // A room that stands for several rooms: its rows in one course are one run, their weeks joined.
  const uint32_t LigneS200A = Joindre(A, S200, Semaines(1, 52));
  ASSERT_NE(LigneS200A, 0u);
  // A gets all its weeks back, so in the checks below only the weeks of the S200 rows decide.
  ModifierCours(A, [&](TypeCours& L) { L.Semaines = DomaineToutesSemaines; });
  const auto Salle = [&](bool ParRelation, TypeDomaineHebdomadaire Filtre) {
    // The walk starts with A current, yet its first visits are expected in C, so the course must
    // follow the row being visited.
    return Visites(A, S200, [&](void* V) { return ParcourirCoursDeRessource(Noter, V, ParRelation, false, false, Filtre); });
  };
  const TypeVisite DansA{LigneS200A, S200, A, true};
  // The rows of C join into 1-10, 20-30 and 40-52, which meets 20-25, and the one visit for C
  // stands on its last row. The single row in A makes a run of one.
  EXPECT_EQ(Salle(false, Semaines(20, 25)), (std::vector<TypeVisite>{{LignesS200[2], S200, C, true}, DansA}));
  // By row, each row is tested on its own weeks: only 20-30 passes, and the later row 40-52 is
  // left out. The walk over a course's resources differs here, since it visits the rows that
  // follow the first match untested.
  EXPECT_EQ(Salle(true, Semaines(20, 25)), (std::vector<TypeVisite>{{LignesS200[1], S200, C, true}, DansA}));
  // Weeks 11-19 fall in a gap of the joined weeks of C, which shows that the join is a union and
  // not the span from 1 to 52.
  EXPECT_EQ(Salle(false, Semaines(11, 19)), std::vector<TypeVisite>{DansA});
  // Three rows in C and one in A each meet 1-52, which makes four visits.
  EXPECT_EQ(Salle(true, Semaines(1, 52)).size(), 4u);
}

TEST_F(TEssaiParcours, UnGroupeDeSallesDonneLesCoursEtLesSallesDeChacuneDeSesSalles) {
  // The courses of each room, in the rooms' index order, each course in the relations' order.
  const auto CoursDe = [&](uint32_t Salle) {
    // The expected courses come from a plain scan of the relations and not from a walk, so the
    // check does not lean on the code it tests. The scan moves the current relation, and it would
    // list a course twice if the room had two rows in it.
    std::vector<uint32_t> Cours;
    for (const uint32_t N : TableRelationsCours.Tous()) {
      XiAllerA(TableRelationsCours.Magasin(), N);
      if (TableRelationsCours.Ligne().Ressource == Salle) Cours.push_back(TableRelationsCours.Ligne().Cours);
    }
    // Rising course numbers are the order expected of the walk within one room.
    std::sort(Cours.begin(), Cours.end());
    return Cours;
  };
  // Only the courses visited are kept. The walk runs over all weeks and not by row, so several
  // rows of a multiple room in one course count once.
  const auto Parcourus = [&](uint32_t Depart) {
    std::vector<uint32_t> Cours;
    for (const TypeVisite& V : Visites(C, Depart, [](void* V) {
           return ParcourirCoursDeSalleOuGroupe(Noter, V, false, true, false, {});
         }))
      Cours.push_back(V.Cours);
    return Cours;
  };
  std::vector<uint32_t> Attendus;
  // The lists are put end to end, room after room, and not merged. A course held in two of the
  // rooms would appear once for each.
  for (const char* Salle : {"S101", "S102", "S103"})
    for (const uint32_t Cours : CoursDe(Ressource(Salle))) Attendus.push_back(Cours);
  // Without this check, two empty lists would compare equal and the test would prove nothing.
  EXPECT_FALSE(Attendus.empty());
  EXPECT_EQ(Parcourus(Etage), Attendus);
  EXPECT_EQ(Parcourus(S101), CoursDe(S101));
  // S200 groups no room, so the walk treats it as a single room, and its three rows in C give one
  // visit.
  EXPECT_EQ(Parcourus(S200), (std::vector<uint32_t>{C}));
  EXPECT_EQ(Parcourus(Professeur), std::vector<uint32_t>{}) << "not a room";
  // A room joined to the group last comes first by name: the rooms go in name order.
  const uint32_t S100 = NouvelleRessource(GR_Salle, "S100"), D = NouveauCours();
  ASSERT_TRUE(S100 != 0 && D != 0 && Joindre(D, S100) != 0);
  // The group comes first and the room second. S100 is joined after the group's other rooms, so an
  // order by relation would put it last.
  ASSERT_TRUE(CreerRelationRessources(Etage, S100));
  // S100 sorts before S101, so its course D is expected at the head although its row is the
  // newest.
  Attendus.insert(Attendus.begin(), D);
  EXPECT_EQ(Parcourus(Etage), Attendus);
  XiAllerA(TableRessources.Magasin(), Etage);
  // The null argument is possible only because no visit is expected: Noter would dereference it at
  // its first call.
  EXPECT_FALSE(ParcourirCoursDeSalleOuGroupe(Noter, nullptr, false, false, false, {})) << "no week, nothing";

  std::vector<uint32_t> Salles;
  XiAllerA(TableRessources.Magasin(), Etage);
  // This walk follows the relations between resources, so S100 comes last here, whereas the
  // courses walk above takes the same rooms by name. Code that pairs the two must not assume one
  // order.
  EXPECT_FALSE(ParcourirSallesDuGroupe(NoterRessourceCourante, &Salles));
  EXPECT_EQ(Salles, (std::vector<uint32_t>{Ressource("S101"), Ressource("S102"), Ressource("S103"), S100}))
      << "by the relations";
  // The list is emptied first so that the check on the teacher sees only what that walk adds,
  // which must be nothing.
  Salles.clear();
  XiAllerA(TableRessources.Magasin(), Professeur);
  EXPECT_FALSE(ParcourirSallesDuGroupe(NoterRessourceCourante, &Salles));
  EXPECT_TRUE(Salles.empty());

  // Another group's room is not this one's; a second course of the room made last still comes first.
  const uint32_t Autre = NouvelleRessource(GR_Salle, "AUTRE", 2);
  const uint32_t S300 = NouvelleRessource(GR_Salle, "S300");
  ASSERT_TRUE(Autre && S300);
  // The relation to another room is what makes AUTRE a group. The check that follows confirms that
  // S300 is attached to it before the walks rely on it.
  ASSERT_TRUE(CreerRelationRessources(Autre, S300));
  ASSERT_EQ(GroupeDeSalle(S300), Autre);
  // S100 gets a second course, and S300, in the other group, gets one that must not show up under
  // Etage.
  for (const uint32_t Salle : {S100, S300}) {
    const uint32_t Cours = NouveauCours();
    ASSERT_NE(Joindre(Cours, Salle, Semaines(1, 5)), 0u);
  }
  std::vector<uint32_t> AvecS100 = CoursDe(S100);
  // The first element of Attendus is D, which the list for S100 already holds, so it is skipped.
  // What follows are the courses of S101 to S103, unchanged.
  AvecS100.insert(AvecS100.end(), Attendus.begin() + 1, Attendus.end());
  EXPECT_EQ(Parcourus(Etage), AvecS100);
  EXPECT_EQ(Parcourus(Autre), CoursDe(S300));
}

// An action that deletes the row it stands on and, when asked, the one after it in the order of the
// walk, noting the rows it was called on.
struct TypeSuppression {
  std::vector<uint32_t> Ordre;  // the rows of the walk, in its order
  // When false, Ordre is not needed and may stay empty, as in the test on a teacher's courses.
  bool AussiLaSuivante = false;
  // Filled before each deletion, so it holds the number of each row visited even though the row is
  // gone by the time it is compared.
  std::vector<uint32_t> Appels;
};
bool SupprimerLigneEtSuivante(void* Argument) {
  auto& S = *static_cast<TypeSuppression*>(Argument);
  // The number is read before the deletion, since the row can no longer be named by its position
  // afterwards.
  const uint32_t Ligne = TableRelationsCours.NumeroCourant();
  S.Appels.push_back(Ligne);
  // Ordre is a copy held by the test. Deleting rows in the table does not change it, so Place
  // remains valid for the step to the next row.
  const auto Place = std::find(S.Ordre.begin(), S.Ordre.end(), Ligne);
  EXPECT_TRUE(SupprimerRelationCoursCourante());
  // The end tests must come before the dereference: the last row has no successor, and a row that
  // is not in Ordre gives the end iterator. The deletion runs only if the move to the next row
  // succeeded, otherwise it could hit some other current row.
  if (S.AussiLaSuivante && Place != S.Ordre.end() && Place + 1 != S.Ordre.end() &&
      XiAllerA(TableRelationsCours.Magasin(), *(Place + 1))) {
    EXPECT_TRUE(SupprimerRelationCoursCourante());
  }
  return false;
}

TEST_F(TEssaiParcours, UneActionPeutSupprimerSaLigneEtLaSuivante) {
  struct TypeCas {
    const char* Nom;
    bool AussiLaSuivante;
    bool (*Lancer)(TypeSuppression&);
  };
  // The same action is given to both walks. The resources walk runs by row and over all weeks
  // here; grouped into runs, it would call the action once for the three S200 rows.
  const TypeCas Cas[] = {
      {"relations of the course, its row", false,
       [](TypeSuppression& S) { return ParcourirRelationsCoursCourant(SupprimerLigneEtSuivante, &S, true); }},
      {"relations of the course, its row and the next", true,
       [](TypeSuppression& S) { return ParcourirRelationsCoursCourant(SupprimerLigneEtSuivante, &S, true); }},
      {"resources of the course, its row", false,
       [](TypeSuppression& S) { return ParcourirRessourcesDuCours(SupprimerLigneEtSuivante, &S, true, true, {}); }},
      {"resources of the course, its row and the next", true,
       [](TypeSuppression& S) { return ParcourirRessourcesDuCours(SupprimerLigneEtSuivante, &S, true, true, {}); }},
  };
  for (const TypeCas& K : Cas) {
    TypeSuppression S;
    // The action deletes the rows it works on, so a case cannot reuse the course of the one before
    // it.
    const uint32_t Cours = CoursAvecSalleMultiple(S.Ordre);  // a fresh course for each
    ASSERT_NE(Cours, 0u);
    S.AussiLaSuivante = K.AussiLaSuivante;
    XiAllerA(TableCours.Magasin(), Cours);
    EXPECT_FALSE(K.Lancer(S)) << K.Nom << ": to its end";
    // With five rows and two deleted at a time, the call on row 0 removes 0 and 1, the call on row
    // 2 removes 2 and 3, and the call on row 4 finds no successor. The walk must notice that rows
    // 1 and 3 are gone.
    const std::vector<uint32_t> Attendus =
        K.AussiLaSuivante ? std::vector<uint32_t>{S.Ordre[0], S.Ordre[2], S.Ordre[4]} : S.Ordre;
    EXPECT_EQ(S.Appels, Attendus) << K.Nom << ": never on a row deleted";
    EXPECT_EQ(TableCours.NumeroCourant(), Cours) << K.Nom;
    // No row may be left in either mode, which also shows that the walk did not end early.
    EXPECT_EQ(NombreRessourcesDuCours(), 0) << K.Nom;
  }
}

TEST_F(TEssaiParcours, UneActionPeutSupprimerLaLigneOuLaRessourceQuElleVisite) {
  // The courses of a teacher, its rows deleted one by one.
  TypeSuppression S;
  // S has an empty order and the second deletion off, so the action removes only the row it is
  // called on.
  XiAllerA(TableRessources.Magasin(), PR900);
  EXPECT_FALSE(ParcourirCoursDeRessource(SupprimerLigneEtSuivante, &S, false, true, false, {}));
  EXPECT_EQ(S.Appels, (std::vector<uint32_t>{LigneA, LigneB}));
  EXPECT_EQ(TableRessources.NumeroCourant(), PR900);
  // Every teacher, each deleting itself.
  std::vector<uint32_t> Professeurs;
  // The list is taken before anything is deleted, as the reference for what the deleting walk must
  // visit and in which order.
  ParcourirRessourcesDeGenre(GR_Professeur, NoterRessourceCourante, &Professeurs);
  ASSERT_EQ(Professeurs.size(), 4u);
  std::vector<uint32_t> Supprimes;
  EXPECT_FALSE(ParcourirRessourcesDeGenre(
      GR_Professeur,
      [](void* V) {
        // The record is noted before the deletion, while the resource is still the current one.
        static_cast<std::vector<uint32_t>*>(V)->push_back(TableRessources.NumeroCourant());
        // The deletion takes the row's Ident and not its record number. Its result is inverted, so
        // a success goes on and a refusal stops the walk, which the surrounding expectation would
        // then report.
        return !TableRessources.Supprimer(static_cast<uint32_t>(TableRessources.Ligne().Ident));
      },
      &Supprimes));
  EXPECT_EQ(Supprimes, Professeurs);
  std::vector<uint32_t> Restants;
  ParcourirRessourcesDeGenre(GR_Professeur, NoterRessourceCourante, &Restants);
  // The blank teacher is not visited by this walk, so an empty list does not mean that the table
  // holds no teacher row at all.
  EXPECT_TRUE(Restants.empty());
}

// How an action ends the walk after it has moved every current row and turned the flag over.
enum class TypeFin { Arret, Suite, Exception };
struct TypeEssaiFin {
  // Chosen by the test for each run; the action moves the rows in the same way for all three
  // endings.
  TypeFin Fin;
  uint32_t Autre[5];  // the rows it moves to: relation, resource, course, partition, resource relation
  // Tells a walk that called its action apart from one that put everything back because it visited
  // nothing.
  int32_t Appels = 0;
};
bool DeplacerEtFinir(void* Argument) {
  auto& E = *static_cast<TypeEssaiFin*>(Argument);
  // Counted first, so that the call is recorded even when it ends in an exception.
  ++E.Appels;
  XiAllerA(TableRelationsCours.Magasin(), E.Autre[0]);
  XiAllerA(TableRessources.Magasin(), E.Autre[1]);
  XiAllerA(TableCours.Magasin(), E.Autre[2]);
  XiAllerA(TablePartitions.Magasin(), E.Autre[3]);
  XiAllerA(TableRelationsRessources.Magasin(), E.Autre[4]);
  // The test starts with the flag up. A walk that promises to restore it must undo both its own
  // changes and this one.
  SalleMultipleCourante = !SalleMultipleCourante;
  // Thrown after all the moves, so the walk has to put its rows back while the exception unwinds
  // and not only on its normal way out.
  if (E.Fin == TypeFin::Exception) throw std::runtime_error("action");
  // True only for the stopped run; the run to its end gets false at each call.
  return E.Fin == TypeFin::Arret;
}

TEST_F(TEssaiParcours, ChaqueParcoursRemetSesLignesCourantesQuelleQueSoitSaFin) {
  const uint32_t Partition = TablePartitions.Tous().front();
  const uint32_t GroupeLatin = Ressource("LATIN");
  // Each walk, the resource it starts from (the course being C), what it puts back.
  struct TypeParcours {
    const char* Nom;
    uint32_t Depart;
    bool (*Lancer)(void*);
    // The flags state what the walk promises, in the order of TypePositions and then the
    // multiple-room flag. They are aggregate values, so a new one has to be added at the same
    // place in each row of the table.
    bool Relation, Ressource, Cours, Partition, RelationRessources, Drapeau;
  };
  // A false here means that nothing is promised, not that the row must change. The rooms of a
  // group, for example, restore the resource, the resource relation and the flag, and leave the
  // course where the action put it.
  const TypeParcours Parcours[] = {
      {"resources of the course", PR900, [](void* E) { return ParcourirRessourcesDuCours(DeplacerEtFinir, E, false, true, {}); },
       true, true, true, false, false, true},
      {"resources of the course by kind", PR900,
       [](void* E) { return ParcourirRessourcesDuCoursDeGenre(GR_Salle, DeplacerEtFinir, E, true, {}); }, true, true,
       true, false, false, true},
      {"courses of a room", S200,
       [](void* E) { return ParcourirCoursDeRessource(DeplacerEtFinir, E, false, true, false, {}); }, true, true,
       true, false, false, true},
      {"courses of a room group", Etage,
       [](void* E) { return ParcourirCoursDeSalleOuGroupe(DeplacerEtFinir, E, true, true, false, {}); }, true, true,
       true, false, false, true},
      {"rooms of a room group", Etage, [](void* E) { return ParcourirSallesDuGroupe(DeplacerEtFinir, E); }, false,
       true, false, false, true, true},
      {"partitions of a class", Classe,
       [](void* E) { return ParcourirPartitionsDeClasse(GR_Partie, DeplacerEtFinir, E); }, false, true, false, true,
       false, true},
      {"relations of the course", PR900,
       [](void* E) { return ParcourirRelationsCoursCourant(DeplacerEtFinir, E, true); }, true, true, true, false,
       false, false},
      {"every relation", PR900, [](void* E) { return ParcourirToutesRelationsCours(DeplacerEtFinir, E, true); }, true,
       true, true, false, false, false},
      {"relations of a resource in the course", S200,
       [](void* E) { return ParcourirRelationsRessourceCouranteCoursCourant(DeplacerEtFinir, E, true); }, true, true,
       true, false, false, false},
      {"components of a group", GroupeLatin,
       [](void* E) { return ParcourirComposantesGroupe(true, 1, DeplacerEtFinir, E); }, false, true, false, false,
       false, false},
      {"teachers", PR900, [](void* E) { return ParcourirRessourcesDeGenre(GR_Professeur, DeplacerEtFinir, E); },
       false, true, false, false, false, false},
      {"parts of a class", Classe, [](void* E) { return ParcourirPartiesDeClasse(DeplacerEtFinir, E); }, false, true,
       false, false, false, false},
      {"every resource", PR900, [](void* E) { return ParcourirRessources(DeplacerEtFinir, E); }, false, true, false,
       false, false, false},
  };
  // Each walk runs under the three endings. The start position is set again each time, because the
  // action leaves the unpromised rows moved.
  for (const TypeParcours& P : Parcours) {
    for (const TypeFin Fin : {TypeFin::Arret, TypeFin::Suite, TypeFin::Exception}) {
      const std::string Nom = std::string(P.Nom) + (Fin == TypeFin::Arret ? ", stopped" : Fin == TypeFin::Suite ? ", to its end" : ", thrown");
      // Start from rows unrelated to the walk; the action moves to others again.
      XiAllerA(TableRelationsCours.Magasin(), LigneA);
      XiAllerA(TableRessources.Magasin(), P.Depart);
      XiAllerA(TableCours.Magasin(), C);
      XiAllerA(TablePartitions.Magasin(), Partition);
      // The last relation between resources is taken as the start, so the walks that move this
      // table have a position to return to.
      XiAllerA(TableRelationsRessources.Magasin(), TableRelationsRessources.Tous().back());
      SalleMultipleCourante = true;
      // Taken after all the moves and just before the launch; anything moved later than this would
      // be blamed on the walk.
      const TypePositions Avant = Positions();
      // The action goes to B's row, the teacher PR002 and the course B, which differ from the rows
      // set above, so a forgotten restore shows in the comparison.
      TypeEssaiFin E{Fin, {LigneB, Professeur, B, 0, 0}};
      if (Fin == TypeFin::Exception) {
        // The exception must reach the caller: a walk that swallowed it to restore its rows would
        // fail here.
        EXPECT_THROW(P.Lancer(&E), std::runtime_error) << Nom;
      } else {
        EXPECT_EQ(P.Lancer(&E), Fin == TypeFin::Arret) << Nom;
      }
      // A walk that found nothing would restore its rows trivially, so at least one call is
      // required for the run to count.
      EXPECT_GE(E.Appels, 1) << Nom;
      // A stop or an exception must end the walk at once, after a single call; only the run to its
      // end may call again.
      EXPECT_TRUE(Fin == TypeFin::Suite || E.Appels == 1) << Nom;
      // What the walk promises to put back, as it was; the rest as the action left it.
      const TypePositions Apres = Positions();
      // For a row that is not promised, the expected value is the one found afterwards, so that
      // column always matches. The comparison can fail only on the promised ones, and its message
      // still prints all five.
      const TypePositions Attendues = {
          P.Relation ? Avant.Relation : Apres.Relation, P.Ressource ? Avant.Ressource : Apres.Ressource,
          P.Cours ? Avant.Cours : Apres.Cours, P.Partition ? Avant.Partition : Apres.Partition,
          P.RelationRessources ? Avant.RelationRessources : Apres.RelationRessources};
      EXPECT_EQ(Apres, Attendues) << Nom;
      // The flag started up, so it must be up again if the walk promises it; otherwise either
      // value is accepted.
      EXPECT_TRUE(SalleMultipleCourante || !P.Drapeau) << Nom;
    }
  }
  // The nesting count must be back to zero too, including after the run that ended in an
  // exception, or later walks would start at a wrong level.
  EXPECT_EQ(ProfondeurComposantesGroupe(), 0);
}

TEST_F(TEssaiParcours, LesRequetesSurLesRelationsDUnCours) {
  // A teacher, a class and two of its parts: three classes or parts.
  XiAllerA(TableCours.Magasin(), C);
  ASSERT_NE(Joindre(C, PartieG1), 0u);
  ASSERT_NE(Joindre(C, PartieG2), 0u);
  // A class and its parts count separately: 6e A, G1 and G2 make three, while the teacher and the
  // room are left out.
  EXPECT_EQ(NombreClassesDuCours(C), 3);
  TypeEnsembleTrie Classes, Toutes;
  // The sets own memory that is released by hand further down, so each one is initialised before
  // use and freed after its last read.
  EnsembleInitialiser(Classes);
  EnsembleInitialiser(Toutes);
  CollecterClassesDuCours(Classes);
  CollecterRessourcesDuCours(Toutes);
  // Copies the first Nombre elements into a vector so that a mismatch prints its values.
  const auto Valeurs = [](const TypeEnsembleTrie& E) { return std::vector<uint32_t>(E.Elements, E.Elements + E.Nombre); };
  std::vector<uint32_t> AttenduesClasses = {Classe, PartieG1, PartieG2}, AttenduesToutes = {Professeur, Classe, PartieG1,
                                                                                           PartieG2, S200};
  // The collected sets are sorted by record number, so the expected lists are sorted too. S200 is
  // listed once although it has three rows in C.
  std::sort(AttenduesClasses.begin(), AttenduesClasses.end());
  std::sort(AttenduesToutes.begin(), AttenduesToutes.end());
  EXPECT_EQ(Valeurs(Classes), AttenduesClasses);
  EXPECT_EQ(Valeurs(Toutes), AttenduesToutes);
  EnsembleLiberer(Classes);
  EnsembleLiberer(Toutes);

  // A room group G held twice over weeks 1-5 and one of its rooms over weeks 3-8.
  ModifierRessource(Etage, [](TypeRessource& R) { R.NombreSalles = 2; });
  const uint32_t D = NouveauCours();
  // The two identical rows for the group are deliberate: the same resource over the same weeks
  // must be accepted twice and count as two rooms.
  ASSERT_TRUE(Joindre(D, Etage, Semaines(1, 5)) && Joindre(D, Etage, Semaines(1, 5)) && Joindre(D, S101, Semaines(3, 8)));
  ASSERT_NE(Joindre(D, S200, Semaines(1, 52)), 0u);  // not of G
  std::array<int32_t, 52> Compteurs{};
  // Starting from -1 shows that the function sets every counter, including the weeks without a
  // room, and does not add to what was there.
  Compteurs.fill(-1);
  XiAllerA(TableCours.Magasin(), D);
  CompterSallesDuGroupeParSemaine(Etage, Compteurs);
  // Index 0 is week 1. Weeks 1-2 have the group twice, weeks 3-5 add S101 for 3, weeks 6-8 have
  // S101 alone, and the rest are zero. S200 covers all the weeks, so counting it would raise each
  // value by one.
  std::array<int32_t, 52> Attendus{2, 2, 3, 3, 3, 1, 1, 1};
  EXPECT_EQ(Compteurs, Attendus);

  // Present resources: not the group; rows meeting the placed weeks, any row of a floating course.
  const uint32_t Latin = Ressource("LATIN");
  ASSERT_NE(Joindre(D, Latin), 0u);
  ModifierCours(D, [&](TypeCours& L) { L.SemainesPlacees = Semaines(1, 2); });
  XiAllerA(TableCours.Magasin(), D);
  // The placed weeks are 1-2: the two group rows (1-5) and S200 (1-52) meet them, S101 starts in
  // week 3, and the group LATIN is excluded by its kind.
  EXPECT_EQ(NombreRessourcesPresentesDuCours(), 3) << "G twice and S200, not S101 (3-8) nor the group";
  ModifierCours(D, [&](TypeCours& L) { L.Flottant = 1; });
  XiAllerA(TableCours.Magasin(), D);
  // A floating course drops the week test, so S101 joins the count, while LATIN remains excluded.
  EXPECT_EQ(NombreRessourcesPresentesDuCours(), 4);

  // Whether the current resource takes part in a course over some weeks.
  struct TypeCas {
    uint32_t Ressource;
    uint8_t Etat;
    TypeDomaineHebdomadaire Placees, Cours, Demandees;
    bool Presente;
  };
  const TypeDomaineHebdomadaire Toutes52 = DomaineToutesSemaines;
  // PR900 is in A over weeks 1-10. In the third case the placed weeks 8-52 leave 8-10, which
  // misses 5-7. In the fourth the course is not placed, so its own weeks 1-6 apply and 5-6 is
  // shared. S200 has no row in A, so it is absent whatever the weeks.
  const TypeCas Cas[] = {
      {PR900, EC_Pose, Toutes52, Toutes52, Semaines(5, 6), true},
      {PR900, EC_Pose, Toutes52, Toutes52, Semaines(11, 20), false},
      {PR900, EC_Pose, Semaines(8, 52), Toutes52, Semaines(5, 7), false},  // placed: its placed weeks
      {PR900, EC_APoser, Semaines(8, 52), Semaines(1, 6), Semaines(5, 7), true},  // not placed: its weeks
      {PR900, EC_APoser, Toutes52, Semaines(7, 52), Semaines(5, 6), false},
      {Latin, EC_Pose, Toutes52, Toutes52, Toutes52, false},  // never a group
      {S200, EC_Pose, Toutes52, Toutes52, Semaines(15, 15), false},
  };
  // LATIN is really joined to A, so its answer of false comes from its kind and not from a missing
  // row.
  ASSERT_NE(Joindre(A, Latin), 0u);
  for (const TypeCas& K : Cas) {
    ModifierCours(A, [&](TypeCours& L) {
      L.Etat = K.Etat;
      L.SemainesPlacees = K.Placees;
      L.Semaines = K.Cours;
    });
    XiAllerA(TableCours.Magasin(), A);
    XiAllerA(TableRessources.Magasin(), K.Ressource);
    EXPECT_EQ(RessourcePresenteDansCours(A, K.Demandees), K.Presente) << K.Ressource;
    // The query may have to read the course, but it must leave the current one in place.
    EXPECT_EQ(TableCours.NumeroCourant(), A);
  }
}

TEST_F(TEssaiParcours, UnParcoursDeCopiesJointLesSemainesFiltreEtPositionne) {
  // Index 2 unique: one copy per course, kind and resource, the weeks joined.
  TParcoursRelationsCours Uniques(true);
  // The result is the number of rows read, five, whereas the copies kept number three, since the
  // S200 rows share course, kind and resource.
  EXPECT_EQ(Uniques.CopierRelationsDuCours(C), 5);
  EXPECT_EQ(Uniques.NombreCopies(), 3);
  std::vector<TypeDomaineHebdomadaire> Vues;
  // The routine is a lambda without captures, so that it converts to a plain function pointer; its
  // state comes through the void pointer.
  Uniques.DefinirRoutine([](void* V) {
    static_cast<std::vector<TypeDomaineHebdomadaire>*>(V)->push_back(TableRelationsCours.Ligne().Semaines);
    return false;
  });
  Uniques.PositionnerRelation = false;  // the copies' weeks are not the table's
  EXPECT_FALSE(Uniques.Parcourir(IndexCoursRelationCours, &Vues));
  // One call for each copy: the teacher, the class and the three S200 rows as one.
  EXPECT_EQ(Vues.size(), 3u);

  // The week filter, empty weeks, the resource and course positioned.
  ModifierRelation(LignesS200[0], [](TypeRelationCours& L) { L.Semaines = {}; });
  struct TypeCas {
    bool Filtre, Vides;
    std::vector<uint32_t> Lignes;
  };
  // The S200 row 0 has just been emptied. Without the filter it is visited even though empty rows
  // are not asked for. With the filter 20-30 it appears only when they are, while row 2 (40-52)
  // never passes.
  const TypeCas Cas[] = {
      {false, false, {LigneProfesseur, LigneClasse, LignesS200[0], LignesS200[1], LignesS200[2]}},
      {true, false, {LigneProfesseur, LigneClasse, LignesS200[1]}},
      {true, true, {LigneProfesseur, LigneClasse, LignesS200[0], LignesS200[1]}},
  };
  for (const TypeCas& K : Cas) {
    TParcoursRelationsCours P;
    P.CopierRelationsDuCours(C);
    // The member is the negation of the case's Filtre: true switches the week test off.
    // FiltreSemaines is filled in each case but matters only when the test is on.
    P.SansFiltreSemaines = !K.Filtre;
    P.AvecSemainesVides = K.Vides;
    P.FiltreSemaines = Semaines(20, 30);
    // Noter reads the current resource and course, so both must be positioned for each copy, or it
    // would record the rows that were current before the walk.
    P.PositionnerRessource = P.PositionnerCours = true;
    P.DefinirRoutine(Noter);
    std::vector<TypeVisite> V;
    // A is made current although the copies belong to C. The visits must then show C, and A must
    // be current again at the end.
    XiAllerA(TableCours.Magasin(), A);
    EXPECT_FALSE(P.Parcourir(IndexCoursRelationCours, &V));
    std::vector<uint32_t> Lignes;
    for (const TypeVisite& Visite : V) {
      Lignes.push_back(Visite.Relation);
      EXPECT_EQ(Visite.Cours, C);
      // Going back to the visited row gives its own resource, against which the one positioned by
      // the walk is compared.
      XiAllerA(TableRelationsCours.Magasin(), Visite.Relation);
      EXPECT_EQ(Visite.Ressource, TableRelationsCours.Ligne().Ressource);
    }
    EXPECT_EQ(Lignes, K.Lignes);
    EXPECT_EQ(TableCours.NumeroCourant(), A);
  }

  // A row deleted before its visit: the answer given for it.
  for (const bool Valeur : {false, true}) {
    TParcoursRelationsCours P;
    // The copy is made while the row still exists. The walk works from its copies, so it meets a
    // row that has disappeared since.
    P.CopierRelationsRessourceCours(PR900, A);
    ASSERT_EQ(P.NombreCopies(), 1);
    XiAllerA(TableRelationsCours.Magasin(), LigneA);
    // Kept before the deletion, because the row must be joined again for the next pass.
    const uint32_t Remise = TableRelationsCours.Ligne().Ressource;
    ASSERT_TRUE(SupprimerRelationCoursCourante());
    P.ValeurSiIntrouvable = Valeur;
    int32_t Appels = 0;
    P.DefinirRoutine(CompterAppel);
    // With no visit possible, the result of the walk can only come from ValeurSiIntrouvable, so
    // both values are tried.
    EXPECT_EQ(P.Parcourir(IndexIdentRelationCours, &Appels), Valeur);
    EXPECT_EQ(Appels, 0);
    // The second pass needs a row of PR900 in A again. The new row may have another number, so the
    // member is updated.
    ASSERT_NE(LigneA = Joindre(A, Remise, Semaines(1, 10)), 0u);
  }
}

// An object whose method stops the walk at once.
struct TypeArret {
  int32_t Appels = 0;
  // The argument is ignored and may be null, since the count is kept in the object itself.
  bool Arreter(void*) {
    ++Appels;
    return true;
  }
};

// Notes each call of the components' walk: resource -> calls.
bool CompterComposante(void* Compte) {
  // The first access creates the entry with a count of zero, so the first call on a resource
  // leaves 1.
  ++(*static_cast<std::map<uint32_t, int32_t>*>(Compte))[TableRessources.NumeroCourant()];
  return false;
}

TEST_F(TEssaiParcours, LesComposantesDUnGroupeSontVisiteesUneFoisParParcours) {
  // A group of a class and one of its parts: the part once, the class twice.
  ASSERT_TRUE(CreerRessource(GR_Groupe, "GRP", "Groupe mixte", true, 0, ""));
  // The creation leaves the new resource current, which is how its number is obtained; any move
  // between the two lines would break this.
  const uint32_t Groupe = TableRessources.NumeroCourant();
  ASSERT_TRUE(CreerRelationRessources(Groupe, Classe) && CreerRelationRessources(Groupe, PartieG1));
  struct TypeCas {
    const char* Nom;
    uint32_t Depart;
    bool Developper;
    std::map<uint32_t, int32_t> Appels;
  };
  // Developing changes the group, which alone visits only itself. It changes nothing for a part,
  // whose class is visited in both cases. A teacher or a room has no component and is visited
  // itself.
  const TypeCas Cas[] = {
      {"group, developed", Groupe, true, {{Groupe, 1}, {Classe, 2}, {PartieG1, 1}, {PartieG2, 1}}},
      {"group alone", Groupe, false, {{Groupe, 1}}},
      {"class", Classe, false, {{Classe, 1}, {PartieG1, 1}, {PartieG2, 1}}},
      {"part, developed", PartieG1, true, {{Classe, 1}, {PartieG1, 1}}},
      {"part alone", PartieG1, false, {{Classe, 1}, {PartieG1, 1}}},
      {"teacher", Professeur, true, {{Professeur, 1}}},
      {"room", S101, true, {{S101, 1}}},
  };
  for (const TypeCas& K : Cas) {
    std::map<uint32_t, int32_t> Appels;
    XiAllerA(TableRessources.Magasin(), K.Depart);
    EXPECT_FALSE(ParcourirComposantesGroupe(K.Developper, 0, CompterComposante, &Appels)) << K.Nom;
    EXPECT_EQ(Appels, K.Appels) << K.Nom;
    // The start is checked after each case because the walk makes each component current in turn.
    EXPECT_EQ(TableRessources.NumeroCourant(), K.Depart) << K.Nom;
  }
  // An action answering True on the group itself: no component.
  XiAllerA(TableRessources.Magasin(), Groupe);
  TypeArret Objet;
  // The action here is a method bound to an object, so the plain argument is null. It answers true
  // on the first call, which is on the group itself, and no component follows.
  EXPECT_TRUE(ParcourirComposantesGroupeMethode(true, 1, nullptr, MethodeXi<&TypeArret::Arreter>(Objet)));
  EXPECT_EQ(Objet.Appels, 1);
  EXPECT_EQ(ModeLiaison, 1);
}

// A walk started from the first call of the walk above it, down to the thirteenth; each level counts
// its own calls.
struct TypeImbrication {
  // Thirteen empty maps, the walk at depth n writing to index n - 1. The size, the bound in the
  // action and the depth expected by the test must change together.
  std::vector<std::map<uint32_t, int32_t>> Appels = std::vector<std::map<uint32_t, int32_t>>(13);
  int32_t Profondeur = 0, PlusProfonde = 0;
};
bool Imbriquer(void* Argument) {
  auto& I = *static_cast<TypeImbrication*>(Argument);
  // Inside an action the depth is at least 1, since the walk that calls it is counted, so
  // subtracting one never gives a negative index.
  const int32_t Niveau = ProfondeurComposantesGroupe();
  I.PlusProfonde = std::max(I.PlusProfonde, Niveau);
  // Read before the increment below, which would make the map non-empty and so hide the first
  // call.
  const bool Premier = I.Appels[static_cast<size_t>(Niveau - 1)].empty();
  ++I.Appels[static_cast<size_t>(Niveau - 1)][TableRessources.NumeroCourant()];
  // Only the first call at a level opens a deeper walk, so the calls add up to 13 times 3 and do
  // not multiply. The bound also keeps the index within the thirteen maps. The nested walk starts
  // from the resource that is current at that call.
  if (Premier && Niveau < 13) ParcourirComposantesGroupe(true, 0, Imbriquer, Argument);
  return false;
}

TEST_F(TEssaiParcours, TreizeParcoursDeComposantesImbriques) {
  XiAllerA(TableRessources.Magasin(), Classe);
  TypeImbrication I;
  EXPECT_FALSE(ParcourirComposantesGroupe(true, 0, Imbriquer, &I));
  EXPECT_EQ(I.PlusProfonde, 13);
  const std::map<uint32_t, int32_t> ParNiveau = {{Classe, 1}, {PartieG1, 1}, {PartieG2, 1}};
  // Each level must see the class and its two parts once. A nested walk that disturbed the current
  // resource or the state of the one above it would change the counts of an outer level.
  for (size_t n = 0; n < I.Appels.size(); ++n) EXPECT_EQ(I.Appels[n], ParNiveau) << "level " << n + 1;
  EXPECT_EQ(ProfondeurComposantesGroupe(), 0);
  EXPECT_EQ(TableRessources.NumeroCourant(), Classe);
}

TEST_F(TEssaiParcours, PartitionsDUneClasse) {
  std::vector<uint32_t> Nommees, SansNom;
  // Without captures, so that it can be passed as a plain action; the list to fill comes through
  // the pointer.
  const auto NoterPartition = [](void* V) {
    static_cast<std::vector<uint32_t>*>(V)->push_back(TablePartitions.NumeroCourant());
    return false;
  };
  XiAllerA(TableRessources.Magasin(), Classe);
  EXPECT_FALSE(ParcourirPartitionsDeClasse(GR_Partie, NoterPartition, &Nommees));
  EXPECT_FALSE(ParcourirPartitionsDeClasse(GR_Partie2, NoterPartition, &SansNom));
  // A fatal check, because the next line reads the first element.
  ASSERT_EQ(Nommees.size(), 1u);
  XiAllerA(TablePartitions.Magasin(), Nommees[0]);
  EXPECT_EQ(VueChaineCourte(TablePartitions.Ligne().Nom), "Demi-groupes");
  for (const uint32_t P : SansNom) {
    XiAllerA(TablePartitions.Magasin(), P);
    // A first byte of zero is the mark of an empty name here: the partitions found for GR_Partie2
    // carry none.
    EXPECT_EQ(TablePartitions.Ligne().Nom[0], 0);
  }
  // The two half-class parts belong to this partition, and a partition number of 0 counts nothing.
  EXPECT_EQ(CompterDansPartition(Nommees[0]), 2);
  EXPECT_EQ(CompterDansPartition(0), 0);
  XiAllerA(TableRessources.Magasin(), Professeur);
  EXPECT_FALSE(ParcourirPartitionsDeClasse(GR_Partie, NoterPartition, &Nommees));
  // The list still holds the one partition found for the class, so starting from a teacher added
  // none.
  EXPECT_EQ(Nommees.size(), 1u);
}

// ---- The resources' walks and derived values ---------------------------------------------------------

TEST_F(TEssaiParcours, LEffectifSuitLesDeuxParametres) {
  // Both settings are globals shared with the other tests, so they are saved here and put back
  // after the loop.
  const TypeBooleen ParElevesAvant = GestionParEleves, EffectifAvant = GestionEffectif;
  struct TypeCas {
    uint8_t Genre;
    int32_t Saisi, Calcule;
    bool ParEleves, Effectif;
    int32_t Attendu;
  };
  // For a class or a part, the computed figure is used when both settings are on, and the entered
  // one otherwise. An entered 0 falls back to the computed 25 when pupils are managed, but stays 0
  // when they are not. Groups take the computed figure in both cases shown, and teachers and rooms
  // the entered one.
  const TypeCas Cas[] = {
      {GR_Classe, 0, 25, true, true, 25},    {GR_Classe, 0, 25, true, false, 25},  // the entered 0 falls back
      {GR_Classe, 0, 25, false, true, 0},    {GR_Classe, 30, 25, true, false, 30},
      {GR_Partie, 12, 9, true, true, 9},     {GR_Partie, 12, 9, false, true, 12},
      {GR_Groupe, 0, 25, false, true, 25},   {GR_Groupe, 30, 25, false, false, 30},  // groups always computed
      {GR_Professeur, 7, 9, true, true, 7},  {GR_Salle, 40, 0, true, true, 40},
  };
  // One resource for each kind used in the cases. A case with a further kind needs an entry here,
  // or the lookup throws.
  const std::map<uint8_t, uint32_t> Ressources = {{GR_Classe, Classe}, {GR_Partie, PartieG1},
                                                  {GR_Groupe, Ressource("LATIN")}, {GR_Professeur, Professeur},
                                                  {GR_Salle, S101}};
  for (const TypeCas& K : Cas) {
    const uint32_t R = Ressources.at(K.Genre);
    ModifierRessource(R, [&](TypeRessource& L) {
      L.EffectifSaisi = K.Saisi;
      L.EffectifCalcule = K.Calcule;
    });
    GestionParEleves = K.ParEleves;
    GestionEffectif = K.Effectif;
    // The function reads the current row, so the resource is positioned after its figures have
    // been changed.
    XiAllerA(TableRessources.Magasin(), R);
    EXPECT_EQ(EffectifRessourceCourante(), K.Attendu) << int(K.Genre) << " " << K.Saisi << "/" << K.Calcule;
  }
  GestionParEleves = ParElevesAvant;
  GestionEffectif = EffectifAvant;
}

TEST_F(TEssaiParcours, LesParcoursParGenreNeVisitentPasLaRessourceVierge) {
  for (uint8_t Genre = 0; Genre < NombreGenresRessources; ++Genre) {
    // The kind's resources but its blank one, each once, by name.
    std::vector<uint32_t> Attendues, Vues;
    // The expected list is built by scanning the whole table, apart from any walk. The scan keeps
    // the order of Tous, which must be rising for the comparison with the sorted visits.
    for (const uint32_t N : TableRessources.Tous())
      if (XiAllerA(TableRessources.Magasin(), N) && TableRessources.Ligne().Genre == Genre &&
          !RessourceCouranteEstVierge())
        Attendues.push_back(N);
    EXPECT_FALSE(ParcourirRessourcesDeGenre(Genre, NoterRessourceCourante, &Vues));
    // The rows are copied in the order of the visits, because the order by name must be checked
    // before Vues is sorted.
    std::vector<TypeRessource> Lignes;
    for (const uint32_t N : Vues) {
      XiAllerA(TableRessources.Magasin(), N);
      Lignes.push_back(TableRessources.Ligne());
    }
    // Starting at 1 compares each row with the one before it and does nothing for a kind with no
    // resource or a single one. Equal names are allowed.
    for (size_t i = 1; i < Lignes.size(); ++i)
      EXPECT_LE(ComparerChainesCourtes(Lignes[i - 1].Nom, Lignes[i].Nom, sizeof Lignes[i].Nom), 0) << int(Genre);
    // Sorting drops the order, already checked, so that this comparison shows only a resource
    // missed, added or visited twice.
    std::sort(Vues.begin(), Vues.end());
    EXPECT_EQ(Vues, Attendues) << int(Genre);
  }
}

TEST_F(TEssaiParcours, LesParcoursDesRessourcesDUneLigneCourante) {
  // The classes and parts of a calendar, blank parts included; the rooms of a site; the teachers of a
  // civility or a status; the classes of a cursus.
  const uint32_t PartieVierge = [] {
    for (const uint32_t N : TableRessources.Tous())
      if (XiAllerA(TableRessources.Magasin(), N) && TableRessources.Ligne().Genre == GR_Partie2 &&
          RessourceCouranteEstVierge())
        return N;
    // No blank part gives 0, which the check after the lambda reports before the number is used.
    return 0u;
  }();
  ASSERT_NE(PartieVierge, 0u);
  const uint32_t Calendrier = TableCalendriers.Tous().back();
  for (const uint32_t R : {Classe, PartieG2, PartieVierge})
    ModifierRessource(R, [&](TypeRessource& L) { L.Calendrier = Calendrier; });
  const uint32_t Civilite = TableCivilites.Tous().back(), Statut = TableStatutsProfesseurs.Tous().back();
  for (const uint32_t R : {Professeur, PR900})
    ModifierRessource(R, [&](TypeRessource& L) {
      L.Civilite = Civilite;
      L.Statut = Statut;
    });
  ASSERT_TRUE(CreerCursus("Cursus 1", "C1"));
  // The creation leaves the new cursus current, so its number must be read before any other move
  // in that table.
  const uint32_t Cursus = TableCursus.NumeroCourant();
  ModifierRessource(Classe, [&](TypeRessource& L) { L.Cursus = Cursus; });
  XiAllerA(TableRessources.Magasin(), S101);
  const uint32_t Site = TableRessources.Ligne().Site;
  // S200 is moved to a site number far from that of S101, so each of the two site searches must
  // find one of them and not the other.
  ModifierRessource(S200, [&](TypeRessource& L) { L.Site = Site + 1000; });

  // Runs a walk to its end and sorts what it collected, so these checks look at which resources
  // are found and not at their order.
  const auto Vues = [](auto&& Lancer) {
    std::vector<uint32_t> V;
    EXPECT_FALSE(Lancer(&V));
    std::sort(V.begin(), V.end());
    return V;
  };
  XiAllerA(TableCalendriers.Magasin(), Calendrier);
  // The blank part is expected here, unlike in the walks by kind, which leave blank resources out.
  std::vector<uint32_t> Attendues = {Classe, PartieG2, PartieVierge};
  std::sort(Attendues.begin(), Attendues.end());
  EXPECT_EQ(Vues([](void* V) { return ParcourirRessourcesDeCalendrier(NoterRessourceCourante, V); }), Attendues);
  // The teachers but the blank one whose field is the row.
  const auto Professeurs = [](uint32_t TypeRessource::*Champ, uint32_t Valeur) {
    std::vector<uint32_t> P;
    for (const uint32_t N : TableRessources.Tous())
      if (XiAllerA(TableRessources.Magasin(), N) && TableRessources.Ligne().Genre == GR_Professeur &&
          !RessourceCouranteEstVierge() && TableRessources.Ligne().*Champ == Valeur)
        P.push_back(N);
    return P;
  };
  Attendues = Professeurs(&TypeRessource::Civilite, Civilite);
  // Confirms that the change made above really reached the expected list; otherwise the comparison
  // below could succeed on an unrelated set.
  EXPECT_EQ(std::count(Attendues.begin(), Attendues.end(), PR900), 1);
  XiAllerA(TableCivilites.Magasin(), Civilite);
  EXPECT_EQ(Vues([](void* V) { return ParcourirProfesseursDeCivilite(NoterRessourceCourante, V); }), Attendues);
  Attendues = Professeurs(&TypeRessource::Statut, Statut);
  EXPECT_EQ(std::count(Attendues.begin(), Attendues.end(), Professeur), 1);
  XiAllerA(TableStatutsProfesseurs.Magasin(), Statut);
  EXPECT_EQ(Vues([](void* V) { return ParcourirProfesseursDeStatut(NoterRessourceCourante, V); }), Attendues);
  XiAllerA(TableCursus.Magasin(), Cursus);
  EXPECT_EQ(Vues([](void* V) { return ParcourirClassesDuCursus(NoterRessourceCourante, V); }),
            std::vector<uint32_t>{Classe});
  // The site is passed as an argument, whereas the walks above take the current row of their own
  // table.
  std::vector<uint32_t> Salles = Vues([&](void* V) { return ParcourirRessourcesSi(Site, NoterRessourceCourante, V); });
  EXPECT_EQ(std::count(Salles.begin(), Salles.end(), S101), 1);
  EXPECT_EQ(std::count(Salles.begin(), Salles.end(), S200), 0);
  EXPECT_EQ(Vues([&](void* V) { return ParcourirRessourcesSi(Site + 1000, NoterRessourceCourante, V); }),
            std::vector<uint32_t>{S200});
  // The parts of a class: its named parts of one kind.
  XiAllerA(TableRessources.Magasin(), Classe);
  // The result is sorted by record number, so the expected pair is put in that order with min and
  // max.
  EXPECT_EQ(Vues([](void* V) { return ParcourirPartiesDeClasse(NoterRessourceCourante, V); }),
            (std::vector<uint32_t>{std::min(PartieG1, PartieG2), std::max(PartieG1, PartieG2)}));
  // The same class asked for GR_Partie2 gives nothing, although the base does hold unnamed parts
  // of that kind.
  EXPECT_EQ(Vues([&](void* V) { return ParcourirPartiesDeClasse(Classe, GR_Partie2, NoterRessourceCourante, V); }),
            std::vector<uint32_t>{});
  // The class is given explicitly while 6e A is the current resource, so the two parts found are
  // those of the argument.
  EXPECT_EQ(Vues([&](void* V) { return ParcourirPartiesDeClasse(Ressource("6e B"), NoterRessourceCourante, V); }).size(),
            2u);
}

TEST_F(TEssaiParcours, LesCollecteursEtLesValeursDeLaRessourceCourante) {
  struct TypeCas {
    TypeRoutineXi Collecteur;
    bool (*Garder)(const TypeRessource&);
  };
  // Each collector runs over the whole table and decides by itself what to keep, and the function
  // beside it states the same rule for the expected list.
  const TypeCas Cas[] = {
      {CollecterRessource, [](const TypeRessource&) { return true; }},
      {CollecterClasseOuPartie, [](const TypeRessource& R) { return R.Genre == GR_Classe || EstPartie(R.Genre); }},
      {CollecterGroupe, [](const TypeRessource& R) { return R.Genre == GR_Groupe; }},
  };
  for (const TypeCas& K : Cas) {
    TypeEnsembleTrie E;
    EnsembleInitialiser(E);
    EXPECT_FALSE(ParcourirRessources(K.Collecteur, &E));
    std::vector<uint32_t> Attendues;
    for (const uint32_t N : TableRessources.Tous())
      if (XiAllerA(TableRessources.Magasin(), N) && K.Garder(TableRessources.Ligne())) Attendues.push_back(N);
    EXPECT_EQ(std::vector<uint32_t>(E.Elements, E.Elements + E.Nombre), Attendues);
    // The last expected resource is made current, and the membership query reads it from there.
    // This needs at least one match for each collector.
    XiAllerA(TableRessources.Magasin(), Attendues.back());
    EXPECT_TRUE(RessourceDansEnsemble(E));
    EnsembleLiberer(E);
  }
  TypeEnsembleTrie Doublons, Rangs;
  EnsembleInitialiser(Doublons);
  EnsembleInitialiser(Rangs);
  ParcourirRessources(CollecterRessourceAvecDoublons, &Doublons);
  ParcourirRessources(CollecterRessourceAvecDoublons, &Doublons);
  ParcourirRessources(CollecterPositionRessource, &Rangs);
  const int32_t Nombre = TableRessources.NombreLignes();
  // Walking twice doubles the count with this collector, while the sets filled by the others hold
  // each resource once.
  EXPECT_EQ(Doublons.Nombre, 2 * Nombre);
  EXPECT_EQ(Rangs.Nombre, Nombre) << "each resource at its own place in index 1";
  EXPECT_EQ(Rangs.Elements[0], 1u);
  // There are as many places as resources, the first is 1 and the last is Nombre. As the set is
  // sorted and without repeats, each place from 1 to Nombre is there once.
  EXPECT_EQ(Rangs.Elements[Nombre - 1], static_cast<uint32_t>(Nombre));
  EnsembleLiberer(Doublons);
  EnsembleLiberer(Rangs);

  // Multiple rooms and the site of a room.
  ModifierRessource(Etage, [](TypeRessource& R) { R.Site = 4242; });
  struct TypeSalle {
    uint32_t Ressource;
    bool Multiple;
    bool SiteDuGroupe;
  };
  // S101 belongs to the group Etage and takes its site, 4242. S200 is multiple and keeps its own,
  // and Etage answers with its own site and does not count as multiple.
  for (const TypeSalle& K : {TypeSalle{S101, false, true}, TypeSalle{S200, true, false}, TypeSalle{Etage, false, false}}) {
    XiAllerA(TableRessources.Magasin(), K.Ressource);
    // Read before the call, as the site expected when no group applies.
    const uint32_t Propre = TableRessources.Ligne().Site;
    EXPECT_EQ(EstSalleMultiple(), K.Multiple);
    EXPECT_EQ(SiteDeSalle(), K.SiteDuGroupe ? 4242u : Propre);
    EXPECT_EQ(TableRessources.NumeroCourant(), K.Ressource);
  }
  // S101 is still in the group, so the only thing that changes its answer is the room count, now
  // 2.
  ModifierRessource(S101, [](TypeRessource& R) { R.NombreSalles = 2; });
  XiAllerA(TableRessources.Magasin(), S101);
  EXPECT_NE(SiteDeSalle(), 4242u) << "a multiple room keeps its own site";
  XiAllerA(TableRessources.Magasin(), Professeur);
  // A resource that is not a room has no site for this function, which answers 0.
  EXPECT_EQ(SiteDeSalle(), 0u);
  EXPECT_FALSE(EstSalleMultiple());
}

TEST_F(TEssaiParcours, LeDomaineModifieEstRemisSansEcritureImmediate) {
  // The file is read before any change, so the last comparison covers the changes made by the test
  // as well as the resets.
  const std::string Avant = LireFichierEssai(Dossier / "Unite.RES");
  ModifierRessource(Professeur, [&](TypeRessource& R) { R.DomaineModifie = Semaines(1, 3); });
  // Bit 0 is outside weeks 1 to 52. All the weeks are still present, but the domain no longer
  // equals DomaineToutesSemaines, so it must count as modified.
  ModifierRessource(Classe, [&](TypeRessource& R) { R.DomaineModifie.Inclure(0); });  // a stray bit
  XiAllerA(TableRessources.Magasin(), Professeur);
  EXPECT_TRUE(ReinitialiserDomaineModifie());
  EXPECT_EQ(TableRessources.Ligne().DomaineModifie, DomaineToutesSemaines);
  // The result tells whether something was changed, so a second reset of the same row answers
  // false.
  EXPECT_FALSE(ReinitialiserDomaineModifie()) << "unchanged now";
  XiAllerA(TableRessources.Magasin(), PR900);
  // The teacher was reset just above, so only the class is left to count. The call goes over the
  // resources and must still leave PR900 current.
  EXPECT_EQ(ReinitialiserDomainesModifies(), 1) << "the class alone";
  EXPECT_EQ(TableRessources.NumeroCourant(), PR900);
  XiAllerA(TableRessources.Magasin(), Classe);
  EXPECT_EQ(TableRessources.Ligne().DomaineModifie, DomaineToutesSemaines);
  // The resets stay in memory: the bytes on disk are those read at the start, so a caller that
  // wants them stored has to write them by another way.
  EXPECT_EQ(LireFichierEssai(Dossier / "Unite.RES"), Avant) << "nothing written through";
}

}  // namespace
