/*
 * Opens in-place entry fields over cells and rectangles, drives them with simulated keys and
 * clicks, and checks what each entry hands back. The Saisir calls block until their field closes,
 * so a test first queues its actions with Pendant and then makes the call; the entry's own loop
 * runs those actions on the open field. When the call returns, the test compares its Boolean, the
 * text and validation key passed by reference, and the flags kept by EtatSaisie. Queuing must come
 * before the call, since nothing after the call runs while the entry is open. The tests of refused
 * entries queue nothing or start from a state in which no field may open.
 */
#include "ui/Saisies.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/qt/BoucleQt.h"
#include "runtime/Dialogues.h"
#include "runtime/EvenementException.h"
#include "tests/ui/EssaiUi.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_saisies {

namespace {

using plateforme::BoucleCourante;
using TV = TypeToucheDeValidation;

// A list of cells 80 by 20 pixels whose rows are 22 high, with the font the list gives its fields.
class TListeSaisieEssai : public QWidget, public IListeSaisie {
 public:
  // The size holds exactly the 3 columns of 80 and 5 rows of 22 that paintEvent draws. The strong
  // focus policy lets a click on the list take the focus from a field, which is how MasqueHoraire
  // leaves its second entry.
  explicit TListeSaisieEssai(QWidget* Parent) : QWidget(Parent) {
    setGeometry(0, 0, 240, 110);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
  }
  QWidget& WidgetSaisie() override { return *this; }
  QRect RectangleCellule(int Colonne, int Ligne) override {
    // Only the column is bounded. An empty rectangle for column 3 and beyond is what the
    // hidden-field case relies on when it asks for column 5.
    if (Colonne > 2) return {};
    return QRect(Colonne * 80, Ligne * 22, 80, 20);
  }
  // Two pixels more than the cell's rectangle, so that the geometry test can tell which of the two
  // heights the field follows.
  int HauteurLigne(int) override { return 22; }
  PoliceKy PoliceSaisie() override { return PoliceKy{"Arial", 12, false, clBlack}; }

 protected:
  // A grid of 3 columns on a light page, so that a picture shows where the field lies.
  void paintEvent(QPaintEvent*) override {
    QPainter Peintre(this);
    Peintre.fillRect(rect(), QColor(0xF8, 0xF8, 0xE8));
    Peintre.setPen(Qt::gray);
    // drawRect paints its outline one pixel beyond the given width and height, hence the rectangle
    // shrunk by 1 to stay inside the 80 by 20 cell.
    for (int Ligne = 0; Ligne < 5; ++Ligne)
      for (int Colonne = 0; Colonne < 3; ++Colonne) Peintre.drawRect(RectangleCellule(Colonne, Ligne).adjusted(0, 0, -1, -1));
  }
};

// A window with the list and a button to click or to tab to, shown and active.
class SaisieEssai : public testing::Test {
 protected:
  // Keyboard focus goes to widgets of an active window, and many endings depend on a field gaining
  // or losing it. The wait therefore has to succeed before any entry starts.
  void SetUp() override {
    Fenetre.resize(260, 160);
    // Fenetre is the parent of both controls and deletes them with itself; the two pointers own
    // nothing.
    Liste = new TListeSaisieEssai(&Fenetre);
    Autre = new QPushButton("Autre", &Fenetre);
    Autre->setGeometry(10, 120, 80, 30);
    Autre->setFocusPolicy(Qt::StrongFocus);
    Fenetre.show();
    QApplication::setActiveWindow(&Fenetre);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Fenetre));
  }

  // Runs Action once the entry's loop turns, on the field of the running entry.
  static void Pendant(std::function<void(TChampsSaisie&)> Action) {
    // The closure runs after Pendant has returned, so Action is moved into it. What Action
    // captures by reference must live until the entry call is over, which holds for locals of the
    // test making that call.
    BoucleCourante()->Differer([Action = std::move(Action)] {
      // The simple field is looked up first and the image field only if there is none, so the same
      // helper serves both kinds of entry.
      TChampsSaisie* Champ = ChampsSaisieSimple() ? static_cast<TChampsSaisie*>(ChampsSaisieSimple())
                                                  : static_cast<TChampsSaisie*>(ChampsSaisieImage());
      // Inside a lambda a failed ASSERT leaves only the lambda: the failure is recorded, but
      // Action is skipped and the test itself goes on.
      ASSERT_NE(Champ, nullptr);
      ASSERT_TRUE(EntreeEnCours());
      Action(*Champ);
    });
  }

  QWidget Fenetre;
  TListeSaisieEssai* Liste = nullptr;
  QPushButton* Autre = nullptr;
};

