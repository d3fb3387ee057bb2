/*
 * Reads and replaces files that their owner alone may reach. A read gives LireFichierBorne a check
 * on the file's state, then turns the outcome into the error the caller receives. A write fills a
 * temporary file beside the target and renames it over the target once its bytes are synced. Both
 * answer false on failure, with the reason in Erreur.
 */
#include "platform/FichierPrive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/Descripteur.h"
#include "platform/LectureBornee.h"

namespace plateforme {

namespace {


// One write may accept fewer bytes than asked: with 10 to write and 4 accepted, the loop goes on
// with the last 6. An empty text succeeds without a call.
bool EcrireTout(int Fd, std::string_view Octets) {
  while (!Octets.empty()) {
    const ssize_t n = ::write(Fd, Octets.data(), Octets.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    Octets.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool LireFichierPrive(const std::string& Chemin, size_t TailleMaximum, std::string& Contenu,
                      TypeErreurFichierPrive& Erreur) {
  const auto Prive = [&](const struct stat& Etat) {
    if (Etat.st_uid != ::geteuid()) {
      Erreur = {TypeEchecFichierPrive::EFP_AutreCompte, 0};
      return false;
    }
    // 077 covers the permissions of group and others: 0640 leaves 040 and is refused, while 0600
    // and 0400 leave 0.
    if ((Etat.st_mode & 077) != 0) {
      Erreur = {TypeEchecFichierPrive::EFP_OuvertAuxAutres, 0};
      return false;
    }
    return true;
  };
  switch (LireFichierBorne(Chemin, TailleMaximum, false, Contenu, Prive)) {
    case TypeLectureBornee::LB_Lu:
      return true;
    case TypeLectureBornee::LB_NonOuvert:
      Erreur = {TypeEchecFichierPrive::EFP_NonOuvert, errno};
      return false;
    case TypeLectureBornee::LB_PasUnFichier:
      Erreur = {TypeEchecFichierPrive::EFP_PasUnFichier, 0};
      return false;
    case TypeLectureBornee::LB_Refuse:  // Erreur said why
      return false;
    case TypeLectureBornee::LB_TropGrand:
    case TypeLectureBornee::LB_Modifie:  // not asked for: the read is not exact
      Erreur = {TypeEchecFichierPrive::EFP_TropGrand, 0};
      return false;
  }
  return false;
}

bool EcrireFichierPrive(const std::string& Chemin, std::string_view Contenu, TypeErreurFichierPrive& Erreur) {
  // mkostemp replaces the X's in place, so Modele then holds the real name that the rename or the
  // unlink needs.
  std::string Modele = Chemin + ".XXXXXX";
  TDescripteur Temporaire{::mkostemp(Modele.data(), O_CLOEXEC)};
  if (Temporaire.Fd < 0) {
    Erreur = {TypeEchecFichierPrive::EFP_NonCree, errno};
    return false;
  }
  // mkostemp makes it 0600 already; said again in case of an unusual umask handling.
  const bool Ecrit =
      ::fchmod(Temporaire.Fd, 0600) == 0 && EcrireTout(Temporaire.Fd, Contenu) && ::fsync(Temporaire.Fd) == 0;
  if (!Ecrit || ::rename(Modele.c_str(), Chemin.c_str()) != 0) {
    Erreur = {TypeEchecFichierPrive::EFP_NonEcrit, errno};
    ::unlink(Modele.c_str());
    return false;
  }
  // The folder's entry, so that the rename survives a crash.
  const size_t Barre = Chemin.find_last_of('/');
  // "a.txt" gives ".", "/a.txt" gives "/", and "/d/a.txt" gives "/d".
  const std::string Dossier = Barre == std::string::npos ? "." : (Barre == 0 ? "/" : Chemin.substr(0, Barre));
  TDescripteur Repertoire{::open(Dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (Repertoire.Fd >= 0) ::fsync(Repertoire.Fd);
  return true;
}

}  // namespace plateforme
