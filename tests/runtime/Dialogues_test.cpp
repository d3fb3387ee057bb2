/*
 * Checks how message boxes and wait windows are routed, depending on whether anybody can see them.
 * TDialoguesEssai stands in for the real interface and records what reaches it, while trace lines
 * go to GLignes. A request goes to the registered implementation, or is answered at once with its
 * default and traced. Wait calls run their routine in either situation. The implementation, trace,
 * request predicate and daemon mode are global, so the fixture sets them before each test and
 * restores them afterwards.
 */
#include "runtime/Dialogues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Written by CapturerLigne and read by the tests. It is at file level, like the flag below,
// because the hooks are plain functions without any context of their own.
std::vector<std::string> GLignes;
bool GRequeteEnCours = false;

void CapturerLigne(std::string_view Ligne) { GLignes.emplace_back(Ligne); }
bool RequeteEnCours() { return GRequeteEnCours; }

class TDialoguesEssai : public IDialogues {
 public:
  int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
    Textes.push_back(Demande.Texte);
    // Yes unless a test changes it, while the questions below default to no, so the answer alone
    // tells whether the box was shown.
    return Reponse;
  }
  void ExecuterAvecPatience(std::string_view Texte, const std::function<void()>& Routine) override {
    Textes.emplace_back(Texte);
    // The implementation has to run the routine itself; the caller's work would not be done
    // otherwise.
    Routine();
  }
  void AfficherMessageDiffere(const TypeDemandeMessage& Demande, int32_t Reponse) override {
    // Joins the text and the answer already given, so one comparison checks both.
    Differes.push_back(Demande.Texte + "=" + std::to_string(Reponse));
  }
  std::vector<std::string> Textes;
  std::vector<std::string> Differes;
  int32_t Reponse = ReponseOui;
};

// Leaves the seam as it found it.
class Dialogues : public ::testing::Test {
 protected:
  void SetUp() override {
    GLignes.clear();
    GRequeteEnCours = false;
    // The setters return the previous value, kept here for TearDown. Daemon mode has a separate
    // getter, so it must be read before it is changed.
    FPrecedent = EnregistrerDialogues(nullptr);
    FTracePrecedente = DefinirTraceDialogues(CapturerLigne);
    FPredicatPrecedent = DefinirPredicatRequeteEnCours(RequeteEnCours);
    FDemon = ModeDemon();
    DefinirModeDemon(false);
  }
  void TearDown() override {
    EnregistrerDialogues(FPrecedent);
    DefinirTraceDialogues(FTracePrecedente);
    DefinirPredicatRequeteEnCours(FPredicatPrecedent);
    DefinirModeDemon(FDemon);
  }
  IDialogues* FPrecedent = nullptr;
  TypeTraceDialogues FTracePrecedente = nullptr;
  TypePredicatRequeteEnCours FPredicatPrecedent = nullptr;
  bool FDemon = false;
};

TEST_F(Dialogues, NobodyAskedAnswersTheDefaultAndTraces) {
  TDialoguesEssai Essai;
  struct Cas {
    const char* Nom;
    bool Enregistre, Demon, Requete, Afficher;
    bool Demande;
  };
  // The first row is the only one in which the box can be shown. Each of the others changes a
  // single condition, so a failure points to that condition.
  const Cas Table[] = {
      {"registered, console", true, false, false, true, true},
      {"nothing registered", false, false, false, true, false},
      {"daemon", true, true, false, true, false},
      {"request executing", true, false, true, true, false},
      {"display off", true, false, false, false, false},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    GLignes.clear();
    Essai.Textes.clear();
    EnregistrerDialogues(C.Enregistre ? &Essai : nullptr);
    DefinirModeDemon(C.Demon);
    GRequeteEnCours = C.Requete;
    TypeDemandeMessage Demande;
    Demande.Texte = "Continuer ?";
    Demande.Titre = "Chargement";
    Demande.Boutons = BoutonOui | BoutonNon;
    Demande.ReponseParDefaut = ReponseNon;
    Demande.Afficher = C.Afficher;
    EXPECT_EQ(AfficherMessage(Demande), C.Demande ? ReponseOui : ReponseNon);
    EXPECT_EQ(Essai.Textes.size(), C.Demande ? 1u : 0u);
    // A question is either shown or traced, never both: one text and no line, or no text and one
    // line.
    ASSERT_EQ(GLignes.size(), C.Demande ? 0u : 1u);
    if (!C.Demande) {
      // The trace gives the title, the question and the answer given in its place.
      EXPECT_EQ(GLignes[0], "Chargement : Continuer ? (personne pour r\xE9pondre : r\xE9ponse non)");
      // A question that states what its default does is traced as that statement alone.
      GLignes.clear();
      Demande.TexteSansPersonne = "Chargement arr\xEAt\xE9, personne pour le poursuivre.";
      EXPECT_EQ(AfficherMessage(Demande), ReponseNon);
      ASSERT_EQ(GLignes.size(), 1u);
      EXPECT_EQ(GLignes[0], "Chargement : Chargement arr\xEAt\xE9, personne pour le poursuivre.");
    }
  }
}

