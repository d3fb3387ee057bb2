// A resource joining or leaving courses on some weeks, on the unit base through the engine the server
// registers: the check that clips the request for one course and one resource.
#include "model/placement/ChangementPeriode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/placement/MoteurPlacement.h"
#include "model/resources/DomaineCourant.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/ParametresBase.h"
#include "tests/generateur/CoursFractionnesEssai.h"

namespace essai_ChangementPeriode {

using TypeDomaine = TypeDomaineHebdomadaire;

// The requesting user, of code "USR" and no right of the server's own account.
class TDroitsUtilisateur final : public TDroitsServeur {
 public:
  std::string CodeUtilisateurCourant() override { return "USR"; }
};

class TEssaiChangementPeriode : public essai_generateur::TEssaiCoursFractionnes {
 protected:
  void SetUp() override {
    TEssaiCoursFractionnes::SetUp();
    FMoteurAvant = EnregistrerPlacementCours(&Moteur);
    FDomaineAvant = DomaineCourant;
    FVerrouAvant = ParametresBase->DomaineVerrouillage();
    DomaineCourant = DomaineToutesSemaines;
    P1 = NouvelleRessource(GR_Professeur, "PLA");
    P2 = NouvelleRessource(GR_Professeur, "PLB");
    P3 = NouvelleRessource(GR_Professeur, "PLC");
    ASSERT_NE(P1, 0u);
    ASSERT_NE(P2, 0u);
    ASSERT_NE(P3, 0u);
    ASSERT_GE(NombrePlacesParJour, 4);
  }
  void TearDown() override {
    ParametresBase->SetDomaineVerrouillage(FVerrouAvant);
    DomaineCourant = FDomaineAvant;
    EnregistrerPlacementCours(FMoteurAvant);
    TEssaiCoursFractionnes::TearDown();
  }

  // A new simple fixed course of one place at Place, placed over S, held by Ressources over S.
  static uint32_t CoursPlace(int32_t Place, const TypeDomaine& S, std::vector<uint32_t> Ressources) {
    const uint32_t C = NouveauCours();
    for (const uint32_t R : Ressources) EXPECT_NE(Joindre(C, R, S), 0u);
    ModifierCours(C, [&](TypeCours& L) {
      L.Duree = 1;
      L.Semaines = S;
      L.SemainesPlacees = S;
      L.NombreSemaines = TMethodesDomaine::NombreSemaines(S);
      L.Flottant = 0;
      L.Etat = EC_Pose;
      L.Place = Place;
      L.PlaceReference = Place;
    });
    return C;
  }

  // The check for course record C and resource record R; positions are expected back.
  static bool Verifier(uint32_t C, uint32_t R, TypeChangementPeriodeRessource& T) {
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), C));
    EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), R));
    const uint32_t Relation = TableRelationsCours.NumeroCourant();
    const bool Resultat = VerifierChangementPeriode(T);
    EXPECT_EQ(TableCours.NumeroCourant(), C);
    EXPECT_EQ(TableRessources.NumeroCourant(), R);
    EXPECT_EQ(TableRelationsCours.NumeroCourant(), Relation);
    return Resultat;
  }

  TMoteurPlacement Moteur;
  uint32_t P1 = 0, P2 = 0, P3 = 0;

 private:
  IPlacementCours* FMoteurAvant = nullptr;
  TypeDomaine FDomaineAvant;
  TypeDomaine FVerrouAvant;
};

