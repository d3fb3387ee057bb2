/*
 * Strikes the start places where a course would make a teacher, class or part travel between sites
 * too fast, along a forbidden journey, or too often in a day. `Creer` gathers the sites the course
 * uses and strikes at once the weeks where its rooms are on conflicting sites. `Appliquer` then
 * runs for one resource: it sets the weeks and counters, and `TesterCours` strikes the journeys to
 * or from each other course while recording that course's sites. The changes of a day are counted
 * after that walk, since they need the day's whole chain. `FCousin`, `FPlage` and `FX` carry the
 * current pair to the strike routines, so they must be set before a rule runs.
 */
#include "model/placement/ContraintesSites.h"

#include <algorithm>

#include "model/placement/Sites.h"
#include "model/resources/Cours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"

namespace {

// Rooms are left out: a strike is tested for the people of the course, and the rooms are only
// named afterwards as users of a site.
constexpr bool GenreAvecSites(uint8_t Genre) {
  return Genre == GR_Professeur || Genre == GR_Classe || Genre == GR_Partie || Genre == GR_Partie2;
}

constexpr TypeDomaineHebdomadaire Toutes = TUsedSites::DomaineTout();

// The weeks moved by Decalage weeks (later when positive), those leaving 1 to 52 dropped.
TypeDomaineHebdomadaire DecalerSemaines(const TypeDomaineHebdomadaire& V, int32_t Decalage) {
  // Bit w stands for week w, so a move of 52 weeks or more leaves nothing. Answering early also
  // keeps the shift under 64 bits, beyond which C++ leaves it undefined.
  if (Decalage >= 52 || Decalage <= -52) return {};
  const uint64_t B = V.Bits();
  return TypeDomaineHebdomadaire::DepuisBits(Decalage >= 0 ? B << Decalage : B >> -Decalage);
}

// Rounds towards minus infinity, where C++ division rounds towards zero: -2 over 5 gives -((2 + 4)
// / 5) = -1, the week before, and not 0. B must be positive.
int64_t DivisionBasse(int64_t A, int64_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }

}  // namespace

// ---- Chains of site changes -------------------------------------------------------------------------

void TChangementsSites::Vider() {
  FNombres.fill(0);
  FDerniers.clear();
}

// Adds one link to the chain. In each week, every pair of a last site and a different new site
// counts one change; then the new sites become the last ones on their weeks. With site A last on
// weeks 1 to 10 and B arriving on weeks 5 and 6, those two weeks gain one change, and the last
// sites become B on 5 and 6, A on the others. A week U does not cover keeps its last site, so a
// gap in the day does not break its chain.
void TChangementsSites::Etendre(const TypeSitesSemaines& U) {
  if (U.empty()) return;
  TypeDomaineHebdomadaire Couvertes;
  for (const auto& [Site, Semaines] : U) {
    Couvertes = Couvertes | Semaines;
    for (const auto& [Dernier, SemainesDernier] : FDerniers) {
      if (Dernier == Site) continue;
      const uint64_t Communes = (Semaines & SemainesDernier).Bits();
      for (int w = 1; w <= 52; ++w)
        if (Communes >> w & 1) ++FNombres[static_cast<size_t>(w - 1)];
    }
  }
  // Built aside because the loop still reads `FDerniers`; the old list is replaced only once its
  // remaining weeks are copied.
  TypeSitesSemaines Derniers = U;
  for (const auto& [Dernier, SemainesDernier] : FDerniers) {
    const TypeDomaineHebdomadaire Reste = SemainesDernier - Couvertes;
    if (!Reste.EstVide()) Derniers.emplace_back(Dernier, Reste);
  }
  FDerniers = std::move(Derniers);
}

