// Placing the current course on the unit base through the engine the server registers: the values
// per place and the choice of a place (weeks to find, preferred places, cost), placing, moving and
// unplacing, the weeks taken and the split of a floating course, the courses evicted, a split parent
// placed through its pieces, and every refusal leaving rows, files and broadcasts untouched.
#include "model/placement/PlacementCours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "containers/MethodesMathematique.h"
#include "model/placement/MoteurPlacement.h"
#include "model/resources/DomaineCourant.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/OptionsPlacement.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/ValeursPlaces.h"
#include "model/tables/Voisinage.h"
#include "tests/generateur/CoursFractionnesEssai.h"

namespace essai_PlacementCours {

using TypeDomaine = TypeDomaineHebdomadaire;

int NombreDe(const TypeDomaine& D) {
  return TMethodesDomaine::NombreSemaines(D);
}

class TEssaiPlacementCours : public essai_generateur::TEssaiCoursFractionnes {
 protected:
  void SetUp() override {
    TEssaiCoursFractionnes::SetUp();
    FMoteurAvant = EnregistrerPlacementCours(&Moteur);
    FInteractifAvant = PlacementInteractif;
    FDomaineAvant = DomaineCourant;
    FOptionsAvant = OptionsPlacement;
    FVerrouAvant = ParametresBase->DomaineVerrouillage();
    PlacementInteractif = false;
    DomaineCourant = DomaineToutesSemaines;
    P1 = NouvelleRessource(GR_Professeur, "PLA");
    P2 = NouvelleRessource(GR_Professeur, "PLB");
    ASSERT_NE(P1, 0u);
    ASSERT_NE(P2, 0u);
    ASSERT_GE(NombrePlacesParJour, 4);
  }
  void TearDown() override {
    EXPECT_EQ(NiveauTraitementCours(), 0u);
    EXPECT_FALSE(OptionPlacementCours);
    ParametresBase->SetDomaineVerrouillage(FVerrouAvant);
    OptionsPlacement = FOptionsAvant;
    DomaineCourant = FDomaineAvant;
    PlacementInteractif = FInteractifAvant;
    EnregistrerPlacementCours(FMoteurAvant);
    TEssaiCoursFractionnes::TearDown();
  }

  // A new simple course of Duree places over Semaines, wanting NombreSemaines of them (all when 0),
  // not placed (a fixed course's placed weeks are its weeks, a floating one's none), held by
  // Ressources.
  static uint32_t NonPlace(int32_t Duree, const TypeDomaine& S, std::vector<uint32_t> Ressources,
                           bool Flottant = false, int32_t NombreSemaines = 0) {
    const uint32_t C = NouveauCours();
    for (const uint32_t R : Ressources) EXPECT_NE(Joindre(C, R, S), 0u);
    ModifierCours(C, [&](TypeCours& L) {
      L.Duree = Duree;
      L.Semaines = S;
      L.SemainesPlacees = Flottant ? TypeDomaine{} : S;
      L.NombreSemaines = NombreSemaines > 0 ? NombreSemaines : NombreDe(S);
      L.Flottant = Flottant ? 1 : 0;
      L.Etat = EC_APoser;
      L.Place = PlaceNonPlacee;
      L.PlaceReference = PlaceNonPlacee;
    });
    return C;
  }
  // A new simple course placed at Place over Placees (its weeks Semaines, those when none), in Etat.
  static uint32_t Place(int32_t Place, int32_t Duree, const TypeDomaine& Placees,
                        std::vector<uint32_t> Ressources, uint8_t Etat = EC_Pose, bool Flottant = false,
                        const TypeDomaine& S = {}, int32_t NombreSemaines = 0) {
    const TypeDomaine Toutes = S.EstVide() ? Placees : S;
    const uint32_t C = NonPlace(Duree, Toutes, Ressources, Flottant, NombreSemaines);
    ModifierCours(C, [&](TypeCours& L) {
      L.Etat = Etat;
      L.Place = Place;
      L.PlaceReference = Place;
      L.SemainesPlacees = Placees;
    });
    return C;
  }
  // The values per place for course record C over every week, evaluated.
  static void Calculer(uint32_t C, bool SemainesTelles = false,
                       const TypeDomaine& S = DomaineToutesSemaines) {
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
    CalculerValeursPlacesCoursCourant(false, true, SemainesTelles, false, S);
  }
  // Course record C given state Etat at Place over Semaines through the seam, the broadcasts of the
  // call kept; the answer.
  int32_t Poser(uint32_t C, int32_t Place, const TypeDomaine& S, uint8_t Etat = EC_Pose,
                TResultPoserCoursCourant* R = nullptr, bool SansVerification = false) {
    Serveur.Ordres.clear();
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), C));
    return PoserCoursCourant(0, Etat, 1, Place, S, false, R, SansVerification);
  }

  // Every course and relation row as bytes, the evaluation fields (stored, never written, by a
  // re-evaluation) left out.
  static std::map<uint32_t, std::string> Lignes() {
    std::map<uint32_t, std::string> R;
    TRetourPosition Cours(TableCours);
    for (const uint32_t N : TableCours.Tous()) {
      if (!XiAllerA(TableCours.Magasin(), N)) continue;
      TypeCours L = TableCours.Ligne();
      L.PlaceProposee = L.CoutProposition = L.Cout = 0;
      L.SemainesProposees = {};
      R[N] = std::string(reinterpret_cast<const char*>(&L), sizeof L);
    }
    TRetourPosition Relations(TableRelationsCours);
    for (const uint32_t N : TableRelationsCours.Tous())
      if (XiAllerA(TableRelationsCours.Magasin(), N))
        R[0x80000000U | N] = std::string(reinterpret_cast<const char*>(&TableRelationsCours.Ligne()),
                                         sizeof(TypeRelationCours));
    return R;
  }

  TMoteurPlacement Moteur;
  uint32_t P1 = 0, P2 = 0;

 private:
  IPlacementCours* FMoteurAvant = nullptr;
  bool FInteractifAvant = false;
  TypeDomaine FDomaineAvant;
  std::array<int32_t, NombreOptionsPlacement> FOptionsAvant{};
  TypeDomaine FVerrouAvant;
};

