/*
 * Checks the users base: the byte layout of its rows, unique keys, administrator rules, passwords,
 * notifications and complete receptions. The base works through current rows: a find moves its
 * table to a row, and the test then reads that row through the table's global pointer, so each
 * read depends on the last find. Most cases start from the fixture's empty tables and build up
 * profiles, groups and users before the assignments that join them. Questions and walks are also
 * checked for leaving the current row where it was.
 */
#include "users/BaseUtilisateurs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objectdb/localisation/Traduction.h"
#include "runtime/ProfilProtocole.h"
#include "runtime/Xi.h"
#include "tests/users/BaseUtilisateursEssai.h"

namespace {

using BaseUtilisateurs = BaseUtilisateursEssai;

// Numbers are stored low byte first, so 0x01020304 puts 04 in byte 0 and 01 in byte 3. A text is a
// length byte followed by its characters: 5 at byte 4, then "A". The rights fill bytes 38 to 69,
// 32 bytes for the 256 rights from 0 to 255.
TEST(LignesUtilisateurs, OffsetsEtValeursParDefaut) {
  TypeGroupeUtilisateurs G{};
  G.SetNumero(0x01020304);
  G.SetNom("Admin");
  G.SetGenre(3);
  TypeEnsembleDroits E;
  E.Ajouter(9);
  G.SetDroits(E);
  G.SetRecu(1);
  EXPECT_EQ(G.Octets[0], 0x04);
  EXPECT_EQ(G.Octets[3], 0x01);
  EXPECT_EQ(G.Octets[4], 5);
  EXPECT_EQ(G.Octets[5], 'A');
  EXPECT_EQ(G.Octets[37], 3);
  EXPECT_EQ(G.Octets[38 + 1], 0x02);  // right 9: bit 1 of byte 1
  EXPECT_EQ(G.Octets[70], 1);

  TypeProfilServeur P;
  InitialiserProfilServeur(P);
  // All the bytes are compared, not just the three that are 1, so a default that moves or appears
  // elsewhere is reported with its index.
  for (int i = 0; i < TypeProfilServeur::Taille; ++i)
    EXPECT_EQ(P.Octets[i], (i == 374 || i == 375 || i == 632) ? 1 : 0) << i;
  P.SetPort("49500");
  P.SetPublie(true);
  // "49500" is five characters long, and this is the length byte of the port's text.
  EXPECT_EQ(P.Octets[37], 5);
  EXPECT_EQ(P.Octets[373], 1);

  // The three references follow the row's own number at steps of 4 bytes. The values are below
  // 256, so the low byte alone tells them apart.
  TypeAffectationUtilisateur A{};
  A.SetProfil(7);
  A.SetGroupe(8);
  A.SetUtilisateur(9);
  EXPECT_EQ(A.Octets[4], 7);
  EXPECT_EQ(A.Octets[8], 8);
  EXPECT_EQ(A.Octets[12], 9);
}

TEST_F(BaseUtilisateurs, LigneDeTravailParDefaut) {
  // The initialising calls fill the current row in place; it can be read at once, with no add or
  // find. By default a group allows modification and has rights 1 and 255, but not right 0.
  InitialiserGroupeUtilisateurs();
  EXPECT_EQ(TableGroupesUtilisateurs->Genre(), GGU_Modification);
  EXPECT_FALSE(TableGroupesUtilisateurs->Droits().Contient(0));
  EXPECT_TRUE(TableGroupesUtilisateurs->Droits().Contient(1));
  EXPECT_TRUE(TableGroupesUtilisateurs->Droits().Contient(255));
  EXPECT_EQ(TableGroupesUtilisateurs->Recu(), 1);
  InitialiserUtilisateur();
  EXPECT_EQ(TableUtilisateurs->Administrateur, 1);
  EXPECT_EQ(TableUtilisateurs->Recu, 1);
  // The holder is null after initialising, so code that fills this row has to supply one before
  // reading a password.
  EXPECT_EQ(TableUtilisateurs->MotDePasse, nullptr);
  InitialiserAffectationUtilisateur();
  EXPECT_EQ(TableAffectationsUtilisateurs->Recu(), 1);
}

TEST_F(BaseUtilisateurs, UnUtilisateurRecuGardeSonPropreMotDePasse) {
  TypeUtilisateur U = Utilisateur(10, "ABC", "abc", 0, "un");
  ASSERT_TRUE(RecevoirUtilisateur(U));  // unknown number: added with a holder of its own
  ASSERT_TRUE(TrouverUtilisateur(10));
  // This address is kept to be compared after the second reception: the base must copy the new
  // text into its own holder, not take over the pointer of the received row, which belongs to the
  // fixture.
  TMotDePasse* Propre = TableUtilisateurs->MotDePasse;
  ASSERT_NE(Propre, nullptr);
  EXPECT_NE(Propre, U.MotDePasse);
  EXPECT_EQ(Propre->GetTexte(), "un");

  TypeUtilisateur V = Utilisateur(10, "ABD", "abd", 0, "deux");
  ASSERT_TRUE(RecevoirUtilisateur(V));  // known number: modified in place
  ASSERT_TRUE(TrouverUtilisateur(10));
  EXPECT_EQ(TableUtilisateurs->MotDePasse, Propre);
  EXPECT_EQ(Propre->GetTexte(), "deux");
  EXPECT_EQ(TableUtilisateurs->Code.Texte(), "ABD");
  EXPECT_EQ(XiNombreEnregistrements(TableUtilisateurs), 1);

  // A modification refused for a duplicate code leaves the row and its password as they were.
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(11, "XYZ", "xyz")));
  // Code "XYZ" is taken by user 11. Had the password been written before the duplicate was found,
  // the holder would already read "trois" although the row was refused.
  EXPECT_FALSE(ModifierUtilisateur(Utilisateur(10, "XYZ", "abd", 0, "trois")));
  ASSERT_TRUE(TrouverUtilisateur(10));
  EXPECT_EQ(TableUtilisateurs->Code.Texte(), "ABD");
  EXPECT_EQ(Propre->GetTexte(), "deux");
}

