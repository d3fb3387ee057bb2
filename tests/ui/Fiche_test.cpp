/*
 * Exercises forms: their modal display, keys, destruction, centring and enabling, and the layout
 * that aligns children. MontrerModal returns only when its nested loop ends, so whatever will end
 * it has to be armed beforehand, with its handle held in a local. The hooks for requests, traces
 * and exceptions, the main form and the current loop are shared by the whole program; a test that
 * replaces one keeps the former value and puts it back. Locals are declared so that they are
 * destroyed in a workable order, the form outliving what acts on it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/qt/BoucleQt.h"
#include "runtime/Debug.h"
#include "runtime/Dialogues.h"
#include "runtime/EvenementException.h"
#include "tests/ui/EssaiUi.h"
#include "ui/Alignement.h"
#include "ui/Fiche.h"
#include "ui/Libelle.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_fiche {

namespace {

using plateforme::BoucleCourante;

// The hooks receive no context of their own, so what they answer and collect lives in globals.
bool GRequete = false;
bool RequeteEssai() { return GRequete; }
std::vector<std::string> GLignes;
void CapterLigne(std::string_view Ligne) { GLignes.emplace_back(Ligne); }

// A request executing for the length of the object, with the ui's trace lines captured.
class TRequeteEssai {
 public:
  // Each setter returns the hook it replaces, which the members keep for Terminer. Only one such
  // object may live at a time, since all of them share GRequete.
  TRequeteEssai()
      : FPredicat(DefinirPredicatRequeteEnCours(RequeteEssai)), FTrace(DefinirTraceDialogues(CapterLigne)) {
    GRequete = true;
    GLignes.clear();
  }
  ~TRequeteEssai() { Terminer(); }
  void Terminer() {
    // GRequete also tells whether the hooks are still installed, so an explicit call followed by
    // the destructor restores them once. GLignes is left as it is and can be read afterwards.
    if (!GRequete) return;
    GRequete = false;
    DefinirPredicatRequeteEnCours(FPredicat);
    DefinirTraceDialogues(FTrace);
  }

 private:
  TypePredicatRequeteEnCours FPredicat;
  TypeTraceDialogues FTrace;
};

// A form that counts its keys and throws on X, and asks the debugging hook about itself when it goes.
class TFicheEssai : public TFiche {
 public:
  // Touches counts the keys that reach the handler and do not throw; a key consumed by a button
  // leaves it unchanged.
  int Creations = 0, Touches = 0;
  bool* DetruiteVue = nullptr;

 protected:
  void FormCreate() override { ++Creations; }
  void FormKeyDown(QKeyEvent& Evenement) override {
    if (Evenement.key() == Qt::Key_X) throw std::runtime_error("touche X refusée");
    ++Touches;
  }
  void FormDestroy() override {
    if (!DetruiteVue) return;
    // The hook is read by swapping in a null one and is put back just below. With no hook
    // installed the answer is false.
    const TypeTestFichePrincipaleDetruite Test = DefinirTestFichePrincipaleDetruite(nullptr);
    *DetruiteVue = Test && Test();
    DefinirTestFichePrincipaleDetruite(Test);
  }
};

// Forms made through Creer and destroyed at the end of the test.
struct TFicheGardee {
  TFicheEssai* Fiche = TFiche::Creer<TFicheEssai>();
  // The guard destroys the form itself, so a test that calls Detruire must hold a bare pointer
  // instead.
  ~TFicheGardee() { Fiche->Detruire(); }
  TFicheEssai* operator->() { return Fiche; }
};

}  // namespace

TEST(MontrerModal, RepondCeQuUneActionDiffereeAFixe) {
  TFicheGardee Fiche;
  EXPECT_EQ(Fiche->Creations, 1);
  // The handle has to stay in a variable: dropped at once, it would destroy the timer before the
  // window opens, and nothing would end the modal loop.
  const auto Action = PendantLaBoucle([&] {
    EXPECT_TRUE(Fiche->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), Fiche.Fiche);
    Fiche->DefinirModalResult(mrYes);
  });
  EXPECT_EQ(Fiche->MontrerModal(), mrYes);
  EXPECT_FALSE(Fiche->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(MontrerModal, FermeeOuCacheeRepondDeux) {
  TFicheGardee Fiche;
  // Closing sets no result of its own; the answer is mrCancel, the two of the test's name.
  const auto Action = PendantLaBoucle([&] { Fiche->close(); });
  EXPECT_EQ(Fiche->MontrerModal(), mrCancel);
}

TEST(MontrerModal, MinuterieEtVeilleDeSocketTournentPendantQuElleEstOuverte) {
  TFicheGardee Fiche;
  int Paire[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, Paire), 0);
  bool Lu = false, Tire = false;
  // The form closes only once both the socket and the timer have been served, in whichever order
  // they come.
  auto Fermer = [&] {
    if (Lu && Tire) Fiche->DefinirModalResult(mrOk);
  };
  const auto Veille = BoucleCourante()->Veiller(Paire[0], plateforme::TypeSensVeille::Lecture, [&] {
    char Octet;
    // The read comes first so that it happens at every call and drains the socket. Lu keeps an
    // earlier success when a later call finds nothing to read.
    Lu = read(Paire[0], &Octet, 1) == 1 || Lu;
    Fermer();
  });
  const auto Minuterie = BoucleCourante()->CreerMinuterie([&] {
    Tire = true;
    Fermer();
  });
  const auto Action = PendantLaBoucle([&] {
    // Written only once the window shows, so both events have to be served by the modal loop. A
    // failed ASSERT here leaves the lambda, not the test.
    ASSERT_EQ(write(Paire[1], "!", 1), 1);
    Minuterie->Demarrer(5, false);
  });
  EXPECT_EQ(Fiche->MontrerModal(), mrOk);
  EXPECT_TRUE(Lu && Tire);
  close(Paire[0]);
  close(Paire[1]);
}

TEST(MontrerModal, UnArretRepondDeux) {
  // A stop is never taken back: on a loop of its own, the shared one put back after.
  plateforme::TBoucleQt Boucle(false);
  plateforme::IBoucle* Avant = plateforme::DefinirBoucle(&Boucle);
  {
    // The inner block destroys the form and the timer while the loop they were made on is still
    // the current one.
    TFicheGardee Fiche;
    const auto Action = PendantLaBoucle([&] { Boucle.DemanderArret(); });
    EXPECT_EQ(Fiche->MontrerModal(), mrCancel);
    EXPECT_FALSE(Fiche->isVisible());
  }
  plateforme::DefinirBoucle(Avant);
}

TEST(MontrerModal, UneAttenteTropProfondeRepondDeux) {
  TFicheGardee Fiche;
  int32_t Reponse = -1;
  // Each wait calls Plonger again as its condition, which opens a wait one level deeper until the
  // maximum is reached; there MontrerModal has no level left and must answer at once. Returning
  // true then ends each wait on the way back. Reponse starts at -1, so a call that never happened
  // cannot pass for mrCancel.
  std::function<bool()> Plonger = [&] {
    if (BoucleCourante()->Profondeur() == plateforme::IBoucle::ProfondeurMaximale)
      Reponse = Fiche->MontrerModal();
    else
      BoucleCourante()->PomperEtAttendre(Plonger, 0);
    return true;
  };
  Plonger();
  EXPECT_EQ(Reponse, mrCancel);
  EXPECT_FALSE(Fiche->isVisible());
}

TEST(MontrerModal, PendantUneRequeteRepondDeuxAussitotAvecUneLigne) {
  TFicheGardee Fiche;
  Fiche->DefinirTitre("Confirmer");
  // Declared after the form, so the request ends and the hooks are restored before the form is
  // destroyed.
  TRequeteEssai Requete;
  EXPECT_EQ(Fiche->MontrerModal(), mrCancel);
  EXPECT_FALSE(Fiche->isVisible());
  // ASSERT, since the next line reads the first element.
  ASSERT_EQ(GLignes.size(), 1u);
  EXPECT_NE(GLignes[0].find("Confirmer"), std::string::npos);
}

// A click that a display sends while a request waits inside the loop stays queued until the request
// has ended, then reaches its button.
TEST(SaisieRetenue, UnClicPendantLAttenteDUneRequeteArriveApres) {
  TFicheGardee Fiche;
  Fiche->resize(120, 60);
  auto* Bouton = new QPushButton("OK", Fiche.Fiche);
  Bouton->setGeometry(10, 10, 80, 30);
  int Clics = 0;
  QObject::connect(Bouton, &QPushButton::clicked, [&] { ++Clics; });
  Fiche->show();
  // The window must be on screen before events are addressed to its handle.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Fiche.Fiche));
  QWindow* Fenetre = Fiche->windowHandle();
  // Inside the button, which covers x 10 to 89 and y 10 to 39.
  const QPointF Point(50, 25);
  {
    TRequeteEssai Requete;
    // Asynchronous delivery puts the events in Qt's window system queue, as a display would.
    // QTest::mouseClick would hand them straight to the widget and pass by the queue under test.
    // The release reports no button still held.
    for (QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
      QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
          Fenetre, Point, Fenetre->mapToGlobal(Point),
          Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton, Type);
    // The request's nested wait: several turns, the click still queued.
    int Tours = 0;
    // The condition counts its own evaluations and holds at the 21st; 200 bounds the wait if the
    // turns are slow.
    BoucleCourante()->PomperEtAttendre([&] { return ++Tours > 20; }, 200);
    EXPECT_EQ(Clics, 0);
  }
  EXPECT_TRUE(BoucleCourante()->PomperEtAttendre([&] { return Clics > 0; }, 5000));
  // The wait stops at the first click; the count shows that it was not delivered twice.
  EXPECT_EQ(Clics, 1);
}

TEST(Fiche, UneExceptionDansUnGestionnaireDeToucheEstSignaleeEtLaFicheContinue) {
  TFicheGardee Fiche;
  std::vector<std::string> Signalees;
  const TypeEvenementException Avant = DefinirEvenementExceptionApplication(
      [&](TObjetInterfacable*, const std::exception& E) { Signalees.emplace_back(E.what()); });
  Fiche->show();
  QTest::keyClick(Fiche.Fiche, Qt::Key_X);
  // A second key after the exception shows that the form still handles its input. X throws before
  // it is counted, so Touches ends at 1.
  QTest::keyClick(Fiche.Fiche, Qt::Key_A);
  // Put back before the ASSERT, which could otherwise leave the test with a handler that refers to
  // its destroyed vector.
  DefinirEvenementExceptionApplication(Avant);
  ASSERT_EQ(Signalees.size(), 1u);
  EXPECT_EQ(Signalees[0], "touche X refusée");
  EXPECT_EQ(Fiche->Touches, 1);
}

TEST(Fiche, LeTestDeDestructionSuitLaFichePrincipale) {
  TFiche* Avant = FichePrincipale();
  // Each flag starts at the opposite of what is expected, so a FormDestroy that did not run makes
  // the test fail.
  bool Vue = false;
  auto* Principale = TFiche::Creer<TFicheEssai>();
  Principale->DetruiteVue = &Vue;
  auto* Autre = TFiche::Creer<TFicheEssai>();
  bool VueAutre = true;
  Autre->DetruiteVue = &VueAutre;
  DefinirFichePrincipale(Principale);
  Autre->Detruire();
  EXPECT_FALSE(VueAutre) << "another form's destruction is not the main form's";
  Principale->Detruire();
  EXPECT_TRUE(Vue);
  EXPECT_EQ(FichePrincipale(), nullptr);
  DefinirFichePrincipale(Avant);
}

// The allowed distance of 2 is a sum over both axes, one pixel on each. The former main form is
// put back before the guards destroy these two.
TEST(Fiche, CentreeSurLaFichePrincipale) {
  TFiche* Avant = FichePrincipale();
  TFicheGardee Principale, Fiche;
  Principale->setGeometry(100, 100, 400, 300);
  Principale->show();
  DefinirFichePrincipale(Principale.Fiche);
  Fiche->resize(100, 50);
  Fiche->show();
  // Within a pixel: the two sizes' halves round apart.
  EXPECT_LE((Fiche->frameGeometry().center() - Principale->frameGeometry().center()).manhattanLength(), 2)
      << Fiche->frameGeometry().center().x() << "," << Fiche->frameGeometry().center().y();
  DefinirFichePrincipale(Avant);
}

TEST(Fiche, DesactiverEtReactiverLesAutresFenetres) {
  TFicheGardee A, B, C;
  for (TFicheGardee* F : {&A, &B, &C}) (*F)->show();
  C->setEnabled(false);  // already disabled: stays so
  // The list holds what this call disabled, B but not C. Enabling every window afterwards would
  // wrongly wake C.
  const TypeFenetresDesactivees Desactivees = DesactiverAutresFenetres(A.Fiche);
  EXPECT_TRUE(A->isEnabled());
  EXPECT_FALSE(B->isEnabled());
  ReactiverFenetres(Desactivees);
  EXPECT_TRUE(B->isEnabled());
  EXPECT_FALSE(C->isEnabled());
}

TEST(UnitesUi, RefuseesSousUneApplicationSansFenetres) {
  // The check needs a process without a QApplication, so this same program is started again with a
  // switch. The pid is written out because /proc/self would name the shell that popen starts.
  // Errors are joined to the output, as popen reads only the latter.
  const std::string Commande = "\"/proc/" + std::to_string(getpid()) + "/exe\" --unites-sous-application-console 2>&1";
  FILE* Sortie = popen(Commande.c_str(), "r");
  ASSERT_NE(Sortie, nullptr);
  std::string Texte;
  char Tampon[256];
  while (size_t Lus = fread(Tampon, 1, sizeof Tampon, Sortie)) Texte.append(Tampon, Lus);
  // Closed after reading to the end, so the child cannot block on a full pipe. The exit code means
  // something only if the child ended by itself, hence WIFEXITED first.
  const int Statut = pclose(Sortie);
  EXPECT_TRUE(WIFEXITED(Statut) && WEXITSTATUS(Statut) == 3) << Texte;
  EXPECT_NE(Texte.find("needs a QApplication"), std::string::npos) << Texte;
}

// The margins leave 190 by 90 at (5, 5). Children take their edge in the order they were added,
// each keeping only its size across that edge: top takes 20 and leaves y 25, height 70; left takes
// 30 and leaves x 35, width 160; bottom takes 10, so height 60; right takes 40, so width 120. The
// client child fills the remaining (35, 25, 120, 60), and alNone keeps its own place.
TEST(Alignement, LesEnfantsAlignesPrennentLeursBordsDansLOrdre) {
  QWidget Parent;
  Parent.resize(200, 100);
  auto* Disposition = new TDispositionAlignee(&Parent);
  Disposition->setContentsMargins(5, 5, 5, 5);
  const struct {
    TypeAlignement Alignement;
    QSize Taille;
    QRect Attendue;
  } Cas[] = {
      {TypeAlignement::alTop, {10, 20}, {5, 5, 190, 20}},
      {TypeAlignement::alLeft, {30, 10}, {5, 25, 30, 70}},
      {TypeAlignement::alBottom, {10, 10}, {35, 85, 160, 10}},
      {TypeAlignement::alRight, {40, 10}, {155, 25, 40, 60}},
      {TypeAlignement::alNone, {7, 7}, {1, 2, 7, 7}},
      {TypeAlignement::alClient, {1, 1}, {35, 25, 120, 60}},
  };
  std::vector<QWidget*> Enfants;
  for (const auto& C : Cas) {
    auto* Enfant = new QWidget;
    Enfant->setGeometry(QRect(QPoint(1, 2), C.Taille));
    Disposition->Ajouter(Enfant, C.Alignement);
    Enfants.push_back(Enfant);
  }
  // The parent is never shown, so the layout is run directly.
  Disposition->setGeometry(Parent.rect());
  for (size_t I = 0; I < Enfants.size(); ++I) EXPECT_EQ(Enfants[I]->geometry(), Cas[I].Attendue) << I;
}

// A form with a label whose text looks like markup, as a peer may send it: shown as it stands.
TEST(Fiche, LibelleEnTexteBrutCommeSaReference) {
  TFicheGardee Fiche;
  Fiche->resize(160, 40);
  auto* Libelle = new TLibelle(Fiche.Fiche);
  Libelle->setGeometry(8, 8, 144, 24);
  // The bytes \xE9 are é in Latin-1. The t after the first ends the escape, which would go on
  // through hexadecimal digits.
  Libelle->DefinirTexte("<b>Cours</b> & \xE9t\xE9");
  EXPECT_EQ(Libelle->Texte(), "<b>Cours</b> & \xE9t\xE9");
  // QLabel guesses the format by default and would show the tags as bold text.
  EXPECT_EQ(Libelle->textFormat(), Qt::PlainText);
  EXPECT_TRUE(ComparerAvecReference(*Fiche.Fiche, "fiche-libelle"));
}


// Enter presses the push button that has the focus, else the form's default button, as a dialog box
// does; with a modifier, or with no such button, the form's own key handler has it.
TEST(Fiche, EntreePresseLeBoutonQuiALeFocusSinonLeBoutonParDefaut) {
  const struct {
    const char* Cas;
    bool FocusSurAutre;  // the focus on the other button, else in the field
    bool AvecDefaut;     // the OK button is the default
    bool DefautActif;
    Qt::KeyboardModifiers Modificateurs;
    int OkAttendus, AutreAttendus;
    bool PourLaFiche;  // the form's key handler has the key
  } Cas[] = {
      {"focus sur un bouton", true, true, true, Qt::NoModifier, 0, 1, false},
      {"dans un champ, bouton par defaut", false, true, true, Qt::NoModifier, 1, 0, false},
      {"pave numerique", false, true, true, Qt::KeypadModifier, 1, 0, false},
      {"dans un champ, sans bouton par defaut", false, false, true, Qt::NoModifier, 0, 0, true},
      {"bouton par defaut desactive", false, true, false, Qt::NoModifier, 0, 0, true},
      {"avec Maj", false, true, true, Qt::ShiftModifier, 0, 0, true},
  };
  for (const auto& C : Cas) {
    // A new form for each case, so counters, focus and default button start afresh.
    TFicheGardee Fiche;
    auto* Champ = new QLineEdit(Fiche.Fiche);
    auto* Ok = new QPushButton("OK", Fiche.Fiche);
    auto* Autre = new QPushButton("Annuler", Fiche.Fiche);
    Ok->setDefault(C.AvecDefaut);
    Ok->setEnabled(C.DefautActif);
    int Oks = 0, Autres = 0;
    QObject::connect(Ok, &QPushButton::clicked, [&] { ++Oks; });
    QObject::connect(Autre, &QPushButton::clicked, [&] { ++Autres; });
    Fiche->show();
    // Focus takes effect only in the active window.
    QApplication::setActiveWindow(Fiche.Fiche);
    (C.FocusSurAutre ? static_cast<QWidget*>(Autre) : Champ)->setFocus();
    // The keypad sends Key_Enter with KeypadModifier, the main keyboard Key_Return. That modifier
    // must not count as one, unlike Shift.
    QTest::keyClick(C.FocusSurAutre ? static_cast<QWidget*>(Autre) : Champ,
                    C.Modificateurs == Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return, C.Modificateurs);
    EXPECT_EQ(Oks, C.OkAttendus) << C.Cas;
    EXPECT_EQ(Autres, C.AutreAttendus) << C.Cas;
    // The key goes to one place only: a key that pressed a button must not reach the form as well.
    EXPECT_EQ(Fiche->Touches > 0, C.PourLaFiche) << C.Cas;
  }
}

// Escape presses the box's Cancel button, from a field as from another button; without one, or with
// it disabled, the form's own key handler has the key.
TEST(Fiche, EchapPresseLeBoutonAnnuler) {
  const struct {
    const char* Cas;
    bool AvecAnnuler, AnnulerActif;
    int Annulations;
  } Cas[] = {
      {"bouton Annuler", true, true, 1},
      {"bouton Annuler desactive", true, false, 0},
      {"sans bouton Annuler", false, true, 0},
  };
  for (const auto& C : Cas) {
    TFicheGardee Fiche;
    auto* Champ = new QLineEdit(Fiche.Fiche);
    auto* Annuler = new QPushButton("Annuler", Fiche.Fiche);
    Annuler->setEnabled(C.AnnulerActif);
    // The button exists in every case; this call alone gives it the role. Its caption does not, as
    // the last case shows with no click.
    if (C.AvecAnnuler) Fiche->DefinirBoutonAnnuler(Annuler);
    int Annulations = 0;
    QObject::connect(Annuler, &QPushButton::clicked, [&] { ++Annulations; });
    Fiche->show();
    QApplication::setActiveWindow(Fiche.Fiche);
    Champ->setFocus();
    QTest::keyClick(Champ, Qt::Key_Escape);
    EXPECT_EQ(Annulations, C.Annulations) << C.Cas;
    // Without a click expected, the form must have received the key; with one, it must not.
    EXPECT_EQ(Fiche->Touches > 0, C.Annulations == 0) << C.Cas;
  }
}

}  // namespace essai_fiche