TEST_F(TEssaiChangementPeriode, LeControleRestreintLaDemandeOuLaRefuse) {
  // Each case: a course placed at place 2 over weeks 1-10 held by P1 (and P3 when Autre); P2 already
  // teaches at place 2 on week 2 elsewhere. Le: the resource checked (1: P1, 2: P2).
  const uint32_t Occupe = CoursPlace(2, Semaines(2, 2), {P2});
  ASSERT_NE(Occupe, 0u);
  struct TypeCas {
    const char* Nom;
    int Le;
    TypeDomaine Ajout, Retrait;
    uint8_t ForcerAjout, ForcerRetrait;
    bool Autre;
    TypeDomaine Verrou;
    bool Resultat;
    TypeDomaine AjoutFinal, RetraitFinal;
  };
  const TypeDomaine Rien{};
  const TypeCas Cas[] = {
      {"hors du cours", 2, Semaines(11, 12), Rien, 0, 0, false, Rien, false, Rien, Rien},
      {"libre", 2, Semaines(1, 1) | Semaines(3, 3), Rien, 0, 0, false, Rien, true,
       Semaines(1, 1) | Semaines(3, 3), Rien},
      {"coupe au cours", 2, Semaines(9, 12), Rien, 0, 0, false, Rien, true, Semaines(9, 10), Rien},
      {"une semaine occupee", 2, Semaines(1, 3), Rien, 0, 0, false, Rien, false, Rien, Rien},
      {"occupee mais forcee", 2, Semaines(1, 3), Rien, 1, 0, false, Rien, true, Semaines(1, 1) | Semaines(3, 3), Rien},
      {"booleen non nul", 2, Semaines(1, 3), Rien, 0x80, 0, false, Rien, true, Semaines(1, 1) | Semaines(3, 3), Rien},
      {"retrait partiel", 1, Rien, Semaines(3, 4), 0, 0, false, Rien, true, Rien, Semaines(3, 4)},
      {"retrait total de la seule ressource", 1, Rien, Semaines(1, 12), 0, 0, false, Rien, false, Rien, Rien},
      {"retrait total force", 1, Rien, Semaines(1, 12), 0, 1, false, Rien, true, Rien, Semaines(1, 10)},
      {"retrait total, une autre ressource", 1, Rien, Semaines(1, 10), 0, 0, true, Rien, true, Rien, Semaines(1, 10)},
      {"verrou retire", 1, Rien, Semaines(1, 3), 0, 0, false, Semaines(1, 2), true, Rien, Semaines(3, 3)},
      {"verrou ajoute", 2, Semaines(1, 1) | Semaines(3, 3), Rien, 0, 0, false, Semaines(3, 3), true, Semaines(1, 1),
       Rien},
      {"tout verrouille", 2, Semaines(3, 4), Semaines(3, 4), 0, 1, false, Semaines(1, 10), false, Rien, Rien},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Nom);
    ParametresBase->SetDomaineVerrouillage(K.Verrou);
    std::vector<uint32_t> Ressources{P1};
    if (K.Autre) Ressources.push_back(P3);
    const uint32_t C = CoursPlace(2, Semaines(1, 10), Ressources);
    TypeChangementPeriodeRessource T{};
    T.SemainesAjout = K.Ajout;
    T.SemainesRetrait = K.Retrait;
    T.ForcerAjout = K.ForcerAjout;
    T.ForcerRetrait = K.ForcerRetrait;
    const bool Resultat = Verifier(C, K.Le == 1 ? P1 : P2, T);
    EXPECT_EQ(Resultat, K.Resultat);
    if (K.Resultat) {
      EXPECT_EQ(T.SemainesAjout, K.AjoutFinal);
      EXPECT_EQ(T.SemainesRetrait, K.RetraitFinal);
    }
    // Other courses must not see this one's P1 or P3 at place 2.
    ModifierCours(C, [](TypeCours& L) { L.Place = PlaceNonPlacee, L.Etat = EC_APoser; });
  }
}

TEST_F(TEssaiChangementPeriode, UnCoursProtegeNeChangePasSesRessources) {
  TDroitsUtilisateur Droits;
  IDroitsRequete* const DroitsAvant = EnregistrerDroitsRequete(&Droits);
  struct TypeCas {
    const char* Proprietaire;
    bool Change;
  };
  // Protected by another user: nothing may be added or withdrawn; by the requesting user: both.
  const TypeCas Cas[] = {{"PRO", false}, {"USR", true}};
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Proprietaire);
    const uint32_t C = CoursPlace(3, Semaines(1, 10), {P1, P3});
    ModifierCours(C, [&](TypeCours& L) {
      L.ModeAcces = 1;
      EcrireChaineCourte(L.Proprietaire, K.Proprietaire);
    });
    TypeChangementPeriodeRessource T{};
    T.SemainesRetrait = Semaines(1, 2);
    EXPECT_EQ(Verifier(C, P1, T), K.Change);
    TypeChangementPeriodeRessource A{};
    A.SemainesAjout = Semaines(1, 2);
    EXPECT_EQ(Verifier(C, P2, A), K.Change);
    ModifierCours(C, [](TypeCours& L) { L.Place = PlaceNonPlacee, L.Etat = EC_APoser; });
  }
  EnregistrerDroitsRequete(DroitsAvant);
}

