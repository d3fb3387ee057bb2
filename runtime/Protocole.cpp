#include "runtime/Protocole.h"

#include <stdexcept>

#include "runtime/Chiffrement.h"
#include "runtime/Octets.h"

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

std::string TCustomCodage::ChaineDepuisTampon(std::span<const uint8_t> Champ, int32_t N) {
  if (N < 0 || Champ.size() < static_cast<size_t>(N) + 1)
    throw std::invalid_argument("field shorter than the length asked");
  std::string Chaine(reinterpret_cast<const char*>(Champ.data()), static_cast<size_t>(N) + 1);
  Chaine += '\0';
  return Chaine;
}

std::string TLogin::CleParDefaut() const {
  return CleUtilisable(LireCleChiffrement("Cle Login", CleLoginParDefaut), CleLoginParDefaut);
}
