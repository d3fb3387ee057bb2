#include "model/resources/EtatsPlacesRessource.h"

#include <algorithm>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/RelationsCours.h"
#include "runtime/Unites.h"

namespace {

// Per place, the weeks of the unavailabilities of kind 1 (U1) and of kind 0 (U0), as week bits
// (`TypeDomaineHebdomadaire::Bits`): all zero between computations.
struct TypeTampons {
  std::vector<uint64_t> U1, U0;
  size_t Places() const { return U1.size(); }
};
TypeTampons GTampons;

TypeTampons& Tampons(size_t Places) {
  if (GTampons.Places() != Places) {
    GTampons.U1.assign(Places, 0);
    GTampons.U0.assign(Places, 0);
  }
  return GTampons;
}

// The state of one computation, given to the walks' actions.
struct TypeCalculEtats {
  uint64_t Semaines = 0;
  uint32_t* Grille = nullptr;
  int32_t Places = 0;
  bool Indisponibilites = false;  // a row was met: the week sets are to be read and cleared
};

// The unavailability row current: its weeks of the computation on each of its places.
template <bool Stricte>
bool NoterIndisponibiliteEtats(void* Argument) {
  TypeCalculEtats& K = *static_cast<TypeCalculEtats*>(Argument);
  const TypeIndisponibilite& I = TableIndisponibilitesRessources.Ligne();
  const uint64_t Semaines = I.Domaine.Bits() & K.Semaines;
  const int64_t Fin = std::min<int64_t>(I.PlaceFin, K.Places - 1);
  std::vector<uint64_t>& U = Stricte ? GTampons.U1 : GTampons.U0;
  for (int64_t p = I.PlaceDebut; p <= Fin; ++p) U[static_cast<size_t>(p)] |= Semaines;
  K.Indisponibilites = true;
  return false;
}

// The course and its row with the resource current: its places take its record number.
bool MarquerCoursRessource(void* Argument) {
  const TypeCalculEtats& K = *static_cast<const TypeCalculEtats*>(Argument);
  const TypeCours& C = TableCours.Ligne();
  const TypeRelationCours& R = TableRelationsCours.Ligne();
  if (C.GenreCours == GC_Parent || !EstEtatPlace(C.Etat) || C.Place < 0 || C.Place >= K.Places || C.Duree <= 0)
    return false;
  if ((C.SemainesPlacees.Bits() & R.Semaines.Bits() & K.Semaines) == 0) return false;
  const uint32_t Cours = R.Cours & MasqueValeurPlace;
  const int32_t Fin = static_cast<int32_t>(std::min<int64_t>(int64_t{C.Place} + C.Duree, K.Places));
  for (int32_t p = C.Place; p < Fin; ++p) {
    uint32_t& Mot = K.Grille[p];
    const uint32_t Valeur = Mot & MasqueValeurPlace;
    if (Valeur == 0)
      Mot |= Cours;
    else if (Valeur != Cours)
      Mot |= ValeurPlusieursCours;
  }
  return false;
}

}  // namespace

void CalculerEtatsPlacesRessource(const TypeDomaineHebdomadaire& Semaines, uint32_t* Grille) {
  const int32_t Places = std::max(NombrePlaces, 0);
  std::fill_n(Grille, Places, 0u);
  if (!TableRessources.Existe() || TableRessources.NumeroCourant() == 0) return;
  if (EstSalleMultiple()) {
    TEtatsPlacesMisDeCote MisDeCote;
    CalculerEtatsPlacesDomaine(true, Semaines);
    std::copy_n(EtatsPlaces->Semaine(0), std::min(Places, EtatsPlaces->NombrePlaces()), Grille);
    return;
  }
  TypeCalculEtats K;
  K.Semaines = Semaines.Bits();
  K.Grille = Grille;
  K.Places = Places;
  TypeTampons& U = Tampons(static_cast<size_t>(Places));
  ParcourirIndisponibilitesRessourceCourante(NoterIndisponibiliteEtats<true>, &K, GenreIndispoStricte,
                                             Semaines, false);
  ParcourirIndisponibilitesRessourceCourante(NoterIndisponibiliteEtats<false>, &K, GenreIndispoPreference,
                                             Semaines, false);
  if (K.Indisponibilites) {
    for (size_t p = 0; p < static_cast<size_t>(Places); ++p) {
      const uint64_t U1 = U.U1[p], U0 = U.U0[p] & ~U1;
      // "Holds every week asked": no week of Semaines is missing.
      const bool A = U1 != 0, C = U0 != 0;
      Grille[p] = CoderEtatPlace(A, (K.Semaines & ~U1) == 0, C, (K.Semaines & ~U0) == 0, 0);
    }
    std::fill(U.U1.begin(), U.U1.end(), 0);
    std::fill(U.U0.begin(), U.U0.end(), 0);
  }
  ParcourirCoursDeRessource(MarquerCoursRessource, &K, false, false, false, Semaines);
}

void CreerTamponsEtatsPlacesRessource(int32_t NombrePlaces) {
  Tampons(static_cast<size_t>(std::max(NombrePlaces, 0)));
}

void LibererTamponsEtatsPlacesRessource() {
  GTampons = TypeTampons{};
}

void InitialiserUniteEtatsPlacesRessource() {
  TracerModule("Initialisation du module EtatsPlacesRessource.");
}

void FinaliserUniteEtatsPlacesRessource() {
  TracerModule("Finalisation du module EtatsPlacesRessource.");
  LibererTamponsEtatsPlacesRessource();
}
