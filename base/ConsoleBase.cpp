/*
 * Gives the code that opens, saves and closes a base one console to call, whether or not a real
 * one is registered. ConsoleBase looks at the registered pointer on each call and falls back to a
 * static headless object, so callers need no null test. The pointer is not owned: a console has to
 * be unregistered before it is destroyed.
 */
#include "base/ConsoleBase.h"

#include <utility>

#include "base/JournalModifications.h"
#include "base/OuvertureBase.h"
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
  void FermerJournalModifications() override { JournalModifications().FermerJournal(); }
  void ProgrammerTimerJournal(uint32_t) override {}

 private:
  std::string FNom;
};

TConsoleSansFenetre GSansFenetre;
IConsoleBase* GConsole = nullptr;

}  // namespace

// The previous pointer comes back so that a caller can register it again afterwards.
IConsoleBase* EnregistrerConsoleBase(IConsoleBase* Console) { return std::exchange(GConsole, Console); }

IConsoleBase& ConsoleBase() {
  return GConsole ? *GConsole : GSansFenetre;
}
