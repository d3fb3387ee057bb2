// Computed champs: access paths walked forward and backward, the cache and its invalidation, indexes
// on a computed key, object champs at the end of a path, the verification of the paths, and the
// tables of a base freed or created after a path was first evaluated.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClassesEssai.h"
#include "containers/ArrayOfNombres.h"
#include "objectdb/ChampObject.h"
#include "objectdb/ChampReference.h"
#include "objectdb/ChampString.h"
#include "objectdb/FiltreArticle.h"
#include "objectdb/InfosAcces.h"
#include "objectdb/ListeArticles.h"
#include "objectdb/Table.h"
#include "runtime/Arbres.h"
#include "runtime/Tracable.h"

namespace essai {
namespace {

const TClasse& ClasseEnseignant();
const TClasse& ClasseCours();

// Nom (string).
class TEnseignant : public TArticle {
  KY_CLASSE(TEnseignant, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {{"Nom", "string", tkLString, nullptr, 0}};
};
// Enseignant (a TEnseignant); computed: NomEnseignant (its teacher's name), Salles (the rooms that
// designate it), Capacites (their capacities).
class TCours : public TArticle {
  KY_CLASSE(TCours, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Enseignant", "TEnseignant", tkClass, &ClasseEnseignant, 0},
      {"NomEnseignant", "string", tkLString, nullptr, 1},
      {"Salles", "TListeArticles", tkClass, &TListeArticles::ClasseStatique, 2},
      {"Capacites", "TArrayOfInteger", tkClass, &TArrayOfInteger::ClasseStatique, 3},
  };
};
// Cours (a TCours), Nom (string), Capacite (Integer).
class TSalle : public TArticle {
  KY_CLASSE(TSalle, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Cours", "TCours", tkClass, &ClasseCours, 0},
      {"Nom", "string", tkLString, nullptr, 1},
      {"Capacite", "Integer", tkInteger, nullptr, 2},
  };
};
// Two kinds of rooms, each with its own table. A base that holds a table of TSalle itself walks
// only that one for the class; without it, the step walks the tables of both kinds.
class TSalleAnnexe : public TSalle {
  KY_CLASSE(TSalleAnnexe, TSalle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {{"Etage", "Integer", tkInteger, nullptr, 3}};
};
class TSalleExterieure : public TSalle {
  KY_CLASSE(TSalleExterieure, TSalle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {{"Abri", "Integer", tkInteger, nullptr, 3}};
};
// Enseignant (a TEnseignant) and Faux, whose path goes through a room's name as if it were a
// reference.
class TCoursFaux : public TArticle {
  KY_CLASSE(TCoursFaux, TArticle)
 public:
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Enseignant", "TEnseignant", tkClass, &ClasseEnseignant, 0},
      {"Faux", "string", tkLString, nullptr, 1},
  };
};
const TClasse& ClasseEnseignant() { return ClasseDe<TEnseignant>(); }
const TClasse& ClasseCours() { return ClasseDe<TCours>(); }

constexpr int32_t NomEnseignant = 1;
constexpr int32_t Salles = 2;
constexpr int32_t Capacites = 3;

std::unique_ptr<TInfosAcces> Chemin(std::initializer_list<std::pair<const TClasse*, int32_t>> Etapes) {
  auto Resultat = std::make_unique<TInfosAcces>();
  for (const auto& [Classe, Numero] : Etapes) Resultat->AjouterEtape(*Classe, Numero, std::make_unique<TCustomFiltreArticle>());
  return Resultat;
}

class TOperationsCours : public TOperationsClasseArticle {
 public:
  std::unique_ptr<TListeChampsPublies> ListeChampsPublies(const TClasse& Classe) const override {
    auto Liste = TOperationsClasseArticle::ListeChampsPublies(Classe);
    Liste->DeclarerCalcule(NomEnseignant, Chemin({{&ClasseDe<TCours>(), 0}, {&ClasseDe<TEnseignant>(), 0}}));
    Liste->DeclarerCalcule(Salles, Chemin({{&ClasseDe<TSalle>(), 0}}));
    Liste->DeclarerCalcule(Capacites, Chemin({{&ClasseDe<TSalle>(), 0}, {&ClasseDe<TSalle>(), 2}}));
    return Liste;
  }
};
// The path of TCoursFaux.Faux, chosen by the test.
std::vector<std::pair<const TClasse*, int32_t>> CheminFaux;
class TOperationsCoursFaux : public TOperationsClasseArticle {
 public:
  std::unique_ptr<TListeChampsPublies> ListeChampsPublies(const TClasse& Classe) const override {
    auto Liste = TOperationsClasseArticle::ListeChampsPublies(Classe);
    auto Etapes = std::make_unique<TInfosAcces>();
    for (const auto& [ClasseEtape, Numero] : CheminFaux) Etapes->AjouterEtape(*ClasseEtape, Numero);
    Liste->DeclarerCalcule(1, std::move(Etapes));
    return Liste;
  }
};
const TOperationsCours OperationsCours;
const TOperationsCoursFaux OperationsCoursFaux;

// One base holding the teachers, the courses and the rooms.
class InfosAcces : public ObjectDB {
 protected:
  static void SetUpTestSuite() {
    ObjectDB::SetUpTestSuite();
    EnregistrerClasseArticle<TEnseignant>();
    EnregistrerClasseArticle<TSalle>();
    EnregistrerClasseArticle<TSalleAnnexe>();
    EnregistrerClasseArticle<TSalleExterieure>();
  }
  void SetUp() override {
    ObjectDB::SetUp();
    EnregistrerClasseArticle<TCours>(&OperationsCours);
    EnregistrerClasseArticle<TCoursFaux>(&OperationsCoursFaux);
    TCustomTable::DefinirCreationChampReference(&CreerChampReference);
    Base = std::make_unique<TBase>("Planning", false);
    Enseignants = Base->CreerTable(ClasseDe<TEnseignant>());
    Cours = Base->CreerTable(ClasseDe<TCours>());
    SallesT = Base->CreerTable(ClasseDe<TSalle>());
  }
  void TearDown() override {
    Base.reset();
    DesenregistrerOperationsClasseArticle(ClasseDe<TCours>());
    DesenregistrerOperationsClasseArticle(ClasseDe<TCoursFaux>());
    ObjectDB::TearDown();
  }

