// HTML fragments: two-form texts whose code-page form is HTML.
//
// In the code-page form of a `TFragmentHtml` a character that the code page cannot hold is written
// as a character reference, by name when the entity table knows it; in the Unicode form it is the
// character itself. References to ASCII characters (markup such as "&lt;" or "&amp;") stay
// references in both forms, so that decoding never turns text into markup.
//
// How it fails: the errors of objectdb/localisation/EntiteHtml.h, and `EErreurConversion` when a
// code page cannot hold the ASCII of "&#n;" (the encoding could then never finish). The holder keeps
// its former forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "objectdb/localisation/EntiteHtml.h"
#include "runtime/ChaineUnicode.h"

// The HTML text Texte in code page Page as UTF-16: named references become numeric, then references
// above 127 become their characters; those at or below 127 stay, named where the table knows them.
std::u16string DecoderHtml(const TypeTableEntitesHtml& Entites, std::string_view Texte, int32_t Page);
// The UTF-16 text Texte in code page Page, every character that the page cannot hold written as a
// reference, named where the table knows it.
std::string EncoderHtml(const TypeTableEntitesHtml& Entites, std::u16string_view Texte, int32_t Page);
// Replaces in Texte, from Depuis on, every occurrence of the character C by Remplacement.
void RemplacerCaractere(std::u16string& Texte, char16_t C, std::u16string_view Remplacement, size_t Depuis);

// A `TChaineUnicode` whose code-page form is HTML (see above).
class TFragmentHtml : public TChaineUnicode {
  KY_CLASSE(TFragmentHtml, TChaineUnicode)
 public:
  // Entites, not owned, must outlive the fragment; null stands for an empty table.
  explicit TFragmentHtml(const TypeTableEntitesHtml* Entites = nullptr) : Entites(Entites) {}

  std::u16string ConvertirVersUnicode(std::string_view Texte, int32_t Page) override;
  std::string ConvertirDepuisUnicode(std::u16string_view Texte, int32_t Page) override;
  // Decoded, then UTF-8 (also for page 65001).
  std::string ConvertirVersUTF8(std::string_view Texte, int32_t Page) override;
  // UTF-8 decoded, then encoded (also for page 65001).
  std::string ConvertirDepuisUTF8(std::string_view Texte, int32_t Page) override;

  const TypeTableEntitesHtml* Entites;

 private:
  const TypeTableEntitesHtml& Table() const;
};

extern TypeChaineRessource FragmentHtml_RS_PageDeCodeSansAscii_D;

void InitialiserUniteFragmentHtml();
void FinaliserUniteFragmentHtml();
