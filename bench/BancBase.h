// What the plain benchmarks over a generated base share: their two arguments (runs, then the scale
// of the realistic base), the units up to the base started with the header's reader and writer
// installed, a scratch folder for the base's files and the realistic base made there (the folder is
// removed and the units stopped when it goes), and the lines of their tables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "base/EnteteBase.h"
#include "base/OuvertureBase.h"
#include "base/UnitesBase.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/Voisinage.h"
#include "tools/generateur/GenerateurBase.h"

// [runs] [scale] (defaults 5 and 1), runs positive and scale 1 to 100; otherwise the usage line goes
// to standard error and false comes back.
inline bool LireArgumentsBancBase(int argc, char** argv, const char* Programme, int32_t& Essais, int32_t& Echelle) {
  Essais = argc > 1 ? std::atoi(argv[1]) : 5;
  Echelle = argc > 2 ? std::atoi(argv[2]) : 1;
  if (Essais > 0 && Echelle > 0 && Echelle <= 100) return true;
  std::fprintf(stderr, "Usage: %s [runs] [scale 1-100]\n", Programme);
  return false;
}

// One line of a benchmark's table: what was measured, its time in milliseconds and its count.
inline void AfficherMesure(const char* Nom, double Temps, int64_t Unites, const char* Unite) {
  std::printf("%-46s %8.3f ms  %8lld %s\n", Nom, Temps * 1e3, static_cast<long long>(Unites), Unite);
}

// A data server that counts the rows the write-through sends and answers nothing.
class TServeurCompteur final : public IServeurDonnees {
 public:
  bool OrdreModificationDiffuse(uint8_t, int32_t, uint32_t, std::span<const uint8_t>) override {
    ++Lignes;
    return true;
  }
  void DiffuserModification(uint32_t, int32_t, std::span<const uint8_t>, bool) override {}
  void RepondreRequete(uint32_t, uint8_t, std::span<const uint8_t>, bool) override {}
  int64_t Lignes = 0;
};

class TBancBase {
 public:
  TBancBase() {
    AjouterUnitesJusquABase(FUnites);
    FUnites.Demarrer();
    CrochetEcritureEntete = EcrireEnteteBase;
    CrochetLectureEntete = LireEnteteBase;
    std::string Modele = (std::filesystem::temp_directory_path() / "ky-banc-XXXXXX").string();
    if (mkdtemp(Modele.data()))
      FDossier = Modele;
    else
      std::perror(Modele.c_str());
  }
  ~TBancBase() {
    if (!FDossier.empty()) std::filesystem::remove_all(FDossier);
    FUnites.Arreter();
  }
  TBancBase(const TBancBase&) = delete;
  TBancBase& operator=(const TBancBase&) = delete;

  // Empty when the folder could not be made.
  const std::string& Dossier() const { return FDossier; }

  // The realistic base at this scale, made in memory with its files in the folder; false (said on
  // standard error) when the folder or the base could not be made.
  bool CreerBaseRealiste(int32_t Echelle) const {
    if (FDossier.empty()) return false;
    const generateur::TypeOptionsGenerateur Options{generateur::TypeTailleBase::TB_Realiste, Echelle, 1};
    std::string Erreur;
    if (generateur::PreparerGrille(Options) && CreerNouvelleBase(FDossier + "/Realiste.SMP") &&
        generateur::RemplirBase(Options, Erreur))
      return true;
    std::fprintf(stderr, "the base was not made: %s\n", Erreur.c_str());
    return false;
  }

 private:
  TSequenceUnites FUnites;
  std::string FDossier;
};
