/*
 * Follows a network order from its treatment to its answer. Traiter hands the order to a behaviour
 * class, which executes it locally or passes it to its interlocutors, and gives back null or a
 * tree of TErreur. Between two sides the path is EcrireRequeteOrdre, ExecuterOrdreRecu, then
 * LireReponseOrdre, and the mode of each parameter decides which of the two messages carries it.
 * Much of what is checked is ownership: a tree belongs either to its order or to the collector,
 * whose count Collectes() reports.
 */
#include "network/OrdreReseau.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/FormatsReseau.h"
#include "network/Interlocuteur.h"
#include "tests/network/OrdresEssai.h"
#include "tests/runtime/FormeOctets.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_ordre_reseau {

namespace {

using OrdreReseau = EssaiReseau;

// Lists the direct children alone, in order, without going down the tree. The cast is unchecked,
// so the children must be TErreur objects.
std::vector<std::string> MessagesEnfants(const TErreur* Erreur) {
  std::vector<std::string> Messages;
  for (int32_t i = 0; i < Erreur->NombreEnfants(); ++i)
    Messages.push_back(static_cast<const TErreur*>(Erreur->Enfant(i))->Message());
  return Messages;
}

// An object that sends orders, as a client/server component does.
class TComposantEssai : public TObjetInterfacable, public IInterlocuteurReseau {
  KY_CLASSE(TComposantEssai, TObjetInterfacable)
 public:
  // Both ways of sending count here, so one call of each gives 2.
  int32_t Envois = 0;
  TErreur* EnvoyerOrdreReseauSynchrone(TOrdreReseau&) override {
    ++Envois;
    // A recognisable message lets the test see that the caller received this very answer.
    return new TErreur("envoy\xE9");
  }
  void EnvoyerOrdreReseau(TOrdreReseau&) override { ++Envois; }
};

// A behaviour the object does not implement gives the error tree, never an exception.
TEST_F(OrdreReseau, UnComportementNonImplementeDonneUneErreur) {
  TOrdreEssai Ordre;
  TInterlocuteur Interlocuteur;
  TInterlocuteurReseau InterlocuteurReseau;
  struct Cas {
    TComportementCS* Comportement;
    TObjetInterfacable* Objet;
    std::string Attendu;
  };
  TComportementCS Base;
  TComportementLocal Local;
  TComportementOrdreParDefaut ParDefaut;
  // Each row pairs a behaviour with an object that cannot carry it out. The base behaviour refuses
  // even TOrdreEssai, which does support the local one; the message names the class of the
  // behaviour and that of the object.
  const Cas Table[] = {
      {&Local, &Interlocuteur,
       "Le comportement client serveur TComportementLocal n'est pas impl\xE9ment\xE9 par la classe "
       "TInterlocuteur"},
      {&ParDefaut, &InterlocuteurReseau,
       "Le comportement client serveur TComportementOrdreParDefaut n'est pas impl\xE9ment\xE9 par la classe "
       "TInterlocuteurReseau"},
      {&Base, &Ordre,
       "Le comportement client serveur TComportementCS n'est pas impl\xE9ment\xE9 par la classe TOrdreEssai"},
  };
  for (const Cas& C : Table) {
    TErreur* Erreur = C.Comportement->Executer(*C.Objet);
    ASSERT_NE(Erreur, nullptr);
    EXPECT_EQ(Erreur->Message(), C.Attendu);
    EXPECT_TRUE(Erreur->EstTemporaire());
  }
  TErreur* Erreur = nullptr;
  // The same refusal reached through the order, which is given the class of the behaviour instead
  // of an instance, so the text must equal that of the third row.
  EXPECT_NO_THROW(Erreur = Ordre.Traiter(&ClasseDe<TComportementCS>()));
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur->Message(), Table[2].Attendu);
  EXPECT_THROW(Ordre.Traiter(&ClasseDe<TErreur>()), std::logic_error)
      << "not a behaviour: a fault of the caller";
}

TEST_F(OrdreReseau, LeComportementLocalExecuteEtLOrdreGardeSonArbre) {
  TOrdreEssai Ordre;
  Ordre.SetNombre(-4);
  TErreur* Erreur = Ordre.Traiter(&ClasseDe<TComportementLocal>());
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur, Ordre.Erreur());
  EXPECT_FALSE(Erreur->EstTemporaire()) << "the order owns its tree";
  // The order computes its result even when it reports an error: -4 is doubled to -8.
  EXPECT_EQ(Ordre.Resultat(), -8);
  Ordre.SetNombre(3);
  // A new treatment replaces the error of the previous one, so the pointer Erreur must not be used
  // past this call.
  EXPECT_EQ(Ordre.Traiter(&ClasseDe<TComportementLocal>()), nullptr);
  EXPECT_EQ(Ordre.Erreur(), nullptr) << "the former tree was freed";
  EXPECT_EQ(Collectes(), 0);
}

