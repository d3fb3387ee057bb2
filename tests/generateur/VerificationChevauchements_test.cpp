// Overlaps found by the verification (kind 18): a class and its part, or two linked parts, sharing
// weeks of one course; a placed course whose resource is busy elsewhere at its places. Each is found
// by both modes that only look, with no file changed; a repair mends it, listed, and a verification
// after it finds nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/JournalErreurs.h"
#include "base/VerificationBase.h"
#include "model/resources/Eleves.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "tests/generateur/CommandesEssai.h"

namespace essai_VerificationChevauchements {

using namespace essai_generateur;
using essai_tables::Octets;

constexpr uint32_t CodeVerifier = 0x80260000;

class VerificationChevauchements : public TEssaiCommandes {
 protected:
  void SetUp() override {
    TEssaiCommandes::SetUp();
    if (HasFatalFailure()) return;
    FBlocAvant = BlocVerification;
    // The generator's split courses keep a place on their parent: mended first.
    VerifierBase(0, false, nullptr);
    ASSERT_FALSE(VerifierBase(1, false, nullptr)) << EtatVerification().Defauts;
    for (const std::string& Nom : FichiersDe("Unite_reparation")) std::filesystem::remove(Dossier / Nom);
    std::filesystem::remove(NomJournalErreurs());
    Placement.GarderSemainesPlacees = true;
  }
  void TearDown() override {
    BlocVerification = FBlocAvant;
    TEssaiCommandes::TearDown();
  }
  static Octets Demande(uint8_t Mode, bool AvecListe) { return Octets{Mode, static_cast<uint8_t>(AvecListe)}; }
  // The identifiers of the list the last verification answered.
  std::vector<uint32_t> ListeRepondue() const {
    std::vector<uint32_t> I;
    if (Serveur.Reponses.size() != 1) return I;
    const Octets& E = Serveur.Reponses[0].Donnees;
    for (size_t D = 4; D + 4 <= E.size(); D += 4) I.push_back(LireLE<uint32_t>(E.data() + D));
    return I;
  }
  static TypeCours Ligne(uint32_t N) {
    TRetourPosition Retour(TableCours);
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), N));
    return TableCours.Ligne();
  }
  static int32_t Ident(uint32_t Cours) { return Ligne(Cours).Ident; }
  // The weeks of the rows of resource record Ressource in course record Cours (none: empty).
  static TypeDomaineHebdomadaire SemainesDe(uint32_t Cours, uint32_t Ressource) {
    TRetourPosition Retour(TableRelationsCours);
    TypeDomaineHebdomadaire S;
    for (const uint32_t N : TableRelationsCours.LignesSi([&](const TypeRelationCours& R) {
           return R.Cours == Cours && R.Ressource == Ressource;
         }))
      if (XiAllerA(TableRelationsCours.Magasin(), N)) S = S | TableRelationsCours.Ligne().Semaines;
    return S;
  }
  // A new simple course of one place over Semaines: placed at Place, or not placed (Place < 0).
  static uint32_t Cours(int32_t Place, const TypeDomaineHebdomadaire& S = DomaineToutesSemaines, int32_t Duree = 1) {
    const uint32_t N = NouveauCours();
    EXPECT_NE(N, 0u);
    ModifierCours(N, [&](TypeCours& C) {
      C.Semaines = C.SemainesPlacees = S;
      C.NombreSemaines = TMethodesDomaine::NombreSemaines(S);
      C.Duree = Duree;
      C.Place = Place < 0 ? PlaceNonPlacee : Place;
      C.Etat = Place < 0 ? EC_APoser : EC_Pose;
    });
    return N;
  }
  // Links two resources both ways, in the store alone.
  static void Lier(uint32_t A, uint32_t B) {
    for (const auto& [R1, R2] : {std::pair{A, B}, std::pair{B, A}}) {
      TRetourPosition Retour(TableLiensPartie);
      TableLiensPartie.Ligne() = TypeLienPartie{};
      TableLiensPartie.Ligne().Obligatoire = 1;
      TableLiensPartie.Ligne().Ressource1 = R1;
      TableLiensPartie.Ligne().Ressource2 = R2;
      ASSERT_TRUE(TableLiensPartie.Inserer());
    }
  }
  // Modes 2 and 1 find kind 18 alone, on the courses Trouves, changing nothing; mode 1 lists each
  // of Listes (a piece stands as its parent there).
  void VerifierSansRienChanger(const std::vector<uint32_t>& Trouves, std::vector<uint32_t> Listes = {}) {
    if (Listes.empty()) Listes = Trouves;
    const auto Avant = Fichiers();
    for (const uint8_t Mode : {2, 1}) {
      SCOPED_TRACE(testing::Message() << "mode " << int{Mode});
      EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(Mode, true)));
      EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_Superposition));
      EXPECT_TRUE(Serveur.Ordres.empty());
      EXPECT_EQ(Fichiers(), Avant);
    }
    const std::vector<uint32_t> L = ListeRepondue();
    for (const uint32_t N : Trouves)
      EXPECT_NE(LireDefauts(Ligne(N).DefautsVerification) & BitDefaut(GD_Superposition), 0u);
    for (const uint32_t N : Listes) EXPECT_EQ(std::count(L.begin(), L.end(), static_cast<uint32_t>(Ident(N))), 1);
  }
  // Mode 0 mends kind 18 alone, every correction listed as such and broadcast; a mode-1 run after it
  // finds nothing.
  void Reparer() {
    EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(0, true)));
    EXPECT_EQ(EtatVerification().Defauts, BitDefaut(GD_Superposition));
    EXPECT_FALSE(EtatVerification().Copie.empty());
    Faites = CorrectionsVerification();
    EXPECT_FALSE(Faites.empty());
    for (const TypeCorrectionVerification& K : Faites) {
      EXPECT_EQ(K.Genre, GD_Superposition);
      EXPECT_TRUE(K.Faite);
    }
    EXPECT_FALSE(Serveur.Ordres.empty());
    Reponse = ListeRepondue();
    EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "still finds " << EtatVerification().Defauts;
  }

  std::vector<TypeCorrectionVerification> Faites;
  std::vector<uint32_t> Reponse;  // the list the repair answered

 private:
  TypeBlocVerification FBlocAvant;
};

