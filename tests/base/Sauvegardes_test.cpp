#include "base/Sauvegardes.h"

#include <cmath>

#include <gtest/gtest.h>

#include "model/tables/FichiersBase.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/BoucleFactice.h"
#include "runtime/DateHeure.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_sauvegardes {

namespace {

std::string DossierSauvegardes(const std::string& Dossier, const std::string& Nom) {
  return Dossier + TraduireCle("EcrArchivageEtSauvegardeRepSauvegarde") + Nom;
}
std::string DossierArchives(const std::string& Dossier, const std::string& Nom) {
  return Dossier + TraduireCle("EcrArchivageEtSauvegardeRepArchive") + Nom;
}

constexpr double Milliseconde = 1.0 / 86400000.0;

TEST(Sauvegardes, LesDossiersEtLesEcheancesParDefaut) {
  const TypeDateHeure Jour = EncoderDate(2026, 3, 7);
  const TypeDateHeure Huit = Jour + 8.0 / 24;
  struct Cas {
    const char* Nom;
    TypeDateHeure Maintenant;
    TypeDateHeure ProchainArchivage;
  };
  const Cas Tous[] = {
      {"le matin", Jour + 6.0 / 24, Huit},
      {"2 ms avant 8 h", Huit - 2 * Milliseconde, Huit},
      {"moins d'une ms avant 8 h", Huit - 0.5 * Milliseconde, Huit + 1},
      {"\xE0 8 h", Huit, Huit + 1},
      {"le soir", Jour + 20.0 / 24, Huit + 1},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    TypeParametresSauvegarde S;
    TypeParametresArchivage A;
    DossiersSauvegardeParDefaut("/bases/Plan.SMP", S, A, C.Maintenant);
    EXPECT_TRUE(S.Active);
    EXPECT_EQ(S.FrequenceHeures, 4);
    EXPECT_EQ(S.Repertoire, DossierSauvegardes("/bases/", "Plan"));
    EXPECT_NEAR(S.ProchaineSauvegarde, C.Maintenant + 4.0 / 24, Milliseconde / 10);
    EXPECT_TRUE(A.Active);
    EXPECT_NEAR(A.Heure, 8.0 / 24, 1e-12);
    EXPECT_EQ(A.NombreArchives, 15);
    EXPECT_EQ(A.Repertoire, DossierArchives("/bases/", "Plan"));
    EXPECT_NEAR(A.ProchainArchivage, C.ProchainArchivage, 1e-9);
  }
}

// "Now" is the event loop's clock, which a test sets.
TEST(Sauvegardes, LesGlobalesPrennentLHeureDeLaBoucle) {
  plateforme::TBoucleFactice Boucle;
  plateforme::IBoucle* Avant = plateforme::DefinirBoucle(&Boucle);
  const std::string NomAvant = NomBaseCourante;
  const TypeParametresSauvegarde SAvant = ParametresSauvegarde;
  const TypeParametresArchivage AAvant = ParametresArchivage;
  const TypeDateHeure Soir = EncoderDate(2026, 3, 7) + 21.0 / 24;
  Boucle.DefinirDateHeure(Soir);
  NomBaseCourante = "/b/Lycee.SMP";
  DossiersSauvegardeParDefaut();
  EXPECT_EQ(ParametresSauvegarde.Repertoire, DossierSauvegardes("/b/", "Lycee"));
  EXPECT_EQ(ParametresArchivage.Repertoire, DossierArchives("/b/", "Lycee"));
  EXPECT_NEAR(ParametresSauvegarde.ProchaineSauvegarde, Soir + 4.0 / 24, 1e-6);
  EXPECT_NEAR(ParametresArchivage.ProchainArchivage, std::trunc(Soir) + 1 + 8.0 / 24, 1e-9);
  NomBaseCourante = NomAvant;
  ParametresSauvegarde = SAvant;
  ParametresArchivage = AAvant;
  plateforme::DefinirBoucle(Avant);
}

}  // namespace

}  // namespace essai_sauvegardes
