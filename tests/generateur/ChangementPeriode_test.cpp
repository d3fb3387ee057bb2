// A resource joining or leaving courses on some weeks, on the unit base through the engine the server
// registers: the check that clips the request for one course and one resource.
#include "model/placement/ChangementPeriode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/VerificationBase.h"
#include "model/placement/ModificationPeriode.h"
#include "model/placement/MoteurPlacement.h"
#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsRessources.h"
#include "tests/generateur/CoursFractionnesEssai.h"
#include "tests/model/OctetsEssai.h"

namespace essai_ChangementPeriode {

using TypeDomaine = TypeDomaineHebdomadaire;
using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;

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
  // Weeks the last row no longer holds are taken from the row before it.
  T.SemainesRetrait = Semaines(3, 6);
  EXPECT_EQ(ChangerRessource(C, Groupe, T), 1);
  EXPECT_EQ(RangeesDe(C, Groupe), (std::vector<TypeDomaine>{Semaines(1, 10), Semaines(1, 2) | Semaines(5, 10),
                                                            Semaines(1, 2) | Semaines(7, 10)}));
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

// ---- Splits in a list of courses ----

// A list of course records in the order given, freed with its holder.
struct TListe {
  TypeEnsembleTrie E;
  explicit TListe(const std::vector<uint32_t>& Valeurs = {}, bool Triee = false) {
    EnsembleInitialiser(E);
    for (const uint32_t V : Valeurs) Triee ? EnsembleAjouter(V, E) : EnsembleEmpiler(V, E);
  }
  ~TListe() { EnsembleLiberer(E); }
  TListe(const TListe&) = delete;
  TListe& operator=(const TListe&) = delete;
  std::vector<uint32_t> Valeurs() const { return {E.Elements, E.Elements + E.Nombre}; }
};

TEST_F(TEssaiChangementPeriode, LesCoursOuLeursParentsPuisLesCoursDisparusRemplaces) {
  const TypeResultatFractionnement R = Scinder(Cours, 4);
  ASSERT_TRUE(Existe(R[0]));
  ASSERT_TRUE(Existe(R[1]));
  const uint32_t Simple = CoursPlace(5, Semaines(1, 10), {P1});
  constexpr uint32_t Absent = 0x7FFFFFF0, AutreAbsent = 0x7FFFFFF1;
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Simple));

  // A piece gives its parent, a parent or a simple course itself, a record naming no course itself;
  // the order is the list's, and the result may be the list itself.
  struct TypeParents {
    std::vector<uint32_t> Liste, Attendu;
  };
  const TypeParents Parents[] = {
      {{}, {}},
      {{R[1], Simple, Absent, R[0], Cours}, {Cours, Simple, Absent, Cours, Cours}},
  };
  for (const TypeParents& K : Parents) {
    TListe Liste(K.Liste), Resultat({Simple});
    CoursOuParents(Liste.E, Resultat.E);
    EXPECT_EQ(Resultat.Valeurs(), K.Attendu);
    CoursOuParents(Liste.E, Liste.E);
    EXPECT_EQ(Liste.Valeurs(), K.Attendu);
  }
  EXPECT_EQ(TableCours.NumeroCourant(), Simple);

  // A course gone leaves the list; the replacement at its position joins it when it exists, once.
  struct TypeRemplacement {
    const char* Nom;
    std::vector<uint32_t> Liste, Remplacants, Attendu;
  };
  const TypeRemplacement Remplacements[] = {
      {"rien de disparu", {Simple, R[0]}, {Simple, Cours}, {Simple, R[0]}},
      {"remplace par son parent", {Simple, Absent}, {Simple, Cours}, {Simple, Cours}},
      {"un remplacant disparu aussi", {Simple, Absent}, {Simple, AutreAbsent}, {Simple}},
      {"deux fois le meme parent", {Absent, AutreAbsent}, {Cours, Cours}, {Cours}},
      {"le parent deja dans la liste", {Cours, Absent}, {Cours, Cours}, {Cours}},
      {"moins de remplacants que de cours", {Simple, Absent}, {Simple}, {Simple}},
  };
  for (const TypeRemplacement& K : Remplacements) {
    SCOPED_TRACE(K.Nom);
    TListe Liste(K.Liste, true), Remplacants(K.Remplacants);
    RemplacerCoursDisparus(Liste.E, Remplacants.E);
    std::vector<uint32_t> Attendu = K.Attendu;
    std::sort(Attendu.begin(), Attendu.end());
    EXPECT_EQ(Liste.Valeurs(), Attendu);
  }
  EXPECT_EQ(TableCours.NumeroCourant(), Simple);
}

