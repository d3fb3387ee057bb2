/*
 * Checks that a sequence of units starts them in order and stops them in reverse. The units are
 * stubs with optional start and stop functions that append "+" or "-" and their name to a shared
 * journal, which each test clears first and compares at the end.
 */
#include "runtime/Unites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Journal;

const TypeUnite UnitesEssai[] = {
    {"A", [] { Journal.push_back("+A"); }, [] { Journal.push_back("-A"); }},
    {"B", nullptr, [] { Journal.push_back("-B"); }},
    {"C", [] { Journal.push_back("+C"); }, nullptr},
};

TEST(Unites, DemarrentDansLOrdreEtSArretentALEnvers) {
  Journal.clear();
  {
    TSequenceUnites Sequence;
    Sequence.Ajouter(UnitesEssai);
    Sequence.Demarrer();
    EXPECT_EQ(Journal, (std::vector<std::string>{"+A", "+C"}));
    Sequence.Arreter();
    // The second stop and the destructor add nothing: the journal, read after the scope ends,
    // holds one stop per unit. B has no start function but is stopped all the same.
    Sequence.Arreter();
  }
  EXPECT_EQ(Journal, (std::vector<std::string>{"+A", "+C", "-B", "-A"}));
}

TEST(Unites, UneUniteQuiEchoueNEstPasArretee) {
  static const TypeUnite Unites[] = {
      {"A", [] { Journal.push_back("+A"); }, [] { Journal.push_back("-A"); }},
      {"B", [] { throw 1; }, [] { Journal.push_back("-B"); }},
  };
  Journal.clear();
  {
    TSequenceUnites Sequence;
    Sequence.Ajouter(Unites);
    // B throws while starting, so A alone counts as started and A alone is stopped by the end of
    // the scope.
    EXPECT_ANY_THROW(Sequence.Demarrer());
  }
  EXPECT_EQ(Journal, (std::vector<std::string>{"+A", "-A"}));
}

}  // namespace
