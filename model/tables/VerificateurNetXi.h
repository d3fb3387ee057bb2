// The verifier of a table's rows.
//
// A table whose rows can be checked gives itself a verifier: an object of a subclass of
// `TVerificateurNetXi` bound to the table's number, which joins the application's verification
// service while it lives, so that the base's verification runs every table's check without knowing
// the tables. This class walks the table and gathers the rows' errors; each subclass checks one row
// (`VerifierArticle`) and says whether it also repairs. A verifier reports through the error tree
// only and raises nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/Verification.h"

class TVerificateurNetXi : public TCustomVerifiable {
  KY_CLASSE_FABRIQUE(TVerificateurNetXi, TCustomVerifiable, nullptr)
 public:
  // Bound to table NumeroTable; joins the application's verification service.
  explicit TVerificateurNetXi(int32_t NumeroTable);
  // Leaves the service.
  ~TVerificateurNetXi() override;

  int32_t NumeroTable() const { return FNumeroTable; }
  // The errors of the rows gathered by the run in progress or the last one (null: none). Owned by
  // the tree Verifier answered.
  TErreur* ErreurArticles() const { return FErreurArticles; }

  // Takes Options as its own, then checks every row of the table in record-number order, its
  // position saved and put back, until VerifierArticle answers False. The rows' errors become the
  // children of "Erreur Verification Articles : <class>", itself the child of "Erreur vérification
  // Table", which is attached under Erreur (becomes it when null). Nothing when no table is
  // registered or the table has no store; Erreur untouched when no row is in error.
  void Verifier(TypeOptionsVerification Options, TErreur*& Erreur) override;
  // Checks the table's current row: an error for it in Erreur (or null), True to go on with the next
  // row. This class gives no error and stops at the first row.
  virtual bool VerifierArticle(TErreur*& Erreur);

 private:
  bool VerifierLigne(void* Argument);

  int32_t FNumeroTable;
  TErreur* FErreurArticles = nullptr;
};

// A table unit's registration replaces its verifier: the previous one leaves before the new one
// (bound to the new number) joins.
template <class V>
void RemplacerVerificateur(std::unique_ptr<V>& Verificateur, int32_t NumeroTable) {
  Verificateur.reset();
  Verificateur = std::make_unique<V>(NumeroTable);
}
