/*
 * Turns short texts into fixed coded forms and back, and draws numbers from a seeded 16-bit
 * generator. The string functions build on one another: CrypterChaine enciphers padded blocks,
 * CrypterChaineControlee puts a digest and a length in front, and BrouillerChaine passes that
 * sealed text through keyed rounds. Their decoding counterparts answer an empty text for malformed
 * input. TZoneEncryption and TEncryption instead XOR bytes with the generator, whose state belongs
 * to the calling thread, so enciphering also resets the numbers TNombreAleatoire gives next on
 * that thread. Both ends must use the same key texts and profile constants.
 */
#include "runtime/Chiffrement.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/Cryptographie.h"
#include "platform/Reglages.h"
#include "runtime/ProfilProtocole.h"
#include "runtime/Unites.h"

namespace {

// The values left to each implementation live in the protocol profile: changing any of them changes
// every scrambled service command line and every coded login, password and XOR stream between
// peers, and they are pinned by golden tests.
char CaractereTour(int Tour) {
  return static_cast<char>('A' + (PasCaractereTour * Tour + DecalageCaractereTour) % 26);
}

// S1, S3 and C1 produce the table's values; S2, S4 and C2 choose which entry is drawn. Seeding
// mixes all four words but advances C1 alone.
struct TypeEtatFibonacci {
  uint16_t S1, S2, S3, S4;
  uint16_t C1, C2;
  std::array<uint16_t, TailleTableFibonacci> Table;
  bool Initialise;
};

thread_local TypeEtatFibonacci Fibonacci{};

// One step: s := a + b + c; c advances; a := b; b := s with its bytes swapped; answers the new b.
uint16_t Pas(uint16_t& a, uint16_t& b, uint16_t& c) {
  // The sum is kept modulo 65536. With a = 1, b = 2 and c = 255, s is 258 (0x0102), so a becomes
  // 2, c 256 and b 0x0201, which is 513.
  const auto s = static_cast<uint16_t>(a + b + c);
  ++c;
  a = b;
  b = static_cast<uint16_t>((s << 8) | (s >> 8));
  return b;
}

// Answers -1 for any other character. BlocDeHexa does not test for it, so its callers check the
// whole text first.
int ValeurHexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool EstHexaSansCasse(std::string_view Texte) {
  for (const char c : Texte)
    if (ValeurHexa(c) < 0) return false;
  return true;
}

// Missing bytes stay binary zero here, whereas CrypterChaine fills a partial block with the
// character '0'. The two therefore encipher the same short text differently.
plateforme::TypeBloc16 BlocDe(std::string_view Octets) {
  plateforme::TypeBloc16 Bloc{};
  std::memcpy(Bloc.data(), Octets.data(), std::min<size_t>(Octets.size(), Bloc.size()));
  return Bloc;
}

void AjouterHexa(std::string& Sortie, const plateforme::TypeBloc16& Bloc) {
  for (const uint8_t Octet : Bloc) Sortie += OctetEnHexa(Octet);
}

// Bytes of 32 hexadecimal characters already checked.
plateforme::TypeBloc16 BlocDeHexa(std::string_view Hexa) {
  plateforme::TypeBloc16 Bloc{};
  for (size_t i = 0; i < Bloc.size(); ++i)
    Bloc[i] = static_cast<uint8_t>(ValeurHexa(Hexa[2 * i]) * 16 + ValeurHexa(Hexa[2 * i + 1]));
  return Bloc;
}

// Equality of two hexadecimal texts, either case.
bool EgauxHexa(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(A[i])) != std::toupper(static_cast<unsigned char>(B[i])))
      return false;
  return true;
}

// The digest is 16 bytes whatever the length of the key text, exactly the size of an AES-128 key.
plateforme::TChiffreAES128 ChiffreDeCle(std::string_view Cle) {
  return plateforme::TChiffreAES128(plateforme::DigestMD5(Cle));
}

// The key of each round of the scrambler: Cles[0] is the constant, Cles[r + 1] the key of round r.
std::array<std::string, ToursBrouillage + 1> ClesBrouillage(const std::string& Constante) {
  // Each key is the digest of the previous key plus a round letter, followed by the constant. They
  // form a chain, so unscrambling must also build them from the first one up, even though it uses
  // them backwards.
  std::array<std::string, ToursBrouillage + 1> Cles;
  Cles[0] = Constante;
  for (int r = 0; r < ToursBrouillage; ++r)
    Cles[r + 1] = EmpreinteMD5(Cles[r] + CaractereTour(r)) + Constante;
  return Cles;
}

}  // namespace

