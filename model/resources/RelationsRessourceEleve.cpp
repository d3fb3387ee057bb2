/*
 * Keeps the table of which student sits in which class or part, and keeps the figures and links
 * that depend on it in step. Rows hold record numbers in memory and identifiers in the file, and
 * the two converters translate between them. The table has one current record, which serves both
 * as the row being read and as the key being searched, so code that searches first saves the
 * position and puts it back afterwards. Creating or deleting a membership rewrites the resource's
 * headcount, then that of the groups holding it; a deletion also revisits the links between parts.
 * The walks collect record numbers first and then visit them one by one, so an action may delete
 * rows on the way.
 */
#include "model/resources/RelationsRessourceEleve.h"

#include <algorithm>

#include "model/resources/Eleves.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Ressources.h"
#include "model/resources/ParcoursRessources.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/RelationsRessources.h"
#include "runtime/Octets.h"
#include "runtime/Unites.h"

constinit TTableUnite<TypeRelationRessourceEleve> TableRelationsRessourceEleve(CT_RRE);

namespace {

uint8_t GTamponRelationsRessourceEleve[TailleLigneRelationRessourceEleve];

// The returned record is also the search key: CreerTableRelationsRessourceEleve registers the
// addresses of its fields as key parts. Filling it for a search therefore destroys the content of
// the current row, and a caller that still needs that row must copy it or push the position first.
TypeRelationRessourceEleve& RelationRessourceEleveCourante() {
  return TableRelationsRessourceEleve.Ligne();
}

// Both identifiers are resolved before the record is touched, so a refused row leaves it as it
// was. A deletion has nothing to convert.
bool ConvertirLectureRelationsRessourceEleve(const uint8_t* Tampon, void*, uint32_t Ident,
                                             int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  const uint32_t Ressource = RessourceDIdent(LireLE<uint32_t>(Tampon + DecalageAppartenanceRessource));
  const uint8_t Genre = GenreDeRessource(Ressource);
  const uint32_t Eleve = ChercherEleve(LireLE<uint32_t>(Tampon + DecalageAppartenanceEleve));
  if (Ressource == 0 || Eleve == 0 || (Genre != GR_Classe && !EstPartie(Genre))) return false;
  TypeRelationRessourceEleve& M = RelationRessourceEleveCourante();
  M = TypeRelationRessourceEleve{};
  M.Ident = static_cast<int32_t>(Ident);
  M.Genre = Genre;  // the resource's, whatever the file says
  M.Ressource = Ressource;
  M.Eleve = Eleve;
  return true;
}

// Turns record numbers back into the identifiers the file holds, since record numbers have no
// meaning outside the loaded tables. The record also takes the slot identifier here, which later
// calls to Modifier or Supprimer need.
bool ConvertirEcritureRelationsRessourceEleve(void*, uint8_t* Tampon, uint32_t Ident, int32_t Operation) {
  if (Operation == OperationSuppression) return true;
  TypeRelationRessourceEleve& M = RelationRessourceEleveCourante();
  Tampon[DecalageAppartenanceGenre] = M.Genre;
  EcrireLE<int32_t>(Tampon + DecalageAppartenanceRessource, IdentRessource(M.Ressource));
  EcrireLE<int32_t>(Tampon + DecalageAppartenanceEleve, static_cast<int32_t>(LigneEleve(M.Eleve)));
  M.Ident = static_cast<int32_t>(Ident);
  return true;
}

bool CompleterRelationsRessourceEleveApresLecture() {
  return CompleterTableApresLecture(CreerRelationsRessourceEleveParDefaut);
}

// The memberships of (Genre, Ressource), by index 2.
std::vector<uint32_t> AppartenancesDeRessource(uint8_t Genre, uint32_t Ressource) {
  // The key is left with Eleve at 0, which sorts before any student record: for class record 15
  // the key (2, 15, 0) comes ahead of its memberships. The predicate then keeps to that resource.
  // The current row is overwritten, so callers push it first.
  TypeRelationRessourceEleve& M = RelationRessourceEleveCourante();
  M = TypeRelationRessourceEleve{};
  M.Genre = Genre;
  M.Ressource = Ressource;
  return TableRelationsRessourceEleve.Collecter(IndexRessourceEleve, [&](const TypeRelationRessourceEleve& R) {
    return R.Genre == Genre && R.Ressource == Ressource;
  });
}
// The memberships of student Eleve, by index 3; of one kind only unless Genre is 0.
std::vector<uint32_t> AppartenancesDeEleve(uint32_t Eleve, uint8_t Genre) {
  // With Genre 0 the key (Eleve, 0, 0) sorts before kinds 2, 3 and 4, so a single search covers
  // every kind of membership the student has.
  TypeRelationRessourceEleve& M = RelationRessourceEleveCourante();
  M = TypeRelationRessourceEleve{};
  M.Eleve = Eleve;
  M.Genre = Genre;
  return TableRelationsRessourceEleve.Collecter(IndexEleveRessource, [&](const TypeRelationRessourceEleve& R) {
    return R.Eleve == Eleve && (Genre == 0 || R.Genre == Genre);
  });
}

// Action on each membership of Numeros still there, the other end positioned in Table (whose position
// is saved), until one answers True. Garder (may be null) filters the memberships.
template <class F>
bool VisiterRelationsEleves(const std::vector<uint32_t>& Numeros, TTableUniteBase& Autre, bool VersEleve,
                            TypeRoutineXi Action, void* Argument, F&& Garder) {
  bool Arrete = false;
  // Only the other table's position is saved here; the caller has already pushed the membership
  // table, because collecting Numeros disturbed it too.
  Autre.Empiler();
  for (size_t i = 0; i < Numeros.size() && !Arrete; ++i) {
    // Both tables are positioned afresh on each turn, so it does not matter where the previous
    // action left them. A membership deleted meanwhile can no longer be reached and is passed
    // over.
    if (!XiAllerA(TableRelationsRessourceEleve.Magasin(), Numeros[i]) ||
        !Garder(RelationRessourceEleveCourante()))
      continue;
    if (!XiAllerA(Autre.Magasin(), VersEleve ? RelationRessourceEleveCourante().Eleve
                                             : RelationRessourceEleveCourante().Ressource))
      continue;
    Arrete = Action(Argument);
  }
  Autre.Depiler();
  return Arrete;
}
// The filter for walks that want each membership; the template calls its filter without testing
// it, so something callable has to be given.
bool Tous(const TypeRelationRessourceEleve&) {
  return true;
}

bool ParcourirAppartenancesDeEleve(uint32_t Eleve, uint8_t Genre, TypeRoutineXi Action, void* Argument) {
  if (!TableRelationsRessourceEleve.Existe() || Eleve == 0) return false;
  // The push comes before the collection, which writes its search key over the current row.
  EmpilerRelationRessourceEleveCourante();
  const std::vector<uint32_t> Numeros = AppartenancesDeEleve(Eleve, Genre);
  const bool Arrete = VisiterRelationsEleves(Numeros, TableRessources, false, Action, Argument, Tous);
  DepilerRelationRessourceEleveCourante();
  return Arrete;
}

// The resource record's EffectifCalcule := Effectif, the row written through, then the headcounts of
// the groups it belongs to; the position kept.
void FixerEffectifCalcule(uint32_t Ressource, int32_t Effectif) {
  EmpilerRessourceCourante();
  if (XiAllerA(TableRessources.Magasin(), Ressource)) {
    // A negative count is stored as 0.
    TableRessources.Ligne().EffectifCalcule = std::max(Effectif, 0);
    TableRessources.Modifier(static_cast<uint32_t>(TableRessources.Ligne().Ident));
  }
  // The new headcount is written and the position restored before the groups are summed again, so
  // that their totals are taken after the change.
  DepilerRessourceCourante();
  RecalculerEffectifsGroupesDe(Ressource);
}

// What the switches of the general parameters ask of the memberships and the links.
class TCascadesEleves final : public ICascadesParametresGeneraux {
 public:
  void RecalculerEffectifsGroupes() override {
    // The groups are noted first because RecalculerEffectifGroupe moves and rewrites the very
    // table this walk runs on.
    std::vector<uint32_t> Groupes;
    ParcourirRessources(
        [](void* A) {
          if (TableRessources.Ligne().Genre == GR_Groupe) NoterRessourceCourante(A);
          return false;
        },
        &Groupes);
    TRetourPosition Retour(TableRessources);
    for (const uint32_t G : Groupes)
      if (XiAllerA(TableRessources.Magasin(), G)) RecalculerEffectifGroupe();
  }
  // The filter LienEntreClassesDifferentes picks the links and SupprimerLienCourant is applied to
  // those it keeps; without a link table there is nothing to do.
  void SupprimerLiensPartiesEntreClasses() override {
    if (TableLiensPartie.Existe())
      XiParcourir(TableLiensPartie.Magasin(), 0, SupprimerLienCourant, nullptr, LienEntreClassesDifferentes, nullptr,
                  true);
  }
};
TCascadesEleves GCascades;
// The handler registered before this one, kept so that the finalisation can put it back.
ICascadesParametresGeneraux* GCascadesAvant = nullptr;

// B must be sorted for the binary search; A may be in any order. Sauf is ignored as a common
// student: with A = {4, 7} and B = {7, 9}, the answer is False when Sauf is 7 and True when Sauf
// is 4.
bool Partagent(const std::vector<uint32_t>& A, const std::vector<uint32_t>& B, uint32_t Sauf) {
  for (const uint32_t E : A)
    if (E != Sauf && std::binary_search(B.begin(), B.end(), E)) return true;
  return false;
}

}  // namespace