// ---- More of the change on one course ----

TEST_F(TEssaiChangementPeriode, UnRetraitQuiLaisseraitLeCoursSansLaRessource) {
  // A course placed over weeks 1-10 held by P1 (and P3 when Autre): P1 leaving it on all its weeks.
  struct TypeCas {
    const char* Nom;
    bool Autre;
    uint8_t ForcerRetrait;
    int32_t Compte;
    std::vector<TypeDomaine> Reste;
  };
  const TypeCas Cas[] = {
      {"seule ressource", false, 0, 0, {Semaines(1, 10)}},
      {"seule ressource, force", false, 1, 1, {}},
      {"une autre ressource", true, 0, 1, {}},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Nom);
    std::vector<uint32_t> Ressources{P1};
    if (K.Autre) Ressources.push_back(P3);
    const uint32_t C = CoursPlace(3, Semaines(1, 10), Ressources);
    TypeChangementPeriodeRessource T{};
    T.SemainesRetrait = Semaines(1, 10);
    T.ForcerRetrait = K.ForcerRetrait;
    EXPECT_EQ(ChangerRessource(C, P1, T), K.Compte);
    EXPECT_EQ(RangeesDe(C, P1), K.Reste);
    ModifierCours(C, [](TypeCours& L) { L.Place = PlaceNonPlacee, L.Etat = EC_APoser; });
  }
}

TEST_F(TEssaiChangementPeriode, LesSemainesVerrouilleesNeChangentJamais) {
  // P1 holds weeks 1-5 of a course placed over 1-10; weeks 4-7 are locked.
  ParametresBase->SetDomaineVerrouillage(Semaines(4, 7));
  const uint32_t C = CoursPlace(2, Semaines(1, 10), {P1, P3});
  ASSERT_NE(C, 0u);
  uint32_t Relation = 0;
  {
    TRetourPosition Retour(TableRelationsCours);
    ASSERT_TRUE(TrouverNiemeRelationCours(C, P1, 1));
    Relation = TableRelationsCours.NumeroCourant();
  }
  ModifierRelation(Relation, [](TypeRelationCours& L) { L.Semaines = Semaines(1, 5); });
  struct TypeCas {
    const char* Nom;
    TypeDomaine Ajout, Retrait;
    int32_t Compte;
    TypeDomaine Apres;
  };
  const TypeCas Cas[] = {
      {"ajout sur le verrou seul", Semaines(6, 7), {}, 0, Semaines(1, 5)},
      {"ajout a cheval", Semaines(6, 9), {}, 1, Semaines(1, 5) | Semaines(8, 9)},
      {"retrait a cheval", {}, Semaines(3, 5), 1, Semaines(1, 2) | Semaines(4, 5) | Semaines(8, 9)},
      {"retrait sur le verrou seul", {}, Semaines(4, 5), 0, Semaines(1, 2) | Semaines(4, 5) | Semaines(8, 9)},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Nom);
    TypeChangementPeriodeRessource T{};
    T.SemainesAjout = K.Ajout;
    T.SemainesRetrait = K.Retrait;
    EXPECT_EQ(ChangerRessource(C, P1, T), K.Compte);
    EXPECT_EQ(RangeesDe(C, P1), std::vector<TypeDomaine>{K.Apres});
  }
}

TEST_F(TEssaiChangementPeriode, UneTableAbimeeNeDonnePasDeRangeeAuGroupeDeSalles) {
  // A room group of two rooms that a damaged table shows three times in a course, none holding
  // weeks 9-10: the weeks fill the rows met, and no row is made beyond the group's rooms.
  const uint32_t Groupe = NouvelleRessource(GR_Salle, "GSB", 2);
  ASSERT_NE(Groupe, 0u);
  const uint32_t C = CoursPlace(2, Semaines(1, 10), {P1});
  for (int i = 0; i < 3; ++i) ASSERT_NE(Joindre(C, Groupe, Semaines(1, 8)), 0u);
  ASSERT_EQ(RangeesDe(C, Groupe).size(), 3u);
  EXPECT_EQ(ChangerRessource(C, Groupe, Ajout(Semaines(9, 10), 1)), 1);
  const std::vector<TypeDomaine> Apres = RangeesDe(C, Groupe);
  ASSERT_EQ(Apres.size(), 3u);
  EXPECT_EQ(Apres[0], Semaines(1, 10));
}

