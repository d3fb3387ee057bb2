// kycontroleur as a real process: the users it is given, its listening line, its stop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/platform/DossierTemporaire.h"
#include "tests/tools/ProcessusEssai.h"

namespace {

const std::string Programme = KY_PROGRAMME_CONTROLEUR;

TEST(Kycontroleur, AddsAUserFromStandardInputThenListensOnAFreePortAndStopsOnSigterm) {
  TDossierTemporaire Dossier;
  const std::string Fichier = Dossier.Chemin() + "/utilisateurs";
  {
    TProcessusEssai Ajout(Programme, {"--utilisateurs", Fichier, "--ajouter-utilisateur", "SPR", "admin",
                                      "--administrateur"},
                          "Passe-Secret\n");
    ASSERT_EQ(Ajout.Attendre(), 0) << Ajout.Erreur();
  }
  std::stringstream Texte;
  Texte << std::ifstream(Fichier).rdbuf();
  EXPECT_NE(Texte.str().find("utilisateur\t1\tSPR\tadmin\t1"), std::string::npos) << Texte.str();
  EXPECT_EQ(Texte.str().find("Passe"), std::string::npos);

  TProcessusEssai Controleur(Programme, {"--utilisateurs", Fichier, "--port-tcp", "0", "--port-udp", "0"});
  const auto Tcp = Controleur.AttendreLigne("ecoute tcp ");
  ASSERT_TRUE(Tcp) << Controleur.Erreur();
  EXPECT_GT(std::stoi(*Tcp), 0);
  ASSERT_TRUE(Controleur.AttendreLigne("ecoute udp ")) << Controleur.Sortie();
  Controleur.Signaler(SIGTERM);
  EXPECT_EQ(Controleur.Attendre(5), 0) << Controleur.Erreur();
}

TEST(Kycontroleur, RefusesAUsersFileOthersMayRead) {
  TDossierTemporaire Dossier;
  const std::string Fichier = Dossier.Chemin() + "/utilisateurs";
  std::ofstream(Fichier) << "groupe\t1\t0\tAdministration\n";
  chmod(Fichier.c_str(), 0644);
  TProcessusEssai Controleur(Programme, {"--utilisateurs", Fichier, "--port-tcp", "0", "--port-udp", "-"});
  EXPECT_EQ(Controleur.Attendre(), 1);
  EXPECT_NE(Controleur.Erreur().find("0600"), std::string::npos) << Controleur.Erreur();
  EXPECT_EQ(Controleur.Sortie(), "");
}

}  // namespace
