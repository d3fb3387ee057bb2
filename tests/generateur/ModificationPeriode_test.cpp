// The period change of courses on the unit base, through the engine the server registers: the
// payload's bytes and its malformed forms, the family's codes, the check's verdicts with the row put
// back, and the change of a course's weeks with its re-placement and its resource rows.
#include "model/placement/ModificationPeriode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/VerificationBase.h"
#include "model/placement/MoteurPlacement.h"
#include "model/resources/DomaineCourant.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/JoursOuvres.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsRessources.h"
#include "tests/generateur/CoursFractionnesEssai.h"
#include "tests/model/OctetsEssai.h"

namespace essai_ModificationPeriode {

using TypeDomaine = TypeDomaineHebdomadaire;
using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;

Octets Hexa(std::string_view Texte) {
  Octets R;
  for (size_t i = 0; i + 1 < Texte.size(); i += 2)
    R.push_back(static_cast<uint8_t>(std::stoul(std::string(Texte.substr(i, 2)), nullptr, 16)));
  return R;
}

int NombreDe(const TypeDomaine& D) {
  return TMethodesDomaine::NombreSemaines(D);
}

// A sorted set of course records freed with its holder.
struct TListe {
  TypeEnsembleTrie E;
  explicit TListe(std::initializer_list<uint32_t> Valeurs = {}) {
    EnsembleInitialiser(E);
    for (const uint32_t V : Valeurs) EnsembleAjouter(V, E);
  }
  ~TListe() { EnsembleLiberer(E); }
  TListe(const TListe&) = delete;
  TListe& operator=(const TListe&) = delete;
  std::vector<uint32_t> Valeurs() const { return {E.Elements, E.Elements + E.Nombre}; }
};

class TEssaiModificationPeriode : public essai_generateur::TEssaiCoursFractionnes {
 protected:
  void SetUp() override {
    TEssaiCoursFractionnes::SetUp();
    FMoteurAvant = EnregistrerPlacementCours(&Moteur);
    FDomaineAvant = DomaineCourant;
    FVerrouAvant = ParametresBase->DomaineVerrouillage();
    DomaineCourant = DomaineToutesSemaines;
    P1 = NouvelleRessource(GR_Professeur, "PLA");
    P2 = NouvelleRessource(GR_Professeur, "PLB");
    ASSERT_NE(P1, 0u);
    ASSERT_NE(P2, 0u);
    ASSERT_GE(NombrePlacesParJour, 4);
  }
  void TearDown() override {
    EXPECT_EQ(NiveauTraitementCours(), 0u);
    ParametresBase->SetDomaineVerrouillage(FVerrouAvant);
    DomaineCourant = FDomaineAvant;
    EnregistrerPlacementCours(FMoteurAvant);
    TEssaiCoursFractionnes::TearDown();
  }

  // A new simple course of Duree places over S wanting NombreSemaines of them (all when 0), held by
  // Ressources over S; placed at Place over Placees in Etat, or not placed (Place `PlaceNonPlacee`;
  // a fixed course's placed weeks are then its weeks, a floating one's none).
  static uint32_t NouveauCoursDe(int32_t Place, int32_t Duree, const TypeDomaine& S,
                                 const TypeDomaine& Placees, std::vector<uint32_t> Ressources,
                                 bool Flottant = false, int32_t NombreSemaines = 0, uint8_t Etat = EC_Pose) {
    const uint32_t C = NouveauCours();
    for (const uint32_t R : Ressources) EXPECT_NE(Joindre(C, R, S), 0u);
    const bool Pose = Place != PlaceNonPlacee;
    ModifierCours(C, [&](TypeCours& L) {
      L.Duree = Duree;
      L.Semaines = S;
      L.SemainesPlacees = Pose ? Placees : (Flottant ? TypeDomaine{} : S);
      L.NombreSemaines = NombreSemaines > 0 ? NombreSemaines : NombreDe(Flottant ? Placees : S);
      L.Flottant = Flottant ? 1 : 0;
      L.Etat = Pose ? Etat : static_cast<uint8_t>(EC_APoser);
      L.Place = Place;
      L.PlaceReference = Place;
    });
    return C;
  }

  static TypeModificationPeriodeCours Enregistrement() {
    TypeModificationPeriodeCours P{};
    P.PlaceCible = PlaceNonPlacee;
    return P;
  }

  // The change of the courses through the routine, its lists kept.
  bool Modifier(const TypeModificationPeriodeCours& P, std::initializer_list<uint32_t> Cours) {
    Serveur.Ordres.clear();
    Serveur.Reponses.clear();
    Demandes = std::make_unique<TListe>(Cours);
    NonModifies = std::make_unique<TListe>();
    return ModifierPeriodeCours(P, Demandes->E, NonModifies->E);
  }

  // Every course and relation row as bytes, the evaluation fields left out.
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

  // A floating family over 1-20 taught by a teacher of its own (free of the families before), who may
  // not come at place 3 on week 7: a piece placed at place 3 over 1-6 and 8, an unplaced piece wanting
  // week 7. With PlaceCinqInterdite the teacher may never come at place 5 either.
  uint32_t FamilleFlottante(const std::string& NomProf, bool PlaceCinqInterdite, uint32_t& Prof) {
    Prof = NouvelleRessource(GR_Professeur, NomProf);
    EXPECT_NE(Prof, 0u);
    const uint32_t C = NouveauCoursDe(3, 1, Semaines(1, 20), Semaines(1, 5), {Prof}, true, 5);
    EXPECT_TRUE(SaisirIndisponibilite(Prof, CT_IRS, 3, GenreIndispoStricte, Semaines(7, 7), 3));
    if (PlaceCinqInterdite) {
      EXPECT_TRUE(SaisirIndisponibilite(Prof, CT_IRS, 5, GenreIndispoStricte, Semaines(1, 52), 5));
    }
    TypeModificationPeriodeCours Q = Enregistrement();
    Q.SemainesPlaceesAjoutees = Semaines(6, 8);
    EXPECT_TRUE(Modifier(Q, {C}));
    return C;
  }

  TMoteurPlacement Moteur;
  uint32_t P1 = 0, P2 = 0;
  std::unique_ptr<TListe> Demandes, NonModifies;

