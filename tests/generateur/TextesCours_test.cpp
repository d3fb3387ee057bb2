// The texts of the current course, of resources and of weightings on the generator's unit base:
// what each writes from the rows it reads, and that every table it moves is put back.
#include "model/resources/TextesCours.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/placement/Sites.h"
#include "model/resources/AffichagePonderation.h"
#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/resources/MethodesDomaineKY.h"
#include "model/resources/Ressources.h"
#include "model/resources/TextesRessources.h"
#include "model/tables/Civilites.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/Partitions.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/StatutsProfesseurs.h"
#include "tests/generateur/BaseUniteEssai.h"
#include "tests/objectdb/ModuleLangueEssai.h"

namespace essai_TextesCours {

using essai_generateur::TEssaiBaseUnite;

const std::string ModuleTextes =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<chaines>\n"
    "<chaine cle=\"SupConstH\">h</chaine>\n"
    "<chaine cle=\"SupConstOption1\">Option</chaine>\n"
    "<chaine cle=\"SupAffPonderationFormatH\">%dh</chaine>\n"
    "<chaine cle=\"SupAffPonderationFormatHM\">%dh%.2d</chaine>\n"
    "</chaines>\n";

// The current rows of the tables the texts read.
struct TypePositions {
  uint32_t Cours, Ressource, Relation, Partition, Matiere, Ponderation;
  bool operator==(const TypePositions&) const = default;
};
TypePositions Positions() {
  return {TableCours.NumeroCourant(),          TableRessources.NumeroCourant(),
          TableRelationsCours.NumeroCourant(), TablePartitions.NumeroCourant(),
          TableMatieres.NumeroCourant(),       TablePonderations.NumeroCourant()};
}

// The unit base with a course C of its own (simple, placed at place 0 over weeks 1 to 52, one place
// long), current, and a language module of the texts' keys.
class TEssaiTextesCours : public TEssaiBaseUnite {
 protected:
  void SetUp() override {
    TEssaiBaseUnite::SetUp();
    if (HasFatalFailure()) return;
    C = NouveauCours();
    ASSERT_NE(C, 0u);
  }
  void TearDown() override {
    AffichageCodeMatiere = false;
    TEssaiBaseUnite::TearDown();
  }
  // Course C current, changed by Changer in the store.
  template <class F>
  void ChangerCours(F&& Changer) {
    ModifierCours(C, std::forward<F>(Changer));
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  }
  // The record of the weighting of value Valeur, made when missing.
  static uint32_t Ponderation(uint32_t Valeur) {
    TRetourPosition Retour(TablePonderations);
    for (const uint32_t N : TablePonderations.Tous())
      if (XiAllerA(TablePonderations.Magasin(), N) && TablePonderations.Ligne().Valeur == Valeur) return N;
    return CreerPonderation(Valeur) ? TablePonderations.NumeroCourant() : 0;
  }
  // Resource record R current.
  static void Sur(uint32_t R) { ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), R)); }

  TModuleLangueEssai Langue{ModuleTextes};
  uint32_t C = 0;
};

TEST_F(TEssaiTextesCours, LaMatiereUnEstSansTexteLesAutresDonnentLeurLibelle) {
  ChangerCours([](TypeCours& L) { L.Matiere = 1; });
  EXPECT_EQ(TexteMatiereCours(), "");
  ASSERT_TRUE(CreerMatiere("MATH", "Math\xE9matiques"));
  const uint32_t Maths = TableMatieres.NumeroCourant();
  ChangerCours([&](TypeCours& L) { L.Matiere = Maths; });
  const TypePositions Avant = Positions();
  EXPECT_EQ(TexteMatiereCours(), "Math\xE9matiques");
  AffichageCodeMatiere = true;
  EXPECT_EQ(TexteMatiereCours(), "MATH - Math\xE9matiques");
  EXPECT_EQ(Positions(), Avant);
}

