/*
 * Opens the file once, then checks and reads it through that same descriptor, so a name given to
 * another file meanwhile cannot swap what was checked.
 */
#include "platform/LectureBornee.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/Descripteur.h"

namespace plateforme {

TypeLectureBornee LireFichierBorne(const std::string& Chemin, size_t TailleMaximum, bool Exacte, std::string& Contenu,
                                   const std::function<bool(const struct stat&)>& Accepter) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const TDescripteur Fichier{::open(Chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
  if (Fichier.Fd < 0) return TypeLectureBornee::LB_NonOuvert;
  struct stat Etat {};
  if (::fstat(Fichier.Fd, &Etat) != 0 || !S_ISREG(Etat.st_mode)) return TypeLectureBornee::LB_PasUnFichier;
  if (Accepter && !Accepter(Etat)) return TypeLectureBornee::LB_Refuse;
  if (Etat.st_size < 0 || static_cast<uint64_t>(Etat.st_size) > TailleMaximum) return TypeLectureBornee::LB_TropGrand;
  const size_t Annonce = static_cast<size_t>(Etat.st_size);
  // With 10 bytes announced, an exact read has room for 11: a file that grew fills all 11, one cut
  // to 9 gives 9, and both differ from 10 below. An inexact read of a file announcing 0 bytes
  // skips the loop.
  std::string Octets(Annonce + (Exacte ? 1 : 0), '\0');
  size_t Total = 0;
  while (Total < Octets.size()) {
    const ssize_t n = ::read(Fichier.Fd, Octets.data() + Total, Octets.size() - Total);
    if (n < 0 && errno == EINTR) continue;
    // A read error stops here just as the end of the file does; only the byte count is judged
    // afterwards.
    if (n <= 0) break;
    Total += static_cast<size_t>(n);
  }
  if (Exacte && Total != Annonce) return TypeLectureBornee::LB_Modifie;
  Octets.resize(Total);
  Contenu = std::move(Octets);
  return TypeLectureBornee::LB_Lu;
}

}  // namespace plateforme
