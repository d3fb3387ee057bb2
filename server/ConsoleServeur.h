// What the base's lifecycle asks of the console, answered by the server's main object, its data
// server and the base's globals.
#pragma once

#include "base/ConsoleBase.h"

class TFicheGlobales;
class TFormServeurPrincipalNouveau;

class TConsoleServeur final : public IConsoleBase {
 public:
  // Both outlive this object.
  TConsoleServeur(TFormServeurPrincipalNouveau& Form, TFicheGlobales& Fiche) : FForm(Form), FFiche(Fiche) {}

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
  void RafraichirMenusBasesRecentes() override {}
  void ProgrammerSauvegarde() override;
  void ProgrammerArchivage() override;
  void ProgrammerClotureAuto() override;
  bool CommandeEnregistrer() override;
  void DefautsPlacementNouvelleBase() override {}
  void FermerJournalModifications() override {}

 private:
  TFormServeurPrincipalNouveau& FForm;
  TFicheGlobales& FFiche;
};
