// The constraint registry on the realistic base of the generator: `AppliquerContraintes` over weeks 1
// to 52 for one course in ten, with every constraint in play (half-board on, a minimum spacing of one
// place, daily maxima of the subjects, daily and weekly maxima of the teachers); against a naive
// full rescan that only strikes the places of the other courses: for each course, each of its
// resources' courses walked and every overlapping start struck, one set operation per place. Both in
// the CPU time of the thread, best of a few runs.
//
// Goal: the registry within 10x its yardstick, which strikes for the occupation alone and walks neither
// the members of a resource nor a room group's rooms.
// Usage: Contraintes_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "bench/OccupationCours.h"
#include "model/placement/Contraintes.h"
#include "model/resources/Cours.h"
#include "model/resources/Matieres.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/DemiPension.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Xi.h"

namespace {

constexpr int32_t UnCoursSur = 10;

// Every row of Table changed by Changer, in the store.
template <class R, class F>
void ModifierTout(TTableUnite<R>& Table, F&& Changer) {
  TRetourPosition Retour(Table);
  void* T = Table.Magasin();
  for (bool Trouve = XiAllerAuPremier(T, 0); Trouve; Trouve = XiAllerAuSuivant(T, 0))
    if (Changer(Table.Ligne())) XiModifier(T);
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "Contraintes_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  if (ContraintesCours.empty()) EnregistrerContraintes();

  // Every constraint in play.
  InitialiserDemiPension(false);
  ActivationDemiPension = true;
  EspacementMinimumProfesseur = EspacementMinimumClasse = 1;
  ModifierTout(TableMatieres, [](TypeMatiere& M) { return M.MaxHeuresJour = 3 * NombrePasParHeure, true; });
  ModifierTout(TableRessources, [](TypeRessource& R) {
    if (R.Genre != GR_Professeur) return false;
    R.MaxHeuresJour = 6 * NombrePasParHeure;
    R.MaxHeuresHebdo = 20 * NombrePasParHeure;
    return true;
  });

  std::vector<uint32_t> Echantillon;
  {
    void* T = TableCours.Magasin();
    int32_t i = 0;
    for (bool Trouve = XiAllerAuPremier(T, 0); Trouve; Trouve = XiAllerAuSuivant(T, 0))
      if (TableCours.Ligne().GenreCours != GC_Parent && i++ % UnCoursSur == 0) Echantillon.push_back(TableCours.NumeroCourant());
  }

  int64_t Ressources = 0;
  const double TempsRegistre = MeilleurePasse(Essais, 1, [&] {
    Ressources = 0;
    for (const uint32_t C : Echantillon) {
      XiAllerA(TableCours.Magasin(), C);
      int32_t N = 0;
      AppliquerContraintes(DomaineToutesSemaines, false, false, false, false, N);
      Ressources += N;
    }
  });

  int64_t Frappes = 0;
  const double TempsNaif = MeilleurePasse(Essais, 1, [&] {
    Frappes = 0;
    for (const uint32_t C : Echantillon) {
      XiAllerA(TableCours.Magasin(), C);
      const int32_t Duree = std::max(TableCours.Ligne().Duree, 1);
      ValPlaces->Vider(0);
      for (int32_t Jour = 0; Jour < NombreJours; ++Jour)
        for (int32_t i = std::max(NombrePlacesParJour - Duree + 1, 0); i < NombrePlacesParJour; ++i)
          ValPlaces->Occuper(Jour * NombrePlacesParJour + i, DomaineToutesSemaines);
      Frappes += MarquerOccupationCoursCourant();
    }
  });
  FermerBase();

  double Charge[3] = {0, 0, 0};
  if (FILE* F = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(F, "%lf %lf %lf", &Charge[0], &Charge[1], &Charge[2]) != 3) Charge[0] = Charge[1] = Charge[2] = 0;
    std::fclose(F);
  }
  std::printf("realistic base x%d: %zu courses computed (one in %d), %d places; load %.2f %.2f %.2f\n", Echelle,
              Echantillon.size(), UnCoursSur, NombrePlaces, Charge[0], Charge[1], Charge[2]);
  AfficherMesure("AppliquerContraintes (every constraint)", TempsRegistre, Ressources, "resources");
  AfficherMesure("naive rescan, occupation only", TempsNaif, Frappes, "starts struck");
  std::printf("per course: %.1f us against %.1f us\n", TempsRegistre * 1e6 / static_cast<double>(Echantillon.size()),
              TempsNaif * 1e6 / static_cast<double>(Echantillon.size()));
  std::printf("ratio                                          %8.2f   (goal: at most 10)\n", TempsRegistre / TempsNaif);
  return Ressources > 0 ? 0 : 1;
}
