/*
 * Exercises the allow-list that decides which order classes a received name may create, and the
 * reading of requests and answers around it. A test writes a request with EcrireRequeteOrdre,
 * hands it with a name to ExecuterOrdreRecu, then checks the returned code and the answer bytes;
 * where the answer matters, it goes on to LireReponseOrdre with the order that was sent. The
 * static construction counters of the order classes show whether a refused name created an object.
 */
#include "network/OrdresAutorises.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/network/OrdresEssai.h"
#include "tests/runtime/FormeOctets.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_ordres_autorises {

namespace {

// Concrete and derived from TOrdreReseau like an admissible order, so its 46-character name is
// what sets it apart in the refusal test.
class TOrdreAuNomBeaucoupTropLongPourUnMessageReseau : public TOrdreReseau {
  KY_CLASSE(TOrdreAuNomBeaucoupTropLongPourUnMessageReseau, TOrdreReseau)
 public:
  TErreur* Executer() override { return nullptr; }
};

class OrdresAutorises : public EssaiReseau {
 protected:
  // Hides the base's static function, which gtest then no longer calls by itself, hence the
  // explicit call.
  static void SetUpTestSuite() {
    EssaiReseau::SetUpTestSuite();
    EnregistrerClasseSerialisable<TOrdreInterdit>();
  }
};

TEST_F(OrdresAutorises, SeulsLesOrdresInstanciablesSontAdmis) {
  EXPECT_EQ(NombreOrdresAutorises(), 0) << "empty in this system";
  // Three kinds of refusal: the base of the orders itself, two classes that are not orders, and an
  // order whose name is too long. The count read afterwards shows that a throw adds nothing.
  for (const TClasse* Classe : {&ClasseDe<TOrdreReseau>(), &ClasseDe<TErreur>(), &ClasseDe<TObjetIdentifie>(),
                                &ClasseDe<TOrdreAuNomBeaucoupTropLongPourUnMessageReseau>()})
    EXPECT_THROW(EnregistrerOrdreAutorise(*Classe), std::logic_error) << Classe->Nom();
  EXPECT_EQ(NombreOrdresAutorises(), 0);
  EnregistrerOrdreAutorise<TOrdreEssai>();
  EXPECT_EQ(ChercherOrdreAutorise("TOrdreEssai"), &ClasseDe<TOrdreEssai>());
  // The lookup is case-sensitive.
  EXPECT_EQ(ChercherOrdreAutorise("tordreessai"), nullptr);
  RetirerOrdreAutorise(ClasseDe<TOrdreEssai>());
  EXPECT_EQ(NombreOrdresAutorises(), 0);
}

// A name that is not an allowed order, whatever else it names, creates nothing and gets no answer.
TEST_F(OrdresAutorises, UnNomNonAutoriseNeCreeRien) {
  TOrdreEssai Modele;
  Modele.SetNombre(1);
  const std::vector<uint8_t> Requete = EcrireRequeteOrdre(Modele);
  const Octets Erreur = ObjetEcrit(new TErreur("x"));
  // Building the model was counted too; from here on the counter holds what a received name
  // creates.
  TOrdreEssai::Constructions = 0;
  struct Cas {
    const char* Nom;
    std::vector<uint8_t> Donnees;
  };
  // TErreur comes once with bytes that really are a TErreur and once with an order's request: the
  // name decides, whatever the content.
  const Cas Table[] = {
      {"TErreur", Erreur},         {"TErreur", Requete}, {"TOrdreInterdit", Requete},
      {"TOrdreEssai", Requete},  // not admitted in this test
      {"TFSModeRequete", Requete}, {"Inconnu", Requete}, {"", {}},
  };
  // Taken after ObjetEcrit was given a new TErreur, so the last check compares with this count and
  // not with zero.
  const int32_t Avant = Collectes();
  for (const Cas& C : Table) {
    // Filled beforehand, to show that a refusal clears the caller's buffer.
    std::vector<uint8_t> Reponse{1, 2, 3};
    EXPECT_EQ(ExecuterOrdreRecu(C.Nom, C.Donnees, Reponse), ORR_NonAutorise) << C.Nom;
    EXPECT_TRUE(Reponse.empty()) << C.Nom;
  }
  EXPECT_EQ(TOrdreEssai::Constructions, 0);
  EXPECT_EQ(TOrdreInterdit::Constructions, 0);
  EXPECT_EQ(Collectes(), Avant);
}

// Bytes that are not the order's request: nothing executed, nothing answered, nothing left behind.
TEST_F(OrdresAutorises, UneRequeteIllisibleEstIgnoree) {
  EnregistrerOrdreAutorise<TOrdreEssai>();
  TOrdreEssai Modele;
  Modele.SetNombre(9);
  Modele.SetTexte("abc");
  const std::vector<uint8_t> Requete = EcrireRequeteOrdre(Modele);
  std::vector<uint8_t> Longueur = Requete;
  Longueur[0] = 0xFF;  // the first name's length beyond the bytes
  Longueur[3] = 0x7F;
  const std::vector<uint8_t> Table[] = {
      {},
      std::vector<uint8_t>(Requete.begin(), Requete.end() - 1),
      std::vector<uint8_t>(Requete.begin(), Requete.begin() + 10),
      Longueur,
  };
  for (const std::vector<uint8_t>& Donnees : Table) {
    std::vector<uint8_t> Reponse;
    EXPECT_EQ(ExecuterOrdreRecu("TOrdreEssai", Donnees, Reponse), ORR_Illisible) << Donnees.size();
    EXPECT_TRUE(Reponse.empty());
  }
  EXPECT_EQ(Collectes(), 0);
  std::vector<uint8_t> Reponse;
  // The intact bytes still run after the four failures, so those came from the bytes and not from
  // the class.
  EXPECT_EQ(ExecuterOrdreRecu("TOrdreEssai", Requete, Reponse), ORR_Execute);
  EXPECT_FALSE(Reponse.empty());
}

// An exception out of an order's execution goes back as its error tree.
class TOrdreQuiLeve : public TOrdreReseau {
  KY_CLASSE(TOrdreQuiLeve, TOrdreReseau)
 public:
  TErreur* Executer() override { throw std::runtime_error("panne"); }
};

TEST_F(OrdresAutorises, UneExceptionDevientLArbreDErreurs) {
  EnregistrerOrdreAutorise<TOrdreQuiLeve>();
  TOrdreQuiLeve Envoye;
  std::vector<uint8_t> Reponse;
  // The code is ORR_Execute although the execution threw: the failure travels inside the answer.
  EXPECT_EQ(ExecuterOrdreRecu("TOrdreQuiLeve", EcrireRequeteOrdre(Envoye), Reponse), ORR_Execute);
  TErreur* Erreur = LireReponseOrdre(Envoye, "TOrdreQuiLeve", Reponse);
  ASSERT_NE(Erreur, nullptr);
  EXPECT_EQ(Erreur->Message(), "panne");
  // The fixture does not withdraw this class; left in the list, it would break the count of 0 that
  // another test starts from.
  RetirerOrdreAutorise(ClasseDe<TOrdreQuiLeve>());
}

// An answer is read only into the class of the order sent; anything else leaves the order as it was.
TEST_F(OrdresAutorises, UneReponseDUneAutreClasseEstAbsente) {
  EnregistrerOrdreAutorise<TOrdreEssai>();
  TOrdreEssai Envoye;
  Envoye.SetNombre(4);
  Envoye.SetTexte("t");
  std::vector<uint8_t> Reponse;
  ASSERT_EQ(ExecuterOrdreRecu("TOrdreEssai", EcrireRequeteOrdre(Envoye), Reponse), ORR_Execute);
  struct Cas {
    const char* Nom;
    std::vector<uint8_t> Donnees;
    bool AvecRaison;
  };
  // The last row has the right class but lacks two bytes, so reading starts and fails: the error
  // then carries one child, the reason. The other rows give none.
  const Cas Table[] = {
      {"TOrdreInterdit", Reponse, false},
      {"TErreur", ObjetEcrit(new TErreur("x")), false},
      {"TOrdreEssai", {}, false},
      {"TOrdreEssai", std::vector<uint8_t>(Reponse.begin(), Reponse.end() - 2), true},
  };
  for (const Cas& C : Table) {
    TErreur* Erreur = LireReponseOrdre(Envoye, C.Nom, C.Donnees);
    ASSERT_NE(Erreur, nullptr) << C.Nom;
    EXPECT_EQ(Erreur->Message(), TexteReponseOrdreAbsente);
    EXPECT_EQ(Erreur->NombreEnfants(), C.AvecRaison ? 1 : 0) << C.Nom;
    EXPECT_TRUE(Erreur->EstTemporaire());
    EXPECT_EQ(Envoye.Resultat(), 0) << "unchanged";
    EXPECT_EQ(Envoye.Texte(), "t");
    EXPECT_EQ(Envoye.Erreur(), nullptr);
  }
  EXPECT_EQ(TOrdreInterdit::Constructions, 0);
  // The whole answer is accepted after the four failures: null means no error, and Resultat
  // becomes 2 * 4 = 8.
  EXPECT_EQ(LireReponseOrdre(Envoye, "TOrdreEssai", Reponse), nullptr);
  EXPECT_EQ(Envoye.Resultat(), 8);
}

}  // namespace

}  // namespace essai_ordres_autorises
