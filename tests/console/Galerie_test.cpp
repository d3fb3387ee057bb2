// Every window of the console's gallery opens offscreen at its size and draws something; the main
// window is there in each of its pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "server/FormServeurPrincipal.h"
#include "server/console/FenetreServeurPrincipal.h"
#include "server/console/GalerieConsole.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/ui/EssaiUi.h"
#include "ui/BoutonRapide.h"
#include "ui/Fiche.h"
#include "ui/FichesGerees.h"
#include "users/DroitsUtilisateur.h"

TEST(GalerieConsole, ChaqueFenetreSOuvreASaTailleEtDessine) {
  ASSERT_FALSE(GalerieConsole().empty());
  std::filesystem::create_directories(KY_DOSSIER_OBTENUS);
  for (const TypeFenetreGalerie& Fenetre : GalerieConsole()) {
    TFiche* Fiche = Fenetre.Ouvrir();
    ASSERT_NE(Fiche, nullptr) << Fenetre.Nom;
    Fiche->show();
    QApplication::processEvents();
    const QImage Image = Fiche->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Image.save(QString::fromUtf8(KY_DOSSIER_OBTENUS) + "/" + QString::fromUtf8(Fenetre.Nom) + ".png");
    EXPECT_EQ(Fiche->size(), Fenetre.Taille) << Fenetre.Nom;
    EXPECT_EQ(Image.size(), Fenetre.Taille) << Fenetre.Nom;
    bool UneCouleur = true;
    const QRgb Premier = Image.pixel(0, 0);
    for (int Y = 0; Y < Image.height() && UneCouleur; ++Y)
      for (int X = 0; X < Image.width() && UneCouleur; ++X) UneCouleur = Image.pixel(X, Y) == Premier;
    EXPECT_FALSE(UneCouleur) << Fenetre.Nom << ": a blank picture";
    Fiche->Detruire();
  }
  LibererFichesDifferees();
}

// The main window is in the gallery in each controller picture, with the connection settings, the
// base panel, the users page and the security settings; the planning its base row takes as served
// is given back.
TEST(GalerieConsole, LaFenetrePrincipaleDansChaqueImageEtChaquePanneau) {
  const int32_t ProfilAvant = NumeroProfilCourant;
  std::set<std::string> Images;
  std::set<TypePanneauPrincipal> Panneaux;
  for (const TypeFenetreGalerie& Ligne : GalerieConsole()) {
    if (std::string_view(Ligne.Nom).rfind("TFenetreServeurPrincipal", 0) != 0) continue;
    auto* Fenetre = dynamic_cast<TFenetreServeurPrincipal*>(Ligne.Ouvrir());
    ASSERT_NE(Fenetre, nullptr) << Ligne.Nom;
    Fenetre->show();
    QApplication::processEvents();
    Images.insert(Fenetre->ImageControleur->property("Image").toString().toStdString());
    Panneaux.insert(Fenetre->PanneauAffiche());
    if (Fenetre->PanneauAffiche() == TypePanneauPrincipal::PP_Base) {
      EXPECT_TRUE(Fenetre->BtnParametrerBase->isEnabled()) << Ligne.Nom;
      EXPECT_TRUE(Fenetre->BtnParametrerBase->Down()) << Ligne.Nom;
    }
    Fenetre->Detruire();
    EXPECT_EQ(NumeroProfilCourant, ProfilAvant) << Ligne.Nom;
  }
  // Hiding the base panel leaves its form to be freed later: freed here, whatever test comes next.
  LibererFichesDifferees();
  EXPECT_EQ(Images,
            (std::set<std::string>{"RECH_CONTR_SUSPENDUE", "RECHERCHE_CONTROLEUR", "CONNEXION_CONTROLEUR"}));
  EXPECT_EQ(Panneaux, (std::set<TypePanneauPrincipal>{TypePanneauPrincipal::PP_Connexion, TypePanneauPrincipal::PP_Base,
                                                      TypePanneauPrincipal::PP_Utilisateurs,
                                                      TypePanneauPrincipal::PP_Securite}));
}
