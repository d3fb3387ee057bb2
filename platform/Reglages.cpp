/*
 * Keeps settings in one text file per level, as keys that hold named texts or numbers.
 * TContenuReglages is the parsed form: Analyser fills it from a file's text and Texte writes it
 * back. A read goes through Instantane, which shares parsed contents between threads and parses
 * again when the file's signature differs. A write goes through ModifierReglages, which holds the
 * level's lock while it reads, parses, changes and replaces the file. A line that cannot be parsed
 * fails both paths, and the words for a failure wait in a string of the calling thread.
 */
#include "platform/Reglages.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "platform/Emplacements.h"
#include "platform/FichierPropre.h"
#include "platform/FichierVerrou.h"
#include "platform/FluxFichier.h"

namespace plateforme {

namespace {

// A level's file is a few kilobytes; anything past this is not one and is refused unread.
constexpr off_t TailleMaximale = 16 * 1024 * 1024;

// Both lines are comments to Analyser. Texte starts with them, so they count in the comparison by
// which ModifierReglages decides whether to write: a new wording here makes the next change
// rewrite a file even if its values stay the same.
const char EnTete[] =
    "; KyServeur settings. Each [key path] is followed by its values, one a line: "
    "name=chaine:text or name=entier:number.\n";

// Set by Echouer alone and not cleared by a success, so it has a meaning just after a failed call
// on the same thread.
thread_local std::string Raison;

// Records the words and hands the result back, so that a failing routine can do both in its return
// statement.
TypeResultatReglage Echouer(TypeResultatReglage Resultat, std::string Texte) {
  Raison = std::move(Texte);
  return Resultat;
}

// Upper case of one Windows-1252 byte, whatever the locale: 0xE9 gives 0xC9. 0xF7 is the division
// sign, which lies among the letters but has no capital.
unsigned char Majuscule(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A:  // š
    case 0x9C:  // œ
    case 0x9E:  // ž
      return static_cast<unsigned char>(c - 0x10);
    case 0xFF:  // ÿ
      return 0x9F;
    default:
      return c;
  }
}

// "A\\B\" and "\A\B" both become "A\B".
std::string CheminNormal(std::string_view Cle) {
  std::string Resultat;
  size_t Debut = 0;
  // The bound is inclusive, but a start equal to the size finds an empty part and ends the loop;
  // an empty path therefore gives an empty result, the root.
  while (Debut <= Cle.size()) {
    size_t Fin = Cle.find('\\', Debut);
    if (Fin == std::string_view::npos) Fin = Cle.size();
    if (Fin > Debut) {
      if (!Resultat.empty()) Resultat += '\\';
      Resultat.append(Cle.substr(Debut, Fin - Debut));
    }
    Debut = Fin + 1;
  }
  return Resultat;
}

// Control characters include the line feed, so no name or text can break its line. "%" must be
// escaped as well, or a plain "%41" would come back as "A". Bytes from 0x80 up are written as they
// are.
bool AEchapper(unsigned char c, std::string_view Speciaux) {
  return c < 0x20 || c == 0x7F || c == '%' || Speciaux.find(static_cast<char>(c)) != std::string_view::npos;
}

// Spaces at either end are escaped too: a reader drops the spaces a person puts around "=" and
// after the type, so only escaped ones are part of a name or a text.
void Echapper(std::string& Sortie, std::string_view Texte, std::string_view Speciaux) {
  static const char Chiffres[] = "0123456789ABCDEF";
  // For a text made of spaces alone both searches find nothing, and the test below then escapes
  // each of them. " a b " becomes "%20a b%20": the inner space stays.
  const size_t PremierPlein = Texte.find_first_not_of(' ');
  const size_t DernierPlein = Texte.find_last_not_of(' ');
  for (size_t i = 0; i < Texte.size(); ++i) {
    const char Caractere = Texte[i];
    const auto c = static_cast<unsigned char>(Caractere);
    const bool EspaceAuBord = c == ' ' && (PremierPlein == std::string_view::npos || i < PremierPlein ||
                                           i > DernierPlein);
    if (EspaceAuBord || AEchapper(c, Speciaux)) {
      Sortie += '%';
      Sortie += Chiffres[c >> 4];
      Sortie += Chiffres[c & 15];
    } else {
      Sortie += Caractere;
    }
  }
}

// Lower-case digits are accepted too, though Echapper writes capitals, since a person may edit the
// file. -1 marks any other character.
int ValeurHexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes Echapper: "%41" gives 4 * 16 + 1 = 65, "A". On failure Sortie holds the part decoded so
// far, so callers must not use it.
bool Desechapper(std::string_view Texte, std::string& Sortie) {
  Sortie.clear();
  for (size_t i = 0; i < Texte.size(); ++i) {
    if (Texte[i] != '%') {
      Sortie += Texte[i];
      continue;
    }
    // Two digits must follow the sign: "%4" at the end of a text is refused.
    if (i + 2 >= Texte.size()) return false;
    const int Haut = ValeurHexa(Texte[i + 1]);
    const int Bas = ValeurHexa(Texte[i + 2]);
    if (Haut < 0 || Bas < 0) return false;
    Sortie += static_cast<char>(Haut * 16 + Bas);
    i += 2;
  }
  return true;
}

// A bare "[" would open a key, ";" or "#" a comment, and "=" would end the name early.
const std::string_view SpeciauxNom = "[];#=";
const std::string_view SpeciauxCle = "[]";

// Spaces and tabs a person may put around the parts of a line.
std::string_view SansBlancs(std::string_view Texte) {
  const size_t Debut = Texte.find_first_not_of(" \t");
  if (Debut == std::string_view::npos) return {};
  // Some other character is known to exist here, so the second search succeeds: " ab " gives 2 - 1
  // + 1 = 2 characters from index 1.
  return Texte.substr(Debut, Texte.find_last_not_of(" \t") - Debut + 1);
}

// The text after "<type>:" when Donnee begins with that type name in any case, spaces allowed
// around the colon; false otherwise.
bool ApresGenre(std::string_view Donnee, std::string_view Genre, std::string_view& Suite) {
  // At least one character must follow the type name, for the colon. "Chaine : abc" leaves ": abc"
  // and then "abc", while "chaines:abc" is refused because an "s" stands where the colon should.
  if (Donnee.size() <= Genre.size() || !EgauxSansCasse(Donnee.substr(0, Genre.size()), Genre)) return false;
  const std::string_view Reste = SansBlancs(Donnee.substr(Genre.size()));
  if (!Reste.starts_with(':')) return false;
  Suite = SansBlancs(Reste.substr(1));
  return true;
}

}  // namespace

