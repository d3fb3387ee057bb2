// The commands of the subjects, of the subject relations and of the resource-subject relations
// (families 0x0E, 0x0F, 0x33) through the central dispatcher on the generator's unit base: per step,
// the result, the rows broadcast (nested commands included, in order) and the one answer of the
// outermost command; the placeholder subjects, the identifiers unique in any case, the deletions and
// their cascades, the teachers' relations alone touched by the removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/Cursus.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Familles.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsMatieres.h"
#include "model/tables/RelationsRessourceMatiere.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/Voisinage.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/model/OctetsEssai.h"
#include "tests/model/ServeurEssai.h"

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

const TypeOrdreAttendu MatIns{CT_MAT, Ins}, MatMod{CT_MAT, Mod}, MatSup{CT_MAT, Sup}, RlmIns{CT_RLM, Ins},
    RlmSup{CT_RLM, Sup}, RrmIns{CT_RRM, Ins}, RrmSup{CT_RRM, Sup};

// A set preceded by its length in bytes.
Octets EnsembleBorne(const std::vector<uint32_t>& Idents) {
  const Octets E = Ensemble(Idents);
  return LE32(static_cast<int64_t>(E.size())) + E;
}

// The trace lines of the message boxes, during one test.
std::vector<std::string> GMessages;

class TEssaiCommandesMatieres : public TEssaiCommandes {
 protected:
  void SetUp() override {
    TEssaiCommandes::SetUp();
    GMessages.clear();
    FTraceAvant = DefinirTraceDialogues([](std::string_view L) { GMessages.emplace_back(L); });
  }
  void TearDown() override {
    DefinirTraceDialogues(FTraceAvant);
    TEssaiCommandes::TearDown();
  }

