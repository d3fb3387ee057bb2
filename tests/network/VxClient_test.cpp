// The controller link over loopback on the fake loop, against a scripted fake controller; where the
// data server's clients matter, a server component is the link's partner with a hand-driven client.
#include "network/VxClient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "network/CryptageClientServeur.h"
#include "network/VxServeur.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/BoucleFactice.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "runtime/ProfilProtocole.h"
#include "runtime/Xi.h"
#include "tests/network/AttenteEssai.h"
#include "tests/network/ChiffrementEssai.h"
#include "tests/network/ClientTcpBrut.h"
#include "tests/network/ServeurTcpEssai.h"
#include "tests/users/BaseUtilisateursEssai.h"
#include "users/EntreesBaseUtilisateurs.h"
#include "users/SerialisationUtilisateurs.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_vx_client {

namespace {

using Octets = std::vector<uint8_t>;

// An identification answer of Taille bytes: code, extended identifier, status, body.
Octets ReponseIdentification(size_t Taille, uint8_t Statut, int32_t IdentEtendu = 0, const Octets& Corps = {}) {
  // The buffer starts zeroed, so fields left unset read as zero. The status sits at byte 36 and
  // the body from byte 37, with no length check on the copy: Corps must fit in Taille - 37 bytes,
  // which is 4 bytes for a 41-byte answer.
  Octets R(Taille, 0);
  EcrireChaineCourte("ABC", 3, R.data());
  EcrireLE<int32_t>(R.data() + 32, IdentEtendu);
  R[36] = Statut;
  std::copy(Corps.begin(), Corps.end(), R.begin() + 37);
  return R;
}

// The answer always has its full fixed size. A 16-byte key fills bytes 33 to 48, the body's length
// goes at 52 and the body itself from 56. An empty Cle or Corps simply leaves zeros there, which
// is enough for a refusal.
Octets ReponseAuthentification(uint8_t Statut, const Octets& Cle, const Octets& Corps = {}) {
  Octets R(TailleReponseAuthentification, 0);
  R[0] = Statut;
  std::copy(Cle.begin(), Cle.end(), R.begin() + 33);
  EcrireLE<int32_t>(R.data() + 52, static_cast<int32_t>(Corps.size()));
  std::copy(Corps.begin(), Corps.end(), R.begin() + 56);
  return R;
}

// The encoded form of a user row, as the users list carries it. Change orders carry the row
// without that encoding, so this helper is not used for them.
Octets UtilisateurCode(const TypeUtilisateur& Ligne) {
  TSerializationTypeUtilisateurCrypte E;
  CoderUtilisateur(Ligne, E);
  return FormeSerialisee<TBinaryFormatter>(E);
}

// The header is 9 bytes: operation at 0, table at 1, record number at 5. The row follows directly.
// A deletion passes an empty row and is then the header alone.
Octets Ordre(uint8_t Operation, int32_t Genre, int32_t Numero, const Octets& Ligne) {
  Octets R(TailleEnteteOrdreModifUtil);
  R[0] = Operation;
  EcrireLE<int32_t>(R.data() + 1, Genre);
  EcrireLE<int32_t>(R.data() + 5, Numero);
  R.insert(R.end(), Ligne.begin(), Ligne.end());
  return R;
}

// Copies the row's own byte array as it lies in memory. The sizeof gives the full row only because
// Octets is an array member; it would give a pointer's size if that member became a pointer.
template <class T>
Octets Brut(const T& Ligne) {
  return Octets(Ligne.Octets, Ligne.Octets + sizeof Ligne.Octets);
}

// Stands in for the user: each message is recorded in Textes and answered at once with its default
// reply, and a patient routine runs directly in the call, so no test blocks on a dialog.
class DialoguesEssai : public IDialogues {
 public:
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    Textes.push_back(Demande.Texte);
    return Demande.ReponseParDefaut;
  }
  void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override { Routine(); }
  std::vector<std::string> Textes;
};

// Each test starts with a link already connected over loopback to the scripted controller and
// holding connection number 1. Controller, link, server and clients all run on the one fake loop,
// so nothing moves unless a test pumps it or calls something that does.
class VxClient : public BaseUtilisateursEssai {
 protected:
  // The three process-wide values are saved before the first assertion. A failed assertion here
  // skips the test body but not TearDown, which then still has the right values to put back.
  void SetUp() override {
    BaseUtilisateursEssai::SetUp();
    FDialoguesPrecedents = EnregistrerDialogues(nullptr);
    FBouclePrecedente = plateforme::DefinirBoucle(&Boucle);
    FClientPrecedent = ClientBaseUtilisateur.Client;
    // The controller comes before the link because its port is only known once it exists, and the
    // link must be given that port before it is activated.
    Controleur = std::make_unique<TServeurTcpEssai>(Boucle);
    Lien = std::make_unique<TVxClient>(Boucle);
    Lien->SetPortTcpServeur(std::to_string(Controleur->Port()));
    Lien->SetAdresseIpServeur("127.0.0.1");
    // This number comes back in the login request, where the full login test reads it at the start
    // of the data.
    Lien->SetIdentProfilServeur(42);
    ASSERT_TRUE(Lien->Activer(MasqueTcp));
    // The link's host record reaching the controller shows that the connection works both ways;
    // only then is the link's own number checked. Later tests rely on that number being 1.
    ASSERT_TRUE(Attendre([&] { return Controleur->Nombre(CM_ENVOYER_HOST) == 1; }));
    ASSERT_EQ(Lien->ConnexionPropre(), 1);
  }
  // Raw pointers go before what they point to: the global client may be the link, and the server's
  // partner is the link. The link is then destroyed while the server it may point to still lives,
  // and the loop is put back only after everything running on it is gone.
  void TearDown() override {
    ClientBaseUtilisateur.Client = FClientPrecedent;
    Clients.clear();
    if (Serveur) Serveur->Partenaire = nullptr;
    Lien.reset();
    Serveur.reset();
    Controleur.reset();
    DefinirDossierRaccourcis("");
    plateforme::DefinirBoucle(FBouclePrecedente);
    EnregistrerDialogues(FDialoguesPrecedents);
    BaseUtilisateursEssai::TearDown();
  }

  // Pumps the loop until the predicate holds. False means that it never came to hold, so callers
  // assert the result rather than go on with a half-finished exchange.
  bool Attendre(const std::function<bool()>& Predicat) { return AttendreSurBoucle(Boucle, Predicat); }
  // A message of the controller for number n on the link (carried by the link's connection).
  void Pour(int32_t n, uint32_t Code, const Octets& Donnees) {
    Controleur->EnvoyerMessageReseau({n, 0}, Code, 0, Donnees.data(), Donnees.size());
  }
  // Lets what is in flight arrive: the controller's marker comes back after everything before it.
  void Synchroniser() {
    bool Fait = false;
    Boucle.Differer([&] { Fait = true; });
    ASSERT_TRUE(Attendre([&] { return Fait; }));
    // The predicate is never true, so the pump uses its whole allowance. That makes this the step
    // to take before checking that something did not happen, where there is no event to wait for.
    Boucle.PomperEtAttendre([] { return false; }, 200);
  }