// Comparing sizes first is sound because the folding maps one byte to one byte.
bool EgauxSansCasse(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (Majuscule(static_cast<unsigned char>(A[i])) != Majuscule(static_cast<unsigned char>(B[i])))
      return false;
  return true;
}

// The folded form is what FCles is indexed by. It must use the same folding as EgauxSansCasse, or
// keys and value names would follow different rules.
std::string MajusculesReglage(std::string_view Nom) {
  std::string Resultat(Nom);
  for (char& c : Resultat) c = static_cast<char>(Majuscule(static_cast<unsigned char>(c)));
  return Resultat;
}

// ---------------------------------------------------------------------------------------------------
// Content

TContenuReglages::TypeCle& TContenuReglages::Cle(std::string_view Chemin) {
  // Finds the key or creates it. The index is the folded path, while Chemin keeps the spelling of
  // the first use: after "Soft\Ky", asking for "SOFT\KY\" reaches the same entry and the file
  // still says "Soft\Ky".
  std::string Normal = CheminNormal(Chemin);
  auto [Place, Nouvelle] = FCles.try_emplace(MajusculesReglage(Normal));
  if (Nouvelle) Place->second.Chemin = std::move(Normal);
  return Place->second;
}

// A key also exists when it is merely the parent of a stored one: with "A\B" stored, "A" exists.
// The root exists even in an empty level.
bool TContenuReglages::CleExiste(std::string_view Cle) const {
  const std::string Plie = MajusculesReglage(CheminNormal(Cle));
  if (Plie.empty() || FCles.count(Plie)) return true;
  // The separator belongs to the prefix, or "AB" would pass for a child of "A". The first entry
  // not before the prefix is enough to tell, since entries that share a prefix are neighbours.
  const std::string Prefixe = Plie + '\\';
  const auto Suivante = FCles.lower_bound(Prefixe);
  return Suivante != FCles.end() && Suivante->first.compare(0, Prefixe.size(), Prefixe) == 0;
}

