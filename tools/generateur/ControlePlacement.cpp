/*
 * Lists the rule breaks among placed courses and places courses at the first place that fits,
 * working from a copy of the tables. A place is an index over the whole grid, its day being the
 * index divided by NombrePlacesParJour, and each rule yields the set of weeks it touches or takes
 * away. ListerConflits and PlacerCoursNaif copy the tables again at each call.
 * TPlacementPremierLibre copies them once, turns them into one word of weeks per place, and keeps
 * those words up to date with its own placements only.
 */
#include "tools/generateur/ControlePlacement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/XiInterne.h"

namespace generateur {

namespace {

// A strict unavailability. As both ends are included, its length is Fin - Debut + 1, whereas
// TypePrise carries its length directly.
struct TypePlage {
  int32_t Debut, Fin;  // both included
  TypeDomaineHebdomadaire Semaines;
};

// A course holding a resource: where, how long, on which weeks (its placed weeks within the row's).
struct TypePrise {
  uint32_t Cours;
  int32_t Place, Duree;
  TypeDomaineHebdomadaire Semaines;
};

// What the rules read, copied from the tables in one walk of each.
struct TypeBaseVue {
  std::unordered_map<uint32_t, TypeCours> Cours;   // by record
  // Only pieces have an entry; a course absent from here answers for its own unavailabilities.
  std::unordered_map<uint32_t, uint32_t> Parents;  // piece -> its parent
  std::vector<TypeRelationCours> Relations;
  std::unordered_map<uint32_t, std::vector<TypePlage>> IndisponibilitesRessources, IndisponibilitesCours;
  std::vector<std::pair<int32_t, int32_t>> Feries;  // (week, day of the grid)
  std::unordered_map<uint32_t, uint32_t> ClassesDesParties;
  std::unordered_map<uint32_t, int32_t> Capacites;  // room groups: their place count
  // Per resource, the placed courses holding it (split parents aside).
  std::unordered_map<uint32_t, std::vector<TypePrise>> Prises;

