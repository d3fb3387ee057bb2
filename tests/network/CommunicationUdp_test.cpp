/*
 * Runs the UDP presence server, the searching client and raw peers on one event loop with a
 * virtual clock, and checks the peer tables, the replies and the error boxes that result. The base
 * fixture activates a server and records its callbacks; the derived one adds a client aimed at
 * that server's port. A typical test sends a datagram, pumps the loop until a reply or a table
 * change proves it was handled, and only then moves the clock towards a timeout. Where nothing
 * must happen there is no event to wait for, so the loop is pumped for a fixed time before the
 * counts are read.
 */
#include "network/CommunicationUdp.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "network/BlackListageClientServeur.h"
#include "network/CommunicationUdpClient.h"
#include "network/CommunicationUdpServeur.h"
#include "network/LimitationDemandeDePresence.h"
#include "platform/BoucleFactice.h"
#include "runtime/Dialogues.h"
#include "tests/network/HorlogeFactice.h"
#include "tests/network/PairUdpBrut.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_communication_udp {

namespace {

using Octets = std::vector<uint8_t>;

// The operator's boxes, kept; installed for the life of the object.
class TDialoguesEssai final : public IDialogues {
 public:
  // Keeps the previous handler and daemon flag before replacing them, so that the destructor can
  // put both back for the next test. Boites is declared ahead of FAvant, so the list already
  // exists when this object is registered.
  TDialoguesEssai() : FAvant(EnregistrerDialogues(this)), FDemon(ModeDemon()) { DefinirModeDemon(false); }
  ~TDialoguesEssai() override {
    EnregistrerDialogues(FAvant);
    DefinirModeDemon(FDemon);
  }
  // Answers with the default reply at once, so a test never blocks on a box and can read its text
  // and delay afterwards.
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    Boites.push_back(Demande);
    return Demande.ReponseParDefaut;
  }
  void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override { Routine(); }
  std::vector<TypeDemandeMessage> Boites;

 private:
  IDialogues* FAvant;
  bool FDemon;
};

// Boucle is declared before Serveur because the server is built on it and must be destroyed first.
// Dialogues comes last but is still built before the constructor body runs, so a box raised while
// the server activates is already captured.
class PresenceUdp : public testing::Test {
 protected:
  PresenceUdp() {
    Serveur.DefinirNomApplication("KyServeur");
    Serveur.SurChangementPairs = [this] { ++ChangementsServeur; };
    Serveur.SurLiberationPair = [this](int32_t Ident) { LiberesServeur.push_back(Ident); };
    // These values come back in the assertions of several tests, on the client side as well as in
    // the raw host record. Changing one here means changing it there.
    Serveur.SurRemplirHostServeur = [](TypeEnvoiHostServeur& Hote) {
      Hote.NomPlanning = "Lycee Jean Moulin";
      Hote.PortTcp = 49300;
      Hote.Version = {"8.1", 8, 1, 2, 3};
    };
    // EXPECT and not ASSERT: a fatal assertion returns from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(Serveur.Activer());
  }

  // Returns as soon as the predicate holds; false means that 3000 ms went by without it.
  bool Attendre(const std::function<bool()>& Predicat) { return Boucle.PomperEtAttendre(Predicat, 3000); }
  // Lets the datagrams in flight arrive and be handled; the virtual clock moves by Ms.
  void Patienter(uint32_t Ms = 100) { Boucle.PomperEtAttendre([] { return false; }, Ms); }
  // Read back from the bound socket, so tests do not depend on a fixed port number.
  uint16_t PortServeur() const { return Serveur.PortLie(); }

  TTraceProtocoleGardee Trace;
  plateforme::TBoucleFactice Boucle;
  TCommunicationUdpServeur Serveur{Boucle};
  int ChangementsServeur = 0;
  std::vector<int32_t> LiberesServeur;
  TDialoguesEssai Dialogues;
};

