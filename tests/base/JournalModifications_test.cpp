#include "base/JournalModifications.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "base/VerificationBase.h"
#include "model/resources/CommandesCours.h"
#include "model/tables/NomCommande.h"
#include "platform/BoucleFactice.h"
#include "tests/base/BaseOuverteEssai.h"

namespace essai_JournalModifications {

using namespace essai_base;

// A new base "Plan" open in the test's folder, on a fake loop whose date the test sets, the journal
// kept, and a journal of the test's own registered in place of the unit's.
class JournalModifications : public TEssaiOuverture {
 protected:
  void SetUp() override {
    TEssaiOuverture::SetUp();
    FBoucleAvant = plateforme::DefinirBoucle(&Boucle);
    FConserverAvant = ConserverTrace;
    FJoursAvant = JoursConservationJournal;
    FJournalAvant = EnregistrerJournalModifications(&Journal);
    Boucle.DefinirDateHeure(Jour + 10.0 / 24);
    ASSERT_TRUE(CreerNouvelleBase(Base("Plan")));
    ConserverTrace = true;
  }
  void TearDown() override {
    Journal.FermerJournal();
    EnregistrerJournalModifications(FJournalAvant);
    ConserverTrace = FConserverAvant;
    JoursConservationJournal = FJoursAvant;
    plateforme::DefinirBoucle(FBoucleAvant);
    TEssaiOuverture::TearDown();
  }

  std::string DossierJournal() const { return Dossier / "Journal_Plan"; }
  std::string Fichier(const std::string& Nom) const { return DossierJournal() + "/" + Nom; }
  // The names of the journal's folder.
  std::set<std::string> Noms() const {
    std::set<std::string> Tous;
    for (const auto& Entree : fs::directory_iterator(DossierJournal())) Tous.insert(Entree.path().filename());
    return Tous;
  }
  void Creer(const std::string& Nom) const {
    fs::create_directories(DossierJournal());
    std::ofstream(Fichier(Nom)) << "ancien\r\n";
  }
  static uint32_t Droits(const std::string& Chemin) {
    struct stat Etat {};
    return ::stat(Chemin.c_str(), &Etat) == 0 ? Etat.st_mode & 0777 : 0;
  }

  // Wednesday 2026-12-16; its journal is "26-12-16.Txt".
  static inline const TypeDateHeure Jour = EncoderDate(2026, 12, 16);
  plateforme::TBoucleFactice Boucle;
  TJournalModifications Journal;

