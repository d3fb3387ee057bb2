// A one-request HTTP server on 127.0.0.1 for download tests: it answers the first connection with
// canned bytes (or never answers, holding the connection until the client leaves) and stops by
// itself after a few seconds whatever happens.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

class TServeurHttpFactice {
 public:
  // Reponse: the bytes sent once the request's headers arrived; Muet: send nothing.
  explicit TServeurHttpFactice(std::string Reponse, bool Muet = false)
      : FReponse(std::move(Reponse)), FMuet(Muet) {
    FEcoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in Adresse{};
    Adresse.sin_family = AF_INET;
    Adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Longueur = sizeof(Adresse);
    if (FEcoute < 0 || ::bind(FEcoute, reinterpret_cast<sockaddr*>(&Adresse), sizeof(Adresse)) != 0 ||
        ::listen(FEcoute, 1) != 0 ||
        ::getsockname(FEcoute, reinterpret_cast<sockaddr*>(&Adresse), &Longueur) != 0)
      throw std::runtime_error("loopback server");
    FPort = ntohs(Adresse.sin_port);
    FFil = std::thread([this] { Servir(); });
  }
  TServeurHttpFactice(const TServeurHttpFactice&) = delete;
  TServeurHttpFactice& operator=(const TServeurHttpFactice&) = delete;
  ~TServeurHttpFactice() {
    FFil.join();
    ::close(FEcoute);
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/"; }
  // The request's headers as received; read it after the client is done.
  const std::string& Requete() const { return FRequete; }

 private:
  static bool Attendre(int Descripteur, std::chrono::steady_clock::time_point Limite) {
    const auto Reste = std::chrono::duration_cast<std::chrono::milliseconds>(Limite - std::chrono::steady_clock::now());
    if (Reste.count() <= 0) return false;
    pollfd Attente{Descripteur, POLLIN, 0};
    return ::poll(&Attente, 1, static_cast<int>(Reste.count())) > 0;
  }

  void Servir() {
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    if (!Attendre(FEcoute, Limite)) return;
    const int Client = ::accept4(FEcoute, nullptr, nullptr, SOCK_CLOEXEC);
    if (Client < 0) return;
    char Tampon[4096];
    while (FRequete.find("\r\n\r\n") == std::string::npos && Attendre(Client, Limite)) {
      const ssize_t Lus = ::recv(Client, Tampon, sizeof(Tampon), 0);
      if (Lus <= 0) break;
      FRequete.append(Tampon, static_cast<size_t>(Lus));
    }
    if (!FMuet) {
      size_t Envoyes = 0;
      while (Envoyes < FReponse.size()) {
        const ssize_t n = ::send(Client, FReponse.data() + Envoyes, FReponse.size() - Envoyes, MSG_NOSIGNAL);
        if (n <= 0) break;  // the client stopped reading
        Envoyes += static_cast<size_t>(n);
      }
    } else {
      // Holds the connection until the client gives up.
      while (Attendre(Client, Limite) && ::recv(Client, Tampon, sizeof(Tampon), 0) > 0) {
      }
    }
    ::close(Client);
  }

  std::string FReponse;
  bool FMuet;
  int FEcoute = -1;
  uint16_t FPort = 0;
  std::string FRequete;
  std::thread FFil;
};
