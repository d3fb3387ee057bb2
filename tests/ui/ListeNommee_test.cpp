// The named-column list: its column orders, its lookups, its drawing through the owner's routines
// and its two editing loops.
#include "ui/ListeNommee.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Boucle.h"
#include "runtime/Dialogues.h"
#include "runtime/EvenementException.h"
#include "tests/ui/EssaiUi.h"
#include "ui/Canevas.h"
#include "ui/DessinTexte.h"
#include "ui/Fantome.h"
#include "ui/Ressources.h"
#include "ui/Saisies.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_liste_nommee {

namespace essai_liste_nommee {

using TV = TypeToucheDeValidation;

// Records the boxes instead of showing them.
struct BoitesNotees : IDialogues {
  std::vector<TypeDemandeMessage> Demandes;
  IDialogues* Ancien;
  BoitesNotees() : Ancien(EnregistrerDialogues(this)) {}
  ~BoitesNotees() override { EnregistrerDialogues(Ancien); }
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    Demandes.push_back(Demande);
    return ReponseOk;
  }
  void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override { Routine(); }
};

// Keeps the application's exception event while a test takes the reports.
struct RapportsNotes {
  std::vector<std::string> Messages;
  TypeEvenementException Ancien;
  RapportsNotes()
      : Ancien(DefinirEvenementExceptionApplication(
            [this](TObjetInterfacable*, const std::exception& E) { Messages.emplace_back(E.what()); })) {}
  ~RapportsNotes() { DefinirEvenementExceptionApplication(Ancien); }
};

// One call of an edit routine: the cell, and what the flags said meanwhile.
struct AppelEdition {
  int Colonne, Ligne;
  bool SaisieListe, EditionEnPlace, IndicesSuspendus;
  friend bool operator==(const AppelEdition&, const AppelEdition&) = default;
};

// The owner: three columns A, B, C of 50, 60 and 70 pixels, no fixed column, rows of 20 under one
// title row and the creation row. Each edit routine records its call and answers from the script
// (an empty script clears Continuer).
struct ListeNommeeEssai {
  struct Reponse {
    bool Continuer;
    TV Touche;
  };
  TTyxStringList Liste;
  std::deque<Reponse> Script;
  std::vector<AppelEdition> Appels;
  int FinsEdition = 0, Clics = 0;

  TypeRoutineEditionColonne Edition() {
    return [this](TTyxStringList& L, int Colonne, int Ligne, bool& Continuer, TV& Touche) {
      Appels.push_back({Colonne, Ligne, L.SaisieListe(), EditionEnPlaceEnCours(), L.IndicesSuspendus()});
      if (Script.empty()) {
        Continuer = false;
        return;
      }
      Continuer = Script.front().Continuer;
      Touche = Script.front().Touche;
      Script.pop_front();
    };
  }

  ListeNommeeEssai() {
    Liste.SetBorderStyle(TBorderStyle::bsNone);
    Liste.SetScrollBars(TScrollStyle::ssNone);
    Liste.SetDefaultRowHeight(20);
    Liste.SetRowCount(8);
    Liste.SetTyxOptions(TTyxOptions{TTyxOption::AvecCreation, TTyxOption::AvecModification});
    Liste.SetFixedRows(2);
    for (auto [Nom, Largeur] : {std::pair{"A", 50}, {"B", 60}, {"C", 70}})
      Liste.AjouterColonne(Nom, Largeur, nullptr, nullptr, nullptr, Edition(), "");
    Liste.SetFixedCols(0);
    Liste.SurTerminerEdition = [this](TTyxCustomList&) { ++FinsEdition; };
    Liste.OnDblClick = [this](TTyxCustomList&) { ++Clics; };
    Liste.resize(240, 200);
    Liste.show();
  }
  // The centre of a cell: columns start at 0, 51 and 112, rows every 21 pixels.
  static QPoint Centre(int Colonne, int Ligne) {
    static const int Debuts[] = {0, 51, 112};
    return {Debuts[Colonne] + 20, 21 * Ligne + 10};
  }
  void Creer() { QTest::mouseClick(Liste.viewport(), Qt::LeftButton, {}, Centre(0, 1)); }
  void Modifier(int Colonne, int Ligne) { QTest::mouseDClick(Liste.viewport(), Qt::LeftButton, {}, Centre(Colonne, Ligne)); }
  std::vector<std::pair<int, int>> Cellules() const {
    std::vector<std::pair<int, int>> C;
    for (const AppelEdition& A : Appels) C.emplace_back(A.Colonne, A.Ligne);
    return C;
  }
};

