/*
 * Pins the byte layout of the TCP message records. The tests write a record, look at its fields at
 * fixed offsets, and in most cases read it back through the matching reader. Numbers are
 * little-endian, names are a length byte followed by a field of fixed width, and variable data
 * comes last, after its 32-bit size. The readers of variable messages answer false when the
 * lengths disagree. One test stands apart and checks the wording of a refused address.
 */
#include "network/MessagesTcp.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "runtime/Octets.h"
#include "tests/objectdb/ModuleLangueEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_messages_tcp {

namespace {

using Octets = std::vector<uint8_t>;

TEST(MessagesTcp, RequestAtItsOffsets) {
  const Octets Donnees = {0xAA, 0xBB, 0xCC};
  // Two zero bytes, the code at 2, the address at 6 (four bytes, then one), the value at 11 and
  // the data size at 15 make a 19-byte header; three data bytes bring it to 22.
  const Octets P = EcrireRequeteModification({0x80010203u, {7, 2}, -5, Donnees});
  ASSERT_EQ(P.size(), 19u + 3);
  EXPECT_EQ(P[0], 0);
  EXPECT_EQ(P[1], 0);
  EXPECT_EQ(LireLE<uint32_t>(&P[2]), 0x80010203u);
  EXPECT_EQ(LireLE<int32_t>(&P[6]), 7);
  EXPECT_EQ(P[10], 2);
  EXPECT_EQ(LireLE<int32_t>(&P[11]), -5);
  EXPECT_EQ(LireLE<uint32_t>(&P[15]), 3u);
  EXPECT_EQ(Octets(P.begin() + 19, P.end()), Donnees);

  TypeRequeteModification Lue;
  ASSERT_TRUE(LireRequeteModification(P, Lue));
  EXPECT_EQ(Lue.CodeRequete, 0x80010203u);
  EXPECT_EQ(Lue.Valeur, -5);
  EXPECT_EQ(Octets(Lue.Donnees.begin(), Lue.Donnees.end()), Donnees);
  // A data size other than what follows the header.
  Octets Menteuse = P;
  EcrireLE<uint32_t>(&Menteuse[15], 4);
  EXPECT_FALSE(LireRequeteModification(Menteuse, Lue));
  // Added to the 19-byte header in 32 bits, this size would wrap round to 18, so the check has to
  // hold without that overflow.
  EcrireLE<uint32_t>(&Menteuse[15], 0xFFFFFFFFu);
  EXPECT_FALSE(LireRequeteModification(Menteuse, Lue));
}

TEST(MessagesTcp, OrdersAndAnswersCarryShortStringNames) {
  const Octets Donnees = {1, 2};
  const std::string Long(45, 'N');  // cut to 40
  // The name takes 41 bytes whatever its length: the length byte at 7, then 40 characters at 8 to
  // 47. The data size follows at 48 and the data at 52.
  const Octets P = EcrireMessageOrdreReseau({{3, 2}, Long, Donnees});
  ASSERT_EQ(P.size(), 52u + 2);
  EXPECT_EQ(LireLE<int32_t>(&P[2]), 3);
  EXPECT_EQ(P[6], 2);
  EXPECT_EQ(P[7], 40);
  EXPECT_EQ(P[47], 'N');
  EXPECT_EQ(LireLE<uint32_t>(&P[48]), 2u);
  EXPECT_EQ(P[52], 1);
  TypeMessageOrdreReseau Ordre;
  ASSERT_TRUE(LireMessageOrdreReseau(P, Ordre));
  EXPECT_EQ(Ordre.NomOrdre, std::string(40, 'N'));

  // The answer has neither leading bytes nor address, so the name starts at 0, the size is at 41
  // and the data at 45.
  const Octets R = EcrireReponseOrdreReseau("TOrdre", Donnees);
  ASSERT_EQ(R.size(), 45u + 2);
  EXPECT_EQ(R[0], 6);
  EXPECT_EQ(R[1], 'T');
  EXPECT_EQ(R[7], 0);  // unused name bytes are zeros
  EXPECT_EQ(LireLE<uint32_t>(&R[41]), 2u);
  std::string Nom;
  std::span<const uint8_t> Reponse;
  ASSERT_TRUE(LireReponseOrdreReseau(R, Nom, Reponse));
  EXPECT_EQ(Nom, "TOrdre");
  // A length byte above 40 reads as 40, never past the field.
  Octets Abusive = R;
  Abusive[0] = 255;
  ASSERT_TRUE(LireReponseOrdreReseau(Abusive, Nom, Reponse));
  // The name then holds the whole field: "TOrdre" followed by 34 zero characters.
  EXPECT_EQ(Nom.size(), 40u);
}

// A refusal is told in words, its duration only when a peer's figure makes sense.
TEST(MessagesTcp, RefusDAdresseEnMots) {
  const TModuleLangueEssai Langue(
      "<chaine cle=\"MessagesTcpAdresseBlacklistee\">noire</chaine>"
      "<chaine cle=\"MessagesTcpAdresseBlacklisteePendant\">noire %d s</chaine>"
      "<chaine cle=\"MessagesTcpAdresseInterdite\">interdite</chaine>");
  // Durations are in days, so 57.0 / 86400 is told as 57 s. A negative, huge or NaN figure falls
  // back to the text without duration; NaN fails ordinary comparisons and 1e300 days would not fit
  // an integer. Modes that do not refuse an address give an empty text.
  const struct {
    uint8_t Mode;
    double Duree;
    const char* Texte;
  } Cas[] = {
      {MDA_AdresseIpBlacklistee, 57.0 / 86400, "noire 57 s"},
      {MDA_AdresseIpBlacklistee, -1, "noire"},
      {MDA_AdresseIpBlacklistee, 1e300, "noire"},
      {MDA_AdresseIpBlacklistee, std::numeric_limits<double>::quiet_NaN(), "noire"},
      {MDA_AdresseIpInterdite, 0, "interdite"},
      {MDA_ArretFonctionServeur, 1, ""},
      {200, 1, ""},
  };
  for (const auto& C : Cas) EXPECT_EQ(TexteRefusAdresse(C.Mode, C.Duree), C.Texte) << int(C.Mode) << " " << C.Duree;
}

TEST(MessagesTcp, FixedRecords) {
  // The buffer is left uninitialised, so the zeros expected in bytes 1 to 7 must come from the
  // writer, which aligns the double at 8.
  uint8_t D[TailleDeconnexion];
  EcrireDeconnexion({MDA_AdresseIpBlacklistee, 0.5}, D);
  EXPECT_EQ(D[0], 7);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(D[i], 0);
  EXPECT_EQ(LireDoubleLE(&D[8]), 0.5);
  EXPECT_EQ(LireDeconnexion(D).Cause, MDA_AdresseIpBlacklistee);

  uint8_t M[TailleMessageStr];
  EcrireMessageStr({4, 45000.25, "Bonjour", 99}, M);
  // The text has its length at 24 and its characters from 25; the 255 bytes of its field end just
  // before the integer at 280.
  EXPECT_EQ(M[0], 4);
  EXPECT_EQ(LireDoubleLE(&M[16]), 45000.25);
  EXPECT_EQ(M[24], 7);
  EXPECT_EQ(M[25], 'B');
  EXPECT_EQ(LireLE<int32_t>(&M[280]), 99);
  EXPECT_EQ(LireLE<int32_t>(&M[284]), 0);
  EXPECT_EQ(LireMessageStr(M).Texte, "Bonjour");

  uint8_t E[TailleModeExclusifModifie];
  EcrireModeExclusifModifie({GP_Client, true, true, 9, 1234, "poste 12"}, E);
  EXPECT_EQ(E[0], GP_Client);
  EXPECT_EQ(E[1], 1);
  EXPECT_EQ(E[2], 1);
  EXPECT_EQ(E[3], 9);
  EXPECT_EQ(LireLE<int32_t>(&E[4]), 1234);
  EXPECT_EQ(E[8], 8);
  EXPECT_EQ(E[9], 'p');
  EXPECT_EQ(E[209], 0);
  EXPECT_EQ(LireModeExclusifModifie(E).InfosDemandeur, "poste 12");
}

TEST(MessagesTcp, StreamMessagesHaveTheirSizes) {
  struct Cas {
    uint32_t Code;
    size_t Taille;
  };
  const Cas Table[] = {{CM_DEMANDER_STREAM, 1},         {CM_STREAM_PRET, 8},      {CM_STREAM_REFUSE, 8},
                       {CM_DEMANDER_STREAM_SUIVANT, 12}, {CM_ENVOYER_STREAM, 4108}, {CM_STREAM_BIEN_RECU, 1}};
  for (const Cas& C : Table) {
    TypeTransfertStream T;
    T.Genre = StreamInfosUtilisateur;
    const Octets P = EcrireTransfertStream(C.Code, T);
    EXPECT_EQ(P.size(), C.Taille) << C.Code;
    EXPECT_EQ(P[0], StreamInfosUtilisateur);
    // The table of message codes states the same sizes, so a change of layout has to be made in
    // both places.
    EXPECT_EQ(C.Taille, TrouverCodeMessage(C.Code)->TailleMin);
    TypeTransfertStream Lu;
    EXPECT_TRUE(LireTransfertStream(C.Code, P, Lu));
    // The length must match exactly: a single byte too many is refused.
    EXPECT_FALSE(LireTransfertStream(C.Code, Octets(C.Taille + 1), Lu));
  }
  TypeTransfertStream T;
  T.Position = 8192;
  T.Nombre = 4096;
  const Octets Suivant = EcrireTransfertStream(CM_DEMANDER_STREAM_SUIVANT, T);
  EXPECT_EQ(LireLE<uint32_t>(&Suivant[4]), 8192u);
  EXPECT_EQ(LireLE<uint32_t>(&Suivant[8]), 4096u);
  const Octets Bloc(5000, 0x5A);
  T.Bloc = Bloc;
  // Of the 5000 bytes offered, 4096 are sent and the count written says so. Byte 4095 of the block
  // is the last one copied, and the zero just after it shows that the other 904 did not spill
  // over.
  T.Nombre = 5000;  // never more than a block
  const Octets Envoi = EcrireTransfertStream(CM_ENVOYER_STREAM, T);
  EXPECT_EQ(LireLE<uint32_t>(&Envoi[4]), 4096u);
  EXPECT_EQ(Envoi[8 + 4095], 0x5A);
  EXPECT_EQ(Envoi[8 + 4096], 0);
}

}  // namespace

}  // namespace essai_messages_tcp
