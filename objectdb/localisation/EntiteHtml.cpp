/*
 * Rewrites the HTML character references of a text from names to numbers ("&eacute;" to "&#233;")
 * and back. A table keeps its entries in the order given, plus two lists of indices, one sorted by
 * code and one by name, which the binary searches go through. Both rewriting passes copy the text
 * between references unchanged and stop at the first malformed one by throwing EErreurConversion.
 * The messages come from resource strings that the unit's initialisation registers; the HTML 4.01
 * table is built on first use.
 */
#include "objectdb/localisation/EntiteHtml.h"

#include <algorithm>

#include "runtime/ChaineUnicode.h"
#include "runtime/ErreurConversion.h"
#include "runtime/Formatage.h"
#include "runtime/Unites.h"

// The numbers in the placeholders are argument indices: 0 is the whole text, 1 the position
// counted from 1. LeverNonTerminee must pass them in this order.
TypeChaineRessource EntiteHtml_RS_EntiteHtmlNonTerminee_SD{
    "EntiteHtml_RS_EntiteHtmlNonTerminee_SD",
    "Une entit\xE9 html n'est pas termin\xE9"
    "e dans la cha\xEEne '%0:s' \xE0 la position %1:d"};
// Argument 0 is the text between "&#" and ";", 1 the whole text, 2 the position counted from 1, as
// LireCode passes them.
TypeChaineRessource EntiteHtml_RS_EntiteHtmlHorsBorne_SSD{
    "EntiteHtml_RS_EntiteHtmlHorsBorne_SSD",
    "L'entit\xE9 HTML '&#%0:s;' est invalide, cha\xEEne '%1:s', position %2:d"};
TypeChaineRessource EntiteHtml_RS_EntiteHtmlInconnue_S{
    "EntiteHtml_RS_EntiteHtmlInconnue_S",
    "L'entit\xE9 HTML '%s' est inconnue"};

