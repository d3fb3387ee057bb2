/*
 * Works out which sites a course uses on which weeks, then which journeys touch those sites and
 * how far their rules reach into other weeks. `TSites::SitesUtilises` fills a set from the current
 * course or its rooms, and merging, restricting and conflict search work on such sets, whose
 * entries are cut to the set's own weeks. `TUsedTrajetsSites` is built on a filled set: its
 * constructor calls back `TSites::RemplirTrajets`, which feeds it the journeys and so settles the
 * margins `ElargirSemaines` reads. The variants "AvecUtilisateurs" follow the same path but also
 * keep the relation and resource behind each use.
 */
#include "model/placement/SitesUtilises.h"

#include <algorithm>
#include <climits>

#include "model/placement/Sites.h"
#include "model/resources/Cours.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/RelationsCours.h"

// ---- Used sites -------------------------------------------------------------------------------------

void TUsedSite::AjouterSemaines(const TypeDomaineHebdomadaire& Semaines, uint32_t, uint32_t) {
  FSemaines = FSemaines | Semaines;
}

// A plain entry keeps no users, so it answers as a walk that has already ended.
bool TUsedSite::UtilisateurSuivant(int32_t& Position, const TUsedSite*& Entree) const {
  Position = -1;
  Entree = nullptr;
  return false;
}

// Only an owning list deletes its entries; the one `TUsedSites::Liste` makes leaves them to the
// set.
TListeUsedSite::~TListeUsedSite() {
  if (FProprietaire)
    for (TUsedSite* E : FEntrees) delete E;
}

// Position is the place last answered, so a walk starts at -1. The end puts it back to -1: calling
// again after False starts over. Null entries are skipped.
bool TListeUsedSite::Suivant(int32_t& Position, const TUsedSite*& Entree) const {
  for (int32_t i = std::max(Position + 1, 0); i < Nombre(); ++i)
    if (FEntrees[static_cast<size_t>(i)] != nullptr) {
      Position = i;
      Entree = FEntrees[static_cast<size_t>(i)];
      return true;
    }
  Position = -1;
  Entree = nullptr;
  return false;
}

void TUsedSiteAvecUtilisateurs::AjouterSemaines(const TypeDomaineHebdomadaire& Semaines, uint32_t Relation,
                                                uint32_t Ressource) {
  TUsedSite::AjouterSemaines(Semaines, Relation, Ressource);
  // Empty weeks would record a user that uses the site at no time.
  if (Semaines.EstVide()) return;
  if (!FUtilisateurs) FUtilisateurs = std::make_unique<TListeUsedSite>(true);
  FUtilisateurs->Ajouter(new TUsedSiteAvecUtilisateur(FSite, Semaines, Relation, Ressource));
}

bool TUsedSiteAvecUtilisateurs::UtilisateurSuivant(int32_t& Position, const TUsedSite*& Entree) const {
  if (!FUtilisateurs) return TUsedSite::UtilisateurSuivant(Position, Entree);
  return FUtilisateurs->Suivant(Position, Entree);
}

// Rebuilds the users with their weeks cut, dropping those left with none. With users on weeks {1,
// 2} and {3}, restricting to {1} keeps the first on {1} and drops the second.
void TUsedSiteAvecUtilisateurs::Restreindre(const TypeDomaineHebdomadaire& Semaines) {
  TUsedSite::Restreindre(Semaines);
  if (!FUtilisateurs) return;
  auto Restes = std::make_unique<TListeUsedSite>(true);
  int32_t i = -1;
  const TUsedSite* U;
  while (FUtilisateurs->Suivant(i, U)) {
    const TypeDomaineHebdomadaire S = U->Semaines() & Semaines;
    if (!S.EstVide()) Restes->Ajouter(new TUsedSiteAvecUtilisateur(FSite, S, U->Relation(), U->Ressource()));
  }
  // An emptied list becomes null again, the one form of "no users" the other methods test for.
  FUtilisateurs = Restes->Nombre() > 0 ? std::move(Restes) : nullptr;
}

// ---- Sets of used sites -----------------------------------------------------------------------------

TUsedSites::TUsedSites(const TSites& Sites, const TypeDomaineHebdomadaire& Semaines)
    : FSites(&Sites), FSiteParDefaut(Sites.SiteParDefaut(0)), FSemaines(Semaines) {}

