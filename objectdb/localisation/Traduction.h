// The translation dictionary: every text a person reads, looked up by key in the current language.
//
// Every message, caption and label is asked by its key (the unit's name and a label,
// "VclCommTcpErreurGenerale"; marked with `CLE("...")` where it is kept as data) through
// `TraduireCle`, and every resource string (runtime/ChainesRessources.h) by its identifier through
// `TraduireParId`. The answer is the text in the current language, converted to the code page asked
// (0: Windows-1252), or the empty string when the dictionary has no entry: no other text, such as
// the key, takes its place.
//
// The dictionary, a singleton made on first use, keeps its entries in a table of the object
// database (`TTableTraductions`, articles `TTraduction`) indexed by key (the order of string champs:
// case ignored, blanks and punctuation significant) and by (resource identifier, module). It is
// filled from two sources:
// - the "CHAINES" text of the language module installed (objectdb/localisation/ModulesRessources.h):
//   entries `cle="<key>">text</chaine>` found by those three delimiters only; in the key "&amp;",
//   "&lt;", "&gt;" and "&quot;" are decoded, in that order, in the text the first three only; no
//   other reference is decoded; the text's line breaks become CR LF. Several entries may share a key:
//   the first one answers;
// - the DRC data of the program's resource strings (`TexteDRC`): each string gets an entry under
//   (its identifier, module 0): the module's translation when "CHAINES" holds its symbol as a key,
//   else its declared text with its escapes decoded. Strings registered after the dictionary was
//   built get theirs when they are first asked.
// A language change (objectdb/localisation/ChangementDeLangue.h) builds a whole new table from the
// new module and swaps it in; a module without any "CHAINES" entry is refused.
//
// The dictionary is the loader of the resource strings: `ChargerChaineRessource` answers
// `TraduireParId`(identifier, 0, 0); while this thread builds or consults the dictionary, or for a
// string not registered, it answers the declared text.
//
// Threads: any thread may translate. One re-entrant lock (`SectionDictionnaire`) guards the
// singleton, its count of users and every access to its tables, the conversion of the text found
// included (the entry's text object caches its conversions). A lookup touches only the
// dictionary's own objects. Building a table (the first use, a language change) also uses the
// object database's registries, and so runs where tables are made: at start-up and on the thread
// of the language change.
//
// How it fails: an unknown key, identifier or module answers the empty string; a code page that is
// not installed raises `EErreurConversion` to the caller. An error while the dictionary is built
// reaches the caller; `Dictionnaire` stays null, the lock is free and the next translation tries
// again. A "CHAINES" or DRC text cut short ends its reading where it is cut, never reading past its
// end; a key or text that is not UTF-8 keeps its entry, with replacement characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "objectdb/Article.h"
#include "objectdb/Table.h"
#include "objectdb/localisation/ChangementDeLangue.h"
#include "objectdb/localisation/FragmentHtml.h"
#include "objectdb/localisation/ModulesRessources.h"
#include "objectdb/localisation/SectionCritiqueGlobale.h"
#include "runtime/ChaineUnicode.h"

// One entry: a key, the resource string it stands for ((0, 0) for none) and its text.
class TTraduction : public TArticle {
  KY_CLASSE(TTraduction, TArticle)
 public:
  enum : int32_t { ChampCle = 0, ChampIdRessource = 1, ChampModule = 2, ChampChaineUnicode = 3, ChampFragmentHtml = 4 };
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Cle", "string", tkLString, nullptr, ChampCle},
      {"IdRessource", "Integer", tkInteger, nullptr, ChampIdRessource},
      {"Module", "Cardinal", tkInteger, nullptr, ChampModule},
      {"ChaineUnicode", "TChaineUnicode", tkClass, &TChaineUnicode::ClasseStatique, ChampChaineUnicode},
      {"FragmentHtml", "TFragmentHtml", tkClass, &TFragmentHtml::ClasseStatique, ChampFragmentHtml},
  };

  std::string GetCle() const { return GetString(ChampCle); }
  void SetCle(const std::string& Cle) { SetString(ChampCle, Cle); }
  int32_t GetIdRessource() const { return GetInteger(ChampIdRessource); }
  void SetIdRessource(int32_t Id) { SetInteger(ChampIdRessource, Id); }
  TypeHandleModule GetModule() const { return GetCardinal(ChampModule); }
  void SetModule(TypeHandleModule Module) { SetCardinal(ChampModule, Module); }
  // The text object (owned by the table); std::bad_cast when the champ holds another class.
  TChaineUnicode* GetChaineUnicode() const;
  void SetChaineUnicode(TChaineUnicode* Chaine) { SetObject(ChampChaineUnicode, Chaine); }
  // The HTML form; never filled by the dictionary. std::bad_cast for another class.
  TFragmentHtml* GetFragmentHtml() const;
  void SetFragmentHtml(TFragmentHtml* Fragment) { SetObject(ChampFragmentHtml, Fragment); }
};

