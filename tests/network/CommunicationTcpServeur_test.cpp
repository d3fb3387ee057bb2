/*
 * Drives a TCP server end to end on a fake event loop: raw clients connect over loopback, and the
 * tests check the frames they receive, the server's client records, its send calls and the black
 * list scores. The fixture builds loop, list and server anew for each test and notes accepted and
 * freed connection numbers. Numbers start at 1 and rise with each connection, so tests name
 * connections by literal numbers and depend on the order of the connects. A test typically acts,
 * then turns the loop until a predicate holds; an absence is shown by a later marker frame or by
 * letting virtual time pass. The last part covers held and grouped sends, then the settings behind
 * the limits.
 */
#include "network/CommunicationTcpServeur.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "network/BlackListageClientServeur.h"
#include "platform/BoucleFactice.h"
#include "platform/Reglages.h"
#include "runtime/Dialogues.h"
#include "tests/network/AttenteEssai.h"
#include "runtime/ProfilProtocole.h"
#include "tests/network/ClientTcpBrut.h"
#include "tests/platform/DossierTemporaire.h"
#include "users/BaseUtilisateurs.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_communication_tcp_serveur {

namespace {

using Octets = std::vector<uint8_t>;
constexpr uint32_t Ip2 = 0x7F000002;  // 127.0.0.2
constexpr uint32_t Ip3 = 0x7F000003;
constexpr uint32_t Ip4 = 0x7F000004;

// Global because CapturerDialogue is a free function with no object to keep its lines in. SetUp
// empties it, so a test sees its own lines only.
std::vector<std::string> GLignesDialogues;
void CapturerDialogue(std::string_view Ligne) { GLignesDialogues.emplace_back(Ligne); }

// Builds the payload with which a peer announces its process kind. Genre is a raw byte cast to the
// enum, so that a test can also announce a bare number such as 200.
Octets HoteClient(uint8_t Genre, const std::string& Nom = "poste") {
  Octets Hote(TailleEnvoiHostClient);
  EcrireEnvoiHostClient({static_cast<TypeGenreProcess>(Genre), Nom, {"Client", 5, 0, 0, 0}}, Hote.data());
  return Hote;
}

// Encodes through an array of exactly the record's size; assign then replaces the vector's zeros
// with the encoded bytes.
Octets TraitementLong(uint8_t Drapeau, const std::string& Description) {
  Octets Etat(TailleEtatTraitementLong);
  uint8_t Tampon[TailleEtatTraitementLong];
  EcrireEtatTraitementLong({Drapeau, Description}, Tampon);
  Etat.assign(Tampon, Tampon + TailleEtatTraitementLong);
  return Etat;
}

// Four little-endian bytes, as the identity request carries its number: 77 becomes 4D 00 00 00.
Octets Int32(int32_t Valeur) {
  Octets Donnees(4);
  EcrireLE<int32_t>(Donnees.data(), Valeur);
  return Donnees;
}

// The server whose sockets can be made to take nothing, as a peer that stops reading does. It
// counts its send calls and keeps the bytes each socket took, by connection.
class TServeurBloquable final : public TCommunicationTcpServeur {
 public:
  using TCommunicationTcpServeur::TCommunicationTcpServeur;
  // While true, EnvoyerBrut reports a full socket and 0 bytes taken without touching the real one,
  // so the server must keep its output in its buffers.
  bool Bloque = false;
  // Counts attempts, those refused by Bloque included. Reading a connection that has sent nothing
  // creates an entry of 0, which the tests rely on when they expect no send.
  std::map<int32_t, size_t> Envois;
  // The bytes as they went to the socket, after framing and any encipherment, which allows byte
  // for byte comparison of two ways of sending.
  std::map<int32_t, Octets> Emis;

 protected:
  plateforme::TypeTransfertSocket EnvoyerBrut(TConnexionTcp& Connexion, const uint8_t* Donnees, size_t Taille) override {
    // Counted before the Bloque test, so that a refused attempt still shows.
    ++Envois[Connexion.IdentConnexion];
    if (Bloque) return {plateforme::TypeErreurSocket::Bloquant, 0};
    const auto Envoi = TCommunicationTcpServeur::EnvoyerBrut(Connexion, Donnees, Taille);
    // Only the first Envoi.Octets bytes were taken. If 60 of 100 go, 60 are kept here; keeping all
    // 100 would show the other 40 twice once a later call sends them.
    if (Envoi.Erreur == plateforme::TypeErreurSocket::Aucune)
      Emis[Connexion.IdentConnexion].insert(Emis[Connexion.IdentConnexion].end(), Donnees, Donnees + Envoi.Octets);
    return Envoi;
  }
};

// The codes a peer received, in order.
std::vector<uint32_t> Codes(const TClientTcpBrut& Client) {
  std::vector<uint32_t> R;
  for (const auto& M : Client.Recus()) R.push_back(M.Code);
  return R;
}

// Bytes zlib cannot shrink, so that a frame's size on the wire is its payload's.
Octets Aleatoires(size_t Taille, uint32_t Graine) {
  Octets R(Taille);
  // A linear congruential generator whose state wraps at 32 bits. The top byte is used because the
  // low bits of such a generator repeat quickly. A Graine of 3 gives state 3310558080 and so a
  // first byte of 197; the same Graine gives the same bytes again.
  for (uint8_t& O : R) O = static_cast<uint8_t>((Graine = Graine * 1103515245u + 12345u) >> 24);
  return R;
}

// A server on a free loopback port of the fake loop, whose clock is the network layer's; a black
// list that scores "Connexion" 1 and "EchangeDonnées" 1000 and never refuses, so each fault shows
// in the score of its address.
class CommunicationTcpServeur : public ::testing::Test {
 protected:
  void SetUp() override {
    GLignesDialogues.clear();
    FTracePrecedente = DefinirTraceDialogues(CapturerDialogue);
    FDialoguesPrecedents = EnregistrerDialogues(nullptr);
    // Set before the server is built, so that the network layer already reads the virtual clock
    // when the first connection is accepted.
    FBouclePrecedente = plateforme::DefinirBoucle(&Boucle);
    Liste.SeuilIp = 2000000000;
    Liste.DefinirCategorie("Connexion", 0, 0, 1, 0);
    Liste.DefinirCategorie(CategorieEchangeDonnees, 0, 0, 1000, 0);
    Serveur = std::make_unique<TServeurBloquable>(Boucle);
    // Puts the built-in defaults in place of whatever limits the server was constructed with, so
    // that no test depends on the settings of the machine it runs on.
    Serveur->Limites = TypeLimitesConnexions{};
    Serveur->DefinirBlackListage(&Liste);
    // Port 0 lets the system pick a free port. Clients must therefore ask PortLie() for the real
    // one.
    Serveur->PortLocal = "0";
    Serveur->AdresseLiaison = "127.0.0.1";
    // The handlers are in place before Ouvrir, so no accept goes unseen. Numbers are appended and
    // never removed, which makes back() the newest accepted peer even after others have left.
    Serveur->SurConnexionDeconnexion = [this](TCommunicationTcpServeur&, int32_t Ident, int32_t) {
      Acceptees.push_back(Ident);
    };
    Serveur->SurLiberationPair = [this](TCommunicationIp&, int32_t Ident, int32_t) { Liberees.push_back(Ident); };
    ASSERT_TRUE(Serveur->Ouvrir());
  }
  // The order matters: clients go while loop and server still exist, and the server goes before
  // the previous loop is restored, since it was built on Boucle. GoogleTest runs this even when
  // the assertion in SetUp fails, so the process-wide hooks are put back in that case too.
  void TearDown() override {
    Clients.clear();
    Serveur.reset();
    plateforme::DefinirBoucle(FBouclePrecedente);
    DefinirTraceDialogues(FTracePrecedente);
    EnregistrerDialogues(FDialoguesPrecedents);
  }

  // The result tells whether the predicate came true. Tests assert it; Connecter alone ignores it,
  // as its callers check the outcome themselves.
  bool Attendre(const std::function<bool()>& Predicat) { return AttendreSurBoucle(Boucle, Predicat); }
  // Lets bytes in flight arrive (half a second of virtual time); only for what must not come.
  void Calmer() { Boucle.PomperEtAttendre([] { return false; }, 500); }
  // Every frame the server has sent to A and B so far has been read: a marker sent after them came.
  void Synchroniser(TClientTcpBrut& A, TClientTcpBrut& B) {
    // Counted before the send, because earlier markers and the answers to CM_REQUETE_HTTP_VIDE
    // carry the same code. Only an increase proves that this marker came.
    const size_t MarquesA = A.Nombre(CM_REPONSE_HTTP_VIDE), MarquesB = B.Nombre(CM_REPONSE_HTTP_VIDE);
    Serveur->EnvoyerMessageVide({0, 0}, CM_REPONSE_HTTP_VIDE, 0);
    // The marker shares each socket with the frames before it and TCP keeps their order, so
    // nothing sent earlier can still be under way. A failed ASSERT here leaves only this helper;
    // the calling test goes on with its failure recorded.
    ASSERT_TRUE(Attendre([&] {
      return A.Nombre(CM_REPONSE_HTTP_VIDE) > MarquesA && B.Nombre(CM_REPONSE_HTTP_VIDE) > MarquesB;
    }));
  }

  // A new peer, once the server has answered its accept one way or the other.
  TClientTcpBrut& Connecter(uint32_t Source = plateforme::AdresseIpBoucle) {
    // Taken before the connect, so that the wait below sees this peer's own accept and not an
    // earlier one.
    const size_t Avant = Acceptees.size();
    // Held by pointer: the references handed to the tests stay valid when a later connect makes
    // the vector grow.
    Clients.push_back(std::make_unique<TClientTcpBrut>(Boucle, Serveur->PortLie(), Source));
    TClientTcpBrut& Client = *Clients.back();
    // A refused peer closes without adding to Acceptees, so after a refusal Acceptees.back() still
    // names an earlier connection.
    Attendre([&] { return Acceptees.size() > Avant || Client.Ferme(); });
    return Client;
  }
  // Looks a connection up by making it the server's current record, so each call moves that
  // cursor. The pointer leads to the live record, which goes away with the connection; tests look
  // it up again instead of keeping it, and read null as "freed".
  TypeClient* Enregistrement(int32_t Ident) {
    return Serveur->TrouverClient(Ident) ? Serveur->EnregistrementCourant() : nullptr;
  }
  // Marks a connection as logged in by writing its status, with no authentication exchange and no
  // keys. Ident must name a live connection, since the pointer is used unchecked.
  void Identifier(int32_t Ident) { Enregistrement(Ident)->StatutConnexion = AutoriseModif; }
  // An address without a line in the list reads as 0, so a test can take a baseline before the
  // first fault and compare differences.
  uint32_t Score(uint32_t Ip = plateforme::AdresseIpBoucle) {
    const auto* Ligne = Liste.Score(Ip);
    return Ligne ? Ligne->Score : 0;
  }

