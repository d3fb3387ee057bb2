// Arbitrary bytes arriving on a connection, as a hostile peer would send them, cut into frames,
// deciphered, inflated, checked against a registry and dispatched.
//
// The first byte chooses the connection's reception setting (bit 0: enciphered under the key "K")
// and how the rest arrives (bits 1-2: in one, two or three reads); the rest is the stream. Any crash,
// leak, undefined behaviour or large allocation is a finding: the frame layer must answer every input
// with a message, a wait or a scored fault.
#include <cstddef>
#include <cstdint>

#include "containers/UnitesContainers.h"
#include "fuzz/OutilsFuzz.h"
#include "network/BlackListageClientServeur.h"
#include "network/CommunicationIp.h"
#include "network/TraceProtocole.h"
#include "network/UnitesNetwork.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/UnitesRuntime.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers(), UnitesObjectDB(), UnitesNetwork()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  if (Taille < 1) return 0;
  const uint8_t Choix = Donnees[0];
  ++Donnees;
  --Taille;

  TClassBlackListageClientServeur Liste;
  Liste.DefinirCategorie(CategorieEchangeDonnees, 0, 1, 500, 0);
  TCommunicationIp Com;
  Com.DefinirBlackListage(&Liste);
  const auto Traitement = [](const TypeOctetsAdresseSocket&, const TypeAdresseConnexion&, uint32_t,
                             const uint8_t* Octets, size_t n) {
    uint8_t Somme = 0;
    for (size_t i = 0; i < n; ++i) Somme = static_cast<uint8_t>(Somme + Octets[i]);
    return Somme != 0xFF;
  };
  Com.EnregistrerMessage(CM_ENVOYER_MESSAGE, "CM_ENVOYER_MESSAGE", Traitement, 288, 288);
  Com.EnregistrerMessage(CM_DECONNEXION, "CM_DECONNEXION", Traitement, 16, 16);
  Com.EnregistrerMessage(CM_ENVOYER_REQUETE, "CM_ENVOYER_REQUETE", Traitement, -1, 19);

  TypeInfosConnexion Infos;
  if (Choix & 1) Infos = {ModeConnexionChiffre, "K"};
  const auto Socket = AdresseSocketIPv4(0x0A000001, 49300);
  TBufferDynamique Tampon;
  const size_t Lectures = 1 + ((Choix >> 1) & 3) % 3;
  size_t Debut = 0;
  for (size_t i = 1; i <= Lectures; ++i) {
    const size_t Fin = Taille * i / Lectures;
    Tampon.Ajouter(Donnees + Debut, Fin - Debut);
    Com.TraiterTampon(Tampon, Socket, Infos);
    Debut = Fin;
  }
  ViderTraceProtocole();
  return 0;
}
