// A hand-driven TCP peer on loopback for the server tests: it connects from a chosen loopback
// address, sends chosen frames (clear or enciphered), or any bytes, and keeps the messages that come
// back, read through the loop's watch and cut by the frame layer itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "network/BufferDynamique.h"
#include "network/CodesMessages.h"
#include "network/CommunicationIp.h"
#include "platform/Boucle.h"
#include "platform/Sockets.h"
#include "tests/network/MessagesEssai.h"

class TClientTcpBrut : public TMessagesRecus {
 public:
  // Connects to 127.0.0.1:Port from the loopback address Source (port chosen by the system).
  TClientTcpBrut(plateforme::IBoucle& Boucle, uint16_t Port, uint32_t Source = plateforme::AdresseIpBoucle)
      : FBoucle(Boucle) {
    const plateforme::TypeAdresseSocket Depuis{Source, 0};
    const auto Erreur = plateforme::ConnecterTcp({plateforme::AdresseIpBoucle, Port}, &Depuis, FSocket);
    if (Erreur != plateforme::TypeErreurSocket::Aucune && Erreur != plateforme::TypeErreurSocket::EnCours)
      throw std::runtime_error("connexion tcp");
    FVeille = Boucle.Veiller(FSocket.Descripteur(), plateforme::TypeSensVeille::Lecture, [this] { Lire(); });
  }

  // The frame of a message as a component builds it: clear, or enciphered under Emission.
  std::vector<uint8_t> Trame(uint32_t Code, const std::vector<uint8_t>& Donnees, TypeAdresseConnexion Adresse = {0, 2}) {
    std::vector<uint8_t> Clair = TrameClaireMessage(Code, Donnees, Adresse);
    if (Clair.empty()) throw std::runtime_error("trame");
    TTrameEnvoyee Envoi = FDecodeur.ChiffrerTrame(Clair, Emission);
    std::vector<uint8_t> Trame(Envoi.Octets().begin(), Envoi.Octets().end());
    TCommunicationIp::LibererTrameChiffree(Envoi);
    return Trame;
  }
  // Sends the bytes in order after those still waiting; what the socket does not take now leaves
  // when it is writable again, so a test never blocks the loop the server runs on.
  void EnvoyerOctets(const std::vector<uint8_t>& Octets) {
    FSortie.insert(FSortie.end(), Octets.begin(), Octets.end());
    Ecrire();
  }
  void Envoyer(uint32_t Code, const std::vector<uint8_t>& Donnees = {}, TypeAdresseConnexion Adresse = {0, 2}) {
    EnvoyerOctets(Trame(Code, Donnees, Adresse));
  }

  // The server closed the connection.
  bool Ferme() const { return FFerme; }

  // What the frames received and sent are enciphered with.
  TypeInfosConnexion Reception;
  TypeInfosConnexion Emission;

 private:
  void Lire() {
    uint8_t Tampon[65536];
    for (;;) {
      const auto Recu = plateforme::Recevoir(FSocket, Tampon, sizeof Tampon);
      if (Recu.Erreur != plateforme::TypeErreurSocket::Aucune) {
        if (Recu.Erreur != plateforme::TypeErreurSocket::Bloquant) Fermer();
        break;
      }
      if (Recu.Octets == 0) {
        Fermer();
        break;
      }
      FEntree.Ajouter(Tampon, Recu.Octets);
    }
    TypeMessageRecu Message;
    while (FDecodeur.ExtraireMessage(FEntree, {}, Reception, Message))
      if (Message.Code != 0) FRecus.push_back(Message);
  }
  void Ecrire() {
    while (!FSortie.empty() && !FFerme) {
      const auto Envoi = plateforme::Envoyer(FSocket, FSortie.data(), FSortie.size());
      if (Envoi.Erreur == plateforme::TypeErreurSocket::Bloquant) break;
      if (Envoi.Erreur != plateforme::TypeErreurSocket::Aucune) {
        FSortie.clear();
        break;
      }
      FSortie.erase(FSortie.begin(), FSortie.begin() + static_cast<std::ptrdiff_t>(Envoi.Octets));
    }
    if (FSortie.empty() || FFerme) {
      FVeilleEcriture.reset();
    } else if (!FVeilleEcriture) {
      FVeilleEcriture =
          FBoucle.Veiller(FSocket.Descripteur(), plateforme::TypeSensVeille::Ecriture, [this] { Ecrire(); });
    }
  }
  void Fermer() {
    FFerme = true;
    FVeille.reset();
  }

  plateforme::IBoucle& FBoucle;
  plateforme::TSocket FSocket;
  std::unique_ptr<plateforme::IVeille> FVeille;
  std::unique_ptr<plateforme::IVeille> FVeilleEcriture;
  std::vector<uint8_t> FSortie;
  TBufferDynamique FEntree;
  TCommunicationIp FDecodeur;
  bool FFerme = false;
};