  // Loop and list are declared before the server and the clients that use them. Members are
  // destroyed in reverse order, so they outlive their users.
  plateforme::TBoucleFactice Boucle;
  TClassBlackListageClientServeur Liste;
  std::unique_ptr<TServeurBloquable> Serveur;
  std::vector<std::unique_ptr<TClientTcpBrut>> Clients;
  std::vector<int32_t> Acceptees;
  std::vector<int32_t> Liberees;

 private:
  TypeTraceDialogues FTracePrecedente = nullptr;
  IDialogues* FDialoguesPrecedents = nullptr;
  plateforme::IBoucle* FBouclePrecedente = nullptr;
};

TEST_F(CommunicationTcpServeur, AddressingModesPickTheirRecipients) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  ASSERT_EQ(Acceptees, (std::vector<int32_t>{1, 2}));
  // Only connection 1 is logged in. That is what makes the logged-in mode and the everyone mode
  // give different recipients in the table.
  Identifier(1);
  // A walk leaves the current record where it was, and goes in the order of the numbers.
  ASSERT_TRUE(Serveur->TrouverClient(2));
  std::vector<int32_t> Ordre;
  // A callback that returns false lets the walk go on to the last record, and the walk itself then
  // answers false.
  EXPECT_FALSE(Serveur->ParcourirClients([&](TypeClient& Client) {
    Ordre.push_back(Client.IdentConnexion);
    return false;
  }));
  EXPECT_EQ(Ordre, (std::vector<int32_t>{1, 2}));
  ASSERT_NE(Serveur->EnregistrementCourant(), nullptr);
  EXPECT_EQ(Serveur->EnregistrementCourant()->IdentConnexion, 2);
  struct Cas {
    TypeAdresseConnexion Adresse;
    size_t VersA, VersB;
  };
  // Each address is a connection number and a mode. The same number changes meaning with the mode:
  // {1, 0} leaves connection 1 out and reaches B alone, {2, 2} reaches connection 2 alone.
  const Cas Table[] = {
      {{0, 1}, 1, 0},  // logged-in connections only
      {{0, 0}, 1, 1},  // every connection
      {{1, 0}, 0, 1},  // every connection but 1
      {{1, 1}, 0, 0},  // logged in but 1: nobody
      {{2, 2}, 0, 1},  // that connection
      {{9, 2}, 0, 0},  // an unknown number: nobody
      {{0, 5}, 0, 0},  // mode 5 and above: nobody
  };
  for (const Cas& C : Table) {
    // All cases share the two clients, so each one looks at the increase over the counts it found.
    const size_t AvantA = A.Nombre(CM_FIN_REQUETE), AvantB = B.Nombre(CM_FIN_REQUETE);
    Serveur->EnvoyerMessageVide(C.Adresse, CM_FIN_REQUETE, 0);
    // Several cases expect no frame, and nothing can be awaited for those. Once the marker has
    // arrived, an unchanged count means that the frame was not sent to that client.
    Synchroniser(A, B);
    EXPECT_EQ(A.Nombre(CM_FIN_REQUETE) - AvantA, C.VersA) << int(C.Adresse.IdentConnexion) << "/" << int(C.Adresse.ModeAdressage);
    EXPECT_EQ(B.Nombre(CM_FIN_REQUETE) - AvantB, C.VersB) << int(C.Adresse.IdentConnexion) << "/" << int(C.Adresse.ModeAdressage);
  }
}

TEST_F(CommunicationTcpServeur, SecondaryConnectionRidesOnItsPrimary) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  // Not logged in: no logical connection.
  A.Envoyer(CM_DEMANDER_IDENT_CONNEXION, Int32(77));
  // No refusal is expected in return, so virtual time passes before the counts are read; read at
  // once they would prove nothing.
  Calmer();
  EXPECT_EQ(Serveur->NombreClients(), 2u);
  EXPECT_EQ(A.Nombre(CM_ENVOYER_IDENT_CONNEXION), 0u);

  Identifier(1);
  A.Envoyer(CM_DEMANDER_IDENT_CONNEXION, Int32(77));
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_ENVOYER_IDENT_CONNEXION) == 1; }));
  const Octets& Reponse = A.Dernier(CM_ENVOYER_IDENT_CONNEXION)->Donnees;
  EXPECT_EQ(LireLE<int32_t>(Reponse.data()), 77);
  // The answer holds two little-endian numbers: the requester's own, echoed so that it can match
  // answer to request, then the number given to the new connection.
  const int32_t Secondaire = LireLE<int32_t>(Reponse.data() + 4);
  // Secondaries draw from the same sequence as sockets: A took 1, B took 2, so the next is 3.
  EXPECT_EQ(Secondaire, 3);
  ASSERT_NE(Enregistrement(Secondaire), nullptr);
  EXPECT_EQ(Enregistrement(Secondaire)->IdentPrincipal, 1);
  EXPECT_EQ(Enregistrement(Secondaire)->ConnexionPrincipale, 1);

  // Its frames leave on the primary's socket under the primary's emission key.
  ASSERT_TRUE(Serveur->EcrireInfosClient(1, {ModeConnexionChiffre, "clef-de-A"}, {ModeConnexionClair, ""}));
  // The server's emission is the client's reception. Only that direction was keyed, so the
  // client's own emission stays in clear.
  A.Reception = {ModeConnexionChiffre, "clef-de-A"};
  Serveur->EnvoyerReconnexion(Secondaire);
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_RECONNEXION) == 1; }));
  // The frame names the secondary as its sender although it came over the primary's socket; this
  // is how the client tells the two apart.
  EXPECT_EQ(A.Dernier(CM_RECONNEXION)->AdresseEmetteur.IdentConnexion, Secondaire);
  Calmer();
  EXPECT_EQ(B.Nombre(CM_RECONNEXION), 0u);

  // The primary closing takes its secondary with it, with one peer-freed event.
  Serveur->DeconnecterIdent(1, 0, 0);
  // One event, for the primary. The secondary's record goes too, but without an event of its own.
  EXPECT_EQ(Liberees, std::vector<int32_t>{1});
  EXPECT_EQ(Serveur->NombreClients(), 1u);
  EXPECT_EQ(Enregistrement(Secondaire), nullptr);
  ASSERT_TRUE(Attendre([&] { return A.Ferme(); }));
}

// A logical connection leaving keeps its socket: the frames that came with the notice are handled
// at once, not when the socket next brings data (which may never come). A primary's notice still
// stops the reading.
TEST_F(CommunicationTcpServeur, FramesBehindASecondaryLeavingAreHandledAtOnce) {
  TClientTcpBrut& A = Connecter();
  Identifier(1);
  A.Envoyer(CM_DEMANDER_IDENT_CONNEXION, Int32(77));
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_ENVOYER_IDENT_CONNEXION) == 1; }));
  const int32_t Secondaire = LireLE<int32_t>(A.Dernier(CM_ENVOYER_IDENT_CONNEXION)->Donnees.data() + 4);
  // Notes which connection each logout names, to tell the secondary's departure from one of the
  // whole socket.
  std::vector<int32_t> Partis;
  Serveur->OnDeconnexionApplicatif = [&](TCommunicationTcp&, const TypeAdresseConnexion& Emetteur, uint8_t,
                                         double) { Partis.push_back(Emetteur.IdentConnexion); };
  // Both frames are in before the server reads: one batch.
  A.Envoyer(CM_DECONNEXION, Octets(TailleDeconnexion), {Secondaire, 2});
  // Queued behind the logout on the same socket. Nothing more is sent after it, so its answer can
  // only come if the server goes on with what it has already read.
  A.Envoyer(CM_DEMANDER_INFOS_VERSION);
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_ENVOYER_INFOS_VERSION) == 1; }));
  EXPECT_EQ(Partis, std::vector<int32_t>{Secondaire});
  EXPECT_FALSE(A.Ferme());
}

