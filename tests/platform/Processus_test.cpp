#include "platform/Processus.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(Processus, CheminExecutableNommeCeProgramme) {
  const std::filesystem::path Chemin = plateforme::CheminExecutable();
  EXPECT_TRUE(Chemin.is_absolute());
  EXPECT_EQ(Chemin.filename(), "platform_tests");
}
