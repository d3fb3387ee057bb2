// Limitation of the presence requests that the UDP server answers.
//
// A flood of presence requests on the local network must not keep the server busy: when more
// requests than allowed arrive within one second, the server stops answering for a while and
// records when that happened. The security level sets both limits
// (users/ParametreSecuriteClientServeur.h); the control panel and the connection journal show the
// recorded moments.
//
// Seconds are whole seconds of the monotonic clock (network/Horloge.h), not the seconds field of the
// time of day: requests a minute apart never fall into one counting second, and the refusal time
// is unaffected by a change of the machine's time. The moments recorded are wall times.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "runtime/DateHeure.h"

// Most saturation moments kept: the first ones.
inline constexpr size_t NombreSaturationsRetenues = 20;

class TClassLimitationDemandeDePresence {
 public:
  // Not saturated, nothing counted, no moment kept; DebutSaturation is now.
  TClassLimitationDemandeDePresence();
  TClassLimitationDemandeDePresence(const TClassLimitationDemandeDePresence&) = delete;
  TClassLimitationDemandeDePresence& operator=(const TClassLimitationDemandeDePresence&) = delete;

  uint32_t MaxDemandesParSeconde = 5;  // requests allowed within one second
  uint32_t DureeSaturation = 10;       // whole seconds during which no request is answered

  // Called once per presence request received; False: the request is not answered. The request
  // that goes over the limit is still answered; the next ones are not until DureeSaturation whole
  // seconds have passed, and the first one after that is answered and starts a new count.
  bool PresenceAutorisee();

  // For each moment kept, oldest first: the short date and the long time, then ";".
  void TexteSaturations(std::string& Texte) const;
  // The HTML table of the moments kept; empty when none.
  void HtmlSaturations(std::string& Texte) const;

  uint32_t Compteur() const { return FCompteur; }
  // The monotonic second being counted; -1 when none.
  int64_t SecondeCourante() const { return FSecondeCourante; }
  bool Sature() const { return FSature; }
  // Wall date and time of the last saturation (of the creation before any).
  TypeDateHeure DebutSaturation() const { return FDebutSaturation; }
  const std::set<TypeDateHeure>& Saturations() const { return FSaturations; }

 private:
  uint32_t FCompteur = 0;
  int64_t FSecondeCourante = -1;
  bool FSature = false;
  TypeDateHeure FDebutSaturation;
  int64_t FInstantSaturation;  // monotonic milliseconds of the last saturation
  std::set<TypeDateHeure> FSaturations;
};

void InitialiserUniteLimitationDemandeDePresence();
void FinaliserUniteLimitationDemandeDePresence();
