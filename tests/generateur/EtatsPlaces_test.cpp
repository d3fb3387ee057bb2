// The place-state words, the shared grid of the current resource, the slot-state grid of one
// resource and the compatibility of two resources built on it, on the generator's unit base.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/resources/CompatibilitesRessources.h"
#include "model/resources/Cours.h"
#include "model/resources/EtatsPlacesRessource.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/RelationsCours.h"
#include "tests/generateur/BaseUniteEssai.h"

namespace {

using essai_generateur::TEssaiBaseUnite;

TEST(EtatsPlaces, LeMotGardeSesVingtSixBitsEtNePoseBEtDQuAvecAEtC) {
  EXPECT_EQ(CoderEtatPlace(false, true, true, true, 5), 0x18000005u);
  uint32_t Valeur = 0;
  bool A = true, B = true, C = false, D = false;
  EXPECT_TRUE(DecoderEtatPlace(0x18000005u, Valeur, A, B, C, D));
  EXPECT_EQ(Valeur, 5u);
  EXPECT_FALSE(A);
  EXPECT_FALSE(B);
  EXPECT_TRUE(C);
  EXPECT_TRUE(D);
  EXPECT_EQ(CoderEtatPlace(true, true, false, false, 0xFC000007u), 0x60000007u);
  // B and D stored without A and C (another writer's word) are read as clear.
  EXPECT_FALSE(DecoderEtatPlace(0x28000001u, Valeur, A, B, C, D));
  EXPECT_FALSE(B);
}

TEST(EtatsPlaces, LesTableauxDeMotsEtDeBitsSuiventLaGrilleEtSeLiberentANul) {
  uint32_t* Mots = AllouerMotsPlaces();
  uint32_t* Copie = AllouerMotsPlaces();
  uint32_t* Bits = AllouerBitsPlaces();
  ASSERT_TRUE(Mots && Copie && Bits);
  EXPECT_EQ(Mots[DernierePlace], 0u);
  EXPECT_EQ(Bits[NombreMotsPlaces - 1], 0u);
  Mots[0] = 7;
  Mots[DernierePlace] = 9;
  CopierMotsPlaces(Mots, Copie);
  EXPECT_EQ(Copie[DernierePlace], 9u);
  ViderMotsPlaces(Mots);
  EXPECT_EQ(Mots[0], 0u);
  Bits[NombreMotsPlaces - 1] = 1;
  ViderBitsPlaces(Bits);
  EXPECT_EQ(Bits[NombreMotsPlaces - 1], 0u);
  LibererMotsPlaces(Mots);
  LibererMotsPlaces(Copie);
  LibererBitsPlaces(Bits);
  EXPECT_EQ(Mots, nullptr);
  EXPECT_EQ(Bits, nullptr);
  ViderMotsPlaces(Mots);  // nothing for none
  ViderBitsPlaces(Bits);
}

// The unit base, a teacher PR900 with nothing, and a week domain W (weeks 1 to 4).
class TEssaiEtatsPlaces : public TEssaiBaseUnite {
 protected:
  void SetUp() override {
    TEssaiBaseUnite::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(PR900 = NouvelleRessource(GR_Professeur, "PR900"), 0u);
    ASSERT_GE(NombrePlaces, 8);
    Grille.assign(static_cast<size_t>(NombrePlaces), 0xDEADBEEFu);
  }

  // A new course of Duree places at Place, placed on the weeks Placees, joined to each resource of
  // Ressources over Semaines (while it is not placed, so that no clash refuses them); its record.
  static uint32_t CoursPose(int32_t Place, int32_t Duree, const TypeDomaineHebdomadaire& Placees,
                            std::initializer_list<uint32_t> Ressources,
                            const TypeDomaineHebdomadaire& Semaines = DomaineToutesSemaines) {
    const uint32_t C = NouveauCours();
    ModifierCours(C, [](TypeCours& L) {
      L.Place = PlaceNonPlacee;
      L.Etat = EC_APoser;
    });
    for (uint32_t R : Ressources) EXPECT_NE(Joindre(C, R, Semaines), 0u);
    ModifierCours(C, [&](TypeCours& L) {
      L.Place = Place;
      L.Duree = Duree;
      L.SemainesPlacees = Placees;
      L.Etat = EC_Pose;
    });
    return C;
  }
  // An unavailability row of resource R as it stands, around the maintenance that would reshape it.
  static void IndisponibiliteBrute(uint32_t R, uint8_t Genre, uint32_t Debut, uint32_t Fin,
                                   const TypeDomaineHebdomadaire& Semaines) {
    TRetourPosition Retour(TableIndisponibilitesRessources);
    TypeIndisponibilite& I = TableIndisponibilitesRessources.Ligne();
    I = TypeIndisponibilite{};
    I.Element = R;
    I.Genre = Genre;
    I.PlaceDebut = Debut;
    I.PlaceFin = Fin;
    I.Domaine = Semaines;
    ASSERT_TRUE(TableIndisponibilitesRessources.Inserer());
  }
  // The slot-state grid of resource R over W.
  const std::vector<uint32_t>& Etats(uint32_t R, const TypeDomaineHebdomadaire& Semaines = W) {
    TRetourPosition Retour(TableRessources);
    EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), R));
    CalculerEtatsPlacesRessource(Semaines, Grille.data());
    return Grille;
  }

  static constexpr TypeDomaineHebdomadaire W = TypeDomaineHebdomadaire::Semaines(1, 4);
  uint32_t PR900 = 0;
  std::vector<uint32_t> Grille;
};

