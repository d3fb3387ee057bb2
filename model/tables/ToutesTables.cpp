/*
 * Acts on the table units as a group: constant lists hold each unit's routines, and the functions
 * below walk them to make, free, fill, save, restore or register. CreerToutesTables is the full
 * start, in a fixed order: free what exists, make empty stores, size the grid structures, register
 * the files. CreerStructuresParDefaut puts rows in those stores, so it comes after. File
 * registration follows the table codes and not the unit list, so the two orders are independent.
 * The state kept here is whether the grid structures exist and the place count they were made for.
 */
#include "model/tables/ToutesTables.h"

#include <array>
#include <string_view>

#include "model/placement/Diagnostics.h"
#include "model/placement/Sites.h"
#include "model/resources/Calendriers.h"
#include "model/resources/Charges.h"
#include "model/resources/Cours.h"
#include "model/resources/CumulsFamilles.h"
#include "model/resources/Eleves.h"
#include "model/resources/EtatsPlacesRessource.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Matieres.h"
#include "model/resources/MemosCours.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/Civilites.h"
#include "model/tables/CodesCommandes.h"
#include "model/tables/Cursus.h"
#include "model/tables/DimensionsGrille.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/Familles.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/Libelles.h"
#include "model/tables/Partitions.h"
#include "model/tables/PaysLieuxModesAdmission.h"
#include "model/tables/PileCommandes.h"
#include "model/tables/Ponderations.h"
#include "model/tables/PublicationSurInternet.h"
#include "model/tables/QuotitesProfesseurs.h"
#include "model/tables/RegroupementsCours.h"
#include "model/tables/RelationsCours.h"
#include "model/tables/RelationsCursusModule.h"
#include "model/tables/RelationsFamilles.h"
#include "model/tables/RelationsMatieres.h"
#include "model/tables/RelationsParenteCours.h"
#include "model/tables/RelationsPartitions.h"
#include "model/tables/RelationsRessourceMatiere.h"
#include "model/tables/RelationsRessources.h"
#include "model/tables/SousFamilles.h"
#include "model/tables/StatutsProfesseurs.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/ValeursPlaces.h"
#include "runtime/Unites.h"

