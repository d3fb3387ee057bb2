#include "network/UnitesNetwork.h"

#include "network/FormatsReseau.h"
#include "network/IdentificationReseau.h"
#include "network/InterfacesReseau.h"
#include "network/OrdreReseau.h"
#include "network/OrdresAutorises.h"
#include "network/ParametreObjetReseau.h"
#include "network/Serialisable.h"

std::span<const TypeUnite> UnitesNetwork() {
  static const TypeUnite Unites[] = {
      {"InterfacesReseau", InitialiserUniteInterfacesReseau, FinaliserUniteInterfacesReseau},
      {"FormatsReseau", InitialiserUniteFormatsReseau, FinaliserUniteFormatsReseau},
      {"Serialisable", InitialiserUniteSerialisable, FinaliserUniteSerialisable},
      {"OrdreReseau", InitialiserUniteOrdreReseau, FinaliserUniteOrdreReseau},
      {"IdentificationReseau", InitialiserUniteIdentificationReseau, FinaliserUniteIdentificationReseau},
      {"ParametreObjetReseau", InitialiserUniteParametreObjetReseau, FinaliserUniteParametreObjetReseau},
      {"OrdresAutorises", InitialiserUniteOrdresAutorises, FinaliserUniteOrdresAutorises},
  };
  return Unites;
}
