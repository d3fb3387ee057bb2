/*
 * Tests the security parameters, a one-line text of items separated by semicolons that starts with
 * its version. Appliquer reads the text, saves it in serveur.txt and passes the values on to the
 * attached black list and limiter; Charger does the same starting from the file. The central rule
 * is all or nothing: a text or file that is refused must leave the memory, the file and both
 * attached objects unchanged. Most failure tests check this by taking a snapshot with Etat before
 * the call and comparing it afterwards.
 */
#include "users/ParametreSecuriteClientServeur.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "runtime/ErreurConversion.h"
#include "runtime/Flux.h"
#include "runtime/TraceSimple.h"
#include "tests/network/HorlogeFactice.h"
#include "tests/users/EtatTemporaire.h"

namespace {

// Kinds of address are written with this prefix in the text; a kind without it is refused.
const std::string Prefixe = "ParametreSecuriteClientServeur_";

// Security parameters attached to their own black list and limiter, with the state folder in a
// fresh temporary folder and a clock the test moves. The environment is restored afterwards.
class ParametreSecurite : public testing::Test {
 protected:
  // Applied settings end up in these two objects, so the tests read the effects there as well as
  // in Parametres.
  void SetUp() override { Parametres.Attacher(&Liste, &Limiteur); }

  std::string Fichier() const { return Dossier / "serveur.txt"; }

  // Everything Appliquer may change, to compare before and after.
  struct TypeEtat {
    // The comparison is defaulted, so a field added here takes part in it at once. Etat fills the
    // fields by position and must follow the same order.
    std::string Texte, Fichier;
    int32_t Niveau;
    uint8_t Gerer, Filtrage;
    size_t Plages, Liens;
    uint32_t Seuil, MaxDemandes;
    bool operator==(const TypeEtat&) const = default;
  };
  TypeEtat Etat() const {
    return {Parametres.Texte,
            std::filesystem::is_regular_file(Fichier()) ? LireFichierEssai(Fichier()) : "<none>",
            Parametres.NiveauSecurite,
            Parametres.GererParInterdiction,
            Parametres.FiltrageDesApplications,
            Liste.Plages().size(),
            Liste.Liens().size(),
            Liste.SeuilIp,
            Limiteur.MaxDemandesParSeconde};
  }

