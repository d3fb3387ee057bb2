#include "model/resources/Cours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "model/placement/Sites.h"
#include "model/resources/Matieres.h"
#include "model/resources/MemosCours.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/TypologiesCours.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_cours {

using namespace essai_tables;

namespace {

namespace D = disque_cours;
constexpr uint32_t SC = TailleLigneCours;

// What a course carries to its file and back.
struct TypeVueCours {
  int32_t Ident;
  uint8_t Genre, Etat;
  std::string SemainesPlacees, Semaines;
  uint8_t Flottant, Differences, ModeSemaines;
  int32_t Place, Duree, NombreSemaines;
  uint32_t Matiere, Ponderation, Ponderation2, Typologie, Regroupement;
  int32_t Cout, Complement;
  uint8_t ModeAcces;
  std::string Proprietaire;
  uint32_t Memo;
  int32_t Effectif;
  std::string ModifiePar;
  double ModifieLe;
  uint32_t CommandeModification, Site;
  bool operator==(const TypeVueCours&) const = default;
};
TypeVueCours Vue(const TypeCours& C) {
  return {C.Ident,
          C.GenreCours,
          C.Etat,
          TMethodesDomaine::DomaineEnChaineBinaire(C.SemainesPlacees),
          TMethodesDomaine::DomaineEnChaineBinaire(C.Semaines),
          C.Flottant,
          C.Differences,
          C.ModeSemaines,
          C.Place,
          C.Duree,
          C.NombreSemaines,
          C.Matiere,
          C.Ponderation,
          C.Ponderation2,
          C.Typologie,
          C.Regroupement,
          C.Cout,
          C.Complement,
          C.ModeAcces,
          Texte(C.Proprietaire),
          C.Memo,
          C.Effectif,
          Texte(C.ModifiePar),
          C.ModifieLe,
          C.CommandeModification,
          C.Site};
}

// A ".CRS" row as stored: the fields the tests use, zeros elsewhere.
struct TypeChampsCours {
  uint8_t Genre = GC_Simple, Etat = EC_Pose;
  int32_t Place = 0, Duree = 1;
  int32_t Matiere = 0, Ponderation = 0, Ponderation2 = 0, Typologie = 0, Regroupement = 0, Memo = 0, Site = 0;
};
Octets LigneFichierCours(const TypeChampsCours& C) {
  Octets R(SC, 0);
  const auto Poser = [&R](uint32_t Decalage, const Octets& Champ) {
    std::copy(Champ.begin(), Champ.end(), R.begin() + Decalage);
  };
  R[D::GenreCours] = C.Genre;
  R[D::Etat] = C.Etat;
  const TypeDomaineHebdomadaire Toutes = DomaineToutesSemaines;
  std::copy_n(Toutes.Octets, 7, R.begin() + D::SemainesPlacees);
  std::copy_n(Toutes.Octets, 7, R.begin() + D::Semaines);
  EcrireLE<uint16_t>(R.data() + D::Place, static_cast<uint16_t>(C.Place));
  EcrireLE<uint16_t>(R.data() + D::Duree, static_cast<uint16_t>(C.Duree));
  EcrireLE<uint16_t>(R.data() + D::NombreSemaines, 52);
  Poser(D::Matiere, LE32(C.Matiere));
  Poser(D::Ponderation, LE32(C.Ponderation));
  Poser(D::Ponderation2, LE32(C.Ponderation2));
  Poser(D::Typologie, LE32(C.Typologie));
  Poser(D::Regroupement, LE32(C.Regroupement));
  Poser(D::Memo, LE32(C.Memo));
  Poser(D::Site, LE32(C.Site));
  return R;
}

bool NoterCours(void* A) {
  static_cast<std::vector<uint32_t>*>(A)->push_back(TableCours.NumeroCourant());
  return false;
}

class TEssaiCours : public TEssaiTablesReference {
 protected:
  void TearDown() override {
    ReinitialiserDimensionsGrille();
    VerrouPiecesDuParent = true;
    while (MarquageCoursSuspendu()) SuspendreMarquageCours(true);
    TEssaiTablesReference::TearDown();
  }

