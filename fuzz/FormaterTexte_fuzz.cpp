// Arbitrary bytes taken as a translated text from a language module: used as the format of a
// message with a few arguments of every kind, and converted between code pages and UTF-8 through a
// two-form string. Formatting never throws; conversions throw only EErreurConversion, and a text
// that a code page gave comes back from Unicode the same. Any other exception, crash, read past
// the input or large allocation is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/OutilsFuzz.h"
#include "runtime/ChaineUnicode.h"
#include "runtime/ErreurConversion.h"
#include "runtime/Formatage.h"
#include "runtime/UnitesRuntime.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DemarrerUnitesFuzz({UnitesRuntime()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Donnees, size_t Taille) {
  // A copy of exactly the input's size, so that any read past it is caught.
  const std::string Texte(reinterpret_cast<const char*>(Donnees), Taille);
  const std::string Formate =
      FormaterTexte(Texte, {-7, 42u, 2.5, "mot", Texte, int64_t{INT64_MIN}, 1e300});
  (void)Formate;

  static constexpr int32_t Pages[] = {0, 1252, 437, 850, 20127, 65001};
  const int32_t Page = Taille > 0 ? Pages[Donnees[0] % std::size(Pages)] : 0;
  try {
    TChaineUnicode Chaine;
    Chaine.EcrireTexteUnicode(Texte);  // maybe not UTF-8 at all
    const std::string CodePage = Chaine.LireTexteCodePage(Page);
    TChaineUnicode Retour;
    Retour.EcrireTexteCodePage(Page, CodePage);
    const std::string Unicode = Retour.LireTexteUnicode();
    // What a page gave comes back from Unicode as it was.
    TChaineUnicode Troisieme;
    Troisieme.EcrireTexteUnicode(Unicode);
    if (Troisieme.LireTexteCodePage(Page) != CodePage) __builtin_trap();
    std::string Sauts;
    ConvertirSautsDeLigne(Unicode, Donnees[0] % 6, Sauts);
  } catch (const EErreurConversion&) {
  }
  return 0;
}
