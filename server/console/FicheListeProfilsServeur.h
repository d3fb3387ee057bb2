// The plannings panel of the console: every server profile of the users base, one planning each,
// which an administrator creates, renames, deletes, binds to a machine, gives administrators, and
// loads. Every change goes to the controller; the local table, and so the list, changes when the
// controller's order comes back (the main window then refreshes the panel). A change the controller
// did not take is told ("ListeProfilsServeurControleurInjoignable"), never dropped silently.
//
// Two profiles never share a port: ports compare as numbers after their class is read (a service
// name stands for its number), and a name the services database lacks compares as text.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Couleurs.h"
#include "ui/Fiche.h"
#include "ui/ListeNommee.h"
#include "ui/ListeTyx.h"

class QLabel;
class QPushButton;
class TDispositionAlignee;
class TFormServeurPrincipalNouveau;
class TTyxCustomPanel;
class TTyxPanel;
struct TypeProfilServeur;

enum class TypeColonneProfil { Etat, Nom, Base, Machine, Administrateurs, Port, Aucune };

// Background of the cells that cannot be changed, unless their row is selected.
inline constexpr TCouleur CouleurCelluleProfilFigee = CouleurRvb(225, 225, 225);

// Whether a cell of that column is greyed: a profile in service keeps only its administrators, a
// loaded one its name, administrators and port, one not loaded neither base nor machine; every
// cell of a profile the user does not administer.
bool CelluleProfilFigee(TypeColonneProfil Colonne, bool Publie, bool Charge, bool Administre);
// "host (a.b.c.d)" from the profile's host name and address, empty for the address 0.
std::string TexteMachineProfil(const TypeProfilServeur& Profil);
// Whether two port texts name one TCP port.
bool PortsIdentiques(std::string_view A, std::string_view B);
// Whether another profile than Numero has that port.
bool PortUtiliseParUnAutreProfil(std::string_view Port, int32_t Numero);

using TypeRappelRafraichir = std::function<void()>;
using TypeRappelCharger = std::function<bool(int32_t NumeroProfil)>;
using TypeRappelDecharger = std::function<bool()>;

class TFicheListeProfilsServeur : public TFiche {
 public:
  TFicheListeProfilsServeur();
  ~TFicheListeProfilsServeur() override;

  TTyxPanel* PanelPrincipal;
  QLabel* LabelTitre;
  TTyxPanel* PanelInformations;
  TTyxPanel* PanelBoutons;
  QPushButton* BoutonRaccourci;
  QPushButton* BoutonSupprimer;
  TTyxStringList* ListeProfils;

  // The profile numbers of the rows, in the table's name order.
  const std::vector<int32_t>& Lignes() const { return FLignes; }
  // The list row of a profile, -1 when it is not listed.
  int LigneProfil(int32_t Numero) const;
  TypeColonneProfil ColonneDe(int Colonne) const;
  // The profile of the one selected row, 0 when none or several.
  int32_t ProfilSelectionne() const;

  void Rafraichir();
  void MettreAJourBoutons();
  // The hint of a cell (column and row of the grid) and whether it is shown whatever its width.
  std::string TexteBulle(TypeColonneProfil Colonne, int Ligne);

  // ---- handlers
  void PanelPrincipalPostResize();
  bool ListeProfilsRequeteCreation();
  bool ListeProfilsRequeteModification(int Ligne);
  bool ListeProfilsRequeteSuppression(int Ligne);
  void ListeProfilsSurSelection();
  void SupprimerProfilSelectionne();
  void BoutonRaccourciClick();
  void ChargerProfilSelectionne();

  // ---- the edit routines of the columns
  void SaisirNom(int Colonne, int Ligne, bool& Continuer, TypeToucheDeValidation& Touche);
  void SaisirPort(int Colonne, int Ligne, bool& Continuer);
  void EditerBase(int Ligne, bool& Continuer);
  void EditerMachine(int Ligne, bool& Continuer);
  void EditerAdministrateurs(int Ligne, bool& Continuer);

  void RendrePanneau();

 protected:
  void FormCreate() override;
  void resizeEvent(QResizeEvent* Evenement) override;
  bool eventFilter(QObject* Objet, QEvent* Evenement) override;

 private:
  bool AllerALaLigne(int Ligne) const;
  void ControleurInjoignable();
  void CreerColonnes();

  TDispositionAlignee* FDisposition;
  std::vector<int32_t> FLignes;
};

// The panel's form, null while it is not shown.
TFicheListeProfilsServeur* FicheListeProfilsServeur();
// Shows the panel in Hote: nothing when the profiles table does not exist or the panel is shown.
void AfficherListeProfilsServeur(TTyxCustomPanel& Hote, int32_t NumeroUtilisateur, TCouleur CouleurTitre,
                                 TypeRappelRafraichir Rafraichir, TypeRappelCharger Charger,
                                 TypeRappelDecharger Decharger, TCouleur CouleurServi);
void MasquerListeProfilsServeur();
void RafraichirListeProfils();
void MettreAJourBoutonsProfils();

// What the main window's "load the selected planning" button runs on: the administrator's login
// for a profile, the unload of the planning served, the load of a profile, the showing of the
// plannings panel.
struct TypeActionsChargementPlanning {
  std::function<bool(int32_t NumeroProfil)> VerifierLogin;
  std::function<bool()> Decharger;
  std::function<bool(int32_t NumeroProfil)> Charger;
  std::function<void()> AfficherPlannings;
};
// The button: nothing during an in-place entry; the plannings shown when the panel is not; else,
// for the one selected profile not loaded elsewhere, after the login, the planning served unloaded
// when the operator agrees, then the selected one loaded.
void ChargerPlanningSelectionne(const TypeActionsChargementPlanning& Actions);
// The same on the server's main object (an administrator's login asked).
void ChargerPlanningSelectionne(TFormServeurPrincipalNouveau& Serveur,
                                const std::function<void()>& AfficherPlannings);