TEST_F(TEssaiPlacementCours, LeServeurPlaceParCeMoteur) {
  // What the server registers at start is the engine that places.
  IPlacementCours* const Serveur = EnregistrerPlacementCours(&Moteur);
  EXPECT_NE(dynamic_cast<TMoteurPlacement*>(Serveur), nullptr);
  EnregistrerPlacementCours(Serveur);
}

TEST_F(TEssaiPlacementCours, PlacerUnCoursLePoseLEcritEtLeMarqueChange) {
  const uint32_t C = NonPlace(2, Semaines(1, 10), {P1});
  Calculer(C);
  EXPECT_EQ(Poser(C, 5, Semaines(1, 10)), 1);
  EXPECT_EQ(TableCours.NumeroCourant(), C);
  const TypeCours L = Ligne(C);
  EXPECT_EQ(L.Etat, EC_Pose);
  EXPECT_EQ(L.Place, 5);
  EXPECT_EQ(L.SemainesPlacees, Semaines(1, 10));
  EXPECT_EQ(L.CodeEchec, 0);
  EXPECT_NE(L.Indicateurs & IndicateurCoursModifie, 0);
  EXPECT_FALSE(Serveur.Ordres.empty());
  for (const essai_tables::TypeOrdre& O : Serveur.Ordres) EXPECT_EQ(O.Table, NumerosFichiersTables[CT_CRS]);
  // Moved back to its reference place on the same weeks, it is no longer marked changed.
  ModifierCours(C, [](TypeCours& M) { M.PlaceReference = 9; });
  EXPECT_EQ(Poser(C, 9, Semaines(1, 10)), 1);
  EXPECT_EQ(Ligne(C).Indicateurs & IndicateurCoursModifie, 0);
}

TEST_F(TEssaiPlacementCours, AuPlusLesSemainesVouluesSontPrises) {
  // A floating course wanting 6 of its 20 weeks, asked for 10: it keeps the first 6 asked.
  const uint32_t C = NonPlace(1, Semaines(1, 20), {P1}, true, 6);
  Calculer(C);
  EXPECT_EQ(Poser(C, 3, Semaines(3, 12)), 1);
  EXPECT_EQ(Ligne(C).SemainesPlacees, Semaines(3, 8));
  EXPECT_EQ(Ligne(C).Place, 3);
}

TEST_F(TEssaiPlacementCours, RetirerUnCoursLeMetHorsGrilleQuellQueSoitLaPlaceDonnee) {
  struct TypeCas {
    const char* Quoi;
    bool Flottant;
    int32_t PlaceDonnee;
    TypeDomaine PlaceesApres;
  };
  const TypeCas Cas[] = {
      {"fixe, hors grille", false, -1, Semaines(1, 10)},
      {"fixe, une place donnée", false, 7, Semaines(1, 10)},
      {"flottant, hors grille", true, -1, {}},
      {"flottant, une place hors de la grille", true, 100000, {}},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t C = Place(4, 1, Semaines(1, 10), {P1}, EC_Pose, K.Flottant, Semaines(1, 10));
    EXPECT_EQ(Poser(C, K.PlaceDonnee < 0 ? PlaceNonPlacee : K.PlaceDonnee, Semaines(1, 10), EC_APoser), 1);
    const TypeCours L = Ligne(C);
    EXPECT_EQ(L.Etat, EC_APoser);
    EXPECT_EQ(L.Place, PlaceNonPlacee);
    EXPECT_EQ(L.SemainesPlacees, K.PlaceesApres);
    EXPECT_FALSE(Serveur.Ordres.empty());
  }
}

TEST_F(TEssaiPlacementCours, UnRefusNeChangeRienNEcritRienNeDiffuseRien) {
  const uint32_t C = NonPlace(2, Semaines(1, 10), {P1});
  // A course in the way in state 1, the placement not yet interactive.
  Place(8, 1, Semaines(1, 10), {P1}, EC_Impose);
  const int32_t Fin = NombrePlacesParJour - 1;  // a 2-place course would end on the next day
  struct TypeCas {
    const char* Quoi;
    int32_t Place;
    TypeDomaine Semaines;
    uint8_t Etat;
  };
  const TypeCas Cas[] = {
      {"place après la fin du jour", Fin, Semaines(1, 10), EC_Pose},
      {"place négative", -3, Semaines(1, 10), EC_Pose},
      {"place au-delà de la grille", NombrePlaces, Semaines(1, 10), EC_Pose},
      {"aucune semaine du cours", 2, Semaines(20, 30), EC_Pose},
      {"déjà dans cet état hors grille", PlaceNonPlacee, Semaines(1, 10), EC_APoser},
      {"un cours imposé sur la place", 8, Semaines(1, 10), EC_Pose},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    Calculer(C);
    const std::map<uint32_t, std::string> Avant = Lignes();
    const std::map<std::string, std::string> FichiersAvant = Fichiers();
    EXPECT_EQ(Poser(C, K.Place, K.Semaines, K.Etat), 0);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(Lignes(), Avant);
    EXPECT_EQ(Fichiers(), FichiersAvant);
  }
}

