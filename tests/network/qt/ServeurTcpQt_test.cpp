// The TCP server end on the programs' own loop: real waits, loopback only.
#include <gtest/gtest.h>

#include "network/CommunicationTcpServeur.h"
#include "platform/qt/BoucleQt.h"
#include "tests/network/ClientTcpBrut.h"
#include "tests/network/PairUdpBrut.h"

namespace {

// Installs its own loop as the current one for the length of a test. The destructor body puts the
// previous loop back before the members, Boucle included, are destroyed.
class ServeurTcpQt : public testing::Test {
 protected:
  // Boucle is declared before FBouclePrecedente, so it is already built when its address is given
  // to DefinirBoucle; swapping the two members would break this.
  ServeurTcpQt() : FBouclePrecedente(plateforme::DefinirBoucle(&Boucle)) {
    // Port 0 lets the system choose a free port, which is why clients connect to PortLie() and not
    // to PortLocal.
    Serveur.PortLocal = "0";
    Serveur.AdresseLiaison = "127.0.0.1";
    Serveur.SurConnexionDeconnexion = [this](TCommunicationTcpServeur&, int32_t Ident, int32_t) {
      Acceptees.push_back(Ident);
    };
    Serveur.SurLiberationPair = [this](TCommunicationIp&, int32_t Ident, int32_t) { Liberees.push_back(Ident); };
    EXPECT_TRUE(Serveur.Ouvrir());
  }
  ~ServeurTcpQt() override { plateforme::DefinirBoucle(FBouclePrecedente); }
  bool Attendre(const std::function<bool()>& Predicat) { return Boucle.PomperEtAttendre(Predicat, 5000); }
  // Waits until the number of accepted connections grows, so the server knows the client on
  // return. The reference stays valid when Clients grows, because the vector holds pointers and
  // not the clients themselves.
  TClientTcpBrut& Connecter() {
    const size_t Avant = Acceptees.size();
    Clients.push_back(std::make_unique<TClientTcpBrut>(Boucle, Serveur.PortLie()));
    EXPECT_TRUE(Attendre([&] { return Acceptees.size() > Avant; }));
    return *Clients.back();
  }
  // TrouverClient has to run first: it selects the record that EnregistrementCourant, which takes
  // no identifier, then returns.
  TypeClient& Enregistrement(int32_t Ident) {
    EXPECT_TRUE(Serveur.TrouverClient(Ident));
    return *Serveur.EnregistrementCourant();
  }

  TTraceProtocoleGardee Trace;
  plateforme::TBoucleQt Boucle{false};
  plateforme::IBoucle* FBouclePrecedente;
  TCommunicationTcpServeur Serveur{Boucle};
  std::vector<std::unique_ptr<TClientTcpBrut>> Clients;
  std::vector<int32_t> Acceptees;
  std::vector<int32_t> Liberees;
};

TEST_F(ServeurTcpQt, BroadcastReachesLoggedInOnlyUnlessToAll) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  Enregistrement(1).StatutConnexion = AutoriseConsult;
  Serveur.DiffuserOrdreModif(std::vector<uint8_t>{1, 2, 3});
  Serveur.DiffuserOrdreModifUtil(std::vector<uint8_t>{4}, true);
  // The second broadcast also serves as a marker. TCP keeps the order of sending, so once B has
  // the later message, an earlier one meant for it would have arrived too, and the zero count
  // below is conclusive.
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_ENVOYER_ORDRE_MODIF_UTIL) == 1 && B.Nombre(CM_ENVOYER_ORDRE_MODIF_UTIL) == 1; }));
  EXPECT_EQ(A.Nombre(CM_ENVOYER_ORDRE_MODIF), 1u);
  EXPECT_EQ(A.Recus()[0].Donnees, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(B.Nombre(CM_ENVOYER_ORDRE_MODIF), 0u);
}

TEST_F(ServeurTcpQt, SecondaryGoesOutOnItsPrimaryAndLeavesWithIt) {
  TClientTcpBrut& A = Connecter();
  Enregistrement(1).StatutConnexion = AutoriseModif;
  std::vector<uint8_t> Valeur(4, 0);
  Valeur[0] = 9;
  A.Envoyer(CM_DEMANDER_IDENT_CONNEXION, Valeur);
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_ENVOYER_IDENT_CONNEXION) == 1; }));
  // The new identifier is the little-endian integer in bytes 4 to 7 of the answer.
  const int32_t Secondaire = LireLE<int32_t>(A.Dernier(CM_ENVOYER_IDENT_CONNEXION)->Donnees.data() + 4);
  // The same mode and key go into the server's record of connection 1 and into A.Reception, both
  // before the login answer is sent, so that A can read it.
  ASSERT_TRUE(Serveur.EcrireInfosClient(1, {ModeConnexionChiffre, "secret"}, {ModeConnexionClair, ""}));
  A.Reception = {ModeConnexionChiffre, "secret"};
  ASSERT_TRUE(Serveur.RepondreLogin(Secondaire, AutoriseConsult, 0));
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_REPONDRE_LOGIN) == 1; }));
  // The answer to the secondary comes through A's own connection; only the identifier in the
  // address tells the two apart.
  EXPECT_EQ(A.Dernier(CM_REPONDRE_LOGIN)->AdresseEmetteur.IdentConnexion, Secondaire);

  Serveur.DeconnecterIdent(1, MDA_DeconnexionParAdministrateur, 0);
  ASSERT_TRUE(Attendre([&] { return A.Ferme(); }));
  EXPECT_EQ(A.Dernier(CM_DECONNEXION)->Donnees[0], MDA_DeconnexionParAdministrateur);
  // Only the primary is reported as released, yet the client count is back to zero, so the
  // secondary went with it without an event of its own.
  EXPECT_EQ(Liberees, std::vector<int32_t>{1});
  EXPECT_EQ(Serveur.NombreClients(), 0u);
}

}  // namespace
