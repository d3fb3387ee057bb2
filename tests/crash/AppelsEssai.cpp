// A program that runs one routine of the project that changes files, for the tests that record its
// calls (Rejeu_test.cpp) and replay the states a power cut may leave:
//   appels_essai dossiers <path>              plateforme::CreerDossiers
//   appels_essai archive <file> <archive>     a zip archive of one file (TArchiveZip::Enregistrer)
//   appels_essai extraire <archive> <path>    its first member inflated (TArchiveZip::ExtraireMembre)
//   appels_essai compacter <base> <archive>   a base not open compacted into a zip (ExecuterZip)
//   appels_essai restaurer <archive> <base>   that archive restored as a new base (ExecuterZip)
#include <string>

#include "base/UnitesBase.h"
#include "base/ZipBase.h"
#include "platform/ArchiveZip.h"
#include "platform/Dossiers.h"
#include "runtime/Unites.h"

int main(int argc, char** argv) {
  const std::string Commande = argc >= 3 ? argv[1] : "";
  if (argc == 3 && Commande == "dossiers") return plateforme::CreerDossiers(argv[2]) ? 0 : 1;
  plateforme::TArchiveZip Archive;
  if (argc == 4 && Commande == "archive")
    return Archive.Ouvrir(argv[3]) && Archive.AjouterFichier(argv[2], "membre") && Archive.Enregistrer() ? 0 : 1;
  if (argc == 4 && Commande == "extraire")
    return Archive.OuvrirLecture(argv[2]) && Archive.ExtraireMembre(0, argv[3], 1 << 20) ? 0 : 1;
  if (argc == 4 && (Commande == "compacter" || Commande == "restaurer")) {
    TSequenceUnites Unites;
    AjouterUnitesJusquABase(Unites);
    Unites.Demarrer();
    const bool Fait = Commande == "compacter" ? ExecuterZip(argv[2], argv[3], OperationCompactage, false)
                                              : ExecuterZip(argv[2], argv[3], OperationRestauration, false);
    Unites.Arreter();
    return Fait ? 0 : 1;
  }
  return 2;
}
