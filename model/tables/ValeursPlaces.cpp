/*
 * Keeps, for each place of the grid and each week, either a remaining capacity (mode 1) or a score
 * (mode 2), beside the set of weeks in which the place is occupied, and picks the best place from
 * the scores. A table is created, given its content by Vider, then loaded by additions,
 * withdrawals and evaluator costs; ChoisirPlace reads the result. Additions and withdrawals skip
 * occupied weeks, and a week whose score saturates becomes occupied, so it drops out of later sums
 * and of the choice.
 */
#include "model/tables/ValeursPlaces.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "containers/MethodesMathematique.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/ParametresGeneraux.h"
#include "runtime/Unites.h"

std::unique_ptr<TValPlaces> ValPlaces;
// Rewritten by each ChoisirPlace: for each day, how many places have enough free weeks.
std::array<uint8_t, 7> PlacesPossiblesParJour{};

namespace {

// Not owned: whoever registers the object must keep it alive until another, or null, replaces it.
IDiagnosticsPlaces* GDiagnostics = nullptr;

// The sum of the values of the weeks of Semaines. The 16-bit values of at most 52 weeks never reach
// the 32-bit infinities, so the plain sum is the saturating one.
int32_t SommeValeurs(const TypeCelluleValeurs& Cellule, uint64_t Semaines) {
  int32_t Somme = 0;
  PourChaqueSemaine(Semaines, [&](int32_t w) { Somme += Cellule.ValeurSemaine[w - 1]; });
  return Somme;
}

// Minus infinity is answered by plus infinity, so −32768, whose opposite does not fit 16 bits,
// never reaches the cast.
int16_t Oppose(int16_t Valeur) {
  return Valeur <= TMethodesMathematique::MoinsInfiniSmallInt ? TMethodesMathematique::PlusInfiniSmallInt
                                                              : static_cast<int16_t>(-Valeur);
}

}  // namespace

// Writes the cells of Semaines alone; the other cells of Couts keep what they held, so the caller
// must not read them.
void IEvaluateurPlaces::CoutsPlace(int32_t Place, uint64_t Semaines, int32_t Duree, int16_t* Couts) {
  PourChaqueSemaine(Semaines, [&](int32_t w) { Couts[w - 1] = CoutPlace(Place, w, Duree); });
}

// Answers the former receiver, so that a caller can put it back afterwards.
IDiagnosticsPlaces* EnregistrerDiagnosticsPlaces(IDiagnosticsPlaces* Diagnostics) {
  IDiagnosticsPlaces* const Avant = GDiagnostics;
  GDiagnostics = Diagnostics;
  return Avant;
}

IDiagnosticsPlaces* DiagnosticsPlacesActifs() {
  return GDiagnostics && GDiagnostics->Actifs() ? GDiagnostics : nullptr;
}

// One array is allocated, according to the mode, and it has at least one cell. The allocation does
// not ask for zeroing: Vider must run before the cells are read, as CreerValPlaces does.
TValPlaces::TValPlaces(int32_t NombrePlaces, int32_t Mode)
    : FMode(Mode == 1 ? 1 : 2), FNombrePlaces(std::max(NombrePlaces, 1)) {
  assert(Mode == 1 || Mode == 2);
  const size_t N = static_cast<size_t>(FNombrePlaces);
  if (FMode == 1)
    FCapacites = std::make_unique_for_overwrite<TypeCelluleCapacite[]>(N);
  else
    FValeurs = std::make_unique_for_overwrite<TypeCelluleValeurs[]>(N);
}

TypeCelluleCapacite& TValPlaces::CelluleCapacite(int32_t Place) {
  assert(FMode == 1 && Place >= 0 && Place < FNombrePlaces);
  return FCapacites[static_cast<size_t>(Place)];
}

TypeCelluleValeurs& TValPlaces::CelluleValeurs(int32_t Place) {
  assert(FMode == 2 && Place >= 0 && Place < FNombrePlaces);
  return FValeurs[static_cast<size_t>(Place)];
}

