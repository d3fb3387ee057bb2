// The load of a table file: 100,000 rows of 100 bytes read by LireTablesInscrites into a store
// with a unique integer index and a string index. The yardstick, measured in the same run on the
// same file: one read of the whole file, then XiInserer of the same records into the same kind of
// store. Each figure is the best of a few runs, in the CPU time of the thread (reading included);
// each run frees its store, so that neither side meets a heap the other one filled.
//
// Goal: the load within 1.5x the yardstick.
// Usage: ChargementTables_bench [rows] [runs]   (default 100000 3). Measure a Release build.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BancModele.h"
#include "bench/MesureBanc.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "platform/FluxFichier.h"
#include "runtime/Octets.h"
#include "runtime/Xi.h"

namespace {

constexpr uint32_t TailleDisque = 100;
constexpr uint32_t TailleMemoire = 4 + TailleDisque;  // Ident, then the disk row
constexpr int32_t DecalageNumero = 4;                 // in memory
constexpr int32_t DecalageNom = 8;                    // a short string of 32 bytes

void* GTable = nullptr;
uint8_t GTampon[TailleDisque];

bool ConvertirLecture(const uint8_t* Tampon, void* Enregistrement, uint32_t Ident, int32_t) {
  auto* R = static_cast<uint8_t*>(Enregistrement);
  EcrireLE<uint32_t>(R, Ident);
  std::memcpy(R + 4, Tampon, TailleDisque);
  return true;
}

void CreerMagasin(void*& Table) {
  XiCreer(Table, 0, TailleMemoire, 2);
  auto* R = static_cast<uint8_t*>(Table);
  XiDefinirIndex(Table, 1, 1, true);
  XiDefinirPartieCle(Table, 1, 1, R + DecalageNumero, 4, ComparerEntier);
  XiDefinirIndex(Table, 2, 1, false);
  XiDefinirPartieCle(Table, 2, 1, R + DecalageNom, 32, ComparerChainesCourtes);
}

}  // namespace

int main(int argc, char** argv) {
  int32_t NombreLignes = 0;
  int32_t Essais = 0;
  if (!LireArgumentsBanc(argc, argv, 100000, "ChargementTables_bench [rows] [runs]", NombreLignes, Essais)) return 2;
  const TBancModele Banc("/tmp");
  const std::string& Dossier = Banc.Dossier();
  if (Dossier.empty()) return 1;
  const std::string Fichier = ChangerExtension(NomBaseCourante, ".PON");

  // Filler row, then rows: a number, a name of 8 to 20 characters, bytes.
  std::string Octets(TailleDisque, '\xFF');
  uint8_t Ligne[TailleDisque];
  for (int32_t i = 1; i <= NombreLignes; ++i) {
    std::memset(Ligne, 0, sizeof Ligne);
    EcrireLE<int32_t>(Ligne, i * 7);
    const std::string Nom = "Ligne" + std::to_string((i * 7919) % NombreLignes) + "x";
    Ligne[4] = static_cast<uint8_t>(std::min<size_t>(Nom.size(), 31));
    std::memcpy(Ligne + 5, Nom.data(), Ligne[4]);
    for (uint32_t k = 36; k < TailleDisque; ++k) Ligne[k] = static_cast<uint8_t>(i + k);
    Octets.append(reinterpret_cast<const char*>(Ligne), sizeof Ligne);
  }
  std::string Motif;
  if (!plateforme::RemplacerFichier(Fichier, Octets, 0644, Motif)) {
    std::fprintf(stderr, "%s\n", Motif.c_str());
    return 1;
  }

  TypeInscriptionTable I;
  I.Tampon = GTampon;
  I.Table = &GTable;
  I.TailleLigne = TailleDisque;
  I.Extension = ".PON";
  I.ConvertirLecture = ConvertirLecture;
  InscrireTable(I);

  int32_t Inseres = 0;
  const double TempsReference = Meilleur(Essais, [&] {
    void* Table = nullptr;
    CreerMagasin(Table);
    const double Debut = Secondes();
    plateforme::TFluxFichier Flux;
    Flux.Ouvrir(Fichier, plateforme::ModeLecture | plateforme::PartageRefusEcriture);
    std::vector<uint8_t> Tout(static_cast<size_t>(Flux.Taille()));
    Tout.resize(Flux.Lire(Tout.data(), Tout.size()));
    for (size_t k = 1; (k + 1) * TailleDisque <= Tout.size(); ++k) {
      ConvertirLecture(Tout.data() + k * TailleDisque, Table, static_cast<uint32_t>(k * TailleDisque), 0);
      XiInserer(Table);
    }
    const double Temps = Secondes() - Debut;
    Inseres = XiNombreEnregistrements(Table);
    XiLiberer(Table);
    return Temps;
  });

  int32_t Charges = 0;
  const double TempsChargement = Meilleur(Essais, [&] {
    CreerMagasin(GTable);
    const double Debut = Secondes();
    LireTablesInscrites();
    const double Temps = Secondes() - Debut;
    Charges = XiNombreEnregistrements(GTable);
    XiLiberer(GTable);  // as the yardstick frees its store: both start from the same heap
    return Temps;
  });

  if (Charges != NombreLignes || Inseres != NombreLignes || ChargementInterrompu)
    std::fprintf(stderr, "loaded %d and inserted %d of %d rows\n", Charges, Inseres, NombreLignes);
  const double Ratio = TempsChargement / TempsReference;
  std::printf("%d rows of %u bytes, best of %d runs (thread CPU time)\n", NombreLignes, TailleDisque, Essais);
  std::printf("%-34s %12.0f rows/s   read + XiInserer %12.0f rows/s   ratio %5.2fx  (goal <= 1.5x) %s\n",
              "LireTablesInscrites", NombreLignes / TempsChargement, NombreLignes / TempsReference, Ratio,
              Ratio <= 1.5 ? "ok" : "ABOVE GOAL");

  LibererTablesInscrites();
  XiLiberer(GTable);
  return 0;
}
