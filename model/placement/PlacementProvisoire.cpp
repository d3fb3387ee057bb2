/*
 * Carries out the changes to a course that need no choice of place: unplacing it, taking weeks off
 * it, and joining a resource to it or removing it over some weeks. An object registered as the
 * course placement offers these operations, and a request that would need a new place is refused.
 * The operations work on the current rows of TableCours and TableRessources, so both must be
 * positioned before a call. Joining relies on SemainesRessourceOccupee, which finds the weeks when
 * the resource is taken at the course's places. Writes are made under a TTraitementCours, and
 * compaction follows once that has ended.
 */
#include "model/placement/PlacementProvisoire.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/resources/Cours.h"
#include "model/resources/EtatsPlacesRessource.h"
#include "model/resources/FractionnementCours.h"
#include "model/resources/Ressources.h"
#include "model/tables/CommandesRelationsCours.h"
#include "model/tables/CompactionCours.h"
#include "model/tables/ComposantesGroupe.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Unites.h"

namespace {

TPlacementProvisoire GPlacementProvisoire;
// The placement registered before this one, kept from initialization so that finalization can put
// it back.
IPlacementCours* GPlacementAvant = nullptr;

// Bit n of the domain stands for week n, so week 3 is tested with Bits() >> 3.
bool Contient(const TypeDomaineHebdomadaire& D, int Semaine) { return ((D.Bits() >> Semaine) & 1U) != 0; }

// Compaction with the placement option byte cleared meanwhile, as placement does at its end.
void CompacterSansOption() {
  // The option is put back to the value it had, not simply set, since it may already have been
  // false.
  const bool Option = OptionPlacementCours;
  OptionPlacementCours = false;
  CompacterCoursCourant(false, false);
  OptionPlacementCours = Option;
}

// Course record Cours and the other courses of its split (its parent and the parent's pieces).
std::vector<uint32_t> CoursDuFractionnement(uint32_t Cours) {
  TRetourPosition Retour(TableCours);
  std::vector<uint32_t> R{Cours};
  // A simple course, or a record not found, stands alone in the list.
  if (!XiAllerA(TableCours.Magasin(), Cours) || TableCours.Ligne().GenreCours == GC_Simple) return R;
  const uint32_t Parent = CoursParent();
  if (Parent == 0 || !XiAllerA(TableCours.Magasin(), Parent)) return R;
  R.push_back(Parent);
  // The pieces include the starting course when it is itself a piece, so it can appear twice. This
  // does no harm to SemainesRessourceOccupee, which only searches the list.
  for (const uint32_t P : PiecesCoursCourant()) R.push_back(P);
  return R;
}

// The courses that hold placements for course record Cours: its pieces for a parent, else itself.
std::vector<uint32_t> CoursPlacables(uint32_t Cours) {
  TRetourPosition Retour(TableCours);
  if (!XiAllerA(TableCours.Magasin(), Cours)) return {};
  if (TableCours.Ligne().GenreCours == GC_Parent) return PiecesCoursCourant();
  return {Cours};
}

// The rows joining resource record Ressource to course record Cours, in rank order; position kept.
std::vector<uint32_t> LignesRessourceCours(uint32_t Cours, uint32_t Ressource) {
  TRetourPosition Retour(TableRelationsCours);
  std::vector<uint32_t> Lignes;
  // Ranks start at 1 and the first failed search ends the list. Record numbers are gathered before
  // any change, so a caller can delete rows while going through them.
  for (uint32_t N = 1; TrouverNiemeRelationCours(Cours, Ressource, N); ++N)
    Lignes.push_back(TableRelationsCours.NumeroCourant());
  return Lignes;
}

// Union of the weeks of the rows joining the resource to the course, empty when there is none.
// Several rows may join the same pair, hence the walk by rank.
TypeDomaineHebdomadaire SemainesDesLignes(uint32_t Cours, uint32_t Ressource) {
  TRetourPosition Retour(TableRelationsCours);
  TypeDomaineHebdomadaire S;
  for (uint32_t N = 1; TrouverNiemeRelationCours(Cours, Ressource, N); ++N) S = S | TableRelationsCours.Ligne().Semaines;
  return S;
}

// Takes the current course (not a parent) off its place for the weeks of Semaines; a course not
// floating that keeps other placed weeks is split first and the piece holding the weeks is the one
// unplaced (left current); a course not placed only takes the new state. 1 when a row was written; 0
// when the split was refused or the weeks are not the course's.
int32_t RetirerCoursCourant(uint8_t NouvelEtat, const TypeDomaineHebdomadaire& Semaines,
                            TResultPoserCoursCourant* Resultat) {
  // A copy, because the split below can change the row and make another one current.
  const TypeCours Avant = TableCours.Ligne();
  const TypeDomaineHebdomadaire Pris = Semaines & Avant.SemainesPlacees;
  const TypeDomaineHebdomadaire Gardees = Avant.SemainesPlacees - Semaines;
  // The course is placed, but only on weeks that were not asked for: nothing to take off.
  if (Avant.Place != PlaceNonPlacee && Pris.EstVide() && !Gardees.EstVide()) return 0;
  // With placed weeks 1 to 10 and weeks 3 to 5 asked, Pris is 3 to 5 and Gardees is 1, 2 and 6 to
  // 10. The split isolates 3 to 5 in R[0], which becomes current and is unplaced below, while the
  // other course keeps its place.
  if (Avant.Place != PlaceNonPlacee && Avant.Flottant == 0 && !Pris.EstVide() && !Gardees.EstVide()) {
    TypeResultatFractionnement R{};
    if (!FractionnerCoursCourantSurDomaine(Pris, TMethodesDomaine::NombreSemaines(Pris), R) || R[0] == 0 ||
        !XiAllerA(TableCours.Magasin(), R[0]))
      return 0;
    if (Resultat) *Resultat = {R[0], R[1]};
  }
  // Taken only after the split, so that it refers to the piece to unplace and not to the course as
  // it was.
  TypeCours& C = TableCours.Ligne();
  C.SemainesPlacees = C.SemainesPlacees - Semaines;
  // A floating course keeps its place on the placed weeks it keeps.
  if (C.Flottant == 0 || C.SemainesPlacees.EstVide()) {
    C.Place = PlaceNonPlacee;
    C.Etat = NouvelEtat;
  }
  return TableCours.Modifier(static_cast<uint32_t>(C.Ident)) ? 1 : 0;
}

// What the walk over a group's components carries from one to the next: the course looked at and
// the weeks gathered so far.
struct TypeSemainesComposantes {
  uint32_t Cours;
  TypeDomaineHebdomadaire Semaines;
};

// Called with the component current in TableRessources, whose weeks in the course are added to the
// total.
bool AjouterSemainesComposante(void* Argument) {
  auto& A = *static_cast<TypeSemainesComposantes*>(Argument);
  A.Semaines = A.Semaines | SemainesDesLignes(A.Cours, TableRessources.NumeroCourant());
  return false;
}

// One course of a period change: whether it can be changed without placement, and the change.
bool ModifierUnCours(uint32_t Cours, const TypeModificationPeriodeCours& M);

}  // namespace

