#include "model/UnitesModel.h"

#include "model/placement/Contraintes.h"
#include "model/placement/Diagnostics.h"
#include "model/placement/MoteurPlacement.h"
#include "model/placement/PlacementCours.h"
#include "model/placement/PlacementProvisoire.h"
#include "model/placement/SemainesRessources.h"
#include "model/placement/Sites.h"
#include "model/resources/Calendriers.h"
#include "model/resources/Charges.h"
#include "model/resources/CommandesCoursChamps.h"
#include "model/resources/CompatibilitesRessources.h"
#include "model/resources/CumulsFamilles.h"
#include "model/resources/Cours.h"
#include "model/resources/DomaineCourant.h"
#include "model/resources/Eleves.h"
#include "model/resources/EtatsPlacesRessource.h"
#include "model/resources/LiensPartie.h"
#include "model/resources/Matieres.h"
#include "model/resources/MemosCours.h"
#include "model/resources/PlacementCours.h"
#include "model/resources/RelationsApportPeriode.h"
#include "model/resources/RelationsRessourceEleve.h"
#include "model/resources/Ressources.h"
#include "model/tables/AccesRestreints.h"
#include "model/tables/ApportsMatiere.h"
#include "model/tables/Civilites.h"
#include "model/tables/ComposantesGroupe.h"
#include "model/tables/CoursLies.h"
#include "model/tables/Cursus.h"
#include "model/tables/DemiPension.h"
#include "model/tables/EcritureLignes.h"
#include "model/tables/EtatsPlaces.h"
#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Indisponibilites.h"
#include "model/tables/Familles.h"
#include "model/tables/JoursFeries.h"
#include "model/tables/Libelles.h"
#include "model/tables/LibellesHeures.h"
#include "model/tables/OptionsPlacement.h"
#include "model/tables/ParametresBase.h"
#include "model/tables/ParametresGeneraux.h"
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
#include "model/tables/ToutesTables.h"
#include "model/tables/TypologiesCours.h"
#include "model/tables/ValeursPlaces.h"