TEST_F(TEssaiChangementPeriode, UnGroupeCompteLeCoursUneFoisAuPlus) {
  // A group of two classes, placed over weeks 1-10. Avec: the first class already holds weeks 1-5 of
  // the course. Without `CreerRelation`, members without a row cannot join: a course where nothing
  // could is not counted, whatever the number of members; one whose row changed is.
  struct TypeCas {
    const char* Nom;
    bool Avec;
    uint8_t CreerRelation;
    int32_t Compte;
    std::vector<TypeDomaine> A, B, G;
  };
  const std::vector<TypeDomaine> Aucune{}, Six{Semaines(6, 8)};
  const TypeCas Cas[] = {
      {"personne ne peut", false, 0, 0, Aucune, Aucune, Aucune},
      {"une classe a sa rangee", true, 0, 1, {Semaines(1, 8)}, Aucune, Aucune},
      {"chacun sa rangee", false, 1, 1, Six, Six, Six},
  };
  int Numero = 0;
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Nom);
    const std::string Suffixe = std::to_string(++Numero);
    const uint32_t Groupe = NouvelleRessource(GR_Groupe, "GR" + Suffixe);
    const uint32_t A = NouvelleRessource(GR_Classe, "CA" + Suffixe), B = NouvelleRessource(GR_Classe, "CB" + Suffixe);
    ASSERT_TRUE(CreerRelationRessources(Groupe, A));
    ASSERT_TRUE(CreerRelationRessources(Groupe, B));
    const uint32_t C = CoursPlace(4, Semaines(1, 10), {P1});
    if (K.Avec) {
      ASSERT_NE(Joindre(C, A, Semaines(1, 5)), 0u);
    }
    EXPECT_EQ(ChangerRessource(C, Groupe, Ajout(Semaines(6, 8), K.CreerRelation)), K.Compte);
    EXPECT_EQ(RangeesDe(C, A), K.A);
    EXPECT_EQ(RangeesDe(C, B), K.B);
    EXPECT_EQ(RangeesDe(C, Groupe), K.G);
    ModifierCours(C, [](TypeCours& L) { L.Place = PlaceNonPlacee, L.Etat = EC_APoser; });
  }
}

// ---- Through the family's dispatcher ----

Octets OctetsDe(const TypeChangementPeriodeRessource& T) {
  const auto* O = reinterpret_cast<const uint8_t*>(&T);
  return Octets(O, O + sizeof T);
}

// A block of course identifiers of the payload.
Octets Bloc(const std::vector<uint32_t>& Cours) {
  Octets R = LE32(static_cast<int64_t>(Cours.size()));
  for (const uint32_t C : Cours) R = R + LE32(C);
  return LE32(static_cast<int64_t>(R.size())) + R;
}

uint32_t IdentDe(uint32_t Cours) {
  return static_cast<uint32_t>(IdentCours(Cours));
}

