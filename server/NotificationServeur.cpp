/*
 * Sends the service manager short state messages. Process-wide flags let the ready and stopping
 * messages through once until they are forgotten, a counter holds back state phrases, and a timer
 * tells the manager the process is alive.
 */
#include "server/NotificationServeur.h"

#include <algorithm>
#include <string>

#include "platform/NotificationSysteme.h"

namespace {

bool PretEnvoye = false;
bool ArretEnvoye = false;
// A count, not a flag, so that with nested objects the silence lasts until the last one is
// destroyed.
int EtatsTus = 0;

}  // namespace

TEtatsServeurTus::TEtatsServeurTus() { ++EtatsTus; }
TEtatsServeurTus::~TEtatsServeurTus() { --EtatsTus; }

void NotifierEtatServeur(std::string_view Phrase) {
  if (EtatsTus > 0) return;
  plateforme::NotifierGestionnaireServices("STATUS=" + std::string(Phrase));
}

void NotifierServeurPret() {
  if (PretEnvoye) return;
  PretEnvoye = true;
  plateforme::NotifierGestionnaireServices("READY=1");
}

void NotifierArretServeur() {
  if (ArretEnvoye) return;
  ArretEnvoye = true;
  plateforme::NotifierGestionnaireServices("STOPPING=1");
}

void OublierNotificationsServeur() {
  PretEnvoye = ArretEnvoye = false;
}

std::unique_ptr<plateforme::IMinuterie> ArmerSurveillanceServeur(plateforme::IBoucle& Boucle) {
  const uint64_t Us = plateforme::IntervalleSurveillanceUs();
  if (Us == 0) return nullptr;
  auto Minuterie = Boucle.CreerMinuterie([] { plateforme::NotifierGestionnaireServices("WATCHDOG=1"); });
  // Microseconds halved and turned into milliseconds: 30000000 gives 15000. Below 2000 the
  // division gives 0, which is raised to 1.
  const uint64_t Ms = std::clamp<uint64_t>(Us / 2000, 1, UINT32_MAX);
  Minuterie->Demarrer(static_cast<uint32_t>(Ms), true);
  return Minuterie;
}
