// The commands around the resources through the central dispatcher on the generator's unit base: the
// resources' fields (family 0x11), the resource relations (0x14), the class and room labels (0x17,
// 0x2C) and the partitions (0x12). Per step, the result, the
// rows broadcast (nested commands included, in order) and the one answer of the outermost command.
#include "model/resources/CommandesRessources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/placement/Sites.h"
#include "model/resources/ApportsAnciens.h"
#include "model/resources/Calendriers.h"
#include "model/resources/Cours.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/Civilites.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/Cursus.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Libelles.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RelationsCursusModule.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/TypologiesCours.h"
#include "runtime/Octets.h"
#include "runtime/Version.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/model/OctetsEssai.h"

namespace {

using essai_generateur::D;
using essai_generateur::Ensemble;
using essai_generateur::Ins;
using essai_generateur::Mod;
using essai_generateur::Statut;
using essai_generateur::Sup;
using essai_generateur::TEssaiCommandes;
using essai_generateur::TypeOrdreAttendu;
using essai_generateur::V;
using essai_tables::Chaine;
using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;

const TypeOrdreAttendu LclIns{CT_LCL, Ins}, LclMod{CT_LCL, Mod}, LclSup{CT_LCL, Sup}, LslIns{CT_LSL, Ins},
    LslMod{CT_LSL, Mod}, PrtIns{CT_PRT, Ins}, PrtMod{CT_PRT, Mod}, RlrIns{CT_RLR, Ins}, RlrMod{CT_RLR, Mod},
    RlrSup{CT_RLR, Sup}, ResMod{CT_RES, Mod};

// The request that sets a label: the label field, two bytes, the resource's identifier.
Octets DemandeLibelle(std::string_view Libelle, uint32_t Ressource, int Longueur = -1) {
  return Chaine(Libelle, LongueurLibelleRessource, Longueur) + Octets(2, 0) + LE32(Ressource);
}

// The label of resource record Ressource in Table, and how many rows it has; the position kept.
std::pair<std::string, int> Libelle(TTableUnite<TypeLibelleRessource>& Table, uint32_t Ressource) {
  TRetourPosition Retour(Table);
  std::pair<std::string, int> R;
  for (const uint32_t N : Table.Tous())
    if (XiAllerA(Table.Magasin(), N) && Table.Ligne().Ressource == Ressource) {
      R.first = VueChaineCourte(Table.Ligne().Libelle);
      ++R.second;
    }
  return R;
}

// A partition row as the file holds it.
Octets LignePartition(std::string_view Nom, int32_t Numero, uint32_t Classe, int32_t Couleur) {
  return Chaine(Nom, LongueurNomPartition) + Octets{0} + LE32(Numero) + LE32(Classe) + LE32(Couleur);
}

class TEssaiCommandesRessources : public TEssaiCommandes {
 protected:
  // A copy of the partition of class record Classe named Nom; Ident 0 when none.
  static TypePartition Partition(uint32_t Classe, std::string_view Nom) {
    TRetourPosition Retour(TablePartitions);
    return TrouverPartitionDeClasse(Classe, Nom) ? TablePartitions.Ligne() : TypePartition{};
  }
  // The identifier of the relation (record R1, record R2), 0 when none; the position kept.
  static uint32_t Relation(uint32_t R1, uint32_t R2) {
    TRetourPosition Retour(TableRelationsRessources);
    return TrouverRelationRessources(R1, R2) ? static_cast<uint32_t>(TableRelationsRessources.Ligne().Ident) : 0;
  }
  // A copy of the resource of code Code.
  static TypeRessource LigneRessource(std::string_view Code) {
    TRetourPosition Retour(TableRessources);
    EXPECT_TRUE(XiAllerA(TableRessources.Magasin(), Ressource(Code)));
    return TableRessources.Ligne();
  }
  static int32_t EffectifCalcule(uint32_t Ressource) {
    TRetourPosition Retour(TableRessources);
    return XiAllerA(TableRessources.Magasin(), Ressource) ? TableRessources.Ligne().EffectifCalcule : -1;
  }
};

// Family 0x17 on a class, its parts and a teacher, which needs no right: a second label is one row
// with the second text; a label is cut to 73; a missing resource, a deleted label and a short request
// answer False and change nothing.
TEST_F(TEssaiCommandesRessources, LibellesClasses) {
  const uint32_t Classe = IdentRessource("6e A"), Partie = IdentRessource("6e A G1"),
                 Professeur = IdentRessource("PR001");
  const std::string Long(80, 'x');
  Derouler({
      {"no default row", CM_CREER_LIBELLES_CLASSE_PAR_DEFAUT, V(0), D(), true, {}},
      {"a class has its empty label already", CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, V(0),
       D(DemandeLibelle("Sixi\xE8me A", Classe)), true, {LclMod}},
      {"a second label", CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, V(0), D(DemandeLibelle("6e A", Classe)), true,
       {LclMod}},
      {"a part", CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, V(0), D(DemandeLibelle(Long, Partie, 80)), true,
       {LclMod}},
      {"a teacher", CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, V(0), D(DemandeLibelle("Prof", Professeur)), true,
       {LclIns}},
      {"no such resource", CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, V(0), D(DemandeLibelle("X", 0x7FFFFF)), false,
       {}},
      {"a short request", CM_AFFECTER_LIBELLE_CLASSE_A_LA_RESSOURCE, V(0),
       [&] { Octets O = DemandeLibelle("X", Classe); O.pop_back(); return O; }, false, {}},
      {"the teacher's label", CM_SUPPRIMER_LIBELLE_CLASSE_DE_LA_RESSOURCE, V(Professeur), D(), true, {LclSup}},
      {"a label no more", CM_SUPPRIMER_LIBELLE_CLASSE_DE_LA_RESSOURCE, V(Professeur), D(), false, {}},
      {"a deletion for no resource", CM_SUPPRIMER_LIBELLE_CLASSE_DE_LA_RESSOURCE, V(0x7FFFFF), D(), false, {}},
      {"another code", CM_SUPPRIMER_LIBELLE_CLASSE_DE_LA_RESSOURCE + 1, V(Classe), D(), false, {}},
  });
  EXPECT_EQ(Libelle(TableLibellesClasses, Ressource("6e A")), std::make_pair(std::string("6e A"), 1));
  EXPECT_EQ(Libelle(TableLibellesClasses, Ressource("6e A G1")), std::make_pair(Long.substr(0, 73), 1));
  EXPECT_EQ(Libelle(TableLibellesClasses, Ressource("PR001")).second, 0);
}

// Family 0x2C: a room needs the right on rooms, a teacher none, even through the room labels.
TEST_F(TEssaiCommandesRessources, LibellesSalles) {
  const uint32_t Salle = IdentRessource("S101"), Professeur = IdentRessource("PR001");
  Derouler({
      {"no default row", CM_CREER_LIBELLES_SALLE_PAR_DEFAUT, V(0), D(), true, {}},
      {"a room", CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE, V(0), D(DemandeLibelle("Salle 101", Salle)), true,
       {LslMod}},
  });
  class TDroitsSansSalles final : public TDroitsServeur {
   public:
    bool PeutModifierSalle() override { return false; }
  } Droits;
  IDroitsRequete* const Avant = EnregistrerDroitsRequete(&Droits);
  Derouler({
      {"a room without the right", CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE, V(0), D(DemandeLibelle("X", Salle)),
       false, {}},
      {"its deletion without the right", CM_SUPPRIMER_LIBELLE_SALLE_DE_LA_RESSOURCE, V(Salle), D(), false, {}},
      {"a teacher needs none", CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE, V(0), D(DemandeLibelle("P", Professeur)),
       true, {LslIns}},
  });
  EnregistrerDroitsRequete(Avant);
  EXPECT_EQ(Libelle(TableLibellesSalles, Ressource("S101")), std::make_pair(std::string("Salle 101"), 1));
  EXPECT_EQ(Libelle(TableLibellesSalles, Ressource("PR001")), std::make_pair(std::string("P"), 1));
}

// Family 0x12: a creation answers the new partition and recolours every partition of its class; a
// resource that is no class, or a name its class has, makes nothing; a whole row keeps the partition's
// number and needs a class; a rename is refused onto a name of the class.
TEST_F(TEssaiCommandesRessources, Partitions) {
  const uint32_t ClasseA = Ressource("6e A");
  const uint32_t IdentA = IdentRessource("6e A"), Professeur = IdentRessource("PR001");
  const std::string Long(40, 'o');
  uint32_t Options = 0;
  Derouler({
      {"no default row", CM_CREER_PARTITIONS_PAR_DEFAUT, V(0), D(), true, {}},
      {"a partition, its class's recoloured", CM_CREER_PARTITION, V(0),
       D(Chaine("Options", LongueurNomPartition) + Octets{0} + LE32(IdentA)), true, {PrtIns, PrtMod, PrtMod, PrtMod},
       [&] { return Statut(1) + LE32(Options = static_cast<uint32_t>(Partition(ClasseA, "Options").Ident)); }},
      {"a name its class has", CM_CREER_PARTITION, V(0),
       D(Chaine("OPTIONS", LongueurNomPartition) + Octets{0} + LE32(IdentA)), false, {},
       [] { return Statut(0) + LE32(0); }},
      {"a long name, cut", CM_CREER_PARTITION, V(0),
       D(Chaine(Long, LongueurNomPartition, 40) + Octets{0} + LE32(IdentA)), true,
       {PrtIns, PrtMod, PrtMod, PrtMod, PrtMod}},
      {"a teacher", CM_CREER_PARTITION, V(0), D(Chaine("T", LongueurNomPartition) + Octets{0} + LE32(Professeur)),
       false, {}},
      {"no such class", CM_CREER_PARTITION, V(0), D(Chaine("T", LongueurNomPartition) + Octets{0} + LE32(0x7FFFFF)),
       false, {}},
      {"a short creation", CM_CREER_PARTITION, V(0), D(Chaine("T", LongueurNomPartition) + Octets{0, 1, 2, 3}), false,
       {}},
  });
  EXPECT_TRUE(Serveur.Reponses.empty());  // nothing answered for a resource that is no class
  EXPECT_NE(Partition(ClasseA, Long.substr(0, 30)).Ident, 0);
  const TypePartition Avant = Partition(ClasseA, "Options");
  Derouler({
      {"a rename", CM_MODIFIER_NOM_PARTITION, [&] { return Options; }, D(Chaine("Langues", 30)), true, {PrtMod}},
      {"a name its class has", CM_MODIFIER_NOM_PARTITION, [&] { return Options; }, D(Chaine("Demi-groupes", 30)),
       false, {}},
      {"no such partition", CM_MODIFIER_NOM_PARTITION, V(0x7FFFFF), D(Chaine("Z", 30)), false, {}},
      {"a whole row", CM_MODIFIER_PARTITION, [&] { return Options; },
       D(LignePartition("Sport", 999, IdentA, 0x123456)), true, {PrtMod}},
      {"a row naming a teacher", CM_MODIFIER_PARTITION, [&] { return Options; },
       D(LignePartition("Sport", 1, Professeur, 0)), false, {}},
      {"a row naming no resource", CM_MODIFIER_PARTITION, [&] { return Options; },
       D(LignePartition("Sport", 1, 0x7FFFFF, 0)), false, {}},
      {"a short row", CM_MODIFIER_PARTITION, [&] { return Options; },
       [&] { Octets O = LignePartition("Sport", 1, IdentA, 0); O.pop_back(); return O; }, false, {}},
  });
  const TypePartition Apres = Partition(ClasseA, "Sport");
  EXPECT_EQ(Apres.Ident, Avant.Ident);
  EXPECT_EQ(Apres.Numero, Avant.Numero);  // not the 999 given: parts name it
  EXPECT_EQ(Apres.Couleur, 0x123456);
  EXPECT_LT(CompteursTables[CompteurPartitions], 999u);
}

}  // namespace

