// The systemd unit of the served planning, read-only: its text (what `kyserveur --unite-systemd
// --profil` prints for that profile and the controller the console reaches), its file name, "Copier" to the clipboard and "Enregistrer..."
// into a folder chosen, with, when asked, the credentials file of the controller login in use.
//
// The credentials are a secret: the window never shows the password, and writes their file (mode
// 0600) only into a folder no other account can write, since there another account could have put
// its own file or link under that name first. The unit saved with them loads them from where they
// were written; the text shown is then the one saved.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "runtime/ServiceNT.h"
#include "ui/Fiche.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFormServeurPrincipalNouveau;

// The name the credentials file takes beside the unit saved.
inline constexpr char NomFichierIdentifiantsUnite[] = "identifiants";

// True when Dossier may not receive a secret: it is no folder, its group or others may write it, or
// it belongs to another account than the effective one or the system's (its owner may open it).
bool DossierOuvertAuxAutres(const std::string& Dossier);

class TFicheUniteSystemd : public TFiche {
 public:
  explicit TFicheUniteSystemd(QWidget* Proprietaire = nullptr);

  QLabel* LabelFichier;
  QPlainTextEdit* MemoUnite;
  QCheckBox* CheckIdentifiants;
  QPushButton* BtnCopier;
  QPushButton* BtnEnregistrer;
  QPushButton* BtnFermer;

  // The unit of the planning Profil run by the installed program, reaching the controller at
  // Controleur (ADDRESS:PORT), with the credentials file at its usual place; Identifiants are those
  // Enregistrer may write. False, the refusal told, when no unit can be made for it.
  bool Charger(const std::string& Profil, const std::string& Controleur,
               const TypeIdentifiantsService& Identifiants);
  const std::string& TexteUnite() const { return FTexte; }
  const std::string& NomFichier() const { return FNomFichier; }

  // The text to the clipboard.
  void Copier();
  // The folder asked (SurChoisirDossier, else the folder chooser), then Enregistrer.
  void BtnEnregistrerClick();
  // Writes the unit into Dossier, and the credentials beside it when the box is ticked (the unit then
  // names them). Refused, told, nothing written, when Dossier is not a folder or others can write
  // it. True when everything asked was written.
  bool Enregistrer(const std::string& Dossier);
  // Asks the folder: True with Dossier chosen. Tests put their own.
  std::function<bool(std::string& Dossier)> SurChoisirDossier;

 protected:
  void FormCreate() override;

 private:
  bool Composer(const std::string& FichierIdentifiants);

  std::string FProfil;
  std::string FControleur;
  TypeIdentifiantsService FIdentifiants;
  std::string FTexte;
  std::string FNomFichier;
};

// The window for the planning served by Serveur, after the checks a service would pass, shown modal.
void AfficherUniteSystemd(TFormServeurPrincipalNouveau& Serveur);
// The window the command shows, while it is shown (else null).
TFicheUniteSystemd* FicheUniteSystemd();
