/*
 * Checks the rules behind the backup and archive settings: the period list, moving the next backup
 * or archive when a setting changes, reading the archive count, the disk space estimate with its
 * text, and path shortening. The checks run on values built in memory, with no base opened. The
 * fixture loads the French strings before the body of each test, because several expected texts go
 * through TraduireCle.
 */
#include "base/ReglesSauvegarde.h"

#include <gtest/gtest.h>

#include <string>

#include "objectdb/localisation/Traduction.h"
#include "runtime/DateHeure.h"
#include "tests/objectdb/ModuleLangueEssai.h"
#include "tests/platform/DossierTemporaire.h"
#include "tests/tools/CheminsEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_ReglesSauvegarde {

// Dates here are doubles counted in days, so an hour is a fraction with no exact binary form. Date
// checks therefore use a tolerance: 1e-9 day is under 0.1 ms.
constexpr double UneHeure = 1.0 / 24;
constexpr double Precision = 1e-9;

// The texts people read, as the programs load them.
class ReglesSauvegarde : public testing::Test {
 protected:
  // The folder macro must end with a separator, since the file name is appended directly.
  TModuleLangueEssai Langue{LireFichierEssai(std::string(KY_DOSSIER_LANGUES) + "fr.chaines")};
};

TEST_F(ReglesSauvegarde, LaListeDesPeriodesVaDansLesDeuxSens) {
  for (int I = 0; I < NombreChoixFrequenceSauvegarde; ++I) {
    // The round trip also needs the periods to be distinct: with a duplicate, one of the two
    // indexes would not come back.
    EXPECT_EQ(IndexFrequenceSauvegarde(HeuresFrequenceSauvegarde(I)), I);
    EXPECT_FALSE(TraduireCle(ChoixFrequenceSauvegarde[I].Cle).empty());
  }
  // A period the list does not hold (a header written elsewhere) shows the first choice.
  for (const int32_t Heures : {0, 3, 5, 48, -1}) EXPECT_EQ(IndexFrequenceSauvegarde(Heures), 0) << Heures;
  // An index outside the list, on either side, gives a period of 1 hour.
  EXPECT_EQ(HeuresFrequenceSauvegarde(-1), 1);
  EXPECT_EQ(HeuresFrequenceSauvegarde(6), 1);
}

// The time left becomes the smaller of the time left and the new period. With 20 h left, a change
// to 2 h gives 2; with 1 h left, a change to 24 h keeps 1. A date already passed stays where it
// is.
TEST_F(ReglesSauvegarde, UnePeriodeNeRepousseJamaisLaSauvegardePrevue) {
  const TypeDateHeure Maintenant = EncoderDate(2026, 5, 4) + 10 * UneHeure;
  struct Cas {
    const char* Nom;
    int32_t Avant, Apres;
    double HeuresRestantes;
    double HeuresAttendues;  // from now
  };
  // The last name is split in two literals because a hex escape takes in the hex digits that
  // follow: the final "e" would otherwise join \xE9.
  const Cas Tous[] = {
      {"24 vers 2, 20 h restantes: dans 2 h", 24, 2, 20, 2},
      {"2 vers 24, 1 h restante: inchang\xE9", 2, 24, 1, 1},
      {"4 vers 6, 5 h restantes: inchang\xE9", 4, 6, 5, 5},
      {"12 vers 6, exactement 6 h restantes", 12, 6, 6, 6},
      {"6 vers 24, 30 h restantes (en retard d'un jour)", 6, 24, 30, 24},
      {"sauvegarde d\xE9j\xE0 pass\xE9"
       "e",
       4, 1, -3, -3},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    TypeParametresSauvegarde S;
    S.Active = true;
    S.FrequenceHeures = C.Avant;
    S.ProchaineSauvegarde = Maintenant + C.HeuresRestantes * UneHeure;
    ChangerFrequenceSauvegarde(S, C.Apres, Maintenant);
    EXPECT_EQ(S.FrequenceHeures, C.Apres);
    EXPECT_NEAR(S.ProchaineSauvegarde, Maintenant + C.HeuresAttendues * UneHeure, Precision);
    EXPECT_TRUE(S.Active);
  }
}