// Family 0x14: a group gains its member's headcount with the relation and loses it with it, never going
// below 0; a pair exists once, its reverse may be made; a rename refreshes the copies it changed; the
// deletions of a pair both ways and of a resource's relations, which answers False and keeps all of a
// class's with SaufClasses.
TEST_F(TEssaiCommandesRessources, RelationsRessources) {
  const uint32_t Groupe = NouvelleRessource(GR_Groupe, "G"), Classe = Ressource("6e B");
  const uint32_t Professeur = NouvelleRessource(GR_Professeur, "T");
  const uint32_t Salle1 = NouvelleRessource(GR_Salle, "R1"), Salle2 = NouvelleRessource(GR_Salle, "R2");
  ModifierRessource(Classe, [](TypeRessource& R) { R.EffectifSaisi = 30; });
  const uint32_t IdG = IdentRessource("G"), IdC = IdentRessource("6e B"), IdT = IdentRessource("T"),
                 IdS1 = IdentRessource("R1"), IdS2 = IdentRessource("R2");
  const auto Paire = [](uint32_t A, uint32_t B, uint8_t Indicateur = 0) {
    return D(LE32(A) + LE32(B) + Octets{Indicateur});
  };
  Derouler({
      {"no default row", CM_CREER_RELATIONS_RESSOURCES_PAR_DEFAUT, V(0), D(), true, {}},
      {"a group's member", CM_CREER_RELATION_RESSOURCES, V(0), Paire(IdG, IdC, 7), true, {RlrIns, ResMod},
       [&] { return Statut(1) + LE32(Relation(Groupe, Classe)); }},
      {"the same pair", CM_CREER_RELATION_RESSOURCES, V(0), Paire(IdG, IdC), false, {},
       [] { return Statut(0) + LE32(0); }},
      {"the reverse pair leaves the group's headcount", CM_CREER_RELATION_RESSOURCES, V(0), Paire(IdC, IdG), true,
       {RlrIns}},
      {"no such resource", CM_CREER_RELATION_RESSOURCES, V(0), Paire(IdG, 0x7FFFFF), false, {}},
      {"a short creation", CM_CREER_RELATION_RESSOURCES, V(0), D(LE32(IdS1) + LE32(IdS2)), false, {}},
      {"a name without operation", CM_CREER_RELATIONS_ENTRE_LES_RESSOURCES, V(0), D(), false, {}},
  });
  EXPECT_EQ(EffectifCalcule(Groupe), 30);
  {
    TRetourPosition Retour(TableRelationsRessources);
    ASSERT_TRUE(TrouverRelationRessources(Groupe, Classe));
    EXPECT_EQ(TableRelationsRessources.Ligne().Indicateur, 7);
  }
  // The group's headcount was changed behind its back: taking 30 from 10 leaves 0.
  ModifierRessource(Groupe, [](TypeRessource& R) { R.EffectifCalcule = 10; });
  ModifierRessource(Professeur, [](TypeRessource& R) { EcrireChaineCourte(R.Nom, "Nouveau nom"); });
  Derouler({
      {"the member leaves", CM_SUPPRIMER_RELATION_RESSOURCES, [&] { return Relation(Groupe, Classe); }, D(), true,
       {ResMod, RlrSup}},
      {"no such relation", CM_SUPPRIMER_RELATION_RESSOURCES, V(0x7FFFFF), D(), false, {}},
      {"a renamed resource", CM_MODIFIER_NOM_RELATIONS_RESSOURCE, V(IdT), D(), true, {RlrMod}},
      {"renamed again to the same", CM_MODIFIER_NOM_RELATIONS_RESSOURCE, V(IdT), D(), true, {}},
      {"a room to a room", CM_CREER_RELATION_RESSOURCES, V(0), Paire(IdS1, IdS2), true, {RlrIns}},
      {"and back", CM_CREER_RELATION_RESSOURCES, V(0), Paire(IdS2, IdS1), true, {RlrIns}},
      {"both ways at once", CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES, V(0), D(LE32(IdS2) + LE32(IdS1)), true,
       {RlrSup, RlrSup}},
      {"neither way", CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES, V(0), D(LE32(IdS2) + LE32(IdS1)), false, {}},
      {"a class keeps all with SaufClasses", CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE, V(IdC), D(Octets{1}),
       false, {}},
      {"a teacher's relations, answered False", CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE, V(IdT),
       D(Octets{0}), false, {RlrSup}},
      {"a short deletion", CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE, V(IdC), D(), false, {}},
  });
  EXPECT_EQ(EffectifCalcule(Groupe), 0);
  EXPECT_EQ(Relation(Professeur, Professeur), 0u);
  EXPECT_NE(Relation(Classe, Groupe), 0u);
  EXPECT_EQ(Relation(Salle1, Salle2), 0u);
  EXPECT_NE(Relation(Salle1, Salle1), 0u);
  {
    TRetourPosition Retour(TableRelationsRessources);
    ASSERT_TRUE(TrouverRelationRessources(Classe, Groupe));
    EXPECT_EQ(VueChaineCourte(TableRelationsRessources.Ligne().Nom2), "G");
  }
  // Every relation goes, each written through.
  const int32_t Toutes = TableRelationsRessources.NombreLignes();
  EXPECT_TRUE(Executer(CM_SUPPRIMER_TOUTES_RELATIONS_RESSOURCES, 0));
  EXPECT_EQ(TableRelationsRessources.NombreLignes(), 0);
  const std::vector<TypeOrdreAttendu> Faits = Ordres();
  EXPECT_EQ(std::count(Faits.begin(), Faits.end(), RlrSup), Toutes);
}

