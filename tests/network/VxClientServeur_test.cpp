// The client/server component over loopback on the fake loop: two (or four) components, each with
// its own UDP and TCP communications, and a hand-driven peer where a peer must misbehave.
#include "network/VxClientServeur.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "network/CommunicationTcpClient.h"
#include "network/CommunicationTcpServeur.h"
#include "network/CommunicationUdpClient.h"
#include "network/CommunicationUdpServeur.h"
#include "platform/BoucleFactice.h"
#include "runtime/Dialogues.h"
#include "tests/network/AttenteEssai.h"
#include "tests/network/ClientTcpBrut.h"
#include "tests/network/OrdresEssai.h"
#include "tests/users/BaseUtilisateursEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_vx_client_serveur {

namespace {

using Octets = std::vector<uint8_t>;

// A component whose stream and relay decisions the test chooses.
class TComposantEssai : public TVxClientServeur {
 public:
  bool StreamAutorise = true;
  int32_t Relais = 0;
  int ChangementsProfil = 0;
  bool DemandeStreamAutorisee(const TypeAdresseConnexion&, uint8_t) override { return StreamAutorise; }
  // The connection asked about is ignored: a relay test has a single user, so one fixed target is
  // enough.
  int32_t ConnexionRelais(int32_t) override { return Relais; }
  void IdentProfilServeurChange() override { ++ChangementsProfil; }
};

// One mode and key for both directions at both ends, shared by the connections of these tests.
const TypeInfosConnexion Chiffre{ModeConnexionChiffre, "clef"};

class VxClientServeur : public EssaiReseau {
 protected:
  void SetUp() override {
    EssaiReseau::SetUp();
    // The previous dialogues and loop are process-wide settings, kept so that TearDown can put
    // them back for the suites that follow.
    FDialoguesPrecedents = EnregistrerDialogues(nullptr);
    FBouclePrecedente = plateforme::DefinirBoucle(&Boucle);
  }
  void TearDown() override {
    // The components go first, while the fake loop they were built on is still the current one;
    // the settings are then undone in the reverse order of SetUp.
    Composants.clear();
    plateforme::DefinirBoucle(FBouclePrecedente);
    EnregistrerDialogues(FDialoguesPrecedents);
    EssaiReseau::TearDown();
  }

  // A server component on a free loopback port, telling each ready connection its number.
  TComposantEssai& Serveur() {
    auto& C = *Composants.emplace_back(std::make_unique<TComposantEssai>());
    C.SetGenreApplication(GP_Serveur);
    auto Tcp = std::make_unique<TCommunicationTcpServeur>(Boucle);
    Tcp->Limites = TypeLimitesConnexions{};
    Tcp->AdresseLiaison = "127.0.0.1";
    // This hook and the next let everything through at the connection's level. An order still has
    // to be in the allow-list to be executed.
    Tcp->SurTraitementRequeteAutorise = [](TCommunicationTcpServeur&, int32_t, uint32_t) { return true; };
    Tcp->SurOrdreReseauAutorise = [](TCommunicationTcpServeur&, int32_t, const std::string&) { return true; };
    C.SetUdp(std::make_unique<TCommunicationUdpServeur>(Boucle));
    C.SetTcp(std::move(Tcp));
    C.ReinitialiserPorts();
    // The client's IdentConnexion stays 0 until this message arrives, and Connecter waits for that
    // change. Without it a connected client would never be seen as ready.
    C.SurCommunicationPrete = [](TVxClientServeur& S, int32_t Ident) {
      TcpServeur(S).EnvoyerIdentConnexion(Ident, 0, Ident);
    };
    return C;
  }
  // A client component aimed at a server component's port.
  TComposantEssai& Client(TVxClientServeur& Cible) {
    auto& C = *Composants.emplace_back(std::make_unique<TComposantEssai>());
    C.SetUdp(std::make_unique<TCommunicationUdpClient>(Boucle));
    C.SetTcp(std::make_unique<TCommunicationTcpClient>(Boucle));
    C.ReinitialiserPorts();
    // Set after ReinitialiserPorts, which would put "0" back. The target must already be
    // listening, since its real port is known only once it is bound.
    C.SetPortTcpDistant(std::to_string(TcpServeur(Cible).PortLie()));
    return C;
  }
  // This cast and the next are unchecked: they hold only for components made by Serveur and by
  // Client respectively.
  static TCommunicationTcpServeur& TcpServeur(TVxClientServeur& C) { return static_cast<TCommunicationTcpServeur&>(*C.Tcp()); }
  static TCommunicationTcpClient& TcpClient(TVxClientServeur& C) { return static_cast<TCommunicationTcpClient&>(*C.Tcp()); }
  // Connects the client and keys both directions of its connection on both sides.
  void Connecter(TVxClientServeur& C, TVxClientServeur& S) {
    ASSERT_TRUE(C.Activer(MasqueTcp));
    // A non-zero number also proves that the server has the connection, so the key can be set
    // there under that number.
    ASSERT_TRUE(Attendre([&] { return TcpClient(C).IdentConnexion() != 0; }));
    const int32_t Ident = TcpClient(C).IdentConnexion();
    // Both ends are keyed one after the other without running the loop in between, so no message
    // is handled while they disagree. The server names the connection by its number, the client
    // passes 0.
    ASSERT_TRUE(TcpServeur(S).EcrireInfosClient(Ident, Chiffre, Chiffre));
    ASSERT_TRUE(TcpClient(C).EcrireInfosClient(0, Chiffre, Chiffre));
  }
  bool Attendre(const std::function<bool()>& Predicat) { return AttendreSurBoucle(Boucle, Predicat); }
  // Sends the test order synchronously from C, with a number it doubles and with a negative one it
  // fails on: each answer comes back into the order, the failure as its error tree.
  static void EnvoyerOrdresEssai(TVxClientServeur& C) {
    struct Cas {
      int32_t Nombre;
      bool Erreur;
    };
    // 21 gives 42 and no error, -3 gives -6 and an error. The result and the marked text come back
    // in both cases, because the order sets them before it decides to fail.
    for (const Cas& K : {Cas{21, false}, Cas{-3, true}}) {
      TOrdreEssai Ordre;
      Ordre.SetNombre(K.Nombre);
      Ordre.SetTexte("t");
      TErreur* Erreur = C.EnvoyerOrdreReseauSynchrone(Ordre);
      EXPECT_EQ(Erreur != nullptr, K.Erreur) << K.Nombre;
      EXPECT_EQ(Ordre.Resultat(), 2 * K.Nombre);
      EXPECT_EQ(Ordre.Texte(), "t!");
      EXPECT_FALSE(C.OrdreEnCours());
    }
  }
  // Lets the loop run a while (virtual time) for what must not happen.
  void Laisser() { Boucle.PomperEtAttendre([] { return false; }, 500); }
  // Mode 2 addresses one connection by its number. Clients also use Vers(0) to reach the server.
  static TypeAdresseConnexion Vers(int32_t Ident) { return {Ident, 2}; }
  // A controller, a relay server and the relay's link to the controller, connected: components 0,
  // 1 and 2.
  void Trio() {
    TComposantEssai& Controleur = Serveur();
    ASSERT_TRUE(Controleur.Activer(MasqueTcp));
    ASSERT_TRUE(Serveur().Activer(MasqueTcp));
    Connecter(Client(Controleur), Controleur);
  }

