// The server component over loopback on the fake loop: hand-driven clients, a users base of a few
// rows, and, where the controller matters, a fake controller behind a link component.
#include "network/VxServeur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "network/CommunicationTcpClient.h"
#include "network/EnvoiHost.h"
#include "network/MessagesTcp.h"
#include "platform/BoucleFactice.h"
#include "runtime/Dialogues.h"
#include "runtime/Flux.h"
#include "runtime/Octets.h"
#include "runtime/Xi.h"
#include "tests/network/AttenteEssai.h"
#include "tests/network/ClientTcpBrut.h"
#include "tests/network/PairUdpBrut.h"
#include "tests/network/ServeurTcpEssai.h"
#include "tests/users/BaseUtilisateursEssai.h"
#include "users/SerialisationUtilisateurs.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_vx_serveur {

namespace {

using Octets = std::vector<uint8_t>;

// One value keys both directions on both sides here, so a test that calls Chiffrer need not track
// which key belongs to which direction. A default-built TypeInfosConnexion is the unkeyed state
// that the logout test compares against.
const TypeInfosConnexion Chiffre{ModeConnexionChiffre, "clef-de-session"};
// RemplirBase attaches its assignments to this profile. It differs from the 42 that the link
// serves, so a forwarded login shows which of the two numbers was sent.
constexpr int32_t ProfilServi = 5;

// Builds the login payload by hand: the profile in bytes 0 to 3, little-endian, the requested
// state in byte 4, and zeros to the end. Login(5, e) therefore starts 05 00 00 00 e. Tests needing
// a wrong size shorten the result with pop_back.
Octets Login(int32_t NumeroProfil, uint8_t Etat) {
  Octets Donnees(TailleDemanderLogin, 0);
  EcrireLE<int32_t>(Donnees.data(), NumeroProfil);
  Donnees[4] = Etat;
  return Donnees;
}

// Fixture for the tests below. It owns the loop, the server and both kinds of peer, and most tests
// write session fields straight into the server's record instead of playing the whole handshake,
// so one decision can be tried alone.
class VxServeur : public BaseUtilisateursEssai {
 protected:
  // The fake loop and the null dialogues go in before the server is built, and the previous ones
  // are kept for TearDown. A fatal failure here or in RemplirBase makes GoogleTest skip the test
  // body but still run TearDown.
  void SetUp() override {
    BaseUtilisateursEssai::SetUp();
    FDialoguesPrecedents = EnregistrerDialogues(nullptr);
    FBouclePrecedente = plateforme::DefinirBoucle(&Boucle);
    Serveur = std::make_unique<TVxServeur>(Boucle);
    // With UDP off, Activer opens TCP alone. The one test that needs UDP activates it itself with
    // MasqueUdp.
    Serveur->UtiliserUdp = false;
    Serveur->TcpServeur()->Limites = TypeLimitesConnexions{};
    // Must be set before Activer, which binds the listening socket. Clients then read the real
    // port from PortLie.
    Serveur->TcpServeur()->AdresseLiaison = "127.0.0.1";
    ASSERT_TRUE(Serveur->Activer());
    RemplirBase();
  }
  // The order follows who points at whom. Clients and server go first, since the server holds a
  // raw pointer to the link as its partner; then the link, then the controller it is connected to.
  // The global loop and dialogues are restored once nothing built on them is left.
  void TearDown() override {
    Clients.clear();
    Serveur.reset();
    Lien.reset();
    Controleur.reset();
    plateforme::DefinirBoucle(FBouclePrecedente);
    EnregistrerDialogues(FDialoguesPrecedents);
    BaseUtilisateursEssai::TearDown();
  }