// Family 0x14 from a peer: the pairs the walks over groups and room groups could not trust are refused
// and write nothing (a group holding anything but classes and parts, a room group anything but rooms,
// a room in a second room group); the others are made.
TEST_F(TEssaiCommandesRessources, LesCompositionsCorrompuesSontRefusees) {
  const uint32_t Groupe = NouvelleRessource(GR_Groupe, "G"), Autre = NouvelleRessource(GR_Groupe, "G2");
  const uint32_t Classe = Ressource("6e B"), Partie = Ressource("6e A G1");
  const uint32_t Professeur = NouvelleRessource(GR_Professeur, "T");
  const uint32_t Salles = NouvelleRessource(GR_Salle, "RG", 2),
                 Salles2 = NouvelleRessource(GR_Salle, "RG2", 2);
  const uint32_t S1 = NouvelleRessource(GR_Salle, "R1"), S2 = NouvelleRessource(GR_Salle, "R2");
  const uint32_t Seule = NouvelleRessource(GR_Salle, "R3");
  struct TypeCas {
    const char* Quoi;
    uint32_t R1, R2;
    bool Faite;
  };
  const TypeCas Cas[] = {
      {"a group to a teacher", Groupe, Professeur, false},
      {"a group to a group", Groupe, Autre, false},
      {"a group to a room", Groupe, S1, false},
      {"a group to a class", Groupe, Classe, true},
      {"a group to a part", Groupe, Partie, true},
      {"a room group to a teacher", Salles, Professeur, false},
      {"a room group to a class", Salles, Classe, false},
      {"a room group to a group", Salles, Groupe, false},
      {"a room group to a room", Salles, S1, true},
      {"a second room group to that room", Salles2, S1, false},
      {"a single room to that room", Seule, S1, false},
      {"a second room group to another room", Salles2, S2, true},
      {"a class to a group", Classe, Autre, true},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const int32_t Avant = TableRelationsRessources.NombreLignes();
    EXPECT_EQ(
        Executer(
            CM_CREER_RELATION_RESSOURCES, 0,
            LE32(static_cast<uint32_t>(TableRessources.IdentDe(K.R1, offsetof(TypeRessource, Ident)))) +
                LE32(static_cast<uint32_t>(TableRessources.IdentDe(K.R2, offsetof(TypeRessource, Ident)))) +
                Octets{0}),
        K.Faite);
    EXPECT_EQ(Relation(K.R1, K.R2) != 0, K.Faite);
    EXPECT_EQ(TableRelationsRessources.NombreLignes(), Avant + (K.Faite ? 1 : 0));
    if (!K.Faite) {
      EXPECT_TRUE(Ordres().empty());
      ASSERT_EQ(Serveur.Reponses.size(), 1u);
      EXPECT_EQ(Statut(Serveur.Reponses[0].Statut) + Serveur.Reponses[0].Donnees, Statut(0) + LE32(0));
    }
  }
  EXPECT_EQ(GroupeDeSalle(S1), Salles);
  EXPECT_EQ(GroupeDeSalle(S2), Salles2);
}

