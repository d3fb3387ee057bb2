// Whole resources made, copied and deleted through the central dispatcher (family 0x11), with the
// partition copies and deletions (0x12), the access grants (0x20, 0x21) and the partition relations
// (0x15), on the generator's unit base and its realistic base. After every case no row of any table
// may name a resource that is gone.
#include "model/resources/CreationRessources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsPartitions.h"
#include "model/tables/RelationsRessources.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Octets.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/generateur/BaseUniteEssai.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/generateur/ReferencesRessourcesEssai.h"
#include "tests/model/OctetsEssai.h"
#include "tools/generateur/GenerateurBase.h"

namespace essai_CreationRessources {

using essai_generateur::Ensemble;
using essai_generateur::Statut;
using essai_generateur::TEssaiCommandes;
using essai_generateur::TypeOrdreAttendu;
using essai_tables::Chaine;
using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;

// The 92-byte request of `CM_CREER_RESSOURCE`.
Octets Creation(uint8_t Genre, std::string_view Nom, std::string_view Code, uint32_t Partition = 0,
                int32_t Effectif = 0, uint8_t Liens = 1, std::string_view Prenom = "") {
  return Octets{Genre} + Chaine(Nom, LongueurNomRessource) + Chaine(Prenom, LongueurPrenomRessource) +
         Chaine(Code, LongueurCodeRessource) + LE32(Partition) + LE32(Effectif) + Octets{Liens} +
         Octets(3, 0);
}

// A user whose rights and groups the test sets: "ADM" administers the profile, "ELV" belongs to the
// group "Profs".
class TDroitsEssai final : public TDroitsServeur {
 public:
  bool PeutSupprimerProf() override { return SupprimerProf; }
  bool PeutCreerDiplome() override { return CreerClasse; }
  bool UtilisateurAccesProfil(std::string_view C) override { return C == "ADM"; }
  std::string GroupeUtilisateurSurProfilServi(std::string_view C) override {
    return C == "ELV" ? "Profs" : std::string{};
  }
  bool SupprimerProf = true, CreerClasse = true;
};

class TEssaiCreationRessources : public TEssaiCommandes {
 protected:
  void SetUp() override {
    TEssaiCommandes::SetUp();
    FDroitsAvant = EnregistrerDroitsRequete(&Droits);
  }
  void TearDown() override {
    SansReferencePerdue();
    EnregistrerDroitsRequete(FDroitsAvant);
    TEssaiCommandes::TearDown();
  }

