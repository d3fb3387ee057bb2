/*
 * Drives a TCommunicationTcpClient against a TCP server, both on one fake loop whose clock times
 * the waits. The fixture configures the client and logs its callbacks; Connecter then opens it and
 * waits for number 1 and the host record. A test sets the server's answers by request code in
 * Serveur.Reponses, starts an exchange, and compares what the server received, the events logged
 * and the loop time spent. Handlers and timers run while the loop is pumped, often inside the
 * client's own waiting call. The last test needs no connection and checks the delay read from the
 * settings.
 */
#include "network/CommunicationTcpClient.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "network/CryptageClientServeur.h"
#include "network/EnvoiHost.h"
#include "platform/BoucleFactice.h"
#include "runtime/Dialogues.h"
#include "runtime/Octets.h"
#include "runtime/ProfilProtocole.h"
#include "platform/Reglages.h"
#include "tests/network/ServeurTcpEssai.h"
#include "tests/objectdb/ModuleLangueEssai.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/users/BaseUtilisateursEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_communication_tcp_client {

namespace {

using Octets = std::vector<uint8_t>;

// Filled by CapturerDialogue and emptied in SetUp. The test of failed activations counts its
// lines, one for each failure.
std::vector<std::string> GLignesDialogues;
void CapturerDialogue(std::string_view Ligne) { GLignesDialogues.emplace_back(Ligne); }

// The wait screen: its texts, the routine run under it.
std::vector<std::string> GTextesPatience;
// The hook receives the work along with the text and has to run it: a hook that only kept the text
// would leave the version unfetched, and the connection check would never end.
void CapturerPatience(std::string_view Texte, const std::function<void()>& Routine) {
  GTextesPatience.emplace_back(Texte);
  Routine();
}

// A payload of four bytes, low byte first: 12 gives 12, 0, 0, 0.
Octets Int32(int32_t Valeur) {
  Octets R(4);
  EcrireLE<int32_t>(R.data(), Valeur);
  return R;
}

// A whole version record, its last field 0. The size cases below count on it being 272 bytes, one
// more than the record they expect to be refused.
Octets VersionOctets(uint32_t Majeur, uint32_t Mineur, uint32_t Release, std::string Texte = "Serveur") {
  Octets R(TailleVersion);
  EcrireVersion({Texte, Majeur, Mineur, Release, 0}, R.data());
  return R;
}

// The answer to a user order is one result byte, then a value on four bytes, low byte first:
// result 1 and value 5 give 1, 5, 0, 0, 0.
Octets ReponseOrdreUtil(uint8_t Resultat, int32_t Valeur) {
  Octets R{Resultat};
  const Octets V = Int32(Valeur);
  R.insert(R.end(), V.begin(), V.end());
  return R;
}

// Deciphers a login body under a key text; empty when the digest does not match.
Octets Dechiffrer(const std::string& Clef, const Octets& Corps) {
  TClassCryptageClientServeur Cryptage;
  Cryptage.GenreCryptage = Genre_Cryptage_AES;
  Cryptage.Clef = Clef;
  Cryptage.Action = Action_Decryptage;
  Cryptage.DefinirSource(Corps.data(), Corps.size());
  // The result size is asked once the key, the action and the source are set, and gives the room
  // that Executer writes into. Callers compare the returned size before reading, since a failure
  // comes back as no bytes at all.
  Octets Clair(Cryptage.TailleResultat());
  return Cryptage.Executer(Clair.data()) ? Clair : Octets{};
}

// A client connected to the test server on the fake loop, numbered 1 by it. The users base is
// emptied around each test (the users-base exchanges touch it).
class CommunicationTcpClient : public BaseUtilisateursEssai {
 protected:
  // The trace hook and the dialogues are shared by the whole process, so the former ones are kept
  // for TearDown to put back. The client is only configured here, not opened: a test can still
  // change its address, its mode or its handlers before connecting.
  void SetUp() override {
    BaseUtilisateursEssai::SetUp();
    GLignesDialogues.clear();
    FTracePrecedente = DefinirTraceDialogues(CapturerDialogue);
    FDialoguesPrecedents = EnregistrerDialogues(nullptr);
    Client.PortDistant = std::to_string(Serveur.Port());
    // Each of these callbacks adds one line to Evenements, so a test checks their order as well as
    // their number. A plain connection reads "connexion", "ident 0 1", "prete".
    Client.SurConnexionClient = [this](TCommunicationTcpClient&, int32_t, int32_t) { Evenements.push_back("connexion"); };
    Client.SurDeconnexionClient = [this](TCommunicationTcpClient&, int32_t n, int32_t) {
      Evenements.push_back("deconnexion " + std::to_string(n));
    };
    Client.SurIdentConnexion = [this](TCommunicationTcpClient&, int32_t Valeur, int32_t Numero) {
      Evenements.push_back("ident " + std::to_string(Valeur) + " " + std::to_string(Numero));
    };
    Client.SurCommunicationPrete = [this](TCommunicationTcpClient&) { Evenements.push_back("prete"); };
  }
  void TearDown() override {
    DefinirTraceDialogues(FTracePrecedente);
    EnregistrerDialogues(FDialoguesPrecedents);
    BaseUtilisateursEssai::TearDown();
  }
  // Turns the loop until the predicate holds or the delay has run out, and the result tells which.
  // The default of 10000 ms only bounds a failing test: a predicate that comes true ends the wait
  // at once.
  bool Pomper(const std::function<bool()>& Predicat, uint32_t DelaiMs = 10000) {
    return Boucle.PomperEtAttendre(Predicat, DelaiMs);
  }
  // Lets every byte in flight arrive.
  void Calmer() { Boucle.PomperEtAttendre([] { return false; }, 200); }
  // Fits only the first connection this server takes, since it waits for number 1; a client that
  // reconnects gets 2. An assertion that fails here leaves this helper, not the test that called
  // it.
  void Connecter() {
    ASSERT_TRUE(Client.Ouvrir());
    ASSERT_TRUE(Pomper([&] { return Client.IdentConnexion() == 1 && Serveur.Nombre(CM_ENVOYER_HOST) == 1; }));
  }
  // An exchange whose answer the server gives with Reponse (none: it stays silent); its outcome
  // and the virtual time it took.
  bool Echanger(uint32_t CodeReponse, const Octets& Reponse, bool Repondre, uint64_t& Duree, uint32_t DelaiMs = 0) {
    // The answer is captured by value because the entry stays in the server after this call, when
    // the caller's bytes may be gone. Without an answer the entry is erased, or the one left by an
    // earlier exchange would reply in its place.
    if (Repondre)
      Serveur.Reponses[CM_REQUETE_HTTP_VIDE] = [=](TServeurTcpEssai& S, const TServeurTcpEssai::TypeRecu& R) {
        S.Envoyer(R.Connexion, CodeReponse, Reponse);
      };
    else
      Serveur.Reponses.erase(CM_REQUETE_HTTP_VIDE);
    // The time is read from the loop, not from the system, so a wait of many seconds can be
    // compared with its exact bounds. A DelaiMs of 0 leaves the choice of the delay to the client.
    const uint64_t Debut = Boucle.Millisecondes();
    const bool Ok = Client.EnvoyerEtAttendre(Client.AdresseParDefaut(), CM_REQUETE_HTTP_VIDE, 0, DelaiMs);
    Duree = Boucle.Millisecondes() - Debut;
    return Ok;
  }