// Returns the weeks of Semaines when the current resource is already taken at a place the course
// covers. Each week is judged on its own grid, so a conflict in week 4 does not condemn week 5. A
// course that is not placed has no such week, and the result is empty.
TypeDomaineHebdomadaire SemainesRessourceOccupee(uint32_t Cours, const TypeDomaineHebdomadaire& Semaines,
                                                 uint32_t RelationExclue) {
  TypeDomaineHebdomadaire Occupees;
  if (!TableCours.Existe() || !TableRessources.Existe() || TableRessources.NumeroCourant() == 0 || NombrePlaces <= 0)
    return Occupees;
  // Being held by one of these courses does not count as taken. The course of RelationExclue joins
  // them, as if its hold on the resource did not exist.
  std::vector<uint32_t> Propres = CoursDuFractionnement(Cours);
  if (RelationExclue != 0) {
    TRetourPosition Retour(TableRelationsCours);
    if (XiAllerA(TableRelationsCours.Magasin(), RelationExclue)) Propres.push_back(TableRelationsCours.Ligne().Cours);
  }
  struct TypePose {
    int32_t Place, Duree;
    TypeDomaineHebdomadaire Semaines;
  };
  // One entry per placed course, a split parent being represented by its pieces, with the weeks
  // cut to those asked.
  std::vector<TypePose> Poses;
  {
    TRetourPosition Retour(TableCours);
    for (const uint32_t P : CoursPlacables(Cours))
      if (XiAllerA(TableCours.Magasin(), P) && EstCoursPlace(TableCours.Ligne()))
        Poses.push_back({TableCours.Ligne().Place, TableCours.Ligne().Duree, TableCours.Ligne().SemainesPlacees & Semaines});
  }
  if (Poses.empty()) return Occupees;
  const TypeRessource& R = TableRessources.Ligne();
  // For a room whose count is not 1, the grid value is compared as a number of rooms in use: with
  // 3 rooms, 2 leaves one free and 3 is full. Otherwise the value is compared as a course record.
  const bool GroupeDeSalles = R.Genre == GR_Salle && R.NombreSalles != 1;
  const uint32_t Salles = static_cast<uint32_t>(std::max(R.NombreSalles, 1));
  std::vector<uint32_t> Grille(static_cast<size_t>(NombrePlaces));
  for (int Semaine = 1; Semaine <= TypeDomaineHebdomadaire::SemaineMax; ++Semaine) {
    bool Utile = false;
    for (const TypePose& P : Poses) Utile = Utile || Contient(P.Semaines, Semaine);
    // A week that no placed piece uses cannot conflict, which spares computing its grid.
    if (!Utile) continue;
    CalculerEtatsPlacesRessource(TypeDomaineHebdomadaire::Semaines(Semaine, Semaine), Grille.data());
    bool Occupee = false;
    for (const TypePose& P : Poses) {
      if (!Contient(P.Semaines, Semaine)) continue;
      // A course at place 10 with duration 3 covers places 10, 11 and 12. A duration of 0 counts
      // as one place, and the bounds keep the index inside the grid.
      for (int32_t Place = std::max(P.Place, 0); Place < std::min(P.Place + std::max(P.Duree, 1), NombrePlaces); ++Place) {
        const uint32_t Mot = Grille[static_cast<size_t>(Place)];
        const uint32_t Valeur = Mot & MasqueValeurPlace;
        // This mark makes the place taken whatever the value, even when the value is one of the
        // course's own records.
        if ((Mot & EtatPlaceA) != 0)
          Occupee = true;
        else if (GroupeDeSalles)
          Occupee = Occupee || Valeur >= Salles;
        else if (Valeur != 0)
          Occupee = Occupee || std::find(Propres.begin(), Propres.end(), Valeur) == Propres.end();
      }
    }
    if (Occupee) Occupees = Occupees | TypeDomaineHebdomadaire::Semaines(Semaine, Semaine);
  }
  return Occupees;
}