TEST_F(TEssaiPlacementCours, UnCoursSurLaPlaceEstEvinceSaufImposeAvantLePremierPlacementInteractif) {
  struct TypeCas {
    const char* Quoi;
    uint8_t EtatAutre;
    bool Interactif;
    bool Pose;
    uint8_t Marques;  // of the course evicted
  };
  const TypeCas Cas[] = {
      {"placé, placement non interactif", EC_Pose, false, true, IndicateurCoursModifie},
      {"placé, placement interactif", EC_Pose, true, true, IndicateurCoursModifie | IndicateurCoursDeplace},
      {"imposé, placement non interactif", EC_Impose, false, false, 0},
      {"imposé, placement interactif", EC_Impose, true, true,
       IndicateurCoursModifie | IndicateurCoursDeplace},
      {"toujours placé", EC_TjsPose, false, true, IndicateurCoursModifie},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    PlacementInteractif = K.Interactif;
    const uint32_t C = NonPlace(2, Semaines(1, 10), {P1});
    const uint32_t Autre = Place(6, 2, Semaines(1, 10), {P1}, K.EtatAutre);
    Calculer(C);
    EXPECT_TRUE(!(ValPlaces->DomaineOccupe(5) & Semaines(1, 10)).EstVide());
    EXPECT_EQ(Poser(C, 5, Semaines(1, 10)), K.Pose ? 1 : 0);
    const TypeCours A = Ligne(Autre);
    if (K.Pose) {
      EXPECT_EQ(Ligne(C).Place, 5);
      EXPECT_EQ(A.Etat, EC_APoser);
      EXPECT_EQ(A.Place, PlaceNonPlacee);
      EXPECT_EQ(A.Indicateurs & (IndicateurCoursModifie | IndicateurCoursDeplace), K.Marques);
    } else {
      EXPECT_EQ(Ligne(C).Place, PlaceNonPlacee);
      EXPECT_EQ(A.Etat, K.EtatAutre);
      EXPECT_EQ(A.Place, 6);
      EXPECT_TRUE(Serveur.Ordres.empty());
    }
    // Out of the way for the next case.
    ModifierCours(C, [](TypeCours& L) { L.Etat = EC_NonPlacable, L.Place = PlaceNonPlacee; });
    ModifierCours(Autre, [](TypeCours& L) { L.Etat = EC_NonPlacable, L.Place = PlaceNonPlacee; });
  }
}

TEST_F(TEssaiPlacementCours, UnCoursEvinceQuitteSesSemainesEnConflitOuToutesEnModeZero) {
  // The course in the way is placed at place 3 on weeks 1 to 10; the course placed takes weeks 1 to 4.
  struct TypeCas {
    const char* Quoi;
    uint8_t ModeSemaines;
    TypeDomaine RestentPlacees;  // the weeks of the course in the way still placed at place 3
  };
  const TypeCas Cas[] = {
      {"mode 0: toutes ses semaines", 0, {}},
      {"mode 1: les semaines en conflit", 1, Semaines(5, 10)},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t C = NonPlace(1, Semaines(1, 4), {P1});
    const uint32_t Autre = Place(3, 1, Semaines(1, 10), {P1});
    ModifierCours(Autre, [&](TypeCours& L) { L.ModeSemaines = K.ModeSemaines; });
    Calculer(C);
    EXPECT_EQ(Poser(C, 3, Semaines(1, 4)), 1);
    EXPECT_EQ(Ligne(C).Place, 3);
    TypeDomaine Placees;
    for (const uint32_t N : TableCours.Tous()) {
      const TypeCours L = Ligne(N);
      if (N != C && L.GenreCours != GC_Parent && EstEtatPlace(L.Etat) && L.Place == 3)
        Placees = Placees | L.SemainesPlacees;
    }
    EXPECT_EQ(Placees, K.RestentPlacees);
    for (const uint32_t N : TableCours.Tous())
      if (Ligne(N).Place == 3)
        ModifierCours(N, [](TypeCours& L) { L.Etat = EC_NonPlacable, L.Place = PlaceNonPlacee; });
  }
}

TEST_F(TEssaiPlacementCours, UnCoursInamovibleRefuseLaPlaceAvantToutRetrait) {
  // Two courses in the way, through two teachers: one movable, one not (locked weeks or state 1). In
  // either order of the walk, nothing is evicted.
  struct TypeCas {
    const char* Quoi;
    uint8_t Etat1, Etat2;
    TypeDomaine Verrou;
  };
  const TypeCas Cas[] = {
      {"imposé par le second", EC_Pose, EC_Impose, {}},
      {"imposé par le premier", EC_Impose, EC_Pose, {}},
      {"semaine verrouillée", EC_Pose, EC_Pose, Semaines(4, 4)},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    ParametresBase->SetDomaineVerrouillage(K.Verrou);
    const uint32_t C = NonPlace(1, Semaines(1, 10), {P1, P2});
    const uint32_t O1 = Place(3, 1, Semaines(1, 5), {P1}, K.Etat1);
    const uint32_t O2 = Place(3, 1, Semaines(1, 10), {P2}, K.Etat2);
    Calculer(C);
    const std::map<uint32_t, std::string> Avant = Lignes();
    const std::map<std::string, std::string> FichiersAvant = Fichiers();
    EXPECT_EQ(Poser(C, 3, Semaines(1, 10)), 0);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(Lignes(), Avant);
    EXPECT_EQ(Fichiers(), FichiersAvant);
    for (const uint32_t N : {C, O1, O2})
      ModifierCours(N, [](TypeCours& L) { L.Etat = EC_NonPlacable, L.Place = PlaceNonPlacee; });
  }
}

TEST_F(TEssaiPlacementCours, SeulLaGrilleDuCoursMemeAutoriseLEviction) {
  struct TypeCas {
    const char* Quoi;
    bool GrilleDuCours;      // else another course's grid, which shows the place taken too
    bool OccupeApresCalcul;  // the course in the way arrives after the computation
    bool SansVerification;   // the conflict shown before is not looked at
  };
  const TypeCas Cas[] = {
      {"grille d'un autre cours", false, false, false},
      {"conflit apparu après le calcul", true, true, false},
      {"conflit connu mais sans vérification", true, false, true},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t C = NonPlace(1, Semaines(1, 10), {P1});
    const uint32_t Voisin = NonPlace(1, Semaines(1, 10), {P1});
    uint32_t Autre = 0;
    if (!K.OccupeApresCalcul) Autre = Place(2, 1, Semaines(1, 10), {P1});
    Calculer(K.GrilleDuCours ? C : Voisin);
    EXPECT_EQ(!(ValPlaces->DomaineOccupe(2) & Semaines(1, 10)).EstVide(), !K.OccupeApresCalcul);
    if (K.OccupeApresCalcul) Autre = Place(2, 1, Semaines(1, 10), {P1});
    const std::map<uint32_t, std::string> Avant = Lignes();
    EXPECT_EQ(Poser(C, 2, Semaines(1, 10), EC_Pose, nullptr, K.SansVerification), 0);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(Lignes(), Avant);
    EXPECT_EQ(Ligne(Autre).Place, 2);
    for (const uint32_t N : {C, Voisin, Autre})
      ModifierCours(N, [](TypeCours& L) { L.Etat = EC_NonPlacable, L.Place = PlaceNonPlacee; });
  }
}

