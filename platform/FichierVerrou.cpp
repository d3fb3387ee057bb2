#include "platform/FichierVerrou.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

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

TFichierVerrou::TFichierVerrou(TFichierVerrou&& Autre) noexcept
    : FDescripteur(std::exchange(Autre.FDescripteur, -1)),
      FExclusif(std::exchange(Autre.FExclusif, false)),
      FRefuse(Autre.FRefuse),
      FMarque(std::exchange(Autre.FMarque, false)),
      FCode(Autre.FCode),
      FChemin(std::move(Autre.FChemin)) {}

TFichierVerrou& TFichierVerrou::operator=(TFichierVerrou&& Autre) noexcept {
  if (this != &Autre) {
    Liberer();
    FDescripteur = std::exchange(Autre.FDescripteur, -1);
    FExclusif = std::exchange(Autre.FExclusif, false);
    FRefuse = Autre.FRefuse;
    FMarque = std::exchange(Autre.FMarque, false);
    FCode = Autre.FCode;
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
  int Descripteur = -1;
  int Code = 0;
  // Not blocking at the open: a FIFO in the file's place must not hang the caller.
  if (Creer) {
    Descripteur = OuvrirVerrouille(Chemin, O_RDWR | O_CREAT | O_NONBLOCK, 0, Code);
    if (Descripteur < 0 && (Code == EACCES || Code == EROFS || Code == EPERM))
      Descripteur = OuvrirVerrouille(Chemin, O_RDONLY | O_NONBLOCK, 0, Code);
  } else {
    Descripteur = OuvrirVerrouille(Chemin, O_RDONLY | O_NONBLOCK, 0, Code);
  }
  if (Descripteur < 0) return Echouer(Code, false);
  if (const int Refus = VerrouillerSansAttendre(Descripteur, Exclusif ? LOCK_EX : LOCK_SH)) {
    ::close(Descripteur);
    return Echouer(Refus, true);
  }
  FDescripteur = Descripteur;
  FExclusif = Exclusif;
  FRefuse = false;
  FCode = 0;
  return true;
}

bool TFichierVerrou::Changer(bool Exclusif) {
  if (FDescripteur < 0) return Echouer(EBADF, false);
  if (Exclusif == FExclusif) return true;
  if (const int Refus = VerrouillerSansAttendre(FDescripteur, Exclusif ? LOCK_EX : LOCK_SH)) {
    if (VerrouillerSansAttendre(FDescripteur, FExclusif ? LOCK_EX : LOCK_SH) != 0) Liberer();
    return Echouer(Refus, true);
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
    ::close(FDescripteur);
  }
  FDescripteur = -1;
  FExclusif = false;
  FMarque = false;
}

std::string TFichierVerrou::Raison() const {
  return FCode == 0 ? std::string() : FChemin + ": " + TexteErreurSysteme(FCode);
}

bool TFichierVerrou::Echouer(int Code, bool Refuse) {
  FCode = Code;
  FRefuse = Refuse;
  return false;
}

}  // namespace plateforme
