// Rows in the older disk layouts of the tables, to build small bases of older versions (no real old
// base exists here). Each writer places the given values at the offsets of one layout, typed out
// again here from the layouts' descriptions, never taken from a loader: a loader that reads a field
// at a wrong offset, or a layout for a wrong version, then misreads these rows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Domaine.h"
#include "runtime/Octets.h"

namespace anciennes_dispositions {

using Octets = std::vector<uint8_t>;

// A short string: length byte, then the characters, in Taille + 1 bytes.
inline void PoserChaine(Octets& Ligne, uint32_t Decalage, const std::string& Texte, uint32_t Taille) {
  const size_t N = std::min<size_t>(Texte.size(), Taille);
  Ligne[Decalage] = static_cast<uint8_t>(N);
  std::memcpy(Ligne.data() + Decalage + 1, Texte.data(), N);
}
inline void Poser32(Octets& Ligne, uint32_t Decalage, int32_t Valeur) { EcrireLE<int32_t>(Ligne.data() + Decalage, Valeur); }

// ---- Resources (".RES"): layouts 1 to 20, read for bases older than their bound -----------------------

struct TypeBorne {
  uint32_t Majeur, Mineur, Release;
};

// One old resource row as stored. Fields a layout lacks are not written.
struct TypeRessourceAncienne {
  uint8_t Genre = 0;
  std::string Nom, Code, Identifiant, Prenom, MotDePasse, Email, Proprietaire, NomJeuneFille;
  int32_t EffectifSaisi = 0;
  int32_t EffectifSaisiParEleves = 0;  // layout 17 keeps a second entered headcount
  int32_t EffectifCalcule = 0;
  uint8_t HorsEnseignement = 0;
  int32_t MaxHeuresJour = 0, MaxHeuresHebdo = 0, IdentPartition = 0;
  uint32_t Numero = 0;
  int32_t ChampA = 0;           // service, number of rooms, calendar identifier
  int32_t ApresA = 0;           // rooms: protection byte; groups, classes, parts: cursus identifier
  uint8_t LiensSelonEleves = 0;  // the byte after the cursus
  int32_t Civilite = 0;
  int32_t Statut = 0;  // identifier or ratio, as the layout stores it
  int32_t T1 = 0, MaxHebdo = 0, MaxCycle = 0, T2 = 0, T3 = 0, NombreMois = 0, Mensuelle = 0;
  uint8_t ModeCalculHS = 0;
};

// The offsets of one layout; 0 where the layout lacks the field (no field but the name sits at 0 in
// these layouts, and the identifier only in layout 20).
struct TypeOffsetsRessource {
  TypeBorne Borne;
  uint32_t Taille, Nom, Code, Identifiant, Genre, Saisi, SaisiParEleves, Calcule, Hors, Jour, Hebdo, Partition,
      Domaine, Proprietaire, Numero, A, Civilite, Statut;
  uint32_t T1, MaxHebdo, MaxCycle, T2, T3, Mois, Mensuelle, ModeHS;
  uint32_t MotDePasse, Prenom, Email, NomJeuneFille;
};

// Layout n at index n - 1.
// clang-format off
inline constexpr TypeOffsetsRessource OffsetsRessources[] = {
  //  bound        size nom code id  kind saisi /el calc hors jour hebdo part dom own num  A   civ  st    T1  MxH  MxC  T2   T3  mois mens  HS   mdp  pre  mail njf
  {{2, 0, 15},    76,  0, 31,  0,  56,  48,  0,  0,   0,  0,   0,   0,   0,   0,  0,  60,  64,   0,    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
  {{2, 0, 17},    80,  0, 31,  0,  60,  48,  0,  0,  56,  0,   0,   0,   0,   0,  0,  64,  68,   0,    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
  {{2, 0, 86},    84,  0, 31,  0,  64,  48,  0,  0,  56, 60,   0,   0,   0,  73,  0,  68,  72,   0,    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
  {{2, 0, 87},    84,  0, 31,  0,  64,  48,  0,  0,  56, 60,   0,   0,   0,  73,  0,  68,  72,  76,    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
  {{2, 0, 91},    84,  0, 31,  0,  64,  48,  0,  0,  56, 60,   0,   0,   0,  73,  0,  68,  72,  76,    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0},
  {{2, 0, 92},    96,  0, 31,  0,  64,  48,  0,  0,  56, 60,   0,   0,   0,  73,  0,  68,  84,  88,   72,   0,   0,   0,  80,   0,   0,   0,   0,   0,   0,   0},
  {{2, 0, 96},   100,  0, 31,  0,  64,  48,  0,  0,  56, 60,   0,   0,   0,  73,  0,  68,  88,  92,   72,   0,   0,   0,  80,   0,   0,   0,   0,   0,   0,   0},
  {{2, 0, 104},  104,  0, 31,  0,  64,  48,  0,  0,  56, 60,   0,   0,   0,  73,  0,  68,  92,  96,   72,   0,   0,   0,  84,   0,   0,   0,   0,   0,   0,   0},
  {{2, 0, 108},  116,  0, 31,  0,  64,  48,  0,  0,  56, 60,   0,   0,   0,  73,  0,  68, 104, 108,   72,   0,   0,   0,  84,  92,  96, 100,   0,   0,   0,   0},
  {{2, 0, 113},  120,  0, 31,  0,  64,  48,  0,  0,  56, 60,   0,   0,   0,  73,  0,  68, 108, 112,   72,   0,   0,   0,  88,  96, 100, 104,   0,   0,   0,   0},
  {{3, 0, 0},    120,  0, 31,  0,  64,  48,  0,  0,  56, 60,   0,   0,   0,  73,  0,  68, 108, 112,   72,   0,   0,   0,  88,  96, 100, 104,   0,   0,   0,   0},
  {{3, 0, 3},    128,  0, 31,  0,  72,  52,  0,  0,  60, 64,  68,  44,   0,  81,  0,  76, 116, 120,   80,  84,  88,  92,  96, 104, 108, 112,   0,   0,   0,   0},
  {{3, 0, 31},   136,  0, 31,  0,  80,  52,  0,  0,  60, 64,  68,  44,   0,  89,  0,  84, 124, 128,   88,  92,  96, 100, 104, 112, 116, 120,   0,   0,   0,   0},
  {{3, 1, 6},    252,  0, 31,  0,  80,  52,  0,  0,  60, 64,  68,  44,  72,  89,  0,  84, 124, 128,   88,  92,  96, 100, 104, 112, 116, 120, 136, 167, 198,   0},
  {{3, 1, 14},   248,  0, 31,  0,  80,  52,  0,  0,  60, 64,  68,  44,  72,  89,  0,  84, 120, 124,   88,  92,  96, 100, 104, 108, 112, 116, 132, 163, 194,   0},
  {{3, 1, 99},   256,  0, 31,  0,  88,  52,  0,  0,  60, 64,  68,  44,  72,  79, 84,  92, 128, 132,   96, 100, 104, 108, 112, 116, 120, 124, 140, 171, 202,   0},
  {{4, 0, 3},    268,  0, 31,  0, 100,  56, 60, 64,  72, 76,  80,  48,  84,  91, 96, 104, 140, 144,  108, 112, 116, 120, 124, 128, 132, 136, 152, 183, 214,   0},
  {{4, 0, 6},    480,  0, 31,  0,  96,  56,  0, 60,  68, 72,  76,  48,  80,  87, 92, 100, 136, 140,  104, 108, 112, 116, 120, 124, 128, 132, 148, 179, 210, 261},
  {{4, 0, 9},    480,  0, 31,  0,  96,  56,  0, 60,  68, 72,  76,  48,  80,  87, 92, 100, 136, 140,  104, 108, 112, 116, 120, 124, 128, 132, 148, 179, 210, 261},
  {{4, 0, 99},   560, 81, 112, 0, 180, 140,  0, 144, 152, 156, 160, 132, 164, 171, 176, 184, 220, 224, 188, 192, 196, 200, 204, 208, 212, 216, 232, 263, 294, 345},
};
// clang-format on
inline constexpr int NombreDispositionsRessources = 20;

// The row of a resource in layout n (1 to 20).
inline Octets LigneRessourceAncienne(int n, const TypeRessourceAncienne& V) {
  const TypeOffsetsRessource& O = OffsetsRessources[n - 1];
  Octets L(O.Taille, 0);
  PoserChaine(L, O.Nom, V.Nom, 30);
  PoserChaine(L, O.Code, V.Code, 16);
  if (n == 20) PoserChaine(L, O.Identifiant, V.Identifiant, 80);
  L[O.Genre] = V.Genre;
  Poser32(L, O.Saisi, V.EffectifSaisi);
  if (O.SaisiParEleves) Poser32(L, O.SaisiParEleves, V.EffectifSaisiParEleves);
  if (O.Calcule) Poser32(L, O.Calcule, V.EffectifCalcule);
  if (O.Hors) L[O.Hors] = V.HorsEnseignement;
  if (O.Jour) Poser32(L, O.Jour, V.MaxHeuresJour);
  if (O.Hebdo) Poser32(L, O.Hebdo, V.MaxHeuresHebdo);
  if (O.Partition) Poser32(L, O.Partition, V.IdentPartition);
  if (O.Domaine) std::memset(L.data() + O.Domaine, 0xFF, 7);  // every week marked
  if (O.Numero) EcrireLE<uint32_t>(L.data() + O.Numero, V.Numero);
  Poser32(L, O.A, V.ChampA);
  // The word after kind field A, then the owner: before layout 16 the owner is a room's only.
  if (n >= 3) {
    if (V.Genre == 5) {
      L[O.A + 4] = static_cast<uint8_t>(V.ApresA);
    } else if (V.Genre != 0) {
      Poser32(L, O.A + 4, V.ApresA);
      L[O.A + 8] = V.LiensSelonEleves;
    }
    if (n >= 16 || V.Genre == 5) PoserChaine(L, O.Proprietaire, V.Proprietaire, 3);
  }
  if (V.Genre == 0) {
    Poser32(L, O.Civilite, V.Civilite);
    if (O.Statut) Poser32(L, O.Statut, V.Statut);
    const std::pair<uint32_t, int32_t> Chiffres[] = {{O.T1, V.T1},     {O.MaxHebdo, V.MaxHebdo}, {O.MaxCycle, V.MaxCycle},
                                                     {O.T2, V.T2},     {O.T3, V.T3},             {O.Mois, V.NombreMois},
                                                     {O.Mensuelle, V.Mensuelle}};
    for (const auto& [Decalage, Valeur] : Chiffres)
      if (Decalage) Poser32(L, Decalage, Valeur);
    if (O.ModeHS) L[O.ModeHS] = V.ModeCalculHS;
    if (O.MotDePasse) PoserChaine(L, O.MotDePasse, V.MotDePasse, 30);
    if (O.Email) PoserChaine(L, O.Email, V.Email, 50);
    if (O.NomJeuneFille) PoserChaine(L, O.NomJeuneFille, V.NomJeuneFille, 30);
  }
  if (O.Prenom) PoserChaine(L, O.Prenom, V.Prenom, 30);
  return L;
}

// ---- Courses (".CRS"): layouts 1 to 11, read for bases older than their bound; 12 the current one -----

// One course row as stored. Fields a layout lacks are not written; in layouts 1 to 8 the one weighting
// is Ponderation2.
struct TypeCoursAncien {
  uint8_t GenreCours = 0, Etat = 0;
  TypeDomaineHebdomadaire SemainesPlacees, Semaines;  // layout 1: SemainesPlacees only
  uint8_t Flottant = 0, Differences = 0, ModeSemaines = 0;
  uint16_t Place = 0, Duree = 0, NombreSemaines = 0;
  int32_t Matiere = 0, Ponderation = 0, Ponderation2 = 0, Typologie = 0, Regroupement = 0;
  int32_t Cout = 0, Complement = 0;
  uint8_t ModeAcces = 0;
  std::string Proprietaire, MemoTexte, ModifiePar;
  uint32_t MemoNumero = 0;
  int32_t Effectif = 0;
  double ModifieLe = 0;
  uint32_t CommandeModification = 0;
  int32_t Site = 0;
};

// The offsets of one layout; -1 where it lacks the field.
struct TypeOffsetsCours {
  TypeBorne Borne;
  uint32_t Taille;
  int16_t Genre, Etat, Placees, Semaines, Flottant, Differences, Mode, Place, Duree, NombreSemaines, Matiere, Pond,
      Pond2, Typologie, Regroupement, Cout, Complement, Acces, Proprietaire, MemoTexte, MemoNumero, Effectif, Par, Le,
      Commande, Site;
};

// Layout n at index n - 1.
// clang-format off
inline constexpr TypeOffsetsCours OffsetsCours[] = {
  //  bound        size gen eta  pl  sem flo dif mod pla dur  nbs mat pon po2 typ reg cout comp acc prop mtx mnum eff par  le cmd site
  {{2, 0, 48},    64, -1,  7,  0, -1, -1, -1, -1,  8, 10,  -1, 16, -1, 20, 24, -1, 36, 56, -1, -1, -1, -1,  -1,  -1,  -1, -1, -1},
  {{2, 0, 119},   76, -1, 15,  0,  7, -1, -1, -1, 16, 18,  20, 24, -1, 28, 32, -1, 44, 64, 69, 70, -1, -1,  -1,  -1,  -1, -1, -1},
  {{3, 0, 0},     88, -1, 15,  0,  7, -1, -1, -1, 16, 18,  20, 24, -1, 28, 32, -1, 44, 64, 69, 70, -1, -1,  -1,  74,  80, -1, -1},
  {{3, 0, 1},    108,  0,  1,  2,  9, 17, -1, 18, 20, 22,  24, 28, -1, 32, 36, -1, 44, 64, 69, 70, 74, -1,  -1,  -1,  -1, -1, -1},
  {{3, 0, 2},    108,  0,  1,  2,  9, 17, 18, 19, 20, 22,  24, 28, -1, 32, 36, -1, 44, 64, 69, 70, 74, -1,  -1,  -1,  -1, -1, -1},
  {{3, 0, 5},    112,  0,  1,  2,  9, 17, 18, 19, 20, 22,  24, 28, -1, 32, 36, -1, 44, 64, 69, 70, 74, -1, 108,  -1,  -1, -1, -1},
  {{3, 0, 6},    192,  0,  1,  2,  9, 17, 18, 19, 20, 22,  24, 28, -1, 32, 36, -1, 44, 64, 69, 70, 74, -1, 108, 112, 120, -1, -1},
  {{3, 0, 12},   192,  0,  1,  2,  9, 17, 18, 19, 20, 22,  24, 28, -1, 32, 36, 44, 48, 68, 73, 74, 78, -1, 112, 116, 120, -1, -1},
  {{3, 0, 27},   200,  0,  1,  2,  9, 17, 18, 19, 20, 22,  24, 28, 32, 36, 40, 48, 52, 72, 77, 78, 82, -1, 116, 120, 128, -1, -1},
  {{3, 1, 7},    200,  0,  1,  2,  9, 17, 18, 19, 20, 22,  24, 28, 32, 36, 40, 48, 52, 72, 77, 78, 82, -1, 116, 120, 128, -1, -1},
  {{4, 0, 99},   103,  0,  1,  2,  9, 17, 18, 19, 20, 22,  24, 28, 32, 36, 40, 48, 52, 69, 74, 75, -1, 79,  83,  87,  91, 99, -1},
  {{0, 0, 0},    102,  0,  1,  2,  9, 16, 17, 18, 19, 21,  23, 27, 31, 35, 39, 47, 51, 64, 69, 70, -1, 74,  78,  82,  86, 94, 98},
};
// clang-format on
inline constexpr int NombreDispositionsCours = 11;

// The row of a course in layout n (1 to 11, 12 for the current one).
inline Octets LigneCoursAncienne(int n, const TypeCoursAncien& V) {
  const TypeOffsetsCours& O = OffsetsCours[n - 1];
  Octets L(O.Taille, 0);
  const auto Octet = [&L](int16_t D, uint8_t Valeur) {
    if (D >= 0) L[static_cast<size_t>(D)] = Valeur;
  };
  const auto Mot16 = [&L](int16_t D, uint16_t Valeur) {
    if (D >= 0) EcrireLE<uint16_t>(L.data() + D, Valeur);
  };
  const auto Mot32 = [&L](int16_t D, int32_t Valeur) {
    if (D >= 0) Poser32(L, static_cast<uint32_t>(D), Valeur);
  };
  const auto Semaines = [&L](int16_t D, const TypeDomaineHebdomadaire& Domaine) {
    if (D >= 0) std::memcpy(L.data() + D, Domaine.Octets, 7);
  };
  const auto Chaine = [&L](int16_t D, const std::string& Texte, uint32_t Taille) {
    if (D >= 0) PoserChaine(L, static_cast<uint32_t>(D), Texte, Taille);
  };
  Octet(O.Genre, V.GenreCours);
  Octet(O.Etat, V.Etat);
  Semaines(O.Placees, V.SemainesPlacees);
  Semaines(O.Semaines, V.Semaines);
  Octet(O.Flottant, V.Flottant);
  Octet(O.Differences, V.Differences);
  Octet(O.Mode, V.ModeSemaines);
  Mot16(O.Place, V.Place);
  Mot16(O.Duree, V.Duree);
  Mot16(O.NombreSemaines, V.NombreSemaines);
  Mot32(O.Matiere, V.Matiere);
  Mot32(O.Pond, V.Ponderation);
  Mot32(O.Pond2, V.Ponderation2);
  Mot32(O.Typologie, V.Typologie);
  Mot32(O.Regroupement, V.Regroupement);
  Mot32(O.Cout, V.Cout);
  Mot32(O.Complement, V.Complement);
  Octet(O.Acces, V.ModeAcces);
  Chaine(O.Proprietaire, V.Proprietaire, 3);
  Chaine(O.MemoTexte, V.MemoTexte, 33);
  Mot32(O.MemoNumero, static_cast<int32_t>(V.MemoNumero));
  Mot32(O.Effectif, V.Effectif);
  Chaine(O.Par, V.ModifiePar, 3);
  if (O.Le >= 0) EcrireDoubleLE(L.data() + O.Le, V.ModifieLe);
  Mot32(O.Commande, static_cast<int32_t>(V.CommandeModification));
  Mot32(O.Site, V.Site);
  return L;
}

// ---- Unavailabilities (".IRS", ".ICR"): the 20-byte rows of bases older than 3.0.0 -------------------

inline Octets LigneIndisponibiliteAncienne(int32_t Element, uint32_t Debut, uint32_t Fin,
                                           const TypeDomaineHebdomadaire& Domaine) {
  Octets L(20, 0);
  Poser32(L, 0, Element);
  EcrireLE<uint32_t>(L.data() + 4, Debut);
  EcrireLE<uint32_t>(L.data() + 8, Fin);
  std::memcpy(L.data() + 12, Domaine.Octets, 7);
  return L;
}

// ---- Subjects (".MAT"): twelve older layouts ------------------------------------------------------------

struct TypeMatiereAncienne {
  std::string Code, Identifiant, Libelle, NomComplet, Proprietaire;
  int32_t Couleur = 0, Coefficient = 0, MaxHeuresJour = 0, MaxHeuresHebdo = 0;
  uint8_t NonImprimable = 0;
  uint32_t Numero = 0;
};

// The offsets of one layout; -1 where the layout lacks the field. Widths of the code and the label
// are the layout's.
struct TypeOffsetsMatiere {
  uint32_t Taille;
  int32_t Code, LargeurCode, Identifiant, Libelle, LargeurLibelle, NomComplet, Couleur, Coefficient, Jour, Hebdo,
      NonImprimable, Proprietaire, Numero;
};
// Layout n at index n - 1 (bounds: 2.0.2, 2.0.3, 2.0.67, 2.0.68, 2.0.104, 3.0.0, 3.1.14.0, 3.1.99, 4.0.6,
// 4.0.7, 4.0.9, 4.0.99).
// clang-format off
inline constexpr TypeOffsetsMatiere OffsetsMatieres[] = {
  // size code w   id   lib  w   nom  coul coef jour hebdo nimp own  num
  {112,   0,  8,  -1,   9, 30,  40, 108,  -1,  -1,  -1,   -1,  -1,  -1},
  {116,   0,  8,  -1,   9, 30,  40, 108,  -1,  -1,  -1,   -1,  -1,  -1},
  {108,   0,  6,  -1,   7, 18,  26,  92,  -1,  96,  -1,   -1,  -1,  -1},
  { 56,   0,  8,  -1,   9, 30,  -1,  40,  -1,  44,  -1,   -1,  -1,  -1},
  {124,   0,  8,  -1,   9, 30,  40, 108,  -1, 112,  -1,   -1,  -1,  -1},
  {128,   0,  8,  -1,   9, 30,  40, 108,  -1, 112,  -1,  124,  -1,  -1},
  {132,   0,  8,  -1,   9, 30,  40, 108,  -1, 112, 116,  128,  -1,  -1},
  {140,   0,  8,  -1,   9, 30,  40, 108,  -1, 112, 116,  128, 129, 136},
  {148,   0, 16,  -1,  17, 30,  48, 116,  -1, 120, 124,  136, 137, 144},
  {152,   0, 16,  -1,  17, 30,  48, 116, 120, 124, 128,  140, 141, 148},
  {152,   0, 16,  -1,  17, 30,  48, 116, 120, 124, 128,  140, 141, 148},
  {232,   0, 16,  17,  98, 30, 129, 196, 200, 204, 208,  220, 221, 228},
};
// clang-format on

// The row of a subject in layout n (1 to 12); texts longer than the layout's width are cut.
inline Octets LigneMatiereAncienne(int n, const TypeMatiereAncienne& V) {
  const TypeOffsetsMatiere& O = OffsetsMatieres[n - 1];
  Octets L(O.Taille, 0);
  PoserChaine(L, O.Code, V.Code, O.LargeurCode);
  if (O.Identifiant >= 0) PoserChaine(L, O.Identifiant, V.Identifiant, 80);
  PoserChaine(L, O.Libelle, V.Libelle, O.LargeurLibelle);
  if (O.NomComplet >= 0) PoserChaine(L, O.NomComplet, V.NomComplet, 65);
  Poser32(L, O.Couleur, V.Couleur);
  if (O.Coefficient >= 0) Poser32(L, O.Coefficient, V.Coefficient);
  if (O.Jour >= 0) Poser32(L, O.Jour, V.MaxHeuresJour);
  if (O.Hebdo >= 0) Poser32(L, O.Hebdo, V.MaxHeuresHebdo);
  if (O.NonImprimable >= 0) L[O.NonImprimable] = V.NonImprimable;
  if (O.Proprietaire >= 0) PoserChaine(L, O.Proprietaire, V.Proprietaire, 3);
  if (O.Numero >= 0) EcrireLE<uint32_t>(L.data() + O.Numero, V.Numero);
  return L;
}

// ---- Students (".ELE"): rows of 184, 448 and 456 bytes ---------------------------------------------------

struct TypeEleveAncien {
  uint32_t Numero = 0;
  std::string Nom, NomJeuneFille, Prenom, Adresse1, Adresse2, CodePostal, Fixe, Portable, NumeroNational, Cursus,
      Email, Proprietaire;
  double DateNaissance = 0;
  int32_t Ville = 0, LieuNaissance = 0, Pays = 0, ModaliteAdmission = 0;
  uint8_t Sexe = 0, Redoublant = 0;
  std::string ValeurCodee;  // 13 raw bytes
};

struct TypeOffsetsEleve {
  uint32_t Taille;
  int32_t Nom, NomJeuneFille, Prenom, Adresse1, Adresse2, CodePostal, Ville, Fixe, Portable, NumeroNational, Date,
      Lieu, Pays, Sexe, Redoublant, Cursus, Mode, Email, Codee, Proprietaire;
};
// Layouts 1 to 3 (bounds 4.0.1, 4.0.6, 4.0.9).
// clang-format off
inline constexpr TypeOffsetsEleve OffsetsEleves[] = {
  // size nom njf  pre  ad1  ad2  cp   vil  fix  por  nn  date lieu pays sexe red  cur  mod  mail cod  own
  {184,   4,  -1,  30,  -1,  -1,  -1,  -1,  -1,  -1,  56,  80,  88,  92,  96, 104,  -1,  -1, 105, 166, 179},
  {448,   4,  30,  56,  84, 145, 206, 212, 216, 237, 258, 280, 288, 292, 296, 304, 305,  -1, 366, 427, 440},
  {456,   4,  30,  56,  84, 145, 206, 212, 216, 237, 258, 280, 288, 292, 296, 304, 305, 368, 372, 433, 446},
};
// clang-format on

inline Octets LigneEleveAncienne(int n, const TypeEleveAncien& V) {
  const TypeOffsetsEleve& O = OffsetsEleves[n - 1];
  Octets L(O.Taille, 0);
  EcrireLE<uint32_t>(L.data(), V.Numero);
  const std::pair<int32_t, std::pair<const std::string*, uint32_t>> Chaines[] = {
      {O.Nom, {&V.Nom, 25}},         {O.NomJeuneFille, {&V.NomJeuneFille, 25}},
      {O.Prenom, {&V.Prenom, 25}},   {O.Adresse1, {&V.Adresse1, 60}},
      {O.Adresse2, {&V.Adresse2, 60}}, {O.CodePostal, {&V.CodePostal, 5}},
      {O.Fixe, {&V.Fixe, 20}},       {O.Portable, {&V.Portable, 20}},
      {O.NumeroNational, {&V.NumeroNational, 16}}, {O.Cursus, {&V.Cursus, 60}},
      {O.Email, {&V.Email, 60}},     {O.Proprietaire, {&V.Proprietaire, 3}}};
  for (const auto& [Decalage, Texte] : Chaines)
    if (Decalage >= 0) PoserChaine(L, Decalage, *Texte.first, Texte.second);
  const std::pair<int32_t, int32_t> Entiers[] = {
      {O.Ville, V.Ville}, {O.Lieu, V.LieuNaissance}, {O.Pays, V.Pays}, {O.Mode, V.ModaliteAdmission}};
  for (const auto& [Decalage, Valeur] : Entiers)
    if (Decalage >= 0) Poser32(L, Decalage, Valeur);
  EcrireDoubleLE(L.data() + O.Date, V.DateNaissance);
  L[O.Sexe] = V.Sexe;
  L[O.Redoublant] = V.Redoublant;
  std::memcpy(L.data() + O.Codee, V.ValeurCodee.data(), std::min<size_t>(V.ValeurCodee.size(), 13));
  return L;
}

// ---- The small tables' older rows (offsets as their layouts give them) ---------------------------------

// ".TYP": 14 bytes (0 `Nom`[13]) before 2.0.12, then 20 (16 the colour).
inline Octets LigneTypologieAncienne(uint32_t Taille, const std::string& Nom, int32_t Couleur = 0) {
  Octets L(Taille, 0);
  PoserChaine(L, 0, Nom, 13);
  if (Taille == 20) Poser32(L, 16, Couleur);
  return L;
}
// ".CUR" before 4.0.99: 31 bytes, the name of 30.
inline Octets LigneCursusAncienne(const std::string& Nom) {
  Octets L(31, 0);
  PoserChaine(L, 0, Nom, 30);
  return L;
}
// ".STP" before 5.0.3: 48 bytes, then 68 (bytes 45 to 67 unread): 0 `Nom`[30], 32 `Quotite`, 36 `T1`,
// 40 `T3`, 44 `ParDefaut`.
inline Octets LigneStatutAncienne(uint32_t Taille, const std::string& Nom, int32_t Quotite, int32_t T1, int32_t T3,
                                  uint8_t ParDefaut) {
  Octets L(Taille, 0);
  PoserChaine(L, 0, Nom, 30);
  Poser32(L, 32, Quotite);
  Poser32(L, 36, T1);
  Poser32(L, 40, T3);
  L[44] = ParDefaut;
  if (Taille > 48) std::fill(L.begin() + 45, L.end(), uint8_t{0x5A});  // not read
  return L;
}
// ".APP" before 4.0.99: 216 bytes, then 420; 0 the teacher, 4 + 4 (n - 1) week n; the rest unread.
inline Octets LigneQuotitesAncienne(uint32_t Taille, int32_t Professeur, int32_t Base) {
  Octets L(Taille, 0x5A);
  Poser32(L, 0, Professeur);
  for (int n = 1; n <= 52; ++n) Poser32(L, 4 + 4 * static_cast<uint32_t>(n - 1), Base + n);
  return L;
}
// ".PAM" before 2.0.65: 112 bytes, 0 the subject, 4 the resource, 108 the value (8 to 107 unread).
inline Octets LigneApport112(int32_t Matiere, int32_t Ressource, int32_t Valeur) {
  Octets L(112, 0x5A);
  Poser32(L, 0, Matiere);
  Poser32(L, 4, Ressource);
  Poser32(L, 108, Valeur);
  return L;
}
// ".PAM" before 4.0.99: 16 bytes, 0 the value, 4 the subject, 8 the kind, 12 the element.
inline Octets LigneApport16(int32_t Valeur, int32_t Matiere, uint8_t Genre, int32_t Element) {
  Octets L(16, 0);
  Poser32(L, 0, Valeur);
  Poser32(L, 4, Matiere);
  L[8] = Genre;
  Poser32(L, 12, Element);
  return L;
}
// ".PRT": 24 bytes before 3.0.0 (0 `Nom`[15], 16 the class, 20 the colour), then 28 (16 `Numero`,
// 20 the class, 24 the colour).
inline Octets LignePartitionAncienne(uint32_t Taille, const std::string& Nom, int32_t Classe, int32_t Couleur,
                                     int32_t Numero = 0) {
  Octets L(Taille, 0);
  PoserChaine(L, 0, Nom, 15);
  if (Taille == 24) {
    Poser32(L, 16, Classe);
    Poser32(L, 20, Couleur);
  } else {
    Poser32(L, 16, Numero);
    Poser32(L, 20, Classe);
    Poser32(L, 24, Couleur);
  }
  return L;
}
// ".RLR": 12 bytes before 3.0.0 (8 to 11 unread), 8 before 3.1: the two resources.
inline Octets LigneRelationRessourcesAncienne(uint32_t Taille, int32_t R1, int32_t R2) {
  Octets L(Taille, Taille == 12 ? 0x01 : 0x00);
  Poser32(L, 0, R1);
  Poser32(L, 4, R2);
  return L;
}
// ".RRU" before 3.0.4: 12 bytes, 0 the kind, 4 the resource, 8 the user's code of 3.
inline Octets LigneAccesAncienne(uint8_t Genre, int32_t Ressource, const std::string& Code) {
  Octets L(12, 0);
  L[0] = Genre;
  Poser32(L, 4, Ressource);
  PoserChaine(L, 8, Code, 3);
  return L;
}
// ".RLM" before 4.0.99: 8 bytes, the subjects' record numbers.
inline Octets LigneRelationMatieresAncienne(uint32_t M1, uint32_t M2) {
  Octets L(8, 0);
  EcrireLE<uint32_t>(L.data(), M1);
  EcrireLE<uint32_t>(L.data() + 4, M2);
  return L;
}
// ".FMR" in every version: 15 bytes, 0 the kind, 1 `Nom`[13].
inline Octets LigneFamille(uint8_t Genre, const std::string& Nom) {
  Octets L(15, 0);
  L[0] = Genre;
  PoserChaine(L, 1, Nom, 13);
  return L;
}
// ".SFM" in every version: 20 bytes, 0 the family, 4 `Nom`[13].
inline Octets LigneSousFamille(int32_t Famille, const std::string& Nom) {
  Octets L(20, 0);
  Poser32(L, 0, Famille);
  PoserChaine(L, 4, Nom, 13);
  return L;
}

}  // namespace anciennes_dispositions
