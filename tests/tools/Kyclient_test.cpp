// kyclient as a real process, against kycontroleur (which also answers clients directly).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/DossierTemporaire.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"
#include "tools/client/OutilsClient.h"

namespace {

// Runs the controller and the client as child processes, then checks the client's option, request
// and line functions by direct calls. In the process test, one controller run adds an
// administrator to a users file, a second serves that file, and client runs are judged by exit
// code and output. The order matters there: the wrong password starts a delay for that user, and
// the controller is stopped before the last two runs.
const std::string Controleur = KY_PROGRAMME_CONTROLEUR;
const std::string Client = KY_PROGRAMME_CLIENT;

// The client exits with 0 when the command ran, 2 when the login is refused, 3 when nothing
// listens, and 64 when its arguments or credentials file are refused before any login.
TEST(Kyclient, LogsInWithCredentialsFromStandardInputAndTellsARefusalAndNoConnectionByItsExitCode) {
  TDossierTemporaire Dossier;
  const std::string Fichier = Dossier.Chemin() + "/utilisateurs";
  {
    TProcessusEssai Ajout(Controleur, {"--utilisateurs", Fichier, "--ajouter-utilisateur", "ADM", "admin",
                                       "--administrateur"},
                          "s3cret\n");
    ASSERT_EQ(Ajout.Attendre(), 0) << Ajout.Erreur();
  }
  // Port 0 lets the system choose a free port. Waiting for the line that tells it also ensures
  // that the controller listens before a client connects.
  TProcessusEssai Serveur(Controleur, {"--utilisateurs", Fichier, "--port-tcp", "0", "--port-udp", "-"});
  const auto Port = Serveur.AttendreLigne("ecoute tcp ");
  ASSERT_TRUE(Port) << Serveur.Erreur();
  const std::string Adresse = "127.0.0.1:" + *Port;

  TProcessusEssai Bon(Client, {"--serveur", Adresse, "--identifiants", "-", "utilisateurs"}, "ADM\nadmin\ns3cret\n");
  EXPECT_EQ(Bon.Attendre(), 0) << Bon.Erreur();
  EXPECT_EQ(Bon.Sortie(), "login 0 0\nutilisateur 1 ADM admin administrateur mot-de-passe\n");

  TProcessusEssai Faux(Client, {"--serveur", Adresse, "--identifiants", "-", "utilisateurs"}, "ADM\nadmin\nfaux\n");
  EXPECT_EQ(Faux.Attendre(), 2);
  // The controller checks this user's next password a second later, which scripts read.
  EXPECT_EQ(Faux.Sortie(), "login 6 3\nattente 1\n");
  // People read the reason in words, scripts its numbers in brackets.
  EXPECT_NE(Faux.Erreur().find("connexion refus\xC3\xA9" "e : mot de passe incorrect ; le contr\xC3\xB4leur v\xC3\xA9rifiera "
                               "le prochain mot de passe de cet utilisateur dans 1 s [6 3]"),
            std::string::npos)
      << Faux.Erreur();

  // A credentials file others may read is not used.
  const std::string Identifiants = Dossier.Chemin() + "/identifiants";
  std::ofstream(Identifiants) << "ADM\nadmin\ns3cret\n";
  // The credentials are right, so the mode alone can cause the refusal.
  chmod(Identifiants.c_str(), 0644);
  TProcessusEssai Ouvert(Client, {"--serveur", Adresse, "--identifiants", Identifiants, "utilisateurs"});
  EXPECT_EQ(Ouvert.Attendre(), 64);
  EXPECT_NE(Ouvert.Erreur().find("0600"), std::string::npos) << Ouvert.Erreur();

  Serveur.Signaler(SIGTERM);
  EXPECT_EQ(Serveur.Attendre(5), 0) << Serveur.Erreur();
  TProcessusEssai Seul(Client, {"--serveur", Adresse, "--identifiants", "-", "utilisateurs"}, "ADM\nadmin\ns3cret\n");
  EXPECT_EQ(Seul.Attendre(), 3);
  // The literal is split because a hex escape takes every hex digit that follows it, and the c of
  // coute is one.
  EXPECT_NE(Seul.Erreur().find("aucun serveur n'\xC3\xA9" "coute \xC3\xA0 " + Adresse + " [10061]"), std::string::npos)
      << Seul.Erreur();
  // A command it cannot run is refused before any connection.
  TProcessusEssai Mauvais(Client, {"--serveur", Adresse, "--identifiants", "-", "creer-utilisateur", "QUATRE"},
                          "ADM\nadmin\ns3cret\n");
  // The controller is stopped by now, so an attempt to connect would have ended with 3 instead of
  // 64.
  EXPECT_EQ(Mauvais.Attendre(), 64);
  EXPECT_EQ(Mauvais.Sortie(), "");
}

TEST(Kyclient, ListensLinesNameTheOperationTableIdentifierAndSize) {
  // One byte of operation, four of table and four of identifier, low byte first (0x2A is 42), then
  // the data: 11 bytes less 9 leave the size 2.
  const uint8_t Ordre[] = {1, 7, 0, 0, 0, 0x2A, 0, 0, 0, 0xAA, 0xBB};
  EXPECT_EQ(LigneOrdreModif(Ordre), "modif 1 7 42 2");
  EXPECT_EQ(LigneOrdreModifUtil(std::span<const uint8_t>(Ordre, 9)), "modif-utilisateurs 1 7 42 0");
  // Four bytes are fewer than the nine that come before the data, so the line gives the length
  // received instead of the fields.
  EXPECT_EQ(LigneOrdreModif(std::span<const uint8_t>(Ordre, 4)), "modif invalide 4");
  EXPECT_EQ(LigneParametreRelaye(0x80010203, -1, std::span<const uint8_t>(Ordre + 9, 2)), "parametre 0x80010203 -1 AABB");
}

// The server is given by its address or searched by its planning's name, never both.
TEST(Kyclient, TheServerIsGivenOrSearchedForAndASearchMatchesTheAnnouncedPlanning) {
  // An empty name is refused like a missing one, and so are port 0 and port 70000, which is past
  // 65535.
  const struct {
    std::vector<std::string> Arguments;
    bool Accepte;
  } Cas[] = {
      {{"--serveur", "127.0.0.1:9", "--identifiants", "-", "utilisateurs"}, true},
      {{"--chercher", "planning", "--identifiants", "-", "utilisateurs"}, true},
      {{"--chercher", "planning", "--port-udp", "49101", "--identifiants", "-", "utilisateurs"}, true},
      {{"--serveur", "127.0.0.1:9", "--chercher", "planning", "--identifiants", "-", "utilisateurs"}, false},
      {{"--identifiants", "-", "utilisateurs"}, false},
      {{"--chercher", "", "--identifiants", "-", "utilisateurs"}, false},
      {{"--chercher", "planning", "--port-udp", "0", "--identifiants", "-", "utilisateurs"}, false},
      {{"--chercher", "planning", "--port-udp", "70000", "--identifiants", "-", "utilisateurs"}, false},
  };
  for (const auto& C : Cas) {
    TOptionsClient Options;
    std::string Erreur;
    EXPECT_EQ(AnalyserOptionsClient(C.Arguments, Options, Erreur), C.Accepte) << testing::PrintToString(C.Arguments);
    EXPECT_EQ(Erreur.empty(), C.Accepte) << Erreur;
  }
  TOptionsClient Defaut;
  EXPECT_EQ(Defaut.PortUdp, "49100");

  // The name may leave out the .SMP ending but is otherwise matched whole, so plan does not find
  // planning.SMP; an empty name does not match even an empty announcement.
  EXPECT_TRUE(PlanningCherche("planning.SMP", "planning"));
  EXPECT_TRUE(PlanningCherche("planning.SMP", "planning.SMP"));
  EXPECT_FALSE(PlanningCherche("planning.SMP", "plan"));
  EXPECT_FALSE(PlanningCherche("planning2.SMP", "planning"));
  EXPECT_FALSE(PlanningCherche("", ""));
}

TEST(Kyclient, TheProbesPeriodIsPositiveMilliseconds) {
  const struct {
    std::vector<std::string> Periode;
    bool Accepte;
    int PeriodeMs;
  } Cas[] = {
      {{}, true, 100},
      {{"--periode", "250"}, true, 250},
      {{"--periode", "0"}, false, 0},
      {{"--periode", "-5"}, false, 0},
      {{"--periode"}, false, 0},
  };
  for (const auto& c : Cas) {
    std::vector<std::string> Arguments{"--serveur", "127.0.0.1:1", "--identifiants", "-", "sonder", "0x80070100"};
    // The period comes after the command and its argument and must still be taken as an option:
    // Arguments keeps the code alone.
    Arguments.insert(Arguments.end(), c.Periode.begin(), c.Periode.end());
    TOptionsClient Options;
    std::string Erreur;
    EXPECT_EQ(AnalyserOptionsClient(Arguments, Options, Erreur), c.Accepte) << Erreur;
    if (c.Accepte) {
      EXPECT_EQ(Options.PeriodeMs, c.PeriodeMs);
      EXPECT_EQ(Options.Commande, "sonder");
      EXPECT_EQ(Options.Arguments, std::vector<std::string>{"0x80070100"});
    }
  }
}

}  // namespace