namespace {

// The pattern routines of one unit; null where the unit has none.
struct TypeUniteTables {
  // More than a label: PourChaquePosition compares it with LibellesClasse and LibellesSalle to
  // reorder the two label tables. Renaming either entry without its constant would change the
  // order of the positions.
  std::string_view Nom;
  // Called without a null test by LibererToutesTables, so each entry must supply it. The same
  // holds for Creer in CreerToutesTables.
  void (*Liberer)();
  void (*Creer)();
  void (*CreerParDefaut)();  // the disciplines have none
  void (*Empiler)();         // the disciplines are left out of the positions
  // Must be set whenever Empiler is: PourChaquePosition tests Empiler alone, then
  // DepilerToutesTables calls this pointer directly.
  void (*Depiler)();
};

// The table order. Each unit takes its place as it is written:
//   Civilites (".CIV"), Ponderations (".PON"), Calendriers (".CAL"), JoursFeries (".JRF"),
//   ModalitesAdmission (".MAD"), Pays (".PAY"), Lieux (".LIE"), Eleves (".ELE"), Familles (".FMR"),
//   SousFamilles (".SFM"), TypologiesCours (".TYP"), Matieres (".MAT"), RelationsMatieres (".RLM"),
//   Cursus (".CUR"), StatutsProfesseur (".STP"), Ressources (".RES"), Partitions (".PRT"),
//   RelationsFamille (".RFM"), RelationsRessources (".RLR"), LiensPartie (".LPP"),
//   RelationsPartition (".RLP"), LibellesClasse (".LCL"), RegroupementsCours (".RGC"),
//   MemosCours (".MCR"), Cours (".CRS"), RelationsCours (".RLC"), RelationsParenteCours (".RPC"),
//   IndisponibilitesRessources (".IRS"), IndisponibilitesCours (".ICR"), ApportsMatiere (".PAM"),
//   AccesLimitesRessources (".RRU"), AccesLimitesCours (".PRC"), QuotitesProfesseurs (".APP"),
//   RelationsRessourceEleve (".RRE"), LibellesSalle (".LSL"), PublicationSurInternet (".PSI"),
//   Sites (the sites and journeys, ".SIT" and ".TSI"), RelationsRessourceMatiere (".RRM"),
//   Disciplines (in memory, no file), Modules (".MDL"), RelationsCursusModule (".RCM"),
//   RelationsApportPeriode (".RAP").
constexpr TypeUniteTables OrdreTables[] = {
    {"Civilites", LibererTableCivilites, CreerTableCivilites, CreerCivilitesParDefaut, EmpilerCiviliteCourante,
     DepilerCiviliteCourante},
    {"Ponderations", LibererTablePonderations, CreerTablePonderations, CreerPonderationsParDefaut,
     EmpilerPonderationCourante, DepilerPonderationCourante},
    {"Calendriers", LibererTableCalendriers, CreerTableCalendriers, CreerCalendriersParDefaut,
     EmpilerCalendrierCourant, DepilerCalendrierCourant},
    {"JoursFeries", LibererTableJoursFeries, CreerTableJoursFeries, CreerJoursFeriesParDefaut, EmpilerJourFerieCourant,
     DepilerJourFerieCourant},
    {"ModalitesAdmission", LibererTableModesAdmission, CreerTableModesAdmission, CreerModesAdmissionParDefaut,
     EmpilerModaliteAdmissionCourante, DepilerModaliteAdmissionCourante},
    {"Pays", LibererTablePays, CreerTablePays, CreerPaysParDefaut, EmpilerPaysCourant, DepilerPaysCourant},
    {"Lieux", LibererTableLieux, CreerTableLieux, CreerLieuxParDefaut, EmpilerLieuCourant, DepilerLieuCourant},
    {"Eleves", LibererTableEleves, CreerTableEleves, CreerElevesParDefaut, EmpilerEleveCourant, DepilerEleveCourant},
    {"Familles", LibererTableFamilles, CreerTableFamilles, CreerFamillesParDefaut, EmpilerFamilleCourante,
     DepilerFamilleCourante},
    {"SousFamilles", LibererTableSousFamilles, CreerTableSousFamilles, CreerSousFamillesParDefaut,
     EmpilerSousFamilleCourante, DepilerSousFamilleCourante},
    {"TypologiesCours", LibererTableTypologiesCours, CreerTableTypologiesCours, CreerTypologiesCoursParDefaut,
     EmpilerTypologieCoursCourante, DepilerTypologieCoursCourante},
    {"Matieres", LibererTableMatieres, CreerTableMatieres, CreerMatieresParDefaut, EmpilerMatiereCourante,
     DepilerMatiereCourante},
    {"RelationsMatieres", LibererTableRelationsMatieres, CreerTableRelationsMatieres, CreerRelationsMatieresParDefaut,
     EmpilerRelationMatieresCourante, DepilerRelationMatieresCourante},
    {"Cursus", LibererTableCursus, CreerTableCursus, CreerCursusParDefaut, EmpilerCursusCourant, DepilerCursusCourant},
    {"StatutsProfesseur", LibererTableStatutsProfesseurs, CreerTableStatutsProfesseurs,
     CreerStatutsProfesseurParDefaut, EmpilerStatutProfesseurCourant, DepilerStatutProfesseurCourant},
    {"Ressources", LibererTableRessources, CreerTableRessources, CreerRessourcesParDefaut, EmpilerRessourceCourante,
     DepilerRessourceCourante},
    {"Partitions", LibererTablePartitions, CreerTablePartitions, CreerPartitionsParDefaut, EmpilerPartitionCourante,
     DepilerPartitionCourante},
    {"RelationsFamille", LibererTableRelationsFamilles, CreerTableRelationsFamilles, CreerRelationsFamilleParDefaut,
     EmpilerRelationFamilleCourante, DepilerRelationFamilleCourante},
    {"RelationsRessources", LibererTableRelationsRessources, CreerTableRelationsRessources,
     CreerRelationsRessourcesParDefaut, EmpilerRelationRessourcesCourante, DepilerRelationRessourcesCourante},
    {"LiensPartie", LibererTableLiensPartie, CreerTableLiensPartie, CreerLiensPartieParDefaut, EmpilerLienPartieCourant,
     DepilerLienPartieCourant},
    {"RelationsPartition", LibererTableRelationsPartitions, CreerTableRelationsPartitions,
     CreerRelationsPartitionParDefaut, EmpilerRelationPartitionCourante, DepilerRelationPartitionCourante},
    {"LibellesClasse", LibererTableLibellesClasses, CreerTableLibellesClasses, CreerLibellesClasseParDefaut,
     EmpilerLibelleClasseCourant, DepilerLibelleClasseCourant},
    {"RegroupementsCours", LibererTableRegroupementsCours, CreerTableRegroupementsCours,
     CreerRegroupementsCoursParDefaut, EmpilerRegroupementCoursCourant, DepilerRegroupementCoursCourant},
    {"MemosCours", LibererTableMemosCours, CreerTableMemosCours, CreerMemosParDefaut, EmpilerMemoCourant,
     DepilerMemoCourant},
    {"Cours", LibererTableCours, CreerTableCours, CreerCoursParDefaut, EmpilerCoursCourant, DepilerCoursCourant},
    {"RelationsCours", LibererTableRelationsCours, CreerTableRelationsCours, CreerRelationsCoursParDefaut,
     EmpilerRelationCoursCourante, DepilerRelationCoursCourante},
    {"RelationsParenteCours", LibererTableRelationsParenteCours, CreerTableRelationsParenteCours,
     CreerRelationsParenteCoursParDefaut, EmpilerRelationParenteCoursCourante, DepilerRelationParenteCoursCourante},
    {"IndisponibilitesRessources", LibererTableIndisponibilitesRessources, CreerTableIndisponibilitesRessources,
     CreerIndisponibilitesRessourcesParDefaut, EmpilerIndisponibiliteRessourcesCourante,
     DepilerIndisponibiliteRessourcesCourante},
    {"IndisponibilitesCours", LibererTableIndisponibilitesICR, CreerTableIndisponibilitesICR,
     CreerIndisponibilitesCoursParDefaut, EmpilerIndisponibiliteCoursCourante, DepilerIndisponibiliteCoursCourante},
    {"ApportsMatiere", LibererTableApportsMatiere, CreerTableApportsMatiere, CreerApportsMatiereParDefaut,
     EmpilerApportMatiereCourant, DepilerApportMatiereCourant},
    {"AccesLimitesRessources", LibererTableAccesRestreints, CreerTableAccesRestreints,
     CreerAccesLimitesRessourcesParDefaut, EmpilerAccesLimiteCourant, DepilerAccesLimiteCourant},
    {"AccesLimitesCours", LibererTablePRC, CreerTablePRC, CreerAccesLimitesCoursParDefaut,
     EmpilerAccesLimiteCoursCourant, DepilerAccesLimiteCoursCourant},
    {"QuotitesProfesseurs", LibererTableQuotitesProfesseurs, CreerTableQuotitesProfesseurs,
     CreerQuotitesProfesseursParDefaut, EmpilerQuotitesProfesseurCourantes, DepilerQuotitesProfesseurCourantes},
    {"RelationsRessourceEleve", LibererTableRelationsRessourceEleve, CreerTableRelationsRessourceEleve,
     CreerRelationsRessourceEleveParDefaut, EmpilerRelationRessourceEleveCourante,
     DepilerRelationRessourceEleveCourante},
    {"LibellesSalle", LibererTableLibellesSalles, CreerTableLibellesSalles, CreerLibellesSalleParDefaut,
     EmpilerLibelleSalleCourant, DepilerLibelleSalleCourant},
    {"PublicationSurInternet", LibererTablePublicationSurInternet, CreerTablePublicationSurInternet,
     CreerPublicationParDefaut, EmpilerNoeudCourant, DepilerNoeudCourant},
    {"Sites", LibererTablesSites, CreerTablesSites, CreerSitesParDefaut, EmpilerPositionsSites, DepilerPositionsSites},
    {"RelationsRessourceMatiere", LibererTableRelationsRessourceMatiere, CreerTableRelationsRessourceMatiere,
     CreerRelationsRessourceMatiereParDefaut, EmpilerRelationRessourceMatiereCourante,
     DepilerRelationRessourceMatiereCourante},
    {"Disciplines", LibererTableDisciplines, CreerTableDisciplines, nullptr, nullptr, nullptr},
    {"Modules", LibererTableModules, CreerTableModules, CreerModulesParDefaut, EmpilerModuleCourant,
     DepilerModuleCourant},
    {"RelationsCursusModule", LibererTableRelationsCursusModule, CreerTableRelationsCursusModule,
     CreerRelationsCursusModuleParDefaut, EmpilerRelationCursusModuleCourante, DepilerRelationCursusModuleCourante},
    {"RelationsApportPeriode", LibererTableRelationsApportPeriode, CreerTableRelationsApportPeriode,
     CreerRelationsApportPeriodeParDefaut, EmpilerRelationApportPeriodeCourante, DepilerRelationApportPeriodeCourante},
};

// The positions are saved in the table order, but for the room labels, right after the class labels.
constexpr std::string_view LibellesClasse = "LibellesClasse", LibellesSalle = "LibellesSalle";

// Runs Routine on each unit that has a position to save, with the room labels moved up. The
// sequence goes RelationsPartition, LibellesClasse, LibellesSalle, RegroupementsCours, and later
// from RelationsRessourceEleve straight to PublicationSurInternet. Saving and restoring both pass
// through here, so they can't disagree on the order.
template <class F>
void PourChaquePosition(F&& Routine) {
  for (const TypeUniteTables& U : OrdreTables) {
    // Two reasons to pass over a unit: a null Empiler, as the disciplines have, or being the room
    // labels, which the inner loop handles. Without the second test the room labels would be
    // pushed twice.
    if (!U.Empiler || U.Nom == LibellesSalle) continue;
    Routine(U);
    // For any unit but the class labels the work ends here. It also means that the room labels are
    // reached through the class labels: if that entry lost its Empiler or left the table, neither
    // would be visited.
    if (U.Nom != LibellesClasse) continue;
    for (const TypeUniteTables& Salle : OrdreTables)
      if (Salle.Nom == LibellesSalle && Salle.Empiler) Routine(Salle);
  }
}

// The structures sized by the grid, made in this order and freed in the same: the place-state words,
// the values per place, the diagnostics and their words, the slot-state grid of the current
// resource (the shared grid, and the per-place week sets of one resource's computation), the
// resources to update, the family accumulations, the per-place words of the workloads. Each unit
// adds its pair as it is written.
struct TypeStructureGrille {
  std::string_view Nom;
  // Receives the NombrePlaces in force when CreerStructuresGrille runs; a later change of the grid
  // reaches the structure through another free and make.
  void (*Creer)(int32_t NombrePlaces);
  void (*Liberer)();
};
// The size must follow the number of entries. With 7 declared and 6 written, the last one would
// hold null pointers, and CreerStructuresGrille would call through them; with 5 declared the code
// would not compile.
constexpr std::array<TypeStructureGrille, 6> StructuresGrille{{
    {"EtatsPlaces", CreerEtatsPlacesGrille, LibererEtatsPlacesGrille},
    {"ValPlaces", CreerValPlaces, LibererValPlaces},
    {"Diagnostics", CreerDiagnostics, LibererDiagnostics},
    {"EtatsPlacesRessource", CreerTamponsEtatsPlacesRessource, LibererTamponsEtatsPlacesRessource},
    {"CumulsFamilles", CreerCumulsFamilles, LibererCumulsFamilles},
    {"MotsPlacesCharges", CreerMotsPlacesCharges, LibererMotsPlacesCharges},
}};

// True from the end of CreerStructuresGrille until the next free. It is what lets
// LibererStructuresGrille be called at any time, including before the first make.
bool GStructuresExistent = false;
// Keeps its last value after a free, so it describes live structures only while
// GStructuresExistent is true.
int32_t GNombrePlacesStructures = 0;

// Each table code's registration; a code without one is registered as a placeholder.
constexpr std::array<void (*)(), NombreCodesTables> InscriptionsTables = [] {
  // The braces set every slot to null, and null is what EnregistrerTablesBase reads as "no
  // registration, use a placeholder". A code left out below is therefore handled, not undefined.
  std::array<void (*)(), NombreCodesTables> I{};
  // Slots are filled by code, so these lines may stand in any order; the registration order comes
  // from the values of the CT_ constants.
  I[CT_CIV] = InscrireCivilites;
  I[CT_PON] = InscrirePonderations;
  I[CT_CAL] = InscrireCalendriers;
  I[CT_MAD] = InscrireModesAdmission;
  I[CT_PAY] = InscrirePays;
  I[CT_LIE] = InscrireLieux;
  I[CT_TYP] = InscrireTypologiesCours;
  I[CT_STP] = InscrireStatutsProfesseurs;
  I[CT_JRF] = InscrireJoursFeries;
  I[CT_FMR] = InscrireFamilles;
  I[CT_SFM] = InscrireSousFamilles;
  I[CT_MAT] = InscrireMatieres;
  I[CT_RLM] = InscrireRelationsMatieres;
  I[CT_CUR] = InscrireCursus;
  I[CT_MDL] = InscrireModules;
  I[CT_RGC] = InscrireRegroupementsCours;
  I[CT_MCR] = InscrireMemosCours;
  I[CT_CRS] = InscrireCours;
  I[CT_RPC] = InscrireRelationsParenteCours;
  I[CT_RES] = InscrireRessources;
  I[CT_PRT] = InscrirePartitions;
  I[CT_RFM] = InscrireRelationsFamilles;
  I[CT_RLR] = InscrireRelationsRessources;
  I[CT_RLP] = InscrireRelationsPartitions;
  I[CT_LCL] = InscrireLibellesClasses;
  I[CT_RRU] = InscrireAccesRestreints;
  I[CT_IRS] = InscrireIndisponibilitesRessources;
  I[CT_ICR] = InscrireIndisponibilitesCours;
  I[CT_RLC] = InscrireRelationsCours;
  I[CT_PRC] = InscrireAccesLimitesCours;
  I[CT_APP] = InscrireQuotitesProfesseurs;
  I[CT_LSL] = InscrireLibellesSalles;
  I[CT_RRM] = InscrireRelationsRessourceMatiere;
  I[CT_ELE] = InscrireEleves;
  I[CT_LPP] = InscrireLiensPartie;
  I[CT_RRE] = InscrireRelationsRessourceEleve;
  I[CT_PAM] = InscrireApportsMatiere;
  I[CT_RCM] = InscrireRelationsCursusModule;
  I[CT_RAP] = InscrireRelationsApportPeriode;
  I[CT_PSI] = InscrirePublicationSurInternet;
  I[CT_SIT] = InscrireTablesSites;  // ".SIT", then ".TSI" at once
  // An empty routine rather than null. The CT_SIT entry has already registered both files, so this
  // code must add nothing; a null here would add a placeholder and push the number of each later
  // table up by one. It also requires CT_TSI to come right after CT_SIT.
  I[CT_TSI] = [] {};
  return I;
}();

}  // namespace

