/*
 * Draws and edits a grid whose columns are named definitions with their own drawing and editing
 * routines. A definition's number, from 1, gives its place in FDefinitions and in both node
 * vectors, while two chains hold the display and logical orders; grid columns count from 0, so
 * column C is display position C + 1. Adding a column, or moving it by number, ends in
 * Reconstruire, which copies the display chain to the base grid. The editing loops prepare a cell,
 * run its routine through Editer and find the next cell; a routine may destroy the list, so they
 * test Vivante before touching members again.
 */
#include "ui/ListeNommee.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "runtime/Dialogues.h"
#include "runtime/EvenementException.h"
#include "ui/Fantome.h"
#include "ui/Ressources.h"

namespace {

// Shared by all the lists: Editer saves the former value and puts it back, so an edit started
// inside another does not clear it too early.
bool GEditionEnPlace = false;

// Matches no real cell, so DessinerCellule whitens nothing while FCelluleBlanche holds it.
constexpr TypeCellule AucuneCellule{-1, -1};

void SignalerListeNommee(const std::exception& E) {
  // When the application does not take the exception, its text goes to Qt's log instead.
  if (!SignalerExceptionApplication(nullptr, E)) qWarning("list: %s", E.what());
}

// Runs an owner's event; an exception is reported and answers False.
template <class Action>
bool Proteger(const Action& A) {
  // A plain return inside the action still answers True. The editing loops therefore bring out
  // their result through a captured variable, Vivante, and not through this answer.
  try {
    A();
    return true;
  } catch (const std::exception& E) {
    SignalerListeNommee(E);
  } catch (...) {
    SignalerListeNommee(std::runtime_error("unknown exception in a list event"));
  }
  return false;
}

void Avertir(const std::string& Texte) {
  TypeDemandeMessage Demande;
  Demande.Texte = Texte;
  Demande.Genre = TypeGenreMessage::GM_Standard;
  Demande.Boutons = BoutonOk;
  AfficherMessage(Demande);
}

std::string Tronquer(std::string_view Texte, std::size_t Longueur) {
  return std::string(Texte.substr(0, std::min(Texte.size(), Longueur)));
}

}  // namespace

bool EditionEnPlaceEnCours() {
  return GEditionEnPlace;
}

TTyxStringList::TTyxStringList(QWidget* Parent) : TTyxDrawList(Parent) {
  FDecalageImageCreation = 1;
}

// The flag lowered here is read by Editer through its own copy of FVivante, which is how the
// editing loops learn that the list died under a routine.
TTyxStringList::~TTyxStringList() {
  *FVivante = false;
  if (FBulle) LibererFantome();
}

// ---------------------------------------------------------------------------- definitions

int TTyxStringList::AjouterColonne(std::string_view Nom, int Largeur, TypeRoutineDessinColonne Titre,
                                   TypeRoutineDessinColonne Creation, TypeRoutineDessinColonne Donnees,
                                   TypeRoutineEditionColonne Edition, std::string_view Indice) {
  std::string NomCourt = Tronquer(Nom, TDefinitionColonne::LongueurNom);
  // Told, not refused: the owner's columns stay numbered as it defined them.
  if (NomCourt.empty())
    Avertir("ATTENTION : impossible de g\xE9rer une colonne nomm\xE9"
            "e '' ");
  else if (NumeroColonne(NomCourt) >= 0)
    Avertir("ATTENTION : la colonne nomm\xE9"
            "e '" +
            NomCourt + "' existe d\xE9j\xE0 ");
  auto D = std::make_unique<TDefinitionColonne>();
  // Numbers follow the order of definition and are never reused while the columns stand:
  // Definition finds number 3 at index 2.
  D->Numero = NombreDefinitions() + 1;
  D->Largeur = Largeur;
  D->Nom = std::move(NomCourt);
  D->Titre = std::move(Titre);
  D->Creation = std::move(Creation);
  D->Donnees = std::move(Donnees);
  D->Edition = std::move(Edition);
  D->Indice = Tronquer(Indice, TDefinitionColonne::LongueurIndice);
  auto NA = TListeCha<TDefinitionColonne>::CreerNoeud(D.get());
  auto NL = TListeCha<TDefinitionColonne>::CreerNoeud(D.get());
  // The plain pointers are noted before the nodes move into the chains. They stay good through
  // later moves, because a chain relinks the same node rather than making a new one.
  FNoeudsAffichage.push_back(NA.get());
  FNoeudsLogique.push_back(NL.get());
  // No chain is that long, so Inserer finds no node at this position and links at the tail.
  FAffichage.Inserer(std::move(NA), INT_MAX);
  FLogique.Inserer(std::move(NL), INT_MAX);
  // By default, the creation row is edited in the order of definition.
  FOrdreEdition.push_back(D->Numero);
  FDefinitions.push_back(std::move(D));
  if (RightFixedCols() != 0) SetRightFixedCols(0);
  Reconstruire();
  return ColCount();
}

