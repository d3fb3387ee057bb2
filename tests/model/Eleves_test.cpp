#include "model/resources/Eleves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "model/resources/LiensPartie.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/Partitions.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/RelationsRessources.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_eleves {

using namespace essai_tables;

namespace {

namespace D = disque_eleve;
constexpr uint32_t SE = TailleLigneEleve, SA = TailleLigneRelationRessourceEleve, SL = TailleLigneLienPartie;

struct TypeVueEleve {
  int32_t Ident;
  uint32_t Numero;
  std::string Nom, Prenom, Identifiant, Codee;
  double Date;
  uint32_t Ville, Lieu, Pays, Modalite;
  bool operator==(const TypeVueEleve&) const = default;
};
struct TypeVueAppartenance {
  int32_t Ident;
  uint8_t Genre;
  uint32_t Ressource, Eleve;
  bool operator==(const TypeVueAppartenance&) const = default;
};
struct TypeVueLien {
  int32_t Ident;
  uint32_t Ressource1, Ressource2;
  uint8_t Obligatoire;
  bool operator==(const TypeVueLien&) const = default;
};

// A ".ELE" row as stored: the fields the tests use, zeros elsewhere.
Octets LigneFichierEleve(uint32_t Numero, std::string_view Nom, double Date, int32_t Lieu, int32_t Pays,
                         int32_t Modalite, const Octets& Codee) {
  Octets R(SE, 0);
  const auto Poser = [&R](uint32_t Decalage, const Octets& Champ) {
    std::copy(Champ.begin(), Champ.end(), R.begin() + Decalage);
  };
  Poser(D::Numero, LE32(Numero));
  Poser(D::Nom, Chaine(Nom, LongueurNomEleve));
  EcrireDoubleLE(R.data() + D::DateNaissance, Date);
  Poser(D::LieuNaissance, LE32(Lieu));
  Poser(D::Ville, LE32(Lieu));
  Poser(D::Pays, LE32(Pays));
  Poser(D::ModaliteAdmission, LE32(Modalite));
  Poser(D::ValeurCodee, Codee);
  return R;
}

class TEssaiEleves : public TEssaiTablesReference {
 protected:
  static std::vector<TypeVueEleve> Eleves() {
    return Vues(TableEleves, [](const TypeEleve& E) {
      return TypeVueEleve{E.Ident,       E.Numero,         Texte(E.Nom),  Texte(E.Prenom), Texte(E.Identifiant),
                          Texte(E.ValeurCodee), E.DateNaissance, E.Ville, E.LieuNaissance, E.Pays,
                          E.ModaliteAdmission};
    });
  }
  static std::vector<TypeVueAppartenance> Appartenances() {
    return Vues(TableRelationsRessourceEleve, [](const TypeRelationRessourceEleve& M) {
      return TypeVueAppartenance{M.Ident, M.Genre, M.Ressource, M.Eleve};
    });
  }
  static std::vector<TypeVueLien> Liens() {
    return Vues(TableLiensPartie, [](const TypeLienPartie& L) {
      return TypeVueLien{L.Ident, L.Ressource1, L.Ressource2, L.Obligatoire};
    });
  }
  static uint32_t Eleve(std::string_view Nom, double Date = 1000.0) {
    return CreerEleve(Nom, "Jean", Date) ? TableEleves.NumeroCourant() : 0;
  }
  static uint32_t Ressource(uint8_t Genre, std::string_view Nom, uint32_t Partition = 0) {
    return CreerRessource(Genre, "", Nom, true, Partition, "") ? TableRessources.NumeroCourant() : 0;
  }
  static uint32_t PartitionDe(uint32_t Classe, std::string_view Nom) {
    if (!Nom.empty()) CreerPartition(Nom, Classe);
    return TrouverPartitionDeClasse(Classe, Nom) ? TablePartitions.NumeroCourant() : 0;
  }
  static int32_t Effectif(uint32_t Ressource) {
    EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), Ressource));
    return TableRessources.Ligne().EffectifCalcule;
  }
  static uint32_t Appartenance(uint32_t Ressource, uint32_t Eleve) {
    for (const TypeVueAppartenance& M : Appartenances())
      if (M.Ressource == Ressource && M.Eleve == Eleve) return ChercherIdentAppartenance(M.Ident);
    return 0;
  }
  static uint32_t ChercherIdentAppartenance(int32_t Ident) {
    return TrouverRelationRessourceEleve(static_cast<uint32_t>(Ident)) ? TableRelationsRessourceEleve.NumeroCourant() : 0;
  }
  static bool Quitter(uint32_t Ressource, uint32_t Eleve, uint8_t SupprimerLiens) {
    return Appartenance(Ressource, Eleve) != 0 && SupprimerRelationRessourceEleveCourante(0, SupprimerLiens);
  }
  // The flag of the link (A, B), -1 when absent; the invariant (B, A) with the same flag is checked.
  static int Lien(uint32_t A, uint32_t B) {
    int Drapeau = -1, Inverse = -1;
    for (const TypeVueLien& L : Liens()) {
      if (L.Ressource1 == A && L.Ressource2 == B) Drapeau = L.Obligatoire;
      if (L.Ressource1 == B && L.Ressource2 == A) Inverse = L.Obligatoire;
    }
    EXPECT_EQ(Drapeau, Inverse) << "lien " << A << "-" << B;
    return Drapeau;
  }
};

}  // namespace