// Unplaces the current course over Semaines, a split parent through each piece concerned. Returns
// 1 as soon as one row was written, and leaves current the course unplaced, which after a split is
// the piece holding the weeks.
int32_t TPlacementProvisoire::PoserCoursCourant(uint8_t, uint8_t NouvelEtat, uint8_t, int32_t Place,
                                                const TypeDomaineHebdomadaire& Semaines, bool,
                                                TResultPoserCoursCourant* Resultat, bool) {
  if (Resultat) *Resultat = {};
  // Choosing a place is the engine's: refused, nothing written.
  if (Place != PlaceNonPlacee || !TableCours.Existe() || TableCours.NumeroCourant() == 0) return 0;
  const uint32_t Cours = TableCours.NumeroCourant();
  int32_t Fait = 0;
  uint32_t Garde = Cours;
  {
    TTraitementCours Traitement;  // one compaction, below, for the whole operation
    if (TableCours.Ligne().GenreCours == GC_Parent) {
      // Pieces with none of the weeks asked are passed over, so they do not take the new state.
      // Splits made here are not reported in Resultat.
      for (const uint32_t P : PiecesCoursCourant())
        if (XiAllerA(TableCours.Magasin(), P) &&
            !((TableCours.Ligne().Semaines | TableCours.Ligne().SemainesPlacees) & Semaines).EstVide())
          Fait |= RetirerCoursCourant(NouvelEtat, Semaines, nullptr);
      XiAllerA(TableCours.Magasin(), Cours);
    } else {
      Fait = RetirerCoursCourant(NouvelEtat, Semaines, Resultat);
      Garde = TableCours.NumeroCourant();
    }
  }
  // Outside the block above, so that the treatment level has been given back before compaction
  // runs.
  CompacterSansOption();
  // Compaction may have removed the piece to keep, in which case the starting course is made
  // current instead.
  if (!XiAllerA(TableCours.Magasin(), Garde)) XiAllerA(TableCours.Magasin(), Cours);
  return Fait;
}

