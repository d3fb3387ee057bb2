// Damaged bases, for the tests of the verification and for demonstrations of a repair: one damage
// per defect kind that the course test and the overlap test look for, and for three kinds of the
// resource tests (an empty name whose code is taken as a name, a first name on a room, a link between
// parts of two classes), each written into the rows of the open base by the
// table units' own store operations (written through), never through the commands that would refuse
// or mend it.
//
// Each damage takes a course that no earlier damage took, the first in record order that suits it: a
// placed simple course with at least one resource and at least two weeks (for an overlap, a second
// one placed on weeks of the first's), or the parent of a split course with two placed pieces. The
// damages of resources take two named resources that no earlier damage took instead (two teachers,
// two rooms, parts of two classes). A base with too few such courses or resources for the kinds asked
// is refused.
// Each damage is chosen so that, on a sound base, the verification finds that kind there (with the
// kinds the same correction always brings along, which `DefautsAttendus` names), in memory and once
// the base is read again: no damage is of a kind a load mends (a course of no duration, weeks past
// 52).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace generateur {

// The kinds `EndommagerBase` can write, in increasing order.
const std::vector<uint32_t>& GenresEndommageables();
bool GenreEndommageable(uint32_t Genre);

// The kinds a sound base damaged for Genre shows to a verification that only looks: Genre itself
// and those that come with it by the course test's own rules (a placed course off the grid is also
// in a wrong state, among others). Empty for a kind that cannot be written.
std::vector<uint32_t> DefautsAttendus(uint32_t Genre);

// One damage written: its kind and the course record it was written on (for a damage that spans
// two simple courses, the first), or, for a damage of resources, 0 and the resource record the
// verification finds it on.
struct TypeEndommagement {
  uint32_t Genre = 0;
  uint32_t Cours = 0;
  uint32_t Ressource = 0;
};

// Writes one damage per element of Genres, in that order, into the open base; the courses' stamping
// suspended meanwhile. False, with the reason in Erreur, for a kind that cannot be written or when no
// course is left for one; the damages written before it stay. Faits (may be null) receives what was
// written.
bool EndommagerBase(const std::vector<uint32_t>& Genres, std::string& Erreur,
                    std::vector<TypeEndommagement>* Faits = nullptr);

// Damages of one table file of a closed base, as a disk, a copy cut short or a hand may leave them,
// for the loader to count and the verification and the repair to report.
enum class TypeDommageFichier : uint8_t {
  DF_CoupeDansLigne,     // the file cut halfway, inside a row
  DF_CoupeEntreLignes,   // the file cut halfway, on a row boundary
  DF_OctetsInverses,     // every byte of the first row inverted
  DF_LigneSupprimee,     // the first row freed (all 0xFF): the rows that name it name nothing
  DF_ReferenceInconnue,  // the first row names, at DecalageReference, a row no file holds
  DF_LigneEnDouble,      // the last row made a copy of the one before it
  DF_FichierVide,        // the file emptied, its filler row too
};
// What a file damage did: the slot it touched (0 for a cut) and the file's size before and after.
struct TypeDommageFichierFait {
  uint32_t Slot = 0;
  uint64_t TailleAvant = 0, TailleApres = 0;
};
// Writes Dommage into the table file Fichier of rows of TailleLigne bytes ("the first row": the first
// slot past the filler that is not free). False, with the reason in Erreur, when the file cannot be
// read or written, or holds too few rows for the damage (two for a cut, two rows for a duplicate).
bool EndommagerFichierTable(const std::string& Fichier, uint32_t TailleLigne, TypeDommageFichier Dommage,
                            std::string& Erreur, TypeDommageFichierFait* Fait = nullptr,
                            uint32_t DecalageReference = 0);

// Reads a list of kinds written "K,K,...": decimal numbers separated by commas, each a kind
// `EndommagerBase` can write (a kind may come again: one more course damaged). False, with the reason in
// Erreur, otherwise.
bool LireGenresDefauts(std::string_view Texte, std::vector<uint32_t>& Genres, std::string& Erreur);

}  // namespace generateur