// The pointer leads into this content and is valid while the content lives unchanged. Null means
// that the key has no entry of its own or no such value; CleExiste tells the two apart for the
// caller.
const TypeValeurReglage* TContenuReglages::Valeur(std::string_view Cle, std::string_view Nom) const {
  const auto Place = FCles.find(MajusculesReglage(CheminNormal(Cle)));
  if (Place == FCles.end()) return nullptr;
  for (const auto& [NomValeur, Valeur] : Place->second.Valeurs)
    if (EgauxSansCasse(NomValeur, Nom)) return &Valeur;
  return nullptr;
}

void TContenuReglages::CreerCle(std::string_view Chemin) {
  // The lookup creates the key as its side effect; a key already there keeps its values.
  Cle(Chemin);
}

void TContenuReglages::Ecrire(std::string_view Chemin, std::string_view Nom, TypeValeurReglage Valeur) {
  auto& Valeurs = Cle(Chemin).Valeurs;
  for (auto& [NomValeur, Ancienne] : Valeurs)
    if (EgauxSansCasse(NomValeur, Nom)) {
      // The value is replaced in its place, with the name as first spelled, so the file keeps its
      // order of lines.
      Ancienne = std::move(Valeur);
      return;
    }
  Valeurs.emplace_back(std::string(Nom), std::move(Valeur));
}

bool TContenuReglages::SupprimerValeur(std::string_view Chemin, std::string_view Nom) {
  const auto Place = FCles.find(MajusculesReglage(CheminNormal(Chemin)));
  if (Place == FCles.end()) return false;
  auto& Valeurs = Place->second.Valeurs;
  const auto Trouvee = std::find_if(Valeurs.begin(), Valeurs.end(),
                                    [&](const auto& Paire) { return EgauxSansCasse(Paire.first, Nom); });
  if (Trouvee == Valeurs.end()) return false;
  // The key stays, even when this was its last value.
  Valeurs.erase(Trouvee);
  return true;
}

bool TContenuReglages::SupprimerCle(std::string_view Chemin) {
  const std::string Plie = MajusculesReglage(CheminNormal(Chemin));
  // The empty path is the root: deleting it empties the level.
  if (Plie.empty()) {
    const bool Existait = !FCles.empty();
    FCles.clear();
    return Existait;
  }
  // The key itself is erased apart from its children, because another key may sort between them:
  // "A B" comes after "A" but before "A\C", a space being lower than a backslash.
  bool Existait = FCles.erase(Plie) > 0;
  const std::string Prefixe = Plie + '\\';
  auto Place = FCles.lower_bound(Prefixe);
  while (Place != FCles.end() && Place->first.compare(0, Prefixe.size(), Prefixe) == 0) {
    Place = FCles.erase(Place);
    Existait = true;
  }
  return Existait;
}

// The same content gives the same text, which ModifierReglages needs to recognise a change without
// effect. Comments that a person added are not part of the content and so are not written back. A
// key "A\B" with the number 5 under "n" becomes "[A\B]" and then "n=entier:5".
std::string TContenuReglages::Texte() const {
  std::string Sortie = EnTete;
  for (const auto& [Plie, Cle] : FCles) {
    Sortie += '[';
    Echapper(Sortie, Cle.Chemin, SpeciauxCle);
    Sortie += "]\n";
    for (const auto& [Nom, Valeur] : Cle.Valeurs) {
      Echapper(Sortie, Nom, SpeciauxNom);
      if (Valeur.Genre == TypeValeurReglage::TypeGenre::Entier) {
        Sortie += "=entier:";
        Sortie += std::to_string(Valeur.Nombre);
      } else {
        Sortie += "=chaine:";
        // No special characters are needed: the text runs from the colon to the end of the line,
        // so "=" or "[" in it is harmless to the parser.
        Echapper(Sortie, Valeur.Texte, {});
      }
      Sortie += '\n';
    }
  }
  return Sortie;
}

