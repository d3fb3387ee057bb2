// The weeks a resource is free to keep its place in a course, on the realistic base of the generator:
// `SemainesLibresRessource` (unavailabilities counted, the relation's weeks, a reserve of one room,
// the relation itself left out) for every relation of every placed course, as the verification of a
// base asks it; against a direct check of the same question that walks each relation's resource rows
// and compares the spans and weeks of their placed courses (no components, no room counts, no
// unavailabilities).
// Each figure is the best of a few runs of many passes, in the CPU time of the thread.
//
// Goal: at most 4x the direct check.
// Usage: SemainesLibres_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <cstdio>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/placement/SemainesRessources.h"
#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/RelationsCours.h"
#include "runtime/Xi.h"

namespace {

struct TypeRelation {
  uint32_t Numero, Ressource, Cours;
  TypeDomaineHebdomadaire Semaines;
};

bool EstPlace(const TypeCours& C) {
  return C.GenreCours != GC_Parent && EstEtatPlace(C.Etat) && C.Place >= 0 && C.Place < NombrePlaces;
}

// The direct check: the relation's weeks less those where another placed course of its resource
// meets the course's span on the course's placed weeks.
uint64_t LibresDirect(const TypeRelation& R) {
  XiAllerA(TableCours.Magasin(), R.Cours);
  const TypeCours C = TableCours.Ligne();
  uint64_t Libres = R.Semaines.Bits();
  void* T = TableRelationsCours.Magasin();
  TypeRelationCours& L = TableRelationsCours.Ligne();
  L = TypeRelationCours{};
  L.Ressource = R.Ressource;
  XiChercher(T, IndexRessourceRelationCours);
  for (bool Present = XiNumeroCourant(T) != 0; Present && L.Ressource == R.Ressource;
       Present = XiAllerAuSuivant(T, IndexRessourceRelationCours)) {
    if (L.Cours == R.Cours) continue;
    const uint64_t Semaines = L.Semaines.Bits() & C.SemainesPlacees.Bits() & Libres;
    if (Semaines == 0 || !XiAllerA(TableCours.Magasin(), L.Cours)) continue;
    const TypeCours& O = TableCours.Ligne();
    if (EstPlace(O) && O.Place < C.Place + C.Duree && O.Place + O.Duree > C.Place)
      Libres &= ~(O.SemainesPlacees.Bits() & Semaines);
  }
  return Libres;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "SemainesLibres_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;

  std::vector<TypeRelation> Relations;
  for (const uint32_t N : TableRelationsCours.Tous()) {
    if (!XiAllerA(TableRelationsCours.Magasin(), N)) continue;
    const TypeRelationCours L = TableRelationsCours.Ligne();
    if (XiAllerA(TableCours.Magasin(), L.Cours) && EstPlace(TableCours.Ligne()))
      Relations.push_back({N, L.Ressource, L.Cours, L.Semaines});
  }
  const int32_t Passes = 5;
  int64_t SemainesTrouvees = 0;
  const double TempsLibres = MeilleurePasse(Essais, Passes, [&] {
    SemainesTrouvees = 0;
    for (const TypeRelation& R : Relations) {
      XiAllerA(TableCours.Magasin(), R.Cours);
      XiAllerA(TableRessources.Magasin(), R.Ressource);
      TypeDomaineHebdomadaire Libres;
      SemainesLibresRessource(true, R.Semaines, 1, R.Numero, Libres);
      SemainesTrouvees += TMethodesDomaine::NombreSemaines(Libres);
    }
  });
  int64_t SemainesDirectes = 0;
  const double TempsDirect = MeilleurePasse(Essais, Passes, [&] {
    SemainesDirectes = 0;
    for (const TypeRelation& R : Relations)
      SemainesDirectes +=
          TMethodesDomaine::NombreSemaines(TypeDomaineHebdomadaire::DepuisBits(LibresDirect(R)));
  });
  FermerBase();

  std::printf("realistic base x%d: %zu relations of placed courses, %d places\n", Echelle, Relations.size(),
              NombrePlaces);
  AfficherMesure("SemainesLibresRessource, every relation", TempsLibres, SemainesTrouvees, "free weeks");
  AfficherMesure("direct check of the resource's rows", TempsDirect, SemainesDirectes, "free weeks");
  std::printf("ratio                                          %8.2f   (goal: at most 4)\n",
              TempsLibres / TempsDirect);
  return 0;
}
