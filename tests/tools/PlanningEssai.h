// A planning served as users meet it, for the tests that run the programs together: the stand-in
// controller with four accounts, the server daemon on a new base, each a real process on loopback,
// in temporary folders of their own. Every wait is for a printed line or a state the daemon
// announces, with bounds far above what any machine needs. The test program defines the programs'
// paths (KY_PROGRAMME_CONTROLEUR, KY_PROGRAMME_CLIENT, KY_PROGRAMME_SERVEUR, and KY_PROGRAMME_BASEDEMO for
// the unit base).
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/DossierTemporaire.h"
#include "tests/platform/Environnement.h"
#include "tests/tools/ProcessusEssai.h"

namespace planning_essai {

const std::string Controleur = KY_PROGRAMME_CONTROLEUR;
const std::string Client = KY_PROGRAMME_CLIENT;
const std::string Serveur = KY_PROGRAMME_SERVEUR;

constexpr int Patience = 60;

struct TypeCompte {
  std::string Code, Login, MotDePasse;
  bool Administrateur;
  std::string Etat = "3";  // the session asked: what the group grants
};

// Administration (the supervisor, and the daemon's own account), modification, consultation.
const TypeCompte Superviseur{"SPR", "superviseur", "Spr-7d2q", true};
const TypeCompte CompteServeur{"INV", "serveur", "Srv-5k8w", true};
const TypeCompte Modification{"MOD", "modifieur", "Mod-3j6p", false};
const TypeCompte Consultation{"CON", "lecteur", "Con-9x4t", false, "5"};

inline std::string Identifiants(const TypeCompte& C) { return C.Code + "\n" + C.Login + "\n" + C.MotDePasse + "\n"; }

class TPlanningServiEssai : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* Nom : {"KY_REGLAGES", "KY_TRACES", "KY_ETAT"}) {
      const std::string Sous = Dossier / Nom;
      std::filesystem::create_directory(Sous);
      Environnement.Definir(Nom, Sous.c_str());
    }
    for (const char* Nom : {"CREDENTIALS_DIRECTORY", "JOURNAL_STREAM", "WATCHDOG_USEC", "WATCHDOG_PID"})
      Environnement.Definir(Nom, nullptr);
    Environnement.Definir("NOTIFY_SOCKET", (Dossier / "notify").c_str());
    Notifications = std::make_unique<TNotifications>(Dossier / "notify");

    Utilisateurs = Dossier / "utilisateurs";
    for (const TypeCompte* C : {&Superviseur, &CompteServeur, &Modification, &Consultation}) {
      std::vector<std::string> Arguments{"--utilisateurs", Utilisateurs, "--ajouter-utilisateur", C->Code, C->Login};
      if (C->Administrateur) Arguments.push_back("--administrateur");
      TProcessusEssai Ajout(Controleur, Arguments, C->MotDePasse + "\n");
      ASSERT_EQ(Ajout.Attendre(Patience), 0) << Ajout.Erreur();
    }
    // Users 1 to 4 in the order above; the supervisor's group comes from the group's name.
    PortPlanning = PortLibre();
    PortPresence = PortLibre(SOCK_DGRAM);
    std::ofstream(Utilisateurs, std::ios::app) << "profil\t1\tPLANNING\t" << PortPlanning << "\n"
                                               << "groupe\t1\t0\tAdministration\n"
                                               << "groupe\t2\t1\tModification\n"
                                               << "groupe\t3\t3\tConsultation\n"
                                               << "affectation\t1\t1\t1\t2\n"
                                               << "affectation\t2\t1\t2\t3\n"
                                               << "affectation\t3\t1\t3\t4\n";

    const std::string FichierServeur = Dossier / "identifiants-serveur";
    TProcessusEssai Ecriture(Serveur, {"--ecrire-identifiants", FichierServeur},
                             CompteServeur.Login + "\n" + CompteServeur.MotDePasse + "\n");
    ASSERT_EQ(Ecriture.Attendre(Patience), 0) << Ecriture.Erreur();

    if (BaseUnite) {
#ifdef KY_PROGRAMME_BASEDEMO
      TProcessusEssai Base(KY_PROGRAMME_BASEDEMO, {"--sortie", Dossier / "planning.SMP", "--taille", "unite"});
      ASSERT_EQ(Base.Attendre(Patience), 0) << Base.Erreur();
#else
      FAIL() << "the unit base needs KY_PROGRAMME_BASEDEMO";
#endif
    } else {
      TProcessusEssai Base(Serveur, {"--creer-base", Dossier / "planning.SMP"});
      ASSERT_EQ(Base.Attendre(Patience), 0) << Base.Erreur();
    }

    ProcessusControleur = std::make_unique<TProcessusEssai>(
        Controleur, std::vector<std::string>{"--utilisateurs", Utilisateurs, "--port-tcp", "0", "--port-udp", "-"});
    const auto Port = ProcessusControleur->AttendreLigne("ecoute tcp ", Patience);
    ASSERT_TRUE(Port) << ProcessusControleur->Erreur();
    ArgumentsServeur = {"--daemon", "--profil", "PLANNING", "--base", Dossier / "planning.SMP",
                        "--controleur", "127.0.0.1:" + *Port, "--recherche-udp", "0",
                        "--port-udp", PortPresence, "--identifiants", FichierServeur};
    DemarrerServeur();
  }
  void TearDown() override {
    for (auto* P : {&ProcessusServeur, &ProcessusControleur})
      if (*P) {
        (*P)->Signaler(SIGTERM);
        EXPECT_EQ((*P)->Attendre(5), 0) << (*P)->Erreur();
      }
  }

  // The daemon on the planning, awaited until it serves.
  void DemarrerServeur() {
    ProcessusServeur = std::make_unique<TProcessusEssai>(Serveur, ArgumentsServeur);
    ASSERT_TRUE(Notifications->Attendre("STATUS=Le serveur de données sert le planning."))
        << Notifications->Vus << ProcessusServeur->Erreur() << ProcessusControleur->Erreur();
  }
  // The daemon stopped as a service manager stops it, then serving the same base again: what it
  // serves now is what its files kept.
  void ServirDeNouveau() {
    ProcessusServeur->Signaler(SIGTERM);
    ASSERT_EQ(ProcessusServeur->Attendre(Patience), 0) << ProcessusServeur->Erreur();
    ProcessusServeur.reset();
    DemarrerServeur();
  }

  // kyclient run to its end against the served planning, given by its address unless Serveur says
  // how to find it.
  std::unique_ptr<TProcessusEssai> Lancer(const TypeCompte& C, std::vector<std::string> Commande,
                                          std::vector<std::string> Serveur = {}) {
    if (Serveur.empty()) Serveur = {"--serveur", "127.0.0.1:" + PortPlanning};
    std::vector<std::string> Arguments = Serveur;
    Arguments.insert(Arguments.end(), {"--identifiants", "-", "--etat", C.Etat});
    Arguments.insert(Arguments.end(), Commande.begin(), Commande.end());
    return std::make_unique<TProcessusEssai>(Client, Arguments, Identifiants(C));
  }

  // Set by a fixture's constructor: the daemon serves the unit base of kybasedemo rather than a new
  // base (the test program then defines KY_PROGRAMME_BASEDEMO).
  bool BaseUnite = false;
  TDossierTemporaire Dossier;
  TEnvironnement Environnement;
  std::unique_ptr<TNotifications> Notifications;
  std::string Utilisateurs, PortPlanning, PortPresence;
  std::unique_ptr<TProcessusEssai> ProcessusControleur, ProcessusServeur;
  std::vector<std::string> ArgumentsServeur;
};

}  // namespace planning_essai