TEST_F(PresenceUdp, UnChercheurTrouveLeServeurEtSonEnregistrementHote) {
  TCommunicationUdpClient Client(Boucle);
  Client.DefinirNomApplication("KyServeur");
  Client.PortDistant = std::to_string(PortServeur());
  Client.AdresseDiffusion = "127.255.255.255";
  Octets Recu;
  // The bytes are copied out, so the size check below does not depend on how long the caller keeps
  // its buffer.
  Client.SurReceptionHostServeur = [&](const TypeOctetsAdresseSocket&, const uint8_t* Hote, size_t Taille) {
    Recu.assign(Hote, Hote + Taille);
    return true;
  };
  ASSERT_TRUE(Client.Activer());
  ASSERT_TRUE(Attendre([&] { return Client.PairParPlanning("Lycee Jean Moulin") != nullptr; }));

  // The pointer is used before the loop is pumped again, since handling more datagrams can change
  // the table it points into.
  const TypePairUdpClient* Trouve = Client.PairParPlanning("Lycee Jean Moulin");
  EXPECT_EQ(Trouve->PortTcp, 49300);
  EXPECT_EQ(Trouve->Version.Majeur, 8u);
  EXPECT_EQ(Trouve->Version.Build, 3u);
  // The same machine name is cut at 30 characters in a server's record and at 31 in a client's. A
  // name of 31 characters therefore loses its last one here and stays whole in the NomHote check
  // below.
  EXPECT_EQ(Trouve->NomPoste, plateforme::NomMachine().substr(0, 30));
  // The request went to a broadcast address, but the peer is filed under the address its answer
  // came from.
  EXPECT_EQ(Trouve->AdresseSocket, AdresseSocketIPv4(plateforme::AdresseIpBoucle, PortServeur()));
  EXPECT_EQ(Recu.size(), TailleEnvoiHostServeur);

  // The server asked the searcher for its record in turn.
  ASSERT_TRUE(Attendre([&] { return Serveur.NombrePairs() == 1 && Serveur.PairServeur(1)->GenreProcess == GP_Client; }));
  EXPECT_EQ(Serveur.PairServeur(1)->NomHote, plateforme::NomMachine().substr(0, 31));
  EXPECT_GE(ChangementsServeur, 2);  // the new peer, then its host record
  EXPECT_TRUE(Dialogues.Boites.empty());
  Client.Desactiver(0);
  EXPECT_EQ(Client.NombrePairs(), 0u);
}

TEST_F(PresenceUdp, SeulLeNomExactDeLApplicationEstRepondu) {
  const struct {
    std::string Nom;
    uint8_t Genre;
    bool Repondu;
  } Cas[] = {
      {"KyServeur", GP_Client, true},
      {"KyServeur", GP_Inconnu, true},  // the requester's kind is not looked at
      {"KyServeur", 200, true},
      {"Autre", GP_Client, false},
      {"KyServeu", GP_Client, false},    // a prefix
      {"kyserveur", GP_Client, false},   // another case
      {"", GP_Client, false},
  };
  // A new searcher per row has its own source address, so the server sees a new peer and the
  // counts start again from zero.
  for (const auto& C : Cas) {
    TPairUdpBrut Chercheur(Boucle);
    Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence(C.Nom, C.Genre), PortServeur());
    // Every new source is asked for its host record first: the answer, if any, comes with it.
    ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_DEMANDER_HOST) == 1; })) << C.Nom;
    // The host request alone does not prove that no answer follows, so the loop runs on before the
    // count is read.
    Patienter();
    EXPECT_EQ(Chercheur.Nombre(CM_SIGNALER_PRESENCE), C.Repondu ? 1u : 0u) << C.Nom << " " << int(C.Genre);
  }
}

TEST_F(PresenceUdp, SaPropreDiffusionNeCreeAucunPair) {
  TCommunicationUdpServeur Autre(Boucle);
  Autre.DefinirNomApplication("KyServeur");
  Autre.AdresseDiffusion = "127.255.255.255";
  int Detections = 0;
  Autre.SurDetectionServeurPresent = [&](const TypeOctetsAdresseSocket&, const TypePairUdpServeur&) { ++Detections; };
  ASSERT_TRUE(Autre.Activer());  // broadcasts one request to its own port
  EXPECT_EQ(Autre.PortDistant, Autre.PortLocal);
  // Gives the server's own broadcast time to come back; without this wait the two zero checks
  // could pass before it arrived.
  Patienter(200);
  EXPECT_EQ(Autre.NombrePairs(), 0u);
  EXPECT_EQ(Detections, 0);

  // Another server answering with the same name is told.
  TPairUdpBrut Serveur2(Boucle);
  // The body is empty: the sender's address is enough for the detection.
  Serveur2.Envoyer(CM_SIGNALER_PRESENCE, {}, Autre.PortLie());
  ASSERT_TRUE(Attendre([&] { return Detections == 1; }));
  // The peer has number 1, which also shows that the server's own broadcast used up no number.
  EXPECT_EQ(Autre.PairServeur(1)->AdresseSocket, Serveur2.AdresseSocket());
}