  static std::vector<TypeVueCours> Cours() {
    return Vues(TableCours, [](const TypeCours& C) { return Vue(C); });
  }
  // A new course: the default row, then Remplir; answers its record (0 when refused).
  template <class F>
  static uint32_t Creer(F&& Remplir) {
    InitialiserCours();
    Remplir(TableCours.Ligne());
    return InsererCoursCourant() ? TableCours.NumeroCourant() : 0;
  }
  static uint32_t Creer() {
    return Creer([](TypeCours&) {});
  }
  // The record of the typology named Nom, 0 when none.
  static uint32_t Typologie(std::string_view Nom) {
    uint32_t Trouve = 0;
    TableTypologiesCours.Empiler();
    for (bool Ok = XiAllerAuPremier(TableTypologiesCours.Magasin(), 0); Ok && Trouve == 0;
         Ok = XiAllerAuSuivant(TableTypologiesCours.Magasin(), 0))
      if (VueChaineCourte(TableTypologiesCours.Ligne().Nom) == Nom) Trouve = TableTypologiesCours.NumeroCourant();
    TableTypologiesCours.Depiler();
    return Trouve;
  }
  static std::string ErreurDe(TVerificateurNetXi& V) {
    TErreur* Erreur = nullptr;
    const bool Suite = V.VerifierArticle(Erreur);
    const std::string T = Erreur ? Erreur->Message() : (Suite ? "" : "?");
    delete Erreur;
    return T;
  }
  // The files read again, what the load marked kept.
  void RelireSansOublier() {
    LibererToutesTables();
    CompteursTables.fill(0);
    Oublier();
    CreerToutesTables();
    LireTablesInscrites();
    ASSERT_FALSE(ChargementInterrompu);
  }
};

}  // namespace

// Every field a file carries comes back from it, the references through the identifiers of their
// rows; a course read is sorted as read (second sort byte 0) and locked from its weeks.
TEST_F(TEssaiCours, UnCoursSeReliTelQuIlAEteEcrit) {
  Charger();
  Droits.CreerMatieres = true;
  ASSERT_TRUE(CreerMatiere("MATH", "Maths"));
  const uint32_t Maths = TableMatieres.NumeroCourant();
  ASSERT_TRUE(CreerRegroupementCours("R1"));
  const uint32_t R1 = TableRegroupementsCours.NumeroCourant();
  ASSERT_TRUE(CreerMemo("Apporter le compas"));
  const uint32_t Memo = TableMemosCours.NumeroCourant();
  ASSERT_TRUE(InstanceSites().CreerSite("Nord", 0));
  const uint32_t Nord = InstanceSites().SiteDeNom("Nord");
  ASSERT_NE(Nord, 0u);
  const uint32_t TD = Typologie("TD");
  ASSERT_NE(TD, 0u);
  ASSERT_GE(TablePonderations.NombreLignes(), 5);

  EmpilerCommande(CM_CASSER_COURS);  // the outermost command is stamped on the course
  const uint32_t Complet = Creer([&](TypeCours& C) {
    C.Etat = EC_Pose;
    C.SemainesPlacees = TypeDomaineHebdomadaire::Semaines(1, 10);
    C.Semaines = TypeDomaineHebdomadaire::Semaines(1, 12);
    C.Flottant = 1;
    C.Differences = 2;
    C.ModeSemaines = 2;
    C.Place = 5;
    C.Duree = 2;
    C.NombreSemaines = 10;
    C.Matiere = Maths;
    C.Ponderation = 3;
    C.Ponderation2 = 5;
    C.Typologie = TD;
    C.Regroupement = R1;
    C.Cout = -7;
    C.Complement = 0x12345678;
    C.ModeAcces = 1;
    EcrireChaineCourte(C.Proprietaire, "ABC");
    C.Memo = Memo;
    C.Effectif = 25;
    C.Site = Nord;
  });
  DepilerCommande();
  ASSERT_NE(Complet, 0u);
  const uint32_t Neuf = Creer();
  ASSERT_NE(Neuf, 0u);

  const std::vector<TypeVueCours> Avant = Cours();
  ASSERT_EQ(Avant.size(), 2u);
  EXPECT_EQ(Avant[0].Ident, static_cast<int32_t>(SC));
  EXPECT_EQ(Avant[0].ModifiePar, "SPR");
  EXPECT_EQ(Avant[0].CommandeModification, CM_CASSER_COURS);
  EXPECT_GT(Avant[0].ModifieLe, 0.0);
  EXPECT_EQ(Avant[1].Place, PlaceNonPlacee);
  EXPECT_EQ(Avant[1].Etat, EC_APoser);
  EXPECT_EQ(Avant[1].Ponderation, ChercherPonderationParDefaut());
  EXPECT_EQ(Avant[1].Ponderation2, ChercherPonderationParDefaut());
  EXPECT_EQ(Avant[1].Typologie, TypologieCoursParDefaut());
  EXPECT_EQ(Ordres(CT_CRS), (std::vector<std::pair<uint8_t, uint32_t>>{{0, SC}, {0, 2 * SC}}));
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Neuf));
  EXPECT_EQ(TableCours.Ligne().TriSecondaire, 1);

  RelireSansOublier();
  EXPECT_EQ(Cours(), Avant);
  EXPECT_EQ(Fiche.Marques, 0);
  ASSERT_TRUE(TrouverCours(SC));
  EXPECT_EQ(TableCours.NumeroCourant(), Complet);
  EXPECT_EQ(TableCours.Ligne().TriSecondaire, 0);
  EXPECT_EQ(TableCours.Ligne().TriPrincipal, 1);
  EXPECT_EQ(TableCours.Ligne().Verrou, 1);
  EXPECT_EQ(TexteMemoCoursCourant(), "Apporter le compas");
  EXPECT_EQ(CoursCourantSite(), Nord);
}

