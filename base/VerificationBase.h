// What the last verification of the open base left: the dates of the last verification and of the
// last repair and what the repair counted. The base header stores the four values of
// `TypeBlocVerification`; the count of other defects lives in memory only. The verification writes
// them; the header reader sets them at every read (all zero for a base that predates them).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/tables/CommandesModification.h"
#include "runtime/DateHeure.h"

struct TypeBlocVerification {
  TypeDateHeure DateDerniereVerification = 0;
  TypeDateHeure DateDerniereReparation = 0;
  int16_t NombreDefautsCours = 0;
  int16_t NombreDefautsRessources = 0;
  bool operator==(const TypeBlocVerification&) const = default;
};

extern TypeBlocVerification BlocVerification;
extern int16_t NombreDefautsAutres;

// Every value to zero, as the general parameters' reset does.
void ReinitialiserBlocVerification();

// ---- The verification of the open base ------------------------------------------------------------
//
// The verification walks the open base's tables and counts each inconsistency as a defect of one of
// 34 kinds. Mode 0 corrects each defect on the spot, written through (clients receive the
// corrections) with the courses' stamping suspended; modes 1 and 2 change nothing (2 stops at the
// first defect). A defect sets its bit in the run's set and in the defect set of the course or
// resource it was found on; those sets live in memory only and are never written nor broadcast.
// Clients reach it through family 0x26 (`TCommandesVerificationBase`, registered by the unit's
// start); the upgrades at load through the same family.
//
// Main thread only, one run at a time.

inline constexpr uint32_t NombreGenresDefauts = 34;
// The defect kinds that this build's tests signal by name in the code.
enum TypeGenreDefaut : uint8_t {
  GD_ParenteInvalide = 0,
  GD_PlaceInvalide = 1,
  GD_PlacePereInvalide = 2,
  GD_DureeInvalide = 3,
  GD_EtatInvalide = 4,
  GD_EtatPereInvalide = 5,
  GD_CompactageInvalide = 6,
  GD_CompactabiliteInvalide = 7,
  GD_DomaineCoursInvalide = 9,
  GD_DomainePotentielInvalide = 10,
  GD_MobiliteInvalide = 11,
  GD_FractionnementInvalide = 12,
  GD_NombreSeancesInvalide = 13,
  GD_ProtectionInvalide = 15,
  GD_CoursSansRessource = 16,
  GD_Superposition = 18,
  GD_DomaineRelationInvalide = 19,
  GD_DomaineRelationFilsInvalide = 20,
  GD_RelationRessourceInvalide = 22,
  GD_RelationParenteInvalide = 23,
  GD_DoublonRelationCours = 24,
  GD_NumeroPartitionInvalide = 25,
  GD_NomRessourceVide = 26,
  GD_ReserveAuxProfesseurs = 27,  // a first name on a resource other than a teacher
  GD_RelationCoursInvalide = 28,
  GD_NumeroCoursPereNul = 29,
  GD_PartitionSansNom = 31,  // a class without its unnamed partition
  GD_GenreInvalide = 32,
  GD_LienPartiesInvalide = 33,  // a class linked to its own part, or parts of two classes
};
// The name of each kind as the report writes it; 27, 31 and 33 have none. 8, 14, 17, 21, 29 and 30
// are named but no test signals them.
extern const std::array<std::string_view, NombreGenresDefauts> NomsDefautsVerification;

// A defect set: bit K for kind K (64 bits, the kinds above 33 never set).
using TypeEnsembleDefauts = uint64_t;
constexpr TypeEnsembleDefauts BitDefaut(uint32_t Genre) {
  return Genre < 64 ? TypeEnsembleDefauts{1} << Genre : 0;
}
// The defect set of a course or resource row (its two memory-only words) as one value, and back.
TypeEnsembleDefauts LireDefauts(const uint32_t (&Mots)[2]);
void EcrireDefauts(uint32_t (&Mots)[2], TypeEnsembleDefauts Defauts);

