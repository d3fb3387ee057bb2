/*
 * Walks the resources table by kind, by class, or by what a resource refers to (title, status,
 * calendar, course of study), and reads figures of the current resource. Most walks take two
 * steps: `MembresParGenre` lists the matching record numbers, then `Visiter` goes back to each
 * one, tests it again and calls the action. The link between them is the table's current row,
 * which a walk moves and a `TRetourPosition` puts back. The `Collecter...` routines are ready-made
 * actions that fill a set, and the readings at the end expect the caller to have placed the table
 * first.
 */
#include "model/resources/ParcoursRessources.h"

#include <algorithm>
#include <vector>

#include "model/resources/Calendriers.h"
#include "model/resources/Ressources.h"
#include "model/tables/Civilites.h"
#include "model/tables/Cursus.h"
#include "model/tables/ParametresGeneraux.h"
#include "model/tables/Partitions.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/StatutsProfesseurs.h"

namespace {

// The records met by index Index (whose first key part is the kind) from the first row of kind
// GenreMin while the kind is at most GenreMax, that first row left out when it is of GenreMin and
// SansPremiere is set, kept when Garder(row) holds. The table is left anywhere.
template <class F>
std::vector<uint32_t> MembresParGenre(int32_t Index, uint8_t GenreMin, uint8_t GenreMax, bool SansPremiere,
                                      F&& Garder) {
  std::vector<uint32_t> Membres;
  void* T = TableRessources.Magasin();
  // The current row doubles as the search key: blanked except for its kind, it leads the search to
  // the start of that kind. Its former content is lost, so callers hold a `TRetourPosition` around
  // this call.
  RessourceCourante() = TypeRessource{};
  RessourceCourante().Genre = GenreMin;
  XiChercher(T, Index);
  bool Present = XiNumeroCourant(T) != 0;
  // At most one row is dropped in all, even over several kinds. When no row of GenreMin exists,
  // the search may land on a higher kind, whose first row is then kept if Garder accepts it.
  if (Present && SansPremiere && RessourceCourante().Genre == GenreMin) Present = XiAllerAuSuivant(T, Index);
  for (; Present && XiNumeroCourant(T) != 0 && RessourceCourante().Genre <= GenreMax;
       Present = XiAllerAuSuivant(T, Index))
    if (Garder(RessourceCourante())) Membres.push_back(XiNumeroCourant(T));
  return Membres;
}

// Action(Argument) on each record of Membres that is still a resource kept by Garder, the table on
// it, until one answers True; the current resource put back.
template <class F>
bool Visiter(const std::vector<uint32_t>& Membres, F&& Garder, TypeRoutineXi Action, void* Argument) {
  // Membership was settled before the first call, so Garder is asked again: an earlier action may
  // have deleted a record or changed the field tested. A resource created during the walk is not
  // visited.
  TRetourPosition Retour(TableRessources);
  for (const uint32_t Numero : Membres)
    if (XiAllerA(TableRessources.Magasin(), Numero) && Garder(RessourceCourante()) && Action(Argument))
      return true;
  return false;
}

// The walk of the members of kinds GenreMin to GenreMax in index Index for which Garder holds, the
// first row of GenreMin (its blank resource) left out.
template <class F>
bool ParcourirGenres(int32_t Index, uint8_t GenreMin, uint8_t GenreMax, F&& Garder, TypeRoutineXi Action,
                     void* Argument) {
  if (!TableRessources.Existe()) return false;
  std::vector<uint32_t> Membres;
  {
    // This block puts the caller's row back before `Visiter` saves its own position, so both
    // guards keep the same record.
    TRetourPosition Retour(TableRessources);
    Membres = MembresParGenre(Index, GenreMin, GenreMax, true, Garder);
  }
  return Visiter(Membres, Garder, Action, Argument);
}

TypeEnsembleTrie& EnsembleArgument(void* Argument) {
  return *static_cast<TypeEnsembleTrie*>(Argument);
}

}  // namespace

