// Articles: the objects through which code handles one article of a table.
//
// The values of an article live in the champs of its table, at the article's row; an article object
// only designates that row (Table, IndiceArticle) and gives typed access to it. Modes (ModeArticle):
//   MA_Stocke (0)      a row of a stored table; the table's factory makes one object per row;
//   MA_Transitoire (1) its own row of the transient table of its class, a working copy;
//   MA_Reference (2)   any row; the designation can be re-pointed.
// An article class is a TArticle descendant whose published properties (containers/
// ProprietesPubliees.h), each with an index equal to its champ number, are read and written with the
// typed accessors (GetInteger, SetString...).
//
// The contract the tables, factories and transient tables rely on:
// - Making. Every article class has a zero-state default constructor; an article is made by its
//   class's factory and then initialised (TArticle::Creer does both), so that any class can be made
//   from its TClasse. Initialiser gives the object its Handle: one counter for all classes, the first
//   article made in a process being 1; never reused.
// - Class-level operations (the table calls them on the class): each article class may register one
//   TOperationsClasseArticle with its published properties (EnregistrerClasseArticle); a class
//   without one uses its nearest registered ancestor's, TArticle's at the root.
// - Validity (EstValide): Etat is EI_Valide, Table is set and, unless transient, the table has the
//   row.
// - Typed accessors: the champ at that number must be of the class named (TChampInteger for
//   GetInteger...), else std::bad_cast; a number outside the table's champs or an article without
//   table throws std::out_of_range. Writes are the champ's Put: no event, no index upkeep.
// - Verification and traces: the article is verifiable through its _TDELEGUE_VERIFIABLE_ (made on
//   first use; QueryInterface answers it for IVerifiable and ITracable); its Tracable flag is the
//   delegate's. Its own trace is Tracer and Decrire.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "containers/Array.h"
#include "containers/ProprietesPubliees.h"
#include "objectdb/DelegueVerifiable.h"
#include "objectdb/EcritureXML.h"
#include "objectdb/ListeChampsPublies.h"
#include "objectdb/TypeDBNoyau.h"

class TCustomTable;
class TErreur;
class TListeArticles;
class TTable;

enum TypeModeArticle : uint8_t { MA_Stocke = 0, MA_Transitoire = 1, MA_Reference = 2 };

class TArticle;

// The class-level operations of an article class; TArticle's do nothing.
class TOperationsClasseArticle {
 public:
  virtual ~TOperationsClasseArticle() = default;
  // Slot 0: the descriptors of Classe's published champs (TChampPublie); the caller owns the list.
  // A class overrides it to declare computed champs or other reference settings.
  virtual std::unique_ptr<TListeChampsPublies> ListeChampsPublies(const TClasse& Classe) const;
  // Slot 1: called by a stored table of the class once its primary index exists.
  virtual void InitialiserTable(TCustomTable& Table) const;
  // Slot 2: called when the default articles of a base are created.
  virtual void CreerArticlesParDefaut(TCustomTable& Table) const;
  // Slot 3: the default article of the class in Table; null (none).
  virtual TArticle* ArticleParDefaut(TCustomTable& Table) const;
  // Slot 4: a class-level query that nothing calls; null.
  virtual TObjetInterfacable* Requete() const;

  // The operations of Classe: its own, else its nearest registered ancestor's, else TArticle's.
  static const TOperationsClasseArticle& De(const TClasse& Classe);
};

// Registers an article class: its published properties, its name in the class-name registry and
// its class-level operations (null: inherited). Operations must outlive the registration.
void EnregistrerClasseArticle(const TClasse& Classe, std::span<const TypeInfoPropriete> Proprietes,
                              const TOperationsClasseArticle* Operations = nullptr);
template <class T>
void EnregistrerClasseArticle(const TOperationsClasseArticle* Operations = nullptr) {
  EnregistrerClasseArticle(ClasseDe<T>(), T::ProprietesPubliees, Operations);
}
// Forgets Classe's class-level operations (its published properties stay).
void DesenregistrerOperationsClasseArticle(const TClasse& Classe);

class TArticle : public TObjetInterfacable, public virtual IEcritureXML {
  KY_CLASSE(TArticle, TObjetInterfacable)
 public:
  // The transient table of an article class, created on first use (the transient tables' unit hands
  // its accessor at its start; null: none).
  using TypeTableTransitoires = TCustomTable* (*)(const TClasse& Classe);
  static void DefinirTablesTransitoires(TypeTableTransitoires Acces);

  // The zero state: Handle 0, designating nothing, invalid until Initialiser.
  TArticle() = default;
  // A transient article with a row deletes it (its table's DetruireArticle); then the delegate is
  // freed and the article invalidated.
  ~TArticle() override;

