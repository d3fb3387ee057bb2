#include "model/resources/MethodesDomaineKY.h"

#include <algorithm>

#include "model/tables/JoursOuvres.h"

std::string TMethodesDomaineKY::TexteDomaineAvecJours(const TypeDomaineHebdomadaire& Domaine,
                                                      int32_t PremierJour, std::string_view Format,
                                                      int32_t DernierJour, TypeDateHeure DateReference) {
  // An offset past the week would date the run in the next one.
  const auto Decalage = [](int32_t Jour) { return TJourKY::IndiceJour(std::clamp<int32_t>(Jour, 1, 7)); };
  return TexteDomaine(Domaine, Decalage(PremierJour), DateReference, Decalage(DernierJour), Format);
}
