// The weights by which the placement of courses values the places of the grid: an overall weight and
// the weights of eight criteria. They are not saved with the base: the program's start and the creation
// of a new base give the defaults, and opening a base keeps them. Family 0x05 changes them (no header
// write).
//
// `CriteresBoucle` describes, for each criterion, the range over which the automatic placement may vary
// its weight; it is built from the defaults at the unit's start.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

inline constexpr int32_t NombreOptionsPlacement = 9;
inline constexpr std::array<int32_t, NombreOptionsPlacement> OptionsParDefaut = {10, 30, -10, -10, 50,
                                                                                 0,  15, 50,  -10};
// 0 the overall weight of a place's value; 1 to 8 the criteria: free half-days, teachers' gaps, classes'
// gaps, free days, gaps left at half-days, wishes of resources, wishes of courses, spreading of subjects.
extern std::array<int32_t, NombreOptionsPlacement> OptionsPlacement;

inline constexpr int32_t NombreCriteresBoucle = 8;
struct TypeCritereBoucle {
  std::string Nom;            // the translated name, taken at the unit's start
  int32_t* Option = nullptr;  // the option of the same index in `OptionsPlacement`
  int32_t Debut = 0;
  int32_t Fin = 0;
  int32_t Pas = 1;
  int32_t Reserve = 0;
  // Stores a value of the range into `Option`: as is for a favouring criterion, negated for a penalising.
  void (*Affecter)(int32_t& Option, int32_t Valeur) = nullptr;
};
extern std::array<TypeCritereBoucle, NombreCriteresBoucle> CriteresBoucle;
// The number of values of each criterion's range, their product and the combination in progress.
extern std::array<int32_t, NombreCriteresBoucle> NombreValeursCritere;
extern int64_t NombreCombinaisons;
extern int64_t CombinaisonCourante;

// |Fin − Debut| div Pas + 1, counted without overflow; 1 for a step that is not positive.
int32_t CompterValeursCritere(int32_t Debut, int32_t Fin, int32_t Pas);
// The product of the counts, except that once the running product passes 100000 the counts left are not
// multiplied in.
int64_t CompterCombinaisons(std::span<const int32_t> Nombres);
inline constexpr int64_t CombinaisonsSansLimite = 100000;

// `CM_METTRE_OPTIONS_PAR_DEFAUT`: the defaults, always one command and one broadcast; True.
bool MettreOptionsParDefaut();
// `CM_MODIFIER_OPTION`: False for an index above 8 or a value already held; otherwise stored and
// broadcast (8 bytes: index byte, 3 unused, Int32 value); True.
bool ModifierOption(int32_t Indice, int32_t Valeur);
// Family 0x05: True when the code's routine answered True.
bool ExecuterCommandeOptions(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre);

// The defaults, without a command or a broadcast (the unit's start, a new base).
void InitialiserOptions();
// `CriteresBoucle` from `OptionsParDefaut`, then the counts, their product and `CombinaisonCourante` 0.
void InitialiserCriteresBoucle();

void InitialiserUniteOptionsPlacement();
// Frees the criteria's names.
void FinaliserUniteOptionsPlacement();