  static void SansReferencePerdue() {
    const std::vector<std::string> Fautes = essai_references::RessourcesAbsentesNommees();
    EXPECT_TRUE(Fautes.empty()) << Fautes.size() << " row(s), first: " << (Fautes.empty() ? "" : Fautes[0]);
  }
  static TypeRessource LigneDe(uint32_t N) {
    TRetourPosition Retour(TableRessources);
    EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), N));
    return TableRessources.Ligne();
  }
  static std::string NomDe(uint32_t N) { return std::string(VueChaineCourte(LigneDe(N).Nom)); }
  // The record of the resource of kind Genre named Nom (the first in record order), 0 when none.
  static uint32_t RessourceNommee(uint8_t Genre, std::string_view Nom) {
    TRetourPosition Retour(TableRessources);
    for (const uint32_t N : TableRessources.Tous())
      if (XiAllerA(TableRessources.Magasin(), N) && TableRessources.Ligne().Genre == Genre &&
          VueChaineCourte(TableRessources.Ligne().Nom) == Nom)
        return N;
    return 0;
  }
  static uint32_t Vierge(uint8_t Genre) {
    TRetourPosition Retour(TableRessources);
    return PositionnerPremiereRessourceDeGenre(Genre) ? TableRessources.NumeroCourant() : 0;
  }
  static TypePartition PartitionDe(uint32_t Classe, std::string_view Nom) {
    TRetourPosition Retour(TablePartitions);
    return TrouverPartitionDeClasse(Classe, Nom) ? TablePartitions.Ligne() : TypePartition{};
  }
  static uint32_t PartitionEnregistrement(uint32_t Classe, std::string_view Nom) {
    TRetourPosition Retour(TablePartitions);
    return TrouverPartitionDeClasse(Classe, Nom) ? TablePartitions.NumeroCourant() : 0;
  }
  // The names of the parts of partition record P, sorted.
  static std::vector<std::string> NomsParties(uint32_t P) {
    std::vector<std::string> Noms;
    TRetourPosition Retour(TablePartitions), RetourR(TableRessources);
    if (!XiAllerA(TablePartitions.Magasin(), P)) return Noms;
    const int32_t Numero = TablePartitions.Ligne().Numero;
    for (const uint32_t N : TableRessources.Tous())
      if (XiAllerA(TableRessources.Magasin(), N) && EstPartie(TableRessources.Ligne().Genre) &&
          TableRessources.Ligne().IdentPartition == Numero)
        Noms.emplace_back(VueChaineCourte(TableRessources.Ligne().Nom));
    std::sort(Noms.begin(), Noms.end());
    return Noms;
  }
  // The unavailability rows of resource record R as (start, end, kind).
  static std::vector<std::vector<uint32_t>> Indisponibilites(uint32_t R) {
    std::vector<std::vector<uint32_t>> L;
    TRetourPosition Retour(TableIndisponibilitesRessources);
    for (const uint32_t N : TableIndisponibilitesRessources.Tous())
      if (XiAllerA(TableIndisponibilitesRessources.Magasin(), N) &&
          TableIndisponibilitesRessources.Ligne().Element == R) {
        const TypeIndisponibilite& I = TableIndisponibilitesRessources.Ligne();
        L.push_back({I.PlaceDebut, I.PlaceFin, I.Genre});
      }
    return L;
  }
  bool Broadcast(int32_t Code, uint8_t Operation) const {
    const std::vector<TypeOrdreAttendu> O = Ordres();
    return std::find(O.begin(), O.end(), TypeOrdreAttendu{Code, Operation}) != O.end();
  }
  bool Lancer(uint32_t Code, uint32_t Valeur, const Octets& Donnees = {}) {
    const bool R = Executer(Code, Valeur, Donnees);
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    EXPECT_LE(Serveur.Reponses.size(), 1u);
    return R;
  }

  TDroitsEssai Droits;

 private:
  IDroitsRequete* FDroitsAvant = nullptr;
};

