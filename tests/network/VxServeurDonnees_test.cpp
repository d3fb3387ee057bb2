// The data server over loopback on the fake loop: hand-driven clients, a small executor that does
// what the program's request handler does, and a command family whose dispatcher each test writes.
// Where the controller matters, a fake controller behind a controller link.
#include "network/VxServeurDonnees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/tables/CommandesModification.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"
#include "network/CommunicationTcpClient.h"
#include "network/MessagesTcp.h"
#include "network/VxClient.h"
#include "platform/BoucleFactice.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "tests/network/AttenteEssai.h"
#include "tests/network/ClientTcpBrut.h"
#include "tests/network/ServeurTcpEssai.h"
#include "tests/users/BaseUtilisateursEssai.h"
#include "users/SerialisationUtilisateurs.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_vx_serveur_donnees {

namespace {

using Octets = std::vector<uint8_t>;

// Loguer gives this one mode and key to both directions and to both ends, so what either side
// sends the other can read.
const TypeInfosConnexion Chiffre{ModeConnexionChiffre, "clef-de-session"};
// SetUp registers DispatcheurEssai under this family, and CodeA and CodeB both carry the same 7
// above their low 16 bits, which is how both come to it.
constexpr uint32_t Famille = 0x00070000;
constexpr uint32_t CodeA = 0x80070100;
constexpr uint32_t CodeB = 0x80070200;

// What the family's dispatcher does, between the push and the pop of its code.
std::function<bool(uint32_t Code, std::span<const uint8_t> Donnees)> Traitement;

// With no Traitement set a request succeeds. A null Parametre gives an empty span whatever Taille
// says, so the test's function never reads through a null pointer.
bool DispatcheurEssai(uint32_t Requete, uint32_t, uint32_t Taille, const void* Parametre) {
  EmpilerCommande(Requete);
  // Traitement runs while its code is on the stack, at depth 1. RepondreRequete looks at that
  // depth, so an answer made here counts as the request's own.
  const bool Resultat =
      !Traitement || Traitement(Requete, {static_cast<const uint8_t*>(Parametre), Parametre ? Taille : 0});
  DepilerCommande();
  return Resultat;
}

// What the program's request handler does around the dispatcher.
void ExecuteurEssai(TVxClientServeur&, int32_t Ident, uint32_t Code, int32_t Valeur, std::span<const uint8_t> P) {
  // RepondreRequete is given neither a client nor the request under way; these globals carry both,
  // so they are set before the dispatcher can run.
  ClientRequeteCourante = Ident;
  RequeteRepondue = false;
  CodeRequeteCourante = Code;
  uint8_t Statut = 0;
  try {
    // The status stays 0 when the dispatcher returns false or throws a std::exception. Anything
    // else thrown goes straight through, past the closing answer and the reset below, and is left
    // to the server.
    Statut = ExecuterCommandeModification(Code, static_cast<uint32_t>(Valeur), static_cast<uint32_t>(P.size()),
                                          P.data())
                 ? 1
                 : 0;
  } catch (const std::exception&) {
  }
  // A dispatcher that answered for itself gets no second answer. One that did not is closed with a
  // bare status, forced so that it leaves whatever the depth: returning true without answering
  // gives the single byte 1.
  if (!RequeteRepondue) RepondreRequete(Code, Statut, {}, true);
  // Back to zero, so that a parameter change or an answer made after the request is seen to be
  // outside any request.
  CodeRequeteCourante = 0;
}

// The hook takes no argument, so its count has to live outside the test; each case of the answers
// test sets it to zero first.
int AppelsCrochet = 0;
void CrochetEssai() { ++AppelsCrochet; }

Octets Requete(uint32_t Code, int32_t Valeur = 0, const Octets& Donnees = {}) {
  return EcrireRequeteModification({Code, {0, 2}, Valeur, Donnees});
}

// Four bytes, low byte first: 10 becomes 0A 00 00 00.
Octets Entier(int32_t Valeur) {
  Octets R(4);
  EcrireLE<int32_t>(R.data(), Valeur);
  return R;
}

// The codes a client received, but the transport's own.
std::vector<uint32_t> Codes(const TClientTcpBrut& Client) {
  // Synchroniser causes a CM_REPONSE_HTTP_VIDE each time it is called. Leaving those out lets a
  // test compare the whole list however often it synchronised. The list runs from the connection
  // on and is never emptied.
  std::vector<uint32_t> R;
  for (const auto& M : Client.Recus())
    if (M.Code != CM_ENVOYER_IDENT_CONNEXION && M.Code != CM_REPONSE_HTTP_VIDE) R.push_back(M.Code);
  return R;
}

// The payloads come in order of arrival, so an index here is the rank of the message among those
// of its code.
std::vector<Octets> Charges(const TClientTcpBrut& Client, uint32_t Code) {
  std::vector<Octets> R;
  for (const auto& M : Client.Recus())
    if (M.Code == Code) R.push_back(M.Donnees);
  return R;
}

// SetUp replaces process-wide settings (dialogues, loop, family executor) and keeps the old value
// of each in a private field, for TearDown to put back. The tests then number clients by order of
// connection: the first is 1, the second 2.
class VxServeurDonnees : public BaseUtilisateursEssai {
 protected:
  void SetUp() override {
    BaseUtilisateursEssai::SetUp();
    FDialoguesPrecedents = EnregistrerDialogues(nullptr);
    FBouclePrecedente = plateforme::DefinirBoucle(&Boucle);
    FExecuteurPrecedent = RemplacerExecuteurFamille(Famille, &DispatcheurEssai);
    Serveur = std::make_unique<TVxServeurDonnees>(Boucle);
    Serveur->UtiliserUdp = false;
    // The limits and the listening address are set before Activer, which opens the listening
    // socket with them.
    Serveur->TcpServeur()->Limites = TypeLimitesConnexions{};
    Serveur->TcpServeur()->AdresseLiaison = "127.0.0.1";
    Serveur->ExecuterRequeteEvenement = &ExecuteurEssai;
    ASSERT_TRUE(Serveur->Activer());
    // Functions such as OrdreModificationDiffuse and RepondreRequete take no server argument; they
    // reach this one through the global.
    ServeurDonnees = Serveur.get();
    // The user outside any request. A request runs as its connection's user, and the tests look
    // for SPR afterwards to see that the change was undone.
    CodeUtilisateurCourant.Definir("SPR");
    // The fourth argument separates the two users: 0 for alice, 1 for dora, who is the
    // administrator of the broadcast test at the end.
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "AAA", "alice", 0, "pw-AAA")));
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "DDD", "dora", 1, "pw-DDD")));
  }
  void TearDown() override {
    // The function captures locals of the test by reference, and those are gone by now; it is
    // dropped before anything else is taken down.
    Traitement = nullptr;
    CrochetReponseRequete = nullptr;
    Clients.clear();
    // The partner is a plain pointer. It is cut before the link is destroyed, so the server never
    // holds the address of a dead link while it closes.
    if (Serveur) Serveur->Partenaire = nullptr;
    Lien.reset();
    Serveur.reset();
    Controleur.reset();
    // Nothing in this function clears the global; the server's own destruction must have done it.
    EXPECT_EQ(ServeurDonnees, nullptr);
    RemplacerExecuteurFamille(Famille, FExecuteurPrecedent);
    // The depth is process-wide too. A dispatcher left by an exception does not pop its code, and
    // a leftover would put the next test's requests one level too deep.
    ReinitialiserProfondeurCommandes();
    ClientRequeteCourante = 0;
    CodeRequeteCourante = 0;
    RequeteRepondue = false;
    // The old loop comes back only once the clients, the link, the server and the controller,
    // which were all built on Boucle, are gone.
    plateforme::DefinirBoucle(FBouclePrecedente);
    EnregistrerDialogues(FDialoguesPrecedents);
    BaseUtilisateursEssai::TearDown();
  }

  // Server, clients, link and controller share this one loop, so waiting here is also what makes
  // them run. A wait inside Traitement therefore lets further requests arrive.
  bool Attendre(const std::function<bool()>& Predicat) { return AttendreSurBoucle(Boucle, Predicat); }
  // Everything the server sent this client before answering the marker has arrived.
  void Synchroniser(TClientTcpBrut& Client) {
    // Counted before the send, so that the answer to an earlier marker cannot end this wait.
    const size_t Avant = Client.Nombre(CM_REPONSE_HTTP_VIDE);
    Client.Envoyer(CM_REQUETE_HTTP_VIDE);
    ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_REPONSE_HTTP_VIDE) > Avant; }));
  }

  // A new client once the server holds its record; it is numbered as the clients so far plus one.
  TClientTcpBrut& Connecter() {
    const size_t Avant = Serveur->TcpServeur()->NombreClients();
    // The vector holds pointers, so the reference returned stays good when later clients make it
    // grow.
    Clients.push_back(std::make_unique<TClientTcpBrut>(Boucle, Serveur->TcpServeur()->PortLie()));
    EXPECT_TRUE(Attendre([&] { return Serveur->TcpServeur()->NombreClients() > Avant; }));
    return *Clients.back();
  }
  TypeClient& Enregistrement(int32_t Ident) {
    // ClientExiste also makes Ident the server's current record, which the next line returns.
    // Without this call it would return whichever record was current before.
    EXPECT_TRUE(Serveur->ClientExiste(Ident));
    return *Serveur->TcpServeur()->EnregistrementCourant();
  }
  // Logs connection Ident in as that user, both directions keyed unless Clair.
  void Loguer(TClientTcpBrut& Client, int32_t Ident, const std::string& Code, bool Clair = false) {
    // The outcome of a login is written straight into the server's record; no login message is
    // exchanged.
    TypeClient& Enr = Enregistrement(Ident);
    Enr.StatutConnexion = AutoriseModif;
    Enr.CodeUtilisateur = Code;
    Enr.GenreProcess = GP_Client;
    // The connection is then logged in but has no keys, which is the state the refusal tests need.
    if (Clair) return;
    // The server's end and then the client's are keyed with no message in between; a frame sent by
    // one end before the other has its keys would not be read.
    ASSERT_TRUE(Serveur->TcpServeur()->EcrireInfosClient(Ident, Chiffre, Chiffre));
    Client.Emission = Chiffre;
    Client.Reception = Chiffre;
  }
  // Sends a request and waits for its end (CM_FIN_REQUETE), or for a lone answer when Refusee.
  void Executer(TClientTcpBrut& Client, uint32_t Code, const Octets& Donnees = {}, bool Refusee = false) {
    // The end of any request counts, another client's as well, since logged-in clients are told of
    // them all. This is meant for one request at a time; the tests that overlap requests count the
    // ends themselves.
    const size_t Fins = Client.Nombre(CM_FIN_REQUETE);
    const size_t Reponses = Client.Nombre(CM_REPONDRE_REQUETE);
    Client.Envoyer(CM_ENVOYER_REQUETE, Requete(Code, 0, Donnees));
    // A refused request is never opened, so no CM_FIN_REQUETE comes and waiting for one would only
    // run out of time.
    if (Refusee)
      ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_REPONDRE_REQUETE) > Reponses; }));
    else
      ASSERT_TRUE(Attendre([&] { return Client.Nombre(CM_FIN_REQUETE) > Fins; }));
  }

  // A client that the controller numbers Numero on the link.
  TClientTcpBrut& ConnecterRelaye(int32_t Numero) {
    // The controller answers with the server's own number for the client, read from the first four
    // bytes of the demand, and Numero beside it. It is set before the client connects, because the
    // connection is what makes the server ask. It stays in place, so a client connected later is
    // given the same Numero.
    Controleur->Reponses[CM_DEMANDER_IDENT_CONNEXION] = [Numero](TServeurTcpEssai& C,
                                                                 const TServeurTcpEssai::TypeRecu& R) {
      C.EnvoyerIdent(R.Connexion, LireLE<int32_t>(R.Donnees.data()), Numero);
    };
    TClientTcpBrut& Client = Connecter();
    // The newest client's number equals the count only while no client has left.
    const int32_t Ident = static_cast<int32_t>(Serveur->TcpServeur()->NombreClients());
    // The number travels from server to link to controller and back, so the client is handed out
    // only once its record holds it.
    EXPECT_TRUE(Attendre([&] { return Enregistrement(Ident).IdentConnexionServeur == Numero; }));
    return Client;
  }

  // A fake controller and a controller link connected to it, partnered with the server.
  void Controler() {
    Controleur = std::make_unique<TServeurTcpEssai>(Boucle);
    Lien = std::make_unique<TVxClient>(Boucle);
    Lien->SetPortTcpServeur(std::to_string(Controleur->Port()));
    Lien->SetAdresseIpServeur("127.0.0.1");
    ASSERT_TRUE(Lien->Activer(MasqueTcp));
    // The link sends its own host record once it is connected. That message makes the controller's
    // count 1 before any client has sent anything, which is why later tests compare with a count
    // taken first.
    ASSERT_TRUE(Attendre([&] { return Controleur->Nombre(CM_ENVOYER_HOST) == 1; }));
    // Both directions are needed: the server hands its clients' messages to the link, and the link
    // brings the controller's answers back to the server.
    Serveur->Partenaire = Lien.get();
    Lien->Partenaire = Serveur.get();
  }

  // Declared first and so destroyed last: the objects below were built on it.
  plateforme::TBoucleFactice Boucle;
  std::unique_ptr<TVxServeurDonnees> Serveur;
  std::vector<std::unique_ptr<TClientTcpBrut>> Clients;
  std::unique_ptr<TServeurTcpEssai> Controleur;
  std::unique_ptr<TVxClient> Lien;

 private:
  IDialogues* FDialoguesPrecedents = nullptr;
  plateforme::IBoucle* FBouclePrecedente = nullptr;
  TypeExecuterCommande FExecuteurPrecedent = nullptr;
};

