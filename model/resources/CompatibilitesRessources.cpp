/*
 * Answers two yes-or-no questions about a pair of resources by walking the courses of one and
 * testing each against the other. The walk callbacks return true to stop at the first obstacle, so
 * each public routine negates the result of its walk; absent tables or a missing resource raise no
 * objection. Both walks start from the current resource row, which is why XiAllerA comes before
 * them, and position guards put that row back.
 */
#include "model/resources/CompatibilitesRessources.h"

#include <algorithm>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/EtatsPlacesRessource.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/ParcoursRelationsCours.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Unites.h"

namespace {

TypeRessourcesCompatibles GCompatiblesAvant = nullptr;

bool TablesPretesCompatibilitesRessources() {
  return TableRessources.Existe() && TableCours.Existe() && TableRelationsCours.Existe();
}

// The course current, placed within the grid: its places [Debut, Fin).
bool PlacesDuCours(const TypeCours& C, int32_t& Debut, int32_t& Fin) {
  if (C.Place < 0 || C.Place >= PlaceNonPlacee || C.Duree <= 0) return false;
  Debut = C.Place;
  // The sum is taken in 64 bits so that a long duration cannot overflow, then cut at the end of
  // the grid: with 20 places, place 18 and duration 4 give [18, 20).
  Fin = static_cast<int32_t>(std::min<int64_t>(int64_t{C.Place} + C.Duree, std::max(NombrePlaces, 0)));
  return true;
}

struct TypeConflitCours {
  uint32_t Autre = 0;             // R2
  std::vector<uint32_t> Grille;   // R2's place states
};

// The course of R1 current with its row: whether R2 clashes with it.
bool CoursEnConflit(void* Argument) {
  TypeConflitCours& K = *static_cast<TypeConflitCours*>(Argument);
  const uint32_t Cours = TableCours.NumeroCourant();
  const TypeCours C = TableCours.Ligne();
  // Only weeks in which R1 attends and the course takes place count: row weeks 1 to 10 with placed
  // weeks 8 to 12 leave 8 to 10.
  const TypeDomaineHebdomadaire Semaines = TableRelationsCours.Ligne().Semaines & C.SemainesPlacees;
  if (Semaines.EstVide()) return false;
  // The walk in progress belongs to R1, so the current resource becomes R2 only until this
  // callback returns.
  TRetourPosition RetourRessource(TableRessources);
  if (!XiAllerA(TableRessources.Magasin(), K.Autre)) return false;
  int32_t Debut = 0, Fin = 0;
  if (!PlacesDuCours(C, Debut, Fin)) return RessourcePresenteDansCours(Cours, Semaines);
  // The states depend on Semaines, so they are computed again for each placed course, in the
  // buffer the caller sized to the grid.
  CalculerEtatsPlacesRessource(Semaines, K.Grille.data());
  return std::any_of(K.Grille.begin() + Debut, K.Grille.begin() + std::max(Debut, Fin),
                     [](uint32_t Mot) { return (Mot & MasqueValeurPlace) != 0; });
}

// An unavailability row of R1: its places and weeks.
struct TypeIndisponibiliteNotee {
  uint32_t Debut, Fin;
  TypeDomaineHebdomadaire Semaines;
};

bool NoterIndisponibilite(void* Lignes) {
  const TypeIndisponibilite& I = TableIndisponibilitesRessources.Ligne();
  static_cast<std::vector<TypeIndisponibiliteNotee>*>(Lignes)->push_back({I.PlaceDebut, I.PlaceFin, I.Domaine});
  return false;
}

// The course of R2 current: whether it falls on one of R1's unavailabilities.
bool CoursSurIndisponibilite(void* Lignes) {
  const TypeCours& C = TableCours.Ligne();
  int32_t Debut = 0, Fin = 0;
  if (!PlacesDuCours(C, Debut, Fin)) return false;
  // PlaceFin is the last place included, while Fin is one past the course, hence the two different
  // comparisons. For a course on [8, 12), a row 5 to 8 meets it and a row 12 to 15 does not.
  for (const TypeIndisponibiliteNotee& I : *static_cast<const std::vector<TypeIndisponibiliteNotee>*>(Lignes))
    if (I.Debut < static_cast<uint32_t>(Fin) && I.Fin >= static_cast<uint32_t>(Debut) &&
        !(I.Semaines & C.SemainesPlacees).EstVide())
      return true;
  return false;
}

}  // namespace

bool RessourcesCompatiblesParCours(uint32_t R1, uint32_t R2) {
  if (!TablesPretesCompatibilitesRessources()) return true;
  TRetourPosition RetourRessource(TableRessources);
  if (!XiAllerA(TableRessources.Magasin(), R1)) return true;
  TypeConflitCours K;
  K.Autre = R2;
  K.Grille.resize(static_cast<size_t>(std::max(NombrePlaces, 0)));
  return !ParcourirCoursDeRessource(CoursEnConflit, &K, true, false, false, DomaineToutesSemaines);
}

// One-way test: the unavailabilities of R1 against the courses of R2, not the reverse.
bool DisponibilitesCompatibles(uint32_t R1, uint32_t R2) {
  if (!TablesPretesCompatibilitesRessources() || !TableIndisponibilitesRessources.Existe()) return true;
  // A part is judged by its class.
  if (EstPartie(GenreDeRessource(R1))) R1 = RessourceDeRattachementDe(R1);
  TRetourPosition RetourRessource(TableRessources);
  std::vector<TypeIndisponibiliteNotee> Lignes;
  if (!XiAllerA(TableRessources.Magasin(), R1)) return true;
  ParcourirIndisponibilitesRessourceCourante(NoterIndisponibilite, &Lignes, GenreIndispoStricte, {}, true);
  ParcourirIndisponibilitesRessourceCourante(NoterIndisponibilite, &Lignes, GenreIndispoPreference, {}, true);
  // The rows of R1 are already copied into Lignes, so the current resource can now move to R2 for
  // the second walk.
  if (Lignes.empty() || !XiAllerA(TableRessources.Magasin(), R2)) return true;
  return !ParcourirCoursDeRessource(CoursSurIndisponibilite, &Lignes, false, false, false, DomaineToutesSemaines);
}

void InitialiserUniteCompatibilitesRessources() {
  TracerModule("Initialisation du module CompatibilitesRessources.");
  GCompatiblesAvant = DefinirRessourcesCompatibles(RessourcesCompatiblesParCours);
}

void FinaliserUniteCompatibilitesRessources() {
  TracerModule("Finalisation du module CompatibilitesRessources.");
  DefinirRessourcesCompatibles(GCompatiblesAvant);
  GCompatiblesAvant = nullptr;
}
