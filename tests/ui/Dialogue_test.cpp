/*
 * Opens real message boxes and answers them from inside the program. A call that waits for its box
 * runs a nested loop, so a TRepondeur is created before it: its timer fires in that loop, finds
 * the open box and plays the next prepared action. AvecBoite serves the layout tests, which need a
 * built box but no answer. The boxes borrow their panels, label and buttons from the one form
 * returned by FicheMessageJPEG, and these go back to it before a box is destroyed. The last tests
 * replace the event loop or the registered dialogues, then restore them.
 */
#include "ui/Dialogue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QKeyEvent>
#include <QScrollBar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Boucle.h"
#include "platform/qt/BoucleQt.h"
#include "tests/ui/EssaiUi.h"
#include "ui/BoutonRapide.h"
#include "ui/Libelle.h"
#include "ui/Panneaux.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_dialogue {

namespace {

using plateforme::BoucleCourante;

TTyxMessageForm* BoiteOuverte() {
  for (QWidget* Fenetre : QApplication::topLevelWidgets())
    if (auto* Boite = dynamic_cast<TTyxMessageForm*>(Fenetre); Boite && Boite->isVisible()) return Boite;
  return nullptr;
}

std::string TexteBoite(TTyxMessageForm& Boite) {
  // The label is lent by the shared form, so it is looked for among the box's children; if it is
  // not there, the result is empty.
  for (TLibelle* Libelle : Boite.findChildren<TLibelle*>())
    if (Libelle == FicheMessageJPEG()->LabelTexte) return Libelle->Texte();
  return {};
}

// The buttons shown, right to left.
std::vector<TTyxSpeedButton*> BoutonsVisibles() {
  std::vector<TTyxSpeedButton*> Boutons;
  // isVisibleTo asks whether a button would show if the panel did, which works for a box that was
  // built but never opened.
  for (TTyxSpeedButton* Bouton : FicheMessageJPEG()->PanelPourLesBoutons->findChildren<TTyxSpeedButton*>())
    if (Bouton->isVisibleTo(FicheMessageJPEG()->PanelPourLesBoutons)) Boutons.push_back(Bouton);
  std::sort(Boutons.begin(), Boutons.end(), [](auto* A, auto* B) { return A->x() > B->x(); });
  return Boutons;
}

// Answers every box that opens, in order, with the action given for it, and notes each text.
class TRepondeur {
 public:
  using TypeAction = std::function<void(TTyxMessageForm&)>;
  // The callback holds this, so the object must not be moved. It must also be created after the
  // wanted loop is made current, because the timer comes from that loop.
  explicit TRepondeur(std::vector<TypeAction> Actions) : FActions(std::move(Actions)) {
    FMinuterie = BoucleCourante()->CreerMinuterie([this] {
      TTyxMessageForm* Boite = BoiteOuverte();
      // The last box can still be visible on the next tick and must not be answered twice. With no
      // action left a box stays open, and the blocked call goes on waiting.
      if (!Boite || Boite == FDerniere || FActions.empty()) return;
      FDerniere = Boite;
      Textes.push_back(TexteBoite(*Boite));
      // The action is taken out and the state updated before it runs, since an action may ask for
      // another box itself.
      TypeAction Action = std::move(FActions.front());
      FActions.erase(FActions.begin());
      Action(*Boite);
    });
    FMinuterie->Demarrer(1, true);
  }
  std::vector<std::string> Textes;