void Touche(QWidget& W, Qt::Key K) { QTest::keyClick(&W, K); }

// Types Texte as a keyboard would, any character (QTest's clicks take ASCII only).
void Taper(QWidget& W, const QString& Texte) {
  // The loop goes by UTF-16 unit, so each character must fit in one unit, as those of the tests
  // do. The key code is unknown on purpose: the field has only the event's text to judge by.
  for (QChar C : Texte)
    for (QEvent::Type Type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent Evenement(Type, Qt::Key_unknown, Qt::NoModifier, QString(C));
      QApplication::sendEvent(&W, &Evenement);
    }
}

}  // namespace

// The endings of an entry over a cell.
TEST_F(SaisieEssai, FinsDUneSaisieDansUneCellule) {
  // Each row is one entry over cell (1, 2) with at most 40 characters. Etat is compared as a
  // whole, so a flag too many fails as surely as a missing one; EtatSaisieQuittee is expected just
  // in the rows where the focus leaves the field.
  const struct {
    const char* Cas;
    bool Obligatoire;
    bool TabulationRetour;  // the Tab-and-Enter key routine, else the default
    std::string Initial;
    std::function<void(TChampsSaisie&, QWidget& Autre)> Actions;
    bool Reussie;
    std::string Texte;
    TV Validation;
    uint8_t Etat;
  } Cas[] = {
      {"Echap", false, false, "abc",
       [](TChampsSaisie& C, QWidget&) { QTest::keyClicks(&C, "xyz"); Touche(C, Qt::Key_Escape); },
       false, "abc", TV::tvAucune, EtatSaisieAnnulee},
      {"Entree", false, false, "abc",
       [](TChampsSaisie& C, QWidget&) { QTest::keyClicks(&C, "def"); Touche(C, Qt::Key_Return); },
       true, "abcdef", TV::tvRetour, EtatSaisieValidee | EtatSaisieToucheValidation},
      {"obligatoire vide: Entree ignoree, puis quitte: annulee", true, false, "",
       [](TChampsSaisie& C, QWidget& Autre) {
         // Enter on an empty mandatory field leaves the state at 0 and the entry running. The
         // click on the button is what ends it, yet the row expects tvRetour as the key, and both
         // the validated and the cancelled flags with a False answer.
         Touche(C, Qt::Key_Return);
         EXPECT_EQ(EtatSaisie(), 0);
         EXPECT_TRUE(EntreeEnCours());
         QTest::mouseClick(&Autre, Qt::LeftButton);
       },
       false, "", TV::tvRetour, EtatSaisieValidee | EtatSaisieAnnulee | EtatSaisieToucheValidation | EtatSaisieQuittee},
      {"obligatoire rempli: Entree", true, false, "",
       [](TChampsSaisie& C, QWidget&) { QTest::keyClicks(&C, "x"); Touche(C, Qt::Key_Enter); },
       true, "x", TV::tvRetour, EtatSaisieValidee | EtatSaisieToucheValidation},
      {"un clic sur un autre controle valide", false, false, "abc",
       [](TChampsSaisie& C, QWidget& Autre) { QTest::keyClicks(&C, "zz"); QTest::mouseClick(&Autre, Qt::LeftButton); },
       true, "abczz", TV::tvAucune, EtatSaisieValidee | EtatSaisieToucheValidation | EtatSaisieQuittee},
      {"Tab, routine par defaut: ne valide pas, quitte le champ", false, false, "abc",
       [](TChampsSaisie& C, QWidget&) {
         // Under the default routine Tab is ordinary focus movement: the field is left, and
         // leaving validates. The key therefore stays tvAucune and the left flag is set.
         Touche(C, Qt::Key_Tab);
         EXPECT_FALSE(C.hasFocus());
       },
       true, "abc", TV::tvAucune, EtatSaisieValidee | EtatSaisieToucheValidation | EtatSaisieQuittee},
      {"Tab, routine Tab et Entree: valide sur place", false, true, "abc",
       [](TChampsSaisie& C, QWidget& Autre) {
         // Here the routine takes Tab as a validation key, so the entry ends without the focus
         // passing to the button: tvTabulationAvant is reported and the left flag is absent.
         Touche(C, Qt::Key_Tab);
         EXPECT_FALSE(Autre.hasFocus());
       },
       true, "abc", TV::tvTabulationAvant, EtatSaisieValidee | EtatSaisieToucheValidation},
      {"Entree, routine Tab et Entree", false, true, "abc", [](TChampsSaisie& C, QWidget&) { Touche(C, Qt::Key_Return); },
       true, "abc", TV::tvRetour, EtatSaisieValidee | EtatSaisieToucheValidation},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Cas);
    std::string Texte = C.Initial;
    // No row expects tvFin, so a call that forgot to write the key would be caught.
    TV Validation = TV::tvFin;
    Pendant([&](TChampsSaisie& Champ) { C.Actions(Champ, *Autre); });
    // An empty TypeRoutineTouche stands for the default key routine; the other choice validates on
    // Tab as well as Enter.
    const bool Reussie = SaisirDansCellule(*Liste, TypeDonneeSaisie::tdsTexte, 1, 2, 40, 0, C.Obligatoire,
                                           C.TabulationRetour ? TypeRoutineTouche(ToucheValidationTabulationRetour)
                                                              : TypeRoutineTouche(),
                                           Validation, Texte);
    EXPECT_EQ(Reussie, C.Reussie);
    // Checked after a failed entry too: with Echap, "xyz" was typed behind "abc", but the caller's
    // string must still read "abc".
    EXPECT_EQ(Texte, C.Texte);
    EXPECT_EQ(Validation, C.Validation);
    EXPECT_EQ(EtatSaisie(), C.Etat);
    EXPECT_FALSE(EntreeEnCours());
    EXPECT_EQ(ChampsSaisieSimple(), nullptr);
    // Some cases end with the focus on the button; giving it back to the list lets the next case
    // start from the same place.
    Liste->setFocus();
  }
}

