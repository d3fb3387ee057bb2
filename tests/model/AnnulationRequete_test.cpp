#include "model/tables/AnnulationRequete.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/placement/Sites.h"
#include "model/tables/Civilites.h"
#include "model/tables/CommandesModification.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/JournalEcritures.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_annulation_requete {

using namespace essai_tables;

namespace {

// Every base table as memory holds it: each record's number and bytes, each index's order, and what
// the write-through knows of the file's slots.
struct TypeImageTable {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Enregistrements;
  std::vector<std::vector<uint32_t>> Ordres;
  uint32_t NombreEmplacements = 0;
  std::vector<uint32_t> Libres;
  bool operator==(const TypeImageTable&) const = default;
};

std::map<std::string, TypeImageTable> ImageMemoire() {
  std::map<std::string, TypeImageTable> Image;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    DescripteurFichierTable& D = *DescripteurTable(n);
    TypeImageTable& T = Image[D.Extension];
    T.NombreEmplacements = D.NombreEmplacements;
    for (int32_t i = 0; i < D.EmplacementsLibres.Nombre; ++i) T.Libres.push_back(D.EmplacementsLibres.Elements[i]);
    void* Table = D.Table ? *D.Table : nullptr;
    if (!Table) continue;
    const auto Taille = static_cast<size_t>(XiTailleEnregistrement(Table));
    XiEmpiler(Table);
    for (bool Ok = XiAllerAuPremier(Table, 0); Ok; Ok = XiAllerAuSuivant(Table, 0)) {
      const auto* Octets = static_cast<const uint8_t*>(Table);
      T.Enregistrements.emplace_back(XiNumeroCourant(Table), std::vector<uint8_t>(Octets, Octets + Taille));
    }
    // An index number past the table's positions nothing: the walk of the indexes stops there.
    for (int32_t i = 1; XiAllerAuPremier(Table, i); ++i) {
      std::vector<uint32_t>& Ordre = T.Ordres.emplace_back();
      for (uint32_t p = 1; XiPositionner(Table, i, p); ++p) Ordre.push_back(XiNumeroCourant(Table));
    }
    XiDepiler(Table);
  }
  return Image;
}

// The bytes of every file of the base's folder, the log's included.
std::map<std::string, std::string> ImageFichiers(const std::filesystem::path& Dossier) {
  std::map<std::string, std::string> Image;
  for (const auto& Entree : std::filesystem::directory_iterator(Dossier))
    if (Entree.is_regular_file()) Image[Entree.path().filename().string()] = LireFichierEssai(Entree.path().string());
  return Image;
}

uint32_t GIdentFR = 0;

// The request the test runs: inside one outer command (no step answers), it creates, changes and
// deletes rows of several tables, new rows and rows that were there; with Valeur 1 or 2 it then throws
// (a fault of the handler, a request read past its data).
bool RequeteEnPlusieursLignes(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TCommandeEmpilee Commande(Requete);
  EXPECT_TRUE(CreerCivilite("Dr"));
  EXPECT_TRUE(CreerCivilite("Mx"));
  EXPECT_TRUE(TrouverCivilite(static_cast<int32_t>(5 * TailleLigneCivilite)));  // "Prof", made before
  EXPECT_TRUE(ModifierNomCivilite("Pf"));
  EXPECT_TRUE(CreerPays("DE", "Allemagne", "allemande"));
  EXPECT_TRUE(CreerLieu("Paris"));
  EXPECT_TRUE(InstanceSites().CreerSite("Annexe", 0));  // a site and its journeys, numbered by a counter
  EXPECT_TRUE(TrouverPays(GIdentFR));
  EXPECT_TRUE(SupprimerPaysCourant());
  EXPECT_TRUE(TrouverCivilite(static_cast<int32_t>(7 * TailleLigneCivilite)));  // "Mx"
  EXPECT_TRUE(SupprimerCiviliteCourante());
  if (Valeur == 1) throw std::runtime_error("panne au milieu de la requ\xEAte");
  if (Valeur == 2) TLecteurRequete(Parametre, Taille).Entier();
  return true;
}

