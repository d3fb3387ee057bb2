// Bases of older versions written on disk for the lifecycle to open: a header as that version wrote
// it and every table file in the layout that version reads.
#pragma once

#include <string>

#include "tests/base/BaseAncienneEssai.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/base/EntetesAnciennes.h"

namespace essai_base {

using essai_base_ancienne::DeuxMatieres;
using essai_base_ancienne::TypeTablesAnciennes;

// The lower bound of each resources', courses' and subjects' layout: one base of each holds them all.
inline const entetes_anciennes::TypeVersionAncienne VersionsBornes[] = {
    {2, 0, 2},   {2, 0, 3},  {2, 0, 14}, {2, 0, 15}, {2, 0, 47},  {2, 0, 48},  {2, 0, 67},
    {2, 0, 86},  {2, 0, 87}, {2, 0, 91}, {2, 0, 92}, {2, 0, 100}, {2, 0, 104}, {2, 0, 110},
    {2, 0, 119}, {3, 0, 0},  {3, 0, 1},  {3, 0, 2},  {3, 0, 3},   {3, 0, 5},   {3, 0, 6},
    {3, 0, 12},  {3, 0, 27}, {3, 0, 31}, {3, 1, 6},  {3, 1, 7},   {3, 1, 14},  {3, 9, 9},
    {4, 0, 3},   {4, 0, 6},  {4, 0, 7},  {4, 0, 9},  {4, 0, 98}};

class TEssaiEcritureAncienne : public TEssaiOuverture {
 protected:
  // The base Nom of version V in the test's folder (essai_base_ancienne::EcrireBaseAncienne).
  void EcrireBaseAncienne(const std::string& Nom, const entetes_anciennes::TypeVersionAncienne& V,
                          const TypeTablesAnciennes& Tables,
                          const entetes_anciennes::TypeValeursAnciennes& S = {}) {
    essai_base_ancienne::EcrireBaseAncienne(Base(Nom), V, Tables, S);
  }
};

}  // namespace essai_base
