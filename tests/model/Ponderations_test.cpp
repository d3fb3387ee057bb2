/*
 * Exercises the weightings table from loading to deletion by sending modification commands and
 * comparing what they leave in the store, in the ".PON" file, in the server's broadcasts and
 * answers, and in the marks of the global sheet. A test calls Ouvrir first, after setting any
 * global the load depends on, then acts and checks. Deletions also call ReporterEssai in place of
 * the courses' own code; it records in GReports how far the deletion had got. The file is read
 * raw, so the checks rely on an identifier being the slot number times the row size, slot 0 being
 * the header.
 */
#include "model/tables/Ponderations.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/CommandesModification.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/ToutesTables.h"
#include "runtime/Octets.h"
#include "tests/model/BaseOuverteEssai.h"
#include "tests/model/OctetsEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_ponderations {

using namespace essai_tables;

namespace {

// The raw file helpers need this to be 4: Ouvrir appends four bytes per value while
// FichierPonderations advances by S.
constexpr uint32_t S = TailleLignePonderation;
// The mark fills the same four bytes as a row's value, so no living row may hold it.
constexpr uint32_t Libre = 0xFFFFFFFF;
// Ascending, to compare with Triees: 0, then 18000 to 72000 in steps of 3000, which makes 20. The
// file holds another order, because 36000 is created first.
const std::vector<uint32_t> Defauts = {0,     18000, 21000, 24000, 27000, 30000, 33000, 36000, 39000, 42000,
                                       45000, 48000, 51000, 54000, 57000, 60000, 63000, 66000, 69000, 72000};

// What the courses' part of a deletion was asked, and what the table's file and clients had seen
// of the deletion at that moment.
struct TypeReport {
  // Both are record numbers of the store, as XiAllerA takes them, not identifiers.
  uint32_t Supprimee;
  uint32_t Remplacante;
  size_t OrdresAvant;      // broadcasts made before the courses moved
  // True when the row's slot did not yet hold the free mark during the call.
  bool LigneEncoreSurDisque;
  bool operator==(const TypeReport&) const = default;
};
// ReporterEssai is a free function without access to the fixture, so SetUp hands it the server and
// the file path through these globals, and the tests read its reports back here.
inline std::vector<TypeReport> GReports;
inline TServeurEssai* GServeur = nullptr;
inline std::string GFichierPon;

// Starts at S to skip the header slot, so element i is slot i + 1; freed slots stay in the result
// as Libre. With rows of 4 bytes, a file of 12 bytes gives the two values at offsets 4 and 8, and
// an incomplete last row is ignored.
std::vector<uint32_t> FichierPonderations() {
  const std::string Octets = LireFichierEssai(GFichierPon);
  std::vector<uint32_t> R;
  for (size_t i = S; i + S <= Octets.size(); i += S) R.push_back(LireLE<uint32_t>(reinterpret_cast<const uint8_t*>(Octets.data()) + i));
  return R;
}

// Moves the current row to the one being deleted to learn its slot, then reads the file as it
// stands at that moment. It dereferences GServeur without a test, so it may only be installed
// while the fixture is set up.
void ReporterEssai(uint32_t Supprimee, uint32_t Remplacante) {
  XiAllerA(TablePonderations.Magasin(), Supprimee);
  const uint32_t Slot = static_cast<uint32_t>(TablePonderations.Ligne().Ident) / S;
  const std::vector<uint32_t> Fichier = FichierPonderations();
  // The test for Slot >= 1 must come first: Slot is unsigned, and Slot - 1 would wrap round for 0.
  GReports.push_back({Supprimee, Remplacante, GServeur->Ordres.size(),
                      Slot >= 1 && Slot <= Fichier.size() && Fichier[Slot - 1] != Libre});
  // The courses' operations may leave the weightings elsewhere.
  TrouverPonderationParDefaut();
}

// The weightings over the tables of a base (its header left closed), the courses' part of a
// deletion recorded.
class TEssaiPonderations : public TEssaiBaseOuverte {
 protected:
  // The hook in place before the test is kept so that TearDown can put it back.
  void SetUp() override {
    TEssaiBaseOuverte::SetUp();
    FReportAvant = DefinirReportPonderationCours(ReporterEssai);
    GServeur = &Serveur;
    GReports.clear();
    GFichierPon = Fichier(".PON");
  }
  // The hook goes back before GServeur is cleared, since a deletion reported in between would go
  // through a null pointer.
  void TearDown() override {
    DefinirReportPonderationCours(FReportAvant);
    GServeur = nullptr;
    TEssaiBaseOuverte::TearDown();
  }