 private:
  IPlacementCours* FMoteurAvant = nullptr;
  TypeDomaine FDomaineAvant;
  TypeDomaine FVerrouAvant;
};

// ---- The payload ----

// Weeks 1-3 added, 8 removed, 52 placed, 9-16 unplaced; reserved bytes dirty in memory.
TypeModificationPeriodeCours EnregistrementType() {
  TypeModificationPeriodeCours P{};
  P.SemainesAjoutees = TypeDomaine::Semaines(1, 3);
  P.SemainesRetirees = TypeDomaine::Semaines(8, 8);
  P.SemainesPlaceesAjoutees = TypeDomaine::Semaines(52, 52);
  P.SemainesPlaceesRetirees = TypeDomaine::Semaines(9, 16);
  P.SansSemainesPlacees = 1;
  P.Reserve1[0] = 0xAA, P.Reserve1[1] = 0xBB, P.Reserve1[2] = 0xCC;
  P.NombreSemaines = 7;
  P.RetirerDesRessources = 1;
  P.EtatsModifiables = 0x22;
  P.IgnorerJoursFeries = 1;
  P.Reserve2 = 0xDD;
  P.PlaceCible = 300;
  return P;
}
const Octets OctetsEnregistrementType = Hexa(
    "0E000000000000"
    "00010000000000"
    "00000000000010"
    "00FE0100000000"
    "01"
    "000000"
    "07000000"
    "01"
    "22"
    "01"
    "00"
    "2C010000");

TypeChangementPeriodeRessource ChangementType() {
  TypeChangementPeriodeRessource C{};
  C.SemainesAjout = TypeDomaine::Semaines(1, 1);
  C.SemainesRetrait = TypeDomaine::Semaines(50, 52);
  C.CreerRelation = 1;
  C.ForcerRetrait = 1;
  C.Reserve[1] = 0x77;
  C.NombreCoursModifies = 5;
  return C;
}
const Octets OctetsChangementType = Hexa(
    "02000000000000"
    "0000000000001C"
    "01"
    "00"
    "01"
    "000000"
    "05000000");

TEST_F(TEssaiModificationPeriode, LesDeuxEnregistrementsEtLeursListesOntLeursOctets) {
  const uint32_t A = NouveauCours(), B = NouveauCours();
  const Octets IdA = LE32(IdentCours(A)), IdB = LE32(IdentCours(B));
  TListe Demandees{A, B}, Aucune;
  EXPECT_EQ(EncoderModificationPeriode(EnregistrementType(), Demandees.E, Aucune.E),
            OctetsEnregistrementType + LE32(12) + LE32(2) + IdA + IdB + LE32(4) + LE32(0));
  // The lists as the courses that still exist: a course gone is left out.
  TListe AvecDisparu{B, 999999};
  EXPECT_EQ(EncoderChangementPeriode(ChangementType(), Aucune.E, AvecDisparu.E),
            OctetsChangementType + LE32(4) + LE32(0) + LE32(8) + LE32(1) + IdB);
}

TEST_F(TEssaiModificationPeriode, UnChargementRelitLEnregistrementEtLesCoursQuiExistent) {
  const uint32_t A = NouveauCours();
  // Bits 0 and 53 to 55 of each week set stand for no week, and a reserved byte holds nothing.
  Octets Enr = OctetsEnregistrementType;
  Enr[0] |= 0x01, Enr[6] |= 0xE0, Enr[27] |= 0xE0, Enr[30] = 0x55;
  const Octets Donnees =
      Enr + LE32(12) + LE32(2) + LE32(IdentCours(A)) + LE32(0x7FFFFFF0) + LE32(4) + LE32(0);
  TLecteurRequete Lecteur(Donnees.data(), static_cast<uint32_t>(Donnees.size()));
  TContexteModificationPeriode Contexte;
  ASSERT_TRUE(DecoderModificationPeriode(Lecteur, Contexte));
  TypeModificationPeriodeCours Attendu = EnregistrementType();
  std::memset(Attendu.Reserve1, 0, 3);
  Attendu.Reserve2 = 0;
  EXPECT_EQ(std::memcmp(&Contexte.Enregistrement, &Attendu, sizeof Attendu), 0);
  ASSERT_EQ(Contexte.CoursDemandes.Nombre, 1);
  EXPECT_EQ(Contexte.CoursDemandes.Elements[0], A);
  EXPECT_EQ(Contexte.CoursNonModifies.Nombre, 0);

  const Octets Changement =
      OctetsChangementType + LE32(8) + LE32(1) + LE32(IdentCours(A)) + LE32(4) + LE32(0);
  TLecteurRequete LecteurChangement(Changement.data(), static_cast<uint32_t>(Changement.size()));
  TContexteChangementPeriode ContexteChangement;
  ASSERT_TRUE(DecoderChangementPeriode(LecteurChangement, ContexteChangement));
  TypeChangementPeriodeRessource AttenduChangement = ChangementType();
  AttenduChangement.Reserve[1] = 0;
  EXPECT_EQ(std::memcmp(&ContexteChangement.Enregistrement, &AttenduChangement, sizeof AttenduChangement), 0);
  EXPECT_EQ(ContexteChangement.CoursDemandes.Nombre, 1);
}

TEST_F(TEssaiModificationPeriode, UneDemandeMalFormeeEstRefuseeSansRienChanger) {
  const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1});
  TypeModificationPeriodeCours P = Enregistrement();
  P.SemainesPlaceesRetirees = Semaines(1, 2);
  Octets Enr(sizeof P);
  std::memcpy(Enr.data(), &P, sizeof P);
  const Octets Id = LE32(IdentCours(C)), Vide = LE32(4) + LE32(0), Bloc = LE32(8) + LE32(1) + Id;
  struct TypeCas {
    const char* Quoi;
    Octets Donnees;
  };
  const TypeCas Cas[] = {
      {"aucune donnée", {}},
      {"enregistrement coupé", Octets(Enr.begin(), Enr.end() - 1)},
      {"enregistrement seul", Enr},
      {"première longueur coupée", Enr + Octets{8, 0}},
      {"première longueur négative", Enr + LE32(-8) + LE32(1) + Id + Vide},
      {"première longueur au-delà des données", Enr + LE32(40) + LE32(1) + Id + Vide},
      {"bloc sans compte", Enr + LE32(0) + Vide},
      {"compte que le bloc ne tient pas", Enr + LE32(8) + LE32(2) + Id + Id + Vide},
      {"compte négatif", Enr + LE32(8) + LE32(-1) + Id + Vide},
      {"second bloc absent", Enr + Bloc},
      {"seconde longueur négative", Enr + Bloc + LE32(-4) + LE32(0)},
      {"seconde longueur au-delà des données", Enr + Bloc + LE32(12) + LE32(0)},
  };
  const auto Avant = Lignes();
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    EXPECT_FALSE(Executer(CM_MODIFIER_PERIODE_COURS, 0, K.Donnees));
    EXPECT_TRUE(Serveur.Reponses.empty());
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(Lignes(), Avant);
  }
  // The same request well formed changes the course and answers.
  EXPECT_TRUE(Executer(CM_MODIFIER_PERIODE_COURS, 0, Enr + Bloc + Vide));
  EXPECT_EQ(Ligne(C).SemainesPlacees, Semaines(3, 10));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Code, CM_MODIFIER_PERIODE_COURS);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
  // The record as received, the course changed, none refused.
  EXPECT_EQ(Serveur.Reponses[0].Donnees, Enr + Bloc + Vide);
}

TEST_F(TEssaiModificationPeriode, LesCodesDeLaFamille) {
  const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1});
  const uint32_t IdProf = IdentRessource("PLA");
  const Octets Vide = LE32(4) + LE32(0), Bloc = LE32(8) + LE32(1) + LE32(IdentCours(C));
  const Octets Changement = OctetsChangementType;
  struct TypeCas {
    const char* Quoi;
    uint32_t Code, Valeur;
    Octets Donnees;
  };
  // A resource's change of period without its course or its resource, and a code the family does
  // not know, are refused unanswered, nothing changed.
  const TypeCas Cas[] = {
      {"aucun cours nommé", CM_CHANGER_PERIODE_COURS_COURANT, IdProf, Changement + Vide + Vide},
      {"cours disparu", CM_CHANGER_PERIODE_COURS_COURANT, IdProf,
       Changement + LE32(8) + LE32(1) + LE32(0x7FFFFFF0) + Vide},
      {"ressource inconnue, liste", CM_CHANGER_PERIODE_LISTE_COURS, 0x7FFFFFF0, Changement + Bloc + Vide},
      {"ressource inconnue, un cours", CM_CHANGER_PERIODE_COURS_COURANT, 0x7FFFFFF0, Changement + Bloc + Vide},
      {"autre code", 0x801C0100, 0, OctetsEnregistrementType + Bloc + Vide},
  };
  const auto Avant = Lignes();
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    EXPECT_FALSE(Executer(K.Code, K.Valeur, K.Donnees));
    EXPECT_TRUE(Serveur.Reponses.empty());
    EXPECT_EQ(Lignes(), Avant);
  }
}

