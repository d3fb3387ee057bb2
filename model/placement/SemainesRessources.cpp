/*
 * Works out, as bit masks of weeks, when the current resource already sits in the current course
 * and when it could join it where the course stands. `SemainesLibresRessource` gives each piece
 * the weeks asked, and its tests only clear bits of `E.Libres`, first for the resource itself and
 * then for its components, until none is left. The tests read the exclusions, the reserve and the
 * unavailability flag from globals set at entry, so one call must end before another starts.
 * `ClasserCoursPourRessource` fills the exclusions around that call, course by course.
 */
#include "model/placement/SemainesRessources.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/ComposantesGroupe.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/ParcoursRelationsCours.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Unites.h"

TypeEnsembleTrie RelationsExclues{};
TypeDomaineHebdomadaire SemainesDemandees;
TypeDomaineHebdomadaire SemainesLibres;
bool AvecIndisponibilites = false;
int32_t ReserveSalles = 0;

namespace {

TypeSurComposanteTestee GSurComposante = nullptr;

bool EstGroupeDeSallesLigne(const TypeRessource& R) {
  return R.Genre == GR_Salle && R.NombreSalles >= 2;
}

// The count is tested first, so an empty set costs no search.
bool Exclue(uint32_t Relation) {
  int32_t Position = 0;
  return RelationsExclues.Nombre != 0 && EnsembleChercher(Relation, RelationsExclues, Position);
}

// The current course and the current resource are the unspoken arguments of these routines, so
// both tables must stand on a record.
bool TablesPretesSemainesRessources() {
  return TableCours.Existe() && TableRessources.Existe() && TableRelationsCours.Existe() &&
         TableCours.NumeroCourant() != 0 && TableRessources.NumeroCourant() != 0;
}

// The relation rows this object added to `RelationsExclues`, taken out again when it goes, whatever
// the way out.
class TExclusionsAjoutees {
 public:
  // Scopes can nest: the rows `ClasserCoursPourRessource` excludes stay excluded when the inner
  // `SemainesLibresRessource` takes out its own.
  TExclusionsAjoutees() = default;
  ~TExclusionsAjoutees() {
    for (const uint32_t R : FAjoutees) EnsembleRetirer(R, RelationsExclues);
  }
  TExclusionsAjoutees(const TExclusionsAjoutees&) = delete;
  TExclusionsAjoutees& operator=(const TExclusionsAjoutees&) = delete;

  // Nothing for 0 or a row already excluded (its owner takes it out).
  void Ajouter(uint32_t Relation) {
    if (Relation == 0) return;
    FAjoutees.push_back(Relation);  // first, so that a failure here leaves no row behind
    if (!EnsembleAjouter(Relation, RelationsExclues)) FAjoutees.pop_back();
  }

