/*
 * Lets the user choose working days, hours per day and time step, and applies the three together.
 * FormCreate seeds the window from the base parameters and the current grid globals; clicks on the
 * day row go through eventFilter to BasculerJour, which changes only the window's own day set.
 * Valider collects the choices, has them checked, closes the base and only then writes them out.
 * ParametrerGrilleHoraire runs the window modal on a single shared instance and reports whether
 * that whole sequence was completed.
 */
#include "server/console/FicheParametresAutorisations.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "base/OuvertureBase.h"
#include "model/placement/Sites.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/JoursOuvres.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "objectdb/localisation/Traduction.h"
#include "runtime/Dialogues.h"
#include "server/console/PlacementControles.h"
#include "ui/Canevas.h"
#include "ui/FichesGerees.h"
#include "ui/ListeNommee.h"
#include "ui/Protection.h"
#include "ui/TexteQt.h"

namespace {

// Seven columns make 7 × 47 = 329 pixels; starting at X = 16 they fit the 380-pixel window.
constexpr int LargeurJour = 47;
constexpr int HauteurJour = 20;
constexpr int HeuresMin = 2;
constexpr int HeuresMax = 24;

// Handed by reference to the managed-form functions, so code holding that reference sees any
// change they make to it.
TFicheParametresAutorisations* GGrille = nullptr;

QLabel* LibellePlace(QWidget* Parent, int X, int Y, int L) {
  auto* Label = new QLabel(Parent);
  Label->setTextFormat(Qt::PlainText);
  Label->setGeometry(X, Y, L, 18);
  return Label;
}

}  // namespace

TFicheParametresAutorisations::TFicheParametresAutorisations(QWidget* Proprietaire)
    : TFiche(Proprietaire), FJoursOuvres(std::make_unique<TJoursOuvres>()) {
  constexpr int Largeur = 380;
  constexpr int Hauteur = 325;
  constexpr int LargeurBouton = 90;
  constexpr int HauteurBouton = 25;
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(Largeur, Hauteur);
  LabelChoixJoursOuvres = LibellePlace(this, 8, 8, Largeur - 16);
  LabelJoursOuvres = LibellePlace(this, 16, 30, Largeur - 24);
  ListeJoursOuvres = new TTyxStringList(this);
  LabelChoixPlageHoraire = LibellePlace(this, 8, 90, Largeur - 16);
  LabelNBHeuresParJour = LibellePlace(this, 16, 115, 10);
  ComboHeures = new QComboBox(this);
  // X is provisional: FormCreate moves the combo next to its label once the translated text has
  // given the label its width.
  ComboHeures->setGeometry(0, 112, 110, 24);
  LabelChoixPasHoraire = LibellePlace(this, 8, 150, Largeur - 16);
  RadioPas10 = new QRadioButton(this);
  RadioPas15 = new QRadioButton(this);
  RadioPas30 = new QRadioButton(this);
  RadioPas60 = new QRadioButton(this);
  int X = 16;
  for (QRadioButton* Bouton : {RadioPas10, RadioPas15, RadioPas30, RadioPas60}) {
    // The buttons start at 16, 104, 192 and 280; the last ends at 366, inside the 380 pixels.
    Bouton->setGeometry(X, 172, 86, 20);
    X += 88;
  }
  LabelPasHoraire = LibellePlace(this, 8, 204, Largeur - 16);
  LabelPasHoraire->setWordWrap(true);
  LabelPasHoraire->setFixedHeight(36);
  ButtonValider = new QPushButton(this);
  ButtonValider->setGeometry(Largeur - 8 - LargeurBouton, Hauteur - 8 - HauteurBouton, LargeurBouton, HauteurBouton);
  ButtonValider->setDefault(true);
  ButtonAnnuler = new QPushButton(this);
  DefinirBoutonAnnuler(ButtonAnnuler);
  ButtonAnnuler->setGeometry(0, ButtonValider->y(), LargeurBouton, HauteurBouton);
  // Placed from ButtonValider, whose geometry must therefore be set first.
  AlignerControleAvant(*ButtonAnnuler, ButtonValider, 6);
  QObject::connect(ButtonValider, &QPushButton::clicked, this, [this] {
    const TAppel Appel(this);
    ExecuterProtege([this] { Valider(); });
  });
  QObject::connect(ButtonAnnuler, &QPushButton::clicked, this, [this] { DefinirModalResult(mrCancel); });
}