const TypeCelluleValeurs& TValPlaces::CelluleValeurs(int32_t Place) const {
  assert(FMode == 2 && Place >= 0 && Place < FNombrePlaces);
  return FValeurs[static_cast<size_t>(Place)];
}

// Serves both modes, which lets the methods dealing only with occupation ignore which array
// exists.
TypeDomaineHebdomadaire& TValPlaces::Occupe(int32_t Place) {
  assert(Place >= 0 && Place < FNombrePlaces);
  return FMode == 1 ? FCapacites[static_cast<size_t>(Place)].Occupe : FValeurs[static_cast<size_t>(Place)].Occupe;
}

const TypeDomaineHebdomadaire& TValPlaces::Occupe(int32_t Place) const {
  return const_cast<TValPlaces*>(this)->Occupe(Place);
}

void TValPlaces::Vider(uint8_t Valeur) {
  const size_t N = static_cast<size_t>(FNombrePlaces);
  if (FMode == 1) {
    std::memset(static_cast<void*>(FCapacites.get()), Valeur, N * sizeof(TypeCelluleCapacite));
    // The byte fill also went over the occupied sets; with a non-zero Valeur they would hold stray
    // weeks, so they are emptied again.
    if (Valeur != 0)
      for (size_t p = 0; p < N; ++p) FCapacites[p].Occupe = {};
    return;
  }
  if (Valeur == 0) {
    std::memset(static_cast<void*>(FValeurs.get()), 0, N * sizeof(TypeCelluleValeurs));
    return;
  }
  // The scores have 16 bits, so a byte fill with 5 would give 0x0505 = 1285 and each is written
  // separately. The fields left by a former choice (Suffisant, Choisi, Valeur) are not touched on
  // this path.
  for (size_t p = 0; p < N; ++p) {
    FValeurs[p].Occupe = {};
    std::fill(std::begin(FValeurs[p].ValeurSemaine), std::end(FValeurs[p].ValeurSemaine), int16_t{Valeur});
  }
}

TypeDomaineHebdomadaire TValPlaces::DomaineOccupe(int32_t Place) const {
  return TypeDomaineHebdomadaire::DepuisBits(Masque.Bits() & Occupe(Place).Bits());
}

// Lets a caller prepare place 0 once and copy the whole cell, occupied weeks included. With a
// single place the range is empty.
void TValPlaces::DupliquerPremierePlace() {
  if (FMode == 1)
    std::fill(FCapacites.get() + 1, FCapacites.get() + FNombrePlaces, FCapacites[0]);
  else
    std::fill(FValeurs.get() + 1, FValeurs.get() + FNombrePlaces, FValeurs[0]);
}

// The scores or capacities stay as they are. The whole of Domaine is signalled, including weeks
// that were already occupied.
void TValPlaces::Occuper(int32_t Place, const TypeDomaineHebdomadaire& Domaine, const TypeSignalementPlaces& Origine) {
  TypeDomaineHebdomadaire& O = Occupe(Place);
  O = TypeDomaineHebdomadaire::DepuisBits(O.Bits() | Domaine.Bits());
  if (IDiagnosticsPlaces* const D = DiagnosticsPlacesActifs()) D->Signaler(Place, Domaine, Origine);
}

// In mode 1 the capacity changes modulo 256 and no week is blocked. In mode 2 the weeks that
// saturate become occupied, and only those are signalled.
void TValPlaces::AjouterValeur(int32_t Place, const TypeDomaineHebdomadaire& Domaine, int16_t Increment,
                               const TypeSignalementPlaces& Origine) {
  TypeDomaineHebdomadaire& O = Occupe(Place);
  const uint64_t Libres = Domaine.Bits() & ~O.Bits();
  if (Libres == 0) return;
  if (FMode == 1) {
    uint8_t* const Restant = FCapacites[static_cast<size_t>(Place)].Restant;
    PourChaqueSemaine(Libres, [&](int32_t w) { Restant[w - 1] = static_cast<uint8_t>(Restant[w - 1] + Increment); });
    return;
  }
  int16_t* const Valeurs = FValeurs[static_cast<size_t>(Place)].ValeurSemaine;
  uint64_t Bloquees = 0;
  PourChaqueSemaine(Libres, [&](int32_t w) {
    if (TMethodesMathematique::AjouterSatureSmallInt(Valeurs[w - 1], Increment)) Bloquees |= BitSemaine(w);
  });
  if (Bloquees == 0) return;
  O = TypeDomaineHebdomadaire::DepuisBits(O.Bits() | Bloquees);
  if (IDiagnosticsPlaces* const D = DiagnosticsPlacesActifs())
    D->Signaler(Place, TypeDomaineHebdomadaire::DepuisBits(Bloquees), Origine);
}