// The table of entries. It owns the text objects of its entries and frees them with itself.
//
// Searching and storing go through a search article (`ArticleRecherche`) that the table owns: an
// article designating the one row of a small table of its own, where the key or the values to store
// are written, and which a successful search re-points to the entry found. So neither a lookup nor a
// load uses the shared working copies of the object database.
class TTableTraductions : public TTable {
  KY_CLASSE_FABRIQUE(TTableTraductions, TTable, nullptr)
 public:
  static constexpr int32_t Capacite = 1024;

  // "Index0", "IDX_TraductionParCle" (Cle, no rule) and "IDX_TraductionParIdRessource" (IdRessource
  // then Module, unique unless both are 0), every part ascending, mode 0.
  TTableTraductions();
  // Frees every entry's text objects, then the table.
  ~TTableTraductions() override;

  // True when an entry has the key Cle; Article then designates it (the leftmost of equal keys,
  // which was stored first). False otherwise.
  bool ChercherParCle(std::string_view Cle, TTraduction& Article);
  // The same with the entry of (IdRessource, Module).
  bool ChercherParIdRessource(int32_t IdRessource, TypeHandleModule Module, TTraduction& Article);
  // Stores a new entry; False when the table refuses it (an (identifier, module) other than (0, 0)
  // that an entry has already): the caller keeps Texte then.
  bool AjouterEntree(const std::string& Cle, int32_t IdRessource, TypeHandleModule Module, TChaineUnicode* Texte);
  // Gives the entry Article designates the identifier and module of a resource string; False when
  // another entry has them.
  bool AttribuerRessource(TTraduction& Article, int32_t IdRessource, TypeHandleModule Module);
  // The search article, which designates the search row until a search re-points it.
  TTraduction& ArticleRecherche() { return *FRecherche; }
  // How many entries the table holds.
  int32_t NombreEntrees() const { return FNombreEntrees; }

  const int32_t NumeroIndexParCle;
  const int32_t NumeroIndexParIdRessource;

 private:
  // The search article designates the search row again, its values emptied.
  TTraduction& ViderRecherche();
  bool Chercher(int32_t NumeroIndex, TTraduction& Article);

  int32_t FNombreEntrees = 0;
  std::unique_ptr<TTable> FTableRecherche;
  std::unique_ptr<TTraduction> FRecherche;
};

class TDictionnaire : public TObjetInterfacable, public INotifiable {
  KY_CLASSE_FABRIQUE(TDictionnaire, TObjetInterfacable, nullptr)
 public:
  // The singleton, made when absent, counted as one user more. Null while this thread is making it.
  static TDictionnaire* ObtenirDictionnaire();
  // One user less; the last one frees the dictionary once its end was asked.
  static void RelacherDictionnaire();
  // The end: from now on the last user frees the dictionary; freed now when nobody uses it.
  static void LibererDictionnaire();

  // Builds the entries of the program's resource module (choosing the language on the first call
  // of the run) and of the DRC data, installs itself as the loader of the resource strings and
  // registers with the language change.
  TDictionnaire();
  // Unregisters from the language change; the tables go.
  ~TDictionnaire() override;

