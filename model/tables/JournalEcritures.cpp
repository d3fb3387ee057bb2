#include "model/tables/JournalEcritures.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <filesystem>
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

const std::array<uint32_t, 256>& TableCrcJournal() {
  static const std::array<uint32_t, 256> Table = [] {
    std::array<uint32_t, 256> T{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      T[i] = c;
    }
    return T;
  }();
  return Table;
}

void AjouterU32Journal(std::vector<uint8_t>& Octets, uint32_t Valeur) {
  for (int i = 0; i < 4; ++i) Octets.push_back(static_cast<uint8_t>(Valeur >> (8 * i)));
}
uint32_t LireU32Journal(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The table's extension with its dot when it is one of the tables' list, else empty.
std::string ExtensionConnueJournal(const uint8_t* Trois) {
  const std::string Extension = "." + std::string(reinterpret_cast<const char*>(Trois), 3);
  for (const char* Connue : ExtensionsTables)
    if (Extension == Connue) return Extension;
  return {};
}

std::vector<uint8_t> LireFichierJournal(const std::string& Chemin) {
  std::ifstream Fichier(Chemin, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(Fichier), {});
}

}  // namespace

uint32_t Crc32Journal(std::span<const uint8_t> Octets, uint32_t Crc) {
  const auto& Table = TableCrcJournal();
  Crc = ~Crc;
  for (const uint8_t o : Octets) Crc = Table[(Crc ^ o) & 0xFF] ^ (Crc >> 8);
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
  if (Octets.size() < TailleEnteteJournal || std::memcmp(Octets.data(), MagiqueJournal, sizeof MagiqueJournal) != 0 ||
      LireU32Journal(Octets.data() + 12) != Crc32Journal(Octets.first(12)))
    return Lecture;
  Lecture.EnteteValide = true;
  Lecture.Generation = LireU32Journal(Octets.data() + 8);
  size_t p = TailleEnteteJournal;
  std::vector<TypeLigneJournal> Lot;
  size_t DebutLot = p;
  while (p < Octets.size()) {
    const size_t Reste = Octets.size() - p;
    const uint8_t Genre = Octets[p];
    if (Genre == GenreSceauJournal) {
      if (Reste < TailleSceauJournal || LireU32Journal(&Octets[p + 4]) != Lecture.Generation ||
          LireU32Journal(&Octets[p + 8]) != Lot.size() || Lot.empty() ||
          LireU32Journal(&Octets[p + 12]) != Crc32Journal(Octets.subspan(DebutLot, p + 12 - DebutLot)))
        break;
      Lecture.Lots.push_back(std::move(Lot));
      Lot.clear();
      p += TailleSceauJournal;
      DebutLot = p;
      continue;
    }
    if ((Genre != GenreLigneJournal && Genre != GenreLibreJournal) || Reste < TailleTeteLigneJournal) break;
    TypeLigneJournal Ligne;
    Ligne.Extension = ExtensionConnueJournal(&Octets[p + 1]);
    Ligne.Slot = LireU32Journal(&Octets[p + 4]);
    const uint32_t Taille = LireU32Journal(&Octets[p + 8]);
    const size_t Charge = Genre == GenreLigneJournal ? Taille : 0;
    if (Ligne.Extension.empty() || Taille == 0 || Taille > TailleMaximaleLigneJournal || Ligne.Slot == 0 ||
        static_cast<uint64_t>(Ligne.Slot) * Taille > UINT32_MAX || Reste - TailleTeteLigneJournal < Charge)
      break;
    if (Genre == GenreLigneJournal)
      Ligne.Octets.assign(&Octets[p + TailleTeteLigneJournal], &Octets[p + TailleTeteLigneJournal] + Charge);
    else
      Ligne.Octets.assign(Taille, 0xFF);
    Lot.push_back(std::move(Ligne));
    p += TailleTeteLigneJournal + Charge;
  }
  if (p < Octets.size() || !Lot.empty()) Lecture.Abandonnes = 1;
  return Lecture;
}

std::string CheminJournal(const std::string& Base) { return ChangerExtension(Base, ExtensionJournal); }

bool JournalAValider(const std::string& Base) {
  const std::string Chemin = CheminJournal(Base);
  if (!plateforme::FichierExiste(Chemin)) return false;
  return !LireJournal(LireFichierJournal(Chemin)).Lots.empty();
}

TypeRejeuJournal RejouerJournal(const std::string& Base) {
  TypeRejeuJournal Rejeu;
  const std::string Chemin = CheminJournal(Base);
  if (!plateforme::FichierExiste(Chemin)) return Rejeu;
  const TypeLectureJournal Lecture = LireJournal(LireFichierJournal(Chemin));
  Rejeu.Abandonnes = Lecture.Abandonnes;
  // A killed process may have left the log in the system's cache only: it reaches the disk before
  // any of its rows is written in place, else a power cut during the replay could keep some rows
  // without the batch that holds the rest.
  if (!Lecture.Lots.empty()) {
    const int Descripteur = ::open(Chemin.c_str(), O_RDONLY | O_CLOEXEC);
    const bool Synchronise = Descripteur >= 0 && ::fdatasync(Descripteur) == 0;
    const std::string Cause = std::strerror(errno);
    if (Descripteur >= 0) ::close(Descripteur);
    if (!Synchronise) {
      Rejeu.Reussi = false;
      Rejeu.Raison = Cause;
      TracerTables("Journal " + Chemin + " : rejeu impossible (" + Rejeu.Raison + ") ; le journal est gard\xE9.");
      return Rejeu;
    }
  }
  try {
    // One file open per table at a time, every file flushed before the log goes.
    std::map<std::string, std::unique_ptr<plateforme::TFluxFichier>> Fichiers;
    for (const auto& Lot : Lecture.Lots) {
      for (const TypeLigneJournal& Ligne : Lot) {
        auto& Flux = Fichiers[Ligne.Extension];
        if (!Flux) {
          Flux = std::make_unique<plateforme::TFluxFichier>();
          const std::string Nom = ChangerExtension(Base, Ligne.Extension);
          if (!Flux->Ouvrir(Nom, plateforme::ModeLectureEcriture | plateforme::PartageLibre))
            throw plateforme::EErreurFlux(Nom + " : " + Flux->Raison());
        }
        Flux->EcrireA(static_cast<int64_t>(Ligne.Slot) * static_cast<int64_t>(Ligne.Octets.size()),
                      Ligne.Octets.data(), Ligne.Octets.size());
      }
      ++Rejeu.Rejoues;
    }
    for (auto& [Extension, Flux] : Fichiers) SynchroniserFichier(*Flux);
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
  const TypeLectureJournal Ancien = LireJournal(LireFichierJournal(Chemin));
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
