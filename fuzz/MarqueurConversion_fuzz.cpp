// Arbitrary marks of an interrupted conversion, as a damaged disk or a hostile folder would give
// them, through the decoder of each format (the former one and the switch's). A mark it accepts names only
// the base's own files and must write back into bytes that it reads as the same mark. Any crash, leak,
// undefined behaviour, oversized allocation or disagreement is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/ConversionInterrompue.h"
#include "model/tables/FichiersBase.h"

namespace {

// A name the decoder accepted: the base's name, then a suffix and an extension, no folder.
void VerifierNom(const std::string& Nom, std::string_view Radical) {
  if (Nom.find_first_of("/\\") != std::string::npos || Nom.size() <= Radical.size() ||
      !NomsEgauxSansCasse(std::string_view(Nom).substr(0, Radical.size()), Radical))
    std::abort();
}

// A switch the decoder accepted: its names the base's, its counts within bounds, and its bytes read
// back as the same switch. A copy of the base switched in keeps no version copies: none is allowed.
void VerifierBascule(std::string_view Octets, std::string_view Radical) {
  TypeBasculeConversion Lu;
  std::string Raison;
  if (!DecoderBasculeConversion(Octets, Radical, Lu, Raison)) return;
  if (FormatMarqueurConversion(Octets) != 2 || Lu.Fichiers.empty() ||
      Lu.Copies.size() > NombreMaximalFichiersMarqueur || Lu.Fichiers.size() > NombreMaximalFichiersMarqueur)
    std::abort();
  for (const TypeCopieVersion& C : Lu.Copies) {
    VerifierNom(C.Fichier, Radical);
    VerifierNom(C.Copie, Radical);
    if (C.Taille > TailleMaximaleFichierMarqueur) std::abort();
  }
  for (const TypeFichierConverti& F : Lu.Fichiers) {
    VerifierNom(F.Nom, Radical);
    if (F.Taille > TailleMaximaleFichierMarqueur) std::abort();
  }
  TypeBasculeConversion Relu;
  if (!DecoderBasculeConversion(EncoderBasculeConversion(Lu), Radical, Relu, Raison)) std::abort();
  if (Relu.Copies != Lu.Copies || Relu.Fichiers != Lu.Fichiers || Relu.Depuis.Majeur != Lu.Depuis.Majeur ||
      Relu.Depuis.Mineur != Lu.Depuis.Mineur || Relu.Depuis.Release != Lu.Depuis.Release ||
      Relu.Depuis.Build != Lu.Depuis.Build)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  constexpr std::string_view Radical = "Lycee";
  const std::string_view Octets(reinterpret_cast<const char*>(Donnees), Taille);
  VerifierBascule(Octets, Radical);
  TypeMarqueurConversion Lu;
  std::string Raison;
  if (!DecoderMarqueurConversion(Octets, Radical, Lu, Raison)) return 0;
  if (Lu.Copies.empty() || Lu.Copies.size() > NombreMaximalFichiersMarqueur ||
      Lu.Creations.size() > NombreMaximalFichiersMarqueur)
    std::abort();
  for (const auto& [Fichier, Ancien] : Lu.Copies) {
    VerifierNom(Fichier, Radical);
    VerifierNom(Ancien, Radical);
  }
  for (const std::string& Cree : Lu.Creations) VerifierNom(Cree, Radical);
  TypeMarqueurConversion Relu;
  if (!DecoderMarqueurConversion(EncoderMarqueurConversion(Lu), Radical, Relu, Raison)) std::abort();
  if (Relu.Copies != Lu.Copies || Relu.Creations != Lu.Creations || Relu.Depuis.Majeur != Lu.Depuis.Majeur ||
      Relu.Depuis.Mineur != Lu.Depuis.Mineur || Relu.Depuis.Release != Lu.Depuis.Release ||
      Relu.Depuis.Build != Lu.Depuis.Build)
    std::abort();
  return 0;
}
