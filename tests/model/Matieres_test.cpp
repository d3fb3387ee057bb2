#include "model/resources/Matieres.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/tables/RelationsMatieres.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_matieres {

using namespace essai_tables;

namespace {

constexpr uint32_t SM = TailleLigneMatiere, SR = TailleLigneRelationMatieres;

struct TypeVueMatiere {
  int32_t Ident;
  std::string Code, Libelle;
  uint32_t Numero;
  uint8_t TriSecondaire;
  std::string Proprietaire;
  bool operator==(const TypeVueMatiere&) const = default;
};
struct TypeVueRelation {
  int32_t Ident;
  uint32_t Matiere1, Matiere2;  // record numbers
  bool operator==(const TypeVueRelation&) const = default;
};

struct TypeChampsMatiere {
  std::string Code, Identifiant, Libelle, NomComplet;
  int32_t Couleur = 0, Coefficient = 0, MaxJour = 0, MaxHebdo = 0;
  uint8_t NonImprimable = 0;
  std::string Proprietaire;
  uint32_t Numero = 0;
};
// A ".MAT" row as stored.
Octets LigneFichierMatiere(const TypeChampsMatiere& C) {
  Octets R = Chaine(C.Code, 16) + Chaine(C.Identifiant, 80) + Chaine(C.Libelle, 30) +
             Chaine(C.NomComplet, 65) + Octets{0} + LE32(C.Couleur) + LE32(C.Coefficient) + LE32(C.MaxJour) +
             LE32(C.MaxHebdo) + LE32(0) + Octets{C.NonImprimable} + Chaine(C.Proprietaire, 3) +
             Octets{0, 0, 0} + LE32(C.Numero);
  EXPECT_EQ(R.size(), SM);
  return R;
}

class TEssaiMatieres : public TEssaiTablesReference {
 protected:
  static std::vector<TypeVueMatiere> Matieres() {
    return Vues(TableMatieres, [](const TypeMatiere& M) {
      return TypeVueMatiere{M.Ident,  Texte(M.Code),   Texte(M.Libelle),
                            M.Numero, M.TriSecondaire, Texte(M.Proprietaire)};
    });
  }
  static std::vector<TypeVueRelation> Relations() {
    return Vues(TableRelationsMatieres, [](const TypeRelationMatieres& R) {
      return TypeVueRelation{R.Ident, R.Matiere1, R.Matiere2};
    });
  }
};

}  // namespace

TEST_F(TEssaiMatieres, UneBaseNeuveAUneMatiereVideRelieeASoiEtUneSecondeLectureNAjouteRien) {
  CreerToutesTables();
  LireTablesInscrites();
  ASSERT_FALSE(ChargementInterrompu);
  EXPECT_TRUE(Serveur.Reponses.empty());  // the rows a load makes answer no client
  EXPECT_EQ(Matieres(), (std::vector<TypeVueMatiere>{{SM, "", "", 1, 1, "SPR"}}));
  EXPECT_EQ(Relations(), (std::vector<TypeVueRelation>{{SR, 1, 1}}));
  EXPECT_EQ(CompteursTables[CompteurMatieres], 1u);
  ASSERT_TRUE(TrouverMatiere(SM));
  EXPECT_EQ(TableMatieres.Ligne().Couleur, CouleurMatiereParDefaut);
  EXPECT_TRUE(RelationMatieresExiste(1, 1));
  EXPECT_EQ(LignesFichier(".RLM", SR), (std::vector<Octets>{LE32(SM) + LE32(SM)}));
  // The relation waited for its file to be read: written before, the load would have met it again.
  EXPECT_TRUE(SlotsRefuses(CT_RLM).empty());

  Recharger();
  EXPECT_EQ(Matieres(), (std::vector<TypeVueMatiere>{{SM, "", "", 1, 0, "SPR"}}));
  EXPECT_EQ(Relations(), (std::vector<TypeVueRelation>{{SR, 1, 1}}));
  EXPECT_EQ(CompteursTables[CompteurMatieres], 1u);
  EXPECT_TRUE(SlotsRefuses(CT_MAT).empty());
  EXPECT_TRUE(SlotsRefuses(CT_RLM).empty());
}

