#include "network/UnitesNetwork.h"

#include "network/BlackListageClientServeur.h"
#include "network/LimitationDemandeDePresence.h"
#include "users/ParametreSecuriteClientServeur.h"

std::span<const TypeUnite> UnitesNetwork() {
  static const TypeUnite Unites[] = {
      {"BlackListageClientServeur", InitialiserUniteBlackListageClientServeur,
       FinaliserUniteBlackListageClientServeur},
      {"LimitationDemandeDePresence", InitialiserUniteLimitationDemandeDePresence,
       FinaliserUniteLimitationDemandeDePresence},
      {"ParametreSecuriteClientServeur", InitialiserUniteParametreSecuriteClientServeur,
       FinaliserUniteParametreSecuriteClientServeur},
  };
  return Unites;
}
