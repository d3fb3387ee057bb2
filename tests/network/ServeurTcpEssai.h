// A server end for the client's tests: it listens on a loopback port, numbers its connections from
// 1 (CM_ENVOYER_IDENT_CONNEXION as soon as one is accepted), logs every message it receives with
// the connection it came on, and answers through a table of replies that the test fills.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "network/CommunicationTcp.h"
#include "runtime/Octets.h"

// Handlers registered by the constructor and the three Traiter overrides all end in Noter, so
// Recus keeps the messages in order of arrival whichever way they were dispatched.
class TServeurTcpEssai final : public TCommunicationTcp {
 public:
  struct TypeRecu {
    uint32_t Code = 0;
    int32_t Connexion = 0;  // the number of the connection it came on
    TypeAdresseConnexion Adresse;
    // A copy of the bytes, so it can be read long after the handler has returned.
    std::vector<uint8_t> Donnees;
  };
  using TypeReponse = std::function<void(TServeurTcpEssai& Serveur, const TypeRecu& Recu)>;

  explicit TServeurTcpEssai(plateforme::IBoucle& Boucle) : TCommunicationTcp(Boucle) {
    // Codes that already have a handler keep it; the loop gives the remaining ones of the table a
    // handler that logs, with the size bounds of their row.
    for (const TypeCodeMessage& Ligne : CodesMessages)
      if (!MessageEnregistre(Ligne.Code))
        EnregistrerMessage(
            Ligne.Code, Ligne.Nom,
            [this, Code = Ligne.Code](const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& Adresse,
                                      uint32_t, const uint8_t* Donnees, size_t Taille) {
              return Noter(Code, AdresseSocket, Adresse, Donnees, Taille);
            },
            Ligne.TailleMax, Ligne.TailleMin);
    // Port "0" lets the system pick a free port, which Port() then reads back from the socket.
    FEcoute.Ouvrir("0", "127.0.0.1");
    FVeille = Boucle.Veiller(FEcoute.Socket().Descripteur(), plateforme::TypeSensVeille::Lecture,
                             [this] { Accepter(); });
  }
  // Accepting stops first, then the connections are detached while they and the base part still
  // exist: Connexions is a member here and is destroyed before the base.
  ~TServeurTcpEssai() override {
    FVeille.reset();
    for (auto& Connexion : Connexions) Debrancher(*Connexion);
  }

  uint16_t Port() const { return plateforme::AdresseLocale(FEcoute.Socket())->Port; }
  size_t Nombre(uint32_t Code) const {
    return static_cast<size_t>(std::count_if(Recus.begin(), Recus.end(), [&](const TypeRecu& R) { return R.Code == Code; }));
  }
  // The pointer goes into Recus, so the next message received may invalidate it.
  const TypeRecu* Dernier(uint32_t Code) const {
    for (auto It = Recus.rbegin(); It != Recus.rend(); ++It)
      if (It->Code == Code) return &*It;
    return nullptr;
  }
  // Sends a message to connection n, addressed to it.
  bool Envoyer(int32_t n, uint32_t Code, std::span<const uint8_t> Donnees = {}) {
    return EnvoyerMessageReseau({n, 2}, Code, 0, Donnees.data(), Donnees.size());
  }
  // CM_ENVOYER_IDENT_CONNEXION (Valeur, Numero) to connection n.
  bool EnvoyerIdent(int32_t n, int32_t Valeur, int32_t Numero) {
    uint8_t Octets[8];
    EcrireLE<int32_t>(Octets, Valeur);
    EcrireLE<int32_t>(Octets + 4, Numero);
    return Envoyer(n, CM_ENVOYER_IDENT_CONNEXION, Octets);
  }
  // Closes connection n as a server that goes away.
  void Couper(int32_t n) {
    if (TConnexionTcp* Connexion = ConnexionParIdent(n)) Debrancher(*Connexion);
  }

  std::map<uint32_t, TypeReponse> Reponses;
  std::vector<TypeRecu> Recus;
  // Every code dispatched, those without a handler (code 0) included.
  std::vector<uint32_t> Codes;
  std::vector<std::unique_ptr<TConnexionTcp>> Connexions;
  // When false, an accepted connection gets its number here but is not told it, until the test
  // calls EnvoyerIdent.
  bool Numeroter = true;

