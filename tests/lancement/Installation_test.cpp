// `make install` as a Debian administrator meets it: the build installed under a DESTDIR (once for
// the program, by `cmake --install`, which the Makefile's target runs), then the installed programs
// run from there, with no way back to the build: their language files found from their own folder,
// a base made and verified, the daemon serving a planning of the stand-in controller to the
// installed client, and the systemd files naming the installed program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/DossierTemporaire.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/PlanningEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace {

namespace fs = std::filesystem;
using namespace planning_essai;

const std::string Prefixe = KY_PREFIXE_INSTALLATION;

std::string Lire(const fs::path& Chemin) {
  std::ifstream Flux(Chemin, std::ios::binary);
  std::stringstream Texte;
  Texte << Flux.rdbuf();
  return Texte.str();
}

// The installation, made once for the program into a folder of its own.
class Installation : public TPlanningServiEssai {
 public:
  static void SetUpTestSuite() {
    Destination = std::make_unique<TDossierTemporaire>();
    TEnvironnement Environnement;
    Environnement.Definir("DESTDIR", Destination->Chemin().c_str());
    TProcessusEssai Installer(KY_PROGRAMME_CMAKE, {"--install", KY_CONSTRUCTION});
    Statut = Installer.Attendre(Patience);
    Sortie = Installer.Sortie() + Installer.Erreur();
  }
  static void TearDownTestSuite() { Destination.reset(); }

 protected:
  Installation() {
    BaseUnite = true;
    ProgrammeControleur = Installe("bin/kycontroleur");
    ProgrammeServeur = Installe("bin/kyserveur");
    ProgrammeClient = Installe("bin/kyclient");
    ProgrammeBaseDemo = Installe("bin/kybasedemo");
  }
  void SetUp() override {
    ASSERT_EQ(Statut, 0) << Sortie;
    // Nothing may lead an installed program back to the build.
    Environnement.Definir("KY_LANGUES", nullptr);
    TPlanningServiEssai::SetUp();
  }

  // A path of the installed tree, under the destination.
  static std::string Installe(const std::string& Relatif) { return Destination->Chemin() + Prefixe + "/" + Relatif; }

  static std::unique_ptr<TDossierTemporaire> Destination;
  static int Statut;
  static std::string Sortie;
};
std::unique_ptr<TDossierTemporaire> Installation::Destination;
int Installation::Statut = -1;
std::string Installation::Sortie;

