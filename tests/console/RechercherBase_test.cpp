// The base search window over a temporary tree: masks, sizes, the walk and its stop, re-listing by
// column, the version in the title, opening and deleting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "base/EnteteBase.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/Boucle.h"
#include "server/console/FicheRechercherBase.h"
#include "tests/console/EssaiConsole.h"
#include "ui/BoutonRapide.h"
#include "ui/Panneaux.h"
#include "ui/TexteQt.h"

namespace {

// root/ A.SMP (1023 bytes), b.smp (1024), notes.txt, boucle -> root; root/n1/ c.Smp (a header of
// ours), court.smp (3 bytes), haut -> ..; root/n1/n2/ d.SMP.
class RechercherBase : public testing::Test {
 protected:
  // The names mix upper and lower case to show that the mask ignores it. The files sit on three
  // levels, so the walk has to go down into the folders.
  void SetUp() override {
    namespace fs = std::filesystem;
    fs::create_directories(Arbre / "n1/n2");
    EcrireFichierEssai(Arbre / "A.SMP", std::string(1023, 'x'));
    EcrireFichierEssai(Arbre / "b.smp", std::string(1024, 'x'));
    EcrireFichierEssai(Arbre / "notes.txt", "x");
    // A default header, encoded as a base file would hold it, lets the window read a version from
    // c.Smp.
    const std::vector<uint8_t> Entete = EncoderEnteteBase(TypeEnteteBase{});
    EcrireFichierEssai(Arbre / "n1/c.Smp", std::string(Entete.begin(), Entete.end()));
    EcrireFichierEssai(Arbre / "n1/court.smp", "abc");
    EcrireFichierEssai(Arbre / "n1/n2/d.SMP", "");
    // This link leads back to the root and the next one to the parent folder: a walk that followed
    // them would find the same files again and again.
    fs::create_directory_symlink(Arbre.Chemin(), Arbre / "boucle");
    fs::create_directory_symlink("..", Arbre / "n1/haut");
    Fiche = TFiche::Creer<TFicheRechercherBase>();
    Fiche->DefinirDossierDepart(Arbre.Chemin());
  }
  void TearDown() override { Fiche->Detruire(); }

  // Looks for the exact name, case included, in column 0, and returns null when the list has no
  // such row.
  QTreeWidgetItem* Element(std::string_view Nom) {
    for (int I = 0; I < Fiche->ListeRecherche->topLevelItemCount(); ++I)
      if (Fiche->ListeRecherche->topLevelItem(I)->text(0).toStdString() == Nom) return Fiche->ListeRecherche->topLevelItem(I);
    return nullptr;
  }
  // Making the row current is what sets off the window's reaction to a selection. A missing row
  // ends this helper only, not the test that called it.
  void Selectionner(std::string_view Nom) {
    QTreeWidgetItem* E = Element(Nom);
    ASSERT_NE(E, nullptr) << Nom;
    Fiche->ListeRecherche->setCurrentItem(E);
  }

