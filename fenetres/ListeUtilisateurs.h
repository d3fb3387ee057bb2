// The users page of the users administration: every user but the guest, in code order, with his
// name, administrator flag, password and password lock; users are created in the creation row,
// changed in place and deleted from the list.
//
// Nothing is written locally. Every change goes to the controller as a copy of the row, with a
// password holder of its own, and the row changes when the controller's order comes back; the list
// is then refreshed. A send refused or without a link is told ("NetUserEnvoiControleurImpossible")
// and the row shows its stored values again. What may be changed depends on who administers
// (fenetres/Administrant.h): the supervisor's row keeps its code, name, flag and lock, and only the
// supervisor changes administrator flags, the supervisor's password, or deletes an assigned user.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/Couleurs.h"
#include "ui/Fiche.h"
#include "ui/ListeNommee.h"
#include "ui/ListeTyx.h"

class QLabel;
class QPushButton;
class TDispositionAlignee;
class TTyxCustomPanel;
class TTyxPanel;
class TTyxSortedStringList;

// The column of each cell, by its definition's name.
enum class TypeColonneUtilisateur { Code, Nom, Administrateur, MotDePasse, Verrou, Aucune };

// Background of the cells that cannot be changed, unless their row is selected.
inline constexpr TCouleur CouleurCelluleFigee = 14803425;  // E1E1E1

// Whether the cell of that column is greyed on the supervisor's row or on another row, for an
// administering user who is the supervisor or not.
bool CelluleUtilisateurFigee(TypeColonneUtilisateur Colonne, bool LigneSuperviseur,
                             bool AdministrantSuperviseur);
// What the password cell shows of a decoded password: one "*" per character of its first 12.
std::string EtoilesMotDePasse(const std::string& MotDePasse);

class TFicheListeUtilisateurs : public TFiche {
 public:
  // A row of the list: the user's number and his position in the code order of the users table.
  struct TypeLigneUtilisateur {
    int32_t Numero;
    int32_t Position;
  };

  TFicheListeUtilisateurs();
  ~TFicheListeUtilisateurs() override;

  TTyxPanel* PanelPrincipal;
  TTyxSortedStringList* ListeUtilisateurs;
  TTyxPanel* PanelPourLabelCommentaire;
  QLabel* LabelCommentaire;
  // Would recover the users of older versions: hidden, and nothing is tied to them.
  QPushButton* BoutonRecuperationUtilisateurs;
  QPushButton* BoutonRecuperationProfils;

  const std::vector<TypeLigneUtilisateur>& Lignes() const { return FLignes; }
  // The list row of a user (from the fixed rows on), -1 when he is not listed.
  int LigneUtilisateur(int32_t Numero) const;
  TypeColonneUtilisateur ColonneDe(int Colonne) const;

  // Rebuilds the row order and reloads the list's rows.
  void Rafraichir();

  // ---- handlers
  void PanelPrincipalPostResize();
  void ListeUtilisateursSurAvancer(TypeCellule Cellule);
  void ListeUtilisateursSurSelection();
  void ListeUtilisateursSurSauverPointeurs();
  void ListeUtilisateursSurRestaurerPointeurs();
  void ListeUtilisateursSurSuppression();
  void ListeUtilisateursSurContinuerEdition(TypeCellule Cellule, int& Colonnes, int& Lignes,
                                            TypeToucheDeValidation Touche);
  void ListeUtilisateursSurAccederInfoFantome(int Ligne, std::string& Texte);

  // ---- the edit routines of the columns
  void SaisirCode(int Colonne, int Ligne, bool& Continuer, TypeToucheDeValidation& Touche);
  void SaisirNom(int Colonne, int Ligne, bool& Continuer, TypeToucheDeValidation& Touche);
  void BasculerAdministrateur(int Ligne, bool& Continuer);
  void SaisirMotDePasse(int Colonne, int Ligne, bool& Continuer, TypeToucheDeValidation& Touche);
  void BasculerVerrou(int Ligne, bool& Continuer);

  // Takes PanelPrincipal back from the host panel.
  void RendrePanneau();

 protected:
  void FormCreate() override;
  void FormDestroy() override;

 private:
  // Positions the users table on the user of a list row; False when none is there.
  bool AllerALaLigne(int Ligne);
  // A send that failed: told, and the rows shown from the tables.
  void EchecEnvoi();
  // Whether the value of a column is missing on a row: an empty code or name, the no-password marker.
  bool ValeurManquante(TypeColonneUtilisateur Colonne, int Ligne);

  TDispositionAlignee* FDisposition;
  std::vector<TypeLigneUtilisateur> FLignes;
};

// The page's form, null while the page is not shown.
TFicheListeUtilisateurs* FicheListeUtilisateurs();
// When the users table exists and the page is not open: makes the form (the forms waiting for
// release freed first) and lends its main panel to Hote.
void OuvrirListeUtilisateurs(TTyxCustomPanel& Hote);
// Takes the panel back and queues the form for release.
void FermerListeUtilisateurs();
void RafraichirListeUtilisateurs();
