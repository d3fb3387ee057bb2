// Transient tables: the working copies of the articles of one class.
//
// Code never edits a stored article in place: it takes a working copy (an article object in
// transient mode, with a row of its own here), changes the copy's champs and stores it back. Each
// row is linked to the stored article it copies by the reference champ "ArticleOrigine"
// (ChampOrigine: nulls allowed, RSR_ValeurParDefaut, with a back-reference index), which is not one
// of the table's champs: a working copy's reference (Reference) is its origin's. The copies come
// from the table's factory (objectdb/FabriqueTransitoires.h); the manager of transient tables makes
// one table per class on first demand and frees them at shutdown.
//
// The contract:
// - A transient table belongs to no base; its champs publish no modification event (-2).
// - Failures answer False, null or MaxInt with CodeErreur: those of TCustomTable, -8 without origin
//   champ ("TableDeTransitoires : Pas de champ original"), -9 for a row that copies no stored article
//   ("TableDeTransitoires : Pas d'article original"), -5 when the stored article's deletion is refused.
// - A deleted row loses its origin with the index upkeep, so the back-reference index never lists a
//   freed or reused row; the row's reference champs leave their own indexes too.
// - When a stored article is deleted, every copy of it designates nothing (OublierOriginal); when a
//   stored table goes, every copy of its articles designates nothing.
// - The table is collectable: at a step of the collectables service, a table holding no article is
//   handed to the collector of temporary objects, which frees it at the next turn.
// - While the table is being destroyed, its copies' destructors touch no row.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "objectdb/ChampReference.h"
#include "objectdb/CustomTable.h"
#include "objectdb/FabriqueTransitoires.h"
#include "runtime/RamasseMiettes.h"

class TTableDeTransitoires : public TCustomTable, public ICollectable {
  KY_CLASSE_FABRIQUE(TTableDeTransitoires, TCustomTable, nullptr)
 public:
  // The capacity the manager gives its tables.
  static constexpr int32_t CapaciteParDefaut = 1024;
  // The name of the origin champ.
  static constexpr std::string_view NomChampOrigine = "ArticleOrigine";

  // The table of ClasseArticle's working copies, outside any base (Base is ignored), registered with
  // the collectables service.
  TTableDeTransitoires(const TClasse& ClasseArticle, TBase* Base = nullptr, int32_t Capacite = CapaciteParDefaut);
  // The manager forgets the class (when this is its table); the copies, the collectables and the
  // origin champ go, then the table.
  ~TTableDeTransitoires() override;

  // --- virtual operations of a table -----------------------------------------------------------

  // Each champ without access path copies Source's value, with the reference champs' index upkeep.
  bool CopierValeursArticle(const TCustomTable& Source, int32_t IndiceSource, int32_t IndiceDestination) override;
  // Nothing: a transient table is not copied.
  void Assigner(const TCustomTable& Source, TBase* BaseSource, TBase* BaseDestination) override;
  // The origin of row Indice (-8 and the null reference without origin champ).
  void Reference(int32_t Indice, TypeReferenceArticle& Reference) override;
  // TCustomTable's, then the new row's origin is the null reference.
  bool CreerArticle(int32_t& Indice) override;
  // Deletes the row (see the contract); nothing, False, while the table is being destroyed.
  bool DetruireArticle(int32_t Numero) override;
  // ModifierArticle, then the row's origin becomes Article's origin (a working copy) or Article's
  // own designation.
  bool ModifierArticleTransitoire(TArticle& Article, int32_t Indice) override;
  // Stores Article into the article that row Numero - 1 copies (its table's
  // StockerArticleSansControle); -8, -9.
  bool StockerArticleSansControle(int32_t Numero, TArticle& Article) override;
  // Deletes the stored article Article's row copies (its table's SupprimerIndice), then the row's
  // origin is null. True for a row that copies nothing; -5 when the deletion is refused.
  bool SupprimerArticle(TArticle& Article) override;
  // -8, -9; the others TCustomTable's.
  std::string TexteErreur() const override;
  bool EstTransitoire() const override { return true; }

  // --- working copies --------------------------------------------------------------------------

  // A working copy of article Numero of Table (the factory's ObtenirCopie); the table keeps it.
  TArticle* CreerArticle(TCustomTable* Table, int32_t Numero);
  // A copy handed out loses its origin and goes back to the pool; anything else: nothing.
  void LibererArticle(TArticle* Article);
  // Row Indice's origin := (IndiceOriginal, TableOriginale) (normalised to the null reference); when
  // Copier and the origin is an article, its values are copied into the row. False with -8 without
  // origin champ, with -1 for a row that does not exist.
  bool AttacherOriginal(int32_t IndiceOriginal, TCustomTable* TableOriginale, int32_t Indice, bool Copier);
  // The table of row Indice's origin; null for none.
  TCustomTable* TableOrigine(int32_t Indice) const;
  // The origin's number (index + 1); MaxInt for none (with -8 without origin champ).
  int32_t NumeroOrigine(int32_t Indice);
  // Every row copying (Indice, Table) designates nothing; nothing for a null reference. Indice
  // MaxInt with a table: every row copying an article of that table.
  void OublierOriginal(int32_t Indice, TCustomTable* Table);

