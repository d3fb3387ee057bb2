#include "platform/FluxFichier.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/FichierPropre.h"
#include "platform/FichierVerrou.h"

namespace plateforme {

namespace {

// The flock operation an open mode asks for; 0 for none.
int VerrouDuMode(int32_t Mode) {
  if (Mode == ModeCreation) return LOCK_EX;
  const int32_t Acces = Mode & 0x000F;
  switch (Mode & 0x00F0) {
    case PartageExclusif:
    case PartageRefusLecture:
      return LOCK_EX;
    case PartageRefusEcriture:
      return Acces == ModeLecture ? LOCK_SH : LOCK_EX;
    default:
      return 0;
  }
}

int DrapeauxDuMode(int32_t Mode) {
  // Emptied only once the lock is held (below): never under another holder's feet.
  if (Mode == ModeCreation) return O_RDWR | O_CREAT;
  switch (Mode & 0x000F) {
    case ModeEcriture:
      return O_WRONLY;
    case ModeLectureEcriture:
      return O_RDWR;
    default:
      return O_RDONLY;
  }
}

// Writes every byte, again for the rest where the system cuts a write short. Answers the errno that
// stopped it (0 when all were written), and in Ecrits how many bytes were written.
int EcrireTout(int Descripteur, const char* Octets, size_t Taille, size_t& Ecrits) {
  Ecrits = 0;
  while (Ecrits < Taille) {
    const ssize_t n = ::write(Descripteur, Octets + Ecrits, Taille - Ecrits);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    Ecrits += static_cast<size_t>(n);
  }
  return 0;
}

std::atomic<uint64_t> Generation{0};

void Ecrit() { Generation.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

uint64_t GenerationEcritures() { return Generation.load(std::memory_order_relaxed); }

TypeEmpreinteFichier EmpreinteFichier(const std::string& Chemin) {
  struct stat Etat {};
  if (::stat(Chemin.c_str(), &Etat) != 0) return {};
  return {static_cast<uint64_t>(Etat.st_dev), static_cast<uint64_t>(Etat.st_ino), static_cast<int64_t>(Etat.st_size),
          static_cast<int64_t>(Etat.st_mtim.tv_sec) * 1000000000 + Etat.st_mtim.tv_nsec,
          static_cast<int64_t>(Etat.st_ctim.tv_sec) * 1000000000 + Etat.st_ctim.tv_nsec};
}

std::string TexteErreurSysteme(int Code) {
  char Tampon[256];
  // The GNU strerror_r answers a pointer that may or may not be the buffer.
  return strerror_r(Code, Tampon, sizeof Tampon);
}

TFluxFichier::~TFluxFichier() {
  Fermer();
}

bool TFluxFichier::Ouvrir(const std::string& Chemin, int32_t Mode) {
  Fermer();
  FRaison.clear();
  int Code = 0;
  int Descripteur = -1;
  if (Mode == ModeCreation) {
    // A file made or emptied here is never reached through a link planted under its name.
    TypeEchecFichierPropre Echec;
    Descripteur = OuvrirFichierPropre(Chemin, DrapeauxDuMode(Mode), 0644, Echec);
    if (Descripteur < 0) {
      FRaison = TexteEchecFichierPropre(Chemin, Echec);
      return false;
    }
    if ((Code = VerrouillerSansAttendre(Descripteur, LOCK_EX)) != 0) {
      ::close(Descripteur);
      Descripteur = -1;
    }
  } else {
    Descripteur = OuvrirVerrouille(Chemin, DrapeauxDuMode(Mode), VerrouDuMode(Mode), Code);
  }
  if (Descripteur < 0) {
    FRaison = TexteErreurSysteme(Code);
    return false;
  }
  if (Mode == ModeCreation && ::ftruncate(Descripteur, 0) != 0) {
    FRaison = TexteErreurSysteme(errno);
    ::close(Descripteur);
    return false;
  }
  if (Mode == ModeCreation) Ecrit();
  FDescripteur = Descripteur;
  FChemin = Chemin;
  return true;
}

void TFluxFichier::Fermer() {
  if (FDescripteur >= 0) ::close(FDescripteur);
  FDescripteur = -1;
}

void TFluxFichier::Echouer(const char* Operation, int Code) const {
  throw EErreurFlux(std::string("Stream ") + Operation + " error on \"" + FChemin +
                    "\": " + TexteErreurSysteme(Code));
}

void TFluxFichier::ExigerOuvert(const char* Operation) const {
  if (FDescripteur < 0) throw EErreurFlux(std::string("Stream ") + Operation + " error: the file is closed");
}

size_t TFluxFichier::Lire(void* Tampon, size_t Taille) {
  ExigerOuvert("read");
  char* Octets = static_cast<char*>(Tampon);
  size_t Lus = 0;
  while (Lus < Taille) {
    const ssize_t n = ::read(FDescripteur, Octets + Lus, Taille - Lus);
    if (n < 0) {
      if (errno == EINTR) continue;
      Echouer("read", errno);
    }
    if (n == 0) break;
    Lus += static_cast<size_t>(n);
  }
  return Lus;
}

void TFluxFichier::Ecrire(const void* Tampon, size_t Taille) {
  ExigerOuvert("write");
  Ecrit();
  size_t Ecrits = 0;
  if (const int Code = EcrireTout(FDescripteur, static_cast<const char*>(Tampon), Taille, Ecrits))
    Echouer("write", Code);
}

void TFluxFichier::EcrireA(int64_t Decalage, const void* Tampon, size_t Taille) {
  ExigerOuvert("write");
  Ecrit();
  const char* Octets = static_cast<const char*>(Tampon);
  while (Taille > 0) {
    const ssize_t Ecrits = ::pwrite(FDescripteur, Octets, Taille, static_cast<off_t>(Decalage));
    if (Ecrits < 0) {
      if (errno == EINTR) continue;
      Echouer("write", errno);
    }
    if (Ecrits == 0) Echouer("write", EIO);
    Octets += Ecrits;
    Decalage += Ecrits;
    Taille -= static_cast<size_t>(Ecrits);
  }
}

void TFluxFichier::SynchroniserDonnees() {
  ExigerOuvert("sync");
  int Resultat;
  do Resultat = ::fdatasync(FDescripteur);
  while (Resultat != 0 && errno == EINTR);
  if (Resultat != 0) Echouer("sync", errno);
}

int64_t TFluxFichier::Positionner(int64_t Decalage, int Origine) {
  ExigerOuvert("seek");
  const int Depuis = Origine == OrigineCourante ? SEEK_CUR : Origine == OrigineFin ? SEEK_END : SEEK_SET;
  const off_t Position = ::lseek(FDescripteur, static_cast<off_t>(Decalage), Depuis);
  if (Position < 0) Echouer("seek", errno);
  return Position;
}

int64_t TFluxFichier::Position() {
  return Positionner(0, OrigineCourante);
}

int64_t TFluxFichier::Taille() {
  ExigerOuvert("size");
  struct stat Etat {};
  if (::fstat(FDescripteur, &Etat) != 0) Echouer("size", errno);
  return Etat.st_size;
}

bool AjouterAuFichier(const std::string& Chemin, std::string_view Octets) {
  std::string Motif;
  return AjouterAuFichier(Chemin, Octets, Motif);
}

bool AjouterAuFichier(const std::string& Chemin, std::string_view Octets, std::string& Motif) {
  const auto Echec = [&](std::string Texte) {
    Motif = std::move(Texte);
    return false;
  };
  const std::filesystem::path Dossier = std::filesystem::path(Chemin).parent_path();
  std::error_code Erreur;
  if (!Dossier.empty() && !std::filesystem::is_directory(Dossier, Erreur)) {
    std::filesystem::create_directories(Dossier, Erreur);
    if (Erreur) return Echec(Dossier.string() + ": " + Erreur.message());
  }
  // Never through a link, never waiting on a FIFO without a reader, never into another's file.
  TypeEchecFichierPropre Refus;
  const int Descripteur = OuvrirFichierPropre(Chemin, O_WRONLY | O_CREAT | O_APPEND, 0644, Refus);
  if (Descripteur < 0) return Echec(TexteEchecFichierPropre(Chemin, Refus));
  struct stat Etat {};
  size_t Ecrits = 0;
  int Code = EcrireTout(Descripteur, Octets.data(), Octets.size(), Ecrits);
  if (Code != 0 && Ecrits > 0) {
    // A full disk took part of it: take that part back, unless another writer has appended since,
    // so that the file never ends in half a line.
    const off_t Fin = ::lseek(Descripteur, 0, SEEK_CUR);
    if (Fin >= static_cast<off_t>(Ecrits) && ::fstat(Descripteur, &Etat) == 0 && Etat.st_size == Fin)
      (void)::ftruncate(Descripteur, Fin - static_cast<off_t>(Ecrits));
  }
  if (::close(Descripteur) != 0 && Code == 0) Code = errno;
  if (Code != 0) return Echec(Chemin + ": " + TexteErreurSysteme(Code));
  return true;
}

TRemplacementFichier::~TRemplacementFichier() {
  Abandonner();
}

namespace {

// The process's file creation mask, read without changing it (umask(2) cannot read it alone, and
// setting it meanwhile would race with other threads creating files); 022 when it cannot be read.
mode_t MasqueCreation() {
  std::ifstream Statut("/proc/self/status");
  std::string Ligne;
  while (std::getline(Statut, Ligne))
    if (Ligne.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(Ligne.c_str() + 6, nullptr, 8) & 0777);
  return 022;
}

}  // namespace

bool TRemplacementFichier::Commencer(const std::string& Chemin, unsigned Droits, std::string& Motif) {
  Abandonner();
  // The file made in place of Chemin gets its permissions as open(2) would give them: through the
  // umask, which a daemon narrows to keep its files to its own account.
  Droits &= ~static_cast<unsigned>(MasqueCreation());
  std::string Modele = Chemin + ".XXXXXX";
  const int Descripteur = ::mkostemp(Modele.data(), O_CLOEXEC);
  if (Descripteur < 0) {
    Motif = Modele + ": " + TexteErreurSysteme(errno);
    return false;
  }
  FTemporaire = Modele;
  int Code = ::fchmod(Descripteur, static_cast<mode_t>(Droits)) == 0 ? 0 : errno;
  ::close(Descripteur);
  // The name is ours alone (mkostemp made it): opening it again by name meets the same file.
  if (Code == 0 && !FFlux.Ouvrir(FTemporaire, ModeLectureEcriture | PartageExclusif)) {
    Motif = FTemporaire + ": " + FFlux.Raison();
    Abandonner();
    return false;
  }
  if (Code != 0) {
    Motif = FTemporaire + ": " + TexteErreurSysteme(Code);
    Abandonner();
    return false;
  }
  FChemin = Chemin;
  return true;
}

bool TRemplacementFichier::Valider(std::string& Motif) {
  if (FTemporaire.empty() || !FFlux.Ouvert()) {
    Motif = FChemin + ": nothing to put in place";
    return false;
  }
  try {
    FFlux.SynchroniserDonnees();
  } catch (const EErreurFlux& Erreur) {
    Motif = FChemin + ": " + Erreur.what();
    Abandonner();
    return false;
  }
  FFlux.Fermer();
  if (::rename(FTemporaire.c_str(), FChemin.c_str()) != 0) {
    Motif = FChemin + ": " + TexteErreurSysteme(errno);
    Abandonner();
    return false;
  }
  FTemporaire.clear();
  Ecrit();
  // The rename itself must reach the disk for the new content to survive a crash.
  SynchroniserDossierDe(FChemin);
  return true;
}

void TRemplacementFichier::Abandonner() {
  FFlux.Fermer();
  if (!FTemporaire.empty()) ::unlink(FTemporaire.c_str());
  FTemporaire.clear();
}

bool RemplacerFichier(const std::string& Chemin, std::string_view Octets, unsigned Droits,
                      std::string& Motif) {
  TRemplacementFichier Remplacement;
  if (!Remplacement.Commencer(Chemin, Droits, Motif)) return false;
  try {
    Remplacement.Flux().Ecrire(Octets.data(), Octets.size());
  } catch (const EErreurFlux& Erreur) {
    Motif = Chemin + ": " + Erreur.what();
    return false;
  }
  return Remplacement.Valider(Motif);
}

bool SynchroniserDossierDe(const std::string& Chemin) {
  const std::string Dossier = std::filesystem::path(Chemin).parent_path().string();
  const int DescripteurDossier =
      ::open(Dossier.empty() ? "." : Dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DescripteurDossier < 0) return false;
  const bool Synchronise = ::fsync(DescripteurDossier) == 0;
  ::close(DescripteurDossier);
  return Synchronise;
}

}  // namespace plateforme