// Having nobody to address is not a failure: the answer is null and not a root without children.
TEST_F(OrdreReseau, TraiterParDefautSansInterlocuteurDonneNil) {
  TOrdreEssai Ordre;
  EXPECT_EQ(Ordre.TraiterParDefaut(), nullptr);
  EXPECT_EQ(Ordre.Traiter(), nullptr) << "the default behaviour";
}

// Each failure becomes a child of one tree, in the order of the interlocutors; an interlocutor that
// executes the order here hands over the order's own tree, which the order then no longer holds.
TEST_F(OrdreReseau, TraiterParDefautRassembleLesEchecsDansLOrdre) {
  TOrdreEssai Ordre;
  // A negative number makes the local execution fail, which gives the last interlocutor below a
  // tree to hand over.
  Ordre.SetNombre(-1);
  auto Echec = [](const char* Message) {
    return [Message](TOrdreReseau&, TInterlocuteurReseau&) { return new TErreur(Message); };
  };
  // With no component, these interlocutors rely on their handler alone. Reussi returns null and
  // Muet is a plain TInterlocuteur, so neither adds a child: five interlocutors give three
  // children.
  TInterlocuteurReseau Premier(nullptr, Echec("premier"));
  TInterlocuteurReseau Reussi(nullptr,
                              [](TOrdreReseau&, TInterlocuteurReseau&) -> TErreur* { return nullptr; });
  TInterlocuteur Muet;
  TInterlocuteurReseau Second(nullptr, Echec("second"));
  TInterlocuteurReseau Local(
      nullptr, [](TOrdreReseau& O, TInterlocuteurReseau& I) { return I.ExecuterLocalement(O); });
  for (TObjetInterfacable* I :
       std::initializer_list<TObjetInterfacable*>{&Premier, &Reussi, &Muet, &Second, &Local})
    Ordre.AjouterInterlocuteur(I);

  TErreur* Arbre = Ordre.Traiter();
  ASSERT_NE(Arbre, nullptr);
  EXPECT_EQ(Arbre->Message(), "TOrdreReseau.TraiterParDefaut");
  EXPECT_EQ(MessagesEnfants(Arbre), (std::vector<std::string>{"premier", "second", "Nombre n\xE9gatif"}));
  // Had the order kept its tree as well, it and the root would both own the same object.
  EXPECT_EQ(Ordre.Erreur(), nullptr);
  EXPECT_TRUE(Arbre->EstTemporaire());
  EXPECT_EQ(Collectes(), 1) << "only the root is the collector's";

  Ordre.RetirerInterlocuteur(&Premier);
  EXPECT_EQ(Ordre.NombreInterlocuteurs(), 4);
}

TEST_F(OrdreReseau, LInterlocuteurReseauTransmetASonComposant) {
  TOrdreEssai Ordre;
  TComposantEssai Composant;
  TInterlocuteurReseau AvecComposant(&Composant, nullptr);
  TErreur* Erreur = AvecComposant.EnvoyerOrdreReseauSynchrone(Ordre);
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur->Message(), "envoy\xE9");
  AvecComposant.EnvoyerOrdreReseau(Ordre);
  EXPECT_EQ(Composant.Envois, 2);
  EXPECT_EQ(AvecComposant.DonnerOrdre(Ordre), nullptr) << "no handler";

  TOrdreInterdit SansInterface;
  struct Cas {
    TObjetInterfacable* Composant;
    const char* Attendu;
  };
  // A component without the sending interface and a null component both give an error, the null
  // one being named NIL in the text.
  const Cas Table[] = {
      {&SansInterface,
       "L'interface IInterlocuteurReseau n'est pas impl\xE9ment\xE9"
       "e par la classe TOrdreInterdit"},
      {nullptr,
       "L'interface IInterlocuteurReseau n'est pas impl\xE9ment\xE9"
       "e par la classe NIL"},
  };
  for (const Cas& C : Table) {
    TInterlocuteurReseau Interlocuteur(C.Composant, nullptr);
    TErreur* Refus = Interlocuteur.EnvoyerOrdreReseauSynchrone(Ordre);
    ASSERT_NE(Refus, nullptr);
    EXPECT_EQ(Refus->Message(), C.Attendu);
    // This way of sending returns nothing, so a refusal cannot be reported; the call just has to
    // come back without throwing.
    Interlocuteur.EnvoyerOrdreReseau(Ordre);
  }
  TInterlocuteurReseau LuiMeme;
  // An interlocutor has the same sending methods as a component, so forwarding to itself would
  // recurse without end.
  LuiMeme.SetComposant(&LuiMeme);
  ASSERT_NE(LuiMeme.EnvoyerOrdreReseauSynchrone(Ordre), nullptr) << "never forwards to itself";
}

