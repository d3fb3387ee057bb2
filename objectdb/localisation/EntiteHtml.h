// HTML character references: a table of named entities and the conversions between named
// references ("&eacute;") and numeric ones ("&#233;").
//
// Texts are bytes (a code page, or UTF-8 for `NumeriquesEnNommesUnicode`'s inner step); only the
// ASCII of a reference is read, so the conversions hold for any code page that keeps ASCII.
//
// How it fails: a reference that is not closed by ";", a numeric reference that is not a decimal
// number from 0 to 65535, and (in `NommesEnNumeriques`) a name the table does not hold raise
// `EErreurConversion` with the unit's messages; positions in them count from 1.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/ChainesRessources.h"

// One entity: a character's code and its whole reference, "&" and ";" included.
struct TypeEntiteHtml {
  uint32_t Code = 0;  // at most 0xFFFF for a usable entry
  std::string Nom;    // at most 255 characters
};

// An entity table with its two orders of search.
struct TypeTableEntitesHtml {
  std::vector<TypeEntiteHtml> Entrees;
  std::vector<int32_t> OrdreParCode;  // entry numbers by Code, ascending
  std::vector<int32_t> OrdreParNom;   // entry numbers by Nom, by bytes, shorter first on a common start
  int32_t NombreEntrees = 0;
  // A search by code stops at the first equal entry met, not at the leftmost one.
  bool PremiereEgalite = false;
  // The name given to a code without entry; empty keeps such codes numeric.
  std::string NomInconnu;
};

// A table of the pairs (code, whole reference), with both orders sorted; names longer than 255
// characters are cut.
TypeTableEntitesHtml ConstruireTableEntitesHtml(std::span<const std::pair<uint32_t, std::string_view>> Paires);
// The 252 named entities of HTML 4.01, built once; `NomInconnu` empty, `PremiereEgalite` false.
const TypeTableEntitesHtml& TableEntitesHtml401();

// Binary search by code in `OrdreParCode`: True when found; Position is where Code is or would go.
bool ChercherCode(const TypeTableEntitesHtml& Table, uint32_t Code, int32_t& Position);
// Binary search by whole reference in `OrdreParNom`, leftmost.
bool ChercherNom(const TypeTableEntitesHtml& Table, std::string_view Nom, int32_t& Position);
// The reference of Code, or `NomInconnu`.
std::string NomDeCode(const TypeTableEntitesHtml& Table, uint32_t Code);
// The code of a whole reference; False when the table does not hold it.
bool CodeDeNom(const TypeTableEntitesHtml& Table, std::string_view Nom, uint32_t& Code);

// Texte with every named reference written "&#<code>;"; numeric references are checked and kept.
std::string NommesEnNumeriques(const TypeTableEntitesHtml& Table, std::string_view Texte);
// Texte with every numeric reference written by its name where `NomDeCode` gives one.
std::string NumeriquesEnNommes(const TypeTableEntitesHtml& Table, std::string_view Texte);
// The same on a UTF-16 text (through its UTF-8 form).
std::u16string NumeriquesEnNommesUnicode(const TypeTableEntitesHtml& Table, std::u16string_view Texte);

extern TypeChaineRessource EntiteHtml_RS_EntiteHtmlNonTerminee_SD;
extern TypeChaineRessource EntiteHtml_RS_EntiteHtmlHorsBorne_SSD;
extern TypeChaineRessource EntiteHtml_RS_EntiteHtmlInconnue_S;

void InitialiserUniteEntiteHtml();
void FinaliserUniteEntiteHtml();