TEST_F(TEssaiPlacementCours, LeCoutCompteLEcartAuSecondChoixLesPlacesEtLesSemaines) {
  // A 1-place course held by a room (which adds no evaluation of its own), wanting 10 weeks; every start
  // but places 1 to Dernier of the first day struck by its own imperative unavailabilities, so that
  // every place left has the value 0.
  struct TypeCas {
    const char* Quoi;
    uint32_t Dernier;
    int32_t Cout;
  };
  const TypeCas Cas[] = {
      // 10 x (-10 x (31 x 1 + 1 resource)) + 10 x 1 x 1 + 10 x (52 - 10).
      {"sans seconde place", 1, 10 * (-10 * (31 + 1)) + 10 + 10 * 42},
      // 10 x (0 - 0) + 10 x 3 x 3 + 10 x (52 - 10).
      {"trois places égales", 3, 90 + 10 * 42},
  };
  const uint32_t Salle = NouvelleRessource(GR_Salle, "SPL");
  ASSERT_NE(Salle, 0u);
  OptionsPlacement[0] = 10;
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t C = NonPlace(1, Semaines(1, 10), {Salle});
    ASSERT_TRUE(SaisirIndisponibilite(C, CT_ICR, 0, GenreIndispoStricte, DomaineToutesSemaines, 0));
    ASSERT_TRUE(SaisirIndisponibilite(C, CT_ICR, K.Dernier + 1, GenreIndispoStricte, DomaineToutesSemaines,
                                      static_cast<uint32_t>(NombrePlaces - 1)));
    Serveur.Ordres.clear();
    Calculer(C);
    const TypeCours L = Ligne(C);
    EXPECT_GE(L.PlaceProposee, 1);
    EXPECT_LE(L.PlaceProposee, static_cast<int32_t>(K.Dernier));
    EXPECT_EQ(L.SemainesProposees, Semaines(1, 10));
    EXPECT_EQ(L.Cout, K.Cout);
    // Stored, not written.
    EXPECT_TRUE(Serveur.Ordres.empty());
    ModifierCours(C, [](TypeCours& M) { M.Etat = EC_NonPlacable; });
  }
}

TEST_F(TEssaiPlacementCours, LeNombreDeSemainesAChercherSelonLeCours) {
  // A simple course, floating over weeks 1 to 20 and wanting 8.
  struct TypeCasSimple {
    const char* Quoi;
    TypeDomaine Placees;  // none: not placed
    TypeDomaine Demandees;
    int Attendu;
  };
  const TypeCasSimple Simples[] = {
      {"non placé, toutes semaines", {}, DomaineToutesSemaines, 8},
      {"non placé, moins de semaines que voulu", {}, Semaines(1, 4), 4},
      {"placé, ses semaines hors du calcul déduites", Semaines(1, 8), Semaines(1, 3), 3},
      {"placé, toutes ses semaines dans le calcul", Semaines(1, 8), Semaines(1, 12), 8},
  };
  for (const TypeCasSimple& K : Simples) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t C = K.Placees.EstVide() ? NonPlace(1, Semaines(1, 20), {P1}, true, 8)
                                           : Place(2, 1, K.Placees, {P1}, EC_Pose, true, Semaines(1, 20), 8);
    Calculer(C, false, K.Demandees);
    EXPECT_EQ(NombreDe(Ligne(C).SemainesProposees), K.Attendu);
    ModifierCours(C, [](TypeCours& L) { L.Etat = EC_NonPlacable, L.Place = PlaceNonPlacee; });
  }

  // A split parent wanting 10 of weeks 1 to 20, its first piece placed on weeks 1 to 5.
  struct TypeCasParent {
    const char* Quoi;
    uint8_t Differences, Etat, ModeSemaines;
    bool SemainesTelles;
    int Attendu;
    bool SansSemainesDeLaPiece;  // the piece's placed weeks are not offered
  };
  const TypeCasParent Parents[] = {
      {"pièce ordinaire", 0, EC_Pose, 0, false, 10, false},
      {"pièce différente", 0x04, EC_Pose, 0, false, 5, true},
      {"pièce imposée", 0, EC_Impose, 0, false, 5, true},
      {"pièce imposée, semaines telles", 0, EC_Impose, 0, true, 10, false},
      {"pièce différente, chaque pièce toutes les semaines", 0x04, EC_Pose, 2, false, 5, false},
  };
  for (const TypeCasParent& K : Parents) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t C = NonPlace(1, Semaines(1, 20), {P1}, true, 10);
    TypeResultatFractionnement R{};
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
    ASSERT_TRUE(FractionnerCoursCourantSurDomaine(Semaines(1, 5), 5, R));
    ASSERT_NE(R[0], 0u);
    ModifierCours(R[0], [&](TypeCours& L) {
      L.Etat = K.Etat;
      L.Place = 0;
      L.SemainesPlacees = Semaines(1, 5);
      L.Differences = K.Differences;
      L.ModeSemaines = K.ModeSemaines;
    });
    ASSERT_EQ(Ligne(C).GenreCours, GC_Parent);
    const int32_t CoutAvant = Ligne(C).Cout;
    Calculer(C, K.SemainesTelles);
    const TypeCours L = Ligne(C);
    EXPECT_EQ(NombreDe(L.SemainesProposees), K.Attendu);
    if (K.SansSemainesDeLaPiece) {
      EXPECT_TRUE((L.SemainesProposees & Semaines(1, 5)).EstVide());
    }
    EXPECT_EQ(L.Cout, CoutAvant);  // a parent keeps its own
    for (const uint32_t N : {C, R[0], R[1]})
      ModifierCours(N, [](TypeCours& M) { M.Etat = EC_NonPlacable, M.Place = PlaceNonPlacee; });
  }
}

