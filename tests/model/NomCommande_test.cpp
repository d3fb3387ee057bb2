#include "model/tables/NomCommande.h"

#include <string>

#include <gtest/gtest.h>

#include "model/tables/CodesCommandes.h"
#include "tests/objectdb/ModuleLangueEssai.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/tools/CheminsEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_nom_commande {

namespace {

// The source folder langues/, with its final separator (set by the build).
const std::string DossierLangues = KY_DOSSIER_LANGUES;

// The table a binary search needs: every code once, in order; a name is a "CM_" name, a key not.
TEST(NomCommande, LaTableEstTrieeEtComplete) {
  const auto Noms = NomsCommandes();
  ASSERT_EQ(Noms.size(), 508u);
  size_t Cles = 0;
  for (size_t i = 0; i < Noms.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(Noms[i - 1].Code, Noms[i].Code) << i;
    }
    EXPECT_EQ(Noms[i].Code & 0xF0000000u, 0x80000000u) << std::hex << Noms[i].Code;
    const std::string Texte = Noms[i].Texte;
    EXPECT_EQ(Texte.rfind("CM_", 0) == 0, !Noms[i].Cle) << std::hex << Noms[i].Code << " " << Texte;
    Cles += Noms[i].Cle;
  }
  EXPECT_EQ(Cles, 109u);
}

// A named code answers its name, whatever the language; one code per family that has names.
TEST(NomCommande, UnCodeNommeDonneSonNom) {
  const struct {
    CodeCommandeModification Code;
    const char* Nom;
  } Cas[] = {
      {0x80000000, "CM_CREER_STRUCTURES_PAR_DEFAUT"},  // the first entry
      {0x80010002, "CM_MODIFIER_NOMETABLISSEMENTSPR"},
      {0x80010D00, "CM_MODIFIER_ACTIVATIONMODULESETCURSUS"},
      {0x80020001, "CM_MODIFIER_DEMIJOURSLIBRES"},
      {0x80030004, "CM_MODIFIER_GENRESRESSOURCES_DEMIPENSION"},
      {0x80040002, "CM_MODIFIER_VISIBLEIMPRESSIONLIBELLEHEURE"},
      {0x80050001, "CM_MODIFIER_OPTION"},
      {0x80060301, "CM_SUPPRIMER_TOUTES_CIVILITES"},
      {0x80070100, "CM_CREER_PONDERATION"},
      {0x80080201, "CM_MODIFIER_LIBELLE_CALENDRIER"},
      {0x80090501, "CM_SUPPRIMER_TOUS_JOURS_FERIES"},
      {0x800A0301, "CM_SUPPRIMER_TOUTES_DISCIPLINES"},
      {0x800B0302, "CM_SUPPRIMER_TABLEAU_FAMILLES"},
      {0x800C0000, "CM_CREER_SOUS_FAMILLES_PAR_DEFAUT"},
      {0x800D0203, "CM_MODIFIER_STRUCTURE_TYPOLOGIE_COURS"},
      {0x800E0303, "CM_EFFACER_IDENTIFIANT_TABLEAU_MATIERE"},
      {0x800F0302, "CM_SUPPRIMER_RELATIONS_MATIERES_DE_MATIERE"},
      {0x80100202, "CM_MODIFIER_CODE_CURSUS"},
      {0x80110231, "CM_MODIFIER_SIT_DU_TABLEAU_RESSOURCE"},
      {0x80110403, "CM_EFFACER_IDENTIFIANT_TABLEAU_RESSOURCE"},
      {0x80120101, "CM_DUPLIQUER_PARTITION"},
      {0x80130303, "CM_SUPPRIMER_RELATIONFAMILLE_TABLEAU"},
      {0x80140303, "CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE"},
      {0x80150301, "CM_SUPPRIMER_TOUTES_RELATIONS_PARTITION"},
      {0x80160304, "CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE"},
      {0x80170300, "CM_SUPPRIMER_LIBELLE_CLASSE_DE_LA_RESSOURCE"},
      {0x80180301, "CM_SUPPRIMER_TOUS_REGROUPEMENTS_COURS"},
      {0x80190404, "CM_CASSER_COURS"},
      {0x80190405, "CM_RATTRAPER_SEANCES_COURS"},
      {0x80220101, "CM_CREER_QUOTITES_POUR_TOUS_LES_PROFESSEURS"},
      {0x80230500, "CM_SOUSTRAIRE_COMPOSANTE_DU_GROUPE"},
      {0x80240501, "CM_GENERER_SALLES_DU_GROUPE_DE_SALLES"},
      {0x80250211, "CM_MODIFIER_T2FORFAIT_STATUT_PROFESSEUR"},
      {0x80280203, "CM_MODIFIER_NATIONALITE_PAYS"},
      {0x80290001, "CM_CREER_LIEU"},
      {0x802A0303, "CM_EFFACER_IDENTIFIANT_TABLEAU_ELEVE"},
      {0x802B0303, "CM_SUPPRIMER_RELATIONS_TABELEVES_TABRESSOURCES"},
      {0x802C0100, "CM_AFFECTER_LIBELLE_SALLE_A_LA_RESSOURCE"},
      {0x802D0203, "CM_MODIFIER_PUBLIE_PUBLICATIONSURINTERNET"},
      {0x802E0301, "CM_SUPPRIMER_TOUTES_MODALITES"},
      {0x802F0401, "CM_CHANGER_LIENS_OBLIGATOIRES_EN_FACULTATIFS"},
      {0x80300302, "CM_SUPPRIMER_TOUS_LES_SITES"},
      {0x80310302, "CM_SUPPRIMER_TOUS_LES_TRAJETSSITE"},
      {0x80320209, "CM_MODIFIER_MAXCHANGEMENTSELEVESSITE"},
      {0x80330303, "CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE"},
      {0x80340101, "CM_CREER_MODULEAVECCODE"},
      {0x80350303, "CM_SUPPRIMER_RELATIONCURSUSMODULE"},
      {0x80360303, "CM_SUPPRIMER_RELATION_APPORT_PERIODE_DE_CALENDRIER"},  // the last entry
  };
  for (const auto& C : Cas) EXPECT_EQ(NomCommande(C.Code), C.Nom) << std::hex << C.Code;
  // The constants are the table's codes.
  EXPECT_EQ(CM_CREER_PONDERATION, 0x80070100u);
  EXPECT_EQ(NomCommande(CM_MODIFIER_DUREETRAJET_TABLEAU_TRAJETSSITE), "CM_MODIFIER_DUREETRAJET_TABLEAU_TRAJETSSITE");
}