// Family 0x11, one resource at a time: the kind and right of each field, the refusals that answer
// True, the unchanged name that writes nothing, the name and code refreshed in the relations, the
// owner "SPR", the protection of rooms only, the entered headcount recounting its groups.
TEST_F(TEssaiCommandesRessources, ChampsRessources) {
  const uint32_t Prof = IdentRessource("PR001"), Classe = IdentRessource("6e A"), Partie = IdentRessource("6e A G1"),
                 Salle = IdentRessource("S101");
  Derouler({
      {"a name", CM_MODIFIER_NOM_RESSOURCE, V(Prof), D(Chaine("Zorro", 30)), true, {ResMod, RlrMod}},
      {"the same name writes nothing", CM_MODIFIER_NOM_RESSOURCE, V(Prof), D(Chaine("Zorro", 30)), true, {}},
      {"a room's code, in its two relations", CM_MODIFIER_CODE_RESSOURCE, V(Salle), D(Chaine("S-101", 16)), true,
       {ResMod, RlrMod, RlrMod}},
      {"a first name on a class, refused: True", CM_MODIFIER_PRENOM_RESSOURCE, V(Classe), D(Chaine("Jean", 30)), true,
       {}},
      {"a password on a class, refused: False", CM_MODIFIER_MOT_DE_PASSE_RESSOURCE, V(Classe), D(Chaine("x", 30)),
       false, {}},
      {"a teacher's e-mail", CM_MODIFIER_EMAIL_RESSOURCE, V(Prof), D(Chaine("a@b.fr", 50)), true, {ResMod}},
      {"a class's daily maximum", CM_MODIFIER_MAXHEURESJOUR_RESSOURCE, V(Classe), D(LE32(6)), true, {ResMod}},
      {"a part out of teaching", CM_MODIFIER_HORS_ENSEIGNEMENT_RESSOURCE, V(Partie), D(Octets{1}), true, {ResMod}},
      {"months of a room", CM_MODIFIER_NOMBRE_MOIS_RESSOURCE, V(Salle), D(LE32(10)), false, {}},
      {"months of a teacher", CM_MODIFIER_NOMBRE_MOIS_RESSOURCE, V(Prof), D(LE32(10)), true, {ResMod}},
      {"a teacher's date", CM_MODIFIER_DATE_RESSOURCE, V(Prof), D(Octets{1, 2, 3, 4, 5, 6, 7, 8}), true, {ResMod}},
      {"no such resource", CM_MODIFIER_MAXHEURESJOUR_RESSOURCE, V(0x7FFFFF), D(LE32(6)), false, {}},
      {"a short value", CM_MODIFIER_MAXHEURESJOUR_RESSOURCE, V(Classe), D(Octets{1, 2}), false, {}},
      {"a short date", CM_MODIFIER_DATE_RESSOURCE, V(Prof), D(Octets{1, 2, 3}), false, {}},
      {"an empty owner", CM_MODIFIER_PROPRIETAIRE_RESSOURCE, V(Classe), D(Chaine("", 3)), true, {ResMod}},
      {"the protection of a class", CM_MODIFIER_PROTECTION_RESSOURCE, V(Classe), D(Octets{1} + Chaine("ABC", 3)),
       false, {}},
      {"the protection of a room", CM_MODIFIER_PROTECTION_RESSOURCE, V(Salle), D(Octets{1} + Chaine("", 3)), true,
       {ResMod}},
      {"a name without operation", CM_MODIFIER_EFFECTIF_RESSOURCE, V(Classe), D(LE32(1)), false, {}},
      {"another", CM_MODIFIER_EFFECTIF_CALCULE_RESSOURCE, V(Classe), D(LE32(1)), false, {}},
  });
  EXPECT_EQ(VueChaineCourte(LigneRessource("6e A").Proprietaire), "SPR");
  const TypeRessource S = LigneRessource("S-101");
  EXPECT_EQ(S.Protection, 1);
  EXPECT_EQ(VueChaineCourte(S.Proprietaire), "SPR");
  EXPECT_EQ(LigneRessource("PR001").NombreMois, 10);
  {
    TRetourPosition Retour(TableRelationsRessources);
    ASSERT_TRUE(TrouverRelationRessources(Ressource("ETAGE1"), Ressource("S-101")));
    EXPECT_EQ(VueChaineCourte(TableRelationsRessources.Ligne().Code2), "S-101");
  }
  // The entered headcount of a class: its group recounts.
  const int32_t Avant = LigneRessource("LATIN").EffectifCalcule;
  const int32_t Saisi = LigneRessource("6e A").EffectifSaisi;
  Derouler({
      {"a class's headcount", CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE, V(Classe), D(LE32(Saisi + 5)), true,
       {ResMod, ResMod}},
      {"the same headcount", CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE, V(Classe), D(LE32(Saisi + 5)), true, {}},
  });
  EXPECT_EQ(LigneRessource("LATIN").EffectifCalcule, Avant + 5);
}

// Family 0x11's set forms: each member whose kind's right the user has gets the value, the others are
// skipped; the answer is status True and an empty set; the owner is stored as given.
TEST_F(TEssaiCommandesRessources, EnsemblesRessources) {
  const uint32_t Prof = IdentRessource("PR001"), Groupe = IdentRessource("LATIN");
  const auto Sur = [&](const Octets& Avant) { return [=] { return Avant + Ensemble({Prof, Groupe, 0x7FFFFF}); }; };
  const auto Vide = [] { return Statut(1) + LE32(0); };
  Derouler({
      {"daily maxima", CM_MODIFIER_MHJ_DU_TABLEAU_RESSOURCES, V(0), Sur(LE32(4)), true, {ResMod, ResMod}, Vide},
      {"weekly maxima", CM_MODIFIER_MHH_DU_TABLEAU_RESSOURCES, V(0), Sur(LE32(20)), true, {ResMod, ResMod}, Vide},
      {"headcounts", CM_MODIFIER_EFFECTIF_DU_TABLEAU_RESSOURCES, V(0), Sur(LE32(12)), true, {ResMod, ResMod}, Vide},
      {"owners as given", CM_MODIFIER_PROPRIO_DU_TABLEAU_RESSOURCE, V(0), Sur(Chaine("", 3)), true, {ResMod, ResMod},
       Vide},
      {"identifiers", CM_EFFACER_IDENTIFIANT_TABLEAU_RESSOURCE, V(0), Sur({}), true, {ResMod, ResMod}, Vide},
      {"an empty set", CM_MODIFIER_MHJ_DU_TABLEAU_RESSOURCES, V(0), D(LE32(4) + Ensemble({})), true, {}},
      {"a set longer than its data", CM_MODIFIER_MHJ_DU_TABLEAU_RESSOURCES, V(0), D(LE32(4) + LE32(2) + LE32(Prof)),
       false, {}},
  });
  const TypeRessource P = LigneRessource("PR001");
  EXPECT_EQ(P.MaxHeuresJour, 4);
  EXPECT_EQ(P.MaxHeuresHebdo, 20);
  EXPECT_EQ(P.EffectifSaisi, 12);
  EXPECT_EQ(P.Proprietaire[0], 0);
  // Without the right on teachers: the teacher is skipped, the group changed; a teacher's first name
  // answers True and changes nothing.
  class TDroitsSansProfs final : public TDroitsServeur {
   public:
    bool PeutModifierProf() override { return false; }
  } Droits;
  IDroitsRequete* const Avant = EnregistrerDroitsRequete(&Droits);
  Derouler({
      {"daily maxima without the teachers", CM_MODIFIER_MHJ_DU_TABLEAU_RESSOURCES, V(0), Sur(LE32(7)), true, {ResMod},
       Vide},
      {"a first name", CM_MODIFIER_PRENOM_RESSOURCE, V(Prof), D(Chaine("Jean", 30)), true, {}},
      {"a name", CM_MODIFIER_NOM_RESSOURCE, V(Prof), D(Chaine("Jean", 30)), false, {}},
  });
  EnregistrerDroitsRequete(Avant);
  EXPECT_EQ(LigneRessource("PR001").MaxHeuresJour, 4);
  EXPECT_EQ(LigneRessource("LATIN").MaxHeuresJour, 7);
}

