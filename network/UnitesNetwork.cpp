#include "network/UnitesNetwork.h"

#include "network/AdresseIp.h"
#include "network/BlackListageClientServeur.h"
#include "network/CommunicationUdp.h"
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
      {"AdresseIp", InitialiserUniteAdresseIp, FinaliserUniteAdresseIp},
      {"CommunicationUdp", InitialiserUniteCommunicationUdp, FinaliserUniteCommunicationUdp},
      {"ParametreSecuriteClientServeur", InitialiserUniteParametreSecuriteClientServeur,
       FinaliserUniteParametreSecuriteClientServeur},
  };
  return Unites;
}
