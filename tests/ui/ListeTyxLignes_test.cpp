// The rows the user selects, creates, modifies, deletes, moves and searches in the list control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/EvenementException.h"
#include "tests/ui/EssaiListeTyx.h"
#include "ui/ListeTyx.h"

namespace essai_liste_lignes {

using essai_liste::ListeEssai;

// The centre of a cell of ListeEssai.
QPoint CentreCellule(int Colonne, int Ligne) {
  return {41 * Colonne + 20, 21 * Ligne + 10};
}

std::vector<int> Selection(const TTyxCustomList& Liste) {
  std::vector<int> Elements;
  for (int N = 1; N <= Liste.NombreElements(); ++N) Elements.push_back(Liste.Element(N));
  return Elements;
}

void Selectionner(TTyxDrawList& Liste, const std::vector<int>& Elements) {
  Liste.ViderElements();
  for (int E : Elements) Liste.AjouterElement(E);
}

// Counts the selection events and the clicks.
struct Compteurs {
  int Selections = 0, Infos = 0, Clics = 0, Suppressions = 0, Modifications = 0;
  explicit Compteurs(TTyxCustomList& Liste) {
    Liste.SurSelection = [this](TTyxCustomList&) { ++Selections; };
    Liste.SurAfficherInfos = [this](TTyxCustomList&) { ++Infos; };
    Liste.OnClick = [this](TTyxCustomList&) { ++Clics; };
    Liste.SurSuppression = [this](TTyxCustomList&) { ++Suppressions; };
    Liste.SurModification = [this](TTyxCustomList&) { ++Modifications; };
  }
};

// Keeps the application's exception event while a test replaces it.
struct ExceptionsRecueillies {
  std::vector<std::string> Messages;
  TypeEvenementException Ancien;
  ExceptionsRecueillies()
      : Ancien(DefinirEvenementExceptionApplication(
            [this](TObjetInterfacable*, const std::exception& E) { Messages.emplace_back(E.what()); })) {}
  ~ExceptionsRecueillies() { DefinirEvenementExceptionApplication(Ancien); }
};

}  // namespace essai_liste_lignes

using namespace essai_liste_lignes;

TEST(ListeTyxLignes, ChaqueRequeteASaRegleEtSonEvenement) {
  using TypeDemande = bool (TTyxCustomList::*)(TypeCellule);
  struct Cas {
    const char* Nom;
    TTyxCustomList::TypeRequete TTyxCustomList::*Evenement;
    TypeDemande Demande;
    TTyxOption Option;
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
    EXPECT_TRUE((L.*C.Demande)(C.Permise));
  }
}

TEST(ListeTyxLignes, LaSelectionDemandeLaFinDUneEntreeEnCours) {
  ListeEssai Essai;
  int Questions = 0;
  Essai.Liste.SurRequeteSelection = [&](TTyxCustomList&, TypeCellule) { return ++Questions > 0; };
  const TypeRoutineEntreeEnCours Routine = RoutineEntreeEnCours;
  RoutineEntreeEnCours = [] { return true; };
  EXPECT_FALSE(Essai.Liste.RequeteSelection({2, 3}));
  RoutineEntreeEnCours = Routine;
  EXPECT_EQ(Questions, 0);
}

TEST(ListeTyxLignes, OperationsDeSelection) {
  ListeEssai Essai;
  TTyxDrawList& L = Essai.Liste;
  Compteurs C(L);
  // Row 4 is never allowed.
  L.SurRequeteSelection = [](TTyxCustomList&, TypeCellule Cellule) { return Cellule.Ligne != 4; };
  L.SelectionnerLigne({2, 4});
  EXPECT_EQ(Selection(L), std::vector<int>{});
  EXPECT_EQ(C.Selections, 0);
  L.SelectionnerLigne({2, 0});
  EXPECT_EQ(C.Selections, 0);
  L.SelectionnerLigne({2, 2});
  EXPECT_EQ(Selection(L), std::vector<int>{2});
  EXPECT_EQ(C.Selections, 1);
  EXPECT_EQ(C.Infos, 1);
  L.EtendreSelection({2, 6});
  EXPECT_EQ(Selection(L), (std::vector<int>{2, 3, 5, 6}));
  L.BasculerLigne({2, 3});
  EXPECT_EQ(Selection(L), (std::vector<int>{2, 5, 6}));
  L.BasculerLigne({2, 4});
  EXPECT_EQ(Selection(L), (std::vector<int>{2, 5, 6}));
  L.BasculerLigne({2, 9});
  EXPECT_EQ(Selection(L), (std::vector<int>{2, 5, 6, 9}));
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
    EXPECT_EQ(N.Clics, 1);
  }
  ListeEssai Essai;
  Essai.Liste.SetTyxOptions({TTyxOption::SansSelection, TTyxOption::AvecMultiSelec});
  EXPECT_FALSE(Essai.Liste.TyxOptions().Contient(TTyxOption::AvecMultiSelec));
}
