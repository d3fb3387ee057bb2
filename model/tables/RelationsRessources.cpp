/*
 * Keeps the relations between resources, such as a group and its classes or a room group and its
 * rooms, in an indexed table, and walks them in both directions. A row copies the kind, code and
 * name of both sides, so renaming a resource means refreshing its rows. The walks gather record
 * numbers first, then position the tables and run the action, and put the positions back, because
 * the current records are shared state. Creating or deleting a relation through its command also
 * adjusts a resource's headcount. Separately, a set of resources waits here for recomputation and
 * is drained once no command is open.
 */
#include "model/tables/RelationsRessources.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "model/resources/LiensPartie.h"
#include "model/resources/ParcoursRessources.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/LecteurRequete.h"
#include "model/tables/Partitions.h"
#include "model/tables/Voisinage.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeRelationRessources> TableRelationsRessources(CT_RLR);

namespace {

uint8_t GTamponRelationsRessources[TailleLigneRelationRessources];

// The resources waiting for their derived values: the numbers as they come, with one flag per record
// number, so that noting one already there (every course-resource row a load reads notes its
// resource) and taking one out (each recomputation takes out its own) cost neither a search nor a
// move of the others; the list is sorted and cleared of those taken out when it is read.
class TAttenteRessources {
 public:
  void Ajouter(uint32_t Numero) {
    // Index Numero needs Numero + 1 flags. Growing to at least twice the size keeps repeated
    // growth rare: with 100 flags, noting number 100 gives max(101, 200) = 200, the new ones at 0.
    if (Numero >= FPresents.size()) FPresents.resize(std::max<size_t>(Numero + 1, FPresents.size() * 2), 0);
    if (FPresents[Numero] != 0) return;
    FPresents[Numero] = 1;
    ++FNombre;
    // The list stays in order as long as numbers arrive increasing: after 3 and 8, noting 5 clears
    // the flag and the next reading sorts.
    FRange = FRange && (FNumeros.empty() || FNumeros.back() < Numero);
    FNumeros.push_back(Numero);
  }
  void Retirer(uint32_t Numero) {
    // A number beyond the flags was never noted, so there is nothing to take out.
    if (Numero >= FPresents.size() || FPresents[Numero] == 0) return;
    FPresents[Numero] = 0;
    --FNombre;
    // The number stays in the list with its flag at 0; clearing FRange makes the next reading drop
    // it, even when the order itself still holds.
    FRange = false;
  }
  bool Vide() const { return FNombre == 0; }
  // The numbers waiting, increasing, each once.
  const std::vector<uint32_t>& Numeros() {
    // The reference is to the member itself: a later Ajouter may move its storage and a later
    // reading may reorder it, so it must not be kept across such calls.
    if (FRange) return FNumeros;
    // Stale numbers go first, then the sort brings equal ones together for unique. Noting 5,
    // taking it out and noting it again lists 5 twice with its flag at 1: this step keeps both,
    // and unique leaves one.
    std::erase_if(FNumeros, [this](uint32_t n) { return FPresents[n] == 0; });
    std::sort(FNumeros.begin(), FNumeros.end());
    // A number taken out then noted again is listed twice.
    FNumeros.erase(std::unique(FNumeros.begin(), FNumeros.end()), FNumeros.end());
    FRange = true;
    return FNumeros;
  }
  // Numeros(), the set left empty.
  std::vector<uint32_t> Prendre() {
    // Called for its effect: it sorts the list, drops the stale numbers and leaves FRange True,
    // which is also right for the empty list left behind.
    Numeros();
    // The flags are cleared as well as the list; otherwise a number noted again after the set was
    // taken would look present and be ignored.
    for (const uint32_t n : FNumeros) FPresents[n] = 0;
    FNombre = 0;
    return std::exchange(FNumeros, {});
  }
  void Vider() {
    // Clearing the flags of the listed numbers is enough, since Ajouter lists a number whenever it
    // sets its flag; the cost follows the list and not the highest record number.
    for (const uint32_t n : FNumeros) FPresents[n] = 0;
    FNumeros.clear();
    FNombre = 0;
    FRange = true;
  }
  void Liberer() {
    Vider();
    // Swapping with an empty vector gives the memory back, which clear() would keep.
    std::vector<uint32_t>().swap(FNumeros);
    std::vector<uint8_t>().swap(FPresents);
  }

