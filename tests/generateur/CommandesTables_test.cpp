// The command families of the reference tables, of the families and of the family assignments, run
// through the central dispatcher on the generator's unit base: per step, the answer, the rows
// broadcast (nested commands included, in order) and the one answer of the outermost command.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/resources/Calendriers.h"
#include "model/resources/Eleves.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Matieres.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/Civilites.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/Cursus.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/Familles.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/RelationsCursusModule.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/SousFamilles.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/model/OctetsEssai.h"
#include "tests/model/ServeurEssai.h"

namespace {

using essai_generateur::D;
using essai_generateur::Ins;
using essai_generateur::Mod;
using essai_generateur::Sup;
using essai_generateur::TEssaiCommandes;
using essai_generateur::TypeOrdreAttendu;
using essai_generateur::TypePas;
using essai_generateur::V;
using essai_tables::Chaine;
using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;


// The braces build a sequence holding the one byte O. With parentheses the argument would be taken
// as a count, which is how the padding is written elsewhere: Octets(3, 0) is three zero bytes.
Octets Octet(uint8_t O) { return Octets{O}; }
// A set in a request or an answer is its count followed by its values, four bytes apiece in
// little-endian order. EnsembleValeurs({A, 999999}) is therefore 4 + 4 + 4 = 12 bytes, and the
// empty set is the four bytes of a zero count, not an empty sequence. The tests depend on that
// difference: a command can answer an empty set, or answer nothing.
Octets EnsembleValeurs(const std::vector<int64_t>& Valeurs) {
  Octets R = LE32(static_cast<int64_t>(Valeurs.size()));
  for (const int64_t Valeur : Valeurs) R = R + LE32(Valeur);
  return R;
}

// Adds to the dispatcher fixture lookups that read the tables directly, so a test can turn a name
// into the identifier a request carries and compare the rows after a command. Wherever one of
// these lookups moves a table, a TRetourPosition puts the position back on return, so an assertion
// does not change the current row that the next command or assertion starts from.
class TEssaiCommandesTables : public TEssaiCommandes {
 protected:
  // The identifier of a row found by Trouver (0 when none); the table's position kept.
  template <class R>
  static uint32_t IdentDe(TTableUnite<R>& Table, const std::function<bool()>& Trouver) {
    // The return expression is evaluated before Retour is destroyed, so the identifier is read on
    // the row Trouver reached, and the table goes back to its former row afterwards. Reading
    // Ligne() after the call would give that former row.
    TRetourPosition Retour(Table);
    return Trouver() ? static_cast<uint32_t>(Table.Ligne().Ident) : 0;
  }
  // The kind is part of the key: the first test below creates an "Options" of kind 3 and another
  // of kind 5, and the name alone would not tell them apart.
  static uint32_t IdentFamille(std::string_view Nom, uint8_t Genre) {
    return IdentDe(TableFamilles, [&] { return TrouverFamilleParNom(Nom, Genre); });
  }
  // The identifiers of the students, in record order.
  static std::vector<int64_t> IdentsEleves() {
    // The tests take students by their rank in this list, for example Eleves[0] and Eleves[2], and
    // count on the memberships the unit base gives them. Changing the walk from index 0, record
    // order, to another index would change which student stands at a rank.
    std::vector<int64_t> R;
    TRetourPosition Retour(TableEleves);
    for (bool Ok = XiAllerAuPremier(TableEleves.Magasin(), 0); Ok; Ok = XiAllerAuSuivant(TableEleves.Magasin(), 0))
      R.push_back(TableEleves.Ligne().Ident);
    return R;
  }
  // The names of the sub-families of family record Famille, in name order.
  static std::vector<std::string> SousFamillesDe(uint32_t IdentDeFamille) {
    std::vector<std::string> Noms;
    // Two tables move here: TrouverFamille places TableFamilles on the family, and the walk moves
    // TableSousFamilles. Both positions are kept, including on the early return for an unknown
    // family, which gives an empty list.
    TRetourPosition RetourF(TableFamilles);
    TRetourPosition RetourS(TableSousFamilles);
    if (!TrouverFamille(IdentDeFamille)) return Noms;
    // The walk takes its family from the current row of TableFamilles, so TrouverFamille must have
    // succeeded just before. The callback has no captures and receives Noms through the untyped
    // pointer; its false lets the walk go on, so that the names of the whole family are gathered.
    ParcourirSousFamillesDeFamilleCourante(
        [](void* A) {
          static_cast<std::vector<std::string>*>(A)->emplace_back(VueChaineCourte(TableSousFamilles.Ligne().Nom));
          return false;
        },
        &Noms, true);
    return Noms;
  }

};

// The row of a family as the commands carry it: the kind in the first byte, then the name in a
// field of fixed width. Ten bytes, as in the truncated step below, do not hold the whole name
// field and are refused.
Octets LigneFamille(uint8_t Genre, std::string_view Nom) { return Octet(Genre) + Chaine(Nom, LongueurNomFamille); }
// Famille is the identifier of the family, not its record number; the two zero bytes at the end
// belong to the row's length.
Octets LigneSousFamille(uint32_t Famille, std::string_view Nom) {
  return LE32(Famille) + Chaine(Nom, LongueurNomSousFamille) + Octets(2, 0);
}

}  // namespace

// Families, sub-families and assignments: "CFA" and its five sub-families stay; a family with
// assignments keeps its kind and a sub-family with assignments its family; a second assignment to one
// family is refused; the N-th sub-family that does not exist assigns nothing; a family's deletion
// takes its assignments, then its sub-families, then itself.
TEST_F(TEssaiCommandesTables, FamillesSousFamillesEtAffectations) {
  // The protected family must exist in the unit base before the steps run: CFA is both the target
  // of refused or ignored deletions and the parent of the temporary sub-family "T4".
  const uint32_t CFA = IdentFamille(NomFamilleProtegee, GenreFamilleMatieres);
  ASSERT_NE(CFA, 0u);
  const std::vector<int64_t> Eleves = IdentsEleves();
  // Students 0 and 1 are assigned together by a set, and student 2 serves for the single
  // assignment, hence at least three.
  ASSERT_GE(Eleves.size(), 3u);
  // Returns a builder the step calls when it runs. Famille is held by reference through both
  // lambdas, so the argument must be a named variable that outlives the steps, as Parcours and CFA
  // do; a temporary would leave a dangling reference. Nom is a view kept by value, which suits the
  // string literals passed here.
  const auto SousFamille = [](const uint32_t& Famille, std::string_view Nom) {
    return [&Famille, Nom] { return LigneSousFamille(Famille, Nom); };
  };
  // Finds a sub-family's identifier at the moment the step runs, not when the list of steps is
  // built. "T4" needs this: an earlier step of the same list creates it, so its identifier does
  // not exist when the list is written. Famille is held by reference, with the same condition on
  // its lifetime.
  const auto IdentDeSousFamille = [](std::string_view Nom, const uint32_t& Famille) {
    return [Nom, &Famille] {
      return IdentDe(TableSousFamilles, [&] {
        uint32_t N = 0;
        {
          // TrouverNiemeSousFamille takes the record number of the family, while the caller has
          // its identifier, so N is read from the family's row. The inner block ends the guard
          // early: TableFamilles is back in place before the walk over the sub-families starts.
          TRetourPosition R(TableFamilles);
          if (TrouverFamille(Famille)) N = TableFamilles.NumeroCourant();
        }
        // The rank starts at 1 and the loop stops at the first rank that has no sub-family. When
        // TrouverFamille failed, N stays 0. A name not found returns false, which IdentDe turns
        // into the identifier 0.
        for (int32_t i = 1; TrouverNiemeSousFamille(i, N); ++i)
          if (VueChaineCourte(TableSousFamilles.Ligne().Nom) == Nom) return true;
        return false;
      });
    };
  };

  // Creations first, each answering its identifier.
  ASSERT_TRUE(Executer(CM_CREER_FAMILLE, 0, LigneFamille(3, "Options")));
  // IdentRepondu reads the answer of the last command run, so each identifier has to be taken
  // before the next Executer. The one of "Grec" is not stored: it is only checked further down,
  // while its creation is still the last command.
  const uint32_t Options = IdentRepondu();
  ASSERT_TRUE(Executer(CM_CREER_FAMILLE, 0, LigneFamille(5, "Options")));  // another kind: allowed
  const uint32_t Parcours = IdentRepondu();
  ASSERT_TRUE(Executer(CM_CREER_SOUS_FAMILLE, 0, LigneSousFamille(Options, "Latin")));
  const uint32_t Latin = IdentRepondu();
  ASSERT_TRUE(Executer(CM_CREER_SOUS_FAMILLE, 0, LigneSousFamille(Options, "Grec")));
  ASSERT_NE(Options, 0u);
  ASSERT_NE(Parcours, 0u);
  ASSERT_NE(Latin, 0u);
  ASSERT_NE(IdentRepondu(), 0u);
  // "Latin" was created first, yet "Grec" comes first in the expected list: the order is by name,
  // not by creation. The steps that ask for the first sub-family of "Options" therefore reach
  // "Grec".
  EXPECT_EQ(SousFamillesDe(Options), (std::vector<std::string>{"Grec", "Latin"}));

  const int32_t FMR = CT_FMR, SFM = CT_SFM, RFM = CT_RFM;
  // A step gives its label, the command's code, its identifier, its data, the expected answer and
  // the expected broadcasts in order. V and D hold fixed values; a lambda is evaluated when the
  // step runs. The steps build on one another: "Grec" gets students 0 and 1, "Latin" gets student
  // 2. Deleting "Latin" thus takes one assignment, and deleting the family then takes the two
  // left, the sub-family "Grec" and the family itself.
  Derouler({
      {"a duplicate without case", CM_CREER_FAMILLE, V(0), D(LigneFamille(3, "OPTIONS")), false, {}},
      {"a truncated row", CM_CREER_FAMILLE, V(0), D(Octets(10, 3)), false, {}},
      {"a sub-family of an unknown family", CM_CREER_SOUS_FAMILLE, V(0), D(LigneSousFamille(999999, "X")), false, {}},
      {"N = 1: the students go to \"Grec\"", CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES, V(0),
       [&] { return LE32(1) + LE32(Options) + Octet(3) + Octets(3, 0) + EnsembleValeurs({Eleves[0], Eleves[1]}); }, true,
       {{RFM, Ins}, {RFM, Ins}}},
      {"N = 3 on two sub-families creates nothing", CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES, V(0),
       [&] { return LE32(3) + LE32(Options) + Octet(3) + Octets(3, 0) + EnsembleValeurs({Eleves[2]}); }, true, {}},
      {"a kind whose table is not the family's", CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES, V(0),
       [&] { return LE32(1) + LE32(Options) + Octet(1) + Octets(3, 0) + EnsembleValeurs({Eleves[2]}); }, false, {}},
      {"a second assignment to one family", CM_CREER_RELATION_FAMILLE, V(0),
       [&] { return LE32(Eleves[0]) + LE32(Latin); }, false, {}},
      {"a first one of a third student", CM_CREER_RELATION_FAMILLE, V(0), [&] { return LE32(Eleves[2]) + LE32(Latin); },
       true, {{RFM, Ins}}},
      {"the kind of a family with assignments", CM_MODIFIER_FAMILLE, [&] { return Options; },
       D(LigneFamille(5, "Autre")), false, {}},
      {"its name alone", CM_MODIFIER_FAMILLE, [&] { return Options; }, D(LigneFamille(3, "Langues")), true,
       {{FMR, Mod}}},
      {"the name of a family of another kind", CM_MODIFIER_NOM_FAMILLE, [&] { return Parcours; },
       D(Chaine("cfa", 13)), true, {{FMR, Mod}}},
      {"a sub-family with assignments to another family", CM_MODIFIER_SOUS_FAMILLE, [&] { return Latin; },
       SousFamille(Parcours, "Latin"), false, {}},
      {"a sub-family renamed", CM_MODIFIER_NOM_SOUS_FAMILLE, [&] { return Latin; }, D(Chaine("Latin ancien", 13)),
       true, {{SFM, Mod}}},
      {"a protected sub-family stays", CM_SUPPRIMER_SOUS_FAMILLE, IdentDeSousFamille("T2", CFA), D(), true, {}},
      {"\"CFA\" stays", CM_SUPPRIMER_FAMILLE, V(CFA), D(), true, {}},
      {"\"CFA\" takes a sub-family", CM_CREER_SOUS_FAMILLE, V(0), SousFamille(CFA, "T4"), true, {{SFM, Ins}}},
      {"which can go", CM_SUPPRIMER_SOUS_FAMILLE, IdentDeSousFamille("T4", CFA), D(), true, {{SFM, Sup}}},
      {"an unknown sub-family", CM_SUPPRIMER_SOUS_FAMILLE, V(999999), D(), false, {}},
      {"the sub-family \"Latin ancien\" and its one assignment", CM_SUPPRIMER_TABLEAU_SOUS_FAMILLES, V(0),
       [&] { return EnsembleValeurs({Latin, 999999}); }, true, {{RFM, Sup}, {SFM, Sup}}},
      {"the family, its assignments, then its sub-families", CM_SUPPRIMER_FAMILLE, [&] { return Options; }, D(),
       true, {{RFM, Sup}, {RFM, Sup}, {SFM, Sup}, {FMR, Sup}}},
      {"every family but \"CFA\"", CM_SUPPRIMER_TOUTES_FAMILLES, V(0), D(), true, {{FMR, Sup}}},
  });
  // The protection goes by name and kind together. The family of kind 5 was renamed "cfa" by a
  // step, and it is the one row the last step deletes; the protected one is still found under its
  // own kind, and the single row counted below is that one.
  EXPECT_NE(IdentFamille(NomFamilleProtegee, GenreFamilleMatieres), 0u);
  // "T4" was added and removed by the steps, and the attempt on "T2" answered true without
  // deleting it, so the list is again the five names of the start.
  EXPECT_EQ(SousFamillesDe(CFA), (std::vector<std::string>{"A1", "A2", "T1", "T2", "T3"}));
  EXPECT_EQ(TableFamilles.NombreLignes(), 1);
  EXPECT_EQ(TableRelationsFamilles.NombreLignes(), 0);
}