  // Users AAA (consultation on the profile), BBB (modification), CCC (restricted), DDD
  // (administration, administrator), EEE (no group), INV (the guest); XYZ has the login "AAA".
  void RemplirBase() {
    // Name order differs from number order: Administration, Consultation, Modification, Restreinte
    // gives 12, 10, 11, 13. The list test relies on this to tell which key the groups were read
    // by.
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(10, "Consultation", GGU_Consultation)));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(11, "Modification", GGU_Modification)));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(12, "Administration", GGU_Administration)));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(13, "Restreinte", GGU_ModificationRestreinte)));
    const struct {
      int32_t Numero;
      const char* Code;
      const char* Login;
      uint8_t Administrateur;
    } Lignes[] = {{1, "AAA", "alice", 0}, {2, "BBB", "bob", 0}, {3, "CCC", "carl", 0},    {4, "DDD", "dora", 1},
                  {5, "EEE", "eve", 0},   {6, "INV", "invite", 0}, {7, "XYZ", "AAA", 0}};
    // Each user gets a non-empty password, "pw-" and its code, so an empty one in a received list
    // means the server withheld it.
    for (const auto& L : Lignes)
      ASSERT_TRUE(AjouterUtilisateur(Utilisateur(L.Numero, L.Code, L.Login, L.Administrateur, std::string("pw-") + L.Code)));
    // By name, profile 6 (Alpha) comes before profile 5 (Zeta), the reverse of their numbers, so
    // the profile list also reveals its sort key.
    ASSERT_TRUE(AjouterProfilServeur(BaseUtilisateursEssai::Profil(ProfilServi, "Zeta", "7000")));
    ASSERT_TRUE(AjouterProfilServeur(BaseUtilisateursEssai::Profil(6, "Alpha", "7001")));
    // Users 1 to 4 each get one group on the served profile. Users 5 to 7 get none, which is what
    // makes EEE's modification login fail with GroupeInconnu.
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, ProfilServi, 10, 1)));
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(2, ProfilServi, 11, 2)));
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(3, ProfilServi, 13, 3)));
    ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(4, ProfilServi, 12, 4)));
  }

  // Runs the loop until the predicate holds and returns whether it did. Messages between the peers
  // travel on this loop, so a test must wait here before it looks at what was received.
  bool Attendre(const std::function<bool()>& Predicat) { return AttendreSurBoucle(Boucle, Predicat); }
  // Every answer to what the client sent so far has arrived: the server handles a connection's
  // messages in order, and answers this marker to anyone.
  void Synchroniser(TClientTcpBrut& Client) {
    // Counted before sending, so that the answer to an earlier marker cannot satisfy the wait.
    // This is how a test proves that something was not answered: once the marker's reply is in,
    // the earlier messages have been handled.
    const size_t Avant = Client.Nombre(CM_REPONSE_HTTP_VIDE);
    Client.Envoyer(CM_REQUETE_HTTP_VIDE);
    ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_REPONSE_HTTP_VIDE) > Avant; }));
  }

  // A new client once the server holds its record; its number is the record's.
  TClientTcpBrut& Connecter(uint32_t Source = plateforme::AdresseIpBoucle) {
    // The wait compares with the count taken here, so the helper also works when records already
    // exist.
    const size_t Avant = Serveur->TcpServeur()->NombreClients();
    // Held by pointer, so the reference returned stays valid when a later call makes the vector
    // grow.
    Clients.push_back(std::make_unique<TClientTcpBrut>(Boucle, Serveur->TcpServeur()->PortLie(), Source));
    EXPECT_TRUE(Attendre([&] { return Serveur->TcpServeur()->NombreClients() > Avant; }));
    return *Clients.back();
  }
  // ClientExiste does more than test: it makes Ident the current record, which
  // EnregistrementCourant then returns. Call it again for another number or after traffic, and
  // pass a number that exists, since the result is dereferenced.
  TypeClient& Enregistrement(int32_t Ident) {
    EXPECT_TRUE(Serveur->ClientExiste(Ident));
    return *Serveur->TcpServeur()->EnregistrementCourant();
  }
  // Keys both directions of connection Ident on both sides, as a done authentication does.
  void Chiffrer(TClientTcpBrut& Client, int32_t Ident) {
    // Both sides are switched without running the loop in between, so no message can travel while
    // one end is keyed and the other is not.
    ASSERT_TRUE(Serveur->TcpServeur()->EcrireInfosClient(Ident, Chiffre, Chiffre));
    Client.Emission = Chiffre;
    Client.Reception = Chiffre;
  }
  // An address with no line in the blacklist reads as 0, so a test can take a before and after
  // difference without a special case.
  uint32_t Score(uint32_t Ip = plateforme::AdresseIpBoucle) {
    const auto* Ligne = Serveur->BlackListage().Score(Ip);
    return Ligne ? Ligne->Score : 0;
  }

  // A fake controller and a link component connected to it, made the server's partner; the link
  // serves profile 42.
  void Partenaire() {
    // The controller comes first because the link needs its port, and the link gets its TCP client
    // before the port is set on it.
    Controleur = std::make_unique<TServeurTcpEssai>(Boucle);
    Lien = std::make_unique<TVxClientServeur>();
    Lien->ModeLien = ModeLienControleur;
    Lien->SetTcp(std::make_unique<TCommunicationTcpClient>(Boucle));
    Lien->SetPortTcpDistant(std::to_string(Controleur->Port()));
    // Deliberately unlike ProfilServi: a login naming profile 5 must reach the controller as 42.
    Lien->SetIdentProfilServeur(42);
    ASSERT_TRUE(Lien->Activer(MasqueTcp));
    // The host message shows that the link is connected and has introduced itself. Tests can then
    // count controller messages without racing the connection.
    ASSERT_TRUE(Attendre([&] { return Controleur->Nombre(CM_ENVOYER_HOST) == 1; }));
    Serveur->Partenaire = Lien.get();
  }

  // Declared before the objects that use it, so it is destroyed after them even if TearDown did
  // not reset them.
  plateforme::TBoucleFactice Boucle;
  std::unique_ptr<TVxServeur> Serveur;
  std::vector<std::unique_ptr<TClientTcpBrut>> Clients;
  std::unique_ptr<TServeurTcpEssai> Controleur;
  std::unique_ptr<TVxClientServeur> Lien;

 private:
  IDialogues* FDialoguesPrecedents = nullptr;
  plateforme::IBoucle* FBouclePrecedente = nullptr;
};

// --- The component ---------------------------------------------------------------------------------

TEST_F(VxServeur, CreatedAsAServerWithItsFourCategories) {
  EXPECT_EQ(Serveur->GenreApplication(), GP_Serveur);
  EXPECT_EQ(Serveur->Tcp()->GenreProcess, GP_Serveur);
  EXPECT_FALSE(Serveur->BaseChargee());
  // Both transports point at the component's single blacklist, so TCP and UDP share the scores and
  // address ranges.
  EXPECT_EQ(Serveur->TcpServeur()->BlackListage(), &Serveur->BlackListage());
  EXPECT_EQ(Serveur->UdpServeur()->BlackListage(), &Serveur->BlackListage());
  // Penalties and bonuses are part of the expected behaviour: the refused guest login further down
  // expects the score to rise by exactly 100, the Identification penalty.
  const struct {
    const char* Nom;
    int32_t Penalite, Bonus;
  } Attendues[] = {{"Connexion", 25, 0}, {"Identification", 100, 0}, {"Authentification", 330, 25},
                   {CategorieEchangeDonnees, 500, 0}};
  for (const auto& A : Attendues) {
    const auto* Categorie = Serveur->BlackListage().Categorie(A.Nom);
    ASSERT_NE(Categorie, nullptr) << A.Nom;
    EXPECT_EQ(Categorie->Penalite, A.Penalite) << A.Nom;
    EXPECT_EQ(Categorie->Bonus, A.Bonus) << A.Nom;
  }
}

// A server that numbers another server's clients (the controller) forgets each one that leaves;
// otherwise every client connection ever made would keep a record until the table is full.
TEST_F(VxServeur, ARelayedClientThatLeavesIsForgotten) {
  // This local hides the fixture's Lien. Here it is a plain client playing the part of the other
  // server, whose one socket carries several logical connections.
  TClientTcpBrut& Lien = Connecter();
  // The session is granted directly in the record, because identifiers for further connections are
  // asked for by a logged-in peer.
  Enregistrement(1).StatutConnexion = AutoriseModif;
  Octets Valeur(4, 0);
  for (int32_t Client = 1; Client <= 3; ++Client) {
    // The values 1 to 3 fit in the first byte of the four, so writing that byte alone gives the
    // whole little-endian number.
    Valeur[0] = static_cast<uint8_t>(Client);
    Lien.Envoyer(CM_DEMANDER_IDENT_CONNEXION, Valeur);
  }
  ASSERT_TRUE(Attendre([&] { return Lien.Nombre(CM_ENVOYER_IDENT_CONNEXION) == 3; }));
  EXPECT_EQ(Serveur->TcpServeur()->NombreClients(), 4u);
  // Record 1 is the socket's own, so the three relayed clients are 2, 3 and 4. Each departure
  // names its number in the message address, which removes that record and leaves the socket open.
  for (int32_t Secondaire = 2; Secondaire <= 4; ++Secondaire)
    Lien.Envoyer(CM_DECONNEXION, Octets(TailleDeconnexion), {Secondaire, 2});
  ASSERT_TRUE(Attendre([&] { return Serveur->TcpServeur()->NombreClients() == 1; }));
  // Being open is not enough: the marker exchange that follows shows that the connection is still
  // served after its secondary records are gone.
  EXPECT_FALSE(Lien.Ferme());
  Synchroniser(Lien);
}

