// The users administration: a page with three tabs shown in the main window once an administrator
// has logged in, the users list (fenetres/ListeUtilisateurs.h), the user profiles (their routines
// given by the caller) and the assignment of users to the server profiles
// (fenetres/ListesAffectationUtilisateurs.h). Only the selected tab's content exists at a time: a
// change of tab closes all three, then opens the selected one, so no page keeps a stale form. Who
// administers (fenetres/Administrant.h) is set at opening. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/Couleurs.h"
#include "ui/Fiche.h"

class QTabWidget;
class TDispositionAlignee;
class TTyxCustomPanel;
class TTyxPanel;

// The routines of the user profiles page: open it inside a panel, refresh it, close it.
using TypeOuvrirPage = std::function<void(TTyxCustomPanel& Hote)>;
using TypeActionPage = std::function<void()>;

class TFicheAdminUtilisateurs : public TFiche {
 public:
  TFicheAdminUtilisateurs();
  ~TFicheAdminUtilisateurs() override;

  TTyxPanel* PanelPrincipal;
  TTyxPanel* PanelOption;
  QTabWidget* OngletAdminUtilisateurs;
  QWidget* TabUtilisateurs;
  TTyxPanel* PanelUtilisateurs;
  QWidget* TabProfils;
  TTyxPanel* PanelProfils;
  QWidget* TabAffectation;
  TTyxPanel* PanelAffectation;

  // Given by the caller at opening.
  TypeOuvrirPage OuvrirProfils;
  TypeActionPage RafraichirProfils, FermerProfils;
  TCouleur CouleurTitres = 0x9900;

  // Sets who administers (the users table's current row kept), selects the first page and fills it.
  void DefinirAdministrant(int32_t NumeroUtilisateur);
  // Closes the three pages' contents, then opens the selected page's.
  void OngletAdminUtilisateursChange();
  void FermerPages();
  void RendrePanneau();

 protected:
  void FormCreate() override;

 private:
  TDispositionAlignee* FDisposition;
};

// The window's form, null while closed.
TFicheAdminUtilisateurs* FicheAdminUtilisateurs();
// Nothing when open; else makes the form (the forms waiting for release freed first), keeps the
// routines and the colour, sets the administering user, fills the first page and lends the main
// panel to Hote.
void OuvrirAdministrationUtilisateurs(TTyxCustomPanel& Hote, int32_t NumeroUtilisateur,
                                      TypeOuvrirPage OuvrirProfils, TCouleur Couleur,
                                      TypeActionPage RafraichirProfils, TypeActionPage FermerProfils);
// Closes the pages, takes the main panel back and queues the form for release.
void FermerAdministrationUtilisateurs();
// When open: the users list, the profiles page and the assignment lists refreshed.
void RafraichirAdministrationUtilisateurs();
