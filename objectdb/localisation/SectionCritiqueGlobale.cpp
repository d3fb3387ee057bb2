/*
 * Builds a re-entrant lock from a plain mutex, an owner mark and a depth.
 */
#include "objectdb/localisation/SectionCritiqueGlobale.h"

namespace {

// Each thread's own marker: its address names the thread while it lives.
thread_local const char MarqueThread = 0;

}  // namespace

void TypeSectionCritiqueGlobale::Entrer() {
  // Relaxed order is enough: only this thread stores its own marker, and the mutex orders the
  // guarded data.
  if (FProprietaire.load(std::memory_order_relaxed) == &MarqueThread) {
    ++FProfondeur;
    return;
  }
  FVerrou.lock();
  FProprietaire.store(&MarqueThread, std::memory_order_relaxed);
  FProfondeur = 1;
}

void TypeSectionCritiqueGlobale::Sortir() {
  if (--FProfondeur > 0) return;
  // Cleared before unlocking, or it could erase the next holder's mark.
  FProprietaire.store(nullptr, std::memory_order_relaxed);
  FVerrou.unlock();
}

bool TypeSectionCritiqueGlobale::DetenueParCeThread() const {
  return FProprietaire.load(std::memory_order_relaxed) == &MarqueThread;
}
