// The rows the user selects, creates, modifies, deletes, moves and searches in the list control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <functional>
#include <qpa/qwindowsysteminterface.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Boucle.h"
#include "platform/BoucleFactice.h"
#include "runtime/EvenementException.h"
#include "tests/ui/EssaiListeTyx.h"
#include "tests/ui/EssaiUi.h"
#include "ui/Fantome.h"
#include "ui/ListeTyx.h"
#include "ui/Saisies.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_liste_tyx_lignes {

namespace essai_liste_lignes {

using essai_liste::ListeEssai;

// The centre of a cell of ListeEssai.
QPoint CentreCellule(int Colonne, int Ligne) {
  // Columns follow each other every 41 pixels and rows every 21, so {2, 4} gives (41 * 2 + 20, 21
  // * 4 + 10) = (102, 94). Scrolling is not taken into account: the point is right only while the
  // list still shows its first column and row.
  return {41 * Colonne + 20, 21 * Ligne + 10};
}

// Elements are numbered from 1 to NombreElements() inclusive, not from 0. The vector keeps the
// order in which the list gives them, so the comparisons made with it check the order as well as
// the rows.
std::vector<int> Selection(const TTyxCustomList& Liste) {
  std::vector<int> Elements;
  for (int N = 1; N <= Liste.NombreElements(); ++N) Elements.push_back(Liste.Element(N));
  return Elements;
}

// Sets the selection without telling the owner: SuppressionEtEchappementAuClavier calls it with
// the counters in place and still expects no SurSelection. A test can therefore prepare its rows
// before or after building its Compteurs.
void Selectionner(TTyxDrawList& Liste, const std::vector<int>& Elements) {
  Liste.ViderElements();
  for (int E : Elements) Liste.AjouterElement(E);
}

// Counts the selection events and the clicks.
struct Compteurs {
  int Selections = 0, Infos = 0, Clics = 0, Suppressions = 0, Modifications = 0;
  // The handlers capture this, so the object must stay where it was built for as long as the list
  // can raise events. It takes over five events of the list; a test that wants its own handler for
  // one of them has to set it afterwards.
  explicit Compteurs(TTyxCustomList& Liste) {
    Liste.SurSelection = [this](TTyxCustomList&) { ++Selections; };
    Liste.SurAfficherInfos = [this](TTyxCustomList&) { ++Infos; };
    Liste.OnClick = [this](TTyxCustomList&) { ++Clics; };
    Liste.SurSuppression = [this](TTyxCustomList&) { ++Suppressions; };
    Liste.SurModification = [this](TTyxCustomList&) { ++Modifications; };
  }
};

// The list and the ghost as the screen shows them, on a white ground of 300 by 240.
QImage ImageGlissement(TTyxCustomList& Liste) {
  QImage Image(300, 240, QImage::Format_ARGB32);
  Image.fill(Qt::white);
  QPainter Peintre(&Image);
  Peintre.drawPixmap(0, 0, Liste.grab());
  // The ghost is a window of its own, absent from the list's grab, so it is drawn on top. Its
  // position is on the screen; subtracting the list's origin brings it into the picture, and the
  // ground is 300 wide so that a ghost past the right edge still shows.
  if (TFantome* Ghost = Fantome()) Peintre.drawPixmap(Ghost->pos() - Liste.mapToGlobal(QPoint(0, 0)), Ghost->grab());
  return Image;
}

// Keeps the application's exception event while a test replaces it.
struct ExceptionsRecueillies {
  // Declared before Ancien because members are built in this order: the handler installed while
  // Ancien is initialised writes to Messages, which must already exist.
  std::vector<std::string> Messages;
  TypeEvenementException Ancien;
  ExceptionsRecueillies()
      : Ancien(DefinirEvenementExceptionApplication(
            [this](TObjetInterfacable*, const std::exception& E) { Messages.emplace_back(E.what()); })) {}
  // Puts back the handler that the constructor received in exchange for its own. Without it the
  // application would keep a handler pointing to a destroyed object.
  ~ExceptionsRecueillies() { DefinirEvenementExceptionApplication(Ancien); }
};

}  // namespace essai_liste_lignes

using namespace essai_liste_lignes;

