// The stand-in controller against the server's own controller link, over loopback on the fake loop.
#include "tools/controleur/Controleur.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "network/VxClient.h"
#include "network/VxServeurDonnees.h"
#include "platform/BoucleFactice.h"
#include "runtime/ProfilProtocole.h"
#include "tests/network/AttenteEssai.h"
#include "tests/users/BaseUtilisateursEssai.h"

namespace {

class Controleur : public BaseUtilisateursEssai {
 protected:
  void SetUp() override {
    BaseUtilisateursEssai::SetUp();
    FBouclePrecedente = plateforme::DefinirBoucle(&Boucle);
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(10, "Modification", GGU_Modification)));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "ADM", "admin", 1, "Secret")));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "BOB", "bob", 0, "bobpw")));
    ASSERT_TRUE(AjouterProfilServeur(Profil(5, "Planning", "7000")));
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, 5, 10, 2)));
    Serveur = std::make_unique<TControleur>(Boucle);
    Serveur->UtiliserUdp = false;
    Serveur->PortTcpInitial = "0";
    Serveur->ReinitialiserPorts();
    Serveur->TcpServeur()->AdresseLiaison = "127.0.0.1";
    ASSERT_TRUE(Serveur->AjouterPlageServeurs("127.0.0.1"));
    // Every case comes from loopback: its failures are scored, never enough to refuse it.
    Serveur->BlackListage().SeuilIp = 1000000;
    ASSERT_TRUE(Serveur->Activer());
  }
  void TearDown() override {
    Clients.clear();
    if (Donnees) Donnees->Partenaire = nullptr;
    for (auto& L : Liens) L->Partenaire = nullptr;
    Donnees.reset();
    Liens.clear();
    Serveur.reset();
    plateforme::DefinirBoucle(FBouclePrecedente);
    BaseUtilisateursEssai::TearDown();
  }

  // A server's link, connected and numbered, that logs in with these credentials.
  TVxClient& Lien() {
    Liens.push_back(std::make_unique<TVxClient>(Boucle));
    TVxClient& L = *Liens.back();
    L.SetGenreApplication(GP_Serveur);
    L.SetPortTcpServeur(std::to_string(Serveur->TcpServeur()->PortLie()));
    L.SetAdresseIpServeur("127.0.0.1");
    L.SetIdentProfilServeur(5);
    L.EtatDemande = DemandeInvite;
    L.VersionProgramme = [] { return TCommunicationTcpServeur::VersionIntegree(); };
    EXPECT_TRUE(L.Activer(MasqueTcp));
    EXPECT_TRUE(AttendreSurBoucle(Boucle, [&] { return L.ConnexionPropre() != 0; }));
    // Its host record announces a server.
    EXPECT_TRUE(AttendreSurBoucle(Boucle, [&] {
      return Serveur->ClientExiste(L.ConnexionPropre()) &&
             Serveur->TcpServeur()->EnregistrementCourant()->GenreProcess == GP_Serveur;
    }));
    return L;
  }

  // The link logs in with the credentials; the login's state and reason.
  std::pair<uint8_t, uint8_t> Connecter(TVxClient& L, const char* Code, const char* Login, const char* MotDePasse) {
    bool Repondu = false;
    std::pair<uint8_t, uint8_t> Reponse{255, 255};
    L.SurReponseLogin = [&](TVxClient&, int32_t, int32_t, uint8_t E, uint8_t R) {
      Repondu = true;
      Reponse = {E, R};
    };
    EXPECT_TRUE(L.Identifier(L.ConnexionPropre(), Code, "", Login, MotDePasse));
    EXPECT_TRUE(AttendreSurBoucle(Boucle, [&] { return Repondu; })) << Code << " " << MotDePasse;
    L.SurReponseLogin = nullptr;
    return Reponse;
  }

  plateforme::TBoucleFactice Boucle;
  std::unique_ptr<TControleur> Serveur;
  std::vector<std::unique_ptr<TVxClient>> Liens;
  std::unique_ptr<TVxServeurDonnees> Donnees;
  std::vector<std::unique_ptr<TVxClient>> Clients;

 private:
  plateforme::IBoucle* FBouclePrecedente = nullptr;
};