// A reference of the file that names no row falls back to its default and marks the base; none
// given falls back without marking. No row is refused.
TEST_F(TEssaiCours, UneReferencePerdueRevientASonDefaut) {
  Charger();
  const uint32_t Defaut = TypologieCoursParDefaut();
  ASSERT_NE(Defaut, 0u);
  struct TypeCas {
    const char* Nom;
    TypeChampsCours Ligne;
    bool Marquee;
    uint32_t TypeCours::*Champ;
    uint32_t Attendu;
  };
  const TypeCas Cas[] = {
      {"matiere perdue", {.Matiere = 999}, true, &TypeCours::Matiere, 1},
      {"sans matiere", {}, false, &TypeCours::Matiere, 1},
      {"ponderation perdue", {.Ponderation = 999}, true, &TypeCours::Ponderation, 1},
      {"sans ponderation 2", {}, false, &TypeCours::Ponderation2, 1},
      {"typologie perdue", {.Typologie = 999}, true, &TypeCours::Typologie, Defaut},
      {"typologie negative", {.Typologie = -3}, false, &TypeCours::Typologie, Defaut},
      {"sans typologie", {}, false, &TypeCours::Typologie, Defaut},
      {"regroupement perdu", {.Regroupement = 999}, true, &TypeCours::Regroupement, 0},
      {"memo perdu", {.Memo = 77}, true, &TypeCours::Memo, 0},
      {"site perdu", {.Site = 999}, true, &TypeCours::Site, 0},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    EcrireTable(".CRS", SC, {LigneFichierCours(C.Ligne)});
    RelireSansOublier();
    ASSERT_EQ(TableCours.NombreLignes(), 1);
    ASSERT_TRUE(XiAllerAuPremier(TableCours.Magasin(), 0));
    EXPECT_EQ(TableCours.Ligne().*C.Champ, C.Attendu);
    EXPECT_EQ(Fiche.Marques > 0, C.Marquee);
  }
}

