// The texts by which resources, their partitions, statuses and subjects are shown to people: in the
// modification journal, in messages and in the course texts (model/resources/TextesCours.h).
//
// Each routine reads the current row of its table and gives the empty text when that row is not of
// the kind it names (or there is none); tables it moves to are put back. Texts are Windows-1252.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Whether the subjects' labels are shown with their code (`LibelleMatiereCourante()`); off until a
// display asks for it.
extern bool AffichageCodeMatiere;

// The current partition's name, or the language's text of "SupConstOption1" when it has none.
std::string LibellePartition();
// `LibellePartition` of the partition of the current resource, a part.
std::string LibellePartitionDePartie();
// The name of teacher status record Statut; that of the current teacher's status.
std::string LibelleStatut(uint32_t Statut);
std::string LibelleStatutProfesseur();
// The current teacher's `Nom`; with AvecPrenom, then a blank and the trimmed `Prenom` when neither
// is empty; with AvecCivilite, its civility's text and a blank in front when that text is not empty.
std::string NomProfesseur(bool AvecCivilite, bool AvecPrenom);
// The `Code` of the current group, class or part.
std::string CodeRessource();
// The current group, class or part when it has a name: with AvecCode the code and a blank when the
// code is not empty, then `Nom`. For a part, with AvecPartition and of the first family (kind 3),
// "<" its partition's label "> " in front; then, with AvecClasse, "<" its class's name "> " in front
// of all: "<3A> <Langues> G1".
std::string NomRessource(bool AvecCode = false, bool AvecPartition = false, bool AvecClasse = false);
// `NomRessource()` of what the current resource belongs to (a part: its class).
std::string NomClasseDePartie();
// The name of the room group that holds the current room.
std::string NomGroupeDeSalles();
// The current room's name when it has one; with AvecGroupe and a room group holding it, then " (",
// the group's name and ")".
std::string NomSalle(bool AvecGroupe);
// The current subject's `Libelle` when not empty; with AvecCode and a code, `Code` " - " cut to 19
// characters, then `Libelle`, the whole cut to 49. The form without argument follows
// `AffichageCodeMatiere`.
std::string LibelleMatiereCourante(bool AvecCode);
std::string LibelleMatiereCourante();
