// The security parameters dialog: the level on a four-step track bar with what it does, the address
// ranges of each kind, the filtering of the other applications with its links, and a second page
// where the owner puts the control panel (fenetres/PanneauControleSecurite.h).
//
// The dialog keeps its own table of ranges and rebuilds the whole parameters text (the format of
// users/ParametreSecuriteClientServeur.h) after every change, handing it to its owner through
// SurModification; it never writes the file itself. When the owner refuses a text (its routine
// raises), the dialog tells the error and loads again the last text accepted, so that it never
// shows ranges or a level that are not in force. The main panel is lent to a host of the main window
// while shown. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Fiche.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;
class QTabWidget;
class TClassParametreSecuriteClientServeur;
class TTyxPanel;
class TTyxStringList;

// A row of the range table.
struct TypePlageSecurite {
  static constexpr size_t LongueurAdresse = 15;
  std::string De, A;
  uint8_t Genre = 0;
  // 1 for a range; for a link, the kind linked to Genre.
  uint8_t Genre2 = 1;
  friend bool operator==(const TypePlageSecurite&, const TypePlageSecurite&) = default;
};

class TFicheParametreSecuriteClientServeur : public TFiche {
 public:
  TFicheParametreSecuriteClientServeur();

  TTyxPanel* TyxPanelPrincipal;
  TTyxPanel* TyxPanelTitre;
  QGroupBox* GroupBoxNiveauSecurite;
  QSlider* TrackBarNiveauSecurite;
  TTyxPanel* TyxPanelTexteNiveauDesactive;
  TTyxPanel* TyxPanelTexteNiveauFaible;
  TTyxPanel* TyxPanelTexteNiveauMoyen;
  TTyxPanel* TyxPanelTexteNiveauEleve;
  QLabel* LabelTitreTexteNiveauSecurite;
  QLabel* LabelProtectionDesIdentifiants;
  QLabel* LabeljournalisationSaturation;
  QLabel* LabelLimitationDuNombreDeTentative;
  TTyxPanel* TyxPanelEspaceSurSecurite;
  QTabWidget* PageControlSecurite;
  QWidget* TabSheetTouteConnexion;
  QWidget* TabSheetVoirLesConnexions;
  QWidget* PanelVoirLesConnexions;
  QGroupBox* GroupBoxPrivilegiees;
  QLabel* LabelPrivilegiees;
  TTyxStringList* TyxStringListAdressesPrivilegieesClient;
  QGroupBox* GroupBoxAddressesControlees;
  QRadioButton* RadioButtonadresseinterdiction;
  QRadioButton* RadioButtonadresseautorisation;
  QLabel* LabelControleesHaut;
  QLabel* LabelControleesBas;
  TTyxStringList* TyxStringListAdresseInterditeCLient;
  QGroupBox* GroupBoxadressecorvalanet;
  QCheckBox* CheckBoxFiltrageDesApplications;
  QLabel* Labelautorisercorvalanet;
  TTyxStringList* TyxStringListSaisissezIPPosteNet;
  QLabel* Labelautoriserserviceweb;
  TTyxStringList* TyxStringListSaisissezIPPosteServiceweb;
  QCheckBox* CheckBoxcorvalaNetInterdireClient;
  QCheckBox* CheckBoxServicewebInterdireClient;
  QGroupBox* GroupBoxAdresseServeur;
  QLabel* LabelAutoriserserveur;
  TTyxStringList* TyxStringListSaisissezIPPosteServeur;
  QCheckBox* CheckBoxcorvalaNetPourServeurServeurhttp;
  QCheckBox* CheckBoxcorvalaNetPourServeurClient;
  QCheckBox* CheckBoxcorvalaNetPourServeurInterdireServiceweb;

  // The owner's routines: the new parameters text (none while the owner loads a text), and the
  // connections page shown.
  std::function<void(TFicheParametreSecuriteClientServeur& Fiche, const std::string& Texte)> SurModification;
  std::function<void(TFicheParametreSecuriteClientServeur& Fiche)> SurVoirConnexions;

  void ChargerTexte(const std::string& Texte);
  std::string TexteParametres() const;
  void VerrouillerSaisie();
  void DeverrouillerSaisie();

  // The five lists, the five link boxes (in the order of their links).
  std::vector<TTyxStringList*> Listes() const;
  std::vector<QCheckBox*> CasesLiens() const;
  // The kind a list stands for now (its tag).
  uint8_t GenreListe(const TTyxStringList& Liste) const;
  // The ranges of a list, in the order shown.
  std::vector<TypePlageSecurite> PlagesListe(const TTyxStringList& Liste) const;
  const std::vector<TypePlageSecurite>& Plages() const { return FPlages; }
  const std::string& AdresseEnAttente() const { return FAdresseEnAttente; }
  int32_t Niveau() const;

  // A text confirmed in column 1 or 2 of a list; False when refused (told, the pending address cleared).
  bool ValiderAdresse(TTyxStringList& Liste, int Colonne, const std::string& Texte);
  // Deletes the n-th range (from 1) shown by a list.
  void SupprimerPlage(TTyxStringList& Liste, int Element);
  // A check box or radio button of the address page ticked or unticked by the user.
  void CaseCliquee();
  // The page shown: 0 the addresses, 1 the connections.
  void ChangerPage(int Page);

  void RafraichirListes();
  void AppliquerRegleActivation();

  // A dotted IPv4 address: digits and dots only, three dots, parts of one to three digits below 256.
  static bool AdresseSaisieValide(std::string_view Texte);
  // The key name of a kind; "Erreur" beyond 9.
  static std::string NomGenre(uint8_t Genre);

 protected:
  void FormCreate() override;
  void FormDestroy() override;

 private:
  friend void AfficherParametresSecurite(QWidget* Hote);
  friend void MasquerParametresSecurite();
  void NiveauChange();
  void Notifier();
  bool Inserer(const TypePlageSecurite& Plage);
  void DefinirListe(TTyxStringList& Liste);
  void EditerCellule(TTyxStringList& Liste, int Colonne, int Ligne, bool& Continuer);
  // The table's rows in ordering 1 (by kind, then in order of insertion).
  std::vector<size_t> Ordre1() const;

  std::vector<TypePlageSecurite> FPlages;
  std::string FAdresseEnAttente;
  // The last text the owner took (or loaded): what is in force.
  std::string FTexteEnVigueur;
  std::vector<std::string> FTextesNiveaux;
  bool FPrete = false;
  bool FChargement = false;
  // The walk of the list being drawn: the rows it shows and the place in them.
  std::vector<TypePlageSecurite> FParcours;
  size_t FPlaceParcours = 0;
};

extern TFicheParametreSecuriteClientServeur* FicheParametreSecuriteClientServeur;
// Makes the dialog (one queued for release is freed first) and lends its main panel to Hote.
void AfficherParametresSecurite(QWidget* Hote);
// Takes the main panel back, empties both events and queues the form for release.
void MasquerParametresSecurite();
// The owner's side over a parameters object: loads its text with SurModification empty, then hands
// every new text to Appliquer.
void BrancherParametresSecurite(TFicheParametreSecuriteClientServeur& Fiche,
                                TClassParametreSecuriteClientServeur& Parametres);
