/*
 * Sets a header strip above a named-column list, with up to two draggable cursors that mark the
 * columns to sort by. No row is sorted here: the owner is told through SurTrierColonnes or
 * SurInverserTri and does the work. A drop goes from the cursor's mouse release to Deposer, which
 * finds the column, then to Placer, which settles on a sortable one, and to Notifier, which picks
 * the event. Disposer sends both cursors through Placer again after a resize, a column move or a
 * width change. Cursors hold definition numbers, not screen positions, with 0 for no column;
 * FChanges gathers the cursors concerned until Notifier hands them over.
 */
#include "ui/ListeTriee.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "runtime/EvenementException.h"
#include "ui/Canevas.h"
#include "ui/ImagesDessinees.h"
#include "ui/Libelle.h"
#include "ui/Protection.h"

namespace {

// A cursor is 2 pixels shorter and sits at y 1, which leaves one pixel of the strip free above and
// below it.
constexpr int HauteurEntete = 20;

TypeEnsembleCurseurs Bit(int Numero) {
  return Numero == 2 ? CurseurTri2 : CurseurTri1;
}

// Runs an owner's event; an exception goes to the application's report.
template <class Action>
void ProtegerTri(const Action& A) {
  // The exception stops here, so Notifier still reaches its repaint after an owner's event has
  // thrown; the log line serves when the application's report did not take it.
  try {
    A();
  } catch (const std::exception& E) {
    if (!SignalerExceptionApplication(nullptr, E)) qWarning("sorted list: %s", E.what());
  }
}

}  // namespace

// ---------------------------------------------------------------------------- TCurseurTri

TCurseurTri::TCurseurTri(TTyxSortedStringList& Liste, int Numero, QWidget* Parent)
    : TTyxCustomPanel(Parent), FListe(Liste), FNumero(Numero), FLibelle(new TLibelle(this)) {
  DefinirBevelOuter(TypeBiseau::bvNone);
  DefinirBevelInner(TypeBiseau::bvNone);
  if (const QImage* I = ImageDessinee(Numero == 2 ? "CURSEURTRI2" : "CURSEURTRI1")) FImage = *I;
  FLibelle->DefinirTexte(Numero == 2 ? "2" : "1");
  // A press on the digit must reach the cursor itself, or the drag could start only from the
  // image.
  FLibelle->setAttribute(Qt::WA_TransparentForMouseEvents);
  FLibelle->adjustSize();
  resize(FImage.width() + 1 + FLibelle->width(), HauteurEntete - 2);
  Disposer();
}

void TCurseurTri::Disposer() {
  FLibelle->adjustSize();
  FLibelle->move(FImage.width() + 1, (height() - FLibelle->height()) / 2);
}

void TCurseurTri::Peindre(TCanevas& Canevas, QRect Rectangle) {
  Canevas.Pinceau.Couleur = CouleurFace();
  Canevas.Pinceau.Vide = false;
  Canevas.Remplir(Rectangle);
  Canevas.Dessiner(0, (height() - FImage.height()) / 2, FImage);
}

void TCurseurTri::resizeEvent(QResizeEvent* Evenement) {
  TTyxCustomPanel::resizeEvent(Evenement);
  Disposer();
}

// Turns a pointer abscissa in the header into the abscissa of the image's middle, by taking off
// the grip offset noted at the press. With an image 10 wide pressed at x 3, FDecalage is 3 - 5 =
// -2, so a pointer at 50 gives a middle at 52.
int TCurseurTri::MilieuPour(int XEntete) {
  return XEntete - FDecalage;
}

void TCurseurTri::mousePressEvent(QMouseEvent* Evenement) {
  ExecuterProtege([&] {
    if (Evenement->button() != Qt::LeftButton || FListe.Liste().GlissementEnCours()) return;
    FDecalage = Evenement->position().toPoint().x() - FImage.width() / 2;
    raise();
    setCursor(Qt::BlankCursor);
    FGlissement = true;
  });
}

void TCurseurTri::mouseMoveEvent(QMouseEvent* Evenement) {
  ExecuterProtege([&] {
    if (!FGlissement) return;
    QWidget* Entete = parentWidget();
    TTyxStringList& L = FListe.Liste();
    int Milieu = MilieuPour(mapTo(Entete, Evenement->position().toPoint()).x());
    const bool Barre = L.horizontalScrollBar()->isVisible();
    // Past either end the middle is held at the edge, and each further mouse move scrolls the list
    // by one column, provided its horizontal bar is showing.
    if (Milieu < 0) {
      Milieu = 0;
      if (Barre) L.SetLeftCol(L.LeftCol() - 1);
    } else if (Milieu >= Entete->width()) {
      Milieu = Entete->width() - 1;
      if (Barre) L.SetLeftCol(L.LeftCol() + 1);
    }
    move(Milieu - FImage.width() / 2, y());
  });
}

