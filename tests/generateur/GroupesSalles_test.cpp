// Room groups, family 0x24, through the central dispatcher on the generator's unit base with a room
// group of four rooms of its own: a room joining and leaving a group, the group's rows of a course,
// the distribution's choice of room (longest free run, the neighbouring week, the gap it closes), a
// room taken back from another course, and the requests a peer may send malformed.
#include "model/resources/GroupesSalles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/placement/Sites.h"
#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/model/OctetsEssai.h"

namespace essai_groupessalles {

using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;

Octets SemainesOctets(const TypeDomaineHebdomadaire& S) {
  return Octets(S.Octets, S.Octets + sizeof S.Octets);
}

class TEssaiGroupesSalles : public essai_generateur::TEssaiCommandes {
 protected:
  void SetUp() override {
    TEssaiCommandes::SetUp();
    FDomaineAvant = DomaineCourant;
    // Courses of the base are left out of the distribution; ours are made to be sorted.
    for (uint32_t N = 1; N <= static_cast<uint32_t>(TableCours.NombreLignes()) + 16; ++N)
      if (XiAllerA(TableCours.Magasin(), N)) ModifierCours(N, [](TypeCours& C) { C.TriSecondaire = 0; });
    Groupe = NouvelleRessource(GR_Salle, "G4", 4);
    for (size_t i = 0; i < Salles.size(); ++i) {
      Salles[i] = NouvelleRessource(GR_Salle, std::string("G4S") + char('1' + i));
      ASSERT_TRUE(CreerRelationRessources(Groupe, Salles[i]));
    }
  }
  void TearDown() override {
    DomaineCourant = FDomaineAvant;
    TEssaiCommandes::TearDown();
  }

  static uint32_t Ident(uint32_t Ressource) {
    return static_cast<uint32_t>(TableRessources.IdentDe(Ressource, offsetof(TypeRessource, Ident)));
  }
  // A course at Place of Duree places over weeks A to B, to be sorted (Tri) or not; its record.
  uint32_t CoursA(int32_t Place, int32_t Duree, int A = 1, int B = 52, bool Tri = true) {
    const uint32_t C = NouveauCours();
    ModifierCours(C, [&](TypeCours& L) {
      L.Place = Place;
      L.Duree = Duree;
      L.Semaines = L.SemainesPlacees = Semaines(A, B);
      L.TriSecondaire = Tri ? 1 : 0;
    });
    return C;
  }
  // The weeks of the rows of resource R in course C, in creation order.
  static std::vector<TypeDomaineHebdomadaire> Lignes(uint32_t C, uint32_t R) {
    std::vector<TypeDomaineHebdomadaire> L;
    TRetourPosition Retour(TableRelationsCours);
    for (uint32_t N = 1; TrouverNiemeRelationCours(C, R, N); ++N) L.push_back(TableRelationsCours.Ligne().Semaines);
    return L;
  }
  // The request of a distribution over Domaine trying Essais (records), with the count N given.
  Octets Distribution(const std::vector<uint32_t>& Essais, int32_t N, const TypeDomaineHebdomadaire& Domaine) {
    Octets O = LE32(Ident(Groupe)) + LE32(static_cast<uint32_t>(N));
    for (size_t i = 0; i < static_cast<size_t>(NombreSallesAEssayerMaximum); ++i)
      O = O + LE32(i < Essais.size() ? Ident(Essais[i]) : 0);
    return O + SemainesOctets(Domaine);
  }
  bool Distribuer(const std::vector<uint32_t>& Essais, const TypeDomaineHebdomadaire& Domaine) {
    return Executer(CM_GENERER_SALLES_DU_GROUPE_DE_SALLES, 0,
                    Distribution(Essais, static_cast<int32_t>(Essais.size()), Domaine));
  }

