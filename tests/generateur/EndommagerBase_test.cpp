// Damaged bases from the generator: each damage, written into the rows of the sound unit base, is
// what a verification finds there, in both modes that only look and without a byte of the base's
// files changed; a repair mends it, broadcast, and a verification after it finds nothing. A base
// written with damages keeps them on disk.
#include "tools/generateur/EndommagerBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/OuvertureBase.h"
#include "base/VerificationBase.h"
#include "tests/generateur/CommandesEssai.h"
#include "model/tables/RelationsParenteCours.h"

namespace essai_EndommagerBase {

using namespace essai_generateur;
using essai_tables::Octets;

constexpr uint32_t CodeVerifier = 0x80260000;

TypeEnsembleDefauts EnsembleDe(const std::vector<uint32_t>& Genres) {
  TypeEnsembleDefauts E = 0;
  for (const uint32_t G : Genres) E |= BitDefaut(G);
  return E;
}

// A kind the generator can damage and whether the verification looks for it yet: a damage it does
// not look for is written all the same, and its checks wait for it.
struct TypeCasDommage {
  uint32_t Genre;
  bool Recherche;
};

void PrintTo(const TypeCasDommage& C, std::ostream* Flux) {
  *Flux << "kind " << C.Genre << (C.Recherche ? "" : " (not looked for yet)");
}

// Every kind the generator writes; the table must name each of them.
const std::vector<TypeCasDommage> CasDommages = {
    {0, true},  {1, true},  {2, true},  {3, true},  {4, true},  {5, true},  {6, true},  {7, true},
    {9, true},  {10, true}, {11, true}, {12, true}, {13, true}, {15, true}, {16, true}, {18, true},
    {19, true}, {20, true}, {23, true}, {24, true}, {26, true}, {27, true}, {28, true}, {33, true},
};

class EndommagerBase : public TEssaiCommandes, public testing::WithParamInterface<TypeCasDommage> {
 protected:
  void SetUp() override {
    TEssaiCommandes::SetUp();
    if (HasFatalFailure()) return;
    FBlocAvant = BlocVerification;
    // The generator's base is sound.
    ASSERT_FALSE(Executer(CodeVerifier, 0, Demande(1))) << EtatVerification().Defauts;
  }
  void TearDown() override {
    BlocVerification = FBlocAvant;
    TEssaiCommandes::TearDown();
  }
  static Octets Demande(uint8_t Mode) { return Octets{Mode, 1}; }
  int Statut() const { return Serveur.Reponses.size() == 1 ? Serveur.Reponses[0].Statut : -1; }
  Octets Liste() const { return Serveur.Reponses.size() == 1 ? Serveur.Reponses[0].Donnees : Octets{}; }
  // The identifiers of an answered set: its count, then each.
  static std::vector<uint32_t> Idents(const Octets& Ensemble) {
    std::vector<uint32_t> I;
    for (size_t D = 4; D + 4 <= Ensemble.size(); D += 4) I.push_back(LireLE<uint32_t>(Ensemble.data() + D));
    EXPECT_TRUE(Ensemble.size() >= 4 && LireLE<uint32_t>(Ensemble.data()) == I.size());
    return I;
  }
  static TypeCours Ligne(uint32_t N) {
    TRetourPosition Retour(TableCours);
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), N));
    return TableCours.Ligne();
  }
  // The defect kinds of resource record N.
  static TypeEnsembleDefauts DefautsDeRessource(uint32_t N) {
    TRetourPosition Retour(TableRessources);
    return XiAllerA(TableRessources.Magasin(), N) ? LireDefauts(TableRessources.Ligne().DefautsVerification)
                                                  : 0;
  }
  // The defect kinds of the course record N and, for a parent, of its pieces.
  static TypeEnsembleDefauts DefautsDeLaFamille(uint32_t N) {
    TRetourPosition Retour(TableCours);
    if (!XiAllerA(TableCours.Magasin(), N)) return 0;
    TypeEnsembleDefauts E = LireDefauts(TableCours.Ligne().DefautsVerification);
    for (const uint32_t P : PiecesCoursCourant())
      if (XiAllerA(TableCours.Magasin(), P)) E |= LireDefauts(TableCours.Ligne().DefautsVerification);
    return E;
  }

 private:
  TypeBlocVerification FBlocAvant;
};

