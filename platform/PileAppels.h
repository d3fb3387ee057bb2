// The chain of calls of the running thread, captured by libgcc's unwinder.
//
// The Linux build keeps no frame pointers, so the chain is walked from the call-frame information
// (`_Unwind_Backtrace`), never by following saved frame pointers. Each call is named by its return
// address minus 1: a byte inside the call instruction whatever its length, so that the line found
// for it is the call's own. Each call also keeps a copy of its frame: the stack between the frame
// address (CFA) of the routine it called and its own. A local that the debug information places at
// offset o from the routine's frame address (o < 0) therefore lies at index size + o of the copy.
//
// Copies are bounded: only bytes inside the calling thread's stack (`pthread_getattr_np`) are read,
// at most `TailleMaxCadre` per frame (the bytes nearest the frame address: the locals); a frame
// outside the stack keeps no bytes. A frame the unwinder cannot step ends the chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plateforme {

// At most this many bytes are copied from one frame.
inline constexpr size_t TailleMaxCadre = 64 * 1024;

// One call of the chain.
struct TCadreAppel {
  uintptr_t Adresse = 0;         // return address minus 1 (the address itself for a signal frame)
  uintptr_t Debut = 0;           // address of the first copied byte; 0 when none were copied
  std::vector<uint8_t> Octets;   // the stack from Debut up to the call's frame address
};

// The calls of the calling thread, innermost first: the first is the call inside the routine that
// called CapturerPile, unless Sauter skips that many innermost calls. Never throws but for
// std::bad_alloc.
std::vector<TCadreAppel> CapturerPile(size_t Sauter);

// The calling thread's stack, [Bas, Haut); both 0 when the system cannot tell.
struct TZonePile {
  uintptr_t Bas = 0;
  uintptr_t Haut = 0;
};
TZonePile ZonePileCourante();

}  // namespace plateforme