TEST_F(TEssaiPlacementCours, DeplacerUnePartieDUnCoursFlottantLeScinde) {
  // Floating over weeks 1 to 20, wanting 10, placed at place 0 on weeks 1 to 10; moved to place 6.
  struct TypeCas {
    const char* Quoi;
    TypeDomaine Demandees;
    bool Scinde;
    TypeDomaine Deplacees, Restees;  // placed weeks of the first and second course
  };
  const TypeCas Cas[] = {
      {"toutes ses semaines", Semaines(1, 10), false, Semaines(1, 10), {}},
      {"une partie de ses semaines", Semaines(1, 4), true, Semaines(1, 4), Semaines(5, 10)},
      {"des semaines libres", Semaines(15, 17), true, Semaines(15, 17), Semaines(4, 10)},
  };
  PlacementInteractif = true;
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t C = Place(0, 1, Semaines(1, 10), {P2}, EC_Pose, true, Semaines(1, 20), 10);
    Calculer(C);
    TResultPoserCoursCourant R{99, 99};
    EXPECT_EQ(Poser(C, 6, K.Demandees, EC_Pose, &R), 1);
    if (!K.Scinde) {
      EXPECT_EQ(R.Cours1, 0u);
      EXPECT_EQ(R.Cours2, 0u);
      EXPECT_EQ(Ligne(C).Place, 6);
      EXPECT_EQ(Ligne(C).SemainesPlacees, K.Deplacees);
    } else {
      ASSERT_NE(R.Cours1, 0u);
      ASSERT_NE(R.Cours2, 0u);
      EXPECT_EQ(TableCours.NumeroCourant(), R.Cours1);
      EXPECT_EQ(Ligne(R.Cours1).Place, 6);
      EXPECT_EQ(Ligne(R.Cours1).SemainesPlacees, K.Deplacees);
      EXPECT_EQ(Ligne(R.Cours2).Place, 0);
      EXPECT_EQ(Ligne(R.Cours2).SemainesPlacees, K.Restees);
    }
    for (const uint32_t N : {C, R.Cours1, R.Cours2})
      if (N != 0 && Existe(N))
        ModifierCours(N, [](TypeCours& L) { L.Etat = EC_NonPlacable, L.Place = PlaceNonPlacee; });
  }
}

TEST_F(TEssaiPlacementCours, UnePieceDeplaceeNePrendQueSesSemainesVoulues) {
  // Floating over weeks 1 to 20, wanting 10, placed at place 0 on weeks 1 to 10, week 1 locked; moved
  // to place 6 on 10 free weeks: week 1 stays behind in a piece of its own, so the piece that moves
  // wants 9 and takes the first 9 of the weeks asked.
  ParametresBase->SetDomaineVerrouillage(Semaines(1, 1));
  const uint32_t C = Place(0, 1, Semaines(1, 10), {P2}, EC_Pose, true, Semaines(1, 20), 10);
  Calculer(C);
  TResultPoserCoursCourant R;
  EXPECT_EQ(Poser(C, 6, Semaines(11, 20), EC_Pose, &R), 1);
  ASSERT_NE(R.Cours1, 0u);
  ASSERT_NE(R.Cours2, 0u);
  const TypeCours Deplacee = Ligne(R.Cours1), Restee = Ligne(R.Cours2);
  EXPECT_EQ(Deplacee.Place, 6);
  EXPECT_EQ(Deplacee.NombreSemaines, 9);
  EXPECT_EQ(Deplacee.SemainesPlacees, Semaines(11, 19));
  EXPECT_EQ(Restee.Place, 0);
  EXPECT_EQ(Restee.NombreSemaines, 1);
  EXPECT_EQ(Restee.SemainesPlacees, Semaines(1, 1));
}

TEST_F(TEssaiPlacementCours, NonPlacableSeDitDUnCoursFractionneToutEntier) {
  // A fixed course over weeks 1 to 10 (placed at 4 unless Etat says otherwise), or split into pieces
  // over 1 to 5 and 6 to 10 in Etat, given NouvelEtat at Cible on Demandees: the states of its pieces
  // (itself when simple), sorted. A piece never stays not placeable beside one that is not.
  const int32_t Hors = PlaceNonPlacee;
  struct TypeCas {
    const char* Quoi;
    bool Fractionne;
    uint8_t Etat;
    int32_t Cible;
    TypeDomaine Demandees;
    uint8_t NouvelEtat;
    std::vector<uint8_t> Etats;
  };
  const TypeCas Cas[] = {
      {"retire non placable sur une partie", false, EC_Pose, Hors, Semaines(1, 5), EC_NonPlacable,
       {EC_Pose, EC_APoser}},
      {"retire non placable sur tout", false, EC_Pose, Hors, Semaines(1, 10), EC_NonPlacable,
       {EC_NonPlacable}},
      {"un cours non placable place sur une partie", false, EC_NonPlacable, 4, Semaines(1, 5), EC_Pose,
       {EC_Pose, EC_APoser}},
      {"un parent non placable partout", true, EC_APoser, Hors, Semaines(1, 10), EC_NonPlacable,
       {EC_NonPlacable, EC_NonPlacable}},
      {"une piece non placable", true, EC_APoser, Hors, Semaines(1, 5), EC_NonPlacable,
       {EC_APoser, EC_APoser}},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const bool Place = EstEtatPlace(K.Etat);
    const uint32_t C = NonPlace(1, Semaines(1, 10), {P1});
    ModifierCours(C, [&](TypeCours& L) {
      L.Etat = K.Etat;
      L.Place = L.PlaceReference = Place ? 4 : PlaceNonPlacee;
    });
    uint32_t Cible = C;
    if (K.Fractionne) {
      TypeResultatFractionnement R{};
      ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
      ASSERT_TRUE(FractionnerCoursCourantSurDomaine(Semaines(1, 5), 5, R));
      // The pieces differ by their typology, so that alike they stay two.
      ModifierCours(R[1], [](TypeCours& L) { L.Typologie = 0; });
      ModifierCours(R[0], [](TypeCours& L) { L.Typologie = 1; });
      if (K.Demandees == Semaines(1, 5)) Cible = Ligne(R[0]).Semaines == Semaines(1, 5) ? R[0] : R[1];
    }
    Calculer(Cible);
    EXPECT_EQ(Poser(Cible, K.Cible, K.Demandees, K.NouvelEtat), 1);
    std::vector<uint8_t> Etats;
    for (const uint32_t N : Ligne(C).GenreCours == GC_Parent ? PiecesDe(C) : std::vector<uint32_t>{C})
      Etats.push_back(Ligne(N).Etat);
    std::sort(Etats.begin(), Etats.end());
    std::vector<uint8_t> Attendus = K.Etats;
    std::sort(Attendus.begin(), Attendus.end());
    EXPECT_EQ(Etats, Attendus);
    if (Ligne(C).GenreCours == GC_Parent) {
      TypeEtatCours Fusion = EC_NonPlacable;
      for (const uint8_t E : Etats) Fusion = StatutCoursPrioritaire(static_cast<TypeEtatCours>(E), Fusion);
      EXPECT_EQ(Ligne(C).Etat, Fusion);
    }
    for (const uint32_t N : TableCours.Tous())
      if (Existe(N))
        ModifierCours(N, [](TypeCours& L) { L.Etat = EC_NonPlacable, L.Place = PlaceNonPlacee; });
  }
}