// Family 0x11's fields that name rows of other tables: a class's new calendar reaches its parts that
// had its former one only; the kinds each field belongs to, the refusals that answer True, and the set
// forms that skip the members of other kinds.
TEST_F(TEssaiCommandesRessources, ReferencesRessources) {
  const uint32_t Classe = IdentRessource("6e A"), Prof = IdentRessource("PR001"), Salle = IdentRessource("S101");
  const auto IdentCalendrier = [](uint32_t N) {
    return static_cast<uint32_t>(TableCalendriers.IdentDe(N, offsetof(TypeCalendrier, Ident)));
  };
  ASSERT_TRUE(CreerCalendrier("Autre", IdentCalendrier(1)));
  const uint32_t Autre = TableCalendriers.NumeroCourant();
  ASSERT_TRUE(CreerCalendrier("Nouveau", IdentCalendrier(1)));
  const uint32_t Nouveau = TableCalendriers.NumeroCourant();
  const uint32_t Ancien = LigneRessource("6e A").Calendrier;
  ModifierRessource(Ressource("6e A G1"), [&](TypeRessource& R) { R.Calendrier = Ancien; });
  ModifierRessource(Ressource("6e A G2"), [&](TypeRessource& R) { R.Calendrier = Autre; });
  uint32_t Civilite = 0;
  for (const uint32_t N : TableCivilites.Tous())
    if (N != LigneRessource("PR001").Civilite) Civilite = static_cast<uint32_t>(TableCivilites.IdentDe(N, 0));
  ASSERT_NE(Civilite, 0u);
  Derouler({
      {"a class's calendar, to its part of the former one", CM_MODIFIER_CALENDRIER_RESSOURCE, V(Classe),
       [&] { return LE32(IdentCalendrier(Nouveau)); }, true, {ResMod, ResMod}},
      {"a teacher's calendar", CM_MODIFIER_CALENDRIER_RESSOURCE, V(Prof), [&] { return LE32(IdentCalendrier(Nouveau)); },
       false, {}},
      {"a class's civility, refused: True", CM_MODIFIER_CIVILITE_RESSOURCE, V(Classe), D(LE32(Civilite)), true, {}},
      {"a teacher's civility", CM_MODIFIER_CIVILITE_RESSOURCE, V(Prof), D(LE32(Civilite)), true, {ResMod}},
      {"the same civility", CM_MODIFIER_CIVILITE_RESSOURCE, V(Prof), D(LE32(Civilite)), true, {}},
      {"a teacher's cursus", CM_MODIFIER_CURSUS_RESSOURCE, V(Prof), D(LE32(1)), false, {}},
      {"a class's cursus, none", CM_MODIFIER_CURSUS_RESSOURCE, V(Classe), D(LE32(0x7FFFFF)), true, {ResMod}},
      {"a class's place", CM_MODIFIER_VILLE_RESSOURCE, V(Classe), D(LE32(1)), false, {}},
      {"a class's site, refused: True", CM_MODIFIER_SITE_RESSOURCE, V(Classe), D(LE32(1)), true, {}},
      {"a short civility", CM_MODIFIER_CIVILITE_RESSOURCE, V(Prof), D(Octets{1}), false, {}},
  });
  EXPECT_EQ(LigneRessource("6e A").Calendrier, Nouveau);
  EXPECT_EQ(LigneRessource("6e A G1").Calendrier, Nouveau);
  EXPECT_EQ(LigneRessource("6e A G2").Calendrier, Autre);
  EXPECT_EQ(LigneRessource("6e A").Cursus, 0u);
  const auto Sur = [&](const Octets& Avant) { return [=] { return Avant + Ensemble({Prof, Classe, Salle}); }; };
  Derouler({
      {"civilities, teachers only", CM_MODIFIER_CIVILITE_DU_TABLEAU_RESSOURCES, V(0), Sur(LE32(Civilite)), true,
       {ResMod}},
      {"no such civility", CM_MODIFIER_CIVILITE_DU_TABLEAU_RESSOURCES, V(0), Sur(LE32(0x7FFFFF)), false, {}},
      {"calendars, classes and parts only", CM_MODIFIER_CALENDRIER_DU_TABLEAU_RESSOURCES, V(0),
       [&] { return LE32(IdentCalendrier(Autre)) + Ensemble({Prof, Classe, Salle}); }, true, {ResMod}},
      {"no such calendar", CM_MODIFIER_CALENDRIER_DU_TABLEAU_RESSOURCES, V(0), Sur(LE32(0x7FFFFF)), false, {}},
      {"cursus, classes and parts only", CM_MODIFIER_CURSUS_DU_TABLEAU_RESSOURCES, V(0), Sur(LE32(0)), true,
       {ResMod}},
      {"sites, rooms only", CM_MODIFIER_SIT_DU_TABLEAU_RESSOURCE, V(0), Sur(LE32(0)), true, {ResMod}},
      {"passwords, teachers only", CM_MODIFIER_MDP_DU_TABLEAU_RESSOURCES, V(0), Sur(Chaine("secret", 30)), true,
       {ResMod}},
  });
  EXPECT_EQ(LigneRessource("6e A").Calendrier, Autre);
  EXPECT_EQ(LigneRessource("6e A").Civilite, 0u);
  EXPECT_EQ(VueChaineCourte(LigneRessource("PR001").MotDePasse), "secret");
}

// The teacher figures: a status gives its quotas; the service, the first and the third quota each
// recompute the others through the status, rounded to nearest; a status quota of 0 gives the third
// quota -1; a teacher whose service was 0 gets his weekly quotas; other kinds are refused.
TEST_F(TEssaiCommandesRessources, ChiffresProfesseurs) {
  const uint32_t Prof = IdentRessource("PR001"), Classe = IdentRessource("6e A");
  const uint32_t Statut = 1;
  const auto ChangerStatut = [&](auto&& Changer) {
    TRetourPosition Retour(TableStatutsProfesseurs);
    ASSERT_TRUE(XiAllerA(TableStatutsProfesseurs.Magasin(), Statut));
    Changer(TableStatutsProfesseurs.Ligne());
    ASSERT_TRUE(XiModifier(TableStatutsProfesseurs.Magasin()));
  };
  // Quota 1000, first 600, flat second 50, third 100: the rest is 250, a second quota 250/600 of the first.
  ChangerStatut([](TypeStatutProfesseur& S) {
    S.Quotite = 1000;
    S.T1 = 600;
    S.ForfaitT2 = 50;
    S.T3 = 100;
    S.MaxT1Semaine = 7;
    S.MaxT1Cycle = 9;
    S.QuotiteHebdo = 20;
    S.DomaineApplication = TypeDomaineHebdomadaire::Semaines(1, 10);
  });
  // The general minimum of the third quota, put back however the test ends.
  struct TMinimumT3 {
    int32_t Avant = T3MinHSProfesseur;
    TMinimumT3() { T3MinHSProfesseur = 100; }
    ~TMinimumT3() { T3MinHSProfesseur = Avant; }
  } MinimumT3;
  const uint32_t IdentStatut = static_cast<uint32_t>(TableStatutsProfesseurs.IdentDe(Statut, 0));
  const auto Chiffres = [] {
    const TypeRessource R = LigneRessource("PR001");
    return std::vector<int32_t>{R.QuotiteService, R.QuotiteT1, R.QuotiteT2, R.QuotiteT3};
  };
  EXPECT_TRUE(Executer(CM_MODIFIER_STATUT_RESSOURCE, Prof, LE32(IdentStatut) + Octets{1}));
  EXPECT_EQ(Chiffres(), (std::vector<int32_t>{1000, 600, 250, 100}));
  EXPECT_EQ(LigneRessource("PR001").QuotiteT1MaxHebdo, 7);
  {
    TRetourPosition Retour(TableQuotitesProfesseurs);
    ASSERT_TRUE(TrouverQuotitesRessource(Ressource("PR001")));
    EXPECT_EQ(TableQuotitesProfesseurs.Ligne().Semaines[9], 20);
    EXPECT_EQ(TableQuotitesProfesseurs.Ligne().Semaines[10], 0);
  }
  Derouler({
      {"a service", CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE, V(Prof), D(LE32(2000)), true, {ResMod}},
  });
  EXPECT_EQ(Chiffres(), (std::vector<int32_t>{2000, 1235, 515, 200}));
  Derouler({
      {"a first quota", CM_MODIFIER_QUOTITE_T1_RESSOURCE, V(Prof), D(LE32(700)), true, {ResMod}},
  });
  EXPECT_EQ(Chiffres(), (std::vector<int32_t>{2000, 700, 292, 958}));
  Derouler({
      {"a third quota", CM_MODIFIER_QUOTITE_T3_RESSOURCE, V(Prof), D(LE32(300)), true, {ResMod}},
      {"a class's service", CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE, V(Classe), D(LE32(1)), false, {}},
      {"a class's status", CM_MODIFIER_STATUT_RESSOURCE, V(Classe), D(LE32(IdentStatut) + Octets{0}), false, {}},
      {"no such status", CM_MODIFIER_STATUT_RESSOURCE, V(Prof), D(LE32(0x7FFFFF) + Octets{0}), false, {}},
      {"a status without its byte", CM_MODIFIER_STATUT_RESSOURCE, V(Prof), D(LE32(IdentStatut)), false, {}},
  });
  EXPECT_EQ(Chiffres(), (std::vector<int32_t>{2000, 1165, 485, 300}));
  ChangerStatut([](TypeStatutProfesseur& S) { S.Quotite = 0; });
  EXPECT_TRUE(Executer(CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE, Prof, LE32(500)));
  EXPECT_EQ(Chiffres()[3], -1);
  // A service from 0: the weekly quotas follow it.
  ModifierRessource(Ressource("PR001"), [](TypeRessource& R) { R.QuotiteService = 0; });
  EXPECT_TRUE(Executer(CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE, Prof, LE32(800)));
  EXPECT_EQ(Ordres().size(), 2u);
}