TEST_F(SaisieEssai, LeChampCouvreLaCelluleUnPixelMoinsLargeEtMoinsHaut) {
  std::string Texte = "x";
  TV Validation;
  Pendant([&](TChampsSaisie& Champ) {
    EXPECT_EQ(Champ.parentWidget(), Liste);
    // Cell (1, 2) starts at x = 1 * 80 = 80 and y = 2 * 22 = 44. The width is 80 - 1 = 79, and the
    // height comes from the row, 22 - 1 = 21, not from the cell's 20.
    EXPECT_EQ(Champ.geometry(), QRect(80, 44, 79, 21));  // as high as the row (22)
    EXPECT_FALSE(Champ.hasFrame());
    EXPECT_EQ(Champ.textMargins(), QMargins(2, 0, 2, 0));
    EXPECT_TRUE(Champ.hasFocus());
    EXPECT_EQ(Champ.palette().color(QPalette::Text), QColor(Qt::black));
    // True asks for a cancellation: the call below answers False and the state holds both the
    // validated and the cancelled flags. With False, as in the later entries, the entry ends
    // validated.
    EXPECT_TRUE(TerminerSaisie(true));
  });
  EXPECT_FALSE(SaisirDansCellule(*Liste, TypeDonneeSaisie::tdsTexte, 1, 2, 10, 0, false, {}, Validation, Texte));
  EXPECT_EQ(EtatSaisie(), EtatSaisieValidee | EtatSaisieAnnulee);
  EXPECT_FALSE(TerminerSaisie(true));  // none running
  // A rectangle of a control, framed; an empty rectangle hides the field but the entry runs.
  Pendant([&](TChampsSaisie& Champ) {
    // For a plain rectangle both sides lose one pixel, 50 by 20 giving 49 by 19, and the position
    // is kept.
    EXPECT_EQ(Champ.geometry(), QRect(5, 6, 49, 19));
    EXPECT_TRUE(Champ.hasFrame());
    EXPECT_TRUE(TerminerSaisie(false));
  });
  EXPECT_TRUE(SaisirDansRectangle(*Autre, TypeDonneeSaisie::tdsTexte, QRect(5, 6, 50, 20), 10, 0, false, true, {},
                                  Validation, Texte));
  // Column 5 has no cell, so the field stays invisible, but the call still waits. The action has
  // to end the entry itself, as nobody could type into it or leave it.
  Pendant([&](TChampsSaisie& Champ) {
    EXPECT_FALSE(Champ.isVisible());
    TerminerSaisie(false);
  });
  EXPECT_TRUE(SaisirDansCellule(*Liste, TypeDonneeSaisie::tdsTexte, 5, 0, 10, 0, false, {}, Validation, Texte));
}

