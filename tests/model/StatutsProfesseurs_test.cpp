#include "model/tables/StatutsProfesseurs.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/ChampsDisque.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_statuts_professeurs {

using namespace essai_tables;

namespace {

struct TypeVue {
  int32_t Ident;
  std::string Nom;
  int32_t Quotite, T1, ForfaitT2, T3;
  uint8_t ParDefaut;
  int32_t QuotiteHebdo;
  TypeDomaineHebdomadaire Domaine;
  bool operator==(const TypeVue& A) const {
    return Ident == A.Ident && Nom == A.Nom && Quotite == A.Quotite && T1 == A.T1 && ForfaitT2 == A.ForfaitT2 &&
           T3 == A.T3 && ParDefaut == A.ParDefaut && QuotiteHebdo == A.QuotiteHebdo &&
           TMethodesDomaine::ComparerDomaines(Domaine, A.Domaine) == 0;
  }
};

class TEssaiStatuts : public TEssaiTablesReference {
 protected:
  static std::vector<TypeVue> Statuts() {
    return Vues(TableStatutsProfesseurs, [](const TypeStatutProfesseur& S) {
      return TypeVue{S.Ident, std::string(VueChaineCourte(S.Nom, LongueurNomStatut)), S.Quotite, S.T1, S.ForfaitT2, S.T3,
                     S.ParDefaut, S.QuotiteHebdo, S.DomaineApplication};
    });
  }
};

constexpr int32_t S = TailleLigneStatutProfesseur;
const TypeDomaineHebdomadaire Semaines1a41 = TypeDomaineHebdomadaire::Semaines(1, 41);

// A disk row.
Octets Ligne(std::string_view Nom, int32_t Quotite, int32_t T1, int32_t T3, int32_t ForfaitT2 = 0,
             uint8_t ParDefaut = 0, Octets Domaine = Octets(7, 0)) {
  return Chaine(Nom, LongueurNomStatut) + Octets{0} + LE32(Quotite) + LE32(T1) + LE32(ForfaitT2) +
         LE32(T3) + Octets{ParDefaut, 0, 0, 0} + LE32(3000) + LE32(0) + LE32(0) + Domaine + Octets{0};
}

}  // namespace

// A new base: the six statuses with their figures, weeks 1 to 41 and 3500 a week; "PEG" is the
// default, nearest to 4887 and first among equals; a second load adds nothing.
TEST_F(TEssaiStatuts, UneNouvelleBaseALesSixStatutsEtPEGParDefaut) {
  Charger();
  std::vector<TypeVue> Attendu;
  int32_t Slot = 0;
  for (const TypeStatutParDefaut& D : StatutsParDefaut)
    Attendu.push_back({++Slot * S, std::string(D.Nom), D.Quotite, D.T1, 0, D.T3, Slot == 1, 3500, Semaines1a41});
  EXPECT_EQ(Statuts(), Attendu);
  ASSERT_TRUE(TrouverStatutProfesseurParDefaut());
  EXPECT_EQ(TableStatutsProfesseurs.NumeroCourant(), 1u);

  Charger();
  EXPECT_EQ(Statuts(), Attendu);
  EXPECT_TRUE(Ordres(CT_STP).empty());
}

// The file's rows: an empty domain reads as weeks 1 to 41, bits 0 and 53 to 55 are dropped; a name
// equal to another but for case is refused; a default already there stays the only one.
TEST_F(TEssaiStatuts, LaLectureBorneLesSemainesEtGardeLeStatutParDefautDuFichier) {
  EcrireTable(".STP", S,
              {Ligne("Vacataire", 1000, 500, 0, 0, 1), Ligne("Certifie", 143500, 84000, 18450, 0, 0,
                                                              Octets{0xFF, 0, 0, 0, 0, 0, 0xFF}),
               Ligne("CERTIFIE", 1, 1, 1)});
  Charger();
  const std::vector<TypeVue> Lues = Statuts();
  ASSERT_EQ(Lues.size(), 8u);
  EXPECT_EQ(Lues[0], (TypeVue{S, "Vacataire", 1000, 500, 0, 0, 1, 3000, Semaines1a41}));
  EXPECT_EQ(Lues[1].Domaine.Octets[0], 0xFE);
  EXPECT_EQ(Lues[1].Domaine.Octets[6], 0x1F);
  EXPECT_EQ(DescripteurTable(CT_STP + 1)->EmplacementsRefuses.Nombre, 1);
  int32_t Defauts = 0;
  for (const TypeVue& V : Lues) Defauts += V.ParDefaut;
  EXPECT_EQ(Defauts, 1);

  Charger();
  EXPECT_EQ(Statuts(), Lues);
}

