// Resource strings: every fixed text of the program that a person may read, declared in one form
// so that each goes through the translation dictionary.
//
// A unit declares each of its texts as a `TypeChaineRessource` constant named by its symbol (the
// unit, an underscore, the name: `EntiteHtml_RS_EntiteHtmlInconnue_S`) holding the untranslated
// text, registers them from its start routine (never from a static initialiser) and reads them only
// through `ChargerChaineRessource`. Registration hands out the identifiers 64784 to 65535 in
// registration order, so the identifiers, like the DRC data written from them (`TexteDRC`), are
// the same on every run; a program that declares more strings than that fails at start-up.
//
// Until the dictionary installs itself as the loader, a string answers its declared text. The
// registry changes only at start-up and shut-down, on one thread; loading may happen on any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One resource string. Declared constant-initialised, so that declaring it does no work; its
// identifier is 0 until it is registered.
struct TypeChaineRessource {
  std::string_view Symbole;  // "Unite_Nom"
  std::string_view Texte;    // the untranslated text, Windows-1252
  int32_t Identifiant = 0;
};

inline constexpr int32_t PremierIdentifiantChaineRessource = 64784;
inline constexpr int32_t DernierIdentifiantChaineRessource = 65535;

// A set of resource strings with their identifiers, in registration order. The program has one
// (`RegistreChainesRessources`); tests make their own.
class TRegistreChainesRessources {
 public:
  TRegistreChainesRessources() = default;
  TRegistreChainesRessources(const TRegistreChainesRessources&) = delete;
  TRegistreChainesRessources& operator=(const TRegistreChainesRessources&) = delete;
  // Gives the strings still registered their identifier 0 back.
  ~TRegistreChainesRessources();

  // Registers each string not registered yet, giving it the next identifier. Throws
  // std::length_error, registering none of them, when the identifiers would run out, and
  // std::logic_error when a string is registered in another registry.
  void Enregistrer(std::span<TypeChaineRessource* const> Chaines);
  // Forgets every string, giving each its identifier 0 back.
  void Vider();

  const std::vector<TypeChaineRessource*>& Chaines() const { return FChaines; }
  // How many strings are registered, and how many times the registry was emptied: what a reader
  // of the DRC data on another thread compares to know whether its copy is current.
  size_t Nombre() const { return FNombre.load(std::memory_order_acquire); }
  uint64_t Generation() const { return FGeneration.load(std::memory_order_acquire); }

  // The DRC data of the strings, in registration order: one line "#define <symbol> <identifier>"
  // each, then "STRINGTABLE", "BEGIN", one line per string (a tab, the symbol, a comma, a tab, the
  // text between double quotes with backslash, double quote, CR and LF escaped), "END"; every line
  // ends with CR LF.
  std::string TexteDRC() const { return TexteDRC(0, FChaines.size()); }
  // The same for the strings registered at ranks Debut to Fin - 1 (cut to those registered).
  std::string TexteDRC(size_t Debut, size_t Fin) const;

 private:
  std::vector<TypeChaineRessource*> FChaines;
  std::atomic<size_t> FNombre{0};
  std::atomic<uint64_t> FGeneration{0};
};

// The program's registry.
TRegistreChainesRessources& RegistreChainesRessources();

// Registers a unit's strings in the program's registry; for unit start routines.
void EnregistrerChainesRessources(std::span<TypeChaineRessource* const> Chaines);

// The DRC data of the program's registry.
std::string TexteDRC();

// What answers the text of a resource string: the dictionary, once it has installed itself.
// Any thread may load a string.
class IChargeurChainesRessources {
 public:
  // The text of Chaine in the current language (Windows-1252).
  virtual std::string ChargerChaineRessource(const TypeChaineRessource& Chaine) = 0;

 protected:
  ~IChargeurChainesRessources() = default;
};

// Makes Chargeur the loader of every resource string (null: the declared texts). It must outlive
// its registration; registering replaces the one before.
void EnregistrerChargeurChainesRessources(IChargeurChainesRessources* Chargeur);
IChargeurChainesRessources* ChargeurChainesRessources();

// The text of Chaine through the registered loader, or its declared text when there is none.
std::string ChargerChaineRessource(const TypeChaineRessource& Chaine);

// Marks a message key kept as data (a table of day names, of command names) so that the check of
// the language module finds it next to the keys that are looked up directly. It is the key itself,
// and it must be a string literal.
#define CLE(Cle) ("" Cle)

void InitialiserUniteChainesRessources();
// Forgets the program's strings. The units that register theirs start after this one, so they
// have all stopped by then.
void FinaliserUniteChainesRessources();