// A stored place the grid cannot hold is read unplaced, failed, the place kept as the proposal, the
// base marked and the course traced; an unplaced course and a course that fits its day stay as
// they are. The grid: 2 days of 8 places.
TEST_F(TEssaiCours, UnePlaceHorsDeLaGrilleEstLueNonPlacee) {
  ASSERT_TRUE(DefinirDimensionsGrille(2, 4, 2));
  Charger();
  ASSERT_EQ(PlaceNonPlacee, 16);
  struct TypeCas {
    const char* Nom;
    uint8_t Etat;
    int32_t Place, Duree;
    bool Gardee;
  };
  const TypeCas Cas[] = {
      {"non place", EC_APoser, 16, 1, true},
      {"derniere place du jour", EC_Pose, 7, 1, true},
      {"jour entier", EC_Impose, 8, 8, true},
      {"duree nulle", EC_Pose, 15, 0, true},
      {"deborde sur le jour suivant", EC_Pose, 7, 2, false},
      {"deborde de la grille", EC_TjsPose, 15, 2, false},
      {"au-dela de la grille", EC_Pose, 17, 1, false},
      {"place maximale", EC_APoser, 65535, 1, false},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    GTrace.clear();
    EcrireTable(".CRS", SC, {LigneFichierCours({.Etat = C.Etat, .Place = C.Place, .Duree = C.Duree})});
    RelireSansOublier();
    ASSERT_EQ(TableCours.NombreLignes(), 1);
    ASSERT_TRUE(XiAllerAuPremier(TableCours.Magasin(), 0));
    const TypeCours& L = TableCours.Ligne();
    EXPECT_EQ(L.Duree, C.Duree);
    if (C.Gardee) {
      EXPECT_EQ(L.Etat, C.Etat);
      EXPECT_EQ(L.Place, C.Place);
      EXPECT_EQ(L.PlaceProposee, 0);
      EXPECT_EQ(Fiche.Marques, 0);
      EXPECT_FALSE(TraceContient("sort de la grille"));
    } else {
      EXPECT_EQ(L.Etat, EC_Echec);
      EXPECT_EQ(L.Place, PlaceNonPlacee);
      EXPECT_EQ(L.PlaceProposee, C.Place);
      EXPECT_GT(Fiche.Marques, 0);
      EXPECT_TRUE(TraceContient("Cours " + std::to_string(SC) + " : la place " + std::to_string(C.Place)));
    }
  }
}

// A course without typology is written 0 and read back with the default typology; when the base
// has no default typology it keeps none, which the verifier reports. A typology deleted under a
// course is written as the first typology's identifier.
TEST_F(TEssaiCours, LaTypologieAbsenteEtLeVerificateur) {
  Charger();
  const uint32_t Sans = Creer([](TypeCours& C) { C.Typologie = 0; });
  ASSERT_EQ(LignesFichier(".CRS", SC).size(), 1u);
  EXPECT_EQ(LireLE<int32_t>(LignesFichier(".CRS", SC)[0].data() + D::Typologie), 0);
  TVerificateurCours V(TableCours.Numero());
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Sans));
  EXPECT_EQ(ErreurDe(V), "Erreur sur le cours numero = " + std::to_string(Sans));

  // A record past the table's rows stands for a deleted typology.
  const uint32_t Supprimee = Creer([](TypeCours& C) { C.Typologie = 999; });
  EXPECT_EQ(LireLE<int32_t>(LignesFichier(".CRS", SC)[1].data() + D::Typologie),
            TableTypologiesCours.IdentDe(1, 0));
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Supprimee));
  EXPECT_EQ(ErreurDe(V), "Erreur sur le cours numero = " + std::to_string(Supprimee));

  Recharger();
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Sans));
  EXPECT_EQ(TableCours.Ligne().Typologie, TypologieCoursParDefaut());
  TVerificateurCours Relu(TableCours.Numero());
  EXPECT_EQ(ErreurDe(Relu), "");

  // A new base, its default rows not made: no typology at all.
  LibererToutesTables();
  std::filesystem::remove(Fichier(".TYP"));
  CreationBaseEnCours = true;
  CreerToutesTables();
  LireTablesInscrites();
  CreationBaseEnCours = false;
  EXPECT_EQ(TableTypologiesCours.NombreLignes(), 0);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Sans));
  EXPECT_EQ(TableCours.Ligne().Typologie, 0u);
  TVerificateurCours SansTypologies(TableCours.Numero());
  EXPECT_EQ(ErreurDe(SansTypologies), "Erreur sur le cours numero = " + std::to_string(Sans));
}