  // A data server partnered with the link, and one client connected to it.
  TClientTcpBrut& ServeurEtClient() {
    // TCP only, on loopback. The bound port can be read only after activation, and the two partner
    // pointers must both be set before the client connects, so that the link and the server know
    // each other when the controller numbers that client.
    Serveur = std::make_unique<TVxServeur>(Boucle);
    Serveur->UtiliserUdp = false;
    Serveur->TcpServeur()->Limites = TypeLimitesConnexions{};
    Serveur->TcpServeur()->AdresseLiaison = "127.0.0.1";
    EXPECT_TRUE(Serveur->Activer());
    Serveur->Partenaire = Lien.get();
    Lien->Partenaire = Serveur.get();
    Clients.push_back(std::make_unique<TClientTcpBrut>(Boucle, Serveur->TcpServeur()->PortLie()));
    EXPECT_TRUE(Attendre([&] { return Serveur->TcpServeur()->NombreClients() == 1; }));
    // The reference stays good while Clients grows, since the vector holds pointers, but not after
    // Clients is cleared.
    return *Clients.back();
  }
  // The existence check is made for its side effect as well: it makes the client's record the
  // current one, which the next line returns. Call this again for each look at a record rather
  // than rely on what is current.
  TypeClient& Enregistrement(int32_t Ident) {
    EXPECT_TRUE(Serveur->ClientExiste(Ident));
    return *Serveur->TcpServeur()->EnregistrementCourant();
  }

  // Assignment arguments are number, profile, group and user: users 1 and 2 both have group 10 on
  // profile 5. Group 11 has no member, which lets tests move a user to it.
  void RemplirBase() {
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(10, "Modification", GGU_Modification)));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(11, "Consultation", GGU_Consultation)));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "AAA", "alice")));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "BBB", "bob")));
    ASSERT_TRUE(AjouterProfilServeur(Profil(5, "Zeta", "7000")));
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, 5, 10, 1)));
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(2, 5, 10, 2)));
  }

  // The controller answers the users-base request with groups 10, 11, user 1 and assignment 1,
  // then, when Finir, the end message; else it cuts the link.
  void ListeUtilisateurs(bool Finir) {
    // User 2 and assignment 2 of RemplirBase are left out on purpose: whether they survive tells
    // if the list was taken as complete. Finir is captured by value because the handler runs long
    // after this call has returned.
    Controleur->Reponses[CM_DEMANDER_INFOS_UTILISATEURS] = [this, Finir](TServeurTcpEssai& C,
                                                                         const TServeurTcpEssai::TypeRecu& R) {
      for (auto G : {Groupe(10, "Modification", GGU_Modification), Groupe(11, "Consultation", GGU_Consultation)}) {
        TSerializationTypeGroupeUtilisateursCrypte E;
        CoderGroupeUtilisateurs(G, E);
        C.Envoyer(R.Connexion, CM_ENVOYER_PROFIL_UTIL, FormeSerialisee<TFormatterGroupeUtilisateursCrypte>(E));
      }
      C.Envoyer(R.Connexion, CM_ENVOYER_UTILISATEUR, UtilisateurCode(Utilisateur(1, "AAA", "alice")));
      // Assignments travel as raw rows, while the groups and users above are encoded and
      // serialised first.
      C.Envoyer(R.Connexion, CM_ENVOYER_AFFECTATION_UTIL, Brut(Affectation(1, 5, 10, 1)));
      if (Finir)
        C.Envoyer(R.Connexion, CM_FIN_ENVOI_INFOS_UTILISATEURS);
      else
        C.Couper(R.Connexion);
    };
  }

  // Declared before the objects built on it, so it is destroyed after them even if TearDown did
  // not release them.
  plateforme::TBoucleFactice Boucle;
  std::unique_ptr<TServeurTcpEssai> Controleur;
  std::unique_ptr<TVxClient> Lien;
  std::unique_ptr<TVxServeur> Serveur;
  std::vector<std::unique_ptr<TClientTcpBrut>> Clients;

 private:
  IDialogues* FDialoguesPrecedents = nullptr;
  plateforme::IBoucle* FBouclePrecedente = nullptr;
  TVxClient* FClientPrecedent = nullptr;
};

// --- Own login -------------------------------------------------------------------------------------

TEST_F(VxClient, CreatedWithTheControllersPortsAndAutomaticConnection) {
  // A second link, never activated, so what is read here is what the constructor set. A local port
  // of "0" leaves the choice of a free port to the system.
  TVxClient Autre(Boucle);
  EXPECT_EQ(Autre.PortUdpServeur(), PortUdpControleurParDefaut);
  EXPECT_EQ(Autre.PortTcpServeur(), PortTcpControleurParDefaut);
  EXPECT_EQ(Autre.Udp()->PortLocal, "0");
  EXPECT_EQ(Autre.Tcp()->PortLocal, "0");
  EXPECT_TRUE(Autre.ConnexionTcpAutomatique);
  EXPECT_EQ(Autre.TcpClient()->ModeConnexion, ModeConnexionConnecter);
  EXPECT_FALSE(Autre.SurReponseLogin);
}

// Number 5 is not the link's own number, so nothing is stored. With number 1 the values are kept
// but cut: "ABCD" becomes "ABC" and a login of 40 characters keeps 30.
TEST_F(VxClient, IdentifiersAreStoredOnlyForItsOwnNumber) {
  Lien->DefinirIdentifiants(5, "XYZ", "b", "someone", "a");
  EXPECT_EQ(Lien->Code(), "");
  EXPECT_EQ(Lien->Login(), "");
  Lien->DefinirIdentifiants(1, "ABCD", "", std::string(40, 'l'), "");
  EXPECT_EQ(Lien->Code(), "ABC");
  EXPECT_EQ(Lien->Login(), std::string(30, 'l'));
}