TEST_F(TEssaiPlacementCours, UnParentSePlaceParSesPiecesToutesOuAucune) {
  // A fixed course over weeks 1 to 10 split into pieces over 1 to 5 and 6 to 10, both in EtatPieces at
  // PlacePieces; the parent asked for Etat at Cible over every week. A placing where one piece cannot
  // go is refused before any piece leaves its place: 0, nothing changed.
  const int32_t Hors = PlaceNonPlacee;
  struct TypeCas {
    const char* Quoi;
    uint8_t EtatPieces;
    int32_t PlacePieces;
    uint8_t EtatBloqueur;  // of a course where the second piece goes (0: none)
    int32_t Cible;
    uint8_t Etat;
    int32_t Reponse, Place1, Place2;
  };
  const TypeCas Cas[] = {
      {"les deux pièces placées", EC_APoser, Hors, 0, 7, EC_Pose, 1, 7, 7},
      {"la seconde évince un cours placé", EC_APoser, Hors, EC_Pose, 7, EC_Pose, 1, 7, 7},
      {"la seconde refusée par un cours imposé", EC_APoser, Hors, EC_Impose, 7, EC_Pose, 0, Hors, Hors},
      {"placées ailleurs, la seconde refusée", EC_Pose, 0, EC_Impose, 7, EC_Pose, 0, 0, 0},
      {"les deux pièces déplacées", EC_Pose, 0, 0, 7, EC_Pose, 1, 7, 7},
      {"les deux pièces retirées", EC_Pose, 0, 0, Hors, EC_APoser, 1, Hors, Hors},
      {"des pièces imposées, rien à placer", EC_Impose, 0, 0, 7, EC_Pose, 0, 0, 0},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t C = NonPlace(1, Semaines(1, 10), {P1});
    TypeResultatFractionnement R{};
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
    ASSERT_TRUE(FractionnerCoursCourantSurDomaine(Semaines(1, 5), 5, R));
    ASSERT_EQ(Ligne(C).GenreCours, GC_Parent);
    // The pieces differ by their typology, so that placed alike they stay two.
    ModifierCours(R[1], [](TypeCours& L) { L.Typologie = 0; });
    ModifierCours(R[0], [](TypeCours& L) { L.Typologie = 1; });
    for (const uint32_t N : {C, R[0], R[1]})
      ModifierCours(N, [&](TypeCours& L) {
        L.Etat = K.EtatPieces;
        L.Place = K.PlacePieces;
      });
    uint32_t Bloqueur = 0;
    if (K.EtatBloqueur != 0) Bloqueur = Place(7, 1, Semaines(6, 10), {P1}, K.EtatBloqueur);
    Calculer(C);
    const std::map<uint32_t, std::string> Avant = Lignes();
    EXPECT_EQ(Poser(C, K.Cible, Semaines(1, 10), K.Etat), K.Reponse);
    EXPECT_EQ(Ligne(R[0]).Place, K.Place1);
    EXPECT_EQ(Ligne(R[1]).Place, K.Place2);
    if (Bloqueur != 0) {
      EXPECT_EQ(Ligne(Bloqueur).Place, K.Place2 == 7 ? PlaceNonPlacee : 7);
    }
    if (K.Reponse == 1) {
      EXPECT_FALSE(Serveur.Ordres.empty());
      EXPECT_EQ(Ligne(R[0]).Etat, K.Etat);
    } else {
      EXPECT_TRUE(Serveur.Ordres.empty());
      EXPECT_EQ(Lignes(), Avant);
    }
    for (const uint32_t N : {C, R[0], R[1], Bloqueur})
      if (N != 0 && Existe(N))
        ModifierCours(N, [](TypeCours& L) { L.Etat = EC_NonPlacable, L.Place = PlaceNonPlacee; });
  }
}

// The placement command's request: place, state, weeks, the operation's weeks, option, no check, with
// diagnostics.
essai_tables::Octets RequetePlacer(int32_t Place, uint8_t Etat, const TypeDomaine& S, bool SansControle,
                                   bool AvecDiagnostic = false) {
  using essai_tables::operator+;
  essai_tables::Octets R = essai_tables::LE32(Place);
  R.push_back(Etat);
  R.insert(R.end(), S.Octets, S.Octets + 7);
  R.insert(R.end(), DomaineToutesSemaines.Octets, DomaineToutesSemaines.Octets + 7);
  R.push_back(0);
  R.push_back(SansControle ? 1 : 0);
  R.push_back(AvecDiagnostic ? 1 : 0);
  return R;
}