TEST_F(Controleur, AnswersTheServerLinksLoginWithTheUsersOwnSecrets) {
  const struct {
    const char* Code;
    const char* Login;
    const char* MotDePasse;
    uint8_t Etat, Raison;
  } Cas[] = {
      {"ADM", "admin", "secret", AutoriseModif, LoginOk},  // passwords compare upper-cased
      {"ADM", "admin", "wrong", NonAutorise, MotDePasseIncorrect},
      {"ZZZ", "nobody", "secret", NonAutorise, LoginInconnu},
      {"ADM", "bob", "secret", NonAutorise, LoginInconnu},  // a code and a login of two users
      {"BOB", "bob", "bobpw", NonAutorise, GroupeInconnu},  // a server's user must be an administrator
      // An administrator at the server's console: the console's code, with the login or the code.
      {"SPR", "admin", "secret", AutoriseModif, LoginOk},
      {"SPR", "ADM", "Secret", AutoriseModif, LoginOk},
      {"SPR", "admin", "wrong", NonAutorise, MotDePasseIncorrect},
      {"SPR", "bob", "bobpw", NonAutorise, GroupeInconnu},
      {"SPR", "nobody", "secret", NonAutorise, LoginInconnu},
  };
  for (const auto& C : Cas) {
    TVxClient& L = Lien();
    bool Repondu = false;
    uint8_t Etat = 255, Raison = 255;
    int32_t Ident = -1;
    L.SurReponseLogin = [&](TVxClient&, int32_t, int32_t IdentEtendu, uint8_t E, uint8_t R) {
      Repondu = true;
      Etat = E;
      Raison = R;
      Ident = IdentEtendu;
    };
    ASSERT_TRUE(L.Identifier(L.ConnexionPropre(), C.Code, "", C.Login, C.MotDePasse));
    ASSERT_TRUE(AttendreSurBoucle(Boucle, [&] { return Repondu; })) << C.Code << " " << C.MotDePasse;
    EXPECT_EQ(Etat, C.Etat) << C.Code << " " << C.Login << " " << C.MotDePasse;
    EXPECT_EQ(Raison, C.Raison) << C.Code << " " << C.Login << " " << C.MotDePasse;
    ASSERT_TRUE(Serveur->ClientExiste(L.ConnexionPropre()));
    const TypeClient& Client = *Serveur->TcpServeur()->EnregistrementCourant();
    EXPECT_EQ(Client.StatutConnexion, C.Etat);
    if (C.Etat == AutoriseModif) {
      EXPECT_EQ(Ident, 1);
      // Both ends switched to the session key.
      EXPECT_EQ(L.TcpClient()->InfosEmission().Mode, ModeConnexionChiffre);
      EXPECT_EQ(L.TcpClient()->InfosEmission(), Client.InfosReception);
      EXPECT_EQ(Client.CodeUtilisateur, "ADM");
    } else if (C.Raison != GroupeInconnu) {
      // No key without the password.
      EXPECT_FALSE(Client.Authentifiee());
    }
  }
  // Each refusal scored against the address.
  EXPECT_GT(Serveur->BlackListage().NombreScores(), 0u);
}