// Groups the weeks by equal count: 2 changes in weeks 1 and 3 and 1 in week 2 give two entries,
// {1, 3} with 2, then {2} with 1. Weeks without a change have no entry.
std::vector<TChangementSite> TChangementsSites::Entrees() const {
  std::vector<TChangementSite> E;
  for (int w = 1; w <= 52; ++w) {
    const int32_t n = FNombres[static_cast<size_t>(w - 1)];
    if (n == 0) continue;
    auto It = std::find_if(E.begin(), E.end(), [n](const TChangementSite& C) { return C.Nombre == n; });
    if (It == E.end()) It = E.insert(E.end(), TChangementSite{{}, n});
    It->Semaines.Inclure(w);
  }
  return E;
}

// ---- The most site changes a day --------------------------------------------------------------------

void TContrainteMaxChangement::Reinitialiser(int32_t Maximum, int32_t NombrePlaces) {
  // Prepares the counters for one resource. The lists are cleared, not freed, so their memory
  // serves the next resource. The stored chains are not cleared, because `Calculer` rewrites those
  // of a day before reading them.
  FMaximum = Maximum;
  FNombrePlaces = std::max(NombrePlaces, 0);
  const auto n = static_cast<size_t>(FNombrePlaces);
  FApres.resize(n);
  FAvant.resize(n);
  for (auto& R : FApres) R.clear();
  for (auto& R : FAvant) R.clear();
  FChainesAvant.resize(n);
  FChainesApres.resize(n);
  FCoursParJour.assign(static_cast<size_t>(std::max(NombreJours, 1)), 0);
}

namespace {
// Keeps one entry per site, its weeks joined. Two entries of one site sharing a week would make
// `Etendre` count the same change twice.
void AjouterSites(TypeSitesSemaines& Reference, const TypeSitesSemaines& U) {
  for (const auto& Entree : U) {
    const uint32_t Site = Entree.first;
    auto It = std::find_if(Reference.begin(), Reference.end(), [Site](const auto& E) { return E.first == Site; });
    if (It == Reference.end())
      Reference.push_back(Entree);
    else
      It->second = It->second | Entree.second;
  }
}
}  // namespace

// Files the sites of a course under the place just before its start (`FApres`) and the place just
// after its end (`FAvant`). With 10 places a day, a course at 23 lasting 2 goes to `FApres[22]`,
// `FAvant[25]` and day 2. At either edge of the day that side is skipped, since no start of the
// same day could lie there and the entry would fall in the neighbouring day. Empty sites leave the
// day uncounted.
void TContrainteMaxChangement::Enregistrer(int32_t Place, int32_t Duree, const TypeSitesSemaines& U) {
  const int32_t N = NombrePlacesParJour;
  if (N <= 0 || Place < 0 || Place >= FNombrePlaces || U.empty()) return;
  const int32_t c = Place % N;
  if (c > 0) AjouterSites(FApres[static_cast<size_t>(Place - 1)], U);
  if (Place + Duree < FNombrePlaces && c + Duree < N)
    AjouterSites(FAvant[static_cast<size_t>(Place + Duree)], U);
  const auto Jour = static_cast<size_t>(Place / N);
  if (Jour < FCoursParJour.size()) ++FCoursParJour[Jour];
}

int32_t TContrainteMaxChangement::NombreCoursJour(int32_t Jour) const {
  return Jour >= 0 && static_cast<size_t>(Jour) < FCoursParJour.size() ? FCoursParJour[static_cast<size_t>(Jour)] : 0;
}

