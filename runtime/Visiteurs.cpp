/*
 * Implements the visitors' treatment of one instance; each answers 0, so none of them stops a
 * walk, and results build up in the visitor itself.
 */
#include "runtime/Visiteurs.h"

int32_t TCustomTraiterInstance::Traiter(TObjetInterfacable*) {
  return 0;
}

// A null instance is counted too.
int32_t TCompterInstances::Traiter(TObjetInterfacable*) {
  ++FNombre;
  return 0;
}

int32_t TSupprimerInstances::Traiter(TObjetInterfacable* Instance) {
  delete Instance;
  return 0;
}

int32_t TTracerInstance::Traiter(TObjetInterfacable* Instance) {
  const ITracable* Tracable = Interroger<const ITracable>(Instance);
  if (!Tracable) return 0;
  if (FEnDescription) {
    if (!FTexte.empty()) FTexte += "\r\n";
    FTexte += Tracable->Decrire();
  } else {
    FTexte += Tracable->Tracer(FComplet, FTraceur);
  }
  return 0;
}