 private:
  plateforme::IBoucle* FBoucleAvant = nullptr;
  IJournalModifications* FJournalAvant = nullptr;
  TypeBooleen FConserverAvant = false;
  int32_t FJoursAvant = 5;
};

TEST(NomsJournalModifications, DossierFichierDateEtMinuteur) {
  EXPECT_EQ(DossierJournalModifications("/b/Plan.SMP"), "/b/Journal_Plan");
  EXPECT_EQ(DossierJournalModifications("/b/Plan.v2.SMP"), "/b/Journal_Plan") << "up to the first dot";
  EXPECT_EQ(DossierJournalModifications("Plan.SMP"), "Journal_Plan");
  EXPECT_EQ(DossierJournalModifications(""), "");
  EXPECT_EQ(NomJournalDuJour(EncoderDate(2007, 3, 21) + 0.99), "07-03-21.Txt");

  const struct {
    const char* Nom;
    bool Date;
  } Noms[] = {
      {"07-03-21.Txt", true},  {"07-03-21", true},      {"26-12-16.old.Txt", true}, {"x-y.Txt", false},
      {"7-3-21.Txt", false},   {"07-13-01.Txt", false}, {"07-02-30.Txt", false},    {"notes.txt", false},
      {"07-03-2a.Txt", false}, {"07/03/21.Txt", false},
  };
  for (const auto& N : Noms) {
    TypeDateHeure Date = 0;
    EXPECT_EQ(DateJournal(N.Nom, Date), N.Date) << N.Nom;
  }
  TypeDateHeure Date = 0;
  ASSERT_TRUE(DateJournal("07-03-21.Txt", Date));
  EXPECT_EQ(Date, EncoderDate(2007, 3, 21));

  // One minute after the next midnight.
  const struct {
    int H, M, S, Ms;
    uint32_t Attendu;
  } Instants[] = {
      {23, 59, 30, 250, 89750},
      {0, 0, 0, 0, 60000},
      {12, 0, 0, 0, 12 * 3600000 + 60000},
      {23, 59, 59, 999, 60001},
      {0, 0, 0, 1, 86399999 + 60000},
  };
  for (const auto& I : Instants)
    EXPECT_EQ(IntervalleTimerJournal(EncoderDate(2026, 12, 16) + EncoderHeure(I.H, I.M, I.S, I.Ms)),
              I.Attendu)
        << I.H << ":" << I.M << ":" << I.S << "." << I.Ms;
}

// Opening makes the folder and today's file, writable while open, read-only once closed; a line of a
// command alone is its four first fields and eight empty ones; reopening appends.
TEST_F(JournalModifications, UnFichierParJourEnLectureSeuleHorsOuverture) {
  ASSERT_TRUE(Journal.OuvrirJournal());
  EXPECT_EQ(Journal.NomFichier(), Fichier("26-12-16.Txt"));
  EXPECT_EQ(Journal.DateOuverture(), "16/12/26");
  EXPECT_EQ(Droits(Journal.NomFichier()), 0600u);
  Boucle.DefinirDateHeure(Jour + EncoderHeure(9, 5, 7, 0));
  Journal.JournaliserCommande(CM_SUPPRIMER_TOUS_COURS);
  Journal.FermerJournal();
  EXPECT_FALSE(Journal.Ouvert());
  EXPECT_EQ(Droits(Journal.NomFichier()), 0400u);
  const std::string Ligne =
      "16/12/26\t09:05:07\t" + NomCommande(CM_SUPPRIMER_TOUS_COURS) + "\tSPR\t\t\t\t\t\t\t\t\r\n";
  EXPECT_EQ(LireFichierEssai(Journal.NomFichier()), Ligne);

  // A line asked while closed opens the journal again, and adds to the day's file.
  Journal.JournaliserCommande(CM_SUPPRIMER_TOUS_COURS);
  EXPECT_TRUE(Journal.Ouvert());
  EXPECT_EQ(LireFichierEssai(Journal.NomFichier()), Ligne + Ligne);
  EXPECT_EQ(Noms(), std::set<std::string>{"26-12-16.Txt"});
}

// Entering and leaving the exclusive mode: field 3 and fields 6 to 11 empty, the texts of the keys in
// fields 5 and 12; nothing while the journal is closed, which these lines do not open.
TEST_F(JournalModifications, LesLignesDuModeExclusif) {
  Journal.JournaliserModeExclusif(true, false);
  EXPECT_FALSE(Journal.Ouvert());
  EXPECT_FALSE(fs::exists(DossierJournal()));

  ASSERT_TRUE(Journal.OuvrirJournal());
  Boucle.DefinirDateHeure(Jour + EncoderHeure(14, 0, 0, 0));
  Journal.JournaliserModeExclusif(true, true);
  Journal.JournaliserModeExclusif(false, true);
  Journal.JournaliserModeExclusif(false, false);
  const std::string Debut = "16/12/26\t14:00:00\t\tSPR\t";
  EXPECT_EQ(LireFichierEssai(Journal.NomFichier()),
            Debut + TraduireCle("SupJournalRentreModeUsageExclusif") + "\t\t\t\t\t\t\t\r\n" +  //
                Debut + TraduireCle("SupJournalQuitteModeUsageExclusif") + "\t\t\t\t\t\t\t" +
                TraduireCle("SupJournalEnregistrementModifications") + "\r\n" +  //
                Debut + TraduireCle("SupJournalQuitteModeUsageExclusif") + "\t\t\t\t\t\t\t" +
                TraduireCle("SupJournalNonEnregistrementModifications") + "\r\n");
}

// The command switching the journal off stops every line at once; the file stays open, unchanged.
TEST_F(JournalModifications, ConserverTraceCoupeLesLignesAussitot) {
  ConserverTrace = false;
  ASSERT_TRUE(SetConserverTrace(true));
  ASSERT_TRUE(Journal.Ouvert()) << "switching it on opens the day's journal";
  JournaliserCommande(CM_SUPPRIMER_TOUS_COURS);
  const std::string Avant = LireFichierEssai(Journal.NomFichier());
  EXPECT_NE(Avant, "");
  ASSERT_TRUE(SetConserverTrace(false));
  JournaliserCommande(CM_SUPPRIMER_TOUS_COURS);
  const uint32_t Cours[] = {1, 2};
  JournaliserModification(JournalCours, CM_SUPPRIMER_TOUS_COURS, Cours);
  Journal.JournaliserModeExclusif(true, false);
  EXPECT_TRUE(Journal.Ouvert());
  EXPECT_EQ(LireFichierEssai(Journal.NomFichier()), Avant);
}

// Each opening stops the timer, and re-arms it for one minute after the next midnight; the day's
// restart then selects the next day's file.
TEST_F(JournalModifications, LeMinuteurEstArmePourMinuitEtUneMinute) {
  Boucle.DefinirDateHeure(Jour + EncoderHeure(23, 59, 30, 250));
  Journal.ArreterJournal();
  EXPECT_EQ(Console.TimersJournal, (std::vector<uint32_t>{0, 89750}));
  EXPECT_EQ(Journal.NomFichier(), Fichier("26-12-16.Txt"));
  Boucle.Avancer(89750);
  Journal.ArreterJournal();
  EXPECT_EQ(Journal.NomFichier(), Fichier("26-12-17.Txt"));
  EXPECT_EQ(Droits(Fichier("26-12-16.Txt")), 0400u);
  EXPECT_EQ(Console.TimersJournal, (std::vector<uint32_t>{0, 89750, 0, 24 * 3600000}));

  // With the journal no longer kept, the restart only closes: no new day's file, no timer.
  ConserverTrace = false;
  Boucle.Avancer(24 * 3600000);
  Journal.ArreterJournal();
  EXPECT_FALSE(Journal.Ouvert());
  EXPECT_EQ(Console.TimersJournal.back(), 0u);
  EXPECT_EQ(Noms(), (std::set<std::string>{"26-12-16.Txt", "26-12-17.Txt"}));
}

// The purge keeps the newest JoursConservationJournal files (at least one): a file made on a new day
// counts, the oldest dated ones go. Names without "-" are not journals; names with one that are no
// date count but are never chosen; a day after today and the open file are never deleted. When
// nothing can be chosen the purge says so once and stops.
TEST_F(JournalModifications, LaPurgeGardeLesPlusRecents) {
  const struct {
    const char* Cas;
    int32_t Jours;
    std::set<std::string> Presents;
    std::set<std::string> Restants;
    bool Message;
  } Table[] = {
      {"five days and a sixth",
       5,
       {"26-12-11.Txt", "26-12-12.Txt", "26-12-13.Txt", "26-12-14.Txt", "26-12-15.Txt"},
       {"26-12-12.Txt", "26-12-13.Txt", "26-12-14.Txt", "26-12-15.Txt", "26-12-16.Txt"},
       false},
      {"notes.txt is no journal",
       2,
       {"notes.txt", "26-12-14.Txt", "26-12-15.Txt"},
       {"notes.txt", "26-12-15.Txt", "26-12-16.Txt"},
       false},
      {"x-y.Txt counts and is kept",
       2,
       {"x-y.Txt", "26-12-14.Txt", "26-12-15.Txt"},
       {"x-y.Txt", "26-12-16.Txt"},
       false},
      {"x-y.Txt alone over the count: the purge ends", 1, {"x-y.Txt"}, {"x-y.Txt", "26-12-16.Txt"}, true},
      {"below 1 counts as 1", 0, {"26-12-01.Txt", "25-01-01.Txt"}, {"26-12-16.Txt"}, false},
      {"a later day and the open file are kept", 1, {"27-01-01.Txt"}, {"27-01-01.Txt", "26-12-16.Txt"}, true},
  };
  for (const auto& C : Table) {
    SCOPED_TRACE(C.Cas);
    Journal.FermerJournal();
    fs::remove_all(DossierJournal());
    Boite.Textes.clear();
    for (const std::string& Nom : C.Presents) Creer(Nom);
    JoursConservationJournal = C.Jours;
    ASSERT_TRUE(Journal.OuvrirJournal());
    EXPECT_EQ(Noms(), C.Restants);
    EXPECT_EQ(Boite.Textes, C.Message
                                ? std::vector<std::string>{TraduireCle("SupJournalPbSurvenuLorsDestruction")}
                                : std::vector<std::string>{});
  }
  // The command of the general parameters purges the same way: at most one file now.
  fs::remove(Fichier("27-01-01.Txt"));
  Creer("26-12-15.Txt");
  JoursConservationJournal = 1;
  Boite.Textes.clear();
  EXPECT_TRUE(SupprimerJournauxInutilesCommande());
  EXPECT_EQ(Noms(), std::set<std::string>{"26-12-16.Txt"});
}

// A journal that cannot be opened is told once in the run, in a box that closes by itself; each line
// tries again, silently, and writes nothing.
TEST_F(JournalModifications, UnEchecDOuvertureEstDitUneFois) {
  std::ofstream(DossierJournal()) << "un fichier \xE0 la place du dossier";
  EXPECT_FALSE(Journal.OuvrirJournal());
  JournaliserCommande(CM_SUPPRIMER_TOUS_COURS);
  Journal.ArreterJournal();
  EXPECT_FALSE(Journal.Ouvert());
  EXPECT_TRUE(Journal.Averti());
  EXPECT_EQ(Boite.Textes, std::vector<std::string>{TraduireCle("SupJournalPbOuvertureJournal")});
}

// A link planted under the day's journal name is neither followed nor has its target's mode changed:
// the journal is not opened, as any journal that cannot be.
TEST_F(JournalModifications, UnLienPlanteNEstPasSuivi) {
  fs::create_directories(DossierJournal());
  const std::string Cible = Dossier / "cible";
  EcrireFichierEssai(Cible, "cible");
  fs::permissions(Cible, fs::perms::owner_read);
  fs::create_symlink(Cible, Fichier("26-12-16.Txt"));
  EXPECT_FALSE(Journal.OuvrirJournal());
  JournaliserCommande(CM_SUPPRIMER_TOUS_COURS);
  Journal.FermerJournal();
  EXPECT_EQ(LireFichierEssai(Cible), "cible");
  EXPECT_EQ(Droits(Cible), 0400u);
  EXPECT_TRUE(Journal.Averti());
}

// The unit's journal is the tables' one: a new base after one with a verification record starts
// with none.
TEST_F(JournalModifications, UneNouvelleBaseRepartDUneVerificationVide) {
  EnregistrerJournalModifications(&::JournalModifications());
  BlocVerification = {EncoderDate(2026, 1, 2), EncoderDate(2026, 1, 3), 4, 5};
  FermerBase();
  ASSERT_TRUE(CreerNouvelleBase(Base("Autre")));
  EXPECT_EQ(BlocVerification, TypeBlocVerification{});
  EnregistrerJournalModifications(&Journal);
}

// A base read with the journal kept opens the day's journal and arms its timer (the upgrades after
// every load).
TEST_F(JournalModifications, UneBaseLueAvecLeJournalLOuvreEtArmeLeMinuteur) {
  ASSERT_TRUE(SauverBase(false));
  FermerBase();
  Console.TimersJournal.clear();
  ASSERT_TRUE(LireLaBase(Base("Plan")));
  TJournalModifications& Unite = ::JournalModifications();
  EXPECT_TRUE(Unite.Ouvert());
  EXPECT_EQ(Unite.NomFichier(), Fichier("26-12-16.Txt"));
  EXPECT_EQ(Console.TimersJournal, (std::vector<uint32_t>{0, 14 * 3600000 + 60000}));
  FermerBase();
  EXPECT_FALSE(Unite.Ouvert());
}

}  // namespace essai_JournalModifications