TEST(ListeTyxLignes, ChaqueRequeteASaRegleEtSonEvenement) {
  using TypeDemande = bool (TTyxCustomList::*)(TypeCellule);
  struct Cas {
    const char* Nom;
    // Pointers to members let one loop run the five requests: Evenement designates the event to
    // fill in and Demande the method that asks it. Each row must pair the two that belong
    // together, with the option that opens them.
    TTyxCustomList::TypeRequete TTyxCustomList::*Evenement;
    TypeDemande Demande;
    TTyxOption Option;
    // HorsRegle is a cell that the request refuses by itself: a row other than 0 for a creation,
    // column 0 for a deletion or a selection, row 0 for a move. The modification has no such cell
    // here, so it repeats Permise and the check is skipped.
    TypeCellule Permise, HorsRegle;
  };
  const Cas Table[] = {
      {"creation", &TTyxCustomList::SurRequeteCreation, &TTyxCustomList::RequeteCreation,
       TTyxOption::AvecCreation, {2, 0}, {2, 3}},
      {"modification", &TTyxCustomList::SurRequeteModification, &TTyxCustomList::RequeteModification,
       TTyxOption::AvecModification, {2, 3}, {2, 3}},
      {"suppression", &TTyxCustomList::SurRequeteSuppression, &TTyxCustomList::RequeteSuppression,
       TTyxOption::AvecSuppression, {2, 3}, {0, 3}},
      {"deplacement", &TTyxCustomList::SurRequeteDeplacement, &TTyxCustomList::RequeteDeplacement,
       TTyxOption::AvecDeplacement, {2, 3}, {2, 0}},
      {"selection", &TTyxCustomList::SurRequeteSelection, &TTyxCustomList::RequeteSelection,
       TTyxOption::AvecMultiSelec, {2, 3}, {0, 3}},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    ListeEssai Essai;
    TTyxDrawList& L = Essai.Liste;
    int Questions = 0;
    bool Reponse = true;
    L.*C.Evenement = [&](TTyxCustomList&, TypeCellule) {
      ++Questions;
      // The question is counted before the throw, and a refusal is made by an exception rather
      // than by returning false, so that the path reporting to the application is the one
      // exercised.
      if (!Reponse) throw std::runtime_error("refus");
      return Reponse;
    };
    // Without its option (the selection: with SansSelection) the event is never asked.
    L.SetTyxOptions(C.Option == TTyxOption::AvecMultiSelec ? TTyxOptions{TTyxOption::SansSelection}
                                                           : TTyxOptions{});
    EXPECT_FALSE((L.*C.Demande)(C.Permise));
    L.SetTyxOptions({C.Option});
    if (!(C.Permise == C.HorsRegle)) {
      EXPECT_FALSE((L.*C.Demande)(C.HorsRegle));
    }
    // Still zero after two refusals: the option and the rule on the cell are checked before the
    // owner is asked. The permitted cell then brings exactly one question.
    EXPECT_EQ(Questions, 0);
    EXPECT_TRUE((L.*C.Demande)(C.Permise));
    EXPECT_EQ(Questions, 1);
    // An owner that throws refuses, and the exception is reported.
    ExceptionsRecueillies Exceptions;
    Reponse = false;
    EXPECT_FALSE((L.*C.Demande)(C.Permise));
    EXPECT_EQ(Exceptions.Messages, std::vector<std::string>{"refus"});
    // Absent, the event allows.
    L.*C.Evenement = nullptr;
    // The option is still set from above, so only the event has changed since the refusal just
    // before.
    EXPECT_TRUE((L.*C.Demande)(C.Permise));
  }
}

TEST(ListeTyxLignes, LaSelectionDemandeLaFinDUneEntreeEnCours) {
  ListeEssai Essai;
  int Questions = 0;
  // This handler would accept, since the count is 1 at its first call. The refusal can then come
  // only from the entry in progress, and the count left at 0 shows that the owner was not even
  // asked.
  Essai.Liste.SurRequeteSelection = [&](TTyxCustomList&, TypeCellule) { return ++Questions > 0; };
  const TypeRoutineEntreeEnCours Routine = RoutineEntreeEnCours;
  RoutineEntreeEnCours = [] { return true; };
  EXPECT_FALSE(Essai.Liste.RequeteSelection({2, 3}));
  // The routine is global to the program: it is put back before the last check, otherwise the
  // following tests would find an entry apparently in progress and have their selections refused.
  RoutineEntreeEnCours = Routine;
  EXPECT_EQ(Questions, 0);
}

TEST(ListeTyxLignes, OperationsDeSelection) {
  ListeEssai Essai;
  TTyxDrawList& L = Essai.Liste;
  Compteurs C(L);
  // Row 4 is never allowed.
  L.SurRequeteSelection = [](TTyxCustomList&, TypeCellule Cellule) { return Cellule.Ligne != 4; };
  // A refused row leaves the selection as it was and raises nothing. The same silence is expected
  // below for row 0, which the handler would have allowed.
  L.SelectionnerLigne({2, 4});
  EXPECT_EQ(Selection(L), std::vector<int>{});
  EXPECT_EQ(C.Selections, 0);
  L.SelectionnerLigne({2, 0});
  EXPECT_EQ(C.Selections, 0);
  L.SelectionnerLigne({2, 2});
  EXPECT_EQ(Selection(L), std::vector<int>{2});
  EXPECT_EQ(C.Selections, 1);
  EXPECT_EQ(C.Infos, 1);
  // The range goes from the selected row 2 to row 6 and the owner's rule applies to each row: 4 is
  // passed over without stopping the extension, which leaves 2, 3, 5, 6.
  L.EtendreSelection({2, 6});
  EXPECT_EQ(Selection(L), (std::vector<int>{2, 3, 5, 6}));
  L.BasculerLigne({2, 3});
  EXPECT_EQ(Selection(L), (std::vector<int>{2, 5, 6}));
  L.BasculerLigne({2, 4});
  EXPECT_EQ(Selection(L), (std::vector<int>{2, 5, 6}));
  L.BasculerLigne({2, 9});
  EXPECT_EQ(Selection(L), (std::vector<int>{2, 5, 6, 9}));
  // The extension and the toggles before this point have raised events whose number is not fixed
  // here. Counting from now shows that emptying three or more rows tells the owner once, not once
  // per row.
  const int Avant = C.Selections;
  L.DeselectionnerTout();
  EXPECT_EQ(Selection(L), std::vector<int>{});
  EXPECT_EQ(C.Selections, Avant + 1);
}