// A maximum outside 1 to 255 gives 255.
TEST_F(SaisieEssai, LongueursMaximales) {
  const struct {
    int LongueurMax;
    size_t Attendue;
  } Cas[] = {{0, 255}, {1, 1}, {255, 255}, {300, 255}, {-4, 255}};
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.LongueurMax);
    std::string Texte;
    TV Validation;
    Pendant([](TChampsSaisie& Champ) {
      // 300 keys exceed the largest limit, so the length of the result is the limit in force: 1
      // for a maximum of 1, and 255 for 300, 0 and -4.
      QTest::keyClicks(&Champ, QString(300, 'a'));
      Touche(Champ, Qt::Key_Return);
    });
    EXPECT_TRUE(
        SaisirDansCellule(*Liste, TypeDonneeSaisie::tdsTexte, 0, 0, C.LongueurMax, 0, false, {}, Validation, Texte));
    EXPECT_EQ(Texte, std::string(C.Attendue, 'a'));
  }
}

// What a field lets in: Windows-1252 only, digits with a leading minus for a whole number, capitals.
TEST_F(SaisieEssai, CaracteresAdmisSelonLaDonnee) {
  // Expected texts are Windows-1252 bytes: the accented e becomes E9 and the euro sign 80, while
  // the check mark and the Greek letter have no code there and are dropped. For a whole number
  // "a-1-2b3" gives "-123": the refused "a" leaves the first minus in front, and the second comes
  // too late. The unlisted data type 77 behaves as text and keeps "x-1".
  const struct {
    TypeDonneeSaisie Donnee;
    TypeOptionSaisie Options;
    QString Tape;
    std::string Attendu;
  } Cas[] = {
      {TypeDonneeSaisie::tdsTexte, 0, QString::fromUtf8("\xC3\xA9t\xE2\x82\xAC\xE2\x9C\x93\xCE\xB1z"), "\xE9t\x80z"},
      {TypeDonneeSaisie::tdsEntier, 0, "a-1-2b3", "-123"},
      {TypeDonneeSaisie::tdsEntier, 0, "4-5", "45"},
      {TypeDonneeSaisie::tdsTexte, osMajuscules, QString::fromUtf8("\xC3\xA9l\xC3\xA8ve 2"), "\xC9L\xC8VE 2"},
      {static_cast<TypeDonneeSaisie>(77), 0, "x-1", "x-1"},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Attendu);
    std::string Texte;
    TV Validation;
    Pendant([&](TChampsSaisie& Champ) {
      Taper(Champ, C.Tape);
      Touche(Champ, Qt::Key_Return);
    });
    EXPECT_TRUE(SaisirDansCellule(*Liste, C.Donnee, 0, 0, 50, C.Options, false, {}, Validation, Texte));
    EXPECT_EQ(Texte, C.Attendu);
  }
}