  // Only groups of two rooms or more are recorded, so anything absent holds one course at a time.
  int32_t Capacite(uint32_t Ressource) const {
    const auto I = Capacites.find(Ressource);
    return I == Capacites.end() ? 1 : I->second;
  }
  // The resource whose unavailabilities hold for Ressource: a part's class.
  uint32_t Proprietaire(uint32_t Ressource) const {
    const auto I = ClassesDesParties.find(Ressource);
    return I == ClassesDesParties.end() ? Ressource : I->second;
  }
  // A piece is looked up under its parent alone, never under its own record. Null means no strict
  // unavailability, which SemainesIndisponibles accepts.
  const std::vector<TypePlage>* IndisponibilitesDuCours(uint32_t Cours) const {
    const auto P = Parents.find(Cours);
    const auto I = IndisponibilitesCours.find(P == Parents.end() ? Cours : P->second);
    return I == IndisponibilitesCours.end() ? nullptr : &I->second;
  }
};

// A split parent does not count as placed whatever its state: its pieces carry the places, and
// counting both would make a parent clash with them.
bool Place(const TypeCours& C) {
  return C.GenreCours != GC_Parent && EstEtatPlace(C.Etat);
}

// Returns 0 for an empty domain, the value a conflict uses for "no particular week".
int32_t PremiereSemaine(const TypeDomaineHebdomadaire& D) {
  for (int S = TypeDomaineHebdomadaire::SemaineMin; S <= TypeDomaineHebdomadaire::SemaineMax; ++S)
    if (D.Contient(S)) return S;
  return 0;
}

// Keeps the strict rows only; other kinds neither raise a conflict nor block a place. The walk
// moves the table's current row, hence the TRetourPosition taken before it.
void LireIndisponibilites(TTableUnite<TypeIndisponibilite>& Table,
                          std::unordered_map<uint32_t, std::vector<TypePlage>>& Plages) {
  if (!Table.Existe()) return;
  TRetourPosition Position(Table);
  for (const uint32_t Enregistrement : Table.Tous()) {
    if (!XiAllerA(Table.Magasin(), Enregistrement)) continue;
    const TypeIndisponibilite& I = Table.Ligne();
    if (I.Genre == GenreIndispoStricte)
      Plages[I.Element].push_back(
          {static_cast<int32_t>(I.PlaceDebut), static_cast<int32_t>(I.PlaceFin), I.Domaine});
  }
}

// The order matters at the end: the occupations are worked out from the courses and relations
// copied earlier, so they must come last.
TypeBaseVue LireBase() {
  TypeBaseVue B;
  {
    TRetourPosition Position(TableCours);
    for (const uint32_t Enregistrement : TableCours.Tous()) {
      if (!XiAllerA(TableCours.Magasin(), Enregistrement)) continue;
      B.Cours[Enregistrement] = TableCours.Ligne();
      // CoursParent() takes no argument, so it has to be called while TableCours stands on the
      // piece.
      if (TableCours.Ligne().GenreCours == GC_Piece) B.Parents[Enregistrement] = CoursParent();
    }
  }
  if (TableRelationsCours.Existe()) {
    TRetourPosition Position(TableRelationsCours);
    for (const uint32_t Enregistrement : TableRelationsCours.Tous())
      if (XiAllerA(TableRelationsCours.Magasin(), Enregistrement))
        B.Relations.push_back(TableRelationsCours.Ligne());
  }
  LireIndisponibilites(TableIndisponibilitesRessources, B.IndisponibilitesRessources);
  LireIndisponibilites(TableIndisponibilitesICR, B.IndisponibilitesCours);
  // Holidays are dates, and only the base's first date can turn them into weeks and days of the
  // grid.
  if (TableJoursFeries.Existe() && ParametresBase) {
    TRetourPosition Position(TableJoursFeries);
    const double Origine = std::floor(ParametresBase->PremiereDate());
    for (const uint32_t Enregistrement : TableJoursFeries.Tous()) {
      if (!XiAllerA(TableJoursFeries.Magasin(), Enregistrement)) continue;
      const TypeJourFerie F = TableJoursFeries.Ligne();
      for (double J = std::floor(F.Debut); J <= F.Fin; J += 1) {
        // Days since the first date: 9 gives week 9 / 7 + 1 = 2 and day 9 % 7 = 2, counted from 0.
        // Days before the first date, after the last week or on a weekday the grid does not show
        // are left out.
        const int32_t Ecart = static_cast<int32_t>(J - Origine);
        if (Ecart < 0 || Ecart / 7 + 1 > TypeDomaineHebdomadaire::SemaineMax || Ecart % 7 >= NombreJours)
          continue;
        B.Feries.push_back({Ecart / 7 + 1, Ecart % 7});
      }
    }
  }
  if (TableRelationsRessources.Existe()) {
    TRetourPosition Position(TableRelationsRessources);
    for (const uint32_t Enregistrement : TableRelationsRessources.Tous()) {
      if (!XiAllerA(TableRelationsRessources.Magasin(), Enregistrement)) continue;
      const TypeRelationRessources& R = TableRelationsRessources.Ligne();
      // Read in one direction only, the class first and the part second. If a part appears under
      // several classes, emplace keeps the first one met.
      if (R.Genre1 == GR_Classe && EstPartie(R.Genre2))
        B.ClassesDesParties.emplace(R.Ressource2, R.Ressource1);
    }
  }
  {
    TRetourPosition Position(TableRessources);
    for (const uint32_t Enregistrement : TableRessources.Tous()) {
      if (!XiAllerA(TableRessources.Magasin(), Enregistrement)) continue;
      const TypeRessource& R = TableRessources.Ligne();
      if (R.Genre == GR_Salle && R.NombreSalles >= 2) B.Capacites[Enregistrement] = R.NombreSalles;
    }
  }
  for (const TypeRelationCours& R : B.Relations) {
    const auto C = B.Cours.find(R.Cours);
    if (C == B.Cours.end() || !Place(C->second)) continue;
    // The resource is held only on weeks that are both placed and named by the relation row; a row
    // with none in common holds nothing.
    const TypeDomaineHebdomadaire Semaines = C->second.SemainesPlacees & R.Semaines;
    if (!Semaines.EstVide())
      B.Prises[R.Ressource].push_back({R.Cours, C->second.Place, C->second.Duree, Semaines});
  }
  return B;
}

// The spans exclude their end, so courses that follow each other do not meet: place 4 for 2 and
// place 6 for 1 give 4 < 7 but not 6 < 6.
bool Chevauchent(int32_t P1, int32_t D1, int32_t P2, int32_t D2) {
  return P1 < P2 + D2 && P2 < P1 + D1;
}

// The occupations of one resource: pairs of courses, or a room group over its place count.
void ConflitsRessource(const TypeBaseVue& B, uint32_t Ressource, const std::vector<TypePrise>& Prises,
                       std::vector<TypeConflitPlacement>& Conflits) {
  const int32_t Capacite = B.Capacite(Ressource);
  // With one place, any two courses that share a place and a week are a conflict, so comparing
  // pairs is enough.
  if (Capacite <= 1) {
    for (size_t I = 0; I < Prises.size(); ++I)
      for (size_t J = I + 1; J < Prises.size(); ++J) {
        const TypePrise &A = Prises[I], &C = Prises[J];
        const TypeDomaineHebdomadaire Communes = A.Semaines & C.Semaines;
        if (!Chevauchent(A.Place, A.Duree, C.Place, C.Duree) || Communes.EstVide()) continue;
        // The smaller record goes first, so a pair reads the same whatever the order of the rows.
        // The later of the two starts is the first place they share.
        Conflits.push_back({TypeConflit::TC_Occupation, std::min(A.Cours, C.Cours),
                            std::max(A.Cours, C.Cours), Ressource, std::max(A.Place, C.Place),
                            PremiereSemaine(Communes)});
      }
    return;
  }
  // Pairs would not do for a group: two courses may share it rightly. The courses are counted at
  // each place and week, so one long excess gives a conflict for each place and week it covers.
  for (int32_t P = 0; P < NombrePlaces; ++P)
    for (int S = TypeDomaineHebdomadaire::SemaineMin; S <= TypeDomaineHebdomadaire::SemaineMax; ++S) {
      std::vector<uint32_t> Presents;
      for (const TypePrise& A : Prises)
        if (A.Place <= P && P < A.Place + A.Duree && A.Semaines.Contient(S)) Presents.push_back(A.Cours);
      // A group has at least two places, so an excess means at least three entries and the first
      // two exist. They stand for the whole crowd, which is not listed.
      if (static_cast<int32_t>(Presents.size()) > Capacite)
        Conflits.push_back({TypeConflit::TC_Occupation, Presents[0], Presents[1], Ressource, P, S});
    }
}

// The weeks of Semaines of the imperative ranges of Plages that [Place, Place + Duree) meets.
TypeDomaineHebdomadaire SemainesIndisponibles(const std::vector<TypePlage>* Plages, int32_t Place,
                                              int32_t Duree, const TypeDomaineHebdomadaire& Semaines) {
  // The inclusive range is turned into a start and a length for Chevauchent: 8 to 9 becomes 8 for
  // 2, which a course at 6 for 2 does not meet. Null Plages gives an empty domain.
  TypeDomaineHebdomadaire Touchees{};
  if (Plages)
    for (const TypePlage& P : *Plages)
      if (Chevauchent(Place, Duree, P.Debut, P.Fin - P.Debut + 1))
        Touchees = Touchees | (P.Semaines & Semaines);
  return Touchees;
}

// The weeks of Semaines whose holiday falls on the day of [Place, Place + Duree).
TypeDomaineHebdomadaire SemainesFeriees(const TypeBaseVue& B, int32_t Place, int32_t Duree,
                                        const TypeDomaineHebdomadaire& Semaines) {
  // A holiday blocks its whole day, from Jour * NombrePlacesParJour for a day's length, so one
  // shared place is enough to lose the week.
  TypeDomaineHebdomadaire Touchees{};
  for (const auto& [Semaine, Jour] : B.Feries)
    if (Semaines.Contient(Semaine) &&
        Chevauchent(Place, Duree, Jour * NombrePlacesParJour, NombrePlacesParJour))
      Touchees = Touchees | TypeDomaineHebdomadaire::Semaines(Semaine, Semaine);
  return Touchees;
}

const std::vector<TypePlage>* Plages(const std::unordered_map<uint32_t, std::vector<TypePlage>>& Table,
                                     uint32_t Cle) {
  const auto I = Table.find(Cle);
  return I == Table.end() ? nullptr : &I->second;
}

}  // namespace

// Conflicts come out in a fixed order, occupations by resource and then the other kinds course by
// course, although the maps behind them have none.
std::vector<TypeConflitPlacement> ListerConflits(uint8_t Genres) {
  const TypeBaseVue B = LireBase();
  std::vector<TypeConflitPlacement> Conflits;
  // Genres is a mask: bit n asks for the kind whose TypeConflit value is n.
  auto Voulu = [&](TypeConflit G) { return (Genres >> static_cast<int>(G)) & 1; };
  if (Voulu(TypeConflit::TC_Occupation)) {
    // The keys of an unordered map come in no set order; sorting them keeps the list stable from
    // one run to the next.
    std::vector<uint32_t> Ressources;
    for (const auto& [Ressource, Prises] : B.Prises) Ressources.push_back(Ressource);
    std::sort(Ressources.begin(), Ressources.end());
    for (const uint32_t Ressource : Ressources)
      ConflitsRessource(B, Ressource, B.Prises.at(Ressource), Conflits);
  }
  std::vector<uint32_t> Ordre;
  for (const auto& [Enregistrement, C] : B.Cours)
    if (Place(C)) Ordre.push_back(Enregistrement);
  std::sort(Ordre.begin(), Ordre.end());
  for (const uint32_t Enregistrement : Ordre) {
    const TypeCours& C = B.Cours.at(Enregistrement);
    // With 10 places a day, place 18 for 3 starts at 8 in its day and 8 + 3 = 11 overruns it. The
    // week stays 0, since the fault is the same on every week.
    if (Voulu(TypeConflit::TC_FinDeJour) && C.Place % NombrePlacesParJour + C.Duree > NombrePlacesParJour)
      Conflits.push_back({TypeConflit::TC_FinDeJour, Enregistrement, 0, 0, C.Place, 0});
    if (Voulu(TypeConflit::TC_Indisponibilite)) {
      // The course's own unavailabilities are reported with resource 0, which sets them apart from
      // those of its resources below.
      const TypeDomaineHebdomadaire Propres = SemainesIndisponibles(B.IndisponibilitesDuCours(Enregistrement),
                                                                    C.Place, C.Duree, C.SemainesPlacees);
      if (!Propres.EstVide())
        Conflits.push_back(
            {TypeConflit::TC_Indisponibilite, Enregistrement, 0, 0, C.Place, PremiereSemaine(Propres)});
      // Each relation row is tested on the weeks it names, so one course can give several
      // conflicts, one for each resource unavailable then.
      for (const TypeRelationCours& R : B.Relations) {
        if (R.Cours != Enregistrement) continue;
        const TypeDomaineHebdomadaire Touchees =
            SemainesIndisponibles(Plages(B.IndisponibilitesRessources, B.Proprietaire(R.Ressource)), C.Place,
                                  C.Duree, C.SemainesPlacees & R.Semaines);
        if (!Touchees.EstVide())
          Conflits.push_back({TypeConflit::TC_Indisponibilite, Enregistrement, 0, R.Ressource, C.Place,
                              PremiereSemaine(Touchees)});
      }
    }
    if (Voulu(TypeConflit::TC_JourFerie)) {
      const TypeDomaineHebdomadaire Feriees = SemainesFeriees(B, C.Place, C.Duree, C.SemainesPlacees);
      if (!Feriees.EstVide())
        Conflits.push_back(
            {TypeConflit::TC_JourFerie, Enregistrement, 0, 0, C.Place, PremiereSemaine(Feriees)});
    }
  }
  return Conflits;
}

std::string DecrireConflit(const TypeConflitPlacement& C) {
  // The texts are picked by the numeric value of the kind, so their order must follow that of
  // TypeConflit.
  static constexpr const char* Genres[] = {"occupation", "end of day", "unavailability", "public holiday"};
  std::string Texte = std::string(Genres[static_cast<int>(C.Genre)]) + ": course " + std::to_string(C.Cours1);
  // A zero course, resource or week means "does not apply" and is left out; the place is always
  // written because 0 is a real place.
  if (C.Cours2) Texte += " and course " + std::to_string(C.Cours2);
  if (C.Ressource) Texte += ", resource " + std::to_string(C.Ressource);
  Texte += ", place " + std::to_string(C.Place);
  if (C.Semaine) Texte += ", week " + std::to_string(C.Semaine);
  return Texte;
}

// Copies all the tables for a single course. A course already placed is accepted and may move, its
// own occupations being ignored. False means an unknown course, a split parent, no place that
// fits, or a change the table refused.
bool PlacerCoursNaif(uint32_t Cours) {
  const TypeBaseVue B = LireBase();
  const auto Trouve = B.Cours.find(Cours);
  if (Trouve == B.Cours.end() || Trouve->second.GenreCours == GC_Parent) return false;
  const TypeCours& C = Trouve->second;
  std::vector<const TypeRelationCours*> Relations;
  for (const TypeRelationCours& R : B.Relations)
    if (R.Cours == Cours) Relations.push_back(&R);
  const int32_t D = C.Duree;
  for (int32_t P = 0; P < NombrePlaces; ++P) {
    if (D < 1 || P % NombrePlacesParJour + D > NombrePlacesParJour) continue;
    // Starts from the weeks the course may use; each rule below only takes some away, so the order
    // of the rules does not change the result.
    TypeDomaineHebdomadaire Libres = C.Semaines;
    Libres = Libres - SemainesIndisponibles(B.IndisponibilitesDuCours(Cours), P, D, Libres);
    Libres = Libres - SemainesFeriees(B, P, D, Libres);
    for (const TypeRelationCours* R : Relations) {
      // Only weeks on which this row needs the resource can be lost to it; on the others the
      // course does without it.
      Libres =
          Libres - SemainesIndisponibles(Plages(B.IndisponibilitesRessources, B.Proprietaire(R->Ressource)),
                                         P, D, Libres & R->Semaines);
      const auto Prises = B.Prises.find(R->Ressource);
      if (Prises == B.Prises.end()) continue;
      const int32_t Capacite = B.Capacite(R->Ressource);
      if (Capacite <= 1) {
        for (const TypePrise& A : Prises->second)
          if (A.Cours != Cours && Chevauchent(P, D, A.Place, A.Duree))
            Libres = Libres - (A.Semaines & R->Semaines);
        continue;
      }
      // A room group: a week is lost where, at one place of the span, its place count is used up.
      for (int32_t M = P; M < P + D; ++M)
        for (int S = TypeDomaineHebdomadaire::SemaineMin; S <= TypeDomaineHebdomadaire::SemaineMax; ++S) {
          // Weeks already lost, or on which the group is not needed, are not counted again.
          if (!(Libres & R->Semaines).Contient(S)) continue;
          int32_t Presents = 0;
          for (const TypePrise& A : Prises->second)
            Presents += A.Cours != Cours && A.Place <= M && M < A.Place + A.Duree && A.Semaines.Contient(S);
          // Reaching the count is enough, as this course would come on top: with 3 places, 2
          // courses present leave room and 3 do not.
          if (Presents >= Capacite) Libres = Libres - TypeDomaineHebdomadaire::Semaines(S, S);
        }
    }
    // Only the number of free weeks counts; they need not follow one another. A course asking for
    // no week is never placed.
    if (TMethodesDomaine::NombreSemaines(Libres) < C.NombreSemaines || C.NombreSemaines < 1) continue;
    TRetourPosition Position(TableCours);
    // C belongs to the copy, so the real row must be reached again before it is changed.
    if (!XiAllerA(TableCours.Magasin(), Cours)) return false;
    TypeCours& L = TableCours.Ligne();
    L.Etat = EC_Pose;
    L.Place = P;
    L.SemainesPlacees = TMethodesDomaine::PremieresSemaines(Libres, C.NombreSemaines);
    return TableCours.Modifier(static_cast<uint32_t>(L.Ident));
  }
  return false;
}

// ---- The first fit over grids read once ------------------------------------------------------------

namespace {

// Weeks 1 to 52 as bits of a word, what the grids hold per place.
using TypeMotSemaines = uint64_t;
// Week S is bit S, so weeks 1 to 52 fill bits 1 to 52; bit 0 and bits 53 to 63 are cleared and
// cannot add to a count of weeks.
constexpr TypeMotSemaines MasqueSemaines = ((TypeMotSemaines{1} << 52) - 1) << 1;

// The grids also set week S directly as bit S, so Octets must keep week S at bit S % 8 of byte S /
// 8, and the machine must be little-endian.
TypeMotSemaines MotDe(const TypeDomaineHebdomadaire& D) {
  TypeMotSemaines Mot = 0;
  std::memcpy(&Mot, D.Octets, sizeof D.Octets);
  return Mot & MasqueSemaines;
}

TypeDomaineHebdomadaire DomaineDe(TypeMotSemaines Mot) {
  TypeDomaineHebdomadaire D;
  std::memcpy(D.Octets, &Mot, sizeof D.Octets);
  return D;
}

// Places Debut to Fin (both included) of the grid, those outside it left out.
template <class F>
void PourChaquePlace(int32_t Debut, int32_t Fin, F&& Faire) {
  for (int32_t m = std::max(Debut, 0); m <= std::min(Fin, NombrePlaces - 1); ++m) Faire(m);
}

}  // namespace

// The state kept between placements. Testing a span comes down to joining the words of its places,
// instead of walking all the courses that hold a resource.
struct TPlacementPremierLibre::TypeGrilles {
  using TypeGrille = std::vector<TypeMotSemaines>;  // one word a place
  struct TypeLien {
    uint32_t Ressource;
    TypeMotSemaines Semaines;
  };
  // Once the grids are built, it serves only for the parents, the capacities and the classes of
  // parts.
  TypeBaseVue Vue;
  TypeGrille Feries;
  // Of a course (a piece's parent's), of a resource (the one whose unavailabilities hold for it).
  std::unordered_map<uint32_t, TypeGrille> IndisponibilitesCours, IndisponibilitesRessources;
  // A resource of one place: its occupied weeks; a room group: per place and week its courses.
  std::unordered_map<uint32_t, TypeGrille> Occupees;
  // Slot place * 64 + week; the 64 slots a place let the bit number of a week serve as the index.
  std::unordered_map<uint32_t, std::vector<uint16_t>> Comptes;
  std::unordered_map<uint32_t, std::vector<TypeLien>> Liens;  // per course, its relation rows

