#include "platform/RotationFichier.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/FichierVerrou.h"

namespace plateforme {

namespace {

// The file at Chemin itself, never what a link points to: False when there is none.
bool Etat(const std::string& Chemin, struct stat& Lu) {
  return ::lstat(Chemin.c_str(), &Lu) == 0;
}

}  // namespace

std::string FichierTourne(const std::string& Chemin, int Numero) {
  return Chemin + "." + std::to_string(Numero);
}

std::string FichierDebutConserve(const std::string& Chemin) {
  return Chemin + ".debut";
}

bool TRotationFichier::Preparer(const std::string& Chemin, size_t Ajout) {
  struct stat Lu {};
  const bool Existe = Etat(Chemin, Lu) && S_ISREG(Lu.st_mode);
  const bool Plein = FTailleMaximale > 0 && Existe && Lu.st_size > 0 &&
                     Lu.st_size + static_cast<int64_t>(Ajout) > FTailleMaximale;
  if (!Plein) {
    // The first line of this process is in the file as it stands (or in the one it will create).
    if (!FDebutConnu && Existe) {
      FDebutConnu = true;
      FPeripheriqueDebut = Lu.st_dev;
      FNoeudDebut = Lu.st_ino;
    }
    return false;
  }
  TFichierVerrou Verrou;
  if (!Verrou.Prendre(Chemin + ".verrou", true)) return false;
  // Another process may have turned it meanwhile.
  if (!Etat(Chemin, Lu) || !S_ISREG(Lu.st_mode) || Lu.st_size + static_cast<int64_t>(Ajout) <= FTailleMaximale ||
      Lu.st_size == 0)
    return false;
  const auto EstDebut = [this](const struct stat& E) {
    return FDebutConnu && static_cast<uint64_t>(E.st_dev) == FPeripheriqueDebut &&
           static_cast<uint64_t>(E.st_ino) == FNoeudDebut;
  };
  const int Conserves = FConserves < 1 ? 1 : FConserves;
  const std::string Dernier = FichierTourne(Chemin, Conserves);
  struct stat Ancien {};
  if (Etat(Dernier, Ancien)) {
    if (EstDebut(Ancien))
      std::rename(Dernier.c_str(), FichierDebutConserve(Chemin).c_str());
    else
      ::unlink(Dernier.c_str());
  }
  for (int n = Conserves - 1; n >= 1; --n) {
    const std::string De = FichierTourne(Chemin, n);
    struct stat Present {};
    if (Etat(De, Present)) std::rename(De.c_str(), FichierTourne(Chemin, n + 1).c_str());
  }
  // A process that had not written yet begins in the new file, known at its next line.
  return std::rename(Chemin.c_str(), FichierTourne(Chemin, 1).c_str()) == 0;
}

}  // namespace plateforme
