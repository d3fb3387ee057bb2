#include "base/TablesBase.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/ToutesTables.h"
#include "tests/model/BaseOuverteEssai.h"
#include "tests/platform/LimiteFichiers.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_tables_base {

using namespace essai_tables;

namespace {

// The registration order: a table's number is its position here, 1 to 42.
constexpr const char* OrdreInscription[] = {
    ".CIV", ".PON", ".CAL", ".JRF", ".MAD", ".PAY", ".LIE", ".ELE", ".FMR", ".SFM", ".TYP", ".MAT", ".RLM", ".CUR",
    ".MDL", ".STP", ".SIT", ".TSI", ".RES", ".PRT", ".RFM", ".RLR", ".LPP", ".RLP", ".LCL", ".RGC", ".MCR", ".CRS",
    ".RLC", ".RPC", ".IRS", ".ICR", ".PAM", ".RRU", ".PRC", ".APP", ".RRE", ".LSL", ".PSI", ".RRM", ".RCM", ".RAP"};

class TEssaiTablesBase : public TEssaiTables {};

TEST_F(TEssaiTablesBase, ChaqueTableAPourNumeroSaPlaceDansLOrdreDInscription) {
  EnregistrerTablesBase();
  ASSERT_EQ(NombreTablesInscrites, NombreCodesTables);
  for (int32_t n = 1; n <= NombreCodesTables; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(NumerosFichiersTables[static_cast<size_t>(n - 1)], n);
    EXPECT_EQ(DescripteurTable(n)->Extension, OrdreInscription[n - 1]);
  }
  EXPECT_EQ(DescripteurTable(17)->Extension, ".SIT");
  EXPECT_EQ(DescripteurTable(18)->Extension, ".TSI");
  // The counters' order differs only by ".MDL", after ".ICR".
  std::vector<std::string> Compteurs(ListeExtensionsTables.begin(), ListeExtensionsTables.end());
  std::vector<std::string> Inscription(std::begin(OrdreInscription), std::end(OrdreInscription));
  Inscription.erase(Inscription.begin() + CT_MDL);
  Inscription.insert(Inscription.begin() + CT_ICR, ".MDL");
  EXPECT_EQ(Compteurs, Inscription);
  const std::pair<int32_t, const char*> Emprunts[] = {
      {CompteurEleves, ".ELE"},     {CompteurMatieres, ".MAT"},   {CompteurSites, ".SIT"},
      {CompteurTrajets, ".TSI"},    {CompteurRessources, ".RES"}, {CompteurPartitions, ".PRT"},
      {CompteurMemosCours, ".RGC"}, {CompteurPublication, ".PSI"}};
  for (const auto& [Position, Extension] : Emprunts)
    EXPECT_STREQ(ListeExtensionsTables[static_cast<size_t>(Position)], Extension);
}

TEST_F(TEssaiTablesBase, LeFichierDisNePartQuAvantLaVersion4_0_99) {
  struct Cas {
    TypeVersion Version;
    bool Supprime;
  };
  const Cas Tous[] = {{{"", 4, 0, 98, 0}, true}, {{"", 3, 9, 200, 0}, true}, {{"", 4, 0, 99, 0}, false},
                      {{"", 5, 0, 6, 1}, false}};
  for (const Cas& C : Tous) {
    SCOPED_TRACE(std::to_string(C.Version.Release));
    EcrireFichierEssai(Fichier(".DIS"), "vieux");
    VersionBaseCourante = C.Version;
    SupprimerFichierDis();
    EXPECT_EQ(std::filesystem::exists(Fichier(".DIS")), !C.Supprime);
  }
  SupprimerFichierBase(".DIS");
  EXPECT_FALSE(std::filesystem::exists(Fichier(".DIS")));
  SupprimerFichierBase(".DIS");  // a missing file is no fault
}

TEST(TablesBase, UnFichierRestaurePrendLeNouveauNomSelonSonExtension) {
  const std::pair<const char*, const char*> Tous[] = {
      {"Old.RES", "/x/New.RES"},       {"Old.spr", "/x/New.SPR"},  {"Old.txt", "Old.txt"},
      {"Old", "/x/New"},               {"Old.smp", "/x/New.SMP"},  {"Old.S1", "/x/New.S1"},
      {"a\\b.c\\Old.mdl", "/x/New.MDL"}, {"a.b/Old", "/x/New"},     {"Old.RESX", "Old.RESX"},
  };
  for (const auto& [Stocke, Attendu] : Tous) {
    TypeEntreeRestauree Entree{Stocke, "autre"};
    NomFichierRestaure(Entree, "/x/New.SMP");
    EXPECT_EQ(Entree.NomSortie, Attendu) << Stocke;
  }
}

// A base whose header and table files are there, each holding something the save replaces.
class TEssaiSauvegarde : public TEssaiBaseOuverte {
 protected:
  void SetUp() override {
    TEssaiBaseOuverte::SetUp();
    Ouvrir();
    EcrireFichierEssai(Fichier(".SMP"), "AVANT");
    CrochetEcritureEntete = [](TFlux& Flux) { Flux.Ecrire("APRES", 5); };
    for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
      const DescripteurFichierTable& D = *DescripteurTable(n);
      if (EstInscriptionReservee(D)) continue;
      // The filler row and a free slot: the rewrite leaves the filler only.
      const std::string Avant(2 * D.TailleLigne, '\xFF');
      EcrireFichierEssai(Fichier(D.Extension), Avant);
      Precedents.emplace_back(D.Extension, Avant);
    }
    ASSERT_FALSE(Precedents.empty());
    EcritureImmediate = true;
    ConversionEnCours = BaseAConvertir = true;
  }
  void VerifierEtatRemis(const std::string& Nom) {
    EXPECT_EQ(NomBaseCourante, Nom);
    EXPECT_TRUE(EcritureImmediate);
    EXPECT_TRUE(ConversionEnCours);
    EXPECT_TRUE(BaseAConvertir);
  }
  std::vector<std::pair<std::string, std::string>> Precedents;
};