// Bloquees receives just the weeks this call blocks, and is emptied first, so it must not be the
// same object as Domaine. Nothing is signalled here: the caller learns of the blocking through
// Bloquees.
void TValPlaces::RetirerValeur(int32_t Place, const TypeDomaineHebdomadaire& Domaine, int16_t Decrement,
                               TypeDomaineHebdomadaire& Bloquees) {
  Bloquees = {};
  TypeDomaineHebdomadaire& O = Occupe(Place);
  const uint64_t Libres = Domaine.Bits() & ~O.Bits();
  if (Libres == 0) return;
  uint64_t B = 0;
  if (FMode == 1) {
    uint8_t* const Restant = FCapacites[static_cast<size_t>(Place)].Restant;
    // A negative quantity, as an unsigned number, is above every capacity: it blocks the week.
    const uint32_t Quantite = static_cast<uint32_t>(int32_t{Decrement});
    PourChaqueSemaine(Libres, [&](int32_t w) {
      // The comparison is strict, so using up the capacity blocks the week: from 30, withdrawing
      // 10 leaves 20, while withdrawing 30 leaves 0 and occupies it.
      if (Quantite < Restant[w - 1]) {
        Restant[w - 1] = static_cast<uint8_t>(Restant[w - 1] - Quantite);
      } else {
        Restant[w - 1] = 0;
        B |= BitSemaine(w);
      }
    });
  } else {
    int16_t* const Valeurs = FValeurs[static_cast<size_t>(Place)].ValeurSemaine;
    // Withdrawal is an addition of the opposite, so both directions share the same saturation
    // rule.
    const int16_t Moins = Oppose(Decrement);
    PourChaqueSemaine(Libres, [&](int32_t w) {
      if (TMethodesMathematique::AjouterSatureSmallInt(Valeurs[w - 1], Moins)) B |= BitSemaine(w);
    });
  }
  Bloquees = TypeDomaineHebdomadaire::DepuisBits(B);
  O = TypeDomaineHebdomadaire::DepuisBits(O.Bits() | B);
}

// Joins the occupied weeks only, never the values, so the two tables may be of different modes.
// Autre must have at least as many places as this one.
void TValPlaces::Unir(const TValPlaces& Autre) {
  const int32_t N = std::min(FNombrePlaces, Autre.FNombrePlaces);
  assert(N == FNombrePlaces);
  for (int32_t p = 0; p < N; ++p) {
    TypeDomaineHebdomadaire& O = Occupe(p);
    O = TypeDomaineHebdomadaire::DepuisBits(O.Bits() | Autre.Occupe(p).Bits());
  }
}

void TValPlaces::AjouterCouts(IEvaluateurPlaces& Eval, const TypeDomaineHebdomadaire& Semaines, int32_t Duree) {
  assert(FMode == 2 && Duree >= 1 && Duree <= FNombrePlaces);
  if (FMode != 2) return;
  const uint64_t S = Semaines.Bits();
  int16_t Couts[NombreSemainesValeurs];
  // Only starts from which Duree places fit are visited: with 100 places and a duration of 4, the
  // last is 96.
  for (int32_t i = 0; i + Duree <= FNombrePlaces; ++i) {
    TypeCelluleValeurs& C = FValeurs[static_cast<size_t>(i)];
    uint64_t O = C.Occupe.Bits();
    const uint64_t Libres = S & ~O;
    if (O == TypeDomaineHebdomadaire::MasqueSemaines || Libres == 0) continue;
    // Couts is not initialised; the same set Libres selects the cells filled here and those read
    // below.
    Eval.CoutsPlace(i, Libres, Duree, Couts);
    const uint64_t Avant = O;
    PourChaqueSemaine(Libres, [&](int32_t w) {
      if (TMethodesMathematique::AjouterSatureSmallInt(C.ValeurSemaine[w - 1], Couts[w - 1]))
        O |= BitSemaine(w);
    });
    if (O != Avant) C.Occupe = TypeDomaineHebdomadaire::DepuisBits(O);
  }
}