// Frees the stores in table order, from first to last, then the grid structures. It relies on each
// unit's Liberer accepting a store that was not made, since CreerToutesTables calls it before
// making anything.
void LibererToutesTables() {
  for (const TypeUniteTables& U : OrdreTables) U.Liberer();
  LibererStructuresGrille();
  // The rows are gone, so the base must stop counting as loaded, whichever caller asked for the
  // free.
  BaseChargee = false;
}

// Starts by freeing, so it can be called over existing tables: their rows are lost. The stores
// come out empty; default rows are a separate step, CreerStructuresParDefaut.
void CreerToutesTables() {
  LibererToutesTables();
  for (const TypeUniteTables& U : OrdreTables) U.Creer();
  // Uses NombrePlaces as it stands now, so the grid dimensions have to be set before this function
  // is called.
  CreerStructuresGrille();
  EnregistrerTablesBase();
}

// Saves the current row of each table so that a caller may move around freely. Each call adds one
// level to the units' stacks and must be matched by one DepilerToutesTables.
void EmpilerToutesTables() {
  PourChaquePosition([](const TypeUniteTables& U) { U.Empiler(); });
  // The family accumulations are not an entry of the unit list, so their position is pushed by
  // hand here and popped by hand in DepilerToutesTables.
  EmpilerCumulFamilleCourant();
}

