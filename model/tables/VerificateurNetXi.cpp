/*
 * Checks a table by walking its rows and hanging the errors found on the caller's error tree. The
 * object stays in the verification service from construction to destruction; Verifier gives
 * VerifierLigne to the Xi walk, which passes each row to the virtual VerifierArticle and gathers
 * the errors in FErreurArticles.
 */
#include "model/tables/VerificateurNetXi.h"

#include <string>

#include "model/tables/FichiersTables.h"
#include "runtime/Arbres.h"
#include "runtime/Xi.h"

TVerificateurNetXi::TVerificateurNetXi(int32_t NumeroTable) : TCustomVerifiable(false), FNumeroTable(NumeroTable) {
  TServiceVerifiablesApplication::Enregistrer(static_cast<IVerifiable*>(this));
}

TVerificateurNetXi::~TVerificateurNetXi() {
  TServiceVerifiablesApplication::Desenregistrer(static_cast<IVerifiable*>(this));
}

void TVerificateurNetXi::Verifier(TypeOptionsVerification Options, TErreur*& Erreur) {
  SetOptionsVerification(Options);
  // Dropped without deleting: the previous run's errors belong to the tree that received them.
  FErreurArticles = nullptr;
  if (NombreTablesInscrites == 0) return;
  const DescripteurFichierTable* D = DescripteurTable(FNumeroTable);
  void* Table = D && D->Table ? *D->Table : nullptr;
  if (!Table) return;
  XiParcourirMethode(Table, 0, MethodeXi<&TVerificateurNetXi::VerifierLigne>(*this), nullptr, {}, nullptr, true);
  if (!FErreurArticles) return;
  auto* Erreurs = new TErreur("Erreur v\xE9rification Table");
  Erreurs->AjouterEnfant(FErreurArticles);
  if (Erreur)
    Erreur->AjouterEnfant(Erreurs);
  else
    Erreur = Erreurs;
}

bool TVerificateurNetXi::VerifierArticle(TErreur*& Erreur) {
  Erreur = nullptr;
  return false;
}

bool TVerificateurNetXi::VerifierLigne(void*) {
  TErreur* Erreur = nullptr;
  const bool Suite = VerifierArticle(Erreur);
  if (Erreur) {
    // Created at the first row in error, so null after the walk means there is nothing to attach.
    if (!FErreurArticles) FErreurArticles = new TErreur("Erreur Verification Articles : " + std::string(NomClasse()));
    FErreurArticles->AjouterEnfant(Erreur);
  }
  return !Suite;  // an action answering True stops the walk
}