// Picks Nombre weeks of one place: preferred weeks first, then the highest scores, then, among
// equal scores, weeks next to those already chosen. Preferees must lie within Libres, since its
// weeks are taken without a further check; ChoisirPlace passes the intersection.
void TValPlaces::ChoisirSemaines(const TypeCelluleValeurs& Cellule, const TypeDomaineHebdomadaire& Libres,
                                 const TypeDomaineHebdomadaire& Preferees, int32_t Nombre,
                                 TypeDomaineHebdomadaire& Choisies, int32_t& Valeur, int32_t& NombrePreferees) {
  uint64_t Choisi = 0, Candidates = Libres.Bits();
  int32_t Somme = 0, K = 0;
  NombrePreferees = 0;
  if (const uint64_t P = Preferees.Bits(); P != 0) {
    const int32_t n = std::popcount(P);
    // More preferred weeks than needed: the choice is confined to them. Otherwise all are taken
    // and the free weeks complete the number, so 3 preferred for 5 wanted leaves 2 to find.
    if (n > Nombre) {
      NombrePreferees = Nombre;
      Candidates = P;
    } else {
      NombrePreferees = n;
      Choisi = P;
      K = n;
      Somme = SommeValeurs(Cellule, P);
    }
  }
  const auto Prendre = [&](uint64_t Semaines) {
    Choisi |= Semaines;
    K += std::popcount(Semaines);
    Somme += SommeValeurs(Cellule, Semaines);
  };
  // The levels of equal value, from the highest down, are taken whole while K stays within Nombre.
  // With t the (Voulues + 1)-th highest value of the weeks left, those are exactly the weeks above t,
  // and the level of t is the first that does not fit: one selection instead of a scan per level.
  const uint64_t Reste = Candidates & ~Choisi;
  const int32_t Voulues = Nombre - K;
  uint64_t Niveau = 0;  // the last level, whose weeks are taken one by one
  if (Voulues > 0 && Reste != 0) {
    if (std::popcount(Reste) <= Voulues) {
      Prendre(Reste);  // fewer weeks than wanted (callers give more): all of them
    } else {
      std::array<int16_t, NombreSemainesValeurs> Valeurs{};
      size_t n = 0;
      PourChaqueSemaine(Reste, [&](int32_t w) { Valeurs[n++] = Cellule.ValeurSemaine[w - 1]; });
      // This rank exists because more than Voulues weeks remain. For scores 9, 7, 7, 5 and two
      // wanted, the threshold is 7: the 9 is taken at once and the two 7s compete for the last
      // slot.
      const auto Rang = Valeurs.begin() + Voulues;
      std::nth_element(Valeurs.begin(), Rang, Valeurs.begin() + static_cast<std::ptrdiff_t>(n), std::greater<>());
      const int16_t Seuil = *Rang;
      uint64_t Dessus = 0;
      PourChaqueSemaine(Reste, [&](int32_t w) {
        if (Cellule.ValeurSemaine[w - 1] > Seuil)
          Dessus |= BitSemaine(w);
        else if (Cellule.ValeurSemaine[w - 1] == Seuil)
          Niveau |= BitSemaine(w);
      });
      Prendre(Dessus);
    }
  }
  // The last level's weeks, one by one, in three passes upwards: between two weeks chosen (week 1
  // and week 52 have one neighbour), next to one (a week taken counts at once), any.
  const auto Passe = [&](auto&& Convient) {
    // L is a copy walked from the lowest week up, so Niveau can lose weeks meanwhile. Prendre
    // updates Choisi immediately, which lets a week just taken serve as neighbour to the next.
    for (uint64_t L = Niveau; L != 0 && K < Nombre; L &= L - 1) {
      const int32_t w = std::countr_zero(L);
      if (!Convient(w)) continue;
      Prendre(BitSemaine(w));
      Niveau &= ~BitSemaine(w);
    }
  };
  const auto Choisie = [&](int32_t w) { return (Choisi & BitSemaine(w)) != 0; };
  // With nothing chosen yet, no week has a chosen neighbour, so both neighbour passes are skipped.
  if (K < Nombre && Choisi != 0)
    Passe([&](int32_t w) {
      if (w == TypeDomaineHebdomadaire::SemaineMin) return Choisie(w + 1);
      if (w == TypeDomaineHebdomadaire::SemaineMax) return Choisie(w - 1);
      return Choisie(w - 1) && Choisie(w + 1);
    });
  // With week 10 chosen, two wanted and 8, 11, 12 level, this pass takes 11, then 12 because 11
  // now counts.
  if (K < Nombre && Choisi != 0) Passe([&](int32_t w) { return Choisie(w - 1) || Choisie(w + 1); });
  if (K < Nombre) Passe([](int32_t) { return true; });
  Choisies = TypeDomaineHebdomadaire::DepuisBits(Choisi);
  Valeur = Somme;
}

