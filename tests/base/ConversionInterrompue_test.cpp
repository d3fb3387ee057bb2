// The mark of a conversion in progress as bytes, in both formats: what it says, and what a mark read
// from a file must be before anything it names is touched.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/ConversionInterrompue.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_conversion_interrompue {

namespace {

TypeMarqueurConversion MarqueurEssai() {
  TypeMarqueurConversion M;
  M.Depuis = TypeVersion{"", 2, 0, 50, 7};
  M.Copies = {{"Lycee.SMP", "Lycee_ancien.SMP"}, {"Lycee.MAT", "Lycee_ancien.MAT"}, {"lycee.pon", "Lycee_ancien.PON"}};
  M.Creations = {"Lycee.PON", "Lycee.RAP"};
  return M;
}

}  // namespace

TEST(MarqueurConversion, SesOctetsSeRelisentALIdentique) {
  const TypeMarqueurConversion M = MarqueurEssai();
  const std::string Octets = EncoderMarqueurConversion(M);
  EXPECT_EQ(Octets,
            "KYCONVERSION 1\ndepuis 2.0.50.7\ncopie\tLycee.SMP\tLycee_ancien.SMP\ncopie\tLycee.MAT\tLycee_ancien.MAT\n"
            "copie\tlycee.pon\tLycee_ancien.PON\ncree\tLycee.PON\ncree\tLycee.RAP\nfin\n");
  TypeMarqueurConversion Lu;
  std::string Raison;
  ASSERT_TRUE(DecoderMarqueurConversion(Octets, "Lycee", Lu, Raison)) << Raison;
  EXPECT_EQ(Lu.Depuis.Majeur, 2u);
  EXPECT_EQ(Lu.Depuis.Release, 50u);
  EXPECT_EQ(Lu.Depuis.Build, 7u);
  EXPECT_EQ(Lu.Copies, M.Copies);
  EXPECT_EQ(Lu.Creations, M.Creations);
  // The base's name is matched without case, as a base copied from Windows names its files.
  ASSERT_TRUE(DecoderMarqueurConversion(Octets, "LYCEE", Lu, Raison)) << Raison;
}

