/*
 * Gathers the start and end functions of the network and users units in one ordered table, and
 * adds the tables of the lower layers before it for a peer that runs without a base. The position
 * of an entry is its place in the start order, so a new unit goes after those it depends on.
 * Nothing is started here: the functions are only handed to the sequence.
 */
#include "network/UnitesNetwork.h"

#include "containers/UnitesContainers.h"
#include "network/AdresseIp.h"
#include "network/BlackListageClientServeur.h"
#include "network/CommunicationTcpServeur.h"
#include "network/CommunicationUdp.h"
#include "network/FormatsReseau.h"
#include "network/IdentificationReseau.h"
#include "network/InterfacesReseau.h"
#include "network/Interlocuteur.h"
#include "network/LimitationDemandeDePresence.h"
#include "network/OrdreReseau.h"
#include "network/OrdresAutorises.h"
#include "network/ParametreObjetReseau.h"
#include "network/Serialisable.h"
#include "network/TraceProtocole.h"
#include "network/VxServeurDonnees.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/UnitesRuntime.h"
#include "users/BaseUtilisateurs.h"
#include "users/DroitsUtilisateur.h"
#include "users/ParametreSecuriteClientServeur.h"

std::span<const TypeUnite> UnitesNetwork() {
  // The table is static because the span returned only points at it; a local array would be gone
  // once the function returned. Each row gives a name, the start function and the end function.
  // Serialisable stands before OrdreReseau, whose orders are serialisable objects, so its classes
  // are registered by name first.
  static const TypeUnite Unites[] = {
      {"BlackListageClientServeur", InitialiserUniteBlackListageClientServeur,
       FinaliserUniteBlackListageClientServeur},
      {"LimitationDemandeDePresence", InitialiserUniteLimitationDemandeDePresence,
       FinaliserUniteLimitationDemandeDePresence},
      {"TraceProtocole", InitialiserUniteTraceProtocole, FinaliserUniteTraceProtocole},
      {"AdresseIp", InitialiserUniteAdresseIp, FinaliserUniteAdresseIp},
      {"CommunicationUdp", InitialiserUniteCommunicationUdp, FinaliserUniteCommunicationUdp},
      {"CommunicationTcpServeur", InitialiserUniteCommunicationTcpServeur, FinaliserUniteCommunicationTcpServeur},
      {"ParametreSecuriteClientServeur", InitialiserUniteParametreSecuriteClientServeur,
       FinaliserUniteParametreSecuriteClientServeur},
      {"InterfacesReseau", InitialiserUniteInterfacesReseau, FinaliserUniteInterfacesReseau},
      {"FormatsReseau", InitialiserUniteFormatsReseau, FinaliserUniteFormatsReseau},
      {"Serialisable", InitialiserUniteSerialisable, FinaliserUniteSerialisable},
      {"OrdreReseau", InitialiserUniteOrdreReseau, FinaliserUniteOrdreReseau},
      {"IdentificationReseau", InitialiserUniteIdentificationReseau, FinaliserUniteIdentificationReseau},
      {"Interlocuteur", InitialiserUniteInterlocuteur, FinaliserUniteInterlocuteur},
      {"ParametreObjetReseau", InitialiserUniteParametreObjetReseau, FinaliserUniteParametreObjetReseau},
      {"OrdresAutorises", InitialiserUniteOrdresAutorises, FinaliserUniteOrdresAutorises},
      {"BaseUtilisateurs", InitialiserUniteBaseUtilisateurs, FinaliserUniteBaseUtilisateurs},
      {"DroitsUtilisateur", InitialiserUniteDroitsUtilisateur, FinaliserUniteDroitsUtilisateur},
      {"ServeurDonnees", InitialiserUniteServeurDonnees, FinaliserUniteServeurDonnees},
  };
  return Unites;
}

void AjouterUnitesReseauSansBase(TSequenceUnites& Sequence) {
  // The order of these calls is the order of the layers: each one may use those added before it,
  // and the network units come last because they rest on the other three.
  Sequence.Ajouter(UnitesRuntime());
  Sequence.Ajouter(UnitesContainers());
  Sequence.Ajouter(UnitesObjectDB());
  Sequence.Ajouter(UnitesNetwork());
}