  TEtatTemporaire Dossier;
  THorlogeFactice Horloge{EncoderDate(2026, 3, 5) + EncoderHeure(9, 0, 0, 0)};
  TClassBlackListageClientServeur Liste;
  TClassLimitationDemandeDePresence Limiteur;
  TClassParametreSecuriteClientServeur Parametres;
};

TEST_F(ParametreSecurite, TexteParDefautEtChargementSansFichier) {
  EXPECT_EQ(Parametres.Texte,
            "version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;");
  EXPECT_EQ(Parametres.TexteParDefaut(), Parametres.Texte);
  EXPECT_FALSE(std::filesystem::exists(Fichier())) << "nothing is written before a text is applied";
  // With no file, Charger keeps the default text and creates the file from it, ending the line
  // with a carriage return and a line feed.
  Parametres.Charger();
  EXPECT_EQ(LireFichierEssai(Fichier()), Parametres.Texte + "\r\n");
  EXPECT_EQ(Parametres.NiveauSecurite, NS_Moyen);
  EXPECT_EQ(Limiteur.MaxDemandesParSeconde, 100u);
}

TEST_F(ParametreSecurite, ChargerLitLaPremiereLigneDuFichier) {
  const std::string Texte =
      "version 1.0;NiveauSecurite:4;IP:10.0.0.1:10.0.0.9:" + Prefixe + "AdressePrivilegiee;";
  // The second line is a valid item on its own. Finding a single range below shows that it was not
  // read.
  EcrireFichierEssai(Fichier(), Texte + "\r\nIP:1.1.1.1:1.1.1.1:" + Prefixe + "AdresseInderdite;\r\n");
  Parametres.Charger();
  EXPECT_EQ(Parametres.Texte, Texte);
  EXPECT_EQ(Parametres.NiveauSecurite, NS_Eleve);
  ASSERT_EQ(Liste.Plages().size(), 1u);
  EXPECT_EQ(Liste.Plages()[0].Genre, AdressePrivilegiee);

  // A file that cannot be applied leaves everything as it was, and says why.
  const TypeEtat Avant = Etat();
  EcrireFichierEssai(Fichier(), "version 1.0;NiveauSecurite:9;\r\n");
  // A second snapshot is needed because the planted file has already changed the file text held in
  // the first one. The first still serves to check that the text in memory is the one from before.
  const TypeEtat AvantFichierFaux = Etat();
  EXPECT_THROW(Parametres.Charger(), EErreurConversion);
  EXPECT_EQ(Etat(), AvantFichierFaux);
  EXPECT_EQ(Avant.Texte, Parametres.Texte);
}

// The file decides who is barred and who is privileged: one that another account could have put
// there or changed is not read. Charger says why, and nothing changes.
TEST_F(ParametreSecurite, UnFichierQuUnAutreComptePeutEcrireNEstPasLu) {
  const std::string Interdit = "version 1.0;NiveauSecurite:4;IP:127.0.0.1:127.0.0.1:" + Prefixe + "AdresseInderdite;";
  const std::string Ailleurs = Dossier / "ailleurs.txt";
  // Each case plants the same text in another way, and Dit is a part of the message expected. The
  // mode is set with chmod after writing because the umask would filter the mode given at
  // creation. 0666 lets everyone write, 0620 only the owner and the group.
  const struct {
    const char* Nom;
    std::function<void()> Planter;
    const char* Dit;
  } Cas[] = {
      {"others", [&] { EcrireFichierEssai(Fichier(), Interdit + "\r\n"), chmod(Fichier().c_str(), 0666); },
       "group or others may write"},
      {"group", [&] { EcrireFichierEssai(Fichier(), Interdit + "\r\n"), chmod(Fichier().c_str(), 0620); },
       "group or others may write"},
      {"link",
       [&] {
         // The target is an ordinary file at another path, so what is refused here is the link
         // itself.
         EcrireFichierEssai(Ailleurs, Interdit + "\r\n");
         std::filesystem::create_symlink(Ailleurs, Fichier());
       },
       "symbolic link"},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Nom);
    // Clears the file of the previous case: create_symlink fails when the name is already taken.
    // On a link, remove deletes the link and not its target.
    std::filesystem::remove(Fichier());
    C.Planter();
    const TypeEtat Avant = Etat();
    try {
      Parametres.Charger();
      // Reached only when Charger returns normally, that is, when the file was accepted.
      ADD_FAILURE() << "read";
    } catch (const EErreurFluxFichier& Erreur) {
      EXPECT_NE(std::string(Erreur.what()).find(C.Dit), std::string::npos) << Erreur.what();
    }
    EXPECT_EQ(Etat(), Avant);
    EXPECT_TRUE(Liste.AdresseAutorisee("127.0.0.1"));
  }
}

