// Arbitrary base headers, as a damaged disk or a hostile copy would give them, through the header's
// decoder, in every layout the version words select. A header it accepts must write back into bytes
// that it reads as the same record (the version aside: every header is written as 5.0.6 build 1; and
// the reset flag, always written 0 as it only drives the upgrade of an older base). Any crash, leak,
// undefined behaviour, oversized allocation or disagreement is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/EnteteBase.h"
#include "base/UnitesBase.h"
#include "containers/UnitesContainers.h"
#include "fuzz/OutilsFuzz.h"
#include "model/UnitesModel.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/UnitesRuntime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  static const bool Demarre = [] {
    DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers(), UnitesObjectDB(), UnitesModel(), UnitesBase()});
    return true;
  }();
  (void)Demarre;
  const TypeDecodageEntete Lu = DecoderEnteteBase(std::span<const uint8_t>(Donnees, Taille));
  if (Lu.Motif != 0) return 0;
  TypeDecodageEntete Relu = DecoderEnteteBase(EncoderEnteteBase(Lu.Entete));
  if (Relu.Motif != 0) std::abort();
  // Written as the current version: an older layout reads back as the same values.
  Relu.Entete.Version = Lu.Entete.Version;
  Relu.Entete.RemiseAZeroEffectifsCours = Lu.Entete.RemiseAZeroEffectifsCours;
  if (!(Relu.Entete == Lu.Entete)) std::abort();
  return 0;
}