namespace {

// A stream's lines: CODE [VALUE [DATA-HEX|-]], comments and blank lines skipped; one line that is no
// request refuses the whole stream, naming the line.
TEST(Kyclient, AStreamIsReadWholeOrRefusedAtItsFirstBadLine) {
  std::string Erreur;
  // Six lines give four requests. Leading spaces and the carriage return are dropped, a lone -
  // means no data, and a code alone, such as 7, takes the value 0.
  const auto Lues = LireRequetesFlux("0x80070100 0 409C0000\n# a note\n\n  0x80070300 16 -\r\n7\n2 -1\n", Erreur);
  ASSERT_TRUE(Lues) << Erreur;
  ASSERT_EQ(Lues->size(), 4u);
  EXPECT_EQ((*Lues)[0].Code, 0x80070100u);
  EXPECT_EQ((*Lues)[0].Donnees, (std::vector<uint8_t>{0x40, 0x9C, 0, 0}));
  EXPECT_EQ((*Lues)[1].Code, 0x80070300u);
  EXPECT_EQ((*Lues)[1].Valeur, 16);
  EXPECT_TRUE((*Lues)[1].Donnees.empty());
  EXPECT_EQ((*Lues)[2].Code, 7u);
  EXPECT_EQ((*Lues)[2].Valeur, 0);
  EXPECT_EQ((*Lues)[3].Valeur, -1);
  EXPECT_TRUE(LireRequetesFlux("", Erreur)->empty());

  const struct {
    const char* Texte;
    const char* Ligne;  // the line named
  } Mauvais[] = {
      {"0x80070100 0 4G\n", "ligne 1 "},        {"1\n0x80070100 x\n", "ligne 2 "},   {"1 2 3 4\n", "ligne 1 "},
      {"-5\n", "ligne 1 "},                     {"1 0 ABC\n", "ligne 1 "},            {"0x1FFFFFFFF\n", "ligne 1 "},
      {"1 0 -\n\n2 0 0x12\n", "ligne 3 "},
  };
  for (const auto& M : Mauvais) {
    // Cleared so that the message of an earlier row cannot pass for this one's.
    Erreur.clear();
    EXPECT_FALSE(LireRequetesFlux(M.Texte, Erreur)) << M.Texte;
    EXPECT_NE(Erreur.find(M.Ligne), std::string::npos) << Erreur;
  }
}

}  // namespace

namespace {

// A version line: the four numbers, then the text as it came, a control character in it shown as
// "?" so that a server cannot make a line of its own.
TEST(Kyclient, AVersionLineKeepsToOneLine) {
  EXPECT_EQ(LigneVersion("version", TypeVersion{"CORVALA", 5, 0, 6, 1}), "version 5.0.6.1 CORVALA");
  // Left as it came, the line break would let this text print "login 0 0" on a line of its own,
  // just like an accepted login. 0x7F is replaced too, while 0xE9 passes unchanged.
  EXPECT_EQ(LigneVersion("version-hote", TypeVersion{"a\nlogin 0 0\x7F\xE9", 1, 2, 3, 4}),
            "version-hote 1.2.3.4 a?login 0 0?\xE9");
}

}  // namespace
