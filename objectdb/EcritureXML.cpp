/*
 * Turns system texts into UTF-8 that XML accepts and hangs them on nodes as attributes. A text
 * whose bytes are all acceptable ASCII is copied as it is; any other goes through UTF-16, where
 * refused controls are replaced.
 */
#include "objectdb/EcritureXML.h"

#include <algorithm>

#include "platform/PagesDeCode.h"
#include "runtime/ChaineUnicode.h"
#include "runtime/Unites.h"

namespace {

// The characters XML 1.0 accepts among the controls.
bool ControleAdmis(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r'; }

}  // namespace

std::string TexteXML(std::string_view Texte) {
  // Plain ASCII is its own UTF-8: most names and numbers take this path.
  const bool Ascii = std::all_of(Texte.begin(), Texte.end(), [](char c) {
    const auto Octet = static_cast<unsigned char>(c);
    return (Octet >= 0x20 && Octet < 0x80) || ControleAdmis(Octet);
  });
  if (Ascii) return std::string(Texte);
  std::u16string Unicode;
  ConvertirVersUnicode(Texte, plateforme::PageDeCodeSysteme, Unicode);
  // One unit is swapped for one unit here, while in UTF-8 U+FFFD takes three bytes.
  for (char16_t& c : Unicode)
    if (c < 0x20 && !ControleAdmis(c)) c = u'\uFFFD';
  std::string Resultat;
  ConvertirDepuisUnicode(Unicode, plateforme::PageDeCodeUtf8, Resultat);
  return Resultat;
}

void AjouterAttributXML(pugi::xml_node Element, const char* Nom, std::string_view Texte) {
  // c_str() cannot cut the value short: a zero byte has already become U+FFFD.
  Element.append_attribute(Nom).set_value(TexteXML(Texte).c_str());
}

void InitialiserUniteEcritureXML() {
  TracerModule("Initialisation du module EcritureXML.");
  EnregistrerInterface<IEcritureXML>();
}
