// The resources of the courses on the realistic base of the generator (3,000 courses, 10,000
// course-resource rows), with the write-through on:
//   - `DupliquerRelationsCours` of every course onto a fresh course of the same weeks, against
//     inserting the same rows directly onto those fresh courses;
//   - `RetirerToutesRelationsCours` over every row, against deleting the same rows directly.
// The commands pay for their command stack, their positions kept and put back, the walk's private
// copy of the rows and, for each new row, the refresh of the modified weeks of the course's
// resources and their components. The rows are written to their files, not synced; between runs the
// rows are put back unmeasured. Each figure is the best of a few runs, in the CPU time of the thread.
//
// Goal: each command within 2x its yardstick.
// Usage: RelationsCours_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/Cours.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/Voisinage.h"

namespace {

// Every row of the table, in record-number order.
std::vector<TypeRelationCours> ToutesLignes() {
  std::vector<TypeRelationCours> Lignes;
  for (const uint32_t N : TableRelationsCours.Tous())
    if (XiAllerA(TableRelationsCours.Magasin(), N)) Lignes.push_back(TableRelationsCours.Ligne());
  return Lignes;
}

// Inserts each row of Lignes onto course Vers[its course] (its own course when Vers is empty), written
// through.
void Inserer(const std::vector<TypeRelationCours>& Lignes, const std::vector<uint32_t>& Vers) {
  for (const TypeRelationCours& L : Lignes) {
    TableRelationsCours.Ligne() = L;
    if (!Vers.empty()) TableRelationsCours.Ligne().Cours = Vers[L.Cours];
    TableRelationsCours.Inserer();
  }
}

// Deletes every row of the courses flagged in Cours, written through.
void SupprimerLignesDes(const std::vector<bool>& Cours) {
  for (const uint32_t N : TableRelationsCours.Tous())
    if (XiAllerA(TableRelationsCours.Magasin(), N) && TableRelationsCours.Ligne().Cours < Cours.size() &&
        Cours[TableRelationsCours.Ligne().Cours])
      TableRelationsCours.Supprimer(TableRelationsCours.Ligne().Ident);
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "RelationsCours_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  TServeurCompteur Serveur;
  IServeurDonnees* const Avant = EnregistrerServeurDonnees(&Serveur);
  DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);

  const std::vector<uint32_t> Cours = TableCours.Tous();
  const std::vector<TypeRelationCours> Originales = ToutesLignes();
  // A fresh course beside each course: its row, without resources.
  uint32_t Max = 0;
  for (const uint32_t C : Cours) Max = std::max(Max, C);
  std::vector<uint32_t> Frais(Max + 1, 0);
  for (const uint32_t C : Cours) {
    XiAllerA(TableCours.Magasin(), C);
    const TypeCours Modele = TableCours.Ligne();
    InitialiserCours();
    TypeCours& N = TableCours.Ligne();
    N.GenreCours = GC_Simple;
    N.Etat = Modele.Etat;
    N.Place = Modele.Place;
    N.Duree = Modele.Duree;
    N.Flottant = Modele.Flottant;
    N.Semaines = Modele.Semaines;
    N.SemainesPlacees = Modele.SemainesPlacees;
    N.NombreSemaines = Modele.NombreSemaines;
    if (InsererCoursCourant()) Frais[C] = TableCours.NumeroCourant();
  }
  std::vector<bool> EstFrais(TableCours.NombreLignes() + Max + 2, false);
  for (const uint32_t F : Frais)
    if (F < EstFrais.size()) EstFrais[F] = F != 0;
  const TypeDomaineHebdomadaire Toutes = DomaineToutesSemaines;

  int64_t LignesDuplication = 0;
  const double TempsDuplication = Meilleur(Essais, [&] {
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    for (const uint32_t C : Cours) DupliquerRelationsCours(C, Frais[C], Toutes, false);
    const double Temps = Secondes() - Debut;
    LignesDuplication = Serveur.Lignes;
    SupprimerLignesDes(EstFrais);
    return Temps;
  });
  // Only the rows the duplication wrote: those of the fresh courses.
  const double TempsInsertion = Meilleur(Essais, [&] {
    const double Debut = Secondes();
    Inserer(Originales, Frais);
    const double Temps = Secondes() - Debut;
    SupprimerLignesDes(EstFrais);
    return Temps;
  });

  int64_t LignesRetrait = 0;
  const double TempsRetrait = Meilleur(Essais, [&] {
    Serveur.Lignes = 0;
    const double Debut = Secondes();
    RetirerToutesRelationsCours();
    const double Temps = Secondes() - Debut;
    LignesRetrait = Serveur.Lignes;
    Inserer(Originales, {});
    return Temps;
  });
  const double TempsSuppression = Meilleur(Essais, [&] {
    const std::vector<uint32_t> Lignes = TableRelationsCours.Tous();
    const double Debut = Secondes();
    for (const uint32_t N : Lignes)
      if (XiAllerA(TableRelationsCours.Magasin(), N)) TableRelationsCours.Supprimer(TableRelationsCours.Ligne().Ident);
    const double Temps = Secondes() - Debut;
    Inserer(Originales, {});
    return Temps;
  });
  EnregistrerServeurDonnees(Avant);
  FermerBase();

  std::printf("realistic base x%d: %zu courses, %zu course-resource rows\n", Echelle, Cours.size(), Originales.size());
  AfficherMesure("DupliquerRelationsCours, every course", TempsDuplication, LignesDuplication, "rows written");
  AfficherMesure("the same rows inserted", TempsInsertion, static_cast<int64_t>(Originales.size()), "rows written");
  std::printf("ratio                                          %8.2f   (goal: at most 2)\n",
              TempsDuplication / TempsInsertion);
  AfficherMesure("RetirerToutesRelationsCours", TempsRetrait, LignesRetrait, "rows written");
  AfficherMesure("the same rows deleted", TempsSuppression, static_cast<int64_t>(Originales.size()), "rows written");
  std::printf("ratio                                          %8.2f   (goal: at most 2)\n", TempsRetrait / TempsSuppression);
  return 0;
}