TEST_F(ReglesSauvegarde, LHeureDArchivageGardeLaDateDuProchain) {
  // The last day of a year: setting 22:30 must not carry the date into the next one.
  const TypeDateHeure Jour = EncoderDate(2026, 12, 31);
  TypeParametresArchivage A;
  A.Heure = 8 * UneHeure;
  A.ProchainArchivage = Jour + 8 * UneHeure;
  // An hour given with a date of its own: only its time of day counts.
  ChangerHeureArchivage(A, EncoderDate(2000, 1, 1) + 22.5 * UneHeure);
  EXPECT_NEAR(A.Heure, 22.5 * UneHeure, Precision);
  EXPECT_NEAR(A.ProchainArchivage, Jour + 22.5 * UneHeure, Precision);
  // An earlier hour stays on the same day: the timer catches up on a date already reached.
  ChangerHeureArchivage(A, 0);
  EXPECT_NEAR(A.Heure, 0, Precision);
  EXPECT_NEAR(A.ProchainArchivage, Jour, Precision);
}

// Spaces are dropped, even between digits. Text that is not a whole number, or too big for 32
// bits, gives the fallback, here 7. Numbers outside 1 to 200 come back unchanged, so reading alone
// does not enforce the range.
TEST_F(ReglesSauvegarde, LeNombreDArchivesSaisi) {
  struct Cas {
    const char* Texte;
    int32_t Attendu;
  };
  const Cas Tous[] = {
      {"15", 15}, {" 1 5", 15}, {"200", 200}, {"0", 0},  {"201", 201},       {"-3", -3},
      {"", 7},    {"   ", 7},   {"abc", 7},   {"1a", 7}, {"99999999999", 7},
  };
  for (const Cas& C : Tous) EXPECT_EQ(LireNombreArchives(C.Texte, 7), C.Attendu) << '"' << C.Texte << '"';
  EXPECT_EQ(TexteNombreArchivesInvalide(), "Valeur invalide : saisissez un nombre compris entre 1 et 200.");
  EXPECT_EQ(TexteNombreArchivesInvalide(), TraduireCle("EcrParametreServeurValeurInvalide") + " 1 " +
                                               TraduireCle("EcrParametreServeurEt") + " 200.");
}

// The size shows in bytes up to 1 MiB inclusive, then in whole MiB rounded down; the need is in
// the same unit, 30 MiB x 15 = 450. Room is judged on exact bytes: 10 MiB x 100 fits in 1000 MiB,
// but not in one byte less. In the overflow check, a wrapped product would be 2^63 - 3 and would
// seem to fit.
TEST_F(ReglesSauvegarde, LeBilanDEspaceDisque) {
  constexpr uint64_t Kio = 1024, Mio = 1024 * Kio, Gio = 1024 * Mio;
  struct Cas {
    const char* Nom;
    uint64_t Taille;
    int32_t Nombre;
    uint64_t Libre;
    TypeBilanEspaceArchives Attendu;
  };
  const Cas Tous[] = {
      {"500 Kio en octets, 10 Gio libres",
       500 * Kio,
       15,
       10 * Gio,
       {512000, false, 7680000, 10, true, false}},
      {"30 Mio en Mio", 30 * Mio + 5, 15, 10 * Gio, {30, true, 450, 10, true, false}},
      {"exactement 1 Mio reste en octets", Mio, 2, 3 * Mio, {Mio, false, 2 * Mio, 3, false, false}},
      {"moins d'1 Gio libre en Mio", 30 * Mio, 40, Gio - 1, {30, true, 1200, 1023, false, true}},
      // Whole units would say 1 GiB needed against 1 GiB free; 1.8 GiB do not fit in 1.5.
      {"arrondi: 1,8 Gio pour 1,5", 600 * Mio, 3, Gio + Gio / 2, {600, true, 1800, 1, true, true}},
      {"juste assez", 10 * Mio, 100, 1000 * Mio, {10, true, 1000, 1000, false, false}},
      {"un octet de trop", 10 * Mio, 100, 1000 * Mio - 1, {10, true, 1000, 999, false, true}},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    const TypeBilanEspaceArchives B = BilanEspaceArchives(C.Taille, C.Nombre, C.Libre);
    EXPECT_EQ(B.Taille, C.Attendu.Taille);
    EXPECT_EQ(B.TailleEnMio, C.Attendu.TailleEnMio);
    EXPECT_EQ(B.Necessaire, C.Attendu.Necessaire);
    EXPECT_EQ(B.Libre, C.Attendu.Libre);
    EXPECT_EQ(B.LibreEnGio, C.Attendu.LibreEnGio);
    EXPECT_EQ(B.Insuffisant, C.Attendu.Insuffisant);
  }
  // A size that overflows once multiplied is not enough room, whatever is free.
  EXPECT_TRUE(BilanEspaceArchives(UINT64_MAX / 2, 3, UINT64_MAX).Insuffisant);
}