void TTyxStringList::SupprimerColonnes() {
  while (FAffichage.Premier()) FAffichage.Detacher(FAffichage.Premier());
  while (FLogique.Premier()) FLogique.Detacher(FLogique.Premier());
  FNoeudsAffichage.clear();
  FNoeudsLogique.clear();
  FOrdreEdition.clear();
  // Freed last, after the nodes that point at the definitions. The base grid's column count is not
  // touched here; the next Reconstruire sets it.
  FDefinitions.clear();
}

TDefinitionColonne* TTyxStringList::Definition(int Numero) {
  if (Numero < 1 || Numero > NombreDefinitions()) return nullptr;
  return FDefinitions[static_cast<size_t>(Numero - 1)].get();
}

const TDefinitionColonne* TTyxStringList::Definition(int Numero) const {
  return const_cast<TTyxStringList*>(this)->Definition(Numero);
}

void TTyxStringList::DefinirTriable(int Numero, bool Triable) {
  if (TDefinitionColonne* D = Definition(Numero)) D->Triable = Triable;
}

void TTyxStringList::DefinirEditable(int Numero, bool Editable) {
  if (TDefinitionColonne* D = Definition(Numero)) D->Editable = Editable;
}

void TTyxStringList::Reconstruire() {
  // Not repainted meanwhile, and the widths put back are no change of the owner's columns.
  const bool Peinture = viewport()->updatesEnabled();
  viewport()->setUpdatesEnabled(false);
  // Makes ColWidthsChanged return at once. Otherwise the widths set below would come back as
  // changes made by the user and be announced to the owner.
  FReconstruction = true;
  try {
    SetColCount(FAffichage.Longueur());
    int Colonne = 0;
    for (Noeud* N = FAffichage.Premier(); N; N = N->Suivant, ++Colonne) {
      TTyxCustomList::SetColWidths(Colonne, N->Donnee->Largeur);
      // Read back because the base may have kept another width than the one asked for. The calls
      // name the base class, since this class's GetColWidths answers from the definition itself.
      N->Donnee->Largeur = TTyxCustomList::GetColWidths(Colonne);
    }
  } catch (...) {
    FReconstruction = false;
    // The former setting is restored, not simply True, so that a caller who had stopped the
    // painting keeps it stopped.
    viewport()->setUpdatesEnabled(Peinture);
    throw;
  }
  FReconstruction = false;
  viewport()->setUpdatesEnabled(Peinture);
  Redessiner();
}