  static TypeGrille GrilleDe(const std::vector<TypePlage>& Plages) {
    TypeGrille G(static_cast<size_t>(NombrePlaces), 0);
    for (const TypePlage& P : Plages)
      PourChaquePlace(P.Debut, P.Fin, [&](int32_t m) { G[static_cast<size_t>(m)] |= MotDe(P.Semaines); });
    return G;
  }
  // Course Cours holding resource Ressource at places [Place, Place + Duree) on weeks Semaines.
  void Occuper(uint32_t Ressource, int32_t Place, int32_t Duree, TypeMotSemaines Semaines) {
    // The capacity decides which of the two maps a resource lives in, so Prises finds it in at
    // most one of them.
    if (Vue.Capacite(Ressource) <= 1) {
      TypeGrille& G = Occupees[Ressource];
      // Grids are created at the first occupation; a resource without one is simply free.
      if (G.empty()) G.assign(static_cast<size_t>(NombrePlaces), 0);
      PourChaquePlace(Place, Place + Duree - 1, [&](int32_t m) { G[static_cast<size_t>(m)] |= Semaines; });
      return;
    }
    std::vector<uint16_t>& C = Comptes[Ressource];
    if (C.empty()) C.assign(static_cast<size_t>(NombrePlaces) * 64, 0);
    // W &= W - 1 clears the lowest bit set, so only the weeks present are visited: bits 1 and 3
    // give week 1, then week 3.
    PourChaquePlace(Place, Place + Duree - 1, [&](int32_t m) {
      for (TypeMotSemaines W = Semaines; W != 0; W &= W - 1)
        ++C[static_cast<size_t>(m) * 64 + static_cast<size_t>(std::countr_zero(W))];
    });
  }
  // The weeks of Semaines that resource Ressource cannot give at [Place, Place + Duree).
  TypeMotSemaines Prises(uint32_t Ressource, int32_t Place, int32_t Duree, TypeMotSemaines Semaines) const {
    // Places are not clamped here, unlike in Occuper: the caller must pass a span inside the grid.
    // Weeks outside Semaines may gather in Perdues and are removed on return.
    TypeMotSemaines Perdues = 0;
    if (const auto I = IndisponibilitesRessources.find(Vue.Proprietaire(Ressource));
        I != IndisponibilitesRessources.end())
      for (int32_t m = Place; m < Place + Duree; ++m) Perdues |= I->second[static_cast<size_t>(m)];
    if (const auto O = Occupees.find(Ressource); O != Occupees.end())
      for (int32_t m = Place; m < Place + Duree; ++m) Perdues |= O->second[static_cast<size_t>(m)];
    if (const auto C = Comptes.find(Ressource); C != Comptes.end()) {
      const int32_t Capacite = Vue.Capacite(Ressource);
      for (int32_t m = Place; m < Place + Duree; ++m)
        for (TypeMotSemaines W = Semaines; W != 0; W &= W - 1) {
          const int S = std::countr_zero(W);
          // One full place of the span is enough to lose the week, since the course needs the room
          // throughout.
          if (C->second[static_cast<size_t>(m) * 64 + static_cast<size_t>(S)] >= Capacite)
            Perdues |= TypeMotSemaines{1} << S;
        }
    }
    return Perdues & Semaines;
  }
};

// Vue comes first because Occuper asks it for capacities. The courses already placed then fill the
// grids through the same method that Placer uses later.
TPlacementPremierLibre::TPlacementPremierLibre() : FGrilles(std::make_unique<TypeGrilles>()) {
  TypeGrilles& G = *FGrilles;
  G.Vue = LireBase();
  G.Feries.assign(static_cast<size_t>(NombrePlaces), 0);
  for (const auto& Ferie : G.Vue.Feries) {
    const auto Semaine = Ferie.first;  // a copy: clang 14 cannot capture a structured binding
    const auto Jour = Ferie.second;
    PourChaquePlace(Jour * NombrePlacesParJour, (Jour + 1) * NombrePlacesParJour - 1,
                    [&](int32_t m) { G.Feries[static_cast<size_t>(m)] |= TypeMotSemaines{1} << Semaine; });
  }
  for (const auto& [Element, Plages] : G.Vue.IndisponibilitesCours)
    G.IndisponibilitesCours.emplace(Element, TypeGrilles::GrilleDe(Plages));
  for (const auto& [Element, Plages] : G.Vue.IndisponibilitesRessources)
    G.IndisponibilitesRessources.emplace(Element, TypeGrilles::GrilleDe(Plages));
  for (const auto& [Ressource, Prises] : G.Vue.Prises)
    for (const TypePrise& A : Prises) G.Occuper(Ressource, A.Place, A.Duree, MotDe(A.Semaines));
  for (const TypeRelationCours& R : G.Vue.Relations) G.Liens[R.Cours].push_back({R.Ressource, MotDe(R.Semaines)});
  // What the grids now hold is all that is read again.
  G.Vue.Prises.clear();
  G.Vue.Relations.clear();
  // Placer reads its course from the table itself, so the copied rows are no longer needed.
  G.Vue.Cours.clear();
}

// Defined here, where TypeGrilles is complete: unique_ptr cannot destroy a type that is only
// declared.
TPlacementPremierLibre::~TPlacementPremierLibre() = default;

// Unlike PlacerCoursNaif, refuses a course already placed, whose occupations the grids could not
// give back. The grids see no change made to the tables by others, so after one a new object is
// needed.
bool TPlacementPremierLibre::Placer(uint32_t Cours) {
  TypeGrilles& G = *FGrilles;
  TRetourPosition Position(TableCours);
  if (!XiAllerA(TableCours.Magasin(), Cours)) return false;
  const TypeCours C = TableCours.Ligne();
  if (C.GenreCours == GC_Parent || Place(C) || C.NombreSemaines < 1) return false;
  const auto Parent = G.Vue.Parents.find(Cours);
  const auto Propres = G.IndisponibilitesCours.find(Parent == G.Vue.Parents.end() ? Cours : Parent->second);
  const auto L = G.Liens.find(Cours);
  const int32_t D = C.Duree;
  for (int32_t P = 0; P < NombrePlaces; ++P) {
    // The span must end within its day; the loops below index the grids without clamping and rely
    // on it.
    if (D < 1 || P % NombrePlacesParJour + D > NombrePlacesParJour) continue;
    TypeMotSemaines Perdues = 0;
    // A week is lost as soon as one place of the span loses it, hence the union over the places.
    for (int32_t m = P; m < P + D; ++m) {
      Perdues |= G.Feries[static_cast<size_t>(m)];
      if (Propres != G.IndisponibilitesCours.end()) Perdues |= Propres->second[static_cast<size_t>(m)];
    }
    TypeMotSemaines Libres = MotDe(C.Semaines) & ~Perdues;
    // Libres shrinks row after row, and each resource is asked only about weeks still free on
    // which it is needed.
    if (L != G.Liens.end())
      for (const TypeGrilles::TypeLien& R : L->second) Libres &= ~G.Prises(R.Ressource, P, D, Libres & R.Semaines);
    if (std::popcount(Libres) < C.NombreSemaines) continue;
    TypeCours& Ligne = TableCours.Ligne();
    Ligne.Etat = EC_Pose;
    Ligne.Place = P;
    Ligne.SemainesPlacees = TMethodesDomaine::PremieresSemaines(DomaineDe(Libres), C.NombreSemaines);
    const TypeMotSemaines Placees = MotDe(Ligne.SemainesPlacees);
    // The grids change only once the table has accepted the row; otherwise a refusal would leave
    // weeks occupied by no course.
    if (!TableCours.Modifier(static_cast<uint32_t>(Ligne.Ident))) return false;
    // Marks each resource on the weeks its row really uses, so that the next call finds them
    // taken.
    if (L != G.Liens.end())
      for (const TypeGrilles::TypeLien& R : L->second)
        if ((Placees & R.Semaines) != 0) G.Occuper(R.Ressource, P, D, Placees & R.Semaines);
    return true;
  }
  return false;
}

}  // namespace generateur