// The header's number is a claim that the server checks against the socket. It must be 0, the
// socket's own connection or a secondary opened on that socket; otherwise the frame is dropped and
// the address is scored.
TEST_F(CommunicationTcpServeur, SenderIsTheSocketNotTheHeader) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  Identifier(1);
  A.Envoyer(CM_DEMANDER_IDENT_CONNEXION, Int32(5));
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_ENVOYER_IDENT_CONNEXION) == 1; }));
  // Taken after the connects, so that only the faults of the table show in the difference.
  const uint32_t ScoreAvant = Score();
  struct Cas {
    TClientTcpBrut* Pair;
    int32_t Ident;
    bool Pris;
  };
  // At this point A is 1, B is 2 and A's secondary is 3, hence 3 is refused from B and taken from
  // A.
  const Cas Table[] = {
      {&B, 0, true},   // 0 reads as the socket's own connection
      {&B, 2, true},   // its own number
      {&B, 1, false},  // another socket's connection
      {&B, 3, false},  // another socket's secondary
      {&B, 42, false}, // nobody's
      {&A, 3, true},   // its own secondary
  };
  uint32_t Fautes = 0;
  for (const Cas& C : Table) {
    const size_t AvantA = A.Nombre(CM_REPONSE_HTTP_VIDE), AvantB = B.Nombre(CM_REPONSE_HTTP_VIDE);
    C.Pair->Envoyer(CM_REQUETE_HTTP_VIDE, {}, {C.Ident, 2});
    // The server handles a socket's frames in order: once the version asked after it is back, the
    // request above was handled.
    const size_t Versions = C.Pair->Nombre(CM_ENVOYER_INFOS_VERSION);
    C.Pair->Envoyer(CM_DEMANDER_INFOS_VERSION);
    ASSERT_TRUE(Attendre([&] { return C.Pair->Nombre(CM_ENVOYER_INFOS_VERSION) > Versions; }));
    Synchroniser(A, B);
    // Each got the marker; the answer, when the request was taken, went to its sender only.
    const size_t Recus = A.Nombre(CM_REPONSE_HTTP_VIDE) - AvantA - 1 + B.Nombre(CM_REPONSE_HTTP_VIDE) - AvantB - 1;
    // Worked out: for a request that was taken, its sender gained the answer and the marker, the
    // other client the marker alone, so (2 - 1) + (1 - 1) = 1. For a refused one both gained the
    // marker only, which gives 0.
    EXPECT_EQ(Recus, C.Pris ? 1u : 0u) << C.Ident;
    if (C.Pris) {
      EXPECT_EQ(C.Pair->Nombre(CM_REPONSE_HTTP_VIDE), (C.Pair == &A ? AvantA : AvantB) + 2) << C.Ident;
    }
    Fautes += !C.Pris;
  }
  // Three cases are refused (1, 3 and 42 from B), which makes 3000 at 1000 a fault. All the
  // clients share one address, so their faults add up in one score.
  EXPECT_EQ(Score() - ScoreAvant, 1000 * Fautes);
  // A spoofed logout never reaches the connection it names.
  int Deconnexions = 0;
  Serveur->OnDeconnexionApplicatif = [&](TCommunicationTcp&, const TypeAdresseConnexion&, uint8_t, double) {
    ++Deconnexions;
  };
  // B names A's connection in its logout. Were the header believed, any peer could end another's
  // session.
  B.Envoyer(CM_DECONNEXION, Octets(TailleDeconnexion), {1, 2});
  Calmer();
  EXPECT_EQ(Deconnexions, 0);
  EXPECT_NE(Enregistrement(1), nullptr);
}

// An admitted kind gets the server's host record back and has its kind and name stored. A refused
// kind gets a disconnect notice with its cause, then the socket is closed and the record freed.
TEST_F(CommunicationTcpServeur, HostRecordsByProcessKind) {
  struct Cas {
    uint8_t Genre;
    bool Admis;
  };
  const Cas Table[] = {
      {GP_Client, true},      {GP_Serveur, true}, {GP_ServeurHttp, true}, {GP_Relais, true},
      {GP_ServiceWeb, true},  {GP_Controleur, false}, {GP_Inconnu, false}, {200, false},
  };
  for (const Cas& C : Table) {
    TClientTcpBrut& Pair = Connecter();
    const int32_t Ident = Acceptees.back();
    // The 31-character name must come back whole in the record, which shows that it is not cut on
    // the way.
    Pair.Envoyer(CM_ENVOYER_HOST, HoteClient(C.Genre, std::string(31, 'n')));
    if (C.Admis) {
      ASSERT_TRUE(Attendre([&] { return Pair.Nombre(CM_ENVOYER_HOST) == 1; })) << int(C.Genre);
      EXPECT_EQ(Pair.Dernier(CM_ENVOYER_HOST)->Donnees.size(), TailleEnvoiHostServeur);
      ASSERT_NE(Enregistrement(Ident), nullptr);
      EXPECT_EQ(Enregistrement(Ident)->GenreProcess, C.Genre);
      EXPECT_EQ(Enregistrement(Ident)->NomHote, std::string(31, 'n'));
    } else {
      // The close follows the notice in the stream, so once it is seen the notice has been read
      // and can be counted.
      ASSERT_TRUE(Attendre([&] { return Pair.Ferme(); })) << int(C.Genre);
      ASSERT_EQ(Pair.Nombre(CM_DECONNEXION), 1u);
      EXPECT_EQ(Pair.Dernier(CM_DECONNEXION)->Donnees[0], MDA_AdresseIpInterditeACeTypeDeClient);
      EXPECT_EQ(Pair.Nombre(CM_ENVOYER_HOST), 0u);
      EXPECT_EQ(Enregistrement(Ident), nullptr);
    }
  }
  // Only the 305-byte client record is taken.
  TClientTcpBrut& Pair = Connecter();
  Pair.Envoyer(CM_ENVOYER_HOST, Octets(TailleEnvoiHostServeur, 0));
  Calmer();
  // The kind keeps the value it had before any announcement. A record of the wrong size is ignored
  // and does not cost the peer its connection.
  EXPECT_EQ(Enregistrement(Acceptees.back())->GenreProcess, GP_Inconnu);
  EXPECT_FALSE(Pair.Ferme());
}

// Connections 1 and 2 are logged in, 3 is not. The sender gets a one-byte answer, 1 when the
// notice is taken and 0 when it is not; the other logged-in connections get the change itself.
TEST_F(CommunicationTcpServeur, LongOperationNoticeIsTakenOnceAndOnlyFromLoggedIn) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  TClientTcpBrut& C = Connecter();
  Identifier(1);
  Identifier(2);
  // A peer that is not logged in gets no answer at all, not even a 0.
  C.Envoyer(CM_ENVOYER_TRAITEMENT_LONG, TraitementLong(1, "intrus"));
  Calmer();
  EXPECT_EQ(Serveur->TraitementLongEnCours(), 0);
  EXPECT_EQ(C.Nombre(CM_REPONDRE_TRAITEMENT_LONG), 0u);

  A.Envoyer(CM_ENVOYER_TRAITEMENT_LONG, TraitementLong(1, "Calcul"));
  ASSERT_TRUE(Attendre([&] { return B.Nombre(CM_TRAITEMENT_LONG_MODIFIE) == 1; }));
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_REPONDRE_TRAITEMENT_LONG) == 1; }));
  EXPECT_EQ(A.Dernier(CM_REPONDRE_TRAITEMENT_LONG)->Donnees, Octets{1});
  EXPECT_EQ(LireEtatTraitementLong(B.Dernier(CM_TRAITEMENT_LONG_MODIFIE)->Donnees.data()).Description, "Calcul");
  EXPECT_EQ(Serveur->TraitementLongEnCours(), 1);

  // The same notice while the first is still running: it is answered with 0 and must not be
  // broadcast again.
  A.Envoyer(CM_ENVOYER_TRAITEMENT_LONG, TraitementLong(1, "Calcul"));
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_REPONDRE_TRAITEMENT_LONG) == 2; }));
  EXPECT_EQ(A.Dernier(CM_REPONDRE_TRAITEMENT_LONG)->Donnees, Octets{0});
  Calmer();
  EXPECT_EQ(B.Nombre(CM_TRAITEMENT_LONG_MODIFIE), 1u);
  // A sent the notice and has its own answer instead of the broadcast; C is left out because it is
  // not logged in.
  EXPECT_EQ(A.Nombre(CM_TRAITEMENT_LONG_MODIFIE), 0u);
  EXPECT_EQ(C.Nombre(CM_TRAITEMENT_LONG_MODIFIE), 0u);
}

// The exclusive mode belongs to the connection that took it. When that connection goes, the server
// must end the mode itself, or nobody would be left to release it.
TEST_F(CommunicationTcpServeur, ExclusiveHolderLeavingEndsTheExclusiveMode) {
  Connecter();
  TClientTcpBrut& B = Connecter();
  Identifier(1);
  Identifier(2);
  std::vector<bool> Changements;
  Serveur->OnChangementModeExclusif = [&](TCommunicationTcp&, bool Valeur, TypeGenreProcess Genre, int32_t, bool,
                                          uint8_t, int32_t, const std::string&) {
    // Keeps the changes signalled for the kind GP_Serveur only; the event may carry other kinds,
    // which would blur the expected true then false.
    if (Genre == GP_Serveur) Changements.push_back(Valeur);
  };
  ASSERT_TRUE(Serveur->ChangerModeExclusif(true, GP_Client, 1));
  EXPECT_TRUE(Serveur->ModeExclusif());
  ASSERT_TRUE(Attendre([&] { return B.Nombre(CM_MODE_EXCLUSIF_MODIFIE) == 1; }));
  EXPECT_EQ(LireModeExclusifModifie(B.Dernier(CM_MODE_EXCLUSIF_MODIFIE)->Donnees.data()).Valeur, true);

  // The holder leaves without having given the mode back. The server drops the mode, raises the
  // event with false and tells B, in a frame whose kind is GP_Serveur and not the holder's.
  Serveur->DeconnecterIdent(1, 0, 0);
  EXPECT_FALSE(Serveur->ModeExclusif());
  EXPECT_EQ(Changements, (std::vector<bool>{true, false}));
  ASSERT_TRUE(Attendre([&] { return B.Nombre(CM_MODE_EXCLUSIF_MODIFIE) == 2; }));
  const TypeModeExclusifModifie Fin = LireModeExclusifModifie(B.Dernier(CM_MODE_EXCLUSIF_MODIFIE)->Donnees.data());
  EXPECT_EQ(Fin.Genre, GP_Serveur);
  EXPECT_FALSE(Fin.Valeur);
}

// The lock is kept as a flag on each client connection, and the server counts as locked while at
// least one flag is set.
TEST_F(CommunicationTcpServeur, ClientLocksFollowLoggedInClientConnections) {
  Connecter();
  TClientTcpBrut& B = Connecter();
  Connecter();
  for (int32_t Ident : {1, 2, 3}) {
    // The kind is written directly, in place of a host record exchange, because the client lock
    // looks for connections of this kind.
    Enregistrement(Ident)->GenreProcess = GP_Client;
  }
  Identifier(1);
  Identifier(2);  // 3 stays not logged in
  // Number 0 names no single connection: the lock goes to every logged-in client, here 1 and 2.
  // Connection 3 has the right kind but is not logged in.
  EXPECT_TRUE(Serveur->ChangerVerrouModeExclusif(true, GP_Client, 0));
  EXPECT_TRUE(Enregistrement(1)->VerrouModeExclusifClient);
  EXPECT_TRUE(Enregistrement(2)->VerrouModeExclusifClient);
  EXPECT_FALSE(Enregistrement(3)->VerrouModeExclusifClient);
  EXPECT_TRUE(Serveur->VerrouModeExclusif());
  // Locked: no client takes the exclusive mode.
  EXPECT_FALSE(Serveur->ChangerModeExclusif(true, GP_Client, 1));
  // Releases the flag of connection 1 only. The server stays locked until the last flag, that of
  // 2, is cleared as well.
  EXPECT_TRUE(Serveur->ChangerVerrouModeExclusif(false, GP_Client, 1));
  EXPECT_TRUE(Serveur->VerrouModeExclusif());  // 2 still locks
  EXPECT_TRUE(Serveur->ChangerVerrouModeExclusif(false, GP_Client, 2));
  EXPECT_FALSE(Serveur->VerrouModeExclusif());
  // A lower bound: the test requires that B hears of the changes, not one exact number of notices.
  ASSERT_TRUE(Attendre([&] { return B.Nombre(CM_VERROU_MODE_EXCLUSIF_MODIFIE) >= 2; }));
}

