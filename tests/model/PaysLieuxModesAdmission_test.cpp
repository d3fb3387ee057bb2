#include "model/tables/PaysLieuxModesAdmission.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/ChampsDisque.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_pays_lieux_modes_admission {

using namespace essai_tables;

namespace {

struct TypeVuePays {
  int32_t Ident;
  std::string Code, Nom, Nationalite;
  bool operator==(const TypeVuePays&) const = default;
};
struct TypeVueLieu {
  int32_t Ident;
  int32_t IdentPays;  // the country's identifier, 0 for none
  std::string Nom;
  bool operator==(const TypeVueLieu&) const = default;
};

class TEssaiPaysLieux : public TEssaiTablesReference {
 protected:
  static std::vector<TypeVuePays> Pays() {
    return Vues(TablePays, [](const TypePays& P) {
      return TypeVuePays{P.Ident, std::string(VueChaineCourte(P.Code, LongueurCodePays)), std::string(VueChaineCourte(P.Nom, LongueurNomPays)),
                         std::string(VueChaineCourte(P.Nationalite, LongueurNationalite))};
    });
  }
  static std::vector<TypeVueLieu> Lieux() {
    return Vues(TableLieux, [](const TypeLieu& L) {
      return TypeVueLieu{L.Ident, IdentPays(L.Pays), std::string(VueChaineCourte(L.Nom, LongueurNomLieu))};
    });
  }
  static std::vector<std::string> Modalites() {
    return Vues(TableModesAdmission, [](const TypeModaliteAdmission& M) {
      return std::string(VueChaineCourte(M.Libelle, LongueurLibelleModalite));
    });
  }
  // Positions the places on the one named Nom.
  static bool AllerAuLieu(std::string_view Nom) {
    EcrireChaineCourte(TableLieux.Ligne().Nom, LongueurNomLieu, Nom);
    XiChercher(TableLieux.Magasin(), IndexNomLieu);
    return XiResultat == XiCleEgale;
  }
};

constexpr int32_t SP = TailleLignePays, SL = TailleLigneLieu, SM = TailleLigneModalite;

// The places a walk visits, stopping at Arret.
struct TypeVisite {
  std::vector<std::string> Noms;
  std::string Arret;
};
bool Visiter(void* Argument) {
  auto& V = *static_cast<TypeVisite*>(Argument);
  V.Noms.push_back(std::string(VueChaineCourte(TableLieux.Ligne().Nom, LongueurNomLieu)));
  return V.Noms.back() == V.Arret;
}

}  // namespace

// No default rows; the unique names and nationalities refuse case-only duplicates while codes may be
// shared; rows written through read back with their identifiers and the places' countries.
TEST_F(TEssaiPaysLieux, LesLignesEcritesSeRelisentEtLesIndexUniquesRefusentLesDoublons) {
  Charger();
  EXPECT_TRUE(Pays().empty());
  EXPECT_TRUE(Lieux().empty());
  EXPECT_TRUE(Modalites().empty());
  struct Cas {
    std::string Code, Nom, Nationalite;
    bool Cree;
  };
  const Cas Table[] = {
      {"FR", "France", "Fran\xE7" "aise", true},
      {"FR", "Guyane", "Guyanaise", true},     // a code may be shared
      {"XX", "FRANCE", "Autre", false},        // the name, ignoring case
      {"XX", "Autre", "fran\xC7" "aise", false},  // the nationality, ignoring case
      {"BELG", "Belgique", "Belge", true},     // the code cut to 3
  };
  for (const Cas& C : Table) EXPECT_EQ(CreerPays(C.Code, C.Nom, C.Nationalite), C.Cree) << C.Nom;
  ASSERT_TRUE(CreerLieu("Paris"));
  ASSERT_TRUE(ModifierPaysLieu(SP));
  ASSERT_TRUE(CreerLieu("Cayenne"));
  ASSERT_TRUE(ModifierPaysLieu(2 * SP));
  ASSERT_TRUE(CreerLieu("Nulle part"));
  ASSERT_TRUE(ModifierPaysLieu(99));  // no such country: none
  EXPECT_FALSE(CreerLieu("PARIS"));
  ASSERT_TRUE(CreerModaliteAdmission("Concours"));
  EXPECT_FALSE(CreerModaliteAdmission("concours"));

  const std::vector<TypeVuePays> PaysAttendus = {{SP, "FR", "France", "Fran\xE7" "aise"},
                                                 {2 * SP, "FR", "Guyane", "Guyanaise"},
                                                 {3 * SP, "BEL", "Belgique", "Belge"}};
  const std::vector<TypeVueLieu> LieuxAttendus = {{SL, SP, "Paris"}, {2 * SL, 2 * SP, "Cayenne"}, {3 * SL, 0, "Nulle part"}};
  EXPECT_EQ(Pays(), PaysAttendus);
  EXPECT_EQ(Lieux(), LieuxAttendus);
  Charger();
  EXPECT_EQ(Pays(), PaysAttendus);
  EXPECT_EQ(Lieux(), LieuxAttendus);
  EXPECT_EQ(Modalites(), std::vector<std::string>{"Concours"});
  EXPECT_EQ(TablePays.NombreLignes() + TableLieux.NombreLignes() + TableModesAdmission.NombreLignes(), 7);
}

