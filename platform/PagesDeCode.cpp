#include "platform/PagesDeCode.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>
#include <climits>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace plateforme {

namespace {

struct FermerConvertisseur {
  void operator()(UConverter* C) const { ucnv_close(C); }
};
using Convertisseur = std::unique_ptr<UConverter, FermerConvertisseur>;

// ICU's converter for a Windows page number, under the first of its names that ICU knows; null
// when none.
Convertisseur OuvrirConvertisseur(int32_t Page) {
  const std::string Numero = std::to_string(Page == PageDeCodeSysteme ? PageDeCodeWindows1252 : Page);
  for (const char* Prefixe : {"windows-", "cp", "ibm-"}) {
    UErrorCode Statut = U_ZERO_ERROR;
    Convertisseur C(ucnv_open((Prefixe + Numero).c_str(), &Statut));
    if (U_FAILURE(Statut) || !C) continue;
    ucnv_setFallback(C.get(), true);
    // A page that cannot take a one-byte substitute (a Unicode form) keeps ICU's own.
    Statut = U_ZERO_ERROR;
    ucnv_setSubstChars(C.get(), "?", 1, &Statut);
    return C;
  }
  return nullptr;
}

// This thread's converter for Page, opened on first use and kept with the thread; null when ICU
// has none (remembered too, so that an absent page is looked up once per thread).
UConverter* ConvertisseurDuFil(int32_t Page) {
  thread_local std::unordered_map<int32_t, Convertisseur> Convertisseurs;
  auto [Place, Nouveau] = Convertisseurs.try_emplace(Page);
  if (Nouveau) Place->second = OuvrirConvertisseur(Page);
  return Place->second.get();
}

TypeEchecPageDeCode Echec(TypeResultatPageDeCode Resultat, UErrorCode Statut = U_ZERO_ERROR) {
  TypeEchecPageDeCode E;
  E.Resultat = Resultat;
  if (Resultat == TypeResultatPageDeCode::EchecIcu) E.NomErreurIcu = u_errorName(Statut);
  return E;
}

// ICU takes lengths as int32_t; longer texts are refused rather than cut.
bool LongueurAdmise(size_t Longueur) { return Longueur <= static_cast<size_t>(INT32_MAX / 4); }

// Runs an ICU conversion into Resultat, first with a guess of its length, then again with the
// exact length ICU asked for.
template <class Chaine, class Appel>
UErrorCode Convertir(Chaine& Resultat, size_t Estimation, Appel&& Conversion) {
  Resultat.resize(Estimation);
  UErrorCode Statut = U_ZERO_ERROR;
  int32_t Longueur = Conversion(Resultat.data(), static_cast<int32_t>(Resultat.size()), Statut);
  if (Statut == U_BUFFER_OVERFLOW_ERROR) {
    Resultat.resize(static_cast<size_t>(Longueur));
    Statut = U_ZERO_ERROR;
    Longueur = Conversion(Resultat.data(), static_cast<int32_t>(Resultat.size()), Statut);
  }
  if (U_FAILURE(Statut)) {
    Resultat.clear();
    return Statut;
  }
  Resultat.resize(static_cast<size_t>(Longueur));
  return U_ZERO_ERROR;
}

// Signs whose compatibility decomposition is no ASCII character but that have a usual one.
struct TypeSigneAscii {
  char16_t Unite;
  char Ascii;
};
constexpr TypeSigneAscii SignesAscii[] = {
    {u'\u00AB', '<'},  {u'\u2039', '<'},  {u'\u00BB', '>'},  {u'\u203A', '>'},
    // Spaces, the no-break ones included.
    {u'\u00A0', ' '},  {u'\u1680', ' '},  {u'\u2000', ' '},  {u'\u2001', ' '},  {u'\u2002', ' '},
    {u'\u2003', ' '},  {u'\u2004', ' '},  {u'\u2005', ' '},  {u'\u2006', ' '},  {u'\u2007', ' '},
    {u'\u2008', ' '},  {u'\u2009', ' '},  {u'\u200A', ' '},  {u'\u202F', ' '},  {u'\u205F', ' '},
    {u'\u3000', ' '},
    // Typographic quotes and primes.
    {u'\u2018', '\''}, {u'\u2019', '\''}, {u'\u201A', '\''}, {u'\u201B', '\''}, {u'\u2032', '\''},
    {u'\u2035', '\''}, {u'\u201C', '"'},  {u'\u201D', '"'},  {u'\u201E', '"'},  {u'\u201F', '"'},
    {u'\u2033', '"'},  {u'\u2036', '"'},
    // Hyphens, dashes and the minus sign.
    {u'\u2010', '-'},  {u'\u2011', '-'},  {u'\u2012', '-'},  {u'\u2013', '-'},  {u'\u2014', '-'},
    {u'\u2015', '-'},  {u'\u2212', '-'},  {u'\uFE58', '-'},  {u'\uFE63', '-'},  {u'\uFF0D', '-'},
};

// The one ASCII character that the decomposition of Unite leaves without its combining marks,
// or "?".
char AsciiParDecomposition(const icu::Normalizer2& Nfkd, char16_t Unite) {
  icu::UnicodeString Decomposition;
  if (!Nfkd.getDecomposition(Unite, Decomposition)) return '?';
  UChar32 Reste = -1;
  for (int32_t i = 0; i < Decomposition.length();) {
    const UChar32 c = Decomposition.char32At(i);
    i += U16_LENGTH(c);
    if (U_GET_GC_MASK(c) & U_GC_M_MASK) continue;
    if (Reste >= 0) return '?';
    Reste = c;
  }
  return Reste >= 0 && Reste < 0x80 ? static_cast<char>(Reste) : '?';
}

using TableUsAscii = std::array<char, 65536>;

const TableUsAscii& TableDepuisUtf16UsAscii() {
  static TableUsAscii Table;
  static std::once_flag Construite;
  std::call_once(Construite, [] {
    UErrorCode Statut = U_ZERO_ERROR;
    const icu::Normalizer2* Nfkd = icu::Normalizer2::getNFKDInstance(Statut);
    if (U_FAILURE(Statut)) Nfkd = nullptr;
    for (size_t u = 0; u < Table.size(); ++u) {
      const char16_t Unite = static_cast<char16_t>(u);
      if (u < 0x80)
        Table[u] = static_cast<char>(u);
      else if (U16_IS_SURROGATE(Unite) || Nfkd == nullptr)
        Table[u] = '?';
      else
        Table[u] = AsciiParDecomposition(*Nfkd, Unite);
    }
    for (const TypeSigneAscii& Signe : SignesAscii) Table[Signe.Unite] = Signe.Ascii;
  });
  return Table;
}

}  // namespace