// A keyed code answers the translation of its key in the language installed now; any other code
// the unknown-command text formatted with the code as a signed integer.
TEST(NomCommande, UnCodeACleEstTraduitEtUnInconnuFormate) {
  TModuleLangueEssai Langue(
      "<?xml version=\"1.0\"?>\n<chaines>\n"
      "<chaine cle=\"SupTraitementSuppression\">Suppression d'essai</chaine>\n"
      "<chaine cle=\"SupTraitementModifVerificationBase\">V\xC3\xA9rification d'essai</chaine>\n"
      "<chaine cle=\"SupTraitementInconnu\">Inconnu [%d]</chaine>\n"
      "</chaines>\n");
  const struct {
    CodeCommandeModification Code;
    const char* Texte;
  } Cas[] = {
      {0x80190300, "Suppression d'essai"},
      {0x80190302, "Suppression d'essai"},                   // one key for several codes
      {0x80260400, "V\xE9rification d'essai"},               // in Windows-1252
      {0x800A0001, "Inconnu [-2146828287]"},                 // a family with names, an unnamed code
      {0x80010401, "Inconnu [-2147417087]"},                 // never named
      {0x80370000, "Inconnu [-2143879168]"},                 // past the last family
      {0x7FFFFFFF, "Inconnu [2147483647]"},                  // no modification at all
      {0x801C0203, "Inconnu [-2145648125]"},                 // between two keyed codes
      {0x80190001, "Inconnu [-2145845247]"},
  };
  for (const auto& C : Cas) EXPECT_EQ(NomCommande(C.Code), C.Texte) << std::hex << C.Code;
  // A keyed code whose key the module lacks answers an empty text, as any missing translation.
  EXPECT_EQ(NomCommande(0x80190400), "");
}

// With the project's French module installed, every code of the table has a text.
TEST(NomCommande, LeModuleFrancaisDonneUnTexteAChaqueCode) {
  TModuleLangueEssai Langue;
  ASSERT_TRUE(Langue.Installer("fr.chaines", LireFichierEssai(DossierLangues + "fr.chaines")));
  for (const TypeNomCommande& Entree : NomsCommandes())
    EXPECT_FALSE(NomCommande(Entree.Code).empty()) << std::hex << Entree.Code << " " << Entree.Texte;
  EXPECT_EQ(NomCommande(0x80190300), "Suppression de cours");
  EXPECT_NE(NomCommande(0x800A0001).find("-2146828287"), std::string::npos);
}

}  // namespace

}  // namespace essai_nom_commande
