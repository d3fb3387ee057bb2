// The scoring of places for the current course on the realistic base of the generator:
// `CalculerValeursPlacesCoursCourant` (no diagnostics, with evaluation, weeks 1 to 52) for every course,
// as the placement runs it before each placing; against, in the same run, the occupation alone: per
// course, one pass over its resources' relation rows marking the weeks of the other placed courses
// into the values per place (every start that overlaps one struck). Both in the CPU time of the
// thread, best of a few runs.
//
// Where the time goes, by separate passes over the same courses: `AppliquerContraintes` with the
// evaluation (what the computation calls first), the same without it (its share of `AjouterCouts`
// and the evaluators is the difference), and the rest of the computation (the number of weeks, the
// choice of the place, the difficulty) as what is left.
//
// Goal: the computation within 15x its yardstick.
// Usage: PoserCours_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "bench/OccupationCours.h"
#include "model/placement/Contraintes.h"
#include "model/placement/ServicePlacement.h"
#include "model/resources/Cours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Xi.h"

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "PoserCours_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  if (ContraintesCours.empty()) EnregistrerContraintes();

  const std::vector<uint32_t> Cours = TableCours.Tous();
  // The computation stores its proposal in each course: every pass starts from the same rows.
  std::vector<TypeCours> Lignes;
  for (const uint32_t C : Cours)
    if (XiAllerA(TableCours.Magasin(), C)) Lignes.push_back(TableCours.Ligne());
  const auto Remettre = [&] {
    for (size_t i = 0; i < Cours.size(); ++i)
      if (XiAllerA(TableCours.Magasin(), Cours[i])) {
        TableCours.Ligne() = Lignes[i];
        XiModifier(TableCours.Magasin());
      }
  };

  int64_t Choisies = 0, Ressources = 0, Marques = 0;
  const auto Calcul = [&] {
    Choisies = 0;
    for (const uint32_t C : Cours) {
      XiAllerA(TableCours.Magasin(), C);
      CalculerValeursPlacesCoursCourant(false, true, false, false, DomaineToutesSemaines);
      XiAllerA(TableCours.Magasin(), C);
      Choisies += TableCours.Ligne().PlaceProposee < NombrePlaces;
    }
  };
  // The weeks the computation gives `AppliquerContraintes`: the course's own among weeks 1 to 52.
  const auto Contraintes = [&](bool Evaluer) {
    Ressources = 0;
    for (const uint32_t C : Cours) {
      XiAllerA(TableCours.Magasin(), C);
      int32_t N = 0;
      AppliquerContraintes(DomaineToutesSemaines & TableCours.Ligne().Semaines, false, Evaluer, false, false,
                           N);
      Ressources += N;
    }
  };
  const auto Occupation = [&] {
    Marques = 0;
    for (const uint32_t C : Cours) {
      XiAllerA(TableCours.Magasin(), C);
      ValPlaces->Vider(0);
      Marques += MarquerOccupationCoursCourant();
    }
  };
  // The four passes one after the other in every run, so that a change of the machine's load touches
  // them alike; the best of each.
  double TempsCalcul = 1e300, TempsEvalue = 1e300, TempsContraintes = 1e300, TempsOccupation = 1e300;
  const auto Mesurer = [](double& Meilleur, auto&& Passe) {
    const double Debut = Secondes();
    Passe();
    Meilleur = std::min(Meilleur, Secondes() - Debut);
  };
  for (int32_t i = 0; i < Essais; ++i) {
    Mesurer(TempsCalcul, Calcul);
    Remettre();
    Mesurer(TempsEvalue, [&] { Contraintes(true); });
    Mesurer(TempsContraintes, [&] { Contraintes(false); });
    Mesurer(TempsOccupation, Occupation);
  }
  FermerBase();

  const double n = static_cast<double>(std::max<size_t>(Cours.size(), 1));
  std::printf("realistic base x%d: %zu courses, %d places\n", Echelle, Cours.size(), NombrePlaces);
  AfficherMesure("CalculerValeursPlacesCoursCourant", TempsCalcul, Choisies, "places chosen");
  AfficherMesure("occupation alone", TempsOccupation, Marques, "starts marked");
  std::printf("rates: %.0f courses/s against %.0f courses/s\n", n / TempsCalcul, n / TempsOccupation);
  std::printf(
      "shares of the computation: AppliquerContraintes %.0f%% (%lld resources), of which AjouterCouts "
      "and the evaluators %.0f%%; the rest %+.0f%% (the passes differ by their noise too)\n",
      100 * TempsEvalue / TempsCalcul, static_cast<long long>(Ressources),
      100 * std::max(TempsEvalue - TempsContraintes, 0.0) / TempsCalcul,
      100 * (TempsCalcul - TempsEvalue) / TempsCalcul);
  std::printf("ratio                                          %8.2f   (goal: at most 15)\n",
              TempsCalcul / TempsOccupation);
  return Ressources > 0 ? 0 : 1;
}