  // The identifier of the subject of that code (0 none); the position kept.
  static uint32_t Matiere(std::string_view Code) {
    TRetourPosition Retour(TableMatieres);
    for (const uint32_t N : TableMatieres.Tous())
      if (XiAllerA(TableMatieres.Magasin(), N) && VueChaineCourte(TableMatieres.Ligne().Code) == Code)
        return static_cast<uint32_t>(TableMatieres.Ligne().Ident);
    return 0;
  }
  // A copy of the subject of identifier Ident.
  static TypeMatiere LigneMatiere(uint32_t Ident) {
    TRetourPosition Retour(TableMatieres);
    EXPECT_TRUE(TrouverMatiere(Ident));
    return TableMatieres.Ligne();
  }
  // A new subject by the command; its identifier, as answered.
  uint32_t NouvelleMatiere(std::string_view Code, std::string_view Libelle) {
    EXPECT_TRUE(Executer(CM_CREER_MATIERE, 0, Chaine(Code, 16) + Chaine(Libelle, 30)));
    return IdentRepondu();
  }
  // The identifier of the subject relation (record M1, record M2), 0 when none.
  static uint32_t RelationMatieres(uint32_t M1, uint32_t M2) {
    TRetourPosition Retour(TableRelationsMatieres);
    for (const uint32_t N : TableRelationsMatieres.Tous())
      if (XiAllerA(TableRelationsMatieres.Magasin(), N) && TableRelationsMatieres.Ligne().Matiere1 == M1 &&
          TableRelationsMatieres.Ligne().Matiere2 == M2)
        return static_cast<uint32_t>(TableRelationsMatieres.Ligne().Ident);
    return 0;
  }
  // The relations of the resources to subjects as (kind, resource code, subject code), record order.
  static std::vector<std::tuple<uint8_t, std::string, std::string>> RelationsRessources() {
    std::vector<std::tuple<uint8_t, std::string, std::string>> R;
    TRetourPosition Retour(TableRelationsRessourceMatiere);
    for (const uint32_t N : TableRelationsRessourceMatiere.Tous()) {
      XiAllerA(TableRelationsRessourceMatiere.Magasin(), N);
      const TypeRelationRessourceMatiere& L = TableRelationsRessourceMatiere.Ligne();
      TRetourPosition RetourR(TableRessources);
      XiAllerA(TableRessources.Magasin(), L.Ressource);
      const std::string CodeRessource(VueChaineCourte(TableRessources.Ligne().Code));
      TRetourPosition RetourM(TableMatieres);
      XiAllerA(TableMatieres.Magasin(), L.Matiere);
      R.emplace_back(L.GenreRessource, CodeRessource, std::string(VueChaineCourte(TableMatieres.Ligne().Code)));
    }
    return R;
  }
  // A new cursus gets a contribution of the subject of identifier Matiere, in a typology of a
  // structure; whether it was made.
  static bool ApportDeCursus(uint32_t Matiere) {
    if (!CreerCursus("C1", "C1")) return false;
    const uint32_t Cursus = TableCursus.NumeroCourant();
    uint32_t Typologie = 0;
    for (const uint32_t N : TableTypologiesCours.Tous())
      if (XiAllerA(TableTypologiesCours.Magasin(), N) && TableTypologiesCours.Ligne().Structure != 0) Typologie = N;
    return AjouterApportMatiere(10, ChercherMatiere(Matiere), Cursus, Typologie, GA_Cursus);
  }
  // The subject relations as pairs of subject codes, record order.
  static std::vector<std::pair<std::string, std::string>> RelationsMatieres() {
    std::vector<std::pair<std::string, std::string>> R;
    TRetourPosition Retour(TableRelationsMatieres);
    TRetourPosition RetourM(TableMatieres);
    for (const uint32_t N : TableRelationsMatieres.Tous()) {
      XiAllerA(TableRelationsMatieres.Magasin(), N);
      const TypeRelationMatieres L = TableRelationsMatieres.Ligne();
      XiAllerA(TableMatieres.Magasin(), L.Matiere1);
      std::string A(VueChaineCourte(TableMatieres.Ligne().Code));
      XiAllerA(TableMatieres.Magasin(), L.Matiere2);
      R.emplace_back(std::move(A), std::string(VueChaineCourte(TableMatieres.Ligne().Code)));
    }
    return R;
  }


 private:
  TypeTraceDialogues FTraceAvant = nullptr;
};

// A whole subject row in the file's layout.
Octets LigneMatiereFichier(std::string_view Code, std::string_view Libelle, int32_t Couleur, uint32_t Numero) {
  Octets R(TailleLigneMatiere, 0);
  const auto Poser = [&R](uint32_t Decalage, const Octets& O) { std::copy(O.begin(), O.end(), R.begin() + Decalage); };
  Poser(DecalageMatiereCode, Chaine(Code, LongueurCodeMatiere));
  Poser(DecalageMatiereLibelle, Chaine(Libelle, LongueurLibelleMatiere));
  Poser(DecalageMatiereNomComplet, Chaine("Nom complet", LongueurNomCompletMatiere));
  Poser(DecalageMatiereCouleur, LE32(Couleur));
  Poser(DecalageMatiereMaxJour, LE32(3));
  Poser(DecalageMatiereProprietaire, Chaine("ZZZ", LongueurProprietaireMatiere));
  Poser(DecalageMatiereNumero, LE32(Numero));
  return R;
}

}  // namespace

