// Environment variables set for one test, put back as they were when the object goes.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class TEnvironnement {
 public:
  TEnvironnement() = default;
  TEnvironnement(const TEnvironnement&) = delete;
  TEnvironnement& operator=(const TEnvironnement&) = delete;
  ~TEnvironnement() {
    for (auto It = FAvant.rbegin(); It != FAvant.rend(); ++It) {
      if (It->second)
        setenv(It->first.c_str(), It->second->c_str(), 1);
      else
        unsetenv(It->first.c_str());
    }
  }

  // Sets the variable; null removes it.
  void Definir(const char* Nom, const char* Valeur) {
    const char* Avant = getenv(Nom);
    FAvant.emplace_back(Nom, Avant ? std::optional<std::string>(Avant) : std::nullopt);
    if (Valeur)
      setenv(Nom, Valeur, 1);
    else
      unsetenv(Nom);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> FAvant;
};