// The creation request: the companions of each kind, the headcount asked, the blank resource's
// unavailabilities; a duplicate answers False with 0; the refusals answer nothing.
TEST_F(TEssaiCreationRessources, Creation) {
  const int32_t Lignes = TableRessources.NombreLignes();
  EXPECT_TRUE(Lancer(CM_CREER_RESSOURCES_PAR_DEFAUT, 0));
  EXPECT_EQ(TableRessources.NombreLignes(), Lignes);  // never a second blank resource

  const uint32_t Blanc = Vierge(GR_Professeur);
  ASSERT_NE(Blanc, 0u);
  ASSERT_TRUE(SaisirIndisponibilite(Blanc, CT_IRS, 3, GenreIndispoStricte, Semaines(1, 10), 5));
  ASSERT_TRUE(Lancer(CM_CREER_RESSOURCE, 0, Creation(GR_Professeur, "DUPONT", "DUP", 0, 0, 1, "Jean")));
  const uint32_t Prof = RessourceDIdent(IdentRepondu());
  ASSERT_NE(Prof, 0u);
  EXPECT_EQ(Ordres().front(), (TypeOrdreAttendu{CT_RES, essai_generateur::Ins}));
  EXPECT_EQ(VueChaineCourte(LigneDe(Prof).Prenom), "Jean");
  EXPECT_EQ(VueChaineCourte(LigneDe(Prof).MotDePasse), "DUPONT");
  EXPECT_EQ(Indisponibilites(Prof), Indisponibilites(Blanc));
  EXPECT_FALSE(Indisponibilites(Prof).empty());

  struct TypeCas {
    const char* Quoi;
    uint8_t Genre;
    const char* Nom;
    int32_t Effectif, Attendu;
  };
  for (const TypeCas& C : {TypeCas{"a class takes the headcount asked", GR_Classe, "5e C", 28, 28},
                           TypeCas{"a room its capacity", GR_Salle, "S201", 40, 40},
                           TypeCas{"a group none", GR_Groupe, "GRP", 12, 0}}) {
    SCOPED_TRACE(C.Quoi);
    ASSERT_TRUE(Lancer(CM_CREER_RESSOURCE, 0, Creation(C.Genre, C.Nom, C.Nom, 0, C.Effectif)));
    const uint32_t N = RessourceDIdent(IdentRepondu());
    EXPECT_EQ(LigneDe(N).EffectifSaisi, C.Attendu);
    EXPECT_TRUE(TrouverRelationRessources(N, N));
  }
  EXPECT_NE(PartitionDe(RessourceNommee(GR_Classe, "5e C"), "").Ident, 0);

  // The same key again: False with identifier 0.
  EXPECT_FALSE(Lancer(CM_CREER_RESSOURCE, 0, Creation(GR_Professeur, "DUPONT", "DUP", 0, 0, 1, "Jean")));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Octets{Serveur.Reponses[0].Statut} + Serveur.Reponses[0].Donnees, Statut(0) + LE32(0));

  Droits.CreerClasse = false;
  const int32_t Avant = TableRessources.NombreLignes();
  struct TypeRefus {
    const char* Quoi;
    Octets Donnees;
  };
  for (const TypeRefus& R : {TypeRefus{"no such partition", Creation(GR_Partie, "X", "X", 0x7FFFFF)},
                             TypeRefus{"a part without partition", Creation(GR_Partie, "X", "X")},
                             TypeRefus{"no right", Creation(GR_Classe, "5e D", "5e D")},
                             TypeRefus{"a kind above 5", Creation(9, "X", "X")},
                             TypeRefus{"a short request", Octets{GR_Professeur} + Chaine("Z", 30)}}) {
    SCOPED_TRACE(R.Quoi);
    EXPECT_FALSE(Lancer(CM_CREER_RESSOURCE, 0, R.Donnees));
    EXPECT_TRUE(Serveur.Reponses.empty());
    EXPECT_TRUE(Serveur.Ordres.empty());
  }
  EXPECT_EQ(TableRessources.NombreLignes(), Avant);
}

// A new part of the first family, its link flag set, gets an optional link with each named part of its
// class in another partition; with the flag clear it gets none.
TEST_F(TEssaiCreationRessources, LiensDeNouvellePartie) {
  const uint32_t Classe = Ressource("6e A"), G1 = Ressource("6e A G1"), G2 = Ressource("6e A G2");
  ASSERT_EQ(LigneDe(G1).Genre, GR_Partie);
  ASSERT_TRUE(CreerPartition("Langues", Classe));
  const auto IdentLangues = static_cast<uint32_t>(PartitionDe(Classe, "Langues").Ident);
  ASSERT_TRUE(Lancer(CM_CREER_RESSOURCE, 0, Creation(GR_Partie, "Anglais", "ANG", IdentLangues, 0, 1)));
  const uint32_t Anglais = RessourceDIdent(IdentRepondu());
  ASSERT_TRUE(Lancer(CM_CREER_RESSOURCE, 0, Creation(GR_Partie, "Espagnol", "ESP", IdentLangues, 0, 0)));
  const uint32_t Espagnol = RessourceDIdent(IdentRepondu());
  uint8_t Obligatoire = 9;
  EXPECT_TRUE(LienPartieExiste(Anglais, G1, Obligatoire));
  EXPECT_EQ(Obligatoire, 0);
  EXPECT_TRUE(LienPartieExiste(Anglais, G2, Obligatoire));
  EXPECT_FALSE(LienPartieExiste(Espagnol, G1, Obligatoire));
  EXPECT_FALSE(LienPartieExiste(Espagnol, Anglais, Obligatoire));  // same partition
  EXPECT_TRUE(TrouverRelationRessources(Classe, Anglais));
}

