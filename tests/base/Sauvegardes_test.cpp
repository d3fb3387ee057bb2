#include "base/Sauvegardes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/ConversionInterrompue.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/Ponderations.h"
#include "model/tables/Voisinage.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/BoucleFactice.h"
#include "runtime/DateHeure.h"
#include "runtime/VxPath.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tests/platform/LimiteFichiers.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_sauvegardes {

namespace {

std::string DossierSauvegardes(const std::string& Dossier, const std::string& Nom) {
  return Dossier + TraduireCle("EcrArchivageEtSauvegardeRepSauvegarde") + Nom;
}
std::string DossierArchives(const std::string& Dossier, const std::string& Nom) {
  return Dossier + TraduireCle("EcrArchivageEtSauvegardeRepArchive") + Nom;
}

constexpr double Milliseconde = 1.0 / 86400000.0;

TEST(Sauvegardes, LesDossiersEtLesEcheancesParDefaut) {
  const TypeDateHeure Jour = EncoderDate(2026, 3, 7);
  const TypeDateHeure Huit = Jour + 8.0 / 24;
  struct Cas {
    const char* Nom;
    TypeDateHeure Maintenant;
    TypeDateHeure ProchainArchivage;
  };
  const Cas Tous[] = {
      {"le matin", Jour + 6.0 / 24, Huit},
      {"2 ms avant 8 h", Huit - 2 * Milliseconde, Huit},
      {"moins d'une ms avant 8 h", Huit - 0.5 * Milliseconde, Huit + 1},
      {"\xE0 8 h", Huit, Huit + 1},
      {"le soir", Jour + 20.0 / 24, Huit + 1},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    TypeParametresSauvegarde S;
    TypeParametresArchivage A;
    DossiersSauvegardeParDefaut("/bases/Plan.SMP", S, A, C.Maintenant);
    EXPECT_TRUE(S.Active);
    EXPECT_EQ(S.FrequenceHeures, 4);
    EXPECT_EQ(S.Repertoire, DossierSauvegardes("/bases/", "Plan"));
    EXPECT_NEAR(S.ProchaineSauvegarde, C.Maintenant + 4.0 / 24, Milliseconde / 10);
    EXPECT_TRUE(A.Active);
    EXPECT_NEAR(A.Heure, 8.0 / 24, 1e-12);
    EXPECT_EQ(A.NombreArchives, 15);
    EXPECT_EQ(A.Repertoire, DossierArchives("/bases/", "Plan"));
    EXPECT_NEAR(A.ProchainArchivage, C.ProchainArchivage, 1e-9);
  }
}

// "Now" is the event loop's clock, which a test sets.
TEST(Sauvegardes, LesGlobalesPrennentLHeureDeLaBoucle) {
  plateforme::TBoucleFactice Boucle;
  plateforme::IBoucle* Avant = plateforme::DefinirBoucle(&Boucle);
  const std::string NomAvant = NomBaseCourante;
  const TypeParametresSauvegarde SAvant = ParametresSauvegarde;
  const TypeParametresArchivage AAvant = ParametresArchivage;
  const TypeDateHeure Soir = EncoderDate(2026, 3, 7) + 21.0 / 24;
  Boucle.DefinirDateHeure(Soir);
  NomBaseCourante = "/b/Lycee.SMP";
  DossiersSauvegardeParDefaut();
  EXPECT_EQ(ParametresSauvegarde.Repertoire, DossierSauvegardes("/b/", "Lycee"));
  EXPECT_EQ(ParametresArchivage.Repertoire, DossierArchives("/b/", "Lycee"));
  EXPECT_NEAR(ParametresSauvegarde.ProchaineSauvegarde, Soir + 4.0 / 24, 1e-6);
  EXPECT_NEAR(ParametresArchivage.ProchainArchivage, std::trunc(Soir) + 1 + 8.0 / 24, 1e-9);
  NomBaseCourante = NomAvant;
  ParametresSauvegarde = SAvant;
  ParametresArchivage = AAvant;
  plateforme::DefinirBoucle(Avant);
}

}  // namespace

// ---- Copies of an open base -----------------------------------------------------------------------

namespace fs = std::filesystem;

