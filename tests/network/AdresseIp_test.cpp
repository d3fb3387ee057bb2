#include "network/AdresseIp.h"

#include <gtest/gtest.h>

#include "runtime/Arbres.h"
#include "tests/runtime/FormeOctets.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_adresse_ip {

namespace {

TEST(AdresseIp, TextesDAdresse) {
  const struct {
    const char* Texte;
    std::optional<uint32_t> Adresse;
  } Cas[] = {
      {"255.255.255.255", 0xFFFFFFFF},  // the broadcast address is an address
      {" 10.0.0.1 ", 0x0A000001},       // spaces around
      {"10. 0 .0.1", 0x0A000001},       // and within: every space goes
      {"0.0.0.0", 0},
      {"127.0.0.1", 0x7F000001},
      {"10.0.0.256", std::nullopt},
      {"10.0.0", std::nullopt},
      {"10.0.0.1.2", std::nullopt},
      {"10.0.0.-1", std::nullopt},
      {"10.0.0.1\t", std::nullopt},  // only spaces are removed
      {"machine", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& C : Cas) {
    const auto Adresse = TIPAddress::CreerAdresseIp(C.Texte);
    ASSERT_EQ(Adresse.has_value(), C.Adresse.has_value()) << C.Texte;
    if (Adresse) {
      EXPECT_EQ(Adresse->Adresse(), *C.Adresse) << C.Texte;
    }
    TErreur* Erreur = TIPAddress::VerifierAdresseIp(C.Texte);
    EXPECT_EQ(Erreur == nullptr, C.Adresse.has_value()) << C.Texte;
    if (Erreur) {
      EXPECT_EQ(Erreur->Message(), std::string("la cha\xEEne ") + C.Texte + " n'est pas une adresse valide");
    }
  }
}

TEST(AdresseIp, AdressesDeClasseEtBoucleLocale) {
  EXPECT_EQ(TIPAddress::Aucune().Texte(), "0.0.0.0");
  EXPECT_EQ(TIPAddress::Diffusion().Texte(), "255.255.255.255");
  EXPECT_EQ(TIPAddress::BoucleLocale().Texte(), "127.0.0.1");
  EXPECT_EQ(TIPAddress::BoucleLocale().Famille(), 2);
  EXPECT_TRUE(TIPAddress(0x7F0A0B0C).EstBoucleLocale());
  EXPECT_TRUE(TIPAddress::BoucleLocale().EstBoucleLocale());
  EXPECT_FALSE(TIPAddress(0x807F0000).EstBoucleLocale());
  EXPECT_FALSE(TIPAddress::Aucune().EstBoucleLocale());
  // In network order the first number is the first byte in memory.
  const uint32_t Reseau = TIPAddress(0x0A000102).AdresseReseau();
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&Reseau)[0], 10);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&Reseau)[3], 2);
}

TEST(AdresseIp, PointTerminalEcritPuisRelu) {
  TIPEndPoint Point(*TIPAddress::CreerAdresseIp("192.168.1.20"), 49300);
  EXPECT_EQ(Point.Texte(), "192.168.1.20:49300");
  // The address's bytes then the port's, both in network order (49300 = 0xC094).
  const Octets Attendus = Ch("TIPEndPoint") + Ch("NIL") + Octets{192, 168, 1, 20, 0xC0, 0x94};
  EXPECT_EQ(ObjetEcrit(&Point), Attendus);
  const auto Relu = ObjetRelu(&Point);
  const auto* Lu = dynamic_cast<const TIPEndPoint*>(Relu.get());
  ASSERT_NE(Lu, nullptr);
  EXPECT_EQ(Lu->Adresse(), Point.Adresse());
  EXPECT_EQ(Lu->Port(), 49300);
  // The socket address: family 2, port and address in network order, zeros.
  const TypeOctetsAdresseSocket Attendu = {2, 0, 0xC0, 0x94, 192, 168, 1, 20, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Point.AdresseSocket(), Attendu);
  EXPECT_EQ(TIPEndPoint(0x7F000001, 0).Texte(), "127.0.0.1:0");
  // A stream that ends inside the port.
  const Octets Coupe = Ch("TIPEndPoint") + Ch("NIL") + Octets{127, 0, 0, 1, 0};
  EXPECT_THROW(ObjetLu(Coupe), EErreurLectureFlux);
}

}  // namespace

}  // namespace essai_adresse_ip
