/*
 * Swaps the operator log's output for a function that collects its lines in a shared vector. The
 * fixture installs that function before each test, empties the vector, and puts the earlier output
 * back afterwards. Each test sets an environment variable before writing, since the form of the
 * lines depends on it.
 */
#include "runtime/JournalOperateur.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/platform/Environnement.h"

namespace {

std::vector<std::string> Lignes;
void Capter(std::string_view Ligne) {
  Lignes.emplace_back(Ligne);
}

class JournalOperateur : public testing::Test {
 protected:
  void SetUp() override {
    Precedente = DefinirSortieJournalOperateur(Capter);
    Lignes.clear();
  }
  void TearDown() override { DefinirSortieJournalOperateur(Precedente); }
  TypeSortieJournalOperateur Precedente = nullptr;
  TEnvironnement Environnement;
};

TEST_F(JournalOperateur, UneLigneParLigneEnUtf8) {
  Environnement.Definir("JOURNAL_STREAM", nullptr);
  // Byte E9 becomes the two bytes C3 A9, byte 1 becomes a space and the tab stays. The final line
  // feed adds no empty line.
  EcrireJournalOperateur(TypePrioriteJournal::PJ_Erreur, "Base \xE9" "crite\r\nseconde\tligne\x01!\nfin\n");
  EXPECT_EQ(Lignes, (std::vector<std::string>{"Base \xC3\xA9" "crite", "seconde\tligne !", "fin"}));
}

TEST_F(JournalOperateur, PrefixeDePrioriteVersLeJournal) {
  struct stat Etat {};
  ASSERT_EQ(fstat(STDERR_FILENO, &Etat), 0);
  const std::string Flux = std::to_string(Etat.st_dev) + ":" + std::to_string(Etat.st_ino);
  const struct {
    const char* Variable;
    const char* Attendu;
  } Cas[] = {
      {Flux.c_str(), "<4>attention"},
      {"1:2", "attention"},  // another stream: the standard error is not the journal
      {"n'importe quoi", "attention"},
  };
  for (const auto& C : Cas) {
    Lignes.clear();
    Environnement.Definir("JOURNAL_STREAM", C.Variable);
    EcrireJournalOperateur(TypePrioriteJournal::PJ_Avertissement, "attention");
    EXPECT_EQ(Lignes, std::vector<std::string>{C.Attendu}) << C.Variable;
  }
}

}  // namespace
