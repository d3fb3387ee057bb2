// The base image sent to clients and every network answer are written value by value through a
// formatter, and objects are recreated by class name: both must cost little per value.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/Serialisation.h"

namespace {

// A record-like object: a few numbers and a text.
class TFicheBench : public TCustomSerializable {
  KY_CLASSE(TFicheBench, TCustomSerializable)
 public:
  // Lire must take the fields in this same order and with the same types; a field added here needs
  // its matching read there.
  void Ecrire(IFormatter& F, const TClasse*) override {
    F.EcrireEntier(Numero);
    F.EcrireDouble(Date);
    F.EcrireChaine(Nom);
    F.EcrireBooleen(Actif);
  }
  void Lire(IFormatter& F, const TClasse*) override {
    F.LireEntier(Numero);
    F.LireDouble(Date);
    F.LireChaine(Nom);
    F.LireBooleen(Actif);
  }
  int32_t Numero = 1234;
  double Date = 45000.5;
  std::string Nom = "Salle de sciences 12";
  TypeBooleen Actif = true;
};

}  // namespace

static void BM_EcrireValeurs(benchmark::State& Etat) {
  for (auto _ : Etat) {
    // A new formatter for each iteration starts empty, so its construction and the growth of its
    // content are part of the time.
    TBinaryFormatterWithSize F;
    for (int32_t i = 0; i < 1000; ++i) {
      F.EcrireEntier(i);
      F.EcrireDouble(i * 0.5);
      F.EcrireChaine("Salle de sciences 12");
    }
    benchmark::DoNotOptimize(F.Taille());
  }
  // Each iteration writes 1000 turns of 3 values, so the rate is per value, not per turn.
  Etat.SetItemsProcessed(Etat.iterations() * 3000);
}
BENCHMARK(BM_EcrireValeurs);

static void BM_LireValeurs(benchmark::State& Etat) {
  // Filled once before the timed loop, so that only reads are measured. The reads below follow the
  // order of these writes: integer, double, text.
  TBinaryFormatterWithSize Source;
  for (int32_t i = 0; i < 1000; ++i) {
    Source.EcrireEntier(i);
    Source.EcrireDouble(i * 0.5);
    Source.EcrireChaine("Salle de sciences 12");
  }
  int32_t Entier = 0;
  double Reel = 0;
  std::string Chaine;
  for (auto _ : Etat) {
    // Each iteration reads all 3000 values; without going back to the start, the second would
    // begin after the last one.
    Source.SetPosition(0);
    for (int32_t i = 0; i < 1000; ++i) {
      Source.LireEntier(Entier);
      Source.LireDouble(Reel);
      Source.LireChaine(Chaine);
    }
    benchmark::DoNotOptimize(Chaine.data());
  }
  Etat.SetItemsProcessed(Etat.iterations() * 3000);
}
BENCHMARK(BM_LireValeurs);

static void BM_AllerRetourObjets(benchmark::State& Etat) {
  std::vector<std::unique_ptr<TFicheBench>> Fiches;
  for (int i = 0; i < 1000; ++i) Fiches.push_back(std::make_unique<TFicheBench>());
  for (auto _ : Etat) {
    TBinaryFormatter F;
    for (auto& Fiche : Fiches) F.EcrireObjet(Fiche.get());
    // The position stands after the last object written; reading has to start again from the
    // first.
    F.SetPosition(0);
    for (size_t i = 0; i < Fiches.size(); ++i) benchmark::DoNotOptimize(F.LireObjet());
  }
  // One item is an object both written and read back, hence 1000 and not 2000.
  Etat.SetItemsProcessed(Etat.iterations() * 1000);
}
BENCHMARK(BM_AllerRetourObjets);
