/*
 * Tests user rights at two levels: the conversion between a set of right numbers and the
 * byte-per-right profile, then the yes/no accessors that answer for the current user. The accessor
 * table pairs each function with its right number and drives the loops of several tests. The
 * fixture tests first choose the served profile, then add the groups, users and assignments, and
 * set CodeUtilisateurCourant last, before asking. The accessors take no argument, so their answers
 * depend on that shared state and on the tables as they stand at the moment of the call.
 */
#include "users/DroitsUtilisateur.h"

#include <gtest/gtest.h>

#include "tests/users/BaseUtilisateursEssai.h"

namespace {

using DroitsUtilisateur = BaseUtilisateursEssai;

using Accesseur = bool (*)();
// Nom only labels failure messages, since a bare function pointer would not tell which accessor
// failed.
struct Acces {
  const char* Nom;
  Accesseur Lire;
  int Droit;
};
// An entry's address serves as its identity in ChaqueAccesseurLitSonDroitEtLuiSeul, so the loops
// must go through this array by reference. The right numbers have gaps (1, then 5, and 26, then
// 30) and cannot be derived from the position in the table.
const Acces Accesseurs[] = {
    {"PeutActiverUsageExclusif", PeutActiverUsageExclusif, 1},
    {"PeutGererSallesDesCoursProteges", PeutGererSallesDesCoursProteges, 5},
    {"PeutCreerMatiere", PeutCreerMatiere, 6},
    {"PeutSupprimerMatiere", PeutSupprimerMatiere, 7},
    {"PeutModifierMatiere", PeutModifierMatiere, 8},
    {"PeutCreerProf", PeutCreerProf, 9},
    {"PeutSupprimerProf", PeutSupprimerProf, 10},
    {"PeutModifierProf", PeutModifierProf, 11},
    {"PeutCreerDiplome", PeutCreerDiplome, 12},
    {"PeutSupprimerDiplome", PeutSupprimerDiplome, 13},
    {"PeutModifierDiplome", PeutModifierDiplome, 14},
    {"PeutCreerTD", PeutCreerTD, 15},
    {"PeutSupprimerTD", PeutSupprimerTD, 16},
    {"PeutModifierTD", PeutModifierTD, 17},
    {"PeutCreerEleve", PeutCreerEleve, 18},
    {"PeutSupprimerEleve", PeutSupprimerEleve, 19},
    {"PeutModifierEleve", PeutModifierEleve, 20},
    {"PeutCreerSalle", PeutCreerSalle, 21},
    {"PeutSupprimerSalle", PeutSupprimerSalle, 22},
    {"PeutModifierSalle", PeutModifierSalle, 23},
    {"PeutCreerCours", PeutCreerCours, 24},
    {"PeutSupprimerCours", PeutSupprimerCours, 25},
    {"PeutModifierCours", PeutModifierCours, 26},
    {"PeutCreerCursus", PeutCreerCursus, 30},
    {"PeutSupprimerCursus", PeutSupprimerCursus, 31},
    {"PeutModifierCursus", PeutModifierCursus, 32},
};

TEST(EnsemblesDeDroits, OrdreDesOctetsEtAccesseurs) {
  // Each accessor reads the byte of its own right.
  for (const Acces& A : Accesseurs) {
    // The set holds the tested right plus the new-format marker. Without the marker it would be
    // treated as an old set and gain further rights, as MiseANiveauDUnAncienEnsemble shows, and
    // the count of two below would fail.
    TypeEnsembleDroits Seul;
    Seul.Ajouter(A.Droit);
    Seul.Ajouter(DR_NouveauFormat);
    const TypeDroitsProfil D = EnsembleVersDroitsProfil(Seul);
    int Poses = 0;
    for (int i = 0; i < TypeDroitsProfil::Taille; ++i)
      if (D.Octets[i]) {
        // The count and the position check complete each other. For right 24, the two bytes set
        // must be those of 24 and of the marker: the position check catches a byte set for another
        // right, the count catches a missing one.
        ++Poses;
        EXPECT_TRUE(OrdreDroitsProfil[i] == A.Droit || OrdreDroitsProfil[i] == DR_NouveauFormat) << A.Nom;
      }
    EXPECT_EQ(Poses, 2) << A.Nom;
  }
  // The byte order does not follow the right numbers: byte 34 stands for right 33, byte 36 for 103
  // and byte 41 for 54. OrdreDroitsProfil is the map from byte to right, so a byte's index must
  // not be used as a right number.
  EXPECT_EQ(OrdreDroitsProfil[34], 33);
  EXPECT_EQ(OrdreDroitsProfil[36], 103);
  EXPECT_EQ(OrdreDroitsProfil[41], 54);
  // Round trip of a new-format set.
  TypeEnsembleDroits E;
  E.Ajouter(3);
  E.Ajouter(101);
  E.Ajouter(54);
  EXPECT_EQ(DroitsProfilVersEnsemble(EnsembleVersDroitsProfil(E)), E);
  // A default profile reads back as an empty set, while an empty set sent through both conversions
  // in the next test comes back with rights. The upgrade of old sets therefore happens in
  // EnsembleVersDroitsProfil, not on the way back.
  EXPECT_TRUE(DroitsProfilVersEnsemble(TypeDroitsProfil{}).EstVide());
}

TEST(EnsemblesDeDroits, MiseANiveauDUnAncienEnsemble) {
  struct Cas {
    std::initializer_list<int> Ancien;
    std::initializer_list<int> Presents;
    std::initializer_list<int> Absents;
  };
  // Right 54 marks a new-format set; without it the conversion adds rights. Even an empty old set
  // gains 6, 23, 26, 30 to 32 and 103, plus 54 itself. Old right 1 also brings 27 and 33, and old
  // right 2 brings 24 and 25. In the last row 54 is already there, so right 2 brings nothing.
  const Cas Table[] = {
      {{}, {6, 23, 26, 30, 31, 32, 54, 103}, {1, 2, 24, 25, 27, 33}},
      {{1}, {1, 27, 33}, {24, 25}},
      {{2}, {2, 24, 25, 26}, {27, 33}},
      {{54, 2}, {2, 54}, {24, 25, 26, 6}},  // a new-format set is taken as it is
  };
  for (const Cas& C : Table) {
    TypeEnsembleDroits E;
    for (int D : C.Ancien) E.Ajouter(D);
    const TypeEnsembleDroits R = DroitsProfilVersEnsemble(EnsembleVersDroitsProfil(E));
    for (int D : C.Presents) EXPECT_TRUE(R.Contient(D)) << D;
    for (int D : C.Absents) EXPECT_FALSE(R.Contient(D)) << D;
  }
}

TEST_F(DroitsUtilisateur, CodeVideToutPermisCodeInconnuRien) {
  CodeUtilisateurCourant.Definir("");
  for (const Acces& A : Accesseurs) EXPECT_TRUE(A.Lire()) << A.Nom;
  // This test adds no user with this code, so there is no group to take rights from and the answer
  // is no throughout.
  CodeUtilisateurCourant.Definir("ZZZ");
  for (const Acces& A : Accesseurs) EXPECT_FALSE(A.Lire()) << A.Nom;
  EXPECT_TRUE(EstModeServeur());
}

TEST_F(DroitsUtilisateur, DroitsSelonLeGroupeSurLeProfilServi) {
  NumeroProfilCourant = 1;
  ASSERT_TRUE(AjouterProfilServeur(Profil(1, "P1", "1")));
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(1, "Consult", GGU_Consultation, {24, 54, 101})));
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(2, "Ancien", GGU_Modification, {2})));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "CON", "c")));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "OLD", "o")));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(3, "NUL", "n")));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(4, "SPR", "s", 1)));
  // The two assignments tie CON to group 1 and OLD to group 2 on the served profile 1. NUL and SPR
  // get none on purpose, which is what their rows below rely on.
  ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, 1, 1, 1)));
  ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(2, 1, 2, 2)));
  struct Cas {
    const char* Code;
    bool Creer, Supprimer, Modifier, Matiere;
  };
  const Cas Table[] = {
      {"CON", false, false, false, false},  // right 24 is outside what a consultation group holds
      {"OLD", true, true, true, true},      // an old set with right 2: courses created and deleted
      {"NUL", true, true, true, true},      // no group on the profile: modification rights
      {"SPR", true, true, true, true},      // no administration group: modification rights
  };
  // Puts the users table on row 3 before the questions. The last case asks about user 4, so an
  // accessor that moved the table without putting it back would show in the check after the loop.
  ASSERT_TRUE(TrouverUtilisateur(3));
  for (const Cas& C : Table) {
    CodeUtilisateurCourant.Definir(C.Code);
    EXPECT_EQ(PeutCreerCours(), C.Creer) << C.Code;
    EXPECT_EQ(PeutSupprimerCours(), C.Supprimer) << C.Code;
    EXPECT_EQ(PeutModifierCours(), C.Modifier) << C.Code;
    EXPECT_EQ(PeutCreerMatiere(), C.Matiere) << C.Code;
  }
  EXPECT_EQ(TableUtilisateurs->Numero, 3);  // the users table's row is restored

  // The supervisor takes the administration group's rights, limited to the modification set; a
  // change of the group applies at the next question.
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(3, NomGroupeAdministration, GGU_Administration, {54, 9})));
  // SPR is still not assigned to any group. Both versions of the administration group contain 54,
  // so they are taken as they are: {54, 9} grants right 9 but not 24, and {54, 24} the reverse.
  CodeUtilisateurCourant.Definir("SPR");
  EXPECT_TRUE(PeutCreerProf());
  EXPECT_FALSE(PeutCreerCours());
  ASSERT_TRUE(ModifierGroupeUtilisateurs(Groupe(3, NomGroupeAdministration, GGU_Administration, {54, 24})));
  EXPECT_TRUE(PeutCreerCours());
  EXPECT_FALSE(PeutCreerProf());
}