void TTyxStringList::DefinirPositionColonne(int Numero, int Position) {
  if (!Definition(Numero)) return;
  Noeud* L = FNoeudsLogique[static_cast<size_t>(Numero - 1)];
  const int Ancienne = FLogique.Position(L);
  Position = std::min(Position, FLogique.Longueur());
  if (Position <= 0 || Position == Ancienne) return;
  // Position counts in the chain without L, so L ends exactly there: in A B C D, moving D to 2
  // gives A D B C.
  FLogique.Inserer(FLogique.Detacher(L), Position);
  Noeud* A = FNoeudsAffichage[static_cast<size_t>(Numero - 1)];
  if (FAffichage.Contient(A)) {
    // The nearest shown definition between the new logical place and the former one gives its
    // display place, and moves one place on.
    const int Pas = Ancienne > Position ? 1 : -1;
    // The search runs from the new place towards the former one. In A B C D with D moved to 2, B
    // is met first; D takes B's display place and B moves on. With A moved to 3, the search goes
    // back from 2 and finds C.
    for (int P = Position + Pas;; P += Pas) {
      Noeud* E = FLogique.NoeudEn(P);
      if (!E) break;
      Noeud* EA = FNoeudsAffichage[static_cast<size_t>(E->Donnee->Numero - 1)];
      if (FAffichage.Contient(EA)) {
        // Read before A is taken out. When A stood before this neighbour, the neighbour then slips
        // back by one and A lands just after it; when A stood behind, A lands just before it.
        const int Place = FAffichage.Position(EA);
        FAffichage.Inserer(FAffichage.Detacher(A), Place);
        break;
      }
      if (P == Ancienne) break;
    }
  }
  Reconstruire();
}

void TTyxStringList::DefinirOrdreColonne(int Numero, int Etape) {
  // The number itself is not checked. CommencerCreation ends its pass at a step whose number has
  // no definition.
  if (Etape < 1 || Etape > ColCount() || Etape > static_cast<int>(FOrdreEdition.size())) return;
  FOrdreEdition[static_cast<size_t>(Etape - 1)] = Numero;
}

int TTyxStringList::OrdreColonne(int Etape) const {
  if (Etape < 1 || Etape > static_cast<int>(FOrdreEdition.size())) return -1;
  return FOrdreEdition[static_cast<size_t>(Etape - 1)];
}

// ---------------------------------------------------------------------------- lookups

int TTyxStringList::NumeroColonne(std::string_view Nom) const {
  // Cut to the same length as at definition, so that a longer name still finds its column. Of two
  // columns with one name, the first defined is answered.
  const std::string Cherche = Tronquer(Nom, TDefinitionColonne::LongueurNom);
  for (const auto& D : FDefinitions)
    if (D->Nom == Cherche) return D->Numero;
  return -1;
}

std::string TTyxStringList::NomColonne(int Numero) const {
  if (Numero < 1 || Numero > NombreDefinitions()) return {};
  return FDefinitions[static_cast<size_t>(Numero - 1)]->Nom;
}

int TTyxStringList::ColonneAffichee(int Position) const {
  const Noeud* N = FAffichage.NoeudEn(Position);
  return N ? N->Donnee->Numero : -1;
}

int TTyxStringList::ColonneLogique(int Position) const {
  const Noeud* N = FLogique.NoeudEn(Position);
  return N ? N->Donnee->Numero : -1;
}

int TTyxStringList::PositionAffichage(int Numero) const {
  if (Numero < 1 || Numero > NombreDefinitions()) return 0;
  return FAffichage.Position(FNoeudsAffichage[static_cast<size_t>(Numero - 1)]);
}

int TTyxStringList::PositionLogique(int Numero) const {
  if (Numero < 1 || Numero > NombreDefinitions()) return 0;
  return FLogique.Position(FNoeudsLogique[static_cast<size_t>(Numero - 1)]);
}

const TDefinitionColonne* TTyxStringList::DefinitionAffichee(int Colonne) const {
  const Noeud* N = FAffichage.NoeudEn(Colonne + 1);
  return N ? N->Donnee : nullptr;
}

bool TTyxStringList::ColonneEditable(int Colonne) const {
  const TDefinitionColonne* D = DefinitionAffichee(Colonne);
  return D && D->Edition && D->Editable;
}

int TTyxStringList::LargeurColonne(std::string_view Nom) const {
  const int Numero = NumeroColonne(Nom);
  if (Numero > 0) return FDefinitions[static_cast<size_t>(Numero - 1)]->Largeur;
  // An unknown name gets the width of the first displayed column.
  return GetColWidths(0);
}