TEST_F(BaseUtilisateurs, DrapeauAdministrateurALaModification) {
  ASSERT_TRUE(AjouterProfilServeur(Profil(1, "P1", "49500")));
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(1, "Admins", GGU_Administration)));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "SPR", "superviseur", 1)));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "ADM", "admin", 1)));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(3, "USR", "user", 1)));
  // Assignment 1 puts user 2 in group 1 on profile 1. User 3 has none, which is the only
  // difference between the two that matters here.
  ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, 1, 1, 2)));
  struct Cas {
    int32_t Numero;
    const char* Code;
    const char* Login;
    uint8_t Attendu;
  };
  const Cas Table[] = {
      {1, "SPR", "superviseur", 1},  // the supervisor stays an administrator
      {2, "ADM", "admin", 1},        // so does the holder of an administration group
      {3, "USR", "user", 0},         // anyone else follows the given row
  };
  for (const Cas& C : Table) {
    // Each row is given with the administrator flag at 0, although the three users were added with
    // 1; the flag read back shows whose rights the base protects.
    ASSERT_TRUE(ModifierUtilisateur(Utilisateur(C.Numero, C.Code, C.Login, 0))) << C.Code;
    ASSERT_TRUE(TrouverUtilisateur(C.Numero));
    EXPECT_EQ(TableUtilisateurs->Administrateur, C.Attendu) << C.Code;
  }
}

TEST_F(BaseUtilisateurs, AffectationAdministrationRefuseeAUnNonAdministrateur) {
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(1, "Admins", GGU_Administration)));
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(2, "Modif", GGU_Modification)));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(5, "USR", "user", 0)));
  // Group 1 is an administration group and user 5 does not have the flag. The refused rows are not
  // added, which is why number 1 can be tried again until it is accepted.
  EXPECT_FALSE(AjouterAffectationUtilisateur(Affectation(1, 1, 1, 5)));
  EXPECT_FALSE(AjouterAffectationUtilisateur(Affectation(1, 1, 2, 99)));  // unknown user
  EXPECT_FALSE(AjouterAffectationUtilisateur(Affectation(1, 1, 9, 5)));   // unknown group
  ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, 1, 2, 5)));
  // The rule holds for a change as well: moving the assignment from group 2 to group 1 is refused,
  // and the stored row still names group 2.
  EXPECT_FALSE(ModifierAffectationUtilisateur(Affectation(1, 1, 1, 5)));
  ASSERT_TRUE(TrouverAffectationParNumero(1));
  EXPECT_EQ(TableAffectationsUtilisateurs->Groupe(), 2);
  // A user has one assignment per profile.
  EXPECT_FALSE(AjouterAffectationUtilisateur(Affectation(2, 1, 2, 5)));
}