// Students are numbered from the counter, one per surname, first name and date; the file gives them
// back with their identifiers, references and the 13 coded bytes, which a rewrite keeps as they were.
TEST_F(TEssaiEleves, LesElevesSeRelisentAvecLeursReferences) {
  Charger();
  ASSERT_TRUE(CreerLieu("Lyon"));
  const uint32_t Lyon = TableLieux.NumeroCourant();
  ASSERT_TRUE(CreerPays("FRA", "France", "Francaise"));
  const uint32_t France = TablePays.NumeroCourant();
  ASSERT_TRUE(CreerModaliteAdmission("Concours"));
  const uint32_t Concours = TableModesAdmission.NumeroCourant();

  Oublier();
  const uint32_t A = Eleve("DURAND");
  ASSERT_NE(A, 0u);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(SE));
  EXPECT_EQ(Eleve("durand"), 0u);  // same names and date, case ignored
  EXPECT_EQ(Serveur.Reponses.back().Donnees, LE32(0));
  EXPECT_EQ(CompteursTables[CompteurEleves], 1u);
  const uint32_t B = Eleve("DURAND", 2000.0);
  ASSERT_NE(B, 0u);
  ASSERT_TRUE(XiAllerA(TableEleves.Magasin(), B));
  EXPECT_EQ(TableEleves.Ligne().Numero, 2u);
  EXPECT_EQ(Texte(TableEleves.Ligne().Proprietaire), "SPR");
  EXPECT_EQ(TableEleves.Ligne().TriSecondaire, 1);
  TypeEleve& E = TableEleves.Ligne();
  E.Ville = Lyon;
  E.LieuNaissance = Lyon;
  E.Pays = France;
  E.ModaliteAdmission = Concours;
  EcrireChaineCourte(E.Identifiant, "ext-42");
  ASSERT_TRUE(TableEleves.Modifier(static_cast<uint32_t>(E.Ident)));

  ASSERT_TRUE(TrouverEleveParIdentifiant("EXT-42"));
  EXPECT_EQ(TableEleves.NumeroCourant(), B);
  EXPECT_EQ(ChercherEleve(2 * SE), B);
  EXPECT_EQ(LigneEleve(A), SE);
  EXPECT_TRUE(EleveExiste(A));
  EXPECT_FALSE(EleveExisteParLigne(3 * SE));
  std::vector<uint32_t> DuLieu;
  ASSERT_TRUE(XiAllerA(TableLieux.Magasin(), Lyon));
  ParcourirElevesDuLieu(
      [](void* Arg) {
        static_cast<std::vector<uint32_t>*>(Arg)->push_back(TableEleves.NumeroCourant());
        return false;
      },
      &DuLieu);
  EXPECT_EQ(DuLieu, std::vector<uint32_t>{B});

  // A row whose coded bytes hold anything, zeros included, and whose references name nothing.
  std::vector<Octets> Lignes = LignesFichier(".ELE", SE);
  ASSERT_EQ(Lignes.size(), 2u);
  const Octets Codee = {0x01, 0x00, 0xFF, 0x7F, 'a', 'b', 0x00, 0x00, 0x80, 0x10, 0x20, 0x30, 0x00};
  Lignes.push_back(LigneFichierEleve(9, "MARTIN", std::numeric_limits<double>::quiet_NaN(), 999, 999, 999, Codee));
  EcrireTable(".ELE", SE, Lignes);
  Recharger();
  EXPECT_TRUE(SlotsRefuses(CT_ELE).empty());
  EXPECT_EQ(CompteursTables[CompteurEleves], 9u);
  const std::vector<TypeVueEleve> Relus = Eleves();
  ASSERT_EQ(Relus.size(), 3u);
  EXPECT_EQ(Relus[1].Ident, static_cast<int32_t>(2 * SE));
  EXPECT_EQ(std::make_tuple(Relus[1].Ville, Relus[1].Lieu, Relus[1].Pays, Relus[1].Modalite),
            std::make_tuple(Lyon, Lyon, France, Concours));
  EXPECT_EQ(Relus[1].Identifiant, "ext-42");
  const TypeVueEleve& Martin = Relus[2];
  EXPECT_EQ(std::make_tuple(Martin.Ville, Martin.Lieu, Martin.Pays, Martin.Modalite), std::make_tuple(0u, 0u, 0u, 0u));
  EXPECT_EQ(Martin.Date, 0.0);  // no number: none
  EXPECT_EQ(Martin.Codee, std::string(Codee.begin(), Codee.end()) + std::string(1, '\0'));
  ASSERT_TRUE(XiAllerA(TableEleves.Magasin(), 3));
  EXPECT_EQ(TableEleves.Ligne().TriSecondaire, 0);
  // Rewritten through, the row keeps its coded bytes.
  ASSERT_TRUE(TableEleves.Modifier(static_cast<uint32_t>(TableEleves.Ligne().Ident)));
  const Octets Reecrite = LignesFichier(".ELE", SE)[2];
  EXPECT_EQ(Octets(Reecrite.begin() + D::ValeurCodee, Reecrite.begin() + D::ValeurCodee + 13), Codee);
  Recharger();
  EXPECT_EQ(Eleves()[1], Relus[1]);
}

