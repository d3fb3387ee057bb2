#include "base/JournalErreurs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model/tables/FichiersBase.h"
#include "model/tables/Voisinage.h"
#include "platform/Descripteur.h"
#include "platform/Emplacements.h"
#include "platform/FichierPropre.h"
#include "platform/Processus.h"
#include "runtime/VxPath.h"

namespace {

constexpr char ExtensionJournalErreurs[] = ".LOG";

void TracerEchec(const std::string& Nom, const char* Quoi, int Erreur) {
  TracerTables("Journal des erreurs " + Nom + " : " + Quoi + " (" + std::strerror(Erreur) +
               "), rapport non \xE9"
               "crit.");
}

}  // namespace

std::string NomJournalErreurs() {
  if (BaseChargee && !NomBaseCourante.empty())
    return ChangerExtension(NomBaseCourante, ExtensionJournalErreurs);
  std::string Programme = TPath::ExtraireNomFichier(plateforme::CheminExecutable());
  if (Programme.empty()) Programme = "kyserveur";
  return plateforme::RepertoireEtat() + ChangerExtension(Programme, ExtensionJournalErreurs);
}

void EcrireJournalErreurs(const std::string& Texte) {
  if (Texte.empty()) return;
  const std::string Nom = NomJournalErreurs();
  // Never through a link planted beside the base: the report would extend another file.
  plateforme::TypeEchecFichierPropre Refus;
  const plateforme::TDescripteur Fichier{
      plateforme::OuvrirFichierPropre(Nom, O_WRONLY | O_APPEND | O_CREAT, 0644, Refus)};
  if (Fichier.Fd < 0) {
    TracerTables("Journal des erreurs " + plateforme::TexteEchecFichierPropre(Nom, Refus) + ", rapport non \xE9"
                 "crit.");
    return;
  }
  // Another writer holding the log is a refusal, as the exclusive sharing of an open would be.
  if (::flock(Fichier.Fd, LOCK_EX | LOCK_NB) != 0) return TracerEchec(Nom, "tenu ailleurs", errno);
  struct stat Etat {};
  if (::fstat(Fichier.Fd, &Etat) != 0) return TracerEchec(Nom, "taille illisible", errno);
  size_t Ecrits = 0;
  while (Ecrits < Texte.size()) {
    const ssize_t n = ::write(Fichier.Fd, Texte.data() + Ecrits, Texte.size() - Ecrits);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int Erreur = n < 0 ? errno : ENOSPC;
      // Half a report would read as a whole one: the log is put back as it was.
      if (::ftruncate(Fichier.Fd, Etat.st_size) != 0)
        TracerEchec(Nom, "rapport partiel non retir\xE9", errno);
      return TracerEchec(Nom,
                         "\xE9"
                         "criture interrompue",
                         Erreur);
    }
    Ecrits += static_cast<size_t>(n);
  }
}
