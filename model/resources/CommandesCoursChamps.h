// The field, placement, state and resource operations of the courses (family 0x19), as the course
// dispatcher (model/resources/CommandesCours.h) calls them.
//
// Conventions shared by every routine here:
// - A single form works on the current course (`TableCours`); the dispatcher has positioned the
//   table on it inside a push and pop of the courses' position, and has already written the journal
//   line and set `DomaineCourant` from the request.
// - A set form takes a set of course records (`TypeEnsembleTrie`, ascending, each named course
//   found by the dispatcher); the routine may rebuild the set with the courses it answers. The
//   dispatcher frees the set afterwards.
// - Referenced rows are record numbers, already looked up by the dispatcher (0 where the field
//   allows none); each routine still checks that a non-zero one exists, for its internal callers.
// - Each routine pushes and pops its own code and sends its own answer (`RepondreRequete`, only the
//   outermost command answers); the Boolean result is the status the dispatcher returns.
//
// Main thread only, one request at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/tables/CodesCommandes.h"
#include "runtime/Domaine.h"
#include "runtime/Memoire.h"

// ---- Fields ------------------------------------------------------------------------------------------

// Weighting / second weighting (records of the weightings table), on the weeks of `DomaineCourant`.
bool ModifierPonderationCours(uint32_t Ponderation);
bool ModifierPonderationListe(TypeEnsembleTrie& Cours, uint32_t Ponderation);
bool ModifierPonderation2Cours(uint32_t Ponderation);
bool ModifierPonderation2Liste(TypeEnsembleTrie& Cours, uint32_t Ponderation);
// Typology (record, 0 for none), on the weeks of `DomaineCourant`.
// (Named apart from the typologies table's own `ModifierTypologieCours`, which changes a typology row.)
bool ModifierTypologieDuCours(uint32_t Typologie);
bool ModifierTypologieListe(TypeEnsembleTrie& Cours, uint32_t Typologie);
// Site (site record, 0 for none), on the weeks of `DomaineCourant`.
bool ModifierSiteCours(uint32_t Site);
bool ModifierSiteListe(TypeEnsembleTrie& Cours, uint32_t Site);
// Memo text (Windows-1252, at most 255 characters), on the weeks of `DomaineCourant`.
bool ModifierMemoCours(std::string_view Texte);
bool ModifierMemoListe(TypeEnsembleTrie& Cours, std::string_view Texte);
// Subject (record) on the weeks of `DomaineCourant` / directly.
bool ModifierMatiereCoursSurSemaines(uint32_t Matiere);
bool ModifierMatiereSurSemainesListe(TypeEnsembleTrie& Cours, uint32_t Matiere);
bool ModifierMatiereCours(uint32_t Matiere);
bool ModifierMatiereListe(TypeEnsembleTrie& Cours, uint32_t Matiere);
// Access mode and owner's code (empty: unchanged).
bool ModifierDroitsAccesCours(uint8_t Mode, std::string_view Code);
bool ModifierDroitsAccesListe(TypeEnsembleTrie& Cours, uint8_t Mode, std::string_view Code);
// Headcount.
bool ModifierEffectifCours(int32_t Effectif);
bool ModifierEffectifListe(TypeEnsembleTrie& Cours, int32_t Effectif);
// Grouping (record of the course groupings, 0 for none), and the generation of groupings.
bool ModifierRegroupementCours(uint32_t Regroupement);
bool ModifierRegroupementListe(TypeEnsembleTrie& Cours, uint32_t Regroupement);
bool GenererRegroupements(TypeEnsembleTrie& Cours);

// ---- Placement and states ----------------------------------------------------------------------------

// Places the current course at Place for Semaines in state Etat.
bool PlacerCours(int32_t Place, uint8_t Etat, const TypeDomaineHebdomadaire& Semaines, uint8_t Option,
                 bool SansControle, bool AvecDiagnostic);