TEST_F(Installation, LesProgrammesInstallesServentDepuisLeurDossier) {
  // Every program every account may run, answering as the build's does: its usage in French, from
  // the language files of the installed tree, and its version.
  const struct {
    const char* Nom;
    std::string Construit;
  } Programmes[] = {{"kyserveur", KY_PROGRAMME_SERVEUR},
                    {"kycontroleur", KY_PROGRAMME_CONTROLEUR},
                    {"kyclient", KY_PROGRAMME_CLIENT},
                    {"kybasedemo", KY_PROGRAMME_BASEDEMO}};
  for (const auto& P : Programmes) {
    const std::string Programme = Installe(std::string("bin/") + P.Nom);
    struct stat Etat {};
    ASSERT_EQ(stat(Programme.c_str(), &Etat), 0) << P.Nom;
    EXPECT_EQ(Etat.st_mode & 0777, 0755u) << P.Nom;
    for (const char* Option : {"--help", "--version"}) {
      TProcessusEssai Installe(Programme, {Option}), Construit(P.Construit, {Option});
      EXPECT_EQ(Installe.Attendre(Patience), 0) << Installe.Erreur();
      EXPECT_EQ(Construit.Attendre(Patience), 0) << Construit.Erreur();
      EXPECT_EQ(Installe.Sortie(), Construit.Sortie()) << P.Nom << " " << Option;
    }
    TProcessusEssai Aide(Programme, {"--help"});
    EXPECT_EQ(Aide.Attendre(Patience), 0);
    EXPECT_EQ(Aide.Sortie().rfind("usage : ", 0), 0u) << P.Nom << ": " << Aide.Sortie();
  }
  for (const char* Fichier : {"share/kyserveur/Config.lng", "share/kyserveur/fr.chaines", "share/doc/kyserveur/README.md",
                              "lib/systemd/system/kyserveur@.service", "lib/sysusers.d/kyserveur.conf",
                              "lib/tmpfiles.d/kyserveur.conf"}) {
    struct stat Etat {};
    ASSERT_EQ(stat(Installe(Fichier).c_str(), &Etat), 0) << Fichier;
    EXPECT_EQ(Etat.st_mode & 0777, 0644u) << Fichier;
  }

  // A base made and verified by the installed programs.
  const std::string Base = Dossier / "verifiee.SMP";
  TProcessusEssai Creation(ProgrammeBaseDemo, {"--sortie", Base, "--taille", "unite"});
  ASSERT_EQ(Creation.Attendre(Patience), 0) << Creation.Erreur();
  TProcessusEssai Verification(ProgrammeServeur, {"--verifier", Base});
  EXPECT_EQ(Verification.Attendre(Patience), 0) << Verification.Sortie() << Verification.Erreur();
  EXPECT_FALSE(Verification.Sortie().empty());

  // The daemon serves (the fixture waited for its "serving" state), and the installed client is
  // served by it.
  auto Profils = Lancer(Modification, {"profils"});
  EXPECT_EQ(Profils->Attendre(Patience), 0) << Profils->Sortie() << Profils->Erreur();
  EXPECT_NE(Profils->Sortie().find("\nprofil 1 " + PortPlanning + " PLANNING\n"), std::string::npos) << Profils->Sortie();
}

// The unit installed is the template the installed program prints; both, and the unit of one planning,
// run the installed program, and systemd accepts them as they will run (where systemd is present).
TEST_F(Installation, LesUnitesNommentLeProgrammeInstalle) {
  const std::string Modele = Lire(Installe("lib/systemd/system/kyserveur@.service"));
  TProcessusEssai Imprime(ProgrammeServeur, {"--unite-systemd"});
  EXPECT_EQ(Imprime.Attendre(Patience), 0) << Imprime.Erreur();
  EXPECT_EQ(Imprime.Sortie(), Modele);
  TProcessusEssai Planning(ProgrammeServeur, {"--unite-systemd", "--profil", "PLANNING", "--controleur",
                                              "127.0.0.1:" + PortControleur});
  EXPECT_EQ(Planning.Attendre(Patience), 0) << Planning.Erreur();

  const std::string Programme = Prefixe + "/bin/kyserveur";
  const std::string Execution = "ExecStart=\"" + Programme + "\" --daemon --profil ";
  EXPECT_NE(Modele.find(Execution + "\"%I\" --controleur \"${KY_CONTROLEUR}\" --recherche-udp 0\n"),
            std::string::npos)
      << Modele;
  EXPECT_NE(Planning.Sortie().find(Execution + "\"PLANNING\" --controleur \"127.0.0.1:" + PortControleur +
                                   "\" --recherche-udp 0\n"),
            std::string::npos)
      << Planning.Sortie();

  if (access("/usr/bin/systemd-analyze", X_OK) != 0) GTEST_SKIP() << "no systemd-analyze here";
  const struct {
    std::string Nom, Texte;
  } Unites[] = {{"kyserveur@PLANNING.service", Modele}, {"planning.service", Planning.Sortie()}};
  for (const auto& U : Unites) {
    // systemd checks that the program is there: under the destination until it is installed for good.
    std::string Texte = U.Texte;
    Texte.replace(Texte.find(Programme), Programme.size(), ProgrammeServeur);
    const std::string Chemin = Dossier / U.Nom;
    std::ofstream(Chemin) << Texte;
    TProcessusEssai Verification("/usr/bin/systemd-analyze", {"verify", Chemin});
    EXPECT_EQ(Verification.Attendre(Patience), 0) << U.Nom << ": " << Verification.Sortie() << Verification.Erreur();
  }
}

}  // namespace
