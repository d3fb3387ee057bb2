/*
 * Gives two ways to go through the rows that join resources to courses. The read-only queries run
 * straight over the live table with `PourLignes`, which puts its current row back at the end. The
 * walks that call a routine first copy the rows with their record numbers, then lead the live
 * table back to each row just before the call, so the routine may change the table. Copies sit in
 * a private store, or in a plain list for the rows of one course. The current rows of the
 * relations, resources and courses tables are shared state, so each visit states which of them it
 * moves and which it puts back.
 */
#include "model/tables/ParcoursRelationsCours.h"

#include <optional>
#include <utility>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/Ressources.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsRessources.h"

namespace {

// Visiter(row) on each row met by index Index of the relations from the key that Cle writes into
// the cleared working record, while Garder(row) holds; the current row kept.
template <class C, class G, class V>
void PourLignes(int32_t Index, C&& Cle, G&& Garder, V&& Visiter) {
  // The current row comes back when `Retour` leaves scope, so a query can run in the middle of
  // another walk. `Visiter` must neither change the table nor leave it on another row: the next
  // step starts from the current one.
  if (!TableRelationsCours.Existe()) return;
  TRetourPosition Retour(TableRelationsCours);
  void* T = TableRelationsCours.Magasin();
  // Fields that `Cle` leaves out stay zero and so start the search at the low end of the key. The
  // result of the search is not tested: the loop begins wherever it lands, and `Garder` rejects a
  // row outside the wanted range.
  RelationCoursCourante() = TypeRelationCours{};
  Cle(RelationCoursCourante());
  XiChercher(T, Index);
  for (bool Present = XiNumeroCourant(T) != 0; Present && Garder(RelationCoursCourante());
       Present = XiAllerAuSuivant(T, Index))
    Visiter(RelationCoursCourante());
}

// Visiter(row) on each row of course record Cours in the order of index 2, from kind GenreMin.
template <class V>
void PourLignesDuCours(uint32_t Cours, uint8_t GenreMin, V&& Visiter) {
  // With no current course its number is 0, so a caller may pass it on unchecked and gets no rows.
  if (Cours == 0) return;
  PourLignes(
      IndexCoursRelationCours,
      [&](TypeRelationCours& L) {
        L.Cours = Cours;
        // A starting point, not a filter: the loop stops only on a change of course, so rows of
        // higher kinds are visited too and callers must test the kind themselves.
        L.GenreRessource = GenreMin;
      },
      [&](const TypeRelationCours& L) { return L.Cours == Cours; }, std::forward<V>(Visiter));
}

// Visiter(row) on each row joining resource record Ressource and course record Cours, in creation
// order.
template <class V>
void PourLignesDuCouple(uint32_t Ressource, uint32_t Cours, V&& Visiter) {
  if (Ressource == 0 || Cours == 0) return;
  PourLignes(
      IndexRessourceRelationCours,
      [&](TypeRelationCours& L) {
        L.Ressource = Ressource;
        L.Cours = Cours;
      },
      [&](const TypeRelationCours& L) { return L.Ressource == Ressource && L.Cours == Cours; },
      std::forward<V>(Visiter));
}

// Makes a walk over every row, fills it with Remplir, and visits it in the order of Index.
template <class F>
bool ParcourirCopies(F&& Remplir, int32_t Index, TypeRoutineXi Action, void* Argument, bool Restaurer) {
  // Tested before the walk is built, so a null routine or an absent table costs no store.
  if (Action == nullptr || !TableRelationsCours.Existe()) return false;
  TParcoursRelationsCours Parcours;
  Parcours.DefinirRoutine(Action);
  Parcours.GarderRelation = Restaurer;
  // The number of rows copied is not looked at: with none, the walk visits nothing and answers
  // False.
  Remplir(Parcours);
  return Parcours.Parcourir(Index, Argument);
}

}  // namespace

TParcoursRelationsCours::TParcoursRelationsCours(bool Index2Unique) {
  CreerTableRelationsCours(FCopies, Index2Unique);
}

TParcoursRelationsCours::~TParcoursRelationsCours() {
  XiLiberer(FCopies);
}

void TParcoursRelationsCours::DefinirRoutine(TypeRoutineXi Routine) {
  // Setting one target clears the other. `Appeler` tries the method first, so a method left in
  // place would hide the new routine.
  FRoutine = Routine;
  FMethode = {};
}

