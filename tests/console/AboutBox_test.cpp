// The about box: its texts, its links placed after their captions, the postal box that may be
// missing, and what a click on a link hands to the opener, which refuses other schemes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "base/VersionProgramme.h"
#include "objectdb/localisation/Traduction.h"
#include "server/console/AboutBox.h"
#include "tests/ui/EssaiUi.h"
#include "ui/TexteQt.h"

namespace {

// Ouvrir is a plain function with no state of its own, so it records each address here, in click
// order. SetUp empties the list, since it outlives each fixture.
std::vector<std::string> Ouverts;
void Ouvrir(const std::string& Adresse) { Ouverts.push_back(Adresse); }

// Each test gets a freshly shown box, with link clicks diverted to Ouverts for as long as the box
// exists.
class APropos : public testing::Test {
 protected:
  void SetUp() override {
    Ouverts.clear();
    // The call hands back the opener it replaces, which is kept so that TearDown can restore it
    // for later tests.
    FAvant = DefinirOuvreurLien(Ouvrir);
    Boite = TFiche::Creer<TAboutBox>();
    Boite->show();
    // A fatal failure here skips the test body, but TearDown still runs, so the box is destroyed
    // and the opener restored.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Boite));
  }
  void TearDown() override {
    Boite->Detruire();
    DefinirOuvreurLien(FAvant);
  }
  TAboutBox* Boite = nullptr;

 private:
  TypeOuvreurLien FAvant = nullptr;
};

std::string Texte(const QLabel* L) { return DepuisQString(L->text()); }

}  // namespace