// Two rules are covered. Restoring brings back the memorised ports and clears the base-loading
// option, and a change of the base-loaded flag is announced once, with the change to unloaded also
// closing the server.
TEST_F(VxServeur, PortsRestoreTheSavedOnesAndAnUnloadedBaseDeactivates) {
  Serveur->SetPortTcpServeur("7100");
  Serveur->SetPortUdpServeur("7101");
  Serveur->MemoriserPortsInitiaux();
  // Changed after memorising, so the restored "7100" can only come from the saved value. The UDP
  // port is left alone and must survive the restore too.
  Serveur->SetPortTcpServeur("1");
  Serveur->Options = BitOption(ChargementBase);
  Serveur->ReinitialiserPorts();
  EXPECT_EQ(Serveur->PortTcpServeur(), "7100");
  EXPECT_EQ(Serveur->PortUdpServeur(), "7101");
  EXPECT_EQ(Serveur->Options, 0);

  int Changements = 0;
  Serveur->OnBaseChargeeChange = [&](TVxServeur&) { ++Changements; };
  Serveur->SetBaseChargee(true);
  // Setting the same value again is no change, so the counter stays at 1. The unload below brings
  // it to 2.
  Serveur->SetBaseChargee(true);
  EXPECT_EQ(Changements, 1);
  EXPECT_TRUE(Serveur->TcpActif());
  Serveur->SetBaseChargee(false);
  EXPECT_EQ(Changements, 2);
  EXPECT_FALSE(Serveur->Actif());
}

TEST_F(VxServeur, ActivationThatFailsLeavesBothClosed) {
  TVxServeur Autre(Boucle);
  Autre.TcpServeur()->AdresseLiaison = "127.0.0.1";
  Autre.UdpServeur()->AdresseLiaison = "127.0.0.1";
  // The fixture's server is listening on this port, so TCP activation has to fail. UtiliserUdp is
  // not switched off as in SetUp, and the check on Actif covers both transports.
  Autre.SetPortTcpServeur(std::to_string(Serveur->TcpServeur()->PortLie()));  // taken
  EXPECT_FALSE(Autre.Activer());
  EXPECT_FALSE(Autre.Actif());
}

TEST_F(VxServeur, HostRecordCarriesPortAndProfileWithTheVersionTextEmptied) {
  Serveur->SetIdentProfilServeur(ProfilServi);
  // The callback fills in the application's part of the record, and the component writes its own
  // profile after it: 99 is overwritten by 5, while the planning name is kept.
  Serveur->RemplirHost = [](TVxServeur&, TypeEnvoiHostServeur& Hote) {
    Hote.NomPlanning = "Planning";
    Hote.IdentProfilServeur = 99;  // the component's own profile wins
  };
  TypeEnvoiHostServeur Hote;
  // The text and the number are both set beforehand, to show that only the text is emptied and the
  // major version 5 is left as it was.
  Hote.Version.Texte = "5.0.6";
  Hote.Version.Majeur = 5;
  Serveur->RemplirHostServeur(Hote);
  EXPECT_EQ(Hote.PortTcp, Serveur->TcpServeur()->PortLie());
  EXPECT_EQ(Hote.NomPlanning, "Planning");
  EXPECT_EQ(Hote.Version.Texte, "");
  EXPECT_EQ(Hote.Version.Majeur, 5u);
  EXPECT_EQ(Hote.IdentProfilServeur, ProfilServi);
}

// --- Login without a partner -----------------------------------------------------------------------

TEST_F(VxServeur, LoginDecisionWithoutPartner) {
  Connecter();
  // One row is a user code and process kind placed in the record, the profile and state asked for,
  // and the two reply bytes expected: the resulting state, then the reason.
  struct Cas {
    const char* Code;
    uint8_t Genre;
    int32_t NumeroProfil;
    uint8_t Demande;
    uint8_t Etat, Raison;
    const char* Note;
  };
  // The group sets the ceiling. AAA, in the consultation group, gets consultation from an
  // automatic request but is refused when asking for modification outright. CCC, in the restricted
  // group, ends up restricted whether it asks for modification, restricted modification or
  // consultation. With profile 0 no group is needed, as BBB shows.
  const Cas Table[] = {
      {"AAA", GP_Client, ProfilServi, DemandeAutomatique, AutoriseConsult, LoginOk, "automatic, consultation group"},
      {"AAA", GP_Client, ProfilServi, DemandeModif, NonAutorise, MotDePasseIncorrect, "modification, consultation group"},
      {"AAA", GP_Client, ProfilServi, DemandeConsult, AutoriseConsult, LoginOk, "consultation asked"},
      {"BBB", GP_Client, 0, DemandeModif, AutoriseModif, LoginOk, "profile 0, known user"},
      {"ZZZ", GP_Client, 0, DemandeModif, NonAutorise, LoginInconnu, "unknown code"},
      {"BBB", GP_Client, ProfilServi, DemandeModif, AutoriseModif, LoginOk, "modification group"},
      {"BBB", GP_Client, ProfilServi, DemandeAdmin, DemandeAdmin, LoginOk, "admin asked, group kind 1"},
      {"DDD", GP_Client, ProfilServi, DemandeAdmin, DemandeAdmin, LoginOk, "admin asked, group kind 0"},
      {"CCC", GP_Client, ProfilServi, DemandeModif, AutoriseModifRestreinte, LoginOk, "restricted group"},
      {"CCC", GP_Client, ProfilServi, DemandeModifRestreinte, AutoriseModifRestreinte, LoginOk, "restricted asked"},
      {"BBB", GP_Client, ProfilServi, DemandeModifRestreinte, NonAutorise, ConnexionRefusee, "restricted, other group"},
      {"CCC", GP_Client, ProfilServi, DemandeConsult, AutoriseModifRestreinte, LoginOk, "consultation, restricted group"},
      {"EEE", GP_Client, ProfilServi, DemandeModif, NonAutorise, GroupeInconnu, "no group on the profile"},
      {"BBB", GP_Client, ProfilServi, AutoriseModif, NonAutorise, UtilisateurDejaLogue, "a granted state asked"},
      {"BBB", GP_Client, ProfilServi, AutoriseConsult, NonAutorise, UtilisateurDejaLogue, "a granted state asked"},
      {"BBB", GP_Client, ProfilServi, DemandeInvite, DemandeInvite, LoginOk, "guest session, not the guest"},
      {"INV", GP_Client, ProfilServi, DemandeInvite, AutoriseModif, LoginOk, "the guest, unchecked"},
      {"INV", GP_Serveur, ProfilServi, DemandeInvite, NonAutorise, LoginInconnu, "guest server, no extended login"},
      {"AAA", GP_ServiceWeb, ProfilServi, DemandeModif, NonAutorise, MotDePasseIncorrect, "web service, unlisted"},
  };
  for (const Cas& C : Table) {
    // All rows reuse record 1, and a login changes it, so the fields that matter are written again
    // before each request.
    TypeClient& Client = Enregistrement(1);
    Client.CodeUtilisateur = C.Code;
    Client.GenreProcess = static_cast<TypeGenreProcess>(C.Genre);
    Client.StatutConnexion = NonAutorise;
    // Raised beforehand so that the check at the end of the row proves the login cleared it,
    // whether accepted or refused.
    Client.StreamRefuse = true;
    const size_t Avant = Clients[0]->Nombre(CM_REPONDRE_LOGIN);
    Clients[0]->Envoyer(CM_DEMANDER_LOGIN, Login(C.NumeroProfil, C.Demande));
    ASSERT_TRUE(Attendre([&] { return Clients[0]->Nombre(CM_REPONDRE_LOGIN) > Avant; })) << C.Note;
    EXPECT_EQ(Clients[0]->Dernier(CM_REPONDRE_LOGIN)->Donnees, (Octets{C.Etat, C.Raison})) << C.Note;
    // Fetched again after the exchange, since the handler has run and may have moved the current
    // record.
    const TypeClient& Apres = Enregistrement(1);
    EXPECT_EQ(Apres.StatutConnexion, C.Etat) << C.Note;
    // The comparison uses the numeric order of the state constants: a result below DemandeModif
    // keeps the user code, any other empties it. Renumbering those constants would change what
    // this line expects.
    EXPECT_EQ(Apres.CodeUtilisateur, C.Etat < DemandeModif ? C.Code : "") << C.Note;
    EXPECT_FALSE(Apres.StreamRefuse) << C.Note;
  }
}