// --- The road of a request -------------------------------------------------------------------------

TEST_F(VxServeurDonnees, EveryClientSeesTheRequestsChangesInOrderAndOnlyTheRequesterItsAnswer) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  TClientTcpBrut& Dehors = Connecter();
  Loguer(A, 1, "AAA");
  Loguer(B, 2, "DDD");
  std::string CodePendant;
  const Octets Ligne = {1, 2, 3, 4, 5, 6};
  Traitement = [&](uint32_t Code, std::span<const uint8_t>) {
    CodePendant = CodeUtilisateurCourant.Texte();
    // The two row changes and the parameter change are made in this order, and the clients must
    // receive them in this order between the start and the end of the request.
    OrdreModificationDiffuse(1, 3, 42, Ligne);
    OrdreModificationDiffuse(2, 3, 48, Octets(6, 0xFF));
    const Octets Valeur = {9, 8};
    DiffuserModification(Code, 7, Valeur, false);
    const uint8_t Ident[4] = {0x2A, 0, 0, 0};
    // Answering here sets RequeteRepondue, so the executor adds no closing answer and A receives
    // exactly one.
    RepondreRequete(Code, 1, Ident, false);
    return true;
  };
  Executer(A, CodeA);
  // Executer waited for A only; B's copies may still be on their way.
  Synchroniser(B);

  EXPECT_EQ(CodePendant, "AAA");
  // The user of the request was put back when it ended.
  EXPECT_EQ(CodeUtilisateurCourant.Texte(), "SPR");
  EXPECT_EQ(Codes(A), (std::vector<uint32_t>{CM_DEBUT_REQUETE, CM_ENVOYER_ORDRE_MODIF, CM_ENVOYER_ORDRE_MODIF,
                                             CM_ENVOYER_REQUETE, CM_REPONDRE_REQUETE, CM_FIN_REQUETE}));
  EXPECT_EQ(Codes(B), (std::vector<uint32_t>{CM_DEBUT_REQUETE, CM_ENVOYER_ORDRE_MODIF, CM_ENVOYER_ORDRE_MODIF,
                                             CM_ENVOYER_REQUETE, CM_FIN_REQUETE}));
  // An empty list proves something only after the marker has come back; before that, frames could
  // still be in flight.
  Synchroniser(Dehors);
  EXPECT_TRUE(Codes(Dehors).empty()) << "a connection not logged in sees nothing";

  const auto Ordres = Charges(B, CM_ENVOYER_ORDRE_MODIF);
  // One byte for the first argument, 3 and 42 as four bytes each with the low byte first, then the
  // six bytes of the row: 15 in all.
  EXPECT_EQ(Ordres[0], (Octets{1, 3, 0, 0, 0, 42, 0, 0, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Ordres[1], (Octets{2, 3, 0, 0, 0, 48, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  TypeRequeteModification Relaye;
  const Octets Parametre = Charges(B, CM_ENVOYER_REQUETE)[0];
  ASSERT_TRUE(LireRequeteModification(Parametre, Relaye));
  EXPECT_EQ(Relaye.CodeRequete, CodeA);
  // The value given to DiffuserModification, not the 0 that A sent with its request.
  EXPECT_EQ(Relaye.Valeur, 7);
  EXPECT_EQ(Octets(Relaye.Donnees.begin(), Relaye.Donnees.end()), (Octets{9, 8}));
  // The status byte 1, then the four bytes of Ident, where 0x2A is 42.
  EXPECT_EQ(Charges(A, CM_REPONDRE_REQUETE)[0], (Octets{1, 0x2A, 0, 0, 0}));
}

TEST_F(VxServeurDonnees, ARequestThatFailsMidwayStillEndsForEveryClient) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  Loguer(A, 1, "AAA");
  Loguer(B, 2, "DDD");
  bool Echouer = true;
  Traitement = [&](uint32_t, std::span<const uint8_t>) -> bool {
    // The change is made before the throw, so the test can tell a change that was discarded from
    // one that never happened.
    OrdreModificationDiffuse(1, 3, 42, Octets{1, 2});
    // Not a std::exception: nothing below the server's request road catches it.
    if (Echouer) throw 7;
    return true;
  };
  // Executer returns only on CM_FIN_REQUETE, so getting past this line already shows that the
  // failed request was closed for A.
  Executer(A, CodeA);
  Synchroniser(B);
  // Undone: the row it changed before throwing reaches nobody.
  const std::vector<uint32_t> Echouee = {CM_DEBUT_REQUETE, CM_FIN_REQUETE};
  EXPECT_EQ(Codes(B), Echouee);
  EXPECT_EQ(CodeUtilisateurCourant.Texte(), "SPR");
  // A group left open by the failure would go on holding back the frames that follow.
  EXPECT_FALSE(Serveur->TcpServeur()->GroupeEnvoisOuvert());

  // The next request goes as any other.
  Echouer = false;
  Executer(A, CodeA);
  Synchroniser(B);
  // Codes gives the whole history of the connection, so the second request is expected after the
  // failed pair: two codes, then three.
  std::vector<uint32_t> Deux = Echouee;
  for (const uint32_t Code : {CM_DEBUT_REQUETE, CM_ENVOYER_ORDRE_MODIF, CM_FIN_REQUETE}) Deux.push_back(Code);
  EXPECT_EQ(Codes(B), Deux);
}

TEST_F(VxServeurDonnees, TheRequestsOfATurnAreMadeDurableOnceBeforeAnyOfTheirFramesLeaves) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  Loguer(A, 1, "AAA");
  Loguer(B, 2, "DDD");
  int Synchronisations = 0;
  bool ToutRetenu = false;
  // Called when the held frames are about to leave. It counts the calls and notes whether both
  // connections still have everything held at that moment.
  Serveur->TcpServeur()->AvantEnvoiRetenus = [&] {
    ++Synchronisations;
    ToutRetenu = Enregistrement(1).EnvoiRetenu() && Enregistrement(2).EnvoiRetenu();
  };
  bool DiffereePendant = false;
  Traitement = [&](uint32_t Code, std::span<const uint8_t>) {
    OrdreModificationDiffuse(1, 3, 42, Octets{1, 2});
    // The model's own sync points wait for the server's.
    DiffereePendant = SynchronisationsDifferees();
    // The answer is made inside the request, so its frame too is among those held until the sync
    // is done.
    const uint8_t Ident[4] = {7, 0, 0, 0};
    RepondreRequete(Code, 1, Ident, false);
    return true;
  };
  // Both requests are in before the server's next turn: it runs them one after the other.
  const size_t FinsA = A.Nombre(CM_FIN_REQUETE), FinsB = B.Nombre(CM_FIN_REQUETE);
  A.Envoyer(CM_ENVOYER_REQUETE, Requete(CodeA));
  B.Envoyer(CM_ENVOYER_REQUETE, Requete(CodeB));
  // Each client sees the end of both requests, its own and the other's, hence two more for each.
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_FIN_REQUETE) == FinsA + 2 && B.Nombre(CM_FIN_REQUETE) == FinsB + 2; }));
  EXPECT_TRUE(DiffereePendant);
  EXPECT_EQ(Synchronisations, 1);
  EXPECT_TRUE(ToutRetenu) << "nothing of the turn had left";
  // Each client sees each request whole and in its place, its own answer inside its own request.
  const std::vector<uint32_t> Ecoute = {CM_DEBUT_REQUETE, CM_ENVOYER_ORDRE_MODIF, CM_FIN_REQUETE};
  const std::vector<uint32_t> Demande = {CM_DEBUT_REQUETE, CM_ENVOYER_ORDRE_MODIF, CM_REPONDRE_REQUETE, CM_FIN_REQUETE};
  const auto Suite = [](std::vector<uint32_t> Premiere, const std::vector<uint32_t>& Seconde) {
    Premiere.insert(Premiere.end(), Seconde.begin(), Seconde.end());
    return Premiere;
  };
  // The loop may serve either socket first. A's list decides which it was, and B's must then be
  // the mirror image: if A went first, A has its answer in the first request and B has its own in
  // the second. A list that fits neither order fails the next check.
  const bool APremier = Codes(A) == Suite(Demande, Ecoute);
  EXPECT_EQ(Codes(A), APremier ? Suite(Demande, Ecoute) : Suite(Ecoute, Demande));
  EXPECT_EQ(Codes(B), APremier ? Suite(Ecoute, Demande) : Suite(Demande, Ecoute));
  EXPECT_FALSE(Serveur->TcpServeur()->GroupeEnvoisOuvert());
  // Deferring the model's syncs must end with the turn, or later changes would go on waiting.
  EXPECT_FALSE(SynchronisationsDifferees());
}