// Replaces the whole content. A bad line does not stop the parsing: its number, counted from 1,
// goes to FRejetees, and the callers refuse the file if that list is not empty.
void TContenuReglages::Analyser(std::string_view Texte) {
  FCles.clear();
  FRejetees.clear();
  TypeCle* Courante = nullptr;
  std::string Nom, Valeur;
  int Numero = 0;
  size_t Debut = 0;
  while (Debut < Texte.size()) {
    size_t Fin = Texte.find('\n', Debut);
    if (Fin == std::string_view::npos) Fin = Texte.size();
    std::string_view Ligne = Texte.substr(Debut, Fin - Debut);
    Debut = Fin + 1;
    ++Numero;
    if (!Ligne.empty() && Ligne.back() == '\r') Ligne.remove_suffix(1);
    // A file saved by an editor that marks UTF-8 may begin with its byte-order mark.
    if (Numero == 1 && Ligne.starts_with("\xEF\xBB\xBF")) Ligne.remove_prefix(3);
    Ligne = SansBlancs(Ligne);
    if (Ligne.empty() || Ligne.front() == ';' || Ligne.front() == '#') continue;
    if (Ligne.front() == '[') {
      // A first "[" and a last "]" make at least two characters, so the length cannot wrap. "[]"
      // is the root key.
      if (Ligne.back() != ']' || !Desechapper(SansBlancs(Ligne.substr(1, Ligne.size() - 2)), Nom)) {
        FRejetees.push_back(Numero);
        Courante = nullptr;  // its values would land in the wrong key
        continue;
      }
      // A key that appears twice in the file is one entry, and the values of both places are
      // gathered in it.
      Courante = &Cle(Nom);
      continue;
    }
    // The first "=" is the separator, because one inside a name is escaped: "a=chaine:x=y" is the
    // text "x=y" under the name "a".
    const size_t Egal = Ligne.find('=');
    // A value before the first key, or after a rejected key line, has nowhere to go and is
    // rejected in its turn.
    if (!Courante || Egal == std::string_view::npos || !Desechapper(SansBlancs(Ligne.substr(0, Egal)), Nom)) {
      FRejetees.push_back(Numero);
      continue;
    }
    const std::string_view Donnee = SansBlancs(Ligne.substr(Egal + 1));
    std::string_view Suite;
    TypeValeurReglage Lue;
    // A text with a bad escape fails here, fails the number test as well, and ends among the
    // rejected lines.
    if (ApresGenre(Donnee, "chaine", Suite) && Desechapper(Suite, Valeur)) {
      Lue = TypeValeurReglage::Chaine(Valeur);
    } else if (ApresGenre(Donnee, "entier", Suite)) {
      const std::string_view Chiffres = Suite;
      int32_t Nombre = 0;
      const auto [Arret, Erreur] =
          std::from_chars(Chiffres.data(), Chiffres.data() + Chiffres.size(), Nombre);
      // The number must fill the rest of the line and fit 32 signed bits: "12x", "2147483648" and
      // an empty text are rejected.
      if (Erreur != std::errc() || Arret != Chiffres.data() + Chiffres.size() || Chiffres.empty()) {
        FRejetees.push_back(Numero);
        continue;
      }
      Lue = TypeValeurReglage::Entier(Nombre);
    } else {
      FRejetees.push_back(Numero);
      continue;
    }
    auto& Valeurs = Courante->Valeurs;
    const auto Trouvee = std::find_if(Valeurs.begin(), Valeurs.end(),
                                      [&](const auto& Paire) { return EgauxSansCasse(Paire.first, Nom); });
    // When a name is repeated, the last value wins in the place of the first.
    if (Trouvee != Valeurs.end())
      Trouvee->second = std::move(Lue);
    else
      Valeurs.emplace_back(Nom, std::move(Lue));
  }
}

// ---------------------------------------------------------------------------------------------------
// Files