// Walks the whole exchange: identification brings an enciphered challenge, authentication brings
// the session key, login brings the state, and only then is the users list fetched. The report to
// SurReponseLogin comes last, so whoever receives it finds the users base already up to date.
TEST_F(VxClient, FullLoginKeysTheLinkAndAsksTheUsersBaseBeforeReporting) {
  // Built from "SECRET" although the link is given "secret" below: both spellings must lead to the
  // same key text, or the link could not read the challenge.
  const std::string CleReponse = TCommunicationTcpClient::CleTexteReponse("ABC", "SECRET", "admin", MarqueurSansMotDePasse);
  const Octets Defi = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Octets Cle = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17, 0x28, 0x39, 0x4A, 0x5B, 0x6C, 0x7D, 0x8E, 0x9F};
  // The text is the 16 bytes of Cle in upper-case hexadecimal, two digits a byte: 0xA0, 0xB1 gives
  // "A0B1". The link must derive exactly this text from the bytes it receives.
  const TypeInfosConnexion Session{ModeConnexionChiffre, "A0B1C2D3E4F5061728394A5B6C7D8E9F"};
  std::vector<std::string> Journal;
  Controleur->Reponses[CM_DEMANDER_IDENTIFICATION] = [&](TServeurTcpEssai& C, const TServeurTcpEssai::TypeRecu& R) {
    C.Envoyer(R.Connexion, CM_REPONDRE_IDENTIFICATION,
              ReponseIdentification(TailleReponseIdentification, 0, 77, ChiffrerEssai(CleReponse, Defi)));
  };
  Controleur->Reponses[CM_DEMANDER_AUTHENTIFICATION] = [&](TServeurTcpEssai& C, const TServeurTcpEssai::TypeRecu& R) {
    // Sent before the controller's side is keyed, because the link has no session key until it has
    // read this very answer.
    C.Envoyer(R.Connexion, CM_REPONDRE_AUTHENTIFICATION, ReponseAuthentification(0, Cle, ChiffrerEssai(CleReponse, Cle)));
    // From now on the controller's side of the link is keyed too.
    C.Connexions[0]->InfosEmission = Session;
    C.Connexions[0]->InfosReception = Session;
  };
  Controleur->Reponses[CM_DEMANDER_LOGIN] = [&](TServeurTcpEssai& C, const TServeurTcpEssai::TypeRecu& R) {
    C.Envoyer(R.Connexion, CM_REPONDRE_LOGIN, Octets{AutoriseModif, LoginOk});
  };
  ListeUtilisateurs(true);
  // Takes a copy of the scripted list before its entry is replaced. The new handler notes the
  // request and then calls the copy; calling through the table instead would make it call itself.
  const auto Liste = Controleur->Reponses[CM_DEMANDER_INFOS_UTILISATEURS];
  Controleur->Reponses[CM_DEMANDER_INFOS_UTILISATEURS] = [&, Liste](TServeurTcpEssai& C,
                                                                   const TServeurTcpEssai::TypeRecu& R) {
    Journal.push_back("liste");
    Liste(C, R);
  };
  int32_t IdentRecu = 0;
  Lien->SurReponseLogin = [&](TVxClient&, int32_t, int32_t Ident, uint8_t Etat, uint8_t Raison) {
    Journal.push_back("login " + std::to_string(Etat) + " " + std::to_string(Raison));
    IdentRecu = Ident;
  };
  // Set before the exchange starts, since the login request carries this state in byte 4.
  Lien->EtatDemande = DemandeModif;
  ASSERT_TRUE(Lien->Identifier(1, "ABC", "", "admin", "secret"));
  ASSERT_TRUE(Attendre([&] { return Journal.size() == 2; }));
  EXPECT_EQ(Journal, (std::vector<std::string>{"liste", "login 0 0"}));
  // 77 came with the identification answer, two exchanges earlier; the link has to keep it until
  // it reports the login.
  EXPECT_EQ(IdentRecu, 77);
  EXPECT_EQ(Lien->TcpClient()->InfosEmission(), Session);
  EXPECT_EQ(Lien->TcpClient()->InfosReception(), Session);
  // The login names the served profile and the state asked; it went enciphered and was read.
  const auto* Login = Controleur->Dernier(CM_DEMANDER_LOGIN);
  ASSERT_NE(Login, nullptr);
  EXPECT_EQ(LireLE<int32_t>(Login->Donnees.data()), 42);
  EXPECT_EQ(Login->Donnees[4], DemandeModif);
  EXPECT_TRUE(TrouverUtilisateurParCode("AAA"));
}

// Five answers are sent without being asked for, and only two lead to a report. Each report is
// written as connection, state and reason, and the reason is the status byte of the answer: 4 for
// the identification, 3 for the authentication.
TEST_F(VxClient, ShortOrRefusedIdentificationAnswers) {
  std::vector<std::string> Rapports;
  Lien->SurReponseLogin = [&](TVxClient&, int32_t Connexion, int32_t, uint8_t Etat, uint8_t Raison) {
    Rapports.push_back(std::to_string(Connexion) + ":" + std::to_string(Etat) + ":" + std::to_string(Raison));
  };
  Lien->DefinirIdentifiants(1, "ABC", "", "admin", "secret");
  // 40 bytes: ignored, whatever it says. 41 with status 4: an unknown login. Status 2: nothing.
  Controleur->Envoyer(1, CM_REPONDRE_IDENTIFICATION, ReponseIdentification(40, 4));
  Controleur->Envoyer(1, CM_REPONDRE_IDENTIFICATION, ReponseIdentification(41, 2));
  Controleur->Envoyer(1, CM_REPONDRE_IDENTIFICATION, ReponseIdentification(41, 4));
  ASSERT_TRUE(Attendre([&] { return !Rapports.empty(); }));
  // A wrong password at authentication; a challenge that is not a valid body sends nothing.
  Controleur->Envoyer(1, CM_REPONDRE_AUTHENTIFICATION, ReponseAuthentification(3, {}));
  // Status 0 makes the link try to read the body as a challenge. These 56 equal bytes do not
  // decipher to one, so no authentication request may follow.
  Controleur->Envoyer(1, CM_REPONDRE_IDENTIFICATION, ReponseIdentification(TailleReponseIdentification, 0, 0, Octets(56, 9)));
  ASSERT_TRUE(Attendre([&] { return Rapports.size() == 2; }));
  // Two reports are already in by now; this leaves time for a third report or a stray request to
  // show up before the counts are checked.
  Synchroniser();
  EXPECT_EQ(Rapports, (std::vector<std::string>{"1:6:4", "1:6:3"}));
  EXPECT_EQ(Controleur->Nombre(CM_DEMANDER_AUTHENTIFICATION), 0u);
}

