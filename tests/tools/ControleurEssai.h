// The stand-in controller as users meet it, a real process on loopback in a temporary folder of its
// own, for the tests that run the programs together and for the windows' tests that talk to it:
// six accounts, two server profiles, three groups and their assignments, and `kycontroleur` on
// port 0. Every wait is for a printed line, with bounds far above what any machine needs. The test
// program defines KY_PROGRAMME_CONTROLEUR.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace planning_essai {

const std::string Controleur = KY_PROGRAMME_CONTROLEUR;

constexpr int Patience = 60;

struct TypeCompte {
  std::string Code, Login, MotDePasse;
  bool Administrateur;
  std::string Etat = "3";  // the session asked: what the group grants
};

// Users 1 to 6 in this order. Administration (the supervisor, and the daemon's own account),
// modification, consultation; a user without password, and one whose password is locked.
const TypeCompte Superviseur{"SPR", "superviseur", "Spr-7d2q", true};
const TypeCompte CompteServeur{"INV", "serveur", "Srv-5k8w", true};
const TypeCompte Modification{"MOD", "modifieur", "Mod-3j6p", false};
const TypeCompte Consultation{"CON", "lecteur", "Con-9x4t", false, "5"};
const TypeCompte SansMotDePasse{"VID", "sansmotdepasse", "", false, "5"};
const TypeCompte Verrouille{"VER", "verrouille", "Ver-2m8b", false, "5"};

// Profile 1 "PLANNING" is the one a daemon serves; profile 2 "ANNEXE" only holds assignments.
inline constexpr int32_t ProfilPlanning = 1;
inline constexpr int32_t ProfilAnnexe = 2;

inline std::string Identifiants(const TypeCompte& C) { return C.Code + "\n" + C.Login + "\n" + C.MotDePasse + "\n"; }

class TControleurProcessusEssai : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* Nom : {"KY_REGLAGES", "KY_TRACES", "KY_ETAT"}) {
      const std::string Sous = Dossier / Nom;
      std::filesystem::create_directory(Sous);
      Environnement.Definir(Nom, Sous.c_str());
    }
    Utilisateurs = Dossier / "utilisateurs";
    // The six accounts are added by the controller once a process, into a folder kept until its
    // end, and the files it left are copied into each test's folder: each addition starts the
    // program, seconds under the sanitizers, where a test program runs all its tests in one process.
    static TDossierTemporaire Modele;
    static bool ModeleFait = false;
    const std::string UtilisateursModele = Modele / "utilisateurs";
    if (!ModeleFait) {
      for (const TypeCompte* C : {&Superviseur, &CompteServeur, &Modification, &Consultation, &SansMotDePasse, &Verrouille}) {
        std::vector<std::string> Arguments{"--utilisateurs", UtilisateursModele, "--ajouter-utilisateur", C->Code, C->Login};
        if (C->Administrateur) Arguments.push_back("--administrateur");
        TProcessusEssai Ajout(Controleur, Arguments, C->MotDePasse + "\n");
        ASSERT_EQ(Ajout.Attendre(Patience), 0) << Ajout.Erreur();
      }
      ModeleFait = true;
    }
    for (const std::string Suffixe : {"", ".verrou"})
      if (std::filesystem::exists(UtilisateursModele + Suffixe))
        std::filesystem::copy_file(UtilisateursModele + Suffixe, Utilisateurs + Suffixe);
    VerrouillerMotDePasse(Verrouille.Code);
    // The supervisor's group comes from the group's name.
    PortPlanning = PortLibre();
    PortAnnexe = PortLibre();
    std::ofstream(Utilisateurs, std::ios::app) << "profil\t1\tPLANNING\t" << PortPlanning << "\n"
                                               << "profil\t2\tANNEXE\t" << PortAnnexe << "\n"
                                               << "groupe\t1\t0\tAdministration\n"
                                               << "groupe\t2\t1\tModification\n"
                                               << "groupe\t3\t3\tConsultation\n"
                                               << "affectation\t1\t1\t1\t2\n"
                                               << "affectation\t2\t1\t2\t3\n"
                                               << "affectation\t3\t1\t3\t4\n"
                                               << "affectation\t4\t1\t3\t5\n"
                                               << "affectation\t5\t2\t2\t6\n"
                                               << "affectation\t6\t2\t1\t2\n";
    DemarrerControleur();
  }
  void TearDown() override { ArreterControleur(); }

  void DemarrerControleur() {
    std::vector<std::string> Arguments{"--utilisateurs", Utilisateurs, "--port-tcp", "0", "--port-udp", "-"};
    Arguments.insert(Arguments.end(), ArgumentsControleur.begin(), ArgumentsControleur.end());
    ProcessusControleur = std::make_unique<TProcessusEssai>(ProgrammeControleur, Arguments);
    const auto Port = ProcessusControleur->AttendreLigne("ecoute tcp ", Patience);
    ASSERT_TRUE(Port) << ProcessusControleur->Erreur();
    PortControleur = *Port;
  }
  void ArreterControleur() {
    if (!ProcessusControleur) return;
    ProcessusControleur->Signaler(SIGTERM);
    EXPECT_EQ(ProcessusControleur->Attendre(5), 0) << ProcessusControleur->Erreur();
    ProcessusControleur.reset();
  }

  // The users file's text, as the controller last wrote it.
  std::string TexteUtilisateurs() const {
    std::ifstream Fichier(Utilisateurs);
    std::stringstream Texte;
    Texte << Fichier.rdbuf();
    return Texte.str();
  }

  TDossierTemporaire Dossier;
  TEnvironnement Environnement;
  std::string Utilisateurs, PortPlanning, PortAnnexe, PortControleur;
  std::unique_ptr<TProcessusEssai> ProcessusControleur;
  // Options the controller is started with besides the users file and its ports.
  std::vector<std::string> ArgumentsControleur;
  // The controller run (the accounts are added to the users file by the build's).
  std::string ProgrammeControleur = Controleur;

 private:
  // MODIFIABLE (the sixth field) of the code's user line set to 0.
  void VerrouillerMotDePasse(const std::string& Code) {
    std::istringstream Lignes(TexteUtilisateurs());
    std::string Ligne, Resultat;
    while (std::getline(Lignes, Ligne)) {
      std::vector<std::string> Champs;
      std::stringstream Decoupe(Ligne);
      for (std::string Champ; std::getline(Decoupe, Champ, '\t');) Champs.push_back(Champ);
      if (Champs.size() > 5 && Champs[0] == "utilisateur" && Champs[2] == Code) {
        Champs[5] = "0";
        Ligne.clear();
        for (size_t i = 0; i < Champs.size(); ++i) Ligne += (i ? "\t" : "") + Champs[i];
      }
      Resultat += Ligne + "\n";
    }
    std::ofstream(Utilisateurs, std::ios::trunc) << Resultat;
  }
};

}  // namespace planning_essai