void TCurseurTri::mouseReleaseEvent(QMouseEvent* Evenement) {
  ExecuterProtege([&] {
    if (!FGlissement || Evenement->button() != Qt::LeftButton) return;
    unsetCursor();
    // Cleared before Deposer, which may run the owner's event: by then the cursor must no longer
    // follow the mouse.
    FGlissement = false;
    FListe.Deposer(*this, MilieuPour(mapTo(parentWidget(), Evenement->position().toPoint()).x()));
  });
}

void TCurseurTri::mouseDoubleClickEvent(QMouseEvent* Evenement) {
  ExecuterProtege([&] {
    if (Evenement->button() != Qt::LeftButton) return;
    // The press before it started a drag: the double click ends it where it began.
    if (FGlissement) {
      FGlissement = false;
      unsetCursor();
    }
    FListe.FChanges = Bit(FNumero);
    // The column stays the same, which for a user's action would mean an inversion; the last
    // argument makes Notifier ask for a sort instead.
    FListe.Placer(*this, FColonne, true, true);
  });
}

// ---------------------------------------------------------------------------- TTyxSortedStringList

TTyxSortedStringList::TTyxSortedStringList(QWidget* Parent)
    : QWidget(Parent), FListe(new TTyxStringList(this)), FEntete(new TTyxPanel(this)) {
  FEntete->DefinirBevelOuter(TypeBiseau::bvLowered);
  FCurseurs[0] = new TCurseurTri(*this, 1, FEntete);
  FCurseurs[1] = new TCurseurTri(*this, 2, FEntete);
  // The starting values of a sorted list where they differ from the bare list's.
  FListe->SetDefaultMinColWidth(16);
  FListe->SetOptions(TListOptions{TListOption::goFixedVertLine, TListOption::goFixedHorzLine,
                                  TListOption::goVertLine, TListOption::goHorzLine, TListOption::goRangeSelect});
  FListe->HintCursor = 0;
  FListe->setFocusPolicy(Qt::NoFocus);
  setFocusPolicy(Qt::NoFocus);
  // The cursors are put back before the owner's handler runs, so that it finds them over their
  // columns' new places.
  FListe->OnColumnMoved = [this](TTyxCustomList&, int Depuis, int Vers) {
    Disposer();
    if (OnColumnMoved) OnColumnMoved(*this, Depuis, Vers);
  };
  FListe->OnColWidthsChanged = [this](TTyxCustomList&) {
    Disposer();
    if (OnColWidthsChanged) OnColWidthsChanged(*this);
  };
  // Comes last because it lays everything out, which needs the list, the strip and both cursors.
  SetNombreTris(0);
}

TTyxSortedStringList::~TTyxSortedStringList() {
  // The inner list goes before the relays its events point at.
  delete FListe;
  FListe = nullptr;
}

void TTyxSortedStringList::SetPolice(const PoliceKy& Valeur) {
  FListe->SetPolice(Valeur);
}

int TTyxSortedStringList::AjouterColonne(std::string_view Nom, int Largeur, TypeRoutineDessinColonne Titre,
                                         TypeRoutineDessinColonne Creation, TypeRoutineDessinColonne Donnees,
                                         TypeRoutineEditionColonne Edition, std::string_view Indice) {
  const int N = FListe->AjouterColonne(Nom, Largeur, std::move(Titre), std::move(Creation), std::move(Donnees),
                                       std::move(Edition), Indice);
  Disposer();
  return N;
}

void TTyxSortedStringList::SupprimerColonnes() {
  FListe->SupprimerColonnes();
  // The numbers no longer designate anything. With 0, Placer returns at once, so the Disposer
  // below parks the cursors without a notice.
  for (TCurseurTri* C : FCurseurs) C->FColonne = 0;
  Disposer();
}

void TTyxSortedStringList::SetNombreTris(int Valeur) {
  FNombreTris = std::clamp(Valeur, 0, 2);
  FCurseurs[0]->setVisible(FNombreTris >= 1);
  FCurseurs[1]->setVisible(FNombreTris >= 2);
  FEntete->setVisible(FNombreTris > 0);
  Disposer();
}

