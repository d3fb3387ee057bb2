/*
 * Keeps a run of failures per user code, upper-cased as the map key, and turns its length into a
 * wait measured from the last failure. A caller asks SecondesRestantes before checking a password,
 * then reports the outcome through Echec or Succes.
 */
#include "users/EchecsMotDePasse.h"

#include <algorithm>
#include <utility>

#include "users/BaseUtilisateurs.h"

std::chrono::steady_clock::time_point TEchecsMotDePasse::Maintenant() const {
  return FHorloge ? FHorloge() : std::chrono::steady_clock::now();
}

TEchecsMotDePasse::TypeHorloge TEchecsMotDePasse::DefinirHorloge(TypeHorloge Horloge) {
  return std::exchange(FHorloge, std::move(Horloge));
}

int32_t TEchecsMotDePasse::Echecs(std::string_view Code) const {
  const auto I = FEchecs.find(Majuscules1252(Code));
  return I == FEchecs.end() ? 0 : I->second.Nombre;
}

int64_t TEchecsMotDePasse::SecondesRestantes(std::string_view Code) const {
  const auto I = FEchecs.find(Majuscules1252(Code));
  if (I == FEchecs.end() || I->second.Nombre == 0) return 0;
  // The exponent stops at 9 because 2^9 = 512 already exceeds the 300 second ceiling, which also
  // keeps the shift small for long runs. Four failures give 8 seconds, nine give 256, ten or more
  // give 300.
  const int32_t Puissance = std::min(I->second.Nombre - 1, 9);
  const int64_t Delai = std::min<int64_t>(int64_t{1} << Puissance, DelaiMaximalSecondes);
  const auto Fin = I->second.Dernier + std::chrono::seconds(Delai);
  const auto Reste = Fin - Maintenant();
  if (Reste <= std::chrono::steady_clock::duration::zero()) return 0;
  return std::chrono::ceil<std::chrono::seconds>(Reste).count();
}

void TEchecsMotDePasse::Echec(std::string_view Code) {
  TypeEchecs& E = FEchecs[Majuscules1252(Code)];
  // The count stops at 1000 so it cannot overflow; the time below still moves, so the wait
  // restarts.
  if (E.Nombre < 1000) ++E.Nombre;
  E.Dernier = Maintenant();
}

void TEchecsMotDePasse::Succes(std::string_view Code) {
  const auto I = FEchecs.find(Majuscules1252(Code));
  if (I != FEchecs.end()) FEchecs.erase(I);
}
