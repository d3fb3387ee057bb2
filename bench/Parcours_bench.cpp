// The walks between courses and resources on the realistic base of the generator (150 teachers,
// 3,000 courses, 10,000 course-resource rows): `ParcourirCoursDeRessource` over every teacher and
// `ParcourirRessourcesDuCours` over every course, each with an action that counts, filtered by weeks
// 1 to 52 (the week tests made). The yardstick, measured in the same run: one `XiParcourir` over the
// same relation rows (the teachers' rows by a filter on their kind; every row), with the same action.
// A walk pays for what the raw pass does not: finding a resource's or a course's rows by a search of
// the index, checking each row again at its visit, putting the tables on the row, its course and its
// resource (a resource row is some 580 bytes), and every current row back. For the courses, with 3.3
// rows each, the search alone costs several raw passes: the run also times finding each course's rows
// by key with no walk, the part no walk of one course at a time escapes. Each figure is the best of a few runs of many passes, in the CPU time of the
// thread.
//
// Goal: each walk within 3x its yardstick.
// Usage: Parcours_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/Cours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Xi.h"

namespace {

bool LigneDeProfesseur(void*) {
  return TableRelationsCours.Ligne().GenreRessource == GR_Professeur;
}

void Afficher(const char* Nom, double Temps, int32_t Lignes) {
  std::printf("%-42s %8.3f ms  %6d rows  %6.2f M rows/s\n", Nom, Temps * 1e3, Lignes, Lignes / Temps / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "Parcours_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;

  std::vector<uint32_t> Professeurs;
  ParcourirRessourcesDeGenre(GR_Professeur, NoterRessourceCourante, &Professeurs);
  const std::vector<uint32_t> Cours = TableCours.Tous();
  const TypeDomaineHebdomadaire Semaines = DomaineToutesSemaines;
  void* Relations = TableRelationsCours.Magasin();
  const int32_t Passes = 20;

  int32_t ParProfesseur = 0, Brut1 = 0, ParCours = 0, Brut2 = 0;
  const double TempsProfesseurs = MeilleurePasse(Essais, Passes, [&] {
    ParProfesseur = 0;
    for (const uint32_t P : Professeurs) {
      XiAllerA(TableRessources.Magasin(), P);
      ParcourirCoursDeRessource(CompterAppel, &ParProfesseur, false, false, false, Semaines);
    }
  });
  const double TempsBrut1 = MeilleurePasse(Essais, Passes, [&] {
    Brut1 = 0;
    XiParcourir(Relations, IndexRessourceRelationCours, CompterAppel, &Brut1, LigneDeProfesseur, nullptr, false);
  });
  const double TempsCours = MeilleurePasse(Essais, Passes, [&] {
    ParCours = 0;
    for (const uint32_t C : Cours) {
      XiAllerA(TableCours.Magasin(), C);
      ParcourirRessourcesDuCours(CompterAppel, &ParCours, false, false, Semaines);
    }
  });
  const double TempsBrut2 = MeilleurePasse(Essais, Passes, [&] {
    Brut2 = 0;
    XiParcourir(Relations, IndexCoursRelationCours, CompterAppel, &Brut2, nullptr, nullptr, false);
  });
  // What no walk of one course at a time escapes: going to the course and finding its rows by their
  // key, then stepping over them.
  int32_t Trouvees = 0;
  const double TempsRecherche = MeilleurePasse(Essais, Passes, [&] {
    Trouvees = 0;
    TypeRelationCours& L = TableRelationsCours.Ligne();
    for (const uint32_t C : Cours) {
      XiAllerA(TableCours.Magasin(), C);
      L = TypeRelationCours{};
      L.Cours = C;
      XiChercher(Relations, IndexCoursRelationCours);
      for (bool Present = XiNumeroCourant(Relations) != 0; Present && L.Cours == C;
           Present = XiAllerAuSuivant(Relations, IndexCoursRelationCours))
        ++Trouvees;
    }
  });
  FermerBase();

  std::printf("realistic base x%d: %zu teachers, %zu courses, %d course-resource rows\n", Echelle,
              Professeurs.size(), Cours.size(), Brut2);
  Afficher("ParcourirCoursDeRessource, every teacher", TempsProfesseurs, ParProfesseur);
  Afficher("XiParcourir, the teachers' rows", TempsBrut1, Brut1);
  std::printf("ratio                                      %8.2f   (goal: at most 3)\n", TempsProfesseurs / TempsBrut1);
  Afficher("ParcourirRessourcesDuCours, every course", TempsCours, ParCours);
  Afficher("XiParcourir, every row", TempsBrut2, Brut2);
  std::printf("ratio                                      %8.2f   (goal: at most 3)\n", TempsCours / TempsBrut2);
  Afficher("each course's rows found by key, no walk", TempsRecherche, Trouvees);
  std::printf("ratio of the walk to finding the rows      %8.2f\n", TempsCours / TempsRecherche);
  const bool MemesLignes = ParProfesseur == Brut1 && ParCours == Brut2 && Trouvees == Brut2;
  if (!MemesLignes) std::printf("THE WALKS AND THEIR YARDSTICKS DID NOT COUNT THE SAME ROWS\n");
  return MemesLignes ? 0 : 1;
}