TEST_F(TEssaiTextesCours, UnLibelleDeMatiereAvecCodeTientEnQuaranteNeufCaracteres) {
  ASSERT_TRUE(CreerMatiere(std::string(16, 'C'), std::string(30, 'L')));
  EXPECT_EQ(LibelleMatiereCourante(false), std::string(30, 'L'));
  EXPECT_EQ(LibelleMatiereCourante(true), std::string(16, 'C') + " - " + std::string(30, 'L'));
  ASSERT_TRUE(CreerMatiere("SANS", ""));
  EXPECT_EQ(LibelleMatiereCourante(true), "");
}

// The course's duration in the base's grid of one place an hour.
TEST_F(TEssaiTextesCours, LaDureeSEcritEnHeures) {
  ASSERT_EQ(NombrePasParHeure, 1);
  ChangerCours([](TypeCours& L) { L.Duree = 3; });
  EXPECT_EQ(TexteDureeCours(), "3h00");
}

TEST_F(TEssaiTextesCours, LaPonderationDuCoursSeTaitSurUneHeureEntiere) {
  ChangerCours([](TypeCours& L) { L.Ponderation = Ponderation(36000); });
  EXPECT_EQ(TextePonderationCours(true), "");
  EXPECT_EQ(TextePonderationCours(false), "1");
  ChangerCours([](TypeCours& L) { L.Ponderation = Ponderation(54000); });
  const TypePositions Avant = Positions();
  EXPECT_EQ(TextePonderationCours(true), "3/2");
  EXPECT_EQ(Positions(), Avant);
}

TEST_F(TEssaiTextesCours, UnePonderationDeLigneVideLeTexteEtGardeLaPonderationCourante) {
  const uint32_t Heure = Ponderation(36000), Trois = Ponderation(12000);
  ASSERT_TRUE(XiAllerA(TablePonderations.Magasin(), Heure));
  std::string Texte = "avant";
  TexteValeurPonderationDeLigne(Trois, 0, false, Texte);
  EXPECT_EQ(Texte, "1/3");
  EXPECT_EQ(TablePonderations.NumeroCourant(), Heure);
  TexteValeurPonderationCourante(4, false, Texte);
  EXPECT_EQ(Texte, "1h");
  TexteValeurPonderationCourante(12, true, Texte);
  EXPECT_EQ(Texte, "") << "one hour without whole hours is empty whatever the mode";
  Texte = "avant";
  TexteValeurPonderationCourante(12, false, Texte);
  EXPECT_EQ(Texte, "avant");
  TexteValeurPonderationDeLigne(99999, 6, false, Texte);
  EXPECT_EQ(Texte, "") << "no such record";
}

// Placed: each run from and to the day of its place; not placed: from the first to the last working
// day (Monday to Saturday); only the weeks asked that the course is placed on.
TEST_F(TEssaiTextesCours, LesSemainesVontDuJourDeLaPlaceOuDesJoursOuvres) {
  const TypeDateHeure W1 = ParametresBase->PremiereDate();
  ChangerCours([](TypeCours& L) {
    L.SemainesPlacees = Semaines(1, 10);
    L.Place = 2 * NombrePlacesParJour;  // Wednesday
  });
  const TypeDomaineHebdomadaire Demandees = Semaines(3, 4) | Semaines(8, 20);
  const TypeDomaineHebdomadaire Vues = Semaines(3, 4) | Semaines(8, 10);
  EXPECT_EQ(TexteSemainesCours(Demandees), TMethodesDomaine::TexteDomaine(Vues, 2, W1, 2, "au dd mmm"));
  ChangerCours([](TypeCours& L) {
    L.Place = PlaceNonPlacee;
    L.Etat = EC_APoser;
  });
  EXPECT_EQ(TexteSemainesCours(Demandees), TMethodesDomaine::TexteDomaine(Vues, 0, W1, 5, "au dd mmm"));
  EXPECT_NE(TexteSemainesCours(Demandees), "");
}

