// The contributions per period: a subject contribution (model/tables/ApportsMatiere.h) given to a class
// or a part that follows it, with the calendar (period) over which it is received, an amount and a check
// mark. A contribution given to a class in a typology of practical work or options is spread over the
// class's parts.
//
// Table ".RAP", family 0x36, on the table-unit design of model/tables/TablesUnite.h, no default rows,
// with a record verifier. File rows of 20 bytes: 0 the resource's `Ident`, 4 the contribution's, 8 the
// calendar's (0 none), 12 `Valeur`, 16 `Coche`. A row whose resource or contribution is missing, or whose
// calendar is given and missing, is refused at the load; without calendar the amount is 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/tables/TablesUnite.h"
#include "model/tables/VerificateurNetXi.h"

struct TypeRelationApportPeriode {
  int32_t Ident;        // the row's slot identifier
  uint32_t Ressource;   // class or part record
  uint32_t Apport;      // contribution record
  uint32_t Calendrier;  // calendar record, 0 none
  int32_t Valeur;       // 0 whenever there is no calendar after a load
  uint8_t Coche;
  uint8_t Reserve[3];
};
static_assert(offsetof(TypeRelationApportPeriode, Ident) == 0);

inline constexpr uint32_t TailleLigneRelationApportPeriode = 20;
inline constexpr uint32_t DecalagePeriodeRessource = 0, DecalagePeriodeApport = 4, DecalagePeriodeCalendrier = 8,
                          DecalagePeriodeValeur = 12, DecalagePeriodeCoche = 16;

inline constexpr int32_t IndexIdentPeriode = 1;
inline constexpr int32_t IndexRessourceApportPeriode = 2;  // (Ressource, Apport), unique
inline constexpr int32_t IndexRessourcePeriode = 3;
inline constexpr int32_t IndexApportPeriode = 4;
inline constexpr int32_t IndexCalendrierPeriode = 5;

extern TTableUnite<TypeRelationApportPeriode> TableRelationsApportPeriode;

void LibererTableRelationsApportPeriode();
void CreerTableRelationsApportPeriode();
void EmpilerRelationApportPeriodeCourante();
void DepilerRelationApportPeriodeCourante();
// Positions the table on the row of identifier Ident. The registered find routine.
bool TrouverRelationApportPeriode(uint32_t Ident);

// Action(Argument) on the rows of the current resource, contribution or calendar, noted first, until
// one answers True; the position put back.
bool ParcourirRelationsApportPeriodeDeRessourceCourante(TypeRoutineXi Action, void* Argument);
bool ParcourirRelationsApportPeriodeDeApportCourant(TypeRoutineXi Action, void* Argument);
bool ParcourirRelationsApportPeriodeDeCalendrierCourant(TypeRoutineXi Action, void* Argument);

// `CM_CREER_RELATION_APPORT_PERIODE` from records: the row (R, A) gets calendar C and amount V (made with
// no check mark, or changed); for a class and a contribution whose typology is not of lectures, the rows
// go to the class's named parts (of the first family for practical work, of the second otherwise) that
// follow the class's cursus, and the status is False. Answers its status and the last row's identifier.
bool DefinirApportPeriode(uint32_t Ressource, uint32_t Apport, uint32_t Calendrier, int32_t Valeur);
// `CM_CREER_RELATION_APPORT_PERIODE_COCHE`: the row (R, A) made with that mark, or its mark changed.
bool CocherApportPeriode(uint32_t Ressource, uint32_t Apport, uint8_t Coche);
// `CM_SUPPRIMER_RELATION_APPORT_PERIODE` on the current row.
bool SupprimerRelationApportPeriodeCourante();
// The bulk deletions (each pushes its own code): the rows of a resource record, of a contribution
// record; and the calendar record taken out of its rows (calendar and amount 0, the rows kept).
void SupprimerRelationsApportPeriodeDeRessource(uint32_t Ressource);
void SupprimerRelationsApportPeriodeDeApport(uint32_t Apport);
// The same for the current contribution, as the action of a walk; answers False.
bool SupprimerRelationsApportPeriodeDeApportCourant(void* Argument);
void RetirerCalendrierDesRelationsApportPeriode(uint32_t Calendrier);
// The family 0x36 dispatcher; any other code answers False. Resources, contributions and calendars
// are named by their `Ident`; one that names no row answers False and changes nothing.
bool ExecuterCommandeRelationsApportPeriode(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                            const void* Parametre);
// `CM_CREER_RELATION_APPORT_PERIODE_PAR_DEFAUT`: push and pop only.
void CreerRelationsApportPeriodeParDefaut();

// The verifier of the rows, in this order: the resource missing or not a class or part; the
// contribution missing; a calendar given and missing; a check mark on a part of the second family whose
// contribution is not of options, on a part of the first family whose contribution is not of practical
// work, or on a class. A fault answers False with "Erreur sur la RelationApportPeriode numero =
// <record>"; with repair (`Reparer`) the row is deleted, loses its calendar or its mark.
class TVerificateurRelationApportPeriode : public TVerificateurNetXi {
  KY_CLASSE_FABRIQUE(TVerificateurRelationApportPeriode, TVerificateurNetXi, nullptr)
 public:
  using TVerificateurNetXi::TVerificateurNetXi;
  bool VerifierArticle(TErreur*& Erreur) override;
  // The check of the current row; with Reparer the fault is mended. Answers whether the row is sound.
  static bool VerifierCourante(bool Reparer);
};

void InscrireRelationsApportPeriode();

void InitialiserUniteRelationsApportPeriode();
void FinaliserUniteRelationsApportPeriode();
