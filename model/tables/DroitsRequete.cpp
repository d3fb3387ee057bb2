/*
 * Keeps one borrowed provider pointer and falls back to a static server object when it is null.
 */
#include "model/tables/DroitsRequete.h"

#include <utility>

namespace {

IDroitsRequete* GDroits = nullptr;
TDroitsServeur GDroitsServeur;

}  // namespace

IDroitsRequete* EnregistrerDroitsRequete(IDroitsRequete* Droits) {
  return std::exchange(GDroits, Droits);
}

IDroitsRequete& DroitsRequete() {
  return GDroits ? *GDroits : GDroitsServeur;
}