  // A split's parent over weeks 1 to 10, with no place of its own as every parent, its pieces
  // splitting its weeks (Mode 1) or each keeping them whole (Mode 2); out of the distribution.
  uint32_t Parent(uint8_t Mode) {
    const uint32_t P = CoursA(0, 1, 1, 10, false);
    ModifierCours(P, [Mode](TypeCours& L) {
      L.GenreCours = GC_Parent;
      L.ModeSemaines = Mode;
      L.Place = PlaceNonPlacee;
    });
    return P;
  }
  // A piece of parent P at Place, placed on the weeks Placees (not placed for none), out of the
  // distribution.
  uint32_t Piece(uint32_t P, int32_t Place, const TypeDomaineHebdomadaire& Placees) {
    uint8_t Mode = 0;
    {
      TRetourPosition Retour(TableCours);
      if (XiAllerA(TableCours.Magasin(), P)) Mode = TableCours.Ligne().ModeSemaines;
    }
    const uint32_t Q = CoursA(Place, 1, 1, 10, false);
    ModifierCours(Q, [&](TypeCours& L) {
      L.GenreCours = GC_Piece;
      L.ModeSemaines = Mode;
      L.SemainesPlacees = Placees;
      if (Placees.EstVide()) {
        L.Place = PlaceNonPlacee;
        L.Etat = EC_APoser;
      }
    });
    EXPECT_TRUE(CreerRelationParenteCours(P, Q));
    return Q;
  }

  uint32_t Groupe = 0;
  std::array<uint32_t, 4> Salles{};

 private:
  TypeDomaineHebdomadaire FDomaineAvant;
};

TEST_F(TEssaiGroupesSalles, UneSalleRejointOuQuitteUnGroupe) {
  const uint32_t Salle = NouvelleRessource(GR_Salle, "LIBRE");
  const uint32_t Simple = NouvelleRessource(GR_Salle, "SIMPLE");
  ASSERT_TRUE(InstanceSites().CreerSite("EST", 0));
  const uint32_t Est = TableSites.Ligne().NumeroEnregistrement;
  ModifierRessource(Groupe, [Est](TypeRessource& R) { R.Site = Est; });
  // Into the group: the relation, and the site of the group.
  EXPECT_TRUE(Executer(CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE, Ident(Salle), LE32(Ident(Groupe))));
  EXPECT_EQ(GroupeDeSalle(Salle), Groupe);
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Salle));
  EXPECT_EQ(TableRessources.Ligne().Site, Est);
  // A room standing for one room is no group: refused, nothing changed.
  EXPECT_FALSE(Executer(CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE, Ident(Salle), LE32(Ident(Simple))));
  EXPECT_EQ(GroupeDeSalle(Salle), Groupe);
  // An unknown group: out of any group.
  EXPECT_TRUE(Executer(CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE, Ident(Salle), LE32(0xFFFFFF)));
  EXPECT_EQ(GroupeDeSalle(Salle), 0u);
  // The set form: an empty set answers True; the rooms move to the group.
  EXPECT_TRUE(Executer(CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE, 0, LE32(Ident(Groupe)) + LE32(0)));
  EXPECT_TRUE(Executer(CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE, 0,
                       LE32(Ident(Groupe)) + LE32(2) + LE32(Ident(Salle)) + LE32(Ident(Simple))));
  EXPECT_EQ(GroupeDeSalle(Salle), Groupe);
  EXPECT_EQ(GroupeDeSalle(Simple), Groupe);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(0));
  // Dissociation: no room left in the group; a room of one room is refused.
  EXPECT_FALSE(Executer(CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES, Ident(Simple)));
  EXPECT_TRUE(Executer(CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES, Ident(Groupe)));
  for (const uint32_t S : {Salle, Simple, Salles[0], Salles[3]}) EXPECT_EQ(GroupeDeSalle(S), 0u);
}

TEST_F(TEssaiGroupesSalles, ChaqueSemaineDemandeUneSalleDePlus) {
  const uint32_t C = CoursA(0, 1);
  const auto Ajouter = [&](int A, int B) {
    return Executer(CM_AJOUTER_GROUPE_DE_SALLES_A_COURS, static_cast<uint32_t>(IdentCours(C)),
                    LE32(Ident(Groupe)) + SemainesOctets(Semaines(A, B)));
  };
  ASSERT_TRUE(Ajouter(1, 5));
  EXPECT_EQ(Lignes(C, Groupe), (std::vector{Semaines(1, 5)}));
  ASSERT_TRUE(Ajouter(1, 10));
  EXPECT_EQ(Lignes(C, Groupe), (std::vector{Semaines(1, 10), Semaines(1, 5)}));
  ASSERT_TRUE(Ajouter(3, 4));
  EXPECT_EQ(Lignes(C, Groupe), (std::vector{Semaines(1, 10), Semaines(1, 5), Semaines(3, 4)}));
  // A room that is no group is refused.
  EXPECT_FALSE(Executer(CM_AJOUTER_GROUPE_DE_SALLES_A_COURS, static_cast<uint32_t>(IdentCours(C)),
                        LE32(Ident(Salles[0])) + SemainesOctets(Semaines(1, 2))));
}

