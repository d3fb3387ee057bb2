// The named-column list: the list control whose owner defines each column once, by name, with its
// width, its hint and four routines (its title, its cell in the creation row, its data cells, and how
// one of its cells is edited in place).
//
// The list keeps three orders of its definitions: the display order (the grid's columns), the
// logical order in which the owner knows them, and the editing order that the creation loop follows.
// The first two are chains over the same definitions (ui/ListeCha.h), so that a column the user moves
// on screen keeps its logical place next to its new neighbour. Both editing loops call the owner's
// edit routine cell after cell, each routine usually an in-place entry that pumps the program's loop;
// while one runs, the list refuses scrolling, clicks and selection requests. An edit routine that
// throws ends the loop: the exception goes to the application's report and the list leaves its
// editing mode, so that a list never stays in creation mode refusing every click.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ListeCha.h"
#include "ui/ListeTyx.h"
#include "ui/Saisies.h"

class TTyxStringList;

// Draws one cell of a column: the grid column and row, the cell's state, its rectangle.
using TypeRoutineDessinColonne =
    std::function<void(TTyxStringList& Liste, int Colonne, int Ligne, uint8_t Etat, const QRect& Rectangle)>;
// Edits one cell in place. Continuer comes in True: cleared, the loop ends; Touche comes in tvRetour
// and tells the key that ended the entry, which gives the next cell.
using TypeRoutineEditionColonne = std::function<void(TTyxStringList& Liste, int Colonne, int Ligne, bool& Continuer,
                                                     TypeToucheDeValidation& Touche)>;

// One column as its owner defined it.
struct TDefinitionColonne {
  static constexpr std::size_t LongueurNom = 30;
  static constexpr std::size_t LongueurIndice = 255;
  // From 1, in order of definition.
  int Numero = 0;
  // Kept equal to the column's width on screen.
  int Largeur = 0;
  // At most LongueurNom characters.
  std::string Nom;
  // A column is edited only with an edit routine and this flag.
  bool Editable = true;
  // Whether a sort cursor may designate the column.
  bool Triable = true;
  TypeRoutineDessinColonne Titre, Creation, Donnees;
  TypeRoutineEditionColonne Edition;
  // At most LongueurIndice characters; shown by ShowTyxHint.
  std::string Indice;
};

// True while an edit routine of any named-column list runs (saved, set and restored around each).
bool EditionEnPlaceEnCours();

class TTyxStringList : public TTyxDrawList {
 public:
  explicit TTyxStringList(QWidget* Parent = nullptr);
  ~TTyxStringList() override;

  // Defines a column at the end of both orders and of the editing order, with RightFixedCols reset
  // to 0 and the columns rebuilt; answers the number of columns. An empty name or a name already
  // defined is told in a message box, and the column is added all the same.
  int AjouterColonne(std::string_view Nom, int Largeur, TypeRoutineDessinColonne Titre,
                     TypeRoutineDessinColonne Creation, TypeRoutineDessinColonne Donnees,
                     TypeRoutineEditionColonne Edition, std::string_view Indice);
  // Frees every definition and both orders; the grid's columns stay as they are.
  void SupprimerColonnes();
  int NombreDefinitions() const { return static_cast<int>(FDefinitions.size()); }
  // The definition of a number (from 1); null when there is none.
  TDefinitionColonne* Definition(int Numero);
  const TDefinitionColonne* Definition(int Numero) const;
  void DefinirTriable(int Numero, bool Triable);
  void DefinirEditable(int Numero, bool Editable);

  // Moves a definition to a logical position (0 or its own: nothing); on screen it takes the place of
  // the nearest definition between its new logical place and its former one. Rebuilds the columns.
  void DefinirPositionColonne(int Numero, int Position);
  // The definition edited at step Etape (1 to the number of columns) of a creation.
  void DefinirOrdreColonne(int Numero, int Etape);
  int OrdreColonne(int Etape) const;

