// The settings of a base's automatic backups and archives, kept in its header.
//
// A backup copies the base whole into the backup folder every `FrequenceHeures` hours; an archive
// copies it once a day at `Heure` into a dated sub-folder of the archive folder, the last
// `NombreArchives` kept. The console's timers decide when; the header (base/EnteteBase.h) stores them.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/DateHeure.h"

struct TypeParametresSauvegarde {
  bool Active = false;
  int32_t FrequenceHeures = 0;  // hours between two backups; at least 1 once read
  std::string Repertoire;       // without surrounding spaces
  TypeDateHeure ProchaineSauvegarde = 0;
  bool operator==(const TypeParametresSauvegarde&) const = default;
};

struct TypeParametresArchivage {
  bool Active = false;
  TypeDateHeure Heure = 0;  // the time of day of the daily archive
  int32_t NombreArchives = 0;
  std::string Repertoire;  // without surrounding spaces
  TypeDateHeure ProchainArchivage = 0;
  bool operator==(const TypeParametresArchivage&) const = default;
};

extern TypeParametresSauvegarde ParametresSauvegarde;
extern TypeParametresArchivage ParametresArchivage;

// Now as the event loop's clock shows it (the system's clock when no loop runs), so that tests set it.
TypeDateHeure MaintenantBoucle();

// The settings of a new base named NomBase (full path): a backup every 4 hours from now + 4 hours,
// into the base's folder followed by the text of "EcrArchivageEtSauvegardeRepSauvegarde" and the
// base's name; 15 archives a day at 08:00 into the base's folder followed by the text of
// "EcrArchivageEtSauvegardeRepArchive" and the base's name, the next today at 08:00, or tomorrow
// when that is not later than Maintenant by more than a millisecond. Both active.
void DossiersSauvegardeParDefaut(const std::string& NomBase, TypeParametresSauvegarde& Sauvegarde,
                                 TypeParametresArchivage& Archivage, TypeDateHeure Maintenant);
// The same into the globals, for NomBaseCourante and MaintenantBoucle().
void DossiersSauvegardeParDefaut();

// Backs the open base up (Sauvegarde) into the backup folder as "<name>_SAUV.SMP", or archives it
// into the sub-folder of today ("m-d-yyyy") of the archive folder as "<name>_ARCH.SMP", the oldest
// archives beyond `NombreArchives` deleted once it is in place. Folders are made with their parents.
// A backup replaces the former one's files through `CopierBase` (written beside, then switched in
// under a mark that the next backup or an opening of the backup completes); other files of the
// backup folder are never touched. An archive is
// written whole into "<m-d-yyyy>.en-cours", its files flushed, and put in the dated folder's place
// by one rename (an exchange with the day's former archive, which is then removed): the dated
// folder holds one archive whole at any stop. What a stop left beside it is cleared by the next
// archive, said in the trace. Every failure is told by a box that closes by itself
// (`DelaiMessagesSauvegardeMs`); True when the copy was made.
bool SauvegarderOuArchiverBase(bool Sauvegarde);
// Deletes the dated sub-folders ("m-d-yyyy", month and day of one or two digits) of the archive
// folder beyond the most recent `NombreArchives` (at least 1), the oldest first; other entries are
// left alone. A link named as a date is removed as a link, never followed. A deletion that failed
// is told; False then.
bool SupprimerAnciennesArchives();
inline constexpr int32_t DelaiMessagesSauvegardeMs = 5000;

void InitialiserUniteSauvegardes();
void FinaliserUniteSauvegardes();
