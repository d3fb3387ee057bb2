// What the windows' tests against the stand-in controller share: the controller run as a real
// process, the link connected and identified in-process as the server's main object connects it
// (the users base received), and message boxes answered by the test, each text kept in
// LignesMessages(). The tables and the link are put back as found.
#pragma once

#include <deque>
#include <memory>

#include "base/VersionProgramme.h"
#include "network/VxClient.h"
#include "runtime/Dialogues.h"
#include "runtime/ProfilProtocole.h"
#include "tests/fenetres/EssaiFenetres.h"
// GCC 12 sees a bogus overlap in a string assignment of that header, depending on what it inlines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include "tests/tools/ControleurEssai.h"
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include "users/EntreesBaseUtilisateurs.h"

// Answers each box from a queue of answers (empty: yes to a question, OK to a notice).
class TDialoguesFenetresEssai : public IDialogues {
 public:
  std::deque<int32_t> Reponses;
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    LignesMessages().push_back(Demande.Texte);
    if (!Reponses.empty()) {
      const int32_t R = Reponses.front();
      Reponses.pop_front();
      return R;
    }
    return (Demande.Boutons & BoutonOui) != 0 ? ReponseOui : ReponseOk;
  }
  void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override { Routine(); }
};

class TLienControleurEssai : public planning_essai::TControleurProcessusEssai {
 protected:
  void SetUp() override {
    using namespace planning_essai;
    TControleurProcessusEssai::SetUp();
    if (HasFatalFailure()) return;
    LignesMessages().clear();
    FDialoguesAvant = EnregistrerDialogues(&Dialogues);
    FClientAvant = ClientBaseUtilisateur.Client;
    plateforme::IBoucle& Boucle = *plateforme::BoucleCourante();
    Lien = std::make_unique<TVxClient>(Boucle);
    Lien->SetNomApplication(NomApplicationControleur);
    Lien->VersionProgramme = VersionProgramme;
    Lien->SetPortTcpServeur(PortControleur);
    Lien->SetAdresseIpServeur("127.0.0.1");
    ASSERT_TRUE(Lien->Activer(MasqueTcp));
    ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Lien->ConnexionPropre() != 0; }, Patience * 1000));
    CreerTableProfilsServeurs();
    Lien->DemanderProfilsServeurs();
    bool Repondu = false;
    uint8_t Etat = 255;
    Lien->SurReponseLogin = [&](TVxClient&, int32_t, int32_t, uint8_t E, uint8_t) {
      Repondu = true;
      Etat = E;
    };
    ASSERT_TRUE(Lien->Identifier(Lien->ConnexionPropre(), CompteServeur.Code, "", CompteServeur.Login,
                                 CompteServeur.MotDePasse))
        << ProcessusControleur->Erreur();
    ASSERT_TRUE(Boucle.PomperEtAttendre([&] { return Repondu; }, Patience * 1000));
    Lien->SurReponseLogin = nullptr;
    ASSERT_EQ(Etat, 0);
    ClientBaseUtilisateur.Client = Lien.get();
  }
  void TearDown() override {
    ClientBaseUtilisateur.Client = FClientAvant;
    Lien.reset();
    SupprimerAffectationsUtilisateurs();
    SupprimerProfilsServeurs();
    SupprimerGroupesUtilisateurs();
    SupprimerUtilisateurs(false);
    EnregistrerDialogues(FDialoguesAvant);
    TControleurProcessusEssai::TearDown();
  }
  // Pumps the loop until Condition holds (False when it never did).
  static bool Attendre(const std::function<bool()>& Condition) {
    return plateforme::BoucleCourante()->PomperEtAttendre(Condition, planning_essai::Patience * 1000);
  }

  std::unique_ptr<TVxClient> Lien;
  TDialoguesFenetresEssai Dialogues;

 private:
  IDialogues* FDialoguesAvant = nullptr;
  TVxClient* FClientAvant = nullptr;
};
