// Arbitrary bases as a client would send them (the header's embedded stream, then the 42 table
// files'), loaded over a small served base. A stream refused must leave the served base's header as
// it was; any crash, leak, undefined behaviour or oversized allocation is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/EnteteBase.h"
#include "base/ImageBase.h"
#include "base/OuvertureBase.h"
#include "base/UnitesBase.h"
#include "containers/UnitesContainers.h"
#include "fuzz/OutilsFuzz.h"
#include "model/UnitesModel.h"
#include "model/tables/FichiersBase.h"
#include "objectdb/UnitesObjectDB.h"
#include "runtime/Flux.h"
#include "runtime/UnitesRuntime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  static const bool Demarre = [] {
    DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers(), UnitesObjectDB(), UnitesModel(), UnitesBase()});
    if (DossierFuzz().empty() || !CreerNouvelleBase(DossierFuzz() + "/Essai.SMP")) std::abort();
    return true;
  }();
  (void)Demarre;
  // The served header as the last input left it: only a stream taken changes it.
  static std::vector<uint8_t> Avant = EncoderEnteteBase(EnteteDepuisGlobales());
  TFluxMemoire Flux(Donnees, Taille);
  if (ChargerBaseDepuisStream(Flux))
    Avant = EncoderEnteteBase(EnteteDepuisGlobales());
  else if (EncoderEnteteBase(EnteteDepuisGlobales()) != Avant)
    std::abort();
  if (!BaseChargee) std::abort();
  return 0;
}