// The answers of the deletions by set: the identifiers that named no row; and of the assignments by
// set, an empty set. The assignments of one entity go by its kind.
TEST_F(TEssaiCommandesTables, SuppressionsParEnsembleEtParEntite) {
  const std::vector<int64_t> Eleves = IdentsEleves();
  // Two families of different kinds, each with one sub-family: kind 3 takes a student, kind 1 a
  // teacher. R1, the student's assignment, is kept for the deletion by set; the teacher's is made
  // by the set form and reached later through the teacher.
  ASSERT_TRUE(Executer(CM_CREER_FAMILLE, 0, LigneFamille(3, "A")));
  const uint32_t A = IdentRepondu();
  ASSERT_TRUE(Executer(CM_CREER_FAMILLE, 0, LigneFamille(1, "B")));
  const uint32_t B = IdentRepondu();
  ASSERT_TRUE(Executer(CM_CREER_SOUS_FAMILLE, 0, LigneSousFamille(A, "a1")));
  const uint32_t A1 = IdentRepondu();
  ASSERT_TRUE(Executer(CM_CREER_SOUS_FAMILLE, 0, LigneSousFamille(B, "b1")));
  ASSERT_TRUE(Executer(CM_CREER_RELATION_FAMILLE, 0, LE32(Eleves[0]) + LE32(A1)));
  const uint32_t R1 = IdentRepondu();
  // The request is the rank of the sub-family, the family, the kind on one byte, three bytes of
  // padding, then the set of entities. Rank 1 of B is "b1", its one sub-family.
  ASSERT_TRUE(Executer(CM_CREER_RELATIONFAMILLE_DU_TABLEAU_RESSOURCES, 0,
                       LE32(1) + LE32(B) + Octet(1) + Octets(3, 0) + EnsembleValeurs({IdentRessource("PR001")})));
  // The assignment is created by a nested command, yet a single answer reaches the server: the one
  // of the outermost command. Its data is a set of zero values, which is four bytes long, not
  // empty.
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, EnsembleValeurs({}));
  ASSERT_EQ(TableRelationsFamilles.NombreLignes(), 2);

  // The teacher's assignments go by its kind; a student's kind names no resource of it.
  EXPECT_TRUE(Executer(CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE, 0,
                       Octet(1) + Octets(3, 0) + LE32(IdentRessource("PR001"))));
  // Two assignments existed, the student's and the teacher's, and one row is broadcast: the kind
  // and the identifier together select PR001's assignment and leave R1 for the deletion by set
  // that follows.
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_RFM, Sup}}));
  EXPECT_FALSE(Executer(CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE, 0, Octet(3) + Octets(3, 0) + LE32(999999)));

  EXPECT_TRUE(Executer(CM_SUPPRIMER_RELATIONFAMILLE_TABLEAU, 0, EnsembleValeurs({R1, 999999})));
  // The unknown identifier in the set neither stops the command nor makes it fail: R1 goes, the
  // command returns true, and the answer is still the empty set instead of naming 999999.
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_RFM, Sup}}));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, EnsembleValeurs({}));

  EXPECT_TRUE(Executer(CM_SUPPRIMER_TABLEAU_FAMILLES, 0, EnsembleValeurs({A, 999999, B})));
  // Each family is taken with its own sub-family before the next one is looked at, so the order is
  // SFM, FMR for A, then SFM, FMR for B, and the unknown identifier between them does not
  // interrupt the set. No RFM row appears because both assignments were already deleted above.
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_SFM, Sup}, {CT_FMR, Sup}, {CT_SFM, Sup}, {CT_FMR, Sup}}));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  // Status 1 goes with a set that is not empty: the command succeeded, and the data tells which
  // identifier had no row to delete.
  EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, EnsembleValeurs({999999}));
  // An empty set: nothing pushed, nothing answered.
  EXPECT_TRUE(Executer(CM_SUPPRIMER_TABLEAU_FAMILLES, 0, EnsembleValeurs({})));
  EXPECT_TRUE(Serveur.Reponses.empty());
}

namespace {

// The identifier of the first row of Table (record order) for which Garder holds, 0 when none.
template <class R, class F>
uint32_t PremierIdent(TTableUnite<R>& Table, F&& Garder) {
  // Garder receives the table's own current row, not a copy. A predicate that moves the table must
  // put it back before it returns: otherwise the walk would go on from another row, and the
  // identifier returned would be that row's. The guard restores the position the caller had.
  TRetourPosition Retour(Table);
  for (bool Ok = XiAllerAuPremier(Table.Magasin(), 0); Ok; Ok = XiAllerAuSuivant(Table.Magasin(), 0))
    if (Garder(Table.Ligne())) return static_cast<uint32_t>(Table.Ligne().Ident);
  return 0;
}

// Gives the week range as the raw bytes of its domain, which is how the status and quota requests
// carry it. The array is copied whole, so the weeks outside Premiere to Derniere travel as well,
// as unset. The steps below write a domain without weeks as seven zero bytes.
Octets OctetsSemaines(int Premiere, int Derniere) {
  const TypeDomaineHebdomadaire Domaine = TypeDomaineHebdomadaire::Semaines(Premiere, Derniere);
  return Octets(std::begin(Domaine.Octets), std::end(Domaine.Octets));
}

}  // namespace

// The reference tables: each code on its rows, what it broadcasts, and the rows that stay: protected
// civilities and statuses, the blank calendar, rows a teacher names while nobody moves the teachers.
TEST_F(TEssaiCommandesTables, TablesDeReference) {
  const uint32_t PR001 = IdentRessource("PR001"), PR002 = IdentRessource("PR002");
  ASSERT_NE(PR001, 0u);
  // The identifiers of the rows made by the creation loop. They stay 0 until the loop stores them
  // through the pointers of Creations, and the steps further down read them by reference.
  uint32_t Dr = 0, Trim = 0, Groupement = 0, Statut = 0, Pays = 0, Lieu = 0, Mode = 0;
  // Returns a check that stores the identifier of the last answer in Ident and tells whether it is
  // not 0. It must run directly after the creating command: the refused second creation that
  // follows in the loop replaces the answer.
  const auto Cree = [this](uint32_t& Ident) {
    return [this, &Ident] {
      Ident = IdentRepondu();
      return Ident != 0;
    };
  };
  // CiviliteCouranteProtegee looks at the current civility, so the predicate goes to the row and
  // asks. The push before and the pop after bring TableCivilites back to the row the walk in
  // PremierIdent was on, which that walk needs to go on correctly.
  const uint32_t Protegee = PremierIdent(TableCivilites, [](const TypeCivilite& C) {
    EmpilerCiviliteCourante();
    TrouverCivilite(C.Ident);
    const bool P = CiviliteCouranteProtegee();
    DepilerCiviliteCourante();
    return P;
  });
  // A first byte of 0 in the label marks an empty one, and the calendar with an empty label is the
  // blank calendar: the source for the creation below and a row that no deletion removes.
  const uint32_t Vide = PremierIdent(TableCalendriers, [](const TypeCalendrier& C) { return C.Libelle[0] == 0; });
  // A resource keeps its status as a record number, while the commands take identifiers, so
  // IdentDe converts one into the other. The status is read while TableRessources still stands on
  // PR001, before Retour puts the table back.
  const uint32_t StatutDePR001 = [&] {
    TRetourPosition Retour(TableRessources);
    TableRessources.TrouverIdent(IndexIdentRessource, offsetof(TypeRessource, Ident), PR001);
    return static_cast<uint32_t>(TableStatutsProfesseurs.IdentDe(TableRessources.Ligne().Statut,
                                                                 offsetof(TypeStatutProfesseur, Ident)));
  }();
  const uint32_t PEG = PremierIdent(TableStatutsProfesseurs, [](const TypeStatutProfesseur& S) {
    return VueChaineCourte(S.Nom) == "PEG";
  });
  // The quota row has an identifier of its own. Its deletion takes that one, whereas the steps
  // that change or spread the quotas take the teacher's, as they do with PR002.
  // TrouverQuotitesRessource wants the teacher's record number, hence Ressource and not
  // IdentRessource.
  const uint32_t QuotitesPR001 = [&] {
    TRetourPosition Retour(TableQuotitesProfesseurs);
    return TrouverQuotitesRessource(Ressource("PR001")) ? static_cast<uint32_t>(TableQuotitesProfesseurs.Ligne().Ident)
                                                        : 0;
  }();
  ASSERT_NE(Vide, 0u);
  ASSERT_NE(PEG, 0u);
  ASSERT_NE(QuotitesPR001, 0u);

  // One creation to try: its label for the trace, its command and request, the variable that
  // receives the new identifier, and the table whose insertion must be broadcast.
  struct TypeCreation {
    const char* Quoi;
    uint32_t Code;
    Octets Donnees;
    uint32_t* Ident;
    int32_t Table;
  };
  // The label of the country is split in two literals after \xE7: a hexadecimal escape takes in as
  // many hexadecimal digits as follow it, and the "a" of "aise" is one. Joined, the escape would
  // no longer be a single byte followed by the letters.
  const TypeCreation Creations[] = {
      {"a civility", CM_CREER_CIVILITE, Chaine("Dr", 5), &Dr, CT_CIV},
      {"a calendar from the blank one", CM_CREER_CALENDRIER, Chaine("Trim", 10), &Trim, CT_CAL},
      {"a grouping", CM_CREER_REGROUPEMENT_COURS, Chaine("G-Essai", 8), &Groupement, CT_RGC},
      {"a status", CM_CREER_STATUT_PROFESSEUR, Chaine("Vacataire", 30) + Octets(1, 0) + LE32(143500) + LE32(10) + LE32(0),
       &Statut, CT_STP},
      {"a country", CM_CREER_PAYS, Chaine("FRA", 3) + Chaine("France", 30) + Chaine("Fran\xE7" "aise", 30), &Pays,
       CT_PAY},
      {"a place", CM_CREER_LIEU, Chaine("Lyon", 30), &Lieu, CT_LIE},
      {"an admission mode", CM_CREER_MODALITE, Chaine("Concours", 60), &Mode, CT_MAD},
  };
  for (const TypeCreation& C : Creations) {
    SCOPED_TRACE(C.Quoi);
    // A calendar is created from the one whose identifier the command carries, here the blank one;
    // the other creations pass 0. The second attempt passes 0 for the calendar too, which is not
    // what makes it fail: other tests create "Trim" with 0 successfully. Its refusal comes from
    // the name already taken.
    EXPECT_TRUE(Executer(C.Code, C.Code == CM_CREER_CALENDRIER ? Vide : 0, C.Donnees));
    EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{C.Table, Ins}}));
    EXPECT_TRUE(Cree(*C.Ident)());
    // A second one of that name is refused and answers status 0.
    EXPECT_FALSE(Executer(C.Code, 0, C.Donnees));
    EXPECT_TRUE(Ordres().empty());
    // A refused creation still sends an answer, with status 0. That differs from the commands that
    // push nothing and answer nothing, such as a deletion with an empty set.
    ASSERT_EQ(Serveur.Reponses.size(), 1u);
    EXPECT_EQ(Serveur.Reponses[0].Statut, 0);
  }

  const int32_t CIV = CT_CIV, CAL = CT_CAL, RGC = CT_RGC, APP = CT_APP, STP = CT_STP, PAY = CT_PAY, LIE = CT_LIE,
                MAD = CT_MAD;
  // Wraps an identifier by reference, so the step reads the variable when it runs. The argument
  // must be a named local of this test; a temporary would not live until then.
  const auto I = [](const uint32_t& Ident) { return [&Ident] { return Ident; }; };
  // The steps depend on their order. The country is given to the place before it is deleted, which
  // is why the place is modified first. PR001's quota row is deleted before the rows of the
  // teachers left are created, so exactly one is inserted. The default mark is put on the new
  // status before its deletion, which then moves the mark. For lengths, a calendar's row is 11
  // bytes of label and 100 more, 111 in all: the 110 bytes of the step with 99 are refused.
  Derouler({
      // Civilities.
      {"a civility renamed", CM_MODIFIER_NOM_CIVILITE, I(Dr), D(Chaine("Pr", 5)), true, {{CIV, Mod}}},
      {"a civility's row", CM_MODIFIER_CIVILITE, I(Dr), D(Chaine("Prof", 5)), true, {{CIV, Mod}}},
      {"a truncated row", CM_MODIFIER_CIVILITE, I(Dr), D(Chaine("Dr", 3)), false, {}},
      {"a protected civility stays", CM_SUPPRIMER_CIVILITE, V(Protegee), D(), false, {}},
      {"a civility", CM_SUPPRIMER_CIVILITE, I(Dr), D(), true, {{CIV, Sup}}},
      {"an unknown civility", CM_SUPPRIMER_CIVILITE, V(999999), D(), false, {}},
      // Calendars.
      {"a calendar renamed", CM_MODIFIER_LIBELLE_CALENDRIER, I(Trim), D(Chaine("Trimestre", 10)), true, {{CAL, Mod}}},
      {"a calendar's row", CM_MODIFIER_CALENDRIER, I(Trim), D(Chaine("Trim2", 10) + Octets(100, 0)), true,
       {{CAL, Mod}}},
      {"a calendar's row cut short", CM_MODIFIER_CALENDRIER, I(Trim), D(Chaine("Trim3", 10) + Octets(99, 0)), false,
       {}},
      {"the blank calendar stays", CM_SUPPRIMER_CALENDRIER, V(Vide), D(), true, {}},
      {"a calendar", CM_SUPPRIMER_CALENDRIER, I(Trim), D(), true, {{CAL, Sup}}},
      // Groupings.
      {"a grouping renamed", CM_MODIFIER_NOM_REGROUPEMENT_COURS, I(Groupement), D(Chaine("G-Autre", 8)), true,
       {{RGC, Mod}}},
      {"a grouping", CM_SUPPRIMER_REGROUPEMENT_COURS, I(Groupement), D(), true, {{RGC, Sup}}},
      // Quotas: every teacher of the base has its row from its creation.
      {"a teacher that has its row", CM_CREER_QUOTITES_PROFESSEUR, V(0), D(LE32(PR001)), false, {}},
      {"a week's value", CM_MODIFIER_QUOTITE_HEBDOMADAIRE_PROFESSEUR, V(PR002), D(LE32(0) + OctetsSemaines(10, 12)), true,
       {{APP, Mod}}},
      {"a teacher's row", CM_SUPPRIMER_QUOTITES_PROFESSEUR, V(QuotitesPR001), D(), true, {{APP, Sup}}},
      {"the teacher's yearly quota spread", CM_AFFECTER_QUOTITES_DU_PROFESSEUR, V(PR002), D(), true, {{APP, Mod}}},
      {"a name without operation", CM_MODIFIER_QUOTITES_PROFESSEUR, V(PR002), D(), false, {}},
      {"an unknown teacher", CM_AFFECTER_QUOTITES_DU_PROFESSEUR, V(999999), D(), false, {}},
      {"the teachers left", CM_CREER_QUOTITES_POUR_TOUS_LES_PROFESSEURS, V(0), D(), true, {{APP, Ins}}},
      // Statuses.
      {"a status renamed", CM_MODIFIER_NOM_STATUT_PROFESSEUR, I(Statut), D(Chaine("Contractuel", 30)), true,
       {{STP, Mod}}},
      {"a status's quota", CM_MODIFIER_QUOTITE_STATUT_PROFESSEUR, I(Statut), D(LE32(100000)), true, {{STP, Mod}}},
      {"no week at all", CM_MODIFIER_DOM_APPLI_STATUT_PROFESSEUR, I(Statut), D(Octets(7, 0)), false, {}},
      {"weeks 1 to 30", CM_MODIFIER_DOM_APPLI_STATUT_PROFESSEUR, I(Statut), D(OctetsSemaines(1, 30)), true, {{STP, Mod}}},
      {"weeks added to a set", CM_MODIFIER_DOM_APPLI_TABLEAU_STATUT_PROF, V(0),
       [&] { return OctetsSemaines(31, 35) + Octets(7, 0) + EnsembleValeurs({Statut, 999999}); }, true, {{STP, Mod}}},
      {"the default mark on a status", CM_MODIFIER_DEFAUT_STATUT_PROFESSEUR, I(Statut), D(Octet(1)), true,
       {{STP, Mod}}},
      {"PEG's name keeps it", CM_SUPPRIMER_STATUT_PROFESSEUR, V(PEG), D(), false, {}},
      {"a status a teacher has stays", CM_SUPPRIMER_STATUT_PROFESSEUR, V(StatutDePR001), D(), false, {}},
      {"a default status goes, the mark to the nearest alone", CM_SUPPRIMER_STATUT_PROFESSEUR, I(Statut), D(), true,
       {{STP, Sup}, {STP, Mod}, {STP, Mod}}},
      // Countries, places, admission modes.
      {"a country's code", CM_MODIFIER_CODE_PAYS, I(Pays), D(Chaine("FR", 3)), true, {{PAY, Mod}}},
      {"a country's row", CM_MODIFIER_PAYS, I(Pays),
       D(Chaine("FRA", 3) + Chaine("France", 30) + Chaine("FR", 30)), true, {{PAY, Mod}}},
      {"a place's country", CM_MODIFIER_PAYS_LIEU, I(Lieu), [&] { return LE32(Pays); }, true, {{LIE, Mod}}},
      {"a place renamed", CM_MODIFIER_LIBELLE_LIEU, I(Lieu), D(Chaine("Lyon 2", 30)), true, {{LIE, Mod}}},
      {"a country: its places lose it first", CM_SUPPRIMER_PAYS, I(Pays), D(), true, {{LIE, Mod}, {PAY, Sup}}},
      {"a place", CM_SUPPRIMER_LIEU, I(Lieu), D(), true, {{LIE, Sup}}},
      {"a mode's row", CM_MODIFIER_MODALITE, I(Mode), D(Chaine("Dossier", 60)), true, {{MAD, Mod}}},
      {"a mode renamed", CM_MODIFIER_NOM_MODALITE, I(Mode), D(Chaine("Examen", 60)), true, {{MAD, Mod}}},
      {"a mode", CM_SUPPRIMER_MODALITE, I(Mode), D(), true, {{MAD, Sup}}},
  });

  // PEG, nearest to 4887, took the default mark back.
  TRetourPosition Retour(TableStatutsProfesseurs);
  // The mark is read from the current row, so the table has to stand on PEG first; Retour puts the
  // position back when the test ends.
  ASSERT_TRUE(TrouverStatutProfesseur(PEG));
  EXPECT_EQ(TableStatutsProfesseurs.Ligne().ParDefaut, 1);
  EXPECT_EQ(ApportProfesseurAnnuel, 1);
}