 private:
  std::vector<uint32_t> FAjoutees;
};

// `ReserveSalles` set for the object's life, back to 0 after.
class TReserveSalles {
 public:
  explicit TReserveSalles(int32_t Reserve) { ReserveSalles = Reserve; }
  // Goes back to 0 and not to the former value, so a second reserve opened inside this one would
  // strip the outer call of its own.
  ~TReserveSalles() { ReserveSalles = 0; }
  TReserveSalles(const TReserveSalles&) = delete;
  TReserveSalles& operator=(const TReserveSalles&) = delete;
};

// Visiter(record, row) on each row of resource record Ressource in course record Cours (Cours 0:
// every course), in the order of index 1, until it answers True; the relations' position kept.
template <class V>
void PourLignesRessource(uint32_t Ressource, uint32_t Cours, V&& Visiter) {
  // The row buffer doubles as the search key: it is cleared before the key fields are set, since
  // values left from the former row would shift the start of the walk.
  if (!TableRelationsCours.Existe() || Ressource == 0) return;
  TRetourPosition Retour(TableRelationsCours);
  void* T = TableRelationsCours.Magasin();
  TypeRelationCours& L = TableRelationsCours.Ligne();
  L = TypeRelationCours{};
  L.Ressource = Ressource;
  L.Cours = Cours;
  XiChercher(T, IndexRessourceRelationCours);
  for (bool Present = XiNumeroCourant(T) != 0; Present;
       Present = XiAllerAuSuivant(T, IndexRessourceRelationCours)) {
    // Stopping at the first row that differs relies on index 1 keeping the rows of one resource,
    // and of one course within it, side by side.
    if (L.Ressource != Ressource || (Cours != 0 && L.Cours != Cours)) return;
    // The visitor sees the live row buffer, which the next step overwrites, so it copies whatever
    // it wants to keep and must not move this table.
    if (Visiter(XiNumeroCourant(T), static_cast<const TypeRelationCours&>(L))) return;
  }
}

// The same over the rows of course record Cours, in the order of index 2.
template <class V>
void PourLignesCours(uint32_t Cours, V&& Visiter) {
  if (!TableRelationsCours.Existe() || Cours == 0) return;
  TRetourPosition Retour(TableRelationsCours);
  void* T = TableRelationsCours.Magasin();
  TypeRelationCours& L = TableRelationsCours.Ligne();
  L = TypeRelationCours{};
  L.Cours = Cours;
  XiChercher(T, IndexCoursRelationCours);
  for (bool Present = XiNumeroCourant(T) != 0; Present && L.Cours == Cours;
       Present = XiAllerAuSuivant(T, IndexCoursRelationCours))
    if (Visiter(XiNumeroCourant(T), static_cast<const TypeRelationCours&>(L))) return;
}

// The weeks of the rows of resource record Ressource in course record Cours, the excluded rows left
// out, and with SaufPremiereDeGroupe its first row as a group too.
uint64_t SemainesDansCours(uint32_t Cours, uint32_t Ressource, bool SaufPremiereDeGroupe) {
  // The visitor answers False throughout because every row counts. The group test comes before the
  // exclusion test, so a first group row that is also excluded still uses up the single exemption.
  // With group rows on weeks {2, 3} and then {5}, the exemption leaves {5}.
  uint64_t Semaines = 0;
  bool PremiereVue = false;
  PourLignesRessource(Ressource, Cours, [&](uint32_t N, const TypeRelationCours& L) {
    if (SaufPremiereDeGroupe && !PremiereVue && L.GenreRessource == GR_Groupe) {
      PremiereVue = true;
      return false;
    }
    if (!Exclue(N)) Semaines |= L.Semaines.Bits();
    return false;
  });
  return Semaines;
}

// ---- The free weeks of one course -------------------------------------------------------------------

// One course examined by `SemainesLibresRessource`: what the tests read of it, and the weeks still
// free (F).
struct TypeEssaiCours {
  uint32_t Cours = 0;
  uint32_t RessourceTestee = 0;  // 0: none singled out
  bool Place = false;            // placed on the grid
  int32_t Debut = 0, Fin = 0;    // its span [Debut, Fin)
  uint64_t Placees = 0;          // its placed weeks
  uint64_t Libres = 0;           // F
};

// Two tests per week: the group must hold the reserve plus the rooms this course uses, then no
// place of the span may use more than the count less the reserve. With 5 rooms, a reserve of 1 and
// 3 rooms used by the course, 5 < 4 is false and the week goes on with 4 rooms: a place using 4
// passes, a place using 5 removes the week.
void TesterGroupeDeSalles(TypeEssaiCours& E, uint32_t Groupe, int32_t NombreSalles) {
  std::array<int32_t, 52> Utilisees{};
  CompterSallesDuGroupeParSemaine(Groupe, Utilisees);
  // Signed: a reserve above the count removes the week.
  std::array<int64_t, TypeDomaineHebdomadaire::SemaineMax + 1> Disponibles{};
  const int64_t Nombre = NombreSalles, Reserve = ReserveSalles;
  // `S &= S - 1` clears the lowest set bit, so the weeks come in rising order. The walk runs on a
  // copy, which lets the body clear bits of `E.Libres`.
  for (uint64_t S = E.Libres; S != 0; S &= S - 1) {
    const int w = std::countr_zero(S);
    // Week 1 is at index 0 of `Utilisees`. The bounds keep a bit outside 1 to 52 from indexing
    // past the array; such a week counts no room for the course.
    const int64_t DuCours = w >= 1 && w <= 52 ? Utilisees[static_cast<size_t>(w - 1)] : 0;
    if (Nombre < Reserve + DuCours)
      E.Libres &= ~BitSemaine(w);
    else
      Disponibles[static_cast<size_t>(w)] = Nombre - Reserve;
  }
  // A course that is not placed occupies no place, so the count alone decides.
  if (!E.Place || E.Libres == 0) return;
  TEtatsPlacesMisDeCote Cote;  // the caller's grid is left as it was
  {
    // The grid is computed for the current resource, so the group is made current for this block
    // only. If its record cannot be reached, the weeks left by the count test stand.
    TRetourPosition Retour(TableRessources);
    if (!XiAllerA(TableRessources.Magasin(), Groupe)) return;
    CalculerEtatsPlacesDomaine(AvecIndisponibilites, TypeDomaineHebdomadaire::DepuisBits(E.Libres));
  }
  // A span running past either end of the grid is tested only on the places that exist.
  const int32_t Fin = std::min(E.Fin, EtatsPlaces->NombrePlaces());
  for (uint64_t S = E.Libres; S != 0; S &= S - 1) {
    const int w = std::countr_zero(S);
    const uint32_t* const Mots = EtatsPlaces->Semaine(w);
    for (int32_t p = std::max(E.Debut, 0); p < Fin; ++p) {
      uint32_t Valeur = 0;
      bool A = false, B = false, C = false, D = false;
      DecoderEtatPlace(Mots[p], Valeur, A, B, C, D);
      // One place that fails is enough to lose the week, so the rest of the span is not read.
      if (static_cast<int64_t>(Valeur) > Disponibles[static_cast<size_t>(w)] || (AvecIndisponibilites && A)) {
        E.Libres &= ~BitSemaine(w);
        break;
      }
    }
  }
}

bool RetirerIndisponibilite(void* Argument) {
  TypeEssaiCours& E = *static_cast<TypeEssaiCours*>(Argument);
  const TypeIndisponibilite& I = TableIndisponibilitesRessources.Ligne();
  // `PlaceFin` is inclusive while `E.Fin` is exclusive. For a course on [10, 12), an
  // unavailability from 8 to 10 meets it, but one from 8 to 9 or from 12 to 14 does not. Only
  // placed weeks are removed, and the walk stops once no week is left.
  if (int64_t{I.PlaceDebut} < E.Fin && int64_t{I.PlaceFin} >= E.Debut)
    E.Libres &= ~(I.Domaine.Bits() & E.Placees);
  return E.Libres == 0;
}

// A resource that is no room group: the weeks it takes part in the course already, then on the
// course's placed weeks its unavailabilities and its placed courses met by the span.
void TesterRessource(TypeEssaiCours& E, uint32_t Ressource, uint8_t Genre) {
  // This removal also applies to weeks where the course is not placed, unlike the tests after it.
  // `RessourceTestee` is 0 when there is a reserve, and then no group row is spared.
  E.Libres &= ~SemainesDansCours(E.Cours, Ressource, Ressource == E.RessourceTestee);
  if (E.Libres == 0 || !E.Place) return;
  if (AvecIndisponibilites) {
    const TypeDomaineHebdomadaire Domaine = TypeDomaineHebdomadaire::DepuisBits(E.Libres & E.Placees);
    // Strict and preference unavailabilities remove weeks alike; the second walk is made only when
    // the first answers False.
    if (!ParcourirIndisponibilitesRessourceCourante(RetirerIndisponibilite, &E, GenreIndispoStricte, Domaine,
                                                    false))
      ParcourirIndisponibilitesRessourceCourante(RetirerIndisponibilite, &E, GenreIndispoPreference, Domaine,
                                                 false);
    if (E.Libres == 0) return;
  }
  // The courses of a group are not compared here: its components are tested one by one through
  // `ComposanteSuivante`.
  if (Genre == GR_Groupe) return;
  TRetourPosition Retour(TableCours);
  PourLignesRessource(Ressource, 0, [&](uint32_t N, const TypeRelationCours& L) {
    if (L.Cours == E.Cours) return false;
    // A relation row matters only on weeks that are its own, placed in the course examined and
    // still free; the cheap tests run before the courses table is moved.
    const uint64_t Semaines = L.Semaines.Bits() & E.Placees & E.Libres;
    if (Semaines == 0 || Exclue(N) || !XiAllerA(TableCours.Magasin(), L.Cours)) return false;
    const TypeCours& O = TableCours.Ligne();
    if (O.GenreCours == GC_Parent || !EstEtatPlace(O.Etat) || O.Place == PlaceNonPlacee) return false;
    // Spans that only touch do not overlap: against [10, 12), a course at 8 lasting 2 ends at 10
    // and passes, as does one starting at 12. The 64-bit sum cannot overflow.
    if (O.Place < E.Fin && int64_t{O.Place} + O.Duree > E.Debut)
      E.Libres &= ~(O.SemainesPlacees.Bits() & Semaines);
    return E.Libres == 0;
  });
}

// The current resource, as a component of the resource tested.
void TesterComposante(TypeEssaiCours& E) {
  // If this routine throws, the guards of `SemainesLibresRessource` restore the exclusions and the
  // reserve on the way out.
  if (GSurComposante) GSurComposante();
  // Copied now, because the table row changes as soon as the table moves to the room's group.
  const uint32_t Ressource = TableRessources.NumeroCourant();
  const uint8_t Genre = TableRessources.Ligne().Genre;
  const int32_t NombreSalles = TableRessources.Ligne().NombreSalles;
  if (Genre == GR_Salle) {
    if (NombreSalles >= 2) {
      TesterGroupeDeSalles(E, Ressource, NombreSalles);
      // A room group stops here: the overlap test of `TesterRessource` would treat it as a single
      // room, lost to the first course that overlaps.
      return;
    }
    // A single room must pass both tests: its group's room count first, then its own rows,
    // unavailabilities and courses.
    const uint32_t Groupe = GroupeDeSalle(Ressource);
    if (Groupe != 0 && Groupe != Ressource) {
      TRetourPosition Retour(TableRessources);
      if (XiAllerA(TableRessources.Magasin(), Groupe) && EstGroupeDeSallesLigne(TableRessources.Ligne()))
        TesterGroupeDeSalles(E, Groupe, TableRessources.Ligne().NombreSalles);
    }
    if (E.Libres == 0) return;
  }
  TesterRessource(E, Ressource, Genre);
}

struct TypeParcoursComposantes {
  TypeEssaiCours* Essai;
  uint32_t Depart;
};

bool ComposanteSuivante(void* Argument) {
  auto& P = *static_cast<TypeParcoursComposantes*>(Argument);
  // The starting resource was already tested by the caller, so it is passed over here.
  if (TableRessources.NumeroCourant() != P.Depart) {
    TRetourPosition Retour(TableCours);
    TesterComposante(*P.Essai);
  }
  return P.Essai->Libres == 0;
}

// ---- Classing courses ---------------------------------------------------------------------------------

struct TypeMembres {
  uint32_t Groupe;
  std::vector<uint32_t> Ressources;
};

bool NoterMembre(void* Argument) {
  auto& M = *static_cast<TypeMembres*>(Argument);
  if (TableRessources.NumeroCourant() != M.Groupe) M.Ressources.push_back(TableRessources.NumeroCourant());
  return false;
}

// The resources the current group stands for (itself left out); the current resource kept.
std::vector<uint32_t> MembresDuGroupe() {
  TypeMembres M{TableRessources.NumeroCourant(), {}};
  ParcourirComposantesGroupe(true, 0, NoterMembre, &M);
  return M.Ressources;
}

struct TypeCumul {
  uint32_t Depart;
  TypeDomaineHebdomadaire Semaines;
};

bool CumulerComposante(void* Argument) {
  auto& C = *static_cast<TypeCumul*>(Argument);
  // The starting resource is left to the caller, which adds it itself unless it is a group.
  if (TableRessources.NumeroCourant() != C.Depart) CumulerSemainesRessourceDuCours(C.Semaines);
  return false;
}

}  // namespace

