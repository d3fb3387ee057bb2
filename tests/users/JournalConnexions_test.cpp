/*
 * Tests the HTML log of connections, from the text of one snapshot to the daily file it is
 * appended to. The fixture feeds a black list and a limiter with one event each under a fake
 * clock, and EcrireJournalConnexions turns their state into a snapshot in the temporary state
 * folder. The first snapshot of a day also writes a header; later ones only add to the file. The
 * clock decides both the times printed and the file used, so the order of its advances matters.
 */
#include "users/JournalConnexions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/Flux.h"
#include "tests/network/HorlogeFactice.h"
#include "tests/users/EtatTemporaire.h"
#include "users/ParametreSecuriteClientServeur.h"

namespace {

// Without KY_TEST_DATA the path is relative to the working directory: "connexions-entete.log"
// becomes "tests/data/users/connexions-entete.log".
std::string Donnees(const std::string& Nom) {
  const char* Dossier = std::getenv("KY_TEST_DATA");
  return std::string(Dossier ? Dossier : "tests/data") + "/users/" + Nom;
}

// Security parameters at level 3 whose state folder is a fresh temporary folder, with a black list
// holding one black-listed address and a limiter that saturated once (over level 3's 100 requests a
// second), on 5 March 2026.
class Journal : public testing::Test {
 protected:
  // The list and the limiter are attached before they receive events, so that they work under the
  // parameters' level 3 settings.
  void SetUp() override {
    Parametres.Attacher(&Liste, &Limiteur);
    Liste.Signaler(
        "EchangeDonn\xE9"
        "es",
        "10.0.0.7", true);
    // The fake clock does not move during the loop, so the 102 requests fall in the same second.
    // The last two exceed the limit of 100, yet the snapshot shows a single saturation, at
    // 08:15:00.
    for (int i = 0; i < 102; ++i) Limiteur.PresenceAutorisee();
    // Moves from 08:15:00 to 08:16:05, so that the time of the snapshot differs from the time of
    // the events it lists.
    Horloge.AvancerSecondes(65);
  }

  std::string FichierDuJour() const { return Dossier / "journaux/connexions_relais/2026-03-05.log"; }

