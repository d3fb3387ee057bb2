// The rules of the backup and archive settings panel that depend on "now" or on sizes, as plain
// routines: the panel passes MaintenantBoucle(), TailleBase and EspaceLibreDisque, so each rule is
// checked on values without a window, a clock or a disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Sauvegardes.h"

// One choice of the backup period list: its hours and the key of its text, in the list's order.
struct TypeChoixFrequenceSauvegarde {
  int32_t Heures;
  const char* Cle;
};
inline constexpr TypeChoixFrequenceSauvegarde ChoixFrequenceSauvegarde[] = {
    {1, "EcrParametreServeurToutesLesHeures"},    {2, "EcrParametreServeurToutesLes2Heures"},
    {4, "EcrParametreServeurToutesLes4Heures"},   {6, "EcrParametreServeurToutesLes6Heures"},
    {12, "EcrParametreServeurToutesLes12Heures"}, {24, "EcrParametreServeurToutesLes24Heures"},
};
inline constexpr int NombreChoixFrequenceSauvegarde = 6;

// The list index of a period of Heures hours; 0 for a period the list does not hold.
int IndexFrequenceSauvegarde(int32_t Heures);
// The hours of a list index; those of index 0 outside the list.
int32_t HeuresFrequenceSauvegarde(int Index);

// Sets the period to Heures. When the time left until the next backup is not shorter than the new
// period, the next backup comes the new period after Maintenant: a shorter period takes effect at
// once, a longer one waits for the backup already planned.
void ChangerFrequenceSauvegarde(TypeParametresSauvegarde& Sauvegarde, int32_t Heures,
                                TypeDateHeure Maintenant);

// Sets the archive hour to the time of day of Heure and moves the next archive to that time of its
// own day (its date kept).
void ChangerHeureArchivage(TypeParametresArchivage& Archivage, TypeDateHeure Heure);

// Bounds of the number of archives kept.
inline constexpr int32_t NombreArchivesMin = 1;
inline constexpr int32_t NombreArchivesMax = 200;

// The number typed in the archives entry: its spaces removed and read as a decimal number, Courant
// when what is left is not one (empty, letters, out of the 32-bit range). The range is the caller's.
int32_t LireNombreArchives(std::string_view Texte, int32_t Courant);
// The range message: the text of "EcrParametreServeurValeurInvalide", " 1 ", "et"'s text, " 200.".
std::string TexteNombreArchivesInvalide();

// The disk-space report of the archives: the base's size (MiB above 1 MiB, else bytes), the space
// NombreArchives copies need in that unit, the free space of the archive folder (GiB from 1 GiB,
// else MiB), and whether the need, brought to the free space's unit by whole division, exceeds it.
struct TypeBilanEspaceArchives {
  uint64_t Taille = 0;
  bool TailleEnMio = false;  // else bytes
  uint64_t Necessaire = 0;   // in the size's unit
  uint64_t Libre = 0;
  bool LibreEnGio = false;  // else MiB
  bool Insuffisant = false;
};
TypeBilanEspaceArchives BilanEspaceArchives(uint64_t TailleBase, int32_t NombreArchives,
                                            uint64_t EspaceLibre);
// The report's text, lines separated by "\r\n", words by one space, Dossier the archive folder shown.
std::string TexteBilanEspaceArchives(const TypeBilanEspaceArchives& Bilan, int32_t NombreArchives,
                                     const std::string& Dossier);

// A folder path shortened for a label too narrow: its first component, "/.../" and its last one
// ("/home/a/b/Sauvegardes" gives "/home/.../Sauvegardes"); a path of two components or fewer is
// given back as it is. A trailing separator is ignored.
std::string CheminAbrege(std::string_view Chemin);
