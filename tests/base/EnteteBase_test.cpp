/*
 * Checks the encoder and decoder of a base's header against each other, working from the header
 * that EnteteEssai builds. Some tests look at the encoded bytes directly. The others encode,
 * sometimes change the record beforehand or patch the bytes afterwards, then decode and look at
 * Motif, which is 0 on success, at Raison and at the resulting Entete. Patches go through fixed
 * offsets, so they rely on the layout of the fixture, whose day has 20 places. Each test or loop
 * turn encodes afresh, so damage never carries over from one case to the next.
 */
#include "base/EnteteBase.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/Octets.h"
#include "tests/base/EnteteEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_entete_base {

namespace {

using essai_entete::EnteteEssai;

// The offset of the first byte after the hour labels of a 20-place day.
constexpr size_t DecalageCompteurs = DecalageLibelles + 20 * 2 * TailleLibelleEntete;
// Field 13's length: after the counters and field 12.
constexpr size_t DecalageLongueurHTML = DecalageCompteurs + 168 + 1;

TEST(EnteteBase, LesOctetsEcritsPortentLaVersionLeBuildEtLaMarqueDeFin) {
  const std::vector<uint8_t> O = EncoderEnteteBase(EnteteEssai());
  // A guard for the indexing below: the furthest reach back from the end is 52 bytes, and on a
  // shorter buffer the unsigned subtractions would wrap.
  ASSERT_GT(O.size(), 64u);
  // Three little-endian 16-bit words: 5, 0 and 6.
  EXPECT_EQ(std::vector<uint8_t>(O.begin(), O.begin() + 6), (std::vector<uint8_t>{5, 0, 0, 0, 6, 0}));
  EXPECT_EQ(O[22], 1);
  EXPECT_EQ(O[23], 0);
  EXPECT_EQ(std::vector<uint8_t>(O.end() - 8, O.end()), std::vector<uint8_t>(MarqueFinEntete.begin(), MarqueFinEntete.end()));
  // The reserved field 21: 17 zero bytes between the sites block and field 22.
  const size_t Fin21 = O.size() - 8 - 1 - (4 + 7 + 1 + 1 + 8 + 4) - 1;
  // The position is counted from the end because the texts earlier in the header vary in length.
  // Marker 8, last field 1, the block before it 25 and field 22 1 make 35, so Fin21 is size - 35
  // and the loop covers size - 52 to size - 36.
  for (size_t i = Fin21 - 17; i < Fin21; ++i) EXPECT_EQ(O[i], 0) << i;
  EXPECT_EQ(O[Fin21], 1);  // LienSelonAutresClasses
  // The version written is 5.0.6 whatever the record says.
  TypeEnteteBase Ancien = EnteteEssai();
  Ancien.Version = {4, 0, 1, 0};
  // Comparing the whole buffer also shows that the record's version influences no other byte.
  EXPECT_EQ(EncoderEnteteBase(Ancien), O);
}

TEST(EnteteBase, ChaqueChampRelitCeQuiAEteEcrit) {
  const TypeEnteteBase E = EnteteEssai();
  const TypeDecodageEntete R = DecoderEnteteBase(EncoderEnteteBase(E));
  ASSERT_EQ(R.Motif, 0) << R.Raison;
  EXPECT_FALSE(R.BaseAConvertir);
  // Whole equality needs a fixture free of values that decoding corrects, such as a path with
  // outer spaces or a zero backup frequency.
  EXPECT_TRUE(R.Entete == E);
  // Field by field for a readable failure where the whole differs.
  EXPECT_EQ(R.Entete.Libelles, E.Libelles);
  EXPECT_EQ(R.Entete.Compteurs, E.Compteurs);
  EXPECT_EQ(R.Entete.Sauvegarde, E.Sauvegarde);
  EXPECT_EQ(R.Entete.Archivage, E.Archivage);
  EXPECT_EQ(R.Entete.Export, E.Export);
  EXPECT_EQ(R.Entete.Sites, E.Sites);
  // The word +42 is always written 0: the flag it holds is not kept, and reads back as the default.
  TypeEnteteBase SansRemise = E;
  SansRemise.RemiseAZeroEffectifsCours = 0;
  const std::vector<uint8_t> O = EncoderEnteteBase(SansRemise);
  EXPECT_EQ(LireLE<uint16_t>(O.data() + DecalageRemiseAZero), 0);
  // With the flag forced to 0 the bytes are identical to the fixture's, so its value leaves no
  // mark elsewhere in the header either.
  EXPECT_EQ(O, EncoderEnteteBase(E));
}

// Out-of-range or untidy values are not refused but come back repaired, with Motif 0. Each case
// passes through both encoder and decoder, so it pins the value that returns. Place 30 lies past a
// 20-place day and returns as 10; 0x7F loses bit 0 and returns as 0x7E; a label's leading space
// becomes a zero, whereas paths are trimmed.
TEST(EnteteBase, LesValeursCorrigeesALaLecture) {
  struct Cas {
    const char* Nom;
    std::function<void(TypeEnteteBase&)> Ecrire;
    std::function<void(const TypeEnteteBase&)> Verifier;
  };
  const Cas Tous[] = {
      {"demi-journ\xE9" "e au-del\xE0 du jour", [](TypeEnteteBase& E) { E.PlaceDemiJournee = 30; },
       [](const TypeEnteteBase& E) { EXPECT_EQ(E.PlaceDemiJournee, 10); }},
      {"fr\xE9quence nulle", [](TypeEnteteBase& E) { E.Sauvegarde.FrequenceHeures = 0; },
       [](const TypeEnteteBase& E) { EXPECT_EQ(E.Sauvegarde.FrequenceHeures, 1); }},
      {"dossiers entour\xE9s d'espaces",
       [](TypeEnteteBase& E) {
         E.Sauvegarde.Repertoire = "  /s ";
         E.Archivage.Repertoire = " /a";
         E.FichierHTML = "   ";
       },
       [](const TypeEnteteBase& E) {
         EXPECT_EQ(E.Sauvegarde.Repertoire, "/s");
         EXPECT_EQ(E.Archivage.Repertoire, "/a");
         EXPECT_EQ(E.FichierHTML, "");
       }},
      {"libell\xE9 commen\xE7" "ant par une espace", [](TypeEnteteBase& E) { E.Libelles[1][3].Texte = " 9h"; },
       [](const TypeEnteteBase& E) { EXPECT_EQ(E.Libelles[1][3].Texte, "09h"); }},
      {"jour 0 des jours ouvr\xE9s", [](TypeEnteteBase& E) { E.JoursOuvres = 0x7F; },
       [](const TypeEnteteBase& E) { EXPECT_EQ(E.JoursOuvres, 0x7E); }},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    TypeEnteteBase E = EnteteEssai();
    C.Ecrire(E);
    const TypeDecodageEntete R = DecoderEnteteBase(EncoderEnteteBase(E));
    // A fatal assertion leaves the whole test, so the cases after a refused one do not run.
    ASSERT_EQ(R.Motif, 0) << R.Raison;
    C.Verifier(R.Entete);
  }
}

TEST(EnteteBase, LeChampReserveEstIgnoreALaLecture) {
  std::vector<uint8_t> O = EncoderEnteteBase(EnteteEssai());
  const size_t Fin21 = O.size() - 8 - 1 - (4 + 7 + 1 + 1 + 8 + 4) - 1;
  O[Fin21 - 17] = 0xAB;                       // the byte
  // Bytes Fin21 - 16 to Fin21 - 13 stay zero; the bytes overwritten are the first one and the last
  // twelve of the seventeen.
  for (size_t i = Fin21 - 12; i < Fin21; ++i) O[i] = 0xCD;  // the four and eight bytes
  const TypeDecodageEntete R = DecoderEnteteBase(O);
  ASSERT_EQ(R.Motif, 0) << R.Raison;
  // Equality of the whole record also proves that the fields after the reserved one are still read
  // from their right place.
  EXPECT_TRUE(R.Entete == EnteteEssai());
}

TEST(EnteteBase, LesVersionsRefuseesEtLeFichierVide) {
  struct Cas {
    uint16_t Majeur, Mineur, Release;
    uint8_t Motif;
  };
  // Major counts before minor and minor before release: 4.0.99 is older than 5.0.6 despite its
  // larger release, and 5.1.0 is newer despite its smaller one.
  const Cas Tous[] = {
      {5, 0, 7, MotifVersionRecente}, {5, 1, 0, MotifVersionRecente}, {6, 0, 0, MotifVersionRecente},
      {1, 2, 0, MotifPremiereGeneration}, {5, 0, 5, 0}, {4, 0, 99, 0}, {5, 0, 6, 0},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(std::to_string(C.Majeur) + "." + std::to_string(C.Mineur) + "." + std::to_string(C.Release));
    std::vector<uint8_t> O = EncoderEnteteBase(EnteteEssai());
    // The version has to be patched into the bytes, since the encoder ignores the one in the
    // record.
    EcrireLE<uint16_t>(O.data() + DecalageMajeur, C.Majeur);
    EcrireLE<uint16_t>(O.data() + DecalageMineur, C.Mineur);
    EcrireLE<uint16_t>(O.data() + DecalageRelease, C.Release);
    const TypeDecodageEntete R = DecoderEnteteBase(O);
    EXPECT_EQ(R.Motif, C.Motif);
    // An older base is read, and converted.
    if (C.Motif == 0) {
      // Testing the release alone is enough for these rows, because 5.0.6 is the one accepted
      // version whose release is 6. An accepted row such as 4.0.6 would need the full version
      // compared.
      EXPECT_EQ(R.BaseAConvertir, C.Release != 6);
    }
  }
  // No bytes at all has its own motive, distinct from the one a header cut short receives.
  EXPECT_EQ(DecoderEnteteBase({}).Motif, MotifEnteteVide);
}

TEST(EnteteBase, UnEnteteEndommageEstRefuseEnNommantLeChamp) {
  struct Cas {
    const char* Nom;
    std::function<void(std::vector<uint8_t>&)> Abimer;
    const char* Champ;
  };
  // The returned closure captures by copy, as it runs long after the helper's parameters are gone.
  auto Mot = [](size_t Decalage, int16_t Valeur) {
    return [=](std::vector<uint8_t>& O) { EcrireLE<int16_t>(O.data() + Decalage, Valeur); };
  };
  auto Double = [](size_t Decalage, double Valeur) {
    return [=](std::vector<uint8_t>& O) { EcrireDoubleLE(O.data() + Decalage, Valeur); };
  };
  // The grid cases start from 10 hours of 2 places. A working-days word of 1 holds just bit 0,
  // which reading drops, so no day remains.
  const Cas Tous[] = {
      {"0 heure par jour", Mot(DecalageHeuresParJour, 0), "grille"},
      {"heures n\xE9gatives", Mot(DecalageHeuresParJour, -10), "grille"},
      {"3 pas par heure", Mot(DecalagePlacesParJour, 30), "grille"},
      {"places qui ne sont pas heures \xD7 pas", Mot(DecalagePlacesParJour, 21), "grille"},
      {"plus de 145 places",
       [](std::vector<uint8_t>& O) {
         // Both words change together so that 150 remains a multiple of 25, leaving the number of
         // places as the fault.
         EcrireLE<int16_t>(O.data() + DecalagePlacesParJour, 150);
         EcrireLE<int16_t>(O.data() + DecalageHeuresParJour, 25);
       },
       "grille"},
      {"0 jour", Mot(DecalageJours, 0), "grille"},
      {"8 jours", Mot(DecalageJours, 8), "grille"},
      {"aucun jour ouvr\xE9", Mot(DecalageJoursOuvres, 1), "grille"},
      {"date qui n'est pas un nombre", Double(DecalagePremiereDate, std::numeric_limits<double>::quiet_NaN()),
       "PremiereDate"},
      {"date infinie", Double(DecalagePremiereDate + 15, std::numeric_limits<double>::infinity()),
       "BlocVerification"},
      // Days are counted from dates: past the years 1 to 9999 they would be clamped, another date.
      {"date apr\xE8s 9999", Double(DecalagePremiereDate, JourDateMax + 1.0), "PremiereDate"},
      {"date avant l'an 1", Double(DecalagePremiereDate + 15, JourDateMin - 1.5), "BlocVerification"},
      {"libell\xE9 de 7 caract\xE8res", [](std::vector<uint8_t>& O) { O[DecalageLibelles + 9] = 7; }, "LibellesHeures"},
      {"longueur de texte n\xE9gative",
       [](std::vector<uint8_t>& O) { EcrireLE<int32_t>(O.data() + DecalageLongueurHTML, -1); }, "FichierHTML"},
      {"texte au-del\xE0 du fichier",
       [](std::vector<uint8_t>& O) { EcrireLE<int32_t>(O.data() + DecalageLongueurHTML, 100000); }, "FichierHTML"},
      {"texte de plus de 32 Kio",
       [](std::vector<uint8_t>& O) {
         const int32_t Longueur = LongueurMaximaleChaineEntete + 1;
         // The old length must be read before the next statement overwrites it.
         const int32_t Avant = LireLE<int32_t>(O.data() + DecalageLongueurHTML);
         EcrireLE<int32_t>(O.data() + DecalageLongueurHTML, Longueur);
         // The text is really lengthened, so it fits in the file and the refusal comes from the
         // length limit, unlike the 100000 case, which runs past the end.
         O.insert(O.begin() + static_cast<long>(DecalageLongueurHTML + 4), static_cast<size_t>(Longueur - Avant), 'x');
       },
       "FichierHTML"},
      {"fichier coup\xE9 dans le dernier champ", [](std::vector<uint8_t>& O) { O.resize(O.size() - 9); },
       "ActivationModulesEtCursus"},
      {"fichier coup\xE9 dans le bloc fixe", [](std::vector<uint8_t>& O) { O.resize(40); }, "bloc fixe"},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    std::vector<uint8_t> O = EncoderEnteteBase(EnteteEssai());
    C.Abimer(O);
    const TypeDecodageEntete R = DecoderEnteteBase(O);
    EXPECT_EQ(R.Motif, MotifEnteteInvalide);
    // The space after the name makes the match cover the whole field name and not just the start
    // of a longer one.
    EXPECT_NE(R.Raison.find(std::string("champ ") + C.Champ + " "), std::string::npos) << R.Raison;
    EXPECT_NE(R.Raison.find("octet"), std::string::npos) << R.Raison;
  }
  // The end marker is never read: a header cut right after field 24 is whole.
  std::vector<uint8_t> O = EncoderEnteteBase(EnteteEssai());
  // Removing 8 bytes takes exactly the marker; the case above that removes 9 also loses the last
  // field's byte and is refused.
  O.resize(O.size() - 8);
  EXPECT_EQ(DecoderEnteteBase(O).Motif, 0);
}

}  // namespace

}  // namespace essai_entete_base