TEST_F(CommunicationTcpServeur, LoginDeadlineOnTheVirtualClock) {
  Connecter();
  // Read right after the first accept and before the second connect, which may itself move the
  // virtual clock.
  const uint64_t Accept = Boucle.Millisecondes();
  Connecter();
  Identifier(2);
  // Brings the clock to one millisecond before the deadline whatever time has passed since. With a
  // delay of 1000, an accept at 50 and the clock at 60, it advances 989 to 1049; the next step of
  // 1 reaches 1050 and the connection goes.
  Boucle.Avancer(Accept + Serveur->Limites.DelaiLoginMs - 1 - Boucle.Millisecondes());
  EXPECT_EQ(Serveur->NombreClients(), 2u);
  Boucle.Avancer(1);
  EXPECT_EQ(Enregistrement(1), nullptr);
  EXPECT_NE(Enregistrement(2), nullptr);
  ASSERT_TRUE(Attendre([&] { return Clients[0]->Ferme(); }));
  // Well past any deadline: a logged-in connection no longer has one, however long it stays idle.
  Boucle.Avancer(10 * Serveur->Limites.DelaiLoginMs);
  EXPECT_NE(Enregistrement(2), nullptr);
  EXPECT_FALSE(Clients[1]->Ferme());
}

// The wait runs only while part of a frame sits in the input buffer, and each arrival restarts it.
// It holds for logged-in connections too.
TEST_F(CommunicationTcpServeur, StartedFrameThatStallsIsDropped) {
  TClientTcpBrut& A = Connecter();
  Identifier(1);
  // Waits until the server has read exactly this many bytes. Without it the clock could be moved
  // before the bytes arrive and before the wait has started. The record is looked up on every turn
  // because it may be freed meanwhile.
  const auto Recus = [&](size_t Taille) {
    return Attendre([&] { return Enregistrement(1) && Enregistrement(1)->TamponEntree.Taille() == Taille; });
  };
  const Octets Trame = A.Trame(CM_REQUETE_HTTP_VIDE, {});
  // Three bytes are less than a whole frame, so they stay in the buffer.
  A.EnvoyerOctets(Octets(Trame.begin(), Trame.begin() + 3));
  ASSERT_TRUE(Recus(3));
  Boucle.Avancer(Serveur->Limites.DelaiTrameMs - 1);
  ASSERT_NE(Enregistrement(1), nullptr);
  // A byte restarts the wait; the frame completed stops it.
  A.EnvoyerOctets(Octets(Trame.begin() + 3, Trame.begin() + 4));
  ASSERT_TRUE(Recus(4));
  // Almost two delays have now passed since the first byte. The connection survives only because
  // the fourth byte restarted the wait.
  Boucle.Avancer(Serveur->Limites.DelaiTrameMs - 1);
  ASSERT_NE(Enregistrement(1), nullptr);
  A.EnvoyerOctets(Octets(Trame.begin() + 4, Trame.end()));
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_REPONSE_HTTP_VIDE) == 1; }));
  // The buffer is empty after the completed frame, so no wait is running and silence costs
  // nothing.
  Boucle.Avancer(10 * Serveur->Limites.DelaiTrameMs);
  ASSERT_NE(Enregistrement(1), nullptr);

  A.EnvoyerOctets(Octets(Trame.begin(), Trame.begin() + 3));
  ASSERT_TRUE(Recus(3));
  // The full delay this time, with no byte in between: being logged in does not save the
  // connection.
  Boucle.Avancer(Serveur->Limites.DelaiTrameMs);
  EXPECT_EQ(Enregistrement(1), nullptr);
  ASSERT_TRUE(Attendre([&] { return A.Ferme(); }));
}

// Relies on the default limit of 16 waiting connections an address. The limit counts only those
// not yet logged in.
TEST_F(CommunicationTcpServeur, SeventeenthConnectionOfOneAddressIsRefused) {
  for (int n = 0; n < 16; ++n) Connecter(Ip2);
  EXPECT_EQ(Serveur->NombreClients(), 16u);
  const uint32_t ScoreAvant = Score(Ip2);
  TClientTcpBrut& Dix7 = Connecter(Ip2);
  ASSERT_TRUE(Attendre([&] { return Dix7.Ferme(); }));
  EXPECT_EQ(Serveur->NombreClients(), 16u);
  // A refusal costs its address a single point, under the category "Connexion", against 1000 for a
  // protocol fault.
  EXPECT_EQ(Score(Ip2) - ScoreAvant, 1u);
  // Another address is still let in, and so is this one once one of its own has logged in.
  Connecter(Ip3);
  EXPECT_EQ(Serveur->NombreClients(), 17u);
  // With 1 logged in, 15 of this address still wait, so one more is within the limit. The total is
  // then 16 + 1 + 1 = 18.
  Identifier(1);
  TClientTcpBrut& Encore = Connecter(Ip2);
  Calmer();
  EXPECT_FALSE(Encore.Ferme());
  EXPECT_EQ(Serveur->NombreClients(), 18u);
}

TEST_F(CommunicationTcpServeur, GlobalCapEvictsFromTheAddressHoldingTheMost) {
  // With four waiting places: 1 is on Ip2 and 2, 3, 4 on Ip3, which fills them. Connection 5
  // pushes out 2, leaving Ip3 with 3, 4, 5; then 6 pushes out 3 and 7 pushes out 4. Connection 1,
  // the oldest of all, stays because its address holds only one place.
  Serveur->Limites.NonIdentifieesMax = 4;
  Connecter(Ip2);  // 1: a lone address
  Connecter(Ip3);  // 2, 3, 4
  Connecter(Ip3);
  Connecter(Ip3);
  Connecter(Ip3);  // 5: at the cap, the oldest of 127.0.0.3 goes
  EXPECT_EQ(Enregistrement(2), nullptr);
  Connecter(Ip4);  // 6: again from 127.0.0.3
  EXPECT_EQ(Enregistrement(3), nullptr);
  Connecter(Ip4);  // 7: 127.0.0.3 still holds the most
  EXPECT_EQ(Enregistrement(4), nullptr);
  EXPECT_NE(Enregistrement(1), nullptr);
  EXPECT_EQ(Serveur->NombreClients(), 4u);
  EXPECT_EQ(Liberees, (std::vector<int32_t>{2, 3, 4}));
  // Clients is indexed from 0 and numbers start at 1, so Clients[1] is connection 2, the first to
  // be evicted.
  ASSERT_TRUE(Attendre([&] { return Clients[1]->Ferme(); }));
  EXPECT_FALSE(Clients[0]->Ferme());
}

TEST_F(CommunicationTcpServeur, GlobalCapEvictsThoseThatNeverSpokeFirst) {
  // With three places, having sent a valid request outweighs both age and address. Connection 1
  // spoke, so 2, 3 and 4, all silent, go before it, in the order of their age.
  Serveur->Limites.NonIdentifieesMax = 3;
  TClientTcpBrut& Parleur = Connecter(Ip3);  // 1: oldest, but speaks the protocol
  Parleur.Envoyer(CM_DEMANDER_INFOS_VERSION);
  ASSERT_TRUE(Attendre([&] { return Parleur.Nombre(CM_ENVOYER_INFOS_VERSION) == 1; }));
  Connecter(Ip3);  // 2, 3: silent
  Connecter(Ip2);
  Connecter(Ip2);  // 4: at the cap; 127.0.0.3 holds the most, yet its silent one goes
  EXPECT_EQ(Enregistrement(2), nullptr);
  Connecter(Ip4);  // 5, 6: the oldest silent ones go, whatever their address
  Connecter(Ip4);
  EXPECT_EQ(Liberees, (std::vector<int32_t>{2, 3, 4}));
  EXPECT_NE(Enregistrement(1), nullptr);
  // Once all that wait spoke, the oldest of the address holding the most goes again.
  for (size_t k : {4u, 5u}) {
    // Index k is connection k + 1, so 5 and 6 speak here. With 1 they are all that wait, and no
    // silent one is left to prefer.
    Clients[k]->Envoyer(CM_DEMANDER_INFOS_VERSION);
    ASSERT_TRUE(Attendre([&] { return Clients[k]->Nombre(CM_ENVOYER_INFOS_VERSION) == 1; }));
  }
  // Ip4 holds two places (5 and 6) and Ip3 one, so the older of the two on Ip4 goes.
  Connecter(Ip2);  // 7: 127.0.0.4 holds the most now
  EXPECT_EQ(Enregistrement(5), nullptr);
  EXPECT_NE(Enregistrement(1), nullptr);
  EXPECT_FALSE(Parleur.Ferme());
}

TEST_F(CommunicationTcpServeur, ConnectionCapCountsSecondaries) {
  // A's socket and two secondaries make three. The third request gets no answer, and a new socket
  // is then turned away as well, since both kinds draw on the same cap.
  Serveur->Limites.ConnexionsMax = 3;
  TClientTcpBrut& A = Connecter();
  Identifier(1);
  A.Envoyer(CM_DEMANDER_IDENT_CONNEXION, Int32(1));
  A.Envoyer(CM_DEMANDER_IDENT_CONNEXION, Int32(2));
  A.Envoyer(CM_DEMANDER_IDENT_CONNEXION, Int32(3));
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_ENVOYER_IDENT_CONNEXION) == 2; }));
  // Leaves time for a third answer, which must not come; the wait above would be satisfied by the
  // first two.
  Calmer();
  EXPECT_EQ(A.Nombre(CM_ENVOYER_IDENT_CONNEXION), 2u);
  EXPECT_EQ(Serveur->NombreClients(), 3u);
  TClientTcpBrut& B = Connecter();
  ASSERT_TRUE(Attendre([&] { return B.Ferme(); }));
}

