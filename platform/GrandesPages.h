// Large buffers filled once, front to back (a base's image inflated as its blocks arrive): each 4 KiB
// page met for the first time costs a fault, and under a hypervisor a fault costs tens of
// microseconds, more than inflating the page. Backed by 2 MiB pages, such a buffer faults 512 times
// less. The kernel here gives them only where asked (transparent huge pages in "madvise" mode).
#pragma once

#include <cstddef>

namespace plateforme {

// Bytes of a huge page, and the least region worth advising.
inline constexpr size_t TailleGrandePage = size_t{2} << 20;

// Asks the kernel to back the whole huge pages inside [Debut, Debut + Taille) with huge pages: a
// hint, nothing when the region holds none or the kernel declines; no byte is touched or moved.
void ConseillerGrandesPages(void* Debut, size_t Taille);

}  // namespace plateforme