TEST_F(TEssaiEtatsPlaces, LesIndisponibilitesDonnentLesDrapeauxDeLaPlace) {
  EXPECT_EQ(Etats(PR900), std::vector<uint32_t>(Grille.size(), 0u)) << "nothing: every word 0";

  ASSERT_TRUE(SaisirIndisponibilite(PR900, CT_IRS, 0, GenreIndispoStricte, W, 0));
  ASSERT_TRUE(SaisirIndisponibilite(PR900, CT_IRS, 1, GenreIndispoStricte, Semaines(3, 10), 1));
  ASSERT_TRUE(SaisirIndisponibilite(PR900, CT_IRS, 3, GenreIndispoPreference, DomaineToutesSemaines, 3));
  ASSERT_TRUE(SaisirIndisponibilite(PR900, CT_IRS, 4, GenreIndispoPreference, Semaines(4, 4), 4));
  // Kind 0 under kind 1 on the same weeks: kind 1 alone counts.
  IndisponibiliteBrute(PR900, GenreIndispoStricte, 2, 2, W);
  IndisponibiliteBrute(PR900, GenreIndispoPreference, 2, 2, W);
  // Kind 0 partly under kind 1: what is left of it is some weeks only.
  IndisponibiliteBrute(PR900, GenreIndispoStricte, 5, 5, Semaines(1, 2));
  IndisponibiliteBrute(PR900, GenreIndispoPreference, 5, 5, W);
  const uint32_t A = EtatPlaceA, B = EtatPlaceB, C = EtatPlaceC, D = EtatPlaceD;
  const std::vector<uint32_t>& G = Etats(PR900);
  EXPECT_EQ(G[0], A | B);
  EXPECT_EQ(G[1], A);
  EXPECT_EQ(G[2], A | B);
  EXPECT_EQ(G[3], C | D);
  EXPECT_EQ(G[4], C);
  EXPECT_EQ(G[5], A | C);
  EXPECT_EQ(G[6], 0u);
  // A row outside the weeks asked counts for nothing.
  EXPECT_EQ(Etats(PR900, Semaines(20, 30))[1], 0u);
}

TEST_F(TEssaiEtatsPlaces, LesCoursPosesDonnentLeurNumeroEtDeuxCoursLaValeurPleine) {
  const uint32_t Un = CoursPose(6, 2, W, {PR900});
  const uint32_t Deux = CoursPose(7, 1, Semaines(4, 4), {PR900});
  const uint32_t Dernier = CoursPose(DernierePlace, 3, W, {PR900});
  CoursPose(2, 1, Semaines(5, 8), {PR900});                 // placed on other weeks
  CoursPose(3, 1, W, {PR900}, Semaines(5, 8));              // its row on other weeks
  const uint32_t NonPose = CoursPose(4, 1, W, {PR900});
  ModifierCours(NonPose, [](TypeCours& L) { L.Etat = EC_APoser; });
  const uint32_t Parent = CoursPose(5, 1, W, {PR900});
  ModifierCours(Parent, [](TypeCours& L) { L.GenreCours = GC_Parent; });
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Deux));
  const uint32_t CoursAvant = TableCours.NumeroCourant(), RelationAvant = TableRelationsCours.NumeroCourant();

  const std::vector<uint32_t>& G = Etats(PR900);
  EXPECT_EQ(G[6], Un);
  EXPECT_EQ(G[7], ValeurPlusieursCours);
  EXPECT_EQ(G[static_cast<size_t>(DernierePlace)], Dernier) << "a course past the grid stops at its last place";
  for (size_t p : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(G[p], 0u) << "place " << p;
  EXPECT_EQ(TableCours.NumeroCourant(), CoursAvant);
  EXPECT_EQ(TableRelationsCours.NumeroCourant(), RelationAvant);

  // The flags of a place stay under its course.
  ASSERT_TRUE(SaisirIndisponibilite(PR900, CT_IRS, 6, GenreIndispoStricte, Semaines(1, 1), 6));
  EXPECT_EQ(Etats(PR900)[6], EtatPlaceA | Un);
}