TEST(ListeTyxLignes, ClicsSurLesLignes) {
  struct Cas {
    const char* Nom;
    TTyxOptions Options;
    std::vector<int> Avant;
    int Ligne;
    Qt::KeyboardModifiers Touches;
    std::vector<int> Apres;
  };
  const TTyxOptions Multi{TTyxOption::AvecMultiSelec};
  // With Shift the range is filled between the selection and the clicked row: {3, 5} and a click
  // on 8 give 3 to 8, while a click on 1 gives 1 to 5. With nothing selected, Shift has no
  // starting point and selects nothing. Without AvecMultiSelec, Shift and Ctrl fall back to
  // choosing the single row, except that Ctrl on the selected row removes it.
  const Cas Table[] = {
      {"clic simple", Multi, {2, 5}, 7, {}, {7}},
      {"sans selection", {TTyxOption::SansSelection, TTyxOption::AvecMultiSelec}, {}, 3, {}, {}},
      {"shift sans selection", Multi, {}, 8, Qt::ShiftModifier, {}},
      {"shift etend", Multi, {3, 5}, 8, Qt::ShiftModifier, {3, 4, 5, 6, 7, 8}},
      {"shift vers le haut", Multi, {3, 5}, 1, Qt::ShiftModifier, {1, 2, 3, 4, 5}},
      {"ctrl ajoute", Multi, {2}, 4, Qt::ControlModifier, {2, 4}},
      {"ctrl retire", Multi, {2, 4}, 4, Qt::ControlModifier, {2}},
      {"ctrl retire sans multi", {}, {4}, 4, Qt::ControlModifier, {}},
      {"ctrl sans multi choisit", {}, {2}, 4, Qt::ControlModifier, {4}},
      {"shift sans multi choisit", {}, {2}, 4, Qt::ShiftModifier, {4}},
      {"bascule", {TTyxOption::AvecMultiSelec, TTyxOption::AvecToggle}, {2}, 4, {}, {2, 4}},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    ListeEssai Essai;
    Essai.Liste.SetTyxOptions(C.Options);
    Selectionner(Essai.Liste, C.Avant);
    Compteurs N(Essai.Liste);
    QTest::mouseClick(Essai.Liste.viewport(), Qt::LeftButton, C.Touches, CentreCellule(2, C.Ligne));
    EXPECT_EQ(Selection(Essai.Liste), C.Apres);
    // The click is told to the owner in each case, even when the selection does not change, as
    // with SansSelection.
    EXPECT_EQ(N.Clics, 1);
  }
  ListeEssai Essai;
  Essai.Liste.SetTyxOptions({TTyxOption::SansSelection, TTyxOption::AvecMultiSelec});
  // The two options exclude each other and SansSelection wins: the setter drops AvecMultiSelec
  // instead of keeping both.
  EXPECT_FALSE(Essai.Liste.TyxOptions().Contient(TTyxOption::AvecMultiSelec));
}

