// Every window of the console's gallery opens offscreen at its size and draws something; the main
// window is there in each of its pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "network/VxServeurDonnees.h"
#include "platform/Boucle.h"
#include "server/FormServeurPrincipal.h"
#include "server/console/FenetreServeurPrincipal.h"
#include "server/console/FormParametresBase.h"
#include "server/console/GalerieConsole.h"
#include "tests/platform/DossierTemporaire.h"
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

// A pass of the photographer over a main window standing for the program's, its base panel shown: a
// picture a row (the offscreen platform grabs what the window drew), and at every turn of the loop
// the program's data server, main window, served planning and panel are its own, the rows that run
// a main object of their own included; a pass asked during one is refused, the next one runs.
TEST(GalerieConsole, LePhotographeEcritChaqueLigneSansPreterLesGlobalesEntreDeuxTours) {
  TFenetreServeurPrincipal* Programme =
      CreerFenetreServeurPrincipalGalerie(TypeEtatServeurPrincipal::Logue, TypePanneauPrincipal::PP_Base);
  ASSERT_NE(FormParametresBase(), nullptr);
  TVxServeurDonnees* const Serveur = ServeurDonnees;
  const int32_t Profil = NumeroProfilCourant;
  ASSERT_EQ(FormServeurPrincipalNouveau(), Programme);
  int Tours = 0, Pretees = 0;
  plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
  const auto Garde = Boucle.CreerMinuterie([&] {
    ++Tours;
    if (ServeurDonnees != Serveur || FormServeurPrincipalNouveau() != Programme || NumeroProfilCourant != Profil ||
        Programme->PanneauAffiche() != TypePanneauPrincipal::PP_Base || !FormParametresBase())
      ++Pretees;
  });
  Garde->Demarrer(1, true);
  TDossierTemporaire Dossier;
  {
    TPhotographeGalerie Photographe(Boucle, Dossier / "galerie");
    for (int Passe = 0; Passe < 2; ++Passe) {
      std::optional<TPhotographeGalerie::TypeBilan> Bilan;
      ASSERT_TRUE(Photographe.Commencer([&](const TPhotographeGalerie::TypeBilan& B) { Bilan = B; }));
      EXPECT_FALSE(Photographe.Commencer([](const TPhotographeGalerie::TypeBilan&) {}));
      ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Bilan.has_value(); }, 120000));
      EXPECT_FALSE(Photographe.EnCours());
      EXPECT_EQ(Bilan->Lignes, static_cast<int>(GalerieConsole().size()));
      EXPECT_EQ(Bilan->Ecrites, Bilan->Lignes);
      // No data server of the program has clients: the connected-users row shows none.
      EXPECT_TRUE(Bilan->CodesConnectes.empty());
    }
  }
  Garde->Arreter();
  EXPECT_GT(Tours, static_cast<int>(GalerieConsole().size()));
  EXPECT_EQ(Pretees, 0);
  for (const TypeFenetreGalerie& Ligne : GalerieConsole()) {
    const QImage Image(QString::fromStdString(Dossier / ("galerie/" + std::string(Ligne.Nom) + ".png")));
    EXPECT_EQ(Image.size(), Ligne.Taille) << Ligne.Nom;
  }
  EXPECT_EQ(FormServeurPrincipalNouveau(), Programme);
  Programme->Detruire();
  LibererFichesDifferees();
}

// A panel hidden for a gallery's picture comes back as it was, without a login asked again, and the
// console's password routine is its own again after.
TEST(GalerieConsole, UnPanneauMasqueRevientSansLoginDemande) {
  for (const auto& [Etat, Panneau] :
       {std::pair{TypeEtatServeurPrincipal::ConnexionPrete, TypePanneauPrincipal::PP_Connexion},
        std::pair{TypeEtatServeurPrincipal::Logue, TypePanneauPrincipal::PP_Base},
        std::pair{TypeEtatServeurPrincipal::ConnexionPrete, TypePanneauPrincipal::PP_Utilisateurs},
        std::pair{TypeEtatServeurPrincipal::ConnexionPrete, TypePanneauPrincipal::PP_Securite}}) {
    TFenetreServeurPrincipal* Fenetre = CreerFenetreServeurPrincipalGalerie(Etat, Panneau);
    ASSERT_EQ(Fenetre->PanneauAffiche(), Panneau);
    int Demandes = 0;
    Fenetre->Serveur().SurConfirmerMotDePasse = [&Demandes](int32_t, int32_t) {
      ++Demandes;
      return false;
    };
    Fenetre->MasquerPanneaux();
    LibererFichesDifferees();
    EXPECT_EQ(Fenetre->PanneauAffiche(), TypePanneauPrincipal::PP_Aucun);
    Fenetre->RendrePanneau(Panneau);
    EXPECT_EQ(Fenetre->PanneauAffiche(), Panneau) << static_cast<int>(Panneau);
    EXPECT_EQ(Demandes, 0);
    ASSERT_TRUE(Fenetre->Serveur().SurConfirmerMotDePasse);
    EXPECT_FALSE(Fenetre->Serveur().SurConfirmerMotDePasse(0, 0));
    EXPECT_EQ(Demandes, 1);
    Fenetre->Detruire();
    LibererFichesDifferees();
  }
}
