// The user profiles page against the stand-in controller, driven as a user drives it: every change
// goes to the controller, and the page shows it once the controller's order has come back.
#include <QGroupBox>
#include <QTest>

#include "fenetres/Administrant.h"
#include "fenetres/ProfilsUtilisateurs.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Xi.h"
#include "tests/fenetres/LienControleurEssai.h"
#include "ui/BoutonRapide.h"
#include "ui/FichesGerees.h"
#include "ui/ListeTriee.h"
#include "ui/Panneaux.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_profils_utilisateurs_controleur {

namespace {

class ProfilsAvecControleur : public TLienControleurEssai {
 protected:
  void SetUp() override {
    TLienControleurEssai::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TrouverUtilisateurParCode("SPR"));
    DefinirAdministrant(TableUtilisateurs->Numero);
    Hote = new TTyxPanel;
    Hote->resize(900, 560);
    Hote->show();
    QApplication::setActiveWindow(Hote);
    OuvrirProfilsUtilisateurs(*Hote);
    F = FicheProfilsUtilisateurs();
  }
  void TearDown() override {
    FermerProfilsUtilisateurs();
    LibererFichesDifferees();
    delete Hote;
    DefinirAdministrant(0);
    TLienControleurEssai::TearDown();
  }
  TTyxStringList& Liste() { return F->ListeProfilsUtilisateurs->Liste(); }
  // The list row of a group, -1 when none.
  int Ligne(const std::string& Nom) {
    if (!TrouverGroupeUtilisateursParNom(Nom)) return -1;
    return Liste().LigneElement(static_cast<int>(XiPositionDansIndex(TableGroupesUtilisateurs, 1)));
  }
  QPoint Centre(int Colonne, int Ligne) { return Liste().RectangleCellule(Colonne, Ligne).center(); }
  // Types Texte (replacing what the field holds) and Enter into the entry the next action opens.
  static void TaperEnsuite(const char* Texte) {
    plateforme::BoucleCourante()->Differer([Texte] {
      ASSERT_NE(ChampsSaisieSimple(), nullptr);
      ChampsSaisieSimple()->selectAll();
      QTest::keyClicks(ChampsSaisieSimple(), QString::fromLatin1(Texte));
      QTest::keyClick(ChampsSaisieSimple(), Qt::Key_Return);
    });
  }
  // The page never shows more or fewer rows than the table holds.
  void VerifierLignes() {
    EXPECT_EQ(Liste().RowCount() - 2, XiNombreEnregistrements(TableGroupesUtilisateurs));
  }
  static std::string LigneGroupe(const std::string& Texte, const std::string& Nom) {
    std::string Cle(1, '\t');
    Cle.append(Nom).push_back('\t');
    const size_t Fin = Texte.find(Cle);
    if (Fin == std::string::npos) return {};
    const size_t Debut = Texte.rfind('\n', Fin) + 1;
    return Texte.substr(Debut, Texte.find('\n', Fin) - Debut);
  }

  TTyxPanel* Hote = nullptr;
  TFicheProfilsUtilisateurs* F = nullptr;
};

