// The write-through of rows: 10,000 changes of 100-byte rows through EcrireModificationLigne, with a
// data server that only counts the broadcasts, in requests of 1 and of 20 rows, under the three
// sync policies. The yardsticks, measured in the same run on the same file: raw pwrites of the same
// rows to one open file, and the same followed by one fdatasync per request. Wall-clock time (the
// syncs wait on the disk), best of a few runs; a measure that syncs every row runs once.
//
// Goals: policy 0 (no sync) within 2x the raw pwrites; policy 1 (per request) with 20-row requests
// within 1.3x the raw pwrites plus one fdatasync per request.
// The folder must be on a real disk (fdatasync costs nothing on tmpfs): KY_BENCH_DOSSIER, else the
// build folder. Its file system is printed.
// Usage: EcritureLignes_bench [changes] [runs]   (default 10000 3). Measure a Release build.
#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BancModele.h"
#include "bench/MesureBanc.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Voisinage.h"
#include "platform/FluxFichier.h"
#include "runtime/Octets.h"
#include "runtime/Xi.h"
#include "tests/tools/CheminsEssai.h"

#ifndef KY_DOSSIER_CONSTRUCTION
#define KY_DOSSIER_CONSTRUCTION "."
#endif

namespace {

constexpr uint32_t TailleDisque = 100;
constexpr uint32_t TailleMemoire = 4 + TailleDisque;  // Ident, then the disk row
constexpr int32_t NombreLignes = 1000;                // rows of the table; the changes walk over them
constexpr uint32_t CommandeBanc = 0x80070100;

void* GTable = nullptr;
uint8_t GTampon[TailleDisque];

bool ConvertirLecture(const uint8_t* Tampon, void* Enregistrement, uint32_t Ident, int32_t) {
  auto* R = static_cast<uint8_t*>(Enregistrement);
  EcrireLE<uint32_t>(R, Ident);
  std::memcpy(R + 4, Tampon, TailleDisque);
  return true;
}

bool ConvertirEcriture(void* Enregistrement, uint8_t* Tampon, uint32_t Ident, int32_t) {
  auto* R = static_cast<uint8_t*>(Enregistrement);
  std::memcpy(Tampon, R + 4, TailleDisque);
  EcrireLE<uint32_t>(R, Ident);
  return true;
}

class TServeurBanc final : public IServeurDonnees {
 public:
  bool OrdreModificationDiffuse(uint8_t, int32_t, uint32_t, std::span<const uint8_t>) override {
    ++Ordres;
    return true;
  }
  void DiffuserModification(uint32_t, int32_t, std::span<const uint8_t>, bool) override {}
  void RepondreRequete(uint32_t, uint8_t, std::span<const uint8_t>, bool) override {}
  int64_t Ordres = 0;
};

// The slot of the i-th change: scattered over the table's rows.
uint32_t SlotChange(int32_t i) { return static_cast<uint32_t>((static_cast<int64_t>(i) * 7919) % NombreLignes) + 1; }

std::string TypeSystemeFichiers(const std::string& Dossier) {
  struct statfs Etat {};
  if (::statfs(Dossier.c_str(), &Etat) != 0) return "unknown";
  switch (static_cast<uint64_t>(Etat.f_type)) {
    case 0xEF53: return "ext2/3/4";
    case 0x01021994: return "tmpfs";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlayfs";
    case 0x6969: return "nfs";
    case 0x2FC12FC1: return "zfs";
    case 0xF2F52010: return "f2fs";
    default: {
      char Texte[32];
      std::snprintf(Texte, sizeof Texte, "0x%llx", static_cast<unsigned long long>(Etat.f_type));
      return Texte;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int32_t Changements = 0;
  int32_t Essais = 0;
  if (!LireArgumentsBanc(argc, argv, 10000, "EcritureLignes_bench [changes] [runs]", Changements, Essais)) return 2;
  const char* Choisi = std::getenv("KY_BENCH_DOSSIER");
  const TBancModele Banc(Choisi && *Choisi ? Choisi : KY_DOSSIER_CONSTRUCTION);
  const std::string& Dossier = Banc.Dossier();
  if (Dossier.empty()) return 1;
  const std::string Fichier = ChangerExtension(NomBaseCourante, ".PON");
  const std::string FichierBrut = ChangerExtension(NomBaseCourante, ".BRT");

  std::string Octets(TailleDisque, '\xFF');
  uint8_t Ligne[TailleDisque];
  for (int32_t i = 1; i <= NombreLignes; ++i) {
    for (uint32_t k = 0; k < TailleDisque; ++k) Ligne[k] = static_cast<uint8_t>(i + k);
    Octets.append(reinterpret_cast<const char*>(Ligne), sizeof Ligne);
  }
  std::string Motif;
  if (!plateforme::RemplacerFichier(Fichier, Octets, 0644, Motif) ||
      !plateforme::RemplacerFichier(FichierBrut, Octets, 0644, Motif)) {
    std::fprintf(stderr, "%s\n", Motif.c_str());
    return 1;
  }

  XiCreer(GTable, 0, TailleMemoire, 1);
  XiDefinirIndex(GTable, 1, 1, true);
  XiDefinirPartieCle(GTable, 1, 1, GTable, 4, ComparerCardinal);
  TypeInscriptionTable I;
  I.Tampon = GTampon;
  I.Table = &GTable;
  I.TailleLigne = TailleDisque;
  I.Extension = ".PON";
  I.ConvertirLecture = ConvertirLecture;
  I.ConvertirEcriture = ConvertirEcriture;
  const int32_t Numero = InscrireTable(I);
  LireTablesInscrites();
  TServeurBanc Serveur;
  EnregistrerServeurDonnees(&Serveur);
  // Record number of the row in each slot (rows were read in slot order: record k is slot k).
  if (XiNombreEnregistrements(GTable) != NombreLignes || ChargementInterrompu) {
    std::fprintf(stderr, "the table did not load\n");
    return 1;
  }

  // The raw yardstick: pwrite of the same rows to one open file, fdatasync every SyncToutes rows
  // (0: never).
  const auto Brut = [&](int32_t SyncToutes) {
    const int Descripteur = ::open(FichierBrut.c_str(), O_RDWR | O_CLOEXEC);
    const double Debut = SecondesMur();
    for (int32_t i = 0; i < Changements; ++i) {
      const uint32_t Slot = SlotChange(i);
      Ligne[0] = static_cast<uint8_t>(i);
      if (::pwrite(Descripteur, Ligne, TailleDisque, static_cast<off_t>(Slot) * TailleDisque) !=
          static_cast<ssize_t>(TailleDisque))
        std::perror("pwrite");
      if (SyncToutes && (i + 1) % SyncToutes == 0) ::fdatasync(Descripteur);
    }
    const double Temps = SecondesMur() - Debut;
    ::close(Descripteur);
    return Temps;
  };
  // The write-through: requests of TailleRequete changes, each one command pushed and popped.
  const auto Ecriture = [&](int32_t TailleRequete) {
    const double Debut = SecondesMur();
    for (int32_t i = 0; i < Changements;) {
      EmpilerCommande(CommandeBanc);
      for (int32_t k = 0; k < TailleRequete && i < Changements; ++k, ++i) {
        XiAllerA(GTable, SlotChange(i));
        static_cast<uint8_t*>(GTable)[4] = static_cast<uint8_t>(i);
        EcrireModificationLigne(OperationModification, Numero, IdentDeSlot(*DescripteurTable(Numero), SlotChange(i)));
      }
      DepilerCommande();
    }
    return SecondesMur() - Debut;
  };
  std::printf("%d changes of %u-byte rows, in %s (%s), best of %d runs (wall clock; once when syncing each row)\n",
              Changements, TailleDisque, Dossier.c_str(), TypeSystemeFichiers(Dossier).c_str(), Essais);
  bool DansLesButs = true;
  for (const int32_t TailleRequete : {1, 20}) {
    const int32_t Requetes = (Changements + TailleRequete - 1) / TailleRequete;
    struct Mesure {
      const char* Nom;
      int32_t Synchronisations;  // per run
      std::function<double()> Routine;
      double Temps = 1e300;
    };
    const auto Politique = [&](TypeSynchronisationEcritures Mode) {
      return [&, Mode] {
        DefinirSynchronisationEcritures(Mode);
        return Ecriture(TailleRequete);
      };
    };
    Mesure Mesures[] = {
        {"raw pwrite", 0, [&] { return Brut(0); }},
        {"raw pwrite + fdatasync per request", Requetes, [&] { return Brut(TailleRequete); }},
        {"policy 0 (no sync)", 0, Politique(TypeSynchronisationEcritures::SE_Aucune)},
        {"policy 1 (per request)", Requetes, Politique(TypeSynchronisationEcritures::SE_ParRequete)},
        {"policy 2 (per row)", Changements, Politique(TypeSynchronisationEcritures::SE_ParLigne)},
    };
    // The measures take turns, so that a disk shared with other work weighs on each alike.
    for (int32_t Essai = 0; Essai < Essais; ++Essai)
      for (Mesure& M : Mesures)
        if (Essai == 0 || M.Synchronisations <= 1000) M.Temps = std::min(M.Temps, M.Routine());
    const double TempsBrut = Mesures[0].Temps, TempsBrutSync = Mesures[1].Temps;
    std::printf("\nrequests of %d rows\n", TailleRequete);
    for (const Mesure& M : Mesures) {
      std::printf("  %-36s %9.2f us/row", M.Nom, M.Temps / Changements * 1e6);
      if (&M >= &Mesures[2]) {
        std::printf("   x%.2f raw   x%.2f raw + sync", M.Temps / TempsBrut, M.Temps / TempsBrutSync);
        if (&M == &Mesures[2]) {
          const bool Ok = M.Temps <= 2.0 * TempsBrut;
          DansLesButs = DansLesButs && Ok;
          std::printf("   (goal <= 2x raw) %s", Ok ? "ok" : "ABOVE GOAL");
        } else if (&M == &Mesures[3] && TailleRequete == 20) {
          const bool Ok = M.Temps <= 1.3 * TempsBrutSync;
          DansLesButs = DansLesButs && Ok;
          std::printf("   (goal <= 1.3x raw + sync) %s", Ok ? "ok" : "ABOVE GOAL");
        }
      }
      std::printf("\n");
    }
  }
  if (EcrituresEnAttente() != 0 || Serveur.Ordres == 0) std::fprintf(stderr, "rows were not written\n");
  std::printf("\n%s\n", DansLesButs ? "all goals met" : "some goals not met");

  EnregistrerServeurDonnees(nullptr);
  LibererTablesInscrites();
  XiLiberer(GTable);
  return 0;
}