 private:
  std::vector<uint32_t> FNumeros;  // every number waiting, and maybe some taken out since
  std::vector<uint8_t> FPresents;  // by record number: 1 while it waits
  size_t FNombre = 0;              // numbers waiting
  bool FRange = true;              // FNumeros increasing, without a number taken out
};

TAttenteRessources GAMettreAJour;
// Run on each waiting resource as the current one; while it is null nothing is drained and the
// numbers stay in the set.
TypeMettreAJourRessource GMiseAJour = nullptr;
// The noting routine in place before this unit registered its own, put back at finalisation.
TypeAjouterRessource GAjoutAvant = nullptr;

TypeRelationRessources& RelationRessourcesCourante() {
  return TableRelationsRessources.Ligne();
}

// Copies kind, code and name of resource record Ressource into one side of the working relation;
// False when it is no resource. The resources' position is kept.
bool CopierCote(uint32_t Ressource, uint8_t& Genre, uint32_t& Champ, uint8_t (&Code)[LongueurCodeRessource + 1],
                uint8_t (&Nom)[LongueurNomRessource + 1]) {
  if (!TableRessources.Existe() || Ressource == 0) return false;
  EmpilerRessourceCourante();
  const bool Existe = XiAllerA(TableRessources.Magasin(), Ressource);
  if (Existe) {
    // R refers to the resources table's working row, so the copies must be finished before the
    // position is popped and that row is overwritten. When the resource is missing, the outputs
    // are left untouched.
    const TypeRessource& R = TableRessources.Ligne();
    Genre = R.Genre;
    Champ = Ressource;
    std::copy(std::begin(R.Code), std::end(R.Code), Code);
    std::copy(std::begin(R.Nom), std::end(R.Nom), Nom);
  }
  DepilerRessourceCourante();
  return Existe;
}
bool CopierCotes(TypeRelationRessources& L, uint32_t Ressource1, uint32_t Ressource2) {
  // Stops at the first missing side, which may leave the first half of L filled; the callers drop
  // the record on False.
  return CopierCote(Ressource1, L.Genre1, L.Ressource1, L.Code1, L.Nom1) &&
         CopierCote(Ressource2, L.Genre2, L.Ressource2, L.Code2, L.Nom2);
}

bool LireRelation(const uint8_t* Tampon, uint32_t Ident, int32_t Operation, bool AvecIndicateur) {
  if (Operation == OperationSuppression) return true;
  const uint32_t R1 = RessourceDIdent(LireLE<uint32_t>(Tampon + DecalageRelationRessource1));
  const uint32_t R2 = RessourceDIdent(LireLE<uint32_t>(Tampon + DecalageRelationRessource2));
  TypeRelationRessources& L = RelationRessourcesCourante();
  L = TypeRelationRessources{};
  // A side whose identifier no longer leads to a resource has record number 0, for which
  // CopierCote answers False, and the row is refused.
  if (!CopierCotes(L, R1, R2)) return false;
  L.Ident = static_cast<int32_t>(Ident);
  // The older layouts have no flag, so the byte at that offset is not read for them and the flag
  // is 0.
  L.Indicateur = AvecIndicateur ? Tampon[DecalageRelationIndicateur] : 0;
  L.Principale = 1;
  return true;
}
bool ConvertirLectureRelationsRessources(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  return LireRelation(Tampon, Ident, Operation, true);
}
// Bases older than 3.1 stored no flag: rows of 12 bytes (the last four not read), from 3.0.0 of 8.
bool ConvertirLectureSansIndicateur(const uint8_t* Tampon, void*, uint32_t Ident, int32_t Operation) {
  return LireRelation(Tampon, Ident, Operation, false);
}
// The version in an entry is the first that no longer uses that layout: a base of 2.9 has rows of
// 12 bytes and one of 3.0.5 rows of 8, while from 3.1.0 the current layout applies.
constexpr TTableUniteBase::TypeDispositionAncienne AnciennesRelationsRessources[] = {
    {{3, 0, 0}, 12, ConvertirLectureSansIndicateur}, {{3, 1, 0}, 8, ConvertirLectureSansIndicateur}};

bool ConvertirEcritureRelationsRessources(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeRelationRessources& L = RelationRessourcesCourante();
  // The file receives the two identifiers and the flag; kinds, codes and names are copied afresh
  // from the resources at the next load, so a stale copy does not outlive the session.
  EcrireLE<int32_t>(Tampon + DecalageRelationRessource1, IdentRessource(L.Ressource1));
  EcrireLE<int32_t>(Tampon + DecalageRelationRessource2, IdentRessource(L.Ressource2));
  Tampon[DecalageRelationIndicateur] = L.Indicateur;
  L.Ident = static_cast<int32_t>(Ident);
  return true;
}

// The relation records met by index Index from the working record's key while Garder holds.
template <class F>
std::vector<uint32_t> Collecter(int32_t Index, F&& Garder) {
  return TableRelationsRessources.Collecter(Index, std::forward<F>(Garder));
}

// The relations where Ressource (of kind Genre) is first, then those where it is second.
std::vector<uint32_t> RelationsDeRessource(uint32_t Ressource, uint8_t Genre) {
  TypeRelationRessources& L = RelationRessourcesCourante();
  L = TypeRelationRessources{};
  L.Genre1 = Genre;
  L.Ressource1 = Ressource;
  std::vector<uint32_t> Numeros = Collecter(IndexPaireRelation, [&](const TypeRelationRessources& R) {
    return R.Genre1 == Genre && R.Ressource1 == Ressource;
  });
  // The key is rebuilt from zero for the other index: Genre1 and Ressource1 left from the first
  // pass would start this walk beyond the relations whose first side sorts lower.
  L = TypeRelationRessources{};
  L.Genre2 = Genre;
  L.Ressource2 = Ressource;
  // A self relation has the resource on both sides and is met by both walks; the search through
  // the list keeps it from being noted, and later handled, twice.
  for (const uint32_t N : Collecter(IndexPaireInverseRelation, [&](const TypeRelationRessources& R) {
         return R.Genre2 == Genre && R.Ressource2 == Ressource;
       }))
    if (std::find(Numeros.begin(), Numeros.end(), N) == Numeros.end()) Numeros.push_back(N);
  return Numeros;
}

// The resources that resource Ressource (not a part) of kind Genre contains, by index 1 from the next
// kind: a group its classes and parts, a class its parts, a room group its rooms but itself.
std::vector<uint32_t> Contenues(uint32_t Ressource, uint8_t Genre) {
  TypeRelationRessources& L = RelationRessourcesCourante();
  L = TypeRelationRessources{};
  L.Genre1 = Genre;
  L.Ressource1 = Ressource;
  // Starting at the next kind passes over the self relation: a class, kind 2, starts at 3 and
  // meets its parts. Rooms are contained by a resource of their own kind, so their walk starts at
  // the same kind and the test below drops the room group itself.
  L.Genre2 = static_cast<uint8_t>(Genre == GR_Salle ? Genre : Genre + 1);
  std::vector<uint32_t> Contenues;
  for (const uint32_t N : Collecter(IndexPaireRelation, [&](const TypeRelationRessources& R) {
         return R.Genre1 == Genre && R.Ressource1 == Ressource;
       })) {
    if (!XiAllerA(TableRelationsRessources.Magasin(), N)) continue;
    if (RelationRessourcesCourante().Genre2 == GR_Salle &&
        RelationRessourcesCourante().Ressource2 == Ressource)
      continue;
    Contenues.push_back(RelationRessourcesCourante().Ressource2);
  }
  return Contenues;
}

// Action(Argument) with the resources table on each record of Ressources until one answers True; the
// resources' position put back, also when an action throws.
bool AppelerSurRessources(const std::vector<uint32_t>& Ressources, TypeRoutineXi Action, void* Argument) {
  TRetourPosition Retour(TableRessources);
  bool Arrete = false;
  // The list belongs to the caller and is not read from the table, so an action may delete
  // relations or resources; a record gone by its turn is passed over.
  for (size_t i = 0; i < Ressources.size() && !Arrete; ++i)
    if (XiAllerA(TableRessources.Magasin(), Ressources[i])) Arrete = Action(Argument);
  return Arrete;
}

// The relations (group) -> (Genre, Ressource), by index 2.
std::vector<uint32_t> RelationsDesGroupes(uint8_t Genre, uint32_t Ressource) {
  TypeRelationRessources& L = RelationRessourcesCourante();
  L = TypeRelationRessources{};
  // Index 2 sorts by second side, then first, so with Genre1 set to the group kind the walk begins
  // at the first group and ends at the first row of another kind.
  L.Genre2 = Genre;
  L.Ressource2 = Ressource;
  L.Genre1 = GR_Groupe;
  return Collecter(IndexPaireInverseRelation, [&](const TypeRelationRessources& R) {
    return R.Genre2 == Genre && R.Ressource2 == Ressource && R.Genre1 == GR_Groupe;
  });
}

void AjouterNumero(uint32_t Numero) {
  GAMettreAJour.Ajouter(Numero);
}

// The headcount relation L carries, once it is made (Ajout) or before it goes: a group's computed
// headcount grows or shrinks by its member's, never below 0; any other second resource is recounted
// from its students. A group's relation to itself carries nothing (it would count the group twice),
// and neither does a relation to a group, which has no students of its own.
// The resource is written through when its headcount changed; the resources' position is kept.
void PorterEffectif(const TypeRelationRessources& L, bool Ajout) {
  if (!TableRessources.Existe()) return;
  TRetourPosition Retour(TableRessources);
  void* T = TableRessources.Magasin();
  int64_t Nouveau = 0;
  if (L.Genre1 == GR_Groupe) {
    if (L.Ressource1 == L.Ressource2 || !XiAllerA(T, L.Ressource2)) return;
    // The member's headcount is read before the table moves to the group, because both pass
    // through the same working row.
    const int64_t Membre = EffectifRessourceCourante();
    if (!XiAllerA(T, L.Ressource1)) return;
    const int64_t Avant = TableRessources.Ligne().EffectifCalcule;
    // The sum is made on 64 bits and then bounded: 2147483640 plus 20 gives 2147483647 instead of
    // overflowing, and 25 less 30 gives 0.
    Nouveau = Ajout ? std::min<int64_t>(Avant + Membre, INT32_MAX) : std::max<int64_t>(Avant - Membre, 0);
  } else {
    // A group has no students of its own: its headcount is its members'.
    if (L.Genre2 == GR_Groupe) return;
    // Counted afresh, so the result does not depend on Ajout as the group's does.
    Nouveau = static_cast<int64_t>(ElevesDeRessource(L.Ressource2).size());
    if (!XiAllerA(T, L.Ressource2)) return;
  }
  TypeRessource& R = TableRessources.Ligne();
  if (R.EffectifCalcule == Nouveau) return;
  R.EffectifCalcule = static_cast<int32_t>(Nouveau);
  TableRessources.Modifier(static_cast<uint32_t>(R.Ident));
}

// Deletes relation record Relation as `CM_SUPPRIMER_RELATION_RESSOURCES` does; False when it is gone.
bool SupprimerRelationEnregistrement(uint32_t Relation) {
  // The move makes the relation current, which the deletion requires; the caller's position is not
  // kept here.
  return XiAllerA(TableRelationsRessources.Magasin(), Relation) && SupprimerRelationRessources();
}

bool CompleterRelationsRessourcesApresLecture() {
  return CompleterTableApresLecture(CreerRelationsRessourcesParDefaut);
}

}  // namespace