void LibererTableRelationsRessourceEleve() {
  TableRelationsRessourceEleve.Liberer();
}

void CreerTableRelationsRessourceEleve() {
  // The 4 is the number of indexes defined below; when the table is not created, none may be
  // defined.
  if (!TableRelationsRessourceEleve.Creer(4)) return;
  void* T = TableRelationsRessourceEleve.Magasin();
  TypeRelationRessourceEleve& M = RelationRessourceEleveCourante();
  TableRelationsRessourceEleve.DefinirIndex(IndexIdentAppartenance, false, offsetof(TypeRelationRessourceEleve, Ident),
                                            4, ComparerEntier);
  // Unique over the whole triple, so one student cannot be entered twice in the same resource. The
  // order of the parts also lets the students of one resource be read as a single run.
  XiDefinirIndex(T, IndexRessourceEleve, 3, true);
  XiDefinirPartieCle(T, IndexRessourceEleve, 1, &M.Genre, 1, ComparerOctet);
  XiDefinirPartieCle(T, IndexRessourceEleve, 2, &M.Ressource, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexRessourceEleve, 3, &M.Eleve, 4, ComparerCardinal);
  // Genre comes right after Eleve so that a student's memberships of one kind lie side by side,
  // which AppartenancesDeEleve relies on.
  XiDefinirIndex(T, IndexEleveRessource, 3, false);
  XiDefinirPartieCle(T, IndexEleveRessource, 1, &M.Eleve, 4, ComparerCardinal);
  XiDefinirPartieCle(T, IndexEleveRessource, 2, &M.Genre, 1, ComparerOctet);
  XiDefinirPartieCle(T, IndexEleveRessource, 3, &M.Ressource, 4, ComparerCardinal);
  XiDefinirIndex(T, IndexGenreEleve, 2, false);
  XiDefinirPartieCle(T, IndexGenreEleve, 1, &M.Genre, 1, ComparerOctet);
  XiDefinirPartieCle(T, IndexGenreEleve, 2, &M.Eleve, 4, ComparerCardinal);
}

