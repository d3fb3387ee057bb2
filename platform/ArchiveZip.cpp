/*
 * Builds and reads zip archives through libzip, with one archive handle held by the object from an
 * opening until it is saved or dropped. Adding a file only attaches an open source to the handle;
 * its bytes are read through the callback when Enregistrer closes the archive, so without that
 * call the additions are lost. Reading goes either by name into memory or by index into a new
 * file, both bounded by a size the caller gives. Failures return false, or -1 for the count, and
 * the methods that return false leave their reason in FRaison.
 */
#include "platform/ArchiveZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <utility>

#include "platform/FluxFichier.h"

namespace plateforme {

namespace {

zip_t* Archive(void* p) { return static_cast<zip_t*>(p); }

// The text returned by zip_error_strerror belongs to Erreur, so it is copied into a string before
// zip_error_fini frees it.
std::string TexteErreurZip(int Code) {
  zip_error_t Erreur;
  zip_error_init_with_code(&Erreur, Code);
  std::string Texte = zip_error_strerror(&Erreur);
  zip_error_fini(&Erreur);
  return Texte;
}

// A file added, read by libzip when the archive is written: its size as it was when added (a file
// growing meanwhile is cut there, so that the entry matches what was declared), and its first close
// told, the file then read whole.
struct TSourceFichier {
  FILE* Fichier = nullptr;
  uint64_t Taille = 0;
  time_t Modification = 0;
  std::function<void()> SurLu;
  uint64_t Position = 0;
  bool Lu = false;
  // Holds the cause of the last -1 returned by the callback, until libzip asks for it with
  // ZIP_SOURCE_ERROR.
  zip_error_t Erreur;
};

zip_int64_t LireSourceFichier(void* Etat, void* Donnees, zip_uint64_t Longueur, zip_source_cmd_t Commande) {
  auto* S = static_cast<TSourceFichier*>(Etat);
  switch (Commande) {
    case ZIP_SOURCE_OPEN:
      // libzip may open the source more than once, so each open starts again from the first byte.
      if (::fseeko(S->Fichier, 0, SEEK_SET) != 0) {
        zip_error_set(&S->Erreur, ZIP_ER_SEEK, errno);
        return -1;
      }
      S->Position = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // With Taille 1000 and Position 900, a request for 8192 bytes reads at most 100, and the
      // next one returns 0, which libzip takes as the end.
      const uint64_t Reste = S->Taille > S->Position ? S->Taille - S->Position : 0;
      const size_t Voulu = static_cast<size_t>(std::min<uint64_t>(Longueur, Reste));
      const size_t Lus = Voulu == 0 ? 0 : std::fread(Donnees, 1, Voulu, S->Fichier);
      if (Lus < Voulu && std::ferror(S->Fichier)) {
        zip_error_set(&S->Erreur, ZIP_ER_READ, errno);
        return -1;
      }
      S->Position += Lus;
      return static_cast<zip_int64_t>(Lus);
    }
    case ZIP_SOURCE_CLOSE:
      // Lu limits SurLu to a single call, even when the source is opened and closed again.
      if (!S->Lu) {
        S->Lu = true;
        if (S->SurLu) S->SurLu();
      }
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* Stat = static_cast<zip_stat_t*>(Donnees);
      Stat->size = S->Taille;
      Stat->mtime = S->Modification;
      Stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&S->Erreur, Donnees, Longueur);
    // The one place where a source that was successfully created gives up its file and its state;
    // S is gone afterwards.
    case ZIP_SOURCE_FREE:
      std::fclose(S->Fichier);
      zip_error_fini(&S->Erreur);
      delete S;
      return 0;
    case ZIP_SOURCE_SEEK: {
      // The helper decodes libzip's offset and origin, and gives -1 with Erreur set when the
      // target falls outside 0 to Taille.
      const zip_int64_t Cible = zip_source_seek_compute_offset(S->Position, S->Taille, Donnees, Longueur, &S->Erreur);
      if (Cible < 0) return -1;
      if (::fseeko(S->Fichier, static_cast<off_t>(Cible), SEEK_SET) != 0) {
        zip_error_set(&S->Erreur, ZIP_ER_SEEK, errno);
        return -1;
      }
      S->Position = static_cast<uint64_t>(Cible);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(S->Position);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&S->Erreur, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

TArchiveZip::~TArchiveZip() { Abandonner(); }

// Returning false lets a caller record the reason and fail in a single return statement.
bool TArchiveZip::Echec(std::string Raison) {
  FRaison = std::move(Raison);
  return false;
}

// ZIP_CREATE makes a missing file a new empty archive, whereas OuvrirLecture fails on one.
bool TArchiveZip::Ouvrir(const std::string& Chemin) { return OuvrirAvec(Chemin, ZIP_CREATE); }

bool TArchiveZip::OuvrirLecture(const std::string& Chemin) { return OuvrirAvec(Chemin, ZIP_RDONLY); }

// Any archive already open is dropped first with its unsaved additions, even if the new opening
// then fails. FChemin changes only on success.
bool TArchiveZip::OuvrirAvec(const std::string& Chemin, int Drapeaux) {
  Abandonner();
  int Code = 0;
  FArchive = zip_open(Chemin.c_str(), Drapeaux, &Code);
  if (!FArchive) return Echec(Chemin + ": " + TexteErreurZip(Code));
  FChemin = Chemin;
  return true;
}

bool TArchiveZip::AjouterFichier(const std::string& Source, const std::string& NomEntree) {
  if (!FArchive) return Echec("no archive is open");
  // Not blocking at the open: a FIFO in place of a file would otherwise hang the caller.
  const int Descripteur = ::open(Source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Descripteur < 0) return Echec(Source + ": " + TexteErreurSysteme(errno));
  struct stat Infos {};
  // The check is made on the open descriptor, not on the path, so the file examined is the one
  // read later even if the path is replaced meanwhile.
  if (::fstat(Descripteur, &Infos) != 0 || !S_ISREG(Infos.st_mode)) {
    ::close(Descripteur);
    return Echec(Source + ": not a regular file");
  }
  // On success the stream owns the descriptor and fclose closes both; on failure it must still be
  // closed by hand.
  FILE* Fichier = ::fdopen(Descripteur, "rb");
  if (!Fichier) {
    const int Code = errno;
    ::close(Descripteur);
    return Echec(Source + ": " + TexteErreurSysteme(Code));
  }
  auto* Lecteur = new TSourceFichier;
  Lecteur->Fichier = Fichier;
  Lecteur->Taille = static_cast<uint64_t>(Infos.st_size);
  Lecteur->Modification = Infos.st_mtime;
  // The callback is copied at the time of the addition: changing SurFichierLu later affects only
  // the files added afterwards.
  Lecteur->SurLu = SurFichierLu;
  zip_error_init(&Lecteur->Erreur);
  zip_error_t Erreur;
  zip_error_init(&Erreur);
  // The source owns its state once made (freed by ZIP_SOURCE_FREE), and reads the file when the
  // archive is written.
  zip_source_t* Donnees = zip_source_function_create(LireSourceFichier, Lecteur, &Erreur);
  // No source exists to receive ZIP_SOURCE_FREE here, so the file and the state are released
  // directly.
  if (!Donnees) {
    std::fclose(Fichier);
    zip_error_fini(&Lecteur->Erreur);
    delete Lecteur;
    FRaison = Source + ": " + zip_error_strerror(&Erreur);
    zip_error_fini(&Erreur);
    return false;
  }
  zip_error_fini(&Erreur);
  // An entry of the same name is replaced. libzip takes the source only on success; on failure
  // zip_source_free releases it, and the callback then closes the file.
  if (zip_file_add(Archive(FArchive), NomEntree.c_str(), Donnees, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS) < 0) {
    zip_source_free(Donnees);
    return Echec(Source + " as " + NomEntree + ": " + zip_strerror(Archive(FArchive)));
  }
  return true;
}

bool TArchiveZip::Enregistrer() {
  if (!FArchive) return Echec("no archive is open");
  if (zip_close(Archive(FArchive)) == 0) {
    // A successful zip_close has freed the handle, so it is forgotten at once, before Abandonner
    // could discard it again.
    FArchive = nullptr;
    // libzip renamed its temporary over the archive without flushing either: a power cut could
    // leave a name over an empty file. The archive's bytes, then its name in the folder, reach the
    // disk before it is said written (nothing to flush when libzip wrote nothing).
    const int Descripteur = ::open(FChemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A missing file counts as success, since libzip leaves no file for an archive without
    // entries.
    if (Descripteur < 0) return errno == ENOENT || Echec(FChemin + ": " + TexteErreurSysteme(errno));
    const bool Synchronise = ::fsync(Descripteur) == 0;
    // errno is saved because close may change it before the message is made.
    const int Code = errno;
    ::close(Descripteur);
    if (!Synchronise || !SynchroniserDossierDe(FChemin))
      return Echec(FChemin + ": " + TexteErreurSysteme(Synchronise ? errno : Code));
    return true;
  }
  // The message lives in the archive handle, so it is copied before Abandonner destroys it. A
  // failed zip_close leaves the handle allocated.
  FRaison = FChemin + ": " + zip_strerror(Archive(FArchive));
  Abandonner();
  return false;
}

// Closes without writing and releases the sources still attached; calling it with nothing open
// does nothing.
void TArchiveZip::Abandonner() {
  if (FArchive) zip_discard(Archive(FArchive));
  FArchive = nullptr;
}

bool TArchiveZip::Entrees(std::vector<std::string>& Noms) {
  Noms.clear();
  if (!FArchive) return Echec("no archive is open");
  const zip_int64_t Nombre = zip_get_num_entries(Archive(FArchive), 0);
  for (zip_int64_t i = 0; i < Nombre; ++i) {
    // ZIP_FL_ENC_RAW gives the name's bytes as stored, without conversion to UTF-8.
    const char* Nom = zip_get_name(Archive(FArchive), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!Nom) return Echec(FChemin + ": " + zip_strerror(Archive(FArchive)));
    Noms.emplace_back(Nom);
  }
  return true;
}

bool TArchiveZip::LireEntree(const std::string& Nom, std::string& Octets, uint64_t TailleMaximale) {
  Octets.clear();
  if (!FArchive) return Echec("no archive is open");
  zip_stat_t Etat;
  zip_stat_init(&Etat);
  if (zip_stat(Archive(FArchive), Nom.c_str(), 0, &Etat) != 0)
    return Echec(Nom + ": " + zip_strerror(Archive(FArchive)));
  // Checked before the buffer is allocated. A size equal to TailleMaximale passes; an entry whose
  // size is unknown is refused with the same reason.
  if (!(Etat.valid & ZIP_STAT_SIZE) || Etat.size > TailleMaximale) return Echec(Nom + ": entry too large");
  zip_file_t* Entree = zip_fopen(Archive(FArchive), Nom.c_str(), 0);
  if (!Entree) return Echec(Nom + ": " + zip_strerror(Archive(FArchive)));
  Octets.resize(static_cast<size_t>(Etat.size));
  size_t Lus = 0;
  while (Lus < Octets.size()) {
    const zip_int64_t n = zip_fread(Entree, Octets.data() + Lus, Octets.size() - Lus);
    if (n <= 0) break;
    Lus += static_cast<size_t>(n);
  }
  const bool Entier = Lus == Octets.size();
  // The reason is taken before zip_fclose frees the entry that holds it.
  std::string Motif = Entier ? std::string() : Nom + ": " + zip_file_strerror(Entree);
  zip_fclose(Entree);
  if (!Entier) {
    Octets.clear();
    return Echec(std::move(Motif));
  }
  return true;
}

int64_t TArchiveZip::NombreMembres() {
  if (!FArchive) return -1;
  return zip_get_num_entries(Archive(FArchive), 0);
}

bool TArchiveZip::Membre(uint64_t Index, TypeMembreZip& Membre) {
  Membre = TypeMembreZip{};
  if (!FArchive) return Echec("no archive is open");
  zip_stat_t Etat;
  zip_stat_init(&Etat);
  if (zip_stat_index(Archive(FArchive), Index, ZIP_FL_ENC_RAW, &Etat) != 0 || !(Etat.valid & ZIP_STAT_NAME))
    return Echec(FChemin + ": " + zip_strerror(Archive(FArchive)));
  Membre.Nom = Etat.name;
  Membre.Taille = (Etat.valid & ZIP_STAT_SIZE) ? Etat.size : 0;
  Membre.Chiffre = (Etat.valid & ZIP_STAT_ENCRYPTION_METHOD) && Etat.encryption_method != ZIP_EM_NONE;
  Membre.Dossier = !Membre.Nom.empty() && (Membre.Nom.back() == '/' || Membre.Nom.back() == '\\');
  zip_uint8_t Systeme = 0;
  zip_uint32_t Attributs = 0;
  // For entries made on Unix, the high 16 bits hold the file mode: 0xA1FF0000 gives 0xA1FF, octal
  // 120777, a symbolic link. Without these attributes, only the trailing slash or backslash marks
  // a folder.
  if (zip_file_get_external_attributes(Archive(FArchive), Index, 0, &Systeme, &Attributs) == 0 &&
      Systeme == ZIP_OPSYS_UNIX) {
    const mode_t Mode = static_cast<mode_t>(Attributs >> 16);
    Membre.Lien = S_ISLNK(Mode);
    Membre.Dossier = Membre.Dossier || S_ISDIR(Mode);
  }
  return true;
}

bool TArchiveZip::ExtraireMembre(uint64_t Index, const std::string& Chemin, uint64_t TailleMaximale) {
  if (!FArchive) return Echec("no archive is open");
  TypeMembreZip Info;
  if (!Membre(Index, Info)) return false;
  // The lower limit wins: a member declaring 4000 bytes under a maximum of 1000 stops past 1000,
  // and one declaring 300 stops past 300.
  const uint64_t Borne = std::min(TailleMaximale, Info.Taille);
  zip_file_t* Entree = zip_fopen_index(Archive(FArchive), Index, 0);
  if (!Entree) return Echec(Info.Nom + ": " + zip_strerror(Archive(FArchive)));
  // O_EXCL refuses an existing path, so the unlink after a failure can only concern a file created
  // by this call.
  const int Descripteur = ::open(Chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (Descripteur < 0) {
    zip_fclose(Entree);
    return Echec(Chemin + ": " + TexteErreurSysteme(errno));
  }
  std::string Motif;
  uint64_t Total = 0;
  char Bloc[64 * 1024];
  for (;;) {
    const zip_int64_t n = zip_fread(Entree, Bloc, sizeof Bloc);
    if (n < 0) {
      Motif = Info.Nom + ": " + zip_file_strerror(Entree);
      break;
    }
    if (n == 0) break;
    Total += static_cast<uint64_t>(n);
    // Tested before the block is written, so the file never receives more than Borne bytes.
    if (Total > Borne) {
      Motif = Info.Nom + ": inflates past " + std::to_string(Borne) + " bytes";
      break;
    }
    // write may accept only part of a block: if it takes 40000 of 65536 bytes, the next turn sends
    // the remaining 25536.
    for (zip_int64_t Ecrits = 0; Ecrits < n;) {
      const ssize_t e = ::write(Descripteur, Bloc + Ecrits, static_cast<size_t>(n - Ecrits));
      if (e <= 0) {
        Motif = Chemin + ": " + TexteErreurSysteme(errno);
        break;
      }
      Ecrits += e;
    }
    // The break inside the write loop leaves only that loop; this one ends the reading.
    if (!Motif.empty()) break;
  }
  if (Motif.empty() && Total != Info.Taille) Motif = Info.Nom + ": shorter than declared";
  // The member's bytes on the disk before anyone renames it into place.
  if (Motif.empty() && ::fsync(Descripteur) != 0) Motif = Chemin + ": " + TexteErreurSysteme(errno);
  zip_fclose(Entree);
  // Closing can also report a write error, but it does not replace an earlier reason.
  if (::close(Descripteur) != 0 && Motif.empty()) Motif = Chemin + ": " + TexteErreurSysteme(errno);
  if (!Motif.empty()) {
    ::unlink(Chemin.c_str());
    return Echec(std::move(Motif));
  }
  return true;
}

}  // namespace plateforme
