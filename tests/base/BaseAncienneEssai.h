// A base of an older version written as that version left it, for the tests that open one: in the
// process through the lifecycle, or served by a daemon. The header comes from the old-layout header
// writer, the table files from the old row layouts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/ToutesTables.h"
#include "tests/base/EntetesAnciennes.h"
#include "tests/model/AnciennesDispositions.h"
#include "tests/platform/DossierTemporaire.h"

namespace essai_base_ancienne {

// Extension -> row size and rows of a table file.
using TypeTablesAnciennes =
    std::map<std::string, std::pair<uint32_t, std::vector<anciennes_dispositions::Octets>>>;

// The base Chemin of version V: its header as V wrote it with the values Valeurs, the files Tables
// gives, every other table file holding no row in the layout V reads. Each file of Tables must have
// the row size V reads (checked). The tables registered meanwhile are released; the version and the
// conversion flag are left cleared.
inline void EcrireBaseAncienne(const std::string& Chemin, const entetes_anciennes::TypeVersionAncienne& V,
                               const TypeTablesAnciennes& Tables,
                               const entetes_anciennes::TypeValeursAnciennes& Valeurs = {}) {
  const std::vector<uint8_t> Entete = entetes_anciennes::EcrireEnteteAncien(V, Valeurs);
  EcrireFichierEssai(Chemin, std::string(Entete.begin(), Entete.end()));
  // The row sizes V reads, as the registrations choose them.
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

// Two subjects in the subjects' layout n: "MA" Maths (coefficient 3, number 1), "FR" Francais (number 2).
inline TypeTablesAnciennes DeuxMatieres(int n) {
  namespace ad = anciennes_dispositions;
  ad::TypeMatiereAncienne A, B;
  A.Code = "MA";
  A.Libelle = "Maths";
  A.Coefficient = 3;
  A.Numero = 1;
  B.Code = "FR";
  B.Libelle = "Francais";
  B.Numero = 2;
  return {{".MAT", {ad::OffsetsMatieres[n - 1].Taille, {ad::LigneMatiereAncienne(n, A), ad::LigneMatiereAncienne(n, B)}}}};
}

}  // namespace essai_base_ancienne
