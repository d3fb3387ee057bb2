// The assignment page of the users administration: on the left the server profiles the
// administering user administers, on the right, for the profile chosen, every user group followed by
// the users assigned to it on that profile. A click on a group adds users to it (fenetres/EcranSelec.h),
// a user row dragged onto another group moves him there, a user row deleted loses his assignment.
//
// The lists hold no data: two private row tables say what each row shows, rebuilt from the users
// base at each refresh, and the lists' walks position the base's tables on the rows they draw. Every
// change goes to the controller; the tables, and then the lists, change when its orders come back.
// A change refused or not sent is told ("NetUserEnvoiControleurImpossible"). The administering user
// is the one whose code is `CodeUtilisateurCourant` at opening. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/Couleurs.h"
#include "ui/Fiche.h"
#include "ui/ListeTyx.h"

class QLabel;
class TTyxCustomPanel;
class TTyxPanel;
class TTyxSortedStringList;

class TFicheListesAffectationUtilisateurs : public TFiche {
 public:
  // A row of the profiles list: the profile's number and its position in the name order.
  struct TypeLigneProfil {
    int32_t Numero;
    int32_t Position;
  };
  // A row of the groups and users list: a group row (Tri 1, Numero the group's number) or a user row
  // (Tri = the user's position in the code order + 10), both under the group's position in the name
  // order; ordered by (PositionGroupe, Tri).
  struct TypeLigneAffectation {
    int32_t Numero;
    int32_t PositionGroupe;
    int32_t Tri;
    bool EstGroupe() const { return Tri == 1; }
  };

  TFicheListesAffectationUtilisateurs();

  TTyxPanel* PanelPrincipal;
  TTyxPanel* PanelGauche;
  TTyxPanel* TitreListeProfils;
  TTyxSortedStringList* ListeProfilsServeur;
  TTyxPanel* PanelDroit;
  TTyxPanel* PanelTitreUtilisateurs;
  TTyxPanel* PanelAffectation;
  TTyxSortedStringList* ListeProfilsUtilEtUtil;
  QLabel* LabelCommentaire;

  int32_t ProfilSelectionne = 0;
  int32_t GroupeChoisi = 0;

  const std::vector<TypeLigneProfil>& LignesProfils() const { return FProfils; }
  const std::vector<TypeLigneAffectation>& LignesAffectations() const { return FLignes; }

  // Rebuilds both row tables and the left title.
  void Rafraichir();
  // Makes a profile the selected one (its row selected) and shows its groups; False when it is not
  // in the list.
  bool SelectionnerProfil(int32_t NumeroProfil);

  void PanelPrincipalPostResize();
  void PanelAffectationPostResize();
  void ListeProfilsServeurSurAvancer(TypeCellule Cellule);
  void ListeProfilsServeurSurSelection();
  void ListeProfilsServeurSurSauverPointeurs();
  void ListeProfilsServeurSurRestaurerPointeurs();
  void ListeProfilsUtilEtUtilSurAvancer(TypeCellule Cellule);
  void ListeProfilsUtilEtUtilSurSelection();
  void ListeProfilsUtilEtUtilSurSuppression();
  // Rows counted from 0 for the first data row; -1 outside the rows.
  void ListeProfilsUtilEtUtilMouseDown(int Ligne);
  void ListeProfilsUtilEtUtilMouseUp(int Ligne);
  void ListeProfilsUtilEtUtilSurAccederInfoFantome(int Ligne, std::string& Texte);
  void ListeProfilsUtilEtUtilSurSauverPointeurs();
  void ListeProfilsUtilEtUtilSurRestaurerPointeurs();

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* Objet, QEvent* Evenement) override;

 private:
  void ConstruireProfils();
  void ConstruireAffectations();
  const TypeLigneAffectation* LigneAffectation(int Ligne) const;

  std::vector<TypeLigneProfil> FProfils;
  std::vector<TypeLigneAffectation> FLignes;
  int FLignePressee = -1;
  int FLigneRelachee = -1;
  bool FPresse = false;
};

// The page's form, null while the page is not shown.
TFicheListesAffectationUtilisateurs* FicheListesAffectation();
// Creates the form when needed, lends its main panel to Hote (filling it) with the two title panels
// in Couleur, builds the lists and selects the first profile when there is one.
void OuvrirListesAffectation(TTyxCustomPanel& Hote, TCouleur Couleur);
// Takes the panel back and frees the form.
void FermerListesAffectation();
// Rebuilds the lists when the page is shown.
void RafraichirListesAffectation();
