// The writing phase of the export for Quivel: the open base as nineteen dBase files in one folder.
//
// Quivel reads the base as nineteen tables ("TYX_MATIERE.DBF" to "TYX_ELEVE.DBF") that carry no
// identifier of the base: every row is numbered by its rank in an ordering of its table (its position
// in an index, from 1; 0 for no row), and the files refer to each other by those ranks. A file of
// another run, or one wrong byte, therefore breaks every reference into it.
//
// So the set is replaced whole or not at all: the nineteen files are written into a fresh staging
// folder inside the export folder (base/DBase.h writes each through a temporary file, every write
// checked), and only once all nineteen are there are they renamed into the export folder, each
// previous file becoming its ".BAK", and the folder synced. A file that cannot be written stops the
// export there: the previous nineteen files stay as they were, and the staging folder is removed on
// every path. A staging folder left by a process killed meanwhile is a hidden folder ".quivel-..."
// that nothing reads.
//
// The rows follow the walked index of each table; the courses written are those of `CoursExportes`,
// which the preparation of the export (or a test) fills. Every table's current row is pushed before
// and popped after. Main thread only, while no request runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/DateHeure.h"
#include "runtime/Memoire.h"

// The parameter of the writing phase: the export folder, and whether every file so far was written.
struct TypeParametreEcritureDBase {
  std::string Dossier;
  bool Reussi = false;
};

// The date of the export, written as the constants' IMPDATE.
extern TypeDateHeure DateExportQuivel;
// Minutes after midnight of the start of the first hour label; set by `EcrireTablesQuivel`.
extern int32_t DebutPremiereHeure;
// The course records to export (a sorted set, initialised by the unit's start).
extern TypeEnsembleTrie CoursExportes;

// The nineteen files, in the order they are written.
inline constexpr std::array<const char*, 19> FichiersQuivel = {
    "TYX_MATIERE.DBF",   "TYX_CIVILITE.DBF",  "TYX_DISCIPLINE.DBF",          "TYX_PONDERATION.DBF",
    "TYX_PROFESSEUR.DBF", "TYX_GROUPE.DBF",    "TYX_CLASSE.DBF",              "TYX_PARTITION.DBF",
    "TYX_PARTIE.DBF",    "TYX_SALLE.DBF",     "TYX_RELATIONRESSOURCE.DBF",   "TYX_COURS.DBF",
    "TYX_RELATIONCOURS.DBF", "TYX_JOURFERIE.DBF", "TYX_CONSTANTE.DBF",         "TYX_LIBELLEHEURE.DBF",
    "TYX_LIEU.DBF",      "TYX_PAYS.DBF",      "TYX_ELEVE.DBF"};

// Places of the grid as minutes: 0 for -1 (none), else N × (60 div NombrePasParHeure), in 32-bit
// arithmetic.
int32_t PlacesEnMinutes(int32_t N);
// The minutes from Monday midnight to the start of place P; -1 (written as the unsigned 4294967295)
// when P is not a place of the grid.
int32_t MinutesDePlace(int32_t P);
// The name of a resource kind, on its low 7 bits: "Professeur", "Groupe", "Classe", "PartieDivision"
// (3 and 4), "Salle", "???" for the others.
std::string_view NomGenreRessource(uint8_t Genre);

// Writes the nineteen files of the open base into Parametre.Dossier, an absolute folder (none or a
// relative one is refused), as said above; the file names are the fixed ones. Reussi: True when
// the new set is in place; False, the reason in the table layer's trace, when any file failed, the
// previous set then untouched. Exceptions other than the writer's pass through, the tables popped
// and the staging folder removed all the same.
void EcrireTablesQuivel(TypeParametreEcritureDBase& Parametre);

void InitialiserUniteExportQuivel();
void FinaliserUniteExportQuivel();
