/*
 * Converts texts between code pages, UTF-8 and UTF-16 through the platform's converter, rewrites
 * line breaks, and caches one text in two forms. The free functions turn a failed conversion into
 * an exception; the holder's methods build on them. In the holder, FEtat says which form is
 * current: a write makes the other form stale, and a read converts a stale form once and then
 * marks both valid. The state changes only after a conversion has succeeded.
 */
#include "runtime/ChaineUnicode.h"

#include "platform/PagesDeCode.h"
#include "runtime/ErreurConversion.h"
#include "runtime/Formatage.h"
#include "runtime/Unites.h"

// The literal is split because a hex escape takes every hex digit that follows: the next "e" would
// be read as part of \xE9.
TypeChaineRessource ChaineUnicode_RS_PageDeCodeNonInstallee_D{
    "ChaineUnicode_RS_PageDeCodeNonInstallee_D",
    "La page de code %d n'est pas install\xE9"
    "e"};

namespace {

// The platform's outcome as the system's conversion error.
void Verifier(const plateforme::TypeEchecPageDeCode& Echec, int32_t Page) {
  switch (Echec.Resultat) {
    case plateforme::TypeResultatPageDeCode::Reussi: return;
    case plateforme::TypeResultatPageDeCode::PageAbsente:
      throw EErreurConversion(FormaterTexte(ChargerChaineRessource(ChaineUnicode_RS_PageDeCodeNonInstallee_D), {Page}));
    case plateforme::TypeResultatPageDeCode::EchecIcu: throw EErreurConversion(Echec.NomErreurIcu);
  }
}

}  // namespace

// Converts into a local string, so Resultat keeps its former value when Verifier throws.
void ConvertirVersUnicode(std::string_view Texte, int32_t Page, std::u16string& Resultat) {
  std::u16string Converti;
  Verifier(plateforme::VersUtf16(Texte, Page, Converti), Page);
  Resultat = std::move(Converti);
}

void ConvertirDepuisUnicode(std::u16string_view Texte, int32_t Page, std::string& Resultat) {
  std::string Converti;
  Verifier(plateforme::DepuisUtf16(Texte, Page, Converti), Page);
  Resultat = std::move(Converti);
}

void ConvertirSautsDeLigne(std::string_view Texte, int32_t Mode, std::string& Resultat) {
  std::string_view Saut;
  switch (Mode) {
    case sdlWindows: Saut = "\r\n"; break;
    case sdlLignes: Saut = "\n"; break;
    case sdlRetours: Saut = "\r"; break;
    case sdlHtml: Saut = "<BR/>"; break;
    case sdlEchappes: Saut = "\\n"; break;
    // An unknown mode leaves before Resultat is touched.
    default: return;
  }
  // One pass does what the successive replacements do: a CR LF pair, a lone CR and a lone LF are
  // each one break.
  std::string Converti;
  Converti.reserve(Texte.size());
  // With sdlLignes, "a\r\n\rb" becomes "a\n\nb": the pair counts once and the lone CR once. An LF
  // followed by a CR is two breaks.
  for (size_t i = 0; i < Texte.size(); ++i) {
    const char c = Texte[i];
    if (c == '\r') {
      if (i + 1 < Texte.size() && Texte[i + 1] == '\n') ++i;
      Converti += Saut;
    } else if (c == '\n') {
      Converti += Saut;
    } else {
      Converti += c;
    }
  }
  // Assigned only at the end, since Texte may be a view of Resultat's own buffer.
  Resultat = std::move(Converti);
}

// The member hides the free function of the same name, hence the :: in the call; without it the
// name would resolve to the member.
std::u16string TChaineUnicode::ConvertirVersUnicode(std::string_view Texte, int32_t Page) {
  std::u16string Resultat;
  ::ConvertirVersUnicode(Texte, Page, Resultat);
  return Resultat;
}

std::string TChaineUnicode::ConvertirDepuisUnicode(std::u16string_view Texte, int32_t Page) {
  std::string Resultat;
  ::ConvertirDepuisUnicode(Texte, Page, Resultat);
  return Resultat;
}