// A notifier is an object and a plain function, so the functions are static and get the journal
// back from the untyped pointer. Group events read "genre:number", with ":nul" when no row comes
// along; profile events have a prefix so that they stand out in the same list.
struct JournalNotifications {
  std::vector<std::string> Evenements;
  static void Groupe(void* Objet, TypeGenreModif Genre, int32_t Numero, const TypeGroupeUtilisateurs* Ligne) {
    static_cast<JournalNotifications*>(Objet)->Evenements.push_back(std::to_string(Genre) + ":" + std::to_string(Numero) +
                                                       (Ligne ? "" : ":nul"));
  }
  static void Profil(void* Objet, TypeGenreModif Genre, int32_t Numero, const TypeProfilServeur*) {
    static_cast<JournalNotifications*>(Objet)->Evenements.push_back("profil " + std::to_string(Genre) + ":" +
                                                       std::to_string(Numero));
  }
};

TEST_F(BaseUtilisateurs, ReceptionCompleteSupprimeCeQuiNestPasMentionne) {
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(1, "Garde", GGU_Modification)));
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(2, "Oublie", GGU_Consultation)));
  ASSERT_TRUE(AjouterProfilServeur(Profil(1, "P1", "49500")));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "AAA", "a")));
  JournalNotifications J;
  AjouterNotifieurGroupesUtilisateurs({&J, &JournalNotifications::Groupe});
  AjouterNotifieurProfilsServeurs({&J, &JournalNotifications::Profil});

  // Between the two calls the base notes which rows are received, and the closing call removes the
  // rest. Group 2 and user 1 go because nobody mentioned them; profile 1 stays, so profiles are
  // outside this clean-up.
  CommencerReceptionComplete();
  ASSERT_TRUE(RecevoirGroupeUtilisateurs(Groupe(1, "Garde", GGU_Modification)));
  TerminerReceptionComplete();

  // Withdrawn before J goes out of scope and before TearDown empties the tables, which would
  // otherwise notify a journal that no longer exists.
  RetirerNotifieurGroupesUtilisateurs({&J, &JournalNotifications::Groupe});
  RetirerNotifieurProfilsServeurs({&J, &JournalNotifications::Profil});
  // "1:1" is the known group 1 received again as a modification, and "2:2:nul" the removal of
  // group 2, for which no row is passed. No profile event may appear.
  EXPECT_EQ(J.Evenements, (std::vector<std::string>{"1:1", "2:2:nul"}));
  EXPECT_TRUE(TrouverGroupeUtilisateurs(1));
  EXPECT_FALSE(TrouverGroupeUtilisateurs(2));
  EXPECT_FALSE(TrouverUtilisateur(1));
  EXPECT_TRUE(TrouverProfilServeurParNumero(1));
}

// The notifiers are registered with a null object, so they have nowhere else to leave their trace.
std::vector<int> Appels;
void NoterUn(void*, TypeGenreModif, int32_t, const TypeGroupeUtilisateurs*) { Appels.push_back(1); }
void NoterDeux(void*, TypeGenreModif, int32_t, const TypeGroupeUtilisateurs*) { Appels.push_back(2); }
void NoterTrois(void*, TypeGenreModif, int32_t, const TypeGroupeUtilisateurs*) { Appels.push_back(3); }

TEST_F(BaseUtilisateurs, NotifieursAppelesDansLOrdre) {
  Appels.clear();
  AjouterNotifieurGroupesUtilisateurs({nullptr, NoterUn});
  AjouterNotifieurGroupesUtilisateurs({nullptr, NoterDeux});
  AjouterNotifieurGroupesUtilisateurs({nullptr, NoterTrois});
  int Autre = 0;
  // A notifier is identified by its object and its function together: the same function with
  // another object does not match.
  RetirerNotifieurGroupesUtilisateurs({&Autre, NoterDeux});  // never added: nothing changes
  RetirerNotifieurGroupesUtilisateurs({nullptr, NoterDeux});
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(4, "G", GGU_Modification)));
  // Once the middle notifier is withdrawn, the others keep the order in which they were added.
  EXPECT_EQ(Appels, (std::vector<int>{1, 3}));
  RetirerNotifieurGroupesUtilisateurs({nullptr, NoterUn});
  RetirerNotifieurGroupesUtilisateurs({nullptr, NoterTrois});
}

