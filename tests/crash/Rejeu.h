// The replayer of the power-loss trials: from the files of a folder as they were before a run and
// the log of the calls that changed them (FormatAppels.h) up to a cut point, the states a power
// loss at that point may leave. The model is an ordered file system journaling its data:
//   - what was flushed is there: a file's writes and size changes by fsync or fdatasync of the
//     file, the names of a folder (creations, renames, links, deletions, folders made or removed)
//     by fsync of the folder (a rename between two folders is one change, flushed by either's
//     fsync); sync and syncfs flush everything;
//   - of what was not flushed, each file keeps any prefix of its own writes and size changes, in
//     their order; the name changes not flushed keep a prefix of theirs, in the order they were made
//     (the journal commits them in that order): a rename or a creation after it may be undone.
// A name flushed whose data was not (the rename of a temporary before its data was synced) keeps
// only a prefix of that data: the state a missing fsync leaves. Write-back does not keep a write
// whole either: the first write a file does not keep may also be kept in part, torn at a sector
// boundary (512 or 4096 bytes) or some of its pages and not the ones before them (`Dechirer`). Only the folder given as root is
// modelled; calls on paths outside it are left out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/crash/FormatAppels.h"

namespace appels {

// The files of a state: path relative to the root -> content; folders listed apart (relative).
struct TypeEtatDossier {
  std::map<std::string, std::string> Fichiers;
  std::vector<std::string> Dossiers;
};

// Which of the operations not flushed a state keeps: for each file with pending operations (by its
// number in `Attentes`), how many of them, in order; and how many of the pending name changes.
struct TypeChoix {
  std::vector<size_t> Prefixes;
  size_t Noms = 0;
  // For each file with pending operations, the byte ranges [start, end) (file offsets) of its first
  // pending write not kept that reach the disk all the same; none: nothing of it.
  std::vector<std::vector<std::pair<int64_t, int64_t>>> Morceaux;
};

// The sector sizes a write may be torn at, and the page size write-back writes in.
inline constexpr int64_t SecteurPetit = 512, SecteurGrand = 4096, TaillePage = 4096;

class TRejeu {
 public:
  // Root: the folder the run changed, as the log names it (absolute). Depart: its files before the run.
  TRejeu(const std::string& Racine, TypeEtatDossier Depart);

  // Replays the records [0, Coupure) of Appels (a new replay each call).
  void Rejouer(const std::vector<TypeAppel>& Appels, size_t Coupure);

  // The pending data operations of each file that has some (one entry per file), and the number of
  // pending name changes: what a choice may keep.
  const std::vector<size_t>& Attentes() const { return FAttentes; }
  size_t NomsEnAttente() const { return FNomsEnAttente; }
  // The choices that keep nothing pending, everything pending (the state a kill leaves), the names
  // without the data, or a prefix drawn at random for each.
  TypeChoix Rien() const;
  TypeChoix Tout() const;
  // Every name change kept, no pending data: a rename that reached the disk before its file's bytes.
  TypeChoix NomsSansDonnees() const;
  TypeChoix AuHasard(std::mt19937& Hasard) const;
  // Choix with, in each file that has a pending write across a sector boundary, its prefix ending
  // before one of them (drawn) and that write kept in part: torn at a sector boundary inside it (512
  // or 4096 bytes, drawn), or, one time in two where it spans several pages, some of its pages kept
  // with one before them lost (out of order).
  TypeChoix Dechirer(TypeChoix Choix, std::mt19937& Hasard) const;

  // The state a choice gives.
  TypeEtatDossier Etat(const TypeChoix& Choix) const;

  // A folder's regular files and sub-folders, read whole; and a state written into a new folder.
  static TypeEtatDossier Lire(const std::filesystem::path& Dossier);
  static void Ecrire(const TypeEtatDossier& Etat, const std::filesystem::path& Dossier);

 private:
  struct TypeOperationDonnees {
    bool Troncature = false;
    int64_t Decalage = 0;  // a write's offset, or a truncation's size
    std::string Octets;
  };
  struct TypeFichier {
    std::string Durable;
    std::vector<TypeOperationDonnees> Attente;
  };
  struct TypeOperationNom {
    TypeSorte Sorte{};
    std::string Chemin, Chemin2;  // relative to the root
    int Fichier = -1;             // the file a creation, a rename or a link names
    std::vector<std::string> Dossiers;  // the folders whose flush (any of them) makes it durable
    bool Durable = false;
  };

  std::string Relatif(const std::string& Chemin) const;  // "" outside the root
  static std::string Parent(const std::string& Relatif);
  static void Appliquer(std::string& Contenu, const TypeOperationDonnees& O);

  std::string FRacine;
  TypeEtatDossier FDepart;
  std::vector<TypeFichier> FFichiers;
  std::map<std::string, int> FNomsDepart;
  std::vector<TypeOperationNom> FNoms;
  std::vector<size_t> FAttentes;
  std::vector<int> FFichiersEnAttente;  // the file of each entry of FAttentes
  size_t FNomsEnAttente = 0;
};

}  // namespace appels