TEST_F(TEssaiChangementPeriode, LeCodeDUnCoursRefuseUneSemaineOccupeePuisPrendLesLibres) {
  // P2 busy on week 2 at place 2; the course placed there over weeks 1-10 held by P1.
  const uint32_t Occupe = CoursPlace(2, Semaines(2, 2), {P2});
  ASSERT_NE(Occupe, 0u);
  const uint32_t C = CoursPlace(2, Semaines(1, 10), {P1});
  const uint32_t IdP2 = IdentRessource("PLB");
  TypeChangementPeriodeRessource T = Ajout(Semaines(1, 3), 1);
  struct TypeCas {
    const char* Nom;
    uint8_t ForcerAjout;
    bool Resultat;
    std::vector<TypeDomaine> Rangees;
  };
  const TypeCas Cas[] = {
      {"une semaine occupee", 0, false, {}},
      {"forcee: les semaines libres", 1, true, {Semaines(1, 1) | Semaines(3, 3)}},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Nom);
    T.ForcerAjout = K.ForcerAjout;
    const Octets Demande = OctetsDe(T) + Bloc({IdentDe(C)}) + Bloc({});
    EXPECT_EQ(Executer(CM_CHANGER_PERIODE_COURS_COURANT, IdP2, Demande), K.Resultat);
    // The record as received with its count, and two empty lists.
    TypeChangementPeriodeRessource Attendu = T;
    Attendu.NombreCoursModifies = K.Resultat ? 1 : 0;
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
    EXPECT_EQ(Serveur.Reponses[0].Code, CM_CHANGER_PERIODE_COURS_COURANT);
    EXPECT_EQ(Serveur.Reponses[0].Statut, K.Resultat ? 1 : 0);
    EXPECT_EQ(Serveur.Reponses[0].Donnees, OctetsDe(Attendu) + Bloc({}) + Bloc({}));
    EXPECT_EQ(RangeesDe(C, P2), K.Rangees);
    const auto Lignes = Ordres();
    const bool Insertion =
        std::find(Lignes.begin(), Lignes.end(), essai_generateur::TypeOrdreAttendu{CT_RLC, essai_generateur::Ins}) != Lignes.end();
    EXPECT_EQ(Insertion, K.Resultat);
    if (!K.Resultat) {
      EXPECT_TRUE(Lignes.empty());
    }
    EXPECT_EQ(ProfondeurCommandes(), 0u);
  }
}

TEST_F(TEssaiChangementPeriode, LeCodeDUneListeRepondAvecLesCoursQuiRestent) {
  // P2 busy on week 2 at place 2. Libre: a course at place 3 where P2 is free; Pris: one at place 2.
  const uint32_t Occupe = CoursPlace(2, Semaines(2, 2), {P2});
  ASSERT_NE(Occupe, 0u);
  const uint32_t Libre = CoursPlace(3, Semaines(1, 10), {P1}), Pris = CoursPlace(2, Semaines(1, 10), {P1});
  const uint32_t IdP2 = IdentRessource("PLB");
  constexpr uint32_t IdentAbsent = 0x7FFFFFF0;
  const TypeChangementPeriodeRessource T = Ajout(Semaines(1, 3), 1);
  struct TypeCas {
    const char* Nom;
    std::vector<uint32_t> Demandes, NonModifies;  // identifiers sent
    int32_t Compte;
    std::vector<uint32_t> Repondus;  // identifiers of the answer's first list
  };
  const TypeCas Cas[] = {
      {"tous disparus", {IdentAbsent}, {}, 0, {}},
      {"un libre, un occupe, un disparu", {IdentDe(Libre), IdentDe(Pris), IdentAbsent}, {IdentDe(Pris)}, 1,
       {IdentDe(Libre), IdentDe(Pris)}},
      // Weeks it already holds there are not free to take again: nothing to change, not counted.
      {"deja tenu", {IdentDe(Libre)}, {}, 0, {IdentDe(Libre)}},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Nom);
    std::vector<uint32_t> Demandes = K.Demandes;
    EXPECT_TRUE(Executer(CM_CHANGER_PERIODE_LISTE_COURS, IdP2, OctetsDe(T) + Bloc(Demandes) + Bloc(K.NonModifies)));
    TypeChangementPeriodeRessource Attendu = T;
    Attendu.NombreCoursModifies = K.Compte;
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
    EXPECT_EQ(Serveur.Reponses[0].Code, CM_CHANGER_PERIODE_LISTE_COURS);
    EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
    std::vector<uint32_t> Repondus = K.Repondus;
    std::sort(Repondus.begin(), Repondus.end());
    EXPECT_EQ(Serveur.Reponses[0].Donnees, OctetsDe(Attendu) + Bloc(Repondus) + Bloc(K.NonModifies));
    EXPECT_EQ(ProfondeurCommandes(), 0u);
  }
  EXPECT_EQ(RangeesDe(Libre, P2), std::vector<TypeDomaine>{Semaines(1, 3)});
  EXPECT_TRUE(RangeesDe(Pris, P2).empty());
}