TEST_F(ProfilsAvecControleur, UnGroupeCreeRenommeBasculeEtSupprime) {
  ASSERT_NE(F, nullptr);
  const int Avant = XiNombreEnregistrements(TableGroupesUtilisateurs);
  ASSERT_EQ(Liste().RowCount() - 2, Avant);

  // Created by typing its name in the creation row.
  TaperEnsuite("Stagiaires");
  QTest::mouseClick(Liste().viewport(), Qt::LeftButton, {}, Centre(0, Liste().LigneCreation()));
  VerifierLignes();
  ASSERT_TRUE(Attendre([] { return TrouverGroupeUtilisateursParNom("Stagiaires"); }));
  RafraichirProfilsUtilisateurs();
  EXPECT_EQ(Liste().RowCount() - 2, Avant + 1);
  EXPECT_NE(LigneGroupe(TexteUtilisateurs(), "Stagiaires"), "");
  EXPECT_TRUE(LignesMessages().empty()) << LignesMessages().front();

  // A name another group has, whatever its case, is refused before anything goes.
  TaperEnsuite("MODIFICATION");
  QTest::mouseDClick(Liste().viewport(), Qt::LeftButton, {}, Centre(0, Ligne("Stagiaires")));
  EXPECT_TRUE(MessageContient(TraduireCle("EcrAdminGroupeDejaExistant")));
  EXPECT_TRUE(TrouverGroupeUtilisateursParNom("Stagiaires"));

  // Renamed in place.
  TaperEnsuite("Vacataires");
  QTest::mouseDClick(Liste().viewport(), Qt::LeftButton, {}, Centre(0, Ligne("Stagiaires")));
  ASSERT_TRUE(Attendre([] { return TrouverGroupeUtilisateursParNom("Vacataires"); }));
  RafraichirProfilsUtilisateurs();
  VerifierLignes();
  EXPECT_EQ(LigneGroupe(TexteUtilisateurs(), "Stagiaires"), "");
  ASSERT_TRUE(TrouverGroupeUtilisateursParNom("Vacataires"));
  const int32_t Numero = TableGroupesUtilisateurs->Numero();
  const TypeEnsembleDroits Stocke = TableGroupesUtilisateurs->Droits();
  ASSERT_EQ(TableGroupesUtilisateurs->Genre(), GGU_Modification);

  // Its kind switched after the confirmation: the stored set stays, the kind bounds what it gives.
  F->SelectionnerGroupe(Numero);
  F->SelectionnerCategorie(5);
  LignesMessages().clear();
  QTest::mouseDClick(Liste().viewport(), Qt::LeftButton, {}, Centre(1, Ligne("Vacataires")));
  EXPECT_TRUE(MessageContient(TraduireCle("EcrListeProfilsUtilisateursConfirmerModification")));
  ASSERT_TRUE(Attendre([] {
    return TrouverGroupeUtilisateursParNom("Vacataires") &&
           TableGroupesUtilisateurs->Genre() == GGU_Consultation;
  }));
  EXPECT_EQ(TableGroupesUtilisateurs->Droits(), Stocke);
  EXPECT_NE(LigneGroupe(TexteUtilisateurs(), "Vacataires").find("\t3\tVacataires\t"), std::string::npos);
  // Shown with the first category of its new kind.
  RafraichirProfilsUtilisateurs();
  EXPECT_EQ(F->ListeCategorie->RowCount() - 1, 5);
  EXPECT_TRUE(F->Boite("GBAutorisationMatiere")->isVisible());
  EXPECT_FALSE(F->Boite("GBAutorisationCoursModif")->isVisible());

  // A right toggled: the button shows the stored right once the order is back.
  F->SelectionnerGroupe(Numero);
  F->SelectionnerCategorie(2);
  TTyxSpeedButton* Consulter = F->Bouton("SBConsulterEnseignant1");
  ASSERT_TRUE(Consulter->isVisible());
  const bool Avait = Consulter->Down();
  QTest::mouseClick(Consulter, Qt::LeftButton);
  ASSERT_TRUE(Attendre([&] {
    return TrouverGroupeUtilisateurs(Numero) &&
           TableGroupesUtilisateurs->Droits().Contient(DR_ConsultationProfs) != Avait;
  }));
  RafraichirProfilsUtilisateurs();
  EXPECT_EQ(Consulter->Down(), !Avait);
  EXPECT_EQ(F->Droits().Octets[5] != 0, !Avait);

  // Deleted after its confirmation, which names it.
  LignesMessages().clear();
  Liste().SelectionnerLigne({0, Ligne("Vacataires")});
  QTest::keyClick(&Liste(), Qt::Key_Delete);
  EXPECT_TRUE(
      MessageContient(TraduireCle("ListeProfilsUtilisateursConfirmerSuppression") + " 'Vacataires'?"));
  ASSERT_TRUE(Attendre([&] { return !TrouverGroupeUtilisateurs(Numero); }));
  RafraichirProfilsUtilisateurs();
  VerifierLignes();
  EXPECT_EQ(F->GroupeSelectionne(), 0);
  EXPECT_EQ(LigneGroupe(TexteUtilisateurs(), "Vacataires"), "");
}

