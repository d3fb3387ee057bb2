#include "platform/Collation.h"

#include "platform/CollationIcu.h"

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

namespace plateforme {

namespace {

// Bytes 0x80..0x9F; every other byte is the Latin-1 code point of the same value.
constexpr char16_t Plage80A9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr size_t LongueurPile = 255;

// The locale is shared; each thread keeps its own collator and compares the generation on every
// call, so a change reaches the other threads at their next comparison without a lock on the hot
// path.
std::mutex VerrouLocale;
constinit char LocaleCourante[ULOC_FULLNAME_CAPACITY] = "fr";
std::atomic<uint32_t> GenerationLocale{1};

struct TypeCollateurThread {
  uint32_t Generation = 0;
  UCollator* Collateur = nullptr;
  // Rang: the byte's primary weight as a dense rank, for bytes that always stand for exactly one
  // non-zero primary weight; 0 for bytes only ICU can order (expansions, ignorables, members of a
  // contraction).
  uint16_t Rang[256] = {};
  // True when the byte yields the same collation elements whatever its neighbours, so two equal
  // bytes at the same place leave the comparison where it was.
  bool SansContexte[256] = {};
};

// Trivially destructible, so the hot path reaches it without a guard; the collator is closed at the
// thread's end by a second object, made when the first collator is opened.
thread_local constinit TypeCollateurThread CollateurThread{};

struct TypeFermetureCollateur {
  ~TypeFermetureCollateur() {
    if (CollateurThread.Collateur != nullptr) ucol_close(CollateurThread.Collateur);
    CollateurThread.Collateur = nullptr;
  }
};
thread_local TypeFermetureCollateur FermetureCollateur;

// Marks as context-dependent every byte whose character takes part in a contraction of the locale.
void MarquerContractions(const UCollator* Collateur, bool (&SansContexte)[256]) {
  UErrorCode Erreur = U_ZERO_ERROR;
  USet* Contractions = uset_openEmpty();
  ucol_getContractionsAndExpansions(Collateur, Contractions, nullptr, true, &Erreur);
  if (U_FAILURE(Erreur)) {
    std::fill(std::begin(SansContexte), std::end(SansContexte), false);
    uset_close(Contractions);
    return;
  }
  auto Marquer = [&](UChar32 Caractere) {
    for (int Octet = 0; Octet < 256; ++Octet)
      if (Windows1252VersUtf16(static_cast<uint8_t>(Octet)) == Caractere) SansContexte[Octet] = false;
  };
  std::vector<UChar> Chaine(64);
  const int32_t Nombre = uset_getItemCount(Contractions);
  for (int32_t i = 0; i < Nombre; ++i) {
    UChar32 Debut = 0, Fin = 0;
    Erreur = U_ZERO_ERROR;
    int32_t Longueur = uset_getItem(Contractions, i, &Debut, &Fin, Chaine.data(),
                                    static_cast<int32_t>(Chaine.size()), &Erreur);
    if (Erreur == U_BUFFER_OVERFLOW_ERROR) {
      Chaine.resize(static_cast<size_t>(Longueur) + 1);
      Erreur = U_ZERO_ERROR;
      Longueur = uset_getItem(Contractions, i, &Debut, &Fin, Chaine.data(),
                              static_cast<int32_t>(Chaine.size()), &Erreur);
    }
    if (U_FAILURE(Erreur)) continue;
    if (Longueur == 0) {
      for (UChar32 c = Debut; c <= Fin && c <= 0xFFFF; ++c) Marquer(c);
    } else {
      for (int32_t k = 0; k < Longueur; ++k) Marquer(Chaine[static_cast<size_t>(k)]);
    }
  }
  uset_close(Contractions);
}

// True when the character alone gives exactly one collation element with a non-zero primary weight
// that fits one element (no continuation).
bool UnSeulPoidsPrimaire(const UCollator* Collateur, UChar Caractere) {
  UErrorCode Erreur = U_ZERO_ERROR;
  UCollationElements* Elements = ucol_openElements(Collateur, &Caractere, 1, &Erreur);
  if (U_FAILURE(Erreur)) return false;
  int Nombre = 0;
  bool Primaire = false;
  for (int32_t Element = ucol_next(Elements, &Erreur); Element != UCOL_NULLORDER && U_SUCCESS(Erreur);
       Element = ucol_next(Elements, &Erreur)) {
    ++Nombre;
    Primaire = ucol_primaryOrder(Element) != 0;
  }
  ucol_closeElements(Elements);
  return U_SUCCESS(Erreur) && Nombre == 1 && Primaire;
}

// Builds the per-byte tables of the fast path from the collator itself: ranks come from sorting the
// single-element bytes with a primary-strength twin of the collator.
void ConstruireRangs(TypeCollateurThread& Etat, const char* Locale) {
  std::fill(std::begin(Etat.Rang), std::end(Etat.Rang), uint16_t{0});
  std::fill(std::begin(Etat.SansContexte), std::end(Etat.SansContexte), false);
  if (Etat.Collateur == nullptr) return;
  UCollator* Primaire = OuvrirCollateurIcu(Locale, UCOL_PRIMARY);
  if (Primaire == nullptr) return;
  std::fill(std::begin(Etat.SansContexte), std::end(Etat.SansContexte), true);
  MarquerContractions(Etat.Collateur, Etat.SansContexte);

  std::vector<uint8_t> Simples;
  for (int Octet = 0; Octet < 256; ++Octet) {
    const auto o = static_cast<uint8_t>(Octet);
    if (Etat.SansContexte[o] && UnSeulPoidsPrimaire(Etat.Collateur, Windows1252VersUtf16(o)))
      Simples.push_back(o);
  }
  auto Comparer = [&](uint8_t a, uint8_t b) {
    const UChar ua = Windows1252VersUtf16(a), ub = Windows1252VersUtf16(b);
    return ucol_strcoll(Primaire, &ua, 1, &ub, 1);
  };
  std::stable_sort(Simples.begin(), Simples.end(),
                   [&](uint8_t a, uint8_t b) { return Comparer(a, b) == UCOL_LESS; });
  uint16_t Rang = 0;
  for (size_t i = 0; i < Simples.size(); ++i) {
    if (i == 0 || Comparer(Simples[i - 1], Simples[i]) != UCOL_EQUAL) ++Rang;
    Etat.Rang[Simples[i]] = Rang;
  }
  ucol_close(Primaire);
}

void Preparer(TypeCollateurThread& Etat) {
  const uint32_t Generation = GenerationLocale.load(std::memory_order_acquire);
  char Locale[ULOC_FULLNAME_CAPACITY];
  {
    std::lock_guard<std::mutex> Verrou(VerrouLocale);
    std::memcpy(Locale, LocaleCourante, sizeof Locale);
  }
  static_cast<void>(&FermetureCollateur);  // registers the closing at the thread's end
  if (Etat.Collateur != nullptr) ucol_close(Etat.Collateur);
  Etat.Collateur = OuvrirCollateurIcu(Locale, UCOL_SECONDARY);
  ConstruireRangs(Etat, Locale);
  Etat.Generation = Generation;
}

void VersUtf16(const uint8_t* Source, size_t Longueur, UChar* Destination) {
  for (size_t i = 0; i < Longueur; ++i) Destination[i] = Windows1252VersUtf16(Source[i]);
}

int Signe(int Valeur) {
  return (Valeur > 0) - (Valeur < 0);
}

int ComparerParIcu(const UCollator* Collateur, const UChar* A, size_t LongueurA, const UChar* B,
                   size_t LongueurB) {
  if (Collateur == nullptr) {
    // No collator could be opened: fall back to code-unit order rather than fail.
    const size_t n = std::min(LongueurA, LongueurB);
    for (size_t i = 0; i < n; ++i)
      if (A[i] != B[i]) return A[i] < B[i] ? -1 : 1;
    return LongueurA == LongueurB ? 0 : (LongueurA < LongueurB ? -1 : 1);
  }
  return Signe(
      ucol_strcoll(Collateur, A, static_cast<int32_t>(LongueurA), B, static_cast<int32_t>(LongueurB)));
}

// Kept out of line so that the fast path carries no stack buffers.
[[gnu::noinline]] int ComparerEnUtf16(const TypeCollateurThread& Etat, const uint8_t* A, size_t LongueurA,
                                      const uint8_t* B, size_t LongueurB) {
  if (LongueurA <= LongueurPile && LongueurB <= LongueurPile) {
    UChar TexteA[LongueurPile], TexteB[LongueurPile];
    VersUtf16(A, LongueurA, TexteA);
    VersUtf16(B, LongueurB, TexteB);
    return ComparerParIcu(Etat.Collateur, TexteA, LongueurA, TexteB, LongueurB);
  }
  std::vector<UChar> TexteA(LongueurA), TexteB(LongueurB);
  VersUtf16(A, LongueurA, TexteA.data());
  VersUtf16(B, LongueurB, TexteB.data());
  return ComparerParIcu(Etat.Collateur, TexteA.data(), LongueurA, TexteB.data(), LongueurB);
}

// The case-sensitive collator of this thread, opened on first use and again after the locale
// changes; not on the hot path, so a plain thread-local object that closes it at the thread's end.
struct TypeCollateurCasse {
  uint32_t Generation = 0;
  UCollator* Collateur = nullptr;
  ~TypeCollateurCasse() {
    if (Collateur != nullptr) ucol_close(Collateur);
  }
};
thread_local TypeCollateurCasse CollateurCasse;

}  // namespace

UCollator* OuvrirCollateurIcu(const char* Locale, UCollationStrength Force) {
  UErrorCode Erreur = U_ZERO_ERROR;
  UCollator* Collateur = ucol_open(Locale, &Erreur);
  if (U_FAILURE(Erreur)) return nullptr;
  ucol_setAttribute(Collateur, UCOL_STRENGTH, Force, &Erreur);
  ucol_setAttribute(Collateur, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &Erreur);
  ucol_setAttribute(Collateur, UCOL_CASE_LEVEL, UCOL_OFF, &Erreur);
  ucol_setAttribute(Collateur, UCOL_NUMERIC_COLLATION, UCOL_OFF, &Erreur);
  if (U_FAILURE(Erreur)) {
    ucol_close(Collateur);
    return nullptr;
  }
  return Collateur;
}

int ComparerChaines1252AvecCasse(const uint8_t* A, size_t LongueurA, const uint8_t* B, size_t LongueurB) {
  TypeCollateurCasse& Etat = CollateurCasse;
  const uint32_t Generation = GenerationLocale.load(std::memory_order_acquire);
  if (Etat.Generation != Generation) {
    char Locale[ULOC_FULLNAME_CAPACITY];
    {
      std::lock_guard<std::mutex> Verrou(VerrouLocale);
      std::memcpy(Locale, LocaleCourante, sizeof Locale);
    }
    if (Etat.Collateur != nullptr) ucol_close(Etat.Collateur);
    Etat.Collateur = OuvrirCollateurIcu(Locale, UCOL_TERTIARY);
    Etat.Generation = Generation;
  }
  std::vector<UChar> TexteA(LongueurA), TexteB(LongueurB);
  VersUtf16(A, LongueurA, TexteA.data());
  VersUtf16(B, LongueurB, TexteB.data());
  return ComparerParIcu(Etat.Collateur, TexteA.data(), LongueurA, TexteB.data(), LongueurB);
}

char16_t Windows1252VersUtf16(uint8_t Octet) {
  return Octet >= 0x80 && Octet <= 0x9F ? Plage80A9F[Octet - 0x80] : static_cast<char16_t>(Octet);
}

bool DefinirLocaleCollation(const std::string& Locale) {
  if (Locale.size() >= ULOC_FULLNAME_CAPACITY || Locale.find('\0') != std::string::npos) return false;
  UCollator* Essai = OuvrirCollateurIcu(Locale.c_str(), UCOL_SECONDARY);
  if (Essai == nullptr) return false;
  ucol_close(Essai);
  std::lock_guard<std::mutex> Verrou(VerrouLocale);
  std::memset(LocaleCourante, 0, sizeof LocaleCourante);
  std::memcpy(LocaleCourante, Locale.data(), Locale.size());
  GenerationLocale.fetch_add(1, std::memory_order_release);
  return true;
}

uint32_t GenerationLocaleCollation() {
  return GenerationLocale.load(std::memory_order_acquire);
}

std::string LocaleCollation() {
  std::lock_guard<std::mutex> Verrou(VerrouLocale);
  return LocaleCourante;
}

int ComparerChaines1252(const uint8_t* A, size_t LongueurA, const uint8_t* B, size_t LongueurB) {
  TypeCollateurThread& Etat = CollateurThread;
  if (Etat.Generation != GenerationLocale.load(std::memory_order_relaxed)) Preparer(Etat);

  // Fast path: walk the primary weights while both sides have a byte the tables can answer for.
  // The first differing primary weight decides at secondary strength; anything else goes to ICU.
  const size_t Commun = std::min(LongueurA, LongueurB);
  size_t i = 0;
  for (; i < Commun; ++i) {
    const uint8_t a = A[i], b = B[i];
    if (a == b) {
      if (Etat.SansContexte[a]) continue;
      break;
    }
    const uint16_t RangA = Etat.Rang[a], RangB = Etat.Rang[b];
    if (RangA == 0 || RangB == 0) break;
    if (RangA != RangB) return RangA < RangB ? -1 : 1;
  }
  if (i == Commun) {
    if (LongueurA == LongueurB && std::memcmp(A, B, LongueurA) == 0) return 0;
    // Equal primary weights so far: a longer side whose next byte carries a primary weight has
    // more primary weights, and sorts after.
    if (LongueurA != LongueurB) {
      const uint8_t Suivant = LongueurA > LongueurB ? A[Commun] : B[Commun];
      if (Etat.Rang[Suivant] != 0) return LongueurA > LongueurB ? 1 : -1;
    }
  }

  return ComparerEnUtf16(Etat, A, LongueurA, B, LongueurB);
}

int ComparerChainesUtf16(const char16_t* A, size_t LongueurA, const char16_t* B, size_t LongueurB) {
  TypeCollateurThread& Etat = CollateurThread;
  if (Etat.Generation != GenerationLocale.load(std::memory_order_relaxed)) Preparer(Etat);
  return ComparerParIcu(Etat.Collateur, reinterpret_cast<const UChar*>(A), LongueurA,
                        reinterpret_cast<const UChar*>(B), LongueurB);
}

std::string Utf16VersWindows1252(std::u16string_view Texte) {
  std::string Resultat;
  Resultat.reserve(Texte.size());
  for (size_t i = 0; i < Texte.size(); ++i) {
    const char16_t c = Texte[i];
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      Resultat += static_cast<char>(c);
      continue;
    }
    char Octet = '?';
    for (size_t k = 0; k < std::size(Plage80A9F); ++k)
      if (Plage80A9F[k] == c) Octet = static_cast<char>(0x80 + k);
    // A surrogate pair is one character: one "?".
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Texte.size() && Texte[i + 1] >= 0xDC00 &&
        Texte[i + 1] <= 0xDFFF)
      ++i;
    Resultat += Octet;
  }
  return Resultat;
}

}  // namespace plateforme