// A class and its own part on one course: the part's weeks within the class's are overlaps and leave
// the part; a part of another class, or weeks apart, are none.
TEST_F(VerificationChevauchements, UneClasseEtSaPartieSurUnCours) {
  const struct {
    const char* Quoi;
    const char* Partie;
    int ClasseDe, ClasseA, PartieDe, PartieA;
    int GardeDe, GardeA;  // the part's weeks after the repair (0: the row removed); -1: no overlap
  } Cas[] = {
      {"part within the class", "6e A G1", 1, 52, 10, 20, 0, 0},
      {"part across the class's end", "6e A G2", 1, 30, 20, 40, 31, 40},
      {"weeks apart", "6e A G1", 1, 19, 20, 40, -1, -1},
      {"another class's part", "6e B G1", 1, 52, 1, 52, -1, -1},
  };
  const uint32_t Classe = Ressource("6e A");
  ASSERT_NE(Classe, 0u);
  for (const auto& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t Partie = Ressource(K.Partie);
    ASSERT_NE(Partie, 0u);
    const uint32_t N = Cours(-1);
    ASSERT_NE(Joindre(N, Classe, Semaines(K.ClasseDe, K.ClasseA)), 0u);
    ASSERT_NE(Joindre(N, Partie, Semaines(K.PartieDe, K.PartieA)), 0u);
    if (K.GardeDe < 0) {
      EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << EtatVerification().Defauts;
      continue;
    }
    VerifierSansRienChanger({N});
    Reparer();
    EXPECT_EQ(SemainesDe(N, Partie), K.GardeDe == 0 ? TypeDomaineHebdomadaire{} : Semaines(K.GardeDe, K.GardeA));
    EXPECT_EQ(SemainesDe(N, Classe), Semaines(K.ClasseDe, K.ClasseA));
    ASSERT_EQ(Faites.size(), 1u);
    EXPECT_EQ(Faites[0].Table, "RLC");
    EXPECT_EQ(Faites[0].Suppression, K.GardeDe == 0);
  }
}

