// The language change: choosing, updating, loading and installing the language module of a locale.
//
// "Config.lng", in the languages folder (platform/Emplacements.h), names the module of each locale
// by lines "name=file": the name is language-country ("fr-FR"), the language alone ("fr") or
// "Defaut", compared exactly; the first line that matches any of the three wins, so a "Defaut"
// line placed first overrides the others. Lines end with CR LF or LF alone. A line
// "CheminMiseAJour=<URL prefix>", on any line but the first, names where an updated module may be
// downloaded (prefix + the module's file name). The file is read once per run.
//
// The registered notifiables (the translation dictionary) are asked whether they accept a module
// before it is installed as the program's resource module, then told to apply it. At most one
// notifiable is registered at a time.
//
// How it fails: every failure answers False and changes nothing: no "Config.lng" or no matching
// line, a module that does not load, a notifiable that refuses. A download is checked before it
// replaces the module's file (status 200, announced length equal to the bytes received, at most
// `TailleMaximaleModule`, not an HTML page, valid UTF-8) and replaces it whole or not at all; a
// failed download leaves the file already there, which is then loaded. Every outcome of a download
// goes to the language trace; nothing here asks anyone anything.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "containers/ArrayOfReferences.h"
#include "objectdb/localisation/ModulesRessources.h"
#include "runtime/Objet.h"

class TListeNotifiables;

// What is told of a language change: the translation dictionary.
class INotifiable : public virtual IInterface {
 public:
  static constexpr TypeGUID IID = TypeGUID::Depuis("{6A839580-0498-4E00-B216-1882F1485993}");

  // Prepares to use Module's texts; False refuses the change.
  virtual bool PreparerChangement(TypeHandleModule Module) = 0;
  // Uses what PreparerChangement prepared.
  virtual void AppliquerChangement(TypeHandleModule Module) = 0;

 protected:
  ~INotifiable() = default;
};

// The public face of the language change.
class TChangementDeLangue : public TClasseNonInstanciable {
 public:
  // Registers Notifiable (not owned); False when the list refused it (one is already registered).
  static bool AjouterNotifiable(INotifiable* Notifiable);
  // Unregisters the notifiable registered; False when there was none.
  static bool RetirerNotifiable(INotifiable* Notifiable);
  // Chooses, updates, loads and installs the module of Locale (a Windows locale identifier, 0 for
  // the user's locale); True when a module was installed.
  static bool ChangerLangue(int32_t Locale);
};

// Which part of a locale `InfoLocale` answers.
enum class TypeElementLocale { Langue, Pays };

// The language change's logic.
class TImplChangementDeLangue : public TClasseNonInstanciable {
 public:
  // The list of notifiables, created when absent.
  static TListeNotifiables& ObtenirListe();
  // Frees the list when it holds no notifiable.
  static void LibererListeSiVide();
  // The folder of "Config.lng" and the modules, with its final separator.
  static std::string DossierExecutable();
  // The text of "Config.lng", read on the first call of the run; empty when it is missing, larger
  // than 1 MiB or unreadable at that moment.
  static const std::string& LireConfigLng();
  // The ISO 639 language or ISO 3166 country of Locale (0: the user's); empty when unknown.
  static std::string InfoLocale(int32_t Locale, TypeElementLocale Element);
  // The full name of Locale's module by "Config.lng"; empty when none.
  static std::string FichierModuleLangue(int32_t Locale);
  // The "CheminMiseAJour=" prefix of "Config.lng"; empty when absent.
  static std::string CheminMiseAJour();
  static bool AjouterNotifiable(INotifiable* Notifiable);
  static bool RetirerNotifiable(INotifiable* Notifiable);
  // Updates when "Config.lng" says where, then hands Fichier to the notifiables and installs it.
  static bool ChangerModule(const std::string& Fichier);
  static bool ChangerLangue(int32_t Locale);
};

// The registered notifiables, in registration order; at most one.
class TListeNotifiables {
 public:
  TListeNotifiables();
  ~TListeNotifiables();

  bool EstVide() const;
  // False when refused (one is already registered).
  bool Ajouter(INotifiable* Notifiable);
  // Removes the first notifiable, whichever is named; False when there was none.
  bool Retirer(INotifiable* Notifiable);
  // Updates Fichier from CheminMiseAJour when given, loads it, asks every notifiable, installs it
  // and tells them to apply it. False, the module unloaded, when it does not load or is refused.
  bool ChangerModule(const std::string& Fichier, const std::string& CheminMiseAJour);

  // Created with 32 per page, dynamic, not releasing, without duplicates: every two interfaces
  // compare equal, so it holds one at most.
  std::unique_ptr<TArrayOfIInterface> Notifiables;
};

// One module file, loaded on demand and unloaded with the object unless handed over.
class TModuleDeRessources {
 public:
  explicit TModuleDeRessources(std::string Fichier);
  ~TModuleDeRessources();
  TModuleDeRessources(const TModuleDeRessources&) = delete;
  TModuleDeRessources& operator=(const TModuleDeRessources&) = delete;

  // The module's handle, loading the file first when needed (0 when it does not load); with
  // Ceder, the caller owns the handle and the object forgets it.
  TypeHandleModule ObtenirHandle(bool Ceder);
  // Makes the module the program's resource module, unloading the one it replaces.
  void Installer();
  // Downloads CheminMiseAJour + the file's name and, when it passes the checks, replaces the file
  // with it; True when it did.
  bool MettreAJour(const std::string& CheminMiseAJour);

  std::string Fichier;
  TypeHandleModule Handle = 0;
};

// The program's resource module; the first call of a run changes the language for the user's locale.
TypeHandleModule ModuleRessourcesProgramme();
// Makes the next call of `ModuleRessourcesProgramme` change the language again, as in a new run.
void OublierChoixLangue();

// The module file named for a locale's language and country by the text of "Config.lng": True with
// Valeur, the file name as written, when a line matches.
bool ChercherModuleConfigLng(std::string_view Texte, std::string_view Langue, std::string_view Pays,
                             std::string& Valeur);
// The value of "CheminMiseAJour=" in the text of "Config.lng", never read from its first line.
std::string ChercherCheminMiseAJour(std::string_view Texte);

// Bounds of the download of an updated module; tests shorten them.
struct TypeReglagesMiseAJourModule {
  int64_t DelaiConnexionMs = 10000;
  int64_t DelaiTotalMs = 60000;
};
// Sets the bounds; answers those they replace.
TypeReglagesMiseAJourModule DefinirReglagesMiseAJourModule(const TypeReglagesMiseAJourModule& Reglages);

// Where the language change writes what happened to a download: by default the server's trace.
using TypeTraceLangue = std::function<void(std::string_view)>;
// Sets the trace (null: the default); answers the one it replaces.
TypeTraceLangue DefinirTraceLangue(TypeTraceLangue Trace);

extern std::unique_ptr<TListeNotifiables> ListeNotifiables;
extern std::string ContenuConfigLng;
extern bool ConfigLngLu;

void InitialiserUniteChangementDeLangue();
// Forgets the text of "Config.lng" and the choice of the language.
void FinaliserUniteChangementDeLangue();
