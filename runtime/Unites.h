// Unit start-up and shut-down.
//
// Every unit of the system announces its start and end and some do work there (registering classes,
// creating singletons). That work runs from an explicit ordered list, never from static initialisers,
// so the order is the one written here and a test program can start exactly the layers it links.
// Each layer exposes its units, lowest first, through one function of its own unit
// (`UnitesRuntime` in runtime/UnitesRuntime.h); a program hands those lists to a `TSequenceUnites`
// in layer order. This header includes nothing of the project: every unit includes it for
// `TracerModule`, so the lists, which include every unit, live apart.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

// Announcement of a unit's start or end ("Initialisation du module Xi."). Writes nothing and never
// fails: the callers rely only on its returning.
void TracerModule(std::string_view Texte);

// One unit: its name and its start and stop routines (either may be null).
struct TypeUnite {
  std::string_view Nom;
  void (*Initialiser)();
  void (*Finaliser)();
};

// Starts units in the order given and stops the started ones in reverse order. Stopping twice, or
// stopping a sequence that never started, does nothing.
class TSequenceUnites {
 public:
  TSequenceUnites() = default;
  TSequenceUnites(const TSequenceUnites&) = delete;
  TSequenceUnites& operator=(const TSequenceUnites&) = delete;
  ~TSequenceUnites();

  // Appends a layer's units after those already added.
  void Ajouter(std::span<const TypeUnite> Unites);
  // Runs every unit's start routine in order.
  void Demarrer();
  // Runs the stop routines of the started units, last started first.
  void Arreter();

 private:
  std::vector<TypeUnite> FUnites;
  size_t FDemarrees = 0;
};