// The credentials are given once. The second identification request is the link's own reaction to
// the controller's message, made with what it had stored.
TEST_F(VxClient, ReconnectionIdentifiesAgainAndADisconnectionClosesTheLink) {
  Lien->Identifier(1, "ABC", "", "admin", "secret");
  ASSERT_TRUE(Attendre([&] { return Controleur->Nombre(CM_DEMANDER_IDENTIFICATION) == 1; }));
  Controleur->Envoyer(1, CM_RECONNEXION);
  ASSERT_TRUE(Attendre([&] { return Controleur->Nombre(CM_DEMANDER_IDENTIFICATION) == 2; }));
  uint8_t Deconnexion[TailleDeconnexion];
  EcrireDeconnexion({MDA_DeconnexionParAdministrateur, 0.0}, Deconnexion);
  Controleur->Envoyer(1, CM_DECONNEXION, Octets(Deconnexion, Deconnexion + sizeof Deconnexion));
  ASSERT_TRUE(Attendre([&] { return !Lien->TcpActif(); }));
}

// A server refusing a client at once names the connection's number before the client knows it.
TEST_F(VxClient, ADisconnectionForAnotherNumberIsTheLinksOwnWhenItRelaysNobody) {
  // Starts at a value that no mode given here has, so the check at the end proves that the event
  // was raised with the mode from the record.
  int32_t Raison = -1;
  Lien->DeconnexionApplicatif = [&](TVxClientServeur&, int32_t, TypeModeDeconnexionApplicatif Mode, TypeDateHeure) {
    Raison = Mode;
  };
  uint8_t Deconnexion[TailleDeconnexion];
  EcrireDeconnexion({MDA_ArretFonctionServeur, 0.0}, Deconnexion);
  // The link holds number 1 and this test gives it no partner server, so there is no relayed
  // client that 7 could mean. The link applies the message to itself and closes.
  Pour(7, CM_DECONNEXION, Octets(Deconnexion, Deconnexion + sizeof Deconnexion));
  ASSERT_TRUE(Attendre([&] { return !Lien->TcpActif(); }));
  EXPECT_EQ(Raison, MDA_ArretFonctionServeur);
}

// The program calls itself 5.0.6. A host record of 5.0.6 with build 99 leaves the link up; the
// same record with minor number 1 closes it.
TEST_F(VxClient, AHostRecordOfAnotherVersionClosesTheLink) {
  Lien->VersionProgramme = [] {
    TypeVersion V;
    V.Majeur = 5;
    V.Mineur = 0;
    V.Release = 6;
    return V;
  };
  TypeEnvoiHostServeur Hote;
  Hote.Version.Majeur = 5;
  Hote.Version.Release = 6;
  Hote.Version.Build = 99;  // the fourth number is not compared
  uint8_t Record[TailleEnvoiHostServeur];
  EcrireEnvoiHostServeur(Hote, Record);
  Controleur->Envoyer(1, CM_ENVOYER_HOST, Octets(Record, Record + sizeof Record));
  // Staying up has no event to wait for, so the record is given time to be handled before the link
  // is checked.
  Synchroniser();
  EXPECT_TRUE(Lien->TcpActif());
  Hote.Version.Mineur = 1;
  EcrireEnvoiHostServeur(Hote, Record);
  Controleur->Envoyer(1, CM_ENVOYER_HOST, Octets(Record, Record + sizeof Record));
  ASSERT_TRUE(Attendre([&] { return !Lien->TcpActif(); }));
}

// --- Users base ------------------------------------------------------------------------------------

TEST_F(VxClient, AFullListRemovesWhatItNoLongerHoldsAndACutOneRemovesNothing) {
  RemplirBase();
  ListeUtilisateurs(false);
  // The groups, user 1 and assignment 1 have arrived when the link is cut, but without the end
  // message the call answers False, and the rows the list did not name stay.
  EXPECT_FALSE(Lien->DemanderBaseUtilisateurs());
  EXPECT_TRUE(TrouverUtilisateur(2));
  EXPECT_TRUE(TrouverAffectationParNumero(2));

  // The cut closed the link, so it is opened again. The controller gives the new connection number
  // 2.
  ASSERT_TRUE(Lien->Activer(MasqueTcp));
  ASSERT_TRUE(Attendre([&] { return Lien->ConnexionPropre() == 2; }));
  ListeUtilisateurs(true);
  EXPECT_TRUE(Lien->DemanderBaseUtilisateurs());
  EXPECT_TRUE(TrouverUtilisateur(1));
  EXPECT_FALSE(TrouverUtilisateur(2));
  EXPECT_FALSE(TrouverAffectationParNumero(2));
  EXPECT_TRUE(TrouverGroupeUtilisateurs(11));
}

// A finished list naming only profile 6 removes profile 5 and renames 6. A list cut before its end
// message removes nothing, not even profile 7, which it never named.
TEST_F(VxClient, ProfilesListKeepsEverythingUnlessItEnded) {
  RemplirBase();
  ASSERT_TRUE(AjouterProfilServeur(Profil(6, "Alpha", "7001")));
  Controleur->Reponses[CM_DEMANDER_PROFILS_SRV] = [&](TServeurTcpEssai& C, const TServeurTcpEssai::TypeRecu& R) {
    TypeProfilServeur P = Profil(6, "Alpha renamed", "7001");
    C.Envoyer(R.Connexion, CM_ENVOYER_PROFIL_SRV, Brut(P));
    C.Envoyer(R.Connexion, CM_FIN_ENVOI_PROFILS_SRV);
  };
  EXPECT_TRUE(Lien->DemanderProfilsServeurs());
  EXPECT_FALSE(TrouverProfilServeurParNumero(5));
  // Finding the profile also makes it the table's current row, which is the row the next line
  // reads.
  ASSERT_TRUE(TrouverProfilServeurParNumero(6));
  EXPECT_EQ(TableProfilsServeurs->Nom(), "Alpha renamed");

  // The link goes down mid-list: nothing is deleted.
  ASSERT_TRUE(AjouterProfilServeur(Profil(7, "Beta", "7002")));
  Controleur->Reponses[CM_DEMANDER_PROFILS_SRV] = [&](TServeurTcpEssai& C, const TServeurTcpEssai::TypeRecu& R) {
    C.Couper(R.Connexion);
  };
  EXPECT_FALSE(Lien->DemanderProfilsServeurs());
  EXPECT_TRUE(TrouverProfilServeurParNumero(7));
  // Down: nothing is asked.
  EXPECT_FALSE(Lien->DemanderProfilsServeurs());
}