// Page 65001 returns the bytes unchecked. Otherwise the step to UTF-16 is the virtual method, so a
// subclass's version applies, while the step to UTF-8 is the free function.
std::string TChaineUnicode::ConvertirVersUTF8(std::string_view Texte, int32_t Page) {
  if (Page == plateforme::PageDeCodeUtf8) return std::string(Texte);
  std::string Resultat;
  ::ConvertirDepuisUnicode(ConvertirVersUnicode(Texte, Page), plateforme::PageDeCodeUtf8, Resultat);
  return Resultat;
}

// Here the virtual method is the second step, from UTF-16 to the page.
std::string TChaineUnicode::ConvertirDepuisUTF8(std::string_view Texte, int32_t Page) {
  if (Page == plateforme::PageDeCodeUtf8) return std::string(Texte);
  std::u16string Unicode;
  ::ConvertirVersUnicode(Texte, plateforme::PageDeCodeUtf8, Unicode);
  return ConvertirDepuisUnicode(Unicode, Page);
}

// The conversion comes before FPageDeCode changes because the bytes are still in the old page; if
// it throws, the holder is unchanged. For example, byte E9 held alone in page 0 becomes C3 A9 in
// the Unicode form, and a later read in page 65001 copies those two bytes.
void TChaineUnicode::SetPageDeCode(int32_t Page) {
  if (Page == FPageDeCode) return;
  if (FEtat == TypeEtatChaineUnicode::CodePageSeule) {
    std::string Unicode = ConvertirVersUTF8(FTexteCodePage, FPageDeCode);
    if (Unicode != FTexteUnicode) FTexteUnicode = std::move(Unicode);
  }
  FEtat = TypeEtatChaineUnicode::UnicodeSeule;
  FPageDeCode = Page;
}

// The reference is to the holder's own string, so a later write, or a read in another page, can
// change what it shows.
const std::string& TChaineUnicode::LireTexteCodePage(int32_t Page) {
  SetPageDeCode(Page);
  if (FEtat == TypeEtatChaineUnicode::UnicodeSeule) {
    std::string CodePage = ConvertirDepuisUTF8(FTexteUnicode, Page);
    if (CodePage != FTexteCodePage) FTexteCodePage = std::move(CodePage);
    FEtat = TypeEtatChaineUnicode::LesDeux;
  }
  return FTexteCodePage;
}

void TChaineUnicode::EcrireTexteCodePage(int32_t Page, const std::string& Texte) {
  // In state UnicodeSeule the stored bytes are stale, so finding them equal to Texte proves
  // nothing and the write must still go through.
  if (FEtat == TypeEtatChaineUnicode::UnicodeSeule || Page != FPageDeCode || Texte != FTexteCodePage) {
    FPageDeCode = Page;
    if (Texte != FTexteCodePage) FTexteCodePage = Texte;
    FEtat = TypeEtatChaineUnicode::CodePageSeule;
  }
}

// FPageDeCode must be the page of the stored bytes, as it is what decodes them.
const std::string& TChaineUnicode::LireTexteUnicode() {
  if (FEtat == TypeEtatChaineUnicode::CodePageSeule) {
    std::string Unicode = ConvertirVersUTF8(FTexteCodePage, FPageDeCode);
    if (Unicode != FTexteUnicode) FTexteUnicode = std::move(Unicode);
    FEtat = TypeEtatChaineUnicode::LesDeux;
  }
  return FTexteUnicode;
}

// The code page stays as it was; the next read of that form converts from this text. Writing the
// same text again while both forms are valid avoids that conversion.
void TChaineUnicode::EcrireTexteUnicode(const std::string& Texte) {
  if (FEtat == TypeEtatChaineUnicode::CodePageSeule || Texte != FTexteUnicode) {
    if (Texte != FTexteUnicode) FTexteUnicode = Texte;
    FEtat = TypeEtatChaineUnicode::UnicodeSeule;
  }
}

void InitialiserUniteChaineUnicode() {
  TracerModule("Initialisation du module ChaineUnicode.");
  // Static storage keeps the array valid after this function returns.
  static TypeChaineRessource* const Chaines[] = {&ChaineUnicode_RS_PageDeCodeNonInstallee_D};
  EnregistrerChainesRessources(Chaines);
}

void FinaliserUniteChaineUnicode() { TracerModule("Finalisation du module ChaineUnicode."); }