namespace {

// Tells whether a path still shows the file state that was parsed. Device and inode notice another
// file put in its place, size and times an edit of the same one. The change time also moves when
// an edit is followed by resetting the modification time.
struct TypeSignature {
  dev_t Peripherique = 0;
  ino_t Noeud = 0;
  off_t Taille = 0;
  timespec Modification{};
  timespec Changement{};
  bool operator==(const TypeSignature& A) const {
    return Peripherique == A.Peripherique && Noeud == A.Noeud && Taille == A.Taille &&
           Modification.tv_sec == A.Modification.tv_sec && Modification.tv_nsec == A.Modification.tv_nsec &&
           Changement.tv_sec == A.Changement.tv_sec && Changement.tv_nsec == A.Changement.tv_nsec;
  }
};

TypeSignature Signature(const struct stat& Etat) {
  return {Etat.st_dev, Etat.st_ino, Etat.st_size, Etat.st_mtim, Etat.st_ctim};
}

// The content is constant and shared: a reader that holds it may go on using it after another
// thread has put a newer one in the cache.
struct TypeInstantane {
  TypeSignature Signature;
  std::shared_ptr<const TContenuReglages> Contenu;
};

// Guards the map for a lookup or a store, not while a file is read or parsed. Two threads may thus
// parse the same file at once, and the later store stays.
std::mutex VerrouCache;

// The parsed levels by file path. Never destroyed, so that settings stay readable while units stop.
std::map<std::string, TypeInstantane>& Cache() {
  static auto* Instantanes = new std::map<std::string, TypeInstantane>;
  return *Instantanes;
}

// Reads a whole open file, at most TailleMaximale bytes. False with errno set, or EFBIG.
bool LireTout(int Descripteur, off_t Taille, std::string& Texte) {
  if (Taille > TailleMaximale) {
    errno = EFBIG;
    return false;
  }
  // The size comes from the caller's fstat. A file that shrinks meanwhile ends the loop with a
  // zero read and the text is cut to what was read; bytes added past that size are not read.
  Texte.assign(static_cast<size_t>(Taille), '\0');
  size_t Lus = 0;
  while (Lus < Texte.size()) {
    const ssize_t n = ::read(Descripteur, Texte.data() + Lus, Texte.size() - Lus);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    Lus += static_cast<size_t>(n);
  }
  Texte.resize(Lus);
  return true;
}

std::string PasUnFichier(const std::string& Chemin) {
  return Chemin + ": not a regular file; it is left as it is";
}

// Null means that nobody is told of bad lines. It is atomic because it may be set while other
// threads read settings.
std::atomic<TypeSignalementLigneReglages> SignalementLigne{nullptr};

// Builds the failure's words and reports each pair of path and line once in the life of the
// process. While no callback is set nothing is remembered, so one installed later still hears of
// the line.
std::string LigneIllisible(const std::string& Chemin, int Numero) {
  if (const TypeSignalementLigneReglages Signaler = SignalementLigne.load()) {
    static std::mutex Verrou;
    static std::set<std::pair<std::string, int>> Signalees;
    bool Nouvelle = false;
    {
      std::lock_guard Garde(Verrou);
      Nouvelle = Signalees.emplace(Chemin, Numero).second;
    }
    // Called after the lock is released, so a callback that reads the same settings does not block
    // on it; the pair is already known, so it is not reported again either.
    if (Nouvelle) Signaler(Chemin, Numero);
  }
  return Chemin + ": line " + std::to_string(Numero) + " cannot be read; the file is left as it is";
}

// Opens a settings file for reading without following a link nor blocking on a FIFO or a device:
// -1 with errno set, or with Refus saying why the file is not trusted (anything but a regular file,
// a link, another account's file, one its group or others may write: see RefusFichierReglages).
int OuvrirFichierOrdinaire(const std::string& Chemin, std::string& Refus) {
  Refus.clear();
  TypeEchecFichierPropre Echec;
  const int Descripteur = OuvrirFichierPropre(Chemin, O_RDONLY, 0, Echec);
  if (Descripteur < 0) {
    // A plain system error leaves Refus empty, and errno then carries the reason.
    if (Echec.Refus == TypeRefusFichierPropre::RFP_PasUnFichier)
      Refus = PasUnFichier(Chemin);
    else if (Echec.Refus != TypeRefusFichierPropre::RFP_Systeme)
      Refus = TexteEchecFichierPropre(Chemin, Echec);
    errno = Echec.Code;
    return -1;
  }
  struct stat Etat {};
  if (::fstat(Descripteur, &Etat) != 0) {
    // Closing may change errno, so it is saved first.
    const int Code = errno;
    ::close(Descripteur);
    errno = Code;
    return -1;
  }
  // Checked on the open descriptor, because the path may have come to name another file since the
  // caller looked. When Refus is set errno means nothing, so callers must test Refus first.
  Refus = RefusFichierReglages(Chemin, Etat);
  if (!Refus.empty()) {
    ::close(Descripteur);
    return -1;
  }
  return Descripteur;
}

// A reader sees the verdict a writer would: a line that cannot be read fails the read, with the
// file and the line, rather than leaving its value quietly absent.
TypeResultatReglage VerdictLecture(const std::string& Chemin, const TContenuReglages& Contenu) {
  if (Contenu.LignesRejetees().empty()) return TypeResultatReglage::Reussi;
  return Echouer(TypeResultatReglage::EchecLecture, LigneIllisible(Chemin, Contenu.LignesRejetees().front()));
}

// The level's content as it is on disk now, from the cache while the file is unchanged.
TypeResultatReglage Instantane(TypeNiveauReglages Niveau, std::shared_ptr<const TContenuReglages>& Contenu) {
  // A missing file counts as an empty level and not as an error; the absent levels share this one
  // content.
  static const auto Vide = std::make_shared<const TContenuReglages>();
  const std::string Chemin = FichierReglages(Niveau);
  struct stat Etat {};
  if (::lstat(Chemin.c_str(), &Etat) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      Contenu = Vide;
      return TypeResultatReglage::Reussi;
    }
    return Echouer(TypeResultatReglage::EchecLecture, Chemin + ": " + TexteErreurSysteme(errno));
  }
  if (S_ISLNK(Etat.st_mode))
    return Echouer(TypeResultatReglage::EchecLecture, Chemin + ": a symbolic link, never followed; it is not read");
  if (!S_ISREG(Etat.st_mode)) return Echouer(TypeResultatReglage::EchecLecture, PasUnFichier(Chemin));
  // Said at every read, the cache notwithstanding: a file another account may change is not used.
  if (const std::string Refus = RefusFichierReglages(Chemin, Etat); !Refus.empty())
    return Echouer(TypeResultatReglage::EchecLecture, Refus);
  {
    std::lock_guard Garde(VerrouCache);
    const auto Place = Cache().find(Chemin);
    // Comparing signatures costs one lstat and spares the reading and parsing. A cached content
    // with rejected lines still gets its failing verdict below.
    if (Place != Cache().end() && Place->second.Signature == Signature(Etat)) {
      Contenu = Place->second.Contenu;
      return VerdictLecture(Chemin, *Contenu);
    }
  }
  std::string Refus;
  const int Descripteur = OuvrirFichierOrdinaire(Chemin, Refus);
  std::string Texte;
  // Etat is filled again from the descriptor, so that the signature stored later belongs to the
  // file that was read and not to the one seen by lstat. It is taken before the reading: a change
  // during it shows as a different signature next time.
  if (Descripteur < 0 || ::fstat(Descripteur, &Etat) != 0 || !LireTout(Descripteur, Etat.st_size, Texte)) {
    const int Code = errno;
    if (Descripteur >= 0) ::close(Descripteur);
    // The file may vanish between lstat and the opening; that is an empty level too.
    if (Refus.empty() && Code == ENOENT) {
      Contenu = Vide;
      return TypeResultatReglage::Reussi;
    }
    return Echouer(TypeResultatReglage::EchecLecture, !Refus.empty() ? Refus : Chemin + ": " + TexteErreurSysteme(Code));
  }
  ::close(Descripteur);
  auto Nouveau = std::make_shared<TContenuReglages>();
  Nouveau->Analyser(Texte);
  Contenu = Nouveau;
  {
    std::lock_guard Garde(VerrouCache);
    // Contents with rejected lines are stored as well, so a bad file is not parsed again at each
    // read.
    Cache()[Chemin] = {Signature(Etat), Contenu};
  }
  return VerdictLecture(Chemin, *Contenu);
}

