/*
 * Exercises TCommunicationTcp by letting two ends, A and B, talk over a Unix socketpair driven by
 * a fake loop; one test opens a loopback TCP connection instead. TEssaiTcp supplies the overrides,
 * answers the stream messages and records in public fields what arrives, so that tests can read
 * them. A test typically installs callbacks, starts an action on one end, pumps the loop until a
 * predicate holds, then checks the results. SetUp connects A alone: a test that needs B calls
 * BrancherB first, otherwise the other descriptor stays raw for direct reads.
 */
#include "network/CommunicationTcp.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/BoucleFactice.h"
#include "runtime/Dialogues.h"
#include "tests/objectdb/ModuleLangueEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_communication_tcp {

namespace {

using Octets = std::vector<uint8_t>;
using plateforme::TypeErreurSocket;
using plateforme::TypeTransfertSocket;

// The smallest end: its connections in a list, every peer allowed, the six stream messages handled
// as a session would, and a socket that can be told to take less than it is given.
class TEssaiTcp final : public TCommunicationTcp {
 public:
  explicit TEssaiTcp(plateforme::IBoucle& Boucle) : TCommunicationTcp(Boucle) {
    // Registers one handler per stream code, with the name and size bounds taken from the code
    // table. The inner lambda copies Code, since the parameter is gone by the time a message
    // arrives.
    const auto Flux = [this](uint32_t Code) {
      EnregistrerMessage(
          Code, TrouverCodeMessage(Code)->Nom,
          [this, Code](const TypeOctetsAdresseSocket&, const TypeAdresseConnexion& Adresse, uint32_t,
                       const uint8_t* Donnees, size_t Taille) {
            TypeTransfertStream T;
            // A body that cannot be decoded starts no stream step, yet the handler still returns
            // true. CM_STREAM_REFUSE matches none of the tests below: it is decoded and has no
            // other effect than its entry in Recus.
            if (!LireTransfertStream(Code, {Donnees, Taille}, T)) return true;
            const int32_t Ident = Adresse.IdentConnexion;
            if (Code == CM_DEMANDER_STREAM) PreparerStream(Ident, T.Genre, "SPR");
            if (Code == CM_STREAM_PRET) RecevoirStreamPret(Ident, T);
            if (Code == CM_DEMANDER_STREAM_SUIVANT) ServirStreamSuivant(Ident, T);
            if (Code == CM_ENVOYER_STREAM) RecevoirBlocStream(Ident, T);
            if (Code == CM_STREAM_BIEN_RECU) TerminerStreamEnvoi(Ident, T.Genre);
            return true;
          },
          TrouverCodeMessage(Code)->TailleMax, TrouverCodeMessage(Code)->TailleMin);
    };
    for (uint32_t Code : {CM_DEMANDER_STREAM, CM_STREAM_PRET, CM_STREAM_REFUSE, CM_DEMANDER_STREAM_SUIVANT,
                          CM_ENVOYER_STREAM, CM_STREAM_BIEN_RECU})
      Flux(Code);
    // These two notices need no action here. Their handlers only accept them, and the exclusive
    // mode test counts their arrival through Recus.
    for (uint32_t Code : {CM_MODE_EXCLUSIF_MODIFIE, CM_VERROU_MODE_EXCLUSIF_MODIFIE})
      EnregistrerMessage(
          Code, TrouverCodeMessage(Code)->Nom,
          [](const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&, uint32_t, const uint8_t*, size_t) {
            return true;
          },
          TrouverCodeMessage(Code)->TailleMax, TrouverCodeMessage(Code)->TailleMin);
  }
  // Unhooks each connection while the list still exists. The members of this class are destroyed
  // before the base class, so the base destructor would come too late to reach them.
  ~TEssaiTcp() override {
    for (auto& Connexion : Connexions) Debrancher(*Connexion);
  }

  // Wraps the descriptor in the connection's own TSocket, so the caller must no longer close it.
  // The address is only a label on a socketpair, but error and message texts show it. Each
  // connection is allocated separately, so the returned reference stays valid when the vector
  // grows.
  TConnexionTcp& Connecter(int Descripteur, int32_t Ident = 1) {
    auto Connexion = std::make_unique<TConnexionTcp>();
    Connexion->IdentConnexion = Ident;
    Connexion->Socket = plateforme::TSocket(Descripteur);
    Connexion->AdresseSocket = AdresseSocketIPv4(plateforme::AdresseIpBoucle, 5000);
    Brancher(*Connexion);
    Connexions.push_back(std::move(Connexion));
    return *Connexions.back();
  }
  // Counts the messages received with this code since Recus was last cleared, whether or not their
  // handler did anything with them.
  size_t Nombre(uint32_t Code) const { return static_cast<size_t>(std::count(Recus.begin(), Recus.end(), Code)); }

  using TCommunicationTcp::DemanderStream;
  using TCommunicationTcp::DeconnecterClient;
  using TCommunicationTcp::LireEtatStreamEnvoi;
  using TCommunicationTcp::LireEtatStreamReception;