// The copies' names: a class's behind the text of "SupConstCopieDe", then " (2)"; a 30-character
// name overwritten by " (2)"; the fields and rows a copy takes; a class's partitions and parts copied.
TEST_F(TEssaiCreationRessources, Duplication) {
  const uint32_t Classe = Ressource("6e A");
  const std::string Copie = TraduireCle("SupConstCopieDe") + " " + NomDe(Classe);
  ASSERT_TRUE(Lancer(CM_DUPLIQUER_RESSOURCE, IdentRessource("6e A"), LE32(0)));
  const uint32_t C1 = RessourceDIdent(IdentRepondu());
  ASSERT_NE(C1, 0u);
  EXPECT_EQ(NomDe(C1), Copie);
  EXPECT_EQ(LigneDe(C1).LiensSelonEleves, LigneDe(Classe).LiensSelonEleves);
  const uint32_t Source = PartitionEnregistrement(Classe, "Demi-groupes"),
                 Copiee = PartitionEnregistrement(C1, "Demi-groupes");
  ASSERT_NE(Copiee, 0u);
  EXPECT_EQ(NomsParties(Copiee), NomsParties(Source));
  EXPECT_EQ(NomsParties(Copiee).size(), 2u);
  ASSERT_TRUE(Lancer(CM_DUPLIQUER_RESSOURCE, IdentRessource("6e A"), LE32(0)));
  EXPECT_EQ(NomDe(RessourceDIdent(IdentRepondu())), Copie + " (2)");

  const std::string Long(30, 'L');
  ASSERT_TRUE(CreerRessource(GR_Professeur, "LG", Long, true, 0, ""));
  const uint32_t Prof = TableRessources.NumeroCourant();
  ModifierRessource(Prof, [](TypeRessource& R) {
    R.MaxHeuresHebdo = 18;
    R.QuotiteT3 = 7;
  });
  ASSERT_TRUE(SaisirIndisponibilite(Prof, CT_IRS, 10, GenreIndispoStricte, Semaines(2, 4), 12));
  ASSERT_TRUE(Lancer(CM_DUPLIQUER_RESSOURCE, static_cast<uint32_t>(LigneDe(Prof).Ident), LE32(0)));
  const uint32_t CopieProf = RessourceDIdent(IdentRepondu());
  EXPECT_EQ(NomDe(CopieProf), Long.substr(0, 26) + " (2)");
  EXPECT_EQ(LigneDe(CopieProf).MaxHeuresHebdo, 18);
  EXPECT_EQ(LigneDe(CopieProf).QuotiteT3, 7);
  EXPECT_EQ(Indisponibilites(CopieProf), Indisponibilites(Prof));

  EXPECT_FALSE(Lancer(CM_DUPLIQUER_RESSOURCE, 0x7FFFFF, LE32(0)));
  EXPECT_FALSE(Lancer(CM_DUPLIQUER_RESSOURCE, IdentRessource("PR001"), LE32(0x7FFFFF)));
  EXPECT_FALSE(Lancer(CM_DUPLIQUER_RESSOURCE, IdentRessource("6e A G1"), LE32(0)));  // a part needs one
  EXPECT_TRUE(Serveur.Ordres.empty());
}

// Deleting a class with students and courses takes its partitions, parts, memberships, relations and
// course rows; the blank resource, a kind without the right and an unknown one answer False.
TEST_F(TEssaiCreationRessources, SuppressionClasse) {
  const uint32_t Classe = Ressource("6e A"), G1 = Ressource("6e A G1");
  ASSERT_FALSE(ElevesDeRessource(Classe).empty());
  const auto LignesCours = [](uint32_t R) {
    TRetourPosition Retour(TableRelationsCours);
    size_t N = 0;
    for (const uint32_t L : TableRelationsCours.Tous())
      if (XiAllerA(TableRelationsCours.Magasin(), L) && TableRelationsCours.Ligne().Ressource == R) ++N;
    return N;
  };
  ASSERT_GT(LignesCours(Classe) + LignesCours(G1), 0u);
  const int32_t Partitions = TablePartitions.NombreLignes();
  const size_t Classes = PartitionsDeClasse(Classe).size();
  ASSERT_TRUE(Lancer(CM_SUPPRIMER_RESSOURCE, IdentRessource("6e A")));
  EXPECT_TRUE(Serveur.Reponses.empty());
  EXPECT_TRUE(Broadcast(CT_RES, essai_generateur::Sup));
  EXPECT_EQ(Ressource("6e A"), 0u);
  EXPECT_EQ(Ressource("6e A G1"), 0u);
  EXPECT_EQ(Ressource("6e A G2"), 0u);
  EXPECT_EQ(TablePartitions.NombreLignes(), Partitions - static_cast<int32_t>(Classes));
  SansReferencePerdue();

  const int32_t Lignes = TableRessources.NombreLignes();
  EXPECT_FALSE(Lancer(CM_SUPPRIMER_RESSOURCE, static_cast<uint32_t>(LigneDe(Vierge(GR_Classe)).Ident)));
  EXPECT_TRUE(Serveur.Ordres.empty());
  Droits.SupprimerProf = false;
  EXPECT_FALSE(Lancer(CM_SUPPRIMER_RESSOURCE, IdentRessource("PR001")));
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_FALSE(Lancer(CM_SUPPRIMER_RESSOURCE, 0x7FFFFF));
  EXPECT_EQ(TableRessources.NombreLignes(), Lignes);
}

