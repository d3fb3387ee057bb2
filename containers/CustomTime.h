// Times of day typed as "hh:mm" into the settings windows, and their encoding as a fraction of a day.
#pragma once

#include <cstdint>
#include <string>

#include "containers/ArrayOfBit.h"

class TCustomTime : public TClasseNonInstanciable {
 public:
  // Checks and normalises a 5-character "hh:mm" text whose places may hold blanks: a lone hour
  // digit becomes the units, blanks become "0". The text is changed in place even when a later
  // check fails. A text of another length is refused. The separator matches in either ASCII case.
  static bool ValiderSaisieHeure(std::string& Texte, char Separateur);
  // True when the four digit places are blank (places past the end count as blank); the text is
  // then emptied.
  static bool HeureVide(std::string& Texte);
  // Heure:Minute as a fraction of a day, as dates encode a time of day; 1.0 when Heure (as unsigned
  // 16 bits) is above 23. Throws EErreurConversion for a Minute above 59.
  static double EncoderHeure(uint16_t Heure, uint16_t Minute);
};