TEST_F(TEssaiChangementPeriode, LeCodeDUneListeDePiecesRecomposeLeParent) {
  // Both pieces of the fixture's split course named: P2 joins each over weeks 1-10, the parent's
  // rows follow, the split is compacted, and the answer names the parent in place of its pieces.
  const TypeResultatFractionnement R = Scinder(Cours, 4);
  ASSERT_TRUE(Existe(R[0]));
  ASSERT_TRUE(Existe(R[1]));
  const uint32_t IdParent = IdentDe(Cours);
  TypeChangementPeriodeRessource T = Ajout(Semaines(1, 10), 1);
  EXPECT_TRUE(Executer(CM_CHANGER_PERIODE_LISTE_COURS, IdentRessource("PLB"),
                       OctetsDe(T) + Bloc({IdentDe(R[0]), IdentDe(R[1])}) + Bloc({})));
  EXPECT_EQ(Ligne(Cours).GenreCours, GC_Simple);
  EXPECT_FALSE(Existe(R[0]) && Ligne(R[0]).GenreCours == GC_Piece);
  EXPECT_EQ(RangeesDe(Cours, P2), std::vector<TypeDomaine>{Semaines(1, 10)});
  T.NombreCoursModifies = 2;
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, OctetsDe(T) + Bloc({IdParent}) + Bloc({}));
}

TEST_F(TEssaiChangementPeriode, UneRessourceQuiQuitteToutUnePieceNYGardePasDeRangee) {
  // The fixture's course split over weeks 1-4 and 5-52, its second piece moved to place 1 so that the
  // split stays. P2 joins the first piece over weeks 1-2, then leaves it over weeks 1-4, by either
  // code: no row of P2 is left in the family, and the verification finds nothing on it.
  const TypeBlocVerification BlocAvant = BlocVerification;
  const TypeResultatFractionnement R = Scinder(Cours, 4);
  ASSERT_TRUE(Existe(R[0]));
  ASSERT_TRUE(Existe(R[1]));
  Changer(R[1], [](TypeCours& L) { L.Place = L.PlaceReference = 1; });
  const uint32_t IdP2 = IdentRessource("PLB");
  for (const uint32_t Code : {CM_CHANGER_PERIODE_COURS_COURANT, CM_CHANGER_PERIODE_LISTE_COURS}) {
    SCOPED_TRACE(Code);
    const Octets Piece = Bloc({IdentDe(R[0])}) + Bloc({});
    EXPECT_TRUE(Executer(Code, IdP2, OctetsDe(Ajout(Semaines(1, 2), 1)) + Piece));
    ASSERT_EQ(RangeesDe(R[0], P2), std::vector<TypeDomaine>{Semaines(1, 2)});
    EXPECT_EQ(RangeesDe(Cours, P2), std::vector<TypeDomaine>{Semaines(1, 2)});
    TypeChangementPeriodeRessource Retrait{};
    Retrait.SemainesRetrait = Semaines(1, 4);
    EXPECT_TRUE(Executer(Code, IdP2, OctetsDe(Retrait) + Piece));
    ASSERT_EQ(Ligne(R[0]).GenreCours, GC_Piece);
    for (const uint32_t C : {Cours, R[0], R[1]}) EXPECT_TRUE(RangeesDe(C, P2).empty()) << C;
    VerifierBase(1, false, nullptr);
    for (const uint32_t C : {Cours, R[0], R[1]}) EXPECT_EQ(LireDefauts(Ligne(C).DefautsVerification), 0u) << C;
  }
  BlocVerification = BlocAvant;
}

TEST_F(TEssaiChangementPeriode, UnGroupeDontPersonneNePeutVenirNEstPasCompte) {
  const uint32_t Groupe = NouvelleRessource(GR_Groupe, "GRX");
  const uint32_t A = NouvelleRessource(GR_Classe, "CAX"), B = NouvelleRessource(GR_Classe, "CBX"),
                 D = NouvelleRessource(GR_Classe, "CDX");
  for (const uint32_t X : {A, B, D}) ASSERT_TRUE(CreerRelationRessources(Groupe, X));
  const uint32_t C = CoursPlace(4, Semaines(1, 10), {P1});
  const TypeChangementPeriodeRessource T = Ajout(Semaines(1, 3), 0);
  const uint32_t IdGroupe = IdentRessource("GRX");
  for (const uint32_t Code : {CM_CHANGER_PERIODE_COURS_COURANT, CM_CHANGER_PERIODE_LISTE_COURS}) {
    SCOPED_TRACE(Code);
    Executer(Code, IdGroupe, OctetsDe(T) + Bloc({IdentDe(C)}) + Bloc({}));
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
    const std::vector<uint8_t>& R = Serveur.Reponses[0].Donnees;
    ASSERT_GE(R.size(), sizeof T);
    TypeChangementPeriodeRessource Lu;
    std::memcpy(&Lu, R.data(), sizeof Lu);
    EXPECT_EQ(Lu.NombreCoursModifies, 0);
    EXPECT_TRUE(Serveur.Ordres.empty());
    for (const uint32_t X : {A, B, D, Groupe}) EXPECT_TRUE(RangeesDe(C, X).empty());
  }
}