// Defined here because the header only declares TJoursOuvres, and unique_ptr needs the complete
// type to delete it.
TFicheParametresAutorisations::~TFicheParametresAutorisations() = default;

void TFicheParametresAutorisations::FormCreate() {
  // Without base parameters the default days are shown.
  FJoursOuvres->SetJours(ParametresBase ? ParametresBase->JoursOuvres() : TJoursOuvres::JoursParDefaut);
  DefinirTitre(TraduireCle("EcrParamTitreFenetre"));
  LabelChoixJoursOuvres->setText(VersQString(TraduireCle("EcrParamChoixJoursOuvre")));
  LabelJoursOuvres->setText(VersQString(TraduireCle("EcrParamJoursOuvres")));
  LabelChoixPlageHoraire->setText(VersQString(TraduireCle("EcrParamChoixPlageHoraire")));
  LabelNBHeuresParJour->setText(VersQString(TraduireCle("EcrParamNBHeuresParJour") + " :"));
  LabelNBHeuresParJour->adjustSize();
  AlignerControleApres(*ComboHeures, LabelNBHeuresParJour, 8);
  LabelChoixPasHoraire->setText(VersQString(TraduireCle("EcrParamChoixPasHoraire") + " :"));
  LabelPasHoraire->setText(VersQString(TraduireCle("EcrParamPasHoraire")));
  const std::string Minutes = TraduireCle("EcrParamMinutes");
  RadioPas10->setText(VersQString("10 " + Minutes));
  RadioPas15->setText(VersQString("15 " + Minutes));
  RadioPas30->setText(VersQString("30 " + Minutes));
  RadioPas60->setText(VersQString("1 " + TraduireCle("EcrParamHeure")));
  ButtonAnnuler->setText(VersQString(TraduireCle("SupConstAnnuler")));
  ButtonValider->setText(VersQString(TraduireCle("SupConstValider")));

  const std::string Heures = TraduireCle("SupConstHeures");
  for (int H = HeuresMin; H <= HeuresMax; ++H) ComboHeures->addItem(VersQString(std::to_string(H) + " " + Heures));
  // An hour count of 10 selects item 10 - 2 = 8. A count outside 2 to 24 selects nothing, and
  // Valider then keeps that count as it is.
  ComboHeures->setCurrentIndex(NombreHeuresParJour >= HeuresMin && NombreHeuresParJour <= HeuresMax
                                   ? NombreHeuresParJour - HeuresMin
                                   : -1);
  // The value is steps per hour: 6 is ten minutes, 4 a quarter, 1 a full hour. Any value other
  // than these three checks 30 minutes, which PasCoche gives back as 2.
  switch (NombrePasParHeure) {
    case 6:
      RadioPas10->setChecked(true);
      break;
    case 4:
      RadioPas15->setChecked(true);
      break;
    case 1:
      RadioPas60->setChecked(true);
      break;
    default:
      RadioPas30->setChecked(true);
  }

  TTyxStringList& Liste = *ListeJoursOuvres;
  // Columns are created in day order and each drawing function captures its own day number. The
  // ground is looked up at paint time, so a changed day needs only a repaint.
  for (int Jour = 1; Jour <= 7; ++Jour)
    Liste.AjouterColonne(std::to_string(Jour), LargeurJour, nullptr, nullptr,
                         [this, Jour](TTyxStringList& L, int, int, uint8_t, const QRect& R) {
                           TCanevas& C = L.Canevas();
                           C.Pinceau.Vide = false;
                           C.Pinceau.Couleur = FJoursOuvres->EstJourOuvre(Jour) ? clWhite : clSilver;
                           C.Remplir(R);
                           C.Pinceau.Vide = true;
                           C.Police.Couleur = clBlack;
                           C.TexteDans(R, TJourKY::NomJour(Jour, false, false, true), Qt::AlignCenter);
                         },
                         nullptr, "");
  Liste.SetFixedCols(0);
  Liste.SetFixedRows(0);
  Liste.SetOptions(TListOptions{TListOption::goVertLine, TListOption::goHorzLine});
  Liste.SetScrollBars(TScrollStyle::ssNone);
  Liste.SetDefaultRowHeight(HauteurJour);
  Liste.ChargerLignes(1, 0, 0);
  // The days are toggled by a click, never selected.
  Liste.SurRequeteSelection = [](TTyxCustomList&, TypeCellule) { return false; };
  Liste.setGeometry(16, 50, Liste.LargeurTotale(), HauteurJour + 6);
  // A scroll area receives its mouse events on the viewport, so the filter has to sit there.
  Liste.viewport()->installEventFilter(this);
}