void EmpilerRelationRessourceEleveCourante() {
  TableRelationsRessourceEleve.Empiler();
}
void DepilerRelationRessourceEleveCourante() {
  TableRelationsRessourceEleve.Depiler();
}

bool TrouverRelationRessourceEleve(uint32_t Ident) {
  return TableRelationsRessourceEleve.TrouverIdent(IndexIdentAppartenance, offsetof(TypeRelationRessourceEleve, Ident),
                                                   Ident);
}

// A missing table or resource gives an empty list, the same answer as a resource without students.
std::vector<uint32_t> ElevesDeRessource(uint32_t Ressource) {
  std::vector<uint32_t> Eleves;
  if (!TableRelationsRessourceEleve.Existe() || !RessourceExiste(Ressource)) return Eleves;
  const uint8_t Genre = GenreDeRessource(Ressource);
  EmpilerRelationRessourceEleveCourante();
  for (const uint32_t N : AppartenancesDeRessource(Genre, Ressource))
    if (XiAllerA(TableRelationsRessourceEleve.Magasin(), N))
      Eleves.push_back(RelationRessourceEleveCourante().Eleve);
  DepilerRelationRessourceEleveCourante();
  // Partagent runs a binary search on this list, so the order is part of the contract.
  std::sort(Eleves.begin(), Eleves.end());
  return Eleves;
}