TEST_F(TEssaiTextesCours, LesProfesseursSEcriventSelonLeMode) {
  const uint32_t P1 = Ressource("PR001"), P2 = Ressource("PR002");
  ASSERT_TRUE(CreerCivilite("Mme"));
  const uint32_t Madame = TableCivilites.NumeroCourant();
  ModifierRessource(P1, [&](TypeRessource& R) {
    EcrireChaineCourte(R.Nom, "DURAND");
    EcrireChaineCourte(R.Prenom, " Marie ");
    EcrireChaineCourte(R.Identifiant, "ID-1");
    R.Civilite = Madame;
  });
  ModifierRessource(P2, [](TypeRessource& R) {
    EcrireChaineCourte(R.Nom, "MARTIN");
    EcrireChaineCourte(R.Prenom, "");
    EcrireChaineCourte(R.Identifiant, "");
    R.Civilite = 0;
  });
  ASSERT_NE(Joindre(C, P1), 0u);
  ASSERT_NE(Joindre(C, P2, Semaines(1, 10)), 0u);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  const TypePositions Avant = Positions();
  const struct {
    uint8_t Mode;
    std::string Attendu;
  } Cas[] = {
      {0, "DURAND, MARTIN"},
      {1, "DURAND Marie, MARTIN"},  // the first name trimmed; none for MARTIN
      {2, "Mme DURAND, MARTIN"},    // no civility for MARTIN
      {3, "Mme DURAND Marie, MARTIN"},
      {4, "PR001, PR002"},
      {5, " Marie "},  // the first name as stored; an empty one left out
      {6, "ID-1"},
  };
  for (const auto& K : Cas)
    EXPECT_EQ(TexteProfesseursCours(DomaineToutesSemaines, K.Mode), K.Attendu) << "mode " << int(K.Mode);
  EXPECT_EQ(Positions(), Avant);
  // Not floating: the weeks asked the course is placed on; MARTIN is there on weeks 1 to 10 only.
  ChangerCours([](TypeCours& L) { L.SemainesPlacees = Semaines(20, 30); });
  EXPECT_EQ(TexteProfesseursCours(Semaines(1, 52), 0), "DURAND");
  // Floating: the weeks asked.
  ChangerCours([](TypeCours& L) { L.Flottant = 1; });
  EXPECT_EQ(TexteProfesseursCours(Semaines(1, 52), 0), "DURAND, MARTIN");
}

// No group: the class, then its parts, each by its name; the kinds written.
TEST_F(TEssaiTextesCours, SansGroupeLaClassePuisSesParties) {
  const uint32_t Classe = Ressource("6e A"), G1 = Ressource("6e A G1"), G2 = Ressource("6e A G2");
  ASSERT_NE(Joindre(C, G2), 0u);
  ASSERT_NE(Joindre(C, Classe), 0u);
  ASSERT_NE(Joindre(C, G1), 0u);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  const TypePositions Avant = Positions();
  uint8_t Genres = 0xFF;
  EXPECT_EQ(TexteGroupesCours(DomaineToutesSemaines, false, false, Genres, false),
            "6e A, Groupe 1, Groupe 2");
  EXPECT_EQ(Genres, (1u << GR_Classe) | (1u << GR_Partie));
  EXPECT_EQ(TexteGroupesCours(DomaineToutesSemaines, true, true, Genres, true),
            "6e A 6e A, <6e A> <Demi-groupes> 6e A G1 Groupe 1, <6e A> <Demi-groupes> 6e A G2 Groupe 2");
  EXPECT_EQ(Positions(), Avant);
  // A group hides the classes and parts.
  ASSERT_NE(Joindre(C, Ressource("LATIN")), 0u);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  EXPECT_EQ(TexteGroupesCours(DomaineToutesSemaines, false, false, Genres, false), "Latin");
  EXPECT_EQ(Genres, 1u << GR_Groupe);
  // Over weeks the course does not have, nothing.
  ChangerCours([](TypeCours& L) { L.Semaines = Semaines(1, 10); });
  EXPECT_EQ(TexteGroupesCours(Semaines(20, 30), false, false, Genres, false), "");
  EXPECT_EQ(Genres, 0);
}