// Gives every place the same weeks, those asked, without looking at the course, its resources or
// the options. Without a grid, or with one in another mode, nothing changes.
void TPlacementProvisoire::CalculerValeursPlacesCoursCourant(bool, bool, bool, bool,
                                                             const TypeDomaineHebdomadaire& Semaines) {
  if (!ValPlaces || ValPlaces->Mode() != 2) return;
  ValPlaces->Vider(0);
  ValPlaces->Masque = Semaines;
  for (int32_t Place = 0; Place < ValPlaces->NombrePlaces(); ++Place) ValPlaces->Occuper(Place, Semaines);
}

// Semaines receives the weeks when the current resource is in the current course, through its own
// rows and, with AvecComposantes, through those of its components. False means there are none.
bool TPlacementProvisoire::SemainesRessourceDansCours(bool AvecComposantes, TypeDomaineHebdomadaire& Semaines) {
  Semaines = {};
  if (!TableCours.Existe() || !TableRessources.Existe() || TableCours.NumeroCourant() == 0 ||
      TableRessources.NumeroCourant() == 0)
    return false;
  TypeSemainesComposantes A{TableCours.NumeroCourant(), SemainesDesLignes(TableCours.NumeroCourant(),
                                                                          TableRessources.NumeroCourant())};
  if (AvecComposantes) ParcourirComposantesGroupe(true, 0, AjouterSemainesComposante, &A);
  Semaines = A.Semaines;
  return !Semaines.EstVide();
}

// Weeks of Semaines when the resource can be in the course where it stands. For an unplaced course
// that is all of them, since nothing is found taken.
void TPlacementProvisoire::CalculerSemainesRessourceCours(bool, const TypeDomaineHebdomadaire& Semaines, uint8_t,
                                                          TypeDomaineHebdomadaire& Resultat,
                                                          uint32_t RelationExclue) {
  Resultat = {};
  if (!TableCours.Existe() || TableCours.NumeroCourant() == 0) return;
  Resultat = Semaines - SemainesRessourceOccupee(TableCours.NumeroCourant(), Semaines, RelationExclue);
}