  // After Trio: the relay server and its link in link mode 2, partners, and an end user's client
  // connected to the relay (component 3). Each relay end forwards to the other's connection: the
  // relay to the link's number at the controller, the link to the user's number at the relay.
  void Relayer() {
    // The indexes are those of Trio, which must have run on an empty list of components.
    TComposantEssai& Relais = *Composants[1];
    TComposantEssai& Lien = *Composants[2];
    Relais.ModeLien = Lien.ModeLien = ModeLienRelais;
    Relais.Partenaire = &Lien;
    Lien.Partenaire = &Relais;
    TComposantEssai& Utilisateur = Client(Relais);
    Connecter(Utilisateur, Relais);
    // Both targets are set last, because the user's number exists only once Connecter has waited
    // for it. Until then the link has no connection to forward to.
    Relais.Relais = TcpClient(Lien).IdentConnexion();
    Lien.Relais = TcpClient(Utilisateur).IdentConnexion();
  }

  plateforme::TBoucleFactice Boucle;
  // Held by pointer, so the references that Serveur and Client return stay valid when the vector
  // grows. The order of creation gives the indexes 0 to 3 of the relay tests.
  std::vector<std::unique_ptr<TComposantEssai>> Composants;

 private:
  IDialogues* FDialoguesPrecedents = nullptr;
  plateforme::IBoucle* FBouclePrecedente = nullptr;
};

// --- Properties, activation, deactivation ----------------------------------------------------------

TEST_F(VxClientServeur, PropertiesReachBothCommunications) {
  TComposantEssai& S = Serveur();
  EXPECT_EQ(S.Udp()->GenreProcess, GP_Serveur);
  EXPECT_EQ(S.Tcp()->GenreProcess, GP_Serveur);
  S.SetNomApplication("Application12");
  // The name is cut to its first 10 characters, and both communications get the same cut name.
  EXPECT_EQ(S.NomApplication(), "Applicatio");
  EXPECT_EQ(S.Udp()->NomApplication(), "Applicatio");
  EXPECT_EQ(S.Tcp()->NomApplication(), "Applicatio");
  S.SetPortUdpLocal("7001");
  S.SetPortUdpDistant("7002");
  S.SetPortTcpLocal("7003");
  S.SetPortTcpDistant("7004");
  EXPECT_EQ(S.Udp()->PortDistant, "7002");
  EXPECT_EQ(S.Tcp()->PortLocal, "7003");
  S.ReinitialiserPorts();
  for (const std::string* Port : {&S.Udp()->PortLocal, &S.Udp()->PortDistant, &S.Tcp()->PortLocal, &S.Tcp()->PortDistant})
    EXPECT_EQ(*Port, "0");
  S.SetKeepSocketTcpAlive(true);
  EXPECT_TRUE(S.KeepSocketTcpAlive());
  S.SetIdentProfilServeur(12);
  EXPECT_EQ(S.IdentProfilServeur(), 12u);
  // One change of the number calls the hook once.
  EXPECT_EQ(S.ChangementsProfil, 1);
}

TEST_F(VxClientServeur, ActivationEventsAndDeactivationMasks) {
  TComposantEssai& S = Serveur();
  std::vector<std::string> Journal;
  S.SurActivationUdp = [&](TVxClientServeur&) { Journal.push_back("+udp"); };
  S.SurActivationTcp = [&](TVxClientServeur&) { Journal.push_back("+tcp"); };
  S.SurDesactivationUdp = [&](TVxClientServeur&) { Journal.push_back("-udp"); };
  S.SurDesactivationTcp = [&](TVxClientServeur&) { Journal.push_back("-tcp"); };
  // Read by reference in the callback below, so each row of the table can change the answer.
  bool UdpPeutFermer = true;
  S.SurRequeteDesactivationUdp = [&](TVxClientServeur&) { return UdpPeutFermer; };

  struct Cas {
    uint8_t Masque;
    bool UdpPeutFermer;
    bool UdpApres, TcpApres;
  };
  const Cas Table[] = {
      {0, true, false, false},          // an empty mask closes both
      {MasqueUdp, true, false, true},   // UDP alone
      {MasqueTcp, true, true, false},   // TCP alone
      {MasqueParDefaut, false, true, true},  // a UDP that stays open keeps the TCP open too
  };
  for (const Cas& C : Table) {
    // Each row starts with both protocols open; the flag is set only afterwards, since it concerns
    // closing.
    ASSERT_TRUE(S.Activer(MasqueParDefaut));
    EXPECT_TRUE(S.Actif());
    EXPECT_TRUE(S.TcpActif());
    UdpPeutFermer = C.UdpPeutFermer;
    S.Desactiver(MDA_Aucun, C.Masque);
    EXPECT_EQ(S.Udp()->Actif(), C.UdpApres) << int(C.Masque);
    EXPECT_EQ(S.TcpActif(), C.TcpApres) << int(C.Masque);
    // Clears up for the next row: with the flag still false, the fourth row would leave both
    // protocols open and Actif would stay true.
    UdpPeutFermer = true;
    S.Desactiver(MDA_Aucun);
    EXPECT_FALSE(S.Actif());
  }
  // These four entries come from the first row, with mask 0: UDP comes before TCP both in opening
  // and in closing, which is how a UDP that stays open can keep the TCP open.
  EXPECT_EQ(Journal.front(), "+udp");
  EXPECT_EQ(Journal[1], "+tcp");
  EXPECT_EQ(Journal[2], "-udp");
  EXPECT_EQ(Journal[3], "-tcp");
}

TEST_F(VxClientServeur, ATcpThatFailsToOpenClosesTheUdpAgain) {
  TComposantEssai& Premier = Serveur();
  ASSERT_TRUE(Premier.Activer(MasqueTcp));
  TComposantEssai& Second = Serveur();
  // The port is held by Premier, so opening the TCP must fail after the UDP has been opened.
  Second.SetPortTcpLocal(std::to_string(TcpServeur(Premier).PortLie()));  // taken
  EXPECT_FALSE(Second.Activer(MasqueParDefaut));
  EXPECT_FALSE(Second.Udp()->Actif());
  EXPECT_FALSE(Second.Actif());
  // A refused activation request leaves it closed as well.
  Second.SetPortTcpLocal("0");
  // The port is free again, so the refusal alone explains the failure.
  Second.SurRequeteActivationTcp = [](TVxClientServeur&) { return false; };
  EXPECT_FALSE(Second.Activer(MasqueParDefaut));
  EXPECT_FALSE(Second.Actif());
}

TEST_F(VxClientServeur, ConnectionEventsAndTextMessages) {
  TComposantEssai& S = Serveur();
  ASSERT_TRUE(S.Activer(MasqueTcp));
  TComposantEssai& C = Client(S);
  std::vector<int32_t> Connexions, Pretes, Deconnexions;
  // The handlers are set before Connecter, because the events they record occur while it runs.
  S.SurConnexionServeur = [&](TVxClientServeur&, int32_t Ident, int32_t) { Connexions.push_back(Ident); };
  C.SurCommunicationPrete = [&](TVxClientServeur&, int32_t Ident) { Pretes.push_back(Ident); };
  S.SurDeconnexionServeur = [&](TVxClientServeur&, int32_t Ident, int32_t) { Deconnexions.push_back(Ident); };
  std::vector<TypeMessageStr> Textes;
  C.SetSurReceptionMessageTcp([&](TCommunicationIp&, const TypeAdresseConnexion&, std::span<const uint8_t> M) {
    // The message is decoded at once into a value of its own; the span is not kept beyond the
    // call.
    Textes.push_back(LireMessageStr(M.data()));
    return true;
  });
  Connecter(C, S);
  ASSERT_TRUE(Attendre([&] { return !Pretes.empty(); }));
  EXPECT_EQ(Connexions, std::vector<int32_t>{1});
  EXPECT_EQ(Pretes, std::vector<int32_t>{1});

  // 300 characters are sent and 255 arrive, the longest text whose length fits in one byte. The
  // kind 2 and the value 45 pass unchanged.
  ASSERT_TRUE(S.EnvoyerMessage(Vers(1), 2, std::string(300, 'x'), 45));
  ASSERT_TRUE(Attendre([&] { return !Textes.empty(); }));
  EXPECT_EQ(Textes[0].Genre, 2);
  EXPECT_EQ(Textes[0].Texte, std::string(255, 'x'));
  EXPECT_EQ(Textes[0].Valeur, 45);
  EXPECT_GT(Textes[0].DateEnvoi, 0.0);

  std::vector<uint8_t> Raisons;
  C.DeconnexionApplicatif = [&](TVxClientServeur&, int32_t, TypeModeDeconnexionApplicatif Mode, TypeDateHeure) {
    Raisons.push_back(Mode);
  };
  ASSERT_TRUE(S.EnvoyerDeconnexion(Vers(1), MDA_DeconnexionParAdministrateur));
  // The reason reaches the client and the disconnection reaches the server, in an order the test
  // does not fix, so it waits for both.
  ASSERT_TRUE(Attendre([&] { return !Raisons.empty() && !Deconnexions.empty(); }));
  EXPECT_EQ(Raisons[0], MDA_DeconnexionParAdministrateur);
}

// --- Streams ---------------------------------------------------------------------------------------

struct Transfert {
  std::vector<Octets> Lus;
  std::vector<uint8_t> Refus;
  std::vector<std::pair<uint32_t, uint32_t>> Progression;
  // The three callbacks hold this object's address, so it must not be moved or end while the
  // component can still raise stream events.
  void Suivre(TVxClientServeur& C) {
    C.SurLireStream = [this](TVxClientServeur&, Octets* Stream, uint8_t, std::string_view) {
      // Copied, because the stream belongs to the component and is lent for the call.
      Lus.push_back(*Stream);
      return false;  // not looked at
    };
    C.SurStreamRefuse = [this](TVxClientServeur&, Octets* Stream, uint8_t Genre, std::string_view) {
      // A refusal has no content, so the handler gets a null stream and must not read it.
      EXPECT_EQ(Stream, nullptr);
      Refus.push_back(Genre);
      return true;
    };
    C.SurProgressionStream = [this](TVxClientServeur&, uint8_t, uint32_t Position, uint32_t Taille) {
      Progression.emplace_back(Position, Taille);
    };
  }
};

TEST_F(VxClientServeur, AStreamAskedIsPreparedSentInBlocksAndRead) {
  TComposantEssai& S = Serveur();
  ASSERT_TRUE(S.Activer(MasqueTcp));
  TComposantEssai& C = Client(S);
  Connecter(C, S);
  Octets Contenu(50000);
  uLong Graine = 1;
  // A fixed pseudo-random sequence: it hardly compresses, so the content needs several blocks, and
  // it is the same on each run. From the seed 1 the first state is 1103527590; shifted by 16 bits
  // it is 16838, whose low byte is 198.
  for (auto& O : Contenu) O = static_cast<uint8_t>((Graine = Graine * 1103515245 + 12345) >> 16);
  S.SurPreparerStream = [&](TVxClientServeur&, Octets* Stream, uint8_t Genre, std::string_view) {
    EXPECT_EQ(Genre, StreamBase);
    *Stream = Contenu;
    return true;
  };
  Transfert T;
  T.Suivre(C);
  ASSERT_TRUE(C.DemanderStream(Vers(0), StreamBase));
  ASSERT_TRUE(Attendre([&] { return !T.Lus.empty(); }));
  EXPECT_EQ(T.Lus[0], Contenu);
  ASSERT_GE(T.Progression.size(), 3u);  // the start, then one per block of several
  // Progress starts at position 0 and ends with the position equal to the announced size.
  EXPECT_EQ(T.Progression.front().first, 0u);
  EXPECT_EQ(T.Progression.back().first, T.Progression.back().second);
  // The acknowledgement frees the server's outgoing stream.
  ASSERT_TRUE(Attendre([&] { return TcpServeur(S).LireEtatStreamEnvoi(1) == nullptr; }));
}

TEST_F(VxClientServeur, ARefusedOrUnannouncedStreamStartsNoTransfer) {
  TComposantEssai& S = Serveur();
  ASSERT_TRUE(S.Activer(MasqueTcp));
  TComposantEssai& C = Client(S);
  Connecter(C, S);
  Transfert T;
  T.Suivre(C);

  // Refused: CM_STREAM_REFUSE reaches the asker, nothing is prepared.
  S.StreamAutorise = false;
  int Preparations = 0;
  // The comma expression counts the call and then returns false, the writer's refusal. The count
  // tells a request stopped by the authorisation from one stopped by the writer.
  S.SurPreparerStream = [&](TVxClientServeur&, Octets*, uint8_t, std::string_view) { return ++Preparations, false; };
  ASSERT_TRUE(C.DemanderStream(Vers(0), StreamInfosUtilisateur));
  ASSERT_TRUE(Attendre([&] { return !T.Refus.empty(); }));
  EXPECT_EQ(T.Refus[0], StreamInfosUtilisateur);
  // Authorisation comes before preparation: a refused request does not reach the writer.
  EXPECT_EQ(Preparations, 0);
  EXPECT_TRUE(T.Progression.empty());

  // Allowed, but the writer says no: prepared, never announced.
  S.StreamAutorise = true;
  ASSERT_TRUE(C.DemanderStream(Vers(0), StreamBase));
  ASSERT_TRUE(Attendre([&] { return Preparations == 1; }));
  Laisser();
  // The outgoing state is still there: nothing was announced, so no acknowledgement came to free
  // it.
  EXPECT_NE(TcpServeur(S).LireEtatStreamEnvoi(1), nullptr);
  EXPECT_TRUE(T.Progression.empty());
  EXPECT_TRUE(T.Lus.empty());
  // Still the refusal of the first half: a writer that says no sends the asker no
  // CM_STREAM_REFUSE.
  EXPECT_EQ(T.Refus.size(), 1u);
}

// A hand-driven client against a server component that asks it for streams.
class VxClientServeurPairBrut : public VxClientServeur {
 protected:
  void SetUp() override {
    VxClientServeur::SetUp();
    S = &Serveur();
    ASSERT_TRUE(S->Activer(MasqueTcp));
    Pair = std::make_unique<TClientTcpBrut>(Boucle, TcpServeur(*S).PortLie());
    // The number's arrival shows that the server has accepted the connection. It is the first one,
    // hence Vers(1) in the tests of this fixture.
    ASSERT_TRUE(Attendre([&] { return Pair->Nombre(CM_ENVOYER_IDENT_CONNEXION) == 1; }));
    // The roles are reversed here: the server component asks for streams and receives them, so its
    // events are the ones recorded.
    T.Suivre(*S);
  }
  void TearDown() override {
    // The raw client goes before the base fixture destroys the server and restores the previous
    // loop.
    Pair.reset();
    VxClientServeur::TearDown();
  }
  // Total is the size of the compressed bytes to come, not that of the content.
  static Octets Pret(uint8_t Genre, uint32_t Total) {
    TypeTransfertStream P;
    P.Genre = Genre;
    P.Total = Total;
    return EcrireTransfertStream(CM_STREAM_PRET, P);
  }
  static Octets Bloc(uint8_t Genre, std::span<const uint8_t> Donnees) {
    TypeTransfertStream B;
    B.Genre = Genre;
    B.Nombre = static_cast<uint32_t>(Donnees.size());
    // Bloc only refers to the caller's bytes; they are written out before the function returns.
    B.Bloc = Donnees;
    return EcrireTransfertStream(CM_ENVOYER_STREAM, B);
  }
  // Answers each block asked with the next slice of Compresse.
  void Servir(uint8_t Genre, const Octets& Compresse) {
    size_t Servis = 0;
    while (Attendre([&] { return Pair->Nombre(CM_DEMANDER_STREAM_SUIVANT) > Servis || Pair->Nombre(CM_STREAM_BIEN_RECU); })) {
      if (Pair->Nombre(CM_STREAM_BIEN_RECU)) return;
      TypeTransfertStream Demande;
      ASSERT_TRUE(LireTransfertStream(CM_DEMANDER_STREAM_SUIVANT, Pair->Dernier(CM_DEMANDER_STREAM_SUIVANT)->Donnees, Demande));
      ++Servis;
      const size_t Debut = std::min<size_t>(Demande.Position, Compresse.size());
      const size_t Fin = std::min<size_t>(Debut + TailleBlocStream, Compresse.size());
      Pair->Envoyer(CM_ENVOYER_STREAM, Bloc(Genre, {Compresse.data() + Debut, Fin - Debut}));
    }
  }