// Which modes a parameter travels in, and with which format, after each choice.
TEST_F(OrdreReseau, ChoisirModes) {
  const TClasse* Requete = &ClasseDe<TFSModeRequete>();
  const TClasse* Reponse = &ClasseDe<TFSModeReponse>();
  const TClasse* Reference = &ClasseDe<TFSObjetParReference>();
  TParametrePublieReseau Parametre;
  // Set to something other than null so that the null expected next can only have been written by
  // Voyage.
  const TClasse* Format = Reference;
  EXPECT_TRUE(Parametre.Voyage(nullptr, Format));
  EXPECT_EQ(Format, nullptr) << "at creation only the plain form, without format";
  EXPECT_FALSE(Parametre.Voyage(Requete, Format));
  EXPECT_FALSE(Parametre.Voyage(Reponse, Format));

  struct Cas {
    TypeModeParametre Mode;
    const TClasse* Format;
    bool EnRequete, EnReponse;
  };
  const Cas Table[] = {
      {MP_RequeteEtReponse, Reference, true, true},
      {MP_Requete, nullptr, true, false},
      {MP_Reponse, Reference, false, true},
      {MP_RequeteEtReponse, nullptr, true, true},
  };
  // The same parameter goes through the rows, so each choice must fully replace the one before:
  // after MP_Requete, MP_Reponse has to stop it travelling in requests.
  for (const Cas& C : Table) {
    Parametre.ChoisirModes(C.Mode, C.Format);
    // No row expects this class as format, so a match shows that Voyage filled it in. The format
    // is checked just for the modes in which the parameter travels.
    const TClasse* Trouve = Requete;
    EXPECT_EQ(Parametre.Voyage(Requete, Trouve), C.EnRequete) << C.Mode;
    if (C.EnRequete) {
      EXPECT_EQ(Trouve, C.Format) << C.Mode;
    }
    Trouve = Requete;
    EXPECT_EQ(Parametre.Voyage(Reponse, Trouve), C.EnReponse) << C.Mode;
    if (C.EnReponse) {
      EXPECT_EQ(Trouve, C.Format) << C.Mode;
    }
    EXPECT_TRUE(Parametre.Voyage(nullptr, Trouve));
  }
}

// The request carries the request-mode parameters in property order, each as its typed value; the
// answer the answer-mode ones, then the error tree.
TEST_F(OrdreReseau, FormesRequeteEtReponse) {
  TOrdreEssai Ordre;
  Ordre.SetNombre(21);
  Ordre.SetTexte("abc");
  // A parameter is written as its name, a 32-bit zero, a zero byte, then the form of its value.
  auto Valeur = [](std::string_view Nom, const Octets& Forme) {
    return Ch(Nom) + Int32(0) + Octets{0} + Forme;
  };
  EXPECT_EQ(EcrireRequeteOrdre(Ordre), Valeur("Nombre", Int32(21)) + Valeur("Texte", Ch("abc")));

  ASSERT_EQ(Ordre.Traiter(&ClasseDe<TComportementLocal>()), nullptr);
  // Nombre is absent because it travels in requests alone, and NIL stands where the error tree
  // would be. The execution doubled 21 to 42 and added "!" to the text.
  EXPECT_EQ(EcrireReponseOrdre(Ordre),
            Valeur("Texte", Ch("abc!")) + Valeur("Resultat", Int32(42)) + Ch("NIL"));

  // The same order is executed a second time, so its text grows from "abc!" to "abc!!". In the
  // tree, each message is followed by the number of children: 1 for the root, 0 for "cause".
  Ordre.SetNombre(-1);
  ASSERT_NE(Ordre.Traiter(&ClasseDe<TComportementLocal>()), nullptr);
  const Octets Arbre = Ch("TErreur") + Ch("NIL") + Ch("Nombre n\xE9gatif") + Int32(1) + Ch("TErreur") +
                       Ch("NIL") + Ch("cause") + Int32(0);
  EXPECT_EQ(EcrireReponseOrdre(Ordre), Valeur("Texte", Ch("abc!!")) + Valeur("Resultat", Int32(-2)) + Arbre);
}

