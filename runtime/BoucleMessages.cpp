#include "runtime/BoucleMessages.h"

#include "runtime/Services.h"

void TCustomBoucleMessages::BoucleDeMessages() {
  try {
    while (!Terminee()) {
      TServicesApplication::ExecuterTousServices();
      TraiterMessage();
    }
  } catch (...) {
    // No service steps once the loop is gone, however it went.
    TServicesApplication::DesactiverTousServices();
    throw;
  }
  TServicesApplication::DesactiverTousServices();
}
