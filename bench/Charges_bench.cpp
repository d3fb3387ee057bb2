// The workloads of every resource on the realistic base of the generator (its courses placed, the
// family "CFA" listed): `CalculerChargesRessources`, as the last step of a base's loading runs it. The
// yardstick, measured in the same run: one `XiParcourir` over every course-resource row, each visit
// going to the row's course, the least any computation over each resource's courses reads.
// The computation pays for what the raw pass does not: saving and restoring every table's position
// per resource, finding each resource's rows by key and putting the tables on the row and its course,
// the week sets and public holidays of each course, and for teachers the weekly and monthly values
// handed to the family accumulations. Each figure is the best of a few runs, in the CPU time of the
// thread.
//
// Goal: at most 20x the yardstick.
// Usage: Charges_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <cstdint>
#include <cstdio>

#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/Charges.h"
#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/RelationsCours.h"
#include "runtime/Xi.h"

namespace {

struct TypeLecture {
  int64_t Lignes = 0;
  int64_t Duree = 0;
};

// Goes to the row's course and reads it.
bool LireCoursDeLaLigne(void* Argument) {
  auto& L = *static_cast<TypeLecture*>(Argument);
  if (XiAllerA(TableCours.Magasin(), TableRelationsCours.Ligne().Cours)) L.Duree += TableCours.Ligne().Duree;
  ++L.Lignes;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "Charges_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;

  const double TempsCharges = Meilleur(Essais, [] {
    const double Debut = Secondes();
    CalculerChargesRessources();
    return Secondes() - Debut;
  });
  TypeLecture Lecture;
  const int32_t Passes = 10;
  const double TempsBrut = MeilleurePasse(Essais, Passes, [&] {
    Lecture = {};
    XiParcourir(TableRelationsCours.Magasin(), 0, LireCoursDeLaLigne, &Lecture, nullptr, nullptr, true);
  });
  int64_t Charges = 0;
  for (const uint32_t R : TableRessources.Tous())
    if (XiAllerA(TableRessources.Magasin(), R)) Charges += TableRessources.Ligne().Charge2;
  const int32_t Ressources = TableRessources.NombreLignes(), Cours = TableCours.NombreLignes();
  FermerBase();

  std::printf("realistic base x%d: %d resources, %d courses, %lld course-resource rows, %lld week-minutes\n",
              Echelle, Ressources, Cours, static_cast<long long>(Lecture.Lignes),
              static_cast<long long>(Charges));
  AfficherMesure("CalculerChargesRessources", TempsCharges, Ressources, "resources");
  AfficherMesure("XiParcourir, every row and its course", TempsBrut, Lecture.Lignes, "rows");
  std::printf("ratio                                          %8.2f   (goal: at most 20)\n",
              TempsCharges / TempsBrut);
  return Lecture.Lignes > 0 && Charges > 0 ? 0 : 1;
}