// Unplaces on the weeks of `DomaineCourant`; Proteges: bit n, state n is left alone.
bool DeplacerHorsGrille(uint8_t Proteges);
bool DeplacerListeHorsGrille(TypeEnsembleTrie& Cours, uint8_t Proteges);
// New duration (places) on the weeks of `DomaineCourant`.
bool ModifierDureeCours(int32_t Duree, bool AuDebut, bool ControleDiagnostic);
bool ModifierDureeListe(TypeEnsembleTrie& Cours, int32_t Duree, bool AuDebut, bool ControleDiagnostic);
// State changes.
bool VerrouillerCours();
bool VerrouillerListe(TypeEnsembleTrie& Cours);
bool DeverrouillerCours();
bool DeverrouillerListe(TypeEnsembleTrie& Cours);
bool RendrePlacableCours();
bool RendrePlacableListe(TypeEnsembleTrie& Cours);
bool RendreNonPlacableCours();
bool RendreNonPlacableListe(TypeEnsembleTrie& Cours);
bool VerrouillerSouplementCours();
bool VerrouillerSouplementListe(TypeEnsembleTrie& Cours);
// Catch-up: the parameters are carried and not used.
bool RattraperSeancesCours(int32_t Valeur, const TypeDomaineHebdomadaire& Semaines, uint8_t Option);

// ---- Resources ---------------------------------------------------------------------------------------

// Resource record Ressource joins / leaves the current course over Semaines.
bool AjoutRessourceCours(uint32_t Ressource, const TypeDomaineHebdomadaire& Semaines, uint8_t Option);
bool RetraitRessourceCours(uint32_t Ressource, const TypeDomaineHebdomadaire& Semaines, uint8_t Option);
// Replaces resource record Ancienne (0: none) by the resources of Nouvelles (records) in Cours.
bool RemplacerRessources(uint32_t Ancienne, const TypeEnsembleTrie& Nouvelles, TypeEnsembleTrie& Cours,
                         uint8_t Octet20, int32_t Repetitions, uint8_t Octet12, uint8_t Octet4);

// At most this many runs of a replacement per new resource: the count comes from the client.
inline constexpr int32_t RepetitionsRemplacementMaximum = 100;

// ---- Also used inside the model ---------------------------------------------------------------------
//
// The commands above refuse, pushing nothing, a user who may not modify courses (`PeutModifierCours`)
// and a course refused to the user (`CoursCourantInaccessible`); their list forms pass such courses
// by. The routines below are the other course operations' and the reference tables' own.

// The answer of a command on one course: the status, then the current course's identifier (0 when
// none) / status True, then the count and the identifiers of the courses of Cours that exist.
void RepondreCoursCourant(CodeCommandeModification Code, bool Resultat);
void RepondreEnsembleCours(CodeCommandeModification Code, const TypeEnsembleTrie& Cours);

// What `ControleModificationDuree` answers: the change covers some weeks of the course / all of them
// (both allowed); the course cannot grow that far; it is refused to the user; the duration is 0 or
// longer than a day; no such course; the user may not modify courses.
inline constexpr uint8_t ControleDureePartielle = 0, ControleDureeComplete = 1, ControleDureeTropLongue = 2,
                         ControleDureeCoursRefuse = 4, ControleDureeHorsJour = 15, ControleDureeCoursAbsent = 16,
                         ControleDureeSansDroit = 17;
// Whether course record Cours may take Duree places on the weeks of `DomaineCourant` (AuDebut: the
// change at its start, its end kept). The courses' position is kept.
uint8_t ControleModificationDuree(uint32_t Cours, int32_t Duree, bool AuDebut, bool ControleDiagnostic);
// The longest the current course (each placed piece of a parent) may become on its day where it is
// placed on the weeks of `DomaineCourant`, growing at its start (AuDebut) or at its end: the places
// next to it that are possible starts, on fresh values per place (and fresh diagnostics unless
// SansDiagnostic, read only when diagnostics are on), the former put back. The position is kept.
int32_t DureeMaximale(bool AuDebut, bool SansDiagnostic);
// The parent of the current piece (or the current parent) takes the state of highest priority among
// its pieces, written through when it changes; nothing for a simple course. The position is kept.
void RecalculerEtatParent();

// The actions that move the current course off a row being deleted, for the weeks of every week: the
// field commands without the user's checks (the grouping left in place, since its deletion is under
// way). They answer False, so that a walk goes on.
bool ChangerPonderationCours(uint32_t Ponderation);
bool ChangerPonderation2Cours(uint32_t Ponderation);
bool ChangerTypologieCours(uint32_t Typologie);
bool ChangerRegroupementCours(uint32_t Regroupement);

// The unit: installs the courses' part of the deletion of a weighting, a typology and a grouping (the
// actions above on each course naming the row, then a direct write of any course they left), and
// puts back what was installed before at its stop.
void InitialiserUniteCommandesCoursChamps();
void FinaliserUniteCommandesCoursChamps();
