// The default tree of the publication settings as data, read only by model/tables/PublicationSurInternet.cpp.
//
// One row per node in the order of definition. A row's parent is the last group listed before it
// one level up (`Profondeur` 0: at the root). Values are the node's text as stored, but for the two
// sources that are taken when the defaults run: the current language's text of a key, and the
// establishment's name.
#pragma once

#include <cstdint>
#include <span>

#include "model/tables/PublicationSurInternet.h"

enum TypeSourceDefaut : uint8_t {
  SD_Valeur,            // Valeur as it stands (for kind 9, the key itself)
  SD_TexteDeCle,        // the text of key Valeur in the current language
  SD_NomEtablissement,  // the establishment's name
};

struct TypeNoeudParDefaut {
  uint8_t Profondeur;
  const char* Nom;
  int32_t Indice;
  TypeGenreNoeud Genre;
  TypeSourceDefaut Source;
  const char* Valeur;
  bool Publie;
};

// The whole tree; a group row precedes its children, and the depth never rises by more than one.
std::span<const TypeNoeudParDefaut> ArbrePublicationParDefaut();
