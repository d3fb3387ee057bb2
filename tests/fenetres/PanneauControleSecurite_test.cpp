// The security control panel: its filling from the owner's text, its cells, its orders and its lending.
#include "fenetres/PanneauControleSecurite.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "objectdb/localisation/Traduction.h"
#include "runtime/ErreurConversion.h"
#include "tests/ui/EssaiUi.h"
#include "ui/FichesGerees.h"
#include "ui/ListeTriee.h"
#include "ui/TexteQt.h"
#include "users/ParametreSecuriteClientServeur.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_panneau_controle_securite {

namespace {

// Checks the form that turns one text, cut into sections by '?', into three lists: connected
// addresses, identified workstations and saturation dates. Remplir parses the text, the sort of
// each list decides the order of its rows, and the Cellule functions give the text and colours of
// a row counted from 1, row 0 being the title. Fixture tests share no form: SetUp creates one and
// TearDown hands it to Detruire, so a test may change F freely. The last test does without the
// fixture, since it follows the global form through opening, closing and release.
class PanneauControleEssai : public testing::Test {
 protected:
  void SetUp() override { F = TFiche::Creer<TFichePanneauControleSecuriteClientServeur>(); }
  void TearDown() override { F->Detruire(); }
  TFichePanneauControleSecuriteClientServeur* F = nullptr;
};

// An address item has five fields, each closed by ';': state, address, time, suspensions and one
// more number. A workstation item has six: state, identification, time, last address, then the
// values of ColNbIp and ColNbSus. Row numbers in the tests are not positions in this text: with
// the default sorts, row 1 of each list is the second item of its section.
const std::string TexteComplet =
    "IPPosteConnecte?No Black-Liste;10.0.0.20;10:00:00;0;25;En Black-Liste;10.0.0.3;11:30:00;2;600;"
    "No Black-Liste;9.255.0.1;09:15:00;1;100;"
    "?PosteConnecteIdentifie?No Black-Liste;POSTE-SECRETARIAT-2;10:05:00;10.0.0.20;1;0;"
    "En Black-Liste;SALLE-B;08:00:00;10.0.0.3;4;3;"
    "?DateHeureSaturation?01/03/2026 08:00:00;02/03/2026 09:05:07;?";

TEST_F(PanneauControleEssai, AnEmptyTextLeavesTitleRowsOnly) {
  F->Remplir("");
  EXPECT_EQ(F->EdTStringListSaturation->RowCount(), 1);
  EXPECT_EQ(F->EdTSortedStringListIPPosteConnecte->Liste().RowCount(), 1);
  EXPECT_EQ(F->EdTSortedStringListSignaturePosteConnecte->Liste().RowCount(), 1);
  // What the owner builds from parameters attached to nothing reads as empty too.
  TClassParametreSecuriteClientServeur Parametres;
  EXPECT_EQ(TexteControleSecurite(Parametres),
            "IPPosteConnecte??PosteConnecteIdentifie??DateHeureSaturation??");
  F->Remplir(TexteControleSecurite(Parametres));
  EXPECT_TRUE(F->AdressesConnectees().empty());
  // The form is never shown here, so isVisible would be false for any child; isVisibleTo tells
  // whether the label would appear if F did.
  EXPECT_FALSE(F->LabelSignaturePosteConnecte->isVisibleTo(F));
}

TEST_F(PanneauControleEssai, FillsTheThreeListsAndDrawsTheirCells) {
  F->Remplir(TexteComplet);
  EXPECT_EQ(F->EdTStringListSaturation->RowCount(), 3);
  EXPECT_EQ(F->EdTSortedStringListIPPosteConnecte->Liste().RowCount(), 4);
  EXPECT_EQ(F->EdTSortedStringListSignaturePosteConnecte->Liste().RowCount(), 3);
  // Most recent first.
  EXPECT_EQ(F->CelluleSaturation("ColSaturationDate", 1).Texte, "02/03/2026");
  // One saturation item feeds two columns: "02/03/2026 09:05:07" is split into its date and its
  // time.
  EXPECT_EQ(F->CelluleSaturation("ColSaturationHeure", 1).Texte, "09:05:07");
  // Addresses by time, most recent first: the blocked one at 11:30.
  const TypeCellulePanneau Etat = F->CelluleIPPosteConnecte("ColPosteconnecteEtat", 1);
  EXPECT_EQ(Etat.Texte, "S");
  EXPECT_EQ(Etat.Fond, clRed);
  EXPECT_EQ(F->CelluleIPPosteConnecte("ColPosteconnecteIP", 1).Texte, "10.0.0.3");
  const TypeCellulePanneau Susp = F->CelluleIPPosteConnecte("ColPosteconnecteNbSusp", 1);
  EXPECT_EQ(Susp.Texte, "2");
  EXPECT_EQ(Susp.Encre, clRed);
  // 0 suspensions: an empty cell, and a state not blocked: white without text.
  EXPECT_EQ(F->CelluleIPPosteConnecte("ColPosteconnecteNbSusp", 2).Texte, "");
  EXPECT_EQ(F->CelluleIPPosteConnecte("ColPosteconnecteEtat", 2).Texte, "");
  EXPECT_EQ(F->CelluleIPPosteConnecte("ColPosteconnecteEtat", 2).Fond, clWhite);
  // Workstations by time, oldest first; the identification cut to 16 characters.
  EXPECT_EQ(F->CellulePosteConnecteIdentifie("ColIdentification", 1).Texte, "SALLE-B");
  EXPECT_EQ(F->CellulePosteConnecteIdentifie("ColEtat", 1).Fond, clRed);
  EXPECT_EQ(F->CellulePosteConnecteIdentifie("ColIdentification", 2).Texte, "POSTE-SECRETARIA");
  EXPECT_EQ(F->CellulePosteConnecteIdentifie("ColDerIp", 2).Texte, "10.0.0.20");
  EXPECT_EQ(F->CellulePosteConnecteIdentifie("ColNbSus", 1).Texte, "3");
  EXPECT_EQ(F->CellulePosteConnecteIdentifie("ColNbIp", 1).Texte, "4");
}

TEST_F(PanneauControleEssai, LevelTexts) {
  const struct {
    int32_t Niveau;
    const char *Rappel, *Titre;
  } Cas[] = {{1, "RappelDesactive", "DernieresConnexion60"},
             {3, "RappelMoyen", "DernieresConnexion30"},
             {4, "RappelEleve", "DernieresConnexion10"}};
  for (const auto& C : Cas) {
    F->NiveauSecurite = C.Niveau;
    // Setting NiveauSecurite is followed by Afficher, which writes both labels from the level: 3
    // gives RappelMoyen and the DernieresConnexion30 title.
    F->Afficher();
    EXPECT_EQ(DepuisQString(F->LabelRappelNiveauSecurite->text()),
              TraduireCle(std::string("EcrPanneauControleSecuriteClientServeur") + C.Rappel));
    EXPECT_EQ(DepuisQString(F->LabelDerniereConnexion->text()),
              TraduireCle(std::string("EcrPanneauControleSecuriteClientServeur") + C.Titre));
  }
}

// Sorted by the address column, the walk shows every row once, in address order, from the n-th on.
TEST_F(PanneauControleEssai, SortingByAddressWalksEveryRowOnceInAddressOrder) {
  F->Remplir(TexteComplet);
  TTyxSortedStringList& L = *F->EdTSortedStringListIPPosteConnecte;
  L.DefinirColonneTri(1, "ColPosteconnecteIP");
  EXPECT_EQ(F->OrdreIPPosteConnecte(), 2);
  std::vector<std::string> Vues;
  for (int N = 1; N <= 3; ++N) Vues.push_back(F->CelluleIPPosteConnecte("ColPosteconnecteIP", N).Texte);
  EXPECT_EQ(Vues, (std::vector<std::string>{"9.255.0.1", "10.0.0.3", "10.0.0.20"}));
  // The walk from the second row drawn.
  F->SurAccederAuPremierIPPosteConnecte({0, L.Liste().LigneElement(2)});
  EXPECT_EQ(F->RangParcoursAdresses(), 1u);  // 10.0.0.3, second of the text
  F->SurAvancerIPPosteConnecte({0, L.Liste().LigneElement(3)});
  EXPECT_EQ(F->RangParcoursAdresses(), 0u);  // 10.0.0.20
  F->SurAvancerIPPosteConnecte({0, L.Liste().LigneElement(4)});
  // Three addresses fill elements 1 to 3, so element 4 is past the end, and SIZE_MAX marks a
  // finished walk.
  EXPECT_EQ(F->RangParcoursAdresses(), SIZE_MAX);
  L.DefinirColonneTri(1, "ColPosteconnecteNbSusp");
  EXPECT_EQ(F->CelluleIPPosteConnecte("ColPosteconnecteIP", 1).Texte, "10.0.0.3");  // most suspensions first
}

TEST_F(PanneauControleEssai, ABadItemRaisesAndKeepsTheRowsReadBefore) {
  const struct {
    const char* Texte;
    size_t Adresses;
  } Cas[] = {
      {"IPPosteConnecte?No Black-Liste;10.0.0.1;10:00:00;1;0;No Black-Liste;10.0.0.2;10:00:00;x;0;?", 1},
      {"IPPosteConnecte?No Black-Liste;10.0.0.1;25:00:00;1;0;?", 0},
      {"IPPosteConnecte?No Black-Liste;10.0.0.1;10:00:00;99999999999;0;?", 0},
      {"IPPosteConnecte?No Black-Liste;10.0.a.1;10:00:00;1;0;?", 0},
      {"IPPosteConnecte?No Black-Liste;10.0.0.1;10:00:00;?", 0},
      {"DateHeureSaturation?31/02/2026 10:00:00;?", 0},
  };
  for (const auto& C : Cas) {
    // The same form takes all the cases in turn. The first leaves one address and the second
    // expects none, so Remplir must drop the old rows before it reads the new text.
    EXPECT_THROW(F->Remplir(C.Texte), EErreurConversion) << C.Texte;
    EXPECT_EQ(F->AdressesConnectees().size(), C.Adresses) << C.Texte;
  }
}

TEST_F(PanneauControleEssai, PicturePanelFilled) {
  F->NiveauSecurite = 4;
  F->Remplir(TexteComplet);
  F->show();
  Capturer(F->grab().toImage(), "panneau-controle-securite");
  F->hide();
}

TEST(PanneauControleSecurite, IsLentToItsHostAndQueuedWhenClosed) {
  QWidget Hote;
  Hote.resize(500, 400);
  // Later counts are compared with this one, so forms already queued by earlier tests do not
  // disturb the result.
  const int Avant = NombreFichesDifferees();
  OuvrirPanneauControleSecurite(&Hote);
  ASSERT_NE(FichePanneauControleSecuriteClientServeur, nullptr);
  TFichePanneauControleSecuriteClientServeur* Premiere = FichePanneauControleSecuriteClientServeur;
  EXPECT_EQ(Premiere->EdTPanelPrincipal->parentWidget(), &Hote);
  int Appels = 0;
  Premiere->SurRafraichir = [&] { ++Appels; };
  Premiere->EdTSpeedButtonRafraichirClick();
  EXPECT_EQ(Appels, 1);
  FermerPanneauControleSecurite();
  // The panel must be back under its own form before Hote goes out of scope, because a QWidget
  // deletes its children.
  EXPECT_EQ(Premiere->EdTPanelPrincipal->parentWidget(), Premiere);
  // The callback refers to the local Appels while the closed form lives on in the queue; emptying
  // it keeps a late refresh from reaching a dead variable.
  EXPECT_FALSE(Premiere->SurRafraichir);
  EXPECT_EQ(NombreFichesDifferees(), Avant + 1);
  // Opened again: the one waiting goes first.
  OuvrirPanneauControleSecurite(&Hote);
  EXPECT_EQ(NombreFichesDifferees(), Avant);
  // The form is read from the global again, not from Premiere: the first form has left the queue
  // and its pointer must not be used any more.
  EXPECT_EQ(FichePanneauControleSecuriteClientServeur->EdTPanelPrincipal->parentWidget(), &Hote);
  FermerPanneauControleSecurite();
  // Closing queues the form; this call empties the queue, and the global pointer is null
  // afterwards.
  LibererFichesDifferees();
  EXPECT_EQ(FichePanneauControleSecuriteClientServeur, nullptr);
}

}  // namespace

}  // namespace essai_panneau_controle_securite