// Hours go from 0 to 23 and minutes from 0 to 59. One digit is enough in each part, as in "8:5",
// and the hour may have a leading blank, but an empty part, a third digit, a letter or a third
// part makes the text invalid.
TEST(HeureSaisie, Validite) {
  const struct {
    const char* Texte;
    bool Valide;
  } Cas[] = {{"08:30", true}, {"00:00", true}, {"23:59", true}, {"8:5", true},   {" 8:30", true},
             {"25:00", false}, {"24:00", false}, {"12:60", false}, {":", false}, {"1230", false},
             {"12:3a", false}, {"123:00", false}, {"12:30:00", false}, {"", false}};
  for (const auto& C : Cas) EXPECT_EQ(HeureSaisieValide(C.Texte), C.Valide) << C.Texte;
}

// The time mask takes "08:30"; "25:00" cannot be validated, and leaving cancels it.
TEST_F(SaisieEssai, MasqueHoraire) {
  std::string Texte = "12:00";
  TV Validation;
  Pendant([](TChampsSaisie& Champ) {
    EXPECT_EQ(Champ.inputMask(), QString("99:99"));
    EXPECT_EQ(Champ.cursorPosition(), 5);  // after the text
    // The cursor opens at the end, so it goes back to 0 before typing. Under the mask the digits
    // overwrite and step over the colon: 0, 8, then 3, 0 turn "12:00" into "08:30".
    Champ.setCursorPosition(0);
    QTest::keyClicks(&Champ, "0830");
    Touche(Champ, Qt::Key_Return);
  });
  EXPECT_TRUE(SaisirImageDansRectangle(*Autre, TypeDonneeSaisie::tdsHeure, QRect(0, 0, 60, 20), "", 0, false, {},
                                       Validation, Texte));
  EXPECT_EQ(Texte, "08:30");
  EXPECT_EQ(ChampsSaisieImage(), nullptr);
  // This entry starts from the "08:30" of the first one. Typing "2500" shows 25:00, so Enter
  // leaves the state at 0; the click on the list then takes the focus away and cancels, and Texte
  // keeps "08:30".
  Pendant([&](TChampsSaisie& Champ) {
    Champ.setCursorPosition(0);
    QTest::keyClicks(&Champ, "2500");
    Touche(Champ, Qt::Key_Return);
    EXPECT_EQ(EtatSaisie(), 0);
    QTest::mouseClick(Liste, Qt::LeftButton);
  });
  EXPECT_FALSE(SaisirImageDansRectangle(Fenetre, TypeDonneeSaisie::tdsHeure, QRect(0, 0, 60, 20), "", 0, false, {},
                                        Validation, Texte));
  EXPECT_EQ(Texte, "08:30");
  EXPECT_TRUE(EtatSaisie() & EtatSaisieAnnulee);
}

TEST_F(SaisieEssai, MotDePasse) {
  // A known text is put on the clipboard first, so that the Ctrl+C on the selected password would
  // show if it copied anything.
  QApplication::clipboard()->setText("avant");
  std::string Texte;
  TV Validation;
  Pendant([](TChampsSaisie& Champ) {
    QTest::keyClicks(&Champ, "secret");
    EXPECT_EQ(Champ.echoMode(), QLineEdit::Password);
    EXPECT_EQ(Champ.displayText(), "******");
    Champ.selectAll();
    QTest::keyClick(&Champ, Qt::Key_C, Qt::ControlModifier);
    Touche(Champ, Qt::Key_Return);
  });
  EXPECT_TRUE(SaisirMotDePasseDansCellule(*Liste, TypeDonneeSaisie::tdsTexte, 0, 1, 20, true, {}, Validation, Texte));
  EXPECT_EQ(Texte, "secret");
  EXPECT_EQ(QApplication::clipboard()->text(), "avant");
}

