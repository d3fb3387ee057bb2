#include "base/ZipBase.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ConversionInterrompue.h"
#include "base/OuvertureBase.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "objectdb/localisation/Traduction.h"
#include "platform/ArchiveZip.h"
#include "runtime/Octets.h"
#include "tests/base/BaseOuverteEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_zip_base {

using namespace essai_base;

namespace {

// An archive written member by member with libzip itself, as any tool (or an attacker) can.
class TArchiveBrute {
 public:
  explicit TArchiveBrute(const std::string& Chemin) {
    int Code = 0;
    FArchive = zip_open(Chemin.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &Code);
  }
  // Kept alive until the archive is written.
  zip_int64_t Ajouter(const std::string& Nom, std::string Octets, bool Stocker = false) {
    FDonnees.push_back(std::make_unique<std::string>(std::move(Octets)));
    zip_source_t* Source = zip_source_buffer(FArchive, FDonnees.back()->data(), FDonnees.back()->size(), 0);
    const zip_int64_t i = zip_file_add(FArchive, Nom.c_str(), Source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
    if (Stocker) zip_set_file_compression(FArchive, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    return i;
  }
  void Lien(const std::string& Nom, const std::string& Cible) {
    const zip_int64_t i = Ajouter(Nom, Cible);
    zip_file_set_external_attributes(FArchive, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                     static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  bool Ecrire() { return zip_close(FArchive) == 0; }

 private:
  zip_t* FArchive = nullptr;
  std::vector<std::unique_ptr<std::string>> FDonnees;
};

class TEssaiZip : public TEssaiOuverture {
 protected:
  void SetUp() override {
    TEssaiOuverture::SetUp();
    ASSERT_TRUE(CreerNouvelleBase(Dossier / "Lycee"));
    fs::create_directories(Cible());
  }
  std::string Cible() const { return Dossier / "cible"; }
  // Every file under the test's folder, by path, with its bytes.
  std::map<std::string, std::string> Arbre() const {
    std::map<std::string, std::string> Tous;
    for (const auto& E : fs::recursive_directory_iterator(Dossier.Chemin()))
      if (!E.is_directory()) Tous[E.path().string()] = LireFichierEssai(E.path().string());
    return Tous;
  }
  // Table codes to their row counts.
  static std::map<int32_t, int32_t> Comptes() {
    std::map<int32_t, int32_t> C;
    for (int32_t Code = 0; Code < NombreCodesTables; ++Code) C[Code] = Lignes(Code);
    return C;
  }
};

TEST_F(TEssaiZip, LesNomsProposes) {
  EXPECT_EQ(ArchiveProposee("/d/Lycee.SMP"), "/d/Lycee(SMP).zip");
  EXPECT_EQ(BaseRestaureeProposee("/d/Lycee(SMP).zip"), "/d/Lycee(SMP)" + TraduireCle("EcrZipArchive") + "smp");
}

// The open base compacted (chosen by its file name, in any folder), restored under a new name and
// opened gives the same rows.
TEST_F(TEssaiZip, CompacterPuisRestaurerRendLesMemesLignes) {
  ASSERT_TRUE(SauverBase(false));
  // Modified: asked first; No compacts what is on disk, Yes saves.
  for (const int32_t Reponse : {ReponseNon, ReponseOui}) {
    Console.AEnregistrer = true;
    Boite.Reponse = Reponse;
    Boite.Textes.clear();
    const int32_t Enregistrees = Console.Enregistrees;
    bool Courante = false;
    EXPECT_TRUE(ChoisirBaseACompacter("/ailleurs/Lycee.SMP", Courante));
    EXPECT_TRUE(Courante);
    ASSERT_EQ(Boite.Textes.size(), 1u);
    EXPECT_EQ(Boite.Textes[0], TraduireCle("EcrZipDesirezEnregistrerBase"));
    EXPECT_EQ(Console.Enregistrees, Enregistrees + (Reponse == ReponseOui ? 1 : 0));
  }
  bool Courante = false;
  Console.AEnregistrer = false;
  EXPECT_TRUE(ChoisirBaseACompacter(Dossier / "Autre.SMP", Courante));
  EXPECT_FALSE(Courante);

  const std::map<int32_t, int32_t> Avant = Comptes();
  const std::string Archive = ArchiveProposee(NomBaseCourante);
  int32_t Pas = 0;
  SurProgressionZip = [&] { ++Pas; };
  ASSERT_TRUE(ExecuterZip(NomBaseCourante, Archive, OperationCompactage, true));
  // One step per file compacted.
  int64_t Membres = 0;
  {
    plateforme::TArchiveZip Lue;
    ASSERT_TRUE(Lue.OuvrirLecture(Archive));
    Membres = Lue.NombreMembres();
  }
  EXPECT_GT(Membres, 2);
  EXPECT_EQ(Pas, Membres);
  // The open base is open again, its lock held all along.
  EXPECT_EQ(ProfondeurOuverture, 1u);
  EXPECT_TRUE(VerrouBaseDetenu(NomBaseCourante));
  // An existing archive is replaced only after Yes; nobody to ask is No.
  Boite.Reponse = ReponseNon;
  EXPECT_FALSE(ChoisirArchiveACreer(Archive));
  Boite.Reponse = ReponseOui;
  EXPECT_TRUE(ChoisirArchiveACreer(Archive));
  EnregistrerDialogues(nullptr);
  EXPECT_FALSE(ChoisirArchiveACreer(Archive));
  EnregistrerDialogues(&Boite);

  // Restoring onto the open base is refused, and the person told.
  Boite.Textes.clear();
  EXPECT_FALSE(ExecuterZip(Archive, NomBaseCourante, OperationRestauration, false));
  ASSERT_EQ(Boite.Textes.size(), 1u);
  EXPECT_EQ(Boite.Textes[0], TraduireCle("EcrZipRecuperationSurBaseOuverte"));
  const std::string Copie = Cible() + "/Copie.SMP";
  Pas = 0;
  ASSERT_TRUE(ExecuterZip(Archive, Copie, OperationRestauration, false));
  EXPECT_EQ(BaseAOuvrir, Copie);
  EXPECT_EQ(Pas, Membres);  // one per file restored
  SurProgressionZip = nullptr;
  FermerBase();
  ASSERT_TRUE(LireLaBase(Copie));
  EXPECT_EQ(Comptes(), Avant);
}

// A base other than the open one whose conversion was cut short mixes two layouts until its next
// opening puts the former files back: it is refused, whether its mark is whole or damaged, with no
// archive written and no file changed. The same base without the mark is compacted as before.
TEST_F(TEssaiZip, UneBaseAConversionInterrompueNEstPasCompactee) {
  const std::string Lycee = NomBaseCourante;
  const std::map<int32_t, int32_t> Avant = Comptes();
  ASSERT_TRUE(CreerNouvelleBase(Dossier / "Ouverte")) << Boite.Dernier();
  bool Courante = false;
  ASSERT_TRUE(ChoisirBaseACompacter(Lycee, Courante));
  ASSERT_FALSE(Courante);
  const std::string Marque = ChangerExtension(Lycee, ".conversion");
  const std::string Archive = ArchiveProposee(Lycee);

  const TypeMarqueurConversion Entiere{{"", 2, 0, 50, 0}, {{"Lycee.SMP", "Lycee_ancien.SMP"}}, {}};
  const std::string Marques[] = {EncoderMarqueurConversion(Entiere), "KYCONVERSION 1\ndep"};
  for (const std::string& Octets : Marques) {
    SCOPED_TRACE(Octets);
    EcrireFichierEssai(Marque, Octets);
    const auto Dossiers = Arbre();
    Boite.Textes.clear();
    EXPECT_FALSE(ExecuterZip(Lycee, Archive, OperationCompactage, Courante));
    EXPECT_EQ(Boite.Dernier(), TraduireCle("EcrZipArchivageImpossibleConversionInterrompue"));
    EXPECT_FALSE(fs::exists(Archive));
    EXPECT_TRUE(Arbre() == Dossiers) << "no file written, changed or removed";
    EXPECT_FALSE(VerrouBaseDetenu(Lycee));
  }

  fs::remove(Marque);
  ASSERT_TRUE(ExecuterZip(Lycee, Archive, OperationCompactage, Courante)) << Boite.Dernier();
  EXPECT_FALSE(VerrouBaseDetenu(Lycee));
  const std::string Copie = Cible() + "/Copie.SMP";
  ASSERT_TRUE(ExecuterZip(Archive, Copie, OperationRestauration, false));
  ASSERT_TRUE(LireLaBase(Copie)) << Boite.Dernier();
  EXPECT_EQ(Comptes(), Avant);
}

TEST_F(TEssaiZip, UnEnteteNPRDevientLaBaseChoisie) {
  const std::string Archive = Dossier / "a.zip";
  TArchiveBrute Brute(Archive);
  const std::string Entete = LireFichierEssai(NomBaseCourante);
  Brute.Ajouter("Ancienne.NPR", Entete);
  Brute.Ajouter("Ancienne.PON", "pon");
  ASSERT_TRUE(Brute.Ecrire());
  const std::string Copie = Cible() + "/Nouvelle.SMP";
  ASSERT_TRUE(ExecuterZip(Archive, Copie, OperationRestauration, false));
  EXPECT_EQ(LireFichierEssai(Copie), Entete);
  EXPECT_EQ(LireFichierEssai(Cible() + "/Nouvelle.PON"), "pon");
  EXPECT_FALSE(fs::exists(Cible() + "/Nouvelle.NPR"));
}

// Hostile archives: nothing is written outside the target's folder, and a failure leaves that
// folder as it was.
TEST_F(TEssaiZip, UneArchiveHostileNEcritRienAilleurs) {
  const std::string Copie = Cible() + "/Copie.SMP";
  {
    const std::string Archive = Dossier / "noms.zip";
    TArchiveBrute Brute(Archive);
    Brute.Ajouter("../x.RES", "res");
    Brute.Ajouter("/etc/x.MAT", "mat");
    Brute.Ajouter("a\\..\\..\\b.PON", "pon");
    Brute.Ajouter("../../Copie.CIV", "civ");
    Brute.Ajouter("dossier/", "");
    Brute.Ajouter("..", "point");
    Brute.Ajouter("x\ny.CAL", "cal");
    Brute.Lien("lien.TYP", "/etc/passwd");
    Brute.Ajouter("b.PON", "second");  // the first of a name wins
    ASSERT_TRUE(Brute.Ecrire());
    const auto Avant = Arbre();
    ASSERT_TRUE(ExecuterZip(Archive, Copie, OperationRestauration, false));
    auto Apres = Arbre();
    std::map<std::string, std::string> Nouveaux;
    for (const auto& [Chemin, Octets] : Apres)
      if (!Avant.count(Chemin)) Nouveaux[Chemin] = Octets;
    EXPECT_EQ(Nouveaux, (std::map<std::string, std::string>{{Cible() + "/Copie.RES", "res"},
                                                            {Cible() + "/Copie.MAT", "mat"},
                                                            {Cible() + "/Copie.PON", "pon"},
                                                            {Cible() + "/Copie.CIV", "civ"}}));
  }
  // Only the base's own files come back: members of no extension, of two letters or of one no base
  // file has neither replace a file of the folder nor are made there, and each is traced.
  {
    fs::remove_all(Cible());
    fs::create_directories(Cible());
    EcrireFichierEssai(Cible() + "/Copie.sh", "script");
    EcrireFichierEssai(Cible() + "/Copie", "garde");
    const std::string Archive = Dossier / "etrangers.zip";
    TArchiveBrute Brute(Archive);
    for (const char* Nom : {"x.sh", "Copie", "y", ".profile", "notes.desktop", "a.TXT"}) Brute.Ajouter(Nom, "etranger");
    Brute.Ajouter("a.pon", "pon");
    Brute.Ajouter("a.spr", "spr");
    ASSERT_TRUE(Brute.Ecrire());
    const auto Avant = Arbre();
    GTrace.clear();
    ASSERT_TRUE(ExecuterZip(Archive, Copie, OperationRestauration, false));
    std::map<std::string, std::string> Changes;
    for (const auto& [Chemin, Octets] : Arbre())
      if (!Avant.count(Chemin) || Avant.at(Chemin) != Octets) Changes[Chemin] = Octets;
    EXPECT_EQ(Changes, (std::map<std::string, std::string>{{Cible() + "/Copie.PON", "pon"}, {Cible() + "/Copie.SPR", "spr"}}));
    for (const char* Nom : {"x.sh", "Copie", "y", ".profile", "notes.desktop", "a.TXT"})
      EXPECT_TRUE(std::any_of(GTrace.begin(), GTrace.end(),
                              [&](const std::string& L) {
                                return L.find("\"" + std::string(Nom) + "\"") != std::string::npos &&
                                       L.find("pas un fichier de base") != std::string::npos;
                              }))
          << Nom;
  }
  struct Cas {
    const char* Nom;
    std::function<void(TArchiveBrute&)> Remplir;
    std::function<void(std::string&)> Abimer;
  } const Tous[] = {
      {"one member more than the bound",
       [](TArchiveBrute& B) {
         // Stored, not deflated: a stream of zlib per member made this archive the slowest step of the
         // suite under the sanitizers.
         for (int64_t i = 0; i <= NombreMaxMembresRestauration; ++i) B.Ajouter("f" + std::to_string(i) + ".RES", "", true);
       },
       nullptr},
      {"a member inflating past its declared size",
       [](TArchiveBrute& B) {
         B.Ajouter("a.PON", "pon");
         B.Ajouter("bombe.RES", std::string(4 << 20, '\0'));
       },
       [](std::string& Octets) {
         // Both headers of the second member declare 10 bytes.
         for (const char* Signature : {"PK\x01\x02", "PK\x03\x04"}) {
           const size_t Decalage = std::strcmp(Signature, "PK\x01\x02") == 0 ? 24 : 22;
           size_t p = Octets.rfind(std::string(Signature, 4));
           ASSERT_NE(p, std::string::npos);
           EcrireLE<uint32_t>(reinterpret_cast<uint8_t*>(Octets.data() + p + Decalage), 10);
         }
       }},
      {"a damaged member",
       [](TArchiveBrute& B) {
         B.Ajouter("a.PON", "pon");
         B.Ajouter("b.RES", std::string(1000, 'r'), true);
       },
       [](std::string& Octets) {
         const size_t p = Octets.rfind("rrrr");
         if (p != std::string::npos) Octets[p] = 's';
       }},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    fs::remove_all(Cible());
    fs::create_directories(Cible());
    EcrireFichierEssai(Cible() + "/Copie.PON", "ancien");
    const std::string Archive = Dossier / "hostile.zip";
    TArchiveBrute Brute(Archive);
    C.Remplir(Brute);
    ASSERT_TRUE(Brute.Ecrire());
    if (C.Abimer) {
      std::string Octets = LireFichierEssai(Archive);
      C.Abimer(Octets);
      EcrireFichierEssai(Archive, Octets);
    }
    const auto Avant = Arbre();
    EXPECT_FALSE(ExecuterZip(Archive, Copie, OperationRestauration, false));
    EXPECT_EQ(Arbre(), Avant);
    EXPECT_TRUE(BaseAOuvrir.empty());
  }
}

}  // namespace

}  // namespace essai_zip_base
