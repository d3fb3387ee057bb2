/*
 * Replays a log of file calls in memory, then builds the folder contents left when only some of
 * their effects reached the disk. Rejouer walks the log with the names as the process saw them:
 * data operations queue on their file until a flush applies them, while name changes go to one
 * ordered list and are marked when flushed. Etat starts again from the initial names and reads
 * that list and those queues through a TypeChoix. Files are known by their index in FFichiers, so
 * a rename or a link moves a number, not contents. Rejouer must run first, and a choice fits only
 * the replay it was made from.
 */
#include "tests/crash/Rejeu.h"

#include <fcntl.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

namespace appels {

namespace fs = std::filesystem;

// Normalizing can leave a final slash, which the loop removes: Relatif expects the separator right
// after the root's last character. The size test keeps a root of "/" from becoming empty.
TRejeu::TRejeu(const std::string& Racine, TypeEtatDossier Depart)
    : FRacine(fs::path(Racine).lexically_normal().string()), FDepart(std::move(Depart)) {
  while (FRacine.size() > 1 && FRacine.back() == '/') FRacine.pop_back();
}

std::string TRejeu::Relatif(const std::string& Chemin) const {
  if (Chemin == FRacine) return ".";
  // The slash test keeps out siblings that merely share the prefix: with root "/r", "/r/a/b" gives
  // "a/b" but "/rx" gives the empty string.
  if (Chemin.size() > FRacine.size() && Chemin.compare(0, FRacine.size(), FRacine) == 0 && Chemin[FRacine.size()] == '/')
    return Chemin.substr(FRacine.size() + 1);
  return {};
}

// "sous/g.dat" gives "sous" and "a.txt" gives ".", the same text Relatif returns for the root, so
// a flush of the root matches the names directly in it.
std::string TRejeu::Parent(const std::string& Relatif) {
  const size_t Barre = Relatif.rfind('/');
  return Barre == std::string::npos ? "." : Relatif.substr(0, Barre);
}

// Applies one operation to Contenu, for the durable bytes as for a state being built. A negative
// offset or size counts as 0.
void TRejeu::Appliquer(std::string& Contenu, const TypeOperationDonnees& O) {
  if (O.Troncature) {
    Contenu.resize(static_cast<size_t>(std::max<int64_t>(O.Decalage, 0)), '\0');
    return;
  }
  const size_t Debut = static_cast<size_t>(std::max<int64_t>(O.Decalage, 0));
  // Grown before the copy, which cannot extend the string. A gap reads as zeros: one byte at
  // offset 6 of a 4-byte file gives 7 bytes, with zeros at 4 and 5.
  if (Contenu.size() < Debut + O.Octets.size()) Contenu.resize(Debut + O.Octets.size(), '\0');
  std::copy(O.Octets.begin(), O.Octets.end(), Contenu.begin() + static_cast<std::ptrdiff_t>(Debut));
}

// Everything a former replay left is rebuilt from FDepart, which stays untouched, so one object
// can be replayed at many cuts.
void TRejeu::Rejouer(const std::vector<TypeAppel>& Appels, size_t Coupure) {
  FFichiers.clear();
  FNomsDepart.clear();
  FNoms.clear();
  for (const auto& [Chemin, Contenu] : FDepart.Fichiers) {
    // The number is taken before the push, so it is the index the file gets. Numbers are used
    // rather than pointers because FFichiers may reallocate as it grows.
    FNomsDepart[Chemin] = static_cast<int>(FFichiers.size());
    FFichiers.push_back({Contenu, {}});
  }
  std::map<std::string, int> Noms = FNomsDepart;  // the names as the running process saw them
  std::set<std::string> Dossiers(FDepart.Dossiers.begin(), FDepart.Dossiers.end());
  // Keyed by process as well as descriptor, since two processes may hold different files under the
  // same number.
  std::map<std::pair<uint32_t, int32_t>, int> Descripteurs;
  // The descriptor comes first: a file renamed or deleted while open is still the one written to,
  // whatever its old name now means. The name serves when the open was not seen; -1 when neither
  // is known.
  const auto FichierDe = [&](const TypeAppel& A, const std::string& R) -> int {
    if (auto It = Descripteurs.find({A.Pid, A.Fd}); It != Descripteurs.end()) return It->second;
    if (auto It = Noms.find(R); It != Noms.end()) return It->second;
    return -1;
  };
  const auto Nom = [&](TypeSorte Sorte, const std::string& C, const std::string& C2, int Fichier,
                       std::vector<std::string> DossiersDurables) {
    // A rename inside one folder gives the same parent twice; one is kept.
    std::sort(DossiersDurables.begin(), DossiersDurables.end());
    DossiersDurables.erase(std::unique(DossiersDurables.begin(), DossiersDurables.end()), DossiersDurables.end());
    FNoms.push_back({Sorte, C, C2, Fichier, std::move(DossiersDurables), false});
  };
  // Pending operations are applied oldest first, since later ones may overwrite or cut earlier
  // ones.
  const auto Synchroniser = [&](int Fichier) {
    if (Fichier < 0) return;
    TypeFichier& F = FFichiers[static_cast<size_t>(Fichier)];
    for (const auto& O : F.Attente) Appliquer(F.Durable, O);
    F.Attente.clear();
  };
  Coupure = std::min(Coupure, Appels.size());
  for (size_t i = 0; i < Coupure; ++i) {
    const TypeAppel& A = Appels[i];
    const std::string R = Relatif(A.Chemin);
    // Handled before the path is tested, so it takes effect whatever path the record carries.
    if (A.Sorte == TypeSorte::SynchronisationTout) {
      for (size_t f = 0; f < FFichiers.size(); ++f) Synchroniser(static_cast<int>(f));
      for (auto& O : FNoms) O.Durable = true;
      continue;
    }
    if (A.Sorte == TypeSorte::Renommage || A.Sorte == TypeSorte::Lien) {
      const std::string R2 = Relatif(A.Chemin2);
      if (R.empty() || R2.empty()) {
        // A name leaving the root is a deletion there; one coming in from outside is not modelled.
        if (!R.empty() && A.Sorte == TypeSorte::Renommage && Noms.erase(R)) Nom(TypeSorte::Suppression, R, {}, -1, {Parent(R)});
        continue;
      }
      if (A.Sorte == TypeSorte::Renommage && Dossiers.count(R)) {
        // A folder moved: every name under it moves with it.
        std::map<std::string, int> Deplaces;
        for (auto It = Noms.begin(); It != Noms.end();)
          if (It->first.rfind(R + "/", 0) == 0) {
            // The part after R keeps its slash: moving "d" to "e" turns "d/a.txt" into "e/a.txt".
            // Matching on R + "/" leaves "d2/a.txt" alone.
            Deplaces[R2 + It->first.substr(R.size())] = It->second;
            It = Noms.erase(It);
          } else {
            ++It;
          }
        Noms.insert(Deplaces.begin(), Deplaces.end());
        std::set<std::string> Restants;
        for (const auto& D : Dossiers)
          Restants.insert(D == R ? R2 : D.rfind(R + "/", 0) == 0 ? R2 + D.substr(R.size()) : D);
        Dossiers = std::move(Restants);
        // The file number -1 is what tells Etat that this rename moves a folder.
        Nom(A.Sorte, R, R2, -1, {Parent(R), Parent(R2)});
        continue;
      }
      const auto It = Noms.find(R);
      if (It == Noms.end()) continue;
      // Read before the erase below invalidates the iterator. A file that loses its last name here
      // stays in FFichiers, because a state that undoes the change needs its bytes again.
      const int Fichier = It->second;
      if (A.Sorte == TypeSorte::Renommage) Noms.erase(It);
      Noms[R2] = Fichier;
      // A link leaves the old name as it was, so only the folder of the new name matters to it.
      Nom(A.Sorte, R, R2, Fichier,
          A.Sorte == TypeSorte::Renommage ? std::vector<std::string>{Parent(R), Parent(R2)}
                                          : std::vector<std::string>{Parent(R2)});
      continue;
    }
    if (R.empty()) continue;
    switch (A.Sorte) {
      case TypeSorte::Creation:
      case TypeSorte::Ouverture: {
        if (A.Drapeaux & DrapeauDossier) break;
        int Fichier = -1;
        // A creation record on a name already present is a plain open and adds no name change.
        if (auto It = Noms.find(R); It != Noms.end()) {
          Fichier = It->second;
          // For an open, Longueur holds the flags. The truncation is only queued, so the old
          // content survives until a flush or a choice that keeps it.
          if (A.Longueur & O_TRUNC) FFichiers[static_cast<size_t>(Fichier)].Attente.push_back({true, 0, {}});
        } else if (A.Sorte == TypeSorte::Creation) {
          Fichier = static_cast<int>(FFichiers.size());
          FFichiers.push_back({});
          Noms[R] = Fichier;
          Nom(TypeSorte::Creation, R, {}, Fichier, {Parent(R)});
        }
        // Overwrites what a reused descriptor number meant before.
        if (Fichier >= 0) Descripteurs[{A.Pid, A.Fd}] = Fichier;
        break;
      }
      case TypeSorte::Ecriture:
      case TypeSorte::Troncature: {
        const int Fichier = FichierDe(A, R);
        if (Fichier < 0) break;
        if (A.Sorte == TypeSorte::Ecriture)
          FFichiers[static_cast<size_t>(Fichier)].Attente.push_back({false, A.Decalage, A.Octets});
        else
          FFichiers[static_cast<size_t>(Fichier)].Attente.push_back({true, A.Longueur, {}});
        break;
      }
      case TypeSorte::Suppression:
        // Logged only if the name was known. The file keeps its number and bytes, so undoing the
        // deletion restores both.
        if (Noms.erase(R)) Nom(A.Sorte, R, {}, -1, {Parent(R)});
        break;
      case TypeSorte::CreationDossier:
        Dossiers.insert(R);
        Nom(A.Sorte, R, {}, -1, {Parent(R)});
        break;
      case TypeSorte::SuppressionDossier:
        Dossiers.erase(R);
        Nom(A.Sorte, R, {}, -1, {Parent(R)});
        break;
      case TypeSorte::Synchronisation:
      case TypeSorte::SynchronisationDonnees:
        if (A.Drapeaux & DrapeauDossier) {
          // The folder's names made so far reach the disk.
          // A rename is one change of both its folders, made durable by the flush of either.
          for (auto& O : FNoms)
            if (std::find(O.Dossiers.begin(), O.Dossiers.end(), R) != O.Dossiers.end()) O.Durable = true;
        } else {
          // Data only: a new file synced this way still has no durable name until its folder is
          // flushed.
          Synchroniser(FichierDe(A, R));
        }
        break;
      case TypeSorte::Fermeture:
        Descripteurs.erase({A.Pid, A.Fd});
        break;
      default:
        break;
    }
  }
  FAttentes.clear();
  FFichiersEnAttente.clear();
  // Both lists advance together: pending counts 2, 0, 1 give FAttentes {2, 1} and
  // FFichiersEnAttente {0, 2}. A choice's entry k refers to the file at position k, not to file
  // number k.
  for (size_t f = 0; f < FFichiers.size(); ++f)
    if (!FFichiers[f].Attente.empty()) {
      FAttentes.push_back(FFichiers[f].Attente.size());
      FFichiersEnAttente.push_back(static_cast<int>(f));
    }
  FNomsEnAttente = static_cast<size_t>(std::count_if(FNoms.begin(), FNoms.end(), [](const auto& O) { return !O.Durable; }));
}

TypeChoix TRejeu::Rien() const { return {std::vector<size_t>(FAttentes.size(), 0), 0, {}}; }
TypeChoix TRejeu::Tout() const { return {FAttentes, FNomsEnAttente, {}}; }
TypeChoix TRejeu::NomsSansDonnees() const { return {std::vector<size_t>(FAttentes.size(), 0), FNomsEnAttente, {}}; }
// Both bounds are included, so two pending operations may keep 0, 1 or 2. Files and names are
// drawn independently.
TypeChoix TRejeu::AuHasard(std::mt19937& Hasard) const {
  TypeChoix C;
  for (const size_t n : FAttentes) C.Prefixes.push_back(std::uniform_int_distribution<size_t>(0, n)(Hasard));
  C.Noms = std::uniform_int_distribution<size_t>(0, FNomsEnAttente)(Hasard);
  return C;
}

// Works on its own copy of the choice: it may move the prefixes, and fills Morceaux with one list
// per pending file, left empty where nothing is torn.
TypeChoix TRejeu::Dechirer(TypeChoix Choix, std::mt19937& Hasard) const {
  Choix.Morceaux.assign(FAttentes.size(), {});
  for (size_t k = 0; k < FFichiersEnAttente.size() && k < Choix.Prefixes.size(); ++k) {
    const auto& Attente = FFichiers[static_cast<size_t>(FFichiersEnAttente[k])].Attente;
    // Most pending writes are rows inside a sector: the prefix is moved to end before one that
    // crosses a sector boundary, drawn among them, where the file has one.
    std::vector<size_t> Dechirables;
    for (size_t i = 0; i < Attente.size(); ++i) {
      const TypeOperationDonnees& O = Attente[i];
      // Compares the sectors of the first and last bytes: 40 bytes at 480 run to 519, sectors 0
      // and 1, so they cross; 100 bytes at 0 do not.
      const int64_t Debut = std::max<int64_t>(O.Decalage, 0);
      if (!O.Troncature && !O.Octets.empty() &&
          Debut / SecteurPetit != (Debut + static_cast<int64_t>(O.Octets.size()) - 1) / SecteurPetit)
        Dechirables.push_back(i);
    }
    // The prefix is a count, so setting it to index i keeps writes 0 to i-1 whole and makes write
    // i the torn one.
    if (!Dechirables.empty()) Choix.Prefixes[k] = Dechirables[Hasard() % Dechirables.size()];
    // Everything is kept, so no write is left to tear.
    if (Choix.Prefixes[k] >= Attente.size()) continue;
    const TypeOperationDonnees& O = Attente[Choix.Prefixes[k]];
    if (O.Troncature || O.Octets.empty()) continue;
    // Fin is exclusive, hence Fin - 1 for the last byte: 12288 bytes at 100 end at 12388 and touch
    // pages 0 to 3.
    const int64_t Debut = std::max<int64_t>(O.Decalage, 0), Fin = Debut + static_cast<int64_t>(O.Octets.size());
    const int64_t PremierePage = Debut / TaillePage, DernierePage = (Fin - 1) / TaillePage;
    // At least two pages are required: with a single one every draw is a prefix and the loop below
    // would never end.
    if (DernierePage - PremierePage >= 1 && Hasard() % 2 == 0) {
      // Some pages kept, one before them lost: each page drawn until the set is no prefix.
      const int64_t Pages = DernierePage - PremierePage + 1;
      std::vector<bool> Gardees;
      const auto EstPrefixe = [&Gardees] {
        // Looks for a kept page after the first lost one. All kept and all lost both count as
        // prefixes, so they are drawn again.
        const auto Perdue = std::find(Gardees.begin(), Gardees.end(), false);
        return std::find(Perdue, Gardees.end(), true) == Gardees.end();
      };
      do {
        Gardees.clear();
        for (int64_t p = 0; p < Pages; ++p) Gardees.push_back(Hasard() % 2 == 0);
      } while (EstPrefixe());
      // Page bounds are clipped to the write: for 12288 bytes at 100, page 0 gives [100, 4096) and
      // page 3 gives [12288, 12388).
      for (int64_t p = 0; p < Pages; ++p)
        if (Gardees[static_cast<size_t>(p)])
          Choix.Morceaux[k].emplace_back(std::max(Debut, (PremierePage + p) * TaillePage),
                                         std::min(Fin, (PremierePage + p + 1) * TaillePage));
      continue;
    }
    // Torn at a boundary of the sector size drawn strictly inside the write; of the small size where
    // the write crosses no large one.
    int64_t Secteur = Hasard() % 2 == 0 ? SecteurPetit : SecteurGrand;
    if ((Fin - 1) / Secteur < Debut / Secteur + 1) Secteur = SecteurPetit;
    // Sector multiples strictly inside the write, so at least one byte is kept and one lost. For
    // 40 bytes at 480 both limits are 1, and the range kept is [480, 512).
    const int64_t PremiereLimite = Debut / Secteur + 1, DerniereLimite = (Fin - 1) / Secteur;
    // A write within one small sector is not torn; its list stays empty. The draw below also needs
    // its bounds in order.
    if (DerniereLimite < PremiereLimite) continue;
    const int64_t Limite =
        std::uniform_int_distribution<int64_t>(PremiereLimite, DerniereLimite)(Hasard) * Secteur;
    Choix.Morceaux[k].emplace_back(Debut, Limite);
  }
  return Choix;
}

// Changes nothing in the replay, so many choices can be tried on one cut.
TypeEtatDossier TRejeu::Etat(const TypeChoix& Choix) const {
  std::map<std::string, int> Noms = FNomsDepart;
  std::set<std::string> Dossiers(FDepart.Dossiers.begin(), FDepart.Dossiers.end());
  size_t Gardes = 0;
  for (const auto& O : FNoms) {
    // Only pending changes advance the count, as the durable test comes first. Skipping instead of
    // stopping matters: a durable change may follow an undone one. With Noms at 1, a list of
    // pending, durable, pending keeps the first two.
    if (!O.Durable && Gardes++ >= Choix.Noms) continue;
    switch (O.Sorte) {
      case TypeSorte::Creation:
        Noms[O.Chemin] = O.Fichier;
        break;
      case TypeSorte::Renommage:
        if (O.Fichier < 0) {
          std::map<std::string, int> Deplaces;
          for (auto It = Noms.begin(); It != Noms.end();)
            if (It->first.rfind(O.Chemin + "/", 0) == 0) {
              Deplaces[O.Chemin2 + It->first.substr(O.Chemin.size())] = It->second;
              It = Noms.erase(It);
            } else {
              ++It;
            }
          Noms.insert(Deplaces.begin(), Deplaces.end());
          // The new folder appears only if the old one is present, so a folder whose creation was
          // undone is not brought back by its move.
          if (Dossiers.erase(O.Chemin)) Dossiers.insert(O.Chemin2);
        } else {
          // The new name kept names the file even where the name it left was never flushed (a
          // temporary renamed at once): the rename takes that entry over.
          if (auto It = Noms.find(O.Chemin); It != Noms.end() && It->second == O.Fichier) Noms.erase(It);
          Noms[O.Chemin2] = O.Fichier;
        }
        break;
      case TypeSorte::Lien:
        Noms[O.Chemin2] = O.Fichier;
        break;
      case TypeSorte::Suppression:
        Noms.erase(O.Chemin);
        break;
      case TypeSorte::CreationDossier:
        Dossiers.insert(O.Chemin);
        break;
      case TypeSorte::SuppressionDossier:
        Dossiers.erase(O.Chemin);
        break;
      default:
        break;
    }
  }
  // Indexed by file number because the names below lead to numbers; two links to one file thus
  // find the same prefix.
  std::map<int, size_t> Prefixes;
  std::map<int, const std::vector<std::pair<int64_t, int64_t>>*> Morceaux;
  for (size_t k = 0; k < FFichiersEnAttente.size() && k < Choix.Prefixes.size(); ++k) {
    Prefixes[FFichiersEnAttente[k]] = Choix.Prefixes[k];
    // Points into Choix, which outlives these maps. A choice without ranges, such as Tout's, adds
    // no entry.
    if (k < Choix.Morceaux.size()) Morceaux[FFichiersEnAttente[k]] = &Choix.Morceaux[k];
  }
  TypeEtatDossier Etat;
  Etat.Dossiers.assign(Dossiers.begin(), Dossiers.end());
  for (const auto& [Chemin, Fichier] : Noms) {
    const std::string P = Parent(Chemin);
    if (P != "." && !Dossiers.count(P)) continue;  // its folder itself was not kept
    const TypeFichier& F = FFichiers[static_cast<size_t>(Fichier)];
    std::string Contenu = F.Durable;
    const auto It = Prefixes.find(Fichier);
    // A file without an entry had nothing pending, and its durable bytes are its content. The
    // minimum keeps an oversized prefix within the queue.
    const size_t n = It == Prefixes.end() ? 0 : std::min(It->second, F.Attente.size());
    for (size_t k = 0; k < n; ++k) Appliquer(Contenu, F.Attente[k]);
    // The parts of the next write that reached the disk all the same.
    if (const auto M = Morceaux.find(Fichier); M != Morceaux.end() && n < F.Attente.size() && !F.Attente[n].Troncature) {
      const TypeOperationDonnees& O = F.Attente[n];
      const int64_t Debut = std::max<int64_t>(O.Decalage, 0);
      for (const auto& [De, A] : *M->second) {
        // Ranges are file offsets and are cut to the write: [8192, 20480) on 12288 bytes at 0
        // becomes [8192, 12288).
        const int64_t d = std::max(De, Debut), f = std::min(A, Debut + static_cast<int64_t>(O.Octets.size()));
        // Subtracting Debut turns the file offset into a position in the write's bytes. Lost bytes
        // before the range keep their old value, or read as zero past the old end.
        if (d < f)
          Appliquer(Contenu, {false, d, O.Octets.substr(static_cast<size_t>(d - Debut), static_cast<size_t>(f - d))});
      }
    }
    Etat.Fichiers[Chemin] = std::move(Contenu);
  }
  return Etat;
}

// Paths are relative to Dossier, as in the states Etat builds, so the two can be compared. Throws
// if the folder cannot be opened.
TypeEtatDossier TRejeu::Lire(const fs::path& Dossier) {
  TypeEtatDossier Etat;
  for (const auto& E : fs::recursive_directory_iterator(Dossier)) {
    const std::string R = fs::relative(E.path(), Dossier).string();
    if (E.is_directory()) {
      Etat.Dossiers.push_back(R);
    } else if (E.is_regular_file()) {
      std::ifstream F(E.path(), std::ios::binary);
      Etat.Fichiers[R].assign(std::istreambuf_iterator<char>(F), {});
    }
  }
  // Directory iteration has no set order; Etat's folders come sorted out of a set.
  std::sort(Etat.Dossiers.begin(), Etat.Dossiers.end());
  return Etat;
}

// Files already in Dossier that the state does not name are left there, so the caller starts from
// an empty folder to get the exact state.
void TRejeu::Ecrire(const TypeEtatDossier& Etat, const fs::path& Dossier) {
  fs::create_directories(Dossier);
  // Folders come first, because opening a file for writing does not create its parents.
  for (const auto& D : Etat.Dossiers) fs::create_directories(Dossier / D);
  for (const auto& [Chemin, Contenu] : Etat.Fichiers) {
    std::ofstream F(Dossier / Chemin, std::ios::binary | std::ios::trunc);
    F.write(Contenu.data(), static_cast<std::streamsize>(Contenu.size()));
  }
}

}  // namespace appels