namespace {

// HTML 4.01: Latin-1, symbols and Greek letters, markup and special characters.
constexpr std::pair<uint32_t, std::string_view> Entites401[] = {
    {34, "&quot;"}, {38, "&amp;"}, {60, "&lt;"}, {62, "&gt;"}, {160, "&nbsp;"}, {161, "&iexcl;"},
    {162, "&cent;"}, {163, "&pound;"}, {164, "&curren;"}, {165, "&yen;"}, {166, "&brvbar;"},
    {167, "&sect;"}, {168, "&uml;"}, {169, "&copy;"}, {170, "&ordf;"}, {171, "&laquo;"},
    {172, "&not;"}, {173, "&shy;"}, {174, "&reg;"}, {175, "&macr;"}, {176, "&deg;"},
    {177, "&plusmn;"}, {178, "&sup2;"}, {179, "&sup3;"}, {180, "&acute;"}, {181, "&micro;"},
    {182, "&para;"}, {183, "&middot;"}, {184, "&cedil;"}, {185, "&sup1;"}, {186, "&ordm;"},
    {187, "&raquo;"}, {188, "&frac14;"}, {189, "&frac12;"}, {190, "&frac34;"}, {191, "&iquest;"},
    {192, "&Agrave;"}, {193, "&Aacute;"}, {194, "&Acirc;"}, {195, "&Atilde;"}, {196, "&Auml;"},
    {197, "&Aring;"}, {198, "&AElig;"}, {199, "&Ccedil;"}, {200, "&Egrave;"}, {201, "&Eacute;"},
    {202, "&Ecirc;"}, {203, "&Euml;"}, {204, "&Igrave;"}, {205, "&Iacute;"}, {206, "&Icirc;"},
    {207, "&Iuml;"}, {208, "&ETH;"}, {209, "&Ntilde;"}, {210, "&Ograve;"}, {211, "&Oacute;"},
    {212, "&Ocirc;"}, {213, "&Otilde;"}, {214, "&Ouml;"}, {215, "&times;"}, {216, "&Oslash;"},
    {217, "&Ugrave;"}, {218, "&Uacute;"}, {219, "&Ucirc;"}, {220, "&Uuml;"}, {221, "&Yacute;"},
    {222, "&THORN;"}, {223, "&szlig;"}, {224, "&agrave;"}, {225, "&aacute;"}, {226, "&acirc;"},
    {227, "&atilde;"}, {228, "&auml;"}, {229, "&aring;"}, {230, "&aelig;"}, {231, "&ccedil;"},
    {232, "&egrave;"}, {233, "&eacute;"}, {234, "&ecirc;"}, {235, "&euml;"}, {236, "&igrave;"},
    {237, "&iacute;"}, {238, "&icirc;"}, {239, "&iuml;"}, {240, "&eth;"}, {241, "&ntilde;"},
    {242, "&ograve;"}, {243, "&oacute;"}, {244, "&ocirc;"}, {245, "&otilde;"}, {246, "&ouml;"},
    {247, "&divide;"}, {248, "&oslash;"}, {249, "&ugrave;"}, {250, "&uacute;"}, {251, "&ucirc;"},
    {252, "&uuml;"}, {253, "&yacute;"}, {254, "&thorn;"}, {255, "&yuml;"}, {338, "&OElig;"},
    {339, "&oelig;"}, {352, "&Scaron;"}, {353, "&scaron;"}, {376, "&Yuml;"}, {402, "&fnof;"},
    {710, "&circ;"}, {732, "&tilde;"}, {913, "&Alpha;"}, {914, "&Beta;"}, {915, "&Gamma;"},
    {916, "&Delta;"}, {917, "&Epsilon;"}, {918, "&Zeta;"}, {919, "&Eta;"}, {920, "&Theta;"},
    {921, "&Iota;"}, {922, "&Kappa;"}, {923, "&Lambda;"}, {924, "&Mu;"}, {925, "&Nu;"},
    {926, "&Xi;"}, {927, "&Omicron;"}, {928, "&Pi;"}, {929, "&Rho;"}, {931, "&Sigma;"},
    {932, "&Tau;"}, {933, "&Upsilon;"}, {934, "&Phi;"}, {935, "&Chi;"}, {936, "&Psi;"},
    {937, "&Omega;"}, {945, "&alpha;"}, {946, "&beta;"}, {947, "&gamma;"}, {948, "&delta;"},
    {949, "&epsilon;"}, {950, "&zeta;"}, {951, "&eta;"}, {952, "&theta;"}, {953, "&iota;"},
    {954, "&kappa;"}, {955, "&lambda;"}, {956, "&mu;"}, {957, "&nu;"}, {958, "&xi;"},
    {959, "&omicron;"}, {960, "&pi;"}, {961, "&rho;"}, {962, "&sigmaf;"}, {963, "&sigma;"},
    {964, "&tau;"}, {965, "&upsilon;"}, {966, "&phi;"}, {967, "&chi;"}, {968, "&psi;"},
    {969, "&omega;"}, {977, "&thetasym;"}, {978, "&upsih;"}, {982, "&piv;"}, {8194, "&ensp;"},
    {8195, "&emsp;"}, {8201, "&thinsp;"}, {8204, "&zwnj;"}, {8205, "&zwj;"}, {8206, "&lrm;"},
    {8207, "&rlm;"}, {8211, "&ndash;"}, {8212, "&mdash;"}, {8216, "&lsquo;"}, {8217, "&rsquo;"},
    {8218, "&sbquo;"}, {8220, "&ldquo;"}, {8221, "&rdquo;"}, {8222, "&bdquo;"}, {8224, "&dagger;"},
    {8225, "&Dagger;"}, {8226, "&bull;"}, {8230, "&hellip;"}, {8240, "&permil;"}, {8242, "&prime;"},
    {8243, "&Prime;"}, {8249, "&lsaquo;"}, {8250, "&rsaquo;"}, {8254, "&oline;"}, {8260, "&frasl;"},
    {8364, "&euro;"}, {8465, "&image;"}, {8472, "&weierp;"}, {8476, "&real;"}, {8482, "&trade;"},
    {8501, "&alefsym;"}, {8592, "&larr;"}, {8593, "&uarr;"}, {8594, "&rarr;"}, {8595, "&darr;"},
    {8596, "&harr;"}, {8629, "&crarr;"}, {8656, "&lArr;"}, {8657, "&uArr;"}, {8658, "&rArr;"},
    {8659, "&dArr;"}, {8660, "&hArr;"}, {8704, "&forall;"}, {8706, "&part;"}, {8707, "&exist;"},
    {8709, "&empty;"}, {8711, "&nabla;"}, {8712, "&isin;"}, {8713, "&notin;"}, {8715, "&ni;"},
    {8719, "&prod;"}, {8721, "&sum;"}, {8722, "&minus;"}, {8727, "&lowast;"}, {8730, "&radic;"},
    {8733, "&prop;"}, {8734, "&infin;"}, {8736, "&ang;"}, {8743, "&and;"}, {8744, "&or;"},
    {8745, "&cap;"}, {8746, "&cup;"}, {8747, "&int;"}, {8756, "&there4;"}, {8764, "&sim;"},
    {8773, "&cong;"}, {8776, "&asymp;"}, {8800, "&ne;"}, {8801, "&equiv;"}, {8804, "&le;"},
    {8805, "&ge;"}, {8834, "&sub;"}, {8835, "&sup;"}, {8836, "&nsub;"}, {8838, "&sube;"},
    {8839, "&supe;"}, {8853, "&oplus;"}, {8855, "&otimes;"}, {8869, "&perp;"}, {8901, "&sdot;"},
    {8968, "&lceil;"}, {8969, "&rceil;"}, {8970, "&lfloor;"}, {8971, "&rfloor;"}, {9001, "&lang;"},
    {9002, "&rang;"}, {9674, "&loz;"}, {9824, "&spades;"}, {9827, "&clubs;"}, {9829, "&hearts;"},
    {9830, "&diams;"},
};
// Stops the build when a row is lost or added by mistake. The order of the rows is free, since the
// table is sorted when built.
static_assert(std::size(Entites401) == 252);

// Counted in bytes, with the "&" and ";" that belong to each name. Stored and searched names are
// cut at the same length, so a long name still compares alike on both sides.
constexpr size_t LongueurNomMaximale = 255;
// "&#65535;" is accepted and "&#65536;" refused, so a character beyond the 16-bit range, such as
// 128512, raises the error.
constexpr uint32_t CodeMaximal = 0xFFFF;

// Position is the byte index of the "&" counted from 0; the message counts from 1, so a reference
// at the very start is reported at position 1.
[[noreturn]] void LeverNonTerminee(std::string_view Texte, size_t Position) {
  throw EErreurConversion(FormaterTexte(ChargerChaineRessource(EntiteHtml_RS_EntiteHtmlNonTerminee_SD),
                                        {Texte, static_cast<uint64_t>(Position + 1)}));
}

// The digits of a numeric reference as its code; the invalid-reference error when they are not a
// decimal number from 0 to 0xFFFF (read digit by digit, so a long run cannot overflow).
uint32_t LireCode(std::string_view Chiffres, std::string_view Texte, size_t Position) {
  uint32_t Code = 0;
  // An empty run, as in "&#;", is invalid from the start.
  bool Valide = !Chiffres.empty();
  for (const char c : Chiffres) {
    // Refuses signs, spaces and the hexadecimal form: "&#xE9;" fails on its "x".
    if (c < '0' || c > '9') {
      Valide = false;
      break;
    }
    Code = Code * 10 + static_cast<uint32_t>(c - '0');
    // Tested after each digit, so Code is at most 65535 before a multiplication and 655359 after
    // it, well within 32 bits. Leading zeros do no harm: "00233" gives 233.
    if (Code > CodeMaximal) {
      Valide = false;
      break;
    }
  }
  if (!Valide)
    throw EErreurConversion(FormaterTexte(ChargerChaineRessource(EntiteHtml_RS_EntiteHtmlHorsBorne_SSD),
                                          {Chiffres, Texte, static_cast<uint64_t>(Position + 1)}));
  return Code;
}

}  // namespace

