// The evaluation of places per resource on the realistic base of the generator: for 50 teachers and
// 50 classes in turn, `Preparer`, the resource's placed courses recorded (`EvaluerSemainesCoursCourant`
// with the courses table on each), then `TValPlaces::AjouterCouts` over weeks 1 to 52 for a course of
// 2 places; against one loop that adds a constant to the same cells (every start place and free week
// of the same values per place, with the same saturation). Both in the CPU time of the thread, best of
// a few runs of several passes; the memo's hit rate is that of the measured passes.
//
// Goal: the evaluation within 4x its yardstick.
// Usage: Evaluation_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "containers/MethodesMathematique.h"
#include "model/placement/EvaluationRessources.h"
#include "model/resources/Cours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Xi.h"

namespace {

constexpr int32_t NombreParGenre = 50;
constexpr int32_t DureeCours = 2;

struct TypeCoursRessource {
  uint32_t Cours;
  TypeDomaineHebdomadaire Semaines;  // the relation's weeks in which the course is placed
};
struct TypeRessourceEvaluee {
  uint32_t Ressource;
  uint8_t Genre;
  std::vector<TypeCoursRessource> Cours;
};

bool NoterCoursPlace(void* Argument) {
  const TypeCours& C = TableCours.Ligne();
  if (!EstEtatPlace(C.Etat) || C.Place < 0 || C.Place >= NombrePlaces) return false;
  const TypeDomaineHebdomadaire W = C.SemainesPlacees & TableRelationsCours.Ligne().Semaines;
  if (W.Bits() != 0)
    static_cast<std::vector<TypeCoursRessource>*>(Argument)->push_back({XiNumeroCourant(TableCours.Magasin()), W});
  return false;
}

void Afficher(const char* Nom, double Temps, int64_t Cellules) {
  std::printf("%-52s %8.3f ms  %10.1f Mcells/s\n", Nom, Temps * 1e3, static_cast<double>(Cellules) / Temps * 1e-6);
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "Evaluation_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;

  // The resources and, for each, its placed courses, collected once.
  std::vector<TypeRessourceEvaluee> Ressources;
  for (const uint8_t Genre : {uint8_t{GR_Professeur}, uint8_t{GR_Classe}}) {
    std::vector<uint32_t> DuGenre;
    ParcourirRessourcesDeGenre(Genre, NoterRessourceCourante, &DuGenre);
    DuGenre.resize(std::min<size_t>(DuGenre.size(), NombreParGenre));
    for (const uint32_t R : DuGenre) {
      TypeRessourceEvaluee E{R, Genre, {}};
      XiAllerA(TableRessources.Magasin(), R);
      ParcourirCoursDeRessource(NoterCoursPlace, &E.Cours, true, true, false, DomaineToutesSemaines);
      Ressources.push_back(std::move(E));
    }
  }
  size_t NombreCours = 0;
  for (const TypeRessourceEvaluee& R : Ressources) NombreCours += R.Cours.size();

  TValPlaces& V = *ValPlaces;
  TEvalOldRess Eval(NombrePlaces);
  const int32_t Passes = 10;
  int64_t Appels = 0, Memo = 0;
  const double TempsEvaluation = MeilleurePasse(Essais, Passes, [&] {
    V.Vider(0);
    const int64_t AppelsAvant = Eval.AppelsCoutPlace(), MemoAvant = Eval.ReponsesMemo();
    for (const TypeRessourceEvaluee& R : Ressources) {
      Eval.Preparer(R.Genre);
      for (const TypeCoursRessource& C : R.Cours) {
        XiAllerA(TableCours.Magasin(), C.Cours);
        Eval.EvaluerSemainesCoursCourant(C.Semaines);
      }
      V.AjouterCouts(Eval, DomaineToutesSemaines, DureeCours);
    }
    Appels = Eval.AppelsCoutPlace() - AppelsAvant;
    Memo = Eval.ReponsesMemo() - MemoAvant;
  });

  int64_t Cellules = 0;
  const uint64_t Toutes = DomaineToutesSemaines.Bits();
  const double TempsConstante = MeilleurePasse(Essais, Passes, [&] {
    V.Vider(0);
    Cellules = 0;
    for (size_t r = 0; r < Ressources.size(); ++r) {
      const int16_t Constante = static_cast<int16_t>(-static_cast<int32_t>(r % 50) - 1);
      for (int32_t i = 0; i + DureeCours <= V.NombrePlaces(); ++i) {
        TypeCelluleValeurs& C = V.CelluleValeurs(i);
        uint64_t O = C.Occupe.Bits();
        if (O == TypeDomaineHebdomadaire::MasqueSemaines) continue;
        const uint64_t Avant = O;
        for (uint64_t S = Toutes & ~O; S != 0; S &= S - 1) {
          const int w = std::countr_zero(S);
          ++Cellules;
          if (TMethodesMathematique::AjouterSatureSmallInt(C.ValeurSemaine[w - 1], Constante)) O |= uint64_t{1} << w;
        }
        if (O != Avant) C.Occupe = TypeDomaineHebdomadaire::DepuisBits(O);
      }
    }
  });
  FermerBase();

  double Charge[3] = {0, 0, 0};
  if (FILE* F = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(F, "%lf %lf %lf", &Charge[0], &Charge[1], &Charge[2]) != 3) Charge[0] = Charge[1] = Charge[2] = 0;
    std::fclose(F);
  }
  std::printf("realistic base x%d: %zu resources (teachers, classes), %zu courses recorded, %d places; load %.2f %.2f %.2f\n",
              Echelle, Ressources.size(), NombreCours, NombrePlaces, Charge[0], Charge[1], Charge[2]);
  Afficher("Preparer, courses recorded, AjouterCouts (52 weeks)", TempsEvaluation, Appels);
  Afficher("a constant added to the same cells", TempsConstante, Cellules);
  std::printf("memo hit rate                                        %8.1f %%  (%lld of %lld calls)\n",
              Appels > 0 ? 100.0 * static_cast<double>(Memo) / static_cast<double>(Appels) : 0.0,
              static_cast<long long>(Memo), static_cast<long long>(Appels));
  std::printf("ratio                                                %8.2f   (goal: at most 4)\n",
              TempsEvaluation / TempsConstante);
  return Appels > 0 ? 0 : 1;
}
