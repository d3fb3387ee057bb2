// Sorted sets are the free-number sets of every table and the result sets of walks: insertion and
// membership must stay logarithmic, union linear.
#include <benchmark/benchmark.h>

#include "runtime/Memoire.h"

// Times sorted sets under scattered insertion, lookup in a fixed set and union of two sets. Each
// benchmark initialises a set before filling it and frees it after use.
static void BM_EnsembleAjouterAleatoire(benchmark::State& Etat) {
  const int32_t Nombre = static_cast<int32_t>(Etat.range(0));
  for (auto _ : Etat) {
    TypeEnsembleTrie E;
    EnsembleInitialiser(E);
    // Restarting from the same seed gives every iteration the same sequence, which holds no
    // duplicates.
    uint32_t x = 12345;
    for (int32_t i = 0; i < Nombre; ++i) {
      x = x * 1103515245u + 12345u;
      EnsembleAjouter(x, E);
    }
    benchmark::DoNotOptimize(E.Nombre);
    EnsembleLiberer(E);
  }
  Etat.SetItemsProcessed(Etat.iterations() * Nombre);
}
BENCHMARK(BM_EnsembleAjouterAleatoire)->Arg(1000)->Arg(10000);

static void BM_EnsembleChercher(benchmark::State& Etat) {
  TypeEnsembleTrie E;
  EnsembleInitialiser(E);
  for (uint32_t i = 0; i < 100000; ++i) EnsembleEmpiler(2 * i, E);
  uint32_t v = 0;
  int32_t Position;
  for (auto _ : Etat) {
    benchmark::DoNotOptimize(EnsembleChercher(v, E, Position));
    // An odd step under an even modulus alternates hits and misses: 0 is in the set, 7919 is not,
    // 15838 is.
    v = (v + 7919) % 200000;
  }
  EnsembleLiberer(E);
}
BENCHMARK(BM_EnsembleChercher);

static void BM_EnsembleUnir(benchmark::State& Etat) {
  TypeEnsembleTrie A, B;
  EnsembleInitialiser(B);
  for (uint32_t i = 0; i < 10000; ++i) EnsembleEmpiler(3 * i, B);
  for (auto _ : Etat) {
    EnsembleInitialiser(A);
    // A receives the union, so it is refilled on each iteration, and that refill is timed too.
    for (uint32_t i = 0; i < 10000; ++i) EnsembleEmpiler(2 * i, A);
    EnsembleUnir(B, A);
    benchmark::DoNotOptimize(A.Nombre);
    EnsembleLiberer(A);
  }
  EnsembleLiberer(B);
}
BENCHMARK(BM_EnsembleUnir);
