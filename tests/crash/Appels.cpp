// The recorder of the calls that change files, loaded with LD_PRELOAD in the server the crash trials
// run (never under the sanitizers, whose runtime interposes the same calls). It sees only paths under
// the folders of KY_APPELS_DOSSIERS (':'-separated, absolute) and the descriptors opened on them.
//   KY_APPELS_JOURNAL=<file>: appends a record per watched call that succeeded (FormatAppels.h),
//     the bytes written included; the replayer rebuilds from it what a power loss may leave.
//   KY_APPELS_TUER=<call>:<N>: SIGKILL just before the N-th watched call of that kind (pwrite,
//     write, fsync, fdatasync, rename, unlink, ftruncate, ... or "tout" for any), counted from the
//     process's start; KY_APPELS_COMPTE=<file>: the counts by kind, rewritten after each watched
//     call, so that a harness learns how many calls a scenario makes and sweeps N.
// One lock is held across a watched call and its record: the log's order is the order of the
// calls' effects, even from several threads. glibc's own stdio writes do not pass through `write`:
// a stream opened here on a watched path is logged as its whole content when flushed or closed.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/crash/FormatAppels.h"

using appels::TypeAppel;
using appels::TypeSorte;

namespace {

// The kinds a kill or a count names.
enum TypeCompte { CptOpen, CptWrite, CptPwrite, CptFtruncate, CptFallocate, CptRename, CptLink, CptUnlink,
                  // CptTout is raised along with whichever other kind a call has, so a rank given
                  // for "tout" counts the kinds together.
                  CptMkdir, CptRmdir, CptFsync, CptFdatasync, CptSyncFileRange, CptSync, CptClose, CptTout,
                  NombreComptes };
// Indexed by TypeCompte, so both lists must keep the same order. These names are matched against
// KY_APPELS_TUER and printed in the counts file. Several calls share a kind: writev, sendfile and
// copy_file_range count as "write", creat and mkstemp as "open", mkdtemp as "mkdir".
const char* const NomsComptes[NombreComptes] = {"open", "write", "pwrite", "ftruncate", "fallocate", "rename",
                                                "link", "unlink", "mkdir", "rmdir", "fsync", "fdatasync",
                                                "sync_file_range", "sync", "close", "tout"};

// What is remembered of a watched descriptor; having an entry in TypeEtat::Descripteurs is what
// makes it watched. Chemin is the path it was opened by: a later rename of the file does not
// update it, so further records on the descriptor still carry that path.
struct TypeDescripteur {
  std::string Chemin;
  bool Dossier = false;
  bool Flux = false;  // a stdio stream writes through it
};

// Finds the next definition of a symbol after this library's own, which is libc's when nothing
// else interposes it. Calling a watched function by its plain name here would come back to the
// wrapper below and recurse.
template <typename F>
F Reel(const char* Nom) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, Nom));
}

// Reached with the lock held or before anything is watched; never freed (calls may come during exit).
struct TypeEtat {
  std::recursive_mutex Verrou;
  std::vector<std::string> Dossiers;
  // Entries are added by the opens and duplications and erased by the closes. A stale one would
  // make an unrelated file or socket that gets the same number look watched.
  std::unordered_map<int, TypeDescripteur> Descripteurs;
  int Journal = -1, Compte = -1;
  int TuerSorte = -1;
  // Compared for equality with a counter that was just incremented, so a rank of 0 kills nothing
  // and a rank of 1 stops the first call.
  unsigned long TuerRang = 0;
  unsigned long Comptes[NombreComptes] = {};
};

// Per thread, so that one thread inside stdio does not hide the calls that others make meanwhile.
// It is a depth, raised and lowered around a real call.
thread_local int Dedans = 0;  // a call of ours inside another (stdio inside fclose, say) is not watched

// Lexical form: no ".", "..", nor doubled '/'.
std::string Normal(const std::string& Chemin) {
  // The kept components, in order. "/a//b/../c/." pushes a, pushes b, pops it for "..", pushes c,
  // skips the empty parts and ".", and gives "/a/c". Symbolic links are not followed, so a path
  // that reaches a watched folder through one is compared as written.
  std::vector<std::string> Parties;
  size_t p = 0;
  while (p <= Chemin.size()) {
    size_t q = Chemin.find('/', p);
    if (q == std::string::npos) q = Chemin.size();
    const std::string Partie = Chemin.substr(p, q - p);
    if (Partie == "..") {
      if (!Parties.empty()) Parties.pop_back();
    } else if (!Partie.empty() && Partie != ".") {
      Parties.push_back(Partie);
    }
    p = q + 1;
  }
  std::string S;
  for (const auto& Partie : Parties) S += "/" + Partie;
  return S.empty() ? "/" : S;
}

// The recorder opens and writes its own log and counts through these pointers. Opening them
// through the wrappers would call Etat() again while its static is still being initialised.
int (*VraiOpen)(const char*, int, ...) = nullptr;
ssize_t (*VraiWrite)(int, const void*, size_t) = nullptr;
ssize_t (*VraiPwrite)(int, const void*, size_t, off_t) = nullptr;

