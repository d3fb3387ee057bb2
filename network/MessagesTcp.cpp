/*
 * Converts TCP payloads between structures and bytes at fixed offsets. Writers start from a zeroed
 * buffer, so padding and unset fields go out as zero. Readers that take a span check its size and
 * return false without touching their output; readers that take a bare pointer rely on the caller
 * for a full-size payload. Data and blocks read are views into the received buffer, which must
 * outlive them, whereas texts are copied.
 */
#include "network/MessagesTcp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "objectdb/localisation/Traduction.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Formatage.h"
#include "runtime/Octets.h"

// Each layout is the sum of its fields: a field moved or resized breaks the build, not a peer.
static_assert(TailleEnteteRequete == 2 + 4 + TailleAdresseConnexion + 4 + 4);
static_assert(TailleEnteteOrdreReseau == 2 + TailleAdresseConnexion + (1 + TailleMaxNomOrdre) + 4);
static_assert(TailleEnteteReponseOrdre == (1 + TailleMaxNomOrdre) + 4);
static_assert(TailleDeconnexion == 1 + 7 + 8);
static_assert(TailleMessageStr == 1 + 15 + 8 + (1 + TailleMaxTexteMessage) + 4 + 4);
static_assert(TailleModeExclusifModifie == 1 + 1 + 1 + 1 + 4 + (1 + TailleMaxInfosDemandeur) + 3);
static_assert(TailleVerrouModeExclusifModifie == 1 + 1);
static_assert(TailleStreamPret == 1 + 3 + 4);
static_assert(TailleDemanderStreamSuivant == 1 + 3 + 4 + 4);
// The 4 bytes after the block are written as zero and skipped by the reader.
static_assert(TailleEnvoyerStream == 1 + 3 + 4 + TailleBlocStream + 4);

std::vector<uint8_t> EcrireRequeteModification(const TypeRequeteModification& Requete) {
  std::vector<uint8_t> Octets(TailleEnteteRequete + Requete.Donnees.size(), 0);
  EcrireLE<uint32_t>(&Octets[2], Requete.CodeRequete);
  EcrireAdresseConnexion(Requete.Adresse, &Octets[6]);
  EcrireLE<int32_t>(&Octets[11], Requete.Valeur);
  EcrireLE<uint32_t>(&Octets[15], static_cast<uint32_t>(Requete.Donnees.size()));
  // Without data the buffer ends at 19, so Octets[19] would already be out of range.
  if (!Requete.Donnees.empty()) std::memcpy(&Octets[19], Requete.Donnees.data(), Requete.Donnees.size());
  return Octets;
}

bool LireRequeteModification(std::span<const uint8_t> Octets, TypeRequeteModification& Requete) {
  if (Octets.size() < TailleEnteteRequete) return false;
  const uint32_t Taille = LireLE<uint32_t>(&Octets[15]);
  // The size test above keeps this subtraction from wrapping round. A 24-byte payload must
  // announce exactly 5 data bytes; a shorter or longer tail is refused.
  if (Taille != Octets.size() - TailleEnteteRequete) return false;
  Requete.CodeRequete = LireLE<uint32_t>(&Octets[2]);
  Requete.Adresse = LireAdresseConnexion(&Octets[6]);
  Requete.Valeur = LireLE<int32_t>(&Octets[11]);
  Requete.Donnees = Octets.subspan(TailleEnteteRequete);
  return true;
}

// The name takes 41 bytes from offset 7, its length byte and 40 characters, which puts the data
// size at 48 and the data at 52.
std::vector<uint8_t> EcrireMessageOrdreReseau(const TypeMessageOrdreReseau& Ordre) {
  std::vector<uint8_t> Octets(TailleEnteteOrdreReseau + Ordre.Donnees.size(), 0);
  EcrireAdresseConnexion(Ordre.Adresse, &Octets[2]);
  EcrireChaineCourte(std::string(Ordre.NomOrdre), TailleMaxNomOrdre, &Octets[7]);
  EcrireLE<uint32_t>(&Octets[48], static_cast<uint32_t>(Ordre.Donnees.size()));
  if (!Ordre.Donnees.empty()) std::memcpy(&Octets[52], Ordre.Donnees.data(), Ordre.Donnees.size());
  return Octets;
}