TEST_F(TEssaiPlacementCours, UnCoursImposeNEstDeplaceQuApresUnPremierPlacementParLaCommande) {
  const uint32_t C = NonPlace(1, Semaines(1, 10), {P1});
  const uint32_t Impose = Place(5, 1, Semaines(1, 10), {P1}, EC_Impose);
  // Placement from elsewhere than the command (a period change, an upgrade): refused.
  Calculer(C);
  EXPECT_EQ(Poser(C, 5, Semaines(1, 10)), 0);
  EXPECT_EQ(Ligne(Impose).Etat, EC_Impose);
  // The command places another course on a free place: status 1, the course's row broadcast.
  const uint32_t D = NonPlace(1, Semaines(1, 10), {P2});
  ASSERT_TRUE(Executer(0x80190213, static_cast<uint32_t>(IdentCours(D)),
                       RequetePlacer(2, EC_Pose, Semaines(1, 10), false)));
  EXPECT_TRUE(PlacementInteractif);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
  EXPECT_EQ(Ligne(D).Place, 2);
  bool LigneDiffusee = false;
  for (const essai_tables::TypeOrdre& O : Serveur.Ordres)
    LigneDiffusee = LigneDiffusee || (O.Table == NumerosFichiersTables[CT_CRS] &&
                                      O.Ident == static_cast<uint32_t>(IdentCours(D)));
  EXPECT_TRUE(LigneDiffusee);
  // From then on the course in state 1 gives way, marked changed and evicted.
  ASSERT_TRUE(Executer(0x80190213, static_cast<uint32_t>(IdentCours(C)),
                       RequetePlacer(5, EC_Pose, Semaines(1, 10), true)));
  EXPECT_EQ(Ligne(C).Place, 5);
  EXPECT_EQ(Ligne(Impose).Place, PlaceNonPlacee);
  EXPECT_EQ(Ligne(Impose).Etat, EC_APoser);
  EXPECT_EQ(Ligne(Impose).Indicateurs & (IndicateurCoursModifie | IndicateurCoursDeplace),
            IndicateurCoursModifie | IndicateurCoursDeplace);
}

// Through the command: a fortnightly course asked every week moves whole, there and back; a split
// course whose second piece meets a course on locked weeks where it is asked to go is refused, forced
// or not, with every row as it was and nothing broadcast, though its pieces would have left their
// places first.
TEST_F(TEssaiPlacementCours, LaCommandeRepondCeQuiEstPlace) {
  TypeDomaine Paires;
  for (int Semaine = 2; Semaine <= 52; Semaine += 2) Paires.Inclure(Semaine);
  const uint32_t Quinzaine = Place(2, 1, Paires, {P2});
  for (const int32_t Cible : {5, 2}) {
    SCOPED_TRACE(Cible);
    ASSERT_TRUE(Executer(0x80190213, static_cast<uint32_t>(IdentCours(Quinzaine)),
                         RequetePlacer(Cible, EC_Pose, DomaineToutesSemaines, false)));
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
    EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
    const TypeCours L = Ligne(Quinzaine);
    EXPECT_EQ(L.GenreCours, GC_Simple);
    EXPECT_EQ(L.Place, Cible);
    EXPECT_EQ(L.SemainesPlacees, Paires);
    EXPECT_EQ(L.NombreSemaines, 26);
  }

  const uint32_t C = Place(0, 1, Semaines(1, 10), {P1});
  TypeResultatFractionnement R{};
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  ASSERT_TRUE(FractionnerCoursCourantSurDomaine(Semaines(1, 5), 5, R));
  ModifierCours(R[1], [](TypeCours& L) { L.Typologie = 0; });
  ModifierCours(R[0], [](TypeCours& L) { L.Typologie = 1; });
  Place(7, 1, Semaines(6, 10), {P1}, EC_Impose);
  ParametresBase->SetDomaineVerrouillage(Semaines(8, 8));
  for (const bool SansControle : {false, true}) {
    SCOPED_TRACE(SansControle);
    const std::map<uint32_t, std::string> Avant = Lignes();
    Executer(0x80190213, static_cast<uint32_t>(IdentCours(C)),
             RequetePlacer(7, EC_Pose, DomaineToutesSemaines, SansControle));
    for (const essai_tables::TypeReponse& Reponse : Serveur.Reponses) EXPECT_EQ(Reponse.Statut, 0);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(Lignes(), Avant);
  }
}

// The modification journal's course lines, kept.
class TJournalEssai final : public IJournalModifications {
 public:
  void ArreterJournal() override {}
  void SupprimerJournauxInutiles() override {}
  void ReinitialiserVerificationBase() override {}
  void JournaliserModification(uint8_t Genre, CodeCommandeModification Code,
                               std::span<const uint32_t> Ensemble) override {
    Lignes.push_back({Genre, Code, std::vector<uint32_t>(Ensemble.begin(), Ensemble.end())});
  }
  void JournaliserCommande(CodeCommandeModification) override {}
  struct TypeLigne {
    uint8_t Genre;
    CodeCommandeModification Code;
    std::vector<uint32_t> Cours;
    bool operator==(const TypeLigne&) const = default;
  };
  std::vector<TypeLigne> Lignes;
};

std::vector<std::string> LignesTrace;
void TracerEssai(std::string_view Ligne) {
  LignesTrace.emplace_back(Ligne);
}

