// The pop-up chooser of users: a list of candidates and two buttons, shown beside the control that
// called it and run in a loop of its own until a button closes it. Two choices use it: the users
// added to a group of a server profile (several rows, a click validates at once), and the
// administrators of a profile (a check per row, a click inverts it, Valider applies every check).
//
// Every change goes to the controller (users/EntreesBaseUtilisateurs.h); the tables change when its
// orders come back. A validation stops at the first change the controller refuses or cannot be
// sent: it says so ("NetUserEnvoiControleurImpossible"), the chooser closes and the choice answers
// False, so that a caller never takes a refused change for a made one. Main thread only.
#pragma once

#include <QRect>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/Fiche.h"
#include "ui/ListeTyx.h"

class QPushButton;
class QWidget;
class TTyxPanel;
class TTyxStringList;

class TEcranSelec : public TFiche {
 public:
  // A candidate: the user's number, his position in the code order when loaded, the check byte.
  struct TypeLigneSelection {
    int32_t Numero = 0;
    int32_t Position = 0;
    uint8_t Coche = 0;
  };
  // Answers whether the chooser may close with OK; False closes it with Cancel.
  using TypeValidation = std::function<bool()>;

  TEcranSelec();

  TTyxStringList* ListeSelection;
  TTyxPanel* PanelBoutons;
  QPushButton* BoutonAnnuler;
  QPushButton* BoutonValider;

  // The candidates in code order; the rows of the list, item n being Lignes()[n - 1].
  const std::vector<TypeLigneSelection>& Lignes() const { return FLignes; }
  // The row of a user's number, null when he is no candidate.
  const TypeLigneSelection* LigneUtilisateur(int32_t Numero) const;
  // Replaces the candidates; the list is loaded with them at the next showing.
  void DefinirLignes(std::vector<TypeLigneSelection> Lignes) { FLignes = std::move(Lignes); }
  // Administrators mode: a click on a row inverts its check instead of selecting it.
  void DefinirCoches(bool Coches) { FCoches = Coches; }
  bool Coches() const { return FCoches; }

  // Loads the rows, places the chooser beside Rectangle (screen coordinates; see the .cpp), shows
  // it and pumps the program's loop until a button closes it; a stop of the program is Cancel. The
  // chooser is hidden at the end. Answers its modal result.
  int32_t MontrerSelection(const QRect& Rectangle, TypeValidation Validation);
  // Where MontrerSelection puts a chooser of this size for a calling rectangle on a screen.
  static QPoint PlacementSelection(const QRect& Rectangle, QSize Taille, QRect Ecran);

  void BoutonValiderClick();
  void PanelBoutonsPostResize();
  void ListeSelectionSurAvancer(TypeCellule Cellule);
  bool ListeSelectionSurRequeteSelection(TypeCellule Cellule);
  void ListeSelectionSurSauverPointeurs();
  void ListeSelectionSurRestaurerPointeurs();

 protected:
  void FormCreate() override;
  void FormKeyDown(QKeyEvent& Evenement) override;
  void closeEvent(QCloseEvent* Evenement) override;

 private:
  std::vector<TypeLigneSelection> FLignes;
  bool FCoches = false;
  TypeValidation FValidation;
};

// Lets the user add users to a group on a server profile: every user in code order but the
// supervisor and the guest who has no assignment on the profile yet (for an administration group,
// only those with the administrator flag). Nothing is shown and False answered when the group or the
// profile does not exist; without a candidate a message says so and False is answered. The chooser
// stands beside Controle. True when the chosen users were all assigned.
bool ChoisirUtilisateursGroupe(QWidget* Controle, int32_t NumeroGroupe, int32_t NumeroProfil);

// Lets the user choose the administrators of a server profile: every user in code order but the
// supervisor and the guest who has the administrator flag and no assignment on the profile other
// than with the administration group, checked when he has that one. Checked users get the
// administration group, unchecked ones lose it. Without an administration group the chooser shows
// no row and changes nothing. The chooser goes beside Controle when ADroite, else it stays centred.
// True when it closed with OK and every change was made.
bool ChoisirAdministrateursProfil(QWidget* Controle, int32_t NumeroProfil, bool ADroite);