namespace {

// What a reporter was handed, and the routine that records it and moves the resources naming the row
// deleted to its replacement in the store alone, as the resources' operations would.
std::vector<std::pair<uint32_t, uint32_t>> GReports;
// The template parameter is the field of the resource that names the deleted row, so one body
// serves for statuses, civilities and calendars. Each instance is a plain function without state
// of its own, which is why the calls are recorded in the global GReports, cleared before each use.
// Both arguments are record numbers, like the field they are compared with.
template <uint32_t TypeRessource::*Champ>
void Reporter(uint32_t Supprimee, uint32_t Remplacante) {
  GReports.emplace_back(Supprimee, Remplacante);
  TRetourPosition Retour(TableRessources);
  void* T = TableRessources.Magasin();
  // The walk goes by record order, which does not depend on the field being rewritten, so changing
  // a row does not make the walk skip or revisit one. Rewriting the field before the reporter
  // returns leaves no resource naming the record about to be deleted.
  for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0))
    if (TableRessources.Ligne().*Champ == Supprimee) {
      TableRessources.Ligne().*Champ = Remplacante;
      XiModifier(T);
    }
}

// The record of the row of identifier Ident found by Trouver, 0 when none; the position kept.
template <class R>
uint32_t Enregistrement(TTableUnite<R>& Table, bool (*Trouver)(uint32_t), uint32_t Ident) {
  // Turns an identifier into a record number, the form in which resources and contributions name
  // other rows. An identifier of 0, as PremierIdent gives when nothing matched, is simply looked
  // up, and a failed lookup gives 0.
  TRetourPosition Retour(Table);
  return Trouver(Ident) ? Table.NumeroCourant() : 0;
}

}  // namespace

// A deletion hands the resources that name the row to the reporter, with a replacement that is never
// the row itself: the status nearest to 4887 among the others, the empty civility or none, the blank
// calendar; a calendar deleted leaves no contribution naming its record, which the next calendar made
// would take.
TEST_F(TEssaiCommandesTables, LesSuppressionsConfientLeursRessourcesAuReport) {
  // GReports is global and may hold calls recorded earlier in the same process, so each of the
  // three parts of this test clears it before comparing it whole.
  GReports.clear();
  const uint32_t PR001 = Ressource("PR001");
  ASSERT_NE(PR001, 0u);

  // A status exactly at 4887, nearer than PEG: it would be its own replacement.
  ASSERT_TRUE(Executer(CM_CREER_STATUT_PROFESSEUR, 0,
                       Chaine("Proche", 30) + Octets(1, 0) + LE32(14887) + LE32(10000) + LE32(0)));
  // IdentRepondu still refers to the status just created, since no command has run since. Proche
  // and PEG are record numbers here, because the resource's field and the reporter's arguments
  // are.
  const uint32_t Proche = Enregistrement(TableStatutsProfesseurs, TrouverStatutProfesseur, IdentRepondu());
  const uint32_t PEG = Enregistrement(
      TableStatutsProfesseurs, TrouverStatutProfesseur,
      PremierIdent(TableStatutsProfesseurs, [](const TypeStatutProfesseur& S) { return VueChaineCourte(S.Nom) == "PEG"; }));
  // Without a teacher on it, the deletion would have no reference to hand over. PR001 is a record
  // number in this test, as ModifierRessource expects.
  ModifierRessource(PR001, [&](TypeRessource& R) { R.Statut = Proche; });
  // The resources' own reporter set aside.
  const TypeReporterReferences StatutAvant = DefinirReportStatutProfesseurs(nullptr);
  // A status in use cannot go while nobody can move its teachers: the deletion is refused and the
  // row remains. The next command deletes that same row, and it reads the row's identifier from
  // the record, at offset 0.
  EXPECT_FALSE(Executer(CM_SUPPRIMER_STATUT_PROFESSEUR, static_cast<uint32_t>(TableStatutsProfesseurs.IdentDe(Proche, 0))));  // no reporter
  // The recording routine is installed for one command and the former reporter put back directly
  // after. The check between them is an EXPECT, which lets the function go on when it fails; an
  // ASSERT would return from the test with the recording routine still registered.
  DefinirReportStatutProfesseurs(Reporter<&TypeRessource::Statut>);
  EXPECT_TRUE(Executer(CM_SUPPRIMER_STATUT_PROFESSEUR, static_cast<uint32_t>(TableStatutsProfesseurs.IdentDe(Proche, 0))));
  DefinirReportStatutProfesseurs(StatutAvant);
  // The status "Proche" is itself the closest to the target, so a search over the whole table
  // would choose it. The pair expected shows that the row being deleted is left out and PEG, the
  // next closest, is handed over.
  EXPECT_EQ(GReports, (std::vector<std::pair<uint32_t, uint32_t>>{{Proche, PEG}}));

  // No civility with an empty label: the teachers get none.
  GReports.clear();
  // An existing civility with an empty label would be chosen as the replacement. Giving it the
  // name "-" removes that candidate, so the deletion below has none and hands over 0. When the
  // base has no such row, nothing needs changing.
  const uint32_t VideCiv = PremierIdent(TableCivilites, [](const TypeCivilite& C) { return C.Libelle[0] == 0; });
  if (VideCiv != 0) {
    TRetourPosition Retour(TableCivilites);
    // ModifierNomCivilite works on the current row, so the lookup must come first. It is called
    // directly and not through the dispatcher, since this is preparation and not the command under
    // test.
    ASSERT_TRUE(TrouverCivilite(static_cast<int32_t>(VideCiv)));
    ASSERT_TRUE(ModifierNomCivilite("-"));
  }
  ASSERT_TRUE(Executer(CM_CREER_CIVILITE, 0, Chaine("Dr", 5)));
  const uint32_t IdentDr = IdentRepondu();
  // TrouverCivilite takes a signed identifier, so its type does not match the function pointer
  // that Enregistrement expects. The same conversion from identifier to record number is therefore
  // written out here.
  const uint32_t Dr = [&] {
    TRetourPosition Retour(TableCivilites);
    return TrouverCivilite(static_cast<int32_t>(IdentDr)) ? TableCivilites.NumeroCourant() : 0;
  }();
  ModifierRessource(PR001, [&](TypeRessource& R) { R.Civilite = Dr; });
  const TypeReporterReferences CiviliteAvant = DefinirReportCiviliteProfesseurs(Reporter<&TypeRessource::Civilite>);
  EXPECT_TRUE(Executer(CM_SUPPRIMER_CIVILITE, IdentDr));
  DefinirReportCiviliteProfesseurs(CiviliteAvant);
  // A replacement of 0 names no record: the teacher ends without a civility instead of keeping the
  // number of a deleted row.
  EXPECT_EQ(GReports, (std::vector<std::pair<uint32_t, uint32_t>>{{Dr, 0}}));

  // A calendar a class and a contribution name.
  GReports.clear();
  ASSERT_TRUE(Executer(CM_CREER_CALENDRIER, 0, Chaine("Trim", 10)));
  const uint32_t IdentTrim = IdentRepondu();
  // The identifier goes to the deletion command, and the record number goes into the class, the
  // contribution and the expected report. Mixing the two would make the reporter find nothing to
  // move.
  const uint32_t Trim = Enregistrement(TableCalendriers, TrouverCalendrier, IdentTrim);
  const uint32_t Vide = Enregistrement(
      TableCalendriers, TrouverCalendrier,
      PremierIdent(TableCalendriers, [](const TypeCalendrier& C) { return C.Libelle[0] == 0; }));
  const uint32_t Classe = Ressource("6e A");
  ASSERT_NE(Classe, 0u);
  ModifierRessource(Classe, [&](TypeRessource& R) { R.Calendrier = Trim; });
  {
    TRetourPosition Retour(TableRelationsApportPeriode);
    // The row is cleared before its fields are set, because Ligne() is the table's working row and
    // still holds the values of the row it stood on. The insertion goes straight to the table,
    // without the checks of the creation command, and names no subject contribution.
    TableRelationsApportPeriode.Ligne() = TypeRelationApportPeriode{};
    TableRelationsApportPeriode.Ligne().Ressource = Classe;
    TableRelationsApportPeriode.Ligne().Calendrier = Trim;
    TableRelationsApportPeriode.Ligne().Valeur = 3;
    ASSERT_TRUE(TableRelationsApportPeriode.Inserer());
  }
  const TypeReporterReferences CalendrierAvant = DefinirReportCalendrierRessources(Reporter<&TypeRessource::Calendrier>);
  EXPECT_TRUE(Executer(CM_SUPPRIMER_CALENDRIER, IdentTrim));
  DefinirReportCalendrierRessources(CalendrierAvant);
  EXPECT_EQ(GReports, (std::vector<std::pair<uint32_t, uint32_t>>{{Trim, Vide}}));
  // The class is moved to the blank calendar by the reporter, but contributions per period do not
  // pass through it. This checks that the deletion itself dealt with them: PremierIdent gives 0
  // when no row names the record Trim any more.
  EXPECT_EQ(PremierIdent(TableRelationsApportPeriode,
                         [&](const TypeRelationApportPeriode& R) { return R.Calendrier == Trim; }),
            0u);
}

// ---- Typologies, cursus, modules, subject contributions and contributions per period ----------------