// Tables are numbered 1 for profiles, 2 for users, 3 for groups and 4 for assignments. The refused
// orders are tried before the accepted ones, so each meets the base as RemplirBase left it.
TEST_F(VxClient, ChangeOrdersApplyOnlyWholeRowsOfKnownRecords) {
  RemplirBase();
  // Orders carry a user in the plain serialised form, unlike the lists, and its length is not
  // fixed. The case that drops its last byte therefore checks the reading of the record rather
  // than a size.
  TSerializationTypeUtilisateur Plain(Utilisateur(9, "NEW", "newbie"));
  const Octets Utilisateur9 = FormeSerialisee<TFormatterUtilisateur>(Plain);
  struct Cas {
    const char* Note;
    Octets Ordre;
    bool Attendu;
  };
  // The first case has 8 bytes, one short of the 9-byte header. The cut rows have a good header,
  // so only the row's length can refuse them. The deletion at the end passes with no row at all,
  // since it needs only the number.
  const Cas Table[] = {
      {"header cut", Octets{0, 1, 0, 0, 0, 5, 0, 0}, false},
      {"profile row cut", Ordre(GM_Creation, 1, 8, Octets(639, 0)), false},
      {"group row cut", Ordre(GM_Modification, 3, 10, Octets(71, 0)), false},
      {"assignment row cut", Ordre(GM_Creation, 4, 3, Octets(19, 0)), false},
      {"user record cut", Ordre(GM_Creation, 2, 9, Octets(Utilisateur9.begin(), Utilisateur9.end() - 1)), false},
      {"unknown group", Ordre(GM_Modification, 3, 99, Brut(Groupe(99, "X", GGU_Modification))), false},
      {"unknown user deleted", Ordre(GM_Suppression, 2, 99, {}), false},
      {"unknown table", Ordre(GM_Creation, 7, 1, Octets(640, 0)), false},
      {"operation 3", Ordre(3, 3, 10, Brut(Groupe(10, "Y", GGU_Modification))), false},
      {"user created", Ordre(GM_Creation, 2, 9, Utilisateur9), true},
      {"group renamed", Ordre(GM_Modification, 3, 10, Brut(Groupe(10, "Renamed", GGU_Modification))), true},
      {"profile created", Ordre(GM_Creation, 1, 8, Brut(Profil(8, "Eta", "7008"))), true},
      {"assignment deleted", Ordre(GM_Suppression, 4, 2, {}), true},
  };
  for (const Cas& C : Table) EXPECT_EQ(Lien->AppliquerOrdreModifUtil(C.Ordre), C.Attendu) << C.Note;
  EXPECT_TRUE(TrouverUtilisateurParCode("NEW"));
  ASSERT_TRUE(TrouverGroupeUtilisateurs(10));
  EXPECT_EQ(TableGroupesUtilisateurs->Nom(), "Renamed");
  EXPECT_TRUE(TrouverProfilServeurParNumero(8));
  EXPECT_FALSE(TrouverAffectationParNumero(2));
  EXPECT_TRUE(TrouverAffectationParNumero(1));

  // Received over the link, with the hooks around and the event after.
  std::vector<std::string> Journal;
  // Each entry joins table and operation: "avant 22" is table 2, users, and operation 2, deletion.
  // The event comes after both hooks and gets the whole order, here the 9 bytes of the header.
  Lien->CrochetAvantOrdreModifUtil = [&](int32_t Genre, uint8_t Op) { Journal.push_back("avant " + std::to_string(Genre) + std::to_string(Op)); };
  Lien->CrochetApresOrdreModifUtil = [&](int32_t Genre, uint8_t Op) { Journal.push_back("apres " + std::to_string(Genre) + std::to_string(Op)); };
  Lien->TraiterOrdreModifUtilisateur = [&](TVxClient&, std::span<const uint8_t> D) { Journal.push_back("ordre " + std::to_string(D.size())); };
  Controleur->Envoyer(1, CM_ENVOYER_ORDRE_MODIF_UTIL, Ordre(GM_Suppression, 2, 9, {}));
  ASSERT_TRUE(Attendre([&] { return Journal.size() == 3; }));
  EXPECT_EQ(Journal, (std::vector<std::string>{"avant 22", "apres 22", "ordre 9"}));
  EXPECT_FALSE(TrouverUtilisateurParCode("NEW"));
}

// Each change in the batch is a 4-byte length and then that many bytes. The last one announces 10
// with only 2 left: it is dropped, while the three before it are still delivered, the empty one
// included.
TEST_F(VxClient, BatchedRowChangesStopAtALengthRunningPastTheEnd) {
  std::vector<Octets> Recus;
  // The span only views the received data, so the bytes are copied to outlive the call.
  Lien->TraiterOrdreModif = [&](TVxClient&, std::span<const uint8_t> D) { Recus.emplace_back(D.begin(), D.end()); };
  Octets Lot;
  // The announced length is passed apart from the bytes, which is what lets the last entry
  // announce more than it holds.
  auto Ajouter = [&](int32_t n, const Octets& D) {
    uint8_t L[4];
    EcrireLE<int32_t>(L, n);
    Lot.insert(Lot.end(), L, L + 4);
    Lot.insert(Lot.end(), D.begin(), D.end());
  };
  Ajouter(4, {1, 2, 3, 4});
  Ajouter(0, {});
  Ajouter(3, {5, 6, 7});
  Ajouter(10, {8, 9});
  Controleur->Envoyer(1, CM_ENVOYER_ORDRES_MODIFS, Lot);
  // A single change sent after the batch also marks its end: once it is in, the batch has been
  // handled, and exactly four entries show that nothing came from the broken one.
  Controleur->Envoyer(1, CM_ENVOYER_ORDRE_MODIF, Octets{42});
  ASSERT_TRUE(Attendre([&] { return Recus.size() == 4; }));
  EXPECT_EQ(Recus, (std::vector<Octets>{{1, 2, 3, 4}, {}, {5, 6, 7}, {42}}));
}

// --- The partner's clients -------------------------------------------------------------------------

