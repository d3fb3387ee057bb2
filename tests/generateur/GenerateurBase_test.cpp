// The generated bases: the rows each size promises, made through the tables' routines, written as a
// base that reads back whole, the same seed giving the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/Eleves.h"
#include "model/resources/Matieres.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/PublicationSurInternet.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/XiInterne.h"
#include "tests/base/BaseOuverteEssai.h"
#include "tools/generateur/GenerateurBase.h"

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
  for (const TypeTailleBase Taille : {TypeTailleBase::TB_Vide, TypeTailleBase::TB_Unite, TypeTailleBase::TB_Realiste}) {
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
// the pieces linked to a parent holding their resources over the union of their weeks.
struct TypeBilanCours {
  int32_t Conflits = 0, NonPlaces = 0, PiecesLiees = 0, ParentsIncomplets = 0;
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
  for (bool Trouve = XiAllerAuPremier(C, 0); Trouve; Trouve = XiAllerAuSuivant(C, 0)) {
    const TypeCours Cours = TableCours.Ligne();
    B.NonPlaces += Cours.GenreCours != GC_Parent && !EstEtatPlace(Cours.Etat);
    EXPECT_TRUE(Cours.GenreCours == GC_Simple || Cours.ModeSemaines == 1);
    if (Cours.GenreCours != GC_Piece) continue;
    const uint32_t Piece = TableCours.NumeroCourant();
    EmpilerCoursCourant();
    const uint32_t Parent = CoursParent();
    B.PiecesLiees += Parent != Piece && Parent != 0;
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
    FermerBase();
  }
}

TEST_F(TEssaiGenerateur, LaMemeGraineEcritLesMemesFichiers) {
  const auto A = Ecrire("A", {TypeTailleBase::TB_Unite, 1, 42});
  const auto B = Ecrire("B", {TypeTailleBase::TB_Unite, 1, 42});
  const auto C = Ecrire("C", {TypeTailleBase::TB_Unite, 1, 43});
  ASSERT_EQ(A.size(), B.size());
  for (auto a = A.begin(), b = B.begin(); a != A.end(); ++a, ++b) {
    if (a->first == "A.SMP") continue;  // the header holds the save's date
    EXPECT_TRUE(a->second == b->second) << a->first;
  }
  EXPECT_FALSE(A.at("A.ELE") == C.at("C.ELE")) << "another seed, other students";
  EXPECT_FALSE(A.at("A.CRS") == C.at("C.CRS")) << "another seed, other places";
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