TUsedSite* TUsedSites::NouvelleEntree(uint32_t Site, const TypeDomaineHebdomadaire& Semaines, uint32_t,
                                      uint32_t) const {
  return new TUsedSite(Site, Semaines);
}

TUsedSite* TUsedSitesAvecUtilisateurs::NouvelleEntree(uint32_t Site, const TypeDomaineHebdomadaire& Semaines,
                                                      uint32_t Relation, uint32_t Ressource) const {
  // Starts with no weeks and adds them through `AjouterSemaines`, so that the first use is
  // recorded as a user like the later ones.
  auto* E = new TUsedSiteAvecUtilisateurs(Site, {});
  E->AjouterSemaines(Semaines, Relation, Ressource);
  return E;
}

void TUsedSites::AjouterSite(uint32_t Site, const TypeDomaineHebdomadaire& Semaines, uint32_t Relation,
                             uint32_t Ressource) {
  // Done before the search and the insertion, since `Chercher` converts the site the same way:
  // both must use the same key.
  Site = SiteReel(Site);
  // Weeks outside the set's own are dropped here, whoever calls; a caller bringing new weeks must
  // widen `FSemaines` first. A use left without weeks makes no entry.
  const TypeDomaineHebdomadaire S = Semaines & FSemaines;
  if (S.EstVide()) return;
  if (auto* E = static_cast<TUsedSite*>(FSitesUtilises.GetValeur(Site)))
    E->AjouterSemaines(S, Relation, Ressource);
  else
    FSitesUtilises.Associer(Site, NouvelleEntree(Site, S, Relation, Ressource));
}

// Only the site and its weeks pass over; relation and resource are given as 0.
void TUsedSites::AjouterUsedSite(const TUsedSite& Site, const TypeDomaineHebdomadaire& Filtre) {
  AjouterSite(Site.Site(), Site.Semaines() & Filtre, 0, 0);
}

// Adds each user separately so that its relation and resource stay tied to its own weeks. An entry
// without a user list passes on its own relation and resource.
void TUsedSitesAvecUtilisateurs::AjouterUsedSite(const TUsedSite& Site, const TypeDomaineHebdomadaire& Filtre) {
  if (Site.NombreUtilisateurs() == 0) {
    AjouterSite(Site.Site(), Site.Semaines() & Filtre, Site.Relation(), Site.Ressource());
    return;
  }
  int32_t i = -1;
  const TUsedSite* U;
  while (Site.UtilisateurSuivant(i, U)) AjouterSite(Site.Site(), U->Semaines() & Filtre, U->Relation(), U->Ressource());
}

// An empty set of the same kind over other weeks, from which merging, `Retirer` and the conflict
// search build their results.
std::unique_ptr<TUsedSites> TUsedSites::Nouveau(const TypeDomaineHebdomadaire& Semaines) const {
  return std::make_unique<TUsedSites>(*FSites, Semaines);
}

std::unique_ptr<TUsedSites> TUsedSitesAvecUtilisateurs::Nouveau(const TypeDomaineHebdomadaire& Semaines) const {
  return std::make_unique<TUsedSitesAvecUtilisateurs>(*FSites, Semaines);
}

TUsedSites& TUsedSites::Fusionner(const TUsedSites& Autre) {
  // Must come before the additions: merging a set over week 3 into one over {1, 2} would otherwise
  // lose week 3 in `AjouterSite`.
  FSemaines = FSemaines | Autre.FSemaines;
  for (int32_t i = 0; i < Autre.Nombre(); ++i) AjouterUsedSite(Autre.Element(i));
  return *this;
}

std::unique_ptr<TUsedSites> TUsedSites::FusionnerCopie(const TUsedSites& Autre) const {
  std::unique_ptr<TUsedSites> R = Nouveau(FSemaines | Autre.FSemaines);
  R->Fusionner(*this);
  R->Fusionner(Autre);
  return R;
}

const TUsedSite* TUsedSites::Chercher(uint32_t Site) const {
  return static_cast<const TUsedSite*>(FSitesUtilises.GetValeur(SiteReel(Site)));
}

