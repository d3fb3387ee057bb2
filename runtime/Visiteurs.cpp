#include "runtime/Visiteurs.h"

int32_t TCustomTraiterInstance::Traiter(TObjetInterfacable*) {
  return 0;
}

int32_t TCompterInstances::Traiter(TObjetInterfacable*) {
  ++FNombre;
  return 0;
}

int32_t TSupprimerInstances::Traiter(TObjetInterfacable* Instance) {
  delete Instance;
  return 0;
}