TEST_F(VxServeurDonnees, ARequestInWhileTheTurnsRequestRunsJoinsItUnderOneSync) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  Loguer(A, 1, "AAA");
  Loguer(B, 2, "DDD");
  int Synchronisations = 0;
  bool RienParti = false;
  Serveur->TcpServeur()->AvantEnvoiRetenus = [&] {
    ++Synchronisations;
    RienParti = Enregistrement(1).EnvoiRetenu() && Enregistrement(2).EnvoiRetenu();
  };
  std::vector<uint32_t> Executees;
  Traitement = [&](uint32_t Code, std::span<const uint8_t>) {
    // The order is certain here, unlike in the previous test: B's request is sent only once A's is
    // running.
    Executees.push_back(Code);
    // B's request reaches the server while A's runs, after the loop looked at its sockets.
    if (Code == CodeA) B.Envoyer(CM_ENVOYER_REQUETE, Requete(CodeB));
    OrdreModificationDiffuse(1, 3, 42, Octets{1, 2});
    const uint8_t Ident[4] = {7, 0, 0, 0};
    RepondreRequete(Code, 1, Ident, false);
    return true;
  };
  const size_t FinsA = A.Nombre(CM_FIN_REQUETE), FinsB = B.Nombre(CM_FIN_REQUETE);
  // Executer is not used, because it would wait. The loop is turned by hand until both requests
  // have run, for ten seconds at most.
  A.Envoyer(CM_ENVOYER_REQUETE, Requete(CodeA));
  // Turns of the server's loop outside any wait, as the program runs it.
  for (const auto Fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       Executees.size() < 2 && std::chrono::steady_clock::now() < Fin;)
    Boucle.TraiterTour(false);
  // Both requests have run, but their frames may still have to reach the clients.
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_FIN_REQUETE) == FinsA + 2 && B.Nombre(CM_FIN_REQUETE) == FinsB + 2; }));
  EXPECT_EQ(Executees, (std::vector<uint32_t>{CodeA, CodeB}));
  // Two would mean that the server had synced and sent A's frames before it took B's request in.
  EXPECT_EQ(Synchronisations, 1) << "B's request joined A's turn";
  EXPECT_TRUE(RienParti);
  const std::vector<uint32_t> Ecoute = {CM_DEBUT_REQUETE, CM_ENVOYER_ORDRE_MODIF, CM_FIN_REQUETE};
  const std::vector<uint32_t> Demande = {CM_DEBUT_REQUETE, CM_ENVOYER_ORDRE_MODIF, CM_REPONDRE_REQUETE, CM_FIN_REQUETE};
  // A was served first, so A has its answer in the first request and B in the second; no other
  // order is accepted.
  std::vector<uint32_t> PourA = Demande, PourB = Ecoute;
  PourA.insert(PourA.end(), Ecoute.begin(), Ecoute.end());
  PourB.insert(PourB.end(), Demande.begin(), Demande.end());
  EXPECT_EQ(Codes(A), PourA);
  EXPECT_EQ(Codes(B), PourB);
  EXPECT_FALSE(Serveur->TcpServeur()->GroupeEnvoisOuvert());
}

