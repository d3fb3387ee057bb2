// The base panel lent to a host: its buttons following the data server and the base, the two
// sub-panels in its display area, the layout at two heights, and Open pressed for a planning that
// names no base.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "base/ConsoleBase.h"
#include "base/Sauvegardes.h"
#include "model/tables/FichiersBase.h"
#include "network/VxServeurDonnees.h"
#include "server/console/FicheArchivageEtSauvegarde.h"
#include "server/console/FicheGlobalesConsole.h"
#include "server/console/FormListeUtilisateursConnectes.h"
#include "server/console/FormParametresBase.h"
#include "tests/console/EssaiConsole.h"
#include "tests/users/BaseUtilisateursEssai.h"
#include "ui/BoutonRapide.h"
#include "ui/FichesGerees.h"
#include "ui/Panneaux.h"

namespace essai_PanneauBase {

// Every test gets its own data server and host panel. The globals it changes (the data server, the
// loaded-base flag, the globals' form, the save and archive settings, the user code) are kept
// aside and put back in TearDown.
class PanneauBase : public BaseUtilisateursEssai {
 protected:
  void SetUp() override {
    BaseUtilisateursEssai::SetUp();
    FCodeAvant = CodeUtilisateurCourant.Texte();
    Serveur = std::make_unique<TVxServeurDonnees>(*plateforme::BoucleCourante());
    // With UDP off and the TCP side bound to the loopback address, a test that calls Activer
    // listens on this machine alone.
    Serveur->UtiliserUdp = false;
    Serveur->TcpServeur()->Limites = TypeLimitesConnexions{};
    Serveur->TcpServeur()->AdresseLiaison = "127.0.0.1";
    FServeurAvant = ServeurDonnees;
    ServeurDonnees = Serveur.get();
    BaseChargee = false;
    FGlobalesAvant = FicheGlobalesConsole();
    // Taking the globals' form away leaves the Open button with no dialog to show, which the last
    // test depends on.
    DefinirFicheGlobalesConsole(nullptr);
    Hote.resize(760, 420);
    // Qt reports a child visible only if its ancestors are shown too, so without this the
    // isVisible checks on the display area would fail.
    Hote.show();
  }
  void TearDown() override {
    // No settings written on hiding: the base is not a real one.
    BaseChargee = false;
    // The panel goes back first, while the host, the server and the callbacks that capture this
    // fixture still exist.
    MasquerPanneauBase();
    LibererFichesDifferees();
    DefinirFicheGlobalesConsole(FGlobalesAvant);
    BaseChargee = FBaseChargee;
    ParametresSauvegarde = FSauvegarde;
    ParametresArchivage = FArchivage;
    // The global pointer is moved off the test's server before that server is destroyed, so it is
    // not left dangling.
    ServeurDonnees = FServeurAvant;
    Serveur.reset();
    BaseUtilisateursEssai::TearDown();
    CodeUtilisateurCourant.Definir(FCodeAvant);
  }
  // Lends the panel to Hote with callbacks that only record what was asked of them. The reference
  // returned is good until MasquerPanneauBase, after which FormParametresBase() is null.
  TFormParametresBase& Ouvrir() {
    TypeActionsPanneauBase Actions;
    Actions.OuvrirBase = [this](const std::string& Fichier) {
      Ouverts.push_back(Fichier);
      return true;
    };
    Actions.RafraichirPanneaux = [this] { ++Rafraichissements; };
    Actions.ConfirmerSauvegarde = [this] {
      ++Confirmations;
      return Accepter;
    };
    AfficherPanneauBase(Hote, std::move(Actions));
    EXPECT_NE(FormParametresBase(), nullptr);
    // Pending show and layout events are delivered here, so a test reads final geometry and
    // visibility.
    QApplication::processEvents();
    return *FormParametresBase();
  }
  static bool Enfonce(const TTyxSpeedButton& B) {
    return B.Down() && B.Police().Gras && B.Police().Couleur == clYellow;
  }
  // Not the plain opposite of Enfonce: a button that is up but still bold or yellow satisfies
  // neither. Checking Releve therefore proves that all three signs were put back.
  static bool Releve(const TTyxSpeedButton& B) {
    return !B.Down() && !B.Police().Gras && B.Police().Couleur == clWhite;
  }

  std::unique_ptr<TVxServeurDonnees> Serveur;
  TTyxPanel Hote;
  std::vector<std::string> Ouverts;
  int Rafraichissements = 0;
  int Confirmations = 0;
  // The answer ConfirmerSauvegarde gives; a test sets it to false to play a refused confirmation.
  bool Accepter = true;