  // Opens the base: every table made and registered, the files read; ".PON" written first with
  // these values in slots 1, 2, ... when given (else made empty, and filled by the post-load routine
  // unless CreationBaseEnCours).
  void Ouvrir(const std::optional<std::vector<uint32_t>>& Valeurs = std::nullopt) {
    if (Valeurs) {
      // The header slot, one row of 0xFF bytes; the first value therefore lands in slot 1.
      std::string Octets(S, '\xFF');
      for (uint32_t V : *Valeurs) {
        const std::vector<uint8_t> L = LE32(V);
        Octets.append(L.begin(), L.end());
      }
      EcrireFichierEssai(GFichierPon, Octets);
    } else {
      // A test may open the base several times; without this, the file left by the previous
      // opening would be read instead of an empty table.
      std::filesystem::remove(GFichierPon);
    }
    // The tables must be registered before the read, which goes through the registered ones.
    CreerToutesTables();
    LireTablesInscrites();
    ASSERT_FALSE(ChargementInterrompu);
    // Drops what the load itself recorded, such as the broadcasts of the 20 default rows, so that
    // the tests count from zero.
    Oublier();
  }

  // The store's values in record-number order, and sorted.
  static std::vector<uint32_t> Valeurs() {
    // The walk moves the current row and does not put it back.
    std::vector<uint32_t> R;
    void* T = TablePonderations.Magasin();
    for (bool Ok = XiAllerAuPremier(T, 0); Ok; Ok = XiAllerAuSuivant(T, 0)) R.push_back(TablePonderations.Ligne().Valeur);
    return R;
  }
  static std::vector<uint32_t> Triees(std::vector<uint32_t> V) {
    std::sort(V.begin(), V.end());
    return V;
  }
  // The identifier and the record number of the row of value V (0 when none); the current row is kept.
  static uint32_t IdentDe(uint32_t V) { return Chercher(V).first; }
  static uint32_t NumeroDe(uint32_t V) { return Chercher(V).second; }
  // The search key is written into the current row itself, so the push must come before it and the
  // pop after the result is copied. Without an exact match the pair stays {0, 0}.
  static std::pair<uint32_t, uint32_t> Chercher(uint32_t V) {
    EmpilerPonderationCourante();
    TablePonderations.Ligne().Valeur = V;
    XiChercher(TablePonderations.Magasin(), IndexValeurPonderation);
    std::pair<uint32_t, uint32_t> R{};
    if (XiResultat == XiCleEgale)
      R = {static_cast<uint32_t>(TablePonderations.Ligne().Ident), TablePonderations.NumeroCourant()};
    DepilerPonderationCourante();
    return R;
  }

 private:
  TypeReporterPonderationCours FReportAvant = nullptr;
};

}  // namespace

// ---- Default rows and creation --------------------------------------------------------------------

TEST_F(TEssaiPonderations, LesVingtLignesParDefautUneSeuleFoisEtSansReponseImbriquee) {
  CreationBaseEnCours = true;  // no post-load routine: the table stays empty
  Ouvrir();
  ASSERT_TRUE(Valeurs().empty());
  // The file number that broadcasts carry is the table's constant plus one.
  const int32_t n = NumerosFichiersTables[CT_PON];
  EXPECT_EQ(n, CT_PON + 1);

  EXPECT_TRUE(Executer(CM_CREER_PONDERATIONS_PAR_DEFAUT, 0));
  EXPECT_EQ(Triees(Valeurs()), Defauts);
  // 36000 first, then the list (its second 36000 refused by the unique index).
  std::vector<uint32_t> Attendu = {36000};
  for (uint32_t V : Defauts)
    if (V != 36000) Attendu.push_back(V);
  EXPECT_EQ(FichierPonderations(), Attendu);
  // 36000 and the 19 other values; the refused second 36000 sends nothing.
  ASSERT_EQ(Serveur.Ordres.size(), 20u);
  EXPECT_EQ(Serveur.Ordres[0], (TypeOrdre{OperationInsertion, n, S, LE32(36000)}));
  EXPECT_TRUE(Serveur.Reponses.empty());  // the creations are nested: none answers
  EXPECT_TRUE(TrouverPonderationParDefaut());
  // Being created first, the default row has slot 1, hence the identifier S.
  EXPECT_EQ(TablePonderations.Ligne().Ident, static_cast<int32_t>(S));

  // A second run still answers True, but adds no row and sends nothing.
  EXPECT_TRUE(Executer(CM_CREER_PONDERATIONS_PAR_DEFAUT, 0));
  EXPECT_EQ(Serveur.Ordres.size(), 20u);
  EXPECT_EQ(Valeurs().size(), 20u);
}

