// The subject contributions: an element of the curriculum (a cursus or a module; a resource in bases
// older than the modules) brings an amount of a subject in one typology of teaching. The contributions
// per period (model/resources/RelationsApportPeriode.h) hang off these rows.
//
// Table ".PAM", family 0x16, on the table-unit design of model/tables/TablesUnite.h, no default rows,
// with a record verifier. Rule held by the operations: within one cursus, its own contributions and
// those of the modules linked to it (model/tables/RelationsCursusModule.h) hold a pair (subject,
// typology) at most once.
//
// File rows of 20 bytes: 0 `Valeur`, 4 the subject's `Ident`, 8 `Genre`, 12 the element's `Ident`, 16
// the typology's `Ident` (0 none). At the load the subject must exist, the element must be a cursus
// (kind 0) or a module (kind 2) that exists, and the typology must be given and exist; any other row is
// dropped. Bases older than 4.0.99 hold rows without typology, of 16 bytes (the first 16 above) or,
// before 2.0.65, of 112 (a resource's contribution: 0 the subject, 4 the resource, 108 `Valeur`): their
// rows take the typology "Cours" (none without one), and a resource's contribution is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/tables/TablesUnite.h"
#include "model/tables/VerificateurNetXi.h"

// The kinds of element.
inline constexpr uint8_t GA_Cursus = 0, GA_Ressource = 1, GA_Module = 2;

struct TypeApportMatiere {
  int32_t Ident;  // the row's slot identifier
  int32_t Valeur;
  uint32_t Matiere;  // subject record
  uint8_t Genre;     // GA_*
  uint8_t Reserve[3];
  uint32_t Element;    // cursus, resource or module record, by Genre
  uint32_t Typologie;  // course typology record, 0 none
};
static_assert(offsetof(TypeApportMatiere, Ident) == 0);

inline constexpr uint32_t TailleLigneApportMatiere = 20;
inline constexpr uint32_t DecalageApportValeur = 0, DecalageApportMatiere = 4, DecalageApportGenre = 8,
                          DecalageApportElement = 12, DecalageApportTypologie = 16;

inline constexpr int32_t IndexElementApport = 1;  // (Genre, Element, Matiere, Typologie), unique
inline constexpr int32_t IndexIdentApport = 2;

extern TTableUnite<TypeApportMatiere> TableApportsMatiere;

void LibererTableApportsMatiere();
void CreerTableApportsMatiere();
void EmpilerApportMatiereCourant();
void DepilerApportMatiereCourant();
// Positions the table on the contribution of identifier Ident; otherwise the current row stays. The
// registered find routine.
bool TrouverApportMatiere(uint32_t Ident);

// Walks: Action(Argument) with the contribution current, rows noted first (those an action deletes are
// skipped), until one answers True; the position put back. Every row; those of the current subject;
// those of one element of one kind; those of the current typology.
bool ParcourirApportsMatiere(TypeRoutineXi Action, void* Argument);
bool ParcourirApportsDeMatiereCourante(TypeRoutineXi Action, void* Argument);
bool ParcourirApportsElement(uint32_t Element, uint8_t Genre, TypeRoutineXi Action, void* Argument);
bool ParcourirApportsTypologieCourante(TypeRoutineXi Action, void* Argument);
// The (subject, typology) pairs of the contributions of one element.
std::vector<std::pair<uint32_t, uint32_t>> MatieresTypologiesElement(uint32_t Element, uint8_t Genre);

// Some cursus record of Cursus, or a module linked to one of them, has a contribution of that subject
// and typology.
bool ApportEnConflit(uint32_t Matiere, uint32_t Typologie, const std::vector<uint32_t>& Cursus);
// The cursus an element concerns: the cursus itself, the cursus of a module, none for a resource.
std::vector<uint32_t> CursusDeElement(uint32_t Element, uint8_t Genre);

// `CM_AJOUTER_APPORT_POUR_MATIERE_ET_ELEMENT` from records: needs the right to modify cursus (else
// False, nothing pushed); False without answer when the subject, the element or a given typology is
// missing. An existing row of that element, subject and typology gains Valeur (False for 0); a new one
// is refused when it conflicts. Answers its status and identifier.
bool AjouterApportMatiere(int32_t Valeur, uint32_t Matiere, uint32_t Element, uint32_t Typologie, uint8_t Genre);
// `CM_SUPPRIMER_APPORT_MATIERE` on the current row: needs the right; its contributions per period
// first.
bool SupprimerApportMatiereCourant();
// `CM_SUPPRIMER_APPORTS_MATIERE_ELEMENT_DU_GENRE`: every contribution of the element.
bool SupprimerApportsMatiereElement(uint32_t Element, uint8_t Genre);
// `CM_DUPLIQUER_APPORT_MATIERE` on the current contribution: a copy (same kind, subject, typology and
// value) for element record Element of the same kind. Needs the right; no copy when the element already
// has that subject and typology or when the copy would give one of its cursus that pair twice.
bool DupliquerApportMatiere(uint32_t Element);
// `CM_DUPLIQUER_APPORTS_MATIERES`: every contribution of (Genre, Source) duplicated onto Cible.
bool DupliquerApportsMatieres(uint8_t Genre, uint32_t Source, uint32_t Cible);
// `CM_MODIFIER_APPORT_MATIERE` on the current contribution from a row of records (its `Ident` not
// read): needs the right; a new subject or typology is refused when it conflicts; a typology of
// another structure takes the contributions per period of the row first.
bool ModifierApportMatiere(const TypeApportMatiere& Nouvelle);
// `CM_SUPPRIMER_TOUS_APPORTS_MATIERE` / `CM_SUPPRIMER_APPORTS_MATIERE_DE_MATIERE`: every contribution, or
// those of subject record Matiere, each deleted as `SupprimerApportMatiereCourant`.
void SupprimerTousApportsMatiere();
void SupprimerApportsMatiereDeMatiere(uint32_t Matiere);
// `CM_SUPPRIMER_APPORT_MATIERE_ELEMENT_DU_GENRE`: the contribution of exactly that key, when there is
// one.
void SupprimerApportMatiereElement(uint8_t Genre, uint32_t Element, uint32_t Matiere, uint32_t Typologie);
// The family 0x16 dispatcher; any other code answers False. An element named by its `Ident` is looked
// up by its kind: cursus, resources, modules.
bool ExecuterCommandeApportsMatiere(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                    const void* Parametre);
// `CM_CREER_APPORTS_MATIERE_PAR_DEFAUT`: push and pop only.
void CreerApportsMatiereParDefaut();

// The current contribution is faulty: subject missing, typology missing or of structure 0, element
// missing for its kind, or a kind other than cursus and module. With Reparer it is deleted.
bool VerifierApportMatiereCourant(bool Reparer);

// The verifier of the contributions: a faulty row stops the check with "Erreur sur l apport matière
// numero = <record>".
class TVerificateurApportMatiere : public TVerificateurNetXi {
  KY_CLASSE_FABRIQUE(TVerificateurApportMatiere, TVerificateurNetXi, nullptr)
 public:
  using TVerificateurNetXi::TVerificateurNetXi;
  bool VerifierArticle(TErreur*& Erreur) override;
};

void InscrireApportsMatiere();

void InitialiserUniteApportsMatiere();
void FinaliserUniteApportsMatiere();