// Takes the current resource out of the current course over SemainesRetrait and joins it over
// SemainesAjout. A split parent is handled through its pieces, and one refused piece refuses the
// whole change, removals included.
bool TPlacementProvisoire::ChangerPeriodeCoursCourant(TypeChangementPeriodeRessource& Changement) {
  Changement.NombreCoursModifies = 0;
  if (!TableCours.Existe() || !TableRessources.Existe() || !TableRelationsCours.Existe()) return false;
  const uint32_t Cours = TableCours.NumeroCourant(), Ressource = TableRessources.NumeroCourant();
  if (Cours == 0 || Ressource == 0) return false;
  const bool Parent = TableCours.Ligne().GenreCours == GC_Parent;
  const std::vector<uint32_t> Cibles = CoursPlacables(Cours);

  // The join is decided whole before anything is written: a refusal changes nothing.
  std::vector<std::pair<uint32_t, TypeDomaineHebdomadaire>> Ajouts;
  if (!Changement.SemainesAjout.EstVide()) {
    TRetourPosition Retour(TableCours);
    for (const uint32_t C : Cibles) {
      if (!XiAllerA(TableCours.Magasin(), C)) continue;
      const TypeDomaineHebdomadaire W = Changement.SemainesAjout & TableCours.Ligne().Semaines;
      if (W.EstVide()) continue;
      // Without CreerRelation, only courses that already have the resource can gain weeks.
      if (Changement.CreerRelation == 0 && LignesRessourceCours(C, Ressource).empty()) continue;
      const TypeDomaineHebdomadaire Occupees = SemainesRessourceOccupee(C, W, 0);
      // With weeks 1 to 10 wanted and 4 and 5 taken, the change is refused, unless ForcerAjout is
      // set: then 1 to 3 and 6 to 10 are joined and the taken weeks are left out.
      if (!Occupees.EstVide() && Changement.ForcerAjout == 0) return false;
      if (!(W - Occupees).EstVide()) Ajouts.emplace_back(C, W - Occupees);
    }
  }

  bool Modifie = false;
  {
    TCoursEmpile Garde;
    TTraitementCours Traitement;
    // Removals come before additions, so a week present in both sets is taken off and then joined
    // again.
    if (!Changement.SemainesRetrait.EstVide()) {
      std::vector<uint32_t> Retraits = Cibles;
      if (Parent) Retraits.push_back(Cours);  // the parent's rows after its pieces'
      for (const uint32_t C : Retraits)
        for (const uint32_t L : LignesRessourceCours(C, Ressource)) {
          if (!XiAllerA(TableRelationsCours.Magasin(), L)) continue;
          const TypeDomaineHebdomadaire S = TableRelationsCours.Ligne().Semaines;
          if ((S & Changement.SemainesRetrait).EstVide()) continue;
          const TypeDomaineHebdomadaire Reste = S - Changement.SemainesRetrait;
          // A row covering weeks 1 to 10 keeps 1 to 7 when 8 to 12 are removed. If no week is
          // left, the row is deleted rather than kept empty.
          if (Reste.EstVide())
            RetirerRessourceDuCours(false);
          else
            ModifierPresenceRessourceCours(Reste);
          Modifie = true;
        }
    }
    // The call stands before Modifie in the test, so that it still runs for the remaining pairs
    // once one has succeeded.
    for (const auto& [C, W] : Ajouts) Modifie = AjouterSemainesRessourceAuCours(C, Ressource, W) || Modifie;
    if (Modifie && XiAllerA(TableCours.Magasin(), Cours) && TableCours.Ligne().GenreCours != GC_Simple &&
        TrouverCoursParent())
      ActualiserRelationsRessourcesCoursCourant();
  }
  if (XiAllerA(TableCours.Magasin(), Cours)) CompacterSansOption();
  // Counts the course asked for as one, however many of its pieces changed.
  Changement.NombreCoursModifies = Modifie ? 1 : 0;
  return Modifie;
}