TEST(ListeTyxLignes, Touches) {
  // The list shows rows 1 to 8 whole; its data rows go from 1 to 29.
  struct Cas {
    const char* Nom;
    std::vector<int> Avant;
    int Touche;
    Qt::KeyboardModifiers Modificateurs;
    TTyxOptions Options;
    std::vector<int> Apres;
    TypeCellule Courante;
    int Clics;
    int Haut;
  };
  const TTyxOptions Multi{TTyxOption::AvecMultiSelec};
  const TTyxOptions Modif{TTyxOption::AvecMultiSelec, TTyxOption::AvecModification};
  // Moves start from the first selected row: {5, 9} and Down give 6. A page is the 8 whole rows,
  // so 5 becomes 13, and the top row follows just enough to show it: 13 - 8 + 1 = 6. In the same
  // way row 29 needs 22 on top. Ctrl changes the meaning: Ctrl+Down scrolls by one row without
  // selecting, and Ctrl+PageDown goes to row 8, the last one shown whole, without scrolling.
  const Cas Table[] = {
      {"bas sans selection", {}, Qt::Key_Down, {}, Multi, {1}, {1, 1}, 1, 1},
      {"bas", {5, 9}, Qt::Key_Down, {}, Multi, {6}, {1, 6}, 1, 1},
      {"haut", {5}, Qt::Key_Up, {}, Multi, {4}, {1, 4}, 1, 1},
      {"haut en butee", {1}, Qt::Key_Up, {}, Multi, {1}, {1, 1}, 1, 1},
      {"bas en butee", {29}, Qt::Key_Down, {}, Multi, {29}, {1, 29}, 1, 22},
      {"page bas", {5}, Qt::Key_PageDown, {}, Multi, {13}, {1, 13}, 1, 6},
      {"page haut bornee", {5}, Qt::Key_PageUp, {}, Multi, {1}, {1, 1}, 1, 1},
      {"debut", {5}, Qt::Key_Home, {}, Multi, {1}, {1, 1}, 1, 1},
      {"fin", {5}, Qt::Key_End, {}, Multi, {29}, {1, 29}, 1, 22},
      {"ctrl fin", {5}, Qt::Key_End, Qt::ControlModifier, Multi, {29}, {3, 29}, 1, 22},
      {"ctrl page bas", {2}, Qt::Key_PageDown, Qt::ControlModifier, Multi, {8}, {1, 8}, 1, 1},
      {"ctrl bas defile", {2}, Qt::Key_Down, Qt::ControlModifier, Multi, {2}, {1, 1}, 0, 2},
      {"modification: seule la selection bouge", {5}, Qt::Key_Down, {}, Modif, {6}, {1, 1}, 0, 1},
      {"sans selection possible", {}, Qt::Key_Down, {}, {TTyxOption::SansSelection}, {}, {1, 1}, 1, 1},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    ListeEssai Essai;
    TTyxDrawList& L = Essai.Liste;
    L.SetTyxOptions(C.Options);
    Selectionner(L, C.Avant);
    Compteurs N(L);
    // Keys go to the list itself, whereas the mouse events of these tests go to its viewport, the
    // child widget that receives them in a Qt scroll area.
    QTest::keyClick(&L, static_cast<Qt::Key>(C.Touche), C.Modificateurs);
    EXPECT_EQ(Selection(L), C.Apres);
    EXPECT_EQ(L.Courante(), C.Courante);
    EXPECT_EQ(N.Clics, C.Clics);
    EXPECT_EQ(L.TopRow(), C.Haut);
  }
}

TEST(ListeTyxLignes, SuppressionEtEchappementAuClavier) {
  ListeEssai Essai;
  TTyxDrawList& L = Essai.Liste;
  Compteurs N(L);
  std::vector<TypeCellule> Demandes;
  L.SurRequeteSuppression = [&](TTyxCustomList&, TypeCellule Cellule) {
    Demandes.push_back(Cellule);
    return true;
  };
  Selectionner(L, {4, 7});
  QTest::keyClick(&L, Qt::Key_Delete);
  EXPECT_EQ(N.Suppressions, 0);
  L.SetTyxOptions({TTyxOption::AvecSuppression, TTyxOption::AvecCreation});
  QTest::keyClick(&L, Qt::Key_Delete);
  ASSERT_EQ(Demandes.size(), 1u);
  // Two rows are selected but the owner is asked once, about the first of them, and SurSuppression
  // is raised once for the whole selection.
  EXPECT_EQ(Demandes[0], (TypeCellule{1, 4}));
  EXPECT_EQ(N.Suppressions, 1);
  L.ViderElements();
  QTest::keyClick(&L, Qt::Key_Delete);
  EXPECT_EQ(N.Suppressions, 1);

  // Escape tells the owner again during a creation only.
  QTest::keyClick(&L, Qt::Key_Escape);
  EXPECT_EQ(N.Selections, 0);
  L.SetCreationEnCours(true);
  QTest::keyClick(&L, Qt::Key_Escape);
  EXPECT_EQ(N.Selections, 1);
}