// Tries one site of the course at every start of the day that lets it end within the day, and adds
// to Coups the weeks where the changes pass the maximum. `Coups` is appended to, so the caller
// empties it.
void TContrainteMaxChangement::Calculer(int32_t Jour, int32_t Duree, const TUsedSite& S,
                                        std::vector<std::pair<int32_t, TypeDomaineHebdomadaire>>& Coups) {
  const int32_t N = NombrePlacesParJour, s0 = Jour * N;
  if (Duree < 1 || Duree > N || s0 + N > FNombrePlaces) return;
  // Backwards, the chain of the courses that start after each place; forwards, of those that end
  // before it.
  TChangementsSites Chaine;
  // Walking backwards leaves in `Derniers` the sites nearest after the place, which are those the
  // course would have to join.
  for (int32_t p = s0 + N - 1; p >= s0; --p) {
    Chaine.Etendre(FApres[static_cast<size_t>(p)]);
    FChainesApres[static_cast<size_t>(p)] = Chaine;
  }
  Chaine.Vider();
  for (int32_t p = s0; p <= s0 + N - Duree; ++p) {
    Chaine.Etendre(FAvant[static_cast<size_t>(p)]);
    FChainesAvant[static_cast<size_t>(p)] = Chaine;
  }
  const TypeSitesSemaines Site{{S.Site(), S.Semaines()}};
  // The course covers i to i + Duree - 1, so the following chain is read at its last place. A
  // course overlapping it is in neither chain. Example with a maximum of 1: A before, the course
  // on B, A after gives 1 change into B, 1 out of it and 0 later, 2 in all, so the start is
  // struck.
  for (int32_t i = s0; i <= s0 + N - Duree; ++i) {
    TChangementsSites Total = FChainesAvant[static_cast<size_t>(i)];
    Total.Etendre(Site);
    const TChangementsSites& Apres = FChainesApres[static_cast<size_t>(i + Duree - 1)];
    // The changes from the course's site to the first sites after it, then those after.
    TChangementsSites Liaison;
    Liaison.Etendre(Site);
    Liaison.Etendre(Apres.Derniers());
    TypeDomaineHebdomadaire Depasse;
    for (int w = 1; w <= 52; ++w)
      if (Total.NombreSemaine(w) + Liaison.NombreSemaine(w) + Apres.NombreSemaine(w) > FMaximum) Depasse.Inclure(w);
    // In weeks where the course does not use this site, the excess belongs to the other courses
    // and must not strike it.
    Depasse = Depasse & S.Semaines();
    if (!Depasse.EstVide()) Coups.emplace_back(i, Depasse);
  }
}

// Days where no other course was recorded are skipped, for a course alone in its day changes no
// site. The site is handed to Frapper with each strike so that its rooms can be reported.
template <class F>
void TContrainteMaxChangement::Appliquer(int32_t Duree, const TUsedSites& Sites, F&& Frapper) {
  std::vector<std::pair<int32_t, TypeDomaineHebdomadaire>> Coups;
  for (int32_t Jour = 0; Jour < static_cast<int32_t>(FCoursParJour.size()); ++Jour) {
    if (FCoursParJour[static_cast<size_t>(Jour)] == 0) continue;
    for (int32_t i = 0; i < Sites.Nombre(); ++i) {
      Coups.clear();
      Calculer(Jour, Duree, Sites.Element(i), Coups);
      for (const auto& [Place, Semaines] : Coups) Frapper(Sites.Element(i), Place, Semaines);
    }
  }
}

// ---- Creation and rule 23 ---------------------------------------------------------------------------

std::unique_ptr<TContraintesSites> TContraintesSites::Creer(TValPlaces& ValPlaces, const TypeDomaineHebdomadaire& W,
                                                            bool SemainesTelles) {
  // Answers null when there is nothing to check: sites not managed, no current course, no teacher,
  // class or part on it, or no site used. The courses table must be on the course being placed,
  // because the constructor reads its number, duration and kind there.
  const TSites& Sites = InstanceSites();
  if (!Sites.SitesGeres() || !TableCours.Existe() || TableCours.NumeroCourant() == 0) return nullptr;
  const bool AvecRessource = ParcourirRessourcesDuCours(
      [](void*) { return GenreAvecSites(TableRelationsCours.Ligne().GenreRessource); }, nullptr, true, false,
      TableCours.Ligne().Semaines);
  if (!AvecRessource) return nullptr;
  // `Utilises` is read without a null test, so `SitesUtilises` has to fill it even when it answers
  // false. False leads to the strikes for rooms on several sites, made here once and not per
  // resource.
  std::unique_ptr<TUsedSites> Utilises;
  const bool Ok = Sites.SitesUtilises(Utilises, W, true, false);
  if (Utilises->Nombre() == 0) return nullptr;
  auto C = std::make_unique<TContraintesSitesRessource>(ValPlaces, W, SemainesTelles, std::move(Utilises));
  if (!Ok) C->InterdireSallesSurPlusieursSites();
  return C;
}

