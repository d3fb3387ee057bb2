// UDP presence on the programs' own loop: real waits, loopback only.
#include <gtest/gtest.h>

#include "network/CommunicationUdpClient.h"
#include "network/CommunicationUdpServeur.h"
#include "platform/qt/BoucleQt.h"
#include "tests/network/PairUdpBrut.h"

namespace {

// The server is activated in the constructor, where gtest's ASSERT macros cannot be used, hence
// the EXPECT.
class PresenceUdpQt : public testing::Test {
 protected:
  PresenceUdpQt() {
    Serveur.DefinirNomApplication("KyServeur");
    Serveur.SurRemplirHostServeur = [](TypeEnvoiHostServeur& Hote) {
      Hote.NomPlanning = "Lycee Jean Moulin";
      Hote.PortTcp = 49300;
    };
    EXPECT_TRUE(Serveur.Activer());
  }
  bool Attendre(const std::function<bool()>& Predicat) { return Boucle.PomperEtAttendre(Predicat, 5000); }

  TTraceProtocoleGardee Trace;
  plateforme::TBoucleQt Boucle{false};
  TCommunicationUdpServeur Serveur{Boucle};
};

TEST_F(PresenceUdpQt, LeChercheurTrouveLeServeurParLaDiffusionDeBoucleLocale) {
  TCommunicationUdpClient Client(Boucle);
  Client.DefinirNomApplication("KyServeur");
  Client.PortDistant = std::to_string(Serveur.PortLie());
  Client.AdresseDiffusion = "127.255.255.255";
  int Changements = 0;
  Client.SurChangementPairs = [&] { ++Changements; };
  ASSERT_TRUE(Client.Activer());
  ASSERT_TRUE(Attendre([&] { return Client.PairParPlanning("Lycee Jean Moulin") != nullptr; }));
  EXPECT_EQ(Client.PairParPlanning("Lycee Jean Moulin")->PortTcp, 49300);
  EXPECT_GE(Changements, 2);
  // The server learns of the client separately, so its own list needs a second wait. The count is
  // tested first, which keeps PairServeur(1) from being read before there is a peer; peers are
  // numbered from 1.
  ASSERT_TRUE(Attendre([&] { return Serveur.NombrePairs() == 1 && Serveur.PairServeur(1)->GenreProcess == GP_Client; }));
}

TEST_F(PresenceUdpQt, UneDemandeDUneAutreApplicationNEstPasRepondue) {
  TPairUdpBrut Chercheur(Boucle);
  Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("Autre"), Serveur.PortLie());
  // The host request that comes back proves that the server has handled the datagram, so no blind
  // pause is needed before going on. The final total of 2 is this request plus the one presence
  // signal; an answer to the wrong name would have made it 3.
  ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_DEMANDER_HOST) == 1; }));
  // The same source asking for the right name is answered: the refusal above was the name's.
  Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), Serveur.PortLie());
  ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  EXPECT_EQ(Chercheur.Recus().size(), 2u);
}

}  // namespace