TEST_F(ReglesSauvegarde, LeTexteDuBilan) {
  const auto T = [](const char* Suffixe) {
    return TraduireCle(std::string("EcrArchivageEtSauvegardeNbArchivesConserveesClick") + Suffixe);
  };
  // The free space needs the ull suffix: 10 << 30 does not fit in 32 bits.
  const TypeBilanEspaceArchives Pluriel = BilanEspaceArchives(30u << 20, 15, 10ull << 30);
  EXPECT_EQ(TexteBilanEspaceArchives(Pluriel, 15, "/srv/archives"),
            T("TailleBaseActu") + " 30 " + T("Mo") + "\r\n" + T("EspDisqueNeces") + " 15 " +
                T("EspDisqueNecesP") + " 450 " + T("Mo") + "\r\n" + T("EspDisqueDispo") + " /srv/archives " +
                T("EspDisqueDispo:") + " 10 " + T("Go") + "\r\n" + T("Commentaire2"));
  // rfind from position 0 tests only the start of the text. This pins the French wording itself,
  // which the key-built comparison above cannot do.
  EXPECT_EQ(TexteBilanEspaceArchives(Pluriel, 15, "/a").rfind("Taille actuelle de la base : 30 Mo\r\n", 0),
            0u);
  // 204800 bytes free show as 0 MiB, yet the need of 512000 is compared with the real figure.
  // Count and room both differ from the first sample, and so does the closing sentence.
  const TypeBilanEspaceArchives Singulier = BilanEspaceArchives(500 << 10, 1, 200u << 10);
  EXPECT_EQ(TexteBilanEspaceArchives(Singulier, 1, "/a"),
            T("TailleBaseActu") + " 512000 " + T("Octet") + "\r\n" + T("EspDisqueNeces") + " 1 " +
                T("EspDisqueNecesS") + " 512000 " + T("Octet") + "\r\n" + T("EspDisqueDispo") + " /a " +
                T("EspDisqueDispo:") + " 0 " + T("Mo") + "\r\n" + T("Commentaire1"));
}

// With three parts or more, only the first and the last stay, around "...". A trailing slash is
// dropped before the last part is taken, and a leading one is kept; two parts or fewer stay
// unchanged.
TEST_F(ReglesSauvegarde, LeCheminAbrege) {
  struct Cas {
    const char* Chemin;
    const char* Attendu;
  };
  const Cas Tous[] = {
      {"/home/paul/bases/Sauvegardes", "/home/.../Sauvegardes"},
      {"/home/paul/bases/Sauvegardes/", "/home/.../Sauvegardes"},
      {"/home/Sauvegardes", "/home/Sauvegardes"},
      {"/Sauvegardes", "/Sauvegardes"},
      {"/", "/"},
      {"", ""},
      {"bases/a/b", "bases/.../b"},
  };
  for (const Cas& C : Tous) EXPECT_EQ(CheminAbrege(C.Chemin), C.Attendu) << C.Chemin;
}

}  // namespace essai_ReglesSauvegarde
