// The central dispatcher of modification requests.
//
// Every change a client asks for ends in `ExecuterCommandeModification`, which hands it to the
// dispatcher of the command's family (the code AND 0x0FFF0000), from one constant table. A family
// dispatcher reads the request's data only through a `TLecteurRequete` (model/tables/LecteurRequete.h).
//
// How it fails. A family with no dispatcher answers False and changes nothing. A request too short for
// its command (`EErreurRequete`) answers False, its code and size in the trace. Whatever a dispatcher
// throws, the command stack is first brought back to its depth at the call: an operation that threw
// between its push and its pop would otherwise leave the depth above 1 for good, and no later request
// would ever be answered. Before that, what the request changed is undone (model/tables/AnnulationRequete.h):
// memory, its rows and its broadcasts as before it. Any other exception then goes on to the request
// handler (status 0).
#pragma once

#include <cstdint>
#include <span>

#include "model/tables/CodesCommandes.h"

// A family dispatcher: the request's code, its value, the size of its data and the data.
using TypeExecuterCommande = bool (*)(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);
// The sites dispatcher, given the family (0x00300000 to 0x00320000) first.
using TypeExecuterCommandeSites = bool (*)(uint32_t Famille, uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                           const void* Parametre);

// Runs the request Requete with its value and its Taille bytes of data at Parametre (null: none),
// through its family's dispatcher; answers that dispatcher's result, False when the family has none.
bool ExecuterCommandeModification(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// One family of the table: its value (0x00070000), the table or group it changes and its dispatcher.
// A family whose unit has not been written yet has neither dispatcher, and answers False.
struct TypeFamilleCommandes {
  uint32_t Famille;
  const char* Table;
  TypeExecuterCommande Executer;
  TypeExecuterCommandeSites ExecuterSites;
};
// The families 0x01 to 0x36, in order (0x0A, the disciplines, has names but no operation).
std::span<const TypeFamilleCommandes> FamillesCommandes();

// ---- Family 0x26, the base's verification, in the base's lifecycle above this layer ------------

// What the base's lifecycle gives for the verification commands (family 0x26).
class ICommandesVerificationBase {
 public:
  virtual ~ICommandesVerificationBase() = default;
  virtual bool ExecuterCommandeVerificationBase(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                                const void* Parametre) = 0;
};
// Registers the implementation (null: none, the family answers False) and answers the previous
// one, for the caller to put back. Not owned.
ICommandesVerificationBase* EnregistrerCommandesVerificationBase(ICommandesVerificationBase* Commandes);
// Whether family 0x26 has someone to answer it: a registered implementation or a replaced dispatcher.
bool CommandesVerificationBaseDisponibles();

// ---- Replacing a family's dispatcher -------------------------------------------------------------

// Makes Executer the dispatcher of Famille (bits 16 to 27 in place, 0x00070000) over the table's
// own; null gives the table's own back. Answers the replacement it removes, for the caller to put
// back. For tests, which give a family a dispatcher that records its calls. A sites family is
// replaced by `RemplacerExecuteurSites`.
TypeExecuterCommande RemplacerExecuteurFamille(uint32_t Famille, TypeExecuterCommande Executer);
TypeExecuterCommandeSites RemplacerExecuteurSites(TypeExecuterCommandeSites Executer);