// Every field of the stored row reaches the store, and the store's row is stored back byte for byte.
TEST_F(TEssaiMatieres, UneLigneLueSeReecritALIdentique) {
  const Octets Ligne =
      LigneFichierMatiere({"MATH", "ext-42", "Math\xE9matiques", "Math\xE9matiques g\xE9n\xE9rales",
                           0x00FF8000, 250, 4, 12, 1, "ABC", 7});
  EcrireTable(".MAT", SM, {LigneFichierMatiere({}), Ligne});
  Charger();
  ASSERT_TRUE(TrouverMatiere(2 * SM));
  const TypeMatiere& M = TableMatieres.Ligne();
  EXPECT_EQ(Texte(M.Identifiant), "ext-42");
  EXPECT_EQ(Texte(M.NomComplet), "Math\xE9matiques g\xE9n\xE9rales");
  EXPECT_EQ(M.Couleur, 0x00FF8000);
  EXPECT_EQ(M.CoefficientLUXO, 250);
  EXPECT_EQ(M.MaxHeuresJour, 4);
  EXPECT_EQ(M.MaxHeuresHebdo, 12);
  EXPECT_EQ(M.NonImprimable, 1);
  EXPECT_EQ(M.TriPrincipal, 1);
  EXPECT_TRUE(TrouverMatiereParIdentifiant("EXT-42"));
  EXPECT_EQ(CompteursTables[CompteurMatieres], 7u);
  // No default subject was added beside the one read.
  EXPECT_EQ(Matieres().size(), 2u);

  ASSERT_TRUE(RecreerFichierTable(CT_MAT + 1, false));
  EXPECT_EQ(LignesFichier(".MAT", SM), (std::vector<Octets>{LigneFichierMatiere({}), Ligne}));
}