void LibererTableRelationsRessources() {
  TableRelationsRessources.Liberer();
  LibererRessourcesAMettreAJour();
}

void CreerTableRelationsRessources() {
  // The waiting set holds record numbers of the resources known so far, so it is emptied before
  // the new table is made, even if the creation then fails.
  ReinitialiserRessourcesAMettreAJour();
  // Ten indexes are defined below, and the count has to follow them.
  if (!TableRelationsRessources.Creer(10)) return;
  void* T = TableRelationsRessources.Magasin();
  TypeRelationRessources& L = RelationRessourcesCourante();
  struct TypePartie {
    void* Champ;
    int32_t Taille;
    TypeComparaisonXi Comparer;
  };
  constexpr int32_t Nom = LongueurNomRessource + 1;
  const TypePartie G1{&L.Genre1, 1, ComparerOctet}, R1{&L.Ressource1, 4, ComparerCardinal},
      G2{&L.Genre2, 1, ComparerOctet}, R2{&L.Ressource2, 4, ComparerCardinal},
      P{&L.Principale, 1, ComparerOctet}, Rf{&L.Reflexive, 1, ComparerOctet},
      N1{L.Nom1, Nom, ComparerChainesCourtes}, N2{L.Nom2, Nom, ComparerChainesCourtes},
      I{&L.Ident, 4, ComparerEntier};
  // The parts are numbered from 1 in the order listed, which is their sorting precedence;
  // reordering a list changes which walks can use that index.
  const auto Definir = [&](int32_t Index, bool Unique, std::initializer_list<TypePartie> Parties) {
    XiDefinirIndex(T, Index, static_cast<int32_t>(Parties.size()), Unique);
    int32_t i = 0;
    for (const TypePartie& Partie : Parties) XiDefinirPartieCle(T, Index, ++i, Partie.Champ, Partie.Taille, Partie.Comparer);
  };
  // Unique on the ordered pair: a second (A, B) is refused, but (B, A) is another key, so code
  // asking whether two resources are related must try both directions.
  Definir(IndexPaireRelation, true, {G1, R1, G2, R2});
  Definir(IndexPaireInverseRelation, false, {G2, R2, G1, R1});
  // The indexes with N1 and N2 sort on the names copied into the row, not on the resource's own,
  // so a renamed resource keeps its old place in them until ModifierNomsRelationsRessources has
  // run.
  Definir(3, false, {P, Rf, G1, N1, G2, N2});
  Definir(4, false, {G1, N1, G2, N2});
  Definir(IndexIdentRelation, false, {I});
  Definir(6, false, {G1, N1, G2, N2});
  Definir(IndexGenresRelation, false, {G1, G2, P, Rf});
  Definir(8, false, {G1, G2});
  Definir(9, false, {P, G1, N1, G2, N2});
  Definir(10, false, {P, G1, G2});
}

