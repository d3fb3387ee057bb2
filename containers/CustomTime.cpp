/*
 * Normalises a typed time in place, recognises a blank entry and encodes hours and minutes as a
 * fraction of a day. The methods share no state. Validation refuses a wholly blank entry, which
 * HeureVide accepts and empties.
 */
#include "containers/CustomTime.h"

#include "runtime/DateHeure.h"
#include "runtime/ErreurConversion.h"

namespace {

bool EstChiffre(char c) {
  return c >= '0' && c <= '9';
}

// ASCII only: the process locale must not decide which separators match.
char Minuscule(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool TCustomTime::ValiderSaisieHeure(std::string& Texte, char Separateur) {
  if (Texte.size() != 5) return false;
  // Places 1 to 5 of the text are Texte[0] to Texte[4].
  char& Dizaines = Texte[0];
  char& Unites = Texte[1];
  char& DizainesMinutes = Texte[3];
  char& UnitesMinutes = Texte[4];
  if (Minuscule(Texte[2]) != Minuscule(Separateur)) return false;
  // Tested before the blanks are filled in; otherwise a blank entry would pass as " 0:00".
  if (Dizaines == ' ' && Unites == ' ' && DizainesMinutes == ' ' && UnitesMinutes == ' ') return false;

  // "7 :30" becomes " 7:30": the tens place ends up blank, not 0.
  if (EstChiffre(Dizaines) && Unites == ' ') {
    Unites = Dizaines;
    Dizaines = ' ';
  } else if (Dizaines != ' ' && (Dizaines < '0' || Dizaines > '2') && Unites != '0') {
    return false;
  }
  // Still blank here only when both hour places are, so "  :30" becomes " 0:30".
  if (Unites == ' ')
    Unites = '0';
  else if (!EstChiffre(Unites) || (Dizaines == '2' && Unites > '3'))
    return false;

  if (DizainesMinutes == ' ')
    DizainesMinutes = '0';
  else if (DizainesMinutes < '0' || DizainesMinutes > '5')
    return false;

  if (UnitesMinutes == ' ') {
    UnitesMinutes = '0';
    return true;
  }
  return EstChiffre(UnitesMinutes);
}

bool TCustomTime::HeureVide(std::string& Texte) {
  for (size_t Place : {0, 1, 3, 4})
    if (Place < Texte.size() && Texte[Place] != ' ') return false;
  Texte.clear();
  return true;
}

double TCustomTime::EncoderHeure(uint16_t Heure, uint16_t Minute) {
  // Tested before the minute, so hour 24 with minute 75 gives 1.0 and does not throw.
  if (Heure > 23) return 1.0;
  if (Minute > 59)
    throw EErreurConversion("EncoderHeure : minute " + std::to_string(Minute) + " hors limites");
  return ::EncoderHeure(Heure, Minute, 0, 0);
}
