/*
 * Checks the messages sent to a service manager and the watchdog interval read from the
 * environment. The first test plays the manager: it binds a datagram socket, puts the address in
 * NOTIFY_SOCKET, sends through the platform call and reads the datagrams back. The second runs a
 * table of WATCHDOG_USEC and WATCHDOG_PID pairs, where 0 means no watching.
 */
#include "platform/NotificationSysteme.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"

using plateforme::IntervalleSurveillanceUs;
using plateforme::NotifierGestionnaireServices;

namespace {

// A datagram socket bound at Adresse (a leading "@": abstract), as the service manager listens.
class TEcouteNotifications {
 public:
  explicit TEcouteNotifications(const std::string& Adresse) {
    FSocket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    std::memcpy(A.sun_path, Adresse.data(), Adresse.size());
    // For a path, the length counts the closing zero.
    socklen_t Taille = offsetof(sockaddr_un, sun_path) + Adresse.size() + 1;
    if (Adresse[0] == '@') {
      // An abstract name starts with a zero byte and has no closing zero: one counted here would
      // become part of the name. "@ab" gives the offset plus 3.
      A.sun_path[0] = '\0';
      --Taille;
    }
    EXPECT_EQ(bind(FSocket, reinterpret_cast<sockaddr*>(&A), Taille), 0) << std::strerror(errno);
  }
  ~TEcouteNotifications() { close(FSocket); }
  // The next datagram, or "" when none is waiting.
  std::string Recevoir() {
    char Tampon[512];
    // MSG_DONTWAIT turns a missing datagram into an empty answer, so a failed send cannot hang the
    // test.
    const ssize_t n = recv(FSocket, Tampon, sizeof Tampon, MSG_DONTWAIT);
    return n > 0 ? std::string(Tampon, static_cast<size_t>(n)) : std::string();
  }

 private:
  int FSocket = -1;
};

TEST(NotificationSysteme, DatagrammesVersLeGestionnaire) {
  TDossierTemporaire Dossier;
  TEnvironnement Environnement;
  const std::string Chemin = Dossier / "notify";
  const std::string Abstrait = "@ky-essai-notify-" + std::to_string(getpid());
  // The listener is bound before anything is sent, and its queue holds both datagrams until they
  // are read back in order.
  for (const std::string& Adresse : {Chemin, Abstrait}) {
    TEcouteNotifications Ecoute(Adresse);
    Environnement.Definir("NOTIFY_SOCKET", Adresse.c_str());
    EXPECT_TRUE(NotifierGestionnaireServices("READY=1")) << Adresse;
    EXPECT_TRUE(NotifierGestionnaireServices("STATUS=ServeurActif"));
    EXPECT_EQ(Ecoute.Recevoir(), "READY=1");
    EXPECT_EQ(Ecoute.Recevoir(), "STATUS=ServeurActif");
  }
  // Not started by a manager, or a manager gone: nothing sent, nothing fails.
  for (const char* Valeur : {static_cast<const char*>(nullptr), "", "/nonexistent/notify"}) {
    Environnement.Definir("NOTIFY_SOCKET", Valeur);
    EXPECT_FALSE(NotifierGestionnaireServices("READY=1"));
  }
  // sun_path holds 108 bytes on Linux, so 200 characters cannot fit.
  Environnement.Definir("NOTIFY_SOCKET", std::string(200, 'x').c_str());
  EXPECT_FALSE(NotifierGestionnaireServices("READY=1")) << "too long for a socket address";
}

TEST(NotificationSysteme, IntervalleDeSurveillance) {
  TEnvironnement Environnement;
  const std::string Moi = std::to_string(getpid());
  const struct {
    const char* Usec;
    const char* Pid;
    uint64_t Attendu;
  } Cas[] = {
      {"30000000", nullptr, 30000000},
      {"30000000", Moi.c_str(), 30000000},
      {"30000000", "1", 0},  // meant for another process
      {"0", nullptr, 0},
      {"-5", nullptr, 0},
      {"12abc", nullptr, 0},
      {nullptr, nullptr, 0},
  };
  for (const auto& C : Cas) {
    Environnement.Definir("WATCHDOG_USEC", C.Usec);
    Environnement.Definir("WATCHDOG_PID", C.Pid);
    EXPECT_EQ(IntervalleSurveillanceUs(), C.Attendu) << (C.Usec ? C.Usec : "(none)");
  }
}

}  // namespace