int TTyxStringList::GetColWidths(int Colonne) const {
  if (const TDefinitionColonne* D = DefinitionAffichee(Colonne)) return D->Largeur;
  if (Colonne >= 0 && Colonne < ColCount()) return TTyxCustomList::GetColWidths(Colonne);
  return DefaultColWidth();
}

namespace {
int LigneVerticale(const TTyxCustomList& L) {
  const TListOptions O = L.Options();
  // One kind of line, fixed or ordinary, is enough for the width to be counted on every column.
  return O.Contient(TListOption::goFixedVertLine) || O.Contient(TListOption::goVertLine) ? L.ListLineWidth() : 0;
}
int LigneHorizontale(const TTyxCustomList& L) {
  const TListOptions O = L.Options();
  return O.Contient(TListOption::goFixedHorzLine) || O.Contient(TListOption::goHorzLine) ? L.ListLineWidth() : 0;
}
}  // namespace

std::string TTyxStringList::ColonneEn(int X) const {
  if (!FAffichage.Premier()) return {};
  int Debut = BorderStyle() == TBorderStyle::bsSingle ? 2 : 0;
  // A point on the left border counts as the first column.
  if (X < Debut) return FAffichage.Premier()->Donnee->Nom;
  const int LV = LigneVerticale(*this);
  for (const Noeud* N = FAffichage.Premier(); N; N = N->Suivant) {
    // Debut becomes the right end of this column, its line included. With a border, a first column
    // of 50 and a line of 1, it is 2 + 50 + 1 = 53, so X from 0 to 52 answers that column.
    Debut += N->Donnee->Largeur + LV;
    if (X < Debut) return N->Donnee->Nom;
  }
  return {};
}

int TTyxStringList::AbscisseColonne(std::string_view Nom) const {
  const int Numero = NumeroColonne(Nom);
  if (Numero < 0) return -1;
  // One pixel inside the column, where ColonneEn starts from its edge: 3 against 2 with a border,
  // 1 against 0 without.
  int X = BorderStyle() == TBorderStyle::bsSingle ? 3 : 1;
  const int LV = LigneVerticale(*this);
  for (const Noeud* N = FAffichage.Premier(); N && N->Donnee->Numero != Numero; N = N->Suivant)
    X += N->Donnee->Largeur + LV;
  return X;
}

bool TTyxStringList::AIndice(int Colonne) const {
  const TDefinitionColonne* D = DefinitionAffichee(Colonne);
  // An indication made of spaces alone counts as none.
  return D && D->Indice.find_first_not_of(' ') != std::string::npos;
}

std::string TTyxStringList::IndiceCellule(int Colonne, int Ligne) {
  const TDefinitionColonne* D = DefinitionAffichee(Colonne);
  std::string Texte = D ? D->Indice : std::string();
  // The event receives the column's fixed text and may replace it. If it raises, the text is
  // returned as it then stands.
  if (OnTyxHint) Proteger([&] { OnTyxHint(*this, Colonne, Ligne, Texte); });
  return Texte;
}

int TTyxStringList::LargeurTotale() const {
  const int LV = LigneVerticale(*this);
  int Largeur = 1;
  for (int C = 0; C < ColCount(); ++C) Largeur += GetColWidths(C) + LV;
  if (BorderStyle() == TBorderStyle::bsSingle) Largeur += 4;
  const bool Verticale = ScrollBars() == TScrollStyle::ssVertical || ScrollBars() == TScrollStyle::ssBoth;
  if (Verticale) {
    const int LH = LigneHorizontale(*this);
    int64_t Hauteur = 0;
    for (int L = 0; L < RowCount(); ++L) Hauteur += GetRowHeights(L) + LH;
    // The scroll bar's width is added only when the rows, with their lines, are higher than the
    // inside of the frame.
    if (Hauteur > height() - 2 * frameWidth())
      Largeur += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  }
  return Largeur;
}

// ---------------------------------------------------------------------------- drawing and columns