  // Members are destroyed in reverse order: the client, then the server, then the loop both were
  // built on. Moving the loop lower would leave them referring to a loop already destroyed.
  plateforme::TBoucleFactice Boucle;
  TServeurTcpEssai Serveur{Boucle};
  TCommunicationTcpClient Client{Boucle};
  std::vector<std::string> Evenements;
  TypeTraceDialogues FTracePrecedente = nullptr;
  IDialogues* FDialoguesPrecedents = nullptr;
};

TEST_F(CommunicationTcpClient, LeNumeroArriveUneFoisEtLeRecordHotePartUneFois) {
  Client.AdresseDistante = " 127.0.0. 1 ";  // spaces are removed
  Connecter();
  EXPECT_EQ(Evenements, (std::vector<std::string>{"connexion", "ident 0 1", "prete"}));
  const auto* Hote = Serveur.Dernier(CM_ENVOYER_HOST);
  ASSERT_EQ(Hote->Donnees.size(), TailleEnvoiHostClient);
  EXPECT_EQ(LireEnvoiHostClient(Hote->Donnees.data(), Hote->Donnees.size())->GenreProcess, GP_Client);
  EXPECT_EQ(Hote->Adresse, (TypeAdresseConnexion{1, 2}));

  // The same number again changes nothing and sends nothing.
  Serveur.EnvoyerIdent(1, 0, 1);
  // Nothing should come of the repeated number, so there is no condition to wait for. Pumping for
  // a fixed time lets a wrong second record arrive before the counts are read.
  Calmer();
  EXPECT_EQ(Serveur.Nombre(CM_ENVOYER_HOST), 1u);
  EXPECT_EQ(Evenements.size(), 3u);

  // A secondary connection's number is told, but this one's stays and no record is sent.
  Serveur.EnvoyerIdent(1, 5, 9);
  Calmer();
  EXPECT_EQ(Client.IdentConnexion(), 1);
  EXPECT_EQ(Serveur.Nombre(CM_ENVOYER_HOST), 1u);
  // The log now ends with "ident 5 9" then "prete": readiness is told again after a secondary
  // number, whereas the repeated number 1 added no event at all.
  EXPECT_EQ(Evenements.back(), "prete");
  EXPECT_EQ(Evenements[Evenements.size() - 2], "ident 5 9");

  // Asked again, the record is sent again.
  Serveur.Envoyer(1, CM_DEMANDER_HOST);
  ASSERT_TRUE(Pomper([&] { return Serveur.Nombre(CM_ENVOYER_HOST) == 2; }));
}

TEST_F(CommunicationTcpClient, UneReponseTermineLAttenteSelonSaTaille) {
  Connecter();
  struct Cas {
    const char* Nom;
    uint32_t Code;
    Octets Reponse;
    bool Attendu;
  };
  // The rows share one client, and their order matters: the first leaves 7 as the long-processing
  // answer, and the two wrong sizes after it must clear it. The last row carries result 0, a
  // refused order, and still succeeds as an exchange, since the answer itself was well formed.
  const Cas Table[] = {
      {"traitement long d'un octet", CM_REPONDRE_TRAITEMENT_LONG, {7}, true},
      {"traitement long de deux octets", CM_REPONDRE_TRAITEMENT_LONG, {7, 7}, false},
      {"traitement long vide", CM_REPONDRE_TRAITEMENT_LONG, {}, false},
      {"version de 272 octets", CM_ENVOYER_INFOS_VERSION, VersionOctets(7, 1, 2), true},
      {"version de 271 octets", CM_ENVOYER_INFOS_VERSION, Octets(271, 1), false},
      {"ordre utilisateur", CM_REPONDRE_ORDRE_UTIL, ReponseOrdreUtil(0, 0), true},
  };
  for (const Cas& C : Table) {
    uint64_t Duree = 0;
    EXPECT_EQ(Echanger(C.Code, C.Reponse, true, Duree), C.Attendu) << C.Nom;
    // The answer decided, not the delay.
    EXPECT_LT(Duree, Client.DelaiReponseParDefaut) << C.Nom;
    // An answer of the wrong size counts as received too. It ends the wait at once as a failure
    // instead of letting the delay run out.
    EXPECT_TRUE(Client.ReponseRecue()) << C.Nom;
  }
  EXPECT_EQ(Client.ReponseTraitementLong(), 0);  // a wrong size clears it
  // The 7 comes from the 272-byte record. The 271-byte one sent after it failed its exchange
  // without overwriting the version already kept.
  EXPECT_EQ(Client.VersionServeur().Majeur, 7u);
  EXPECT_TRUE(Client.Actif());
}

TEST_F(CommunicationTcpClient, UneAttenteSansReponseFinitASonDelai) {
  Connecter();
  struct Cas {
    const char* Nom;
    uint32_t DelaiMs;
    uint32_t DelaiParDefaut;
    uint64_t Attendu;
  };
  const Cas Table[] = {
      {"sans delai: le delai par defaut", 0, DelaiReponseParDefautMs, DelaiReponseParDefautMs},
      {"sans delai, reglage de 5 s", 0, 5000, 5000},
      {"sans delai, reglage nul: 30 s", 0, 0, DelaiReponseParDefautMs},
      {"delai de la version", DelaiInfosVersionMs, DelaiReponseParDefautMs, DelaiInfosVersionMs},
  };
  // The exchange's own delay counts first, then the client's setting, then the constant when both
  // are 0. In the second row the wait must thus last at least 5000 ms and less than 6000.
  for (const Cas& C : Table) {
    Client.DelaiReponseParDefaut = C.DelaiParDefaut;
    uint64_t Duree = 0;
    EXPECT_FALSE(Echanger(0, {}, false, Duree, C.DelaiMs)) << C.Nom;
    EXPECT_GE(Duree, C.Attendu) << C.Nom;
    EXPECT_LT(Duree, C.Attendu + 1000) << C.Nom;
  }
  // A late answer only sets the flags.
  Serveur.Envoyer(1, CM_REPONDRE_TRAITEMENT_LONG, Octets{3});
  ASSERT_TRUE(Pomper([&] { return Client.ReponseTraitementLong() == 3; }));
  EXPECT_TRUE(Client.ReponseOk());
  EXPECT_TRUE(Client.Actif());
}

TEST_F(CommunicationTcpClient, LaVersionEstDemandeeAvecSonDelaiEtUnEchecLaVide) {
  Connecter();
  TypeVersion Version;
  const uint64_t Debut = Boucle.Millisecondes();
  // With no answer set, the request runs to its delay and fails, and the version reads as zeros.
  // The failure is not remembered as a result: the next call asks the server again.
  EXPECT_FALSE(Client.DemanderInfosVersion(Version));
  EXPECT_GE(Boucle.Millisecondes() - Debut, DelaiInfosVersionMs);
  EXPECT_EQ(Version.Majeur, 0u);
  EXPECT_EQ(Serveur.Nombre(CM_DEMANDER_INFOS_VERSION), 1u);

  // Answered: kept, and not asked again. The text is cut to its field.
  Octets Reponse = VersionOctets(8, 2, 1, std::string(255, 'v'));
  Serveur.Reponses[CM_DEMANDER_INFOS_VERSION] = [&](TServeurTcpEssai& S, const TServeurTcpEssai::TypeRecu& R) {
    S.Envoyer(R.Connexion, CM_ENVOYER_INFOS_VERSION, Reponse);
  };
  EXPECT_TRUE(Client.DemanderInfosVersion(Version));
  EXPECT_EQ(Version.Mineur, 2u);
  EXPECT_EQ(Version.Texte.size(), 255u);
  EXPECT_TRUE(Client.DemanderInfosVersion(Version));
  // Three calls, two requests: one for the call left unanswered, one for the call that was
  // answered. The third call got the kept version without sending anything.
  EXPECT_EQ(Serveur.Nombre(CM_DEMANDER_INFOS_VERSION), 2u);
}

TEST_F(CommunicationTcpClient, LeControleDeVersionRefuseDeconnecteAvecSaCause) {
  const TModuleLangueEssai Langue("<chaine cle=\"VclTcpRecuperationVersionServeur\">R\xC3\xA9" "cup\xC3\xA9" "ration de la "
                                  "version du serveur</chaine>");
  GTextesPatience.clear();
  const TypeCrochetPatience CrochetPrecedent = DefinirCrochetPatience(CapturerPatience);
  // Each turn has its own server and client, so the refusal of the second turn can't touch the
  // first, and each server sees a single connection.
  for (const bool Accepter : {true, false}) {
    TServeurTcpEssai Autre(Boucle);
    TCommunicationTcpClient C(Boucle);
    C.PortDistant = std::to_string(Autre.Port());
    Autre.Reponses[CM_DEMANDER_INFOS_VERSION] = [](TServeurTcpEssai& S, const TServeurTcpEssai::TypeRecu& R) {
      S.Envoyer(R.Connexion, CM_ENVOYER_INFOS_VERSION, VersionOctets(9, 0, 1));
    };
    std::vector<uint32_t> Vues;
    // Nothing in this test asks for the version: with this handler set, the client fetches it by
    // itself after connecting. The value returned decides what follows: true keeps the connection,
    // false closes it with a cause sent to the server.
    C.SurVersionRecue = [&](TCommunicationTcpClient&, const TypeVersion& V) {
      Vues.push_back(V.Majeur);
      return Accepter;
    };
    int Desactivations = 0;
    C.SurDesactivation = [&](TCommunicationIp&) { ++Desactivations; };
    ASSERT_TRUE(C.Ouvrir());
    ASSERT_TRUE(Pomper([&] { return Vues.size() == 1; })) << Accepter;
    // The handler has run by now, but the disconnect message may still be on its way. This also
    // leaves time for a second fetch to show, which Vues would then hold.
    Calmer();
    EXPECT_EQ(Vues, std::vector<uint32_t>{9}) << Accepter;
    EXPECT_EQ(C.Actif(), Accepter);
    EXPECT_EQ(Desactivations, Accepter ? 0 : 1);
    if (!Accepter) {
      const auto* Deconnexion = Autre.Dernier(CM_DECONNEXION);
      ASSERT_NE(Deconnexion, nullptr);
      // The first byte of the disconnect message carries the cause, so the server can tell a
      // version refusal from another closing.
      EXPECT_EQ(Deconnexion->Donnees[0], MDA_VersionsIncompatibles);
    }
  }
  DefinirCrochetPatience(CrochetPrecedent);
  // The version is fetched under the wait screen, once per connection.
  EXPECT_EQ(GTextesPatience.size(), 2u);
  // The language module holds the text in UTF-8, with C3 A9 for the accented letter, while the
  // hook receives that letter as the single byte E9.
  EXPECT_EQ(GTextesPatience[0], "R\xE9" "cup\xE9" "ration de la version du serveur");
}

TEST_F(CommunicationTcpClient, LaFinDeLAttenteParDesactivationOuArret) {
  Connecter();
  // Deactivated while it waits: failed at once, the connection closed.
  auto Minuterie = Boucle.CreerMinuterie([&] { Client.Fermer(true, 0); });
  Minuterie->Demarrer(1000, false);
  uint64_t Duree = 0;
  EXPECT_FALSE(Echanger(0, {}, false, Duree));
  // The close runs from the timer, inside the loop that the exchange itself is pumping. It comes
  // at 1000 ms, so a wait that ends below 2000 was ended by the close and not by the answer delay.
  EXPECT_LT(Duree, 2000u);
  EXPECT_FALSE(Client.Actif());
  EXPECT_EQ(Evenements.back(), "deconnexion 1");
  // Inactive: an exchange fails at once.
  EXPECT_FALSE(Echanger(CM_REPONDRE_TRAITEMENT_LONG, {1}, true, Duree));
  // No virtual time at all: the exchange is refused before it waits, even though an answer was set
  // for it.
  EXPECT_EQ(Duree, 0u);

  // A stop of the loop releases the wait too (on a loop of its own: a stop is for good).
  plateforme::TBoucleFactice Autre;
  TServeurTcpEssai S(Autre);
  TCommunicationTcpClient C(Autre);
  C.PortDistant = std::to_string(S.Port());
  ASSERT_TRUE(C.Ouvrir());
  ASSERT_TRUE(Autre.PomperEtAttendre([&] { return C.IdentConnexion() == 1; }, 10000));
  auto Arret = Autre.CreerMinuterie([&] { Autre.DemanderArret(); });
  Arret->Demarrer(1000, false);
  const uint64_t Debut = Autre.Millisecondes();
  EXPECT_FALSE(C.EnvoyerEtAttendre(C.AdresseParDefaut(), CM_REQUETE_HTTP_VIDE, 0, 0));
  EXPECT_LT(Autre.Millisecondes() - Debut, 2000u);
  // After a stop this flag means only that the wait was released, as no answer was set on this
  // server. The failed result above is what tells the two apart.
  EXPECT_TRUE(C.ReponseRecue());
}

TEST_F(CommunicationTcpClient, LeServeurQuiPartTermineLAttente) {
  Connecter();
  Serveur.Reponses[CM_REQUETE_HTTP_VIDE] = [](TServeurTcpEssai& S, const TServeurTcpEssai::TypeRecu& R) {
    S.Couper(R.Connexion);
  };
  const uint64_t Debut = Boucle.Millisecondes();
  EXPECT_FALSE(Client.EnvoyerEtAttendre(Client.AdresseParDefaut(), CM_REQUETE_HTTP_VIDE, 0, 0));
  // The server answers by cutting the connection. The end of the stream has to fail the exchange
  // by itself, long before the answer delay, and deactivate the client.
  EXPECT_LT(Boucle.Millisecondes() - Debut, 1000u);
  EXPECT_FALSE(Client.Actif());
  EXPECT_EQ(Evenements.back(), "deconnexion 1");
}

TEST_F(CommunicationTcpClient, UneAttenteImbriqueeAttendDAbordLaPremiere) {
  Connecter();
  // The first exchange's answer comes after the second exchange, started while it waits, is sent.
  Serveur.Reponses[CM_DEMANDER_IDENT_CONNEXION] = [](TServeurTcpEssai& S, const TServeurTcpEssai::TypeRecu& R) {
    S.Envoyer(R.Connexion, CM_REPONDRE_TRAITEMENT_LONG, Octets{1});
  };
  bool Interieur = false;
  // This runs from the loop pumped by the outer exchange, so the inner call sits on top of the
  // outer one on the stack, and the outer one can't return before the inner one has.
  auto Minuterie = Boucle.CreerMinuterie([&] {
    Interieur = Client.EnvoyerDonneesEtAttendre(Client.AdresseParDefaut(), CM_DEMANDER_IDENT_CONNEXION, 0, 0, Int32(1));
  });
  Minuterie->Demarrer(100, false);
  // The timer has to outlive this handler, so its own callback holds the pointer that owns it.
  // Dropping the timer once the answer is sent breaks that circle.
  Serveur.Reponses[CM_REQUETE_HTTP_VIDE] = [&](TServeurTcpEssai& S, const TServeurTcpEssai::TypeRecu& R) {
    // Answered only once the inner exchange waits for it.
    auto Plus = std::make_shared<std::unique_ptr<plateforme::IMinuterie>>();
    *Plus = Boucle.CreerMinuterie([&S, n = R.Connexion, Plus] {
      S.Envoyer(n, CM_REPONDRE_ORDRE_UTIL, ReponseOrdreUtil(1, 5));
      Plus->reset();
    });
    (*Plus)->Demarrer(500, false);
  };
  // The order expected: the outer request leaves at 0 and the inner call starts near 100 ms but
  // sends nothing; the outer answer comes near 500, the inner request then leaves and is answered
  // at once. Both succeed, so the inner answer must not spoil the outer result.
  const uint64_t Debut = Boucle.Millisecondes();
  EXPECT_TRUE(Client.EnvoyerEtAttendre(Client.AdresseParDefaut(), CM_REQUETE_HTTP_VIDE, 0, 0));
  EXPECT_TRUE(Interieur);
  EXPECT_LT(Boucle.Millisecondes() - Debut, 2000u);
  // The inner request left only after the outer answer.
  ASSERT_EQ(Serveur.Nombre(CM_DEMANDER_IDENT_CONNEXION), 1u);

  // An outer exchange never answered holds the inner one only for the default delay: the inner one
  // then goes and is answered, the outer one fails.
  Serveur.Reponses.erase(CM_REQUETE_HTTP_VIDE);
  Interieur = false;
  Minuterie->Demarrer(100, false);
  const uint64_t Reprise = Boucle.Millisecondes();
  EXPECT_FALSE(Client.EnvoyerEtAttendre(Client.AdresseParDefaut(), CM_REQUETE_HTTP_VIDE, 0, 0));
  EXPECT_TRUE(Interieur);
  EXPECT_EQ(Serveur.Nombre(CM_DEMANDER_IDENT_CONNEXION), 2u);
  // The inner call starts at 100 ms and holds back for one whole delay before it sends. The outer
  // one is overdue by then but returns only after it, so with a delay D the total is about D plus
  // 100 ms: at least D, and well below twice D.
  EXPECT_GE(Boucle.Millisecondes() - Reprise, Client.DelaiReponseParDefaut);
  EXPECT_LT(Boucle.Millisecondes() - Reprise, 2 * Client.DelaiReponseParDefaut);
}

TEST_F(CommunicationTcpClient, SeulesLesAdressesDeMode2Partent) {
  Connecter();
  const size_t Avant = Serveur.Recus.size();
  Client.EnvoyerMessageVide({1, 1}, CM_REQUETE_HTTP_VIDE, 0);
  Client.EnvoyerMessageVide({0, 0}, CM_REQUETE_HTTP_VIDE, 0);
  Client.EnvoyerMessageVide({1, 5}, CM_REQUETE_HTTP_VIDE, 0);
  // Sent last and in mode 2, this message shows that the other three never left: TCP keeps the
  // order, so they would have arrived before it. The temporary bytes live until the end of this
  // statement, which covers the call.
  Client.EnvoyerMessageReseau({1, 2}, CM_DEMANDER_IDENT_CONNEXION, 0, Int32(4).data(), 4);
  ASSERT_TRUE(Pomper([&] { return Serveur.Nombre(CM_DEMANDER_IDENT_CONNEXION) == 1; }));
  Calmer();
  EXPECT_EQ(Serveur.Recus.size(), Avant + 1);
  EXPECT_EQ(Serveur.Nombre(CM_REQUETE_HTTP_VIDE), 0u);
  // Every address of the end is in mode 2, number 0 meaning its own.
  EXPECT_EQ(Client.AdresseClient(0), (TypeAdresseConnexion{1, 2}));
  EXPECT_EQ(Client.AdresseClient(7), (TypeAdresseConnexion{7, 2}));
  EXPECT_EQ(Client.AdresseTous(), (TypeAdresseConnexion{1, 2}));
}

TEST_F(CommunicationTcpClient, LesOrdresUtilisateursEtLeurResultat) {
  Connecter();
  struct Cas {
    const char* Nom;
    bool Repondre;
    uint8_t Resultat;
    bool Attendu;
    int32_t IdentAttendu;
  };
  const Cas Table[] = {
      {"accepte", true, 1, true, 42},
      {"refuse", true, 0, false, 0},
      {"sans reponse", false, 0, false, 0},
  };
  for (const Cas& C : Table) {
    // The answer set below refers to the current row, so it is removed before the next one. This
    // is also what keeps the server silent in the last row.
    Serveur.Reponses.clear();
    if (C.Repondre)
      Serveur.Reponses[CM_CREER_UTILISATEUR] = [&](TServeurTcpEssai& S, const TServeurTcpEssai::TypeRecu& R) {
        S.Envoyer(R.Connexion, CM_REPONDRE_ORDRE_UTIL, ReponseOrdreUtil(C.Resultat, 42));
      };
    int32_t Ident = -1;
    EXPECT_EQ(Client.EnvoyerCreerUtilisateur("ABCD", true, Ident), C.Attendu) << C.Nom;
    // The refused row also sends 42 back, yet the number must be 0: a refusal's value is not
    // passed on. Starting from -1 shows that the number is written even when no answer comes.
    EXPECT_EQ(Ident, C.IdentAttendu) << C.Nom;
    // The code is cut to three characters and preceded by its length, so "ABCD" travels as 3, A,
    // B, C.
    EXPECT_EQ(Serveur.Dernier(CM_CREER_UTILISATEUR)->Donnees, (Octets{3, 'A', 'B', 'C'})) << C.Nom;
  }

  // Not waited for: True once sent, whatever comes back.
  Serveur.Reponses.clear();
  int32_t Ident = -1;
  EXPECT_TRUE(Client.EnvoyerCreerProfilUtil("Profs", false, Ident));
  EXPECT_EQ(Ident, 0);
  EXPECT_TRUE(Client.EnvoyerSupprimerUtilisateur(12, false));
  EXPECT_TRUE(Client.EnvoyerModifierAffectationUtil(Affectation(3, 1, 2, 4), false));
  EXPECT_TRUE(Client.EnvoyerModifierProfilSrv(Profil(5, "Lycee", "49400"), false));
  const TypeUtilisateur U = Utilisateur(8, "XYZ", "bob");
  EXPECT_TRUE(Client.EnvoyerModifierUtilisateur(U, false));
  // This order was sent last on the one connection, so once it has arrived the others have too,
  // and their bodies can be read without waiting for each.
  ASSERT_TRUE(Pomper([&] { return Serveur.Nombre(CM_MODIFIER_UTILISATEUR) == 1; }));
  // One length byte and room for 32 characters; "Profs" starts with 5 and leaves most of the field
  // unused.
  Octets Nom(33);
  EcrireChaineCourte("Profs", 32, Nom.data());
  EXPECT_EQ(Serveur.Dernier(CM_CREER_PROFIL_UTIL)->Donnees, Nom);
  EXPECT_EQ(Serveur.Dernier(CM_SUPPRIMER_UTILISATEUR)->Donnees, Int32(12));
  EXPECT_EQ(Serveur.Dernier(CM_MODIFIER_AFFECTATION_UTIL)->Donnees.size(), 20u);
  EXPECT_EQ(LireLE<int32_t>(Serveur.Dernier(CM_MODIFIER_PROFIL_SRV)->Donnees.data()), 5);
  EXPECT_EQ(LireLE<int32_t>(Serveur.Dernier(CM_MODIFIER_UTILISATEUR)->Donnees.data()), 8);
}

TEST_F(CommunicationTcpClient, LaListeDesUtilisateursNeSupprimeQueSiElleEstFinie) {
  // The session's part, played here: a group record marks its row again, the end message ends the
  // list.
  Client.EnregistrerMessage(
      CM_ENVOYER_PROFIL_UTIL, "CM_ENVOYER_PROFIL_UTIL",
      [](const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&, uint32_t, const uint8_t* D, size_t) {
        if (TrouverGroupeUtilisateurs(LireLE<int32_t>(D))) {
          TypeGroupeUtilisateurs G = Groupe(LireLE<int32_t>(D), "G" + std::to_string(LireLE<int32_t>(D)), 1);
          ModifierGroupeUtilisateurs(G);
        }
        return true;
      },
      4, 4);
  Client.EnregistrerMessage(
      CM_FIN_ENVOI_INFOS_UTILISATEURS, "CM_FIN_ENVOI_INFOS_UTILISATEURS",
      [this](const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&, uint32_t, const uint8_t*, size_t) {
        // Only this call makes the list count as finished. The group records alone, or the end of
        // the wait for another reason, do not.
        Client.SignalerFinInfosUtilisateurs();
        return true;
      },
      0, 0);
  Connecter();
  enum class Fin { Liste, Silence, AutreReponse, Coupure };
  struct Cas {
    const char* Nom;
    Fin Comment;
    bool Attendu;
  };
  // The cut comes last because it closes the connection, and no row after it could exchange
  // anything. The row with another answer ends the wait early, but still without the end of the
  // list.
  const Cas Table[] = {
      {"une autre reponse", Fin::AutreReponse, false},
      {"silence", Fin::Silence, false},
      {"liste finie", Fin::Liste, true},
      {"coupure", Fin::Coupure, false},
  };
  for (const Cas& C : Table) {
    // A finished list removes group 2, so both groups are put back before each row and every row
    // starts from the same base.
    Vider();
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(1, "G1", 1)));
    ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(2, "G2", 1)));
    Serveur.Reponses[CM_DEMANDER_INFOS_UTILISATEURS] = [&](TServeurTcpEssai& S, const TServeurTcpEssai::TypeRecu& R) {
      S.Envoyer(R.Connexion, CM_ENVOYER_PROFIL_UTIL, Int32(1));
      if (C.Comment == Fin::Liste) S.Envoyer(R.Connexion, CM_FIN_ENVOI_INFOS_UTILISATEURS);
      if (C.Comment == Fin::AutreReponse) S.Envoyer(R.Connexion, CM_REPONDRE_ORDRE_UTIL, ReponseOrdreUtil(1, 0));
      if (C.Comment == Fin::Coupure) S.Couper(R.Connexion);
    };
    EXPECT_EQ(Client.DemanderInfosUtilisateurs(), C.Attendu) << C.Nom;
    EXPECT_TRUE(TrouverGroupeUtilisateurs(1)) << C.Nom;
    // The server sends group 1 again but never group 2. Only a finished list proves that group 2
    // is gone from the server; after a silence or a cut, removing it would lose a group that may
    // just not have been sent yet.
    EXPECT_EQ(TrouverGroupeUtilisateurs(2), !C.Attendu) << C.Nom;
  }
}

