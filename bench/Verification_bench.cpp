// The verification of the realistic base of the generator (sound: nothing to find), in the mode that
// only looks, against its yardstick measured in the same run: one read of every course and every
// course-resource row. Then a repair of the same base with about 1% of its courses damaged by the
// generator (their rows of resources with them), timed once, with the corrections it listed. The
// damages are written into the benchmark's scratch base, after the first measures. Each figure of the
// first part is the best of a few runs, in the CPU time of the thread.
//
// Goal: the verification at most 200x its yardstick.
// Usage: Verification_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/VerificationBase.h"
#include "bench/BancBase.h"
#include "bench/MesureBanc.h"
#include "model/resources/Cours.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/Voisinage.h"
#include "tools/generateur/EndommagerBase.h"

namespace {

// Reads every row of Table in the order of its first index; a sum of what was read, so that nothing
// is left out by the compiler.
template <class L, class F>
int64_t LireTout(TTableUnite<L>& Table, int32_t Index, F&& Valeur) {
  int64_t Somme = 0;
  void* T = Table.Magasin();
  for (bool Ok = XiAllerAuPremier(T, Index); Ok; Ok = XiAllerAuSuivant(T, Index)) Somme += Valeur(Table.Ligne());
  return Somme;
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Essais = 0, Echelle = 0;
  if (!LireArgumentsBancBase(argc, argv, "Verification_bench", Essais, Echelle)) return 64;
  TBancBase Banc;
  if (!Banc.CreerBaseRealiste(Echelle)) return 1;
  TServeurCompteur Serveur;
  IServeurDonnees* const Avant = EnregistrerServeurDonnees(&Serveur);
  DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);

  // The generator's split courses keep a place on their parent: mended once, not timed.
  VerifierBase(0, false, nullptr);
  if (VerifierBase(1, false, nullptr)) {
    std::fprintf(stderr, "the realistic base is not sound: kinds %llx\n",
                 static_cast<unsigned long long>(EtatVerification().Defauts));
    return 1;
  }

  int64_t Lues = 0, Somme = 0;
  const double TempsTemoin = Meilleur(Essais, [&] {
    const double Debut = Secondes();
    Somme += LireTout(TableCours, IndexEtatCours, [](const TypeCours& C) { return int64_t{C.Place} + C.Duree; });
    Somme += LireTout(TableRelationsCours, IndexRessourceRelationCours,
                      [](const TypeRelationCours& R) { return int64_t{R.Ressource} + R.Cours; });
    const double Temps = Secondes() - Debut;
    Lues = int64_t{TableCours.NombreLignes()} + TableRelationsCours.NombreLignes();
    return Temps;
  });
  bool Trouve = false;
  const double TempsVerification = Meilleur(Essais, [&] {
    const double Debut = Secondes();
    Trouve |= VerifierBase(1, false, nullptr);
    return Secondes() - Debut;
  });

  // About 1% of the courses damaged, the kinds the generator writes taken in turn.
  const std::vector<uint32_t>& Genres = generateur::GenresEndommageables();
  const int32_t Cours = TableCours.NombreLignes();
  std::vector<uint32_t> Dommages;
  for (int32_t i = 0; i < std::max(Cours / 100, 1); ++i) Dommages.push_back(Genres[static_cast<size_t>(i) % Genres.size()]);
  std::string Erreur;
  std::vector<generateur::TypeEndommagement> Faits;
  if (!generateur::EndommagerBase(Dommages, Erreur, &Faits))
    std::fprintf(stderr, "%zu damages of %zu written: %s\n", Faits.size(), Dommages.size(), Erreur.c_str());
  Serveur.Lignes = 0;
  const double Debut = Secondes();
  const bool Repare = VerifierBase(0, false, nullptr);
  const double TempsReparation = Secondes() - Debut;
  const int64_t LignesReparation = Serveur.Lignes;
  const size_t Corrections = CorrectionsVerification().size();
  const bool Reste = VerifierBase(1, false, nullptr);
  EnregistrerServeurDonnees(Avant);
  FermerBase();

  std::printf("realistic base x%d: %d courses, %lld rows read (sum %lld)%s\n", Echelle, Cours,
              static_cast<long long>(Lues), static_cast<long long>(Somme % 1000),
              Trouve ? "; the verification found defects" : "");
  AfficherMesure("every course and course-resource row read", TempsTemoin, Lues, "rows");
  AfficherMesure("the verification (mode 1)", TempsVerification, Lues, "rows");
  std::printf("ratio                                          %8.2f   (goal: at most 200)\n",
              TempsVerification / TempsTemoin);
  std::printf("%zu courses damaged%s\n", Faits.size(), Repare ? "" : ", nothing found");
  AfficherMesure("the repair (mode 0)", TempsReparation, static_cast<int64_t>(Corrections), "corrections listed");
  std::printf("%-46s %8lld rows written%s\n", "", static_cast<long long>(LignesReparation),
              Reste ? "; defects left after it" : "");
  return Reste ? 1 : 0;
}
