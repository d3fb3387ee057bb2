// Arbitrary payloads of the period change of courses, as a hostile or broken client would send them,
// read by both decoders: the first byte chooses the record (bit 0: the resource's change, else the
// course change), the rest is the payload. No base is open, so the course lists are only parsed.
//
// A payload either decodes, every week set then free of the bits that stand for no week and the
// reserved bytes 0, and the record encoded again decodes to the same record; or it is refused, the
// context then holding a zero record and two empty lists. Any crash, leak, undefined behaviour,
// exception or disagreement is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "containers/UnitesContainers.h"
#include "fuzz/OutilsFuzz.h"
#include "model/placement/ModificationPeriode.h"
#include "model/tables/LecteurRequete.h"
#include "runtime/UnitesRuntime.h"

namespace {

bool SansBitsHorsSemaines(const TypeDomaineHebdomadaire& D) {
  return (D.Bits() & ~TypeDomaineHebdomadaire::MasqueSemaines) == 0;
}

template <class TContexte, class TRecord, class FDecoder, class FEncoder, class FSain>
void Essayer(const uint8_t* Donnees, size_t Taille, FDecoder&& Decoder, FEncoder&& Encoder, FSain&& Sain) {
  TLecteurRequete Lecteur(Donnees, static_cast<uint32_t>(Taille));
  TContexte Contexte;
  if (!Decoder(Lecteur, Contexte)) {
    const TRecord Zero{};
    if (std::memcmp(&Contexte.Enregistrement, &Zero, sizeof Zero) != 0 ||
        Contexte.CoursDemandes.Nombre != 0 || Contexte.CoursNonModifies.Nombre != 0)
      std::abort();
    return;
  }
  if (!Sain(Contexte.Enregistrement)) std::abort();
  const std::vector<uint8_t> Encode =
      Encoder(Contexte.Enregistrement, Contexte.CoursDemandes, Contexte.CoursNonModifies);
  TLecteurRequete Relecteur(Encode.data(), static_cast<uint32_t>(Encode.size()));
  TContexte Relu;
  if (!Decoder(Relecteur, Relu) ||
      std::memcmp(&Relu.Enregistrement, &Contexte.Enregistrement, sizeof(TRecord)) != 0)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The decoders need no table: the model's units are not started, and leave nothing to stop at exit.
  DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  if (Taille == 0) return 0;
  const uint8_t Choix = Donnees[0];
  ++Donnees, --Taille;
  if (Choix & 1) {
    Essayer<TContexteChangementPeriode, TypeChangementPeriodeRessource>(
        Donnees, Taille, DecoderChangementPeriode, EncoderChangementPeriode,
        [](const TypeChangementPeriodeRessource& E) {
          return SansBitsHorsSemaines(E.SemainesAjout) && SansBitsHorsSemaines(E.SemainesRetrait) &&
                 E.Reserve[0] == 0 && E.Reserve[1] == 0 && E.Reserve[2] == 0;
        });
  } else {
    Essayer<TContexteModificationPeriode, TypeModificationPeriodeCours>(
        Donnees, Taille, DecoderModificationPeriode, EncoderModificationPeriode,
        [](const TypeModificationPeriodeCours& E) {
          return SansBitsHorsSemaines(E.SemainesAjoutees) && SansBitsHorsSemaines(E.SemainesRetirees) &&
                 SansBitsHorsSemaines(E.SemainesPlaceesAjoutees) &&
                 SansBitsHorsSemaines(E.SemainesPlaceesRetirees) && E.Reserve1[0] == 0 &&
                 E.Reserve1[1] == 0 && E.Reserve1[2] == 0 && E.Reserve2 == 0;
        });
  }
  return 0;
}
