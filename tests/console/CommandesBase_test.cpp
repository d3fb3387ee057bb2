// The base commands of the main window's menus, clicked as a person would: the dialogs they show
// answered by the test, the files on disk as each command leaves them, the menu following the base.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ConsoleBase.h"
#include "base/OuvertureBase.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/Voisinage.h"
#include "network/VxServeurDonnees.h"
#include "runtime/Registre.h"
#include "server/ConsoleServeur.h"
#include "server/FicheGlobales.h"
#include "server/FormServeurPrincipal.h"
#include "server/console/FenetreServeurPrincipal.h"
#include "server/console/FicheGlobalesConsole.h"
#include "server/console/FicheParametresAutorisations.h"
#include "server/console/MenusServeurPrincipal.h"
#include "tests/console/EssaiConsole.h"
#include "ui/FichesGerees.h"
#include "ui/TexteQt.h"
#include "users/DroitsUtilisateur.h"

namespace essai_CommandesBase {

namespace fs = std::filesystem;

// Answers the modal windows as they come, in order, each once: an answer that does not recognise
// the window on show answers False and waits for the next one.
class TReponses {
 public:
  using TypeReponse = std::function<bool(QWidget& Fenetre)>;
  explicit TReponses(std::vector<TypeReponse> Reponses) : FReponses(std::move(Reponses)) {
    FMinuterie = plateforme::BoucleCourante()->CreerMinuterie([this] {
      QWidget* Modale = QApplication::activeModalWidget();
      if (!Modale || Modale == FDerniere) return;
      if (FSuivante >= FReponses.size()) {
        // A window nobody expected: closed, so that the test fails instead of waiting for ever.
        ++FInattendues;
        FDerniere = Modale;
        if (auto* Dialogue = qobject_cast<QDialog*>(Modale)) Dialogue->reject();
        if (auto* Fiche = dynamic_cast<TFiche*>(Modale)) Fiche->DefinirModalResult(mrCancel);
        return;
      }
      if (FReponses[FSuivante](*Modale)) {
        FDerniere = Modale;
        ++FSuivante;
      }
    });
    FMinuterie->Demarrer(1, true);
  }
  // All answered, and no other window came.
  bool Completes() const { return FSuivante == FReponses.size() && FInattendues == 0; }