// Copies the names, so the table does not depend on the pairs once it is built. Duplicates are
// kept, and an empty list gives a table in which nothing is found.
TypeTableEntitesHtml ConstruireTableEntitesHtml(std::span<const std::pair<uint32_t, std::string_view>> Paires) {
  TypeTableEntitesHtml Table;
  Table.Entrees.reserve(Paires.size());
  for (const auto& [Code, Nom] : Paires)
    Table.Entrees.push_back({Code, std::string(Nom.substr(0, LongueurNomMaximale))});
  Table.NombreEntrees = static_cast<int32_t>(Table.Entrees.size());
  // Both orders start as 0, 1, 2 and so on, then are sorted on their own; the entries themselves
  // do not move.
  for (int32_t i = 0; i < Table.NombreEntrees; ++i) {
    Table.OrdreParCode.push_back(i);
    Table.OrdreParNom.push_back(i);
  }
  const auto& E = Table.Entrees;
  // Stable, so entries with the same code keep the order of the pairs and the first one given
  // comes first.
  std::stable_sort(Table.OrdreParCode.begin(), Table.OrdreParCode.end(),
                   [&](int32_t A, int32_t B) { return E[A].Code < E[B].Code; });
  // Compares bytes, hence case counts: "&Eacute;" and "&eacute;" are two names, the capital first.
  // ChercherNom relies on this same order.
  std::stable_sort(Table.OrdreParNom.begin(), Table.OrdreParNom.end(),
                   [&](int32_t A, int32_t B) { return E[A].Nom < E[B].Nom; });
  return Table;
}

