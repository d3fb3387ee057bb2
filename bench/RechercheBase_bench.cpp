// The base search window's walk against nftw over the same generated tree, in the same run: 20,000
// folders (a hundred of two hundred, with a third level under some) and 2,000 ".Smp" files. The
// window turns the program's loop once per folder and lists each file found with its icon and date;
// the goal is at least half nftw's rate of folders. Wall clock, best of three, offscreen.
#include <ftw.h>

#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/MesureBanc.h"
#include "fenetres/UnitesFenetres.h"
#include "network/UnitesNetwork.h"
#include "platform/qt/BoucleQt.h"
#include "runtime/Dialogues.h"
#include "runtime/Unites.h"
#include "server/console/FicheRechercherBase.h"
#include "server/console/UnitesConsole.h"
#include "ui/UnitesUi.h"

namespace {

int GDossiers = 0;
int GFichiers = 0;

int Compter(const char* Chemin, const struct stat*, int Genre, struct FTW*) {
  if (Genre == FTW_D) ++GDossiers;
  else if (Genre == FTW_F && std::string_view(Chemin).ends_with(".Smp")) ++GFichiers;
  return 0;
}

void Generer(const std::filesystem::path& Racine) {
  namespace fs = std::filesystem;
  int Dossiers = 0, Fichiers = 0;
  for (int A = 0; A < 100 && Dossiers < 20000; ++A) {
    const fs::path Niveau1 = Racine / ("d" + std::to_string(A));
    fs::create_directory(Niveau1);
    ++Dossiers;
    for (int B = 0; B < 199 && Dossiers < 20000; ++B) {
      const fs::path Niveau2 = Niveau1 / ("e" + std::to_string(B));
      fs::create_directory(Niveau2);
      ++Dossiers;
      if (Fichiers < 2000 && B % 9 == 0) {
        std::ofstream(Niveau2 / ("base" + std::to_string(Fichiers) + ".Smp")) << std::string(100, 'x');
        ++Fichiers;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  plateforme::TBoucleQt Boucle(false);
  Boucle.DefinirSaisieRetenue(RequeteEnExecution);
  plateforme::DefinirBoucle(&Boucle);
  {
    TSequenceUnites Unites;
    AjouterUnitesReseauSansBase(Unites);
    Unites.Ajouter(UnitesUi());
    Unites.Ajouter(UnitesFenetres());
    Unites.Ajouter(UnitesConsole());
    Unites.Demarrer();

    const std::filesystem::path Racine =
        std::filesystem::temp_directory_path() / ("ky-recherche-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Racine);
    Generer(Racine);

    const double TempsNftw = Meilleur(3, [&] {
      GDossiers = GFichiers = 0;
      const double Debut = SecondesMur();
      ::nftw(Racine.c_str(), Compter, 64, FTW_PHYS);
      return SecondesMur() - Debut;
    });
    const int DossiersNftw = GDossiers, FichiersNftw = GFichiers;

    auto* Fiche = TFiche::Creer<TFicheRechercherBase>();
    Fiche->DefinirDossierDepart(Racine.string());
    Fiche->EditNom->setText("*.Smp");
    const double TempsFenetre = Meilleur(3, [&] {
      const double Debut = SecondesMur();
      Fiche->RechercherClick();
      return SecondesMur() - Debut;
    });
    std::printf("nftw     : %d folders, %d bases in %.1f ms (%.0f folders/s)\n", DossiersNftw, FichiersNftw,
                TempsNftw * 1e3, DossiersNftw / TempsNftw);
    std::printf("window   : %d folders, %d bases in %.1f ms (%.0f folders/s)\n", Fiche->DossiersParcourus(),
                Fiche->FichiersTrouves(), TempsFenetre * 1e3, Fiche->DossiersParcourus() / TempsFenetre);
    std::printf("ratio    : the window walks at %.2f of nftw's rate (goal: at least 0.50)\n",
                (Fiche->DossiersParcourus() / TempsFenetre) / (DossiersNftw / TempsNftw));
    Fiche->Detruire();
    std::filesystem::remove_all(Racine);
    Unites.Arreter();
  }
  plateforme::DefinirBoucle(nullptr);
  return 0;
}