// The shared grid of a room standing for three rooms (ETAGE1 over S101 to S103): at a place free in
// week 5 and 6, courses in S101 and S102 in week 5 and one in S103 in week 6.
TEST_F(TEssaiEtatsPlaces, UnGroupeDeSallesCompteSesSallesOccupeesEtResumeLeMaximum) {
  const uint32_t Etage = Ressource("ETAGE1"), S101 = Ressource("S101"), S102 = Ressource("S102"),
                 S103 = Ressource("S103");
  ASSERT_TRUE(Etage && S101 && S102 && S103);
  ModifierRessource(Etage, [](TypeRessource& L) { L.NombreSalles = 3; });
  const TypeDomaineHebdomadaire Deux = Semaines(5, 6);
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Etage));
  CalculerEtatsPlacesDomaine(false, Deux);
  int32_t p = 0;
  while (p < NombrePlaces && (EtatsPlaces->Semaine(0)[p] & MasqueValeurPlace) != 0) ++p;
  ASSERT_LT(p, NombrePlaces) << "no free place in weeks 5 and 6";
  const uint32_t Cours101 = CoursPose(p, 1, Semaines(5, 5), {S101});
  CoursPose(p, 1, Semaines(5, 5), {S102});
  CoursPose(p, 1, Semaines(6, 6), {S103});
  ASSERT_TRUE(SaisirIndisponibilite(Etage, CT_IRS, static_cast<uint32_t>(p), GenreIndispoPreference,
                                    Semaines(6, 6), static_cast<uint32_t>(p)));

  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Etage));
  CalculerEtatsPlacesDomaine(true, Deux);
  EXPECT_EQ(EtatsPlaces->Semaine(5)[p], 2u);
  EXPECT_EQ(EtatsPlaces->Semaine(6)[p], EtatPlaceA | 1u);
  EXPECT_EQ(EtatsPlaces->Semaine(0)[p], EtatPlaceC | 2u) << "kind 0 on one week of two: C without D";

  // A caller's marking is told to count for a room group, the unavailabilities walked or not.
  static std::vector<bool> Comptages;
  Comptages.clear();
  CalculerEtatsPlacesDomaine(true, Deux, [](bool Comptage) { Comptages.push_back(Comptage); });
  CalculerEtatsPlacesDomaine(false, Deux, [](bool Comptage) { Comptages.push_back(Comptage); });
  EXPECT_EQ(Comptages, (std::vector<bool>{true, true}));
  EXPECT_EQ(EtatsPlaces->Semaine(5)[p], 0u) << "the caller marked nothing";
  CalculerEtatsPlacesDomaine(true, Deux);

  // The slot-state grid of the room group is that summary; the shared grid it held is put back.
  const uint32_t* const Partagee = EtatsPlaces->Semaine(0);
  const std::vector<uint32_t>& G = Etats(Etage, Deux);
  EXPECT_EQ(G[static_cast<size_t>(p)], EtatPlaceC | 2u);
  EXPECT_EQ(EtatsPlaces->Semaine(0), Partagee);
  EXPECT_EQ(EtatsPlaces->Semaine(5)[p], 2u);

  // An ordinary resource leaves the summary alone, and the courses of its rooms are not its own.
  ASSERT_TRUE(SaisirIndisponibilite(S101, CT_IRS, static_cast<uint32_t>(p), GenreIndispoStricte, Deux,
                                    static_cast<uint32_t>(p)));
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), S101));
  CalculerEtatsPlacesDomaine(true, Deux);
  EXPECT_EQ(EtatsPlaces->Semaine(0)[p], 0u);
  EXPECT_EQ(EtatsPlaces->Semaine(6)[p], EtatPlaceA | EtatPlaceB);
  EXPECT_EQ(EtatsPlaces->Semaine(5)[p], EtatPlaceA | EtatPlaceB | Cours101);
}