void CumulerSemainesRessourceDuCours(TypeDomaineHebdomadaire& Semaines) {
  if (!TablesPretesSemainesRessources() || EstGroupeDeSallesLigne(TableRessources.Ligne())) return;
  Semaines = Semaines | TypeDomaineHebdomadaire::DepuisBits(SemainesDansCours(
                            TableCours.NumeroCourant(), TableRessources.NumeroCourant(), false));
}

void SemainesRessourceDuCours(TypeDomaineHebdomadaire& Semaines) {
  Semaines = {};
  if (!TablesPretesSemainesRessources()) return;
  TypeCumul C{TableRessources.NumeroCourant(), {}};
  // The row of a group does not count by itself: with a group row on weeks 1 to 10 and one class
  // holding a row on week 3, the answer is week 3.
  if (TableRessources.Ligne().Genre != GR_Groupe) CumulerSemainesRessourceDuCours(C.Semaines);
  ParcourirComposantesGroupe(true, 0, CumulerComposante, &C);
  Semaines = C.Semaines;
}

void SemainesLibresRessource(bool Indisponibilites, const TypeDomaineHebdomadaire& Semaines, int32_t Reserve,
                             uint32_t RelationExclue, TypeDomaineHebdomadaire& Resultat) {
  TExclusionsAjoutees Exclusions;
  Exclusions.Ajouter(RelationExclue);
  TReserveSalles Salles(Reserve);
  SemainesDemandees = Semaines;
  SemainesLibres = {};
  AvecIndisponibilites = Indisponibilites;
  // `Resultat` is emptied before `Semaines` is read, so the caller must pass two distinct objects.
  Resultat = {};
  if (!TablesPretesSemainesRessources()) return;
  TRetourPosition RetourCours(TableCours), RetourRessources(TableRessources),
      RetourRelations(TableRelationsCours);
  const uint32_t Cours = TableCours.NumeroCourant(), Ressource = TableRessources.NumeroCourant();
  // Listed before the loop, which moves the courses table. A parent is not tested itself; with no
  // piece to test, all the weeks asked come back.
  const std::vector<uint32_t> Pieces =
      TableCours.Ligne().GenreCours == GC_Parent ? PiecesCoursCourant() : std::vector<uint32_t>{Cours};
  const uint64_t Demandees = Semaines.Bits() & TypeDomaineHebdomadaire::MasqueSemaines;
  uint64_t Ouvertes = Demandees, Trouvees = 0;
  for (const uint32_t X : Pieces) {
    // The tests move both tables, so each turn sets them again. A piece that cannot be reached
    // removes nothing.
    if (!XiAllerA(TableCours.Magasin(), X) || !XiAllerA(TableRessources.Magasin(), Ressource)) continue;
    const TypeCours& L = TableCours.Ligne();
    TypeEssaiCours E;
    E.Cours = X;
    E.RessourceTestee = Reserve == 0 ? Ressource : 0;
    // A place outside the grid counts as not placed, which leaves out the tests on the span.
    E.Place = EstEtatPlace(L.Etat) && L.Place != PlaceNonPlacee && L.Place >= 0 && L.Place < NombrePlaces;
    E.Debut = L.Place;
    // The sum is made in 64 bits and capped, so a large duration cannot wrap; a negative duration
    // counts as 0.
    E.Fin = static_cast<int32_t>(
        std::min<int64_t>(int64_t{L.Place} + std::max(L.Duree, 0), std::numeric_limits<int32_t>::max()));
    E.Placees = L.SemainesPlacees.Bits() & TypeDomaineHebdomadaire::MasqueSemaines;
    E.Libres = Demandees;
    TesterComposante(E);
    if (E.Libres != 0) {
      XiAllerA(TableCours.Magasin(), X);
      TypeParcoursComposantes P{&E, Ressource};
      ParcourirComposantesGroupe(true, 0, ComposanteSuivante, &P);
    }
    // `Trouvees` gathers the placed weeks that passed and never loses one, so a week free for one
    // piece stays even if another piece removes it. `Ouvertes` keeps weeks that no piece is placed
    // on and no test removed. Asked {1, 2, 3, 4} for a course placed on {1, 2} with the resource
    // busy on 2: `E.Libres` is {1, 3, 4}, `Trouvees` {1}, `Ouvertes` {3, 4}, and `Resultat` {1, 3,
    // 4}.
    if (E.Place) {
      Trouvees |= E.Libres & E.Placees;
      Ouvertes &= ~E.Placees;
    }
    Ouvertes &= ~(Demandees & ~E.Libres);
  }
  SemainesLibres = TypeDomaineHebdomadaire::DepuisBits(Trouvees);
  Resultat = TypeDomaineHebdomadaire::DepuisBits(Trouvees | Ouvertes);
}