// No list is built beforehand here: the action is handed straight to `XiParcourir` on index 0,
// without a filter.
bool ParcourirRessources(TypeRoutineXi Action, void* Argument) {
  if (!TableRessources.Existe()) return false;
  TRetourPosition Retour(TableRessources);
  return XiParcourir(TableRessources.Magasin(), 0, Action, Argument, nullptr, nullptr, false);
}

bool ParcourirRessourcesDeGenre(uint8_t Genre, TypeRoutineXi Action, void* Argument) {
  return ParcourirGenres(
      IndexGenreNomRessource, Genre, Genre, [Genre](const TypeRessource& R) { return R.Genre == Genre; }, Action,
      Argument);
}

// Only rooms are kept. Site 0 is not refused: it selects the rooms whose `Site` is 0.
bool ParcourirRessourcesSi(uint32_t Site, TypeRoutineXi Action, void* Argument) {
  if (!TableRessources.Existe()) return false;
  const auto DuSite = [](void* S) {
    return RessourceCourante().Genre == GR_Salle &&
           RessourceCourante().Site == *static_cast<const uint32_t*>(S);
  };
  TRetourPosition Retour(TableRessources);
  return XiParcourir(TableRessources.Magasin(), 0, Action, Argument, DuSite, &Site, false);
}

// Joins in two steps, because a part holds its partition's `Numero` in `IdentPartition`, not a
// record number. The class's partitions are first turned into their numbers, then the parts of the
// kind asked for are kept when their number is among them.
bool ParcourirPartiesDeClasse(uint32_t Classe, uint8_t Genre, TypeRoutineXi Action, void* Argument) {
  if (!TableRessources.Existe() || !EstPartie(Genre) || Classe == 0) return false;
  // The numbers of the class's partitions, which its parts name.
  std::vector<int32_t> Numeros;
  if (TablePartitions.Existe()) {
    TRetourPosition Retour(TablePartitions);
    for (const uint32_t Partition : PartitionsDeClasse(Classe))
      if (XiAllerA(TablePartitions.Magasin(), Partition)) Numeros.push_back(TablePartitions.Ligne().Numero);
  }
  if (Numeros.empty()) return false;
  // `binary_search` below needs the numbers in ascending order.
  std::sort(Numeros.begin(), Numeros.end());
  const auto DeLaClasse = [&](const TypeRessource& R) {
    return R.Genre == Genre && R.Nom[0] != 0 && std::binary_search(Numeros.begin(), Numeros.end(), R.IdentPartition);
  };
  std::vector<uint32_t> Membres;
  {
    TRetourPosition Retour(TableRessources);
    // The first row is not dropped by its place here, since `DeLaClasse` already leaves out rows
    // with an empty name.
    Membres = MembresParGenre(IndexUniqueRessource, Genre, Genre, false, DeLaClasse);
  }
  return Visiter(Membres, DeLaClasse, Action, Argument);
}

bool ParcourirPartiesDeClasse(uint32_t Classe, TypeRoutineXi Action, void* Argument) {
  return ParcourirPartiesDeClasse(Classe, GR_Partie, Action, Argument);
}

bool ParcourirPartiesDeClasse(TypeRoutineXi Action, void* Argument) {
  return ParcourirPartiesDeClasse(TableRessources.NumeroCourant(), GR_Partie, Action, Argument);
}

bool ParcourirProfesseursDeCivilite(TypeRoutineXi Action, void* Argument) {
  // The number is read once and captured by value, so an action that moves the titles table does
  // not change the filter. Zero is refused, as it would match the teachers whose field is 0.
  const uint32_t Civilite = TableCivilites.NumeroCourant();
  if (Civilite == 0) return false;
  return ParcourirGenres(
      IndexUniqueRessource, GR_Professeur, GR_Professeur,
      [Civilite](const TypeRessource& R) { return R.Genre == GR_Professeur && R.Civilite == Civilite; }, Action,
      Argument);
}