namespace {

// Applies the change only after every check has passed, for all pieces of a parent, so that a
// refusal leaves the rows untouched. A change that would leave a course without weeks is refused.
bool ModifierUnCours(uint32_t Cours, const TypeModificationPeriodeCours& M) {
  if (!XiAllerA(TableCours.Magasin(), Cours)) return false;
  const TypeCours C = TableCours.Ligne();
  // Adding weeks, raising the number of weeks, re-placing or moving the course is placement's.
  if (!(M.SemainesAjoutees - C.Semaines).EstVide() || !(M.SemainesPlaceesAjoutees - C.SemainesPlacees).EstVide() ||
      M.NombreSemaines > C.NombreSemaines || (M.SansSemainesPlacees != 0 && !C.SemainesPlacees.EstVide()))
    return false;
  // Courses in these two states change only if EtatsModifiables has the bit whose rank is the
  // state's value; a state worth 3 needs the bit 8.
  if ((C.Etat == EC_Impose || C.Etat == EC_TjsPose) && (M.EtatsModifiables & (1U << C.Etat)) == 0) return false;
  // Weeks removed from the course also leave its placed weeks, so that it is not placed on a week
  // it no longer has.
  const TypeDomaineHebdomadaire Retirees = M.SemainesRetirees, PlaceesRetirees = M.SemainesRetirees | M.SemainesPlaceesRetirees;

  // A parent changes through its pieces, which must each keep a week.
  const std::vector<uint32_t> Cibles = C.GenreCours == GC_Parent ? PiecesCoursCourant() : std::vector<uint32_t>{Cours};
  if (C.GenreCours == GC_Parent && M.NombreSemaines > 0 && M.NombreSemaines != C.NombreSemaines) return false;
  for (const uint32_t P : Cibles)
    if (!XiAllerA(TableCours.Magasin(), P) || (TableCours.Ligne().Semaines - Retirees).EstVide()) return false;

  for (const uint32_t P : Cibles) {
    XiAllerA(TableCours.Magasin(), P);
    TypeCours& L = TableCours.Ligne();
    const TypeCours Avant = L;
    L.Semaines = L.Semaines - Retirees;
    L.SemainesPlacees = L.SemainesPlacees - PlaceesRetirees;
    // The number of weeks can only go down, first to the number asked, then to the weeks left: 10
    // wanted, 8 asked and 6 left give 6. A request of 0 leaves only the second limit.
    if (M.NombreSemaines > 0 && C.GenreCours != GC_Parent) L.NombreSemaines = std::min(L.NombreSemaines, M.NombreSemaines);
    L.NombreSemaines = std::min(L.NombreSemaines, TMethodesDomaine::NombreSemaines(L.Semaines));
    if (EstCoursPlace(Avant) && L.SemainesPlacees.EstVide()) {
      L.Place = PlaceNonPlacee;
      L.Etat = EC_APoser;
    }
    // A row left identical is not written.
    if (std::memcmp(&L, &Avant, sizeof L) != 0) TableCours.Modifier(static_cast<uint32_t>(L.Ident));
    AjusterRelationsAuxSemainesDuCours();
    // Done after each piece, since the parent's weeks depend on those of its pieces.
    if (TableCours.Ligne().GenreCours == GC_Piece) RecalculerSemainesCoursParent();
  }
  return true;
}

}  // namespace

// Handles each requested course separately: a refusal adds it to CoursNonModifies and does not
// stop the others. The result is true only if that set is empty at the end.
bool TPlacementProvisoire::ModifierPeriodeCours(TContexteModificationPeriode& Contexte) {
  if (!TableCours.Existe()) return false;
  std::vector<uint32_t> Modifies;
  {
    TCoursEmpile Garde;
    TTraitementCours Traitement;
    for (int32_t i = 0; i < Contexte.CoursDemandes.Nombre; ++i) {
      const uint32_t Cours = Contexte.CoursDemandes.Elements[i];
      if (ModifierUnCours(Cours, Contexte.Enregistrement))
        Modifies.push_back(Cours);
      else
        EnsembleAjouter(Cours, Contexte.CoursNonModifies);
    }
  }
  TCoursEmpile Garde;
  // Compacting one course may make a later one in the list disappear, so each is looked up again
  // and skipped if not found.
  for (const uint32_t Cours : Modifies)
    if (XiAllerA(TableCours.Magasin(), Cours)) CompacterSansOption();
  return Contexte.CoursNonModifies.Nombre == 0;
}

void InitialiserUnitePlacementProvisoire() {
  TracerModule("Initialisation du module PlacementProvisoire.");
  // From here on the registered placement is this one, until finalization restores the previous
  // one.
  GPlacementAvant = EnregistrerPlacementCours(&GPlacementProvisoire);
}

void FinaliserUnitePlacementProvisoire() {
  TracerModule("Finalisation du module PlacementProvisoire.");
  EnregistrerPlacementCours(GPlacementAvant);
  GPlacementAvant = nullptr;
}
