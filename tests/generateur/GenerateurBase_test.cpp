// The generated bases: the rows each size promises, made through the tables' routines, written as a
// base that reads back whole, the same seed giving the same files.
#include "tools/generateur/GenerateurBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/Eleves.h"
#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/GroupesCours.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/PublicationSurInternet.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/XiInterne.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tools/generateur/ControlePlacement.h"

using namespace essai_base;
using generateur::TypeComptesBase;
using generateur::TypeOptionsGenerateur;
using generateur::TypeTailleBase;

namespace {

class TEssaiGenerateur : public TEssaiOuverture {
 protected:
  void SetUp() override {
    TEssaiOuverture::SetUp();
    FGrille = {NombreJours, NombreHeuresParJour, NombrePasParHeure};
    FEtablissement = NomEtablissementSPR;
  }
  void TearDown() override {
    TEssaiOuverture::TearDown();
    DefinirDimensionsGrille(FGrille[0], FGrille[1], FGrille[2]);
    NomEtablissementSPR = FEtablissement;
  }

  // Writes the base of Options as Nom in the test's folder and answers its files' bytes.
  std::map<std::string, std::string> Ecrire(const std::string& Nom, const TypeOptionsGenerateur& Options) {
    std::string Erreur;
    EXPECT_TRUE(generateur::EcrireBaseGeneree(Base(Nom), Options, Erreur)) << Erreur;
    EXPECT_EQ(Erreur, "");
    std::map<std::string, std::string> Octets;
    for (const auto& [Fichier, Contenu] : Fichiers())
      if (Fichier.rfind(Nom + ".", 0) == 0) Octets[Fichier] = Contenu;
    return Octets;
  }

  // The counts of the open base, beyond its default rows, as the generator states them.
  static TypeComptesBase Compter() {
    TypeComptesBase N;
    void* R = TableRessources.Magasin();
    for (bool Trouve = XiAllerAuPremier(R, 0); Trouve; Trouve = XiAllerAuSuivant(R, 0)) {
      if (RessourceCouranteEstVierge()) continue;
      switch (TableRessources.Ligne().Genre) {
        case GR_Professeur: ++N.Professeurs; break;
        case GR_Groupe: ++N.Groupes; break;
        case GR_Classe: ++N.Classes; break;
        case GR_Partie: case GR_Partie2: ++N.Parties; break;
        case GR_Salle: ++(EstGroupeDeSalles() ? N.GroupesSalles : N.Salles); break;
      }
    }
    N.Matieres = Lignes(CT_MAT) - 1;
    N.Calendriers = Lignes(CT_CAL) - 1;
    N.Eleves = Lignes(CT_ELE);
    N.Appartenances = Lignes(CT_RRE);
    N.Cours = Lignes(CT_CRS);
    void* C = TableCours.Magasin();
    for (bool Trouve = XiAllerAuPremier(C, 0); Trouve; Trouve = XiAllerAuSuivant(C, 0))
      N.CoursFractionnes += TableCours.Ligne().GenreCours == GC_Parent;
    N.RelationsCours = Lignes(CT_RLC);
    N.Jours = NombreJours;
    N.HeuresParJour = NombreHeuresParJour;
    N.PasParHeure = NombrePasParHeure;
    return N;
  }
  // The current room holds other rooms.
  static bool EstGroupeDeSalles() {
    bool Tient = false;
    const uint32_t Salle = TableRessources.NumeroCourant();
    void* L = TableRelationsRessources.Magasin();
    EmpilerRelationRessourcesCourante();
    for (bool Trouve = XiAllerAuPremier(L, 0); Trouve && !Tient; Trouve = XiAllerAuSuivant(L, 0))
      Tient = TableRelationsRessources.Ligne().Ressource1 == Salle && TableRelationsRessources.Ligne().Ressource2 != Salle;
    DepilerRelationRessourcesCourante();
    return Tient;
  }

