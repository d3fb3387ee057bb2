// The Xi engine against SQLite in memory, on the workload of a base's tables: fixed records of 100
// bytes with a unique integer index and a non-unique string index. Both engines run the same
// operations on the same keys in the same order; SQLite gets its best case (prepared statements,
// one transaction per phase, no journal). Each figure is the best of a few runs, in the CPU time of
// the thread.
//
// A search reads from the record found what the caller needs, in both engines: one field (Xi reads
// it in place after XiChercherSansCharger, SQLite one column of its row), or, in the rows "record
// loaded", the whole record (XiChercher's copy, every column SQLite selects).
//
// Usage: Xi_bench [records] [runs]   (default 100000 records, 3 runs). Measure a Release build.
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/UnitesRuntime.h"
#include "runtime/Xi.h"
#include "runtime/XiInterne.h"

namespace {

struct TFiche {
  uint32_t Id;
  uint8_t Nom[32];  // length byte, then up to 31 Windows-1252 characters
  uint8_t Donnees[64];
};
static_assert(sizeof(TFiche) == 100);

constexpr int32_t ParId = 1;
constexpr int32_t ParNom = 2;

// A name as the record holds it: its length byte, then its characters. The names of a phase lie
// side by side in the order it reads them, as its integer keys do: a shuffled std::string's
// characters would lie anywhere on the heap, and both engines would wait for the key before
// searching for it, a cost of the driver's and not of either engine's.
struct TNom {
  uint8_t Octets[32];
  const char* data() const { return reinterpret_cast<const char*>(Octets + 1); }
  size_t size() const { return Octets[0]; }
};

// The keys every phase uses, drawn once.
struct TCharge {
  std::vector<uint32_t> IdsInsertion, IdsRecherche, IdsModification, IdsSuppression;
  std::vector<TNom> NomsInsertion, NomsRecherche, NomsModification;
};

TNom NomNumero(uint32_t k) {
  static const char* Syllabes[] = {"du", "ma",     "ber", "ni", "ro",  "l\xE9", "che", "van", "mo",  "ri",
                                   "sa", "th\xE9", "gau", "pe", "lin", "da",    "fo",  "qui", "zel", "bo"};
  std::string Texte;
  for (int s = 0; s < 4; ++s, k /= 20) Texte += Syllabes[k % 20];
  Texte[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Texte[0])));
  Texte += k % 2 ? "-Martin" : " Dubois";
  TNom Nom{};
  Nom.Octets[0] = static_cast<uint8_t>(Texte.size());
  std::memcpy(Nom.Octets + 1, Texte.data(), Texte.size());
  return Nom;
}

TCharge Preparer(uint32_t Nombre) {
  std::mt19937 Alea(2024);
  TCharge C;
  const uint32_t NomsDistincts = std::max<uint32_t>(1, Nombre / 5);  // each name about five times
  C.IdsInsertion.resize(Nombre);
  for (uint32_t i = 0; i < Nombre; ++i) C.IdsInsertion[i] = i + 1;
  std::shuffle(C.IdsInsertion.begin(), C.IdsInsertion.end(), Alea);
  for (uint32_t i = 0; i < Nombre; ++i) C.NomsInsertion.push_back(NomNumero(Alea() % NomsDistincts));
  C.IdsRecherche = C.IdsInsertion;
  std::shuffle(C.IdsRecherche.begin(), C.IdsRecherche.end(), Alea);
  C.NomsRecherche = C.NomsInsertion;
  std::shuffle(C.NomsRecherche.begin(), C.NomsRecherche.end(), Alea);
  C.IdsModification = C.IdsInsertion;
  std::shuffle(C.IdsModification.begin(), C.IdsModification.end(), Alea);
  for (uint32_t i = 0; i < Nombre; ++i) C.NomsModification.push_back(NomNumero(Alea() % NomsDistincts));
  C.IdsSuppression.assign(C.IdsRecherche.begin(), C.IdsRecherche.begin() + Nombre / 2);
  return C;
}

// One measured phase: its name, how many operations it counts and its time in each engine.
struct TMesure {
  const char* Operation;
  double Operations = 0;
  double SecondesXi = 1e300, SecondesSqlite = 1e300;
  uint64_t ControleXi = 0, ControleSqlite = 0;  // both engines must find the same
};

// The CPU time of this thread: on a machine shared with other work, time spent waiting for a core
// does not count against either engine.
double SecondesProcesseur() {
  timespec Instant{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Instant);
  return static_cast<double>(Instant.tv_sec) + static_cast<double>(Instant.tv_nsec) * 1e-9;
}

double Chronometrer(const std::function<uint64_t()>& Phase, uint64_t& Controle) {
  const double Debut = SecondesProcesseur();
  Controle = Phase();
  return SecondesProcesseur() - Debut;
}