TContraintesSitesRessource::TContraintesSitesRessource(TValPlaces& ValPlaces, const TypeDomaineHebdomadaire& W,
                                                       bool SemainesTelles, std::unique_ptr<TUsedSites> SitesCours)
    : FSites(&InstanceSites()),
      FW(W),
      FCours(TableCours.NumeroCourant()),
      FDuree(TableCours.Ligne().Duree),
      FParentDivise(TableCours.Ligne().GenreCours == GC_Parent),
      FValPlaces(&ValPlaces),
      FSemainesTelles(SemainesTelles),
      FSitesCours(std::move(SitesCours)) {
  // The pauses are read in order up to the first inactive one, three at the most.
  if (FSites->AvecPauses())
    for (int32_t n = 1; n <= 3 && FSites->PauseActive(n); ++n) FPauses.push_back(FSites->PositionPause(n));
  // Built from the member, since the move above has emptied the parameter.
  FTrajetsCours = std::make_unique<TUsedTrajetsSites>(*FSites, *FSitesCours);
}

// The conflict lies between the course's own sites and does not depend on where it starts, so
// every place of the grid is struck on those weeks, first for the users of the conflicting sites,
// then for the people of the course.
void TContraintesSitesRessource::InterdireSallesSurPlusieursSites() {
  std::unique_ptr<TUsedSites> Conflit;
  if (!FSitesCours->SitesEnConflit(FW, Conflit)) return;
  const TypeDomaineHebdomadaire C = Conflit->Semaines();
  const int32_t n = FValPlaces->NombrePlaces();
  for (int32_t i = 0; i < Conflit->Nombre(); ++i) {
    int32_t Position = -1;
    const TUsedSite* U;
    while (Conflit->Element(i).UtilisateurSuivant(Position, U)) {
      const TypeDomaineHebdomadaire V = U->Semaines() & C;
      if (V.EstVide()) continue;
      for (int32_t p = 0; p < n; ++p)
        FValPlaces->Occuper(p, V, {U->Relation(), U->Ressource(), true, RaisonSitesSallesCours});
    }
  }
  // Every teacher, class and part of the course on those weeks.
  struct TypeArgument {
    // The callback captures nothing, so its context travels in this structure. Under
    // `FSemainesTelles`, `Hors` holds the weeks outside the course's own, which no relation row
    // needs to carry: for a course on weeks 1 to 10, a conflict in week 12 still strikes its
    // people.
    TContraintesSitesRessource* Moi;
    TypeDomaineHebdomadaire C, Hors;
  } A{this, C & FW, FSemainesTelles ? Toutes - TableCours.Ligne().Semaines : TypeDomaineHebdomadaire{}};
  ParcourirRessourcesDuCours(
      [](void* Argument) {
        auto& A = *static_cast<TypeArgument*>(Argument);
        const TypeRelationCours& R = TableRelationsCours.Ligne();
        if (!GenreAvecSites(R.GenreRessource)) return false;
        const TypeDomaineHebdomadaire V = A.C & (R.Semaines | A.Hors);
        if (V.EstVide()) return false;
        for (int32_t p = 0; p < A.Moi->FValPlaces->NombrePlaces(); ++p)
          A.Moi->FValPlaces->Occuper(p, V, {R.Ident, R.Ressource, true, RaisonSitesSallesCours});
        return false;
      },
      &A, true, true, {});
}

