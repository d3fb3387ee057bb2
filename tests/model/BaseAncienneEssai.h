// Tables read as a base of an older version reads them: the tables under test registered again
// through the layout the version selects, the others through their current one, write-through off
// as while a base is read; and the rewrite of such a table in the current layout.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "model/tables/FichiersTables.h"
#include "model/tables/TablesUnite.h"
#include "model/tables/ToutesTables.h"
#include "runtime/Version.h"
#include "tests/model/TablesReferenceEssai.h"

namespace essai_tables {

inline TypeVersion VersionBase(uint32_t Majeur, uint32_t Mineur, uint32_t Release) {
  return TypeVersion{"", Majeur, Mineur, Release, 0};
}

// A table unit and its registration routine.
using TypeTableInscrite = std::pair<TTableUniteBase*, void (*)()>;

class TEssaiBaseAncienne : public TEssaiTablesReference {
 protected:
  // Every table made afresh; Tables registered again as a base of version Version registers them,
  // every file read.
  void LireBaseAncienne(const TypeVersion& Version, std::initializer_list<TypeTableInscrite> Tables) {
    LibererToutesTables();
    CompteursTables.fill(0);
    Oublier();
    CreerToutesTables();
    BaseAConvertir = true;
    VersionBaseCourante = Version;
    Reinscrire(Tables);
    EcritureImmediate = false;
    LireTablesInscrites();
    EcritureImmediate = true;
    BaseAConvertir = false;
    ASSERT_FALSE(ChargementInterrompu);
  }
  // Each table's registration made again in its own number, by the flags as they stand.
  static void Reinscrire(std::initializer_list<TypeTableInscrite> Tables) {
    const int32_t Total = NombreTablesInscrites;
    for (const auto& [Unite, Inscrire] : Tables) {
      NombreTablesInscrites = Unite->Numero() - 1;
      Inscrire();
    }
    NombreTablesInscrites = Total;
  }
  // The tables written whole in the current layout, then every file read again afresh.
  void RecrireEtRelire(std::initializer_list<TypeTableInscrite> Tables) {
    Reinscrire(Tables);
    for (const auto& T : Tables) ASSERT_TRUE(RecreerFichierTable(T.first->Numero(), false));
    LibererToutesTables();
    CompteursTables.fill(0);
    Oublier();
    CreerToutesTables();
    LireTablesInscrites();
    ASSERT_FALSE(ChargementInterrompu);
  }
};

}  // namespace essai_tables
