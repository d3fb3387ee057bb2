// What the main object shows: the console's windows implement it; the server without a window
// writes the state changes to the operator log and shows nothing else.
#pragma once

#include <cstdint>

enum class TypeEtatServeurPrincipal : uint8_t;

class IAffichageServeur {
 public:
  virtual ~IAffichageServeur() = default;
  // The start-up state changed.
  virtual void EtatChange(TypeEtatServeurPrincipal Ancien, TypeEtatServeurPrincipal Nouveau) = 0;
  // Captions, panels and lists shown again from the current state.
  virtual void Rafraichir() {}
  // The plannings panel in the main area.
  virtual void BasculerSurLOngletPlannings() {}
  // The panel of the loaded base.
  virtual void AfficherPanneauBase() {}
  // The open base's file was loaded (Charge) or unloaded.
  virtual void FichierBaseChange(bool Charge) { (void)Charge; }
  // The recent bases changed: their menus made again.
  virtual void RafraichirMenusBasesRecentes() {}
  // An idle pass ended: the menus' state follows the server's.
  virtual void MettreAJourMenus() {}
  // Whether the display tells the service manager "READY=1" itself, once it shows the served base;
  // else the main object tells it when the server becomes active.
  virtual bool AnnoncePret() const { return false; }
};

// The server without a window: state changes to the operator log.
class TAffichageSansFenetre final : public IAffichageServeur {
 public:
  void EtatChange(TypeEtatServeurPrincipal Ancien, TypeEtatServeurPrincipal Nouveau) override;
};
