// The texts of the network layer's message keys ("VclCommTcpErreurReseauFormat", ...).
//
// Keys are translated by the translation dictionary of the object database, a layer below this
// one that is not built yet: until it registers its lookup here, a key answers itself, so every
// report still names what happened. Keys are written CLE("...") where they are used, for the check
// of the language module.
#pragma once

#include <string>
#include <string_view>

// The text of a key in the current language; the key itself when no dictionary is registered.
std::string TraduireCleReseau(std::string_view Cle);

// The dictionary's lookup (null: none). Answers the previous one, for the caller to restore.
using TypeTraducteurReseau = std::string (*)(std::string_view Cle);
TypeTraducteurReseau DefinirTraducteurReseau(TypeTraducteurReseau Traducteur);
