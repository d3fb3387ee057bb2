/*
 * Checks how an object with a table of published properties gets its list of parameters, and how
 * that list is written, read back and described. The properties are registered once for the suite,
 * before a test builds an object. The round trip goes through ObjetEcrit and ObjetLu: the caller
 * owns the object that ObjetLu returns, while an object read as a property's value goes to the
 * collector.
 */
#include "network/Serialisable.h"

#include <gtest/gtest.h>

#include "network/ParametreObjetReseau.h"
#include "tests/network/OrdresEssai.h"
#include "tests/runtime/FormeOctets.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_serialisable {

namespace {

class TObjetPublie : public TSerializable {
  KY_CLASSE(TObjetPublie, TSerializable)
 public:
  // Numero takes position 0 and Lien position 2, which leaves a gap at 1. Trace gives no position
  // and comes after Lien, for a list of 4 elements.
  static constexpr TypeInfoPropriete ProprietesPubliees[] = {
      {"Numero", "Cardinal", tkInteger, nullptr, 0},
      {"Lien", "TErreur", tkClass, &TErreur::ClasseStatique, 2},
      {"Trace", "TMethod", tkMethod},
  };
};

class Serialisable : public EssaiReseau {
 protected:
  static void SetUpTestSuite() {
    EssaiReseau::SetUpTestSuite();
    EnregistrerProprietesPubliees<TObjetPublie>();
  }
};

TEST_F(Serialisable, LesUnitesEnregistrentLesClassesReseau) {
  // Class properties share one value class, filed under this name: Lien is declared as TErreur and
  // still gets a TParametreObjetReseau.
  EXPECT_EQ(TrouverClasseParametre("TOBJECT"), &ClasseDe<TParametreObjetReseau>());
  for (const char* Nom :
       {"TFSModeRequete", "TFSModeReponse", "TFSDeclarationObjet", "TFSContenuObjet", "TParametrePublie",
        "TListeParametresPublies", "TListeParametresPubliesReseau", "TInfoDeclarationObjetReseau",
        "TFSObjetParReference", "TDeclarationObjetsReseau", "TParametreObjetReseau"})
    EXPECT_NE(TGestionnaireNomsDeClasse::Chercher(Nom), nullptr) << Nom;
}

// One value per published property, of the class its type names; a class property gets the network
// object value; a type without value class, none.
TEST_F(Serialisable, LaListeEstConstruiteAuPremierUsage) {
  TObjetPublie Objet;
  // Construction alone makes no list; the call to ListeParametres on the next line does.
  EXPECT_FALSE(Objet.ListeParametresCreee());
  TListeParametresPublies& Liste = Objet.ListeParametres();
  ASSERT_EQ(Liste.GetNombreElements(), 4) << "with the gap at position 1";
  EXPECT_NE(dynamic_cast<TParametreCardinal*>(Liste.ParametrePublie(0)->Valeur()), nullptr);
  EXPECT_EQ(Liste.ParametrePublie(0)->Valeur()->GetNom(), "Numero");
  // The gap has a descriptor, but that descriptor has no value.
  EXPECT_EQ(Liste.ParametrePublie(1)->Valeur(), nullptr);
  EXPECT_NE(Objet.ParametreDe<TParametreObjetReseau>("Lien"), nullptr);
  EXPECT_EQ(Objet.Parametre("Trace"), nullptr);
  EXPECT_EQ(Objet.Parametre("Absent"), nullptr);
  EXPECT_EQ(Objet.ParametreDe<TParametreInteger>("Numero"), nullptr) << "of another class";
}

TEST_F(Serialisable, AllerRetourDeLaFormeSauvee) {
  TObjetPublie Objet;
  Objet.SetCollectable(true);
  Objet.ParametreDe<TParametreCardinal>("Numero")->SetValeur(0xCAFE);
  // A local object, so it is built outside the collector, which must not come to own it.
  TErreur Lien(SansRamasseMiettes);
  Lien.SetMessage("lien");
  Objet.ParametreDe<TParametreObjetReseau>("Lien")->SetValeur(&Lien);

  std::unique_ptr<TObjetInterfacable> Lu = ObjetLu(ObjetEcrit(&Objet));
  auto* Copie = dynamic_cast<TObjetPublie*>(Lu.get());
  ASSERT_NE(Copie, nullptr);
  EXPECT_TRUE(Copie->GetCollectable());
  EXPECT_EQ(Copie->ParametreDe<TParametreCardinal>("Numero")->GetValeur(), 0xCAFEu);
  auto* LienLu = dynamic_cast<TErreur*>(Copie->ParametreDe<TParametreObjetReseau>("Lien")->GetValeur());
  ASSERT_NE(LienLu, nullptr);
  EXPECT_EQ(LienLu->Message(), "lien");
  EXPECT_TRUE(TRamasseMiettes::EstEnregistre(LienLu)) << "an object read into the value belongs to nobody";
  // The object read belongs to Lu; if the collector held it as well, it would have two owners.
  EXPECT_FALSE(TRamasseMiettes::EstEnregistre(Copie));
}

// In place of the list, or of a descriptor's value, another object is refused and freed.
TEST_F(Serialisable, UneFormeEtrangereEstRefusee) {
  TErreur Intrus(SansRamasseMiettes);
  // A form written by hand up to the place of the list, where a TErreur follows instead.
  const Octets PasUneListe = Ch("TObjetPublie") + Ch("NIL") + Octets{0} + ObjetEcrit(&Intrus);
  EXPECT_THROW(ObjetLu(PasUneListe), EErreurLectureFlux);

  TParametrePublie Descripteur;
  const Octets Base = ObjetEcrit(&Descripteur);
  // Seven bytes are the 4-byte length and the 3 letters of "NIL"; cutting them leaves the form
  // open exactly where the value goes.
  const Octets SansValeur(Base.begin(), Base.end() - 7);  // "NIL" as the value
  EXPECT_THROW(ObjetLu(SansValeur + ObjetEcrit(&Intrus)), EErreurLectureFlux);
  EXPECT_EQ(Collectes(), 0);
}

TEST_F(Serialisable, Trace) {
  TObjetPublie Objet;
  Objet.ParametreDe<TParametreCardinal>("Numero")->SetValeur(7);
  const std::string Trace = Objet.Decrire();
  // A search backwards from position 0 can match only at the start, so this tests the first line.
  EXPECT_EQ(Trace.rfind("TObjetPublie\r\n", 0), 0u) << Trace;
  EXPECT_NE(Trace.find("Libelle = Numero"), std::string::npos) << Trace;
  EXPECT_NE(Trace.find("Valeur = 7"), std::string::npos) << Trace;
  EXPECT_NE(Trace.find("IObjetReseau"), std::string::npos) << Trace;
}

}  // namespace

}  // namespace essai_serialisable