void EmpilerRelationRessourcesCourante() {
  TableRelationsRessources.Empiler();
}
void DepilerRelationRessourcesCourante() {
  TableRelationsRessources.Depiler();
}

bool TrouverRelationRessourcesParLigne(uint32_t Ident) {
  return TableRelationsRessources.TrouverIdent(IndexIdentRelation, offsetof(TypeRelationRessources, Ident), Ident);
}

bool TrouverRelationRessources(uint32_t Ressource1, uint32_t Ressource2) {
  if (!TableRelationsRessources.Existe()) return false;
  // On a miss the table returns here. On a hit it stays on the relation found, so a caller wanting
  // just the answer has to push the position first, as RelationExiste does.
  const uint32_t Avant = TableRelationsRessources.NumeroCourant();
  TypeRelationRessources& L = RelationRessourcesCourante();
  L = TypeRelationRessources{};
  L.Genre1 = GenreDeRessource(Ressource1);
  L.Ressource1 = Ressource1;
  L.Genre2 = GenreDeRessource(Ressource2);
  L.Ressource2 = Ressource2;
  XiChercher(TableRelationsRessources.Magasin(), IndexPaireRelation);
  if (XiResultat == XiCleEgale) return true;
  XiAllerA(TableRelationsRessources.Magasin(), Avant);
  return false;
}

bool RelationExiste(uint32_t A, uint32_t B) {
  EmpilerRelationRessourcesCourante();
  const bool Existe = TrouverRelationRessources(A, B) || TrouverRelationRessources(B, A);
  DepilerRelationRessourcesCourante();
  // LienPartieExiste fills this in, but its value has no use here: two resources count as related
  // through a link between parts, obligatory or not.
  uint8_t Obligatoire = 0;
  return Existe || LienPartieExiste(A, B, Obligatoire);
}

bool TrouverRessourceDeRelation(uint32_t Relation) {
  // Neither table's position is kept: on True the relations are on Relation and the resources on
  // its second side. When the resource is not found, the relations table has moved all the same.
  if (!TableRelationsRessources.Existe() || !XiAllerA(TableRelationsRessources.Magasin(), Relation)) return false;
  return TableRessources.Existe() &&
         XiAllerA(TableRessources.Magasin(), RelationRessourcesCourante().Ressource2);
}

namespace {

// The walks over groups and room groups trust their members: a group holds classes and parts only,
// a room group rooms only, and a room belongs to one room group at most. Self relations always pass.
bool PaireAdmise(uint32_t Ressource1, uint32_t Ressource2) {
  if (Ressource1 == Ressource2) return true;
  const uint8_t Genre2 = GenreDeRessource(Ressource2);
  switch (GenreDeRessource(Ressource1)) {
    case GR_Groupe:
      // Groups are not nested: a relation from one group to another is refused, while a group's
      // relation to itself has already passed above.
      return Genre2 == GR_Classe || EstPartie(Genre2);
    case GR_Salle:
      // With room 12 already in room group 10, the pair (11, 12) is refused because
      // GroupeDeSalle(12) answers 10. A room's relation to itself does not count as a group.
      return Genre2 == GR_Salle && GroupeDeSalle(Ressource2) == 0;
    default:
      return true;
  }
}

}  // namespace

bool CreerRelationRessources(uint32_t Ressource1, uint32_t Ressource2, uint8_t Indicateur) {
  EmpilerCommande(CM_CREER_RELATION_RESSOURCES);
  bool Succes = false;
  // PaireAdmise has to run before the working record is filled: for rooms it calls GroupeDeSalle,
  // which uses that same record for its search.
  if (TableRelationsRessources.Existe() && PaireAdmise(Ressource1, Ressource2)) {
    TypeRelationRessources& L = RelationRessourcesCourante();
    L = TypeRelationRessources{};
    L.Principale = 1;
    L.Indicateur = Indicateur;
    // A part is only ever the first resource of its own self relation.
    if (CopierCotes(L, Ressource1, Ressource2) && !(EstPartie(L.Genre1) && Ressource1 != Ressource2)) {
      // Set for the self relation of a resource that is not a part; a part's own relation is
      // admitted but keeps 0.
      L.Reflexive = Ressource1 == Ressource2 && !EstPartie(L.Genre2) ? 1 : 0;
      // A room held by another room is not principal, so it sorts apart in the indexes that use
      // Principale: (10, 10) keeps 1 and (10, 12) gets 0.
      if (L.Genre1 == GR_Salle && Ressource1 != Ressource2) L.Principale = 0;
      // The unique pair index makes the insertion fail when the relation exists, and the creation
      // then answers False with no headcount changed.
      Succes = TableRelationsRessources.Inserer();
    }
  }
  TableRelationsRessources.RepondreCreation(CM_CREER_RELATION_RESSOURCES, Succes);
  if (Succes) {
    // The new row's number is kept so that the table can be set back on it after the headcount
    // work; the caller finds the new relation current.
    const uint32_t Nouvelle = TableRelationsRessources.NumeroCourant();
    PorterEffectif(RelationRessourcesCourante(), true);
    XiAllerA(TableRelationsRessources.Magasin(), Nouvelle);
  }
  DepilerCommande();
  return Succes;
}

void CreerRelationsRessourcesParDefaut() {
  EmpilerCommande(CM_CREER_RELATIONS_RESSOURCES_PAR_DEFAUT);
  DepilerCommande();
}

bool SupprimerRelationRessourcesCourante() {
  if (TableRelationsRessources.NumeroCourant() == 0) return false;
  // Deletes the row alone, with no command pushed and no headcount carried;
  // SupprimerRelationRessources does both.
  return TableRelationsRessources.Supprimer(static_cast<uint32_t>(RelationRessourcesCourante().Ident));
}

