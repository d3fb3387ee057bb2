#include "platform/CleTri.h"

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/Collation.h"
#include "platform/CollationIcu.h"

namespace plateforme {

namespace {

// Bytes of one level of one byte's key: an expansion gives a few weights; four are plenty for
// Windows-1252 (the longest expansions are fractions such as "\xBD" = 1, fraction slash, 2).
constexpr size_t PoidsMaximum = 8;

// Strings up to this length take the common way of CleParTable, whose scratch levels live on the
// stack.
constexpr size_t LongueurRapide = 64;

struct TypePoidsOctet {
  uint8_t NombrePrimaires = 0, NombreSecondaires = 0;
  uint8_t Primaires[PoidsMaximum] = {};
  uint8_t Secondaires[PoidsMaximum] = {};
};

// The table of this thread for the locale of generation Generation; ParTable False: ICU's keys.
struct TypeTableCles {
  uint32_t Generation = 0;
  bool ParTable = false;
  UCollator* Collateur = nullptr;
  TypePoidsOctet Poids[256];
  // Contractions of two bytes (Catalan "l\xB7" in the root rules): the first byte is flagged, and
  // the weights of each pair are kept apart.
  bool DebutPaire[256] = {};
  std::vector<std::pair<uint16_t, TypePoidsOctet>> Paires;  // first byte × 256 + second byte
  // Each byte's weights packed in a word when it starts no pair and has at most one weight at each
  // level, as nearly every letter: a key is made at every search, and names are such bytes.
  uint32_t Simples[256] = {};
  ~TypeTableCles() {
    if (Collateur != nullptr) ucol_close(Collateur);
  }
};

thread_local TypeTableCles TableThread;

// The fields of TypeTableCles::Simples: the primary weight in the low byte, the secondary one in
// the third, a bit for each telling whether the byte has it; Complexe for any other byte. Commun
// marks the bytes with a primary weight and the smallest secondary one (letters without accents,
// space, hyphen): such a byte adds its primary weight and lengthens the run of smallest weights that
// the secondary level counts, nothing else.
constexpr uint32_t AvecPrimaire = 1u << 8, AvecSecondaire = 1u << 24, Commun = 1u << 30, Complexe = 1u << 31;

// Level separator; every weight is ranked from 2 so that it sorts after the separator, and the
// separator after the end of a key.
constexpr uint8_t Separateur = 1;

// The contractions of the locale that Windows-1252 text can meet: those made of its characters only.
// Pairs go into Paires; False when there is a longer one, which a table of bytes and pairs cannot
// express.
bool ListerContractions(const UCollator* Collateur, std::vector<std::pair<uint8_t, uint8_t>>& Paires) {
  std::vector<int> Octet1252(0x10000, -1);
  for (int Octet = 0; Octet < 256; ++Octet) Octet1252[Windows1252VersUtf16(static_cast<uint8_t>(Octet))] = Octet;
  auto Octet = [&](UChar32 c) { return c >= 0 && c < 0x10000 ? Octet1252[static_cast<size_t>(c)] : -1; };
  UErrorCode Erreur = U_ZERO_ERROR;
  USet* Contractions = uset_openEmpty();
  ucol_getContractionsAndExpansions(Collateur, Contractions, nullptr, true, &Erreur);
  bool Exprimable = U_SUCCESS(Erreur);
  std::vector<UChar> Chaine(64);
  const int32_t Nombre = uset_getItemCount(Contractions);
  for (int32_t i = 0; i < Nombre && Exprimable; ++i) {
    UChar32 Debut = 0, Fin = 0;
    UErrorCode E = U_ZERO_ERROR;
    int32_t Longueur = uset_getItem(Contractions, i, &Debut, &Fin, Chaine.data(),
                                    static_cast<int32_t>(Chaine.size()), &E);
    if (E == U_BUFFER_OVERFLOW_ERROR) {
      Chaine.resize(static_cast<size_t>(Longueur) + 1);
      E = U_ZERO_ERROR;
      Longueur = uset_getItem(Contractions, i, &Debut, &Fin, Chaine.data(), static_cast<int32_t>(Chaine.size()), &E);
    }
    if (U_FAILURE(E)) {
      Exprimable = false;
    } else if (Longueur == 0) {
      // Single code points: a contraction's start, harmless alone.
    } else {
      bool Toute1252 = true;
      for (int32_t k = 0; k < Longueur; ++k) Toute1252 = Toute1252 && Octet(Chaine[static_cast<size_t>(k)]) >= 0;
      if (!Toute1252) continue;
      if (Longueur != 2) {
        Exprimable = false;
      } else {
        Paires.push_back({static_cast<uint8_t>(Octet(Chaine[0])), static_cast<uint8_t>(Octet(Chaine[1]))});
      }
    }
  }
  uset_close(Contractions);
  return Exprimable;
}

// The collation elements of one or two characters as (primary, secondary) pairs, the two halves of
// a long element joined. False when ICU fails.
bool Elements(const UCollator* Collateur, const UChar* Texte, int32_t Longueur,
              std::vector<std::pair<uint32_t, uint32_t>>& Liste) {
  Liste.clear();
  UErrorCode Erreur = U_ZERO_ERROR;
  UCollationElements* Iterateur = ucol_openElements(Collateur, Texte, Longueur, &Erreur);
  if (U_FAILURE(Erreur)) return false;
  for (int32_t Element = ucol_next(Iterateur, &Erreur); Element != UCOL_NULLORDER && U_SUCCESS(Erreur);
       Element = ucol_next(Iterateur, &Erreur)) {
    const auto e = static_cast<uint32_t>(Element);
    if ((e & 0xC0) == 0xC0 && !Liste.empty()) {
      // Continuation: the low halves of the previous element's weights.
      Liste.back().first |= e >> 16;
      Liste.back().second |= (e >> 8) & 0xFF;
      continue;
    }
    Liste.push_back({e & 0xFFFF0000u, ((e >> 8) & 0xFF) << 8});
  }
  ucol_closeElements(Iterateur);
  return U_SUCCESS(Erreur);
}

// The weights of the byte at i, or of the pair starting there (then i steps over both).
const TypePoidsOctet& PoidsEn(const TypeTableCles& Table, const uint8_t* Texte, size_t Longueur, size_t& i) {
  if (Table.DebutPaire[Texte[i]] && i + 1 < Longueur) {
    const auto Code = static_cast<uint16_t>(Texte[i] * 256 + Texte[i + 1]);
    for (const auto& [Paire, Poids] : Table.Paires)
      if (Paire == Code) {
        ++i;
        return Poids;
      }
  }
  return Table.Poids[Texte[i]];
}

// The ranks of the secondary weights start at 2 (Classer): the smallest one.
constexpr uint8_t SecondairePlusPetit = 2;
// The longest run of smallest secondary weights that one byte of a key counts.
constexpr size_t RunCommunsMaximum = 126;

// The byte that ends a key's secondary level after a run of k (< RunCommunsMaximum) smallest weights.
constexpr uint8_t FinDeRun(size_t k) {
  return static_cast<uint8_t>(2 + k);
}

// The secondary level of a key, shortened: nearly every weight is the smallest one (letters without
// accents), and keys are kept inline in indexes, where every byte costs memory and time. A run of k
// smallest weights becomes one byte: 255 − k when another weight ends it (then that weight's own
// byte), 2 + k when the key ends; 129 stands for 126 of them with more to come. These bytes order as
// the weights did: the run that ends sooner meets a greater weight first and sorts after, and the end
// of a key sorts before any weight.
template <typename FEcrire>
class TSecondairesCompactes {
 public:
  explicit TSecondairesCompactes(FEcrire& Ecrire) : FEcrireOctet(Ecrire) {}
  void Ajouter(uint8_t Poids) {
    if (Poids == SecondairePlusPetit) {
      ++FCommuns;
      return;
    }
    Vider();
    FEcrireOctet(static_cast<uint8_t>(255 - FCommuns));
    FEcrireOctet(Poids);
    FCommuns = 0;
  }
  // k more smallest weights.
  void AjouterCommuns(size_t k) { FCommuns += k; }
  void Finir() {
    Vider();
    FEcrireOctet(FinDeRun(FCommuns));
  }