TEST_F(VxServeur, GuestAskingModificationIsRefusedAndScored) {
  Connecter();
  TypeClient& Client = Enregistrement(1);
  Client.CodeUtilisateur = CodeInvite;
  Client.GenreProcess = GP_Client;
  // Taken after connecting, so whatever the connection itself added to this address is left out of
  // the difference.
  const uint32_t Avant = Score();
  Clients[0]->Envoyer(CM_DEMANDER_LOGIN, Login(ProfilServi, DemandeModif));
  ASSERT_TRUE(Attendre([&] { return Clients[0]->Nombre(CM_REPONDRE_LOGIN) == 1; }));
  EXPECT_EQ(Clients[0]->Dernier(CM_REPONDRE_LOGIN)->Donnees, (Octets{NonAutorise, MotDePasseIncorrect}));
  EXPECT_EQ(Score(), Avant + 100);
}

// A guest login is handed to one of four callbacks, chosen by process kind. The table checks the
// choice, then two more logins cover a refusal that comes before any callback and a session that
// is granted.
TEST_F(VxServeur, GuestChecksDecideByProcessKind) {
  Connecter();
  std::vector<std::string> Appels;
  // Makes a callback that notes its name and the identifier it received, then refuses. Nom is
  // captured by value because the callback outlives the call to Refus, while Appels is shared by
  // reference so the four write to one list.
  auto Refus = [&](const char* Nom) {
    return [&Appels, Nom](TVxServeur&, int32_t Identifiant, TypeResultatReponseLogin& R) {
      Appels.push_back(std::string(Nom) + ":" + std::to_string(Identifiant));
      R = ConnexionPointNetRefusee;
      return false;
    };
  };
  Serveur->SurVerifierAccesServeur = Refus("serveur");
  Serveur->SurVerifierAccesEtendu = Refus("etendu");
  Serveur->SurVerifierAccesServeurHttp = Refus("http");
  Serveur->SurVerifierAccesRelais = Refus("relais");
  // Server-kind guests need an extended login that names an administrator. "ADM" matches this
  // user's code, not its login "srv".
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(8, "ADM", "srv", 1)));
  const struct {
    uint8_t Genre;
    const char* Appel;
  } Table[] = {{GP_Client, "etendu:77"}, {GP_Serveur, "serveur:77"}, {GP_ServeurHttp, "http:77"},
               {GP_ServiceWeb, "http:77"}, {GP_Relais, "relais:77"}, {GP_Controleur, nullptr}};
  for (const auto& C : Table) {
    Appels.clear();
    TypeClient& Client = Enregistrement(1);
    Client.CodeUtilisateur = CodeInvite;
    Client.GenreProcess = static_cast<TypeGenreProcess>(C.Genre);
    Client.LoginEtendu = "ADM";  // a server-kind guest is looked up by its extended login
    Client.IdentifiantEtendu = 77;
    const size_t Avant = Clients[0]->Nombre(CM_REPONDRE_LOGIN);
    Clients[0]->Envoyer(CM_DEMANDER_LOGIN, Login(ProfilServi, DemandeInvite));
    ASSERT_TRUE(Attendre([&] { return Clients[0]->Nombre(CM_REPONDRE_LOGIN) > Avant; }));
    EXPECT_EQ(Clients[0]->Dernier(CM_REPONDRE_LOGIN)->Donnees[0], NonAutorise) << int(C.Genre);
    // The whole list is compared, so a second callback called by mistake would fail too. The
    // controller kind has a null entry: it is refused with no callback at all.
    EXPECT_EQ(Appels, C.Appel ? std::vector<std::string>{C.Appel} : std::vector<std::string>{}) << int(C.Genre);
  }
  // A server-kind guest whose extended login is no administrator is refused before any check.
  Appels.clear();
  // The earlier refusals have altered the record, so the guest's code and kind are set again here.
  Enregistrement(1).CodeUtilisateur = CodeInvite;
  Enregistrement(1).GenreProcess = GP_Serveur;
  Enregistrement(1).LoginEtendu = "AAA";
  Clients[0]->Envoyer(CM_DEMANDER_LOGIN, Login(ProfilServi, DemandeInvite));
  // The six table rows each produced one reply, so this is the seventh, and the accepted login
  // below is the eighth.
  ASSERT_TRUE(Attendre([&] { return Clients[0]->Nombre(CM_REPONDRE_LOGIN) == 7; }));
  // GroupeInconnu means the user was found but is no administrator. With an empty extended login,
  // the earlier decision table gets LoginInconnu instead.
  EXPECT_EQ(Clients[0]->Dernier(CM_REPONDRE_LOGIN)->Donnees, (Octets{NonAutorise, GroupeInconnu}));
  EXPECT_TRUE(Appels.empty());
  // An accepting check grants the session.
  Serveur->SurVerifierAccesEtendu = nullptr;
  // The callback has just been removed, and an unset callback counts as acceptance: the guest
  // client receives a modification session.
  Enregistrement(1).CodeUtilisateur = CodeInvite;
  Enregistrement(1).GenreProcess = GP_Client;
  Clients[0]->Envoyer(CM_DEMANDER_LOGIN, Login(ProfilServi, DemandeInvite));
  ASSERT_TRUE(Attendre([&] { return Clients[0]->Nombre(CM_REPONDRE_LOGIN) == 8; }));
  EXPECT_EQ(Clients[0]->Dernier(CM_REPONDRE_LOGIN)->Donnees, (Octets{AutoriseModif, LoginOk}));
}

