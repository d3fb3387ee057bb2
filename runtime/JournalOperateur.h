// The operator log: what a person running the server must see, on the standard error.
//
// The server runs without windows, so its notices and reports (what a message box or a report
// window showed) go to the standard error, one line each, in UTF-8. Under systemd the standard
// error is the journal's stream; each line then starts with the journal's "<priority>" prefix so
// that errors stand out there. The text arrives in the system's code page (Windows-1252).
#pragma once

#include <cstdint>
#include <string_view>

// The journal's priorities that the server uses.
enum class TypePrioriteJournal : uint8_t {
  PJ_Erreur = 3,
  PJ_Avertissement = 4,
  PJ_Notice = 5,
  PJ_Information = 6,
};

// Writes Texte (Windows-1252; each of its lines, control characters but tabs made spaces) to the
// operator log. Never throws.
void EcrireJournalOperateur(TypePrioriteJournal Priorite, std::string_view Texte) noexcept;

// Where the finished lines go (UTF-8, prefix included, newline excluded). Null: the standard error.
// Answers the previous sink, for the caller to put back.
using TypeSortieJournalOperateur = void (*)(std::string_view Ligne);
TypeSortieJournalOperateur DefinirSortieJournalOperateur(TypeSortieJournalOperateur Sortie);