TEST_F(BaseUtilisateurs, HoteDeBoucleRemplaceParLaPremiereAdresseDeLaMachine) {
  // Remains the expected address when the machine has loopback addresses only; otherwise the first
  // one whose top byte is not 127 replaces it.
  uint32_t Attendue = plateforme::AdresseIpBoucle;
  for (uint32_t A : plateforme::AdressesIpLocales())
    if ((A >> 24) != 127) {
      Attendue = A;
      break;
    }
  TypeProfilServeur P = Profil(1, "P", "1");
  ASSERT_TRUE(AttribuerHoteProfilServeur(P, {plateforme::AdresseIpBoucle, 49500}));
  uint8_t Octets[16];
  plateforme::EcrireAdresseSocket({Attendue, 49500}, std::span<uint8_t, 16>(Octets));
  // The host is stored as a 16-byte socket address in bytes 356 to 371, so the whole block is
  // compared with one written by the platform's own routine.
  EXPECT_EQ(std::vector<uint8_t>(P.Octets + 356, P.Octets + 372), std::vector<uint8_t>(Octets, Octets + 16));
  EXPECT_EQ(P.Octets[356], 2);  // family little-endian
  // The high byte of the port comes first: 49500 >> 8 is 193.
  EXPECT_EQ(P.Octets[358], 49500 >> 8);  // port in network order
  // Another machine's address is refused while this one holds the profile; the same is accepted.
  EXPECT_FALSE(AttribuerHoteProfilServeur(P, {0x0A000099, 1}));
  EXPECT_TRUE(AttribuerHoteProfilServeur(P, {Attendue, 49600}));
}

TEST_F(BaseUtilisateurs, ParcoursSurvitALaSuppressionEtRestaureLaPosition) {
  for (int i = 1; i <= 5; ++i)
    ASSERT_TRUE(AjouterUtilisateur(Utilisateur(i, "U" + std::to_string(i), "u" + std::to_string(i))));
  ASSERT_TRUE(TrouverUtilisateur(5));
  std::vector<int32_t> Vus;
  // Returning false carries on with the walk, and returning true stops it and makes the walk
  // answer True. Rows 2 and 4 are deleted while they are current, and the five numbers seen in
  // order show that no row is skipped or met twice.
  EXPECT_FALSE(ParcourirUtilisateurs([&] {
    Vus.push_back(TableUtilisateurs->Numero);
    if (TableUtilisateurs->Numero % 2 == 0) SupprimerUtilisateurCourant();
    return false;
  }));
  EXPECT_EQ(Vus, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(XiNombreEnregistrements(TableUtilisateurs), 3);
  // The walk started with user 5 current and must come back to it, even though rows were deleted
  // on the way.
  EXPECT_EQ(TableUtilisateurs->Numero, 5);
  EXPECT_TRUE(ParcourirUtilisateurs([] { return TableUtilisateurs->Numero == 3; }));
}

TEST_F(BaseUtilisateurs, ClesUniquesEtNomsSansCasse) {
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(1, "Admins", GGU_Administration)));
  EXPECT_FALSE(AjouterGroupeUtilisateurs(Groupe(2, "ADMINS", GGU_Modification)));
  // XiResultat holds the outcome of the last operation, so it is read right after the refused
  // insertion and before any other call.
  EXPECT_EQ(XiResultat, XiDoublonInsertion);
  EXPECT_TRUE(TrouverGroupeUtilisateursParNom("admins"));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "ABC", "login")));
  EXPECT_FALSE(AjouterUtilisateur(Utilisateur(2, "ABC", "autre")));
  EXPECT_FALSE(AjouterUtilisateur(Utilisateur(3, "XYZ", "LOGIN")));
  EXPECT_TRUE(TrouverUtilisateurParCode("abc"));
  // Numbers compare as unsigned: a negative number sorts after the positive ones.
  ASSERT_TRUE(AjouterProfilServeur(Profil(-1, "Haut", "2")));
  ASSERT_TRUE(AjouterProfilServeur(Profil(5, "Bas", "3")));
  // Order 2 sorts by number. Taken as unsigned, -1 is 4294967295, so this profile comes last,
  // after 5.
  ASSERT_TRUE(XiAllerAuDernier(TableProfilsServeurs, 2));
  EXPECT_EQ(TableProfilsServeurs->Numero(), -1);
  EXPECT_FALSE(AjouterProfilServeur(Profil(6, "Autre", "2")));  // port text unique
}

