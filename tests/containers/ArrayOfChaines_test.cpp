#include "containers/ArrayOfChaines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Serialisation.h"
#include "tests/containers/OutilsTableaux.h"

namespace {

// Strings that differ only in case are equal: refused as duplicates, found by either spelling, and
// a sorted array with duplicates puts a new one before the equal one found.
TEST(ArrayOfChaines, CasseIgnoree) {
  TArrayOfString T;
  T.SetToujoursTrie(true);
  T.SetAvecDoublons(false);
  T.Ajouter("ABC");
  EXPECT_EQ(T.Ajouter("abc"), -1);
  EXPECT_TRUE(T.Contient("aBc"));
  T.SetAvecDoublons(true);
  EXPECT_EQ(T.Ajouter("abc"), 0);
  EXPECT_EQ(Elements(T), (std::vector<std::string>{"abc", "ABC"}));
  for (const char* Mot : {"b", "\xC9t\xE9", "A", "c", "B", "ete"}) T.Ajouter(Mot);
  const std::vector<std::string> Tries = Elements(T);
  const std::vector<std::string> Attendu = {"A", "abc", "ABC", "b", "B", "c", "ete", "\xC9t\xE9"};
  ASSERT_EQ(Tries.size(), Attendu.size());
  for (size_t i = 0; i < Tries.size(); ++i)
    EXPECT_EQ(TMethodesString::Comparer(Tries[i], Attendu[i], 0, 0), 0) << Tries[i] << " / " << Attendu[i];

  TArrayOfWideString W;
  W.SetAvecDoublons(false);
  W.Ajouter(u"\u00c9t\u00e9");
  EXPECT_EQ(W.Ajouter(u"\u00e9T\u00c9"), -1);
  EXPECT_EQ(W.Ajouter(u"ete"), 1);
  EXPECT_EQ(TMethodesWideString::Comparer(u"a", u"B", 0, 0), -1);
}

// Any byte, zero included, and any UTF-16 unit come back as written.
TEST(ArrayOfChaines, ChainesQuelconquesRelues) {
  TArrayOfString S(2);
  S.Ajouter(std::string("a\0b\xFF", 4));
  S.Ajouter("");
  TArrayOfWideString W(2);
  W.Ajouter(std::u16string(u"\0\U0001F600\xD800", 4));
  TBinaryFormatterWithSize F;
  S.Ecrire(F, nullptr);
  W.Ecrire(F, nullptr);
  F.SetPosition(0);
  TArrayOfString RS;
  TArrayOfWideString RW;
  RS.Lire(F, nullptr);
  RW.Lire(F, nullptr);
  EXPECT_EQ(Elements(RS), Elements(S));
  EXPECT_EQ(Elements(RW), Elements(W));
  // A cell never written holds the empty string.
  RS.SetNombreTotalElements(8);
  EXPECT_EQ(RS.GetCellule(5), "");
}

}  // namespace
