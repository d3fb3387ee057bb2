// A re-entrant lock that needs no creation: a static one is valid before any code runs.
//
// `TypeSectionCritiqueGlobale` is constant-initialised (declare it `constinit`), holds no system
// resource while nobody uses it, and may be entered again by the thread that holds it; it is left
// as many times as it was entered. `TGardeSection` enters it for a scope and leaves it on every path.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class TypeSectionCritiqueGlobale {
 public:
  constexpr TypeSectionCritiqueGlobale() = default;
  TypeSectionCritiqueGlobale(const TypeSectionCritiqueGlobale&) = delete;
  TypeSectionCritiqueGlobale& operator=(const TypeSectionCritiqueGlobale&) = delete;

  // Waits until no other thread holds the lock, then holds it once more.
  void Entrer();
  // Holds it once less; the last leave frees it for the other threads. Only the holder leaves.
  void Sortir();
  // Whether the calling thread holds the lock.
  bool DetenueParCeThread() const;

 private:
  std::mutex FVerrou;
  // The holder, named by the address of a thread-local marker (null: nobody).
  std::atomic<const void*> FProprietaire{nullptr};
  // How many times the holder entered; only the holder reads or writes it.
  uint32_t FProfondeur = 0;
};

// Holds a section for the scope.
class TGardeSection {
 public:
  explicit TGardeSection(TypeSectionCritiqueGlobale& Section) : FSection(Section) { FSection.Entrer(); }
  ~TGardeSection() { FSection.Sortir(); }
  TGardeSection(const TGardeSection&) = delete;
  TGardeSection& operator=(const TGardeSection&) = delete;

 private:
  TypeSectionCritiqueGlobale& FSection;
};