// ---- The check ----

TEST_F(TEssaiModificationPeriode, LeVerdictDuControleEtLaLigneRemise) {
  ParametresBase->SetDomaineVerrouillage(Semaines(50, 52));
  // A fixed course placed over 1-10; a floating one over 1-20 wanting 6, placed over 1-6; a floating
  // one not placed over 1-10 wanting 3.
  enum TypeGenre { Fixe, Flottant, FlottantNonPlace, Impose };
  struct TypeCas {
    const char* Quoi;
    TypeGenre Genre;
    TypeModificationPeriodeCours D;
    TypeVerdictPeriode Verdict;
  };
  const auto D = [](auto&& Changer) {
    TypeModificationPeriodeCours P{};
    Changer(P);
    return P;
  };
  const TypeCas Cas[] = {
      {"rien demandé", Fixe, D([](auto&) {}), VP_RienAModifier},
      {"placées retirées hors du cours", Fixe,
       D([](auto& P) { P.SemainesPlaceesRetirees = Semaines(20, 30); }), VP_RienAModifier},
      {"une partie des placées retirée", Fixe, D([](auto& P) { P.SemainesPlaceesRetirees = Semaines(1, 2); }),
       VP_AModifier},
      {"toutes les placées retirées", Fixe, D([](auto& P) { P.SemainesPlaceesRetirees = Semaines(1, 52); }),
       VP_NombreImpossible},
      {"toutes retirées, d'autres ajoutées", Flottant, D([](auto& P) {
         P.SemainesPlaceesRetirees = Semaines(1, 6);
         P.SemainesPlaceesAjoutees = Semaines(7, 8);
       }),
       VP_AModifier},
      {"semaines ajoutées à un cours fixe", Fixe, D([](auto& P) { P.SemainesAjoutees = Semaines(11, 12); }),
       VP_Interdit},
      {"semaines ajoutées à un cours flottant", Flottant,
       D([](auto& P) { P.SemainesAjoutees = Semaines(21, 22); }), VP_AModifier},
      {"semaines verrouillées ajoutées", Flottant, D([](auto& P) { P.SemainesAjoutees = Semaines(49, 50); }),
       VP_Interdit},
      {"placées ajoutées dans ses semaines", Flottant,
       D([](auto& P) { P.SemainesPlaceesAjoutees = Semaines(7, 8); }), VP_AModifier},
      {"placées ajoutées hors de ses semaines", Flottant,
       D([](auto& P) { P.SemainesPlaceesAjoutees = Semaines(21, 22); }), VP_Interdit},
      {"placées ajoutées à un cours non placé", FlottantNonPlace,
       D([](auto& P) { P.SemainesPlaceesAjoutees = Semaines(1, 2); }), VP_Interdit},
      {"nombre relevé", FlottantNonPlace, D([](auto& P) { P.NombreSemaines = 8; }), VP_AModifier},
      {"nombre au-delà de ses semaines", FlottantNonPlace, D([](auto& P) { P.NombreSemaines = 11; }),
       VP_NombreImpossible},
      {"nombre d'un cours fixe sous ses semaines placées", Fixe, D([](auto& P) { P.NombreSemaines = 4; }),
       VP_NombreImpossible},
      {"nombre d'un cours fixe au-delà de ses semaines placées", Fixe, D([](auto& P) { P.NombreSemaines = 12; }),
       VP_NombreImpossible},
      {"nombre d'un cours fixe égal à ses semaines placées", Fixe,
       D([](auto& P) {
         P.SemainesPlaceesRetirees = Semaines(9, 10);
         P.NombreSemaines = 8;
       }),
       VP_AModifier},
      {"nombre inchangé", FlottantNonPlace, D([](auto& P) { P.NombreSemaines = 3; }), VP_RienAModifier},
      {"semaines retirées", FlottantNonPlace, D([](auto& P) { P.SemainesRetirees = Semaines(9, 10); }),
       VP_AModifier},
      {"semaines retirées sous le nombre", FlottantNonPlace,
       D([](auto& P) { P.SemainesRetirees = Semaines(1, 8); }), VP_NombreImpossible},
      {"toutes les semaines retirées", FlottantNonPlace,
       D([](auto& P) { P.SemainesRetirees = Semaines(1, 52); }), VP_NombreImpossible},
      {"semaines placées retirées des semaines", Flottant,
       D([](auto& P) { P.SemainesRetirees = Semaines(5, 6); }), VP_Interdit},
      {"semaines retirées d'un cours fixe", Fixe, D([](auto& P) { P.SemainesRetirees = Semaines(9, 10); }),
       VP_Interdit},
      {"imposé sans son état", Impose, D([](auto& P) { P.SemainesPlaceesRetirees = Semaines(1, 2); }),
       VP_Interdit},
      {"imposé avec son état", Impose, D([](auto& P) {
         P.SemainesPlaceesRetirees = Semaines(1, 2);
         P.EtatsModifiables = 1U << EC_Impose;
       }),
       VP_AModifier},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    uint32_t C = 0;
    switch (K.Genre) {
      case Fixe:
        C = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1});
        break;
      case Impose:
        C = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1}, false, 0, EC_Impose);
        break;
      case Flottant:
        C = NouveauCoursDe(2, 1, Semaines(1, 20), Semaines(1, 6), {P1}, true, 6);
        break;
      case FlottantNonPlace:
        C = NouveauCoursDe(PlaceNonPlacee, 1, Semaines(1, 10), {}, {P1}, true, 3);
        break;
    }
    ASSERT_NE(C, 0u);
    const auto Avant = Lignes();
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
    TypeModificationPeriodeCours Essai = K.D;
    EXPECT_EQ(EssayerModificationPeriode(Essai, 0), K.Verdict);
    // Mode 0 gives D back as it came; the row is put back whatever the verdict.
    EXPECT_EQ(std::memcmp(&Essai, &K.D, sizeof Essai), 0);
    EXPECT_EQ(TableCours.NumeroCourant(), C);
    EXPECT_EQ(Lignes(), Avant);
    EXPECT_EQ(TableCours.Ligne().SemainesPlacees, Ligne(C).SemainesPlacees);
  }
}

TEST_F(TEssaiModificationPeriode, LeControleRestreintLaDemandeAuCours) {
  const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 20), Semaines(1, 6), {P1}, true, 6);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  TypeModificationPeriodeCours D{};
  D.SemainesPlaceesRetirees = Semaines(5, 30);
  D.SemainesPlaceesAjoutees = Semaines(3, 8);
  D.SemainesAjoutees = Semaines(15, 25);
  EXPECT_EQ(EssayerModificationPeriode(D, 1), VP_AModifier);
  EXPECT_EQ(D.SemainesPlaceesRetirees, Semaines(5, 6));
  // The weeks it gave up may come back, placed again.
  EXPECT_EQ(D.SemainesPlaceesAjoutees, Semaines(5, 8));
  EXPECT_EQ(D.SemainesAjoutees, Semaines(21, 25));
  EXPECT_EQ(Ligne(C).SemainesPlacees, Semaines(1, 6));
}

// ---- The change ----

