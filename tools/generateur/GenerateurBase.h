// The base generator: bases of a known shape, made through the table units' own creation routines,
// for the tests, the benchmarks and the demonstration program.
//
// Three sizes. The empty base holds only the default rows. The unit base is small enough to reason
// about in a test: 3 teachers, 1 group, 2 classes with a partition of two parts each, 3 rooms and a
// room group, 5 subjects, 2 calendars, 10 students, 10 courses (one of them split into two pieces)
// with 33 resource rows (a group's course holds its classes' rows too); a grid of 6 days of 8 one-hour
// places. The realistic base reads like a French secondary school: 150 teachers, 20 groups, 60 classes with
// 300 parts, 80 rooms and a room group, 200 subjects, 2,500 students each in three resources (their class, a
// half-class and a language part), 3,000 courses (100 split over the weeks into two pieces) with 10,360
// resource rows, each subject taught at most three hours a day to a class; a grid of 6 days (Monday to
// Saturday) of 12 hours of 4 steps. Courses are placed by a simple first fit: no resource is in two courses
// at one place and week, nor a subject with a daily maximum past it for a class (a course finding no place is
// left to be placed). `Echelle` multiplies every count of the realistic base, not its grid. The random base
// is small and drawn from `Graine`, for tests over many bases: 3 to 8 teachers, 2 to 4 classes each with a
// partition of two parts, 3 to 6 rooms of which two make a room group, 20 to 60 courses of 1 to 3 places (one
// course split over the semesters into two pieces, some floating) each with a teacher, its public (a
// class or a part) and a room; imperative and weighted unavailabilities of teachers and rooms, one
// public holiday, locked weeks; a grid of 5 days of 8 places. Its first fit also keeps clear of the
// imperative unavailabilities and of the holiday.
//
// Same options, same rows: names and choices come from a pseudo-random sequence seeded by `Graine`
// alone, and the rows are created in a fixed order, so the same seed writes the same table files.
//
// Rows are made the way requests make them (the units' `Creer...` routines, with their companions and
// counters), with write-through off: the caller saves the base once, whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace generateur {

enum class TypeTailleBase : uint8_t { TB_Vide, TB_Unite, TB_Realiste, TB_Aleatoire };

struct TypeOptionsGenerateur {
  TypeTailleBase Taille = TypeTailleBase::TB_Realiste;
  int32_t Echelle = 1;  // 1 to 100; the realistic base's counts are multiplied by it
  uint64_t Graine = 1;
  // False: every course is left to be placed (`EC_APoser`, `PlaceNonPlacee`), whatever the size.
  bool PlacementInitial = true;
  // Kinds of defect written into the filled base by `EcrireBaseGeneree`, one damage each
  // (tools/generateur/EndommagerBase.h); none by default.
  std::vector<uint32_t> Defauts = {};
};

// The rows a size makes, beyond the default rows.
struct TypeComptesBase {
  int32_t Professeurs = 0, Groupes = 0, Classes = 0, Parties = 0, Salles = 0, GroupesSalles = 0, Matieres = 0,
          Calendriers = 0, Eleves = 0, Appartenances = 0;
  int32_t Jours = 0, HeuresParJour = 0, PasParHeure = 0;
  // Course rows of every kind, of which the parents of split courses (each with two pieces), and
  // course-resource rows.
  int32_t Cours = 0, CoursFractionnes = 0, RelationsCours = 0;
  bool operator==(const TypeComptesBase&) const = default;
};

// The counts Options asks for (for the random base, the counts its seed draws).
TypeComptesBase ComptesPrevus(const TypeOptionsGenerateur& Options);

// Gives the grid its size for Options (working days Monday to Saturday). Called before the base is
// created or read, since the tables size their per-place structures when they are made. False for a
// grid the system refuses.
bool PreparerGrille(const TypeOptionsGenerateur& Options);

// Fills the open base, freshly created (default rows only), with the rows of Options: write-through
// off meanwhile, the rights of the server's own account. False, with the reason in Erreur, when a
// creation is refused; the base then holds what was made before it.
bool RemplirBase(const TypeOptionsGenerateur& Options, std::string& Erreur);

// Writes the base of Options as the table files of a base at Chemin (".SMP"), replacing any base
// there: `CreerNouvelleBase`, `RemplirBase`, the damages of `Options.Defauts`, `SauverBase`, then
// `FermerBase`. The caller has
// registered the console, the dialogs and the globals' sheet the base lifecycle speaks to
// (base/OuvertureBase.h) and installed the header's reader and writer.
bool EcrireBaseGeneree(const std::string& Chemin, const TypeOptionsGenerateur& Options, std::string& Erreur);

}  // namespace generateur