void ClasserCoursPourRessource(const TypeEnsembleTrie& Liste, uint32_t Ressource,
                               const TypeDomaineHebdomadaire& Semaines,
                               TypeDomaineHebdomadaire& SemainesTrouvees, TypeEnsembleTrie& LibresToutes,
                               TypeEnsembleTrie& LibresCertaines, TypeEnsembleTrie& Gardes,
                               bool SeulementAccessibles, bool Indisponibilites, bool Intersection) {
  // An intersection starts from all the weeks asked, so it returns them unchanged when no course
  // gets examined. `Semaines` is read again below and must not be the same object as
  // `SemainesTrouvees`.
  SemainesTrouvees = Intersection ? Semaines : TypeDomaineHebdomadaire{};
  if (!TableCours.Existe() || !TableRessources.Existe() || !TableRelationsCours.Existe()) return;
  TRetourPosition RetourCours(TableCours), RetourRessources(TableRessources),
      RetourRelations(TableRelationsCours);
  const uint32_t R = Ressource != 0 ? Ressource : TableRessources.NumeroCourant();
  if (R == 0 || !XiAllerA(TableRessources.Magasin(), R)) return;
  const bool Groupe = TableRessources.Ligne().Genre == GR_Groupe;
  const bool GroupeDeSalles = EstGroupeDeSallesLigne(TableRessources.Ligne());
  // Members are needed only to ignore their rows, which is done only for a resource given by
  // number.
  const std::vector<uint32_t> Membres =
      Ressource != 0 && Groupe ? MembresDuGroupe() : std::vector<uint32_t>{};
  // A copy, so the loop is not disturbed if `Liste` is also one of the sets changed below.
  const std::vector<uint32_t> Cours(Liste.Elements, Liste.Elements + Liste.Nombre);
  for (const uint32_t C : Cours) {
    XiAllerA(TableRessources.Magasin(), R);
    // The course must be current before the rights are asked, as that question bears on the
    // current course and resource.
    if (!XiAllerA(TableCours.Magasin(), C) ||
        (SeulementAccessibles && !PlacesRessourceCouranteModifiables())) {
      EnsembleRetirer(C, Gardes);
      continue;
    }
    // For a piece 11 whose parent has pieces 11 and 12, both are examined: the two result sets
    // receive the piece examined, while `Gardes` loses the listed course, 11.
    std::vector<uint32_t> Famille{C};
    if (TableCours.Ligne().GenreCours == GC_Piece) {
      const uint32_t Parent = CoursParent();
      if (Parent != 0 && Parent != C && XiAllerA(TableCours.Magasin(), Parent))
        Famille = PiecesCoursCourant();
    }
    for (const uint32_t X : Famille) {
      if (!XiAllerA(TableCours.Magasin(), X)) continue;
      // A copy, because the calls below move the courses table.
      const TypeCours L = TableCours.Ligne();
      const TypeDomaineHebdomadaire W = Semaines & L.Semaines;
      // Lives for one piece: its exclusions end with each turn, even through `continue`, and do
      // not reach the next piece.
      TExclusionsAjoutees Exclusions;
      if (Ressource != 0) {
        bool Trouvee = false;
        PourLignesRessource(R, X, [&](uint32_t N, const TypeRelationCours&) {
          Trouvee = true;
          Exclusions.Ajouter(N);
          return false;
        });
        if (!Trouvee) {
          EnsembleRetirer(C, Gardes);
          continue;
        }
        for (const uint32_t M : Membres)
          PourLignesRessource(M, X, [&](uint32_t N, const TypeRelationCours&) {
            Exclusions.Ajouter(N);
            return false;
          });
      }
      // A course sharing no week with those asked leaves `SemainesTrouvees` alone, so it cannot
      // empty an intersection. The check for a missing row has already been made by then.
      if (W.EstVide()) continue;
      XiAllerA(TableRessources.Magasin(), R);
      XiAllerA(TableCours.Magasin(), X);
      TypeDomaineHebdomadaire Presentes;
      SemainesRessourceDuCours(Presentes);
      Presentes = Presentes & W;
      // A placed course needs the resource on its placed weeks only, any other course on all its
      // weeks. When the rows not excluded cover exactly that, the free-week test is skipped and
      // the course counts as free on all of `W`. A room group is always tested, since its own rows
      // never count in `Presentes`.
      const TypeDomaineHebdomadaire Cible = (EstEtatPlace(L.Etat) ? L.SemainesPlacees : L.Semaines) & W;
      TypeDomaineHebdomadaire Trouvees = W;
      bool Toutes = true, Certaines = true;
      if (Presentes != Cible || GroupeDeSalles) {
        TypeDomaineHebdomadaire Libres;
        // Weeks already held are not asked, because the test would remove them. No row is passed
        // to ignore, since the exclusions are already in the shared set.
        SemainesLibresRessource(Indisponibilites, W - Presentes, 1, 0, Libres);
        // With `W` {1, 2, 3, 4}, `Presentes` {1} and `Libres` {2, 3}, `Trouvees` is {1, 2, 3} and
        // the course joins `LibresCertaines`. With `Libres` empty it joins neither set, though
        // week 1 still counts in `SemainesTrouvees`.
        Trouvees = (Libres & W) | Presentes;
        Toutes = Trouvees == W;
        Certaines = !(Libres & W).EstVide();
      }
      if (Toutes)
        EnsembleAjouter(X, LibresToutes);
      else if (Certaines)
        EnsembleAjouter(X, LibresCertaines);
      SemainesTrouvees = Intersection ? SemainesTrouvees & Trouvees : SemainesTrouvees | Trouvees;
    }
  }
}

