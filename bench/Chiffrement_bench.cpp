// The XOR stream may run on every network frame of an enciphered session, and logins are coded on
// every login: both must stay far below a frame's cost. A setting read while its file is unchanged
// costs one stat(2).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/Reglages.h"
#include "runtime/Chiffrement.h"
#include "runtime/Protocole.h"

static void BM_ZoneEncryption(benchmark::State& Etat) {
  std::string Trame(static_cast<size_t>(Etat.range(0)), 'x');
  const TZoneEncryption Zone("cle de session");
  for (auto _ : Etat) {
    Zone.Crypter(Trame);
    benchmark::DoNotOptimize(Trame.data());
  }
  Etat.SetBytesProcessed(Etat.iterations() * Etat.range(0));
}
BENCHMARK(BM_ZoneEncryption)->Arg(64)->Arg(1024);

static void BM_CrypterChaineControlee(benchmark::State& Etat) {
  for (auto _ : Etat) benchmark::DoNotOptimize(CrypterChaineControlee("mot de passe smtp", "0697"));
}
BENCHMARK(BM_CrypterChaineControlee);

static void BM_CoderTexteLogin(benchmark::State& Etat) {
  double Horodatage = 45678.25;
  for (auto _ : Etat) benchmark::DoNotOptimize(CoderTexte("dupont", "0386", 32, Horodatage += 1e-6));
}
BENCHMARK(BM_CoderTexteLogin);

static void BM_LireReglageInchange(benchmark::State& Etat) {
  const std::string Dossier = (std::filesystem::temp_directory_path() / "ky-bench-reglages").string();
  std::filesystem::create_directories(Dossier);
  setenv("KY_REGLAGES", Dossier.c_str(), 1);
  plateforme::EcrireValeurReglage(plateforme::TypeNiveauReglages::Machine, "Software\\K", "v",
                                  plateforme::TypeValeurReglage::Entier(1));
  plateforme::TypeValeurReglage Valeur;
  for (auto _ : Etat)
    benchmark::DoNotOptimize(
        plateforme::LireValeurReglage(plateforme::TypeNiveauReglages::Machine, "Software\\K", "v", Valeur));
  unsetenv("KY_REGLAGES");
  std::filesystem::remove_all(Dossier);
}
BENCHMARK(BM_LireReglageInchange);
