/*
 * Checks a tracer and the objects that describe themselves through it. Two small classes serve as
 * subjects: one derives from the traceable base and nests children of its own kind, the other has
 * a different base and becomes traceable through a delegate template. A trace call returns its
 * text and, while the tracer is active, also writes it to the tracer's stream and counts the
 * lines. The tests therefore compare the returned text, the level, the counter and the stream.
 */
#include "runtime/Tracable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/Visiteurs.h"
#include "tests/platform/DossierTemporaire.h"

namespace {

// An element of the main line: a name, and the elements it holds.
class TElementEssai : public TCustomTracable {
  KY_CLASSE(TElementEssai, TCustomTracable)
 public:
  explicit TElementEssai(std::string Nom = "") : Nom(std::move(Nom)) {}
  // Returns the new child, still owned by the vector, so that calls chain downwards:
  // Ajouter("a")->Ajouter("a1") puts a1 under a. The pointer stays valid when the vector grows,
  // because the vector moves the unique_ptr and not the element.
  TElementEssai* Ajouter(std::string NomEnfant) {
    Enfants.push_back(std::make_unique<TElementEssai>(std::move(NomEnfant)));
    return Enfants.back().get();
  }
  std::string TracerProprietes(TCustomTraceur* Traceur) const override {
    // An element with this name throws in the middle of a trace, once its ancestors have raised
    // the level, which lets a test see whether the level is given back.
    if (Nom == "piege") throw std::runtime_error("piege");
    return Traceur->TracerValeur("Nom", Nom);
  }
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override {
    std::string Texte;
    for (const auto& Enfant : Enfants) Texte += Enfant->Tracer(Complet, Traceur);
    return Texte;
  }
  // The null tracer sends the text through the default tracer, whose counter therefore moves.
  std::string Decrire() const override { return GetTracable() ? Tracer(false, nullptr) : std::string(); }