const TUsedSite& TUsedSites::Element(int32_t Position) const {
  return *static_cast<const TUsedSite*>(FSitesUtilises.ValeurA(Position));
}

// The list borrows the set's entries, so it must not be used once they are gone.
std::unique_ptr<TListeUsedSite> TUsedSites::Liste() const {
  auto L = std::make_unique<TListeUsedSite>(false);
  for (int32_t i = 0; i < Nombre(); ++i) L->Ajouter(const_cast<TUsedSite*>(&Element(i)));
  return L;
}

void TUsedSites::Parcourir(TypeActionUsedSite Action, void* Argument) const {
  for (int32_t i = 0; i < Nombre(); ++i) Action(Element(i), Argument);
}

TypeDomaineHebdomadaire TUsedSites::UnionSemaines() const {
  TypeDomaineHebdomadaire U;
  for (int32_t i = 0; i < Nombre(); ++i) U = U | Element(i).Semaines();
  return U;
}

void TUsedSites::Restreindre(const TypeDomaineHebdomadaire& Semaines) {
  // Emptied sites are noted and removed after the loop, because a removal during it would disturb
  // the positions being walked.
  std::vector<uint32_t> Vides;
  for (int32_t i = 0; i < Nombre(); ++i) {
    auto* E = static_cast<TUsedSite*>(FSitesUtilises.ValeurA(i));
    E->Restreindre(Semaines);
    if (E->Semaines().EstVide()) Vides.push_back(E->Site());
  }
  for (const uint32_t S : Vides) FSitesUtilises.SupprimerCle(S);
  // The set's weeks shrink to those still used, not to Semaines. With one site on {1, 2},
  // restricting to {2, 3} leaves {2}, and a later addition on week 3 is ignored.
  FSemaines = UnionSemaines();
}

// The result holds all of Autre, plus this set's uses on the weeks where Autre uses no site. With
// A on {1, 2, 3} here and B on {2} in Autre, it is B on {2} and A on {1, 3}.
std::unique_ptr<TUsedSites> TUsedSites::Retirer(const TUsedSites& Autre) const {
  std::unique_ptr<TUsedSites> R = Nouveau(FSemaines | Autre.FSemaines);
  R->Fusionner(Autre);
  const TypeDomaineHebdomadaire Hors = TUsedSites::DomaineTout() - Autre.UnionSemaines();
  for (int32_t i = 0; i < Nombre(); ++i) R->AjouterUsedSite(Element(i), Hors);
  return R;
}

// Each pair is compared once and its shared weeks go to the later site of the two. With A on {1,
// 2}, B on {2, 3} and C on {2}, in that order, the result names B and C on week 2, but not A.
bool TUsedSites::SitesEnConflit(const TypeDomaineHebdomadaire& Semaines,
                                std::unique_ptr<TUsedSites>& Resultat) const {
  // The shared weeks of each second site first: the new set's weeks are their union.
  std::vector<TypeDomaineHebdomadaire> Partagees(static_cast<size_t>(Nombre()));
  TypeDomaineHebdomadaire Union;
  for (int32_t i = 0; i < Nombre(); ++i)
    for (int32_t j = i + 1; j < Nombre(); ++j) {
      const TypeDomaineHebdomadaire C = Element(i).Semaines() & Element(j).Semaines() & Semaines;
      Partagees[static_cast<size_t>(j)] = Partagees[static_cast<size_t>(j)] | C;
      Union = Union | C;
    }
  Resultat = Nouveau(Union);
  for (int32_t j = 0; j < Nombre(); ++j)
    if (!Partagees[static_cast<size_t>(j)].EstVide()) Resultat->AjouterUsedSite(Element(j), Partagees[static_cast<size_t>(j)]);
  return Resultat->Nombre() > 0;
}

// Gives two separate answers: Ok says that no week has two sites, the result that there is at most
// one site. A on {1, 2} and B on {3} give Ok True and the result False.
bool TUsedSites::Verifier(bool& Ok) const {
  Ok = true;
  TypeDomaineHebdomadaire Vues;
  for (int32_t i = 0; i < Nombre() && Ok; ++i) {
    // Comparing with the union of the earlier entries is enough to find an overlap with one of
    // them.
    if (!(Vues & Element(i).Semaines()).EstVide()) Ok = false;
    Vues = Vues | Element(i).Semaines();
  }
  return Nombre() <= 1;
}