// The smaller frame limit holds until both directions are keyed. Logging in alone does not lift
// it: A is logged in but in clear, and the same request that closes A is executed for B.
TEST_F(CommunicationTcpServeur, FrameSizeBeforeAndAfterAuthentication) {
  // Incompressible data: the body is the size of the payload.
  Octets Gros(65 * 1024);
  uint32_t Graine = 99;
  for (uint8_t& O : Gros) O = static_cast<uint8_t>((Graine = Graine * 1103515245u + 12345u) >> 24);
  std::vector<uint32_t> Requetes;
  // Allows every request, so that size and keys alone decide the outcome.
  Serveur->SurTraitementRequeteAutorise = [](TCommunicationTcpServeur&, int32_t, uint32_t) { return true; };
  Serveur->ExecuterRequete = [&](TCommunicationTcp&, const TypeAdresseConnexion&, uint32_t Code, int32_t,
                                 std::span<const uint8_t> Donnees) {
    // Comparing the size also shows that the payload of 66560 bytes came through whole.
    if (Donnees.size() == Gros.size()) Requetes.push_back(Code);
  };
  const Octets Requete = [&] {
    std::vector<uint8_t> R = EcrireRequeteModification({0x80010203u, {0, 2}, 0, Gros});
    return R;
  }();

  TClientTcpBrut& A = Connecter();
  Identifier(1);
  const uint32_t ScoreAvant = Score();
  A.Envoyer(CM_ENVOYER_REQUETE, Requete);
  ASSERT_TRUE(Attendre([&] { return A.Ferme(); }));
  // One oversized frame is one exchange fault; the socket is closed and the request never reaches
  // ExecuterRequete.
  EXPECT_EQ(Score() - ScoreAvant, 1000u);
  EXPECT_TRUE(Requetes.empty());

  // Keyed both ways: the same frame is a request like any other.
  TClientTcpBrut& B = Connecter();
  const int32_t Ident = Acceptees.back();
  Identifier(Ident);
  // Emission comes first, then reception. Both ends must switch before the next frame, or it would
  // be read under the wrong mode.
  ASSERT_TRUE(Serveur->EcrireInfosClient(Ident, {ModeConnexionChiffre, "k"}, {ModeConnexionChiffre, "k"}));
  B.Emission = B.Reception = {ModeConnexionChiffre, "k"};
  B.Envoyer(CM_ENVOYER_REQUETE, Requete);
  ASSERT_TRUE(Attendre([&] { return !Requetes.empty(); }));
  EXPECT_FALSE(B.Ferme());
}

// A request runs only when the server's emission and reception are both enciphered and the event
// allows it. The table breaks one or more of these conditions before it meets them all.
TEST_F(CommunicationTcpServeur, RequestsNeedBothDirectionsKeyedAndTheEvent) {
  TClientTcpBrut& A = Connecter();
  Identifier(1);
  int Executees = 0;
  bool Autorise = true;
  Serveur->SurTraitementRequeteAutorise = [&](TCommunicationTcpServeur&, int32_t, uint32_t) { return Autorise; };
  Serveur->ExecuterRequete = [&](TCommunicationTcp&, const TypeAdresseConnexion&, uint32_t, int32_t,
                                 std::span<const uint8_t>) { ++Executees; };
  struct Cas {
    uint8_t Emission, Reception;
    bool Evenement;
    bool Executee;
  };
  const Cas Table[] = {
      {ModeConnexionClair, ModeConnexionClair, true, false},
      {ModeConnexionChiffre, ModeConnexionClair, true, false},
      {ModeConnexionChiffre, ModeConnexionChiffre, false, false},
      {ModeConnexionChiffre, ModeConnexionChiffre, true, true},
  };
  const Octets Requete = EcrireRequeteModification({0x80010203u, {0, 2}, 0, Octets{1}});
  for (const Cas& C : Table) {
    Serveur->EcrireInfosClient(1, {C.Emission, "k"}, {C.Reception, "k"});
    // The two ends see the directions the other way round: what the server receives is what A
    // emits. The switch between cases is sound because each case has waited for its outcome, so no
    // frame under the former keys is still expected.
    A.Emission = {C.Reception, "k"};
    A.Reception = {C.Emission, "k"};
    Autorise = C.Evenement;
    const int Avant = Executees;
    const size_t Refus = A.Nombre(CM_REPONDRE_REQUETE);
    A.Envoyer(CM_ENVOYER_REQUETE, Requete);
    // Waits for either outcome. ExecuterRequete sends no answer in this test, so a new
    // CM_REPONDRE_REQUETE means a refusal.
    ASSERT_TRUE(Attendre([&] { return Executees > Avant || A.Nombre(CM_REPONDRE_REQUETE) > Refus; }));
    EXPECT_EQ(Executees - Avant, C.Executee ? 1 : 0);
  }
}

TEST_F(CommunicationTcpServeur, BuffersOfConnectionsNotLoggedInHaveABudget) {
  // The budget is 8192 bytes, shared by the connections that are not logged in; going over it
  // closes a connection.
  Serveur->Limites.TailleTamponsNonIdentifiees = 8 * 1024;
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  Identifier(2);
  // Started frames that announce large bodies: their bytes wait in the input buffers.
  Octets Debut = {OctetProtocole, ModeTrameClair, 0, 0xF0, 0, 0};
  Debut.resize(6 * 1024, 0x55);
  B.EnvoyerOctets(Debut);
  // A holds 4096 bytes and B 6144. Together they exceed 8192, so A staying open shows that B,
  // being logged in, is not counted.
  A.EnvoyerOctets(Octets(Debut.begin(), Debut.begin() + 4 * 1024));
  Calmer();
  EXPECT_FALSE(A.Ferme());
  // A now reaches 4096 + 4097 = 8193 bytes, one over the budget.
  A.EnvoyerOctets(Octets(4 * 1024 + 1, 0x55));
  ASSERT_TRUE(Attendre([&] { return A.Ferme(); }));
  // The logged-in connection is not counted.
  EXPECT_FALSE(B.Ferme());
  EXPECT_NE(Enregistrement(2), nullptr);
}

TEST_F(CommunicationTcpServeur, OutputWaitingForConnectionsNotLoggedInCountsToo) {
  Serveur->Limites.TailleTamponsNonIdentifiees = 8 * 1024;
  Connecter();
  Connecter();
  Identifier(2);
  Octets Texte(TailleMessageStr);
  uint32_t Graine = 7;
  for (uint8_t& O : Texte) O = static_cast<uint8_t>((Graine = Graine * 1103515245u + 12345u) >> 24);
  // From here nothing leaves, and each message stays in the output buffer of its connection. The
  // content is pseudo-random so that compression cannot keep the buffers small.
  Serveur->Bloque = true;
  // Both connections get the same load and differ only in being logged in. Once 1 has been
  // dropped, messages to its number have no recipient, and 2 goes on filling past the budget.
  for (int n = 0; n < 40; ++n) {
    Serveur->EnvoyerMessageReseau({1, 2}, CM_ENVOYER_MESSAGE, 0, Texte.data(), Texte.size());
    Serveur->EnvoyerMessageReseau({2, 2}, CM_ENVOYER_MESSAGE, 0, Texte.data(), Texte.size());
  }
  EXPECT_EQ(Enregistrement(1), nullptr);
  ASSERT_NE(Enregistrement(2), nullptr);
  EXPECT_GT(Enregistrement(2)->TamponSortie.Taille(), Serveur->Limites.TailleTamponsNonIdentifiees);
  Serveur->Bloque = false;
}

TEST_F(CommunicationTcpServeur, TransportAnswers) {
  TClientTcpBrut& A = Connecter();
  // The version: built in, or from the hook.
  A.Envoyer(CM_DEMANDER_INFOS_VERSION);
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_ENVOYER_INFOS_VERSION) == 1; }));
  EXPECT_EQ(LireVersion(A.Dernier(CM_ENVOYER_INFOS_VERSION)->Donnees.data()).Majeur,
            TCommunicationTcpServeur::VersionIntegree().Majeur);
  // The hook is installed while the connection is open and must count for the next request, so the
  // version is not fixed at connect time. The last of the numbers is the build.
  Serveur->CrochetVersionProgramme = [] { return TypeVersion{"Serveur", 7, 1, 2, 3}; };
  A.Envoyer(CM_DEMANDER_INFOS_VERSION);
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_ENVOYER_INFOS_VERSION) == 2; }));
  EXPECT_EQ(LireVersion(A.Dernier(CM_ENVOYER_INFOS_VERSION)->Donnees.data()).Build, 3u);

  // Saving a stream, the client's text: only once logged in, the text clamped to its field.
  A.Envoyer(CM_SAUVER_STREAM, Octets{StreamBase});
  std::vector<std::string> Infos;
  Serveur->SurReceptionInfosClient = [&](TCommunicationTcpServeur&, int32_t, const std::string& T) { Infos.push_back(T); };
  Octets Texte(TailleInfosClientConnecte, 'x');
  // The first byte announces a length of 255, more than the field holds. The text handed on must
  // stop at TailleMaxInfosClient and leave the length byte out.
  Texte[0] = 255;
  A.Envoyer(CM_ENVOYER_INFO_CLIENT_CONNECTE, Texte);
  Calmer();
  EXPECT_TRUE(Infos.empty());
  Identifier(1);
  A.Envoyer(CM_ENVOYER_INFO_CLIENT_CONNECTE, Texte);
  ASSERT_TRUE(Attendre([&] { return !Infos.empty(); }));
  EXPECT_EQ(Infos[0], std::string(TailleMaxInfosClient, 'x'));
  EXPECT_EQ(Enregistrement(1)->InfosClient, Infos[0]);

  // The stream request sent before login was ahead of the texts on the same socket, and the last
  // text has been handled, so a count of 0 means that the request was dropped and not merely late.
  EXPECT_EQ(A.Nombre(CM_DEMANDER_STREAM), 0u);
  // Logged in: the server asks for the stream.
  A.Envoyer(CM_SAUVER_STREAM, Octets{StreamInfosUtilisateur});
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_DEMANDER_STREAM) == 1; }));
  EXPECT_EQ(A.Dernier(CM_DEMANDER_STREAM)->Donnees, Octets{StreamInfosUtilisateur});

  // The host record on demand.
  Serveur->SurRemplirHostServeur = [](TypeEnvoiHostServeur& Hote) { Hote.NomPlanning = "Lycee"; };
  A.Envoyer(CM_DEMANDER_HOST);
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_ENVOYER_HOST) == 1; }));
  const auto Hote = LireEnvoiHostServeur(A.Dernier(CM_ENVOYER_HOST)->Donnees.data(), TailleEnvoiHostServeur);
  ASSERT_TRUE(Hote);
  EXPECT_EQ(Hote->NomPlanning, "Lycee");
  // The record gives the port really bound, not the "0" that was configured.
  EXPECT_EQ(Hote->PortTcp, Serveur->PortLie());
}

