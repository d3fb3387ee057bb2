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

}  // namespace anciennes_dispositions