TEST_F(TEssaiPonderations, UneCreationRepondSonIdentEtUnDoublonEstRefuseSansRienEcrire) {
  Ouvrir();
  ASSERT_EQ(Valeurs().size(), 20u);  // the post-load routine's default rows
  const int32_t n = NumerosFichiersTables[CT_PON];

  EXPECT_TRUE(Executer(CM_CREER_PONDERATION, 0, LE32(50000)));
  ASSERT_EQ(Serveur.Reponses.size(), 1u);
  EXPECT_EQ(Serveur.Reponses[0].Code, CM_CREER_PONDERATION);
  EXPECT_EQ(Serveur.Reponses[0].Statut, 1);
  // The 20 default rows fill slots 1 to 20, so the new one takes slot 21 and its identifier is 21
  // * S.
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(21 * S));
  ASSERT_EQ(Serveur.Ordres.size(), 1u);
  EXPECT_EQ(Serveur.Ordres[0], (TypeOrdre{OperationInsertion, n, 21 * S, LE32(50000)}));
  EXPECT_EQ(FichierPonderations().back(), 50000u);
  EXPECT_EQ(Fiche.Marques, 1);

  const std::vector<uint32_t> Avant = FichierPonderations();
  EXPECT_FALSE(Executer(CM_CREER_PONDERATION, 0, LE32(50000)));
  ASSERT_EQ(Serveur.Reponses.size(), 2u);
  // A refused duplicate is still answered, with status 0 and identifier 0, but it is neither
  // broadcast, marked nor written.
  EXPECT_EQ(Serveur.Reponses[1].Statut, 0);
  EXPECT_EQ(Serveur.Reponses[1].Donnees, LE32(0));
  EXPECT_EQ(Serveur.Ordres.size(), 1u);
  EXPECT_EQ(Fiche.Marques, 1);
  EXPECT_EQ(FichierPonderations(), Avant);

  // A value whose disk row is the free-slot mark would be lost at the next load.
  EXPECT_FALSE(Executer(CM_CREER_PONDERATION, 0, LE32(Libre)));
  EXPECT_EQ(Serveur.Reponses.size(), 3u);
  EXPECT_EQ(Serveur.Ordres.size(), 1u);
  EXPECT_EQ(FichierPonderations(), Avant);

  // Data too short for the value: refused before anything changes, nothing answered.
  EXPECT_FALSE(Executer(CM_CREER_PONDERATION, 0, {0x50, 0xC3, 0x00}));
  // Still three answers: the duplicate and the free mark each got one, the short data none.
  EXPECT_EQ(Serveur.Reponses.size(), 3u);
  EXPECT_EQ(Valeurs().size(), 21u);
}

// ---- Changes ----------------------------------------------------------------------------------------