namespace {

// The pair of name and code also serves as the row of a module: the creation with a code and the
// change of a module's row both send it. Both fields must be present, so a name on its own is
// refused as a row cut short.
Octets LigneCursus(std::string_view Nom, std::string_view Code) {
  return Chaine(Nom, LongueurNomCursus) + Chaine(Code, LongueurCodeCursus);
}
// The creation row of a typology, in the in-memory order: the name at 8, the structure at 28.
Octets LigneCreationTypologie(std::string_view Nom, uint8_t Structure) {
  // The offsets add up with a name field of 13 characters and one more byte: 8 + 14 + 6 = 28,
  // where the structure stands, then 1 + 3 for a total of 32. The step that sends 28 zero bytes
  // therefore stops just before the structure and is refused.
  return Octets(8, 0) + Chaine(Nom, LongueurNomTypologie) + Octets(6, 0) + Octet(Structure) + Octets(3, 0);
}
// The 28-byte disk row of a typology.
Octets LigneTypologie(std::string_view Nom, uint32_t Couleur, int32_t Duree, uint8_t Structure) {
  // The length adds up as 14 for the name, 2 of padding, 4 for the colour, 4 for the duration, 1
  // for the structure and 3 of padding, 28 in all. The step that sends 27 bytes is refused. This
  // order differs from the creation row, which starts with eight bytes before the name.
  return Chaine(Nom, LongueurNomTypologie) + Octets(2, 0) + LE32(Couleur) + LE32(Duree) + Octet(Structure) +
         Octets(3, 0);
}
// The 20 bytes of the contribution requests: value, subject, typology, element, kind.
Octets DemandeApport(int32_t Valeur, uint32_t Matiere, uint32_t Typologie, uint32_t Element, uint8_t Genre) {
  // Four fields of four bytes, the kind and three bytes of padding: 16 + 1 + 3 = 20. A request of
  // 16 bytes lacks the kind and is refused. The command that deletes one key takes this same
  // layout, with a value of 0.
  return LE32(Valeur) + LE32(Matiere) + LE32(Typologie) + LE32(Element) + Octet(Genre) + Octets(3, 0);
}
// The 20-byte disk row of a contribution: value, subject, kind, element, typology.
Octets LigneApport(int32_t Valeur, uint32_t Matiere, uint8_t Genre, uint32_t Element, uint32_t Typologie) {
  // It has the length of DemandeApport but not its order: the kind comes third, at offset 8, and
  // the typology last. Sending one for the other would pass the length check and exchange the
  // fields, so the additions use the first and the changes of a row use this one.
  return LE32(Valeur) + LE32(Matiere) + Octet(Genre) + Octets(3, 0) + LE32(Element) + LE32(Typologie);
}
// The 20 bytes of a contribution per period: resource, contribution, calendar, value, mark.
Octets DemandePeriode(uint32_t Ressource, uint32_t Apport, uint32_t Calendrier, int32_t Valeur,
                      uint8_t Coche = 0) {
  // Zero for the calendar and for the amount stands for none given. Coche matters to the command
  // that marks: the plain creation also sends this byte, as 0, and leaves a mark already set on
  // the row as it was.
  return LE32(Ressource) + LE32(Apport) + LE32(Calendrier) + LE32(Valeur) + Octet(Coche) + Octets(3, 0);
}

// A user who may delete cursus but not modify them.
class TDroitsSansModifierCursus : public TDroitsServeur {
 public:
  bool PeutModifierCursus() override { return false; }
};

// Adds what the tests on typologies, cursus and modules share: lookups by name that give
// identifiers, copies of rows, and the conversion from identifier to record number. Requests take
// identifiers, while the fields of resources and courses hold record numbers.
class TEssaiCommandesCursus : public TEssaiCommandesTables {
 protected:
  // The search by name gives a record number, which IdentDe turns into an identifier. A name that
  // no row has gives 0, which is how the tests check that a typology is gone.
  static uint32_t IdentTypologie(std::string_view Nom) {
    return static_cast<uint32_t>(
        TableTypologiesCours.IdentDe(ChercherTypologieCoursNommee(Nom), offsetof(TypeTypologieCours, Ident)));
  }
  // Returns a copy, made before the guard moves the table back, so the caller can read several
  // fields without keeping the position. Nom must be the name of an existing typology.
  static TypeTypologieCours Typologie(std::string_view Nom) {
    TRetourPosition Retour(TableTypologiesCours);
    XiAllerA(TableTypologiesCours.Magasin(), ChercherTypologieCoursNommee(Nom));
    return TableTypologiesCours.Ligne();
  }
  // The identifiers of the first two subjects, in record order.
  static std::pair<uint32_t, uint32_t> DeuxMatieres() {
    // The identifiers are what the contribution requests carry, and LigneMatiere gives them from
    // the record numbers. The at() calls throw when the base has fewer than two subjects, which
    // stops the test instead of reading past the end.
    const std::vector<uint32_t> N = TableMatieres.Tous();
    return {LigneMatiere(N.at(0)), LigneMatiere(N.at(1))};
  }
  // Creates a row with a request that answers its identifier; 0 when refused.
  uint32_t Creer(uint32_t Code, const Octets& Donnees) {
    // The answer is read only when the command succeeded. It remains the last answer afterwards,
    // so a test can call IdentRepondu again after Creer, and Ordres still gives that creation's
    // broadcasts.
    return Executer(Code, 0, Donnees) ? IdentRepondu() : 0;
  }
  template <class R>
  static R LigneDIdent(TTableUnite<R>& Table, bool (*Trouver)(uint32_t), uint32_t Ident) {
    // The conditional copies the row while the table stands on it. An unknown identifier gives a
    // row with its fields at zero, so a check that expects a non-zero value fails cleanly.
    TRetourPosition Retour(Table);
    return Trouver(Ident) ? Table.Ligne() : R{};
  }
  static uint32_t NumeroDIdent(TTableUniteBase& Table, bool (*Trouver)(uint32_t), uint32_t Ident) {
    // Used where a record number is stored in another row, as for the cursus of a class. Its
    // result must not be sent in a request, which takes the identifier.
    TRetourPosition Retour(Table);
    return Trouver(Ident) ? Table.NumeroCourant() : 0;
  }
};

}  // namespace

// The typologies: a new name lasts as long as "Aucun", "cours" is a duplicate of "Cours", a default
// name stays, "Cours" renamed goes, a typology a course or a contribution uses stays, and so does any
// once no row is named "Aucun"; a structure of 0 is refused while a contribution uses the typology.
TEST_F(TEssaiCommandesCursus, Typologies) {
  const uint32_t Aucun = IdentTypologie("Aucun"), Cours = IdentTypologie("Cours"), TD = IdentTypologie("TD");
  ASSERT_NE(Aucun, 0u);
  ASSERT_NE(Cours, 0u);
  const int32_t TYP = CT_TYP;
  // The duration of "Aucun" is set to 4 first, because the new typology created next takes it.
  // "Cours" shows that the protection goes by the current name: after being renamed "CM" the same
  // row can be deleted, while "TD", whose name is unchanged, stays although its deletion answers
  // true.
  Derouler({
      {"\"Aucun\" lasts 4 steps",
       CM_MODIFIER_DUREE_TYPOLOGIE_COURS,
       V(Aucun),
       D(LE32(4)),
       true,
       {{TYP, Mod}}},
      {"a new name",
       CM_CREER_TYPOLOGIE_COURS,
       V(0),
       D(LigneCreationTypologie("Magistral", 1)),
       true,
       {{TYP, Ins}}},
      {"\"cours\" beside \"Cours\"",
       CM_CREER_TYPOLOGIE_COURS,
       V(0),
       D(LigneCreationTypologie("cours", 1)),
       false,
       {}},
      {"\"TP\" again", CM_CREER_TYPOLOGIE_COURS, V(0), D(LigneCreationTypologie("TP", 2)), false, {}},
      {"an empty name", CM_CREER_TYPOLOGIE_COURS, V(0), D(LigneCreationTypologie("", 1)), false, {}},
      {"a creation cut short", CM_CREER_TYPOLOGIE_COURS, V(0), D(Octets(28, 0)), false, {}},
      {"a whole row",
       CM_MODIFIER_TYPOLOGIE_COURS,
       V(TD),
       D(LigneTypologie("TD", 0x123456, 2, 2)),
       true,
       {{TYP, Mod}}},
      {"a row cut short", CM_MODIFIER_TYPOLOGIE_COURS, V(TD), D(Octets(27, 0)), false, {}},
      {"a duplicate name", CM_MODIFIER_NOM_TYPOLOGIE_COURS, V(TD), D(Chaine("tp", 13)), false, {}},
      {"a default row stays", CM_SUPPRIMER_TYPOLOGIE_COURS, V(TD), D(), true, {}},
      {"an unknown row", CM_SUPPRIMER_TYPOLOGIE_COURS, V(999999), D(), false, {}},
      {"\"Cours\" renamed",
       CM_MODIFIER_NOM_TYPOLOGIE_COURS,
       V(Cours),
       D(Chaine("CM", 13)),
       true,
       {{TYP, Mod}}},
      {"goes", CM_SUPPRIMER_TYPOLOGIE_COURS, V(Cours), D(), true, {{TYP, Sup}}},
  });
  // The creation request has no value of 4 in it; the duration comes from "Aucun" as the first
  // step left it.
  EXPECT_EQ(Typologie("Magistral").Duree, 4);
  EXPECT_EQ(Typologie("TD").Couleur, 0x123456u);

  // A course of a deleted typology moves to "Aucun" through the course operation, then the row goes.
  const uint32_t Magistral = IdentTypologie("Magistral");
  ASSERT_TRUE(Executer(CM_CREER_TYPOLOGIE_COURS, 0, LigneCreationTypologie("Tutorat", 1)));
  uint32_t Cours1 = 0;
  // Takes the first simple course in the list. Once Cours1 is set, the first condition fails and
  // the table is not moved again. The typology is then set directly on that course, as a record
  // number, to prepare the deletion.
  for (const uint32_t C : TableCours.Tous())
    if (Cours1 == 0 && XiAllerA(TableCours.Magasin(), C) && TableCours.Ligne().GenreCours == GC_Simple) Cours1 = C;
  ASSERT_NE(Cours1, 0u);
  ModifierCours(Cours1, [](TypeCours& C) { C.Typologie = ChercherTypologieCoursNommee("Tutorat"); });
  EXPECT_TRUE(Executer(CM_SUPPRIMER_TYPOLOGIE_COURS, IdentTypologie("Tutorat")));
  // The course is modified before the typology is deleted, so at no point does a course name a
  // missing row. Exactly one CRS row also shows that no other course was touched.
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_CRS, Mod}, {CT_TYP, Sup}}));
  EXPECT_EQ(IdentTypologie("Tutorat"), 0u);
  {
    TRetourPosition Retour(TableCours);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours1));
    // Course typologies are record numbers, and TypologieCoursParDefaut gives that of "Aucun", so
    // the two can be compared directly.
    EXPECT_EQ(TableCours.Ligne().Typologie, TypologieCoursParDefaut());
  }

  // A contribution of "Magistral": structure 0 refused, the typology kept.
  ASSERT_NE(Creer(CM_CREER_CURSUS, LigneCursus("Licence", "L1")), 0u);
  const uint32_t Licence = IdentRepondu();
  const uint32_t Math = DeuxMatieres().first;
  // Creer only tells that the creation succeeded; the identifier is read again just after, while
  // this is still the last command. The contribution links "Magistral" to a cursus and so makes
  // the typology one in use.
  ASSERT_NE(Creer(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
                  DemandeApport(10, Math, Magistral, Licence, GA_Cursus)),
            0u);
  const uint32_t Apport = IdentRepondu();
  ASSERT_TRUE(
      Executer(CM_CREER_RELATION_APPORT_PERIODE, 0, DemandePeriode(IdentRessource("6e A G1"), Apport, 0, 0)));
  const int32_t RAP = CT_RAP;
  // "Magistral" was created with structure 1. Passing to 3 removes the contribution per period of
  // the part G1 before the typology is changed. Asking for 3 once more still broadcasts the
  // typology but finds nothing to remove, since the period is gone.
  Derouler({
      {"structure 0 while a contribution uses it",
       CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS,
       V(Magistral),
       D(Octet(0)),
       false,
       {}},
      {"structure 3: the contributions per period go",
       CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS,
       V(Magistral),
       D(Octet(3)),
       true,
       {{RAP, Sup}, {TYP, Mod}}},
      {"structure 3 again",
       CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS,
       V(Magistral),
       D(Octet(3)),
       true,
       {{TYP, Mod}}},
      {"a typology a contribution uses stays", CM_SUPPRIMER_TYPOLOGIE_COURS, V(Magistral), D(), false, {}},
  });
  // The contribution has to go first: while it exists, the deletion of "Magistral" is refused
  // because it is used. Once it is gone, the refusal below can come only from the lack of a row
  // named "Aucun".
  ASSERT_TRUE(Executer(CM_SUPPRIMER_APPORT_MATIERE, Apport));

  // "Aucun" renamed: nothing can take the courses of a deleted typology.
  ASSERT_TRUE(Executer(CM_MODIFIER_NOM_TYPOLOGIE_COURS, Aucun, Chaine("Rien", 13)));
  EXPECT_FALSE(Executer(CM_SUPPRIMER_TYPOLOGIE_COURS, Magistral));
  EXPECT_TRUE(Ordres().empty());
  // The name is put back so that deletions are possible again. The deletion of the whole table
  // then takes "Magistral" alone, and the four rows left are those whose names protect them;
  // "Cours" is not among them, having been renamed and deleted above.
  ASSERT_TRUE(Executer(CM_MODIFIER_NOM_TYPOLOGIE_COURS, Aucun, Chaine("Aucun", 13)));
  EXPECT_TRUE(Executer(CM_SUPPRIMER_TOUTES_TYPOLOGIES_COURS, 0));
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{CT_TYP, Sup}}));
  EXPECT_EQ(TableTypologiesCours.NombreLignes(), 4);
}