TEST_F(CommunicationTcpClient, LesProfilsServeursSontRedemandesAPartirDeRien) {
  Connecter();
  ASSERT_TRUE(AjouterProfilServeur(Profil(3, "Ancien", "49500")));
  // The server sends nothing: its handler ends the client's wait directly, with success. As no
  // profile came, profile 3 can be missing afterwards only because the request began by emptying
  // the local list.
  Serveur.Reponses[CM_DEMANDER_PROFILS_SRV] = [this](TServeurTcpEssai&, const TServeurTcpEssai::TypeRecu&) {
    Client.TerminerAttente(true);
  };
  EXPECT_TRUE(Client.DemanderProfilsSrv());
  EXPECT_FALSE(TrouverProfilServeurParNumero(3));
}

TEST_F(CommunicationTcpClient, LIdentificationPorteSeizePositionsDistinctesChiffrees) {
  Connecter();
  std::set<uint8_t> HautsVus;
  for (int Tirage = 0; Tirage < 20; ++Tirage) {
    ASSERT_TRUE(Client.DemanderIdentification(Client.AdresseParDefaut(), "ABCD", "dupont"));
    // Waiting for the count of this draw makes sure that the last body read below is not the one
    // of the draw before.
    ASSERT_TRUE(Pomper([&] { return Serveur.Nombre(CM_DEMANDER_IDENTIFICATION) == static_cast<size_t>(Tirage + 1); }));
    const Octets& Corps = Serveur.Dernier(CM_DEMANDER_IDENTIFICATION)->Donnees;
    ASSERT_EQ(Corps.size(), static_cast<size_t>(TailleCorpsDemandeIdentification));
    // The key text takes the code cut to 3 characters.
    const Octets Clair = Dechiffrer(TCommunicationTcpClient::CleTexteIdentification("ABC", "dupont"), Corps);
    ASSERT_EQ(Clair.size(), NombrePositionsDispersion);
    // The client keeps the positions it sent, high bits included, because DisperserOctets needs
    // the same ones later.
    EXPECT_TRUE(std::equal(Clair.begin(), Clair.end(), Client.PositionsDispersion().begin()));
    std::set<uint8_t> Positions;
    // Each byte holds a position from 0 to 31 in its low five bits and filler in the high three:
    // 0xE5 means position 5 with filler 0xE0. The positions must all differ, or two bytes
    // scattered later would land on the same place.
    for (uint8_t Octet : Clair) {
      Positions.insert(Octet & 0x1F);
      HautsVus.insert(Octet & 0xE0);
    }
    EXPECT_EQ(Positions.size(), NombrePositionsDispersion);
    // Under another key text it does not decipher.
    EXPECT_TRUE(Dechiffrer(TCommunicationTcpClient::CleTexteIdentification("ABC", "durand"), Corps).empty());
  }
  // Twenty draws of 16 bytes give 320 fillers. If they are drawn evenly, the odds that one of the
  // eight patterns is missing are below one in 10 to the 17th, so this does not fail by chance.
  EXPECT_EQ(HautsVus.size(), 8u);  // every pattern of the three high bits turns up

  // The 16 bytes land at the kept positions.
  Octets Source(NombrePositionsDispersion);
  // The values A0 to AF all differ, so a byte written at the position of another would be seen.
  // The positions used are those of the last draw.
  for (size_t i = 0; i < Source.size(); ++i) Source[i] = static_cast<uint8_t>(0xA0 + i);
  std::array<uint8_t, TailleBlocDisperse> Bloc{};
  Client.DisperserOctets(std::span<const uint8_t, NombrePositionsDispersion>(Source.data(), NombrePositionsDispersion),
                         Bloc);
  for (size_t i = 0; i < NombrePositionsDispersion; ++i)
    EXPECT_EQ(Bloc[Client.PositionsDispersion()[i] & 0x1F], Source[i]) << i;
}