TEST_F(VxClient, AnswersForTheServersClientsAreForwardedAndTheKeyStaysHere) {
  TClientTcpBrut& Client = ServeurEtClient();
  // The controller numbers the client 17 on the link; the client then learns its own number.
  Controleur->EnvoyerIdent(1, 1, 17);
  ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_ENVOYER_IDENT_CONNEXION) == 1; }));
  EXPECT_EQ(Enregistrement(1).IdentConnexionServeur, 17);
  // The link translates both ways: the controller speaks of 17, the server of its client 1. Every
  // answer below is addressed to 17 and must reach client 1.
  EXPECT_EQ(Lien->ConnexionRelais(17), 1);
  // A number that is the link's own is refused.
  Controleur->EnvoyerIdent(1, 1, 1);
  Synchroniser();
  EXPECT_EQ(Enregistrement(1).IdentConnexionServeur, 17);

  // The code in the answer is also noted in the client's record, so the server knows who is
  // connecting before any login is accepted.
  Pour(17, CM_REPONDRE_IDENTIFICATION, ReponseIdentification(TailleReponseIdentification, 0));
  ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_REPONDRE_IDENTIFICATION) == 1; }));
  EXPECT_EQ(Enregistrement(1).CodeUtilisateur, "ABC");

  const Octets Cle = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const TypeInfosConnexion Session{ModeConnexionChiffre, "0102030405060708090A0B0C0D0E0F10"};
  // Read before the accepted authentication, which is expected to lower the score held for the
  // client's address.
  const uint32_t ScoreAvant = Serveur->BlackListage().Score(plateforme::AdresseIpBoucle)->Score;
  Pour(17, CM_REPONDRE_AUTHENTIFICATION, ReponseAuthentification(0, Cle));
  ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_REPONDRE_AUTHENTIFICATION) == 1; }));
  const TypeClient& Apres = Enregistrement(1);
  EXPECT_EQ(Apres.InfosEmission, Session);
  EXPECT_EQ(Apres.InfosReception, Session);
  EXPECT_LT(Serveur->BlackListage().Score(plateforme::AdresseIpBoucle)->Score, ScoreAvant);
  // From now on the client's frames are enciphered. A refusal of status 3 is forwarded, any other
  // is not; neither carries the key.
  Client.Reception = Session;
  // The answer that must not be forwarded goes first. When the second forwarded answer has come,
  // status 5 has already been handled, so the count of 2 proves that it was dropped.
  Pour(17, CM_REPONDRE_AUTHENTIFICATION, ReponseAuthentification(5, Cle));
  Pour(17, CM_REPONDRE_AUTHENTIFICATION, ReponseAuthentification(3, Cle));
  ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_REPONDRE_AUTHENTIFICATION) == 2; }));
  for (const auto& Recu : Client.Recus()) {
    if (Recu.Code != CM_REPONDRE_AUTHENTIFICATION) continue;
    ASSERT_EQ(Recu.Donnees.size(), static_cast<size_t>(TailleReponseAuthentification));
    // Bytes 33 to 48 are where the controller's answer holds the key. The forwarded answer keeps
    // its full length, so the place exists but must not hold the key.
    EXPECT_NE(Octets(Recu.Donnees.begin() + 33, Recu.Donnees.begin() + 49), Cle);
  }

  // The login answer is forwarded and its state stored.
  Pour(17, CM_REPONDRE_LOGIN, Octets{AutoriseConsult, LoginOk});
  ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_REPONDRE_LOGIN) == 1; }));
  EXPECT_EQ(Client.Dernier(CM_REPONDRE_LOGIN)->Donnees, (Octets{AutoriseConsult, LoginOk}));
  // The state is the first byte of the login answer; the second is the result.
  EXPECT_EQ(Enregistrement(1).StatutConnexion, AutoriseConsult);

  // A users-base answer for the client goes to it; one for a number nobody holds goes nowhere.
  uint8_t Reponse[5] = {1};
  EcrireLE<int32_t>(Reponse + 1, 33);
  // Sent ahead of the one for 17, so it has been handled by the time that one arrives; forwarded
  // by mistake, it would be counted as well.
  Pour(18, CM_REPONDRE_ORDRE_UTIL, Octets(Reponse, Reponse + 5));
  Pour(17, CM_REPONDRE_ORDRE_UTIL, Octets(Reponse, Reponse + 5));
  ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_REPONDRE_ORDRE_UTIL) == 1; }));
  EXPECT_EQ(Client.Dernier(CM_REPONDRE_ORDRE_UTIL)->Donnees, Octets(Reponse, Reponse + 5));
}

// A client gone before the controller numbered it: the number is given back at once, the link
// staying up; a number for a client still there is kept.
TEST_F(VxClient, ANumberForAClientAlreadyGoneIsGivenBackToTheController) {
  ServeurEtClient();
  Clients.clear();
  ASSERT_TRUE(Attendre([&] { return Serveur->TcpServeur()->NombreClients() == 0; }));
  // Only the increase is checked below, so disconnections already counted do not matter.
  const size_t Avant = Controleur->Nombre(CM_DECONNEXION);
  Controleur->EnvoyerIdent(1, 1, 17);
  ASSERT_TRUE(Attendre([&] { return Controleur->Nombre(CM_DECONNEXION) == Avant + 1; }));
  // The message is addressed to 17 and not to the link's own number: it gives up that client
  // alone, which is why the link can stay up.
  EXPECT_EQ(Controleur->Dernier(CM_DECONNEXION)->Adresse.IdentConnexion, 17);
  EXPECT_TRUE(Lien->TcpActif());

  Clients.push_back(std::make_unique<TClientTcpBrut>(Boucle, Serveur->TcpServeur()->PortLie()));
  ASSERT_TRUE(Attendre([&] { return Serveur->TcpServeur()->NombreClients() == 1; }));
  // The server numbers the new client 2: the number of the client that left is not used again.
  Controleur->EnvoyerIdent(1, 2, 18);
  ASSERT_TRUE(Attendre([&] { return Clients.back()->Nombre(CM_ENVOYER_IDENT_CONNEXION) == 1; }));
  EXPECT_EQ(Enregistrement(2).IdentConnexionServeur, 18);
  EXPECT_EQ(Controleur->Nombre(CM_DECONNEXION), Avant + 1);
}

// Ident starts at 7 so that its reset to 0 is visible: a caller must not take a leftover value for
// the number of a created record. The refusal holds with or without waiting, and through the
// public entry as well.
TEST_F(VxClient, RelaysSendNothingWhileTheLinkIsDown) {
  int32_t Ident = 7;
  Lien->Desactiver(MDA_Aucun, MasqueTcp);
  ASSERT_FALSE(Lien->TcpActif());
  EXPECT_FALSE(Lien->CreerUtilisateur(17, "NEW", false, Ident));
  EXPECT_EQ(Ident, 0);
  EXPECT_FALSE(Lien->SupprimerProfilSrv(17, 5, true));
  EXPECT_FALSE(Lien->ModifierAffectationUtil(17, Affectation(1, 5, 10, 1), false));
  ClientBaseUtilisateur.Client = Lien.get();
  EXPECT_FALSE(CreerUtilisateurDistant("NEW"));
}

