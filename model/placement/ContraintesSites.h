// The site rules of the course being placed: when sites are managed, each teacher, class and part of
// the course must have time to travel to and from its other courses on other sites, must not meet a
// site a forbidden journey keeps apart, must not change site more often a day than the maximum; and
// the course's own rooms must not be on several sites in a week. Every rule strikes start places of
// the values per place, reporting its reason to the diagnostics:
//   19 no pause between the course and another of the resource on another site;
//   20 the travel time between them;
//   21 the most site changes a day;
//   22 a forbidden journey;
//   23 the course's rooms on several sites in a common week.
//
// One object for the course being placed (`Creer`), then `Appliquer` for each of its resources. It
// owns everything it makes (model/placement/SitesUtilises.h) and reuses its per-place pools from one
// resource to the next.
//
// Untrusted rows: another course whose place and duration leave its day or the grid is skipped; the
// journeys' extreme codes are computed in 64 bits and bounded (a duration is at most a day, a margin
// or a count of weeks at most a year), so that no code makes a loop run long.
//
// Main thread only, within one computation of the placement.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "model/placement/SitesUtilises.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Domaine.h"
#include "runtime/Objet.h"

// The diagnostic reasons of the site rules.
inline constexpr uint8_t RaisonSitesPause = 19, RaisonSitesTrajet = 20, RaisonSitesChangements = 21,
                         RaisonSitesInterdit = 22, RaisonSitesSallesCours = 23;

// Sites reached with their weeks.
using TypeSitesSemaines = std::vector<std::pair<uint32_t, TypeDomaineHebdomadaire>>;

// A count of site changes on a set of weeks.
struct TChangementSite {
  TypeDomaineHebdomadaire Semaines;
  int32_t Nombre = 0;
};

// A chain of site changes of a day: the changes per week and the sites reached last.
class TChangementsSites {
 public:
  void Vider();
  // The chain continued by a course on the sites U: each pair of a site reached last and a site of U
  // that differ and share weeks is one more change on those weeks; the sites reached last become U,
  // and the former ones on the weeks U does not cover.
  void Etendre(const TypeSitesSemaines& U);
  int32_t NombreSemaine(int32_t Semaine) const { return FNombres[static_cast<size_t>(Semaine - 1)]; }
  const TypeSitesSemaines& Derniers() const { return FDerniers; }
  // The counts as entries of disjoint weeks, one per count above 0.
  std::vector<TChangementSite> Entrees() const;

 private:
  std::array<int32_t, 52> FNombres{};
  TypeSitesSemaines FDerniers;
};

// The most site changes a day of one resource: what its other courses leave before and after each
// place of the grid.
class TContrainteMaxChangement {
 public:
  // For a grid of NombrePlaces places; the pools kept from one resource to the next.
  void Reinitialiser(int32_t Maximum, int32_t NombrePlaces);
  int32_t Maximum() const { return FMaximum; }
  // Another course at Place for Duree places on the sites U.
  void Enregistrer(int32_t Place, int32_t Duree, const TypeSitesSemaines& U);
  int32_t NombreCoursJour(int32_t Jour) const;
  // For each start place of a day with a course, for the course of Duree places on each site S of
  // Sites: the weeks on which the changes of the day would pass the maximum; Frapper(place, weeks).
  template <class F>
  void Appliquer(int32_t Duree, const TUsedSites& Sites, F&& Frapper);

 private:
  void Calculer(int32_t Jour, int32_t Duree, const TUsedSite& S, std::vector<std::pair<int32_t, TypeDomaineHebdomadaire>>& Coups);

  int32_t FMaximum = 0;
  int32_t FNombrePlaces = 0;
  std::vector<TypeSitesSemaines> FApres;  // [p]: the sites of a course that starts at p + 1
  std::vector<TypeSitesSemaines> FAvant;  // [p]: the sites of a course that ends at p - 1
  std::vector<TChangementsSites> FChainesAvant, FChainesApres;
  std::vector<int32_t> FCoursParJour;
};