TEST_F(VxServeurDonnees, AnswersFollowTheCodeAndTheDepthAndABareStatusClosesAnUnansweredRequest) {
  TClientTcpBrut& A = Connecter();
  Loguer(A, 1, "AAA");
  const uint8_t Donnee[1] = {0x55};
  // Each case gives what the dispatcher does, the exact payloads the client must then receive, and
  // the calls of the hook.
  const struct {
    const char* Cas;
    std::function<bool(uint32_t Code)> Faire;
    std::vector<Octets> Reponses;
    int Crochet;  // calls of the hook: the answers for the current request's code
  } Cas[] = {
      {"twice at depth 1",
       [&](uint32_t Code) {
         // DispatcheurEssai has pushed one code, so this is depth 1 and the answer leaves.
         // Answering does not stop a second answer, and each of the two calls the hook.
         RepondreRequete(Code, 1, Donnee, false);
         RepondreRequete(Code, 1, Donnee, false);
         return true;
       },
       {{1, 0x55}, {1, 0x55}},
       2},
      {"nested at depth 2",
       [&](uint32_t Code) {
         // A second push makes the depth 2, where an unforced answer is dropped. The request is
         // then still unanswered, and since the function returns false the executor closes it with
         // the byte 0.
         EmpilerCommande(Code);
         RepondreRequete(Code, 1, Donnee, false);
         DepilerCommande();
         return false;
       },
       {{0}},
       1},
      {"another code", [&](uint32_t) {
         // The code is not that of the request under way, so the answer is dropped. The function
         // returns true, and the closing answer is the byte 1.
         RepondreRequete(CodeB, 1, Donnee, false);
         return true;
       },
       {{1}},
       1},
      {"never", [](uint32_t) { return true; }, {{1}}, 1},
      {"forced from a nest",
       [&](uint32_t Code) {
         EmpilerCommande(Code);
         // Forced, the answer leaves in spite of the depth and of the other code, and it empties
         // the stack. It counts as the request's answer, so no closing one follows, and the hook
         // stays silent because CodeB is not the current request's code.
         RepondreRequete(CodeB, 0, Donnee, true);
         EXPECT_EQ(ProfondeurCommandes(), 0u);
         // The stack is empty now, yet DispatcheurEssai still pops once after this function; a
         // code is put back for it to take.
         EmpilerCommande(Code);
         return true;
       },
       {{0, 0x55}},
       0},
  };
  CrochetReponseRequete = &CrochetEssai;
  for (const auto& C : Cas) {
    // The client's list keeps growing from case to case, so only the answers after this rank
    // belong to the present one.
    const size_t Avant = A.Nombre(CM_REPONDRE_REQUETE);
    AppelsCrochet = 0;
    Traitement = [&](uint32_t Code, std::span<const uint8_t>) { return C.Faire(Code); };
    Executer(A, CodeA);
    const auto Toutes = Charges(A, CM_REPONDRE_REQUETE);
    EXPECT_EQ(std::vector<Octets>(Toutes.begin() + static_cast<std::ptrdiff_t>(Avant), Toutes.end()), C.Reponses)
        << C.Cas;
    EXPECT_EQ(AppelsCrochet, C.Crochet) << C.Cas;
    // A depth left over would make the next case's first answer count as nested.
    EXPECT_EQ(ProfondeurCommandes(), 0u) << C.Cas;
    EXPECT_EQ(CodeRequeteCourante, 0u) << C.Cas;
  }
}

TEST_F(VxServeurDonnees, OutsideARequestParametersStayButRowChangesGoAndNothingAnswers) {
  TClientTcpBrut& A = Connecter();
  Loguer(A, 1, "AAA");
  const Octets Valeur = {1};
  // No request is running, so the code matches none: the parameter change and the two answers that
  // follow go nowhere.
  DiffuserModification(CodeA, 3, Valeur, false);
  RepondreRequete(CodeA, 1, Valeur, false);
  EXPECT_FALSE(EnvoyerReponseRequete(CodeA, 1, Valeur, false));
  EXPECT_TRUE(OrdreModificationDiffuse(1, 2, 8, Valeur));
  Synchroniser(A);
  // The row change travels alone, with no start or end of request around it.
  EXPECT_EQ(Codes(A), (std::vector<uint32_t>{CM_ENVOYER_ORDRE_MODIF}));

  // An inactive server sends nothing and says so.
  Serveur->Desactiver(MDA_Aucun);
  // The global still points at the server; it is the server being inactive that makes the result
  // false.
  EXPECT_FALSE(OrdreModificationDiffuse(1, 2, 8, Valeur));
  // Forcing the answer does not help either.
  EXPECT_FALSE(EnvoyerReponseRequete(CodeA, 1, Valeur, true));
}

