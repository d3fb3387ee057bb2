/*
 * Checks the source tables read from the DWARF information of an executable, using this very
 * program as the sample. One test verifies the order that makes a search by address possible, the
 * next captures a real call in FonctionConnue and finds its file, line and routine, and the last
 * expects empty tables from files without usable DWARF. Offsets count from the start of the code
 * zone. The first two are skipped when the program carries no debug information.
 */
#include "platform/SymbolesDwarf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "DossierTemporaire.h"
#include "InfosDebugEssai.h"
#include "platform/PileAppels.h"
#include "platform/Processus.h"

namespace {

using plateforme::TSymbolesSource;

int LigneAppel = 0;

__attribute__((noinline)) std::vector<plateforme::TCadreAppel> FonctionConnue() {
  // The assignment shares the call's line so that __LINE__ is the line of the call itself.
  std::vector<plateforme::TCadreAppel> Cadres = plateforme::CapturerPile(0); LigneAppel = __LINE__;
  __asm__ volatile("" ::: "memory");
  return Cadres;
}

const TSymbolesSource& SymbolesDeCeProgramme() {
  // Read on the first call, then shared by the tests that need it.
  static const TSymbolesSource S = plateforme::LireSymbolesExecutable();
  return S;
}

TEST(SymbolesDwarf, TablesTrieesSansChevauchement) {
  if (!ExecutableAvecInfosDebug()) GTEST_SKIP() << SansInfosDebug;
  const TSymbolesSource& S = SymbolesDeCeProgramme();
  ASSERT_LT(S.Zone.Debut, S.Zone.Fin);
  ASSERT_FALSE(S.Unites.empty());
  ASSERT_FALSE(S.Routines.empty());
  for (size_t i = 0; i < S.Unites.size(); ++i) {
    const auto& L = S.Unites[i].Lignes;
    ASSERT_FALSE(L.empty());
    EXPECT_EQ(S.Unites[i].Nom.find('/'), std::string::npos);
    // Entries of one unit may share an offset, but the units themselves may not touch: otherwise
    // an address could belong to two of them.
    for (size_t j = 1; j < L.size(); ++j) ASSERT_LE(L[j - 1].Decalage, L[j].Decalage) << S.Unites[i].Nom;
    if (L.size() > 1) {
      EXPECT_EQ(L.back().Ligne, L[L.size() - 2].Ligne);  // the closing entry
    }
    if (i > 0) {
      ASSERT_LT(S.Unites[i - 1].Lignes.back().Decalage, L.front().Decalage);
    }
    ASSERT_LT(L.back().Decalage, S.Zone.Fin - S.Zone.Debut);
  }
  for (size_t i = 0; i < S.Routines.size(); ++i) {
    // Both bounds belong to the routine, so equal ones are valid and the next routine must start
    // strictly after Dernier.
    ASSERT_LE(S.Routines[i].Premier, S.Routines[i].Dernier);
    if (i > 0) {
      ASSERT_LT(S.Routines[i - 1].Dernier, S.Routines[i].Premier);
    }
  }
}

TEST(SymbolesDwarf, UnAppelNommeParSonFichierSaLigneEtSaRoutine) {
  if (!ExecutableAvecInfosDebug()) GTEST_SKIP() << SansInfosDebug;
  const TSymbolesSource& S = SymbolesDeCeProgramme();
  const auto Cadres = FonctionConnue();
  ASSERT_FALSE(Cadres.empty());
  ASSERT_GT(Cadres[0].Adresse, S.Zone.Debut);
  const uint32_t Decalage = static_cast<uint32_t>(Cadres[0].Adresse - S.Zone.Debut);
  const plateforme::TUniteSource* Unite = nullptr;
  for (const auto& U : S.Unites)
    if (U.Lignes.front().Decalage <= Decalage && Decalage <= U.Lignes.back().Decalage) Unite = &U;
  ASSERT_NE(Unite, nullptr);
  EXPECT_EQ(Unite->Nom, "SymbolesDwarf_test.cpp");
  int32_t Ligne = 0;
  // The last entry at or before the offset wins: with entries at 16, 24 and 32, offset 28 takes
  // the line of 24.
  for (const auto& L : Unite->Lignes)
    if (L.Decalage <= Decalage) Ligne = L.Ligne;
  // The captured address is the one the call returns to, which may already belong to a
  // neighbouring line.
  EXPECT_NEAR(Ligne, LigneAppel, 1);
  const plateforme::TRoutineSource* Routine = nullptr;
  for (const auto& R : S.Routines)
    if (R.Premier <= Decalage && Decalage <= R.Dernier) Routine = &R;
  ASSERT_NE(Routine, nullptr);
  EXPECT_NE(Routine->Nom.find("FonctionConnue"), std::string::npos) << Routine->Nom;
  // Those at a fixed place in the frame come first, highest offset first.
  bool AutreVue = false;
  // Starting from 0 also requires the first offset to be zero or negative: -24 then -40 passes,
  // -40 then -24 fails.
  int32_t Precedent = 0;
  for (const auto& V : Routine->Variables) {
    if (!V.RelativeAuCadre) {
      AutreVue = true;
      continue;
    }
    EXPECT_FALSE(AutreVue) << V.Nom;
    EXPECT_LE(V.Decalage, Precedent) << V.Nom;
    Precedent = V.Decalage;
  }
}

TEST(SymbolesDwarf, SansDwarfLisibleTablesVides) {
  const plateforme::TZoneCode Zone = plateforme::ZoneCodeExecutable();
  TDossierTemporaire Dossier;
  { std::ofstream(Dossier / "vide"); }
  { std::ofstream(Dossier / "texte") << "\x7F" "ELF pas vraiment"; }
  std::vector<std::string> Chemins = {Dossier / "absent", Dossier / "vide", Dossier / "texte"};
  // A copy of this program without its debug sections, when binutils are at hand.
  const std::string Copie = Dossier / "sans-debug";
  const std::string Commande = "objcopy --strip-debug '" + plateforme::CheminExecutable() + "' '" + Copie + "' 2>/dev/null";
  // Without objcopy the command fails and this case is simply left out.
  if (std::system(Commande.c_str()) == 0) Chemins.push_back(Copie);
  for (const std::string& Chemin : Chemins) {
    const TSymbolesSource S = plateforme::LireSymboles(Chemin, Zone);
    EXPECT_TRUE(S.Unites.empty()) << Chemin;
    EXPECT_TRUE(S.Routines.empty()) << Chemin;
    // The zone given by the caller comes back even when nothing could be read.
    EXPECT_EQ(S.Zone.Debut, Zone.Debut);
  }
}

}  // namespace
