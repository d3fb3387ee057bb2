#include "runtime/Protocole.h"

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "platform/Collation.h"
#include "runtime/Chiffrement.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

namespace {

constexpr char CleCodageParDefaut[] = "0697";
constexpr char CleLoginParDefaut[] = "0386";

// The key itself when it has the 4 characters the prefix needs, else Defaut.
std::string CleUtilisable(std::string_view Cle, std::string_view Defaut) {
  return Cle.size() >= 4 ? std::string(Cle) : std::string(Defaut);
}

}  // namespace

std::string CoderTexte(std::string_view Texte, std::string_view Cle, int32_t LongueurMaximale,
                       TypeDateHeure Horodatage) {
  // The prefix: the key with its first 4 characters replaced by the stamp's first 4 bytes in memory
  // order, followed by the key, XORed under those 4 bytes; its characters 5 to 8.
  uint8_t Octets[8];
  EcrireDoubleLE(Octets, Horodatage);
  std::string P(Cle);
  for (int i = 0; i < 4; ++i) P[i] = static_cast<char>(Octets[i]);
  const std::string W = TEncryption::Crypter(P + std::string(Cle), 4);
  const std::string Prefixe = W.substr(4, 4);

  // The filler: the stamp's whole days, today's, the stamp's three times, today's; both are the
  // same day, taken from one reading of the clock.
  const std::string Jours = std::to_string(JourDeDate(Horodatage));
  const std::string Remplissage = Jours + Jours + Jours + Jours + Jours + Jours;
  std::string X = Prefixe + std::string(Texte) + '\0';
  const size_t Longueur = static_cast<size_t>(LongueurMaximale) + 4;
  // Once is enough but for the shortest texts of the longest holders; the code keeps its length.
  while (X.size() < Longueur) X += Remplissage;
  X.resize(Longueur);
  return TEncryption::Crypter(X, 4);
}

std::string DecoderTexte(std::string_view Code) {
  if (Code.empty()) return {};
  const std::string X = TEncryption::Crypter(Code, 4);
  if (X.size() <= 4) return {};
  const size_t Fin = X.find('\0', 4);
  return X.substr(4, Fin == std::string::npos ? std::string::npos : Fin - 4);
}

std::string TCustomCodage::CleParDefaut() const {
  return CleUtilisable(LireCleChiffrement("Cle Codage", CleCodageParDefaut), CleCodageParDefaut);
}

std::string TCustomCodage::Coder(std::string_view Texte, std::string_view Cle) const {
  const std::string Utilisee = Cle.size() >= 4 ? std::string(Cle) : CleParDefaut();
  return CoderTexte(Texte, Utilisee, LongueurMaximale(), Maintenant());
}

void TCustomCodage::Ecrire(IFormatter& Formatter, const TClasse*) {
  Formatter.EcrireCardinal(static_cast<uint32_t>(FCode.size()));
  if (!FCode.empty()) Formatter.EcrireBloc(FCode.data(), static_cast<int32_t>(FCode.size()));
}

void TCustomCodage::Lire(IFormatter& Formatter, const TClasse*) {
  uint32_t Longueur = 0;
  if (Formatter.LireCardinal(Longueur) != 4) throw EErreurLectureFlux("Erreur de lecture du flux");
  std::string Code;
  if (Longueur != 0) {
    // The length comes from a file or a peer: checked against what the stream holds before use.
    if (Longueur > INT32_MAX || Longueur > static_cast<uint64_t>(Formatter.Restant()))
      throw EErreurLectureFlux("Erreur de lecture du flux : code plus long que le flux");
    Code.resize(Longueur);
    if (Formatter.LireBloc(Code.data(), static_cast<int32_t>(Longueur)) != static_cast<int32_t>(Longueur))
      throw EErreurLectureFlux("Erreur de lecture du flux");
  }
  FCode = std::move(Code);
}

int8_t TCustomCodage::CompareTo(const TObjetInterfacable* Autre, TypeParametreComparaison) const {
  const auto* Codage = dynamic_cast<const TCustomCodage*>(Autre);
  if (Codage == nullptr) {
    if (std::less<const TObjetInterfacable*>()(this, Autre)) return -1;
    return std::less<const TObjetInterfacable*>()(Autre, this) ? 1 : 0;
  }
  const std::string A = GetTexte(), B = Codage->GetTexte();
  return static_cast<int8_t>(
      plateforme::ComparerChaines1252AvecCasse(reinterpret_cast<const uint8_t*>(A.data()), A.size(),
                                               reinterpret_cast<const uint8_t*>(B.data()), B.size()));
}

std::string TCustomCodage::ChaineDepuisTampon(std::span<const uint8_t> Champ, int32_t N) {
  if (N < 0 || Champ.size() < static_cast<size_t>(N) + 1)
    throw std::invalid_argument("champ plus court que la longueur demand\xE9" "e");
  std::string Chaine(reinterpret_cast<const char*>(Champ.data()), static_cast<size_t>(N) + 1);
  Chaine += '\0';
  return Chaine;
}

std::string TLogin::CleParDefaut() const {
  return CleUtilisable(LireCleChiffrement("Cle Login", CleLoginParDefaut), CleLoginParDefaut);
}

void InitialiserUniteProtocole() {
  TracerModule("Initialisation du module Protocole.");
  EnregistrerClasseSerialisable<TCustomCodage>();
  EnregistrerClasseSerialisable<TMotDePasse>();
  EnregistrerClasseSerialisable<TLogin>();
}

void FinaliserUniteProtocole() {
  TracerModule("Finalisation du module Protocole.");
}