TEST(ListeTyxLignes, RechercheAuClavier) {
  ListeEssai Essai;
  TTyxDrawList& L = Essai.Liste;
  uint64_t Maintenant = 5000;
  // A clock held by the test makes the delay between keys exact: b comes 900 ms after a and is
  // joined to it as "ab", while x comes 1001 ms after b and starts a new text.
  L.Horloge = [&] { return Maintenant; };
  std::vector<std::string> Cherches;
  L.SurParseur = [&](TTyxCustomList&, const std::string& Texte) {
    Cherches.push_back(Texte);
    // The answer is the row to go to. Here 12 is an ordinary row, 500 lies beyond the 29 data
    // rows, and -1 stands for a text that is not found.
    return Texte == "ab" ? 12 : Texte == "x" ? 500 : -1;
  };
  QTest::keyClick(&L, Qt::Key_A);
  Maintenant += 900;
  QTest::keyClick(&L, Qt::Key_B);
  EXPECT_EQ(Selection(L), std::vector<int>{12});
  EXPECT_EQ(L.Courante().Ligne, 12);
  // With 8 whole rows shown, row 12 is entirely visible only from a top row of 12 - 8 + 1 = 5.
  EXPECT_GE(L.TopRow(), 5);
  Maintenant += 1001;
  QTest::keyClick(&L, Qt::Key_X);
  // Beyond the last row: the last.
  EXPECT_EQ(Selection(L), std::vector<int>{29});
  QTest::keyClick(&L, Qt::Key_Backspace);
  QTest::keyClick(&L, Qt::Key_Space);
  // The owner is asked after each key, with the whole buffer and not the last character. Backspace
  // removes the x and still asks, with an empty text; the space counts as a searched character.
  EXPECT_EQ(Cherches, (std::vector<std::string>{"a", "ab", "x", "", " "}));
  for (int I = 0; I < 25; ++I) QTest::keyClick(&L, Qt::Key_1);
  // The buffer stops at 20 characters and ignores what follows: the space already there and 19 of
  // the 25 digits. The clock has not moved since, so no delay empties it in between.
  EXPECT_EQ(L.TamponRecherche(), std::string(" ") + std::string(19, '1'));
  // A move by a key or a press empties the buffer.
  QTest::keyClick(&L, Qt::Key_Up);
  EXPECT_EQ(L.TamponRecherche(), "");
}

TEST(ListeTyxLignes, CreationEtModificationALaSouris) {
  ListeEssai Essai;
  TTyxDrawList& L = Essai.Liste;
  L.SetTyxOptions({TTyxOption::AvecMultiSelec, TTyxOption::AvecCreation, TTyxOption::AvecModification});
  Compteurs N(L);
  int DoublesClics = 0;
  L.OnDblClick = [&](TTyxCustomList&) { ++DoublesClics; };
  Selectionner(L, {3});
  // The creation row (row 0): the selection emptied, creation mode, the cell current, the click.
  QTest::mouseClick(L.viewport(), Qt::LeftButton, {}, CentreCellule(2, 0));
  EXPECT_EQ(Selection(L), std::vector<int>{});
  EXPECT_TRUE(L.CreationEnCours());
  // Creation mode exchanges two options of the list: goEditing comes in and goRangeSelect goes
  // out. Leaving the mode must restore both, which is checked again after the press on row 4.
  EXPECT_TRUE(L.Options().Contient(TListOption::goEditing));
  EXPECT_FALSE(L.Options().Contient(TListOption::goRangeSelect));
  EXPECT_EQ(L.Courante(), (TypeCellule{2, 0}));
  EXPECT_EQ(N.Clics, 1);
  // A press on a data cell ends the creation mode.
  QTest::mouseClick(L.viewport(), Qt::LeftButton, {}, CentreCellule(2, 4));
  EXPECT_FALSE(L.CreationEnCours());
  EXPECT_FALSE(L.Options().Contient(TListOption::goEditing));
  EXPECT_TRUE(L.Options().Contient(TListOption::goRangeSelect));
  EXPECT_EQ(Selection(L), std::vector<int>{4});

  // A double click modifies the row: SurModification, the row selected and current, the events.
  const int Selections = N.Selections;
  QTest::mouseDClick(L.viewport(), Qt::LeftButton, {}, CentreCellule(3, 6));
  EXPECT_EQ(N.Modifications, 1);
  EXPECT_TRUE(L.ModificationEnCours());
  EXPECT_EQ(Selection(L), std::vector<int>{6});
  EXPECT_EQ(L.Courante(), (TypeCellule{3, 6}));
  EXPECT_GT(N.Selections, Selections);
  EXPECT_EQ(DoublesClics, 1);
  // Refused by the owner, or with Ctrl, or not editable: no modification.
  L.SurRequeteModification = [](TTyxCustomList&, TypeCellule) { return false; };
  QTest::mouseDClick(L.viewport(), Qt::LeftButton, {}, CentreCellule(3, 7));
  L.SurRequeteModification = nullptr;
  QTest::mouseDClick(L.viewport(), Qt::LeftButton, Qt::ControlModifier, CentreCellule(3, 7));
  // Editable closes both ways in, whatever the options say: AvecModification and AvecCreation are
  // still set, yet neither the double click nor the click on row 0 starts anything.
  L.Editable = false;
  QTest::mouseDClick(L.viewport(), Qt::LeftButton, {}, CentreCellule(3, 7));
  QTest::mouseClick(L.viewport(), Qt::LeftButton, {}, CentreCellule(2, 0));
  EXPECT_EQ(N.Modifications, 1);
  EXPECT_FALSE(L.CreationEnCours());
}