TEST_F(TEssaiTextesCours, UneSalleSurTroisLignesSuiviesEstEcriteUneFoisAvecSonNombre) {
  const uint32_t Labo = NouvelleRessource(GR_Salle, "LABO", 3);
  const uint32_t S101 = Ressource("S101");
  for (int i = 0; i < 3; ++i) ASSERT_NE(Joindre(C, Labo), 0u);
  ASSERT_NE(Joindre(C, S101), 0u);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  const TypePositions Avant = Positions();
  // S101 before LABO: the walk's order is the relations' (kind, resource).
  EXPECT_EQ(TexteSallesCours(DomaineToutesSemaines, 0), "Salle 101, LABO(3)");
  EXPECT_EQ(TexteSallesCours(DomaineToutesSemaines, 1), "Salle 101 (Premier \xE9tage), LABO(3)");
  EXPECT_EQ(TexteSallesCours(DomaineToutesSemaines, 2), "S101, LABO(3)");
  EXPECT_EQ(Positions(), Avant);
}

TEST_F(TEssaiTextesCours, DeuxSallesDUnSiteLeNommentUneFois) {
  ASSERT_TRUE(InstanceSites().CreerSite("Nord", 0));
  ASSERT_TRUE(InstanceSites().CreerSite("Sud", 0));
  const uint32_t Nord = InstanceSites().SiteDeNom("Nord"), Sud = InstanceSites().SiteDeNom("Sud");
  ASSERT_EQ(InstanceSites().NomSite(Nord), "Nord");
  const uint32_t A1 = NouvelleRessource(GR_Salle, "A1"), A2 = NouvelleRessource(GR_Salle, "A2"),
                 B1 = NouvelleRessource(GR_Salle, "B1");
  ModifierRessource(A1, [&](TypeRessource& R) { R.Site = Nord; });
  ModifierRessource(A2, [&](TypeRessource& R) { R.Site = Nord; });
  ModifierRessource(B1, [&](TypeRessource& R) { R.Site = Sud; });
  for (const uint32_t S : {A1, B1, A2}) ASSERT_NE(Joindre(C, S), 0u);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), C));
  EXPECT_EQ(TexteSallesCours(DomaineToutesSemaines, 3), "Nord, Sud");
  EXPECT_EQ(TexteSallesCours(DomaineToutesSemaines, 2), "A1, A2, B1");
}

TEST_F(TEssaiTextesCours, LesTextesDesRessourcesSuiventLeurGenre) {
  const uint32_t Classe = Ressource("6e A"), G1 = Ressource("6e A G1"), P1 = Ressource("PR001"),
                 S101 = Ressource("S101"), Latin = Ressource("LATIN");
  Sur(G1);
  EXPECT_EQ(NomRessource(false, true, true), "<6e A> <Demi-groupes> Groupe 1");
  EXPECT_EQ(NomRessource(true), "6e A G1 Groupe 1");
  EXPECT_EQ(CodeRessource(), "6e A G1");
  EXPECT_EQ(LibellePartitionDePartie(), "Demi-groupes");
  EXPECT_EQ(NomClasseDePartie(), "6e A");
  EXPECT_EQ(TableRessources.NumeroCourant(), G1);
  // The class's unnamed partition shows as "Option".
  Sur(Classe);
  ASSERT_TRUE(TrouverPartitionDeClasse(Classe, ""));
  EXPECT_EQ(LibellePartition(), "Option");
  EXPECT_EQ(NomSalle(false), "");
  Sur(Latin);
  EXPECT_EQ(NomRessource(true, true, true), "LATIN Latin");
  Sur(S101);
  EXPECT_EQ(NomSalle(true), "Salle 101 (Premier \xE9tage)");
  EXPECT_EQ(NomGroupeDeSalles(), "Premier \xE9tage");
  EXPECT_EQ(NomRessource(), "") << "a room has no resource name";
  EXPECT_EQ(CodeRessource(), "");
  Sur(P1);
  EXPECT_EQ(NomRessource(), "");
  ASSERT_TRUE(CreerStatutProfesseur("Agr\xE9g\xE9", 100000, 50000, 10000));
  const uint32_t Agrege = TableStatutsProfesseurs.NumeroCourant();
  ModifierRessource(P1, [&](TypeRessource& R) { R.Statut = Agrege; });
  Sur(P1);
  EXPECT_EQ(LibelleStatutProfesseur(), "Agr\xE9g\xE9");
  EXPECT_EQ(TableRessources.NumeroCourant(), P1);
}

}  // namespace essai_TextesCours