TEST_F(CommunicationTcpServeur, AnswersToKnownConnections) {
  TClientTcpBrut& A = Connecter();
  Octets Reponse(TailleReponseAuthentification, 7);
  // Number 9 was never given, and an answer to an unknown connection reports false.
  EXPECT_FALSE(Serveur->RepondreAuthentification(9, Reponse, false));
  // The last argument decides whether the answer goes out as given. With false the server replaces
  // the 16 bytes at offsets 33 to 48; with true it leaves them alone.
  ASSERT_TRUE(Serveur->RepondreAuthentification(1, Reponse, false));
  ASSERT_TRUE(Serveur->RepondreAuthentification(1, Reponse, true));
  Octets Identification(40, 9);
  EXPECT_FALSE(Serveur->RepondreIdentification(9, true, Identification));
  ASSERT_TRUE(Serveur->RepondreIdentification(1, false, Identification));
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_REPONDRE_IDENTIFICATION) == 1; }));
  ASSERT_EQ(A.Nombre(CM_REPONDRE_AUTHENTIFICATION), 2u);
  // The answers share one socket, so they come in the order sent: first the one with replaced
  // bytes, then the one kept whole.
  const Octets& Aleatoire = A.Recus()[0].Donnees;
  const Octets& Garde = A.Recus()[1].Donnees;
  EXPECT_EQ(Garde, Reponse);
  // The three checks split the answer at 33 and 49: the middle must differ from the sevens given,
  // the parts on both sides must not.
  EXPECT_NE(Octets(Aleatoire.begin() + 33, Aleatoire.begin() + 49), Octets(16, 7));
  EXPECT_EQ(Octets(Aleatoire.begin(), Aleatoire.begin() + 33), Octets(33, 7));
  EXPECT_EQ(Octets(Aleatoire.begin() + 49, Aleatoire.end()), Octets(Reponse.size() - 49, 7));
  const Octets& Refus = A.Dernier(CM_REPONDRE_IDENTIFICATION)->Donnees;
  // The result is written over the first byte, 0 for a refusal; the other 39 bytes go out as
  // given.
  EXPECT_EQ(Refus[0], 0);
  EXPECT_EQ(Octets(Refus.begin() + 1, Refus.end()), Octets(39, 9));
}

// A number must not come back after a departure, nor after the server is closed and reopened, or
// something kept under an old number could be applied to a new peer.
TEST_F(CommunicationTcpServeur, NumbersAreNeverGivenTwice) {
  Connecter();
  Serveur->DeconnecterIdent(1, 0, 0);
  Connecter();
  Serveur->Fermer(true, MDA_ArretFonctionServeur);
  EXPECT_EQ(Serveur->NombreClients(), 0u);
  // The port may differ after reopening; Connecter asks for it at each connect.
  ASSERT_TRUE(Serveur->Ouvrir());
  Connecter();
  EXPECT_EQ(Acceptees, (std::vector<int32_t>{1, 2, 3}));
  // Connection 1 was freed by its disconnect and 2 by the closing of the server, so closing raises
  // the event for whoever is still there.
  EXPECT_EQ(Liberees, (std::vector<int32_t>{1, 2}));
  ASSERT_TRUE(Attendre([&] { return Clients[1]->Ferme(); }));
  ASSERT_EQ(Clients[1]->Nombre(CM_DECONNEXION), 1u);
  EXPECT_EQ(Clients[1]->Dernier(CM_DECONNEXION)->Donnees[0], MDA_ArretFonctionServeur);
}

TEST_F(CommunicationTcpServeur, ForbiddenAddressIsToldAndClosed) {
  Liste.GererParInterdiction = true;
  // A range whose two ends are the same covers a single address.
  ASSERT_TRUE(Liste.AjouterPlage("127.0.0.3", "127.0.0.3", AdresseInderdite));
  TClientTcpBrut& A = Connecter(Ip3);
  ASSERT_TRUE(Attendre([&] { return A.Ferme(); }));
  ASSERT_EQ(A.Nombre(CM_DECONNEXION), 1u);
  EXPECT_EQ(A.Dernier(CM_DECONNEXION)->Donnees[0], MDA_AdresseIpInterdite);
  EXPECT_EQ(Serveur->NombreClients(), 0u);
}

TEST_F(CommunicationTcpServeur, AddressBlackListedWhileConnectedIsToldAndClosed) {
  TClientTcpBrut& A = Connecter();
  // The threshold is lowered only once A is in. The 300 points then reach it, so the address
  // becomes black listed while its connection is open.
  Liste.SeuilIp = 300;
  Liste.Noter(plateforme::AdresseIpBoucle, true, 300);
  ASSERT_TRUE(Liste.EstBlackListee(plateforme::AdresseIpBoucle));
  // The listing takes effect on the peer's next frame: this request is not answered but met with
  // the notice, which also carries the duration of the listing, and the close.
  A.Envoyer(CM_REQUETE_HTTP_VIDE);
  ASSERT_TRUE(Attendre([&] { return A.Ferme(); }));
  EXPECT_EQ(A.Nombre(CM_REPONSE_HTTP_VIDE), 0u);
  ASSERT_EQ(A.Nombre(CM_DECONNEXION), 1u);
  const TypeDeconnexion Deconnexion = LireDeconnexion(A.Dernier(CM_DECONNEXION)->Donnees.data());
  EXPECT_EQ(Deconnexion.Cause, MDA_AdresseIpBlacklistee);
  EXPECT_EQ(Deconnexion.Parametre, Liste.DureeBlacklistageNom);
  EXPECT_EQ(Serveur->NombreClients(), 0u);
}

TEST_F(CommunicationTcpServeur, RefusedConnectionRequestClosesTheSocket) {
  // The decision is taken from the address alone, before a number is given. That is why the peer
  // admitted afterwards still gets number 1.
  Serveur->SurRequeteConnexion = [](TCommunicationIp&, const TypeOctetsAdresseSocket& Adresse) {
    return TexteIpDeSocket(Adresse) != "127.0.0.2";
  };
  TClientTcpBrut& Refuse = Connecter(Ip2);
  ASSERT_TRUE(Attendre([&] { return Refuse.Ferme(); }));
  Connecter(Ip3);
  EXPECT_EQ(Acceptees, std::vector<int32_t>{1});
  EXPECT_EQ(Serveur->NombreClients(), 1u);
}

TEST_F(CommunicationTcpServeur, SecondaryAnnouncesItsKindUnderTheSameRules) {
  TClientTcpBrut& A = Connecter();
  Identifier(1);
  A.Envoyer(CM_DEMANDER_IDENT_CONNEXION, Int32(8));
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_ENVOYER_IDENT_CONNEXION) == 1; }));
  // Sent under the secondary's number, so the refusal strikes that logical connection only. The
  // notice comes back over the shared socket with 2 as its sender.
  A.Envoyer(CM_ENVOYER_HOST, HoteClient(GP_Controleur), {2, 2});
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_DECONNEXION) == 1; }));
  EXPECT_EQ(A.Dernier(CM_DECONNEXION)->AdresseEmetteur.IdentConnexion, 2);
  EXPECT_EQ(A.Dernier(CM_DECONNEXION)->Donnees[0], MDA_AdresseIpInterditeACeTypeDeClient);
  EXPECT_EQ(Enregistrement(2), nullptr);
  // A secondary that leaves alone has its own event, unlike one that goes with its primary.
  EXPECT_EQ(Liberees, std::vector<int32_t>{2});
  // The primary and its socket stay.
  Calmer();
  EXPECT_FALSE(A.Ferme());
  EXPECT_NE(Enregistrement(1), nullptr);
}

TEST_F(CommunicationTcpServeur, DataServerLeavingReleasesItsServerProfile) {
  // Clears the profile table on every way out of the test, including the early return of a failed
  // ASSERT, as the table is global.
  struct TProfilsGardes {
    ~TProfilsGardes() { SupprimerProfilsServeurs(); }
  } Garde;
  SupprimerProfilsServeurs();
  for (int32_t Numero : {5, 6}) {
    TypeProfilServeur Profil;
    InitialiserProfilServeur(Profil);
    Profil.SetNumero(Numero);
    Profil.SetNom("Profil " + std::to_string(Numero));
    Profil.SetPort(std::to_string(49300 + Numero));
    Profil.SetCharge(true);
    Profil.SetPublie(true);
    ASSERT_TRUE(AjouterProfilServeur(Profil));
  }
  struct Cas {
    uint8_t Genre;
    int32_t Profil;
    bool Libere;
  };
  // A client releases nothing even when tied to profile 5, and a data server tied to 7, which does
  // not exist, releases nothing either.
  const Cas Table[] = {{GP_Client, 5, false}, {GP_Serveur, 5, true}, {GP_Serveur, 7, false}};
  for (const Cas& C : Table) {
    // A successful search leaves TableProfilsServeurs on the row it found. The row is then copied,
    // its flags are set and it is written back, because an earlier case may have cleared them.
    ASSERT_TRUE(TrouverProfilServeurParNumero(5));
    TypeProfilServeur Charge = *TableProfilsServeurs;
    Charge.SetCharge(true);
    Charge.SetPublie(true);
    ASSERT_TRUE(ModifierProfilServeur(Charge));
    TClientTcpBrut& Pair = Connecter();
    const int32_t Ident = Acceptees.back();
    Pair.Envoyer(CM_ENVOYER_HOST, HoteClient(C.Genre));
    ASSERT_TRUE(Attendre([&] { return Pair.Nombre(CM_ENVOYER_HOST) == 1; }));
    // The link to the profile is written directly. It decides which profile is released when the
    // connection goes.
    Enregistrement(Ident)->IdentProfilServeur = static_cast<uint32_t>(C.Profil);
    Serveur->DeconnecterIdent(Ident, 0, 0);
    ASSERT_TRUE(TrouverProfilServeurParNumero(5));
    EXPECT_EQ(TableProfilsServeurs->Charge(), !C.Libere) << int(C.Genre) << " " << C.Profil;
    EXPECT_EQ(TableProfilsServeurs->Publie(), !C.Libere) << int(C.Genre) << " " << C.Profil;
    // Profile 6 must stay loaded through every case, so the release touches only the profile named
    // by the connection.
    ASSERT_TRUE(TrouverProfilServeurParNumero(6));
    EXPECT_TRUE(TableProfilsServeurs->Charge());
  }
}