void EcrireNom(TFiche& F, const TNom& Nom) {
  static_assert(sizeof F.Nom == sizeof Nom.Octets);
  std::memcpy(F.Nom, Nom.Octets, sizeof F.Nom);
}

// ---- Xi ------------------------------------------------------------------------------------------

struct TSomme {
  uint64_t Total = 0;
  static bool Ajouter(void* Argument) {
    auto* S = static_cast<TSomme*>(Argument);
    S->Total += 1;
    return false;
  }
};

// Bytes per record held by each index (blocks, spare block, directory) once every record is in.
struct TMemoire {
  double ParNumero = 0, ParId = 0, ParNom = 0;
};

void ExecuterXi(const TCharge& C, std::vector<TMesure>& Mesures, TMemoire& Memoire) {
  TFiche* T = nullptr;
  XiCreer(T, 0, 2);
  XiDefinirIndex(T, ParId, 1, true);
  XiDefinirPartieCle(T, ParId, 1, &T->Id, sizeof T->Id, ComparerCardinal);
  XiDefinirIndex(T, ParNom, 1, false);
  XiDefinirPartieCle(T, ParNom, 1, T->Nom, sizeof T->Nom, ComparerChainesCourtes);
  size_t m = 0;
  auto Mesurer = [&](const std::function<uint64_t()>& Phase) {
    uint64_t Controle;
    Mesures[m].SecondesXi = std::min(Mesures[m].SecondesXi, Chronometrer(Phase, Controle));
    Mesures[m].ControleXi = Controle;
    ++m;
  };

  Mesurer([&] {
    uint64_t n = 0;
    for (size_t i = 0; i < C.IdsInsertion.size(); ++i) {
      std::memset(T, 0, sizeof *T);
      T->Id = C.IdsInsertion[i];
      EcrireNom(*T, C.NomsInsertion[i]);
      std::memset(T->Donnees, static_cast<int>(i), sizeof T->Donnees);
      n += XiInserer(T);
    }
    return n;
  });
  const double Enregistrements = std::max(1, XiNombreEnregistrements(T));
  Memoire = {XiOctetsIndex(T, 0) / Enregistrements, XiOctetsIndex(T, ParId) / Enregistrements,
             XiOctetsIndex(T, ParNom) / Enregistrements};
  Mesurer([&] {
    uint64_t n = 0;
    for (uint32_t Id : C.IdsRecherche) {
      T->Id = Id;
      XiChercherSansCharger(T, ParId);
      if (XiResultat == XiCleEgale) n += static_cast<const TFiche*>(XiEnregistrementCourant(T))->Nom[0] > 0;
    }
    return n;
  });
  Mesurer([&] {
    uint64_t n = 0;
    for (const TNom& Nom : C.NomsRecherche) {
      EcrireNom(*T, Nom);
      XiChercherSansCharger(T, ParNom);
      if (XiResultat == XiCleEgale) n += static_cast<const TFiche*>(XiEnregistrementCourant(T))->Id > 0;
    }
    return n;
  });
  Mesurer([&] {
    uint64_t n = 0;
    for (uint32_t Id : C.IdsRecherche) {
      T->Id = Id;
      XiChercher(T, ParId);
      n += XiResultat == XiCleEgale && T->Nom[0] > 0;
    }
    return n;
  });
  Mesurer([&] {
    uint64_t n = 0;
    for (const TNom& Nom : C.NomsRecherche) {
      EcrireNom(*T, Nom);
      XiChercher(T, ParNom);
      n += XiResultat == XiCleEgale && T->Id > 0;
    }
    return n;
  });
  Mesurer([&] {
    uint64_t n = 0;
    for (size_t i = 0; i < C.IdsModification.size(); ++i) {
      T->Id = C.IdsModification[i];
      XiChercher(T, ParId);
      if (XiResultat != XiCleEgale) continue;
      EcrireNom(*T, C.NomsModification[i]);
      n += XiModifier(T);
    }
    return n;
  });
  Mesurer([&] {
    uint64_t n = 0;
    for (uint32_t Id : C.IdsSuppression) {
      T->Id = Id;
      XiChercher(T, ParId);
      if (XiResultat == XiCleEgale) n += XiSupprimer(T);
    }
    return n;
  });
  for (int32_t I : {ParId, ParNom}) {
    Mesurer([&] {
      TSomme S;
      XiParcourir(T, I, TSomme::Ajouter, &S, nullptr, nullptr, false);
      return S.Total;
    });
  }
  for (int32_t I : {ParId, ParNom}) {
    Mesurer([&] {
      uint64_t n = 0;
      for (XiAllerAuPremier(T, I); XiResultat > 0; XiAllerAuSuivant(T, I)) ++n;
      return n;
    });
  }
  XiLiberer(T);
}