// Cursus and modules: two cursus of one name, a module created by name, the changes, the refusals of
// the deletions (a class's cursus, a linked module) and their cascades, in order.
TEST_F(TEssaiCommandesCursus, CursusEtModules) {
  const int32_t CUR = CT_CUR, MDL = CT_MDL, RCM = CT_RCM, PAM = CT_PAM, RFM = CT_RFM, RAP = CT_RAP;
  // The key of a cursus is the pair of name and code: "Sciences" may appear twice because S1 and
  // S2 differ. The steps then show the pair compared without case, "sciences" and "s1" being
  // refused.
  const uint32_t S1 = Creer(CM_CREER_CURSUS, LigneCursus("Sciences", "S1"));
  const uint32_t S2 = Creer(CM_CREER_CURSUS, LigneCursus("Sciences", "S2"));
  const uint32_t Algebre = Creer(CM_CREER_MODULE, Chaine("Algebre", 30));
  const uint32_t Analyse = Creer(CM_CREER_MODULEAVECCODE, LigneCursus("Analyse", "AN"));
  ASSERT_NE(S1, 0u);
  ASSERT_NE(S2, 0u);
  ASSERT_NE(Algebre, 0u);
  ASSERT_NE(Analyse, 0u);
  const auto [Math, Physique] = DeuxMatieres();
  const uint32_t Cours = IdentTypologie("Cours"), TD = IdentTypologie("TD");
  // A family of cursus with one assignment of S1.
  ASSERT_TRUE(Executer(CM_CREER_FAMILLE, 0, LigneFamille(5, "Parcours")));
  const uint32_t Parcours = IdentRepondu();
  ASSERT_TRUE(Executer(CM_CREER_SOUS_FAMILLE, 0, LigneSousFamille(Parcours, "P1")));
  const uint32_t P1 = IdentRepondu();
  ASSERT_TRUE(Executer(CM_CREER_RELATION_FAMILLE, 0, LE32(S1) + LE32(P1)));
  // "6e A" follows S2; its part G1 takes a contribution per period of S1's contribution.
  const uint32_t Classe = Ressource("6e A");
  // A class that follows S2 is what makes the deletion of that cursus refused. The field holds a
  // record number, hence NumeroDIdent.
  ModifierRessource(Classe,
                    [&](TypeRessource& R) { R.Cursus = NumeroDIdent(TableCursus, TrouverCursus, S2); });
  // The modules end as follows: "Algebre" is linked to S1, "Analyse 1" and "Geometrie" are free,
  // so deleting the modules takes two rows and leaves one. The relation must be created before the
  // refused deletion of "Algebre", and the two contributions are added here to be removed by the
  // cascades of the last steps.
  Derouler({
      {"a third \"Sciences\" of code S1", CM_CREER_CURSUS, V(0), D(LigneCursus("sciences", "s1")), false, {}},
      {"a cursus's row", CM_MODIFIER_CURSUS, V(S2), D(LigneCursus("Sciences", "S3")), true, {{CUR, Mod}}},
      {"onto another's pair", CM_MODIFIER_CURSUS, V(S2), D(LigneCursus("Sciences", "S1")), false, {}},
      {"a cursus renamed", CM_MODIFIER_LIBELLE_CURSUS, V(S2), D(Chaine("Lettres", 30)), true, {{CUR, Mod}}},
      {"a cursus's code", CM_MODIFIER_CODE_CURSUS, V(S2), D(Chaine("L2", 20)), true, {{CUR, Mod}}},
      {"a module's row",
       CM_MODIFIER_MODULE,
       V(Algebre),
       D(LigneCursus("Algebre", "ALG")),
       true,
       {{MDL, Mod}}},
      {"a module renamed",
       CM_MODIFIER_LIBELLE_MODULE,
       V(Analyse),
       D(Chaine("Analyse 1", 30)),
       true,
       {{MDL, Mod}}},
      {"a module's code", CM_MODIFIER_CODE_MODULE, V(Analyse), D(Chaine("AN1", 20)), true, {{MDL, Mod}}},
      {"a module by its name answers under its code",
       CM_CREER_MODULE,
       V(0),
       D(Chaine("Geometrie", 30)),
       true,
       {{MDL, Ins}}},
      {"a row cut short", CM_MODIFIER_CURSUS, V(S2), D(Chaine("X", 30)), false, {}},
      {"an unknown cursus", CM_MODIFIER_LIBELLE_CURSUS, V(999999), D(Chaine("X", 30)), false, {}},
      {"Algebre joins S1",
       CM_CREER_RELATIONCURSUSMODULE,
       V(0),
       D(LE32(S1) + LE32(Algebre)),
       true,
       {{RCM, Ins}}},
      {"a linked module stays, refused", CM_SUPPRIMER_MODULE, V(Algebre), D(), false, {}},
      {"S1's contribution",
       CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
       V(0),
       D(DemandeApport(10, Math, Cours, S1, GA_Cursus)),
       true,
       {{PAM, Ins}}},
      {"Algebre's contribution",
       CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
       V(0),
       D(DemandeApport(5, Physique, TD, Algebre, GA_Module)),
       true,
       {{PAM, Ins}}},
      {"a class's cursus stays, refused", CM_SUPPRIMER_CURSUS, V(S2), D(), false, {}},
      {"every module but the linked one",
       CM_SUPPRIMER_TOUS_MODULE,
       V(0),
       D(),
       true,
       {{MDL, Sup}, {MDL, Sup}}},
  });
  // The steps made two contributions, one of kind cursus and one of kind module, so the kind alone
  // is enough to find the one of S1.
  const uint32_t ApportS1 =
      PremierIdent(TableApportsMatiere, [](const TypeApportMatiere& A) { return A.Genre == GA_Cursus; });
  ASSERT_TRUE(
      Executer(CM_CREER_RELATION_APPORT_PERIODE, 0, DemandePeriode(IdentRessource("6e A"), ApportS1, 0, 0)));
  ASSERT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{RAP, Ins}}));

  // A user who may not modify cursus cannot leave S1's contributions and relations behind.
  TDroitsSansModifierCursus SansModifier;
  // The rights object is a local of this test, and what is registered is its address, so the
  // former rights must be put back before the test ends. The checks in between are EXPECT and not
  // ASSERT: a failure does not skip the restoration.
  IDroitsRequete* DroitsAvant = EnregistrerDroitsRequete(&SansModifier);
  // The right to delete a cursus is not overridden, so this refusal comes from the right to modify
  // it, which the removal of its contributions and relations needs. Nothing is broadcast: the
  // refusal comes before the first removal, and the cascade is not left half done.
  EXPECT_FALSE(Executer(CM_SUPPRIMER_CURSUS, S1));
  EXPECT_TRUE(Ordres().empty());
  EXPECT_FALSE(Executer(CM_MODIFIER_LIBELLE_CURSUS, S1, Chaine("X", 30)));
  EnregistrerDroitsRequete(DroitsAvant);
  EXPECT_NE(NumeroDIdent(TableCursus, TrouverCursus, S1), 0u);

  // The order goes from the dependent rows to the row itself: the period that names the
  // contribution, the contribution, the relation with the module, the family assignment, then the
  // cursus. Once the relation is gone "Algebre" is free and can be deleted in its turn. The last
  // step finds only S2, which "6e A" follows, so it succeeds without deleting a row.
  Derouler({
      {"S1: its contribution (and its period), its relation, its assignment, itself",
       CM_SUPPRIMER_CURSUS,
       V(S1),
       D(),
       true,
       {{RAP, Sup}, {PAM, Sup}, {RCM, Sup}, {RFM, Sup}, {CUR, Sup}}},
      {"Algebre, now free, with its contribution",
       CM_SUPPRIMER_MODULE,
       V(Algebre),
       D(),
       true,
       {{PAM, Sup}, {MDL, Sup}}},
      {"every cursus but the class's", CM_SUPPRIMER_TOUS_CURSUS, V(0), D(), true, {}},
  });
  EXPECT_EQ(TableCursus.NombreLignes(), 1);
  EXPECT_EQ(TableModules.NombreLignes(), 0);
  EXPECT_EQ(TableApportsMatiere.NombreLignes(), 0);
  EXPECT_EQ(TableRelationsApportPeriode.NombreLignes(), 0);
}

// The cursus-module relations and the one-pair-per-cursus rule through the commands: conflict tests A
// and B, a duplicate pair, and the deletions by cursus, by module, one and all.
TEST_F(TEssaiCommandesCursus, RelationsCursusModule) {
  const int32_t RCM = CT_RCM;
  const uint32_t C = Creer(CM_CREER_CURSUS, LigneCursus("C", "")),
                 D2 = Creer(CM_CREER_CURSUS, LigneCursus("D", ""));
  const uint32_t M = Creer(CM_CREER_MODULE, Chaine("M", 30)), N = Creer(CM_CREER_MODULE, Chaine("N", 30)),
                 P = Creer(CM_CREER_MODULE, Chaine("P", 30));
  const uint32_t Math = DeuxMatieres().first;
  const uint32_t Cours = IdentTypologie("Cours"), TD = IdentTypologie("TD");
  // Prepares the two kinds of conflict on the same subject. M and N both have the pair Math and
  // "Cours", so they cannot be in one cursus together. C has the pair Math and "TD" itself, and so
  // does P, so P cannot join C, but it can join D, which has no contribution of its own.
  for (const auto& [Element, Genre, Typologie] :
       {std::tuple{M, GA_Module, Cours}, std::tuple{N, GA_Module, Cours}, std::tuple{C, GA_Cursus, TD},
        std::tuple{P, GA_Module, TD}})
    ASSERT_NE(
        Creer(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT, DemandeApport(1, Math, Typologie, Element, Genre)),
        0u);
  uint32_t CM = 0;
  // C accepts M, then refuses N because of M's pair and P because of its own. D accepts N, then
  // refuses M because of N's pair, but takes P, whose typology differs. Removing D's relations
  // thus deletes two rows, and N, put back in D, has one relation when its own are removed.
  Derouler({
      {"M joins C", CM_CREER_RELATIONCURSUSMODULE, V(0), D(LE32(C) + LE32(M)), true, {{RCM, Ins}}},
      {"test A: N brings M's pair to C",
       CM_CREER_RELATIONCURSUSMODULE,
       V(0),
       D(LE32(C) + LE32(N)),
       false,
       {}},
      {"N joins D, without M",
       CM_CREER_RELATIONCURSUSMODULE,
       V(0),
       D(LE32(D2) + LE32(N)),
       true,
       {{RCM, Ins}}},
      {"test B: P brings C's own pair", CM_CREER_RELATIONCURSUSMODULE, V(0), D(LE32(C) + LE32(P)), false, {}},
      {"M joins C twice", CM_CREER_RELATIONCURSUSMODULE, V(0), D(LE32(C) + LE32(M)), false, {}},
      {"an unknown module", CM_CREER_RELATIONCURSUSMODULE, V(0), D(LE32(C) + LE32(999999)), false, {}},
      {"cut short", CM_CREER_RELATIONCURSUSMODULE, V(0), D(LE32(C)), false, {}},
      {"test A in D: M brings N's pair",
       CM_CREER_RELATIONCURSUSMODULE,
       V(0),
       D(LE32(D2) + LE32(M)),
       false,
       {}},
      {"P joins D", CM_CREER_RELATIONCURSUSMODULE, V(0), D(LE32(D2) + LE32(P)), true, {{RCM, Ins}}},
      {"the relations of D",
       CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS,
       V(0),
       D(LE32(D2)),
       true,
       {{RCM, Sup}, {RCM, Sup}}},
      {"of an unknown cursus", CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_CURSUS, V(0), D(LE32(999999)), false, {}},
      {"N joins D again", CM_CREER_RELATIONCURSUSMODULE, V(0), D(LE32(D2) + LE32(N)), true, {{RCM, Ins}}},
      {"the relations of N",
       CM_SUPPRIMER_RELATIONCURSUSMODULE_DE_MODULE,
       V(0),
       D(LE32(N)),
       true,
       {{RCM, Sup}}},
      {"an unknown relation", CM_SUPPRIMER_RELATIONCURSUSMODULE, V(999999), D(), false, {}},
  });
  // The relation of C and M is the only one the steps leave, so a predicate that accepts the first
  // row finds it.
  CM = PremierIdent(TableRelationsCursusModule, [](const TypeRelationCursusModule&) { return true; });
  ASSERT_NE(CM, 0u);
  EXPECT_TRUE(Executer(CM_SUPPRIMER_RELATIONCURSUSMODULE, CM));
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{RCM, Sup}}));
  ASSERT_TRUE(Executer(CM_CREER_RELATIONCURSUSMODULE, 0, LE32(C) + LE32(M)));
  ASSERT_TRUE(Executer(CM_CREER_RELATIONCURSUSMODULE, 0, LE32(D2) + LE32(P)));
  EXPECT_TRUE(Executer(CM_SUPPRIMER_TOUTES_RELATIONCURSUSMODULE, 0));
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{RCM, Sup}, {RCM, Sup}}));
  EXPECT_EQ(TableRelationsCursusModule.NombreLignes(), 0);
}

