// What the tests of the main window's commands share: the modal windows answered in order as they
// come, the file dialogs answered with a path, and a main window over a planning served with the
// console's globals, the base on disk in a temporary folder.
#pragma once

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

namespace essai_commandes_base {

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
inline bool ValiderGrille(QWidget& Fenetre) {
  auto* Grille = dynamic_cast<TFicheParametresAutorisations*>(&Fenetre);
  if (!Grille) return false;
  QTest::mouseClick(Grille->ButtonValider, Qt::LeftButton);
  return true;
}

inline bool AnnulerGrille(QWidget& Fenetre) {
  auto* Grille = dynamic_cast<TFicheParametresAutorisations*>(&Fenetre);
  if (!Grille) return false;
  QTest::mouseClick(Grille->ButtonAnnuler, Qt::LeftButton);
  return true;
}

// A file dialog answered with Nom in Dossier (empty: cancelled).
inline TReponses::TypeReponse Fichier(const std::string& Dossier, const std::string& Nom) {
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

}  // namespace essai_commandes_base