// --- Grouped sends ----------------------------------------------------------------------------------

TEST_F(CommunicationTcpServeur, AGroupSendsEachConnectionItsFramesOnceWithTheSameBytes) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  Identifier(1);
  Identifier(2);
  // Forgets whatever went out while connecting, so that the counts below concern the requests
  // alone.
  Serveur->Envois.clear();
  Serveur->Emis.clear();
  const Octets Ligne = Aleatoires(40, 3);
  const auto Requete = [&] {
    Serveur->EnvoyerDebutRequete();
    Serveur->DiffuserOrdreModif(Ligne);
    Serveur->DiffuserOrdreModif(Ligne);
    Serveur->EnvoyerFinRequete();
  };
  // Outside a group each frame is one send, at once.
  Requete();
  EXPECT_EQ(Serveur->Envois[1], 4u);
  EXPECT_EQ(Serveur->Envois[2], 4u);
  // What connection 2 got frame by frame serves as the reference for the grouped run: grouping may
  // change the number of sends but not one byte of the stream.
  const Octets Seuls = Serveur->Emis[2];

  Serveur->Envois.clear();
  Serveur->Emis.clear();
  Serveur->OuvrirGroupeEnvois();
  Requete();
  EXPECT_EQ(Serveur->Envois[2], 0u) << "held while the group is open";
  EXPECT_TRUE(Enregistrement(2)->EnvoiRetenu());
  // Closing the group hands each connection its four held frames in a single send.
  Serveur->FermerGroupeEnvois();
  EXPECT_EQ(Serveur->Envois[1], 1u);
  EXPECT_EQ(Serveur->Envois[2], 1u);
  EXPECT_EQ(Serveur->Emis[2], Seuls);
  EXPECT_FALSE(Enregistrement(2)->EnvoiRetenu());

  const std::vector<uint32_t> Une = {CM_DEBUT_REQUETE, CM_ENVOYER_ORDRE_MODIF, CM_ENVOYER_ORDRE_MODIF, CM_FIN_REQUETE};
  // The same request ran twice, once outside and once inside a group, so each client expects the
  // sequence twice.
  std::vector<uint32_t> Deux = Une;
  Deux.insert(Deux.end(), Une.begin(), Une.end());
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_FIN_REQUETE) == 2 && B.Nombre(CM_FIN_REQUETE) == 2; }));
  EXPECT_EQ(Codes(A), Deux);
  EXPECT_EQ(Codes(B), Deux);

  // Closed, the group leaves the next frame to go at once.
  Serveur->EnvoyerFinRequete();
  EXPECT_EQ(Serveur->Envois[2], 2u);
}

TEST_F(CommunicationTcpServeur, AnAnswerLeavesAtOnceWithWhatWasHeldBeforeIt) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  Identifier(1);
  Identifier(2);
  Serveur->Envois.clear();
  const uint8_t Statut = 1;
  // Opens the group on construction. Fermer closes it early, and the destructor does so when a
  // scope is left without it.
  TGroupeEnvois Groupe(Serveur.get());
  Serveur->EnvoyerDebutRequete();
  Serveur->DiffuserOrdreModif(Aleatoires(20, 5));
  // An answer releases what is held for its own connection, so that the requester does not wait
  // for the end of the group. The frames held before it must go with it, or the order would break.
  Serveur->RepondreRequete(Serveur->AdresseClient(1), {&Statut, 1});
  EXPECT_EQ(Serveur->Envois[1], 1u) << "the requester's frames so far, answer included, in one send";
  EXPECT_EQ(Serveur->Envois[2], 0u) << "the listener waits for the end";
  Serveur->EnvoyerFinRequete();
  Groupe.Fermer();
  // The batch ended by the answer, then the end notice. The listener gets its three frames in one
  // send.
  EXPECT_EQ(Serveur->Envois[1], 2u);
  EXPECT_EQ(Serveur->Envois[2], 1u);
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_FIN_REQUETE) == 1 && B.Nombre(CM_FIN_REQUETE) == 1; }));
  EXPECT_EQ(Codes(A), (std::vector<uint32_t>{CM_DEBUT_REQUETE, CM_ENVOYER_ORDRE_MODIF, CM_REPONDRE_REQUETE,
                                             CM_FIN_REQUETE}));
  EXPECT_EQ(Codes(B), (std::vector<uint32_t>{CM_DEBUT_REQUETE, CM_ENVOYER_ORDRE_MODIF, CM_FIN_REQUETE}));
}

TEST_F(CommunicationTcpServeur, HeldBytesLeaveWhenTheLoopTurnsOrPastTheirBound) {
  TClientTcpBrut& A = Connecter();
  Identifier(1);
  Serveur->Envois.clear();
  // A wait inside the group turns the loop: what was held goes, the group stays open.
  Serveur->OuvrirGroupeEnvois();
  Serveur->EnvoyerDebutRequete();
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_DEBUT_REQUETE) == 1; }));
  EXPECT_TRUE(Serveur->GroupeEnvoisOuvert());
  EXPECT_EQ(Serveur->Envois[1], 1u);

  // A request that changes much: its bytes are tried on the socket before its end.
  const Octets Ligne = Aleatoires(TailleMaxEnvoiRetenu / 3, 11);
  // Six payloads of a third of the bound each make about twice the bound, so the held bytes must
  // be tried on the socket before the group ends.
  for (int n = 0; n < 6; ++n) Serveur->DiffuserOrdreModif(Ligne);
  EXPECT_GT(Serveur->Envois[1], 1u);
  Serveur->EnvoyerFinRequete();
  Serveur->FermerGroupeEnvois();
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_FIN_REQUETE) == 1; }));
  EXPECT_EQ(A.Nombre(CM_ENVOYER_ORDRE_MODIF), 6u);
  EXPECT_EQ(A.Dernier(CM_ENVOYER_ORDRE_MODIF)->Donnees, Ligne);
  EXPECT_FALSE(A.Ferme());

  // A group left by an exception is closed; what it held leaves at the loop's next turn.
  try {
    TGroupeEnvois Groupe(Serveur.get());
    Serveur->EnvoyerDebutRequete();
    // Unwinding destroys Groupe, which closes the group. Otherwise it would stay open and go on
    // holding later frames.
    throw 7;
  } catch (int) {
  }
  EXPECT_FALSE(Serveur->GroupeEnvoisOuvert());
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_DEBUT_REQUETE) == 2; }));
}

TEST_F(CommunicationTcpServeur, ATurnHoldsItsRequestsFramesUntilItEndsAndMakesThemDurableFirst) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  Identifier(1);
  Identifier(2);
  // Two listeners sharing a key, a third with its own: a broadcast is enciphered once a key.
  TClientTcpBrut& C = Connecter();
  Identifier(3);
  for (int32_t Ident : {1, 2}) ASSERT_TRUE(Serveur->EcrireInfosClient(Ident, {ModeConnexionChiffre, "k"}, {ModeConnexionChiffre, "k"}));
  ASSERT_TRUE(Serveur->EcrireInfosClient(3, {ModeConnexionChiffre, "k3"}, {ModeConnexionChiffre, "k3"}));
  // Each client takes the keys the server has just been given for it, in both directions.
  A.Emission = A.Reception = B.Emission = B.Reception = {ModeConnexionChiffre, "k"};
  C.Emission = C.Reception = {ModeConnexionChiffre, "k3"};
  Serveur->Envois.clear();
  Serveur->Emis.clear();
  std::vector<size_t> EnvoisAuSync;
  // Notes how many sends had been made when the hook ran. The length of the list gives the number
  // of calls, and a 0 in it shows that the hook came before any send.
  Serveur->AvantEnvoiRetenus = [&] { EnvoisAuSync.push_back(Serveur->Envois[1] + Serveur->Envois[2] + Serveur->Envois[3]); };
  const uint8_t Statut = 1;
  const Octets Ligne = Aleatoires(20, 5);
  // Two requests of one turn, each in its own group as the data server runs them.
  for (int32_t Demandeur : {1, 2}) {
    // Holds every send until the loop's turn ends. This outranks the groups: an answer or the
    // closing of a group, which would otherwise send, now only adds to what is held.
    Serveur->RetenirTour();
    TGroupeEnvois Groupe(Serveur.get());
    Serveur->EnvoyerDebutRequete();
    Serveur->DiffuserOrdreModif(Ligne);
    Serveur->RepondreRequete(Serveur->AdresseClient(Demandeur), {&Statut, 1});
    Serveur->EnvoyerFinRequete();
    Groupe.Fermer();
  }
  EXPECT_TRUE(Serveur->TourRetenu());
  EXPECT_EQ(Serveur->Envois[1] + Serveur->Envois[2] + Serveur->Envois[3], 0u)
      << "neither an answer nor a group's close sends while the turn holds";
  EXPECT_TRUE(EnvoisAuSync.empty());
  // One turn of the loop ends the hold: the hook runs once for both requests, then each connection
  // gets everything in one send.
  Boucle.TraiterTour(false);
  EXPECT_FALSE(Serveur->TourRetenu());
  EXPECT_EQ(EnvoisAuSync, (std::vector<size_t>{0})) << "once, before anything left";
  EXPECT_EQ(Serveur->Envois[1], 1u);
  EXPECT_EQ(Serveur->Envois[2], 1u);
  EXPECT_EQ(Serveur->Envois[3], 1u);
  ASSERT_TRUE(Attendre([&] {
    return A.Nombre(CM_FIN_REQUETE) == 2 && B.Nombre(CM_FIN_REQUETE) == 2 && C.Nombre(CM_FIN_REQUETE) == 2;
  }));
  const std::vector<uint32_t> Ecoute = {CM_DEBUT_REQUETE, CM_ENVOYER_ORDRE_MODIF, CM_FIN_REQUETE};
  const std::vector<uint32_t> Demande = {CM_DEBUT_REQUETE, CM_ENVOYER_ORDRE_MODIF, CM_REPONDRE_REQUETE, CM_FIN_REQUETE};
  // A asks first and listens second, B the other way round, and C only listens. Each order must
  // survive the merging of the two requests.
  std::vector<uint32_t> PourA = Demande, PourB = Ecoute, PourC = Ecoute;
  PourA.insert(PourA.end(), Ecoute.begin(), Ecoute.end());
  PourB.insert(PourB.end(), Demande.begin(), Demande.end());
  PourC.insert(PourC.end(), Ecoute.begin(), Ecoute.end());
  EXPECT_EQ(Codes(A), PourA);
  EXPECT_EQ(Codes(B), PourB);
  EXPECT_EQ(Codes(C), PourC);
  const Octets& De1 = Serveur->Emis[1];
  const Octets& De2 = Serveur->Emis[2];
  ASSERT_GT(De2.size(), De1.size() / 4);
  // The first frame of both, the first request's begin notice, was enciphered once for their key.
  EXPECT_EQ(Octets(De1.begin(), De1.begin() + 40), Octets(De2.begin(), De2.begin() + 40));
  // The same notice under the third connection's own key must give other bytes.
  EXPECT_NE(Octets(Serveur->Emis[3].begin(), Serveur->Emis[3].begin() + 40), Octets(De1.begin(), De1.begin() + 40));

  // Closed, the turn leaves the next frame to go at once.
  Serveur->AvantEnvoiRetenus = nullptr;
  Serveur->EnvoyerFinRequete();
  EXPECT_EQ(Serveur->Envois[1], 2u);
}

