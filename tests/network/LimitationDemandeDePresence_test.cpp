#include "network/LimitationDemandeDePresence.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/network/HorlogeFactice.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_limitation_demande_de_presence {

namespace {

// A limiter with the creation limits (5 a second, 10 s of refusal), on a clock the test moves,
// starting at the very beginning of a monotonic second.
class Limitation : public testing::Test {
 protected:
  // Sends N requests in a row without moving the clock; answers how many were answered.
  int Demandes(int N) {
    int Repondues = 0;
    for (int i = 0; i < N; ++i) Repondues += Limiteur.PresenceAutorisee();
    return Repondues;
  }

  THorlogeFactice Horloge{EncoderDate(2026, 3, 5) + EncoderHeure(14, 30, 0, 0)};
  TClassLimitationDemandeDePresence Limiteur;
};

TEST_F(Limitation, LaSeptiemeDemandeDUneSecondeSature) {
  EXPECT_EQ(Demandes(6), 6);
  EXPECT_FALSE(Limiteur.Sature());
  EXPECT_TRUE(Limiteur.PresenceAutorisee()) << "the request that saturates is still answered";
  EXPECT_TRUE(Limiteur.Sature());
  EXPECT_FALSE(Limiteur.PresenceAutorisee());
  ASSERT_EQ(Limiteur.Saturations().size(), 1u);

  // Refused while at most 10 whole seconds have passed since the saturation.
  Horloge.Avancer(10999);
  EXPECT_FALSE(Limiteur.PresenceAutorisee());
  Horloge.Avancer(1);
  EXPECT_TRUE(Limiteur.PresenceAutorisee());
  EXPECT_FALSE(Limiteur.Sature());
  EXPECT_EQ(Limiteur.Compteur(), 0u);

  // A fresh count: the next second allows its six again, and saturates at its seventh.
  Horloge.Avancer(1000);
  EXPECT_EQ(Demandes(6), 6);
  EXPECT_FALSE(Limiteur.Sature());
  Demandes(1);
  EXPECT_TRUE(Limiteur.Sature());
}

TEST_F(Limitation, LesSecondesSontCellesDeLHorlogeMonotone) {
  // One request a minute falls each time into another second: never a saturation.
  for (int Minute = 0; Minute < 60; ++Minute) {
    EXPECT_TRUE(Limiteur.PresenceAutorisee()) << Minute;
    Horloge.AvancerSecondes(60);
  }
  EXPECT_FALSE(Limiteur.Sature());
  EXPECT_TRUE(Limiteur.Saturations().empty());

  // Six requests at the end of a second and six at the start of the next: two counts.
  Horloge.Avancer(999);
  EXPECT_EQ(Demandes(6), 6);
  Horloge.Avancer(1);
  EXPECT_EQ(Demandes(6), 6);
  EXPECT_FALSE(Limiteur.Sature());
}

TEST_F(Limitation, LesVingtPremieresSaturationsSontGardees) {
  for (int i = 0; i < 21; ++i) {
    Demandes(7);
    ASSERT_TRUE(Limiteur.Sature()) << i;
    Horloge.AvancerSecondes(11);
    Demandes(1);  // answered, ends the saturation
  }
  ASSERT_EQ(Limiteur.Saturations().size(), NombreSaturationsRetenues);
  const TypeDateHeure Premiere = EncoderDate(2026, 3, 5) + EncoderHeure(14, 30, 0, 0);
  EXPECT_NEAR(*Limiteur.Saturations().begin(), Premiere, 1e-8);
  EXPECT_NEAR(*Limiteur.Saturations().rbegin(), Premiere + 19 * 11 / 86400.0, 1e-8);
}

TEST_F(Limitation, Rapports) {
  std::string Texte = "x";
  Limiteur.TexteSaturations(Texte);
  EXPECT_EQ(Texte, "");
  Limiteur.HtmlSaturations(Texte);
  EXPECT_EQ(Texte, "");

  Demandes(7);
  Horloge.AvancerSecondes(3600);
  Demandes(8);
  Limiteur.TexteSaturations(Texte);
  EXPECT_EQ(Texte, "05/03/2026 14:30:00;05/03/2026 15:30:00;");
  Limiteur.HtmlSaturations(Texte);
  EXPECT_EQ(Texte,
            "<BR><TABLE cellspacing=\"0\" cellpadding=\"0\" width=300px>"
            "<TR><TD COLSPAN=2 class=titreborddroit>Saturation du serveur sur le r\xE9"
            "seau local</TD></TR>"
            "<TR><TD class=contenubordgauche >05/03/2026</TD><TD class=contenuborddroit>14:30:00</TD></TR>"
            "<TR><TD class=contenubordgauche >05/03/2026</TD><TD class=contenuborddroit>15:30:00</TD></TR>"
            "</TABLE><BR>");
}

}  // namespace

}  // namespace essai_limitation_demande_de_presence
