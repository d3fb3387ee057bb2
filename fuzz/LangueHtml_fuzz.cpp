// Arbitrary bytes taken as the text of "Config.lng" and as an HTML fragment of a language module:
// the module and update path of a few locales are looked up in it, and it is decoded from a code
// page and encoded back. Lookups never throw; the HTML conversions throw only EErreurConversion,
// and a text that decodes encodes back to a text that decodes to the same. Any other exception,
// crash, read past the input or large allocation is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/OutilsFuzz.h"
#include "containers/UnitesContainers.h"
#include "objectdb/UnitesObjectDB.h"
#include "objectdb/localisation/ChangementDeLangue.h"
#include "objectdb/localisation/FragmentHtml.h"
#include "runtime/ErreurConversion.h"
#include "runtime/UnitesRuntime.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DemarrerUnitesFuzz({UnitesRuntime(), UnitesContainers(), UnitesObjectDB()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  // A copy of exactly the input's size, so that any read past it is caught.
  const std::string Texte(reinterpret_cast<const char*>(Donnees), Taille);

  std::string Module;
  ChercherModuleConfigLng(Texte, "fr", "FR", Module);
  ChercherModuleConfigLng(Texte, "", "", Module);
  const std::string Chemin = ChercherCheminMiseAJour(Texte);
  if (Chemin.size() > Texte.size()) __builtin_trap();

  static constexpr int32_t Pages[] = {1252, 20127, 65001, 437};
  const int32_t Page = Taille > 0 ? Pages[Donnees[0] % std::size(Pages)] : 1252;
  const TypeTableEntitesHtml& Table = TableEntitesHtml401();
  try {
    const std::u16string Unicode = DecoderHtml(Table, Texte, Page);
    const std::string Encode = EncoderHtml(Table, Unicode, Page);
    if (DecoderHtml(Table, Encode, Page) != Unicode) __builtin_trap();
  } catch (const EErreurConversion&) {
  }
  return 0;
}