  int32_t Enseignant(const std::string& Nom) {
    const int32_t Ligne = NouvelleLigne(*Enseignants);
    Texte(*Enseignants, 0).Put(Ligne, Nom);
    return Ligne;
  }
  // A course of the teacher at row LigneEnseignant (MaxInt: none).
  int32_t UnCours(int32_t LigneEnseignant) {
    const int32_t Ligne = NouvelleLigne(*Cours);
    Reference(*Cours, 0).AffecterReference(LigneEnseignant, Enseignants, Ligne);
    return Ligne;
  }
  // A room of Table designating the course at row LigneCours.
  int32_t Salle(TTable& Table, int32_t LigneCours, int32_t Capacite) {
    const int32_t Ligne = NouvelleLigne(Table);
    Reference(Table, 0).AffecterReference(LigneCours, Cours, Ligne);
    dynamic_cast<TChampInteger&>(*Table.Champ(2)).Put(Ligne, Capacite);
    return Ligne;
  }

  static TChampString& Texte(TCustomTable& Table, int32_t Numero) { return dynamic_cast<TChampString&>(*Table.Champ(Numero)); }
  static TChampReference& Reference(TCustomTable& Table, int32_t Numero) {
    return dynamic_cast<TChampReference&>(*Table.Champ(Numero));
  }
  TChampObject& Objet(int32_t Numero) const { return dynamic_cast<TChampObject&>(*Cours->Champ(Numero)); }
  std::string Nom(int32_t LigneCours) const { return Texte(*Cours, NomEnseignant).Valeur(LigneCours); }
  // The rooms (table, row) reached by the course's Salles.
  std::vector<std::pair<const TCustomTable*, int32_t>> SallesDe(int32_t LigneCours) const {
    std::vector<std::pair<const TCustomTable*, int32_t>> R;
    const auto* Liste = dynamic_cast<const TListeArticles*>(Objet(Salles).Valeur(LigneCours));
    if (!Liste) return R;
    for (int32_t p = 0; p < Liste->GetNombreElements(); ++p)
      R.emplace_back(Liste->GetElement(p).Table, Liste->GetElement(p).IndiceArticle);
    return R;
  }

