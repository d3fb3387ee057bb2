// A program that runs one routine of the project that changes files, for the tests that record its
// calls (Rejeu_test.cpp) and replay the states a power cut may leave:
//   appels_essai dossiers <path>              plateforme::CreerDossiers
//   appels_essai archive <file> <archive>     a zip archive of one file (TArchiveZip::Enregistrer)
//   appels_essai extraire <archive> <path>    its first member inflated (TArchiveZip::ExtraireMembre)
#include <string>

#include "platform/ArchiveZip.h"
#include "platform/Dossiers.h"

int main(int argc, char** argv) {
  const std::string Commande = argc >= 3 ? argv[1] : "";
  if (argc == 3 && Commande == "dossiers") return plateforme::CreerDossiers(argv[2]) ? 0 : 1;
  plateforme::TArchiveZip Archive;
  if (argc == 4 && Commande == "archive")
    return Archive.Ouvrir(argv[3]) && Archive.AjouterFichier(argv[2], "membre") && Archive.Enregistrer() ? 0 : 1;
  if (argc == 4 && Commande == "extraire")
    return Archive.OuvrirLecture(argv[2]) && Archive.ExtraireMembre(0, argv[3], 1 << 20) ? 0 : 1;
  return 2;
}