// The level table: what each level puts in the black list and the limiter, after level 2 was in
// force (so that "unchanged" shows).
TEST_F(ParametreSecurite, NiveauxDeSecurite) {
  // Durations are fractions of a day, so a minute is 1/1440. The tolerance of 1e-9 day used below
  // is under a tenth of a millisecond.
  const TypeDateHeure Seconde = EncoderHeure(0, 0, 1, 0);
  const TypeDateHeure Minute = EncoderHeure(0, 1, 0, 0);
  const struct {
    int Niveau;
    bool Desactive;
    double PurgeMinutes;
    uint32_t Seuil, ScoreApres;
    double BlacklistageSecondes;
    uint32_t Limite, MaxDemandes, Refus;
    int32_t d;  // penalty of "Connexion", bonus of "Authentification"
    bool Journal;
    int32_t Intervalle;
  } Cas[] = {
      {1, true, 59, 500, 300, 59, 1000, 1000, 0, 1, false, 1800000},  // level 2's values stay
      {2, false, 31, 500, 300, 59, 1000, 200, 5, 1, true, 1800000},
      {3, false, 31, 300, 200, 59, 1000, 100, 20, 1, true, 1800000},
      {4, false, 11, 300, 200, 300, 500, 50, 30, 2, true, 600000},
  };
  for (const auto& c : Cas) {
    SCOPED_TRACE(c.Niveau);
    // Gives each row the same starting point. Level 1 leaves the threshold alone, so without this
    // step its row would find the 300 of the fixture's level 3 instead of 500.
    ASSERT_TRUE(Parametres.Appliquer("version 1.0;NiveauSecurite:2;"));
    ASSERT_TRUE(Parametres.Appliquer("version 1.0;NiveauSecurite:" + std::to_string(c.Niveau) + ";"));
    EXPECT_EQ(Parametres.NiveauSecurite, c.Niveau);
    EXPECT_EQ(Liste.Desactive, c.Desactive);
    EXPECT_NEAR(Liste.DureePurge, c.PurgeMinutes * Minute, 1e-9);
    EXPECT_EQ(Liste.SeuilIp, c.Seuil);
    EXPECT_EQ(Liste.ScoreApresBlacklistageIp, c.ScoreApres);
    EXPECT_NEAR(Liste.DureeBlacklistageIp, c.BlacklistageSecondes * Seconde, 1e-9);
    // An exact comparison, unlike the one above: names and addresses must get the very same
    // duration.
    EXPECT_EQ(Liste.DureeBlacklistageNom, Liste.DureeBlacklistageIp);
    EXPECT_EQ(Liste.Limite, c.Limite);
    EXPECT_EQ(Limiteur.MaxDemandesParSeconde, c.MaxDemandes);
    EXPECT_EQ(Limiteur.DureeSaturation, c.Refus);
    EXPECT_EQ(Liste.Categorie("Connexion")->Penalite, c.d);
    EXPECT_EQ(Liste.Categorie("Connexion")->Bonus, 0);
    EXPECT_EQ(Liste.Categorie("Identification")->Penalite, 100);
    EXPECT_EQ(Liste.Categorie("Authentification")->Penalite, 100);
    EXPECT_EQ(Liste.Categorie("Authentification")->Bonus, c.d);
    EXPECT_EQ(Liste
                  .Categorie("EchangeDonn\xE9"
                             "es")
                  ->Penalite,
              500);
    EXPECT_EQ(Parametres.JournalConnexionsActif(), c.Journal);
    EXPECT_EQ(Parametres.IntervalleJournalConnexions(), c.Intervalle);
  }
}

TEST_F(ParametreSecurite, LesCategoriesDeLaSessionTiennentJusquAUnNiveauDeDeuxAQuatre) {
  TClassBlackListageClientServeur Session;
  // Sets a penalty of 330 and a bonus of 25, values that no row of the level table uses, so that
  // it shows whether a level has overwritten them.
  Session.DefinirCategorie("Authentification", 0, 1, 330, 25);
  TClassParametreSecuriteClientServeur Autres;
  Autres.NiveauSecurite = NS_Desactive;
  // The level is set before attaching, so the list meets level 1 and not the default level 3. A
  // null limiter is accepted: the black list can be attached alone.
  Autres.Attacher(&Session, nullptr);
  EXPECT_EQ(Session.Categorie("Authentification")->Penalite, 330);
  EXPECT_EQ(Session.Categorie("Authentification")->Bonus, 25);
  Autres.NiveauSecurite = NS_Moyen;
  // Assigning NiveauSecurite does not touch the list; this call does. The penalty then becomes 100
  // and the bonus 1, as in the level 3 row of the table above.
  Autres.AppliquerNiveauBlackListage();
  EXPECT_EQ(Session.Categorie("Authentification")->Penalite, 100);
  EXPECT_EQ(Session.Categorie("Authentification")->Bonus, 1);
}