TEST_F(PresenceUdp, UnPairSilencieuxVingtSecondesDisparaitEtRevientAvecUnNouveauNumero) {
  TPairUdpBrut Chercheur(Boucle);
  Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
  ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  ASSERT_NE(Serveur.PairParAdresse(Chercheur.AdresseSocket()), nullptr);
  EXPECT_EQ(Serveur.PairParAdresse(Chercheur.AdresseSocket())->IdentPair, 1);
  // Taken after the peer is set up, so that the check below counts only the change caused by its
  // removal.
  const int Changements = ChangementsServeur;

  Boucle.Avancer(DureeVieSilencieuseMs - 200);  // Patienter moved the clock by 100 at most
  EXPECT_EQ(Serveur.NombrePairs(), 1u);
  // The two advances add up to the whole lifetime, so the peer expires even if the waiting above
  // took no virtual time.
  Boucle.Avancer(200);
  EXPECT_EQ(Serveur.NombrePairs(), 0u);
  EXPECT_EQ(LiberesServeur, std::vector<int32_t>{1});
  EXPECT_EQ(ChangementsServeur, Changements + 1);

  Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
  ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_SIGNALER_PRESENCE) == 2; }));
  // Numbers are not reused: the same address comes back as 2, so a number kept from before the
  // removal cannot designate the new peer.
  EXPECT_EQ(Serveur.PairParAdresse(Chercheur.AdresseSocket())->IdentPair, 2);
}

TEST_F(PresenceUdp, UnDatagrammeRelanceLaMinuterieDuPair) {
  TPairUdpBrut Chercheur(Boucle);
  Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
  ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  Boucle.Avancer(15000);
  Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
  // The second request must be handled before the clock moves again, or the old timer would still
  // be running. After that the peer is 30000 ms old but silent for 15000, so it stays; 5000 more
  // make 20000 of silence and it goes.
  ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_SIGNALER_PRESENCE) == 2; }));
  Boucle.Avancer(15000);
  EXPECT_EQ(Serveur.NombrePairs(), 1u);
  Boucle.Avancer(5000);
  EXPECT_EQ(Serveur.NombrePairs(), 0u);
}

TEST_F(PresenceUdp, LaDeconnexionOublieLePair) {
  TPairUdpBrut Chercheur(Boucle);
  Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
  ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  // A disconnection and, in the same datagram, a request: what follows the disconnection is dropped.
  Octets Datagramme = TPairUdpBrut::TrameMessage(CM_DECONNEXION, Octets(16));
  const Octets Suite = TPairUdpBrut::TrameMessage(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"));
  Datagramme.insert(Datagramme.end(), Suite.begin(), Suite.end());
  Chercheur.EnvoyerOctets(Datagramme, PortServeur());
  ASSERT_TRUE(Attendre([&] { return Serveur.NombrePairs() == 0; }));
  // The table is already empty, but a late answer could still be on its way. Had the trailing
  // request been handled, the searcher would count two answers and the server would hold a new
  // peer.
  Patienter();
  EXPECT_EQ(LiberesServeur, std::vector<int32_t>{1});
  EXPECT_EQ(Chercheur.Nombre(CM_SIGNALER_PRESENCE), 1u);
}

TEST_F(PresenceUdp, LaSaturationDuLimiteurArreteLesReponsesPendantSonDelai) {
  THorlogeFactice Horloge(45537.5);
  TClassLimitationDemandeDePresence Limitation;
  Serveur.Limitation = &Limitation;
  TPairUdpBrut Chercheur(Boucle);
  // Attendues is the running total of answers, not the number for this call; zero means that none
  // is expected and only lets time pass. A failed ASSERT leaves the lambda, not the test.
  auto Demander = [&](size_t Attendues) {
    Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
    if (Attendues) ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_SIGNALER_PRESENCE) == Attendues; }));
    else Patienter();
  };
  // Within one second: the first starts the count, the seventh saturates and is still answered.
  for (size_t i = 1; i <= 7; ++i) Demander(i);
  EXPECT_TRUE(Limitation.Sature());
  Demander(0);
  // Horloge drives the limiter, while peers expire on the clock of Boucle, so these jumps do not
  // make the searcher disappear.
  Horloge.AvancerSecondes(10);
  Demander(0);
  EXPECT_EQ(Chercheur.Nombre(CM_SIGNALER_PRESENCE), 7u);
  // Eleven seconds after saturation requests are answered again. The one refused at ten seconds
  // did not restart the delay, and the refused ones were dropped, not queued: the total goes from
  // 7 to 8.
  Horloge.AvancerSecondes(1);
  Demander(8);
  EXPECT_FALSE(Limitation.Sature());
}

