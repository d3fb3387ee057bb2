/*
 * Feeds argument lists to the server's command-line parser and checks what comes out, either
 * filled options or a refusal with a message. The tests go through one small wrapper returning an
 * optional, so a value present means the line was accepted. Most cases sit in tables walked by a
 * loop, where a new case is one more row. Accepted lines are compared field by field; refused ones
 * are checked for an absent result and a non-empty message.
 */
#include "server/OptionsServeur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Lets a test write its arguments as a braced list. An empty optional means the line was refused,
// with the reason left in Erreur.
std::optional<TypeOptionsServeur> Analyser(std::vector<std::string> Arguments, std::string& Erreur) {
  return AnalyserOptionsServeur(Arguments, Erreur);
}

TEST(OptionsServeur, LignesAcceptees) {
  std::string Erreur;
  // Mixes the two spellings of an option, value in the next argument or after "=", so both must
  // parse side by side with a positional profile.
  auto O = Analyser({"PLANNING", "--daemon", "--base=/srv/b.SMP", "--controleur", "ctl.lan:2001",
                     "--recherche-udp", "0", "--reglages", "/etc/ky", "--traces=/var/log/ky",
                     "--identifiants", "/etc/ky/id", "--port-udp=49101", "--adresse-ecoute", "127.0.0.1",
                     "--attente-controleur", "0"},
                    Erreur);
  // Stops the test on a refusal, since the lines below dereference the optional.
  ASSERT_TRUE(O.has_value()) << Erreur;
  EXPECT_EQ(O->Commande, TypeCommandeServeur::CS_Servir);
  EXPECT_TRUE(O->ModeService);
  EXPECT_EQ(O->Profil, "PLANNING");
  EXPECT_EQ(O->Base, "/srv/b.SMP");
  // The single value "ctl.lan:2001" is cut at its colon into a name and a numeric port.
  EXPECT_EQ(O->AdresseControleur, "ctl.lan");
  EXPECT_EQ(O->PortControleur, 2001);
  EXPECT_EQ(O->RechercheUdp, false);
  EXPECT_EQ(O->Reglages, "/etc/ky");
  EXPECT_EQ(O->Traces, "/var/log/ky");
  EXPECT_EQ(O->Identifiants, "/etc/ky/id");
  EXPECT_EQ(O->PortUdp, 49101);
  EXPECT_EQ(O->AdresseEcoute, "127.0.0.1");
  // An explicit 0 is kept as given; the next line shows that leaving the option out gives the
  // default instead.
  EXPECT_EQ(O->AttenteControleurS, 0u);
  EXPECT_EQ(Analyser({"--daemon", "P"}, Erreur)->AttenteControleurS, AttenteControleurParDefautS);

  const struct {
    std::vector<std::string> Arguments;
    TypeCommandeServeur Commande;
    bool Service;
    const char* Profil;
    // Empty when no controller is given; an IPv6 address comes back without its brackets, so
    // "[::1]:9" gives "::1".
    const char* Adresse;
  } Cas[] = {
      {{}, TypeCommandeServeur::CS_Servir, false, "", ""},
      {{"/SVC", "--profil", "P 1"}, TypeCommandeServeur::CS_Servir, true, "P 1", ""},
      {{"-svc"}, TypeCommandeServeur::CS_Servir, true, "", ""},
      {{"--controleur", "[::1]:9"}, TypeCommandeServeur::CS_Servir, false, "", "::1"},
      {{"--controleur", "10.0.0.1"}, TypeCommandeServeur::CS_Servir, false, "", "10.0.0.1"},
      {{"--version"}, TypeCommandeServeur::CS_Version, false, "", ""},
      {{"--aide"}, TypeCommandeServeur::CS_Aide, false, "", ""},
      {{"--unite-systemd", "--profil", "a\"b$c%d"}, TypeCommandeServeur::CS_UniteSystemd, false, "a\"b$c%d", ""},
      // Without a profile: the template unit, whose instance is the planning.
      {{"--unite-systemd", "--controleur", "10.0.0.1"}, TypeCommandeServeur::CS_UniteSystemd, false, "", "10.0.0.1"},
      {{"--ecrire-identifiants", "/tmp/id"}, TypeCommandeServeur::CS_EcrireIdentifiants, false, "", ""},
      {{"--creer-base", "/tmp/planning"}, TypeCommandeServeur::CS_CreerBase, false, "", ""},
  };
  for (const auto& C : Cas) {
    auto Lues = Analyser(C.Arguments, Erreur);
    ASSERT_TRUE(Lues.has_value()) << testing::PrintToString(C.Arguments) << ": " << Erreur;
    EXPECT_EQ(Lues->Commande, C.Commande);
    EXPECT_EQ(Lues->ModeService, C.Service);
    EXPECT_EQ(Lues->Profil, C.Profil);
    EXPECT_EQ(Lues->AdresseControleur, C.Adresse);
  }
}

// --verifier and --reparer take their base, and may come with what a base's opening reads (the
// settings' and traces' folders).
TEST(OptionsServeur, VerificationEtReparation) {
  const struct {
    std::vector<std::string> Arguments;
    TypeCommandeServeur Commande;
    // Compared exactly as typed: "/srv/planning" is expected back with no extension added.
    const char* Base;
  } Cas[] = {
      {{"--verifier", "/srv/planning.SMP"}, TypeCommandeServeur::CS_VerifierBase, "/srv/planning.SMP"},
      {{"--reparer=/srv/planning"}, TypeCommandeServeur::CS_ReparerBase, "/srv/planning"},
      {{"--reglages", "/etc/ky", "--verifier", "b", "--traces", "/tmp/t"}, TypeCommandeServeur::CS_VerifierBase, "b"},
      {{"--reparer", "-b"}, TypeCommandeServeur::CS_ReparerBase, "-b"},  // the value, whatever it looks like
  };
  for (const auto& C : Cas) {
    std::string Erreur;
    const auto Lues = Analyser(C.Arguments, Erreur);
    ASSERT_TRUE(Lues.has_value()) << testing::PrintToString(C.Arguments) << ": " << Erreur;
    EXPECT_EQ(Lues->Commande, C.Commande);
    EXPECT_EQ(Lues->Base, C.Base);
    EXPECT_FALSE(Lues->ModeService);
  }
}