 protected:
  void AvantTraitementMessage(const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&, uint32_t Code) override {
    Codes.push_back(Code);
  }
  bool AdresseIpAutorisee(const std::string&) override { return true; }
  bool RequeteAutorisee(int32_t, uint32_t) override { return true; }
  // A closed connection is not found, even though its entry remains.
  TConnexionTcp* ConnexionParIdent(int32_t n) override {
    for (auto& Connexion : Connexions)
      if (Connexion->IdentConnexion == n && Connexion->Socket.Ouverte()) return Connexion.get();
    return nullptr;
  }
  // Mode 0 reaches each open connection and mode 2 the one with the given number; another mode
  // adds no recipient.
  void Destinataires(const TypeAdresseConnexion& Adresse, std::vector<TConnexionTcp*>& Liste) override {
    for (auto& Connexion : Connexions)
      if (Connexion->Socket.Ouverte() &&
          (Adresse.ModeAdressage == 0 || (Adresse.ModeAdressage == 2 && Connexion->IdentConnexion == Adresse.IdentConnexion)))
        Liste.push_back(Connexion.get());
  }
  bool TraiterEnvoyerHost(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& Adresse,
                          const uint8_t* Donnees, size_t Taille) override {
    return Noter(CM_ENVOYER_HOST, AdresseSocket, Adresse, Donnees, Taille);
  }
  bool TraiterDemanderHost(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& Adresse,
                           const uint8_t* Donnees, size_t Taille) override {
    return Noter(CM_DEMANDER_HOST, AdresseSocket, Adresse, Donnees, Taille);
  }
  // Logged like the others, but the result is false whatever Noter returns.
  bool TraiterDeconnexion(const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& Adresse,
                          const uint8_t* Donnees, size_t Taille) override {
    Noter(CM_DECONNEXION, AdresseSocket, Adresse, Donnees, Taille);
    return false;
  }

 private:
  bool Noter(uint32_t Code, const TypeOctetsAdresseSocket& AdresseSocket, const TypeAdresseConnexion& Adresse,
             const uint8_t* Donnees, size_t Taille) {
    // The connection number stays 0 when no entry has the sender's socket address.
    TypeRecu Recu{Code, 0, Adresse, std::vector<uint8_t>(Donnees, Donnees + Taille)};
    for (auto& Connexion : Connexions)
      if (Connexion->AdresseSocket == AdresseSocket) Recu.Connexion = Connexion->IdentConnexion;
    Recus.push_back(Recu);
    const auto Reponse = Reponses.find(Code);
    // The reply runs after the message is logged, so it can already count it. It gets the local
    // Recu and not the element of Recus, which could move if the reply caused another one to be
    // logged.
    if (Reponse != Reponses.end()) Reponse->second(*this, Recu);
    return true;
  }
  void Accepter() {
    plateforme::TSocket Socket;
    plateforme::TypeAdresseSocket Pair;
    // One wake-up may stand for several waiting connections, so they are taken until Accepter
    // reports an error.
    while (FEcoute.Accepter(Socket, Pair) == plateforme::TypeErreurSocket::Aucune) {
      auto Connexion = std::make_unique<TConnexionTcp>();
      // Numbers follow the size of the vector: removing an entry after three connections would
      // give the number 3 twice.
      Connexion->IdentConnexion = static_cast<int32_t>(Connexions.size()) + 1;
      Connexion->Socket = std::move(Socket);
      Connexion->AdresseSocket = AdresseSocketIPv4(Pair.Adresse, Pair.Port);
      Brancher(*Connexion);
      // Moving the pointer leaves the connection at the same address, so what Brancher was given
      // stays valid.
      Connexions.push_back(std::move(Connexion));
      // Comes after the insertion, because sending looks for its recipient in Connexions.
      if (Numeroter) EnvoyerIdent(Connexions.back()->IdentConnexion, 0, Connexions.back()->IdentConnexion);
    }
  }

  plateforme::TEcouteTcp FEcoute;
  std::unique_ptr<plateforme::IVeille> FVeille;
};