// Family 0x11's external identifier, unique within a kind and among classes and parts, the resource
// itself included; the weeks marked modified, added only while the base marks them; the entered
// headcounts of a set, answered with the resources changed; the service given through relations.
TEST_F(TEssaiCommandesRessources, AutresChampsRessources) {
  const uint32_t Prof = IdentRessource("PR001"), Classe = IdentRessource("6e A"), Partie = IdentRessource("6e A G2");
  const auto Semaines = [](int A, int B) {
    const TypeDomaineHebdomadaire D = TypeDomaineHebdomadaire::Semaines(A, B);
    return Octets(std::begin(D.Octets), std::end(D.Octets));
  };
  ModifierRessource(Ressource("PR001"), [](TypeRessource& R) {
    R.DomaineModifie = TypeDomaineHebdomadaire::Semaines(1, 52);
    R.EffectifSaisi = 77;
    R.QuotiteService = 100;
  });
  const TypeBooleen MarquageAvant = MarquageSemainesModifiees;
  Derouler({
      {"an identifier", CM_MODIFIER_IDENTIFIANT_RESSOURCE, V(Classe), D(Chaine("EXT1", 80)), true, {ResMod}},
      {"the same again", CM_MODIFIER_IDENTIFIANT_RESSOURCE, V(Classe), D(Chaine("EXT1", 80)), false, {}},
      {"a part's, a class's already", CM_MODIFIER_IDENTIFIANT_RESSOURCE, V(Partie), D(Chaine("EXT1", 80)), false, {}},
      {"a teacher's", CM_MODIFIER_IDENTIFIANT_RESSOURCE, V(Prof), D(Chaine("EXT1", 80)), true, {ResMod}},
      {"an empty one", CM_MODIFIER_IDENTIFIANT_RESSOURCE, V(Classe), D(Chaine("", 80)), true, {ResMod}},
      {"weeks taken off", CM_MODIFIER_DOMAINE_MODIFIE_RESS, V(Prof), D(Octets{0} + Semaines(1, 3)), true, {ResMod}},
      {"again: no change", CM_MODIFIER_DOMAINE_MODIFIE_RESS, V(Prof), D(Octets{0} + Semaines(1, 3)), true, {}},
      {"no such resource", CM_MODIFIER_DOMAINE_MODIFIE_RESS, V(0x7FFFFF), D(Octets{1} + Semaines(1, 3)), false, {}},
  });
  MarquageSemainesModifiees = TypeBooleen(false);
  Derouler({
      {"weeks added while not marked", CM_MODIFIER_DOMAINE_MODIFIE_RESS, V(Prof), D(Octets{1} + Semaines(1, 3)), true,
       {}},
  });
  MarquageSemainesModifiees = TypeBooleen(true);
  Derouler({
      {"weeks added", CM_MODIFIER_DOMAINE_MODIFIE_RESS, V(Prof), D(Octets{1} + Semaines(2, 2)), true, {ResMod}},
      {"headcounts of a set", CM_MODIFIER_EFFECTIF_SAISI_TAB_RESSOURCES, V(0),
       D(LE32(77) + Ensemble({Prof, Classe})), true, {ResMod, ResMod}, [&] { return Statut(1) + Ensemble({Classe}); }},
      {"a service through relations", CM_MODIFIER_APPORTANNUEL_DU_TABLEAU_RESSOURCES, V(0),
       [&] { return LE32(900) + Ensemble({Relation(Ressource("PR001"), Ressource("PR001")), 0x7FFFFF}); }, true,
       {ResMod}, [] { return Statut(1) + LE32(0); }},
  });
  MarquageSemainesModifiees = MarquageAvant;
  const TypeRessource P = LigneRessource("PR001");
  EXPECT_EQ(P.DomaineModifie, TypeDomaineHebdomadaire::Semaines(2, 2) | TypeDomaineHebdomadaire::Semaines(4, 52));
  EXPECT_EQ(P.QuotiteService, 900);
  EXPECT_EQ(LigneRessource("6e A").EffectifSaisi, 77);
}

// After a load the teachers' services are balanced with their quotas: a service below the sum is raised
// to it, one above it adds the difference to the third quota; nothing is written through.
TEST_F(TEssaiCommandesRessources, ReequilibrageServices) {
  ModifierRessource(Ressource("PR001"), [](TypeRessource& R) {
    R.Statut = 0;
    R.QuotiteService = 10;
    R.QuotiteT1 = 8;
    R.QuotiteT2 = 4;
    R.QuotiteT3 = 1;
  });
  ModifierRessource(Ressource("PR002"), [](TypeRessource& R) {
    R.Statut = 0;
    R.QuotiteService = 20;
    R.QuotiteT1 = 8;
    R.QuotiteT2 = 4;
    R.QuotiteT3 = 1;
  });
  Serveur.Ordres.clear();
  ReequilibrerServicesProfesseurs();
  EXPECT_TRUE(Serveur.Ordres.empty());
  const TypeRessource A = LigneRessource("PR001"), B = LigneRessource("PR002");
  EXPECT_EQ(A.QuotiteService, 13);
  EXPECT_EQ(A.QuotiteT3, 1);
  EXPECT_EQ(B.QuotiteService, 20);
  EXPECT_EQ(B.QuotiteT3, 8);
}