// Built on the first call and shared by later ones; the language guarantees a single construction
// even when threads meet here.
const TypeTableEntitesHtml& TableEntitesHtml401() {
  static const TypeTableEntitesHtml Table = ConstruireTableEntitesHtml(Entites401);
  return Table;
}

// Binary search in OrdreParCode. Position is an index in that order, not in Entrees; when the code
// is missing it is the place where it would be inserted. With codes 34, 38, 60, 62, looking for 60
// gives 2 and True, looking for 50 gives 2 and False. An empty table gives 0 and False.
bool ChercherCode(const TypeTableEntitesHtml& Table, uint32_t Code, int32_t& Position) {
  int32_t Bas = 0;
  int32_t Haut = Table.NombreEntrees - 1;
  bool Trouve = false;
  while (Bas <= Haut) {
    const int32_t Milieu = Bas + (Haut - Bas) / 2;
    const uint32_t Autre = Table.Entrees[Table.OrdreParCode[Milieu]].Code;
    if (Code > Autre) {
      Bas = Milieu + 1;
    } else {
      // An equal code also moves Haut down, so the search goes on to the left and ends on the
      // first of several equal codes.
      Haut = Milieu - 1;
      if (Code == Autre) {
        Trouve = true;
        // Puts Bas above Haut, which ends the loop on the equal entry just met. With codes 5, 7,
        // 7, 7, 9, looking for 7 then gives 2 instead of 1.
        if (Table.PremiereEgalite) Bas = Milieu;
      }
    }
  }
  Position = Bas;
  return Trouve;
}

// Same search in OrdreParNom, ending on the first of equal names. Nom must carry its "&" and ";"
// as the stored names do.
bool ChercherNom(const TypeTableEntitesHtml& Table, std::string_view Nom, int32_t& Position) {
  int32_t Bas = 0;
  int32_t Haut = Table.NombreEntrees - 1;
  bool Trouve = false;
  while (Bas <= Haut) {
    const int32_t Milieu = Bas + (Haut - Bas) / 2;
    const int Comparaison = Nom.compare(Table.Entrees[Table.OrdreParNom[Milieu]].Nom);
    if (Comparaison > 0) {
      Bas = Milieu + 1;
    } else {
      Haut = Milieu - 1;
      if (Comparaison == 0) Trouve = true;
    }
  }
  Position = Bas;
  return Trouve;
}

// Answers NomInconnu for a code the table lacks; when that is empty, NumeriquesEnNommes keeps the
// numeric form.
std::string NomDeCode(const TypeTableEntitesHtml& Table, uint32_t Code) {
  int32_t Position = 0;
  if (ChercherCode(Table, Code, Position)) return Table.Entrees[Table.OrdreParCode[Position]].Nom;
  return Table.NomInconnu;
}

bool CodeDeNom(const TypeTableEntitesHtml& Table, std::string_view Nom, uint32_t& Code) {
  int32_t Position = 0;
  // On failure Code is left as the caller set it.
  if (!ChercherNom(Table, Nom, Position)) return false;
  Code = Table.Entrees[Table.OrdreParNom[Position]].Code;
  return true;
}

