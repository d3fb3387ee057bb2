// Every operation may leave temporary objects (errors, visitors, lists, references between
// articles) to the collector, which frees them at the next turn of the message loop: registering,
// leaving and collecting must cost the same per object however many are waiting.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/Arbres.h"
#include "runtime/RamasseMiettes.h"

// N objects left to the collector, then one turn frees them.
static void BM_EnregistrerEtRamasser(benchmark::State& Etat) {
  const auto Nombre = static_cast<int>(Etat.range(0));
  for (auto _ : Etat) {
    for (int i = 0; i < Nombre; ++i) new TObjetTemporaire(true);
    TRamasseMiettes::Service()->Executer();
  }
  Etat.SetItemsProcessed(Etat.iterations() * Nombre);
  TRamasseMiettes::Finaliser();
}
BENCHMARK(BM_EnregistrerEtRamasser)->Arg(100)->Arg(10000);

// N objects registered, then freed by their creator in the order they were made, as an operation
// frees what it no longer needs.
static void BM_EnregistrerEtLiberer(benchmark::State& Etat) {
  const auto Nombre = static_cast<int>(Etat.range(0));
  std::vector<TObjetTemporaire*> Objets(static_cast<size_t>(Nombre));
  for (auto _ : Etat) {
    for (auto& Objet : Objets) Objet = new TObjetTemporaire(true);
    for (TObjetTemporaire* Objet : Objets) delete Objet;
  }
  Etat.SetItemsProcessed(Etat.iterations() * Nombre);
  TRamasseMiettes::Finaliser();
}
BENCHMARK(BM_EnregistrerEtLiberer)->Arg(100)->Arg(10000);

// An error tree of N causes gathered under one root, then collected.
static void BM_ArbreDErreurs(benchmark::State& Etat) {
  const auto Nombre = static_cast<int>(Etat.range(0));
  for (auto _ : Etat) {
    auto* Racine = new TErreur("Verification");
    for (int i = 0; i < Nombre; ++i) (new TErreur("Cause"))->AttacherA(Racine);
    TRamasseMiettes::Service()->Executer();
  }
  Etat.SetItemsProcessed(Etat.iterations() * Nombre);
  TRamasseMiettes::Finaliser();
}
BENCHMARK(BM_ArbreDErreurs)->Arg(100)->Arg(10000);