std::string TTyxSortedStringList::ColonneTri(int Numero) const {
  if (Numero != 1 && Numero != 2) return {};
  return FListe->NomColonne(FCurseurs[Numero - 1]->FColonne);
}

// An unknown name gives -1, which Placer ignores. The owner is notified only if the cursor really
// changes column.
void TTyxSortedStringList::DefinirColonneTri(int Numero, std::string_view Titre) {
  if (Numero != 1 && Numero != 2) return;
  Placer(*FCurseurs[Numero - 1], FListe->NumeroColonne(Titre), false);
}

void TTyxSortedStringList::Invalidate() {
  update();
  FEntete->update();
  for (TCurseurTri* C : FCurseurs) C->update();
  FListe->viewport()->update();
}

void TTyxSortedStringList::resizeEvent(QResizeEvent* Evenement) {
  QWidget::resizeEvent(Evenement);
  ExecuterProtege([this] { Disposer(); });
}

void TTyxSortedStringList::Disposer() {
  const int Haut = FNombreTris > 0 ? HauteurEntete : 0;
  FEntete->setGeometry(0, 0, width(), Haut);
  FListe->setGeometry(0, Haut, width(), std::max(0, height() - Haut));
  for (TCurseurTri* C : FCurseurs) {
    C->resize(C->width(), std::max(0, Haut - 2));
    C->move(C->x(), 1);
  }
  // Each cursor keeps off the other's column while it is put back on its own.
  TCurseurTri& C1 = *FCurseurs[0];
  TCurseurTri& C2 = *FCurseurs[1];
  // FEviter makes Triable refuse the other cursor's column. It holds only for this call and goes
  // back to 0, because a later drop on that column must be accepted for the exchange in Notifier.
  // Placing a cursor on its unchanged column sends no notice, so a plain resize is silent; a
  // column that is no longer sortable moves the cursor and does notify.
  if (FNombreTris == 2) C1.FEviter = C2.FColonne;
  Placer(C1, C1.FColonne, false);
  C1.FEviter = 0;
  if (FNombreTris == 2) C2.FEviter = C1.FColonne;
  Placer(C2, C2.FColonne, false);
  C2.FEviter = 0;
  for (TCurseurTri* C : FCurseurs)
    if (C->FColonne == 0) Positionner(*C);
}

bool TTyxSortedStringList::Triable(const TCurseurTri& C, int Numero) const {
  const TDefinitionColonne* D = std::as_const(*FListe).Definition(Numero);
  return D && D->Triable && Numero != C.FEviter && FListe->PositionAffichage(Numero) > 0;
}

// Gives the cursor the asked column or the nearest allowed substitute, the left side coming first
// even when the right is closer. With columns shown 1 to 4 and neither 2 nor 3 sortable, asking
// for 3 gives 1; if 1 is not sortable either, it gives 4. A column that is not displayed has
// position 0, so both loops are skipped and the cursor stays where it was.
void TTyxSortedStringList::Placer(TCurseurTri& C, int Colonne, bool Utilisateur, bool DoubleClic) {
  if (Colonne <= 0 || Colonne > FListe->NombreDefinitions()) return;
  int Resultat = Colonne;
  if (!Triable(C, Colonne)) {
    // The nearest sortable column on the left, else on the right, else where it was.
    Resultat = 0;
    const int Position = FListe->PositionAffichage(Colonne);
    for (int P = Position; P >= 1 && Resultat == 0; --P)
      if (Triable(C, FListe->ColonneAffichee(P))) Resultat = FListe->ColonneAffichee(P);
    for (int P = Position; P >= 1 && P <= FListe->ColCount() && Resultat == 0; ++P)
      if (Triable(C, FListe->ColonneAffichee(P))) Resultat = FListe->ColonneAffichee(P);
    if (Resultat == 0) Resultat = C.FColonne;
  }
  const int Ancienne = C.FColonne;
  C.FColonne = Resultat;
  Positionner(C);
  // A user's drop on the same column counts too: Notifier reads it as a request to invert the
  // sort.
  if (Resultat != Ancienne || Utilisateur) {
    FChanges |= Bit(C.FNumero);
    Notifier(C, Ancienne, Utilisateur, DoubleClic);
  }
}

