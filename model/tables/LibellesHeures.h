// The hour labels of the places of a day: for each place a start label (row 0) and an end label
// (row 1), each shown or not on screen and in print.
//
// The block holds 2 rows of `NombreMaximalPlacesParJour` entries whatever the grid; only the first
// `NombrePlacesParJour` of each row mean anything (and only those are saved in the base header). It is
// allocated zeroed at the unit's start and freed at its stop; `LibellesHeures` is null outside that.
// Family 0x04 changes one entry's field; each setter then writes the header at once, marks the base
// modified and broadcasts. A row other than 0 or 1, or a place beyond the block, is refused.
//
// The hour mark between hours and minutes is the text of the key "SupConstH" ("h" in French).
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/tables/DimensionsGrille.h"
#include "runtime/Booleen.h"

struct TypeLibelleHeure {
  std::string Horaire;  // at most `LongueurHoraire` characters, such as 08h00
  TypeBooleen VisibleEcran;
  TypeBooleen VisibleImpression;
};
inline constexpr uint32_t LongueurHoraire = 6;
inline constexpr int32_t NombreLignesLibellesHeures = 2;  // 0 start of a place, 1 its end
inline constexpr int32_t NombreLibellesHeures = NombreMaximalPlacesParJour;
using TypeLibellesHeures =
    std::array<std::array<TypeLibelleHeure, NombreLibellesHeures>, NombreLignesLibellesHeures>;

extern TypeLibellesHeures* LibellesHeures;

// The broadcasts' data: row byte, 3 unused bytes, place (Int32), then the label's short string (7 bytes)
// and an unused byte, or the flag and 3 unused bytes.
inline constexpr uint32_t TailleDiffusionHoraire = 16;
inline constexpr uint32_t TailleDiffusionVisibilite = 12;

// The setters; False when the block is not allocated, the row or place is out of it, or the value is
// held. The label is cut to 6 characters.
bool SetHoraireLibelleHeure(int32_t Ligne, int32_t Place, const std::string& Horaire);
bool SetVisibleEcranLibelleHeure(int32_t Ligne, int32_t Place, TypeBooleen Valeur);
bool SetVisibleImpressionLibelleHeure(int32_t Ligne, int32_t Place, TypeBooleen Valeur);

// Family 0x04: byte 0 the row, bytes 4-7 the place, from byte 8 the value (a short string or a byte).
// True for its three codes when the setter changed something, False otherwise.
bool ExecuterCommandeLibellesHeures(uint32_t Requete, uint32_t Valeur, uint32_t Taille,
                                    const void* Parametre);

// Every label of the day regenerated from 8 o'clock ("8" and the hour mark).
void CreerLibellesHeuresParDefaut();
// Modifier False (regeneration): from Place to the end of the day, labels every S-th place from the
// time of Libelle, start labels visible on whole hours and end labels on places ending on one; Ligne
// and Propager play no part. Modifier True (editing): Libelle replaces the label (Ligne, Place); with
// Propager, when both it and the present label are not empty, every following label moves by the
// difference of the two times, invalid labels being emptied. Nothing from a place at or past the
// day's end; no command, no broadcast.
void DefinirLibellesHeures(int32_t Place, int32_t Ligne, bool Propager, bool Modifier,
                           std::string_view Libelle);
// Splits a label at the first hour mark: hours before it, minutes after it (0 when none), each trimmed
// and 0 when not a number.
void LireHeureLibelle(std::string_view Libelle, int32_t& Heures, int32_t& Minutes);
// One carry of minutes into hours, hours mod 24, padded to two characters (hours with Remplissage,
// minutes with "0"), joined by the hour mark, cut to 6 characters. FormaterHeure(23, 75, '0') is 00h15.
std::string FormaterHeure(int32_t Heures, int32_t Minutes, char Remplissage);
// Not empty, the third character the hour mark, the first a digit or a space, the second, fourth and
// fifth digits.
bool EstLibelleHeureValide(std::string_view Libelle);
// For bases that kept visibility on start labels only: the start of place 0 and the end of the last
// place become visible, and the end of each other place p takes the flags of the start of place p + 1.
void ReporterVisibiliteFinDePlace();

void InitialiserUniteLibellesHeures();
void FinaliserUniteLibellesHeures();