void TParcoursRelationsCours::DefinirMethode(TypeMethodeXi Methode) {
  FMethode = Methode;
  FRoutine = nullptr;
}

// Works through the working record of each store: the live row is loaded, assigned to the private
// store's record, then inserted there.
bool TParcoursRelationsCours::Copier(uint32_t Numero) {
  if (FCopies == nullptr || !TableRelationsCours.Existe() || Numero == 0) return false;
  TRetourPosition Retour(TableRelationsCours);
  if (!XiAllerA(TableRelationsCours.Magasin(), Numero)) return false;
  TypeRelationCours& Copie = *static_cast<TypeRelationCours*>(FCopies);
  Copie = RelationCoursCourante();
  // `VisiterCopie` finds the live row again by this number, so it replaces whatever `Ident` the
  // row held.
  Copie.Ident = Numero;
  if (XiInserer(FCopies)) return true;
  // Only a clash on index 2 leads to a merge, which needs a store made with `Index2Unique`; any
  // other refusal means the row was not copied.
  if (XiResultat != XiDoublonInsertion || XiIndexEnDoublon != IndexCoursRelationCours) return false;
  // The copy of the same course, kind and resource takes these weeks too.
  const TypeDomaineHebdomadaire Semaines = Copie.Semaines;
  // The search loads the copy already held over the working record, which is why the new weeks
  // were set aside first.
  XiChercher(FCopies, IndexCoursRelationCours);
  if (XiResultat != XiCleEgale) return false;
  // The first row's `Ident` stays. Row 10 with weeks 1 to 3, then row 14 of the same key with
  // weeks 3 to 5, give one copy for row 10 with weeks 1 to 5. The answer is still True, so the two
  // rows count as two copied while `NombreCopies` grows by one.
  Copie.Semaines = Copie.Semaines | Semaines;
  return XiModifier(FCopies);
}

int32_t TParcoursRelationsCours::CopierRelationsDuCours(uint32_t Cours) {
  int32_t Copiees = 0;
  PourLignesDuCours(Cours, 0, [&](const TypeRelationCours&) {
    // `Copier` goes to the row the loop is already on and puts it back, so the surrounding walk
    // can take its next step.
    Copiees += Copier(TableRelationsCours.NumeroCourant());
  });
  return Copiees;
}

int32_t TParcoursRelationsCours::CopierRelationsRessourceCours(uint32_t Ressource, uint32_t Cours) {
  int32_t Copiees = 0;
  PourLignesDuCouple(Ressource, Cours,
                     [&](const TypeRelationCours&) { Copiees += Copier(TableRelationsCours.NumeroCourant()); });
  return Copiees;
}

int32_t TParcoursRelationsCours::CopierToutesRelations() {
  if (!TableRelationsCours.Existe()) return 0;
  // The numbers are listed before any copy is made, so the loop does not depend on the table's
  // current row.
  std::vector<uint32_t> Numeros;
  {
    TRetourPosition Retour(TableRelationsCours);
    Numeros = TableRelationsCours.Tous();
  }
  int32_t Copiees = 0;
  for (const uint32_t Numero : Numeros) Copiees += Copier(Numero);
  return Copiees;
}

int32_t TParcoursRelationsCours::NombreCopies() const {
  return XiNombreEnregistrements(FCopies);
}

bool TParcoursRelationsCours::Parcourir(int32_t Index, void* Argument) {
  if (FCopies == nullptr) return false;
  // Nothing but this walk moves its private store, whatever the routine does.
  for (bool Present = XiAllerAuPremier(FCopies, Index); Present && XiNumeroCourant(FCopies) != 0;
       Present = XiAllerAuSuivant(FCopies, Index))
    if (VisiterCopie(Argument)) return true;
  return false;
}

bool TParcoursRelationsCours::Appeler(void* Argument) {
  // With neither a method nor a routine the answer is False and the walk runs to its end.
  if (FMethode.Routine) return FMethode.Routine(FMethode.Objet, Argument);
  return FRoutine != nullptr && FRoutine(Argument);
}

