#include "model/resources/Ressources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/placement/Sites.h"
#include "model/resources/Calendriers.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/StatutsProfesseurs.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_ressources {

using namespace essai_tables;

namespace {

namespace D = disque_ressource;
constexpr uint32_t SR = TailleLigneRessource, SP = TailleLignePartition, SL = TailleLigneRelationRessources;

struct TypeVueRessource {
  int32_t Ident;
  uint8_t Genre;
  std::string Nom, Prenom, Code;
  uint32_t Numero;
  int32_t IdentPartition;
  bool operator==(const TypeVueRessource&) const = default;
};
struct TypeVuePartition {
  int32_t Numero, Ident;
  std::string Nom;
  uint32_t Classe;
  int32_t Couleur;
  bool operator==(const TypeVuePartition&) const = default;
};
struct TypeVueRelation {
  uint32_t Ressource1, Ressource2;
  uint8_t Reflexive, Principale;
  bool operator==(const TypeVueRelation&) const = default;
};

// A ".RES" row as stored: the fields the tests use, zeros elsewhere.
struct TypeChampsRessource {
  uint8_t Genre = 0;
  std::string Nom, Code, Prenom;
  uint32_t Numero = 0;
  int32_t A = 0, B = 0, C = 0;  // the three fields by kind at 184, 188, 192
  int32_t Civilite = 0, Statut = 0;
};
Octets LigneFichierRessource(const TypeChampsRessource& C) {
  Octets R(SR, 0);
  const auto Poser = [&R](uint32_t Decalage, const Octets& Champ) {
    std::copy(Champ.begin(), Champ.end(), R.begin() + Decalage);
  };
  Poser(D::Nom, Chaine(C.Nom, LongueurNomRessource));
  Poser(D::Code, Chaine(C.Code, LongueurCodeRessource));
  Poser(D::Prenom, Chaine(C.Prenom, LongueurPrenomRessource));
  Poser(D::Numero, LE32(C.Numero));
  R[D::Genre] = C.Genre;
  Poser(D::ChampA, LE32(C.A));
  Poser(D::ChampB, LE32(C.B));
  Poser(D::ChampC, LE32(C.C));
  Poser(D::Civilite, LE32(C.Civilite));
  Poser(D::Statut, LE32(C.Statut));
  return R;
}

class TEssaiRessources : public TEssaiTablesReference {
 protected:
  static std::vector<TypeVueRessource> Ressources() {
    return Vues(TableRessources, [](const TypeRessource& R) {
      return TypeVueRessource{R.Ident, R.Genre, Texte(R.Nom), Texte(R.Prenom), Texte(R.Code), R.Numero,
                              R.IdentPartition};
    });
  }
  static std::vector<TypeVuePartition> Partitions() {
    return Vues(TablePartitions, [](const TypePartition& P) {
      return TypeVuePartition{P.Numero, P.Ident, Texte(P.Nom), P.Classe, P.Couleur};
    });
  }
  static std::vector<TypeVueRelation> Relations() {
    return Vues(TableRelationsRessources, [](const TypeRelationRessources& L) {
      return TypeVueRelation{L.Ressource1, L.Ressource2, L.Reflexive, L.Principale};
    });
  }
  // Creates a resource and answers its record (0 when refused).
  static uint32_t Creer(uint8_t Genre, std::string_view Nom, std::string_view Prenom = "",
                        std::string_view Code = "", uint32_t Partition = 0) {
    return CreerRessource(Genre, Code, Nom, true, Partition, Prenom) ? TableRessources.NumeroCourant() : 0;
  }
  static uint32_t PartitionDe(uint32_t Classe, std::string_view Nom) {
    return TrouverPartitionDeClasse(Classe, Nom) ? TablePartitions.NumeroCourant() : 0;
  }
  // The files read again, as a new process reads them, what the load marked kept.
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

// A new base has one blank resource of each kind, numbered from the counter and written through;
// a second load adds none and reads the same rows and identifiers.
TEST_F(TEssaiRessources, UneBaseNeuveAUneRessourceViergeParGenre) {
  Charger();
  std::vector<TypeVueRessource> Attendu;
  for (uint8_t Genre = 0; Genre < NombreGenresRessources; ++Genre)
    Attendu.push_back({static_cast<int32_t>((Genre + 1) * SR), Genre, "", "", "", Genre + 1u, 0});
  EXPECT_EQ(Ressources(), Attendu);
  EXPECT_EQ(CompteursTables[CompteurRessources], 6u);
  for (uint8_t Genre = 0; Genre < NombreGenresRessources; ++Genre) {
    ASSERT_TRUE(PositionnerPremiereRessourceDeGenre(Genre));
    EXPECT_TRUE(RessourceCouranteEstVierge());
  }
  // Blank resources get no companion rows.
  EXPECT_TRUE(Partitions().empty());
  EXPECT_TRUE(Relations().empty());

  Recharger();
  EXPECT_EQ(Ressources(), Attendu);
  EXPECT_TRUE(SlotsRefuses(CT_RES).empty());
  EXPECT_EQ(RessourcesAMettreAJour().size(), 6u);  // every row read waits for its derived values
}

// What a new resource is given, and that the file gives it all back: the first name of every kind
// included, so that two classes that differ only by it both survive a reload.
TEST_F(TEssaiRessources, LesRessourcesCreeesSeRelisentToutesAvecLeursPrenoms) {
  Charger();
  const uint32_t Paul = Creer(GR_Professeur, "MARTIN", "Paul", "MP");
  ASSERT_NE(Paul, 0u);
  EXPECT_NE(Creer(GR_Professeur, "MARTIN", "Anne", "MP"), 0u);
  EXPECT_EQ(Creer(GR_Professeur, "martin", "paul", "mp"), 0u);  // index 1 ignores case
  const uint32_t A = Creer(GR_Classe, "6A", "matin");
  const uint32_t B = Creer(GR_Classe, "6A", "soir");
  ASSERT_NE(A, 0u);
  ASSERT_NE(B, 0u);
  const uint32_t Salle = Creer(GR_Salle, "S1");
  ASSERT_NE(Salle, 0u);
  EXPECT_EQ(Creer(GR_Partie, "G1"), 0u);  // a named part needs a partition

  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Paul));
  const TypeRessource Professeur = TableRessources.Ligne();
  EXPECT_EQ(Texte(Professeur.MotDePasse), "MARTIN");
  EXPECT_EQ(Texte(Professeur.Proprietaire), "SPR");
  EXPECT_NE(Professeur.Statut, 0u);
  EXPECT_EQ(Professeur.QuotiteService, Professeur.QuotiteT1 + Professeur.QuotiteT2 + Professeur.QuotiteT3);
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), A));
  EXPECT_EQ(TableRessources.Ligne().Calendrier, 1u);
  EXPECT_EQ(TableRessources.Ligne().LiensSelonEleves, 1);
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Salle));
  EXPECT_EQ(TableRessources.Ligne().NombreSalles, 1);
  EXPECT_EQ(TableRessources.Ligne().Site, InstanceSites().SiteParDefaut(GR_Classe));
  EXPECT_NE(TableRessources.Ligne().Site, 0u);

  const std::vector<TypeVueRessource> Avant = Ressources();
  ASSERT_EQ(Avant.size(), 6u + 5u);
  Recharger();
  EXPECT_EQ(Ressources(), Avant);
  EXPECT_TRUE(SlotsRefuses(CT_RES).empty());
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Paul));
  EXPECT_EQ(TableRessources.Ligne().Statut, Professeur.Statut);
  EXPECT_EQ(Texte(TableRessources.Ligne().MotDePasse), "MARTIN");
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Salle));
  EXPECT_EQ(TableRessources.Ligne().Site, InstanceSites().SiteParDefaut(GR_Classe));
}