std::vector<int> Ordre(const TTyxStringList& L, bool Affichage) {
  std::vector<int> O;
  for (int P = 1; P <= L.NombreDefinitions(); ++P) O.push_back(Affichage ? L.ColonneAffichee(P) : L.ColonneLogique(P));
  return O;
}

}  // namespace essai_liste_nommee

using namespace essai_liste_nommee;

TEST(ListeCha, OperationsParPosition) {
  int Donnees[5] = {1, 2, 3, 4, 5};
  TListeCha<int> Chaine;
  auto Contenu = [&] {
    std::vector<int> V;
    for (auto* N = Chaine.Premier(); N; N = N->Suivant) V.push_back(*N->Donnee);
    // The chain read backwards gives the same nodes.
    std::vector<int> Arriere;
    for (auto* N = Chaine.Dernier(); N; N = N->Precedent) Arriere.insert(Arriere.begin(), *N->Donnee);
    EXPECT_EQ(V, Arriere);
    return V;
  };
  // An empty chain: no node anywhere, and an insertion at any position lands at the head.
  EXPECT_EQ(Chaine.Longueur(), 0);
  EXPECT_EQ(Chaine.NoeudEn(1), nullptr);
  EXPECT_EQ(Chaine.Extraire(1), nullptr);
  Chaine.Inserer(TListeCha<int>::CreerNoeud(&Donnees[2]), 7);
  EXPECT_EQ(Contenu(), (std::vector<int>{3}));
  struct Cas {
    int Donnee, Position;
    std::vector<int> Attendu;
  };
  const Cas Insertions[] = {
      {1, 1, {1, 3}},           // at the head
      {5, 9, {1, 3, 5}},        // beyond the last: at the tail
      {2, 2, {1, 2, 3, 5}},     // before the node at that position
      {4, 4, {1, 2, 3, 4, 5}},  // before the last
      {0, 0, {0, 1, 2, 3, 4, 5}},
  };
  int Zero = 0;
  for (const Cas& C : Insertions) {
    Chaine.Inserer(TListeCha<int>::CreerNoeud(C.Donnee == 0 ? &Zero : &Donnees[C.Donnee - 1]), C.Position);
    EXPECT_EQ(Contenu(), C.Attendu) << "insertion of " << C.Donnee << " at " << C.Position;
  }
  EXPECT_EQ(Chaine.Longueur(), 6);
  EXPECT_EQ(*Chaine.NoeudEn(3)->Donnee, 2);
  EXPECT_EQ(Chaine.NoeudEn(7), nullptr);
  EXPECT_EQ(Chaine.NoeudEn(0), nullptr);
  // Out: the first, the last, one inside; nothing beyond the length.
  EXPECT_EQ(*Chaine.Extraire(1)->Donnee, 0);
  EXPECT_EQ(*Chaine.Extraire(5)->Donnee, 5);
  EXPECT_EQ(Chaine.Extraire(5), nullptr);
  auto Trois = Chaine.Extraire(3);
  EXPECT_EQ(Contenu(), (std::vector<int>{1, 2, 4}));
  // A node out of the chain: position 0, not contained, and detaching it does nothing.
  EXPECT_EQ(Chaine.Position(Trois.get()), 0);
  EXPECT_FALSE(Chaine.Contient(Trois.get()));
  EXPECT_EQ(Chaine.Detacher(Trois.get()), nullptr);
  EXPECT_EQ(Contenu(), (std::vector<int>{1, 2, 4}));
  auto* Quatre = Chaine.NoeudEn(3);
  EXPECT_EQ(Chaine.Position(Quatre), 3);
  EXPECT_TRUE(Chaine.Contient(Quatre));
  Chaine.Detacher(Quatre);
  EXPECT_EQ(Contenu(), (std::vector<int>{1, 2}));
  EXPECT_EQ(*Chaine.Dernier()->Donnee, 2);
}

