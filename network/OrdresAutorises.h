// The orders a peer may have executed here, and the two ends of an order's exchange.
//
// Recreating an object from a name a peer chose is the most dangerous thing the network objects do,
// so a received order is recreated only when its class is on the allow-list: a class derived from
// TOrdreReseau that the program admits with EnregistrerOrdreAutorise. The list is empty in this
// system (it defines no order); whatever else the name designates, registered class or not, the
// order is ignored before anything is created, and no answer goes back. Likewise an answer is read
// only into an object of the class of the order that was sent.
//
// What a peer sent is read by a strict formatter: every length, count and nesting is held to what
// the bytes can hold, and a short or malformed stream stops the read (the order is then ignored,
// or the answer treated as absent).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "network/OrdreReseau.h"

// The longest order class name a message carries (a short string of 40 characters).
inline constexpr size_t LongueurNomOrdreMax = 40;

// The error of an exchange that brought back no usable answer.
inline constexpr std::string_view TexteReponseOrdreAbsente =
    "TVxClientServeur.EnvoyerOrdreReseauSynchrone : BufferReponse = NIL";

// Admits Classe on the allow-list. Throws std::logic_error unless Classe derives from
// TOrdreReseau, can be instantiated and has a name of at most LongueurNomOrdreMax bytes.
void EnregistrerOrdreAutorise(const TClasse& Classe);
template <class T>
void EnregistrerOrdreAutorise() {
  EnregistrerOrdreAutorise(ClasseDe<T>());
}
// Takes Classe off the list.
void RetirerOrdreAutorise(const TClasse& Classe);
// The allowed class of exactly that name, or null.
const TClasse* ChercherOrdreAutorise(std::string_view Nom);
int32_t NombreOrdresAutorises();

// The bytes that carry Ordre in request mode.
std::vector<uint8_t> EcrireRequeteOrdre(TOrdreReseau& Ordre);
// The bytes that carry Ordre in answer mode.
std::vector<uint8_t> EcrireReponseOrdre(TOrdreReseau& Ordre);

enum TypeResultatOrdreRecu : uint8_t {
  ORR_Execute,      // executed; Reponse holds the answer to send back
  ORR_NonAutorise,  // the name is not an allowed order: nothing created, nothing to answer
  ORR_Illisible,    // the bytes are not the order's request: nothing executed, nothing to answer
};

// A received order, named NomClasse, carried by Donnees in request mode: when allowed and readable,
// recreated, executed here (TComportementLocal), written in answer mode into Reponse and freed. An
// exception leaving the order's execution becomes its error tree.
TypeResultatOrdreRecu ExecuterOrdreRecu(std::string_view NomClasse, std::span<const uint8_t> Donnees,
                                        std::vector<uint8_t>& Reponse);

// The answer named NomClasse, carried by Donnees, to Ordre: read into a new object of Ordre's class,
// then written again in answer mode and read into Ordre; answers Ordre's error tree (null on
// success). An answer of another class, an empty or an unreadable one leaves Ordre as it was and
// answers a new error TexteReponseOrdreAbsente (with the read error's text as its child).
TErreur* LireReponseOrdre(TOrdreReseau& Ordre, std::string_view NomClasse, std::span<const uint8_t> Donnees);

// Empties the allow-list.
void InitialiserUniteOrdresAutorises();
void FinaliserUniteOrdresAutorises();
