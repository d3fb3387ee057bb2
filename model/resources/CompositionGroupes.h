// Group composition (family 0x23): a group (kind 1) is made of classes and parts joined to it by
// resource relations (group first). A component added to or taken from a group follows the group
// into each of its courses, through the course operations that add and remove a resource; a course
// the requesting user may not work on only has its group rows reconciled. The group's computed
// headcount follows the relations (model/tables/RelationsRessources.h).
//
// The operations answer nothing themselves: the client gets the dispatcher's status. Main thread
// only, one request at a time.
#pragma once

#include <cstdint>

// What `ControleAjoutComposante` answers.
inline constexpr uint8_t ComposanteAcceptee = 0, ComposanteDeGenreRefuse = 1, ComposanteDejaDansGroupe = 2,
                         ComposanteEnConflit = 3, ComposanteIndisponible = 4, ComposanteAbsente = 5;

// Whether resource record Composante may join group record Groupe: absent (or the group itself),
// not a class or part / no group, already in the group (itself, its class or a resource related to
// it), a course of it clashing with the group, a placed course of the group on an unavailability of
// it; else accepted.
uint8_t ControleAjoutComposante(uint32_t Composante, uint32_t Groupe);
// False when group record Groupe has exactly one component and at least one course.
bool PeutRetirerComposante(uint32_t Groupe);
// Records. True when the check accepted the component (even when its relation could not be made).
bool AjouterComposanteAuGroupe(uint32_t Composante, uint32_t Groupe);
bool SoustraireComposanteDuGroupe(uint32_t Composante, uint32_t Groupe);

// The family 0x23 dispatcher. False for a code without operation.
bool ExecuterCommandeCompositionGroupes(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