std::atomic<int64_t> AttenteVerrouMs{5000};

// Holds the level's lock file for the length of a transaction. Another writer is waited for at
// most AttenteVerrouMs: a writer that hangs with the lock must not hang every other server.
class TVerrouNiveau {
 public:
  // Tries for the lock in the constructor; the caller must test Tenu before going on. The lock
  // file stays on disk after release: were it deleted, two writers could hold locks on two
  // different files of the same name.
  explicit TVerrouNiveau(const std::string& Chemin) : FChemin(Chemin + ".verrou") {
    // A link planted in its place is not followed: it would make a file where it points.
    TypeEchecFichierPropre Echec;
    FDescripteur = OuvrirFichierPropre(FChemin, O_RDONLY | O_CREAT, 0644, Echec);
    if (FDescripteur < 0) {
      FRaison = Echec.Refus == TypeRefusFichierPropre::RFP_PasUnFichier ? PasUnFichier(FChemin)
                                                                          : TexteEchecFichierPropre(FChemin, Echec);
      return;
    }
    // A steady clock keeps the limit right when the system's time is changed.
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(AttenteVerrouMs.load());
    auto Pause = std::chrono::milliseconds(2);
    while (const int Refus = VerrouillerSansAttendre(FDescripteur, LOCK_EX)) {
      if (Refus != EWOULDBLOCK) {
        Abandonner(FChemin + ": " + TexteErreurSysteme(Refus));
        return;
      }
      // Tested after an attempt, so a wait of 0 ms still tries once.
      if (std::chrono::steady_clock::now() >= Limite) {
        Abandonner(FChemin + ": held by another writer for more than " + std::to_string(AttenteVerrouMs.load()) +
                   " ms; nothing was changed");
        return;
      }
      std::this_thread::sleep_for(Pause);
      // The pauses run 2, 4, 8, 16, 32 and then 50 ms: quick for a short transaction, light on the
      // processor for a long one.
      Pause = std::min(Pause * 2, std::chrono::milliseconds(50));
    }
  }
  // A copy would close the same descriptor twice and release the lock early.
  TVerrouNiveau(const TVerrouNiveau&) = delete;
  TVerrouNiveau& operator=(const TVerrouNiveau&) = delete;
  ~TVerrouNiveau() {
    if (FDescripteur >= 0) ::close(FDescripteur);  // closing releases the lock
  }
  bool Tenu() const { return FDescripteur >= 0; }
  // Why the lock is not held.
  const std::string& Raison() const { return FRaison; }