  TComposantEssai* S = nullptr;
  std::unique_ptr<TClientTcpBrut> Pair;
  Transfert T;
};

TEST_F(VxClientServeurPairBrut, AnAnnouncedSizeOfZeroEndsAtTheFirstEmptyBlock) {
  ASSERT_TRUE(S->DemanderStream(Vers(1), StreamBase));
  ASSERT_TRUE(Attendre([&] { return Pair->Nombre(CM_DEMANDER_STREAM) == 1; }));
  Pair->Envoyer(CM_STREAM_PRET, Pret(StreamBase, 0));
  ASSERT_TRUE(Attendre([&] { return Pair->Nombre(CM_DEMANDER_STREAM_SUIVANT) == 1; }));
  // A total of 0 does not end the transfer by itself: the server has asked for a block and
  // delivers nothing until it comes.
  EXPECT_TRUE(T.Lus.empty());
  Pair->Envoyer(CM_ENVOYER_STREAM, Bloc(StreamBase, {}));
  ASSERT_TRUE(Attendre([&] { return T.Lus.size() == 1; }));
  // The empty stream is delivered as content, not treated as a failure, and it is acknowledged
  // like another.
  EXPECT_TRUE(T.Lus[0].empty());
  EXPECT_TRUE(Attendre([&] { return Pair->Nombre(CM_STREAM_BIEN_RECU) == 1; }));
}

TEST_F(VxClientServeurPairBrut, AStreamNobodyAskedForIsIgnored) {
  Pair->Envoyer(CM_STREAM_PRET, Pret(StreamBase, 100));
  // Absence can only be shown by letting time pass, here 500 ms of the fake loop's clock.
  Laisser();
  EXPECT_EQ(Pair->Nombre(CM_DEMANDER_STREAM_SUIVANT), 0u);
  EXPECT_TRUE(T.Progression.empty());
  // Nor is a second announcement of one that was asked once.
  ASSERT_TRUE(S->DemanderStream(Vers(1), StreamBase));
  Pair->Envoyer(CM_STREAM_PRET, Pret(StreamBase, 0));
  // The first announcement uses up the request, so this one finds nothing asked. Accepting both
  // would give two requests for a block instead of one.
  Pair->Envoyer(CM_STREAM_PRET, Pret(StreamBase, 0));
  ASSERT_TRUE(Attendre([&] { return Pair->Nombre(CM_DEMANDER_STREAM_SUIVANT) >= 1; }));
  Laisser();
  EXPECT_EQ(Pair->Nombre(CM_DEMANDER_STREAM_SUIVANT), 1u);
}

TEST_F(VxClientServeurPairBrut, AnInflateBombOrACorruptStreamEndsWithoutLireStream) {
  // The limit is 64 KiB and the zeros below make 1 MiB, 16 times as much, although their
  // compressed form is tiny. The limit must therefore act on the inflated size.
  TcpServeur(*S).TailleMaxStream = 64 * 1024;
  const Octets Zeros(1024 * 1024, 0);
  uLongf Taille = compressBound(static_cast<uLong>(Zeros.size()));
  Octets Bombe(Taille);
  // Taille goes in as the room available and comes out as the size used. That is why the buffer is
  // cut to it afterwards and why it is set again before the second compression.
  ASSERT_EQ(compress2(Bombe.data(), &Taille, Zeros.data(), static_cast<uLong>(Zeros.size()), 9), Z_OK);
  Bombe.resize(Taille);
  Octets Corrompu = Bombe;
  // Half of a compressed stream: its end is missing, so it cannot be inflated to completion.
  Corrompu.resize(Corrompu.size() / 2);
  const Octets Petit(1000, 7);
  Taille = compressBound(static_cast<uLong>(Petit.size()));
  Octets Correct(Taille);
  ASSERT_EQ(compress2(Correct.data(), &Taille, Petit.data(), static_cast<uLong>(Petit.size()), 6), Z_OK);
  Correct.resize(Taille);

  struct Cas {
    const char* Nom;
    const Octets* Compresse;
    bool Lu;
  };
  // The good stream comes last, to show that the two failures leave the connection able to
  // receive.
  const Cas Table[] = {{"bombe", &Bombe, false}, {"corrompu", &Corrompu, false}, {"correct", &Correct, true}};
  for (const Cas& C : Table) {
    T.Lus.clear();
    // The peer keeps the messages of the earlier rows, so each wait looks for a count above the
    // one noted here.
    const size_t Accuses = Pair->Nombre(CM_STREAM_BIEN_RECU);
    const size_t Demandes = Pair->Nombre(CM_DEMANDER_STREAM_SUIVANT);
    ASSERT_TRUE(S->DemanderStream(Vers(1), StreamBase));
    Pair->Envoyer(CM_STREAM_PRET, Pret(StreamBase, static_cast<uint32_t>(C.Compresse->size())));
    ASSERT_TRUE(Attendre([&] { return Pair->Nombre(CM_DEMANDER_STREAM_SUIVANT) > Demandes; })) << C.Nom;
    TypeTransfertStream Demande;
    ASSERT_TRUE(LireTransfertStream(CM_DEMANDER_STREAM_SUIVANT, Pair->Dernier(CM_DEMANDER_STREAM_SUIVANT)->Donnees, Demande));
    // The new transfer starts from the beginning, with nothing carried over from the one that
    // failed.
    EXPECT_EQ(Demande.Position, 0u);
    Pair->Envoyer(CM_ENVOYER_STREAM, Bloc(StreamBase, *C.Compresse));
    // The acknowledgement comes even for a stream that cannot be inflated: it tells the sender
    // that the transfer is over, not that the content was good.
    ASSERT_TRUE(Attendre([&] { return Pair->Nombre(CM_STREAM_BIEN_RECU) > Accuses; })) << C.Nom;
    Laisser();
    EXPECT_EQ(T.Lus.size(), C.Lu ? 1u : 0u) << C.Nom;
    // The receiving state is freed in all three cases; the next row's request depends on it.
    EXPECT_EQ(TcpServeur(*S).LireEtatStreamReception(1), nullptr) << C.Nom;
  }
  // The list is cleared at the start of each row, so this single entry is the good stream.
  ASSERT_EQ(T.Lus.size(), 1u);
  EXPECT_EQ(T.Lus[0], Petit);
  // The loop sends each stream as a single block, which requires the compressed bomb to fit in
  // one.
  EXPECT_LE(Bombe.size(), TailleBlocStream);
}

TEST_F(VxClientServeurPairBrut, StreamMessagesOfAnotherSizeAreIgnored) {
  ASSERT_TRUE(S->DemanderStream(Vers(1), StreamBase));
  Octets Long = Pret(StreamBase, 0);
  Long.push_back(0);
  // Registered with exact bounds: the frame layer drops it before any handler.
  Pair->Envoyer(CM_STREAM_PRET, Long);
  // Two bytes for a request of another size: the server must answer neither with an announcement
  // nor with a refusal.
  Octets Demande{StreamBase, 0};
  Pair->Envoyer(CM_DEMANDER_STREAM, Demande);
  Laisser();
  EXPECT_EQ(Pair->Nombre(CM_DEMANDER_STREAM_SUIVANT), 0u);
  EXPECT_EQ(Pair->Nombre(CM_STREAM_PRET) + Pair->Nombre(CM_STREAM_REFUSE), 0u);
}

// --- Requests and orders ---------------------------------------------------------------------------

TEST_F(VxClientServeur, AnAnswerWithNoOrderInProgressIsIgnored) {
  TComposantEssai& S = Serveur();
  ASSERT_TRUE(S.Activer(MasqueTcp));
  TComposantEssai& C = Client(S);
  Connecter(C, S);
  const Octets Reponse{1, 2, 3};
  ASSERT_TRUE(S.Tcp()->RepondreRequete(Vers(1), Reponse));
  // The class is admitted, so the answer cannot be dropped because of the allow-list; what is
  // missing is an order in progress.
  EnregistrerOrdreAutorise<TOrdreEssai>();
  TOrdreEssai Ordre;
  ASSERT_TRUE(S.Tcp()->RepondreOrdreReseau(Vers(1), "TOrdreEssai", EcrireReponseOrdre(Ordre)));
  Laisser();
  // The three reads show that neither the plain answer nor the order's answer touched the client's
  // state.
  EXPECT_FALSE(C.ReponseRecue());
  EXPECT_EQ(C.StatutReponse(), 0);
  EXPECT_EQ(C.TailleReponse(), 0);
}

TEST_F(VxClientServeur, ASynchronousOrderIsExecutedByThePeerAndAnswered) {
  // Both ends run in this process and share the allow-list, so one registration serves the server
  // that executes the order.
  EnregistrerOrdreAutorise<TOrdreEssai>();
  TComposantEssai& S = Serveur();
  ASSERT_TRUE(S.Activer(MasqueTcp));
  TComposantEssai& C = Client(S);
  Connecter(C, S);
  EnvoyerOrdresEssai(C);
}

TEST_F(VxClientServeur, ASynchronousOrderWithoutAnswerEndsWithTheNilError) {
  TComposantEssai& S = Serveur();
  ASSERT_TRUE(S.Activer(MasqueTcp));
  TComposantEssai& C = Client(S);
  Connecter(C, S);
  // Not allowed on the server: dropped without an answer.
  struct Cas {
    const char* Nom;
    bool PairTombe;
  };
  // Two ways for the wait to end without an answer: the delay of 5000 ms runs out, or the server
  // closes its TCP first. Both give the same error message.
  for (const Cas& K : {Cas{"delai", false}, Cas{"pair tombe", true}}) {
    C.DelaiReponseOrdre = 5000;
    TOrdreEssai Ordre;
    // A non-null marker that is not dereferenced. Finding null later proves that the nested call
    // ran and returned null, which a null start could not show.
    TErreur* Imbrique = reinterpret_cast<TErreur*>(1);
    C.SurAttenteOrdre = [&](TVxClientServeur& Emetteur, bool Debut) {
      // The event also marks the end of the wait, with Debut false; the nested order is tried at
      // the start only.
      if (!Debut) return;
      // The one guard: a second synchronous order from inside the wait returns null at once.
      TOrdreEssai Autre;
      Imbrique = Emetteur.EnvoyerOrdreReseauSynchrone(Autre);
      // Handed to the loop instead of called here, so the server closes while the client is
      // waiting and not inside the client's own callback.
      if (K.PairTombe) Boucle.Differer([&] { S.Desactiver(MDA_Aucun, MasqueTcp); });
    };
    const uint64_t Debut = Boucle.Millisecondes();
    TErreur* Erreur = C.EnvoyerOrdreReseauSynchrone(Ordre);
    ASSERT_NE(Erreur, nullptr) << K.Nom;
    EXPECT_EQ(Erreur->Message(), TexteReponseOrdreAbsente) << K.Nom;
    EXPECT_EQ(Imbrique, nullptr) << K.Nom;
    // Measured on the fake loop's clock: a lost peer ends the wait before the delay, while a
    // silent one uses all of it.
    if (K.PairTombe)
      EXPECT_LT(Boucle.Millisecondes() - Debut, 5000u);
    else
      EXPECT_GE(Boucle.Millisecondes() - Debut, 5000u);
    EXPECT_FALSE(C.OrdreEnCours());
  }
  // The second row closed the server, and the client has seen its own connection go.
  EXPECT_FALSE(C.TcpActif());
}

// Link mode 2: a client's request to the relay goes on through the partner to the controller,
// addressed to the relay connection, and the answer comes back to the client.
TEST_F(VxClientServeur, ARelayForwardsARequestAndBringsItsAnswerBack) {
  // A failed ASSERT inside a helper leaves that helper only. Without this wrapper the test would
  // go on and index components that were not created.
  ASSERT_NO_FATAL_FAILURE(Trio());
  TComposantEssai& Controleur = *Composants[0];
  TComposantEssai& Relais = *Composants[1];
  TComposantEssai& Lien = *Composants[2];
  Relais.ModeLien = Lien.ModeLien = ModeLienRelais;
  Relais.Partenaire = &Lien;
  Lien.Partenaire = &Relais;

  // The end user's client: a bare TCP client end.
  TCommunicationTcpClient Utilisateur(Boucle);
  Utilisateur.PortDistant = std::to_string(TcpServeur(Relais).PortLie());
  ASSERT_TRUE(Utilisateur.Ouvrir());
  ASSERT_TRUE(Attendre([&] { return Utilisateur.IdentConnexion() != 0; }));
  const int32_t IdentUtilisateur = Utilisateur.IdentConnexion();
  // The keying that Connecter does for components, done by hand because this client has no
  // component around it.
  ASSERT_TRUE(TcpServeur(Relais).EcrireInfosClient(IdentUtilisateur, Chiffre, Chiffre));
  ASSERT_TRUE(Utilisateur.EcrireInfosClient(0, Chiffre, Chiffre));
  Relais.Relais = TcpClient(Lien).IdentConnexion();
  Lien.Relais = IdentUtilisateur;

  std::vector<int32_t> Emetteurs;
  Controleur.ExecuterRequeteEvenement = [&](TVxClientServeur& Ctl, int32_t Ident, uint32_t Code, int32_t Valeur,
                                             std::span<const uint8_t> Parametre) {
    // The controller sees the number of the link's connection, not that of the user behind the
    // relay.
    Emetteurs.push_back(Ident);
    // The answer repeats what arrived, to show that the relay altered nothing: code 0x44, value 5
    // and parameters 9, 8 come back as 1, 0x44, 5, 9, 8.
    Octets Reponse{1, static_cast<uint8_t>(Code), static_cast<uint8_t>(Valeur)};
    Reponse.insert(Reponse.end(), Parametre.begin(), Parametre.end());
    // Answers the link, the sender as the controller sees it; taking the answer on to the user is
    // the relay's part.
    Ctl.Tcp()->RepondreRequete(Vers(Ident), Reponse);
  };
  Octets Recue;
  Utilisateur.OnReceptionReponseRequete = [&](TCommunicationTcp&, const TypeAdresseConnexion&,
                                              std::span<const uint8_t> Reponse) { Recue.assign(Reponse.begin(), Reponse.end()); };
  const Octets Parametre{9, 8};
  ASSERT_TRUE(Utilisateur.EnvoyerRequete(Vers(IdentUtilisateur), 0x44, Parametre, 5));
  ASSERT_TRUE(Attendre([&] { return !Recue.empty(); }));
  EXPECT_EQ(Emetteurs, std::vector<int32_t>{TcpClient(Lien).IdentConnexion()});
  EXPECT_EQ(Recue, (Octets{1, 0x44, 5, 9, 8}));
  // Closed here because Recue is declared after the client and destroyed before it, while the
  // client's callback still refers to it.
  Utilisateur.Fermer(true, 0);
}

TEST_F(VxClientServeur, ARelayForwardsAStreamAskedItsBlocksAndItsAcknowledgementOrItsRefusal) {
  ASSERT_NO_FATAL_FAILURE(Trio());
  TComposantEssai& Controleur = *Composants[0];
  TComposantEssai& Relais = *Composants[1];
  TComposantEssai& Lien = *Composants[2];
  ASSERT_NO_FATAL_FAILURE(Relayer());
  TComposantEssai& Utilisateur = *Composants[3];
  // Seventeen bytes more than three blocks. The content hardly compresses, so it takes at least
  // four blocks, and the start plus four blocks gives the five progress events expected below.
  Octets Contenu(3 * TailleBlocStream + 17);
  uLong Graine = 7;
  for (auto& O : Contenu) O = static_cast<uint8_t>((Graine = Graine * 1103515245 + 12345) >> 16);
  std::vector<int32_t> Demandeurs;
  Controleur.SurPreparerStream = [&](TVxClientServeur&, Octets* Stream, uint8_t, std::string_view) {
    // Only the length of this list is checked: it counts how often the controller prepared a
    // stream.
    Demandeurs.push_back(TcpClient(Lien).IdentConnexion());
    *Stream = Contenu;
    return true;
  };
  // The relay's ends neither prepare nor read a stream of their own.
  int Propres = 0;
  // One counter for the three events on both relay ends: a relay that handled the stream itself
  // instead of passing it on would raise it.
  for (TComposantEssai* C : {&Relais, &Lien}) {
    C->SurPreparerStream = C->SurLireStream = C->SurStreamRefuse =
        [&](TVxClientServeur&, Octets*, uint8_t, std::string_view) { return ++Propres, true; };
  }
  Transfert T;
  T.Suivre(Utilisateur);
  const int32_t IdentUtilisateur = TcpClient(Utilisateur).IdentConnexion();

  ASSERT_TRUE(Utilisateur.DemanderStream(Vers(IdentUtilisateur), StreamBase));
  ASSERT_TRUE(Attendre([&] { return !T.Lus.empty(); }));
  EXPECT_EQ(T.Lus[0], Contenu);
  EXPECT_EQ(Demandeurs.size(), 1u);
  ASSERT_GE(T.Progression.size(), 5u);  // the start, then one per block
  EXPECT_EQ(T.Progression.back().first, T.Progression.back().second);
  // The user's acknowledgement reaches the controller, which lets its outgoing stream go.
  ASSERT_TRUE(Attendre([&] { return TcpServeur(Controleur).LireEtatStreamEnvoi(TcpClient(Lien).IdentConnexion()) == nullptr; }));

  // Refused by the controller: the refusal comes back through the relay.
  Controleur.StreamAutorise = false;
  ASSERT_TRUE(Utilisateur.DemanderStream(Vers(IdentUtilisateur), StreamInfosUtilisateur));
  ASSERT_TRUE(Attendre([&] { return !T.Refus.empty(); }));
  EXPECT_EQ(T.Refus, std::vector<uint8_t>{StreamInfosUtilisateur});
  // Still one: the refused request did not reach the controller's preparation.
  EXPECT_EQ(Demandeurs.size(), 1u);
  EXPECT_EQ(Propres, 0);
}

TEST_F(VxClientServeur, ARelayForwardsANetworkOrderAndBringsItsAnswerBack) {
  EnregistrerOrdreAutorise<TOrdreEssai>();
  ASSERT_NO_FATAL_FAILURE(Trio());
  TComposantEssai& Controleur = *Composants[0];
  TComposantEssai& Lien = *Composants[2];
  ASSERT_NO_FATAL_FAILURE(Relayer());
  TComposantEssai& Utilisateur = *Composants[3];
  // The order is run where it arrives from the link, under the link's number there.
  std::vector<int32_t> Emetteurs;
  // Replaces the accept-all hook that Serveur installed, keeps accepting, and records under which
  // connection each order arrived.
  TcpServeur(Controleur).SurOrdreReseauAutorise = [&](TCommunicationTcpServeur&, int32_t Ident, const std::string& Nom) {
    EXPECT_EQ(Nom, "TOrdreEssai");
    Emetteurs.push_back(Ident);
    return true;
  };
  EnvoyerOrdresEssai(Utilisateur);
  const int32_t IdentLien = TcpClient(Lien).IdentConnexion();
  // The helper sends two orders, one that succeeds and one that fails, and each is seen once,
  // under the link's number.
  EXPECT_EQ(Emetteurs, (std::vector<int32_t>{IdentLien, IdentLien}));
}

TEST_F(VxClientServeur, ALostConnectionIsRelayedAsASilentDisconnection) {
  ASSERT_NO_FATAL_FAILURE(Trio());
  TComposantEssai& Controleur = *Composants[0];
  TComposantEssai& Relais = *Composants[1];
  TComposantEssai& Lien = *Composants[2];
  Relais.ModeLien = ModeLienRelais;
  // Set in one direction only: the loss goes from the relay through its partner to the controller,
  // and nothing has to come back.
  Relais.Partenaire = &Lien;
  std::vector<uint8_t> Raisons;
  Controleur.DeconnexionApplicatif = [&](TVxClientServeur&, int32_t, TypeModeDeconnexionApplicatif Mode,
                                         TypeDateHeure) { Raisons.push_back(Mode); };
  Relais.RelayerDeconnexion(0);  // no connection: nothing
  Relais.RelayerDeconnexion(TcpClient(Lien).IdentConnexion());
  ASSERT_TRUE(Attendre([&] { return !Raisons.empty(); }));
  // Exactly one reason arrived, which also shows that the earlier call with 0 sent nothing.
  EXPECT_EQ(Raisons, std::vector<uint8_t>{MDA_Silencieux});
}

// --- Users-base events -----------------------------------------------------------------------------

class VxClientServeurBaseUtilisateurs : public BaseUtilisateursEssai {};

// Each change of the users base reaches the event of its table with its kind and its row's number,
// in the order of the changes; a component that is gone hears nothing more.
TEST_F(VxClientServeurBaseUtilisateurs, EachChangeReachesTheEventOfItsTable) {
  std::vector<std::string> Journal;
  const auto Noter = [&Journal](const char* Table) {
    // Table is copied into the returned function, since the parameter ends with the outer call;
    // Journal is shared by reference, so the four handlers write to one list in order.
    return [&Journal, Table](TypeGenreModif Genre, int32_t Numero) {
      Journal.push_back(std::string(Table) + " " + std::to_string(static_cast<int>(Genre)) + " " + std::to_string(Numero));
    };
  };
  // No communication and no activation: the component follows the users base from its
  // construction.
  auto C = std::make_unique<TVxClientServeur>();
  C->SurChangementUtilisateurs = Noter("utilisateur");
  C->SurChangementGroupesUtilisateurs = Noter("groupe");
  C->SurChangementProfilsServeurs = Noter("profil");
  C->SurChangementAffectationsUtilisateurs = Noter("affectation");

  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(10, "Modification", GGU_Modification)));
  ASSERT_TRUE(AjouterProfilServeur(Profil(5, "Zeta", "7000")));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(3, "AAA", "alice")));
  // Added last because it refers to the rows before it: assignment 1 joins profile 5, group 10 and
  // user 3.
  ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, 5, 10, 3)));
  ASSERT_TRUE(ModifierGroupeUtilisateurs(Groupe(10, "Modifieurs", GGU_Modification)));
  ASSERT_TRUE(ModifierProfilServeur(Profil(5, "Zeta", "7001")));
  ASSERT_TRUE(ModifierUtilisateur(Utilisateur(3, "AAA", "alicia")));
  // The same values as when it was added: a write that changes nothing is still reported as a
  // modification.
  ASSERT_TRUE(ModifierAffectationUtilisateur(Affectation(1, 5, 10, 3)));
  // Deletion acts on the current row, so each one is preceded by a search that selects it. The
  // assignment goes first, while the rows it refers to still exist.
  ASSERT_TRUE(TrouverAffectationParNumero(1));
  ASSERT_TRUE(SupprimerAffectationUtilisateurCourante());
  ASSERT_TRUE(TrouverUtilisateur(3));
  ASSERT_TRUE(SupprimerUtilisateurCourant());
  ASSERT_TRUE(TrouverGroupeUtilisateurs(10));
  ASSERT_TRUE(SupprimerGroupeUtilisateursCourant());
  ASSERT_TRUE(TrouverProfilServeurParNumero(5));
  ASSERT_TRUE(SupprimerProfilServeurCourant());
  // The first number is the kind, 0 for an addition, 1 for a modification and 2 for a deletion;
  // the second is the row. Comparing the whole list also excludes extra events.
  EXPECT_EQ(Journal, (std::vector<std::string>{"groupe 0 10", "profil 0 5", "utilisateur 0 3", "affectation 0 1",
                                               "groupe 1 10", "profil 1 5", "utilisateur 1 3", "affectation 1 1",
                                               "affectation 2 1", "utilisateur 2 3", "groupe 2 10", "profil 2 5"}));

  // Gone, its notifiers went with it.
  C.reset();
  Journal.clear();
  // One addition in each of the four tables, so a notifier left behind for one of them would show
  // in the journal.
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(4, "BBB", "bob")));
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(11, "Consultation", GGU_Consultation)));
  ASSERT_TRUE(AjouterProfilServeur(Profil(6, "Alpha", "7002")));
  ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(2, 6, 11, 4)));
  EXPECT_TRUE(Journal.empty());
}

}  // namespace

}  // namespace essai_vx_client_serveur