// A teacher, a room of a room group and the room group itself, each with grants, labels and courses.
TEST_F(TEssaiCreationRessources, SuppressionAutresGenres) {
  ASSERT_TRUE(DefinirAccesLimite(Ressource("S101"), ModeAccesUtilisateur, "ABC"));
  for (const char* Code : {"PR001", "S101", "ETAGE1", "LATIN"}) {
    SCOPED_TRACE(Code);
    ASSERT_NE(Ressource(Code), 0u);
    EXPECT_TRUE(Lancer(CM_SUPPRIMER_RESSOURCE, IdentRessource(Code)));
    EXPECT_EQ(Ressource(Code), 0u);
    SansReferencePerdue();
  }
  EXPECT_EQ(TableAccesRestreints.NombreLignes(), 0);
}

// Deleting the parts of a partition recolours the others of its class.
TEST_F(TEssaiCreationRessources, SuppressionPartieRecolore) {
  const uint32_t Classe = Ressource("6e B");
  ASSERT_TRUE(CreerPartition("Langues", Classe));
  ASSERT_TRUE(CreerRessource(GR_Partie, "LV1", "LV1", false, TablePartitions.NumeroCourant(), ""));
  {
    TRetourPosition Retour(TableRessources);
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Classe));
    AlternerCouleursPartitions();
  }
  EXPECT_EQ(PartitionDe(Classe, "Demi-groupes").Couleur, CouleurPartitionA);
  EXPECT_EQ(PartitionDe(Classe, "Langues").Couleur, CouleurPartitionB);
  EXPECT_TRUE(Lancer(CM_SUPPRIMER_RESSOURCE, IdentRessource("6e B G1")));
  EXPECT_EQ(PartitionDe(Classe, "Langues").Couleur, CouleurPartitionB);
  EXPECT_TRUE(Lancer(CM_SUPPRIMER_RESSOURCE, IdentRessource("6e B G2")));
  EXPECT_TRUE(Broadcast(CT_PRT, essai_generateur::Mod));
  // Demi-groupes, without parts, keeps its colour and gives none: Langues takes the first again.
  EXPECT_EQ(PartitionDe(Classe, "Langues").Couleur, CouleurPartitionA);
}

// A set of relations deletes their second resources; deleting all leaves the six blank resources.
TEST_F(TEssaiCreationRessources, SuppressionsEnNombre) {
  const uint32_t Latin = Ressource("LATIN"), B = Ressource("6e B");
  ASSERT_TRUE(TrouverRelationRessources(Latin, B));
  const auto Relation = static_cast<uint32_t>(TableRelationsRessources.Ligne().Ident);
  EXPECT_TRUE(Lancer(CM_SUPPRIMER_TABLEAU_RESSOURCES, 0, Ensemble({Relation, 0x7FFFFF})));
  EXPECT_EQ(Ressource("6e B"), 0u);
  EXPECT_NE(Ressource("LATIN"), 0u);
  SansReferencePerdue();
  EXPECT_FALSE(Lancer(CM_SUPPRIMER_TABLEAU_RESSOURCES, 0, LE32(3)));  // a set shorter than its count

  EXPECT_TRUE(Lancer(CM_SUPPRIMER_TOUTES_RESSOURCES, 0));
  ASSERT_EQ(TableRessources.NombreLignes(), NombreGenresRessources);
  TRetourPosition Retour(TableRessources);
  for (const uint32_t N : TableRessources.Tous()) {
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), N));
    EXPECT_TRUE(RessourceCouranteEstVierge());
  }
}