TEST(OptionsServeur, Console) {
  const struct {
    std::vector<std::string> Arguments;
    // False when the line must be refused; Profil is then not compared.
    bool Acceptee;
    const char* Profil;
  } Cas[] = {
      {{"--console"}, true, ""},  // the planning chosen on screen
      {{"--console", "--profil", "Demo"}, true, "Demo"},
      {{"Demo", "--console"}, true, "Demo"},  // the launcher's form: the profile positional
      {{"--console", "--identifiants", "/tmp/id", "--controleur", "127.0.0.1:9"}, true, ""},
      {{"--console", "--daemon"}, false, ""},  // nobody sits at a service's windows
      {{"-svc", "--console", "Demo"}, false, ""},
      {{"--console", "/svc"}, false, ""},
      {{"--console=1"}, false, ""},
      {{"--console", "--galerie", "/tmp/g"}, true, ""},
      {{"--galerie=/tmp/g", "--console", "Demo"}, true, "Demo"},
      {{"--galerie", "/tmp/g"}, false, ""},  // the pictures are the console's windows
      {{"--console", "--galerie"}, false, ""},
      {{"--console", "--galerie", "/tmp/g", "--version"}, false, ""},
  };
  for (const auto& C : Cas) {
    std::string Erreur;
    const auto Lues = Analyser(C.Arguments, Erreur);
    ASSERT_EQ(Lues.has_value(), C.Acceptee) << testing::PrintToString(C.Arguments) << ": " << Erreur;
    // A refused line has no options to read, so the loop checks the message and moves on before
    // the dereferences below.
    if (!Lues) {
      EXPECT_FALSE(Erreur.empty());
      continue;
    }
    EXPECT_TRUE(Lues->Console);
    EXPECT_FALSE(Lues->ModeService);
    EXPECT_EQ(Lues->Profil, C.Profil);
    // Works out from the row itself whether a gallery folder is expected. The "=" form is looked
    // for in the first argument only, so a row using it must put it first, and front() needs a row
    // that is not empty. For {"--galerie=/tmp/g", "--console", "Demo"} the search finds nothing,
    // the prefix matches at position 0, and "/tmp/g" is expected.
    const bool AvecGalerie = std::find(C.Arguments.begin(), C.Arguments.end(), "--galerie") != C.Arguments.end() ||
                             C.Arguments.front().rfind("--galerie=", 0) == 0;
    EXPECT_EQ(Lues->Galerie, AvecGalerie ? "/tmp/g" : "");
  }
  std::string Erreur;
  EXPECT_FALSE(Analyser({"Demo"}, Erreur)->Console);
  EXPECT_FALSE(Analyser({"--daemon", "--galerie", "/tmp/g"}, Erreur).has_value());  // SIGUSR1 saves there  // a bare profile stays headless
}

TEST(OptionsServeur, LignesRefusees) {
  // Ports are tried past both bounds: 0, and 70000, which is above 65535. A wait of -1 or 86401 is
  // refused, while LignesAcceptees shows 0 accepted.
  const std::vector<std::vector<std::string>> Cas = {
      {"PLANNING", "3 adminsecret"},  // the credentials never come from the command line
      {"--profil", "A", "B"},
      {"--profil"},
      {"--profil="},
      {"--base"},
      {"--controleur", "ctl:0"},
      {"--controleur", "ctl:70000"},
      {"--controleur", "ctl:x"},
      {"--controleur", ":2001"},
      {"--recherche-udp", "oui"},
      {"--port-udp", "0"},
      {"--port-udp", "udp"},
      {"--adresse-ecoute", "localhost"},  // an address, not a name to resolve
      {"--adresse-ecoute", "127.0.0.256"},
      {"--inconnue"},
      {"--daemon=1"},
      {"--daemon", "--unite-systemd"},  // a service cannot install a service
      {"--attente-controleur", "x"},
      {"--attente-controleur", "-1"},
      {"--attente-controleur", "86401"},
      {"--verifier"},
      {"--reparer="},
      {"--verifier", "a.SMP", "--reparer", "b.SMP"},  // one base, one run
      {"--verifier", "a.SMP", "--verifier", "a.SMP"},
      {"--verifier", "a.SMP", "--base", "b.SMP"},     // which base would it be
      {"--base", "b.SMP", "--reparer", "a.SMP"},
      {"--creer-base", "b.SMP", "--verifier", "a.SMP"},
      {"--reparer", "a.SMP", "--version"},
      {"--daemon", "--verifier", "a.SMP"},  // a verification serves nothing
      {"--reparer", "a.SMP", "--console"},
  };
  for (const auto& Arguments : Cas) {
    // A fresh string for each row, so that text left by an earlier refusal cannot satisfy the
    // check on the message.
    std::string Erreur;
    EXPECT_FALSE(Analyser(Arguments, Erreur).has_value()) << testing::PrintToString(Arguments);
    EXPECT_FALSE(Erreur.empty());
  }
}

}  // namespace