// Stored rows are untrusted: length bytes past their fields are clamped; a label and code repeated
// without regard to case, or a number repeated, are refused in their slots; so is a relation that
// names a subject missing from the table.
TEST_F(TEssaiMatieres, LaLectureBorneLesChainesEtRefuseDoublonsEtRelationsSansMatiere) {
  Octets Longue = LigneFichierMatiere({"LV", "", "Latin", "", 0, 0, 0, 0, 0, "", 5});
  Longue[DecalageMatiereCode] = 250;
  Longue[DecalageMatiereProprietaire] = 40;
  EcrireTable(".MAT", SM,
              {LigneFichierMatiere({"", "", "", "", 0, 0, 0, 0, 0, "SPR", 1}),
               LigneFichierMatiere({"FR", "",
                                    "Fran\xE7"
                                    "ais",
                                    "", 0, 0, 0, 0, 0, "", 3}),
               LigneFichierMatiere({"fr", "",
                                    "FRAN\xC7"
                                    "AIS",
                                    "", 0, 0, 0, 0, 0, "", 4}),
               LigneFichierMatiere({"EPS", "", "Sport", "", 0, 0, 0, 0, 0, "", 3}),
               LigneFichierMatiere({"EPS", "", "Sport", "", 0, 0, 0, 0, 0, "", 9}), Longue});
  EcrireTable(".RLM", SR,
              {LE32(SM) + LE32(SM), LE32(2 * SM) + LE32(5 * SM), LE32(2 * SM) + LE32(3 * SM),
               LE32(2 * SM) + LE32(SM + 1), LE32(5 * SM) + LE32(2 * SM), LE32(2 * SM) + LE32(5 * SM)});
  Charger();
  EXPECT_EQ(Matieres(), (std::vector<TypeVueMatiere>{
                            {SM, "", "", 1, 0, "SPR"},
                            {2 * SM, "FR",
                             "Fran\xE7"
                             "ais",
                             3, 0, ""},
                            {5 * SM, "EPS", "Sport", 9, 0, ""},
                            {6 * SM, "LV" + std::string(14, '\0'), "Latin", 5, 0, std::string(3, '\0')}}));
  EXPECT_EQ(SlotsRefuses(CT_MAT), (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(CompteursTables[CompteurMatieres], 9u);
  EXPECT_EQ(Relations(), (std::vector<TypeVueRelation>{{SR, 1, 1}, {2 * SR, 2, 3}, {5 * SR, 3, 2}}));
  EXPECT_EQ(SlotsRefuses(CT_RLM), (std::vector<uint32_t>{3, 4, 6}));
}

// A course with no subject names record 1: the default subject is there after every load, made when
// the file lacks it or moved from where the file holds it. Every row keeps its slot (its identifier),
// the relations read after find their subjects, and a full rewrite and a new load give the same.
TEST_F(TEssaiMatieres, LaMatiereParDefautEstLaPremiereApresChaqueLecture) {
  const Octets FR = LigneFichierMatiere({"FR", "", "Fran\xE7" "ais", "", 0, 0, 0, 0, 0, "", 1});
  const Octets EPS = LigneFichierMatiere({"EPS", "", "Sport", "", 0, 0, 0, 0, 0, "", 2});
  const Octets Defaut =
      LigneFichierMatiere({"", "", "", "", CouleurMatiereParDefaut, 0, 0, 0, 0, "SPR", 3});
  // The first subject related to the second, then each subject of the file to itself.
  const std::vector<Octets> RelationsFichier = {LE32(SM) + LE32(2 * SM), LE32(SM) + LE32(SM), LE32(2 * SM) + LE32(2 * SM),
                                         LE32(3 * SM) + LE32(3 * SM)};
  const TypeVueMatiere VueFR{SM, "FR", "Fran\xE7" "ais", 1, 0, ""}, VueEPS{2 * SM, "EPS", "Sport", 2, 0, ""};
  struct TypeCas {
    const char* Quoi;
    std::vector<Octets> Lignes;
    TypeVueMatiere Premiere;  // record 1 once read
  };
  const TypeCas Cas[] = {
      {"never written: made, in the next slot", {FR, EPS}, {3 * SM, "", "", 3, 1, "SPR"}},
      {"written after the others", {FR, EPS, Defaut}, {3 * SM, "", "", 3, 0, "SPR"}},
  };
  for (const TypeCas& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    EcrireTable(".MAT", SM, K.Lignes);
    EcrireTable(".RLM", SR,
                std::vector<Octets>(RelationsFichier.begin(), RelationsFichier.begin() + static_cast<std::ptrdiff_t>(K.Lignes.size()) + 1));
    Recharger();
    // The subject that held record 1 takes the one the default left, and the relations read after
    // name it there.
    EXPECT_EQ(Matieres(), (std::vector<TypeVueMatiere>{K.Premiere, VueEPS, VueFR}));
    EXPECT_EQ(Relations()[0], (TypeVueRelation{SR, 3, 2}));
    EXPECT_TRUE(RelationMatieresExiste(1, 1));
    EXPECT_TRUE(RelationMatieresExiste(3, 3));
    EXPECT_EQ(LignesFichier(".MAT", SM), (std::vector<Octets>{FR, EPS, Defaut}));
    ASSERT_TRUE(RecreerFichierTable(CT_MAT + 1, false));
    ASSERT_TRUE(RecreerFichierTable(CT_RLM + 1, false));
    EXPECT_EQ(LignesFichier(".MAT", SM), (std::vector<Octets>{FR, EPS, Defaut}));
    Recharger();
    TypeVueMatiere Lue = K.Premiere;
    Lue.TriSecondaire = 0;
    EXPECT_EQ(Matieres(), (std::vector<TypeVueMatiere>{Lue, VueEPS, VueFR}));
    EXPECT_EQ(Relations()[0], (TypeVueRelation{SR, 3, 2}));
    EXPECT_TRUE(RelationMatieresExiste(1, 1));
  }
}

TEST_F(TEssaiMatieres, LesRelationsVontDansLesDeuxSensEtUneMatiereAvecMaximumNEstPasRelieeASoi) {
  Charger();
  ASSERT_TRUE(CreerMatiere("MA", "Maths"));
  ASSERT_TRUE(CreerMatiere("PH", "Physique"));
  EXPECT_EQ(CompteursTables[CompteurMatieres], 3u);
  Oublier();
  EXPECT_TRUE(CreerRelationMatieres(2, 3));
  EXPECT_EQ(Relations().size(), 5u);  // three to themselves, two between
  EXPECT_EQ(Serveur.Ordres.size(), 2u);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(5 * SR));  // the last row inserted
  EXPECT_FALSE(CreerRelationMatieres(3, 2));
  EXPECT_EQ(Relations().size(), 5u);

  const struct {
    uint32_t M1, M2;
    int32_t MaxJourDe2;
    bool Existe;
  } Cas[] = {{2, 3, 0, true}, {3, 2, 0, true},  {1, 2, 0, false},
             {2, 2, 0, true}, {2, 2, 3, false}, {2, 3, 3, true}};
  for (const auto& C : Cas) {
    ASSERT_TRUE(XiAllerA(TableMatieres.Magasin(), 2));
    TableMatieres.Ligne().MaxHeuresJour = C.MaxJourDe2;
    ASSERT_TRUE(XiModifier(TableMatieres.Magasin()));
    EXPECT_EQ(RelationMatieresExiste(C.M1, C.M2), C.Existe) << C.M1 << "," << C.M2 << " max " << C.MaxJourDe2;
  }

  // The relations of subject 2: where it is first, then where it is second.
  ASSERT_TRUE(XiAllerA(TableMatieres.Magasin(), 2));
  std::vector<uint32_t> Vues;
  ParcourirRelationsDeMatiereCourante(
      [](void* A) {
        const TypeRelationMatieres& R = TableRelationsMatieres.Ligne();
        static_cast<std::vector<uint32_t>*>(A)->push_back(R.Matiere1 * 10 + R.Matiere2);
        return false;
      },
      &Vues);
  EXPECT_EQ(Vues, (std::vector<uint32_t>{22, 23, 22, 32}));
}

// Subjects take the requesting user as owner; without the right to create them, nothing happens, not
// even the default subject of a new base.
TEST_F(TEssaiMatieres, LaCreationSuitLesDroitsDuDemandeur) {
  const struct {
    const char* Code;
    bool Droit;
    size_t Matieres;
    const char* Proprietaire;
  } Cas[] = {{"SPR", false, 1, "SPR"}, {"ABC", true, 1, "ABC"}, {"ABC", false, 0, ""}};
  for (const auto& C : Cas) {
    Droits.Code = C.Code;
    Droits.CreerMatieres = C.Droit;
    EcrireTable(".MAT", SM, {});
    EcrireTable(".RLM", SR, {});
    Recharger();
    ASSERT_EQ(Matieres().size(), C.Matieres) << C.Code;
    if (C.Matieres) {
      EXPECT_EQ(Matieres()[0].Proprietaire, C.Proprietaire);
    }
    EXPECT_EQ(CreerMatiere("X", "Y"), C.Matieres == 1);
    EXPECT_EQ(GCommandesFinies, C.Matieres == 1 ? 1 : 0);  // a refusal pushes nothing
  }
}

TEST_F(TEssaiMatieres, LesMatieresGeneriquesEtLeParcoursDepuisLaSeconde) {
  Charger();
  for (const auto& [Code, Libelle] :
       std::vector<std::pair<std::string, std::string>>{{"", "Mati\xE8re \xE0 preciser"},
                                                        {"", "R\xE9servation de salles"},
                                                        {"RS", "R\xE9servation de salles"},
                                                        {"", "Anglais"}})
    ASSERT_TRUE(CreerMatiere(Code, Libelle));
  const struct {
    uint32_t Numero;
    bool Generique;
  } Cas[] = {{1, true}, {2, true}, {3, true}, {4, false}, {5, false}};
  for (const auto& C : Cas) {
    ASSERT_TRUE(XiAllerA(TableMatieres.Magasin(), C.Numero));
    EXPECT_EQ(MatiereCouranteEstGenerique(), C.Generique) << C.Numero;
  }
  // Label order: "", "Anglais", "Matière ...", "Réservation ..." twice; the first is never visited.
  std::vector<uint32_t> Visitees;
  ASSERT_TRUE(XiAllerA(TableMatieres.Magasin(), 4));
  ParcourirMatieres(
      [](void* A) {
        static_cast<std::vector<uint32_t>*>(A)->push_back(TableMatieres.NumeroCourant());
        return false;
      },
      &Visitees);
  EXPECT_EQ(Visitees.size(), 4u);
  EXPECT_EQ(Visitees.front(), 5u);
  EXPECT_EQ(TableMatieres.NumeroCourant(), 4u);
  EXPECT_EQ(ChercherMatiere(3 * SM), 3u);
  EXPECT_EQ(LigneMatiere(3), 3 * SM);
  EXPECT_EQ(ChercherMatiere(3 * SM + 1), 0u);
  EXPECT_EQ(LigneMatiere(9), 0u);
  EXPECT_EQ(TableMatieres.NumeroCourant(), 4u);
}

}  // namespace essai_matieres