TEST_F(VxServeurDonnees, ARefusedRequestGetsStatusZeroAloneAndOpensNoRequest) {
  TClientTcpBrut& Clair = Connecter();
  TClientTcpBrut& Autre = Connecter();
  Loguer(Clair, 1, "AAA", true);
  Loguer(Autre, 2, "DDD");
  bool Execute = false;
  // Assigns and returns true at once, so Execute tells whether any request got as far as the
  // dispatcher.
  Traitement = [&](uint32_t, std::span<const uint8_t>) { return Execute = true; };
  Executer(Clair, CodeA, {}, true);
  Synchroniser(Autre);
  EXPECT_FALSE(Execute);
  // The status byte 0 comes from the server itself, since the executor never ran.
  EXPECT_EQ(Charges(Clair, CM_REPONDRE_REQUETE), (std::vector<Octets>{{0}}));
  EXPECT_EQ(Codes(Clair), (std::vector<uint32_t>{CM_REPONDRE_REQUETE}));
  // The other clients are not told: no start, no end.
  EXPECT_TRUE(Codes(Autre).empty());

  // Autre is logged in and has its keys, so only this veto on the code can refuse it.
  Serveur->SurTraitementRequeteAutorise = [](TVxServeur&, int32_t, uint32_t Code) { return Code != CodeB; };
  Executer(Autre, CodeB, {}, true);
  EXPECT_FALSE(Execute);
  EXPECT_EQ(Codes(Autre), (std::vector<uint32_t>{CM_REPONDRE_REQUETE}));

  // Keyed, but its login refused: no user to run as.
  Enregistrement(2).StatutConnexion = NonAutorise;
  Enregistrement(2).CodeUtilisateur.clear();
  Executer(Autre, CodeA, {}, true);
  EXPECT_FALSE(Execute);
  // One answer for the vetoed CodeB and one for CodeA without a login.
  EXPECT_EQ(Charges(Autre, CM_REPONDRE_REQUETE), (std::vector<Octets>(2, Octets{0})));
}

// --- Requests never nest ---------------------------------------------------------------------------

TEST_F(VxServeurDonnees, ARequestArrivingDuringAWaitRunsAfterTheRunningOnesEndAsItsOwnUser) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  Loguer(A, 1, "AAA");
  Loguer(B, 2, "DDD");
  std::vector<std::string> Journal;
  Traitement = [&](uint32_t Code, std::span<const uint8_t>) {
    // The comparison prints as 1 for CodeA and 0 for CodeB, with the current user after it: 1AAA
    // is A's request, 0DDD is B's.
    Journal.push_back(std::to_string(Code == CodeA) + CodeUtilisateurCourant.Texte());
    if (Code == CodeA) {
      // A wait inside the request, as a synchronous order makes; B's request comes meanwhile.
      B.Envoyer(CM_ENVOYER_REQUETE, Requete(CodeB));
      // This wait turns the loop inside A's request. The server reads B's request and puts it in
      // its queue instead of running it, which the count of 1 shows.
      EXPECT_TRUE(Attendre([&] { return Serveur->RequetesEnAttente() == 1; }));
      Journal.push_back("waited");
    }
    return true;
  };
  Executer(A, CodeA);
  // B sees the end of A's request and then of its own.
  ASSERT_TRUE(Attendre([&] { return B.Nombre(CM_FIN_REQUETE) == 2; }));
  EXPECT_EQ(Journal, (std::vector<std::string>{"1AAA", "waited", "0DDD"}));
  // The two requests follow each other and do not overlap. Only the second, B's own, carries an
  // answer: the executor's closing status, since the function never answers.
  EXPECT_EQ(Codes(B), (std::vector<uint32_t>{CM_DEBUT_REQUETE, CM_FIN_REQUETE, CM_DEBUT_REQUETE, CM_REPONDRE_REQUETE,
                                             CM_FIN_REQUETE}));
  EXPECT_EQ(Serveur->RequetesEnAttente(), 0u);
  EXPECT_EQ(CodeUtilisateurCourant.Texte(), "SPR");
}

TEST_F(VxServeurDonnees, TheQueueIsBoundedAndForgetsAConnectionThatLeft) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  TClientTcpBrut& C = Connecter();
  Loguer(A, 1, "AAA");
  Loguer(B, 2, "DDD");
  Loguer(C, 3, "DDD");
  // One place in the queue: B's request takes it and C's finds it full.
  Serveur->RequetesEnAttenteMax = 1;
  std::vector<uint32_t> Executes;
  Traitement = [&](uint32_t Code, std::span<const uint8_t>) {
    Executes.push_back(Code);
    if (Code == CodeA) {
      B.Envoyer(CM_ENVOYER_REQUETE, Requete(CodeB));
      // C may send only once B's request is known to be queued; otherwise C's could take the place
      // first.
      EXPECT_TRUE(Attendre([&] { return Serveur->RequetesEnAttente() == 1; }));
      // Beyond the bound: refused at once, inside the running request.
      C.Envoyer(CM_ENVOYER_REQUETE, Requete(CodeB));
      // The answer arrives while A's request is still running, so the refusal did not wait for the
      // queue.
      EXPECT_TRUE(Attendre([&] { return C.Nombre(CM_REPONDRE_REQUETE) == 1; }));
      // B leaves while its request waits.
      Clients[1].reset();
      // Waits until the server has removed the record. The reference B points at a destroyed
      // client from here on and must not be used again.
      EXPECT_TRUE(Attendre([&] { return !Serveur->ClientExiste(2); }));
    }
    return true;
  };
  Executer(A, CodeA);
  Synchroniser(C);
  // CodeB ran for neither of them: C's was refused, and B's was dropped with its connection.
  EXPECT_EQ(Executes, (std::vector<uint32_t>{CodeA}));
  EXPECT_EQ(Charges(C, CM_REPONDRE_REQUETE), (std::vector<Octets>{{0}}));
  EXPECT_EQ(Serveur->RequetesEnAttente(), 0u);
}

// --- Exclusive mode --------------------------------------------------------------------------------