  // The article's Create: Handle := the incremented counter, Etat EI_Valide, ModeArticle := Mode.
  // MA_Transitoire: Table := the class's transient table, whose CreerArticle gives the row
  // (std::logic_error without transient tables). Other modes: IndiceArticle := Numero - 1 (MaxInt
  // for a Numero of MaxInt or below 1), Table := Table. Fabrique is not kept.
  void Initialiser(TCustomTable* Table, uint8_t Mode, int32_t Numero, TObjetInterfacable* Fabrique);
  // A new article of Classe (a TArticle descendant: std::bad_cast otherwise) made by its factory and
  // initialised.
  static std::unique_ptr<TArticle> Creer(const TClasse& Classe, TCustomTable* Table, uint8_t Mode, int32_t Numero,
                                         TObjetInterfacable* Fabrique = nullptr);

  // Etat := EI_Detruite, IndiceArticle := MaxInt.
  void Invalider();
  // Called by a transient table that goes: the article is invalidated and designates no table, so
  // that its destructor touches no row.
  void OublierTable();
  bool EstValide() const;
  // Frees an article its factory gives up: a stored article first forgets its table, so that its
  // destructor touches no row.
  static void LibererInstance(std::unique_ptr<TArticle> Article, TObjetInterfacable* Fabrique);
  // The all-zero record; for a valid article with a row, (IndiceArticle, Table) (a transient one:
  // its table's Reference of the row, the origin article's).
  TypeReferenceArticle GetReference() const;
  // The order of Autre with respect to this article: same class: 0 for the same object, else the
  // table's ComparerArticle(IndiceArticle, Autre); other classes: Autre's class name against this
  // one's, ASCII case ignored. A null Autre comes first (-1).
  int8_t ComparerA(const TArticle* Autre) const;
  // Re-points a stored or reference article: IndiceArticle := Numero - 1, Table := Table. A transient
  // article's row takes article Numero of Table as its origin (its values copied when
  // CopierValeurs).
  void AttacherA(TCustomTable* Table, int32_t Numero, bool CopierValeurs);
  // A transient article's row loses its origin; nothing for a stored or reference article.
  void Detacher();
  // A working copy of article Numero of Table from the transient table of Classe (objectdb/
  // TableDeTransitoires.h), which keeps it: valid until given back or the next turn of the message
  // loop. A Numero of MaxInt: a copy of default values designating nothing.
  static TArticle* CreerTransitoire(const TClasse& Classe, TCustomTable* Table, int32_t Numero);
  template <class T>
  static T* CreerTransitoire(TCustomTable* Table, int32_t Numero) {
    return static_cast<T*>(CreerTransitoire(ClasseDe<T>(), Table, Numero));
  }
  // A valid working copy goes back to its transient table's pool, without origin; nothing for a copy
  // given back already or another mode.
  void LibererTransitoire();

  // --- virtual operations ----------------------------------------------------------------------

  // Slot 5: a transient article resets its row (the table's ReinitialiserArticle); others: nothing.
  virtual void Vider();
  // Slot 6: False when either article is invalid or Source is null; True when Source is this object,
  // or neither is transient and both designate the same row; a reference article takes Source's
  // designation (True); a stored or transient one answers its table's ModifierArticle(Source,
  // IndiceArticle).
  virtual bool Assigner(TArticle* Source);
  // Slot 7: the checks of Assigner, then by mode: a stored article, its table's ModifierArticle; a
  // transient one, its table's ModifierArticleTransitoire (Source's origin becomes the copy's); a
  // reference article takes Source's designation; True for any other mode.
  virtual bool AssignerEtStocker(TArticle* Source);
  // Slot 8: stores this article as a new article of Table, which this object then designates (a
  // working copy: its origin). Null on success; otherwise an error "<class>.Creer : Impossible de
  // créer l'article" whose child holds Table's TexteErreur. The caller owns the error.
  virtual TErreur* Creer(TTable* Table);
  // Slot 9: Assigner(Source) when Source is given (refused: "TArticle.Modifier : Impossible
  // d'assigner l'article"); then a working copy is stored into its origin article (its table's
  // StockerArticleSansControle; refused: "<class>.Creer : Impossible de modifier l'article" with the
  // table's TexteErreur as child). Null on success.
  virtual TErreur* Modifier(TArticle* Source);
  // Slot 10: whether the article may be deleted under the deletion rules of the champs designating
  // it (those of its class and its ancestors, transient tables left out, in its table's base): null
  // when it may; otherwise "Suppression article Impossible : <class>", with no child when a champ
  // under RSR_SuppressionInterdite designates it, else the error of the first designating article
  // (RSR_Suppression) that may not be deleted. An article whose test is already under way (a cycle
  // of designations) raises no objection. The caller owns the error.
  virtual TErreur* TesterSuppression();
  // Slot 11: a new list of the articles of Liste (in order) whose TesterSuppression answers null;
  // Liste loses its references to articles that are gone. The caller owns the list.
  virtual std::unique_ptr<TListeArticles> ListerSupprimables(TListeArticles& Liste);
  // Slot 12: its table deletes the article (a stored table applies its deletion rules). Success: a
  // stored or reference article designates nothing any more (a working copy keeps its row); null.
  // Failure: "<class>.Supprimer : Impossible de supprimer l'article" with the table's TexteErreur as
  // child.
  virtual TErreur* Supprimer();
  // Slot 13: nothing.
  virtual void Verifier(TypeOptionsVerification Options, TErreur*& Erreur);
  // Slots 14, 15: empty.
  virtual std::string TracerProprietes(TCustomTraceur* Traceur) const;
  virtual std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const;
  // Slot 16: empty while not traceable. Complet: the table's TracerArticle of the row; otherwise a
  // block "classe" titled with the class name holding TracerProprietes and TracerContenu.
  virtual std::string Tracer(bool Complet, TCustomTraceur* Traceur) const;
  // Slot 17: the table's TexteArticle of the row while traceable; else empty.
  virtual std::string Decrire() const;
  // An element "article" whose "numero" is MaxInt for an article that is not valid or has no row, a
  // working copy's origin number, otherwise IndiceArticle + 1; then, when it has a row, one element
  // "champ" per champ of its table (Mode given on) holding the champ's Texte at the row: a working
  // copy writes the values of its own row. Defined with the export (objectdb/ExportXML.cpp).
  void EcrireXML(pugi::xml_node Noeud, uint8_t Mode, pugi::xml_node& Element) override;