TEST_F(PresenceUdp, UneTrameMalFormeeVideLeTamponDuPairEtEstNotee) {
  TClassBlackListageClientServeur Liste;
  // The 500 is what one malformed frame adds to the score of its address, as checked below. The
  // threshold that follows is set far above it, so the searcher is not shut out before its last
  // request.
  Liste.DefinirCategorie(CategorieEchangeDonnees, 0, 1, 500, 0);
  Liste.SeuilIp = 1u << 30;
  Serveur.DefinirBlackListage(&Liste);
  TPairUdpBrut Chercheur(Boucle);
  Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
  ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_SIGNALER_PRESENCE) == 1; }));

  // A frame announcing 5 body bytes that are no zlib stream, followed by a good request in the same
  // datagram: the whole buffer goes.
  Octets Datagramme = {1, 1, 5, 0, 0, 0, 'x', 'x', 'x', 'x', 'x'};
  const Octets Suite = TPairUdpBrut::TrameMessage(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"));
  Datagramme.insert(Datagramme.end(), Suite.begin(), Suite.end());
  Chercheur.EnvoyerOctets(Datagramme, PortServeur());
  Patienter();
  // Skipping just the bad frame would have let the good request through and made this 2.
  EXPECT_EQ(Chercheur.Nombre(CM_SIGNALER_PRESENCE), 1u);
  EXPECT_TRUE(Serveur.PairParAdresse(Chercheur.AdresseSocket())->TamponReception.EstVide());
  TypeAdresseIp Ip = 0;
  DecouperAdresseIp("127.0.0.1", Ip);
  // Score gives null for an address with no entry, so this comes before the dereference. The exact
  // 500 below means the datagram was counted once, not once per discarded frame.
  ASSERT_NE(Liste.Score(Ip), nullptr);
  EXPECT_EQ(Liste.Score(Ip)->Score, 500u);

  // The next datagram starts clean.
  Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
  ASSERT_TRUE(Attendre([&] { return Chercheur.Nombre(CM_SIGNALER_PRESENCE) == 2; }));
}

TEST_F(PresenceUdp, LesDatagrammesVidesOuRefusesNeFontPasDePair) {
  TPairUdpBrut Chercheur(Boucle);
  Chercheur.EnvoyerOctets({}, PortServeur());
  Patienter();
  EXPECT_EQ(Serveur.NombrePairs(), 0u);

  // The refusal comes before the peer is created, so the searcher does not even get the host
  // request that a new source normally receives.
  Serveur.SurRequeteConnexion = [](const TypeOctetsAdresseSocket&) { return false; };
  Chercheur.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
  Patienter();
  EXPECT_EQ(Serveur.NombrePairs(), 0u);
  EXPECT_TRUE(Chercheur.Recus().empty());
}