TEST_F(TEssaiChangementPeriode, UnePieceFlottanteSeCoupeAuxSemainesDeSonParent) {
  // The fixture's course split over weeks 1-4 and 5-52, the first piece floating: weeks 1-8 asked
  // keep the parent's weeks for the floating piece and the piece's own weeks for the fixed one.
  const TypeResultatFractionnement R = Scinder(Cours, 4);
  ASSERT_TRUE(Existe(R[0]));
  ASSERT_TRUE(Existe(R[1]));
  ModifierCours(R[0], [](TypeCours& L) { L.Flottant = 1; });
  const struct {
    uint32_t Piece;
    TypeDomaine Attendu;
  } Cas[] = {{R[0], Semaines(1, 8)}, {R[1], Semaines(5, 8)}};
  for (const auto& K : Cas) {
    SCOPED_TRACE(K.Piece);
    TypeChangementPeriodeRessource T{};
    T.SemainesAjout = Semaines(1, 8);
    EXPECT_TRUE(Verifier(K.Piece, P2, T));
    EXPECT_EQ(T.SemainesAjout, K.Attendu);
  }
}

// The change for course record C and resource record R; the count it leaves.
int32_t ChangerRessource(uint32_t C, uint32_t R, TypeChangementPeriodeRessource T) {
  EXPECT_TRUE(XiAllerA(TableCours.Magasin(), C));
  EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), R));
  T.NombreCoursModifies = 0;
  ChangerPeriodeRessourceCours(T);
  EXPECT_EQ(TableCours.NumeroCourant(), C);
  EXPECT_EQ(TableRessources.NumeroCourant(), R);
  return T.NombreCoursModifies;
}

TypeChangementPeriodeRessource Ajout(const TypeDomaineHebdomadaire& S, uint8_t CreerRelation) {
  TypeChangementPeriodeRessource T{};
  T.SemainesAjout = S;
  T.CreerRelation = CreerRelation;
  return T;
}

TEST_F(TEssaiChangementPeriode, UneRessourceRejointLeCoursParSaRangeeOuUneNouvelle) {
  // A course placed over weeks 1-10 held by P1 over 1-5. P1 takes weeks 6-8 on its row; P2, without
  // a row, joins only when a row may be created, and only on the weeks it is free (not week 2).
  const uint32_t Occupe = CoursPlace(2, Semaines(2, 2), {P2});
  ASSERT_NE(Occupe, 0u);
  const uint32_t C = CoursPlace(2, Semaines(1, 10), {P1});
  {
    TRetourPosition Retour(TableRelationsCours);
    ASSERT_TRUE(TrouverNiemeRelationCours(C, P1, 1));
    TableRelationsCours.Ligne().Semaines = Semaines(1, 5);
    ASSERT_TRUE(TableRelationsCours.Modifier(static_cast<uint32_t>(TableRelationsCours.Ligne().Ident)));
  }
  EXPECT_EQ(ChangerRessource(C, P1, Ajout(Semaines(6, 8), 0)), 1);
  EXPECT_EQ(RangeesDe(C, P1), std::vector<TypeDomaine>{Semaines(1, 8)});

  EXPECT_EQ(ChangerRessource(C, P2, Ajout(Semaines(1, 3), 0)), 0);
  EXPECT_TRUE(RangeesDe(C, P2).empty());
  TypeChangementPeriodeRessource T = Ajout(Semaines(1, 3), 1);
  T.ForcerAjout = 1;
  EXPECT_EQ(ChangerRessource(C, P2, T), 1);
  EXPECT_EQ(RangeesDe(C, P2), std::vector<TypeDomaine>{Semaines(1, 1) | Semaines(3, 3)});
}

