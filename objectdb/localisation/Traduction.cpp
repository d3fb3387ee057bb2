/*
 * Keeps one shared dictionary of translated texts and answers lookups by key or by resource
 * identifier. A lookup takes the lock, obtains the dictionary (made on first use), catches up with
 * the registry of resource strings, searches the table and converts the text before releasing.
 * Tables are filled in two steps: first the module's texts by key, then the registry's
 * definitions, which attach identifiers to those texts or add the declared ones. A language change
 * builds its table beside the current one and swaps it in later. The dictionary also serves as the
 * loader of resource strings, so a per-thread flag stops it from calling itself.
 */
#include "objectdb/localisation/Traduction.h"

#include <span>
#include <stdexcept>
#include <typeinfo>

#include "objectdb/ChampObject.h"
#include "platform/PagesDeCode.h"
#include "runtime/ChainesRessources.h"
#include "runtime/Unites.h"

// This pointer, the user count and the finalisation request are read and written under
// `SectionDictionnaire`. The pointer is null until the first `ObtenirDictionnaire` and after the
// last release that follows a finalisation request.
std::unique_ptr<TDictionnaire> Dictionnaire;
int32_t NombreUtilisateursDictionnaire = 0;
bool FinalisationDictionnaireDemandee = false;
// It must be re-entrant: a translation holds it while `ObtenirDictionnaire`, `ChercherTexte` and
// `RelacherDictionnaire` each enter it again.
constinit TypeSectionCritiqueGlobale SectionDictionnaire;

namespace {

// Set while this thread builds or consults the dictionary: a resource string asked meanwhile
// answers its declared text instead of asking the dictionary again.
thread_local bool ChargementChaineEnCours = false;

// Restores the former value instead of writing false, so that an inner scope ending does not lift
// the protection of an outer one.
class TChargementEnCours {
 public:
  TChargementEnCours() : FAvant(ChargementChaineEnCours) { ChargementChaineEnCours = true; }
  ~TChargementEnCours() { ChargementChaineEnCours = FAvant; }
  TChargementEnCours(const TChargementEnCours&) = delete;
  TChargementEnCours& operator=(const TChargementEnCours&) = delete;

 private:
  bool FAvant;
};

// The resource strings' loader: the dictionary.
class TChargeurDictionnaire final : public IChargeurChainesRessources {
 public:
  std::string ChargerChaineRessource(const TypeChaineRessource& Chaine) override {
    // Identifier 0 is what module entries carry while no resource string is attached to them, so
    // it cannot designate one text.
    if (ChargementChaineEnCours || Chaine.Identifiant == 0) return std::string(Chaine.Texte);
    TChargementEnCours EnCours;
    // Module 0 matches the module under which the registry's definitions are loaded.
    return TraduireParId(Chaine.Identifiant, 0, 0);
  }
};

TChargeurDictionnaire ChargeurDictionnaire;

// Every occurrence of De in Texte replaced by Par, left to right; a replacement is not searched again.
void RemplacerTout(std::string& Texte, std::string_view De, std::string_view Par) {
  // De must not be empty: an empty one would be found again at the same place and the loop would
  // never end.
  size_t Position = Texte.find(De);
  if (Position == std::string::npos) return;
  std::string Resultat;
  Resultat.reserve(Texte.size());
  size_t Depuis = 0;
  while (Position != std::string::npos) {
    Resultat.append(Texte, Depuis, Position - Depuis);
    Resultat += Par;
    Depuis = Position + De.size();
    Position = Texte.find(De, Depuis);
  }
  Resultat.append(Texte, Depuis);
  Texte = std::move(Resultat);
}

// Texte as valid UTF-8: a bad sequence becomes U+FFFD.
std::string UTF8Valide(std::string_view Texte) {
  if (EstTexteModuleValide(Texte)) return std::string(Texte);
  std::u16string Unicode;
  ConvertirVersUnicode(Texte, plateforme::PageDeCodeUtf8, Unicode);
  std::string Resultat;
  ConvertirDepuisUnicode(Unicode, plateforme::PageDeCodeUtf8, Resultat);
  return Resultat;
}

// Uses the dictionary for one translation: obtained, the lock held throughout (so that obtaining,
// searching, converting and releasing take it once), released on every path.
template <class F>
std::string AvecDictionnaire(F Faire) {
  // Destruction runs in reverse order: the result is built first, then the use is released, then
  // the lock. Faire must therefore return a text of its own, not a pointer into the dictionary.
  TGardeSection Garde(SectionDictionnaire);
  TDictionnaire* D = TDictionnaire::ObtenirDictionnaire();
  // Null comes back when this thread is already creating the dictionary; no use was counted, so
  // this return precedes the releasing object.
  if (!D) return {};
  struct TRelache {
    ~TRelache() { TDictionnaire::RelacherDictionnaire(); }
  } Relache;
  return Faire(*D);
}

// Whether this thread is making the dictionary (guarded by the lock).
bool CreationEnCours = false;

}  // namespace

