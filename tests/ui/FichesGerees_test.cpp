/*
 * Checks how long managed forms live: CreerFicheGeree fills a caller's pointer, LibererFicheGeree
 * and DifferLiberationFiche put a form in a queue, and the next creation or LibererFichesDifferees
 * empties it. The caller's pointers, the two counts and a flag written by the test form's
 * destructor show when a form really goes. The lists are shared by the whole process, so the
 * fixture drains the queue after each test. The last test covers FermerAutresFiches, which picks
 * the forms to cancel by name and visibility.
 */
#include "ui/FichesGerees.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <memory>

#include "ui/BoutonRapide.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_fiches_gerees {

namespace {

// A form that says when it goes.
class TFicheGereeEssai : public TFiche {
 public:
  explicit TFicheGereeEssai(QWidget* Parent = nullptr) : TFiche(Parent) {}
  // Points at a bool of the test, which must outlive the form; left null, the destruction goes
  // unreported.
  bool* Detruite = nullptr;
  ~TFicheGereeEssai() override {
    if (Detruite) *Detruite = true;
  }
};

// Every test leaves both lists empty.
class FichesGerees : public ::testing::Test {
 protected:
  void TearDown() override {
    // Several tests end by releasing a form, which leaves it queued, so the drain has to come
    // before the counts are read.
    LibererFichesDifferees();
    EXPECT_EQ(NombreFichesGerees(), 0);
    EXPECT_EQ(NombreFichesDifferees(), 0);
  }
};

TEST_F(FichesGerees, ReleasedTwiceIsFreedOnlyAtTheNextCreation) {
  TFicheGereeEssai* Premiere = nullptr;
  TFiche* Seconde = nullptr;
  EXPECT_EQ(DifferLiberationFiche(Premiere), 0);  // no form
  CreerFicheGeree(Premiere);
  ASSERT_NE(Premiere, nullptr);
  bool Detruite = false;
  Premiere->Detruite = &Detruite;
  EXPECT_TRUE(LibererFicheGeree(Premiere));
  EXPECT_FALSE(LibererFicheGeree(Premiere));
  EXPECT_EQ(DifferLiberationFiche(Premiere), 0);  // queued already
  EXPECT_FALSE(Detruite);
  EXPECT_NE(Premiere, nullptr);
  // The creation drains the queue: Premiere is destroyed and its variable set to null, so the
  // count of 1 is Seconde.
  CreerFicheGeree(Seconde);
  EXPECT_TRUE(Detruite);
  EXPECT_EQ(Premiere, nullptr);
  EXPECT_EQ(NombreFichesGerees(), 1);
  EXPECT_TRUE(LibererFicheGeree(Seconde));
}

TEST_F(FichesGerees, CancelledReleaseSurvivesTheNextCreation) {
  TFicheGereeEssai* Gardee = nullptr;
  TFiche* Autre = nullptr;
  CreerFicheGeree(Gardee);
  bool Detruite = false;
  Gardee->Detruite = &Detruite;
  EXPECT_TRUE(LibererFicheGeree(Gardee));
  // Cancelling takes the form out of the queue, so a second cancel finds nothing and returns
  // false.
  EXPECT_TRUE(AnnulerLiberationFiche(Gardee));
  EXPECT_FALSE(AnnulerLiberationFiche(Gardee));
  CreerFicheGeree(Autre);
  EXPECT_FALSE(Detruite);
  ASSERT_NE(Gardee, nullptr);
  Gardee->Detruire();
  EXPECT_TRUE(LibererFicheGeree(Autre));
}

TEST_F(FichesGerees, FormFreedByItsParentLeavesBothLists) {
  auto Parent = std::make_unique<QWidget>();
  TFicheGereeEssai* Geree = TFiche::Creer<TFicheGereeEssai>(Parent.get());
  TFicheGereeEssai* EnFile = TFiche::Creer<TFicheGereeEssai>(Parent.get());
  fiches_gerees::AjouterGeree(fiches_gerees::Reference(Geree));
  EXPECT_EQ(DifferLiberationFiche(EnFile), 1);
  // Qt deletes children with their parent, so both forms go without a release; their entries must
  // leave the lists, or the later drain would reach freed forms.
  Parent.reset();
  EXPECT_EQ(NombreFichesGerees(), 0);
  EXPECT_EQ(NombreFichesDifferees(), 0);
  EXPECT_EQ(Geree, nullptr);
  EXPECT_EQ(EnFile, nullptr);
  EXPECT_FALSE(LibererFicheGeree(Geree));
  LibererFichesDifferees();
}

TEST_F(FichesGerees, QueuedFormOutlivesItsOwnHandler) {
  static TFicheGereeEssai* Dialogue = nullptr;
  static TFiche* Suivante = nullptr;
  CreerFicheGeree(Dialogue);
  bool Detruite = false;
  Dialogue->Detruite = &Detruite;
  // The button is a child of the dialogue: freeing the dialogue during Click would delete the
  // button whose handler is running.
  auto* Fermer = new TTyxSpeedButton(Dialogue);
  bool VivanteDansLeGestionnaire = false;
  Fermer->OnClick = [&](TTyxSpeedButton& Bouton) {
    // Closes itself, then another managed window is made: this one must not go under its handler.
    LibererFicheGeree(Dialogue);
    CreerFicheGeree(Suivante);
    // Detruite is read first, so the caption of a destroyed button is not touched.
    VivanteDansLeGestionnaire = !Detruite && Bouton.Caption() == "Fermer";
  };
  Fermer->DefinirCaption("Fermer");
  Fermer->Click();
  EXPECT_TRUE(VivanteDansLeGestionnaire);
  EXPECT_FALSE(Detruite);
  EXPECT_EQ(NombreFichesDifferees(), 1);
  LibererFichesDifferees();
  EXPECT_TRUE(Detruite);
  EXPECT_EQ(Dialogue, nullptr);
  EXPECT_TRUE(LibererFicheGeree(Suivante));
}

TEST_F(FichesGerees, CloseOthersSparesTheProfileAndHiddenFormsButNotAHiddenWait) {
  struct TFicheNommee {
    std::unique_ptr<TFicheGereeEssai> Fiche = std::make_unique<TFicheGereeEssai>();
    TFicheNommee(const char* Nom, bool Visible) {
      Fiche->setObjectName(Nom);
      Fiche->setVisible(Visible);
    }
  };
  // One form for each case: the one passed in, one spared by its name, one cancelled though
  // hidden, one hidden and left alone, one visible and cancelled.
  TFicheNommee Sauf("Principale", true), Profil("FicheProfile", true),
      Attente("AttenteReponseServeur", false), Cachee("Cachee", false), Ouverte("Ouverte", true);
  EXPECT_TRUE(FermerAutresFiches(Sauf.Fiche.get()));
  struct Cas {
    TFicheNommee* Fiche;
    int32_t Resultat;
    bool Visible;
  };
  for (const Cas& C : {Cas{&Sauf, mrNone, true}, Cas{&Profil, mrNone, true}, Cas{&Attente, mrCancel, false},
                       Cas{&Cachee, mrNone, false}, Cas{&Ouverte, mrCancel, false}}) {
    SCOPED_TRACE(C.Fiche->Fiche->objectName().toStdString());
    EXPECT_EQ(C.Fiche->Fiche->ModalResult(), C.Resultat);
    EXPECT_EQ(C.Fiche->Fiche->isVisible(), C.Visible);
  }
  // Nothing left to close.
  Attente.Fiche->setObjectName("Attente");
  // The first call hid Ouverte, and the renamed wait form now counts as an ordinary hidden one.
  EXPECT_FALSE(FermerAutresFiches(Sauf.Fiche.get()));
}

}  // namespace

}  // namespace essai_fiches_gerees
