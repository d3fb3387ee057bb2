// Indexes: the articles of one table in the order of a key.
//
// A key is made of one or more champs of the table (key parts), each ascending or descending, each
// compared with its own compare mode. Two rows compare part by part, the first difference deciding;
// rows with equal keys are in ascending article index, so an index without key part ("Index0")
// lists the table in row order.
//
// The upkeep is lazy: a row whose key may have changed joins a waiting set (ArticlesATrier) and is
// placed in the sorted list (ArticlesTries) only at the next read (every read sorts first). An index
// with a uniqueness rule places each row at once instead, so that a duplicate is seen at once and
// refused. The sort of a large waiting set (a load) merges it into the list in one pass, a few rows
// are placed by binary insertion: the order is the same. An index with a rule places row by row and
// stops at the first refusal, the rows after it staying to wait for the next read.
//
// Invariant: every existing row of the table is in exactly one of the two lists.
//
// TIndexReferences is the back-reference index of a reference champ: one ascending key part on the
// champ, made empty; the reference champs keep it.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "containers/Array.h"
#include "objectdb/EcritureXML.h"
#include "objectdb/ParametreAssignationChamp.h"
#include "objectdb/TableauIndices.h"
#include "objectdb/TypeDBNoyau.h"
#include "runtime/Tracable.h"

class TArticle;
class TBase;
class TCustomChamp;
class TCustomTable;
class TCustomFiltreArticle;
class TListeArticles;

// A key part as a caller describes it: the champ number, descending or not, the compare mode.
struct TypeDescriptionPartieCle {
  int32_t NumeroChamp = 0;
  bool Decroissant = false;
  int32_t Mode = 0;
};

// A key part of an index: the champ itself, its number, its direction and its compare mode (the
// champ's compare receives it as its first parameter; the second is always 0).
struct TypePartieCle {
  TCustomChamp* Champ = nullptr;
  int32_t NumeroChamp = 0;
  bool Decroissant = false;
  int32_t Mode = 0;
  // For a computed champ, the version of its evaluator (objectdb/InfosAcces.h) the last sort saw.
  uint64_t VersionCalcul = 0;
};

// What the copy of a list of indexes hands to each index: the two bases and the two tables.
class TParametreAssignationIndex : public TParametreAssignationChamp {
  KY_CLASSE_FABRIQUE(TParametreAssignationIndex, TParametreAssignationChamp, nullptr)
 public:
  using TParametreAssignationChamp::TParametreAssignationChamp;
};

class TIndex : public TCustomTracable, public virtual IEcritureXML {
  KY_CLASSE(TIndex, TCustomTracable)
 public:
  // The step of both lists.
  static constexpr int32_t TaillePageListes = 512;

  // The zero state of a copy (filled by Assigner): no table, no key part.
  TIndex();
  // An index of Table over the key parts, in order. Every existing row joins the waiting set; an
  // index with a rule sorts at once. A champ number that Table does not have throws
  // std::out_of_range.
  TIndex(std::string Nom, TCustomTable* Table, std::span<const TypeDescriptionPartieCle> PartiesCle,
         TypeRegleUniciteIndex RegleUnicite);
  // The same with the key parts as a flat list, three numbers per part (champ number, descending
  // flag, mode); a count that is not a multiple of 3 throws std::invalid_argument.
  TIndex(std::string Nom, TCustomTable* Table, std::span<const int32_t> PartiesCle, TypeRegleUniciteIndex RegleUnicite);
  // Etat EI_Detruite, then the key parts and both lists go.
  ~TIndex() override;

  // Appends a key part over Table's champ NumeroChamp (std::out_of_range when there is none).
  void AjouterPartieCle(int32_t NumeroChamp, bool Decroissant, int32_t Mode);

