// The settings store: our own stand-in for the Windows registry.
//
// Two levels, as the registry had: the machine level, shared by every server of the machine, and
// the user level, the account's own (platform/Emplacements.h says where their files are). A level
// is a text file of keys (backslash-separated paths, as registry keys were) holding named values,
// each either a text or a 32-bit number; the two kinds are never converted into each other. Key
// paths and value names are compared without regard to case (Windows-1252 letters), and keep the
// case they were first written with.
//
// Several servers of one machine write the machine level at once, so every change is one
// transaction: take an exclusive flock on "<file>.verrou", read the file as it is now, apply the
// change, write a temporary file beside it, flush it and rename it over the old one. Readers take no
// lock: a rename is atomic, so they see the old file or the new, never half of one. A read costs
// one stat(2) while the file has not changed; the parsed content is kept meanwhile.
//
// The file, in Windows-1252 bytes, one line each:
//   ; a comment (written by the program as the first line; others are not kept on rewrite)
//   [Software\Veltoria\Corvala\Serveur]
//   Traces=entier:2
//   Base 1=chaine:/srv/bases/Lycée.SMP
// Bytes below 0x20, 0x7F and "%" are written %XX, as are "[", "]", ";", "#" and "=" in names,
// "[" and "]" in key paths, and spaces at either end of a name or a text.
//
// People edit these files by hand, so a reader accepts what a person obviously meant: a UTF-8
// byte-order mark before the first line, spaces and tabs around a line, around "=" and after the
// type's colon, the type in any case ("Port = Entier: 8080"). Any other line that cannot be read
// fails every read of the level (EchecLecture, the file and line in `RaisonEchecReglages`) and every
// write (EchecOuverture, the file left as it is): a mistyped value never reads as one never set.
//
// Only regular files are read and written: a FIFO, a device or a folder in place of a level or its
// lock file is refused, never waited on. A symbolic link to a level's file stays a link: the write
// replaces its target, whose folder gets the temporary file and the lock file.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plateforme {

enum class TypeNiveauReglages { Machine, Utilisateur };

// A stored value: a text or a 32-bit number.
struct TypeValeurReglage {
  enum class TypeGenre { Chaine, Entier };
  TypeGenre Genre = TypeGenre::Chaine;
  std::string Texte;   // for a Chaine
  int32_t Nombre = 0;  // for an Entier

  static TypeValeurReglage Chaine(std::string Texte) { return {TypeGenre::Chaine, std::move(Texte), 0}; }
  static TypeValeurReglage Entier(int32_t Nombre) { return {TypeGenre::Entier, {}, Nombre}; }
  bool operator==(const TypeValeurReglage&) const = default;
};

enum class TypeResultatReglage {
  Reussi,
  CleAbsente,      // reading: no such key
  ValeurAbsente,   // reading: the key exists without that value, or holds one of the other kind
  EchecLecture,    // reading: the level's file cannot be read
  EchecOuverture,  // writing: the level cannot be locked, read or is malformed; nothing changed
  EchecEcriture,   // writing: the new file could not be written or put in place; nothing changed
};

// True when two names are equal ignoring the case of Windows-1252 letters.
bool EgauxSansCasse(std::string_view A, std::string_view B);
// A name with its Windows-1252 letters in upper case: the form names are compared in.
std::string MajusculesReglage(std::string_view Nom);

// The content of one level in memory: keys in order of their folded paths, each with its values
// in the order they were first written. A key path is split on backslashes; empty parts are
// dropped, so "A\\B\" and "A\B" name one key, and "" is the root, which always exists.
class TContenuReglages {
 public:
  // Reads the text form. Unreadable lines are skipped and their numbers kept (`LignesRejetees`).
  void Analyser(std::string_view Texte);
  // The text form (a comment line, then every key).
  std::string Texte() const;
  const std::vector<int>& LignesRejetees() const { return FRejetees; }

  // True when the key, or a key below it, exists.
  bool CleExiste(std::string_view Cle) const;
  // The value, or null when the key or the value is absent.
  const TypeValeurReglage* Valeur(std::string_view Cle, std::string_view Nom) const;
  // Creates the key when missing (its parents exist through it).
  void CreerCle(std::string_view Cle);
  // Creates the key when missing and sets the value, replacing any value of that name.
  void Ecrire(std::string_view Cle, std::string_view Nom, TypeValeurReglage Valeur);
  // Removes one value; False when it was absent.
  bool SupprimerValeur(std::string_view Cle, std::string_view Nom);
  // Removes the key and every key below it; False when there was none.
  bool SupprimerCle(std::string_view Cle);

 private:
  struct TypeCle {
    std::string Chemin;
    std::vector<std::pair<std::string, TypeValeurReglage>> Valeurs;
  };
  TypeCle& Cle(std::string_view Chemin);
  std::map<std::string, TypeCle> FCles;  // by folded path
  std::vector<int> FRejetees;
};

// The file of a level, as platform/Emplacements.h decides it now.
std::string FichierReglages(TypeNiveauReglages Niveau);

// Reads a value of a level as it is on disk now: Reussi, CleAbsente, ValeurAbsente or EchecLecture.
// A level whose file does not exist is empty.
TypeResultatReglage LireValeurReglage(TypeNiveauReglages Niveau, std::string_view Cle, std::string_view Nom,
                                      TypeValeurReglage& Valeur);
// True when the key exists in the level (a missing or unreadable file holds none).
bool CleReglageExiste(TypeNiveauReglages Niveau, std::string_view Cle);

// Applies a change to a level as one transaction (above): Reussi, EchecOuverture or EchecEcriture.
// The level's folder is created when missing. Modification is called once, under the lock.
TypeResultatReglage ModifierReglages(TypeNiveauReglages Niveau,
                                     const std::function<void(TContenuReglages&)>& Modification);
// One value written in one transaction (its key created when missing).
TypeResultatReglage EcrireValeurReglage(TypeNiveauReglages Niveau, std::string_view Cle, std::string_view Nom,
                                        const TypeValeurReglage& Valeur);
// A key created in one transaction.
TypeResultatReglage CreerCleReglage(TypeNiveauReglages Niveau, std::string_view Cle);
// A key and every key below it removed in one transaction; Reussi also when there was none.
TypeResultatReglage SupprimerCleReglage(TypeNiveauReglages Niveau, std::string_view Cle);

// How long a writer waits for another writer's lock before it fails (EchecOuverture, naming the
// lock file); 5 seconds unless the program sets it at start-up. A negative wait counts as none.
void DefinirAttenteVerrouReglages(std::chrono::milliseconds Attente);
std::chrono::milliseconds AttenteVerrouReglages();

// Why the last failed operation of this thread failed (file, line or system reason).
const std::string& RaisonEchecReglages();

// Told of a settings file that holds a line it cannot read (the file and the line's number), once
// per file and line in the process's life, so that a person learns of it even where the failed
// read is not reported; the program registers it at start-up (none: nothing is told). Called on the
// reading thread; it must not use the settings.
using TypeSignalementLigneReglages = void (*)(const std::string& Fichier, int Ligne);
void DefinirSignalementLigneReglages(TypeSignalementLigneReglages Signalement);

}  // namespace plateforme