// A place whose country is gone is kept without one, and written back with 0; the lengths of the
// file are cut to the fields.
TEST_F(TEssaiPaysLieux, UnLieuDontLePaysManqueEstGardeSansPays) {
  EcrireTable(".PAY", SP, {Chaine("ES", 3, 77) + Chaine("Espagne", 30) + Chaine("Espagnole", 30)});
  EcrireTable(".LIE", SL, {Chaine("Madrid", 30) + Octets{0} + LE32(SP),
                           Chaine("Atlantide", 30) + Octets{0} + LE32(5 * SP)});
  EcrireTable(".MAD", SM, {Chaine("Dossier", 60, 250)});
  Charger();
  EXPECT_EQ(Pays(), (std::vector<TypeVuePays>{{SP, std::string("ES\0", 3), "Espagne", "Espagnole"}}));
  EXPECT_EQ(Lieux(), (std::vector<TypeVueLieu>{{SL, SP, "Madrid"}, {2 * SL, 0, "Atlantide"}}));
  EXPECT_EQ(Modalites()[0].substr(0, 7), "Dossier");
  EXPECT_EQ(Modalites()[0].size(), 60u);
  ASSERT_TRUE(RecreerFichierTable(CT_LIE + 1, false));
  EXPECT_EQ(LireFichierEssai(Fichier(".LIE")).substr(2 * SL + 32, 4), std::string(4, '\0'));
}

// The identifiers and record numbers of rows, and the walks over the places of a country.
TEST_F(TEssaiPaysLieux, IdentifiantsEtParcoursDesLieuxDUnPays) {
  EcrireTable(".PAY", SP, {Chaine("IT", 3) + Chaine("Italie", 30) + Chaine("Italienne", 30),
                           Chaine("PT", 3) + Chaine("Portugal", 30) + Chaine("Portugaise", 30)});
  auto Lieu = [](std::string_view Nom, int32_t Pays) { return Chaine(Nom, 30) + Octets{0} + LE32(Pays); };
  EcrireTable(".LIE", SL, {Lieu("Rome", SP), Lieu("Lisbonne", 2 * SP), Lieu("Milan", SP), Lieu("Turin", SP)});
  Charger();
  struct Cas {
    uint32_t Enregistrement;
    int32_t Ident;
  };
  for (const Cas& C : {Cas{1, SP}, Cas{2, 2 * SP}, Cas{0, 0}, Cas{9, 0}}) {
    EXPECT_EQ(IdentPays(C.Enregistrement), C.Ident);
    EXPECT_EQ(ChercherPays(static_cast<uint32_t>(C.Ident)), C.Ident ? C.Enregistrement : 0u);
  }
  EXPECT_EQ(IdentLieu(3), 3 * SL);
  EXPECT_EQ(ChercherLieu(4 * SL), 4u);
  EXPECT_EQ(ChercherModaliteAdmission(SM), 0u);

  ASSERT_TRUE(AllerAuLieu("Lisbonne"));
  TypeVisite Tous;
  EXPECT_FALSE(ParcourirLieuxDuPays(1, Visiter, &Tous));
  EXPECT_EQ(Tous.Noms, (std::vector<std::string>{"Rome", "Milan", "Turin"}));
  TypeVisite Arrete{{}, "Milan"};
  ASSERT_TRUE(XiAllerA(TablePays.Magasin(), 1));
  EXPECT_TRUE(ParcourirLieuxDuPaysCourant(Visiter, &Arrete));
  EXPECT_EQ(Arrete.Noms, (std::vector<std::string>{"Rome", "Milan"}));
  EXPECT_EQ(std::string(VueChaineCourte(TableLieux.Ligne().Nom, LongueurNomLieu)), "Lisbonne");  // position put back
}

}  // namespace essai_pays_lieux_modes_admission
