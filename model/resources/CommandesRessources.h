// The command family 0x11 on the fields of the resources: one setter per field on the current
// resource, and the set forms that give one value to each resource of a set.
//
// A setter checks the kind and the right of the resource's kind (teacher `PeutModifierProf`, class
// `PeutModifierDiplome`, parts `PeutModifierTD`, room `PeutModifierSalle`, group none), pushes its code,
// stores the value, writes the row through and pops; it answers whether the row was modified. A
// refused setter pushes nothing and answers the result its field gives (True for some: the client
// sees success without a change). A set form skips the members whose right it lacks and answers
// status True with an empty set.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/resources/Ressources.h"
#include "runtime/Domaine.h"

// `CM_MODIFIER_RESSOURCE`: the whole record but `Ident` from a row of the current file layout
// (TailleLigneRessource bytes, else False), read as a load reads it, with the right of the kind of the
// row replaced. `Genre` and `Numero` are kept (the row is read as one of that kind; other rows name
// the number); a part may move only to a partition of its class, else refused.
bool RemplacerRessource(std::span<const uint8_t> Ligne);
// `CM_MODIFIER_LIENSSELONELEVES_DU_TAB_RESS`, while the base manages students (else False, as without
// the classes' right): the links-by-students flag of each group, class and part of the set, each then
// making its links mandatory (set) or losing the part links inside it (clear).
bool ModifierLiensSelonElevesRessources(bool Valeur, const std::vector<uint32_t>& Ressources);
// `CM_MODIFIER_LIENSAUTRESCLASSE`, while the base manages students (else False): the links between
// classes made mandatory (set) or deleted (clear); answers True with the current resource's `Ident`.
bool ModifierLiensAutresClasses(bool Valeur);

// The text fields (`CM_MODIFIER_NOM_RESSOURCE`, `..._CODE_...`, the teachers' password, first name,
// e-mail, maiden name, addresses, postcode and phones), cut to their field. The name and the code
// answer True without writing when unchanged, and refresh the copies the resource relations hold.
bool ModifierTexteRessource(uint32_t Code, std::string_view Texte);
// The value fields: daily and weekly maxima and the out-of-teaching flag of any kind; the teachers'
// number of months, overtime mode, monthly quota and the two maxima of the first quota.
bool ModifierValeurRessource(uint32_t Code, int32_t Valeur);
// `CM_MODIFIER_EFFECTIF_SAISI_RESSOURCE`: unchanged, True without writing; a room the user may not
// use, False; the groups holding a class or a part recount their headcount.
bool ModifierEffectifSaisiRessource(int32_t Effectif);
// `CM_MODIFIER_PROPRIETAIRE_RESSOURCE`: the owner's code, "SPR" when empty.
bool ModifierProprietaireRessource(std::string_view Proprietaire);
// `CM_MODIFIER_PROTECTION_RESSOURCE`, rooms only (the field is another kind's elsewhere): the flag,
// and the owner when given, else "SPR" when the room has none.
bool ModifierProtectionRessource(uint8_t Protection, std::string_view Proprietaire);

// The fields that name a row of another table, from that row's identifier:
// `CM_MODIFIER_CIVILITE_RESSOURCE` (teachers; refused: True; none when not found, stored when it
// differs), `CM_MODIFIER_VILLE_RESSOURCE` (teachers; none when not found), `CM_MODIFIER_CURSUS_RESSOURCE`
// (classes and parts; none when not found; then the resource's contribution-period relations go),
// `CM_MODIFIER_CALENDRIER_RESSOURCE` (classes and parts; the first calendar when not found; a class
// hands the new calendar on to the resources it holds that had its former one) and
// `CM_MODIFIER_SITE_RESSOURCE` (rooms; refused: True; the rooms' default site when not found, stored
// when it differs).
bool ModifierReferenceRessource(uint32_t Code, uint32_t Ident);
// `CM_MODIFIER_SITE_RESSOURCE` with a site record: rooms only, with the right to modify rooms (else
// True, nothing done); stored when it differs, and then the resources of the room's courses (every
// week) get their weeks marked modified (`ActualiserRessourcesDesCours`). False when not written.
bool ModifierSiteSalle(uint32_t Site);
// `CM_MODIFIER_NOMBRE_SALLES_RESSOURCE` on the current room: refused (False) for another kind, without
// the right to modify rooms, for N 0, a room refused to the user or a count `VerifierNombreSalles`
// refuses; a room becoming a group goes through the room-group assignment, a group becoming a room
// first lets its rooms go. Answers whether the row was modified.
bool ModifierNombreSallesRessource(int32_t N);

// The teacher figures, teachers only. With the teacher's status giving its quota Q, its first quota
// T, its flat second quota D and its rest R, products and quotients through `MulDiv` (-1 for a divisor
// of 0): `CM_MODIFIER_QUOTITE_SERVICE_RESSOURCE`(N) sets the service N, the third quota N x the
// general minimum / Q, the first (N - third - D) x T / (R + T) and the second from the first; a
// teacher whose service was 0 gets the weekly quotas of it. `CM_MODIFIER_QUOTITE_T1_RESSOURCE` and
// `..._T3_...` set their quota and recompute the two others.
bool ModifierQuotiteRessource(uint32_t Code, int32_t Valeur);
// `CM_MODIFIER_STATUT_RESSOURCE`: the status of identifier Ident (False when none) and its figures;
// with Appliquer, its weekly quota on the weeks of its domain and 0 on the others.
bool ModifierStatutRessource(uint32_t Ident, bool Appliquer);

// `CM_MODIFIER_IDENTIFIANT_RESSOURCE`: the external identifier (cut to 80), refused when not empty
// and held already by a resource of the same kind, the resource itself included, or, for a class or
// a part, by a class or a part of the other kinds.
bool ModifierIdentifiantRessource(std::string_view Identifiant);
// `CM_MODIFIER_DOMAINE_MODIFIE_RESS`: the weeks W added to (Ajouter) or taken from the weeks marked
// modified, stored when they change; adding does nothing while the base does not mark modified weeks.
void ModifierDomaineModifieRessource(bool Ajouter, const TypeDomaineHebdomadaire& Semaines);

// Run after every load: each teacher whose quotas and his status's flat second quota do not add up to
// his service gets his service raised to their sum, or the difference added to his third quota. The
// rows change in the store alone (no write-through); the base is marked modified when one changed.
void ReequilibrerServicesProfesseurs();

// The moves of the resources when a row they name is deleted, by their own operations: a civility's
// and a status's teachers to the replacement, a calendar's groups, classes and parts (blank ones
// included) to the blank calendar, a site's rooms to the rooms' default site. The unit installs them
// at its start (the previous ones put back at its stop); a place clears the teachers' town.
void InstallerReportsRessources();
void RetirerReportsRessources();
void RetirerLieuDesProfesseurs(uint32_t Lieu);

// The family 0x11 dispatcher. The creation, duplication and deletion codes go to
// model/resources/CreationRessources.h; the codes not built yet answer False, as do the two names
// without operation.
bool ExecuterCommandeRessources(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