// The room free longest from the first week wins; the weeks no room can take stay on the group.
TEST_F(TEssaiGroupesSalles, LaSalleLibreLePlusLongtempsGagne) {
  const uint32_t C = CoursA(2, 1);
  ASSERT_NE(Joindre(C, Groupe), 0u);
  const uint32_t X = CoursA(2, 1, 21, 52, false), Y = CoursA(2, 1, 31, 52, false);
  ASSERT_NE(Joindre(X, Salles[0], Semaines(21, 52)), 0u);
  ASSERT_NE(Joindre(Y, Salles[1], Semaines(31, 52)), 0u);
  ASSERT_TRUE(Distribuer({Salles[0], Salles[1]}, DomaineToutesSemaines));
  EXPECT_TRUE(Lignes(C, Salles[0]).empty());
  EXPECT_EQ(Lignes(C, Salles[1]), (std::vector{Semaines(1, 30)}));
  EXPECT_EQ(Lignes(C, Groupe), (std::vector{Semaines(31, 52)}));
  // The others keep their rooms.
  EXPECT_EQ(Lignes(X, Salles[0]), (std::vector{Semaines(21, 52)}));
  EXPECT_EQ(Lignes(Y, Salles[1]), (std::vector{Semaines(31, 52)}));
}

// Between rooms free alike, the one the course holds in the neighbouring week, then the one that
// closes a gap before the course, then the first of the list.
TEST_F(TEssaiGroupesSalles, LeVoisinageDepartageLesSalles) {
  struct TypeCas {
    const char* Quoi;
    bool SemaineVoisine;  // the course holds the second room in week 11
    bool Trou;            // a course holds the second room just before the course
    size_t Attendue;
  };
  const TypeCas Cas[] = {
      {"nothing: the first", false, false, 0},
      {"the closed gap", false, true, 1},
      {"the neighbouring week", true, false, 1},
  };
  // Each case on weeks of its own, the neighbouring week's case last (its week 31 is no case's).
  int Debut = 1;
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const int Fin = Debut + 9;
    const uint32_t C = CoursA(3, 1, Debut, Fin + 1);
    ASSERT_NE(Joindre(C, Groupe, Semaines(Debut, Fin)), 0u);
    if (K.SemaineVoisine) {
      ASSERT_NE(Joindre(C, Salles[1], Semaines(Fin + 1, Fin + 1)), 0u);
    }
    if (K.Trou) {
      const uint32_t E = CoursA(2, 1, Debut, Fin, false);
      ASSERT_NE(Joindre(E, Salles[1], Semaines(Debut, Fin)), 0u);
    }
    ASSERT_TRUE(Distribuer({Salles[0], Salles[1]}, Semaines(Debut, Fin)));
    EXPECT_TRUE(Lignes(C, Groupe).empty());
    const TypeDomaineHebdomadaire Prises = Semaines(Debut, K.SemaineVoisine ? Fin + 1 : Fin);
    EXPECT_EQ(Lignes(C, Salles[K.Attendue]), (std::vector{Prises}));
    EXPECT_TRUE(Lignes(C, Salles[1 - K.Attendue]).empty());
    Debut += 10;
  }
}

// A room taken away: the other course gets the group back for those weeks and is sorted again.
TEST_F(TEssaiGroupesSalles, UneSalleRepriseRendLeGroupe) {
  const uint32_t C = CoursA(0, 2, 1, 10);
  ASSERT_NE(Joindre(C, Groupe), 0u);
  const uint32_t D = CoursA(1, 1, 1, 10, false);
  ASSERT_NE(Joindre(D, Salles[0], Semaines(1, 10)), 0u);
  ASSERT_TRUE(Distribuer({Salles[0]}, Semaines(1, 10)));
  EXPECT_EQ(Lignes(C, Salles[0]), (std::vector{Semaines(1, 10)}));
  EXPECT_TRUE(Lignes(C, Groupe).empty());
  EXPECT_TRUE(Lignes(D, Salles[0]).empty());
  EXPECT_EQ(Lignes(D, Groupe), (std::vector{Semaines(1, 10)}));
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), D));
  EXPECT_EQ(TableCours.Ligne().TriSecondaire, 1);
}