// Every code of family 0x0E on one subject and on sets: the unchanged texts write nothing while an
// unchanged colour writes, the identifier unique in any case (the subject itself included), the
// owner upper-cased one by one and kept as given by set, the whole row keeping the subject's number,
// the set answers.
TEST_F(TEssaiCommandesMatieres, ChampsEtEnsembles) {
  uint32_t HG = 0, EPS = 0;
  Derouler({
      {"the default subject exists already", CM_CREER_MATIERES_PAR_DEFAUT, V(0), D(), true, {}},
      {"a creation relates the subject to itself", CM_CREER_MATIERE, V(0), D(Chaine("ZZ1", 16) + Chaine("Zoologie", 30)),
       true, {MatIns, RlmIns}, [&] { return Statut(1) + LE32(HG = Matiere("ZZ1")); }},
      {"the same label and code", CM_CREER_MATIERE, V(0), D(Chaine("zz1", 16) + Chaine("ZOOLOGIE", 30)), false, {},
       [] { return Statut(0) + LE32(0); }},
      {"a short creation", CM_CREER_MATIERE, V(0), D(Chaine("X", 16)), false, {}},
  });
  EPS = NouvelleMatiere("ZZ2", "Zen");
  const TypeMatiere Avant = LigneMatiere(HG);
  Derouler({
      {"the same code", CM_MODIFIER_IDENT_MATIERE, [&] { return HG; }, D(Chaine("ZZ1", 16)), true, {}},
      {"the same label", CM_MODIFIER_LIBELLE_MATIERE, [&] { return HG; }, D(Chaine("Zoologie", 30)), true, {}},
      {"a label", CM_MODIFIER_LIBELLE_MATIERE, [&] { return HG; }, D(Chaine("Histoire-G\xE9o", 30)), true, {MatMod}},
      {"a full name", CM_MODIFIER_NOM_COMPLET_MATIERE, [&] { return HG; }, D(Chaine("Histoire et g\xE9ographie", 65)),
       true, {MatMod}},
      {"the same colour writes", CM_MODIFIER_COULEUR_MATIERE, [&] { return HG; }, D(LE32(CouleurMatiereParDefaut)), true,
       {MatMod}},
      {"a daily maximum", CM_MODIFIER_MAXHEURESJOUR_MATIERE, [&] { return HG; }, D(LE32(2)), true, {MatMod}},
      {"a weekly maximum", CM_MODIFIER_MAXHEURESHEBDO_MATIERE, [&] { return HG; }, D(LE32(6)), true, {MatMod}},
      {"a coefficient", CM_MODIFIER_COEFF_LUXO_MATIERE, [&] { return HG; }, D(LE32(150)), true, {MatMod}},
      {"not printed", CM_MODIFIER_NON_IMPRIMABLE_MATIERE, [&] { return HG; }, D(Octets{1}), true, {MatMod}},
      {"an owner, upper-cased", CM_MODIFIER_PROPRIETAIRE_MATIERE, [&] { return HG; }, D(Chaine("\xE9t\xE9", 3)), true,
       {MatMod}},
      {"an identifier", CM_MODIFIER_IDENTIFIANT_MATIERE, [&] { return HG; }, D(Chaine("Ext-1", 80)), true, {MatMod}},
      {"the identifier in another case, elsewhere", CM_MODIFIER_IDENTIFIANT_MATIERE, [&] { return EPS; },
       D(Chaine("EXT-1", 80)), false, {}},
      {"the identifier in another case, here", CM_MODIFIER_IDENTIFIANT_MATIERE, [&] { return HG; },
       D(Chaine("ext-1", 80)), false, {}},
      {"another subject's label", CM_MODIFIER_LIBELLE_MATIERE, [&] { return EPS; }, D(Chaine("Histoire-G\xE9o", 30)),
       true, {MatMod}},
      {"and its code, in another case", CM_MODIFIER_IDENT_MATIERE, [&] { return EPS; }, D(Chaine("zz1", 16)), false, {}},
      {"a name without operation", CM_MODIFIER_APPORT_INITIAL_MATIERE, [&] { return HG; }, D(LE32(1)), false, {}},
      {"no such subject", CM_MODIFIER_COULEUR_MATIERE, V(0x7FFFFF), D(LE32(1)), false, {}},
      {"a short value", CM_MODIFIER_COULEUR_MATIERE, [&] { return HG; }, D(Octets{1, 2}), false, {}},
  });
  TypeMatiere M = LigneMatiere(HG);
  EXPECT_EQ(VueChaineCourte(M.Proprietaire), "\xC9T\xC9");
  EXPECT_EQ(M.NonImprimable, 1);
  EXPECT_EQ(M.CoefficientLUXO, 150);
  EXPECT_EQ(M.MaxHeuresJour, 2);
  EXPECT_EQ(M.MaxHeuresHebdo, 6);
  EXPECT_EQ(VueChaineCourte(M.Identifiant), "Ext-1");

  // The whole row: every field but the identifier, the number and the sorts; a duplicate refused.
  Derouler({
      {"a whole row", CM_MODIFIER_MATIERE, [&] { return HG; }, D(LigneMatiereFichier("ZZ3", "Hist", 0x123456, 999)),
       true, {MatMod}},
      {"a whole row naming another subject", CM_MODIFIER_MATIERE, [&] { return HG; },
       D(LigneMatiereFichier("ZZ2", "Histoire-G\xE9o", 0, 1)), false, {}},
      {"a short row", CM_MODIFIER_MATIERE, [&] { return HG; },
       [] { Octets L = LigneMatiereFichier("ZZ4", "H", 0, 1); L.pop_back(); return L; }, false, {}},
  });
  M = LigneMatiere(HG);
  EXPECT_EQ(VueChaineCourte(M.Code), "ZZ3");
  EXPECT_EQ(VueChaineCourte(M.Libelle), "Hist");
  EXPECT_EQ(VueChaineCourte(M.Proprietaire), "ZZZ");
  EXPECT_EQ(M.Couleur, 0x123456);
  EXPECT_EQ(M.MaxHeuresJour, 3);
  EXPECT_EQ(M.NonImprimable, 0);
  EXPECT_EQ(M.Identifiant[0], 0);
  EXPECT_EQ(M.Numero, Avant.Numero);  // not the 999 given
  EXPECT_EQ(M.TriSecondaire, Avant.TriSecondaire);
  EXPECT_LT(CompteursTables[CompteurMatieres], 999u);

  const auto Sur = [&](const Octets& Avant) { return [&, Avant] { return Avant + Ensemble({HG, EPS, 0x7FFFFF}); }; };
  Derouler({
      {"the colour of a set", CM_MODIFIER_COULEUR_MATIERES_DU_TABLEAU, V(77), Sur({}), true, {MatMod, MatMod},
       [&] { return Statut(1) + Ensemble({HG, EPS}); }},
      {"the weekly maximum of a set", CM_MODIFIER_MHH_DU_TABLEAU_MATIERE, V(0), Sur(LE32(8)), true, {MatMod, MatMod},
       [] { return Statut(1) + Ensemble({}); }},
      {"the daily maximum of a set", CM_MODIFIER_MHJ_DU_TABLEAU_MATIERE, V(0), Sur(LE32(1)), true, {MatMod, MatMod},
       [] { return Statut(1) + Ensemble({}); }},
      {"the owner of a set, as given", CM_MODIFIER_PROPRIO_DU_TABLEAU_MATIERE, V(0), Sur(Chaine("ab", 3)), true,
       {MatMod, MatMod}, [] { return Statut(1) + Ensemble({}); }},
      {"the identifiers of a set", CM_EFFACER_IDENTIFIANT_TABLEAU_MATIERE, V(0), Sur({}), true, {MatMod, MatMod},
       [] { return Statut(1) + Ensemble({}); }},
      {"an empty set", CM_MODIFIER_MHJ_DU_TABLEAU_MATIERE, V(0), D(LE32(1) + Ensemble({})), true, {}},
      {"a set longer than its data", CM_MODIFIER_MHJ_DU_TABLEAU_MATIERE, V(0), D(LE32(1) + LE32(3) + LE32(1)), false,
       {}},
  });
  for (const uint32_t I : {HG, EPS}) {
    M = LigneMatiere(I);
    EXPECT_EQ(M.Couleur, 77);
    EXPECT_EQ(M.MaxHeuresHebdo, 8);
    EXPECT_EQ(M.MaxHeuresJour, 1);
    EXPECT_EQ(VueChaineCourte(M.Proprietaire), "ab");
  }
}

