// For tests that drive the language change or the dictionary's life themselves: frees the
// translation dictionary (so that no notifiable is registered) and builds it again, from the
// program's resource module as it then stands, when the test ends.
#pragma once

#include "objectdb/localisation/Traduction.h"

class TDictionnaireMisDeCote {
 public:
  TDictionnaireMisDeCote() { TDictionnaire::LibererDictionnaire(); }
  TDictionnaireMisDeCote(const TDictionnaireMisDeCote&) = delete;
  TDictionnaireMisDeCote& operator=(const TDictionnaireMisDeCote&) = delete;
  ~TDictionnaireMisDeCote() { Reconstruire(); }

  // The dictionary as the unit's start makes it.
  static void Reconstruire() {
    TDictionnaire::LibererDictionnaire();
    {
      TGardeSection Garde(SectionDictionnaire);
      FinalisationDictionnaireDemandee = false;
    }
    TraduireParIdUnicode(0, 0);
  }
};
