// The generated bases: the rows each size promises, made through the tables' routines, written as a
// base that reads back whole, the same seed giving the same files.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "model/resources/Eleves.h"
#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/PublicationSurInternet.h"
#include "model/tables/RelationsRessources.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tools/generateur/GenerateurBase.h"

using namespace essai_base;
using generateur::TypeComptesBase;
using generateur::TypeOptionsGenerateur;
using generateur::TypeTailleBase;

namespace {

class TEssaiGenerateur : public TEssaiOuverture {
 protected:
  void SetUp() override {
    TEssaiOuverture::SetUp();
    FGrille = {NombreJours, NombreHeuresParJour, NombrePasParHeure};
    FEtablissement = NomEtablissementSPR;
  }
  void TearDown() override {
    TEssaiOuverture::TearDown();
    DefinirDimensionsGrille(FGrille[0], FGrille[1], FGrille[2]);
    NomEtablissementSPR = FEtablissement;
  }

  // Writes the base of Options as Nom in the test's folder and answers its files' bytes.
  std::map<std::string, std::string> Ecrire(const std::string& Nom, const TypeOptionsGenerateur& Options) {
    std::string Erreur;
    EXPECT_TRUE(generateur::EcrireBaseGeneree(Base(Nom), Options, Erreur)) << Erreur;
    EXPECT_EQ(Erreur, "");
    std::map<std::string, std::string> Octets;
    for (const auto& [Fichier, Contenu] : Fichiers())
      if (Fichier.rfind(Nom + ".", 0) == 0) Octets[Fichier] = Contenu;
    return Octets;
  }

  // The counts of the open base, beyond its default rows, as the generator states them.
  static TypeComptesBase Compter() {
    TypeComptesBase N;
    void* R = TableRessources.Magasin();
    for (bool Trouve = XiAllerAuPremier(R, 0); Trouve; Trouve = XiAllerAuSuivant(R, 0)) {
      if (RessourceCouranteEstVierge()) continue;
      switch (TableRessources.Ligne().Genre) {
        case GR_Professeur: ++N.Professeurs; break;
        case GR_Groupe: ++N.Groupes; break;
        case GR_Classe: ++N.Classes; break;
        case GR_Partie: case GR_Partie2: ++N.Parties; break;
        case GR_Salle: ++(EstGroupeDeSalles() ? N.GroupesSalles : N.Salles); break;
      }
    }
    N.Matieres = Lignes(CT_MAT) - 1;
    N.Calendriers = Lignes(CT_CAL) - 1;
    N.Eleves = Lignes(CT_ELE);
    N.Appartenances = Lignes(CT_RRE);
    N.Jours = NombreJours;
    N.HeuresParJour = NombreHeuresParJour;
    N.PasParHeure = NombrePasParHeure;
    return N;
  }
  // The current room holds other rooms.
  static bool EstGroupeDeSalles() {
    bool Tient = false;
    const uint32_t Salle = TableRessources.NumeroCourant();
    void* L = TableRelationsRessources.Magasin();
    EmpilerRelationRessourcesCourante();
    for (bool Trouve = XiAllerAuPremier(L, 0); Trouve && !Tient; Trouve = XiAllerAuSuivant(L, 0))
      Tient = TableRelationsRessources.Ligne().Ressource1 == Salle && TableRelationsRessources.Ligne().Ressource2 != Salle;
    DepilerRelationRessourcesCourante();
    return Tient;
  }

 private:
  std::array<int32_t, 3> FGrille{};
  std::string FEtablissement;
};

TEST_F(TEssaiGenerateur, ChaqueTailleDonneSesLignesEtSaGrilleApresRelecture) {
  for (const TypeTailleBase Taille : {TypeTailleBase::TB_Vide, TypeTailleBase::TB_Unite, TypeTailleBase::TB_Realiste}) {
    const TypeOptionsGenerateur Options{Taille, 1, 7};
    const std::string Nom = "Taille" + std::to_string(static_cast<int>(Taille));
    Ecrire(Nom, Options);
    EXPECT_FALSE(BaseChargee) << "the writer closes the base";
    DefinirDimensionsGrille(1, 10, 2);  // the grid comes back from the header
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    EXPECT_EQ(Compter(), generateur::ComptesPrevus(Options)) << Nom;
    EXPECT_EQ(NomEtablissementSPR.empty(), Taille != TypeTailleBase::TB_Realiste);
    FermerBase();
  }
}

TEST_F(TEssaiGenerateur, LaMemeGraineEcritLesMemesFichiers) {
  const auto A = Ecrire("A", {TypeTailleBase::TB_Unite, 1, 42});
  const auto B = Ecrire("B", {TypeTailleBase::TB_Unite, 1, 42});
  const auto C = Ecrire("C", {TypeTailleBase::TB_Unite, 1, 43});
  ASSERT_EQ(A.size(), B.size());
  for (auto a = A.begin(), b = B.begin(); a != A.end(); ++a, ++b) {
    if (a->first == "A.SMP") continue;  // the header holds the save's date
    EXPECT_TRUE(a->second == b->second) << a->first;
  }
  EXPECT_FALSE(A.at("A.ELE") == C.at("C.ELE")) << "another seed, other students";
}

// A base whose files hold every row: read and saved again, its table files are the same bytes. Two
// values are settled by the first load of any new base, not by the generator: the blank room, made
// with the default rows before the default site, takes that site; the publication's establishment
// node, made with the default name, takes the base's. Those two files are compared past them.
TEST_F(TEssaiGenerateur, LaBaseRealisteSeRelitIdentique) {
  const auto Ecrits = Ecrire("Realiste", {TypeTailleBase::TB_Realiste, 1, 1});
  ASSERT_TRUE(LireLaBase(Base("Realiste"))) << Boite.Dernier();
  ASSERT_TRUE(SauverBase(true));
  FermerBase();
  const std::map<std::string, size_t> Depuis = {{"Realiste.RES", 7 * TailleLigneRessource},
                                                {"Realiste.PSI", 3 * TailleLigneNoeud}};
  for (const auto& [Fichier, Octets] : Ecrits) {
    if (Fichier == "Realiste.SMP") continue;  // the header holds the save's date
    const std::string Relu = LireFichierEssai(Dossier / Fichier);
    const size_t Debut = Depuis.count(Fichier) ? Depuis.at(Fichier) : 0;
    ASSERT_EQ(Relu.size(), Octets.size()) << Fichier;
    EXPECT_TRUE(Relu.compare(Debut, std::string::npos, Octets, Debut) == 0) << Fichier;
  }
}

TEST_F(TEssaiGenerateur, UneEchelleHorsBornesEstRefusee) {
  for (const int32_t Echelle : {0, -1, 101}) {
    std::string Erreur;
    EXPECT_FALSE(generateur::RemplirBase({TypeTailleBase::TB_Realiste, Echelle, 1}, Erreur)) << Echelle;
    EXPECT_NE(Erreur, "");
  }
}

}  // namespace
