/*
 * Checks which folders and files the platform code names for state, data, settings and traces as
 * the sources of a path vary. The first two tests clear the variables they depend on, then add
 * sources from weakest to strongest, so each expectation shows the newest one beating those still
 * set. TEnvironnement restores the variables, but a folder given to a DefinirRepertoire function
 * outlives the test's objects, so the test withdraws it itself with an empty string.
 */
#include "platform/Emplacements.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"

namespace {

TEST(Emplacements, RepertoireEtatDansLOrdre) {
  TEnvironnement Environnement;
  // Values inherited from the run would win over the home folder tested first, so they are removed
  // before anything is asked.
  Environnement.Definir("KY_ETAT", nullptr);
  Environnement.Definir("STATE_DIRECTORY", nullptr);
  Environnement.Definir("XDG_STATE_HOME", nullptr);
  TDossierTemporaire Maison;  // a home folder that exists: a missing one is not used
  Environnement.Definir("HOME", Maison.Chemin().c_str());
  EXPECT_EQ(plateforme::RepertoireEtat(), Maison / ".local/state/kyserveur/");
  Environnement.Definir("XDG_STATE_HOME", "/srv/etat");
  EXPECT_EQ(plateforme::RepertoireEtat(), "/srv/etat/kyserveur/");
  // systemd hands a service its state folders separated by colons: the first is ours.
  Environnement.Definir("STATE_DIRECTORY", "/var/lib/kyserveur:/var/lib/autre");
  EXPECT_EQ(plateforme::RepertoireEtat(), "/var/lib/kyserveur/");
  // A folder set by the program beats STATE_DIRECTORY, and the missing final slash is added.
  plateforme::DefinirRepertoireEtat("/opt/ky/etat");
  EXPECT_EQ(plateforme::RepertoireEtat(), "/opt/ky/etat/");
  // KY_ETAT beats even the folder set by the program. It already ends in a slash, which is not
  // doubled.
  Environnement.Definir("KY_ETAT", "/tmp/etat-essai/");
  EXPECT_EQ(plateforme::RepertoireEtat(), "/tmp/etat-essai/");
  // The empty string withdraws /opt/ky/etat. With KY_ETAT gone too, STATE_DIRECTORY, still set
  // from above, decides again.
  plateforme::DefinirRepertoireEtat("");
  Environnement.Definir("KY_ETAT", nullptr);
  EXPECT_EQ(plateforme::RepertoireEtat(), "/var/lib/kyserveur/");
}

TEST(Emplacements, RepertoireDonneesDansLOrdre) {
  TEnvironnement Environnement;
  Environnement.Definir("KY_DONNEES", nullptr);
  Environnement.Definir("XDG_DATA_HOME", nullptr);
  TDossierTemporaire Maison;
  Environnement.Definir("HOME", Maison.Chemin().c_str());
  EXPECT_EQ(plateforme::RepertoireDonnees(), Maison / ".local/share/kyserveur/");
  Environnement.Definir("XDG_DATA_HOME", "/srv/donnees");
  EXPECT_EQ(plateforme::RepertoireDonnees(), "/srv/donnees/kyserveur/");
  plateforme::DefinirRepertoireDonnees("/opt/ky/html");
  EXPECT_EQ(plateforme::RepertoireDonnees(), "/opt/ky/html/");
  Environnement.Definir("KY_DONNEES", "/tmp/donnees-essai");
  EXPECT_EQ(plateforme::RepertoireDonnees(), "/tmp/donnees-essai/");
  plateforme::DefinirRepertoireDonnees("");
  Environnement.Definir("KY_DONNEES", nullptr);
  // With no variable left and a home that does not exist, the answer is the machine's folder.
  Environnement.Definir("HOME", "/nonexistent");
  Environnement.Definir("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(plateforme::RepertoireDonnees(), "/var/lib/kyserveur/");
}

// A service account's home folder that does not exist, or is no folder, gives the machine's places
// rather than places under it that nothing can create; a real home gives the XDG places.
TEST(Emplacements, UnCompteDeServiceSansMaisonPrendLesDossiersDeLaMachine) {
  TEnvironnement Environnement;
  for (const char* Nom : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "LOGS_DIRECTORY", "KY_REGLAGES",
                          "KY_REGLAGES_MACHINE", "KY_REGLAGES_UTILISATEUR", "KY_TRACES"})
    Environnement.Definir(Nom, nullptr);
  TDossierTemporaire Dossier;
  EcrireFichierEssai(Dossier / "fichier", "");
  // The machine's folder is shared between accounts, so the file name carries the user number:
  // 1000 gives Utilisateur-1000.reglages.
  const std::string Machine = "/var/lib/kyserveur/Utilisateur-" + std::to_string(getuid()) + ".reglages";
  struct Cas {
    std::string Maison;
    std::string Reglages;
    std::string Traces;
  };
  const Cas Table[] = {
      {Dossier / "absente", Machine, "/var/log/kyserveur/"},
      {Dossier / "fichier", Machine, "/var/log/kyserveur/"},
      {Dossier.Chemin(), Dossier / ".config/kyserveur/Utilisateur.reglages",
       Dossier / ".local/state/kyserveur/"},
  };
  for (const Cas& C : Table) {
    Environnement.Definir("HOME", C.Maison.c_str());
    EXPECT_EQ(plateforme::FichierReglagesUtilisateur(), C.Reglages) << C.Maison;
    EXPECT_EQ(plateforme::RepertoireTraces(), C.Traces) << C.Maison;
  }
  // Folders named outright still win over a missing home.
  Environnement.Definir("HOME", (Dossier / "absente").c_str());
  Environnement.Definir("XDG_CONFIG_HOME", Dossier.Chemin().c_str());
  // The first folder of the list is used as it stands, with only a slash added, whereas kyserveur
  // is appended under XDG_CONFIG_HOME.
  Environnement.Definir("LOGS_DIRECTORY", "/var/log/service:/autre");
  EXPECT_EQ(plateforme::FichierReglagesUtilisateur(), Dossier / "kyserveur/Utilisateur.reglages");
  EXPECT_EQ(plateforme::RepertoireTraces(), "/var/log/service/");
}

}  // namespace