// A course read from the base's files (sort byte 0) that holds the group is sorted as a new one is,
// alone or as a piece of a split; a course read that holds no row of the group stays out.
TEST_F(TEssaiGroupesSalles, UnCoursLuQuiTientLeGroupeEstDistribue) {
  const uint32_t C = CoursA(0, 1, 1, 10, false);
  ASSERT_NE(Joindre(C, Groupe, Semaines(1, 10)), 0u);
  const uint32_t P = Parent(1);
  const uint32_t Q = Piece(P, 2, Semaines(1, 10));
  Piece(P, 3, {});
  ASSERT_NE(Joindre(Q, Groupe, Semaines(1, 10)), 0u);
  ASSERT_NE(Joindre(P, Groupe, Semaines(1, 10)), 0u);
  const uint32_t Autre = CoursA(4, 1, 1, 10, false);
  ASSERT_TRUE(Distribuer({Salles[0]}, Semaines(1, 10)));
  EXPECT_EQ(Lignes(C, Salles[0]), (std::vector{Semaines(1, 10)}));
  EXPECT_TRUE(Lignes(C, Groupe).empty());
  EXPECT_EQ(Lignes(Q, Salles[0]), (std::vector{Semaines(1, 10)}));
  EXPECT_TRUE(Lignes(Q, Groupe).empty());
  EXPECT_EQ(Lignes(P, Salles[0]), (std::vector{Semaines(1, 10)}));
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Autre));
  EXPECT_EQ(TableCours.Ligne().TriSecondaire, 0);
}

// A piece whose room is taken away gets the group back; its parent's rows follow it only when the
// piece lost weeks that no placed sister holds (its sisters keeping the parent's whole weeks).
TEST_F(TEssaiGroupesSalles, LeParentDUnePieceRepriseSuitSesSemainesPropres) {
  struct TypeCas {
    const char* Quoi;
    uint8_t Mode;
    TypeDomaineHebdomadaire PlaceesSoeur;
    bool ParentSuit;
  };
  const TypeCas Cas[] = {
      {"its sister placed on the same weeks", 2, Semaines(1, 10), false},
      {"its sister placed on half of them", 2, Semaines(1, 5), true},
      {"pieces splitting the weeks", 1, Semaines(1, 10), true},
  };
  int Place = 0;
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    // The course sorted at Place over two places; the piece holding the room at its second place.
    const uint32_t C = CoursA(Place, 2, 1, 10);
    ASSERT_NE(Joindre(C, Groupe, Semaines(1, 10)), 0u);
    const uint32_t P = Parent(K.Mode);
    const uint32_t Q1 = Piece(P, Place + 1, Semaines(1, 10));
    Piece(P, Place + 3, K.PlaceesSoeur);
    ASSERT_NE(Joindre(Q1, Salles[0], Semaines(1, 10)), 0u);
    ASSERT_NE(Joindre(P, Salles[0], Semaines(1, 10)), 0u);
    ASSERT_TRUE(Distribuer({Salles[0]}, Semaines(1, 10)));
    EXPECT_EQ(Lignes(C, Salles[0]), (std::vector{Semaines(1, 10)}));
    EXPECT_TRUE(Lignes(Q1, Salles[0]).empty());
    EXPECT_EQ(Lignes(Q1, Groupe), (std::vector{Semaines(1, 10)}));
    // The parent's row of the room follows its pieces' (none left) only when it must.
    EXPECT_EQ(Lignes(P, Salles[0]) == (std::vector{Semaines(1, 10)}), !K.ParentSuit);
    Place += 5;
  }
}