 private:
  std::vector<TypeAction> FActions;
  // A QPointer turns null when its box is deleted, so a new box at the same address is not
  // mistaken for the old one.
  QPointer<TTyxMessageForm> FDerniere;
  std::unique_ptr<plateforme::IMinuterie> FMinuterie;
};

TRepondeur::TypeAction Repondre(int32_t Reponse) {
  return [Reponse](TTyxMessageForm& Boite) { Boite.DefinirModalResult(Reponse); };
}

// Defaut is what a caller gets when nobody is waited for. It is Cancel unless given, so that such
// an answer can be told apart from a pressed OK.
TypeDemandeMessage Demande(std::string Texte, int32_t Boutons = BoutonOk, bool Immediat = true,
                           int32_t Defaut = ReponseAnnuler) {
  TypeDemandeMessage D;
  D.Texte = std::move(Texte);
  D.Genre = TypeGenreMessage::GM_Standard;
  D.Boutons = Boutons;
  D.Immediat = Immediat;
  D.ReponseParDefaut = Defaut;
  return D;
}

// Waits until the queue is empty (notices are shown from a deferred call).
void AttendreFileVide() {
  // Both conditions count: an empty queue alone would not tell that the last box has closed. The
  // wait is limited to 5000 ms.
  BoucleCourante()->PomperEtAttendre([] { return NombreMessagesEnFile() == 0 && !AffichageMessageEnCours(); }, 5000);
}

// Builds one box, hands it to Controle, then gives everything back.
void AvecBoite(std::string_view Texte, std::string_view Titre, uint8_t Genre, uint8_t Boutons,
               const std::function<void(TTyxMessageForm&)>& Controle) {
  TTyxMessageForm* Boite = ConstruireFicheMessage(Texte, Titre, Genre, 0, nullptr, Boutons);
  Controle(*Boite);
  // The panels are children of the box here and Qt deletes children with their parent, so they go
  // back first. A failed ASSERT in Controle leaves only Controle, so this still runs.
  RendrePanneauxMessage();
  Boite->Detruire();
}

TEST(BoiteMessage, SansAffichageRepondOkOuOuiSansRienMettreEnFile) {
  const struct {
    int32_t Boutons, Reponse;
  } Cas[] = {{BoutonOk, ReponseOk}, {BoutonOui | BoutonNon, ReponseOui}, {BoutonOui | BoutonNon | BoutonAnnuler, ReponseOui}};
  for (const auto& C : Cas) {
    TypeDemandeMessage D = Demande("rien", C.Boutons);
    D.Afficher = false;
    EXPECT_EQ(AfficherMessageParDefaut(D), C.Reponse) << C.Boutons;
    EXPECT_EQ(NombreMessagesEnFile(), 0);
  }
}

TEST(BoiteMessage, TroisDemandesMontreesDansLOrdreLaTroisiemeRecoitSaReponse) {
  // Not immediate: the call queues the message and returns the default. The queue is shown when
  // the third, immediate request is made, ahead of its own box.
  EXPECT_EQ(AfficherMessageParDefaut(Demande("un", BoutonOk, false)), ReponseAnnuler);
  EXPECT_EQ(AfficherMessageParDefaut(Demande("deux", BoutonOk, false)), ReponseAnnuler);
  TRepondeur Repondeur({Repondre(ReponseOk), Repondre(ReponseOk), Repondre(ReponseNon)});
  EXPECT_EQ(AfficherMessageParDefaut(Demande("trois", BoutonOui | BoutonNon)), ReponseNon);
  EXPECT_EQ(Repondeur.Textes, (std::vector<std::string>{"un", "deux", "trois"}));
  EXPECT_EQ(NombreMessagesEnFile(), 0);
}

// The box asked while another is open is answered at once and follows; the caller of the open box
// gets its own box's answer, not the one of the box that followed it.
TEST(BoiteMessage, UneDemandePendantUneBoiteOuverteRepondAussitotEtLAppelantGardeSaReponse) {
  int32_t ReponseInterne = -1;
  TRepondeur Repondeur({[&](TTyxMessageForm& Boite) {
                          ReponseInterne = AfficherMessageParDefaut(Demande("pendant", BoutonOk, true, ReponseAnnuler));
                          Boite.DefinirModalResult(ReponseNon);
                        },
                        Repondre(ReponseOk)});
  EXPECT_EQ(AfficherMessageParDefaut(Demande("question", BoutonOui | BoutonNon)), ReponseNon);
  EXPECT_EQ(ReponseInterne, ReponseAnnuler);
  ASSERT_EQ(Repondeur.Textes.size(), 2u);
  EXPECT_EQ(Repondeur.Textes[0], "question");
  // Searching backwards from position 0 tests the start only, so the box may carry more text after
  // the one asked for.
  EXPECT_EQ(Repondeur.Textes[1].rfind("pendant", 0), 0u);
}

TEST(BoiteMessage, HauteursSelonLeTexte) {
  std::string Long;
  for (int I = 0; I < 60; ++I) Long += "Une ligne de texte assez longue pour la boite.\\crlf\\";
  // One line: the smallest box.
  AvecBoite("Une ligne.", "", 0, BoutonOk, [](TTyxMessageForm& Boite) {
    // 118 for the text panel plus 37 for the rest is the least height; the tallest box is 418 + 37
    // = 455.
    EXPECT_EQ(Boite.height(), 155);
    EXPECT_EQ(FicheMessageJPEG()->PanelTitreTexteScrollbar->height(), 118);
    EXPECT_FALSE(FicheMessageJPEG()->ScrollBarTitreEtTexte->isVisibleTo(&Boite));
  });
  // Between: the text panel is H high, the box H + 37.
  AvecBoite("1\\crlf\\2\\crlf\\3\\crlf\\4\\crlf\\5\\crlf\\6\\crlf\\7\\crlf\\8\\crlf\\9\\crlf\\10", "Titre", 0, BoutonOk,
            [](TTyxMessageForm& Boite) {
              const int H = FicheMessageJPEG()->PanelTitreTexteScrollbar->height();
              EXPECT_GT(H, 117);
              EXPECT_LT(H, 418);
              EXPECT_EQ(Boite.height(), H + 37);
              EXPECT_EQ(FicheMessageJPEG()->PanelTitreEtTexte->height(), H);
              // "\crlf\" broke the text into lines.
              EXPECT_NE(FicheMessageJPEG()->LabelTexte->Texte().find("1\r\n2"), std::string::npos);
            });
  // Too long: 455 high with a scroll bar to reach the rest.
  AvecBoite(Long, "", 0, BoutonOk, [](TTyxMessageForm& Boite) {
    EXPECT_EQ(Boite.height(), 455);
    const TTyxMessageJPEG& F = *FicheMessageJPEG();
    ASSERT_TRUE(F.ScrollBarTitreEtTexte->isVisibleTo(&Boite));
    const int H = F.PanelTitreEtTexte->height();
    // The bar covers exactly the part that does not fit, one unit to a pixel: at 40 the panel sits
    // 40 pixels higher.
    EXPECT_EQ(F.ScrollBarTitreEtTexte->maximum(), H - F.ScrollBarTitreEtTexte->height());
    F.ScrollBarTitreEtTexte->setValue(40);
    EXPECT_EQ(F.PanelTitreEtTexte->y(), -40);
    EXPECT_TRUE(ComparerAvecReference(Boite, "BoiteMessageDefilement"));
  });
}

TEST(BoiteMessage, JeuxDeBoutonsEtGenres) {
  TTyxMessageJPEG& F = *FicheMessageJPEG();
  const struct {
    uint8_t Boutons;
    std::vector<TTyxSpeedButton*> Ordre;
    TTyxSpeedButton *Defaut, *Annulation;
  } Cas[] = {
      {BoutonOui | BoutonNon, {F.BoutonMDBNo, F.BoutonMDBYes}, F.BoutonMDBYes, F.BoutonMDBNo},
      {BoutonOk | BoutonAnnuler, {F.BoutonMDBOk, F.BoutonMDBCancel}, F.BoutonMDBOk, F.BoutonMDBCancel},
      {0xC3, {F.BoutonMDBNoToAll, F.BoutonMDBNo, F.BoutonMDBYesToAll, F.BoutonMDBYes}, F.BoutonMDBYes, F.BoutonMDBNo},
      {BoutonOk, {F.BoutonMDBOk}, F.BoutonMDBOk, F.BoutonMDBOk},
      {0x10, {}, nullptr, nullptr},
  };
  for (const auto& C : Cas) {
    SCOPED_TRACE(C.Boutons);
    // The buttons are shared, so flags of an earlier set must not linger: OK is not the cancel
    // button beside Cancel, yet is both default and cancel button when alone.
    AvecBoite("texte", "", 0, C.Boutons, [&](TTyxMessageForm&) {
      EXPECT_EQ(BoutonsVisibles(), C.Ordre);
      for (TTyxSpeedButton* Bouton : C.Ordre) {
        EXPECT_EQ(Bouton->Default(), Bouton == C.Defaut);
        EXPECT_EQ(Bouton->Cancel(), Bouton == C.Annulation);
        EXPECT_EQ(Bouton->Caption().front(), ' ');
        EXPECT_EQ(Bouton->Caption().back(), ' ');
      }
    });
  }
  // OK beside Cancel says Validate, alone it says OK.
  std::string Valider, Ok;
  AvecBoite("t", "", 0, 12, [&](TTyxMessageForm&) { Valider = F.BoutonMDBOk->Caption(); });
  AvecBoite("t", "", 0, 8, [&](TTyxMessageForm&) { Ok = F.BoutonMDBOk->Caption(); });
  EXPECT_NE(Valider, Ok);

  // Kind 0 informs with OK alone and asks otherwise; 5 is red without a picture; above 5 no caption.
  const auto Titre = [](uint8_t Genre, uint8_t Boutons) {
    std::string T;
    // The title is copied out because the box is gone when AvecBoite returns.
    AvecBoite("t", "", Genre, Boutons, [&](TTyxMessageForm& Boite) { T = Boite.Titre(); });
    return T;
  };
  EXPECT_EQ(Titre(0, 8), Titre(3, 8));
  EXPECT_EQ(Titre(0, 3), Titre(1, 3));
  EXPECT_EQ(Titre(3, 8).rfind("kyserveur - ", 0), 0u);
  EXPECT_EQ(Titre(7, 8), "");
  AvecBoite("alerte", "", 5, 8, [&](TTyxMessageForm& Boite) {
    EXPECT_EQ(F.PanelPourLesBoutons->Color(), static_cast<TCouleur>(0x0000FF));
    EXPECT_FALSE(F.ImageInformationND->isVisibleTo(&Boite));
    EXPECT_FALSE(F.ImageConfirmationND->isVisibleTo(&Boite));
    EXPECT_FALSE(F.ImageAideND->isVisibleTo(&Boite));
    EXPECT_TRUE(ComparerAvecReference(Boite, "BoiteMessageAlerte"));
  });
  AvecBoite("Une information.", "Titre", 3, 8,
            [&](TTyxMessageForm& Boite) { EXPECT_TRUE(ComparerAvecReference(Boite, "BoiteMessageInformation")); });
  AvecBoite("Enregistrer les modifications ?", "", 1, 7,
            [&](TTyxMessageForm& Boite) { EXPECT_TRUE(ComparerAvecReference(Boite, "BoiteMessageOuiNonAnnuler")); });
}

TEST(BoiteMessage, FermetureTemporiseeFenetreEtTouches) {
  // A self-closing box answers OK.
  TypeDemandeMessage Temporisee = Demande("bientot fermee", BoutonOui | BoutonNon);
  // The delay answers OK although only Yes and No are offered, and although the request's default
  // is Cancel.
  Temporisee.DelaiFermetureMs = 50;
  EXPECT_EQ(AfficherMessageParDefaut(Temporisee), ReponseOk);
  // A set without buttons ends only by closing the window.
  {
    TRepondeur Repondeur({[](TTyxMessageForm& Boite) { Boite.close(); }});
    EXPECT_EQ(AfficherMessageParDefaut(Demande("sans bouton", 0x10)), ReponseAnnuler);
  }
  // Enter takes the default button, Escape the cancel button.
  const struct {
    int Touche;
    int32_t Reponse;
  } Touches[] = {{Qt::Key_Return, ReponseOui}, {Qt::Key_Escape, ReponseNon}};
  for (const auto& T : Touches) {
    TRepondeur Repondeur({[&](TTyxMessageForm& Boite) {
      QKeyEvent Appui(QEvent::KeyPress, T.Touche, Qt::NoModifier);
      // sendEvent handles the key at once and does not take ownership, so the event can live on
      // the stack. It goes to the box itself, whatever has the focus.
      QApplication::sendEvent(&Boite, &Appui);
    }});
    EXPECT_EQ(AfficherMessageParDefaut(Demande("touche", BoutonOui | BoutonNon)), T.Reponse);
  }
}

// A control shown instead of the text goes back to its parent, whatever the answer.
TEST(BoiteMessage, UnControleEstMontrePuisRendu) {
  QWidget Parent;
  auto* Controle = new QWidget(&Parent);
  Controle->resize(200, 80);
  QSize Taille;
  TRepondeur Repondeur({[&](TTyxMessageForm& Boite) {
    Taille = Boite.size();
    EXPECT_EQ(Controle->window(), &Boite);
    EXPECT_EQ(Controle->pos(), QPoint(58, 4));
    Boite.DefinirModalResult(ReponseOk);
  }});
  EXPECT_EQ(AfficherMessageParDefaut(Demande("", BoutonOk), Controle), ReponseOk);
  // Width 58 + 200 + 4, height 80 + 37: the box takes its size from the control.
  EXPECT_EQ(Taille, QSize(262, 117));
  // Left inside the box, the control would be deleted with it by Qt.
  EXPECT_EQ(Controle->parentWidget(), &Parent);
  EXPECT_EQ(FicheMessageJPEG()->PanelPourLesBoutons->parentWidget(), FicheMessageJPEG());
}

// A stop closes the open box with the call site's default.
TEST(BoiteMessage, UnArretFermeLaBoiteAvecLaReponseParDefaut) {
  plateforme::TBoucleQt Boucle(false);
  // The stop is asked of a local loop, so the one used by the other tests keeps running. The
  // responder lives in the inner block: its timer comes from this local loop and must be gone
  // before the loop is replaced.
  plateforme::IBoucle* Avant = plateforme::DefinirBoucle(&Boucle);
  {
    TRepondeur Repondeur({[&](TTyxMessageForm&) { Boucle.DemanderArret(); }});
    // The action gives no answer of its own, so ReponseNon can only come from the request's
    // default.
    EXPECT_EQ(AfficherMessageParDefaut(Demande("arret", BoutonOui | BoutonNon, true, ReponseNon)), ReponseNon);
    EXPECT_EQ(BoiteOuverte(), nullptr);
  }
  plateforme::DefinirBoucle(Avant);
}

// The console's side: nobody waits during a request; the box comes after it, as a notice.
TEST(DialoguesConsole, PendantUneRequeteRepondAussitotEtLAvisSuit) {
  static bool GRequete = false;
  TDialoguesConsole Console;
  // This call and the predicate's setter return what was in place, and the end of the test puts it
  // back; Console is on the stack and must not stay registered.
  IDialogues* const Avant = EnregistrerDialogues(&Console);
  const bool Demon = ModeDemon();
  DefinirModeDemon(false);
  TypePredicatRequeteEnCours PredicatAvant = DefinirPredicatRequeteEnCours([] { return GRequete; });
  GRequete = true;
  EXPECT_EQ(AfficherMessage(Demande("Remplacer ?", BoutonOui | BoutonNon, true, ReponseNon)), ReponseNon);
  EXPECT_EQ(BoiteOuverte(), nullptr);
  EXPECT_EQ(NombreMessagesEnFile(), 1);
  std::unique_ptr<TRepondeur> Repondeur;
  Repondeur = std::make_unique<TRepondeur>(std::vector<TRepondeur::TypeAction>{[](TTyxMessageForm& Boite) {
    // The notice: OK alone, and the answer taken.
    EXPECT_EQ(BoutonsVisibles(), std::vector<TTyxSpeedButton*>{FicheMessageJPEG()->BoutonMDBOk});
    EXPECT_EQ(Boite.windowModality(), Qt::NonModal);
    EXPECT_TRUE(ComparerAvecReference(Boite, "BoiteMessageAvis"));
    Boite.DefinirModalResult(ReponseOk);
  }});
  GRequete = false;
  // The predicate is false from here on, so pumping the loop lets the notice open.
  AttendreFileVide();
  ASSERT_EQ(Repondeur->Textes.size(), 1u);
  EXPECT_EQ(Repondeur->Textes[0].rfind("Remplacer ?\r\n\r\n", 0), 0u);
  DefinirPredicatRequeteEnCours(PredicatAvant);
  DefinirModeDemon(Demon);
  EnregistrerDialogues(Avant);
}

}  // namespace

}  // namespace essai_dialogue
