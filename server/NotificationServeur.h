// What the server tells the service manager (platform/NotificationSysteme.h): its state in words at
// each change, that it is ready once the data server first serves, that it stops, and that it is
// alive, at half the watchdog interval the manager asked for. Nothing is sent when the program was
// not started by a service manager.
#pragma once

#include <memory>
#include <string_view>

#include "platform/Boucle.h"

// "STATUS=" and the state's phrase (UTF-8), which the manager shows to the operator; nothing while
// a TEtatsServeurTus lives.
void NotifierEtatServeur(std::string_view Phrase);
// While one lives, the state phrases are kept from the manager: a main object made for a picture (the
// console's gallery) is no state of the program's.
class TEtatsServeurTus {
 public:
  TEtatsServeurTus();
  ~TEtatsServeurTus();
  TEtatsServeurTus(const TEtatsServeurTus&) = delete;
  TEtatsServeurTus& operator=(const TEtatsServeurTus&) = delete;
};
// "READY=1", the first time only.
void NotifierServeurPret();
// "STOPPING=1", the first time only.
void NotifierArretServeur();
// Forgets that READY and STOPPING were sent (a new application object in the same process).
void OublierNotificationsServeur();

// A timer of Boucle sending "WATCHDOG=1" at half the manager's watchdog interval; null when the
// manager asked for none.
std::unique_ptr<plateforme::IMinuterie> ArmerSurveillanceServeur(plateforme::IBoucle& Boucle);
