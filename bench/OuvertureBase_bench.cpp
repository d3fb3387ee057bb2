// The opening of a whole base, against what its bytes cost to read and against SQLite. For the
// realistic base of the generator and the same ten times larger, written in KY_BENCH_DOSSIER (by
// default the build folder: a real disk, not /tmp), beside each a SQLite file holding the same rows,
// one SQLite table per table file. Every file is read once to warm the page cache, then, best of a
// few runs in wall-clock time:
//   (a) the base's files read into memory (open, read, close);
//   (b) the base opened, `LireLaBase` then `FermerBase`: the header, every table read, converted
//       and indexed, the upgrades of a current base, the lock;
//   (c) the same rows loaded from the SQLite file into an in-memory SQLite database that has, for
//       each store, one table whose columns are the stores' key fields and one SQLite index per
//       index of the store (unique where the store's is);
//   (d) the same opening with a full write-ahead log beside the base: at its checkpoint bound (64
//       batches, about 1 MiB), every batch sealed, of rows the files hold (a replay changes no byte:
//       each run measures the same), over the three largest tables as requests changing a course and
//       its rows would; the log is written again before each run, outside the time;
// and the image a client receives (`EcrireImageBase`) against (a), then compressed as clients receive it
// at levels 1, 6 and 9 (made once a change) and kept for the next client. Where (b) goes, from the measures
// the load path fills while `MesuresChargement` points at them (a run of its own, best of a few): the
// header read, the empty stores, each table file (bytes, rows; its read, its rows' conversion, their
// insertion into the store's indexes, its post-load routine), the upgrades, the close, the rest.
//
// Goals: b at most 10 × a for the realistic base, 15 × a for ten times it; b at least 3 times faster
// than c; d at most 1.2 × b.
// Usage: OuvertureBase_bench [runs]   (default 5). Measure a Release build: make bench-base.
#include <sqlite3.h>
#include <sys/statfs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/EnteteBase.h"
#include "base/ImageBase.h"
#include "base/OuvertureBase.h"
#include "base/UnitesBase.h"
#include "bench/MesureBanc.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/JournalEcritures.h"
#include "model/tables/ToutesTables.h"
#include "runtime/Flux.h"
#include "runtime/Xi.h"
#include "runtime/XiInterne.h"
#include "tests/tools/CheminsEssai.h"
#include "tools/generateur/GenerateurBase.h"

#ifndef KY_DOSSIER_CONSTRUCTION
#define KY_DOSSIER_CONSTRUCTION "."
#endif

namespace {

namespace fs = std::filesystem;

std::string TypeSystemeFichiers(const std::string& Dossier) {
  struct statfs Etat {};
  if (statfs(Dossier.c_str(), &Etat) != 0) return "unknown";
  static const std::map<unsigned long, const char*> Noms = {{0xEF53, "ext4"},     {0x01021994, "tmpfs"},
                                                            {0x794C7630, "overlay"}, {0x58465342, "xfs"},
                                                            {0x9123683E, "btrfs"},  {0x6969, "nfs"}};
  const auto Trouve = Noms.find(static_cast<unsigned long>(Etat.f_type));
  char Hexa[32];
  std::snprintf(Hexa, sizeof Hexa, "0x%lX", static_cast<unsigned long>(Etat.f_type));
  return Trouve != Noms.end() ? Trouve->second : Hexa;
}

std::vector<fs::path> FichiersDe(const std::string& Dossier) {
  std::vector<fs::path> Fichiers;
  for (const auto& Entree : fs::directory_iterator(Dossier))
    if (Entree.is_regular_file() && Entree.path().extension() != ".verrou") Fichiers.push_back(Entree.path());
  return Fichiers;
}

// (a): every file read whole into memory; the bytes read.
uint64_t LireFichiers(const std::vector<fs::path>& Fichiers, std::vector<std::string>& Contenus) {
  uint64_t Total = 0;
  Contenus.resize(Fichiers.size());
  for (size_t i = 0; i < Fichiers.size(); ++i) {
    std::ifstream Flux(Fichiers[i], std::ios::binary | std::ios::ate);
    Contenus[i].resize(static_cast<size_t>(Flux.tellg()));
    Flux.seekg(0);
    Flux.read(Contenus[i].data(), static_cast<std::streamsize>(Contenus[i].size()));
    Total += Contenus[i].size();
  }
  return Total;
}

// One store as a SQLite table: its rows, its key fields (offset, size) and its indexes.
struct TypeTableSql {
  std::string Nom;
  int32_t Taille = 0;
  std::vector<std::pair<int32_t, int32_t>> Champs;
  std::vector<std::pair<std::vector<size_t>, bool>> Index;  // columns of Champs, unique
  std::vector<uint8_t> Lignes;
};

std::vector<TypeTableSql> DecrireTables() {
  std::vector<TypeTableSql> Tables;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    const DescripteurFichierTable* D = DescripteurTable(n);
    void* T = D && D->Table ? *D->Table : nullptr;
    if (!T) continue;
    TypeTableSql S;
    S.Nom = "t" + std::to_string(n);
    S.Taille = XiTailleEnregistrement(T);
    const TypeEnteteTableXi* E = XiEntete(T);
    for (int32_t i = 1; i < E->NombreDescripteurs; ++i) {
      std::vector<size_t> Colonnes;
      for (int32_t p = 0; p < E->Index[i].NombreParties; ++p) {
        const std::pair<int32_t, int32_t> Champ{E->Index[i].Parties[p].Place, E->Index[i].Parties[p].Taille};
        size_t c = 0;
        while (c < S.Champs.size() && S.Champs[c] != Champ) ++c;
        if (c == S.Champs.size()) S.Champs.push_back(Champ);
        Colonnes.push_back(c);
      }
      if (!Colonnes.empty()) S.Index.emplace_back(Colonnes, E->Index[i].Unique);
    }
    for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) {
      const auto* L = static_cast<const uint8_t*>(T);
      S.Lignes.insert(S.Lignes.end(), L, L + S.Taille);
    }
    Tables.push_back(std::move(S));
  }
  return Tables;
}