// ---- SQLite --------------------------------------------------------------------------------------

void Verifier(int Code, sqlite3* Base, const char* Quoi) {
  if (Code == SQLITE_OK || Code == SQLITE_DONE || Code == SQLITE_ROW) return;
  std::fprintf(stderr, "SQLite: %s: %s\n", Quoi, sqlite3_errmsg(Base));
  std::exit(1);
}

void ExecuterSqlite(const TCharge& C, std::vector<TMesure>& Mesures) {
  sqlite3* Base = nullptr;
  Verifier(sqlite3_open(":memory:", &Base), Base, "open");
  auto Executer = [&](const char* Sql) {
    Verifier(sqlite3_exec(Base, Sql, nullptr, nullptr, nullptr), Base, Sql);
  };
  Executer("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
  Executer("CREATE TABLE fiche(id INTEGER NOT NULL, nom TEXT NOT NULL COLLATE NOCASE, donnees BLOB);");
  Executer("CREATE UNIQUE INDEX fiche_id ON fiche(id);");
  Executer("CREATE INDEX fiche_nom ON fiche(nom);");
  auto Preparer = [&](const char* Sql) {
    sqlite3_stmt* Requete = nullptr;
    Verifier(sqlite3_prepare_v2(Base, Sql, -1, &Requete, nullptr), Base, Sql);
    return Requete;
  };
  sqlite3_stmt* Inserer = Preparer("INSERT INTO fiche(id, nom, donnees) VALUES(?, ?, ?)");
  sqlite3_stmt* ChercherId = Preparer("SELECT nom, donnees FROM fiche WHERE id = ?");
  sqlite3_stmt* ChercherNom = Preparer("SELECT id, donnees FROM fiche WHERE nom = ? ORDER BY nom LIMIT 1");
  sqlite3_stmt* Modifier = Preparer("UPDATE fiche SET nom = ? WHERE id = ?");
  sqlite3_stmt* Supprimer = Preparer("DELETE FROM fiche WHERE id = ?");
  sqlite3_stmt* ParcourirId = Preparer("SELECT id, nom, donnees FROM fiche ORDER BY id");
  sqlite3_stmt* ParcourirNom = Preparer("SELECT id, nom, donnees FROM fiche ORDER BY nom");

  size_t m = 0;
  auto Mesurer = [&](const std::function<uint64_t()>& Phase) {
    Executer("BEGIN");
    uint64_t Controle;
    Mesures[m].SecondesSqlite = std::min(Mesures[m].SecondesSqlite, Chronometrer(Phase, Controle));
    Executer("COMMIT");
    Mesures[m].ControleSqlite = Controle;
    ++m;
  };
  auto Pas = [&](sqlite3_stmt* Requete) {
    const int Code = sqlite3_step(Requete);
    Verifier(Code, Base, "step");
    return Code;
  };

  Mesurer([&] {
    uint64_t n = 0;
    uint8_t Donnees[64];
    for (size_t i = 0; i < C.IdsInsertion.size(); ++i) {
      std::memset(Donnees, static_cast<int>(i), sizeof Donnees);
      sqlite3_bind_int64(Inserer, 1, C.IdsInsertion[i]);
      sqlite3_bind_text(Inserer, 2, C.NomsInsertion[i].data(), static_cast<int>(C.NomsInsertion[i].size()),
                        SQLITE_STATIC);
      sqlite3_bind_blob(Inserer, 3, Donnees, sizeof Donnees, SQLITE_TRANSIENT);
      n += Pas(Inserer) == SQLITE_DONE;
      sqlite3_reset(Inserer);
    }
    return n;
  });
  Mesurer([&] {
    uint64_t n = 0;
    for (uint32_t Id : C.IdsRecherche) {
      sqlite3_bind_int64(ChercherId, 1, Id);
      if (Pas(ChercherId) == SQLITE_ROW) n += sqlite3_column_bytes(ChercherId, 1) > 0;
      sqlite3_reset(ChercherId);
    }
    return n;
  });
  Mesurer([&] {
    uint64_t n = 0;
    for (const TNom& Nom : C.NomsRecherche) {
      sqlite3_bind_text(ChercherNom, 1, Nom.data(), static_cast<int>(Nom.size()), SQLITE_STATIC);
      if (Pas(ChercherNom) == SQLITE_ROW) n += sqlite3_column_int64(ChercherNom, 0) > 0;
      sqlite3_reset(ChercherNom);
    }
    return n;
  });
  // The same searches reading every column selected.
  Mesurer([&] {
    uint64_t n = 0;
    for (uint32_t Id : C.IdsRecherche) {
      sqlite3_bind_int64(ChercherId, 1, Id);
      if (Pas(ChercherId) == SQLITE_ROW)
        n += sqlite3_column_bytes(ChercherId, 0) > 0 && sqlite3_column_blob(ChercherId, 1) != nullptr;
      sqlite3_reset(ChercherId);
    }
    return n;
  });
  Mesurer([&] {
    uint64_t n = 0;
    for (const TNom& Nom : C.NomsRecherche) {
      sqlite3_bind_text(ChercherNom, 1, Nom.data(), static_cast<int>(Nom.size()), SQLITE_STATIC);
      if (Pas(ChercherNom) == SQLITE_ROW)
        n += sqlite3_column_int64(ChercherNom, 0) > 0 && sqlite3_column_blob(ChercherNom, 1) != nullptr;
      sqlite3_reset(ChercherNom);
    }
    return n;
  });
  Mesurer([&] {
    uint64_t n = 0;
    for (size_t i = 0; i < C.IdsModification.size(); ++i) {
      const TNom& Nom = C.NomsModification[i];
      sqlite3_bind_text(Modifier, 1, Nom.data(), static_cast<int>(Nom.size()), SQLITE_STATIC);
      sqlite3_bind_int64(Modifier, 2, C.IdsModification[i]);
      Pas(Modifier);
      n += sqlite3_changes(Base);
      sqlite3_reset(Modifier);
    }
    return n;
  });
  Mesurer([&] {
    uint64_t n = 0;
    for (uint32_t Id : C.IdsSuppression) {
      sqlite3_bind_int64(Supprimer, 1, Id);
      Pas(Supprimer);
      n += sqlite3_changes(Base);
      sqlite3_reset(Supprimer);
    }
    return n;
  });
  for (int Deux = 0; Deux < 2; ++Deux) {  // the plain walks and the step-by-step walks read the same
    for (sqlite3_stmt* Parcours : {ParcourirId, ParcourirNom}) {
      Mesurer([&] {
        uint64_t n = 0;
        while (Pas(Parcours) == SQLITE_ROW) n += sqlite3_column_int64(Parcours, 0) > 0;
        sqlite3_reset(Parcours);
        return n;
      });
    }
  }
  for (sqlite3_stmt* Requete :
       {Inserer, ChercherId, ChercherNom, Modifier, Supprimer, ParcourirId, ParcourirNom})
    sqlite3_finalize(Requete);
  sqlite3_close(Base);
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t Nombre = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 100000;
  const int Essais = argc > 2 ? std::atoi(argv[2]) : 3;
  TSequenceUnites Unites;
  Unites.Ajouter(UnitesRuntime());
  Unites.Demarrer();

  const TCharge Charge = Preparer(Nombre);
  std::vector<TMesure> Mesures = {
      {"insertion", double(Nombre)},
      {"search by integer key", double(Nombre)},
      {"search by string key", double(Nombre)},
      {"search by integer key, record loaded", double(Nombre)},
      {"search by string key, record loaded", double(Nombre)},
      {"change of the string key", double(Nombre)},
      {"deletion of half", double(Nombre / 2)},
      {"walk by integer key", double(Nombre - Nombre / 2)},
      {"walk by string key", double(Nombre - Nombre / 2)},
      {"walk by integer key, step by step", double(Nombre - Nombre / 2)},
      {"walk by string key, step by step", double(Nombre - Nombre / 2)},
  };
  TMemoire Memoire;
  for (int e = 0; e < Essais; ++e) {
    ExecuterXi(Charge, Mesures, Memoire);
    ExecuterSqlite(Charge, Mesures);
  }

  std::printf("Xi against SQLite :memory:, %u records of %zu bytes, best of %d runs\n", Nombre,
              sizeof(TFiche), Essais);
  std::printf("%-36s %14s %14s %10s\n", "operation", "Xi op/s", "SQLite op/s", "Xi/SQLite");
  bool Coherent = true;
  for (const TMesure& M : Mesures) {
    const double Xi = M.Operations / M.SecondesXi, Sqlite = M.Operations / M.SecondesSqlite;
    std::printf("%-36s %14.0f %14.0f %9.1fx\n", M.Operation, Xi, Sqlite, Xi / Sqlite);
    if (M.ControleXi != M.ControleSqlite) {
      std::printf("  mismatch: Xi %llu, SQLite %llu\n", static_cast<unsigned long long>(M.ControleXi),
                  static_cast<unsigned long long>(M.ControleSqlite));
      Coherent = false;
    }
  }
  std::printf("memory per record of each index, bytes: by number %.1f, by integer key %.1f, by string key %.1f\n",
              Memoire.ParNumero, Memoire.ParId, Memoire.ParNom);
  Unites.Arreter();
  return Coherent ? 0 : 1;
}
