#include "model/tables/JournalEcritures.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "model/tables/FichiersBase.h"
#include "model/tables/FichiersTables.h"
#include "model/tables/Voisinage.h"
#include "platform/Dossiers.h"

namespace {

constexpr char MagiqueJournal[8] = {'K', 'Y', 'J', 'R', 'N', 'L', '0', '1'};
constexpr uint8_t GenreLigneJournal = 'L', GenreLibreJournal = 'V', GenreSceauJournal = 'C';
constexpr size_t TailleTeteLigneJournal = 12;

// The CRC-32 tables of slicing by eight: T[0] the byte-wise table, T[k] a byte k positions further.
using TypeTablesCrcJournal = std::array<std::array<uint32_t, 256>, 8>;
const TypeTablesCrcJournal& TablesCrcJournal() {
  static const TypeTablesCrcJournal Tables = [] {
    TypeTablesCrcJournal T{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      T[0][i] = c;
    }
    for (size_t k = 1; k < T.size(); ++k)
      for (uint32_t i = 0; i < 256; ++i) T[k][i] = (T[k - 1][i] >> 8) ^ T[0][T[k - 1][i] & 0xFF];
    return T;
  }();
  return Tables;
}

void AjouterU32Journal(std::vector<uint8_t>& Octets, uint32_t Valeur) {
  for (int i = 0; i < 4; ++i) Octets.push_back(static_cast<uint8_t>(Valeur >> (8 * i)));
}
uint32_t LireU32Journal(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The code of the table whose extension without its dot is Trois, or -1; Precedent, the code the
// previous row named, is tried first (a batch's rows come table by table).
int32_t CodeTableJournal(const uint8_t* Trois, int32_t Precedent) {
  const auto Est = [Trois](int32_t Code) { return std::memcmp(ExtensionsTables[Code] + 1, Trois, 3) == 0; };
  if (Precedent >= 0 && Est(Precedent)) return Precedent;
  for (int32_t Code = 0; Code < NombreCodesTables; ++Code)
    if (Est(Code)) return Code;
  return -1;
}

// A row of a sealed batch as the log's bytes hold it, not copied.
struct TypeVueLigneJournal {
  int32_t Code;
  uint32_t Slot, Taille;
  const uint8_t* Octets;  // nullptr: the slot freed
};

struct TypeParcoursJournal {
  bool EnteteValide = false;
  uint32_t Generation = 0;
  int32_t Lots = 0, Abandonnes = 0;
};

// Walks the sealed batches of a log's bytes in order, handing each to Lot as its rows, and stops
// after Limite of them or at the first that is not whole and sealed (Abandonnes is then 1 when bytes
// follow that are no whole batch). Every size is checked against what is left before it is used.
template <class TypeLot>
TypeParcoursJournal ParcourirJournal(std::span<const uint8_t> Octets, int32_t Limite, TypeLot&& Lot) {
  TypeParcoursJournal Parcours;
  if (Octets.size() < TailleEnteteJournal || std::memcmp(Octets.data(), MagiqueJournal, sizeof MagiqueJournal) != 0 ||
      LireU32Journal(Octets.data() + 12) != Crc32Journal(Octets.first(12)))
    return Parcours;
  Parcours.EnteteValide = true;
  Parcours.Generation = LireU32Journal(Octets.data() + 8);
  size_t p = TailleEnteteJournal;
  std::vector<TypeVueLigneJournal> Lignes;
  size_t DebutLot = p;
  int32_t Code = -1;
  while (p < Octets.size() && Parcours.Lots < Limite) {
    const size_t Reste = Octets.size() - p;
    const uint8_t Genre = Octets[p];
    if (Genre == GenreSceauJournal) {
      if (Reste < TailleSceauJournal || LireU32Journal(&Octets[p + 4]) != Parcours.Generation ||
          LireU32Journal(&Octets[p + 8]) != Lignes.size() || Lignes.empty() ||
          LireU32Journal(&Octets[p + 12]) != Crc32Journal(Octets.subspan(DebutLot, p + 12 - DebutLot)))
        break;
      Lot(std::span<const TypeVueLigneJournal>(Lignes));
      ++Parcours.Lots;
      Lignes.clear();
      p += TailleSceauJournal;
      DebutLot = p;
      continue;
    }
    if ((Genre != GenreLigneJournal && Genre != GenreLibreJournal) || Reste < TailleTeteLigneJournal) break;
    Code = CodeTableJournal(&Octets[p + 1], Code);
    const uint32_t Slot = LireU32Journal(&Octets[p + 4]);
    const uint32_t Taille = LireU32Journal(&Octets[p + 8]);
    const size_t Charge = Genre == GenreLigneJournal ? Taille : 0;
    if (Code < 0 || Taille == 0 || Taille > TailleMaximaleLigneJournal || Slot == 0 ||
        static_cast<uint64_t>(Slot) * Taille > UINT32_MAX || Reste - TailleTeteLigneJournal < Charge)
      break;
    Lignes.push_back({Code, Slot, Taille, Charge ? &Octets[p + TailleTeteLigneJournal] : nullptr});
    p += TailleTeteLigneJournal + Charge;
  }
  if (Parcours.Lots < Limite && (p < Octets.size() || !Lignes.empty())) Parcours.Abandonnes = 1;
  return Parcours;
}

// The log's bytes, read in one piece (empty when it cannot be read).
std::vector<uint8_t> LireFichierJournal(const std::string& Chemin) {
  std::vector<uint8_t> Octets;
  plateforme::TFluxFichier Flux;
  if (!Flux.Ouvrir(Chemin, plateforme::ModeLecture | plateforme::PartageLibre)) return Octets;
  try {
    Octets.resize(static_cast<size_t>(Flux.Taille()));
    Octets.resize(Flux.Lire(Octets.data(), Octets.size()));
  } catch (const std::exception&) {
    Octets.clear();
  }
  return Octets;
}

}  // namespace

uint32_t Crc32Journal(std::span<const uint8_t> Octets, uint32_t Crc) {
  const auto& T = TablesCrcJournal();
  Crc = ~Crc;
  const uint8_t* p = Octets.data();
  size_t n = Octets.size();
  for (; n >= 8; p += 8, n -= 8) {
    const uint32_t a = Crc ^ LireU32Journal(p), b = LireU32Journal(p + 4);
    Crc = T[7][a & 0xFF] ^ T[6][(a >> 8) & 0xFF] ^ T[5][(a >> 16) & 0xFF] ^ T[4][a >> 24] ^ T[3][b & 0xFF] ^
          T[2][(b >> 8) & 0xFF] ^ T[1][(b >> 16) & 0xFF] ^ T[0][b >> 24];
  }
  for (; n > 0; ++p, --n) Crc = T[0][(Crc ^ *p) & 0xFF] ^ (Crc >> 8);
  return ~Crc;
}

std::vector<uint8_t> EnteteJournal(uint32_t Generation) {
  std::vector<uint8_t> Entete(MagiqueJournal, MagiqueJournal + sizeof MagiqueJournal);
  AjouterU32Journal(Entete, Generation);
  AjouterU32Journal(Entete, Crc32Journal(Entete));
  return Entete;
}

void AjouterLigneJournal(std::vector<uint8_t>& Lot, std::string_view Extension, uint32_t Slot,
                         std::span<const uint8_t> Ligne) {
  if (!Extension.empty() && Extension[0] == '.') Extension.remove_prefix(1);
  const bool Libre = std::all_of(Ligne.begin(), Ligne.end(), [](uint8_t o) { return o == 0xFF; });
  Lot.push_back(Libre ? GenreLibreJournal : GenreLigneJournal);
  for (size_t i = 0; i < 3; ++i) Lot.push_back(i < Extension.size() ? static_cast<uint8_t>(Extension[i]) : 0);
  AjouterU32Journal(Lot, Slot);
  AjouterU32Journal(Lot, static_cast<uint32_t>(Ligne.size()));
  if (!Libre) Lot.insert(Lot.end(), Ligne.begin(), Ligne.end());
}

void ScellerLotJournal(std::vector<uint8_t>& Lot, size_t Debut, uint32_t Generation, uint32_t Lignes) {
  const size_t Sceau = Lot.size();
  Lot.push_back(GenreSceauJournal);
  Lot.insert(Lot.end(), 3, 0);
  AjouterU32Journal(Lot, Generation);
  AjouterU32Journal(Lot, Lignes);
  const uint32_t Crc = Crc32Journal(std::span(Lot).subspan(Debut, Sceau + 12 - Debut));
  AjouterU32Journal(Lot, Crc);
}

TypeLectureJournal LireJournal(std::span<const uint8_t> Octets) {
  TypeLectureJournal Lecture;
  const TypeParcoursJournal Parcours =
      ParcourirJournal(Octets, INT32_MAX, [&](std::span<const TypeVueLigneJournal> Vues) {
        std::vector<TypeLigneJournal>& Lot = Lecture.Lots.emplace_back();
        for (const TypeVueLigneJournal& V : Vues) {
          TypeLigneJournal& Ligne = Lot.emplace_back();
          Ligne.Extension = ExtensionsTables[V.Code];
          Ligne.Slot = V.Slot;
          if (V.Octets)
            Ligne.Octets.assign(V.Octets, V.Octets + V.Taille);
          else
            Ligne.Octets.assign(V.Taille, 0xFF);
        }
      });
  Lecture.EnteteValide = Parcours.EnteteValide;
  Lecture.Generation = Parcours.Generation;
  Lecture.Abandonnes = Parcours.Abandonnes;
  return Lecture;
}

std::string CheminJournal(const std::string& Base) { return ChangerExtension(Base, ExtensionJournal); }

bool JournalAValider(const std::string& Base) {
  const std::string Chemin = CheminJournal(Base);
  if (!plateforme::FichierExiste(Chemin)) return false;
  return ParcourirJournal(LireFichierJournal(Chemin), 1, [](auto) {}).Lots > 0;
}

namespace {

// One image of a slot, as a batch of the log holds it.
struct TypeImageJournal {
  uint32_t Slot, Taille;
  const uint8_t* Octets;  // nullptr: the slot freed
};

// The table file at Nom, open for writing, or EErreurFlux.
std::unique_ptr<plateforme::TFluxFichier> OuvrirTableJournal(const std::string& Nom) {
  auto Flux = std::make_unique<plateforme::TFluxFichier>();
  if (!Flux->Ouvrir(Nom, plateforme::ModeLectureEcriture | plateforme::PartageLibre))
    throw plateforme::EErreurFlux(Nom + " : " + Flux->Raison());
  return Flux;
}

// Writes into the table file Flux the images of its slots, Images in the log's order: the last image
// of each slot only, run by run of contiguous slots, and only the rows whose bytes the file does not
// hold already (after a kill most are in place, and a page left clean costs its flush nothing).
// AvantEcriture runs before each write.
void EcrireImagesJournal(plateforme::TFluxFichier& Flux, std::vector<TypeImageJournal>& Images,
                         const std::function<void()>& AvantEcriture) {
  std::vector<uint8_t> Libre;
  const auto Octets = [&](const TypeImageJournal& I) {
    if (I.Octets) return I.Octets;
    if (Libre.size() < I.Taille) Libre.assign(I.Taille, 0xFF);
    return static_cast<const uint8_t*>(Libre.data());
  };
  const uint32_t Taille = Images.front().Taille;
  if (std::any_of(Images.begin(), Images.end(), [&](const TypeImageJournal& I) { return I.Taille != Taille; })) {
    // Two row sizes put the same bytes under two slot numbers: only the log's order says which is last.
    for (const TypeImageJournal& I : Images) {
      AvantEcriture();
      Flux.EcrireA(static_cast<int64_t>(I.Slot) * I.Taille, Octets(I), I.Taille);
    }
    return;
  }
  // The stable sort keeps the log's order among the images of one slot: the last is its own.
  std::stable_sort(Images.begin(), Images.end(), [](const auto& A, const auto& B) { return A.Slot < B.Slot; });
  size_t Gardees = 0;
  for (const TypeImageJournal& I : Images) {
    if (Gardees > 0 && Images[Gardees - 1].Slot == I.Slot)
      Images[Gardees - 1] = I;
    else
      Images[Gardees++] = I;
  }
  Images.resize(Gardees);
  // Runs of contiguous slots of 256 KiB at most: one read to compare, one write per stretch of rows
  // that differ.
  const size_t LignesParRun = std::max<size_t>(1, (256u << 10) / Taille);
  std::vector<uint8_t> Voulu, Lu;
  for (size_t Debut = 0; Debut < Images.size();) {
    size_t Fin = Debut + 1;
    while (Fin < Images.size() && Fin - Debut < LignesParRun && Images[Fin].Slot == Images[Fin - 1].Slot + 1) ++Fin;
    const size_t Lignes = Fin - Debut;
    Voulu.resize(Lignes * Taille);
    for (size_t i = 0; i < Lignes; ++i) std::memcpy(&Voulu[i * Taille], Octets(Images[Debut + i]), Taille);
    const int64_t Decalage = static_cast<int64_t>(Images[Debut].Slot) * Taille;
    Lu.resize(Voulu.size());
    Flux.Positionner(Decalage, plateforme::OrigineDebut);
    const size_t NombreLus = Flux.Lire(Lu.data(), Lu.size());
    const auto Differe = [&](size_t k) {
      return (k + 1) * Taille > NombreLus || std::memcmp(&Voulu[k * Taille], &Lu[k * Taille], Taille) != 0;
    };
    for (size_t i = 0; i < Lignes;) {
      if (!Differe(i)) {
        ++i;
        continue;
      }
      size_t j = i + 1;
      while (j < Lignes && Differe(j)) ++j;
      AvantEcriture();
      Flux.EcrireA(Decalage + static_cast<int64_t>(i * Taille), &Voulu[i * Taille], (j - i) * Taille);
      i = j;
    }
    Debut = Fin;
  }
}

}  // namespace

TypeRejeuJournal RejouerJournal(const std::string& Base) {
  TypeRejeuJournal Rejeu;
  const std::string Chemin = CheminJournal(Base);
  if (!plateforme::FichierExiste(Chemin)) return Rejeu;
  const std::vector<uint8_t> Octets = LireFichierJournal(Chemin);
  // One pass over the batches: each table's images in the log's order.
  std::array<std::vector<TypeImageJournal>, NombreCodesTables> Images;
  const TypeParcoursJournal Parcours = ParcourirJournal(Octets, INT32_MAX, [&](std::span<const TypeVueLigneJournal> Lot) {
    for (const TypeVueLigneJournal& V : Lot) Images[V.Code].push_back({V.Slot, V.Taille, V.Octets});
  });
  Rejeu.Abandonnes = Parcours.Abandonnes;
  // The log reaches the disk before the first row the replay writes in place: a killed process may
  // have left it in the system's cache only, and a power cut during the replay could then keep some
  // rows without the batch that holds the rest. A replay that writes nothing needs no flush of it:
  // every row a server wrote in place had its batch on the disk first.
  bool JournalSynchronise = false;
  const auto SynchroniserJournal = [&] {
    if (JournalSynchronise) return;
    plateforme::TFluxFichier Journal;
    if (!Journal.Ouvrir(Chemin, plateforme::ModeLecture | plateforme::PartageLibre))
      throw plateforme::EErreurFlux(Chemin + " : " + Journal.Raison());
    SynchroniserFichier(Journal);
    JournalSynchronise = true;
  };
  try {
    // Every table the log names is flushed, rows written or not: a killed server's rows may still
    // wait in the system's cache. Only then may the log go.
    for (int32_t Code = 0; Code < NombreCodesTables; ++Code) {
      if (Images[Code].empty()) continue;
      const auto Flux = OuvrirTableJournal(ChangerExtension(Base, ExtensionsTables[Code]));
      EcrireImagesJournal(*Flux, Images[Code], SynchroniserJournal);
      SynchroniserFichier(*Flux);
    }
    Rejeu.Rejoues = Parcours.Lots;
  } catch (const std::exception& Erreur) {
    Rejeu.Reussi = false;
    Rejeu.Raison = Erreur.what();
    TracerTables("Journal " + Chemin + " : rejeu impossible (" + Rejeu.Raison + ") ; le journal est gard\xE9.");
    return Rejeu;
  }
  if (plateforme::SupprimerFichier(Chemin)) plateforme::SynchroniserDossierDe(Chemin);
  TracerTables("Journal " + Chemin + " : " + std::to_string(Rejeu.Rejoues) + " lots rejou\xE9s, " +
               std::to_string(Rejeu.Abandonnes) + " abandonn\xE9s.");
  return Rejeu;
}

void TJournalEcritures::Ouvrir(const std::string& Base) {
  Fermer();
  const std::string Chemin = CheminJournal(Base);
  // What another opening left is replayed first: its batches must not be lost under a new header.
  if (JournalAValider(Base) && !RejouerJournal(Base).Reussi)
    throw plateforme::EErreurFlux(Chemin + " : le journal n'a pu \xEAtre rejou\xE9");
  const TypeParcoursJournal Ancien = ParcourirJournal(LireFichierJournal(Chemin), 0, [](auto) {});
  // Owner-only: the rows of the base are nobody else's.
  const bool Nouveau = !plateforme::FichierExiste(Chemin);
  const int Descripteur = ::open(Chemin.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (Descripteur < 0) throw plateforme::EErreurFlux(Chemin + " : " + std::strerror(errno));
  ::close(Descripteur);
  // A new file's name reaches the disk with its folder: without it a power cut loses the log whole.
  if (Nouveau && !plateforme::SynchroniserDossierDe(Chemin))
    throw plateforme::EErreurFlux(Chemin + " : le dossier ne se synchronise pas");
  if (!FFlux.Ouvrir(Chemin, plateforme::ModeLectureEcriture | plateforme::PartageLibre))
    throw plateforme::EErreurFlux(Chemin + " : " + FFlux.Raison());
  FBase = Base;
  FGeneration = Ancien.EnteteValide ? Ancien.Generation : 0;
  FLot.clear();
  FEcrits = 0;
  FLignes = 0;
  Vider();
}

void TJournalEcritures::Ajouter(std::string_view Extension, uint32_t Slot, std::span<const uint8_t> Ligne) {
  AjouterLigneJournal(FLot, Extension, Slot, Ligne);
  ++FLignes;
}

void TJournalEcritures::RevenirA(TypeMarque Marque) {
  if (Marque.Octets > FLot.size() || Marque.Lignes > FLignes) return;
  FLot.resize(Marque.Octets);
  FLignes = Marque.Lignes;
  FEcrits = std::min(FEcrits, Marque.Octets);
}

void TJournalEcritures::Ecrire(bool Sceller, bool Synchroniser) {
  if (!FFlux.Ouvert()) throw plateforme::EErreurFlux(FBase + " : journal ferm\xE9");
  if (Sceller && FLignes > 0) ScellerLotJournal(FLot, 0, FGeneration, FLignes);
  if (FLot.size() > FEcrits) {
    FFlux.EcrireA(static_cast<int64_t>(FFin + FEcrits), FLot.data() + FEcrits, FLot.size() - FEcrits);
    FEcrits = FLot.size();
  }
  if (Synchroniser) SynchroniserFichier(FFlux);
  if (Sceller && FLignes > 0) {
    FFin += FLot.size();
    ++FLots;
    FLot.clear();
    FEcrits = 0;
    FLignes = 0;
  }
}

void TJournalEcritures::Vider() {
  const std::vector<uint8_t> Entete = EnteteJournal(++FGeneration);
  FFlux.EcrireA(0, Entete.data(), Entete.size());
  SynchroniserFichier(FFlux);
  FFin = TailleEnteteJournal;
  FLots = 0;
  // What a shorter log leaves is of an older generation; the file only saves its space.
  std::error_code Ignore;
  std::filesystem::resize_file(FFlux.Chemin(), TailleEnteteJournal, Ignore);
}

void TJournalEcritures::Supprimer() {
  const std::string Chemin = FFlux.Chemin();
  Fermer();
  // The removal reaches the disk too: a log come back would replay batches older than the files.
  if (!Chemin.empty() && plateforme::SupprimerFichier(Chemin)) plateforme::SynchroniserDossierDe(Chemin);
}

void TJournalEcritures::Fermer() {
  FFlux.Fermer();
  FLot.clear();
  FEcrits = 0;
  FLignes = 0;
  FLots = 0;
  FFin = 0;
}