// A reference of the file that names no row is replaced, never refused, and the base is marked
// modified; a reference found (or none) changes nothing.
TEST_F(TEssaiRessources, UneReferencePerdueEstRemplaceeEtLaBaseMarquee) {
  Charger();
  const std::vector<Octets> Vierges = LignesFichier(".RES", SR);
  ASSERT_EQ(Vierges.size(), 6u);
  ASSERT_TRUE(TrouverStatutProfesseurParDefaut());
  const int32_t StatutExistant = TableStatutsProfesseurs.Ligne().Ident;
  const uint32_t StatutProche = ChercherStatutProfesseurProche(4887);
  const uint32_t SiteDefaut = InstanceSites().SiteParDefaut(GR_Classe);
  struct TypeCas {
    const char* Nom;
    TypeChampsRessource Ligne;
    bool Marquee;
    uint32_t TypeRessource::*Champ;
    uint32_t Attendu;
  };
  const TypeCas Cas[] = {
      {"calendrier perdu", {GR_Classe, "6A", "", "", 7, 999 * 111}, true, &TypeRessource::Calendrier, 1},
      {"calendrier trouve", {GR_Classe, "6A", "", "", 7, 111}, false, &TypeRessource::Calendrier, 1},
      {"sans calendrier", {GR_Groupe, "G", "", "", 7, 0}, false, &TypeRessource::Calendrier, 0},
      {"cursus perdu", {GR_Classe, "6A", "", "", 7, 111, 999}, true, &TypeRessource::Cursus, 0},
      {"statut perdu", {GR_Professeur, "DURAND", "", "", 7, 0, 0, 0, 0, 999}, true, &TypeRessource::Statut,
       StatutProche},
      {"civilite perdue", {GR_Professeur, "DURAND", "", "", 7, 0, 0, 0, 999, StatutExistant}, true,
       &TypeRessource::Civilite, 0},
      {"site perdu", {GR_Salle, "S1", "", "", 7, 1, 0, 999}, true, &TypeRessource::Site, SiteDefaut},
  };
  for (const TypeCas& C : Cas) {
    SCOPED_TRACE(C.Nom);
    std::vector<Octets> Lignes = Vierges;
    Lignes.push_back(LigneFichierRessource(C.Ligne));
    EcrireTable(".RES", SR, Lignes);
    RelireSansOublier();
    EXPECT_EQ(Fiche.Marques > 0, C.Marquee);
    ASSERT_TRUE(TrouverRessource(7 * SR));
    EXPECT_EQ(TableRessources.Ligne().*C.Champ, C.Attendu);
    EXPECT_EQ(CompteursTables[CompteurRessources], 7u);  // raised to the number read
  }
}