// A membership is the student's once per resource; the class's headcount follows; the file gives the
// rows back and refuses those whose resource is missing or holds no students, or whose student is
// missing.
TEST_F(TEssaiEleves, LesAppartenancesEtLeurFichier) {
  Charger();
  const uint32_t Classe = Ressource(GR_Classe, "6A");
  const uint32_t Partie = Ressource(GR_Partie, "G1", PartitionDe(Classe, "Groupes"));
  const uint32_t Professeur = Ressource(GR_Professeur, "DURAND");
  const uint32_t A = Eleve("A"), B = Eleve("B");
  ASSERT_NE(Partie, 0u);
  EXPECT_TRUE(CreerRelationRessourceEleve(Classe, A));
  EXPECT_FALSE(CreerRelationRessourceEleve(Classe, A));
  EXPECT_TRUE(CreerRelationRessourceEleve(Classe, B));
  EXPECT_TRUE(CreerRelationRessourceEleve(Partie, A));
  EXPECT_FALSE(CreerRelationRessourceEleve(Classe, 99));
  EXPECT_EQ(Effectif(Classe), 2);
  EXPECT_EQ(Effectif(Partie), 1);
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Classe));
  EXPECT_EQ(NombreElevesDeClasseCourante(), 2);
  std::vector<uint32_t> DeA;
  ParcourirRessourcesDeEleve(A, NoterRessourceCourante, &DeA);
  EXPECT_EQ(std::set<uint32_t>(DeA.begin(), DeA.end()), (std::set<uint32_t>{Classe, Partie}));

  const std::vector<TypeVueAppartenance> Avant = Appartenances();
  Recharger();
  EXPECT_EQ(Appartenances(), Avant);
  EXPECT_EQ(Effectif(Classe), 2);  // read with the resource, not recounted

  std::vector<Octets> Lignes = LignesFichier(".RRE", SA);
  const auto Ligne = [](uint8_t Genre, int64_t Ressource, int64_t Eleve) {
    return Octets{Genre, 0, 0, 0} + LE32(Ressource) + LE32(Eleve);
  };
  Lignes.push_back(Ligne(GR_Classe, 999 * 560, SE));                         // resource missing
  Lignes.push_back(Ligne(GR_Professeur, IdentRessource(Professeur), SE));    // a teacher holds none
  Lignes.push_back(Ligne(GR_Classe, IdentRessource(Classe), 99 * SE));       // student missing
  Lignes.push_back(Ligne(GR_Partie2, IdentRessource(Partie), 2 * SE));       // kind taken from the resource
  EcrireTable(".RRE", SA, Lignes);
  Recharger();
  EXPECT_EQ(SlotsRefuses(CT_RRE), (std::vector<uint32_t>{4, 5, 6}));
  ASSERT_EQ(Appartenances().size(), 4u);
  EXPECT_EQ(Appartenances()[3].Genre, GR_Partie);
}