  std::string Nom;
  std::vector<std::unique_ptr<TElementEssai>> Enfants;
};

// A class with a base of its own, traceable through the delegate; it holds a main-line element.
class TAutreBaseEssai : public TObjetInterfacable {
  KY_CLASSE(TAutreBaseEssai, TObjetInterfacable)
};

class TDelegueEssai : public TAutreBaseEssai, public _TDELEGUE_TRACABLE_<TDelegueEssai> {
  KY_CLASSE(TDelegueEssai, TAutreBaseEssai)
 public:
  std::string TracerProprietes(TCustomTraceur* Traceur) const override {
    return Traceur->TracerValeur("Actif", BooleenEnTexte(true));
  }
  std::string TracerContenu(bool Complet, TCustomTraceur* Traceur) const override {
    return Element.Tracer(Complet, Traceur);
  }
  TElementEssai Element{"dedans"};
};

TEST(Traceur, TexteDUnObjetImbrique) {
  TElementEssai Racine("racine");
  Racine.Ajouter("a")->Ajouter("a1");
  Racine.Ajouter("b");
  TCustomTraceur Traceur;
  // The default indentation is two spaces per level. A class name sits at the level of its block
  // and the properties one level deeper, so a1, two levels below the root, has its name six spaces
  // in.
  const std::string Attendu =
      "TElementEssai\r\n"
      "  Nom = racine\r\n"
      "  TElementEssai\r\n"
      "    Nom = a\r\n"
      "    TElementEssai\r\n"
      "      Nom = a1\r\n"
      "  TElementEssai\r\n"
      "    Nom = b\r\n";
  EXPECT_EQ(Racine.Tracer(true, &Traceur), Attendu);
  EXPECT_EQ(Traceur.Niveau(), 0);
  // Four elements, with a class line and a name line for each.
  EXPECT_EQ(Traceur.Compteur(), 8);
  // Every line also went to the tracer's stream.
  const auto& Flux = static_cast<TFluxMemoire&>(Traceur.Flux());
  EXPECT_EQ(std::string(Flux.Octets().begin(), Flux.Octets().end()), Attendu);

  TDelegueEssai Delegue;
  // The delegate's contents are listed even though the flag for a complete trace is false: what to
  // do with that flag is left to TracerContenu, which here just passes it on.
  EXPECT_EQ(TCustomTracable::TracerObjet(&Delegue, false, &Traceur),
            "TDelegueEssai\r\n"
            "  Actif = True\r\n"
            "  TElementEssai\r\n"
            "    Nom = dedans\r\n");
}

TEST(Traceur, NumerosNiveauxEtIndentation) {
  TCustomTraceur Traceur;
  Traceur.SetAvecNumero(true);
  // The number is the running counter padded to six characters, and it comes before the
  // indentation: at level 2, deux is set four spaces further in than un.
  EXPECT_EQ(Traceur.TracerLigne("un"), "[     1 ] un\r\n");
  Traceur.SetNiveau(2);
  EXPECT_EQ(Traceur.TracerLigne("deux"), "[     2 ]     deux\r\n");
  Traceur.SetAvecNumero(false);
  Traceur.SetIndentation(3);
  EXPECT_EQ(Traceur.TracerValeur("Cle", "valeur"), "      Cle = valeur\r\n");
  // A negative level is brought up to 0, so the next lines start at the margin.
  Traceur.SetNiveau(-3);
  EXPECT_EQ(Traceur.Niveau(), 0);
  EXPECT_EQ(Traceur.TracerFormat("%s = %d", "N", 12), "N = 12\r\n");
  EXPECT_EQ(Traceur.OuvrirBloc(BaliseElement, "Bloc"), "Bloc\r\n");
  // Closing gives no text, and the date line below, which has no indentation, needs the level to
  // be back at 0.
  EXPECT_EQ(Traceur.FermerBloc(BaliseElement), "");

  Traceur.SetAvecDate(true);
  EXPECT_THAT(Traceur.TracerLigne("date"),
              testing::MatchesRegex(
                  "[0-9][0-9]/[0-9][0-9]/[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9] \\| date\r\n"));
}

TEST(Traceur, RienNEstProduitNiCompteSansObjetTracableOuTraceurActif) {
  TCustomTraceur Traceur;
  std::vector<std::string> Recus;
  Traceur.SetSurTrace([&](TCustomTraceur& Emetteur, const std::string& Ligne) {
    EXPECT_EQ(&Emetteur, &Traceur);
    Recus.push_back(Ligne);
  });
  EXPECT_EQ(Traceur.TracerLigne(""), "");
  TElementEssai Element("e");
  Element.Ajouter("enfant");
  // Switching the parent off silences its child too, since the child is reached through the
  // parent's contents.
  Element.SetTracable(false);
  EXPECT_EQ(Element.Tracer(true, &Traceur), "");
  EXPECT_EQ(Element.Decrire(), "");
  TAutreBaseEssai PasTracable;
  EXPECT_EQ(TCustomTracable::TracerObjet(&PasTracable, true, &Traceur), "");
  EXPECT_EQ(TCustomTracable::TracerObjet(nullptr, true, &Traceur), "");
  Element.SetTracable(true);
  Traceur.SetActif(false);
  EXPECT_EQ(Element.Tracer(true, &Traceur), "");
  // The counter is never reset, so this one check covers the attempts above: an empty line, an
  // element switched off, an object that cannot be traced, a null pointer and an inactive tracer.
  EXPECT_EQ(Traceur.Compteur(), 0);
  EXPECT_TRUE(Recus.empty());
  EXPECT_EQ(Traceur.Flux().Taille(), 0);

  Traceur.SetActif(true);
  Traceur.TracerLigne("vue");
  EXPECT_EQ(Recus, std::vector<std::string>{"vue\r\n"});
}

TEST(Traceur, UneExceptionDansUneTraceRendLeNiveau) {
  TElementEssai Racine("racine");
  Racine.Ajouter("a")->Ajouter("piege");
  TCustomTraceur Traceur;
  // Starting at 1 tells a level that is restored from one that is merely reset to 0.
  Traceur.SetNiveau(1);
  EXPECT_THROW(Racine.Tracer(true, &Traceur), std::runtime_error);
  EXPECT_EQ(Traceur.Niveau(), 1);
}

TEST(Traceur, LeTraceurParDefautServeQuandAucunNEstDonne) {
  TCustomTraceur* Defaut = TraceurParDefaut();
  ASSERT_NE(Defaut, nullptr);
  EXPECT_EQ(TraceurParDefaut(), Defaut);
  EXPECT_TRUE(TClasseFinalisable::EstEnregistree(ClasseDe<TTraceurParDefaut>()));
  // The default tracer is shared by the whole process and earlier tests may have moved its
  // counter, so the check is on the difference: one class line and one name line.
  const int32_t Avant = Defaut->Compteur();
  TElementEssai Element("e");
  EXPECT_EQ(Element.Decrire(), "TElementEssai\r\n  Nom = e\r\n");
  EXPECT_EQ(Defaut->Compteur(), Avant + 2);
}

TEST(Traceur, LeTraceurEnMemoireGardeSesLignesLesPlusRecentes) {
  TCustomTraceur Traceur;
  Traceur.SetTailleMemoireMax(100);
  for (int i = 0; i < 1000; ++i) Traceur.TracerFormat("ligne %d", i);
  const auto& Flux = static_cast<TFluxMemoire&>(Traceur.Flux());
  const std::string Texte(Flux.Octets().begin(), Flux.Octets().end());
  EXPECT_LE(Texte.size(), 100u);
  EXPECT_TRUE(Texte.starts_with("ligne ")) << Texte;  // whole lines only
  EXPECT_TRUE(Texte.ends_with("ligne 999\r\n")) << Texte;
  // The lines are still handed back whole, and counted.
  EXPECT_EQ(Traceur.Compteur(), 1000);
  // 300 characters plus CR LF make 302, handed back in full although the memory limit is 100.
  EXPECT_EQ(Traceur.TracerLigne(std::string(300, 'x')).size(), 302u);
  // The bound comes to 150 bytes, less than the 302 just traced, so a line longer than the limit
  // must not stay whole in the stream.
  EXPECT_LE(Traceur.Flux().Taille(), 100 / 2 + 100);
  EXPECT_EQ(TCustomTraceur().TailleMemoireMax(), TCustomTraceur::TailleMemoireParDefaut);
}

TEST(Traceur, LeTraceurSurFichierCreeEtVideLeFichier) {
  TDossierTemporaire Dossier;
  const std::string Chemin = Dossier / "essai.trace";
  EcrireFichierEssai(Chemin, "ancien contenu\n");
  {
    // The inner scope destroys the tracer before the file is read, so nothing it might still hold
    // can be missing from the comparison.
    TCustomTraceur Traceur(Chemin);
    Traceur.TracerLigne("une");
    Traceur.TracerLigne("deux");
  }
  EXPECT_EQ(LireFichierEssai(Chemin), "une\r\ndeux\r\n");
  EXPECT_THROW(TCustomTraceur(Dossier / "absent/x.trace"), EErreurFluxFichier);
}

TEST(Traceur, EnsemblesDOptions) {
  // Bit i of Membres stands for Noms[i], and neighbouring members are joined into a range. 0b1101
  // has bits 0, 2 and 3, hence the first name alone, then the third to the fourth. Bits past the
  // last name are ignored, so 0b110000 gives an empty set.
  const std::string_view Noms[] = {"OC_Globale", "OC_AvecDestruction", "OC_AvecTrace", "OC_AvecMessage"};
  struct Cas {
    uint64_t Membres;
    const char* Attendu;
  };
  for (const Cas& C :
       {Cas{0b1101, "[OC_Globale,OC_AvecTrace..OC_AvecMessage]"}, Cas{0, "[]"},
        Cas{0b0110, "[OC_AvecDestruction..OC_AvecTrace]"}, Cas{0b0101, "[OC_Globale,OC_AvecTrace]"},
        Cas{0b1111, "[OC_Globale..OC_AvecMessage]"}, Cas{0b1000, "[OC_AvecMessage]"}, Cas{0b110000, "[]"}})
    EXPECT_EQ(OptionsEnTexte(Noms, C.Membres), C.Attendu) << C.Membres;
}

TEST(TracerInstance, DescriptionsSepareesParUnRetourALaLigne) {
  TElementEssai A("a"), B("b"), C("c");
  TAutreBaseEssai PasTracable;
  TTracerInstance Description(false, true, nullptr);
  // The untraceable instance returns 0 like the others but adds neither text nor separator, so a
  // and b stay exactly one empty line apart.
  for (TObjetInterfacable* Instance : std::initializer_list<TObjetInterfacable*>{&A, &PasTracable, &B, &C})
    EXPECT_EQ(Description.Traiter(Instance), 0);
  EXPECT_EQ(
      Description.Texte(),
      "TElementEssai\r\n  Nom = a\r\n\r\nTElementEssai\r\n  Nom = b\r\n\r\nTElementEssai\r\n  Nom = c\r\n");

  TCustomTraceur Traceur;
  Traceur.SetIndentation(4);
  TTracerInstance Traces(true, false, &Traceur);
  Traces.Traiter(&A);
  Traces.Traiter(&PasTracable);
  Traces.Traiter(&B);
  EXPECT_EQ(Traces.Texte(), "TElementEssai\r\n    Nom = a\r\nTElementEssai\r\n    Nom = b\r\n");
}

}  // namespace
