/*
 * Checks the scoring of IP addresses that misbehave, and who gets in as a result. The tests feed
 * faults and successes to one list, either through named categories or as raw amounts, then read
 * back the address's row, the admission answer, the reports or the operator journal. Time comes
 * from a fake clock, so expiry and purging happen when a test advances it, not as real time
 * passes. Address ranges of several kinds (privileged, forbidden, controlled, server) are added to
 * the same list to check how they weigh against the scores.
 */
#include "network/BlackListageClientServeur.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "runtime/JournalOperateur.h"
#include "tests/network/HorlogeFactice.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_black_listage_client_serveur {

namespace {

// Turns a literal into its numeric form. A bad literal is reported as a non-fatal failure and
// gives 0, so the calling test goes on with 0.0.0.0.
TypeAdresseIp Ip(const char* Texte) {
  TypeAdresseIp Adresse = 0;
  EXPECT_TRUE(DecouperAdresseIp(Texte, Adresse)) << Texte;
  return Adresse;
}

// A black list with level 3's categories and settings, on a clock the test moves.
class BlackListage : public testing::Test {
 protected:
  // The fourth argument is the penalty of a fault and the last is what a success takes off. With a
  // threshold of 300, three "Identification" faults black-list an address, while two leave it at
  // 200.
  BlackListage() {
    Liste.DefinirCategorie("Identification", 0, 1, 100, 0);
    Liste.DefinirCategorie("Authentification", 0, 1, 100, 25);
  }

  // Goes through Signaler, hence through the category's penalty of 100 a fault; tests that need
  // other amounts call Noter directly.
  void Fautes(const char* Adresse, int Nombre) {
    for (int i = 0; i < Nombre; ++i) Liste.Signaler("Identification", Adresse, true);
  }
  // Throws when the address has no row, so the test fails with the address named instead of
  // dereferencing null. Fetch the row again after each change rather than keeping the reference:
  // later calls on the list may remove rows.
  const TClassBlackListageClientServeur::TypeScoreAdresse& Ligne(const char* Adresse) {
    const auto* Score = Liste.Score(Ip(Adresse));
    if (!Score) throw std::runtime_error(std::string("no row for ") + Adresse);
    return *Score;
  }

