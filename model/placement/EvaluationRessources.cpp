#include "model/placement/EvaluationRessources.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/DemiPension.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/OptionsPlacement.h"
#include "model/tables/ParametresGeneraux.h"

namespace {

// A cost stays within the finite 16-bit values: it never strikes a week nor makes one certain.
constexpr int64_t CoutMaximal = 32766;

// The recording of a busy span changes the counters of a set of weeks on each place it reaches: eight
// weeks a 64-bit word rather than one byte a week. Byte i of word k of a counter is week 8k + i + 1;
// the seventh word reads past the 52 weeks into the next counter of the block (or its reserve), and
// its bytes there, outside every set of weeks, are written back as they were read.
constexpr int MotsSemaines = 7;
constexpr uint64_t OctetsUn = 0x0101010101010101;
constexpr uint64_t OctetsBas = 0x7F7F7F7F7F7F7F7F;

// Eight bits to eight bytes, 0xFF for a bit set.
constexpr std::array<uint64_t, 256> OctetsDeBits = [] {
  std::array<uint64_t, 256> Table{};
  for (size_t b = 0; b < Table.size(); ++b)
    for (int i = 0; i < 8; ++i)
      if (b >> i & 1) Table[b] |= uint64_t{0xFF} << (8 * i);
  return Table;
}();

// 0xFF in the bytes of word k whose week is in Semaines.
inline uint64_t OctetsDesSemaines(uint64_t Semaines, int k) { return OctetsDeBits[(Semaines >> (1 + 8 * k)) & 0xFF]; }
// 0xFF in the bytes of x that are not 0.
inline uint64_t OctetsNonNuls(uint64_t x) { return (((((x & OctetsBas) + OctetsBas) | x) & ~OctetsBas) >> 7) * 0xFF; }
// The weeks of word k whose bytes of Octets are 0xFF.
inline uint64_t SemainesDesOctets(uint64_t Octets, int k) {
  return (((Octets & (OctetsUn << 7)) * 0x0002040810204081) >> 56) << (1 + 8 * k);
}
inline uint64_t LireMot(const uint8_t* Compteur, int k) {
  uint64_t Mot;
  std::memcpy(&Mot, Compteur + 8 * k, sizeof Mot);
  return Mot;
}
inline void EcrireMot(uint8_t* Compteur, int k, uint64_t Mot) { std::memcpy(Compteur + 8 * k, &Mot, sizeof Mot); }

}  // namespace

TEvalOldRess::TEvalOldRess(int32_t NombrePlaces)
    : FNombrePlaces(std::max(NombrePlaces, 1)),
      FParJour(std::max(NombrePlacesParJour, 1)),
      FBlocs(std::make_unique<TypeBlocEvaluation[]>(static_cast<size_t>(FNombrePlaces))) {
  // The boundaries of the day's segments, ascending, each within the day; one not above the last is
  // skipped.
  int32_t Plus = 0;
  const auto Ajouter = [&](int32_t Borne) {
    Borne = std::min(Borne, FParJour);
    if (FNombreLimites > 0) {
      const int32_t Derniere = FBornes[static_cast<size_t>(FNombreLimites)];
      if (Borne <= Derniere) return;
      Plus = std::max(Plus, Borne - Derniere);
    }
    FBornes[static_cast<size_t>(++FNombreLimites)] = Borne;
  };
  Ajouter(0);
  if (ActivationDemiPension) {
    Ajouter(DebutDemiPension);
    Ajouter(FinDemiPension);
  } else {
    Ajouter(PlaceDemiJournee);
  }
  Ajouter(FParJour);
  FBornes[0] = Plus;
  FBornes[static_cast<size_t>(FNombreLimites) + 1] = 0;
}

void TEvalOldRess::Preparer(uint8_t Genre) {
  FPoidsJour = OptionsPlacement[1];
  FPoidsGenre = Genre == GR_Professeur ? OptionsPlacement[2] : OptionsPlacement[3];
  FPoidsImpair = OptionsPlacement[5];
  FMemo = TypeMemo{};
  // The first day, segment by segment; then copied to every other day.
  const int32_t Jour = std::min(FParJour, FNombrePlaces);
  std::memset(static_cast<void*>(FBlocs.get()), 0, static_cast<size_t>(Jour) * sizeof(TypeBlocEvaluation));
  int32_t Segment = 1, j = 0;
  for (int32_t i = 0; i < Jour; ++i) {
    while (Segment < FNombreLimites && i >= FBornes[static_cast<size_t>(Segment) + 1]) {
      ++Segment;
      j = 0;
    }
    const int32_t Fin = Segment < FNombreLimites ? FBornes[static_cast<size_t>(Segment) + 1] : FParJour;
    const int32_t b = Fin - FBornes[static_cast<size_t>(Segment)] - 1;
    TypeBlocEvaluation& B = FBlocs[static_cast<size_t>(i)];
    std::memset(B.G, j, sizeof B.G);
    std::memset(B.H, b - j, sizeof B.H);
    ++j;
  }
  for (int32_t Debut = Jour; Debut < FNombrePlaces; Debut += Jour)
    std::memcpy(static_cast<void*>(&FBlocs[static_cast<size_t>(Debut)]), FBlocs.get(),
                static_cast<size_t>(std::min(Jour, FNombrePlaces - Debut)) * sizeof(TypeBlocEvaluation));
}

