// The rights of the user on whose behalf the server works.
//
// Before a table handler creates, deletes or modifies a row it asks whether the current user may:
// the answer comes from that user's group on the planning being served (`NumeroProfilCourant`),
// limited to what the group's kind allows. Rights are computed afresh at every question, nothing is
// cached: a change of a group applies to the next question.
//
// An empty `CodeUtilisateurCourant` (right after the unit starts, before the program sets "SPR") has
// the modification rights; an unknown code has the consultation rights; a user without a group on the
// served planning has the modification rights; the supervisor has the administration group's rights
// within the modification set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/tables/DroitsRequete.h"
#include "users/BaseUtilisateurs.h"

// The code of the user on whose behalf the server works (the requester's during a request).
extern TypeCodeUtilisateur CodeUtilisateurCourant;
// The server profile whose planning is served; 0 when none.
extern int32_t NumeroProfilCourant;

// The right numbers: members of a TypeEnsembleDroits.
enum TypeDroit : uint8_t {
  DR_UsageExclusif = 1,
  DR_CreationSuppressionCours = 2,  // the older combined right
  DR_ReservationDeSalles = 3,
  DR_RechercheDeSalles = 4,
  DR_AccesSallesDesCoursProteges = 5,
  DR_CreerMatiere = 6, DR_SupprimerMatiere = 7, DR_ModifierMatiere = 8,
  DR_CreerProf = 9, DR_SupprimerProf = 10, DR_ModifierProf = 11,
  DR_CreerDiplome = 12, DR_SupprimerDiplome = 13, DR_ModifierDiplome = 14,
  DR_CreerTD = 15, DR_SupprimerTD = 16, DR_ModifierTD = 17,
  DR_CreerEleve = 18, DR_SupprimerEleve = 19, DR_ModifierEleve = 20,
  DR_CreerSalle = 21, DR_SupprimerSalle = 22, DR_ModifierSalle = 23,
  DR_CreerCours = 24, DR_SupprimerCours = 25, DR_ModifierCours = 26,
  DR_PlacementAutomatique = 27,
  DR_ServiceWeb = 28,
  DR_EnvoiMails = 29,
  DR_CreerCursus = 30, DR_SupprimerCursus = 31, DR_ModifierCursus = 32,
  DR_RepartirSalles = 33,
  DR_ServicesMatieres = 50, DR_ServicesEnseignants = 51, DR_ServicesDiplomes = 52, DR_ServicesSalles = 53,
  // Marks a set written in the current format; no right of its own.
  DR_NouveauFormat = 54,
  DR_ConsultationProfs = 100,
  DR_ConsultationCours = 101,
  DR_ConsultationOccProfs = 102,
  DR_VisualisationReservationSalle = 103,
};

// {1..33, 50..54}: what a modification or administration group can hold.
TypeEnsembleDroits EnsembleDroitsModification();
// {50..54, 100..103}: what a consultation group can hold.
TypeEnsembleDroits EnsembleDroitsConsultation();

// The expanded form of a set: 42 one-byte booleans in the order of `OrdreDroitsProfil`.
struct TypeDroitsProfil {
  static constexpr int Taille = 42;
  uint8_t Octets[Taille] = {};
  bool operator==(const TypeDroitsProfil&) const = default;
};
static_assert(sizeof(TypeDroitsProfil) == TypeDroitsProfil::Taille);
// The right of each byte of a TypeDroitsProfil.
extern const uint8_t OrdreDroitsProfil[TypeDroitsProfil::Taille];

// The rights whose byte is not zero.
TypeEnsembleDroits DroitsProfilVersEnsemble(const TypeDroitsProfil& Droits);
// Each byte 1 when its right is in the set, after upgrading a set without DR_NouveauFormat: it gains
// {6..23, 26, 30..32, 54, 103}, 27 and 33 with right 1, 24 and 25 with right 2.
TypeDroitsProfil EnsembleVersDroitsProfil(const TypeEnsembleDroits& Ensemble);
// The rights of the group row the groups table stands on, within what its kind allows (every
// modification right when the table does not exist).
TypeDroitsProfil DroitsDuGroupeCourant();
// Sends the current group with the rights of the bytes to the controller and answers whether it
// accepted; the local row changes when the controller's change order comes back.
bool EnregistrerDroitsGroupeCourant(const TypeDroitsProfil& Droits);
// The rights of the user row the users table stands on, on NumeroProfilCourant.
TypeDroitsProfil DroitsUtilisateurSurProfilCourant();
// The rights of CodeUtilisateurCourant.
TypeDroitsProfil DroitsUtilisateurCourant();