bool SupprimerRelationRessources() {
  if (TableRelationsRessources.NumeroCourant() == 0) return false;
  // Kept so that the deletion goes by record number and does not depend on where the headcount
  // work leaves the table.
  const uint32_t Relation = TableRelationsRessources.NumeroCourant();
  EmpilerCommande(CM_SUPPRIMER_RELATION_RESSOURCES);
  // Comes before the deletion because it reads both sides of the relation from the working record,
  // which must still hold the row.
  PorterEffectif(RelationRessourcesCourante(), false);
  const bool Succes = TableRelationsRessources.SupprimerEnregistrement(Relation);
  DepilerCommande();
  return Succes;
}

bool ModifierNomsRelationsRessources(uint32_t Ressource) {
  if (!TableRelationsRessources.Existe() || !RessourceExiste(Ressource)) return false;
  EmpilerCommande(CM_MODIFIER_NOM_RELATIONS_RESSOURCE);
  TRetourPosition Retour(TableRelationsRessources);
  for (const uint32_t N : RelationsDeRessource(Ressource, GenreDeRessource(Ressource))) {
    if (!XiAllerA(TableRelationsRessources.Magasin(), N)) continue;
    TypeRelationRessources& L = RelationRessourcesCourante();
    // A copy of the row before the refresh, since L refers to the working record that CopierCote
    // writes into; without it there would be nothing to compare with.
    const TypeRelationRessources Avant = L;
    // Two separate tests and no else: in a self relation the resource is on both sides and both
    // copies have to follow.
    if (L.Ressource1 == Ressource) CopierCote(Ressource, L.Genre1, L.Ressource1, L.Code1, L.Nom1);
    if (L.Ressource2 == Ressource) CopierCote(Ressource, L.Genre2, L.Ressource2, L.Code2, L.Nom2);
    if (std::equal(std::begin(L.Code1), std::end(L.Code1), Avant.Code1) &&
        std::equal(std::begin(L.Nom1), std::end(L.Nom1), Avant.Nom1) &&
        std::equal(std::begin(L.Code2), std::end(L.Code2), Avant.Code2) &&
        std::equal(std::begin(L.Nom2), std::end(L.Nom2), Avant.Nom2))
      continue;
    // Reached when a code or a name really changed, so refreshing a resource whose copies are up
    // to date writes nothing.
    TableRelationsRessources.Modifier(static_cast<uint32_t>(L.Ident));
  }
  DepilerCommande();
  return true;
}

bool ExecuterCommandeRelationsRessources(uint32_t Requete, uint32_t Valeur, uint32_t Taille, const void* Parametre) {
  TLecteurRequete Lecteur(Parametre, Taille);
  switch (Requete) {
    case CM_CREER_RELATIONS_RESSOURCES_PAR_DEFAUT:
      CreerRelationsRessourcesParDefaut();
      return true;
    case CM_CREER_RELATION_RESSOURCES: {
      // Declarators in one declaration are evaluated from left to right, so R1 takes the first
      // identifier and R2 the second; as arguments of a single call their order would not be
      // guaranteed.
      const uint32_t R1 = RessourceDIdent(Lecteur.Cardinal()), R2 = RessourceDIdent(Lecteur.Cardinal());
      const uint8_t Indicateur = Lecteur.Octet();
      return CreerRelationRessources(R1, R2, Indicateur);
    }
    case CM_MODIFIER_NOM_RELATIONS_RESSOURCE:
      return ModifierNomsRelationsRessources(RessourceDIdent(Valeur));
    case CM_SUPPRIMER_RELATION_RESSOURCES:
      return TableRelationsRessources.AppliquerDIdent(TrouverRelationRessourcesParLigne, Valeur,
                                                      SupprimerRelationRessources);
    case CM_SUPPRIMER_TOUTES_RELATIONS_RESSOURCES: {
      if (!TableRelationsRessources.Existe()) return false;
      EmpilerCommande(CM_SUPPRIMER_TOUTES_RELATIONS_RESSOURCES);
      TRetourPosition Retour(TableRelationsRessources);
      // The numbers are listed before the first deletion, and each relation is deleted as its own
      // command does it, headcount included.
      for (const uint32_t N : TableRelationsRessources.Tous()) SupprimerRelationEnregistrement(N);
      DepilerCommande();
      return true;
    }
    case CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES: {
      const uint32_t A = RessourceDIdent(Lecteur.Cardinal()), B = RessourceDIdent(Lecteur.Cardinal());
      if (A == 0 || B == 0) return false;
      EmpilerCommande(CM_SUPPRIMER_RELATIONS_ENTRE_LES_RESSOURCES);
      TRetourPosition Retour(TableRelationsRessources);
      bool Supprimee = false;
      // Both directions are tried. The deletion stands before the || so that it runs even when the
      // first direction already gave True; with A equal to B, the second search finds nothing once
      // the row is gone.
      for (const auto& [X, Y] : {std::pair{A, B}, std::pair{B, A}})
        if (TrouverRelationRessources(X, Y)) Supprimee = SupprimerRelationRessources() || Supprimee;
      DepilerCommande();
      return Supprimee;
    }
    case CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE: {
      // The request's value carries the resource's identifier, and its parameter block just this
      // option.
      const bool SaufClasses = Lecteur.Octet() != 0;
      const uint32_t Ressource = RessourceDIdent(Valeur);
      if (Ressource != 0) SupprimerRelationsRessourcesDeRessource(Ressource, SaufClasses);
      // As the action of a walk it lets the walk go on: the request answers False.
      return false;
    }
    default:
      return false;
  }
}

void SupprimerRelationsRessourcesDeRessource(uint32_t Ressource, bool SaufClasses) {
  if (!TableRessources.Existe()) return;
  // An object holds the command here, so the early return below pops it as well.
  TCommandeEmpilee Commande(CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE);
  TRetourPosition Retour(TableRessources);
  if (!XiAllerA(TableRessources.Magasin(), Ressource)) return;
  // The walk works on the resource just made current, and has listed its relations before the
  // first one is deleted. Answering False from the action makes it continue whatever the deletion
  // gave.
  ParcourirRelationsDeRessource(
      [](void*) {
        SupprimerRelationRessources();
        return false;
      },
      nullptr, SaufClasses);
}

