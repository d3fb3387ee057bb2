/*
 * Computes backup and archive schedules, reads the archive count typed by the user, and reports
 * whether the disk can hold the archives. Times and sizes all come in as arguments, and the
 * results go back as return values or into the settings record passed by reference, so no state is
 * kept between calls. The space report works in two steps: `BilanEspaceArchives` does the
 * arithmetic and picks the units, then `TexteBilanEspaceArchives` puts that result into words
 * without recomputing it.
 */
#include "base/ReglesSauvegarde.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "objectdb/localisation/Traduction.h"

namespace {

constexpr uint64_t UnMio = 1048576;
constexpr uint64_t UnGio = 1073741824;

}  // namespace

// 12 hours gives index 4. An unlisted period such as 5 gives 0, which `HeuresFrequenceSauvegarde`
// turns into 1 hour, so the round trip does not preserve it.
int IndexFrequenceSauvegarde(int32_t Heures) {
  for (int I = 0; I < NombreChoixFrequenceSauvegarde; ++I)
    if (ChoixFrequenceSauvegarde[I].Heures == Heures) return I;
  return 0;
}

int32_t HeuresFrequenceSauvegarde(int Index) {
  if (Index < 0 || Index >= NombreChoixFrequenceSauvegarde) Index = 0;
  return ChoixFrequenceSauvegarde[Index].Heures;
}

void ChangerFrequenceSauvegarde(TypeParametresSauvegarde& Sauvegarde, int32_t Heures,
                                TypeDateHeure Maintenant) {
  Sauvegarde.FrequenceHeures = Heures;
  // Dates count in days, so 6 hours is 0.25; dividing by the integer 24 would give 0.
  const TypeDateHeure Periode = Heures / 24.0;
  // With now at 100.0 and the next backup at 100.5, a change to 6 hours moves it to 100.25, while
  // a change to 24 hours leaves it at 100.5. A backup already due has a negative time left and is
  // not moved for a positive period.
  if (Sauvegarde.ProchaineSauvegarde - Maintenant >= Periode)
    Sauvegarde.ProchaineSauvegarde = Maintenant + Periode;
}

void ChangerHeureArchivage(TypeParametresArchivage& Archivage, TypeDateHeure Heure) {
  // The whole part is the day and the fraction the time: 45000.25 gives 0.25, or 6:00. The
  // absolute value keeps the time positive for a date before day zero.
  const TypeDateHeure HeureDuJour = std::fabs(Heure - std::trunc(Heure));
  Archivage.Heure = HeureDuJour;
  // 45010.9 becomes 45010.25. No clock is read, so the new moment may already be past.
  Archivage.ProchainArchivage = std::trunc(Archivage.ProchainArchivage) + HeureDuJour;
}

int32_t LireNombreArchives(std::string_view Texte, int32_t Courant) {
  std::string Chiffres;
  // Only the plain space is dropped, so "1 50" reads as 150; a tab or any other separator makes
  // the text invalid.
  for (const char C : Texte)
    if (C != ' ') Chiffres += C;
  int32_t Nombre = 0;
  const char* Fin = Chiffres.data() + Chiffres.size();
  const auto [Pointeur, Erreur] = std::from_chars(Chiffres.data(), Fin, Nombre);
  // The end pointer must be reached, or "12a" would pass as 12. A minus sign is accepted by
  // `from_chars`, so a negative number can come back.
  if (Chiffres.empty() || Erreur != std::errc() || Pointeur != Fin) return Courant;
  return Nombre;
}

std::string TexteNombreArchivesInvalide() {
  return TraduireCle("EcrParametreServeurValeurInvalide") + " " + std::to_string(NombreArchivesMin) + " " +
         TraduireCle("EcrParametreServeurEt") + " " + std::to_string(NombreArchivesMax) + ".";
}