TEST(ListeNommee, DefinitionsAvertissementsEtRecherches) {
  BoitesNotees Boites;
  TTyxStringList L;
  L.SetBorderStyle(TBorderStyle::bsSingle);
  EXPECT_EQ(L.AjouterColonne("Nom", 80, nullptr, nullptr, nullptr, nullptr, "Le nom"), 1);
  EXPECT_EQ(L.AjouterColonne("Nom", 40, nullptr, nullptr, nullptr, nullptr, ""), 2);
  EXPECT_EQ(L.AjouterColonne("", 30, nullptr, nullptr, nullptr, nullptr, "   "), 3);
  // A name of 35 characters is kept and found by its first 30.
  const std::string Long(35, 'x');
  EXPECT_EQ(L.AjouterColonne(Long, 50, nullptr, nullptr, nullptr, nullptr, ""), 4);
  ASSERT_EQ(Boites.Demandes.size(), 2u);
  EXPECT_EQ(Boites.Demandes[0].Texte, "ATTENTION : la colonne nomm\xE9" "e 'Nom' existe d\xE9j\xE0 ");
  EXPECT_EQ(Boites.Demandes[1].Texte, "ATTENTION : impossible de g\xE9rer une colonne nomm\xE9" "e '' ");
  EXPECT_EQ(Boites.Demandes[0].Genre, TypeGenreMessage::GM_Standard);
  EXPECT_EQ(Boites.Demandes[0].Boutons, BoutonOk);
  EXPECT_EQ(L.ColCount(), 4);

  // The first of two columns of one name is the one found.
  EXPECT_EQ(L.NumeroColonne("Nom"), 1);
  EXPECT_EQ(L.NumeroColonne(std::string(30, 'x') + "yyy"), 4);
  EXPECT_EQ(L.NumeroColonne("Absent"), -1);
  EXPECT_EQ(L.NomColonne(2), "Nom");
  EXPECT_EQ(L.NomColonne(4), std::string(30, 'x'));
  EXPECT_EQ(L.NomColonne(0), "");
  EXPECT_EQ(L.NomColonne(5), "");
  EXPECT_EQ(L.ColonneAffichee(5), -1);
  EXPECT_EQ(L.ColonneLogique(0), -1);
  EXPECT_EQ(L.LargeurColonne("Nom"), 80);
  EXPECT_EQ(L.LargeurColonne("Absent"), 80);
  EXPECT_EQ(L.GetColWidths(1), 40);
  EXPECT_EQ(L.GetColWidths(9), L.DefaultColWidth());
  EXPECT_TRUE(L.AIndice(0));
  EXPECT_FALSE(L.AIndice(2));  // blank
  EXPECT_EQ(L.IndiceCellule(0, 0), "Le nom");
  L.OnTyxHint = [](TTyxStringList&, int Colonne, int, std::string& Texte) { Texte += "#" + std::to_string(Colonne); };
  EXPECT_EQ(L.IndiceCellule(0, 0), "Le nom#0");

  // Abscissas with a single border: names counted from 2, positions from 3, each column and its line.
  struct CasX {
    int X;
    const char* Nom;
  };
  for (const CasX& C : {CasX{0, "Nom"}, CasX{2, "Nom"}, CasX{82, "Nom"}, CasX{83, "Nom"}, CasX{124, ""}}) {
    // 2 + 81 = 83 starts the second column (also "Nom"), 83 + 41 = 124 the third (no name).
    EXPECT_EQ(L.ColonneEn(C.X), C.Nom) << C.X;
  }
  EXPECT_EQ(L.ColonneEn(155), std::string(30, 'x'));
  EXPECT_EQ(L.ColonneEn(206), "");
  EXPECT_EQ(L.AbscisseColonne("Nom"), 3);
  EXPECT_EQ(L.AbscisseColonne(Long), 3 + 81 + 41 + 31);
  EXPECT_EQ(L.AbscisseColonne("Absent"), -1);
  L.SetBorderStyle(TBorderStyle::bsNone);
  EXPECT_EQ(L.AbscisseColonne("Nom"), 1);
  EXPECT_EQ(L.ColonneEn(81), "Nom");

  L.SupprimerColonnes();
  EXPECT_EQ(L.NombreDefinitions(), 0);
  EXPECT_EQ(L.NumeroColonne("Nom"), -1);
}

TEST(ListeNommee, LargeurTotaleAvecEtSansBarreVerticale) {
  TTyxStringList L;
  L.AjouterColonne("A", 50, nullptr, nullptr, nullptr, nullptr, "");
  L.AjouterColonne("B", 60, nullptr, nullptr, nullptr, nullptr, "");
  L.SetDefaultRowHeight(20);
  L.SetRowCount(3);
  L.resize(300, 200);
  const int Colonnes = 1 + 51 + 61;
  const int Barre = L.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &L);
  struct Cas {
    TBorderStyle Bordure;
    int Lignes;
    TScrollStyle Barres;
    int Attendue;
  };
  const Cas Cases[] = {
      {TBorderStyle::bsSingle, 3, TScrollStyle::ssBoth, Colonnes + 4},
      {TBorderStyle::bsNone, 3, TScrollStyle::ssBoth, Colonnes},
      // Rows taller than the list: a vertical bar's width, when vertical bars are allowed.
      {TBorderStyle::bsSingle, 30, TScrollStyle::ssBoth, Colonnes + 4 + Barre},
      {TBorderStyle::bsNone, 30, TScrollStyle::ssVertical, Colonnes + Barre},
      {TBorderStyle::bsNone, 30, TScrollStyle::ssHorizontal, Colonnes},
  };
  for (const Cas& C : Cases) {
    L.SetBorderStyle(C.Bordure);
    L.SetRowCount(C.Lignes);
    L.SetScrollBars(C.Barres);
    EXPECT_EQ(L.LargeurTotale(), C.Attendue) << C.Lignes << " rows";
  }
}

