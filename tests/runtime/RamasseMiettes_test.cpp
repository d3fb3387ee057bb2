#include "runtime/RamasseMiettes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Arbres.h"
#include "runtime/Visiteurs.h"
#include "tests/runtime/EssaiServices.h"

namespace {

using Journal = std::vector<std::string>;

// A temporary object that writes its name into a journal when freed and may register another
// temporary object from its destructor.
class TTemoin : public TObjetTemporaire {
 public:
  TTemoin(std::string Nom, Journal& J, bool AvecRamasseMiettes = true)
      : TObjetTemporaire(AvecRamasseMiettes), FNom(std::move(Nom)), FJournal(J) {}
  ~TTemoin() override {
    FJournal.push_back(FNom);
    if (!Heritier.empty()) new TTemoin(Heritier, FJournal);
  }
  std::string Heritier;

 private:
  std::string FNom;
  Journal& FJournal;
};

class TErreurTemoin : public TErreur {
 public:
  TErreurTemoin(std::string Message, Journal& J) : TErreur(Message), FJournal(J) {}
  ~TErreurTemoin() override { FJournal.push_back(Message()); }

 private:
  Journal& FJournal;
};

// One turn of the message loop, as far as the collector is concerned.
void Tour() {
  TServicesApplication::ExecuterTousServices();
}

class RamasseMiettes : public TEssaiSansServices {};

TEST_F(RamasseMiettes, LibereAuTourSuivantDansLOrdreDEnregistrement) {
  Journal J;
  auto* A = new TTemoin("A", J);
  auto* B = new TTemoin("B", J);
  new TTemoin("C", J);
  auto* Libere = new TTemoin("libere par son createur", J);
  TTemoin Pile("sur la pile", J);
  TTemoin Garde("jamais enregistre", J, false);
  ASSERT_NE(TRamasseMiettes::LireService(), nullptr);
  EXPECT_EQ(TRamasseMiettes::LireService()->GetNom(), "TRamasseMiettes");
  EXPECT_EQ(TRamasseMiettes::LireService()->GetPriorite(), 1);
  EXPECT_EQ(TRamasseMiettes::PositionDe(B), 1);
  EXPECT_EQ(TRamasseMiettes::PositionDe(&Garde), -1);
  delete Libere;
  EXPECT_EQ(TRamasseMiettes::PositionDe(&Pile), 3);
  EXPECT_TRUE(TRamasseMiettes::Desenregistrer(&Pile));
  // Registered by a destructor during the collection: freed in the same step.
  A->Heritier = "D";
  J.clear();
  Tour();
  EXPECT_EQ(J, (Journal{"A", "B", "C", "D"}));
  EXPECT_EQ(TRamasseMiettes::LireService()->Nombre(), 0);
  J.clear();
  Tour();
  EXPECT_TRUE(J.empty());
}

TEST_F(RamasseMiettes, UneErreurAttacheeSurvitAuTour) {
  Journal J;
  auto* Racine = new TErreurTemoin("racine", J);
  auto* Cause = new TErreurTemoin("cause", J);
  auto* Perdue = new TErreurTemoin("perdue", J);
  EXPECT_TRUE(Cause->EstTemporaire());
  Cause->AttacherA(Racine);
  EXPECT_FALSE(Cause->EstTemporaire());
  // Kept by its owner: taken out of the collector.
  auto* Gardee = new TErreurTemoin("gardee", J);
  Gardee->DesenregistrerTemporaire();
  Racine->DesenregistrerTemporaire();
  Tour();
  EXPECT_EQ(J, (Journal{"perdue"}));
  (void)Perdue;

  // Detached, the cause becomes a root again and goes at the next turn; its former root stays.
  Racine->RetirerEnfant(Cause);
  EXPECT_TRUE(Cause->EstTemporaire());
  Tour();
  EXPECT_EQ(J, (Journal{"perdue", "cause"}));
  // Handed back to the collector, the root goes with its subtree.
  (new TErreurTemoin("sous la racine", J))->AttacherA(Racine);
  Racine->EnregistrerTemporaire();
  Tour();
  EXPECT_EQ(J, (Journal{"perdue", "cause", "racine", "sous la racine"}));
  delete Gardee;
}

TEST_F(RamasseMiettes, UnVisiteurNonLibereEstLibereAuTourSuivant) {
  auto* Visiteur = new TCompterInstances;
  EXPECT_GE(TRamasseMiettes::PositionDe(Visiteur), 0);
  Tour();
  EXPECT_EQ(TRamasseMiettes::PositionDe(Visiteur), -1);
}

TEST_F(RamasseMiettes, LeRamasseMiettesLibereCeQuilGardeQuandIlEstLibere) {
  Journal J;
  new TTemoin("A", J);
  (new TErreurTemoin("B", J))->AttacherA(new TErreurTemoin("C", J));
  TServicesApplication::DesactiverTousServices();
  TRamasseMiettes::Finaliser();
  EXPECT_EQ(J, (Journal{"A", "C", "B"}));
  EXPECT_EQ(TRamasseMiettes::PositionDe(nullptr), -3);
}

// A collectable element that fails with the given message (none: it succeeds) and counts its
// collections with the options it was given.
class TCollectableEssai : public TCustomCollectable {
 public:
  explicit TCollectableEssai(std::string Echec = "") : TCustomCollectable(true), FEchec(std::move(Echec)) {}
  void Collecter(TypeOptionsCollecte Options, TErreur*& Erreur) override {
    Recues.push_back(Options);
    if (!FEchec.empty()) Erreur = new TErreur(FEchec);
  }
  std::vector<TypeOptionsCollecte> Recues;