TEST_F(TEssaiModificationPeriode, UnEnregistrementVideNeFaitRien) {
  const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1});
  const auto Avant = Lignes();
  TypeModificationPeriodeCours P = Enregistrement();
  P.NombreSemaines = -4;
  EXPECT_TRUE(Modifier(P, {C}));
  EXPECT_TRUE(Serveur.Reponses.empty());
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(NonModifies->E.Nombre, 0);
  EXPECT_EQ(Lignes(), Avant);
}

TEST_F(TEssaiModificationPeriode, UnCoursImposeNeChangeQuAvecSonEtat) {
  struct TypeCas {
    uint8_t Etat, EtatsModifiables;
    bool Change;
  };
  const TypeCas Cas[] = {
      {EC_Impose, 0, false},
      {EC_Impose, 1U << EC_Impose, true},
      {EC_TjsPose, 1U << EC_Impose, false},
      {EC_TjsPose, 1U << EC_TjsPose, true},
      {EC_Pose, 0, true},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(testing::Message() << int{K.Etat} << " " << int{K.EtatsModifiables});
    const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1}, false, 0, K.Etat);
    TypeModificationPeriodeCours P = Enregistrement();
    P.SemainesPlaceesRetirees = Semaines(1, 3);
    P.EtatsModifiables = K.EtatsModifiables;
    EXPECT_EQ(Modifier(P, {C}), K.Change);
    EXPECT_EQ(Ligne(C).SemainesPlacees, K.Change ? Semaines(4, 10) : Semaines(1, 10));
    EXPECT_EQ(Ligne(C).Etat, K.Etat);
    EXPECT_EQ(Demandes->Valeurs(), K.Change ? std::vector<uint32_t>{C} : std::vector<uint32_t>{});
    EXPECT_EQ(NonModifies->Valeurs(), K.Change ? std::vector<uint32_t>{} : std::vector<uint32_t>{C});
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
    EXPECT_EQ(Serveur.Reponses[0].Statut, K.Change ? 1 : 0);
  }
}

TEST_F(TEssaiModificationPeriode, DesSemainesPlaceesAjouteesReplacentLeCoursFlottantOuIlEtait) {
  // Floating over 1-20, wanting 5, placed at place 3 over 1-5; its teacher may not come at place 3
  // on week 7.
  const uint32_t C = NouveauCoursDe(3, 1, Semaines(1, 20), Semaines(1, 5), {P1}, true, 5);
  ASSERT_TRUE(SaisirIndisponibilite(P1, CT_IRS, 3, GenreIndispoStricte, Semaines(7, 7), 3));
  TypeModificationPeriodeCours P = Enregistrement();
  P.SemainesPlaceesAjoutees = Semaines(6, 8);
  EXPECT_TRUE(Modifier(P, {C}));
  // It wants the three new weeks more; placed back at place 3 on its weeks and the free new ones,
  // the week in defect is left to a piece still to place.
  const TypeCours L = Ligne(C);
  EXPECT_EQ(L.NombreSemaines, 8);
  EXPECT_EQ(L.SemainesPlacees, Semaines(1, 6) | Semaines(8, 8));
  EXPECT_EQ(L.Semaines, Semaines(1, 20));
  ASSERT_EQ(L.GenreCours, GC_Parent);
  const std::vector<uint32_t> Pieces = PiecesDe(C);
  ASSERT_EQ(Pieces.size(), 2u);
  int Posees = 0;
  for (const uint32_t Piece : Pieces) {
    const TypeCours M = Ligne(Piece);
    if (EstEtatPlace(M.Etat)) {
      ++Posees;
      EXPECT_EQ(M.Etat, EC_Pose);
      EXPECT_EQ(M.Place, 3);
      EXPECT_EQ(M.SemainesPlacees, Semaines(1, 6) | Semaines(8, 8));
      EXPECT_EQ(M.NombreSemaines, 7);
    } else {
      EXPECT_EQ(M.Place, PlaceNonPlacee);
      EXPECT_EQ(M.NombreSemaines, 1);
      EXPECT_TRUE(M.Semaines.Contient(7));
    }
  }
  EXPECT_EQ(Posees, 1);

  // Placed weeks added to the placed piece leave its sister's weeks; the parent holds the union of
  // its pieces' weeks and the sum of their numbers.
  uint32_t Placee = 0, Soeur = 0;
  for (const uint32_t Piece : Pieces) (EstEtatPlace(Ligne(Piece).Etat) ? Placee : Soeur) = Piece;
  ASSERT_TRUE(Ligne(Soeur).Semaines.Contient(9));
  P.SemainesPlaceesAjoutees = Semaines(9, 9);
  EXPECT_TRUE(Modifier(P, {Placee}));
  const TypeCours Piece = Ligne(Placee), AutrePiece = Ligne(Soeur), Parent = Ligne(C);
  EXPECT_EQ(Piece.Place, 3);
  EXPECT_EQ(Piece.SemainesPlacees, Semaines(1, 6) | Semaines(8, 9));
  EXPECT_FALSE(AutrePiece.Semaines.Contient(9));
  EXPECT_EQ(Parent.Semaines, Piece.Semaines | AutrePiece.Semaines);
  EXPECT_EQ(Parent.SemainesPlacees, Piece.SemainesPlacees | AutrePiece.SemainesPlacees);
  EXPECT_EQ(Parent.NombreSemaines, Piece.NombreSemaines + AutrePiece.NombreSemaines);
}

TEST_F(TEssaiModificationPeriode, UnNombreReleveSurUnCoursNonPlaceNeChangeQueLui) {
  const uint32_t C = NouveauCoursDe(PlaceNonPlacee, 1, Semaines(1, 10), {}, {P1}, true, 3);
  const TypeCours Avant = Ligne(C);
  const auto Rangees = RangeesDe(C, P1);
  TypeModificationPeriodeCours P = Enregistrement();
  P.NombreSemaines = 5;
  EXPECT_TRUE(Modifier(P, {C}));
  const TypeCours L = Ligne(C);
  EXPECT_EQ(L.NombreSemaines, 5);
  EXPECT_EQ(L.GenreCours, Avant.GenreCours);
  EXPECT_EQ(L.Etat, Avant.Etat);
  EXPECT_EQ(L.Place, Avant.Place);
  EXPECT_EQ(L.Semaines, Avant.Semaines);
  EXPECT_EQ(L.SemainesPlacees, Avant.SemainesPlacees);
  EXPECT_EQ(RangeesDe(C, P1), Rangees);
}

TEST_F(TEssaiModificationPeriode, UneRangeeSansSemaineEstSupprimeeDUnCoursSimple) {
  // A fixed course: P2 takes part in weeks 1-4 only; the course gives up placed weeks 1-4, its rows
  // with it.
  const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1});
  ASSERT_NE(Joindre(C, P2, Semaines(1, 4)), 0u);
  TypeModificationPeriodeCours P = Enregistrement();
  P.SemainesPlaceesRetirees = Semaines(1, 4);
  P.RetirerDesRessources = 1;
  EXPECT_TRUE(Modifier(P, {C}));
  EXPECT_EQ(RangeesDe(C, P2), std::vector<TypeDomaine>{});
  EXPECT_EQ(RangeesDe(C, P1), std::vector<TypeDomaine>{Semaines(5, 10)});
  EXPECT_EQ(Ligne(C).SemainesPlacees, Semaines(5, 10));

  // A floating course gives up weeks 9-10, where alone P2 takes part: its rows lose them whether the
  // request asks it or not, a resource taking part in a course only on the course's weeks.
  for (const uint8_t Retirer : {0, 1}) {
    SCOPED_TRACE(int{Retirer});
    const uint32_t F = NouveauCoursDe(PlaceNonPlacee, 1, Semaines(1, 10), {}, {P1}, true, 3);
    ASSERT_NE(Joindre(F, P2, Semaines(9, 10)), 0u);
    TypeModificationPeriodeCours Q = Enregistrement();
    Q.SemainesRetirees = Semaines(9, 10);
    Q.RetirerDesRessources = Retirer;
    EXPECT_TRUE(Modifier(Q, {F}));
    EXPECT_EQ(Ligne(F).Semaines, Semaines(1, 8));
    EXPECT_EQ(RangeesDe(F, P1), std::vector<TypeDomaine>{Semaines(1, 8)});
    EXPECT_EQ(RangeesDe(F, P2), std::vector<TypeDomaine>{});
  }
}

