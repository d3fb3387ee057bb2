// Headers of every stored layout, written by the fixture writer, through the header's decoder.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/EnteteBase.h"
#include "tests/base/EntetesAnciennes.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_entetes_anciennes {

namespace {

using namespace entetes_anciennes;

// Entry of a stored counter block -> slot of the current array.
std::vector<std::pair<int, int>> Correspondance(int Entrees) {
  // Each table lists pairs "entry:slot", the place of a counter in the stored block and then its
  // place in the current array. With 25 entries, 5:8 means that stored entry 5, written as 5005,
  // must end in slot 8. An entry left out of its table, such as 4 here, has no current slot and
  // its value must appear nowhere.
  const char* Texte = "";
  switch (Entrees) {
    case 25:
      Texte = "0:0 1:1 2:2 3:3 5:8 6:9 7:10 8:11 9:12 10:13 11:14 12:17 13:18 14:19 15:20 16:26 17:25 18:27 "
              "19:28 20:29 21:30 22:32 23:33 24:35";
      break;
    // Two entries, 4 and 16, are left out, so 27 pairs serve a block of 29.
    case 29:
      Texte = "0:0 1:1 2:2 3:3 5:8 6:9 7:10 8:11 9:12 10:13 11:14 12:17 13:18 14:19 15:20 17:26 18:23 19:24 "
              "20:25 21:27 22:28 23:29 24:30 25:32 26:33 27:34 28:35";
      break;
    case 35:
      Texte = "0:0 1:1 2:2 3:3 4:5 5:6 6:7 8:8 9:9 10:10 11:11 12:12 13:13 14:14 15:17 16:18 17:19 18:20 19:22 "
              "20:23 21:24 22:25 23:26 24:27 25:28 26:29 27:30 28:32 29:33 30:34 31:35 32:36 33:37 34:38";
      break;
    // One counter more than the block of 35, at entry 4, moves the later entries up by one: 34:38
    // becomes 35:38, and the entry left out goes from 7 to 8.
    case 36:
      Texte = "0:0 1:1 2:2 3:3 4:4 5:5 6:6 7:7 9:8 10:9 11:10 12:11 13:12 14:13 15:14 16:17 17:18 18:19 19:20 "
              "20:22 21:23 22:24 23:25 24:26 25:27 26:28 27:29 28:30 29:32 30:33 31:34 32:35 33:36 34:37 35:38";
      break;
  }
  std::vector<std::pair<int, int>> R;
  std::istringstream Flux(Texte);
  for (std::string Paire; Flux >> Paire;) {
    const size_t Deux = Paire.find(':');
    R.emplace_back(std::stoi(Paire.substr(0, Deux)), std::stoi(Paire.substr(Deux + 1)));
  }
  // The current layout stores its 42 counters in slot order, so entry and slot are equal.
  if (Entrees == 42)
    for (int e = 0; e < 42; ++e) R.emplace_back(e, e);
  return R;
}

// One set of values is written in each layout, and the decoded header is compared with what that
// version stores. Where it does not store a field, the reader's own default is expected. Many
// fixture values differ from that default (3600 against 3500), so a gate set one version off
// shows.
TEST(EntetesAnciens, ChaqueDispositionEstLueAvecLesValeursDeSaVersion) {
  struct Cas {
    TypeVersionAncienne V;
    // 126 is 0x7E, days 1 to 6 with bit d for day d. From 3.0.0 to 4.0.98 it comes from the stored
    // 0x3F, whose bit d - 1 stands for day d, moved left by one. Before 3.0.0 no days are stored
    // and 126 is still expected.
    uint8_t JoursOuvres;
    int32_t Apport;
    TypeDomaineHebdomadaire Verrouillage;
    int Compteurs;           // entries of the stored block; its table count is one less (42: all)
    bool LibellesDe7;        // labels without their flags
    bool Sauvegarde, Sites;  // read (else left to the open base's defaults)
  };
  // Before 2.0.77 no lock is stored. Weeks 1 to 4 come from the locking date 45537 + 7 * 4 + 3,
  // and weeks 10 and 11 from bits 2 and 3 of the second domain byte, that is bits 8 + 2 and 8 + 3.
  const TypeDomaineHebdomadaire Aucune, Quatre = TypeDomaineHebdomadaire::Semaines(1, 4),
                                        DixOnze = TypeDomaineHebdomadaire::Semaines(10, 11);
  // The rows are the versions of VersionsAnciennes(), which the cutting test goes through; a new
  // layout needs an entry in both. The 40000 of 2.0.86 does not fit in a signed 16-bit word, so it
  // shows whether the word is read as unsigned.
  const Cas Tous[] = {
      {{2, 0, 50}, 126, 1500, Aucune, 0, true, false, false},
      {{2, 0, 77}, 126, 1500, Quatre, 0, true, false, false},
      {{2, 0, 86}, 126, 40000, Quatre, 0, true, false, false},
      {{2, 0, 91}, 126, 1800, Quatre, 0, true, false, false},
      {{2, 0, 93}, 126, 1800, DixOnze, 0, true, false, false},
      {{2, 0, 94}, 126, 1800, DixOnze, 0, true, false, false},
      {{2, 0, 96}, 126, 1800, DixOnze, 0, true, false, false},
      {{2, 0, 98}, 126, 1800, DixOnze, 0, true, false, false},
      {{2, 0, 104}, 126, 1800, DixOnze, 0, true, false, false},
      {{2, 0, 108}, 126, 1800, DixOnze, 0, true, false, false},
      {{3, 0, 0}, 126, 1800, DixOnze, 25, false, false, false},
      {{3, 0, 5}, 126, 1800, DixOnze, 25, false, false, false},
      {{3, 0, 7}, 126, 1800, DixOnze, 25, false, false, false},
      {{3, 0, 13}, 126, 1800, DixOnze, 25, false, false, false},
      {{3, 0, 31}, 126, 1800, DixOnze, 25, false, true, false},
      {{3, 1, 0}, 126, 1800, DixOnze, 25, false, true, false},
      {{3, 1, 1}, 126, 1800, DixOnze, 25, false, true, false},
      {{3, 1, 2}, 126, 1800, DixOnze, 25, false, true, false},
      {{3, 1, 4}, 126, 1800, DixOnze, 25, false, true, false},
      {{3, 1, 6}, 126, 1800, DixOnze, 25, false, true, false},
      {{3, 1, 7}, 126, 1800, DixOnze, 29, false, true, false},
      {{3, 1, 99}, 126, 1800, DixOnze, 35, false, true, false},
      {{4, 0, 3}, 126, 1800, DixOnze, 35, false, true, false},
      {{4, 0, 5}, 126, 1800, DixOnze, 35, false, true, false},
      {{4, 0, 6}, 126, 1800, DixOnze, 36, false, true, false},
      {{4, 0, 7}, 126, 1800, DixOnze, 36, false, true, false},
      {{4, 0, 12}, 126, 1800, DixOnze, 36, false, true, false},
      {{4, 0, 98}, 126, 1800, DixOnze, 36, false, true, false},
      {{4, 0, 99}, 0x3E, 1800, DixOnze, 42, false, true, true},
      {{5, 0, 4}, 0x3E, 1800, DixOnze, 42, false, true, true},
      {{5, 0, 5}, 0x3E, 1800, DixOnze, 42, false, true, true},
      {{5, 0, 6}, 0x3E, 1800, DixOnze, 42, false, true, true},
  };
  const TypeValeursAnciennes S;
  for (const Cas& C : Tous) {
    const TypeVersionAncienne& V = C.V;
    SCOPED_TRACE(V.Texte());
    const TypeDecodageEntete R = DecoderEnteteBase(EcrireEnteteAncien(V, S));
    ASSERT_EQ(R.Motif, 0) << R.Raison;
    const TypeEnteteBase& E = R.Entete;
    EXPECT_EQ(R.BaseAConvertir, !V.AuMoins(5, 0, 6));
    // The build number is stored from 3.1.1 on; older headers must give 0.
    EXPECT_EQ(E.Version, (TypeVersionEntete{V.Majeur, V.Mineur, V.Release, V.AuMoins(3, 1, 1) ? 7u : 0u}));
    EXPECT_EQ(E.NombrePlacesParJour, 20);
    EXPECT_EQ(E.NombreJours, 5);
    // 20 places over 10 hours make 2 steps an hour.
    EXPECT_EQ(R.PasParHeureStockes, 2);
    EXPECT_EQ(E.JoursOuvres, C.JoursOuvres);
    // Teacher contributions and workload.
    EXPECT_EQ(E.ApportProfesseurParDefaut, C.Apport);
    EXPECT_EQ(E.ApportProfesseurAnnuel, !V.AuMoins(2, 0, 86));
    EXPECT_EQ(E.NbMoisProfesseurParDefaut, V.AuMoins(2, 0, 104) ? 10 : 12);
    EXPECT_EQ(E.SeuilHSSProfesseur, V.AuMoins(2, 0, 94) ? 3600 : 3500);
    EXPECT_EQ(E.SeuilHSAProfesseur, V.AuMoins(2, 0, 96) ? 143600 : 143500);
    EXPECT_EQ(E.CycleT1Professeur, V.AuMoins(2, 0, 96) ? 4 : 3);
    EXPECT_EQ(E.T3MinHSProfesseur, V.AuMoins(2, 0, 98) ? 18500 : 18450);
    const bool Statuts = !V.AuMoins(3, 1, 6);
    // The first value is stored from 2.0.108 to 3.1.5, the second in each version before 3.1.6. So
    // 2.0.50 gives {0, 222}, 3.0.0 gives {111, 222} and 3.1.6 gives {0, 0}.
    EXPECT_EQ(R.ValeursStatuts, (std::array<int32_t, 2>{Statuts && V.AuMoins(2, 0, 108) ? 111 : 0, Statuts ? 222 : 0}));
    // The block's other words.
    EXPECT_EQ(E.EspacementMinimumProfesseur, V.AuMoins(3, 0, 5) ? 3 : 0);
    EXPECT_EQ(E.DebutDemiPension, V.AuMoins(3, 0, 0) ? 7 : 0);
    // The word is stored inverted: the 1 written from 3.0.0 on must read back as 0.
    EXPECT_EQ(E.RemiseAZeroEffectifsCours, V.AuMoins(3, 0, 0) ? 0 : 1);
    EXPECT_EQ(E.PreferenceDemiJournee, V.AuMoins(3, 0, 0) ? 0 : 1);
    EXPECT_EQ(E.GestionParEleves, V.AuMoins(3, 1, 99) ? 1 : 0);
    EXPECT_EQ(E.GestionEffectif, V.AuMoins(4, 0, 3) ? 0 : 1);
    EXPECT_EQ(E.PremiereDate, 45537);
    EXPECT_EQ(E.DomaineVerrouillage, C.Verrouillage);
    EXPECT_EQ(E.DateDerniereReparation, V.AuMoins(3, 1, 1) ? 45601.25 : 0);
    EXPECT_EQ(E.NombreDefautsRessources, V.AuMoins(3, 1, 1) ? 2 : 0);
    // Labels: a space first becomes "0"; 7-byte labels get their flags by rule.
    ASSERT_EQ(E.Libelles[0].size(), 20u);
    EXPECT_EQ(E.Libelles[0][1].Texte, "08h30");
    // The end of place 19 is 20 half hours after 08h00.
    EXPECT_EQ(E.Libelles[1][19].Texte, "18h00");
    // Both ends of the day, each with an even and an odd place, cover the rules for whole hours
    // and for the last place.
    for (const int p : {0, 1, 18, 19}) {
      SCOPED_TRACE(p);
      const bool Heure = p % 2 == 0;
      if (C.LibellesDe7) {
        // The text is compared with itself, so only the two flags are tested here.
        EXPECT_EQ(E.Libelles[0][p], (TypeLibelleEntete{E.Libelles[0][p].Texte, Heure, Heure}));
        // Without stored flags, only the end of the last place is marked.
        EXPECT_EQ(E.Libelles[1][p].Ecran, p == 19);
        EXPECT_EQ(E.Libelles[1][p].Impression, p == 19);
      } else {
        // The writer marks starts for the screen only and ends for print only, so swapped flags or
        // swapped series would show.
        EXPECT_EQ(E.Libelles[0][p].Ecran, Heure);
        EXPECT_EQ(E.Libelles[0][p].Impression, 0);
        EXPECT_EQ(E.Libelles[1][p].Ecran, 0);
        EXPECT_EQ(E.Libelles[1][p].Impression, !Heure);
      }
    }
    // Counters slot by slot, and the number of tables they cover.
    std::array<uint32_t, 42> Attendus{};
    // Slots that no entry reaches stay at 0 in the expected array, so a counter put in the wrong
    // place fails twice, at its own slot and at the one it took.
    for (const auto& [Entree, Case] : Correspondance(C.Compteurs)) Attendus[static_cast<size_t>(Case)] = CompteurAncien(Entree);
    EXPECT_EQ(E.Compteurs, Attendus);
    EXPECT_EQ(R.NombreTablesComptees, C.Compteurs == 0 ? 0 : C.Compteurs == 42 ? 42 : C.Compteurs - 1);
    // Fields 12 to 24.
    EXPECT_EQ(E.GenresRessourcesDemiPension, V.AuMoins(3, 0, 5) ? 13 : 29);
    // The stored name has a space at each end, which the reader must remove.
    EXPECT_EQ(E.FichierHTML, V.AuMoins(3, 0, 7) ? "page.htm" : "");
    EXPECT_EQ(E.DomaineModifieRessAutorise, V.AuMoins(4, 0, 12) ? 0 : 1);
    EXPECT_EQ(E.NomEtablissement, V.AuMoins(3, 0, 13) ? S.NomEtablissement : "");
    EXPECT_EQ(R.SauvegardeAbsente, !C.Sauvegarde);
    if (C.Sauvegarde) {
      // The frequency is written as 0 and must come back as 1; the folder " /s " loses its outer
      // spaces.
      EXPECT_EQ(E.Sauvegarde, (TypeParametresSauvegarde{true, 1, "/s", 45602.75}));
      EXPECT_EQ(E.Archivage, (TypeParametresArchivage{true, 0.25, 9, "/a", 45603.25}));
    }
    EXPECT_EQ(E.ConserverTrace, V.AuMoins(4, 0, 5) ? 1 : 0);
    EXPECT_EQ(E.JoursConservationJournal, V.AuMoins(4, 0, 5) ? 9 : 5);
    EXPECT_EQ(R.SitesAbsents, !C.Sites);
    EXPECT_EQ(E.Sites[0], C.Sites ? 2 : 0);
    EXPECT_EQ(E.LienSelonAutresClasses, C.Sites ? 1 : 0);
    EXPECT_EQ(E.Export.Dossier, V.AuMoins(5, 0, 4) ? "/exp" : "");
    EXPECT_EQ(E.Export.NombreHeures, V.AuMoins(5, 0, 4) ? 6 : 12);
    EXPECT_EQ(E.ActivationModulesEtCursus, V.AuMoins(5, 0, 6) ? 1 : 0);
  }
}

// Each header cut anywhere before its last field stops cleanly with reason 5, naming where.
TEST(EntetesAnciens, UnEnteteCoupeEstRefuseOuQuIlSoitCoupe) {
  for (const TypeVersionAncienne& V : VersionsAnciennes()) {
    SCOPED_TRACE(V.Texte());
    const std::vector<uint8_t> Entier = EcrireEnteteAncien(V);
    // The whole header must decode first, otherwise the refusals below would prove nothing about
    // the cut.
    ASSERT_EQ(DecoderEnteteBase(Entier).Motif, 0);
    // The end marker, written from 4.0.99 on, is never read.
    const size_t Utile = Entier.size() - (V.AuMoins(4, 0, 99) ? 8 : 0);
    for (size_t Taille = 1; Taille < Utile; ++Taille) {
      // The span is a view on the first bytes of the whole header, so no copy is made for each
      // length.
      const TypeDecodageEntete R = DecoderEnteteBase(std::span(Entier.data(), Taille));
      ASSERT_EQ(R.Motif, MotifEnteteInvalide) << Taille;
      ASSERT_NE(R.Raison.find("champ "), std::string::npos) << R.Raison;
    }
  }
}

// The sized parts of the obsolete blocks are checked before use.
TEST(EntetesAnciens, LesTaillesDesBlocsObsoletesSontVerifiees) {
  struct Cas {
    const char* Nom;
    int32_t Nombre, Taille;  // the closing list
    int32_t PremierBloc;     // the first sized block
  };
  // Each case spoils one part and leaves the other as written: 2 records of 8 bytes for the list,
  // 3 for the first block. 0x10000 times 0x10000 is 2 to the power 32, which would wrap to 0 in 32
  // bits and pass for an empty list.
  const Cas Tous[] = {
      {"nombre n\xE9gatif", -1, 8, 3},
      {"taille n\xE9gative", 2, -8, 3},
      {"liste au-del\xE0 du fichier", 1 << 20, 8, 3},
      {"produit qui d\xE9" "borde 32 bits", 0x10000, 0x10000, 3},
      {"bloc de taille n\xE9gative", 2, 8, -3},
      {"bloc au-del\xE0 du fichier", 2, 8, 1 << 24},
  };
  // This version writes all the obsolete blocks, those added in 3.1.4 and 3.1.6 included, and
  // nothing after the list, so the list can be found from the end.
  const TypeVersionAncienne V{3, 1, 6};
  const std::vector<uint8_t> Bon = EcrireEnteteAncien(V);
  // A 3.1.6 header ends with the list: two Int32, then its 16 bytes. The first sized block follows
  // the 12 fixed parts filled with 0xD1.
  const size_t Liste = Bon.size() - 16 - 8;
  size_t Bloc = 0;
  // Looks for the Int32 3, low byte first, right after a 0xD1 filler byte. The test on i comes
  // before the read of Bon[i - 1], which would otherwise leave the vector at i = 0.
  for (size_t i = 0; i + 4 <= Bon.size(); ++i)
    if (Bon[i] == 3 && Bon[i + 1] == 0 && Bon[i + 2] == 0 && Bon[i + 3] == 0 && i >= 4 && Bon[i - 1] == 0xD1) {
      Bloc = i;
      break;
    }
  // 0 means not found, since a match needs i to be at least 4.
  ASSERT_NE(Bloc, 0u);
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    std::vector<uint8_t> O = Bon;
    // The value becomes unsigned before the shifts, so -8 is written as F8 FF FF FF.
    auto Poser = [&O](size_t Decalage, int32_t Valeur) {
      for (int i = 0; i < 4; ++i) O[Decalage + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(Valeur) >> (8 * i));
    };
    Poser(Liste, C.Nombre);
    Poser(Liste + 4, C.Taille);
    Poser(Bloc, C.PremierBloc);
    const TypeDecodageEntete R = DecoderEnteteBase(O);
    EXPECT_EQ(R.Motif, MotifEnteteInvalide);
    EXPECT_TRUE(R.Raison.find("champ blocs anciens") != std::string::npos ||
                R.Raison.find("champ liste ancienne") != std::string::npos)
        << R.Raison;
  }
}

}  // namespace

}  // namespace essai_entetes_anciennes
