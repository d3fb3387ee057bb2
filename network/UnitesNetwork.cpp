#include "network/UnitesNetwork.h"

#include "network/BlackListageClientServeur.h"
#include "network/LimitationDemandeDePresence.h"
#include "network/TraceProtocole.h"
#include "users/ParametreSecuriteClientServeur.h"

std::span<const TypeUnite> UnitesNetwork() {
  static const TypeUnite Unites[] = {
      {"BlackListageClientServeur", InitialiserUniteBlackListageClientServeur,
       FinaliserUniteBlackListageClientServeur},
      {"LimitationDemandeDePresence", InitialiserUniteLimitationDemandeDePresence,
       FinaliserUniteLimitationDemandeDePresence},
      {"TraceProtocole", InitialiserUniteTraceProtocole, FinaliserUniteTraceProtocole},
      {"ParametreSecuriteClientServeur", InitialiserUniteParametreSecuriteClientServeur,
       FinaliserUniteParametreSecuriteClientServeur},
  };
  return Unites;
}