// After a distribution, a parent's rows of the group left with no week go with their pieces' rows,
// but, its pieces keeping its whole weeks, not while a piece still holds the group on placed weeks
// outside the distribution; and then its rooms of the group take the weeks its placed pieces hold them.
TEST_F(TEssaiGroupesSalles, LeParentPerdSesLignesVidesDuGroupe) {
  struct TypeCas {
    const char* Quoi;
    uint8_t Mode;
    TypeDomaineHebdomadaire Domaine;
    bool Gardee;
  };
  const TypeCas Cas[] = {
      {"pieces splitting the weeks", 1, Semaines(1, 3), false},
      {"pieces keeping them, a piece holding the group outside", 2, Semaines(1, 3), true},
      {"pieces keeping them, the group held inside only", 2, Semaines(1, 10), false},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t P = Parent(K.Mode);
    const uint32_t Q1 = Piece(P, 1, Semaines(1, 5)), Q2 = Piece(P, 2, Semaines(6, 10));
    const uint32_t Vide = Joindre(P, Groupe, Semaines(1, 10));
    ASSERT_NE(Vide, 0u);
    ModifierRelation(Vide, [](TypeRelationCours& L) { L.Semaines = {}; });
    ASSERT_NE(Joindre(Q1, Groupe, Semaines(1, 5)), 0u);
    ASSERT_NE(Joindre(Q2, Groupe, Semaines(6, 10)), 0u);
    DomaineCourant = K.Domaine;
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), P));
    NettoyerGroupeDuParent(Groupe);
    EXPECT_EQ(TableCours.NumeroCourant(), P);
    EXPECT_EQ(Lignes(P, Groupe).size(), K.Gardee ? 1u : 0u);
    EXPECT_EQ(Lignes(Q1, Groupe).size(), K.Gardee ? 1u : 0u);
    EXPECT_EQ(Lignes(Q2, Groupe).size(), K.Gardee ? 1u : 0u);
  }
  // The rooms of the group: the weeks of the distribution its placed piece holds them in (the piece
  // not placed has no say); a room of no group keeps its weeks.
  const uint32_t Autre = NouvelleRessource(GR_Salle, "HORS");
  for (const uint8_t Mode : {uint8_t{1}, uint8_t{2}}) {
    SCOPED_TRACE(Mode);
    const uint32_t P = Parent(Mode);
    const uint32_t Q1 = Piece(P, 1, Semaines(1, 5));
    Piece(P, 2, {});
    for (const uint32_t S : {Salles[1], Autre}) {
      ASSERT_NE(Joindre(P, S, Semaines(1, 2)), 0u);
      ASSERT_NE(Joindre(Q1, S, Semaines(1, 5)), 0u);
    }
    DomaineCourant = Semaines(1, 4);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), P));
    NettoyerGroupeDuParent(Groupe);
    EXPECT_EQ(Lignes(P, Salles[1]), (std::vector{Mode == 2 ? Semaines(1, 4) : Semaines(1, 2)}));
    EXPECT_EQ(Lignes(P, Autre), (std::vector{Semaines(1, 2)}));
  }
}

// A room's site follows its group's, then its own once it leaves (the rooms' default site when it has
// none), as a site change is made: the courses of the room mark their resources' weeks modified when
// the site changed.
TEST_F(TEssaiGroupesSalles, LeSiteDUneSalleSuitSonGroupe) {
  struct TMarquage {
    TypeBooleen Avant = MarquageSemainesModifiees;
    ~TMarquage() { MarquageSemainesModifiees = Avant; }
  } Marquage;
  MarquageSemainesModifiees = true;
  ASSERT_TRUE(InstanceSites().CreerSite("NORD", 0));
  const uint32_t Nord = TableSites.Ligne().NumeroEnregistrement;
  const uint32_t Defaut = InstanceSites().SiteParDefaut(GR_Salle);
  ASSERT_NE(Nord, Defaut);
  ModifierRessource(Groupe, [Nord](TypeRessource& R) { R.Site = Nord; });
  const uint32_t Salle = NouvelleRessource(GR_Salle, "LIBRE"), Prof = Ressource("PR001");
  ModifierRessource(Salle, [Defaut](TypeRessource& R) { R.Site = Defaut; });
  const uint32_t C = CoursA(0, 1, 3, 8, false);
  ASSERT_NE(Joindre(C, Salle, Semaines(3, 8)), 0u);
  ASSERT_NE(Joindre(C, Prof, Semaines(3, 8)), 0u);
  const auto Site = [Salle] {
    TRetourPosition Retour(TableRessources);
    return XiAllerA(TableRessources.Magasin(), Salle) ? TableRessources.Ligne().Site : 0u;
  };
  const auto Modifiees = [Prof] {
    TRetourPosition Retour(TableRessources);
    return XiAllerA(TableRessources.Magasin(), Prof) ? TableRessources.Ligne().DomaineModifie
                                                     : TypeDomaineHebdomadaire{};
  };
  struct TypeCas {
    const char* Quoi;
    uint32_t Groupe;  // record, 0 none
    uint32_t SiteAvant;
    uint32_t Site;
    bool Marquees;
  };
  const TypeCas Cas[] = {
      {"into a group on another site", Groupe, Defaut, Nord, true},
      {"out of it, its site kept", 0, Nord, Nord, false},
      {"out of any group with no site", 0, 0, Defaut, true},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    ModifierRessource(Salle, [&K](TypeRessource& R) { R.Site = K.SiteAvant; });
    ModifierRessource(Prof, [](TypeRessource& R) { R.DomaineModifie = {}; });
    EXPECT_TRUE(
        Executer(CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE, Ident(Salle), LE32(K.Groupe ? Ident(K.Groupe) : 0)));
    EXPECT_EQ(GroupeDeSalle(Salle), K.Groupe);
    EXPECT_EQ(Site(), K.Site);
    EXPECT_EQ(Modifiees(), K.Marquees ? Semaines(3, 8) : TypeDomaineHebdomadaire{});
  }
}