 private:
  void Vider() {
    for (; FCommuns >= RunCommunsMaximum; FCommuns -= RunCommunsMaximum)
      FEcrireOctet(static_cast<uint8_t>(255 - RunCommunsMaximum));
  }
  FEcrire& FEcrireOctet;
  size_t FCommuns = 0;
};

size_t CleParTable(const TypeTableCles& Table, const uint8_t* Texte, size_t Longueur, uint8_t* Cle,
                   size_t Taille) {
  size_t n = 0;
  auto Ecrire = [&](uint8_t Octet) {
    if (n < Taille) Cle[n] = Octet;
    ++n;
  };
  if (Longueur + 2 <= Taille && Longueur < RunCommunsMaximum) {
    // Most names have only common bytes: their key is their primary weights, the separator and the
    // run of their smallest secondary weights, written straight into the key. At the first other
    // byte the general way below starts again.
    const uint32_t* Simples = Table.Simples;
    size_t i = 0;
    for (; i < Longueur; ++i) {
      const uint32_t Simple = Simples[Texte[i]];
      if ((Simple & Commun) == 0) break;
      Cle[i] = static_cast<uint8_t>(Simple);
    }
    if (i == Longueur) {
      Cle[Longueur] = Separateur;
      Cle[Longueur + 1] = FinDeRun(Longueur);
      return Longueur + 2;
    }
  }
  if (Longueur <= LongueurRapide) {
    // One pass: the primary weights into one scratch level, the secondary ones, already shortened,
    // into another; the key is then copied out, cut. A byte's weights come from its packed word
    // when it has one, else are copied whole (its arrays are PoidsMaximum long).
    uint8_t Primaires[(LongueurRapide + 1) * PoidsMaximum];
    uint8_t Niveau2[(LongueurRapide + 1) * PoidsMaximum * 2 + 8];
    size_t np = 0, ns = 0;
    auto EcrireNiveau2 = [&](uint8_t Octet) { Niveau2[ns++] = Octet; };
    TSecondairesCompactes Secondaires(EcrireNiveau2);
    // The run of smallest secondary weights is counted here, in a register, and handed over before
    // any other weight: a common byte then costs a few instructions and no branch.
    const uint32_t* Simples = Table.Simples;
    size_t Communs = 0;
    for (size_t i = 0; i < Longueur; ++i) {
      const uint32_t Simple = Simples[Texte[i]];
      if (Simple & Commun) {
        Primaires[np++] = static_cast<uint8_t>(Simple);
        ++Communs;
        continue;
      }
      Secondaires.AjouterCommuns(Communs);
      Communs = 0;
      if ((Simple & Complexe) == 0) {
        Primaires[np] = static_cast<uint8_t>(Simple);
        np += (Simple & AvecPrimaire) != 0;
        if (Simple & AvecSecondaire) Secondaires.Ajouter(static_cast<uint8_t>(Simple >> 16));
        continue;
      }
      const TypePoidsOctet& P = PoidsEn(Table, Texte, Longueur, i);
      std::memcpy(Primaires + np, P.Primaires, PoidsMaximum);
      np += P.NombrePrimaires;
      for (uint8_t k = 0; k < P.NombreSecondaires; ++k) Secondaires.Ajouter(P.Secondaires[k]);
    }
    Secondaires.AjouterCommuns(Communs);
    Secondaires.Finir();
    std::memcpy(Cle, Primaires, std::min(np, Taille));
    n = np;
    Ecrire(Separateur);
    if (n < Taille) std::memcpy(Cle + n, Niveau2, std::min(ns, Taille - n));
    return n + ns;
  }
  TSecondairesCompactes Secondaires(Ecrire);
  for (size_t i = 0; i < Longueur; ++i) {
    const TypePoidsOctet& P = PoidsEn(Table, Texte, Longueur, i);
    for (uint8_t k = 0; k < P.NombrePrimaires; ++k) Ecrire(P.Primaires[k]);
  }
  Ecrire(Separateur);
  for (size_t i = 0; i < Longueur; ++i) {
    const TypePoidsOctet& P = PoidsEn(Table, Texte, Longueur, i);
    for (uint8_t k = 0; k < P.NombreSecondaires; ++k) Secondaires.Ajouter(P.Secondaires[k]);
  }
  Secondaires.Finir();
  return n;
}

size_t CleParIcu(const UCollator* Collateur, const uint8_t* Texte, size_t Longueur, uint8_t* Cle,
                 size_t Taille) {
  std::vector<UChar> Utf16(Longueur);
  for (size_t i = 0; i < Longueur; ++i) Utf16[i] = Windows1252VersUtf16(Texte[i]);
  std::vector<uint8_t> Tout(64 + 4 * Longueur);
  int32_t n = ucol_getSortKey(Collateur, Utf16.data(), static_cast<int32_t>(Longueur), Tout.data(),
                              static_cast<int32_t>(Tout.size()));
  if (n > static_cast<int32_t>(Tout.size())) {
    Tout.resize(static_cast<size_t>(n));
    n = ucol_getSortKey(Collateur, Utf16.data(), static_cast<int32_t>(Longueur), Tout.data(), n);
  }
  // The key ends with a zero byte, which the byte order does not need.
  const size_t Longueur16 = n > 0 ? static_cast<size_t>(n) - 1 : 0;
  std::memcpy(Cle, Tout.data(), std::min(Longueur16, Taille));
  return Longueur16;
}

// Ranks the distinct weights from 2; False when there are too many for one byte.
bool Classer(std::map<uint32_t, uint8_t>& Rangs) {
  if (Rangs.size() > 254) return false;
  uint8_t Rang = 2;
  for (auto& [Poids, R] : Rangs) R = Rang++;
  return true;
}

// Builds the table from the collator's elements and checks it on every string of one and two bytes
// (sorted by key, each neighbour compared by ICU); False when the locale's rules are beyond it.
bool ConstruireTable(TypeTableCles& Table) {
  UErrorCode Erreur = U_ZERO_ERROR;
  if (ucol_getAttribute(Table.Collateur, UCOL_FRENCH_COLLATION, &Erreur) == UCOL_ON || U_FAILURE(Erreur))
    return false;
  std::vector<std::pair<uint8_t, uint8_t>> Paires;
  if (!ListerContractions(Table.Collateur, Paires)) return false;
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> Listes(256 + Paires.size());
  std::map<uint32_t, uint8_t> RangsPrimaires, RangsSecondaires;
  for (size_t k = 0; k < Listes.size(); ++k) {
    UChar Texte[2];
    int32_t Longueur = 1;
    if (k < 256) {
      Texte[0] = Windows1252VersUtf16(static_cast<uint8_t>(k));
    } else {
      Texte[0] = Windows1252VersUtf16(Paires[k - 256].first);
      Texte[1] = Windows1252VersUtf16(Paires[k - 256].second);
      Longueur = 2;
    }
    if (!Elements(Table.Collateur, Texte, Longueur, Listes[k])) return false;
    for (const auto& [Primaire, Secondaire] : Listes[k]) {
      if (Primaire != 0) RangsPrimaires[Primaire] = 0;
      if (Secondaire != 0) RangsSecondaires[Secondaire] = 0;
    }
  }
  if (!Classer(RangsPrimaires) || !Classer(RangsSecondaires)) return false;
  auto Remplir = [&](const std::vector<std::pair<uint32_t, uint32_t>>& Liste, TypePoidsOctet& P) {
    P = {};
    for (const auto& [Primaire, Secondaire] : Liste) {
      if (P.NombrePrimaires == PoidsMaximum || P.NombreSecondaires == PoidsMaximum) return false;
      if (Primaire != 0) P.Primaires[P.NombrePrimaires++] = RangsPrimaires[Primaire];
      if (Secondaire != 0) P.Secondaires[P.NombreSecondaires++] = RangsSecondaires[Secondaire];
    }
    return true;
  };
  std::fill(std::begin(Table.DebutPaire), std::end(Table.DebutPaire), false);
  Table.Paires.clear();
  for (size_t k = 0; k < Listes.size(); ++k) {
    if (k < 256) {
      if (!Remplir(Listes[k], Table.Poids[k])) return false;
      continue;
    }
    TypePoidsOctet P;
    if (!Remplir(Listes[k], P)) return false;
    const auto [Premier, Second] = Paires[k - 256];
    Table.DebutPaire[Premier] = true;
    Table.Paires.push_back({static_cast<uint16_t>(Premier * 256 + Second), P});
  }
  for (size_t k = 0; k < 256; ++k) {
    const TypePoidsOctet& P = Table.Poids[k];
    if (Table.DebutPaire[k] || P.NombrePrimaires > 1 || P.NombreSecondaires > 1) {
      Table.Simples[k] = Complexe;
      continue;
    }
    Table.Simples[k] = (P.NombrePrimaires != 0 ? AvecPrimaire | P.Primaires[0] : 0) |
                       (P.NombreSecondaires != 0 ? AvecSecondaire | uint32_t{P.Secondaires[0]} << 16 : 0);
    if (P.NombrePrimaires == 1 && P.NombreSecondaires == 1 && P.Secondaires[0] == SecondairePlusPetit)
      Table.Simples[k] |= Commun;
  }

  // Every string of one and two bytes, in the order of its key; ICU must agree with each neighbour.
  struct TypeEssai {
    uint8_t Texte[2];
    uint8_t Longueur;
    uint8_t NombreOctets;
    uint8_t Cle[2 * PoidsMaximum + 1 + 2 * 2 * PoidsMaximum + 1];  // a secondary weight takes two bytes at most
  };
  std::vector<TypeEssai> Essais;
  Essais.reserve(256 + 65536);
  for (int a = 0; a < 256; ++a)
    for (int b = -1; b < 256; ++b) {
      TypeEssai E{};
      E.Texte[0] = static_cast<uint8_t>(a);
      E.Texte[1] = static_cast<uint8_t>(b < 0 ? 0 : b);
      E.Longueur = b < 0 ? 1 : 2;
      const size_t n = CleParTable(Table, E.Texte, E.Longueur, E.Cle, sizeof E.Cle);
      if (n > sizeof E.Cle) return false;
      E.NombreOctets = static_cast<uint8_t>(n);
      Essais.push_back(E);
    }
  auto Ordre = [](const TypeEssai& A, const TypeEssai& B) {
    return ComparerClesDeTri(A.Cle, A.NombreOctets, B.Cle, B.NombreOctets);
  };
  std::sort(Essais.begin(), Essais.end(), [&](const TypeEssai& A, const TypeEssai& B) { return Ordre(A, B) < 0; });
  for (size_t k = 1; k < Essais.size(); ++k) {
    const TypeEssai &A = Essais[k - 1], &B = Essais[k];
    const UChar Ua[2] = {Windows1252VersUtf16(A.Texte[0]), Windows1252VersUtf16(A.Texte[1])};
    const UChar Ub[2] = {Windows1252VersUtf16(B.Texte[0]), Windows1252VersUtf16(B.Texte[1])};
    if (ucol_strcoll(Table.Collateur, Ua, A.Longueur, Ub, B.Longueur) != Ordre(A, B)) return false;
  }
  return true;
}

TypeTableCles& Preparer() {
  TypeTableCles& Table = TableThread;
  const uint32_t Generation = GenerationLocaleCollation();
  if (Table.Generation == Generation && Table.Collateur != nullptr) return Table;
  if (Table.Collateur != nullptr) ucol_close(Table.Collateur);
  Table.Collateur = OuvrirCollateurIcu(LocaleCollation().c_str(), UCOL_SECONDARY);
  Table.ParTable = Table.Collateur != nullptr && ConstruireTable(Table);
  Table.Generation = Generation;
  return Table;
}

}  // namespace

size_t CleDeTri1252(const uint8_t* Texte, size_t Longueur, uint8_t* Cle, size_t Taille) {
  const TypeTableCles& Table = Preparer();
  if (Table.ParTable) return CleParTable(Table, Texte, Longueur, Cle, Taille);
  if (Table.Collateur != nullptr) return CleParIcu(Table.Collateur, Texte, Longueur, Cle, Taille);
  // No collator at all: ComparerChaines1252 falls back to code-unit order, and so do the keys.
  size_t n = 0;
  for (size_t i = 0; i < Longueur; ++i) {
    const char16_t c = Windows1252VersUtf16(Texte[i]);
    for (const uint8_t Octet : {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)}) {
      if (n < Taille) Cle[n] = Octet;
      ++n;
    }
  }
  return n;
}

bool CleDeTriParTable() {
  return Preparer().ParTable;
}

bool CleDeTriSansZero() {
  return Preparer().Collateur != nullptr;
}

int ComparerClesDeTri(const uint8_t* A, size_t LongueurA, const uint8_t* B, size_t LongueurB) {
  const int Reponse = std::memcmp(A, B, std::min(LongueurA, LongueurB));
  if (Reponse != 0) return Reponse < 0 ? -1 : 1;
  return LongueurA == LongueurB ? 0 : (LongueurA < LongueurB ? -1 : 1);
}

}  // namespace plateforme