// Two linked parts on one course: the weeks they share leave one of them, once; parts that are not
// linked may share a course.
TEST_F(VerificationChevauchements, DesPartiesLieesSurUnCours) {
  const uint32_t G1 = Ressource("6e A G1"), G2 = Ressource("6e A G2"), B1 = Ressource("6e B G1");
  ASSERT_NE(G1, 0u);
  ASSERT_NE(G2, 0u);
  ASSERT_NE(B1, 0u);
  const uint32_t Premier = Cours(-1);
  ASSERT_NE(Joindre(Premier, G1, Semaines(1, 20)), 0u);
  ASSERT_NE(Joindre(Premier, G2, Semaines(15, 30)), 0u);
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << "not linked: " << EtatVerification().Defauts;
  // Parts of two classes may be linked only when the students are managed and the two share one.
  struct TGestionRendue {
    TypeBooleen Avant = GestionParEleves;
    ~TGestionRendue() { GestionParEleves = Avant; }
  } GestionRendue;
  GestionParEleves = true;
  ASSERT_TRUE(CreerEleve("COMMUN", "Eleve", 0));
  const uint32_t Eleve = TableEleves.NumeroCourant();
  ASSERT_TRUE(CreerRelationRessourceEleve(G2, Eleve));
  ASSERT_TRUE(CreerRelationRessourceEleve(B1, Eleve));
  Lier(G1, G2);
  Lier(G2, B1);
  const uint32_t N = Cours(-1);
  ASSERT_NE(Joindre(N, G1, Semaines(1, 20)), 0u);
  ASSERT_NE(Joindre(N, G2, Semaines(15, 30)), 0u);
  ASSERT_NE(Joindre(N, B1, Semaines(40, 50)), 0u);  // linked to G2, on other weeks
  // Linked now, G1 and G2 overlap on the first course too.
  VerifierSansRienChanger({Premier, N});
  Reparer();
  for (const uint32_t C : {Premier, N}) {
    SCOPED_TRACE(C);
    const TypeDomaineHebdomadaire A = SemainesDe(C, G1), B = SemainesDe(C, G2);
    EXPECT_TRUE((A & B).EstVide());
    // One side lost weeks 15 to 20, the other kept them.
    EXPECT_TRUE((A == Semaines(1, 14) && B == Semaines(15, 30)) || (A == Semaines(1, 20) && B == Semaines(21, 30)))
        << "G1 " << TMethodesDomaine::NombreSemaines(A) << ", G2 " << TMethodesDomaine::NombreSemaines(B);
  }
  EXPECT_EQ(SemainesDe(N, B1), Semaines(40, 50));
  EXPECT_EQ(Faites.size(), 2u);
}

// A piece of a split course holding a class and its part: the part leaves the piece, and the parent's
// rows follow its pieces'.
TEST_F(VerificationChevauchements, UnePieceRendSesRangeesASonParent) {
  uint32_t Parent = 0;
  for (const uint32_t N : TableCours.Tous())
    if (Ligne(N).GenreCours == GC_Parent) Parent = N;
  ASSERT_NE(Parent, 0u);
  std::vector<uint32_t> Pieces;
  {
    TRetourPosition Retour(TableCours);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Parent));
    Pieces = PiecesCoursCourant();
  }
  ASSERT_EQ(Pieces.size(), 2u);
  const uint32_t Classe = Ressource("6e A"), Partie = Ressource("6e A G1");
  const TypeDomaineHebdomadaire W = SemainesDe(Pieces[0], Classe);
  ASSERT_FALSE(W.EstVide());
  // Within the parent's and the piece's rows as a command adds them.
  {
    TRetourPosition Retour(TableCours);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Pieces[0]));
    ASSERT_NE(Joindre(Pieces[0], Partie, W), 0u);
    ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Parent));
    ActualiserRelationsRessourcesCoursCourant();
  }
  ASSERT_EQ(SemainesDe(Parent, Partie), W);
  VerifierSansRienChanger({Pieces[0]}, {Parent});
  Reparer();
  EXPECT_EQ(Reponse, std::vector<uint32_t>{static_cast<uint32_t>(Ident(Parent))});
  EXPECT_TRUE(SemainesDe(Pieces[0], Partie).EstVide());
  EXPECT_TRUE(SemainesDe(Parent, Partie).EstVide());
  EXPECT_EQ(SemainesDe(Parent, Classe), SemainesDe(Pieces[0], Classe) | SemainesDe(Pieces[1], Classe));
}