bool LireMessageOrdreReseau(std::span<const uint8_t> Octets, TypeMessageOrdreReseau& Ordre) {
  if (Octets.size() < TailleEnteteOrdreReseau) return false;
  if (LireLE<uint32_t>(&Octets[48]) != Octets.size() - TailleEnteteOrdreReseau) return false;
  Ordre.Adresse = LireAdresseConnexion(&Octets[2]);
  Ordre.NomOrdre = LireChaineCourte(&Octets[7], TailleMaxNomOrdre);
  Ordre.Donnees = Octets.subspan(TailleEnteteOrdreReseau);
  return true;
}

// The answer carries no address: the name starts at 0, the data size is at 41 and the data at 45.
std::vector<uint8_t> EcrireReponseOrdreReseau(std::string_view NomOrdre, std::span<const uint8_t> Donnees) {
  std::vector<uint8_t> Octets(TailleEnteteReponseOrdre + Donnees.size(), 0);
  EcrireChaineCourte(std::string(NomOrdre), TailleMaxNomOrdre, &Octets[0]);
  EcrireLE<uint32_t>(&Octets[41], static_cast<uint32_t>(Donnees.size()));
  if (!Donnees.empty()) std::memcpy(&Octets[45], Donnees.data(), Donnees.size());
  return Octets;
}

bool LireReponseOrdreReseau(std::span<const uint8_t> Octets, std::string& NomOrdre,
                            std::span<const uint8_t>& Donnees) {
  if (Octets.size() < TailleEnteteReponseOrdre) return false;
  if (LireLE<uint32_t>(&Octets[41]) != Octets.size() - TailleEnteteReponseOrdre) return false;
  NomOrdre = LireChaineCourte(&Octets[0], TailleMaxNomOrdre);
  Donnees = Octets.subspan(TailleEnteteReponseOrdre);
  return true;
}

void EcrireDeconnexion(const TypeDeconnexion& Deconnexion, uint8_t (&Octets)[TailleDeconnexion]) {
  std::memset(Octets, 0, sizeof Octets);
  Octets[0] = Deconnexion.Cause;
  EcrireDoubleLE(&Octets[8], Deconnexion.Parametre);
}

// Cause keeps the raw byte, so a value outside the enumeration reaches the caller unchanged.
TypeDeconnexion LireDeconnexion(const uint8_t* Octets) {
  return {Octets[0], LireDoubleLE(&Octets[8])};
}

std::string TexteRefusAdresse(uint8_t Mode, double Duree) {
  switch (Mode) {
    case MDA_AdresseIpInterdite:
      return TraduireCle(CLE("MessagesTcpAdresseInterdite"));
    case MDA_AdresseIpInterditeACeTypeDeClient:
      return TraduireCle(CLE("MessagesTcpAdresseInterditeACeProgramme"));
    case MDA_AdresseIpBlacklistee: {
      // A peer's figure: a day at most is told, anything else (negative, not a number) is not.
      const double Secondes = Duree * 86400.0;
      // Half a second is the least that lround turns into 1, so the text never announces 0
      // seconds. A duration of 57/86400 of a day gives 57; a NaN fails the comparisons and gets
      // the text without a duration.
      if (Secondes >= 0.5 && Secondes <= 86400.0)
        return FormaterTexte(TraduireCle(CLE("MessagesTcpAdresseBlacklisteePendant")), {std::lround(Secondes)});
      return TraduireCle(CLE("MessagesTcpAdresseBlacklistee"));
    }
    default:
      return {};
  }
}

// Genre is followed by 15 unused bytes; the text field runs from 24 to 279, a length byte and 255
// characters, so Valeur falls at 280.
void EcrireMessageStr(const TypeMessageStr& Message, uint8_t (&Octets)[TailleMessageStr]) {
  std::memset(Octets, 0, sizeof Octets);
  Octets[0] = Message.Genre;
  EcrireDoubleLE(&Octets[16], Message.DateEnvoi);
  EcrireChaineCourte(std::string(Message.Texte), TailleMaxTexteMessage, &Octets[24]);
  EcrireLE<int32_t>(&Octets[280], Message.Valeur);
}

TypeMessageStr LireMessageStr(const uint8_t* Octets) {
  TypeMessageStr Message;
  Message.Genre = Octets[0];
  Message.DateEnvoi = LireDoubleLE(&Octets[16]);
  Message.Texte = LireChaineCourte(&Octets[24], TailleMaxTexteMessage);
  Message.Valeur = LireLE<int32_t>(&Octets[280]);
  return Message;
}