TEST_F(VxServeur, AWebServiceOverridesAConsultationGroupOnlyFromItsOwnAddresses) {
  // The range holds a single address, the one the test client connects from. Without it, the same
  // user, kind and request give MotDePasseIncorrect, as the last row of the decision table shows.
  ASSERT_TRUE(Serveur->BlackListage().AjouterPlage("127.0.0.1", "127.0.0.1", AdresseServiceWeb));
  Connecter();
  TypeClient& Client = Enregistrement(1);
  Client.CodeUtilisateur = "AAA";
  Client.GenreProcess = GP_ServiceWeb;
  Clients[0]->Envoyer(CM_DEMANDER_LOGIN, Login(ProfilServi, DemandeModif));
  ASSERT_TRUE(Attendre([&] { return Clients[0]->Nombre(CM_REPONDRE_LOGIN) == 1; }));
  EXPECT_EQ(Clients[0]->Dernier(CM_REPONDRE_LOGIN)->Donnees[0], AutoriseModif);
}

// The payload size must match exactly: one byte short, and the message gets no reply and leaves
// the session unchanged.
TEST_F(VxServeur, LoginOfAnotherSizeNeverReachesTheHandler) {
  Connecter();
  Enregistrement(1).CodeUtilisateur = "BBB";
  Octets Court = Login(ProfilServi, DemandeModif);
  Court.pop_back();
  Clients[0]->Envoyer(CM_DEMANDER_LOGIN, Court);
  Synchroniser(*Clients[0]);
  EXPECT_EQ(Clients[0]->Nombre(CM_REPONDRE_LOGIN), 0u);
  EXPECT_EQ(Enregistrement(1).StatutConnexion, NonAutorise);
}

// --- Streams ---------------------------------------------------------------------------------------

TEST_F(VxServeur, StreamsOnlyToALoggedInKeyedConnection) {
  TClientTcpBrut& Client = Connecter();
  // Supplies 100 bytes for any request, so a refusal in the table comes from the state of the
  // connection and not from lack of content.
  Serveur->SurPreparerStream = [](TVxClientServeur&, std::vector<uint8_t>* Stream, uint8_t, std::string_view) {
    Stream->assign(100, 7);
    return true;
  };
  struct Cas {
    bool Chiffree;
    uint8_t Etat;
    bool Refus;  // the stream-refusal flag
    uint8_t Genre;
    uint32_t Attendu;
  };
  // Row order matters. Keys are set and never removed, so the three unkeyed rows must stay ahead
  // of the keyed ones. The flag blocks StreamBase but not StreamInfosUtilisateur, which is why the
  // two rows with it raised differ.
  const Cas Table[] = {
      {false, NonAutorise, false, StreamBase, CM_STREAM_REFUSE},
      {false, NonAutorise, false, StreamInfosUtilisateur, CM_STREAM_REFUSE},
      {false, AutoriseModif, false, StreamBase, CM_STREAM_REFUSE},  // logged in, not keyed
      {true, NonAutorise, false, StreamBase, CM_STREAM_REFUSE},     // keyed, not logged in
      {true, DemandeModif, false, StreamInfosUtilisateur, CM_STREAM_REFUSE},
      {true, AutoriseConsult, true, StreamBase, CM_STREAM_REFUSE},  // refused by its flag
      {true, AutoriseConsult, true, StreamInfosUtilisateur, CM_STREAM_PRET},
      {true, AutoriseModif, false, StreamBase, CM_STREAM_PRET},
  };
  for (const Cas& C : Table) {
    TypeClient& Enr = Enregistrement(1);
    Enr.StatutConnexion = C.Etat;
    Enr.StreamRefuse = C.Refus;
    if (C.Chiffree) Chiffrer(Client, 1);
    // Both counts are taken because either answer ends the wait. The check on the last message
    // then decides whether it was the right one.
    const size_t Refus = Client.Nombre(CM_STREAM_REFUSE), Prets = Client.Nombre(CM_STREAM_PRET);
    Client.Envoyer(CM_DEMANDER_STREAM, {C.Genre});
    ASSERT_TRUE(Attendre([&] {
      return Client.Nombre(CM_STREAM_REFUSE) > Refus || Client.Nombre(CM_STREAM_PRET) > Prets;
    }));
    EXPECT_EQ(Client.Recus().back().Code, C.Attendu) << int(C.Etat) << "/" << C.Chiffree << "/" << int(C.Genre);
    // A stream announced as ready is acknowledged before the next row asks for another.
    if (C.Attendu == CM_STREAM_PRET) Client.Envoyer(CM_STREAM_BIEN_RECU, {C.Genre});
  }
}

// --- Users-base lists ------------------------------------------------------------------------------