// Derived values on the current row: the T2 part, its ratio to T1, and a value scaled by it rounded
// halves to even; figures at the ends of the integers neither overflow nor leave the integers.
TEST_F(TEssaiStatuts, ValeursDeriveesDuStatutCourant) {
  EcrireTable(".STP", S,
              {Ligne("Defaut", 143500, 84000, 18450), Ligne("Sans T1", 1000, 0, 0), Ligne("Moitie", 3, 2, 0),
               Ligne("Extreme", INT32_MAX, 1, INT32_MIN, INT32_MIN)});
  CreationBaseEnCours = true;
  Charger();
  struct Cas {
    uint32_t Enregistrement;
    int32_t Valeur;
    int64_t Reste;
    double Rapport;
    int64_t Arrondi;
  };
  const Cas Table[] = {
      {1, 84000, 41050, 41050.0 / 84000, 41050},
      {2, 5000, 1000, 0, 0},  // T1 0: ratio 0
      {3, 1, 1, 0.5, 0},      // 0.5 → 0
      {3, 3, 1, 0.5, 2},      // 1.5 → 2
      {3, 5, 1, 0.5, 2},      // 2.5 → 2
      {4, INT32_MAX, int64_t{INT32_MAX} - 1 - 2 * int64_t{INT32_MIN}, 6442450942.0, 9200000000000000000},
  };
  for (const Cas& C : Table) {
    ASSERT_TRUE(XiAllerA(TableStatutsProfesseurs.Magasin(), C.Enregistrement));
    EXPECT_EQ(ResteStatutProfesseur(), C.Reste) << C.Enregistrement;
    EXPECT_DOUBLE_EQ(RapportStatutProfesseur(), C.Rapport) << C.Enregistrement;
    EXPECT_EQ(ArrondirSelonStatutProfesseur(C.Valeur), C.Arrondi) << C.Enregistrement << " " << C.Valeur;
  }
}

// The nearest status: strictly nearer than the start (Rapport itself), first in record order among
// equals, never a ratio 0 for a positive Rapport; 0 means 4887. Making one the default takes the
// mark from the former one.
TEST_F(TEssaiStatuts, LeStatutLePlusProcheEtLeStatutParDefaut) {
  EcrireTable(".STP", S, {Ligne("Sans T1", 1000, 0, 0), Ligne("Moitie", 3, 2, 0), Ligne("Defaut", 143500, 84000, 18450),
                          Ligne("Copie", 143500, 84000, 18450)});
  CreationBaseEnCours = true;
  Charger();
  struct Cas {
    double Rapport;
    uint32_t Attendu;
  };
  const Cas Table[] = {{4887, 3}, {5000, 2}, {4000, 3}, {1, 0}, {9800, 2}, {-10, 0}};
  for (const Cas& C : Table) {
    ASSERT_TRUE(XiAllerA(TableStatutsProfesseurs.Magasin(), 4));
    EXPECT_EQ(ChercherStatutProfesseurProche(C.Rapport), C.Attendu) << C.Rapport;
    EXPECT_EQ(TableStatutsProfesseurs.NumeroCourant(), 4u);
  }
  EXPECT_TRUE(TrouverStatutProfesseurProche(0));
  EXPECT_EQ(TableStatutsProfesseurs.NumeroCourant(), 3u);

  EXPECT_FALSE(TrouverStatutProfesseurParDefaut());
  DefinirStatutProfesseurParDefaut(2);
  DefinirStatutProfesseurParDefaut(4);
  EXPECT_EQ(ProfondeurCommandes(), 0u);
  std::vector<uint8_t> Marques;
  for (const TypeVue& V : Statuts()) Marques.push_back(V.ParDefaut);
  EXPECT_EQ(Marques, (std::vector<uint8_t>{0, 0, 0, 1}));
}

}  // namespace essai_statuts_professeurs
