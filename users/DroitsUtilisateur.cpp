/*
 * Answers what a user may do on the served profile, as a row of yes/no bytes computed from the
 * users base. The current user's code leads to his row, then to his group on the profile; the
 * group's rights are cut to the limit of its kind and laid out as bytes, which the accessors read
 * by position. Lookups move the current rows of the shared tables, so they save and restore them.
 * The provider is registered at unit start and taken back at the end.
 */
#include "users/DroitsUtilisateur.h"

#include <memory>

#include "runtime/Xi.h"
#include "users/EntreesBaseUtilisateurs.h"

// Empty while no user is named, in which case DroitsUtilisateurCourant answers the modification
// rights without searching the users table.
TypeCodeUtilisateur CodeUtilisateurCourant = {};
int32_t NumeroProfilCourant = 0;

// Right number held by each byte, used in both conversion directions: byte 12 is right 6, byte 34
// is right 33. The Octet… positions depend on this order, so the two must change together.
const uint8_t OrdreDroitsProfil[TypeDroitsProfil::Taille] = {
    1,  2,  3,  4,  5,  100, 102, 101, 50, 51, 52, 53, 6,  7,   8,  9,  10, 11, 12, 13, 14,
    15, 16, 17, 18, 19, 20,  21,  22,  23, 24, 25, 26, 27, 33, 28, 103, 29, 30, 31, 32, 54,
};

namespace {

std::unique_ptr<TFournisseurDroitsUtilisateurs> Fournisseur;
IDroitsRequete* FournisseurPrecedent = nullptr;

// Byte of each accessor's right in a TypeDroitsProfil.
enum : int {
  // From OctetMatiere on, each value starts a run of three bytes: create, delete, modify.
  // OctetCours 30 thus covers bytes 30 to 32, rights 24, 25 and 26.
  OctetUsageExclusif = 0,
  OctetSallesDesCoursProteges = 4,
  OctetMatiere = 12,
  OctetProf = 15,
  OctetDiplome = 18,
  OctetTD = 21,
  OctetEleve = 24,
  OctetSalle = 27,
  OctetCours = 30,
  OctetCursus = 38,
};

// Nothing is cached: every accessor call repeats the whole lookup, so a changed group or
// assignment counts from the next question.
bool Octet(int Position) { return DroitsUtilisateurCourant().Octets[Position] != 0; }

}  // namespace

TypeEnsembleDroits EnsembleDroitsModification() {
  TypeEnsembleDroits E;
  E.AjouterIntervalle(1, 33);
  E.AjouterIntervalle(50, 54);
  return E;
}

TypeEnsembleDroits EnsembleDroitsConsultation() {
  TypeEnsembleDroits E;
  E.AjouterIntervalle(50, 54);
  E.AjouterIntervalle(100, 103);
  return E;
}

// Rights absent from OrdreDroitsProfil can't appear in the result.
TypeEnsembleDroits DroitsProfilVersEnsemble(const TypeDroitsProfil& Droits) {
  TypeEnsembleDroits E;
  for (int i = 0; i < TypeDroitsProfil::Taille; ++i)
    if (Droits.Octets[i] != 0) E.Ajouter(OrdreDroitsProfil[i]);
  return E;
}

TypeDroitsProfil EnsembleVersDroitsProfil(const TypeEnsembleDroits& Ensemble) {
  TypeEnsembleDroits E = Ensemble;
  // A set without this mark gets the finer rights added. The unconditional ones fill bytes 12 to
  // 29, 32, 36 and 38 to 41, whatever the set held.
  if (!E.Contient(DR_NouveauFormat)) {
    E.AjouterIntervalle(6, 23);
    E.Ajouter(26);
    E.AjouterIntervalle(30, 32);
    E.Ajouter(54);
    E.Ajouter(103);
    if (E.Contient(DR_UsageExclusif)) {
      E.Ajouter(27);
      E.Ajouter(33);
    }
    // One coarse right opens both course creation (24, byte 30) and course deletion (25, byte 31).
    if (E.Contient(DR_CreationSuppressionCours)) {
      E.Ajouter(24);
      E.Ajouter(25);
    }
  }
  TypeDroitsProfil D;
  for (int i = 0; i < TypeDroitsProfil::Taille; ++i) D.Octets[i] = E.Contient(OrdreDroitsProfil[i]) ? 1 : 0;
  return D;
}

