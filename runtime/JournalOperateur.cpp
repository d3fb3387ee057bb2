/*
 * Cuts a message at its line breaks, blanks control characters other than tabs, converts each
 * remaining line to UTF-8 and hands it to the current sink. The sink is one pointer shared by the
 * whole process; while it is null, lines go to standard error with a newline added.
 */
#include "runtime/JournalOperateur.h"

#include <unistd.h>

#include <string>

#include "platform/NotificationSysteme.h"
#include "platform/PagesDeCode.h"

namespace {

TypeSortieJournalOperateur SortieJournal = nullptr;

std::string EnUtf8(std::string_view Texte) {
  std::u16string Unicode;
  std::string Utf8;
  using plateforme::TypeResultatPageDeCode;
  // When either conversion fails, the bytes go out unconverted rather than the message being lost.
  if (plateforme::VersUtf16(Texte, plateforme::PageDeCodeWindows1252, Unicode).Resultat != TypeResultatPageDeCode::Reussi ||
      plateforme::DepuisUtf16(Unicode, plateforme::PageDeCodeUtf8, Utf8).Resultat != TypeResultatPageDeCode::Reussi)
    return std::string(Texte);
  return Utf8;
}

void Sortir(std::string_view Ligne) {
  if (SortieJournal) {
    SortieJournal(Ligne);
    return;
  }
  std::string Complete(Ligne);
  Complete += '\n';
  // One write per line, so that lines of concurrent writers never interleave.
  size_t Fait = 0;
  while (Fait < Complete.size()) {
    const ssize_t n = ::write(STDERR_FILENO, Complete.data() + Fait, Complete.size() - Fait);
    // An error or a zero count abandons the rest of the line, so the loop cannot spin on a dead
    // stream.
    if (n <= 0) return;
    Fait += static_cast<size_t>(n);
  }
}

}  // namespace

void EcrireJournalOperateur(TypePrioriteJournal Priorite, std::string_view Texte) noexcept try {
  const std::string Prefixe = plateforme::ErreurStandardVersJournal()
                                  ? "<" + std::to_string(static_cast<int>(Priorite)) + ">"
                                  : std::string();
  size_t Debut = 0;
  do {
    size_t Fin = Texte.find_first_of("\r\n", Debut);
    if (Fin == std::string_view::npos) Fin = Texte.size();
    std::string Ligne(Texte.substr(Debut, Fin - Debut));
    for (char& c : Ligne)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') c = ' ';
    // The Debut == 0 test lets an empty message still give one line, while later empty pieces are
    // dropped: "a\n\nb" gives "a" and "b".
    if (!Ligne.empty() || Debut == 0) Sortir(Prefixe + EnUtf8(Ligne));
    Debut = Fin;
    // A CR LF pair is one break.
    if (Debut < Texte.size() && Texte[Debut] == '\r') ++Debut;
    if (Debut < Texte.size() && Texte[Debut] == '\n') ++Debut;
  } while (Debut < Texte.size());
} catch (...) {
  // The log is the last resort: nothing to tell when it fails.
}

TypeSortieJournalOperateur DefinirSortieJournalOperateur(TypeSortieJournalOperateur Sortie) {
  const TypeSortieJournalOperateur Precedente = SortieJournal;
  SortieJournal = Sortie;
  return Precedente;
}