// The count of rooms to try comes from the peer: outside the list of 100 the request is malformed and
// changes nothing; a request cut short too.
TEST_F(TEssaiGroupesSalles, UnCompteHorsDeLaListeEstRefuse) {
  const uint32_t C = CoursA(0, 1, 1, 10);
  ASSERT_NE(Joindre(C, Groupe), 0u);
  const std::vector<uint32_t> Essais{Salles[0]};
  for (const int32_t N : {101, -1, 0x7FFFFFFF}) {
    SCOPED_TRACE(N);
    EXPECT_FALSE(Executer(CM_GENERER_SALLES_DU_GROUPE_DE_SALLES, 0, Distribution(Essais, N, Semaines(1, 10))));
    EXPECT_EQ(Lignes(C, Groupe), (std::vector{Semaines(1, 10)}));
  }
  const Octets Entiere = Distribution(Essais, 1, Semaines(1, 10));
  EXPECT_FALSE(Executer(CM_GENERER_SALLES_DU_GROUPE_DE_SALLES, 0, Octets(Entiere.begin(), Entiere.end() - 1)));
  EXPECT_EQ(Lignes(C, Groupe), (std::vector{Semaines(1, 10)}));
  // The list's full count is accepted.
  EXPECT_TRUE(Executer(CM_GENERER_SALLES_DU_GROUPE_DE_SALLES, 0, Distribution(Essais, 100, Semaines(1, 5))));
  EXPECT_EQ(Lignes(C, Salles[0]), (std::vector{Semaines(1, 5)}));
  EXPECT_EQ(Lignes(C, Groupe), (std::vector{Semaines(6, 10)}));
}

// No room of the list free at the course's place in the first week: the distribution ends, the
// weeks staying on the group.
TEST_F(TEssaiGroupesSalles, AucuneSalleLibreLaisseLeGroupe) {
  const uint32_t C = CoursA(0, 1, 1, 10);
  ASSERT_NE(Joindre(C, Groupe), 0u);
  const uint32_t X = CoursA(0, 1, 1, 10, false);
  ASSERT_NE(Joindre(X, Salles[0], Semaines(1, 10)), 0u);
  ASSERT_TRUE(Distribuer({Salles[0]}, Semaines(1, 10)));
  EXPECT_EQ(Lignes(C, Groupe), (std::vector{Semaines(1, 10)}));
  EXPECT_TRUE(Lignes(C, Salles[0]).empty());
  EXPECT_EQ(Lignes(X, Salles[0]), (std::vector{Semaines(1, 10)}));
}

