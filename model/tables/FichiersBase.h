// The names and the opening of a base's files, as far as the table files need them.
//
// A base is a header file ".SMP" and one file per table, all named by changing the extension of
// `NomBaseCourante`. Opening a table file may meet a file that another process (a copy, a backup
// tool) holds for a moment: the open is tried again after a pause, up to a bound read from the
// settings, never forever and never without a pause, so that a file held for good ends in a clear
// failure instead of a server that spins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/FichiersEnregistrements.h"

// Full path of the open base's header file; every file of the base is named by changing its extension.
extern std::string NomBaseCourante;
// The header's extension.
inline constexpr char ExtensionBase[] = ".SMP";

// The open modes of the base's files: 1 reads and writes, exclusively; anything else reads, denying
// writes to others (the numbers the system always used: 18 and 32).
int32_t ModeOuvertureFichier(int32_t Mode);

// Where the bound of the retries is kept: a number of milliseconds, 10 s when missing or out of
// 0 .. 600000.
inline constexpr char CheminReglagesFichiers[] = "Software\\Veltoria\\Corvala\\Fichiers";
inline constexpr char NomReglageDelaiOuverture[] = "Delai Ouverture";
inline constexpr uint32_t DelaiOuvertureParDefautMs = 10000;
// The pause between two tries.
inline constexpr uint32_t PauseReessaiMs = 50;
// The bound read from the settings, in milliseconds.
uint32_t DelaiOuvertureFichiers();

// The pause between two tries (the thread sleeps). Replaceable so that a test counts tries instead
// of waiting; null puts the sleep back. Answers the previous one.
using TypePauseReessai = void (*)(uint32_t Millisecondes);
TypePauseReessai DefinirPauseReessai(TypePauseReessai Pause);

// Makes the data written to an open table file reach the disk: `SynchroniserDonnees` of the stream,
// or, when set, a replacement (tests count the syncs or make them fail). Throws
// plateforme::EErreurFlux on failure. Answers the previous replacement; null puts the stream's back.
using TypeSynchroniserFichier = void (*)(plateforme::TFluxFichier& Flux);
TypeSynchroniserFichier DefinirSynchronisationFichier(TypeSynchroniserFichier Synchroniser);
void SynchroniserFichier(plateforme::TFluxFichier& Flux);

// Opens Nom as a record file (`OuvrirFichierEnregistrements`) with ModeFichier, a mode of
// platform/FluxFichier.h, and records of TailleLigne bytes. With Reessayer, a failed open is tried
// again after each pause until the bound of the settings has passed. True when open;
// `ErreurFichierEnregistrements` tells the same, and Raison receives the system's text of the last
// failure.
bool OuvrirFichierAvecReessai(const std::string& Nom, int32_t ModeFichier, int32_t TailleLigne,
                              TypeFichierEnregistrements& Fichier, bool Reessayer, std::string* Raison = nullptr);

// Nom with its extension (from the last dot of its last component) replaced by Extension (which
// holds its dot).
std::string ChangerExtension(std::string_view Nom, std::string_view Extension);
// The "_ancien" name of a file: "_ancien" between its name and its extension, in the same folder;
// a bare name is made a full path against the current folder.
std::string NomFichierAncien(std::string_view Nom);