  // Places the waiting rows (first, when a key champ is computed and its path is invalid, every row
  // goes back to waiting). False at the first refusal, the rows after it still waiting.
  bool Trier();
  // Looks up the key of Article (its values in its own table at its own row): 0 with the position of
  // its own row or of the leftmost row holding that key (Doublon when that row is another article),
  // 1 with the insertion point when no row holds it, 2 with MaxInt when that point is past the end.
  // Article's PositionDansIndex receives the position; when it already names the article's own row
  // with the same key, the answer is 0 there without a search.
  uint8_t ChercherArticle(TArticle& Article, int32_t& Position, bool& Doublon);
  // Whether Article's key, for the changed champs, is already another article's: never without a
  // rule or when no changed champ is a key champ; under ruiCleUniqueSiNonNulle a key of default
  // values is no duplicate.
  bool ChercherDoublon(TArticle& Article, const TypeEnsembleOctets& ChampsModifies);
  // Indexes row Indice (see the header). False when the rule refuses it.
  bool Inserer(int32_t Indice, const TypeEnsembleOctets& ChampsModifies, bool Nouveau, bool Force);
  // Takes row Indice out when a key champ changed or Destruction; unless Destruction it waits again.
  void Retirer(int32_t Indice, const TypeEnsembleOctets& ChampsModifies, bool Destruction);
  // Sorts, then a new list of references to every row in key order, whose page size is the count
  // (at least 1); the caller owns it.
  std::unique_ptr<TListeArticles> ListeArticles();
  // Sorts, then the position (from 1) of row Indice; count + 1 when it is not in the sorted list.
  int32_t PositionDe(int32_t Indice);
  // Sorts, then the row at Position (from 1); MaxInt for a position outside the sorted list.
  int32_t IndiceALaPosition(int32_t Position);
  // Back-reference indexes (one key part, a reference champ). Sorts, then the binary search of
  // Reference among the rows' values in the order of references: Trouve with the leftmost position
  // (from 1) holding it, and 0; else 1 with the insertion point, or 2 with MaxInt past the end.
  uint8_t ChercherReference(const TypeReferenceArticle& Reference, int32_t& Position, bool& Trouve);
  // The rows holding Reference, from the leftmost, that Filtre accepts (its current reference set to
  // each row in turn, with the key champ): a new list the caller owns, in row order. The filter may
  // change the rows' values (the deletion cascade resets them): the rows are gathered first.
  std::unique_ptr<TListeArticles> ListeReferencants(const TypeReferenceArticle& Reference,
                                                    TCustomFiltreArticle& Filtre);
  // Copies Source's name, state, rule, key (each champ taken by number in TableDestination) and
  // lists; Table := TableDestination. The bases and TableSource are not used.
  virtual void Assigner(const TIndex& Source, TBase* BaseSource, TBase* BaseDestination, TCustomTable* TableSource,
                        TCustomTable* TableDestination);

  // "Nom", "Etat", "Table de classe", "RegleUnicite", "NombreChamps", "ChampsConcernes",
  // "Nombre articles triés", "Nombre articles à trier".
  std::string TracerProprietes(TCustomTraceur* Traceur) const override;
  // The traces of ArticlesTries, then of ArticlesATrier.
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override;
  // MX_Schema only: an element "index" with "nom" and "unicite" ("sans", "unique", "saufzero") holding,
  // per key part, its champ's element with "sens" ("croissant", "decroissant") and "mode" (decimal).
  // Other modes write nothing and answer a null Element. Defined with the export (objectdb/ExportXML.cpp).
  void EcrireXML(pugi::xml_node Noeud, uint8_t Mode, pugi::xml_node& Element) override;

  const std::string& Nom() const { return FNom; }
  TCustomTable* Table() const { return FTable; }
  TypeEtatInstance Etat() const { return FEtat; }
  void SetEtat(TypeEtatInstance Etat) { FEtat = Etat; }
  TypeRegleUniciteIndex RegleUnicite() const { return FRegleUnicite; }
  const TypeEnsembleOctets& ChampsConcernes() const { return FChampsConcernes; }
  int32_t NombreChamps() const { return FNombreChamps; }
  const std::vector<TypePartieCle>& PartiesCle() const { return FPartiesCle; }
  const TTableauIndices& ArticlesTries() const { return *FArticlesTries; }
  const TTableauIndices& ArticlesATrier() const { return *FArticlesATrier; }