TEST(EndommagerBaseListe, LaTableNommeChaqueGenreQueLeGenerateurEcrit) {
  std::vector<uint32_t> Noms;
  for (const TypeCasDommage& C : CasDommages) Noms.push_back(C.Genre);
  EXPECT_EQ(Noms, generateur::GenresEndommageables());
}

TEST_P(EndommagerBase, ChaqueDommageEstTrouveSansRienChangerPuisRepare) {
  const TypeCasDommage Cas = GetParam();
  std::string Erreur;
  std::vector<generateur::TypeEndommagement> Faits;
  ASSERT_TRUE(generateur::EndommagerBase({Cas.Genre}, Erreur, &Faits)) << Erreur;
  ASSERT_EQ(Faits.size(), 1u);
  // A damage of resources has no course: it lists none.
  const uint32_t Cours = Faits[0].Cours, Ressource = Faits[0].Ressource;
  ASSERT_NE(Cours == 0, Ressource == 0);
  const TypeCours Endommage = Cours != 0 ? Ligne(Cours) : TypeCours{};
  if (!Cas.Recherche)
    GTEST_SKIP() << "kind " << Cas.Genre
                 << ": the damage is written, but the verification does not look for this kind yet";

  // An overlap's repair takes a course off the grid: a fixed course keeps its placed weeks then, as
  // the engine does.
  Placement.GarderSemainesPlacees = Cas.Genre == GD_Superposition;
  const TypeEnsembleDefauts Attendus = EnsembleDe(generateur::DefautsAttendus(Cas.Genre));
  const auto Avant = Fichiers();
  for (const uint8_t Mode : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "mode " << int{Mode});
    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(Mode)));
    EXPECT_EQ(Statut(), 1);
    EXPECT_EQ(EtatVerification().Defauts, Attendus);
    EXPECT_EQ((Cours != 0 ? DefautsDeLaFamille(Cours) : DefautsDeRessource(Ressource)) & Attendus, Attendus);
    EXPECT_TRUE(Serveur.Ordres.empty());
    EXPECT_EQ(Fichiers(), Avant);
  }
  // Listed (mode 1) unless every kind found is one the list leaves out for a fixed course; a piece
  // with no parent has no course to be listed as.
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1)));
  const bool Listee =
      (Attendus & ~(BitDefaut(GD_DomainePotentielInvalide) | BitDefaut(GD_NombreSeancesInvalide))) != 0;
  if (Ressource != 0) {
    EXPECT_EQ(Idents(Liste()), std::vector<uint32_t>{});
  } else if (Cas.Genre != GD_ParenteInvalide) {
    const std::vector<uint32_t> Listes = Idents(Liste());
    EXPECT_EQ(std::count(Listes.begin(), Listes.end(), static_cast<uint32_t>(Endommage.Ident)),
              Listee ? 1 : 0);
    if (!Listee) {
      EXPECT_EQ(Listes, std::vector<uint32_t>{});
    }
  }

  // The repair: the base's files first copied as they stood, each correction listed and broadcast.
  EXPECT_TRUE(Executer(CodeVerifier, 0, Octets{0, 0}));
  EXPECT_EQ(Statut(), 1);
  EXPECT_NE(EtatVerification().Defauts & BitDefaut(Cas.Genre), 0u);
  EXPECT_EQ(EtatVerification().Copie, Base("Unite_reparation"));
  const auto Apres = Fichiers();
  std::vector<std::string> Extensions = ExtensionsEcrites();
  Extensions.push_back(ExtensionBase);
  for (const std::string& Extension : Extensions) {
    SCOPED_TRACE(Extension);
    const auto Original = Avant.find("Unite" + Extension), Copie = Apres.find("Unite_reparation" + Extension);
    ASSERT_EQ(Original != Avant.end(), Copie != Apres.end());
    if (Copie != Apres.end()) {
      EXPECT_TRUE(Copie->second == Original->second);
    }
  }
  const auto& Corrections = CorrectionsVerification();
  EXPECT_TRUE(std::any_of(Corrections.begin(), Corrections.end(),
                          [&](const TypeCorrectionVerification& K) {
                            return K.Genre == static_cast<int32_t>(Cas.Genre) && K.Faite;
                          }))
      << "no correction of kind " << Cas.Genre << " listed";
  EXPECT_FALSE(Serveur.Ordres.empty()) << "the corrections are broadcast";
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1))) << "still finds " << EtatVerification().Defauts;
}

INSTANTIATE_TEST_SUITE_P(Genres, EndommagerBase, testing::ValuesIn(CasDommages),
                         [](const testing::TestParamInfo<TypeCasDommage>& Info) {
                           return "Genre" + std::to_string(Info.param.Genre);
                         });