bool CreerRelationRessourceEleve(uint32_t Ressource, uint32_t Eleve) {
  if (!TableRelationsRessourceEleve.Existe() || !RessourceExiste(Ressource) || !EleveExiste(Eleve)) return false;
  const uint8_t Genre = GenreDeRessource(Ressource);
  // The load refuses any other kind: such a membership would be lost at the next opening.
  if (Genre != GR_Classe && !EstPartie(Genre)) return false;
  // The position is not saved here: the caller's current membership is replaced by the new one.
  TypeRelationRessourceEleve& M = RelationRessourceEleveCourante();
  M = TypeRelationRessourceEleve{};
  M.Genre = Genre;
  M.Ressource = Ressource;
  M.Eleve = Eleve;
  const bool Succes = TableRelationsRessourceEleve.Inserer();
  if (Succes) {
    EmpilerRelationRessourceEleveCourante();
    // The rows are counted again instead of adding one to the stored figure, so a figure that had
    // drifted is put right. The count overwrites the current record, hence the push and pop around
    // it.
    const int32_t Effectif = static_cast<int32_t>(AppartenancesDeRessource(Genre, Ressource).size());
    DepilerRelationRessourceEleveCourante();
    FixerEffectifCalcule(Ressource, Effectif);
  }
  return Succes;
}

bool SupprimerRelationRessourceEleveCourante(uint8_t Inutilise, uint8_t SupprimerLiens) {
  if (TableRelationsRessourceEleve.NumeroCourant() == 0) return false;
  // A copy, not a reference: the nested deletions and the collections below reuse the current
  // record.
  const TypeRelationRessourceEleve M = RelationRessourceEleveCourante();
  EmpilerCommande(CM_SUPPRIMER_RELATIONRESSOURCEELEVE);
  EmpilerRelationRessourceEleveCourante();
  if (M.Genre == GR_Classe) {
    // Leaving a class leaves its parts first.
    for (const uint8_t Genre : {GR_Partie, GR_Partie2})
      for (const uint32_t N : AppartenancesDeEleve(M.Eleve, Genre)) {
        if (!XiAllerA(TableRelationsRessourceEleve.Magasin(), N)) continue;
        // Parts attached to another class are kept. The nested call deals with a part and so takes
        // the other branch, which keeps the recursion to one level.
        if (RessourceDeRattachementDe(RelationRessourceEleveCourante().Ressource) == M.Ressource)
          SupprimerRelationRessourceEleveCourante(Inutilise, SupprimerLiens);
      }
  } else if (EstPartie(M.Genre)) {
    const uint32_t A = M.Ressource;
    // The membership is still in the table at this point, so the departing student is in the list
    // and has to be discounted through Sauf. If student 7 leaves A = {4, 7} and B holds {7, 9},
    // nobody is shared any more and the link is handled; if B holds {4, 9}, student 4 still
    // justifies it.
    const std::vector<uint32_t> ElevesA = ElevesDeRessource(A);
    const auto SansEleveCommun = [&](uint32_t B) { return !Partagent(ElevesA, ElevesDeRessource(B), M.Eleve); };
    for (const uint32_t B : PartiesLieesDe(A)) {
      if (!SansEleveCommun(B)) continue;
      uint8_t Obligatoire = 0;
      if (SupprimerLiens == 0)
        ModifierObligatoireLienPartie(A, B, 0);
      else if (LienPartieExiste(A, B, Obligatoire) && Obligatoire == 1)
        SupprimerLienPartie(A, B, true);
    }
    // The linked parts are read again, since the first pass may have removed some. This pass runs
    // whatever SupprimerLiens says, so a link to another class that was just made optional is
    // deleted all the same.
    const uint32_t Classe = RessourceDeRattachementDe(A);
    for (const uint32_t B : PartiesLieesDe(A))
      if (RessourceDeRattachementDe(B) != Classe && SansEleveCommun(B)) SupprimerLienPartie(A, B, true);
  }
  // The row is deleted only further down, so it is still counted and must be subtracted: 25 rows
  // give 24. This has to come before the pop, as collecting overwrites the current row.
  const int32_t Effectif = static_cast<int32_t>(AppartenancesDeRessource(M.Genre, M.Ressource).size()) - 1;
  DepilerRelationRessourceEleveCourante();
  FixerEffectifCalcule(M.Ressource, Effectif);
  bool Succes = false;
  // The work above moved through several tables, so the row is deleted only if the restored
  // position still carries the identifier noted at the start; otherwise the answer is False.
  if (TableRelationsRessourceEleve.NumeroCourant() != 0 && RelationRessourceEleveCourante().Ident == M.Ident)
    Succes = TableRelationsRessourceEleve.Supprimer(static_cast<uint32_t>(M.Ident));
  DepilerCommande();
  return Succes;
}