// The find by identifier, the position stack and the walk.
TEST_F(TEssaiCours, TrouverEmpilerParcourir) {
  Charger();
  const uint32_t A = Creer(), B = Creer();
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), A));
  EXPECT_FALSE(TrouverCours(5 * SC));
  EXPECT_EQ(TableCours.NumeroCourant(), A);
  EXPECT_EQ(ChercherCours(2 * SC), B);
  EXPECT_EQ(IdentCours(B), static_cast<int32_t>(2 * SC));
  EXPECT_EQ(TableCours.NumeroCourant(), A);

  EmpilerCoursCourant();
  ASSERT_TRUE(TrouverCours(2 * SC));
  EXPECT_EQ(TableCours.NumeroCourant(), B);
  DepilerCoursCourant();
  EXPECT_EQ(TableCours.NumeroCourant(), A);

  std::vector<uint32_t> Vus;
  EXPECT_FALSE(ParcourirCours(NoterCours, &Vus));
  EXPECT_EQ(Vus, (std::vector<uint32_t>{A, B}));
}

// The state that wins when the pieces' states are merged; a tie gives the second.
TEST_F(TEssaiCours, LEtatPrioritaire) {
  struct TypeCas {
    TypeEtatCours A, B, Attendu;
  };
  const TypeCas Cas[] = {
      {EC_Impose, EC_TjsPose, EC_TjsPose}, {EC_Pose, EC_Pose, EC_Pose},       {EC_Echec, EC_APoser, EC_Echec},
      {EC_APoser, EC_Pose, EC_APoser},     {EC_NonPlacable, EC_Impose, EC_Impose}, {EC_TjsPose, EC_Impose, EC_TjsPose},
  };
  for (const TypeCas& C : Cas) EXPECT_EQ(StatutCoursPrioritaire(C.A, C.B), C.Attendu) << int(C.A) << " " << int(C.B);
  EXPECT_EQ(NomsEtatsCours[EC_TjsPose], "TjsPose");
  EXPECT_EQ(NomsEtatsCours[EC_APoser], "APoser");
}

// The lock from the weeks, and the weeks in effect: the placed weeks of a placed course.
TEST_F(TEssaiCours, LeVerrouEtLeDomaineEffectif) {
  Charger();
  const TypeDomaineHebdomadaire Vide{}, S1a4 = TypeDomaineHebdomadaire::Semaines(1, 4),
                                       S5 = TypeDomaineHebdomadaire::Semaines(5, 5);
  struct TypeCas {
    const char* Nom;
    uint8_t Genre, Etat;
    TypeDomaineHebdomadaire Semaines, Placees;
    uint8_t VerrouAvant, Verrou;
    TypeDomaineHebdomadaire Effectif;
  };
  const TypeCas Cas[] = {
      {"sans semaines", GC_Simple, EC_Pose, Vide, S1a4, 0, 1, S1a4},
      {"place", GC_Simple, EC_Pose, S1a4, S5, 0, 1, S5},
      {"place sans semaines placees", GC_Simple, EC_TjsPose, S1a4, Vide, 0, 1, Vide},
      {"a poser", GC_Simple, EC_APoser, S1a4, S5, 0, 1, S1a4},
      {"piece sans parent garde le sien", GC_Piece, EC_Pose, S1a4, S5, 0, 0, S5},
      {"piece sans parent garde le sien (1)", GC_Piece, EC_Echec, S1a4, Vide, 1, 1, S1a4},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    InitialiserCours();
    TypeCours& L = TableCours.Ligne();
    L.GenreCours = C.Genre;
    L.Etat = C.Etat;
    L.Semaines = C.Semaines;
    L.SemainesPlacees = C.Placees;
    L.Verrou = C.VerrouAvant;
    ASSERT_TRUE(TableCours.Inserer());
    CalculerVerrouCoursCourant();
    EXPECT_EQ(TableCours.Ligne().Verrou, C.Verrou);
    EXPECT_EQ(DomaineEffectifCoursCourant(), C.Effectif);
  }
}