bool ParcourirProfesseursDeStatut(TypeRoutineXi Action, void* Argument) {
  const uint32_t Statut = TableStatutsProfesseurs.NumeroCourant();
  if (Statut == 0) return false;
  return ParcourirGenres(
      IndexUniqueRessource, GR_Professeur, GR_Professeur,
      [Statut](const TypeRessource& R) { return R.Genre == GR_Professeur && R.Statut == Statut; }, Action, Argument);
}

bool ParcourirRessourcesDeCalendrier(TypeRoutineXi Action, void* Argument) {
  const uint32_t Calendrier = TableCalendriers.NumeroCourant();
  if (Calendrier == 0) return false;
  return ParcourirGenres(
      IndexUniqueRessource, GR_Classe, GR_Partie2,
      [Calendrier](const TypeRessource& R) {
        // The range is read in one pass, so this test drops a kind lying between the bounds that
        // is neither class nor part.
        return (R.Genre == GR_Classe || EstPartie(R.Genre)) && R.Calendrier == Calendrier;
      },
      Action, Argument);
}

// Champ chooses which reference field is compared, so one search serves them all. The action
// answers True at once, which ends the walk at the first resource passing the filter. Record 0 is
// refused, since it would match fields left at 0.
bool RessourceNommant(uint32_t TypeRessource::*Champ, uint32_t Enregistrement) {
  if (!TableRessources.Existe() || Enregistrement == 0) return false;
  // A lambda passed as a plain routine cannot capture, so the field and the record travel through
  // this local structure, which outlives the walk.
  struct TypeFiltre {
    uint32_t TypeRessource::*Champ;
    uint32_t Enregistrement;
  } Filtre{Champ, Enregistrement};
  return XiParcourir(
      TableRessources.Magasin(), 0, [](void*) { return true; }, nullptr,
      [](void* F) {
        const auto& Cherche = *static_cast<const TypeFiltre*>(F);
        return RessourceCourante().*Cherche.Champ == Cherche.Enregistrement;
      },
      &Filtre, true);
}

bool ParcourirClassesDuCursus(TypeRoutineXi Action, void* Argument) {
  const uint32_t Cursus = TableCursus.NumeroCourant();
  if (Cursus == 0) return false;
  return ParcourirGenres(
      IndexUniqueRessource, GR_Classe, GR_Classe,
      [Cursus](const TypeRessource& R) { return R.Genre == GR_Classe && R.Cursus == Cursus; }, Action, Argument);
}

// Answers False so that the walk goes on to its end; Argument must be the address of a
// `TypeEnsembleTrie`.
bool CollecterRessource(void* Argument) {
  EnsembleAjouter(TableRessources.NumeroCourant(), EnsembleArgument(Argument));
  return false;
}

// Stores places in the unique index instead of record numbers, so the set holds only as long as
// that index does not change.
bool CollecterPositionRessource(void* Argument) {
  EnsembleAjouter(XiPositionDansIndex(TableRessources.Magasin(), IndexUniqueRessource),
                  EnsembleArgument(Argument));
  return false;
}

bool CollecterRessourceAvecDoublons(void* Argument) {
  EnsembleInsererDoublon(TableRessources.NumeroCourant(), EnsembleArgument(Argument));
  return false;
}

bool CollecterClasseOuPartie(void* Argument) {
  if (RessourceCourante().Genre == GR_Classe || EstPartie(RessourceCourante().Genre))
    CollecterRessource(Argument);
  return false;
}

bool CollecterGroupe(void* Argument) {
  if (RessourceCourante().Genre == GR_Groupe) CollecterRessource(Argument);
  return false;
}