// The subject contributions: 10 + 10 = 20, the rule against a module of the cursus, a module's element
// named by its identifier in the duplications and the deletions, a change of subject that conflicts, a
// change of typology that changes structure, a change naming a missing subject, the deletion of one key
// by its typology.
TEST_F(TEssaiCommandesCursus, ApportsMatiere) {
  const int32_t PAM = CT_PAM, RAP = CT_RAP;
  const uint32_t C = Creer(CM_CREER_CURSUS, LigneCursus("C", "")),
                 D2 = Creer(CM_CREER_CURSUS, LigneCursus("D", ""));
  const uint32_t M = Creer(CM_CREER_MODULE, Chaine("M", 30)),
                 Libre = Creer(CM_CREER_MODULE, Chaine("Libre", 30)),
                 Neuf = Creer(CM_CREER_MODULE, Chaine("Neuf", 30));
  // M belongs to C, so the pairs of the one are refused to the other. Libre and Neuf belong to no
  // cursus and may hold the same pair as M, which the duplications below rely on.
  ASSERT_TRUE(Executer(CM_CREER_RELATIONCURSUSMODULE, 0, LE32(C) + LE32(M)));
  const auto [Math, Physique] = DeuxMatieres();
  const uint32_t Cours = IdentTypologie("Cours"), TD = IdentTypologie("TD"), TP = IdentTypologie("TP");
  const uint32_t Partie = IdentRessource("6e A G1");
  ASSERT_NE(Partie, 0u);
  // The key of a contribution is its element, subject and typology. Adding to an existing key
  // modifies its row, so the second 10 gives a change and not an insertion, and the value becomes
  // 20. Adding 0 is refused. C cannot take the pair Math and "Cours" because its module M already
  // has it.
  Derouler({
      {"M: Math in \"Cours\"",
       CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
       V(0),
       D(DemandeApport(10, Math, Cours, M, GA_Module)),
       true,
       {{PAM, Ins}}},
      {"10 more",
       CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
       V(0),
       D(DemandeApport(10, Math, Cours, M, GA_Module)),
       true,
       {{PAM, Mod}}},
      {"0 more",
       CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
       V(0),
       D(DemandeApport(0, Math, Cours, M, GA_Module)),
       false,
       {}},
      {"C: the pair its module has",
       CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
       V(0),
       D(DemandeApport(3, Math, Cours, C, GA_Cursus)),
       false,
       {}},
      {"a free module: the same pair",
       CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
       V(0),
       D(DemandeApport(3, Math, Cours, Libre, GA_Module)),
       true,
       {{PAM, Ins}}},
      {"an unknown typology",
       CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
       V(0),
       D(DemandeApport(3, Math, 999999, C, GA_Cursus)),
       false,
       {}},
      {"a kind of no table",
       CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT,
       V(0),
       D(DemandeApport(3, Math, Cours, C, 7)),
       false,
       {}},
      {"cut short", CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT, V(0), D(Octets(16, 0)), false, {}},
  });
  // 10 + 10 = 20, on M's row.
  const uint32_t ApportM =
      PremierIdent(TableApportsMatiere, [](const TypeApportMatiere& A) { return A.Valeur == 20; });
  // The search goes by the value 20, which no other row has: Libre's is 3. Finding a row therefore
  // already proves the addition, and the kind checked next shows that it is a module's.
  ASSERT_NE(ApportM, 0u);
  EXPECT_EQ(LigneDIdent(TableApportsMatiere, TrouverApportMatiere, ApportM).Genre, GA_Module);
  // The part G1 gets one contribution per period on M's contribution and one on C's. They are
  // there to show which later change of typology removes the periods and which leaves them.
  ASSERT_TRUE(Executer(CM_CREER_RELATION_APPORT_PERIODE, 0, DemandePeriode(Partie, ApportM, 0, 0)));
  ASSERT_TRUE(
      Executer(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT, 0, DemandeApport(2, Physique, TD, C, GA_Cursus)));
  const uint32_t ApportC = IdentRepondu();
  ASSERT_TRUE(Executer(CM_CREER_RELATION_APPORT_PERIODE, 0, DemandePeriode(Partie, ApportC, 0, 0)));

  // A duplication by element skips a pair the target already has and answers true; the duplication
  // of one contribution is refused in that case. Going from "Cours" to "TD" removes M's period,
  // whereas "TD" to "TP" keeps C's, which therefore goes only with its contribution. Before the
  // deletions there are five rows, M's, Libre's, Neuf's, C's and D's; the four that follow take
  // C's, Libre's, D's as the last one of Physique, then M's.
  Derouler({
      {"M's to Libre, which has that pair",
       CM_DUPLIQUER_APPORTS_MATIERES,
       V(0),
       D(Octet(GA_Module) + Octets(3, 0) + LE32(M) + LE32(Libre)),
       true,
       {}},
      {"M's to Neuf: a module named by its identifier",
       CM_DUPLIQUER_APPORT_MATIERE,
       V(ApportM),
       D(LE32(Neuf)),
       true,
       {{PAM, Ins}}},
      {"Neuf's to M, which has it",
       CM_DUPLIQUER_APPORTS_MATIERES,
       V(0),
       D(Octet(GA_Module) + Octets(3, 0) + LE32(Neuf) + LE32(M)),
       true,
       {}},
      {"C's to D",
       CM_DUPLIQUER_APPORTS_MATIERES,
       V(0),
       D(Octet(GA_Cursus) + Octets(3, 0) + LE32(C) + LE32(D2)),
       true,
       {{PAM, Ins}}},
      {"C's again to D", CM_DUPLIQUER_APPORT_MATIERE, V(ApportC), D(LE32(D2)), false, {}},
      {"M's to an unknown module", CM_DUPLIQUER_APPORT_MATIERE, V(ApportM), D(LE32(999999)), false, {}},
      {"M's subject onto C's pair",
       CM_MODIFIER_APPORT_MATIERE,
       V(ApportM),
       D(LigneApport(20, Physique, GA_Module, M, TD)),
       false,
       {}},
      {"a missing subject",
       CM_MODIFIER_APPORT_MATIERE,
       V(ApportM),
       D(LigneApport(20, 999999, GA_Module, M, Cours)),
       false,
       {}},
      {"a missing typology",
       CM_MODIFIER_APPORT_MATIERE,
       V(ApportM),
       D(LigneApport(20, Math, GA_Module, M, 999999)),
       false,
       {}},
      {"its value alone",
       CM_MODIFIER_APPORT_MATIERE,
       V(ApportM),
       D(LigneApport(7, Math, GA_Module, M, Cours)),
       true,
       {{PAM, Mod}}},
      {"\"Cours\" to \"TD\": its periods go",
       CM_MODIFIER_APPORT_MATIERE,
       V(ApportM),
       D(LigneApport(7, Math, GA_Module, M, TD)),
       true,
       {{RAP, Sup}, {PAM, Mod}}},
      {"\"TD\" to \"TP\": C's periods stay",
       CM_MODIFIER_APPORT_MATIERE,
       V(ApportC),
       D(LigneApport(2, Physique, GA_Cursus, C, TP)),
       true,
       {{PAM, Mod}}},
      {"the key with another typology",
       CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE,
       V(0),
       D(DemandeApport(0, Physique, TD, C, GA_Cursus)),
       true,
       {}},
      {"the key with its typology",
       CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE,
       V(0),
       D(DemandeApport(0, Physique, TP, C, GA_Cursus)),
       true,
       {{RAP, Sup}, {PAM, Sup}}},
      {"the module's, by its identifier",
       CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE,
       V(0),
       D(Octet(GA_Module) + Octets(3, 0) + LE32(Libre)),
       true,
       {{PAM, Sup}}},
      {"of an unknown element",
       CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE,
       V(0),
       D(Octet(GA_Module) + Octets(3, 0) + LE32(999999)),
       false,
       {}},
      {"of Physique", CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE, V(0), D(LE32(Physique)), true, {{PAM, Sup}}},
      {"of an unknown subject", CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE, V(0), D(LE32(999999)), false, {}},
      {"one", CM_SUPPRIMER_APPORT_MATIERE, V(ApportM), D(), true, {{PAM, Sup}}},
      {"an unknown one", CM_SUPPRIMER_APPORT_MATIERE, V(999999), D(), false, {}},
  });
  EXPECT_EQ(TableApportsMatiere.NombreLignes(), 1);  // Neuf's
  // C may now take the pair Math and "Cours", refused at the start of the test, because M's
  // contribution has been deleted. With this one, D's and Neuf's, three rows are there for the
  // deletion of the whole table.
  ASSERT_TRUE(
      Executer(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT, 0, DemandeApport(1, Math, Cours, C, GA_Cursus)));
  ASSERT_TRUE(
      Executer(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT, 0, DemandeApport(1, Math, Cours, D2, GA_Cursus)));
  EXPECT_TRUE(Executer(CM_SUPPRIMER_TOUS_APPORTS_MATIERE, 0));
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{PAM, Sup}, {PAM, Sup}, {PAM, Sup}}));
}

// The contributions per period: "TD" given to a class goes to its parts of the first family that
// follow the class's cursus, none to the class; the same pair again replaces calendar and amount and
// keeps the mark; a calendar taken out keeps the rows; the deletions by row, resource, contribution.
TEST_F(TEssaiCommandesCursus, RelationsApportPeriode) {
  const int32_t RAP = CT_RAP;
  const uint32_t C = Creer(CM_CREER_CURSUS, LigneCursus("C", ""));
  const uint32_t Math = DeuxMatieres().first;
  const uint32_t TD = IdentTypologie("TD"), Cours = IdentTypologie("Cours");
  // Two contributions of the same cursus and subject, one per typology: the "TD" one is spread
  // over parts, and the "Cours" one stays with the class.
  ASSERT_TRUE(
      Executer(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT, 0, DemandeApport(4, Math, TD, C, GA_Cursus)));
  const uint32_t ApportTD = IdentRepondu();
  ASSERT_TRUE(
      Executer(CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT, 0, DemandeApport(4, Math, Cours, C, GA_Cursus)));
  const uint32_t ApportCours = IdentRepondu();
  ASSERT_TRUE(Executer(CM_CREER_CALENDRIER, 0, Chaine("Trim", 10)));
  const uint32_t Trim = IdentRepondu();
  const uint32_t Cur = NumeroDIdent(TableCursus, TrouverCursus, C);
  // The class and its part G1 follow C, and G2 is left out on purpose: that is what makes the
  // spreading of "TD" create a single row. The cursus is stored as a record number.
  ModifierRessource(Ressource("6e A"), [Cur](TypeRessource& R) { R.Cursus = Cur; });
  ModifierRessource(Ressource("6e A G1"), [Cur](TypeRessource& R) { R.Cursus = Cur; });
  const uint32_t Classe = IdentRessource("6e A"), G1 = IdentRessource("6e A G1"),
                 G2 = IdentRessource("6e A G2");
  ASSERT_NE(G2, 0u);

  // The first step creates the row of G1 yet expects false: the answer and the broadcasts are
  // checked separately. That row then changes three times: marked, with no calendar and an amount
  // of 0; then "Trim" and 9; then without its calendar. The last step modifies one row, because
  // the class's own row was created without a calendar.
  Derouler({
      {"\"TD\" to the class: G1 alone follows C",
       CM_CREER_RELATION_APPORT_PERIODE,
       V(0),
       D(DemandePeriode(Classe, ApportTD, Trim, 6)),
       false,
       {{RAP, Ins}}},
      {"\"Cours\" to the class itself",
       CM_CREER_RELATION_APPORT_PERIODE,
       V(0),
       D(DemandePeriode(Classe, ApportCours, 0, 0)),
       true,
       {{RAP, Ins}}},
      {"G1 marked",
       CM_CREER_RELATION_APPORT_PERIODE_COCHE,
       V(0),
       D(DemandePeriode(G1, ApportTD, 0, 0, 1)),
       true,
       {{RAP, Mod}}},
      {"G1 again: another amount",
       CM_CREER_RELATION_APPORT_PERIODE,
       V(0),
       D(DemandePeriode(G1, ApportTD, Trim, 9)),
       true,
       {{RAP, Mod}}},
      {"an unknown calendar",
       CM_CREER_RELATION_APPORT_PERIODE,
       V(0),
       D(DemandePeriode(G2, ApportTD, 999999, 1)),
       false,
       {}},
      {"an unknown contribution",
       CM_CREER_RELATION_APPORT_PERIODE_COCHE,
       V(0),
       D(DemandePeriode(G2, 999999, 0, 0, 1)),
       false,
       {}},
      {"cut short", CM_CREER_RELATION_APPORT_PERIODE, V(0), D(LE32(G2) + LE32(ApportTD)), false, {}},
      {"the calendar taken out",
       CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_CALENDRIER,
       V(0),
       D(LE32(Trim)),
       true,
       {{RAP, Mod}}},
  });
  // The predicate compares record numbers, since a contribution per period names its resource that
  // way; the requests above used the identifier. G1 has a single row, so the first match is the
  // one wanted.
  const TypeRelationApportPeriode Ligne = LigneDIdent(
      TableRelationsApportPeriode, TrouverRelationApportPeriode,
      PremierIdent(TableRelationsApportPeriode,
                   [&](const TypeRelationApportPeriode& R) { return R.Ressource == Ressource("6e A G1"); }));
  EXPECT_EQ(Ligne.Calendrier, 0u);
  // The amount was 9 before the calendar was taken out: it goes back to 0 with the calendar, while
  // the mark set two steps earlier remains.
  EXPECT_EQ(Ligne.Valeur, 0);
  EXPECT_EQ(Ligne.Coche, 1);

  ASSERT_TRUE(Executer(CM_CREER_RELATION_APPORT_PERIODE, 0, DemandePeriode(G2, ApportCours, 0, 0)));
  const uint32_t DeG2 = IdentRepondu();
  // Three rows exist here: G2's just created, the class's "Cours" and G1's "TD". The steps remove
  // one by its identifier, one through its resource and one through its contribution, which leaves
  // the table empty.
  Derouler({
      {"one row", CM_SUPPRIMER_RELATION_APPORT_PERIODE, V(DeG2), D(), true, {{RAP, Sup}}},
      {"an unknown row", CM_SUPPRIMER_RELATION_APPORT_PERIODE, V(999999), D(), false, {}},
      {"the class's",
       CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_RESSOURCE,
       V(0),
       D(LE32(Classe)),
       true,
       {{RAP, Sup}}},
      {"an unknown resource's",
       CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_RESSOURCE,
       V(0),
       D(LE32(999999)),
       false,
       {}},
      {"the \"TD\" contribution's",
       CM_SUPPRIMER_RELATION_APPORT_PERIODE_D_APPORT,
       V(0),
       D(LE32(ApportTD)),
       true,
       {{RAP, Sup}}},
  });
  EXPECT_EQ(TableRelationsApportPeriode.NombreLignes(), 0);
}

namespace {

// The links' invariant: the row (A, B) exists exactly when (B, A) does, with the same flag, A and B
// differing.
void VerifierInvariantLiens() {
  // The rows are copied before they are compared, so that the search for an inverse does not move
  // the table in the middle of the walk.
  std::vector<TypeLienPartie> Lignes;
  TRetourPosition Retour(TableLiensPartie);
  for (bool Ok = XiAllerAuPremier(TableLiensPartie.Magasin(), 0); Ok; Ok = XiAllerAuSuivant(TableLiensPartie.Magasin(), 0))
    Lignes.push_back(TableLiensPartie.Ligne());
  for (const TypeLienPartie& L : Lignes) {
    // A link from a resource to itself would be found as its own inverse with an equal flag, so
    // the search below would accept it. That case needs this separate check.
    EXPECT_NE(L.Ressource1, L.Ressource2);
    const auto Inverse = std::find_if(Lignes.begin(), Lignes.end(), [&](const TypeLienPartie& M) {
      return M.Ressource1 == L.Ressource2 && M.Ressource2 == L.Ressource1;
    });
    // The iterator is dereferenced on the next line, so a missing inverse must stop here. An
    // ASSERT returns from this function alone: the calling test goes on with its next step, and
    // the failure is still recorded.
    ASSERT_NE(Inverse, Lignes.end()) << L.Ressource1 << " -> " << L.Ressource2;
    EXPECT_EQ(Inverse->Obligatoire, L.Obligatoire);
  }
}

// The flag of the link between two resources, -1 when none.
int Lien(uint32_t A, uint32_t B) {
  // LienPartieExiste writes the flag through its last argument. The result has three values: 1 for
  // a mandatory link, 0 for an optional one, -1 for none, so a test can tell a link turned
  // optional from a link deleted. A and B are record numbers, unlike the identifiers sent in
  // requests.
  uint8_t Obligatoire = 0;
  return LienPartieExiste(A, B, Obligatoire) ? Obligatoire : -1;
}

int32_t EffectifCalculeDe(uint32_t Ressource) {
  // Reads the headcount stored in the row; it does not count the students. The tests compare it
  // before and after a command to check that the command kept it up to date. An unknown record
  // gives -1, which a headcount is not.
  TRetourPosition Retour(TableRessources);
  return XiAllerA(TableRessources.Magasin(), Ressource) ? TableRessources.Ligne().EffectifCalcule : -1;
}

TypeEleve LigneDeEleve(uint32_t Ident) {
  // Gives a copy, so the row read is the one at the time of the call: a test must call it again
  // after another command. An unknown student gives a row of zeros, in which a reference looks
  // cleared.
  TRetourPosition Retour(TableEleves);
  return TrouverEleve(Ident) ? TableEleves.Ligne() : TypeEleve{};
}

// The parameter Octet hides the function of that name, so the flag is written as Octets{Octet}.
// The request is 4 + 4 + 1 + 3 = 12 bytes; two identifiers alone are 8 and are refused as cut
// short.
Octets Paire(uint32_t A, uint32_t B, uint8_t Octet) { return LE32(A) + LE32(B) + Octets{Octet} + Octets(3, 0); }

}  // namespace