TEST_F(BaseUtilisateurs, ProfilsPubliesPuisChargesDAbord) {
  TypeProfilServeur A = Profil(1, "A", "1"), B = Profil(2, "B", "2"), C = Profil(3, "C", "3");
  B.SetCharge(true);
  C.SetPublie(true);
  ASSERT_TRUE(AjouterProfilServeur(A));
  ASSERT_TRUE(AjouterProfilServeur(B));
  ASSERT_TRUE(AjouterProfilServeur(C));
  std::vector<int32_t> Ordre;
  // Order 4 puts the published profile 3 first, then the loaded profile 2, then profile 1, the
  // reverse of the order of insertion. The bound on the size stops the loop should the walk fail
  // to end.
  for (bool Encore = XiAllerAuPremier(TableProfilsServeurs, 4); Encore && Ordre.size() < 3;
       Encore = XiAllerAuSuivant(TableProfilsServeurs, 4))
    Ordre.push_back(TableProfilsServeurs->Numero());
  EXPECT_EQ(Ordre, (std::vector<int32_t>{3, 2, 1}));
}

TEST_F(BaseUtilisateurs, VerificationDuMotDePasse) {
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "ABC", "a", 0, "Secret")));
  // This user's stored password is the marker itself, so what is accepted for him depends on the
  // MarqueurAccepte argument.
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "SNP", "b", 0, MarqueurSansMotDePasse)));
  struct Cas {
    const char* Code;
    const char* MotDePasse;
    bool MarqueurAccepte;
    TypeStatutMotDePasse Statut;
  };
  // The "autre" row shows that allowing the marker does not loosen the check for a user with a
  // real password.
  const Cas Table[] = {
      {"ABC", "SECRET", false, SMP_Accepte},  // compared upper-cased
      {"abcd", "secret", false, SMP_Accepte},  // code cut to 3 characters, case ignored
      {"ABC", "autre", true, SMP_MotDePasseFaux},
      {"XYZ", "secret", true, SMP_CodeInconnu},
      {"SNP", "nimporte", true, SMP_Accepte},  // the marker accepts anything when allowed
      {"SNP", "nimporte", false, SMP_MotDePasseFaux},
      {"SNP", "", false, SMP_Accepte},  // otherwise it is the empty password
  };
  for (const Cas& C : Table) {
    TypeStatutMotDePasse Statut = SMP_MotDePasseFaux;
    // The Boolean must agree with the status: True for SMP_Accepte and False for both kinds of
    // refusal.
    EXPECT_EQ(VerifierMotDePasseUtilisateur(C.Code, C.MotDePasse, C.MarqueurAccepte, Statut),
              C.Statut == SMP_Accepte)
        << C.Code << " " << C.MotDePasse;
    EXPECT_EQ(Statut, C.Statut) << C.Code << " " << C.MotDePasse;
  }
  EXPECT_TRUE(EstMotDePasseVide(TMotDePasse(MarqueurSansMotDePasse)));
  EXPECT_FALSE(EstMotDePasseVide(TMotDePasse("x")));
}