char UsAsciiDepuisUtf16(char16_t Unite) { return TableDepuisUtf16UsAscii()[Unite]; }

TypeEchecPageDeCode VersUtf16(std::string_view Octets, int32_t Page, std::u16string& Resultat) {
  Resultat.clear();
  if (Octets.empty()) return {};
  if (!LongueurAdmise(Octets.size())) return Echec(TypeResultatPageDeCode::EchecIcu, U_INDEX_OUTOFBOUNDS_ERROR);
  const int32_t Longueur = static_cast<int32_t>(Octets.size());

  if (Page == PageDeCodeUsAscii) {
    Resultat.reserve(Octets.size());
    for (const char Octet : Octets)
      Resultat += static_cast<unsigned char>(Octet) < 0x80 ? static_cast<char16_t>(Octet) : u'?';
    return {};
  }
  UErrorCode Statut;
  if (Page == PageDeCodeUtf8) {
    Statut = Convertir(Resultat, Octets.size(), [&](char16_t* Cible, int32_t Capacite, UErrorCode& S) {
      int32_t Ecrits = 0;
      u_strFromUTF8WithSub(Cible, Capacite, &Ecrits, Octets.data(), Longueur, 0xFFFD, nullptr, &S);
      return Ecrits;
    });
  } else {
    UConverter* C = ConvertisseurDuFil(Page);
    if (C == nullptr) return Echec(TypeResultatPageDeCode::PageAbsente);
    Statut = Convertir(Resultat, Octets.size(), [&](char16_t* Cible, int32_t Capacite, UErrorCode& S) {
      return ucnv_toUChars(C, Cible, Capacite, Octets.data(), Longueur, &S);
    });
  }
  if (U_FAILURE(Statut)) return Echec(TypeResultatPageDeCode::EchecIcu, Statut);
  return {};
}

TypeEchecPageDeCode DepuisUtf16(std::u16string_view Texte, int32_t Page, std::string& Resultat) {
  Resultat.clear();
  if (Texte.empty()) return {};
  if (!LongueurAdmise(Texte.size())) return Echec(TypeResultatPageDeCode::EchecIcu, U_INDEX_OUTOFBOUNDS_ERROR);
  const int32_t Longueur = static_cast<int32_t>(Texte.size());

  if (Page == PageDeCodeUsAscii) {
    const TableUsAscii& Table = TableDepuisUtf16UsAscii();
    Resultat.reserve(Texte.size());
    for (const char16_t Unite : Texte) Resultat += Table[Unite];
    return {};
  }
  UErrorCode Statut;
  if (Page == PageDeCodeUtf8) {
    Statut = Convertir(Resultat, Texte.size() * 3, [&](char* Cible, int32_t Capacite, UErrorCode& S) {
      int32_t Ecrits = 0;
      u_strToUTF8WithSub(Cible, Capacite, &Ecrits, Texte.data(), Longueur, 0xFFFD, nullptr, &S);
      return Ecrits;
    });
  } else {
    UConverter* C = ConvertisseurDuFil(Page);
    if (C == nullptr) return Echec(TypeResultatPageDeCode::PageAbsente);
    Statut = Convertir(Resultat, Texte.size() * 2, [&](char* Cible, int32_t Capacite, UErrorCode& S) {
      return ucnv_fromUChars(C, Cible, Capacite, Texte.data(), Longueur, &S);
    });
  }
  if (U_FAILURE(Statut)) return Echec(TypeResultatPageDeCode::EchecIcu, Statut);
  return {};
}

}  // namespace plateforme
