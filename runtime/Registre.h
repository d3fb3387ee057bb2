// Settings read and written the way the system always did through the Windows registry, over the
// settings store of platform/Reglages.h: the same key paths, value names, reading orders and
// failure texts, with the machine level in place of HKEY_LOCAL_MACHINE and the user level in place
// of HKEY_CURRENT_USER.
//
// Two classes bear the name `TRegistre`, as they always did: the registry component of the forms
// (global), which works under a root path and reads with defaults; and the session registry of this
// unit (`Registre::TRegistre`), a singleton behind the list of the bases opened last. Neither
// throws: each keeps a failure flag, cleared by every operation, and the English text of the last
// failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Reglages.h"
#include "runtime/Version.h"

// The registry component: every operation works under `Racine` in the machine or the user level.
class TRegistre {
 public:
  TRegistre() = default;
  explicit TRegistre(std::string Racine) : FRacine(std::move(Racine)) {}

  // The key path under the level's root.
  const std::string& Racine() const { return FRacine; }
  void SetRacine(std::string Racine) { FRacine = std::move(Racine); }
  // The last operation failed.
  bool ErreurRegistre() const { return FErreurRegistre; }
  // The text of the last failure.
  const std::string& MessageErreur() const { return FMessageErreur; }

  // A string value (up to its first character 0), or Defaut when it cannot be read.
  std::string LireChaineMachine(std::string_view Nom, std::string_view Defaut);
  std::string LireChaineUtilisateur(std::string_view Nom, std::string_view Defaut);
  // A 32-bit value, or Defaut when it cannot be read.
  int32_t LireEntierMachine(std::string_view Nom, int32_t Defaut);
  int32_t LireEntierUtilisateur(std::string_view Nom, int32_t Defaut);
  // Writes a string value, creating the key when missing.
  void EcrireChaineMachine(std::string_view Nom, std::string_view Texte);
  void EcrireChaineUtilisateur(std::string_view Nom, std::string_view Texte);
  // Writes a 32-bit value, creating the key when missing.
  void EcrireEntierMachine(std::string_view Nom, int32_t Nombre);
  void EcrireEntierUtilisateur(std::string_view Nom, int32_t Nombre);
  // Deletes the sub-key Nom of the root path with every key below it (an empty name deletes
  // nothing). The root path is created when missing.
  void SupprimerCleMachine(std::string_view Nom);
  void SupprimerCleUtilisateur(std::string_view Nom);

  // A string value under an explicit user path, empty when it cannot be read.
  std::string LireChaineUtilisateurChemin(std::string_view Chemin, std::string_view Nom);
  // Writes a string value under an explicit user path.
  void EcrireChaineUtilisateurChemin(std::string_view Chemin, std::string_view Nom, std::string_view Texte);

  // Order 0: the user value, else the machine value, else Defaut. Order 1: the machine value, else
  // the user value, else Defaut. Any other order: Defaut.
  std::string LireChaine(std::string_view Nom, std::string_view Defaut, int32_t Ordre);
  int32_t LireEntier(std::string_view Nom, int32_t Defaut, int32_t Ordre);
  // A bounded setting: the number Nom read in order 1 when it lies between Min and Max (both
  // included), else Defaut, as when it is missing or a text. The bounds lie within T's range.
  template <class T>
  T LireEntierBorne(std::string_view Nom, T Defaut, int64_t Min, int64_t Max) {
    const int32_t Lu = LireEntier(Nom, 0, 1);
    return FErreurRegistre || Lu < Min || Lu > Max ? Defaut : static_cast<T>(Lu);
  }
  // Writes to the user level, then to the machine level.
  void EcrireChaine(std::string_view Nom, std::string_view Texte);
  void EcrireEntier(std::string_view Nom, int32_t Nombre);
  // Deletes in the user level, then in the machine level.
  void SupprimerCle(std::string_view Nom);

 private:
  std::string FRacine;
  bool FErreurRegistre = false;
  std::string FMessageErreur;
};

namespace Registre {

// The session registry: string values under explicit key paths.
class TRegistre {
 public:
  bool Erreur() const { return FErreur; }
  const std::string& MessageErreur() const { return FMessageErreur; }
  // The string value (up to its first character 0), empty when it cannot be read.
  std::string LireChaine(plateforme::TypeNiveauReglages Niveau, std::string_view Chemin,
                         std::string_view Nom);
  // Writes a string value, creating the key when missing.
  void EcrireChaine(plateforme::TypeNiveauReglages Niveau, std::string_view Chemin, std::string_view Nom,
                    std::string_view Texte);

 private:
  bool FErreur = false;
  std::string FMessageErreur;
};

// The singleton; null until the registry is initialised and after it is freed.
TRegistre* Instance();

}  // namespace Registre

// "Software\Veltoria\<product>\<major>.<minor>\"; empty until the registry is initialised.
extern std::string RacineRegistre;
// The number of remembered bases shown.
extern int32_t NombreBasesRecentes;

// Fills a version record with the program's version (its text is the product's name).
using TypeRoutineVersion = void (*)(TypeVersion& Version);
// Makes the singleton, builds `RacineRegistre` from the version the routine gives, then
// `LireNombreBasesMemorisees`.
void InitialiserRegistre(TypeRoutineVersion RemplirVersion);
// The same from the product's name and version numbers.
void InitialiserRegistreProduit(std::string_view NomProduit, uint32_t Majeur, uint32_t Mineur);
// Frees the singleton.
void LibererRegistre();

// Writes a string under machine `RacineRegistre` + "Session".
void EcrireValeurSession(std::string_view Nom, std::string_view Texte);
// Reads under machine `RacineRegistre` + "Session"; when that gives an empty text, under the user
// path; empty when the last read failed (see `Registre::Instance()->Erreur()`).
std::string LireValeurSession(std::string_view Nom);
// The remembered base N: the session value "Base N".
std::string LireBaseMemorisee(int32_t N);
// Makes Chemin the most recent base: the entries move down one place, the entry equal to Chemin
// (ignoring case), or the first empty one, is overwritten, entry 20 falls off when no place is
// found, and Chemin becomes "Base 1".
void MemoriserBase(std::string_view Chemin);
// NombreBasesRecentes := the session value "NombreBasesMemorisees" as a number, 5 when empty or
// not a number, held within 1 to 20; then writes it back.
void LireNombreBasesMemorisees();
// Writes NombreBasesRecentes as decimal text to "NombreBasesMemorisees".
void EcrireNombreBasesMemorisees();
// The path proposed for opening a base of extension Extension (a leading "." added when missing):
// "Base 1"; when that cannot be read, the executable's folder + SousDossier + "*" + extension;
// when "Base 1" has another extension and does not exist, its folder + "*" + extension; last,
// when the path's folder does not exist, "*" + extension is appended.
std::string CheminBaseParDefaut(std::string_view Extension, std::string_view SousDossier);

void InitialiserUniteRegistre();
void FinaliserUniteRegistre();