  std::unique_ptr<TBase> Base;
  TTable* Enseignants = nullptr;
  TTable* Cours = nullptr;
  TTable* SallesT = nullptr;
};

TEST_F(InfosAcces, LeCheminAvantLitLeChampDeLArticleDesigne) {
  const int32_t Durand = Enseignant("Durand");
  const int32_t Avec = UnCours(Durand);
  const int32_t Sans = UnCours(MaxInt);
  EXPECT_TRUE(Cours->Champ(NomEnseignant)->EstCalcule());
  EXPECT_FALSE(Cours->Champ(0)->EstCalcule());
  EXPECT_EQ(Nom(Avec), "Durand");
  // Through a null reference the path ends with no article: the default value.
  EXPECT_EQ(Nom(Sans), "");
  TInfosAccesPourChamp& Evaluateur = *Cours->Champ(NomEnseignant)->InfosAccesPourChamp();
  EXPECT_EQ(Evaluateur.Calculer({nullptr, Sans, Cours})->GetNombreElements(), 0);
  EXPECT_EQ(Evaluateur.Base(), Base.get());
  ASSERT_NE(Evaluateur.TablesParEtape(), nullptr);
  EXPECT_EQ(Evaluateur.TablesParEtape()->NombrePaires(), 2);
  // The values are cached.
  EXPECT_FALSE(Cours->Champ(NomEnseignant)->DoitCalculer(Avec));
  EXPECT_FALSE(Cours->Champ(NomEnseignant)->DoitCalculer(Sans));
  // Read through an article object, and through a working copy (its origin's value).
  std::unique_ptr<TArticle> Article = TArticle::Creer(ClasseDe<TCours>(), Cours, MA_Stocke, Avec + 1);
  EXPECT_EQ(Article->GetString(NomEnseignant), "Durand");
  TArticle* Copie = TArticle::CreerTransitoire(ClasseDe<TCours>(), Cours, Avec + 1);
  EXPECT_EQ(Copie->GetString(NomEnseignant), "Durand");
  // A working copy without origin answers the default value.
  Copie->Detacher();
  EXPECT_EQ(Copie->GetString(NomEnseignant), "");
  Copie->LibererTransitoire();
}

TEST_F(InfosAcces, LEtapeArriereParcourtLesTablesDansLOrdreEtGardeLesDoublons) {
  delete SallesT;
  TTable* Annexes = Base->CreerTable(ClasseDe<TSalleAnnexe>());
  TTable* Exterieures = Base->CreerTable(ClasseDe<TSalleExterieure>());
  const int32_t C = UnCours(MaxInt);
  const int32_t Autre = UnCours(MaxInt);
  const int32_t E0 = Salle(*Exterieures, C, 5);
  const int32_t A0 = Salle(*Annexes, C, 30);
  Salle(*Annexes, Autre, 12);
  const int32_t A2 = Salle(*Annexes, C, 20);
  // The first table of the class (row order), then the second.
  using Paire = std::pair<const TCustomTable*, int32_t>;
  EXPECT_EQ(SallesDe(C), (std::vector<Paire>{{Annexes, A0}, {Annexes, A2}, {Exterieures, E0}}));
  // Back to the course from each room: the course is reached three times.
  TInfosAcces Aller;
  Aller.AjouterEtape(ClasseDe<TSalle>(), 0);
  Aller.AjouterEtape(ClasseDe<TSalle>(), 0);
  TInfosAccesPourChamp Evaluateur(&Aller);
  const std::unique_ptr<TListeArticles> Retour = Evaluateur.Calculer({nullptr, C, Cours});
  ASSERT_EQ(Retour->GetNombreElements(), 3);
  for (int32_t p = 0; p < 3; ++p) EXPECT_TRUE(MemeReference(Retour->GetElement(p), {nullptr, C, Cours}));
  // A filter keeps out what it refuses.
  class TSaufPremiere : public TCustomFiltreArticle {
   public:
    bool Accepter(TChampReference&) override { return Reference().IndiceArticle != 0; }
  };
  TInfosAcces Filtre;
  Filtre.AjouterEtape(ClasseDe<TSalle>(), 0, std::make_unique<TSaufPremiere>());
  TInfosAccesPourChamp EvaluateurFiltre(&Filtre);
  const std::unique_ptr<TListeArticles> Filtrees = EvaluateurFiltre.Calculer({nullptr, C, Cours});
  ASSERT_EQ(Filtrees->GetNombreElements(), 1);
  EXPECT_TRUE(MemeReference(Filtrees->GetElement(0), {nullptr, A2, Annexes}));
}

TEST_F(InfosAcces, UnChangementSurLeCheminInvalideSaufPut) {
  const int32_t Durand = Enseignant("Durand");
  const int32_t Martin = Enseignant("Martin");
  const int32_t C = UnCours(Durand);
  ASSERT_EQ(Nom(C), "Durand");
  TCustomChamp& Calcule = *Cours->Champ(NomEnseignant);
  // Put publishes nothing: the cache stays.
  Texte(*Enseignants, 0).Put(Durand, "Dupont");
  EXPECT_FALSE(Calcule.CalculInvalide());
  EXPECT_EQ(Nom(C), "Durand");
  // CopierValeur of a champ the path reads (the teacher's name) marks it invalid; the next read
  // recomputes.
  Texte(*Enseignants, 0).CopierValeur(Texte(*Enseignants, 0), Martin, Durand);
  EXPECT_TRUE(Calcule.CalculInvalide());
  EXPECT_EQ(Nom(C), "Martin");
  EXPECT_FALSE(Calcule.CalculInvalide());
  // The same through the reference of the course (its first step).
  const int32_t Autre = UnCours(MaxInt);
  Reference(*Cours, 0).CopierValeur(Reference(*Cours, 0), Autre, C);
  EXPECT_TRUE(Calcule.CalculInvalide());
  EXPECT_EQ(Nom(C), "");
  // SupprimerValeur too.
  const int32_t D = UnCours(Martin);
  ASSERT_EQ(Nom(D), "Martin");
  Texte(*Enseignants, 0).SupprimerValeur(Martin);
  EXPECT_TRUE(Calcule.CalculInvalide());
  EXPECT_EQ(Nom(D), "");
  // A champ no path reads leaves the evaluators as they are.
  TCustomChamp& NomSalle = *SallesT->Champ(1);
  NomSalle.CopierValeur(NomSalle, 0, 0);
  EXPECT_FALSE(Calcule.CalculInvalide());
}

// A row freed and taken again by a new article holds nothing computed for the article that was
// there: the deletion drops the row's cached value, so the new article's value is computed anew
// even when no champ on the path published a change in between.
TEST_F(InfosAcces, UnArticleNouveauSurUneLigneLibereeCalculeSaValeur) {
  using Paire = std::pair<const TCustomTable*, int32_t>;
  const int32_t S = Salle(*SallesT, MaxInt, 30);  // of no course yet
  const int32_t C = UnCours(MaxInt);
  TCustomChamp& Calcule = *Cours->Champ(Salles);
  ASSERT_EQ(SallesDe(C), std::vector<Paire>{});
  ASSERT_FALSE(Calcule.DoitCalculer(C));
  ASSERT_TRUE(Cours->SupprimerIndice(C + 1));
  EXPECT_TRUE(Calcule.DoitCalculer(C));
  const int32_t Nouveau = UnCours(MaxInt);
  ASSERT_EQ(Nouveau, C) << "the freed row is taken again";
  EXPECT_TRUE(Calcule.DoitCalculer(Nouveau));
  // The room goes to the new course by Put, which publishes nothing: the path is still valid.
  Reference(*SallesT, 0).AffecterReference(Nouveau, Cours, S);
  EXPECT_FALSE(Calcule.CalculInvalide());
  EXPECT_EQ(SallesDe(Nouveau), (std::vector<Paire>{{SallesT, S}}));
}

TEST_F(InfosAcces, UnIndexSurUnChampCalculeEstTrieDeNouveau) {
  const int32_t Durand = Enseignant("Durand");
  const int32_t Martin = Enseignant("Martin");
  const int32_t Bernard = Enseignant("Bernard");
  const int32_t C0 = UnCours(Martin);
  const int32_t C1 = UnCours(Durand);
  const int32_t C2 = UnCours(Bernard);
  const std::vector<TypeDescriptionPartieCle> Cle{{NomEnseignant, false, 0}};
  const int32_t Numero = Cours->AjouterIndex("ParEnseignant", Cle, ruiSansRegle);
  ASSERT_NE(Numero, MaxInt);
  const auto Ordre = [&] {
    std::vector<int32_t> R;
    for (int32_t p = 1; p <= Cours->NombreArticles(); ++p) R.push_back(Cours->ArticleALaPosition(p, Numero) - 1);
    return R;
  };
  EXPECT_EQ(Ordre(), (std::vector<int32_t>{C2, C1, C0}));
  // Bernard becomes Zola: its course goes last.
  Texte(*Enseignants, 0).Put(Martin, "Zola");
  Texte(*Enseignants, 0).CopierValeur(Texte(*Enseignants, 0), Martin, Bernard);
  EXPECT_EQ(Ordre(), (std::vector<int32_t>{C1, C0, C2}));
  // A read of the computed champ between the change and the index's read clears the evaluator's
  // flag: the index still sorts again.
  Texte(*Enseignants, 0).Put(Durand, "Abel");
  Texte(*Enseignants, 0).CopierValeur(Texte(*Enseignants, 0), Durand, Martin);
  EXPECT_EQ(Nom(C0), "Abel");
  EXPECT_FALSE(Cours->Champ(NomEnseignant)->CalculInvalide());
  EXPECT_EQ(Ordre(), (std::vector<int32_t>{C0, C1, C2}));
}

TEST_F(InfosAcces, UnChampObjetEnFinDeCheminDonneLaListeOuLesValeurs) {
  const int32_t C = UnCours(MaxInt);
  const int32_t Vide = UnCours(MaxInt);
  const int32_t S0 = Salle(*SallesT, C, 30);
  const int32_t S1 = Salle(*SallesT, C, 20);
  // A reference at the end: the list of the rooms, owned by the champ.
  const auto* Liste = dynamic_cast<const TListeArticles*>(Objet(Salles).Valeur(C));
  ASSERT_NE(Liste, nullptr);
  EXPECT_FALSE(Liste->EstTemporaire());
  EXPECT_TRUE(Objet(Salles).Valeurs().GetLibererElements());
  using Paire = std::pair<const TCustomTable*, int32_t>;
  EXPECT_EQ(SallesDe(C), (std::vector<Paire>{{SallesT, S0}, {SallesT, S1}}));
  // A value at the end: the array of the capacities.
  const auto* Valeurs = dynamic_cast<const TArrayOfInteger*>(Objet(Capacites).Valeur(C));
  ASSERT_NE(Valeurs, nullptr);
  ASSERT_EQ(Valeurs->GetNombreElements(), 2);
  EXPECT_EQ(Valeurs->GetElement(0), 30);
  EXPECT_EQ(Valeurs->GetElement(1), 20);
  // No article reached: null.
  EXPECT_EQ(Objet(Salles).Valeur(Vide), nullptr);
  EXPECT_EQ(Objet(Capacites).Valeur(Vide), nullptr);
  // A change recomputes; the former objects are freed (ASan), and so are the last ones with the base.
  dynamic_cast<TChampInteger&>(*SallesT->Champ(2)).CopierValeur(*SallesT->Champ(2), S1, S0);
  Reference(*SallesT, 0).CopierValeur(Reference(*SallesT, 0), S0, S1);
  const auto* Apres = dynamic_cast<const TArrayOfInteger*>(Objet(Capacites).Valeur(C));
  ASSERT_NE(Apres, nullptr);
  EXPECT_EQ(Apres->GetElement(0), 20);
  EXPECT_EQ(SallesDe(C).size(), 2u);
}

TEST_F(InfosAcces, UneTableLibereeOuCreeeApresLePremierCalculEstPriseEnCompte) {
  delete SallesT;
  TTable* Annexes = Base->CreerTable(ClasseDe<TSalleAnnexe>());
  const int32_t C = UnCours(MaxInt);
  const int32_t A0 = Salle(*Annexes, C, 5);
  using Paire = std::pair<const TCustomTable*, int32_t>;
  ASSERT_EQ(SallesDe(C), (std::vector<Paire>{{Annexes, A0}}));
  TCustomChamp& Calcule = *Cours->Champ(Salles);
  // The table goes: no walk reads it again (ASan), and the cache is dropped.
  delete Annexes;
  EXPECT_TRUE(Calcule.CalculInvalide());
  EXPECT_EQ(SallesDe(C), std::vector<Paire>{});
  EXPECT_FALSE(Calcule.CalculInvalide());
  // A table made afterwards is walked.
  TTable* Exterieures = Base->CreerTable(ClasseDe<TSalleExterieure>());
  const int32_t E0 = Salle(*Exterieures, C, 8);
  EXPECT_EQ(SallesDe(C), (std::vector<Paire>{{Exterieures, E0}}));
  // Its champs are listened to: a change there invalidates.
  Reference(*Exterieures, 0).SupprimerValeur(E0);
  EXPECT_TRUE(Calcule.CalculInvalide());
  EXPECT_EQ(SallesDe(C), std::vector<Paire>{});
  // The courses' table goes with its evaluators, which leave the champs they listened to.
  const int32_t Abonnes = Exterieures->Champ(0)->NombreAbonnes();
  ASSERT_GT(Abonnes, 0);
  delete Cours;
  Cours = nullptr;
  EXPECT_EQ(Exterieures->Champ(0)->NombreAbonnes(), 0);
  Exterieures->Champ(0)->CopierValeur(*Exterieures->Champ(0), E0, E0);
}

TEST_F(InfosAcces, UnChampCalculeDUneTableSansBaseDonneLaValeurParDefaut) {
  TTable Seule(ClasseDe<TCours>(), nullptr);
  const int32_t Ligne = NouvelleLigne(Seule);
  Reference(Seule, 0).AffecterReference(Enseignant("Durand"), Enseignants, Ligne);
  EXPECT_EQ(Texte(Seule, NomEnseignant).Valeur(Ligne), "");
  EXPECT_EQ(Seule.Champ(NomEnseignant)->InfosAccesPourChamp()->Base(), nullptr);
}

// A path that comes back to the champ it computes would compute forever: it gives the default value.
TEST_F(InfosAcces, UnCheminQuiRevientASonPropreChampDonneLaValeurParDefaut) {
  CheminFaux = {{&ClasseDe<TCoursFaux>(), 1}};
  TTable* Faux = Base->CreerTable(ClasseDe<TCoursFaux>());
  ASSERT_TRUE(Faux->Champ(1)->EstCalcule());
  const int32_t Ligne = NouvelleLigne(*Faux);
  EXPECT_EQ(Texte(*Faux, 1).Valeur(Ligne), "");
  EXPECT_EQ(Texte(*Faux, 1).Valeur(Ligne), "");
}

TEST_F(InfosAcces, LaTraceDUnDescripteurCalculeFinitParInfosAcces) {
  const std::unique_ptr<TListeChampsPublies> Champs = TReferentiel::ChampsPublies(ClasseDe<TCours>());
  const TChampPublie* Calcule = Champs->ChampPublie(NomEnseignant);
  ASSERT_NE(Calcule, nullptr);
  EXPECT_TRUE(Calcule->EstCalcule());
  EXPECT_FALSE(Calcule->Stockee());
  EXPECT_EQ(Calcule->InfosAcces()->GetNombreElements(), 2);
  const std::string Trace = Calcule->Tracer(false, TraceurParDefaut());
  const std::string Fin = "  InfosAcces = \r\n";
  ASSERT_GE(Trace.size(), Fin.size());
  EXPECT_EQ(Trace.substr(Trace.size() - Fin.size()), Fin) << Trace;
  // A stored champ has no such line.
  EXPECT_EQ(Champs->ChampPublie(0)->Tracer(false, TraceurParDefaut()).find("InfosAcces"), std::string::npos);
}

TEST_F(InfosAcces, LaVerificationSignaleLaPremiereEtapeIncorrecte) {
  // The courses' paths are correct.
  EXPECT_EQ(CheminIncorrect(ClasseDe<TCours>()), "");
  Base.reset();
  const TClasse* Faux = &ClasseDe<TCoursFaux>();
  const TClasse* SalleC = &ClasseDe<TSalle>();
  const TClasse* EnseignantC = &ClasseDe<TEnseignant>();
  struct TCas {
    std::vector<std::pair<const TClasse*, int32_t>> Etapes;
    std::string Erreur;
  };
  const TCas Cas[] = {
      // Forward to the teacher's name: correct.
      {{{Faux, 0}, {EnseignantC, 0}}, ""},
      // Through a room's name as if it were a reference; the steps after it are not looked at.
      {{{Faux, 0}, {SalleC, 1}, {EnseignantC, 7}}, "L'\xE9l\xE9ment (TSalle, 1) du chemin est incorrect"},
      // The end champ (an Integer) does not fit the computed string.
      {{{Faux, 0}, {SalleC, 2}}, "L'\xE9l\xE9ment (TSalle, 2) du chemin est incorrect"},
      // A champ the class does not have.
      {{{EnseignantC, 5}}, "L'\xE9l\xE9ment (TEnseignant, 5) du chemin est incorrect"},
  };
  for (const TCas& Un : Cas) {
    TReferentielManager::Finaliser();
    CheminFaux = Un.Etapes;
    ASSERT_TRUE(TReferentiel::EnregistrerClasse(*Faux));
    EXPECT_EQ(CheminIncorrect(*Faux), Un.Erreur);
    // The referential's verification reports it.
    TErreur* Erreur = nullptr;
    TReferentielManager::Racine()->Verificateur()->Verifier({}, Erreur);
    std::vector<std::string> Messages;
    if (Erreur) {
      Messages.push_back(Erreur->Message());
      for (int32_t i = 0; i < Erreur->NombreEnfants(); ++i)
        Messages.push_back(static_cast<TErreur*>(Erreur->Enfant(i))->Message());
    }
    delete Erreur;
    EXPECT_EQ(Messages, Un.Erreur.empty() ? std::vector<std::string>{} : std::vector<std::string>{Un.Erreur});
  }
}

}  // namespace
}  // namespace essai
