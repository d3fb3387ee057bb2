/*
 * Turns host records into their fixed byte layouts and back, with the two short-string helpers
 * cutting each text to its field. The offsets below are shared by writers and readers, so both
 * sides of a layout change together. The readers choose the layout by size alone, since no byte
 * they read names the record's form.
 */
#include "network/EnvoiHost.h"

#include <algorithm>
#include <cstring>

#include "runtime/Octets.h"

namespace {

constexpr size_t PositionVersionClient = 33;
constexpr size_t PositionNomPoste = 51;
// The full record's name field takes 32 bytes from 51, so the port follows at 83. The older one's
// takes 31, up to 81, and its port is at 84: bytes 82 and 83 are not read.
constexpr size_t PositionPortTcp = 83;
constexpr size_t PositionPortTcpSansVersion = 84;
constexpr size_t PositionVersionServeur = 85;
constexpr size_t PositionProfilServeur = 357;

// These tie the offsets to the field sizes: the version takes 272 bytes, both from 33 to 305 and
// from 85 to 357. Resizing a field without moving what follows stops the build.
static_assert(PositionVersionClient + TailleVersion == TailleEnvoiHostClient);
static_assert(1 + TailleNomEnvoiHostClient + 1 == PositionVersionClient);
static_assert(1 + TailleNomPlanningEnvoiHost == PositionNomPoste);
static_assert(PositionNomPoste + 1 + TailleNomPosteEnvoiHost == PositionPortTcp);
static_assert(PositionVersionServeur + TailleVersion == PositionProfilServeur);
static_assert(PositionProfilServeur + 4 == TailleEnvoiHostServeur);
static_assert(PositionPortTcpSansVersion + 2 <= TailleEnvoiHostServeurSansVersion);

}  // namespace

std::string LireChaineCourte(const uint8_t* Octets, size_t Maximum) {
  // A length byte of 200 in a 31-byte field gives 31. The caller must provide 1 + Maximum readable
  // bytes.
  const size_t Longueur = std::min<size_t>(Octets[0], Maximum);
  return std::string(reinterpret_cast<const char*>(Octets + 1), Longueur);
}

void EcrireChaineCourte(const std::string& Texte, size_t Maximum, uint8_t* Octets) {
  const size_t Longueur = std::min(Texte.size(), Maximum);
  std::memset(Octets, 0, 1 + Maximum);
  // The length fits its byte as long as Maximum is at most 255. The cut counts bytes, so it may
  // split a multi-byte character.
  Octets[0] = static_cast<uint8_t>(Longueur);
  std::memcpy(Octets + 1, Texte.data(), Longueur);
}

void EcrireEnvoiHostClient(const TypeEnvoiHostClient& Hote, uint8_t* Octets) {
  std::memset(Octets, 0, TailleEnvoiHostClient);
  Octets[0] = Hote.GenreProcess;
  EcrireChaineCourte(Hote.Nom, TailleNomEnvoiHostClient, Octets + 1);
  EcrireVersion(Hote.Version, Octets + PositionVersionClient);
}

void EcrireEnvoiHostServeur(const TypeEnvoiHostServeur& Hote, uint8_t* Octets) {
  std::memset(Octets, 0, TailleEnvoiHostServeur);
  EcrireChaineCourte(Hote.NomPlanning, TailleNomPlanningEnvoiHost, Octets);
  EcrireChaineCourte(Hote.NomPoste, TailleNomPosteEnvoiHost, Octets + PositionNomPoste);
  EcrireLE<uint16_t>(Octets + PositionPortTcp, Hote.PortTcp);
  EcrireVersion(Hote.Version, Octets + PositionVersionServeur);
  EcrireLE<int32_t>(Octets + PositionProfilServeur, Hote.IdentProfilServeur);
}

std::optional<TypeEnvoiHostClient> LireEnvoiHostClient(const uint8_t* Octets, size_t Taille) {
  if (Taille != TailleEnvoiHostClient) return std::nullopt;
  TypeEnvoiHostClient Hote;
  Hote.GenreProcess = static_cast<TypeGenreProcess>(Octets[0]);
  Hote.Nom = LireChaineCourte(Octets + 1, TailleNomEnvoiHostClient);
  Hote.Version = LireVersion(Octets + PositionVersionClient);
  return Hote;
}

std::optional<TypeEnvoiHostServeur> LireEnvoiHostServeur(const uint8_t* Octets, size_t Taille) {
  TypeEnvoiHostServeur Hote;
  if (Taille == TailleEnvoiHostServeur) {
    Hote.NomPlanning = LireChaineCourte(Octets, TailleNomPlanningEnvoiHost);
    Hote.NomPoste = LireChaineCourte(Octets + PositionNomPoste, TailleNomPosteEnvoiHost);
    Hote.PortTcp = LireLE<uint16_t>(Octets + PositionPortTcp);
    Hote.Version = LireVersion(Octets + PositionVersionServeur);
    Hote.IdentProfilServeur = LireLE<int32_t>(Octets + PositionProfilServeur);
    return Hote;
  }
  if (Taille == TailleEnvoiHostServeurSansVersion) {
    Hote.NomPlanning = LireChaineCourte(Octets, TailleNomPlanningEnvoiHost);
    Hote.NomPoste = LireChaineCourte(Octets + PositionNomPoste, TailleNomPosteEnvoiHostSansVersion);
    Hote.PortTcp = LireLE<uint16_t>(Octets + PositionPortTcpSansVersion);
    Hote.Version.Majeur = 7;  // every server that sent this record was of version 7.0.0.0
    return Hote;
  }
  return std::nullopt;
}
