// The failures in a row of each user code, and the delay they impose before its next password is
// checked: after the n-th failure, 2^(n-1) seconds (at most `DelaiMaximalSecondes`) from the last
// one. A check asked earlier is to be refused unchecked, which counts nothing; a success clears the
// count. Codes compare upper-cased, as the users base compares them.
//
// A wrong password is a person's slip, not an attack from the address it came from: the console's
// windows slow the guessing of a code this way for the whole run, and so does the stand-in
// controller for every password that reaches it, whatever server relayed it. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class TEchecsMotDePasse {
 public:
  using TypeHorloge = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int64_t DelaiMaximalSecondes = 300;

  // Seconds still to wait before the code may be checked, rounded up; 0 when it may.
  int64_t SecondesRestantes(std::string_view Code) const;
  void Echec(std::string_view Code);
  void Succes(std::string_view Code);
  int32_t Echecs(std::string_view Code) const;
  // The clock (the steady clock when none); answers the previous one. For the tests.
  TypeHorloge DefinirHorloge(TypeHorloge Horloge);
  void Vider() { FEchecs.clear(); }

 private:
  struct TypeEchecs {
    int32_t Nombre = 0;
    std::chrono::steady_clock::time_point Dernier;
  };
  std::chrono::steady_clock::time_point Maintenant() const;
  std::map<std::string, TypeEchecs, std::less<>> FEchecs;
  TypeHorloge FHorloge;
};
