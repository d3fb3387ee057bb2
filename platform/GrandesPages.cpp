#include "platform/GrandesPages.h"

#include <sys/mman.h>

#include <cstdint>

namespace plateforme {

void ConseillerGrandesPages(void* Debut, size_t Taille) {
  if (Debut == nullptr || Taille < TailleGrandePage) return;
  const auto Adresse = reinterpret_cast<uintptr_t>(Debut);
  const uintptr_t Premiere = (Adresse + TailleGrandePage - 1) & ~(uintptr_t{TailleGrandePage} - 1);
  const uintptr_t Fin = (Adresse + Taille) & ~(uintptr_t{TailleGrandePage} - 1);
  if (Fin <= Premiere) return;
  // Declined (no transparent huge pages, a region not mapped privately): the pages stay small.
  madvise(reinterpret_cast<void*>(Premiere), Fin - Premiere, MADV_HUGEPAGE);
}

}  // namespace plateforme
