// A small table registered as a unit would register it, over a temporary base folder, with every
// process-wide thing the table layer touches put back when the test ends.
//
// In memory a row is 16 bytes: two 32-bit words A and B, then Cle (unique index 1) and Valeur. The
// row's identifier is at `DecalageIdent` (A when 0, B when 4); the other word is the row's own number,
// Cle × 10, as a partition's `Numero`. On disk a row is 8 bytes: Cle, Valeur. The load converter
// refuses a negative Cle and throws for Cle 666.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Xi.h"
#include "tests/platform/DossierTemporaire.h"

namespace essai_tables {

inline constexpr uint32_t TailleDisque = 8;
inline constexpr int32_t CleRefusee = -1;
inline constexpr int32_t CleExplosive = 666;

// One row as the tests see it.
struct TypeLigne {
  int32_t Cle;
  int32_t Valeur;
  bool operator==(const TypeLigne&) const = default;
};

// A disk image: the filler row, then one entry per slot (nullopt-like: Libre for a free slot).
struct TypeSlot {
  bool Libre = false;
  TypeLigne Ligne{};
};

inline std::string ImageFichier(const std::vector<TypeSlot>& Slots) {
  std::string Octets(TailleDisque, '\xFF');
  for (const TypeSlot& S : Slots) {
    uint8_t Ligne[TailleDisque];
    if (S.Libre) {
      std::memset(Ligne, 0xFF, sizeof Ligne);
    } else {
      EcrireLE<int32_t>(Ligne, S.Ligne.Cle);
      EcrireLE<int32_t>(Ligne + 4, S.Ligne.Valeur);
    }
    Octets.append(reinterpret_cast<const char*>(Ligne), sizeof Ligne);
  }
  return Octets;
}

// The state of one registered table: its store, its buffer and what its routines saw.
struct TypeTableEssai {
  void* Table = nullptr;
  uint8_t Tampon[TailleDisque] = {};
  uint32_t Decalage = 0;
  int32_t Fusions = 0;
  int32_t LignesLues = 0;
  bool Interrompre = false;  // the post-load routine's answer
  int32_t Completions = 0;
  bool EcritureExplose = false;

  uint32_t Ident() const { return LireLE<uint32_t>(static_cast<const uint8_t*>(Table) + Decalage); }
  uint32_t Numero() const { return LireLE<uint32_t>(static_cast<const uint8_t*>(Table) + (4 - Decalage)); }
  int32_t Cle() const { return LireLE<int32_t>(static_cast<const uint8_t*>(Table) + 8); }
  int32_t Valeur() const { return LireLE<int32_t>(static_cast<const uint8_t*>(Table) + 12); }
  void Remplir(int32_t C, int32_t V, uint32_t I) {
    auto* R = static_cast<uint8_t*>(Table);
    std::memset(R, 0, 16);
    EcrireLE<uint32_t>(R + Decalage, I);
    EcrireLE<uint32_t>(R + (4 - Decalage), static_cast<uint32_t>(C * 10));
    EcrireLE<int32_t>(R + 8, C);
    EcrireLE<int32_t>(R + 12, V);
  }
};

// Up to three tables; the routines below are plain ones, as the units' are, each bound to one slot.
inline TypeTableEssai GTables[3];

template <int i>
bool ConvertirLecture(const uint8_t* Tampon, void*, uint32_t Ident, int32_t) {
  const int32_t Cle = LireLE<int32_t>(Tampon);
  if (Cle == CleExplosive) throw std::runtime_error("ligne explosive");
  if (Cle < 0) return false;
  GTables[i].Remplir(Cle, LireLE<int32_t>(Tampon + 4), Ident);
  return true;
}
template <int i>
bool ConvertirEcriture(void*, uint8_t* Tampon, uint32_t Ident, int32_t) {
  if (GTables[i].EcritureExplose) throw std::runtime_error("disque plein");
  EcrireLE<int32_t>(Tampon, GTables[i].Cle());
  EcrireLE<int32_t>(Tampon + 4, GTables[i].Valeur());
  EcrireLE<uint32_t>(static_cast<uint8_t*>(GTables[i].Table) + GTables[i].Decalage, Ident);
  return true;
}
template <int i>
bool Completer() {
  ++GTables[i].Completions;
  return GTables[i].Interrompre;
}
template <int i>
void LigneLue(const uint8_t*, void*, uint32_t, int32_t) {
  ++GTables[i].LignesLues;
}
template <int i>
void Fusion() {
  ++GTables[i].Fusions;
}
template <int i>
bool Trouver(uint32_t Ident) {
  TypeTableEssai& T = GTables[i];
  EcrireLE<uint32_t>(static_cast<uint8_t*>(T.Table) + T.Decalage, Ident);
  XiChercher(T.Table, 2);
  return XiResultat == XiCleEgale;
}

inline std::vector<std::string> GTrace;
inline void TracerEssai(std::string_view Ligne) { GTrace.emplace_back(Ligne); }
inline bool TraceContient(std::string_view Texte) {
  for (const auto& L : GTrace)
    if (L.find(Texte) != std::string::npos) return true;
  return false;
}

inline int32_t GPauses = 0;
inline void (*GSurPause)(int32_t) = nullptr;
inline void PauseEssai(uint32_t) {
  ++GPauses;
  if (GSurPause) GSurPause(GPauses);
}

class TEssaiTables : public testing::Test {
 protected:
  void SetUp() override {
    FNomAvant = NomBaseCourante;
    FCompteursAvant = CompteursTables;
    NomBaseCourante = Dossier / "Lycee.SMP";
    FTraceAvant = DefinirTraceTables(TracerEssai);
    FPauseAvant = DefinirPauseReessai(PauseEssai);
    GTrace.clear();
    GPauses = 0;
    GSurPause = nullptr;
    LibererTablesInscrites();
  }
  void TearDown() override {
    Oublier();
    NomBaseCourante = FNomAvant;
    DefinirTraceTables(FTraceAvant);
    DefinirPauseReessai(FPauseAvant);
    OublierBilanChargement();
    LectureTablesEnCours = LectureBaseEnCours = ChargementInterrompu = false;
    FusionEnCours = CreationBaseEnCours = BaseAConvertir = ConversionEnCours = false;
    EcritureImmediate = true;
    VersionBaseCourante = TypeVersion{};
    NumerosFichiersTables.fill(0);
    CompteursTables = FCompteursAvant;
  }