  // The text of the first entry of key Cle, or null. It belongs to the table: use it under the lock.
  // The answer of the index search is kept by exact key until the table changes.
  TChaineUnicode* ChercherTexte(std::string_view Cle);
  // The text of the entry of (IdRessource, Module), or null; the same rule.
  TChaineUnicode* ChercherTexteParId(int32_t IdRessource, TypeHandleModule Module);

  // Adds the entries of Module's "CHAINES" text to Table; how many.
  int32_t ChargerChaines(TypeHandleModule Module, TTableTraductions& Table);
  // Adds the entries of a "CHAINES" text to Table; how many.
  static int32_t ChargerChaines(std::string_view Texte, TTableTraductions& Table);
  // Applies the DRC data of the program's resource strings to Table; how many strings it covered.
  static size_t ChargerDRC(TTableTraductions& Table);
  // Applies a DRC text of Module to Table (see the header).
  static void ChargerDefinitions(TTableTraductions& Table, std::string_view Texte, TypeHandleModule Module);
  // The text of Cle's string-table line of Texte, searched from Position, escapes decoded and line
  // breaks made CR LF; Position moves past it. Empty, Position unchanged, when there is no such line;
  // empty with Position npos when the line is cut short by the end of the text.
  static std::string LireChaineDRC(std::string_view Cle, std::string_view Texte, size_t& Position);

  // INotifiable: builds the table of Module, refused (False) when its "CHAINES" gives no entry.
  bool PreparerChangement(TypeHandleModule Module) override;
  // Uses the table prepared; nothing when none was.
  void AppliquerChangement(TypeHandleModule Module) override;

  std::unique_ptr<TTableTraductions> Traductions;
  std::unique_ptr<TTableTraductions> TraductionsEnAttente;
  TypeHandleModule ModuleTraductions = 0;
  TypeHandleModule ModuleEnAttente = 0;

 private:
  // Brings the DRC entries of Traductions up to the registry of resource strings.
  void SuivreRegistre();
  // Forgets the answers kept by ChercherTexte.
  void OublierReponses();

  struct THachageCle {
    using is_transparent = void;
    size_t operator()(std::string_view Cle) const { return std::hash<std::string_view>{}(Cle); }
  };
  // The answers of ChercherTexte by exact key (null: no entry), for Traductions as it held
  // FEntreesReponses entries; at most TailleMaximaleReponses, then emptied.
  static constexpr size_t TailleMaximaleReponses = 65536;
  std::unordered_map<std::string, TChaineUnicode*, THachageCle, std::equal_to<>> FReponses;
  int32_t FEntreesReponses = 0;

  // The "CHAINES" text the entries were read from, kept so that the table can be built again after
  // the module is unloaded; the same for the prepared table.
  std::shared_ptr<const std::string> FChaines;
  std::shared_ptr<const std::string> FChainesEnAttente;
  // The registry's generation and number of strings that Traductions (and the prepared table) hold.
  uint64_t FGenerationDRC = 0;
  size_t FNombreDRC = 0;
  uint64_t FGenerationDRCEnAttente = 0;
  size_t FNombreDRCEnAttente = 0;
  // Whether the language change took the registration: only then is it withdrawn, since the list
  // withdraws its first notifiable whichever is named.
  bool FInscrit = false;
};

extern std::unique_ptr<TDictionnaire> Dictionnaire;
extern int32_t NombreUtilisateursDictionnaire;
extern bool FinalisationDictionnaireDemandee;
extern constinit TypeSectionCritiqueGlobale SectionDictionnaire;

// The text of Cle in the code page CodePage (0: Windows-1252), or the empty string.
std::string TraduireCle(std::string_view Cle, int32_t CodePage = 0);
// TraduireCle(Cle, 0).
std::string Traduire(std::string_view Cle);
// The text of the resource string (IdRessource, Module) in CodePage, or the empty string.
std::string TraduireParId(int32_t IdRessource, TypeHandleModule Module, int32_t CodePage);
// The same in UTF-8.
std::string TraduireParIdUnicode(int32_t IdRessource, TypeHandleModule Module);

// Builds the dictionary, so that the language module and the resource strings are in place before
// anything is shown.
void InitialiserUniteTraduction();
// Asks the end of the dictionary and stops loading resource strings through it.
void FinaliserUniteTraduction();
