// Sort keys of Windows-1252 strings in the collation locale of platform/Collation.
//
// A sort key turns a string into bytes that order as the collation orders the strings: two keys
// compared byte by byte (a key that is a prefix of the other first) give the answer of
// ComparerChaines1252, case ignored, accents and punctuation significant. An index can then keep
// a prefix of each key beside its entries and compare those, reading a string only when two
// prefixes tie.
//
// The keys come from a per-byte table built from ICU for the locale at its first use in a thread:
// each byte's collation elements (an expansion such as "\xE6" or "\xDF" gives several), their
// primary weights, a level separator, then their secondary weights, each weight as its rank among
// the weights of the 256 bytes; the secondary level writes each run of the smallest weight (letters
// without accents) as one byte, so that a name's key is about its length plus two. The table is
// checked against ICU on every pair of bytes when it is built. A locale whose rules a table cannot express (contractions such as Czech "ch", secondary
// weights read backwards, a failed check) gets ICU's own sort keys instead: slower, same order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plateforme {

// Writes the first bytes of the sort key of Texte (Longueur bytes of Windows-1252) into Cle, at most
// Taille of them, and answers the length of the whole key: when it is above Taille the key was cut.
// Bytes of Cle past the key (up to Taille) may be set to zero, never to anything else. Strings of up
// to 255 characters allocate nothing when the table serves the locale.
size_t CleDeTri1252(const uint8_t* Texte, size_t Longueur, uint8_t* Cle, size_t Taille);

// True when the keys of the current locale come from the per-byte table, False when from ICU.
bool CleDeTriParTable();

// True when the keys of the current locale hold no zero byte (they come from the table or from ICU),
// so that a zero may end one inside a longer key; False only without any collator.
bool CleDeTriSansZero();

// Compares two sort keys whole: -1, 0 or 1, a key that is a prefix of the other first.
int ComparerClesDeTri(const uint8_t* A, size_t LongueurA, const uint8_t* B, size_t LongueurB);

}  // namespace plateforme