void TTyxStringList::DessinerCellule(int Colonne, int Ligne, const QRect& Rectangle, uint8_t Etat) {
  if (const TDefinitionColonne* D = DefinitionAffichee(Colonne)) {
    if (FCelluleBlanche == TypeCellule{Colonne, Ligne}) {
      TCanevas& C = Canevas();
      C.Pinceau.Couleur = clWhite;
      C.Pinceau.Vide = false;
      C.Remplir(Rectangle);
    }
    // Copies: a routine may redefine the columns.
    if (Ligne == LigneCreation()) {
      QRect R = Rectangle;
      // The left image belongs to the first column in view: column 0 when there are fixed columns
      // or a single column, otherwise the one scrolled to the left edge. The cell's routine gets
      // the room that remains, so a 16 pixel image moves its left side by 18.
      const int Premiere = FixedCols() > 0 || ColCount() == 1 ? 0 : LeftCol();
      if (Colonne == Premiere)
        if (const QImage* Gauche = ImageCreationGauche()) R.setLeft(R.left() + Gauche->width() + 2);
      if (Colonne == ColCount() - RightFixedCols() - 1)
        if (const QImage* Droite = ImageCreationDroite()) R.setRight(R.right() - Droite->width());
      if (const auto Routine = D->Creation) Routine(*this, Colonne, Ligne, Etat, R);
    } else if (Ligne < FixedRows()) {
      if (const auto Routine = D->Titre) Routine(*this, Colonne, Ligne, Etat, Rectangle);
    } else if (const auto Routine = D->Donnees) {
      Routine(*this, Colonne, Ligne, Etat, Rectangle);
    }
  }
  TTyxDrawList::DessinerCellule(Colonne, Ligne, Rectangle, Etat);
}

void TTyxStringList::ColWidthsChanged() {
  if (FReconstruction) return;
  int Colonne = 0;
  for (Noeud* N = FAffichage.Premier(); N && Colonne < ColCount(); N = N->Suivant, ++Colonne) {
    const int Largeur = TTyxCustomList::GetColWidths(Colonne);
    // The base does not say which column changed, so each width is compared with its definition
    // and only the differences are announced.
    if (N->Donnee->Largeur == Largeur) continue;
    N->Donnee->Largeur = Largeur;
    if (SurTailleColonneChangee) SurTailleColonneChangee(*this, N->Donnee->Numero);
  }
}

void TTyxStringList::ColonneRedimensionnee(int) {
  // SurTailleColonneChangee already went with the definition's number.
  if (OnColWidthsChanged) OnColWidthsChanged(*this);
}

void TTyxStringList::ColonneDeplacee(int Depuis, int Vers) {
  if (auto N = FAffichage.Extraire(Depuis + 1)) {
    Noeud* Deplace = N.get();
    // Grid columns count from 0 and chain positions from 1, hence the + 1 here and above. With A B
    // C D moved from 0 to 2, A goes in at position 3 of B C D, which gives B C A D.
    FAffichage.Inserer(std::move(N), Vers + 1);
    // Logically just after its new neighbour on the left, or first.
    const TDefinitionColonne* D = Deplace->Donnee;
    // Taken out before the neighbour's position is read, so that the position is the one in the
    // shortened chain, where L goes back in.
    auto L = FLogique.Detacher(FNoeudsLogique[static_cast<size_t>(D->Numero - 1)]);
    int Position = 1;
    if (const Noeud* Voisin = Deplace->Precedent)
      Position = FLogique.Position(FNoeudsLogique[static_cast<size_t>(Voisin->Donnee->Numero - 1)]) + 1;
    FLogique.Inserer(std::move(L), Position);
  }
  TTyxDrawList::ColonneDeplacee(Depuis, Vers);
}

// ---------------------------------------------------------------------------- editing loops

