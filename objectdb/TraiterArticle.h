// Treatments: what a walk over an article list (TListeArticles::Traiter) does with each article.
//
// The walk sets the treatment's current reference (TArticleEtReference) and its position in the
// list (IndiceDansListe), then calls Traiter: 0 lets the walk go on, any other value stops it and is
// what the walk answers. The article a treatment works on is the working copy of its current
// reference (Article()); a treatment may delete the article it is given, and the walk then drops
// it from the list. Treatments are owned by their creator (made on the stack or held by a
// unique_ptr), like the lists they walk.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "objectdb/ArticleEtReference.h"
#include "runtime/Verification.h"

class TCustomTraceur;
class TErreur;
class TListeArticles;

class TCustomTraiterArticle : public TArticleEtReference {
  KY_CLASSE_FABRIQUE(TCustomTraiterArticle, TArticleEtReference, nullptr)
 public:
  explicit TCustomTraiterArticle(bool AvecRamasseMiettes = false) : TArticleEtReference(AvecRamasseMiettes) {}

  // The current article of Liste: 0 goes on, anything else stops the walk. 0 here.
  virtual uint8_t Traiter(TListeArticles& Liste);

  int32_t IndiceDansListe() const { return FIndiceDansListe; }
  void SetIndiceDansListe(int32_t Indice) { FIndiceDansListe = Indice; }

 private:
  int32_t FIndiceDansListe = 0;
};

// Collects the articles whose deletion test (TArticle::TesterSuppression) answers no error.
class TListerArticleSupprimable : public TCustomTraiterArticle {
  KY_CLASSE_FABRIQUE(TListerArticleSupprimable, TCustomTraiterArticle, nullptr)
 public:
  TListerArticleSupprimable();
  ~TListerArticleSupprimable() override;
  uint8_t Traiter(TListeArticles& Liste) override;
  const TListeArticles& Liste() const { return *FListe; }

 private:
  std::unique_ptr<TListeArticles> FListe;
};

// Gathers the integrity errors of the reference champs (the table's VerifierReferences) and the
// article's own check (TArticle::Verifier) under one error "Erreur Verification Articles", made on
// the first problem unless one was handed in.
class TVerifierArticle : public TCustomTraiterArticle {
  KY_CLASSE_FABRIQUE(TVerifierArticle, TCustomTraiterArticle, nullptr)
 public:
  explicit TVerifierArticle(TypeOptionsVerification Options = {}, TErreur* Erreur = nullptr)
      : FOptions(Options), FErreur(Erreur) {}
  uint8_t Traiter(TListeArticles& Liste) override;
  // The gathered error (the one handed in, or the one made); the caller owns it.
  TErreur* Erreur() const { return FErreur; }

 private:
  TypeOptionsVerification FOptions;
  TErreur* FErreur;
};

// Appends each article's text to Texte: its description (Decrire), one per line separated by CR LF,
// in description mode; otherwise its trace (Tracer(Complet, Traceur)).
class TTracerArticle : public TCustomTraiterArticle {
  KY_CLASSE_FABRIQUE(TTracerArticle, TCustomTraiterArticle, nullptr)
 public:
  explicit TTracerArticle(TCustomTraceur* Traceur = nullptr, bool Complet = false, bool EnDescription = false)
      : FTraceur(Traceur), FComplet(Complet), FEnDescription(EnDescription) {}
  uint8_t Traiter(TListeArticles& Liste) override;
  const std::string& Texte() const { return FTexte; }

 private:
  TCustomTraceur* FTraceur;
  bool FComplet;
  bool FEnDescription;
  std::string FTexte;
};

// Stops at the first article whose deletion test answers an error (1), keeping that error.
class TTesterSuppressionImpossible : public TCustomTraiterArticle {
  KY_CLASSE_FABRIQUE(TTesterSuppressionImpossible, TCustomTraiterArticle, nullptr)
 public:
  TTesterSuppressionImpossible() = default;
  // Frees an error not taken.
  ~TTesterSuppressionImpossible() override;
  uint8_t Traiter(TListeArticles& Liste) override;
  const TErreur* Erreur() const { return FErreur; }
  // The error found (null when none); the caller owns it.
  TErreur* ExtraireErreur();

 private:
  TErreur* FErreur = nullptr;
};

// Deletes each article through its table (SupprimerIndice, with the deletion rules); 1 when a
// deletion fails.
class TTraiterDestruction : public TCustomTraiterArticle {
  KY_CLASSE_FABRIQUE(TTraiterDestruction, TCustomTraiterArticle, nullptr)
 public:
  TTraiterDestruction() = default;
  uint8_t Traiter(TListeArticles& Liste) override;
};