TypeDroitsProfil DroitsDuGroupeCourant() {
  if (!TableGroupesUtilisateurs) {
    TypeEnsembleDroits Tous;
    Tous.AjouterIntervalle(1, 255);
    return EnsembleVersDroitsProfil(Tous & EnsembleDroitsModification());
  }
  // Kinds 2 and 3, like any unknown value, take the consultation limit: right 2 stored in such a
  // group is masked out and byte 1 stays 0, while kinds 0 and 1 keep it.
  const uint8_t Genre = TableGroupesUtilisateurs->Genre();
  const TypeEnsembleDroits Limite = (Genre == GGU_Administration || Genre == GGU_Modification)
                                        ? EnsembleDroitsModification()
                                        : EnsembleDroitsConsultation();
  return EnsembleVersDroitsProfil(TableGroupesUtilisateurs->Droits() & Limite);
}

// Expects the users table to be positioned on the user concerned. The supervisor's group is found
// by name, not through an assignment.
TypeDroitsProfil DroitsUtilisateurSurProfilCourant() {
  if (TableGroupesUtilisateurs) XiEmpiler(TableGroupesUtilisateurs);
  TypeDroitsProfil Droits;
  bool Groupe = false;
  if (EstSuperviseur())
    Groupe = TrouverGroupeUtilisateursParNom(NomGroupeAdministration);
  else if (TableUtilisateurs)
    Groupe = TrouverGroupeUtilisateurSurProfil(TableUtilisateurs->Numero, NumeroProfilCourant);
  // Must run before the groups row is restored, since it reads the group the search has just
  // reached.
  Droits = Groupe ? DroitsDuGroupeCourant() : EnsembleVersDroitsProfil(EnsembleDroitsModification());
  if (TableGroupesUtilisateurs) XiDepiler(TableGroupesUtilisateurs);
  return Droits;
}

std::string TFournisseurDroitsUtilisateurs::GroupeUtilisateurSurProfilServi(std::string_view Code) {
  if (!TableUtilisateurs || !TableGroupesUtilisateurs) return {};
  XiEmpiler(TableUtilisateurs);
  XiEmpiler(TableGroupesUtilisateurs);
  std::string Nom;
  // The :: prefix calls the users base functions directly, bypassing any member of the same name.
  if (::TrouverUtilisateurParCode(Code) &&
      ::TrouverGroupeUtilisateurSurProfil(TableUtilisateurs->Numero, NumeroProfilCourant))
    Nom = TableGroupesUtilisateurs->Nom();
  XiDepiler(TableGroupesUtilisateurs);
  XiDepiler(TableUtilisateurs);
  return Nom;
}

TypeDroitsProfil DroitsUtilisateurCourant() {
  if (CodeUtilisateurCourant.Texte().empty()) return EnsembleVersDroitsProfil(EnsembleDroitsModification());
  // The user's row must stay current until his rights are computed; only then does the caller get
  // its own row back. A code that matches no user gives the consultation rights.
  if (TableUtilisateurs) XiEmpiler(TableUtilisateurs);
  const TypeDroitsProfil Droits = TrouverUtilisateurParCode(CodeUtilisateurCourant.Texte())
                                      ? DroitsUtilisateurSurProfilCourant()
                                      : EnsembleVersDroitsProfil(EnsembleDroitsConsultation());
  if (TableUtilisateurs) XiDepiler(TableUtilisateurs);
  return Droits;
}