// Family 0x12: a copy into a class holding the name gets the number 2, a 30-character name its last
// character overwritten; a deletion takes the parts with it, and so does the deletion of all.
TEST_F(TEssaiCreationRessources, CopiesEtSuppressionsDePartitions) {
  const uint32_t A = Ressource("6e A"), B = Ressource("6e B"), G1 = Ressource("6e A G1");
  const auto Source = static_cast<uint32_t>(PartitionDe(A, "Demi-groupes").Ident);
  ASSERT_TRUE(Lancer(CM_DUPLIQUER_PARTITION, Source, LE32(IdentRessource("6e B"))));
  const uint32_t Copie = PartitionEnregistrement(B, "Demi-groupes2");
  ASSERT_NE(Copie, 0u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(PartitionDe(B, "Demi-groupes2").Ident));
  EXPECT_EQ(NomsParties(Copie), NomsParties(PartitionEnregistrement(A, "Demi-groupes")));

  const std::string Long(30, 'P');
  ASSERT_TRUE(CreerPartition(Long, A));
  const auto IdentLong = static_cast<uint32_t>(TablePartitions.Ligne().Ident);
  EXPECT_TRUE(Lancer(CM_DUPLIQUER_PARTITION, IdentLong, LE32(IdentRessource("6e B"))));
  EXPECT_TRUE(Lancer(CM_DUPLIQUER_PARTITION, IdentLong, LE32(IdentRessource("6e B"))));
  EXPECT_NE(PartitionDe(B, Long).Ident, 0);
  EXPECT_NE(PartitionDe(B, Long.substr(0, 29) + "2").Ident, 0);
  EXPECT_FALSE(Lancer(CM_DUPLIQUER_PARTITION, IdentLong, LE32(IdentRessource("PR001"))));
  EXPECT_FALSE(Lancer(CM_DUPLIQUER_PARTITION, 0x7FFFFF, LE32(IdentRessource("6e B"))));

  EXPECT_TRUE(Lancer(CM_SUPPRIMER_PARTITION, Source));
  EXPECT_FALSE(RessourceExiste(G1));
  EXPECT_EQ(PartitionDe(A, "Demi-groupes").Ident, 0);
  SansReferencePerdue();
  EXPECT_FALSE(Lancer(CM_SUPPRIMER_PARTITION, Source));
  EXPECT_TRUE(Lancer(CM_SUPPRIMER_TOUTES_PARTITIONS, 0));
  EXPECT_EQ(TablePartitions.NombreLignes(), 0);
}