TEST_F(TEssaiModificationPeriode, UneFamilleFlottanteNeVeutPasPlusDeSemainesQuElleNEnA) {
  // A floating family over 1-20: a piece placed at place 3 over 1-6 and 8, and an unplaced piece
  // wanting week 7 (its teacher may not come then).
  struct TypeCas {
    const char* Quoi;
    bool SurLeParent;  // else on the placed piece
    TypeModificationPeriodeCours P;
    bool Change;
  };
  const auto Avec = [](auto&& Changer) {
    TypeModificationPeriodeCours P = Enregistrement();
    P.RetirerDesRessources = 1;
    Changer(P);
    return P;
  };
  const TypeCas Cas[] = {
      // A parent's count goes to its first piece, beside the other's.
      {"un nombre que la famille tient", true, Avec([](auto& P) { P.NombreSemaines = 12; }), true},
      {"un nombre au-delà des semaines de la famille", true, Avec([](auto& P) { P.NombreSemaines = 20; }),
       false},
      // Each placed week added is one more week wanted.
      {"des semaines placées ajoutées, des semaines retirées qu'elle tient", false, Avec([](auto& P) {
         P.SemainesPlaceesAjoutees = Semaines(9, 10);
         P.SemainesRetirees = Semaines(19, 20);
       }),
       true},
      {"des semaines placées ajoutées, des semaines retirées que la soeur garde", false, Avec([](auto& P) {
         P.SemainesPlaceesAjoutees = Semaines(9, 14);
         P.SemainesRetirees = Semaines(15, 20);
       }),
       true},
  };
  int Numero = 0;
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    uint32_t Prof = 0;
    const uint32_t C = FamilleFlottante("PLF" + std::to_string(Numero++), false, Prof);
    ASSERT_FALSE(HasFailure());
    uint32_t Placee = 0;
    for (const uint32_t Piece : PiecesDe(C))
      if (EstEtatPlace(Ligne(Piece).Etat)) Placee = Piece;
    ASSERT_NE(Placee, 0u);
    ASSERT_EQ(Ligne(C).ModeSemaines, 0);
    const auto Avant = Lignes();
    EXPECT_EQ(Modifier(K.P, {K.SurLeParent ? C : Placee}), K.Change);
    if (!K.Change) {
      EXPECT_EQ(Lignes(), Avant);
    }
    const TypeCours Parent = Ligne(C);
    EXPECT_LE(Parent.NombreSemaines, NombreDe(Parent.Semaines));
  }
}

TEST_F(TEssaiModificationPeriode, UneFamilleFlottanteResteEntiereApresLeChangementDUnePiece) {
  // The floating family above, its placed piece changed: the family's rows hold none of the weeks it
  // gives up, though its resources are not asked to; moved where its teacher may never come, the weeks
  // it was to take there and did not get stay wanted by every piece not placed. The verification
  // finds nothing on the family.
  struct TypeCas {
    const char* Quoi;
    TypeModificationPeriodeCours P;
    TypeDomaine SemainesFamille, SemainesSoeur;
  };
  const auto Avec = [](auto&& Changer) {
    TypeModificationPeriodeCours P = Enregistrement();
    Changer(P);
    return P;
  };
  const TypeCas Cas[] = {
      {"des semaines retirées sans les ressources",
       Avec([](auto& P) { P.SemainesRetirees = Semaines(15, 20); }), Semaines(1, 14),
       Semaines(7, 7) | Semaines(9, 14)},
      {"un déplacement que la place refuse", Avec([](auto& P) {
         P.SemainesPlaceesRetirees = Semaines(1, 1);
         P.SemainesPlaceesAjoutees = Semaines(9, 10);
         P.PlaceCible = 5;
       }),
       Semaines(1, 20), Semaines(1, 20)},
  };
  const TypeBlocVerification BlocAvant = BlocVerification;
  int Numero = 0;
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    uint32_t Prof = 0;
    const uint32_t C = FamilleFlottante("PLG" + std::to_string(Numero++), true, Prof);
    ASSERT_FALSE(HasFailure());
    const std::vector<uint32_t> Pieces = PiecesDe(C);
    ASSERT_EQ(Pieces.size(), 2u);
    const uint32_t Placee = EstEtatPlace(Ligne(Pieces[0]).Etat) ? Pieces[0] : Pieces[1];

    EXPECT_TRUE(Modifier(K.P, {Placee}));
    EXPECT_EQ(Ligne(C).Semaines, K.SemainesFamille);
    std::vector<uint32_t> Famille = PiecesDe(C);
    Famille.push_back(C);
    for (const uint32_t X : Famille) {
      if (X != C && !EstEtatPlace(Ligne(X).Etat)) {
        EXPECT_EQ(Ligne(X).Semaines, K.SemainesSoeur) << X;
      }
      for (const TypeDomaine& R : RangeesDe(X, Prof)) EXPECT_EQ(R - K.SemainesFamille, TypeDomaine{}) << X;
    }
    VerifierBase(1, false, nullptr);
    for (const uint32_t X : Famille) EXPECT_EQ(LireDefauts(Ligne(X).DefautsVerification), 0u) << X;
  }
  BlocVerification = BlocAvant;
}

TEST_F(TEssaiModificationPeriode, DesSemainesEchangeesAvecUnePlaceCibleDeplacentLeCours) {
  // A fixed course at place 2 over 1-10 gives up weeks 1-2 and takes 11-12, moved to place 5.
  const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1});
  TypeModificationPeriodeCours P = Enregistrement();
  P.SemainesPlaceesRetirees = Semaines(1, 2);
  P.SemainesPlaceesAjoutees = Semaines(11, 12);
  P.PlaceCible = 5;
  EXPECT_TRUE(Modifier(P, {C}));
  const TypeCours L = Ligne(C);
  EXPECT_EQ(L.GenreCours, GC_Simple);
  EXPECT_EQ(L.Place, 5);
  EXPECT_EQ(L.Etat, EC_Pose);
  EXPECT_EQ(L.SemainesPlacees, Semaines(3, 12));
  EXPECT_EQ(L.Semaines, Semaines(3, 12));
  EXPECT_EQ(L.NombreSemaines, 10);
}