// ---- One resource -----------------------------------------------------------------------------------

void TContraintesSitesRessource::Appliquer(const TypeDomaineHebdomadaire& X, uint32_t Ressource, uint32_t Relation) {
  if (!TableRessources.Existe()) return;
  // These guards give the three tables their positions back on every exit, as the walks below move
  // them.
  TRetourPosition GardeRessources(TableRessources);
  TRetourPosition GardeCours(TableCours);
  TRetourPosition GardeRelations(TableRelationsCours);
  if (!XiAllerA(TableRessources.Magasin(), Ressource)) return;
  FGenre = TableRessources.Ligne().Genre;
  if (!GenreAvecSites(FGenre)) return;
  FRessource = Ressource;
  FRelation = Relation;
  FX = X;
  // Strikes fall on `FX` only, but other courses are sought on the widened weeks: a forbidden
  // journey may bar a week because of a course placed in a neighbouring one.
  FTrajetsCours->ElargirSemaines(X, FXElargi);
  FAvecInterdits = FTrajetsCours->NombreTrajets(TrajetInterdit) > 0;
  FMaxChangement.Reinitialiser(FSites->MaxChangements(FGenre), FValPlaces->NombrePlaces());

  AjouterContrainteSitesRessource(
      [](void* Argument) {
        auto* Moi = static_cast<TContraintesSitesRessource*>(Argument);
        ContraintesSitesCours(
            [](void* A) {
              static_cast<TContraintesSitesRessource*>(A)->TesterCours();
              return false;
            },
            Moi, Moi->FXElargi);
        return false;
      },
      this);

  // Must follow the walk, since a day's changes are known only once all its courses are recorded.
  // `FCousin` then carries just the site, from which `Frapper` finds the rooms to name.
  FCousin = {};
  FMaxChangement.Appliquer(FDuree, *FSitesCours, [this](const TUsedSite& S, int32_t Place, const TypeDomaineHebdomadaire& V) {
    FCousin.SiteCours = &S;
    Frapper(Place, Place, V, RaisonSitesChangements);
  });
  FCousin = {};
}

// Receives one other course, the courses and relations tables being on its rows. Parents, courses
// not placed, the course itself and empty durations are passed over.
void TContraintesSitesRessource::TesterCours() {
  const TypeCours& O = TableCours.Ligne();
  const uint32_t NumeroO = TableCours.NumeroCourant();
  if (O.GenreCours == GC_Parent || !EstEtatPlace(O.Etat) || NumeroO == FCours || O.Duree <= 0) return;
  // When a divided course is placed as a whole, its own placed pieces do not count against it; the
  // imposed and always placed ones are ignored only under `FSemainesTelles`.
  if (FParentDivise && O.GenreCours == GC_Piece && CoursParent() == FCours &&
      (O.Etat == EC_Pose || (FSemainesTelles && (O.Etat == EC_Impose || O.Etat == EC_TjsPose))))
    return;
  // A damaged row, off its day or the grid, is never used to index a grid.
  const int32_t N = NombrePlacesParJour, P = O.Place, d = O.Duree;
  if (N <= 0 || P < 0 || P >= FValPlaces->NombrePlaces() || d > N || P % N + d > N) return;

  std::unique_ptr<TUsedSites> SitesO;
  FSites->SitesUtilises(SitesO, FXElargi, false, true);
  if (SitesO->Nombre() == 0) return;
  // The weeks where the other course is placed and the relation holds as well: outside them it
  // does not occupy the resource.
  const TypeDomaineHebdomadaire Q = TableCours.Ligne().SemainesPlacees & TableRelationsCours.Ligne().Semaines;
  FCousin = {P, d, TableCours.Ligne().SemainesPlacees, SitesO.get(), nullptr};
  // The starts at which the two courses would overlap. For another course at 12 lasting 2 and a
  // course lasting 3, these are 10 to 13: a start at 9 ends just before 12.
  FPlage = {P - FDuree + 1, P + d - 1};

  TypeDomaineHebdomadaire QElargi;
  FTrajetsCours->ElargirSemaines(Q, QElargi);
  if (!(QElargi & FXElargi).EstVide()) {
    for (int32_t i = 0; i < FSitesCours->Nombre(); ++i) {
      const TUsedSite& S = FSitesCours->Element(i);
      FCousin.SiteCours = &S;
      for (int32_t j = 0; j < SitesO->Nombre(); ++j) {
        const TUsedSite& S2 = SitesO->Element(j);
        if (FAvecInterdits) RegleInterdite(S, S2, Q);
        RegleTrajet(S, S2, Q);
      }
    }
  }

  // A change counts only in weeks the other course, the resource and the course being placed
  // share, so the maximum is not charged with weeks this course leaves alone.
  const TypeDomaineHebdomadaire Filtre = Q & FX & FSitesCours->UnionSemaines();
  TypeSitesSemaines U;
  for (int32_t j = 0; j < SitesO->Nombre(); ++j) {
    const TypeDomaineHebdomadaire V = SitesO->Element(j).Semaines() & Filtre;
    if (!V.EstVide()) U.emplace_back(SitesO->Element(j).Site(), V);
  }
  FMaxChangement.Enregistrer(P, d, U);
  // `SitesO` dies with this call, so the pointer to it must not stay in `FCousin`.
  FCousin = {};
}