// What a plain request makes before: a civility and a country, whose identifier it keeps.
bool RequetePrealable(uint32_t Requete, uint32_t, uint32_t, const void*) {
  TCommandeEmpilee Commande(Requete);
  if (!CreerCivilite("Prof") || !CreerPays("FR", "France", "fran\xE7" "aise")) return false;
  GIdentFR = static_cast<uint32_t>(TablePays.Ligne().Ident);
  return true;
}

// The log's sealed batches in a folder's image.
size_t LotsJournal(const std::map<std::string, std::string>& Fichiers) {
  const auto Journal = Fichiers.find("Lycee.journal");
  if (Journal == Fichiers.end()) return 0;
  const std::string& Octets = Journal->second;
  return LireJournal(std::span(reinterpret_cast<const uint8_t*>(Octets.data()), Octets.size())).Lots.size();
}

class TEssaiAnnulation : public TEssaiTablesReference {
 protected:
  void TearDown() override {
    RemplacerExecuteurFamille(0x00010000, nullptr);
    DefinirJournalEcritures(FJournalAvant);
    DefinirSynchronisationEcritures(FModeAvant);
    TEssaiTablesReference::TearDown();
  }
  // A new base, its log as asked from its first row.
  void NouvelleBase(bool Journal) {
    DefinirJournalEcritures(false);
    LibererToutesTables();
    for (const auto& Entree : std::filesystem::directory_iterator(Dossier.Chemin())) std::filesystem::remove(Entree.path());
    DefinirJournalEcritures(Journal);
    Recharger();
  }
  static bool Executer(TypeExecuterCommande Executeur, uint32_t Valeur) {
    RemplacerExecuteurFamille(0x00010000, Executeur);
    return ExecuterCommandeModification(0x00010001, Valeur, 0, nullptr);
  }

  bool FJournalAvant = DefinirJournalEcritures(false);
  TypeSynchronisationEcritures FModeAvant = SynchronisationEcritures();
};

}  // namespace

// A request that throws after changing rows of several tables (inserts, a change, deletions of rows it
// made and of rows that were there, a site and its journeys) leaves every table's records, indexes and
// slots, the stable-number counters, every file and the log as before it, and broadcasts nothing; the next request takes the slots it would have taken.
TEST_F(TEssaiAnnulation, UneRequeteQuiEchoueAMiCheminLaisseMemoireEtFichiersCommeAvant) {
  struct Cas {
    bool Journal;
    TypeSynchronisationEcritures Mode;
    uint32_t Panne;  // 1 a fault of the handler, 2 a request read past its data
  } const Cas[] = {
      {true, TypeSynchronisationEcritures::SE_ParRequete, 1},
      {true, TypeSynchronisationEcritures::SE_ParRequete, 2},
      // Each row reaches the log's disk as it comes: the undone ones are never sealed.
      {true, TypeSynchronisationEcritures::SE_ParLigne, 1},
      {true, TypeSynchronisationEcritures::SE_Aucune, 1},
      // Without the log the request's rows wait for its end all the same.
      {false, TypeSynchronisationEcritures::SE_ParRequete, 1},
      {false, TypeSynchronisationEcritures::SE_ParLigne, 2},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(testing::Message() << "journal " << C.Journal << " mode " << static_cast<int>(C.Mode) << " panne "
                                    << C.Panne);
    // The new base's rows unflushed: what is measured here is not the disk.
    DefinirSynchronisationEcritures(TypeSynchronisationEcritures::SE_Aucune);
    NouvelleBase(C.Journal);
    DefinirSynchronisationEcritures(C.Mode);
    ASSERT_TRUE(Executer(RequetePrealable, 0));
    EXPECT_FALSE(Serveur.Ordres.empty());
    Oublier();

    const auto MemoireAvant = ImageMemoire();
    const auto CompteursAvant = CompteursTables;
    const auto FichiersAvant = ImageFichiers(Dossier.Chemin());
    const std::string Journal = CheminJournal(NomBaseCourante);
    EXPECT_EQ(LotsJournal(FichiersAvant), C.Journal ? 1u : 0u);
    if (C.Panne == 1)
      EXPECT_THROW(Executer(RequeteEnPlusieursLignes, 1), std::runtime_error);
    else
      EXPECT_FALSE(Executer(RequeteEnPlusieursLignes, 2));
    EXPECT_EQ(ProfondeurCommandes(), 0u);
    EXPECT_FALSE(RequeteAnnulableEnCours());
    EXPECT_TRUE(ImageMemoire() == MemoireAvant);
    EXPECT_EQ(CompteursTables, CompteursAvant);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_TRUE(Serveur.Reponses.empty());
    auto FichiersApres = ImageFichiers(Dossier.Chemin());
    if (C.Mode == TypeSynchronisationEcritures::SE_ParLigne && C.Journal) {
      // Its rows went to the log's disk unsealed: a reader finds the same batches.
      EXPECT_EQ(LotsJournal(FichiersApres), 1u);
      FichiersApres["Lycee.journal"] = FichiersAvant.at("Lycee.journal");
    }
    EXPECT_EQ(FichiersApres, FichiersAvant);

    // The next request works, in the slots the undone one had taken.
    ASSERT_TRUE(Executer(RequeteEnPlusieursLignes, 0));
    EXPECT_EQ(Serveur.Ordres.size(), 10u);  // 7 rows, a site and its journeys to the default site
    FermerFichiersEcritures();
    EXPECT_FALSE(std::filesystem::exists(Journal));
    const auto MemoireFinale = ImageMemoire();
    Recharger();
    EXPECT_EQ(ImageMemoire().at(".CIV").Enregistrements, MemoireFinale.at(".CIV").Enregistrements);
    EXPECT_EQ(ImageMemoire().at(".PAY").Libres, MemoireFinale.at(".PAY").Libres);
    EXPECT_TRUE(TrouverCivilite(static_cast<int32_t>(6 * TailleLigneCivilite)));
    EXPECT_EQ(Texte(TableCivilites.Ligne().Libelle), "Dr");
  }
}