// What a course and its family stand on, read by identifier so that it reads the same from a base
// loaded again: each course's kind, state, place and weeks, and the weeks of each of its resource rows.
struct TypeCoursVu {
  uint8_t Genre, Etat;
  int32_t Place, Nombre;
  TypeDomaine Semaines, Placees;
  std::multiset<std::pair<int32_t, std::string>> Rangees;  // (resource identifier, weeks)
  bool operator==(const TypeCoursVu&) const = default;
};
std::ostream& operator<<(std::ostream& Flux, const TypeCoursVu& C) {
  Flux << "kind " << int{C.Genre} << ", state " << int{C.Etat} << ", at " << C.Place << ", " << C.Nombre
       << " weeks, " << NombreDe(C.Semaines) << " in its weeks, " << NombreDe(C.Placees) << " placed, "
       << C.Rangees.size() << " rows";
  return Flux;
}
using TypePhoto = std::map<int32_t, TypeCoursVu>;

TypePhoto Photographier() {
  TypePhoto Photo;
  TRetourPosition Cours(TableCours), Relations(TableRelationsCours), Ressources(TableRessources);
  std::map<uint32_t, int32_t> IdentsCours;
  for (const uint32_t N : TableCours.Tous()) {
    if (!XiAllerA(TableCours.Magasin(), N)) continue;
    const TypeCours& L = TableCours.Ligne();
    IdentsCours[N] = L.Ident;
    // A split parent stands nowhere but through its pieces: the place a split left in its row is not read.
    const int32_t Place = L.GenreCours == GC_Parent ? PlaceNonPlacee : L.Place;
    Photo[L.Ident] = {L.GenreCours, L.Etat, Place, L.NombreSemaines, L.Semaines, L.SemainesPlacees, {}};
  }
  for (const uint32_t N : TableRelationsCours.Tous()) {
    if (!XiAllerA(TableRelationsCours.Magasin(), N)) continue;
    const TypeRelationCours L = TableRelationsCours.Ligne();
    if (!IdentsCours.contains(L.Cours) || !XiAllerA(TableRessources.Magasin(), L.Ressource)) continue;
    Photo[IdentsCours[L.Cours]].Rangees.emplace(
        TableRessources.Ligne().Ident, std::string(reinterpret_cast<const char*>(&L.Semaines), sizeof L.Semaines));
  }
  return Photo;
}

TEST_F(TEssaiModificationPeriode, UnDeplacementGardeSesSemainesEtSesRangeesJusquApresRelecture) {
  // Placed weeks both removed and added with a target place: the course moves there on every week it
  // had (the weeks of the request and the others alike), keeps its weeks, its count and every
  // resource row as it was; nothing else of the base changes, and the base read again from its files
  // says the same. Each case has two teachers of its own, free at places 2 and 5.
  struct TypeCas {
    const char* Quoi;
    std::function<uint32_t(uint32_t, uint32_t)> Preparer;  // the course to move, placed at place 2
    TypeDomaine Deplacees;
  };
  const TypeCas Cas[] = {
      {"un cours simple sur toutes ses semaines",
       [](uint32_t A, uint32_t B) {
         const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 52), Semaines(1, 52), {A});
         EXPECT_NE(Joindre(C, B, Semaines(1, 30)), 0u);
         return C;
       },
       Semaines(1, 52)},
      {"un cours simple sur dix de ses semaines",
       [](uint32_t A, uint32_t B) {
         const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 52), Semaines(1, 52), {A});
         EXPECT_NE(Joindre(C, B, Semaines(5, 30)), 0u);
         return C;
       },
       Semaines(1, 10)},
      {"la première pièce d'un cours fractionné de semaines fixes",
       [this](uint32_t A, uint32_t B) {
         const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 52), Semaines(1, 52), {A, B});
         return Scinder(C, 20)[0];
       },
       Semaines(1, 20)},
      {"un cours flottant",
       [](uint32_t A, uint32_t B) { return NouveauCoursDe(2, 1, Semaines(1, 20), Semaines(1, 5), {A, B}, true, 5); },
       Semaines(1, 5)},
  };
  int Numero = 0;
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const std::string Nom = "PLD" + std::to_string(Numero++);
    const uint32_t A = NouvelleRessource(GR_Professeur, Nom + "A"), B = NouvelleRessource(GR_Professeur, Nom + "B");
    ASSERT_NE(A, 0u);
    ASSERT_NE(B, 0u);
    const uint32_t C = K.Preparer(A, B);
    ASSERT_NE(C, 0u);
    // Written through, so that the base read again holds the case as made.
    for (const uint32_t N : TableCours.Tous()) Changer(N, [](TypeCours&) {});
    const int32_t Ident = Ligne(C).Ident;
    TypePhoto Attendue = Photographier();
    Attendue[Ident].Place = 5;

    TypeModificationPeriodeCours P = Enregistrement();
    P.SemainesPlaceesRetirees = P.SemainesPlaceesAjoutees = K.Deplacees;
    P.EtatsModifiables = 0x26;
    P.RetirerDesRessources = 1;
    P.PlaceCible = 5;
    EXPECT_TRUE(Modifier(P, {C}));
    EXPECT_EQ(Photographier(), Attendue);

    FermerBase();
    ASSERT_TRUE(LireLaBase(Base("Unite"))) << Boite.Dernier();
    EXPECT_EQ(Photographier(), Attendue);
  }
}

TEST_F(TEssaiModificationPeriode, UnePlaceCibleHorsDeLaGrilleEstRefusee) {
  struct TypeCas {
    const char* Quoi;
    int32_t Place;
  };
  const TypeCas Cas[] = {
      {"négative", -5},
      {"au-delà de la grille", NombrePlaces + 3},
      {"débordant sur le jour suivant", NombrePlacesParJour - 1},
      {"très grande", 0x7FFFFFFF},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t C = NouveauCoursDe(2, 2, Semaines(1, 20), Semaines(1, 5), {P1}, true, 5);
    const auto Avant = Lignes();
    TypeModificationPeriodeCours P = Enregistrement();
    P.SemainesPlaceesAjoutees = Semaines(6, 8);
    P.PlaceCible = K.Place;
    EXPECT_FALSE(Modifier(P, {C}));
    EXPECT_EQ(NonModifies->Valeurs(), std::vector<uint32_t>{C});
    EXPECT_EQ(Lignes(), Avant);
  }
}

TEST_F(TEssaiModificationPeriode, UnCoursDisparuRejointLesCoursNonModifies) {
  const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1});
  TypeModificationPeriodeCours P = Enregistrement();
  P.SemainesPlaceesRetirees = Semaines(1, 3);
  // The last course of the list is gone: the outcome is the one of the course that existed.
  EXPECT_TRUE(Modifier(P, {C, 0x7FFFFFF0}));
  EXPECT_EQ(Demandes->Valeurs(), std::vector<uint32_t>{C});
  EXPECT_EQ(NonModifies->Valeurs(), std::vector<uint32_t>{0x7FFFFFF0});
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
}

TEST_F(TEssaiModificationPeriode, LaSuppressionDeCoursPasseParLeVraiChangement) {
  // The engine the server registers changes the weeks the course deletion hands it.
  const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1});
  auto Contexte = CreerContexteModificationPeriode();
  Contexte->Enregistrement.SemainesPlaceesRetirees = Semaines(8, 10);
  EnsembleAjouter(C, Contexte->CoursDemandes);
  EXPECT_TRUE(::ModifierPeriodeCours(*Contexte));
  EXPECT_EQ(Ligne(C).SemainesPlacees, Semaines(1, 7));
}

}  // namespace essai_ModificationPeriode

