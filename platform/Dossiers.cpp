#include "platform/Dossiers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/FluxFichier.h"

namespace plateforme {

namespace {

constexpr int DrapeauxDossier = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The magic numbers of the made-up file systems (linux/magic.h).
constexpr unsigned long MagiquesVirtuels[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x1cd1,      // devpts
    0x6165676c,  // pstore
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0x65735543,  // fusectl
};
constexpr unsigned long MagiqueTmpfs = 0x01021994;

// devtmpfs shares tmpfs's magic number: a tmpfs folder is on devtmpfs when its device is that of a
// mount the kernel lists as devtmpfs.
bool AppareilDevtmpfs(dev_t Appareil) {
  std::ifstream Montages("/proc/self/mountinfo");
  std::string Ligne;
  while (std::getline(Montages, Ligne)) {
    // "id parent major:minor root point options [optional...] - type source options"
    std::istringstream Champs(Ligne);
    std::string Id, Parent, Numeros, Champ;
    Champs >> Id >> Parent >> Numeros;
    while (Champs >> Champ && Champ != "-") {
    }
    std::string Type;
    Champs >> Type;
    unsigned Majeur = 0, Mineur = 0;
    if (Type == "devtmpfs" && std::sscanf(Numeros.c_str(), "%u:%u", &Majeur, &Mineur) == 2 &&
        makedev(Majeur, Mineur) == Appareil)
      return true;
  }
  return false;
}

}  // namespace

bool TDossierOuvert::SurSystemeVirtuel() const {
  struct statfs Systeme {};
  if (FDescripteur < 0 || ::fstatfs(FDescripteur, &Systeme) != 0) return false;
  const auto Magique = static_cast<unsigned long>(Systeme.f_type);
  for (const unsigned long M : MagiquesVirtuels)
    if (Magique == M) return true;
  if (Magique != MagiqueTmpfs) return false;
  struct stat Etat {};
  return ::fstat(FDescripteur, &Etat) == 0 && AppareilDevtmpfs(Etat.st_dev);
}

TDossierOuvert::~TDossierOuvert() {
  if (FDescripteur >= 0) ::close(FDescripteur);
}

bool TDossierOuvert::Echec() {
  FErreur = errno;
  return false;
}

bool TDossierOuvert::Ouvrir(const std::string& Chemin) {
  // A final separator would make the system resolve a link named by the path.
  std::string Nom = Chemin;
  while (Nom.size() > 1 && Nom.back() == '/') Nom.pop_back();
  const int Descripteur = ::open(Nom.c_str(), DrapeauxDossier);
  if (Descripteur < 0) return Echec();
  if (FDescripteur >= 0) ::close(FDescripteur);
  FDescripteur = Descripteur;
  return true;
}

bool TDossierOuvert::OuvrirDans(const TDossierOuvert& Parent, const std::string& Nom) {
  const int Descripteur = ::openat(Parent.FDescripteur, Nom.c_str(), DrapeauxDossier);
  if (Descripteur < 0) return Echec();
  if (FDescripteur >= 0) ::close(FDescripteur);
  FDescripteur = Descripteur;
  return true;
}

bool TDossierOuvert::Lister(std::vector<TypeEntreeDossier>& Entrees) {
  Entrees.clear();
  // fdopendir takes the descriptor over: list through a duplicate so ours stays open.
  const int Copie = ::fcntl(FDescripteur, F_DUPFD_CLOEXEC, 0);
  if (Copie < 0) return Echec();
  DIR* Flux = ::fdopendir(Copie);
  if (!Flux) {
    ::close(Copie);
    return Echec();
  }
  ::rewinddir(Flux);
  errno = 0;
  while (dirent* Entree = ::readdir(Flux)) {
    const std::string Nom = Entree->d_name;
    if (Nom == "." || Nom == "..") continue;
    struct stat Etat {};
    if (::fstatat(FDescripteur, Nom.c_str(), &Etat, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // removed meanwhile by someone else
      const int Code = errno;
      ::closedir(Flux);
      FErreur = Code;
      return false;
    }
    Entrees.push_back({Nom, S_ISDIR(Etat.st_mode), static_cast<uint32_t>(Etat.st_mode),
                       static_cast<int64_t>(Etat.st_size), static_cast<int64_t>(Etat.st_mtim.tv_sec)});
    errno = 0;
  }
  const int Code = errno;
  ::closedir(Flux);
  if (Code != 0) {
    FErreur = Code;
    return false;
  }
  return true;
}

bool TDossierOuvert::SupprimerFichier(const std::string& Nom) {
  return ::unlinkat(FDescripteur, Nom.c_str(), 0) == 0 || Echec();
}

bool TDossierOuvert::SupprimerDossierVide(const std::string& Nom) {
  return ::unlinkat(FDescripteur, Nom.c_str(), AT_REMOVEDIR) == 0 || Echec();
}

bool SupprimerDossierVide(const std::string& Chemin) {
  return ::rmdir(Chemin.c_str()) == 0;
}

bool CreerDossiers(const std::string& Chemin) {
  if (Chemin.empty()) return false;
  namespace fs = std::filesystem;
  std::error_code Erreur;
  // The missing folders, the deepest first.
  std::vector<fs::path> Manquants;
  fs::path P = fs::path(Chemin).lexically_normal();
  if (!P.has_filename() && P.has_parent_path()) P = P.parent_path();  // "a/b/"
  for (; !P.empty() && !fs::exists(P, Erreur); P = P.parent_path()) {
    Manquants.push_back(P);
    if (P == P.parent_path()) break;
  }
  // Each new folder's name reaches the disk with its parent's flush: without it a power cut may
  // take the folder away with everything later written and flushed in it (a backup said made).
  for (auto Dossier = Manquants.rbegin(); Dossier != Manquants.rend(); ++Dossier) {
    if (::mkdir(Dossier->c_str(), 0777) != 0 && errno != EEXIST) return false;
    SynchroniserDossierDe(Dossier->string());
  }
  return fs::is_directory(Chemin, Erreur);
}

bool DossierExiste(const std::string& Chemin) {
  struct stat Etat {};
  return !Chemin.empty() && ::stat(Chemin.c_str(), &Etat) == 0 && S_ISDIR(Etat.st_mode);
}

bool FichierExiste(const std::string& Chemin) {
  struct stat Etat {};
  return !Chemin.empty() && ::stat(Chemin.c_str(), &Etat) == 0 && !S_ISDIR(Etat.st_mode);
}

bool SupprimerFichier(const std::string& Chemin) {
  struct stat Etat {};
  if (::lstat(Chemin.c_str(), &Etat) == 0 && S_ISDIR(Etat.st_mode)) {
    errno = EISDIR;
    return false;
  }
  return ::unlink(Chemin.c_str()) == 0;
}

}  // namespace plateforme