class TEssaiSauvegardes : public essai_base::TEssaiOuverture {
 protected:
  void SetUp() override {
    TEssaiOuverture::SetUp();
    FBoucleAvant = plateforme::DefinirBoucle(&Boucle);
    FSauvegardeAvant = ParametresSauvegarde;
    FArchivageAvant = ParametresArchivage;
    Boucle.DefinirDateHeure(Jour + 10.0 / 24);
    ASSERT_TRUE(CreerNouvelleBase(Base("Plan")));
    ParametresSauvegarde.Repertoire = Dossier / "copies/sauvegardes";
    ParametresArchivage.Repertoire = Dossier / "copies/archives";
    ParametresArchivage.NombreArchives = 15;
    Boite.Textes.clear();
    Boite.Delais.clear();
  }
  void TearDown() override {
    TEssaiOuverture::TearDown();
    ParametresSauvegarde = FSauvegardeAvant;
    ParametresArchivage = FArchivageAvant;
    plateforme::DefinirBoucle(FBoucleAvant);
  }
  // The entries of a folder, by name.
  static std::set<std::string> Entrees(const std::string& Chemin) {
    std::set<std::string> Noms;
    for (const auto& Entree : fs::directory_iterator(Chemin)) Noms.insert(Entree.path().filename().string());
    return Noms;
  }
  // The bytes of every file of a folder.
  static std::map<std::string, std::string> Contenu(const std::string& Chemin) {
    std::map<std::string, std::string> Tous;
    for (const auto& Entree : fs::directory_iterator(Chemin))
      if (Entree.is_regular_file())
        Tous[Entree.path().filename().string()] = LireFichierEssai(Entree.path().string());
    return Tous;
  }
  static std::string NomJour(TypeDateHeure Date) {
    int A = 0, M = 0, J = 0;
    DecoderDate(Date, A, M, J);
    return std::to_string(M) + "-" + std::to_string(J) + "-" + std::to_string(A);
  }

  // Saturday 2026-03-07.
  const TypeDateHeure Jour = EncoderDate(2026, 3, 7);
  plateforme::TBoucleFactice Boucle;

 private:
  plateforme::IBoucle* FBoucleAvant = nullptr;
  TypeParametresSauvegarde FSauvegardeAvant;
  TypeParametresArchivage FArchivageAvant;
};

// Plan.SMP backs up to Plan_SAUV.SMP and archives to Plan_ARCH.SMP in the day's folder "3-7-2026",
// folders made with their parents, every table file beside the header, no "_ancien" twin; the open
// base stays the open one.
TEST_F(TEssaiSauvegardes, LesNomsEtLesDossiersDesCopies) {
  ASSERT_TRUE(SauvegarderOuArchiverBase(true));
  ASSERT_TRUE(SauvegarderOuArchiverBase(false));
  const std::string Sauvegarde = ParametresSauvegarde.Repertoire + "/Plan_SAUV.SMP";
  const std::string Archive = ParametresArchivage.Repertoire + "/3-7-2026/Plan_ARCH.SMP";
  for (const std::string& Copie : {Sauvegarde, Archive}) {
    EXPECT_TRUE(fs::is_regular_file(Copie)) << Copie;
    for (const std::string& Extension : ExtensionsEcrites())
      EXPECT_TRUE(fs::exists(ChangerExtension(Copie, Extension))) << Copie << Extension;
    for (const std::string& Nom : Entrees(TPath::ExtraireRepertoire(Copie))) {
      EXPECT_EQ(Nom.find("_ancien"), std::string::npos) << Nom;
      EXPECT_NE(ChangerExtension(Nom, ExtensionVerrou), Nom) << "a lock file copied";
    }
  }
  EXPECT_EQ(Entrees(ParametresArchivage.Repertoire), (std::set<std::string>{"3-7-2026"}));
  // Twice the same day: the day's archive is replaced, nothing left beside it.
  const auto Jour1 = Entrees(ParametresArchivage.Repertoire + "/3-7-2026");
  ASSERT_TRUE(SauvegarderOuArchiverBase(false));
  EXPECT_EQ(Entrees(ParametresArchivage.Repertoire + "/3-7-2026"), Jour1);
  EXPECT_EQ(NomBaseCourante, Base("Plan"));
  EXPECT_TRUE(BaseChargee);
  EXPECT_EQ(ProfondeurOuverture, 1u);
  EXPECT_TRUE(Boite.Textes.empty());

  // The copy opens as a base of its own, with the rows of the open base.
  const int32_t Ponderations = Lignes(CT_PON);
  FermerBase();
  ASSERT_TRUE(LireLaBase(Archive));
  EXPECT_EQ(Lignes(CT_PON), Ponderations);
}