TEST_F(VxServeurDonnees, ExclusiveModeGoesOnlyToALoggedInKeyedConnectionAndOnlyItsHolderReleases) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  TClientTcpBrut& Clair = Connecter();
  Loguer(A, 1, "AAA");
  Loguer(B, 2, "DDD");
  Loguer(Clair, 3, "DDD", true);
  // The first byte is the action, the second the length of the name, then the name itself: 4, 3,
  // PC1. The server must show the same 4 and PC1 below.
  Octets Demande(TailleDemanderModeExclusif, 0);
  Demande[0] = 4;
  Demande[1] = 3;
  Demande[2] = 'P';
  Demande[3] = 'C';
  Demande[4] = '1';
  const auto Demander = [&](TClientTcpBrut& Client) {
    Client.Envoyer(CM_DEMANDER_MODE_EXCLUSIF, Demande);
    // Each client asks only once in this test, so any answer found is the answer to this demand.
    EXPECT_TRUE(Attendre([&] { return Client.Dernier(CM_REPONDRE_DEM_MODE_EXCLUSIF); }));
    const auto R = Client.Dernier(CM_REPONDRE_DEM_MODE_EXCLUSIF)->Donnees;
    return R.size() == 1 && R[0] == 1;
  };
  // Clair is logged in but has no keys, and that alone is enough for a refusal.
  EXPECT_FALSE(Demander(Clair));
  EXPECT_TRUE(Demander(A));
  EXPECT_TRUE(Serveur->ModeExclusif());
  EXPECT_EQ(Serveur->TcpServeur()->IdentDemandeur, 1);
  EXPECT_EQ(Serveur->TcpServeur()->ActionExclusive, 4);
  EXPECT_EQ(Serveur->TcpServeur()->InfosDemandeur(), "PC1");
  EXPECT_FALSE(Demander(B)) << "held already";
  // A whole base from outside a transfer of the holder's is dropped; another kind is read.
  int32_t Lus = 0;
  // Counts the streams that are handed over and returns true for each, so a count still at 0 means
  // the server stopped the stream itself.
  Serveur->SurLireStream = [&](TVxClientServeur&, Octets*, uint8_t, std::string_view) { return ++Lus > 0; };
  Octets Stream(8, 0);
  // Called directly, with no transfer under way: the user's code is the holder's, but that is not
  // enough for a base to be read.
  Serveur->LireStream(Stream, "AAA", StreamBase);
  EXPECT_EQ(Lus, 0);
  EXPECT_FALSE(Serveur->BaseRecue());
  Serveur->LireStream(Stream, "AAA", StreamInfosUtilisateur);
  EXPECT_EQ(Lus, 1);

  // A connection that does not hold it cannot release it.
  B.Envoyer(CM_QUITTER_MODE_EXCLUSIF, {1, 0});
  ASSERT_TRUE(Attendre([&] { return B.Dernier(CM_REPONDRE_LIB_MODE_EXCLUSIF); }));
  // Refused even though the first byte, 1, announces a base; that byte changes nothing for a
  // connection that does not hold the mode.
  EXPECT_EQ(B.Dernier(CM_REPONDRE_LIB_MODE_EXCLUSIF)->Donnees, Octets{0});
  EXPECT_TRUE(Serveur->ModeExclusif());
  EXPECT_FALSE(Enregistrement(2).VerrouModeExclusifClient);

  // Released without a base: the holder stays locked, the others not.
  A.Envoyer(CM_QUITTER_MODE_EXCLUSIF, {0, 0});
  ASSERT_TRUE(Attendre([&] { return A.Dernier(CM_REPONDRE_LIB_MODE_EXCLUSIF); }));
  EXPECT_EQ(A.Dernier(CM_REPONDRE_LIB_MODE_EXCLUSIF)->Donnees, Octets{1});
  EXPECT_FALSE(Serveur->ModeExclusif());
  EXPECT_TRUE(Enregistrement(1).VerrouModeExclusifClient);
  EXPECT_FALSE(Enregistrement(2).VerrouModeExclusifClient);
  EXPECT_FALSE(Serveur->BaseRecue());
}

// A client that sends a stream of its own when the server asks for it: a base uploaded as a
// client application does it (CM_SAUVER_STREAM, then the server's CM_DEMANDER_STREAM).
class TClientTeleversant : public TVxClientServeur {
 public:
  TClientTeleversant(plateforme::IBoucle& Boucle, uint16_t Port) {
    // The client goes through the same stream code as the server, with a TCP client transport in
    // place of a listening one.
    SetTcp(std::make_unique<TCommunicationTcpClient>(Boucle));
    ReinitialiserPorts();
    SetPortTcpDistant(std::to_string(Port));
    SurPreparerStream = [this](TVxClientServeur&, Octets* Stream, uint8_t, std::string_view) {
      *Stream = Contenu;
      return true;
    };
  }
  // The upload depends on the server asking for the stream, so its demand has to be accepted here.
  bool DemandeStreamAutorisee(const TypeAdresseConnexion&, uint8_t) override { return true; }
  // The cast holds because the constructor installs this very type and nothing here replaces it.
  TCommunicationTcpClient& TcpClient() { return static_cast<TCommunicationTcpClient&>(*Tcp()); }
  bool Envoyer(uint32_t Code, const Octets& Donnees) {
    return Tcp()->EnvoyerMessageReseau({0, 2}, Code, 0, Donnees.data(), Donnees.size());
  }
  // Sent as it stands when the server asks, so it is filled before the upload begins.
  Octets Contenu;
};

// Only the connection holding the exclusive mode may replace the served base: a base that another
// logged-in connection uploads, through the whole transfer, is dropped; the holder's is read.
TEST_F(VxServeurDonnees, AWholeBaseUploadedIsReadOnlyFromTheHolderOfTheExclusiveMode) {
  std::vector<std::unique_ptr<TClientTeleversant>> Televersants;
  const auto Ouvrir = [&](const std::string& Code) -> TClientTeleversant& {
    // Held by pointer, so the reference to the first client stays good when the second is added.
    auto& C = *Televersants.emplace_back(std::make_unique<TClientTeleversant>(Boucle, Serveur->TcpServeur()->PortLie()));
    EXPECT_TRUE(C.Activer(MasqueTcp));
    // The number comes from the server's message and is not counted as in Connecter; until it
    // arrives it is 0 and no record can be looked up.
    EXPECT_TRUE(Attendre([&] { return C.TcpClient().IdentConnexion() != 0; }));
    const int32_t Ident = C.TcpClient().IdentConnexion();
    TypeClient& Enr = Enregistrement(Ident);
    Enr.StatutConnexion = AutoriseModif;
    Enr.CodeUtilisateur = Code;
    Enr.GenreProcess = GP_Client;
    EXPECT_TRUE(Serveur->TcpServeur()->EcrireInfosClient(Ident, Chiffre, Chiffre));
    // The client's own end keeps its keys under number 0; both ends must have them before the next
    // message.
    EXPECT_TRUE(C.TcpClient().EcrireInfosClient(0, Chiffre, Chiffre));
    // Three blocks, so the content does not fit in one. The filling is the first letter of the
    // user's code, A or D, which makes the two bases differ.
    C.Contenu = Octets(3 * TailleBlocStream, static_cast<uint8_t>(Code[0]));
    return C;
  };
  TClientTeleversant& Detenteur = Ouvrir("AAA");
  TClientTeleversant& Autre = Ouvrir("DDD");
  std::vector<std::pair<uint8_t, Octets>> Lus;
  Serveur->SurLireStream = [&](TVxClientServeur&, Octets* Stream, uint8_t Genre, std::string_view) {
    Lus.emplace_back(Genre, *Stream);
    return true;
  };
  int Finis = 0;
  // Adds 1 when a transfer reaches its full size; a size of 0 is not counted as finished.
  Serveur->SurProgressionStream = [&](TVxClientServeur&, uint8_t, uint32_t Position, uint32_t Taille) {
    Finis += Taille != 0 && Position == Taille;
  };
  ASSERT_TRUE(Detenteur.Envoyer(CM_DEMANDER_MODE_EXCLUSIF, Octets(TailleDemanderModeExclusif, 0)));
  ASSERT_TRUE(Attendre([&] { return Serveur->ModeExclusif(); }));
  const auto Televerser = [&](TClientTeleversant& C) {
    const int Avant = Finis;
    ASSERT_TRUE(C.Envoyer(CM_SAUVER_STREAM, {StreamBase}));
    // The end of the transfer is reported for a base that will be dropped as well. So an empty Lus
    // afterwards means that it arrived and was refused, not that it is still on its way.
    ASSERT_TRUE(Attendre([&] { return Finis > Avant; }));
  };

  // An ASSERT inside the lambda leaves only the lambda; this wrapper makes such a failure stop the
  // test.
  ASSERT_NO_FATAL_FAILURE(Televerser(Autre));
  EXPECT_TRUE(Lus.empty());
  EXPECT_FALSE(Serveur->BaseRecue());
  ASSERT_NO_FATAL_FAILURE(Televerser(Detenteur));
  ASSERT_EQ(Lus.size(), 1u);
  EXPECT_EQ(Lus[0].first, StreamBase);
  EXPECT_EQ(Lus[0].second, Detenteur.Contenu);
  EXPECT_TRUE(Serveur->BaseRecue());
  Serveur->SurLireStream = nullptr;  // Lus goes before the server
  Serveur->SurProgressionStream = nullptr;
}