// Leaving a class leaves its parts first, not those of another class; each headcount drops by one.
TEST_F(TEssaiEleves, QuitterUneClasseQuitteSesParties) {
  Charger();
  const uint32_t Classe = Ressource(GR_Classe, "6A"), Autre = Ressource(GR_Classe, "6B");
  const uint32_t G1 = Ressource(GR_Partie, "G1", PartitionDe(Classe, "Groupes"));
  const uint32_t Anglais = Ressource(GR_Partie2, "Anglais", PartitionDe(Classe, "Langues"));
  const uint32_t H1 = Ressource(GR_Partie, "H1", PartitionDe(Autre, "Groupes"));
  const uint32_t A = Eleve("A");
  for (const uint32_t R : {Classe, G1, Anglais, H1}) ASSERT_TRUE(CreerRelationRessourceEleve(R, A));
  Oublier();
  EXPECT_TRUE(Quitter(Classe, A, 0));
  EXPECT_EQ(Appartenances().size(), 1u);
  EXPECT_NE(Appartenance(H1, A), 0u);
  for (const uint32_t R : {Classe, G1, Anglais}) EXPECT_EQ(Effectif(R), 0) << R;
  EXPECT_EQ(Effectif(H1), 1);
  EXPECT_EQ(Ordres(CT_RRE).size(), 3u);  // three deletions written through
}

// Students shared by two parts of a class that links by students make a mandatory link, both ways;
// the last shared student leaving turns it optional, or deletes it when asked; parts of a common
// group cannot share a student; a part of the second family is neither tested nor linked.
TEST_F(TEssaiEleves, LesElevesPartagesLientLesParties) {
  Charger();
  const uint32_t Classe = Ressource(GR_Classe, "6A");
  const uint32_t Groupes = PartitionDe(Classe, "Groupes");
  const uint32_t P1 = Ressource(GR_Partie, "P1", Groupes), P2 = Ressource(GR_Partie, "P2", Groupes),
                 P3 = Ressource(GR_Partie, "P3", Groupes);
  const uint32_t Langue = Ressource(GR_Partie2, "Anglais", PartitionDe(Classe, "Langues"));
  const uint32_t Groupe = Ressource(GR_Groupe, "Tous");
  ASSERT_TRUE(CreerRelationRessources(Groupe, P1));
  ASSERT_TRUE(CreerRelationRessources(Groupe, P3));
  const uint32_t A = Eleve("A");

  ASSERT_TRUE(AjouterEleveARessource(A, P1));
  ASSERT_TRUE(AjouterEleveARessource(A, P2));
  EXPECT_EQ(Lien(P1, P2), 1);
  EXPECT_TRUE(RelationExiste(P2, P1));
  EXPECT_FALSE(AjouterEleveARessource(A, P3));  // P3 shares a group with P1
  EXPECT_EQ(Appartenance(P3, A), 0u);
  EXPECT_TRUE(AjouterEleveARessource(A, Langue));
  EXPECT_EQ(Lien(Langue, P1), -1);

  // The part reaches itself and the parts linked to it.
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), P2));
  std::vector<uint32_t> Atteintes;
  ParcourirRessourcesLiees(false, NoterRessourceCourante, &Atteintes);
  EXPECT_EQ(Atteintes, (std::vector<uint32_t>{P2, P1}));

  const std::vector<TypeVueLien> Avant = Liens();
  Recharger();
  EXPECT_EQ(Liens(), Avant);

  EXPECT_TRUE(Quitter(P2, A, 0));
  EXPECT_EQ(Lien(P1, P2), 0);
  ASSERT_TRUE(AjouterEleveARessource(A, P2));
  EXPECT_EQ(Lien(P1, P2), 1);
  EXPECT_TRUE(Quitter(P2, A, 1));
  EXPECT_EQ(Lien(P1, P2), -1);
  EXPECT_EQ(Effectif(P2), 0);
}