// Every refusal leaves the record as it was, so a caller never acts on half a mark.
TEST(MarqueurConversion, UneMarqueDouteuseEstRefusee) {
  const std::string Entete = "KYCONVERSION 1\ndepuis 2.0.50.0\ncopie\tLycee.SMP\tLycee_ancien.SMP\n";
  std::string TropDeCopies = Entete;
  for (int i = 0; i < 256; ++i) TropDeCopies += "copie\tLycee.M" + std::to_string(i) + "\tLycee_ancien.M" + std::to_string(i) + "\n";
  std::string TropDeCreations = Entete;
  for (int i = 0; i < 257; ++i) TropDeCreations += "cree\tLycee.C" + std::to_string(i) + "\n";
  const std::pair<const char*, std::string> Cas[] = {
      {"vide", ""},
      {"sans fin de ligne", Entete + "fin"},
      {"sans fin", Entete},
      {"coup\xE9" "e", Entete.substr(0, 40)},
      {"autre format", "KYCONVERSION 2\ndepuis 2.0.50.0\ncopie\tLycee.SMP\tLycee_ancien.SMP\nfin\n"},
      {"version en trois parties", "KYCONVERSION 1\ndepuis 2.0.50\ncopie\tLycee.SMP\tLycee_ancien.SMP\nfin\n"},
      {"version hors bornes", "KYCONVERSION 1\ndepuis 4294967296.0.0.0\ncopie\tLycee.SMP\tLycee_ancien.SMP\nfin\n"},
      {"version sign\xE9" "e", "KYCONVERSION 1\ndepuis -1.0.0.0\ncopie\tLycee.SMP\tLycee_ancien.SMP\nfin\n"},
      {"aucune copie", "KYCONVERSION 1\ndepuis 2.0.50.0\nfin\n"},
      {"en-t\xEAte absent", "KYCONVERSION 1\ndepuis 2.0.50.0\ncopie\tLycee.MAT\tLycee_ancien.MAT\nfin\n"},
      {"en-t\xEAte second", "KYCONVERSION 1\ndepuis 2.0.50.0\ncopie\tLycee.MAT\tLycee_ancien.MAT\n"
                            "copie\tLycee.SMP\tLycee_ancien.SMP\nfin\n"},
      {"en-t\xEAte deux fois", Entete + "copie\tLycee.smp\tLycee_ancien.smp\nfin\n"},
      {"dossier parent", Entete + "copie\t../Lycee.MAT\tLycee_ancien.MAT\nfin\n"},
      {"chemin absolu", Entete + "copie\t/etc/Lycee.MAT\tLycee_ancien.MAT\nfin\n"},
      {"sous-dossier", Entete + "copie\tLycee.MAT/x\tLycee_ancien.MAT\nfin\n"},
      {"copie hors du dossier", Entete + "copie\tLycee.MAT\t../Lycee_ancien.MAT\nfin\n"},
      {"autre base", Entete + "copie\tAutre.MAT\tAutre_ancien.MAT\nfin\n"},
      {"extension longue", Entete + "copie\tLycee.MATS\tLycee_ancien.MATS\nfin\n"},
      {"extension vide", Entete + "copie\tLycee.\tLycee_ancien.\nfin\n"},
      {"copie d'une autre table", Entete + "copie\tLycee.MAT\tLycee_ancien.PON\nfin\n"},
      {"copie sans _ancien", Entete + "copie\tLycee.MAT\tLycee.PON\nfin\n"},
      {"fichier deux fois", Entete + "copie\tLycee.MAT\tLycee_ancien.MAT\ncopie\tLycee.MAT\tLycee_ancien.mat\nfin\n"},
      {"copie deux fois", Entete + "copie\tLycee.MAT\tLycee_ancien.MAT\ncopie\tlycee.mat\tLycee_ancien.MAT\nfin\n"},
      {"cr\xE9\xE9 et copi\xE9", Entete + "copie\tLycee.MAT\tLycee_ancien.MAT\ncree\tLycee.MAT\nfin\n"},
      {"en-t\xEAte cr\xE9\xE9", Entete + "cree\tLycee.SMP\nfin\n"},
      {"copie apr\xE8s une cr\xE9" "ation", Entete + "cree\tLycee.RAP\ncopie\tLycee.MAT\tLycee_ancien.MAT\nfin\n"},
      {"champ de trop", Entete + "cree\tLycee.RAP\tLycee.PON\nfin\n"},
      {"ligne inconnue", Entete + "supprime\tLycee.RAP\nfin\n"},
      {"ligne apr\xE8s la fin", Entete + "fin\ncree\tLycee.RAP\n"},
      {"trop de copies", TropDeCopies + "fin\n"},
      {"trop de cr\xE9" "ations", TropDeCreations + "fin\n"},
      {"trop longue", Entete + "fin\n" + std::string(TailleMaximaleMarqueur, '\n')},
  };
  for (const auto& [Quoi, Octets] : Cas) {
    SCOPED_TRACE(Quoi);
    TypeMarqueurConversion Lu = MarqueurEssai();
    std::string Raison;
    EXPECT_FALSE(DecoderMarqueurConversion(Octets, "Lycee", Lu, Raison));
    EXPECT_FALSE(Raison.empty());
    EXPECT_EQ(Lu.Copies, MarqueurEssai().Copies);
    EXPECT_EQ(Lu.Creations, MarqueurEssai().Creations);
  }
}

namespace {

TypeBasculeConversion BasculeEssai() {
  TypeBasculeConversion B;
  B.Depuis = TypeVersion{"", 4, 0, 98, 3};
  B.Copies = {{"Lycee.SMP", "Lycee_V_4_0_98.SMP", 812},
              {"lycee.mat", "lycee_V_4_0_98_2.mat", 0},
              {"Lycee.DIS", "Lycee_V_4_0_98.DIS", 7}};
  B.Fichiers = {{"Lycee.MAT", 1099511627776}, {"Lycee.SMP", 900}};
  return B;
}

}  // namespace

TEST(MarqueurConversion, UneBasculeSeRelitALIdentique) {
  const TypeBasculeConversion B = BasculeEssai();
  const std::string Octets = EncoderBasculeConversion(B);
  EXPECT_EQ(Octets,
            "KYCONVERSION 2\ndepuis 4.0.98.3\nversion\tLycee.SMP\tLycee_V_4_0_98.SMP\t812\n"
            "version\tlycee.mat\tlycee_V_4_0_98_2.mat\t0\nversion\tLycee.DIS\tLycee_V_4_0_98.DIS\t7\n"
            "fichier\tLycee.MAT\t1099511627776\nfichier\tLycee.SMP\t900\nfin\n");
  EXPECT_EQ(FormatMarqueurConversion(Octets), 2);
  EXPECT_EQ(FormatMarqueurConversion(EncoderMarqueurConversion(MarqueurEssai())), 1);
  EXPECT_EQ(FormatMarqueurConversion("KYCONVERSION 23\n"), 0);
  TypeBasculeConversion Lu;
  std::string Raison;
  ASSERT_TRUE(DecoderBasculeConversion(Octets, "LYCEE", Lu, Raison)) << Raison;
  EXPECT_EQ(Lu.Depuis.Build, 3u);
  EXPECT_EQ(Lu.Copies, B.Copies);
  EXPECT_EQ(Lu.Fichiers, B.Fichiers);
  // A copy switched in over a former copy keeps no version copy: its mark names its files alone.
  TypeBasculeConversion Copie = B;
  Copie.Copies.clear();
  ASSERT_TRUE(DecoderBasculeConversion(EncoderBasculeConversion(Copie), "Lycee", Lu, Raison)) << Raison;
  EXPECT_TRUE(Lu.Copies.empty());
  EXPECT_EQ(Lu.Fichiers, B.Fichiers);
  // The older decoder refuses the newer format, and the reverse.
  TypeMarqueurConversion Ancien;
  EXPECT_FALSE(DecoderMarqueurConversion(Octets, "Lycee", Ancien, Raison));
  EXPECT_FALSE(DecoderBasculeConversion(EncoderMarqueurConversion(MarqueurEssai()), "Lycee", Lu, Raison));
}

