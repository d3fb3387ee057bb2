// The host records that peers exchange with CM_ENVOYER_HOST: who is at the other end.
//
// A client (or a searcher) tells its process kind, its name and its version in 305 bytes; a server
// tells its planning's name, its computer's name, its TCP port, its version and the number of the
// server profile it serves in 361 bytes. Servers of an older generation send 360 bytes without a
// version; they are read with the version 7.0.0.0 that they all had.
//
// The records come from peers: every length byte is clamped to its field, and a record of any other
// size is not read (the readers answer none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/Protocole.h"
#include "runtime/Version.h"

inline constexpr size_t TailleEnvoiHostClient = 305;
inline constexpr size_t TailleEnvoiHostServeur = 361;
inline constexpr size_t TailleEnvoiHostServeurSansVersion = 360;

// 0 process kind; 1..32 name, ShortString[31]; 33..304 version.
struct TypeEnvoiHostClient {
  TypeGenreProcess GenreProcess = GP_Inconnu;
  std::string Nom;  // at most 31 bytes
  TypeVersion Version;
};
inline constexpr size_t TailleNomEnvoiHostClient = 31;

// 0..50 planning name, ShortString[50]; 51..82 computer name, ShortString[31]; 83..84 TCP port;
// 85..356 version; 357..360 server-profile number (Int32).
struct TypeEnvoiHostServeur {
  std::string NomPlanning;  // at most 50 bytes
  std::string NomPoste;     // at most 31 bytes
  uint16_t PortTcp = 0;
  TypeVersion Version;
  int32_t IdentProfilServeur = 0;
};
inline constexpr size_t TailleNomPlanningEnvoiHost = 50;
inline constexpr size_t TailleNomPosteEnvoiHost = 31;
// The computer name of the record without a version: ShortString[30].
inline constexpr size_t TailleNomPosteEnvoiHostSansVersion = 30;

// Writes the record in Octets (TailleEnvoiHost... bytes); longer texts are cut, unused bytes are zero.
void EcrireEnvoiHostClient(const TypeEnvoiHostClient& Hote, uint8_t* Octets);
void EcrireEnvoiHostServeur(const TypeEnvoiHostServeur& Hote, uint8_t* Octets);
// The record of a payload of exactly its size; none for any other size.
std::optional<TypeEnvoiHostClient> LireEnvoiHostClient(const uint8_t* Octets, size_t Taille);
// A 361-byte record, or a 360-byte one (port at offset 84, version "" 7.0.0.0, profile 0).
std::optional<TypeEnvoiHostServeur> LireEnvoiHostServeur(const uint8_t* Octets, size_t Taille);

// A short string: a length byte clamped to Maximum, then the bytes; and its writer (zeros after).
std::string LireChaineCourte(const uint8_t* Octets, size_t Maximum);
void EcrireChaineCourte(const std::string& Texte, size_t Maximum, uint8_t* Octets);