// Each accessor answers its own right, read from the user's group on the served profile: with a
// group that holds that right alone, it alone says yes.
TEST_F(DroitsUtilisateur, ChaqueAccesseurLitSonDroitEtLuiSeul) {
  NumeroProfilCourant = 1;
  ASSERT_TRUE(AjouterProfilServeur(Profil(1, "P1", "1")));
  // A group holding only 54 has no usable right. An empty set would not do here: it would be
  // upgraded as an old one and grant 6, 23, 26 and others.
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(1, "Seul", GGU_Modification, {54})));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "SEU", "s")));
  ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, 1, 1, 1)));
  CodeUtilisateurCourant.Definir("SEU");
  for (const Acces& A : Accesseurs) EXPECT_FALSE(A.Lire()) << A.Nom << " without any right";
  for (const Acces& Seul : Accesseurs) {
    ASSERT_TRUE(ModifierGroupeUtilisateurs(Groupe(1, "Seul", GGU_Modification, {Seul.Droit, 54})));
    // Compares addresses, so exactly one entry is expected to say yes in each pass. The group
    // changes on each pass while the user code stays the same, which also shows that an earlier
    // answer is not kept.
    for (const Acces& A : Accesseurs) EXPECT_EQ(A.Lire(), &A == &Seul) << A.Nom << " with right " << Seul.Droit;
  }
}