// Once a placing command has run, a locked course is movable, but only by a placing without the check:
// one with it, diagnosed or not, is refused and moves nothing. The placing without the check takes the
// locked course off its place and says so, a journal line under the unplacing's name and a trace line
// naming it; one that lands on a teacher's imperative unavailability says so in the trace.
TEST_F(TEssaiPlacementCours, UnPlacementSansControleDitCeQuIlEvinceOuPasseOutre) {
  TJournalEssai Journal;
  IJournalModifications* const JournalAvant = EnregistrerJournalModifications(&Journal);
  LignesTrace.clear();
  const TypeTraceTables TraceAvant = DefinirTraceTables(TracerEssai);
  const uint32_t C = NonPlace(1, Semaines(1, 10), {P1});
  const uint32_t Verrouille = Place(5, 1, Semaines(1, 10), {P1}, EC_Impose);
  const uint32_t D = NonPlace(1, Semaines(1, 10), {P2});
  ASSERT_TRUE(Executer(0x80190213, static_cast<uint32_t>(IdentCours(D)),
                       RequetePlacer(2, EC_Pose, Semaines(1, 10), false)));
  ASSERT_TRUE(PlacementInteractif);
  for (const bool AvecDiagnostic : {false, true}) {
    SCOPED_TRACE(AvecDiagnostic);
    EXPECT_FALSE(Executer(0x80190213, static_cast<uint32_t>(IdentCours(C)),
                          RequetePlacer(5, EC_Pose, Semaines(1, 10), false, AvecDiagnostic)));
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(Ligne(Verrouille).Place, 5);
    EXPECT_EQ(Ligne(Verrouille).Etat, EC_Impose);
  }
  EXPECT_TRUE(LignesTrace.empty());

  Journal.Lignes.clear();
  ASSERT_TRUE(Executer(0x80190213, static_cast<uint32_t>(IdentCours(C)),
                       RequetePlacer(5, EC_Pose, Semaines(1, 10), true)));
  EXPECT_EQ(Ligne(C).Place, 5);
  EXPECT_EQ(Ligne(Verrouille).Place, PlaceNonPlacee);
  // The command's own line, then the course it took off its place.
  EXPECT_EQ(Journal.Lignes, (std::vector<TJournalEssai::TypeLigne>{{JournalCours, 0x80190213, {C}},
                                                                   {JournalCours, 0x80190280, {Verrouille}}}));
  ASSERT_EQ(LignesTrace.size(), 1u);
  EXPECT_NE(LignesTrace[0].find(" retir\xE9s de leur place " + std::to_string(Ligne(Verrouille).Ident) + "."),
            std::string::npos)
      << LignesTrace[0];

  LignesTrace.clear();
  ASSERT_TRUE(SaisirIndisponibilite(P2, CT_IRS, 6, GenreIndispoStricte, Semaines(1, 52), 6));
  const uint32_t E = NonPlace(1, Semaines(1, 10), {P2});
  ASSERT_TRUE(Executer(0x80190213, static_cast<uint32_t>(IdentCours(E)),
                       RequetePlacer(6, EC_Pose, Semaines(1, 10), true)));
  EXPECT_EQ(Ligne(E).Place, 6);
  ASSERT_EQ(LignesTrace.size(), 1u);
  EXPECT_NE(LignesTrace[0].find("indisponibilit\xE9 d'une ressource pass\xE9" "e outre"), std::string::npos)
      << LignesTrace[0];

  DefinirTraceTables(TraceAvant);
  EnregistrerJournalModifications(JournalAvant);
}

// The request evaluates the course before it places it: refused, by the check of the place or by
// the placement itself, it leaves the course's cost as the file holds it, and the file as it was.
TEST_F(TEssaiPlacementCours, UnPlacementRefuseParLaRequeteLaisseLeCoutDuFichier) {
  struct TypeCas {
    const char* Quoi;
    bool SansControle;
    TypeDomaine Verrou;
  };
  const TypeCas Cas[] = {
      {"place occupée, contrôlée", false, {}},
      {"sans contrôle, l'autre cours sur une semaine verrouillée", true, Semaines(4, 4)},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    ParametresBase->SetDomaineVerrouillage(K.Verrou);
    const uint32_t C = NonPlace(1, Semaines(1, 10), {P1});
    const uint32_t Autre = Place(3, 1, Semaines(1, 10), {P1});
    const int32_t CoutAvant = Ligne(C).Cout;
    const std::map<std::string, std::string> FichiersAvant = Fichiers();
    EXPECT_FALSE(Executer(0x80190213, static_cast<uint32_t>(IdentCours(C)),
                          RequetePlacer(3, EC_Pose, Semaines(1, 10), K.SansControle)));
    EXPECT_EQ(Ligne(C).Place, PlaceNonPlacee);
    EXPECT_EQ(Ligne(C).Cout, CoutAvant);
    EXPECT_EQ(Fichiers(), FichiersAvant);
    for (const uint32_t N : {C, Autre})
      ModifierCours(N, [](TypeCours& L) { L.Etat = EC_NonPlacable, L.Place = PlaceNonPlacee; });
  }
}

// A broadcast that fails at its Nieme call.
class TServeurDefaillant final : public IServeurDonnees {
 public:
  bool OrdreModificationDiffuse(uint8_t, int32_t, uint32_t, std::span<const uint8_t>) override {
    if (++Appels == Nieme) throw std::runtime_error("diffusion");
    return true;
  }
  void DiffuserModification(uint32_t, int32_t, std::span<const uint8_t>, bool) override {}
  void RepondreRequete(uint32_t, uint8_t, std::span<const uint8_t>, bool) override {}
  int Appels = 0, Nieme = 0;
};

TEST_F(TEssaiPlacementCours, LeNiveauDeTraitementEtLOptionSontRendusMemeSurUneException) {
  PlacementInteractif = true;
  for (int Nieme = 1; Nieme <= 4; ++Nieme) {
    SCOPED_TRACE(Nieme);
    const uint32_t C = NonPlace(1, Semaines(1, 10), {P1});
    const uint32_t Autre = Place(3, 1, Semaines(1, 10), {P1});
    Calculer(C);
    TServeurDefaillant Defaillant;
    Defaillant.Nieme = Nieme;
    IServeurDonnees* const Avant = EnregistrerServeurDonnees(&Defaillant);
    OptionPlacementCours = true;
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
    EXPECT_THROW(PoserCoursCourant(0, EC_Pose, 1, 3, Semaines(1, 10), false, nullptr, false),
                 std::runtime_error);
    EnregistrerServeurDonnees(Avant);
    EXPECT_EQ(NiveauTraitementCours(), 0u);
    EXPECT_TRUE(OptionPlacementCours);
    OptionPlacementCours = false;
    for (const uint32_t N : {C, Autre})
      if (Existe(N))
        ModifierCours(N, [](TypeCours& L) { L.Etat = EC_NonPlacable, L.Place = PlaceNonPlacee; });
  }
}

}  // namespace essai_PlacementCours