// An entry asked during another (from a deferred call, a timer, a socket) ends that one validated and
// answers False without opening a field.
TEST_F(SaisieEssai, UneSaisieDemandeePendantUneAutreValideCelleCiEtRepondFaux) {
  for (const bool EnCellule : {false, true}) {
    SCOPED_TRACE(EnCellule);
    std::string Texte = "a", TexteInterieur = "interieur";
    // The inner results start at the opposite of what is expected, True and tvFin, so the refused
    // call must really answer False and write tvAucune.
    TV Validation, ValidationInterieure = TV::tvFin;
    bool Interieure = true;
    Pendant([&](TChampsSaisie& Champ) {
      QTest::keyClicks(&Champ, "b");
      // This call runs inside the outer entry's loop. It must return at once without waiting,
      // otherwise the outer call could not unwind.
      Interieure = EnCellule ? SaisirDansCellule(*Liste, TypeDonneeSaisie::tdsTexte, 0, 0, 10, 0, false, {},
                                                 ValidationInterieure, TexteInterieur)
                             : SaisirDansRectangle(*Autre, TypeDonneeSaisie::tdsTexte, QRect(0, 0, 50, 20), 10, 0,
                                                   false, false, {}, ValidationInterieure, TexteInterieur);
    });
    EXPECT_TRUE(SaisirDansCellule(*Liste, TypeDonneeSaisie::tdsTexte, 0, 0, 10, 0, false, {}, Validation, Texte));
    EXPECT_FALSE(Interieure);
    EXPECT_EQ(TexteInterieur, "interieur");
    EXPECT_EQ(ValidationInterieure, TV::tvAucune);
    EXPECT_EQ(Texte, "ab");
    // The outer entry ends as if its field had been left: "a" plus the typed "b" is kept, and the
    // left flag is set although no focus was moved by the test.
    EXPECT_EQ(EtatSaisie(), EtatSaisieValidee | EtatSaisieToucheValidation | EtatSaisieQuittee);
  }
}

TEST_F(SaisieEssai, UneMinuterieEtUneVeilleDeSocketTournentPendantLaSaisie) {
  int Paire[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, Paire), 0);
  bool Tire = false, Lu = false;
  auto Minuterie = BoucleCourante()->CreerMinuterie([&] { Tire = true; });
  auto Veille = BoucleCourante()->Veiller(Paire[0], plateforme::TypeSensVeille::Lecture, [&] {
    char Octet;
    Lu = read(Paire[0], &Octet, 1) == 1;
  });
  // Ends the entry only once the timer has fired and the byte has been read, so the return of the
  // call is itself the proof. It repeats because the two may come in either order and after its
  // first tick.
  auto Fin = BoucleCourante()->CreerMinuterie([&] {
    if (Tire && Lu) TerminerSaisie(false);
  });
  Pendant([&](TChampsSaisie&) {
    // Both sources are set off from within the entry, so they can only be served by the loop that
    // the entry is running.
    Minuterie->Demarrer(5, false);
    ASSERT_EQ(write(Paire[1], "!", 1), 1);
    Fin->Demarrer(2, true);
  });
  std::string Texte = "t";
  TV Validation;
  EXPECT_TRUE(SaisirDansCellule(*Liste, TypeDonneeSaisie::tdsTexte, 0, 0, 10, 0, false, {}, Validation, Texte));
  EXPECT_TRUE(Tire && Lu);
  // The watch goes before the descriptors are closed, so that the loop is not left watching a
  // closed one.
  Veille.reset();
  close(Paire[0]);
  close(Paire[1]);
}