// R2 busy at place 2 in week 3 only; R1 with a course at place 2 over weeks 1 to 4, R1b over 5 to 8.
TEST_F(TEssaiEtatsPlaces, DeuxRessourcesSontIncompatiblesQuandUnCoursTombeSurLAutre) {
  const uint32_t R1 = NouvelleRessource(GR_Professeur, "PR901"), R1b = NouvelleRessource(GR_Professeur, "PR902");
  ASSERT_TRUE(R1 && R1b);
  CoursPose(2, 2, Semaines(3, 3), {PR900});
  CoursPose(1, 2, W, {R1});
  CoursPose(2, 1, Semaines(5, 8), {R1b});
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), PR900));
  EXPECT_FALSE(RessourcesCompatibles(R1, PR900));
  EXPECT_TRUE(RessourcesCompatibles(R1b, PR900));
  EXPECT_TRUE(RessourcesCompatibles(PR900, R1b));
  EXPECT_EQ(TableRessources.NumeroCourant(), PR900);

  // A course not placed clashes when the other takes part in it on its weeks.
  const uint32_t R3 = NouvelleRessource(GR_Professeur, "PR903");
  ASSERT_NE(R3, 0u);
  const uint32_t NonPose = CoursPose(0, 1, Semaines(10, 12), {R3, R1b}, Semaines(10, 12));
  ModifierCours(NonPose, [](TypeCours& L) {
    L.Place = PlaceNonPlacee;
    L.Etat = EC_APoser;
  });
  EXPECT_FALSE(RessourcesCompatibles(R3, R1b));
  EXPECT_TRUE(RessourcesCompatibles(R3, PR900));

  // A resource's unavailabilities against the other's placed courses; a part is judged by its class.
  const uint32_t Classe = Ressource("6e A"), Partie = Ressource("6e A G1");
  ASSERT_TRUE(Classe && Partie);
  ASSERT_TRUE(SaisirIndisponibilite(Classe, CT_IRS, 3, GenreIndispoPreference, Semaines(3, 4), 3));
  EXPECT_FALSE(DisponibilitesCompatibles(Classe, PR900));
  EXPECT_FALSE(DisponibilitesCompatibles(Partie, PR900));
  EXPECT_TRUE(DisponibilitesCompatibles(Partie, R1)) << "R1 takes places 1 and 2 only";
  EXPECT_TRUE(DisponibilitesCompatibles(PR900, Classe));
}

// As the server runs it: two classes of no common group that share a placed course cannot be linked.
TEST_F(TEssaiEtatsPlaces, UnLienDePartiesRefuseUnCoursPoseEnCommun) {
  const uint32_t X = NouvelleRessource(GR_Classe, "CLX"), Y = NouvelleRessource(GR_Classe, "CLY");
  ASSERT_TRUE(X && Y);
  EXPECT_EQ(CompatibiliteLienPartie(X, Y), CL_Compatibles);
  CoursPose(5, 1, Semaines(1, 30), {X, Y});
  EXPECT_EQ(CompatibiliteLienPartie(X, Y), CL_CoursCommun);
  EXPECT_EQ(CompatibiliteLienPartie(Y, X), CL_CoursCommun);
}

// A user ABC who may or may not manage the rooms of protected courses.
class TDroitsABC : public TDroitsServeur {
 public:
  std::string CodeUtilisateurCourant() override { return "ABC"; }
  bool PeutGererSallesDesCoursProteges() override { return Gerer; }
  bool Gerer = false;
};

// Whether ABC may change the places of a room or a teacher in a course, as the room (protected by
// its owner SPR) and the course (its access limited by SPR) are refused to ABC or not.
TEST_F(TEssaiEtatsPlaces, LesPlacesSeModifientSelonLesAccesDeLaSalleEtDuCours) {
  TDroitsABC Droits;
  IDroitsRequete* const Avant = EnregistrerDroitsRequete(&Droits);
  const uint32_t Salle = Ressource("S101");
  ASSERT_NE(Salle, 0u);
  const uint32_t Cours = CoursPose(0, 1, W, {Salle, PR900});
  struct TypeCas {
    bool SalleRefusee, CoursRefuse, Gerer;
    bool SalleModifiable, CoursModifiablePourSalle, ProfesseurModifiable;
  };
  const TypeCas Cas[] = {
      {false, false, false, true, true, true},  {true, false, true, false, true, true},
      {false, true, false, false, false, false}, {false, true, true, true, true, false},
      {true, true, true, false, false, false},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(testing::Message() << "room refused " << C.SalleRefusee << ", course refused " << C.CoursRefuse
                                    << ", manages " << C.Gerer);
    ModifierRessource(Salle, [&](TypeRessource& L) { L.Protection = C.SalleRefusee; });
    ModifierCours(Cours, [&](TypeCours& L) { L.ModeAcces = C.CoursRefuse; });
    Droits.Gerer = C.Gerer;
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Salle));
    EXPECT_EQ(PlacesRessourceCouranteModifiables(), C.SalleModifiable);
    EXPECT_EQ(PlacesCoursModifiablesPourRessource(), C.CoursModifiablePourSalle);
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), PR900));
    EXPECT_EQ(PlacesRessourceCouranteModifiables(), C.ProfesseurModifiable);
    EXPECT_EQ(RessourceBloqueCoursCourant(Salle), !C.CoursModifiablePourSalle);
    EXPECT_EQ(TableRessources.NumeroCourant(), PR900);
  }
  EXPECT_FALSE(RessourceBloqueCoursCourant(0xFFFFFFu)) << "no such resource";
  EnregistrerDroitsRequete(Avant);
}

}  // namespace
