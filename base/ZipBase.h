// A base compacted into one zip archive, and an archive restored into a new base.
//
// Compaction adds the base's header, table files and companions to a new archive written under a
// temporary name and renamed over the one chosen, so that an archive of that name is replaced only
// by a whole one. The base compacted stays locked meanwhile: no other server writes it while it is
// read. Restoration names each member after the new base by its extension (a ".NPR" member is the
// header); the header chosen for the new base is `NomBaseRecuperee`.
//
// How it fails. A base that is not the open one and carries the mark of a conversion cut short
// (base/ConversionInterrompue.h) is refused, no archive written: its files mix two layouts until
// its next opening puts the former ones back. An archive comes from anywhere: only a member's last
// name component is used, only members with the extension of a base's file (header, table file,
// printing settings) are restored, and members that are anything else, folders, links, encrypted,
// or named empty, ".", ".." or with control characters are passed by (traced). Too many members, more inflated bytes than the
// disk or the settings' cap allow, or a member inflating past its declared size or damaged ends the
// restoration. Members are inflated into a temporary folder beside the target and moved into place
// only once all are whole: a failure leaves the target folder as it was. Messages go through
// `IDialogues`, whose answers never block a server nobody sits at.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The operations of `ExecuterZip`.
inline constexpr uint8_t OperationRestauration = 0;
inline constexpr uint8_t OperationCompactage = 1;

// The choices of the current command; cleared at start and at the end.
extern std::string FichierACompacter;
extern std::string ArchiveZipACreer;
extern std::string ArchiveZipARecuperer;
extern std::string NomBaseRecuperee;
// Set to `NomBaseRecuperee` by a restoration that restored files; the console opens it.
extern std::string BaseAOuvrir;

// The bound of a restoration's inflated bytes, from the settings (bytes; 8 GiB by default).
inline constexpr char NomReglageTailleMaxRestauration[] = "Taille Max Restauration";
inline constexpr uint64_t TailleMaxRestaurationParDefaut = 8ull << 30;
uint64_t TailleMaxRestauration();
// More members than this end a restoration.
inline constexpr int64_t NombreMaxMembresRestauration = 10000;

// One step of the progress bar per file added or restored (nothing when unset).
extern std::function<void()> SurProgressionZip;

// The archive proposed for a base: its path less four characters, its extension without the dot in
// parentheses, ".zip" (Lycee.SMP proposes Lycee(SMP).zip).
std::string ArchiveProposee(const std::string& Base);
// The base proposed for an archive: its path less four characters, the text of "EcrZipArchive",
// "smp".
std::string BaseRestaureeProposee(const std::string& Archive);

// The choice of the base to compact: Source names the open base (by its file name) makes
// BaseCourante True and, when the open base has unsaved changes, asks whether to save it first
// ("Yes" when nobody can answer: the archive then holds what the server holds). True.
bool ChoisirBaseACompacter(const std::string& Source, bool& BaseCourante);
// The choice of an archive to write, or of the base a restoration writes: an existing file is
// replaced only after "Yes" ("No" when nobody can answer). True when Archive may be written.
bool ChoisirArchiveACreer(const std::string& Archive);

// Compacts the base Source into the archive Destination (Operation 1), or restores the archive
// Source into the base `NomBaseRecuperee` (Operation 0). With BaseCourante the open base's files
// are released around the compaction. True when done.
bool ExecuterZip(const std::string& Source, const std::string& Destination, uint8_t Operation, bool BaseCourante);

void InitialiserUniteZipBase();
void FinaliserUniteZipBase();