// ---- Strikes ----------------------------------------------------------------------------------------

void TContraintesSitesRessource::Frapper(int32_t a, int32_t b, const TypeDomaineHebdomadaire& V, uint8_t Raison) {
  // Callers may pass a range that is reversed or leaves the grid: it is cut, and a reversed one
  // means no place. The journey rules rely on this when the course is too long to fit before the
  // other one.
  a = std::max(a, 0);
  b = std::min(b, FValPlaces->NombrePlaces() - 1);
  if (b < a || V.EstVide()) return;
  for (int32_t p = a; p <= b; ++p) FValPlaces->Occuper(p, V, {FRelation, FRessource, true, Raison});
  // The rooms through which the course uses the site, so that the diagnostics name them.
  if (FCousin.SiteCours == nullptr) return;
  int32_t Position = -1;
  const TUsedSite* U;
  while (FCousin.SiteCours->UtilisateurSuivant(Position, U)) {
    const TypeDomaineHebdomadaire VU = U->Semaines() & V;
    if (VU.EstVide()) continue;
    for (int32_t p = a; p <= b; ++p) FValPlaces->Occuper(p, VU, {U->Relation(), U->Ressource(), true, Raison});
  }
}

// Strikes the starts of a day from which the course ends within it. With 10 places a day, a course
// of 2 and another at 14 lasting 2, day 1 has the starts 10 to 18; 13 to 15 overlap, so 10 to 12
// and 16 to 18 are struck.
void TContraintesSitesRessource::FrapperJour(int32_t Jour, const TypeDomaineHebdomadaire& V, uint8_t Raison) {
  const int32_t N = NombrePlacesParJour;
  const int32_t a = Jour * N, b = a + N - FDuree;
  // The starts that overlap the other course are the occupation rule's.
  if (FPlage.Derniere < a || FPlage.Premiere > b) {
    Frapper(a, b, V, Raison);
    return;
  }
  Frapper(a, FPlage.Premiere - 1, V, Raison);
  Frapper(FPlage.Derniere + 1, b, V, Raison);
}

