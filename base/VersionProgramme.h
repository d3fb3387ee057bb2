// The program's own version and the text shown for a version.
//
// One record type carries the program's version and the open base's (runtime/Version.h). The
// program's numbers are fixed here; every part of the system that states the program's version
// (the settings root, the host record sent to clients, the service names) takes them from
// `RemplirVersion`.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Protocole.h"
#include "runtime/Version.h"

inline constexpr uint32_t VersionMajeureProgramme = 5;
inline constexpr uint32_t VersionMineureProgramme = 0;

// Writes the program's version: "CORVALA" 5.0.6.1.
void RemplirVersion(TypeVersion& Version);
// The program's version as a value.
TypeVersion VersionProgramme();

// The text of a version: its name when AvecNom; then, when AvecEdition, the edition word of the
// process kind between blanks (the relay's without a blank before it; GP_Inconnu counts as a
// server; a kind without a word adds nothing), else one blank; then up to Parties numbers: major 4
// and 5 written as the years 2006 and 2007, any other major as itself (a single part then also
// shows the minor), the minor after " - " (after "." below major 4), release and build after ".".
std::string FormaterVersion(const TypeVersion& Version, int32_t Parties, bool AvecEdition, TypeGenreProcess Genre,
                            bool AvecNom);
