// Bases of older versions written on disk for the lifecycle to open: a header as that version wrote
// it and every table file in the layout that version reads.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/TablesBase.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/base/EntetesAnciennes.h"
#include "tests/model/AnciennesDispositions.h"

namespace essai_base {

// Extension -> row size and rows of a table file.
using TypeTablesAnciennes =
    std::map<std::string, std::pair<uint32_t, std::vector<anciennes_dispositions::Octets>>>;

// The lower bound of each resources', courses' and subjects' layout: one base of each holds them all.
inline const entetes_anciennes::TypeVersionAncienne VersionsBornes[] = {
    {2, 0, 2},   {2, 0, 3},  {2, 0, 14}, {2, 0, 15}, {2, 0, 47},  {2, 0, 48},  {2, 0, 67},
    {2, 0, 86},  {2, 0, 87}, {2, 0, 91}, {2, 0, 92}, {2, 0, 100}, {2, 0, 104}, {2, 0, 110},
    {2, 0, 119}, {3, 0, 0},  {3, 0, 1},  {3, 0, 2},  {3, 0, 3},   {3, 0, 5},   {3, 0, 6},
    {3, 0, 12},  {3, 0, 27}, {3, 0, 31}, {3, 1, 6},  {3, 1, 7},   {3, 1, 14},  {3, 9, 9},
    {4, 0, 3},   {4, 0, 6},  {4, 0, 7},  {4, 0, 9},  {4, 0, 98}};

class TEssaiEcritureAncienne : public TEssaiOuverture {
 protected:
  // The base Nom of version V: its header as V wrote it (with S), the files Tables gives, every other
  // table file holding no row in the layout V reads.
  void EcrireBaseAncienne(const std::string& Nom, const entetes_anciennes::TypeVersionAncienne& V,
                          const TypeTablesAnciennes& Tables,
                          const entetes_anciennes::TypeValeursAnciennes& S = {}) {
    const std::string Chemin = Base(Nom);
    const std::vector<uint8_t> Entete = entetes_anciennes::EcrireEnteteAncien(V, S);
    EcrireFichierEssai(Chemin, std::string(Entete.begin(), Entete.end()));
    // The row sizes V reads, as the registrations choose them (each file under test is checked).
    BaseAConvertir = true;
    VersionBaseCourante = TypeVersion{"", V.Majeur, V.Mineur, V.Release, 0};
    EnregistrerTablesBase();
    for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
      const DescripteurFichierTable& D = *DescripteurTable(n);
      if (EstInscriptionReservee(D)) continue;
      std::string Image(D.TailleLigne, '\xFF');
      if (const auto T = Tables.find(D.Extension); T != Tables.end()) {
        EXPECT_EQ(T->second.first, D.TailleLigne) << D.Extension;
        for (const anciennes_dispositions::Octets& L : T->second.second) Image.append(L.begin(), L.end());
      }
      EcrireFichierEssai(ChangerExtension(Chemin, D.Extension), Image);
    }
    LibererTablesInscrites();
    BaseAConvertir = false;
    VersionBaseCourante = TypeVersion{};
  }
};

}  // namespace essai_base
