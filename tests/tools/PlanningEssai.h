// A planning served as users meet it, for the tests that run the programs together: the stand-in
// controller of TControleurProcessusEssai, the server daemon on a new base, each a real process on loopback,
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
#include "tests/tools/CheminsEssai.h"
#include "tests/tools/ControleurEssai.h"
#include "tests/tools/ProcessusEssai.h"

namespace planning_essai {

const std::string Client = KY_PROGRAMME_CLIENT;
const std::string Serveur = KY_PROGRAMME_SERVEUR;

class TPlanningServiEssai : public TControleurProcessusEssai {
 protected:
  void SetUp() override {
    for (const char* Nom : {"CREDENTIALS_DIRECTORY", "JOURNAL_STREAM", "WATCHDOG_USEC", "WATCHDOG_PID"})
      Environnement.Definir(Nom, nullptr);
    Environnement.Definir("NOTIFY_SOCKET", (Dossier / "notify").c_str());
    Notifications = std::make_unique<TNotifications>(Dossier / "notify");
    PortPresence = PortLibre(SOCK_DGRAM);
    TControleurProcessusEssai::SetUp();
    if (HasFatalFailure()) return;

    const std::string FichierServeur = Dossier / "identifiants-serveur";
    TProcessusEssai Ecriture(ProgrammeServeur, {"--ecrire-identifiants", FichierServeur},
                             CompteServeur.Login + "\n" + CompteServeur.MotDePasse + "\n");
    ASSERT_EQ(Ecriture.Attendre(Patience), 0) << Ecriture.Erreur();

    if (BaseUnite) {
#ifdef KY_PROGRAMME_BASEDEMO
      std::vector<std::string> Arguments = {"--sortie", Dossier / "planning.SMP", "--taille", TailleBase};
      if (!DefautsBase.empty()) Arguments.insert(Arguments.end(), {"--defauts", DefautsBase});
      TProcessusEssai Base(ProgrammeBaseDemo, Arguments);
      ASSERT_EQ(Base.Attendre(Patience), 0) << Base.Erreur();
#else
      FAIL() << "the unit base needs KY_PROGRAMME_BASEDEMO";
#endif
    } else {
      TProcessusEssai Base(ProgrammeServeur, {"--creer-base", Dossier / "planning.SMP"});
      ASSERT_EQ(Base.Attendre(Patience), 0) << Base.Erreur();
    }

    ArgumentsServeur = {"--daemon", "--profil", "PLANNING", "--base", Dossier / "planning.SMP",
                        "--controleur", "127.0.0.1:" + PortControleur, "--recherche-udp", "0",
                        "--port-udp", PortPresence, "--identifiants", FichierServeur};
    if (Console) {
      // The console logs in with its own application code, the supervisor's, on Qt's offscreen
      // platform.
      const std::string FichierSuperviseur = Dossier / "identifiants-superviseur";
      TProcessusEssai Superviseur(ProgrammeServeur, {"--ecrire-identifiants", FichierSuperviseur},
                                  planning_essai::Superviseur.Login + "\n" + planning_essai::Superviseur.MotDePasse + "\n");
      ASSERT_EQ(Superviseur.Attendre(Patience), 0) << Superviseur.Erreur();
      Environnement.Definir("QT_QPA_PLATFORM", "offscreen");
      ArgumentsServeur.front() = "--console";
      ArgumentsServeur.back() = FichierSuperviseur;
    }
    if (!TexteSecurite.empty()) std::ofstream(Dossier / "KY_ETAT/serveur.txt") << TexteSecurite << "\n";
    DemarrerServeur();
  }
  void TearDown() override {
    if (ProcessusServeur) {
      ProcessusServeur->Signaler(SIGTERM);
      EXPECT_EQ(ProcessusServeur->Attendre(5), 0) << ProcessusServeur->Erreur();
    }
    TControleurProcessusEssai::TearDown();
  }

  // The daemon on the planning, awaited until it serves.
  void DemarrerServeur() {
    ProcessusServeur = std::make_unique<TProcessusEssai>(ProgrammeServeur, ArgumentsServeur);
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
    return std::make_unique<TProcessusEssai>(ProgrammeClient, Arguments, Identifiants(C));
  }

  // Set by a fixture's constructor: the daemon serves the unit base of kybasedemo rather than a new
  // base (the test program then defines KY_PROGRAMME_BASEDEMO).
  bool BaseUnite = false;
  // With BaseUnite: the size kybasedemo gives the base ("realiste" for the demonstration base).
  std::string TailleBase = "unite";
  // Set by a fixture's constructor: the planning served by `kyserveur --console` (offscreen) in place
  // of the daemon.
  bool Console = false;
  // The programs run: the build's, unless a fixture's constructor names others (installed ones).
  std::string ProgrammeServeur = Serveur;
  std::string ProgrammeClient = Client;
#ifdef KY_PROGRAMME_BASEDEMO
  std::string ProgrammeBaseDemo = KY_PROGRAMME_BASEDEMO;
#endif
  // With BaseUnite: the kinds of defect kybasedemo writes into it ("K,..."), none when empty.
  std::string DefautsBase;
  // Set by a fixture's constructor: the server's security settings (serveur.txt), its defaults when
  // empty.
  std::string TexteSecurite;
  std::unique_ptr<TNotifications> Notifications;
  std::string PortPresence;
  std::unique_ptr<TProcessusEssai> ProcessusServeur;
  std::vector<std::string> ArgumentsServeur;
};

}  // namespace planning_essai