bool TParcoursRelationsCours::VisiterCopie(void* Argument) {
  // Taken by value, so the tests below do not depend on the private store's working record.
  const TypeRelationCours Copie = *static_cast<const TypeRelationCours*>(FCopies);
  // With a filter of weeks 10 to 12, a copy of weeks 5 to 9 is passed by. It answers False, not
  // `ValeurSiIntrouvable`, so a filtered copy cannot stop the walk.
  if (!SansFiltreSemaines && !Copie.Semaines.Rencontre(FiltreSemaines) &&
      !(AvecSemainesVides && Copie.Semaines.EstVide()))
    return false;
  // Put back in the reverse order: course, resource, relation.
  std::optional<TRetourPosition> RetourRelation, RetourRessource, RetourCours;
  if (GarderRelation && TableRelationsCours.Existe()) RetourRelation.emplace(TableRelationsCours);
  // A record number alone does not prove it is the same row, hence the check on course and
  // resource. Weeks are not compared: a row whose weeks changed is still visited, with its present
  // weeks.
  if (PositionnerRelation &&
      !(TableRelationsCours.Existe() && XiAllerA(TableRelationsCours.Magasin(), Copie.Ident) &&
        RelationCoursCourante().Cours == Copie.Cours && RelationCoursCourante().Ressource == Copie.Ressource))
    return ValeurSiIntrouvable;
  // Kept even when the table is not positioned here, which also undoes a move made by the routine.
  if (GarderRessource && TableRessources.Existe()) RetourRessource.emplace(TableRessources);
  if (PositionnerRessource && !(TableRessources.Existe() && XiAllerA(TableRessources.Magasin(), Copie.Ressource)))
    return ValeurSiIntrouvable;
  if (GarderCours && TableCours.Existe()) RetourCours.emplace(TableCours);
  if (PositionnerCours && !(TableCours.Existe() && XiAllerA(TableCours.Magasin(), Copie.Cours)))
    return ValeurSiIntrouvable;
  return Appeler(Argument);
}

bool ParcourirRelationsCoursCourant(TypeRoutineXi Action, void* Argument, bool Restaurer) {
  return ParcourirRelationsDuCours(TableCours.NumeroCourant(), Action, Argument, Restaurer);
}

bool ParcourirRelationsDuCours(uint32_t Cours, TypeRoutineXi Action, void* Argument, bool Restaurer) {
  if (Action == nullptr || !TableRelationsCours.Existe()) return false;
  // A walk of a walk's store would visit its copies in the relations' own index 2 order, in which
  // they were copied: a list of them visits them so without a store made and freed at each call.
  std::vector<TypeRelationCours> Copies;
  PourLignesDuCours(Cours, 0, [&](const TypeRelationCours& L) {
    Copies.push_back(L);
    // Read while the live table is still on this row; the loop below needs the number to return to
    // it.
    Copies.back().Ident = TableRelationsCours.NumeroCourant();
  });
  for (const TypeRelationCours& Copie : Copies) {
    // As `TParcoursRelationsCours` with its flags as they come: the relation, then resource and course kept.
    std::optional<TRetourPosition> RetourRelation, RetourRessource, RetourCours;
    if (Restaurer) RetourRelation.emplace(TableRelationsCours);
    // Existence is tested at each turn because `Action` may have freed the table. A row not found
    // is skipped, and the walk goes on.
    if (!(TableRelationsCours.Existe() && XiAllerA(TableRelationsCours.Magasin(), Copie.Ident) &&
          RelationCoursCourante().Cours == Copie.Cours &&
          RelationCoursCourante().Ressource == Copie.Ressource))
      continue;
    // These two go back whatever `Restaurer` says; it governs the relations table alone.
    if (TableRessources.Existe()) RetourRessource.emplace(TableRessources);
    if (TableCours.Existe()) RetourCours.emplace(TableCours);
    if (Action(Argument)) return true;
  }
  return false;
}

bool ParcourirRelationsRessourceCours(uint32_t Ressource, uint32_t Cours, TypeRoutineXi Action, void* Argument,
                                      bool Restaurer) {
  // Sorted on the copies' `Ident`, which holds the record number of the source row.
  return ParcourirCopies(
      [Ressource, Cours](TParcoursRelationsCours& P) { P.CopierRelationsRessourceCours(Ressource, Cours); },
      IndexIdentRelationCours, Action, Argument, Restaurer);
}

bool ParcourirRelationsRessourceCouranteCours(uint32_t Cours, TypeRoutineXi Action, void* Argument, bool Restaurer) {
  return ParcourirRelationsRessourceCours(TableRessources.NumeroCourant(), Cours, Action, Argument, Restaurer);
}

bool ParcourirRelationsRessourceCouranteCoursCourant(TypeRoutineXi Action, void* Argument, bool Restaurer) {
  return ParcourirRelationsRessourceCours(TableRessources.NumeroCourant(), TableCours.NumeroCourant(), Action,
                                          Argument, Restaurer);
}

