// The payloads of the TCP messages that carry the system's work: requests, network orders, the
// disconnection notice, text messages, the exclusive mode and the block transfer of streams.
//
// Each payload is laid out byte by byte at the offsets peers expect (little-endian integers, texts
// as short strings: a length byte then the maximum number of character bytes, unused bytes zero).
// Writers build the whole payload; readers take a payload whose size the message registry has
// already checked against the bounds of network/CodesMessages.h, and read a short string's length
// byte as at most its maximum, so no reader goes past what it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/CommunicationIp.h"
#include "network/EnvoiHost.h"
#include "runtime/Protocole.h"

// Short strings are read and written by LireChaineCourte and EcrireChaineCourte (network/EnvoiHost.h).

// CM_ENVOYER_REQUETE: 19 + n bytes.
inline constexpr size_t TailleEnteteRequete = 19;
struct TypeRequeteModification {
  uint32_t CodeRequete = 0;
  TypeAdresseConnexion Adresse;  // where the request was sent
  int32_t Valeur = 0;
  std::span<const uint8_t> Donnees;
};
std::vector<uint8_t> EcrireRequeteModification(const TypeRequeteModification& Requete);
// False when the payload is shorter than its header or its data size is not what follows it.
bool LireRequeteModification(std::span<const uint8_t> Octets, TypeRequeteModification& Requete);

// CM_ENVOYER_OrdreReseau: 52 + n bytes; its answer CM_REPONDRE_OrdreReseau: 45 + n bytes.
inline constexpr size_t TailleMaxNomOrdre = 40;
inline constexpr size_t TailleEnteteOrdreReseau = 52;
inline constexpr size_t TailleEnteteReponseOrdre = 45;
struct TypeMessageOrdreReseau {
  TypeAdresseConnexion Adresse;  // destination
  std::string NomOrdre;          // class name, at most 40
  std::span<const uint8_t> Donnees;
};
std::vector<uint8_t> EcrireMessageOrdreReseau(const TypeMessageOrdreReseau& Ordre);
bool LireMessageOrdreReseau(std::span<const uint8_t> Octets, TypeMessageOrdreReseau& Ordre);
std::vector<uint8_t> EcrireReponseOrdreReseau(std::string_view NomOrdre, std::span<const uint8_t> Donnees);
bool LireReponseOrdreReseau(std::span<const uint8_t> Octets, std::string& NomOrdre,
                            std::span<const uint8_t>& Donnees);

// CM_DECONNEXION: 16 bytes.
enum TypeModeDeconnexionApplicatif : uint8_t {
  MDA_Aucun,
  MDA_Silencieux,
  MDA_DeconnexionParAdministrateur,
  MDA_ArretFonctionServeur,
  MDA_VersionsIncompatibles,
  MDA_AdresseIpInterdite,
  MDA_AdresseIpInterditeACeTypeDeClient,
  MDA_AdresseIpBlacklistee,
};
inline constexpr size_t TailleDeconnexion = 16;
struct TypeDeconnexion {
  uint8_t Cause = MDA_Aucun;  // a TypeModeDeconnexionApplicatif, as the peer sent it
  double Parametre = 0;       // a date-time; the refusal duration for MDA_AdresseIpBlacklistee
};
void EcrireDeconnexion(const TypeDeconnexion& Deconnexion, uint8_t (&Octets)[TailleDeconnexion]);
TypeDeconnexion LireDeconnexion(const uint8_t* Octets);
// A refusal of the peer's address in words, for the people who meet it ("address refused by the
// server's black list for 57 s"); empty for a mode that refuses no address. Duree is the refusal's
// duration as a date-time (days), as CM_DECONNEXION carries it; out of range, it is not told.
std::string TexteRefusAdresse(uint8_t Mode, double Duree);

// CM_ENVOYER_MESSAGE (TypeMessageStr): 288 bytes.
inline constexpr size_t TailleMessageStr = 288;
inline constexpr size_t TailleMaxTexteMessage = 255;
struct TypeMessageStr {
  uint8_t Genre = 0;
  double DateEnvoi = 0;
  std::string Texte;  // at most 255
  int32_t Valeur = 0;
};
void EcrireMessageStr(const TypeMessageStr& Message, uint8_t (&Octets)[TailleMessageStr]);
TypeMessageStr LireMessageStr(const uint8_t* Octets);

// CM_MODE_EXCLUSIF_MODIFIE: 212 bytes; CM_VERROU_MODE_EXCLUSIF_MODIFIE: 2 bytes.
inline constexpr size_t TailleModeExclusifModifie = 212;
inline constexpr size_t TailleVerrouModeExclusifModifie = 2;
inline constexpr size_t TailleMaxInfosDemandeur = 200;
struct TypeModeExclusifModifie {
  TypeGenreProcess Genre = GP_Serveur;
  bool Valeur = false;
  bool ValiderModeExclusif = false;
  uint8_t ActionExclusive = 0;
  int32_t IdentDemandeur = 0;
  std::string InfosDemandeur;  // at most 200
};
void EcrireModeExclusifModifie(const TypeModeExclusifModifie& Mode,
                               uint8_t (&Octets)[TailleModeExclusifModifie]);
TypeModeExclusifModifie LireModeExclusifModifie(const uint8_t* Octets);

// Stream transfer (TransfertStream).
enum TypeGenreStream : uint8_t { StreamBase, StreamInfosUtilisateur };
inline constexpr size_t TailleBlocStream = 4096;
inline constexpr size_t TailleDemanderStream = 1;
inline constexpr size_t TailleStreamPret = 8;
inline constexpr size_t TailleStreamRefuse = 8;
inline constexpr size_t TailleDemanderStreamSuivant = 12;
inline constexpr size_t TailleEnvoyerStream = 4108;
inline constexpr size_t TailleStreamBienRecu = 1;
// Kind, then (CM_STREAM_PRET) the total at 4, or (CM_DEMANDER_STREAM_SUIVANT) the position at 4 and
// the count at 8, or (CM_ENVOYER_STREAM) the count at 4 and the block at 8.
struct TypeTransfertStream {
  uint8_t Genre = StreamBase;  // as the peer sent it
  uint32_t Total = 0;          // CM_STREAM_PRET
  uint32_t Position = 0;       // CM_DEMANDER_STREAM_SUIVANT
  uint32_t Nombre = 0;         // CM_DEMANDER_STREAM_SUIVANT, CM_ENVOYER_STREAM (as sent: unchecked)
  std::span<const uint8_t> Bloc;  // CM_ENVOYER_STREAM: the 4096 bytes of the block
};
// The payload of a stream message of that code (one of the six), zeros where unused.
std::vector<uint8_t> EcrireTransfertStream(uint32_t Code, const TypeTransfertStream& Transfert);
// Reads a payload of the size of its code; False for another size or code.
bool LireTransfertStream(uint32_t Code, std::span<const uint8_t> Octets, TypeTransfertStream& Transfert);