// Two placed courses sharing a teacher: the teacher is busy in each at the other's places on the
// weeks both hold; a repair takes the first of the walk off the grid and lists it. Spans that only
// touch, or weeks apart, are no overlap; nor is a group alone, whose members' rows answer for it.
TEST_F(VerificationChevauchements, DeuxCoursPlacesPartagentUnProfesseur) {
  const int32_t Jour = NombrePlacesParJour;
  const struct {
    const char* Quoi;
    int32_t PlaceA, DureeA, PlaceB;
    int SemainesBDe, SemainesBA;  // B's placed weeks
    int ProfDe, ProfA;            // the shared resource's weeks in B
    bool Superposes;
    uint8_t Genre = GR_Professeur;  // of the resource shared
    int SemainesAA = 52;            // A is placed on weeks 1 to this one
  } Cas[] = {
      {"same place", Jour, 1, Jour, 1, 52, 1, 52, true},
      {"spans meet", Jour, 2, Jour + 1, 1, 52, 1, 52, true},
      {"the teacher in B on some weeks only", Jour, 1, Jour, 1, 52, 40, 45, true},
      {"B placed on fewer weeks", Jour, 1, Jour, 30, 52, 30, 52, true},
      {"placed on weeks apart", Jour, 1, Jour, 30, 52, 30, 52, false, GR_Professeur, 29},
      {"spans touch", Jour, 1, Jour + 1, 1, 52, 1, 52, false},
      {"another day", Jour, 1, 2 * Jour, 1, 52, 1, 52, false},
      {"a group", Jour, 1, Jour, 1, 52, 1, 52, false, GR_Groupe},
  };
  for (const auto& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t Partagee = NouvelleRessource(K.Genre, std::string("PX ") + K.Quoi);
    ASSERT_NE(Partagee, 0u);
    const uint32_t A = Cours(K.PlaceA, Semaines(1, K.SemainesAA), K.DureeA);
    const uint32_t B = Cours(K.PlaceB, Semaines(K.SemainesBDe, K.SemainesBA));
    ASSERT_NE(Joindre(A, Partagee, Semaines(1, K.SemainesAA)), 0u);
    ASSERT_NE(Joindre(B, Partagee, Semaines(K.ProfDe, K.ProfA)), 0u);
    if (!K.Superposes) {
      EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << EtatVerification().Defauts;
      continue;
    }
    const TypeCours AvantA = Ligne(A), AvantB = Ligne(B);
    VerifierSansRienChanger({A, B});
    Reparer();
    const TypeCours ApresA = Ligne(A), ApresB = Ligne(B);
    const bool AOte = ApresA.Place == PlaceNonPlacee;
    const TypeCours& Ote = AOte ? ApresA : ApresB;
    const TypeCours& Reste = AOte ? ApresB : ApresA;
    const TypeCours& ResteAvant = AOte ? AvantB : AvantA;
    EXPECT_EQ(Ote.Place, PlaceNonPlacee);
    EXPECT_EQ(Ote.Etat, EC_APoser);
    EXPECT_EQ(Reste.Place, ResteAvant.Place);
    EXPECT_EQ(Reste.Etat, ResteAvant.Etat);
    ASSERT_EQ(Faites.size(), 1u);
    EXPECT_EQ(Faites[0].Table, "CRS");
    EXPECT_EQ(Faites[0].Ident, Ote.Ident);
    EXPECT_EQ(Reponse, std::vector<uint32_t>{static_cast<uint32_t>(Ote.Ident)});
  }
}

// A class in one placed course and a resource it stands for in another at the same place: its
// students would be in two places at once; a class apart, or weeks apart, are no overlap.
TEST_F(VerificationChevauchements, UneClasseEtUneDeSesPartiesDansDeuxCoursPlaces) {
  int32_t Place = NombrePlaces - 1;
  const struct {
    const char* Quoi;
    const char *DansA, *DansB;
    int BDe, BA;  // B's weeks
    bool Superposes;
  } Cas[] = {
      {"the class, then its part", "6e A", "6e A G1", 1, 52, true},
      {"the part, then its class", "6e A G2", "6e A", 10, 12, true},
      {"the class and its part on weeks apart", "6e A", "6e A G1", 40, 52, false},
      {"another class's part", "6e A", "6e B G1", 1, 52, false},
  };
  for (const auto& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    const uint32_t RA = Ressource(K.DansA), RB = Ressource(K.DansB);
    ASSERT_NE(RA, 0u);
    ASSERT_NE(RB, 0u);
    const uint32_t A = Cours(Place, Semaines(1, 39));
    ASSERT_NE(Joindre(A, RA, Semaines(1, 39)), 0u);
    ASSERT_FALSE(Executer(CodeVerifier, 0, Demande(1, false)))
        << "the place is taken: " << EtatVerification().Defauts;
    const uint32_t B = Cours(Place, Semaines(K.BDe, K.BA));
    ASSERT_NE(Joindre(B, RB, Semaines(K.BDe, K.BA)), 0u);
    EXPECT_EQ(Executer(CodeVerifier, 0, Demande(1, false)), K.Superposes);
    EXPECT_EQ(EtatVerification().Defauts, K.Superposes ? BitDefaut(GD_Superposition) : 0u);
    // A repair leaves the base sound for the next case, which takes another place.
    if (K.Superposes) VerifierBase(0, false, nullptr);
    --Place;
  }
}