void TContraintesSitesRessource::RegleTrajet(const TUsedSite& S, const TUsedSite& S2, const TypeDomaineHebdomadaire& Q) {
  const TypeDomaineHebdomadaire V = S.Semaines() & FX & Q & S2.Semaines();
  if (V.EstVide() || S.Site() == S2.Site()) return;
  const int32_t N = NombrePlacesParJour, P = FCousin.Place, d = FCousin.Duree, D = FDuree;
  const int32_t c = P % N, s0 = P - c;
  // The course before the other: it must end in time to travel from S to S2.
  if (c > 0)
    if (const TUsedTrajetSite* T = FTrajetsCours->Trajet(TrajetDuree, TrajetPartant, S.Site(), S2.Site())) {
      // Where pauses are managed, one must fall between the two courses. p is the last pause at or
      // before the other course, 0 if none, and every start ending after it is struck. With the
      // other course at 5 in its day, a pause at 4 and a course of 2, start 3 ends at 5 and is
      // struck, while start 2 ends at 4 and stays.
      const int32_t t = T->DureeEnPlaces();
      if (FSites->AvecPauses()) {
        int32_t p = 0;
        for (const int32_t Pause : FPauses)
          if (Pause <= c) p = std::max(p, Pause);
        Frapper(std::max(s0 + p - D + 1, s0), P - D, V, RaisonSitesPause);
      }
      // The bound c keeps the strike in the day. With the other course at 15, c = 5, a course of 2
      // and a journey of 1, only 13 is struck: 12 ends before 14 and leaves that place for the
      // journey.
      Frapper(P - std::min(t + D - 1, c), P - D, V, RaisonSitesTrajet);
    }
  // The course after the other: it must start once the journey from S2 to S is made.
  if (c + d < N)
    if (const TUsedTrajetSite* T = FTrajetsCours->Trajet(TrajetDuree, TrajetArrivant, S.Site(), S2.Site())) {
      const int32_t t = T->DureeEnPlaces();
      if (FSites->AvecPauses()) {
        // The same on the other side: q is the first pause at or after the other course's end, or
        // the end of the day. An end at 5 and a pause at 7 strike starts 5 and 6.
        int32_t q = N;
        for (const int32_t Pause : FPauses)
          if (Pause >= c + d) q = std::min(q, Pause);
        Frapper(P + d, std::min(s0 + q - 1, s0 + N - D), V, RaisonSitesPause);
      }
      // Within the other course's day: a long journey never reaches into the next day's starts.
      Frapper(P + d, std::min(P + d + std::min(t, N - c - D) - 1, s0 + N - 1), V, RaisonSitesTrajet);
    }
}

void TContraintesSitesRessource::RegleInterdite(const TUsedSite& S, const TUsedSite& S2,
                                                const TypeDomaineHebdomadaire& Q) {
  const TypeDomaineHebdomadaire V = S.Semaines() & FX & Q & S2.Semaines();
  if (V.EstVide() || S.Site() == S2.Site()) return;
  // The two directions are looked up apart, since a journey may be forbidden one way only.
  if (const TUsedTrajetSite* T = FTrajetsCours->Trajet(TrajetInterdit, TrajetPartant, S.Site(), S2.Site()))
    RegleInterditeSens(TrajetPartant, *T, V);
  if (const TUsedTrajetSite* T = FTrajetsCours->Trajet(TrajetInterdit, TrajetArrivant, S.Site(), S2.Site()))
    RegleInterditeSens(TrajetArrivant, *T, V);
}