  // Declared before the list, so the fake clock exists before the list is built and outlives it.
  THorlogeFactice Horloge{EncoderDate(2026, 3, 5) + EncoderHeure(10, 0, 0, 0)};
  TClassBlackListageClientServeur Liste;
};

TEST(AdresseIp, TextesValidesEtInvalides) {
  const struct {
    const char* Texte;
    bool Valide;
    TypeAdresseIp Valeur;
  } Cas[] = {
      {"1.2.3.4", true, 0x01020304},
      {"0.0.0.0", true, 0},
      {"255.255.255.255", true, 0xFFFFFFFF},
      {"010.001.0.00", true, 0x0A010000},  // leading zeros are digits
      {"1.2.3", false, 0},
      {"1.2.3.256", false, 0},
      {"1.2.3.4.", false, 0},
      {"1.2.3.4.5", false, 0},
      {"1..3.4", false, 0},
      {".1.2.3", false, 0},
      {"1.2.3.-4", false, 0},
      {" 1.2.3.4", false, 0},
      {"1.2.3.4 ", false, 0},
      {"1.2.3.99999999999999999999", false, 0},  // must not wrap around to a small value
      {"", false, 0},
  };
  // The output starts from a recognisable value: a refused text must leave it untouched, which a
  // start at 0 could not tell apart from a result of 0.
  for (const auto& c : Cas) {
    TypeAdresseIp Adresse = 0x55555555;
    EXPECT_EQ(DecouperAdresseIp(c.Texte, Adresse), c.Valide) << c.Texte;
    EXPECT_EQ(EstAdresseIpValide(c.Texte), c.Valide) << c.Texte;
    EXPECT_EQ(Adresse, c.Valide ? c.Valeur : 0x55555555u) << c.Texte;
  }
  // The first octet is the high byte: C0 is 192, A8 is 168, 0A is 10 and 01 is 1.
  EXPECT_EQ(TexteAdresseIp(0xC0A80A01), "192.168.10.1");
}

TEST_F(BlackListage, LeTroisiemeDefautBlackListeEtLeScoreRetombeALaFin) {
  Fautes("10.1.1.1", 2);
  // Two faults give 200, under the threshold; the third gives 300, and reaching the threshold is
  // enough to be refused.
  EXPECT_FALSE(Ligne("10.1.1.1").Blackliste);
  EXPECT_TRUE(Liste.AdresseAutorisee("10.1.1.1"));
  Fautes("10.1.1.1", 1);
  EXPECT_TRUE(Ligne("10.1.1.1").Blackliste);
  EXPECT_EQ(Ligne("10.1.1.1").NbSuspicions, 1);
  EXPECT_EQ(Ligne("10.1.1.1").Score, 300u);
  EXPECT_FALSE(Liste.AdresseAutorisee("10.1.1.1"));

  // Faults while black-listed change nothing, and do not lengthen the refusal.
  Horloge.AvancerSecondes(30);
  Fautes("10.1.1.1", 3);
  EXPECT_EQ(Ligne("10.1.1.1").Score, 300u);
  EXPECT_EQ(Ligne("10.1.1.1").NbSuspicions, 1);
  // 30 s and 29 s make exactly 59 s since the black-listing. The limit must be exceeded, so the
  // address is still refused here and is let in one clock step later.
  Horloge.AvancerSecondes(29);
  EXPECT_TRUE(Liste.EstBlackListee(Ip("10.1.1.1"))) << "59 s have not been exceeded";
  Horloge.Avancer(1);
  EXPECT_FALSE(Liste.EstBlackListee(Ip("10.1.1.1")));
  EXPECT_FALSE(Ligne("10.1.1.1").Blackliste);
  // The score falls back to 200 and not to 0, so an address just released is a single fault of 100
  // away from its next black-listing, as the next lines show.
  EXPECT_EQ(Ligne("10.1.1.1").Score, 200u);

  Fautes("10.1.1.1", 1);
  EXPECT_TRUE(Ligne("10.1.1.1").Blackliste);
  EXPECT_EQ(Ligne("10.1.1.1").NbSuspicions, 2);
}

TEST_F(BlackListage, UnRangStampeAvantMinuitVieillitCommeUnAutre) {
  // This second clock takes over from the fixture's. The faults are stamped 23:59:30 and the
  // question comes at 00:00:30: comparing times of day alone would give a negative age and keep
  // the address refused.
  THorlogeFactice Soir(EncoderDate(2026, 3, 5) + EncoderHeure(23, 59, 30, 0));
  Fautes("10.2.2.2", 3);
  ASSERT_TRUE(Liste.EstBlackListee(Ip("10.2.2.2")));
  Soir.AvancerSecondes(60);  // 00:00:30 the next day
  EXPECT_FALSE(Liste.EstBlackListee(Ip("10.2.2.2")));
  EXPECT_TRUE(Liste.AdresseAutorisee("10.2.2.2"));
}

TEST_F(BlackListage, UnSuccesNeDescendPasSousZero) {
  // 10 less the 25 of an "Authentification" success must stop at 0; in unsigned arithmetic it
  // would wrap to a huge score.
  Liste.Noter(Ip("10.3.3.3"), true, 10);
  Liste.Signaler("Authentification", "10.3.3.3", false);
  EXPECT_EQ(Ligne("10.3.3.3").Score, 0u);
  // A first report that is a success creates a clean row, even with the creation settings.
  Liste.Signaler("Authentification", "10.3.3.4", false);
  EXPECT_EQ(Ligne("10.3.3.4").Score, 0u);
  EXPECT_FALSE(Ligne("10.3.3.4").Blackliste);
  // Scores saturate at both ends instead of wrapping.
  Liste.SeuilIp = UINT32_MAX;
  // The threshold is raised first because a black-listed address takes no more points. Two
  // additions give 4294967294, one short of the maximum; the third would overflow and must stop at
  // UINT32_MAX.
  for (int i = 0; i < 3; ++i) Liste.Noter(Ip("10.3.3.5"), true, INT32_MAX);
  EXPECT_EQ(Ligne("10.3.3.5").Score, UINT32_MAX);
  Liste.SeuilIp = 300;
  Liste.Noter(Ip("10.3.3.6"), true, 10);
  Liste.Noter(Ip("10.3.3.6"), false, INT32_MAX);
  EXPECT_EQ(Ligne("10.3.3.6").Score, 0u);
}

TEST_F(BlackListage, CategorieInconnueEtAdresseInvalideNeFontRien) {
  Liste.Signaler("Inconnue", "10.4.4.4", true);
  Liste.Signaler("Identification", "10.4.4", true);
  // Neither an unknown category nor a malformed address may leave a row behind.
  EXPECT_EQ(Liste.NombreScores(), 0u);
  Liste.DefinirCategorie("Identification", 0, 1, 400, 0);  // redefined in place
  // The new penalty of 400 passes the threshold of 300 at once, so a single fault black-lists.
  Liste.Signaler("Identification", "10.4.4.4", true);
  EXPECT_TRUE(Ligne("10.4.4.4").Blackliste);
  EXPECT_EQ(Liste.Categorie("Identification")->Penalite, 400);
}

TEST_F(BlackListage, UneAdressePrivilegieeNEstJamaisBlackListee) {
  ASSERT_TRUE(Liste.AjouterPlage("192.168.1.1", "192.168.1.9", AdressePrivilegiee));
  // Far above the threshold in one go, yet the score stays at 0. The row itself does exist, or
  // Ligne would throw.
  Liste.Noter(Ip("192.168.1.5"), true, 1000000);
  Fautes("192.168.1.5", 10);
  EXPECT_EQ(Ligne("192.168.1.5").Score, 0u);
  EXPECT_FALSE(Ligne("192.168.1.5").Blackliste);
  EXPECT_TRUE(Liste.AdresseAutorisee("192.168.1.5"));
}

TEST_F(BlackListage, DesactiveRemetLesScoresAZero) {
  Fautes("10.5.5.5", 2);
  Liste.Desactive = true;
  // The address already had 200 points; faults reported while the list is disabled bring it to 0
  // instead of adding to it.
  Fautes("10.5.5.5", 5);
  EXPECT_EQ(Ligne("10.5.5.5").Score, 0u);
  EXPECT_FALSE(Liste.EstBlackListee(Ip("10.5.5.5")));
}

TEST_F(BlackListage, AdmissionSelonLesListes) {
  Liste.AjouterPlage("10.0.0.1", "10.0.0.9", AdressePrivilegiee);
  Liste.AjouterPlage("10.0.1.0", "10.0.1.255", AdresseInderdite);
  Liste.AjouterPlage("10.0.2.0", "10.0.2.255", AdresseControlee);
  Fautes("10.0.2.7", 3);  // black-listed controlled address
  Fautes("10.0.3.7", 3);  // black-listed ordinary address
  // Each address is asked under both policies. By prohibition, an address passes unless it is
  // forbidden or black-listed; by control, it must be in a controlled or privileged range, and a
  // black-listing still overrides a controlled one.
  const struct {
    const char* Adresse;
    bool ParInterdiction;  // GererParInterdiction True
    bool ParControle;      // GererParInterdiction False
  } Cas[] = {
      {"10.0.0.5", true, true},    // privileged
      {"10.0.1.5", false, false},  // forbidden; outside the controlled ranges
      {"10.0.2.5", true, true},    // controlled
      {"10.0.2.7", false, false},  // controlled but black-listed
      {"10.0.3.5", true, false},   // in no list
      {"10.0.3.7", false, false},  // black-listed
      {"10.0.3", false, false},    // not an address
  };
  for (const auto& c : Cas) {
    Liste.GererParInterdiction = true;
    EXPECT_EQ(Liste.AdresseAutorisee(c.Adresse), c.ParInterdiction) << c.Adresse;
    Liste.GererParInterdiction = false;
    EXPECT_EQ(Liste.AdresseAutorisee(c.Adresse), c.ParControle) << c.Adresse;
  }
}

// Under the control policy, having no controlled range means that ordinary addresses are refused,
// not that the check is skipped. The lowest and highest addresses are tried as well.
TEST_F(BlackListage, SansPlageControleeSeulesLesPrivilegieesEntrent) {
  Liste.GererParInterdiction = false;
  Liste.AjouterPlage("172.16.0.1", "172.16.0.1", AdressePrivilegiee);
  EXPECT_TRUE(Liste.AdresseAutorisee("172.16.0.1"));
  for (const char* Adresse : {"172.16.0.2", "10.0.0.1", "0.0.0.0", "255.255.255.255"})
    EXPECT_FALSE(Liste.AdresseAutorisee(Adresse)) << Adresse;
}

TEST_F(BlackListage, PlagesComparantDesAdressesEntieres) {
  // Bounds given in reverse are put in order when stored. A range with a malformed bound is
  // refused and adds nothing.
  ASSERT_TRUE(Liste.AjouterPlage("10.0.0.20", "10.0.0.10", AdresseServeur));
  ASSERT_EQ(Liste.Plages().size(), 1u);
  EXPECT_EQ(Liste.Plages()[0].De, Ip("10.0.0.10"));
  EXPECT_EQ(Liste.Plages()[0].A, Ip("10.0.0.20"));
  EXPECT_FALSE(Liste.AjouterPlage("10.0.0.1", "10.0.0", AdresseServeur));
  EXPECT_EQ(Liste.Plages().size(), 1u);

  // A range across an octet boundary holds every address between its bounds, and a forbidden one
  // keeps every one of them out.
  Liste.AjouterPlage("10.0.0.250", "10.0.1.5", AdresseInderdite);
  const struct {
    const char* Adresse;
    bool Dedans;
  } Cas[] = {
      {"10.0.0.249", false}, {"10.0.0.250", true}, {"10.0.0.251", true}, {"10.0.0.255", true},
      {"10.0.1.0", true},    {"10.0.1.5", true},   {"10.0.1.6", false},  {"10.0.2.3", false},
      {"9.0.0.250", false},  {"11.0.0.0", false},
  };
  for (const auto& c : Cas) {
    EXPECT_EQ(Liste.DansListe(Ip(c.Adresse), AdresseInderdite), c.Dedans) << c.Adresse;
    EXPECT_EQ(Liste.AdresseAutorisee(c.Adresse), !c.Dedans) << c.Adresse;
  }
  Liste.ViderListes();
  EXPECT_TRUE(Liste.Plages().empty());
  EXPECT_TRUE(Liste.AdresseAutorisee("10.0.0.251"));
}

TEST_F(BlackListage, GenresDeProcessusFiltres) {
  Liste.AjouterPlage("10.9.0.1", "10.9.0.1", AdresseServeurHttp);
  Liste.AjouterPlage("10.9.0.2", "10.9.0.2", AdresseServiceWeb);
  Liste.AjouterPlage("10.9.0.3", "10.9.0.3", AdresseServeur);
  Liste.AjouterLien(AdresseServeur, AdresseClient);
  EXPECT_TRUE(Liste.AdresseServeurHttpAutorisee("10.9.0.9")) << "without filtering everything passes";
  EXPECT_TRUE(Liste.AdresseClientAutorisee("10.9.0.3"));

  Liste.FiltrageDesApplications = true;
  EXPECT_TRUE(Liste.AdresseServeurHttpAutorisee("10.9.0.1"));
  EXPECT_FALSE(Liste.AdresseServeurHttpAutorisee("10.9.0.2"));
  EXPECT_TRUE(Liste.AdresseServiceWebAutorisee("10.9.0.2"));
  EXPECT_FALSE(Liste.AdresseServiceWebAutorisee("10.9.0.1"));
  // Unlike the HTTP server and web service kinds, an address outside the ranges still passes as a
  // server or a relay.
  EXPECT_TRUE(Liste.AdresseServeurAutorisee("10.9.0.9"));
  EXPECT_TRUE(Liste.AdresseRelaisAutorisee("10.9.0.9"));
  EXPECT_FALSE(Liste.AdresseClientAutorisee("10.9.0.3")) << "a server's address may not act as a client";
  EXPECT_TRUE(Liste.AdresseClientAutorisee("10.9.0.4"));
}

TEST_F(BlackListage, LesRangsLesPlusAnciensSontOublies) {
  Liste.Limite = 2;
  Liste.Noter(Ip("10.6.0.1"), true, 10);
  Horloge.AvancerSecondes(1);
  Liste.Noter(Ip("10.6.0.2"), true, 10);
  Horloge.AvancerSecondes(1);
  Liste.Noter(Ip("10.6.0.1"), true, 10);  // now the latest
  Liste.Noter(Ip("10.6.0.3"), true, 10);
  EXPECT_EQ(Liste.NombreScores(), 2u);
  EXPECT_EQ(Liste.Score(Ip("10.6.0.2")), nullptr);
  EXPECT_EQ(Ligne("10.6.0.1").Score, 20u);

  // Past DureePurge (31 min) the oldest row goes at the next question, one per question.
  Horloge.AvancerSecondes(31 * 60);
  EXPECT_EQ(Liste.NombreScores(), 2u);
  Horloge.Avancer(1);
  Liste.EstBlackListee(Ip("1.1.1.1"));
  EXPECT_EQ(Liste.NombreScores(), 1u);
  EXPECT_EQ(Liste.Score(Ip("10.6.0.1")), nullptr);
}

TEST_F(BlackListage, Rapports) {
  Liste.Noter(Ip("10.7.0.1"), true, 50);
  Horloge.AvancerSecondes(5);
  Fautes("10.7.0.2", 3);
  std::string Texte;
  Liste.TexteAdresses(Texte);
  EXPECT_EQ(Texte,
            "No Black-Liste;10.7.0.1;10:00:00;0;50;"
            "En Black-Liste;10.7.0.2;10:00:05;1;300;");
  // The same string is reused from one report to the next: each call must replace its contents,
  // not append to them.
  Liste.HtmlAdresses(Texte);
  EXPECT_EQ(Texte,
            "<TABLE cellspacing=\"0\" cellpadding=\"0\"><TR align=center>"
            "<TD class=titre width=74px>Heure</TD><TD class=titre width=100px>IP</TD>"
            "<TD class=titre width=34px>Etat</TD><TD class=titreborddroit width=48px>Nb. sus.</TD></TR>"
            "<TR><TD class=contenubordgauche>10:00:00</TD><TD class=contenu>10.7.0.1</TD>"
            "<TD class=contenu>&nbsp;</TD><TD align=\"center\" class=contenuborddroit>0</TD></TR>"
            "<TR><TD class=contenubordgauche>10:00:05</TD><TD class=contenu>10.7.0.2</TD>"
            "<TD align=\"center\" bgcolor=\"#FF0000\" class=contenu>S</TD>"
            "<TD align=\"center\" class=contenuborddroit>1</TD></TR></TABLE>");
  Liste.TextePostes(Texte);
  EXPECT_EQ(Texte, "");
  Liste.HtmlPostes(Texte);
  EXPECT_EQ(Texte,
            "<TABLE cellspacing=\"0\" cellpadding=\"0\"><TR><TD class=titre width=74px>Heure</TD>"
            "<TD class=titre width=120px>identification</TD><TD class=titre width=100px>Der.IP</TD>"
            "<TD class=titre width=45px>Nb IP</TD><TD class=titre width=33px>Etat</TD>"
            "<TD class=titreborddroit width=47px>Nb. sus.</TD></TR></TABLE>");
  // The separator is read at each call. The 40 characters run up to the "En" of the second record,
  // so they also cover the separator that ends the first.
  Liste.Separateur = "|";
  Liste.TexteAdresses(Texte);
  EXPECT_EQ(Texte.substr(0, 40), "No Black-Liste|10.7.0.1|10:00:00|0|50|En");
}

}  // namespace

