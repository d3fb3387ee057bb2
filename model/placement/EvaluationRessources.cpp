#include "model/placement/EvaluationRessources.h"

#include <algorithm>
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
      PourChaqueSemaine(SVers, [&](int w) {
        if (Vers[w - 1] != 0)
          Vers[w - 1] = d;
        else
          SVers &= ~(uint64_t{1} << w);
      });
      SF &= ~B.X;
      PourChaqueSemaine(SF, [&](int w) {
        uint8_t& f = B.F[w - 1];
        f = Cours ? d : static_cast<uint8_t>(std::max(int32_t{f} - Longueur, 0));
      });
      if (Cours) {
        SY &= ~B.Y;
        B.Y |= SY;
      }
    }
  };
  Cote(Debut - 1, DebutJour, -1, LongueurAvant);
  for (int32_t q = Debut; q <= Fin; ++q) {
    TypeBlocEvaluation& B = FBlocs[static_cast<size_t>(q)];
    PourChaqueSemaine(Semaines, [&](int w) { B.G[w - 1] = B.H[w - 1] = 0; });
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