// The deletions: the placeholder subjects and a subject that courses name stay; a subject's relations,
// contributions, family assignment and resources' relations go before it; the set answers the
// subjects that stay; every deletable subject goes at once, wherever it sorts.
TEST_F(TEssaiCommandesMatieres, Suppressions) {
  const uint32_t Defaut = Matiere("");
  uint32_t AvecCours = 0;
  {
    TRetourPosition Retour(TableCours);
    ASSERT_TRUE(XiAllerAuPremier(TableCours.Magasin(), 0));
    AvecCours = static_cast<uint32_t>(TableMatieres.IdentDe(TableCours.Ligne().Matiere, offsetof(TypeMatiere, Ident)));
  }
  ASSERT_NE(AvecCours, 0u);
  // The walk of a subject's courses meets each course that names it, in record order.
  {
    TRetourPosition RetourMatieres(TableMatieres), RetourCours(TableCours);
    ASSERT_TRUE(TrouverMatiere(AvecCours));
    std::vector<uint32_t> Vus, Attendus;
    ParcourirCoursDeMatiere(
        [](void* A) {
          static_cast<std::vector<uint32_t>*>(A)->push_back(TableCours.NumeroCourant());
          return false;
        },
        &Vus);
    for (const uint32_t N : TableCours.Tous())
      if (XiAllerA(TableCours.Magasin(), N) && TableCours.Ligne().Matiere == TableMatieres.NumeroCourant())
        Attendus.push_back(N);
    EXPECT_FALSE(Vus.empty());
    EXPECT_EQ(Vus, Attendus);
  }
  const uint32_t A = NouvelleMatiere("A", "Alpha"), B = NouvelleMatiere("B", "Beta");
  const uint32_t Salles = NouvelleMatiere("", "R\xE9servation de salles");
  ASSERT_NE(Salles, 0u);
  // A: related to B, a contribution of a cursus, assigned to the family "CFA", taught by PR001.
  ASSERT_TRUE(Executer(CM_CREER_RELATION_MATIERES, 0, LE32(A) + LE32(B)));
  ASSERT_TRUE(ApportDeCursus(A));
  ASSERT_TRUE(TrouverFamilleParNom("CFA", 0));
  ASSERT_TRUE(AffecterElementsAFamille({ChercherMatiere(A)}, TableFamilles.NumeroCourant(), 1, 0));
  ASSERT_TRUE(Executer(CM_CREER_RELATIONRESSOURCEMATIERE, 0,
                       Octets{0, 0, 0, 0} + LE32(IdentRessource("PR001")) + LE32(A)));
  Derouler({
      {"the default subject", CM_SUPPRIMER_MATIERE, V(Defaut), D(), false, {}},
      {"a placeholder label", CM_SUPPRIMER_MATIERE, V(Salles), D(), false, {}},
      {"no such subject", CM_SUPPRIMER_MATIERE, V(0x7FFFFF), D(), false, {}},
      {"a subject and its cascades", CM_SUPPRIMER_MATIERE, V(A), D(), true,
       {RlmSup, RlmSup, RlmSup, {CT_PAM, Sup}, {CT_RFM, Sup}, RrmSup, MatSup}},
  });
  EXPECT_EQ(RelationsRessources().size(), 0u);
  EXPECT_EQ(ChercherMatiere(A), 0u);
  // The placeholder given a code may go.
  ASSERT_TRUE(Executer(CM_MODIFIER_IDENT_MATIERE, Salles, Chaine("RS", 16)));
  Derouler({
      {"a set", CM_SUPPRIMER_TABLEAU_MATIERES, V(0), [&] { return Ensemble({Defaut, Salles, 0x7FFFFF}); },
       true, {RlmSup, MatSup}, [&] { return Statut(1) + Ensemble({Defaut}); }},
  });
  // A subject that courses name goes with its courses: none is left naming it.
  const uint32_t AvecCoursLigne = ChercherMatiere(AvecCours);
  ASSERT_TRUE(Executer(CM_SUPPRIMER_MATIERE, AvecCours));
  EXPECT_EQ(ChercherMatiere(AvecCours), 0u);
  const std::vector<TypeOrdreAttendu> Faits = Ordres();
  EXPECT_NE(std::count(Faits.begin(), Faits.end(), TypeOrdreAttendu{CT_CRS, Sup}), 0);
  ASSERT_FALSE(Faits.empty());
  EXPECT_EQ(Faits.back(), MatSup);
  for (const uint32_t N : TableCours.Tous())
    if (XiAllerA(TableCours.Magasin(), N)) {
      EXPECT_NE(TableCours.Ligne().Matiere, AvecCoursLigne);
    }
  // Every subject the user may delete goes, the first in label order too ("0" sorts before "Beta").
  const uint32_t Zero = NouvelleMatiere("0", "0");
  const uint32_t Vide = NouvelleMatiere("", "Mati\xE8re \xE0 preciser");
  ASSERT_TRUE(Executer(CM_SUPPRIMER_TOUTES_MATIERES, 0));
  EXPECT_EQ(ChercherMatiere(Zero), 0u);
  EXPECT_EQ(ChercherMatiere(B), 0u);
  EXPECT_NE(ChercherMatiere(Vide), 0u);
  EXPECT_NE(ChercherMatiere(Defaut), 0u);
  // The courses of the subjects gone went with them.
  for (const uint32_t N : TableCours.Tous())
    if (XiAllerA(TableCours.Magasin(), N)) {
      EXPECT_TRUE(TableMatieres.IdentDe(TableCours.Ligne().Matiere, offsetof(TypeMatiere, Ident)) != 0);
    }
}