// --- TTraduction ---------------------------------------------------------------------------------

namespace {

// Null stays null, but an object of another class raises `std::bad_cast` instead of passing for a
// missing text.
template <class C>
C* ObjetDeClasse(TObjetInterfacable* Objet) {
  if (!Objet) return nullptr;
  if (auto* Resultat = dynamic_cast<C*>(Objet)) return Resultat;
  throw std::bad_cast();
}

}  // namespace

TChaineUnicode* TTraduction::GetChaineUnicode() const {
  return ObjetDeClasse<TChaineUnicode>(GetObject(ChampChaineUnicode));
}

TFragmentHtml* TTraduction::GetFragmentHtml() const {
  return ObjetDeClasse<TFragmentHtml>(GetObject(ChampFragmentHtml));
}

// --- TTableTraductions ---------------------------------------------------------------------------

namespace {

constexpr int32_t CleParCle[] = {TTraduction::ChampCle, 0, 0};
// The module is part of the key, so the same identifier under two modules makes two different
// keys.
constexpr int32_t CleParIdRessource[] = {TTraduction::ChampIdRessource, 0, 0, TTraduction::ChampModule, 0, 0};

}  // namespace

TTableTraductions::TTableTraductions()
    : TTable(ClasseDe<TTraduction>(), nullptr, true, Capacite),
      NumeroIndexParCle(AjouterIndex("IDX_TraductionParCle", std::span<const int32_t>(CleParCle), ruiSansRegle)),
      NumeroIndexParIdRessource(AjouterIndex("IDX_TraductionParIdRessource",
                                             std::span<const int32_t>(CleParIdRessource), ruiCleUniqueSiNonNulle)),
      FTableRecherche(std::make_unique<TTable>(ClasseDe<TTraduction>(), nullptr, false, 1)) {
  // `MaxInt` is the "no number" value of the table routines, here for an index and below for a
  // row.
  if (NumeroIndexParCle == MaxInt || NumeroIndexParIdRessource == MaxInt)
    throw std::logic_error("TTableTraductions : index impossible \xE0 cr\xE9" "er");
  int32_t Ligne = MaxInt;
  if (!FTableRecherche->CreerArticle(Ligne)) throw std::logic_error("TTableTraductions : ligne de recherche impossible");
  // Rows count from 0 and articles from 1, hence the + 1 here and the - 1 in `Chercher`.
  std::unique_ptr<TArticle> Article =
      TArticle::Creer(ClasseDe<TTraduction>(), FTableRecherche.get(), MA_Reference, Ligne + 1);
  FRecherche.reset(static_cast<TTraduction*>(Article.release()));
}

// Each object is deleted through its row, so two rows must never share one. This is why
// `ChargerDefinitions` copies a text that serves a second string.
TTableTraductions::~TTableTraductions() {
  // The entries' texts are the table's: each row's objects go with it.
  auto* Textes = dynamic_cast<TChampObject*>(Champ(TTraduction::ChampChaineUnicode));
  auto* Fragments = dynamic_cast<TChampObject*>(Champ(TTraduction::ChampFragmentHtml));
  for (int32_t Indice = 0; Indice < NombreArticles(); ++Indice) {
    if (!ArticleExiste(Indice)) continue;
    if (Textes) delete Textes->Valeur(Indice);
    if (Fragments) delete Fragments->Valeur(Indice);
  }
}

TTraduction& TTableTraductions::ViderRecherche() {
  TTraduction& Article = *FRecherche;
  // A successful search leaves the article attached to the entry found. It must go back to the
  // search table before the setters run, or they would blank that entry.
  Article.AttacherA(FTableRecherche.get(), 1, false);
  Article.SetCle({});
  Article.SetIdRessource(0);
  Article.SetModule(0);
  Article.SetChaineUnicode(nullptr);
  Article.SetFragmentHtml(nullptr);
  return Article;
}