  // Frees every registration and every test table, for a next case to start afresh.
  static void Oublier() {
    LibererTablesInscrites();
    for (TypeTableEssai& T : GTables) {
      XiLiberer(T.Table);
      T = TypeTableEssai{};
    }
  }

  // Registers table i with extension Extension; the store has indexes 1 (Cle, unique) and 2 (Ident).
  template <int i>
  int32_t Inscrire(const std::string& Extension, uint32_t Decalage = 0) {
    TypeTableEssai& T = GTables[i];
    T.Decalage = Decalage;
    XiCreer(T.Table, 0, 16, 2);
    XiDefinirIndex(T.Table, 1, 1, true);
    XiDefinirPartieCle(T.Table, 1, 1, static_cast<uint8_t*>(T.Table) + 8, 4, ComparerEntier);
    XiDefinirIndex(T.Table, 2, 1, false);
    XiDefinirPartieCle(T.Table, 2, 1, static_cast<uint8_t*>(T.Table) + Decalage, 4, ComparerCardinal);
    TypeInscriptionTable I;
    I.Tampon = T.Tampon;
    I.Table = &T.Table;
    I.TailleLigne = TailleDisque;
    I.Extension = Extension;
    I.ConvertirLecture = ConvertirLecture<i>;
    I.ConvertirEcriture = ConvertirEcriture<i>;
    I.CompleterApresLecture = Completer<i>;
    I.TraiterLigneLue = LigneLue<i>;
    I.TraiterFusion = Fusion<i>;
    I.Trouver = Trouver<i>;
    I.DecalageIdent = Decalage;
    return InscrireTable(I);
  }

  std::string Fichier(const std::string& Extension) const { return ChangerExtension(NomBaseCourante, Extension); }

  // The file of Extension: a filler row of Taille bytes, then Lignes from slot 1 (each Taille
  // bytes); no file when there are none.
  void EcrireTable(const std::string& Extension, uint32_t Taille, const std::vector<std::vector<uint8_t>>& Lignes) {
    if (Lignes.empty()) {
      std::filesystem::remove(Fichier(Extension));
      return;
    }
    std::string Image(Taille, '\xFF');
    for (const std::vector<uint8_t>& L : Lignes) {
      EXPECT_EQ(L.size(), Taille) << Extension;
      Image.append(L.begin(), L.end());
    }
    EcrireFichierEssai(Fichier(Extension), Image);
  }
  // The rows of a table file after its filler row, slot by slot.
  std::vector<std::vector<uint8_t>> LignesFichier(const std::string& Extension, uint32_t Taille) const {
    const std::string Image = LireFichierEssai(Fichier(Extension));
    std::vector<std::vector<uint8_t>> R;
    for (size_t i = Taille; i + Taille <= Image.size(); i += Taille)
      R.emplace_back(Image.begin() + i, Image.begin() + i + Taille);
    return R;
  }

  // The rows of store i in record-number order: (Cle, Valeur) and their identifiers.
  static std::vector<TypeLigne> Lignes(int i, std::vector<uint32_t>* Idents = nullptr) {
    std::vector<TypeLigne> R;
    TypeTableEssai& T = GTables[i];
    for (bool Ok = XiAllerAuPremier(T.Table, 0); Ok; Ok = XiAllerAuSuivant(T.Table, 0)) {
      R.push_back({T.Cle(), T.Valeur()});
      if (Idents) Idents->push_back(T.Ident());
    }
    return R;
  }

  static std::vector<uint32_t> Valeurs(const TypeEnsembleTrie& E) {
    return std::vector<uint32_t>(E.Elements, E.Elements + E.Nombre);
  }

  TDossierTemporaire Dossier;

 private:
  std::string FNomAvant;
  std::array<uint32_t, NombreCodesTables> FCompteursAvant{};
  TypeTraceTables FTraceAvant = nullptr;
  TypePauseReessai FPauseAvant = nullptr;
};

}  // namespace essai_tables
