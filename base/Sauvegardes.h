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

void InitialiserUniteSauvegardes();
void FinaliserUniteSauvegardes();