// Article must hold the searched values on entry. On success it is moved onto the entry found, and
// on failure it stays on the search row.
bool TTableTraductions::Chercher(int32_t NumeroIndex, TTraduction& Article) {
  uint8_t Resultat = 2;
  const int32_t Position = Rechercher(Article, NumeroIndex, Resultat);
  // Only a result of 0 counts as found; otherwise the position is not used.
  if (Resultat != 0) return false;
  const int32_t Numero = ArticleALaPosition(Position, NumeroIndex);
  if (Numero == MaxInt || !ArticleExiste(Numero - 1)) return false;
  Article.AttacherA(this, Numero, false);
  return true;
}

bool TTableTraductions::ChercherParCle(std::string_view Cle, TTraduction& Article) {
  // Attached first for the same reason as in `ViderRecherche`: the key is written into the search
  // row, not over an entry.
  Article.AttacherA(FTableRecherche.get(), 1, false);
  Article.SetCle(std::string(Cle));
  return Chercher(NumeroIndexParCle, Article);
}

bool TTableTraductions::ChercherParIdRessource(int32_t IdRessource, TypeHandleModule Module, TTraduction& Article) {
  Article.AttacherA(FTableRecherche.get(), 1, false);
  Article.SetIdRessource(IdRessource);
  Article.SetModule(Module);
  return Chercher(NumeroIndexParIdRessource, Article);
}

// On True the table owns Texte and will delete it; on False it still belongs to the caller.
// Callers therefore keep it in a `unique_ptr` and release it only after success.
bool TTableTraductions::AjouterEntree(const std::string& Cle, int32_t IdRessource, TypeHandleModule Module,
                                      TChaineUnicode* Texte) {
  TTraduction& Article = ViderRecherche();
  Article.SetCle(Cle);
  Article.SetIdRessource(IdRessource);
  Article.SetModule(Module);
  Article.SetChaineUnicode(Texte);
  // `MaxInt` asks for a new row, whereas `AttribuerRessource` passes an existing one to rewrite
  // it.
  int32_t Indice = MaxInt;
  const bool Stocke = StockerArticle(Article, Indice) && Indice != MaxInt;
  // The search row gives up the pointer whether or not the storing worked, so that it keeps no
  // reference to a text it does not own.
  Article.SetChaineUnicode(nullptr);
  if (Stocke) ++FNombreEntrees;
  return Stocke;
}

bool TTableTraductions::AttribuerRessource(TTraduction& Article, int32_t IdRessource, TypeHandleModule Module) {
  // Refuses an article that is not on a live row of this table, such as one left on the search row
  // by a failed search.
  if (Article.Table() != this || !ArticleExiste(Article.IndiceArticle())) return false;
  const int32_t Indice = Article.IndiceArticle();
  // Everything is read before `ViderRecherche`, because Article may be the search article itself,
  // which that call moves and empties.
  const std::string Cle = Article.GetCle();
  TChaineUnicode* Texte = Article.GetChaineUnicode();
  TFragmentHtml* Fragment = Article.GetFragmentHtml();
  TTraduction& Valeurs = ViderRecherche();
  Valeurs.SetCle(Cle);
  Valeurs.SetIdRessource(IdRessource);
  Valeurs.SetModule(Module);
  Valeurs.SetChaineUnicode(Texte);
  Valeurs.SetFragmentHtml(Fragment);
  // The row keeps its text object, so pointers remembered in `FReponses` stay right, and the count
  // of entries does not change.
  int32_t Cible = Indice;
  const bool Stocke = StockerArticle(Valeurs, Cible);
  Valeurs.SetChaineUnicode(nullptr);
  Valeurs.SetFragmentHtml(nullptr);
  return Stocke;
}

// --- TDictionnaire: the singleton ------------------------------------------------------------------

TDictionnaire* TDictionnaire::ObtenirDictionnaire() {
  TGardeSection Garde(SectionDictionnaire);
  if (!Dictionnaire) {
    // Only the creating thread can get here, since the others wait at the lock. Answering null
    // breaks the loop when the creation itself asks for a translation.
    if (CreationEnCours) return nullptr;
    CreationEnCours = true;
    try {
      Dictionnaire = std::make_unique<TDictionnaire>();
    } catch (...) {
      // Without this reset a failed creation would make later calls answer null instead of trying
      // again.
      CreationEnCours = false;
      throw;
    }
    CreationEnCours = false;
  }
  // Counted only once the dictionary exists; each non-null answer needs one
  // `RelacherDictionnaire`.
  ++NombreUtilisateursDictionnaire;
  return Dictionnaire.get();
}

