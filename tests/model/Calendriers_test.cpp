#include "model/resources/Calendriers.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/tables/ChampsDisque.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_calendriers {

using namespace essai_tables;

namespace {

struct TypeVue {
  int32_t Ident;
  std::string Libelle;
  Octets Semaines;
  Octets Periodes;
  uint8_t Reserve;
  bool operator==(const TypeVue&) const = default;
};

class TEssaiCalendriers : public TEssaiTablesReference {
 protected:
  static std::vector<TypeVue> Calendriers() {
    return Vues(TableCalendriers, [](const TypeCalendrier& C) {
      return TypeVue{C.Ident, std::string(VueChaineCourte(C.Libelle, LongueurLibelleCalendrier)),
                     Octets(C.Semaines.Octets, C.Semaines.Octets + 7), Octets(C.Periodes, C.Periodes + 92), C.Reserve};
    });
  }
};

constexpr int32_t S = TailleLigneCalendrier;

Octets Domaine(int Premiere, int Derniere) {
  const TypeDomaineHebdomadaire D = TypeDomaineHebdomadaire::Semaines(Premiere, Derniere);
  return Octets(D.Octets, D.Octets + 7);
}

// The periods of a new calendar: 1-13, 14-26, 27-39, 40-52, zeros after them.
Octets PeriodesNeuves() {
  Octets P = Domaine(1, 13) + Domaine(14, 26) + Domaine(27, 39) + Domaine(40, 52);
  P.resize(92, 0);
  return P;
}

}  // namespace

// A new base has one blank calendar, which a second load does not add again.
TEST_F(TEssaiCalendriers, UneNouvelleBaseAUnCalendrierVide) {
  Charger();
  const std::vector<TypeVue> Attendu = {{S, "", Domaine(1, 52), PeriodesNeuves(), 0}};
  EXPECT_EQ(Calendriers(), Attendu);
  ASSERT_TRUE(TrouverCalendrier(S));
  EXPECT_TRUE(CalendrierCourantEstVide());
  Charger();
  EXPECT_EQ(Calendriers(), Attendu);
  EXPECT_TRUE(Ordres(CT_CAL).empty());
}

// The file's rows: the periods and the reserved byte are kept as given, the weeks lose bits 0 and
// 53 to 55, the name is cut to its field. A calendar made from a model copies its weeks and periods
// and takes its own name; an unknown model is refused before anything is pushed or answered. What is
// written through reads back the same.
TEST_F(TEssaiCalendriers, UnModeleSeCopieEtLesOctetsDesClientsSontGardes) {
  Octets Periodes(92);
  for (size_t i = 0; i < Periodes.size(); ++i) Periodes[i] = static_cast<uint8_t>(i * 7 + 1);
  EcrireTable(".CAL", S, {Chaine("Semestres", 10, 90) + Octets(7, 0xFF) + Periodes + Octets{0x42}});
  Charger();
  Octets Semaines = Domaine(1, 52);
  const std::vector<TypeVue> Lus = Calendriers();
  ASSERT_EQ(Lus.size(), 2u);
  EXPECT_EQ(Lus[0], (TypeVue{S, std::string("Semestres\0", 10), Semaines, Periodes, 0x42}));

  EXPECT_TRUE(CreerCalendrier("Annee B", S));
  EXPECT_FALSE(CreerCalendrier("Annee C", 5 * S));
  EXPECT_FALSE(CreerCalendrier("annee b", 0));
  EXPECT_TRUE(CreerCalendrier("Alternance longue", 0));
  ASSERT_EQ(Serveur.Reponses.size(), 3u);  // the unknown model is not answered
  EXPECT_EQ(Serveur.Reponses[0].Donnees, LE32(3 * S));
  const std::vector<TypeVue> Avant = Calendriers();
  EXPECT_EQ(Avant[2], (TypeVue{3 * S, "Annee B", Semaines, Periodes, 0x42}));
  EXPECT_EQ(Avant[3], (TypeVue{4 * S, "Alternance", Semaines, PeriodesNeuves(), 0}));
  Charger();
  EXPECT_EQ(Calendriers(), Avant);
}

// A walk goes in record order until its action answers True, the position put back.
TEST_F(TEssaiCalendriers, ParcourirCalendriersSArreteALaDemande) {
  Charger();
  ASSERT_TRUE(CreerCalendrier("A", 0));
  ASSERT_TRUE(CreerCalendrier("B", 0));
  ASSERT_TRUE(TrouverCalendrier(S));
  std::vector<std::string> Vus;
  EXPECT_TRUE(ParcourirCalendriers(
      [](void* Argument) {
        auto& V = *static_cast<std::vector<std::string>*>(Argument);
        V.push_back(std::string(VueChaineCourte(TableCalendriers.Ligne().Libelle, LongueurLibelleCalendrier)));
        return V.back() == "A";
      },
      &Vus));
  EXPECT_EQ(Vus, (std::vector<std::string>{"", "A"}));
  EXPECT_EQ(TableCalendriers.NumeroCourant(), 1u);
}

}  // namespace essai_calendriers
