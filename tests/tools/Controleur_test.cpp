// The stand-in controller against the server's own controller link, over loopback on the fake loop.
#include "tools/controleur/Controleur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
    // The users' delays run on the test's clock.
    Serveur->Echecs.DefinirHorloge([this] { return Maintenant; });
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

  // Past any user's delay: the cases below do not wait for each other's.
  void Plus_tard() { Maintenant += std::chrono::hours(1); }
  // Whether the controller refuses 127.0.0.1, where every case comes from.
  bool BoucleLocaleEcartee() {
    TypeAdresseIp Adresse;
    return DecouperAdresseIp("127.0.0.1", Adresse) && Serveur->BlackListage().EstBlackListee(Adresse);
  }

  plateforme::TBoucleFactice Boucle;
  std::chrono::steady_clock::time_point Maintenant{};
  std::unique_ptr<TControleur> Serveur;
  std::vector<std::unique_ptr<TVxClient>> Liens;
  std::unique_ptr<TVxServeurDonnees> Donnees;
  std::vector<std::unique_ptr<TVxClient>> Clients;

 private:
  plateforme::IBoucle* FBouclePrecedente = nullptr;
};

TEST_F(Controleur, AnswersTheServerLinksLoginWithTheUsersOwnSecrets) {
  Serveur->BlackListage().SeuilIp = 300;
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
    Plus_tard();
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
  // A trusted server's own logins (a console's slips) count against the user, never its address.
  EXPECT_FALSE(BoucleLocaleEcartee());
}

// One, three and ten wrong passwords at a server's console, each as soon as the controller checks
// again, then one too early and the right one as soon as it may: every refusal tells the delay
// (doubling from 1 s), the early one unchecked and counting nothing, the right one logs in, and the
// server's address is never scored; the link stays up throughout.
TEST_F(Controleur, LesMauvaisMotsDePasseComptentContreLUtilisateurPasContreLeServeur) {
  Serveur->BlackListage().SeuilIp = 300;
  for (const int Faux : {1, 3, 10}) {
    SCOPED_TRACE(Faux);
    Plus_tard();
    TVxClient& L = Lien();
    int32_t Attente = 0;
    for (int n = 1; n <= Faux; ++n) {
      Maintenant += std::chrono::seconds(Attente);
      EXPECT_EQ(Connecter(L, "SPR", "admin", "faux"), std::make_pair(uint8_t{NonAutorise}, uint8_t{MotDePasseIncorrect}));
      EXPECT_FALSE(L.RefusMotDePasse().NonVerifie);
      EXPECT_EQ(L.RefusMotDePasse().Attente, std::min<int32_t>(1 << std::min(n - 1, 9), 300)) << n;
      Attente = L.RefusMotDePasse().Attente;
    }
    EXPECT_EQ(Serveur->Echecs.Echecs("ADM"), Faux);
    // The right password a second too early: refused unchecked, the time left told.
    Maintenant += std::chrono::seconds(Attente - 1);
    EXPECT_EQ(Connecter(L, "SPR", "admin", "secret"), std::make_pair(uint8_t{NonAutorise}, uint8_t{MotDePasseIncorrect}));
    EXPECT_TRUE(L.RefusMotDePasse().NonVerifie);
    EXPECT_EQ(L.RefusMotDePasse().Attente, 1);
    EXPECT_EQ(Serveur->Echecs.Echecs("ADM"), Faux) << "an unchecked password counts nothing";
    Maintenant += std::chrono::seconds(1);
    EXPECT_EQ(Connecter(L, "SPR", "admin", "secret"), std::make_pair(uint8_t{AutoriseModif}, uint8_t{LoginOk}));
    EXPECT_EQ(Serveur->Echecs.Echecs("ADM"), 0);
    EXPECT_TRUE(L.TcpActif());
  }
  EXPECT_FALSE(BoucleLocaleEcartee());
}

// A trusted server started again and again (a service restarted, a crash) costs the points of each
// connection, which its good logins pay back: it is never barred, however often it comes.
TEST_F(Controleur, UnServeurQuiRevientSouventNEstJamaisEcarte) {
  Serveur->BlackListage().SeuilIp = 300;
  for (int Fois = 0; Fois < 40; ++Fois) {
    SCOPED_TRACE(Fois);
    Plus_tard();
    TVxClient& L = Lien();
    ASSERT_EQ(Connecter(L, "SPR", "admin", "secret"), std::make_pair(uint8_t{AutoriseModif}, uint8_t{LoginOk}));
    L.Desactiver(MDA_Aucun, MasqueTcp);
    ASSERT_TRUE(AttendreSurBoucle(Boucle, [&] { return Serveur->TcpServeur()->NombreClients() == 0; }));
  }
  EXPECT_FALSE(BoucleLocaleEcartee());
}

// A flood of wrong passwords from one address that is no trusted server (a client talking to the
// controller itself) is still barred at its threshold: here the first wrong password's 330 points
// pass 300. The next message on that connection is refused with the time left, and a new connection
// from that address is refused at once.
TEST_F(Controleur, UnFloodDUneAdresseQuiNEstPasUnServeurEstEcarte) {
  Serveur->BlackListage().SeuilIp = 300;
  std::vector<std::pair<TypeModeDeconnexionApplicatif, TypeDateHeure>> Refus;
  const auto Client = [&] {
    Clients.push_back(std::make_unique<TVxClient>(Boucle));
    TVxClient& C = *Clients.back();
    C.SetGenreApplication(GP_Client);
    C.SetPortTcpServeur(std::to_string(Serveur->TcpServeur()->PortLie()));
    C.SetAdresseIpServeur("127.0.0.1");
    C.EtatDemande = DemandeModif;
    C.VersionProgramme = [] { return TCommunicationTcpServeur::VersionIntegree(); };
    C.DeconnexionApplicatif = [&](TVxClientServeur&, int32_t, TypeModeDeconnexionApplicatif Mode, TypeDateHeure Duree) {
      Refus.emplace_back(Mode, Duree);
    };
    return &C;
  };
  TVxClient& Premier = *Client();
  ASSERT_TRUE(Premier.Activer(MasqueTcp));
  ASSERT_TRUE(AttendreSurBoucle(Boucle, [&] { return Premier.ConnexionPropre() != 0; }));
  EXPECT_EQ(Connecter(Premier, "BOB", "bob", "faux"), std::make_pair(uint8_t{NonAutorise}, uint8_t{MotDePasseIncorrect}));
  EXPECT_TRUE(BoucleLocaleEcartee());

  ASSERT_TRUE(Premier.Identifier(Premier.ConnexionPropre(), "BOB", "", "bob", "bobpw"));
  ASSERT_TRUE(AttendreSurBoucle(Boucle, [&] { return !Refus.empty(); }));
  EXPECT_EQ(Refus[0].first, MDA_AdresseIpBlacklistee);
  EXPECT_GT(Refus[0].second, 0.0) << "how long it is barred";

  TVxClient& Suivant = *Client();
  ASSERT_TRUE(Suivant.Activer(MasqueTcp));
  ASSERT_TRUE(AttendreSurBoucle(Boucle, [&] { return Refus.size() == 2; }));
  EXPECT_EQ(Refus[1].first, MDA_AdresseIpInterdite);
}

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