  // A closed connection stays in the list, which lets a test still inspect Connexions[0] and its
  // socket after a disconnection.
  std::vector<std::unique_ptr<TConnexionTcp>> Connexions;
  std::vector<uint32_t> Recus;
  bool RequetesAutorisees = false;
  bool OrdresAutorises = false;
  int Deconnexions = 0;
  // How much the socket takes at each send (none: all it can); PriseUnique for the next send only.
  std::optional<size_t> Prise;
  std::optional<size_t> PriseUnique;
  // Size of the input buffer at each call of LireInfosConnexion with Sens at 1, in call order.
  std::vector<size_t> TamponAvantLecture;

 protected:
  bool Activer() override { return true; }
  bool AdresseIpAutorisee(const std::string&) override { return true; }
  // The two permissions start refused, so a test sees the refusal first and then sets the flag to
  // see the execution.
  bool RequeteAutorisee(int32_t, uint32_t) override { return RequetesAutorisees; }
  bool OrdreReseauAutorise(int32_t, const std::string&) override { return OrdresAutorises; }
  void SurDeconnexion(TConnexionTcp&) override { ++Deconnexions; }
  void SurMinuterie() override { EnvoyerKeepAlive(); }
  TypeAdresseConnexion AdresseParDefaut() const override { return {1, 2}; }
  // Notes the code ahead of its handling, so refused orders and requests are counted as well as
  // executed ones.
  void AvantTraitementMessage(const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&, uint32_t Code) override {
    Recus.push_back(Code);
  }
  bool LireInfosConnexion(TConnexionTcp& Connexion, int Sens, TypeInfosConnexion*& Infos,
                          TBufferDynamique*& Tampon) override {
    if (Sens == 1) TamponAvantLecture.push_back(Connexion.TamponEntree.Taille());
    return TCommunicationTcp::LireInfosConnexion(Connexion, Sens, Infos, Tampon);
  }
  TConnexionTcp* ConnexionParIdent(int32_t Ident) override {
    for (auto& Connexion : Connexions)
      if (Connexion->IdentConnexion == Ident) return Connexion.get();
    return nullptr;
  }
  // Closed connections are skipped. Mode 2 narrows the list to the connection with the given
  // ident, while another mode reaches every open one.
  void Destinataires(const TypeAdresseConnexion& Adresse, std::vector<TConnexionTcp*>& Liste) override {
    for (auto& Connexion : Connexions)
      if (Connexion->Socket.Ouverte() && (Adresse.ModeAdressage != 2 || Connexion->IdentConnexion == Adresse.IdentConnexion))
        Liste.push_back(Connexion.get());
  }
  // Simulates a socket with little room. A limit of 0 reports Bloquant without touching the
  // descriptor; any other limit shortens the block before the real send. With PriseUnique at 700,
  // a send of 1024 bytes passes 700 on, and the caller has to keep the other 324.
  TypeTransfertSocket EnvoyerBrut(TConnexionTcp& Connexion, const uint8_t* Donnees, size_t Taille) override {
    // The choice tests whether PriseUnique is set, not its value, so a single-use limit of 0 also
    // wins over Prise. It is cleared at once so that the following send falls back to Prise.
    std::optional<size_t> Limite = PriseUnique ? PriseUnique : Prise;
    PriseUnique.reset();
    if (Limite) {
      if (*Limite == 0) return {TypeErreurSocket::Bloquant, 0};
      Taille = std::min(Taille, *Limite);
    }
    return TCommunicationTcp::EnvoyerBrut(Connexion, Donnees, Taille);
  }
};

// The trace hook is a free function with no object to write to, so the lines go to a global that
// SetUp empties for each test.
std::vector<std::string> GLignesDialogues;
void CapturerDialogue(std::string_view Ligne) { GLignesDialogues.emplace_back(Ligne); }

// Two ends A and B over a socketpair on the fake loop, or A and a raw descriptor.
class CommunicationTcp : public ::testing::Test {
 protected:
  // Saves the process-wide trace and dialogue handlers before replacing them, so that TearDown can
  // put them back and one test does not leak into the next.
  void SetUp() override {
    GLignesDialogues.clear();
    FTracePrecedente = DefinirTraceDialogues(CapturerDialogue);
    FDialoguesPrecedents = EnregistrerDialogues(nullptr);
    int Paire[2];
    // Both ends are non-blocking: LireBrut and the loop that fills a socket rely on read and write
    // returning instead of waiting. If this fails, FPair keeps its -1 and TearDown closes nothing.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, Paire), 0);
    A.Connecter(Paire[0]);
    FPair = Paire[1];
  }
  void TearDown() override {
    DefinirTraceDialogues(FTracePrecedente);
    EnregistrerDialogues(FDialoguesPrecedents);
    if (FPair >= 0) close(FPair);
  }
  // B takes the other end of the pair.
  void BrancherB() {
    B.Connecter(FPair);
    // B's connection now owns the descriptor. Without this reset TearDown would close the same
    // number a second time.
    FPair = -1;
  }
  // Drops the loop's result, so a wait that runs out of time shows only in the expectations that
  // follow it.
  void Pomper(const std::function<bool()>& Predicat, uint32_t DelaiMs = 10000) {
    Boucle.PomperEtAttendre(Predicat, DelaiMs);
  }
  // Lets every byte in flight arrive.
  void Calmer() { Boucle.PomperEtAttendre([] { return false; }, 500); }
  // Takes all that is waiting on the raw end. It stops at a negative result (nothing more for now)
  // or at zero (the peer closed), and makes sense only while B has not taken FPair.
  Octets LireBrut() {
    Octets Tout;
    uint8_t Tampon[65536];
    for (;;) {
      const ssize_t n = read(FPair, Tampon, sizeof Tampon);
      if (n <= 0) break;
      Tout.insert(Tout.end(), Tampon, Tampon + n);
    }
    return Tout;
  }