// Where `SignalerDefaut` records a defect: the current course, the current resource, the run only.
enum TypeCibleDefaut : uint8_t { CD_Cours = 0, CD_Ressource = 1, CD_Autre = 2 };

// One correction of a run: the defect kind (-1 for the assignments to families and the
// unavailabilities, mended without a defect), the table's extension ("CRS"), the row's `Ident` and
// name, then the field with its value before and after, or, for a deleted row, its fields in Avant.
// In the verify-only modes the assignments and unavailabilities that a repair would mend are listed
// too, not made.
struct TypeCorrectionVerification {
  int32_t Genre = -1;
  std::string Table;
  int32_t Ident = 0;
  std::string Nom;
  std::string Champ;  // empty for a deletion
  std::string Avant, Apres;
  bool Suppression = false;
  bool Faite = false;
  bool operator==(const TypeCorrectionVerification&) const = default;
};

// The state of a run; the set and counts of the last run stay until the next one, for its report.
struct TypeEtatVerification {
  bool Reparer = false;    // mode 0
  bool Continuer = false;  // modes 0 and 1: go on after the first defect
  TypeEnsembleDefauts Defauts = 0;
  std::vector<uint32_t>* Liste = nullptr;  // identifiers of the courses to answer, each once
  int16_t NombreDefautsCours = 0, NombreDefautsRessources = 0, NombreDefautsAutres = 0;
  bool EnCours = false;
  // The copy of the base's files made before the first correction ("" none), and, when a repair
  // could not be made safe, why the run only verified.
  std::string Copie;
  std::string SansReparation;
  std::vector<TypeCorrectionVerification> Corrections;
};
const TypeEtatVerification& EtatVerification();
// The corrections of the last run, in the order they were made.
const std::vector<TypeCorrectionVerification>& CorrectionsVerification();
// The block the error log receives after a run that corrected anything: a dated title naming the
// copy of the former files, then one line per correction made.
std::string TexteCorrectionsVerification();
// The name of the copy a repair makes of the open base: "<base>_reparation.SMP" beside it, or
// "_reparation_2", "_reparation_3" ... when a copy of that name exists ("" when none is free).
std::string NomCopieReparation();

// Verifies the open base in Mode (0 verify and repair, 1 verify, 2 verify until the first defect),
// under the wait screen when AvecPatience; Liste (may be null) is emptied, then receives the
// identifiers of the courses to look at. Answers the request 0x80260000 (status: defects found; the
// list as identifiers when one was given). True when a defect was found. A mode above 2, or a run
// asked for while one runs, answers False and changes nothing.
// Before its first correction with write-through on, a repair makes a sync point and copies the
// base's files (`NomCopieReparation`); when rows still wait to be written or the copy fails, what
// was copied is removed, nothing is corrected, the run goes on as mode 1 and the error log says why.
// A base upgraded in memory (write-through off) keeps its former files otherwise: no copy then.
bool VerifierBase(uint8_t Mode, bool AvecPatience, std::vector<uint32_t>* Liste);
// Records a defect of kind Genre on Cible (the current course or resource, or the run only) and
// counts it; a course is listed when Compte is set, a list is kept, and the kind is one the list
// takes for that course (a piece lists its parent).
void SignalerDefaut(uint32_t Genre, TypeCibleDefaut Cible, bool Compte);
// The report of the last run: appended to the error log as one text.
std::string TexteRapportReparation();
void RapportReparation();

// Family 0x26: 0x80260000 (data: the mode byte, then a byte asking for the list of courses, which
// is made in `ListeDefautsCours`, where the upgrades at load read it; a request shorter than the two
// bytes is refused and runs nothing), 0x80260400 (the report, True), any other code False. A repair asked by a user who may not modify and delete
// courses and modify every kind of resource answers status 0 and changes nothing.
class TCommandesVerificationBase final : public ICommandesVerificationBase {
 public:
  bool ExecuterCommandeVerificationBase(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                        const void* Parametre) override;
};

void InitialiserUniteVerificationBase();
void FinaliserUniteVerificationBase();