TEST_F(Controleur, LogsInTheClientsOfAServerThroughItsLink) {
  TVxClient& L = Lien();
  ASSERT_EQ(Connecter(L, "ADM", "admin", "Secret"), std::make_pair(uint8_t{AutoriseModif}, uint8_t{LoginOk}));
  Donnees = std::make_unique<TVxServeurDonnees>(Boucle);
  Donnees->UtiliserUdp = false;
  Donnees->TcpServeur()->Limites = TypeLimitesConnexions{};
  Donnees->TcpServeur()->AdresseLiaison = "127.0.0.1";
  Donnees->PortTcpInitial = "0";
  Donnees->ReinitialiserPorts();
  Donnees->Partenaire = &L;
  L.Partenaire = Donnees.get();
  // The refusals below come from loopback too: scored, never enough to bar it.
  Donnees->BlackListage().SeuilIp = 1000000;
  ASSERT_TRUE(Donnees->Activer());

  // A client of the server is known by its own code only: the console's code names nobody.
  const struct {
    const char *Code, *Login, *MotDePasse;
    uint8_t Etat, Raison;
  } Cas[] = {{"BOB", "bob", "BOBPW", AutoriseModif, LoginOk},
             {"BOB", "bob", "nope", NonAutorise, MotDePasseIncorrect},
             {"SPR", "bob", "bobpw", NonAutorise, LoginInconnu},
             {"SPR", "BOB", "bobpw", NonAutorise, LoginInconnu}};
  for (const auto& C : Cas) {
    Clients.push_back(std::make_unique<TVxClient>(Boucle));
    TVxClient& Client = *Clients.back();
    Client.SetGenreApplication(GP_Client);
    Client.SetPortTcpServeur(std::to_string(Donnees->TcpServeur()->PortLie()));
    Client.SetAdresseIpServeur("127.0.0.1");
    Client.EtatDemande = DemandeModif;
    Client.VersionProgramme = [] { return TCommunicationTcpServeur::VersionIntegree(); };
    ASSERT_TRUE(Client.Activer(MasqueTcp));
    ASSERT_TRUE(AttendreSurBoucle(Boucle, [&] { return Client.ConnexionPropre() != 0; }));
    // Numbered on the link too before it may speak to the controller.
    ASSERT_TRUE(AttendreSurBoucle(Boucle, [&] { return Donnees->ConnexionRelais(Client.ConnexionPropre()) != 0; }));
    EXPECT_EQ(Connecter(Client, C.Code, C.Login, C.MotDePasse), std::make_pair(C.Etat, C.Raison))
        << C.Code << " " << C.Login << " " << C.MotDePasse;
    if (C.Etat == AutoriseModif) {
      ASSERT_TRUE(Donnees->ClientExiste(Client.ConnexionPropre()));
      const TypeClient& Enregistrement = *Donnees->TcpServeur()->EnregistrementCourant();
      // The client and its server share the session key; the controller's link kept its own.
      EXPECT_EQ(Client.TcpClient()->InfosEmission().Mode, ModeConnexionChiffre);
      EXPECT_EQ(Client.TcpClient()->InfosEmission(), Enregistrement.InfosReception);
      EXPECT_NE(Client.TcpClient()->InfosEmission(), L.TcpClient()->InfosEmission());
      EXPECT_EQ(Enregistrement.CodeUtilisateur, "BOB");
    }
  }
}

// A server that searches its controller by UDP presence finds it where it answers, not at the
// address and port it was configured with: the link hears of the controller as a present server,
// connects to the TCP port the controller's host record announces, and logs in there.
TEST_F(Controleur, AServerSearchingByPresenceFindsTheControllerWhereItAnswers) {
  Serveur->PortUdpInitial = "0";
  Serveur->ReinitialiserPorts();
  ASSERT_TRUE(Serveur->Activer(MasqueUdp));
  Liens.push_back(std::make_unique<TVxClient>(Boucle));
  TVxClient& L = *Liens.back();
  L.SetGenreApplication(GP_Serveur);
  L.SetNomApplication(NomApplicationControleur);
  L.VersionProgramme = [] { return TCommunicationTcpServeur::VersionIntegree(); };
  L.SetAdresseIpServeur("192.0.2.1");  // configured, never used
  L.SetPortTcpServeur("1");
  L.SetPortUdpServeur(std::to_string(Serveur->UdpServeur()->PortLie()));
  L.UdpClient()->AdresseDiffusion = "127.255.255.255";
  int Presents = 0;
  L.SurChangementServeursPresents = [&](TVxClient&) { ++Presents; };
  ASSERT_TRUE(L.Activer(MasqueUdp));
  ASSERT_TRUE(AttendreSurBoucle(Boucle, [&] { return L.ConnexionPropre() != 0; }));
  EXPECT_GE(Presents, 1);
  EXPECT_EQ(L.AdresseIpServeur(), "127.0.0.1");
  EXPECT_EQ(L.PortTcpServeur(), std::to_string(Serveur->TcpServeur()->PortLie()));
  EXPECT_FALSE(L.UdpClient()->Actif());
  EXPECT_EQ(Connecter(L, "ADM", "admin", "Secret"), std::make_pair(uint8_t{AutoriseModif}, uint8_t{LoginOk}));
  L.SurChangementServeursPresents = nullptr;
}

}  // namespace