// A deletion whose references could not all be moved is refused: the rows the move changed go back
// (memory, files, broadcasts), while a move that frees the record keeps them.
bool GEncoreNommee = false;
int32_t GLectures = 0;
bool RequeteReport(uint32_t Requete, uint32_t, uint32_t, const void*) {
  TCommandeEmpilee Commande(Requete);
  const auto Deplacer = [](uint32_t, uint32_t) {
    EXPECT_TRUE(CreerLieu("Lyon"));
    EXPECT_TRUE(TrouverCivilite(static_cast<int32_t>(5 * TailleLigneCivilite)));
    EXPECT_TRUE(ModifierNomCivilite("Pf"));
  };
  // Named before the move; after it as the case says.
  const auto Nommee = [](uint32_t) { return ++GLectures == 1 || GEncoreNommee; };
  GLectures = 0;
  return ReporterReferences(Deplacer, Nommee, 1, 0);
}

TEST_F(TEssaiAnnulation, UnReportInacheveRendLesLignesDeplacees) {
  for (const bool Nommee : {true, false}) {
    SCOPED_TRACE(Nommee);
    NouvelleBase(true);
    ASSERT_TRUE(Executer(RequetePrealable, 0));
    Oublier();
    const auto MemoireAvant = ImageMemoire();
    const auto FichiersAvant = ImageFichiers(Dossier.Chemin());
    GEncoreNommee = Nommee;
    EXPECT_EQ(Executer(RequeteReport, 0), !Nommee);
    EXPECT_EQ(ImageMemoire() == MemoireAvant, Nommee);
    EXPECT_EQ(ImageFichiers(Dossier.Chemin()) == FichiersAvant, Nommee);
    EXPECT_EQ(Serveur.Ordres.empty(), Nommee);
  }
}

// A request answered before it throws keeps what it did until its answer: the requester was told.
TEST_F(TEssaiAnnulation, CeQuUneRequeteAReponduEstGarde) {
  Charger();
  const auto Repondre = [](uint32_t, uint32_t, uint32_t, const void*) -> bool {
    EXPECT_TRUE(CreerCivilite("Dr"));  // at the depth of the request: answered
    throw std::runtime_error("panne apr\xE8s la r\xE9ponse");
  };
  EXPECT_THROW(Executer(Repondre, 0), std::runtime_error);
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Ordres.size(), 1u);
  EXPECT_TRUE(TrouverCivilite(static_cast<int32_t>(5 * TailleLigneCivilite)));
  EXPECT_EQ(Texte(TableCivilites.Ligne().Libelle), "Dr");
}

}  // namespace essai_annulation_requete