std::string LireCleChiffrement(std::string_view NomValeur, std::string_view Defaut) {
  // The first usable value ends the search, so the order of this list is what puts the machine
  // setting ahead of the user's.
  for (const auto Niveau :
       {plateforme::TypeNiveauReglages::Machine, plateforme::TypeNiveauReglages::Utilisateur}) {
    plateforme::TypeValeurReglage Valeur;
    if (plateforme::LireValeurReglage(Niveau, CheminReglagesChiffrement, NomValeur, Valeur) ==
            plateforme::TypeResultatReglage::Reussi &&
        Valeur.Genre == plateforme::TypeValeurReglage::TypeGenre::Chaine && !Valeur.Texte.empty())
      return Valeur.Texte;
  }
  return std::string(Defaut);
}

// ---------------------------------------------------------------------------------------------------
// Hexadecimal

std::string OctetEnHexa(uint8_t Octet) {
  static const char Chiffres[] = "0123456789ABCDEF";
  return {Chiffres[Octet >> 4], Chiffres[Octet & 15]};
}

std::string ChaineEnHexa(std::string_view Texte) {
  std::string Hexa;
  Hexa.reserve(2 * Texte.size());
  for (const char c : Texte) Hexa += OctetEnHexa(static_cast<uint8_t>(c));
  return Hexa;
}

std::string HexaEnChaine(std::string_view Hexa) {
  std::string Texte;
  Texte.reserve(Hexa.size() / 2);
  // Stopping at i + 1 leaves out an odd last character: "4A7" gives the single byte 0x4A.
  for (size_t i = 0; i + 1 < Hexa.size(); i += 2) {
    const int Haut = ValeurHexa(Hexa[i]);
    const int Bas = ValeurHexa(Hexa[i + 1]);
    if (Haut < 0 || Bas < 0)
      throw EErreurConversion("'" + std::string(Hexa.substr(i, 2)) + "' n'est pas une valeur hexad\xE9"
                              "cimale valide");
    Texte += static_cast<char>(Haut * 16 + Bas);
  }
  return Texte;
}

int32_t HexaEnEntier(std::string_view Hexa) {
  if (Hexa.empty() || Hexa.size() > 8 || !EstHexaSansCasse(Hexa))
    throw EErreurConversion("'" + std::string(Hexa) + "' n'est pas un entier hexad\xE9"
                              "cimal valide");
  uint32_t Valeur = 0;
  // Accumulated unsigned, since 8 digits can exceed the Int32 range; the final cast turns
  // "80000000" into -2147483648.
  for (const char c : Hexa) Valeur = Valeur * 16 + static_cast<uint32_t>(ValeurHexa(c));
  return static_cast<int32_t>(Valeur);
}