// The flag before Ident says whether to wait. Without it the call answers True as soon as the
// order is sent; with it the call returns only once its own answer is in, and Ident holds the
// number from that answer.
TEST_F(VxClient, RelayedOrdersGoForTheClientsNumberAndItsAnswerDoesNotEndAnotherWait) {
  int32_t Ident = 0;
  EXPECT_TRUE(Lien->CreerProfilUtil(17, "Groupe", false, Ident));
  ASSERT_TRUE(Attendre([&] { return Controleur->Nombre(CM_CREER_PROFIL_UTIL) == 1; }));
  EXPECT_EQ(Controleur->Dernier(CM_CREER_PROFIL_UTIL)->Adresse.IdentConnexion, 17);
  // The link's own creation waits for its own answer: another client's comes first and is not it.
  Controleur->Reponses[CM_CREER_UTILISATEUR] = [](TServeurTcpEssai& C, const TServeurTcpEssai::TypeRecu& R) {
    uint8_t Autre[5] = {0};
    EcrireLE<int32_t>(Autre + 1, 99);
    // A refusal with number 99, addressed to 17, arrives during the wait. Taken for the link's own
    // answer, it would give False and 99 instead of True and 12.
    C.EnvoyerMessageReseau({17, 0}, CM_REPONDRE_ORDRE_UTIL, 0, Autre, sizeof Autre);
    uint8_t Propre[5] = {1};
    EcrireLE<int32_t>(Propre + 1, 12);
    C.Envoyer(R.Connexion, CM_REPONDRE_ORDRE_UTIL, Octets(Propre, Propre + 5));
  };
  EXPECT_TRUE(Lien->CreerUtilisateur(0, "NEW", true, Ident));
  EXPECT_EQ(Ident, 12);
}

// --- Public entries --------------------------------------------------------------------------------

TEST_F(VxClient, RemoteOperationsWaitForTheControllerAndAnAssignmentAlreadyMadeSendsNothing) {
  RemplirBase();
  ClientBaseUtilisateur.Client = Lien.get();
  // The handlers hold this by reference, so setting it to 0 near the end turns every later answer
  // into a refusal without installing them again.
  int32_t Reponse = 1;
  for (uint32_t Code : {CM_CREER_AFFECTATION_UTIL, CM_MODIFIER_AFFECTATION_UTIL, CM_CREER_PROFIL_UTIL,
                        CM_MODIFIER_PROFIL_UTIL})
    Controleur->Reponses[Code] = [&Reponse](TServeurTcpEssai& C, const TServeurTcpEssai::TypeRecu& R) {
      uint8_t Octets5[5] = {static_cast<uint8_t>(Reponse)};
      EcrireLE<int32_t>(Octets5 + 1, 11);
      C.Envoyer(R.Connexion, CM_REPONDRE_ORDRE_UTIL, Octets(Octets5, Octets5 + 5));
    };
  // Puts the table on assignment 2, so that the later checks can tell whether the operations,
  // which look at other rows, leave the caller's current row as it was.
  ASSERT_TRUE(TrouverAffectationParNumero(2));
  // User 1 already has group 10 on profile 5 through assignment 1, so the call succeeds without
  // asking the controller.
  EXPECT_TRUE(AffecterUtilisateur(1, 10, 5));
  Synchroniser();
  EXPECT_EQ(Controleur->Nombre(CM_MODIFIER_AFFECTATION_UTIL) + Controleur->Nombre(CM_CREER_AFFECTATION_UTIL), 0u);
  EXPECT_EQ(TableAffectationsUtilisateurs->Numero(), 2);

  // Same user and profile but another group: assignment 1 is changed rather than a second one
  // created. No wait is needed before counting, as the call returns only after the controller has
  // answered.
  EXPECT_TRUE(AffecterUtilisateur(1, 11, 5));
  ASSERT_EQ(Controleur->Nombre(CM_MODIFIER_AFFECTATION_UTIL), 1u);
  TypeAffectationUtilisateur Envoyee;
  std::memcpy(Envoyee.Octets, Controleur->Dernier(CM_MODIFIER_AFFECTATION_UTIL)->Donnees.data(), 20);
  EXPECT_EQ(Envoyee.Numero(), 1);
  EXPECT_EQ(Envoyee.Groupe(), 11);
  EXPECT_EQ(TableAffectationsUtilisateurs->Numero(), 2);
  // User 2 has no assignment on profile 6, so this one is a creation.
  EXPECT_TRUE(AffecterUtilisateur(2, 11, 6));
  EXPECT_EQ(Controleur->Nombre(CM_CREER_AFFECTATION_UTIL), 1u);

  // The copy changes only with the controller's order; a refusal answers False.
  ASSERT_TRUE(TrouverGroupeUtilisateurs(11));
  TypeDroitsProfil Droits{};
  Droits.Octets[0] = 1;
  // Works on the group found just above, which is the table's current row.
  EXPECT_TRUE(EnregistrerDroitsGroupeCourant(Droits));
  EXPECT_EQ(Controleur->Nombre(CM_MODIFIER_PROFIL_UTIL), 1u);
  EXPECT_FALSE(TableGroupesUtilisateurs->Droits().Contient(1));
  Reponse = 0;
  EXPECT_FALSE(CreerGroupeUtilisateursDistant("Refused"));
}

// The stored "Secret" accepts "SECRET", so case does not count. A user stored with the marker for
// no password gets in with an empty one only: any other text is a wrong password, not a pass.
TEST_F(VxClient, PasswordCheckDoesNotTakeTheMarkerForAnyPassword) {
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "AAA", "alice", 0, "Secret")));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "SNP", "nopw", 0, MarqueurSansMotDePasse)));
  const struct {
    const char* Code;
    const char* MotDePasse;
    bool Ok;
    TypeResultatReponseLogin Resultat;
  } Table[] = {{"AAA", "SECRET", true, LoginOk},       {"AAA", "other", false, MotDePasseIncorrect},
               {"ZZZ", "", false, LoginInconnu},       {"SNP", "", true, LoginOk},
               {"SNP", "anything", false, MotDePasseIncorrect}};
  for (const auto& C : Table) {
    // No case expects this starting value, so a check that forgot to set its result would show.
    TypeResultatReponseLogin R = ConnexionRefusee;
    EXPECT_EQ(VerifierMotDePasseUtilisateur(C.Code, C.MotDePasse, R), C.Ok) << C.Code << C.MotDePasse;
    EXPECT_EQ(R, C.Resultat) << C.Code << C.MotDePasse;
  }
}

// The search starts from the given port when there is no profile and otherwise goes past the ports
// in use: 49500 and 49501 give 49502. With 65535 taken there is no room above, so 80 and 65535
// give 81, and 65535 alone gives 65534.
TEST_F(VxClient, FreePortForANewProfile) {
  const struct {
    std::vector<const char*> Ports;
    uint16_t Attendu;
  } Table[] = {{{}, 49500},
               {{"49500", "49501"}, 49502},
               {{"65535"}, 65534},
               {{"80", "65535"}, 81},
               {{"80", "81", "65535"}, 82},
               // The search compares port texts: "49153x" reads as 49153 but does not hold "49153".
               {{"49152", "49153x", "65535"}, 49153}};
  for (const auto& C : Table) {
    // Emptied for each case, because the profile numbers start again at 1 and the ports of the
    // case before would change the answer.
    SupprimerProfilsServeurs();
    int32_t Numero = 1;
    for (const char* Port : C.Ports) {
      ASSERT_TRUE(AjouterProfilServeur(Profil(Numero, "P" + std::to_string(Numero), Port)));
      ++Numero;
    }
    EXPECT_EQ(TrouverPortLibre(49500), C.Attendu) << C.Ports.size();
  }
}