// Built on the first wrapper call that needs it, not by a global constructor, because other
// libraries may open or write files before this one's constructors have run. The language makes
// other threads wait until the static is ready.
TypeEtat& Etat() {
  static TypeEtat* E = [] {
    auto* N = new TypeEtat;
    VraiOpen = Reel<int (*)(const char*, int, ...)>("open");
    VraiWrite = Reel<ssize_t (*)(int, const void*, size_t)>("write");
    VraiPwrite = Reel<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (const char* D = std::getenv("KY_APPELS_DOSSIERS")) {
      std::string Liste = D;
      size_t p = 0;
      while (p <= Liste.size()) {
        size_t q = Liste.find(':', p);
        if (q == std::string::npos) q = Liste.size();
        // Relative and empty entries are dropped and the others normalised, so that Surveille can
        // compare text. "/srv/a/:b::/c" leaves "/srv/a" and "/c".
        if (q > p && Liste[p] == '/') N->Dossiers.push_back(Normal(Liste.substr(p, q - p)));
        p = q + 1;
      }
    }
    if (const char* J = std::getenv("KY_APPELS_JOURNAL"); J && *J) {
      // O_APPEND puts a record at the end of the file even when several processes share the log;
      // O_CLOEXEC keeps the descriptor from programs started by exec, which open their own if they
      // load this library.
      N->Journal = VraiOpen(J, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
      struct stat S{};
      // The signature goes in front of an empty file and is not repeated when a restarted or
      // second process continues the same log.
      if (N->Journal >= 0 && fstat(N->Journal, &S) == 0 && S.st_size == 0)
        (void)VraiWrite(N->Journal, appels::Signature, sizeof appels::Signature);
    }
    if (const char* C = std::getenv("KY_APPELS_COMPTE"); C && *C)
      N->Compte = VraiOpen(C, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (const char* T = std::getenv("KY_APPELS_TUER"); T && *T) {
      const std::string Texte = T;
      // "pwrite:3" has its colon at 6: the 6 characters before it are compared with whole names,
      // so "pwrite" does not match "write", and strtoul reads the 3 after it. Without a colon, or
      // with an unknown name, TuerSorte stays -1 and nothing is killed.
      const size_t DeuxPoints = Texte.find(':');
      for (int k = 0; k < NombreComptes && DeuxPoints != std::string::npos; ++k)
        if (Texte.compare(0, DeuxPoints, NomsComptes[k]) == 0) N->TuerSorte = k;
      if (N->TuerSorte >= 0) N->TuerRang = std::strtoul(Texte.c_str() + DeuxPoints + 1, nullptr, 10);
    }
    return N;
  }();
  return *E;
}

// A prefix counts when it ends at a component boundary: for the folder "/srv/data", "/srv/data"
// and "/srv/data/x" are watched and "/srv/database" is not. The root needs its own test, because
// its '/' is already inside the prefix and the next character starts a name. Both sides must come
// from Normal.
bool Surveille(const TypeEtat& E, const std::string& Chemin) {
  for (const auto& D : E.Dossiers)
    if (Chemin.size() >= D.size() && Chemin.compare(0, D.size(), D) == 0 &&
        (Chemin.size() == D.size() || Chemin[D.size()] == '/' || D == "/"))
      return true;
  return false;
}

// The absolute path of Chemin, relative to the folder of Dossier (AT_FDCWD: the working folder).
std::string Absolu(TypeEtat& E, int Dossier, const char* Chemin) {
  // An empty path lies under no folder, so a null pointer is not watched and goes on to the real
  // call as it is.
  if (!Chemin) return {};
  if (Chemin[0] == '/') return Normal(Chemin);
  std::string Base;
  if (Dossier == AT_FDCWD) {
    char Tampon[4096];
    if (getcwd(Tampon, sizeof Tampon)) Base = Tampon;
  } else if (auto It = E.Descripteurs.find(Dossier); It != E.Descripteurs.end()) {
    Base = It->second.Chemin;
  } else {
    char Tampon[4096];
    // A folder opened elsewhere may still lead to a watched path, such as "data/x" relative to
    // "/srv". The kernel's link for the descriptor gives its path.
    const std::string Lien = "/proc/self/fd/" + std::to_string(Dossier);
    const ssize_t n = readlink(Lien.c_str(), Tampon, sizeof Tampon - 1);
    if (n > 0) Base.assign(Tampon, static_cast<size_t>(n));
  }
  return Normal(Base + "/" + Chemin);
}

void EcrireComptes(TypeEtat& E) {
  if (E.Compte < 0) return;
  // A line takes 16 + 1 + 12 + 1 = 30 bytes, or 38 for a 20-digit count, the longest a 64-bit
  // number can have, so 40 per kind is enough. The text is rewritten from offset 0, and counts
  // only grow, so a new text covers the old one whole.
  char Texte[NombreComptes * 40];
  size_t n = 0;
  for (int k = 0; k < NombreComptes; ++k)
    n += static_cast<size_t>(std::snprintf(Texte + n, sizeof Texte - n, "%-16s %12lu\n", NomsComptes[k], E.Comptes[k]));
  (void)VraiPwrite(E.Compte, Texte, n, 0);
}

// Counts a watched call about to be made, and kills the process when it is the one asked.
void Compter(TypeEtat& E, TypeCompte Sorte) {
  // Counted and written out before the kill is decided, so the file left by a killed process
  // includes the call that was not made. With "fsync:3", two fsyncs have been made and the third
  // has not reached the kernel.
  ++E.Comptes[Sorte];
  ++E.Comptes[CptTout];
  EcrireComptes(E);
  if (E.TuerSorte >= 0 && E.Comptes[E.TuerSorte] == E.TuerRang) {
    raise(SIGKILL);
    // Holds the thread here so that the call cannot go ahead, with the lock still taken, which
    // also stops other threads at their next watched call.
    for (;;) pause();
  }
}

void Consigner(TypeEtat& E, TypeAppel A) {
  if (E.Journal < 0) return;
  // Read for each record instead of kept, because a child made by fork shares this log and has its
  // own number.
  A.Pid = static_cast<uint32_t>(getpid());
  const std::string Octets = appels::Coder(A);
  size_t Fait = 0;
  // A short write is continued from where it stopped, and an error abandons the rest of the
  // record. These writes may change errno, which is why the wrappers save it before logging and
  // restore it after.
  while (Fait < Octets.size()) {
    const ssize_t n = VraiWrite(E.Journal, Octets.data() + Fait, Octets.size() - Fait);
    if (n <= 0) break;
    Fait += static_cast<size_t>(n);
  }
}

// The monotonic clock does not jump when the date is set, so times in the log can be compared. 2 s
// and 5 ns give 2000000005.
uint64_t Maintenant() {
  timespec T{};
  clock_gettime(CLOCK_MONOTONIC, &T);
  return static_cast<uint64_t>(T.tv_sec) * 1000000000u + static_cast<uint64_t>(T.tv_nsec);
}

// Holds the lock for a call on a descriptor, when that descriptor is watched.
struct TAppelFd {
  TypeEtat& E;
  std::unique_lock<std::recursive_mutex> Verrou;
  // Points into the map's entry and dangles once that entry is erased; insertions of other
  // descriptors leave it valid. It also says whether the call is watched.
  const TypeDescripteur* D = nullptr;
  uint64_t Temps = 0;
  int Errno = 0;
  explicit TAppelFd(int Fd) : E(Etat()), Verrou(E.Verrou, std::defer_lock) {
    if (Dedans || E.Dossiers.empty() || Fd < 0) return;
    Verrou.lock();
    auto It = E.Descripteurs.find(Fd);
    if (It == E.Descripteurs.end()) {
      // Released at once: a long or blocking write to an unwatched descriptor, a socket for
      // instance, must not hold up the other threads.
      Verrou.unlock();
      return;
    }
    D = &It->second;
    // Taken once the lock is held, so that times follow the order of the records, and before the
    // real call, which may be slow.
    Temps = Maintenant();
  }
  explicit operator bool() const { return D != nullptr; }
  TypeAppel Appel(TypeSorte Sorte, int Fd) const {
    TypeAppel A;
    A.Sorte = Sorte;
    A.Temps = Temps;
    A.Fd = Fd;
    A.Chemin = D->Chemin;
    A.Drapeaux = D->Dossier ? appels::DrapeauDossier : 0;
    return A;
  }
};

// Holds the lock for a call on paths, when one of them is watched.
struct TAppelChemin {
  TypeEtat& E;
  std::unique_lock<std::recursive_mutex> Verrou;
  std::string Chemin, Chemin2;
  bool Vu = false;
  uint64_t Temps = 0;
  // Resolves the paths under the lock, because Absolu reads the descriptor table. The caller tests
  // the object: false means the lock is not held and the real call is to be made directly. The
  // second path is optional, for calls such as rename and link.
  TAppelChemin(int Dossier, const char* C, int Dossier2 = AT_FDCWD, const char* C2 = nullptr)
      : E(Etat()), Verrou(E.Verrou, std::defer_lock) {
    if (Dedans || E.Dossiers.empty()) return;
    Verrou.lock();
    Chemin = Absolu(E, Dossier, C);
    if (C2) Chemin2 = Absolu(E, Dossier2, C2);
    // One watched side is enough: a file moved into or out of a watched folder changes what that
    // folder holds.
    Vu = Surveille(E, Chemin) || (C2 && Surveille(E, Chemin2));
    if (!Vu)
      Verrou.unlock();
    else
      Temps = Maintenant();
  }
  explicit operator bool() const { return Vu; }
  TypeAppel Appel(TypeSorte Sorte) const {
    TypeAppel A;
    A.Sorte = Sorte;
    A.Temps = Temps;
    A.Chemin = Chemin;
    A.Chemin2 = Chemin2;
    return A;
  }
};

bool EstDossier(int Fd) {
  struct stat S{};
  return fstat(Fd, &S) == 0 && S_ISDIR(S.st_mode);
}

// An open on a watched path: the descriptor remembered, a creation or truncation logged.
template <typename F>
int Ouvrir(int Dossier, const char* Chemin, int Drapeaux, mode_t Mode, F Appeler) {
  TAppelChemin A(Dossier, Chemin);
  if (!A) return Appeler();
  // An open that neither creates nor truncates changes no file: it is logged as an Ouverture, but
  // it is not counted and cannot trigger the kill.
  const bool Change = (Drapeaux & (O_CREAT | O_TRUNC)) != 0;
  if (Change) Compter(A.E, CptOpen);
  const int Fd = Appeler();
  // fstat and the log's write can change errno, and the caller must see the one the real open
  // left.
  const int Erreur = errno;
  if (Fd >= 0) {
    A.E.Descripteurs[Fd] = {A.Chemin, EstDossier(Fd), false};
    TypeAppel R = A.Appel(Change ? TypeSorte::Creation : TypeSorte::Ouverture);
    R.Drapeaux = A.E.Descripteurs[Fd].Dossier ? appels::DrapeauDossier : 0;
    R.Fd = Fd;
    // For openings, the record's size and offset fields carry the flags and the mode.
    R.Longueur = Drapeaux;
    R.Decalage = Mode;
    Consigner(A.E, R);
  }
  errno = Erreur;
  return Fd;
}

// The bytes a descriptor's file holds from Decalage, Taille of them, read back through another read.
std::string Relire(int Fd, off_t Decalage, size_t Taille) {
  std::string S(Taille, '\0');
  size_t Lu = 0;
  while (Lu < Taille) {
    // pread leaves the file position where it was, so the program's own next read or write is not
    // moved.
    const ssize_t n = pread(Fd, S.data() + Lu, Taille - Lu, Decalage + static_cast<off_t>(Lu));
    if (n <= 0) break;
    Lu += static_cast<size_t>(n);
  }
  S.resize(Lu);
  return S;
}

void ConsignerEcriture(TAppelFd& A, int Fd, off_t Decalage, std::string Octets) {
  TypeAppel R = A.Appel(TypeSorte::Ecriture, Fd);
  R.Decalage = Decalage;
  // The count accepted by the real call, not the one asked for. It is taken before the move below,
  // which leaves Octets without a known content.
  R.Longueur = static_cast<int64_t>(Octets.size());
  R.Octets = std::move(Octets);
  Consigner(A.E, std::move(R));
}

// The whole content of a stream's file, once its buffer is flushed: one write of all of it, then
// its size.
void ConsignerFlux(TAppelFd& A, int Fd) {
  struct stat S{};
  if (fstat(Fd, &S) != 0) return;
  ConsignerEcriture(A, Fd, 0, Relire(Fd, 0, static_cast<size_t>(S.st_size)));
  TypeAppel T = A.Appel(TypeSorte::Troncature, Fd);
  T.Longueur = S.st_size;
  Consigner(A.E, std::move(T));
}

}  // namespace

// Whether an open's flags carry a mode argument (O_TMPFILE holds O_DIRECTORY's bit: both are needed).
static bool AvecMode(int Drapeaux) { return (Drapeaux & O_CREAT) != 0 || (Drapeaux & __O_TMPFILE) == __O_TMPFILE; }

extern "C" {

#define KY_REEL(Nom, Type) static const auto Vrai = Reel<Type>(Nom)

// open and openat under both their names: the mode read when the flags carry one; their checked
// forms (_FORTIFY_SOURCE) carry none.
#define KY_LIRE_MODE(Drapeaux)    \
  mode_t Mode = 0;                \
  if (AvecMode(Drapeaux)) {       \
    va_list L;                    \
    va_start(L, Drapeaux);        \
    Mode = va_arg(L, mode_t);     \
    va_end(L);                    \
  }
// Defines the plain and the checked form of one name. Mode is passed on even when no flag asks for
// one; it is then 0 and open ignores it. Ouvrir does the counting and logging and makes the real
// call through the lambda, at the point where both are in the right order.
#define KY_OUVRIR(Nom, NomVerifie)                                                               \
  int Nom(const char* Chemin, int Drapeaux, ...) {                                               \
    KY_REEL(#Nom, int (*)(const char*, int, ...));                                               \
    KY_LIRE_MODE(Drapeaux)                                                                       \
    return Ouvrir(AT_FDCWD, Chemin, Drapeaux, Mode, [&] { return Vrai(Chemin, Drapeaux, Mode); }); \
  }                                                                                              \
  int NomVerifie(const char* Chemin, int Drapeaux) {                                             \
    KY_REEL(#NomVerifie, int (*)(const char*, int));                                             \
    return Ouvrir(AT_FDCWD, Chemin, Drapeaux, 0, [&] { return Vrai(Chemin, Drapeaux); });        \
  }
#define KY_OUVRIR_DANS(Nom, NomVerifie)                                                                    \
  int Nom(int Dossier, const char* Chemin, int Drapeaux, ...) {                                            \
    KY_REEL(#Nom, int (*)(int, const char*, int, ...));                                                    \
    KY_LIRE_MODE(Drapeaux)                                                                                 \
    return Ouvrir(Dossier, Chemin, Drapeaux, Mode, [&] { return Vrai(Dossier, Chemin, Drapeaux, Mode); }); \
  }                                                                                                        \
  int NomVerifie(int Dossier, const char* Chemin, int Drapeaux) {                                          \
    KY_REEL(#NomVerifie, int (*)(int, const char*, int));                                                  \
    return Ouvrir(Dossier, Chemin, Drapeaux, 0, [&] { return Vrai(Dossier, Chemin, Drapeaux); });          \
  }
// creat has no flags argument; those it stands for are given to Ouvrir, so it is counted and
// logged like the equivalent open.
#define KY_CREER(Nom)                                                                                  \
  int Nom(const char* Chemin, mode_t Mode) {                                                           \
    KY_REEL(#Nom, int (*)(const char*, mode_t));                                                       \
    return Ouvrir(AT_FDCWD, Chemin, O_CREAT | O_WRONLY | O_TRUNC, Mode, [&] { return Vrai(Chemin, Mode); }); \
  }
// A program calls one name or the other depending on how it was built, so both must be defined or
// some opens would pass unseen.
KY_OUVRIR(open, __open_2)
KY_OUVRIR(open64, __open64_2)
KY_OUVRIR_DANS(openat, __openat_2)
KY_OUVRIR_DANS(openat64, __openat64_2)
KY_CREER(creat)
KY_CREER(creat64)

// glibc's temporary files open their name inside libc: seen by the name they return.
#define KY_TEMPORAIRE(Nom, Signature, ...)                                                   \
  int Nom Signature {                                                                        \
    KY_REEL(#Nom, decltype(&::Nom));                                                         \
    TAppelChemin A(AT_FDCWD, Modele);                                                        \
    if (!A) return Vrai(__VA_ARGS__);                                                        \
    Compter(A.E, CptOpen);                                                                   \
    const int Fd = Vrai(__VA_ARGS__);                                                        \
    const int Erreur = errno;                                                                \
    if (Fd >= 0) {                                                                           \
      const std::string Chemin = Absolu(A.E, AT_FDCWD, Modele);                              \
      A.E.Descripteurs[Fd] = {Chemin, false, false};                                         \
      TypeAppel R = A.Appel(TypeSorte::Creation);                                            \
      R.Chemin = Chemin;                                                                     \
      R.Fd = Fd;                                                                             \
      R.Longueur = O_CREAT | O_EXCL | O_RDWR;                                                \
      R.Decalage = 0600;                                                                     \
      Consigner(A.E, std::move(R));                                                          \
    }                                                                                        \
    errno = Erreur;                                                                          \
    return Fd;                                                                               \
  }
KY_TEMPORAIRE(mkstemp, (char* Modele), Modele)
KY_TEMPORAIRE(mkstemp64, (char* Modele), Modele)
KY_TEMPORAIRE(mkostemp, (char* Modele, int Drapeaux), Modele, Drapeaux)
KY_TEMPORAIRE(mkostemp64, (char* Modele, int Drapeaux), Modele, Drapeaux)
KY_TEMPORAIRE(mkstemps, (char* Modele, int Suffixe), Modele, Suffixe)
KY_TEMPORAIRE(mkostemps, (char* Modele, int Suffixe, int Drapeaux), Modele, Suffixe, Drapeaux)

// glibc makes a temporary folder inside libc.
char* mkdtemp(char* Modele) {
  KY_REEL("mkdtemp", char* (*)(char*));
  // The template's folder is enough to decide whether the call is watched; its final letters are
  // not yet chosen.
  TAppelChemin A(AT_FDCWD, Modele);
  if (!A) return Vrai(Modele);
  Compter(A.E, CptMkdir);
  char* Fait = Vrai(Modele);
  const int Erreur = errno;
  if (Fait) {
    TypeAppel R = A.Appel(TypeSorte::CreationDossier);
    // Resolved again because mkdtemp writes the chosen letters into the template: the path in A
    // still ends in XXXXXX.
    R.Chemin = Absolu(A.E, AT_FDCWD, Fait);
    Consigner(A.E, std::move(R));
  }
  errno = Erreur;
  return Fait;
}

ssize_t write(int Fd, const void* Octets, size_t Taille) {
  KY_REEL("write", ssize_t (*)(int, const void*, size_t));
  TAppelFd A(Fd);
  if (!A) return Vrai(Fd, Octets, Taille);
  Compter(A.E, CptWrite);
  const ssize_t n = Vrai(Fd, Octets, Taille);
  const int Erreur = errno;
  if (n > 0) {
    // The end of the write less its length gives its start, which holds for O_APPEND too: 20 bytes
    // added to a file of 100 leave the position at 120, so the record says 100, whatever the
    // position was before.
    const off_t Apres = lseek(Fd, 0, SEEK_CUR);
    ConsignerEcriture(A, Fd, Apres - n, std::string(static_cast<const char*>(Octets), static_cast<size_t>(n)));
  }
  errno = Erreur;
  return n;
}

ssize_t writev(int Fd, const struct iovec* Blocs, int Nombre) {
  KY_REEL("writev", ssize_t (*)(int, const struct iovec*, int));
  TAppelFd A(Fd);
  if (!A) return Vrai(Fd, Blocs, Nombre);
  Compter(A.E, CptWrite);
  const ssize_t n = Vrai(Fd, Blocs, Nombre);
  const int Erreur = errno;
  if (n > 0) {
    std::string S;
    // The kernel may accept less than the blocks hold: with blocks of 10 and 10 and n = 15, the
    // first is taken whole and then 5 bytes of the second. The loop also stops before blocks that
    // were not reached.
    for (int k = 0; k < Nombre && S.size() < static_cast<size_t>(n); ++k)
      S.append(static_cast<const char*>(Blocs[k].iov_base),
               std::min(Blocs[k].iov_len, static_cast<size_t>(n) - S.size()));
    ConsignerEcriture(A, Fd, lseek(Fd, 0, SEEK_CUR) - n, std::move(S));
  }
  errno = Erreur;
  return n;
}

// The offset comes from the caller and pwrite does not move the file position, so no lseek is
// needed here, unlike in write. It has its own kind, so a kill can single it out.
#define KY_PWRITE(Nom, TypeDecalage)                                                                    \
  ssize_t Nom(int Fd, const void* Octets, size_t Taille, TypeDecalage Decalage) {                      \
    KY_REEL(#Nom, ssize_t (*)(int, const void*, size_t, TypeDecalage));                                \
    TAppelFd A(Fd);                                                                                     \
    if (!A) return Vrai(Fd, Octets, Taille, Decalage);                                                  \
    Compter(A.E, CptPwrite);                                                                            \
    const ssize_t n = Vrai(Fd, Octets, Taille, Decalage);                                               \
    const int Erreur = errno;                                                                           \
    if (n > 0) ConsignerEcriture(A, Fd, Decalage, std::string(static_cast<const char*>(Octets), static_cast<size_t>(n))); \
    errno = Erreur;                                                                                     \
    return n;                                                                                           \
  }
KY_PWRITE(pwrite, off_t)
KY_PWRITE(pwrite64, off64_t)

#define KY_PWRITEV(Nom, TypeDecalage)                                                             \
  ssize_t Nom(int Fd, const struct iovec* Blocs, int Nombre, TypeDecalage Decalage) {            \
    KY_REEL(#Nom, ssize_t (*)(int, const struct iovec*, int, TypeDecalage));                     \
    TAppelFd A(Fd);                                                                               \
    if (!A) return Vrai(Fd, Blocs, Nombre, Decalage);                                             \
    Compter(A.E, CptPwrite);                                                                      \
    const ssize_t n = Vrai(Fd, Blocs, Nombre, Decalage);                                          \
    const int Erreur = errno;                                                                     \
    if (n > 0) {                                                                                  \
      std::string S;                                                                              \
      for (int k = 0; k < Nombre && S.size() < static_cast<size_t>(n); ++k)                       \
        S.append(static_cast<const char*>(Blocs[k].iov_base),                                     \
                 std::min(Blocs[k].iov_len, static_cast<size_t>(n) - S.size()));                  \
      ConsignerEcriture(A, Fd, Decalage, std::move(S));                                           \
    }                                                                                             \
    errno = Erreur;                                                                               \
    return n;                                                                                     \
  }
KY_PWRITEV(pwritev, off_t)
KY_PWRITEV(pwritev64, off64_t)

// A copy between descriptors: the bytes copied read back from the source.
ssize_t copy_file_range(int Entree, off64_t* DecalageEntree, int Sortie, off64_t* DecalageSortie, size_t Taille,
                        unsigned int Drapeaux) {
  KY_REEL("copy_file_range", ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int));
  // The output decides: the source is read, not changed, and may lie outside the watched folders.
  TAppelFd A(Sortie);
  if (!A) return Vrai(Entree, DecalageEntree, Sortie, DecalageSortie, Taille, Drapeaux);
  Compter(A.E, CptWrite);
  // Both offsets are noted before the call, which advances the pointed values or, for a null
  // pointer, the file position.
  const off_t De = DecalageEntree ? *DecalageEntree : lseek(Entree, 0, SEEK_CUR);
  const off_t Vers = DecalageSortie ? *DecalageSortie : lseek(Sortie, 0, SEEK_CUR);
  const ssize_t n = Vrai(Entree, DecalageEntree, Sortie, DecalageSortie, Taille, Drapeaux);
  const int Erreur = errno;
  // The data does not pass through this process's memory, so the n bytes copied are read again
  // from the source, at the offset noted above.
  if (n > 0) ConsignerEcriture(A, Sortie, Vers, Relire(Entree, De, static_cast<size_t>(n)));
  errno = Erreur;
  return n;
}

// The output comes first here, the reverse of copy_file_range. Its offset is its file position,
// read before the call moves it; the bytes are read back from the source likewise.
#define KY_SENDFILE(Nom, TypeDecalage)                                                    \
  ssize_t Nom(int Sortie, int Entree, TypeDecalage* Decalage, size_t Taille) {           \
    KY_REEL(#Nom, ssize_t (*)(int, int, TypeDecalage*, size_t));                         \
    TAppelFd A(Sortie);                                                                   \
    if (!A) return Vrai(Sortie, Entree, Decalage, Taille);                                \
    Compter(A.E, CptWrite);                                                               \
    const off_t De = Decalage ? *Decalage : lseek(Entree, 0, SEEK_CUR);                   \
    const off_t Vers = lseek(Sortie, 0, SEEK_CUR);                                        \
    const ssize_t n = Vrai(Sortie, Entree, Decalage, Taille);                             \
    const int Erreur = errno;                                                             \
    if (n > 0) ConsignerEcriture(A, Sortie, Vers, Relire(Entree, De, static_cast<size_t>(n))); \
    errno = Erreur;                                                                       \
    return n;                                                                             \
  }
KY_SENDFILE(sendfile, off_t)
KY_SENDFILE(sendfile64, off64_t)

#define KY_FTRUNCATE(Nom, TypeTaille)                                      \
  int Nom(int Fd, TypeTaille Taille) {                                     \
    KY_REEL(#Nom, int (*)(int, TypeTaille));                               \
    TAppelFd A(Fd);                                                         \
    if (!A) return Vrai(Fd, Taille);                                        \
    Compter(A.E, CptFtruncate);                                             \
    const int r = Vrai(Fd, Taille);                                         \
    const int Erreur = errno;                                               \
    if (r == 0) {                                                           \
      TypeAppel R = A.Appel(TypeSorte::Troncature, Fd);                     \
      R.Longueur = Taille;                                                  \
      Consigner(A.E, std::move(R));                                         \
    }                                                                       \
    errno = Erreur;                                                         \
    return r;                                                               \
  }
KY_FTRUNCATE(ftruncate, off_t)
KY_FTRUNCATE(ftruncate64, off64_t)

// A reservation that grows the file is its new size (zeros); one that keeps the size changes nothing
// a reader sees.
#define KY_FALLOCATE(Nom, TypeTaille)                                                \
  int Nom(int Fd, int Mode, TypeTaille Decalage, TypeTaille Taille) {                \
    KY_REEL(#Nom, int (*)(int, int, TypeTaille, TypeTaille));                        \
    TAppelFd A(Fd);                                                                   \
    if (!A) return Vrai(Fd, Mode, Decalage, Taille);                                  \
    Compter(A.E, CptFallocate);                                                       \
    struct stat Avant{};                                                              \
    fstat(Fd, &Avant);                                                                \
    const int r = Vrai(Fd, Mode, Decalage, Taille);                                   \
    const int Erreur = errno;                                                         \
    struct stat Apres{};                                                              \
    if (r == 0 && fstat(Fd, &Apres) == 0 && Apres.st_size != Avant.st_size) {         \
      TypeAppel R = A.Appel(TypeSorte::Troncature, Fd);                               \
      R.Longueur = Apres.st_size;                                                     \
      Consigner(A.E, std::move(R));                                                   \
    }                                                                                 \
    errno = Erreur;                                                                   \
    return r;                                                                         \
  }
KY_FALLOCATE(fallocate, off_t)
KY_FALLOCATE(fallocate64, off64_t)

int posix_fallocate(int Fd, off_t Decalage, off_t Taille) { return fallocate(Fd, 0, Decalage, Taille) == 0 ? 0 : errno; }

// A record is written on success alone: after a failed sync, the log must not claim that the data
// reached the disk. Compte and Sorte keep fsync and fdatasync apart, for the kill and in the log.
#define KY_SYNC(Nom, Compte, Sorte)                      \
  int Nom(int Fd) {                                      \
    KY_REEL(#Nom, int (*)(int));                         \
    TAppelFd A(Fd);                                      \
    if (!A) return Vrai(Fd);                             \
    Compter(A.E, Compte);                                \
    const int r = Vrai(Fd);                              \
    const int Erreur = errno;                            \
    if (r == 0) Consigner(A.E, A.Appel(Sorte, Fd));      \
    errno = Erreur;                                      \
    return r;                                            \
  }
KY_SYNC(fsync, CptFsync, TypeSorte::Synchronisation)
KY_SYNC(fdatasync, CptFdatasync, TypeSorte::SynchronisationDonnees)

int syncfs(int Fd) {
  KY_REEL("syncfs", int (*)(int));
  TypeEtat& E = Etat();
  // The call reaches beyond one file, so having a watched folder is enough for it to be counted
  // and logged, whatever Fd is.
  if (Dedans || E.Dossiers.empty()) return Vrai(Fd);
  std::lock_guard<std::recursive_mutex> V(E.Verrou);
  Compter(E, CptSync);
  const uint64_t T = Maintenant();
  const int r = Vrai(Fd);
  TypeAppel R;
  R.Sorte = TypeSorte::SynchronisationTout;
  R.Temps = T;
  if (r == 0) Consigner(E, std::move(R));
  return r;
}
void sync() {
  KY_REEL("sync", void (*)());
  TypeEtat& E = Etat();
  if (Dedans || E.Dossiers.empty()) return Vrai();
  std::lock_guard<std::recursive_mutex> V(E.Verrou);
  Compter(E, CptSync);
  TypeAppel R;
  R.Sorte = TypeSorte::SynchronisationTout;
  // sync returns nothing to test, so its record is written without condition. The time is that of
  // the start, as elsewhere.
  R.Temps = Maintenant();
  Vrai();
  Consigner(E, std::move(R));
}

int sync_file_range(int Fd, off64_t Decalage, off64_t Taille, unsigned int Drapeaux) {
  KY_REEL("sync_file_range", int (*)(int, off64_t, off64_t, unsigned int));
  TAppelFd A(Fd);
  if (!A) return Vrai(Fd, Decalage, Taille, Drapeaux);
  Compter(A.E, CptSyncFileRange);
  const int r = Vrai(Fd, Decalage, Taille, Drapeaux);
  const int Erreur = errno;
  if (r == 0) {
    TypeAppel R = A.Appel(TypeSorte::SynchronisationPlage, Fd);
    R.Decalage = Decalage;
    R.Longueur = Taille;
    Consigner(A.E, std::move(R));
  }
  errno = Erreur;
  return r;
}

int close(int Fd) {
  KY_REEL("close", int (*)(int));
  TAppelFd A(Fd);
  if (!A) return Vrai(Fd);
  Compter(A.E, CptClose);
  // Made before the erase below, because Appel reads the path through A.D, which points into the
  // entry being removed.
  const TypeAppel R = A.Appel(TypeSorte::Fermeture, Fd);
  // Forgotten whatever the real close returns: Linux gives the number up even when it reports an
  // error such as EIO, and it may next belong to another file.
  A.E.Descripteurs.erase(Fd);
  const int r = Vrai(Fd);
  const int Erreur = errno;
  Consigner(A.E, R);
  errno = Erreur;
  return r;
}

// A second descriptor on a watched file is watched too.
static int Dupliquer(int Fd, int Nouveau) {
  // Nouveau is the real call's result, so a failure, -1, leaves the table alone.
  if (Nouveau < 0 || Dedans) return Nouveau;
  TypeEtat& E = Etat();
  std::lock_guard<std::recursive_mutex> V(E.Verrou);
  // dup2 and dup3 close whatever Nouveau was without a call to close, so its old entry goes here.
  // When Fd is not watched, Nouveau ends up not watched either.
  E.Descripteurs.erase(Nouveau);
  if (auto It = E.Descripteurs.find(Fd); It != E.Descripteurs.end()) {
    TypeDescripteur D = It->second;
    // The duplicate shares the file but not the stream: fflush and fclose look at the entry of the
    // stream's own number.
    D.Flux = false;
    E.Descripteurs[Nouveau] = D;
  }
  return Nouveau;
}
int dup(int Fd) {
  KY_REEL("dup", int (*)(int));
  return Dupliquer(Fd, Vrai(Fd));
}
int dup2(int Fd, int Nouveau) {
  KY_REEL("dup2", int (*)(int, int));
  return Dupliquer(Fd, Vrai(Fd, Nouveau));
}
int dup3(int Fd, int Nouveau, int Drapeaux) {
  KY_REEL("dup3", int (*)(int, int, int));
  return Dupliquer(Fd, Vrai(Fd, Nouveau, Drapeaux));
}
// fcntl under both its names: a duplicate it makes is followed as dup's are.
#define KY_FCNTL(Nom)                                                                \
  int Nom(int Fd, int Commande, ...) {                                               \
    KY_REEL(#Nom, int (*)(int, int, ...));                                           \
    va_list L;                                                                       \
    va_start(L, Commande);                                                           \
    void* Argument = va_arg(L, void*);                                               \
    va_end(L);                                                                       \
    const int r = Vrai(Fd, Commande, Argument);                                      \
    return Commande == F_DUPFD || Commande == F_DUPFD_CLOEXEC ? Dupliquer(Fd, r) : r; \
  }
KY_FCNTL(fcntl)
KY_FCNTL(fcntl64)

#define KY_CHEMINS(Nom, Signature, Compte, Sorte, Dossier1, C1, Dossier2, C2, ...) \
  int Nom Signature {                                                             \
    KY_REEL(#Nom, decltype(&::Nom));                                              \
    TAppelChemin A(Dossier1, C1, Dossier2, C2);                                   \
    if (!A) return Vrai(__VA_ARGS__);                                             \
    Compter(A.E, Compte);                                                         \
    const int r = Vrai(__VA_ARGS__);                                              \
    const int Erreur = errno;                                                     \
    if (r == 0) Consigner(A.E, A.Appel(Sorte));                                   \
    errno = Erreur;                                                               \
    return r;                                                                     \
  }
KY_CHEMINS(rename, (const char* De, const char* Vers), CptRename, TypeSorte::Renommage, AT_FDCWD, De, AT_FDCWD, Vers,
           De, Vers)
KY_CHEMINS(renameat, (int DossierDe, const char* De, int DossierVers, const char* Vers), CptRename,
           TypeSorte::Renommage, DossierDe, De, DossierVers, Vers, DossierDe, De, DossierVers, Vers)
KY_CHEMINS(renameat2, (int DossierDe, const char* De, int DossierVers, const char* Vers, unsigned int Drapeaux),
           CptRename, TypeSorte::Renommage, DossierDe, De, DossierVers, Vers, DossierDe, De, DossierVers, Vers,
           Drapeaux)
KY_CHEMINS(link, (const char* De, const char* Vers), CptLink, TypeSorte::Lien, AT_FDCWD, De, AT_FDCWD, Vers, De, Vers)
KY_CHEMINS(linkat, (int DossierDe, const char* De, int DossierVers, const char* Vers, int Drapeaux), CptLink,
           TypeSorte::Lien, DossierDe, De, DossierVers, Vers, DossierDe, De, DossierVers, Vers, Drapeaux)
KY_CHEMINS(unlink, (const char* Chemin), CptUnlink, TypeSorte::Suppression, AT_FDCWD, Chemin, AT_FDCWD, nullptr,
           Chemin)
KY_CHEMINS(rmdir, (const char* Chemin), CptRmdir, TypeSorte::SuppressionDossier, AT_FDCWD, Chemin, AT_FDCWD,
           nullptr, Chemin)
KY_CHEMINS(mkdir, (const char* Chemin, mode_t Mode), CptMkdir, TypeSorte::CreationDossier, AT_FDCWD, Chemin,
           AT_FDCWD, nullptr, Chemin, Mode)
KY_CHEMINS(mkdirat, (int Dossier, const char* Chemin, mode_t Mode), CptMkdir, TypeSorte::CreationDossier, Dossier,
           Chemin, AT_FDCWD, nullptr, Dossier, Chemin, Mode)

int unlinkat(int Dossier, const char* Chemin, int Drapeaux) {
  KY_REEL("unlinkat", int (*)(int, const char*, int));
  TAppelChemin A(Dossier, Chemin);
  if (!A) return Vrai(Dossier, Chemin, Drapeaux);
  // One call does the work of two: the flag chooses the kind and the record, so a kill on "rmdir"
  // or "unlink" counts it with the plain calls. The local name hides the EstDossier function here.
  const bool EstDossier = (Drapeaux & AT_REMOVEDIR) != 0;
  Compter(A.E, EstDossier ? CptRmdir : CptUnlink);
  const int r = Vrai(Dossier, Chemin, Drapeaux);
  const int Erreur = errno;
  if (r == 0) Consigner(A.E, A.Appel(EstDossier ? TypeSorte::SuppressionDossier : TypeSorte::Suppression));
  errno = Erreur;
  return r;
}

// glibc's remove unlinks inside libc.
int remove(const char* Chemin) {
  KY_REEL("remove", int (*)(const char*));
  TAppelChemin A(AT_FDCWD, Chemin);
  if (!A) return Vrai(Chemin);
  struct stat S{};
  // Looked up before the call, since nothing is left to ask about afterwards. lstat does not
  // follow links: a link to a folder is itself removed as a file.
  const bool EstDossier = lstat(Chemin, &S) == 0 && S_ISDIR(S.st_mode);
  Compter(A.E, EstDossier ? CptRmdir : CptUnlink);
  const int r = Vrai(Chemin);
  const int Erreur = errno;
  if (r == 0) Consigner(A.E, A.Appel(EstDossier ? TypeSorte::SuppressionDossier : TypeSorte::Suppression));
  errno = Erreur;
  return r;
}

// Streams: opened on a watched path, their writes are seen when flushed.
static FILE* OuvrirFlux(FILE* F, const std::string& Chemin, const char* Mode, uint64_t Temps, TypeEtat& E) {
  if (!F) return F;
  const int Fd = fileno(F);
  const bool Ecrit = std::strpbrk(Mode, "wax+") != nullptr;
  E.Descripteurs[Fd] = {Chemin, false, Ecrit};
  {
    TypeAppel R;
    R.Sorte = std::strpbrk(Mode, "wax") ? TypeSorte::Creation : TypeSorte::Ouverture;
    R.Temps = Temps;
    R.Chemin = Chemin;
    R.Fd = Fd;
    // Rebuilds open's flags from the mode: "w" gives O_CREAT | O_TRUNC, "a" gives O_CREAT, and
    // "wx" adds O_EXCL to those of "w".
    R.Longueur = O_CREAT | (std::strchr(Mode, 'w') ? O_TRUNC : 0) | (std::strchr(Mode, 'x') ? O_EXCL : 0);
    R.Decalage = 0644;
    Consigner(E, std::move(R));
  }
  return F;
}
// Dedans is raised around the real call so that an open made inside it is not taken for a second
// one. Modes that can create or truncate are counted as "open"; "r" and "r+" are logged but not
// counted.
#define KY_FOPEN(Nom)                                                     \
  FILE* Nom(const char* Chemin, const char* Mode) {                      \
    KY_REEL(#Nom, FILE* (*)(const char*, const char*));                  \
    TAppelChemin A(AT_FDCWD, Chemin);                                     \
    if (!A) return Vrai(Chemin, Mode);                                    \
    if (std::strpbrk(Mode, "wax")) Compter(A.E, CptOpen);                 \
    ++Dedans;                                                             \
    FILE* F = Vrai(Chemin, Mode);                                         \
    --Dedans;                                                             \
    const int Erreur = errno;                                             \
    OuvrirFlux(F, A.Chemin, Mode, A.Temps, A.E);                          \
    errno = Erreur;                                                       \
    return F;                                                             \
  }
KY_FOPEN(fopen)
KY_FOPEN(fopen64)

FILE* fdopen(int Fd, const char* Mode) {
  KY_REEL("fdopen", FILE* (*)(int, const char*));
  FILE* F = Vrai(Fd, Mode);
  TAppelFd A(Fd);
  // The descriptor was recorded when it was opened. From here on its writes sit in the stream's
  // buffer, so Flux tells fflush and fclose to account for them; a read-only mode clears it.
  if (A && F) A.E.Descripteurs[Fd].Flux = std::strpbrk(Mode, "wax+") != nullptr;
  return F;
}

int fflush(FILE* F) {
  KY_REEL("fflush", int (*)(FILE*));
  if (!F) return Vrai(F);
  const int Fd = fileno(F);
  TAppelFd A(Fd);
  if (!A || !A.D->Flux) return Vrai(F);
  // One flush counts as one write, however many the library makes inside. A kill here loses what
  // is still in the buffer.
  Compter(A.E, CptWrite);
  ++Dedans;
  const int r = Vrai(F);
  --Dedans;
  const int Erreur = errno;
  ConsignerFlux(A, Fd);
  errno = Erreur;
  return r;
}

int fclose(FILE* F) {
  KY_REEL("fclose", int (*)(FILE*));
  static const auto VraiFflush = Reel<int (*)(FILE*)>("fflush");
  // Read while the stream exists: after the real fclose, F can no longer be used. A null F gives
  // -1, which is not watched.
  const int Fd = F ? fileno(F) : -1;
  TAppelFd A(Fd);
  if (!A) return Vrai(F);
  if (A.D->Flux) {
    // The flush and the close are counted apart, so a trial can stop between them: a kill on the
    // close finds the buffer already flushed and the descriptor still open, while a kill on this
    // write loses the buffer.
    Compter(A.E, CptWrite);
    ++Dedans;
    VraiFflush(F);
    --Dedans;
    ConsignerFlux(A, Fd);
  }
  Compter(A.E, CptClose);
  const TypeAppel R = A.Appel(TypeSorte::Fermeture, Fd);
  A.E.Descripteurs.erase(Fd);
  // stdio closes the descriptor inside; this keeps that from being taken for a separate close.
  ++Dedans;
  const int r = Vrai(F);
  --Dedans;
  const int Erreur = errno;
  Consigner(A.E, R);
  errno = Erreur;
  return r;
}

}  // extern "C"
