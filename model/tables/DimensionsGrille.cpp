/*
 * Holds the running grid's dimensions and derives them all from days, hours and steps. The check
 * comes before the first assignment, so a refused grid leaves the previous one whole. The two
 * Stocke globals are not touched here.
 */
#include "model/tables/DimensionsGrille.h"

int32_t NombreJours = 1;
int32_t DernierJour = 0;
int32_t NombreHeuresParJour = 10;
int32_t NombrePasParHeure = 2;
int32_t NombrePasParHeureSaisi = 2;
int32_t NombrePlacesParJourStocke = 20;
int32_t NombrePasParHeureStocke = 2;
int32_t NombrePlacesParJour = 20;
int32_t DernierePlaceDuJour = 19;
int32_t NombrePlaces = 20;
int32_t DernierePlace = 19;
int32_t DernierMotPlaces = 0;
int32_t NombreMotsPlaces = 1;

bool DimensionsGrilleAcceptees(int32_t Jours, int32_t HeuresParJour, int32_t PasParHeure) {
  if (Jours < 1 || Jours > 7 || HeuresParJour < 1) return false;
  if (PasParHeure != 1 && PasParHeure != 2 && PasParHeure != 4 && PasParHeure != 6) return false;
  // Dividing the limit avoids overflowing the product for huge hour counts; at 6 steps, 145 / 6
  // allows 24 hours.
  return HeuresParJour <= NombreMaximalPlacesParJour / PasParHeure;
}

bool DefinirDimensionsGrille(int32_t Jours, int32_t HeuresParJour, int32_t PasParHeure) {
  if (!DimensionsGrilleAcceptees(Jours, HeuresParJour, PasParHeure)) return false;
  NombreJours = Jours;
  DernierJour = Jours - 1;
  NombreHeuresParJour = HeuresParJour;
  NombrePasParHeure = PasParHeure;
  NombrePasParHeureSaisi = PasParHeure;
  NombrePlacesParJour = HeuresParJour * PasParHeure;
  DernierePlaceDuJour = NombrePlacesParJour - 1;
  NombrePlaces = NombrePlacesParJour * Jours;
  DernierePlace = NombrePlaces - 1;
  // Taken from the count, not the last place: 64 places give 2, hence 3 words, the last one spare.
  DernierMotPlaces = NombrePlaces / 32;
  NombreMotsPlaces = DernierMotPlaces + 1;
  return true;
}

void ReinitialiserDimensionsGrille() { DefinirDimensionsGrille(1, 10, 2); }
