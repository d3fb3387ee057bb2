// The security control panel: what the black list and the presence limiter know now, shown inside
// the security parameters dialog's connections page. It displays only: the owner builds one text
// from the reports of the security parameters (TexteControleSecurite) and hands it to Remplir, again
// each time the Rafraîchir button asks (SurRafraichir).
//
// Three tables are refilled at each filling: the saturations (most recent first), the connected
// addresses and the identified workstations. The two lists of addresses sort by one column at a
// time: the column of the list's sort cursor chooses the order in which its rows are drawn, and the
// n-th row drawn is the n-th of that order. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/DateHeure.h"
#include "ui/Couleurs.h"
#include "ui/Fiche.h"
#include "ui/ListeTyx.h"

class QLabel;
class TTyxPanel;
class TTyxSortedStringList;
class TTyxSpeedButton;
class TTyxStringList;
class TClassParametreSecuriteClientServeur;

struct TypeLigneSaturation {
  TypeDateHeure DateHeure = 0;
};

struct TypeLigneAdresseConnectee {
  TypeDateHeure Heure = 0;
  std::array<int32_t, 4> Octets{};
  uint8_t Bloque = 0;
  int32_t NbSuspensions = 0;
};

struct TypeLignePosteIdentifie {
  static constexpr size_t LongueurIdentification = 16;
  TypeDateHeure Heure = 0;
  std::string Identification;
  std::array<int32_t, 4> DerniereAdresse{};
  int32_t ChangementsAdresse = 0;
  uint8_t Bloque = 0;
  int32_t NbSuspensions = 0;
};

// A cell as drawn: its text, its background and the colour of its text.
struct TypeCellulePanneau {
  std::string Texte;
  TCouleur Fond = clWhite;
  TCouleur Encre = clBlack;
};

class TFichePanneauControleSecuriteClientServeur : public TFiche {
 public:
  TFichePanneauControleSecuriteClientServeur();

  TTyxPanel* EdTPanelPrincipal;
  TTyxPanel* EdTPanelAvecEspace;
  TTyxPanel* PanelDerniereConnexion;
  TTyxPanel* Panel1;
  QLabel* LabelDerniereConnexion;
  TTyxSpeedButton* EdTSpeedButtonRafraichir;
  TTyxPanel* EdTPanelIPPosteConnecte;
  QLabel* LabelIPPosteConnecte;
  TTyxSortedStringList* EdTSortedStringListIPPosteConnecte;
  TTyxPanel* EdTPanelSignaturePosteConnecte;
  QLabel* LabelSignaturePosteConnecte;
  TTyxSortedStringList* EdTSortedStringListSignaturePosteConnecte;
  TTyxPanel* PanelSaturationServeur;
  QLabel* Labeltitredernieresaturation;
  QLabel* LabelRappelNiveauSecurite;
  TTyxStringList* EdTStringListSaturation;

  // Set by the owner before filling; 1 to 4 (beyond: the nearest).
  int32_t NiveauSecurite = 3;
  // Called by the Rafraîchir button; the owner rebuilds the text and fills again.
  std::function<void()> SurRafraichir;

  // Fills the three tables from an owner's text, then Afficher. A time, date-time or number that does
  // not convert raises EErreurConversion; the rows read before it stay.
  void Remplir(const std::string& Texte);
  // The level texts, the row counts, the lists drawn again.
  void Afficher();
  void EdTSpeedButtonRafraichirClick();

  const std::vector<TypeLigneSaturation>& Saturations() const { return FSaturations; }
  const std::vector<TypeLigneAdresseConnectee>& AdressesConnectees() const { return FAdresses; }
  const std::vector<TypeLignePosteIdentifie>& PostesIdentifies() const { return FPostes; }

  // The order (1 to 4 for the addresses, 1 to 6 for the workstations) the sort column gives; another
  // column gives 1 and puts the cursor back on the time column.
  int OrdreIPPosteConnecte();
  int OrdrePosteConnecteIdentifie();
  // The table rows in an order.
  std::vector<size_t> RangsAdresses(int Ordre) const;
  std::vector<size_t> RangsPostes(int Ordre) const;
  std::vector<size_t> RangsSaturations() const;

  // A cell of a named column for the n-th row shown (from 1).
  TypeCellulePanneau CelluleSaturation(std::string_view Colonne, int Element) const;
  TypeCellulePanneau CelluleIPPosteConnecte(std::string_view Colonne, int Element);
  TypeCellulePanneau CellulePosteConnecteIdentifie(std::string_view Colonne, int Element);

  // The table row the walk of the addresses stands on, SIZE_MAX beyond the rows.
  size_t RangParcoursAdresses() const { return RangCourant(FRangsAdresses, FPlaceAdresse); }

  // The walks of the three lists (the lists' events).
  void SurAccederAuPremierListeSaturation(TypeCellule Cellule);
  void SurAvancerListeSaturation(TypeCellule Cellule);
  void SurAccederAuPremierIPPosteConnecte(TypeCellule Cellule);
  void SurAvancerIPPosteConnecte(TypeCellule Cellule);
  void SurTrierIPPosteConnecte();
  void SurAccederAuPremierPosteConnecteIdentifie(TypeCellule Cellule);
  void SurAvancerPosteConnecteIdentifie(TypeCellule Cellule);

 protected:
  void FormCreate() override;
  void FormDestroy() override;

 private:
  void DefinirColonnes();
  // A cell of a table row; of the row the walk stands on.
  TypeCellulePanneau CelluleDeSaturation(std::string_view Colonne, size_t Rang) const;
  TypeCellulePanneau CelluleDAdresse(std::string_view Colonne, size_t Rang) const;
  TypeCellulePanneau CelluleDePoste(std::string_view Colonne, size_t Rang) const;
  static size_t RangCourant(const std::vector<size_t>& Rangs, size_t Place);
  // Positions a walk on the n-th row (from 1) of an order.
  static size_t Positionner(const std::vector<size_t>& Rangs, int Element);

  std::vector<TypeLigneSaturation> FSaturations;
  std::vector<TypeLigneAdresseConnectee> FAdresses;
  std::vector<TypeLignePosteIdentifie> FPostes;
  // The walks: the order walked and the place in it.
  std::vector<size_t> FRangsSaturations, FRangsAdresses, FRangsPostes;
  size_t FPlaceSaturation = 0, FPlaceAdresse = 0, FPlacePoste = 0;
};

// The text Remplir reads, from the reports of the parameters.
std::string TexteControleSecurite(const TClassParametreSecuriteClientServeur& Parametres);

// The one panel, between OuvrirPanneauControleSecurite and its release.
extern TFichePanneauControleSecuriteClientServeur* FichePanneauControleSecuriteClientServeur;
// Makes the panel (freeing one waiting for release first) and lends its main panel to Hote.
void OuvrirPanneauControleSecurite(QWidget* Hote);
// Takes the main panel back, forgets the refresh routine, queues the form for release.
void FermerPanneauControleSecurite();