bool TTyxStringList::Editer(const TDefinitionColonne& D, TypeCellule Cellule, bool& Continuer,
                            TypeToucheDeValidation& Touche, bool& Vivante) {
  // The routine may free the definition or the list itself while it pumps the loop.
  const auto Routine = D.Edition;
  // This copy shares the flag that the destructor lowers, so it can still be read once the list is
  // gone.
  const auto EnVie = FVivante;
  const bool Ancien = GEditionEnPlace;
  FSaisieListe = true;
  GEditionEnPlace = true;
  std::exception_ptr Erreur;
  try {
    Routine(*this, Cellule.Colonne, Cellule.Ligne, Continuer, Touche);
  } catch (...) {
    // Held back rather than reported at once: the state is put right first, and members are
    // touched only if the list is still alive.
    Erreur = std::current_exception();
  }
  GEditionEnPlace = Ancien;
  Vivante = *EnVie;
  if (Vivante) {
    FSaisieListe = false;
    if (Erreur) FIndicesSuspendus = false;
  }
  if (!Erreur) return Vivante;
  try {
    std::rethrow_exception(Erreur);
  } catch (const std::exception& E) {
    SignalerListeNommee(E);
  } catch (...) {
    SignalerListeNommee(std::runtime_error("unknown exception in an edit routine"));
  }
  return false;
}

void TTyxStringList::MontrerColonne(int Colonne) {
  if (Colonne < FixedCols() || Colonne >= ColCount() - RightFixedCols() || ColCount() == 1) return;
  if (Colonne < LeftCol()) {
    SetLeftCol(Colonne);
    return;
  }
  while (LeftCol() < Colonne) {
    const QRect R = RectangleCellules(Colonne, 0, Colonne, 0);
    // The rectangle is cut to what can be seen, so the scrolling stops once the column shows at
    // its full width.
    if (!R.isEmpty() && R.width() == TTyxCustomList::GetColWidths(Colonne)) break;
    const int Avant = LeftCol();
    SetLeftCol(LeftCol() + 1);
    // The base refused to scroll further; without this test, a column wider than the view would
    // keep the loop running.
    if (LeftCol() == Avant) break;
  }
}

void TTyxStringList::PreparerCellule(TypeCellule Cellule) {
  if (Cellule.Ligne >= FixedRows()) MontrerLigne(Cellule.Ligne);
  MontrerColonne(Cellule.Colonne);
  SetCourante(Cellule);
  // The cell is painted white from now on, as the background of the field edited over it.
  FCelluleBlanche = Cellule;
  Redessiner();
}

void TTyxStringList::CommencerCreation(TypeCellule Cellule) {
  if (FDefinitions.empty()) {
    TTyxDrawList::CommencerCreation(Cellule);
    return;
  }
  // The current cell is remembered because PreparerCellule moves it to the creation row.
  const TypeCellule Memoire = Courante();
  EntrerModeEdition(true);
  const int Ligne = LigneCreation();
  bool Vivante = true;
  Proteger([&] {
    for (;;) {
      DeselectionnerTout();
      bool UneEditable = false, Continuer = true;
      for (int Etape = 1; Etape >= 1 && Etape <= ColCount() && Continuer;) {
        // D is not used after Editer, since the routine may have freed it. Cible is worked out
        // beforehand for the same reason.
        const TDefinitionColonne* D = Definition(OrdreColonne(Etape));
        if (!D) break;
        TypeToucheDeValidation Touche = TypeToucheDeValidation::tvRetour;
        // A column that is not displayed has position 0, so it gives -1 here and is passed over.
        const TypeCellule Cible{PositionAffichage(D->Numero) - 1, Ligne};
        if (Cible.Colonne >= 0 && D->Edition && D->Editable) {
          UneEditable = true;
          PreparerCellule(Cible);
          if (!Editer(*D, Cible, Continuer, Touche, Vivante)) {
            if (!Vivante) return;
            Continuer = false;
          }
          if (!Continuer) break;
        }
        // Suivante is the number of the next step, not a move as in CommencerModification. Without
        // SurContinuerEdition, Enter goes on by one and another key edits the same step again; a
        // step that was not edited keeps tvRetour and so is passed.
        int Suivante = Etape, Lignes = 0;
        if (SurContinuerEdition)
          SurContinuerEdition(*this, Cible, Suivante, Lignes, Touche);
        else if (Touche == TypeToucheDeValidation::tvRetour)
          ++Suivante;
        Etape = Suivante;
      }
      // A row without an editable column would otherwise start over for ever.
      if (!UneEditable || !Continuer) return;
      // True, or no such event, begins another row. The loop then goes on until an edit routine or
      // the event stops it.
      if (SurTerminerCreation && !SurTerminerCreation(*this)) return;
    }
  });
  if (!Vivante) return;
  FCelluleBlanche = AucuneCellule;
  // The routines and events may have removed columns or rows, so the former cell is restored only
  // if it still exists.
  if (Memoire.Colonne < ColCount() && Memoire.Ligne < RowCount()) SetCourante(Memoire);
  Proteger([&] {
    if (SurTerminerEdition) SurTerminerEdition(*this);
  });
  FinirModeCreation();
  Redessiner();
}

