// For tests that need texts: installs, for the object's life, language modules written in a fresh
// folder, through the language change, with "Config.lng" set aside (so nothing is downloaded).
// When it goes, the program's resource module, the text of "Config.lng" and the dictionary are as
// they were.
#pragma once

#include <stdexcept>
#include <string>

#include "objectdb/localisation/ChangementDeLangue.h"
#include "objectdb/localisation/ModulesRessources.h"
#include "tests/objectdb/DictionnaireMisDeCote.h"
#include "tests/platform/DossierTemporaire.h"

class TModuleLangueEssai {
 public:
  TModuleLangueEssai()
      : FModuleAvant(ModuleRessourcesInstalle()), FConfigAvant(ContenuConfigLng), FConfigLuAvant(ConfigLngLu) {
    ContenuConfigLng.clear();
    ConfigLngLu = true;
    TDictionnaireMisDeCote::Reconstruire();
  }
  // Installs a module of that "CHAINES" text at once.
  explicit TModuleLangueEssai(const std::string& Chaines) : TModuleLangueEssai() {
    if (!Installer("essai.lng", Chaines)) throw std::runtime_error("module de langue d'essai refus\xE9");
  }
  TModuleLangueEssai(const TModuleLangueEssai&) = delete;
  TModuleLangueEssai& operator=(const TModuleLangueEssai&) = delete;
  ~TModuleLangueEssai() {
    const TypeHandleModule Installe = ModuleRessourcesInstalle();
    if (Installe != FModuleAvant && Installe != 0) DechargerModuleRessources(Installe);
    DefinirModuleRessourcesInstalle(FModuleAvant);
    ContenuConfigLng = FConfigAvant;
    ConfigLngLu = FConfigLuAvant;
    TDictionnaireMisDeCote::Reconstruire();
  }

  // Writes a file of the folder; its full name.
  std::string Ecrire(const std::string& Nom, const std::string& Texte) {
    EcrireFichierEssai(Dossier / Nom, Texte);
    return Dossier / Nom;
  }
  // Makes the module of that text the language; False when the language change refused it.
  bool Installer(const std::string& Nom, const std::string& Chaines) {
    return TImplChangementDeLangue::ChangerModule(Ecrire(Nom, Chaines));
  }

  TDossierTemporaire Dossier;

 private:
  TypeHandleModule FModuleAvant;
  std::string FConfigAvant;
  bool FConfigLuAvant;
};
