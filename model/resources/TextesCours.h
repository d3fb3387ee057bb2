// The texts that describe the current course to people, one per aspect: its duration, subject,
// weeks, weighting, teachers, groups and rooms. The modification journal writes them for each course
// a command touches.
//
// Each routine reads the current course (`TableCours`) and answers its text, empty when there is
// nothing to say (or no current course); every table it moves is put back, the current course
// included. A list of resources is written in the order of the course's walks
// (model/resources/ParcoursCoursRessources.h), its items separated by ", ", an empty item left out.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/Domaine.h"

// The course's `Duree` as hours and minutes, with the language's hour mark ("1h30").
std::string TexteDureeCours();
// The label of its subject (`LibelleMatiereCourante()`); empty for subject record 0 or 1, the base's
// subject to be given.
std::string TexteMatiereCours();
// The weeks of Semaines the course is placed on as date ranges, "au dd mmm" (weeks counted from the
// base's first Monday): a placed course's runs go from and to the day of its place, those of a
// course not placed from the base's first to its last working day.
std::string TexteSemainesCours(const TypeDomaineHebdomadaire& Semaines);
// The text of its weighting in the default mode, empty for one hour with SansHeureEntiere.
std::string TextePonderationCours(bool SansHeureEntiere);
// Its teachers over the weeks of Semaines (for a course not floating, those it is placed on), each
// written by Mode: 0 to 3 `NomProfesseur` without / with civility (0, 1 without; 2, 3 with) and
// without / with first name (0, 2 without; 1, 3 with), 4 its code, 5 its first name, 6 its external
// identifier.
std::string TexteProfesseursCours(const TypeDomaineHebdomadaire& Semaines, uint8_t Mode);
// Its groups over the weeks of Semaines the course has; when it has none, its classes then its
// parts; each by `NomRessource`(AvecCode, AvecPartition, AvecClasse). Genres receives the kinds
// written, bit n for kind n.
std::string TexteGroupesCours(const TypeDomaineHebdomadaire& Semaines, bool AvecCode, bool AvecPartition,
                              uint8_t& Genres, bool AvecClasse);
// Its rooms over the weeks of Semaines, a room held by several rows in a row (a room standing for
// several rooms) written once with their number, "ETAGE1(3)". Each is written by Mode: 0 `NomSalle`
// without its group, 1 with it, 2 its code, 3 the name of its site (each site once, no number), 4
// its external identifier.
std::string TexteSallesCours(const TypeDomaineHebdomadaire& Semaines, uint8_t Mode);