void TEvalOldRess::EvaluerSemaines(const TypeDomaineHebdomadaire& Semaines) {
  const TypeIndisponibilite& I = TableIndisponibilitesRessources.Ligne();
  EnregistrerIndisponibilite(I.PlaceDebut, I.PlaceFin, Semaines);
}

void TEvalOldRess::EvaluerSemainesCoursCourant(const TypeDomaineHebdomadaire& Semaines) {
  const TypeCours& C = TableCours.Ligne();
  EnregistrerCours(C.Place, C.Duree, Semaines);
}

void TEvalOldRess::EnregistrerCours(int32_t Debut, int32_t Duree, const TypeDomaineHebdomadaire& Semaines) {
  if (Debut < 0 || Debut >= FNombrePlaces || Duree < 1) return;
  const int32_t Fin = static_cast<int32_t>(std::min<int64_t>(int64_t{Debut} + Duree - 1, FNombrePlaces - 1));
  EnregistrerPlage(Debut, Fin, Semaines.Bits(), true);
}

void TEvalOldRess::EnregistrerIndisponibilite(int64_t Premiere, int64_t Derniere,
                                              const TypeDomaineHebdomadaire& Semaines) {
  if (Premiere > Derniere || Premiere >= FNombrePlaces || Derniere < 0) return;
  EnregistrerPlage(static_cast<int32_t>(std::max<int64_t>(Premiere, 0)),
                   static_cast<int32_t>(std::min<int64_t>(Derniere, FNombrePlaces - 1)), Semaines.Bits(), false);
}

void TEvalOldRess::EnregistrerPlage(int32_t Debut, int32_t Fin, uint64_t Semaines, bool Cours) {
  assert(0 <= Debut && Debut <= Fin && Fin < FNombrePlaces);
  Semaines &= TypeDomaineHebdomadaire::MasqueSemaines;
  if (Semaines == 0) return;
  const int32_t DebutJour = Debut - Debut % FParJour;
  const int32_t FinJour = std::min(Fin - Fin % FParJour + FParJour - 1, FNombrePlaces - 1);
  // An unavailability lowers the free runs towards the nearest course by its part on the day.
  const int32_t LongueurAvant = std::min(Fin, Debut - Debut % FParJour + FParJour - 1) - Debut + 1;
  const int32_t LongueurApres = Fin - std::max(Debut, Fin - Fin % FParJour) + 1;

  // One side of the span, from its neighbour Proche outwards by Pas (−1 before it, +1 after it) to
  // Limite, the day's first or last place: the counter that looks towards the span (H before it, G
  // after it) until it meets the previous obstacle, F until another course, Y until the day is
  // already marked worked.
  const auto Cote = [&](int32_t Proche, int32_t Limite, int32_t Pas, int32_t Longueur) {
    uint64_t SVers = Semaines, SF = Semaines, SY = Cours ? Semaines : 0;
    for (int32_t q = Proche; q * Pas <= Limite * Pas && (SVers | SF | SY) != 0; q += Pas) {
      TypeBlocEvaluation& B = FBlocs[static_cast<size_t>(q)];
      uint8_t* const Vers = Pas < 0 ? B.H : B.G;
      const uint8_t d = static_cast<uint8_t>((q - Proche) * Pas);
      const uint64_t D = OctetsUn * d;
      // The weeks whose counter is not 0 yet take d and go on; the others stop here.
      uint64_t Suivantes = 0;
      for (int k = 0; k < MotsSemaines && SVers >> (1 + 8 * k) != 0; ++k) {
        const uint64_t Prises = OctetsDesSemaines(SVers, k) & OctetsNonNuls(LireMot(Vers, k));
        if (Prises == 0) continue;
        EcrireMot(Vers, k, (LireMot(Vers, k) & ~Prises) | (D & Prises));
        Suivantes |= SemainesDesOctets(Prises, k);
      }
      SVers = Suivantes;
      SF &= ~B.X;
      if (Cours) {
        for (int k = 0; k < MotsSemaines && SF >> (1 + 8 * k) != 0; ++k)
          if (const uint64_t M = OctetsDesSemaines(SF, k); M != 0) EcrireMot(B.F, k, (LireMot(B.F, k) & ~M) | (D & M));
        SY &= ~B.Y;
        B.Y |= SY;
      } else {
        PourChaqueSemaine(SF, [&](int w) {
          uint8_t& f = B.F[w - 1];
          f = static_cast<uint8_t>(std::max(int32_t{f} - Longueur, 0));
        });
      }
    }
  };
  Cote(Debut - 1, DebutJour, -1, LongueurAvant);
  for (int32_t q = Debut; q <= Fin; ++q) {
    TypeBlocEvaluation& B = FBlocs[static_cast<size_t>(q)];
    for (int k = 0; k < MotsSemaines; ++k)
      if (const uint64_t M = OctetsDesSemaines(Semaines, k); M != 0) {
        EcrireMot(B.G, k, LireMot(B.G, k) & ~M);
        EcrireMot(B.H, k, LireMot(B.H, k) & ~M);
      }
    if (Cours) {
      B.X |= Semaines;
      B.Y |= Semaines;
    }
  }
  Cote(Fin + 1, FinJour, 1, LongueurApres);
}