// A folder left empty or one that cannot be made: told in a box that closes by itself, no copy.
TEST_F(TEssaiSauvegardes, UnDossierManquantEstDit) {
  EcrireFichierEssai(Dossier / "fichier", "x");
  const std::string Cle[] = {"SupArchivageEtSauvegardeRepertoireDeSauvegarde",
                             "SupArchivageEtSauvegardeRepertoireDArchivage"};
  for (const bool Sauvegarde : {true, false}) {
    SCOPED_TRACE(Sauvegarde);
    std::string& Repertoire = Sauvegarde ? ParametresSauvegarde.Repertoire : ParametresArchivage.Repertoire;
    const std::string& Debut = TraduireCle(Cle[Sauvegarde ? 0 : 1]);
    Repertoire.clear();
    Boite.Textes.clear();
    EXPECT_FALSE(SauvegarderOuArchiverBase(Sauvegarde));
    EXPECT_EQ(Boite.Textes, std::vector<std::string>{
                                Debut + " " + TraduireCle("SupArchivageEtSauvegardeNEstPasRenseigne")});
    Repertoire = Dossier / "fichier/dessous";
    Boite.Textes.clear();
    EXPECT_FALSE(SauvegarderOuArchiverBase(Sauvegarde));
    EXPECT_EQ(Boite.Textes, std::vector<std::string>{Debut + " " + Repertoire + " " +
                                                     TraduireCle("SupArchivageEtSauvegardeNAPuEtreCree")});
  }
  EXPECT_EQ(Boite.Delais, (std::vector<int32_t>(4, DelaiMessagesSauvegardeMs)));
  EXPECT_TRUE(BaseChargee);
  EXPECT_EQ(ProfondeurOuverture, 1u);
}

// 15 dated folders and a new day: today's folder is made, the oldest deleted, 15 remain. A folder
// whose name is no date is left alone; a link named as a date is a dated entry, removed as a link,
// its target untouched.
TEST_F(TEssaiSauvegardes, UnNouveauJourGardeLesQuinzeDernieresArchives) {
  const std::string Racine = ParametresArchivage.Repertoire;
  fs::create_directories(Racine);
  for (int i = 1; i <= 15; ++i) {
    fs::create_directory(Racine + "/" + NomJour(Jour - i));
    EcrireFichierEssai(Racine + "/" + NomJour(Jour - i) + "/Plan_ARCH.SMP", "ancienne");
  }
  fs::create_directory(Racine + "/old-stuff");
  fs::create_directory(Dossier / "ailleurs");
  EcrireFichierEssai(Dossier / "ailleurs/garde", "garde");
  fs::create_directory_symlink(Dossier / "ailleurs", Racine + "/1-1-2000");
  ASSERT_TRUE(SauvegarderOuArchiverBase(false));
  std::set<std::string> Attendus{"old-stuff"};
  for (int i = 0; i < 15; ++i) Attendus.insert(NomJour(Jour - i));
  EXPECT_EQ(Entrees(Racine), Attendus);
  EXPECT_EQ(LireFichierEssai(Dossier / "ailleurs/garde"), "garde");
  EXPECT_TRUE(fs::exists(Racine + "/" + NomJour(Jour) + "/Plan_ARCH.SMP"));
  EXPECT_TRUE(Boite.Textes.empty());
}

// Every dated folder is listed, however many: the most recent are kept, whatever order the system
// lists them in; a count below 1 keeps today's. Leading zeros name a day too.
TEST_F(TEssaiSauvegardes, LesArchivesSontToutesListees) {
  const std::string Racine = ParametresArchivage.Repertoire;
  fs::create_directories(Racine);
  for (int i = 1; i <= 130; ++i) fs::create_directory(Racine + "/" + NomJour(Jour - 3 * i));
  fs::create_directory(Racine + "/03-06-2026");
  for (const char* Autre : {"13-1-2026", "3-7-26", "3-7-2026-x", "x-3-2026"})
    fs::create_directory(Racine + "/" + Autre);
  ASSERT_TRUE(SauvegarderOuArchiverBase(false));
  std::set<std::string> Attendus{NomJour(Jour), "03-06-2026", "13-1-2026",
                                 "3-7-26",      "3-7-2026-x", "x-3-2026"};
  for (int i = 1; i <= 13; ++i) Attendus.insert(NomJour(Jour - 3 * i));
  EXPECT_EQ(Entrees(Racine), Attendus);

  ParametresArchivage.NombreArchives = 0;
  ASSERT_TRUE(SupprimerAnciennesArchives());
  EXPECT_EQ(Entrees(Racine),
            (std::set<std::string>{NomJour(Jour), "13-1-2026", "3-7-26", "3-7-2026-x", "x-3-2026"}));
}

