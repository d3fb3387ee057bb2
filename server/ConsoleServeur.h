// What the base's lifecycle asks of the console, answered by the server's main object, its data
// server and the base's globals.
#pragma once

#include "base/ConsoleBase.h"

class TFicheGlobales;
class TFormServeurPrincipalNouveau;

class TConsoleServeur final : public IConsoleBase {
 public:
  // Both outlive this object. The globals' journal timer is given the journal's daily restart.
  TConsoleServeur(TFormServeurPrincipalNouveau& Form, TFicheGlobales& Fiche);

  void RetrouverUtilisateurCourant() override;
  void EnregistrerBaseDuProfil(const std::string& NomBase) override;
  std::string NomBaseServeur() override;
  void DefinirBaseServeur(const std::string& NomBase, bool Active) override;
  bool ServeurActif() override;
  bool ModeExclusif() override;
  void SignalerBaseEnregistree() override {}
  void DefinirFichierTyx(bool Charge, const std::string& NomFichier, const std::string& Repertoire) override;
  bool BaseConsultee() override { return false; }
  bool BaseAEnregistrer() override;
  void MarquerBaseNonModifiee() override;
  void MemoriserBaseRecente(const std::string& Chemin) override;
  // The display's menus (none without a window).
  void RafraichirMenusBasesRecentes() override;
  void ProgrammerSauvegarde() override;
  void ProgrammerArchivage() override;
  void ProgrammerClotureAuto() override;
  bool CommandeEnregistrer() override;
  void DefautsPlacementNouvelleBase() override {}
  // Also stops the journal's timer: no base, no daily file.
  void FermerJournalModifications() override;
  void ProgrammerTimerJournal(uint32_t Millisecondes) override;

 private:
  TFormServeurPrincipalNouveau& FForm;
  TFicheGlobales& FFiche;
};
