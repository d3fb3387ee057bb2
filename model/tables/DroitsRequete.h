// The rights of the user on whose behalf a request runs, as the table units ask them.
//
// The users base lives two layers above; it registers its provider here when its unit starts
// (`EnregistrerDroitsRequete`), and tests register fakes. While none is registered, the server
// works on its own behalf: the code is "SPR", which holds every right; no user exists, so any
// other code administers nothing and no user or group is found.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class IDroitsRequete {
 public:
  virtual ~IDroitsRequete() = default;

  // One right each of the requesting user (teachers, classes, parts, rooms, courses, students,
  // subjects, cursus and modules; rooms of protected courses).
  virtual bool PeutCreerProf() = 0;
  virtual bool PeutSupprimerProf() = 0;
  virtual bool PeutModifierProf() = 0;
  virtual bool PeutCreerDiplome() = 0;
  virtual bool PeutSupprimerDiplome() = 0;
  virtual bool PeutModifierDiplome() = 0;
  virtual bool PeutCreerTD() = 0;
  virtual bool PeutSupprimerTD() = 0;
  virtual bool PeutModifierTD() = 0;
  virtual bool PeutCreerSalle() = 0;
  virtual bool PeutSupprimerSalle() = 0;
  virtual bool PeutModifierSalle() = 0;
  virtual bool PeutCreerCours() = 0;
  virtual bool PeutSupprimerCours() = 0;
  virtual bool PeutModifierCours() = 0;
  virtual bool PeutCreerEleve() = 0;
  virtual bool PeutSupprimerEleve() = 0;
  virtual bool PeutModifierEleve() = 0;
  virtual bool PeutCreerMatiere() = 0;
  virtual bool PeutSupprimerMatiere() = 0;
  virtual bool PeutModifierMatiere() = 0;
  virtual bool PeutCreerCursus() = 0;
  virtual bool PeutSupprimerCursus() = 0;
  virtual bool PeutModifierCursus() = 0;
  virtual bool PeutGererSallesDesCoursProteges() = 0;

  // The three-character code of the requesting user ("SPR" outside requests); new rows take it as
  // their owner.
  virtual std::string CodeUtilisateurCourant() = 0;
  // A user with that code exists and administers the server profile being served.
  virtual bool UtilisateurAccesProfil(std::string_view Code) = 0;
  // Positions the users table on the user with that code; True when found.
  virtual bool TrouverUtilisateurParCode(std::string_view Code) = 0;
  // Positions the user-groups table on the group of that user on that profile; True when found.
  virtual bool TrouverGroupeUtilisateurSurProfil(int32_t NumeroUtilisateur, int32_t NumeroProfil) = 0;
  // The name of the group of users given to the user with that code on the server profile being
  // served; empty when the user or the group is not found. The users' positions are kept.
  virtual std::string GroupeUtilisateurSurProfilServi(std::string_view Code) = 0;
};

// The answers while no provider is registered: the server's own code, "SPR", holding every right.
// Tests derive their fakes from it and change only what they need.
class TDroitsServeur : public IDroitsRequete {
 public:
  bool PeutCreerProf() override { return Tous(); }
  bool PeutSupprimerProf() override { return Tous(); }
  bool PeutModifierProf() override { return Tous(); }
  bool PeutCreerDiplome() override { return Tous(); }
  bool PeutSupprimerDiplome() override { return Tous(); }
  bool PeutModifierDiplome() override { return Tous(); }
  bool PeutCreerTD() override { return Tous(); }
  bool PeutSupprimerTD() override { return Tous(); }
  bool PeutModifierTD() override { return Tous(); }
  bool PeutCreerSalle() override { return Tous(); }
  bool PeutSupprimerSalle() override { return Tous(); }
  bool PeutModifierSalle() override { return Tous(); }
  bool PeutCreerCours() override { return Tous(); }
  bool PeutSupprimerCours() override { return Tous(); }
  bool PeutModifierCours() override { return Tous(); }
  bool PeutCreerEleve() override { return Tous(); }
  bool PeutSupprimerEleve() override { return Tous(); }
  bool PeutModifierEleve() override { return Tous(); }
  bool PeutCreerMatiere() override { return Tous(); }
  bool PeutSupprimerMatiere() override { return Tous(); }
  bool PeutModifierMatiere() override { return Tous(); }
  bool PeutCreerCursus() override { return Tous(); }
  bool PeutSupprimerCursus() override { return Tous(); }
  bool PeutModifierCursus() override { return Tous(); }
  bool PeutGererSallesDesCoursProteges() override { return Tous(); }

  std::string CodeUtilisateurCourant() override { return std::string(CodeServeur); }
  bool UtilisateurAccesProfil(std::string_view Code) override { return Code == CodeServeur; }
  bool TrouverUtilisateurParCode(std::string_view) override { return false; }
  bool TrouverGroupeUtilisateurSurProfil(int32_t, int32_t) override { return false; }
  std::string GroupeUtilisateurSurProfilServi(std::string_view) override { return {}; }

  static constexpr std::string_view CodeServeur = "SPR";

 protected:
  // Every right belongs to "SPR" and to no other code.
  bool Tous() { return CodeUtilisateurCourant() == CodeServeur; }
};

// Registers the provider (null: none, the server's own answers) and answers the previous one, for
// the caller to put back. Not owned.
IDroitsRequete* EnregistrerDroitsRequete(IDroitsRequete* Droits);
// The registered provider, else the server's own answers.
IDroitsRequete& DroitsRequete();
