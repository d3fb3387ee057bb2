// Group composition, family 0x23, through the central dispatcher on the generator's unit base (the
// group LATIN of the classes "6e A" and "6e B", each with its parts G1 and G2): the check's codes, a
// component added and taken away with the group's headcount, and the last component of a group that
// has a course.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "model/resources/CompositionGroupes.h"
#include "model/resources/Cours.h"
#include "model/resources/GroupesSalles.h"
#include "model/resources/Ressources.h"
#include "model/tables/DroitsRequete.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Octets.h"
#include "tests/generateur/CommandesEssai.h"
#include "tests/model/OctetsEssai.h"

namespace essai_compositiongroupes {

using essai_tables::LE32;
using essai_tables::Octets;
using essai_tables::operator+;

class TEssaiCompositionGroupes : public essai_generateur::TEssaiCommandes {
 protected:
  static uint32_t Ident(uint32_t Ressource) {
    return static_cast<uint32_t>(TableRessources.IdentDe(Ressource, offsetof(TypeRessource, Ident)));
  }
  bool Composer(uint32_t Code, uint32_t Composante, uint32_t Groupe) {
    const TypeDomaineHebdomadaire S = DomaineToutesSemaines;
    return Executer(Code, 0, LE32(Ident(Composante)) + LE32(Ident(Groupe)) + Octets(S.Octets, S.Octets + 7));
  }
  static bool DansGroupe(uint32_t Composante, uint32_t Groupe) {
    TRetourPosition Garde(TableRelationsRessources);
    return TrouverRelationRessources(Groupe, Composante);
  }
  // A course placed at Place over weeks A to B with resource R; its record.
  uint32_t CoursDe(uint32_t R, int32_t Place, int A, int B) {
    const uint32_t C = NouveauCours();
    ModifierCours(C, [&](TypeCours& L) {
      L.Place = Place;
      L.Semaines = L.SemainesPlacees = Semaines(A, B);
    });
    EXPECT_NE(Joindre(C, R, Semaines(A, B)), 0u);
    return C;
  }
};

TEST_F(TEssaiCompositionGroupes, LesCodesDuControle) {
  const uint32_t Latin = Ressource("LATIN"), A = Ressource("6e A"), AG1 = Ressource("6e A G1");
  const uint32_t Prof = Ressource("PR001");
  ASSERT_NE(Latin, 0u);
  ASSERT_NE(AG1, 0u);
  const uint32_t Autre = NouvelleRessource(GR_Groupe, "AUTRE");
  ASSERT_TRUE(CreerRelationRessources(Autre, AG1));
  const uint32_t Classe = NouvelleRessource(GR_Classe, "5e C");
  struct TypeCas {
    const char* Quoi;
    uint32_t Composante, Groupe;
    uint8_t Code;
  };
  const TypeCas Cas[] = {
      {"the group itself", Latin, Latin, ComposanteAbsente},
      {"no component", 0, Latin, ComposanteAbsente},
      {"a teacher", Prof, Latin, ComposanteDeGenreRefuse},
      {"into a class", Classe, A, ComposanteDeGenreRefuse},
      {"a class already there", A, Latin, ComposanteDejaDansGroupe},
      {"a part whose class is there", AG1, Latin, ComposanteDejaDansGroupe},
      {"a class whose part is there", A, Autre, ComposanteDejaDansGroupe},
      {"a new class", Classe, Latin, ComposanteAcceptee},
  };
  for (const TypeCas& K : Cas) EXPECT_EQ(ControleAjoutComposante(K.Composante, K.Groupe), K.Code) << K.Quoi;
  // Refused by the check: False, nothing made.
  EXPECT_FALSE(Composer(CM_AJOUTER_COMPOSANTE_AU_GROUPE, A, Autre));
  EXPECT_FALSE(DansGroupe(A, Autre));
  EXPECT_FALSE(Executer(CM_AJOUTER_COMPOSANTE_AU_GROUPE, 0, LE32(Ident(Classe))));
}

TEST_F(TEssaiCompositionGroupes, UnCoursEnConflitRefuseLaComposante) {
  const uint32_t Groupe = NouvelleRessource(GR_Groupe, "GC");
  const uint32_t Classe = NouvelleRessource(GR_Classe, "5e C"), Libre = NouvelleRessource(GR_Classe, "5e D");
  CoursDe(Groupe, 0, 5, 15);
  CoursDe(Classe, 0, 1, 10);
  CoursDe(Libre, 0, 20, 30);
  EXPECT_EQ(ControleAjoutComposante(Classe, Groupe), ComposanteEnConflit);
  EXPECT_FALSE(Composer(CM_AJOUTER_COMPOSANTE_AU_GROUPE, Classe, Groupe));
  EXPECT_EQ(ControleAjoutComposante(Libre, Groupe), ComposanteAcceptee);
  EXPECT_TRUE(Composer(CM_AJOUTER_COMPOSANTE_AU_GROUPE, Libre, Groupe));
  EXPECT_TRUE(DansGroupe(Libre, Groupe));
  // The only component of a group that has a course stays.
  EXPECT_FALSE(Composer(CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE, Libre, Groupe));
  EXPECT_TRUE(DansGroupe(Libre, Groupe));
}

TEST_F(TEssaiCompositionGroupes, UneComposanteAjouteePuisRetiree) {
  const uint32_t Groupe = NouvelleRessource(GR_Groupe, "GE");
  const uint32_t Classe = NouvelleRessource(GR_Classe, "5e C");
  ModifierRessource(Classe, [](TypeRessource& R) { R.EffectifSaisi = 24; });
  const auto Effectif = [&] {
    TRetourPosition Garde(TableRessources);
    XiAllerA(TableRessources.Magasin(), Groupe);
    return TableRessources.Ligne().EffectifCalcule;
  };
  const int32_t Avant = Effectif();
  ASSERT_TRUE(Composer(CM_AJOUTER_COMPOSANTE_AU_GROUPE, Classe, Groupe));
  EXPECT_TRUE(DansGroupe(Classe, Groupe));
  EXPECT_TRUE(Serveur.Reponses.empty() || Serveur.Reponses[0].Donnees.empty());
  const int32_t Avec = Effectif();
  // The only component of a group with no course may go.
  ASSERT_TRUE(Composer(CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE, Classe, Groupe));
  EXPECT_FALSE(DansGroupe(Classe, Groupe));
  EXPECT_EQ(Effectif(), Avant);
  EXPECT_GE(Avec, Avant);
}

// A user of code "USR", who may modify courses.
class TDroitsUtilisateur final : public TDroitsServeur {
 public:
  bool PeutModifierCours() override { return true; }
  std::string CodeUtilisateurCourant() override { return "USR"; }
};

// The new component follows the group into the courses the user may work on; a course refused to the
// user keeps its resources (no resource operation reaches it).
TEST_F(TEssaiCompositionGroupes, UnCoursInaccessibleGardeSesRessources) {
  const uint32_t Groupe = NouvelleRessource(GR_Groupe, "GA");
  const uint32_t Classe = NouvelleRessource(GR_Classe, "5e C"), Nouvelle = NouvelleRessource(GR_Classe, "5e D");
  ASSERT_TRUE(CreerRelationRessources(Groupe, Classe));
  const uint32_t Protege = CoursDe(Groupe, 0, 1, 10), Libre = CoursDe(Groupe, 1, 1, 10);
  ModifierCours(Protege, [](TypeCours& L) {
    L.ModeAcces = 1;
    EcrireChaineCourte(L.Proprietaire, "PRO");
  });
  TDroitsUtilisateur Droits;
  IDroitsRequete* const Avant = EnregistrerDroitsRequete(&Droits);
  Placement.Appels.clear();
  EXPECT_EQ(CoursAvecRessource(Groupe).size(), 2u);
  const bool Resultat = Composer(CM_AJOUTER_COMPOSANTE_AU_GROUPE, Nouvelle, Groupe);
  EnregistrerDroitsRequete(Avant);
  ASSERT_TRUE(Resultat);
  EXPECT_TRUE(DansGroupe(Nouvelle, Groupe));
  size_t VersLibre = 0, VersProtege = 0;
  for (const auto& A : Placement.Appels) {
    if (A.Nom != "ChangerPeriodeCoursCourant") continue;
    VersLibre += A.Cours == Libre;
    VersProtege += A.Cours == Protege;
  }
  EXPECT_EQ(VersLibre, 1u);
  EXPECT_EQ(VersProtege, 0u);
}

}  // namespace essai_compositiongroupes