TEST_F(TEssaiPonderations, LesModificationsGardentLIdentEtRefusentLesDoublons) {
  struct Cas {
    const char* Nom;
    uint32_t Code;
    uint32_t Cible;  // the value of the row named, 0: an identifier no row has
    std::vector<uint8_t> Donnees;
    bool Resultat;
    uint32_t ValeurApres;  // the row's value afterwards
  };
  // The refusals differ in cause: 21000 and 0 already belong to other default rows, Libre is the
  // free mark, 3 is no row's identifier, and three bytes cannot hold a value.
  const Cas Tous[] = {
      {"nouvelle valeur", CM_MODIFIER_VALEUR_PONDERATION, 18000, LE32(19000), true, 19000},
      {"valeur deja prise", CM_MODIFIER_VALEUR_PONDERATION, 18000, LE32(21000), false, 18000},
      {"ligne de disque", CM_MODIFIER_PONDERATION, 18000, LE32(19500), true, 19500},
      {"ligne de disque en doublon", CM_MODIFIER_PONDERATION, 18000, LE32(0), false, 18000},
      {"valeur lue comme un slot libre", CM_MODIFIER_VALEUR_PONDERATION, 18000, LE32(Libre), false, 18000},
      {"identifiant inconnu", CM_MODIFIER_VALEUR_PONDERATION, 0, LE32(19000), false, 0},
      {"donnees trop courtes", CM_MODIFIER_PONDERATION, 18000, {1, 2, 3}, false, 18000},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    // Reopened for each case, so that 18000 is back in its row and the counts restart.
    Ouvrir();
    // 3 is not a multiple of the row size, so no slot can have it as identifier.
    const uint32_t Ident = C.Cible ? IdentDe(C.Cible) : 3;
    const std::vector<uint32_t> FichierAvant = FichierPonderations();
    EXPECT_EQ(Executer(C.Code, Ident, C.Donnees), C.Resultat);
    EXPECT_TRUE(Serveur.Reponses.empty());  // changes answer through the request layer's status
    // The checks below look a row up by value, and 0 would find the default row of value 0; this
    // case only has to leave the file unchanged.
    if (!C.Cible) {
      EXPECT_EQ(FichierPonderations(), FichierAvant);
      continue;
    }
    // Finding the expected value under the old identifier shows both that the value is right and
    // that the row was not recreated elsewhere.
    EXPECT_EQ(IdentDe(C.ValeurApres), Ident);
    std::vector<uint32_t> FichierApres = FichierAvant;
    // Only this slot may differ. 18000 is the third row written, after 36000 and 0, so its
    // identifier is 3 * S and its index 2.
    FichierApres[Ident / S - 1] = C.ValeurApres;
    EXPECT_EQ(FichierPonderations(), FichierApres);
    EXPECT_EQ(Serveur.Ordres.size(), C.Resultat ? 1u : 0u);
    if (C.Resultat) {
      EXPECT_EQ(Serveur.Ordres[0], (TypeOrdre{OperationModification, CT_PON + 1, Ident, LE32(C.ValeurApres)}));
    }
    EXPECT_EQ(Fiche.Marques, C.Resultat ? 1 : 0);
    EXPECT_EQ(Triees(Valeurs()).size(), 20u);
  }
}

// ---- Deletions --------------------------------------------------------------------------------------

TEST_F(TEssaiPonderations, LaLigneParDefautResteEtLesCoursPassentALaParDefautAvantLaSuppression) {
  Ouvrir();
  const int32_t n = NumerosFichiersTables[CT_PON];

  // The default row is refused before any command starts, which is why the counter of finished
  // commands stays at 0.
  EXPECT_FALSE(Executer(CM_SUPPRIMER_PONDERATION, IdentDe(36000)));
  EXPECT_EQ(GCommandesTerminees, 0);  // no command was pushed
  EXPECT_TRUE(GReports.empty());
  EXPECT_TRUE(Serveur.Ordres.empty());

  // Taken before the deletion, since the row can no longer be found by its value afterwards.
  const uint32_t Ident = IdentDe(18000), Numero = NumeroDe(18000), Defaut = NumeroDe(36000);
  EXPECT_TRUE(Executer(CM_SUPPRIMER_PONDERATION, Ident));  // True: the row is gone
  EXPECT_EQ(GCommandesTerminees, 1);
  // No broadcast yet and the row still on disk: the courses move to the default row before the
  // deletion is written or announced.
  EXPECT_EQ(GReports, (std::vector<TypeReport>{{Numero, Defaut, 0, true}}));
  ASSERT_EQ(Serveur.Ordres.size(), 1u);
  // The broadcast names the vanished row by its identifier and carries the free mark as its
  // contents.
  EXPECT_EQ(Serveur.Ordres[0], (TypeOrdre{OperationSuppression, n, Ident, LE32(Libre)}));
  EXPECT_EQ(FichierPonderations()[Ident / S - 1], Libre);
  EXPECT_EQ(IdentDe(18000), 0u);
  EXPECT_EQ(Fiche.Marques, 1);
  EXPECT_TRUE(Serveur.Reponses.empty());

  EXPECT_FALSE(Executer(CM_SUPPRIMER_PONDERATION, Ident));  // no longer there
}

TEST_F(TEssaiPonderations, ToutSupprimerLaisseLaSeuleLigneParDefaut) {
  Ouvrir();
  const uint32_t Defaut = NumeroDe(36000);
  EXPECT_TRUE(Executer(CM_SUPPRIMER_TOUTES_PONDERATIONS, 0));
  EXPECT_EQ(Valeurs(), std::vector<uint32_t>{36000});
  // One report for each of the 20 default rows except 36000.
  EXPECT_EQ(GReports.size(), 19u);
  for (const TypeReport& R : GReports) {
    EXPECT_EQ(R.Remplacante, Defaut);
    EXPECT_TRUE(R.LigneEncoreSurDisque);
  }
  EXPECT_EQ(Serveur.Ordres.size(), 19u);
  std::vector<uint32_t> Vivantes;
  // Deleted rows keep their slots in the file, so the free ones are filtered out here.
  for (uint32_t V : FichierPonderations())
    if (V != Libre) Vivantes.push_back(V);
  EXPECT_EQ(Vivantes, std::vector<uint32_t>{36000});
}