bool ParcourirToutesRelationsCours(TypeRoutineXi Action, void* Argument, bool Restaurer) {
  return ParcourirCopies([](TParcoursRelationsCours& P) { P.CopierToutesRelations(); }, IndexIdentRelationCours,
                         Action, Argument, Restaurer);
}

bool RessourcePresenteDansCours(uint32_t Cours, const TypeDomaineHebdomadaire& Semaines) {
  if (!TableRessources.Existe() || !TableCours.Existe() || Cours == 0) return false;
  const uint32_t Ressource = TableRessources.NumeroCourant();
  if (Ressource == 0 || TableRessources.Ligne().Genre == GR_Groupe) return false;
  TypeDomaineHebdomadaire Retenues;
  {
    TRetourPosition Retour(TableCours);
    if (!XiAllerA(TableCours.Magasin(), Cours)) return false;
    const TypeCours& C = TableCours.Ligne();
    // Computed inside the block, while `C` still shows the course sought. For weeks 1 to 10 and a
    // course placed in weeks 5 to 8, 5 to 8 remain; a relation of weeks 9 to 12 then does not
    // count.
    Retenues = Semaines & (EstEtatPlace(C.Etat) ? C.SemainesPlacees : C.Semaines);
  }
  bool Presente = false;
  PourLignesDuCouple(Ressource, Cours, [&](const TypeRelationCours& L) {
    Presente = Presente || L.Semaines.Rencontre(Retenues);
  });
  return Presente;
}

int32_t NombreClassesDuCours(uint32_t Cours) {
  int32_t Nombre = 0;
  // The search skips the kinds below `GR_Classe`, but the walk runs on to the course's last row,
  // so the kind is tested on each. The test adds 1 or 0.
  PourLignesDuCours(Cours, GR_Classe, [&](const TypeRelationCours& L) {
    Nombre += L.GenreRessource == GR_Classe || EstPartie(L.GenreRessource);
  });
  return Nombre;
}

int32_t NombreRessourcesPresentesDuCours() {
  if (TableCours.NumeroCourant() == 0) return 0;
  const TypeCours& C = TableCours.Ligne();
  const bool Flottant = C.Flottant != 0;
  const TypeDomaineHebdomadaire Placees = C.SemainesPlacees;
  int32_t Nombre = 0;
  PourLignesDuCours(TableCours.NumeroCourant(), 0, [&](const TypeRelationCours& L) {
    // A floating course counts its rows without regard to weeks; a group is left out in both
    // cases.
    Nombre += L.GenreRessource != GR_Groupe && (Flottant || L.Semaines.Rencontre(Placees));
  });
  return Nombre;
}

void CompterSallesDuGroupeParSemaine(uint32_t Groupe, std::array<int32_t, 52>& Compteurs) {
  // Done first, so that with no current course the caller reads zeros.
  Compteurs.fill(0);
  PourLignesDuCours(TableCours.NumeroCourant(), GR_Salle, [&](const TypeRelationCours& L) {
    if (L.GenreRessource != GR_Salle || (L.Ressource != Groupe && GroupeDeSalle(L.Ressource) != Groupe)) return;
    // Week 1 goes to cell 0. Two rooms of the group that both hold week 5 make `Compteurs[4]`
    // equal to 2.
    for (int Semaine = TypeDomaineHebdomadaire::SemaineMin; Semaine <= TypeDomaineHebdomadaire::SemaineMax; ++Semaine)
      Compteurs[static_cast<size_t>(Semaine - 1)] += L.Semaines.Contient(Semaine);
  });
}

void CollecterClassesDuCours(TypeEnsembleTrie& Ensemble) {
  PourLignesDuCours(TableCours.NumeroCourant(), GR_Classe, [&](const TypeRelationCours& L) {
    // Nothing empties `Ensemble` first, so calls on several courses can gather into one set.
    if (L.GenreRessource == GR_Classe || EstPartie(L.GenreRessource)) EnsembleAjouter(L.Ressource, Ensemble);
  });
}

void CollecterRessourcesDuCours(TypeEnsembleTrie& Ensemble) {
  PourLignesDuCours(TableCours.NumeroCourant(), 0,
                    [&](const TypeRelationCours& L) { EnsembleAjouter(L.Ressource, Ensemble); });
}