 private:
  void Abandonner(std::string Raison) {
    ::close(FDescripteur);
    // -1 makes Tenu answer False and keeps the destructor from closing the descriptor again.
    FDescripteur = -1;
    FRaison = std::move(Raison);
  }

  std::string FChemin;
  std::string FRaison;
  int FDescripteur = -1;
};

}  // namespace

std::string FichierReglages(TypeNiveauReglages Niveau) {
  return Niveau == TypeNiveauReglages::Machine ? FichierReglagesMachine() : FichierReglagesUtilisateur();
}

// Valeur is written on success alone. A key that exists merely as a parent gives ValeurAbsente,
// not CleAbsente.
TypeResultatReglage LireValeurReglage(TypeNiveauReglages Niveau, std::string_view Cle, std::string_view Nom,
                                      TypeValeurReglage& Valeur) {
  std::shared_ptr<const TContenuReglages> Contenu;
  const TypeResultatReglage Resultat = Instantane(Niveau, Contenu);
  if (Resultat != TypeResultatReglage::Reussi) return Resultat;
  if (!Contenu->CleExiste(Cle))
    return Echouer(TypeResultatReglage::CleAbsente, "no key \"" + std::string(Cle) + "\"");
  const TypeValeurReglage* Trouvee = Contenu->Valeur(Cle, Nom);
  if (!Trouvee)
    return Echouer(TypeResultatReglage::ValeurAbsente,
                   "no value \"" + std::string(Nom) + "\" in key \"" + std::string(Cle) + "\"");
  // Copied, because the shared content may be dropped once this routine returns.
  Valeur = *Trouvee;
  return TypeResultatReglage::Reussi;
}

// False also covers a level that cannot be read. In that case the reason is recorded; for a key
// that is simply absent it is not.
bool CleReglageExiste(TypeNiveauReglages Niveau, std::string_view Cle) {
  std::shared_ptr<const TContenuReglages> Contenu;
  return Instantane(Niveau, Contenu) == TypeResultatReglage::Reussi && Contenu->CleExiste(Cle);
}

