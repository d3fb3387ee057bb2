/*
 * Checks hexadecimal conversion, AES encryption of texts, a sealed form that detects changes,
 * scrambling under a key taken from the settings, and a seeded number generator used as an XOR
 * stream. Several results are compared with fixed values, since stored or exchanged data depends
 * on the exact bytes. The decryption functions answer an empty string to input they refuse, while
 * HexaEnChaine and HexaEnEntier throw. The generator keeps one state shared by its static methods
 * and by TZoneEncryption, so its tests seed it before comparing numbers.
 */
#include "runtime/Chiffrement.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/Reglages.h"
#include "tests/platform/DossierTemporaire.h"

namespace {

class Chiffrement : public TEssaiAvecReglages {};

TEST(Hexa, ConversionsEtValidation) {
  EXPECT_EQ(ChaineEnHexa("Az"), "417A");
  // The explicit length keeps the zero byte, at which a plain literal would end.
  EXPECT_EQ(ChaineEnHexa(std::string("\x00\xFF", 2)), "00FF");
  EXPECT_EQ(ChaineEnHexa(""), "");
  EXPECT_EQ(HexaEnChaine("417A"), "Az");
  EXPECT_EQ(HexaEnChaine("417a4"), "Az");  // an odd last character is ignored
  EXPECT_THROW(HexaEnChaine("41G0"), EErreurConversion);
  // Three digits do not make whole bytes, so EstHexa refuses a text that HexaEnChaine would read
  // without its last digit.
  EXPECT_FALSE(EstHexa("41A"));
  EXPECT_FALSE(EstHexa("41a"));
  EXPECT_TRUE(EstHexa(""));
  EXPECT_TRUE(EstHexa("00FF"));
  EXPECT_EQ(HexaEnEntier("FF"), 255);
  EXPECT_EQ(HexaEnEntier("7FFFFFFF"), INT32_MAX);
  // Eight digits fill the 32 bits of the signed result, so a set top bit makes it negative.
  EXPECT_EQ(HexaEnEntier("FFFFFFFF"), -1);
  for (const char* Faux : {"", "123456789", "1G"})
    EXPECT_THROW(HexaEnEntier(Faux), EErreurConversion) << Faux;
  EXPECT_EQ(EmpreinteMD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
}

// Golden cipher text from `openssl enc -aes-128-ecb -nopad -K <MD5 of "0697">`.
TEST(ChaineChiffree, OctetsCommeOpenSSL) {
  EXPECT_EQ(CrypterBloc("0697", "0123456789ABCDEF"), "6440007E5D9E5137A9675468D0D758E9");
  // DecrypterBloc returns the clear block in hexadecimal, unlike DecrypterChaine, and takes
  // lower-case digits.
  EXPECT_EQ(DecrypterBloc("0697", "6440007e5d9e5137a9675468d0d758e9"), ChaineEnHexa("0123456789ABCDEF"));
  EXPECT_EQ(CrypterChaine("0123456789ABCDEF", "0697"), "6440007E5D9E5137A9675468D0D758E9");
  // 17 characters: the last block is "X" padded with fifteen "0".
  EXPECT_EQ(CrypterChaine("0123456789ABCDEFX", "0697"),
            "6440007E5D9E5137A9675468D0D758E9CB52FBB780AF2E8B744648E4F7237DEA");
  // The padding stays in the result, because nothing in this form tells the length of the text.
  EXPECT_EQ(DecrypterChaine("6440007E5D9E5137A9675468D0D758E9CB52FBB780AF2E8B744648E4F7237DEA", "0697"),
            "0123456789ABCDEFX" + std::string(15, '0'));
  EXPECT_EQ(CrypterChaine("", "0697"), "");
  EXPECT_EQ(DecrypterChaine("6440007E5D9E5137A9675468D0D758E", "0697"), "");   // not a multiple of 32
  EXPECT_EQ(DecrypterChaine("6440007E5D9E5137A9675468D0D758EZ", "0697"), "");  // not hexadecimal
  EXPECT_EQ(DecrypterBloc("0697", "6440"), "");
}

TEST(ChaineChiffree, FormeScellee) {
  // MD5 ("Bonjour Corvala!0697"), the length in 10 digits, the block as enciphered by openssl.
  const std::string Scelle = CrypterChaineControlee("Bonjour Corvala!", "0697");
  EXPECT_EQ(Scelle,
            "D744DBDA038858AD6E976EDC56692E97"
            "0000000016"
            "2D84F4B9A3CB38BB0951DEABBF1CFF7E");
  EXPECT_EQ(DecrypterChaineControlee(Scelle, "0697"), "Bonjour Corvala!");
  EXPECT_EQ(DecrypterChaineControlee(ChaineEnHexa(HexaEnChaine(Scelle)), "0697"), "Bonjour Corvala!");

  // Lower case changes the digest as well as the cipher digits, so the digest comparison has to
  // ignore case.
  std::string Minuscules = Scelle;
  for (char& c : Minuscules) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(DecrypterChaineControlee(Minuscules, "0697"), "Bonjour Corvala!");

  struct Cas {
    const char* Nom;
    std::string Scelle;
    const char* Cle;
  };
  // A sealed text holds 32 digits of digest, 10 of length, then the blocks from position 42. A
  // length of 15 still needs one block, so a count of blocks alone would not reveal that change.
  const Cas Refuses[] = {
      {"autre cle", Scelle, "0698"},
      {"42 caracteres", Scelle.substr(0, 42), "0697"},
      {"longueur nulle", Scelle.substr(0, 32) + "0000000000" + Scelle.substr(42), "0697"},
      {"longueur non numerique", Scelle.substr(0, 32) + "00000000x6" + Scelle.substr(42), "0697"},
      {"longueur changee", Scelle.substr(0, 32) + "0000000015" + Scelle.substr(42), "0697"},
      {"empreinte changee", "E" + Scelle.substr(1), "0697"},
      {"chiffre non hexadecimal", Scelle.substr(0, 42) + "ZZ" + Scelle.substr(44), "0697"},
      {"bloc incomplet", Scelle.substr(0, Scelle.size() - 2), "0697"},
  };
  for (const auto& C : Refuses) EXPECT_EQ(DecrypterChaineControlee(C.Scelle, C.Cle), "") << C.Nom;
}

TEST(ChaineChiffree, AllerRetour) {
  // Lengths 15, 16 and 17 lie around the 16-byte block size. The length 9 also counts the
  // literal's terminating zero, so that text ends with a null byte which must come back.
  for (const std::string& Texte :
       {std::string("a"), std::string(15, 'x'), std::string(16, 'y'), std::string(17, 'z'),
        std::string("Lyc\xE9"
                    "e \x80\xFF",
                    9),
        std::string("\0avec\0nuls", 10), std::string(100, '\x7F')}) {
    const std::string Cle = "Cl\xE9";
    // The comparison is cut to the text's size because this form keeps its padding; the sealed
    // form restores the exact length.
    EXPECT_EQ(DecrypterChaine(CrypterChaine(Texte, Cle), Cle).substr(0, Texte.size()), Texte);
    EXPECT_EQ(DecrypterChaineControlee(CrypterChaineControlee(Texte, Cle), Cle), Texte);
  }
}

TEST_F(Chiffrement, BrouillerAllerRetour) {
  for (const std::string& Texte : {std::string("admin:s\xE9"
                                               "cret"),
                                   std::string("a"), std::string(40, 'k')}) {
    const std::string Brouille = BrouillerChaine(Texte, true);
    EXPECT_TRUE(EstHexa(Brouille));
    EXPECT_EQ(Brouille.find(ChaineEnHexa(Texte)), std::string::npos);
    EXPECT_EQ(BrouillerChaine(Brouille, false), Texte);
  }
  // Pinned: the service command line written by one build is read by the next.
  EXPECT_EQ(BrouillerChaine("admin:s\xE9"
                            "cret",
                            true),
            "184509D014463F764A14D3E3B7ABFD47F769206C01DBD5C445C98CBC4AA5DCAC981A152CAEFB7697CB08A2106C523299"
            "0B66AC6B38AE18992A12DAB104C2C8A78CE9EEA545EA1F8558AE81F59383F194");
}

TEST_F(Chiffrement, DebrouillerCeQuiNAPasEteBrouilleDonneVide) {
  const std::string Brouille = BrouillerChaine("admin", true);
  // The cases are texts too short or not hexadecimal, a missing first byte, a missing last block
  // of 32 digits, a changed first byte at unchanged length, and 96 valid digits that are not a
  // scrambled text.
  for (const std::string& Faux :
       {std::string(""), std::string("ABC"), std::string("zz"), Brouille.substr(2),
        Brouille.substr(0, Brouille.size() - 32), "00" + Brouille.substr(2), std::string(96, 'A')})
    EXPECT_EQ(BrouillerChaine(Faux, false), "") << Faux;
}

TEST_F(Chiffrement, LaCleDuBrouillageEstUnReglage) {
  const std::string ParDefaut = BrouillerChaine("admin", true);
  ASSERT_EQ(plateforme::EcrireValeurReglage(plateforme::TypeNiveauReglages::Utilisateur,
                                            CheminReglagesChiffrement, "Cle Brouillage",
                                            plateforme::TypeValeurReglage::Chaine("0123456789ABCDEF0")),
            plateforme::TypeResultatReglage::Reussi);
  const std::string Autre = BrouillerChaine("admin", true);
  EXPECT_NE(Autre, ParDefaut);
  EXPECT_EQ(BrouillerChaine(Autre, false), "admin");
  // A text scrambled under the former key can no longer be read, so changing this setting makes
  // stored texts unusable.
  EXPECT_EQ(BrouillerChaine(ParDefaut, false), "");
  // The machine level comes first.
  ASSERT_EQ(plateforme::EcrireValeurReglage(plateforme::TypeNiveauReglages::Machine,
                                            CheminReglagesChiffrement, "Cle Brouillage",
                                            plateforme::TypeValeurReglage::Chaine("5A3C9E17B40F62D8C")),
            plateforme::TypeResultatReglage::Reussi);
  // The first result comes back although the user value is still set: the machine value hides it
  // and acts here like the default key.
  EXPECT_EQ(BrouillerChaine("admin", true), ParDefaut);
}

// Pinned: every peer seeds and draws the same numbers (starting words and table size of the generator).
TEST(Generateur, SuiteFixeeParLaGraine) {
  TNombreAleatoire::Initialiser("Corvala");
  const uint16_t Attendus[] = {0x33AE, 0xB018, 0x9274, 0xAF79, 0x169F, 0xE4AF};
  for (const uint16_t Attendu : Attendus) EXPECT_EQ(TNombreAleatoire::Suivant(), Attendu);
  TNombreAleatoire::Initialiser("Corvala");
  EXPECT_EQ(TNombreAleatoire::Suivant(), Attendus[0]);
  TNombreAleatoire::Initialiser("Corvalb");
  EXPECT_NE(TNombreAleatoire::Suivant(), Attendus[0]);
}

TEST(Generateur, FluxXor) {
  std::string Donnees = "Bonjour Corvala, 1252: \xE9";
  const std::string Clair = Donnees;
  TZoneEncryption Zone("cle");
  Zone.Crypter(Donnees);
  EXPECT_EQ(ChaineEnHexa(Donnees), "C1A4B97D4E03509C8B47512BF980AF3E9C25DC0F927693BA");
  // XOR undoes itself only with the same numbers, so Crypter has to start again from its key at
  // each call.
  Zone.Crypter(Donnees);
  EXPECT_EQ(Donnees, Clair);

  // Byte 2m takes the low byte and byte 2m + 1 the high byte of the m-th number; the generator
  // then stands where n draws leave it.
  std::string Impair(5, '\0');
  // XOR with zero bytes leaves the generator's numbers themselves in Impair.
  Zone.Crypter(Impair);
  const uint16_t Apres = TNombreAleatoire::Suivant();
  TNombreAleatoire::Initialiser("cle");
  // Five bytes cost five draws although they use only the first three numbers, so the shared
  // generator ends two draws further than the bytes need.
  uint16_t Nombres[5];
  for (uint16_t& n : Nombres) n = TNombreAleatoire::Suivant();
  EXPECT_EQ(Impair, std::string({static_cast<char>(Nombres[0]), static_cast<char>(Nombres[0] >> 8),
                                 static_cast<char>(Nombres[1]), static_cast<char>(Nombres[1] >> 8),
                                 static_cast<char>(Nombres[2])}));
  EXPECT_EQ(TNombreAleatoire::Suivant(), Apres);
}

TEST(Generateur, EncryptionGardeSaCle) {
  const std::string Texte = "ABCDdonnees a cacher";
  const std::string Chiffre = TEncryption::Crypter(Texte, 4);
  EXPECT_EQ(Chiffre.substr(0, 4), "ABCD");
  EXPECT_NE(Chiffre.substr(4), Texte.substr(4));
  // The four leading characters stayed in clear, so the second call finds the same key and undoes
  // the first.
  EXPECT_EQ(TEncryption::Crypter(Chiffre, 4), Texte);
  // A text shorter than the key length comes back unchanged.
  EXPECT_EQ(TEncryption::Crypter("AB", 4), "AB");
}

}  // namespace