TEST(ListeNommee, OrdresDesColonnes) {
  TTyxStringList L;
  for (const char* Nom : {"A", "B", "C", "D"}) L.AjouterColonne(Nom, 40, nullptr, nullptr, nullptr, nullptr, "");
  L.SetColWidths(0, 41);  // A, so that the widths show where each definition went
  struct Cas {
    int Numero, Position;
    std::vector<int> Affichage, Logique;
  };
  const Cas Cases[] = {
      {1, 3, {2, 3, 1, 4}, {2, 3, 1, 4}},  // A to the right: after its new logical predecessor C
      {4, 1, {4, 2, 3, 1}, {4, 2, 3, 1}},  // D to the left: before B
      {2, 0, {4, 2, 3, 1}, {4, 2, 3, 1}},  // 0: nothing
      {2, 2, {4, 2, 3, 1}, {4, 2, 3, 1}},  // its own position: nothing
      {3, 9, {4, 2, 1, 3}, {4, 2, 1, 3}},  // beyond the last: the last
  };
  for (const Cas& C : Cases) {
    L.DefinirPositionColonne(C.Numero, C.Position);
    EXPECT_EQ(Ordre(L, true), C.Affichage) << C.Numero << " to " << C.Position;
    EXPECT_EQ(Ordre(L, false), C.Logique);
  }
  // The grid's widths follow the definitions.
  EXPECT_EQ(L.TTyxCustomList::GetColWidths(2), 41);
  EXPECT_EQ(L.PositionAffichage(1), 3);

  L.DefinirOrdreColonne(3, 1);
  L.DefinirOrdreColonne(2, 5);  // beyond the columns: nothing
  EXPECT_EQ(L.OrdreColonne(1), 3);
  EXPECT_EQ(L.OrdreColonne(2), 2);
  EXPECT_EQ(L.OrdreColonne(5), -1);
}

