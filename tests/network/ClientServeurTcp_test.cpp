// The two TCP ends of the system against each other on the fake loop: what one sends, the other
// reads as it was meant.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "network/CommunicationTcpClient.h"
#include "network/CommunicationTcpServeur.h"
#include "platform/BoucleFactice.h"
#include "runtime/Dialogues.h"
#include "tests/network/AttenteEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_client_serveur_tcp {

namespace {

class ClientServeurTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    FDialoguesPrecedents = EnregistrerDialogues(nullptr);
    FBouclePrecedente = plateforme::DefinirBoucle(&Boucle);
    Serveur.Limites = TypeLimitesConnexions{};
    Serveur.PortLocal = "0";
    Serveur.AdresseLiaison = "127.0.0.1";
    Serveur.CrochetVersionProgramme = [] { return TypeVersion{"Serveur", 5, 2, 7, 0}; };
    // What the data server does once a connection is ready: it tells the client its number.
    Serveur.SurCommunicationPrete = [](TCommunicationTcpServeur& S, int32_t Ident) {
      S.EnvoyerIdentConnexion(Ident, 0, Ident);
    };
    ASSERT_TRUE(Serveur.Ouvrir());
    Client.PortDistant = std::to_string(Serveur.PortLie());
    Client.SurVersionRecue = [this](TCommunicationTcpClient&, const TypeVersion& Version) {
      Versions.push_back(Version);
      return true;
    };
    Client.SurIdentConnexion = [this](TCommunicationTcpClient&, int32_t Valeur, int32_t Numero) {
      Idents.emplace_back(Valeur, Numero);
    };
  }
  void TearDown() override {
    Client.Fermer(true, 0);
    Serveur.Fermer(true, 0);
    plateforme::DefinirBoucle(FBouclePrecedente);
    EnregistrerDialogues(FDialoguesPrecedents);
  }
  bool Attendre(const std::function<bool()>& Predicat) { return AttendreSurBoucle(Boucle, Predicat); }
  TypeClient* Enregistrement(int32_t Ident) {
    return Serveur.TrouverClient(Ident) ? Serveur.EnregistrementCourant() : nullptr;
  }

  plateforme::TBoucleFactice Boucle;
  TCommunicationTcpServeur Serveur{Boucle};
  TCommunicationTcpClient Client{Boucle};
  std::vector<TypeVersion> Versions;
  std::vector<std::pair<int32_t, int32_t>> Idents;

 private:
  IDialogues* FDialoguesPrecedents = nullptr;
  plateforme::IBoucle* FBouclePrecedente = nullptr;
};

TEST_F(ClientServeurTcp, NumberingHostRecordsVersionAndASecondaryConnection) {
  ASSERT_TRUE(Client.Ouvrir());
  ASSERT_TRUE(Attendre([&] { return !Versions.empty(); }));
  EXPECT_EQ(Client.IdentConnexion(), 1);
  EXPECT_EQ(Versions[0].Mineur, 2u);
  EXPECT_EQ(Versions[0].Release, 7u);
  ASSERT_TRUE(Attendre([&] { return Enregistrement(1) && Enregistrement(1)->GenreProcess == GP_Client; }));
  EXPECT_EQ(Enregistrement(1)->NomHote, Client.NomOrdinateurLocal().substr(0, TailleNomEnvoiHostClient));

  // Logged in, the client opens a logical connection on its socket.
  Enregistrement(1)->StatutConnexion = AutoriseModif;
  ASSERT_TRUE(Client.DemanderIdentConnexion(41));
  ASSERT_TRUE(Attendre([&] { return Idents.size() == 2; }));
  EXPECT_EQ(Idents[1], std::make_pair(41, 2));
  ASSERT_NE(Enregistrement(2), nullptr);
  EXPECT_EQ(Enregistrement(2)->IdentPrincipal, 1);

  // The server closing tells the client why.
  std::vector<uint8_t> Causes;
  Client.OnDeconnexionApplicatif = [&](TCommunicationTcp&, const TypeAdresseConnexion&, uint8_t Cause, double) {
    Causes.push_back(Cause);
  };
  Serveur.DeconnecterIdent(1, MDA_DeconnexionParAdministrateur, 0);
  ASSERT_TRUE(Attendre([&] { return !Causes.empty(); }));
  EXPECT_EQ(Causes[0], MDA_DeconnexionParAdministrateur);
  EXPECT_EQ(Serveur.NombreClients(), 0u);
}

// A socket carries logical connections: when one of them leaves, in either direction, the frames
// sent right behind its notice are read at once, not when the next bytes happen to come.
TEST_F(ClientServeurTcp, TheFramesBehindASecondarysDisconnectionAreRead) {
  ASSERT_TRUE(Client.Ouvrir());
  ASSERT_TRUE(Attendre([&] { return !Versions.empty() && Enregistrement(1); }));
  Enregistrement(1)->StatutConnexion = AutoriseModif;
  ASSERT_TRUE(Client.DemanderIdentConnexion(41));
  ASSERT_TRUE(Client.DemanderIdentConnexion(42));
  ASSERT_TRUE(Attendre([&] { return Idents.size() == 3; }));

  // Server to client, in one turn: secondary 2 told to go, then a number.
  ASSERT_TRUE(Serveur.TrouverClient(2));
  Serveur.DeconnecterCourant(MDA_DeconnexionParAdministrateur, 0);
  ASSERT_TRUE(Serveur.EnvoyerIdentConnexion(1, 77, 99));
  ASSERT_TRUE(Attendre([&] { return Idents.size() == 4; }));
  EXPECT_EQ(Idents.back(), std::make_pair(77, 99));

  // Client to server, in one turn: secondary 3 leaves, then another one is asked for.
  ASSERT_TRUE(Client.EnvoyerDeconnexion(Client.AdresseClient(3), MDA_Silencieux, 0));
  ASSERT_TRUE(Client.DemanderIdentConnexion(43));
  ASSERT_TRUE(Attendre([&] { return Idents.size() == 5; }));
  EXPECT_EQ(Idents.back().first, 43);
  EXPECT_TRUE(Client.Actif());
  EXPECT_EQ(Client.IdentConnexion(), 1);
}

}  // namespace

}  // namespace essai_client_serveur_tcp