// Scans the places once, keeping the best and the runner-up's value. More usable weeks win first,
// up to NombreSemaines; a place with weeks to spare is then judged on its preferred weeks, and
// ties go to value, privilege and distance. PlaceChoisie equal to the number of places means that
// none was found.
TypeChoixPlace TValPlaces::ChoisirPlace(const TypeDomaineHebdomadaire& Domaine, int32_t NombreSemaines,
                                        const TypeEnsembleTrie& PlacesPrivilegiees, int32_t Duree,
                                        const TypeDomaineHebdomadaire& Preferees) {
  assert(FMode == 2);
  constexpr int32_t MoinsInfini = TMethodesMathematique::MoinsInfini;
  TypeChoixPlace Choix;
  Choix.PlaceChoisie = FNombrePlaces;
  Choix.ValeurMeilleure = Choix.ValeurSuivante = MoinsInfini;
  PlacesPossiblesParJour.fill(0);
  if (FMode != 2) return Choix;
  // The best place's free weeks (C*) and preferred weeks (P*), the second's preferred weeks (P2) and
  // the best place's distance (D*).
  int32_t CMeilleure = 0, PMeilleure = 0, PSuivante = 0, DMeilleure = INT32_MAX;
  const bool Diagnostics = DiagnosticsPlacesActifs() != nullptr;
  const uint64_t D = Domaine.Bits(), Pref = Preferees.Bits();
  const int32_t ParJour = std::max(NombrePlacesParJour, 1);
  for (int32_t p = 0; p < FNombrePlaces; ++p) {
    TypeCelluleValeurs& X = FValeurs[static_cast<size_t>(p)];
    const uint64_t Libres = D & ~X.Occupe.Bits();
    const int32_t c = std::popcount(Libres);
    // A place with no free week is passed over and its cell not updated, unless no week is asked
    // for.
    if (c == 0 && NombreSemaines > 0) continue;
    int32_t Valeur = 0;
    X.Suffisant = c >= NombreSemaines;
    if (X.Suffisant) {
      ++Choix.NombrePossibles;
      const size_t Jour = static_cast<size_t>(p / ParJour);
      if (Jour < PlacesPossiblesParJour.size()) ++PlacesPossiblesParJour[Jour];
    }
    // By default the distance is the rank within the day, so earlier places win ties: with 20
    // places a day, place 45 has rank 5 on day 2.
    int32_t Distance = p % ParJour;
    // Here a course that starts or ends at the half-day boundary is nearest: with the boundary at
    // 10 and a duration of 4, starts 10 and 6 both have distance 0.
    if (DepartagerParDemiJournee)
      Distance = std::min(std::abs(PlaceDemiJournee - Distance), std::abs(PlaceDemiJournee - Duree - Distance));
    int32_t Position = 0;
    const auto Privilegiee = [&] { return EnsembleChercher(static_cast<uint32_t>(p), PlacesPrivilegiees, Position); };
    // At equal value: a privileged place, else a nearer one.
    const auto Departage = [&] { return Privilegiee() || Distance < DMeilleure; };
    // A privileged place records distance 0, so at equal value a later ordinary place cannot be
    // nearer and displace it; another privileged one can.
    const auto Devenir = [&](uint64_t Semaines) {
      Choix.PlaceChoisie = p;
      Choix.DomaineChoisi = TypeDomaineHebdomadaire::DepuisBits(Semaines);
      DMeilleure = Privilegiee() ? 0 : Distance;
    };
    if (c <= NombreSemaines) {
      // A place with fewer free weeks than the best cannot win, so its sum is worked out only when
      // diagnostics are active; otherwise its cell shows 0.
      if (c >= CMeilleure || Diagnostics) {
        if (c == NombreSemaines) X.Choisi = TypeDomaineHebdomadaire::DepuisBits(Libres);
        Valeur = SommeValeurs(X, Libres);
        if (CMeilleure < c ||
            (c == CMeilleure && (Choix.ValeurMeilleure < Valeur || (Valeur == Choix.ValeurMeilleure && Departage())))) {
          Devenir(Libres);
          // Uses the former best's count and value, so it must come before both are replaced. A
          // former best with fewer weeks is not comparable and leaves no runner-up.
          Choix.ValeurSuivante = CMeilleure < c ? MoinsInfini : Choix.ValeurMeilleure;
          Choix.ValeurMeilleure = Valeur;
          CMeilleure = c;
        } else if (c == CMeilleure) {
          Choix.ValeurSuivante = std::max(Choix.ValeurSuivante, Valeur);
        }
      }
    } else {
      int32_t n = 0;
      ChoisirSemaines(X, TypeDomaineHebdomadaire::DepuisBits(Libres), TypeDomaineHebdomadaire::DepuisBits(Libres & Pref),
                      NombreSemaines, X.Choisi, Valeur, n);
      if (CMeilleure < NombreSemaines || PMeilleure < n ||
          (n == PMeilleure && (Choix.ValeurMeilleure < Valeur || (Valeur == Choix.ValeurMeilleure && Departage())))) {
        Devenir(X.Choisi.Bits());
        Choix.ValeurSuivante = Choix.ValeurMeilleure;
        Choix.ValeurMeilleure = Valeur;
        // The former best's preferred count moves down with its value, before PMeilleure is
        // overwritten.
        PSuivante = PMeilleure;
        PMeilleure = n;
      } else if (PSuivante < n || (n == PSuivante && Choix.ValeurSuivante < Valeur)) {
        Choix.ValeurSuivante = Valeur;
        PSuivante = n;
      }
      // Surplus weeks give no advantage: 8 free weeks for 5 wanted count as 5, level with a place
      // that has exactly 5.
      CMeilleure = NombreSemaines;
    }
    X.Valeur = Valeur;
  }
  // When no place has enough weeks, both values say so, while PlaceChoisie and DomaineChoisi still
  // give the place with the most free weeks, if one had any.
  if (CMeilleure < NombreSemaines) Choix.ValeurMeilleure = Choix.ValeurSuivante = MoinsInfini;
  return Choix;
}

// Replaces an existing table, so references to its cells become invalid. The new one works on
// scores, all 0, with every week free.
void CreerValPlaces(int32_t NombrePlaces) {
  ValPlaces = std::make_unique<TValPlaces>(NombrePlaces, 2);
  ValPlaces->Vider(0);
  PlacesPossiblesParJour.fill(0);
}

void LibererValPlaces() {
  ValPlaces.reset();
  // The daily counts describe the table just freed, so they go with it.
  PlacesPossiblesParJour.fill(0);
}

void InitialiserUniteValeursPlaces() {
  TracerModule("Initialisation du module ValeursPlaces.");
}

void FinaliserUniteValeursPlaces() {
  TracerModule("Finalisation du module ValeursPlaces.");
  LibererValPlaces();
}