// One byte each of DroitsUtilisateurCourant.
bool PeutActiverUsageExclusif();
bool PeutGererSallesDesCoursProteges();
bool PeutCreerMatiere();
bool PeutSupprimerMatiere();
bool PeutModifierMatiere();
bool PeutCreerProf();
bool PeutSupprimerProf();
bool PeutModifierProf();
bool PeutCreerDiplome();
bool PeutSupprimerDiplome();
bool PeutModifierDiplome();
bool PeutCreerTD();
bool PeutSupprimerTD();
bool PeutModifierTD();
bool PeutCreerEleve();
bool PeutSupprimerEleve();
bool PeutModifierEleve();
bool PeutCreerSalle();
bool PeutSupprimerSalle();
bool PeutModifierSalle();
bool PeutCreerCours();
bool PeutSupprimerCours();
bool PeutModifierCours();
bool PeutCreerCursus();
bool PeutSupprimerCursus();
bool PeutModifierCursus();

// Always True: this program is the server.
bool EstModeServeur();
// True when a user with Code (cut to 3 characters) exists, the profile NumeroProfilCourant exists
// and that user administers it. The users table's current row is restored.
bool UtilisateurAccesProfil(std::string_view Code);

// What the lower layers ask of the users base, gathered in one object: registered as the model's
// provider of rights while the unit runs.
class TFournisseurDroitsUtilisateurs : public IDroitsRequete {
 public:
  bool PeutActiverUsageExclusif() { return ::PeutActiverUsageExclusif(); }
  bool PeutGererSallesDesCoursProteges() override { return ::PeutGererSallesDesCoursProteges(); }
  bool PeutCreerMatiere() override { return ::PeutCreerMatiere(); }
  bool PeutSupprimerMatiere() override { return ::PeutSupprimerMatiere(); }
  bool PeutModifierMatiere() override { return ::PeutModifierMatiere(); }
  bool PeutCreerProf() override { return ::PeutCreerProf(); }
  bool PeutSupprimerProf() override { return ::PeutSupprimerProf(); }
  bool PeutModifierProf() override { return ::PeutModifierProf(); }
  bool PeutCreerDiplome() override { return ::PeutCreerDiplome(); }
  bool PeutSupprimerDiplome() override { return ::PeutSupprimerDiplome(); }
  bool PeutModifierDiplome() override { return ::PeutModifierDiplome(); }
  bool PeutCreerTD() override { return ::PeutCreerTD(); }
  bool PeutSupprimerTD() override { return ::PeutSupprimerTD(); }
  bool PeutModifierTD() override { return ::PeutModifierTD(); }
  bool PeutCreerEleve() override { return ::PeutCreerEleve(); }
  bool PeutSupprimerEleve() override { return ::PeutSupprimerEleve(); }
  bool PeutModifierEleve() override { return ::PeutModifierEleve(); }
  bool PeutCreerSalle() override { return ::PeutCreerSalle(); }
  bool PeutSupprimerSalle() override { return ::PeutSupprimerSalle(); }
  bool PeutModifierSalle() override { return ::PeutModifierSalle(); }
  bool PeutCreerCours() override { return ::PeutCreerCours(); }
  bool PeutSupprimerCours() override { return ::PeutSupprimerCours(); }
  bool PeutModifierCours() override { return ::PeutModifierCours(); }
  bool PeutCreerCursus() override { return ::PeutCreerCursus(); }
  bool PeutSupprimerCursus() override { return ::PeutSupprimerCursus(); }
  bool PeutModifierCursus() override { return ::PeutModifierCursus(); }
  // The current code's text.
  std::string CodeUtilisateurCourant() override { return ::CodeUtilisateurCourant.Texte(); }
  bool UtilisateurAccesProfil(std::string_view Code) override { return ::UtilisateurAccesProfil(Code); }
  bool TrouverUtilisateurParCode(std::string_view Code) override { return ::TrouverUtilisateurParCode(Code); }
  bool TrouverGroupeUtilisateurSurProfil(int32_t NumeroUtilisateur, int32_t NumeroProfil) override {
    return ::TrouverGroupeUtilisateurSurProfil(NumeroUtilisateur, NumeroProfil);
  }
  std::string GroupeUtilisateurSurProfilServi(std::string_view Code) override;
};

// The provider made and registered at unit start; null outside.
TFournisseurDroitsUtilisateurs* FournisseurDroitsUtilisateurs();

void InitialiserUniteDroitsUtilisateur();
void FinaliserUniteDroitsUtilisateur();