TEST(ListeTyxLignes, LigneDeplaceeEnGlissant) {
  ListeEssai Essai;
  TTyxDrawList& L = Essai.Liste;
  QWidget* Zone = L.viewport();
  L.SetTyxOptions({TTyxOption::AvecMultiSelec, TTyxOption::AvecDeplacement});
  std::vector<TypeCellule> Demandes;
  L.SurRequeteDeplacement = [&](TTyxCustomList&, TypeCellule Cellule) {
    Demandes.push_back(Cellule);
    return true;
  };
  int Deplacements = 0;
  QPoint Lache;
  Qt::MouseButton Bouton = Qt::NoButton;
  L.SurDeplacement = [&](TTyxCustomList&, Qt::MouseButton B, Qt::KeyboardModifiers, QPoint Point) {
    ++Deplacements;
    Bouton = B;
    Lache = Point;
  };
  const Qt::KeyboardModifiers CtrlAlt = Qt::ControlModifier | Qt::AltModifier;
  // A plain press arms nothing without AvecSuppression.
  QTest::mousePress(Zone, Qt::LeftButton, {}, CentreCellule(2, 4));
  EXPECT_FALSE(L.GlissementArme());
  QTest::mouseRelease(Zone, Qt::LeftButton, {}, CentreCellule(2, 4));

  QTest::mousePress(Zone, Qt::LeftButton, CtrlAlt, CentreCellule(2, 4));
  EXPECT_TRUE(L.GlissementArme());
  // Within 5 pixels the drag waits for its timer.
  QTest::mouseMove(Zone, CentreCellule(2, 4) + QPoint(5, 0));
  EXPECT_EQ(Fantome(), nullptr);
  QTest::mouseMove(Zone, CentreCellule(2, 7));
  ASSERT_NE(Fantome(), nullptr);
  // The owner is asked once, about the cell pressed and not the one under the mouse when the ghost
  // appears: {2, 4}, although the mouse is already on row 7.
  EXPECT_EQ(Demandes, std::vector<TypeCellule>{(TypeCellule{2, 4})});
  // No SurAccederInfoFantome is set, so the ghost has a text of spaces only.
  EXPECT_EQ(Fantome()->Texte(), "            ");
  EXPECT_EQ(Fantome()->Couleur, 0x800000u);
  EXPECT_EQ(Fantome()->Police.Couleur, clWhite);
  QTest::mouseMove(Zone, QPoint(260, 90));
  // The colour follows the mouse during the drag: it changes once the pointer leaves the list,
  // here at x = 260.
  EXPECT_EQ(Fantome()->Couleur, 0x008000u);
  QTest::mouseRelease(Zone, Qt::LeftButton, {}, QPoint(120, 90));
  EXPECT_EQ(Fantome(), nullptr);
  EXPECT_FALSE(L.GlissementArme());
  EXPECT_EQ(Deplacements, 1);
  EXPECT_EQ(Bouton, Qt::LeftButton);
  // The owner receives the point of the release as the viewport got it, and decides by itself
  // which row that means.
  EXPECT_EQ(Lache, QPoint(120, 90));

  // Refused: no ghost, nothing dropped.
  L.SurRequeteDeplacement = [](TTyxCustomList&, TypeCellule) { return false; };
  QTest::mousePress(Zone, Qt::LeftButton, CtrlAlt, CentreCellule(2, 4));
  QTest::mouseMove(Zone, CentreCellule(2, 7));
  EXPECT_EQ(Fantome(), nullptr);
  QTest::mouseRelease(Zone, Qt::LeftButton, {}, CentreCellule(2, 7));
  EXPECT_EQ(Deplacements, 1);
}