// A class gets its unnamed partition and its self relation; a partition is made only for a class
// that is not blank, its name cut to 30; the file gives the rows back, refuses a row whose class is
// gone and raises the counter to every number read.
TEST_F(TEssaiRessources, LesPartitionsDUneClasse) {
  Charger();
  const uint32_t Classe = Creer(GR_Classe, "6A");
  const uint32_t Professeur = Creer(GR_Professeur, "DURAND");
  ASSERT_TRUE(PositionnerPremiereRessourceDeGenre(GR_Classe));
  const uint32_t Vierge = TableRessources.NumeroCourant();
  EXPECT_EQ(Partitions(), (std::vector<TypeVuePartition>{{1, static_cast<int32_t>(SP), "", Classe, CouleurPartitionSans}}));
  Oublier();
  for (const uint32_t Refusee : {Professeur, Vierge, 999u}) {
    EXPECT_FALSE(CreerPartition("Groupes", Refusee));
    EXPECT_TRUE(Serveur.Reponses.empty());
  }
  const std::string Long(40, 'x');
  ASSERT_TRUE(CreerPartition(Long, Classe));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(2 * SP));  // the identifier, not the number
  EXPECT_FALSE(CreerPartition(Long.substr(0, 30), Classe));  // the same name once cut
  const std::vector<TypeVuePartition> Avant = Partitions();
  ASSERT_EQ(Avant.size(), 2u);
  EXPECT_EQ(Avant[1].Nom, Long.substr(0, 30));

  Recharger();
  EXPECT_EQ(Partitions(), Avant);
  EXPECT_EQ(CompteursTables[CompteurPartitions], 2u);

  std::vector<Octets> Lignes = LignesFichier(".PRT", SP);
  Lignes.push_back(Chaine("Perdue", 30) + Octets{0} + LE32(40) + LE32(999 * SR) + LE32(0));
  Lignes.push_back(Chaine("Haute", 30) + Octets{0} + LE32(41) + LE32(IdentRessource(Classe)) + LE32(0));
  EcrireTable(".PRT", SP, Lignes);
  Recharger();
  EXPECT_EQ(SlotsRefuses(CT_PRT), (std::vector<uint32_t>{3}));
  EXPECT_EQ(Partitions().size(), 3u);
  EXPECT_EQ(CompteursTables[CompteurPartitions], 41u);
}

// The partitions of a class take their colours in name order, the unnamed one last: a named one with
// parts alternates, one without parts keeps its colour, the unnamed one has none.
TEST_F(TEssaiRessources, LesCouleursDesPartitionsAlternent) {
  Charger();
  const uint32_t Classe = Creer(GR_Classe, "6A");
  for (const char* Nom : {"Options", "Langues", "Groupes"}) ASSERT_TRUE(CreerPartition(Nom, Classe));
  const uint32_t Groupes = PartitionDe(Classe, "Groupes"), Langues = PartitionDe(Classe, "Langues");
  const uint32_t G1 = Creer(GR_Partie, "G1", "", "", Groupes);
  ASSERT_NE(G1, 0u);
  ASSERT_NE(Creer(GR_Partie2, "Anglais", "", "", Langues), 0u);
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), G1));
  EXPECT_EQ(TableRessources.Ligne().Calendrier, 1u);  // its class's
  ASSERT_TRUE(TrouverPartitionDeRessource(G1));
  EXPECT_EQ(TablePartitions.NumeroCourant(), Groupes);

  const auto Couleur = [](uint32_t Classe, const char* Nom) {
    return PartitionDe(Classe, Nom) != 0 ? TablePartitions.Ligne().Couleur : -1;
  };
  EXPECT_EQ(Couleur(Classe, "Groupes"), CouleurPartitionA);
  EXPECT_EQ(Couleur(Classe, "Langues"), CouleurPartitionB);
  EXPECT_EQ(Couleur(Classe, "Options"), 0);  // no parts: its own colour
  EXPECT_EQ(Couleur(Classe, ""), CouleurPartitionSans);

  // The parts of a partition, the class related to each, the parts reached from the class.
  ASSERT_TRUE(XiAllerA(TablePartitions.Magasin(), Groupes));
  std::vector<uint32_t> Parties;
  ParcourirPartiesPartition(
      [](void* A) {
        static_cast<std::vector<uint32_t>*>(A)->push_back(TableRessources.NumeroCourant());
        return false;
      },
      &Parties);
  EXPECT_EQ(Parties, (std::vector<uint32_t>{G1}));
  EXPECT_TRUE(RelationExiste(Classe, G1));
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Classe));
  EXPECT_EQ(NombreRessourcesLiees(), 2);
  ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), G1));
  EXPECT_EQ(ClasseDeRessourceCourante(), Classe);
  EXPECT_EQ(RessourceDeRattachement(), Classe);
}