// Teachers and rooms give the entered figure, as do classes and parts without `GestionParEleves`;
// a group never stops at that second test. With 0 entered and 24 computed the last line gives 24;
// with 30 entered it gives 30, but `GestionEffectif` makes it 24 again.
int32_t EffectifRessourceCourante() {
  if (TableRessources.NumeroCourant() == 0) return 0;
  const TypeRessource& R = RessourceCourante();
  if (R.Genre == GR_Professeur || R.Genre == GR_Salle) return R.EffectifSaisi;
  if (R.Genre != GR_Groupe && !GestionParEleves) return R.EffectifSaisi;
  if (GestionEffectif) return R.EffectifCalcule;
  return R.EffectifSaisi != 0 ? R.EffectifSaisi : R.EffectifCalcule;
}

// A room with `NombreSalles` at 0 or 1 counts as a single room.
bool EstSalleMultiple() {
  return TableRessources.NumeroCourant() != 0 && RessourceCourante().Genre == GR_Salle &&
         RessourceCourante().NombreSalles > 1;
}

bool EstSalleMultipleDe(uint32_t Ressource) {
  if (!TableRessources.Existe() || Ressource == 0) return false;
  TRetourPosition Retour(TableRessources);
  // The answer is worked out before the guard's destructor puts the former row back.
  return XiAllerA(TableRessources.Magasin(), Ressource) && EstSalleMultiple();
}

// A room standing for several gives its own site; a single room in a group takes the group's site,
// even if its own differs. The answer is 0 for another kind of resource or a group that cannot be
// reached.
uint32_t SiteDeSalle() {
  if (TableRessources.NumeroCourant() == 0 || RessourceCourante().Genre != GR_Salle) return 0;
  if (EstSalleMultiple()) return RessourceCourante().Site;
  const uint32_t Groupe = GroupeDeSalleCourante();
  if (Groupe == 0) return RessourceCourante().Site;
  TRetourPosition Retour(TableRessources);
  return XiAllerA(TableRessources.Magasin(), Groupe) ? RessourceCourante().Site : 0;
}

bool RessourceDansEnsemble(const TypeEnsembleTrie& Ensemble) {
  int32_t Position = 0;
  // The set must hold record numbers, as `CollecterRessource` fills it, not index positions.
  return TableRessources.NumeroCourant() != 0 && EnsembleChercher(TableRessources.NumeroCourant(), Ensemble, Position);
}

// True only when the row was changed and written: a domain already covering all the weeks costs no
// write.
bool ReinitialiserDomaineModifie() {
  if (TableRessources.NumeroCourant() == 0) return false;
  constexpr TypeDomaineHebdomadaire Toutes =
      TypeDomaineHebdomadaire::Semaines(TypeDomaineHebdomadaire::SemaineMin, TypeDomaineHebdomadaire::SemaineMax);
  if (RessourceCourante().DomaineModifie == Toutes) return false;
  RessourceCourante().DomaineModifie = Toutes;
  return XiModifier(TableRessources.Magasin());
}

int32_t ReinitialiserDomainesModifies() {
  int32_t Changees = 0;
  ParcourirRessources(
      [](void* N) {
        // Counts the rows really written; answering False carries the walk on to the next
        // resource.
        if (ReinitialiserDomaineModifie()) ++*static_cast<int32_t*>(N);
        return false;
      },
      &Changees);
  return Changees;
}

// The resource itself comes first, then, for a class, its parts of kind `GR_Partie` and last those
// of `GR_Partie2`. The first True stops the sequence.
bool AjouterContrainteSitesRessource(TypeRoutineXi Action, void* Argument) {
  if (!TableRessources.Existe() || TableRessources.NumeroCourant() == 0) return false;
  TRetourPosition Garde(TableRessources);
  const uint32_t Ressource = TableRessources.NumeroCourant();
  if (Action(Argument)) return true;
  // The action may have moved the table; without this return the kind tested next could be that of
  // another resource.
  XiAllerA(TableRessources.Magasin(), Ressource);
  if (TableRessources.Ligne().Genre != GR_Classe) return false;
  return ParcourirPartiesDeClasse(Ressource, GR_Partie, Action, Argument) ||
         ParcourirPartiesDeClasse(Ressource, GR_Partie2, Action, Argument);
}