// The room count: a room made a group, a room of a group refused, a group let go of its rooms.
TEST_F(TEssaiGroupesSalles, LeNombreDeSalles) {
  const uint32_t Salle = NouvelleRessource(GR_Salle, "SEULE");
  const auto Nombre = [](uint32_t R) {
    TRetourPosition Garde(TableRessources);
    XiAllerA(TableRessources.Magasin(), R);
    return TableRessources.Ligne().NombreSalles;
  };
  const auto Poser = [&](uint32_t R, int32_t N) {
    return Executer(CM_MODIFIER_NOMBRE_SALLES_RESSOURCE, Ident(R), LE32(static_cast<uint32_t>(N)));
  };
  struct TypeCas {
    const char* Quoi;
    uint32_t Salle;
    int32_t N;
    bool Resultat;
    int32_t Apres;
  };
  const TypeCas Cas[] = {
      {"a room made a group of 3", Salle, 3, true, 3},
      {"a group of no room set to 2", Salle, 2, true, 2},
      {"a room of a group set to 2", Salles[0], 2, false, 1},
      {"no room", Salles[1], 0, false, 1},
      {"a group still holding its rooms set to 1", Groupe, 1, false, 4},
      {"a group set to fewer rooms than it holds", Groupe, 3, false, 4},
      {"a group of no room set to 1", Salle, 1, true, 1},
      {"a teacher", Ressource("PR001"), 2, false, Nombre(Ressource("PR001"))},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    EXPECT_EQ(Poser(K.Salle, K.N), K.Resultat);
    EXPECT_EQ(Nombre(K.Salle), K.Apres);
  }
  EXPECT_EQ(GroupeDeSalle(Salles[0]), Groupe);
  // With one room left the group may become a room again: its room is let go.
  for (size_t i = 1; i < Salles.size(); ++i) {
    TRetourPosition Garde(TableRelationsRessources);
    ASSERT_TRUE(TrouverRelationRessources(Groupe, Salles[i]));
    ASSERT_TRUE(SupprimerRelationRessources());
  }
  EXPECT_TRUE(Poser(Groupe, 1));
  EXPECT_EQ(Nombre(Groupe), 1);
  EXPECT_EQ(GroupeDeSalle(Salles[0]), 0u);
  // A group of no room becoming a room: not while a course holds two of its rows, nor while two of
  // its courses meet; courses apart, it may.
  struct TypeCasCours {
    const char* Quoi;
    int32_t PlaceSecond;  // -1: both rows in one course
    bool Resultat;
  };
  const TypeCasCours CasCours[] = {{"two rows in one course", -1, false},
                                   {"two courses at one place", 4, false},
                                   {"two courses apart", 5, true}};
  int Numero = 0;
  for (const TypeCasCours& K : CasCours) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t Double = NouvelleRessource(GR_Salle, "DOUBLE" + std::to_string(++Numero), 2);
    const uint32_t Premier = CoursA(4, 1, 1, 10);
    ASSERT_NE(Joindre(Premier, Double, Semaines(1, 10)), 0u);
    const uint32_t Second = K.PlaceSecond < 0 ? Premier : CoursA(K.PlaceSecond, 1, 1, 10);
    ASSERT_NE(Joindre(Second, Double, Semaines(1, 10)), 0u);
    EXPECT_EQ(Poser(Double, 1), K.Resultat);
    EXPECT_EQ(Nombre(Double), K.Resultat ? 1 : 2);
  }
  // The set form: the members the check refuses are passed by.
  const uint32_t Autre = NouvelleRessource(GR_Salle, "AUTRE");
  ASSERT_TRUE(CreerRelationRessources(Salle, Salles[1]));
  EXPECT_TRUE(Poser(Salle, 2));
  ASSERT_EQ(GroupeDeSalle(Salles[1]), Salle);
  EXPECT_TRUE(Executer(CM_MODIFIER_NBSALLE_DU_TABLEAU_RESSOURCES, 0,
                       LE32(2) + essai_generateur::Ensemble({Ident(Autre), Ident(Salles[1])})));
  EXPECT_EQ(Nombre(Autre), 2);
  EXPECT_EQ(Nombre(Salles[1]), 1);
}

TEST(GroupesSalles, UnePlaceDePlusieursCoursNeNommeAucunCours) {
  struct TypeCas {
    uint32_t Mot;
    uint32_t Cours;
  };
  const TypeCas Cas[] = {{0, 0}, {7, 7}, {EtatPlaceA | 7, 7}, {MasqueValeurPlace, 0}, {EtatPlaceA | MasqueValeurPlace, 0}};
  for (const TypeCas& K : Cas) EXPECT_EQ(CoursDeLaPlace(K.Mot), K.Cours) << std::hex << K.Mot;
}

}  // namespace essai_groupessalles