TEST_F(ProfilsAvecControleur, DroitsLiesPuisSansControleurLeMessageEtRienNeChange) {
  ASSERT_NE(F, nullptr);
  ASSERT_TRUE(TrouverGroupeUtilisateursParNom("Modification"));
  const int32_t Numero = TableGroupesUtilisateurs->Numero();
  F->SelectionnerGroupe(Numero);
  // Releasing exclusive use takes automatic placement and room distribution with it, in one save.
  F->SelectionnerCategorie(0);
  const auto Cliquer = [&](const char* Nom, bool Enfonce) {
    TTyxSpeedButton* B = F->Bouton(Nom);
    ASSERT_TRUE(B->isEnabled()) << Nom;
    if (B->Down() == Enfonce) return;
    QTest::mouseClick(B, Qt::LeftButton);
  };
  const auto Stocke = [&](int Droit) {
    return TrouverGroupeUtilisateurs(Numero) && TableGroupesUtilisateurs->Droits().Contient(Droit);
  };
  Cliquer("SBActiverUsageExclusif1", true);
  ASSERT_TRUE(Attendre([&] { return Stocke(DR_UsageExclusif); }));
  RafraichirProfilsUtilisateurs();
  // Each click sends the rights the page shows: the next one waits for the order of the previous.
  Cliquer("SBPlacementAutomatique1", true);
  ASSERT_TRUE(Attendre([&] { return Stocke(DR_PlacementAutomatique); }));
  RafraichirProfilsUtilisateurs();
  Cliquer("SBRepartirSalles1", true);
  ASSERT_TRUE(Attendre([&] { return Stocke(DR_PlacementAutomatique) && Stocke(DR_RepartirSalles); }));
  RafraichirProfilsUtilisateurs();
  Cliquer("SBActiverUsageExclusif1", false);
  ASSERT_TRUE(Attendre([&] { return !Stocke(DR_UsageExclusif); }));
  EXPECT_FALSE(Stocke(DR_PlacementAutomatique));
  EXPECT_FALSE(Stocke(DR_RepartirSalles));
  RafraichirProfilsUtilisateurs();
  EXPECT_FALSE(F->Bouton("SBPlacementAutomatique1")->isEnabled());

  F->SelectionnerCategorie(1);
  TTyxSpeedButton* Bouton = F->Bouton("SBCreerMatiere1");
  ASSERT_TRUE(Bouton->isEnabled());
  const bool Avant = Bouton->Down();
  const TypeDroitsProfil DroitsAvant = F->Droits();
  const int Lignes = Liste().RowCount();

  ArreterControleur();
  ASSERT_TRUE(Attendre([&] { return !Lien->TcpActif(); }));
  QTest::mouseClick(Bouton, Qt::LeftButton);
  EXPECT_TRUE(MessageContient(TraduireCle("NetUserEnvoiControleurImpossible")));
  EXPECT_EQ(Bouton->Down(), Avant);
  EXPECT_EQ(F->Droits(), DroitsAvant);
  // A new group typed in goes nowhere either.
  LignesMessages().clear();
  TaperEnsuite("Perdu");
  QTest::mouseClick(Liste().viewport(), Qt::LeftButton, {}, Centre(0, Liste().LigneCreation()));
  EXPECT_TRUE(MessageContient(TraduireCle("NetUserEnvoiControleurImpossible")));
  EXPECT_EQ(Liste().RowCount(), Lignes);
  EXPECT_FALSE(TrouverGroupeUtilisateursParNom("Perdu"));
}

}  // namespace

}  // namespace essai_profils_utilisateurs_controleur
