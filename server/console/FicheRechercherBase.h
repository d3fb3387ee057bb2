// The base search window: finds the files matching a name pattern ("*.Smp" by default, ignoring
// case) under a starting folder (the user's home at first), breadth-first, a turn of the program's
// loop between two folders so that "Arrêter", a selection, a click or closing the window stop the
// walk at the next folder. Each file found is listed with its folder, size, date and the system's
// icon, and kept in the results, which a click on a column lists again in that column's order.
// Selecting a base shows its version in the title; it can be opened as the served base or deleted.
// The two folder levels of the walk are vectors of paths, not hidden list boxes.
//
// The walk never follows a link (a loop of links would walk for ever) and skips the file systems
// the kernel makes up (proc, sysfs...). Sizes and dates are 64-bit. A file that cannot be read, or
// is too short for a version, shows its path without one. Deleting refuses the open base and a
// base another server holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Fiche.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TTyxPanel;
class TTyxSpeedButton;

// One file found. Paths are the program's text (Windows-1252); dates in seconds since 1970 (UTC).
struct TypeResultatRecherche {
  std::string Nom;
  std::string Dossier;
  int64_t Taille = 0;
  int64_t Date = 0;
};

class TFicheRechercherBase : public TFiche {
 public:
  explicit TFicheRechercherBase(QWidget* Parent = nullptr);
  ~TFicheRechercherBase() override;

  QGroupBox* GroupBox1;
  QLabel* Label1;
  QComboBox* ComboRech;
  QLineEdit* EditNom;
  QLabel* Label3;
  QLineEdit* EditPath;
  QPushButton* BtnModifier;
  TTyxSpeedButton* Rechercher;
  TTyxSpeedButton* OuvrirFichier;
  QPushButton* Arreter;
  QLabel* Label4;
  TTyxPanel* PanelTrouve;
  QTreeWidget* ListeRecherche;
  QPushButton* Annuler;

  // Opens a base as the served one (False when refused), and tells whether a base is loaded: set by
  // the program to its main window's (OuvrirRechercheBase); unset, nothing is opened.
  std::function<bool(const std::string& Fichier)> SurOuvrirBase;
  std::function<bool()> SurBaseChargee;
  // Whether a path is the base open now; unset: the model's current base.
  std::function<bool(const std::string& Fichier)> SurBaseOuverte;

  const std::string& DossierDepart() const { return FDossierDepart; }
  void DefinirDossierDepart(const std::string& Dossier);
  const std::string& Masque() const { return FMasque; }
  int32_t FichiersTrouves() const { return FTrouves; }
  int32_t DossiersParcourus() const { return FParcourus; }
  bool ArretDemande() const { return FArret; }
  bool RechercheEnCours() const { return FEnCours; }
  const std::vector<TypeResultatRecherche>& Resultats() const { return FResultats; }
  // The full path of a list item (its folder and name).
  std::string CheminElement(const QTreeWidgetItem& Element) const;

  void RechercherClick();
  void ArreterClick() { FArret = true; }
  void BtnModifierClick();
  // Lists the results again in the order of a column (0 name, 1 folder, 2 size, 3 date).
  void ColonneClick(int Colonne);
  void SelectionChangee();
  void OuvrirFichierClick();
  // Asks, then deletes the selected file; the results keep its row.
  void SupprimerSelection();

  // The mask searched for a pattern: ".Smp" appended to a pattern without a dot; a pattern holding
  // ".SMP" (any case) cut one character after it.
  static std::string MasqueDuMotif(std::string Motif);
  // A size as listed: bytes below 1024, else size div 1024 + 1 and the kilo word (after a blank when
  // AvecEspace).
  static std::string TexteTaille(int64_t Taille, bool AvecEspace);
  // The title for a selected file: its path and, when its header can be read, the base's version.
  static std::string TitreSelection(const std::string& Chemin);

 protected:
  void FormCreate() override;
  void FormKeyDown(QKeyEvent& Evenement) override;
  void closeEvent(QCloseEvent* Evenement) override;
  void hideEvent(QHideEvent* Evenement) override;

 private:
  void MotifModifie();
  void RestaurerTitre();
  void Parcourir();
  // Adds the real sub-folders of Dossier (a path as the file system names it) to Niveau and searches
  // Dossier; a folder on a made-up file system yields nothing.
  void TraiterDossier(const std::string& Dossier, std::vector<std::string>* Niveau);
  void AjouterElement(const TypeResultatRecherche& Resultat, bool AvecEspace);
  void AfficherComptes(bool Interrompu);

  std::string FDossierDepart;
  std::string FMasque = "*.Smp";
  std::string FMasqueNatif;
  int32_t FTrouves = 0;
  int32_t FParcourus = 0;
  bool FArret = false;
  bool FEnCours = false;
  bool FResultatsCrees = false;
  std::vector<TypeResultatRecherche> FResultats;
};

class TFormServeurPrincipalNouveau;
// Shows the search window modal (a managed form), opening through Form's OuvrirBase.
void OuvrirRechercheBase(TFormServeurPrincipalNouveau& Form);