namespace essai_ModificationPeriode {

TEST_F(TEssaiModificationPeriode, LesIndisponibilitesQuiRencontrentLaPlaceRetirentLeursSemaines) {
  ASSERT_TRUE(SaisirIndisponibilite(P1, CT_IRS, 3, GenreIndispoStricte, Semaines(1, 5), 4));
  struct TypeCas {
    int32_t Place, Duree;
    bool Retire;
  };
  const TypeCas Cas[] = {
      {2, 1, false},                              // ends before the first place
      {2, 2, true},                               // its last place is the first
      {3, 2, true},  {4, 1, true}, {4, 3, true},  // starts on the last place
      {5, 3, false},                              // starts after
  };
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), P1));
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(testing::Message() << K.Place << " " << K.Duree);
    TypeRetraitIndisponibles A{K.Place, K.Duree, Semaines(1, 10)};
    EXPECT_FALSE(ParcourirIndisponibilitesRessourceCourante(
        RetirerSemainesIndisponibles, &A, GenreIndispoStricte, DomaineToutesSemaines, true));
    EXPECT_EQ(A.Semaines, K.Retire ? Semaines(6, 10) : Semaines(1, 10));
  }
}

TEST_F(TEssaiModificationPeriode, LesSemainesDUneRessourceDansLesPiecesSeCumulent) {
  // The walk follows the resource of the current relation row: the fixture's teacher, in both pieces;
  // P1, in another course only.
  const uint32_t Autre = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1});
  const TypeResultatFractionnement R = Scinder(Cours, 20);
  ASSERT_NE(R[1], 0u);
  struct TypeCas {
    uint32_t CoursDeLaRangee, Ressource;
    TypeDomaine Attendu;
    bool Fin;
  };
  const TypeCas Cas[] = {{Cours, Prof, DomaineToutesSemaines, true}, {Autre, P1, {}, false}};
  for (const TypeCas& K : Cas) {
    ASSERT_TRUE(TrouverNiemeRelationCours(K.CoursDeLaRangee, K.Ressource, 1));
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
    TypeDomaine Cumul;
    EXPECT_EQ(ParcourirCoursEtFils(CumulerSemainesRelationFils, &Cumul, false), K.Fin);
    EXPECT_EQ(Cumul, K.Attendu);
  }
}

}  // namespace essai_ModificationPeriode

namespace essai_ModificationPeriode {

// The requesting user, of code "USR" and no right of the server's own account.
class TDroitsUtilisateur final : public TDroitsServeur {
 public:
  std::string CodeUtilisateurCourant() override { return "USR"; }
};

TEST_F(TEssaiModificationPeriode, UnCoursInaccessibleAuDemandeurNeChangePas) {
  TDroitsUtilisateur Droits;
  IDroitsRequete* const DroitsAvant = EnregistrerDroitsRequete(&Droits);
  struct TypeCas {
    const char* Proprietaire;
    bool Change;
  };
  // Protected by another user: refused; by the requesting user: changed.
  const TypeCas Cas[] = {{"PRO", false}, {"USR", true}};
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Proprietaire);
    const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1});
    ModifierCours(C, [&](TypeCours& L) {
      L.ModeAcces = 1;
      EcrireChaineCourte(L.Proprietaire, K.Proprietaire);
    });
    const auto Avant = Lignes();
    TypeModificationPeriodeCours P = Enregistrement();
    P.SemainesPlaceesRetirees = Semaines(1, 3);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
    TypeModificationPeriodeCours D = P;
    EXPECT_EQ(EssayerModificationPeriode(D, 0), K.Change ? VP_AModifier : VP_Interdit);
    EXPECT_EQ(Modifier(P, {C}), K.Change);
    EXPECT_EQ(Ligne(C).SemainesPlacees, K.Change ? Semaines(4, 10) : Semaines(1, 10));
    if (!K.Change) {
      EXPECT_EQ(Lignes(), Avant);
    }
  }
  EnregistrerDroitsRequete(DroitsAvant);
}

TEST_F(TEssaiModificationPeriode, UnJourFerieAjouteResteNonPlaceSaufSIlEstIgnore) {
  // Floating over 1-20, wanting 5, placed at place 3 over 1-5; a public holiday falls on its day in
  // week 7.
  const int32_t Jour = ParametresBase->JourDePlace(3);
  ASSERT_TRUE(AjouterJourFerie(TJourKY::DateJourSemaine(Jour, 7, ParametresBase->PremiereDate())));
  struct TypeCas {
    uint8_t IgnorerJoursFeries;
    TypeDomaine Placees;
  };
  const TypeCas Cas[] = {{0, Semaines(1, 6) | Semaines(8, 8)}, {1, Semaines(1, 8)}};
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(int{K.IgnorerJoursFeries});
    // A teacher of its own, free at that place.
    const uint32_t Professeur =
        NouvelleRessource(GR_Professeur, "PJF" + std::to_string(K.IgnorerJoursFeries));
    const uint32_t C = NouveauCoursDe(3, 1, Semaines(1, 20), Semaines(1, 5), {Professeur}, true, 5);
    TypeModificationPeriodeCours P = Enregistrement();
    P.SemainesPlaceesAjoutees = Semaines(6, 8);
    P.IgnorerJoursFeries = K.IgnorerJoursFeries;
    EXPECT_TRUE(Modifier(P, {C}));
    EXPECT_EQ(Ligne(C).NombreSemaines, 8);
    EXPECT_EQ(Ligne(C).SemainesPlacees, K.Placees);
    // The course whole, or its piece holding the week left, yet to be placed.
    for (const uint32_t Piece : PiecesDe(C)) {
      const TypeCours M = Ligne(Piece);
      EXPECT_EQ(EstEtatPlace(M.Etat), M.SemainesPlacees == K.Placees);
      if (EstEtatPlace(M.Etat)) {
        EXPECT_EQ(M.Place, 3);
      }
    }
    if (K.IgnorerJoursFeries) {
      EXPECT_EQ(Ligne(C).GenreCours, GC_Simple);
      EXPECT_EQ(Ligne(C).Place, 3);
    }
  }
}

TEST_F(TEssaiModificationPeriode, LIssueEstCelleDuDernierCoursDeLaListe) {
  // Two fixed courses give up placed weeks 1-3; one of them is imposed, so refused.
  struct TypeCas {
    const char* Quoi;
    bool PremierImpose, SecondImpose;
    uint8_t Statut;
  };
  const TypeCas Cas[] = {
      {"le premier refusé", true, false, 1},
      {"le second refusé", false, true, 0},
      {"aucun refusé", false, false, 1},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t A = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1}, false, 0,
                                      K.PremierImpose ? EC_Impose : EC_Pose);
    const uint32_t B = NouveauCoursDe(4, 1, Semaines(1, 10), Semaines(1, 10), {P2}, false, 0,
                                      K.SecondImpose ? EC_Impose : EC_Pose);
    ASSERT_LT(A, B);
    TypeModificationPeriodeCours P = Enregistrement();
    P.SemainesPlaceesRetirees = Semaines(1, 3);
    EXPECT_EQ(Modifier(P, {A, B}), K.Statut == 1);
    std::vector<uint32_t> Changes, Refuses;
    for (const auto& [Cours, Impose] : {std::pair{A, K.PremierImpose}, std::pair{B, K.SecondImpose}}) {
      (Impose ? Refuses : Changes).push_back(Cours);
      EXPECT_EQ(Ligne(Cours).SemainesPlacees, Impose ? Semaines(1, 10) : Semaines(4, 10));
    }
    EXPECT_EQ(Demandes->Valeurs(), Changes);
    EXPECT_EQ(NonModifies->Valeurs(), Refuses);
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
    EXPECT_EQ(Serveur.Reponses[0].Statut, K.Statut);
  }
}