// The students' codes: creation and its duplicate, names cut to 25, the owner's case rules, the
// identifier's uniqueness (the student itself included), a reference to no row clearing the field,
// the set forms, rights-free unknown rows and truncated requests refused.
TEST_F(TEssaiCommandesTables, Eleves) {
  const int32_t ELE = CT_ELE;
  // Builds the creation row of a student: two names of 26 bytes each make 52, the padding brings
  // them to 56, and the date takes the last eight, 64 in all. The step that sends 60 bytes is cut
  // inside the date.
  const auto Creation = [](std::string_view Nom, std::string_view Prenom, double Date) {
    Octets R = Chaine(Nom, 25) + Chaine(Prenom, 25);
    R.resize(56, 0);
    uint8_t D[8];
    // The date is a floating-point number; bit_cast takes its 64 bits unchanged so they can be
    // written in little-endian order. A plain conversion to an integer would change the value's
    // representation.
    EcrireLE<uint64_t>(D, std::bit_cast<uint64_t>(Date));
    return R + Octets(D, D + 8);
  };
  ASSERT_TRUE(Executer(CM_CREER_ELEVE, 0, Creation("Dupont", "Jean", 40000)));
  const uint32_t Jean = IdentRepondu();
  ASSERT_NE(Jean, 0u);
  const uint32_t Autre = static_cast<uint32_t>(IdentsEleves()[0]);
  const std::string Long(30, 'N');
  // Names and date together make the duplicate: the same names with the date 40001 are accepted.
  // An identifier is compared without case, and the student's own row counts, which is why "id-1"
  // is refused to Jean himself, while the empty identifier is accepted. In the sets, the unknown
  // identifier 999999 is passed over and the known student is still changed.
  Derouler({
      {"the same names and date", CM_CREER_ELEVE, V(0), D(Creation("Dupont", "Jean", 40000)), false, {}},
      {"the same names, another date", CM_CREER_ELEVE, V(0), D(Creation("Dupont", "Jean", 40001)), true,
       {{ELE, Ins}}},
      {"a creation cut short", CM_CREER_ELEVE, V(0), D(Octets(60, 1)), false, {}},
      {"a name of 30 characters", CM_MODIFIER_NOM_ELEVE, V(Jean), D(Chaine(Long, 30)), true, {{ELE, Mod}}},
      {"an owner in lower case", CM_MODIFIER_PROPRIETAIRE_ELEVE, V(Jean), D(Chaine("abc", 3)), true, {{ELE, Mod}}},
      {"an identifier", CM_MODIFIER_IDENTIFIANT_ELEVE, V(Jean), D(Chaine("ID-1", 80)), true, {{ELE, Mod}}},
      {"its own identifier in another case", CM_MODIFIER_IDENTIFIANT_ELEVE, V(Jean), D(Chaine("id-1", 80)), false, {}},
      {"another's identifier", CM_MODIFIER_IDENTIFIANT_ELEVE, V(Autre), D(Chaine("Id-1", 80)), false, {}},
      {"an empty identifier", CM_MODIFIER_IDENTIFIANT_ELEVE, V(Autre), D(Chaine("", 80)), true, {{ELE, Mod}}},
      {"a place of birth that is no place", CM_MODIFIER_LIEU_ELEVE, V(Jean), D(LE32(999999)), true, {{ELE, Mod}}},
      {"a byte", CM_MODIFIER_SEXE_ELEVE, V(Jean), D(Octet(2)), true, {{ELE, Mod}}},
      {"a byte missing", CM_MODIFIER_REDOUBLANT_ELEVE, V(Jean), D(), false, {}},
      {"an unknown student", CM_MODIFIER_PRENOM_ELEVE, V(999999), D(Chaine("X", 25)), false, {}},
      {"the owner of a set, as given", CM_MODIFIER_PROPRIO_DU_TABLEAU_ELEVE, V(0),
       [&] { return Chaine("xyz", 3) + EnsembleValeurs({Jean, 999999}); }, true, {{ELE, Mod}}},
      {"an empty set", CM_EFFACER_IDENTIFIANT_TABLEAU_ELEVE, V(0), D(EnsembleValeurs({})), true, {}},
      {"the identifiers of a set", CM_EFFACER_IDENTIFIANT_TABLEAU_ELEVE, V(0), [&] { return EnsembleValeurs({Jean}); },
       true, {{ELE, Mod}}},
      {"a code without operation", 0x802A0215, V(Jean), D(), false, {}},
  });
  // The row is read once after the steps and shows their accumulated effect: the name of 30
  // characters kept to 25, the identifier erased by the set form, and the place of birth at 0
  // after a reference that matched no row.
  const TypeEleve E = LigneDeEleve(Jean);
  EXPECT_EQ(VueChaineCourte(E.Nom), std::string(25, 'N'));
  EXPECT_EQ(VueChaineCourte(E.Proprietaire), "xyz");
  EXPECT_EQ(VueChaineCourte(E.Identifiant), "");
  EXPECT_EQ(E.LieuNaissance, 0u);
  EXPECT_EQ(E.Sexe, 2);
  // Run again on its own because the set form has since replaced the owner with "xyz". The two
  // commands treat case differently: the one for a single student stores "abc" as "ABC", the one
  // for a set stores the text as it was sent.
  ASSERT_TRUE(Executer(CM_MODIFIER_PROPRIETAIRE_ELEVE, Jean, Chaine("abc", 3)));
  EXPECT_EQ(VueChaineCourte(LigneDeEleve(Jean).Proprietaire), "ABC");
  EXPECT_TRUE(Executer(CM_SUPPRIMER_ELEVE, Jean, Octet(0)));
  EXPECT_EQ(Ordres(), (std::vector<TypeOrdreAttendu>{{ELE, Sup}}));
  EXPECT_FALSE(Executer(CM_SUPPRIMER_ELEVE, Jean, Octet(0)));
}

// A student's deletion takes his memberships first, each headcount dropping; the deletion by set
// answers the students it deleted, not the row current before the request.
TEST_F(TEssaiCommandesTables, SuppressionsDEleves) {
  const std::vector<int64_t> Eleves = IdentsEleves();
  // Students 0 and 2 are deleted, student 3 is made the current row, and student 1 serves for the
  // last check.
  ASSERT_GE(Eleves.size(), 4u);
  const uint32_t A = Ressource("6e A"), AG1 = Ressource("6e A G1"), AG2 = Ressource("6e A G2");
  // The counts are taken before the commands, so the checks are on differences and do not depend
  // on how many students the unit base holds.
  const int32_t EffA = EffectifCalculeDe(A), EffG1 = EffectifCalculeDe(AG1), EffG2 = EffectifCalculeDe(AG2);
  const int32_t Appartenances = TableRelationsRessourceEleve.NombreLignes();
  // Student 0 is in "6e A" and "6e A G1", student 2 in "6e A" and "6e A G2".
  ASSERT_TRUE(Executer(CM_SUPPRIMER_ELEVE, static_cast<uint32_t>(Eleves[0]), Octet(0)));
  EXPECT_EQ(TableRelationsRessourceEleve.NombreLignes(), Appartenances - 2);
  EXPECT_EQ(EffectifCalculeDe(A), EffA - 1);
  EXPECT_EQ(EffectifCalculeDe(AG1), EffG1 - 1);
  const std::vector<TypeOrdreAttendu> O = Ordres();
  // The list is not compared whole: what matters is that both memberships are removed and that the
  // student's own deletion closes the list, after the rows that name him.
  EXPECT_EQ(std::count(O.begin(), O.end(), TypeOrdreAttendu{CT_RRE, Sup}), 2);
  EXPECT_EQ(O.back(), (TypeOrdreAttendu{CT_ELE, Sup}));

  // The current row before the request is another student: the answer names only those deleted.
  { TrouverEleve(static_cast<uint32_t>(Eleves[3])); }
  // The command returns false because of the unknown identifier, yet it deletes the known student
  // and answers status 1 with him alone. The return value and the answer therefore have to be
  // checked separately.
  EXPECT_FALSE(Executer(CM_SUPPRIMER_ELEVES_DU_TABLEAU, 0, EnsembleValeurs({Eleves[2], 999999})));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, EnsembleValeurs({Eleves[2]}));
  // Two fewer than at the start: students 0 and 2 were both in "6e A". The part G2 loses only
  // student 2.
  EXPECT_EQ(EffectifCalculeDe(A), EffA - 2);
  EXPECT_EQ(EffectifCalculeDe(AG2), EffG2 - 1);
  EXPECT_TRUE(Executer(CM_SUPPRIMER_ELEVES_DU_TABLEAU, 0, EnsembleValeurs({})));
  EXPECT_TRUE(Serveur.Reponses.empty());

  // A membership of a teacher would be refused at the next load: it is refused at once.
  TRetourPosition Retour(TableEleves);
  // Called directly with record numbers, which ChercherEleve gives from the identifier. The guard
  // above puts TableEleves back at the end of the test.
  EXPECT_FALSE(CreerRelationRessourceEleve(Ressource("PR001"), ChercherEleve(static_cast<uint32_t>(Eleves[1]))));
}

// Deleting a place, a country or an admission mode clears the students' references to it through
// their own operations, the town included.
TEST_F(TEssaiCommandesTables, ReferencesDesElevesEffacees) {
  const std::vector<int64_t> Eleves = IdentsEleves();
  ASSERT_TRUE(Executer(CM_CREER_LIEU, 0, Chaine("Lyon", 30)));
  const uint32_t Lyon = IdentRepondu();
  ASSERT_TRUE(Executer(CM_CREER_PAYS, 0, Chaine("FRA", 3) + Chaine("France", 30) + Chaine("Fr", 30)));
  const uint32_t France = IdentRepondu();
  ASSERT_TRUE(Executer(CM_CREER_MODALITE, 0, Chaine("Concours", 60)));
  const uint32_t Concours = IdentRepondu();
  const uint32_t E0 = static_cast<uint32_t>(Eleves[0]), E1 = static_cast<uint32_t>(Eleves[1]);
  // Lyon is named by two students through two different fields, the town of one and the place of
  // birth of the other, so its deletion has to clear both fields.
  ASSERT_TRUE(Executer(CM_MODIFIER_VILLE_ELEVE, E0, LE32(Lyon)));
  ASSERT_TRUE(Executer(CM_MODIFIER_LIEU_ELEVE, E1, LE32(Lyon)));
  ASSERT_TRUE(Executer(CM_MODIFIER_PAYS_ELEVE, E1, LE32(France)));
  ASSERT_TRUE(Executer(CM_MODIFIER_MODALITEADMISSION_ELEVE, E0, LE32(Concours)));
  // The reference must be set before the deletion: otherwise the zeros checked at the end would
  // prove nothing.
  ASSERT_NE(LigneDeEleve(E0).Ville, 0u);

  const int32_t ELE = CT_ELE, LIE = CT_LIE, PAY = CT_PAY, MAD = CT_MAD;
  // The students' rows are broadcast before the deletion of the row they name, so a client that
  // applies the orders one by one does not hold a reference to a missing row.
  Derouler({
      {"a place: the place of birth, then the town", CM_SUPPRIMER_LIEU, V(Lyon), D(), true,
       {{ELE, Mod}, {ELE, Mod}, {LIE, Sup}}},
      {"a country", CM_SUPPRIMER_PAYS, V(France), D(), true, {{ELE, Mod}, {PAY, Sup}}},
      {"an admission mode", CM_SUPPRIMER_MODALITE, V(Concours), D(), true, {{ELE, Mod}, {MAD, Sup}}},
  });
  EXPECT_EQ(LigneDeEleve(E0).Ville, 0u);
  EXPECT_EQ(LigneDeEleve(E0).ModaliteAdmission, 0u);
  EXPECT_EQ(LigneDeEleve(E1).LieuNaissance, 0u);
  EXPECT_EQ(LigneDeEleve(E1).Pays, 0u);
}

// The links between parts: a class and its part, two classes of one group refused; a link made
// mandatory, left by an optional-only deletion, turned optional, made mandatory again, deleted; the
// set forms. The invariant holds after every step.
TEST_F(TEssaiCommandesTables, LiensPartie) {
  const uint32_t A = IdentRessource("6e A"), B = IdentRessource("6e B"), AG1 = IdentRessource("6e A G1"),
                 AG2 = IdentRessource("6e A G2"), BG2 = IdentRessource("6e B G2");
  // Checks the starting condition: the main link of this test, between parts of two classes, has
  // to be allowed by the base. The test uses record numbers here and identifiers in the requests.
  ASSERT_EQ(CompatibiliteLienPartie(Ressource("6e A G2"), Ressource("6e B G2")), CL_Compatibles);
  const int32_t LPP = CT_LPP;
  // A link is stored as two rows, one in each direction, so a change shows as two broadcasts.
  // Asking for an optional link where a mandatory one exists changes nothing, even with the pair
  // reversed; asking for a mandatory one where it is optional raises it. The byte 0 in a deletion
  // spares mandatory links. The deletion of a resource's links expects false although both rows
  // go.
  const std::vector<TypePas> Pas = {
      {"a class and its part", CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, V(0), D(Paire(A, AG1, 1)), false, {}},
      {"two classes of one group", CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, V(0), D(Paire(A, B, 0)), false, {}},
      {"an unknown resource", CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, V(0), D(Paire(AG2, 999999, 0)), false, {}},
      {"a pair cut short", CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, V(0), D(LE32(AG2) + LE32(BG2)), false, {}},
      {"a mandatory link", CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, V(0), D(Paire(AG2, BG2, 1)), true,
       {{LPP, Ins}, {LPP, Ins}}},
      {"the same, optional: nothing", CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, V(0), D(Paire(BG2, AG2, 0)), true,
       {}},
      {"an optional-only deletion leaves it", CM_SUPPRIMER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, V(0),
       D(Paire(AG2, BG2, 0)), true, {}},
      {"turned optional", CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE, V(0), D(Paire(AG2, BG2, 0)), true,
       {{LPP, Mod}, {LPP, Mod}}},
      {"already optional", CM_MODIFIER_OBLIGATOIRE_LIENSPARTIESDECLASSE, V(0), D(Paire(AG2, BG2, 0)), false, {}},
      {"asked mandatory again", CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, V(0), D(Paire(AG2, BG2, 1)), true,
       {{LPP, Mod}, {LPP, Mod}}},
      {"every link optional", CM_CHANGER_LIENS_OBLIGATOIRES_EN_FACULTATIFS, V(0), D(), true, {{LPP, Mod}, {LPP, Mod}}},
      {"a name without operation", CM_SUPPRIMER_TOUS_LIENS_PARTIE, V(0), D(), false, {}},
      {"the links of a resource", CM_SUPPRIMER_LIENS_PARTIES_DE_RESSOURCE, V(AG2), D(), false,
       {{LPP, Sup}, {LPP, Sup}}},
      {"the links to a set", CM_CREER_LIENS_PARTIE_ENTRE_RESSOURCE_ET_TABLEAU, V(AG2), D(EnsembleValeurs({BG2, 999999})),
       true, {{LPP, Ins}, {LPP, Ins}}},
      {"the links to a set deleted", CM_SUPPRIMER_LIENS_PARTIES_ENTRE_RESSOURCE_ET_TABLEAU, V(AG2),
       D(Octet(1) + EnsembleValeurs({BG2})), true, {{LPP, Sup}, {LPP, Sup}}},
  };
  // The steps are run one at a time, not as a single list, so that the invariant can be checked
  // between them. A step that left one direction without the other would otherwise be hidden by a
  // later deletion.
  for (const TypePas& P : Pas) {
    Derouler({P});
    SCOPED_TRACE(P.Quoi);
    VerifierInvariantLiens();
    // The set holds one part that exists and one unknown identifier. The answer is the number 1 in
    // four bytes, not a set, which would have a count and then its values.
    if (P.Code == CM_CREER_LIENS_PARTIE_ENTRE_RESSOURCE_ET_TABLEAU) {
      ASSERT_EQ(Serveur.Reponses.size(), 1u);
      EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(1));
    }
  }
  EXPECT_EQ(TableLiensPartie.NombreLignes(), 0);
}