  // --- typed accessors (Index: the champ number) ---------------------------------------------

  uint32_t GetCardinal(int32_t Index) const;
  void SetCardinal(int32_t Index, uint32_t Valeur);
  int32_t GetInteger(int32_t Index) const;
  void SetInteger(int32_t Index, int32_t Valeur);
  std::string GetString(int32_t Index) const;
  void SetString(int32_t Index, const std::string& Valeur);
  TObjetInterfacable* GetObject(int32_t Index) const;
  void SetObject(int32_t Index, TObjetInterfacable* Valeur);

  // --- fields ---------------------------------------------------------------------------------

  int32_t Handle() const { return FHandle; }
  uint8_t ModeArticle() const { return FModeArticle; }
  TCustomTable* Table() const { return FTable; }
  int32_t IndiceArticle() const { return FIndiceArticle; }
  int32_t PositionDansIndex() const { return FPositionDansIndex; }
  void SetPositionDansIndex(int32_t Position) { FPositionDansIndex = Position; }
  TypeEtatInstance Etat() const { return FEtat; }

  _TDELEGUE_VERIFIABLE_<TArticle>& DelegueVerifiable() const;
  bool GetTracable() const { return DelegueVerifiable().GetTracable(); }
  void SetTracable(bool Valeur) { DelegueVerifiable().SetTracable(Valeur); }
  // IVerifiable and ITracable: the delegate; other identities as registered.
  IInterface* QueryInterface(const TypeGUID& Iid) override;

 private:
  template <class C>
  C& ChampDe(int32_t Index) const;
  // The checks shared by Assigner and AssignerEtStocker: True when they decide, with the answer
  // (False for an invalid article or Source, True for the same object or the same stored row).
  bool AssignationJugee(const TArticle* Source, bool& Reponse) const;

  int32_t FHandle = 0;
  uint8_t FModeArticle = MA_Stocke;
  TCustomTable* FTable = nullptr;
  int32_t FIndiceArticle = MaxInt;
  int32_t FPositionDansIndex = 0;
  TypeEtatInstance FEtat = EI_Detruite;
  mutable std::unique_ptr<_TDELEGUE_VERIFIABLE_<TArticle>> FDelegueVerifiable;
};

// Arrays of article objects, never owning them. ParametreComparaison 0 (the default): the articles'
// own order (A before B when B.ComparerA(A) is -1); 1: the same object is equal, otherwise the
// smaller Handle first; any other value: all equal. A null article comes first. An element is traced
// as the article's Tracer; nothing is saved, reading gives null.
class TMethodesArticle : public _DATA_CLASS_METHODS_<TMethodesArticle, TArticle*> {
 public:
  static constexpr std::string_view NomType = "TArticle";
  static int8_t Comparer(const TArticle* A, const TArticle* B, TypeParametreComparaison ParametreComparaison,
                         int32_t);
  static std::string Tracer(const TArticle* Article, bool Complet, TCustomTraceur* Traceur);
  static void Ecrire(const TArticle*, IFormatter&, const TClasse*) {}
  static TArticle* Lire(IFormatter&, const TClasse*) { return nullptr; }
};

extern template class _CUSTOM_ARRAY_CLASS_<TMethodesArticle>;
extern template class _ARRAY_CLASS_<TMethodesArticle>;

class TArrayOfArticle : public _ARRAY_CLASS_<TMethodesArticle> {
  KY_CLASSE(TArrayOfArticle, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};

void InitialiserUniteArticle();
// Forgets the class-level operations.
void FinaliserUniteArticle();