TEST_F(TEssaiSauvegarde, UneSauvegardeGardeLAncienEnTeteEtLAncienFichierDeChaqueTable) {
  const std::string Nom = NomBaseCourante;
  bool EcritureVue = false, ConversionVue = true;
  CrochetEcritureEntete = [&](TFlux& Flux) {
    EcritureVue = EcritureImmediate;
    ConversionVue = ConversionEnCours || BaseAConvertir;
    Flux.Ecrire("APRES", 5);
  };
  ASSERT_TRUE(EcrireFichiersBase(false));
  VerifierEtatRemis(Nom);
  EXPECT_TRUE(EcritureVue);
  EXPECT_FALSE(ConversionVue);
  EXPECT_EQ(LireFichierEssai(Fichier(".SMP")), "APRES");
  EXPECT_EQ(LireFichierEssai(ChangerExtension(NomFichierAncien(Nom), ".SMP")), "AVANT");
  for (const auto& [Extension, Avant] : Precedents) {
    SCOPED_TRACE(Extension);
    EXPECT_EQ(LireFichierEssai(ChangerExtension(NomFichierAncien(Nom), Extension)), Avant);
    EXPECT_EQ(LireFichierEssai(Fichier(Extension)).size(), Avant.size() / 2);
  }
  EXPECT_EQ(ProfondeurOuverture, 1u);
}

// The disk fills up (the file-size limit of a child process) while the header is written: the save
// answers False and the name and flags are as before.
TEST_F(TEssaiSauvegarde, UneSauvegardeCoupeeRepondFauxEtRemetLEtat) {
  const std::string Nom = NomBaseCourante;
  CrochetEcritureEntete = [](TFlux& Flux) {
    const std::string Gros(200000, 'g');
    Flux.Ecrire(Gros.data(), Gros.size());
  };
  EXPECT_EQ(ExecuterAvecLimiteFichiers(100000,
                                       [&Nom] {
                                         const bool Ecrit = EcrireBaseEnCours();
                                         const bool Remis = NomBaseCourante == Nom && EcritureImmediate &&
                                                            ConversionEnCours && BaseAConvertir;
                                         return Ecrit ? 1 : Remis ? 0 : 3;
                                       }),
            0);
  // The former header is whole.
  EXPECT_EQ(LireFichierEssai(Fichier(".SMP")), "AVANT");
}

// A table that cannot be rewritten stops the save: False, its file kept, the state as before.
TEST_F(TEssaiSauvegarde, UneTableNonReecriteArreteLaSauvegarde) {
  const std::string Nom = NomBaseCourante;
  const std::string Bloque = Fichier(".PON");
  std::filesystem::remove(Bloque);
  std::filesystem::create_directory(Bloque);  // a folder where the file goes: no rename over it
  EXPECT_FALSE(EcrireBaseEnCours());
  VerifierEtatRemis(Nom);
  EXPECT_TRUE(std::filesystem::is_directory(Bloque));
  EXPECT_TRUE(TraceContient(".PON"));
}

// The rewrite of a copy, asked again from within (here by a table's row writer): the inner call does
// nothing, and the stores are as before once it is done.
int32_t GAppelsInternes = 0;
bool GResultatInterne = true;
bool EcrireEnRappelant(void* Enregistrement, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  ++GAppelsInternes;
  GResultatInterne = GResultatInterne && ReecrireBase();
  return ConvertirEcriture<0>(Enregistrement, Tampon, Ident, Operation);
}

TEST_F(TEssaiTablesBase, ReecrireBaseDepuisElleMemeNeFaitRien) {
  EcrireFichierEssai(Fichier(".SMP"), "E");
  const int32_t n = Inscrire<0>(".PON");
  NumerosFichiersTables[CT_PON] = n;
  EcrireFichierEssai(Fichier(".PON"), ImageFichier({{true, {}}, {false, {1, 10}}, {false, {2, 20}}}));
  LireTablesInscrites();
  std::vector<uint32_t> IdentsAvant;
  ASSERT_EQ(Lignes(0, &IdentsAvant), (std::vector<TypeLigne>{{1, 10}, {2, 20}}));
  DescripteurTable(n)->ConvertirEcriture = EcrireEnRappelant;
  GAppelsInternes = 0;
  GResultatInterne = true;
  EcritureImmediate = false;
  EXPECT_TRUE(ReecrireBase());
  EXPECT_FALSE(EcritureImmediate);
  EXPECT_EQ(GAppelsInternes, 2);
  EXPECT_FALSE(GResultatInterne);
  EXPECT_EQ(LireFichierEssai(Fichier(".PON")),
            ImageFichier({{true, {}}, {false, {1, 10}}, {false, {2, 20}}}));
  std::vector<uint32_t> IdentsApres;
  EXPECT_EQ(Lignes(0, &IdentsApres), (std::vector<TypeLigne>{{1, 10}, {2, 20}}));
  EXPECT_EQ(IdentsApres, IdentsAvant);
  EXPECT_EQ(LireFichierEssai(ChangerExtension(NomFichierAncien(NomBaseCourante), ".SMP")), "E");
  // Once done, it runs again.
  DescripteurTable(n)->ConvertirEcriture = ConvertirEcriture<0>;
  EXPECT_TRUE(ReecrireBase());
}

}  // namespace

}  // namespace essai_tables_base
