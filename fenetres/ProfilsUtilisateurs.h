// The user profiles page of the users administration: the user groups, their kind and their rights.
//
// Nothing is written locally. Every change (a name, a kind, a right, a creation, a deletion) is sent
// to the controller, and the rows change when its order comes back and the administration refreshes
// the page. A send the controller refuses, or that finds no link, is told and the page is shown again
// from the tables, so that no toggle shows a right nobody stored.
//
// Each right is a pair of speed buttons: button 1 a toggle the administrator clicks, button 2 the
// same right shown read-only (the administration group, a group of another planning for a
// non-supervisor administrator). Some rights have a pair in a consultation box and one in a
// modification box; the category list shows one box at a time. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Fiche.h"
#include "users/DroitsUtilisateur.h"

class QGroupBox;
class TDispositionAlignee;
class QLabel;
class TTyxCustomPanel;
class TTyxPanel;
class TTyxSortedStringList;
class TTyxSpeedButton;
class TTyxStringList;

// One pair of toggle buttons: the byte of TypeDroitsProfil it shows, its buttons' name without the
// suffix 1 or 2, the box that holds it, the click handler's name and the caption key of button 1.
struct TypeBasculeProfil {
  uint8_t Octet;
  const char* Paire;
  const char* Boite;
  const char* Gestionnaire;
  const char* Cle;
};
std::span<const TypeBasculeProfil> BasculesProfil();
// The rights after button 1 of byte Octet went down (Enfonce) or up: releasing exclusive use (0)
// also releases automatic placement (33) and room distribution (34), releasing teacher consultation
// (5) releases their occupation (6).
TypeDroitsProfil DroitsApresBascule(const TypeDroitsProfil& Droits, uint8_t Octet, bool Enfonce);

// One row of the category list: the category number (0 general, 1 subjects, 2 teachers, 3 diplomas,
// 4 rooms, 5 courses, 6 cursus), its caption key and the box it shows.
struct TypeCategorieProfil {
  int Categorie;
  const char* Cle;
  const char* Boite;
};
// The rows for a group of that kind: seven for administration and modification, five for others.
std::span<const TypeCategorieProfil> CategoriesProfil(uint8_t Genre);

class TFicheProfilsUtilisateurs : public TFiche {
 public:
  TFicheProfilsUtilisateurs();
  ~TFicheProfilsUtilisateurs() override;

  TTyxPanel* PanelPrincipal;
  TTyxPanel* PanelGauche;
  TTyxPanel* TitreListeProfils;
  QLabel* LabelCommentaire;
  TTyxPanel* PanelListeUtilisateurs;
  TTyxSortedStringList* ListeProfilsUtilisateurs;
  TTyxPanel* PanelDroit;
  TTyxPanel* PanelTitreAutorisations;
  TTyxPanel* PanelAutorisations;
  QLabel* LabelCommentaire2;
  TTyxPanel* PanelDetailsAutorisations;
  TTyxStringList* ListeCategorie;
  QLabel* LabelGestionSalles;
  QLabel* LabelSalleModif;
  QLabel* LabelDiplomes;
  QLabel* LabelTDEtOptions;
  QLabel* LabelEtudiants;

  // A box by its name ("GBAutorisationCoursModif"), a button by its full name ("SBCreerMatiere1");
  // null when none.
  QGroupBox* Boite(std::string_view Nom) const;
  TTyxSpeedButton* Bouton(std::string_view Nom) const;
  // Every box, in the order of their creation.
  const std::vector<QGroupBox*>& Boites() const { return FBoites; }

  // ---- state
  const TypeDroitsProfil& Droits() const { return FDroits; }
  int32_t GroupeSelectionne() const { return FGroupeSelectionne; }
  int CategorieMemorisee() const { return FCategorie; }
  // Whether the toggles of the selected group may be changed.
  bool Modifiable() const { return FModifiable; }

  // ---- algorithms
  void Rafraichir();
  void RafraichirBascules();
  // What every toggle's click handler does.
  void BasculeClick(TTyxSpeedButton& Bouton, uint8_t Octet);
  // Selects the group of that number (0: none), as a click on its row does.
  void SelectionnerGroupe(int32_t Numero);
  // Selects the row of that category in the group's category list.
  void SelectionnerCategorie(int Categorie);

  // ---- handlers
  void ListeProfilsUtilisateursSurAvancer(int Ligne);
  void ListeProfilsUtilisateursSurSelection();
  void ListeProfilsUtilisateursSurSuppression();
  bool ListeProfilsUtilisateursSurRequeteModification(int Colonne, int Ligne);
  void ListeProfilsUtilisateursSurSauverPointeurs();
  void ListeProfilsUtilisateursSurRestaurerPointeurs();
  void ListeProfilsUtilisateursSurAccederInfoFantome(int Ligne, std::string& Texte);
  void ListeCategorieSurSelection();
  void PanelPrincipalPostResize();
  void PanelAutorisationsPostResize();
  void PanelDetailsAutorisationsPostResize();
  // The edit routines of the columns "00" (the name) and "01" (the kind).
  void SaisirNom(int Colonne, int Ligne, bool& Continuer);
  void BasculerGenre(int Ligne, bool& Continuer);
  // Takes PanelPrincipal back from the host panel.
  void RendrePanneau();

 protected:
  void FormCreate() override;

 private:
  struct TypePaire {
    const TypeBasculeProfil* Bascule;
    TTyxSpeedButton* Bouton1;
    TTyxSpeedButton* Bouton2;
  };
  QGroupBox* CreerBoite(const char* Nom);
  // Positions the groups table on the group of a list row (false: none there).
  bool AllerALaLigne(int Ligne);
  // The kind of the selected group, 255 when none.
  uint8_t GenreSelectionne();
  // A refused send: told, then the page is shown again from the tables.
  void EchecEnvoi();
  void MasquerBoites();
  void DisposerBoites();

  TDispositionAlignee* FDisposition;
  std::vector<QGroupBox*> FBoites;
  std::vector<TypePaire> FPaires;
  TypeDroitsProfil FDroits;
  int32_t FGroupeSelectionne = 0;
  int FCategorie = 0;
  bool FModifiable = false;
};

// The routines the administration window is given: show the page inside Hote (once), take it back
// and queue the form for release, and refresh it when open.
void OuvrirProfilsUtilisateurs(TTyxCustomPanel& Hote);
void FermerProfilsUtilisateurs();
void RafraichirProfilsUtilisateurs();
// The open page's form, null when closed.
TFicheProfilsUtilisateurs* FicheProfilsUtilisateurs();
