// Language modules as files, and the program's resource module.
//
// A language module is a text file in UTF-8 (a leading byte-order mark is skipped) whose whole
// content is the module's "CHAINES" text (the translated texts by key); nothing it holds is ever
// run. A loaded module is named by a handle handed out by the table of loaded modules; 0 names no
// module, and is the program's own module, which carries no such text.
//
// The program has one resource module (the one its texts are looked up in): 0 until a language
// change installs a module.
//
// How it fails: a file that cannot be read, is larger than `TailleMaximaleModule` or is not valid
// UTF-8 does not load: its handle is 0. The table is locked: handles may be read on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

using TypeHandleModule = uint32_t;

inline constexpr size_t TailleMaximaleModule = 16u << 20;

// True when Texte may be a module: at most `TailleMaximaleModule` bytes of valid UTF-8 (no overlong
// form, no surrogate, nothing above U+10FFFF).
bool EstTexteModuleValide(std::string_view Texte);

// Loads the file Fichier whole as a module; its handle, or 0 when it does not load.
TypeHandleModule ChargerModuleRessources(const std::string& Fichier);
// Unloads a module; False when Handle names none.
bool DechargerModuleRessources(TypeHandleModule Handle);
// The text of a loaded module, without its byte-order mark; null for 0 or a handle that names none.
std::shared_ptr<const std::string> ChainesModule(TypeHandleModule Handle);
// How many modules are loaded.
size_t NombreModulesCharges();

// The program's resource module as it stands, without the language change that
// `ModuleRessourcesProgramme` (objectdb/localisation/ChangementDeLangue.h) runs first.
TypeHandleModule ModuleRessourcesInstalle();
// Makes Handle the program's resource module; the caller unloads the one it replaces.
void DefinirModuleRessourcesInstalle(TypeHandleModule Handle);

void InitialiserUniteModulesRessources();
// Unloads every module still loaded.
void FinaliserUniteModulesRessources();