  // Declared before the two ends, which hold a reference to it: members are destroyed in reverse
  // order, so the loop outlives A and B.
  plateforme::TBoucleFactice Boucle;
  TEssaiTcp A{Boucle};
  TEssaiTcp B{Boucle};
  int FPair = -1;
  TypeTraceDialogues FTracePrecedente = nullptr;
  IDialogues* FDialoguesPrecedents = nullptr;
};

const TypeAdresseConnexion Un{1, 2};

TEST_F(CommunicationTcp, RefusedRequestGetsOneOneByteAnswer) {
  BrancherB();
  bool Executee = false;
  B.ExecuterRequete = [&](TCommunicationTcp&, const TypeAdresseConnexion&, uint32_t, int32_t,
                          std::span<const uint8_t>) { Executee = true; };
  std::vector<Octets> Reponses;
  A.OnReceptionReponseRequete = [&](TCommunicationTcp&, const TypeAdresseConnexion&, std::span<const uint8_t> R) {
    Reponses.emplace_back(R.begin(), R.end());
  };
  const Octets Donnees = {1, 2, 3};
  ASSERT_TRUE(A.EnvoyerRequete(Un, 0x80010203u, Donnees, 7));
  Pomper([&] { return !Reponses.empty(); });
  // The first answer already ended the wait. Running on gives a second answer, or a late
  // execution, the time to appear before both are ruled out.
  Calmer();
  EXPECT_FALSE(Executee);
  ASSERT_EQ(Reponses.size(), 1u);
  // The braces make a vector holding one byte of value 0, not an empty vector.
  EXPECT_EQ(Reponses[0], Octets{0});

  // Allowed: executed with its code, value and data, and nothing answered here.
  B.RequetesAutorisees = true;
  // Doubles as the signal that the request ran, which works because the code sent is not 0.
  uint32_t Code = 0;
  int32_t Valeur = 0;
  Octets Recues;
  B.ExecuterRequete = [&](TCommunicationTcp&, const TypeAdresseConnexion&, uint32_t C, int32_t V,
                          std::span<const uint8_t> D) {
    Code = C;
    Valeur = V;
    Recues.assign(D.begin(), D.end());
  };
  A.EnvoyerRequete(Un, 0x80010203u, Donnees, 7);
  Pomper([&] { return Code != 0; });
  EXPECT_EQ(Code, 0x80010203u);
  EXPECT_EQ(Valeur, 7);
  EXPECT_EQ(Recues, Donnees);
}

TEST_F(CommunicationTcp, OrdersAndTheirAnswers) {
  BrancherB();
  std::string Nom;
  B.ExecuterOrdreReseau = [&](TCommunicationTcp& Emetteur, const TypeAdresseConnexion& Adresse, const std::string& N,
                              std::span<const uint8_t> D) {
    Nom = N;
    // Echoes name and data to the connection the order came from. The answer then shows that both
    // survived the trip in each direction.
    static_cast<TEssaiTcp&>(Emetteur).RepondreOrdreReseau({Adresse.IdentConnexion, 2}, N, D);
  };
  Octets Reponse;
  A.OnReceptionReponseOrdre = [&](TCommunicationTcp&, const TypeAdresseConnexion&, const std::string&,
                                  std::span<const uint8_t> D) { Reponse.assign(D.begin(), D.end()); };
  // Refused: ignored.
  A.EnvoyerOrdreReseau(Un, "TOrdreEssai", Octets{9});
  Calmer();
  EXPECT_TRUE(Nom.empty());
  // The order did arrive, so the empty name above comes from the refusal and not from a lost
  // message.
  EXPECT_EQ(B.Nombre(CM_ENVOYER_OrdreReseau), 1u);
  // Allowed: executed, and its answer comes back with the class name.
  B.OrdresAutorises = true;
  A.EnvoyerOrdreReseau(Un, "TOrdreEssai", Octets{9, 8});
  Pomper([&] { return !Reponse.empty(); });
  EXPECT_EQ(Nom, "TOrdreEssai");
  EXPECT_EQ(Reponse, (Octets{9, 8}));
}

// Streams of chosen compressed sizes: a deterministic incompressible clear stream whose zlib form at
// the default level has exactly that size.
Octets ClairDeTailleCompressee(size_t Cible) {
  // Tries each clear length in a window of 64 below the target. Data that deflate stores in a
  // single block gains 11 bytes: 2 of zlib header, 5 of block header and 4 of checksum. For a
  // target of 4096 the search runs from 4032 to 4096, and a length of 4085 would fit.
  for (size_t Longueur = Cible > 64 ? Cible - 64 : 0; Longueur <= Cible; ++Longueur) {
    Octets Clair(Longueur);
    // The seed restarts for each length, so every candidate is a prefix of the same sequence and
    // the result is the same on each run.
    uint32_t Graine = 12345;
    for (uint8_t& O : Clair) {
      Graine = Graine * 1103515245u + 12345u;
      // Keeps the top byte of the generator, because the low bits of such a generator repeat after
      // short periods and would compress.
      O = static_cast<uint8_t>(Graine >> 24);
    }
    // In and out value: first the room in Sortie, then the size really written, which is what gets
    // compared with the target.
    uLongf Taille = compressBound(static_cast<uLong>(Clair.size()));
    Octets Sortie(Taille);
    compress2(Sortie.data(), &Taille, Clair.data(), static_cast<uLong>(Clair.size()), Z_DEFAULT_COMPRESSION);
    if (Taille == Cible) return Clair;
  }
  // Records the failure without stopping, so the caller goes on with an empty stream in a test
  // already marked as failed.
  ADD_FAILURE() << "no clear stream compresses to " << Cible;
  return {};
}

TEST_F(CommunicationTcp, StreamsTakeOneRequestPerBlock) {
  BrancherB();
  struct Cas {
    size_t Compresse;  // 0: an empty clear stream
    size_t Blocs;
  };
  // The sizes surround one block: 4096 bytes fit in one, 4097 need a second for the last byte. An
  // empty clear stream still takes one block, since its zlib form is not empty.
  for (const Cas& C : {Cas{4096, 1}, Cas{4097, 2}, Cas{0, 1}}) {
    SCOPED_TRACE(C.Compresse);
    // The counts below are per case, so what the previous case received must go.
    A.Recus.clear();
    B.Recus.clear();
    const Octets Clair = C.Compresse ? ClairDeTailleCompressee(C.Compresse) : Octets{};
    A.OnPreparerEnvoiStream = [&](TCommunicationTcp&, std::vector<uint8_t>& Donnees, uint8_t Genre,
                                  std::string_view Code) {
      EXPECT_EQ(Genre, StreamBase);
      EXPECT_EQ(Code, "SPR");
      Donnees = Clair;
      return true;
    };
    // Optional, so that a stream delivered empty can be told from a callback that was not called.
    std::optional<Octets> Lu;
    B.OnLireStream = [&](TCommunicationTcp&, int32_t, uint8_t, std::vector<uint8_t>& D) { Lu = D; };
    // Starts the whole exchange: A prepares and announces the stream, B asks for each block in
    // turn, and B's final acknowledgement ends the transfer on A.
    B.DemanderStream(Un, StreamBase);
    Pomper([&] { return A.Nombre(CM_STREAM_BIEN_RECU) == 1; });
    // Leaves time for a request too many to arrive, which the exact block counts below would then
    // show.
    Calmer();
    ASSERT_TRUE(Lu.has_value());
    EXPECT_EQ(*Lu, Clair);
    EXPECT_EQ(A.Nombre(CM_DEMANDER_STREAM_SUIVANT), C.Blocs);
    EXPECT_EQ(B.Nombre(CM_ENVOYER_STREAM), C.Blocs);
    EXPECT_EQ(A.LireEtatStreamEnvoi(1), nullptr);
    EXPECT_EQ(B.LireEtatStreamReception(1), nullptr);
  }
  // A peer announcing an empty stream: acknowledged at once, nothing asked.
  B.Recus.clear();
  A.Recus.clear();
  std::optional<Octets> Lu;
  B.OnLireStream = [&](TCommunicationTcp&, int32_t, uint8_t, std::vector<uint8_t>& D) { Lu = D; };
  A.EnvoyerStreamPret(Un, StreamInfosUtilisateur, 0);
  Pomper([&] { return A.Nombre(CM_STREAM_BIEN_RECU) == 1; });
  ASSERT_TRUE(Lu.has_value());
  EXPECT_TRUE(Lu->empty());
  EXPECT_EQ(A.Nombre(CM_DEMANDER_STREAM_SUIVANT), 0u);
}

TEST_F(CommunicationTcp, BadStreamBlocksEndTheTransfer) {
  BrancherB();
  const Octets Bloc(TailleBlocStream, 0x11);
  struct Cas {
    const char* Nom;
    uint32_t Total;   // announced; 0: no transfer in progress
    uint8_t Genre;    // of the block
    uint32_t Nombre;  // of the block
  };
  // Each row breaks one rule and keeps the others out of the way. For instance, 4097 stays far
  // below the announced 10000, so only the block limit can refuse it, while 101 is under the block
  // limit but one past the announced 100.
  const Cas Table[] = {
      {"count above 4096", 10000, StreamBase, 4097},
      {"past the announced total", 100, StreamBase, 101},
      {"empty block before the end", 100, StreamBase, 0},
      {"another kind", 100, StreamInfosUtilisateur, 10},
      {"no transfer in progress", 0, StreamBase, 10},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    // A total of 0 skips the announcement. The last row therefore depends on the previous one
    // having dropped its reception state.
    if (C.Total) {
      TypeTransfertStream Pret;
      Pret.Total = C.Total;
      ASSERT_TRUE(B.RecevoirStreamPret(1, Pret));
      ASSERT_NE(B.LireEtatStreamReception(1), nullptr);
      // It grows with the blocks, never to the announced size at once.
      EXPECT_EQ(B.LireEtatStreamReception(1)->Recus, 0u);
    }
    TypeTransfertStream T;
    T.Genre = C.Genre;
    T.Nombre = C.Nombre;
    T.Bloc = Bloc;
    // A faulty block ends the transfer as a whole: the call returns false and the state is gone,
    // with no retry of that block.
    EXPECT_FALSE(B.RecevoirBlocStream(1, T));
    EXPECT_EQ(B.LireEtatStreamReception(1), nullptr);
  }
  // An announced total above the limit is refused.
  B.TailleMaxStream = 1000;
  TypeTransfertStream Pret;
  Pret.Total = 1001;
  EXPECT_FALSE(B.RecevoirStreamPret(1, Pret));
  EXPECT_EQ(B.LireEtatStreamReception(1), nullptr);
  // A provider serves at most 4096 bytes, and an empty block past the end.
  A.OnPreparerEnvoiStream = [](TCommunicationTcp&, std::vector<uint8_t>& D, uint8_t, std::string_view) {
    D = ClairDeTailleCompressee(5000);
    return true;
  };
  ASSERT_TRUE(A.PreparerStream(1, StreamBase, "SPR"));
  TypeTransfertStream Demande;
  Demande.Nombre = 100000;
  EXPECT_TRUE(A.ServirStreamSuivant(1, Demande));
  // Position 6000 lies past the 5000 compressed bytes prepared above, and this still counts as a
  // valid request.
  Demande.Position = 6000;
  EXPECT_TRUE(A.ServirStreamSuivant(1, Demande));
  // A request for a kind with nothing in progress is a fault, and nothing is served.
  Demande.Genre = StreamInfosUtilisateur;
  EXPECT_FALSE(A.ServirStreamSuivant(1, Demande));
  // A provider that cannot make the stream refuses it rather than leave the requester waiting.
  A.OnPreparerEnvoiStream = nullptr;
  EXPECT_FALSE(A.PreparerStream(1, StreamBase, "SPR"));
  // The transfer prepared earlier in this test is gone too: a failed preparation leaves no sending
  // state behind.
  EXPECT_EQ(A.LireEtatStreamEnvoi(1), nullptr);
  Pomper([&] { return B.Nombre(CM_STREAM_REFUSE) == 1; });
  EXPECT_EQ(B.Nombre(CM_STREAM_REFUSE), 1u);
}

TEST_F(CommunicationTcp, ExclusiveModeChangesOnlyWhenAllowed) {
  BrancherB();
  A.Ouvrir();
  int Evenements = 0;
  A.OnChangementModeExclusif = [&](TCommunicationTcp&, bool, TypeGenreProcess, int32_t, bool, uint8_t, int32_t,
                                   const std::string&) { ++Evenements; };
  // To its value: nothing sent, nothing fired.
  EXPECT_FALSE(A.ChangerModeExclusif(false, GP_Serveur, 0));
  Calmer();
  EXPECT_EQ(Evenements, 0);
  EXPECT_EQ(B.Nombre(CM_MODE_EXCLUSIF_MODIFIE), 0u);
  // A change: fired and sent.
  EXPECT_TRUE(A.ChangerModeExclusif(true, GP_Serveur, 0));
  Pomper([&] { return B.Nombre(CM_MODE_EXCLUSIF_MODIFIE) == 1; });
  EXPECT_EQ(Evenements, 1);
  EXPECT_TRUE(A.ModeExclusif());
  // Locked: a change is refused and sends nothing.
  EXPECT_TRUE(A.ChangerVerrouModeExclusif(true, GP_Serveur, 0));
  EXPECT_FALSE(A.ChangerModeExclusif(false, GP_Serveur, 0));
  // Waiting on a condition cannot show that nothing was sent, so the loop runs on before the
  // counts are compared.
  Calmer();
  EXPECT_TRUE(A.ModeExclusif());
  EXPECT_EQ(Evenements, 1);
  EXPECT_EQ(B.Nombre(CM_MODE_EXCLUSIF_MODIFIE), 1u);
  EXPECT_EQ(B.Nombre(CM_VERROU_MODE_EXCLUSIF_MODIFIE), 1u);
  // Another kind changes nothing; deactivation clears the mode.
  EXPECT_FALSE(A.ChangerModeExclusif(false, GP_Inconnu, 0));
  A.Fermer(true, 0);
  EXPECT_FALSE(A.ModeExclusif());
}

TEST_F(CommunicationTcp, QueueAboveTheLimitDropsTheConnection) {
  A.Prise = 0;  // the socket takes nothing
  // Exactly the limit, all of it queued because the socket takes nothing. The limit itself is
  // accepted, and the single byte sent next is what goes over it.
  const Octets Gros(TailleMaxFileSortie, 0x42);
  A.EnvoyerSurSocket(*A.Connexions[0], Gros.data(), Gros.size());
  EXPECT_EQ(A.Deconnexions, 0);
  const uint8_t Un_ = 1;
  A.EnvoyerSurSocket(*A.Connexions[0], &Un_, 1);
  EXPECT_EQ(A.Deconnexions, 1);
  EXPECT_FALSE(A.Connexions[0]->Socket.Ouverte());
}

TEST_F(CommunicationTcp, PartialSendKeepsTheOrderOfLaterSends) {
  Octets Premier(1024), Second(500);
  for (size_t i = 0; i < Premier.size(); ++i) Premier[i] = static_cast<uint8_t>(i);
  // Falls from 200 and wraps to 255 after 0, while the first block rises from 0, so bytes out of
  // order would show in the comparison.
  for (size_t i = 0; i < Second.size(); ++i) Second[i] = static_cast<uint8_t>(200 - i);
  A.PriseUnique = 700;
  TConnexionTcp& Connexion = *A.Connexions[0];
  // The socket takes 700 of the 1024 bytes and 324 stay queued. The single-use limit is then
  // spent, so the socket could take the second block at once; sending it directly would put it
  // ahead of those 324 bytes.
  A.EnvoyerSurSocket(Connexion, Premier.data(), Premier.size());
  EXPECT_EQ(Connexion.TamponSortie.Taille(), 324u);
  A.EnvoyerSurSocket(Connexion, Second.data(), Second.size());
  // The 324 bytes left plus the 500 of the second block.
  EXPECT_EQ(Connexion.TamponSortie.Taille(), 824u);  // behind, never before
  Pomper([&] { return Connexion.TamponSortie.EstVide(); });
  Octets Attendu = Premier;
  Attendu.insert(Attendu.end(), Second.begin(), Second.end());
  EXPECT_EQ(LireBrut(), Attendu);
}

TEST_F(CommunicationTcp, FramesBehindADisconnectionNoticeWait) {
  BrancherB();
  std::vector<uint8_t> Causes;
  B.OnDeconnexionApplicatif = [&](TCommunicationTcp&, const TypeAdresseConnexion&, uint8_t Cause, double) {
    Causes.push_back(Cause);
  };
  std::vector<std::string> Textes;
  B.SurReceptionMessage = [&](TCommunicationIp&, const TypeAdresseConnexion&, std::span<const uint8_t> M) {
    Textes.push_back(LireMessageStr(M.data()).Texte);
    return true;
  };
  uint8_t Octets_[TailleDeconnexion];
  EcrireDeconnexion({MDA_ArretFonctionServeur, 0}, Octets_);
  // Sent as a plain message rather than through EnvoyerDeconnexion, so A stays open and can send
  // texts behind the notice.
  A.EnvoyerMessageReseau(Un, CM_DECONNEXION, 0, Octets_, sizeof Octets_);
  A.EnvoyerTexte(Un, {0, 0, "un", 0});
  Pomper([&] { return !Causes.empty(); });
  Calmer();
  EXPECT_EQ(Causes, std::vector<uint8_t>{MDA_ArretFonctionServeur});
  EXPECT_TRUE(Textes.empty());
  // The frame of the first text is held here, neither handled nor discarded.
  EXPECT_FALSE(B.Connexions[0]->TamponEntree.EstVide());
  // The next bytes received go on with them, in order.
  A.EnvoyerTexte(Un, {0, 0, "deux", 0});
  Pomper([&] { return Textes.size() == 2; });
  EXPECT_EQ(Textes, (std::vector<std::string>{"un", "deux"}));
}

TEST_F(CommunicationTcp, DisconnectionClosesWithoutSleeping) {
  BrancherB();
  std::vector<uint8_t> Causes;
  B.OnDeconnexionApplicatif = [&](TCommunicationTcp&, const TypeAdresseConnexion&, uint8_t Cause, double) {
    Causes.push_back(Cause);
  };
  // The queue empty: sent and closed at once.
  const uint64_t Debut = Boucle.Millisecondes();
  A.EnvoyerDeconnexion(Un, MDA_DeconnexionParAdministrateur, 0);
  EXPECT_EQ(A.Deconnexions, 1);
  EXPECT_FALSE(A.Connexions[0]->Socket.Ouverte());
  // The loop's clock has not moved, so the closing happened inside the call, with no wait.
  EXPECT_EQ(Boucle.Millisecondes(), Debut);
  // The peer reads the notice, then sees the end of the connection.
  Pomper([&] { return B.Deconnexions == 1; });
  EXPECT_EQ(Causes, std::vector<uint8_t>{MDA_DeconnexionParAdministrateur});
}

TEST_F(CommunicationTcp, DisconnectionOfAStuckPeerClosesAfterASecond) {
  // A peer that reads nothing: its socket fills up and never becomes writable again.
  const Octets Plein(65536, 0);
  // Writes straight to the descriptor, past the output queue, until the kernel refuses more. The
  // notice then has to wait in the queue, which is what delays the closing.
  while (write(A.Connexions[0]->Socket.Descripteur(), Plein.data(), Plein.size()) > 0) {
  }
  const uint64_t Debut = Boucle.Millisecondes();
  A.EnvoyerDeconnexion(Un, MDA_DeconnexionParAdministrateur, 0);
  EXPECT_EQ(A.Deconnexions, 0);
  EXPECT_TRUE(A.Connexions[0]->EnFermeture());
  Pomper([&] { return A.Deconnexions == 1; });
  EXPECT_EQ(A.Deconnexions, 1);
  // The lower bound shows that the peer got its full delay, the upper one that the closing did not
  // wait for a second period.
  EXPECT_GE(Boucle.Millisecondes() - Debut, DelaiMaxFermetureMs);
  EXPECT_LT(Boucle.Millisecondes() - Debut, 2 * DelaiMaxFermetureMs);
}

TEST_F(CommunicationTcp, OneReadTakesAtMost256KiB) {
  BrancherB();
  // 400 KiB of pseudorandom bytes, which hardly compress, so that one frame needs more than one
  // read of 256 KiB.
  Octets Alea(400 * 1024);
  uint32_t Graine = 1;
  for (uint8_t& O : Alea) {
    Graine = Graine * 1103515245u + 12345u;
    O = static_cast<uint8_t>(Graine >> 24);
  }
  // Room in the socket for the whole frame, so that the reader finds more than its bound waiting.
  const int Taille = 1 << 20;
  setsockopt(A.Connexions[0]->Socket.Descripteur(), SOL_SOCKET, SO_SNDBUF, &Taille, sizeof Taille);
  B.RequetesAutorisees = true;
  bool Executee = false;
  // Turns true only when the request arrives with its full size, so a frame handled before its
  // last bytes would not pass.
  B.ExecuterRequete = [&](TCommunicationTcp&, const TypeAdresseConnexion&, uint32_t, int32_t,
                          std::span<const uint8_t> D) { Executee = D.size() == Alea.size(); };
  A.EnvoyerRequete(Un, 1, Alea, 0);
  Pomper([&] { return Executee; });
  EXPECT_TRUE(Executee);
  // The input buffer before each read: it never grows by more than the bound at once.
  ASSERT_GE(B.TamponAvantLecture.size(), 2u);
  EXPECT_EQ(B.TamponAvantLecture[0], 0u);
  for (size_t i = 1; i < B.TamponAvantLecture.size(); ++i) {
    // The buffer shrinks once a frame is consumed. Such steps are skipped, since the unsigned
    // difference would wrap to a huge value.
    if (B.TamponAvantLecture[i] > B.TamponAvantLecture[i - 1]) {
      EXPECT_LE(B.TamponAvantLecture[i] - B.TamponAvantLecture[i - 1], TailleMaxLecture);
    }
  }
  // The buffer was empty before the first read, so its size before the second is what the first
  // one took: the full bound.
  EXPECT_EQ(B.TamponAvantLecture[1], TailleMaxLecture);
}

// Frames are written whole, one send each: a burst of small ones (a request's notices and its
// answer) must leave at once, not wait some 40 ms for the peer's delayed acknowledgement.
TEST(CommunicationTcpSocket, BothEndsOfATcpConnectionSendAtOnce) {
  plateforme::TBoucleFactice Boucle;
  plateforme::TEcouteTcp Ecoute;
  // Port 0 lets the system pick a free one, which is read back from the listening socket for the
  // connection below.
  ASSERT_EQ(Ecoute.Ouvrir("0", "127.0.0.1"), TypeErreurSocket::Aucune);
  plateforme::TSocket Client, Acceptee;
  plateforme::TypeAdresseSocket Pair;
  const auto Connexion =
      plateforme::ConnecterTcp({plateforme::AdresseIpBoucle, plateforme::AdresseLocale(Ecoute.Socket())->Port},
                               nullptr, Client);
  // A non-blocking connection may still be under way here, so both results are accepted.
  ASSERT_TRUE(Connexion == TypeErreurSocket::Aucune || Connexion == TypeErreurSocket::EnCours);
  auto Veille = Boucle.Veiller(Ecoute.Socket().Descripteur(), plateforme::TypeSensVeille::Lecture,
                               [&] { Ecoute.Accepter(Acceptee, Pair); });
  ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Acceptee.Ouverte(); }, 1000));
  // Ends the watch once the peer is accepted, so that the callback cannot run again and replace
  // Acceptee.
  Veille.reset();
  // Reads the option back from the kernel. It exists only on TCP sockets, which is why this test
  // does not use the socketpair.
  const auto SansDelai = [](const TConnexionTcp& C) {
    int Valeur = 0;
    socklen_t Taille = sizeof Valeur;
    EXPECT_EQ(getsockopt(C.Socket.Descripteur(), IPPROTO_TCP, TCP_NODELAY, &Valeur, &Taille), 0);
    return Valeur != 0;
  };
  TEssaiTcp C{Boucle};
  TEssaiTcp D{Boucle};
  // Connecter gives the descriptor a new owner, so Client and Acceptee must let go of theirs
  // first.
  EXPECT_TRUE(SansDelai(C.Connecter(Client.Relacher())));
  EXPECT_TRUE(SansDelai(D.Connecter(Acceptee.Relacher())));
}