// The arguments of a desktop entry's Exec value, as a launcher reads them.
std::vector<std::string> ArgumentsExec(const std::string& Valeur) {
  std::vector<std::string> Arguments;
  std::string Courant;
  // Present tells an argument that is empty but quoted from no argument at all: a pair of quotes
  // alone sets it, while two blanks in a row add nothing.
  bool DansGuillemets = false, Present = false;
  for (size_t i = 0; i < Valeur.size(); ++i) {
    const char C = Valeur[i];
    if (DansGuillemets) {
      // Inside quotes a backslash gives the next character as it is, so an escaped quote does not
      // end the quoted part. It is tested first for that reason.
      if (C == '\\' && i + 1 < Valeur.size()) {
        Courant += Valeur[++i];
      } else if (C == '"') {
        // Closing the quotes does not end the argument; only a blank outside quotes or the end of
        // the value does.
        DansGuillemets = false;
      } else if (C == '%' && i + 1 < Valeur.size() && Valeur[i + 1] == '%') {
        Courant += '%';
        ++i;
      } else {
        Courant += C;
      }
    } else if (C == '"') {
      DansGuillemets = Present = true;
    } else if (C == ' ') {
      if (Present) Arguments.push_back(Courant);
      Courant.clear();
      Present = false;
    } else {
      Courant += C;
      Present = true;
    }
  }
  // The last argument has no blank after it, so it is added here.
  if (Present) Arguments.push_back(Courant);
  return Arguments;
}

// The profile name holds what could break a launcher: quotes, a dollar, backquotes, a percent
// sign, a newline and a final backslash. It must come back from the file as a single argument,
// with nothing lost or split.
TEST_F(VxClient, ShortcutsAreLaunchersThatRunExactlyTheProfile) {
  // The process number in the name keeps two runs at the same time out of each other's folder.
  const auto Dossier = std::filesystem::temp_directory_path() / ("ky-raccourcis-" + std::to_string(::getpid()));
  std::filesystem::remove_all(Dossier);
  DefinirDossierRaccourcis(Dossier.string());
  DialoguesEssai Dialogues;
  EnregistrerDialogues(&Dialogues);

  // At most 32 characters: a profile name is cut to that.
  const std::string Nom = "\xE9\"A\" $H `x` 5% ;\nrm\\";
  ASSERT_TRUE(AjouterProfilServeur(Profil(3, Nom, "7003")));
  CreerRaccourciProfilServeur(3);
  // The same profile again finds its shortcut already there and gets the duplicate message. The
  // unknown profile after it adds no message, hence two texts for three calls.
  CreerRaccourciProfilServeur(3);
  CreerRaccourciProfilServeur(99);  // no such profile: nothing
  ASSERT_EQ(Dialogues.Textes.size(), 2u);
  EXPECT_EQ(Dialogues.Textes[0], TraduireCle("ProfilServeurListeSimpleProfilsServeurRaccourciOK"));
  EXPECT_EQ(Dialogues.Textes[1], TraduireCle("ProfilServeurListeSimpleProfilsServeurErreurDoublonRaccourci"));

  // One file in the desktop folder, whatever the name held; its Exec runs the program's console on
  // the name, the profile positional and one word.
  std::vector<std::filesystem::path> Fichiers;
  for (const auto& Entree : std::filesystem::recursive_directory_iterator(Dossier))
    if (Entree.is_regular_file()) Fichiers.push_back(Entree.path());
  ASSERT_EQ(Fichiers.size(), 1u);
  EXPECT_EQ(Fichiers[0].parent_path(), Dossier / "Bureau");
  std::ifstream Lecture(Fichiers[0]);
  std::string Ligne, Exec;
  while (std::getline(Lecture, Ligne)) {
    // The newline of the name added no line: every line is the group or a key.
    EXPECT_TRUE(Ligne == "[Desktop Entry]" || Ligne.find('=') != std::string::npos) << Ligne;
    if (Ligne.rfind("Exec=", 0) == 0) Exec = Ligne.substr(5);
  }
  // Two layers are undone in the reverse order of writing: first the escapes of the desktop
  // entry's value, then the quoting of the command line. Swapped, the backslashes would be read at
  // the wrong level.
  const auto Arguments = ArgumentsExec(ValeurEntreeBureau(Exec));
  ASSERT_EQ(Arguments.size(), 3u) << Exec;
  EXPECT_EQ(Arguments[1], "--console");
  // The name held the single byte E9; the launcher has its two-byte UTF-8 form, C3 A9. The rest is
  // unchanged.
  EXPECT_EQ(Arguments[2], "\xC3\xA9\"A\" $H `x` 5% ;\nrm\\");

  // A target and several arguments, with blanks, quotes and a dollar: one word each.
  ASSERT_EQ(CreerRaccourci("multi", "/opt/ky serveur/kyserveur", {"--console", "a b", "\"c\" $d"}, "",
                           ER_Bureau, "", "", ""),
            RaccourciCree);
  std::ifstream Multi(Dossier / "Bureau" / "multi.desktop");
  std::string ExecMulti;
  while (std::getline(Multi, Ligne))
    if (Ligne.rfind("Exec=", 0) == 0) ExecMulti = Ligne.substr(5);
  // The program's path has a blank of its own, so the target must be quoted like the arguments to
  // stay one word.
  EXPECT_EQ(ArgumentsExec(ValeurEntreeBureau(ExecMulti)),
            (std::vector<std::string>{"/opt/ky serveur/kyserveur", "--console", "a b", "\"c\" $d"}))
      << ExecMulti;

  // Places without a folder make nothing and say so as created.
  EXPECT_EQ(CreerRaccourci("x", "/bin/true", {}, "", ER_EnvoyerVers, "", "", ""), RaccourciCree);
  EXPECT_EQ(CreerRaccourci("../../evil", "/bin/true", {}, "", ER_Menu, "", "", ""), RaccourciCree);
  // The slashes of the name became underscores, so the file stays inside the applications folder
  // instead of climbing out of it.
  EXPECT_TRUE(std::filesystem::exists(Dossier / "applications" / ".._.._evil.desktop"));
  std::filesystem::remove_all(Dossier);
}

}  // namespace

}  // namespace essai_vx_client