void TContraintesSitesRessource::RegleInterditeSens(int32_t Sens, const TUsedTrajetSite& T,
                                                    const TypeDomaineHebdomadaire& V) {
  const int32_t N = NombrePlacesParJour, P = FCousin.Place, d = FCousin.Duree, D = FDuree;
  const int32_t c = P % N, s0 = P - c, JourO = P / N;
  const int32_t J = std::max(FValPlaces->NombrePlaces() / N, 1);
  const bool Avant = Sens == TrajetPartant;  // the course before the other
  // The rest of the other course's day on that side.
  if (Avant)
    Frapper(s0, P - D, V, RaisonSitesInterdit);
  else
    Frapper(P + d, s0 + N - D, V, RaisonSitesInterdit);

  int32_t Jours, Semaines;
  T.Regle(Jours, Semaines);
  // A rule in weeks takes precedence over one in days. It first strikes the remaining days of the
  // week on that side.
  if (Semaines > 0) {
    for (int32_t j = Avant ? 0 : JourO + 1; j < (Avant ? JourO : J); ++j) FrapperJour(j, V, RaisonSitesInterdit);
    if (Semaines > 1) {
      TypeDomaineHebdomadaire E;
      TMethodesDomaine::ElargirDomaine(Avant ? Semaines - 1 : 0, Avant ? 0 : Semaines - 1, E, V);
      if (Avant)
        E.Exclure(TMethodesDomaine::DerniereSemaine(E));
      else
        E.Exclure(TMethodesDomaine::PremiereSemaine(E));
      E = E & FX;
      if (!E.EstVide())
        for (int32_t j = 0; j < J; ++j) FrapperJour(j, E, RaisonSitesInterdit);
    }
    return;
  }
  // One day at most is already covered by the strike on the other course's own day.
  if (Jours <= 1) return;
  // The n - 1 working days next to the other course's day, across the weeks: the far end found on
  // the working days' ranks, then each week from the other's to that one, at most a year of them.
  int32_t JourLoin = 1, SemainesLoin = 0;
  const int32_t JourSemaineO = ParametresBase ? ParametresBase->NiemeJourOuvre(JourO) : JourO + 1;
  // The base's working days are used only if they are as many as the days of the grid; otherwise
  // ranks are plain day indexes.
  if (ParametresBase && ParametresBase->NombreJoursOuvres() == J) {
    ParametresBase->DecalerJoursOuvres(JourSemaineO, Jours - 1, !Avant, JourLoin, SemainesLoin);
  } else {
    // With 5 days, the other course on day 1 and a rule of 4 days before it, the target is 1 - 3 =
    // -2: week offset -1, day index 3. The strikes then fall on days 3 and 4 of the week before
    // and on day 0, three days in all. The 64-bit sum keeps a huge rule from overflowing.
    const int64_t Cible = JourO + (Avant ? -(int64_t{Jours} - 1) : int64_t{Jours} - 1);
    SemainesLoin = static_cast<int32_t>(std::clamp<int64_t>(DivisionBasse(Cible, J), -53, 53));
    JourLoin = static_cast<int32_t>(Cible - DivisionBasse(Cible, J) * J) + 1;
  }
  const int32_t RangLoin =
      ParametresBase && ParametresBase->NombreJoursOuvres() == J ? ParametresBase->RangJourOuvre(JourLoin) : JourLoin - 1;
  // Offsets of 52 weeks or more shift every week out, so 53 bounds the loop without losing a
  // strike.
  SemainesLoin = std::clamp(SemainesLoin, -53, 53);
  for (int32_t w = 0; Avant ? w >= SemainesLoin : w <= SemainesLoin; w += Avant ? -1 : 1) {
    const TypeDomaineHebdomadaire Vw = DecalerSemaines(V, w) & FX;
    if (Vw.EstVide()) continue;
    // The days of week offset w within the range, O's own day left out.
    int32_t Premier = 0, Dernier = J - 1;
    // When the far end lies in the other course's own week, both bounds apply at once: day 1 with
    // a rule of 3 days after it strikes days 2 and 3.
    if (Avant) {
      if (w == SemainesLoin) Premier = RangLoin;
      if (w == 0) Dernier = JourO - 1;
    } else {
      if (w == 0) Premier = JourO + 1;
      if (w == SemainesLoin) Dernier = RangLoin;
    }
    for (int32_t j = std::max(Premier, 0); j <= std::min(Dernier, J - 1); ++j) FrapperJour(j, Vw, RaisonSitesInterdit);
  }
}
