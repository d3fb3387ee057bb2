#include "model/resources/MemosCours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/resources/Cours.h"
#include "model/tables/ChampsDisque.h"
#include "model/tables/CommandesModification.h"
#include "tests/model/TablesReferenceEssai.h"

// Its own namespace: the units of this program are compiled in batches.
namespace essai_memos_cours {

using namespace essai_tables;

namespace {

constexpr uint32_t SM = TailleLigneMemoCours;

struct TypeVueMemo {
  int32_t Ident;
  uint32_t Numero;
  std::string Texte;
  bool operator==(const TypeVueMemo&) const = default;
};

Octets LigneFichierMemo(uint32_t Numero, std::string_view Texte) {
  return Octets(4, 0) + LE32(Numero) + Chaine(Texte, LongueurTexteMemo);
}

class TEssaiMemos : public TEssaiTablesReference {
 protected:
  static std::vector<TypeVueMemo> Memos() {
    return Vues(TableMemosCours, [](const TypeMemoCours& M) { return TypeVueMemo{M.Ident, M.Numero, Texte(M.Texte)}; });
  }
  static bool Executer(uint32_t Code, uint32_t Valeur, const Octets& Donnees = {}) {
    return ExecuterCommandeModification(Code, Valeur, static_cast<uint32_t>(Donnees.size()),
                                        Donnees.empty() ? nullptr : Donnees.data());
  }
  static uint32_t& Compteur() { return CompteursTables[CompteurMemosCours]; }
};

}  // namespace

// Numbers follow the counter and are never given again; a deleted memo's number stays spent. The
// commands reach the memos by number; an unknown number changes nothing.
TEST_F(TEssaiMemos, LesNumerosSuiventLeCompteurEtLesCommandes) {
  Charger();
  ASSERT_EQ(Compteur(), 0u);
  EXPECT_TRUE(CreerMemo("un"));
  EXPECT_TRUE(Executer(CM_CREER_MEMO, 0, Chaine("deux", 4)));
  EXPECT_TRUE(CreerMemo("trois"));
  EXPECT_EQ(Memos(), (std::vector<TypeVueMemo>{{SM, 1, "un"}, {2 * SM, 2, "deux"}, {3 * SM, 3, "trois"}}));
  EXPECT_TRUE(Executer(CM_SUPPRIMER_MEMO, 3));  // the deletion answers True
  EXPECT_FALSE(Executer(CM_SUPPRIMER_MEMO, 3));
  EXPECT_TRUE(CreerMemo("quatre"));
  EXPECT_EQ(TableMemosCours.Ligne().Numero, 4u);
  EXPECT_EQ(Compteur(), 4u);

  EXPECT_TRUE(Executer(CM_MODIFIER_MEMO, 2, Chaine("DEUX", 4)));
  EXPECT_FALSE(Executer(CM_MODIFIER_MEMO, 9, Chaine("x", 1)));
  // Texts that differ by case only live side by side; 255 characters are kept whole.
  const std::string Long(LongueurTexteMemo, 'm');
  EXPECT_TRUE(CreerMemo("Un"));
  EXPECT_TRUE(CreerMemo(Long + "coupe"));
  const std::vector<TypeVueMemo> Attendu = {
      {SM, 1, "un"}, {2 * SM, 2, "DEUX"}, {3 * SM, 4, "quatre"}, {4 * SM, 5, "Un"}, {5 * SM, 6, Long}};
  EXPECT_EQ(Memos(), Attendu);

  Recharger();
  EXPECT_EQ(Memos(), Attendu);
  EXPECT_EQ(Compteur(), 6u);
}

// Reading raises the counter to the highest number read, never lowers it.
TEST_F(TEssaiMemos, LaLectureRemonteLeCompteur) {
  EcrireTable(".MCR", SM, {LigneFichierMemo(7, "sept"), LigneFichierMemo(12, "douze")});
  Charger();
  EXPECT_EQ(Compteur(), 12u);
  EXPECT_EQ(Memos(), (std::vector<TypeVueMemo>{{SM, 7, "sept"}, {2 * SM, 12, "douze"}}));
  EXPECT_TRUE(CreerMemo("treize"));
  EXPECT_EQ(TableMemosCours.Ligne().Numero, 13u);

  LibererToutesTables();
  Compteur() = 40;
  CreerToutesTables();
  LireTablesInscrites();
  EXPECT_EQ(Compteur(), 40u);
}

// The memo of the current course: created by a text, replaced, deleted by an empty text; an empty
// text on a course without memo does nothing; a memo gone under the course leaves it without.
TEST_F(TEssaiMemos, LeMemoDuCoursCourant) {
  Charger();
  InitialiserCours();
  ASSERT_TRUE(InsererCoursCourant());
  TypeCours& C = TableCours.Ligne();

  ModifierMemoCoursCourant("");
  EXPECT_EQ(C.Memo, 0u);
  EXPECT_TRUE(Memos().empty());
  EXPECT_EQ(TexteMemoCoursCourant(), "");

  ModifierMemoCoursCourant("Salle info");
  ASSERT_NE(C.Memo, 0u);
  const uint32_t Memo = C.Memo;
  EXPECT_EQ(TexteMemoCoursCourant(), "Salle info");
  ModifierMemoCoursCourant("Salle 12");
  EXPECT_EQ(C.Memo, Memo);
  EXPECT_EQ(Memos(), (std::vector<TypeVueMemo>{{SM, 1, "Salle 12"}}));

  ModifierMemoCoursCourant("");
  EXPECT_EQ(C.Memo, 0u);
  EXPECT_TRUE(Memos().empty());

  C.Memo = 99;  // no such memo
  EXPECT_EQ(TexteMemoCoursCourant(), "");
  ModifierMemoCoursCourant("x");
  EXPECT_EQ(C.Memo, 0u);
  EXPECT_TRUE(Memos().empty());
}

}  // namespace essai_memos_cours
