/*
 * Checks the running program's own path and its folder, which ends with a slash so that a file
 * name can be appended directly.
 */
#include "platform/Processus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(Processus, CheminExecutableNommeCeProgramme) {
  const std::filesystem::path Chemin = plateforme::CheminExecutable();
  EXPECT_TRUE(Chemin.is_absolute());
  EXPECT_EQ(Chemin.filename(), "platform_tests");
}

TEST(Processus, RepertoireExecutableFinitParUnSeparateur) {
  const std::string& Repertoire = plateforme::RepertoireExecutable();
  ASSERT_FALSE(Repertoire.empty());
  EXPECT_EQ(Repertoire.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(Repertoire + "platform_tests"));
  // Equal addresses show that both calls refer to one stored string.
  EXPECT_EQ(&Repertoire, &plateforme::RepertoireExecutable());
}
