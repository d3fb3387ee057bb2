// The text of a modification command, as the modification journal writes it.
//
// One constant table holds every known code, sorted, with either the command's name ("CM_..."), or
// the message key of its text where the command is known by a key (the courses and their relations
// share keys between whole groups of operations). A lookup is a binary search; a keyed entry is
// translated into the current language each time, so a language change shows at once.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "model/tables/CodesCommandes.h"

// One entry of the table: the code, then its name, or its message key when Cle is set.
struct TypeNomCommande {
  CodeCommandeModification Code;
  const char* Texte;
  bool Cle;
};

// The whole table, sorted by code, each code once.
std::span<const TypeNomCommande> NomsCommandes();

// The command's name for a named code; the translation of its key for a keyed one; for any other
// code the translation of "SupTraitementInconnu" formatted with the code as one signed integer
// (0x800A0001 gives -2146828287).
std::string NomCommande(CodeCommandeModification Code);
