// Two client/server components over loopback on the programs' own loop: a stream transfer and a
// request across, then the server closing both its communications.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "network/CommunicationTcpClient.h"
#include "network/CommunicationTcpServeur.h"
#include "network/CommunicationUdpClient.h"
#include "network/CommunicationUdpServeur.h"
#include "network/VxClientServeur.h"
#include "platform/qt/BoucleQt.h"

namespace {

// Grants every stream request, whoever asks and whatever the kind, so that the client's
// DemanderStream below is served.
class TServeurEssai : public TVxClientServeur {
 public:
  bool DemandeStreamAutorisee(const TypeAdresseConnexion&, uint8_t) override { return true; }
};

TEST(VxClientServeurQt, StreamRequestAndDeactivationBetweenTwoComponents) {
  plateforme::TBoucleQt Boucle{false};
  const auto Attendre = [&](const std::function<bool()>& Predicat) { return Boucle.PomperEtAttendre(Predicat, 5000); };
  const TypeInfosConnexion Chiffre{ModeConnexionChiffre, "clef"};

  TServeurEssai Serveur;
  Serveur.SetGenreApplication(GP_Serveur);
  Serveur.SetUdp(std::make_unique<TCommunicationUdpServeur>(Boucle));
  auto TcpServeur = std::make_unique<TCommunicationTcpServeur>(Boucle);
  // The reference is taken before the pointer is moved into the component. It stays usable because
  // the move hands over ownership and leaves the object where it is; the same is done for C.
  TCommunicationTcpServeur& S = *TcpServeur;
  S.Limites = TypeLimitesConnexions{};
  S.AdresseLiaison = "127.0.0.1";
  S.SurTraitementRequeteAutorise = [](TCommunicationTcpServeur&, int32_t, uint32_t) { return true; };
  Serveur.SetTcp(std::move(TcpServeur));
  Serveur.ReinitialiserPorts();
  // Sends each new connection its identifier. The client's IdentConnexion() leaves 0 when this
  // arrives, which is what the test waits for before going further.
  Serveur.SurCommunicationPrete = [&](TVxClientServeur&, int32_t Ident) { S.EnvoyerIdentConnexion(Ident, 0, Ident); };
  ASSERT_TRUE(Serveur.Activer(MasqueParDefaut));

  TVxClientServeur Client;
  Client.SetUdp(std::make_unique<TCommunicationUdpClient>(Boucle));
  auto TcpClient = std::make_unique<TCommunicationTcpClient>(Boucle);
  TCommunicationTcpClient& C = *TcpClient;
  Client.SetTcp(std::move(TcpClient));
  Client.ReinitialiserPorts();
  // The server must be active by now, since the port it is really bound to is read here.
  Client.SetPortTcpDistant(std::to_string(S.PortLie()));
  ASSERT_TRUE(Client.Activer(MasqueTcp));
  ASSERT_TRUE(Attendre([&] { return C.IdentConnexion() != 0; }));
  const int32_t Ident = C.IdentConnexion();
  // Both ends get the same mode and key for both directions before any stream or request is sent.
  // This has to follow the wait above, because the server's record is found by the connection's
  // identifier, while the client names its single link with 0.
  ASSERT_TRUE(S.EcrireInfosClient(Ident, Chiffre, Chiffre));
  ASSERT_TRUE(C.EcrireInfosClient(0, Chiffre, Chiffre));

  // A stream of several blocks.
  std::vector<uint8_t> Contenu(30000);
  // The product is computed before the shift, and the cast keeps the low byte: i = 1 gives 7919 >>
  // 3 = 989, stored as 221, and i = 2 gives 1979, stored as 187. A buffer of the right size that
  // was never filled would therefore not compare equal.
  for (size_t i = 0; i < Contenu.size(); ++i) Contenu[i] = static_cast<uint8_t>(i * 7919 >> 3);
  Serveur.SurPreparerStream = [&](TVxClientServeur&, std::vector<uint8_t>* Stream, uint8_t, std::string_view) {
    *Stream = Contenu;
    return true;
  };
  std::vector<uint8_t> Lu;
  Client.SurLireStream = [&](TVxClientServeur&, std::vector<uint8_t>* Stream, uint8_t, std::string_view) {
    // The content is copied out for the comparison. As Contenu is not empty, a non-empty Lu is
    // enough to show that the stream was delivered.
    Lu = *Stream;
    return true;
  };
  ASSERT_TRUE(Client.DemanderStream({0, 2}, StreamBase));
  ASSERT_TRUE(Attendre([&] { return !Lu.empty(); }));
  EXPECT_EQ(Lu, Contenu);

  // A request executed by the server's event and answered.
  Serveur.ExecuterRequeteEvenement = [](TVxClientServeur& S2, int32_t Emetteur, uint32_t Code, int32_t,
                                        std::span<const uint8_t>) {
    // The second byte echoes the request code, so the expected {1, 0x21} shows that the code sent
    // by the client reached the event and that its answer came back.
    const uint8_t Reponse[2] = {1, static_cast<uint8_t>(Code)};
    S2.Tcp()->RepondreRequete({Emetteur, 2}, Reponse);
  };
  std::vector<uint8_t> Reponse;
  C.OnReceptionReponseRequete = [&](TCommunicationTcp&, const TypeAdresseConnexion&, std::span<const uint8_t> R) {
    // A span only views its bytes, so they are copied to outlive the event.
    Reponse.assign(R.begin(), R.end());
  };
  ASSERT_TRUE(C.EnvoyerRequete({Ident, 2}, 0x21, {}, 0));
  ASSERT_TRUE(Attendre([&] { return !Reponse.empty(); }));
  EXPECT_EQ(Reponse, (std::vector<uint8_t>{1, 0x21}));

  // An empty mask closes both of the server's communications; the client sees its peer go.
  bool Perdu = false;
  Client.SurDeconnexionServeur = [&](TVxClientServeur&, int32_t, int32_t) { Perdu = true; };
  Serveur.Desactiver(MDA_ArretFonctionServeur);
  // The server is inactive as soon as Desactiver returns, whereas the client finds out only while
  // the loop is pumped, hence the wait that follows.
  EXPECT_FALSE(Serveur.Actif());
  ASSERT_TRUE(Attendre([&] { return Perdu; }));
  EXPECT_FALSE(Client.TcpActif());
}

}  // namespace