// Every write-through of a course stamps it, unless the stamping is suspended (nested).
TEST_F(TEssaiCours, LeMarquageDesCoursEcrits) {
  Charger();
  const uint32_t C = Creer();
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  TableCours.Ligne().ModifieLe = 1.0;
  EcrireChaineCourte(TableCours.Ligne().ModifiePar, "");
  ASSERT_TRUE(XiModifier(TableCours.Magasin()));

  Droits.Code = "DUP";
  SuspendreMarquageCours(false);
  SuspendreMarquageCours(false);
  SuspendreMarquageCours(true);
  ASSERT_TRUE(TableCours.Modifier(SC));
  EXPECT_EQ(TableCours.Ligne().ModifieLe, 1.0);
  EXPECT_EQ(Texte(TableCours.Ligne().ModifiePar), "");
  SuspendreMarquageCours(true);
  SuspendreMarquageCours(true);  // never below none
  EXPECT_FALSE(MarquageCoursSuspendu());

  EmpilerCommande(CM_CASSER_COURS);
  EmpilerCommande(CM_RATTRAPER_SEANCES_COURS);
  ASSERT_TRUE(TableCours.Modifier(SC));
  DepilerCommande();
  DepilerCommande();
  EXPECT_GT(TableCours.Ligne().ModifieLe, 1.0);
  EXPECT_EQ(Texte(TableCours.Ligne().ModifiePar), "DUP");
  EXPECT_EQ(TableCours.Ligne().CommandeModification, CM_CASSER_COURS);
  // The store holds the stamp, not only the working record.
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  EXPECT_EQ(Texte(TableCours.Ligne().ModifiePar), "DUP");
  EXPECT_EQ(LireLE<uint32_t>(LignesFichier(".CRS", SC)[0].data() + D::CommandeModification), CM_CASSER_COURS);
}