TEST_F(VxServeurDonnees, ReleasingWithABaseLocksTheOthersUntilTheyTakeIt) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  Loguer(A, 1, "AAA");
  Loguer(B, 2, "DDD");
  A.Envoyer(CM_DEMANDER_MODE_EXCLUSIF, Octets(TailleDemanderModeExclusif, 0));
  ASSERT_TRUE(Attendre([&] { return A.Dernier(CM_REPONDRE_DEM_MODE_EXCLUSIF); }));
  A.Envoyer(CM_QUITTER_MODE_EXCLUSIF, {1, 0});
  ASSERT_TRUE(Attendre([&] { return A.Dernier(CM_REPONDRE_LIB_MODE_EXCLUSIF); }));
  // No stream was sent in this test: the first byte of the release, 1, is enough to mark a base as
  // received.
  EXPECT_TRUE(Serveur->BaseRecue());
  // The reverse of a release without a base: the holder has the new base already, and it is the
  // others that must fetch it.
  EXPECT_FALSE(Enregistrement(1).VerrouModeExclusifClient);
  EXPECT_TRUE(Enregistrement(2).VerrouModeExclusifClient);

  // The wrong sizes are left alone.
  A.Envoyer(CM_QUITTER_MODE_EXCLUSIF, {1});
  A.Envoyer(CM_DEMANDER_MODE_EXCLUSIF, {0});
  Synchroniser(A);
  // Still the single answer from before. A message of the wrong size is ignored and not even
  // refused, and the marker shows that both had been read.
  EXPECT_EQ(A.Nombre(CM_REPONDRE_LIB_MODE_EXCLUSIF), 1u);
  EXPECT_EQ(A.Nombre(CM_REPONDRE_DEM_MODE_EXCLUSIF), 1u);
}

// --- Connections and the controller ---------------------------------------------------------------

TEST_F(VxServeurDonnees, WithoutAControllerAClientIsNumberedAndOneThatLeavesIsClosed) {
  // Set before the client connects, so that its record is made with this profile.
  Serveur->SetIdentProfilServeur(5);
  TClientTcpBrut& A = Connecter();
  ASSERT_TRUE(Attendre([&] { return A.Dernier(CM_ENVOYER_IDENT_CONNEXION); }));
  // Two numbers of four bytes, low byte first: 0 where there is no controller to give one, then 1,
  // the server's own number for the client.
  EXPECT_EQ(A.Dernier(CM_ENVOYER_IDENT_CONNEXION)->Donnees, (Octets{0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(Enregistrement(1).IdentProfilServeur, 5u);

  uint8_t Depart[TailleDeconnexion];
  EcrireDeconnexion({MDA_Aucun, 0.0}, Depart);
  A.Envoyer(CM_DECONNEXION, Octets(Depart, Depart + sizeof Depart));
  EXPECT_TRUE(Attendre([&] { return A.Ferme(); }));
  EXPECT_FALSE(Serveur->ClientExiste(1));
}

TEST_F(VxServeurDonnees, AClientConnectingWhileTheControllerLinkIsDownIsDroppedWithReasonThree) {
  // The link exists but is never activated: the server has a partner that is down, which is not
  // the same as having none.
  Lien = std::make_unique<TVxClient>(Boucle);
  Serveur->Partenaire = Lien.get();
  int Annonces = 0;
  Serveur->SurConnexionServeur = [&](TVxClientServeur&, int32_t, int32_t) { ++Annonces; };
  // Connecter is not used, because it waits for the server to count the client and this one is
  // dropped on arrival.
  Clients.push_back(std::make_unique<TClientTcpBrut>(Boucle, Serveur->TcpServeur()->PortLie()));
  TClientTcpBrut& A = *Clients.back();
  ASSERT_TRUE(Attendre([&] { return A.Ferme(); }));
  // The reason must have been sent before the connection was closed.
  ASSERT_NE(A.Dernier(CM_DECONNEXION), nullptr);
  EXPECT_EQ(LireDeconnexion(A.Dernier(CM_DECONNEXION)->Donnees.data()).Cause, MDA_ArretFonctionServeur);
  // A client that is dropped is never announced as connected.
  EXPECT_EQ(Annonces, 0);
}

TEST_F(VxServeurDonnees, ClientsUsersBaseChangesGoToTheControllerUnderTheirNumberThereOrAreAnsweredNo) {
  Controler();
  TClientTcpBrut& A = ConnecterRelaye(7);
  TClientTcpBrut& Dehors = Connecter();
  Loguer(A, 1, "DDD");

  // Not logged in: nothing goes, nothing answers.
  Dehors.Envoyer(CM_SUPPRIMER_UTILISATEUR, Entier(1));
  // Once the marker is back, the earlier message has been handled too, so the missing answer is
  // final.
  Synchroniser(Dehors);
  EXPECT_EQ(Dehors.Nombre(CM_REPONDRE_ORDRE_UTIL), 0u);

  // The method is named with its class because the variable of the same name already hides it
  // here.
  TypeGroupeUtilisateurs Groupe = BaseUtilisateursEssai::Groupe(10, "Modification", GGU_Modification);
  TSerializationTypeGroupeUtilisateursCrypte GroupeCode;
  CoderGroupeUtilisateurs(Groupe, GroupeCode);
  TSerializationTypeUtilisateurCrypte UtilisateurCode;
  CoderUtilisateur(Utilisateur(1, "AAA", "alice"), UtilisateurCode);
  const TypeAffectationUtilisateur Affectation = BaseUtilisateursEssai::Affectation(3, 5, 10, 1);
  const TypeProfilServeur Profil = BaseUtilisateursEssai::Profil(5, "Zeta", "7000");
  // A name field of fixed size: the length 3, the letters GRP, and zeros up to 33 bytes.
  Octets Nom(33, 0);
  Nom[0] = 3;
  Nom[1] = 'G';
  Nom[2] = 'R';
  Nom[3] = 'P';
  const struct {
    uint32_t Code;
    Octets Donnees;
  } Relais[] = {
      {CM_CREER_UTILISATEUR, {3, 'N', 'E', 'W'}},
      {CM_MODIFIER_UTILISATEUR, FormeSerialisee<TBinaryFormatter>(UtilisateurCode)},
      {CM_SUPPRIMER_UTILISATEUR, Entier(1)},
      {CM_CREER_PROFIL_UTIL, Nom},
      {CM_MODIFIER_PROFIL_UTIL, FormeSerialisee<TFormatterGroupeUtilisateursCrypte>(GroupeCode)},
      {CM_SUPPRIMER_PROFIL_UTIL, Entier(10)},
      {CM_CREER_PROFIL_SRV, Octets(Profil.Octets, Profil.Octets + TypeProfilServeur::Taille)},
      {CM_MODIFIER_PROFIL_SRV, Octets(Profil.Octets, Profil.Octets + TypeProfilServeur::Taille)},
      {CM_SUPPRIMER_PROFIL_SRV, Entier(5)},
      {CM_CREER_AFFECTATION_UTIL, Octets(Affectation.Octets, Affectation.Octets + TypeAffectationUtilisateur::Taille)},
      {CM_MODIFIER_AFFECTATION_UTIL, Octets(Affectation.Octets, Affectation.Octets + TypeAffectationUtilisateur::Taille)},
      {CM_SUPPRIMER_AFFECTATION_UTIL, Entier(3)},
  };
  for (const auto& R : Relais) {
    // Sent one at a time, each after a fresh count, so that the last message of that code is the
    // one just relayed.
    const size_t Avant = Controleur->Nombre(R.Code);
    A.Envoyer(R.Code, R.Donnees);
    ASSERT_TRUE(Attendre([&] { return Controleur->Nombre(R.Code) > Avant; })) << std::hex << R.Code;
    const auto* Recu = Controleur->Dernier(R.Code);
    // The controller knows the client as 7, while the server's own number for it is 1.
    EXPECT_EQ(Recu->Adresse.IdentConnexion, 7) << std::hex << R.Code;
    // The coded records go on coded afresh.
    if (R.Code != CM_MODIFIER_UTILISATEUR && R.Code != CM_MODIFIER_PROFIL_UTIL) {
      EXPECT_EQ(Recu->Donnees, R.Donnees) << std::hex << R.Code;
    }
  }
  // These two records are compared by what they decode to, since their bytes may differ from those
  // A sent.
  TSerializationTypeUtilisateurCrypte Relaye;
  TypeUtilisateur Ligne{};
  ASSERT_TRUE(TVxServeurDonnees::DecoderUtilisateurRecu(Controleur->Dernier(CM_MODIFIER_UTILISATEUR)->Donnees, Relaye, Ligne));
  EXPECT_EQ(Ligne.Code.Texte(), "AAA");
  EXPECT_EQ(Ligne.Login.Texte(), "alice");
  TypeGroupeUtilisateurs GroupeRelaye{};
  ASSERT_TRUE(TVxServeurDonnees::DecoderGroupeRecu(Controleur->Dernier(CM_MODIFIER_PROFIL_UTIL)->Donnees, GroupeRelaye));
  EXPECT_EQ(GroupeRelaye.Nom(), "Modification");
  EXPECT_EQ(GroupeRelaye.Numero(), 10);
  Synchroniser(A);
  EXPECT_EQ(A.Nombre(CM_REPONDRE_ORDRE_UTIL), 0u) << "the controller answers, not the server";

  // A record that cannot be read, and then the link down: answered no at once.
  A.Envoyer(CM_MODIFIER_PROFIL_UTIL, {1, 2, 3});
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_REPONDRE_ORDRE_UTIL) == 1; }));
  // The link is the controller's first connection, hence 1.
  Controleur->Couper(1);
  // The server must know that the link is down before the next request; otherwise it could still
  // try to send it on.
  ASSERT_TRUE(Attendre([&] { return !Lien->TcpActif(); }));
  A.Envoyer(CM_SUPPRIMER_UTILISATEUR, Entier(1));
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_REPONDRE_ORDRE_UTIL) == 2; }));
  // Both failures give the same five zero bytes: the record that could not be read and the link
  // that was down.
  EXPECT_EQ(Charges(A, CM_REPONDRE_ORDRE_UTIL), (std::vector<Octets>(2, Octets{0, 0, 0, 0, 0})));
}