TypeBilanEspaceArchives BilanEspaceArchives(uint64_t TailleBase, int32_t NombreArchives,
                                            uint64_t EspaceLibre) {
  TypeBilanEspaceArchives Bilan;
  // A negative count becomes 0 before the conversion to unsigned, which would otherwise make it
  // huge.
  const uint64_t Nombre = NombreArchives > 0 ? static_cast<uint64_t>(NombreArchives) : 0;
  Bilan.TailleEnMio = TailleBase > UnMio;
  // Whole division drops the remainder, and the need is multiplied from the rounded figure: 1.5
  // MiB shows as 1, and three archives as 3.
  Bilan.Taille = Bilan.TailleEnMio ? TailleBase / UnMio : TailleBase;
  Bilan.Necessaire =
      Bilan.Taille * Nombre;  // at most 2^64 / 2^20 * 200 in MiB, or a byte count checked below
  Bilan.LibreEnGio = EspaceLibre >= UnGio;
  Bilan.Libre = Bilan.LibreEnGio ? EspaceLibre / UnGio : EspaceLibre / UnMio;
  // Compared in bytes: whole units would call 1.8 GiB needed for 1.5 GiB free enough.
  const bool Deborde = Nombre != 0 && TailleBase > std::numeric_limits<uint64_t>::max() / Nombre;
  // A need exactly equal to the free space is still enough.
  Bilan.Insuffisant = Deborde || TailleBase * Nombre > EspaceLibre;
  if (Deborde && !Bilan.TailleEnMio) Bilan.Necessaire = std::numeric_limits<uint64_t>::max();
  return Bilan;
}

// NombreArchives must be the count given to `BilanEspaceArchives`: Bilan does not hold it, and
// another one would contradict the need shown.
std::string TexteBilanEspaceArchives(const TypeBilanEspaceArchives& Bilan, int32_t NombreArchives,
                                     const std::string& Dossier) {
  // One unit serves both the size and the need, which are computed in the same unit.
  const std::string UniteTaille =
      TraduireCle(Bilan.TailleEnMio ? "EcrArchivageEtSauvegardeNbArchivesConserveesClickMo"
                                    : "EcrArchivageEtSauvegardeNbArchivesConserveesClickOctet");
  const std::string UniteLibre =
      TraduireCle(Bilan.LibreEnGio ? "EcrArchivageEtSauvegardeNbArchivesConserveesClickGo"
                                   : "EcrArchivageEtSauvegardeNbArchivesConserveesClickMo");
  std::string Texte = TraduireCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickTailleBaseActu") + " " +
                      std::to_string(Bilan.Taille) + " " + UniteTaille + "\r\n";
  Texte +=
      TraduireCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueNeces") + " " +
      std::to_string(NombreArchives) + " " +
      TraduireCle(NombreArchives > 1 ? "EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueNecesP"
                                     : "EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueNecesS") +
      " " + std::to_string(Bilan.Necessaire) + " " + UniteTaille + "\r\n";
  Texte += TraduireCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueDispo") + " " + Dossier +
           " " + TraduireCle("EcrArchivageEtSauvegardeNbArchivesConserveesClickEspDisqueDispo:") + " " +
           std::to_string(Bilan.Libre) + " " + UniteLibre + "\r\n";
  Texte += TraduireCle(Bilan.Insuffisant ? "EcrArchivageEtSauvegardeNbArchivesConserveesClickCommentaire1"
                                         : "EcrArchivageEtSauvegardeNbArchivesConserveesClickCommentaire2");
  return Texte;
}

std::string CheminAbrege(std::string_view Chemin) {
  while (Chemin.size() > 1 && Chemin.back() == '/') Chemin.remove_suffix(1);
  // The search starts after a leading separator, or the first component of an absolute path would
  // be empty. For "/home/a/b" the first component ends at 5 and the last separator is at 7, giving
  // "/home/.../b"; "/home/a" has no separator after the first and is returned whole.
  const size_t DebutPremier = Chemin.starts_with('/') ? 1 : 0;
  const size_t FinPremier = Chemin.find('/', DebutPremier);
  const size_t DebutDernier = Chemin.rfind('/');
  // Nothing between the first component and the last: nothing to leave out.
  if (FinPremier == std::string_view::npos || FinPremier == DebutDernier) return std::string(Chemin);
  return std::string(Chemin.substr(0, FinPremier)) + "/.../" + std::string(Chemin.substr(DebutDernier + 1));
}