void RecalculerEffectifGroupe() {
  // The group's number is noted because the walk over its members moves the resources table, which
  // must come back to the group before the total is written.
  const uint32_t Groupe = TableRessources.NumeroCourant();
  if (Groupe == 0 || TableRessources.Ligne().Genre != GR_Groupe) return;
  int32_t Somme = 0;
  ParcourirComposantesDeGroupe(
      Groupe,
      [](void* A) {
        *static_cast<int32_t*>(A) += EffectifRessourceCourante();
        return false;
      },
      &Somme);
  // An unchanged total is not written again. Members of 24 and 12 give 36, and the row is modified
  // only if it held another figure.
  if (!XiAllerA(TableRessources.Magasin(), Groupe) || TableRessources.Ligne().EffectifCalcule == Somme) return;
  TableRessources.Ligne().EffectifCalcule = Somme;
  TableRessources.Modifier(static_cast<uint32_t>(TableRessources.Ligne().Ident));
}

void RecalculerEffectifsGroupesDe(uint32_t Ressource) {
  const std::vector<uint32_t> Groupes = GroupesDeRessource(Ressource);
  if (Groupes.empty()) return;
  TRetourPosition Retour(TableRessources);
  for (const uint32_t G : Groupes)
    if (XiAllerA(TableRessources.Magasin(), G)) RecalculerEffectifGroupe();
}

uint32_t AppartenanceDe(uint8_t Genre, uint32_t Ressource, uint32_t Eleve) {
  if (!TableRelationsRessourceEleve.Existe()) return 0;
  TRetourPosition Retour(TableRelationsRessourceEleve);
  TypeRelationRessourceEleve& M = RelationRessourceEleveCourante();
  M = TypeRelationRessourceEleve{};
  M.Genre = Genre;
  M.Ressource = Ressource;
  M.Eleve = Eleve;
  XiChercher(TableRelationsRessourceEleve.Magasin(), IndexRessourceEleve);
  // The record number is read while the table still stands on the found row; Retour puts the old
  // position back only after the value is computed. Only a match on all three key parts counts.
  return XiResultat == XiCleEgale ? TableRelationsRessourceEleve.NumeroCourant() : 0;
}

bool SupprimerAppartenancesDeEleve(uint32_t Eleve, uint8_t Genre, uint8_t Inutilise) {
  if (!TableRelationsRessourceEleve.Existe() || Eleve == 0) return false;
  TRetourPosition Retour(TableRelationsRessourceEleve);
  bool Supprimee = false;
  // Again until none is left: leaving a class also leaves its parts, which the list may still hold.
  for (bool Encore = true; Encore;) {
    Encore = false;
    // Take a class membership 10 with part memberships 11 and 12, and Genre 0: deleting 10 also
    // deletes 11 and 12, which are then skipped, and the second pass finds nothing. The loop ends
    // on a pass that deletes nothing, so a row that refuses deletion cannot keep it going.
    for (const uint32_t N : AppartenancesDeEleve(Eleve, Genre)) {
      if (!XiAllerA(TableRelationsRessourceEleve.Magasin(), N)) continue;
      if (SupprimerRelationRessourceEleveCourante(Inutilise, 0)) Supprimee = Encore = true;
    }
  }
  return Supprimee;
}

void CreerRelationsRessourceEleveParDefaut() {
  EmpilerCommande(CM_CREER_RELATIONSRESSOURCEELEVE_PAR_DEFAUT);
  DepilerCommande();
}