namespace {

// The predicate takes no argument and has no object, so the test switches its answer through this
// variable.
bool GRequeteSaisie = false;
bool RequeteSaisieEssai() { return GRequeteSaisie; }
void IgnorerLigneSaisie(std::string_view) {}

}  // namespace

TEST_F(SaisieEssai, PendantUneRequeteAucuneSaisieNAttend) {
  // The former predicate and trace are kept and put back before the final checks, as they are
  // shared by the whole program and a predicate left answering True would refuse later entries.
  const TypePredicatRequeteEnCours Avant = DefinirPredicatRequeteEnCours(RequeteSaisieEssai);
  const TypeTraceDialogues TraceAvant = DefinirTraceDialogues(IgnorerLigneSaisie);
  GRequeteSaisie = true;
  std::string Texte = "inchange";
  TV Validation = TV::tvFin;
  // Nothing is queued with Pendant, because neither kind of entry may open a field: each call has
  // to answer False straight away, with the text untouched and the key reset from tvFin to
  // tvAucune.
  EXPECT_FALSE(SaisirDansCellule(*Liste, TypeDonneeSaisie::tdsTexte, 0, 0, 10, 0, false, {}, Validation, Texte));
  EXPECT_FALSE(SaisirImageDansRectangle(*Autre, TypeDonneeSaisie::tdsHeure, QRect(0, 0, 50, 20), "", 0, false, {},
                                        Validation, Texte));
  GRequeteSaisie = false;
  DefinirPredicatRequeteEnCours(Avant);
  DefinirTraceDialogues(TraceAvant);
  EXPECT_EQ(Texte, "inchange");
  EXPECT_EQ(Validation, TV::tvAucune);
  EXPECT_EQ(ChampsSaisieSimple(), nullptr);
}

// A stop is never taken back: on a loop of its own, the shared one put back after.
TEST_F(SaisieEssai, UnArretAnnuleLaSaisie) {
  plateforme::TBoucleQt Boucle(false);
  // The swap comes before Pendant, which queues on the current loop. The former loop must be back
  // before Boucle is destroyed at the end of the test.
  plateforme::IBoucle* Avant = plateforme::DefinirBoucle(&Boucle);
  std::string Texte = "inchange";
  TV Validation;
  Pendant([&](TChampsSaisie& Champ) {
    QTest::keyClicks(&Champ, "x");
    Boucle.DemanderArret();
  });
  EXPECT_FALSE(SaisirDansCellule(*Liste, TypeDonneeSaisie::tdsTexte, 0, 0, 10, 0, false, {}, Validation, Texte));
  plateforme::DefinirBoucle(Avant);
  EXPECT_EQ(Texte, "inchange");
  EXPECT_TRUE(EtatSaisie() & EtatSaisieAnnulee);
  EXPECT_FALSE(EntreeEnCours());
}

TEST_F(SaisieEssai, UneAttenteTropProfondeAnnuleLaSaisie) {
  std::string Texte = "inchange";
  TV Validation;
  bool Reponse = true;
  // Each call waits on the loop with itself as the condition, one level deeper, until the maximum
  // depth is reached, and only there tries the entry. Returning true then ends the waits one after
  // the other. It is a std::function because a lambda cannot name itself.
  std::function<bool()> Plonger = [&] {
    if (BoucleCourante()->Profondeur() == plateforme::IBoucle::ProfondeurMaximale)
      Reponse = SaisirDansCellule(*Liste, TypeDonneeSaisie::tdsTexte, 0, 0, 10, 0, false, {}, Validation, Texte);
    else
      BoucleCourante()->PomperEtAttendre(Plonger, 0);
    return true;
  };
  Plonger();
  EXPECT_FALSE(Reponse);
  EXPECT_EQ(Texte, "inchange");
  EXPECT_FALSE(EntreeEnCours());
}