// The filters and actions that the deletions of other tables walk the courses with, the sites'
// in-use check and the groupings' one.
TEST_F(TEssaiCours, LesFiltresEtLesCollectesDesCours) {
  Charger();
  Droits.CreerMatieres = true;
  ASSERT_TRUE(CreerMatiere("MATH", "Maths"));
  const uint32_t Maths = TableMatieres.NumeroCourant();
  ASSERT_TRUE(CreerMatiere("PHYS", "Physique"));
  const uint32_t Physique = TableMatieres.NumeroCourant();
  ASSERT_TRUE(CreerRegroupementCours("R1"));
  const uint32_t R1 = TableRegroupementsCours.NumeroCourant();
  ASSERT_TRUE(CreerRegroupementCours("R2"));
  ASSERT_TRUE(InstanceSites().CreerSite("Nord", 0));
  const uint32_t Nord = InstanceSites().SiteDeNom("Nord");
  const uint32_t TD = Typologie("TD");

  const uint32_t A = Creer([&](TypeCours& C) {
    C.Ponderation = 3;
    C.Ponderation2 = 5;
    C.Matiere = Maths;
    C.Regroupement = R1;
    C.Site = Nord;
  });
  const uint32_t B = Creer([&](TypeCours& C) {
    C.Ponderation = 5;
    C.Ponderation2 = 3;
    C.Typologie = TD;
  });
  // A split course whose pieces differ in subject, and one whose pieces differ only in settings.
  const auto Parent = [&](uint8_t Differences) {
    return Creer([&](TypeCours& C) {
      C.GenreCours = GC_Parent;
      C.Matiere = Maths;
      C.Differences = Differences;
    });
  };
  const auto Piece = [&](uint32_t DuParent, uint32_t Matiere) {
    const uint32_t F = Creer([&](TypeCours& C) {
      C.GenreCours = GC_Piece;
      C.Matiere = Matiere;
      C.Differences = 6;
    });
    EXPECT_TRUE(CreerRelationParenteCours(DuParent, F));
    return F;
  };
  const uint32_t P = Parent(6), P1 = Piece(P, Maths), P2 = Piece(P, Physique);
  const uint32_t Q = Parent(2), Q1 = Piece(Q, Maths);

  const auto Filtrer = [](TypeRoutineXi Filtre, void* Argument) {
    std::vector<uint32_t> Vus;
    XiParcourir(TableCours.Magasin(), 0, NoterCours, &Vus, Filtre, Argument, true);
    return Vus;
  };
  using V = std::vector<uint32_t>;
  ASSERT_TRUE(XiAllerA(TablePonderations.Magasin(), 3));
  struct TypeCasPonderation {
    uint32_t Options;
    V Attendu;
  };
  for (TypeCasPonderation C : {TypeCasPonderation{AvecPremierePonderation, {A}}, {AvecSecondePonderation, {B}},
                               {AvecPremierePonderation | AvecSecondePonderation, {A, B}}, {0, {}}})
    EXPECT_EQ(Filtrer(CoursAvecPonderation, &C.Options), C.Attendu) << C.Options;
  ASSERT_TRUE(XiAllerA(TableTypologiesCours.Magasin(), TD));
  EXPECT_EQ(Filtrer(CoursAvecTypologie, nullptr), V{B});
  ASSERT_TRUE(XiAllerA(TableRegroupementsCours.Magasin(), R1));
  EXPECT_EQ(Filtrer(CoursAvecRegroupement, nullptr), V{A});
  EXPECT_TRUE(RegroupementCourantUtilise());
  ASSERT_TRUE(TrouverRegroupementCours(2 * TailleLigneRegroupementCours));
  EXPECT_FALSE(RegroupementCourantUtilise());
  // The parent whose pieces teach another subject is not a course of the subject.
  ASSERT_TRUE(XiAllerA(TableMatieres.Magasin(), Maths));
  EXPECT_EQ(Filtrer(CoursDeLaMatiereCourante, nullptr), (V{A, P1, Q, Q1}));
  for (const auto& [Cours, Meme] : {std::pair{P, false}, {Q, true}, {P2, true}, {A, true}}) {
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    EXPECT_EQ(PiecesDeMemeMatiere(), Meme) << Cours;
    EXPECT_EQ(TableCours.NumeroCourant(), Cours);
  }

  // The walk by site, the collectors, the check that stops at a course outside the parents' set.
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), B));
  V Vus;
  EXPECT_FALSE(ParcourirCoursSi(Nord, NoterCours, &Vus));
  EXPECT_EQ(Vus, V{A});
  EXPECT_EQ(TableCours.NumeroCourant(), B);
  EXPECT_TRUE(SiteNommeParUnCours(Nord));
  {
    TypeEnsembleTrie Tous{}, Parents{}, SansSite{};
    ParcourirCours(CollecterCours, &Tous);
    ParcourirCours(CollecterCoursParent, &Parents);
    ParcourirCours(CollecterCoursSansSite, &SansSite);
    EXPECT_EQ(V(Tous.Elements, Tous.Elements + Tous.Nombre), (V{A, B, P, P1, P2, Q, Q1}));
    EXPECT_EQ(V(Parents.Elements, Parents.Elements + Parents.Nombre), (V{P, Q}));
    EXPECT_EQ(V(SansSite.Elements, SansSite.Elements + SansSite.Nombre), (V{B, P, P1, P2, Q, Q1}));
    // The pieces of P and P itself are within; Q1's parent is not.
    const auto Arret = [&Parents](uint32_t Cours) {
      EXPECT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
      return CoursParentHorsEnsemble(&Parents);
    };
    EnsembleRetirer(Q, Parents);
    EXPECT_FALSE(Arret(P1));
    EXPECT_FALSE(Arret(P));
    EXPECT_TRUE(Arret(Q1));
    EXPECT_TRUE(Arret(A));
    EnsembleLiberer(Tous);
    EnsembleLiberer(Parents);
    EnsembleLiberer(SansSite);
  }
  // Deleting the site gives its course no site, under the deletion's command.
  EXPECT_TRUE(InstanceSites().SupprimerSite(Nord));
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), A));
  EXPECT_EQ(TableCours.Ligne().Site, 0u);
  EXPECT_EQ(TableCours.Ligne().CommandeModification, 0x80300300u);
  EXPECT_FALSE(SiteNommeParUnCours(Nord));
}