TEST_F(TEssaiPonderations, SansLigneParDefautRienNeSeSupprime) {
  Ouvrir(std::vector<uint32_t>{18000, 21000});  // a base read without its default row
  // The post-load routine adds no default rows to a table that already has some, so 36000 is
  // really absent.
  ASSERT_EQ(Valeurs(), (std::vector<uint32_t>{18000, 21000}));
  EXPECT_FALSE(Executer(CM_SUPPRIMER_PONDERATION, IdentDe(18000)));
  // Unlike the single deletion, this command answers True even though it removes nothing.
  EXPECT_TRUE(Executer(CM_SUPPRIMER_TOUTES_PONDERATIONS, 0));
  EXPECT_EQ(Valeurs(), (std::vector<uint32_t>{18000, 21000}));
  EXPECT_TRUE(GReports.empty());
  EXPECT_TRUE(Serveur.Ordres.empty());
  EXPECT_EQ(FichierPonderations(), (std::vector<uint32_t>{18000, 21000}));
}

// ---- Old files --------------------------------------------------------------------------------------

TEST_F(TEssaiPonderations, LesAnciensFichiersSontRamenesALEchelleParLeurPremiereLigne) {
  struct Cas {
    const char* Nom;
    bool AConvertir;
    uint32_t Release;  // of version 3.0.x
    std::vector<uint32_t> Fichier;
    std::vector<uint32_t> Attendu;
  };
  // The first row alone decides for the whole file, by a factor of 36: 1296000 / 36 = 36000
  // divides every row, 1000 * 36 = 36000 multiplies every row, so 500 becomes 18000. In the third
  // case the first row is already 36000, and the later 1000 and 1296000 stay as they are.
  const Cas Tous[] = {
      {"avant 3.0.20, 1296000 : divise", true, 19, {1296000, 2592000, 0}, {36000, 72000, 0}},
      {"avant 3.0.21, 1000 : multiplie", true, 20, {1000, 500, 2000}, {36000, 18000, 72000}},
      {"ancienne, premiere ligne ordinaire", true, 19, {36000, 1000, 1296000}, {36000, 1000, 1296000}},
      {"3.0.21 : telle quelle", true, 21, {1296000, 36000}, {1296000, 36000}},
      {"base courante : telle quelle", false, 19, {1000, 500}, {1000, 500}},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    // The conversion happens during the load, so the flag and the version must be set before
    // Ouvrir.
    BaseAConvertir = C.AConvertir;
    VersionBaseCourante = TypeVersion{"", 3, 0, C.Release, 0};
    Ouvrir(C.Fichier);
    EXPECT_EQ(Valeurs(), C.Attendu);
    std::vector<int32_t> Idents;
    for (uint32_t V : C.Attendu) Idents.push_back(static_cast<int32_t>(IdentDe(V)));
    // Conversion changes values in place: row i keeps slot i + 1. A value that was lost would give
    // 0 here.
    for (size_t i = 0; i < Idents.size(); ++i) EXPECT_EQ(Idents[i], static_cast<int32_t>((i + 1) * S));
  }
}

// ---- Finding ----------------------------------------------------------------------------------------

TEST_F(TEssaiPonderations, UnIdentInconnuLaisseLaLigneCourante) {
  Ouvrir();
  ASSERT_TRUE(TrouverPonderation(IdentDe(24000)));
  const uint32_t Courant = TablePonderations.NumeroCourant();
  // No row, not a multiple of the row size, and a slot far past the 20 rows.
  for (uint32_t Inconnu : {0u, 3u, 99u * S}) {
    EXPECT_FALSE(TrouverPonderation(Inconnu)) << Inconnu;
    EXPECT_EQ(TablePonderations.NumeroCourant(), Courant);
    // The row's contents are checked as well as its number, since a search can write its key into
    // the current row.
    EXPECT_EQ(TablePonderations.Ligne().Valeur, 24000u);
  }
  EXPECT_FALSE(EstPonderationParDefaut());
  // Returns the default row's record number without moving to it, as the next check confirms.
  EXPECT_EQ(ChercherPonderationParDefaut(), NumeroDe(36000));
  EXPECT_EQ(TablePonderations.NumeroCourant(), Courant);
}

}  // namespace essai_ponderations