void TTyxSortedStringList::Positionner(TCurseurTri& C) {
  // Display positions start at 1 and grid columns at 0, so a definition that is not shown gives -1
  // and the cursor is parked at the left.
  const int Colonne = FListe->PositionAffichage(C.FColonne) - 1;
  if (Colonne < 0) {
    C.move(2, C.y());
    return;
  }
  // The column's left edge in the viewport: after the fixed columns and the scrolled-off ones.
  int X = FListe->RectangleCellules(Colonne, 0, Colonne, 0).left();
  // An empty rectangle means the column is out of view, so its edge is added up from the widths.
  // Without fixed columns, with lines of 1, LeftCol 2 and first widths of 50 and 60, column 0
  // starts at -51 - 61 = -112.
  if (FListe->RectangleCellules(Colonne, 0, Colonne, 0).isEmpty()) {
    const int LV = FListe->Options().Contient(TListOption::goVertLine) ||
                           FListe->Options().Contient(TListOption::goFixedVertLine)
                       ? FListe->ListLineWidth()
                       : 0;
    X = 0;
    for (int I = 0; I < FListe->FixedCols(); ++I) X += FListe->GetColWidths(I) + LV;
    if (Colonne < FListe->LeftCol())
      for (int I = Colonne; I < FListe->LeftCol(); ++I) X -= FListe->GetColWidths(I) + LV;
    else
      for (int I = FListe->LeftCol(); I < Colonne; ++I) X += FListe->GetColWidths(I) + LV;
  }
  // The strip and the viewport have no parent link between them, so the point passes through this
  // widget, which holds both.
  const int XEntete = FEntete->mapFrom(this, FListe->viewport()->mapTo(this, QPoint(X, 0))).x();
  C.move(XEntete + (FListe->GetColWidths(Colonne) - C.FImage.width()) / 2, C.y());
}

void TTyxSortedStringList::Deposer(TCurseurTri& C, int Milieu) {
  // A release outside the strip counts as one at its nearest end.
  Milieu = std::clamp(Milieu, 0, std::max(0, FEntete->width() - 1));
  const QPoint Point = FListe->viewport()->mapFrom(this, FEntete->mapTo(this, QPoint(Milieu, 0)));
  const int Colonne = FListe->CelluleEn(QPoint(Point.x(), 0)).Colonne;
  const int Numero = Colonne >= 0 ? FListe->ColonneAffichee(Colonne + 1) : -1;
  // When no column lies under the point, the cursor keeps its column and the loop below takes it
  // back there.
  if (Numero > 0)
    Placer(C, Numero, true);
  // The drag may have scrolled the list under both cursors.
  for (TCurseurTri* Curseur : FCurseurs) Positionner(*Curseur);
}

void TTyxSortedStringList::Notifier(TCurseurTri& C, int Ancienne, bool Utilisateur, bool DoubleClic) {
  // A cursor that is not in use may change column, but its change is dropped rather than left for
  // the next notice.
  if (FNombreTris == 0 || (C.FNumero == 2 && FNombreTris == 1)) {
    FChanges = 0;
    return;
  }
  const bool Inversion = Utilisateur && !DoubleClic && C.FColonne == Ancienne;
  bool Du;
  if (FNombreTris == 2) {
    TCurseurTri& Autre = *FCurseurs[C.FNumero == 2 ? 0 : 1];
    // Landing on the other cursor's column exchanges the two: one notice for both.
    if (!Inversion && Autre.FColonne == C.FColonne) {
      // With cursor 1 on column 3 and cursor 2 on 5, dropping cursor 1 on 5 sends cursor 2 to 3,
      // and the notice carries both bits. If cursor 1 had no column, cursor 2 is left with 0 and
      // no sort is asked.
      Autre.FColonne = Ancienne;
      Positionner(Autre);
      FChanges |= Bit(Autre.FNumero);
    }
    // With two cursors, a sort is asked only once both have a column; an inversion does not wait
    // for that.
    Du = C.FColonne > 0 && Autre.FColonne > 0;
  } else {
    Du = FCurseurs[0]->FColonne > 0;
  }
  // Copied and emptied before the owner's event, which may itself place a cursor and must then
  // start from an empty set.
  const TypeEnsembleCurseurs Changes = FChanges;
  FChanges = 0;
  if (Du || Inversion) {
    if (Inversion)
      ProtegerTri([&] {
        if (SurInverserTri) SurInverserTri(*this, Changes);
      });
    else
      ProtegerTri([&] {
        if (SurTrierColonnes) SurTrierColonnes(*this, Changes);
      });
  }
  FEntete->update();
  update();
  FListe->viewport()->update();
}
