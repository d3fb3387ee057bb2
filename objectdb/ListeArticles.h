// Article lists: the answers of the object database that designate several articles.
//
// A list is a plain array of references (objectdb/ArrayOfReferenceArticle.h), 32 per page and
// dynamic unless stated, that never owns the articles it designates. A list made temporary is held
// by the collector of temporary objects (runtime/RamasseMiettes.h), which frees it at the next turn
// of the message loop unless it leaves the collector first; freeing it takes it out of the collector.
// The lists the object database answers are handed to the caller, who owns them (a unique_ptr, so
// none is ever forgotten): they are made without the collector.
//
// A list is walked by a treatment (objectdb/TraiterArticle.h, Traiter): the walk drops the
// references to articles that are gone, including the one the treatment itself deleted.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objectdb/ArrayOfReferenceArticle.h"
#include "runtime/Arbres.h"

class TArticle;
class TCustomTraiterArticle;

class TListeArticles : public TArrayOfReferenceArticle, public ITemporaire {
  KY_CLASSE(TListeArticles, TArrayOfReferenceArticle)
 public:
  // An empty list, Etat EI_Valide; handed to the collector when Temporaire.
  explicit TListeArticles(bool Temporaire = false, int32_t ElementsParPage = ElementsParPageParDefaut,
                          bool Dynamique = true);
  // Leaves the collector, Etat EI_Detruite.
  ~TListeArticles() override;

  // A new list (32 per page, dynamic) holding Source's references from the first; the caller owns it.
  static std::unique_ptr<TListeArticles> CreerCopie(const TListeArticles& Source, bool Temporaire);
  // The list becomes Source's references from position Depuis (from 0) on, in order; empty when
  // Depuis is at or beyond Source's count. A negative Depuis counts as 0.
  void CopierDepuis(const TListeArticles& Source, int32_t Depuis);
  // Appends the reference of Article (GetReference) when it is a valid article; nothing otherwise.
  void AjouterArticle(const TArticle* Article);

  // Walks the list from position Depuis (from 0): an element designating an existing article of a
  // stored table (TTable) becomes Traitement's current reference and position and is treated; an
  // element whose article is gone (before or after its treatment), or that designates no stored
  // table, is removed and the next one takes its position. Answers the first treatment's answer that
  // is not 0, else 0.
  uint8_t Traiter(TCustomTraiterArticle& Traitement, int32_t Depuis = 0);

  TypeEtatInstance Etat() const { return FEtat; }

  void EnregistrerTemporaire() override;
  void DesenregistrerTemporaire() override;
  bool EstTemporaire() const override;

 private:
  TypeEtatInstance FEtat = EI_Valide;
};

void InitialiserUniteListeArticles();