// Without the rights on subjects nothing is pushed, changed or answered.
TEST_F(TEssaiCommandesMatieres, SansDroits) {
  class TDroitsSansMatieres final : public TDroitsServeur {
   public:
    bool PeutCreerMatiere() override { return false; }
    bool PeutModifierMatiere() override { return false; }
    bool PeutSupprimerMatiere() override { return false; }
  } Droits;
  const uint32_t X = NouvelleMatiere("X", "X");
  IDroitsRequete* const Avant = EnregistrerDroitsRequete(&Droits);
  Derouler({
      {"a creation", CM_CREER_MATIERE, V(0), D(Chaine("Y", 16) + Chaine("Y", 30)), false, {}},
      {"a label", CM_MODIFIER_LIBELLE_MATIERE, V(X), D(Chaine("Z", 30)), false, {}},
      {"a colour", CM_MODIFIER_COULEUR_MATIERE, V(X), D(LE32(1)), false, {}},
      {"the colour of a set", CM_MODIFIER_COULEUR_MATIERES_DU_TABLEAU, V(1), D(Ensemble({X})), false, {}},
      {"a deletion", CM_SUPPRIMER_MATIERE, V(X), D(), false, {}},
      {"a set", CM_SUPPRIMER_TABLEAU_MATIERES, V(0), D(Ensemble({X})), false, {}},
      {"every subject", CM_SUPPRIMER_TOUTES_MATIERES, V(0), D(), false, {}},
  });
  EXPECT_TRUE(Serveur.Reponses.empty());
  EnregistrerDroitsRequete(Avant);
}