bool EleveAdmissibleDansRessource(uint32_t Eleve, uint32_t X, std::vector<uint32_t>& Conflits) {
  const uint8_t GenreX = GenreDeRessource(X);
  // Any other kind, GR_Partie2 included, is admitted without a check and adds nothing to Conflits.
  if (GenreX != GR_Classe && GenreX != GR_Partie) return true;
  std::vector<uint32_t> S;
  // Only the student's classes and GR_Partie parts are weighed against X; memberships in
  // GR_Partie2 parts are not gathered.
  ParcourirClassesDeEleve(Eleve, NoterRessourceCourante, &S);
  ParcourirPartiesDeEleve(Eleve, NoterRessourceCourante, &S);
  std::sort(S.begin(), S.end());
  const uint32_t RattachementX = RessourceDeRattachementDe(X);
  for (const uint32_t R : S) {
    if (R == X) continue;
    bool a;
    // Under the same attachment, the check concerns two parts only, and only when the attachment
    // resource has LiensSelonEleves set. If either side is the class itself, the pair is passed
    // over.
    if (RessourceDeRattachementDe(R) == RattachementX) {
      EmpilerRessourceCourante();
      a = XiAllerA(TableRessources.Magasin(), RattachementX) && TableRessources.Ligne().LiensSelonEleves != 0;
      DepilerRessourceCourante();
      a = a && GenreDeRessource(X) != GR_Classe && GenreDeRessource(R) != GR_Classe;
    } else {
      // Without base parameters, resources of other classes are not checked.
      a = ParametresBase && ParametresBase->LienSelonAutresClasses();
    }
    if (!a) continue;
    // The resource is noted before it is tested, so after a refusal the list ends with the one
    // that caused it. The list is added to and not emptied, so the caller should pass an empty
    // one.
    Conflits.push_back(R);
    if (RessourcesDansUnGroupeCommun(X, R) || !RessourcesCompatibles(R, X)) return false;
  }
  return true;
}

bool AjouterEleveARessource(uint32_t Eleve, uint32_t X) {
  EmpilerCommande(CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES);
  EmpilerEleveCourant();
  std::vector<uint32_t> Conflits;
  bool Succes = false;
  // The links are made only once the membership exists, and a failed insertion leaves none behind.
  // The answer speaks of the membership alone.
  if (EleveAdmissibleDansRessource(Eleve, X, Conflits)) {
    Succes = CreerRelationRessourceEleve(X, Eleve);
    if (Succes)
      for (const uint32_t R : Conflits) CreerLienPartie(X, R, 1);
  }
  DepilerEleveCourant();
  DepilerCommande();
  return Succes;
}

bool ParcourirElevesDeRessource(uint8_t Genre, uint32_t Ressource, TypeRoutineXi Action, void* Argument) {
  // Kinds other than class or part are turned away before the position is touched.
  if (!TableRelationsRessourceEleve.Existe() || (Genre != GR_Classe && !EstPartie(Genre))) return false;
  EmpilerRelationRessourceEleveCourante();
  const std::vector<uint32_t> Numeros = AppartenancesDeRessource(Genre, Ressource);
  const bool Arrete = VisiterRelationsEleves(Numeros, TableEleves, true, Action, Argument, Tous);
  DepilerRelationRessourceEleveCourante();
  return Arrete;
}
bool ParcourirElevesDeRessourceCourante(uint8_t Genre, TypeRoutineXi Action, void* Argument) {
  return ParcourirElevesDeRessource(Genre, TableRessources.NumeroCourant(), Action, Argument);
}
bool ParcourirElevesDeClasse(uint32_t Ressource, TypeRoutineXi Action, void* Argument) {
  return ParcourirElevesDeRessource(GR_Classe, Ressource, Action, Argument);
}
bool ParcourirElevesDeClasseCourante(TypeRoutineXi Action, void* Argument) {
  return ParcourirElevesDeClasse(TableRessources.NumeroCourant(), Action, Argument);
}
// Counts the memberships whose student can be reached, not the stored EffectifCalcule.
int32_t NombreElevesDeClasseCourante() {
  int32_t Nombre = 0;
  ParcourirElevesDeClasseCourante(
      [](void* Argument) {
        ++*static_cast<int32_t*>(Argument);
        return false;
      },
      &Nombre);
  return Nombre;
}

