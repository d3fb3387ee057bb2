#include "platform/PileAppels.h"

#include <pthread.h>
#include <unwind.h>

#include <algorithm>
#include <new>

namespace plateforme {

namespace {

// One frame as the unwinder shows it. Its context's frame address is that of the routine it called
// (the unwinder computes a frame's address while stepping out of it): the caller's stack pointer
// just before the call. A call's frame is therefore the stack between its own context's address and
// the next context's.
struct TCadreBrut {
  uintptr_t Ip;
  bool AvantInstruction;
  uintptr_t Cfa;
};

struct TEtatCapture {
  std::vector<TCadreBrut> Cadres;
  bool Epuise = false;  // memory ran out: nothing may be thrown across the unwinder
};

_Unwind_Reason_Code SurCadre(struct _Unwind_Context* Contexte, void* Donnees) {
  TEtatCapture& Etat = *static_cast<TEtatCapture*>(Donnees);
  int AvantInstruction = 0;
  const uintptr_t Ip = _Unwind_GetIPInfo(Contexte, &AvantInstruction);
  if (Ip == 0) return _URC_END_OF_STACK;
  try {
    Etat.Cadres.push_back({Ip, AvantInstruction != 0, _Unwind_GetCFA(Contexte)});
  } catch (const std::bad_alloc&) {
    Etat.Epuise = true;
    return _URC_NORMAL_STOP;
  }
  return _URC_NO_REASON;
}

// Reads stack bytes of frames that the sanitizers poison (their red zones): a plain byte loop that
// neither they nor memcpy's interceptor check.
__attribute__((no_sanitize("address"), noinline)) void CopierPile(uintptr_t Debut, size_t Taille,
                                                                   uint8_t* Destination) {
  const volatile uint8_t* Source = reinterpret_cast<const volatile uint8_t*>(Debut);
  for (size_t i = 0; i < Taille; ++i) Destination[i] = Source[i];
}

// The copy of the frame [Bas, Haut): inside the thread's stack only, its highest TailleMaxCadre bytes.
void Copier(const TZonePile& Pile, uintptr_t Bas, uintptr_t Haut, TCadreAppel& Cadre) {
  if (!(Pile.Bas < Pile.Haut && Pile.Bas <= Bas && Bas < Haut && Haut <= Pile.Haut)) return;
  Cadre.Debut = std::max(Bas, Haut - std::min<uintptr_t>(Haut - Bas, TailleMaxCadre));
  Cadre.Octets.resize(Haut - Cadre.Debut);
  CopierPile(Cadre.Debut, Cadre.Octets.size(), Cadre.Octets.data());
}

}  // namespace

TZonePile ZonePileCourante() {
  TZonePile Zone;
  pthread_attr_t Attributs;
  if (pthread_getattr_np(pthread_self(), &Attributs) != 0) return Zone;
  void* Adresse = nullptr;
  size_t Taille = 0;
  if (pthread_attr_getstack(&Attributs, &Adresse, &Taille) == 0 && Adresse) {
    Zone.Bas = reinterpret_cast<uintptr_t>(Adresse);
    Zone.Haut = Zone.Bas + Taille;
  }
  pthread_attr_destroy(&Attributs);
  return Zone;
}

__attribute__((noinline)) std::vector<TCadreAppel> CapturerPile(size_t Sauter) {
  TEtatCapture Etat;
  _Unwind_Backtrace(SurCadre, &Etat);
  // Keeps this routine's frame alive until the walk is over (no tail call).
  __asm__ volatile("" ::: "memory");
  if (Etat.Epuise) throw std::bad_alloc();
  // The first context is this routine's own.
  const TZonePile Pile = ZonePileCourante();
  std::vector<TCadreAppel> Cadres;
  for (size_t i = 1 + Sauter; i < Etat.Cadres.size(); ++i) {
    const TCadreBrut& Brut = Etat.Cadres[i];
    TCadreAppel Cadre;
    Cadre.Adresse = Brut.AvantInstruction ? Brut.Ip : Brut.Ip - 1;
    // The outermost frame has no next context to end it: it keeps no bytes.
    if (i + 1 < Etat.Cadres.size()) Copier(Pile, Brut.Cfa, Etat.Cadres[i + 1].Cfa, Cadre);
    Cadres.push_back(std::move(Cadre));
  }
  return Cadres;
}

}  // namespace plateforme