TEST_F(TEssaiChangementPeriode, UnGroupeDeSallesRemplitSesRangeesPuisEnCreeUneSeule) {
  const uint32_t Groupe = NouvelleRessource(GR_Salle, "GSA", 3);
  ASSERT_NE(Groupe, 0u);
  const uint32_t C = CoursPlace(2, Semaines(1, 10), {P1, Groupe});
  ASSERT_NE(Joindre(C, Groupe, Semaines(1, 5)), 0u);
  ASSERT_EQ(RangeesDe(C, Groupe), (std::vector<TypeDomaine>{Semaines(1, 10), Semaines(1, 5)}));
  // The second row takes the weeks the first already holds: no row is created.
  EXPECT_EQ(ChangerRessource(C, Groupe, Ajout(Semaines(6, 10), 1)), 1);
  EXPECT_EQ(RangeesDe(C, Groupe), (std::vector<TypeDomaine>{Semaines(1, 10), Semaines(1, 10)}));
  // Both rows full: one row more, the group's third room.
  EXPECT_EQ(ChangerRessource(C, Groupe, Ajout(Semaines(1, 10), 1)), 1);
  EXPECT_EQ(RangeesDe(C, Groupe),
            (std::vector<TypeDomaine>{Semaines(1, 10), Semaines(1, 10), Semaines(1, 10)}));
  // Every room taken: the group is not free, nothing more.
  EXPECT_EQ(ChangerRessource(C, Groupe, Ajout(Semaines(1, 10), 1)), 0);
  EXPECT_EQ(RangeesDe(C, Groupe).size(), 3u);
  // Withdrawn weeks leave the last row first.
  TypeChangementPeriodeRessource T{};
  T.SemainesRetrait = Semaines(3, 4);
  EXPECT_EQ(ChangerRessource(C, Groupe, T), 1);
  EXPECT_EQ(RangeesDe(C, Groupe),
            (std::vector<TypeDomaine>{Semaines(1, 10), Semaines(1, 10), Semaines(1, 2) | Semaines(5, 10)}));
}

TEST_F(TEssaiChangementPeriode, UnParentFractionneChangeChaquePiecePuisSesRangees) {
  // The fixture's course (placed over weeks 1-52) split over weeks 1-4 and 5-52: P2 joins it over
  // weeks 1-10 through each piece (counted twice), the parent's row follows them, the split is
  // compacted, and the answer carries the count.
  const TypeResultatFractionnement R = Scinder(Cours, 4);
  ASSERT_TRUE(Existe(R[0]));
  ASSERT_TRUE(Existe(R[1]));
  ASSERT_EQ(Ligne(Cours).GenreCours, GC_Parent);
  Serveur.Reponses.clear();
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), P2));
  TypeChangementPeriodeRessource T = Ajout(Semaines(1, 10), 1);
  EXPECT_TRUE(ChangerPeriodeRessourceCoursCourant(T));
  EXPECT_EQ(T.NombreCoursModifies, 2);
  // The pieces differ only by weeks the parent's rows hold: the compaction joins them again.
  EXPECT_EQ(Ligne(Cours).GenreCours, GC_Simple);
  EXPECT_TRUE(PiecesDe(Cours).empty());
  EXPECT_EQ(RangeesDe(Cours, P2), std::vector<TypeDomaine>{Semaines(1, 10)});
  EXPECT_EQ(NiveauTraitementCours(), 0u);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Code, CM_CHANGER_PERIODE_COURS_COURANT);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
}

TEST_F(TEssaiChangementPeriode, UnCoursRefuseRepondFauxSansRienChanger) {
  const uint32_t C = CoursPlace(2, Semaines(1, 10), {P1});
  Serveur.Reponses.clear();
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), P2));
  TypeChangementPeriodeRessource T = Ajout(Semaines(1, 3), 0);
  EXPECT_FALSE(ChangerPeriodeRessourceCoursCourant(T));
  EXPECT_EQ(T.NombreCoursModifies, 0);
  EXPECT_TRUE(RangeesDe(C, P2).empty());
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 0);
}

}  // namespace essai_ChangementPeriode
