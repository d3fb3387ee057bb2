#include "network/Horloge.h"

#include <chrono>

#include "platform/Boucle.h"

namespace {

// The process's clocks: the current event loop's where there is one, so that ages and the loop's
// timers run on one time; the system's otherwise.
class THorlogeSysteme final : public IHorlogeReseau {
 public:
  int64_t MillisecondesMonotones() override {
    if (const plateforme::IBoucle* Boucle = plateforme::BoucleCourante())
      return static_cast<int64_t>(Boucle->Millisecondes());
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  TypeDateHeure DateHeureCourante() override {
    if (const plateforme::IBoucle* Boucle = plateforme::BoucleCourante()) return Boucle->DateHeure();
    return Maintenant();
  }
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