void TDictionnaire::RelacherDictionnaire() {
  TGardeSection Garde(SectionDictionnaire);
  if (NombreUtilisateursDictionnaire > 0) --NombreUtilisateursDictionnaire;
  // Once finalisation is requested, the last user destroys the dictionary. One obtained after that
  // is created anew and lives only until the count is back to 0.
  if (NombreUtilisateursDictionnaire == 0 && FinalisationDictionnaireDemandee) Dictionnaire.reset();
}

void TDictionnaire::LibererDictionnaire() {
  TGardeSection Garde(SectionDictionnaire);
  FinalisationDictionnaireDemandee = true;
  if (NombreUtilisateursDictionnaire == 0) Dictionnaire.reset();
}

// The module's texts must be loaded before the registry's definitions, because a definition looks
// for a translation by its symbol and falls back on the declared text. The flag is set throughout,
// so resource strings needed meanwhile do not come back here.
TDictionnaire::TDictionnaire() : Traductions(std::make_unique<TTableTraductions>()) {
  TGardeSection Garde(SectionDictionnaire);
  TChargementEnCours EnCours;
  // The first lookup of the program's resources chooses the language and installs its module.
  ModuleTraductions = ModuleRessourcesProgramme();
  // Kept as a member so that `SuivreRegistre` can rebuild the table even if the module has been
  // unloaded.
  FChaines = ChainesModule(ModuleTraductions);
  if (FChaines) ChargerChaines(*FChaines, *Traductions);
  FGenerationDRC = RegistreChainesRessources().Generation();
  FNombreDRC = ChargerDRC(*Traductions);
  EnregistrerChargeurChainesRessources(&ChargeurDictionnaire);
  // The answer is remembered so that the destructor withdraws only a registration that took place.
  FInscrit = TChangementDeLangue::AjouterNotifiable(this);
}

TDictionnaire::~TDictionnaire() {
  TGardeSection Garde(SectionDictionnaire);
  if (FInscrit) TChangementDeLangue::RetirerNotifiable(this);
}

// --- TDictionnaire: lookups ----------------------------------------------------------------------

void TDictionnaire::SuivreRegistre() {
  const TRegistreChainesRessources& Registre = RegistreChainesRessources();
  const uint64_t Generation = Registre.Generation();
  const size_t Nombre = Registre.Nombre();
  if (Generation == FGenerationDRC && Nombre == FNombreDRC) return;
  TChargementEnCours EnCours;
  // With 40 strings known and 43 registered, only the definitions of numbers 40 to 42 are read,
  // and the current table stays in use.
  if (Generation == FGenerationDRC && Nombre > FNombreDRC) {
    // Strings registered since: their definitions only, the others keep their entries.
    ChargerDefinitions(*Traductions, Registre.TexteDRC(FNombreDRC, Nombre), 0);
  } else {
    // The registry was emptied: the identifiers may name other strings now.
    auto Table = std::make_unique<TTableTraductions>();
    // The new table is filled completely before it replaces the old one, so an exception leaves
    // the former texts in place.
    if (FChaines) ChargerChaines(*FChaines, *Table);
    ChargerDefinitions(*Table, Registre.TexteDRC(0, Nombre), 0);
    Traductions = std::move(Table);
    OublierReponses();
  }
  FGenerationDRC = Generation;
  FNombreDRC = Nombre;
}

void TDictionnaire::OublierReponses() {
  FReponses.clear();
  // The count marks the state of the table for which the answers hold; `ChercherTexte` compares it
  // at each call.
  FEntreesReponses = Traductions ? Traductions->NombreEntrees() : 0;
}