// An exception from the key routine ends the entry (False), is shown through the former event, and
// that event is in place again afterwards.
TEST_F(SaisieEssai, UneExceptionDeLaRoutineDeToucheTermineLaSaisie) {
  std::vector<std::string> Signalees;
  // The handler writes into the local Signalees, so the former event has to be restored before the
  // test returns.
  const TypeEvenementException Avant = DefinirEvenementExceptionApplication(
      [&](TObjetInterfacable*, const std::exception& E) { Signalees.emplace_back(E.what()); });
  // Throws on X and declines the other keys. With "ax" the "a" is already in the field when the
  // "x" throws, yet the caller's text must stay "inchange".
  const TypeRoutineTouche Routine = [](int Touche, Qt::KeyboardModifiers, bool, TV&, bool) -> bool {
    if (Touche == Qt::Key_X) throw std::runtime_error("routine en echec");
    return false;
  };
  std::string Texte = "inchange";
  TV Validation;
  Pendant([](TChampsSaisie& Champ) { QTest::keyClicks(&Champ, "ax"); });
  EXPECT_FALSE(SaisirDansRectangle(*Liste, TypeDonneeSaisie::tdsTexte, QRect(0, 0, 60, 20), 10, 0, false, false,
                                   Routine, Validation, Texte));
  EXPECT_EQ(Texte, "inchange");
  EXPECT_EQ(EtatSaisie(), EtatSaisieException);
  ASSERT_EQ(Signalees, std::vector<std::string>{"routine en echec"});
  // Signalled with no entry running: it reaches the test's handler, and the count goes from 1 to
  // 2, only if the entry has put that event back.
  SignalerExceptionApplication(nullptr, std::runtime_error("apres"));
  EXPECT_EQ(Signalees.size(), 2u);
  // Raised once the entry was validated, in the same turn: the entry keeps its value.
  Pendant([](TChampsSaisie& Champ) {
    QTest::keyClicks(&Champ, "b");
    Touche(Champ, Qt::Key_Return);
    SignalerExceptionApplication(nullptr, std::runtime_error("apres validation"));
  });
  EXPECT_TRUE(SaisirDansRectangle(*Liste, TypeDonneeSaisie::tdsTexte, QRect(0, 0, 60, 20), 10, 0, false, false,
                                  Routine, Validation, Texte));
  EXPECT_EQ(Texte, "inchangeb");
  EXPECT_EQ(EtatSaisie(), EtatSaisieValidee | EtatSaisieException);  // Enter by key press: the routine declines it
  EXPECT_EQ(Signalees.size(), 3u);
  DefinirEvenementExceptionApplication(Avant);
}

TEST_F(SaisieEssai, EntreeEnCoursPasseParLaRoutineDeLUnite) {
  ASSERT_NE(RoutineEntreeEnCours, nullptr);
  EXPECT_FALSE(EntreeEnCours());
  const TypeRoutineEntreeEnCours Avant = RoutineEntreeEnCours;
  // With no routine installed the question must answer False instead of calling through a null
  // pointer. The routine is put back at once, since other tests depend on it.
  RoutineEntreeEnCours = nullptr;
  EXPECT_FALSE(EntreeEnCours());
  RoutineEntreeEnCours = Avant;
}

TEST_F(SaisieEssai, ImageDeReference) {
  // The literal is split because a hexadecimal escape takes all the hex digits that follow, and
  // the "a" of "ais" is one.
  std::string Texte = "Fran\xE7" "ais";
  TV Validation;
  Pendant([&](TChampsSaisie& Champ) {
    QTest::keyClicks(&Champ, " 2");
    // The picture is compared while the entry is still open, since the field is a child of the
    // list and has to appear in it with the typed text.
    EXPECT_TRUE(ComparerAvecReference(*Liste, "saisie-cellule"));
    TerminerSaisie(false);
  });
  EXPECT_TRUE(SaisirDansCellule(*Liste, TypeDonneeSaisie::tdsTexte, 1, 1, 30, 0, false, {}, Validation, Texte));
  EXPECT_EQ(Texte, "Fran\xE7" "ais 2");
}

}  // namespace essai_saisies