// Families 0x20 and 0x21; the three grants of a protected room: its owner, an administrator of the
// profile, a member of a group granted.
TEST_F(TEssaiCreationRessources, AccesLimites) {
  const uint32_t Salle = Ressource("S101");
  ModifierRessource(Salle, [](TypeRessource& R) {
    R.Protection = 1;
    EcrireChaineCourte(R.Proprietaire, "OWN");
  });
  const auto Grant = [](uint8_t Mode, std::string_view Code) {
    return Octets{Mode} + Chaine(Code, LongueurCodeAcces);
  };
  const uint32_t IdentSalle = IdentRessource("S101");
  ASSERT_TRUE(Lancer(CM_DEFINIR_ACCES_LIMITE_RESSOURCE, IdentSalle, Grant(ModeAccesGroupe, "Profs")));
  const uint32_t Profs = IdentRepondu();
  ASSERT_NE(Profs, 0u);
  EXPECT_TRUE(Broadcast(CT_RRU, essai_generateur::Ins));
  EXPECT_FALSE(Lancer(CM_DEFINIR_ACCES_LIMITE_RESSOURCE, IdentSalle, Grant(ModeAccesGroupe, "PROFS")));
  EXPECT_FALSE(Lancer(CM_DEFINIR_ACCES_LIMITE_RESSOURCE, 0x7FFFFF, Grant(1, "ABC")));
  EXPECT_TRUE(Serveur.Reponses.empty());
  EXPECT_FALSE(Lancer(CM_DEFINIR_ACCES_LIMITE_RESSOURCE, IdentSalle, Octets{}));
  {
    TRetourPosition Retour(TableRessources);
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), Salle));
    for (const char* Code : {"OWN", "ADM", "ELV"}) EXPECT_TRUE(RessourceCouranteAccessibleA(1, Code)) << Code;
    EXPECT_FALSE(RessourceCouranteAccessibleA(1, "QQQ"));
  }
  EXPECT_TRUE(Lancer(CM_SUPPRIMER_ACCES_LIMITE_RESSOURCE, Profs));
  EXPECT_FALSE(Lancer(CM_SUPPRIMER_ACCES_LIMITE_RESSOURCE, Profs));
  ASSERT_TRUE(Lancer(CM_DEFINIR_ACCES_LIMITE_RESSOURCE, IdentSalle, Grant(1, "ABC")));
  ASSERT_TRUE(Lancer(CM_DEFINIR_ACCES_LIMITE_RESSOURCE, IdentSalle, Grant(1, "DEF")));
  EXPECT_FALSE(Lancer(CM_SUPPRIMER_ACCES_LIMITES_RESSOURCE_ELEMENT, IdentSalle));  // False, yet deleted
  EXPECT_EQ(TableAccesRestreints.NombreLignes(), 0);
  ASSERT_TRUE(Lancer(CM_DEFINIR_ACCES_LIMITE_RESSOURCE, IdentSalle, Grant(1, "ABC")));
  EXPECT_TRUE(Lancer(CM_SUPPRIMER_TOUS_ACCES_LIMITES_RESSOURCES, 0));
  EXPECT_EQ(TableAccesRestreints.NombreLignes(), 0);

  const auto IdentCours =
      static_cast<uint32_t>(TableCours.IdentDe(TableCours.Tous().front(), offsetof(TypeCours, Ident)));
  ASSERT_NE(IdentCours, 0u);
  ASSERT_TRUE(Lancer(CM_DEFINIR_ACCES_LIMITE_COURS, IdentCours, Grant(1, "ABC")));
  const uint32_t GrantCours = IdentRepondu();
  EXPECT_TRUE(Broadcast(CT_PRC, essai_generateur::Ins));
  EXPECT_FALSE(Lancer(CM_DEFINIR_ACCES_LIMITE_COURS, 0x7FFFFF, Grant(1, "ABC")));
  EXPECT_TRUE(Lancer(CM_SUPPRIMER_ACCES_LIMITE_COURS, GrantCours));
  ASSERT_TRUE(Lancer(CM_DEFINIR_ACCES_LIMITE_COURS, IdentCours, Grant(1, "ABC")));
  EXPECT_FALSE(Lancer(CM_SUPPRIMER_ACCES_LIMITES_COURS_ELEMENT, IdentCours));
  EXPECT_EQ(TablePRC.NombreLignes(), 0);
  ASSERT_TRUE(Lancer(CM_DEFINIR_ACCES_LIMITE_COURS, IdentCours, Grant(0, "Profs")));
  EXPECT_TRUE(Lancer(CM_SUPPRIMER_TOUS_ACCES_LIMITES_COURS, 0));
  EXPECT_EQ(TablePRC.NombreLignes(), 0);
  EXPECT_TRUE(Lancer(CM_CREER_ACCES_LIMITES_COURS_PAR_DEFAUT, 0));
  EXPECT_TRUE(Lancer(CM_CREER_ACCES_LIMITES_RESSOURCES_PAR_DEFAUT, 0));
}

