// A program that runs one routine of the project that changes files, for the tests that record its
// calls (Rejeu_test.cpp) and replay the states a power cut may leave:
//   appels_essai dossiers <path>              plateforme::CreerDossiers
//   appels_essai archive <file> <archive>     a zip archive of one file (TArchiveZip::Enregistrer)
//   appels_essai extraire <archive> <path>    its first member inflated (TArchiveZip::ExtraireMembre)
//   appels_essai compacter <base> <archive>   a base not open compacted into a zip (ExecuterZip)
//   appels_essai restaurer <archive> <base>   that archive restored as a new base (ExecuterZip)
//   appels_essai journal <base>               a write-ahead log beside it, as a killed server under
//                                             policy 0 leaves it (its header and name flushed, as the
//                                             server makes it, then one batch written, never
//                                             flushed): weightings 11 and 21 in slots 1 and 2
//   appels_essai rejouer <base>               the log beside it replayed (RejouerJournal)
//   appels_essai sauvegarder <base> <folder>  the base opened and backed up into folder
//   appels_essai archiver <base> <folder>     the base opened and archived into folder (15 kept)
//   appels_essai reprendre <base>             a copy's switch cut short completed (as an opening does)
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/ConversionInterrompue.h"
#include "base/OuvertureBase.h"
#include "base/Sauvegardes.h"
#include "base/UnitesBase.h"
#include "base/ZipBase.h"
#include "model/tables/JournalEcritures.h"
#include "platform/ArchiveZip.h"
#include "platform/Dossiers.h"
#include "platform/FluxFichier.h"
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
  if (argc == 3 && Commande == "journal") {
    const std::vector<uint8_t> Entete = EnteteJournal(1);
    std::vector<uint8_t> Lot;
    AjouterLigneJournal(Lot, "PON", 1, std::vector<uint8_t>{11, 0, 0, 0});
    AjouterLigneJournal(Lot, "PON", 2, std::vector<uint8_t>{21, 0, 0, 0});
    ScellerLotJournal(Lot, 0, 1, 2);
    const std::string Chemin = CheminJournal(argv[2]);
    const int Fd = ::open(Chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool Fait = Fd >= 0 && ::write(Fd, Entete.data(), Entete.size()) == static_cast<ssize_t>(Entete.size()) &&
                      ::fdatasync(Fd) == 0 && plateforme::SynchroniserDossierDe(Chemin) &&
                      ::write(Fd, Lot.data(), Lot.size()) == static_cast<ssize_t>(Lot.size());
    if (Fd >= 0) ::close(Fd);
    return Fait ? 0 : 1;
  }
  if (argc == 3 && Commande == "rejouer") {
    TSequenceUnites Unites;
    AjouterUnitesJusquABase(Unites);
    Unites.Demarrer();
    const bool Fait = RejouerJournal(argv[2]).Reussi;
    Unites.Arreter();
    return Fait ? 0 : 1;
  }
  if ((argc == 4 && (Commande == "sauvegarder" || Commande == "archiver")) || (argc == 3 && Commande == "reprendre")) {
    TSequenceUnites Unites;
    AjouterUnitesJusquABase(Unites);
    Unites.Demarrer();
    bool Fait = false;
    if (Commande == "reprendre") {
      Fait = ReprendreConversionInterrompue(argv[2]);
    } else if (LireLaBase(argv[2])) {
      const bool Sauvegarde = Commande == "sauvegarder";
      (Sauvegarde ? ParametresSauvegarde.Repertoire : ParametresArchivage.Repertoire) = argv[3];
      ParametresArchivage.NombreArchives = 15;
      Fait = SauvegarderOuArchiverBase(Sauvegarde);
    }
    FermerBase();
    Unites.Arreter();
    return Fait ? 0 : 1;
  }
  return 2;
}
