/*
 * Puts the form's handlers behind Qt's events: showing, keys, mouse presses and painting arrive as
 * Qt overrides and end in FormShow, FormKeyDown, FormMouseDown and FormPaint, run through
 * ExecuterProtege. A modal form is shown and then waited for by pumping the program's loop, until
 * a result is set or the form is hidden or gone. Event deliveries and modal waits raise FAppels
 * for their duration, which is how other code knows that a form is still on the call stack.
 */
#include "ui/Fiche.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include "platform/Boucle.h"
#include "runtime/Debug.h"
#include "runtime/Dialogues.h"
#include "ui/BoutonRapide.h"
#include "ui/Canevas.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

namespace {

QPointer<TFiche> GFichePrincipale;

}  // namespace

TFiche::TFiche(QWidget* Parent) : QWidget(Parent, Parent ? Qt::Window : Qt::WindowFlags()) {
  // Qt no longer erases the background before a paint, so a FormPaint override must cover the
  // whole rectangle or old pixels stay visible.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TFiche::DefinirTitre(std::string_view Titre) { setWindowTitle(VersQString(Titre)); }

TFiche::~TFiche() { FEnDestruction = true; }

void TFiche::LancerCreation() {
  ExecuterProtege([this] { FormCreate(); });
}

// FormDestroy runs here, while the derived object is still whole; called from ~TFiche, it could
// only reach the base version. A plain delete therefore skips it.
void TFiche::Detruire() {
  FEnDestruction = true;
  if (!FDetruite) {
    FDetruite = true;
    ExecuterProtege([this] { FormDestroy(); });
  }
  delete this;
}

std::string TFiche::Titre() const { return DepuisQString(windowTitle()); }

TFiche::TAppel::TAppel(TFiche* Fiche) : FFiche(Fiche) {
  if (FFiche) ++FFiche->FAppels;
}

TFiche::TAppel::~TAppel() {
  if (FFiche) --FFiche->FAppels;
}

// Deliveries nest: an event handled during a modal wait raises the count from 1 to 2, then brings
// it back to 1, so EnAppel stays true until the outermost call returns.
bool TFiche::event(QEvent* Evenement) {
  const TAppel Appel(this);
  return QWidget::event(Evenement);
}

int32_t TFiche::MontrerModal() {
  if (RequeteEnExecution()) {
    TracerLigneDialogues("Fenetre modale non montree pendant une requete : " + Titre());
    return mrCancel;
  }
  const TAppel Appel(this);
  plateforme::IBoucle* Boucle = plateforme::BoucleCourante();
  // A handler run by the pumped loop may delete the form, so no member is touched after the wait
  // before this pointer is tested.
  const QPointer<TFiche> Garde(this);
  FModalResult = mrNone;
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
  const bool Fini = Boucle && Boucle->PomperEtAttendre(
                                  [&Garde] { return !Garde || Garde->FModalResult != mrNone || !Garde->isVisible(); }, 0);
  if (!Garde) return mrCancel;
  hide();
  setWindowModality(Qt::NonModal);
  // A wait that stopped without its condition being met answers mrCancel, even over a result
  // already set.
  if (!Fini || FModalResult == mrNone) FModalResult = mrCancel;
  return FModalResult;
}

void TFiche::Centrer() {
  if (!isWindow()) return;
  QRect Cible;
  if (GFichePrincipale && GFichePrincipale != this && GFichePrincipale->isVisible())
    Cible = GFichePrincipale->frameGeometry();
  else if (const QScreen* Ecran = screen())
    Cible = Ecran->availableGeometry();
  // move() places the frame: centre the frame's size.
  const QSize Taille = frameGeometry().size();
  // With a main frame at x = 100, 800 wide, and a form 300 wide, x becomes 100 + (800 - 300) / 2 =
  // 350.
  if (Cible.isValid())
    move(Cible.x() + (Cible.width() - Taille.width()) / 2, Cible.y() + (Cible.height() - Taille.height()) / 2);
}

void TFiche::FormPaint(TCanevas& Canevas) {
  Canevas.Pinceau.Couleur = clBtnFace;
  Canevas.Remplir(rect());
}

void TFiche::showEvent(QShowEvent* Evenement) {
  QWidget::showEvent(Evenement);
  ExecuterProtege([this] {
    // Centred at the first showing only, so a form shown again keeps the place it was moved to.
    if (!FMontree) {
      FMontree = true;
      Centrer();
    }
    FormShow();
  });
}

void TFiche::keyPressEvent(QKeyEvent* Evenement) {
  // The dialog keys go to the form's buttons first.
  if (TTyxSpeedButton::TraiterToucheDialogue(*this, *Evenement)) return;
  if (QPushButton* Bouton = BoutonDeLEntree(*Evenement)) {
    ExecuterProtege([Bouton] { Bouton->click(); });
    return;
  }
  if (Evenement->key() == Qt::Key_Escape && Evenement->modifiers() == Qt::NoModifier && FBoutonAnnuler &&
      FBoutonAnnuler->isEnabled() && FBoutonAnnuler->isVisible()) {
    ExecuterProtege([this] { FBoutonAnnuler->click(); });
    return;
  }
  ExecuterProtege([this, Evenement] { FormKeyDown(*Evenement); });
}

QPushButton* TFiche::BoutonDeLEntree(const QKeyEvent& Touche) {
  // The keypad's Enter carries KeypadModifier, which is masked out; with Shift, Ctrl or Alt held,
  // no button is pressed.
  if ((Touche.key() != Qt::Key_Return && Touche.key() != Qt::Key_Enter) ||
      (Touche.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return nullptr;
  const auto Pret = [this](QPushButton* B) { return B && B->isEnabled() && B->isVisible() && isAncestorOf(B); };
  if (auto* Focus = qobject_cast<QPushButton*>(QApplication::focusWidget()); Pret(Focus)) return Focus;
  for (QPushButton* Bouton : findChildren<QPushButton*>())
    if (Bouton->isDefault() && Pret(Bouton)) return Bouton;
  return nullptr;
}

void TFiche::mousePressEvent(QMouseEvent* Evenement) {
  ExecuterProtege([this, Evenement] { FormMouseDown(*Evenement); });
}

void TFiche::paintEvent(QPaintEvent*) {
  ExecuterProtege([this] {
    TCanevas Canevas(this);
    FormPaint(Canevas);
  });
}

TFiche* FichePrincipale() { return GFichePrincipale.data(); }

void DefinirFichePrincipale(TFiche* Fiche) { GFichePrincipale = Fiche; }

// Windows already disabled are left out of the answer, so ReactiverFenetres does not enable one
// that somebody else had disabled.
TypeFenetresDesactivees DesactiverAutresFenetres(QWidget* Sauf) {
  TypeFenetresDesactivees Desactivees;
  for (QWidget* Fenetre : QApplication::topLevelWidgets())
    if (Fenetre != Sauf && Fenetre->isVisible() && Fenetre->isEnabled()) {
      Fenetre->setEnabled(false);
      Desactivees.emplace_back(Fenetre);
    }
  return Desactivees;
}

void ReactiverFenetres(const TypeFenetresDesactivees& Fenetres) {
  for (const QPointer<QWidget>& Fenetre : Fenetres)
    if (Fenetre) Fenetre->setEnabled(true);
}

void InstallerTestFichePrincipale() {
  DefinirTestFichePrincipaleDetruite([] {
    const TFiche* Fiche = GFichePrincipale.data();
    return Fiche && Fiche->EnDestruction();
  });
}

void RetirerTestFichePrincipale() { DefinirTestFichePrincipaleDetruite(nullptr); }