TEST(MarqueurConversion, UneBasculeDouteuseEstRefusee) {
  const std::string Debut = "KYCONVERSION 2\ndepuis 4.0.98.0\nversion\tLycee.SMP\tLycee_V_4_0_98.SMP\t10\n";
  const std::string Fin = "fichier\tLycee.SMP\t20\nfin\n";
  const std::pair<const char*, std::string> Cas[] = {
      {"sans fichier", Debut + "fin\n"},
      {"copie d'une autre version", Debut + "version\tLycee.MAT\tLycee_V_4_0_97.MAT\t1\n" + Fin},
      {"copie sans version", Debut + "version\tLycee.MAT\tLycee.MAT\t1\n" + Fin},
      {"copie d'une autre extension", Debut + "version\tLycee.MAT\tLycee_V_4_0_98.PON\t1\n" + Fin},
      {"rang 1", Debut + "version\tLycee.MAT\tLycee_V_4_0_98_1.MAT\t1\n" + Fin},
      {"rang 02", Debut + "version\tLycee.MAT\tLycee_V_4_0_98_02.MAT\t1\n" + Fin},
      {"rang vide", Debut + "version\tLycee.MAT\tLycee_V_4_0_98_.MAT\t1\n" + Fin},
      {"rang trop grand", Debut + "version\tLycee.MAT\tLycee_V_4_0_98_10000.MAT\t1\n" + Fin},
      {"copie hors du dossier", Debut + "version\tLycee.MAT\t../Lycee_V_4_0_98.MAT\t1\n" + Fin},
      {"fichier d'une autre base", Debut + "fichier\tAutre.MAT\t1\n" + Fin},
      {"fichier dans un dossier", Debut + "fichier\tLycee.MAT/x\t1\n" + Fin},
      {"en-t\xEAte pas en premier",
       "KYCONVERSION 2\ndepuis 4.0.98.0\nversion\tLycee.MAT\tLycee_V_4_0_98.MAT\t1\n" + Fin},
      {"en-t\xEAte pas en dernier", Debut + Fin.substr(0, Fin.size() - 4) + "fichier\tLycee.MAT\t1\nfin\n"},
      {"en-t\xEAte absent des fichiers", Debut + "fichier\tLycee.MAT\t1\nfin\n"},
      {"copie deux fois",
       Debut + "version\tLycee.MAT\tLycee_V_4_0_98.MAT\t1\nversion\tLycee.PON\tLycee_V_4_0_98.MAT\t1\n" +
           Fin},
      {"fichier deux fois", Debut + "fichier\tLycee.MAT\t1\nfichier\tLycee.MAT\t1\n" + Fin},
      {"copie apr\xE8s un fichier",
       Debut + "fichier\tLycee.MAT\t1\nversion\tLycee.PON\tLycee_V_4_0_98.PON\t1\n" + Fin},
      {"taille n\xE9gative", Debut + "fichier\tLycee.MAT\t-1\n" + Fin},
      {"taille hors bornes", Debut + "fichier\tLycee.MAT\t1099511627777\n" + Fin},
      {"taille avec un z\xE9ro en t\xEAte", Debut + "fichier\tLycee.MAT\t01\n" + Fin},
      {"taille absente", Debut + "fichier\tLycee.MAT\n" + Fin},
      {"tronqu\xE9"
       "e",
       Debut + "fichier\tLycee.SMP\t20\nfin"},
      {"trop longue", Debut + Fin + std::string(TailleMaximaleMarqueur, '\n')},
  };
  for (const auto& [Quoi, Octets] : Cas) {
    SCOPED_TRACE(Quoi);
    TypeBasculeConversion Lu = BasculeEssai();
    std::string Raison;
    EXPECT_FALSE(DecoderBasculeConversion(Octets, "Lycee", Lu, Raison));
    EXPECT_FALSE(Raison.empty());
    EXPECT_EQ(Lu.Copies, BasculeEssai().Copies);
    EXPECT_EQ(Lu.Fichiers, BasculeEssai().Fichiers);
  }
}

}  // namespace essai_conversion_interrompue