bool ParcourirRelationsDeRessource(TypeRoutineXi Action, void* Argument, bool SaufClasses) {
  if (!TableRelationsRessources.Existe() || TableRessources.NumeroCourant() == 0) return false;
  const uint32_t Ressource = TableRessources.NumeroCourant();
  const uint8_t Genre = TableRessources.Ligne().Genre;
  // With this option a class yields nothing at all, whereas another resource merely skips its
  // relations with classes.
  if (SaufClasses && Genre == GR_Classe) return false;
  EmpilerRelationRessourcesCourante();
  // Listed in full before the first action, so that an action may delete the relation it is called
  // on; one already gone by its turn is passed over.
  const std::vector<uint32_t> Relations = RelationsDeRessource(Ressource, Genre);
  bool Arrete = false;
  for (size_t i = 0; i < Relations.size() && !Arrete; ++i) {
    if (!XiAllerA(TableRelationsRessources.Magasin(), Relations[i])) continue;
    const TypeRelationRessources& L = RelationRessourcesCourante();
    // The kind at the other end: for class 12 and part 31, walking from the class gives the part's
    // kind and walking from the part gives the class's. For a self relation it is the resource's
    // own kind.
    const uint8_t Autre = L.Ressource1 == Ressource ? L.Genre2 : L.Genre1;
    if (SaufClasses && Autre == GR_Classe) continue;
    Arrete = Action(Argument);
  }
  DepilerRelationRessourcesCourante();
  return Arrete;
}

bool ParcourirRessourcesLiees(bool Mode, TypeRoutineXi Action, void* Argument) {
  if (!TableRessources.Existe() || TableRessources.NumeroCourant() == 0) return false;
  const uint32_t Ressource = TableRessources.NumeroCourant();
  const uint8_t Genre = TableRessources.Ligne().Genre;
  if (Genre == GR_Professeur) return false;
  std::vector<uint32_t> Atteintes;
  if (EstPartie(Genre)) {
    // A part contains nothing, so it stands for itself and comes before the parts linked to it.
    Atteintes.push_back(Ressource);
  } else if (TableRelationsRessources.Existe()) {
    EmpilerRelationRessourcesCourante();
    Atteintes = Contenues(Ressource, Genre);
    DepilerRelationRessourcesCourante();
  }
  // What the resource contains is walked first; a True from an action there also prevents the walk
  // over the links.
  bool Arrete = AppelerSurRessources(Atteintes, Action, Argument);
  // A part reaches the parts linked to it, of its class only unless Mode; a class with Mode the
  // resources linked to it.
  if (!Arrete && (EstPartie(Genre) || (Mode && Genre == GR_Classe)))
    Arrete = ParcourirPartiesLieesDe(Ressource, Action, Argument, false, EstPartie(Genre) && !Mode);
  return Arrete;
}

bool ParcourirRessourcesLieesDeGenre(uint8_t Genre, uint32_t PartitionExclue, TypeRoutineXi Action, void* Argument) {
  if (!TableRessources.Existe() || TableRessources.NumeroCourant() == 0) return false;
  const uint32_t Ressource = TableRessources.NumeroCourant();
  const uint8_t GenreCourant = TableRessources.Ligne().Genre;
  // The walk starts from a class or from a resource of the kind asked for; with another one
  // nothing is walked.
  if (GenreCourant != GR_Classe && GenreCourant != Genre) return false;
  std::vector<uint32_t> Atteintes;
  // No relation row joins two different parts, as the creation refuses it, so going from part to
  // part uses the links, and the other cases use the relations table.
  if (!EstPartie(GenreCourant) || !EstPartie(Genre)) {
    if (!TableRelationsRessources.Existe()) return false;
    EmpilerRelationRessourcesCourante();
    TypeRelationRessources& L = RelationRessourcesCourante();
    L = TypeRelationRessources{};
    L.Genre1 = GenreCourant;
    L.Ressource1 = Ressource;
    // The kind wanted is in the key and in the test, so the walk covers just that stretch of the
    // index.
    L.Genre2 = Genre;
    for (const uint32_t N : Collecter(IndexPaireRelation, [&](const TypeRelationRessources& R) {
           return R.Genre1 == GenreCourant && R.Ressource1 == Ressource && R.Genre2 == Genre;
         }))
      if (XiAllerA(TableRelationsRessources.Magasin(), N))
        Atteintes.push_back(RelationRessourcesCourante().Ressource2);
    DepilerRelationRessourcesCourante();
  } else {
    Atteintes.push_back(Ressource);
    for (const uint32_t Liee : PartiesLieesDe(Ressource)) Atteintes.push_back(Liee);
  }
  EmpilerRessourceCourante();
  // The partitions table is pushed too, because the loop moves it for each resource reached.
  EmpilerPartitionCourante();
  bool Arrete = false;
  for (size_t i = 0; i < Atteintes.size() && !Arrete; ++i) {
    if (!XiAllerA(TableRessources.Magasin(), Atteintes[i])) continue;
    // The partitions table on the resource's partition; those of the excluded one are passed by.
    if (TrouverPartitionDeRessource(Atteintes[i]) && PartitionExclue != 0 &&
        TablePartitions.NumeroCourant() == PartitionExclue)
      continue;
    Arrete = Action(Argument);
  }
  DepilerPartitionCourante();
  DepilerRessourceCourante();
  return Arrete;
}

bool NoterRessourceCourante(void* Ressources) {
  // The argument must point to a vector of record numbers. Answering False lets the walk run to
  // its end, so the vector receives every resource the walk reaches.
  static_cast<std::vector<uint32_t>*>(Ressources)->push_back(TableRessources.NumeroCourant());
  return false;
}

std::vector<uint32_t> GroupesDeRessource(uint32_t Ressource) {
  std::vector<uint32_t> Groupes;
  if (!TableRelationsRessources.Existe() || !RessourceExiste(Ressource)) return Groupes;
  EmpilerRelationRessourcesCourante();
  // A group that has its self relation gets itself in the answer, as the walk does not set that
  // relation aside.
  for (const uint32_t N : RelationsDesGroupes(GenreDeRessource(Ressource), Ressource))
    if (XiAllerA(TableRelationsRessources.Magasin(), N))
      Groupes.push_back(RelationRessourcesCourante().Ressource1);
  DepilerRelationRessourcesCourante();
  return Groupes;
}

