/*
 * Holds addresses and endpoints as host-order integers and converts them to text, to network order
 * and to a serialised stream. Reading and formatting an address go through the platform layer,
 * while Ecrire and Lire share the byte swap below.
 */
#include "network/AdresseIp.h"

#include <bit>

#include "runtime/Arbres.h"
#include "runtime/Formatage.h"
#include "runtime/Unites.h"

TypeChaineRessource AdresseIp_RS_AdresseInvalide_S{
    "AdresseIp_RS_AdresseInvalide_S",
    "la cha\xEE"
    "ne %s n'est pas une adresse valide"};

namespace {

// A 16- or 32-bit value in network order as this machine holds it in memory.
uint32_t EnOrdreReseau(uint32_t Valeur) {
  // Swapping is its own inverse, so one function serves both directions: on a little-endian
  // machine 0x01020304 becomes 0x04030201, which lies in memory as 01 02 03 04.
  return std::endian::native == std::endian::little ? __builtin_bswap32(Valeur) : Valeur;
}
uint16_t EnOrdreReseau(uint16_t Valeur) {
  return std::endian::native == std::endian::little ? __builtin_bswap16(Valeur) : Valeur;
}

}  // namespace

uint32_t TIPAddress::AdresseReseau() const { return EnOrdreReseau(FAdresse); }

std::string TIPAddress::Texte() const { return plateforme::TexteAdresseIp(FAdresse); }

std::optional<TIPAddress> TIPAddress::CreerAdresseIp(std::string_view Texte) {
  std::string SansEspaces;
  // Spaces are dropped wherever they stand, even between digits, so "1 2" is read as "12"; tabs
  // and other blanks stay.
  for (const char C : Texte)
    if (C != ' ') SansEspaces.push_back(C);
  if (const auto Adresse = plateforme::LireAdresseIp(SansEspaces)) return TIPAddress(*Adresse);
  return std::nullopt;
}

TErreur* TIPAddress::VerifierAdresseIp(std::string_view Texte) {
  if (CreerAdresseIp(Texte)) return nullptr;
  // The message quotes the text as received, spaces included.
  return new TErreur(FormaterTexte(ChargerChaineRessource(AdresseIp_RS_AdresseInvalide_S), {Texte}));
}

std::string TIPEndPoint::Texte() const { return FAdresse.Texte() + ":" + std::to_string(FPort); }

void TIPEndPoint::Ecrire(IFormatter& Formatter, const TClasse*) {
  // The stream takes values little-endian: a value swapped to network order lands in network order.
  Formatter.EcrireCardinal(EnOrdreReseau(FAdresse.Adresse()));
  if (FAdresse.Famille() == plateforme::FamilleIPv4) Formatter.EcrireMot(EnOrdreReseau(FPort));
}

void TIPEndPoint::Lire(IFormatter& Formatter, const TClasse*) {
  uint32_t Adresse = 0;
  uint16_t Port = 0;
  // Both values go to locals first, so a short stream throws before the endpoint has changed.
  if (Formatter.LireCardinal(Adresse) != 4 || Formatter.LireMot(Port) != 2)
    throw EErreurLectureFlux("Erreur de lecture du flux");
  FAdresse = TIPAddress(EnOrdreReseau(Adresse));
  FPort = EnOrdreReseau(Port);
}

void InitialiserUniteAdresseIp() {
  TracerModule("Initialisation du module AdresseIp.");
  static TypeChaineRessource* const Chaines[] = {&AdresseIp_RS_AdresseInvalide_S};
  EnregistrerChainesRessources(Chaines);
  EnregistrerClasseSerialisable<TIPEndPoint>();
}

void FinaliserUniteAdresseIp() { TracerModule("Finalisation du module AdresseIp."); }