TEST(ListeTyxLignes, LigneSupprimeeSeulementLacheeDehors) {
  ListeEssai Essai;
  TTyxDrawList& L = Essai.Liste;
  QWidget* Zone = L.viewport();
  L.SetTyxOptions({TTyxOption::AvecMultiSelec, TTyxOption::AvecSuppression});
  Compteurs N(L);
  L.SurAccederInfoFantome = [](TTyxCustomList&, int Colonne, int Ligne, std::string& Texte) {
    Texte = "Ligne " + std::to_string(Ligne) + "/" + std::to_string(Colonne);
  };
  // The first drop is inside the list and must delete nothing; the second, at x = 215, is past its
  // right edge. The single deletion counted after the loop is therefore the second one's.
  for (const QPoint Lacher : {CentreCellule(2, 9), QPoint(215, 90)}) {
    QTest::mousePress(Zone, Qt::LeftButton, {}, CentreCellule(2, 4));
    EXPECT_EQ(Selection(L), std::vector<int>{4});
    QTest::mouseMove(Zone, Lacher);
    ASSERT_NE(Fantome(), nullptr);
    EXPECT_EQ(Fantome()->Texte(), "Ligne 4/2");
    EXPECT_EQ(Fantome()->Couleur, Lacher.x() > 200 ? 0x0000FFu : 0x800000u);
    EXPECT_TRUE(ComparerAvecReference(ImageGlissement(L), Lacher.x() > 200 ? "liste-glissement-dehors"
                                                                            : "liste-glissement-dedans"));
    QTest::mouseRelease(Zone, Qt::LeftButton, {}, Lacher);
    EXPECT_EQ(Fantome(), nullptr);
  }
  EXPECT_EQ(N.Suppressions, 1);

  // The owner's colours; with ShowTyxLigne the row under the mouse, yellow over the list.
  L.SurAccederCouleursFantome = [](TTyxCustomList&, TCouleur& Couleur, TCouleur& Police) {
    Couleur = 0x123456;
    Police = 0x654321;
  };
  QTest::mousePress(Zone, Qt::LeftButton, {}, CentreCellule(2, 4));
  QTest::mouseMove(Zone, CentreCellule(3, 9));
  ASSERT_NE(Fantome(), nullptr);
  EXPECT_EQ(Fantome()->Couleur, 0x123456u);
  EXPECT_EQ(Fantome()->Police.Couleur, 0x654321u);
  QTest::mouseRelease(Zone, Qt::LeftButton, {}, CentreCellule(3, 9));
  L.ShowTyxLigne = true;
  QTest::mousePress(Zone, Qt::LeftButton, {}, CentreCellule(2, 4));
  QTest::mouseMove(Zone, CentreCellule(3, 9));
  ASSERT_NE(Fantome(), nullptr);
  // The text now follows the mouse: row 9, column 3, where the drags above kept "Ligne 4/2" of the
  // cell pressed. The list's own colours also replace those of the owner's handler, which is still
  // set.
  EXPECT_EQ(Fantome()->Texte(), "Ligne 9/3");
  EXPECT_EQ(Fantome()->Couleur, clYellow);
  QTest::mouseMove(Zone, QPoint(260, 90));
  EXPECT_EQ(Fantome()->Couleur, 0x0000FFu);
  // Freed while dragging: the ghost and the timer go with the list.
}

TEST(ListeTyxLignes, MinuterieDuGlissement) {
  plateforme::TBoucleFactice Boucle;
  // The fake loop is put in place before the list is built, so that the drag's timer is started on
  // it and runs only when Avancer is called.
  plateforme::IBoucle* Ancienne = plateforme::DefinirBoucle(&Boucle);
  {
    ListeEssai Essai;
    QWidget* Zone = Essai.Liste.viewport();
    Essai.Liste.SetTyxOptions({TTyxOption::AvecSuppression, TTyxOption::AvecDeplacement});
    // A deletion waits 400 ms, a move 10 ms.
    QTest::mousePress(Zone, Qt::LeftButton, {}, CentreCellule(2, 4));
    // Advancing by 399 and then by 1 fixes the limit exactly: nothing one millisecond before, the
    // ghost at 400. The mouse does not move, so only the timer can have started the drag.
    Boucle.Avancer(399);
    EXPECT_EQ(Fantome(), nullptr);
    Boucle.Avancer(1);
    EXPECT_NE(Fantome(), nullptr);
    QTest::mouseRelease(Zone, Qt::LeftButton, {}, CentreCellule(2, 4));
    EXPECT_EQ(Fantome(), nullptr);
    QTest::mousePress(Zone, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, CentreCellule(2, 4));
    Boucle.Avancer(10);
    EXPECT_NE(Fantome(), nullptr);
    // Losing the focus hides the ghost.
    QFocusEvent Sortie(QEvent::FocusOut);
    QApplication::sendEvent(&Essai.Liste, &Sortie);
    EXPECT_EQ(Fantome(), nullptr);
    QTest::mouseRelease(Zone, Qt::LeftButton, {}, CentreCellule(2, 4));
    // Freed while its timer runs: the timer never reaches it.
    QTest::mousePress(Zone, Qt::LeftButton, {}, CentreCellule(2, 4));
    EXPECT_TRUE(Essai.Liste.GlissementArme());
  }
  // The list has just been destroyed at the end of the block with its 400 ms still running. Going
  // 500 ms further passes that deadline, and a timer left behind would then call a destroyed list.
  Boucle.Avancer(500);
  EXPECT_EQ(Fantome(), nullptr);
  // This turn has to come before the real loop is put back, because the deferred work is waiting
  // in the fake one.
  Boucle.TraiterTour(false);  // the ghosts hidden are freed
  plateforme::DefinirBoucle(Ancienne);
}

