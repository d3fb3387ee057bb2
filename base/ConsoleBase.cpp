#include "base/ConsoleBase.h"

#include <utility>

#include "base/OuvertureBase.h"
#include "model/resources/ApportsAnciens.h"
#include "model/resources/Charges.h"
#include "model/resources/CommandesRessources.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Libelles.h"
#include "model/tables/Voisinage.h"
#include "runtime/Registre.h"

bool ReparationNecessaire = false;
std::vector<uint32_t> ListeDefautsCours;

namespace {

class TConsoleSansFenetre final : public IConsoleBase {
 public:
  void RetrouverUtilisateurCourant() override {}
  void EnregistrerBaseDuProfil(const std::string&) override {}
  std::string NomBaseServeur() override { return FNom; }
  void DefinirBaseServeur(const std::string& NomBase, bool) override { FNom = NomBase; }
  bool ServeurActif() override { return false; }
  bool ModeExclusif() override { return false; }
  void SignalerBaseEnregistree() override {}
  void DefinirFichierTyx(bool, const std::string&, const std::string&) override {}
  bool BaseConsultee() override { return false; }
  bool BaseAEnregistrer() override { return false; }
  void MarquerBaseNonModifiee() override {}
  void MemoriserBaseRecente(const std::string& Chemin) override { MemoriserBase(Chemin); }
  void RafraichirMenusBasesRecentes() override {}
  void ProgrammerSauvegarde() override {}
  void ProgrammerArchivage() override {}
  void ProgrammerClotureAuto() override {}
  bool CommandeEnregistrer() override { return SauverBase(false); }
  void DefautsPlacementNouvelleBase() override {}
  void FermerJournalModifications() override {}

 private:
  std::string FNom;
};

TConsoleSansFenetre GSansFenetre;
IConsoleBase* GConsole = nullptr;

}  // namespace

IConsoleBase* EnregistrerConsoleBase(IConsoleBase* Console) { return std::exchange(GConsole, Console); }

IConsoleBase& ConsoleBase() { return GConsole ? *GConsole : GSansFenetre; }

namespace {

constexpr TypeEtapeMiseAJour Etapes[] = {
    {"compactage des cours fractionn\xE9s", CompacterCoursAnciens},
    {"libell\xE9s vides des classes et des salles", CreerLibellesVidesAnciens},
    {"apports mati\xE8re des ressources et des cursus en modules", ConvertirApportsAnciens},
    {"activation des modules et des cursus", ActiverModulesEtCursusAnciens},
    {"r\xE9\xE9quilibrage des services des professeurs", ReequilibrerServicesProfesseurs},
    {"charges des ressources", CalculerChargesRessources},
};

}  // namespace

std::span<const TypeEtapeMiseAJour> EtapesMiseAJour() { return Etapes; }

void MettreAJourBaseChargee() {
  const double Debut = MesuresChargement ? InstantMesure() : 0;
  for (const TypeEtapeMiseAJour& Etape : EtapesMiseAJour()) {
    TracerTables(std::string("Mise \xE0 jour de la base : ") + Etape.Nom + ".");
    Etape.Executer();
  }
  if (MesuresChargement) MesuresChargement->MisesAJour += InstantMesure() - Debut;
}