// A room standing for two rooms holds two placed courses at one place; a third is one too many.
TEST_F(VerificationChevauchements, UnGroupeDeSallesTientAutantDeCoursQuIlCompteDeSalles) {
  const uint32_t Etage = NouvelleRessource(GR_Salle, "ETG", 2);
  ASSERT_NE(Etage, 0u);
  const int32_t Place = NombrePlacesParJour;
  std::vector<uint32_t> Tous;
  for (int I = 0; I < 2; ++I) {
    Tous.push_back(Cours(Place));
    ASSERT_NE(Joindre(Tous.back(), Etage), 0u);
  }
  EXPECT_FALSE(Executer(CodeVerifier, 0, Demande(1, false))) << EtatVerification().Defauts;
  Tous.push_back(Cours(Place));
  ASSERT_NE(Joindre(Tous.back(), Etage), 0u);
  VerifierSansRienChanger(Tous);
  Reparer();
  EXPECT_EQ(std::count_if(Tous.begin(), Tous.end(), [](uint32_t N) { return Ligne(N).Place == PlaceNonPlacee; }),
            1);
}

// The rooms of a room group of two, each case at a place of its own: the group counts its rooms in use
// at a place, and each room holds one course at a time.
TEST_F(VerificationChevauchements, LesSallesDUnGroupeSeComptentDansLeGroupe) {
  const uint32_t Etage = NouvelleRessource(GR_Salle, "ETG2", 2);
  const uint32_t S1 = NouvelleRessource(GR_Salle, "ETG2-1"), S2 = NouvelleRessource(GR_Salle, "ETG2-2");
  ASSERT_TRUE(Etage && S1 && S2);
  ASSERT_TRUE(CreerRelationRessources(Etage, S1) && CreerRelationRessources(Etage, S2));
  struct TypeRang {
    uint32_t Salle;
    int De, A;  // weeks
  };
  const struct {
    const char* Quoi;
    std::vector<std::vector<TypeRang>> Cours;  // the rows of each course
    bool Superposes;
  } Cas[] = {
      {"each room once", {{{S1, 1, 39}}, {{S2, 1, 39}}}, false},
      {"a room twice", {{{S1, 1, 39}}, {{S1, 1, 39}}}, true},
      {"a room twice on weeks apart", {{{S1, 1, 10}}, {{S1, 20, 39}}}, false},
      {"the group and one room", {{{Etage, 1, 39}}, {{S1, 1, 39}}}, false},
      {"the group and both rooms", {{{Etage, 1, 39}}, {{S1, 1, 39}}, {{S2, 1, 39}}}, true},
      {"both rooms in one course, the group in another", {{{S1, 1, 39}, {S2, 1, 39}}, {{Etage, 1, 39}}}, true},
      {"both rooms in one course", {{{S1, 1, 39}, {S2, 1, 39}}}, false},
  };
  int32_t Place = NombrePlaces - 1;
  for (const auto& K : Cas) {
    SCOPED_TRACE(K.Quoi);
    for (const auto& Rangs : K.Cours) {
      const uint32_t N = Cours(Place, Semaines(1, 39));
      for (const TypeRang& R : Rangs) ASSERT_NE(Joindre(N, R.Salle, Semaines(R.De, R.A)), 0u);
    }
    EXPECT_EQ(Executer(CodeVerifier, 0, Demande(1, false)), K.Superposes);
    EXPECT_EQ(EtatVerification().Defauts, K.Superposes ? BitDefaut(GD_Superposition) : 0u);
    if (K.Superposes) VerifierBase(0, false, nullptr);
    --Place;
  }
}

// The verification that stops at the first defect ends this test at the first overlap.
TEST_F(VerificationChevauchements, LeMode2SArreteALaPremiereSuperposition) {
  const uint32_t Prof = NouvelleRessource(GR_Professeur, "PXM");
  const uint32_t A = Cours(NombrePlacesParJour), B = Cours(NombrePlacesParJour), C = Cours(NombrePlacesParJour);
  for (const uint32_t N : {A, B, C}) ASSERT_NE(Joindre(N, Prof), 0u);
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(2, false)));
  EXPECT_EQ(EtatVerification().NombreDefautsCours, 1);
  EXPECT_TRUE(Executer(CodeVerifier, 0, Demande(1, false)));
  EXPECT_EQ(EtatVerification().NombreDefautsCours, 3);
}

}  // namespace essai_VerificationChevauchements