class VxServeurListes : public VxServeur {
 protected:
  // What one users-base request gave: the group numbers, the users' numbers with whether each
  // came with a password, the assignment numbers, and whether the end arrived.
  struct TypeListe {
    std::vector<int32_t> Groupes;
    std::vector<std::pair<int32_t, bool>> Utilisateurs;
    std::vector<int32_t> Affectations;
    bool Fin = false;
  };
  // Sends one request and decodes what came back. The marker sent after it bounds the answer even
  // when the server says nothing, so a refused request returns an empty list with Fin false
  // instead of timing out.
  TypeListe Demander(TClientTcpBrut& Client) {
    const size_t Debut = Client.Recus().size();
    const size_t Fins = Client.Nombre(CM_FIN_ENVOI_INFOS_UTILISATEURS);
    Client.Envoyer(CM_DEMANDER_INFOS_UTILISATEURS);
    Synchroniser(Client);
    TypeListe Liste;
    EXPECT_LE(Client.Nombre(CM_FIN_ENVOI_INFOS_UTILISATEURS), Fins + 1);
    // Starts at the first message after the request and stops before the last one, which is the
    // marker's reply.
    for (size_t i = Debut; i + 1 < Client.Recus().size(); ++i) {
      const TypeMessageRecu& M = Client.Recus()[i];
      TFluxMemoire Flux(M.Donnees.data(), M.Donnees.size());
      if (M.Code == CM_ENVOYER_PROFIL_UTIL) {
        TSerializationTypeGroupeUtilisateursCrypte G;
        TFormatterGroupeUtilisateursCrypte F(&Flux);
        G.Lire(F);
        Liste.Groupes.push_back(G.Numero);
      } else if (M.Code == CM_ENVOYER_UTILISATEUR) {
        TSerializationTypeUtilisateurCrypte U;
        TBinaryFormatter F(&Flux);
        F.SetStrict(true);
        U.Lire(F);
        // Keeps only whether a password came, which is what the tests compare.
        Liste.Utilisateurs.emplace_back(U.Numero, !U.MotDePasse.Code().empty());
      } else if (M.Code == CM_ENVOYER_AFFECTATION_UTIL) {
        Liste.Affectations.push_back(LireLE<int32_t>(M.Donnees.data()));
      } else if (M.Code == CM_FIN_ENVOI_INFOS_UTILISATEURS) {
        Liste.Fin = true;
        // The end message must be directly before the marker's reply. With ten messages received,
        // the marker is at index 9 and the end at 8, so 8 + 2 equals the size.
        EXPECT_EQ(i + 2, Client.Recus().size());
      }
    }
    return Liste;
  }
  // Builds the expected users 1 to 7, flagged true for the numbers given: MotsDePasse({1}) is (1,
  // true), then (2, false) up to (7, false). The upper bound must follow the number of users in
  // RemplirBase.
  static std::vector<std::pair<int32_t, bool>> MotsDePasse(std::initializer_list<int32_t> Avec) {
    std::vector<std::pair<int32_t, bool>> R;
    for (int32_t N = 1; N <= 7; ++N) R.emplace_back(N, std::find(Avec.begin(), Avec.end(), N) != Avec.end());
    return R;
  }
  // Puts the connection in a given session without a login exchange, so the list rules are tested
  // apart from the login rules.
  void Session(int32_t Ident, const char* Code, TypeGenreProcess Genre, uint8_t Etat = AutoriseModif) {
    TypeClient& Client = Enregistrement(Ident);
    Client.CodeUtilisateur = Code;
    Client.GenreProcess = Genre;
    Client.StatutConnexion = Etat;
  }
};

TEST_F(VxServeurListes, TheWholeBaseInFirstKeyOrderEndingOnce) {
  TClientTcpBrut& Client = Connecter();
  // Parks both tables on known rows before the request. The list walks through them, so finding
  // user 3 and group 12 current afterwards shows that the positions were restored.
  ASSERT_TRUE(XiAllerA(TableUtilisateurs, 3));
  ASSERT_TRUE(TrouverGroupeUtilisateurs(12));
  Session(1, "DDD", GP_Client);  // an administrator: every password
  const TypeListe Liste = Demander(Client);
  EXPECT_TRUE(Liste.Fin);
  // Groups by name, users and assignments by number.
  EXPECT_EQ(Liste.Groupes, (std::vector<int32_t>{12, 10, 11, 13}));
  EXPECT_EQ(Liste.Utilisateurs, MotsDePasse({1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Liste.Affectations, (std::vector<int32_t>{1, 2, 3, 4}));
  // The tables are where they were.
  EXPECT_EQ(XiNumeroCourant(TableUtilisateurs), 3u);
  EXPECT_EQ(TableGroupesUtilisateurs->Numero(), 12);
}

// A full set of passwords needs both a server kind and an address listed for servers. AAA as
// GP_Serveur gets one password from an unlisted address and seven from a listed one, while a
// client or web service at that listed address still gets one.
TEST_F(VxServeurListes, PasswordsGoOnlyWhereTheyBelong) {
  TClientTcpBrut& Client = Connecter();
  struct Cas {
    const char* Code;
    TypeGenreProcess Genre;
    bool Liste;  // the address is in the ranges of the server kinds
    std::vector<std::pair<int32_t, bool>> Attendu;
    const char* Note;
  };
  const Cas Table[] = {
      // Its own password only: not user 7, whose login is AAA.
      {"AAA", GP_Client, false, MotsDePasse({1}), "a client"},
      {"AAA", GP_Serveur, false, MotsDePasse({1}), "a server from an unlisted address"},
      {"AAA", GP_Relais, false, MotsDePasse({1}), "a relay from an unlisted address"},
      {"AAA", GP_Serveur, true, MotsDePasse({1, 2, 3, 4, 5, 6, 7}), "a server from its addresses"},
      {"AAA", GP_Client, true, MotsDePasse({1}), "a client from a server's addresses"},
      {"AAA", GP_ServiceWeb, true, MotsDePasse({1}), "a web service from a server's addresses"},
  };
  for (const Cas& C : Table) {
    // Cleared for each row, otherwise the range added by the listed server row would still apply
    // to the rows after it.
    Serveur->BlackListage().ViderListes();
    if (C.Liste) {
      ASSERT_TRUE(Serveur->BlackListage().AjouterPlage("127.0.0.1", "127.0.0.1", AdresseServeur));
    }
    Session(1, C.Code, C.Genre);
    const TypeListe Liste = Demander(Client);
    EXPECT_TRUE(Liste.Fin) << C.Note;
    EXPECT_EQ(Liste.Utilisateurs, C.Attendu) << C.Note;
  }
}

TEST_F(VxServeurListes, NothingBeforeLoginNorToKindsWithoutLists) {
  TClientTcpBrut& Client = Connecter();
  // DemandeModif is a state asked for, not granted, so even an administrator's code gets nothing.
  // The second session is granted, but its kind receives no lists. In both cases even the end
  // message is missing.
  Session(1, "DDD", GP_Client, DemandeModif);
  EXPECT_FALSE(Demander(Client).Fin);
  Session(1, "DDD", GP_Controleur);
  EXPECT_FALSE(Demander(Client).Fin);
}

TEST_F(VxServeurListes, ProfilesWithoutLoginToTheKindsThatMayAsk) {
  TClientTcpBrut& Client = Connecter();
  // No user code and no granted state: the profile list is open before login, and the process kind
  // decides who may have it.
  Session(1, "", GP_Client, NonAutorise);
  Client.Envoyer(CM_DEMANDER_PROFILS_SRV);
  ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_FIN_ENVOI_PROFILS_SRV) == 1; }));
  std::vector<int32_t> Numeros;
  for (const auto& M : Client.Recus())
    if (M.Code == CM_ENVOYER_PROFIL_SRV) Numeros.push_back(LireLE<int32_t>(M.Donnees.data()));
  EXPECT_EQ(Numeros, (std::vector<int32_t>{6, ProfilServi}));  // by name: Alpha, Zeta
  EXPECT_EQ(Client.Recus().back().Code, CM_FIN_ENVOI_PROFILS_SRV);

  Session(1, "", GP_Inconnu, NonAutorise);
  Client.Envoyer(CM_DEMANDER_PROFILS_SRV);
  // No answer is expected for the unknown kind, so the marker is used to wait. The count of end
  // messages staying at 1 is the proof.
  Synchroniser(Client);
  EXPECT_EQ(Client.Nombre(CM_FIN_ENVOI_PROFILS_SRV), 1u);

  // Empty tables give the end message alone.
  Vider();
  Session(1, "", GP_Serveur, NonAutorise);
  // Measured after the tables are emptied, so exactly one more message means that no profile came
  // before the end.
  const size_t Avant = Client.Recus().size();
  Client.Envoyer(CM_DEMANDER_PROFILS_SRV);
  ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_FIN_ENVOI_PROFILS_SRV) == 2; }));
  EXPECT_EQ(Client.Recus().size(), Avant + 1);
}