// Undoes one EmpilerToutesTables. The order is the same and not reversed, which works because no
// unit's stack holds another unit's position.
void DepilerToutesTables() {
  PourChaquePosition([](const TypeUniteTables& U) { U.Depiler(); });
  DepilerCumulFamilleCourant();
}

// Fills the stores with their starting rows, following the table order with one exception for the
// sites. The order matters where a default row refers to a row of another table.
void CreerStructuresParDefaut() {
  // Opened before the first row is made and closed after the family list, so that all the nested
  // creations fall within this command.
  EmpilerCommande(CM_CREER_STRUCTURES_PAR_DEFAUT);
  // The default site comes before the resources: the blank room takes it, as every room made later
  // does and as the room read back from the files does.
  for (const TypeUniteTables& U : OrdreTables) {
    // Skips units without default rows, and the sites at their own place, since they were already
    // made ahead of the resources. Units are recognised here by the address of their routine, not
    // by Nom.
    if (!U.CreerParDefaut || U.CreerParDefaut == CreerSitesParDefaut) continue;
    // In practice the sequence runs StatutsProfesseur, Sites, Ressources, Partitions, and nothing
    // happens later when the loop meets the Sites entry. If the resources lost their default
    // routine, the default sites would no longer be made at all.
    if (U.CreerParDefaut == CreerRessourcesParDefaut) CreerSitesParDefaut();
    U.CreerParDefaut();
  }
  // Comes after the loop because the list is drawn up once the default rows are in place.
  ListerFamillesCumulees();
  DepilerCommande();
}