TEST(ListeTyxLignes, LeFantomeActiveFinitLeGlissementSansPlanter) {
  // The ghost shown takes the activation (some platforms give it to any new window): the list loses
  // the focus and ends its drag from within the toolkit's activation of the ghost, which still uses
  // the ghost afterwards.
  const auto Attendre = [](const std::function<bool()>& Condition) {
    return plateforme::BoucleCourante()->PomperEtAttendre(Condition, 60000);
  };
  ListeEssai Essai;
  TTyxDrawList& L = Essai.Liste;
  Compteurs N(L);
  L.SetTyxOptions({TTyxOption::AvecSuppression});
  L.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&L));
  L.setFocus();
  ASSERT_TRUE(L.hasFocus());
  int Fantomes = 0;
  // Counting the requests for the ghost's text proves that a ghost was really made. Without it the
  // test could pass with a drag that ended before showing anything.
  L.SurAccederInfoFantome = [&](TTyxCustomList&, int, int, std::string&) { ++Fantomes; };
  const auto FantomesVivants = [] {
    int Nombre = 0;
    for (QWidget* Fenetre : QApplication::topLevelWidgets()) Nombre += dynamic_cast<TFantome*>(Fenetre) != nullptr;
    return Nombre;
  };
  QTest::mousePress(L.viewport(), Qt::LeftButton, {}, CentreCellule(2, 4));
  // The ghost activated as the platform does, whether or not it does it by itself.
  QPointer<TFantome> Ghost;
  ASSERT_TRUE(Attendre([&] {
    // The activation is sent once: Ghost stays set while the window lives, even after Fantome()
    // has become null. Being a QPointer, it also clears itself when the ghost is freed.
    if (Fantome() && !Ghost) {
      Ghost = Fantome();
      QWindowSystemInterface::handleWindowActivated(Ghost->windowHandle(), Qt::ActiveWindowFocusReason);
    }
    return !L.GlissementArme();
  }));
  EXPECT_GT(Fantomes, 0);
  EXPECT_EQ(Fantome(), nullptr);
  for (QWidget* Fenetre : QApplication::topLevelWidgets())
    EXPECT_FALSE(dynamic_cast<TFantome*>(Fenetre) && Fenetre->isVisible());
  // Freed at a next turn.
  ASSERT_TRUE(Attendre([&] { return FantomesVivants() == 0; }));
  QTest::mouseRelease(L.viewport(), Qt::LeftButton, {}, CentreCellule(2, 4));
  // The drag ended with the loss of focus, so the release that comes afterwards finds nothing
  // armed and deletes nothing.
  EXPECT_EQ(N.Suppressions, 0);
}

TEST(ListeTyxLignes, UnePressionValideLEntreeOuverteEtRienDAutre) {
  struct Cas {
    const char* Nom;
    bool Obligatoire;
    std::string Tape;
    bool Reussie;
  };
  const Cas Table[] = {
      {"validee", false, "abc", true},
      {"obligatoire et vide: annulee", true, "", false},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    ListeEssai Essai;
    TTyxDrawList& L = Essai.Liste;
    Selectionner(L, {2});
    Compteurs N(L);
    // SaisirDansCellule returns only when the entry is over, so the typing and the press are
    // queued beforehand and run by the loop while it waits. The press is what ends the entry.
    plateforme::BoucleCourante()->Differer([&] {
      ASSERT_TRUE(EntreeEnCours());
      QTest::keyClicks(ChampsSaisieSimple(), QString::fromStdString(C.Tape));
      QTest::mouseClick(L.viewport(), Qt::LeftButton, {}, CentreCellule(2, 6));
    });
    std::string Texte;
    TypeToucheDeValidation Validation = TypeToucheDeValidation::tvAucune;
    EXPECT_EQ(SaisirDansCellule(L, TypeDonneeSaisie::tdsTexte, 2, 3, 20, 0, C.Obligatoire, {}, Validation, Texte),
              C.Reussie);
    EXPECT_FALSE(EntreeEnCours());
    if (C.Reussie) {
      EXPECT_EQ(Texte, C.Tape);
    }
    // The press on row 6 is consumed by the entry in both cases, validated or cancelled: row 2
    // stays selected and neither a click nor a selection is told.
    EXPECT_EQ(Selection(L), std::vector<int>{2});
    EXPECT_EQ(N.Clics, 0);
    EXPECT_EQ(N.Selections, 0);
  }
}

TEST(ListeTyxLignes, TabulationGardeeAvecGoTabs) {
  QWidget Fenetre;
  // The window is the parent of both widgets and frees them, so they must not be deleted here. The
  // second one accepts the focus, which gives Tab somewhere to go when the list lets it through.
  auto* Liste = new TTyxDrawList(&Fenetre);
  auto* Autre = new QWidget(&Fenetre);
  Autre->setFocusPolicy(Qt::StrongFocus);
  Autre->move(0, 200);
  Fenetre.resize(200, 260);
  Fenetre.show();
  Fenetre.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Fenetre));
  Liste->setFocus();
  ASSERT_TRUE(Liste->hasFocus());
  Liste->SetOptions(Liste->Options() + TListOptions{TListOption::goTabs});
  QTest::keyClick(Liste, Qt::Key_Tab);
  EXPECT_TRUE(Liste->hasFocus());
  // Without goTabs the key is left to the toolkit, which passes the focus on. The same key on the
  // same list, with only this option changed, shows that the option decides.
  Liste->SetOptions(Liste->Options() - TListOptions{TListOption::goTabs});
  QTest::keyClick(Liste, Qt::Key_Tab);
  EXPECT_FALSE(Liste->hasFocus());
}

}  // namespace essai_liste_tyx_lignes
