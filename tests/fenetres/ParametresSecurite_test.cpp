// The security parameters dialog, tested as its owner uses it: every new text goes to Appliquer.
#include "fenetres/ParametresSecurite.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "fenetres/PanneauControleSecurite.h"
#include "network/BlackListageClientServeur.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "runtime/ErreurConversion.h"
#include "tests/fenetres/EssaiFenetres.h"
#include "tests/ui/EssaiUi.h"
#include "tests/users/EtatTemporaire.h"
#include "ui/FichesGerees.h"
#include "ui/ListeNommee.h"
#include "ui/Panneaux.h"
#include "ui/Saisies.h"
#include "ui/TexteQt.h"
#include "users/ParametreSecuriteClientServeur.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_parametres_securite {

namespace {

// Drives the security dialog and checks both what its controls show and the text it produces.
// Addresses typed in a list, ticked links, the level and the filtering mode are gathered by
// TexteParametres, handed to SurModification and so reach Parametres; ChargerTexte goes the other
// way, from text to controls. The fixture creates the form, connects it with
// BrancherParametresSecurite and collects dialog messages in LignesMessages. Tests that load a
// text of their own first clear SurModification, which cuts the way back to the owner. The last
// two tests use the global form lent to a host widget.
const std::string NomPrivilegiee = "ParametreSecuriteClientServeur_AdressePrivilegiee";
// Written as the second name of a plain range. A link has a kind there instead and leaves both
// addresses empty, as in "IP:::" followed by two kinds.
const std::string NomAucune = "ParametreSecuriteClientServeur_Aucune";

class ParametresSecuriteEssai : public testing::Test {
 protected:
  void SetUp() override {
    LignesMessages().clear();
    // The previous trace comes back from this call and is kept for TearDown, since the trace is
    // shared by the whole program and must not stay redirected after the test.
    FTraceAvant = DefinirTraceDialogues([](std::string_view Ligne) { LignesMessages().emplace_back(Ligne); });
    F = TFiche::Creer<TFicheParametreSecuriteClientServeur>();
    BrancherParametresSecurite(*F, Parametres);
  }
  void TearDown() override {
    // The form goes while Parametres, a member of the fixture, still exists, so nothing it does on
    // the way out can meet a destroyed owner.
    F->Detruire();
    DefinirTraceDialogues(FTraceAvant);
  }
  // A range entered in a list: its two addresses confirmed one after the other.
  bool Entrer(TTyxStringList* Liste, const std::string& De, const std::string& A) {
    // The order matters: column 1 leaves a pending address that column 2 completes. When the first
    // is refused, && skips the second. True means both addresses were well formed, not that the
    // owner accepted the range.
    return F->ValiderAdresse(*Liste, 1, De) && F->ValiderAdresse(*Liste, 2, A);
  }
  std::string Libelle(QLabel* L) const { return DepuisQString(L->text()); }

