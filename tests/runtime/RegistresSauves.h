// For tests that empty the process-wide class registries (the class-name registry, the finalisable
// classes) as a unit's stop does: puts them back as they were when the test ends, so that the tests
// after it, in whatever order, find every class the units registered at start.
#pragma once

#include <vector>

#include "runtime/Classes.h"

class TRegistresSauves {
 public:
  TRegistresSauves()
      : FNoms(TGestionnaireNomsDeClasse::Enregistrees()), FFinalisables(TClasseFinalisable::ClassesEnregistrees()) {}
  TRegistresSauves(const TRegistresSauves&) = delete;
  TRegistresSauves& operator=(const TRegistresSauves&) = delete;
  ~TRegistresSauves() {
    TGestionnaireNomsDeClasse::Finaliser();
    for (const TClasse* Classe : FNoms) TGestionnaireNomsDeClasse::Enregistrer(*Classe);
    for (const TClasse* Classe : FFinalisables) TClasseFinalisable::EnregistrerClasse(*Classe);
  }

 private:
  std::vector<const TClasse*> FNoms;
  std::vector<const TClasse*> FFinalisables;
};