  // The transient articles with a row here, whoever owns them: the table tells each of them when it
  // goes (TArticle::OublierTable).
  void InscrireCopie(TArticle* Article) { FCopiesVivantes.insert(Article); }
  void RetirerCopie(TArticle* Article) { FCopiesVivantes.erase(Article); }

  TChampReference* ChampOrigine() const { return FChampOrigine.get(); }
  TFabriqueTransitoires& FabriqueTransitoires() const { return static_cast<TFabriqueTransitoires&>(*Fabrique()); }
  // Made on first use.
  TCustomCollectable& Collectables();

  // --- ICollectable: options and activity are Collectables' ---------------------------------------

  TypeOptionsCollecte GetOptionsCollecte() const override;
  void SetOptionsCollecte(TypeOptionsCollecte Options) override;
  bool GetCollecteActive() const override;
  void SetCollecteActive(bool Valeur) override;
  void AjouterOptions(TypeOptionsCollecte Options) override;
  void RetirerOptions(TypeOptionsCollecte Options) override;
  // A table holding no article goes to the collector of temporary objects; otherwise nothing.
  void Collecter(TypeOptionsCollecte Options, TErreur*& Erreur) override;
  IInterface* QueryInterface(const TypeGUID& Iid) override;

 private:
  std::unique_ptr<TChampReference> FChampOrigine;
  mutable std::unique_ptr<TCustomCollectable> FCollectables;
  bool FEnDestruction = false;
  std::unordered_set<TArticle*> FCopiesVivantes;
};

// The element of the manager's array: an article class and its transient table (not owned by the
// element).
struct TypeTableDeTransitoires {
  const TClasse* Classe = nullptr;
  TTableDeTransitoires* Table = nullptr;
};

// The manager's array, kept sorted by class name (ASCII case ignored; the same class is equal, two
// different classes with equal names give 1) without duplicates. The array never releases an
// element; its destruction takes the elements out one by one from the first and frees each table.
class TArrayOfTableDeTransitoires {
 public:
  TArrayOfTableDeTransitoires() = default;
  ~TArrayOfTableDeTransitoires();
  TArrayOfTableDeTransitoires(const TArrayOfTableDeTransitoires&) = delete;
  TArrayOfTableDeTransitoires& operator=(const TArrayOfTableDeTransitoires&) = delete;

  // False when Classe has an entry already.
  bool Ajouter(const TClasse& Classe, TTableDeTransitoires* Table);
  // Takes the first entry out (the array must not be empty).
  TypeTableDeTransitoires RetirerPremier();
  // True when Classe's entry was found and removed.
  bool Retirer(const TClasse& Classe);
  TTableDeTransitoires* TableDeClasse(const TClasse& Classe) const;
  int32_t Nombre() const { return static_cast<int32_t>(FElements.size()); }
  const TypeTableDeTransitoires& Element(int32_t Position) const { return FElements[static_cast<size_t>(Position)]; }
  // -1, 0 or 1 (see above).
  static int8_t Comparer(const TypeTableDeTransitoires& A, const TypeTableDeTransitoires& B);

 private:
  // The position of Classe's entry, or of its insertion point; Trouve when it is there.
  size_t Position(const TClasse& Classe, bool& Trouve) const;

  std::vector<TypeTableDeTransitoires> FElements;
};

// The manager of transient tables: one table per article class, made on first demand, freed at
// shutdown (the list of finalisable classes) or when collected empty.
class TGestionnaireTablesTransitoires : public TClasseFinalisable {
  KY_CLASSE(TGestionnaireTablesTransitoires, TClasseFinalisable)
 public:
  // The transient table of Classe, made (capacity 1024) on first demand; the first call also makes
  // the array and registers the manager with the finalisable classes.
  static TTableDeTransitoires* ObtenirTableTransitoires(const TClasse& Classe);
  // The table of Classe when there is one; never makes one.
  static TTableDeTransitoires* TableExistante(const TClasse& Classe);
  // Forgets Classe's entry (the table is not freed).
  static void Retirer(const TClasse& Classe);
  // Frees every table (each taken out of the array and of the collector first), then the array.
  static void Finaliser();
};

// Hands the transient tables to the articles (mode 1) and to the stored tables (deletions).
void InitialiserUniteTableDeTransitoires();
void FinaliserUniteTableDeTransitoires();
