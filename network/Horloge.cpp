#include "network/Horloge.h"

#include <chrono>

namespace {

class THorlogeSysteme final : public IHorlogeReseau {
 public:
  int64_t MillisecondesMonotones() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  TypeDateHeure DateHeureCourante() override { return Maintenant(); }
};

THorlogeSysteme HorlogeSysteme;
IHorlogeReseau* HorlogeInstallee = nullptr;

}  // namespace

IHorlogeReseau& HorlogeReseau() {
  return HorlogeInstallee ? *HorlogeInstallee : HorlogeSysteme;
}

IHorlogeReseau* DefinirHorlogeReseau(IHorlogeReseau* Horloge) {
  IHorlogeReseau* Avant = HorlogeInstallee;
  HorlogeInstallee = Horloge;
  return Avant;
}
