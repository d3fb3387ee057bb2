// The weighting command of the courses on the realistic base of the generator (3,000 courses), with the
// write-through on: every simple course of fixed weeks with at least two weeks takes another weighting
// on the first half of its weeks (`ModifierPonderationCours` with `DomaineCourant` that half: the course
// is split, the piece and the parent take the weighting, the answer leaves, the compaction finds the
// pieces different), then on the other half (the pieces are alike again: the compaction merges them
// and dissolves the split). The yardstick writes as many course rows as the commands wrote course
// rows, directly (`TTableUnite::Modifier`, each written through); the commands also write the rows
// of the split's copies (relation rows, memos, parent relations, unavailabilities). The commands pay for their checks, their command
// stack, the split's copies (memo, relation rows, unavailabilities), the comparisons and the merge.
// The rows are written to their files, not synced. Each figure is the best of a few runs, in the CPU
// time of the thread.
//
// Goal: at most 4x the yardstick.
// Usage: ChampsCours_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/CommandesCoursChamps.h"
#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/Voisinage.h"

namespace {

// Counts the rows the write-through sends, and among them the course rows; answers nothing.
class TServeurCoursCompteur final : public IServeurDonnees {
 public:
  bool OrdreModificationDiffuse(uint8_t, int32_t NumeroTable, uint32_t, std::span<const uint8_t>) override {
    ++Lignes;
    if (NumeroTable == TableCours.Numero()) ++LignesCours;
    return true;
  }
  void DiffuserModification(uint32_t, int32_t, std::span<const uint8_t>, bool) override {}
  void RepondreRequete(uint32_t, uint8_t, std::span<const uint8_t>, bool) override {}
  int64_t Lignes = 0, LignesCours = 0;
};

// The simple courses of fixed weeks with at least two weeks.
std::vector<uint32_t> CoursAChanger() {
  std::vector<uint32_t> Cours;
  for (const uint32_t C : TableCours.Tous()) {
    if (!XiAllerA(TableCours.Magasin(), C)) continue;
    const TypeCours& L = TableCours.Ligne();
    if (L.GenreCours == GC_Simple && L.Flottant == 0 && TMethodesDomaine::NombreSemaines(DomaineEffectifCoursCourant()) >= 2)
      Cours.push_back(C);
  }
  return Cours;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "ChampsCours_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  TServeurCoursCompteur Serveur;
  IServeurDonnees* const Avant = EnregistrerServeurDonnees(&Serveur);
  DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);

  const std::vector<uint32_t> Cours = CoursAChanger();
  std::vector<TypeDomaineHebdomadaire> Moities, Restes;
  for (const uint32_t C : Cours) {
    XiAllerA(TableCours.Magasin(), C);
    const TypeDomaineHebdomadaire D = DomaineEffectifCoursCourant();
    Moities.push_back(TMethodesDomaine::PremieresSemaines(D, TMethodesDomaine::NombreSemaines(D) / 2));
    Restes.push_back(D - Moities.back());
  }
  // Two weightings taken in turn, so that each run changes every course.
  const std::vector<uint32_t> Ponderations = TablePonderations.Tous();
  if (Cours.empty() || Ponderations.size() < 2) {
    std::fprintf(stderr, "the base holds too few courses or weightings\n");
    return 1;
  }
  int32_t Tour = 0;

  int64_t LignesOperations = 0, LignesCoursOperations = 0;
  size_t Recousus = 0, Changes = 0;
  const double TempsOperations = Meilleur(Essais, [&] {
    const uint32_t Ponderation = Ponderations[static_cast<size_t>(++Tour % 2)];
    Serveur.Lignes = Serveur.LignesCours = 0;
    Changes = 0;
    const double Debut = Secondes();
    for (size_t i = 0; i < Cours.size(); ++i) {
      for (const TypeDomaineHebdomadaire* D : {&Moities[i], &Restes[i]}) {
        // The second time, the course is the parent of the split: its piece of those weeks changes.
        if (!XiAllerA(TableCours.Magasin(), Cours[i])) break;
        DomaineCourant = *D;
        Changes += ModifierPonderationCours(Ponderation) ? 1 : 0;
      }
    }
    const double Temps = Secondes() - Debut;
    LignesOperations = Serveur.Lignes;
    LignesCoursOperations = Serveur.LignesCours;
    Recousus = 0;
    for (const uint32_t C : Cours)
      Recousus += XiAllerA(TableCours.Magasin(), C) && TableCours.Ligne().GenreCours == GC_Simple &&
                  TableCours.Ligne().Ponderation == Ponderation;
    return Temps;
  });

  int64_t LignesDirectes = 0;
  const double TempsDirect = Meilleur(Essais, [&] {
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    for (int64_t n = 0; n < LignesCoursOperations; ++n) {
      XiAllerA(TableCours.Magasin(), Cours[static_cast<size_t>(n) % Cours.size()]);
      ++TableCours.Ligne().Effectif;
      TableCours.Modifier(static_cast<uint32_t>(TableCours.Ligne().Ident));
    }
    const double Temps = Secondes() - Debut;
    LignesDirectes = Serveur.Lignes;
    return Temps;
  });
  EnregistrerServeurDonnees(Avant);
  FermerBase();

  std::printf("realistic base x%d: %zu courses, %zu changes answered, %zu merged back%s\n", Echelle, Cours.size(),
              Changes, Recousus, Recousus == Cours.size() ? "" : " (SOME NOT MERGED BACK)");
  AfficherMesure("weighting on half the weeks, then the rest", TempsOperations, LignesOperations, "rows written");
  AfficherMesure("  of which course rows", TempsOperations, LignesCoursOperations, "rows written");
  AfficherMesure("as many course rows written directly", TempsDirect, LignesDirectes, "rows written");
  std::printf("ratio                                          %8.2f   (goal: at most 4)\n", TempsOperations / TempsDirect);
  return Recousus == Cours.size() ? 0 : 1;
}