// Turns "a&eacute;b" into "a&#233;b". Each "&" must open a reference: one with no ";" after it, or
// with an unknown name, raises an error, and no partial result is returned.
std::string NommesEnNumeriques(const TypeTableEntitesHtml& Table, std::string_view Texte) {
  std::string Resultat;
  Resultat.reserve(Texte.size());
  size_t Debut = 0;
  for (;;) {
    const size_t Esperluette = Texte.find('&', Debut);
    if (Esperluette == std::string_view::npos) break;
    // Takes the first ";" however far it is, so "a & b; c" is read as the name "& b;" and refused
    // as unknown.
    const size_t PointVirgule = Texte.find(';', Esperluette + 1);
    if (PointVirgule == std::string_view::npos) LeverNonTerminee(Texte, Esperluette);
    if (Esperluette + 1 < Texte.size() && Texte[Esperluette + 1] == '#') {
      // Called only for its check; the code is dropped and the reference copied as written,
      // leading zeros included.
      LireCode(Texte.substr(Esperluette + 2, PointVirgule - Esperluette - 2), Texte, Esperluette);
      Resultat.append(Texte.substr(Debut, PointVirgule + 1 - Debut));
    } else {
      const std::string_view Nom =
          Texte.substr(Esperluette, std::min(PointVirgule + 1 - Esperluette, LongueurNomMaximale));
      uint32_t Code = 0;
      if (!CodeDeNom(Table, Nom, Code))
        throw EErreurConversion(
            FormaterTexte(ChargerChaineRessource(EntiteHtml_RS_EntiteHtmlInconnue_S), {Nom}));
      Resultat.append(Texte.substr(Debut, Esperluette - Debut));
      Resultat += "&#" + std::to_string(Code) + ";";
    }
    // Resumes after the ";", so what was just written is not read again: "&amp;lt;" becomes
    // "&#38;lt;" and stops there.
    Debut = PointVirgule + 1;
  }
  Resultat.append(Texte.substr(Debut));
  return Resultat;
}

// Looks for "&#" only, so named references and a lone "&" pass through unchanged, unlike in
// NommesEnNumeriques. "&#233;" becomes "&eacute;".
std::string NumeriquesEnNommes(const TypeTableEntitesHtml& Table, std::string_view Texte) {
  std::string Resultat;
  Resultat.reserve(Texte.size());
  size_t Debut = 0;
  for (;;) {
    const size_t Reference = Texte.find("&#", Debut);
    if (Reference == std::string_view::npos) break;
    const size_t PointVirgule = Texte.find(';', Reference + 2);
    if (PointVirgule == std::string_view::npos) LeverNonTerminee(Texte, Reference);
    const uint32_t Code = LireCode(Texte.substr(Reference + 2, PointVirgule - Reference - 2), Texte, Reference);
    const std::string Nom = NomDeCode(Table, Code);
    // No name to write: the reference is copied with the text before it, exactly as it was
    // spelled.
    if (Nom.empty()) {
      Resultat.append(Texte.substr(Debut, PointVirgule + 1 - Debut));
    } else {
      Resultat.append(Texte.substr(Debut, Reference - Debut));
      Resultat += Nom;
    }
    Debut = PointVirgule + 1;
  }
  Resultat.append(Texte.substr(Debut));
  return Resultat;
}

// Goes through UTF-8 (code page 65001) to reuse the byte version. This works because "&", "#", ";"
// and digits are single bytes that never occur inside a longer UTF-8 sequence. Positions in error
// messages therefore count UTF-8 bytes, not 16-bit units: an "&" after one "é" is at position 3.
std::u16string NumeriquesEnNommesUnicode(const TypeTableEntitesHtml& Table, std::u16string_view Texte) {
  std::string Utf8;
  ConvertirDepuisUnicode(Texte, 65001, Utf8);
  std::u16string Resultat;
  ConvertirVersUnicode(NumeriquesEnNommes(Table, Utf8), 65001, Resultat);
  return Resultat;
}

void InitialiserUniteEntiteHtml() {
  TracerModule("Initialisation du module EntiteHtml.");
  // Static, so the array of pointers outlives the call. A resource string added above must be
  // listed here to be registered.
  static TypeChaineRessource* const Chaines[] = {&EntiteHtml_RS_EntiteHtmlNonTerminee_SD,
                                                 &EntiteHtml_RS_EntiteHtmlHorsBorne_SSD,
                                                 &EntiteHtml_RS_EntiteHtmlInconnue_S};
  EnregistrerChainesRessources(Chaines);
}

void FinaliserUniteEntiteHtml() { TracerModule("Finalisation du module EntiteHtml."); }