TEST_F(TEssaiModificationPeriode, UneSalleNePrendPasDeSemaineOuSonGroupeEstComplet) {
  // A fixed course placed over weeks 1-5 holds two rooms of a room group over 1-10 and a third over
  // week 1 alone; it takes placed weeks 6-8. The third room joins them only when the group counts
  // more rooms than the course already holds there.
  struct TypeCas {
    int32_t NombreSalles;
    TypeDomaine Troisieme;
  };
  const TypeCas Cas[] = {{2, Semaines(1, 1)}, {3, Semaines(1, 1) | Semaines(6, 8)}};
  int32_t n = 0;
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.NombreSalles);
    const std::string Suffixe = std::to_string(++n);
    const uint32_t Groupe = NouvelleRessource(GR_Salle, "ETG" + Suffixe, K.NombreSalles);
    std::array<uint32_t, 3> Salles{};
    for (size_t i = 0; i < Salles.size(); ++i) {
      Salles[i] = NouvelleRessource(GR_Salle, "SG" + Suffixe + std::to_string(i));
      ASSERT_NE(Salles[i], 0u);
      ASSERT_TRUE(CreerRelationRessources(Groupe, Salles[i]));
    }
    const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 5), Semaines(1, 5), {P1});
    ASSERT_NE(Joindre(C, Salles[0], Semaines(1, 10)), 0u);
    ASSERT_NE(Joindre(C, Salles[1], Semaines(1, 10)), 0u);
    ASSERT_NE(Joindre(C, Salles[2], Semaines(1, 1)), 0u);
    TypeModificationPeriodeCours P = Enregistrement();
    P.SemainesPlaceesAjoutees = Semaines(6, 8);
    EXPECT_TRUE(Modifier(P, {C}));
    EXPECT_EQ(Ligne(C).SemainesPlacees, Semaines(1, 8));
    EXPECT_EQ(RangeesDe(C, P1), std::vector<TypeDomaine>{Semaines(1, 8)});
    EXPECT_EQ(RangeesDe(C, Salles[2]), std::vector<TypeDomaine>{K.Troisieme});
  }
}

TEST_F(TEssaiModificationPeriode, UneRangeeSansSemaineQuitteAussiUnePieceDeSemainesFixes) {
  // The fixture's fixed course split into weeks 1-20 and 21-52; P2 takes part in weeks 1-4 of the
  // first piece, whose row takes the change giving them up with its resources: the piece keeps no
  // row on which P2 takes part in nothing.
  const TypeResultatFractionnement R = Scinder(Cours, 20);
  ASSERT_NE(R[1], 0u);
  const uint32_t Piece = R[0];
  ASSERT_EQ(Ligne(Piece).GenreCours, GC_Piece);
  ASSERT_NE(Joindre(Piece, P2, Semaines(1, 4)), 0u);
  TypeModificationPeriodeCours D = Enregistrement();
  D.SemainesPlaceesRetirees = Semaines(1, 4);
  D.RetirerDesRessources = 1;
  {
    TRetourPosition Position(TableCours), Relation(TableRelationsCours);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Piece));
    ASSERT_TRUE(TrouverNiemeRelationCours(Piece, P2, 1));
    AppliquerModificationPeriodeRelation(D, 0);
  }
  EXPECT_EQ(RangeesDe(Piece, P2), std::vector<TypeDomaine>{});
  EXPECT_EQ(RangeesDe(Piece, Prof), std::vector<TypeDomaine>{Semaines(1, 20)});
}

TEST_F(TEssaiModificationPeriode, LesGroupesLiesAUneClasseQuiPartPerdentSesSemaines) {
  // A fixed simple course over weeks 1-10 holds a class, two groups it belongs to, a group it does
  // not belong to and a teacher. The class's row alone takes the change giving up weeks 1-3.
  const uint32_t Classe = NouvelleRessource(GR_Classe, "CLK");
  const uint32_t G1 = NouvelleRessource(GR_Groupe, "GRA"), G2 = NouvelleRessource(GR_Groupe, "GRB"),
                 G3 = NouvelleRessource(GR_Groupe, "GRC");
  for (const uint32_t G : {G1, G2}) ASSERT_TRUE(CreerRelationRessources(G, Classe));
  struct TypeCas {
    const char* Quoi;
    TypeDomaine Groupes;
    std::vector<TypeDomaine> Restent;  // the rows of each linked group afterwards
  };
  const TypeCas Cas[] = {
      {"groupes sur 1-10", Semaines(1, 10), {Semaines(4, 10)}},
      {"groupes sur 1-3, supprimés", Semaines(1, 3), {}},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t C = NouveauCoursDe(2, 1, Semaines(1, 10), Semaines(1, 10), {P1, Classe});
    for (const uint32_t G : {G1, G2, G3}) ASSERT_NE(Joindre(C, G, K.Groupes), 0u);
    TypeModificationPeriodeCours D = Enregistrement();
    D.SemainesPlaceesRetirees = Semaines(1, 3);
    D.RetirerDesRessources = 1;
    {
      TRetourPosition Cours(TableCours), Relation(TableRelationsCours);
      ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
      ASSERT_TRUE(TrouverNiemeRelationCours(C, Classe, 1));
      AppliquerModificationPeriodeRelation(D, 0);
    }
    EXPECT_EQ(RangeesDe(C, Classe), std::vector<TypeDomaine>{Semaines(4, 10)});
    EXPECT_EQ(RangeesDe(C, G1), K.Restent);
    EXPECT_EQ(RangeesDe(C, G2), K.Restent);
    EXPECT_EQ(RangeesDe(C, G3), std::vector<TypeDomaine>{K.Groupes});
    EXPECT_EQ(RangeesDe(C, P1), std::vector<TypeDomaine>{Semaines(1, 10)});
  }
}

// The engine the server registers, whose placement at a place throws.
class TMoteurQuiEchoue final : public TMoteurPlacement {
 public:
  int32_t PoserCoursCourant(uint8_t Reserve1, uint8_t NouvelEtat, uint8_t Reserve3, int32_t Place,
                            const TypeDomaineHebdomadaire& Semaines, bool IgnorerJoursFeries,
                            TResultPoserCoursCourant* Resultat, bool SansVerification) override {
    if (Place != PlaceNonPlacee) throw std::runtime_error("placement failed");
    return TMoteurPlacement::PoserCoursCourant(Reserve1, NouvelEtat, Reserve3, Place, Semaines,
                                               IgnorerJoursFeries, Resultat, SansVerification);
  }
};

TEST_F(TEssaiModificationPeriode, UneExceptionRendLeNiveauDeTraitementEtLaPosition) {
  const uint32_t C = NouveauCoursDe(3, 1, Semaines(1, 20), Semaines(1, 5), {P1}, true, 5);
  TMoteurQuiEchoue Echec;
  IPlacementCours* const Avant = EnregistrerPlacementCours(&Echec);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  TypeModificationPeriodeCours P = Enregistrement();
  P.SemainesPlaceesAjoutees = Semaines(6, 8);
  TListe Demandees{C}, Aucune;
  EXPECT_THROW(ModifierPeriodeCours(P, Demandees.E, Aucune.E), std::runtime_error);
  EnregistrerPlacementCours(Avant);
  EXPECT_EQ(NiveauTraitementCours(), 0u);
  EXPECT_EQ(ProfondeurCommandes(), 0u);
  EXPECT_EQ(TableCours.NumeroCourant(), Cours);
}

}  // namespace essai_ModificationPeriode
