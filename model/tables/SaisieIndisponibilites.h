// What clients ask of the unavailabilities: the commands of families 0x1D (resources), 0x1E (courses)
// and 0x1F (both tables by their code), and the unavailabilities of a course as a set of place bits.
//
// A client names days and, within each day, places: a request of several days is entered as one range
// when it covers whole days, else as one range per day. The rows themselves are kept in shape by the
// maintenance of model/tables/Indisponibilites.h, which every operation here goes through.
//
// A room group and its rooms are bound: an ordinary room of a group may not be made strictly
// unavailable (kind 1) where and when its group is not, and a group keeps its strict unavailability
// wherever and whenever one of its rooms has one. Such a request is done in part (result 1). The set
// forms therefore treat the groups before their rooms when entering, after them when removing.
//
// A part of a partition takes no unavailability of its own (placement reads its class's, and every load
// deletes a part's rows): entering one is refused as a resource the user may not work on is (result 2),
// and family 0x1F neither enters nor copies one there.
//
// A request is checked whole before anything changes: a kind other than 0 or 1, days outside the grid
// or reversed, places outside the day or reversed make it malformed (status 0, nothing changed), so
// that no request can make the per-day loop run for ever.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/tables/CodesCommandes.h"
#include "runtime/Domaine.h"

inline constexpr CodeCommandeModification CM_ENTRER_INDISPONIBILITE_RESSOURCE = 0x801D0001;
inline constexpr CodeCommandeModification CM_ENTRER_INDISPONIBILITES_RESSOURCES = 0x801D0002;
inline constexpr CodeCommandeModification CM_RETIRER_INDISPONIBILITE_RESSOURCE = 0x801D0003;
inline constexpr CodeCommandeModification CM_RETIRER_INDISPONIBILITES_RESSOURCES = 0x801D0004;
inline constexpr CodeCommandeModification CM_ENTRER_INDISPONIBILITE_COURS = 0x801E0001;
inline constexpr CodeCommandeModification CM_ENTRER_INDISPONIBILITES_COURS = 0x801E0002;
inline constexpr CodeCommandeModification CM_RETIRER_INDISPONIBILITE_COURS = 0x801E0003;
inline constexpr CodeCommandeModification CM_RETIRER_INDISPONIBILITES_COURS = 0x801E0004;
inline constexpr CodeCommandeModification CM_SUPPRIMER_INDISPONIBILITES_RESSOURCES = 0x801F0303;

// The request of families 0x1D and 0x1E: 0 `Genre`, 1 `Domaine` (7 bytes), 8 `JourDebut`, 12
// `JourFin`, 16 `PlaceDebut`, 20 `PlaceFin` (places within the day), then for the set forms the set.
inline constexpr uint32_t TailleDemandeIndisponibilite = 24;
struct TypeDemandeIndisponibilite {
  uint8_t Genre = 0;
  TypeDomaineHebdomadaire Domaine;
  int32_t JourDebut = 0, JourFin = 0, PlaceDebut = 0, PlaceFin = 0;
};

// The result of one element.
inline constexpr uint8_t ResultatIndispoFait = 0;
inline constexpr uint8_t ResultatIndispoEnPartie = 1;  // a room-group rule kept part of the request
inline constexpr uint8_t ResultatIndispoRefuse = 2;    // the user may not work on the element
inline constexpr uint8_t ResultatIndispoEchec = 3;     // a maintenance routine failed

// The absolute ranges of a request: one when it lies in one day or covers whole days, else one per
// day. The request must be sound (`DemandeIndisponibiliteValide`).
struct TypePlageIndispo {
  uint32_t Debut, Fin;
  bool operator==(const TypePlageIndispo&) const = default;
};
std::vector<TypePlageIndispo> PlagesDemande(const TypeDemandeIndisponibilite& Demande);
// Kind 0 or 1, days within the grid in order, places within the day in order.
bool DemandeIndisponibiliteValide(const TypeDemandeIndisponibilite& Demande);

// On the current resource / course (its parent for a piece of a split course): pushes the command's
// code, enters or removes the request, marks the base modified unless it failed, answers the result
// byte (status True below 2) and pops. Result 2, nothing pushed, changed or answered, when the
// requesting user may not work on it. The request must be sound.
uint8_t EntrerIndisponibiliteRessource(const TypeDemandeIndisponibilite& Demande);
uint8_t RetirerIndisponibiliteRessource(const TypeDemandeIndisponibilite& Demande);
uint8_t EntrerIndisponibiliteCours(const TypeDemandeIndisponibilite& Demande);
uint8_t RetirerIndisponibiliteCours(const TypeDemandeIndisponibilite& Demande);

// Deletes every row of each resource of identifier in Idents (unknown ones skipped); answers status
// True with the identifiers of the resources found, and returns them.
std::vector<int32_t> SupprimerIndisponibilitesRessources(const std::vector<int32_t>& Idents);

// The family dispatchers. 0x1D and 0x1E: the single forms take the element's identifier as value
// (unknown: False); the set forms answer True and the counts of results 0, 1 and 2. 0x1F: the
// maintenance routines on a 24-byte record naming the element and its table (30 or 31).
bool ExecuterCommandeIndisponibilitesRessources(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                                const void* Parametre);
bool ExecuterCommandeIndisponibilitesCours(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
bool ExecuterCommandeIndisponibilites(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// ---- A course's unavailabilities as place bits -----------------------------------------------------

// Clears Bits, then sets the places of every row of kind Genre of the current course (all weeks), up
// to the last bit Bits holds and bit 0x3FFF.
void PlacesIndisponiblesCoursCourant(std::span<uint32_t> Bits, uint8_t Genre);
// Replaces the current course's rows of kind Genre over Domaine by one row per maximal run of set bits
// of Bits. While a base of another grid is converted, the bits are the old grid's places and each run
// is converted (`ConvertirPlagePlaces`); a run that does not convert is dropped. False when a
// maintenance routine failed.
bool SaisirIndisponibilitesCoursDepuisPlaces(std::span<const uint32_t> Bits, uint8_t Genre,
                                             const TypeDomaineHebdomadaire& Domaine);
// The current resource receives a copy of the rows (both kinds) of its kind's blank resource; the
// resource stays current. True when there was nothing to copy.
bool CopierIndisponibilitesDuModele();
