// The group rows of courses: a course attended by classes or parts may also carry a row for a group
// (kind 1) whose classes and parts are exactly the course's. That row is derived, never chosen: it
// must agree with the course's classes and parts, and `CompacterRelationsCours` checks the agreement
// after every change that can upset it and, when asked, repairs it.
//
// Every routine keeps the current course, resource and rows of the tables it walks. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

// The resources R1 and R2 contain (`ParcourirRessourcesLiees`) are the same set.
bool MemesRessourcesLiees(uint32_t R1, uint32_t R2);
// The classes and parts related to group record Groupe are exactly the sorted records of Ensemble.
bool ComposantesEgales(const std::vector<uint32_t>& Ensemble, uint32_t Groupe);
// A group other than record Exclu whose classes and parts are exactly Ensemble (sorted), the groups
// tested in name order; 0 when none.
uint32_t TrouverGroupeDeComposantes(const std::vector<uint32_t>& Ensemble, uint32_t Exclu);
// The groups by their classes and parts, read once: for a run that looks up many sets while no
// group changes but those it is told of. Answers what `TrouverGroupeDeComposantes` (Exclu 0) would.
class TGroupesParComposantes {
 public:
  // Reads every group of the resources table; the current resource is kept.
  TGroupesParComposantes();
  // The first group in name order whose classes and parts are exactly Ensemble (sorted); 0 when none.
  uint32_t Trouver(const std::vector<uint32_t>& Ensemble) const;
  // Group record Groupe was made, its components added: it is read and joins the lookup.
  void Ajouter(uint32_t Groupe);

 private:
  std::map<std::vector<uint32_t>, uint32_t> FGroupes;
};
// The group whose components are the classes and parts of course record Cours whose rows meet the
// course's weeks; 0 when none (or the course is missing).
uint32_t GroupeDesClassesDuCours(uint32_t Cours);
// Whether the group rows of the current course disagree with its classes and parts; with Appliquer
// they are made to agree (a row removed, or its weeks changed through
// `CM_MODIFIER_PRESENCE_RESSOURCE_COURS`). False for a split's parent, without a current course, or
// when the course has no group row among its weeks.
bool CompacterRelationsCours(bool Appliquer);
// `CompacterRelationsCours` as an action of course walks: Appliquer is the byte at Argument (False
// when null); never stops the walk.
bool CompacterRelationsCoursParcours(void* Argument);
// The current resource is a class or a part and a resource relation joins group record Groupe (first)
// to it (second).
bool RessourceCouranteDansRelation(uint32_t Groupe);