// `CM_MODIFIER_RESSOURCE` replaces the whole record from a file row: the kind and the number stay (the
// parts and other rows name them), a new name reaches the relations, a part moves only to a partition
// of its own class, and a right lacking or a short row changes nothing.
TEST_F(TEssaiCommandesRessources, RemplacementRessource) {
  namespace DR = disque_ressource;
  const uint32_t Partie = IdentRessource("6e A G1"), Classe = IdentRessource("6e A");
  // The part's row as the broadcast carries it.
  ASSERT_TRUE(Executer(CM_MODIFIER_MAXHEURESJOUR_RESSOURCE, Partie, LE32(3)));
  ASSERT_EQ(Serveur.Ordres.size(), 1u);
  const Octets Ligne = Serveur.Ordres[0].Ligne;
  ASSERT_EQ(Ligne.size(), TailleLigneRessource);
  const TypeRessource Avant = LigneRessource("6e A G1");
  // The row with a new name and weekly maximum, and what Changer changes.
  const auto Changee = [&](auto&& Changer) {
    return [=] {
      Octets L = Ligne;
      L[DR::Nom] = 2, L[DR::Nom + 1] = 'G', L[DR::Nom + 2] = '9';
      EcrireLE<int32_t>(L.data() + DR::MaxHeuresHebdo, 17);
      Changer(L);
      return L;
    };
  };
  ASSERT_TRUE(
      Executer(CM_CREER_PARTITION, 0, Chaine("Langues", LongueurNomPartition) + Octets{0} + LE32(Classe)));
  const int32_t Langues = Partition(Ressource("6e A"), "Langues").Numero;
  const int32_t DeB = Partition(Ressource("6e B"), "Demi-groupes").Numero;
  ASSERT_NE(Langues, 0);
  ASSERT_NE(DeB, 0);
  Derouler({
      {"a name, a kind, a number and a maximum", CM_MODIFIER_RESSOURCE, V(Partie), Changee([](Octets& L) {
         L[DR::Genre] = GR_Professeur;
         EcrireLE<uint32_t>(L.data() + DR::Numero, 99999);
       }),
       true, {ResMod, RlrMod, RlrMod}},
      {"the same row again", CM_MODIFIER_RESSOURCE, V(Partie), Changee([](Octets&) {}), true, {ResMod}},
      {"a partition of another class",
       CM_MODIFIER_RESSOURCE,
       V(Partie),
       Changee([=](Octets& L) { EcrireLE<int32_t>(L.data() + DR::IdentPartition, DeB); }),
       false,
       {}},
      {"no partition",
       CM_MODIFIER_RESSOURCE,
       V(Partie),
       Changee([](Octets& L) { EcrireLE<int32_t>(L.data() + DR::IdentPartition, 0x7FFFFF); }),
       false,
       {}},
      {"a partition of its class",
       CM_MODIFIER_RESSOURCE,
       V(Partie),
       Changee([=](Octets& L) { EcrireLE<int32_t>(L.data() + DR::IdentPartition, Langues); }),
       true,
       {ResMod}},
      {"a short row",
       CM_MODIFIER_RESSOURCE,
       V(Partie),
       [&] { return Octets(Ligne.begin(), Ligne.end() - 1); },
       false,
       {}},
      {"no such resource", CM_MODIFIER_RESSOURCE, V(0x7FFFFF), D(Ligne), false, {}},
  });
  const TypeRessource P = LigneRessource("6e A G1");
  EXPECT_EQ(P.Genre, Avant.Genre);
  EXPECT_EQ(P.Numero, Avant.Numero);
  EXPECT_EQ(P.Ident, Avant.Ident);
  EXPECT_EQ(P.IdentPartition, Langues);
  EXPECT_EQ(P.MaxHeuresHebdo, 17);
  EXPECT_EQ(P.MaxHeuresJour, 3);
  EXPECT_EQ(VueChaineCourte(P.Nom), "G9");
  EXPECT_EQ(P.Calendrier, Avant.Calendrier);
  EXPECT_LT(CompteursTables[CompteurRessources], 99999u);
  class TDroitsSansTD final : public TDroitsServeur {
   public:
    bool PeutModifierTD() override { return false; }
  } Droits;
  IDroitsRequete* const Ancien = EnregistrerDroitsRequete(&Droits);
  Derouler({{"without the parts' right", CM_MODIFIER_RESSOURCE, V(Partie), D(Ligne), false, {}}});
  EnregistrerDroitsRequete(Ancien);
}

// The links between parts by set and between classes answer only while the base manages students;
// clearing deletes the links inside each class of the set, or those between classes.
TEST_F(TEssaiCommandesRessources, LiensSelonEleves) {
  const TypeOrdreAttendu LppSup{CT_LPP, Sup};
  const uint32_t ClasseA = IdentRessource("6e A");
  const uint32_t A1 = Ressource("6e A G1"), A2 = Ressource("6e A G2"), B1 = Ressource("6e B G1");
  const TypeBooleen ParElevesAvant = GestionParEleves;
  GestionParEleves = false;
  Derouler({
      {"by set, students not managed",
       CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS,
       V(0),
       D(Octets{0} + Ensemble({ClasseA})),
       false,
       {}},
      {"between classes, students not managed", CM_MODIFIER_LIENSAUTRESCLASSE, V(0), D(Octets{0}), false, {}},
  });
  GestionParEleves = true;
  ASSERT_TRUE(CreerLienPartie(A1, A2, 0));
  ASSERT_TRUE(CreerLienPartie(A1, B1, 0));
  Derouler({
      {"a class's links cleared",
       CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS,
       V(0),
       D(Octets{0} + Ensemble({ClasseA})),
       true,
       {ResMod, LppSup, LppSup},
       [] { return Statut(1) + LE32(0); }},
      {"the links between classes cleared",
       CM_MODIFIER_LIENSAUTRESCLASSE,
       V(ClasseA),
       D(Octets{0}),
       true,
       {LppSup, LppSup},
       [] {
         return Statut(1) + LE32(static_cast<uint32_t>(
                                TableRessources.NumeroCourant() != 0 ? TableRessources.Ligne().Ident : 0));
       }},
      {"set again",
       CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS,
       V(0),
       D(Octets{1} + Ensemble({ClasseA})),
       true,
       {ResMod}},
      {"a short request", CM_MODIFIER_LIENSAUTRESCLASSE, V(0), D(), false, {}},
  });
  GestionParEleves = ParElevesAvant;
  uint8_t Obligatoire = 0;
  EXPECT_FALSE(LienPartieExiste(A1, A2, Obligatoire));
  EXPECT_FALSE(LienPartieExiste(A1, B1, Obligatoire));
  EXPECT_EQ(LigneRessource("6e A").LiensSelonEleves, 1);
}

