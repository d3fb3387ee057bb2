/*
 * Shows another form's panel inside a modal frame and gives it back at closing. FormCreate makes
 * the settings form and moves its main panel here; closeEvent asks that form whether it may close,
 * then TerminerFermeture returns the panel and queues the forms for release. The steps share the
 * two global form pointers, and PanneauPrete tells them whether the loan still holds, so the
 * closing work is not done twice.
 */
#include "server/console/FicheMessagerieElectronique.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include "objectdb/localisation/Traduction.h"
#include "server/console/FicheParametreInternet.h"
#include "ui/Alignement.h"
#include "ui/FichesGerees.h"
#include "ui/Panneaux.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

TFicheMessagerieElectronique* FicheMessagerieElectronique = nullptr;

namespace {

constexpr int LargeurMessagerie = 558;
constexpr int HauteurConception = 315;
// The height that holds the settings' groups with their spacers closed up.
constexpr int HauteurAvecParametres = 436;
constexpr int EspaceParametres = 8;
constexpr int HauteurBoutons = 48;

}  // namespace

TFicheMessagerieElectronique::TFicheMessagerieElectronique() {
  setObjectName(QStringLiteral("FicheMessagerieElectronique"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(LargeurMessagerie, HauteurConception);
  auto* Disposition = new TDispositionAlignee(this);

  PanelBoutons = new TTyxPanel(this);
  PanelBoutons->DefinirBevelOuter(TypeBiseau::bvNone);
  PanelBoutons->resize(LargeurMessagerie, HauteurBoutons);
  Button1 = new QPushButton(PanelBoutons);
  // The button stands 10 pixels from the right edge and 12 from the bottom: x = 558 - 10 - 95 =
  // 453, y = 48 - 12 - 25 = 11.
  Button1->setGeometry(LargeurMessagerie - 10 - 95, HauteurBoutons - 12 - 25, 95, 25);
  Disposition->Ajouter(PanelBoutons, TypeAlignement::alBottom);

  PanelInternetMessagerie = new TTyxPanel(this);
  PanelInternetMessagerie->DefinirBevelOuter(TypeBiseau::bvNone);
  PanelInternetMessagerie->DefinirBorderWidth(10);
  Disposition->Ajouter(PanelInternetMessagerie, TypeAlignement::alClient);

  QObject::connect(Button1, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] { close(); });
  });
}

void TFicheMessagerieElectronique::FormCreate() {
  DefinirTitre(TraduireCle("EcrParametreInternetMessagerieParametreEmail"));
  Button1->setText(VersQString(TraduireCle("SupConstFermer")));

  // One settings window at a time: one left waiting for release goes first (its values written).
  if (TFicheParametreInternet* Ancienne = FicheParametreInternet) {
    // The queued release is cancelled before the form is destroyed, so that the queue does not
    // keep a form that is gone.
    AnnulerLiberationFiche(FicheParametreInternet);
    Ancienne->Detruire();
    FicheParametreInternet = nullptr;
  }
  CreerFicheGeree(FicheParametreInternet);
  TFicheParametreInternet& Parametres = *FicheParametreInternet;

  setFixedSize(LargeurMessagerie, HauteurAvecParametres);
  Parametres.PanelEspaceHaut->resize(Parametres.PanelEspaceHaut->width(), EspaceParametres);
  Parametres.PanelEspaceBas->resize(Parametres.PanelEspaceBas->width(), EspaceParametres);
  TTyxPanel* Panneau = Parametres.PanelPrincipal;
  Panneau->hide();
  Panneau->setParent(PanelInternetMessagerie);
  PanelInternetMessagerie->Disposition().Ajouter(Panneau, TypeAlignement::alClient);
  // Qt leaves a widget hidden after setParent, so the panel must be shown again under its new
  // parent.
  Panneau->show();
}

bool TFicheMessagerieElectronique::PanneauPrete() const {
  return FicheParametreInternet && FicheParametreInternet->PanelPrincipal->parentWidget() == PanelInternetMessagerie;
}

void TFicheMessagerieElectronique::TerminerFermeture() {
  if (PanneauPrete()) {
    // The panel goes back before anything is freed: a Qt parent destroys its children, and the
    // frame would take the panel with it.
    FicheParametreInternet->ReprendrePanneau();
    DifferLiberationFiche(FicheParametreInternet);
  }
  // The queue is emptied before this window joins it, because closeEvent may still be running on
  // this object.
  LibererFichesDifferees();
  if (FicheMessagerieElectronique == this) DifferLiberationFiche(FicheMessagerieElectronique);
}

void TFicheMessagerieElectronique::closeEvent(QCloseEvent* Evenement) {
  bool Accepte = true;
  ExecuterProtege([this, &Accepte] {
    // With no panel on loan there is nobody to ask and the close is accepted. A refusal returns
    // before anything is given back or queued.
    if (PanneauPrete()) Accepte = FicheParametreInternet->FormCloseQuery();
    if (!Accepte) return;
    DefinirModalResult(mrCancel);
    TerminerFermeture();
  });
  if (Accepte) {
    Evenement->accept();
  } else {
    DefinirModalResult(mrNone);
    Evenement->ignore();
  }
}

void TFicheMessagerieElectronique::FormKeyDown(QKeyEvent& Evenement) {
  if (Evenement.key() == Qt::Key_Escape) {
    close();
    return;
  }
  TFiche::FormKeyDown(Evenement);
}

// Does nothing after a normal close, since TerminerFermeture has already returned the panel.
void TFicheMessagerieElectronique::FormDestroy() {
  if (!PanneauPrete()) return;
  TFicheParametreInternet* Parametres = FicheParametreInternet;
  AnnulerLiberationFiche(FicheParametreInternet);
  Parametres->Detruire();
}

void OuvrirMessagerieElectronique() {
  CreerFicheGeree(FicheMessagerieElectronique);
  // QPointer turns null if the window is destroyed during the modal loop, which the test after
  // MontrerModal relies on.
  const QPointer<TFicheMessagerieElectronique> Fiche(FicheMessagerieElectronique);
  Fiche->MontrerModal();
  if (Fiche && Fiche->PanneauPrete()) Fiche->TerminerFermeture();
}
