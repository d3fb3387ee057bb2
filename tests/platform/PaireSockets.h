// Two connected non-blocking local sockets, closed when the test ends: A writes, B reads.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

// Opens a connected pair of stream sockets on construction and closes both on destruction; a
// failed creation or a short write throws, so a test stops there.
struct TPaireSockets {
  TPaireSockets() {
    int Descripteurs[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, Descripteurs) != 0)
      throw std::runtime_error("socketpair failed");
    A = Descripteurs[0];
    B = Descripteurs[1];
  }
  // A copy would close the same two descriptors a second time.
  TPaireSockets(const TPaireSockets&) = delete;
  TPaireSockets& operator=(const TPaireSockets&) = delete;
  ~TPaireSockets() {
    close(A);
    close(B);
  }
  void Ecrire(const std::string& Texte) const {
    if (write(A, Texte.data(), Texte.size()) != static_cast<ssize_t>(Texte.size()))
      throw std::runtime_error("write failed");
  }
  // Everything B can read now.
  std::string LireB() const {
    std::string Texte;
    char Tampon[256];
    // Ends at -1 when nothing is waiting, or at 0 when A is closed.
    for (ssize_t Lus; (Lus = read(B, Tampon, sizeof Tampon)) > 0;)
      Texte.append(Tampon, static_cast<size_t>(Lus));
    return Texte;
  }

  int A = -1;
  int B = -1;
};
