// The last test of a verification: overlaps (kind 18). On one course, a class and one of its parts,
// or two linked parts, sharing weeks count the same students twice; a placed course whose resource
// is busy elsewhere at its places puts the resource in two places at once. The second question is
// asked of each resource's own courses (`ClasserCoursPourRessource`), never of the whole base.
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "base/VerificationBase.h"
#include "base/VerificationBaseInterne.h"
#include "model/placement/SemainesRessources.h"
#include "model/placement/ServicePlacement.h"
#include "model/resources/Cours.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/ParcoursCoursRessources.h"
#include "model/resources/Ressources.h"
#include "model/resources/TextesCours.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/ComposantesGroupe.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Memoire.h"
#include "runtime/Xi.h"

namespace verification_interne {

namespace {

using TypeDomaine = TypeDomaineHebdomadaire;

TypeCours& C() {
  return TableCours.Ligne();
}

bool Arreter() {
  return !EtatVerification().Continuer && EtatVerification().Defauts != 0;
}

void Lister(uint32_t Cours) {
  std::vector<uint32_t>* Liste = EtatVerification().Liste;
  const int32_t Ident = IdentCours(Cours);
  if (Liste && Ident != 0 && std::find(Liste->begin(), Liste->end(), static_cast<uint32_t>(Ident)) == Liste->end())
    Liste->push_back(static_cast<uint32_t>(Ident));
}

// What the occupation test reads of the base once per run, so that a resource free at a course's
// places is told from its own rows without loading its courses for each of its rows: the placed rows
// of every resource, and what each resource's walk of components reaches. Only ever a bound: a row
// the bound cannot clear is asked again the full way. Dropped after any correction, since a repair
// may move a course or change a row.
struct TypeRangPlace {
  uint32_t Cours;
  int32_t Debut;
  int64_t Fin;        // exclusive
  uint64_t Semaines;  // the row's weeks within its course's placed weeks
};

struct TypeComposantes {
  std::vector<uint32_t> Ressources;  // the resource and what its walk reaches
  bool Complet = true;               // false: a room of a room group among them, asked the full way
};

// A resource's placed rows in the order of their first place, and the longest of their spans: the rows
// that may meet a span are found by one search, not by reading every row of the resource (a room or a
// teacher of a large base holds hundreds).
struct TypeRangsRessource {
  std::vector<TypeRangPlace> Rangs;
  int64_t PlusLongue = 0;
};

// What SurementLibre reads of a placed course (split parents aside).
struct TypeCoursPlace {
  bool Place = false;
  int32_t Debut = 0;
  int32_t Duree = 0;
  TypeDomaine Semaines, SemainesPlacees;
};

struct TypeOccupationsRun {
  bool Pret = false;
  std::vector<TypeCoursPlace> Cours;      // by course record
  std::vector<TypeRangsRessource> Rangs;  // by resource record
  // By resource record, the rows that a room group's count of rooms in use marks: those of every
  // course with a place in the grid and a duration (split parents aside), whatever its state.
  std::vector<TypeRangsRessource> RangsComptes;
  std::unordered_map<uint32_t, std::vector<uint32_t>> SallesDesGroupes;  // by room group, sorted
  std::unordered_map<uint32_t, TypeComposantes> Composantes;
  std::vector<int8_t> GroupesDeSalles;  // by resource record: 0 not asked yet, 1 no, 2 yes
  std::unordered_map<uint32_t, std::vector<uint32_t>> PartiesDesClasses;  // by class record
};

TypeOccupationsRun GOccupations;

void OublierOccupations() {
  GOccupations = TypeOccupationsRun{};
}

bool DansUnGroupeDeSalles(uint32_t Salle);

void PreparerOccupations() {
  if (GOccupations.Pret) return;
  OublierOccupations();
  TRetourPosition RetourCours(TableCours), RetourRelations(TableRelationsCours);
  struct TypePlace {
    int32_t Debut;
    int64_t Fin;
    uint64_t Placees;
  };
  // By course record: records are dense, up to the highest in use. A course not placed has no weeks
  // placed, so that none of its rows is kept.
  std::vector<TypePlace> Places, PlacesComptees;
  void* TC = TableCours.Magasin();
  for (bool Ok = XiAllerAuPremier(TC, IndexEtatCours); Ok; Ok = XiAllerAuSuivant(TC, IndexEtatCours)) {
    const TypeCours& O = TableCours.Ligne();
    if (O.GenreCours != GC_Parent && O.Place != PlaceNonPlacee && O.Duree > 0 && O.Place >= 0 &&
        O.Place < NombrePlaces) {
      const uint32_t N = TableCours.NumeroCourant();
      if (PlacesComptees.size() <= N) PlacesComptees.resize(N + 1, TypePlace{0, 0, 0});
      PlacesComptees[N] = {O.Place, int64_t{O.Place} + O.Duree, O.SemainesPlacees.Bits()};
    }
    if (O.GenreCours == GC_Parent || !EstEtatPlace(O.Etat) || O.Place == PlaceNonPlacee) continue;
    const uint32_t N = TableCours.NumeroCourant();
    if (Places.size() <= N) {
      Places.resize(N + 1, TypePlace{0, 0, 0});
      GOccupations.Cours.resize(N + 1);
    }
    Places[N] = {O.Place, int64_t{O.Place} + O.Duree, O.SemainesPlacees.Bits()};
    GOccupations.Cours[N] = {true, O.Place, O.Duree, O.Semaines, O.SemainesPlacees};
  }
  // By resource record, up to the highest: a row naming a record past it names no resource.
  uint32_t DerniereRessource = 0;
  {
    TRetourPosition RetourRessources(TableRessources);
    if (XiAllerAuDernier(TableRessources.Magasin(), 0)) DerniereRessource = TableRessources.NumeroCourant();
  }
  void* TR = TableRelationsCours.Magasin();
  for (bool Ok = XiAllerAuPremier(TR, IndexRessourceRelationCours); Ok;
       Ok = XiAllerAuSuivant(TR, IndexRessourceRelationCours)) {
    const TypeRelationCours& L = TableRelationsCours.Ligne();
    if (L.Ressource > DerniereRessource) continue;
    if (L.Cours < PlacesComptees.size())
      if (const TypePlace& P = PlacesComptees[L.Cours]; (P.Placees & L.Semaines.Bits()) != 0) {
        if (GOccupations.RangsComptes.size() <= L.Ressource) GOccupations.RangsComptes.resize(size_t{L.Ressource} + 1);
        TypeRangsRessource& R = GOccupations.RangsComptes[L.Ressource];
        R.Rangs.push_back({L.Cours, P.Debut, P.Fin, P.Placees & L.Semaines.Bits()});
        R.PlusLongue = std::max(R.PlusLongue, P.Fin - P.Debut);
      }
    if (L.Cours >= Places.size()) continue;
    const TypePlace& P = Places[L.Cours];
    const uint64_t Semaines = P.Placees & L.Semaines.Bits();
    if (Semaines == 0) continue;
    if (GOccupations.Rangs.size() <= L.Ressource) GOccupations.Rangs.resize(size_t{L.Ressource} + 1);
    TypeRangsRessource& R = GOccupations.Rangs[L.Ressource];
    R.Rangs.push_back({L.Cours, P.Debut, P.Fin, Semaines});
    R.PlusLongue = std::max(R.PlusLongue, P.Fin - P.Debut);
  }
  for (auto* Index : {&GOccupations.Rangs, &GOccupations.RangsComptes})
    for (TypeRangsRessource& R : *Index)
      std::sort(R.Rangs.begin(), R.Rangs.end(),
                [](const TypeRangPlace& A, const TypeRangPlace& B) { return A.Debut < B.Debut; });
  GOccupations.Pret = true;
}

const TypeComposantes& ComposantesDe(uint32_t Ressource) {
  const auto Trouvee = GOccupations.Composantes.find(Ressource);
  if (Trouvee != GOccupations.Composantes.end()) return Trouvee->second;
  TypeComposantes C;
  {
    TRetourPosition Retour(TableRessources);
    if (XiAllerA(TableRessources.Magasin(), Ressource))
      ParcourirComposantesGroupe(true, 0, NoterRessourceCourante, &C.Ressources);
  }
  C.Ressources.push_back(Ressource);
  std::sort(C.Ressources.begin(), C.Ressources.end());
  C.Ressources.erase(std::unique(C.Ressources.begin(), C.Ressources.end()), C.Ressources.end());
  for (const uint32_t R : C.Ressources)
    if (DansUnGroupeDeSalles(R)) C.Complet = false;
  return GOccupations.Composantes.emplace(Ressource, std::move(C)).first->second;
}

// Calls Rencontre for each row of resource record R in Index, of a course other than Cours, that meets
// the span [Debut, Fin) on some of Semaines, until it answers False; False then.
template <class F>
bool PourRangsRencontres(const std::vector<TypeRangsRessource>& Index, uint32_t R, uint32_t Cours, int32_t Debut,
                         int64_t Fin, uint64_t Semaines, F&& Rencontre) {
  if (R >= Index.size()) return true;
  const TypeRangsRessource& Rangs = Index[R];
  // A row that ends after Debut starts after Debut less the longest span.
  const int64_t Depuis = int64_t{Debut} - Rangs.PlusLongue;
  auto P = std::upper_bound(Rangs.Rangs.begin(), Rangs.Rangs.end(), Depuis,
                            [](int64_t Borne, const TypeRangPlace& X) { return Borne < X.Debut; });
  for (; P != Rangs.Rangs.end() && P->Debut < Fin; ++P)
    if (P->Cours != Cours && P->Fin > Debut && (P->Semaines & Semaines) != 0 && !Rencontre()) return false;
  return true;
}

// The span of placed course Cours on T, as the sure-free tests read it: its first place, its end and
// the weeks of T it stands on; none unless row N is Ressource's row of Cours, read in place and from
// the run's reading (this is asked of every row), and the course stands at a place on all of T.
struct TypeEmpanLigne {
  int32_t Debut;
  int64_t Fin;
  uint64_t Semaines;
};
std::optional<TypeEmpanLigne> EmpanDeLaLigne(uint32_t Cours, uint32_t N, uint32_t Ressource, const TypeDomaine& T) {
  uint32_t RessourceLigne = 0, CoursLigne = 0;
  void* TR = TableRelationsCours.Magasin();
  const TypeRelationCours& Ligne = TableRelationsCours.Ligne();
  if (!XiLireChamp(TR, N, &Ligne.Ressource, sizeof RessourceLigne, &RessourceLigne) ||
      !XiLireChamp(TR, N, &Ligne.Cours, sizeof CoursLigne, &CoursLigne) || RessourceLigne != Ressource ||
      CoursLigne != Cours)
    return std::nullopt;
  PreparerOccupations();
  if (Cours >= GOccupations.Cours.size() || !GOccupations.Cours[Cours].Place) return std::nullopt;
  const TypeCoursPlace& K = GOccupations.Cours[Cours];
  if (K.Debut < 0 || K.Debut >= NombrePlaces || !(T - K.Semaines).EstVide()) return std::nullopt;
  return TypeEmpanLigne{
      K.Debut, std::min<int64_t>(int64_t{K.Debut} + std::max(K.Duree, 0), std::numeric_limits<int32_t>::max()),
      T.Bits() & K.SemainesPlacees.Bits()};
}

// True when resource record Ressource, with its row N in placed course Cours, is surely free on all
// of T at the course's places: no placed course of it or of its components (other than Cours) meets
// the course's span on those weeks. False when that cannot be told so (the full classing decides).
bool SurementLibre(uint32_t Cours, uint32_t N, uint32_t Ressource, const TypeDomaine& T) {
  const std::optional<TypeEmpanLigne> Empan = EmpanDeLaLigne(Cours, N, Ressource, T);
  if (!Empan) return false;
  const int32_t Debut = Empan->Debut;
  const int64_t Fin = Empan->Fin;
  const uint64_t Semaines = Empan->Semaines;
  const TypeComposantes& Composantes = ComposantesDe(Ressource);
  if (!Composantes.Complet) return false;
  for (const uint32_t R : Composantes.Ressources)
    if (!PourRangsRencontres(GOccupations.Rangs, R, Cours, Debut, Fin, Semaines, [] { return false; })) return false;
  return true;
}

// The course-resource rows of course record Cours, each with its record, as they stand.
std::vector<std::pair<uint32_t, TypeRelationCours>> Lignes(uint32_t Cours) {
  std::vector<std::pair<uint32_t, TypeRelationCours>> L;
  TRetourPosition Retour(TableRelationsCours);
  for (const uint32_t N : RelationsDuCours(Cours))
    if (XiAllerA(TableRelationsCours.Magasin(), N)) L.emplace_back(N, TableRelationsCours.Ligne());
  return L;
}

// The weeks of every row of resource record Ressource in course record Cours.
TypeDomaine SemainesDansLeCours(uint32_t Cours, uint32_t Ressource) {
  TRetourPosition RetourCours(TableCours), RetourRessources(TableRessources);
  TypeDomaine Semaines;
  if (XiAllerA(TableCours.Magasin(), Cours) && XiAllerA(TableRessources.Magasin(), Ressource))
    CumulerSemainesRessourceDuCours(Semaines);
  return Semaines;
}

// The resources a class stands for (its parts, and what is linked to them), itself left out. A
// relation of another kind is a defect of its own, not an overlap.
const std::vector<uint32_t>& PartiesDeLaClasse(uint32_t Classe) {
  // Kept for the run: every course of the class asks it again.
  const auto Trouvees = GOccupations.PartiesDesClasses.find(Classe);
  if (Trouvees != GOccupations.PartiesDesClasses.end()) return Trouvees->second;
  std::vector<uint32_t>& Parties = GOccupations.PartiesDesClasses[Classe];
  TRetourPosition Retour(TableRessources);
  if (!XiAllerA(TableRessources.Magasin(), Classe)) return Parties;
  ParcourirRessourcesLiees(true, NoterRessourceCourante, &Parties);
  std::erase_if(Parties, [Classe](uint32_t R) {
    const uint8_t Genre = GenreDeRessource(R);
    return R == Classe || (Genre != GR_Classe && !EstPartie(Genre));
  });
  return Parties;
}

// The row of record N of course Cours loses the weeks Retirees (kind 18), the course signalled.
// False when the run stops there.
bool SignalerSuperpositionRelation(uint32_t Cours, uint32_t N, const TypeDomaine& Retirees) {
  XiAllerA(TableCours.Magasin(), Cours);
  SignalerDefaut(GD_Superposition, CD_Cours, true);
  if (PeutCorriger()) {
    OublierOccupations();
    TRetourPosition Retour(TableRelationsCours);
    if (XiAllerA(TableRelationsCours.Magasin(), N))
      CorrigerSemainesRelation(GD_Superposition, N, TableRelationsCours.Ligne().Semaines - Retirees);
    XiAllerA(TableCours.Magasin(), Cours);
  }
  return !Arreter();
}

// 1. Each class of the course against the rows of its parts in it: their weeks within the class's
// are overlaps, and a repair takes them from the parts.
bool TesterClasses(uint32_t Cours) {
  std::set<uint32_t> Vues;
  for (const auto& [N, L] : Lignes(Cours)) {
    if (L.GenreRessource != GR_Classe || !Vues.insert(L.Ressource).second) continue;
    const TypeDomaine W = SemainesDansLeCours(Cours, L.Ressource);
    if (W.EstVide()) continue;
    // A copy: a repair below drops what the run keeps.
    const std::vector<uint32_t> Parties = PartiesDeLaClasse(L.Ressource);
    for (const auto& [M, Autre] : Lignes(Cours)) {
      if (std::find(Parties.begin(), Parties.end(), Autre.Ressource) == Parties.end()) continue;
      const TypeDomaine Communes = Autre.Semaines & W;
      if (!Communes.EstVide() && !SignalerSuperpositionRelation(Cours, M, Communes)) return false;
    }
  }
  return true;
}

// 2. Each part of the course against the parts linked to it in it: a linked part's weeks within the
// part's are overlaps. A repair takes them from the linked part and stops looking for them, so that
// an overlap is mended once, on one side.
bool TesterParties(uint32_t Cours) {
  std::set<uint32_t> Vues;
  for (const auto& [N, L] : Lignes(Cours)) {
    if (!EstPartie(L.GenreRessource) || !Vues.insert(L.Ressource).second) continue;
    TypeDomaine W = SemainesDansLeCours(Cours, L.Ressource);
    for (const uint32_t Liee : PartiesLieesDe(L.Ressource)) {
      if (W.EstVide()) break;
      for (const auto& [M, Autre] : Lignes(Cours)) {
        if (Autre.Ressource != Liee) continue;
        const TypeDomaine Communes = Autre.Semaines & W;
        if (Communes.EstVide()) continue;
        if (!SignalerSuperpositionRelation(Cours, M, Communes)) return false;
        if (EtatVerification().Reparer) W = W - Communes;
      }
    }
  }
  return true;
}

// The course-resource rows of the courses of Famille, by identifier.
std::map<uint32_t, TypeRelationCours> RelationsDeFamille(const std::vector<uint32_t>& Famille) {
  std::map<uint32_t, TypeRelationCours> R;
  for (const uint32_t Cours : Famille)
    for (const auto& [N, L] : Lignes(Cours)) R[L.Ident] = L;
  return R;
}

// 3. A piece whose rows lost weeks gives its parent the rows of its pieces again, every row of the
// split that changed listed.
void ActualiserFamille(uint32_t Piece) {
  TRetourPosition Retour(TableCours);
  if (!XiAllerA(TableCours.Magasin(), Piece)) return;
  const uint32_t Parent = CoursParent();
  if (Parent == 0 || Parent == Piece || !XiAllerA(TableCours.Magasin(), Parent) || C().GenreCours != GC_Parent)
    return;
  std::vector<uint32_t> Famille = PiecesCoursCourant();
  Famille.insert(Famille.begin(), Parent);
  const std::map<uint32_t, TypeRelationCours> Avant = RelationsDeFamille(Famille);
  OublierOccupations();
  XiAllerA(TableCours.Magasin(), Parent);
  ActualiserRelationsRessourcesCoursCourant();
  const std::map<uint32_t, TypeRelationCours> Apres = RelationsDeFamille(Famille);
  for (const auto& [Ident, A] : Avant) {
    const auto B = Apres.find(Ident);
    if (B == Apres.end())
      NoterRelation(GD_Superposition, A, nullptr);
    else if (B->second.Semaines != A.Semaines)
      NoterRelation(GD_Superposition, A, &B->second);
  }
  for (const auto& [Ident, B] : Apres)
    if (!Avant.contains(Ident))
      Noter({GD_Superposition, NomTable(CT_RLC), static_cast<int32_t>(Ident), "", "Ajout", "",
             "Ressource " + Texte(IdentRessource(B.Ressource)) + ", Semaines " + Texte(B.Semaines), false, true});
}

// Fields of resource record N read in place (False when it is no record): the tests below ask them of
// every row, and loading the resource and going back would copy it twice.
bool LireGenreRessource(uint32_t N, uint8_t& Genre) {
  return N != 0 && XiLireChamp(TableRessources.Magasin(), N, &TableRessources.Ligne().Genre, sizeof Genre, &Genre);
}
bool LireNombreSalles(uint32_t N, int32_t& Nombre) {
  return N != 0 &&
         XiLireChamp(TableRessources.Magasin(), N, &TableRessources.Ligne().NombreSalles, sizeof Nombre, &Nombre);
}

bool EstRessource(uint32_t N) {
  uint8_t Genre = 0;
  return LireGenreRessource(N, Genre);
}

// Whether a room stands for several rooms or belongs to a room that does; kept for the run.
bool DansUnGroupeDeSalles(uint32_t Salle) {
  uint8_t Genre = 0;
  int32_t Nombre = 0;
  if (!LireGenreRessource(Salle, Genre) || Genre != GR_Salle || !LireNombreSalles(Salle, Nombre)) return false;
  if (Nombre >= 2) return true;
  std::vector<int8_t>& Vus = GOccupations.GroupesDeSalles;
  if (Salle < Vus.size() && Vus[Salle] != 0) return Vus[Salle] == 2;
  const uint32_t Groupe = GroupeDeSalle(Salle);
  const bool Dans = Groupe != 0 && Groupe != Salle && LireNombreSalles(Groupe, Nombre) && Nombre >= 2;
  if (Vus.size() <= Salle) Vus.resize(size_t{Salle} + 1, 0);
  Vus[Salle] = Dans ? 2 : 1;
  return Dans;
}

// The rooms a room group's count of rooms in use reads: the group and every room whose group it is;
// kept for the run.
const std::vector<uint32_t>& SallesDuGroupe(uint32_t Groupe) {
  const auto Trouvees = GOccupations.SallesDesGroupes.find(Groupe);
  if (Trouvees != GOccupations.SallesDesGroupes.end()) return Trouvees->second;
  std::vector<uint32_t> Jointes;
  {
    TRetourPosition Retour(TableRessources);
    if (XiAllerA(TableRessources.Magasin(), Groupe)) ParcourirSallesDuGroupe(NoterRessourceCourante, &Jointes);
  }
  std::vector<uint32_t> Salles{Groupe};
  for (const uint32_t Salle : Jointes)
    if (Salle != Groupe && GroupeDeSalle(Salle) == Groupe) Salles.push_back(Salle);
  std::sort(Salles.begin(), Salles.end());
  Salles.erase(std::unique(Salles.begin(), Salles.end()), Salles.end());
  return GOccupations.SallesDesGroupes.emplace(Groupe, std::move(Salles)).first->second;
}

// SurementLibre for a room of a room group, whose free weeks count the group's rooms in use at each
// place (`SemainesLibresRessource`): True when that count cannot reach the group's rooms and the room
// itself, and each room its walk reaches, meets no other placed course on T at the course's places,
// nor another row of the course the group's rooms on T. Every row of the group's rooms that meets the
// span on T counts, on whichever week and place it does, so that this is only ever a bound; False
// sends the row to the full way.
bool SurementLibreDansGroupe(uint32_t Cours, uint32_t N, uint32_t Ressource, const TypeDomaine& T,
                             const std::vector<std::pair<uint32_t, TypeRelationCours>>& LignesCours) {
  const std::optional<TypeEmpanLigne> Empan = EmpanDeLaLigne(Cours, N, Ressource, T);
  if (!Empan) return false;
  const int32_t Debut = Empan->Debut;
  const int64_t Fin = Empan->Fin;
  const uint64_t Semaines = Empan->Semaines;
  int32_t Nombre = 0;
  if (!LireNombreSalles(Ressource, Nombre)) return false;
  const uint32_t Groupe = Nombre >= 2 ? Ressource : GroupeDeSalle(Ressource);
  if (Groupe == 0 || !LireNombreSalles(Groupe, Nombre) || Nombre < 2) return false;
  const std::vector<uint32_t>& Salles = SallesDuGroupe(Groupe);
  const auto DuGroupe = [&Salles](uint32_t R) { return std::binary_search(Salles.begin(), Salles.end(), R); };
  // What the walk of the room reaches: the group, or single rooms of it, each tested as the room is.
  const TypeComposantes& Composantes = ComposantesDe(Ressource);
  for (const uint32_t R : Composantes.Ressources) {
    int32_t NombreR = 0;
    if (!DuGroupe(R) || (R != Groupe && (!LireNombreSalles(R, NombreR) || NombreR >= 2))) return false;
    if (R != Groupe &&
        !PourRangsRencontres(GOccupations.Rangs, R, Cours, Debut, Fin, Semaines, [] { return false; }))
      return false;
  }
  for (const auto& [M, L] : LignesCours)
    if (M != N && DuGroupe(L.Ressource) && (L.Semaines.Bits() & T.Bits()) != 0) return false;
  // The row itself, then every other course's row of the group's rooms that meets the span on T.
  int64_t Comptees = 1;
  for (const uint32_t R : Salles)
    if (!PourRangsRencontres(GOccupations.RangsComptes, R, Cours, Debut, Fin, Semaines,
                             [&] { return ++Comptees <= Nombre; }))
      return false;
  return Comptees <= Nombre;
}

// The weeks of T on which resource record Ressource (row N of course Cours, whose rows are LignesCours)
// is free where the course stands. A room of a room group is asked with no room kept in reserve: the
// classing asks whether one room more would fit, and would find every full room group busy.
TypeDomaine SemainesLibres(uint32_t Cours, uint32_t N, uint32_t Ressource, const TypeDomaine& T,
                           const std::vector<std::pair<uint32_t, TypeRelationCours>>& LignesCours) {
  TypeDomaine Trouvees;
  if (DansUnGroupeDeSalles(Ressource)) {
    if (SurementLibreDansGroupe(Cours, N, Ressource, T, LignesCours)) return T;
    TRetourPosition RetourCours(TableCours), RetourRessources(TableRessources);
    if (XiAllerA(TableCours.Magasin(), Cours) && XiAllerA(TableRessources.Magasin(), Ressource))
      SemainesLibresRessource(false, T, 0, N, Trouvees);
    return Trouvees;
  }
  if (SurementLibre(Cours, N, Ressource, T)) return T;
  TypeEnsembleTrie Liste, Toutes, Certaines, Gardes;
  EnsembleInitialiser(Liste);
  EnsembleInitialiser(Toutes);
  EnsembleInitialiser(Certaines);
  EnsembleInitialiser(Gardes);
  EnsembleAjouter(Cours, Liste);
  EnsembleAjouter(Cours, Gardes);
  ClasserCoursPourRessource(Liste, Ressource, T, Trouvees, Toutes, Certaines, Gardes, false, false, false);
  EnsembleLiberer(Liste);
  EnsembleLiberer(Toutes);
  EnsembleLiberer(Certaines);
  EnsembleLiberer(Gardes);
  return Trouvees;
}

std::string ChampsPlace(const TypeCours& K) {
  return "Etat " + Texte(K.Etat) + ", Place " + Texte(K.Place) + ", SemainesPlacees " + Texte(K.SemainesPlacees);
}

// 4 to 6. A placed course whose resources (groups aside: their members answer for them) are busy
// elsewhere at its places on weeks they hold in it is signalled; a repair takes it off the grid.
bool TesterOccupation(uint32_t Cours) {
  if (!XiAllerA(TableCours.Magasin(), Cours) || !EstEtatPlace(C().Etat)) return true;
  const TypeDomaine Placees = C().SemainesPlacees;
  bool Occupee = false;
  const std::vector<std::pair<uint32_t, TypeRelationCours>> LignesCours = Lignes(Cours);
  for (const auto& [N, L] : LignesCours) {
    if (L.GenreRessource == GR_Groupe) continue;
    const TypeDomaine T = L.Semaines & Placees;
    if (T.EstVide() || !EstRessource(L.Ressource)) continue;  // a row with no resource: the fifth test's
    if (!(T - SemainesLibres(Cours, N, L.Ressource, T, LignesCours)).EstVide()) {
      Occupee = true;
      if (!EtatVerification().Continuer) break;
    }
  }
  if (!Occupee || !XiAllerA(TableCours.Magasin(), Cours)) return true;
  SignalerDefaut(GD_Superposition, CD_Cours, true);
  if (!PeutCorriger()) return !Arreter();
  const uint32_t Parent = C().GenreCours == GC_Piece ? CoursParent() : Cours;
  const TypeCours Avant = C();
  const std::string Nom = TexteMatiereCours();
  OublierOccupations();
  PoserCoursCourant(0, EC_APoser, C().TriSecondaire, PlaceNonPlacee, C().Semaines, true, nullptr, false);
  const bool Reste = XiAllerA(TableCours.Magasin(), Cours) && C().Ident == Avant.Ident;
  Noter({GD_Superposition, NomTable(CT_CRS), Avant.Ident, Nom, Reste ? "Place" : "", ChampsPlace(Avant),
         Reste ? ChampsPlace(C()) : "", !Reste, true});
  Lister(Parent != 0 ? Parent : Cours);
  return true;
}

}  // namespace

void TesterSuperpositions() {
  if (Arreter() || !TableCours.Existe() || !TableRelationsCours.Existe() || !TableRessources.Existe()) return;
  TRetourPosition RetourCours(TableCours), RetourRessources(TableRessources),
      RetourRelations(TableRelationsCours);
  struct TOubli {
    TOubli() { OublierOccupations(); }
    ~TOubli() { OublierOccupations(); }
  } Oubli;
  for (const uint32_t Cours : CoursDansLOrdre()) {
    if (!XiAllerA(TableCours.Magasin(), Cours) || C().GenreCours == GC_Parent) continue;
    if (!TesterClasses(Cours) || !TesterParties(Cours)) return;
    if (EtatVerification().Reparer && XiAllerA(TableCours.Magasin(), Cours) && C().GenreCours == GC_Piece &&
        (LireDefauts(C().DefautsVerification) & BitDefaut(GD_Superposition)) != 0)
      ActualiserFamille(Cours);
    if (!TesterOccupation(Cours)) return;
  }
}

}  // namespace verification_interne