// The one path by which this code writes a level. Modification runs while the lock is held, so it
// should be short and must not write to the same level itself: that inner call would wait for this
// one until the time limit.
TypeResultatReglage ModifierReglages(TypeNiveauReglages Niveau,
                                     const std::function<void(TContenuReglages&)>& Modification) {
  // A link in the settings file's place is refused, as a reader refuses it: it is never followed,
  // nor replaced. Refused before anything is made beside it (its lock file, a temporary file).
  const std::string Chemin = FichierReglages(Niveau);
  struct stat EtatCible {};
  if (::lstat(Chemin.c_str(), &EtatCible) == 0 && S_ISLNK(EtatCible.st_mode))
    return Echouer(TypeResultatReglage::EchecOuverture, Chemin + ": a symbolic link, never followed; it is left as it is");
  if (::lstat(Chemin.c_str(), &EtatCible) == 0 && !S_ISREG(EtatCible.st_mode))
    return Echouer(TypeResultatReglage::EchecOuverture, PasUnFichier(Chemin));
  const std::filesystem::path Dossier = std::filesystem::path(Chemin).parent_path();
  std::error_code ErreurDossier;
  if (!Dossier.empty() && !std::filesystem::is_directory(Dossier, ErreurDossier)) {
    std::filesystem::create_directories(Dossier, ErreurDossier);
    if (ErreurDossier)
      return Echouer(TypeResultatReglage::EchecOuverture, Dossier.string() + ": " + ErreurDossier.message());
  }
  // Held until the routine returns, so that reading, changing and replacing form one step for
  // other writers; without it, one of two simultaneous changes would be lost.
  TVerrouNiveau Verrou(Chemin);
  if (!Verrou.Tenu()) return Echouer(TypeResultatReglage::EchecOuverture, Verrou.Raison());

  // Under the lock, the file read now is the one every other writer has finished with.
  std::string Ancien;
  // For a file yet to be made: the machine's level is readable by all, a user's by its owner
  // alone. An existing file hands on its own rights, the mask below dropping the bits of the file
  // type.
  mode_t Droits = Niveau == TypeNiveauReglages::Machine ? 0644 : 0600;
  std::string Refus;
  const int Descripteur = OuvrirFichierOrdinaire(Chemin, Refus);
  if (!Refus.empty()) return Echouer(TypeResultatReglage::EchecOuverture, Refus);
  if (Descripteur >= 0) {
    struct stat Etat {};
    const bool Lu = ::fstat(Descripteur, &Etat) == 0 && LireTout(Descripteur, Etat.st_size, Ancien);
    const int Code = errno;
    ::close(Descripteur);
    if (!Lu) return Echouer(TypeResultatReglage::EchecOuverture, Chemin + ": " + TexteErreurSysteme(Code));
    Droits = Etat.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Echouer(TypeResultatReglage::EchecOuverture, Chemin + ": " + TexteErreurSysteme(errno));
  }
  TContenuReglages Contenu;
  Contenu.Analyser(Ancien);
  // Texte writes just what Analyser understood, so going on would erase the rejected line from the
  // file.
  if (!Contenu.LignesRejetees().empty())
    return Echouer(TypeResultatReglage::EchecOuverture, LigneIllisible(Chemin, Contenu.LignesRejetees().front()));
  Modification(Contenu);
  const std::string Nouveau = Contenu.Texte();
  // Deleting a key that is not there leaves a file written by Texte untouched, and its cached
  // content stays good. With no file yet, the old text is empty and even a change without effect
  // creates one with the heading.
  if (Nouveau == Ancien) return TypeResultatReglage::Reussi;
  std::string Motif;
  // The cache is not updated here: the next read finds another signature and parses the file anew.
  if (!RemplacerFichier(Chemin, Nouveau, Droits, Motif)) return Echouer(TypeResultatReglage::EchecEcriture, Motif);
  return TypeResultatReglage::Reussi;
}

TypeResultatReglage EcrireValeurReglage(TypeNiveauReglages Niveau, std::string_view Cle, std::string_view Nom,
                                        const TypeValeurReglage& Valeur) {
  return ModifierReglages(Niveau, [&](TContenuReglages& Contenu) { Contenu.Ecrire(Cle, Nom, Valeur); });
}

TypeResultatReglage CreerCleReglage(TypeNiveauReglages Niveau, std::string_view Cle) {
  return ModifierReglages(Niveau, [&](TContenuReglages& Contenu) { Contenu.CreerCle(Cle); });
}

TypeResultatReglage SupprimerCleReglage(TypeNiveauReglages Niveau, std::string_view Cle) {
  // Whether the key was there is not reported: deleting an absent one is a success. An empty path
  // clears the level.
  return ModifierReglages(Niveau, [&](TContenuReglages& Contenu) { Contenu.SupprimerCle(Cle); });
}

void DefinirAttenteVerrouReglages(std::chrono::milliseconds Attente) {
  // A negative wait becomes 0, a single attempt. The setting holds for all levels and for the
  // transactions of every thread.
  AttenteVerrouMs = std::max<int64_t>(Attente.count(), 0);
}

std::chrono::milliseconds AttenteVerrouReglages() {
  return std::chrono::milliseconds(AttenteVerrouMs.load());
}

// The reference is to the calling thread's own string, which its next failure overwrites; copy it
// to keep it.
const std::string& RaisonEchecReglages() {
  return Raison;
}

// The callback runs on whichever thread meets the bad line, so it must bear calls from several
// threads. Null turns the reports off.
void DefinirSignalementLigneReglages(TypeSignalementLigneReglages Signalement) { SignalementLigne = Signalement; }

}  // namespace plateforme
