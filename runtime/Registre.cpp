/*
 * Reads and writes settings through the platform store for two classes, both funnelled into the
 * same few helpers, which clear the caller's failure flag, call the store and turn its result into
 * a flag and a text. The component adds defaults and a choice of level on top. The session
 * functions go through the singleton and a root path, both set up by InitialiserRegistreProduit;
 * without the singleton they read empty texts and write nothing. Callers test the flag directly
 * after the operation it concerns, since the next one overwrites it.
 */
#include "runtime/Registre.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "platform/Processus.h"
#include "runtime/Unites.h"
#include "runtime/VxDirectory.h"
#include "runtime/VxFile.h"
#include "runtime/VxPath.h"

using plateforme::TypeNiveauReglages;
using plateforme::TypeResultatReglage;
using plateforme::TypeValeurReglage;

namespace {

constexpr auto Machine = TypeNiveauReglages::Machine;
constexpr auto Utilisateur = TypeNiveauReglages::Utilisateur;
// Bounds both the places MemoriserBase walks through and the number shown.
constexpr int32_t NombreBasesMaximum = 20;

std::string Entre(std::string_view Texte) {
  return "\"" + std::string(Texte) + "\"";
}

std::string SousCle(std::string_view Chemin, std::string_view Nom) {
  return std::string(Chemin) + "\\" + std::string(Nom);
}

// The failure flag and text of either class.
struct TypeEtat {
  // References to the caller's own members, so a TypeEtat built on the fly and passed by value
  // still records the failure in the object. It must not outlive that object.
  bool& Erreur;
  std::string& Message;
  void Echouer(std::string Texte) {
    Erreur = true;
    Message = std::move(Texte);
  }
};

// Reads a value of the given kind; False, with the registry's failure text, when it cannot.
// A value of the other kind is as absent as a missing one.
bool LireValeur(TypeEtat Etat, TypeNiveauReglages Niveau, std::string_view Chemin, std::string_view Nom,
                TypeValeurReglage::TypeGenre Genre, TypeValeurReglage& Valeur) {
  // Only the flag is cleared: after a success the message still holds the text of an earlier
  // failure, so it means something only while the flag is set.
  Etat.Erreur = false;
  switch (plateforme::LireValeurReglage(Niveau, Chemin, Nom, Valeur)) {
    case TypeResultatReglage::Reussi:
      // A value of the other kind has been filled into Valeur by then, so callers use it only when
      // the answer is True.
      if (Valeur.Genre == Genre) return true;
      [[fallthrough]];
    case TypeResultatReglage::ValeurAbsente:
      Etat.Echouer("Key " + Entre(Nom) + " not found in path " + Entre(Chemin));
      return false;
    default:
      Etat.Echouer("OpenKey failed for path " + Entre(Chemin));
      return false;
  }
}

bool LireChaineDe(TypeEtat Etat, TypeNiveauReglages Niveau, std::string_view Chemin, std::string_view Nom,
                  std::string& Texte) {
  TypeValeurReglage Valeur;
  // On failure Texte is left untouched. Callers rely on this by putting their default in it
  // beforehand.
  if (!LireValeur(Etat, Niveau, Chemin, Nom, TypeValeurReglage::TypeGenre::Chaine, Valeur)) return false;
  // The registry's reader stopped at the first character 0.
  Texte = Valeur.Texte.substr(0, Valeur.Texte.find('\0'));
  return true;
}

void EcrireValeur(TypeEtat Etat, TypeNiveauReglages Niveau, std::string_view Chemin, std::string_view Nom,
                  const TypeValeurReglage& Valeur) {
  Etat.Erreur = false;
  switch (plateforme::EcrireValeurReglage(Niveau, Chemin, Nom, Valeur)) {
    case TypeResultatReglage::Reussi:
      return;
    case TypeResultatReglage::EchecEcriture:
      Etat.Echouer("RegSetValueEx failed for path " + Entre(Chemin) + " key " + Entre(Nom));
      return;
    // Results other than a failed write of the value itself are reported as a failure to create or
    // open the key.
    default:
      Etat.Echouer("CreateKey failed for path " + Entre(Chemin));
      return;
  }
}

void SupprimerSousCle(TypeEtat Etat, TypeNiveauReglages Niveau, std::string_view Chemin,
                      std::string_view Nom) {
  Etat.Erreur = false;
  const TypeResultatReglage Resultat =
      plateforme::ModifierReglages(Niveau, [&](plateforme::TContenuReglages& Contenu) {
        // The path is created even when Nom is empty, within the same modification as the
        // deletion.
        Contenu.CreerCle(Chemin);
        // With path "A\B" and name "C" this deletes "A\B\C"; an empty name would give "A\B\",
        // hence the test.
        if (!Nom.empty()) Contenu.SupprimerCle(SousCle(Chemin, Nom));
      });
  if (Resultat != TypeResultatReglage::Reussi) Etat.Echouer("CreateKey failed for path " + Entre(Chemin));
}

// Null before initialisation and after LibererRegistre; the session functions test it before use.
std::unique_ptr<Registre::TRegistre> Singleton;

std::string CheminSession() {
  return RacineRegistre + "Session";
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Registry component

std::string TRegistre::LireChaineMachine(std::string_view Nom, std::string_view Defaut) {
  // Preloaded with the default, which survives a failed read; the flag then tells a default from a
  // stored value that happens to equal it.
  std::string Texte(Defaut);
  LireChaineDe({FErreurRegistre, FMessageErreur}, Machine, FRacine, Nom, Texte);
  return Texte;
}

std::string TRegistre::LireChaineUtilisateur(std::string_view Nom, std::string_view Defaut) {
  std::string Texte(Defaut);
  LireChaineDe({FErreurRegistre, FMessageErreur}, Utilisateur, FRacine, Nom, Texte);
  return Texte;
}

int32_t TRegistre::LireEntierMachine(std::string_view Nom, int32_t Defaut) {
  TypeValeurReglage Valeur;
  // A value stored as text counts as missing here and gives Defaut, with the flag set.
  return LireValeur({FErreurRegistre, FMessageErreur}, Machine, FRacine, Nom,
                    TypeValeurReglage::TypeGenre::Entier, Valeur)
             ? Valeur.Nombre
             : Defaut;
}

int32_t TRegistre::LireEntierUtilisateur(std::string_view Nom, int32_t Defaut) {
  TypeValeurReglage Valeur;
  return LireValeur({FErreurRegistre, FMessageErreur}, Utilisateur, FRacine, Nom,
                    TypeValeurReglage::TypeGenre::Entier, Valeur)
             ? Valeur.Nombre
             : Defaut;
}

void TRegistre::EcrireChaineMachine(std::string_view Nom, std::string_view Texte) {
  EcrireValeur({FErreurRegistre, FMessageErreur}, Machine, FRacine, Nom,
               TypeValeurReglage::Chaine(std::string(Texte)));
}

void TRegistre::EcrireChaineUtilisateur(std::string_view Nom, std::string_view Texte) {
  EcrireValeur({FErreurRegistre, FMessageErreur}, Utilisateur, FRacine, Nom,
               TypeValeurReglage::Chaine(std::string(Texte)));
}

void TRegistre::EcrireEntierMachine(std::string_view Nom, int32_t Nombre) {
  EcrireValeur({FErreurRegistre, FMessageErreur}, Machine, FRacine, Nom, TypeValeurReglage::Entier(Nombre));
}

void TRegistre::EcrireEntierUtilisateur(std::string_view Nom, int32_t Nombre) {
  EcrireValeur({FErreurRegistre, FMessageErreur}, Utilisateur, FRacine, Nom,
               TypeValeurReglage::Entier(Nombre));
}

void TRegistre::SupprimerCleMachine(std::string_view Nom) {
  SupprimerSousCle({FErreurRegistre, FMessageErreur}, Machine, FRacine, Nom);
}

void TRegistre::SupprimerCleUtilisateur(std::string_view Nom) {
  SupprimerSousCle({FErreurRegistre, FMessageErreur}, Utilisateur, FRacine, Nom);
}

// Ignores the root path but shares the flag and message with the operations under it.
std::string TRegistre::LireChaineUtilisateurChemin(std::string_view Chemin, std::string_view Nom) {
  std::string Texte;
  LireChaineDe({FErreurRegistre, FMessageErreur}, Utilisateur, Chemin, Nom, Texte);
  return Texte;
}

void TRegistre::EcrireChaineUtilisateurChemin(std::string_view Chemin, std::string_view Nom,
                                              std::string_view Texte) {
  EcrireValeur({FErreurRegistre, FMessageErreur}, Utilisateur, Chemin, Nom,
               TypeValeurReglage::Chaine(std::string(Texte)));
}

std::string TRegistre::LireChaine(std::string_view Nom, std::string_view Defaut, int32_t Ordre) {
  // Cleared here too, because an unknown order returns without any read and is not a failure.
  FErreurRegistre = false;
  if (Ordre != 0 && Ordre != 1) return std::string(Defaut);
  const std::string Premier =
      Ordre == 0 ? LireChaineUtilisateur(Nom, Defaut) : LireChaineMachine(Nom, Defaut);
  // The flag decides, not the text: a stored empty string, or one equal to Defaut, is an answer
  // and stops the search. With order 0, no user value and "x" at the machine level, the second
  // read gives "x" and clears the flag, so the caller sees a success.
  if (!FErreurRegistre) return Premier;
  return Ordre == 0 ? LireChaineMachine(Nom, Defaut) : LireChaineUtilisateur(Nom, Defaut);
}

int32_t TRegistre::LireEntier(std::string_view Nom, int32_t Defaut, int32_t Ordre) {
  FErreurRegistre = false;
  if (Ordre != 0 && Ordre != 1) return Defaut;
  const int32_t Premier = Ordre == 0 ? LireEntierUtilisateur(Nom, Defaut) : LireEntierMachine(Nom, Defaut);
  // A text stored under Nom at the first level also counts as a failure, so a number at the other
  // level is still found. LireEntierBorne relies on the flag left here to tell a missing number
  // from a real 0.
  if (!FErreurRegistre) return Premier;
  return Ordre == 0 ? LireEntierMachine(Nom, Defaut) : LireEntierUtilisateur(Nom, Defaut);
}

void TRegistre::EcrireChaine(std::string_view Nom, std::string_view Texte) {
  EcrireChaineUtilisateur(Nom, Texte);
  // Each write clears the flag, so what remains afterwards is the outcome of this machine write.
  EcrireChaineMachine(Nom, Texte);
}

void TRegistre::EcrireEntier(std::string_view Nom, int32_t Nombre) {
  EcrireEntierUtilisateur(Nom, Nombre);
  EcrireEntierMachine(Nom, Nombre);
}

void TRegistre::SupprimerCle(std::string_view Nom) {
  SupprimerCleUtilisateur(Nom);
  SupprimerCleMachine(Nom);
}

// ---------------------------------------------------------------------------------------------------
// Session registry and remembered bases

std::string RacineRegistre;
// Stays 0 until LireNombreBasesMemorisees has run, which leaves it between 1 and 20.
int32_t NombreBasesRecentes = 0;

namespace Registre {

// There is no default: a missing value and a stored empty text both come back empty, and only
// Erreur() tells them apart.
std::string TRegistre::LireChaine(TypeNiveauReglages Niveau, std::string_view Chemin, std::string_view Nom) {
  std::string Texte;
  LireChaineDe({FErreur, FMessageErreur}, Niveau, Chemin, Nom, Texte);
  return Texte;
}

void TRegistre::EcrireChaine(TypeNiveauReglages Niveau, std::string_view Chemin, std::string_view Nom,
                             std::string_view Texte) {
  EcrireValeur({FErreur, FMessageErreur}, Niveau, Chemin, Nom, TypeValeurReglage::Chaine(std::string(Texte)));
}

TRegistre* Instance() {
  return Singleton.get();
}

}  // namespace Registre

void InitialiserRegistreProduit(std::string_view NomProduit, uint32_t Majeur, uint32_t Mineur) {
  // A second call replaces the singleton, so pointers obtained earlier from Instance() are no
  // longer valid.
  Singleton = std::make_unique<Registre::TRegistre>();
  // The closing backslash lets CheminSession append its key name directly.
  RacineRegistre = "Software\\Veltoria\\" + std::string(NomProduit) + "\\" + std::to_string(Majeur) + "." +
                   std::to_string(Mineur) + "\\";
  // Must come last: it reads and writes through the singleton under the root path just built.
  LireNombreBasesMemorisees();
}

void InitialiserRegistre(TypeRoutineVersion RemplirVersion) {
  TypeVersion Version;
  // Without a routine, the version record keeps its initial contents.
  if (RemplirVersion) RemplirVersion(Version);
  InitialiserRegistreProduit(Version.Texte, Version.Majeur, Version.Mineur);
}

void LibererRegistre() {
  Singleton.reset();
}

void EcrireValeurSession(std::string_view Nom, std::string_view Texte) {
  if (Singleton) Singleton->EcrireChaine(Machine, CheminSession(), Nom, Texte);
}

std::string LireValeurSession(std::string_view Nom) {
  if (!Singleton) return {};
  std::string Texte = Singleton->LireChaine(Machine, CheminSession(), Nom);
  // Unlike the component's LireChaine, an empty machine text also leads to the user level. This
  // read resets the flag, so the test below judges the last read made: a missing machine value
  // followed by a user value is a success.
  if (Texte.empty()) Texte = Singleton->LireChaine(Utilisateur, CheminSession(), Nom);
  return Singleton->Erreur() ? std::string() : Texte;
}

std::string LireBaseMemorisee(int32_t N) {
  return LireValeurSession("Base " + std::to_string(N));
}

void MemoriserBase(std::string_view Chemin) {
  if (!Singleton) return;
  std::string Precedente;
  // Each pass reads place i before overwriting it with the previous entry. With A, B, C stored and
  // C memorised, place 2 receives A, place 3 receives B and the walk stops there; "Base 1" then
  // becomes C, giving C, A, B without a duplicate.
  for (int32_t i = 1; i <= NombreBasesMaximum; ++i) {
    // Must be evaluated before the write below, which would reset the failure flag.
    const std::string Courante = LireBaseMemorisee(i);
    const bool Arreter =
        Singleton->Erreur() || Courante.empty() || plateforme::EgauxSansCasse(Courante, Chemin);
    // Place 1 has no predecessor to receive; it is written after the loop. If the walk stops at
    // place 1, nothing is shifted.
    if (i != 1) EcrireValeurSession("Base " + std::to_string(i), Precedente);
    if (Arreter) break;
    Precedente = Courante;
  }
  EcrireValeurSession("Base 1", Chemin);
}

void LireNombreBasesMemorisees() {
  const std::string Texte = LireValeurSession("NombreBasesMemorisees");
  int32_t Nombre = 0;
  const char* Fin = Texte.data() + Texte.size();
  const auto [Arret, Erreur] = std::from_chars(Texte.data(), Fin, Nombre);
  // The whole text must be a number within 32 bits: "12" gives 12, while "12a" or an overflowing
  // number gives 5. The clamp then turns "0" into 1 and "50" into 20.
  NombreBasesRecentes = Texte.empty() || Erreur != std::errc() || Arret != Fin ? 5 : Nombre;
  // A value edited by hand counts within what the menus can hold.
  NombreBasesRecentes = std::clamp(NombreBasesRecentes, 1, NombreBasesMaximum);
  // Stores the corrected number, so a missing or unreadable setting is replaced by a usable one.
  EcrireNombreBasesMemorisees();
}

void EcrireNombreBasesMemorisees() {
  EcrireValeurSession("NombreBasesMemorisees", std::to_string(NombreBasesRecentes));
}

std::string CheminBaseParDefaut(std::string_view Extension, std::string_view SousDossier) {
  std::string Ext(Extension);
  if (Ext.empty() || Ext.front() != '.') Ext.insert(0, ".");
  std::string Chemin = LireBaseMemorisee(1);
  // Relies on the flag of the read just above, so no other session operation may come between
  // them.
  if (!Singleton || Singleton->Erreur()) {
    // A "*" with the extension is a file pattern, not a file name. For extension ".abc", a missing
    // "C:\Data\x.old" in the next branch becomes "C:\Data\*.abc"; a missing file that already has
    // the right extension keeps its name.
    Chemin = plateforme::RepertoireExecutable() + std::string(SousDossier) + "*" + Ext;
  } else if (!plateforme::EgauxSansCasse(TPath::ExtraireExtension(Chemin), Ext) &&
             !TFile::Existe(TPath::CheminLocal(Chemin))) {
    Chemin = TPath::ExtraireRepertoire(Chemin) + "*" + Ext;
  }
  // Checks the folder of whichever path was chosen above, including the executable's.
  if (!TDirectory::Existe(TPath::CheminLocal(TPath::ExtraireRepertoire(Chemin)))) Chemin += "*" + Ext;
  return Chemin;
}

void InitialiserUniteRegistre() {
  TracerModule("Initialisation du module Registre.");
}

void FinaliserUniteRegistre() {
  TracerModule("Finalisation du module Registre.");
  // Frees the singleton before the path is cleared; from then on session calls do nothing, so none
  // can reach the store with an empty root.
  LibererRegistre();
  RacineRegistre.clear();
}