// The other course compared: its place, duration, placed weeks, sites, and the course site tested.
struct TParamCousin {
  int32_t Place = 0;
  int32_t Duree = 0;
  TypeDomaineHebdomadaire SemainesPlacees;
  const TUsedSites* Sites = nullptr;
  const TUsedSite* SiteCours = nullptr;
};

// The start places that overlap the other course, left to the occupation rule.
struct TPlagePlaceEnleveCousin {
  int32_t Premiere = 0;
  int32_t Derniere = -1;
  bool Contient(int32_t Place) const { return Place >= Premiere && Place <= Derniere; }
};

class TContraintesSites : public TObjetInterfacable {
  KY_CLASSE_FABRIQUE(TContraintesSites, TObjetInterfacable, nullptr)
 public:
  // For the current course, to be placed on the weeks W: none unless sites are managed and the course
  // has a teacher, class or part over its weeks and uses a site. Its rooms on several sites in a
  // common week strike those weeks at once (reason 23).
  static std::unique_ptr<TContraintesSites> Creer(TValPlaces& ValPlaces, const TypeDomaineHebdomadaire& W,
                                                  bool SemainesTelles);
  // The rules for resource row Ressource, in the course through relation row Relation, on its weeks X.
  virtual void Appliquer(const TypeDomaineHebdomadaire& X, uint32_t Ressource, uint32_t Relation) = 0;
};

class TContraintesSitesRessource final : public TContraintesSites {
  KY_CLASSE_FABRIQUE(TContraintesSitesRessource, TContraintesSites, nullptr)
 public:
  TContraintesSitesRessource(TValPlaces& ValPlaces, const TypeDomaineHebdomadaire& W, bool SemainesTelles,
                             std::unique_ptr<TUsedSites> SitesCours);
  void Appliquer(const TypeDomaineHebdomadaire& X, uint32_t Ressource, uint32_t Relation) override;

  const TUsedSites& SitesCours() const { return *FSitesCours; }
  const TUsedTrajetsSites& TrajetsCours() const { return *FTrajetsCours; }
  // Rule 23, for the sites in conflict (`Creer`).
  void InterdireSallesSurPlusieursSites();

  // Called for each other course of the resource by the walk (the courses table on it).
  void TesterCours();

 private:
  void Frapper(int32_t a, int32_t b, const TypeDomaineHebdomadaire& V, uint8_t Raison);
  void FrapperJour(int32_t Jour, const TypeDomaineHebdomadaire& V, uint8_t Raison);
  void RegleTrajet(const TUsedSite& S, const TUsedSite& S2, const TypeDomaineHebdomadaire& Q);
  void RegleInterdite(const TUsedSite& S, const TUsedSite& S2, const TypeDomaineHebdomadaire& Q);
  void RegleInterditeSens(int32_t Sens, const TUsedTrajetSite& T, const TypeDomaineHebdomadaire& V);

  const TSites* FSites;
  std::vector<int32_t> FPauses;  // the positions of the active pauses, in order, up to the first inactive
  TypeDomaineHebdomadaire FW;
  uint32_t FCours;
  int32_t FDuree;
  bool FParentDivise;
  TValPlaces* FValPlaces;
  bool FSemainesTelles;
  std::unique_ptr<TUsedSites> FSitesCours;
  std::unique_ptr<TUsedTrajetsSites> FTrajetsCours;
  // The resource being processed.
  uint8_t FGenre = 0;
  uint32_t FRessource = 0, FRelation = 0;
  TypeDomaineHebdomadaire FX, FXElargi;
  bool FAvecInterdits = false;
  TParamCousin FCousin;
  TPlagePlaceEnleveCousin FPlage;
  TContrainteMaxChangement FMaxChangement;
};

// The walks the rules make (model/resources): the courses of the current resource for the site rules
// are in model/resources/ParcoursCoursRessources.h (`ContraintesSitesCours`), the resources they look
// at in model/resources/ParcoursRessources.h (`AjouterContrainteSitesRessource`).
