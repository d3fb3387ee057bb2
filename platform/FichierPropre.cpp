/*
 * Opens files for the program's own use, and judges whether settings files and folders are under
 * the effective account's sole control. An opening checks the descriptor it obtained rather than
 * the path, so the file examined is the one the caller goes on to use. Its refusal is a reason
 * with an errno value, put into words by a separate function. The other two checks answer their
 * sentence directly, empty when they have no objection.
 */
#include "platform/FichierPropre.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/FluxFichier.h"

namespace plateforme {

int OuvrirFichierPropre(const std::string& Chemin, int Drapeaux, mode_t Droits, TypeEchecFichierPropre& Echec) {
  Echec = {};
  int Descripteur;
  do Descripteur = ::open(Chemin.c_str(), Drapeaux | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, Droits);
  while (Descripteur < 0 && errno == EINTR);
  if (Descripteur < 0) {
    // Kept at once, since the lstat calls below may overwrite errno. They only help to name the
    // cause.
    const int Code = errno;
    struct stat Etat {};
    // O_NOFOLLOW answers ELOOP for a link in the last place of the path.
    // A FIFO without a reader answers ENXIO, a folder EISDIR: said as what they are.
    if (::lstat(Chemin.c_str(), &Etat) == 0 && S_ISLNK(Etat.st_mode) && Code == ELOOP)
      Echec = {TypeRefusFichierPropre::RFP_Lien, ELOOP};
    else if (::lstat(Chemin.c_str(), &Etat) == 0 && !S_ISREG(Etat.st_mode) && !S_ISLNK(Etat.st_mode))
      Echec = {TypeRefusFichierPropre::RFP_PasUnFichier, Code};
    else
      Echec = {TypeRefusFichierPropre::RFP_Systeme, Code};
    return -1;
  }
  // Code is evaluated before the close, which therefore cannot replace the errno reported.
  const auto Refuser = [&](TypeRefusFichierPropre Refus, int Code) {
    ::close(Descripteur);
    Echec = {Refus, Code};
    return -1;
  };
  struct stat Etat {};
  if (::fstat(Descripteur, &Etat) != 0) return Refuser(TypeRefusFichierPropre::RFP_Systeme, errno);
  // Without blocking, a FIFO can open successfully for reading, so the type is checked here too.
  if (!S_ISREG(Etat.st_mode)) return Refuser(TypeRefusFichierPropre::RFP_PasUnFichier, EINVAL);
  const bool Ecrit = (Drapeaux & O_ACCMODE) != O_RDONLY || (Drapeaux & O_TRUNC) != 0;
  if (Ecrit && Etat.st_uid != ::geteuid()) return Refuser(TypeRefusFichierPropre::RFP_AutreCompte, EPERM);
  // F_SETFL replaces the status flags together, so the current ones are read first; otherwise
  // O_APPEND would be lost.
  const int Etats = ::fcntl(Descripteur, F_GETFL);
  if (Etats < 0 || ::fcntl(Descripteur, F_SETFL, Etats & ~O_NONBLOCK) != 0)
    return Refuser(TypeRefusFichierPropre::RFP_Systeme, errno);
  return Descripteur;
}

std::string TexteEchecFichierPropre(const std::string& Chemin, const TypeEchecFichierPropre& Echec) {
  switch (Echec.Refus) {
    case TypeRefusFichierPropre::RFP_Aucun:
      return Chemin;
    case TypeRefusFichierPropre::RFP_Systeme:
      return Chemin + ": " + TexteErreurSysteme(Echec.Code);
    case TypeRefusFichierPropre::RFP_Lien:
      return Chemin + ": a symbolic link, never followed; it is left as it is";
    case TypeRefusFichierPropre::RFP_PasUnFichier:
      return Chemin + ": not a regular file; it is left as it is";
    case TypeRefusFichierPropre::RFP_AutreCompte:
      return Chemin + ": owned by another account; it is left as it is";
  }
  return Chemin;
}

std::string RefusFichierReglages(const std::string& Chemin, const struct stat& Etat) {
  if (!S_ISREG(Etat.st_mode)) return Chemin + ": not a regular file; it is not read";
  if (Etat.st_uid != ::geteuid()) return Chemin + ": owned by another account; it is not read";
  // 022 is the write permission of group and others: 0644 leaves 0 and passes, 0664 leaves 020 and
  // is refused.
  if ((Etat.st_mode & 022) != 0) return Chemin + ": its group or others may write it; it is not read";
  return {};
}

std::string RefusDossierPropre(const std::string& Dossier) {
  struct stat Etat {};
  if (Dossier.empty() || ::stat(Dossier.c_str(), &Etat) != 0) return {};
  // Not a folder: nothing can be made there, and whoever writes there says so.
  if (!S_ISDIR(Etat.st_mode)) return {};
  if (Etat.st_uid != ::geteuid())
    return Dossier + ": owned by another account (uid " + std::to_string(Etat.st_uid) + "); it must be this account's";
  // 0755 passes; 01777 leaves 022 and is refused despite its sticky bit.
  if ((Etat.st_mode & 022) != 0) return Dossier + ": its group or others may write it; make it 0700 or 0755 (chmod go-w)";
  return {};
}

}  // namespace plateforme
