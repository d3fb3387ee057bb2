// The access path of a computed champ and the evaluator that a computed champ owns.
//
// A path (TInfosAcces) is the array of its steps in position order; it belongs to the published-
// champ descriptor that declares it (objectdb/ChampPublie.h) and owns its steps' filters. Each step
// names an article class, the number of a champ in that class's tables and a filter:
// - a step whose class is the current article's class (or an ancestor of it) goes forward: it keeps
//   the article that the step's champ designates when that champ is a reference, the article itself
//   otherwise;
// - a step whose class is another class goes backward: it keeps the articles of that class's tables
//   in the base whose step champ designates the current article, table after table, in row order.
// A step's filter decides which articles it keeps (a step without filter keeps every one).
// Duplicates stay. The value of the computed champ is read at the end, in the champ numbered by the
// last step (TCustomChamp::ValeurFinChemin).
//
// The evaluator (TInfosAccesPourChamp) walks the path from one article and subscribes to the champs
// its steps read in every table of each step's class, so that a change of one of them (CopierValeur,
// SupprimerValeur) marks it Invalide and the computed champ drops its cached values. It finds the
// tables of each step in the base at its first evaluation and again whenever the referential's count
// of table registrations of that base changed since (a table of the base freed or created): it never
// walks a freed table and never misses a new one, and such a change marks it Invalide too.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "containers/Associations.h"
#include "objectdb/ItemInfoAcces.h"
#include "runtime/Abonnement.h"

class TBase;
class TListeArticles;
struct TypeReferenceArticle;

// The steps of one path: 32 cells a page, dynamic. The path owns the filters of its steps: it frees
// each distinct one when it goes.
class TInfosAcces : public TArrayOfItemInfoAcces {
  KY_CLASSE(TInfosAcces, TArrayOfItemInfoAcces)
 public:
  TInfosAcces() : TArrayOfItemInfoAcces(32, true, false) {}
  ~TInfosAcces() override;

  // Appends a step; the path takes Filtre (null: the step keeps every article).
  void AjouterEtape(const TClasse& ClasseArticle, int32_t NumeroChamp,
                    std::unique_ptr<TCustomFiltreArticle> Filtre = nullptr);
};

// The evaluator of one computed champ's path; the path is not owned.
class TInfosAccesPourChamp : public TObjetAbonne {
  KY_CLASSE_FABRIQUE(TInfosAccesPourChamp, TObjetAbonne, nullptr)
 public:
  explicit TInfosAccesPourChamp(const TInfosAcces* InfosAcces);
  // Leaves its publishers (the subscriber's part) and frees TablesParEtape.
  ~TInfosAccesPourChamp() override;

  const TInfosAcces* InfosAcces() const { return FInfosAcces; }
  // Some champ on the path changed since the last evaluation, or the tables of the base changed
  // since the steps were prepared. False at creation.
  bool Invalide() const { return FInvalide || EtapesPerimees(); }
  void SetInvalide(bool Valeur) { FInvalide = Valeur; }
  // A number that changes whenever the evaluator becomes Invalide (an event received, the tables of
  // the base changed) and not when an evaluation clears the flag: whoever keeps something derived
  // from the computed values (an index) compares it with the one it saw.
  uint64_t Version() const { return EtapesPerimees() ? FVersion + 1 : FVersion; }
  // The base whose tables the path walks: the base of the first article evaluated; null before.
  TBase* Base() const { return FBase; }
  // Step number -> the list (not owning) of the base's tables of the step's class and its
  // descendants; null before the first evaluation (and for a table without base).
  const TAssociationCardinalObjet* TablesParEtape() const { return FTablesParEtape.get(); }
  // The number of the champ read at the end of the path (the last step's); 0 for an empty path.
  int32_t NumeroChampFin() const;

  // Finds the tables of each step in Base and subscribes to the step's champ in each of them, only
  // to that champ's EvenementModification; the former subscriptions are dropped first.
  void PreparerEtapes();
  // The articles reached from Reference along the path (the steps prepared first when needed), in
  // order, duplicates kept; empty for an empty path or when Reference's table has no base. Clears
  // Invalide. The caller owns the list.
  std::unique_ptr<TListeArticles> Calculer(const TypeReferenceArticle& Reference);

  // Marks the evaluator Invalide; delivery goes on to the other subscribers.
  bool Recevoir(TObjetInterfacable* Emetteur, TypeEventId IdEvenement, TObjetInterfacable* Parametre) override;

 private:
  bool EtapesPerimees() const;

  bool FInvalide = false;
  const TInfosAcces* FInfosAcces;
  TBase* FBase = nullptr;
  std::unique_ptr<TAssociationCardinalObjet> FTablesParEtape;
  // The referential's count of the base's table registrations when the steps were prepared.
  uint64_t FEnregistrementsBase = 0;
  uint64_t FVersion = 0;
};

// The error of the first incorrect step among the access paths of the published champs of
// ClasseArticle (inherited ones first): "L'élément (<step class>, <champ number>) du chemin est
// incorrect"; empty when every step is correct. A step reads the descriptor D of its champ in its
// class: before the last step D must be a reference champ reached from the previous descriptor P (P's
// owner class descends from D's owner class or from D's designated class, or P designates D's owner
// class); at the last step the computed champ C must fit D: D a plain value of C's type kind, D a
// plain value and C an array, or D a reference and C a list of articles.
std::string CheminIncorrect(const TClasse& ClasseArticle);