// Family 0x15: rows made and deleted in memory only, never written nor sent; a deleted part takes its
// rows with it.
TEST_F(TEssaiCreationRessources, RelationsPartition) {
  const uint32_t Classe = Ressource("6e A");
  const auto Partition = static_cast<uint32_t>(PartitionDe(Classe, "Demi-groupes").Ident);
  const auto Donnees = LE32(Partition) + LE32(IdentRessource("6e A G1"));
  EXPECT_TRUE(Lancer(CM_CREER_RELATION_PARTITION, 0, Donnees));
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_TRUE(Serveur.Reponses.empty());
  EXPECT_FALSE(Lancer(CM_CREER_RELATION_PARTITION, 0, Donnees));
  EXPECT_FALSE(Lancer(CM_CREER_RELATION_PARTITION, 0, LE32(Partition) + LE32(0x7FFFFF)));
  EXPECT_FALSE(Lancer(CM_CREER_RELATION_PARTITION, 0, LE32(Partition)));
  EXPECT_EQ(TableRelationsPartitions.NombreLignes(), 1);
  EXPECT_TRUE(Lancer(CM_SUPPRIMER_RESSOURCE, IdentRessource("6e A G1")));
  EXPECT_EQ(TableRelationsPartitions.NombreLignes(), 0);
  EXPECT_TRUE(Lancer(CM_CREER_RELATION_PARTITION, 0, LE32(Partition) + LE32(IdentRessource("6e A G2"))));
  EXPECT_TRUE(Lancer(CM_SUPPRIMER_TOUTES_RELATIONS_PARTITION, 0));
  EXPECT_EQ(TableRelationsPartitions.NombreLignes(), 0);
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_FALSE(Lancer(CM_SUPPRIMER_RELATION_PARTITION, 0x7FFFFF));
}

}  // namespace essai_CreationRessources

namespace essai_CreationRessources {

// The realistic base of the generator, left open for the test.
class TEssaiCreationRessourcesRealiste : public essai_generateur::TEssaiBaseUnite {
 protected:
  generateur::TypeTailleBase TailleBase() const override { return generateur::TypeTailleBase::TB_Realiste; }
  // The first resource of kind Genre after its blank one, by record; 0 when none.
  static uint32_t Premiere(uint8_t Genre) {
    TRetourPosition Retour(TableRessources);
    for (const uint32_t N : TableRessources.Tous())
      if (XiAllerA(TableRessources.Magasin(), N) && TableRessources.Ligne().Genre == Genre &&
          !RessourceCouranteEstVierge())
        return N;
    return 0;
  }
};

// A class with its partitions, students and courses, a teacher, a room and a group, then every
// resource: nothing names them afterwards, and the six blank resources remain.
TEST_F(TEssaiCreationRessourcesRealiste, SuppressionsSansReferencePerdue) {
  for (const uint8_t Genre : {GR_Classe, GR_Professeur, GR_Salle, GR_Groupe, GR_Partie}) {
    SCOPED_TRACE(static_cast<int>(Genre));
    const uint32_t R = Premiere(Genre);
    ASSERT_NE(R, 0u);
    const auto Ident = static_cast<uint32_t>(TableRessources.IdentDe(R, offsetof(TypeRessource, Ident)));
    EXPECT_TRUE(ExecuterCommandeModification(CM_SUPPRIMER_RESSOURCE, Ident, 0, nullptr));
    EXPECT_EQ(RessourceDIdent(Ident), 0u);
    const std::vector<std::string> Fautes = essai_references::RessourcesAbsentesNommees();
    EXPECT_TRUE(Fautes.empty()) << Fautes.size() << " row(s), first: " << (Fautes.empty() ? "" : Fautes[0]);
  }
  EXPECT_TRUE(ExecuterCommandeModification(CM_SUPPRIMER_TOUTES_RESSOURCES, 0, 0, nullptr));
  EXPECT_EQ(TableRessources.NombreLignes(), NombreGenresRessources);
  EXPECT_EQ(TableRelationsCours.NombreLignes(), 0);
  const std::vector<std::string> Fautes = essai_references::RessourcesAbsentesNommees();
  EXPECT_TRUE(Fautes.empty()) << Fautes.size() << " row(s), first: " << (Fautes.empty() ? "" : Fautes[0]);
  EXPECT_EQ(ProfondeurCommandes(), 0u);
}

}  // namespace essai_CreationRessources
