// The console's commands over the service of the served planning: make it, remove it, remove every
// service of the product, and the state of their menu items. They reach the service manager through
// the landed operations, so that with none (always, here: systemd is not asked by the program) the
// items stay hidden, and the menu offers in their place the systemd unit of the planning, behind the
// same checks as the making of a service.
//
// Every command runs with the profiles table positioned on the served planning's row and put back
// after. Main thread only; no window of its own (the messages go through the message seam).
#pragma once

#include <cstdint>
#include <string>

class TFormServeurPrincipalNouveau;

// What the service items' state depends on, read at the window's creation and after each command.
struct TypeEtatServicesMenus {
  bool Disponible = false;   // a service manager can be reached
  int32_t EtatService = 0;   // the state of the application's service, 0 when not installed
  bool ServicesKY = false;   // a service of the product whose display name holds "KY" exists
  bool operator==(const TypeEtatServicesMenus&) const = default;
};
TypeEtatServicesMenus LireEtatServicesMenus();

// The checks before a service (or a unit) is made for the planning served: a base name; the base,
// the backup folder (automatic backups on) and the archive folder (automatic archives on) on a
// local file system, a folder not made yet judged by its nearest existing parent. True when all
// hold; otherwise the refusal is told, with its title, and False.
bool VerifierServicePossible(TFormServeurPrincipalNouveau& Serveur);

// The three commands (the caller refreshes the items after).
// The checks, then the service made behind the wait window; told made when it is then stopped and
// installed, not made otherwise.
void CommandeEnregistrerLeService(TFormServeurPrincipalNouveau& Serveur);
// Refused in service mode; otherwise removed behind the wait window and told by the state the
// service is left in.
void CommandeDesEnregistrerLeService();
// Refused in service mode; otherwise every service of the product whose display name holds "KY"
// removed, each told by its state.
void CommandeDesEnregistrerLesServices();

// The key of the message that tells the state a service is left in after its removal (0: removed).
const char* CleEtatApresSuppression(int32_t Etat);

// The served planning's profile name, empty when none is served or its row is gone.
std::string NomProfilServi();
