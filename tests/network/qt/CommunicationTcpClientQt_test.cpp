// The TCP client end on the programs' own loop: real waits, loopback only.
#include <gtest/gtest.h>

#include "network/CommunicationTcpClient.h"
#include "platform/qt/BoucleQt.h"
#include "runtime/Octets.h"
#include "tests/network/ServeurTcpEssai.h"

namespace {

// The loop is declared first because the server and the client are both built on it, and
// destruction runs the other way round. The constructor body can read Serveur.Port() since the
// members already exist by then.
class CommunicationTcpClientQt : public testing::Test {
 protected:
  CommunicationTcpClientQt() {
    Client.PortDistant = std::to_string(Serveur.Port());
    Serveur.Reponses[CM_DEMANDER_INFOS_VERSION] = [](TServeurTcpEssai& S, const TServeurTcpEssai::TypeRecu& R) {
      uint8_t Version[TailleVersion];
      // The 3 is the number that comes back as V.Mineur and ends up in Versions[0].
      EcrireVersion({"Serveur", 7, 3, 1, 0}, Version);
      S.Envoyer(R.Connexion, CM_ENVOYER_INFOS_VERSION, Version);
    };
    Serveur.Reponses[CM_SUPPRIMER_UTILISATEUR] = [](TServeurTcpEssai& S, const TServeurTcpEssai::TypeRecu& R) {
      const uint8_t Reponse[5] = {1, 0, 0, 0, 0};
      S.Envoyer(R.Connexion, CM_REPONDRE_ORDRE_UTIL, Reponse);
    };
    Client.SurVersionRecue = [this](TCommunicationTcpClient&, const TypeVersion& V) {
      Versions.push_back(V.Mineur);
      return true;
    };
  }
  bool Attendre(const std::function<bool()>& Predicat) { return Boucle.PomperEtAttendre(Predicat, 5000); }

  plateforme::TBoucleQt Boucle{false};
  TServeurTcpEssai Serveur{Boucle};
  TCommunicationTcpClient Client{Boucle};
  std::vector<uint32_t> Versions;
};

TEST_F(CommunicationTcpClientQt, NumeroteVersionEchangesEtDesactivation) {
  ASSERT_TRUE(Client.Ouvrir());
  ASSERT_TRUE(Attendre([&] { return Versions.size() == 1; }));
  EXPECT_EQ(Versions[0], 3u);
  EXPECT_EQ(Client.IdentConnexion(), 1);
  EXPECT_EQ(Serveur.Nombre(CM_ENVOYER_HOST), 1u);

  // A synchronous users-base order, answered.
  EXPECT_TRUE(Client.EnvoyerSupprimerUtilisateur(4, true));
  // Unanswered, it ends at its delay.
  Client.DelaiReponseParDefaut = 200;
  // Serveur.Reponses has no entry for this order, so nothing comes back and the call returns false
  // once the 200 delay has run out. The connection survives such a timeout.
  EXPECT_FALSE(Client.EnvoyerSupprimerProfilUtil(4, true));
  EXPECT_TRUE(Client.Actif());

  // The server goes: a wait in progress fails and the end deactivates.
  Client.DelaiReponseParDefaut = DelaiReponseParDefautMs;
  // The new handler replaces the one that answered the same order earlier. The default delay is
  // restored first, so that the false result comes from the cut and not from the short delay.
  Serveur.Reponses[CM_SUPPRIMER_UTILISATEUR] = [](TServeurTcpEssai& S, const TServeurTcpEssai::TypeRecu& R) {
    S.Couper(R.Connexion);
  };
  EXPECT_FALSE(Client.EnvoyerSupprimerUtilisateur(4, true));
  EXPECT_FALSE(Client.Actif());
}

}  // namespace