// Booleans are written as exactly 0 or 1, while the reader takes any non-zero byte as true. The
// text field covers 8 to 208 and the last 3 bytes stay zero.
void EcrireModeExclusifModifie(const TypeModeExclusifModifie& Mode,
                               uint8_t (&Octets)[TailleModeExclusifModifie]) {
  std::memset(Octets, 0, sizeof Octets);
  Octets[0] = Mode.Genre;
  Octets[1] = Mode.Valeur ? 1 : 0;
  Octets[2] = Mode.ValiderModeExclusif ? 1 : 0;
  Octets[3] = Mode.ActionExclusive;
  EcrireLE<int32_t>(&Octets[4], Mode.IdentDemandeur);
  EcrireChaineCourte(std::string(Mode.InfosDemandeur), TailleMaxInfosDemandeur, &Octets[8]);
}

TypeModeExclusifModifie LireModeExclusifModifie(const uint8_t* Octets) {
  TypeModeExclusifModifie Mode;
  Mode.Genre = static_cast<TypeGenreProcess>(Octets[0]);
  Mode.Valeur = Octets[1] != 0;
  Mode.ValiderModeExclusif = Octets[2] != 0;
  Mode.ActionExclusive = Octets[3];
  Mode.IdentDemandeur = LireLE<int32_t>(&Octets[4]);
  Mode.InfosDemandeur = LireChaineCourte(&Octets[8], TailleMaxInfosDemandeur);
  return Mode;
}

namespace {

// One table serves both directions, so the writer and the reader cannot disagree on a size. 0
// means that the code is not a stream message.
size_t TailleTransfert(uint32_t Code) {
  switch (Code) {
    case CM_DEMANDER_STREAM: return TailleDemanderStream;
    case CM_STREAM_PRET: return TailleStreamPret;
    case CM_STREAM_REFUSE: return TailleStreamRefuse;
    case CM_DEMANDER_STREAM_SUIVANT: return TailleDemanderStreamSuivant;
    case CM_ENVOYER_STREAM: return TailleEnvoyerStream;
    case CM_STREAM_BIEN_RECU: return TailleStreamBienRecu;
    default: return 0;
  }
}

}  // namespace

std::vector<uint8_t> EcrireTransfertStream(uint32_t Code, const TypeTransfertStream& Transfert) {
  std::vector<uint8_t> Octets(TailleTransfert(Code), 0);
  // An unknown code gives an empty payload; without this return, writing the kind would go past
  // the end.
  if (Octets.empty()) return Octets;
  Octets[0] = Transfert.Genre;
  switch (Code) {
    case CM_STREAM_PRET:
      EcrireLE<uint32_t>(&Octets[4], Transfert.Total);
      break;
    case CM_DEMANDER_STREAM_SUIVANT:
      EcrireLE<uint32_t>(&Octets[4], Transfert.Position);
      EcrireLE<uint32_t>(&Octets[8], Transfert.Nombre);
      break;
    case CM_ENVOYER_STREAM: {
      // The count sent is the number of bytes really copied: asking for 5000 with a block of 4500
      // sends 4096, and asking for 100 of them sends 100 followed by zeros.
      const size_t Nombre = std::min({static_cast<size_t>(Transfert.Nombre), Transfert.Bloc.size(), TailleBlocStream});
      EcrireLE<uint32_t>(&Octets[4], static_cast<uint32_t>(Nombre));
      if (Nombre) std::memcpy(&Octets[8], Transfert.Bloc.data(), Nombre);
      break;
    }
    default:
      break;
  }
  return Octets;
}

bool LireTransfertStream(uint32_t Code, std::span<const uint8_t> Octets, TypeTransfertStream& Transfert) {
  const size_t Taille = TailleTransfert(Code);
  // The exact size is what lets the fixed offsets below be read without further checks.
  if (Taille == 0 || Octets.size() != Taille) return false;
  // Clears what an earlier message left, so fields that this code does not carry hold their
  // defaults.
  Transfert = {};
  Transfert.Genre = Octets[0];
  switch (Code) {
    case CM_STREAM_PRET:
      Transfert.Total = LireLE<uint32_t>(&Octets[4]);
      break;
    case CM_DEMANDER_STREAM_SUIVANT:
      Transfert.Position = LireLE<uint32_t>(&Octets[4]);
      Transfert.Nombre = LireLE<uint32_t>(&Octets[8]);
      break;
    case CM_ENVOYER_STREAM:
      Transfert.Nombre = LireLE<uint32_t>(&Octets[4]);
      // The view covers all 4096 bytes, including the zeros after a short block. Nombre is the
      // peer's figure and may exceed that, so it has to be compared with the block's size before
      // it serves as a length.
      Transfert.Bloc = Octets.subspan(8, TailleBlocStream);
      break;
    default:
      break;
  }
  return true;
}