// The rules of a link: never a class with its own part (nothing pushed), never two ends that hold no
// students; a part of the second family only optional; an optional link asked mandatory becomes so;
// an optional-only deletion leaves a mandatory link. A file row naming a missing resource is refused.
TEST_F(TEssaiEleves, LesReglesDesLiens) {
  Charger();
  const uint32_t Classe = Ressource(GR_Classe, "6A"), Autre = Ressource(GR_Classe, "6B");
  const uint32_t P1 = Ressource(GR_Partie, "P1", PartitionDe(Classe, "Groupes"));
  const uint32_t Q1 = Ressource(GR_Partie, "Q1", PartitionDe(Autre, "Groupes"));
  const uint32_t L1 = Ressource(GR_Partie2, "L1", PartitionDe(Autre, "Langues"));
  const uint32_t Salle = Ressource(GR_Salle, "S1");
  Oublier();
  EXPECT_FALSE(CreerLienPartie(Classe, P1, 0));
  EXPECT_FALSE(CreerLienPartie(P1, P1, 0));
  EXPECT_EQ(GCommandesFinies, 0);
  EXPECT_EQ(CompatibiliteLienPartie(P1, Salle), CL_GenreInterdit);
  EXPECT_EQ(CompatibiliteLienPartie(P1, 999), CL_PasRessources);
  EXPECT_FALSE(CreerLienPartie(P1, Salle, 0));
  EXPECT_TRUE(Liens().empty());

  EXPECT_TRUE(CreerLienPartie(P1, L1, 1));
  EXPECT_EQ(Lien(P1, L1), 0);
  EXPECT_TRUE(CreerLienPartie(P1, Q1, 0));
  EXPECT_TRUE(CreerLienPartie(Q1, P1, 1));
  EXPECT_EQ(Lien(P1, Q1), 1);
  EXPECT_TRUE(SupprimerLienPartie(P1, Q1, false));  // found, kept
  EXPECT_EQ(Lien(P1, Q1), 1);
  uint8_t Obligatoire = 9;
  EXPECT_TRUE(LienPartieExiste(Q1, P1, Obligatoire));
  EXPECT_EQ(Obligatoire, 1);

  // A class with Mode reaches the resources linked to it; a part of another class only with Mode.
  EXPECT_TRUE(CreerLienPartie(Classe, Q1, 0));
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Classe));
  std::vector<uint32_t> Atteintes;
  ParcourirRessourcesLiees(true, NoterRessourceCourante, &Atteintes);
  EXPECT_EQ(Atteintes, (std::vector<uint32_t>{P1, Q1}));
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), P1));
  Atteintes.clear();
  ParcourirRessourcesLiees(false, NoterRessourceCourante, &Atteintes);
  EXPECT_EQ(Atteintes, std::vector<uint32_t>{P1});
  Atteintes.clear();
  ParcourirRessourcesLiees(true, NoterRessourceCourante, &Atteintes);
  EXPECT_EQ(std::set<uint32_t>(Atteintes.begin(), Atteintes.end()), (std::set<uint32_t>{P1, L1, Q1}));

  SupprimerLiensPartieDeRessource(Q1);
  EXPECT_EQ(Lien(P1, Q1), -1);
  EXPECT_EQ(Lien(Classe, Q1), -1);
  EXPECT_EQ(Lien(P1, L1), 0);

  const std::vector<TypeVueLien> Avant = Liens();
  std::vector<Octets> Lignes = LignesFichier(".LPP", SL);
  Lignes.push_back(LE32(IdentRessource(P1)) + LE32(999 * 560) + Octets{1, 0, 0, 0});
  EcrireTable(".LPP", SL, Lignes);
  Recharger();
  EXPECT_EQ(Liens(), Avant);
  EXPECT_EQ(SlotsRefuses(CT_LPP).size(), 1u);
}

}  // namespace essai_eleves