 private:
  std::array<int32_t, 3> FGrille{};
  std::string FEtablissement;
};

TEST_F(TEssaiGenerateur, ChaqueTailleDonneSesLignesEtSaGrilleApresRelecture) {
  for (const TypeTailleBase Taille : {TypeTailleBase::TB_Vide, TypeTailleBase::TB_Unite,
                                      TypeTailleBase::TB_Realiste, TypeTailleBase::TB_Aleatoire}) {
    const TypeOptionsGenerateur Options{Taille, 1, 7};
    const std::string Nom = "Taille" + std::to_string(static_cast<int>(Taille));
    Ecrire(Nom, Options);
    EXPECT_FALSE(BaseChargee) << "the writer closes the base";
    DefinirDimensionsGrille(1, 10, 2);  // the grid comes back from the header
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    EXPECT_EQ(Compter(), generateur::ComptesPrevus(Options)) << Nom;
    EXPECT_EQ(NomEtablissementSPR.empty(), Taille != TypeTailleBase::TB_Realiste);
    FermerBase();
  }
}

// What the courses of the open base show: the resources taken twice at one place and week (by two
// placed courses, parents aside: never placed, their pieces hold their places), the courses left unplaced,
// the pieces linked to a parent holding their resources over the union of their weeks, and the placed
// pieces at a place a sister piece holds (such pieces differ in nothing: one course, not a split).
struct TypeBilanCours {
  int32_t Conflits = 0, NonPlaces = 0, PiecesLiees = 0, ParentsIncomplets = 0, PiecesALaPlaceDUneSoeur = 0;
};
TypeBilanCours BilanCours() {
  TypeBilanCours B;
  std::map<std::pair<uint32_t, int32_t>, uint64_t> Prises;  // (resource, place) -> weeks
  void* L = TableRelationsCours.Magasin();
  for (bool Trouve = XiAllerAuPremier(L, 0); Trouve; Trouve = XiAllerAuSuivant(L, 0)) {
    const TypeRelationCours R = TableRelationsCours.Ligne();
    EXPECT_TRUE(XiAllerA(TableCours.Magasin(), R.Cours));
    const TypeCours& C = TableCours.Ligne();
    if (C.GenreCours == GC_Parent || !EstEtatPlace(C.Etat)) continue;
    uint64_t Semaines = 0;
    for (int S = 1; S <= 52; ++S)
      if ((R.Semaines & C.SemainesPlacees).Contient(S)) Semaines |= uint64_t{1} << S;
    for (int32_t P = C.Place; P < C.Place + C.Duree; ++P) {
      uint64_t& Prise = Prises[{R.Ressource, P}];
      B.Conflits += (Prise & Semaines) != 0;
      Prise |= Semaines;
    }
  }
  void* C = TableCours.Magasin();
  std::set<std::pair<uint32_t, int32_t>> PlacesDesPieces;  // (parent, place)
  for (bool Trouve = XiAllerAuPremier(C, 0); Trouve; Trouve = XiAllerAuSuivant(C, 0)) {
    const TypeCours Cours = TableCours.Ligne();
    B.NonPlaces += Cours.GenreCours != GC_Parent && !EstEtatPlace(Cours.Etat);
    EXPECT_TRUE(Cours.GenreCours == GC_Simple || Cours.ModeSemaines == 1);
    if (Cours.GenreCours != GC_Piece) continue;
    const uint32_t Piece = TableCours.NumeroCourant();
    EmpilerCoursCourant();
    const uint32_t Parent = CoursParent();
    B.PiecesLiees += Parent != Piece && Parent != 0;
    if (EstEtatPlace(Cours.Etat)) B.PiecesALaPlaceDUneSoeur += !PlacesDesPieces.insert({Parent, Cours.Place}).second;
    // Each resource row of the piece is within the parent's row of that resource.
    std::map<uint32_t, TypeDomaineHebdomadaire> DuParent, DeLaPiece;
    for (bool T = XiAllerAuPremier(L, 0); T; T = XiAllerAuSuivant(L, 0)) {
      const TypeRelationCours& R = TableRelationsCours.Ligne();
      if (R.Cours == Parent) DuParent[R.Ressource] = R.Semaines;
      if (R.Cours == Piece) DeLaPiece[R.Ressource] = R.Semaines;
    }
    for (const auto& [Ressource, Semaines] : DeLaPiece)
      B.ParentsIncomplets += !DuParent.count(Ressource) || !((Semaines - DuParent[Ressource]).EstVide());
    B.ParentsIncomplets += DuParent.size() != DeLaPiece.size();
    DepilerCoursCourant();
  }
  return B;
}

TEST_F(TEssaiGenerateur, AucuneRessourceNEstDansDeuxCoursALaMemePlaceEtSemaine) {
  struct TypeCas {
    TypeTailleBase Taille;
    int32_t PiecesLiees, NonPlacesAuPlus;
  };
  for (const TypeCas& Cas : {TypeCas{TypeTailleBase::TB_Unite, 2, 0}, TypeCas{TypeTailleBase::TB_Realiste, 200, 30}}) {
    const std::string Nom = "Cours" + std::to_string(static_cast<int>(Cas.Taille));
    Ecrire(Nom, {Cas.Taille, 1, 5});
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    const TypeBilanCours B = BilanCours();
    EXPECT_EQ(B.Conflits, 0) << Nom;
    EXPECT_LE(B.NonPlaces, Cas.NonPlacesAuPlus) << Nom;
    EXPECT_EQ(B.PiecesLiees, Cas.PiecesLiees) << Nom;
    EXPECT_EQ(B.ParentsIncomplets, 0) << Nom;
    EXPECT_EQ(B.PiecesALaPlaceDUneSoeur, 0) << Nom;
    FermerBase();
  }
}

// The first fit never puts two pieces of one split at one place, whatever the draw: they would differ
// in nothing, and the verification would merge them.
TEST_F(TEssaiGenerateur, DeuxPiecesDUnFractionnementNeSontJamaisALaMemePlace) {
  for (const uint64_t Graine : {1, 2, 3}) {
    const std::string Nom = "Pieces" + std::to_string(Graine);
    Ecrire(Nom, {TypeTailleBase::TB_Realiste, 1, Graine});
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    EXPECT_EQ(BilanCours().PiecesALaPlaceDUneSoeur, 0) << Nom;
    FermerBase();
  }
}

// A course of a group holds the rows of the group's classes over the group row's weeks, as the
// product's own group courses do (the group row is the one its classes call for); on the realistic
// base, every subject has a daily maximum and the first fit keeps the places of a subject taught to a
// class (whole, in a part, or in a group) within it on every day and week.
TEST_F(TEssaiGenerateur, UnCoursDeGroupePorteSesClassesEtLesMatieresTiennentLeurMaximumParJour) {
  struct TypeCas {
    TypeTailleBase Taille;
    int32_t CoursDeGroupe;
    bool Maximum;
  };
  for (const TypeCas& Cas :
       {TypeCas{TypeTailleBase::TB_Unite, 1, false}, TypeCas{TypeTailleBase::TB_Realiste, 120, true}}) {
    const std::string Nom = "Groupes" + std::to_string(static_cast<int>(Cas.Taille));
    Ecrire(Nom, {Cas.Taille, 1, 5});
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    std::map<int32_t, uint32_t> ClasseDePartition;
    for (const uint32_t P : TablePartitions.Tous())
      if (XiAllerA(TablePartitions.Magasin(), P))
        ClasseDePartition[TablePartitions.Ligne().Numero] = TablePartitions.Ligne().Classe;
    std::map<uint32_t, uint32_t> ClasseDe;  // class or part -> its class
    std::map<uint32_t, uint8_t> Genres;
    for (const uint32_t R : TableRessources.Tous()) {
      ASSERT_TRUE(XiAllerA(TableRessources.Magasin(), R));
      const TypeRessource& L = TableRessources.Ligne();
      Genres[R] = L.Genre;
      if (L.Genre == GR_Classe) ClasseDe[R] = R;
      // The default rows' parts belong to no partition.
      if (EstPartie(L.Genre) && L.IdentPartition != 0) ClasseDe[R] = ClasseDePartition.at(L.IdentPartition);
    }
    // Per course, its rows by resource.
    std::map<uint32_t, std::map<uint32_t, TypeDomaineHebdomadaire>> Lignes;
    for (const uint32_t N : TableRelationsCours.Tous()) {
      ASSERT_TRUE(XiAllerA(TableRelationsCours.Magasin(), N));
      const TypeRelationCours& R = TableRelationsCours.Ligne();
      Lignes[R.Cours][R.Ressource] = R.Semaines;
    }
    int32_t CoursDeGroupe = 0;
    // (class, subject, day) -> places per week.
    std::map<std::tuple<uint32_t, uint32_t, int32_t>, std::array<int32_t, 53>> Places;
    for (const auto& [Cours, DuCours] : Lignes) {
      ASSERT_TRUE(XiAllerA(TableCours.Magasin(), Cours));
      const TypeCours C = TableCours.Ligne();
      for (const auto& [Groupe, Semaines] : DuCours) {
        if (Genres[Groupe] != GR_Groupe) continue;
        ++CoursDeGroupe;
        int32_t Classes = 0;
        for (const auto& [Classe, DeLaClasse] : DuCours)
          if (Genres[Classe] == GR_Classe) {
            ++Classes;
            EXPECT_TRUE(RelationExiste(Groupe, Classe)) << Nom << " course " << Cours;
            EXPECT_EQ(DeLaClasse, Semaines) << Nom << " course " << Cours;
          }
        EXPECT_GE(Classes, 2) << Nom << " course " << Cours;
        EXPECT_EQ(GroupeDesClassesDuCours(Cours), Groupe) << Nom << " course " << Cours;
      }
      if (C.GenreCours == GC_Parent || !EstEtatPlace(C.Etat)) continue;
      std::set<uint32_t> Classes;
      for (const auto& [Ressource, Semaines] : DuCours)
        if (ClasseDe.count(Ressource)) Classes.insert(ClasseDe[Ressource]);
      for (const uint32_t Classe : Classes) {
        auto& Semaines = Places[{Classe, C.Matiere, C.Place / NombrePlacesParJour}];
        for (int S = 1; S <= 52; ++S)
          if (C.SemainesPlacees.Contient(S)) Semaines[static_cast<size_t>(S)] += C.Duree;
      }
    }
    EXPECT_EQ(CoursDeGroupe, Cas.CoursDeGroupe) << Nom;
    int32_t Depasses = 0, Matieres = 0;
    for (const auto& [Cle, Semaines] : Places) {
      ASSERT_TRUE(XiAllerA(TableMatieres.Magasin(), std::get<1>(Cle)));
      const int32_t Maximum = TableMatieres.Ligne().MaxHeuresJour;
      Matieres += Maximum > 0;
      if (Cas.Maximum) {
        EXPECT_EQ(Maximum, 3 * NombrePasParHeure) << Nom;
        Depasses += *std::max_element(Semaines.begin(), Semaines.end()) > Maximum;
      }
    }
    EXPECT_EQ(Depasses, 0) << Nom;
    EXPECT_EQ(Matieres > 0, Cas.Maximum) << Nom;
    FermerBase();
  }
}

// A split parent is never placed itself: it has no place and takes the state that prevails among its
// pieces' (placed when they all are, to be placed when one is), placed first or not, on every size
// that splits.
TEST_F(TEssaiGenerateur, UnParentFractionneNEstPasPlaceEtPrendLEtatDeSesPieces) {
  struct TypeCas {
    TypeTailleBase Taille;
    uint64_t Graine;
    bool PlacementInitial;
  };
  int32_t Parents = 0;
  for (const TypeCas& Cas :
       {TypeCas{TypeTailleBase::TB_Unite, 1, true}, TypeCas{TypeTailleBase::TB_Unite, 1, false},
        TypeCas{TypeTailleBase::TB_Aleatoire, 2, true}, TypeCas{TypeTailleBase::TB_Aleatoire, 3, true},
        TypeCas{TypeTailleBase::TB_Aleatoire, 4, false}}) {
    const std::string Nom = "Parents" + std::to_string(static_cast<int>(Cas.Taille)) + "_" +
                            std::to_string(Cas.Graine) + (Cas.PlacementInitial ? "P" : "N");
    Ecrire(Nom, {Cas.Taille, 1, Cas.Graine, Cas.PlacementInitial});
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    for (const uint32_t N : TableCours.Tous()) {
      ASSERT_TRUE(XiAllerA(TableCours.Magasin(), N));
      const TypeCours Parent = TableCours.Ligne();
      if (Parent.GenreCours != GC_Parent) continue;
      ++Parents;
      EXPECT_EQ(Parent.Place, PlaceNonPlacee) << Nom;
      TypeEtatCours Prevaut = EC_NonPlacable;
      int32_t Pieces = 0;
      for (const uint32_t P : PiecesCoursCourant()) {
        ASSERT_TRUE(XiAllerA(TableCours.Magasin(), P));
        Prevaut = StatutCoursPrioritaire(static_cast<TypeEtatCours>(TableCours.Ligne().Etat), Prevaut);
        ++Pieces;
      }
      EXPECT_EQ(Pieces, 2) << Nom;
      EXPECT_EQ(Parent.Etat, Prevaut) << Nom;
      if (!Cas.PlacementInitial) {
        EXPECT_EQ(Parent.Etat, EC_APoser) << Nom;
      }
    }
    FermerBase();
  }
  EXPECT_EQ(Parents, 5);
}

TEST_F(TEssaiGenerateur, LaMemeGraineEcritLesMemesFichiers) {
  struct TypeCas {
    TypeTailleBase Taille;
    bool PlacementInitial;
    std::vector<std::string> Differents;  // the files another seed changes
  };
  for (const TypeCas& Cas : {TypeCas{TypeTailleBase::TB_Unite, true, {"ELE", "CRS"}},
                             TypeCas{TypeTailleBase::TB_Aleatoire, true, {"CRS", "IRS"}},
                             TypeCas{TypeTailleBase::TB_Aleatoire, false, {"IRS"}}}) {
    // What the base open before was called is not the new base's.
    NomEtablissementSPR = "Ailleurs";
    const auto A = Ecrire("A", {Cas.Taille, 1, 42, Cas.PlacementInitial});
    const auto B = Ecrire("B", {Cas.Taille, 1, 42, Cas.PlacementInitial});
    const auto C = Ecrire("C", {Cas.Taille, 1, 43, Cas.PlacementInitial});
    ASSERT_EQ(A.size(), B.size());
    for (auto a = A.begin(), b = B.begin(); a != A.end(); ++a, ++b) {
      if (a->first == "A.SMP") continue;  // the header holds the save's date
      EXPECT_TRUE(a->second == b->second) << a->first;
    }
    for (const std::string& Extension : Cas.Differents)
      EXPECT_FALSE(A.at("A." + Extension) == C.at("C." + Extension)) << "another seed, another " << Extension;
  }
}

// The random base: its counts within their ranges and as drawn, its courses kept apart by the first
// fit and clear of what forbids a place, its unavailabilities, holiday and locked weeks made, over
// seeds of every shape.
TEST_F(TEssaiGenerateur, LaBaseAleatoireTientSesComptesTires) {
  int32_t Flottants = 0;
  std::vector<TypeComptesBase> Tires;
  for (const uint64_t Graine : {1ull, 2ull, 3ull, 17ull, 99ull, 4096ull, 123456789ull, ~0ull}) {
    const TypeOptionsGenerateur Options{TypeTailleBase::TB_Aleatoire, 1, Graine};
    const TypeComptesBase N = generateur::ComptesPrevus(Options);
    EXPECT_EQ(N, generateur::ComptesPrevus(Options)) << "the counts follow the seed alone";
    EXPECT_TRUE(N.Professeurs >= 3 && N.Professeurs <= 8) << N.Professeurs;
    EXPECT_TRUE(N.Classes >= 2 && N.Classes <= 4) << N.Classes;
    EXPECT_EQ(N.Parties, 2 * N.Classes);
    EXPECT_TRUE(N.Cours >= 20 && N.Cours <= 60) << N.Cours;
    EXPECT_EQ(N.CoursFractionnes, 1);
    EXPECT_EQ(N.GroupesSalles, 1);
    EXPECT_TRUE(N.Jours == 5 && N.HeuresParJour == 8 && N.PasParHeure == 1);
    Tires.push_back(N);
    const std::string Nom = "Aleatoire" + std::to_string(Graine % 1000);
    Ecrire(Nom, Options);
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    EXPECT_EQ(Compter(), N) << Graine;
    const TypeBilanCours B = BilanCours();
    EXPECT_EQ(B.Conflits, 0) << Graine;
    EXPECT_EQ(B.PiecesLiees, 2) << Graine;
    EXPECT_EQ(B.ParentsIncomplets, 0) << Graine;
    // Nothing the placement's checker would call a conflict: the first fit keeps clear of the
    // imperative unavailabilities and of the holiday as well.
    for (const generateur::TypeConflitPlacement& Conflit : generateur::ListerConflits())
      ADD_FAILURE() << Graine << ": " << generateur::DecrireConflit(Conflit);
    // An imperative range a teacher (a weighted one unless it lies within), one closed room; one
    // holiday; the first weeks locked.
    EXPECT_GE(Lignes(CT_IRS), N.Professeurs + 1) << Graine;
    EXPECT_EQ(Lignes(CT_JRF), 1) << Graine;
    EXPECT_TRUE(ParametresBase->DomaineVerrouillage().Contient(1)) << Graine;
    EXPECT_FALSE(ParametresBase->DomaineVerrouillage().Contient(5)) << Graine;
    void* C = TableCours.Magasin();
    for (bool Trouve = XiAllerAuPremier(C, 0); Trouve; Trouve = XiAllerAuSuivant(C, 0)) {
      const TypeCours& Cours = TableCours.Ligne();
      EXPECT_TRUE(Cours.Duree >= 1 && Cours.Duree <= 3) << Graine;
      if (!Cours.Flottant) continue;
      ++Flottants;
      EXPECT_LT(Cours.NombreSemaines, TMethodesDomaine::NombreSemaines(Cours.Semaines)) << Graine;
    }
    FermerBase();
  }
  EXPECT_GT(Flottants, 0);
  EXPECT_GT(
      std::count_if(Tires.begin(), Tires.end(), [&](const TypeComptesBase& N) { return !(N == Tires[0]); }),
      0)
      << "other seeds, other counts";
}

// Without the first placement every course, of any size, is left to be placed; the rows are those
// of the placed base.
TEST_F(TEssaiGenerateur, SansPlacementInitialAucunCoursNEstPlace) {
  for (const TypeTailleBase Taille :
       {TypeTailleBase::TB_Unite, TypeTailleBase::TB_Aleatoire, TypeTailleBase::TB_Realiste}) {
    const TypeOptionsGenerateur Options{Taille, 1, 3, false};
    const std::string Nom = "NonPlace" + std::to_string(static_cast<int>(Taille));
    Ecrire(Nom, Options);
    ASSERT_TRUE(LireLaBase(Base(Nom))) << Boite.Dernier();
    EXPECT_EQ(Compter(), generateur::ComptesPrevus(Options)) << Nom;
    int32_t Places = 0;
    void* C = TableCours.Magasin();
    for (bool Trouve = XiAllerAuPremier(C, 0); Trouve; Trouve = XiAllerAuSuivant(C, 0)) {
      const TypeCours& Cours = TableCours.Ligne();
      Places += Cours.Etat != EC_APoser || Cours.Place != PlaceNonPlacee;
    }
    EXPECT_EQ(Places, 0) << Nom;
    FermerBase();
  }
}

// A base whose files hold every row: read and saved again, its table files are the same bytes. Two
// values are settled by the first load of any new base, not by the generator: the blank room, made
// with the default rows before the default site, takes that site; the publication's establishment
// node, made with the default name, takes the base's. Those two files are compared past them.
TEST_F(TEssaiGenerateur, LaBaseRealisteSeRelitIdentique) {
  const auto Ecrits = Ecrire("Realiste", {TypeTailleBase::TB_Realiste, 1, 1});
  ASSERT_TRUE(LireLaBase(Base("Realiste"))) << Boite.Dernier();
  ASSERT_TRUE(SauverBase(true));
  FermerBase();
  const std::map<std::string, size_t> Depuis = {{"Realiste.RES", 7 * TailleLigneRessource},
                                                {"Realiste.PSI", 3 * TailleLigneNoeud}};
  for (const auto& [Fichier, Octets] : Ecrits) {
    if (Fichier == "Realiste.SMP") continue;  // the header holds the save's date
    const std::string Relu = LireFichierEssai(Dossier / Fichier);
    const size_t Debut = Depuis.count(Fichier) ? Depuis.at(Fichier) : 0;
    ASSERT_EQ(Relu.size(), Octets.size()) << Fichier;
    EXPECT_TRUE(Relu.compare(Debut, std::string::npos, Octets, Debut) == 0) << Fichier;
  }
}

// Every index of every table of a base read back stands in the order of its key as the key's compare
// routines give it, part by part from the first, then by record number: the indexes built by one
// sort at the end of a table's reading, those whose ties are settled by the records from their first
// part not held whole in the inline keys (names shared by many students, then birth dates), and those
// filled one row at a time alike.
TEST_F(TEssaiGenerateur, LesIndexDUneBaseLueSuiventLeursCles) {
  Ecrire("Ordre", {TypeTailleBase::TB_Realiste, 1, 1});
  ASSERT_TRUE(LireLaBase(Base("Ordre"))) << Boite.Dernier();
  int32_t IndexVus = 0;
  for (int32_t n = 1; n <= NombreTablesInscrites; ++n) {
    const DescripteurFichierTable* D = DescripteurTable(n);
    if (D == nullptr || EstInscriptionReservee(*D) || D->Table == nullptr || *D->Table == nullptr) continue;
    void* T = *D->Table;
    const TypeEnteteTableXi* E = XiEntete(T);
    std::vector<uint32_t> Numeros;
    for (bool Trouve = XiAllerAuPremier(T, 0); Trouve; Trouve = XiAllerAuSuivant(T, 0))
      Numeros.push_back(XiNumeroCourant(T));
    std::map<uint32_t, std::vector<uint8_t>> Lignes;
    for (const uint32_t Numero : Numeros) {
      ASSERT_TRUE(XiAllerA(T, Numero));
      const auto* Octets = static_cast<const uint8_t*>(T);
      Lignes[Numero].assign(Octets, Octets + XiTailleEnregistrement(T));
    }
    for (int32_t I = 1; I < E->NombreDescripteurs; ++I) {
      const TypeIndexXi& X = E->Index[I];
      std::vector<uint32_t> Attendu = Numeros;
      std::stable_sort(Attendu.begin(), Attendu.end(), [&](uint32_t a, uint32_t b) {
        for (int32_t p = 0; p < X.NombreParties; ++p) {
          const TypePartieCleXi& Partie = X.Parties[p];
          const int Reponse =
              Partie.Comparer(Lignes[a].data() + Partie.Place, Lignes[b].data() + Partie.Place, Partie.Taille);
          if (Reponse != 0) return Reponse < 0;
        }
        return a < b;
      });
      std::vector<uint32_t> Lu;
      for (bool Trouve = XiAllerAuPremier(T, I); Trouve; Trouve = XiAllerAuSuivant(T, I))
        Lu.push_back(XiNumeroCourant(T));
      ASSERT_EQ(Lu, Attendu) << D->Extension << ", index " << I;
      ++IndexVus;
    }
  }
  EXPECT_GT(IndexVus, 0);
  FermerBase();
}

TEST_F(TEssaiGenerateur, UneEchelleHorsBornesEstRefusee) {
  for (const int32_t Echelle : {0, -1, 101}) {
    std::string Erreur;
    EXPECT_FALSE(generateur::RemplirBase({TypeTailleBase::TB_Realiste, Echelle, 1}, Erreur)) << Echelle;
    EXPECT_NE(Erreur, "");
  }
}

}  // namespace