TEST_F(CommunicationTcpServeur, HeldBytesTheSocketRefusesWaitForTheWriteWatch) {
  TClientTcpBrut& A = Connecter();
  Identifier(1);
  Serveur->Envois.clear();
  Serveur->Bloque = true;
  Serveur->OuvrirGroupeEnvois();
  Serveur->EnvoyerDebutRequete();
  Serveur->EnvoyerFinRequete();
  Serveur->FermerGroupeEnvois();
  // The closing of the group tries the socket once. The attempt is counted although nothing was
  // taken, and the bytes stay in the output buffer.
  EXPECT_EQ(Serveur->Envois[1], 1u);
  ASSERT_NE(Enregistrement(1), nullptr);
  EXPECT_FALSE(Enregistrement(1)->TamponSortie.EstVide());
  // The socket takes bytes again. No further frame is sent, so the loop's watch on writing must be
  // what empties the buffer, in order.
  Serveur->Bloque = false;
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_FIN_REQUETE) == 1; }));
  EXPECT_EQ(Codes(A), (std::vector<uint32_t>{CM_DEBUT_REQUETE, CM_FIN_REQUETE}));
}

TEST_F(CommunicationTcpServeur, AConnectionLeavingDuringAGroupGetsNothingMoreAndTheOthersLoseNothing) {
  TClientTcpBrut& A = Connecter();
  TClientTcpBrut& B = Connecter();
  TClientTcpBrut& C = Connecter();
  Identifier(1);
  Identifier(2);
  Identifier(3);
  Serveur->Envois.clear();
  Serveur->OuvrirGroupeEnvois();
  Serveur->EnvoyerDebutRequete();
  // Dropped: its held frames go with it. Told: its notice leaves at once, after what was held.
  Serveur->DeconnecterIdent(1, 0, 0);
  // With a cause, the peer is told: the begin notice held for it and the disconnect notice leave
  // in one send. With cause 0, as for connection 1, nothing is sent.
  Serveur->DeconnecterIdent(2, MDA_AdresseIpInterdite, 0);
  EXPECT_EQ(Serveur->Envois[1], 0u);
  EXPECT_EQ(Serveur->Envois[2], 1u);
  // Only connection 3 is left to receive this; its two frames go out together when the group
  // closes.
  Serveur->EnvoyerFinRequete();
  Serveur->FermerGroupeEnvois();
  EXPECT_EQ(Serveur->Envois[1], 0u);
  EXPECT_EQ(Serveur->Envois[2], 1u);
  ASSERT_TRUE(Attendre([&] { return A.Ferme() && B.Ferme() && C.Nombre(CM_FIN_REQUETE) == 1; }));
  EXPECT_TRUE(Codes(A).empty());
  EXPECT_EQ(Codes(B), (std::vector<uint32_t>{CM_DEBUT_REQUETE, CM_DECONNEXION}));
  EXPECT_EQ(Codes(C), (std::vector<uint32_t>{CM_DEBUT_REQUETE, CM_FIN_REQUETE}));
  EXPECT_EQ(Serveur->Envois[3], 1u);
}

// The limits come from the settings store, each with its default.
TEST(CommunicationTcpServeurReglages, LimitsAreReadWithTheirDefaults) {
  TReglagesTemporaires Reglages;
  using V = plateforme::TypeValeurReglage;
  using N = plateforme::TypeNiveauReglages;
  struct Cas {
    const char* Nom;
    // An empty optional means that the value is not written at that level of the store.
    std::optional<V> Machine;
    std::optional<V> Utilisateur;
    size_t Attendu;
  };
  const size_t Defaut = TypeLimitesConnexions{}.ConnexionsMax;
  // The machine level wins over the user level, which is read only when the machine has no value:
  // 50 and 70 give 50. Zero, a negative number or a text in place of an integer counts as no value
  // and gives the default.
  const Cas Table[] = {
      {"aucun", {}, {}, Defaut},
      {"machine", V::Entier(50), V::Entier(70), 50},
      {"utilisateur a defaut de machine", {}, V::Entier(70), 70},
      {"nul", V::Entier(0), {}, Defaut},
      {"negatif", V::Entier(-5), {}, Defaut},
      {"texte", V::Chaine("50"), {}, Defaut},
  };
  for (const Cas& C : Table) {
    // Both levels are cleared first, so that no case inherits a value written by the one before.
    for (const N Niveau : {N::Machine, N::Utilisateur})
      plateforme::SupprimerCleReglage(Niveau, CheminReglagesConnexionsServeur);
    if (C.Machine)
      plateforme::EcrireValeurReglage(N::Machine, CheminReglagesConnexionsServeur, NomReglageConnexionsMax, *C.Machine);
    if (C.Utilisateur)
      plateforme::EcrireValeurReglage(N::Utilisateur, CheminReglagesConnexionsServeur, NomReglageConnexionsMax,
                                      *C.Utilisateur);
    const TypeLimitesConnexions Limites = LireLimitesConnexions();
    EXPECT_EQ(Limites.ConnexionsMax, C.Attendu) << C.Nom;
    EXPECT_EQ(Limites.DelaiLoginMs, TypeLimitesConnexions{}.DelaiLoginMs) << C.Nom;
  }
  // Every limit has its own value.
  const std::pair<const char*, int32_t> Valeurs[] = {
      {NomReglageNonIdentifieesMax, 11},        {NomReglageNonIdentifieesParAdresse, 12},
      {NomReglageDelaiLogin, 13000},            {NomReglageDelaiTrame, 14000},
      {NomReglageTailleTrameAvantAuthentification, 15000}, {NomReglageTailleTamponsNonIdentifiees, 16000},
  };
  // The values are all different, so a limit read under another's name would show up below.
  for (const auto& [Nom, Valeur] : Valeurs)
    plateforme::EcrireValeurReglage(N::Machine, CheminReglagesConnexionsServeur, Nom, V::Entier(Valeur));
  const TypeLimitesConnexions Limites = LireLimitesConnexions();
  EXPECT_EQ(Limites.NonIdentifieesMax, 11u);
  EXPECT_EQ(Limites.NonIdentifieesParAdresseMax, 12u);
  EXPECT_EQ(Limites.DelaiLoginMs, 13000u);
  EXPECT_EQ(Limites.DelaiTrameMs, 14000u);
  EXPECT_EQ(Limites.TailleTrameAvantAuthentification, 15000u);
  EXPECT_EQ(Limites.TailleTamponsNonIdentifiees, 16000u);
}

TEST_F(CommunicationTcpServeur, ActivationFailuresShowTheirTexts) {
  // A second server on the same loop, with its own port text, so that its failures leave the
  // fixture's server untouched.
  TCommunicationTcpServeur Autre(Boucle);
  Autre.PortLocal = "service-ky-inexistant";
  EXPECT_FALSE(Autre.Ouvrir());
  ASSERT_FALSE(GLignesDialogues.empty());
  // The port is neither a number nor a known service name. The text searched for stops at the "V",
  // just before the first accented letter.
  EXPECT_NE(GLignesDialogues.back().find("Impossible d'activer le serveur sur le port 'service-ky-inexistant'. V"),
            std::string::npos);
  // The fixture's server already listens on this port, so the name resolves and it is the bind
  // that fails.
  Autre.PortLocal = std::to_string(Serveur->PortLie());
  Autre.AdresseLiaison = "127.0.0.1";
  EXPECT_FALSE(Autre.Ouvrir());
  // The accented letters are single bytes, E9 and E0, so the dialogue text is in a Western
  // single-byte encoding and not in UTF-8.
  EXPECT_NE(GLignesDialogues.back().find("Impossible d'activer le serveur sur le port " + Autre.PortLocal +
                                         ". V\xE9rifier qu'il n'est pas d\xE9j\xE0 utilis\xE9"),
            std::string::npos);
  EXPECT_FALSE(Autre.Actif());
}

}  // namespace

}  // namespace essai_communication_tcp_serveur