TEST(ListeNommee, LargeursEtDeplacementsSuivisParLesDefinitions) {
  ListeNommeeEssai Essai;
  TTyxStringList& L = Essai.Liste;
  std::vector<int> Tailles;
  std::vector<std::pair<int, int>> Deplacees;
  L.SurTailleColonneChangee = [&](TTyxCustomList&, int Numero) { Tailles.push_back(Numero); };
  L.OnColumnMoved = [&](TTyxCustomList&, int De, int Vers) {
    // The orders are already changed when the owner hears of it.
    EXPECT_EQ(L.ColonneAffichee(Vers + 1), 3);
    Deplacees.emplace_back(De, Vers);
  };
  // A width set by the program reaches its definition, with the definition's number.
  L.SetColWidths(1, 66);
  EXPECT_EQ(L.Definition(2)->Largeur, 66);
  EXPECT_EQ(Tailles, (std::vector<int>{2}));
  // A rebuild puts the definitions' widths back without a word.
  L.AjouterColonne("D", 30, nullptr, nullptr, nullptr, nullptr, "");
  EXPECT_EQ(Tailles, (std::vector<int>{2}));

  // C dragged by its title before A: first on screen, and first logically.
  L.SetOptions(L.Options() + TListOptions{TListOption::goColMoving});
  QWidget* Zone = L.viewport();
  QTest::mousePress(Zone, Qt::LeftButton, {}, QPoint(118 + 20 + 6, 10));
  QTest::mouseMove(Zone, QPoint(20, 10));
  QTest::mouseRelease(Zone, Qt::LeftButton, {}, QPoint(20, 10));
  ASSERT_EQ(Deplacees, (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(Ordre(L, true), (std::vector<int>{3, 1, 2, 4}));
  EXPECT_EQ(Ordre(L, false), (std::vector<int>{3, 1, 2, 4}));
  EXPECT_EQ(L.GetColWidths(0), 70);
  // The logical place follows the new neighbour on the left.
  L.DefinirPositionColonne(4, 1);  // D first: display and logical 4, 3, 1, 2
  EXPECT_EQ(Ordre(L, false), (std::vector<int>{4, 3, 1, 2}));
}

TEST(ListeNommee, BoucleDeCreation) {
  struct Cas {
    const char* Nom;
    std::vector<ListeNommeeEssai::Reponse> Script;
    std::vector<int> Editables;  // definition numbers left editable
    int LignesEnPlus;            // rows SurTerminerCreation allows after the first (-1: no event)
    std::vector<int> Colonnes;   // the columns edited, in order
  };
  const Cas Cases[] = {
      {"tvRetour moves on, tvTabulationAvant edits the same column again",
       {{true, TV::tvRetour}, {true, TV::tvTabulationAvant}, {true, TV::tvRetour}, {true, TV::tvRetour}},
       {1, 2, 3},
       -1,
       {0, 1, 1, 2, 0}},
      {"the columns that cannot be edited are passed over", {{true, TV::tvRetour}}, {2}, -1, {1, 1}},
      {"SurTerminerCreation refuses a second row",
       {{true, TV::tvRetour}, {true, TV::tvRetour}, {true, TV::tvRetour}},
       {1, 2, 3},
       0,
       {0, 1, 2}},
      {"no column editable: ends at once", {}, {}, -1, {}},
  };
  for (const Cas& C : Cases) {
    SCOPED_TRACE(C.Nom);
    ListeNommeeEssai Essai;
    TTyxStringList& L = Essai.Liste;
    for (int N = 1; N <= 3; ++N)
      L.DefinirEditable(N, std::find(C.Editables.begin(), C.Editables.end(), N) != C.Editables.end());
    Essai.Script.assign(C.Script.begin(), C.Script.end());
    int Lignes = 0;
    if (C.LignesEnPlus >= 0) L.SurTerminerCreation = [&](TTyxStringList&) { return Lignes++ < C.LignesEnPlus; };
    L.SetCourante({2, 5});
    Essai.Creer();
    std::vector<int> Colonnes;
    for (const AppelEdition& A : Essai.Appels) {
      Colonnes.push_back(A.Colonne);
      EXPECT_EQ(A.Ligne, 1);
      // The list refuses scrolling and clicks while a routine runs.
      EXPECT_TRUE(A.SaisieListe);
      EXPECT_TRUE(A.EditionEnPlace);
      EXPECT_FALSE(A.IndicesSuspendus);
    }
    EXPECT_EQ(Colonnes, C.Colonnes);
    EXPECT_EQ(Essai.FinsEdition, 1);
    EXPECT_FALSE(L.SaisieListe());
    EXPECT_FALSE(EditionEnPlaceEnCours());
    EXPECT_FALSE(L.CreationEnCours());
    EXPECT_FALSE(L.Options().Contient(TListOption::goEditing));
    EXPECT_TRUE(L.Options().Contient(TListOption::goRangeSelect));
    // The cell current before the creation is current again.
    EXPECT_EQ(L.Courante(), (TypeCellule{2, 5}));
  }
}

TEST(ListeNommee, BoucleDeModification) {
  struct Cas {
    const char* Nom;
    int Colonne, Ligne;
    std::vector<ListeNommeeEssai::Reponse> Script;
    std::vector<int> Editables;
    std::vector<std::pair<int, int>> Cellules;
  };
  const Cas Cases[] = {
      {"tvFlecheDroite on the last editable column ends",
       1, 3, {{true, TV::tvFlecheDroite}, {true, TV::tvFlecheDroite}}, {1, 2, 3}, {{1, 3}, {2, 3}}},
      {"a move along the row passes over a column that cannot be edited",
       0, 3, {{true, TV::tvTabulationAvant}, {true, TV::tvFlecheGauche}}, {1, 3}, {{0, 3}, {2, 3}, {0, 3}}},
      {"rows by tvRetour and tvFlecheHaut, the same cell by tvAucune",
       2, 4, {{true, TV::tvRetour}, {true, TV::tvFlecheHaut}, {true, TV::tvAucune}}, {1, 2, 3},
       {{2, 4}, {2, 5}, {2, 4}, {2, 4}}},
      {"no row beyond the last", 0, 7, {{true, TV::tvPageBas}}, {1, 2, 3}, {{0, 7}}},
      {"no row above the first data row", 0, 2, {{true, TV::tvPageHaut}}, {1, 2, 3}, {{0, 2}}},
      {"a column that cannot be edited edits nothing", 1, 3, {}, {1, 3}, {}},
  };
  for (const Cas& C : Cases) {
    SCOPED_TRACE(C.Nom);
    ListeNommeeEssai Essai;
    TTyxStringList& L = Essai.Liste;
    for (int N = 1; N <= 3; ++N)
      L.DefinirEditable(N, std::find(C.Editables.begin(), C.Editables.end(), N) != C.Editables.end());
    Essai.Script.assign(C.Script.begin(), C.Script.end());
    Essai.Modifier(C.Colonne, C.Ligne);
    EXPECT_EQ(Essai.Cellules(), C.Cellules);
    for (const AppelEdition& A : Essai.Appels) EXPECT_TRUE(A.IndicesSuspendus && A.SaisieListe && A.EditionEnPlace);
    EXPECT_EQ(Essai.FinsEdition, 1);
    // The double click comes last, once.
    EXPECT_EQ(Essai.Clics, 1);
    EXPECT_FALSE(L.IndicesSuspendus());
    EXPECT_FALSE(L.ModificationEnCours());
    EXPECT_EQ(L.CelluleEnEdition(), (TypeCellule{-1, -1}));
    EXPECT_FALSE(L.Options().Contient(TListOption::goEditing));
    if (C.Cellules.size() > 1) {
      // The last row moved to is the selection.
      ASSERT_EQ(L.NombreElements(), 1);
      EXPECT_EQ(L.LigneElement(L.Element(1)), C.Cellules.back().second);
    }
  }
}

TEST(ListeNommee, PendantUneRoutineLaListeRefuseDefilementClicsEtSelection) {
  ListeNommeeEssai Essai;
  TTyxStringList& L = Essai.Liste;
  L.SetRowCount(30);
  bool Vu = false;
  L.Definition(1)->Edition = [&](TTyxStringList& Liste, int, int, bool& Continuer, TV&) {
    Vu = true;
    Continuer = false;
    EXPECT_FALSE(Liste.RequeteSelection({0, 5}));
    QTest::mouseClick(Liste.viewport(), Qt::LeftButton, {}, ListeNommeeEssai::Centre(1, 6));
    EXPECT_EQ(Liste.NombreElements(), 0);
    const int Haut = Liste.TopRow();
    QWheelEvent Molette(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(Liste.viewport(), &Molette);
    EXPECT_EQ(Liste.TopRow(), Haut);
    // A double click starts no modification inside the creation.
    QTest::mouseDClick(Liste.viewport(), Qt::LeftButton, {}, ListeNommeeEssai::Centre(1, 6));
  };
  Essai.Creer();
  EXPECT_TRUE(Vu);
  EXPECT_EQ(Essai.Appels.size(), 0u);
  EXPECT_EQ(Essai.Clics, 0);
  // Afterwards the same requests are granted.
  EXPECT_TRUE(L.RequeteSelection({0, 5}));
}

TEST(ListeNommee, UneRoutineQuiLeveRendLaListeASonEtat) {
  RapportsNotes Rapports;
  for (const bool Creation : {true, false}) {
    SCOPED_TRACE(Creation ? "creation" : "modification");
    ListeNommeeEssai Essai;
    TTyxStringList& L = Essai.Liste;
    int Appels = 0;
    L.Definition(1)->Edition = [&](TTyxStringList&, int, int, bool&, TV&) {
      ++Appels;
      throw std::runtime_error("routine en panne");
    };
    if (Creation)
      Essai.Creer();
    else
      Essai.Modifier(0, 3);
    EXPECT_EQ(Appels, 1);
    ASSERT_FALSE(Rapports.Messages.empty());
    EXPECT_EQ(Rapports.Messages.back(), "routine en panne");
    EXPECT_FALSE(L.SaisieListe());
    EXPECT_FALSE(EditionEnPlaceEnCours());
    EXPECT_FALSE(L.IndicesSuspendus());
    EXPECT_FALSE(L.CreationEnCours());
    EXPECT_FALSE(L.Options().Contient(TListOption::goEditing));
    EXPECT_EQ(Essai.FinsEdition, 1);
    // The list takes clicks again.
    QTest::mouseClick(L.viewport(), Qt::LeftButton, {}, ListeNommeeEssai::Centre(1, 6));
    ASSERT_EQ(L.NombreElements(), 1);
    EXPECT_EQ(L.Element(1), 5);
  }
}

TEST(ListeNommee, SaisieAuClavierSurTroisColonnesEtDeuxLignes) {
  // The owner edits each cell with an in-place field; the keys are typed into the field as a user
  // would, Tab going to the next column and Enter to the next row.
  ListeNommeeEssai Essai;
  TTyxStringList& L = Essai.Liste;
  struct Saisie {
    int Colonne, Ligne;
    std::string Texte;
    TV Touche;
  };
  std::vector<Saisie> Saisies;
  struct Frappe {
    const char* Texte;
    Qt::Key Touche;
  };
  std::deque<Frappe> Frappes{{"un", Qt::Key_Tab},   {"deux", Qt::Key_Tab}, {"trois", Qt::Key_Return},
                             {"quatre", Qt::Key_Tab}, {"cinq", Qt::Key_Tab}, {"six", Qt::Key_Escape}};
  const auto Routine = [&](TTyxStringList& Liste, int Colonne, int Ligne, bool& Continuer, TV& Touche) {
    ASSERT_FALSE(Frappes.empty());
    const Frappe F = Frappes.front();
    Frappes.pop_front();
    plateforme::BoucleCourante()->Differer([F] {
      ASSERT_NE(ChampsSaisieSimple(), nullptr);
      QTest::keyClicks(ChampsSaisieSimple(), QString::fromLatin1(F.Texte));
      QTest::keyClick(ChampsSaisieSimple(), F.Touche);
    });
    std::string Texte;
    Continuer = SaisirDansCellule(Liste, TypeDonneeSaisie::tdsTexte, Colonne, Ligne, 20, 0, false,
                                  ToucheValidationTabulationRetour, Touche, Texte);
    Saisies.push_back({Colonne, Ligne, Texte, Touche});
  };
  for (int N = 1; N <= 3; ++N) L.Definition(N)->Edition = Routine;
  QApplication::setActiveWindow(&L);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&L));
  // Row by row from the first data row: Tab to the next column, Enter to the next row's first column.
  L.SurContinuerEdition = [](TTyxStringList& Liste, TypeCellule Cellule, int& Colonnes, int& Lignes, TV Touche) {
    if (Touche == TV::tvRetour) {
      Lignes = 1;
      Colonnes = -Cellule.Colonne;
    } else {
      Colonnes = 1;
    }
    static_cast<void>(Liste);
  };
  Essai.Modifier(0, 2);
  ASSERT_EQ(Saisies.size(), 6u);
  const std::vector<std::tuple<int, int, std::string, TV>> Attendues{
      {0, 2, "un", TV::tvTabulationAvant},     {1, 2, "deux", TV::tvTabulationAvant}, {2, 2, "trois", TV::tvRetour},
      {0, 3, "quatre", TV::tvTabulationAvant}, {1, 3, "cinq", TV::tvTabulationAvant}, {2, 3, "", TV::tvAucune}};
  for (size_t I = 0; I < Saisies.size(); ++I) {
    EXPECT_EQ(Saisies[I].Colonne, std::get<0>(Attendues[I])) << I;
    EXPECT_EQ(Saisies[I].Ligne, std::get<1>(Attendues[I])) << I;
    EXPECT_EQ(Saisies[I].Texte, std::get<2>(Attendues[I])) << I;
    EXPECT_EQ(Saisies[I].Touche, std::get<3>(Attendues[I])) << I;
  }
  EXPECT_EQ(Essai.FinsEdition, 1);
  EXPECT_FALSE(EntreeEnCours());
}

namespace essai_liste_nommee {
// A list of three columns: titles in bold, the creation row's cells with a grey dash, data cells
// with their column and row.
struct ListeDessinee {
  TTyxStringList Liste;
  ListeDessinee() {
    Liste.SetBorderStyle(TBorderStyle::bsSingle);
    Liste.SetScrollBars(TScrollStyle::ssNone);
    Liste.SetDefaultRowHeight(20);
    Liste.SetRowCount(6);
    Liste.SetTyxOptions(TTyxOptions{TTyxOption::AvecCreation});
    Liste.SetFixedRows(2);
    const auto Titre = [](TTyxStringList& L, int Colonne, int, uint8_t, const QRect& R) {
      TCanevas& C = L.Canevas();
      C.Police.Gras = true;
      C.Pinceau.Vide = true;
      C.TexteDans(R.adjusted(3, 0, 0, 0), L.NomColonne(L.ColonneAffichee(Colonne + 1)), Qt::AlignLeft | Qt::AlignVCenter);
    };
    const auto Creation = [](TTyxStringList& L, int, int, uint8_t, const QRect& R) {
      TCanevas& C = L.Canevas();
      C.Pinceau.Couleur = clGray;
      C.Pinceau.Vide = false;
      C.Remplir(QRect(R.left() + 2, R.center().y(), std::max(0, R.width() - 4), 1));
    };
    const auto Donnees = [](TTyxStringList& L, int Colonne, int Ligne, uint8_t, const QRect& R) {
      TCanevas& C = L.Canevas();
      C.Pinceau.Vide = true;
      C.TexteDans(R.adjusted(3, 0, 0, 0), std::to_string(Colonne) + "." + std::to_string(Ligne),
                  Qt::AlignLeft | Qt::AlignVCenter);
    };
    Liste.AjouterColonne("Nom", 70, Titre, Creation, Donnees, nullptr, "Le nom de la personne");
    Liste.AjouterColonne("Ville", 60, Titre, Creation, Donnees, nullptr, "");
    Liste.AjouterColonne("Age", 40, Titre, Creation, Donnees, nullptr, "");
    Liste.SetFixedCols(0);
    Liste.resize(200, 140);
    Liste.show();
  }
};
}  // namespace essai_liste_nommee

TEST(ListeNommee, ImageTitresGrasEtLigneDeCreation) {
  ListeDessinee Essai;
  EXPECT_TRUE(ComparerAvecReference(Essai.Liste, "liste_nommee"));
}

TEST(ListeNommee, BulleDuTitreAuBoutonDroit) {
  ListeDessinee Essai;
  TTyxStringList& L = Essai.Liste;
  L.ShowTyxHint = true;
  QWidget* Zone = L.viewport();
  // Without a hint (and without OnTyxHint) a title shows nothing; a data row never does.
  QTest::mousePress(Zone, Qt::RightButton, {}, QPoint(90, 10));
  EXPECT_EQ(Fantome(), nullptr);
  QTest::mouseRelease(Zone, Qt::RightButton, {}, QPoint(90, 10));
  QTest::mousePress(Zone, Qt::RightButton, {}, QPoint(20, 60));
  EXPECT_EQ(Fantome(), nullptr);
  QTest::mouseRelease(Zone, Qt::RightButton, {}, QPoint(20, 60));
  // Over the hinted title: the hint cursor, then the bubble under the title until the release.
  QTest::mouseMove(Zone, QPoint(150, 100));
  QTest::mouseMove(Zone, QPoint(20, 10));
  EXPECT_EQ(Zone->cursor().shape(), CurseurProgramme(L.HintCursor).shape());
  QTest::mousePress(Zone, Qt::RightButton, {}, QPoint(20, 10));
  TFantome* Bulle = Fantome();
  ASSERT_NE(Bulle, nullptr);
  EXPECT_TRUE(Bulle->Bulle);
  EXPECT_EQ(Bulle->Texte(), "Le nom de la personne");
  const QPoint Coin = Zone->mapToGlobal(L.RectangleCellules(0, 1, 0, 1).topLeft());
  EXPECT_EQ(Bulle->pos(), Coin + QPoint(3, 3));
  QImage Image(260, 160, QImage::Format_ARGB32);
  Image.fill(Qt::white);
  {
    QPainter Peintre(&Image);
    Peintre.drawPixmap(0, 0, L.grab());
    Peintre.drawPixmap(Bulle->pos() - L.mapToGlobal(QPoint(0, 0)), Bulle->grab());
  }
  EXPECT_TRUE(ComparerAvecReference(Image, "liste_nommee_bulle"));
  QTest::mouseRelease(Zone, Qt::RightButton, {}, QPoint(20, 10));
  EXPECT_EQ(Fantome(), nullptr);
  // With OnTyxHint every title has one.
  L.OnTyxHint = [](TTyxStringList&, int Colonne, int, std::string& Texte) { Texte = "colonne " + std::to_string(Colonne); };
  QTest::mousePress(Zone, Qt::RightButton, {}, QPoint(90, 10));
  ASSERT_NE(Fantome(), nullptr);
  EXPECT_EQ(Fantome()->Texte(), "colonne 1");
  QTest::mouseRelease(Zone, Qt::RightButton, {}, QPoint(90, 10));
  // A low list shows the bubble at the title itself.
  L.resize(200, 40);
  QTest::mousePress(Zone, Qt::RightButton, {}, QPoint(20, 10));
  ASSERT_NE(Fantome(), nullptr);
  EXPECT_EQ(Fantome()->pos(), Zone->mapToGlobal(L.RectangleCellules(0, 0, 0, 0).topLeft()) + QPoint(3, 3));
  QTest::mouseRelease(Zone, Qt::RightButton, {}, QPoint(20, 10));
}

}  // namespace essai_liste_nommee