 private:
  std::vector<TypeReponse> FReponses;
  size_t FSuivante = 0;
  int FInattendues = 0;
  QWidget* FDerniere = nullptr;
  std::unique_ptr<plateforme::IMinuterie> FMinuterie;
};

// The grid window confirmed as it shows.
bool ValiderGrille(QWidget& Fenetre) {
  auto* Grille = dynamic_cast<TFicheParametresAutorisations*>(&Fenetre);
  if (!Grille) return false;
  QTest::mouseClick(Grille->ButtonValider, Qt::LeftButton);
  return true;
}

bool AnnulerGrille(QWidget& Fenetre) {
  auto* Grille = dynamic_cast<TFicheParametresAutorisations*>(&Fenetre);
  if (!Grille) return false;
  QTest::mouseClick(Grille->ButtonAnnuler, Qt::LeftButton);
  return true;
}

// A file dialog answered with Nom in Dossier (empty: cancelled).
TReponses::TypeReponse Fichier(const std::string& Dossier, const std::string& Nom) {
  return [Dossier, Nom](QWidget& Fenetre) {
    auto* Dialogue = qobject_cast<QFileDialog*>(&Fenetre);
    if (!Dialogue) return false;
    if (Nom.empty()) {
      Dialogue->reject();
      return true;
    }
    Dialogue->setDirectory(QString::fromStdString(Dossier));
    if (auto* Champ = Dialogue->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      Champ->setText(VersQString(Nom));
    QMetaObject::invokeMethod(Dialogue, "accept");
    return true;
  };
}

class CommandesBase : public TEssaiAvecReglages {
 protected:
  void SetUp() override {
    InitialiserRegistre([](TypeVersion& Version) { Version = {"Corvala", 5, 0, 6, 1}; });
    FNombreAvant = NombreBasesRecentes;
    FServeurAvant = ServeurDonnees;
    // A planning served (no profile row names it): the base commands are offered.
    FProfilAvant = NumeroProfilCourant;
    NumeroProfilCourant = 77;
    FConversionAvant = ConversionEnCours;
    FGrille[0] = NombreJours;
    FGrille[1] = NombreHeuresParJour;
    FGrille[2] = NombrePasParHeure;
    Form = std::make_unique<TFormServeurPrincipalNouveau>(*plateforme::BoucleCourante());
    Form->ServeurDonnees().SetPortUdpServeur("0");
    Fiche = std::make_unique<TFicheGlobales>(*plateforme::BoucleCourante());
    Form->Fiche = Fiche.get();
    // As the application does: the base file's loading tells the display.
    Fiche->FichierTyx.SetSurCharge([this](TFichier* F) {
      Form->ServeurDonnees().SetBaseChargee(F->Charge());
      Form->Affichage().FichierBaseChange(F->Charge());
    });
    FFichePrecedente = EnregistrerFicheGlobales(Fiche.get());
    Console = std::make_unique<TConsoleServeur>(*Form, *Fiche);
    FConsolePrecedente = EnregistrerConsoleBase(Console.get());
    Globales = std::make_unique<TFicheGlobalesConsole>(*Fiche);
    FGlobalesPrecedentes = FicheGlobalesConsole();
    DefinirFicheGlobalesConsole(Globales.get());
    Fenetre = TFiche::Creer<TFenetreServeurPrincipal>(*Form);
    Fenetre->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    FermerBase();
    if (Fenetre) Fenetre->Detruire();
    LibererFichesDifferees();
    DefinirFicheGlobalesConsole(FGlobalesPrecedentes);
    Globales.reset();
    EnregistrerConsoleBase(FConsolePrecedente);
    EnregistrerFicheGlobales(FFichePrecedente);
    Form->Fiche = nullptr;
    Console.reset();
    Fiche.reset();
    Form.reset();
    ServeurDonnees = FServeurAvant;
    NumeroProfilCourant = FProfilAvant;
    ConversionEnCours = FConversionAvant;
    DefinirDimensionsGrille(FGrille[0], FGrille[1], FGrille[2]);
    NombreBasesRecentes = FNombreAvant;
    LibererRegistre();
    RacineRegistre.clear();
  }
  // Clicks the item Nom of the menu on show, the windows answered in order; False when some
  // window went unanswered.
  bool Cliquer(const char* Nom, std::vector<TReponses::TypeReponse> Reponses) {
    TReponses Reponse(std::move(Reponses));
    QAction* Item = Fenetre->Menus().Item(Nom);
    EXPECT_NE(Item, nullptr) << Nom;
    if (!Item) return false;
    // As an idle pass leaves it: offered to the person.
    Fenetre->MettreAJourMenus();
    EXPECT_TRUE(Item->isVisible() && Item->isEnabled()) << Nom;
    Item->trigger();
    return Reponse.Completes();
  }
  bool Existe(const std::string& Nom) const { return fs::is_regular_file(Dossier / Nom); }
  std::string Chemin(const std::string& Nom) const { return Dossier / Nom; }

  TBoitesEssaiConsole Boites{ReponseOui};
  std::unique_ptr<TFormServeurPrincipalNouveau> Form;
  std::unique_ptr<TFicheGlobales> Fiche;
  std::unique_ptr<TConsoleServeur> Console;
  std::unique_ptr<TFicheGlobalesConsole> Globales;
  TFenetreServeurPrincipal* Fenetre = nullptr;

 private:
  int32_t FNombreAvant = 0;
  int32_t FProfilAvant = 0;
  TVxServeurDonnees* FServeurAvant = nullptr;
  bool FConversionAvant = false;
  int32_t FGrille[3] = {};
  IFicheGlobales* FFichePrecedente = nullptr;
  IConsoleBase* FConsolePrecedente = nullptr;
  TFicheGlobalesConsole* FGlobalesPrecedentes = nullptr;
};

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