bool ParcourirRessourcesDeEleve(uint32_t Eleve, TypeRoutineXi Action, void* Argument) {
  return ParcourirAppartenancesDeEleve(Eleve, 0, Action, Argument);
}
bool ParcourirRessourcesDeEleveCourant(TypeRoutineXi Action, void* Argument) {
  return ParcourirRessourcesDeEleve(TableEleves.NumeroCourant(), Action, Argument);
}
bool ParcourirClassesDeEleve(uint32_t Eleve, TypeRoutineXi Action, void* Argument) {
  return ParcourirAppartenancesDeEleve(Eleve, GR_Classe, Action, Argument);
}
bool ParcourirClassesDeEleveCourant(TypeRoutineXi Action, void* Argument) {
  return ParcourirClassesDeEleve(TableEleves.NumeroCourant(), Action, Argument);
}
// Covers GR_Partie only; GR_Partie2 parts are reached through ParcourirRessourcesDeEleve or, for
// one class, ParcourirPartiesDeClasseDeEleve.
bool ParcourirPartiesDeEleve(uint32_t Eleve, TypeRoutineXi Action, void* Argument) {
  return ParcourirAppartenancesDeEleve(Eleve, GR_Partie, Action, Argument);
}
bool ParcourirPartiesDeEleveCourant(TypeRoutineXi Action, void* Argument) {
  return ParcourirPartiesDeEleve(TableEleves.NumeroCourant(), Action, Argument);
}

bool ParcourirPartiesDeClasseDeEleve(uint8_t Genre, uint32_t Classe, uint32_t Eleve, TypeRoutineXi Action,
                                     void* Argument) {
  if (!TableRelationsRessourceEleve.Existe() || !EstPartie(Genre) || Eleve == 0) return false;
  EmpilerRelationRessourceEleveCourante();
  const std::vector<uint32_t> Numeros = AppartenancesDeEleve(Eleve, Genre);
  // No index knows the class of a part, so the student's parts of that kind are collected and then
  // filtered by the resource they are attached to.
  const bool Arrete = VisiterRelationsEleves(
      Numeros, TableRessources, false, Action, Argument,
      [Classe](const auto& M) { return RessourceDeRattachementDe(M.Ressource) == Classe; });
  DepilerRelationRessourceEleveCourante();
  return Arrete;
}

// Walks the store directly instead of a list noted beforehand, and positions neither the student
// nor the resource: the action finds only the membership.
bool ParcourirRelationsRessourceEleve(int32_t Index, TypeRoutineXi Action, void* Argument) {
  return TableRelationsRessourceEleve.Existe() &&
         XiParcourir(TableRelationsRessourceEleve.Magasin(), Index, Action, Argument, nullptr, nullptr, true);
}

// The resources are noted before their groups are looked up. The set keeps a group once even when
// it holds both the student's class and one of its parts.
void AjouterGroupesDeEleve(uint32_t Eleve, std::set<uint32_t>& Ensemble) {
  std::vector<uint32_t> Ressources;
  ParcourirRessourcesDeEleve(Eleve, NoterRessourceCourante, &Ressources);
  for (const uint32_t R : Ressources)
    for (const uint32_t Groupe : GroupesDeRessource(R)) Ensemble.insert(Groupe);
}

void InscrireRelationsRessourceEleve() {
  TableRelationsRessourceEleve.Inscrire(
      ".RRE", GTamponRelationsRessourceEleve, TailleLigneRelationRessourceEleve,
      ConvertirLectureRelationsRessourceEleve, ConvertirEcritureRelationsRessourceEleve,
      CompleterRelationsRessourceEleveApresLecture, TrouverRelationRessourceEleve);
}

void InitialiserUniteRelationsRessourceEleve() {
  TracerModule("Initialisation du module RelationsRessourceEleve.");
  TableRelationsRessourceEleve.Demarrer();
  // The previous handler is kept for FinaliserUniteRelationsRessourceEleve; units that register
  // one after another must therefore be finalised in reverse order.
  GCascadesAvant = EnregistrerCascadesParametresGeneraux(&GCascades);
}

void FinaliserUniteRelationsRessourceEleve() {
  TracerModule("Finalisation du module RelationsRessourceEleve.");
  // The earlier handler is put back before the table stops, so a change of the general parameters
  // no longer reaches this unit's cascades.
  EnregistrerCascadesParametresGeneraux(GCascadesAvant);
  GCascadesAvant = nullptr;
  TableRelationsRessourceEleve.Arreter();
}