bool EstHexa(std::string_view Texte) {
  if (Texte.size() % 2 != 0) return false;
  // Lower case is refused here, unlike in EstHexaSansCasse, so BrouillerChaine does not decode a
  // scrambled text whose letters were lowered.
  for (const char c : Texte)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::string EmpreinteMD5(std::string_view Texte) {
  std::string Hexa;
  AjouterHexa(Hexa, plateforme::DigestMD5(Texte));
  return Hexa;
}

// ---------------------------------------------------------------------------------------------------
// String cipher

std::string CrypterBloc(std::string_view Cle, std::string_view Bloc) {
  std::string Hexa;
  AjouterHexa(Hexa, ChiffreDeCle(Cle).Chiffrer(BlocDe(Bloc)));
  return Hexa;
}

std::string DecrypterBloc(std::string_view Cle, std::string_view Hexa) {
  // BlocDeHexa reads 32 characters without checking, so both tests must come before it.
  if (Hexa.size() != 32 || !EstHexaSansCasse(Hexa)) return {};
  std::string Resultat;
  AjouterHexa(Resultat, ChiffreDeCle(Cle).Dechiffrer(BlocDeHexa(Hexa)));
  return Resultat;
}

std::string CrypterChaine(std::string_view Texte, std::string_view Cle) {
  if (Texte.empty()) return {};
  plateforme::TChiffreAES128 Chiffre = ChiffreDeCle(Cle);
  std::string Hexa;
  Hexa.reserve((Texte.size() + 15) / 16 * 32);
  for (size_t Debut = 0; Debut < Texte.size(); Debut += 16) {
    std::string_view Morceau = Texte.substr(Debut, 16);
    plateforme::TypeBloc16 Bloc;
    // "abc" is enciphered as "abc" followed by thirteen '0'. Nothing in the result tells padding
    // from text, which is why the sealed form records the length.
    Bloc.fill('0');
    std::memcpy(Bloc.data(), Morceau.data(), Morceau.size());
    AjouterHexa(Hexa, Chiffre.Chiffrer(Bloc));
  }
  return Hexa;
}

std::string DecrypterChaine(std::string_view Hexa, std::string_view Cle) {
  if (Hexa.size() % 32 != 0 || !EstHexaSansCasse(Hexa)) return {};
  if (Hexa.empty()) return {};
  plateforme::TChiffreAES128 Chiffre = ChiffreDeCle(Cle);
  std::string Texte;
  Texte.reserve(Hexa.size() / 2);
  for (size_t Debut = 0; Debut < Hexa.size(); Debut += 32) {
    const plateforme::TypeBloc16 Bloc = Chiffre.Dechiffrer(BlocDeHexa(Hexa.substr(Debut, 32)));
    Texte.append(reinterpret_cast<const char*>(Bloc.data()), Bloc.size());
  }
  return Texte;
}

std::string CrypterChaineControlee(std::string_view Texte, std::string_view Cle) {
  char Longueur[16];
  // Zero padding gives the length its 10 characters, so the enciphered part starts at 32 + 10 =
  // 42, where DecrypterChaineControlee looks for it.
  std::snprintf(Longueur, sizeof Longueur, "%010zu", Texte.size());
  std::string Clair(Texte);
  return EmpreinteMD5(Clair + std::string(Cle)) + Longueur + CrypterChaine(Texte, Cle);
}

std::string DecrypterChaineControlee(std::string_view Scelle, std::string_view Cle) {
  // 17 characters take two blocks, so their sealed form has 42 + 64 = 106 characters. Exactly 42
  // is what sealing an empty text gives, and the answer is empty for that too.
  if (Scelle.size() <= 42 || (Scelle.size() - 42) % 32 != 0) return {};
  const std::string_view Empreinte = Scelle.substr(0, 32);
  const std::string_view Chiffres = Scelle.substr(32, 10);
  size_t Longueur = 0;
  for (const char c : Chiffres) {
    if (c < '0' || c > '9') return {};  // not a number: a length of 0
    Longueur = Longueur * 10 + static_cast<size_t>(c - '0');
  }
  if (Longueur == 0) return {};
  std::string Texte = DecrypterChaine(Scelle.substr(42), Cle);
  // Removes the padding before the digest is compared, since the digest was taken over the
  // unpadded text.
  if (Texte.size() > Longueur) Texte.resize(Longueur);
  if (!EgauxHexa(EmpreinteMD5(Texte + std::string(Cle)), Empreinte)) return {};
  return Texte;
}

// ---------------------------------------------------------------------------------------------------
// Scrambler

std::string BrouillerChaine(std::string_view Texte, bool Coder) {
  const std::string Constante = LireCleChiffrement("Cle Brouillage", CleBrouillageParDefaut);
  const auto Cles = ClesBrouillage(Constante);
  if (Coder) {
    // The sealed text has 42 characters plus a multiple of 32, so six more make a multiple of 16.
    // Five characters of text give 42 + 32 + 6 = 80, five whole blocks, and the rounds never add
    // padding of their own.
    std::string Resultat = CrypterChaineControlee(Texte, Constante) + "000000";
    // Each round enciphers under one key and deciphers under the next, which leaves the length
    // unchanged. The result is arbitrary bytes, hence the hexadecimal form returned.
    for (int r = 0; r < ToursBrouillage; ++r)
      Resultat = DecrypterChaine(CrypterChaine(Resultat, Cles[r]), Cles[r + 1]);
    return ChaineEnHexa(Resultat);
  }
  // Also guarantees that HexaEnChaine below has no invalid pair to throw on.
  if (!EstHexa(Texte)) return {};
  std::string Resultat = HexaEnChaine(Texte);
  // Every round keeps whole blocks: anything else was not scrambled here.
  if (Resultat.size() % 16 != 0) return {};
  // Undoes the rounds from last to first: enciphering under Cles[r + 1] cancels the round's
  // deciphering, then deciphering under Cles[r] cancels its enciphering.
  for (int r = ToursBrouillage - 1; r >= 0; --r)
    Resultat = DecrypterChaine(CrypterChaine(Resultat, Cles[r + 1]), Cles[r]);
  if (Resultat.size() < 6) return {};
  // The six added characters are dropped without being compared; the length and digest of the
  // sealed form decide whether the text is accepted.
  Resultat.resize(Resultat.size() - 6);
  return DecrypterChaineControlee(Resultat, Constante);
}

// ---------------------------------------------------------------------------------------------------
// Generator and XOR stream

void TGraineFibonacci::Initialiser(std::string_view Graine) {
  TypeEtatFibonacci& E = Fibonacci;
  E.S1 = DepartFibonacci[0];
  E.S2 = DepartFibonacci[1];
  E.S3 = DepartFibonacci[2];
  E.S4 = DepartFibonacci[3];
  E.C1 = 0;
  E.C2 = 1;
  for (const char Caractere : Graine) {
    // Without this cast, a character above 127 would be added as a negative number wherever char
    // is signed, and would give another sequence.
    const auto ch = static_cast<uint8_t>(Caractere);
    // Pas has already changed S1 and S3 when its result is stored over S1, and the next three
    // lines read those new values. Reordering them changes every number drawn.
    E.S1 = static_cast<uint16_t>(Pas(E.S1, E.S3, E.C1) + ch);
    E.S2 = static_cast<uint16_t>(ch + Pas(E.S1, E.S4, E.C1));
    E.S3 = static_cast<uint16_t>(ch + Pas(E.S2, E.S3, E.C1));
    E.S4 = static_cast<uint16_t>(ch + Pas(E.S2, E.S4, E.C1));
  }
  // C1 is not reset after the seed: three characters leave it at 12, and filling the table goes on
  // from there.
  for (uint16_t& Entree : E.Table) Entree = Pas(E.S1, E.S3, E.C1);
  E.Initialise = true;
}

uint16_t TGraineFibonacci::Suivant() {
  TypeEtatFibonacci& E = Fibonacci;
  if (!E.Initialise) Initialiser({});
  // The reference keeps the chosen slot: its old value is the answer, and a fresh number from the
  // other pair of words replaces it.
  uint16_t& Entree = E.Table[Pas(E.S2, E.S4, E.C2) % TailleTableFibonacci];
  const uint16_t Resultat = Entree;
  Entree = Pas(E.S1, E.S3, E.C1);
  return Resultat;
}

void TZoneEncryption::Crypter(std::span<uint8_t> Octets) const {
  // Reseeding on each call makes a second pass restore the data. It also means that enciphering a
  // text in two pieces differs from enciphering it whole.
  TGraineFibonacci::Initialiser(FCle);
  const size_t n = Octets.size();
  // For 5 bytes this loop draws 3 numbers, the last giving only its low byte, and the closing loop
  // draws 2 more, 5 in all.
  for (size_t i = 0; i < n; i += 2) {
    const uint16_t Nombre = TGraineFibonacci::Suivant();
    Octets[i] ^= static_cast<uint8_t>(Nombre);
    if (i + 1 < n) Octets[i + 1] ^= static_cast<uint8_t>(Nombre >> 8);
  }
  // The stream was an array of n words, each XORed with a number of its own, of which only the
  // first n bytes were kept: the generator moves on by n numbers, as every peer's does.
  for (size_t i = (n + 1) / 2; i < n; ++i) TGraineFibonacci::Suivant();
}

void TZoneEncryption::Crypter(std::string& Flux) const {
  Crypter(std::span<uint8_t>(reinterpret_cast<uint8_t*>(Flux.data()), Flux.size()));
}

std::string TEncryption::Crypter(std::string_view Texte, uint16_t LongueurCle) {
  // A key length beyond the text is cut to it; nothing is then left to encipher and the text comes
  // back unchanged.
  const size_t Longueur = std::min<size_t>(LongueurCle, Texte.size());
  std::string Resultat(Texte);
  const std::span<uint8_t> Reste(reinterpret_cast<uint8_t*>(Resultat.data()) + Longueur,
                                 Resultat.size() - Longueur);
  // The key is the prefix that stays readable in the result, so the receiver needs only the same
  // LongueurCle. With 2, "ABCDEF" keeps "AB" and has its last four characters XORed.
  TZoneEncryption(std::string(Texte.substr(0, Longueur))).Crypter(Reste);
  return Resultat;
}

void InitialiserUniteChiffrement() {
  TracerModule("Initialisation du module Chiffrement.");
  // Seeds the starting thread only; other threads are seeded the same way at their first Suivant.
  TNombreAleatoire::Initialiser({});
}

void FinaliserUniteChiffrement() {
  TracerModule("Finalisation du module Chiffrement.");
}
