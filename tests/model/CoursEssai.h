// Courses made in tests as the course operations make them, on the courses' store of a loaded base.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "model/resources/Cours.h"
#include "runtime/Domaine.h"

namespace essai_tables {

// Weeks A to B.
constexpr TypeDomaineHebdomadaire S(int A, int B) {
  return TypeDomaineHebdomadaire::Semaines(A, B);
}

// A course placed on the weeks Placees (or floating among them), of kind Genre; its record, 0 when
// refused. The new course is current.
inline uint32_t CreerCoursEssai(const TypeDomaineHebdomadaire& Placees, bool Flottant = false,
                                uint8_t Genre = GC_Simple) {
  InitialiserCours();
  TypeCours& C = TableCours.Ligne();
  C.GenreCours = Genre;
  C.Semaines = C.SemainesPlacees = Placees;
  C.Flottant = Flottant ? 1 : 0;
  C.NombreSemaines = TMethodesDomaine::NombreSemaines(Placees);
  return InsererCoursCourant() ? TableCours.NumeroCourant() : 0;
}

// Changes course record Cours through Changer(row), written through.
template <class F>
void ChangerCoursEssai(uint32_t Cours, F&& Changer) {
  ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
  Changer(TableCours.Ligne());
  ASSERT_TRUE(TableCours.Modifier(static_cast<uint32_t>(TableCours.Ligne().Ident)));
}

}  // namespace essai_tables
