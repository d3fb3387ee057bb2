/*
 * Turns HTML text in a code page into UTF-16 and back, keeping as references what cannot or must
 * not become a character. The fragment's four overrides lead to `DecoderHtml` or `EncoderHtml`,
 * with a UTF-8 step around them for the two UTF-8 forms. Named references are made numeric before
 * decoding and numeric ones are named last, so the loops between them meet numbers only.
 */
#include "objectdb/localisation/FragmentHtml.h"

#include <unordered_set>

#include "runtime/ErreurConversion.h"
#include "runtime/Formatage.h"
#include "runtime/Unites.h"

TypeChaineRessource FragmentHtml_RS_PageDeCodeSansAscii_D{
    "FragmentHtml_RS_PageDeCodeSansAscii_D",
    "La page de code %d ne peut pas \xE9"
    "crire les r\xE9"
    "f\xE9"
    "rences HTML"};

namespace {

std::u16string EnUtf16(std::string_view Ascii) { return std::u16string(Ascii.begin(), Ascii.end()); }

}  // namespace

std::u16string DecoderHtml(const TypeTableEntitesHtml& Entites, std::string_view Texte, int32_t Page) {
  std::u16string W;
  ::ConvertirVersUnicode(NommesEnNumeriques(Entites, Texte), Page, W);
  bool ReferenceRestante = false;
  for (size_t i = W.find(u'&'); i != std::u16string::npos; i = W.find(u'&', i + 1)) {
    // After the first step an "&" starts a numeric reference or none; one without "#" is left as
    // it stands.
    if (i + 1 >= W.size() || W[i + 1] != u'#') {
      ReferenceRestante = true;
      continue;
    }
    // Every reference was checked above: at most five digits, a value up to 0xFFFF.
    size_t Fin = i + 2;
    uint32_t Valeur = 0;
    // Stopping once Valeur passes 0xFFFF keeps the product far from overflow: the largest value
    // reached is 655359.
    while (Fin < W.size() && W[Fin] >= u'0' && W[Fin] <= u'9' && Valeur <= 0xFFFF) {
      Valeur = Valeur * 10 + static_cast<uint32_t>(W[Fin] - u'0');
      ++Fin;
    }
    // "&#233;" becomes the single unit 0xE9, while "&#38;" stays, so no bare "&" appears in the
    // text. The search resumes at i + 1, just after the replacing character.
    if (Valeur > 127 && Valeur <= 0xFFFF && Fin < W.size() && W[Fin] == u';') {
      W.replace(i, Fin + 1 - i, 1, static_cast<char16_t>(Valeur));
    } else {
      ReferenceRestante = true;
    }
  }
  return ReferenceRestante ? NumeriquesEnNommesUnicode(Entites, W) : W;
}

std::string EncoderHtml(const TypeTableEntitesHtml& Entites, std::u16string_view Texte, int32_t Page) {
  std::u16string W(Texte);
  std::string T;
  std::u16string W2;
  // Each round replaces every occurrence of one character, so the rounds are bounded by the
  // number of distinct characters; one more means the page mangles the references themselves.
  const size_t Distincts = std::unordered_set<char16_t>(Texte.begin(), Texte.end()).size();
  // T must be the page form of the W that passed the comparison, so each change of W is followed
  // by a new round trip. With a page that lacks U+03A9, "aΩ" differs at position 1, becomes
  // "a&#937;" and passes the next round.
  for (size_t Tour = 0;; ++Tour) {
    ::ConvertirDepuisUnicode(W, Page, T);
    ::ConvertirVersUnicode(T, Page, W2);
    if (W2 == W) break;
    if (Tour >= Distincts)
      throw EErreurConversion(FormaterTexte(ChargerChaineRessource(FragmentHtml_RS_PageDeCodeSansAscii_D), {Page}));
    size_t Position = 0;
    while (Position < W.size() && Position < W2.size() && W[Position] == W2[Position]) ++Position;
    // W is a mere prefix of W2, so there is no character to replace.
    if (Position >= W.size())
      throw EErreurConversion(FormaterTexte(ChargerChaineRessource(FragmentHtml_RS_PageDeCodeSansAscii_D), {Page}));
    const char16_t C = W[Position];
    RemplacerCaractere(W, C, EnUtf16("&#" + std::to_string(static_cast<uint32_t>(C)) + ";"), Position);
  }
  return NumeriquesEnNommes(Entites, T);
}

// Builds the result apart, so a Remplacement that contains C is not replaced again. A Depuis
// beyond the end changes nothing.
void RemplacerCaractere(std::u16string& Texte, char16_t C, std::u16string_view Remplacement, size_t Depuis) {
  std::u16string Resultat(Texte, 0, std::min(Depuis, Texte.size()));
  for (size_t i = Resultat.size(); i < Texte.size(); ++i) {
    if (Texte[i] == C)
      Resultat.append(Remplacement);
    else
      Resultat += Texte[i];
  }
  Texte = std::move(Resultat);
}

const TypeTableEntitesHtml& TFragmentHtml::Table() const {
  static const TypeTableEntitesHtml Vide;
  return Entites ? *Entites : Vide;
}

std::u16string TFragmentHtml::ConvertirVersUnicode(std::string_view Texte, int32_t Page) {
  return DecoderHtml(Table(), Texte, Page);
}

std::string TFragmentHtml::ConvertirDepuisUnicode(std::u16string_view Texte, int32_t Page) {
  return EncoderHtml(Table(), Texte, Page);
}

// The "::" is needed here: the plain name would find the member, which encodes HTML.
std::string TFragmentHtml::ConvertirVersUTF8(std::string_view Texte, int32_t Page) {
  std::string Resultat;
  ::ConvertirDepuisUnicode(DecoderHtml(Table(), Texte, Page), 65001, Resultat);
  return Resultat;
}

std::string TFragmentHtml::ConvertirDepuisUTF8(std::string_view Texte, int32_t Page) {
  std::u16string W;
  ::ConvertirVersUnicode(Texte, 65001, W);
  return EncoderHtml(Table(), W, Page);
}

void InitialiserUniteFragmentHtml() {
  TracerModule("Initialisation du module FragmentHtml.");
  static TypeChaineRessource* const Chaines[] = {&FragmentHtml_RS_PageDeCodeSansAscii_D};
  EnregistrerChainesRessources(Chaines);
}

void FinaliserUniteFragmentHtml() { TracerModule("Finalisation du module FragmentHtml."); }