void Executer(sqlite3* Db, const std::string& Sql) {
  char* Erreur = nullptr;
  if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &Erreur) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", Sql.c_str(), Erreur ? Erreur : "?");
    sqlite3_free(Erreur);
    std::exit(1);
  }
}

std::string Creation(const TypeTableSql& S, const std::string& Schema) {
  std::string Sql = "CREATE TABLE " + Schema + S.Nom + "(n INTEGER PRIMARY KEY, ligne BLOB";
  for (size_t c = 0; c < S.Champs.size(); ++c) Sql += ", c" + std::to_string(c) + " BLOB";
  return Sql + ")";
}

void EcrireSqlite(const std::string& Chemin, const std::vector<TypeTableSql>& Tables) {
  fs::remove(Chemin);
  sqlite3* Db = nullptr;
  sqlite3_open(Chemin.c_str(), &Db);
  Executer(Db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
  for (const TypeTableSql& S : Tables) {
    Executer(Db, Creation(S, ""));
    std::string Sql = "INSERT INTO " + S.Nom + " VALUES(?, ?";
    for (size_t c = 0; c < S.Champs.size(); ++c) Sql += ", ?";
    sqlite3_stmt* Insertion = nullptr;
    sqlite3_prepare_v2(Db, (Sql + ")").c_str(), -1, &Insertion, nullptr);
    int64_t Numero = 0;
    for (size_t p = 0; p + static_cast<size_t>(S.Taille) <= S.Lignes.size(); p += static_cast<size_t>(S.Taille)) {
      const uint8_t* L = S.Lignes.data() + p;
      sqlite3_bind_int64(Insertion, 1, ++Numero);
      sqlite3_bind_blob(Insertion, 2, L, S.Taille, SQLITE_STATIC);
      for (size_t c = 0; c < S.Champs.size(); ++c)
        sqlite3_bind_blob(Insertion, static_cast<int>(c) + 3, L + S.Champs[c].first, S.Champs[c].second, SQLITE_STATIC);
      sqlite3_step(Insertion);
      sqlite3_reset(Insertion);
    }
    sqlite3_finalize(Insertion);
  }
  Executer(Db, "COMMIT");
  sqlite3_close(Db);
}

// (c): the rows of the SQLite file into an in-memory database with the stores' indexes.
void ChargerSqlite(const std::string& Chemin, const std::vector<TypeTableSql>& Tables) {
  sqlite3* Db = nullptr;
  sqlite3_open(":memory:", &Db);
  Executer(Db, "ATTACH DATABASE '" + Chemin + "' AS f; BEGIN");
  for (const TypeTableSql& S : Tables) {
    Executer(Db, Creation(S, "main."));
    for (size_t i = 0; i < S.Index.size(); ++i) {
      std::string Sql = std::string(S.Index[i].second ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + S.Nom + "_" +
                        std::to_string(i) + " ON " + S.Nom + "(";
      for (size_t k = 0; k < S.Index[i].first.size(); ++k)
        Sql += (k ? ", c" : "c") + std::to_string(S.Index[i].first[k]);
      Executer(Db, Sql + ")");
    }
    Executer(Db, "INSERT INTO main." + S.Nom + " SELECT * FROM f." + S.Nom);
  }
  Executer(Db, "COMMIT");
  sqlite3_close(Db);
}

// Where (b) goes, from one measured run of Total seconds.
void ImprimerSplit(const TypeMesuresChargement& M, double Total, double Entete, double Fermeture) {
  const auto Ms = [](double Secondes) { return Secondes * 1e3; };
  std::printf("      split of a measured run           %9.2f ms (clock readings per row included)\n", Ms(Total));
  std::printf("      header read                       %9.2f ms\n", Ms(Entete));
  std::printf("      empty stores made                 %9.2f ms\n", Ms(M.CreationMagasins));
  std::printf("      tables                            %9.2f ms\n", Ms(M.Tables));
  std::printf("        file      bytes     rows     read  convert    index     post    total (ms)\n");
  TypeMesureLectureTable Vides;
  int32_t NombreVides = 0;
  TypeMesureLectureTable Somme;
  for (const TypeMesureLectureTable& T : M.ParTable) {
    Somme.Octets += T.Octets;
    Somme.Lignes += T.Lignes;
    Somme.Lecture += T.Lecture;
    Somme.Conversion += T.Conversion;
    Somme.Indexation += T.Indexation;
    Somme.Completion += T.Completion;
    Somme.Total += T.Total;
    if (T.Lignes == 0) {
      ++NombreVides;
      Vides.Octets += T.Octets;
      Vides.Total += T.Total;
      Vides.Lecture += T.Lecture;
      Vides.Completion += T.Completion;
      continue;
    }
    std::printf("        %-6s %9llu %8u %8.2f %8.2f %8.2f %8.2f %8.2f\n", T.Extension.c_str(),
                static_cast<unsigned long long>(T.Octets), T.Lignes, Ms(T.Lecture), Ms(T.Conversion),
                Ms(T.Indexation), Ms(T.Completion), Ms(T.Total));
  }
  std::printf("        %2d without rows %4llu %8u %8.2f %8s %8s %8.2f %8.2f\n", NombreVides,
              static_cast<unsigned long long>(Vides.Octets), 0u, Ms(Vides.Lecture), "", "", Ms(Vides.Completion),
              Ms(Vides.Total));
  std::printf("        all    %9llu %8u %8.2f %8.2f %8.2f %8.2f %8.2f\n",
              static_cast<unsigned long long>(Somme.Octets), Somme.Lignes, Ms(Somme.Lecture), Ms(Somme.Conversion),
              Ms(Somme.Indexation), Ms(Somme.Completion), Ms(Somme.Total));
  std::printf("        (missing files, free slots, traces)  %.2f ms\n", Ms(M.Tables - Somme.Total));
  std::printf("      upgrades                          %9.2f ms\n", Ms(M.MisesAJour));
  std::printf("      close (FermerBase)                %9.2f ms\n", Ms(Fermeture));
  std::printf("      the rest (lock, files, checks)    %9.2f ms\n",
              Ms(Total - Entete - M.CreationMagasins - M.Tables - M.MisesAJour - Fermeture));
}

// A log at its checkpoint bound (64 batches, about 1 MiB) of rows the base's files hold, over the
// three largest tables of the open base, as its bytes.
std::string JournalPlein(const std::string& Base) {
  struct TypeSource {
    std::string Extension;
    uint32_t Taille;
    std::string Octets;
  };
  std::vector<TypeSource> Sources;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    const DescripteurFichierTable* D = DescripteurTable(n);
    if (!D || D->TailleLigne == 0) continue;
    std::ifstream Flux(ChangerExtension(Base, D->Extension), std::ios::binary);
    std::string Octets((std::istreambuf_iterator<char>(Flux)), std::istreambuf_iterator<char>());
    if (Octets.size() >= 2 * D->TailleLigne) Sources.push_back({D->Extension, D->TailleLigne, std::move(Octets)});
  }
  std::sort(Sources.begin(), Sources.end(),
            [](const TypeSource& A, const TypeSource& B) { return A.Octets.size() > B.Octets.size(); });
  Sources.resize(std::min<size_t>(Sources.size(), 3));
  constexpr uint32_t Generation = 1, Lots = 64;
  constexpr size_t OctetsParLot = (1u << 20) / Lots;
  std::vector<uint8_t> Journal = EnteteJournal(Generation);
  std::vector<uint32_t> Prochain(Sources.size(), 1);
  for (uint32_t l = 0; l < Lots; ++l) {
    const size_t Debut = Journal.size();
    uint32_t Lignes = 0;
    for (size_t t = 0; t < Sources.size(); ++t) {
      const TypeSource& S = Sources[t];
      const uint32_t Slots = static_cast<uint32_t>(S.Octets.size() / S.Taille);
      for (size_t Octets = 0; Octets < OctetsParLot / Sources.size(); Octets += S.Taille + 12) {
        const uint32_t Slot = Prochain[t];
        Prochain[t] = Slot + 1 < Slots ? Slot + 1 : 1;
        const auto* Ligne = reinterpret_cast<const uint8_t*>(S.Octets.data()) + size_t{Slot} * S.Taille;
        AjouterLigneJournal(Journal, S.Extension, Slot, std::span(Ligne, S.Taille));
        ++Lignes;
      }
    }
    ScellerLotJournal(Journal, Debut, Generation, Lignes);
  }
  return std::string(Journal.begin(), Journal.end());
}

void Mesurer(const std::string& Dossier, int32_t Echelle, int32_t Essais) {
  const std::string Base = Dossier + "/Base.SMP";
  const generateur::TypeOptionsGenerateur Options{generateur::TypeTailleBase::TB_Realiste, Echelle, 1};
  std::string Erreur;
  if (!generateur::EcrireBaseGeneree(Base, Options, Erreur)) {
    std::fprintf(stderr, "the base was not written: %s\n", Erreur.c_str());
    std::exit(1);
  }
  const std::vector<fs::path> Fichiers = FichiersDe(Dossier);
  if (!LireLaBase(Base)) std::exit(1);
  const std::vector<TypeTableSql> Tables = DecrireTables();
  const std::string Journal = JournalPlein(Base);
  FermerBase();
  const std::string Sqlite = Dossier + "/Base.sqlite";
  EcrireSqlite(Sqlite, Tables);

  std::vector<std::string> Contenus;
  const uint64_t Octets = LireFichiers(Fichiers, Contenus);  // warms the page cache
  std::vector<std::string> Ignore;
  LireFichiers({fs::path(Sqlite)}, Ignore);
  const double A = Meilleur(Essais, [&] {
    const double Debut = SecondesMur();
    LireFichiers(Fichiers, Contenus);
    return SecondesMur() - Debut;
  });
  double Entete = 0;
  const auto LectureAvant = CrochetLectureEntete;
  CrochetLectureEntete = [&](TFlux& Flux) {
    const double Debut = SecondesMur();
    LireEnteteBase(Flux);
    Entete = SecondesMur() - Debut;
  };
  const double B = Meilleur(Essais, [&] {
    const double Debut = SecondesMur();
    const bool Lue = LireLaBase(Base);
    FermerBase();
    const double Temps = SecondesMur() - Debut;
    if (!Lue) std::exit(1);
    return Temps;
  });
  // The split, in runs of its own: its clock readings around every row would weigh on (b).
  TypeMesuresChargement Split;
  double SplitTotal = 1e300, SplitEntete = 0, SplitFermeture = 0;
  for (int32_t i = 0; i < Essais; ++i) {
    TypeMesuresChargement Mesures;
    MesuresChargement = &Mesures;
    const double Debut = SecondesMur();
    const bool Lue = LireLaBase(Base);
    const double Lecture = SecondesMur();
    FermerBase();
    const double Fin = SecondesMur();
    MesuresChargement = nullptr;
    if (!Lue) std::exit(1);
    if (Fin - Debut < SplitTotal) {
      SplitTotal = Fin - Debut;
      SplitEntete = Entete;
      SplitFermeture = Fin - Lecture;
      Split = std::move(Mesures);
    }
  }
  CrochetLectureEntete = LectureAvant;
  const size_t Rejoues =
      LireJournal(std::span(reinterpret_cast<const uint8_t*>(Journal.data()), Journal.size())).Lots.size();
  const double D = Meilleur(Essais, [&] {
    {
      std::ofstream Flux(CheminJournal(Base), std::ios::binary | std::ios::trunc);
      Flux.write(Journal.data(), static_cast<std::streamsize>(Journal.size()));
    }
    const double Debut = SecondesMur();
    const bool Lue = LireLaBase(Base);
    FermerBase();
    const double Temps = SecondesMur() - Debut;
    // The log replayed and gone, or the figure would not be the one asked.
    if (!Lue || fs::exists(CheminJournal(Base))) std::exit(1);
    return Temps;
  });
  const double C = Meilleur(Essais, [&] {
    const double Debut = SecondesMur();
    ChargerSqlite(Sqlite, Tables);
    return SecondesMur() - Debut;
  });
  if (!LireLaBase(Base)) std::exit(1);
  size_t TailleImage = 0;
  const double Image = Meilleur(Essais, [&] {
    TFluxMemoire Flux;
    const double Debut = SecondesMur();
    const bool Ecrite = EcrireImageBase(Flux, NomBaseCourante);
    const double Temps = SecondesMur() - Debut;
    if (!Ecrite) std::exit(1);
    TailleImage = Flux.Octets().size();
    return Temps;
  });
  // The image as clients receive it, compressed, at three levels: the time paid once a change and
  // the size every client's transfer pays for.
  struct TypeNiveau {
    int Niveau;
    double Temps;
    size_t Taille;
  };
  std::vector<TypeNiveau> Niveaux;
  for (const int Niveau : {1, 6, 9}) {
    TypeNiveau N{Niveau, 0, 0};
    N.Temps = Meilleur(std::min(Essais, 3), [&] {
      OublierImageBaseCompressee();
      std::vector<uint8_t> Compresse;
      const double Debut = SecondesMur();
      if (!ImageBaseCompressee(NomBaseCourante, Niveau, Compresse)) std::exit(1);
      N.Taille = Compresse.size();
      return SecondesMur() - Debut;
    });
    Niveaux.push_back(N);
  }
  double Gardee = Meilleur(Essais, [&] {
    std::vector<uint8_t> Compresse;
    const double Debut = SecondesMur();
    if (!ImageBaseCompressee(NomBaseCourante, NiveauCompressionImage, Compresse)) std::exit(1);
    return SecondesMur() - Debut;
  });
  OublierImageBaseCompressee();
  FermerBase();

  size_t Lignes = 0;
  for (const TypeTableSql& S : Tables) Lignes += S.Lignes.size() / static_cast<size_t>(S.Taille);
  std::printf("realistic base x%d: %zu rows, %zu files, %.1f MB; SQLite file %.1f MB; image %.1f MB\n", Echelle,
              Lignes, Fichiers.size(), static_cast<double>(Octets) / 1e6,
              static_cast<double>(fs::file_size(Sqlite)) / 1e6, static_cast<double>(TailleImage) / 1e6);
  std::printf("  (a) files read from the page cache  %9.2f ms\n", A * 1e3);
  std::printf("  (b) LireLaBase + FermerBase         %9.2f ms   b/a %.2f (goal: at most %d)\n", B * 1e3, B / A,
              Echelle == 1 ? 10 : 15);
  ImprimerSplit(Split, SplitTotal, SplitEntete, SplitFermeture);
  std::printf("  (d) the same with a full log        %9.2f ms   d/b %.2f (goal: at most 1.2; %zu batches, %.2f MB "
              "replayed)\n",
              D * 1e3, D / B, Rejoues, static_cast<double>(Journal.size()) / 1e6);
  std::printf("  (c) SQLite file into memory         %9.2f ms   c/b %.2f (goal: at least 3)\n", C * 1e3, C / B);
  std::printf("  EcrireImageBase                     %9.2f ms   image/a %.2f\n", Image * 1e3, Image / A);
  for (const TypeNiveau& N : Niveaux)
    std::printf("  image compressed at level %d        %9.2f ms   %.2f MB%s\n", N.Niveau, N.Temps * 1e3,
                static_cast<double>(N.Taille) / 1e6, N.Niveau == NiveauCompressionImage ? " (the level served)" : "");
  std::printf("  image kept, to the next client      %9.2f ms\n", Gardee * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t Essais = argc > 1 ? std::atoi(argv[1]) : 5;
  if (Essais <= 0) {
    std::fprintf(stderr, "Usage: OuvertureBase_bench [runs]\n");
    return 64;
  }
  const char* Choisi = std::getenv("KY_BENCH_DOSSIER");
  const std::string Parent = Choisi && *Choisi ? Choisi : KY_DOSSIER_CONSTRUCTION;
  TSequenceUnites Unites;
  AjouterUnitesJusquABase(Unites);
  Unites.Demarrer();
  CrochetEcritureEntete = EcrireEnteteBase;
  CrochetLectureEntete = LireEnteteBase;
  std::printf("folder %s (%s)\n", Parent.c_str(), TypeSystemeFichiers(Parent).c_str());
  for (const int32_t Echelle : {1, 10}) {
    std::string Dossier = Parent + "/ky-ouverture-XXXXXX";
    if (!mkdtemp(Dossier.data())) {
      std::perror(Dossier.c_str());
      return 1;
    }
    Mesurer(Dossier, Echelle, Essais);
    fs::remove_all(Dossier);
  }
  Unites.Arreter();
  return 0;
}