  // Declared before Parametres, so it is built first and destroyed last.
  TEtatTemporaire Etat;
  TClassParametreSecuriteClientServeur Parametres;
  TFicheParametreSecuriteClientServeur* F = nullptr;
  TypeTraceDialogues FTraceAvant = nullptr;
};

TEST_F(ParametresSecuriteEssai, TheDefaultTextGivesLevel3ForbiddingNoFilteringNoRange) {
  EXPECT_EQ(F->TrackBarNiveauSecurite->value(), 3);
  EXPECT_TRUE(F->RadioButtonadresseinterdiction->isChecked());
  EXPECT_FALSE(F->CheckBoxFiltrageDesApplications->isChecked());
  EXPECT_TRUE(F->Plages().empty());
  // An empty list already has two rows, the title and the creation row; a list with one range
  // therefore counts 3.
  for (TTyxStringList* L : F->Listes()) EXPECT_EQ(L->RowCount(), 2);
  EXPECT_TRUE(F->TyxStringListAdressesPrivilegieesClient->isEnabled());
  EXPECT_TRUE(F->TyxStringListAdresseInterditeCLient->isEnabled());
  EXPECT_FALSE(F->TyxStringListSaisissezIPPosteServeur->isEnabled());
  EXPECT_FALSE(F->TyxStringListSaisissezIPPosteNet->isEnabled());
  EXPECT_FALSE(F->TyxStringListSaisissezIPPosteServiceweb->isEnabled());
  // The link boxes follow the filtering of applications, as the three application lists do: all
  // are disabled while it is off.
  for (QCheckBox* C : F->CasesLiens()) EXPECT_FALSE(C->isEnabled());
  EXPECT_FALSE(F->GroupBoxAdresseServeur->isVisibleTo(F));
  EXPECT_EQ(F->GenreListe(*F->TyxStringListAdresseInterditeCLient), AdresseInderdite);
  // TexteParametres ends with one more ";" than the default text, so the two are not
  // interchangeable in a comparison.
  EXPECT_EQ(F->TexteParametres(), Parametres.TexteParDefaut() + ";");
}

TEST_F(ParametresSecuriteEssai, ARangeEnteredMakesItsItemAndReachesTheParameters) {
  TTyxStringList* L = F->TyxStringListAdressesPrivilegieesClient;
  ASSERT_TRUE(F->ValiderAdresse(*L, 1, "10.0.0.1"));
  // The first address alone makes no range: it waits here, with the creation row open, until the
  // second is confirmed.
  EXPECT_EQ(F->AdresseEnAttente(), "10.0.0.1");
  EXPECT_TRUE(L->CreationEnCours());
  ASSERT_TRUE(F->ValiderAdresse(*L, 2, "10.0.0.20"));
  EXPECT_EQ(F->AdresseEnAttente(), "");
  EXPECT_FALSE(L->CreationEnCours());
  // The form of a range in the text: "IP", first address, last address, kind, second name, with
  // ":" between them and ";" at the end.
  const std::string Item = "IP:10.0.0.1:10.0.0.20:" + NomPrivilegiee + ":" + NomAucune + ";";
  EXPECT_NE(F->TexteParametres().find(Item), std::string::npos);
  EXPECT_EQ(Parametres.Texte, F->TexteParametres());
  EXPECT_EQ(L->RowCount(), 3);
  ASSERT_EQ(F->PlagesListe(*L).size(), 1u);
  EXPECT_EQ(F->PlagesListe(*L)[0].A, "10.0.0.20");
}

// Typed in the creation row as a user would: the first address, Enter, the second, Enter.
TEST_F(ParametresSecuriteEssai, ARangeTypedInTheCreationRow) {
  F->show();
  // Simulated keys need a window that really has the focus, hence the activation and the wait
  // before any typing.
  QApplication::setActiveWindow(F);
  ASSERT_TRUE(QTest::qWaitForWindowActive(F));
  TTyxStringList& L = *F->TyxStringListAdressesPrivilegieesClient;
  const auto Taper = [&](int Colonne, const char* Texte) {
    // The typing is queued before the entry opens, because Edition returns only once the entry has
    // ended. Keys sent after it would find no field.
    plateforme::BoucleCourante()->Differer([Texte] {
      ASSERT_NE(ChampsSaisieSimple(), nullptr);
      QTest::keyClicks(ChampsSaisieSimple(), QString::fromLatin1(Texte));
      QTest::keyClick(ChampsSaisieSimple(), Qt::Key_Return);
    });
    bool Continuer = true;
    TypeToucheDeValidation Touche = TypeToucheDeValidation::tvRetour;
    // Definition counts columns from 1 while Edition takes them from 0, hence the + 1 on the same
    // column.
    L.Definition(Colonne + 1)->Edition(L, Colonne, L.LigneCreation(), Continuer, Touche);
    // True asks the list to go on to the next column. It is false after the second address, which
    // ends the range, and after a refused one.
    return Continuer;
  };
  EXPECT_TRUE(Taper(0, "10.0.0.1"));
  EXPECT_EQ(F->AdresseEnAttente(), "10.0.0.1");
  // The second column starts from the first address: the user completes it.
  EXPECT_FALSE(Taper(1, "0"));
  ASSERT_EQ(F->PlagesListe(L).size(), 1u);
  EXPECT_EQ(F->PlagesListe(L)[0].A, "10.0.0.10");
  EXPECT_FALSE(Taper(0, "10.0.0"));
  EXPECT_TRUE(MessageContient(TraduireCle("EcrParametreSecuriteClientServeurAdresseInvalide")));
  F->hide();
}

TEST_F(ParametresSecuriteEssai, AnInvalidAddressIsRefusedToldAndClearsThePendingOne) {
  TTyxStringList* L = F->TyxStringListAdressesPrivilegieesClient;
  const std::string Message = TraduireCle("EcrParametreSecuriteClientServeurAdresseInvalide");
  for (const char* Texte : {"300.1.1.1", "10.1.1", "1.2.3.4444444444", "1..2.3", "a.b.c.d", "1.2.3.4.5",
                            "1.2.3.", "0001.2.3.4", ""}) {
    LignesMessages().clear();
    // A valid first address is entered again on each turn, since the refusal of the second clears
    // it; without it there would be nothing pending to check.
    ASSERT_TRUE(F->ValiderAdresse(*L, 1, "10.0.0.1"));
    EXPECT_FALSE(F->ValiderAdresse(*L, 2, Texte)) << Texte;
    EXPECT_TRUE(MessageContient(Message)) << Texte;
    EXPECT_EQ(F->AdresseEnAttente(), "") << Texte;
  }
  EXPECT_TRUE(F->Plages().empty());
  // The half-entered ranges never reached the owner, whose text is still the default.
  EXPECT_EQ(Parametres.Texte, Parametres.TexteParDefaut());
  for (const char* Texte : {"0.0.0.0", "255.255.255.255", "001.2.3.4"})
    EXPECT_TRUE(TFicheParametreSecuriteClientServeur::AdresseSaisieValide(Texte)) << Texte;
}

TEST_F(ParametresSecuriteEssai, TickingALinkWritesItWithEmptyAddresses) {
  F->CheckBoxFiltrageDesApplications->click();
  EXPECT_TRUE(F->TyxStringListSaisissezIPPosteServiceweb->isEnabled());
  EXPECT_TRUE(F->CheckBoxServicewebInterdireClient->isEnabled());
  EXPECT_EQ(Parametres.FiltrageDesApplications, 1);
  // The box can be clicked because filtering was switched on just before; a click on a disabled
  // box does nothing.
  F->CheckBoxServicewebInterdireClient->click();
  EXPECT_NE(Parametres.Texte.find("IP:::ParametreSecuriteClientServeur_AdresseServiceWeb:"
                                  "ParametreSecuriteClientServeur_AdresseClient;"),
            std::string::npos);
  // Loaded again, the link ticks its box and is no range of any list.
  F->SurModification = nullptr;
  // The text passed in belongs to Parametres itself. With the callback cleared, loading cannot
  // cause that text to be rewritten while it is read.
  F->ChargerTexte(Parametres.Texte);
  EXPECT_TRUE(F->CheckBoxServicewebInterdireClient->isChecked());
  EXPECT_TRUE(F->PlagesListe(*F->TyxStringListSaisissezIPPosteServiceweb).empty());
}

TEST_F(ParametresSecuriteEssai, TheTrackBarDescribesTheLevelAndPassesItAtOnce) {
  // setValue signals a change only when the value differs: the default is 3, so 4 and later 1 both
  // go through the whole path to Parametres.
  F->TrackBarNiveauSecurite->setValue(4);
  const std::string Tentatives = Libelle(F->LabelLimitationDuNombreDeTentative);
  EXPECT_EQ(Tentatives,
            "- " + TraduireCle("EcrParametreSecuriteClientServeurLimitationNombreTentatives") + " (50)");
  EXPECT_EQ(Libelle(F->LabelTitreTexteNiveauSecurite),
            TraduireCle("EcrParametreSecuriteClientServeurNiveauEleve"));
  // The panel of the current level is the bold one, and the others must lose the bold when the
  // level moves.
  EXPECT_TRUE(F->TyxPanelTexteNiveauEleve->Police().Gras);
  EXPECT_FALSE(F->TyxPanelTexteNiveauMoyen->Police().Gras);
  EXPECT_EQ(Parametres.NiveauSecurite, 4);
  EXPECT_NE(Parametres.Texte.find("NiveauSecurite:4;"), std::string::npos);
  F->TrackBarNiveauSecurite->setValue(1);
  EXPECT_EQ(F->TyxPanelTexteNiveauDesactive->Police().Couleur, clRed);
  EXPECT_EQ(Libelle(F->LabelProtectionDesIdentifiants),
            "- " + TraduireCle("EcrParametreSecuriteClientServeurSRVAucuneProtectionIdentifiantsMotsPasse"));
}

TEST_F(ParametresSecuriteEssai, SwitchingToControlledRangesEmptiesTheListAndKeepsTheForbiddenOnes) {
  TTyxStringList* L = F->TyxStringListAdresseInterditeCLient;
  ASSERT_TRUE(Entrer(L, "192.168.1.1", "192.168.1.9"));
  EXPECT_EQ(L->RowCount(), 3);
  const std::string Haut = Libelle(F->LabelControleesHaut);
  F->RadioButtonadresseautorisation->click();
  // One list serves two kinds. The radio button decides whether it shows forbidden or controlled
  // ranges, so the kind must be asked through GenreListe and not assumed from the name of the
  // list.
  EXPECT_EQ(F->GenreListe(*L), AdresseControlee);
  EXPECT_EQ(L->RowCount(), 2);
  EXPECT_NE(Libelle(F->LabelControleesHaut), Haut);
  EXPECT_NE(Parametres.Texte.find("BOOLEAN:GererParInterdiction:0;"), std::string::npos);
  // The forbidden range is hidden, not deleted: it stays in the text under its own kind although
  // the list now has just its title and creation rows.
  EXPECT_NE(
      Parametres.Texte.find("IP:192.168.1.1:192.168.1.9:ParametreSecuriteClientServeur_AdresseInderdite:"),
      std::string::npos);
}

TEST_F(ParametresSecuriteEssai, LockingDisablesEveryEntry) {
  F->VerrouillerSaisie();
  EXPECT_FALSE(F->TrackBarNiveauSecurite->isEnabled());
  EXPECT_FALSE(F->RadioButtonadresseinterdiction->isEnabled());
  EXPECT_FALSE(F->RadioButtonadresseautorisation->isEnabled());
  EXPECT_FALSE(F->CheckBoxFiltrageDesApplications->isEnabled());
  for (TTyxStringList* L : F->Listes()) EXPECT_FALSE(L->isEnabled());
  for (QCheckBox* C : F->CasesLiens()) EXPECT_FALSE(C->isEnabled());
  // Unlocking is not the reverse of locking: it works out again what the current settings allow,
  // so a control that was disabled before the lock stays disabled.
  F->DeverrouillerSaisie();
  EXPECT_TRUE(F->TrackBarNiveauSecurite->isEnabled());
  EXPECT_TRUE(F->TyxStringListAdressesPrivilegieesClient->isEnabled());
  // The rule again: no filtering, no application lists.
  EXPECT_FALSE(F->TyxStringListSaisissezIPPosteNet->isEnabled());
}

// A text the owner refuses is told, and the dialog shows again what is in force.
TEST_F(ParametresSecuriteEssai, ARefusedTextIsToldAndTheTextInForceReloaded) {
  ASSERT_TRUE(Entrer(F->TyxStringListAdressesPrivilegieesClient, "10.0.0.1", "10.0.0.2"));
  // Replaces the callback installed by the fixture. It throws before Appliquer, so a refused text
  // leaves Parametres untouched and there is a text in force to go back to.
  F->SurModification = [this](TFicheParametreSecuriteClientServeur&, const std::string& Texte) {
    if (Texte.find("NiveauSecurite:1;") != std::string::npos || Texte.find("10.9.9.9") != std::string::npos)
      throw EErreurConversion("Refus du texte");
    Parametres.Appliquer(Texte);
  };
  F->TrackBarNiveauSecurite->setValue(1);
  EXPECT_TRUE(MessageContient("Refus du texte"));
  // The slider had moved to 1; reloading the text in force puts it back to 3, and the range
  // entered earlier is still there.
  EXPECT_EQ(F->TrackBarNiveauSecurite->value(), 3);
  EXPECT_EQ(Parametres.NiveauSecurite, 3);
  EXPECT_EQ(F->PlagesListe(*F->TyxStringListAdressesPrivilegieesClient).size(), 1u);
  // Entrer gives true although the owner refuses this range: the addresses are valid, and the
  // refusal shows in the list, which still has one range.
  EXPECT_TRUE(Entrer(F->TyxStringListAdressesPrivilegieesClient, "10.9.9.9", "10.9.9.10"));
  EXPECT_EQ(F->PlagesListe(*F->TyxStringListAdressesPrivilegieesClient).size(), 1u);
  EXPECT_EQ(F->TexteParametres(), Parametres.Texte);
}

TEST_F(ParametresSecuriteEssai, DeletingARowDeletesThatRangeOnly) {
  F->CheckBoxFiltrageDesApplications->click();
  F->CheckBoxcorvalaNetInterdireClient->click();  // a link of the HTTP server's kind
  TTyxStringList* L = F->TyxStringListSaisissezIPPosteNet;
  ASSERT_TRUE(Entrer(L, "10.0.0.1", "10.0.0.2"));
  ASSERT_TRUE(Entrer(L, "10.0.0.5", "10.0.0.6"));
  F->SupprimerPlage(*L, 1);
  ASSERT_EQ(F->PlagesListe(*L).size(), 1u);
  EXPECT_EQ(F->PlagesListe(*L)[0].De, "10.0.0.5");
  EXPECT_EQ(L->RowCount(), 3);
  EXPECT_TRUE(F->CheckBoxcorvalaNetInterdireClient->isChecked());
  EXPECT_EQ(Parametres.Texte.find("10.0.0.1"), std::string::npos);
  EXPECT_NE(Parametres.Texte.find("IP:::ParametreSecuriteClientServeur_AdresseServeurHttp:"),
            std::string::npos);
}

TEST_F(ParametresSecuriteEssai, LoadingKindsNamesAndLevels) {
  F->SurModification = nullptr;
  // The first range has a kind that does not exist, the second an empty second name. Neither stops
  // the loading, and both are written back in a regular form.
  F->ChargerTexte(
      "version 1.0;NiveauSecurite:2;BOOLEAN:GererParInterdiction:0;"
      "IP:1.1.1.1:1.1.1.2:Bidon:" +
      NomAucune + ";IP:2.2.2.1:2.2.2.2:" + NomPrivilegiee + ":;;");
  EXPECT_EQ(F->TrackBarNiveauSecurite->value(), 2);
  EXPECT_TRUE(F->RadioButtonadresseautorisation->isChecked());
  // An unknown kind is kind 0 and written back as such; a range without a second name is a range.
  EXPECT_NE(F->TexteParametres().find("IP:1.1.1.1:1.1.1.2:ParametreSecuriteClientServeur_Erreur:"),
            std::string::npos);
  EXPECT_EQ(F->PlagesListe(*F->TyxStringListAdressesPrivilegieesClient).size(), 1u);
  EXPECT_NE(F->TexteParametres().find("IP:2.2.2.1:2.2.2.2:" + NomPrivilegiee + ":" + NomAucune + ";"),
            std::string::npos);
  // A number with no kind of its own gets the name Erreur instead of an exception.
  EXPECT_EQ(TFicheParametreSecuriteClientServeur::NomGenre(10), "Erreur");
  // Names are tolerated but numbers are not: a level that cannot be read raises.
  EXPECT_THROW(F->ChargerTexte("version 1.0;NiveauSecurite:x;;"), EErreurConversion);
}

TEST_F(ParametresSecuriteEssai, TheConnectionsPageIsTallerAndCallsTheOwner) {
  int Appels = 0;
  F->SurVoirConnexions = [&](TFicheParametreSecuriteClientServeur&) { ++Appels; };
  // Changing the page is what calls SurVoirConnexions, so the callback has to be in place before.
  // Going back to page 0 does not need the owner.
  F->PageControlSecurite->setCurrentIndex(1);
  EXPECT_EQ(Appels, 1);
  EXPECT_EQ(F->PageControlSecurite->height(), 329);
  // The level group is hidden on this page, whose height goes from 229 to 329; both are restored
  // on the way back.
  EXPECT_FALSE(F->GroupBoxNiveauSecurite->isVisibleTo(F));
  F->PageControlSecurite->setCurrentIndex(0);
  EXPECT_EQ(F->PageControlSecurite->height(), 229);
  EXPECT_TRUE(F->GroupBoxNiveauSecurite->isVisibleTo(F));
}

TEST(ParametresSecurite, IsLentToItsHostAndQueuedWhenHidden) {
  QWidget Hote;
  Hote.resize(720, 450);
  const int Avant = NombreFichesDifferees();
  AfficherParametresSecurite(&Hote);
  ASSERT_NE(FicheParametreSecuriteClientServeur, nullptr);
  TFicheParametreSecuriteClientServeur* F = FicheParametreSecuriteClientServeur;
  EXPECT_EQ(F->TyxPanelPrincipal->parentWidget(), &Hote);
  // An empty callback is given so that there is something to clear: the check after hiding would
  // otherwise pass with nothing done.
  F->SurVoirConnexions = [](TFicheParametreSecuriteClientServeur&) {};
  MasquerParametresSecurite();
  // The panel returns to its form before the local Hote is destroyed, which would delete any child
  // it still had.
  EXPECT_EQ(F->TyxPanelPrincipal->parentWidget(), F);
  EXPECT_FALSE(F->SurVoirConnexions);
  EXPECT_EQ(NombreFichesDifferees(), Avant + 1);
  AfficherParametresSecurite(&Hote);
  // The count is back to its start because opening again takes the waiting form out of the queue
  // before a new one is lent.
  EXPECT_EQ(NombreFichesDifferees(), Avant);
  MasquerParametresSecurite();
  LibererFichesDifferees();
  EXPECT_EQ(FicheParametreSecuriteClientServeur, nullptr);
}

// The two pages for people, the control panel filled on the second.
TEST(ParametresSecurite, Pictures) {
  TEtatTemporaire Etat;
  TClassParametreSecuriteClientServeur Parametres;
  QWidget Hote;
  Hote.resize(720, 450);
  AfficherParametresSecurite(&Hote);
  TFicheParametreSecuriteClientServeur& F = *FicheParametreSecuriteClientServeur;
  BrancherParametresSecurite(F, Parametres);
  // Connecting has just set this callback; clearing it keeps the sample text below in the dialog,
  // without passing it to Parametres.
  F.SurModification = nullptr;
  F.ChargerTexte(
      "version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:1;"
      "IP:10.0.0.1:10.0.0.20:" +
      NomPrivilegiee + ":" + NomAucune +
      ";IP:192.168.1.1:192.168.1.9:ParametreSecuriteClientServeur_AdresseInderdite:" + NomAucune +
      ";IP:10.0.0.30:10.0.0.31:ParametreSecuriteClientServeur_AdresseServeurHttp:" + NomAucune +
      ";IP:::ParametreSecuriteClientServeur_AdresseServiceWeb:ParametreSecuriteClientServeur_AdresseClient;"
      ";");
  Hote.show();
  Capturer(Hote.grab().toImage(), "parametres-securite-adresses");
  // Set before the page changes, since the change itself calls it. The control panel is then
  // opened inside the dialog, in PanelVoirLesConnexions, and filled through its global pointer,
  // which is valid once the panel is open.
  F.SurVoirConnexions = [](TFicheParametreSecuriteClientServeur& Fiche) {
    OuvrirPanneauControleSecurite(Fiche.PanelVoirLesConnexions);
    FichePanneauControleSecuriteClientServeur->NiveauSecurite = 4;
    FichePanneauControleSecuriteClientServeur->Remplir(
        "IPPosteConnecte?No Black-Liste;10.0.0.20;10:00:00;0;25;En Black-Liste;10.0.0.3;11:30:00;2;600;"
        "?PosteConnecteIdentifie?No Black-Liste;SECRETARIAT;10:05:00;10.0.0.20;1;0;"
        "?DateHeureSaturation?02/03/2026 09:05:07;?");
  };
  F.PageControlSecurite->setCurrentIndex(1);
  Capturer(Hote.grab().toImage(), "parametres-securite-connexions");
  // Closed in the reverse order of opening: the control panel sits inside the dialog, so it goes
  // back to its own form before the dialog is hidden and the queue releases both.
  FermerPanneauControleSecurite();
  MasquerParametresSecurite();
  LibererFichesDifferees();
}

}  // namespace

}  // namespace essai_parametres_securite
