#include "platform/FichierVerrou.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/FichierPropre.h"
#include "platform/FluxFichier.h"

namespace plateforme {

int VerrouillerSansAttendre(int Descripteur, int Verrou) {
  int Resultat;
  do Resultat = ::flock(Descripteur, Verrou | LOCK_NB);
  while (Resultat != 0 && errno == EINTR);
  return Resultat == 0 ? 0 : errno;
}

int OuvrirVerrouille(const std::string& Chemin, int Drapeaux, int Verrou, int& Code) {
  int Descripteur;
  do Descripteur = ::open(Chemin.c_str(), Drapeaux | O_CLOEXEC, 0644);
  while (Descripteur < 0 && errno == EINTR);
  if (Descripteur < 0) {
    Code = errno;
    return -1;
  }
  if (Verrou != 0) {
    if (const int Refus = VerrouillerSansAttendre(Descripteur, Verrou)) {
      ::close(Descripteur);
      Code = Refus;
      return -1;
    }
  }
  Code = 0;
  return Descripteur;
}

namespace {

// Whether the path still names the open file Descripteur: a holder that releases in order removes
// the file, and one who opened it just before then holds the lock of a file no longer there.
bool CheminDuDescripteur(int Descripteur, const std::string& Chemin) {
  struct stat Ouvert {}, Nomme {};
  return ::fstat(Descripteur, &Ouvert) == 0 && ::lstat(Chemin.c_str(), &Nomme) == 0 &&
         Ouvert.st_dev == Nomme.st_dev && Ouvert.st_ino == Nomme.st_ino;
}

bool FichierVide(int Descripteur) {
  struct stat Etat {};
  return ::fstat(Descripteur, &Etat) == 0 && Etat.st_size == 0;
}

// Removals in a row between a taker's open and its lock: beyond that, the file is taken for held.
constexpr int EssaisFichierSupprime = 8;

}  // namespace

TFichierVerrou::TFichierVerrou(TFichierVerrou&& Autre) noexcept
    : FDescripteur(std::exchange(Autre.FDescripteur, -1)),
      FExclusif(std::exchange(Autre.FExclusif, false)),
      FRefuse(Autre.FRefuse),
      FMarque(std::exchange(Autre.FMarque, false)),
      FSupprimer(std::exchange(Autre.FSupprimer, false)),
      FCode(Autre.FCode),
      FEchec(Autre.FEchec),
      FChemin(std::move(Autre.FChemin)) {}

TFichierVerrou& TFichierVerrou::operator=(TFichierVerrou&& Autre) noexcept {
  if (this != &Autre) {
    Liberer();
    FDescripteur = std::exchange(Autre.FDescripteur, -1);
    FExclusif = std::exchange(Autre.FExclusif, false);
    FRefuse = Autre.FRefuse;
    FMarque = std::exchange(Autre.FMarque, false);
    FSupprimer = std::exchange(Autre.FSupprimer, false);
    FCode = Autre.FCode;
    FEchec = Autre.FEchec;
    FChemin = std::move(Autre.FChemin);
  }
  return *this;
}

TFichierVerrou::~TFichierVerrou() {
  Liberer();
}

bool TFichierVerrou::Prendre(const std::string& Chemin, bool Exclusif, bool Creer) {
  Liberer();
  FChemin = Chemin;
  for (int Essai = 0; Essai < EssaisFichierSupprime; ++Essai) {
    // Never through a link, never waiting on a FIFO: the mark truncates and writes what is opened
    // here, so that must be a file of ours, checked before anything is written.
    TypeEchecFichierPropre Echec;
    int Descripteur = -1;
    if (Creer) {
      Descripteur = OuvrirFichierPropre(Chemin, O_RDWR | O_CREAT, 0644, Echec);
      // A lock file this process may not write (read-only media, another account's) locks all the
      // same, opened for reading: it can then never be emptied nor marked.
      const bool Lecture = Echec.Refus == TypeRefusFichierPropre::RFP_AutreCompte ||
                           (Echec.Refus == TypeRefusFichierPropre::RFP_Systeme &&
                            (Echec.Code == EACCES || Echec.Code == EROFS || Echec.Code == EPERM));
      if (Descripteur < 0 && Lecture) Descripteur = OuvrirFichierPropre(Chemin, O_RDONLY, 0, Echec);
    } else {
      Descripteur = OuvrirFichierPropre(Chemin, O_RDONLY, 0, Echec);
    }
    if (Descripteur < 0) {
      Echouer(Echec.Code, false);
      FEchec = Echec;
      return false;
    }
    if (const int Refus = VerrouillerSansAttendre(Descripteur, Exclusif ? LOCK_EX : LOCK_SH)) {
      ::close(Descripteur);
      return Echouer(Refus, true);
    }
    // Its holder removed it between the open and the lock: the lock of a file no longer there.
    if (!CheminDuDescripteur(Descripteur, Chemin)) {
      ::close(Descripteur);
      continue;
    }
    FDescripteur = Descripteur;
    FExclusif = Exclusif;
    FRefuse = false;
    FCode = 0;
    FEchec = {};
    return true;
  }
  return Echouer(EWOULDBLOCK, true);
}

bool TFichierVerrou::Changer(bool Exclusif) {
  if (FDescripteur < 0) return Echouer(EBADF, false);
  if (Exclusif == FExclusif) return true;
  if (const int Refus = VerrouillerSansAttendre(FDescripteur, Exclusif ? LOCK_EX : LOCK_SH)) {
    if (VerrouillerSansAttendre(FDescripteur, FExclusif ? LOCK_EX : LOCK_SH) != 0) Fermer();
    return Echouer(Refus, true);
  }
  // Another holder may have had it, and removed it, while the former lock was let go.
  if (!CheminDuDescripteur(FDescripteur, FChemin)) {
    Fermer();
    return Echouer(EWOULDBLOCK, true);
  }
  FExclusif = Exclusif;
  FCode = 0;
  FRefuse = false;
  return true;
}

bool TFichierVerrou::Marquer(const std::string& Texte, std::string& Precedent) {
  Precedent.clear();
  if (FDescripteur < 0 || !FExclusif) return false;
  char Lus[64];
  ssize_t n;
  do n = ::pread(FDescripteur, Lus, sizeof Lus, 0);
  while (n < 0 && errno == EINTR);
  if (n > 0) Precedent.assign(Lus, static_cast<size_t>(n));
  if (::ftruncate(FDescripteur, 0) != 0) return false;
  size_t Ecrits = 0;
  while (Ecrits < Texte.size()) {
    const ssize_t e = ::pwrite(FDescripteur, Texte.data() + Ecrits, Texte.size() - Ecrits, static_cast<off_t>(Ecrits));
    if (e < 0 && errno == EINTR) continue;
    if (e <= 0) return false;
    Ecrits += static_cast<size_t>(e);
  }
  FMarque = true;
  return true;
}

void TFichierVerrou::Liberer() {
  if (FDescripteur >= 0) {
    // Still held: nobody else can be reading the mark while it goes.
    if (FMarque) (void)::ftruncate(FDescripteur, 0);
    // Removed only while held alone: a taker that opened it meanwhile finds, once it has the lock,
    // that the path no longer names it, and opens the path again. A holder that shared it leaves a
    // mark it found (a killed writer's), for the next writer to take over.
    if (FSupprimer && (FExclusif || VerrouillerSansAttendre(FDescripteur, LOCK_EX) == 0) &&
        (FMarque || FichierVide(FDescripteur)) && CheminDuDescripteur(FDescripteur, FChemin))
      (void)::unlink(FChemin.c_str());
  }
  Fermer();
}

void TFichierVerrou::Fermer() {
  if (FDescripteur >= 0) ::close(FDescripteur);
  FDescripteur = -1;
  FExclusif = false;
  FMarque = false;
  FSupprimer = false;
}

std::string TFichierVerrou::Raison() const {
  if (FCode == 0) return std::string();
  if (FEchec.Refus != TypeRefusFichierPropre::RFP_Aucun) return TexteEchecFichierPropre(FChemin, FEchec);
  return FChemin + ": " + TexteErreurSysteme(FCode);
}

bool TFichierVerrou::Echouer(int Code, bool Refuse) {
  FEchec = {};
  FCode = Code;
  FRefuse = Refuse;
  return false;
}

}  // namespace plateforme