int32_t NombreRessourcesLiees() {
  // A set, so that a resource reached by more than one path counts once.
  std::set<uint32_t> Distinctes;
  ParcourirRessourcesLiees(
      false,
      [](void* Argument) {
        static_cast<std::set<uint32_t>*>(Argument)->insert(TableRessources.NumeroCourant());
        return false;
      },
      &Distinctes);
  return static_cast<int32_t>(Distinctes.size());
}

bool ParcourirRessourcesParentes(uint8_t Genre, TypeRoutineXi Action, void* Argument) {
  if (!TableRelationsRessources.Existe() || !TableRessources.Existe() || TableRessources.NumeroCourant() == 0)
    return false;
  const uint32_t Ressource = TableRessources.NumeroCourant();
  const uint8_t GenreCourant = TableRessources.Ligne().Genre;
  EmpilerRelationRessourcesCourante();
  TypeRelationRessources& L = RelationRessourcesCourante();
  L = TypeRelationRessources{};
  L.Genre2 = GenreCourant;
  L.Ressource2 = Ressource;
  L.Genre1 = Genre;
  std::vector<uint32_t> Parentes;
  for (const uint32_t N : Collecter(IndexPaireInverseRelation, [&](const TypeRelationRessources& R) {
         return R.Genre2 == GenreCourant && R.Ressource2 == Ressource && R.Genre1 == Genre;
       }))
    if (XiAllerA(TableRelationsRessources.Magasin(), N))
      Parentes.push_back(RelationRessourcesCourante().Ressource1);
  // The relations' position is back before the actions run, so an action finds that table where
  // the caller left it and not on the relation that led to the parent.
  DepilerRelationRessourcesCourante();
  return AppelerSurRessources(Parentes, Action, Argument);
}

bool ParcourirGroupesDe(uint8_t Genre, uint32_t Ressource, TypeRoutineXi Action, void* Argument) {
  if (Genre != GR_Classe && !EstPartie(Genre)) return false;
  if (!TableRelationsRessources.Existe() || !TableRessources.Existe()) return false;
  EmpilerRelationRessourcesCourante();
  EmpilerRessourceCourante();
  // Unlike ParcourirRessourcesParentes, this walk keeps the relation current during the action,
  // with the resources table on its group, so both tables can be read there.
  const std::vector<uint32_t> Relations = RelationsDesGroupes(Genre, Ressource);
  bool Arrete = false;
  for (size_t i = 0; i < Relations.size() && !Arrete; ++i)
    if (XiAllerA(TableRelationsRessources.Magasin(), Relations[i]) &&
        XiAllerA(TableRessources.Magasin(), RelationRessourcesCourante().Ressource1))
      Arrete = Action(Argument);
  DepilerRessourceCourante();
  DepilerRelationRessourcesCourante();
  return Arrete;
}

bool ParcourirRelationsRessourceCourante(TypeRoutineXi Action, void* Argument) {
  if (TableRessources.NumeroCourant() == 0) return false;
  return ParcourirGroupesDe(TableRessources.Ligne().Genre, TableRessources.NumeroCourant(), Action, Argument);
}

bool ParcourirGroupesDeParPiles(uint8_t Genre, uint32_t Ressource, TypeRoutineXi Action, void* Argument) {
  if (Genre != GR_Classe && !EstPartie(Genre)) return false;
  if (!TableRelationsRessources.Existe() || !TableRessources.Existe()) return false;
  void* Relations = TableRelationsRessources.Magasin();
  void* Ressources = TableRessources.Magasin();
  // The same walk as ParcourirGroupesDe, but the two stores are pushed directly instead of through
  // their units' routines; they are popped in the reverse order.
  XiEmpiler(Relations);
  XiEmpiler(Ressources);
  const std::vector<uint32_t> Lignes = RelationsDesGroupes(Genre, Ressource);
  bool Arrete = false;
  for (size_t i = 0; i < Lignes.size() && !Arrete; ++i)
    if (XiAllerA(Relations, Lignes[i]) && XiAllerA(Ressources, RelationRessourcesCourante().Ressource1))
      Arrete = Action(Argument);
  XiDepiler(Ressources);
  XiDepiler(Relations);
  return Arrete;
}

bool ParcourirComposantesDeGroupe(uint32_t Groupe, TypeRoutineXi Action, void* Argument) {
  if (!TableRelationsRessources.Existe() || !TableRessources.Existe()) return false;
  EmpilerRelationRessourcesCourante();
  TypeRelationRessources& L = RelationRessourcesCourante();
  L = TypeRelationRessources{};
  L.Genre1 = GR_Groupe;
  L.Ressource1 = Groupe;
  std::vector<uint32_t> Composantes;
  // The key leaves Genre2 at 0, so the walk also meets the group's self relation; the test on the
  // kind drops it, which Contenues avoids by its starting point.
  for (const uint32_t N : Collecter(IndexPaireRelation, [&](const TypeRelationRessources& R) {
         return R.Genre1 == GR_Groupe && R.Ressource1 == Groupe;
       }))
    if (XiAllerA(TableRelationsRessources.Magasin(), N) && RelationRessourcesCourante().Genre2 != GR_Groupe)
      Composantes.push_back(RelationRessourcesCourante().Ressource2);
  DepilerRelationRessourcesCourante();
  return AppelerSurRessources(Composantes, Action, Argument);
}

uint32_t GroupeDeSalle(uint32_t Salle) {
  if (!TableRelationsRessources.Existe() || GenreDeRessource(Salle) != GR_Salle || !RessourceExiste(Salle)) return 0;
  EmpilerRelationRessourcesCourante();
  TypeRelationRessources& L = RelationRessourcesCourante();
  L = TypeRelationRessources{};
  L.Genre2 = GR_Salle;
  L.Ressource2 = Salle;
  L.Genre1 = GR_Salle;
  uint32_t Groupe = 0;
  for (const uint32_t N : Collecter(IndexPaireInverseRelation, [&](const TypeRelationRessources& R) {
         return R.Genre2 == GR_Salle && R.Ressource2 == Salle && R.Genre1 == GR_Salle;
       })) {
    // The room's own relation is passed over and the first other one gives the group; PaireAdmise
    // refuses a second, so there is no need to look further. A room group asked about itself
    // answers 0.
    if (XiAllerA(TableRelationsRessources.Magasin(), N) && RelationRessourcesCourante().Ressource1 != Salle) {
      Groupe = RelationRessourcesCourante().Ressource1;
      break;
    }
  }
  DepilerRelationRessourcesCourante();
  return Groupe;
}