  // ---- lookups
  // The number of a name (the first 30 characters compared), -1 when none.
  int NumeroColonne(std::string_view Nom) const;
  // The name of a number, empty out of range.
  std::string NomColonne(int Numero) const;
  // The definition shown at a display position or held at a logical position (from 1), -1 when none.
  int ColonneAffichee(int Position) const;
  int ColonneLogique(int Position) const;
  // The display and logical positions of a definition, 0 when none.
  int PositionAffichage(int Numero) const;
  int PositionLogique(int Numero) const;
  // The width of a named column; the first column's when no column has that name.
  int LargeurColonne(std::string_view Nom) const;
  // The width of the definition shown at grid column Colonne, the list's column width beyond them.
  int GetColWidths(int Colonne) const;
  // The name of the column under an abscissa of the control (from 2 with a single border; below
  // that, the first column); empty beyond the last.
  std::string ColonneEn(int X) const;
  // The abscissa of a named column: 3 with a single border, else 1, plus the columns before it
  // and their lines; -1 for an unknown name.
  int AbscisseColonne(std::string_view Nom) const;
  // Whether the column at grid column Colonne has a hint that is not blank.
  bool AIndice(int Colonne) const;
  // The hint of a cell: the column's, then OnTyxHint's word on it.
  std::string IndiceCellule(int Colonne, int Ligne);
  // 1 + every column and its line, + 4 with a single border, + a vertical bar's width when the rows
  // are taller than the list and vertical bars are allowed.
  int LargeurTotale() const;

  // ---- hints
  int32_t HintCursor = 2;
  std::function<void(TTyxStringList& Emetteur, int Colonne, int Ligne, std::string& Texte)> OnTyxHint;
  // True while hints are suspended (a modification runs).
  bool IndicesSuspendus() const { return FIndicesSuspendus; }

  // ---- the editing loops
  // What comes after an edit. In a creation: Colonnes is the step (in: the step just edited), Lignes
  // 0. In a modification: the move in columns and rows (in: 0, 0).
  std::function<void(TTyxStringList& Emetteur, TypeCellule Cellule, int& Colonnes, int& Lignes,
                     TypeToucheDeValidation Touche)>
      SurContinuerEdition;
  TypeEvenement SurTerminerEdition;
  // Whether another row is created at once after one (absent: yes).
  std::function<bool(TTyxStringList& Emetteur)> SurTerminerCreation;
  // The cell whose edit routine runs in a modification, {-1, -1} otherwise.
  TypeCellule CelluleEnEdition() const { return FCelluleEnEdition; }

 protected:
  void CommencerCreation(TypeCellule Cellule) override;
  void CommencerModification(TypeCellule Cellule) override;
  void DessinerCellule(int Colonne, int Ligne, const QRect& Rectangle, uint8_t Etat) override;
  void ColWidthsChanged() override;
  void ColonneRedimensionnee(int Colonne) override;
  void ColonneDeplacee(int Depuis, int Vers) override;
  void mousePressEvent(QMouseEvent* Evenement) override;
  void mouseMoveEvent(QMouseEvent* Evenement) override;
  void mouseReleaseEvent(QMouseEvent* Evenement) override;

 private:
  using Noeud = TNoeudCha<TDefinitionColonne>;
  void Reconstruire();
  const TDefinitionColonne* DefinitionAffichee(int Colonne) const;
  bool ColonneEditable(int Colonne) const;
  // Calls D's edit routine under the entry flags. False when it threw (reported, flags restored) or
  // the list went meanwhile (Vivante cleared).
  bool Editer(const TDefinitionColonne& D, TypeCellule Cellule, bool& Continuer, TypeToucheDeValidation& Touche,
              bool& Vivante);
  // Makes a cell current, shows it and paints it white.
  void PreparerCellule(TypeCellule Cellule);
  void MontrerColonne(int Colonne);
  // A title row with a hint to show under this point (viewport coordinates).
  bool TitreAvecIndice(QPoint Point, TypeCellule& Cellule);

  std::vector<std::unique_ptr<TDefinitionColonne>> FDefinitions;
  TListeCha<TDefinitionColonne> FAffichage, FLogique;
  std::vector<int> FOrdreEdition;
  // Definition number - 1 to its node in each chain.
  std::vector<Noeud*> FNoeudsAffichage, FNoeudsLogique;
  bool FReconstruction = false;
  bool FIndicesSuspendus = false;
  bool FBulle = false;
  TypeCellule FCelluleEnEdition{-1, -1};
  TypeCellule FCelluleBlanche{-1, -1};
  std::shared_ptr<bool> FVivante = std::make_shared<bool>(true);
};
