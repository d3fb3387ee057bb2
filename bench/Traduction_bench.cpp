// The translation of message keys on the workload of a language module: 500 keys named as the units
// name theirs, with texts of a sentence, installed through the language change; then every key is
// translated in a shuffled order, many times over (TraduireCle: the lock, the index search, the
// text's cached conversion, the copy). The yardstick, measured in the same run on the same keys and
// texts: a std::unordered_map lookup and a copy of the text found. Each figure is the best of a few
// runs, in the CPU time of the thread.
//
// Goal: TraduireCle within 5x the map. Usage: Traduction_bench [passes] [runs] (default 200 5).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/MesureBanc.h"
#include "containers/UnitesContainers.h"
#include "objectdb/UnitesObjectDB.h"
#include "objectdb/localisation/ChangementDeLangue.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/UnitesRuntime.h"

int main(int argc, char** argv) {
  const int32_t Passes = argc > 1 ? std::atoi(argv[1]) : 200;
  const int32_t Essais = argc > 2 ? std::atoi(argv[2]) : 5;
  if (Passes < 1 || Essais < 1) {
    std::fprintf(stderr, "Usage: Traduction_bench [passes] [runs]\n");
    return 2;
  }
  TSequenceUnites Unites;
  Unites.Ajouter(UnitesRuntime());
  Unites.Ajouter(UnitesContainers());
  Unites.Ajouter(UnitesObjectDB());
  Unites.Demarrer();

  constexpr int32_t NombreCles = 500;
  const char* Prefixes[] = {"SupFichi", "EcrParametres", "VclServeur", "NetBases", "SupCours"};
  std::vector<std::string> Cles;
  std::unordered_map<std::string, std::string> Etalon;
  std::string Module = "<chaines>\n";
  for (int32_t i = 0; i < NombreCles; ++i) {
    Cles.push_back(std::string(Prefixes[i % 5]) + "Message" + std::to_string(i * 7919 % 10007));
    const std::string Texte = "Le texte num\xC3\xA9ro " + std::to_string(i) + " d'un message \xC3\xA0 l'utilisateur.";
    Module += "<chaine cle=\"" + Cles.back() + "\">" + Texte + "</chaine>\n";
    Etalon.emplace(Cles.back(), "Le texte num\xE9ro " + std::to_string(i) + " d'un message \xE0 l'utilisateur.");
  }
  Module += "</chaines>\n";
  const std::filesystem::path Fichier = std::filesystem::temp_directory_path() / "ky-traduction-bench.lng";
  std::ofstream(Fichier, std::ios::binary) << Module;
  ConfigLngLu = true;  // no "Config.lng": no download
  const bool Installe = TImplChangementDeLangue::ChangerModule(Fichier.string());
  std::filesystem::remove(Fichier);
  if (!Installe) {
    std::fprintf(stderr, "the module was not installed\n");
    return 1;
  }

  std::vector<int32_t> Ordre(NombreCles);
  for (int32_t i = 0; i < NombreCles; ++i) Ordre[static_cast<size_t>(i)] = i;
  std::shuffle(Ordre.begin(), Ordre.end(), std::mt19937(42));

  size_t Octets = 0;
  const double Traductions = Meilleur(Essais, [&] {
    Octets = 0;
    const double Debut = Secondes();
    for (int32_t p = 0; p < Passes; ++p)
      for (const int32_t i : Ordre) Octets += TraduireCle(Cles[static_cast<size_t>(i)]).size();
    return Secondes() - Debut;
  });
  size_t OctetsEtalon = 0;
  const double Lectures = Meilleur(Essais, [&] {
    OctetsEtalon = 0;
    const double Debut = Secondes();
    for (int32_t p = 0; p < Passes; ++p)
      for (const int32_t i : Ordre) {
        const auto Trouve = Etalon.find(Cles[static_cast<size_t>(i)]);
        const std::string Texte = Trouve != Etalon.end() ? Trouve->second : std::string();
        OctetsEtalon += Texte.size();
      }
    return Secondes() - Debut;
  });
  if (Octets != OctetsEtalon || Octets == 0) {
    std::fprintf(stderr, "the texts differ: %zu and %zu bytes\n", Octets, OctetsEtalon);
    return 1;
  }
  const double Nombre = static_cast<double>(Passes) * NombreCles;
  const double Ratio = Traductions / Lectures;
  std::printf("%d keys, %d passes, best of %d runs (thread CPU time)\n", NombreCles, Passes, Essais);
  std::printf("%-24s %12.0f /s   unordered_map %12.0f /s   ratio %5.2fx  (goal <= 5x) %s\n", "TraduireCle",
              Nombre / Traductions, Nombre / Lectures, Ratio, Ratio <= 5 ? "ok" : "MISSED");
  Unites.Arreter();
  return 0;
}