TEST_F(DroitsUtilisateur, AccesAuProfil) {
  NumeroProfilCourant = 1;
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(1, "Admins", GGU_Administration)));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "SPR", "s", 1)));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "ADM", "a", 1)));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(3, "INV", "i", 1)));
  ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, 1, 1, 2)));
  // The user and the assignment already exist, so the refusal can only come from the missing
  // profile.
  EXPECT_FALSE(UtilisateurAccesProfil("SPR"));  // the served profile does not exist yet
  ASSERT_TRUE(AjouterProfilServeur(Profil(1, "P1", "1")));
  ASSERT_TRUE(TrouverUtilisateur(3));
  EXPECT_TRUE(UtilisateurAccesProfil("SPR"));
  // SPR gets in without an assignment, ADM through the assignment above, and INV, though a known
  // user, is refused for want of one. "ADMx" is accepted as ADM, so what follows the three-letter
  // code does not count.
  EXPECT_TRUE(UtilisateurAccesProfil("ADMx"));
  EXPECT_FALSE(UtilisateurAccesProfil("INV"));
  EXPECT_FALSE(UtilisateurAccesProfil("ZZZ"));
  EXPECT_EQ(TableUtilisateurs->Numero, 3);
  // The table units ask through the provider the unit registered.
  ASSERT_NE(FournisseurDroitsUtilisateurs(), nullptr);
  // DroitsRequete must return the registered object itself, hence the comparison of addresses. The
  // two questions below then check that it gives the same answers as the direct function.
  EXPECT_EQ(&DroitsRequete(), FournisseurDroitsUtilisateurs());
  EXPECT_TRUE(DroitsRequete().UtilisateurAccesProfil("ADM"));
  EXPECT_FALSE(DroitsRequete().UtilisateurAccesProfil("INV"));
}

}  // namespace