uint32_t GroupeDeSalleCourante() {
  return GroupeDeSalle(TableRessources.NumeroCourant());
}

uint32_t ClasseDeRessourceCourante() {
  if (!TableRessources.Existe() || TableRessources.NumeroCourant() == 0) return 0;
  const TypeRessource& R = TableRessources.Ligne();
  if (R.Genre == GR_Classe) return TableRessources.NumeroCourant();
  if (!EstPartie(R.Genre)) return 0;
  EmpilerPartitionCourante();
  // A part reaches its class through its partition, and gives 0 when that partition is not found.
  // R stays valid meanwhile, as the resources table does not move.
  const uint32_t Classe = TrouverPartition(R.IdentPartition) ? TablePartitions.Ligne().Classe : 0;
  DepilerPartitionCourante();
  return Classe;
}

uint32_t RessourceDeRattachementDe(uint32_t Ressource) {
  if (!RessourceExiste(Ressource)) return 0;
  EmpilerRessourceCourante();
  XiAllerA(TableRessources.Magasin(), Ressource);
  const uint8_t Genre = TableRessources.Ligne().Genre;
  // The resource itself is the answer unless something holds it: a part of class 12 gives 12, a
  // room in room group 38 gives 38, and a teacher, or a room in no group, gives its own number.
  uint32_t Rattachement = Ressource;
  if (EstPartie(Genre)) {
    if (const uint32_t Classe = ClasseDeRessourceCourante(); Classe != 0) Rattachement = Classe;
  } else if (Genre == GR_Salle) {
    if (const uint32_t Groupe = GroupeDeSalle(Ressource); Groupe != 0) Rattachement = Groupe;
  }
  DepilerRessourceCourante();
  return Rattachement;
}

uint32_t RessourceDeRattachement() {
  return RessourceDeRattachementDe(TableRessources.NumeroCourant());
}

bool TrouverRessourceDeRattachement() {
  const uint32_t Rattachement = RessourceDeRattachement();
  // Moves the resources table and does not put it back; with no current resource the answer is 0
  // and the table stays where it is.
  return Rattachement != 0 && XiAllerA(TableRessources.Magasin(), Rattachement);
}

void LibererRessourcesAMettreAJour() {
  GAMettreAJour.Liberer();
}
void ReinitialiserRessourcesAMettreAJour() {
  // Keeps the allocated memory for the next numbers, where LibererRessourcesAMettreAJour gives it
  // back.
  GAMettreAJour.Vider();
}
void AjouterRessourceCourante() {
  AjouterRessourceAMettreAJour(TableRessources.NumeroCourant());
}
void AjouterRessourceAMettreAJour(uint32_t Ressource) {
  // Record number 0 means no current resource, so AjouterRessourceCourante may be called without a
  // check.
  if (Ressource != 0) AjouterNumero(Ressource);
}
void AjouterRessourceEtGroupe() {
  AjouterRessourceCourante();
  if (TableRessources.NumeroCourant() != 0 && TableRessources.Ligne().Genre == GR_Salle)
    if (const uint32_t Groupe = GroupeDeSalleCourante(); Groupe != 0) AjouterNumero(Groupe);
}
void RetirerRessourceCourante() {
  GAMettreAJour.Retirer(TableRessources.NumeroCourant());
}
const std::vector<uint32_t>& RessourcesAMettreAJour() {
  return GAMettreAJour.Numeros();
}

TypeMettreAJourRessource DefinirMiseAJourRessource(TypeMettreAJourRessource Routine) {
  // Gives back the routine it replaces, so that a caller can restore it later.
  return std::exchange(GMiseAJour, Routine);
}

int32_t MettreAJourRessourcesEnAttente() {
  // While a command is open nothing is drained and the numbers go on waiting, so a resource noted
  // several times during one command is recomputed once at the next drain.
  if (!GMiseAJour || GAMettreAJour.Vide() || ProfondeurCommandes() > 0) return 0;
  if (!TableRessources.Existe()) {
    // Without a resources table the numbers lead to no record, so they are dropped.
    GAMettreAJour.Vider();
    return 0;
  }
  TRetourPosition Retour(TableRessources);
  int32_t Nombre = 0;
  // The set is taken whole before the routine runs: a routine that failed to take its resource out
  // would otherwise be run on it for ever. One the routine queues again waits for the next drain.
  const std::vector<uint32_t> Lot = GAMettreAJour.Prendre();
  for (const uint32_t Ressource : Lot) {
    // A resource deleted since it was noted is passed over and not counted.
    if (!XiAllerA(TableRessources.Magasin(), Ressource)) continue;
    // The routine takes no argument: it works on the current resource, which is why the table is
    // positioned before each call and put back at the end.
    GMiseAJour();
    ++Nombre;
  }
  return Nombre;
}

void InscrireRelationsRessources() {
  TableRelationsRessources.Inscrire(".RLR", GTamponRelationsRessources, TailleLigneRelationRessources,
                                    ConvertirLectureRelationsRessources, ConvertirEcritureRelationsRessources,
                                    CompleterRelationsRessourcesApresLecture,
                                    TrouverRelationRessourcesParLigne, AnciennesRelationsRessources);
}

void InitialiserUniteRelationsRessources() {
  TracerModule("Initialisation du module RelationsRessources.");
  TableRelationsRessources.Demarrer();
  // From here on the resources unit notes through this set; the former routine is kept so that
  // finalisation can give it back.
  GAjoutAvant = DefinirAjoutRessourceAMettreAJour(AjouterRessourceCourante);
}

void FinaliserUniteRelationsRessources() {
  TracerModule("Finalisation du module RelationsRessources.");
  // The former routine returns before the set is released, so that no resource is noted through
  // this unit once its memory is gone.
  DefinirAjoutRessourceAMettreAJour(GAjoutAvant);
  GAjoutAvant = nullptr;
  LibererRessourcesAMettreAJour();
  TableRelationsRessources.Arreter();
}
