// The walks over the resources, the collectors that serve as their actions, and the values derived
// from the current resource.
//
// Every walk here keeps the current resource and puts it back when it ends, whether it ends at its
// last member, because an action answered True, or because an action threw. It takes its members
// before the first call (a snapshot of record numbers, as `XiParcourir` does) and, at each member,
// goes to it again and checks it still belongs to the walk, so that an action may delete the row it
// stands on, or any other: a member gone meanwhile is passed by. Rows an action adds are not visited.
// The walk stops at the first member for which the action answers True and answers that answer
// (False when there was no member). During a call the resources table stands on the member.
//
// The walks by kind leave out the kind's blank resource: they start after the kind's first row in
// their index order, which is where the blank resource sorts (empty name, partition 0, made first).
//
// Nothing here changes the base but `ReinitialiserDomaineModifie`, an upgrade of older bases.
// Main thread only, one request at a time.
#pragma once

#include <cstdint>

#include "model/resources/Ressources.h"
#include "runtime/Memoire.h"
#include "runtime/Xi.h"

// ---- Walks ----------------------------------------------------------------------------------------

// Every resource, in record-number order (blank resources included).
bool ParcourirRessources(TypeRoutineXi Action, void* Argument);
// The resources of kind Genre in name order (index 9), the kind's blank resource left out.
bool ParcourirRessourcesDeGenre(uint8_t Genre, TypeRoutineXi Action, void* Argument);
// The rooms whose site is site row Site, in record-number order (the blank room too, when it is on
// that site). Not the courses of a site: those are `ParcourirCoursSi` (model/resources/Cours.h).
bool ParcourirRessourcesSi(uint32_t Site, TypeRoutineXi Action, void* Argument);
// The named parts of kind Genre (3 or 4; another kind has none) of class record Classe, in the order
// of index 1 (partition, then name): parts whose partition divides that class. The first form takes
// kind 3, the last the current resource as the class.
bool ParcourirPartiesDeClasse(uint32_t Classe, TypeRoutineXi Action, void* Argument);
bool ParcourirPartiesDeClasse(uint32_t Classe, uint8_t Genre, TypeRoutineXi Action, void* Argument);
bool ParcourirPartiesDeClasse(TypeRoutineXi Action, void* Argument);
// The resources whose courses the site rules of the current resource look at: the resource itself,
// then, for a class, its named parts of both kinds; the resources table on each, put back after.
bool AjouterContrainteSitesRessource(TypeRoutineXi Action, void* Argument);
// The teachers whose civility / status is the current row of the civilities / teacher statuses, in
// the order of index 1, the blank teacher left out. Nothing without a current row.
bool ParcourirProfesseursDeCivilite(TypeRoutineXi Action, void* Argument);
bool ParcourirProfesseursDeStatut(TypeRoutineXi Action, void* Argument);
// The classes and parts (kinds 2 to 4) whose calendar is the current calendar, in the order of
// index 1 from after the blank class: the blank parts of kinds 3 and 4 are visited when their
// calendar is that one.
bool ParcourirRessourcesDeCalendrier(TypeRoutineXi Action, void* Argument);
// The classes whose cursus is the current cursus, in the order of index 1, the blank class left out.
bool ParcourirClassesDuCursus(TypeRoutineXi Action, void* Argument);

// Some resource, a blank one included, holds record Enregistrement (not 0) in its field Champ (one of
// the references of `TypeRessource`: `Civilite`, `Statut`, `Calendrier`, `Ville`...). The current
// resource is kept.
bool RessourceNommant(uint32_t TypeRessource::*Champ, uint32_t Enregistrement);

// ---- Collectors: actions of the walks, each answering False ---------------------------------------

// Each adds to the `TypeEnsembleTrie` at Ensemble (initialised by the caller): the current
// resource's record number; its position in index 1; its record number even when present; its
// record number only for a class or a part (kinds 2 to 4); only for a group.
bool CollecterRessource(void* Ensemble);
bool CollecterPositionRessource(void* Ensemble);
bool CollecterRessourceAvecDoublons(void* Ensemble);
bool CollecterClasseOuPartie(void* Ensemble);
bool CollecterGroupe(void* Ensemble);

// ---- Derived values of the current resource -------------------------------------------------------

// The headcount: `EffectifSaisi` for a teacher or a room, and for a class or a part while
// `GestionParEleves` is off; otherwise (a group always) `EffectifCalcule` while `GestionEffectif`
// is on, else `EffectifSaisi` unless it is 0, then `EffectifCalcule`. 0 without a current resource.
int32_t EffectifRessourceCourante();
// A room that stands for several rooms (`NombreSalles` above 1).
bool EstSalleMultiple();
// The same for resource record Ressource; the position kept.
bool EstSalleMultipleDe(uint32_t Ressource);
// A room's site row: its own when it stands for several rooms or belongs to no room group, else
// its room group's. 0 for another kind or without a current resource.
uint32_t SiteDeSalle();
// The current resource's record number is in Ensemble.
bool RessourceDansEnsemble(const TypeEnsembleTrie& Ensemble);

// ---- Upgrade of older bases -----------------------------------------------------------------------

// The current resource's `DomaineModifie` := weeks 1 to 52 when its stored bytes differ, the row
// rewritten in the store only: no write-through, no broadcast (the upgrade runs on a base being
// converted, which is written whole afterwards). Answers whether the row changed.
bool ReinitialiserDomaineModifie();
// The same over every resource, the current resource kept; answers how many rows changed.
int32_t ReinitialiserDomainesModifies();