// --- With a controller partner ---------------------------------------------------------------------

TEST_F(VxServeur, IdentificationAuthenticationAndLoginGoToTheController) {
  Partenaire();
  TClientTcpBrut& Client = Connecter();
  // The two payloads differ in size and content, so a swapped, cut or rewritten forward would be
  // noticed when the controller's copies are compared byte for byte.
  const Octets Identification{1, 2, 3, 4, 5};
  const Octets Authentification(300, 9);

  // Not yet numbered on the link: nothing goes (number 0 is the link's own session).
  Client.Envoyer(CM_DEMANDER_IDENTIFICATION, Octets{6, 6, 6});
  Client.Envoyer(CM_DEMANDER_LOGIN, Login(ProfilServi, DemandeModif));
  Synchroniser(Client);

  // The number this client has on the link. It differs from its local number 1, so the address
  // checks show that forwarded messages are renumbered.
  Enregistrement(1).IdentConnexionServeur = 17;
  Client.Envoyer(CM_DEMANDER_IDENTIFICATION, Identification);
  Client.Envoyer(CM_DEMANDER_AUTHENTIFICATION, Authentification);
  Client.Envoyer(CM_DEMANDER_LOGIN, Login(ProfilServi, DemandeConsult));
  // The login is the last of the three sent, so once it has reached the controller the other two
  // can be counted without a further wait.
  ASSERT_TRUE(Attendre([&] { return Controleur->Nombre(CM_DEMANDER_LOGIN) == 1; }));
  // What came before the number is not there: the link keeps the order of the sends.
  EXPECT_EQ(Controleur->Nombre(CM_DEMANDER_IDENTIFICATION), 1u);
  EXPECT_EQ(Controleur->Nombre(CM_DEMANDER_AUTHENTIFICATION), 1u);
  EXPECT_EQ(Controleur->Dernier(CM_DEMANDER_IDENTIFICATION)->Donnees, Identification);
  EXPECT_EQ(Controleur->Dernier(CM_DEMANDER_IDENTIFICATION)->Adresse.IdentConnexion, 17);
  EXPECT_EQ(Controleur->Dernier(CM_DEMANDER_AUTHENTIFICATION)->Donnees, Authentification);
  // The server's own profile, whatever the client named.
  EXPECT_EQ(Controleur->Dernier(CM_DEMANDER_LOGIN)->Donnees, Login(42, DemandeConsult));
  EXPECT_EQ(Controleur->Dernier(CM_DEMANDER_LOGIN)->Adresse.IdentConnexion, 17);
  // The decision is the controller's.
  EXPECT_EQ(Client.Nombre(CM_REPONDRE_LOGIN), 0u);

  // A login of 7 bytes is stopped by the registry.
  Octets Court = Login(ProfilServi, DemandeModif);
  Court.pop_back();
  Client.Envoyer(CM_DEMANDER_LOGIN, Court);
  Client.Envoyer(CM_DEMANDER_LOGIN, Login(ProfilServi, DemandeInvite));
  // A valid login follows the short one so there is something to wait for. The second login to
  // arrive must carry DemandeInvite, which it would not if the short DemandeModif one had been
  // passed on.
  ASSERT_TRUE(Attendre([&] { return Controleur->Nombre(CM_DEMANDER_LOGIN) == 2; }));
  EXPECT_EQ(Controleur->Dernier(CM_DEMANDER_LOGIN)->Donnees, Login(42, DemandeInvite));
}

// First shows that a request is executed in a full session, then logs out and sends the same
// request again. The later refusal can therefore be put down to the logout.
TEST_F(VxServeur, LogoutResetsTheSessionSoRequestsAreRefused) {
  Partenaire();
  TClientTcpBrut& Client = Connecter();
  int Requetes = 0;
  Serveur->ExecuterRequeteEvenement = [&](TVxClientServeur&, int32_t, uint32_t, int32_t, std::span<const uint8_t>) {
    ++Requetes;
  };
  // Each field that the logout is expected to clear gets a value first, since a field that was
  // empty from the start would prove nothing.
  TypeClient& Enr = Enregistrement(1);
  Enr.IdentConnexionServeur = 17;
  Enr.CodeUtilisateur = "BBB";
  Enr.LoginEtendu = "bob";
  Enr.MotDePasse1->SetTexte("bob");
  Enr.MotDePasse2->SetTexte("secret");
  Enr.StatutConnexion = AutoriseModif;
  Enr.StreamRefuse = true;
  Chiffrer(Client, 1);
  const Octets Requete = EcrireRequeteModification({0x10001, {0, 2}, 0, {}});
  Client.Envoyer(CM_ENVOYER_REQUETE, Requete);
  ASSERT_TRUE(Attendre([&] { return Requetes == 1; }));

  Client.Envoyer(CM_ANNULER_LOGIN);
  // The logout is also passed to the controller under link number 17. Its arrival shows that the
  // server has handled the message, so the record can be examined.
  ASSERT_TRUE(Attendre([&] { return Controleur->Nombre(CM_ANNULER_LOGIN) == 1; }));
  EXPECT_EQ(Controleur->Dernier(CM_ANNULER_LOGIN)->Adresse.IdentConnexion, 17);
  const TypeClient& Apres = Enregistrement(1);
  EXPECT_EQ(Apres.StatutConnexion, NonAutorise);
  EXPECT_EQ(Apres.CodeUtilisateur, "");
  EXPECT_EQ(Apres.LoginEtendu, "");
  EXPECT_TRUE(Apres.MotDePasse1->Code().empty());
  EXPECT_TRUE(Apres.MotDePasse2->Code().empty());
  EXPECT_FALSE(Apres.StreamRefuse);
  EXPECT_EQ(Apres.InfosEmission, TypeInfosConnexion{});

  // The server now answers in clear, and refuses at once.
  Client.Reception = TypeInfosConnexion{};
  // Only the client's reading side was reset. It goes on sending with its key, and the server
  // still understands the request well enough to answer it.
  const size_t Reponses = Client.Nombre(CM_REPONDRE_REQUETE);
  Client.Envoyer(CM_ENVOYER_REQUETE, Requete);
  ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_REPONDRE_REQUETE) > Reponses; }));
  // The refusal is a single zero byte, and the counter staying at 1 shows that the request was not
  // executed.
  EXPECT_EQ(Client.Dernier(CM_REPONDRE_REQUETE)->Donnees, Octets{0});
  EXPECT_EQ(Requetes, 1);
}