std::vector<std::string> GTraces;
void TracerEssai(std::string_view Ligne) { GTraces.emplace_back(Ligne); }

// What an archive cut short left beside the dated folders: a folder being written (".en-cours") is
// removed; a former archive stepped aside (".remplacee") goes back to its day when that day has no
// folder, and is removed when the new archive took its place. Each said in the trace. An archive cut
// short by a full disk leaves the day's former archive as it was and nothing beside it.
TEST_F(TEssaiSauvegardes, LesRestesDUnArchivageCoupeSontRangesAuSuivant) {
  const std::string Racine = ParametresArchivage.Repertoire;
  const std::string Hier = NomJour(Jour - 1), AvantHier = NomJour(Jour - 2), Aujourdhui = NomJour(Jour);
  fs::create_directories(Racine + "/" + Aujourdhui + ".en-cours");
  EcrireFichierEssai(Racine + "/" + Aujourdhui + ".en-cours/Plan_ARCH.SMP", "en partie");
  fs::create_directories(Racine + "/" + Hier + ".remplacee");
  EcrireFichierEssai(Racine + "/" + Hier + ".remplacee/Plan_ARCH.SMP", "hier");
  fs::create_directories(Racine + "/" + AvantHier);
  fs::create_directories(Racine + "/" + AvantHier + ".remplacee");
  EcrireFichierEssai(Racine + "/" + AvantHier + "/Plan_ARCH.SMP", "nouvelle");
  EcrireFichierEssai(Racine + "/" + AvantHier + ".remplacee/Plan_ARCH.SMP", "ancienne");
  fs::create_directories(Racine + "/old-stuff.en-cours");
  GTraces.clear();
  const TypeTraceTables TraceAvant = DefinirTraceTables(TracerEssai);
  const bool Faite = SauvegarderOuArchiverBase(false);
  DefinirTraceTables(TraceAvant);
  ASSERT_TRUE(Faite);
  EXPECT_EQ(Entrees(Racine), (std::set<std::string>{Aujourdhui, Hier, AvantHier, "old-stuff.en-cours"}));
  EXPECT_EQ(LireFichierEssai(Racine + "/" + Hier + "/Plan_ARCH.SMP"), "hier");
  EXPECT_EQ(LireFichierEssai(Racine + "/" + AvantHier + "/Plan_ARCH.SMP"), "nouvelle");
  EXPECT_TRUE(fs::exists(Racine + "/" + Aujourdhui + "/Plan_ARCH.SMP"));
  int Dites = 0;
  for (const std::string& Ligne : GTraces)
    Dites += Ligne.find(".en-cours") != std::string::npos || Ligne.find("remise en place") != std::string::npos ||
             Ligne.find(AvantHier + ".remplacee") != std::string::npos;
  EXPECT_EQ(Dites, 3) << ::testing::PrintToString(GTraces);

  // Made again the same day without room: the day's archive stays whole, nothing beside it.
  const auto Avant = Contenu(Racine + "/" + Aujourdhui);
  ASSERT_TRUE(CreerPonderation(40000));
  EXPECT_EQ(ExecuterAvecLimiteFichiers(64, [] { return SauvegarderOuArchiverBase(false) ? 1 : 0; }), 0);
  EXPECT_EQ(Contenu(Racine + "/" + Aujourdhui), Avant);
  EXPECT_EQ(Entrees(Racine), (std::set<std::string>{Aujourdhui, Hier, AvantHier, "old-stuff.en-cours"}));
}

