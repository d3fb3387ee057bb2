#include "model/tables/VerificateurNetXi.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/Arbres.h"
#include "tests/model/TablesEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_verificateur_net_xi {

using namespace essai_tables;

namespace {

// Checks rows through table 0 of the test tables: a row whose key is in Fautives is in error; the
// walk goes on after each row while Continuer, and the keys visited are noted.
class TVerificateurEssai : public TVerificateurNetXi {
  KY_CLASSE_FABRIQUE(TVerificateurEssai, TVerificateurNetXi, nullptr)
 public:
  using TVerificateurNetXi::TVerificateurNetXi;
  bool VerifierArticle(TErreur*& Erreur) override {
    const int32_t Cle = GTables[0].Cle();
    Visites.push_back(Cle);
    if (std::find(Fautives.begin(), Fautives.end(), Cle) != Fautives.end()) {
      Erreur = new TErreur("ligne " + std::to_string(Cle));
      return Continuer;
    }
    return Continuer || TVerificateurNetXi::VerifierArticle(Erreur);  // the base class: stop, no error
  }
  std::vector<int32_t> Fautives;
  bool Continuer = true;
  std::vector<int32_t> Visites;
};

std::vector<std::string> Messages(const TArbre* Noeud) {
  std::vector<std::string> R;
  for (int32_t i = 0; i < Noeud->NombreEnfants(); ++i) R.push_back(static_cast<TErreur*>(Noeud->Enfant(i))->Message());
  return R;
}

class TEssaiVerificateur : public TEssaiTables {
 protected:
  // Table 0 with rows of keys 1 to 4, positioned on key 3.
  int32_t Remplir() {
    const int32_t n = Inscrire<0>(".CIV");
    for (int32_t Cle = 1; Cle <= 4; ++Cle) {
      GTables[0].Remplir(Cle, 0, static_cast<uint32_t>(Cle) * TailleDisque);
      EXPECT_TRUE(XiInserer(GTables[0].Table));
    }
    XiAllerA(GTables[0].Table, 3);
    return n;
  }
};

}  // namespace

TEST_F(TEssaiVerificateur, LesErreursDesLignesSontRassembleesSousUneErreurDeTable) {
  struct Cas {
    const char* Nom;
    bool Continuer;
    std::vector<int32_t> Fautives;
    std::vector<int32_t> Visites;
    std::vector<std::string> ErreursLignes;  // empty: no error at all
  };
  const Cas Tous[] = {
      {"la classe de base s'arrete a la premiere ligne", false, {}, {1}, {}},
      {"sans erreur, toutes les lignes", true, {}, {1, 2, 3, 4}, {}},
      {"deux lignes en erreur", true, {2, 4}, {1, 2, 3, 4}, {"ligne 2", "ligne 4"}},
      {"arret apres une ligne en erreur", false, {1}, {1}, {"ligne 1"}},
  };
  for (const Cas& C : Tous) {
    SCOPED_TRACE(C.Nom);
    Oublier();
    TVerificateurEssai V(Remplir());
    V.Continuer = C.Continuer;
    V.Fautives = C.Fautives;
    TErreur* Erreur = nullptr;
    V.Verifier({OV_Globale, OV_AvecCorrection}, Erreur);
    EXPECT_EQ(V.Visites, C.Visites);
    EXPECT_EQ(XiNumeroCourant(GTables[0].Table), 3u);  // the position is put back
    EXPECT_EQ(V.GetOptionsVerification(), (TypeOptionsVerification{OV_Globale, OV_AvecCorrection}));
    if (C.ErreursLignes.empty()) {
      EXPECT_EQ(Erreur, nullptr);
      continue;
    }
    ASSERT_NE(Erreur, nullptr);
    EXPECT_EQ(Erreur->Message(), "Erreur v\xE9rification Table");
    EXPECT_EQ(Messages(Erreur), std::vector<std::string>{"Erreur Verification Articles : TVerificateurEssai"});
    EXPECT_EQ(Messages(Erreur->Enfant(0)), C.ErreursLignes);
    EXPECT_EQ(V.ErreurArticles(), Erreur->Enfant(0));
    delete Erreur;
  }
}

// An error the caller already holds keeps what it had and gains the table's error as a child.
TEST_F(TEssaiVerificateur, UneErreurDonneeRecoitLErreurDeTableSousElle) {
  TVerificateurEssai V(Remplir());
  V.Fautives = {3};
  auto* Donnee = new TErreur("verification de la base");
  TErreur* Erreur = Donnee;
  V.Verifier({OV_Globale}, Erreur);
  EXPECT_EQ(Erreur, Donnee);
  EXPECT_EQ(Messages(Erreur), std::vector<std::string>{"Erreur v\xE9rification Table"});
  delete Erreur;

  // With no row in error, the caller's error is left as it was.
  V.Fautives.clear();
  TErreur* Vide = nullptr;
  V.Verifier({OV_Globale}, Vide);
  EXPECT_EQ(Vide, nullptr);
}

TEST_F(TEssaiVerificateur, UnVerificateurLibereQuitteLeServiceEtUnRemplacantPrendSaPlace) {
  const int32_t n = Remplir();
  TServiceVerifiables* Service = TServiceVerifiablesApplication::Service();
  const size_t Avant = Service->Interfaces().size();
  std::unique_ptr<TVerificateurEssai> V;
  RemplacerVerificateur(V, n);
  EXPECT_EQ(Service->Interfaces().size(), Avant + 1);
  RemplacerVerificateur(V, n + 1);
  EXPECT_EQ(V->NumeroTable(), n + 1);
  EXPECT_EQ(Service->Interfaces().size(), Avant + 1);  // the first one left
  const std::vector<IInterface*>& Inscrits = Service->Interfaces();
  IInterface* Lui = static_cast<IVerifiable*>(V.get());
  EXPECT_NE(std::find(Inscrits.begin(), Inscrits.end(), Lui), Inscrits.end());
  V.reset();
  EXPECT_EQ(Service->Interfaces().size(), Avant);

  // With no table registered, nothing is visited.
  TVerificateurEssai Seul(n);
  LibererTablesInscrites();
  TErreur* Erreur = nullptr;
  Seul.Verifier({OV_Globale}, Erreur);
  EXPECT_TRUE(Seul.Visites.empty());
}

}  // namespace essai_verificateur_net_xi