std::span<const TypeUnite> UnitesModel() {
  static const TypeUnite Unites[] = {
      {"FichiersBase", InitialiserUniteFichiersBase, FinaliserUniteFichiersBase},
      {"FichiersTables", InitialiserUniteFichiersTables, FinaliserUniteFichiersTables},
      {"PileCommandes", InitialiserUnitePileCommandes, FinaliserUnitePileCommandes},
      {"EcritureLignes", InitialiserUniteEcritureLignes, FinaliserUniteEcritureLignes},
      // The base parameters live from start to stop, whatever base is open.
      {"ParametresBase", InitialiserUniteParametresBase, FinaliserUniteParametresBase},
      // So do the settings kept in globals; the labels before the general parameters, which read them.
      {"LibellesHeures", InitialiserUniteLibellesHeures, FinaliserUniteLibellesHeures},
      {"ParametresGeneraux", InitialiserUniteParametresGeneraux, FinaliserUniteParametresGeneraux},
      {"DemiPension", InitialiserUniteDemiPension, FinaliserUniteDemiPension},
      {"OptionsPlacement", InitialiserUniteOptionsPlacement, FinaliserUniteOptionsPlacement},
      // The table units, then the routines over all of them (which free every store at the stop).
      {"Civilites", InitialiserUniteCivilites, FinaliserUniteCivilites},
      {"Ponderations", InitialiserUnitePonderations, FinaliserUnitePonderations},
      {"Calendriers", InitialiserUniteCalendriers, FinaliserUniteCalendriers},
      {"JoursFeries", InitialiserUniteJoursFeries, FinaliserUniteJoursFeries},
      {"PaysLieuxModesAdmission", InitialiserUnitePaysLieuxModesAdmission, FinaliserUnitePaysLieuxModesAdmission},
      {"TypologiesCours", InitialiserUniteTypologiesCours, FinaliserUniteTypologiesCours},
      {"StatutsProfesseurs", InitialiserUniteStatutsProfesseurs, FinaliserUniteStatutsProfesseurs},
      {"Familles", InitialiserUniteFamilles, FinaliserUniteFamilles},
      {"SousFamilles", InitialiserUniteSousFamilles, FinaliserUniteSousFamilles},
      {"Matieres", InitialiserUniteMatieres, FinaliserUniteMatieres},
      {"RelationsMatieres", InitialiserUniteRelationsMatieres, FinaliserUniteRelationsMatieres},
      {"Cursus", InitialiserUniteCursus, FinaliserUniteCursus},
      {"RegroupementsCours", InitialiserUniteRegroupementsCours, FinaliserUniteRegroupementsCours},
      {"Ressources", InitialiserUniteRessources, FinaliserUniteRessources},
      {"Partitions", InitialiserUnitePartitions, FinaliserUnitePartitions},
      {"RelationsRessources", InitialiserUniteRelationsRessources, FinaliserUniteRelationsRessources},
      {"ComposantesGroupe", InitialiserUniteComposantesGroupe, FinaliserUniteComposantesGroupe},
      {"RelationsFamilles", InitialiserUniteRelationsFamilles, FinaliserUniteRelationsFamilles},
      {"RelationsPartitions", InitialiserUniteRelationsPartitions, FinaliserUniteRelationsPartitions},
      {"Libelles", InitialiserUniteLibelles, FinaliserUniteLibelles},
      {"AccesRestreints", InitialiserUniteAccesRestreints, FinaliserUniteAccesRestreints},
      {"RelationsCours", InitialiserUniteRelationsCours, FinaliserUniteRelationsCours},
      {"Indisponibilites", InitialiserUniteIndisponibilites, FinaliserUniteIndisponibilites},
      {"QuotitesProfesseurs", InitialiserUniteQuotitesProfesseurs, FinaliserUniteQuotitesProfesseurs},
      {"RelationsRessourceMatiere", InitialiserUniteRelationsRessourceMatiere,
       FinaliserUniteRelationsRessourceMatiere},
      {"Eleves", InitialiserUniteEleves, FinaliserUniteEleves},
      {"LiensPartie", InitialiserUniteLiensPartie, FinaliserUniteLiensPartie},
      {"RelationsRessourceEleve", InitialiserUniteRelationsRessourceEleve, FinaliserUniteRelationsRessourceEleve},
      {"ApportsMatiere", InitialiserUniteApportsMatiere, FinaliserUniteApportsMatiere},
      {"RelationsCursusModule", InitialiserUniteRelationsCursusModule, FinaliserUniteRelationsCursusModule},
      {"RelationsApportPeriode", InitialiserUniteRelationsApportPeriode, FinaliserUniteRelationsApportPeriode},
      {"PublicationSurInternet", InitialiserUnitePublicationSurInternet, FinaliserUnitePublicationSurInternet},
      {"Sites", InitialiserUniteSites, FinaliserUniteSites},
      {"MemosCours", InitialiserUniteMemosCours, FinaliserUniteMemosCours},
      {"Cours", InitialiserUniteCours, FinaliserUniteCours},
      {"RelationsParenteCours", InitialiserUniteRelationsParenteCours, FinaliserUniteRelationsParenteCours},
      {"CoursLies", InitialiserUniteCoursLies, FinaliserUniteCoursLies},
      // The weeks of the course operation in progress, and the refresh of a course's resources that a
      // new course-resource row runs.
      {"DomaineCourant", InitialiserUniteDomaineCourant, FinaliserUniteDomaineCourant},
      {"PlacementCours", InitialiserUnitePlacementCours, FinaliserUnitePlacementCours},
      // The courses' part of the deletion of a weighting, a typology or a grouping, through the
      // courses' field commands.
      {"CommandesCoursChamps", InitialiserUniteCommandesCoursChamps, FinaliserUniteCommandesCoursChamps},
      // The placement of the courses until the engine replaces it by registering its own.
      {"PlacementProvisoire", InitialiserUnitePlacementProvisoire, FinaliserUnitePlacementProvisoire},
      // The weeks of a resource in a course and the weeks it is free to join it; the placement's own
      // engine, registered over the interim one, which it replaces whole.
      {"SemainesRessources", InitialiserUniteSemainesRessources, FinaliserUniteSemainesRessources},
      {"PlacementCoursCourant", InitialiserUnitePlacementCoursCourant, FinaliserUnitePlacementCoursCourant},
      {"MoteurPlacement", InitialiserUniteMoteurPlacement, FinaliserUniteMoteurPlacement},
      // The per-place structures and what is computed on them; the compatibility of two resources
      // installs itself in the links between parts.
      {"ValeursPlaces", InitialiserUniteValeursPlaces, FinaliserUniteValeursPlaces},
      // The diagnostics register with the values per place, to which the placement's strikes report.
      {"Diagnostics", InitialiserUniteDiagnostics, FinaliserUniteDiagnostics},
      // The constraints of the placement, built once.
      {"Contraintes", InitialiserUniteContraintes, FinaliserUniteContraintes},
      {"EtatsPlaces", InitialiserUniteEtatsPlaces, FinaliserUniteEtatsPlaces},
      {"EtatsPlacesRessource", InitialiserUniteEtatsPlacesRessource, FinaliserUniteEtatsPlacesRessource},
      {"CompatibilitesRessources", InitialiserUniteCompatibilitesRessources, FinaliserUniteCompatibilitesRessources},
      // The workloads, the routine of the resources to update and the service that drains them, over
      // the family accumulations.
      {"CumulsFamilles", InitialiserUniteCumulsFamilles, FinaliserUniteCumulsFamilles},
      {"Charges", InitialiserUniteCharges, FinaliserUniteCharges},
      {"ToutesTables", InitialiserUniteToutesTables, FinaliserUniteToutesTables},
  };
  return Unites;
}