// Rebuilds the grid structures for the present NombrePlaces. Contents are not carried over: the
// old structures are freed first, even when the place count has not changed.
void CreerStructuresGrille() {
  LibererStructuresGrille();
  // All the structures get the same count in one pass, so a place index valid for one is valid for
  // the others.
  for (const TypeStructureGrille& S : StructuresGrille) S.Creer(NombrePlaces);
  GNombrePlacesStructures = NombrePlaces;
  // Set last, once each structure has been made.
  GStructuresExistent = true;
}

// Does nothing when the structures don't exist, which makes repeated calls and the call at the
// start of CreerStructuresGrille harmless.
void LibererStructuresGrille() {
  if (!GStructuresExistent) return;
  for (const TypeStructureGrille& S : StructuresGrille) S.Liberer();
  GStructuresExistent = false;
}

bool StructuresGrilleExistent() { return GStructuresExistent; }
// Compare with NombrePlaces to tell whether the structures still fit the grid, after checking
// StructuresGrilleExistent.
int32_t NombrePlacesStructures() { return GNombrePlacesStructures; }

// Registers the files afresh, in ascending code order, since a table's number depends on how many
// were registered before it: code 0 gets number 1, code 41 gets number 42. Earlier registrations
// are dropped first, otherwise a second call would go on counting from where the first stopped.
void EnregistrerTablesBase() {
  LibererTablesInscrites();
  for (int32_t Code = 0; Code < NombreCodesTables; ++Code) {
    // A null entry falls through to the placeholder below; a unit's own routine ends the turn with
    // the continue.
    if (const auto Inscrire = InscriptionsTables[static_cast<size_t>(Code)]) {
      Inscrire();
      continue;
    }
    // Just the extension is filled in; the other fields keep their defaults. The entry exists to
    // take up one number, so the codes after it keep theirs.
    TypeInscriptionTable Reservee;
    Reservee.Extension = ExtensionsTables[static_cast<size_t>(Code)];
    NumerosFichiersTables[static_cast<size_t>(Code)] = InscrireTable(Reservee);
  }
}

void InitialiserUniteToutesTables() { TracerModule("Initialisation du module ToutesTables."); }

// Frees through the same path as a normal reset, so stopping after an earlier LibererToutesTables
// is fine.
void FinaliserUniteToutesTables() {
  TracerModule("Finalisation du module ToutesTables.");
  LibererToutesTables();
}