// A user who may delete subjects but not change the cursus keeps a subject that has contributions,
// which he could not delete: they would name a freed record.
TEST_F(TEssaiCommandesMatieres, SansDroitSurLesApports) {
  class TDroitsSansCursus final : public TDroitsServeur {
   public:
    bool PeutModifierCursus() override { return false; }
  } Droits;
  const uint32_t X = NouvelleMatiere("X", "X"), Y = NouvelleMatiere("Y", "Y");
  ASSERT_TRUE(ApportDeCursus(X));
  IDroitsRequete* const Avant = EnregistrerDroitsRequete(&Droits);
  Derouler({
      {"a subject with a contribution", CM_SUPPRIMER_MATIERE, V(X), D(), false, {}},
      {"a subject without", CM_SUPPRIMER_MATIERE, V(Y), D(), true, {RlmSup, MatSup}},
  });
  EnregistrerDroitsRequete(Avant);
}

// Family 0x0F: two rows for two subjects, none twice; one row of a pair deleted leaves the other;
// a subject's relations go in both directions.
TEST_F(TEssaiCommandesMatieres, RelationsMatieres) {
  const uint32_t A = NouvelleMatiere("A", "Alpha"), B = NouvelleMatiere("B", "Beta");
  ASSERT_TRUE(Executer(CM_CREER_RELATION_MATIERES, 0, LE32(A) + LE32(B)));
  const uint32_t AB = RelationMatieres(ChercherMatiere(A), ChercherMatiere(B));
  EXPECT_EQ(Octets{Serveur.Reponses.at(0).Statut} + Serveur.Reponses[0].Donnees,
            Statut(1) + LE32(RelationMatieres(ChercherMatiere(B), ChercherMatiere(A))));
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(RelationsMatieres().size(), 6u + 2 + 2);  // the unit base's six, A's, B's, the pair
  Derouler({
      {"by default", CM_CREER_RELATIONS_MATIERES_PAR_DEFAUT, V(0), D(), true, {}},
      {"a pair again", CM_CREER_RELATION_MATIERES, V(0), D(LE32(A) + LE32(B)), false, {},
       [] { return Statut(0) + LE32(0); }},
      {"an unknown subject", CM_CREER_RELATION_MATIERES, V(0), D(LE32(A) + LE32(0x7FFFFF)), false, {}},
      {"a short pair", CM_CREER_RELATION_MATIERES, V(0), D(LE32(A)), false, {}},
      {"one row", CM_SUPPRIMER_RELATION_MATIERES, V(AB), D(), true, {RlmSup}},
      {"no such row", CM_SUPPRIMER_RELATION_MATIERES, V(0x7FFFFF), D(), false, {}},
      {"the missing half alone", CM_CREER_RELATION_MATIERES, V(0), D(LE32(A) + LE32(B)), false, {RlmIns}},
      {"an unknown subject's", CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE, V(0), D(LE32(0x7FFFFF)), false, {}},
      {"a subject's, both ways", CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE, V(0), D(LE32(A)), true,
       {RlmSup, RlmSup, RlmSup}},
  });
  for (const P& R : RelationsMatieres()) EXPECT_NE(R.first == "A" || R.second == "A", true);
  EXPECT_EQ(RelationsMatieres().size(), 6u + 1);
  Derouler({{"every row", CM_SUPPRIMER_TOUTES_RELATIONS_MATIERES, V(0), D(), true,
             std::vector<TypeOrdreAttendu>(7, RlmSup)}});
  EXPECT_TRUE(RelationsMatieres().empty());
}