// During a request the caller is answered at once; the operator sees the box after it, unless
// nobody sits at the server.
TEST_F(Dialogues, BoxDuringARequestIsHandedOverOnce) {
  TDialoguesEssai Essai;
  EnregistrerDialogues(&Essai);
  struct Cas {
    const char* Nom;
    bool Demon, Afficher;
    std::vector<std::string> Differes;
  };
  // ReponseNon has the value 7, hence the text expected for the console. The other two rows hand
  // nothing over.
  const Cas Table[] = {
      {"console", false, true, {"Remplacer ?=7"}},
      {"daemon", true, true, {}},
      {"display off", false, false, {}},
  };
  for (const Cas& C : Table) {
    SCOPED_TRACE(C.Nom);
    GLignes.clear();
    Essai.Textes.clear();
    Essai.Differes.clear();
    DefinirModeDemon(C.Demon);
    GRequeteEnCours = true;
    TypeDemandeMessage Demande;
    Demande.Texte = "Remplacer ?";
    Demande.Boutons = BoutonOui | BoutonNon;
    Demande.ReponseParDefaut = ReponseNon;
    Demande.Afficher = C.Afficher;
    EXPECT_EQ(AfficherMessage(Demande), ReponseNon);
    // The box must not open during the request, even on the console; only the deferred entry may
    // reach the implementation there.
    EXPECT_TRUE(Essai.Textes.empty());
    EXPECT_EQ(GLignes.size(), 1u);
    EXPECT_EQ(Essai.Differes, C.Differes);
  }
}

TEST_F(Dialogues, SelfClosingBoxAnswersOk) {
  // Copies the whole request, since the reference is only known to be valid during the call, and
  // answers with the default as a box that closes by itself would.
  struct TVue final : TDialoguesEssai {
    int32_t AfficherMessage(const TypeDemandeMessage& Demande) override {
      Vue = Demande;
      return Demande.ReponseParDefaut;
    }
    TypeDemandeMessage Vue;
  } Essai;
  EnregistrerDialogues(&Essai);
  AfficherMessageTemporise("Sauvegarde faite", "", 5000, TypeGenreMessage::GM_Information, BoutonOk,
                           false);
  EXPECT_EQ(Essai.Vue.Texte, "Sauvegarde faite");
  EXPECT_EQ(Essai.Vue.DelaiFermetureMs, 5000);
  // No default answer is passed in the call: with only the OK button, OK is the expected one.
  EXPECT_EQ(Essai.Vue.ReponseParDefaut, ReponseOk);
  EXPECT_FALSE(Essai.Vue.Immediat);
  EXPECT_EQ(Essai.Vue.Genre, TypeGenreMessage::GM_Information);
}

TEST_F(Dialogues, TracedTextStaysOnOneLine) {
  TypeDemandeMessage Demande;
  Demande.Texte = "ligne 1\r\nligne 2\x1B[2J";
  AfficherMessage(Demande);
  ASSERT_EQ(GLignes.size(), 1u);
  // The carriage return, the line feed and the escape character each become one space, so a text
  // cannot break the trace into several lines or send a terminal sequence. With only the text set,
  // there is neither a title before it nor an answer after it.
  EXPECT_EQ(GLignes[0], "ligne 1  ligne 2 [2J");
}