TEST_F(PresenceUdp, LaTableDesPairsEstBorneeEtOublieLePlusSilencieux) {
  Serveur.NombreMaxPairs = 2;
  TPairUdpBrut A(Boucle), B(Boucle), C(Boucle);
  // Each peer is answered before the next one sends, which fixes the numbers: A is 1, B is 2.
  for (TPairUdpBrut* Pair : {&A, &B}) {
    Pair->Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
    ASSERT_TRUE(Attendre([&] { return Pair->Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  }
  // A speaks again: B is now the most silent.
  A.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
  ASSERT_TRUE(Attendre([&] { return A.Nombre(CM_SIGNALER_PRESENCE) == 2; }));
  C.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
  ASSERT_TRUE(Attendre([&] { return C.Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  EXPECT_EQ(Serveur.NombrePairs(), 2u);
  // The freed number is B's, although A is the older peer: the choice follows the last datagram
  // received, not the order of arrival. C then takes 3, not the freed 2.
  EXPECT_EQ(LiberesServeur, std::vector<int32_t>{2});
  EXPECT_EQ(Serveur.PairParAdresse(B.AdresseSocket()), nullptr);
  EXPECT_EQ(Serveur.PairParAdresse(C.AdresseSocket())->IdentPair, 3);
}

TEST_F(PresenceUdp, LeServeurNeGardeQueLEnregistrementHoteDUnClient) {
  TPairUdpBrut Pair(Boucle);
  TypeEnvoiHostClient Hote{GP_Client, "POSTE-12", {"9.0", 9, 0, 0, 1}};
  Octets Enregistrement(TailleEnvoiHostClient);
  // Byte 0 holds the kind and byte 1 the length of the name, which is why the next line can spoil
  // the length without touching the characters.
  EcrireEnvoiHostClient(Hote, Enregistrement.data());
  Enregistrement[1] = 200;  // a length byte past its field of 31
  Pair.Envoyer(CM_ENVOYER_HOST, Enregistrement, PortServeur());
  ASSERT_TRUE(Attendre([&] { return Serveur.NombrePairs() == 1 && Serveur.PairServeur(1)->GenreProcess == GP_Client; }));
  // The length of 200 is cut to the 31 bytes of the field, so the name includes the bytes behind
  // the text. That is why only its first 8 characters are compared.
  EXPECT_EQ(Serveur.PairServeur(1)->NomHote.size(), 31u);
  EXPECT_EQ(Serveur.PairServeur(1)->NomHote.substr(0, 8), "POSTE-12");
  EXPECT_EQ(Serveur.PairServeur(1)->VersionHote.Majeur, 9u);

  // A server's record is not a client's.
  Octets Serveur361(TailleEnvoiHostServeur);
  Pair.Envoyer(CM_ENVOYER_HOST, Serveur361, PortServeur());
  Patienter();
  // The record was ignored because of its size; had it been read as a client's, its zero bytes
  // would have replaced the 9.
  EXPECT_EQ(Serveur.PairServeur(1)->VersionHote.Majeur, 9u);

  // Asked for its record, the server answers with its own.
  Pair.Envoyer(CM_DEMANDER_HOST, {}, PortServeur());
  ASSERT_TRUE(Attendre([&] { return Pair.Nombre(CM_ENVOYER_HOST) == 1; }));
  const auto Recu = LireEnvoiHostServeur(Pair.Dernier(CM_ENVOYER_HOST)->Donnees.data(),
                                         Pair.Dernier(CM_ENVOYER_HOST)->Donnees.size());
  // Checked before use: the reader can give back nothing when the record does not suit it.
  ASSERT_TRUE(Recu);
  EXPECT_EQ(Recu->NomPlanning, "Lycee Jean Moulin");
  EXPECT_EQ(Recu->PortTcp, 49300);
}

class RechercheUdp : public PresenceUdp {
 protected:
  // The base constructor has already activated the server, so its port is known here. The name,
  // port, broadcast address and callbacks are set before Activer, which sends the first request.
  RechercheUdp() {
    Client.DefinirNomApplication("KyServeur");
    Client.PortDistant = std::to_string(PortServeur());
    Client.AdresseDiffusion = "127.255.255.255";
    Client.SurReceptionHostServeur = [this](const TypeOctetsAdresseSocket& Adresse, const uint8_t* Hote,
                                            size_t Taille) {
      Recus[Adresse].emplace_back(Hote, Hote + Taille);
      return true;
    };
    Client.SurLiberationPair = [this](int32_t Ident) { LiberesClient.push_back(Ident); };
    EXPECT_TRUE(Client.Activer());
  }
  TCommunicationUdpClient Client{Boucle};
  std::map<TypeOctetsAdresseSocket, std::vector<Octets>> Recus;  // by sender
  std::vector<int32_t> LiberesClient;
};

TEST_F(RechercheUdp, UnEnregistrementSansVersionEstTransmisEn361OctetsEnVersion7) {
  TPairUdpBrut Ancien(Boucle);
  Octets Enregistrement(TailleEnvoiHostServeurSansVersion);
  EcrireChaineCourte("Planning", TailleNomPlanningEnvoiHost, Enregistrement.data());
  // The post name starts at byte 51 with its length. The text is longer than 30 characters, so it
  // is cut on writing, and the length byte is then spoiled to check that reading cuts it as well.
  EcrireChaineCourte("SERVEUR-ANCIEN-AU-NOM-TRES-LONG-DE-40", 30, Enregistrement.data() + 51);
  Enregistrement[51] = 255;  // clamped to 30
  EcrireLE<uint16_t>(Enregistrement.data() + 84, 49301);
  Ancien.Envoyer(CM_ENVOYER_HOST, Enregistrement, Client.PortLie());
  ASSERT_TRUE(Attendre([&] { return Client.PairParPlanning("Planning") != nullptr; }));

  const TypePairUdpClient* Pair = Client.PairParPlanning("Planning");
  EXPECT_EQ(Pair->PortTcp, 49301);
  EXPECT_EQ(Pair->NomPoste, "SERVEUR-ANCIEN-AU-NOM-TRES-LON");
  EXPECT_TRUE(Pair->HoteRecu);
  ASSERT_EQ(Recus[Ancien.AdresseSocket()].size(), 1u);
  const Octets& Recu = Recus[Ancien.AdresseSocket()][0];
  ASSERT_EQ(Recu.size(), TailleEnvoiHostServeur);
  const auto Transmis = LireEnvoiHostServeur(Recu.data(), Recu.size());
  EXPECT_EQ(Transmis->PortTcp, 49301);
  // The port sits at byte 84 in the record without a version and at byte 83 in the one handed on.
  // The client therefore rebuilds the record field by field; adding bytes at the end of the old
  // one would leave the port misplaced.
  EXPECT_EQ(LireLE<uint16_t>(Recu.data() + 83), 49301);
  EXPECT_EQ(Transmis->Version.Texte, "");
  // A record without a version is given major version 7, with an empty text and the other numbers
  // at zero.
  EXPECT_EQ(Transmis->Version.Majeur, 7u);
  EXPECT_EQ(Transmis->Version.Mineur, 0u);
  EXPECT_EQ(Transmis->Version.Release, 0u);
  EXPECT_EQ(Transmis->Version.Build, 0u);

  // Records of other sizes are not read.
  for (const size_t Taille : {size_t{33}, size_t{305}, size_t{359}}) {
    TPairUdpBrut Autre(Boucle);
    Autre.Envoyer(CM_ENVOYER_HOST, Octets(Taille), Client.PortLie());
    // The host request proves that the datagram arrived and made a peer. HoteRecu being false then
    // means the record was refused, not lost, and the lookup by address below finds an entry.
    ASSERT_TRUE(Attendre([&] { return Autre.Nombre(CM_DEMANDER_HOST) == 1; }));
    Patienter();
    EXPECT_FALSE(Client.PairClient(Client.PairParAdresse(Autre.AdresseSocket())->IdentPair)->HoteRecu) << Taille;
    // Uses count and not the index operator, which would insert an empty entry for this sender.
    EXPECT_EQ(Recus.count(Autre.AdresseSocket()), 0u);
  }
}

TEST_F(RechercheUdp, LeChercheurRedemandeToutesLesCinqSecondesEtOublieLesSilencieux) {
  ASSERT_TRUE(Attendre([&] { return Client.PairParPlanning("Lycee Jean Moulin") != nullptr; }));
  // Kept now because the peer, and the pointer to it, will be gone when the freed number is
  // compared.
  const int32_t Ident = Client.PairParPlanning("Lycee Jean Moulin")->IdentPair;
  // The server goes silent: its socket closes.
  Serveur.Desactiver(0);
  TPairUdpBrut Ecoute(Boucle, "0.0.0.0");
  // Changed while the client is active: the next timed request already goes to the new port, so
  // the port is looked up again for the sending.
  Client.PortDistant = std::to_string(Ecoute.Port());
  Boucle.Avancer(IntervallePresenceMs);
  ASSERT_TRUE(Attendre([&] { return Ecoute.Nombre(CM_DEMANDER_PRESENCE) == 1; }));
  // The listener never answers, so nothing renews the server's entry while its lifetime runs out.
  Boucle.Avancer(DureeVieSilencieuseMs);
  EXPECT_EQ(Client.PairParPlanning("Lycee Jean Moulin"), nullptr);
  EXPECT_EQ(LiberesClient, std::vector<int32_t>{Ident});
  const TypeMessageRecu& Demande = *Ecoute.Dernier(CM_DEMANDER_PRESENCE);
  ASSERT_EQ(Demande.Donnees.size(), TailleDemandePresence);
  // The request starts with the sender's kind in one byte, followed by the application name with
  // its length in front.
  EXPECT_EQ(Demande.Donnees[0], GP_Client);
  EXPECT_EQ(LireChaineCourte(Demande.Donnees.data() + 1, TailleNomApplication), "KyServeur");
  EXPECT_EQ(Demande.AdresseEmetteur.ModeAdressage, 5);
}

TEST_F(PresenceUdp, ErreursDeSocketMontreesSansAttendre) {
  TCommunicationUdpServeur Deuxieme(Boucle);
  Deuxieme.PortLocal = std::to_string(PortServeur());
  EXPECT_FALSE(Deuxieme.Activer());
  Deuxieme.PortLocal = "service-inconnu-de-ky";
  EXPECT_FALSE(Deuxieme.Activer());
  // A reference, not a copy, so the later size checks see the boxes added further down.
  const auto& Boites = Dialogues.Boites;
  ASSERT_EQ(Boites.size(), 2u);
  for (const TypeDemandeMessage& Boite : Boites) {
    EXPECT_EQ(Boite.Genre, TypeGenreMessage::GM_Erreur);
    EXPECT_EQ(Boite.DelaiFermetureMs, 5000);  // closes by itself: nothing waits on the operator
  }
  // The accented letters are single bytes, not UTF-8, so they are written as escapes. A
  // hexadecimal escape runs on through any hexadecimal digits, so the character after it must not
  // be one.
  EXPECT_EQ(Boites[0].Texte, "Impossible d'activer le port udp '" + std::to_string(PortServeur()) +
                            "' car il est utilis\xE9 par une autre application.");
  EXPECT_EQ(Boites[1].Texte,
            "R\xE9solution du port udp 'service-inconnu-de-ky' impossible. V\xE9rifier la configuration r\xE9seau.");
  EXPECT_FALSE(Deuxieme.Actif());

  // Any other error has the general text: here a datagram too long for UDP, to a known peer.
  TPairUdpBrut Pair(Boucle);
  Pair.Envoyer(CM_DEMANDER_PRESENCE, DemandePresence("KyServeur"), PortServeur());
  ASSERT_TRUE(Attendre([&] { return Pair.Nombre(CM_SIGNALER_PRESENCE) == 1; }));
  // Message bodies are compressed, and 100000 identical bytes would shrink enough to fit in a
  // datagram. Noise does not shrink, and the fixed seed makes it the same at each run.
  Octets Bruit(100000);
  uint32_t Graine = 12345;
  // Takes the top byte because the low bits of such a generator repeat after a short period. The
  // unsigned product wraps, which is well defined.
  for (uint8_t& Octet : Bruit) Octet = static_cast<uint8_t>((Graine = Graine * 1103515245u + 12345u) >> 24);
  // The call answers true although the datagram cannot leave: the failure shows as a box, not in
  // the result.
  EXPECT_TRUE(Serveur.EnvoyerMessageReseau({1, 2}, CM_ENVOYER_MESSAGE, 0, Bruit.data(), Bruit.size()));
  ASSERT_EQ(Boites.size(), 3u);
  EXPECT_EQ(Boites[2].Texte, "Une erreur r\xE9seau est survenue sur la communication UDP");

  // A remote port that names no UDP service: the text names that port, not the local one.
  Serveur.PortDistant = "autre-service-inconnu";
  // The name is resolved in the course of the request, so a bad remote port raises its box here
  // even though the server is already active.
  Serveur.EnvoyerDemandePresence();
  ASSERT_EQ(Boites.size(), 4u);
  EXPECT_EQ(Boites[3].Texte,
            "R\xE9solution du port udp 'autre-service-inconnu' impossible. V\xE9rifier la configuration r\xE9seau.");
}

}  // namespace

}  // namespace essai_communication_udp