namespace {
// The move of the default rule after an edit: columns, rows.
void DeplacementParDefaut(TypeToucheDeValidation Touche, int& Colonnes, int& Lignes) {
  using enum TypeToucheDeValidation;
  switch (Touche) {
    case tvRetour:
    case tvFlecheBas:
    case tvPageBas:
      Lignes = 1;
      break;
    case tvFlecheHaut:
    case tvPageHaut:
      Lignes = -1;
      break;
    case tvTabulationAvant:
    case tvFin:
    case tvFlecheDroite:
      Colonnes = 1;
      break;
    case tvTabulationArriere:
    case tvDebut:
    case tvFlecheGauche:
      Colonnes = -1;
      break;
    case tvAucune:
      break;
  }
}
}  // namespace

void TTyxStringList::CommencerModification(TypeCellule Cellule) {
  if (FDefinitions.empty()) {
    TTyxDrawList::CommencerModification(Cellule);
    return;
  }
  Proteger([&] {
    if (SurModification) SurModification(*this);
  });
  EntrerModeEdition(false);
  DefinirModificationEnCours(true);
  TypeCellule C = Cellule;
  bool Vivante = true;
  Proteger([&] {
    // Each turn edits one cell. Going on needs a routine that ended normally with Continuer still
    // true, and a next cell that can be edited.
    while (ColonneEditable(C.Colonne)) {
      PreparerCellule(C);
      FIndicesSuspendus = true;
      FCelluleEnEdition = C;
      bool Continuer = true;
      TypeToucheDeValidation Touche = TypeToucheDeValidation::tvRetour;
      const bool Fait = Editer(*DefinitionAffichee(C.Colonne), C, Continuer, Touche, Vivante);
      if (!Vivante) return;
      FCelluleEnEdition = AucuneCellule;
      FIndicesSuspendus = false;
      if (!Fait || !Continuer) return;
      // Both are moves relative to the cell just edited: with the default rule, Enter gives 0 and
      // 1, the same column one row down.
      int Colonnes = 0, Lignes = 0;
      if (SurContinuerEdition)
        SurContinuerEdition(*this, C, Colonnes, Lignes, Touche);
      else
        DeplacementParDefaut(Touche, Colonnes, Lignes);
      TypeCellule Cible{C.Colonne + Colonnes, C.Ligne + Lignes};
      // A move along the row passes over the columns that cannot be edited.
      if (Colonnes != 0) {
        const int Pas = Colonnes > 0 ? 1 : -1;
        // With column 1 not editable, a move right from column 0 lands on 2. When no editable
        // column is left that way, Cible leaves the grid and the test below ends the editing.
        while (Cible.Colonne >= 0 && Cible.Colonne < ColCount() && !ColonneEditable(Cible.Colonne))
          Cible.Colonne += Pas;
      }
      if (Cible.Colonne < 0 || Cible.Colonne >= ColCount() || Cible.Ligne < FixedRows() ||
          Cible.Ligne >= RowCount() || !ColonneEditable(Cible.Colonne))
        return;
      // The selection follows the edit to its new row, PreparerCellule then making the cell
      // current on the next turn.
      RemplacerSelection({static_cast<uint32_t>(NumeroElement(Cible.Ligne))});
      C = Cible;
    }
  });
  if (!Vivante) return;
  // Repeated here because an exception caught by Proteger may have left the loop before its own
  // resets.
  FCelluleEnEdition = AucuneCellule;
  FCelluleBlanche = AucuneCellule;
  FIndicesSuspendus = false;
  Proteger([&] {
    if (SurTerminerEdition) SurTerminerEdition(*this);
  });
  FinirModeCreation();
  Redessiner();
  Proteger([&] {
    if (OnDblClick) OnDblClick(*this);
  });
}