TEST_F(Dialogues, PatienceRunsTheRoutineEitherWay) {
  TDialoguesEssai Essai;
  int Appels = 0;
  // Nothing is registered yet, so the routine runs directly without a window.
  ExecuterAvecPatience("Chargement", [&] { ++Appels; });
  EXPECT_EQ(Appels, 1);
  EnregistrerDialogues(&Essai);
  // The hook has not been replaced here, so the call reaches the registered implementation.
  AppelerCrochetPatience("Sauvegarde", [&] { ++Appels; });
  EXPECT_EQ(Appels, 2);
  EXPECT_EQ(Essai.Textes, std::vector<std::string>{"Sauvegarde"});
  GRequeteEnCours = true;
  ExecuterAvecPatience("Requete", [&] { ++Appels; });
  EXPECT_EQ(Appels, 3);
  // The routine ran during the request, but its text was not passed on, so only "Sauvegarde" is
  // recorded.
  EXPECT_EQ(Essai.Textes.size(), 1u);
}

TEST_F(Dialogues, WaitHookIsReplaceable) {
  // Static so that the lambda can use it without capturing anything; it is cleared because it
  // survives the test.
  static std::vector<std::string> Vus;
  Vus.clear();
  TypeCrochetPatience Precedent = DefinirCrochetPatience(
      [](std::string_view Texte, const std::function<void()>& Routine) {
        Vus.emplace_back(Texte);
        Routine();
      });
  bool Execute = false;
  AppelerCrochetPatience("Export", [&] { Execute = true; });
  // The former hook is put back before the checks, as the fixture does not save this one.
  DefinirCrochetPatience(Precedent);
  EXPECT_TRUE(Execute);
  EXPECT_EQ(Vus, std::vector<std::string>{"Export"});
}

// An object whose method runs under the wait window, and a routine given its parameter.
struct TCompteurPatience {
  int Appels = 0;
  void Compter() { ++Appels; }
};
// Changes its argument in place, so the test can see whether the caller's variable was passed by
// reference or a copy was.
void AjouterDix(int& Valeur) { Valeur += 10; }

TEST_F(Dialogues, MethodAndParameterEntriesGoThroughTheSameImplementationAndHook) {
  TDialoguesEssai Essai;
  EnregistrerDialogues(&Essai);
  TCompteurPatience Objet;
  ExecuterMethodeAvecPatience("Verification", Objet, &TCompteurPatience::Compter);
  EXPECT_EQ(Objet.Appels, 1);
  int Valeur = 1;
  AppelerCrochetPatienceParametre("Copie", AjouterDix, Valeur);
  // 1 + 10: the caller's own variable was changed.
  EXPECT_EQ(Valeur, 11);
  EXPECT_EQ(Essai.Textes, (std::vector<std::string>{"Verification", "Copie"}));

  static std::vector<std::string> Vus;
  Vus.clear();
  const TypeCrochetPatience Precedent = DefinirCrochetPatience(
      [](std::string_view Texte, const std::function<void()>& Routine) {
        Vus.emplace_back(Texte);
        Routine();
      });
  // The replaced hook takes the call instead of the registered implementation: Valeur goes from 11
  // to 21, but Essai still holds two texts at the end.
  AppelerCrochetPatienceParametre("Fusion", AjouterDix, Valeur);
  DefinirCrochetPatience(Precedent);
  EXPECT_EQ(Valeur, 21);
  EXPECT_EQ(Vus, std::vector<std::string>{"Fusion"});
  // Nobody to see it: the method just runs.
  EnregistrerDialogues(nullptr);
  ExecuterMethodeAvecPatience("Verification", Objet, &TCompteurPatience::Compter);
  EXPECT_EQ(Objet.Appels, 2);
  EXPECT_EQ(Essai.Textes.size(), 2u);
}

}  // namespace