 private:
  std::string FEchec;
};

std::vector<std::string> Messages(const TArbre* Noeud) {
  std::vector<std::string> Resultat;
  for (int32_t i = 0; i < Noeud->NombreEnfants(); ++i)
    Resultat.push_back(dynamic_cast<const TErreur*>(Noeud->Enfant(i))->Message());
  return Resultat;
}

TEST_F(RamasseMiettes, UneListeCollectableRassembleLesEchecsDeSesElements) {
  TCustomCollectable Liste(true);
  auto* Bon = new TCollectableEssai;
  auto* X = new TCollectableEssai("X");
  auto* Y = new TCollectableEssai("Y");
  for (TCollectableEssai* E : {X, Bon, Y}) Liste.Ajouter(E);
  Liste.Ajouter(new TObjetInterfacable);  // not collectable: skipped
  int Signalees = 0;
  Liste.SetSurErreurCollecte([&](ICollectable* Source, TErreur*) {
    EXPECT_EQ(Source, static_cast<ICollectable*>(&Liste));
    ++Signalees;
  });

  TErreur* Erreur = nullptr;
  Liste.Collecter({OC_Globale, OC_AvecDestruction, OC_AvecTrace}, Erreur);
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur->Message(), "TCustomCollectable.Collecter");
  EXPECT_EQ(Messages(Erreur), (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(Signalees, 1);
  // Each element got the options common to the list and the caller.
  EXPECT_EQ(Bon->Recues, (std::vector<TypeOptionsCollecte>{{OC_Globale, OC_AvecTrace}}));

  // A gathering error passed in receives the failures itself.
  TErreur* Existante = new TErreur("appelant");
  Liste.Collecter({OC_AvecMessage}, Existante);
  EXPECT_EQ(Messages(Existante), (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(Signalees, 2);

  // Options that meet none of the list's, or an inactive list: nothing, Erreur untouched.
  TErreur* Rien = nullptr;
  Liste.Collecter({OC_AvecDestruction}, Rien);
  Liste.SetCollecteActive(false);
  Liste.Collecter({OC_Globale}, Rien);
  EXPECT_EQ(Rien, nullptr);
  EXPECT_EQ(Bon->Recues.size(), 2u);
  EXPECT_EQ(Signalees, 2);
}

TEST_F(RamasseMiettes, OptionsEtActiviteDesListesCollectables) {
  TCustomCollectable Liste(true);
  auto* Element = new TCollectableEssai;
  Liste.Ajouter(Element);
  Liste.AjouterOptions({OC_AvecDestruction});
  EXPECT_EQ(Liste.GetOptionsCollecte(),
            (TypeOptionsCollecte{OC_Globale, OC_AvecDestruction, OC_AvecTrace, OC_AvecMessage}));
  EXPECT_EQ(Element->GetOptionsCollecte(), Liste.GetOptionsCollecte());
  Liste.RetirerOptions({OC_Globale, OC_AvecMessage});
  EXPECT_EQ(Element->GetOptionsCollecte(), (TypeOptionsCollecte{OC_AvecDestruction, OC_AvecTrace}));

  TCustomTraceur Traceur;
  EXPECT_EQ(Liste.Tracer(true, &Traceur),
            "TCustomCollectable\r\n"
            "  Options = [OC_AvecDestruction..OC_AvecTrace]\r\n"
            "  CollecteActive = True\r\n"
            "  TCustomCollectable\r\n"
            "    Options = [OC_AvecDestruction..OC_AvecTrace]\r\n"
            "    CollecteActive = True\r\n");

  // Handed to the collector, a collectable list stops collecting; the change is signalled once.
  int Changements = 0;
  auto* Temporaire = new TCustomCollectable(false);
  Temporaire->SetSurChangementCollecteActive([&](ICollectable*) { ++Changements; });
  TRamasseMiettes::Enregistrer(Temporaire);
  EXPECT_FALSE(Temporaire->GetCollecteActive());
  EXPECT_EQ(Changements, 1);
  TRamasseMiettes::Desenregistrer(Temporaire);
  TRamasseMiettes::Enregistrer(Temporaire);
  EXPECT_EQ(Changements, 1);
  Tour();
}

TEST(TexteOptionsCollecte, NomsEtSuites) {
  EXPECT_EQ(TChaineCollectable::OptionEnChaine(OC_AvecMessage), "OC_AvecMessage");
  EXPECT_EQ(TChaineCollectable::OptionEnChaine(static_cast<TypeOptionCollecte>(7)), "Inconnu");
  struct Cas {
    TypeOptionsCollecte Options;
    const char* Texte;
  };
  for (const Cas& C :
       {Cas{TCustomCollectable(false).GetOptionsCollecte(), "[OC_Globale,OC_AvecTrace..OC_AvecMessage]"},
        Cas{{}, "[]"}, Cas{{OC_AvecDestruction, OC_AvecTrace}, "[OC_AvecDestruction..OC_AvecTrace]"},
        Cas{{OC_Globale, OC_AvecTrace}, "[OC_Globale,OC_AvecTrace]"}})
    EXPECT_EQ(TChaineCollectable::OptionsEnChaine(C.Options), C.Texte);
}

}  // namespace