bool RessourceNonIndispensable() {
  if (!TablesPretesSemainesRessources()) return true;
  TRetourPosition RetourRessources(TableRessources), RetourRelations(TableRelationsCours);
  const uint32_t Cours = TableCours.NumeroCourant(), Ressource = TableRessources.NumeroCourant();
  if (TableRessources.Ligne().Genre != GR_Groupe) {
    // A resource that takes no part in the course can be done without, hence True.
    if (!RessourceCouranteDansCoursCourant()) return true;
    std::vector<uint32_t> Autres;
    PourLignesCours(Cours, [&](uint32_t, const TypeRelationCours& L) {
      if (L.Ressource != Ressource && std::find(Autres.begin(), Autres.end(), L.Ressource) == Autres.end())
        Autres.push_back(L.Ressource);
      // One other resource settles the answer, so the walk stops at the first.
      return !Autres.empty();
    });
    return !Autres.empty();
  }
  bool Presente = false;
  uint64_t DuGroupe = 0;
  PourLignesRessource(Ressource, Cours, [&](uint32_t, const TypeRelationCours& L) {
    Presente = true;
    DuGroupe |= L.Semaines.Bits();
    return false;
  });
  if (!Presente) return false;
  const std::vector<uint32_t> Membres = MembresDuGroupe();
  bool Couvert = false;
  PourLignesCours(Cours, [&](uint32_t, const TypeRelationCours& L) {
    if (L.Ressource == Ressource) return false;
    // With the group's rows on weeks 1 to 10, a member on 1 to 5 adds nothing, while a member on 8
    // to 12 goes beyond them and answers True. The walk stops at the first True, so a later row
    // cannot overwrite it.
    Couvert = std::find(Membres.begin(), Membres.end(), L.Ressource) == Membres.end() ||
              (L.Semaines.Bits() & ~DuGroupe) != 0;
    return Couvert;
  });
  return Couvert;
}

TypeSurComposanteTestee DefinirSurComposanteTestee(TypeSurComposanteTestee Routine) {
  const TypeSurComposanteTestee Avant = GSurComposante;
  GSurComposante = Routine;
  return Avant;
}

// The routine called on each component is not reset here, only at the end of the unit.
void InitialiserUniteSemainesRessources() {
  TracerModule("Initialisation du module SemainesRessources.");
  EnsembleInitialiser(RelationsExclues);
  SemainesDemandees = SemainesLibres = {};
  AvecIndisponibilites = false;
  ReserveSalles = 0;
}

void FinaliserUniteSemainesRessources() {
  TracerModule("Finalisation du module SemainesRessources.");
  EnsembleLiberer(RelationsExclues);
  GSurComposante = nullptr;
}