TEST_F(ParametreSecurite, OptionsEtAdresses) {
  // Covers the tolerated forms: an empty field after the kind, and unknown items, which are
  // skipped even with a value such as 7 that a known option would refuse. An IP item with both
  // addresses empty and two kinds makes a link between these kinds instead of a range.
  ASSERT_TRUE(
      Parametres.Appliquer("version 1.0;BOOLEAN:GererParInterdiction:0;BOOLEAN:FiltrageDesApplications:1;"
                           "IP:10.0.0.1:10.0.0.9:" +
                           Prefixe + "AdressePrivilegiee:;IP:::" + Prefixe + "AdresseServeur:" + Prefixe +
                           "AdresseClient;BOOLEAN:Inconnue:7;Autre:chose;"));
  EXPECT_EQ(Parametres.GererParInterdiction, 0);
  EXPECT_EQ(Parametres.FiltrageDesApplications, 1);
  EXPECT_FALSE(Liste.GererParInterdiction);
  EXPECT_TRUE(Liste.FiltrageDesApplications);
  EXPECT_EQ(Parametres.NiveauSecurite, NS_Moyen) << "no level item: the level stays";
  ASSERT_EQ(Liste.Plages().size(), 1u);
  EXPECT_EQ(Liste.Plages()[0].Genre, AdressePrivilegiee);
  EXPECT_EQ(TexteAdresseIp(Liste.Plages()[0].De), "10.0.0.1");
  EXPECT_EQ(TexteAdresseIp(Liste.Plages()[0].A), "10.0.0.9");
  ASSERT_EQ(Liste.Liens().size(), 1u);
  EXPECT_EQ(Liste.Liens()[0], std::make_pair(AdresseServeur, AdresseClient));
  EXPECT_TRUE(Liste.AdresseAutorisee("10.0.0.5"));
  EXPECT_FALSE(Liste.AdresseAutorisee("10.0.0.10"));

  // A new text replaces the lists; items after an empty one are not read.
  ASSERT_TRUE(Parametres.Appliquer("version 1.0;IP:1.2.3.4:1.2.3.4:" + Prefixe + "AdresseInderdite;;IP:bad"));
  // Still one range: had the new text been added to the old one, there would be two.
  ASSERT_EQ(Liste.Plages().size(), 1u);
  EXPECT_EQ(Liste.Plages()[0].Genre, AdresseInderdite);
  EXPECT_TRUE(Liste.Liens().empty());
}

TEST_F(ParametreSecurite, UnTexteRefuseNeChangeRien) {
  // Starts from values other than the defaults, so that a refusal which reset the parameters would
  // be noticed too.
  ASSERT_TRUE(Parametres.Appliquer("version 1.0;NiveauSecurite:2;IP:10.0.0.1:10.0.0.9:" + Prefixe +
                                   "AdressePrivilegiee;"));
  const TypeEtat Avant = Etat();
  // The level must be a number from 1 to 4, and a known option 0 or 1. A range needs both ends,
  // valid, and a known kind; one empty end is refused although two empty ends make a link. The
  // very long number checks that an overflow is refused like any other bad value.
  const std::string Refuses[] = {
      "version 1.0;NiveauSecurite:5;",
      "version 1.0;NiveauSecurite:0;",
      "version 1.0;NiveauSecurite:x;",
      "version 1.0;NiveauSecurite;",
      "version 1.0;NiveauSecurite:99999999999999999999999;",
      "version 1.0;BOOLEAN:GererParInterdiction:2;",
      "version 1.0;BOOLEAN:FiltrageDesApplications:;",
      "version 1.0;IP:10.0.0.1:10.0.0.256:" + Prefixe + "AdresseInderdite;",
      "version 1.0;IP:10.0.0.1::" + Prefixe + "AdresseInderdite;",
      "version 1.0;IP:10.0.0.1:10.0.0.2:" + Prefixe + "Inconnue;",
      "version 1.0;IP:10.0.0.1:10.0.0.2:;",
      "version 1.0;IP:::" + Prefixe + "AdresseServeur:Autre;",
      "version 1.0;Autre:x\r\nIP:1.1.1.1:1.1.1.1:" + Prefixe + "AdresseInderdite;",  // two lines in the file
      // A fault after good items: none of them is applied.
      "version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:0;IP:1.1.1.1:1.1.1.2:" + Prefixe +
          "AdresseClient;IP:1.1.1:1.1.1.2:" + Prefixe + "AdresseClient;",
  };
  for (const std::string& Texte : Refuses) {
    EXPECT_THROW(Parametres.Appliquer(Texte), EErreurConversion) << Texte;
    // The snapshot includes the file, so this also shows that a refused text is not saved.
    EXPECT_EQ(Etat(), Avant) << Texte;
  }
  try {
    Parametres.Appliquer("version 1.0;NiveauSecurite:7;");
  } catch (const EErreurConversion& Erreur) {
    // The message quotes the faulty item whole, with its value, which points to the right place in
    // a long text.
    EXPECT_NE(std::string(Erreur.what()).find("\"NiveauSecurite:7\""), std::string::npos) << Erreur.what();
  }
}

