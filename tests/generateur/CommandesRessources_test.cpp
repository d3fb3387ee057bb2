// The commands around the resources through the central dispatcher on the generator's unit base: the
// class and room labels (families 0x17, 0x2C) and the partitions (0x12). Per step, the result, the
// rows broadcast (nested commands included, in order) and the one answer of the outermost command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/resources/Ressources.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Libelles.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Octets.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/model/OctetsEssai.h"

namespace {

using essai_generateur::D;
using essai_generateur::TEssaiCommandes;
using essai_generateur::TypeOrdreAttendu;
using essai_generateur::V;
using essai_tables::Chaine;
using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;

constexpr uint8_t Ins = OperationInsertion, Mod = OperationModification, Sup = OperationSuppression;
const TypeOrdreAttendu LclIns{CT_LCL, Ins}, LclMod{CT_LCL, Mod}, LclSup{CT_LCL, Sup}, LslIns{CT_LSL, Ins},
    LslMod{CT_LSL, Mod}, PrtIns{CT_PRT, Ins}, PrtMod{CT_PRT, Mod}, RlrIns{CT_RLR, Ins}, RlrMod{CT_RLR, Mod},
    RlrSup{CT_RLR, Sup}, ResMod{CT_RES, Mod};

Octets Statut(uint8_t S) { return Octets{S}; }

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