// The text returned belongs to the table. The caller must keep the lock while using it, as
// `AvecDictionnaire` does, since a later lookup or language change may replace the table.
TChaineUnicode* TDictionnaire::ChercherTexte(std::string_view Cle) {
  TGardeSection Garde(SectionDictionnaire);
  SuivreRegistre();
  // Entries are only ever added to a table in use; a new table empties the answers itself.
  if (FEntreesReponses != Traductions->NombreEntrees() || FReponses.size() >= TailleMaximaleReponses)
    OublierReponses();
  // Misses are remembered too, as null. That is why a new entry must empty the answers: it may
  // hold a key that was missing before.
  if (const auto Reponse = FReponses.find(Cle); Reponse != FReponses.end()) return Reponse->second;
  TTraduction& Article = Traductions->ArticleRecherche();
  TChaineUnicode* Texte = Traductions->ChercherParCle(Cle, Article) ? Article.GetChaineUnicode() : nullptr;
  FReponses.emplace(Cle, Texte);
  return Texte;
}

TChaineUnicode* TDictionnaire::ChercherTexteParId(int32_t IdRessource, TypeHandleModule Module) {
  TGardeSection Garde(SectionDictionnaire);
  SuivreRegistre();
  TTraduction& Article = Traductions->ArticleRecherche();
  return Traductions->ChercherParIdRessource(IdRessource, Module, Article) ? Article.GetChaineUnicode() : nullptr;
}

// --- TDictionnaire: loading ----------------------------------------------------------------------

int32_t TDictionnaire::ChargerChaines(TypeHandleModule Module, TTableTraductions& Table) {
  const std::shared_ptr<const std::string> Texte = ChainesModule(Module);
  return Texte ? ChargerChaines(*Texte, Table) : 0;
}

// Reads entries of the form cle="Oui">Yes</chaine> and counts those stored. An entry cut short
// ends the reading; the ones before it remain in the table.
int32_t TDictionnaire::ChargerChaines(std::string_view Texte, TTableTraductions& Table) {
  constexpr std::string_view DebutCle = "cle=\"";
  constexpr std::string_view FinCle = "\">";
  constexpr std::string_view FinTexte = "</chaine>";
  int32_t Nombre = 0;
  size_t Position = 0;
  while (true) {
    const size_t Entree = Texte.find(DebutCle, Position);
    if (Entree == std::string_view::npos) break;
    const size_t Cle = Entree + DebutCle.size();
    const size_t FinDeCle = Texte.find(FinCle, Cle);
    if (FinDeCle == std::string_view::npos) break;
    const size_t Debut = FinDeCle + FinCle.size();
    const size_t Fin = Texte.find(FinTexte, Debut);
    if (Fin == std::string_view::npos) break;
    Position = Fin + FinTexte.size();

    auto Chaine = std::make_unique<TChaineUnicode>();
    // The same object first serves to convert the key to page 1252, then receives the entry's
    // text, which replaces the key.
    Chaine->EcrireTexteUnicode(UTF8Valide(Texte.substr(Cle, FinDeCle - Cle)));
    std::string CleTraduite = Chaine->LireTexteCodePage(1252);
    RemplacerTout(CleTraduite, "&amp;", "&");
    RemplacerTout(CleTraduite, "&lt;", "<");
    RemplacerTout(CleTraduite, "&gt;", ">");
    RemplacerTout(CleTraduite, "&quot;", "\"");
    std::string Contenu = UTF8Valide(Texte.substr(Debut, Fin - Debut));
    RemplacerTout(Contenu, "&amp;", "&");
    RemplacerTout(Contenu, "&lt;", "<");
    RemplacerTout(Contenu, "&gt;", ">");
    ConvertirSautsDeLigne(Contenu, sdlWindows, Contenu);
    Chaine->EcrireTexteUnicode(Contenu);
    // Stored with identifier 0 and module 0, the state in which `ChargerDefinitions` recognises a
    // translation not yet attached to a string. If storing fails, Chaine frees the text.
    if (Table.AjouterEntree(CleTraduite, 0, 0, Chaine.get())) {
      Chaine.release();
      ++Nombre;
    }
  }
  return Nombre;
}

size_t TDictionnaire::ChargerDRC(TTableTraductions& Table) {
  // The program is the one module; its DRC data are those of its registry of resource strings.
  const TRegistreChainesRessources& Registre = RegistreChainesRessources();
  const size_t Nombre = Registre.Nombre();
  ChargerDefinitions(Table, Registre.TexteDRC(0, Nombre), 0);
  // `SuivreRegistre` later compares this number with the registry's to find the strings added
  // since.
  return Nombre;
}

