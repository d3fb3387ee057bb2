// Splitting and compaction on the realistic base of the generator (3,000 courses, 10,000
// course-resource rows), with the write-through on: 500 placed courses of fixed weeks are each split
// over the first half of their weeks (`FractionnerCours`), the half asked takes another weighting,
// then the other half the same weighting, and the compaction of the parent (`CompacterCoursCourant`)
// merges the two pieces and dissolves the split. The yardstick inserts and deletes the same rows
// directly: the two pieces and their course-resource rows, the two parent relations, the change of
// the parent and of both pieces, then the deletion of all of them and the parent's last change.
// The operations pay for their command stack, their positions kept and put back, the private copies
// of the walks, the memo and unavailability copies and the comparisons of the pieces. The rows are
// written to their files, not synced. Each figure is the best of a few runs, in the CPU time of the
// thread.
//
// Goal: at most 3x the yardstick.
// Usage: Fractionnement_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/Cours.h"
#include "model/resources/FractionnementCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/Voisinage.h"

namespace {

constexpr size_t NombreCoursFractionnes = 500;

// Placed simple courses of fixed weeks, at least two placed weeks each; at most N of them.
std::vector<uint32_t> CoursAFractionner(size_t N) {
  std::vector<uint32_t> Cours;
  for (const uint32_t C : TableCours.Tous()) {
    if (Cours.size() == N) break;
    if (!XiAllerA(TableCours.Magasin(), C)) continue;
    const TypeCours& L = TableCours.Ligne();
    if (L.GenreCours == GC_Simple && L.Flottant == 0 && EstEtatPlace(L.Etat) &&
        TMethodesDomaine::NombreSemaines(L.SemainesPlacees) >= 2)
      Cours.push_back(C);
  }
  return Cours;
}

TypeDomaineHebdomadaire MoitieDesSemaines(const TypeDomaineHebdomadaire& D) {
  return TMethodesDomaine::PremieresSemaines(D, TMethodesDomaine::NombreSemaines(D) / 2);
}

void ChangerPonderation(uint32_t Cours, uint32_t Ponderation) {
  if (!XiAllerA(TableCours.Magasin(), Cours)) return;
  TableCours.Ligne().Ponderation = Ponderation;
  EcrireCoursCourant();
}

// The rows of course record Cours.
std::vector<TypeRelationCours> RelationsDe(uint32_t Cours) {
  std::vector<TypeRelationCours> Lignes;
  for (const uint32_t N : TableRelationsCours.Tous())
    if (XiAllerA(TableRelationsCours.Magasin(), N) && TableRelationsCours.Ligne().Cours == Cours)
      Lignes.push_back(TableRelationsCours.Ligne());
  return Lignes;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "Fractionnement_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  TServeurCompteur Serveur;
  IServeurDonnees* const Avant = EnregistrerServeurDonnees(&Serveur);
  DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);

  const std::vector<uint32_t> Cours = CoursAFractionner(NombreCoursFractionnes);
  std::vector<std::vector<TypeRelationCours>> Relations;
  for (const uint32_t C : Cours) Relations.push_back(RelationsDe(C));
  // Two weightings taken in turn, so that each run changes every course.
  const std::vector<uint32_t> Ponderations = TablePonderations.Tous();
  if (Cours.empty() || Ponderations.size() < 2) {
    std::fprintf(stderr, "the base holds too few courses or weightings\n");
    return 1;
  }
  int32_t Tour = 0;

  int64_t LignesOperations = 0;
  bool ToutDissous = true;
  const double TempsOperations = Meilleur(Essais, [&] {
    const uint32_t Ponderation = Ponderations[static_cast<size_t>(++Tour % 2)];
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    for (const uint32_t C : Cours) {
      XiAllerA(TableCours.Magasin(), C);
      const TypeDomaineHebdomadaire Moitie = MoitieDesSemaines(TableCours.Ligne().SemainesPlacees);
      TypeResultatFractionnement R{};
      if (!FractionnerCours(static_cast<uint32_t>(TableCours.Ligne().Ident), Moitie, 0, R)) continue;
      ChangerPonderation(R[0], Ponderation);
      ChangerPonderation(R[1], Ponderation);
      XiAllerA(TableCours.Magasin(), C);
      CompacterCoursCourant(false, false);
    }
    const double Temps = Secondes() - Debut;
    LignesOperations = Serveur.Lignes;
    for (const uint32_t C : Cours)
      ToutDissous = ToutDissous && XiAllerA(TableCours.Magasin(), C) && TableCours.Ligne().GenreCours == GC_Simple;
    return Temps;
  });

  int64_t LignesDirectes = 0;
  const double TempsDirect = Meilleur(Essais, [&] {
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    for (size_t i = 0; i < Cours.size(); ++i) {
      const uint32_t C = Cours[i];
      XiAllerA(TableCours.Magasin(), C);
      const TypeCours Modele = TableCours.Ligne();
      TableCours.Ligne().GenreCours = GC_Parent;
      EcrireCoursCourant();
      uint32_t Pieces[2] = {};
      uint32_t Parentes[2] = {};
      std::vector<uint32_t> Lignes;
      for (uint32_t& P : Pieces) {
        TableCours.Ligne() = Modele;
        TableCours.Ligne().GenreCours = GC_Piece;
        TableCours.Inserer();
        P = TableCours.NumeroCourant();
        for (const TypeRelationCours& L : Relations[i]) {
          TableRelationsCours.Ligne() = L;
          TableRelationsCours.Ligne().Cours = P;
          TableRelationsCours.Inserer();
          Lignes.push_back(TableRelationsCours.NumeroCourant());
        }
        TableRelationsParenteCours.Ligne() = TypeRelationParenteCours{0, C, P};
        TableRelationsParenteCours.Inserer();
        Parentes[&P - Pieces] = TableRelationsParenteCours.NumeroCourant();
      }
      for (const uint32_t P : Pieces) {
        XiAllerA(TableCours.Magasin(), P);
        EcrireCoursCourant();
      }
      for (const uint32_t N : Lignes)
        if (XiAllerA(TableRelationsCours.Magasin(), N)) TableRelationsCours.Supprimer(TableRelationsCours.Ligne().Ident);
      for (const uint32_t N : Parentes)
        if (XiAllerA(TableRelationsParenteCours.Magasin(), N))
          TableRelationsParenteCours.Supprimer(static_cast<uint32_t>(TableRelationsParenteCours.Ligne().Ident));
      for (const uint32_t P : Pieces)
        if (XiAllerA(TableCours.Magasin(), P)) TableCours.Supprimer(static_cast<uint32_t>(TableCours.Ligne().Ident));
      XiAllerA(TableCours.Magasin(), C);
      TableCours.Ligne() = Modele;
      EcrireCoursCourant();
    }
    const double Temps = Secondes() - Debut;
    LignesDirectes = Serveur.Lignes;
    return Temps;
  });
  EnregistrerServeurDonnees(Avant);
  FermerBase();

  std::printf("realistic base x%d: %zu courses split and compacted%s\n", Echelle, Cours.size(),
              ToutDissous ? "" : " (SOME SPLIT NOT DISSOLVED)");
  AfficherMesure("split, weightings, compaction", TempsOperations, LignesOperations, "rows written");
  AfficherMesure("the same rows inserted and deleted", TempsDirect, LignesDirectes, "rows written");
  std::printf("ratio                                          %8.2f   (goal: at most 3)\n", TempsOperations / TempsDirect);
  return ToutDissous ? 0 : 1;
}
