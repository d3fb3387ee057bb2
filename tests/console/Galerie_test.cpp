// Every window of the console's gallery opens offscreen at its size and draws something.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <filesystem>

#include "server/console/GalerieConsole.h"
#include "tests/ui/EssaiUi.h"
#include "ui/Fiche.h"

TEST(GalerieConsole, ChaqueFenetreSOuvreASaTailleEtDessine) {
  ASSERT_FALSE(GalerieConsole().empty());
  std::filesystem::create_directories(KY_DOSSIER_OBTENUS);
  for (const TypeFenetreGalerie& Fenetre : GalerieConsole()) {
    TFiche* Fiche = Fenetre.Ouvrir();
    ASSERT_NE(Fiche, nullptr) << Fenetre.Nom;
    Fiche->show();
    QApplication::processEvents();
    const QImage Image = Fiche->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Image.save(QString::fromUtf8(KY_DOSSIER_OBTENUS "/") + QString::fromUtf8(Fenetre.Nom) + ".png");
    EXPECT_EQ(Fiche->size(), Fenetre.Taille) << Fenetre.Nom;
    EXPECT_EQ(Image.size(), Fenetre.Taille) << Fenetre.Nom;
    bool UneCouleur = true;
    const QRgb Premier = Image.pixel(0, 0);
    for (int Y = 0; Y < Image.height() && UneCouleur; ++Y)
      for (int X = 0; X < Image.width() && UneCouleur; ++X) UneCouleur = Image.pixel(X, Y) == Premier;
    EXPECT_FALSE(UneCouleur) << Fenetre.Nom << ": a blank picture";
    Fiche->Detruire();
  }
}
