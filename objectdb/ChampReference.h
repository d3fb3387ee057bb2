// Reference champs: the column of a published champ whose type is an article class.
//
// Each value designates an article (TypeReferenceArticle, objectdb/TypeDBNoyau.h); a new article
// receives the null reference. The champ carries three settings of its published champ: whether the
// null reference is allowed (ReferenceNulle), what the deletion of a designated article does to the
// rows that designate it (RegleSuppressionReference) and whether the rows are kept in a back-reference
// index (IndexReferences, objectdb/Index.h), ordered by their value, so that the rows designating an
// article are found by binary search; without it they are found by scanning the column in row order.
//
// The contract the tables, the transient tables and the deletion rules rely on:
// - Setting a value (AffecterReference, AffecterArticle, EffacerReferencesA, and the tables through
//   AvantModificationValeur / ApresModificationValeur): the row leaves the back-reference index, the
//   value is stored, then the row enters the index again, unless the value has no table while nulls
//   are refused (the value stays, out of the index). AffecterReference stores the null reference for
//   an index of MaxInt or a null table.
// - The champ registers under its designated class in the referential (objectdb/Referentiel.h) at its
//   creation and at a copy, and leaves at its destruction.
// - Finding the designating rows never answers the designated article itself, and the null reference
//   designates nothing: EffacerReferencesA of it changes nothing.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objectdb/ArrayOfReferenceArticle.h"
#include "objectdb/CustomChamp.h"
#include "objectdb/ParametreReferenceArticle.h"

class TArticle;
class TChampPublie;
class TCustomFiltreArticle;
class TIndexReferences;
class TListeArticles;

extern template class _CHAMP_CLASS_<TMethodesReferenceArticle, TParametreReferenceArticle>;

class TChampReference : public _CHAMP_CLASS_<TMethodesReferenceArticle, TParametreReferenceArticle> {
  KY_CLASSE(TChampReference, TCustomChamp)
 public:
  // The champ of Table designating articles of ClasseReferencee (a TArticle descendant), with its
  // rules; registers with the referential; makes IndexReferences when ReferenceIndexee.
  TChampReference(std::string Nom, TCustomTable* Table, const TClasse& ClasseReferencee, int32_t& Capacite,
                  bool ReferenceNulle, TypeRegleSuppressionReference RegleSuppressionReference,
                  bool ReferenceIndexee);
  // The constructor the champ-class registry calls: designating TArticle, nulls allowed,
  // RSR_ValeurParDefaut, indexed.
  TChampReference(std::string Nom, TCustomTable* Table, int32_t& Capacite, int32_t Reserve, bool LibererElements);
  // The zero state of a copy, filled by Assigner.
  TChampReference();
  // Leaves the referential; the index goes.
  ~TChampReference() override;

  // No type name leads to the class: the tables make it for article-typed champs.
  static std::vector<std::string> TypesAcceptes() { return {}; }
  const TClasseChamp& ClasseChamp() const override;
  // The designated class's name.
  std::string NomType() const override;
  bool EstReference() const override { return true; }
  // The template's copy, then the class, both rules and a copy of Source's index (over this champ);
  // registers with the referential.
  void Assigner(const TCustomChamp& Source, TBase* BaseSource, TBase* BaseDestination, TCustomTable* TableSource,
                TCustomTable* TableDestination) override;
  // The row leaves the index for good (whatever Destruction says).
  void AvantModificationValeur(int32_t Indice, bool Destruction) override;
  // True without index or table; False when the value has no table and nulls are refused (the row
  // stays out of the index); otherwise the row is placed in the index at once.
  bool ApresModificationValeur(int32_t Indice) override;
  // The stored value at Indice.
  TypeReferenceArticle Reference(int32_t Indice) const override;
  // A value read back: index upkeep around the store. A row that exists keeps its index place.
  void Reinitialiser(int32_t Indice) override;
  // A new article's null reference, without index upkeep (the row was not indexed).
  void InitialiserPourNouvelArticle(int32_t Indice) override;

  // Sets the value at Indice to (IndiceArticle, Table), normalised to the null reference.
  void AffecterReference(int32_t IndiceArticle, TCustomTable* Table, int32_t Indice);
  // Sets the value at Indice to Article's designation (index, table); the null reference for null.
  void AffecterArticle(const TArticle* Article, int32_t Indice);
  // The null rule: under RSR_ValeurParDefaut, nulls allowed or Valeur's table has a default article of
  // ClasseReferencee; under the other rules, nulls allowed or Valeur has a table.
  bool ReferenceAcceptee(const TypeReferenceArticle& Valeur) const;
  // Sets every row designating Valeur to the null reference; True when a row changed. Nothing, False,
  // for a null Valeur.
  bool EffacerReferencesA(const TypeReferenceArticle& Valeur);
  // The rows designating Valeur that Filtre accepts (every one for a null Filtre), as references to
  // this champ's table: in row order (through the index, equal values are in row order too). The
  // caller owns the list.
  std::unique_ptr<TListeArticles> ListeReferencants(const TypeReferenceArticle& Valeur, TCustomFiltreArticle* Filtre);
  // The first row holding Valeur: through the index, its first position; without, the next row of a
  // scan in row order after the row found last (from the first row after a miss). MaxInt for none.
  int32_t ChercherLigne(const TypeReferenceArticle& Valeur);

  TIndexReferences* IndexReferences() const { return FIndexReferences.get(); }
  const TClasse& ClasseReferencee() const { return *FClasseReferencee; }
  bool ReferenceNulle() const { return FReferenceNulle; }
  TypeRegleSuppressionReference RegleSuppressionReference() const { return FRegleSuppressionReference; }

 private:
  // The rows holding Valeur, in row order, by scanning the column.
  std::vector<int32_t> LignesParParcours(const TypeReferenceArticle& Valeur) const;
  int32_t ParcourirDepuis(const TypeReferenceArticle& Valeur, int32_t Depuis) const;

  std::unique_ptr<TIndexReferences> FIndexReferences;
  const TClasse* FClasseReferencee;
  bool FReferenceNulle = true;
  TypeRegleSuppressionReference FRegleSuppressionReference = RSR_ValeurParDefaut;
  bool FEnregistre = false;
  // The row the scan found last (MaxInt: none).
  int32_t FDerniereLigne = MaxInt;
};

// Makes the reference champ of a published champ of an article class, with its three settings.
std::unique_ptr<TCustomChamp> CreerChampReference(std::string Nom, TCustomTable* Table, int32_t& Capacite,
                                                  const TChampPublie& Publie);

// Announces the unit, registers TChampReference (no type name) and hands CreerChampReference to the
// tables.
void InitialiserUniteChampReference();
void FinaliserUniteChampReference();