// The sender's order, sent in request mode, executed on the other side and read back from its answer,
// holds the answer's parameters and error tree; its request-only parameters are its own.
TEST_F(OrdreReseau, AllerRetourRequeteReponse) {
  // The receiving side builds the order from its name, so the class has to be registered before
  // ExecuterOrdreRecu is called.
  EnregistrerOrdreAutorise<TOrdreEssai>();
  for (int32_t Nombre : {5, -3}) {
    TOrdreEssai Envoye;
    Envoye.SetNombre(Nombre);
    Envoye.SetTexte("x");
    std::vector<uint8_t> Reponse;
    // Both numbers give ORR_Execute: the code says that the order ran, and the failure of -3
    // travels inside the answer as its error tree.
    ASSERT_EQ(ExecuterOrdreRecu("TOrdreEssai", EcrireRequeteOrdre(Envoye), Reponse), ORR_Execute);
    // Changed after the request was written, so that an answer carrying the number would be seen
    // to overwrite 100.
    Envoye.SetNombre(100);
    TErreur* Erreur = LireReponseOrdre(Envoye, "TOrdreEssai", Reponse);
    EXPECT_EQ(Envoye.Resultat(), 2 * Nombre);
    EXPECT_EQ(Envoye.Texte(), "x!");
    EXPECT_EQ(Envoye.Nombre(), 100) << "request mode only: not in the answer";
    EXPECT_EQ(Erreur, Envoye.Erreur());
    if (Nombre >= 0) {
      EXPECT_EQ(Erreur, nullptr);
    } else {
      ASSERT_NE(Erreur, nullptr);
      EXPECT_EQ(Erreur->Message(), "Nombre n\xE9gatif");
      EXPECT_EQ(MessagesEnfants(Erreur), std::vector<std::string>{"cause"});
      EXPECT_FALSE(Erreur->EstTemporaire());
    }
    EXPECT_FALSE(TRamasseMiettes::EstEnregistre(&Envoye)) << "the sender's order stays the sender's";
  }
  EXPECT_EQ(Collectes(), 0);
}

// The order's form with a format class is that format's; without, the serialisable form.
TEST_F(OrdreReseau, EcrireEtLireSelonLeFormat) {
  TOrdreEssai Ordre;
  Ordre.SetNombre(7);
  Ordre.SetTexte("t");
  TBinaryFormatter Formatter;
  Ordre.Ecrire(Formatter, &ClasseDe<TFSModeRequete>());
  EXPECT_EQ(static_cast<TFluxMemoire&>(Formatter.Flux()).Octets(), EcrireRequeteOrdre(Ordre));

  // Reading starts where the writing stopped unless the position is put back to the beginning.
  Formatter.SetPosition(0);
  TOrdreEssai Lu;
  Lu.Lire(Formatter, &ClasseDe<TFSModeRequete>());
  EXPECT_EQ(Lu.Nombre(), 7);
  EXPECT_EQ(Lu.Texte(), "t");
  EXPECT_TRUE(Lu.GetCollectable());
  EXPECT_FALSE(TRamasseMiettes::EstEnregistre(&Lu)) << "an order read belongs to its reader";

  const Octets Plein = ObjetEcrit(&Ordre);
  std::unique_ptr<TObjetInterfacable> Copie = ObjetLu(Plein);
  auto* Relu = dynamic_cast<TOrdreEssai*>(Copie.get());
  ASSERT_NE(Relu, nullptr);
  EXPECT_EQ(Relu->Nombre(), 7);
  EXPECT_EQ(Relu->Texte(), "t");
  // The order was not executed before being written, so its result is still 0.
  EXPECT_EQ(Relu->Resultat(), 0);
  // 7 and 8 take the same space, so the sizes can differ only if another set of parameters travels
  // in the request.
  Relu->SetNombre(8);
  EXPECT_EQ(EcrireRequeteOrdre(*Relu).size(), EcrireRequeteOrdre(Ordre).size())
      << "the order's own list replaces a plain one read back";
}

}  // namespace

}  // namespace essai_ordre_reseau