bool PeutActiverUsageExclusif() { return Octet(OctetUsageExclusif); }
bool PeutGererSallesDesCoursProteges() { return Octet(OctetSallesDesCoursProteges); }
bool PeutCreerMatiere() { return Octet(OctetMatiere); }
bool PeutSupprimerMatiere() { return Octet(OctetMatiere + 1); }
bool PeutModifierMatiere() { return Octet(OctetMatiere + 2); }
bool PeutCreerProf() { return Octet(OctetProf); }
bool PeutSupprimerProf() { return Octet(OctetProf + 1); }
bool PeutModifierProf() { return Octet(OctetProf + 2); }
bool PeutCreerDiplome() { return Octet(OctetDiplome); }
bool PeutSupprimerDiplome() { return Octet(OctetDiplome + 1); }
bool PeutModifierDiplome() { return Octet(OctetDiplome + 2); }
bool PeutCreerTD() { return Octet(OctetTD); }
bool PeutSupprimerTD() { return Octet(OctetTD + 1); }
bool PeutModifierTD() { return Octet(OctetTD + 2); }
bool PeutCreerEleve() { return Octet(OctetEleve); }
bool PeutSupprimerEleve() { return Octet(OctetEleve + 1); }
bool PeutModifierEleve() { return Octet(OctetEleve + 2); }
bool PeutCreerSalle() { return Octet(OctetSalle); }
bool PeutSupprimerSalle() { return Octet(OctetSalle + 1); }
bool PeutModifierSalle() { return Octet(OctetSalle + 2); }
bool PeutCreerCours() { return Octet(OctetCours); }
bool PeutSupprimerCours() { return Octet(OctetCours + 1); }
bool PeutModifierCours() { return Octet(OctetCours + 2); }
bool PeutCreerCursus() { return Octet(OctetCursus); }
bool PeutSupprimerCursus() { return Octet(OctetCursus + 1); }
bool PeutModifierCursus() { return Octet(OctetCursus + 2); }

bool EstModeServeur() { return true; }

bool UtilisateurAccesProfil(std::string_view Code) {
  if (!TableUtilisateurs) return false;
  XiEmpiler(TableUtilisateurs);
  bool Acces = false;
  // Codes hold three characters, so a longer one is cut before the search.
  if (TrouverUtilisateurParCode(Code.substr(0, 3))) {
    bool ProfilExiste = false;
    if (TableProfilsServeurs) {
      XiEmpiler(TableProfilsServeurs);
      ProfilExiste = TrouverProfilServeurParNumero(NumeroProfilCourant);
      XiDepiler(TableProfilsServeurs);
    }
    // The profile's existence is tested separately because EstUtilisateurAdministration accepts
    // the supervisor for any profile number.
    Acces = ProfilExiste && EstUtilisateurAdministration(NumeroProfilCourant);
  }
  XiDepiler(TableUtilisateurs);
  return Acces;
}

TFournisseurDroitsUtilisateurs* FournisseurDroitsUtilisateurs() { return Fournisseur.get(); }

void InitialiserUniteDroitsUtilisateur() {
  Fournisseur = std::make_unique<TFournisseurDroitsUtilisateurs>();
  FournisseurPrecedent = EnregistrerDroitsRequete(Fournisseur.get());
}

void FinaliserUniteDroitsUtilisateur() {
  // Puts the previous provider back only if ours is still the registered one, and before the
  // object is freed, so that the registration doesn't keep a dangling pointer.
  if (&DroitsRequete() == Fournisseur.get()) EnregistrerDroitsRequete(FournisseurPrecedent);
  FournisseurPrecedent = nullptr;
  Fournisseur.reset();
}

bool EnregistrerDroitsGroupeCourant(const TypeDroitsProfil& Droits) {
  if (!TableGroupesUtilisateurs) return false;
  // Works on a copy: the table's row isn't touched here, and the changed group goes out through
  // EnregistrerGroupeUtilisateursDistant, whose answer is returned.
  TypeGroupeUtilisateurs Groupe = *TableGroupesUtilisateurs;
  Groupe.SetDroits(DroitsProfilVersEnsemble(Droits));
  return EnregistrerGroupeUtilisateursDistant(Groupe);
}
