// The base commands of the main window's menus, clicked as a person would: the dialogs they show
// answered by the test, the files on disk as each command leaves them, the menu following the base.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/OuvertureBase.h"
#include "model/tables/FichiersBase.h"
#include "tests/console/EssaiCommandesBase.h"
#include "ui/TexteQt.h"

namespace essai_CommandesBase {

using namespace essai_commandes_base;
namespace fs = std::filesystem;

TEST_F(CommandesBase, NouvelleOuvrirEnregistrerSousCopieEtBaseRecente) {
  const std::string Dir = Dossier.Chemin();
  // A new base: the grid, then its name.
  ASSERT_TRUE(Cliquer("NouvelleBaseDebut", {ValiderGrille, Fichier(Dir, "Lycee")}));
  ASSERT_TRUE(Existe("Lycee.SMP"));
  EXPECT_EQ(NomBaseCourante, Chemin("Lycee.SMP"));
  EXPECT_TRUE(Fenetre->Menus().Charge());
  EXPECT_TRUE(Fenetre->Menus().MenuCharge->isVisible());

  // Save: the base is no longer to be saved.
  Fiche->FichierTyx.SetModifie(true);
  ASSERT_TRUE(Cliquer("CmdEnregistrer", {}));
  EXPECT_FALSE(Fiche->FichierTyx.Modifie());

  // Save as: the open base becomes the new one, the former one stays on disk.
  ASSERT_TRUE(Cliquer("CmdEnregistrerSous", {Fichier(Dir, "Sous")}));
  EXPECT_TRUE(Existe("Sous.SMP"));
  EXPECT_TRUE(Existe("Lycee.SMP"));
  EXPECT_EQ(NomBaseCourante, Chemin("Sous.SMP"));

  // A copy: written beside, the open base unchanged.
  ASSERT_TRUE(Cliquer("CmdCreerCopieBase", {Fichier(Dir, "Copie")}));
  EXPECT_TRUE(Existe("Copie.SMP"));
  EXPECT_EQ(NomBaseCourante, Chemin("Sous.SMP"));

  // Cancelled dialogs change nothing.
  ASSERT_TRUE(Cliquer("CmdChargerBase", {Fichier(Dir, "")}));
  ASSERT_TRUE(Cliquer("CmdEnregistrerSous", {Fichier(Dir, "")}));
  EXPECT_EQ(NomBaseCourante, Chemin("Sous.SMP"));

  // Open: the copy.
  ASSERT_TRUE(Cliquer("CmdChargerBase", {Fichier(Dir, "Copie.SMP")}));
  EXPECT_EQ(NomBaseCourante, Chemin("Copie.SMP"));

  // The recent bases: the last opened first, in both sub-menus; one reopened from its entry.
  QAction* Entree = nullptr;
  for (QAction* A : Fenetre->Menus().BasesRecentes)
    if (A->isVisible() && A->data().toString() == QString::fromStdString(Chemin("Lycee.SMP"))) Entree = A;
  ASSERT_NE(Entree, nullptr);
  EXPECT_EQ(DepuisQString(Fenetre->Menus().BasesRecentes.front()->text()), "1:  " + Chemin("Copie.SMP"));
  Entree->trigger();
  EXPECT_EQ(NomBaseCourante, Chemin("Lycee.SMP"));
}

// Only a regular file is reopened: a folder or a name gone are refused, the open base kept.
TEST_F(CommandesBase, UneBaseRecenteNEstOuverteQueSiCEstUnFichier) {
  ASSERT_TRUE(CreerNouvelleBase(Chemin("A.SMP")));
  fs::create_directories(Dossier / "Dossier.SMP");
  const struct {
    std::string Chemin;
    bool Ouverte;
  } Cas[] = {
      {Chemin("Dossier.SMP"), false},
      {Chemin("Disparue.SMP"), false},
      {"", false},
      {Chemin("A.SMP"), true},
  };
  for (const auto& C : Cas) {
    EXPECT_EQ(CommandeBaseRecente(*Form, C.Chemin), C.Ouverte) << C.Chemin;
    EXPECT_EQ(NomBaseCourante, Chemin("A.SMP")) << C.Chemin;
  }
}

TEST_F(CommandesBase, LaConversionLaisseToujoursLeDrapeauBaisse) {
  const std::string Dir = Dossier.Chemin();
  ASSERT_TRUE(CreerNouvelleBase(Chemin("Ancienne.SMP")));
  FermerBase();
  const struct {
    const char* Nom;
    std::vector<TReponses::TypeReponse> Reponses;
  } Echecs[] = {
      {"the open dialog cancelled", {Fichier(Dir, "")}},
      {"the grid cancelled", {Fichier(Dir, "Ancienne.SMP"), AnnulerGrille}},
      {"the new name not given", {Fichier(Dir, "Ancienne.SMP"), ValiderGrille, Fichier(Dir, "")}},
  };
  for (const auto& E : Echecs) {
    ASSERT_TRUE(Cliquer("ConvertirUneBaseDebut", E.Reponses)) << E.Nom;
    EXPECT_FALSE(ConversionEnCours) << E.Nom;
    EXPECT_FALSE(Existe("Convertie.SMP")) << E.Nom;
  }
  // Read anew in the grid confirmed, then saved under the name asked.
  ASSERT_TRUE(Cliquer("ConvertirUneBaseDebut",
                      {Fichier(Dir, "Ancienne.SMP"), ValiderGrille, Fichier(Dir, "Convertie")}));
  EXPECT_FALSE(ConversionEnCours);
  EXPECT_TRUE(Existe("Convertie.SMP"));
  EXPECT_EQ(NomBaseCourante, Chemin("Convertie.SMP"));
}

}  // namespace essai_CommandesBase