// Deleting a row the resources name moves them by their own operations: a civility's and a status's
// teachers, a calendar's classes, parts, groups and blank class, a site's rooms (a site a course names
// stays); a place leaves its teachers without town.
TEST_F(TEssaiCommandesRessources, SuppressionsReportees) {
  const uint32_t Prof = Ressource("PR001"), Classe = Ressource("6e A"), Groupe = Ressource("LATIN"),
                 Salle = Ressource("S101");
  ASSERT_TRUE(CreerCivilite("Dr"));
  const uint32_t Dr = TableCivilites.NumeroCourant();
  ASSERT_TRUE(CreerStatutProfesseur("Vacataire", 300, 200, 0));
  const uint32_t Vacataire = TableStatutsProfesseurs.NumeroCourant();
  ASSERT_TRUE(CreerLieu("Lyon"));
  const uint32_t Lyon = TableLieux.NumeroCourant();
  ModifierRessource(Prof, [&](TypeRessource& R) {
    R.Civilite = Dr;
    R.Statut = Vacataire;
    R.Ville = Lyon;
  });
  ASSERT_TRUE(XiAllerA(TableCivilites.Magasin(), Dr));
  EXPECT_TRUE(SupprimerCiviliteCourante());
  EXPECT_NE(LigneRessource("PR001").Civilite, Dr);
  ASSERT_TRUE(XiAllerA(TableStatutsProfesseurs.Magasin(), Vacataire));
  EXPECT_TRUE(SupprimerStatutProfesseurCourant());
  const TypeRessource P = LigneRessource("PR001");
  EXPECT_NE(P.Statut, Vacataire);
  EXPECT_NE(P.Statut, 0u);
  ASSERT_TRUE(XiAllerA(TableLieux.Magasin(), Lyon));
  EXPECT_TRUE(SupprimerLieuCourant());
  EXPECT_EQ(LigneRessource("PR001").Ville, 0u);

  const auto Premier = static_cast<uint32_t>(TableCalendriers.IdentDe(1, offsetof(TypeCalendrier, Ident)));
  ASSERT_TRUE(CreerCalendrier("Trimestres", Premier));
  const uint32_t Trimestres = TableCalendriers.NumeroCourant();
  uint32_t Vierge = 0;
  {
    TRetourPosition Retour(TableRessources);
    ASSERT_TRUE(PositionnerPremiereRessourceDeGenre(GR_Classe));
    Vierge = TableRessources.NumeroCourant();
  }
  for (const uint32_t R : {Classe, Groupe, Vierge, Ressource("6e A G1")})
    ModifierRessource(R, [&](TypeRessource& L) { L.Calendrier = Trimestres; });
  ASSERT_TRUE(XiAllerA(TableCalendriers.Magasin(), Trimestres));
  EXPECT_TRUE(SupprimerCalendrierCourant());
  for (const uint32_t R : {Classe, Groupe, Vierge, Ressource("6e A G1")}) {
    TRetourPosition Retour(TableRessources);
    ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), R));
    EXPECT_NE(TableRessources.Ligne().Calendrier, Trimestres) << R;
    EXPECT_NE(TableRessources.Ligne().Calendrier, 0u) << R;
  }

  TSites& Sites = InstanceSites();
  const uint32_t Defaut = Sites.SiteParDefaut(GR_Salle);
  ASSERT_TRUE(Sites.CreerSite("Annexe", 0x123456));
  const uint32_t Annexe = TableSites.Ligne().NumeroEnregistrement;
  ASSERT_TRUE(Sites.CreerSite("Gymnase", 0x654321));
  const uint32_t Gymnase = TableSites.Ligne().NumeroEnregistrement;
  ModifierRessource(Salle, [&](TypeRessource& L) { L.Site = Annexe; });
  ModifierRessource(Ressource("S102"), [&](TypeRessource& L) { L.Site = Gymnase; });
  ModifierCours(TableCours.Tous().front(), [&](TypeCours& C) { C.Site = Gymnase; });
  EXPECT_TRUE(Sites.SupprimerSite(Annexe));
  EXPECT_EQ(LigneRessource("S101").Site, Defaut);
  // A course names it: it loses the site, and the rooms move too.
  EXPECT_TRUE(Sites.SupprimerSite(Gymnase));
  EXPECT_EQ(LigneRessource("S102").Site, Defaut);
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), TableCours.Tous().front()));
  EXPECT_EQ(TableCours.Ligne().Site, 0u);
}

// The upgrades of older bases: empty labels for the classes and parts, and apart for the rooms; the
// contributions of a cursus and of a class become contributions of modules named after them, linked
// to the cursus of that name (the class given it); modules and cursus activated since some exist.
// Which bases they run on is the upgrade list's business (base/MiseAJourBase.h).
TEST_F(TEssaiCommandesRessources, MisesAJourAnciennes) {
  const uint32_t Classe = Ressource("6e A"), Salle = Ressource("S101");
  ASSERT_TRUE(SupprimerLibelleClasse(Classe));
  ASSERT_TRUE(SupprimerLibelleSalle(Salle));
  CreerLibellesVidesSalles();
  EXPECT_EQ(Libelle(TableLibellesClasses, Classe).second, 0);
  EXPECT_EQ(Libelle(TableLibellesSalles, Salle), std::make_pair(std::string(), 1));
  CreerLibellesVidesClasses();
  EXPECT_EQ(Libelle(TableLibellesClasses, Classe), std::make_pair(std::string(), 1));

  const auto ApportsDeGenre = [](uint8_t Genre) {
    int N = 0;
    for (const uint32_t A : TableApportsMatiere.Tous())
      N += XiAllerA(TableApportsMatiere.Magasin(), A) && TableApportsMatiere.Ligne().Genre == Genre;
    return N;
  };
  const int ModulesAvant = ApportsDeGenre(GA_Module);
  ASSERT_FALSE(TableMatieres.Tous().empty());
  const uint32_t Matiere = TableMatieres.Tous().front();
  const uint32_t Cours = ChercherTypologieCoursNommee("Cours"), TD = ChercherTypologieCoursNommee("TD");
  ASSERT_TRUE(CreerCursus("Sixieme", ""));
  const uint32_t Sixieme = TableCursus.NumeroCourant();
  ASSERT_TRUE(AjouterApportMatiere(30, Matiere, Sixieme, Cours, GA_Cursus));
  ASSERT_TRUE(AjouterApportMatiere(20, Matiere, Classe, TD, GA_Ressource));
  ASSERT_NE(ParametresBase, nullptr);
  ParametresBase->SetActivationModulesEtCursus(false);
  ConvertirApportsAnciens();
  ActiverModulesEtCursusAnciens();
  const std::string NomClasse(VueChaineCourte(LigneRessource("6e A").Nom));
  ASSERT_TRUE(TrouverModuleParNom("", "Sixieme"));
  const uint32_t ModuleSixieme = TableModules.NumeroCourant();
  ASSERT_TRUE(TrouverModuleParNom("", NomClasse));
  const uint32_t ModuleClasse = TableModules.NumeroCourant();
  ASSERT_TRUE(TrouverCursusParNom("", NomClasse));
  const uint32_t CursusClasse = TableCursus.NumeroCourant();
  EXPECT_EQ(LigneRessource("6e A").Cursus, CursusClasse);
  EXPECT_EQ(ApportsDeGenre(GA_Cursus) + ApportsDeGenre(GA_Ressource), 0);
  EXPECT_EQ(ApportsDeGenre(GA_Module), ModulesAvant + 2);
  const auto Lie = [](uint32_t Cursus, uint32_t Module) {
    bool Trouve = false;
    for (const uint32_t N : TableRelationsCursusModule.Tous())
      if (XiAllerA(TableRelationsCursusModule.Magasin(), N) &&
          TableRelationsCursusModule.Ligne().Cursus == Cursus &&
          TableRelationsCursusModule.Ligne().Module == Module)
        Trouve = true;
    return Trouve;
  };
  EXPECT_TRUE(Lie(Sixieme, ModuleSixieme));
  EXPECT_TRUE(Lie(CursusClasse, ModuleClasse));
  ASSERT_NE(ParametresBase, nullptr);
  EXPECT_TRUE(ParametresBase->ActivationModulesEtCursus());
}