// ---- Journeys ---------------------------------------------------------------------------------------

bool TUsedTrajetSite::Regle(int32_t& Jours, int32_t& Semaines) const {
  Jours = Semaines = 0;
  return false;
}

// The division drops the remainder: 45 minutes at 4 steps an hour make 45 × 4 / 60 = 3 places.
int32_t TUsedTrajetSiteDuree::DureeEnPlaces() const {
  // In 64 bits: the product of an extreme code overflows; a journey takes at most a day.
  const int64_t Places = int64_t{Code()} * NombrePasParHeure / 60;
  return static_cast<int32_t>(std::clamp<int64_t>(Places, 0, NombrePlacesParJour));
}

// Sets either Jours or Semaines, the other staying 0: code -3 gives 3 days,
// `TrajetPasEnDeuxSemaines` 2 weeks. The week codes are sorted out before the sign is changed, or
// they would read as huge numbers of days.
bool TUsedTrajetSiteInterdit::Regle(int32_t& Jours, int32_t& Semaines) const {
  Jours = Semaines = 0;
  switch (Code()) {
    case TrajetPasEnDeuxSemaines: Semaines = 2; break;
    case TrajetPasEnQuatreSemaines: Semaines = 4; break;
    default:
      // The lowest code, and below it what is no code, keep the sites a week apart.
      if (Code() <= TrajetPasLaMemeSemaine)
        Semaines = 1;
      else
        Jours = Code() < 0 ? -Code() : 1;
  }
  return true;
}

// `FUtilises` must be set before the call, which reads it back through `Utilises()`. Only its
// address is kept, so the set has to outlive this object.
TUsedTrajetsSites::TUsedTrajetsSites(const TSites& Sites, const TUsedSites& Utilises) : FUtilises(&Utilises) {
  Sites.RemplirTrajets(*this);
}

void TUsedTrajetsSites::Ajouter(int32_t Sens, uint32_t Site, uint32_t Autre, int32_t Code) {
  // Keeps the direction to 0 or 1, as it indexes the margins and, with the kind, the arrays of
  // journeys (Genre × 2 + Sens).
  Sens &= 1;
  std::unique_ptr<TUsedTrajetSite> T;
  if (Code >= 0)
    T = std::make_unique<TUsedTrajetSiteDuree>(Site, Autre, Code);
  else
    T = std::make_unique<TUsedTrajetSiteInterdit>(Site, Autre, Code);
  const int32_t Genre = T->EstInterdit() ? TrajetInterdit : TrajetDuree;
  int32_t Jours, Semaines;
  if (T->Regle(Jours, Semaines)) {
    // The margin is how many weeks away a use can still break the rule: n weeks give n − 1, and
    // days round up, so 2 to 8 days give 1 and 9 give 2. A rule of one day or one week stays
    // within the week, margin 0. In 64 bits, since adding 5 to the largest number of days
    // overflows an Int32.
    int64_t Marge = 0;
    if (Semaines > 0)
      Marge = Semaines - 1;
    else if (Jours > 1)
      Marge = (int64_t{Jours} + 5) / 7;
    // More than a year of margin widens no further.
    Marge = std::min<int64_t>(Marge, TypeDomaineHebdomadaire::SemaineMax);
    FMarges[static_cast<size_t>(Sens)] = std::max(FMarges[static_cast<size_t>(Sens)], static_cast<int32_t>(Marge));
  }
  auto& A = FTrajets[static_cast<size_t>(Genre * 2 + Sens)];
  // A pair already there keeps its first journey and is not counted again.
  if (A.emplace(TypeCle{Site, Autre}, std::move(T)).second) ++FNombres[static_cast<size_t>(Genre * 2 + Sens)];
}

const TUsedTrajetSite* TUsedTrajetsSites::Trajet(int32_t Genre, int32_t Sens, uint32_t Site, uint32_t Autre) const {
  if (Genre < 0 || Genre > 1) return nullptr;
  const auto& A = FTrajets[static_cast<size_t>(Genre * 2 + (Sens & 1))];
  const auto It = A.find(TypeCle{Site, Autre});
  return It == A.end() ? nullptr : It->second.get();
}