// For each "#define" line, attaches the identifier to the translation of the same symbol, or adds
// an entry with the declared text. Definitions come as a symbol, one space and exactly five
// digits.
void TDictionnaire::ChargerDefinitions(TTableTraductions& Table, std::string_view Texte, TypeHandleModule Module) {
  constexpr std::string_view Define = "#define ";
  constexpr size_t ChiffresIdentifiant = 5;
  // Moves forward only, so each text is sought after the last one read. The texts must therefore
  // follow the order of the definitions; those of translated symbols are passed over.
  size_t PositionTable = 0;
  size_t Position = 0;
  TTraduction& Article = Table.ArticleRecherche();
  while (true) {
    const size_t Definition = Texte.find(Define, Position);
    if (Definition == std::string_view::npos) break;
    const size_t DebutSymbole = Definition + Define.size();
    const size_t Blanc = Texte.find(' ', DebutSymbole);
    if (Blanc == std::string_view::npos || Texte.size() - (Blanc + 1) < ChiffresIdentifiant) break;
    const std::string Symbole(Texte.substr(DebutSymbole, Blanc - DebutSymbole));
    const std::string_view Chiffres = Texte.substr(Blanc + 1, ChiffresIdentifiant);
    // Skips the space, the five digits and one character more. In "#define ABC 60001" the space is
    // at 11, the digits at 12 to 16, and the search resumes at 18.
    Position = Blanc + 7;
    int32_t Identifiant = 0;
    bool Decimal = true;
    for (const char c : Chiffres) {
      if (c < '0' || c > '9') Decimal = false;
      else Identifiant = Identifiant * 10 + (c - '0');
    }
    // Position has already moved on, so a definition without a decimal number is skipped and not
    // met again.
    if (!Decimal) continue;

    if (Table.ChercherParCle(Symbole, Article)) {
      if (Article.GetIdRessource() == 0 && Article.GetModule() == 0) {
        // The module translates this string: its entry becomes the string's.
        Table.AttribuerRessource(Article, Identifiant, Module);
        continue;
      }
      // Another string of the same symbol has the entry: this one gets its own copy of the text.
      TChaineUnicode* Traduite = Article.GetChaineUnicode();
      // The copy gives the new row an object of its own, as the table's destructor requires.
      // Without a translated text the copy stays empty.
      auto Copie = std::make_unique<TChaineUnicode>();
      if (Traduite) Copie->EcrireTexteUnicode(Traduite->LireTexteUnicode());
      if (Table.AjouterEntree(Symbole, Identifiant, Module, Copie.get())) Copie.release();
      continue;
    }
    std::string TexteDRC = LireChaineDRC(Symbole, Texte, PositionTable);
    // Only a string left open sets `npos`, and the loading stops there. A symbol with no text line
    // leaves the position as it was and gets an entry with an empty text.
    if (PositionTable == std::string_view::npos) break;
    auto Chaine = std::make_unique<TChaineUnicode>();
    Chaine->EcrireTexteCodePage(0, TexteDRC);
    if (Table.AjouterEntree(Symbole, Identifiant, Module, Chaine.get())) Chaine.release();
  }
}

// Returns the unescaped text of Cle, searching from Position. On success Position moves just past
// the closing quote; it is unchanged when the line is absent.
std::string TDictionnaire::LireChaineDRC(std::string_view Cle, std::string_view Texte, size_t& Position) {
  // The leading tab and the comma delimit the whole symbol: a search for ABC does not stop at ABCD
  // or XABC.
  std::string Ligne = "\t";
  Ligne += Cle;
  Ligne += ",\t\"";
  const size_t Debut = Texte.find(Ligne, Position);
  if (Debut == std::string_view::npos) return {};
  size_t P = Debut + Ligne.size();
  std::string Resultat;
  while (true) {
    const size_t Barre = Texte.find('\\', P);
    const size_t Guillemet = Texte.find('"', P);
    // `npos` is the largest value, so this also holds in the right sense when the quote is
    // missing: a backslash still ahead is treated first.
    if (Barre == std::string_view::npos || Guillemet < Barre) {
      if (Guillemet == std::string_view::npos) {
        Position = std::string_view::npos;
        return {};
      }
      Resultat.append(Texte.substr(P, Guillemet - P));
      P = Guillemet + 1;
      break;
    }
    if (Barre + 1 >= Texte.size()) {
      Position = std::string_view::npos;
      return {};
    }
    Resultat.append(Texte.substr(P, Barre - P));
    const char Echappe = Texte[Barre + 1];
    // After a backslash, r and n give the control characters and any other character stands for
    // itself, such as a quote or a second backslash.
    Resultat += Echappe == 'r' ? '\r' : Echappe == 'n' ? '\n' : Echappe;
    // Steps over both characters, so an escaped quote is not taken for the end of the string.
    P = Barre + 2;
  }
  Position = P;
  ConvertirSautsDeLigne(Resultat, sdlWindows, Resultat);
  return Resultat;
}