TEST_F(ParametreSecurite, UneAutreVersionNeChangeRienEtEstTracee) {
  TTraceSimple Trace("Essai", Dossier / "essai.Trace", false, 0, false);
  Trace.Activer(1);
  Parametres.Trace = &Trace;
  ASSERT_TRUE(Parametres.Appliquer("version 1.0;NiveauSecurite:4;IP:10.0.0.1:10.0.0.9:" + Prefixe +
                                   "AdressePrivilegiee;"));
  const TypeEtat Avant = Etat();
  // Another version is not treated as a fault: Appliquer returns false instead of throwing, and
  // the trace names the version it met.
  EXPECT_FALSE(Parametres.Appliquer("version 1.1;NiveauSecurite:1;"));
  EXPECT_FALSE(Parametres.Appliquer(""));
  EXPECT_EQ(Etat(), Avant);
  // 50 is the limit of level 4. Had the level 1 item been applied, it would be 1000.
  EXPECT_EQ(Limiteur.MaxDemandesParSeconde, 50u);
  EXPECT_NE(LireFichierEssai(Dossier / "essai.Trace").find("\"version 1.1\""), std::string::npos);
}

TEST_F(ParametreSecurite, UnFichierQuiNePeutEtreEcritNeChangeRien) {
  // A folder of that name makes the save fail even for a user who may write anywhere, which
  // removing permissions would not guarantee.
  std::filesystem::create_directory(Fichier());  // a folder where the file should be
  const TypeEtat Avant = Etat();
  // The text itself is valid; only the save fails. Level 4 must not come into force when it cannot
  // be saved, so the level and the limit have to stay as they were.
  EXPECT_THROW(Parametres.Appliquer("version 1.0;NiveauSecurite:4;"), EErreurFluxFichier);
  EXPECT_EQ(Parametres.NiveauSecurite, Avant.Niveau);
  EXPECT_EQ(Limiteur.MaxDemandesParSeconde, Avant.MaxDemandes);
}

TEST(ParametreSecuriteGenres, NomsDesGenres) {
  // The match is on the full name, prefix included. An unknown name gives AdresseErreur, which is
  // distinct from AdresseAucune, itself a valid kind with its own name.
  const std::pair<std::string, TypeGenreAdresseSecurite> Cas[] = {
      {Prefixe + "Aucune", AdresseAucune},
      {Prefixe + "AdresseControlee", AdresseControlee},
      {Prefixe + "AdressePrivilegiee", AdressePrivilegiee},
      {Prefixe + "AdresseInderdite", AdresseInderdite},
      {Prefixe + "AdresseServeur", AdresseServeur},
      {Prefixe + "AdresseServeurHttp", AdresseServeurHttp},
      {Prefixe + "AdresseRelais", AdresseRelais},
      {Prefixe + "AdresseServiceWeb", AdresseServiceWeb},
      {Prefixe + "AdresseClient", AdresseClient},
      {Prefixe + "AdresseInterdite", AdresseErreur},  // the name keeps its old spelling
      {"AdresseClient", AdresseErreur},
      {"", AdresseErreur},
  };
  for (const auto& [Nom, Genre] : Cas)
    EXPECT_EQ(TClassParametreSecuriteClientServeur::GenreAdresseDepuisNom(Nom), Genre) << Nom;
}

TEST(ParametreSecuriteUnite, LObjetExisteEntreLeDebutEtLaFinDeSonUnite) {
  // Uses the global object and no fixture: it must already exist when the tests run, without any
  // call from here.
  ASSERT_NE(ParametreSecuriteClientServeur, nullptr);
  EXPECT_EQ(ParametreSecuriteClientServeur->NiveauSecurite, NS_Moyen);
  // The name carries no folder; the fixture above finds this file in the state folder.
  EXPECT_EQ(ParametreSecuriteClientServeur->NomFichier, "serveur.txt");
}

}  // namespace