// Family 0x33: the kinds, a relation twice, the assignment of three teachers one of whom has it
// already (no message), a class in the set (a message, the loop goes on), the removals of kind 0 only,
// the two bounded sets and their answer, all rows.
TEST_F(TEssaiCommandesMatieres, RelationsRessourceMatiere) {
  const uint32_t M = NouvelleMatiere("M", "Maths");
  const uint32_t P1 = IdentRessource("PR001"), P2 = IdentRessource("PR002"), P3 = IdentRessource("PR003");
  const uint32_t Classe = IdentRessource("6e A"), Groupe = IdentRessource("LATIN");
  ASSERT_NE(Classe, 0u);
  ASSERT_NE(Groupe, 0u);
  const auto Creation = [M](uint8_t Genre, uint32_t R) { return D(Octets{Genre, 0, 0, 0} + LE32(R) + LE32(M)); };
  using R = std::tuple<uint8_t, std::string, std::string>;
  Derouler({
      {"by default", CM_CREER_RELATIONSRESSOURCEMATIERE_PAR_DEFAUT, V(0), D(), true, {}},
      {"a teacher", CM_CREER_RELATIONRESSOURCEMATIERE, V(0), Creation(GR_Professeur, P1), true, {RrmIns}},
      {"the same again", CM_CREER_RELATIONRESSOURCEMATIERE, V(0), Creation(GR_Professeur, P1), false, {},
       [] { return Statut(0) + LE32(0); }},
      {"a class", CM_CREER_RELATIONRESSOURCEMATIERE, V(0), Creation(GR_Classe, Classe), true, {RrmIns}},
      {"a group: kind 1 refused", CM_CREER_RELATIONRESSOURCEMATIERE, V(0), Creation(GR_Groupe, Groupe), false, {}},
      {"a class as a teacher", CM_CREER_RELATIONRESSOURCEMATIERE, V(0), Creation(GR_Professeur, Classe), false, {}},
      {"three teachers, one with it", CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU, V(0),
       D(LE32(M) + Ensemble({P1, P2, P3})), false, {RrmIns, RrmIns}, [] { return Statut(1) + Ensemble({}); }},
  });
  EXPECT_TRUE(GMessages.empty());
  Derouler({
      {"a class among teachers", CM_MODIFIER_RESSOURCE_MATIERE_TABLEAU, V(0), D(LE32(M) + Ensemble({Classe, P1})),
       false, {}, [] { return Statut(1) + Ensemble({}); }},
  });
  ASSERT_EQ(GMessages.size(), 1u);
  EXPECT_NE(GMessages[0].find("Echec \xE0 la cr\xE9" "ation de la relation ressource mati\xE8re"), std::string::npos)
      << GMessages[0];
  EXPECT_EQ(RelationsRessources(), (std::vector<R>{{0, "PR001", "M"}, {2, "6e A", "M"}, {0, "PR002", "M"},
                                                   {0, "PR003", "M"}}));
  Derouler({
      {"a class's subjects: kind 0 only", CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE, V(0),
       D(LE32(Classe) + Ensemble({M})), true, {}, [M] { return Statut(1) + Ensemble({M}); }},
      {"a teacher's subjects", CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE, V(0),
       D(LE32(P1) + Ensemble({M, 0x7FFFFF})), true, {RrmSup}, [M] { return Statut(1) + Ensemble({M}); }},
      {"an unknown resource", CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE, V(0),
       D(LE32(0x7FFFFF) + Ensemble({M})), false, {}},
      {"a size that is not its set's", CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES, V(0),
       D(LE32(12) + Ensemble({M}) + EnsembleBorne({P2})), false, {}},
      {"sets of subjects and resources", CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES, V(0),
       D(EnsembleBorne({M}) + EnsembleBorne({P2, Classe})), true, {RrmSup},
       [&] { return Statut(1) + EnsembleBorne({M}) + EnsembleBorne({P2, Classe}); }},
      {"no such row", CM_SUPPRIMER_RELATIONRESSOURCEMATIERE, V(0x7FFFFF), D(), false, {}},
  });
  EXPECT_EQ(RelationsRessources(), (std::vector<R>{{2, "6e A", "M"}, {0, "PR003", "M"}}));
  Derouler({{"every row", CM_SUPPRIMER_TOUTES_LES_RELATIONSRESSOURCEMATIERE, V(0), D(), true, {RrmSup, RrmSup}}});
  EXPECT_TRUE(RelationsRessources().empty());
}