  // Declared first: KY_ETAT is set before the other members are built and is restored only after
  // they are destroyed.
  TEtatTemporaire Dossier;
  THorlogeFactice Horloge{EncoderDate(2026, 3, 5) + EncoderHeure(8, 15, 0, 0)};
  TClassBlackListageClientServeur Liste;
  TClassLimitationDemandeDePresence Limiteur;
  TClassParametreSecuriteClientServeur Parametres;
};

// The accented letters are single bytes (\xE9). The literal is cut after some of them because a
// hexadecimal escape takes in every hex digit that follows: "\xE9es" would swallow the first e.
const std::string PremierInstantane =
    "<br><hr align=\"left\" width=\"800px\">08:16:05<br>\r\n"
    "<BR><TABLE cellspacing=\"0\" cellpadding=\"0\" width=300px><TR><TD COLSPAN=2 class=titreborddroit>"
    "Saturation du serveur sur le r\xE9seau local</TD></TR><TR><TD class=contenubordgauche >05/03/2026</TD>"
    "<TD class=contenuborddroit>08:15:00</TD></TR></TABLE><BR>\r\n"
    "<table><tr><td width=300px class=body valign=\"top\">Adresses IP connect\xE9"
    "es\r\n"
    "<TABLE cellspacing=\"0\" cellpadding=\"0\"><TR align=center><TD class=titre width=74px>Heure</TD>"
    "<TD class=titre width=100px>IP</TD><TD class=titre width=34px>Etat</TD>"
    "<TD class=titreborddroit width=48px>Nb. sus.</TD></TR><TR><TD class=contenubordgauche>08:15:00</TD>"
    "<TD class=contenu>10.0.0.7</TD><TD align=\"center\" bgcolor=\"#FF0000\" class=contenu>S</TD>"
    "<TD align=\"center\" class=contenuborddroit>1</TD></TR></TABLE></td><td class=body valign=\"top\">\r\n"
    "Postes connect\xE9s identifi\xE9"
    "s\r\n"
    "<TABLE cellspacing=\"0\" cellpadding=\"0\"><TR><TD class=titre width=74px>Heure</TD>"
    "<TD class=titre width=120px>identification</TD><TD class=titre width=100px>Der.IP</TD>"
    "<TD class=titre width=45px>Nb IP</TD><TD class=titre width=33px>Etat</TD>"
    "<TD class=titreborddroit width=47px>Nb. sus.</TD></TR></TABLE></td></tr></table>\r\n";

TEST_F(Journal, LePremierInstantaneDuJourEcritLEntete) {
  Parametres.EcrireJournalConnexions();
  const std::string Entete = LireFichierEssai(Donnees("connexions-entete.log"));
  // With an empty header, the comparison below would also accept a file written without one.
  ASSERT_FALSE(Entete.empty()) << Donnees("connexions-entete.log");
  EXPECT_EQ(LireFichierEssai(FichierDuJour()), Entete + PremierInstantane);
}

TEST_F(Journal, LInstantaneSuivantNAjouteQueSesSixLignes) {
  Parametres.EcrireJournalConnexions();
  const std::string Avant = LireFichierEssai(FichierDuJour());
  Horloge.AvancerSecondes(1800);
  Parametres.EcrireJournalConnexions();
  const std::string Apres = LireFichierEssai(FichierDuJour());
  ASSERT_EQ(Apres.substr(0, Avant.size()), Avant);
  const std::string Ajout = Apres.substr(Avant.size());
  // 1800 seconds after 08:16:05 gives 08:46:05. The 53 characters are 47 for the time line, 2 for
  // its line end and 4 for the <BR> that opens the saturation line.
  EXPECT_EQ(Ajout.substr(0, 53), "<br><hr align=\"left\" width=\"800px\">08:46:05<br>\r\n<BR>");
  size_t Lignes = 0;
  // Steps over the two characters of each line end found, so that the search moves on.
  for (size_t i = 0; (i = Ajout.find("\r\n", i)) != std::string::npos; i += 2) ++Lignes;
  EXPECT_EQ(Lignes, 6u);
  EXPECT_EQ(Ajout.find("<HTML>"), std::string::npos);
}

TEST_F(Journal, SansSaturationLaDeuxiemeLigneEstVide) {
  // A limiter that received no request has no saturation to report. The line stays, but empty: a
  // second line end directly follows the first, which keeps the number of lines constant.
  TClassLimitationDemandeDePresence Calme;
  const std::string Texte = InstantaneJournalConnexions(Horloge.DateHeureCourante(), &Calme, &Liste);
  EXPECT_EQ(Texte.substr(Texte.find("\r\n") + 2, 2), "\r\n");
}

TEST_F(Journal, UnNouveauJourCommenceUnNouveauFichier) {
  Parametres.EcrireJournalConnexions();
  Horloge.AvancerSecondes(16 * 3600);  // 00:16:05 on 6 March
  Parametres.EcrireJournalConnexions();
  const std::string Suivant = LireFichierEssai(Dossier / "journaux/connexions_relais/2026-03-06.log");
  EXPECT_NE(Suivant.find("Suivi des connexions du 06/03/2026<BR><BR>\r\n"), std::string::npos);
}

TEST(JournalConnexionsNom, AnneeMoisJourSurDeuxChiffres) {
  // Dates count in days, so 0.75 is 18:00. The time of day must not change the file name.
  EXPECT_EQ(NomFichierJournalConnexions(EncoderDate(2026, 3, 5) + 0.75), "2026-03-05.log");
  EXPECT_EQ(NomFichierJournalConnexions(EncoderDate(2027, 12, 31)), "2027-12-31.log");
}

TEST_F(Journal, NiveauUnSansJournal) {
  ASSERT_TRUE(Parametres.Appliquer("version 1.0;NiveauSecurite:1;"));
  EXPECT_FALSE(Parametres.JournalConnexionsActif());
}

TEST_F(Journal, UnDossierImpossibleLeveLErreurDeFichier) {
  // A plain file takes the name of the folder the log needs, so the folder cannot be created. The
  // error must reach the caller.
  EcrireFichierEssai(Dossier / "journaux", "a file, not a folder");
  EXPECT_THROW(Parametres.EcrireJournalConnexions(), EErreurFluxFichier);
}

}  // namespace
