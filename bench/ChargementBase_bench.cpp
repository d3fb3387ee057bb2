// The load of a whole base from its table files: the realistic base of the generator (150 teachers,
// 60 classes, 300 parts, 80 rooms, 200 subjects, 2,500 students and their 7,500 memberships, 3,000
// courses (100 of them split into two pieces) and their 10,000 resource rows, with every default
// row), read by LireTablesInscrites into fresh stores: each row through its table's
// load converter (references resolved, checks), inserted in every index. The yardstick, measured in
// the same run: the same in-memory rows, as the load left them, inserted into fresh stores without
// any file or conversion. Each figure is the best of a few runs, in the CPU time of the thread.
//
// Goal: the load within 2x the yardstick.
// Usage: ChargementBase_bench [runs] [scale]   (default 5 1). Measure a Release build.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/EnteteBase.h"
#include "base/UnitesBase.h"
#include "bench/MesureBanc.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/ToutesTables.h"
#include "runtime/Xi.h"
#include "tools/generateur/GenerateurBase.h"

namespace {

// The rows of one store, in record order, as raw in-memory records.
struct TypeLignesTable {
  int32_t Numero = 0;
  int32_t Taille = 0;
  std::vector<uint8_t> Octets;
};

void* Magasin(int32_t Numero) {
  const DescripteurFichierTable* D = DescripteurTable(Numero);
  return D && D->Table ? *D->Table : nullptr;
}

std::vector<TypeLignesTable> CopierLignes() {
  std::vector<TypeLignesTable> Tables;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    void* T = Magasin(n);
    if (!T) continue;
    TypeLignesTable L{n, XiTailleEnregistrement(T), {}};
    for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
      const auto* Ligne = static_cast<const uint8_t*>(T);
      L.Octets.insert(L.Octets.end(), Ligne, Ligne + L.Taille);
    }
    Tables.push_back(std::move(L));
  }
  return Tables;
}

int32_t CompterLignes() {
  int32_t N = 0;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n)
    if (void* T = Magasin(n)) N += XiNombreEnregistrements(T);
  return N;
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t Essais = argc > 1 ? std::atoi(argv[1]) : 5;
  const int32_t Echelle = argc > 2 ? std::atoi(argv[2]) : 1;
  if (Essais <= 0 || Echelle <= 0 || Echelle > 100) {
    std::fprintf(stderr, "Usage: ChargementBase_bench [runs] [scale 1-100]\n");
    return 64;
  }
  TSequenceUnites Unites;
  AjouterUnitesJusquABase(Unites);
  Unites.Demarrer();
  CrochetEcritureEntete = EcrireEnteteBase;
  CrochetLectureEntete = LireEnteteBase;

  std::string Dossier = (std::filesystem::temp_directory_path() / "ky-banc-XXXXXX").string();
  if (!mkdtemp(Dossier.data())) {
    std::perror(Dossier.c_str());
    return 1;
  }
  const generateur::TypeOptionsGenerateur Options{generateur::TypeTailleBase::TB_Realiste, Echelle, 1};
  const std::string Base = Dossier + "/Realiste.SMP";
  std::string Erreur;
  if (!generateur::EcrireBaseGeneree(Base, Options, Erreur)) {
    std::fprintf(stderr, "the base was not written: %s\n", Erreur.c_str());
    std::filesystem::remove_all(Dossier);
    return 1;
  }
  uintmax_t Octets = 0;
  for (const auto& Entree : std::filesystem::directory_iterator(Dossier)) Octets += Entree.file_size();

  // The stores made afresh for every run, sized to the base's grid as its header gives it.
  generateur::PreparerGrille(Options);
  NomBaseCourante = Base;
  EnregistrerTablesBase();
  int32_t Lignes = 0;
  const double Chargement = Meilleur(Essais, [&] {
    LibererToutesTables();
    CreerToutesTables();
    const double Debut = Secondes();
    LireTablesInscrites();
    const double Temps = Secondes() - Debut;
    Lignes = CompterLignes();
    return Temps;
  });
  const bool Interrompu = ChargementInterrompu;
  const std::vector<TypeLignesTable> Copie = CopierLignes();
  const double Insertions = Meilleur(Essais, [&] {
    LibererToutesTables();
    CreerToutesTables();
    const double Debut = Secondes();
    for (const TypeLignesTable& L : Copie) {
      void* T = Magasin(L.Numero);
      for (size_t p = 0; p + static_cast<size_t>(L.Taille) <= L.Octets.size(); p += static_cast<size_t>(L.Taille)) {
        std::memcpy(T, L.Octets.data() + p, static_cast<size_t>(L.Taille));
        XiInserer(T);
      }
    }
    return Secondes() - Debut;
  });
  const int32_t Inseres = CompterLignes();
  LibererToutesTables();
  std::filesystem::remove_all(Dossier);
  Unites.Arreter();

  std::printf("realistic base x%d: %d rows in %d stores, %.1f MB of files%s\n", Echelle, Lignes,
              static_cast<int>(Copie.size()), static_cast<double>(Octets) / 1e6,
              Interrompu ? " (THE LOAD WAS INTERRUPTED)" : "");
  std::printf("load from the table files     %8.2f ms\n", Chargement * 1e3);
  std::printf("plain inserts of the same rows %7.2f ms (%d rows)\n", Insertions * 1e3, Inseres);
  std::printf("ratio load / inserts           %7.2f   (goal: at most 2)\n", Chargement / Insertions);
  return Lignes == Inseres && !Interrompu ? 0 : 1;
}