TEST_F(CommunicationTcp, KeepAliveAfterSixtySecondsOfSilence) {
  BrancherB();
  A.Ouvrir();
  // A full delay passes with the option off and B must receive nothing. Without this step, the
  // message seen later could not be credited to the option.
  Boucle.Avancer(DelaiKeepAliveMs);
  Calmer();
  EXPECT_EQ(B.Nombre(0), 0u);
  A.DefinirKeepSocketTcpAlive(true);
  EXPECT_TRUE(A.MinuterieActive());
  Boucle.Avancer(DelaiKeepAliveMs);
  // The timer reaches SurMinuterie, which sends the keep-alive, and B records it under code 0.
  Pomper([&] { return B.Nombre(0) == 1; });
  EXPECT_EQ(B.Nombre(0), 1u);
  // Deactivation stops it.
  A.Fermer(true, 0);
  EXPECT_FALSE(A.MinuterieActive());
}

TEST_F(CommunicationTcp, SocketErrorsAreReportedWithoutWaiting) {
  // Supplies the texts this test compares, so the expected line does not depend on an installed
  // language file.
  const TModuleLangueEssai Langue("<chaine cle=\"VclCommTcpErreurReseauFormat\">%s (adresse %s)</chaine>"
                                  "<chaine cle=\"VclCommTcpErreurLecture\">Erreur de lecture</chaine>"
                                  "<chaine cle=\"VclTcpIpV\">TCP/IP</chaine>");
  // Without a handler: stored, the connection closed, a temporary box that nobody waits for.
  A.SignalerErreurSocket(A.Connexions[0].get(), TypeErreurEvenement::EE_Lecture, 10054);
  EXPECT_EQ(A.CodeErreur(), 10054);
  EXPECT_EQ(A.ErreurEvenement(), TypeErreurEvenement::EE_Lecture);
  EXPECT_EQ(A.Deconnexions, 1);
  ASSERT_EQ(GLignesDialogues.size(), 1u);
  std::string Attendu = TCommunicationTcp::TexteErreurSocket(TypeErreurEvenement::EE_Lecture, "127.0.0.1");
  Attendu.replace(Attendu.find("\r\n"), 2, "  ");  // the trace keeps one line
  EXPECT_EQ(GLignesDialogues[0], Attendu);
  EXPECT_EQ(Attendu, "Erreur de lecture (adresse 127.0.0.1)  TCP/IP");
  // A disconnection error: no box.
  A.SignalerErreurSocket(nullptr, TypeErreurEvenement::EE_Deconnexion, 10053);
  EXPECT_EQ(GLignesDialogues.size(), 1u);
  {
    // Once a stop is asked (a Ctrl-C stops the peers too), what it cuts is stored, never reported.
    plateforme::TBoucleFactice Arret;
    TEssaiTcp C{Arret};
    Arret.DemanderArret();
    C.SignalerErreurSocket(nullptr, TypeErreurEvenement::EE_Lecture, 10054);
    EXPECT_EQ(C.CodeErreur(), 10054);
    EXPECT_EQ(GLignesDialogues.size(), 1u);
  }
  // With a handler: it decides.
  int Appels = 0;
  A.SurErreurSocket = [&](TCommunicationTcp&, TConnexionTcp*, TypeErreurEvenement, int32_t& Code) {
    ++Appels;
    // The code is passed by reference, and setting it to 0 leaves no box to show. The kind of
    // event is stored all the same, as the last check shows.
    Code = 0;
  };
  A.SignalerErreurSocket(nullptr, TypeErreurEvenement::EE_Envoi, 10054);
  EXPECT_EQ(Appels, 1);
  EXPECT_EQ(GLignesDialogues.size(), 1u);
  EXPECT_EQ(A.ErreurEvenement(), TypeErreurEvenement::EE_Envoi);
}

TEST_F(CommunicationTcp, PeerTextIsShownAsEscapedDataThatClosesByItself) {
  const TModuleLangueEssai Langue("<chaine cle=\"VclCommIpMessageDuServeur\">Message du serveur</chaine>");
  BrancherB();
  // A hexadecimal escape takes in every hexadecimal digit after it. The letter t is not one, so
  // this is the single byte 7 followed by t.
  A.EnvoyerTexte(Un, {0, 0, "Arr\x07t\r\nmaintenant", 0});
  Pomper([&] { return !GLignesDialogues.empty(); });
  ASSERT_EQ(GLignesDialogues.size(), 1u);
  // Control bytes of the peer's text appear as escapes: 7 as \x07, the carriage return as \x0D and
  // the line feed as \x0A. The text therefore stays on one line.
  EXPECT_EQ(GLignesDialogues[0], "Message du serveur : [127.0.0.1] Arr\\x07t\\x0D\\x0Amaintenant");
  // With an empty address the prefix is two brackets and a space, 3 characters, and the 300
  // characters of text are cut to 255.
  EXPECT_EQ(TexteMessagePair({}, std::string(300, 'x')).size(), 3u + 255u);
}

}  // namespace

}  // namespace essai_communication_tcp