TEST_F(APropos, SesTextesEtSesLiensApresLeursLegendes) {
  EXPECT_EQ(Boite->size(), QSize(345, 410));
  EXPECT_EQ(Boite->Titre(), TraduireCle("SupConstA_propos2"));
  EXPECT_EQ(Texte(Boite->ProductName), FormaterVersion(VersionProgramme(), 4, false, GP_Serveur, true));
  // The key holds the single byte E9. The escape stops there because the following s is not a
  // hexadecimal digit.
  EXPECT_EQ(Texte(Boite->Version), TraduireCle("SupConstVersion1") + " " + TraduireCle("SupConstR\xE9seau1"));
  EXPECT_EQ(Texte(Boite->Commentaires), TraduireCle("EcrPropoCommentaire"));
  EXPECT_EQ(Texte(Boite->LabelFax2), TraduireCle("EcrPropoFax2"));
  EXPECT_EQ(DepuisQString(Boite->OkButton->text()), TraduireCle("SupConstFermer1"));
  EXPECT_FALSE(Boite->Image->pixmap().isNull());
  for (const auto& [Legende, Lien] : {std::pair{Boite->Label1, Boite->LabelWeb}, std::pair{Boite->Label2, Boite->LabelEMail}}) {
    // The link's place follows from the caption's actual width: a caption at x 10 and 60 wide puts
    // its link at 75.
    EXPECT_EQ(Lien->x(), Legende->x() + Legende->width() + 5) << Texte(Lien);
    EXPECT_EQ(Lien->y(), Legende->y());
    EXPECT_EQ(Lien->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_TRUE(Lien->font().underline());
    EXPECT_EQ(Lien->cursor().shape(), Qt::PointingHandCursor);
  }
}

TEST_F(APropos, SansBoitePostaleLeNomPrendSaPlace) {
  // The rest needs a filled postal box as its starting layout, hence a fatal check.
  ASSERT_FALSE(Texte(Boite->LabelBPost).empty());
  EXPECT_TRUE(Boite->LabelBPost->isVisible());
  // Both positions are copied before anything moves, as the later checks compare against them.
  const QPoint Nom = Boite->LabelSociete->pos();
  const QPoint Boitier = Boite->LabelBPost->pos();
  EXPECT_LT(Nom.y(), Boitier.y());
  Boite->LabelBPost->clear();
  Boite->DisposerAdresse();
  EXPECT_FALSE(Boite->LabelBPost->isVisible());
  // The name moves down into the place the hidden line leaves, keeping the address block unbroken
  // above the town.
  EXPECT_EQ(Boite->LabelSociete->pos(), Boitier);
  EXPECT_LT(Boite->LabelSociete->y(), Boite->LabelVille->y());
  Boite->LabelBPost->setText(QStringLiteral("BP 12"));
  Boite->DisposerAdresse();
  EXPECT_TRUE(Boite->LabelBPost->isVisible());
  // Laying out again must bring the name back exactly, so hiding the line may not lose its first
  // position.
  EXPECT_EQ(Boite->LabelSociete->pos(), Nom);
}

TEST_F(APropos, LesClicsDonnentLesAdressesEtRefusentLesAutresSchemas) {
  QTest::mouseClick(Boite->LabelWeb, Qt::LeftButton);
  QTest::mouseClick(Boite->LabelEMail, Qt::LeftButton);
  // A click on a caption opens nothing; nor does another button.
  QTest::mouseClick(Boite->Label1, Qt::LeftButton);
  QTest::mouseClick(Boite->LabelWeb, Qt::RightButton);
  // Comparing the whole list checks the order too, and proves that the caption and the right
  // button added no third entry.
  EXPECT_EQ(Ouverts, (std::vector<std::string>{"http://" + TraduireCle("EcrPropoLabelWeb"),
                                               "mailto:" + TraduireCle("EcrPropoLabelEMail")}));
  Ouverts.clear();
  Boite->LabelWeb->setText(QStringLiteral("javascript:x"));
  QTest::mouseClick(Boite->LabelWeb, Qt::LeftButton);
  Boite->LabelWeb->setText(QStringLiteral("file:///etc"));
  QTest::mouseClick(Boite->LabelWeb, Qt::LeftButton);
  // A plain address is accepted, but one carrying a query must not reach the opener.
  Boite->LabelEMail->setText(QStringLiteral("support@example.org?subject=x"));
  QTest::mouseClick(Boite->LabelEMail, Qt::LeftButton);
  EXPECT_TRUE(Ouverts.empty());
}

TEST(AdressesLiens, SeulementHttpEtUneAdressePlate) {
  const struct {
    const char* Texte;
    const char* Web;  // null: not asked
    const char* EMail;
  } Cas[] = {
      {"www.example.org", "http://www.example.org", ""},
      {"https://www.example.org/contact", "https://www.example.org/contact", ""},
      {"HTTP://www.example.org", "http://www.example.org", ""},
      {"www.example.org:8080/x", "http://www.example.org:8080/x", ""},
      {"javascript:x", "", ""},
      {"javascript://www.example.org/%0aalert(1)", "", ""},
      {"file:///etc", "", ""},
      {"ftp://www.example.org", "", ""},
      {"mailto:a@example.org", "", nullptr},
      {"", "", ""},
      {"www.exa mple.org", "", ""},
      {"www.example.org\n", "", ""},
      {"assistance@example.org", nullptr, "mailto:assistance@example.org"},
      {"a@example.org?cc=b@example.org", nullptr, ""},
      {"a@example.org&body=x", nullptr, ""},
      {"a @example.org", "", ""},
      {"a@example.org\r", "", ""},
      {"sans-arobase", "http://sans-arobase", ""},
  };
  for (const auto& C : Cas) {
    // This tests the pointer, not the content, so a row expecting "" is still checked.
    if (C.Web) {
      EXPECT_EQ(AdresseLienWeb(C.Texte), C.Web) << C.Texte;
    }
    if (C.EMail) {
      EXPECT_EQ(AdresseLienEMail(C.Texte), C.EMail) << C.Texte;
    }
  }
}

TEST(AProposModal, SOuvreChaqueFoisEtSeFermeParSonBoutonOuEchap) {
  // Button, Escape, then button again: the box must reopen after either way of closing.
  for (const bool Echap : {false, true, false}) {
    bool Vue = false;
    // The action is prepared before the call that shows the box, because it has to run while that
    // call is waiting and close the box from inside.
    const auto Action = PendantLaBoucle([&Vue, Echap] {
      auto* Boite = dynamic_cast<TAboutBox*>(QApplication::activeModalWidget());
      // A failure here leaves only the lambda, so Vue stays false and the check after the call
      // fails too.
      ASSERT_NE(Boite, nullptr);
      Vue = true;
      if (Echap)
        QTest::keyClick(Boite, Qt::Key_Escape);
      else
        QTest::mouseClick(Boite->OkButton, Qt::LeftButton);
    });
    AfficherAPropos();
    EXPECT_TRUE(Vue) << Echap;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}