// --- TDictionnaire: the language change ----------------------------------------------------------

bool TDictionnaire::PreparerChangement(TypeHandleModule Module) {
  TGardeSection Garde(SectionDictionnaire);
  TChargementEnCours EnCours;
  std::shared_ptr<const std::string> Chaines = ChainesModule(Module);
  auto Table = std::make_unique<TTableTraductions>();
  if (!Chaines || ChargerChaines(*Chaines, *Table) == 0) return false;
  // Recorded with the table: strings registered between preparation and application are then
  // noticed by `SuivreRegistre` at the next lookup.
  FGenerationDRCEnAttente = RegistreChainesRessources().Generation();
  FNombreDRCEnAttente = ChargerDRC(*Table);
  TraductionsEnAttente = std::move(Table);
  FChainesEnAttente = std::move(Chaines);
  ModuleEnAttente = Module;
  return true;
}

void TDictionnaire::AppliquerChangement(TypeHandleModule) {
  TGardeSection Garde(SectionDictionnaire);
  // Without a successful preparation there is nothing to swap. The module comes from the
  // preparation, not from the parameter.
  if (!TraductionsEnAttente) return;
  Traductions = std::move(TraductionsEnAttente);
  FChaines = std::move(FChainesEnAttente);
  FGenerationDRC = FGenerationDRCEnAttente;
  FNombreDRC = FNombreDRCEnAttente;
  ModuleTraductions = ModuleEnAttente;
  ModuleEnAttente = 0;
  // Must follow the swap: the remembered pointers went with the old table, and the count is taken
  // from the new one.
  OublierReponses();
}

// --- Routines ------------------------------------------------------------------------------------

std::string TraduireCle(std::string_view Cle, int32_t CodePage) {
  return AvecDictionnaire([&](TDictionnaire& D) {
    TChaineUnicode* Texte = D.ChercherTexte(Cle);
    // A key without entry gives an empty string, not the key itself; the two lookups by identifier
    // do likewise.
    return Texte ? Texte->LireTexteCodePage(CodePage) : std::string();
  });
}

std::string Traduire(std::string_view Cle) { return TraduireCle(Cle, 0); }

std::string TraduireParId(int32_t IdRessource, TypeHandleModule Module, int32_t CodePage) {
  return AvecDictionnaire([&](TDictionnaire& D) {
    TChaineUnicode* Texte = D.ChercherTexteParId(IdRessource, Module);
    return Texte ? Texte->LireTexteCodePage(CodePage) : std::string();
  });
}

std::string TraduireParIdUnicode(int32_t IdRessource, TypeHandleModule Module) {
  return AvecDictionnaire([&](TDictionnaire& D) {
    TChaineUnicode* Texte = D.ChercherTexteParId(IdRessource, Module);
    return Texte ? Texte->LireTexteUnicode() : std::string();
  });
}

// --- Unit ----------------------------------------------------------------------------------------

void InitialiserUniteTraduction() {
  TracerModule("Initialisation du module Traduction.");
  // The class must be registered before the first dictionary is made, since its tables are built
  // from it.
  EnregistrerClasseArticle<TTraduction>();
  {
    TGardeSection Garde(SectionDictionnaire);
    // Undoes the request of an earlier finalisation, which would make the first release destroy
    // the new dictionary.
    FinalisationDictionnaireDemandee = false;
  }
  // The answer is dropped: the call creates the dictionary, which installs the loader of resource
  // strings.
  TraduireParIdUnicode(0, 0);
}

void FinaliserUniteTraduction() {
  TracerModule("Finalisation du module Traduction.");
  // If a user still holds the dictionary, it is destroyed only at the last release.
  TDictionnaire::LibererDictionnaire();
  // Another loader installed in the meantime is left in place.
  if (ChargeurChainesRessources() == &ChargeurDictionnaire) EnregistrerChargeurChainesRessources(nullptr);
}
