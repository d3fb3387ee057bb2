/*
 * Implements the actions that a list walk applies to each article: collecting, checking,
 * describing, testing and deleting. Most work on the working copy and skip an article that has
 * none. Only the deletion test and the deletion itself can stop the walk, by answering 1.
 */
#include "objectdb/TraiterArticle.h"

#include "objectdb/Article.h"
#include "objectdb/CustomTable.h"
#include "objectdb/ListeArticles.h"
#include "runtime/Arbres.h"

uint8_t TCustomTraiterArticle::Traiter(TListeArticles&) { return 0; }

// --- TListerArticleSupprimable --------------------------------------------------------------------

TListerArticleSupprimable::TListerArticleSupprimable() : FListe(std::make_unique<TListeArticles>()) {}

TListerArticleSupprimable::~TListerArticleSupprimable() = default;

uint8_t TListerArticleSupprimable::Traiter(TListeArticles&) {
  TArticle* Copie = Article();
  if (!Copie) return 0;
  // The error serves only as a yes or no answer here, and is freed because the test hands its
  // ownership to the caller.
  if (TErreur* Erreur = Copie->TesterSuppression())
    delete Erreur;
  else
    FListe->AjouterArticle(Copie);
  return 0;
}

// --- TVerifierArticle -----------------------------------------------------------------------------

uint8_t TVerifierArticle::Traiter(TListeArticles&) {
  TErreur* Erreur = Reference().Table->VerifierReferences(Reference().IndiceArticle);
  if (TArticle* Copie = Article()) Copie->Verifier(FOptions, Erreur);
  if (!Erreur) return 0;
  // The parent is made only once there is something to put under it, so a walk without problems
  // leaves FErreur as it was handed in. Later errors become further children of the same parent.
  if (!FErreur) FErreur = new TErreur("Erreur Verification Articles");
  FErreur->AjouterEnfant(Erreur);
  return 0;
}

// --- TTracerArticle -------------------------------------------------------------------------------

uint8_t TTracerArticle::Traiter(TListeArticles&) {
  TArticle* Copie = Article();
  if (!Copie) return 0;
  if (FEnDescription) {
    // The separator goes before each description except the first, so the text does not end with a
    // line break.
    if (!FTexte.empty()) FTexte += "\r\n";
    FTexte += Copie->Decrire();
  } else {
    FTexte += Copie->Tracer(FComplet, FTraceur);
  }
  return 0;
}

// --- TTesterSuppressionImpossible -----------------------------------------------------------------

TTesterSuppressionImpossible::~TTesterSuppressionImpossible() { delete FErreur; }

uint8_t TTesterSuppressionImpossible::Traiter(TListeArticles&) {
  TArticle* Copie = Article();
  if (!Copie) return 0;
  // Frees an error left from an earlier call before the pointer is overwritten; deleting null does
  // nothing.
  delete FErreur;
  FErreur = Copie->TesterSuppression();
  return FErreur ? 1 : 0;
}

TErreur* TTesterSuppressionImpossible::ExtraireErreur() {
  TErreur* Erreur = FErreur;
  // Clearing the pointer passes ownership on; the destructor would otherwise free the error a
  // second time.
  FErreur = nullptr;
  return Erreur;
}

// --- TTraiterDestruction --------------------------------------------------------------------------

uint8_t TTraiterDestruction::Traiter(TListeArticles&) {
  TCustomTable* Table = Reference().Table;
  // The reference holds an index from 0 while SupprimerIndice takes a number from 1: index 4 is
  // deleted as 5. A null table counts as a failure and stops the walk.
  return Table && Table->SupprimerIndice(Reference().IndiceArticle + 1) ? 0 : 1;
}