// One place's value in week w for a course of Duree places: B the place's counters, Q those of the
// course's last place (read only when the course does not fit before the next obstacle), Impair the
// weight of an odd start. Memo answers when everything read equals what it read last.
inline int16_t TEvalOldRess::Evaluer(const TypeBlocEvaluation& B, const TypeBlocEvaluation& Q, int32_t Place,
                                     int w, int32_t Duree, int64_t Impair, TypeMemo& Memo, int64_t& Reponses) const {
  const size_t i = static_cast<size_t>(w - 1);
  const uint64_t x = B.X >> w & 1, y = B.Y >> w & 1;
  const int64_t f = B.F[i], g = B.G[i], h = B.H[i];
  int64_t m = h - Duree + 1, o = 0;
  uint64_t Cle = x | y << 1 | static_cast<uint64_t>(f) << 8 | static_cast<uint64_t>(g) << 16 |
                 static_cast<uint64_t>(h) << 24;
  const bool Couvert = x != 0 && y != 0;
  if (!Couvert && m < 0) {
    m = Q.H[i];
    o = int64_t{Q.G[i]} + Q.H[i] + 1;
    Cle |= uint64_t{1} << 2 | uint64_t{Q.G[i]} << 32 | uint64_t{Q.H[i]} << 40;
  }
  if (Memo.Place == Place && Memo.Duree == Duree && Memo.Cle == Cle) {
    ++Reponses;
    return Memo.Valeur;
  }
  int64_t v;
  if (Couvert) {
    v = Impair - Duree * FPoidsGenre;
  } else {
    const int64_t u = g + h + 1;
    if (y != 0)
      v = Impair + (f - Duree + 1) * FPoidsGenre + (g * g - u * u - o * o) * FPoidsJour / 100;
    else
      v = Impair + (g * g + m * m - u * u - o * o - 100) * FPoidsJour / 100;
  }
  Memo = {Place, Duree, Cle, static_cast<int16_t>(std::clamp(v, -CoutMaximal, CoutMaximal))};
  return Memo.Valeur;
}

int16_t TEvalOldRess::CoutPlace(int32_t Place, int32_t Semaine, int32_t Duree) {
  if (Semaine < TypeDomaineHebdomadaire::SemaineMin || Semaine > TypeDomaineHebdomadaire::SemaineMax) return 0;
  int16_t Couts[TypeDomaineHebdomadaire::SemaineMax];
  CoutsPlace(Place, uint64_t{1} << Semaine, Duree, Couts);
  return Couts[Semaine - 1];
}

void TEvalOldRess::CoutsPlace(int32_t Place, uint64_t Semaines, int32_t Duree, int16_t* Couts) {
  Semaines &= TypeDomaineHebdomadaire::MasqueSemaines;
  if (Place < 0 || Place >= FNombrePlaces || Duree < 1) {
    PourChaqueSemaine(Semaines, [&](int w) { Couts[w - 1] = 0; });
    return;
  }
  // The course's last place: within the grid (`AjouterCouts` starts no course past it).
  const TypeBlocEvaluation& B = FBlocs[static_cast<size_t>(Place)];
  const TypeBlocEvaluation& Q =
      FBlocs[static_cast<size_t>(std::min<int64_t>(int64_t{Place} + Duree - 1, FNombrePlaces - 1))];
  const int64_t Impair = (Place % FParJour) % 2 == 1 && Duree % 2 == 0 ? FPoidsImpair : 0;
  TypeMemo Memo = FMemo;
  int64_t Reponses = 0;
  PourChaqueSemaine(Semaines, [&](int w) { Couts[w - 1] = Evaluer(B, Q, Place, w, Duree, Impair, Memo, Reponses); });
  FMemo = Memo;
  FAppels += std::popcount(Semaines);
  FReponsesMemo += Reponses;
}