TEST_F(VxServeur, ConnectedClientsChangeTellsTheProfile) {
  std::vector<uint32_t> Profils;
  Serveur->SurChangementClientsConnectes = [&](TVxServeur&, uint32_t P) { Profils.push_back(P); };
  Connecter();
  // Connecting announces a change too. Those entries are dropped so that the check at the end
  // concerns the login alone.
  ASSERT_FALSE(Profils.empty());
  Profils.clear();
  TypeClient& Enr = Enregistrement(1);
  // The announcement takes its profile from the client's record, so it is set before the login
  // that triggers it.
  Enr.IdentProfilServeur = ProfilServi;
  Enr.CodeUtilisateur = "BBB";
  Clients[0]->Envoyer(CM_DEMANDER_LOGIN, Login(ProfilServi, DemandeModif));
  ASSERT_TRUE(Attendre([&] { return Clients[0]->Nombre(CM_REPONDRE_LOGIN) == 1; }));
  ASSERT_FALSE(Profils.empty());
  EXPECT_EQ(Profils.back(), static_cast<uint32_t>(ProfilServi));
  Serveur->SurChangementClientsConnectes = nullptr;  // Profils goes before the server
}

// What the console shows of the clients: a peer of the UDP server and a connection of the TCP
// server (accepted or secondary) are each announced once made; the present clients that told who
// they are, when one tells it and when one that had told it leaves.
TEST_F(VxServeur, ClientsMadeAndClientsToContactAreAnnounced) {
  // The three callbacks write to one journal, so the test checks the order of the announcements
  // across both transports as well as their number.
  std::vector<std::string> Journal;
  Serveur->SurDemandeCreationClientPresent = [&](TVxServeur&, int32_t Ident) {
    Journal.push_back("present " + std::to_string(Ident));
  };
  Serveur->SurDemandeCreationClientConnecte = [&](TVxServeur&, int32_t Ident) {
    Journal.push_back("connecte " + std::to_string(Ident));
  };
  Serveur->SurChangementClientsAContacter = [&](TVxServeur&) { Journal.push_back("a contacter"); };
  Serveur->SetNomApplication("Ky");
  // Port 0 lets the system choose a free one, so the real number has to be read from PortLie after
  // activation.
  Serveur->SetPortUdpServeur("0");
  ASSERT_TRUE(Serveur->Activer(MasqueUdp));
  const uint16_t Port = Serveur->UdpServeur()->PortLie();

  // A searcher: one peer however many datagrams; it tells who it is, then leaves.
  TTraceProtocoleGardee Trace;
  TPairUdpBrut Chercheur(Boucle);
  Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("Ky"), Port);
  ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  // A second datagram from the same peer gets its own answer but must not announce the peer again:
  // the journal still holds just "present 1".
  Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("Ky"), Port);
  ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_SIGNALER_PRESENCE) == 2; }));
  EXPECT_EQ(Journal, std::vector<std::string>{"present 1"});
  uint8_t Hote[TailleEnvoiHostClient];
  EcrireEnvoiHostClient({GP_Client, "poste", {}}, Hote);
  Chercheur.Envoyer(CM_ENVOYER_HOST, Octets(Hote, Hote + sizeof Hote), Port);
  // The host message is what makes the searcher one of the clients to contact, and it adds the
  // first "a contacter". Its departure adds the second.
  ASSERT_TRUE(Attendre([&] { return Journal.size() == 2; }));
  uint8_t Depart[TailleDeconnexion];
  EcrireDeconnexion({MDA_Aucun, 0.0}, Depart);
  Chercheur.Envoyer(CM_DECONNEXION, Octets(Depart, Depart + sizeof Depart), Port);
  ASSERT_TRUE(Attendre([&] { return Serveur->UdpServeur()->NombrePairs() == 0; }));
  // A peer that never told who it is leaves unannounced.
  TPairUdpBrut Muet(Boucle);
  Muet.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("Ky"), Port);
  ASSERT_TRUE(Attendre([&] { return Serveur->UdpServeur()->NombrePairs() == 1; }));
  Muet.Envoyer(CM_DECONNEXION, Octets(Depart, Depart + sizeof Depart), Port);
  ASSERT_TRUE(Attendre([&] { return Serveur->UdpServeur()->NombrePairs() == 0; }));

  // A connection, then a logical connection on its socket once logged in.
  TClientTcpBrut& Client = Connecter();
  Enregistrement(1).StatutConnexion = AutoriseModif;
  Octets Valeur(4, 0);
  // The logical connection needs a number of its own from the asker's side. It gets local record
  // 2, announced as "connecte 2" just as the accepted socket was as "connecte 1".
  EcrireLE<int32_t>(Valeur.data(), 41);
  Client.Envoyer(CM_DEMANDER_IDENT_CONNEXION, Valeur);
  ASSERT_TRUE(Attendre([&] { return Serveur->TcpServeur()->NombreClients() == 2; }));
  // Between "present 2" and "connecte 1" there is no "a contacter": the silent peer came and went
  // without sending a host message, so the clients to contact did not change.
  EXPECT_EQ(Journal, (std::vector<std::string>{"present 1", "a contacter", "a contacter", "present 2", "connecte 1",
                                               "connecte 2"}));
  Serveur->SurDemandeCreationClientPresent = nullptr;  // Journal goes before the server
  Serveur->SurDemandeCreationClientConnecte = nullptr;
  Serveur->SurChangementClientsAContacter = nullptr;
}

}  // namespace

}  // namespace essai_vx_serveur
