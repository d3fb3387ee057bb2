// The per-place computations on the realistic base of the generator (288 places):
//   - `CalculerEtatsPlacesRessource` for every class over weeks 1 to 52, against one raw pass
//     (`XiParcourir`) over the same relation rows (the classes' rows, by a filter on their kind) that
//     goes to each row's course and writes the same words, clearing the grid at each new resource;
//   - `ChoisirPlace` (mode 2) of 13 weeks among 52 on the placement's values per place, filled with
//     varied values and some weeks taken, against one pass that reads every cell's weeks once and
//     keeps the best sum.
// Each figure is the best of a few runs of many passes, in the CPU time of the thread.
//
// Goals: the slot-state grids within 3x their yardstick, the choice of a place within 10x its own.
// Usage: EtatsPlaces_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/Cours.h"
#include "model/resources/EtatsPlacesRessource.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Memoire.h"
#include "runtime/Xi.h"

namespace {

bool LigneDeClasse(void*) {
  return TableRelationsCours.Ligne().GenreRessource == GR_Classe;
}

// The raw pass: the grid of the row's resource, its course's places marked as the computation does.
struct TypeBrut {
  std::vector<uint32_t> Grille;
  uint32_t Ressource = 0;
  int64_t Mots = 0;
};
bool MarquerBrut(void* Argument) {
  TypeBrut& B = *static_cast<TypeBrut*>(Argument);
  const TypeRelationCours& R = TableRelationsCours.Ligne();
  if (R.Ressource != B.Ressource) {
    std::fill(B.Grille.begin(), B.Grille.end(), 0u);
    B.Ressource = R.Ressource;
  }
  if (!XiAllerA(TableCours.Magasin(), R.Cours)) return false;
  const TypeCours& C = TableCours.Ligne();
  if (C.GenreCours == GC_Parent || !EstEtatPlace(C.Etat) || C.Place < 0 || C.Place >= NombrePlaces) return false;
  if ((C.SemainesPlacees.Bits() & R.Semaines.Bits()) == 0) return false;
  const int32_t Fin = std::min(C.Place + C.Duree, NombrePlaces);
  for (int32_t p = C.Place; p < Fin; ++p) {
    uint32_t& Mot = B.Grille[static_cast<size_t>(p)];
    Mot = (Mot & MasqueValeurPlace) == 0 ? Mot | R.Cours : Mot | ValeurPlusieursCours;
    ++B.Mots;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "EtatsPlaces_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;

  std::vector<uint32_t> Classes;
  ParcourirRessourcesDeGenre(GR_Classe, NoterRessourceCourante, &Classes);
  std::vector<uint32_t> Grille(static_cast<size_t>(NombrePlaces));
  const int32_t Passes = 20;
  int64_t Occupees = 0;
  const double TempsEtats = MeilleurePasse(Essais, Passes, [&] {
    Occupees = 0;
    for (const uint32_t C : Classes) {
      XiAllerA(TableRessources.Magasin(), C);
      CalculerEtatsPlacesRessource(DomaineToutesSemaines, Grille.data());
      for (const uint32_t Mot : Grille) Occupees += (Mot & MasqueValeurPlace) != 0;
    }
  });
  TypeBrut Brut;
  Brut.Grille.resize(Grille.size());
  const double TempsBrut = MeilleurePasse(Essais, Passes, [&] {
    Brut.Mots = 0;
    Brut.Ressource = 0;
    XiParcourir(TableRelationsCours.Magasin(), IndexRessourceRelationCours, MarquerBrut, &Brut, LigneDeClasse,
                nullptr, false);
  });

  // The values per place: every week's value varied, a quarter of the places' weeks taken.
  TValPlaces& V = *ValPlaces;
  V.Vider(0);
  uint32_t Graine = 12345;
  const auto Suivant = [&] { return Graine = Graine * 1103515245u + 12345u; };
  for (int32_t p = 0; p < V.NombrePlaces(); ++p) {
    TypeCelluleValeurs& C = V.CelluleValeurs(p);
    for (int16_t& Valeur : C.ValeurSemaine) Valeur = static_cast<int16_t>(Suivant() >> 20 & 0xFF);
    for (int w = 1; w <= 52; ++w)
      if ((Suivant() >> 16 & 3) == 0) C.Occupe.Inclure(w);
  }
  TypeEnsembleTrie Privilegiees{};
  EnsembleInitialiser(Privilegiees);
  TypeChoixPlace Choix;
  const int32_t PassesChoix = 200;
  const double TempsChoix = MeilleurePasse(Essais, PassesChoix, [&] {
    Choix = V.ChoisirPlace(DomaineToutesSemaines, 13, Privilegiees, 2, {});
  });
  int32_t Meilleure = 0;
  const double TempsLecture = MeilleurePasse(Essais, PassesChoix, [&] {
    int32_t Max = INT32_MIN;
    for (int32_t p = 0; p < V.NombrePlaces(); ++p) {
      const TypeCelluleValeurs& C = V.CelluleValeurs(p);
      const uint64_t Libres = DomaineToutesSemaines.Bits() & ~C.Occupe.Bits();
      int32_t Somme = 0;
      for (int w = 0; w < 52; ++w) Somme += (Libres >> (w + 1) & 1) ? C.ValeurSemaine[w] : 0;
      Max = std::max(Max, Somme);
    }
    Meilleure = Max;
  });
  EnsembleLiberer(Privilegiees);
  FermerBase();

  std::printf("realistic base x%d: %zu classes, %d places\n", Echelle, Classes.size(), NombrePlaces);
  AfficherMesure("CalculerEtatsPlacesRessource, every class", TempsEtats, Occupees, "busy words");
  AfficherMesure("XiParcourir, the classes' rows, same words", TempsBrut, Brut.Mots, "words written");
  std::printf("ratio                                          %8.2f   (goal: at most 3)\n", TempsEtats / TempsBrut);
  AfficherMesure("ChoisirPlace, 13 weeks among 52", TempsChoix, Choix.NombrePossibles, "places possible");
  AfficherMesure("one read of every cell", TempsLecture, Meilleure, "best sum");
  std::printf("ratio                                          %8.2f   (goal: at most 10)\n", TempsChoix / TempsLecture);
  return Choix.PlaceChoisie < NombrePlaces ? 0 : 1;
}