bool TFicheParametresAutorisations::eventFilter(QObject* Objet, QEvent* Evenement) {
  // A single click: the press of a double click arrives as a double-click event, left alone.
  if (Objet == ListeJoursOuvres->viewport() && Evenement->type() == QEvent::MouseButtonPress) {
    const auto* Souris = static_cast<QMouseEvent*>(Evenement);
    if (Souris->button() == Qt::LeftButton) {
      const TypeCellule Cellule = ListeJoursOuvres->CelluleEn(Souris->position().toPoint());
      // A cell's column counts from 0 and ColonneAffichee is asked from 1; its answer is used as
      // the day. A click outside the cells becomes -1 and changes nothing.
      const int Jour = Cellule.Colonne < 0 ? -1 : ListeJoursOuvres->ColonneAffichee(Cellule.Colonne + 1);
      if (Jour >= 1 && Jour <= 7) ExecuterProtege([this, Jour] { BasculerJour(Jour); });
      // The left press is consumed even off the days, so the list never acts on it.
      return true;
    }
  }
  return TFiche::eventFilter(Objet, Evenement);
}

void TFicheParametresAutorisations::BasculerJour(int Jour) {
  if (Jour < 1 || Jour > 7) return;
  // Day n is bit n, bit 0 being unused here. With days 1 to 5 worked the mask is 62; toggling day
  // 3 gives 62 ^ 8 = 54, and toggling it again restores 62.
  FJoursOuvres->SetJours(static_cast<uint8_t>(FJoursOuvres->Jours() ^ (1u << Jour)));
  ListeJoursOuvres->viewport()->update();
}

// Sixty minutes divided by the step: 10 gives 6, 15 gives 4. The final 2 covers the 30-minute
// button and the case of none checked.
int TFicheParametresAutorisations::PasCoche() const {
  if (RadioPas10->isChecked()) return 6;
  if (RadioPas15->isChecked()) return 4;
  if (RadioPas60->isChecked()) return 1;
  return 2;
}

void TFicheParametresAutorisations::Valider() {
  // Cleared on every attempt, so that a refused one cannot leave an earlier success standing.
  FConfirme = false;
  const int Pas = PasCoche();
  // Item 8 gives 8 + 2 = 10 hours; with no item selected the current number is kept.
  const int Heures = ComboHeures->currentIndex() >= 0 ? ComboHeures->currentIndex() + HeuresMin : NombreHeuresParJour;
  const int Jours = FJoursOuvres->NombreJoursOuvres();
  // Refused before the base closes: a grid of no day would leave it closed for nothing.
  if (!DimensionsGrilleAcceptees(Jours, Heures, Pas)) {
    AfficherErreur(TraduireCle("EcrParamGrilleImpossible"));
    return;
  }
  // If the base is not closed the window stays open with its choices, and nothing has been written
  // yet.
  if (!FermerBaseAvecConfirmation()) return;
  DefinirModalResult(mrOk);
  if (ParametresBase) ParametresBase->SetJoursOuvres(FJoursOuvres->Jours());
  if (!ConversionEnCours) InitialiserParametresGeneraux();
  // Comes after the general parameters are initialised, so the chosen dimensions are the last ones
  // set. During a conversion that initialisation is skipped.
  DefinirDimensionsGrille(Jours, Heures, Pas);
  // Set after the days and dimensions are given, whereas mrOk was set before them; an exception in
  // between leaves mrOk with FConfirme false.
  FConfirme = true;
  InstanceSites().Reinitialiser();
}

bool ParametrerGrilleHoraire() {
  TFicheParametresAutorisations*& Fiche = GGrille;
  // Already open (a form queued for release is not).
  if (Fiche && Fiche->isVisible()) return false;
  CreerFicheGeree(Fiche);
  // Fiche is a reference to the shared variable and is tested again after the modal loop, during
  // which it may have changed. mrOk alone is not enough: Confirme tells that the writes were
  // reached.
  const bool Confirme = Fiche->MontrerModal() == mrOk && Fiche && Fiche->Confirme();
  DifferLiberationFiche(Fiche);
  return Confirme;
}