// Memberships: a student of one part joins another part of his class that links by students, which
// links the two by a mandatory link; leaving it turns the link optional (SupprimerLiens 0) or deletes
// it (1); leaving the class leaves its parts, each headcount dropping, the group's too; the class set
// with class 0. And the general parameters' switches: managing by students recounts the groups, and
// switched off deletes the links between parts of different classes.
TEST_F(TEssaiCommandesTables, AppartenancesEtLiens) {
  const std::vector<int64_t> Eleves = IdentsEleves();
  const uint32_t B = Ressource("6e B"), BG1 = Ressource("6e B G1"), BG2 = Ressource("6e B G2"),
                 AG2 = Ressource("6e A G2"), Latin = Ressource("LATIN");
  const uint32_t IdentB = IdentRessource("6e B"), IdentBG2 = IdentRessource("6e B G2");
  // Student 1 is in "6e B" and "6e B G1".
  const int64_t E1 = Eleves[1];
  // Both switches come before the counts are read, since managing by students recounts the groups.
  // Taking EffLatin earlier would compare the later values with a figure that may be out of date.
  ASSERT_TRUE(Executer(CM_MODIFIER_GESTIONPARELEVES, 0, Octet(1)));
  ASSERT_TRUE(Executer(CM_MODIFIER_GESTIONEFFECTIF, 0, Octet(1)));
  const int32_t EffB = EffectifCalculeDe(B), EffBG1 = EffectifCalculeDe(BG1), EffBG2 = EffectifCalculeDe(BG2);
  const int32_t EffLatin = EffectifCalculeDe(Latin);
  // The group LATIN gathers both classes, so its count is the sum of theirs, and a student who
  // leaves "6e B" must also be missing from the group.
  EXPECT_EQ(EffLatin, EffectifCalculeDe(Ressource("6e A")) + EffB);

  // The request is the resource's identifier, four zero bytes and the set of students. It is run
  // three times in this test, the second time as a duplicate.
  const auto Ajouter = [&] {
    return Executer(CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES, 0, LE32(IdentBG2) + LE32(0) + EnsembleValeurs({E1}));
  };
  EXPECT_TRUE(Ajouter());
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, EnsembleValeurs({E1}));
  EXPECT_EQ(EffectifCalculeDe(BG2), EffBG2 + 1);
  // Student 1 was already in G1 of the same class: being in both parts is what creates the link,
  // and it is mandatory, hence 1 and not 0.
  EXPECT_EQ(Lien(BG1, BG2), 1);
  VerifierInvariantLiens();
  EXPECT_FALSE(Ajouter());  // a second time: nothing
  EXPECT_EQ(EffectifCalculeDe(BG2), EffBG2 + 1);

  EXPECT_FALSE(Executer(CM_SUPPRIMER_RELATIONRESSOURCEELEVE_TABLEAU_ELEVE, 0,
                        Octets(4, 0) + LE32(IdentBG2) + EnsembleValeurs({E1})));
  // The command returned false, but its effect is complete: the student has left the part, the
  // count is back to its start, and the link remains as optional because the request did not ask
  // for its deletion.
  EXPECT_EQ(Lien(BG1, BG2), 0);
  EXPECT_EQ(EffectifCalculeDe(BG2), EffBG2);
  VerifierInvariantLiens();

  EXPECT_TRUE(Ajouter());
  EXPECT_EQ(Lien(BG1, BG2), 1);
  // The deletion of one membership takes the identifier of its row. AppartenanceDe gives its
  // record number from the kind of resource, the part and the student, and the identifier is read
  // from there.
  const uint32_t Appartenance = [&] {
    TRetourPosition Retour(TableRelationsRessourceEleve);
    const uint32_t N = AppartenanceDe(GR_Partie, BG2, ChercherEleve(static_cast<uint32_t>(E1)));
    return XiAllerA(TableRelationsRessourceEleve.Magasin(), N)
               ? static_cast<uint32_t>(TableRelationsRessourceEleve.Ligne().Ident)
               : 0;
  }();
  ASSERT_NE(Appartenance, 0u);
  // The second byte asks for the link to be deleted, so the pair has no link at all afterwards,
  // where the previous removal left an optional one.
  EXPECT_TRUE(Executer(CM_SUPPRIMER_RELATIONRESSOURCEELEVE, Appartenance, Octets{0, 1}));
  EXPECT_EQ(Lien(BG1, BG2), -1);
  VerifierInvariantLiens();
  EXPECT_FALSE(Executer(CM_SUPPRIMER_RELATIONRESSOURCEELEVE, Appartenance, Octets{0}));  // cut short

  // Class 0: the student leaves "6e B" and "6e B G1"; the group LATIN counts one fewer.
  EXPECT_TRUE(Executer(CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES, 0, LE32(0) + EnsembleValeurs({E1})));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, EnsembleValeurs({E1}));
  EXPECT_EQ(EffectifCalculeDe(B), EffB - 1);
  EXPECT_EQ(EffectifCalculeDe(BG1), EffBG1 - 1);
  EXPECT_EQ(EffectifCalculeDe(Latin), EffLatin - 1);
  // Without a class now: left out of the answer.
  EXPECT_TRUE(Executer(CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES, 0, LE32(0) + EnsembleValeurs({E1})));
  // The same command succeeds twice, but the second answer is empty: the student had no class to
  // leave. The answer lists the students changed, not the ones asked for.
  EXPECT_EQ(Serveur.Reponses[0].Donnees, EnsembleValeurs({}));
  EXPECT_TRUE(Executer(CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES, 0, LE32(IdentB) + EnsembleValeurs({E1})));
  EXPECT_EQ(Serveur.Reponses[0].Donnees, EnsembleValeurs({E1}));
  // Putting the student back in the class restores the group's count too. He is not put back in
  // the part G1, so from here on he has one membership in "6e B" alone.
  EXPECT_EQ(EffectifCalculeDe(Latin), EffLatin);

  // The two-sets form: each length must be its set's.
  const Octets Eleve1 = EnsembleValeurs({E1}), Ressources = EnsembleValeurs({IdentB});
  EXPECT_FALSE(Executer(CM_SUPPRIMER_RELATIONS_TABELEVES_TABRESSOURCES, 0,
                        Octet(0) + LE32(Eleve1.size() + 4) + Eleve1 + LE32(0) + LE32(Ressources.size()) + Ressources));
  EXPECT_EQ(EffectifCalculeDe(B), EffB);
  EXPECT_TRUE(Executer(CM_SUPPRIMER_RELATIONS_TABELEVES_TABRESSOURCES, 0,
                       Octet(0) + LE32(Eleve1.size()) + Eleve1 + LE32(Ressources.size()) + Ressources));
  EXPECT_EQ(EffectifCalculeDe(B), EffB - 1);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  // The answer repeats the layout of the request. The second set comes back empty, and its length
  // is 4, the size of its count alone.
  EXPECT_EQ(Serveur.Reponses[0].Donnees, Octet(0) + LE32(Eleve1.size()) + Eleve1 + LE32(4) + EnsembleValeurs({}));

  // Switched off, managing by students deletes the links between parts of different classes.
  ASSERT_TRUE(CreerLienPartie(AG2, BG2, 0));
  // One link joins parts of two classes, the other two parts of "6e B". Both are optional when the
  // switch goes off, so what separates them is whether the classes differ. The two broadcast
  // deletions are the two directions of the first link.
  ASSERT_TRUE(CreerLienPartie(BG1, BG2, 0));
  EXPECT_TRUE(Executer(CM_MODIFIER_GESTIONPARELEVES, 0, Octet(0)));
  EXPECT_EQ(Lien(AG2, BG2), -1);
  EXPECT_EQ(Lien(BG1, BG2), 0);
  VerifierInvariantLiens();
  const std::vector<TypeOrdreAttendu> O = Ordres();
  EXPECT_EQ(std::count(O.begin(), O.end(), TypeOrdreAttendu{CT_LPP, Sup}), 2);
}

// Links made mandatory again where the parts of a class that links by students share one; a student
// refused in a part that shares a group with his own: no membership, no link, the set answered all
// the same.
TEST_F(TEssaiCommandesTables, LiensObligatoiresEtGroupeCommun) {
  const std::vector<int64_t> Eleves = IdentsEleves();
  const uint32_t AG1 = Ressource("6e A G1"), AG2 = Ressource("6e A G2"), BG1 = Ressource("6e B G1"),
                 BG2 = Ressource("6e B G2");
  // Student 1 is in "6e B G1"; joining G2 as well gives the two parts a student in common, which
  // is the condition for their link to be made mandatory again in the steps.
  ASSERT_TRUE(Executer(CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES, 0,
                       LE32(IdentRessource("6e B G2")) + LE32(0) + EnsembleValeurs({Eleves[1]})));
  ASSERT_EQ(Lien(BG1, BG2), 1);
  const int32_t LPP = CT_LPP;
  // The first step removes the mandatory flag in both directions. The second finds the shared
  // student and sets it again; the third finds no optional link of that sort left, so it succeeds
  // without a broadcast.
  Derouler({
      {"every link optional", CM_CHANGER_LIENS_OBLIGATOIRES_EN_FACULTATIFS, V(0), D(), true, {{LPP, Mod}, {LPP, Mod}}},
      {"the shared students make it mandatory", CM_CHANGER_LIENS_FACULTATIFS_EN_OBLIGATOIRES, V(0), D(), true,
       {{LPP, Mod}, {LPP, Mod}}},
      {"nothing left to make mandatory", CM_CHANGER_LIENS_FACULTATIFS_EN_OBLIGATOIRES, V(0), D(), true, {}},
  });
  VerifierInvariantLiens();

  // Prepares the conflict: the new group contains both parts of "6e A", so a student in both would
  // be in the same group twice. The relations are created directly, with record numbers.
  const uint32_t Groupe = NouvelleRessource(GR_Groupe, "GRP");
  ASSERT_NE(Groupe, 0u);
  ASSERT_TRUE(CreerRelationRessources(Groupe, AG1));
  ASSERT_TRUE(CreerRelationRessources(Groupe, AG2));
  const int32_t Appartenances = TableRelationsRessourceEleve.NombreLignes();
  // Student 0 is in "6e A G1".
  EXPECT_FALSE(Executer(CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES, 0,
                        LE32(IdentRessource("6e A G2")) + LE32(0) + EnsembleValeurs({Eleves[0]})));
  EXPECT_TRUE(Ordres().empty());
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  // The answer holds the student although he was refused, so it cannot serve as proof of a
  // membership. The return value, the lack of broadcasts and the number of rows show that nothing
  // was created.
  EXPECT_EQ(Serveur.Reponses[0].Donnees, EnsembleValeurs({Eleves[0]}));
  EXPECT_EQ(TableRelationsRessourceEleve.NombreLignes(), Appartenances);
  EXPECT_EQ(Lien(AG1, AG2), -1);
  // Nor may the two be linked by hand.
  EXPECT_FALSE(Executer(CM_CREER_LIENS_PARTIE_ENTRE_LES_RESSOURCES, 0,
                        Paire(IdentRessource("6e A G1"), IdentRessource("6e A G2"), 0)));
}

namespace {

// A user who may neither create, change nor delete students.
class TDroitsSansEleves final : public TDroitsServeur {
 public:
  bool PeutCreerEleve() override { return false; }
  bool PeutModifierEleve() override { return false; }
  bool PeutSupprimerEleve() override { return false; }
};

}  // namespace

// Without the rights on students, the students' family changes nothing, pushes nothing and answers
// nothing; the memberships' family tests no right.
TEST_F(TEssaiCommandesTables, ElevesSansDroits) {
  TDroitsSansEleves Droits;
  // What is registered is the address of Droits, a local of this test, so the former rights have
  // to be put back before the end. The checks in between are EXPECT, which do not leave the
  // function on failure.
  IDroitsRequete* const Avant = EnregistrerDroitsRequete(&Droits);
  const std::vector<int64_t> Eleves = IdentsEleves();
  const uint32_t E0 = static_cast<uint32_t>(Eleves[0]);
  // The requests are complete, so that the refusals come from the rights and not from the lengths:
  // the creation, for instance, has 26 + 26 + 12 = 64 bytes, the full row of a student.
  Derouler({
      {"a creation", CM_CREER_ELEVE, V(0), D(Chaine("X", 25) + Chaine("Y", 25) + Octets(12, 0)), false, {}},
      {"a name", CM_MODIFIER_NOM_ELEVE, V(E0), D(Chaine("X", 25)), false, {}},
      {"an identifier", CM_MODIFIER_IDENTIFIANT_ELEVE, V(E0), D(Chaine("X", 80)), false, {}},
      {"the owners of a set", CM_MODIFIER_PROPRIO_DU_TABLEAU_ELEVE, V(0), [&] { return Chaine("ab", 3) + EnsembleValeurs({E0}); },
       false, {}},
      {"a deletion", CM_SUPPRIMER_ELEVE, V(E0), D(Octet(0)), false, {}},
      {"every student", CM_SUPPRIMER_TOUS_LES_ELEVES, V(0), D(Octet(0)), false, {}},
      {"a set", CM_SUPPRIMER_ELEVES_DU_TABLEAU, V(0), [&] { return EnsembleValeurs({E0}); }, false, {}},
  });
  // Looks at the last step, the deletion of a set: for lack of the right, the command sends no
  // answer, not even one with status 0 as a refused creation of a reference row does.
  EXPECT_TRUE(Serveur.Reponses.empty());
  // The same student and the same rights: leaving the class goes through and is broadcast, which
  // shows that the refusals above do not extend to the memberships.
  EXPECT_TRUE(Executer(CM_MODIFIER_DIPLOME_DU_TABLEAU_ELEVES, 0, LE32(0) + EnsembleValeurs({Eleves[0]})));
  EXPECT_FALSE(Ordres().empty());
  EnregistrerDroitsRequete(Avant);
}
