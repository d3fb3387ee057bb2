// The ui tests run on Qt's offscreen platform (unless the environment names another) with
// everything that decides pixels fixed: 96 dots per inch, no high-dpi scaling, the Fusion style
// with the system colours' palette, and Liberation Sans 12 px loaded from its package's files with
// hinting off. Then the application object, the program's loop over it (input held back during a
// request, as in the server), and the units. The windows' tests (fenetres_tests, KY_UNITES_FENETRES)
// share this main and also start the network and users units, then the windows' own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>
#include <cstdio>
#include <exception>
#include <string_view>

#include "platform/qt/BoucleQt.h"
#include "runtime/Dialogues.h"
#include "runtime/UnitesRuntime.h"
#include "tests/platform/EmplacementsEssai.h"
#include "ui/Couleurs.h"
#include "ui/UnitesUi.h"
#ifdef KY_UNITES_FENETRES
#include "fenetres/UnitesFenetres.h"
#include "network/UnitesNetwork.h"
#endif
#ifdef KY_UNITES_CONSOLE
#include "server/console/UnitesConsole.h"
#endif

// Leaks that Qt's font and platform libraries keep for the process's life are theirs, not ours:
// suppressed by library, never by a routine of the project.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libfreetype.so\n";
}

namespace {

constexpr const char* FichiersPolice[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
};

// The child run of the test that starts the ui's units under a QCoreApplication: it prints the
// refusal and answers 3, or answers 0 when the units started.
int UnitesSousApplicationConsole(int argc, char** argv) {
  QCoreApplication Application(argc, argv);
  TSequenceUnites Unites;
  Unites.Ajouter(UnitesUi());
  try {
    Unites.Demarrer();
  } catch (const std::exception& E) {
    std::printf("refused: %s\n", E.what());
    return 3;
  }
  return 0;
}

QPalette PaletteSysteme() {
  QPalette Palette;
  const struct {
    QPalette::ColorRole Role;
    TCouleur Couleur;
  } Roles[] = {
      {QPalette::Window, clBtnFace},           {QPalette::Button, clBtnFace},
      {QPalette::Base, clWindow},              {QPalette::AlternateBase, clBtnFace},
      {QPalette::WindowText, clWindowText},    {QPalette::Text, clWindowText},
      {QPalette::ButtonText, clBtnText},       {QPalette::Highlight, clHighlight},
      {QPalette::HighlightedText, clHighlightText}, {QPalette::Mid, clBtnShadow},
  };
  for (const auto& [Role, Couleur] : Roles) Palette.setColor(Role, CouleurQt(Couleur));
  Palette.setColor(QPalette::Disabled, QPalette::WindowText, CouleurQt(clGrayText));
  Palette.setColor(QPalette::Disabled, QPalette::Text, CouleurQt(clGrayText));
  Palette.setColor(QPalette::Disabled, QPalette::ButtonText, CouleurQt(clGrayText));
  return Palette;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--unites-sous-application-console")
    return UnitesSousApplicationConsole(argc, argv);
  const TEmplacementsProgrammeEssai Emplacements;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qputenv("QT_SCALE_FACTOR", "1");
  qputenv("QT_FONT_DPI", "96");
  QApplication Application(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setPalette(PaletteSysteme());
  for (const char* Fichier : FichiersPolice)
    if (QFontDatabase::addApplicationFont(Fichier) < 0) {
      std::fprintf(stderr, "%s is missing: install the package fonts-liberation2 (scripts/install-deps)\n",
                   Fichier);
      return 1;
    }
  QFont Police("Liberation Sans");
  Police.setPixelSize(12);
  Police.setHintingPreference(QFont::PreferNoHinting);
  QApplication::setFont(Police);

  testing::InitGoogleTest(&argc, argv);
  plateforme::TBoucleQt Boucle(false);
  Boucle.DefinirSaisieRetenue(RequeteEnExecution);
  plateforme::DefinirBoucle(&Boucle);
  int Resultat = 1;
  {
    TSequenceUnites Unites;
#ifdef KY_UNITES_FENETRES
    AjouterUnitesReseauSansBase(Unites);
    Unites.Ajouter(UnitesUi());
    Unites.Ajouter(UnitesFenetres());
#ifdef KY_UNITES_CONSOLE
    Unites.Ajouter(UnitesConsole());
#endif
#else
    Unites.Ajouter(UnitesRuntime());
    Unites.Ajouter(UnitesUi());
#endif
    Unites.Demarrer();
    Resultat = RUN_ALL_TESTS();
    Unites.Arreter();
  }
  plateforme::DefinirBoucle(nullptr);
  return Resultat;
}