int32_t TUsedTrajetsSites::NombreTrajets(int32_t Genre) const {
  if (Genre < 0 || Genre > 1) return 0;
  return FNombres[static_cast<size_t>(Genre * 2)] + FNombres[static_cast<size_t>(Genre * 2 + 1)];
}

void TUsedTrajetsSites::ElargirSemaines(const TypeDomaineHebdomadaire& Semaines,
                                        TypeDomaineHebdomadaire& Resultat) const {
  const TypeDomaineHebdomadaire S = Semaines & TUsedSites::DomaineTout();
  // With no margin, no weeks or every week there is nothing to widen, and Semaines is handed back
  // as given.
  if ((FMarges[0] == 0 && FMarges[1] == 0) || S.EstVide() || S == TUsedSites::DomaineTout()) {
    Resultat = Semaines;
    return;
  }
  TMethodesDomaine::ElargirDomaine(FMarges[TrajetArrivant], FMarges[TrajetPartant], Resultat, S);
}

// ---- The facade's side ------------------------------------------------------------------------------

namespace {

struct TypeCollecteSalles {
  TUsedSites* Utilises;
};

// Called for each room with its relation and resource as current rows; False lets the walk go on.
bool AjouterSiteDeSalle(void* Argument) {
  auto& C = *static_cast<TypeCollecteSalles*>(Argument);
  const TypeRelationCours& R = TableRelationsCours.Ligne();
  C.Utilises->AjouterSite(TableRessources.Ligne().Site, R.Semaines, R.Ident, TableRessources.NumeroCourant());
  return false;
}

}  // namespace

bool TSites::SitesUtilises(std::unique_ptr<TUsedSites>& Utilises, const TypeDomaineHebdomadaire& Semaines,
                           bool AvecUtilisateurs, bool SemainesPlacees) const {
  if (AvecUtilisateurs)
    Utilises = std::make_unique<TUsedSitesAvecUtilisateurs>(*this, Semaines);
  else
    Utilises = std::make_unique<TUsedSites>(*this, Semaines);
  const TypeCours& C = TableCours.Ligne();
  // The course's own site takes precedence: its rooms are not looked at, and a single site cannot
  // conflict.
  if (const uint32_t Site = CoursCourantSite(); Site != 0) {
    Utilises->AjouterSite(Site, SemainesPlacees ? C.SemainesPlacees : C.Semaines, 0, 0);
    return true;
  }
  TypeCollecteSalles Collecte{Utilises.get()};
  ParcourirRessourcesDuCoursDeGenre(GR_Salle, AjouterSiteDeSalle, &Collecte, true, Semaines);
  bool Ok;
  // Only Ok matters here: several sites are accepted as long as they share no week. Rooms on the
  // same site were merged into one entry, so they never conflict with each other.
  Utilises->Verifier(Ok);
  return Ok;
}

void TSites::RemplirTrajets(TUsedTrajetsSites& Trajets) const {
  if (!TableTrajetsSites.Existe()) return;
  struct TypeRemplissage {
    TUsedTrajetsSites* Trajets;
  } R{&Trajets};
  // The walk moves the current row, which the matching `Depiler` puts back for the caller.
  TableTrajetsSites.Empiler();
  TableTrajetsSites.Parcourir(
      [](void* Argument) {
        TUsedTrajetsSites& T = *static_cast<TypeRemplissage*>(Argument)->Trajets;
        const TypeTrajetSite& L = TableTrajetsSites.Ligne();
        // A journey between two used sites is entered twice, as leaving `Site1` and as reaching
        // `Site2`, each time with the used site first in the key. Row 0 is ruled out separately
        // because `Chercher` looks up what `SiteReel` makes of it.
        if (T.Utilises().Chercher(L.Site1) != nullptr && L.Site1 != 0)
          T.Ajouter(TrajetPartant, L.Site1, L.Site2, L.Duree);
        if (T.Utilises().Chercher(L.Site2) != nullptr && L.Site2 != 0)
          T.Ajouter(TrajetArrivant, L.Site2, L.Site1, L.Duree);
        return false;
      },
      &R);
  TableTrajetsSites.Depiler();
}