// The course commands that add or withdraw a resource run this change through the engine: a
// teacher joins on the weeks it is free (the option drops the others), then leaves.
TEST_F(TEssaiChangementPeriode, LesCommandesDeRessourceDuCoursPassentParLeChangement) {
  const uint32_t Occupe = CoursPlace(2, Semaines(2, 2), {P2});
  ASSERT_NE(Occupe, 0u);
  const uint32_t C = CoursPlace(2, Semaines(1, 10), {P1});
  const auto Commande = [](uint32_t Ressource, const TypeDomaine& S, uint8_t OptionAjout, uint8_t OptionRetrait) {
    const auto* O = reinterpret_cast<const uint8_t*>(&S);
    const auto* T = reinterpret_cast<const uint8_t*>(&DomaineToutesSemaines);
    // The resource, the weeks, the weeks of the request, 2 bytes, a relation row, the two options.
    return LE32(Ressource) + Octets(O, O + 7) + Octets(T, T + 7) + Octets(2, 0) + LE32(0) +
           Octets{OptionAjout, OptionRetrait};
  };
  const uint32_t IdP2 = IdentRessource("PLB");
  EXPECT_FALSE(Executer(0x80190501, IdentDe(C), Commande(IdP2, Semaines(1, 3), 0, 0)));
  EXPECT_TRUE(RangeesDe(C, P2).empty());
  EXPECT_TRUE(Executer(0x80190501, IdentDe(C), Commande(IdP2, Semaines(1, 3), 1, 0)));
  EXPECT_EQ(RangeesDe(C, P2), std::vector<TypeDomaine>{Semaines(1, 1) | Semaines(3, 3)});
  EXPECT_TRUE(Executer(0x80190503, IdentDe(C), Commande(IdP2, Semaines(1, 10), 0, 0)));
  EXPECT_TRUE(RangeesDe(C, P2).empty());
  EXPECT_EQ(RangeesDe(C, P1), std::vector<TypeDomaine>{Semaines(1, 10)});
  EXPECT_EQ(ProfondeurCommandes(), 0u);
}

// A refresh of a course's resources that fails once a new row is written.
void ActualisationQuiEchoue() {
  throw std::runtime_error("refresh failed");
}

TEST_F(TEssaiChangementPeriode, UneExceptionRendLaPileDesCommandesEtLesPositions) {
  const uint32_t C = CoursPlace(3, Semaines(1, 10), {P1});
  const uint32_t IdP2 = IdentRessource("PLB");
  const Octets Demande = OctetsDe(Ajout(Semaines(1, 2), 1)) + Bloc({IdentDe(C)}) + Bloc({});
  for (const uint32_t Code : {CM_CHANGER_PERIODE_COURS_COURANT, CM_CHANGER_PERIODE_LISTE_COURS}) {
    SCOPED_TRACE(Code);
    const uint32_t Relation = TableRelationsCours.NumeroCourant();
    const TypeActualiserRessourcesCours Avant = DefinirActualisationRessourcesCours(ActualisationQuiEchoue);
    EXPECT_THROW(Executer(Code, IdP2, Demande), std::runtime_error);
    DefinirActualisationRessourcesCours(Avant);
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    EXPECT_EQ(NiveauTraitementCours(), 0u);
    EXPECT_EQ(TableRessources.NumeroCourant(), P2);
    EXPECT_EQ(TableRelationsCours.NumeroCourant(), Relation);
    EXPECT_EQ(TableCours.NumeroCourant(), C);
    // The row was written before the failure: the next request finds it and leaves it.
    TypeChangementPeriodeRessource Retrait{};
    Retrait.SemainesRetrait = Semaines(1, 10);
    EXPECT_TRUE(Executer(CM_CHANGER_PERIODE_COURS_COURANT, IdP2, OctetsDe(Retrait) + Bloc({IdentDe(C)}) + Bloc({})));
    EXPECT_TRUE(RangeesDe(C, P2).empty());
  }
}

}  // namespace essai_ChangementPeriode
