// Real bases in a temporary folder, opened, saved and closed through the lifecycle, with the real
// header and tables; a console and a message box whose answers the test sets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/ConsoleBase.h"
#include "base/JournalModifications.h"
#include "base/OuvertureBase.h"
#include "model/placement/Sites.h"
#include "model/tables/FichiersTables.h"
#include "runtime/Dialogues.h"
#include "runtime/Xi.h"
#include "tests/model/ServeurEssai.h"
#include "tests/model/TablesEssai.h"

namespace essai_base {

using namespace essai_tables;
namespace fs = std::filesystem;

// The console as the tests see it: what it was told, and the answers it gives.
class TConsoleEssai final : public IConsoleBase {
 public:
  void RetrouverUtilisateurCourant() override { ++Utilisateurs; }
  void EnregistrerBaseDuProfil(const std::string& NomBase) override { Profils.push_back(NomBase); }
  std::string NomBaseServeur() override { return NomServeur; }
  void DefinirBaseServeur(const std::string& NomBase, bool Active) override {
    NomServeur = NomBase;
    ServeurBaseActive = Active;
  }
  bool ServeurActif() override { return Actif; }
  bool ModeExclusif() override { return false; }
  void SignalerBaseEnregistree() override { ++Enregistrees; }
  void DefinirFichierTyx(bool Charge, const std::string& NomFichier, const std::string&) override {
    TyxCharge = Charge;
    TyxNom = NomFichier;
  }
  bool BaseConsultee() override { return false; }
  bool BaseAEnregistrer() override { return AEnregistrer; }
  void MarquerBaseNonModifiee() override { ++NonModifiees; }
  void MemoriserBaseRecente(const std::string& Chemin) override { Recentes.push_back(Chemin); }
  void RafraichirMenusBasesRecentes() override {}
  void ProgrammerSauvegarde() override { ++Programmations; }
  void ProgrammerArchivage() override { ++Programmations; }
  void ProgrammerClotureAuto() override { ++Clotures; }
  bool CommandeEnregistrer() override {
    ++Commandes;
    return SauvegardeReussie && SauverBase(false);
  }
  void DefautsPlacementNouvelleBase() override {}
  // The journal is closed as the program's consoles close it.
  void FermerJournalModifications() override {
    ++JournauxFermes;
    JournalModifications().FermerJournal();
  }
  void ProgrammerTimerJournal(uint32_t Millisecondes) override { TimersJournal.push_back(Millisecondes); }

  bool Actif = false, AEnregistrer = false, SauvegardeReussie = true;
  std::string NomServeur, TyxNom;
  bool ServeurBaseActive = false, TyxCharge = false;
  int32_t Utilisateurs = 0, Enregistrees = 0, NonModifiees = 0, Programmations = 0, Commandes = 0,
          JournauxFermes = 0, Clotures = 0;
  std::vector<std::string> Profils, Recentes;
  std::vector<uint32_t> TimersJournal;
};

// A box whose answer the test sets; it remembers the texts it was shown.
class TBoiteEssai final : public IDialogues {
 public:
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    Textes.push_back(Demande.Texte);
    Boutons.push_back(Demande.Boutons);
    Delais.push_back(Demande.DelaiFermetureMs);
    return Demande.Boutons == BoutonOk ? ReponseOk : Reponse;
  }
  void ExecuterAvecPatience(std::string_view, const std::function<void()>& Routine) override { Routine(); }
  std::string Dernier() const { return Textes.empty() ? std::string() : Textes.back(); }
  int32_t Reponse = ReponseOui;
  std::vector<std::string> Textes;
  std::vector<int32_t> Boutons;
  std::vector<int32_t> Delais;  // DelaiFermetureMs of each box
};

class TEssaiOuverture : public TEssaiTables {
 protected:
  void SetUp() override {
    TEssaiTables::SetUp();
    FConsoleAvant = EnregistrerConsoleBase(&Console);
    FDialoguesAvant = EnregistrerDialogues(&Boite);
    FFicheAvant = EnregistrerFicheGlobales(&Fiche);
  }
  void TearDown() override {
    FermerBase();
    EnregistrerFicheGlobales(FFicheAvant);
    EnregistrerDialogues(FDialoguesAvant);
    EnregistrerConsoleBase(FConsoleAvant);
    TEssaiTables::TearDown();
  }

  std::string Base(const std::string& Nom) const { return Dossier / (Nom + ".SMP"); }
  // The rows of a table's store (-1 without one).
  static int32_t Lignes(int32_t Code) {
    const DescripteurFichierTable* D = DescripteurTable(NumerosFichiersTables[static_cast<size_t>(Code)]);
    return D && D->Table && *D->Table ? XiNombreEnregistrements(*D->Table) : -1;
  }
  // The stable numbers of the sites.
  static std::set<uint32_t> NumerosSites() {
    std::set<uint32_t> Numeros;
    const DescripteurFichierTable* D = DescripteurTable(NumerosFichiersTables[CT_SIT]);
    void* Table = *D->Table;
    for (bool Trouve = XiAllerAuPremier(Table, 0); Trouve; Trouve = XiAllerAuSuivant(Table, 0))
      Numeros.insert(static_cast<uint32_t>(static_cast<const TypeSite*>(Table)->Ident));
    return Numeros;
  }
  // Every file of the folder and its bytes (not its folders, such as the modification journal's).
  std::map<std::string, std::string> Fichiers() const {
    std::map<std::string, std::string> Tous;
    for (const auto& Entree : fs::directory_iterator(Dossier.Chemin()))
      if (!Entree.is_directory())
        Tous[Entree.path().filename().string()] = LireFichierEssai(Entree.path().string());
    return Tous;
  }
  // The names of the folder's files that begin with Prefixe.
  std::vector<std::string> FichiersDe(const std::string& Prefixe) const {
    std::vector<std::string> Noms;
    for (const auto& [Nom, Octets] : Fichiers())
      if (Nom.rfind(Prefixe, 0) == 0) Noms.push_back(Nom);
    return Noms;
  }
  // The extensions of the table files this server writes.
  static std::vector<std::string> ExtensionsEcrites() {
    std::vector<std::string> Extensions;
    for (int32_t n = 1; n <= NombreTablesInscrites; ++n)
      if (!EstInscriptionReservee(*DescripteurTable(n))) Extensions.push_back(DescripteurTable(n)->Extension);
    return Extensions;
  }

  TConsoleEssai Console;
  TBoiteEssai Boite;
  TFicheEssai Fiche;

 private:
  IConsoleBase* FConsoleAvant = nullptr;
  IDialogues* FDialoguesAvant = nullptr;
  IFicheGlobales* FFicheAvant = nullptr;
};

}  // namespace essai_base