namespace {

std::vector<std::string> LignesJournal;
// Copies the line, since the view may not outlast the call.
void CapterJournal(std::string_view Ligne) { LignesJournal.emplace_back(Ligne); }

}  // namespace

TEST_F(BlackListage, ChaqueBlackListageEstJournaliseUneFoisAvecLAdresseSeule) {
  LignesJournal.clear();
  // Keeps the sink in force until now, which is put back at the end so that later journal lines do
  // not land in LignesJournal.
  const TypeSortieJournalOperateur Avant = DefinirSortieJournalOperateur(CapterJournal);
  Fautes("10.1.1.7", 2);
  EXPECT_TRUE(LignesJournal.empty());
  Fautes("10.1.1.7", 3);  // the third black-lists; the others find it black-listed
  ASSERT_EQ(LignesJournal.size(), 1u);
  EXPECT_NE(LignesJournal[0].find("10.1.1.7 en black-liste (score 300, suspicions 1)"), std::string::npos)
      << LignesJournal[0];
  // 61 s is past the 59 s of refusal. The score is back at 200, so one more fault black-lists
  // again and must write a second line, with the suspicion count raised to 2.
  Horloge.AvancerSecondes(61);
  EXPECT_TRUE(Liste.AdresseAutorisee("10.1.1.7"));
  Fautes("10.1.1.7", 1);
  ASSERT_EQ(LignesJournal.size(), 2u);
  EXPECT_NE(LignesJournal[1].find("suspicions 2"), std::string::npos) << LignesJournal[1];
  DefinirSortieJournalOperateur(Avant);
}

}  // namespace essai_black_listage_client_serveur