// ---------------------------------------------------------------------------- hints

bool TTyxStringList::TitreAvecIndice(QPoint Point, TypeCellule& Cellule) {
  // Filled in even when the answer is False, so a caller must not take it for a title.
  Cellule = CelluleEn(Point);
  if (Cellule.Colonne < 0 || Cellule.Ligne < 0 || Cellule.Ligne >= FixedRows()) return false;
  // The creation row, when it is one of the fixed rows, offers no hint unless it is row 0.
  if (Cellule.Ligne == LigneCreation() && Cellule.Ligne != 0) return false;
  return AIndice(Cellule.Colonne) || static_cast<bool>(OnTyxHint);
}

void TTyxStringList::mousePressEvent(QMouseEvent* Evenement) {
  // Right presses stay here and are not passed to the base, whether or not a bubble is shown.
  if (Evenement->button() != Qt::RightButton) {
    TTyxDrawList::mousePressEvent(Evenement);
    return;
  }
  TypeCellule Titre;
  if (!ShowTyxHint || FIndicesSuspendus || FSaisieListe || !TitreAvecIndice(Evenement->position().toPoint(), Titre))
    return;
  const std::string Texte = IndiceCellule(Titre.Colonne, Titre.Ligne);
  // Under the title, unless the list is too low to show a row there.
  const bool Basse = height() < (FixedRows() + 1) * DefaultRowHeight();
  QRect Cellule = Basse || Titre.Ligne + 1 >= RowCount()
                      ? QRect()
                      : RectangleCellules(Titre.Colonne, Titre.Ligne + 1, Titre.Colonne, Titre.Ligne + 1);
  // An empty rectangle means there is no row to show the bubble on, so it covers the title itself.
  if (Cellule.isEmpty()) Cellule = RectangleCellules(Titre.Colonne, Titre.Ligne, Titre.Colonne, Titre.Ligne);
  CreerBulle(QSize(DefaultColWidth(), DefaultRowHeight()), Texte);
  FBulle = true;
  PlacerFantome(viewport()->mapToGlobal(Cellule.topLeft()), true);
  // The press grabs the mouse until its release, which takes the bubble away.
}

void TTyxStringList::mouseReleaseEvent(QMouseEvent* Evenement) {
  // Only a release that ends a bubble is kept from the base; other releases, right ones included,
  // go on to it.
  if (FBulle && Evenement->button() == Qt::RightButton) {
    FBulle = false;
    LibererFantome();
    return;
  }
  TTyxDrawList::mouseReleaseEvent(Evenement);
}

void TTyxStringList::mouseMoveEvent(QMouseEvent* Evenement) {
  // The base goes first, so that a sizing cursor it sets is already in place when WA_SetCursor is
  // tested below.
  TTyxDrawList::mouseMoveEvent(Evenement);
  TypeCellule Titre;

  // The sizing cursors of the base come first.
  if (EtatSourisLibre() && ShowTyxHint && !FIndicesSuspendus &&
      !viewport()->testAttribute(Qt::WA_SetCursor) && TitreAvecIndice(Evenement->position().toPoint(), Titre))
    viewport()->setCursor(CurseurProgramme(HintCursor));
}