 private:
  TVxServeurDonnees* FServeurAvant = nullptr;
  TFicheGlobalesConsole* FGlobalesAvant = nullptr;
  // These initialisers run when the fixture is constructed, before SetUp overwrites BaseChargee,
  // so they hold the values from before the test.
  bool FBaseChargee = BaseChargee;
  TypeParametresSauvegarde FSauvegarde = ParametresSauvegarde;
  TypeParametresArchivage FArchivage = ParametresArchivage;
  std::string FCodeAvant;
};

TEST_F(PanneauBase, LesBoutonsSuiventLeServeurDeDonnees) {
  TFormParametresBase& F = Ouvrir();
  EXPECT_EQ(F.PanelPrincipal->parentWidget(), &Hote);
  EXPECT_FALSE(F.EdTPanelAffichage->isVisible());
  EXPECT_TRUE(F.BtnCreerNouvelleBase->isEnabled());
  EXPECT_TRUE(F.BtnOuvrirBase->isEnabled());
  EXPECT_TRUE(F.BtnRechercherBase->isEnabled());
  // The users' button needs an active server and the settings button a loaded base; at this point
  // there is neither.
  EXPECT_FALSE(F.BtnAfficherUtilisateursConnectes->isEnabled());
  EXPECT_FALSE(F.BtnParametrerSauvegardeArchivage->isEnabled());

  ASSERT_TRUE(Serveur->Activer());
  RafraichirPanneauBase();
  EXPECT_FALSE(F.BtnCreerNouvelleBase->isEnabled());
  EXPECT_FALSE(F.BtnOuvrirBase->isEnabled());
  EXPECT_FALSE(F.BtnRechercherBase->isEnabled());
  EXPECT_TRUE(F.BtnAfficherUtilisateursConnectes->isEnabled());

  // The connected users in the display area, their button down.
  QTest::mouseClick(F.BtnAfficherUtilisateursConnectes, Qt::LeftButton);
  EXPECT_TRUE(UtilisateursConnectesAffiches());
  EXPECT_TRUE(F.EdTPanelAffichage->isVisible());
  EXPECT_EQ(FormListeUtilisateursConnectes()->PanelPrincipal->parentWidget(), F.EdTPanelAffichage);
  EXPECT_TRUE(Enfonce(*F.BtnAfficherUtilisateursConnectes));
  // Pressed again it stays down.
  QTest::mouseClick(F.BtnAfficherUtilisateursConnectes, Qt::LeftButton);
  EXPECT_TRUE(Enfonce(*F.BtnAfficherUtilisateursConnectes));
  EXPECT_TRUE(UtilisateursConnectesAffiches());

  // The server stopped: the list goes with its button.
  Serveur->Desactiver(MDA_Silencieux);
  RafraichirPanneauBase();
  EXPECT_FALSE(F.BtnAfficherUtilisateursConnectes->isEnabled());
  EXPECT_TRUE(Releve(*F.BtnAfficherUtilisateursConnectes));
  EXPECT_FALSE(UtilisateursConnectesAffiches());
  EXPECT_FALSE(F.EdTPanelAffichage->isVisible());
  // The reported state has to agree with the widgets, as other code may read it instead of them.
  EXPECT_FALSE(EtatPanneauBase().SousPanneau);
  EXPECT_TRUE(F.BtnOuvrirBase->isEnabled());
}

TEST_F(PanneauBase, FermerLaBaseMasqueLesParametresDeSauvegarde) {
  // Set before the panel opens, so the settings button must come up enabled without a separate
  // refresh.
  BaseChargee = true;
  TFormParametresBase& F = Ouvrir();
  ASSERT_TRUE(F.BtnParametrerSauvegardeArchivage->isEnabled());

  // Refused: nothing shown.
  Accepter = false;
  QTest::mouseClick(F.BtnParametrerSauvegardeArchivage, Qt::LeftButton);
  // A refusal counts as a question: the refused press makes 1, the accepted one 2, and a third
  // press with the settings already shown leaves it at 2.
  EXPECT_EQ(Confirmations, 1);
  EXPECT_FALSE(ParametresSauvegardeAffiches());
  EXPECT_TRUE(Releve(*F.BtnParametrerSauvegardeArchivage));

  Accepter = true;
  QTest::mouseClick(F.BtnParametrerSauvegardeArchivage, Qt::LeftButton);
  ASSERT_TRUE(ParametresSauvegardeAffiches());
  EXPECT_EQ(FicheArchivageEtSauvegarde()->PanelSauvegardeEtArchivage->parentWidget(), F.EdTPanelAffichage);
  EXPECT_TRUE(F.EdTPanelAffichage->isVisible());
  EXPECT_TRUE(Enfonce(*F.BtnParametrerSauvegardeArchivage));
  EXPECT_TRUE(Releve(*F.BtnAfficherUtilisateursConnectes));
  // Shown already: no password asked again.
  QTest::mouseClick(F.BtnParametrerSauvegardeArchivage, Qt::LeftButton);
  EXPECT_EQ(Confirmations, 2);
  EXPECT_TRUE(ParametresSauvegardeAffiches());

  BaseChargee = false;
  RafraichirPanneauBase();
  EXPECT_FALSE(F.BtnParametrerSauvegardeArchivage->isEnabled());
  EXPECT_FALSE(ParametresSauvegardeAffiches());
  EXPECT_FALSE(F.EdTPanelAffichage->isVisible());
  EXPECT_FALSE(EtatPanneauBase().ParametresSauvegarde);
}

TEST_F(PanneauBase, UnSousPanneauChasseLAutre) {
  BaseChargee = true;
  // With a base loaded and the server active, both sub-panel buttons can be pressed, which the
  // switch from one to the other needs.
  ASSERT_TRUE(Serveur->Activer());
  TFormParametresBase& F = Ouvrir();
  QTest::mouseClick(F.BtnParametrerSauvegardeArchivage, Qt::LeftButton);
  ASSERT_TRUE(ParametresSauvegardeAffiches());
  BaseChargee = false;  // nothing is written when the settings are taken back
  QTest::mouseClick(F.BtnAfficherUtilisateursConnectes, Qt::LeftButton);
  EXPECT_FALSE(ParametresSauvegardeAffiches());
  EXPECT_TRUE(UtilisateursConnectesAffiches());
  EXPECT_TRUE(Enfonce(*F.BtnAfficherUtilisateursConnectes));
  EXPECT_TRUE(Releve(*F.BtnParametrerSauvegardeArchivage));
  // Hiding the base panel takes the sub-panel still on show with it. F must not be used after this
  // call.
  MasquerPanneauBase();
  EXPECT_FALSE(UtilisateursConnectesAffiches());
  EXPECT_EQ(FormParametresBase(), nullptr);
  EXPECT_FALSE(EtatPanneauBase().Affiche);
}

TEST_F(PanneauBase, DispositionADeuxHauteurs) {
  TFormParametresBase& F = Ouvrir();
  for (int Hauteur : {420, 700}) {
    Hote.resize(760, Hauteur);
    QApplication::processEvents();
    // The host's bevel takes its border.
    const int H = F.PanelPrincipal->height(), L = F.PanelPrincipal->width();
    // One pixel of bevel on each side: a host 420 high leaves 418, and one 700 high leaves 698.
    ASSERT_EQ(H, Hauteur - 2);
    const int Bouton = F.BtnCreerNouvelleBase->height();
    // Five buttons leave six equal gaps, rounded down. Were the buttons 50 high, a height of 418
    // would give (418 - 250) / 6 = 28 and tops at 28, 106, 184, 262 and 340; at 698 the gap would
    // be 74, with the 4 pixels left over falling below the last button.
    const int Ecart = (H - 5 * Bouton) / 6;
    int Haut = Ecart;
    for (const TTyxSpeedButton* B :
         {F.BtnCreerNouvelleBase, F.BtnOuvrirBase, F.BtnRechercherBase, F.BtnAfficherUtilisateursConnectes,
          F.BtnParametrerSauvegardeArchivage}) {
      EXPECT_EQ(B->y(), Haut) << Hauteur << " " << B->objectName().toStdString();
      EXPECT_EQ(B->x(), F.BtnCreerNouvelleBase->x());
      Haut += Bouton + Ecart;
    }
    // The button column has the same margin on both sides: buttons at x 10 and 180 wide would
    // start the display area at 200. The area then takes the remaining width and the full height.
    const int Debut = F.BtnCreerNouvelleBase->width() + 2 * F.BtnCreerNouvelleBase->x();
    EXPECT_EQ(F.EdTPanelAffichage->geometry(), QRect(Debut, 0, L - Debut, H)) << Hauteur;
  }
}

TEST_F(PanneauBase, OuvrirEstPressePourUnPlanningSansBase) {
  ASSERT_TRUE(AjouterProfilServeur(Profil(4, "Sans base", "49501")));
  TypeProfilServeur AvecBase = Profil(5, "Avec base", "49502");
  AvecBase.SetFichierBase("/bases/Lycee.SMP");
  ASSERT_TRUE(AjouterProfilServeur(AvecBase));
  Ouvrir();
  // Open is pressed in the first row alone. Each other row changes one condition of it: no
  // profile, a profile that names a base, a base already loaded, or an active server.
  const struct {
    const char* Nom;
    int32_t Profil;
    bool Chargee;
    bool Actif;
    bool Presse;
  } Cas[] = {
      {"planning without a base", 4, false, false, true},      {"no planning served", 0, false, false, false},
      {"planning naming a base", 5, false, false, false},      {"a base loaded", 4, true, false, false},
      {"server active: Open disabled", 4, false, true, false},
  };
  for (const auto& C : Cas) {
    NumeroProfilCourant = C.Profil;
    BaseChargee = C.Chargee;
    if (C.Actif) {
      ASSERT_TRUE(Serveur->Activer());
    }
    RafraichirPanneauBase();
    // Counted after the refresh above, so that only a call made by the press itself shows in the
    // difference.
    const int Avant = Rafraichissements;
    // Without the globals' dialogs nothing is chosen: the press only refreshes the panels.
    EXPECT_EQ(OuvrirBaseSiPlanningSansBase(), C.Presse) << C.Nom;
    EXPECT_EQ(Rafraichissements - Avant, C.Presse ? 1 : 0) << C.Nom;
    if (C.Actif) Serveur->Desactiver(MDA_Silencieux);
  }
  // No row got as far as the OuvrirBase callback, the pressed one included, since no file was
  // chosen.
  EXPECT_TRUE(Ouverts.empty());
  BaseChargee = false;
}

}  // namespace essai_PanneauBase
