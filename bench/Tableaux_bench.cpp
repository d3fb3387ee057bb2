// Arrays sit under every table of the object database and most lists of the model: insertion into
// a sorted array, search in it and the sort of a whole array must stay cheap per element.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "containers/ArrayOfChaines.h"
#include "containers/ArrayOfNombres.h"

namespace {

std::vector<uint32_t> Aleatoires(int64_t Nombre) {
  // The fixed seed gives the same values at each call, so runs and array sizes compare on the same
  // sequence; the values may repeat.
  std::mt19937 Alea(42);
  std::vector<uint32_t> Valeurs(static_cast<size_t>(Nombre));
  for (uint32_t& v : Valeurs) v = Alea();
  return Valeurs;
}

std::vector<std::string> Noms(int64_t Nombre) {
  std::vector<std::string> Textes;
  // The remainder keeps the number between 0 and 99999: 1234567 gives "Salle 34567". Among 20000
  // draws some names therefore come up more than once.
  for (uint32_t v : Aleatoires(Nombre)) Textes.push_back("Salle " + std::to_string(v % 100000));
  return Textes;
}

}  // namespace

// Ajouter into a sorted array without duplicates: bisection, then the cells above move up.
static void BM_InsertionTrieeCardinal(benchmark::State& Etat) {
  const std::vector<uint32_t> Valeurs = Aleatoires(Etat.range(0));
  for (auto _ : Etat) {
    TArrayOfCardinal T(256);
    T.SetToujoursTrie(true);
    T.SetAvecDoublons(false);
    for (uint32_t v : Valeurs) T.Ajouter(v);
    benchmark::DoNotOptimize(T.GetNombreElements());
  }
  // Counts the values offered to Ajouter, repeated ones included. In random order an insertion
  // moves about half of the cells present, so the cost per item grows with the size: some 250
  // cells on average for 1000 values, 25000 for 100000.
  Etat.SetItemsProcessed(Etat.iterations() * Etat.range(0));
}
BENCHMARK(BM_InsertionTrieeCardinal)->Arg(1000)->Arg(100000);

static void BM_InsertionTrieeString(benchmark::State& Etat) {
  const std::vector<std::string> Textes = Noms(Etat.range(0));
  for (auto _ : Etat) {
    TArrayOfString T(256);
    // SetAvecDoublons is not called here, unlike in the Cardinal case, so repeated names follow
    // the array's default.
    T.SetToujoursTrie(true);
    for (const std::string& Texte : Textes) T.Ajouter(Texte);
    benchmark::DoNotOptimize(T.GetNombreElements());
  }
  Etat.SetItemsProcessed(Etat.iterations() * Etat.range(0));
}
BENCHMARK(BM_InsertionTrieeString)->Arg(1000)->Arg(20000);

static void BM_RechercheTrieeCardinal(benchmark::State& Etat) {
  const std::vector<uint32_t> Valeurs = Aleatoires(Etat.range(0));
  TArrayOfCardinal T(256);
  T.SetToujoursTrie(true);
  // The array is filled before the timed loop, so only Rechercher is measured, with values that
  // were all offered to the array.
  for (uint32_t v : Valeurs) T.Ajouter(v);
  size_t i = 0;
  for (auto _ : Etat) {
    int32_t Position;
    benchmark::DoNotOptimize(T.Rechercher(Valeurs[i], Position));
    // 7919 is prime and divides neither size, so the index goes through every value before it
    // repeats, in scattered order: with 1000 values 0, 919, 838, 757.
    i = (i + 7919) % Valeurs.size();
  }
  // One search per iteration, so the size of the array is no factor here.
  Etat.SetItemsProcessed(Etat.iterations());
}
BENCHMARK(BM_RechercheTrieeCardinal)->Arg(1000)->Arg(100000);

static void BM_RechercheTrieeString(benchmark::State& Etat) {
  const std::vector<std::string> Textes = Noms(Etat.range(0));
  TArrayOfString T(256);
  T.SetToujoursTrie(true);
  for (const std::string& Texte : Textes) T.Ajouter(Texte);
  size_t i = 0;
  for (auto _ : Etat) {
    int32_t Position;
    benchmark::DoNotOptimize(T.Rechercher(Textes[i], Position));
    // Same stride as for the Cardinal search: with 20000 names the index goes 0, 7919, 15838,
    // 3757.
    i = (i + 7919) % Textes.size();
  }
  Etat.SetItemsProcessed(Etat.iterations());
}
BENCHMARK(BM_RechercheTrieeString)->Arg(20000);

// Switching ToujoursTrie on sorts the whole array by quicksort.
static void BM_TriRapideCardinal(benchmark::State& Etat) {
  const std::vector<uint32_t> Valeurs = Aleatoires(Etat.range(0));
  for (auto _ : Etat) {
    // The sort leaves its array sorted, so each iteration needs a new one in the drawn order;
    // filling it is kept out of the time.
    Etat.PauseTiming();
    TArrayOfCardinal T(256);
    for (uint32_t v : Valeurs) T.Ajouter(v);
    Etat.ResumeTiming();
    T.SetToujoursTrie(true);
    benchmark::DoNotOptimize(T.GetElement(0));
  }
  Etat.SetItemsProcessed(Etat.iterations() * Etat.range(0));
}
BENCHMARK(BM_TriRapideCardinal)->Arg(1000)->Arg(100000);

static void BM_TriRapideString(benchmark::State& Etat) {
  const std::vector<std::string> Textes = Noms(Etat.range(0));
  for (auto _ : Etat) {
    Etat.PauseTiming();
    TArrayOfString T(256);
    for (const std::string& Texte : Textes) T.Ajouter(Texte);
    // The timer then runs to the end of the iteration, so the destruction of T is counted with the
    // sort.
    Etat.ResumeTiming();
    T.SetToujoursTrie(true);
    benchmark::DoNotOptimize(T.GetNombreElements());
  }
  Etat.SetItemsProcessed(Etat.iterations() * Etat.range(0));
}
BENCHMARK(BM_TriRapideString)->Arg(20000);
