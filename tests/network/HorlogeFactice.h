// A clock that moves only when the test moves it, installed for the life of the object.
#pragma once

#include <cstdint>

#include "network/Horloge.h"
#include "runtime/DateHeure.h"

class THorlogeFactice final : public IHorlogeReseau {
 public:
  // Starts at the given wall time; the monotonic clock starts far from 0, as a machine's does.
  explicit THorlogeFactice(TypeDateHeure Debut) : FDebut(Debut), FAvant(DefinirHorlogeReseau(this)) {}
  THorlogeFactice(const THorlogeFactice&) = delete;
  THorlogeFactice& operator=(const THorlogeFactice&) = delete;
  ~THorlogeFactice() override { DefinirHorlogeReseau(FAvant); }

  int64_t MillisecondesMonotones() override { return OrigineMonotone + FEcoulees; }
  TypeDateHeure DateHeureCourante() override { return FDebut + static_cast<double>(FEcoulees) / 86400000.0; }

  // Both clocks move forward together.
  void Avancer(int64_t Millisecondes) { FEcoulees += Millisecondes; }
  void AvancerSecondes(int64_t Secondes) { Avancer(Secondes * 1000); }

 private:
  static constexpr int64_t OrigineMonotone = 987654000;  // the start of a second
  TypeDateHeure FDebut;
  int64_t FEcoulees = 0;
  IHorlogeReseau* FAvant;
};