// A backup replaces the former one only once it is whole: one cut short by a full disk leaves the
// former backup as it was, byte for byte, and nothing beside it; the next one that can be written
// replaces it.
TEST_F(TEssaiSauvegardes, UneSauvegardeCoupeeLaisseLaPrecedente) {
  ASSERT_TRUE(SauvegarderOuArchiverBase(true));
  const std::string Repertoire = ParametresSauvegarde.Repertoire;
  const auto Avant = Contenu(Repertoire);
  const int32_t Ponderations = Lignes(CT_PON);
  ASSERT_TRUE(CreerPonderation(40000));
  EXPECT_EQ(ExecuterAvecLimiteFichiers(64, [] { return SauvegarderOuArchiverBase(true) ? 1 : 0; }), 0);
  EXPECT_EQ(Contenu(Repertoire), Avant);
  EXPECT_EQ(Entrees(Repertoire).size(), Avant.size());
  EXPECT_FALSE(fs::exists(CheminDossierConversion(Repertoire + "/Plan_SAUV.SMP")));

  ASSERT_TRUE(SauvegarderOuArchiverBase(true));
  EXPECT_FALSE(fs::exists(CheminDossierConversion(Repertoire + "/Plan_SAUV.SMP")));
  EXPECT_NE(Contenu(Repertoire), Avant);
  FermerBase();
  ASSERT_TRUE(LireLaBase(Repertoire + "/Plan_SAUV.SMP"));
  EXPECT_EQ(Lignes(CT_PON), Ponderations + 1);
}

// A mark of a backup's switch whose writing a stop cut short (its temporary file) is removed by the
// next backup; the operator's files in the folder, whatever their names, are left as they are.
TEST_F(TEssaiSauvegardes, UneMarqueInacheveeEstRetireeParLaSauvegardeSuivante) {
  const std::string Repertoire = ParametresSauvegarde.Repertoire;
  fs::create_directories(Repertoire);
  EcrireFichierEssai(Repertoire + "/Plan_SAUV.conversion.Ab12Cd", "KYCONVERSION 2\n");
  for (const char* Autre : {"Plan_SAUV.conversion.notes", "notes.txt", "Plan.conversion.Ab12Cd"})
    EcrireFichierEssai(Repertoire + "/" + Autre, "les miennes");
  ASSERT_TRUE(SauvegarderOuArchiverBase(true));
  const std::set<std::string> Restes = Entrees(Repertoire);
  EXPECT_EQ(Restes.count("Plan_SAUV.conversion.Ab12Cd"), 0u);
  EXPECT_EQ(Restes.count("Plan_SAUV.conversion"), 0u);
  for (const char* Autre : {"Plan_SAUV.conversion.notes", "notes.txt", "Plan.conversion.Ab12Cd"})
    EXPECT_EQ(LireFichierEssai(Repertoire + "/" + Autre), "les miennes") << Autre;
}

uint64_t GEspaceLibre = 0;
uint64_t EspaceLibreEssai(const std::string&) {
  return GEspaceLibre;
}

// The new copy is written beside the former one: without room for the whole base, the former
// backup stays as it was and the lack of room is told, in a box that closes by itself; with just
// the room for it, the copy is made.
TEST_F(TEssaiSauvegardes, SansPlacePourLesDeuxLaPrecedenteReste) {
  ASSERT_TRUE(SauvegarderOuArchiverBase(true));
  const std::string Repertoire = ParametresSauvegarde.Repertoire;
  const auto Avant = Contenu(Repertoire);
  ASSERT_TRUE(CreerPonderation(40000));
  struct TRestaurer {
    TypeSondeEspaceLibre Avant;
    ~TRestaurer() { DefinirSondeEspaceLibre(Avant); }
  } Restaurer{DefinirSondeEspaceLibre(EspaceLibreEssai)};
  GEspaceLibre = TailleBase(NomBaseCourante) - 1;
  EXPECT_FALSE(SauvegarderOuArchiverBase(true));
  EXPECT_EQ(Contenu(Repertoire), Avant);
  EXPECT_EQ(Boite.Textes,
            std::vector<std::string>{TraduireCle("SupArchivageEtSauvegardeArchivaheImpossiblePlusPlace")});
  EXPECT_EQ(Boite.Delais, std::vector<int32_t>{DelaiMessagesSauvegardeMs});
  EXPECT_EQ(NomBaseCourante, Base("Plan"));
  EXPECT_EQ(ProfondeurOuverture, 1u);
  GEspaceLibre = TailleBase(NomBaseCourante);
  EXPECT_TRUE(SauvegarderOuArchiverBase(true));
  EXPECT_NE(Contenu(Repertoire), Avant);
}

}  // namespace essai_sauvegardes