TEST_F(BaseUtilisateurs, QuestionsSurLUtilisateurCourant) {
  ASSERT_TRUE(AjouterProfilServeur(Profil(1, "P1", "1")));
  ASSERT_TRUE(AjouterProfilServeur(Profil(2, "P2", "2")));
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(1, "Admins", GGU_Administration)));
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(2, "Modif", GGU_Modification)));
  ASSERT_TRUE(AjouterGroupeUtilisateurs(Groupe(3, "Libre", GGU_Consultation)));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "SPR", "s", 1)));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "INV", "i", 0)));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(3, "ADM", "a", 1)));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(4, "MOD", "m", 0)));
  // User 3 is in the administration group on profile 2, user 4 in the modification group on
  // profile 1. SPR and INV get no assignment, so their answers come from who they are.
  ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(1, 2, 1, 3)));
  ASSERT_TRUE(AjouterAffectationUtilisateur(Affectation(2, 1, 2, 4)));
  struct Cas {
    const char* Code;
    bool AdminP1, AdminP2, AffecteP1, AdminUn, AffecteUn;
  };
  // SPR answers yes throughout. INV counts as assigned to profile 1 when asked about that profile,
  // but not as assigned to some profile in general. ADM administers profile 2 only, where his
  // assignment lies.
  const Cas Table[] = {
      {"SPR", true, true, true, true, true},
      {"INV", false, false, true, false, false},
      {"ADM", false, true, false, true, true},
      {"MOD", false, false, true, false, true},
  };
  // Assignment 2 is made current before the questions, which have to search this table, so that
  // the check after the loop can tell whether they restored it.
  ASSERT_TRUE(TrouverAffectationParNumero(2));
  for (const Cas& C : Table) {
    ASSERT_TRUE(TrouverUtilisateurParCode(C.Code));
    EXPECT_EQ(EstUtilisateurAdministration(1), C.AdminP1) << C.Code;
    EXPECT_EQ(EstUtilisateurAdministration(2), C.AdminP2) << C.Code;
    EXPECT_EQ(EstAffecteAuProfilServeur(1), C.AffecteP1) << C.Code;
    EXPECT_EQ(EstAdministrateurDUnProfilServeur(), C.AdminUn) << C.Code;
    EXPECT_EQ(EstAffecteAUnProfilServeur(), C.AffecteUn) << C.Code;
    EXPECT_EQ(TableUtilisateurs->Code.Texte(), C.Code);  // the current user stays
  }
  EXPECT_EQ(TableAffectationsUtilisateurs->Numero(), 2);  // and so does the current assignment
  EXPECT_TRUE(LoginEstAdministrateur("a"));
  EXPECT_FALSE(LoginEstAdministrateur("m"));
  EXPECT_FALSE(LoginEstAdministrateur("personne"));
  ASSERT_TRUE(TrouverGroupeUtilisateurs(3));
  EXPECT_TRUE(GroupeUtilisateursNonAffecte());
  ASSERT_TRUE(TrouverGroupeUtilisateurs(2));
  EXPECT_FALSE(GroupeUtilisateursNonAffecte());
  EXPECT_FALSE(EstGroupeAdministration());
  // A successful search also moves the groups table to the group found: user 3 on profile 2 leads
  // to group 1. The same user has no assignment on profile 1, hence the False below.
  EXPECT_TRUE(TrouverGroupeUtilisateurSurProfil(3, 2));
  EXPECT_EQ(TableGroupesUtilisateurs->Numero(), 1);
  EXPECT_FALSE(TrouverGroupeUtilisateurSurProfil(3, 1));
}

TEST_F(BaseUtilisateurs, SupprimerUtilisateursGardeLeSuperviseurSurDemande) {
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(1, "SPR", "s", 1)));
  ASSERT_TRUE(AjouterUtilisateur(Utilisateur(2, "ABC", "a")));
  SupprimerUtilisateurs(true);
  EXPECT_EQ(XiNombreEnregistrements(TableUtilisateurs), 1);
  EXPECT_TRUE(TrouverUtilisateurParCode("SPR"));
  SupprimerUtilisateurs(false);
  EXPECT_EQ(XiNombreEnregistrements(TableUtilisateurs), 0);
}

TEST_F(BaseUtilisateurs, ProfilIntrouvableSansTable) {
  ASSERT_TRUE(AjouterProfilServeur(Profil(1, "P1", "1")));
  // With the table freed the search must answer False instead of reading it. The table is created
  // again, empty, because TearDown and the following tests need it.
  LibererTableProfilsServeurs();
  EXPECT_FALSE(TrouverProfilServeurParNumero(1));
  CreerTableProfilsServeurs();
  EXPECT_FALSE(TrouverProfilServeurParNumero(1));
}

TEST_F(BaseUtilisateurs, EnregistrementsDUneAutreLongueurIgnores) {
  const TypeProfilServeur P = Profil(1, "P1", "1");
  // A profile row is 640 bytes long. One byte less is refused, and the very same content at its
  // full length is accepted.
  EXPECT_FALSE(RecevoirProfilServeur(std::span<const uint8_t>(P.Octets, 639)));
  EXPECT_TRUE(RecevoirProfilServeur(std::span<const uint8_t>(P.Octets, 640)));
  const TypeAffectationUtilisateur A = Affectation(1, 1, 1, 1);
  EXPECT_FALSE(RecevoirAffectationUtilisateur(std::span<const uint8_t>(A.Octets, 19)));
}

// The names are compared with the translation of their keys, not with fixed words, so the test
// does not depend on the language in use.
TEST(NomsDeGroupesParDefaut, TraduitsAuDemarrage) {
  EXPECT_EQ(NomGroupeAdministration, TraduireCle(CLE("GroupeUtilisateursAdministration")));
  EXPECT_EQ(NomGroupeModification, TraduireCle(CLE("GroupeUtilisateursModification")));
  EXPECT_EQ(NomGroupeConsultation, TraduireCle(CLE("GroupeUtilisateursConsultation")));
}

}  // namespace