// Several damages take a course each; a base with no course left for one is refused with its kind
// named, as is a kind no damage writes.
TEST_F(EndommagerBase, ChaqueDommagePrendSonCoursEtUneBaseTropPetiteEstRefusee) {
  std::string Erreur;
  std::vector<generateur::TypeEndommagement> Faits;
  ASSERT_TRUE(generateur::EndommagerBase({3, 13, 3, 2}, Erreur, &Faits)) << Erreur;
  ASSERT_EQ(Faits.size(), 4u);
  std::vector<uint32_t> Cours;
  for (const auto& F : Faits) Cours.push_back(F.Cours);
  std::sort(Cours.begin(), Cours.end());
  EXPECT_EQ(std::unique(Cours.begin(), Cours.end()), Cours.end());
  EXPECT_EQ(Ligne(Faits[0].Cours).Duree, NombrePlacesParJour + 1);
  EXPECT_EQ(Ligne(Faits[2].Cours).Duree, NombrePlacesParJour + 1);
  EXPECT_EQ(Ligne(Faits[3].Cours).GenreCours, GC_Parent);
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1)));
  EXPECT_EQ(EtatVerification().Defauts, EnsembleDe({2, 3, 13}));

  // The unit base has one split course.
  EXPECT_FALSE(generateur::EndommagerBase({2, 5}, Erreur));
  EXPECT_NE(Erreur.find("kind 5"), std::string::npos) << Erreur;
  for (const uint32_t Genre : {8u, 14u, 17u, 21u, 64u}) {
    SCOPED_TRACE(Genre);
    EXPECT_FALSE(generateur::GenreEndommageable(Genre));
    EXPECT_FALSE(generateur::EndommagerBase({Genre}, Erreur));
    EXPECT_NE(Erreur.find("kind " + std::to_string(Genre)), std::string::npos) << Erreur;
  }
}

// The damages written with the base are in its files: read back, the verification finds them, those
// of courses and those of resources alike.
TEST_F(EndommagerBase, UneBaseEcriteEndommageeLesGardeSurLeDisque) {
  FermerBase();
  const struct {
    const char* Nom;
    std::vector<uint32_t> Defauts, Attendus;
  } Cas[] = {
      {"Endommagee", {1, 3, 10, 13, 2}, {1, 2, 3, 4, 10, 13}},
      {"RessourcesEndommagees", {26, 27, 33}, {26, 27, 33}},
  };
  for (const auto& K : Cas) {
    SCOPED_TRACE(K.Nom);
    generateur::TypeOptionsGenerateur Options{generateur::TypeTailleBase::TB_Unite, 1, 1};
    Options.Defauts = K.Defauts;
    std::string Erreur;
    ASSERT_TRUE(generateur::EcrireBaseGeneree(Base(K.Nom), Options, Erreur)) << Erreur;
    ASSERT_TRUE(LireLaBase(Base(K.Nom))) << Boite.Dernier();
    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1)));
    EXPECT_EQ(EtatVerification().Defauts, EnsembleDe(K.Attendus));
    FermerBase();
  }
}

// The list of kinds as the command line gives it.
TEST(EndommagerBaseListe, LaListeDesGenresSeLitEtRefuseCeQuiNEnEstPas) {
  const struct {
    const char* Texte;
    bool Lue;
    std::vector<uint32_t> Genres;
  } Cas[] = {
      {"3", true, {3}},        {"3,13,3", true, {3, 13, 3}},  // a kind again: one more course
      {"0,28", true, {0, 28}}, {"", false, {}},
      {"3,", false, {}},       {",3", false, {}},
      {"3,,13", false, {}},    {"8", false, {}},  // named, but no test finds it
      {"34", false, {}},                          // no such kind
      {"-1", false, {}},       {" 3", false, {}},
      {"3x", false, {}},       {"99999999999", false, {}},  // past 32 bits
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Texte);
    std::vector<uint32_t> Genres;
    std::string Erreur;
    EXPECT_EQ(generateur::LireGenresDefauts(C.Texte, Genres, Erreur), C.Lue);
    if (C.Lue) {
      EXPECT_EQ(Genres, C.Genres);
      EXPECT_EQ(Erreur, "");
    } else {
      EXPECT_NE(Erreur, "");
    }
  }
}

}  // namespace essai_EndommagerBase
