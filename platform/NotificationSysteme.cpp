/*
 * Talks with the service manager through environment variables: one routine sends it a datagram,
 * the two others read what it expects of this process. They share no state and read the
 * environment afresh on each call, so they may be called in any order. A malformed number yields 0
 * or False, not a partial value.
 */
#include "platform/NotificationSysteme.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Descripteur.h"

namespace plateforme {

namespace {

// The unsigned number that is the whole of Texte, or nothing.
bool LireNombre(std::string_view Texte, uint64_t& Valeur) {
  if (Texte.empty()) return false;
  const auto [Fin, Erreur] = std::from_chars(Texte.data(), Texte.data() + Texte.size(), Valeur);
  // The end is compared too: "12x" parses as 12 but stops before the x, and is refused.
  return Erreur == std::errc() && Fin == Texte.data() + Texte.size();
}

}  // namespace

bool NotifierGestionnaireServices(std::string_view Message) {
  const char* Chemin = std::getenv("NOTIFY_SOCKET");
  if (!Chemin || !*Chemin) return false;
  const size_t Longueur = std::strlen(Chemin);
  sockaddr_un Adresse{};
  Adresse.sun_family = AF_UNIX;
  // One byte must remain for the terminator that a path name carries.
  if (Longueur >= sizeof(Adresse.sun_path)) return false;
  std::memcpy(Adresse.sun_path, Chemin, Longueur);
  // An abstract address starts with a zero byte and is as long as its name, no terminator.
  if (Chemin[0] == '@') Adresse.sun_path[0] = '\0';
  // With a two-byte family, "/run/n" counts 2 + 6 + 1 = 9 bytes and "@abc" 2 + 4 = 6; a zero too
  // many would become part of the abstract name.
  const socklen_t TailleAdresse = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Longueur +
                                                         (Chemin[0] == '@' ? 0 : 1));
  TDescripteur Socket{::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
  if (Socket.Fd < 0) return false;
  ssize_t Envoye;
  do {
    // A full queue fails at once; a send interrupted by a signal is tried again.
    Envoye = ::sendto(Socket.Fd, Message.data(), Message.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                      reinterpret_cast<const sockaddr*>(&Adresse), TailleAdresse);
  } while (Envoye < 0 && errno == EINTR);
  return Envoye == static_cast<ssize_t>(Message.size());
}

uint64_t IntervalleSurveillanceUs() {
  const char* Intervalle = std::getenv("WATCHDOG_USEC");
  uint64_t Us = 0;
  if (!Intervalle || !LireNombre(Intervalle, Us) || Us == 0) return 0;
  if (const char* Pid = std::getenv("WATCHDOG_PID"); Pid && *Pid) {
    uint64_t Numero = 0;
    // A child process inherits these variables but has another number, so it gets 0.
    if (!LireNombre(Pid, Numero) || Numero != static_cast<uint64_t>(::getpid())) return 0;
  }
  return Us;
}

bool ErreurStandardVersJournal() {
  const char* Flux = std::getenv("JOURNAL_STREAM");
  if (!Flux || !*Flux) return false;
  const std::string_view Texte(Flux);
  const size_t DeuxPoints = Texte.find(':');
  uint64_t Peripherique = 0, Inode = 0;
  if (DeuxPoints == std::string_view::npos || !LireNombre(Texte.substr(0, DeuxPoints), Peripherique) ||
      !LireNombre(Texte.substr(DeuxPoints + 1), Inode))
    return false;
  struct stat Etat {};
  if (::fstat(STDERR_FILENO, &Etat) != 0) return false;
  return static_cast<uint64_t>(Etat.st_dev) == Peripherique && static_cast<uint64_t>(Etat.st_ino) == Inode;
}

}  // namespace plateforme
