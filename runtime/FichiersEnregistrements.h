// Files of fixed-size records, the form of every table file of a base.
//
// Failures are reported as the system always reported them here: opening and creating set the
// flag `ErreurFichierEnregistrements` and never throw; reading sets `FinFichierEnregistrements`;
// writing and seeking throw the platform's stream error (`plateforme::EErreurFlux`), so a record
// that could not be written whole is never taken for written. Both flags are per thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/FluxFichier.h"

// One open record file. `Flux` is null while closed.
struct TypeFichierEnregistrements {
  std::unique_ptr<plateforme::TFluxFichier> Flux;
  int32_t TailleEnregistrement = 0;  // bytes
  int32_t ModeOuverture = 0;         // a mode of platform/FluxFichier.h
};

// True when the last open or create of this thread failed.
extern thread_local bool ErreurFichierEnregistrements;
// True when the last read of this thread got no whole record.
extern thread_local bool FinFichierEnregistrements;

// Opens Nom with Mode for records of Taille bytes (Taille > 0), closing whatever Fichier held.
// Sets `ErreurFichierEnregistrements` (True on failure, the file then closed); never throws.
void OuvrirFichierEnregistrements(const std::string& Nom, int32_t Mode, int32_t Taille,
                                  TypeFichierEnregistrements& Fichier);
// Creates the file or empties it, closes it and opens it again with Mode, as above.
void CreerFichierEnregistrements(const std::string& Nom, int32_t Mode, int32_t Taille,
                                 TypeFichierEnregistrements& Fichier);
// Closes the file (Flux null afterwards); `ErreurFichierEnregistrements` := False.
void FermerFichierEnregistrements(TypeFichierEnregistrements& Fichier);
// Writes one record (the first TailleEnregistrement bytes of Enregistrement) at the current
// position. Throws EErreurFlux unless every byte was written, and std::invalid_argument when
// Enregistrement is shorter than a record.
void EcrireEnregistrementFichier(TypeFichierEnregistrements& Fichier,
                                 std::span<const uint8_t> Enregistrement);
// Reads one record at the current position into Enregistrement. `FinFichierEnregistrements` := True,
// and Enregistrement unchanged, when no whole record was left (a truncated last record is not
// taken for a record); else False. Throws EErreurFlux on a read error of the system, and
// std::invalid_argument when Enregistrement is shorter than a record.
void LireEnregistrementFichier(TypeFichierEnregistrements& Fichier, std::span<uint8_t> Enregistrement);
// Moves to N × record size from an origin (0 the start, 1 the current position, 2 the end).
// Throws EErreurFlux on failure.
void PositionnerFichierEnregistrements(TypeFichierEnregistrements& Fichier, int32_t Origine, int32_t N);