// The pairs: each at most once in its order; a part is the first resource of its self relation only;
// a room in a room group is not a main relation and belongs to the group. After a load every row is
// main and none reflexive, and a row naming a missing resource is refused.
TEST_F(TEssaiRessources, LesRelationsEntreRessources) {
  Charger();
  const uint32_t Groupe = Creer(GR_Groupe, "Tous");
  const uint32_t Classe = Creer(GR_Classe, "6A");
  const uint32_t Partie = Creer(GR_Partie, "G1", "", "", PartitionDe(Classe, ""));
  const uint32_t Grande = Creer(GR_Salle, "Salles"), Salle = Creer(GR_Salle, "S1");
  ASSERT_NE(Partie, 0u);
  EXPECT_TRUE(CreerRelationRessources(Groupe, Classe));
  EXPECT_FALSE(CreerRelationRessources(Groupe, Classe));
  EXPECT_TRUE(CreerRelationRessources(Classe, Groupe));
  EXPECT_FALSE(CreerRelationRessources(Partie, Classe));
  EXPECT_FALSE(CreerRelationRessources(Groupe, 999));
  EXPECT_TRUE(CreerRelationRessources(Grande, Salle));
  ASSERT_TRUE(TrouverRelationRessources(Grande, Salle));
  EXPECT_EQ(TableRelationsRessources.Ligne().Principale, 0);
  ASSERT_TRUE(TrouverRelationRessources(Classe, Classe));
  EXPECT_EQ(TableRelationsRessources.Ligne().Reflexive, 1);
  ASSERT_TRUE(TrouverRelationRessources(Partie, Partie));
  EXPECT_EQ(TableRelationsRessources.Ligne().Reflexive, 0);  // a part's self relation is not

  EXPECT_EQ(GroupeDeSalle(Salle), Grande);
  EXPECT_EQ(RessourceDeRattachementDe(Salle), Grande);
  EXPECT_EQ(RessourceDeRattachementDe(Grande), Grande);
  struct TypeCas {
    uint32_t Ressource;
    int32_t Liees;
  };
  for (const TypeCas& C : {TypeCas{Groupe, 1}, TypeCas{Classe, 1}, TypeCas{Grande, 1}, TypeCas{Partie, 1}}) {
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), C.Ressource));
    EXPECT_EQ(NombreRessourcesLiees(), C.Liees) << C.Ressource;
  }

  const size_t Nombre = Relations().size();
  std::vector<Octets> Lignes = LignesFichier(".RLR", SL);
  Lignes.push_back(LE32(IdentRessource(Groupe)) + LE32(999 * SR) + LE32(0));
  EcrireTable(".RLR", SL, Lignes);
  Recharger();
  const std::vector<TypeVueRelation> Relues = Relations();
  EXPECT_EQ(Relues.size(), Nombre);
  EXPECT_EQ(SlotsRefuses(CT_RLR), (std::vector<uint32_t>{static_cast<uint32_t>(Nombre + 1)}));
  for (const TypeVueRelation& R : Relues) EXPECT_EQ(std::make_pair(R.Reflexive, R.Principale), std::make_pair(uint8_t{0}, uint8_t{1}));
}

// Creating a resource needs the right of its kind; a group needs none.
TEST_F(TEssaiRessources, LaCreationSuitLesDroitsDuGenre) {
  Charger();
  Droits.Code = "ABC";
  for (const uint8_t Genre : {GR_Professeur, GR_Classe, GR_Partie, GR_Salle}) {
    EXPECT_EQ(Creer(Genre, "X"), 0u);
  }
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(GCommandesFinies, 0);  // nothing pushed
  const uint32_t Groupe = Creer(GR_Groupe, "G");
  ASSERT_NE(Groupe, 0u);
  EXPECT_EQ(Texte(TableRessources.Ligne().Proprietaire), "ABC");
}

}  // namespace essai_ressources
