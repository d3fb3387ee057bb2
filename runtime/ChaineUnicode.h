// Texts held in two forms, and conversions between code pages, UTF-16 and line-break forms.
//
// The texts of the localisation arrive in UTF-8 and are shown in an 8-bit code page. A
// `TChaineUnicode` holds one text in both forms and converts only when a form that is out of date
// is read, keeping the result, so that a translated text is converted once per code page and not
// at every use. Strings are assigned only when they differ: reading a form never changes the other
// while both are valid.
//
// How it fails: a code page that is not installed raises `EErreurConversion` with "La page de code
// %d n'est pas installée" and the page's number, and a conversion that the converter refuses raises
// it with the converter's error name. A failed read of the code-page form leaves the holder with the
// new code page and only its Unicode form valid, so that the next read tries again. Code page 0 is
// the system's code page, Windows-1252 (see platform/PagesDeCode.h for the pages and their rules).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/ChainesRessources.h"
#include "runtime/Objet.h"

// Which forms of a `TChaineUnicode` hold its text.
enum class TypeEtatChaineUnicode : uint8_t {
  CodePageSeule = 0,  // TexteCodePage only
  UnicodeSeule = 1,   // TexteUnicode only
  LesDeux = 2,
};

// One text in an 8-bit code page (`TexteCodePage`, in `PageDeCode`) and in UTF-8 (`TexteUnicode`).
// A new holder has both forms empty and valid, in code page 0. Subclasses (HTML fragments) give
// their own conversions. An object of the model, so that a champ of objects can hold it.
class TChaineUnicode : public TObjetInterfacable {
  KY_CLASSE(TChaineUnicode, TObjetInterfacable)
 public:
  TChaineUnicode() = default;
  ~TChaineUnicode() override = default;

  // Bytes in code page Page to UTF-16.
  virtual std::u16string ConvertirVersUnicode(std::string_view Texte, int32_t Page);
  // UTF-16 to bytes in code page Page.
  virtual std::string ConvertirDepuisUnicode(std::u16string_view Texte, int32_t Page);
  // Bytes in code page Page to UTF-8: unchanged for page 65001, else through UTF-16.
  virtual std::string ConvertirVersUTF8(std::string_view Texte, int32_t Page);
  // UTF-8 to bytes in code page Page: unchanged for page 65001, else through UTF-16.
  virtual std::string ConvertirDepuisUTF8(std::string_view Texte, int32_t Page);

  // Moves the holder to code page Page: when only the code-page form is valid it first brings
  // the Unicode form up to date from the old page; then only the Unicode form counts as valid.
  // Nothing when Page is the current page.
  void SetPageDeCode(int32_t Page);
  // The text in code page Page, converted from the Unicode form when that form is the only valid.
  const std::string& LireTexteCodePage(int32_t Page);
  // Makes Texte, in code page Page, the text; nothing changes when it already is, with both forms.
  void EcrireTexteCodePage(int32_t Page, const std::string& Texte);
  // The text in UTF-8, converted from the code-page form when that form is the only valid.
  const std::string& LireTexteUnicode();
  // Makes Texte, in UTF-8, the text.
  void EcrireTexteUnicode(const std::string& Texte);

  int32_t PageDeCode() const { return FPageDeCode; }
  TypeEtatChaineUnicode Etat() const { return FEtat; }

 protected:
  std::string FTexteCodePage;
  std::string FTexteUnicode;
  int32_t FPageDeCode = 0;
  TypeEtatChaineUnicode FEtat = TypeEtatChaineUnicode::LesDeux;
};

// Bytes in code page Page to UTF-16 into Resultat (65001 decodes UTF-8, a bad sequence becoming
// U+FFFD; 20127 turns bytes above 0x7F into "?"). Raises `EErreurConversion` (see above).
void ConvertirVersUnicode(std::string_view Texte, int32_t Page, std::u16string& Resultat);
// UTF-16 to bytes in code page Page into Resultat ("?" or the best fit for a character the page
// lacks). Raises `EErreurConversion` (see above).
void ConvertirDepuisUnicode(std::u16string_view Texte, int32_t Page, std::string& Resultat);

// How `ConvertirSautsDeLigne` writes line breaks.
enum TypeSautsDeLigne : int32_t {
  sdlWindows = 0,      // CR LF
  sdlLignes = 1,       // LF
  sdlRetours = 2,      // CR
  sdlHtml = 3,         // "<BR/>"
  sdlEchappes = 4,     // the two characters backslash and n
};

// Texte with every line break (CR LF, CR alone, LF alone) in the form of Mode into Resultat; for any
// other mode Resultat is left as it was. Resultat may be Texte's own string.
void ConvertirSautsDeLigne(std::string_view Texte, int32_t Mode, std::string& Resultat);

// The message of a code page that is not installed, formatted with its number.
extern TypeChaineRessource ChaineUnicode_RS_PageDeCodeNonInstallee_D;

void InitialiserUniteChaineUnicode();
void FinaliserUniteChaineUnicode();