// Deleting a weighting moves every course that names it, in either field, to the default weighting
// before its row goes: written through and stamped under the deletion, so that the next weighting
// created, which takes the freed row, names no course.
TEST_F(TEssaiCours, UnePonderationSupprimeeRenvoieSesCoursALaPonderationParDefaut) {
  Charger();
  const uint32_t Defaut = ChercherPonderationParDefaut();
  ASSERT_TRUE(CreerPonderation(40000));
  const uint32_t Supprimee = TablePonderations.NumeroCourant();
  const uint32_t IdentSupprimee = static_cast<uint32_t>(TablePonderations.Ligne().Ident);
  ASSERT_TRUE(CreerPonderation(44000));
  const uint32_t Autre = TablePonderations.NumeroCourant();
  struct TypeCas {
    uint32_t Avant1, Avant2, Apres1, Apres2;
    size_t Ecritures;
  };
  const TypeCas Cas[] = {
      {Supprimee, Defaut, Defaut, Defaut, 1},
      {Autre, Supprimee, Autre, Defaut, 1},
      {Supprimee, Supprimee, Defaut, Defaut, 2},
      {Autre, Autre, Autre, Autre, 0},
  };
  std::vector<uint32_t> Numeros;
  for (const TypeCas& C : Cas) Numeros.push_back(Creer([&](TypeCours& R) {
    R.Ponderation = C.Avant1;
    R.Ponderation2 = C.Avant2;
  }));
  Oublier();

  EXPECT_TRUE(ExecuterCommandeModification(CM_SUPPRIMER_PONDERATION, IdentSupprimee, 0, nullptr));
  std::vector<std::pair<uint8_t, uint32_t>> Attendus;
  for (size_t i = 0; i < std::size(Cas); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Numeros[i]));
    EXPECT_EQ(TableCours.Ligne().Ponderation, Cas[i].Apres1);
    EXPECT_EQ(TableCours.Ligne().Ponderation2, Cas[i].Apres2);
    if (Cas[i].Ecritures > 0) {
      EXPECT_EQ(TableCours.Ligne().CommandeModification, CM_SUPPRIMER_PONDERATION);
    }
    for (size_t e = 0; e < Cas[i].Ecritures; ++e)
      Attendus.emplace_back(static_cast<uint8_t>(OperationModification), static_cast<uint32_t>(TableCours.Ligne().Ident));
  }
  std::sort(Attendus.begin(), Attendus.end());
  std::vector<std::pair<uint8_t, uint32_t>> Vus = Ordres(CT_CRS);
  std::sort(Vus.begin(), Vus.end());
  EXPECT_EQ(Vus, Attendus);
  // The courses moved before the weighting went.
  ASSERT_FALSE(Serveur.Ordres.empty());
  EXPECT_EQ(Serveur.Ordres.back().Table, CT_PON + 1);
  EXPECT_EQ(Serveur.Ordres.back().Operation, OperationSuppression);

  // The next weighting takes the freed row; no course follows it, in memory or once read again.
  ASSERT_TRUE(CreerPonderation(49000));
  EXPECT_EQ(TablePonderations.NumeroCourant(), Supprimee);
  RelireSansOublier();
  const uint32_t DefautRelu = ChercherPonderationParDefaut();
  ASSERT_NE(DefautRelu, 0u);
  for (const TypeVueCours& V : Cours())
    for (const uint32_t P : {V.Ponderation, V.Ponderation2}) {
      ASSERT_TRUE(XiAllerA(TablePonderations.Magasin(), P));
      EXPECT_NE(TablePonderations.Ligne().Valeur, 49000u) << V.Ident;
    }
}

}  // namespace essai_cours