  TDossierTemporaire Arbre;
  TFicheRechercherBase* Fiche = nullptr;
};

TEST(RechercherBaseMasque, MasqueDuMotif) {
  // A pattern without a dot gets \".Smp\". The long extension keeps four characters after its dot,
  // so \"L*.SMPabc\" becomes \"L*.SMPa\"; shorter ones stay as typed.
  const struct {
    const char* Motif;
    const char* Masque;
  } Cas[] = {{"lycee", "lycee.Smp"}, {"*.Smp", "*.Smp"}, {"*.smp", "*.smp"}, {"L*.SMPabc", "L*.SMPa"}, {"*.txt", "*.txt"}};
  for (const auto& C : Cas) EXPECT_EQ(TFicheRechercherBase::MasqueDuMotif(C.Motif), C.Masque) << C.Motif;
  EXPECT_EQ(TFicheRechercherBase::TexteTaille(1023, false), "1023");
  // From 1024 bytes on, the size is divided by 1024 and one is added: 1024 gives 1 + 1 = 2. The
  // flag only puts a blank before the unit.
  EXPECT_EQ(TFicheRechercherBase::TexteTaille(1024, false), "2" + TraduireCle("SupConstKo1"));
  EXPECT_EQ(TFicheRechercherBase::TexteTaille(1024, true), "2 " + TraduireCle("SupConstKo1"));
  // Above 2 GiB the size stays right.
  EXPECT_EQ(TFicheRechercherBase::TexteTaille(int64_t{5} << 30, true), "5242881 " + TraduireCle("SupConstKo1"));
}

TEST_F(RechercherBase, LeParcoursTrouveChaqueBaseUneFoisSansSuivreLesLiens) {
  EXPECT_EQ(Fiche->Titre(), TraduireCle("EcrRechercheBaseRechercheDeBase"));
  Fiche->EditNom->setText("*.smp");
  Fiche->RechercherClick();
  EXPECT_FALSE(Fiche->RechercheEnCours());
  // A, b, c, court and d, found in the root, n1 and n1/n2. Following either link would raise both
  // counts.
  EXPECT_EQ(Fiche->FichiersTrouves(), 5);
  EXPECT_EQ(Fiche->DossiersParcourus(), 3);
  EXPECT_EQ(Fiche->ListeRecherche->topLevelItemCount(), 5);
  ASSERT_NE(Element("A.SMP"), nullptr);
  EXPECT_EQ(Element("A.SMP")->text(2).toStdString(), "1023");
  EXPECT_EQ(DepuisQString(Element("b.smp")->text(2)), "2" + TraduireCle("SupConstKo1"));
  // Column 1 holds the folder alone, without the file name; column 0 holds the name and column 2
  // the size.
  EXPECT_EQ(DepuisQString(Element("d.SMP")->text(1)), Arbre.Chemin() + "/n1/n2");
  EXPECT_EQ(Fiche->PanelTrouve->Caption(), "5 " + TraduireCle("EcrRechercherBaseFichiersTrouves") + " 3 " +
                                               TraduireCle("EcrRechercherBaseDossiersParcourus"));
  EXPECT_TRUE(Fiche->Rechercher->isEnabled());
  EXPECT_FALSE(Fiche->Arreter->isEnabled());
  // A pattern without a dot gets ".Smp".
  Fiche->EditNom->setText("c");
  Fiche->RechercherClick();
  EXPECT_EQ(Fiche->Masque(), "c.Smp");
  // The counts start again with each search, so the five files found before are not added.
  EXPECT_EQ(Fiche->FichiersTrouves(), 1);
}

TEST_F(RechercherBase, UneSelectionPendantLeParcoursLArreteAuDossierSuivant) {
  // Queued before the search, this runs when the walk lets the event loop turn. By then the root's
  // files are listed, so A.SMP can be selected.
  plateforme::BoucleCourante()->Differer([this] { Selectionner("A.SMP"); });
  Fiche->RechercherClick();
  EXPECT_TRUE(Fiche->ArretDemande());
  // The root is finished before the stop takes effect, which gives its two bases and one folder;
  // n1 is not walked.
  EXPECT_EQ(Fiche->DossiersParcourus(), 1);
  EXPECT_EQ(Fiche->FichiersTrouves(), 2);
  EXPECT_EQ(Fiche->PanelTrouve->Caption(), "2 " + TraduireCle("EcrRechercherBaseFichiersTrouves") + " 1 " +
                                               TraduireCle("EcrRechercherBaseDossiersParcourusStop"));
  EXPECT_TRUE(Fiche->OuvrirFichier->isEnabled());
  EXPECT_TRUE(Fiche->Annuler->isEnabled());
}

TEST_F(RechercherBase, LeTitreMontreLaVersionDeLaBaseChoisie) {
  Fiche->RechercherClick();
  Selectionner("c.Smp");
  // The key holds the single byte E9. The escape ends there because the letter l is not a
  // hexadecimal digit.
  const std::string Prefixe = " " + TraduireCle("SupConstS\xE9lection_:4") + " " + Arbre.Chemin() + "/n1/c.Smp";
  EXPECT_EQ(Fiche->Titre(), Prefixe + " " + TraduireCle("SupConstVersion1") + "5.0.6");
  // Too short for a version: the path alone.
  Selectionner("court.smp");
  EXPECT_EQ(Fiche->Titre(), " " + TraduireCle("SupConstS\xE9lection_:4") + " " + Arbre.Chemin() + "/n1/court.smp");
  // Typing a pattern puts the title back.
  Fiche->EditNom->setText("x");
  EXPECT_EQ(Fiche->Titre(), TraduireCle("EcrRechercheBaseRechercheDeBase"));
  EXPECT_FALSE(Fiche->OuvrirFichier->isEnabled());
}

TEST_F(RechercherBase, UnClicDeColonneApresUneSuppressionListeEncoreLeFichier) {
  TBoitesEssaiConsole Boites(ReponseOui);
  Fiche->RechercherClick();
  Selectionner("b.smp");
  Fiche->SupprimerSelection();
  ASSERT_EQ(Boites.Textes.size(), 1u);
  EXPECT_EQ(Boites.Textes[0], TraduireCle("EcrRechercherBaseEcraser") + "\r" + Arbre.Chemin() + "/b.smp");
  EXPECT_FALSE(std::filesystem::exists(Arbre / "b.smp"));
  EXPECT_EQ(Element("b.smp"), nullptr);
  // The deletion removed the row, but sorting fills the list again from the results of the walk,
  // so b.smp returns although its file is gone.
  Fiche->ColonneClick(2);
  ASSERT_EQ(Fiche->ListeRecherche->topLevelItemCount(), 5);
  // By size: d (0), court (3), c, A (1023), b (1024) last, its size with a blank.
  EXPECT_EQ(Fiche->ListeRecherche->topLevelItem(0)->text(0).toStdString(), "d.SMP");
  EXPECT_EQ(Fiche->ListeRecherche->topLevelItem(4)->text(0).toStdString(), "b.smp");
  EXPECT_EQ(DepuisQString(Fiche->ListeRecherche->topLevelItem(4)->text(2)), "2 " + TraduireCle("SupConstKo1"));
  Fiche->ColonneClick(0);
  EXPECT_EQ(Fiche->ListeRecherche->topLevelItem(0)->text(0).toStdString(), "A.SMP");
}

TEST_F(RechercherBase, LaBaseOuverteNePeutPasEtreSupprimee) {
  TBoitesEssaiConsole Boites(ReponseOui);
  const std::string Ouverte = Arbre.Chemin() + "/n1/c.Smp";
  // The window asks this function whether a file is the open base. A true answer refuses the
  // deletion before any confirmation, so the refusal is the only box.
  Fiche->SurBaseOuverte = [&](const std::string& Chemin) { return Chemin == Ouverte; };
  Fiche->RechercherClick();
  Selectionner("c.Smp");
  Fiche->SupprimerSelection();
  EXPECT_TRUE(std::filesystem::exists(Ouverte));
  ASSERT_EQ(Boites.Textes.size(), 1u);
  EXPECT_EQ(Boites.Textes[0], TraduireCle("EcrRechercherBaseSuppressionRefusee") + "\r" + Ouverte);
  EXPECT_NE(Element("c.Smp"), nullptr);
  // Answering No keeps the file too.
  TBoitesEssaiConsole Non(ReponseNon);
  Selectionner("A.SMP");
  Fiche->SupprimerSelection();
  EXPECT_TRUE(std::filesystem::exists(Arbre / "A.SMP"));
}

TEST_F(RechercherBase, OuvrirPasseLeCheminEtFermeQuandUneBaseEstChargee) {
  std::string Ouvert;
  bool Chargee = false;
  // Returning true is not enough to close the window: it stays visible until SurBaseChargee
  // answers true as well.
  Fiche->SurOuvrirBase = [&](const std::string& Chemin) {
    Ouvert = Chemin;
    return true;
  };
  // Captures Chargee by reference, so changing the variable below changes the answer at the second
  // click.
  Fiche->SurBaseChargee = [&] { return Chargee; };
  Fiche->show();
  Fiche->RechercherClick();
  Selectionner("c.Smp");
  Fiche->OuvrirFichierClick();
  EXPECT_EQ(Ouvert, Arbre.Chemin() + "/n1/c.Smp");
  EXPECT_TRUE(Fiche->isVisible());
  Chargee = true;
  Fiche->OuvrirFichierClick();
  EXPECT_FALSE(Fiche->isVisible());
}

}  // namespace