 protected:
  // An index over one ascending key part on Champ (mode 0), both lists empty: the back-reference
  // index of a reference champ.
  explicit TIndex(TCustomChamp& Champ);

 private:
  void Initialiser(std::string Nom, TCustomTable* Table, TypeRegleUniciteIndex RegleUnicite);
  void Peupler();
  // The key of row A against row B: -1, 0 or 1 (article indices not compared).
  int8_t ComparerCles(uint32_t A, uint32_t B) const;
  // The key of the article at (TableArticle, IndiceArticle) against row D.
  int8_t ComparerCleArticle(const TCustomTable& TableArticle, int32_t IndiceArticle, uint32_t D) const;
  // (key, article index) order.
  bool Avant(uint32_t A, uint32_t B) const;
  // The binary search of the key of (TableCle, IndiceCle) in the sorted list: the position of row
  // Propre when it holds that key (Trouve); else the insertion point, in row order among equal keys
  // (OrdreParIndice) or before them; Egal when a row with an equal key was met.
  int32_t Bissection(const TCustomTable& TableCle, int32_t IndiceCle, uint32_t Propre, bool OrdreParIndice,
                     bool& Trouve, bool& Egal) const;
  // The placement search of row Indice: Bissection over its own key and row.
  int32_t ChercherPositionIndice(uint32_t Indice, bool& Trouve, bool& Egal) const;
  // Every key champ of the row at (TableArticle, IndiceArticle) holds its default value.
  bool CleParDefaut(const TCustomTable& TableArticle, int32_t IndiceArticle) const;
  bool Concerne(const TypeEnsembleOctets& ChampsModifies) const { return (ChampsModifies & FChampsConcernes).any(); }
  void Fusionner();

  std::string FNom;
  TCustomTable* FTable = nullptr;
  TypeEtatInstance FEtat = EI_Valide;
  TypeRegleUniciteIndex FRegleUnicite = ruiSansRegle;
  TypeEnsembleOctets FChampsConcernes;
  int32_t FNombreChamps = 0;
  std::vector<TypePartieCle> FPartiesCle;
  std::unique_ptr<TTableauIndices> FArticlesTries;
  std::unique_ptr<TTableauIndices> FArticlesATrier;
};

// The back-reference index of a reference champ; no operation of its own.
class TIndexReferences : public TIndex {
  KY_CLASSE(TIndexReferences, TIndex)
 public:
  TIndexReferences() = default;
  explicit TIndexReferences(TCustomChamp& Champ) : TIndex(Champ) {}
};

// The back-reference index of Champ (over Champ's table).
std::unique_ptr<TIndexReferences> CreerPourChampReference(TCustomChamp& Champ);

// Arrays of indexes, never owning them: ordered by name, ASCII case ignored; nothing traced or saved.
// The copy of an element is a new index of the same class, Assigner'd with the four references of
// the TParametreAssignationIndex given as the copy's parameter (null without one).
class TMethodesIndex : public _DATA_CLASS_METHODS_<TMethodesIndex, TIndex*> {
 public:
  static constexpr std::string_view NomType = "TIndex";
  static int8_t Comparer(const TIndex* A, const TIndex* B, TypeParametreComparaison, int32_t);
  static void Copier(TIndex* const& Valeur, TIndex*& Copie, TObjetInterfacable* ParametreAssignation);
  static std::string Tracer(const TIndex*, bool, TCustomTraceur*) { return {}; }
  static void Ecrire(const TIndex*, IFormatter&, const TClasse*) {}
  static TIndex* Lire(IFormatter&, const TClasse*) { return nullptr; }
};

extern template class _CUSTOM_ARRAY_CLASS_<TMethodesIndex>;
extern template class _ARRAY_CLASS_<TMethodesIndex>;

class TArrayOfIndex : public _ARRAY_CLASS_<TMethodesIndex> {
  KY_CLASSE(TArrayOfIndex, TCustomArray)
 public:
  using _ARRAY_CLASS_::_ARRAY_CLASS_;
};