TEST_F(VxServeurDonnees, AClientsHostRecordGoesToTheControllerUnderItsNumberThere) {
  Controler();
  TClientTcpBrut& A = ConnecterRelaye(9);
  // The link's own host record is already in this count, so only a rise shows that the client's
  // has come.
  const size_t Avant = Controleur->Nombre(CM_ENVOYER_HOST);
  TypeEnvoiHostClient Hote;
  Hote.GenreProcess = GP_Client;
  Octets Record(TailleEnvoiHostClient);
  EcrireEnvoiHostClient(Hote, Record.data());
  A.Envoyer(CM_ENVOYER_HOST, Record);
  ASSERT_TRUE(Attendre([&] { return Controleur->Nombre(CM_ENVOYER_HOST) > Avant; }));
  EXPECT_EQ(Controleur->Dernier(CM_ENVOYER_HOST)->Adresse.IdentConnexion, 9);
  // The record is passed on byte for byte; only the number in the address is changed.
  EXPECT_EQ(Controleur->Dernier(CM_ENVOYER_HOST)->Donnees, Record);
}

// --- Users-base broadcasts -------------------------------------------------------------------------

TEST_F(VxServeurDonnees, UsersBaseChangesReachTheClientsWithThePasswordsEachMaySee) {
  TClientTcpBrut& Simple = Connecter();
  TClientTcpBrut& Admin = Connecter();
  TClientTcpBrut& Dehors = Connecter();
  Loguer(Simple, 1, "AAA");
  Loguer(Admin, 2, "DDD");

  // The changes are made straight in the model, with no request running, and must still be
  // broadcast. The group and the profile come first because the assignment names them by their
  // numbers, 10 and 5.
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(10, "Modification", GGU_Modification)));
  ASSERT_TRUE(AjouterProfilServeur(Profil(5, "Zeta", "7000")));
  ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(3, 5, 10, 1)));
  // The deletion works on the current assignment, and this search is what makes number 3 current.
  ASSERT_TRUE(TrouverAffectationParNumero(3));
  ASSERT_TRUE(SupprimerAffectationUtilisateurCourante());
  TypeUtilisateur Dora = Utilisateur(2, "DDD", "dora", 1, "nouveau");
  ASSERT_TRUE(ModifierUtilisateur(Dora));
  Synchroniser(Simple);
  Synchroniser(Admin);
  Synchroniser(Dehors);

  // The kind at byte 0, the table at bytes 1 to 4, the number at bytes 5 to 8, and then the length
  // of what follows the header.
  const auto Entete = [](const Octets& O) {
    return std::vector<int32_t>{O[0], LireLE<int32_t>(O.data() + 1), LireLE<int32_t>(O.data() + 5),
                                static_cast<int32_t>(O.size() - TailleEnteteOrdreModifUtil)};
  };
  const auto Ordres = Charges(Simple, CM_ENVOYER_ORDRE_MODIF_UTIL);
  // Three creations, one deletion and one modification. The two users of SetUp were added before
  // anyone connected and are not among them.
  ASSERT_EQ(Ordres.size(), 5u);
  EXPECT_EQ(Entete(Ordres[0]), (std::vector<int32_t>{GM_Creation, GenreTableGroupesUtilisateurs, 10, 72}));
  EXPECT_EQ(Entete(Ordres[1]), (std::vector<int32_t>{GM_Creation, GenreTableProfilsServeurs, 5, 640}));
  EXPECT_EQ(Entete(Ordres[2]), (std::vector<int32_t>{GM_Creation, GenreTableAffectations, 3, 20}));
  // A deletion carries the number alone, with no record behind the header.
  EXPECT_EQ(Entete(Ordres[3]), (std::vector<int32_t>{GM_Suppression, GenreTableAffectations, 3, 0}));
  EXPECT_EQ(Entete(Ordres[4])[1], GenreTableUtilisateurs);
  EXPECT_EQ(Charges(Dehors, CM_ENVOYER_ORDRE_MODIF_UTIL).size(), 1u) << "only the profile goes to everyone";

  // Reads the user's record that follows the header and gives its password as the client would see
  // it.
  const auto MotDePasse = [](const Octets& Ordre) {
    TSerializationTypeUtilisateur Enregistrement;
    EXPECT_TRUE(LireEnregistrement<TFormatterUtilisateur>(
        std::span<const uint8_t>(Ordre).subspan(TailleEnteteOrdreModifUtil), Enregistrement));
    return Enregistrement.Ligne().MotDePasse->GetTexte();
  };
  EXPECT_EQ(MotDePasse(Ordres[4]), "") << "another's password is kept from a client that is no administrator";
  // The same change in another copy: the row is written for each receiver, and Admin, logged in as
  // dora, gets the new password.
  EXPECT_EQ(MotDePasse(Charges(Admin, CM_ENVOYER_ORDRE_MODIF_UTIL).back()), "nouveau");
}

}  // namespace

}  // namespace essai_vx_serveur_donnees