TEST_F(CommunicationTcpClient, LAuthentificationPorteLeBlocEtSeizeOctetsGardes) {
  Connecter();
  std::array<uint8_t, TailleBlocDisperse> Bloc;
  for (size_t i = 0; i < Bloc.size(); ++i) Bloc[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(Client.DemanderAuthentification(Client.AdresseParDefaut(), Bloc, "ABC", "SECRET", "dupont",
                                              MarqueurSansMotDePasse));
  ASSERT_TRUE(Pomper([&] { return Serveur.Nombre(CM_DEMANDER_AUTHENTIFICATION) == 1; }));
  const Octets& Corps = Serveur.Dernier(CM_DEMANDER_AUTHENTIFICATION)->Donnees;
  ASSERT_EQ(Corps.size(), static_cast<size_t>(TailleCorpsDemandeAuthentification));
  const Octets Clair = Dechiffrer(
      TCommunicationTcpClient::CleTexteAuthentification("ABC", "SECRET", "dupont", MarqueurSansMotDePasse), Corps);
  // The plaintext is the scattered block followed by the random bytes that the client keeps, which
  // is why the second comparison starts TailleBlocDisperse bytes in.
  ASSERT_EQ(Clair.size(), TailleBlocDisperse + TailleAleaAuthentification);
  EXPECT_TRUE(std::equal(Bloc.begin(), Bloc.end(), Clair.begin()));
  EXPECT_TRUE(std::equal(Client.AleaAuthentification().begin(), Client.AleaAuthentification().end(),
                         Clair.begin() + TailleBlocDisperse));
  // The pieces in another order make another key.
  EXPECT_TRUE(Dechiffrer(TCommunicationTcpClient::CleTexteAuthentification("ABC", "dupont", "SECRET",
                                                                           MarqueurSansMotDePasse),
                         Corps)
                  .empty());
}

TEST_F(CommunicationTcpClient, LeRecordHoteDuServeurEstBorneASesChamps) {
  Connecter();
  std::vector<Octets> Recus;
  Client.SurReceptionHostServeur = [&](TCommunicationIp&, const TypeAdresseConnexion&, std::span<const uint8_t> H) {
    Recus.emplace_back(H.begin(), H.end());
    return true;
  };
  Octets Record(TailleEnvoiHostServeur, 'x');
  // Both names start with a length byte, the second at offset 51, after the first name's length
  // byte and its 50 bytes. The receiver must bring 255 down to 50 and 200 down to 31, so that no
  // reader runs past a field.
  Record[0] = 255;   // planning name longer than its 50 bytes
  Record[51] = 200;  // computer name longer than its 31
  Serveur.Envoyer(1, CM_ENVOYER_HOST, Record);
  Serveur.Envoyer(1, CM_ENVOYER_HOST, Octets(TailleEnvoiHostClient, 0));  // not a server's record
  ASSERT_TRUE(Pomper([&] { return !Recus.empty(); }));
  // The first record is enough to end the wait above. The second, which has the client's size,
  // gets its time to arrive here, so that the count of 1 proves it was dropped.
  Calmer();
  ASSERT_EQ(Recus.size(), 1u);
  ASSERT_EQ(Recus[0].size(), TailleEnvoiHostServeur);
  EXPECT_EQ(Recus[0][0], TailleNomPlanningEnvoiHost);
  EXPECT_EQ(Recus[0][51], TailleNomPosteEnvoiHost);
}

TEST_F(CommunicationTcpClient, LeFluxSortantLibereLibereLAttenteEtLaRequeteLocale) {
  Connecter();
  std::vector<std::string> Locaux;
  Client.SurDebutRequeteLocale = [&](TCommunicationTcpClient&) { Locaux.push_back("debut"); };
  Client.SurFinRequeteLocale = [&](TCommunicationTcpClient& C) {
    Locaux.push_back("fin");
    // While the end is told, another kind of stream is not asked.
    EXPECT_FALSE(C.DemanderStream(C.AdresseParDefaut(), StreamInfosUtilisateur));
  };
  EXPECT_TRUE(Client.DemanderStream(Client.AdresseParDefaut(), StreamBase));
  EXPECT_TRUE(Client.RequeteEnCours());
  Client.FinRequete();
  EXPECT_FALSE(Client.RequeteEnCours());
  EXPECT_FALSE(Client.FinRequeteEnCours());
  EXPECT_EQ(Locaux, (std::vector<std::string>{"debut", "fin"}));
  ASSERT_TRUE(Pomper([&] { return Serveur.Nombre(CM_DEMANDER_STREAM) == 1; }));

  // No message comes back: releasing the outgoing stream is what ends the wait, and it ends it
  // with success.
  Serveur.Reponses[CM_REQUETE_HTTP_VIDE] = [this](TServeurTcpEssai&, const TServeurTcpEssai::TypeRecu&) {
    Client.LibererStreamEnvoi(1);
  };
  EXPECT_TRUE(Client.EnvoyerEtAttendre(Client.AdresseParDefaut(), CM_REQUETE_HTTP_VIDE, 0, 0));
}

TEST_F(CommunicationTcpClient, LActivationEchoueProprementEtUnRefusDesactive) {
  struct Cas {
    const char* Nom;
    std::string Adresse;
    std::string Port;
  };
  // These fail inside Ouvrir itself, before any connection is tried: a name that is no known
  // service, a number above 65535, the largest port, and no address. Each one leaves a dialogue
  // line, hence the count below.
  const Cas Table[] = {
      {"port inconnu", "127.0.0.1", "pas-un-service-ky"},
      {"port hors bornes", "127.0.0.1", "70000"},
      {"adresse vide", "", "49300"},
  };
  for (const Cas& C : Table) {
    Client.AdresseDistante = C.Adresse;
    Client.PortDistant = C.Port;
    EXPECT_FALSE(Client.Ouvrir()) << C.Nom;
    EXPECT_FALSE(Client.Actif()) << C.Nom;
  }
  EXPECT_EQ(GLignesDialogues.size(), std::size(Table));

  // A port where nobody listens: the connection fails after the activation, the end deactivates.
  uint16_t PortLibre = 0;
  {
    // Port 0 lets the system choose a free port. Its number is read while the listener is open,
    // and the listener closes with this block, so nobody answers there afterwards.
    plateforme::TEcouteTcp Ecoute;
    ASSERT_EQ(Ecoute.Ouvrir("0", "127.0.0.1"), plateforme::TypeErreurSocket::Aucune);
    PortLibre = plateforme::AdresseLocale(Ecoute.Socket())->Port;
  }
  int Desactivations = 0;
  Client.SurDesactivation = [&](TCommunicationIp&) { ++Desactivations; };
  Client.AdresseDistante = "localhost";  // a configured host name is resolved
  Client.PortDistant = std::to_string(PortLibre);
  // Opening succeeds here because the connection is only under way. The refusal arrives through
  // the loop, and then closes the client and sets its error code.
  ASSERT_TRUE(Client.Ouvrir());
  ASSERT_TRUE(Pomper([&] { return !Client.Actif(); }));
  EXPECT_EQ(Desactivations, 1);
  EXPECT_EQ(Client.CodeErreur(), static_cast<int32_t>(plateforme::TypeErreurSocket::ConnexionRefusee));
  // The connection never stood, so neither its start nor its end is told; only the deactivation
  // handler runs.
  EXPECT_EQ(Evenements, std::vector<std::string>{});

  // And with the server there, the same end connects.
  Client.PortDistant = std::to_string(Serveur.Port());
  Connecter();
  EXPECT_EQ(Client.CodeErreur(), 0);
}

TEST_F(CommunicationTcpClient, EnEcouteSeulLePremierPairEstPris) {
  Client.ModeConnexion = ModeConnexionEcouter;
  Client.PortLocal = "0";
  Client.AdresseLiaison = "127.0.0.1";
  ASSERT_TRUE(Client.Ouvrir());
  // The system chose the port, so it has to be read back from the client before a peer can be
  // aimed at it.
  ASSERT_NE(Client.PortEcoute(), 0);
  const plateforme::TypeAdresseSocket Cible{plateforme::AdresseIpBoucle, Client.PortEcoute()};
  plateforme::TSocket Premier, Second;
  plateforme::ConnecterTcp(Cible, nullptr, Premier);
  // The first peer must be taken before the second one tries; otherwise it would not be known
  // which of the two the client keeps.
  ASSERT_TRUE(Pomper([&] { return Client.Connectee(); }));
  plateforme::ConnecterTcp(Cible, nullptr, Second);
  // The second peer is closed at once: it reads the end of the stream.
  bool Ferme = false;
  auto Veille = Boucle.Veiller(Second.Descripteur(), plateforme::TypeSensVeille::Lecture, [&] {
    uint8_t Octet;
    const auto Recu = plateforme::Recevoir(Second, &Octet, 1);
    // A read that would block means that the connection is still open with nothing to read. Other
    // results, the end of the stream or an error, mean that the client has closed it.
    Ferme = Recu.Erreur != plateforme::TypeErreurSocket::Bloquant;
  });
  ASSERT_TRUE(Pomper([&] { return Ferme; }));
  EXPECT_TRUE(Client.Connectee());
  EXPECT_EQ(Evenements, std::vector<std::string>{"connexion"});
  Veille.reset();
  Client.Fermer(true, 0);
  EXPECT_EQ(Client.PortEcoute(), 0);
  // The number is 0 because a listening client got none: no server spoke to it here.
  EXPECT_EQ(Evenements.back(), "deconnexion 0");
}

TEST_F(CommunicationTcpClient, LaDesactivationRemetLesReglagesDeChiffrementEnClair) {
  Connecter();
  TypeInfosConnexion Chiffre{ModeConnexionChiffre, "cle"};
  // Number 0 means the client's own connection, as for the addresses. Both directions are given
  // the same enciphered setting, so the close has to clear each of them.
  Client.EcrireInfosClient(0, Chiffre, Chiffre);
  TypeInfosConnexion E, R;
  Client.LireInfosClient(0, E, R);
  EXPECT_EQ(E, Chiffre);
  Client.Fermer(true, 0);
  EXPECT_EQ(Client.InfosEmission(), TypeInfosConnexion{});
  EXPECT_EQ(Client.InfosReception(), TypeInfosConnexion{});
  // A new activation starts numbered 0, then takes its new number.
  ASSERT_TRUE(Client.Ouvrir());
  EXPECT_EQ(Client.IdentConnexion(), 0);
  // The server goes on counting from one connection to the next, so this one is 2. Connecter would
  // not do here, as it waits for number 1.
  ASSERT_TRUE(Pomper([&] { return Client.IdentConnexion() == 2; }));
}

TEST_F(CommunicationTcpClient, LesNoticesDuServeurEtLesDemandesDeSession) {
  std::vector<std::string> Vus;
  Client.SurDebutRequeteServeur = [&](TCommunicationTcpClient&, int32_t n) { Vus.push_back("debut " + std::to_string(n)); };
  Client.SurFinRequeteServeur = [&](TCommunicationTcpClient&, int32_t n) { Vus.push_back("fin " + std::to_string(n)); };
  Client.OnTraitementLongChange = [&](TCommunicationTcp&, std::span<const uint8_t> Etat) {
    Vus.push_back("traitement long " + std::to_string(Etat.size()));
  };
  Client.SurReponseOrdreUtil = [&](TCommunicationTcpClient&, int32_t n, uint8_t Resultat, int32_t Valeur) {
    Vus.push_back("ordre " + std::to_string(n) + " " + std::to_string(Resultat) + " " + std::to_string(Valeur));
  };
  Connecter();
  Serveur.Envoyer(1, CM_DEBUT_REQUETE);
  Serveur.Envoyer(1, CM_TRAITEMENT_LONG_MODIFIE, Octets(202, 0));
  Serveur.Envoyer(1, CM_REPONSE_HTTP_VIDE);
  Serveur.Envoyer(1, CM_REPONDRE_ORDRE_UTIL, ReponseOrdreUtil(1, -3));
  Serveur.Envoyer(1, CM_FIN_REQUETE);
  // Five messages but four lines: the empty HTTP answer calls none of these handlers. The
  // comparison below also holds the others to the order in which they were sent.
  ASSERT_TRUE(Pomper([&] { return Vus.size() == 4; }));
  EXPECT_EQ(Vus, (std::vector<std::string>{"debut 1", "traitement long 202", "ordre 1 1 -3", "fin 1"}));
  EXPECT_EQ(Client.ValeurOrdreUtil(), -3);

  // Login requests; cancelling one clears the exclusive mode and its lock.
  ASSERT_TRUE(Client.ChangerModeExclusif(true, GP_Serveur, 0));
  ASSERT_TRUE(Client.ChangerVerrouModeExclusif(true, GP_Serveur, 0));
  EXPECT_TRUE(Client.DemanderLogin(Client.AdresseParDefaut(), 3, 4));
  EXPECT_TRUE(Client.AnnulerLogin(Client.AdresseParDefaut()));
  EXPECT_FALSE(Client.ModeExclusif());
  EXPECT_FALSE(Client.VerrouModeExclusif());
  EXPECT_TRUE(Client.DemanderIdentConnexion(6));
  // The identity request was sent after the two login messages, so its arrival shows that both are
  // already in and can be counted.
  ASSERT_TRUE(Pomper([&] { return Serveur.Nombre(CM_DEMANDER_IDENT_CONNEXION) == 1; }));
  Octets Login = Int32(3);
  const Octets Quatre = Int32(4);
  Login.insert(Login.end(), Quatre.begin(), Quatre.end());
  // The two numbers follow each other on four bytes each: 3, 0, 0, 0, 4, 0, 0, 0.
  EXPECT_EQ(Serveur.Dernier(CM_DEMANDER_LOGIN)->Donnees, Login);
  EXPECT_EQ(Serveur.Nombre(CM_ANNULER_LOGIN), 1u);
  EXPECT_EQ(Serveur.Dernier(CM_DEMANDER_IDENT_CONNEXION)->Donnees, Int32(6));
}

TEST_F(CommunicationTcpClient, LeKeepAliveParleAuServeurApresUneMinuteDeSilence) {
  Connecter();
  Calmer();
  for (const bool KeepAlive : {false, true}) {
    Client.DefinirKeepSocketTcpAlive(KeepAlive);
    const size_t Avant = std::count(Serveur.Codes.begin(), Serveur.Codes.end(), 0u);
    // One second more than the delay leaves time for one keep-alive but not for a second, so the
    // count must be exactly 1. Without the option the same silence must bring no message of code
    // 0.
    Boucle.PomperEtAttendre([] { return false; }, DelaiKeepAliveMs + 1000);
    const size_t Apres = std::count(Serveur.Codes.begin(), Serveur.Codes.end(), 0u);
    EXPECT_EQ(Apres - Avant, KeepAlive ? 1u : 0u) << KeepAlive;
  }
}

// The default answer delay comes from the settings store, within its bounds.
TEST(CommunicationTcpClientReglage, LeDelaiParDefautVientDuReglage) {
  TReglagesTemporaires Reglages;
  using V = plateforme::TypeValeurReglage;
  using N = plateforme::TypeNiveauReglages;
  struct Cas {
    const char* Nom;
    std::optional<V> Machine;
    std::optional<V> Utilisateur;
    uint32_t Attendu;
  };
  // The machine's value wins over the user's: 5000, not 7000. A value that is zero, negative, one
  // past the maximum or stored as text gives the built-in delay and is neither clipped nor
  // converted.
  const Cas Table[] = {
      {"aucun", {}, {}, DelaiReponseParDefautMs},
      {"machine", V::Entier(5000), V::Entier(7000), 5000},
      {"utilisateur a defaut de machine", {}, V::Entier(7000), 7000},
      {"nul", V::Entier(0), {}, DelaiReponseParDefautMs},
      {"negatif", V::Entier(-1), {}, DelaiReponseParDefautMs},
      {"trop grand", V::Entier(static_cast<int32_t>(DelaiReponseMaximalMs) + 1), {}, DelaiReponseParDefautMs},
      {"texte", V::Chaine("5000"), {}, DelaiReponseParDefautMs},
  };
  plateforme::TBoucleFactice Boucle;
  for (const Cas& C : Table) {
    // Both levels are cleared before each row, or a value written by an earlier row would still be
    // read by the next one.
    for (const N Niveau : {N::Machine, N::Utilisateur}) plateforme::SupprimerCleReglage(Niveau, CheminReglagesReseau);
    if (C.Machine) plateforme::EcrireValeurReglage(N::Machine, CheminReglagesReseau, NomReglageDelaiReponse, *C.Machine);
    if (C.Utilisateur)
      plateforme::EcrireValeurReglage(N::Utilisateur, CheminReglagesReseau, NomReglageDelaiReponse, *C.Utilisateur);
    // The setting is read when the client is built, so the values are written first and each row
    // needs a new client.
    TCommunicationTcpClient Client(Boucle);
    EXPECT_EQ(Client.DelaiReponseParDefaut, C.Attendu) << C.Nom;
  }
}

}  // namespace

}  // namespace essai_communication_tcp_client
